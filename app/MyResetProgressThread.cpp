/*
 * Runs the device reset on the worker thread. Each SDK step runs under SdkCallLock, questions and
 * failures go to the user through ShowHintAndWait, and the thread ends through Finish. The results
 * are left in _defaultPasswordSet and _failed for the caller to read once the thread is done.
 */
#include "app/MyResetProgressThread.h"

#include "app/MyAppUtil.h"
#include "app/SdkCallLock.h"
#include "sdk/core/DebugLog.h"

#include <QObject>

namespace {
// 13 GB expressed in MB: 13312.
constexpr std::uint32_t kNtfsThresholdMB = 13 * 1024;
}

MyResetProgressThread::MyResetProgressThread(QObject* parent)
    : MyProgressThread(parent), _defaultPasswordSet(false), _failed(0)
{
}

MyResetProgressThread::~MyResetProgressThread()
{
    // Waits for run to end, so the thread is never destroyed while still running.
    wait();
}

// Shows the code's text and waits for the user, marks the failure, then finishes; every caller
// returns right after.
void MyResetProgressThread::Fail(const char* call, int result)
{
    DebugLog("%s ERROR!! \n return code = %d\n", call, result);
    ShowHintAndWait(false, ResultText(result));
    _failed = 1;
    Finish(QString());
}

void MyResetProgressThread::run()
{
    // Cleared at the start, so a second run does not report the first one's results.
    _defaultPasswordSet = false;
    _failed = 0;

    // The public letter when there is one, else the default letter.
    const char target = g_app._targetDrivePub != 0 ? g_app._targetDrivePub : g_app._targetDriveDefault;
    int r = 0;
    {
        SdkCallGuard guard(SdkCallLock());
        r = UDV_ResetPassword(target, "SECURE", 1);
    }
    if (r != 0) {
        Fail("UDV_ResetPassword", r);
        return;
    }

    // Sectors of 512 bytes to MB: 2048 sectors each. Example: 27262976 sectors >> 11 = 13312, just
    // at the threshold.
    const std::uint32_t secureMB = g_app._deviceInfo.secureSectors >> 11;
    std::uint32_t nonAdmin = 0;
    {
        SdkCallGuard guard(SdkCallLock());
        r = UDV_isHID(&nonAdmin);
    }
    // A failure is only logged; nonAdmin then stays 0, so the NTFS question can still be asked.
    if (r != 0) {
        DebugLog("UDV_isHID ERROR!! \n return code = 0x%02x\n", r);
    }
    DebugLog("UDV_isHID iNonAdmin%d\n", static_cast<int>(nonAdmin));

    g_app._deviceCheckEnabled = false;
    bool ntfs = false;
    if (secureMB >= kNtfsThresholdMB && nonAdmin == 0) {
        ntfs = ShowHintAndWait(true, QObject::tr("If you like your partition(s) to be convert to NTFS format "
                                                 "(capacity > 13GB only), press OK. Otherwise, press Cancel")) == 1;
    }
    DebugLog("line:[%s][%d]\n", "MyResetProgressThread::run", __LINE__);
    g_app._deviceCheckEnabled = true;

    // Types 3, 7 and 21 flag the device as changed and may format. Type 8 gets the default
    // password, a login, the optional format, the program copy and a logout. Other types need
    // nothing more after the reset.
    switch (g_app._deviceMode) {
    case 3:
    case 7:
    case 21:
        DebugLog("7==_deviceMode line:[%s][%d]\n", "MyResetProgressThread::run", __LINE__);
        g_app._deviceChanged = 1;
        if (ntfs && secureMB >= kNtfsThresholdMB) {
            SdkCallGuard guard(SdkCallLock());
            FormatNTFS(g_app._targetDriveSec, QStringLiteral("SECURE"));
        }
        break;
    case 8: {
        // Set before the write, so it is true even when writing the password fails.
        _defaultPasswordSet = true;
        const QByteArray password = DefaultPassword();
        const auto length = static_cast<std::uint32_t>(password.size());
        {
            SdkCallGuard guard(SdkCallLock());
            r = UDV_SetPassword_Hint(g_app._targetDriveDefault, password.constData(), length, password.constData(),
                                     length, 0, nullptr, 0);
        }
        if (r != 0) {
            Fail("UDV_SetPassword_Hint", r);
            return;
        }
        {
            SdkCallGuard guard(SdkCallLock());
            r = _FixUSBStatus(password, true);
        }
        DebugLog("_FixUSBStatus[%d] line:[%s][%d]\n", r, "MyResetProgressThread::run", __LINE__);
        if (r != 0) {
            Fail("UDV_Login", r);
            return;
        }
        if (ntfs && secureMB >= kNtfsThresholdMB) {
            SdkCallGuard guard(SdkCallLock());
            FormatNTFS(g_app._targetDriveSec, QStringLiteral("SECURE"));
        }
        DebugLog("8==_deviceMode line:[%s][%d]\n", "MyResetProgressThread::run", __LINE__);
        {
            SdkCallGuard guard(SdkCallLock());
            _CopyAppFile(g_app._targetDriveSec);
            // The logout's result is not checked.
            UDV_Logout(g_app._targetDriveDefault, nullptr, 0, 0);
        }
        AppSleep(1000);
        break;
    }
    default:
        break;
    }
    Finish(QString());
}
