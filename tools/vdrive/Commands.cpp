/*
 * Carries out the vdrive commands against an emulator::DeviceStore: creating a device with an
 * optional password hash and hint, listing or showing devices including damaged ones, exporting a
 * LUN, reading or clearing the journal, adding or clearing fault rules, holding a volume lock, and
 * keeping desktop window records. Each command checks its arguments first and throws
 * std::invalid_argument or std::runtime_error with a message for the caller to show. Answers go to
 * standard output as text or JSON.
 */
#include "tools/vdrive/Commands.h"

#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "emulator/DesktopWindows.h"
#include "emulator/DeviceSummary.h"
#include "emulator/FileLock.h"
#include "emulator/Journal.h"
#include "emulator/LunLayout.h"
#include "emulator/PasswordHash.h"

namespace vdrive {
namespace {

std::string joinLetters(const nlohmann::json& letters)
{
    std::string out;
    for (const auto& l : letters)
        out += l.get<std::string>().empty() ? std::string("-") : l.get<std::string>() + ":";
    return out.empty() ? "-" : out;
}

// One line from stdin with the echo off when it is a terminal. The bytes are wiped after use.
std::string readPassword()
{
    // The prompt goes to standard error and only to a terminal, so piped output stays clean.
    if (::isatty(STDIN_FILENO))
        std::fprintf(stderr, "password: ");
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty() || line.size() > emulator::kPasswordFieldBytes)
        throw std::invalid_argument("the password must be 1 to 16 characters");
    // Every byte must be 0x21..0x7E; a space, a control byte or anything above 0x7E is refused.
    for (unsigned char c : line)
        if (c <= 0x20 || c >= 0x7F)
            throw std::invalid_argument("the password must be printable ASCII without spaces");
    return line;
}

std::string damagedLine(const emulator::DeviceDamage& d)
{
    // Only the file name is shown, not its directory.
    const std::string file = std::filesystem::path(d.file).filename().string();
    char head[64];
    // The serial is padded to 14 columns; snprintf keeps the head within 64 bytes.
    std::snprintf(head, sizeof head, "%-14s DAMAGED  ", d.serial.c_str());
    return head + file + ": " + d.reason;
}

}  // namespace

void create(emulator::DeviceStore& store, const CreateOptions& options, bool unplugged,
            std::optional<std::uint32_t> failCount, bool passwordFromStdin, const std::string& hint)
{
    emulator::DeviceConfig config = makeConfig(options);
    // All of these checks run before the password is read.
    if (hint.size() > emulator::kHintBytes)
        throw std::invalid_argument("--hint: at most 32 bytes");
    if (!hint.empty() && !passwordFromStdin)
        throw std::invalid_argument("--hint needs --password-stdin");
    if (failCount && *failCount > 255)
        throw std::invalid_argument("--fail-count: 0..255");

    // Everything that can be refused is checked before the device is made.
    std::optional<std::string> hash;
    if (passwordFromStdin) {
        std::string password = readPassword();
        // The hash uses the device's own hashCost; the plaintext is zeroed right after hashing.
        hash = emulator::hashPassword(std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()),
                                      config.hashCost);
        sodium_memzero(password.data(), password.size());
        if (!hash)
            throw std::runtime_error("the password could not be hashed (out of memory?)");
    }
    // The callback edits the new device's state before it is stored; !unplugged makes it plugged
    // in. The returned serial is printed.
    const std::string serial = store.create(config, !unplugged, [&](emulator::ControllerState& s) {
        if (failCount)
            s.failCount = static_cast<std::uint8_t>(*failCount);
        if (hash) {
            s.passwordHash = *hash;
            // The size check above bounds this copy by kHintBytes.
            std::copy(hint.begin(), hint.end(), s.hint.begin());
            s.security = emulator::kStateLocked;
        }
    });
    std::cout << serial << "\n";
}

void list(const emulator::DeviceStore& store, bool json)
{
    const auto devices = store.list();
    const auto damaged = store.damaged();
    if (json) {
        std::vector<nlohmann::json> all;
        for (const auto& d : devices)
            all.push_back(emulator::deviceSummary(store, d));
        for (const auto& d : damaged)
            all.push_back(emulator::damageSummary(d));
        // Sorting by serial interleaves damaged and healthy devices in one order.
        std::sort(all.begin(), all.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
            return a["serial"].get<std::string>() < b["serial"].get<std::string>();
        });
        std::cout << nlohmann::json(all).dump(2) << "\n";
        return;
    }
    if (devices.empty() && damaged.empty()) {
        std::cout << "no stand-in drives in " << store.root() << "\n";
        return;
    }
    // One line per drive in serial order; a damaged one says which file is at fault and why.
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& d : devices) {
        const auto s = emulator::deviceSummary(store, d);
        char line[256];
        // Sectors / 2048 gives MiB with one decimal: 3072 sectors print as 1.5M.
        std::snprintf(line, sizeof line, "%-14s %4u %-8s %-10s %-6s %9.1fM %9.1fM %9.1fM", d.config.serial.c_str(),
                      d.config.type, d.state.plugged ? "yes" : "no", joinLetters(s["letters"]).c_str(),
                      s["state"].get<std::string>().c_str(), s["public_sectors"].get<double>() / 2048,
                      s["secure_sectors"].get<double>() / 2048, s["ap_sectors"].get<double>() / 2048);
        lines.emplace_back(d.config.serial, line);
    }
    for (const auto& d : damaged)
        lines.emplace_back(d.serial, damagedLine(d));
    // Pairs sort by serial first, matching the JSON order.
    std::sort(lines.begin(), lines.end());
    std::printf("%-14s %4s %-8s %-10s %-6s %10s %10s %10s\n", "SERIAL", "TYPE", "PLUGGED", "LETTERS", "STATE",
                "PUBLIC", "SECURE", "AP");
    for (const auto& [serial, line] : lines)
        std::printf("%s\n", line.c_str());
}

