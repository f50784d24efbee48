/*
 * Exposes hidraw nodes as HID handles. open finds the collection by path, reads its report
 * descriptor for the report lengths and opens the node read-write. It keeps the descriptor,
 * collection and lengths in a shared Open entry of the handle table. Every later call looks the
 * entry up through find, so a handle that was closed or never issued fails there. Reads and writes
 * wait with poll before moving one report, and strings and the version come from the USB device
 * through usbfs and sysfs.
 */
#include "platform/linux/LinuxHid.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <climits>

#include "platform/OsError.h"
#include "platform/host/Utf16.h"
#include "platform/linux/DeviceErrors.h"
#include "platform/linux/Sysfs.h"
#include "platform/linux/UsbControl.h"

namespace platform::linuxhost {
namespace {

constexpr std::size_t kStringRoom = 255;
constexpr std::size_t kSerialCharacters = 64;

}  // namespace

LinuxHid::~LinuxHid()
{
    // takeAll empties the table, so each descriptor still open is closed once when the object is
    // destroyed.
    for (const auto& open : _open.takeAll())
        _kernel.close(open->fd);
}

std::shared_ptr<LinuxHid::Open> LinuxHid::find(OsHandle handle)
{
    // An unknown handle yields a null pointer, which every caller checks before use.
    return _open.copy(handle).value_or(nullptr);
}

OsHandle LinuxHid::open(const std::string& path, int& osError)
{
    for (auto& c : hidCollections(_kernel)) {
        if (c.path != path)
            continue;
        auto open = std::make_shared<Open>();
        std::string descriptor;
        if (_kernel.readFile(c.hidFolder + "/report_descriptor", descriptor)) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(descriptor.data());
            // An unparsable descriptor leaves all lengths at zero: caps and read then refuse the
            // handle, and write accepts only an empty report.
            open->lengths = parseReportDescriptor({bytes, descriptor.size()}).value_or(ReportLengths{});
        }
        int err = 0;
        open->fd = _kernel.open(c.node, O_RDWR, err);
        if (open->fd < 0) {
            // A missing node is reported as file not found, like an unknown path; other errors go
            // through deviceError.
            osError = err == ENOENT ? oserr::kFileNotFound : deviceError(err);
            return kInvalidHandle;
        }
        open->collection = std::move(c);
        osError = 0;
        return _open.add(std::move(open));
    }
    osError = oserr::kFileNotFound;
    return kInvalidHandle;
}

void LinuxHid::close(OsHandle handle)
{
    if (const auto open = _open.take(handle))
        _kernel.close((*open)->fd);
}

bool LinuxHid::caps(OsHandle handle, HidCaps& out)
{
    const auto open = find(handle);
    if (!open || open->lengths.input == 0)
        return false;
    out.inputReportLength = open->lengths.input;
    out.outputReportLength = open->lengths.output;
    return true;
}

bool LinuxHid::setNumInputBuffers(OsHandle handle, std::uint32_t)
{
    // hidraw keeps its own queue of input reports per open descriptor.
    return find(handle) != nullptr;
}

