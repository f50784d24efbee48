#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "emulator/DeviceFolder.h"
#include "platform/linux/Kernel.h"
#include "tests/support/linux/LunContent.h"
#include "tests/support/linux/StandInDevices.h"

namespace testsupport {

// Where the drives of the stand-in kernel sit and what their nodes are called, decided in
// one place: plugged drive i (in serial order) is USB device 1-<i+1> with device number
// i+2 and SCSI host i+2 while it is on its port; disk LUNs are sdb, sdc, ... in order of
// (drive, LUN), CD-ROM LUNs sr0, sr1, ...; drives in HID mode have hidraw0, hidraw1, ...
struct LunNode {
    std::uint8_t lun = 0;
    bool cdrom = false;
    std::string name;                       // "sdb", "sr0"
    platform::linuxhost::DeviceNode id;     // its block device number
    LunContent content;
    std::string mountPoint;                 // empty while not mounted
    // The node the file system is mounted from: the partition's when it has one.
    std::string mountedName() const { return content.partition ? name + "1" : name; }
};

struct DriveNodes {
    DriveIncarnation drive;
    emulator::DeviceRecord record;
    unsigned port = 0;    // 1-based port of root hub 1
    unsigned devnum = 0;  // USB device number on bus 1
    unsigned scsiHost = 0;
    std::vector<LunNode> luns;
    std::optional<unsigned> hidraw;  // N of /dev/hidraw<N> in HID mode
};

struct StandInLayout {
    std::vector<DriveNodes> drives;
};

// The layout of the drives on their ports at `nowMs`; `content` reads what a LUN holds.
using ContentReader = std::function<LunContent(const emulator::DeviceRecord& drive, std::uint8_t lun)>;
StandInLayout layoutOf(const std::vector<emulator::DeviceRecord>& devices, std::uint64_t nowMs,
                       const ContentReader& content);

// "sda", "sdb", ..., "sdz", "sdaa": the name of the disk with 0-based index `k`.
std::string diskName(unsigned k);
// Its block device number: 8:16k, then major 65 for k >= 16.
platform::linuxhost::DeviceNode diskNumber(unsigned k);

}  // namespace testsupport
