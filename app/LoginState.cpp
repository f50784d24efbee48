/*
 * Brings the default drive's secure area to the wanted login state by reading the device record
 * first and calling the SDK only when the state differs.
 */
#include "app/MyAppUtil.h"
#include "sdk/core/DebugLog.h"

#include <cstring>

int _FixUSBStatus(const QByteArray& password, bool wantLogin)
{
    DebugLog("_FixUSBStatus wantLogin[%d] line:[%s][%d]\n", wantLogin ? 1 : 0, __func__, __LINE__);
    UDV_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    const int r = UDV_GetDeviceInfo(g_app._targetDriveDefault, &info);
    DebugLog("UDV_GetDeviceInfo(main)[%d] line:[%s][%d] %d\n", r, __func__, __LINE__, static_cast<int>(info.loggedIn));
    // A failed read returns its code without trying a login or a logout.
    if (r != 0) {
        return r;
    }
    const auto length = static_cast<std::uint32_t>(password.size());
    if (wantLogin && info.loggedIn == 0) {
        DebugLog("Logout-->Login line:[%s][%d]\n", __func__, __LINE__);
        return UDV_Login(g_app._targetDriveDefault, password.constData(), length);
    }
    // Logout runs only for a logged-in value of exactly 1; any other value leaves the device as it
    // is and returns 0.
    if (!wantLogin && info.loggedIn == 1) {
        DebugLog("Login-->Logout line:[%s][%d]\n", __func__, __LINE__);
        return UDV_Logout(g_app._targetDriveDefault, password.constData(), length, 0);
    }
    return 0;
}
