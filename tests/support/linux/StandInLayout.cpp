/*
 * Turns the store's device records into a layout. It walks the records in the order given and
 * gives each plugged drive a root hub port. For drives now on their port, it names and numbers
 * each LUN's block node, and gives a hidraw index to drives in HID mode. The counters run across
 * drives, so each name depends on the order and state of every earlier drive.
 */
#include "tests/support/linux/StandInLayout.h"

#include "emulator/LunLayout.h"
#include "emulator/UsbDevice.h"

namespace testsupport {
namespace {

constexpr unsigned kScsiDiskMajor = 8;
constexpr unsigned kScsiDiskMoreMajor = 65;
constexpr unsigned kCdromMajor = 11;
constexpr unsigned kRootHubPorts = 8;

}  // namespace

// Writes k+1 in bijective base 26 with letters a to z: k=0 gives "sda" and k=25 gives "sdz". For
// k=26, n=27 gives last letter 'a', then n=1 gives 'a', so the result is "sdaa".
std::string diskName(unsigned k)
{
    std::string letters;
    for (unsigned n = k + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('a' + (n - 1) % 26));
    return "sd" + letters;
}

platform::linuxhost::DeviceNode diskNumber(unsigned k)
{
    // Sixteen minors per disk leave room for partitions: k=1 is 8:16, k=16 is 65:0 and k=17 is
    // 65:16.
    if (k < 16)
        return {kScsiDiskMajor, 16 * k, true};
    return {kScsiDiskMoreMajor, 16 * (k - 16), true};
}

StandInLayout layoutOf(const std::vector<emulator::DeviceRecord>& devices, std::uint64_t nowMs,
                       const ContentReader& content)
{
    StandInLayout layout;
    unsigned port = 0, disks = 1, cdroms = 0, hidraws = 0;  // sda is the system disk
    for (const auto& record : devices) {
        if (!record.state.plugged)
            continue;
        // A plugged drive that is not on its port still takes a port number. Its LUNs and hidraw
        // take no names, so later drives' disk names move down while it is away.
        ++port;  // a drive away re-enumerating keeps its port
        if (port > kRootHubPorts)
            break;
        if (!emulator::onPort(record.state, nowMs))
            continue;
        DriveNodes d;
        d.drive = {record.config.serial, record.state.plugCount, record.state.hidMode};
        d.record = record;
        d.port = port;
        // Device number 1 on the bus is the root hub, so port p becomes device p+1.
        d.devnum = port + 1;
        d.scsiHost = port + 1;
        const auto slots = emulator::lunSlots(record.config);
        for (std::size_t lun = 0; lun < slots.size(); ++lun) {
            LunNode n;
            n.lun = static_cast<std::uint8_t>(lun);
            n.cdrom = slots[lun].cdrom;
            if (n.cdrom) {
                n.name = "sr" + std::to_string(cdroms);
                n.id = {kCdromMajor, cdroms++, true};
            } else {
                n.name = diskName(disks);
                n.id = diskNumber(disks++);
            }
            n.content = content(record, n.lun);
            d.luns.push_back(std::move(n));
        }
        if (record.state.hidMode)
            d.hidraw = hidraws++;
        layout.drives.push_back(std::move(d));
    }
    return layout;
}

}  // namespace testsupport
