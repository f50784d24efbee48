/*
 * Builds the main window and carries out its actions. The constructor lays out the password field,
 * the login button, the setting, hint and exit buttons and the version marks, then UpdateImage()
 * sets all that depends on g_app._logon. Login and logout go straight to the SDK and always end
 * with accept(); the hint is read through ReadDeviceHint() and shown; the settings open MyEditDlg
 * and close this window only when g_app._deviceChanged was set.
 */
#include "ui/MyLockerDlg.h"

#include "app/MyAppUtil.h"
#include "sdk/core/DebugLog.h"
#include "ui/DeviceHint.h"
#include "ui/HintBox.h"
#include "ui/MyEditDlg.h"
#include "ui/SdkText.h"
#include "ui/WrongPassword.h"
#include "ui/piImageButton.h"
#include "ui/piPwdEdit.h"

#include <QLabel>

namespace {

// The login button's strips: the closed padlock to log in, the open one to log out.
const QString kLoginStrip = QStringLiteral(":/images/Lock_Unlock.bmp");
// Also the constructor's first look, which UpdateImage() then replaces to match the login state.
const QString kLogoutStrip = QStringLiteral(":/images/Unlock_Lock.bmp");
// The passwords the SDK takes are at most 16 bytes of printable ASCII.
constexpr int kPasswordLength = 16;

// Whether the button's action needs the password: a login always does; a logout does
// unless the device is shared (mode 8) or logs out without one.
bool PasswordNeeded(const char* caller, int line)
{
    // Starts at 0, so only a 1 from the SDK lets a logout skip the password; the call's result is
    // only logged.
    std::uint8_t withoutPassword = 0;
    const int result = UDV_Support_Logout_NonPW(g_app._targetDriveDefault, &withoutPassword);
    DebugLog("UDV_Support_Logout_NonPW[%d] line:[%s][%d]\n", result, caller, line);
    // E.g. logged out: needed; logged in on mode 7 with the answer 0: needed; logged in on mode 8:
    // not needed.
    return g_app._logon == 0 || (g_app._deviceMode != 8 && withoutPassword != 1);
}

// Each round button is a 56 by 61 cell, with its hover and pressed looks at x 57 and 113 of the
// strip.
piImageButton* NewRoundButton(const QString& strip, const QString& toolTip, QPoint at, QWidget* parent)
{
    auto* button = new piImageButton(QPixmap(strip), 0, 0, 56, 61, 57, 113, parent);
    button->setToolTip(toolTip);
    button->move(at);
    return button;
}

}  // namespace

MyLockerDlg::MyLockerDlg(QWidget* parent, Qt::WindowFlags flags)
    : piImageDlg(QPixmap(QStringLiteral(":/images/Security_AP_bk_Unlock.png")), parent, flags)
{
    setWindowTitle(QStringLiteral("Corvane Lock"));

    auto* badge = new QLabel(this);
    badge->setPixmap(QPixmap(QStringLiteral(":/images/Secure_PD.bmp")));
    badge->move(370, 10);

    _pwdEdit = new piPwdEdit(this);
    _pwdEdit->setFixedWidth(200);
    _pwdEdit->setMaxLength(kPasswordLength);
    _pwdEdit->move(65, 159);

    // The look and tooltip here are overwritten by the UpdateImage() call at the end of the
    // constructor.
    _loginBtn = new piImageButton(QPixmap(kLogoutStrip), 0, 0, 154, 72, 154, 308, this);
    _loginBtn->move(300, 130);
    _loginBtn->setToolTip(QObject::tr("Login"));
    connect(_loginBtn, &piImageButton::OnActive, this, &MyLockerDlg::_OnBtnActive);
    connect(_loginBtn, &piImageButton::clicked, this, &MyLockerDlg::_OnLogin);

    _settingBtn = NewRoundButton(QStringLiteral(":/images/Note.bmp"), QObject::tr("Setting"), {119, 258}, this);
    connect(_settingBtn, &piImageButton::OnActive, this, &MyLockerDlg::_OnBtnActive);
    connect(_settingBtn, &piImageButton::clicked, this, &MyLockerDlg::_OnEdit);

    piImageButton* hint = NewRoundButton(QStringLiteral(":/images/Hint.bmp"), QObject::tr("Hint"), {206, 260}, this);
    connect(hint, &piImageButton::OnActive, this, &MyLockerDlg::_OnBtnActive);
    connect(hint, &piImageButton::clicked, this, &MyLockerDlg::_OnHints);

    // The strip is 58 rows high: the bottom rows of the 61-row button show the window behind.
    piImageButton* exit = NewRoundButton(QStringLiteral(":/images/Exit.bmp"), QObject::tr("Exit"), {297, 262}, this);
    connect(exit, &piImageButton::OnActive, this, &MyLockerDlg::_OnBtnActive);
    connect(exit, &piImageButton::clicked, this, &MyLockerDlg::reject);

    // The program version is taken as local 8-bit text.
    _versionLabel = new QLabel(QString::fromLocal8Bit(g_app._apVersion), this);
    _versionLabel->move(24, 300);

    // Carries the versions in its tooltip only; it does nothing when clicked.
    auto* version = new piImageButton(QPixmap(QStringLiteral(":/images/Version.png")), 0, 0, 49, 50, 0, 0, this);
    version->move(24, 270);
    // The SDK version shows in hex, e.g. 0x1203 shows as "SDK:1203".
    version->setToolTip(QStringLiteral("AP:") + QString::fromLocal8Bit(g_app._apVersion) + QStringLiteral("\n") +
                        QString::asprintf("SDK:%x", g_app._sdkVersion));

    // Must come last: it uses _loginBtn and _pwdEdit, built above.
    UpdateImage();
}

