// Storage interface paths as the system lists them: the serial number and LUN read out of
// their '#'-separated fields, and the case-blind comparison of serial numbers.
#include <cstdint>
#include <cstring>
#include <string>

#include "sdk/discovery/UsbScanList.h"
#include "sdk/discovery/VolumeMatching.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const std::string other = in.text(64);
    const std::string path = in.text(4096);

    char serial[kScanSerialSize];
    std::memset(serial, 0x5A, sizeof serial);
    std::uint8_t lun = 0;
    if (getSN_LUN_from_PartitionPath(path.c_str(), serial, &lun) == 0) {
        if (std::memchr(serial, 0, sizeof serial) == nullptr)
            __builtin_trap();  // a serial without its terminator
        (void)strcmp_NoCast(serial, other.c_str());
    }
    (void)strcmp_NoCast(path.c_str(), other.c_str());
    return 0;
}
