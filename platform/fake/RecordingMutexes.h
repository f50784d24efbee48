#pragma once
#include <string>
#include <vector>

#include "platform/null/NullPlatform.h"

namespace platform::fake {

// In-process named mutexes that remember which names were created and can refuse creation.
class RecordingMutexes : public LocalMutexes {
public:
    bool failCreates = false;
    std::vector<std::string> created;  // names, in order

    OsHandle create(const std::string& name, int& osError) override
    {
        created.push_back(name);
        if (failCreates) {
            osError = 5;
            return kInvalidHandle;
        }
        return LocalMutexes::create(name, osError);
    }

    // Whether the mutex of that name can be taken at once (nobody owns it).
    bool isFree(const std::string& name)
    {
        int osError = 0;
        const OsHandle probe = LocalMutexes::create(name, osError);
        const bool free = wait(probe, 0) == WaitResult::Signalled;
        close(probe);
        return free;
    }
};

}  // namespace platform::fake
