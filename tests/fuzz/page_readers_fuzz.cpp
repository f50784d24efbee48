// The pages a drive answers (identity, INFO, RD) and its security status, as the listing,
// the device information and the password queries read them. The input is the state byte,
// then the three pages; a drive whose pages say nothing sensible must be answered with a
// result code, never a crash or a read outside a page.
#include <cstdint>
#include <cstring>

#include "sdk/udv.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/sdk/api/PagedDrives.h"

namespace {

emulator::DeviceConfig fuzzedDrive()
{
    emulator::DeviceConfig c;
    c.serial = "SN-FUZZ";
    c.type = 7;
    c.unitSectors = 2048;
    c.extraSectors = 2048;
    c.totalSectors = 64 * 2048;
    c.publicSectors = 16 * 2048;
    return c;
}

void fill(emulator::Page& page, FuzzInput& in)
{
    const auto bytes = in.bytes(page.size());
    std::memcpy(page.data(), bytes.data(), page.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::fake::RecordingPlatform fake;
    platform::ScopedPlatform scoped(fake);
    PagedDrives drives(fake);
    PagedDrive& drive = drives.add('E', fuzzedDrive());

    FuzzInput in(data, size);
    drive.state = in.byte();
    fill(drive.identity, in);
    fill(drive.info, in);
    fill(drive.rd, in);

    UDV_SetTrace(UDV_TRACE_OFF, nullptr, nullptr);
    if (UDV_InitAPI(nullptr) != UDV_OK)
        return 0;
    UDV_TokenListEntry entries[4] = {};
    for (auto& e : entries)
        e.size = 19;
    std::uint32_t count = 4;
    UDV_ListTokens(entries, &count, nullptr, nullptr, 0);

    UDV_DeviceInfo info{};
    info.size = 299;
    UDV_GetDeviceInfo('E', &info);
    std::uint32_t unit = 0;
    UDV_GetUnitSize('E', &unit);
    std::uint8_t flag = 0;
    UDV_GetWriteProtect('E', &flag);
    UDV_Support_Logout_NonPW('E', &flag);
    char hint[33] = {};
    UDV_GetPassword_Hint('E', hint, 32);
    std::uint8_t state = 0;
    std::uint32_t attempts = 0, maximum = 0;
    UDV_GetStatus('E', &state, &attempts, &maximum);
    UDV_CloseAPI();
    return 0;
}
