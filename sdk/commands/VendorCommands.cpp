// The vendor command catalogue: one member operation per command, each following the
// command pattern (request, target copy under the command's mask, send, wipe).
#include <algorithm>
#include <cstring>

#include "sdk/commands/CSCSICommander.h"
#include "sdk/core/ByteOrder.h"
#include "sdk/core/WipedBuffer.h"

namespace {

// Data-phase directions as CommandRequest::Send takes them: to the device, from the device, and
// none.
constexpr std::uint8_t kToDevice = 0;
constexpr std::uint8_t kFromDevice = 1;
constexpr std::uint8_t kNoData = 2;

}  // namespace

int CSCSICommander::TestUnitReady(std::uint8_t* senseBuffer)
{
    // The sense buffer goes along with length 0 and no data phase, and the mask keeps this command
    // off HID targets.
    CommandBlock block = blocks::testUnitReady();
    return SendCommand(*this, block, kMaskNoHid, kNoData, senseBuffer, 0, 10);
}

int CSCSICommander::RequestSense(std::uint8_t* buffer, std::uint32_t size, std::uint8_t v)
{
    // Fixed-format sense data is 18 bytes, so a smaller place is refused before anything is sent.
    if (buffer == nullptr || size < 18)
        return ResultOf(CommandFailure::BadArgument);
    CommandBlock block = blocks::requestSense(v);
    return SendCommand(*this, block, kMaskAllKinds, kFromDevice, buffer, 18, 10);
}

int CSCSICommander::Inquiry(std::uint8_t* buffer)
{
    if (buffer == nullptr)
        return ResultOf(CommandFailure::BadArgument);
    // The 44-byte reply lands in a wiped buffer and is copied out only on success, so the caller's
    // buffer stays untouched after a failure.
    WipedBuffer reply(44);
    CommandBlock block = blocks::inquiry();
    int result = SendCommand(*this, block, kMaskNoHid, kFromDevice, reply.data(), 44, 10);
    if (result == 0)
        std::memcpy(buffer, reply.data(), 44);
    return result;
}

int CSCSICommander::ReadCapacity(std::uint8_t* buffer, std::uint8_t unit)
{
    if (buffer == nullptr)
        return ResultOf(CommandFailure::BadArgument);
    CommandBlock block = blocks::readCapacity(unit);
    // Eight bytes of capacity data, with a longer 20-second timeout.
    return SendCommand(*this, block, kMaskNotReserved, kFromDevice, buffer, 8, 20);
}

int CSCSICommander::WriteSectors(std::uint32_t address, std::uint32_t count, const std::uint8_t* buffer,
                                 std::uint8_t v, std::uint32_t multiplier)
{
    if (buffer == nullptr)
        return ResultOf(CommandFailure::BadArgument);
    // Only the low byte of multiplier counts: count 4 with multiplier 2 sends 8 sectors, and
    // multiplier 0x102 also gives 2.
    const std::uint32_t length = count * static_cast<std::uint8_t>(multiplier) * kSectorSize;
    // The block is built differently when the target is a HID path.
    CommandBlock block = blocks::writeSectors(address, count, Kind() == kTargetHidPath, v);
    return SendCommand(*this, block, kMaskAllKinds, kToDevice, const_cast<std::uint8_t*>(buffer), length, 10);
}

int CSCSICommander::WriteSectorDirect(std::uint32_t address, std::uint32_t count, const std::uint8_t* buffer,
                                      std::uint8_t v, std::uint32_t multiplier)
{
    if (buffer == nullptr)
        return ResultOf(CommandFailure::BadArgument);
    const std::uint32_t blocksToSend = count * static_cast<std::uint8_t>(multiplier);
    // Sends one command per sector at consecutive addresses. Count 2 with multiplier 2 sends four
    // one-sector writes at address through address+3, stopping at the first failure with the
    // sectors before it already written.
    for (std::uint32_t i = 0; i < blocksToSend; ++i) {
        CommandBlock block = blocks::writeSectorDirect(address + i, v);
        auto* sector = const_cast<std::uint8_t*>(buffer) + static_cast<std::size_t>(kSectorSize) * i;
        if (int result = SendCommand(*this, block, kMaskAllKinds, kToDevice, sector, kSectorSize, 10))
            return result;
    }
    return 0;
}

int CSCSICommander::ReadModeHeader(std::uint8_t* buffer, std::uint32_t size, std::uint8_t v)
{
    if (buffer == nullptr || size < 8)
        return ResultOf(CommandFailure::BadArgument);
    CommandBlock block = blocks::readModeHeader(v);
    return SendCommand(*this, block, kMaskAllKinds, kFromDevice, buffer, 8, 10);
}

