// The identity page. The three descriptor texts sit in descriptor-shaped slots (a length
// byte of 2 + 2n, a type byte, then the text); the serial number text is spread over its
// slot the way the controller keeps it: characters 0..11 on the even bytes, 12..23 on the
// odd bytes, the rest one per byte after them.
#include <algorithm>
#include <cstring>

#include "emulator/Bytes.h"
#include "emulator/Pages.h"

namespace emulator {
namespace {

constexpr int kVendorId = 8;
constexpr int kProductId = 10;
constexpr int kSerialPresent = 16;
constexpr int kManufacturerSlot = 44;
constexpr int kProductSlot = 70;
constexpr int kSerialSlot = 96;
constexpr std::size_t kTextBytes = 24;
constexpr std::size_t kSerialChars = 50;
constexpr int kFirmware = 148;
constexpr int kDeviceCode = 154;
constexpr int kFailCount = 174;
constexpr int kHint = 213;
constexpr int kControllerCode = 382;
constexpr int kLun = 385;
constexpr int kClusterHint = 396;
constexpr int kFlagByte = 397;
constexpr std::uint8_t kStringDescriptor = 3;

void putTextSlot(Page& page, int slot, const std::string& text)
{
    const std::size_t n = std::min(text.size(), kTextBytes);
    page[slot] = static_cast<std::uint8_t>(2 + 2 * n);
    page[slot + 1] = kStringDescriptor;
    std::memcpy(page.data() + slot + 2, text.data(), n);
}

std::size_t serialOffset(std::size_t i)
{
    if (i < 12)
        return kSerialSlot + 2 + 2 * i;
    if (i < 24)
        return kSerialSlot + 3 + 2 * (i - 12);
    return kSerialSlot + 2 + i;
}

}  // namespace

Page identityPage(const DeviceConfig& config, const ControllerState& state, std::uint8_t lun)
{
    Page page{};
    bytes::putLe16(&page[kVendorId], config.vendorId);
    bytes::putLe16(&page[kProductId], config.productId);
    putTextSlot(page, kManufacturerSlot, config.manufacturer);
    putTextSlot(page, kProductSlot, config.product);
    if (config.serialPresent) {
        page[kSerialPresent] = 1;
        const std::size_t n = std::min(config.serial.size(), kSerialChars);
        page[kSerialSlot] = static_cast<std::uint8_t>(2 + 2 * n);
        page[kSerialSlot + 1] = kStringDescriptor;
        for (std::size_t i = 0; i < n; ++i)
            page[serialOffset(i)] = static_cast<std::uint8_t>(config.serial[i]);
    }
    std::copy(config.firmware.begin(), config.firmware.end(), page.begin() + kFirmware);
    bytes::putBe16(&page[kDeviceCode], config.deviceCode);
    page[kFailCount] = state.failCount;
    std::copy(state.hint.begin(), state.hint.end(), page.begin() + kHint);
    bytes::putBe16(&page[kControllerCode], config.controllerCode);
    page[kLun] = lun;
    page[kClusterHint] = config.clusterHint;
    page[kFlagByte] = config.deviceFlagByte;
    return page;
}

}  // namespace emulator
