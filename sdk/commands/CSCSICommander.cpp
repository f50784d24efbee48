/*
 * Keeps a command object's device target and sends vendor command blocks through it. The
 * constructor, SetTarget and SetHidTarget set the target. SendCommand copies that target into a
 * fresh CommandRequest only when its kind is in the caller's mask, sends the block, then wipes the
 * block. The volume methods forward to the global functions of the same names.
 */
#include "sdk/commands/CSCSICommander.h"

#include <cctype>
#include <cstring>

#include "sdk/commands/CommandRequest.h"
#include "sdk/transport/ScsiPassThrough.h"

namespace {

bool isAlpha(char c)
{
    // Cast to unsigned char because std::isalpha on a negative char value is undefined.
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Bit of a target kind in an allowed-kinds mask.
std::uint32_t kindBit(std::uint8_t kind)
{
    // Kind 1 maps to bit 0 and kind 3 to 0x4; callers must rule out kind 0 first.
    return 1u << (kind - 1);
}

}  // namespace

CSCSICommander_Base::CSCSICommander_Base(char driveLetter, platform::OsHandle volumeHandle)
{
    if (volumeHandle != kNullHandle) {
        _target.kind = kTargetVolumeHandle;
        _target.volumeHandle = volumeHandle;
    } else if (isAlpha(driveLetter)) {
        _target.kind = kTargetDriveLetter;
        _target.driveLetter = driveLetter;
    }
}

int CSCSICommander_Base::Execute(std::uint32_t, std::uint16_t, std::uint8_t, std::uint16_t)
{
    return ResultOf(CommandFailure::NotSupported);
}

int CSCSICommander_Base::SetTarget(char driveLetter, platform::OsHandle volumeHandle)
{
    // Each branch clears the other address field, so the target holds only one address.
    if (volumeHandle != kNullHandle) {
        _target.kind = kTargetVolumeHandle;
        _target.volumeHandle = volumeHandle;
        _target.driveLetter = 0;
        return 0;
    }
    if (isAlpha(driveLetter)) {
        _target.kind = kTargetDriveLetter;
        _target.driveLetter = driveLetter;
        _target.volumeHandle = kNullHandle;
        return 0;
    }
    return 1;
}

int CSCSICommander_Base::SetHidTarget(const char* path, std::uint32_t length, std::uint8_t reportMode)
{
    if (path == nullptr || length == 0)
        return 1;
    // At most kHidPathSize bytes are copied; a longer path is cut at the field's size.
    std::memcpy(_target.hidPath, path, std::min<std::size_t>(length, kHidPathSize));
    _target.kind = kTargetHidPath;
    _target.hidReportMode = reportMode;
    return 0;
}

void CSCSICommander_Base::TakeHidPath(const char (&path)[kHidPathSize], std::uint8_t reportMode)
{
    std::memcpy(_target.hidPath, path, kHidPathSize);
    _target.hidReportMode = reportMode;
}

int CSCSICommander_Base::CopyTargetInto(CommandRequest* request, std::uint32_t allowedKinds) const
{
    if (request == nullptr)
        return 2;
    const std::uint8_t kind = _target.kind;
    // The range test runs before kindBit, so kind 0 never reaches a shift by a negative count.
    if (kind < kTargetDriveLetter || kind > kTargetReserved || (allowedKinds & kindBit(kind)) == 0)
        return 1;
    DeviceTarget& to = request->target;
    switch (kind) {
    case kTargetDriveLetter:
        to.driveLetter = _target.driveLetter;
        break;
    case kTargetVolumeHandle:
        to.volumeHandle = _target.volumeHandle;
        break;
    case kTargetHidPath:
        std::memcpy(to.hidPath, _target.hidPath, kHidPathSize);
        to.hidReportMode = _target.hidReportMode;
        break;
    default:
        to.reservedId = _target.reservedId;
        break;
    }
    to.kind = kind;
    return 0;
}

int SendCommand(const CSCSICommander_Base& commander, CommandBlock& block, std::uint32_t allowedKinds,
                std::uint8_t direction, std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutSeconds)
{
    CommandRequest request;
    int result = ResultOf(CommandFailure::TargetNotAllowed);
    if (commander.CopyTargetInto(&request, allowedKinds) == 0)
        result = request.Send(block.data(), direction, buffer, length, timeoutSeconds);
    // The block is wiped whether or not it was sent.
    WipeBytes(block.data(), block.size());
    return result;
}

int CSCSICommander_FF01::Execute(std::uint32_t a, std::uint16_t b, std::uint8_t v, std::uint16_t c)
{
    CommandBlock block = blocks::clearSectors(a, b, v, c);
    // Allowed on every target kind, with direction 2, no data buffer and a 50-second timeout.
    return SendCommand(*this, block, kMaskAllKinds, 2, nullptr, 0, 50);
}

platform::OsHandle CSCSICommander::OpenVolume(char driveLetter)
{
    // The :: is needed because inside the class an unqualified OpenVolume would name this member
    // again.
    return ::OpenVolume(driveLetter);
}

void CSCSICommander::CloseVolume(platform::OsHandle handle)
{
    ::CloseVolume(handle);
}

bool CSCSICommander::LockVolume(platform::OsHandle handle)
{
    return ::LockVolume(handle);
}

bool CSCSICommander::UnlockVolume(platform::OsHandle handle)
{
    return ::UnlockVolume(handle);
}

bool CSCSICommander::DismountVolume(platform::OsHandle handle)
{
    return ::DismountVolume(handle);
}
