#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "emulator/HidEndpoint.h"
#include "platform/Clock.h"
#include "platform/Hid.h"
#include "platform/emulated/HostView.h"

namespace platform::emulated {

// HID collections of the emulated host: the HID endpoints of the stand-in drives that are in
// HID mode and back on their port, reached by their interface paths. Each handle carries its
// own exchange with the drive's endpoint (the SDK's per-device mutex keeps exchanges apart);
// the commands it completes run on the drive's controller like pass-through commands, as if
// through LUN 0. A read with nothing queued waits out its time limit on the host clock.
class HostHid final : public Hid {
public:
    HostHid(HostView& view, Clock& clock) : _view(view), _clock(clock) {}

    OsHandle open(const std::string& path, int& osError) override;
    void close(OsHandle handle) override;
    bool caps(OsHandle handle, HidCaps& out) override;
    bool setNumInputBuffers(OsHandle handle, std::uint32_t count) override;
    HidTransfer write(OsHandle handle, std::span<const std::uint8_t> report, std::uint32_t timeoutMs) override;
    HidTransfer read(OsHandle handle, std::span<std::uint8_t> buffer, std::uint32_t timeoutMs) override;
    bool indexedString(OsHandle handle, std::uint32_t index, std::span<std::uint8_t> buffer) override;
    bool attributes(OsHandle handle, HidAttributes& out) override;
    bool serialString(OsHandle handle, std::u16string& out) override;

private:
    struct Open {
        std::string serial;
        std::uint32_t plugCount = 0;
        emulator::HidEndpoint endpoint;
        int failure = 0;  // an OS error the next read reports (the command never reached the drive)
    };
    Open* find(OsHandle handle);
    // The drive behind the handle as it is now; nothing when it is gone or plugged again.
    std::optional<emulator::DeviceRecord> drive(const Open& open) const;

    HostView& _view;
    Clock& _clock;
    std::mutex _mutex;
    std::map<OsHandle, std::unique_ptr<Open>> _open;
    OsHandle _next = 0x3000;
};

}  // namespace platform::emulated