HidTransfer LinuxHid::wait(int fd, short events, std::uint32_t timeoutMs)
{
    short revents = 0;
    int err = 0;
    // Limits above INT_MAX are clamped so that the cast to poll's int timeout cannot turn
    // negative; 0xFFFFFFFF becomes INT_MAX milliseconds.
    const int timeout = static_cast<int>(std::min<std::uint32_t>(timeoutMs, INT_MAX));
    const int ready = _kernel.poll(fd, events, timeout, revents, err);
    if (ready < 0)
        return HidTransfer{deviceError(err), false, 0};
    if (ready == 0)
        return HidTransfer{oserr::kWaitTimeout, true, 0};
    // Readiness without the wanted event, or with an error, hang-up or invalid-descriptor flag, is
    // answered as a disconnected device.
    if ((revents & events) == 0 || (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        return HidTransfer{oserr::kDeviceNotConnected, false, 0};
    return HidTransfer{};
}

HidTransfer LinuxHid::write(OsHandle handle, std::span<const std::uint8_t> report, std::uint32_t timeoutMs)
{
    const auto open = find(handle);
    if (!open)
        return HidTransfer{oserr::kInvalidHandle, false, 0};
    // A report of another length than the collection's output report is refused, as the system does.
    if (report.size() != open->lengths.output)
        return HidTransfer{oserr::kInvalidParameter, false, 0};
    if (HidTransfer waited = wait(open->fd, POLLOUT, timeoutMs); waited.osError != 0)
        return waited;
    int err = 0;
    const long written = _kernel.write(open->fd, report, err);
    if (written < 0)
        return HidTransfer{deviceError(err), false, 0};
    return HidTransfer{0, false, static_cast<std::uint32_t>(written)};
}

HidTransfer LinuxHid::read(OsHandle handle, std::span<std::uint8_t> buffer, std::uint32_t timeoutMs)
{
    const auto open = find(handle);
    if (!open)
        return HidTransfer{oserr::kInvalidHandle, false, 0};
    const std::size_t length = open->lengths.input;
    if (length == 0 || buffer.size() < length)
        return HidTransfer{oserr::kInsufficientBuffer, false, 0};
    if (HidTransfer waited = wait(open->fd, POLLIN, timeoutMs); waited.osError != 0)
        return waited;
    // Without numbered reports hidraw hands the report without its id: put the 0 in front.
    const std::size_t idBytes = open->lengths.numbered ? 0 : 1;
    if (idBytes)
        buffer[0] = 0;
    int err = 0;
    const long got = _kernel.read(open->fd, buffer.subspan(idBytes, length - idBytes), err);
    if (got < 0)
        return HidTransfer{deviceError(err), false, 0};
    return HidTransfer{0, false, static_cast<std::uint32_t>(got + static_cast<long>(idBytes))};
}

bool LinuxHid::indexedString(OsHandle handle, std::uint32_t index, std::span<std::uint8_t> buffer)
{
    const auto open = find(handle);
    // The index goes into the low byte of wValue, so values above 0xFF are refused.
    if (!open || index > 0xFF)
        return false;
    std::uint8_t descriptor[kStringRoom] = {};
    int osError = 0;
    const long got = readDescriptor(_kernel, open->collection.usb.path,
                                    static_cast<std::uint16_t>((kStringDescriptor << 8) | index), descriptor, osError);
    if (got < 2)
        return false;
    // The characters without the descriptor's two-byte head, terminated when there is room.
    const std::size_t characters = std::min<std::size_t>(descriptor[0], static_cast<std::size_t>(got));
    // Zeroing the whole buffer first leaves the text terminated whenever it is shorter than the
    // buffer.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    std::copy_n(descriptor + 2, std::min(characters > 2 ? characters - 2 : 0, buffer.size()), buffer.begin());
    return true;
}

bool LinuxHid::attributes(OsHandle handle, HidAttributes& out)
{
    const auto open = find(handle);
    if (!open)
        return false;
    hidraw_devinfo info{};
    int err = 0;
    if (_kernel.ioctl(open->fd, HIDIOCGRAWINFO, &info, err) < 0)
        return false;
    out.vendorId = static_cast<std::uint16_t>(info.vendor);
    out.productId = static_cast<std::uint16_t>(info.product);
    // bcdDevice is read as hexadecimal; a missing attribute gives version 0 while the call still
    // succeeds.
    out.versionNumber =
        static_cast<std::uint16_t>(hexAttribute(_kernel, open->collection.usb.path + "/bcdDevice").value_or(0));
    return true;
}

bool LinuxHid::serialString(OsHandle handle, std::u16string& out)
{
    const auto open = find(handle);
    if (!open)
        return false;
    const auto serial = attribute(_kernel, open->collection.usb.path + "/serial");
    if (!serial)
        return false;
    out = utf16FromUtf8(*serial);
    // The serial is cut to 64 UTF-16 code units.
    if (out.size() > kSerialCharacters)
        out.resize(kSerialCharacters);
    return true;
}

}  // namespace platform::linuxhost
