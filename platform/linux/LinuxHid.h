#pragma once
#include <memory>

#include "platform/Hid.h"
#include "platform/linux/HandleTable.h"
#include "platform/linux/HidCollections.h"
#include "platform/linux/Kernel.h"
#include "platform/linux/ReportDescriptor.h"

namespace platform::linuxhost {

// HID collections of a Linux host through hidraw. A report crosses the seam with its report
// id first; for a collection without numbered reports hidraw takes the id (0) on write and
// reads the report without one, so a read puts the 0 back in front. Reads and writes wait
// with poll for at most their time limit. Strings are asked of the USB device through usbfs.
class LinuxHid final : public Hid {
public:
    explicit LinuxHid(Kernel& kernel) : _kernel(kernel) {}
    ~LinuxHid() override;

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
        int fd = -1;
        HidCollection collection;
        ReportLengths lengths;
    };
    std::shared_ptr<Open> find(OsHandle handle);
    // Waits for the descriptor to be ready for `events`: 0 ready, else the transfer's outcome.
    HidTransfer wait(int fd, short events, std::uint32_t timeoutMs);

    Kernel& _kernel;
    HandleTable<std::shared_ptr<Open>> _open{0x3000};
};

}  // namespace platform::linuxhost