int CSCSICommander::ReadInfoPage(const std::uint8_t* selector, std::uint8_t* buffer)
{
    if (buffer == nullptr)
        return ResultOf(CommandFailure::BadArgument);
    // HID targets return kHidPageSize bytes instead of kPageSize, and only that many are copied
    // out. The caller's buffer must therefore hold the length for the target's kind.
    const std::uint32_t length = Kind() == kTargetHidPath ? kHidPageSize : kPageSize;
    WipedBuffer page(kPageSize);
    CommandBlock block = blocks::readInfoPage(selector);
    int result = SendCommand(*this, block, kMaskAllKinds, kFromDevice, page.data(), length, 10);
    if (result == 0)
        std::memcpy(buffer, page.data(), length);
    return result;
}

int CSCSICommander::ReadExtraSectors(std::uint32_t* value)
{
    WipedBuffer reply(4);
    CommandBlock block = blocks::readExtraSectors();
    if (int sent = SendCommand(*this, block, kMaskAllKinds, kFromDevice, reply.data(), 4, 10))
        return sent;
    // The extra sector count is a little-endian 32-bit value, read only after a successful send.
    if (value)
        *value = bytes::le32(reply.data());
    return 0;
}

int CSCSICommander::WriteFailCount(std::uint8_t count)
{
    WipedBuffer data(kSectorSize);
    // The fail count goes out inside a full sector of data, laid out by failCountData in the wiped
    // buffer.
    blocks::failCountData(count, data.span());
    CommandBlock block = blocks::writeFailCount();
    return SendCommand(*this, block, kMaskAllKinds, kToDevice, data.data(), kSectorSize, 10);
}

int CSCSICommander::SwitchFfapMode()
{
    CommandBlock block = blocks::switchFfapMode();
    // Has no data phase, and the mask keeps it off HID targets.
    return SendCommand(*this, block, kMaskNoHid, kNoData, nullptr, 0, 10);
}

int CSCSICommander::SelectUnit(std::uint8_t unit)
{
    CommandBlock block = blocks::selectUnit(unit);
    return SendCommand(*this, block, kMaskAllKinds, kNoData, nullptr, 0, 10);
}

int CSCSICommander::ReadSecurityStatus(std::uint8_t* state, std::uint8_t* result)
{
    WipedBuffer reply(8);
    CommandBlock block = blocks::readSecurityStatus();
    // Security commands allow 60 seconds, and the outputs are written only when the send succeeds.
    int sent = SendCommand(*this, block, kMaskAllKinds, kFromDevice, reply.data(), 8, 60);
    if (sent == 0) {
        if (state)
            *state = reply[0];
        if (result)
            *result = reply[1];
    }
    return sent;
}

int CSCSICommander::PrepareSecurityChange(std::uint8_t* state, std::uint8_t* result, bool confirm, std::uint8_t v)
{
    WipedBuffer reply(8);
    CommandBlock block = blocks::prepareSecurityChange(confirm, v);
    int sent = SendCommand(*this, block, kMaskAllKinds, kFromDevice, reply.data(), 8, 60);
    // The outputs are set whatever happened: zero when nothing came back.
    if (state)
        *state = reply[0];
    if (result)
        *result = reply[1];
    return sent;
}

int CSCSICommander::SetPartitionBoundary(std::uint32_t publicSectors, std::uint8_t* state, std::uint8_t* result,
                                         bool confirm, std::uint8_t v)
{
    WipedBuffer reply(8);
    CommandBlock block = blocks::setPartitionBoundary(publicSectors, confirm, v);
    // Moving the partition boundary gets the longest timeout, 180 seconds. Outputs are set only on
    // success, unlike in PrepareSecurityChange.
    int sent = SendCommand(*this, block, kMaskAllKinds, kFromDevice, reply.data(), 8, 180);
    if (sent == 0) {
        if (state)
            *state = reply[0];
        if (result)
            *result = reply[1];
    }
    return sent;
}

int CSCSICommander::SubmitPassword(const char* text, std::uint32_t length, bool unmarked)
{
    // Only a null text is refused here, before the password data is laid out in a wiped buffer of
    // kPasswordBlockSize.
    if (text == nullptr)
        return ResultOf(CommandFailure::BadArgument);
    WipedBuffer data(kPasswordBlockSize);
    blocks::passwordData(text, length, data.span());
    CommandBlock block = blocks::submitPassword(unmarked);
    return SendCommand(*this, block, kMaskAllKinds, kToDevice, data.data(), kPasswordBlockSize, 10);
}

int CSCSICommander::WritePasswordAndHint(const char* oldPassword, std::uint32_t oldLength, const char* newPassword,
                                         std::uint32_t newLength, const char* hint, std::uint32_t hintLength,
                                         bool unmarked)
{
    // The old password, new password and hint are laid into one wiped block of kPasswordBlockSize
    // and sent together with a 60-second timeout.
    WipedBuffer data(kPasswordBlockSize);
    blocks::passwordAndHintData(oldPassword, oldLength, newPassword, newLength, hint, hintLength, data.span());
    CommandBlock block = blocks::writePasswordAndHint(unmarked);
    return SendCommand(*this, block, kMaskAllKinds, kToDevice, data.data(), kPasswordBlockSize, 60);
}
