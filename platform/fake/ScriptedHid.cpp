/*
 * Plays scripted HID devices behind the Hid interface. open maps a fresh handle to a device path,
 * and every other call finds the ScriptedHidDevice through of(). write checks each output report
 * against the head of that device's script and on a match queues the scripted replies, which read
 * then hands out. Timeouts move the shared VirtualClock instead of waiting.
 */
#include "platform/fake/ScriptedHid.h"

#include <algorithm>
#include <cstring>

#include "platform/OsError.h"
#include "platform/fake/RecordingPlatform.h"

namespace platform::fake {

ScriptedHidDevice* ScriptedHid::of(OsHandle handle)
{
    auto it = _open.find(handle);
    return it == _open.end() ? nullptr : &_devices.at(it->second);
}

HidTransfer ScriptedHid::timeOut(std::uint32_t timeoutMs)
{
    // Moves the virtual clock by the full limit so callers see the time pass without a real wait,
    // and reports zero bytes.
    _clock.advance(timeoutMs);
    return HidTransfer{oserr::kWaitTimeout, true, 0};
}

OsHandle ScriptedHid::open(const std::string& path, int& osError)
{
    ++_opens;
    auto it = _devices.find(path);
    if (it == _devices.end()) {
        osError = oserr::kFileNotFound;
        return kInvalidHandle;
    }
    // failOpens makes the next opens fail in turn: with 2, the first two return kInvalidHandle
    // with openError and the third succeeds.
    if (it->second.failOpens > 0) {
        --it->second.failOpens;
        osError = it->second.openError;
        return kInvalidHandle;
    }
    // Handles only increase, so one closed earlier is never reissued.
    const OsHandle handle = _next++;
    _open[handle] = path;
    osError = 0;
    return handle;
}

void ScriptedHid::close(OsHandle handle) { _open.erase(handle); }

bool ScriptedHid::caps(OsHandle handle, HidCaps& out)
{
    auto* d = of(handle);
    if (!d || !d->capsReadable)
        return false;
    out = d->caps;
    return true;
}

bool ScriptedHid::setNumInputBuffers(OsHandle handle, std::uint32_t count)
{
    auto* d = of(handle);
    if (!d || !d->buffersSettable)
        return false;
    inputBuffers = count;
    return true;
}

HidTransfer ScriptedHid::write(OsHandle handle, std::span<const std::uint8_t> report, std::uint32_t timeoutMs)
{
    auto* d = of(handle);
    if (!d)
        return HidTransfer{oserr::kInvalidHandle, false, 0};
    std::vector<std::uint8_t> bytes(report.begin(), report.end());
    // Logged before matching, so mismatched and unscripted writes appear in written() as well.
    _written.push_back(bytes);
    if (d->script.empty()) {
        _unexpected.push_back("wrote " + hex(bytes) + " with nothing scripted");
        return HidTransfer{oserr::kGenFailure, false, 0};
    }
    HidExpectation next = d->script.front();
    if (next.report != bytes) {
        _unexpected.push_back("wrote " + hex(bytes) + ", expected " + hex(next.report));
        return HidTransfer{oserr::kGenFailure, false, 0};
    }
    // A mismatch leaves the script untouched.
    d->script.pop_front();
    if (next.outcome.timedOut)
        return timeOut(timeoutMs);
    if (next.outcome.osError != 0)
        return HidTransfer{next.outcome.osError, false, 0};
    // Replies are queued only for writes that end without timeout or error. With no bytes count
    // scripted, a 65-byte report reports 65 bytes written.
    d->input.insert(d->input.end(), next.replies.begin(), next.replies.end());
    return HidTransfer{0, false, next.outcome.bytes.value_or(static_cast<std::uint32_t>(bytes.size()))};
}

HidTransfer ScriptedHid::read(OsHandle handle, std::span<std::uint8_t> buffer, std::uint32_t timeoutMs)
{
    _readSizes.push_back(buffer.size());
    auto* d = of(handle);
    if (!d)
        return HidTransfer{oserr::kInvalidHandle, false, 0};
    if (d->input.empty())
        return timeOut(timeoutMs);
    // An error entry at the head fails this read alone and is removed; reports behind it stay
    // queued.
    if (d->input.front().osError != 0) {
        const int error = d->input.front().osError;
        d->input.pop_front();
        return HidTransfer{error, false, 0};
    }
    std::size_t moved = 0;
    // Packs whole reports until one does not fit or an error entry is reached; with a 65-byte
    // buffer and two 65-byte reports, the second waits for the next read.
    while (!d->input.empty() && d->input.front().osError == 0) {
        const auto& report = d->input.front().bytes;
        if (moved + report.size() > buffer.size()) {
            // A head report larger than the whole buffer is dropped, not kept.
            if (moved == 0) {
                d->input.pop_front();
                return HidTransfer{oserr::kInsufficientBuffer, false, 0};
            }
            break;
        }
        std::memcpy(buffer.data() + moved, report.data(), report.size());
        moved += report.size();
        d->input.pop_front();
        if (d->onePerRead)
            break;
    }
    return HidTransfer{0, false, static_cast<std::uint32_t>(moved)};
}

bool ScriptedHid::indexedString(OsHandle handle, std::uint32_t index, std::span<std::uint8_t> buffer)
{
    // Logged whatever the handle; the buffer is never filled, only the handle's validity is
    // reported.
    _indexed.emplace_back(index, buffer.size());
    return of(handle) != nullptr;
}

bool ScriptedHid::attributes(OsHandle handle, HidAttributes& out)
{
    auto* d = of(handle);
    if (!d)
        return false;
    out = d->attributes;
    return true;
}

bool ScriptedHid::serialString(OsHandle handle, std::u16string& out)
{
    auto* d = of(handle);
    if (!d || !d->serialReadable)
        return false;
    out = d->serial;
    return true;
}

}  // namespace platform::fake
