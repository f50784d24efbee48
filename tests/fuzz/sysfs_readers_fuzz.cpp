// What the Linux backend reads from the kernel: a HID report descriptor, a USB device's
// descriptors attribute, mountinfo lines and sysfs names.
#include <cstdint>
#include <string>

#include "platform/linux/MountInfo.h"
#include "platform/linux/ReportDescriptor.h"
#include "platform/linux/Sysfs.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform::linuxhost;
    FuzzInput in(data, size);
    (void)parseReportDescriptor(in.piece(1024));

    const auto blob = in.piece(1024);
    (void)splitDescriptors(std::string(blob.begin(), blob.end()), in.byte());

    const std::string name = in.text(64);
    (void)parseUsbName(name);
    (void)lunOfScsiFolder(name);
    (void)parseDeviceNumber(name, true);

    const auto text = in.rest();
    (void)parseMountInfo(std::string(text.begin(), text.end()));
    return 0;
}
