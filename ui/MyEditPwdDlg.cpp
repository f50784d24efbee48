/*
 * Builds the password form and carries out its OK. The fields are checked in a fixed order, the
 * device windows are closed, then the change path runs when g_app._havePassword is non-zero and
 * the first-password path otherwise. The old-password field always exists but shows only when
 * _havePassword is 1. Both paths send the retyped password and the hint through SdkText; the
 * change path marks the device changed after any answer but a wrong password, the set path only
 * after success.
 */
#include "ui/MyEditPwdDlg.h"

#include "app/MyAppUtil.h"
#include "sdk/core/DebugLog.h"
#include "ui/DialogParts.h"
#include "ui/HintBox.h"
#include "ui/SdkText.h"
#include "ui/WrongPassword.h"
#include "ui/piImageButton.h"
#include "ui/piPwdEdit.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// The SDK takes passwords of at most 16 bytes; hints are kept shorter than its 32 bytes so
// that they fit in any single-byte code page.
constexpr int kPasswordLength = 16;
constexpr int kHintLength = 30;
// All four fields share this width, so they line up under their captions.
constexpr int kFieldWidth = 260;

// A captioned field: the caption at `captionAt`, the field below it at `fieldAt`.
template <typename Edit>
Edit* NewField(const QString& caption, QPoint captionAt, QPoint fieldAt, int maxLength, QWidget* parent,
               QLabel** captionOut = nullptr)
{
    QLabel* label = NewLabel(caption, 8, parent);
    label->move(captionAt);
    auto* edit = new Edit(parent);
    edit->setFixedWidth(kFieldWidth);
    // Caps the characters the user can type: 16 in the password fields, 30 in the hint.
    edit->setMaxLength(maxLength);
    edit->move(fieldAt);
    // Only the old-password field asks for its caption back, so that both can be hidden together.
    if (captionOut != nullptr) {
        *captionOut = label;
    }
    return edit;
}

}  // namespace

MyEditPwdDlg::MyEditPwdDlg(QWidget* parent, Qt::WindowFlags flags)
    : piImageDlg(QPixmap(QStringLiteral(":/images/UI_Big_bk.png")), parent, flags)
{
    piImageButton* ok = NewOkButton(this);
    ok->move(156, 346);
    connect(ok, &piImageButton::OnActive, this, &MyEditPwdDlg::_OnBtnActive);
    connect(ok, &piImageButton::clicked, this, &MyEditPwdDlg::_OnOK);

    piImageButton* cancel = NewCancelButton(this);
    cancel->move(224, 346);
    connect(cancel, &piImageButton::OnActive, this, &MyEditPwdDlg::_OnBtnActive);
    // Cancel rejects: exec() gives 0 and the device is untouched.
    connect(cancel, &piImageButton::clicked, this, &MyEditPwdDlg::reject);

    QLabel* oldCaption = nullptr;
    _oldPwdEdit = NewField<piPwdEdit>(QObject::tr("Old Password"), {84, 95}, {84, 116}, kPasswordLength, this,
                                      &oldCaption);
    // Setting a first password asks for no old one.
    oldCaption->setVisible(g_app._havePassword == 1);
    _oldPwdEdit->setVisible(g_app._havePassword == 1);
    _newPwdEdit = NewField<piPwdEdit>(QObject::tr("New Password"), {84, 150}, {84, 170}, kPasswordLength, this);
    _retypePwdEdit =
        NewField<piPwdEdit>(QObject::tr("Retype Password"), {84, 205}, {84, 225}, kPasswordLength, this);
    _hintEdit = NewField<QLineEdit>(QObject::tr("Hint"), {84, 260}, {84, 285}, kHintLength, this);
}

void MyEditPwdDlg::_OnBtnActive(bool active)
{
    SetCanMove(!active);
}

void MyEditPwdDlg::_OnOK()
{
    QString refusal;
    // The first failing check wins, e.g. an empty new field with a mismatched retype shows only
    // the new-password message, and new "abc" with retype "abd" shows the confirm message.
    if (g_app._havePassword != 0 && _oldPwdEdit->text().isEmpty()) {
        refusal = QObject::tr("Please enter old password!");
    } else if (_newPwdEdit->text().isEmpty()) {
        refusal = QObject::tr("Please enter new password!");
    } else if (_retypePwdEdit->text().isEmpty() || _retypePwdEdit->text() != _newPwdEdit->text()) {
        refusal = QObject::tr("Please confirm new password!");
    }
    // A refusal leaves the form open with everything typed still in place.
    if (!refusal.isEmpty()) {
        ShowHintBox(this, refusal);
        return;
    }
    // Reached only after every check passed, so a refused form never closes the device windows.
    CloseDeviceWindows();
    if (g_app._havePassword != 0) {
        ChangePassword();
    } else {
        SetPassword();
    }
}

void MyEditPwdDlg::ChangePassword()
{
    const SdkText oldPassword(_oldPwdEdit->text());
    // The retyped text is sent, equal to the new one once the checks passed.
    const SdkText newPassword(_retypePwdEdit->text());
    const SdkText hint(_hintEdit->text());
    DebugLog("UDV_ChangePassword_Hint drive[%c]\n", g_app._targetDriveDefault);
    const int result =
        UDV_ChangePassword_Hint(g_app._targetDriveDefault, oldPassword.data(), oldPassword.length(),
                                newPassword.data(), newPassword.length(), hint.data(), hint.length());
    DebugLog("UDV_ChangePassword_Hint[%d] line:[%s][%d]\n", result, "MyEditPwdDlg::_OnOK", __LINE__);
    if (result == UDV_ERR_WRONG_PASSWORD) {
        // The form stays for another try unless the attempts ran out and the device was reset.
        if (WarnOfWrongPassword(this)) {
            accept();
        }
        return;
    }
    // A failure other than a wrong password still falls through to marking the device changed and
    // closing.
    if (result != UDV_OK) {
        DebugLog("Change Password error ,return code = %d \n Please try again", result);
        ShowHintBox(this, ResultText(result));
    } else {
        ShowHintBox(this, QObject::tr("Change password successfully!"));
    }
    // Either way the device is read again.
    g_app._deviceChanged = 1;
    accept();
}

void MyEditPwdDlg::SetPassword()
{
    const SdkText newPassword(_retypePwdEdit->text());
    const SdkText hint(_hintEdit->text());
    const int result = UDV_SetPassword_Hint(g_app._targetDriveDefault, newPassword.data(), newPassword.length(),
                                            hint.data(), hint.length(), 0, nullptr, 1);
    DebugLog("UDV_SetPassword_Hint[%d] line:[%s][%d]\n", result, "MyEditPwdDlg::_OnOK", __LINE__);
    // A failed set returns with the form open and g_app._deviceChanged untouched, so the user can
    // try again.
    if (result != UDV_OK) {
        DebugLog("Set Password error return code = %d\n", result);
        ShowHintBox(this, ResultText(result));
        return;
    }
    if (g_app._deviceMode == 8) {
        // The shared device now opens its secure side: the program goes there too.
        _CopyAppFile(g_app._targetDriveSec);
    }
    ShowHintBox(this, QObject::tr("Set new password successfully!"));
    // _havePassword becomes 1 so the next password form asks for the old password and the settings
    // show the disable button.
    g_app._deviceChanged = 1;
    g_app._havePassword = 1;
    accept();
}
