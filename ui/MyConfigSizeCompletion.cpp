// The size dialog's steps after the resize worker has ended, on the interface thread: report
// a failed resize and end the program, or offer NTFS, put the password and hint back, log in
// and out as the device mode requires, copy the program onto the new drives and close the
// dialog chain so that the device is read again.
#include "app/MyAppUtil.h"
#include "platform/Platform.h"
#include "sdk/core/DebugLog.h"
#include "ui/HintBox.h"
#include "ui/MyConfigSizeDlg.h"
#include "ui/MyResizeProgressThread.h"
#include "ui/SdkText.h"
#include "ui/piPwdEdit.h"

namespace {

// A partition of at least 13 GiB is large enough to be offered NTFS.
constexpr int kNtfsThresholdMB = 13312;
// A shared device takes a while to show its new secure side; the password is retried.
constexpr int kPasswordRetries = 10;

void ShowDriveChanged(char letter)
{
    // Tell the desktop, then ask for the free space a few times: this makes the system mount
    // the new volume. The answers are not needed.
    platform::Platform& host = platform::current();
    host.desktop().notifyDriveChanged(letter);
    host.desktop().notifyDriveChanged(letter);
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            AppSleep(50);
        }
        platform::DiskSpace space;
        (void)host.drives().diskFreeSpace(letter, space);
    }
}

int SetPasswordAndHint(const SdkText& password, const SdkText& hint)
{
    return UDV_SetPassword_Hint(g_app._targetDriveDefault, password.data(), password.length(), hint.data(),
                                hint.length(), 0, "SECURE", 0);
}

// Logs the secure side out after the password went back: a shared device without the
// password, a two-LUN device with it.
void LockAgain(const SdkText& password)
{
    if (g_app._deviceMode == 8) {
        (void)UDV_Logout(g_app._targetDriveDefault, nullptr, 0, 0);
    } else {
        (void)UDV_Logout(g_app._targetDriveDefault, password.data(), password.length(), 0);
    }
}

}  // namespace

void MyConfigSizeDlg::_OnThreadFinished()
{
    _OnSetProgress(60);
    _timer.stop();
    _thread->wait();
    const int result = _thread->_result;
    delete _thread;
    _thread = nullptr;

    if (result != UDV_OK) {
        DebugLog("Configure size fail!\n\nError code =  %d\n", result);
        // Resizing runs on modes 7 and 8 only: either way a drive that had a password gets it
        // back before the program ends, and is locked again (setting the password opened it),
        // so a failure never leaves it unprotected.
        if (g_app._havePassword == 1) {
            DebugLog("line:[%s][%d]\n", "MyConfigSizeDlg::_OnThreadFinished", __LINE__);
            const SdkText password(_pwdEdit->text());
            const SdkText hint(_hint);
            if (SetPasswordAndHint(password, hint) == UDV_OK) {
                LockAgain(password);
            }
        }
        ShowHintBox(this, QObject::tr("Configure size fail!  Error code = ") + QString::number(result));
        AppExit(1);
        return;
    }

    CloseDeviceWindows();
    std::uint32_t nonAdmin = 0;
    const int hid = UDV_isHID(&nonAdmin);
    if (hid != UDV_OK) {
        DebugLog("UDV_isHID ERROR!! \n return code = 0x%02x\n", hid);
    }
    DebugLog("UDV_isHID iNonAdmin%d\n", static_cast<int>(nonAdmin));

    _convertNTFS = false;
    // The question may take a while: the removal watch stays quiet meanwhile.
    g_app._deviceCheckEnabled = false;
    if (nonAdmin == 0 && (_publicMB >= kNtfsThresholdMB || _totalMB - _publicMB >= kNtfsThresholdMB)) {
        _convertNTFS = ShowHintBox(this,
                                   QObject::tr("If you like your partition(s) to be convert to NTFS format "
                                               "(capacity > 13GB only), press OK. Otherwise, press Cancel"),
                                   true) == 1;
    }
    g_app._deviceCheckEnabled = true;

    if (_OnAfterResize() == 0 && g_app._deviceChanged == 1) {
        accept();
    } else {
        EnableRetry();
    }
}

int MyConfigSizeDlg::_OnAfterResize()
{
    const SdkText password(_pwdEdit->text());
    const SdkText hint(_hint);
    _OnSetProgress(70);
    DebugLog("line:[%s][%d]\n", "MyConfigSizeDlg::_OnAfterResize", __LINE__);
    switch (g_app._deviceMode) {
    case 7:
        return AfterResizeTwoLun(password, hint);
    case 8:
        return AfterResizeShared(password, hint);
    default:
        return 0;
    }
}