void MyLockerDlg::UpdateImage()
{
    const bool open = g_app._logon == 1;
    SetBackground(QPixmap(open ? QStringLiteral(":/images/Security_AP_bk_Unlock.png")
                               : QStringLiteral(":/images/Security_AP_bk_Lock.png")));
    _loginBtn->SetImage(QPixmap(open ? kLogoutStrip : kLoginStrip), 0, 0, 154, 72, 154, 308);
    _loginBtn->setToolTip(open ? QObject::tr("Logout") : QObject::tr("Login"));
    // The field is disabled when the next action needs no password, and cleared every time.
    _pwdEdit->setEnabled(PasswordNeeded("MyLockerDlg::UpdateImage", __LINE__));
    _pwdEdit->clear();
    update();
}

void MyLockerDlg::_OnBtnActive(bool active)
{
    SetCanMove(!active);
}

void MyLockerDlg::_OnLogin()
{
    // An empty field is refused only when the password is needed, so a shared device logs out with
    // it empty.
    if (PasswordNeeded("MyLockerDlg::_OnLogin", __LINE__) && _pwdEdit->text().isEmpty()) {
        ShowHintBox(this, QObject::tr("Please enter password!"));
        return;
    }
    CloseDeviceWindows();

    const SdkText password(_pwdEdit->text());
    QString operation;
    int result = 0;
    // A non-zero _logon means the button now logs out.
    if (g_app._logon != 0) {
        operation = QObject::tr("Logout");
        // A shared device logs out without the password.
        result = g_app._deviceMode == 8 ? UDV_Logout(g_app._targetDriveDefault, nullptr, 0, 0)
                                        : UDV_Logout(g_app._targetDriveDefault, password.data(), password.length(), 0);
    } else {
        operation = QObject::tr("Login");
        result = UDV_Login(g_app._targetDriveDefault, password.data(), password.length());
        // Only the login result is logged here; a logout's shows only through the messages below.
        DebugLog("UDV_Login[%d] line:[%s][%d]\n", result, "MyLockerDlg::_OnLogin", __LINE__);
    }

    // A success shows the operation's name with " Successfully!", e.g. "Login Successfully!".
    if (result == UDV_OK) {
        ShowHintBox(this, operation + QObject::tr(" Successfully!"));
    } else if (result == UDV_ERR_WRONG_PASSWORD) {
        (void)WarnOfWrongPassword(this);   // the window closes either way
    } else {
        DebugLog("%s error!! \n return code = %d\n", operation.toLocal8Bit().constData(), result);
        ShowHintBox(this, ResultText(result));
    }
    // The window closes after every attempt so that the next one is built for the device's new
    // state.
    accept();
}

void MyLockerDlg::_OnHints()
{
    QString hint;
    // A failed read shows only a general error, and the window stays.
    const int result = ReadDeviceHint(hint);
    DebugLog("UDV_GetPassword_Hint[%d] line:[%s][%d]\n", result, "MyLockerDlg::_OnHints", __LINE__);
    if (result != UDV_OK) {
        ShowHintBox(this, QObject::tr("Get Hint error!"));
        return;
    }
    // The hint shows on its own line below the caption.
    ShowHintBox(this, QObject::tr("Hint:") + QStringLiteral("\n") + hint);
}

void MyLockerDlg::_OnEdit()
{
    MyEditDlg settings(this);
    // MyEditDlg needs its sizes and picture set before exec().
    settings.UpdateCapacity();
    settings.exec();
    // Otherwise this window stays as it is, since nothing on the device changed.
    if (g_app._deviceChanged != 0) {
        accept();
    }
}
