#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The replies of the hub driver interface as the host backends write them, each built in
// one place. Every function writes into the caller's output record and returns 0 with the
// byte count, or an oserr code. Multi-byte fields are little-endian; records are packed.
namespace platform {

// A name record: the connection index (a connection name only), the actual length of the
// whole record (name and terminator included), then the UTF-16 name. An output with room
// only for the fixed part learns the length; a larger one gets what fits.
int nameRecord(const std::string& name, std::optional<std::uint32_t> connectionIndex, std::span<std::uint8_t> out,
               std::uint32_t& bytes);

// Node information of a hub (76 bytes): node type 0 (hub), then the hub descriptor with its
// port count at byte 6.
int nodeInformation(std::uint8_t ports, std::span<std::uint8_t> out, std::uint32_t& bytes);

// What a port shows in its connection information.
struct PortConnection {
    std::array<std::uint8_t, 18> deviceDescriptor{};
    bool deviceIsHub = false;
    std::uint16_t address = 0;
    std::uint32_t status = 0;  // 0 nothing connected, 1 a device is connected
    std::vector<std::array<std::uint8_t, 7>> pipes;  // endpoint descriptors of the open pipes
};
// Connection information (35 bytes, then an 11-byte record per pipe that fits): connection
// index, device descriptor, configuration value, low speed, device-is-hub, address, number of
// open pipes, connection status.
int connectionInformation(std::uint32_t port, const PortConnection& connection, std::span<std::uint8_t> out,
                          std::uint32_t& bytes);

// The setup packet of a descriptor request (the 12-byte header: connection index, bmRequest,
// bRequest, wValue, wIndex, wLength).
struct DescriptorRequestHeader {
    std::uint32_t port = 0;
    std::uint8_t bmRequest = 0, bRequest = 0;
    std::uint16_t wValue = 0, wIndex = 0, wLength = 0;
};
inline constexpr std::size_t kRequestHeaderBytes = 12;
// false for an input shorter than the header.
bool readDescriptorRequest(std::span<const std::uint8_t> input, DescriptorRequestHeader& out);
// The reply: the header, then as much of the descriptor as wLength and the output allow. The
// byte count includes the header.
int descriptorReply(std::span<const std::uint8_t> input, std::span<const std::uint8_t> descriptor,
                    std::uint16_t wLength, std::span<std::uint8_t> out, std::uint32_t& bytes);

}  // namespace platform