int MyConfigSizeDlg::AfterResizeTwoLun(const SdkText& password, const SdkText& hint)
{
    const int secureMB = _totalMB - _publicMB;
    if (_convertNTFS && _publicMB >= kNtfsThresholdMB) {
        FormatNTFS(g_app._targetDrivePub, QStringLiteral("PUBLIC"));
    }
    _OnSetProgress(80);
    DebugLog("7==_deviceMode line:[%s][%d]\n", "MyConfigSizeDlg::_OnAfterResize", __LINE__);
    _CopyAppFile(g_app._targetDrivePub);
    _OnSetProgress(90);
    if (_convertNTFS && secureMB >= kNtfsThresholdMB) {
        FormatNTFS(g_app._targetDriveSec, QStringLiteral("SECURE"));
    }
    if (g_app._havePassword == 1) {
        DebugLog("line:[%s][%d]\n", "MyConfigSizeDlg::_OnAfterResize", __LINE__);
        const int result = SetPasswordAndHint(password, hint);
        DebugLog("UDV_SetPassword_Hint[%d] line:[%s][%d]\n", result, "MyConfigSizeDlg::_OnAfterResize", __LINE__);
        if (result != UDV_OK) {
            DebugLog("Set Password error!! \n return code = %d\n", result);
            ShowHintBox(this, ResultText(result));
            return 1;
        }
        // Setting the password opened the secure side; it is locked again.
        LockAgain(password);
    }
    _OnSetProgress(100);
    ShowHintBox(this, QObject::tr("Configure size successfully!"));
    g_app._deviceChanged = 1;
    return 0;
}

int MyConfigSizeDlg::RestorePassword(const SdkText& password, const SdkText& hint)
{
    ShowDriveChanged(g_app._targetDriveDefault);
    DebugLog("line:[%s][%d]\n", "MyConfigSizeDlg::_OnAfterResize", __LINE__);
    int result = SetPasswordAndHint(password, hint);
    DebugLog("UDV_SetPassword_Hint[%d] line:[%s][%d]\n", result, "MyConfigSizeDlg::_OnAfterResize", __LINE__);
    if (result != UDV_OK) {
        DebugLog("Set Password error!! \n return code = %d\n", result);
        for (int attempt = 0; attempt < kPasswordRetries && result != UDV_OK; ++attempt) {
            AppSleep(1000);
            result = SetPasswordAndHint(password, hint);
            DebugLog("UDV_SetPassword_Hint[%d] line:[%s][%d]\n", result, "MyConfigSizeDlg::_OnAfterResize",
                     __LINE__);
        }
    }
    return result;
}

int MyConfigSizeDlg::AfterResizeShared(const SdkText& password, const SdkText& hint)
{
    const int secureMB = _totalMB - _publicMB;
    DebugLog("8==_deviceMode line:[%s][%d]\n", "MyConfigSizeDlg::_OnAfterResize", __LINE__);
    if (g_app._havePassword == 1) {
        // The password goes back first, then the secure side is filled while it is open.
        int result = RestorePassword(password, hint);
        if (result != UDV_OK) {
            ShowHintBox(this, ResultText(result));
            _CopyAppFile(g_app._targetDrivePub);
            return 1;
        }
        AppSleep(4600);
        result = _FixUSBStatus(password.bytes(), true);
        DebugLog("_FixUSBStatus[%d] line:[%s][%d]\n", result, "MyConfigSizeDlg::_OnAfterResize", __LINE__);
        if (result != UDV_OK) {
            DebugLog("_FixUSBStatus ERROR!! \n return code = %d\n", result);
            ShowHintBox(this, ResultText(result));
            _CopyAppFile(g_app._targetDrivePub);
            return 1;
        }
        _OnSetProgress(80);
        if (_convertNTFS && secureMB >= kNtfsThresholdMB) {
            FormatNTFS(g_app._targetDriveSec, QStringLiteral("SECURE"));
        }
        DebugLog("_CopyAppFile [%s]_targetDriveSec[%d]\n", "MyConfigSizeDlg::_OnAfterResize",
                 g_app._targetDriveSec);
        _CopyAppFile(g_app._targetDriveSec);
    }

    // The shared device logs out without a password and shows its public side again.
    AppSleep(4600);
    (void)UDV_Logout(g_app._targetDriveDefault, nullptr, 0, 0);
    AppSleep(4600);
    _OnSetProgress(90);
    if (_convertNTFS && _publicMB >= kNtfsThresholdMB) {
        FormatNTFS(g_app._targetDrivePub, QStringLiteral("PUBLIC"));
    }
    DebugLog("_CopyAppFile [%s]_targetDrivePub[%d]\n", "MyConfigSizeDlg::_OnAfterResize", g_app._targetDrivePub);
    _CopyAppFile(g_app._targetDrivePub);
    AppSleep(1000);
    _OnSetProgress(100);
    ShowHintBox(this, QObject::tr("Configure size successfully!"));
    DebugLog("line:[%s][%d]\n", "MyConfigSizeDlg::_OnAfterResize", __LINE__);
    g_app._deviceChanged = 1;
    return 0;
}
