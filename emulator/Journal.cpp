/*
 * Writes and reads a device's command journal. journalLine formats one command and its reply as a
 * single JSON line by hand, readJournal parses the file line by line and keeps only well-formed
 * objects, and clearJournal truncates the file, creating it when absent.
 */
#include "emulator/Journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace emulator {
namespace {

const char* directionName(DataDirection d)
{
    switch (d) {
    case DataDirection::ToDevice: return "out";
    case DataDirection::FromDevice: return "in";
    case DataDirection::None: return "none";
    }
    // Reached only for a value outside the enum.
    return "?";
}

// The command block as hexadecimal pairs with a blank between them.
void appendHex(std::string& out, std::span<const std::uint8_t> bytes)
{
    constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out += ' ';
        // High nibble first, so 0x0A becomes "0a".
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
}

}  // namespace

std::string journalLine(const ScsiCommand& command, const ScsiReply& reply)
{
    // The same object nlohmann::json would write for these keys, built without it: the
    // journal takes one line per command, read-only commands included.
    std::string line;
    line.reserve(192);
    // Keys are appended in alphabetical order (bytes, cdb, direction, fault, length, lun, sense,
    // status, transport, via), and each optional key is simply left out.
    line += "{\"bytes\":";
    line += std::to_string(reply.bytes);
    line += ",\"cdb\":\"";
    appendHex(line, command.cdb);
    line += "\",\"direction\":\"";
    line += directionName(command.direction);
    line += '"';
    if (reply.fault) {
        line += ",\"fault\":\"";
        line += reply.fault;  // a fault action's name: letters and '-'
        line += '"';
    }
    line += ",\"length\":";
    line += std::to_string(command.data.size());
    line += ",\"lun\":";
    line += std::to_string(command.lun);
    // Sense is written only for CHECK CONDITION, as three two-digit hex bytes, e.g. "05/24/00".
    if (reply.status == kStatusCheckCondition) {
        char sense[32];
        std::snprintf(sense, sizeof sense, ",\"sense\":\"%02x/%02x/%02x\"", reply.sense.key, reply.sense.asc,
                      reply.sense.ascq);
        line += sense;
    }
    line += ",\"status\":";
    line += std::to_string(reply.status);
    // No transport key when the command reached the controller.
    if (reply.transport == TransportFault::IoError)
        line += ",\"transport\":\"io-error\"";
    else if (reply.transport == TransportFault::Unplugged)
        line += ",\"transport\":\"unplugged\"";
    if (command.viaHid)
        line += ",\"via\":\"hid\"";
    line += "}\n";
    return line;
}

nlohmann::json readJournal(const std::string& path)
{
    nlohmann::json entries = nlohmann::json::array();
    std::ifstream in(path);
    std::string line;
    // A journal that cannot be opened leaves the stream failed, so the loop runs zero times and an
    // empty array comes back.
    while (std::getline(in, line)) {
        // Parsing without exceptions turns a torn or garbled line into a discarded value, which is
        // skipped instead of ending the read; valid JSON that is not an object is skipped too.
        auto entry = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (!entry.is_discarded() && entry.is_object())
            entries.push_back(std::move(entry));
    }
    return entries;
}

void clearJournal(const std::string& path)
{
    // O_TRUNC empties an existing journal and O_CREAT makes an absent one readable by its owner
    // only; a failure throws with errno.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot clear journal " + path);
    ::close(fd);
}

}  // namespace emulator
