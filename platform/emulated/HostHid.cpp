#include "platform/emulated/HostHid.h"

#include <algorithm>

#include "emulator/UsbDevice.h"
#include "emulator/UsbIdentity.h"
#include "platform/OsError.h"
#include "platform/emulated/UsbTopology.h"

namespace platform::emulated {
namespace {

// The accepted range for setNumInputBuffers; counts outside it fail.
constexpr std::uint32_t kMinInputBuffers = 2;
constexpr std::uint32_t kMaxInputBuffers = 512;
constexpr std::uint16_t kReportBytes = emulator::kHidReportBytes;
constexpr std::uint32_t kErrorResetString = 6;

}  // namespace

HostHid::Open* HostHid::find(OsHandle handle)
{
    // The lock covers only the map lookup; the returned pointer is used after it is released.
    std::lock_guard guard(_mutex);
    auto it = _open.find(handle);
    return it == _open.end() ? nullptr : it->second.get();
}

std::optional<emulator::DeviceRecord> HostHid::drive(const Open& open) const
{
    auto record = _view.store().find(open.serial);
    // A different plug count means the drive was unplugged and plugged again since the open, so
    // the old handle no longer reaches it.
    if (!record || !record->state.plugged || record->state.plugCount != open.plugCount || !record->state.hidMode)
        return std::nullopt;
    return record;
}

OsHandle HostHid::open(const std::string& path, int& osError)
{
    if (path == kKeyboardHidPath) {
        osError = oserr::kAccessDenied;  // the system keeps keyboards to itself
        return kInvalidHandle;
    }
    const std::uint64_t now = _clock.nowMs();
    const auto view = _view.current();
    const auto& drives = view->topology.drives();  // the plugged ones
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const auto& d = *drives[i];
        // hidPaths is indexed in step with the topology's drives; a drive off its port at `now`
        // cannot be opened.
        if (!d.state.hidMode || !emulator::onPort(d.state, now) || view->hidPaths[i] != path)
            continue;
        auto open = std::make_unique<Open>();
        open->serial = d.config.serial;
        open->plugCount = d.state.plugCount;
        std::lock_guard guard(_mutex);
        // Handles are handed out in rising order from `_next` and are never reused.
        const OsHandle handle = _next++;
        _open.emplace(handle, std::move(open));
        osError = 0;
        return handle;
    }
    osError = oserr::kFileNotFound;
    return kInvalidHandle;
}

void HostHid::close(OsHandle handle)
{
    std::lock_guard guard(_mutex);
    _open.erase(handle);
}

bool HostHid::caps(OsHandle handle, HidCaps& out)
{
    if (!find(handle))
        return false;
    out.inputReportLength = kReportBytes;
    out.outputReportLength = kReportBytes;
    return true;
}

bool HostHid::setNumInputBuffers(OsHandle handle, std::uint32_t count)
{
    return find(handle) && count >= kMinInputBuffers && count <= kMaxInputBuffers;
}

HidTransfer HostHid::write(OsHandle handle, std::span<const std::uint8_t> report, std::uint32_t)
{
    Open* open = find(handle);
    if (!open)
        return HidTransfer{oserr::kInvalidHandle, false, 0};
    // A report of another length than the collection's output report is refused by the system.
    if (report.size() != kReportBytes)
        return HidTransfer{oserr::kInvalidParameter, false, 0};
    // The drive is looked up once per exchange; its command runs only if it is still there.
    if (!open->endpoint.collecting() && !drive(*open))
        return HidTransfer{oserr::kDeviceNotConnected, false, 0};
    open->endpoint.receive(report, [&](const emulator::ScsiCommand& command) {
        const emulator::ScsiReply reply = _view.store().execute(open->serial, open->plugCount, command);
        // Transport faults are kept on the handle and reported by the next read, not by this
        // write.
        if (reply.transport == emulator::TransportFault::IoError)
            open->failure = oserr::kIoDevice;
        else if (reply.transport == emulator::TransportFault::Unplugged)
            open->failure = oserr::kDeviceNotConnected;
        return reply;
    });
    // A write that reaches the endpoint always reports the whole report as sent.
    return HidTransfer{0, false, static_cast<std::uint32_t>(report.size())};
}

HidTransfer HostHid::read(OsHandle handle, std::span<std::uint8_t> buffer, std::uint32_t timeoutMs)
{
    Open* open = find(handle);
    if (!open)
        return HidTransfer{oserr::kInvalidHandle, false, 0};
    if (buffer.size() < kReportBytes)
        return HidTransfer{oserr::kInsufficientBuffer, false, 0};
    // A stored fault is returned once and then cleared, so the following read goes on normally.
    if (open->failure != 0) {
        const int failure = open->failure;
        open->failure = 0;
        return HidTransfer{failure, false, 0};
    }
    if (open->endpoint.queued() == 0) {
        if (!drive(*open))
            return HidTransfer{oserr::kDeviceNotConnected, false, 0};
        // The clock pause lets a virtual clock advance; the result then marks a timeout with the
        // flag set.
        _clock.pause(timeoutMs);
        return HidTransfer{oserr::kWaitTimeout, true, 0};
    }
    // Whole reports, as many as are queued and fit.
    std::uint32_t moved = 0;
    // Only whole reports are moved: a buffer two and a half reports long takes two, and the rest
    // stay queued.
    while (moved + kReportBytes <= buffer.size()) {
        auto report = open->endpoint.next();
        if (!report)
            break;
        std::copy(report->begin(), report->end(), buffer.begin() + moved);
        moved += kReportBytes;
    }
    return HidTransfer{0, false, moved};
}

bool HostHid::indexedString(OsHandle handle, std::uint32_t index, std::span<std::uint8_t> buffer)
{
    Open* open = find(handle);
    // String indexes must fit the descriptor's one-byte index.
    if (!open || index > 0xFF)
        return false;
    auto record = drive(*open);
    if (!record)
        return false;
    // Asking for string 6 also makes the drive drop a failed exchange.
    if (index == kErrorResetString)
        open->endpoint.reset();
    auto descriptor = emulator::stringDescriptor(record->config, record->state, static_cast<std::uint8_t>(index));
    if (!descriptor)
        return false;
    // The characters without the descriptor's two-byte head, terminated when there is room.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    // The buffer is zeroed first, so a descriptor shorter than the buffer ends in a zero; a longer
    // one is cut to the buffer.
    const std::size_t n = std::min(descriptor->size() - 2, buffer.size());
    std::copy_n(descriptor->begin() + 2, n, buffer.begin());
    return true;
}

bool HostHid::attributes(OsHandle handle, HidAttributes& out)
{
    Open* open = find(handle);
    if (!open)
        return false;
    auto record = drive(*open);
    if (!record)
        return false;
    const emulator::UsbIds ids = emulator::currentIds(record->config, record->state);
    out.vendorId = ids.vendorId;
    out.productId = ids.productId;
    // The version number is the same 0x0100 for every drive.
    out.versionNumber = 0x0100;
    return true;
}

bool HostHid::serialString(OsHandle handle, std::u16string& out)
{
    Open* open = find(handle);
    if (!open)
        return false;
    auto record = drive(*open);
    if (!record || !record->config.serialPresent)
        return false;
    // Each byte of the serial becomes one UTF-16 unit.
    out.assign(record->config.serial.begin(), record->config.serial.end());
    return true;
}

}  // namespace platform::emulated
