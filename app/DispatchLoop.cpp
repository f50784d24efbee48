/*
 * Drives the program's top-level dialogs from the managed device's state. Each pass of
 * RunDispatchLoop shows one dialog chosen by ShowOnePass. After an accepted pass, ReReadDevice
 * refreshes the device fields in g_app before the next choice. The loop ends when a dialog is
 * rejected or a reset fails.
 */
#include "app/DispatchLoop.h"

#include "app/MyAppUtil.h"
#include "sdk/core/DebugLog.h"
#include "ui/MyEditDlg.h"
#include "ui/MyEditPwdDlg.h"
#include "ui/MyHintDlg.h"
#include "ui/MyLockerDlg.h"

#include <QLabel>
#include <QObject>

#include <cstring>

namespace {

// Again: re-read the device and show the next dialog; End: leave the loop.
enum class Pass { Again, End };

// The device has a password: the main dialog, or the reset once the attempts are used up.
Pass ShowPasswordState()
{
    std::uint8_t state = 0;
    std::uint32_t count = 0;
    std::uint32_t maximum = 0;
    const int r = UDV_GetStatus(g_app._targetDriveDefault, &state, &count, &maximum);
    DebugLog("UDV_GetStatus[%d] line:[%s][%d]\n", r, __func__, __LINE__);
    // All attempts used up: the reset starts without a dialog parent, and its finish message is
    // shown before the next pass.
    if (r == 0 && count == maximum) {
        bool defaultPasswordSet = false;
        if (_DoDeviceReset(nullptr, &defaultPasswordSet) != 0) {
            return Pass::End;
        }
        QString text = QObject::tr("Device reset finished!");
        if (defaultPasswordSet) {
            text += QStringLiteral("\n\n") + DefaultPasswordLine();
        }
        MyHintDlg box(false, nullptr);
        box._msgLabel->setText(text);
        box.exec();
        return Pass::Again;
    }
    // Also when the counts could not be read: no reset starts on that account, and the
    // main dialog lets the user go on.
    MyLockerDlg dlg(nullptr);
    return dlg.exec() != 0 ? Pass::Again : Pass::End;
}

Pass ShowOnePass()
{
    if (g_app._havePassword == 0) {
        // Without a password, a device of type 8 gets the password dialog; every other type gets
        // the edit dialog with its capacity filled in.
        if (g_app._deviceMode == 8) {
            MyEditPwdDlg dlg(nullptr);
            return dlg.exec() != 0 ? Pass::Again : Pass::End;
        }
        MyEditDlg dlg(nullptr);
        dlg.UpdateCapacity();
        return dlg.exec() != 0 ? Pass::Again : Pass::End;
    }
    return ShowPasswordState();
}

// Takes mode, password and logon from a freshly read record of the default drive.
void ReReadDevice()
{
    DebugLog("before deviceMode[%d],_havePassword[%d],_logon[%d] \n", g_app._deviceMode, g_app._havePassword,
             g_app._logon);
    std::memset(&g_app._deviceInfo, 0, sizeof g_app._deviceInfo);
    g_app._deviceInfo.size = sizeof g_app._deviceInfo;
    const int r = UDV_GetDeviceInfo(g_app._targetDriveDefault, &g_app._deviceInfo);
    DebugLog("UDV_GetDeviceInfo(main)[%d] line:[%s][%d]\n", r, __func__, __LINE__);
    g_app._deviceMode = static_cast<std::int32_t>(g_app._deviceInfo.deviceType);
    g_app._havePassword = static_cast<std::int32_t>(g_app._deviceInfo.passwordSet);
    g_app._logon = static_cast<std::int32_t>(g_app._deviceInfo.loggedIn);
    DebugLog("_deviceMode[%d],_havePassword[%d],_logon[%d] \n", g_app._deviceMode, g_app._havePassword, g_app._logon);
    // Cleared here, so the flag that closed the previous dialog chain does not close the next one.
    g_app._deviceChanged = 0;
}

}  // namespace

void RunDispatchLoop()
{
    while (ShowOnePass() == Pass::Again) {
        ReReadDevice();
    }
}
