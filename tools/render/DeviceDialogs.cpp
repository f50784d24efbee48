/*
 * Renders the device dialogs in each state they show. For each state, FillState resets the global
 * g_app and loads a fixed sample drive. A fresh dialog is built only after that, so it sees those
 * values from its construction on. Sample text goes into its fields, and then it is shown, saved
 * and hidden. Each helper keeps going after a failed save and reports with false.
 * RenderDeviceDialogs resets g_app at the end so later code starts clean.
 */
#include "tools/render/DeviceDialogs.h"

#include "app/AppState.h"
#include "tools/render/SaveWindow.h"
#include "ui/MyConfigSizeDlg.h"
#include "ui/MyEditDlg.h"
#include "ui/MyEditPwdDlg.h"
#include "ui/MyLockerDlg.h"
#include "ui/PartitionSplit.h"
#include "ui/piImageButton.h"
#include "ui/piImageSlider.h"
#include "ui/piPwdEdit.h"

#include <QDir>
#include <QLineEdit>
#include <QProgressBar>

#include <cstring>
#include <initializer_list>

namespace {

// A drive of 3000 MB split 1000 public / 2000 secure, with a unit of 15 MB.
void FillState(int mode, int havePassword, int logon, int writeProtect = 0)
{
    // Resetting first keeps no field from the previous state.
    g_app.Reset();
    std::strcpy(g_app._apVersion, "v1.0.1.0");
    g_app._sdkVersion = UDV_SDK_VERSION;
    g_app._targetDriveSec = 'D';
    g_app._targetDrivePub = 'E';
    g_app._targetDriveDefault = 'D';
    g_app._deviceInfo.size = sizeof g_app._deviceInfo;
    // The counts use 2048 sectors to the megabyte, so 1000u * 2048u is the 1000 MB public part and
    // 2000u * 2048u the 2000 MB secure part.
    g_app._deviceInfo.publicSectors = 1000u * 2048u;
    g_app._deviceInfo.secureSectors = 2000u * 2048u;
    g_app._deviceMode = mode;
    g_app._havePassword = havePassword;
    g_app._logon = logon;
    // A unit of 15 MB is 30720 sectors.
    g_app._unitSize = 15u * 2048u;
    g_app._iApSize = 2;
    g_app._writeProtect = static_cast<std::uint8_t>(writeProtect);
}

bool Show(QWidget& window, const QDir& out, const QString& name)
{
    // Children without a layout take their natural size when the window is first shown.
    window.show();
    const bool saved = SaveWindow(window, out, name);
    // Hiding after the save lets the next dialog start with nothing else shown.
    window.hide();
    return saved;
}

bool RenderLocker(const QDir& out)
{
    const struct {
        const char* name;
        int mode;
        int logon;
    } states[] = {{"locker_locked_mode7", 7, 0}, {"locker_open_mode7", 7, 1}, {"locker_open_mode8", 8, 1}};
    bool ok = true;
    for (const auto& s : states) {
        FillState(s.mode, 1, s.logon);
        MyLockerDlg dlg;
        // The field is filled only when it accepts input, so a disabled field is saved empty.
        if (dlg._pwdEdit->isEnabled()) {
            dlg._pwdEdit->setText(QStringLiteral("example"));
        }
        ok &= Show(dlg, out, QString::fromLatin1(s.name));
    }
    return ok;
}

bool RenderSettings(const QDir& out)
{
    const struct {
        const char* name;
        int mode;
        int havePassword;
        int writeProtect;
    } states[] = {
        {"settings_mode7_password", 7, 1, 0}, {"settings_mode7_no_password", 7, 0, 0},
        {"settings_mode8_password", 8, 1, 0}, {"settings_mode8_no_password", 8, 0, 0},
        {"settings_write_protected", 7, 1, 1}, {"settings_mode3", 3, 1, 0},
    };
    bool ok = true;
    for (const auto& s : states) {
        FillState(s.mode, s.havePassword, 0, s.writeProtect);
        MyEditDlg dlg;
        // The capacity is brought up to date from g_app before showing, so the picture reflects
        // the state just filled.
        dlg.UpdateCapacity();
        ok &= Show(dlg, out, QString::fromLatin1(s.name));
    }
    return ok;
}

bool RenderPasswordForm(const QDir& out)
{
    bool ok = true;
    // 0 is saved as password_set and 1 as password_change. All three fields are filled either way.
    for (int havePassword : {0, 1}) {
        FillState(7, havePassword, 0);
        MyEditPwdDlg dlg;
        for (piPwdEdit* edit : {dlg._oldPwdEdit, dlg._newPwdEdit, dlg._retypePwdEdit}) {
            edit->setText(QStringLiteral("example"));
        }
        dlg._hintEdit->setText(QStringLiteral("the usual one"));
        ok &= Show(dlg, out, havePassword != 0 ? QStringLiteral("password_change") : QStringLiteral("password_set"));
    }
    return ok;
}

bool RenderSizeDialog(const QDir& out)
{
    bool ok = true;
    FillState(7, 1, 0);
    {
        MyConfigSizeDlg choosing;
        // These arguments repeat the 3000 total, 1000 public and 15 unit from FillState.
        choosing.SetCapacity(3000, 1000, 15);
        choosing._slider->setValue(1400);
        choosing._pwdEdit->setText(QStringLiteral("example"));
        ok &= Show(choosing, out, QStringLiteral("size_choosing"));
    }
    {
        // The resize as the user sees it: every control off, the bar on its way.
        MyConfigSizeDlg resizing;
        resizing.SetCapacity(3000, 1000, 15);
        resizing._pwdEdit->setText(QStringLiteral("example"));
        resizing._progressBar->show();
        // The explicit initializer_list type is needed because the list mixes different widget
        // pointer types.
        for (QWidget* control : std::initializer_list<QWidget*>{resizing._pwdEdit, resizing._okBtn,
                                                               resizing._cancelBtn, resizing._slider}) {
            control->setEnabled(false);
        }
        resizing._progressBar->setValue(35);
        ok &= Show(resizing, out, QStringLiteral("size_resizing"));
    }
    // The same dialog again, but with no password set.
    FillState(7, 0, 0);
    {
        MyConfigSizeDlg noPassword;
        noPassword.SetCapacity(3000, 1000, 15);
        ok &= Show(noPassword, out, QStringLiteral("size_mode7_no_password"));
    }
    FillState(7, 1, 0);
    // The sectors are zeroed as well, so g_app agrees with the zero totals given to SetCapacity.
    g_app._deviceInfo.publicSectors = 0;
    g_app._deviceInfo.secureSectors = 0;
    {
        MyConfigSizeDlg empty;
        empty.SetCapacity(0, 0, 15);
        ok &= Show(empty, out, QStringLiteral("size_total_zero"));
    }
    return ok;
}

}  // namespace

bool RenderDeviceDialogs(const QDir& out)
{
    bool ok = RenderLocker(out);
    ok &= RenderSettings(out);
    ok &= RenderPasswordForm(out);
    ok &= RenderSizeDialog(out);
    // Later rendering must not inherit the last sample state.
    g_app.Reset();
    return ok;
}
