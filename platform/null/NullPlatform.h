/*
 * Declares a platform with nothing attached: drives, volumes, HID, USB hubs, device interfaces and
 * desktop each answer empty or with an error. Rights report an administrator, files come from
 * HostFiles and mutexes from LocalMutexes. NullPlatform owns one instance of each and returns
 * references to its members, so those references stay valid while the platform object lives.
 */
#pragma once
#include "platform/Platform.h"
#include "platform/host/HostFiles.h"

namespace platform {

// Facilities of a system with no drives, no USB devices and no desktop: every query finds
// nothing and every open fails with kFileNotFound. Tests derive from the pieces they need.
class NullDrives : public Drives {
public:
    std::uint32_t logicalDrives() override { return 0; }
    DriveType driveType(char) override { return DriveType::NoRootDir; }
    // Answers any letter with the not-ready error rather than a found-nothing error.
    int diskFreeSpace(char, DiskSpace&) override { return oserrNotReady(); }
    std::string mountPath(char) override { return {}; }

private:
    // Defined in the .cpp, which includes platform/OsError.h, so this header does not need it.
    static int oserrNotReady();
};

class NullVolumes : public Volumes {
public:
    OsHandle open(char, std::uint32_t, std::uint32_t, std::uint32_t, int& osError) override;
    OsHandle openPath(const std::string&, std::uint32_t, std::uint32_t, int& osError) override;
    // Nothing is ever opened, so closing has nothing to release.
    void close(OsHandle) override {}
    int lock(OsHandle) override;
    int unlock(OsHandle) override;
    int dismount(OsHandle) override;
    PassThroughOutcome passThrough(OsHandle, const PassThroughRequest&) override;
    int deviceNumber(OsHandle, StorageDeviceNumber&) override;
};

class NullHid : public Hid {
public:
    OsHandle open(const std::string&, int& osError) override;
    void close(OsHandle) override {}
    bool caps(OsHandle, HidCaps&) override { return false; }
    bool setNumInputBuffers(OsHandle, std::uint32_t) override { return false; }
    HidTransfer write(OsHandle, std::span<const std::uint8_t>, std::uint32_t) override;
    HidTransfer read(OsHandle, std::span<std::uint8_t>, std::uint32_t) override;
    bool indexedString(OsHandle, std::uint32_t, std::span<std::uint8_t>) override { return false; }
    bool attributes(OsHandle, HidAttributes&) override { return false; }
    bool serialString(OsHandle, std::u16string&) override { return false; }
};

class NullUsbHubs : public UsbHubs {
public:
    OsHandle open(const std::string&, int& osError) override;
    void close(OsHandle) override {}
    int control(OsHandle, std::uint32_t, std::span<const std::uint8_t>, std::span<std::uint8_t>,
                std::uint32_t& bytesReturned) override;
};

class NullDeviceInterfaces : public DeviceInterfaces {
public:
    // Clears out first so no entries from an earlier call remain, then reports success.
    bool list(InterfaceClass, std::vector<DeviceInterface>& out) override
    {
        out.clear();
        return true;
    }
};

// A version-10 workstation whose process is an administrator.
class NullRights : public Rights {
public:
    bool osVersion(OsVersion& out) override
    {
        out = OsVersion{10, 0, 19045, 1};
        return true;
    }
    // Always a definite true, never the empty optional.
    std::optional<bool> administratorsMember() override { return true; }
};

class NullDesktop : public Desktop {
public:
    std::vector<TopLevelWindow> topLevelWindows() override { return {}; }
    bool closeWindow(std::uint64_t) override { return false; }
    int runSystemTool(const std::string&, const std::string&, int& osError) override;
    void notifyDriveChanged(char) override {}
    // The callback is dropped and never run; 0 is the only subscription id handed out, and
    // unsubscribe ignores any id.
    int subscribeRemovals(std::function<void()>) override { return 0; }
    void unsubscribe(int) override {}
};

// In-process mutexes by name (enough for one process; not shared with others).
class LocalMutexes : public NamedMutexes {
public:
    LocalMutexes();
    ~LocalMutexes() override;
    OsHandle create(const std::string& name, int& osError) override;
    WaitResult wait(OsHandle handle, std::uint32_t timeoutMs) override;
    void release(OsHandle handle) override;
    void close(OsHandle handle) override;

private:
    // Kept behind a pointer so this header needs none of the thread, map or condition-variable
    // headers; created in the constructor and deleted in the destructor.
    struct Impl;
    Impl* _impl;
};

// The null backend: all of the above on a real clock.
class NullPlatform : public Platform {
public:
    const char* name() const override { return "null"; }
    Clock& clock() override { return _clock; }
    Drives& drives() override { return _drives; }
    Volumes& volumes() override { return _volumes; }
    Hid& hid() override { return _hid; }
    UsbHubs& usbHubs() override { return _usbHubs; }
    DeviceInterfaces& deviceInterfaces() override { return _interfaces; }
    Rights& rights() override { return _rights; }
    Desktop& desktop() override { return _desktop; }
    Files& files() override { return _files; }
    NamedMutexes& mutexes() override { return _mutexes; }

private:
    // A real clock, so time-based waits in code under test still take real time.
    RealClock _clock;
    NullDrives _drives;
    NullVolumes _volumes;
    NullHid _hid;
    NullUsbHubs _usbHubs;
    NullDeviceInterfaces _interfaces;
    NullRights _rights;
    NullDesktop _desktop;
    HostFiles _files;
    LocalMutexes _mutexes;
};

}  // namespace platform
