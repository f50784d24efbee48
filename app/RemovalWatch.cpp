#include "app/RemovalWatch.h"

#include "app/MyAppUtil.h"
#include "app/SdkCallLock.h"

bool ManagedDeviceStillListed()
{
    UDV_TokenListEntry entries[16];
    std::uint32_t count = 0;
    int result = 0;
    for (int pass = 0; pass < 6; ++pass) {
        AppSleep(1000);
        {
            // A reset or resize worker may be inside an SDK call: wait until it has returned.
            SdkCallGuard guard(SdkCallLock());
            result = _ListTokens(entries, &count);
        }
        if (result == 0 && count > 0 && entries[0].secureLetter == g_app._targetDriveSec) {
            return true;
        }
    }
    return false;
}
