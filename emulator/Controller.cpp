/*
 * Runs SCSI command blocks against one device's configuration, mutable state and sector image, and
 * returns a ScsiReply with status, sense, byte count and any injected transport fault. execute
 * first checks the block length and the LUN, then the state's fault queue, then the NOT READY
 * countdown. Only after that does dispatch route by opcode to a handler. Handlers read the layout
 * through lunView and areaMap and move data through dataIn or the image. They record security
 * outcomes in the state's security and result bytes, which statusReply sends back after 0D
 * commands.
 */
#include "emulator/Controller.h"

#include <algorithm>
#include <array>
#include <cstring>


#include "emulator/Bytes.h"
#include "emulator/InquiryData.h"
#include "emulator/LunLayout.h"
#include "emulator/Pages.h"
#include "emulator/PasswordHash.h"

namespace emulator {
namespace {

constexpr std::uint32_t kSector = 512;
// Password commands (0E) are rejected unless the host sends at least this many data bytes.
constexpr std::size_t kPasswordBlock = 512;
constexpr std::size_t kStatusBytes = 8;
constexpr std::uint8_t kHidWriteMark = 0x53;
constexpr std::uint8_t kSelectorIdentity[4] = {0, 0, 0, 0};
constexpr std::uint8_t kSelectorInfo[4] = {'I', 'N', 'F', 'O'};
constexpr std::uint8_t kSelectorRd[4] = {'R', 'D', 0, 0};

// The block padded with zeros to 16 bytes, so that short blocks read as zero past their end.
using Block = std::array<std::uint8_t, 16>;
// Handlers index fixed positions up to byte 15, so copying into a zeroed 16-byte array lets a
// 6-byte block be read safely; bytes past 16 are dropped.
Block padded(std::span<const std::uint8_t> cdb)
{
    Block b{};
    std::copy_n(cdb.begin(), std::min(cdb.size(), b.size()), b.begin());
    return b;
}

ScsiReply good(std::uint32_t bytes = 0)
{
    ScsiReply r;
    r.bytes = bytes;
    return r;
}

ScsiReply check(const Sense& s)
{
    ScsiReply r;
    r.status = kStatusCheckCondition;
    r.sense = s;
    return r;
}

bool expects(const ScsiCommand& c, DataDirection d) { return c.direction == d; }

}  // namespace

Controller::Controller(const DeviceConfig& config, ControllerState& state, SparseImage& image)
    : _config(config), _state(state), _image(image)
{
}

// Every unit number taken from a command is checked against this count of configured LUN slots.
std::size_t Controller::lunCount() const { return lunSlots(_config).size(); }

bool Controller::isShared() const
{
    for (const auto& slot : lunSlots(_config))
        if (slot.role == LunRole::Shared)
            return true;
    return false;
}

// A LUN is write-protected when the whole device is, or when its slot is a CD-ROM.
bool Controller::writeProtected(std::uint8_t lun) const
{
    return _config.writeProtect || lunView(_config, _state, lun).slot.cdrom;
}

// Converts sectors to byte offsets, e.g. start 10 and 4 sectors zero bytes 5120 through 7167 of
// the image.
bool Controller::wipeArea(std::uint64_t startSector, std::uint64_t sectors)
{
    return _image.zero(startSector * kSector, sectors * kSector);
}

ScsiReply Controller::execute(const ScsiCommand& command)
{
    // This check runs before the fault queue, so a malformed block or an unknown LUN never
    // consumes a queued fault.
    if (command.cdb.size() < 6 || command.lun >= lunCount())
        return check(sense::kInvalidField);

    const Block b = padded(command.cdb);
    // When nextFault yields a fault for this block, the fault decides the reply in place of the
    // normal checks below.
    if (auto fault = nextFault(_state.faults, command.cdb)) {
        ScsiReply r;
        switch (fault->action) {
        case FaultAction::Transport:
            r.transport = TransportFault::IoError;
            break;
        case FaultAction::Unplug:
            r.transport = TransportFault::Unplugged;
            // An unplug also marks the drive unplugged and drops its drive letters, so later
            // lookups see it gone.
            _state.plugged = false;
            _state.letters.clear();
            break;
        case FaultAction::CheckCondition:
            r = check(sense::kInternalFailure);
            break;
        case FaultAction::ResultC0:
            // The security command is not carried out; the status it leaves says why.
            _state.result = kResultHardware;
            // For a 0D block the host gets the status bytes, with the hardware result just stored;
            // any other opcode gets a bare good reply.
            r = b[0] == 0x0D ? statusReply(command) : good();
            break;
        case FaultAction::NotReady:
            // The command runs normally, and the countdown is set only afterwards, so it is the
            // commands that follow that answer NOT READY.
            r = dispatch(command);
            _state.notReadyLeft = fault->notReadyCommands;
            break;
        }
        // The reply names the injected action, so a caller can tell an injected outcome from a
        // real one.
        r.fault = faultActionName(fault->action);
        return r;
    }

    // While the controller is busy it answers every command but INQUIRY and REQUEST SENSE
    // with NOT READY.
    if (_state.notReadyLeft > 0 && b[0] != 0x12 && b[0] != 0x03) {
        // For example, with notReadyLeft at 2, the next two other commands fail with
        // becoming-ready and the third runs; INQUIRY and REQUEST SENSE consume nothing.
        --_state.notReadyLeft;
        return check(sense::kBecomingReady);
    }
    return dispatch(command);
}

// Needs an empty fault queue and no countdown as well, since either could change state even for a
// read-like block.
bool Controller::onlyReads(const ScsiCommand& c) const
{
    return _state.faults.empty() && _state.notReadyLeft == 0 && readsOnly(c);
}

// Counts as reading: the five plain opcodes, the 06 05 page read, the 06 0C extra-sector query,
// and 0D only with subcommand byte 5 at 0 (status only).
bool Controller::readsOnly(const ScsiCommand& c)
{
    const Block b = padded(c.cdb);
    switch (b[0]) {
    case 0x00:
    case 0x03:
    case 0x12:
    case 0x25:
    case 0x5A: return true;
    case 0x06: return b[1] == 0x05 || b[1] == 0x0C;
    case 0x0D: return b[5] == 0x00;
    default: return false;
    }
}

ScsiReply Controller::dispatch(const ScsiCommand& c)
{
    const Block b = padded(c.cdb);
    switch (b[0]) {
    case 0x00: return testUnitReady(c);
    case 0x03: return requestSense(c);
    case 0x12: return inquiry(c);
    case 0x25: return readCapacity(c);
    case 0x28: return readSectors(c);
    case 0x2A: {
        // Over HID the block names its unit (byte 10 = 0x53, byte 11 = unit); through a
        // volume the volume's LUN is the unit.
        const std::uint8_t unit = b[10] == kHidWriteMark ? b[11] : c.lun;
        // The LBA is big-endian in bytes 2 to 5 and the count in bytes 7 to 8, e.g. 00 00 00 10
        // gives LBA 16.
        return writeSectors(c, unit, bytes::be32(&b[2]), bytes::be16(&b[7]));
    }
    case 0x5A: return modeSense(c);
    case 0x06: return vendor06(c);
    case 0x0D: return security0D(c);
    case 0x0E: return password0E(c);
    case 0xFF: return vendorFF(c);
    default: return check(sense::kInvalidOpcode);
    }
}

ScsiReply Controller::dataIn(const ScsiCommand& c, std::span<const std::uint8_t> reply)
{
    if (!expects(c, DataDirection::FromDevice))
        return check(sense::kInvalidField);
    // Copies the shorter of the reply and the host buffer and reports that many bytes. A short
    // buffer truncates silently, and a longer one keeps its tail untouched.
    const std::size_t n = std::min(reply.size(), c.data.size());
    std::copy_n(reply.begin(), n, c.data.begin());
    return good(static_cast<std::uint32_t>(n));
}

ScsiReply Controller::testUnitReady(const ScsiCommand& c)
{
    if (!lunView(_config, _state, c.lun).readable)
        return check(sense::kMediumNotPresent);
    return good();
}

ScsiReply Controller::requestSense(const ScsiCommand& c)
{
    // Sense travels with each failing command (auto-sense); asked for separately, the
    // controller reports the condition the LUN is in now.
    Sense now = sense::kNone;
    if (_state.notReadyLeft > 0)
        now = sense::kBecomingReady;
    else if (!lunView(_config, _state, c.lun).readable)
        now = sense::kMediumNotPresent;
    const auto data = senseBytes(now);
    // The allocation length in byte 4 caps the reply; 0 yields a good reply with no bytes.
    const std::size_t allocation = padded(c.cdb)[4];
    return dataIn(c, std::span(data).first(std::min(allocation, data.size())));
}

ScsiReply Controller::inquiry(const ScsiCommand& c)
{
    // The inquiry data differs for a CD-ROM slot, so the LUN's slot is consulted.
    const auto data = inquiryData(_config, lunView(_config, _state, c.lun).slot.cdrom);
    const std::size_t allocation = padded(c.cdb)[4];
    return dataIn(c, std::span(data).first(std::min(allocation, data.size())));
}

ScsiReply Controller::readCapacity(const ScsiCommand& c)
{
    // READ CAPACITY takes its unit from byte 10, not from the command's LUN.
    const std::uint8_t unit = padded(c.cdb)[10];
    if (unit >= lunCount())
        return check(sense::kInvalidField);
    const LunView view = lunView(_config, _state, unit);
    if (!view.readable)
        return check(sense::kMediumNotPresent);
    // For example, 2048-byte blocks span 4 sectors, so 1000 sectors give 250 blocks and a last LBA
    // of 249. An empty LUN reports 0 instead of wrapping to 0xFFFFFFFF.
    const std::uint32_t blocks = view.sectors / (view.blockSize() / kSector);
    std::array<std::uint8_t, 8> data{};
    bytes::putBe32(&data[0], blocks ? blocks - 1 : 0);
    bytes::putBe32(&data[4], view.blockSize());
    return dataIn(c, data);
}

ScsiReply Controller::readSectors(const ScsiCommand& c)
{
    const Block b = padded(c.cdb);
    const LunView view = lunView(_config, _state, c.lun);
    if (!view.readable)
        return check(sense::kMediumNotPresent);
    if (!expects(c, DataDirection::FromDevice))
        return check(sense::kInvalidField);
    const std::uint64_t lba = bytes::be32(&b[2]);
    const std::uint64_t count = bytes::be16(&b[7]);
    // Reads count in LUN blocks, e.g. 2048-byte blocks at LBA 10, count 2, cover sectors 40 to 47
    // and need at least 48 sectors.
    const std::uint64_t perBlock = view.blockSize() / kSector;
    if ((lba + count) * perBlock > view.sectors)
        return check(sense::kLbaOutOfRange);
    const std::uint64_t length = count * view.blockSize();
    // A larger host buffer is allowed; only the first length bytes are filled.
    if (c.data.size() < length)
        return check(sense::kInvalidField);
    if (!_image.read((view.startSector + lba * perBlock) * kSector, c.data.first(length)))
        return check(sense::kInternalFailure);
    return good(static_cast<std::uint32_t>(length));
}

ScsiReply Controller::writeSectors(const ScsiCommand& c, std::uint8_t unit, std::uint32_t lba, std::uint32_t count)
{
    if (unit >= lunCount() || !expects(c, DataDirection::ToDevice))
        return check(sense::kInvalidField);
    const LunView view = lunView(_config, _state, unit);
    if (!view.readable)
        return check(sense::kMediumNotPresent);
    if (writeProtected(unit))
        return check(sense::kWriteProtected);
    // Writes count 512-byte sectors whatever the LUN's block size; the 64-bit sum keeps lba plus
    // count from wrapping.
    if (std::uint64_t(lba) + count > view.sectors)
        return check(sense::kLbaOutOfRange);
    // The data must be exactly count sectors, no more and no fewer.
    if (c.data.size() != std::uint64_t(count) * kSector)
        return check(sense::kInvalidField);
    if (!_image.write((view.startSector + lba) * kSector, c.data))
        return check(sense::kInternalFailure);
    return good(static_cast<std::uint32_t>(c.data.size()));
}

ScsiReply Controller::modeSense(const ScsiCommand& c)
{
    // The mode parameter header alone: data length 6, the write-protect bit in byte 3. Over
    // HID no volume names the LUN, so the block does (byte 4).
    const std::uint8_t lun = c.viaHid ? padded(c.cdb)[4] : c.lun;
    if (lun >= lunCount())
        return check(sense::kInvalidField);
    std::array<std::uint8_t, 8> header{};
    // The 8-byte header's length field says 6 bytes follow it; bit 7 of byte 3 reports write
    // protection.
    bytes::putBe16(&header[0], 6);
    header[3] = writeProtected(lun) ? 0x80 : 0x00;
    return dataIn(c, header);
}

ScsiReply Controller::vendor06(const ScsiCommand& c)
{
    const Block b = padded(c.cdb);
    switch (b[1]) {
    case 0x05: {
        Page page;
        // Bytes 2 to 5 select the page; an unknown selector fails with invalid field.
        if (std::memcmp(&b[2], kSelectorIdentity, 4) == 0)
            page = identityPage(_config, _state, c.lun);
        else if (std::memcmp(&b[2], kSelectorInfo, 4) == 0)
            page = infoPage(_config, _state);
        else if (std::memcmp(&b[2], kSelectorRd, 4) == 0)
            page = rdPage(_config);
        else
            return check(sense::kInvalidField);
        return dataIn(c, page);
    }
    case 0x0C: {
        std::array<std::uint8_t, 4> extra{};
        // The extra-sector count is sent little-endian in four bytes.
        bytes::putLe32(extra.data(), _config.extraSectors);
        return dataIn(c, extra);
    }
    case 0x06:
        // The host may only confirm or raise the count: only prepare-security-change takes
        // it back to 0, so no host can buy itself more tries. The count stops at the limit,
        // where hosts look for it.
        if (!expects(c, DataDirection::ToDevice) || c.data.empty() || c.data[0] < _state.failCount)
            return check(sense::kInvalidField);
        _state.failCount = std::min(c.data[0], kMaxWrongPasswords);
        return good(static_cast<std::uint32_t>(c.data.size()));
    case 0x1D:
        // 06 1D only sets the flag and moves no data.
        _state.ffapSwitched = true;
        return good();
    case 0x30:
        if (b[2] >= lunCount())
            return check(sense::kInvalidField);
        // Stores the chosen unit after checking it against the LUN count.
        _state.selectedUnit = b[2];
        return good();
    case 0x86:
        return clearSectors(c);
    default:
        return check(sense::kInvalidField);
    }
}

ScsiReply Controller::clearSectors(const ScsiCommand& c)
{
    // 06 86: first sector (LE32 at 2), sector count (LE16 at 6), unit at 10.
    const Block b = padded(c.cdb);
    const std::uint8_t unit = b[10];
    if (unit >= lunCount())
        return check(sense::kInvalidField);
    const LunView view = lunView(_config, _state, unit);
    if (!view.readable)
        return check(sense::kMediumNotPresent);
    if (writeProtected(unit))
        return check(sense::kWriteProtected);
    // Unlike WRITE(10) these fields are little-endian, e.g. first 100 and count 8 wipe sectors 100
    // to 107 of that LUN, offset by its start sector.
    const std::uint64_t first = bytes::le32(&b[2]);
    const std::uint64_t count = bytes::le16(&b[6]);
    if (first + count > view.sectors)
        return check(sense::kLbaOutOfRange);
    if (!wipeArea(view.startSector + first, count))
        return check(sense::kInternalFailure);
    return good();
}

ScsiReply Controller::vendorFF(const ScsiCommand& c)
{
    // FF 05 01 unit, little-endian sector address at 4: one sector written directly.
    const Block b = padded(c.cdb);
    if (b[1] != 0x05)
        return check(sense::kInvalidField);
    // Writes exactly one sector, so the data must be 512 bytes; the unit comes from byte 3.
    return writeSectors(c, b[3], bytes::le32(&b[4]), 1);
}

ScsiReply Controller::statusReply(const ScsiCommand& c)
{
    // Byte 0 carries the security state and byte 1 the result of the last security action; the
    // remaining six bytes stay zero.
    std::array<std::uint8_t, kStatusBytes> status{};
    status[0] = _state.security;
    status[1] = _state.result;
    return dataIn(c, status);
}

ScsiReply Controller::security0D(const ScsiCommand& c)
{
    const Block b = padded(c.cdb);
    // Every 0D subcommand answers with status bytes, so even the ones that change state must read
    // from the device.
    if (!expects(c, DataDirection::FromDevice))
        return check(sense::kInvalidField);
    // Subcommand 00 only reports, 01 resets security, and 02 moves the boundary to the
    // little-endian sector count at byte 6.
    switch (b[5]) {
    case 0x00: break;
    case 0x01: prepareSecurityChange(); break;
    case 0x02: setPartitionBoundary(bytes::le32(&b[6])); break;
    default: return check(sense::kInvalidField);
    }
    // The status is built after the subcommand, so it carries that subcommand's result.
    return statusReply(c);
}

ScsiReply Controller::password0E(const ScsiCommand& c)
{
    const Block b = padded(c.cdb);
    // Byte 2 picks the action: 0 submits a password, 1 writes a new password and hint; any other
    // value is refused.
    if (!expects(c, DataDirection::ToDevice) || c.data.size() < kPasswordBlock || b[2] > 1)
        return check(sense::kInvalidField);
    if (b[2] == 0)
        submitPassword(c.data);
    else
        writePasswordAndHint(c.data);
    return good(static_cast<std::uint32_t>(c.data.size()));
}

void Controller::prepareSecurityChange()
{
    // The password goes, and with it what it guarded: the secure area is erased so that a
    // reset cannot be used to read it without the password.
    const AreaMap areas = areaMap(_config, _state.publicSectors);
    // If the wipe fails, the password, hint and count stay as they were and only the result
    // reports hardware.
    if (areas.hasSecure && !wipeArea(areas.secureStart, areas.secureSectors)) {
        _state.result = kResultHardware;
        return;
    }
    _state.passwordHash.clear();
    _state.hint.fill(0);
    _state.failCount = 0;
    _state.security = _config.noPasswordState;
    _state.result = kResultOk;
}

void Controller::setPartitionBoundary(std::uint32_t publicSectors)
{
    const AreaMap areas = areaMap(_config, _state.publicSectors);
    // The boundary may move only within the public and secure sectors taken together.
    const std::uint64_t usable = std::uint64_t(areas.publicSectors) + areas.secureSectors;
    const std::uint32_t unit = _config.unitSectors;
    const bool movable = areas.hasPublic && areas.hasSecure && !areas.hasAp;
    // For example, with unit 2048 and usable 10240, the allowed values are 2048, 4096, 6144 and
    // 8192, leaving at least one unit for the secure area.
    const bool fits = publicSectors >= unit && publicSectors % unit == 0 && publicSectors + std::uint64_t(unit) <= usable;
    // A locked device, an AP area, or a missing public or secure area is refused with the
    // wrong-password result, and nothing is erased.
    if (_state.security == kStateLocked || !movable || !fits) {
        _state.result = kResultWrongPassword;
        return;
    }
    // Both areas start over: what they held is gone once the boundary moves.
    if (!wipeArea(0, usable)) {
        _state.result = kResultHardware;
        return;
    }
    _state.publicSectors = publicSectors;
    _state.result = kResultOk;
}

bool Controller::triesUsedUp() const
{
    return _state.failCount >= kMaxWrongPasswords;
}

bool Controller::checkPassword(std::span<const std::uint8_t> password)
{
    // checkPassword sets the result only on failure; on success the caller decides what result to
    // report.
    if (verifyPassword(_state.passwordHash, password)) {
        _state.failCount = 0;
        return true;
    }
    // The count stops at the limit, so repeated failures cannot push it past kMaxWrongPasswords.
    if (_state.failCount < kMaxWrongPasswords)
        ++_state.failCount;
    _state.result = kResultWrongPassword;
    return false;
}

void Controller::submitPassword(std::span<const std::uint8_t> data)
{
    const auto password = passwordInField(data.first(kPasswordFieldBytes));
    // The result is preset to OK; with no password set, a submission is accepted and changes
    // nothing.
    _state.result = kResultOk;
    if (!_state.passwordSet())
        return;
    // Once the tries are used up no password is judged, not even the right one.
    if (triesUsedUp()) {
        _state.result = kResultWrongPassword;
        return;
    }
    if (_state.security == kStateLocked) {
        // A locked device opens only for the right password; a wrong one leaves it locked and
        // costs a try.
        if (checkPassword(password))
            _state.security = kStateOpen;
        return;
    }
    // Logging out: a shared device and a device marked for it lock without a password.
    if (isShared() || _config.logoutWithoutPassword || checkPassword(password))
        _state.security = kStateLocked;
}

void Controller::writePasswordAndHint(std::span<const std::uint8_t> data)
{
    // Data block: old password at 0, new password at 16, hint at 32 (the controller keeps 32).
    const auto oldPassword = passwordInField(data.subspan(0, kPasswordFieldBytes));
    const auto newPassword = passwordInField(data.subspan(kPasswordFieldBytes, kPasswordFieldBytes));
    const auto hint = data.subspan(2 * kPasswordFieldBytes, kHintBytes);

    if (_state.passwordSet()) {
        if (triesUsedUp()) {
            _state.result = kResultWrongPassword;
            return;
        }
        // A wrong old password returns here with the result and the fail count already updated by
        // checkPassword.
        if (!checkPassword(oldPassword))
            return;
    }
    _state.result = kResultOk;
    // An empty new password removes the password; when none was set this is a no-op with result
    // OK.
    if (newPassword.empty()) {
        if (_state.passwordSet()) {
            _state.passwordHash.clear();
            _state.hint.fill(0);
            _state.security = _config.noPasswordState;
        }
        return;
    }
    auto hash = hashPassword(newPassword, _config.hashCost);
    // If hashing fails, the old password and hint stay in place and the result reports hardware.
    if (!hash) {
        _state.result = kResultHardware;
        return;
    }
    _state.passwordHash = std::move(*hash);
    std::copy(hint.begin(), hint.end(), _state.hint.begin());
    // A first password opens the secure area; a changed one keeps the lock state.
    if (!_state.passwordSet())
        _state.security = kStateOpen;
}

}  // namespace emulator