void show(const emulator::DeviceStore& store, const std::string& serial, bool json)
{
    const auto damage = store.damage(serial);
    // A damage record wins; only a device without one is read through store.get.
    const auto summary = damage ? emulator::damageSummary(*damage) : emulator::deviceSummary(store, store.get(serial));
    if (json) {
        std::cout << summary.dump(2) << "\n";
        return;
    }
    for (const auto& [key, value] : summary.items())
        std::cout << key << ": " << (value.is_string() ? value.get<std::string>() : value.dump()) << "\n";
}

void exportLun(emulator::DeviceStore& store, const std::string& serial, int lun, const std::string& file)
{
    // The range is checked before the narrowing cast.
    if (lun < 0 || lun > 7)
        throw std::invalid_argument("--lun: 0..7");
    store.exportLun(serial, static_cast<std::uint8_t>(lun), file);
}

void journal(emulator::DeviceStore& store, const std::string& serial, bool json, bool clear)
{
    // The result is discarded; the lookup of the serial happens before the journal path is built.
    store.get(serial);
    const std::string path = store.journalPath(serial);
    // --json --clear prints and then clears; --clear alone only clears.
    if (json || !clear) {
        const auto entries = emulator::readJournal(path);
        if (json) {
            std::cout << entries.dump(2) << "\n";
        } else {
            for (const auto& e : entries) {
                std::printf("lun %u  %-4s %6u  %s  status %u", e["lun"].get<unsigned>(),
                            e["direction"].get<std::string>().c_str(), e["length"].get<unsigned>(),
                            e["cdb"].get<std::string>().c_str(), e["status"].get<unsigned>());
                if (e.contains("sense"))
                    std::printf("  sense %s", e["sense"].get<std::string>().c_str());
                if (e.contains("transport"))
                    std::printf("  %s", e["transport"].get<std::string>().c_str());
                if (e.contains("fault"))
                    std::printf("  fault %s", e["fault"].get<std::string>().c_str());
                std::printf("\n");
            }
        }
    }
    if (clear)
        emulator::clearJournal(path);
}

void fault(emulator::DeviceStore& store, const std::string& serial, const FaultOptions& o)
{
    if (o.clear) {
        store.clearFaults(serial);
        return;
    }
    emulator::FaultRule rule;
    if (o.action.empty() || !emulator::parseFaultAction(o.action, rule.action))
        throw std::invalid_argument("--action: one of check-condition, transport, unplug, not-ready, result-c0");
    // Both count from 1: --nth 3 gives skip 2, so the rule first applies to the third matching
    // command.
    if (o.nth == 0 || o.times == 0)
        throw std::invalid_argument("--nth and --times count from 1");
    rule.skip = o.nth - 1;
    rule.times = o.times;
    rule.notReadyCommands = o.notReadyCommands;
    if (!o.opcode.empty())
        rule.opcode = static_cast<std::uint8_t>(parseNumber(o.opcode, "--opcode", 0xFF));
    store.addFault(serial, rule);
    // Prints every rule of the device after the addition.
    std::cout << nlohmann::json(store.get(serial).state.faults.rules).dump() << "\n";
}

void hold(emulator::DeviceStore& store, const std::string& serial, int lun, std::uint32_t seconds)
{
    const auto device = store.get(serial);
    // The LUN must index the device's layout slots.
    if (lun < 0 || static_cast<std::size_t>(lun) >= emulator::lunSlots(device.config).size())
        throw std::invalid_argument("--lun: no such LUN on " + serial);
    // Shared and without waiting; the lock is held through the sleep and released when volume goes
    // out of scope.
    emulator::FileLock volume(store.volumeLockPath(serial, static_cast<std::uint8_t>(lun)),
                              emulator::FileLock::Mode::Shared, /*wait=*/false);
    if (!volume.held())
        throw std::runtime_error("the volume is locked by another program");
    // std::endl flushes, so a watching script sees this line before the sleep starts.
    std::cout << "holding LUN " << lun << " of " << serial << " open" << std::endl;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

namespace {

void printWindows(const std::vector<emulator::DesktopWindow>& windows, bool json)
{
    if (json) {
        nlohmann::json all = nlohmann::json::array();
        for (const auto& w : windows)
            all.push_back({{"id", w.id}, {"title", w.title}});
        // replace writes U+FFFD for titles that are not UTF-8 instead of throwing.
        std::cout << all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        return;
    }
    for (const auto& w : windows)
        std::cout << w.id << "  " << w.title << "\n";
}

}  // namespace

void windowOpen(const std::string& root, const std::string& title)
{
    // Prints the id of the window just opened.
    std::cout << emulator::DesktopWindows(root).open(title) << "\n";
}

void windowList(const std::string& root, bool json) { printWindows(emulator::DesktopWindows(root).list(), json); }

void windowClosed(const std::string& root, bool json)
{
    printWindows(emulator::DesktopWindows(root).closed(), json);
}

void windowClose(const std::string& root, std::uint64_t id)
{
    // close reports false for an unknown id, which becomes an error.
    if (!emulator::DesktopWindows(root).close(id))
        throw std::invalid_argument("no window " + std::to_string(id));
}

}  // namespace vdrive
