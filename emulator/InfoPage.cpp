// The INFO page: the device type code and the figures from which the host computes the
// partition sizes. The reserved-sector value ("PH") is the controller's own sectors, so
// that total − reserved − public − AP is the secure LUN's capacity.
#include <cstring>

#include "emulator/Bytes.h"
#include "emulator/LunLayout.h"
#include "emulator/Pages.h"

namespace emulator {
namespace {

constexpr int kSignature = 0;
constexpr int kDeviceType = 172;
constexpr int kProductIdCopy = 204;  // little-endian, twice (204 and 206)
constexpr int kProductIdChoice = 300;
constexpr int kSizeMarker = 311;
constexpr std::uint8_t kSizeMarkerValue = 0xBC;
constexpr int kSectorCount = 312;
constexpr int kReservedMark = 502;
constexpr int kReserved = 504;
constexpr int kSizeValue = 508;

}  // namespace

Page infoPage(const DeviceConfig& config, const ControllerState& state)
{
    Page page{};
    std::memcpy(&page[kSignature], "INFO", 4);
    page[kDeviceType] = config.type;
    bytes::putLe16(&page[kProductIdCopy], config.productId);
    bytes::putLe16(&page[kProductIdCopy + 2], config.productId);
    page[kProductIdChoice] = 0;
    if (config.infoSizeMarker) {
        page[kSizeMarker] = kSizeMarkerValue;
        bytes::putLe32(&page[kSectorCount], config.totalSectors - config.extraSectors);
    }
    page[kReservedMark] = 'P';
    page[kReservedMark + 1] = 'H';
    bytes::putBe32(&page[kReserved], config.extraSectors);
    bytes::putBe32(&page[kSizeValue], infoSizeValue(areaMap(config, state.publicSectors)));
    return page;
}

}  // namespace emulator
