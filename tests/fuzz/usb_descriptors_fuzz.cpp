// What the USB side of a device answers: the configuration descriptor walk, string
// descriptors, and the hub driver's connection and name records.
#include <array>
#include <cstdint>

#include "sdk/discovery/UsbDescriptors.h"
#include "sdk/discovery/UsbRecords.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    std::array<std::uint8_t, 18> device{};
    const auto deviceBytes = in.bytes(device.size());
    std::copy(deviceBytes.begin(), deviceBytes.end(), device.begin());

    const auto configuration = in.piece(255);
    (void)DeclaresStrings(device, configuration);

    StringDescriptor string;
    string.bytes = in.piece(255);
    (void)string.text();
    (void)string.lowBytes();

    const auto connection = in.piece(255) ;
    const auto parsed = ParseConnectionInformation(connection);
    (void)parsed.vendorId();
    (void)NumberOfPortsOf(in.piece(80));

    const std::size_t header = in.byte() & 1 ? kHcdNameHeader : kConnectionNameHeader;
    const auto name = in.rest();
    (void)ActualLengthOf(name, header);
    (void)NameOf(name, header, 1 + name.size() % 300);
    return 0;
}
