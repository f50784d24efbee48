#pragma once
#include <cstdint>
#include <string>

#include "platform/Handle.h"

namespace platform {

enum class WaitResult { Signalled, Abandoned, TimedOut, Failed };

// Mutexes named across processes. An owner that dies releases its mutex (the next waiter
// sees Abandoned). Handles are never 0.
class NamedMutexes {
public:
    virtual ~NamedMutexes() = default;
    // Creates or opens the mutex of that name, not owned. kInvalidHandle with osError on failure.
    virtual OsHandle create(const std::string& name, int& osError) = 0;
    // Waits at most timeoutMs to own it. Blocks.
    virtual WaitResult wait(OsHandle handle, std::uint32_t timeoutMs) = 0;
    // Gives up ownership. Harmless when not owned.
    virtual void release(OsHandle handle) = 0;
    // Closes the handle (releasing it first if still owned).
    virtual void close(OsHandle handle) = 0;
};

}  // namespace platform
