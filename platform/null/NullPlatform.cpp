/*
 * Supplies the null backend's failing answers and an in-process named mutex. Every open reports
 * kFileNotFound and returns kInvalidHandle, and every call on a handle reports kInvalidHandle.
 * LocalMutexes keeps one owner slot per name and a map from handles to names, both guarded by one
 * std::mutex. wait blocks on the shared condition variable until the slot is free, and release
 * wakes all waiters.
 */
#include "platform/null/NullPlatform.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/OsError.h"

namespace platform {

int NullDrives::oserrNotReady() { return oserr::kNotReady; }

OsHandle NullVolumes::open(char, std::uint32_t, std::uint32_t, std::uint32_t, int& osError)
{
    osError = oserr::kFileNotFound;
    return kInvalidHandle;
}

OsHandle NullVolumes::openPath(const std::string&, std::uint32_t, std::uint32_t, int& osError)
{
    osError = oserr::kFileNotFound;
    return kInvalidHandle;
}

int NullVolumes::lock(OsHandle) { return oserr::kInvalidHandle; }
int NullVolumes::unlock(OsHandle) { return oserr::kInvalidHandle; }
int NullVolumes::dismount(OsHandle) { return oserr::kInvalidHandle; }

PassThroughOutcome NullVolumes::passThrough(OsHandle, const PassThroughRequest&)
{
    PassThroughOutcome out;
    out.osError = oserr::kInvalidHandle;
    return out;
}

int NullVolumes::deviceNumber(OsHandle, StorageDeviceNumber&) { return oserr::kInvalidHandle; }

OsHandle NullHid::open(const std::string&, int& osError)
{
    osError = oserr::kFileNotFound;
    return kInvalidHandle;
}

HidTransfer NullHid::write(OsHandle, std::span<const std::uint8_t>, std::uint32_t)
{
    return HidTransfer{oserr::kInvalidHandle, false, 0};
}

HidTransfer NullHid::read(OsHandle, std::span<std::uint8_t>, std::uint32_t)
{
    return HidTransfer{oserr::kInvalidHandle, false, 0};
}

OsHandle NullUsbHubs::open(const std::string&, int& osError)
{
    osError = oserr::kFileNotFound;
    return kInvalidHandle;
}

int NullUsbHubs::control(OsHandle, std::uint32_t, std::span<const std::uint8_t>, std::span<std::uint8_t>,
                         std::uint32_t& bytesReturned)
{
    // Zeroed so a caller that reads the count without checking the result sees no data.
    bytesReturned = 0;
    return oserr::kInvalidHandle;
}

int NullDesktop::runSystemTool(const std::string&, const std::string&, int& osError)
{
    osError = oserr::kFileNotFound;
    return -1;
}

// A named mutex is a recursive-free owner slot guarded by a condition variable.
struct LocalMutexes::Impl {
    struct Slot {
        bool owned = false;
        std::thread::id owner;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::string, Slot> slots;
    // Several handles can name the same slot, and no call erases a slot, so ownership of a name
    // outlives the handles used to take it.
    std::map<OsHandle, std::string> handles;
    OsHandle next = 1;
};

LocalMutexes::LocalMutexes() : _impl(new Impl) {}
LocalMutexes::~LocalMutexes() { delete _impl; }

OsHandle LocalMutexes::create(const std::string& name, int& osError)
{
    std::lock_guard guard(_impl->lock);
    // try_emplace leaves an existing slot untouched, so a second create of a held name does not
    // free it.
    _impl->slots.try_emplace(name);
    OsHandle h = _impl->next++;
    _impl->handles[h] = name;
    osError = 0;
    return h;
}

WaitResult LocalMutexes::wait(OsHandle handle, std::uint32_t timeoutMs)
{
    std::unique_lock guard(_impl->lock);
    auto it = _impl->handles.find(handle);
    if (it == _impl->handles.end())
        return WaitResult::Failed;
    auto& slot = _impl->slots[it->second];
    // With the predicate, wait_for returns false only if the slot is still owned when the timeout
    // ends, and a timeout of 0 tests it once. A thread that already owns the slot also waits here
    // until it times out, because only the owner can free it.
    bool got = _impl->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return !slot.owned; });
    if (!got)
        return WaitResult::TimedOut;
    slot.owned = true;
    slot.owner = std::this_thread::get_id();
    return WaitResult::Signalled;
}

void LocalMutexes::release(OsHandle handle)
{
    std::lock_guard guard(_impl->lock);
    auto it = _impl->handles.find(handle);
    if (it == _impl->handles.end())
        return;
    auto& slot = _impl->slots[it->second];
    // Only the owning thread can free the slot; a release from another thread, or of a free slot,
    // does nothing.
    if (slot.owned && slot.owner == std::this_thread::get_id()) {
        slot.owned = false;
        _impl->changed.notify_all();
    }
}

void LocalMutexes::close(OsHandle handle)
{
    // release takes the lock itself, so it must run before this guard; taking the non-recursive
    // std::mutex twice would deadlock.
    release(handle);
    std::lock_guard guard(_impl->lock);
    _impl->handles.erase(handle);
}

}  // namespace platform
