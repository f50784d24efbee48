#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Handle.h"

namespace platform {

// The USB tree as host controllers and hubs show it: node information, per-port connection
// information and descriptor requests. Requests and replies are the byte records of the hub
// driver interface (descriptor request: 12-byte header followed by the reply; the byte
// count returned includes the header), so the scan logic above can be tested byte by byte.
// Every call is synchronous.
class UsbHubs {
public:
    virtual ~UsbHubs() = default;
    // Opens a host controller by name ("\\.\HCD0") or interface path, or a hub by
    // "\\.\<hub name>", for write access. kInvalidHandle with osError on failure.
    virtual OsHandle open(const std::string& name, int& osError) = 0;
    // Closes a handle from open. kInvalidHandle is ignored.
    virtual void close(OsHandle handle) = 0;
    // Device-control request on a host controller or hub handle: the control code, the input
    // record, room for the output record (the two may be the same bytes). Returns 0 with the
    // bytes written to the output, or an oserr code. The root-hub-name code goes to host
    // controllers, the node-information code (the same number) to hubs.
    virtual int control(OsHandle handle, std::uint32_t code, std::span<const std::uint8_t> input,
                        std::span<std::uint8_t> output, std::uint32_t& bytesReturned) = 0;
};

// Control codes of the hub driver interface, as the scan issues them.
namespace usbioctl {
inline constexpr std::uint32_t kGetHcdDriverKeyName = 0x220424;
inline constexpr std::uint32_t kGetRootHubName = 0x220408;
inline constexpr std::uint32_t kGetNodeInformation = 0x220408;
inline constexpr std::uint32_t kGetNodeConnectionInformation = 0x22040C;
inline constexpr std::uint32_t kGetNodeConnectionName = 0x220414;
inline constexpr std::uint32_t kGetDescriptorFromNodeConnection = 0x220410;
}  // namespace usbioctl

}  // namespace platform
