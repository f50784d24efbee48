#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The request and reply records of the USB hub driver interface, built and read in one place.
// All multi-byte fields are little-endian; the records are packed.

// Descriptor request: connection index (4 bytes), setup packet (bmRequest, bRequest, wValue,
// wIndex, wLength), then room for the reply. The byte count returned includes the header.
inline constexpr std::size_t kDescriptorRequestHeader = 12;
inline constexpr std::uint8_t kGetDescriptorRequestType = 0x80;
inline constexpr std::uint8_t kGetDescriptorRequest = 6;
// The record has room for `replyRoom` reply bytes (wLength when not given).
std::vector<std::uint8_t> DescriptorRequest(std::uint32_t port, std::uint16_t wValue, std::uint16_t wIndex,
                                            std::uint16_t wLength, std::size_t replyRoom = 0);

// Node information of a hub (76 bytes): node type, then the hub descriptor, whose
// bNumberOfPorts is byte 6 of the record.
inline constexpr std::size_t kNodeInformationSize = 76;
std::uint8_t NumberOfPortsOf(std::span<const std::uint8_t> nodeInformation);

// Connection information of a port with room for 30 pipes (365 bytes): connection index,
// device descriptor (18), current configuration, low speed, device-is-hub, device address,
// number of open pipes, connection status, then 11-byte pipe records (endpoint descriptor,
// schedule offset).
inline constexpr std::size_t kConnectionInformationSize = 365;
inline constexpr std::size_t kMaxPipes = 30;
inline constexpr std::uint32_t kDeviceConnected = 1;
std::vector<std::uint8_t> ConnectionInformationRequest(std::uint32_t port);

struct ConnectionInformation {
    std::array<std::uint8_t, 18> deviceDescriptor{};
    bool deviceIsHub = false;
    std::uint32_t openPipes = 0;
    std::uint32_t status = 0;
    std::uint16_t secondPipeMaxPacket = 0;  // 0 with fewer than two pipes

    std::uint16_t vendorId() const;
    std::uint16_t productId() const;
};
ConnectionInformation ParseConnectionInformation(std::span<const std::uint8_t> record);

// Names handed out by the hub driver (host controller driver key, root hub, the hub on a
// port): a length-learning request of `headerSize` bytes, then the full record. The
// connection-name record starts with the connection index.
inline constexpr std::size_t kHcdNameHeader = 6;         // actual length, first character
inline constexpr std::size_t kConnectionNameHeader = 10; // connection index, actual length, first character
std::uint32_t ActualLengthOf(std::span<const std::uint8_t> record, std::size_t headerSize);
// The UTF-16 name of a full record as narrow text (UTF-8), at most maxBytes - 1 bytes.
std::string NameOf(std::span<const std::uint8_t> record, std::size_t headerSize, std::size_t maxBytes);
