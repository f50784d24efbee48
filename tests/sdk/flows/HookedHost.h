/*
 * Wraps another platform and hands every service straight to it, except volumes, which go through
 * a nested wrapper. The wrapper records the upper-cased letter of each handle opened by letter and
 * checks every pass-through command against the one armed hook. hookBefore arms that hook, and the
 * first matching command claims it. The hook runs to completion before that command is forwarded,
 * so the test can run something else while the caller's command waits. Arming again replaces any
 * hook that has not run and resets hookRan to false.
 */
#pragma once
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/Platform.h"

// A host that passes everything on to another one, and runs a hook once, right before the
// first pass-through command with a given operation code reaches a given drive letter: the
// moment at which a test lets something else happen.
class HookedHost final : public platform::Platform {
public:
    // The volumes wrapper takes the inner platform's volumes once, here, and keeps a reference to
    // it, so that object must outlive this host.
    explicit HookedHost(platform::Platform& inner) : _inner(inner), _volumes(inner.volumes()) {}

    void hookBefore(std::uint8_t opcode, char letter, std::function<void()> hook)
    {
        _volumes.arm(opcode, letter, std::move(hook));
    }
    bool hookRan() const { return _volumes.ran(); }

    const char* name() const override { return _inner.name(); }
    platform::Clock& clock() override { return _inner.clock(); }
    platform::Drives& drives() override { return _inner.drives(); }
    platform::Volumes& volumes() override { return _volumes; }
    platform::Hid& hid() override { return _inner.hid(); }
    platform::UsbHubs& usbHubs() override { return _inner.usbHubs(); }
    platform::DeviceInterfaces& deviceInterfaces() override { return _inner.deviceInterfaces(); }
    platform::Rights& rights() override { return _inner.rights(); }
    platform::Desktop& desktop() override { return _inner.desktop(); }
    platform::Files& files() override { return _inner.files(); }
    platform::NamedMutexes& mutexes() override { return _inner.mutexes(); }

private:
    class Volumes final : public platform::Volumes {
    public:
        explicit Volumes(platform::Volumes& inner) : _inner(inner) {}

        void arm(std::uint8_t opcode, char letter, std::function<void()> hook)
        {
            std::lock_guard guard(_lock);
            _opcode = opcode;
            // Letters are upper-cased here and in open so that 'e' and 'E' match; the cast to
            // unsigned char keeps toupper away from negative char values.
            _letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
            _hook = std::move(hook);
            _ran = false;
        }
        bool ran() const
        {
            std::lock_guard guard(_lock);
            return _ran;
        }

        platform::OsHandle open(char letter, std::uint32_t access, std::uint32_t share, std::uint32_t flags,
                                int& osError) override
        {
            const platform::OsHandle handle = _inner.open(letter, access, share, flags, osError);
            std::lock_guard guard(_lock);
            // Only successful opens by letter get an entry. Handles from openPath never do, so
            // their commands never fire the hook.
            if (handle != platform::kInvalidHandle)
                _letters[handle] = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
            return handle;
        }
        platform::OsHandle openPath(const std::string& path, std::uint32_t access, std::uint32_t share,
                                    int& osError) override
        {
            return _inner.openPath(path, access, share, osError);
        }
        void close(platform::OsHandle handle) override
        {
            {
                std::lock_guard guard(_lock);
                // The entry is dropped before the inner close, so a handle value the inner host
                // hands out again cannot inherit the old letter.
                _letters.erase(handle);
            }
            _inner.close(handle);
        }
        int lock(platform::OsHandle handle) override { return _inner.lock(handle); }
        int unlock(platform::OsHandle handle) override { return _inner.unlock(handle); }
        int dismount(platform::OsHandle handle) override { return _inner.dismount(handle); }
        int deviceNumber(platform::OsHandle handle, platform::StorageDeviceNumber& out) override
        {
            return _inner.deviceNumber(handle, out);
        }
        platform::PassThroughOutcome passThrough(platform::OsHandle handle,
                                                 const platform::PassThroughRequest& request) override
        {
            std::function<void()> hook;
            {
                std::lock_guard guard(_lock);
                auto letter = _letters.find(handle);
                // All four must hold: a hook is still armed, the first CDB byte equals the opcode,
                // the handle was opened by letter, and that letter matches. For example, after
                // hookBefore(0x0E, 'd', h), a command whose cdb[0] is 0x0E on a handle opened as
                // 'D' fires h.
                if (_hook && request.cdb[0] == _opcode && letter != _letters.end() && letter->second == _letter) {
                    // The hook is moved out and cleared under the lock, so exactly one command
                    // claims it even when several threads send at once.
                    hook = std::move(_hook);
                    _hook = nullptr;
                    _ran = true;
                }
            }
            // The hook runs without the lock held, so it may open volumes or send commands through
            // this same host without deadlocking.
            if (hook)
                hook();
            return _inner.passThrough(handle, request);
        }

    private:
        platform::Volumes& _inner;
        mutable std::mutex _lock;
        std::map<platform::OsHandle, char> _letters;
        std::uint8_t _opcode = 0;
        char _letter = 0;
        std::function<void()> _hook;
        bool _ran = false;
    };

    platform::Platform& _inner;
    Volumes _volumes;
};
