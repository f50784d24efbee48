#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/DeviceFolder.h"

namespace platform::emulated {

// One storage unit the host sees: a LUN of a plugged stand-in drive, or the host's own C:.
struct HostUnit {
    char letter = 0;            // 0: the LUN got no drive letter
    std::string serial;         // empty for C:
    std::string interfaceId;    // serial text of the storage interface (no-serial devices too)
    std::uint8_t lun = 0;
    std::uint32_t plugCount = 0;
    bool cdrom = false;
    bool foreign = false;       // C:, not one of ours
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint32_t deviceNumber = 0;  // per class: disks from 0 (C: first), CD-ROMs from 0
};

// What is attached, as the drives' records have it (HostView builds it again whenever the
// state directory changed, so plugs by other processes show at once).
struct HostSnapshot {
    std::vector<HostUnit> units;

    static HostSnapshot of(const std::vector<emulator::DeviceRecord>& devices);
    const HostUnit* byLetter(char letter) const;
};

// Folds 'a'..'z' to upper case; anything else to 0.
char normalLetter(char letter);

}  // namespace platform::emulated
