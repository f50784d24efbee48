#pragma once
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/DeviceInterfaces.h"
#include "platform/UsbHubs.h"

namespace platform::fake {

// A USB device on a scripted port: its descriptors, open pipes and, optionally, a switch into
// HID mode when string descriptors 5, 5, 6, 6, 5, 5 are read in that order.
struct FakeUsbDevice {
    std::array<std::uint8_t, 18> device{};         // device descriptor
    std::vector<std::uint8_t> configuration;       // whole configuration descriptor
    std::map<std::uint8_t, std::vector<std::uint8_t>> strings;  // index -> descriptor bytes
    std::vector<std::uint16_t> pipes{64, 64};      // max packet size of each open pipe
    std::uint32_t status = 1;                      // connection status (1 connected)

    std::optional<std::pair<std::uint16_t, std::uint16_t>> switchTo;  // (vendor, product) once switched
    std::u16string string4AfterSwitch;             // replaces string 4 when not empty
    int unreadableAfterSwitch = 2;                 // device descriptor reads that fail meanwhile
    bool switched = false;
    std::vector<std::uint8_t> stringsRead;         // indexes, in order

    // A device with the given ids, manufacturer string 1, strings 0 (English), 3 and 4, one
    // configuration with one interface, and two 64-byte pipes.
    static std::shared_ptr<FakeUsbDevice> make(std::uint16_t vendorId, std::uint16_t productId,
                                               const std::u16string& string4, const std::u16string& serial);
    void setString(std::uint8_t index, const std::u16string& text);
    void setIds(std::uint16_t vendorId, std::uint16_t productId);
};

// One descriptor request as the tree received it.
struct DescriptorRequestSeen {
    std::string hub;
    std::uint32_t port = 0;
    std::uint8_t bmRequest = 0, bRequest = 0;
    std::uint16_t wValue = 0, wIndex = 0, wLength = 0;
    std::size_t recordSize = 0;
};

// Host controllers, hubs and devices. Host controllers are reached by name or by interface
// path; several may lead to the same root hub.
class ScriptedUsbTree : public UsbHubs {
public:
    // A host controller at `name` whose root hub is `rootHub`. Unreadable names can be scripted.
    void addController(const std::string& name, const std::string& rootHub, bool driverKeyReadable = true,
                       bool rootHubReadable = true);
    void addHub(const std::string& name, std::uint8_t ports);
    void attach(const std::string& hub, std::uint32_t port, std::shared_ptr<FakeUsbDevice> device);
    void attachHub(const std::string& hub, std::uint32_t port, const std::string& childHub);

    const std::vector<DescriptorRequestSeen>& descriptorRequests() const { return _requests; }
    int openHandles() const { return static_cast<int>(_open.size()); }

    OsHandle open(const std::string& name, int& osError) override;
    void close(OsHandle handle) override;
    int control(OsHandle handle, std::uint32_t code, std::span<const std::uint8_t> input,
                std::span<std::uint8_t> output, std::uint32_t& bytesReturned) override;

private:
    struct Controller {
        std::string rootHub;
        bool driverKeyReadable = true;
        bool rootHubReadable = true;
    };
    struct Port {
        std::shared_ptr<FakeUsbDevice> device;
        std::string childHub;
    };
    struct Hub {
        std::uint8_t ports = 0;
        std::map<std::uint32_t, Port> attached;
    };

    int controllerControl(const Controller& c, std::uint32_t code, std::span<std::uint8_t> out,
                          std::uint32_t& bytes);
    int hubControl(const std::string& name, Hub& hub, std::uint32_t code, std::span<const std::uint8_t> in,
                   std::span<std::uint8_t> out, std::uint32_t& bytes);
    int descriptor(const std::string& hubName, FakeUsbDevice& d, std::uint32_t port,
                   std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::uint32_t& bytes);

    std::map<std::string, Controller> _controllers;
    std::map<std::string, Hub> _hubs;
    std::map<OsHandle, std::string> _open;  // handle -> controller name or "\\.\" hub name
    OsHandle _next = 0x900;
    std::vector<DescriptorRequestSeen> _requests;
};

// Present device interfaces per class, as scripted.
class ScriptedInterfaces : public DeviceInterfaces {
public:
    std::map<InterfaceClass, std::vector<DeviceInterface>> lists;
    std::set<InterfaceClass> unavailable;
    int listings = 0;

    bool list(InterfaceClass cls, std::vector<DeviceInterface>& out) override
    {
        ++listings;
        out.clear();
        if (unavailable.count(cls))
            return false;
        auto it = lists.find(cls);
        if (it != lists.end())
            out = it->second;
        return true;
    }
};

}  // namespace platform::fake
