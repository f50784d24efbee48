#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "emulator/DeviceStore.h"
#include "emulator/HidEndpoint.h"
#include "platform/Clock.h"

namespace testsupport {

// One appearance of a drive on its port. Plugging it in again or its switch into HID mode
// (after which it re-enumerates) makes a new one: descriptors opened on an earlier one are
// dead, as the kernel's are once their device went away.
struct DriveIncarnation {
    std::string serial;
    std::uint32_t plugCount = 0;
    bool hidMode = false;
    auto operator<=>(const DriveIncarnation&) const = default;
};

// 64 bytes of a hidraw input report: the endpoint's report without its report id.
using HidrawReport = std::vector<std::uint8_t>;

// The device side of the stand-in drives as the kernel double's nodes share it: which
// drives are there, exclusive claims on their LUNs, writes that change what a LUN holds,
// and each drive's HID endpoint with the input queues of its open hidraw descriptors.
// Thread-safe; nodes reach it without the kernel's lock.
class StandInDevices {
public:
    StandInDevices(emulator::DeviceStore& store, platform::Clock& clock) : _store(store), _clock(clock) {}
    emulator::DeviceStore& store() { return _store; }
    platform::Clock& clock() { return _clock; }

    // The drive as it is now, when this appearance of it is still on its port.
    std::optional<emulator::DeviceRecord> present(const DriveIncarnation& drive);

    // O_EXCL on a LUN's nodes: false when another descriptor holds it.
    bool claim(const DriveIncarnation& drive, std::uint8_t lun);
    void release(const DriveIncarnation& drive, std::uint8_t lun);

    // Counts the commands that may have changed what the drive's LUNs hold (anything but a
    // read: a write, a format, a resize go through vendor commands on any LUN); the tree looks
    // at the drive's file systems again when its count moved.
    void noteWrite(const std::string& serial);
    std::uint64_t writes(const std::string& serial);
    std::uint64_t writes();  // of every drive

    // HID: a descriptor's input queue is registered while it is open.
    using Queue = std::shared_ptr<std::deque<HidrawReport>>;
    Queue openQueue(const DriveIncarnation& drive);
    void closeQueue(const DriveIncarnation& drive, const Queue& queue);
    bool hasReport(const Queue& queue);
    std::optional<HidrawReport> takeReport(const Queue& queue);
    // Hands one 65-byte output report (report id 0 first) to the drive's endpoint; what it
    // answers goes to every open queue of the drive. 0, or the errno of a report that did
    // not reach the drive: ENODEV when it is gone, EIO on a transport fault.
    int sendReport(const DriveIncarnation& drive, std::span<const std::uint8_t> report);
    // The drive drops a half-done exchange (string 6 was read).
    void resetEndpoint(const DriveIncarnation& drive);

private:
    struct Hid {
        emulator::HidEndpoint endpoint;
        std::vector<Queue> queues;
    };

    emulator::DeviceStore& _store;
    platform::Clock& _clock;
    std::mutex _mutex;
    std::set<std::tuple<DriveIncarnation, std::uint8_t>> _claims;
    std::map<std::string, std::uint64_t> _writes;
    std::uint64_t _allWrites = 0;
    std::map<DriveIncarnation, Hid> _hid;
};

}  // namespace testsupport
