#pragma once
#include <cstdint>
#include <vector>

#include "emulator/ControllerState.h"
#include "emulator/DeviceConfig.h"

namespace emulator {

// What a LUN shows. A shared LUN shows the secure area while logged in and the public area
// otherwise.
enum class LunRole { Public, Secure, Ap, Shared };
enum class Area { Public, Secure, Ap };

struct LunSlot {
    LunRole role = LunRole::Public;
    bool cdrom = false;  // answers as a CD-ROM (2048-byte blocks, read-only)
};

// The controller's device flag: controller code 0x2230 or identity byte 397 equal to 0x0B.
bool hasDeviceFlag(const DeviceConfig& config);

// The LUNs of a device type code, in LUN order. An unknown code has one public LUN.
std::vector<LunSlot> lunSlots(const DeviceConfig& config);

// The areas of the flash: sizes and where they start in the image, in 512-byte sectors.
// The image holds the public area, then the secure area, then the AP area, then the
// controller's own sectors.
struct AreaMap {
    bool hasPublic = false, hasSecure = false, hasAp = false;
    std::uint32_t publicSectors = 0, secureSectors = 0, apSectors = 0;
    std::uint64_t publicStart = 0, secureStart = 0, apStart = 0;

    std::uint32_t sectors(Area area) const;
    std::uint64_t start(Area area) const;
};

// The areas for a partition boundary of `publicSectors`.
AreaMap areaMap(const DeviceConfig& config, std::uint32_t publicSectors);

// One LUN as the host sees it right now.
struct LunView {
    LunSlot slot;
    Area shown = Area::Public;
    bool readable = false;          // false while its area is locked behind the password
    std::uint64_t startSector = 0;  // in the image
    std::uint32_t sectors = 0;      // 512-byte sectors
    std::uint32_t blockSize() const { return slot.cdrom ? 2048 : 512; }
};

LunView lunView(const DeviceConfig& config, const ControllerState& state, std::size_t lun);

// The INFO page's size value at 508: the public size, or the AP size for a device without
// a public LUN.
std::uint32_t infoSizeValue(const AreaMap& areas);

}  // namespace emulator
