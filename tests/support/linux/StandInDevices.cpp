/*
 * Keeps the device side that the double's nodes share, under one mutex: exclusive LUN claims,
 * counters of commands that may change LUN contents, and per appearance an HID endpoint with the
 * input queues of its open hidraw descriptors. sendReport feeds an output report to the endpoint,
 * which passes whole SCSI commands to the store, and copies each answer into every registered
 * queue. Readers then check with hasReport and drain with takeReport. A descriptor must open its
 * queue before answers reach it and close it when done.
 */
#include "tests/support/linux/StandInDevices.h"

#include <algorithm>
#include <cerrno>

#include "emulator/Controller.h"
#include "emulator/UsbDevice.h"

namespace testsupport {

// Takes no lock of its own, so sendReport can call it while holding _mutex. A replug raises
// plugCount and a switch flips hidMode, so an older appearance no longer matches.
std::optional<emulator::DeviceRecord> StandInDevices::present(const DriveIncarnation& drive)
{
    auto record = _store.find(drive.serial);
    if (!record || !record->state.plugged || record->state.plugCount != drive.plugCount ||
        record->state.hidMode != drive.hidMode || !emulator::onPort(record->state, _clock.nowMs()))
        return std::nullopt;
    return record;
}

bool StandInDevices::claim(const DriveIncarnation& drive, std::uint8_t lun)
{
    std::lock_guard guard(_mutex);
    // False when the same drive and LUN pair is already claimed.
    return _claims.emplace(drive, lun).second;
}

void StandInDevices::release(const DriveIncarnation& drive, std::uint8_t lun)
{
    std::lock_guard guard(_mutex);
    // Releasing a pair that was never claimed does nothing.
    _claims.erase({drive, lun});
}

void StandInDevices::noteWrite(const std::string& serial)
{
    std::lock_guard guard(_mutex);
    ++_writes[serial];
    ++_allWrites;
}

std::uint64_t StandInDevices::writes()
{
    std::lock_guard guard(_mutex);
    return _allWrites;
}

std::uint64_t StandInDevices::writes(const std::string& serial)
{
    std::lock_guard guard(_mutex);
    auto it = _writes.find(serial);
    // An unknown serial counts 0 writes.
    return it == _writes.end() ? 0 : it->second;
}

StandInDevices::Queue StandInDevices::openQueue(const DriveIncarnation& drive)
{
    // The caller keeps the shared queue, so it outlives closeQueue until the node lets go.
    auto queue = std::make_shared<std::deque<HidrawReport>>();
    std::lock_guard guard(_mutex);
    _hid[drive].queues.push_back(queue);
    return queue;
}

void StandInDevices::closeQueue(const DriveIncarnation& drive, const Queue& queue)
{
    std::lock_guard guard(_mutex);
    auto it = _hid.find(drive);
    if (it == _hid.end())
        return;
    auto& queues = it->second.queues;
    // Removes by pointer identity; other descriptors' queues stay registered.
    queues.erase(std::remove(queues.begin(), queues.end(), queue), queues.end());
}

bool StandInDevices::hasReport(const Queue& queue)
{
    std::lock_guard guard(_mutex);
    return !queue->empty();
}

std::optional<HidrawReport> StandInDevices::takeReport(const Queue& queue)
{
    std::lock_guard guard(_mutex);
    if (queue->empty())
        return std::nullopt;
    HidrawReport report = std::move(queue->front());
    queue->pop_front();
    return report;
}

int StandInDevices::sendReport(const DriveIncarnation& drive, std::span<const std::uint8_t> report)
{
    // The lock is held across the command: one exchange at a time reaches the endpoint.
    std::lock_guard guard(_mutex);
    Hid& hid = _hid[drive];
    // While the endpoint is mid-exchange presence is not checked here; a drive gone by then
    // answers Unplugged, which turns into ENODEV.
    if (!hid.endpoint.collecting() && !present(drive))
        return ENODEV;
    int failure = 0;
    bool changed = false;
    hid.endpoint.receive(report, [&](const emulator::ScsiCommand& command) {
        const emulator::ScsiReply reply = _store.execute(drive.serial, drive.plugCount, command);
        if (reply.transport == emulator::TransportFault::Unplugged)
            failure = ENODEV;
        else if (reply.transport == emulator::TransportFault::IoError)
            failure = EIO;
        // Set by each command handed over, so the last command in this report decides.
        changed = !emulator::Controller::readsOnly(command);
        return reply;
    });
    // Counted inline rather than through noteWrite, which would lock the non-recursive _mutex a
    // second time.
    if (changed) {
        ++_writes[drive.serial];
        ++_allWrites;
    }
    // Every open descriptor gets its own copy of each input report, without the report id.
    while (auto answer = hid.endpoint.next())
        for (const auto& queue : hid.queues)
            queue->emplace_back(answer->begin() + 1, answer->end());
    // The last transport fault seen, or 0.
    return failure;
}

void StandInDevices::resetEndpoint(const DriveIncarnation& drive)
{
    // What the kernel already queued for its readers stays there, as on a real host.
    std::lock_guard guard(_mutex);
    auto it = _hid.find(drive);
    // A drive that never had HID state has nothing to reset.
    if (it != _hid.end())
        it->second.endpoint.reset();
}

}  // namespace testsupport
