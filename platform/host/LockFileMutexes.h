#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/NamedMutex.h"

namespace platform {

// Named mutexes shared by every process of the host: a mutex is a lock file in `directory`
// named after the mutex, owned while its holder has an exclusive flock on it. The system
// drops the lock when its holder dies; a mark in the file, set while owned and cleared on
// release, tells the next owner that its predecessor died holding it (Abandoned). Waiting is
// real time: the holder is another thread or process, not a pause of ours.
class LockFileMutexes final : public NamedMutexes {
public:
    explicit LockFileMutexes(std::string directory) : _directory(std::move(directory)) {}
    ~LockFileMutexes() override;

    OsHandle create(const std::string& name, int& osError) override;
    WaitResult wait(OsHandle handle, std::uint32_t timeoutMs) override;
    void release(OsHandle handle) override;
    void close(OsHandle handle) override;

    // The lock file of a mutex name (characters other than letters, digits and ._-#&{}
    // are written as %XX).
    std::string lockPath(const std::string& name) const;

private:
    struct Mutex {
        int fd = -1;
        int depth = 0;  // owned this many times over (the owner may wait again)
    };
    Mutex* find(OsHandle handle);
    static void giveUp(Mutex& m);

    std::string _directory;
    std::mutex _lock;
    std::map<OsHandle, std::unique_ptr<Mutex>> _mutexes;
    OsHandle _next = 0x4000;
};

}  // namespace platform
