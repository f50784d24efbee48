// Questions about the password: the hint, the lock state with the counter, and whether
// logging out needs the password.
#include <cctype>
#include <cstring>

#include "sdk/commands/PageLayout.h"
#include "sdk/commands/SecurityStates.h"
#include "sdk/device/DeviceOpen.h"
#include "sdk/device/SdkState.h"
#include "sdk/operations/ResultCodes.h"
#include "sdk/operations/SdkFailure.h"
#include "sdk/udv.h"

// The hint length must be between 1 and the page's hint size. The drive letter is not checked here
// and goes to OpenDevice as given.
extern "C" int UDV_GetPassword_Hint(char drive, char* buffer, uint32_t length)
{
    return Guarded([&]() -> int {
        if (!Sdk().initialised)
            return UDV_ERR_NOT_INITIALISED;
        if (buffer == nullptr || length == 0 || length > page::kHintBytes)
            return UDV_ERR_PARAMETER;
        UDV_CDevice device;
        if (int opened = OpenDevice(drive, device, nullptr, nullptr, false, nullptr, nullptr))
            return opened;
        return UdvHintCode(device.ReadHint(buffer, length));
    });
}

extern "C" int UDV_GetStatus(char drive, uint8_t* state, uint32_t* attempts, uint32_t* maximum)
{
    return Guarded([&]() -> int {
        if (!Sdk().initialised)
            return UDV_ERR_NOT_INITIALISED;
        if (!std::isalpha(static_cast<unsigned char>(drive)) || !state || !attempts || !maximum)
            return UDV_ERR_PARAMETER;
        UDV_CDevice device;
        std::uint8_t identity[kPageSize] = {};
        if (int opened = OpenDevice(drive, device, nullptr, identity, true, nullptr, nullptr))
            return opened;
        std::uint8_t lock = 0, reply = 0;
        if (device.ReadSecurityStatus(&lock, &reply) != 0)
            return UDV_ERR_DRIVE_INFO;
        *state = lock == kStateOpen ? 1 : lock == kStateNoPassword2 ? 2 : 0;
        *maximum = UDV_MAX_ATTEMPTS;
        *attempts = identity[page::kIdFailCount];
        return UDV_OK;
    });
}

// Reports 1 when the rd page has 'f' at the no-password-logout position, the same test UDV_Logout
// uses, and refreshes the record's copy of that page.
extern "C" int UDV_Support_Logout_NonPW(char drive, uint8_t* flag)
{
    return Guarded([&]() -> int {
        if (!Sdk().initialised)
            return UDV_ERR_NOT_INITIALISED;
        if (!std::isalpha(static_cast<unsigned char>(drive)) || flag == nullptr)
            return UDV_ERR_PARAMETER;
        UDV_CDevice device;
        TokenRecord* record = nullptr;
        if (int opened = OpenDevice(drive, device, nullptr, nullptr, false, nullptr, &record))
            return opened;
        std::uint8_t rd[kPageSize] = {};
        if (device.ReadInfoPage(blocks::kSelectorRd, rd) != 0)
            return UDV_ERR_DRIVE_INFO;
        std::memcpy(record->rdPage, rd, kPageSize);
        *flag = rd[page::kRdNoPasswordLogout] == 'f' ? 1 : 0;
        return UDV_OK;
    });
}
