// Writes the seed corpus of the fuzz targets: inputs shaped as each target reads them, made
// from what the stand-in drive really answers and the commands the SDK really sends.
//
//   fuzz_seeds CORPUS_FOLDER     (writes CORPUS_FOLDER/<target>/<seed>)
#include <cstdint>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "emulator/ControllerState.h"
#include "emulator/DeviceConfig.h"
#include "emulator/DeviceFolder.h"
#include "emulator/DeviceStore.h"
#include "emulator/Pages.h"
#include "emulator/ScsiCommand.h"
#include "emulator/UsbIdentity.h"
#include "platform/host/HubRecords.h"
#include "sdk/commands/CommandBlocks.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Holds the corpus root. Each call writes one seed to root/target/name and creates the target
// folder first. The target names must match the corpus folders the fuzz targets are run on, and a
// seed with the same name is overwritten.
struct Writer {
    std::filesystem::path root;
    void operator()(const std::string& target, const std::string& name, const Bytes& bytes) const
    {
        const auto folder = root / target;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
    }
};

void append(Bytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
// Writes the low byte first, as FuzzInput::u16 reads it (byte() | byte() << 8). For example, 528 =
// 0x0210 is written as 0x10, 0x02.
void appendU16(Bytes& out, std::uint16_t v) { append(out, std::array<std::uint8_t, 2>{std::uint8_t(v), std::uint8_t(v >> 8)}); }
// A piece as FuzzInput::piece reads it: its length (one byte up to 255, else two), then it.
void appendPiece(Bytes& out, std::span<const std::uint8_t> bytes, std::size_t max)
{
    // The max must be the one the target passes to piece, or the prefix width differs. The length
    // must not exceed max, since the target takes length % (max + 1). For example, with max 130 a
    // 65-byte report gets the prefix 65 and is read back whole.
    if (max < 256)
        out.push_back(static_cast<std::uint8_t>(bytes.size()));
    else
        appendU16(out, static_cast<std::uint16_t>(bytes.size()));
    append(out, bytes);
}

// The same geometry the page_readers target gives its drive, so the page seeds describe the drive
// they are read against.
emulator::DeviceConfig drive(std::uint8_t type)
{
    emulator::DeviceConfig c;
    c.serial = "SN-SEED";
    c.type = type;
    c.unitSectors = 2048;
    c.extraSectors = 2048;
    c.totalSectors = 64 * 2048;
    c.publicSectors = 16 * 2048;
    return c;
}

// Writes twelve seeds, one for each of four types and three state bytes. Each is laid out as
// page_readers reads it: the state byte, then the identity, INFO and RD pages. Only state 0xA1
// also sets logoutWithoutPassword.
void pageSeeds(const Writer& write)
{
    for (std::uint8_t type : {7, 8, 3, 15}) {
        for (std::uint8_t state : {0xA0, 0xA1, 0xA2}) {
            auto config = drive(type);
            config.logoutWithoutPassword = state == 0xA1;
            emulator::ControllerState s;
            s.publicSectors = config.publicSectors;
            // Brace initialisation gives a one-byte vector holding the state, not a vector of
            // `state` zeros.
            Bytes seed{state};
            append(seed, emulator::identityPage(config, s, 0));
            append(seed, emulator::infoPage(config, s));
            append(seed, emulator::rdPage(config));
            char name[32];
            std::snprintf(name, sizeof name, "type%u-state%02X", type, state);
            write("page_readers", name, seed);
        }
    }
}

// Follows hid_reports' layout: a u16 target size, a u16 offset, then for each report a piece(130),
// a gap byte, a u32 and a byte for HidReportCount.
void hidSeeds(const Writer& write)
{
    // Target of 528 bytes from offset 0, then full and short data reports and a status report.
    Bytes seed;
    appendU16(seed, 528);
    appendU16(seed, 0);
    for (std::size_t n = 0; n < 9; ++n) {
        Bytes report(65, static_cast<std::uint8_t>(0x40 + n));
        report[0] = 0;
        appendPiece(seed, report, 130);
        seed.push_back(0);                       // no gap
        // Read by u32 as 0x00000210 = 528, the same as the target size. The 65 that follows is the
        // byte HidReportCount takes.
        append(seed, Bytes{0x10, 0x02, 0, 0});   // a length for the report count
        seed.push_back(65);
    }
    write("hid_reports", "page-in-reports", seed);
    // The loop runs once here. After the report the input is empty, so the gap, count and length
    // read as zeros.
    Bytes status;
    appendU16(status, 16);
    appendU16(status, 0);
    Bytes report(65, 0);
    report[7] = 0x01;
    appendPiece(status, report, 130);
    write("hid_reports", "status-report", status);
}

void usbSeeds(const Writer& write)
{
    // Follows usb_descriptors' layout: 18 device-descriptor bytes without a prefix, then pieces of
    // at most 255 bytes (configuration, string, connection record), a piece of at most 80 bytes
    // (node), a header-choice byte, and the name record as the rest.
    for (bool hidMode : {false, true}) {
        const auto config = drive(7);
        emulator::ControllerState state;
        state.hidMode = hidMode;
        Bytes seed;
        append(seed, emulator::deviceDescriptor(config, state));
        appendPiece(seed, emulator::configurationDescriptor(state), 255);
        // An absent string descriptor becomes an empty piece, which is just the prefix 0.
        appendPiece(seed, emulator::stringDescriptor(config, state, 3).value_or(Bytes{}), 255);

        platform::PortConnection port;
        port.deviceDescriptor = emulator::deviceDescriptor(config, state);
        port.address = 5;
        port.status = 1;
        port.pipes = emulator::endpointDescriptors(state);
        Bytes record(365);
        std::uint32_t bytes = 0;
        platform::connectionInformation(2, port, record, bytes);
        // Cut to the byte count the call reports, and to at most 255 bytes. The target reads this
        // piece with a one-byte length, so a longer record would be read back shorter.
        record.resize(std::min<std::size_t>(bytes, 255));
        appendPiece(seed, record, 255);

        Bytes node(76);
        platform::nodeInformation(4, node, bytes);
        appendPiece(seed, node, 80);

        // An odd byte makes the target pick kHcdNameHeader over kConnectionNameHeader.
        seed.push_back(1);  // a host controller name record
        Bytes name(256);
        platform::nameRecord("USB#ROOT_HUB30#4&1b2c3d4&0", std::nullopt, name, bytes);
        // Appended with no prefix, because the target takes everything left as the name.
        name.resize(bytes);
        append(seed, name);
        write("usb_descriptors", hidMode ? "hid-mode" : "storage-mode", seed);
    }
}

// What the Linux backend reads from sysfs and procfs for a stand-in drive in either mode.
void sysfsSeeds(const Writer& write)
{
    for (bool hidMode : {false, true}) {
        const auto config = drive(7);
        emulator::ControllerState state;
        state.hidMode = hidMode;
        Bytes seed;
        // Both maxima are 1024, so these pieces get two-byte lengths. The name below has max 64,
        // so it gets one byte.
        appendPiece(seed, emulator::hidReportDescriptor(), 1024);
        Bytes blob;
        append(blob, emulator::deviceDescriptor(config, state));
        append(blob, emulator::configurationDescriptor(state));
        appendPiece(seed, blob, 1024);
        // The byte the target passes to splitDescriptors along with the blob.
        seed.push_back(1);  // the active configuration
        const std::string name = "1-4.2";
        appendPiece(seed, Bytes(name.begin(), name.end()), 64);
        // Mountinfo writes a space in a path as the octal escape \040, which the second line keeps
        // as a backslash and three digits.
        const std::string mounts = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                   "40 22 8:17 / /media/corvane/SN-SEED\\0401-0 rw,nosuid - vfat /dev/sdb1 rw\n";
        append(seed, Bytes(mounts.begin(), mounts.end()));
        write("sysfs_readers", hidMode ? "hid-mode" : "storage-mode", seed);
    }
}

void pathSeeds(const Writer& write)
{
    // The first two are complete interface paths. The others have fewer or odd '#' fields.
    const char* paths[] = {
        "\\\\?\\usbstor#disk&ven_corvane&prod_secure_drive&rev_1.00#SN-SEED&0#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}",
        "\\\\?\\usbstor#cdrom&ven_corvane&prod_secure_drive&rev_1.00#SN-SEED&1#{53f56308-b6bf-11d0-94f2-00a0c91efb8b}",
        "\\\\?\\usbstor#disk&ven_corvane#SN-SEED#{53f56307}",
        "#a#b&12#c",
    };
    int n = 0;
    for (const char* path : paths) {
        Bytes seed;
        // The lower-case serial lets strcmp_NoCast's case-blind comparison meet "SN-SEED".
        appendPiece(seed, Bytes{'s', 'n', '-', 's', 'e', 'e', 'd'}, 64);
        appendPiece(seed, std::span(reinterpret_cast<const std::uint8_t*>(path), std::strlen(path)), 4096);
        write("interface_path", "path" + std::to_string(n++), seed);
    }
}

// A command as the controller target reads it: block length, block, shape, data phase.
void command(Bytes& out, std::span<const std::uint8_t> cdb, emulator::DataDirection direction, std::uint16_t length,
             std::span<const std::uint8_t> data = {})
{
    // The target reads the block length as 6 + byte % 11. A 10-byte block is therefore written as
    // 4 and read back as 6 + 4 = 10.
    out.push_back(static_cast<std::uint8_t>(cdb.size() - 6));
    append(out, cdb);
    // Written as the shape byte. The target takes shape % 3 as the direction, (shape >> 2) & 3 as
    // the LUN and bit 0x10 as viaHid. A direction value below 3 therefore reads back unchanged, on
    // LUN 0 and not through HID.
    out.push_back(static_cast<std::uint8_t>(direction));
    // The target takes this % 4097, so any length up to 4096 reads back as given. Only ToDevice
    // commands carry the phase bytes, which are zero-padded or cut to the length.
    appendU16(out, length);
    if (direction == emulator::DataDirection::ToDevice) {
        Bytes phase(length, 0);
        std::copy_n(data.begin(), std::min<std::size_t>(data.size(), length), phase.begin());
        append(out, phase);
    }
}

void controllerSeeds(const Writer& write)
{
    using emulator::DataDirection;
    // The target picks type 8 for an odd first byte and type 7 otherwise, so kind 1 seeds the type
    // 8 drive.
    for (std::uint8_t kind : {0, 1}) {
        Bytes seed{kind};
        command(seed, blocks::inquiry(), DataDirection::FromDevice, 36);
        command(seed, blocks::testUnitReady(), DataDirection::None, 0);
        const std::uint8_t info[4] = {'I', 'N', 'F', 'O'};
        command(seed, blocks::readInfoPage(info), DataDirection::FromDevice, kPageSize);
        command(seed, blocks::readSecurityStatus(), DataDirection::FromDevice, 8);
        std::array<std::uint8_t, kPasswordBlockSize> block{};
        blocks::passwordAndHintData(nullptr, 0, "pw", 2, "hint", 4, block);
        command(seed, blocks::writePasswordAndHint(false), DataDirection::ToDevice, kPasswordBlockSize, block);
        // Clears the previous block so no bytes from the earlier password data stay behind the
        // shorter one.
        block.fill(0);
        blocks::passwordData("wrong", 5, block);
        command(seed, blocks::submitPassword(false), DataDirection::ToDevice, kPasswordBlockSize, block);
        block.fill(0);
        blocks::passwordData("pw", 2, block);
        command(seed, blocks::submitPassword(false), DataDirection::ToDevice, kPasswordBlockSize, block);
        command(seed, blocks::readCapacity(0), DataDirection::FromDevice, 8);
        command(seed, blocks::writeSectors(0, 1, false, 0), DataDirection::ToDevice, 512, Bytes(512, 0xEB));
        command(seed, blocks::prepareSecurityChange(true, 0), DataDirection::None, 0);
        command(seed, blocks::setPartitionBoundary(8 * 1024, true, 0), DataDirection::None, 0);
        write("controller", kind ? "shared-drive" : "two-lun-drive", seed);
    }
}

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of real drives: made by the store, then changed as a user would (a password set,
// plugged in and given letters).
void stateSeeds(const Writer& write)
{
    const auto scratch = std::filesystem::temp_directory_path() / "fuzz-seeds-store";
    // The scratch store is cleared before use, so devices from an earlier run cannot collide with
    // the new serials, and removed again at the end.
    std::filesystem::remove_all(scratch);
    emulator::DeviceStore store(scratch.string());
    for (std::uint8_t type : {7, 8}) {
        auto config = drive(type);
        config.serial = "SN-SEED-" + std::to_string(type);
        config.hashCost = emulator::PasswordHashCost::minimum();
        const std::string serial = store.create(config, true);
        for (bool locked : {false, true}) {
            // The fresh seed is written first, on the first pass. Only after that is failCount
            // raised for the counted one.
            if (locked)
                store.modifyState(serial, [](emulator::ControllerState& s) { s.failCount = 3; });
            Bytes seed;
            const Bytes configBytes = readFile(store.devicePath(serial) + "/" + emulator::kConfigFile);
            // Matches state_loader: the configuration as a piece of at most 4096 bytes, then the
            // state file as the rest of the input.
            appendPiece(seed, configBytes, 4096);
            append(seed, readFile(store.devicePath(serial) + "/" + emulator::kStateFile));
            write("state_loader", "type" + std::to_string(type) + (locked ? "-counted" : "-fresh"), seed);
        }
    }
    std::filesystem::remove_all(scratch);
}

}  // namespace

int main(int argc, char** argv)
{
    // Needs exactly the corpus root and exits with 2 otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds CORPUS_FOLDER\n");
        return 2;
    }
    const Writer write{argv[1]};
    pageSeeds(write);
    hidSeeds(write);
    usbSeeds(write);
    pathSeeds(write);
    sysfsSeeds(write);
    controllerSeeds(write);
    stateSeeds(write);
    return 0;
}
