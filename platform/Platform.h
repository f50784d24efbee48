#pragma once
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/DeviceInterfaces.h"
#include "platform/Desktop.h"
#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/Hid.h"
#include "platform/NamedMutex.h"
#include "platform/Rights.h"
#include "platform/UsbHubs.h"
#include "platform/Volumes.h"

namespace platform {

// One backend: every operating-system facility the program uses, each behind its own
// narrow interface. The process picks its backend once; logic never asks which one it has.
class Platform {
public:
    virtual ~Platform() = default;
    virtual const char* name() const = 0;
    virtual Clock& clock() = 0;
    virtual Drives& drives() = 0;
    virtual Volumes& volumes() = 0;
    virtual Hid& hid() = 0;
    virtual UsbHubs& usbHubs() = 0;
    virtual DeviceInterfaces& deviceInterfaces() = 0;
    virtual Rights& rights() = 0;
    virtual Desktop& desktop() = 0;
    virtual Files& files() = 0;
    virtual NamedMutexes& mutexes() = 0;
};

// The process's backend, chosen on first use from UDV_PLATFORM ("linux", "emulated" or "null");
// without it, the build's default (UDV_DEFAULT_PLATFORM, "linux" unless configured otherwise).
// An unknown name falls back to the null backend, which has no drives at all.
Platform& current();

// Replaces the process's backend while it lives (tests). Not thread-safe: install it before
// any other thread touches the platform.
class ScopedPlatform {
public:
    explicit ScopedPlatform(Platform& replacement);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    Platform* _previous;
};

// Builds a backend by name; nullptr for an unknown name.
std::unique_ptr<Platform> makeBackend(const std::string& name);

}  // namespace platform
