/*
 * Builds the settings window over the big background and routes its three actions. The password
 * button opens the password form; the size button warns, then opens the size dialog; the disable
 * button confirms, asks for the password and calls the SDK directly. Which buttons and size labels
 * show is fixed once, at construction, from g_app._havePassword, g_app._deviceMode and
 * g_app._writeProtect. After the password form or the size dialog returns, g_app._deviceChanged
 * decides whether this window closes with accept(), so that its caller reads the device again.
 */
#include "ui/MyEditDlg.h"

#include "app/MyAppUtil.h"
#include "sdk/core/DebugLog.h"
#include "ui/DialogParts.h"
#include "ui/DrivePicture.h"
#include "ui/HintBox.h"
#include "ui/MyConfigSizeDlg.h"
#include "ui/MyEditPwdDlg.h"
#include "ui/MyPwdInputDlg.h"
#include "ui/PartitionSplit.h"
#include "ui/SdkText.h"
#include "ui/WrongPassword.h"
#include "ui/piImageButton.h"
#include "ui/piPwdEdit.h"

#include <QLabel>

namespace {

// The passwords the SDK takes are at most 16 bytes of printable ASCII.
constexpr int kPasswordLength = 16;

// Cuts each action button from one strip: a 113 by 93 cell at the origin, with the hover and
// pressed looks at the x offsets passed in, since the strips differ (113 and 226 for the password
// strip, 116 and 232 for the others).
piImageButton* NewActionButton(const QString& strip, int xHover, int xPressed, const QString& toolTip, QPoint at,
                               QWidget* parent)
{
    auto* button = new piImageButton(QPixmap(strip), 0, 0, 113, 93, xHover, xPressed, parent);
    button->setToolTip(toolTip);
    button->move(at);
    return button;
}

}  // namespace

MyEditDlg::MyEditDlg(QWidget* parent, Qt::WindowFlags flags)
    : piImageDlg(QPixmap(QStringLiteral(":/images/UI_Big_bk.png")), parent, flags),
      _imgBlue(QStringLiteral(":/images/PD_blue.bmp")),
      _imgBlack(QStringLiteral(":/images/PD_black.bmp"))
{
    setWindowTitle(QStringLiteral("Corvane Lock"));

    // Close rejects, so exec() gives 0 unless an action accepted first.
    auto* close = new piImageButton(QPixmap(QStringLiteral(":/images/Close.bmp")), 0, 0, 33, 31, 33, 66, this);
    close->setToolTip(QObject::tr("Close"));
    close->move(385, 13);
    // While any button is active the window can't be dragged, so pressing a button never starts a
    // move; every button here is wired the same way.
    connect(close, &piImageButton::OnActive, this, &MyEditDlg::_OnBtnActive);
    connect(close, &piImageButton::clicked, this, &MyEditDlg::reject);

    // The tooltip alone follows g_app._havePassword; the same slot opens the form, which itself
    // picks change or set.
    piImageButton* password =
        NewActionButton(QStringLiteral(":/images/Set_Password.bmp"), 113, 226,
                        g_app._havePassword != 0 ? QObject::tr("Change Password") : QObject::tr("Set Password"),
                        {31, 226}, this);
    connect(password, &piImageButton::OnActive, this, &MyEditDlg::_OnBtnActive);
    connect(password, &piImageButton::clicked, this, &MyEditDlg::_OnEditPwd);

    piImageButton* disable = NewActionButton(QStringLiteral(":/images/Disable_Password.bmp"), 116, 232,
                                             QObject::tr("Disable Password"), {155, 227}, this);
    // A shared device always keeps a password; without one there is nothing to disable.
    disable->setVisible(g_app._deviceMode != 8 && g_app._havePassword != 0);
    connect(disable, &piImageButton::OnActive, this, &MyEditDlg::_OnBtnActive);
    connect(disable, &piImageButton::clicked, this, &MyEditDlg::_OnDisablePwd);

    // Sizes can be chosen on the two device modes that have both partitions, when writable.
    const bool sizes = (g_app._deviceMode == 7 || g_app._deviceMode == 8) && g_app._writeProtect == 0;
    piImageButton* size = NewActionButton(QStringLiteral(":/images/Setting_Dimension.bmp"), 116, 232,
                                          QObject::tr("Configure Size"), {274, 227}, this);
    size->setVisible(sizes);
    connect(size, &piImageButton::OnActive, this, &MyEditDlg::_OnBtnActive);
    connect(size, &piImageButton::clicked, this, &MyEditDlg::_OnConfigSize);

    // Starts as the plain blue picture; UpdateCapacity() swaps in the split picture, which is why
    // callers run it before exec().
    _driveLabel = new QLabel(this);
    _driveLabel->setPixmap(QPixmap(QStringLiteral(":/images/PD_blue.bmp")));
    _driveLabel->move(92, 130);

    QLabel* secureWord = NewLabel(QObject::tr("Secure"), 8, this);
    secureWord->move(28, 103);
    QLabel* publicWord = NewLabel(QObject::tr("Public"), 8, this);
    publicWord->move(342, 103);
    _secureSizeLabel = NewLabel(QStringLiteral("100000000MB"), 8, this);
    _secureSizeLabel->move(28, 123);
    _publicSizeLabel = NewLabel(QStringLiteral("100000000MB"), 8, this);
    _publicSizeLabel->move(342, 123);
    // The four size labels hide together with the size button, though UpdateCapacity() still fills
    // their text.
    for (QLabel* label : {secureWord, publicWord, _secureSizeLabel, _publicSizeLabel}) {
        label->setVisible(sizes);
    }
}

void MyEditDlg::UpdateCapacity()
{
    // Both sizes come from sector counts, and the picture gets the secure size against the sum,
    // e.g. 2000 MB secure and 6000 MB public draw a quarter of 8000 MB.
    const int publicMB = PartitionSplit::SectorsToMB(g_app._deviceInfo.publicSectors);
    const int secureMB = PartitionSplit::SectorsToMB(g_app._deviceInfo.secureSectors);
    _publicSizeLabel->setText(PartitionSplit::SizeText(publicMB));
    _secureSizeLabel->setText(PartitionSplit::SizeText(secureMB));
    _driveLabel->setPixmap(SplitDrivePicture(_imgBlue, _imgBlack, secureMB, publicMB + secureMB));
}

void MyEditDlg::_OnBtnActive(bool active)
{
    // Dragging is allowed again only once the button is no longer active.
    SetCanMove(!active);
}

void MyEditDlg::_OnEditPwd()
{
    MyEditPwdDlg form(this);
    form.exec();
    // The form closes on success and on most failures alike, so only this flag tells whether to
    // close as well.
    if (g_app._deviceChanged != 0) {
        accept();
    }
}

void MyEditDlg::_OnConfigSize()
{
    // Anything but OK, Cancel or a close included, returns with the device untouched.
    if (ShowHintBox(this,
                    QObject::tr("Formatting / Resizing is about to take place.All data will be destroyed. Press "
                                "cancel if you do not wish to continue."),
                    true) != 1) {
        return;
    }
    const int publicMB = PartitionSplit::SectorsToMB(g_app._deviceInfo.publicSectors);
    const int secureMB = PartitionSplit::SectorsToMB(g_app._deviceInfo.secureSectors);
    MyConfigSizeDlg sizes(this);
    // SetCapacity() has to run before exec(); the total is the sum, e.g. 3000 MB public and 5000
    // MB secure give 8000 MB, and the smallest allowed size comes from the unit and program sizes.
    sizes.SetCapacity(publicMB + secureMB, publicMB, PartitionSplit::MinimumMB(g_app._unitSize, g_app._iApSize));
    sizes.exec();
    if (g_app._deviceChanged != 0) {
        accept();
    }
}

void MyEditDlg::_OnDisablePwd()
{
    if (ShowHintBox(this,
                    QObject::tr("If you disable password, the secure data will be not protected.Do you want to "
                                "continue?"),
                    true) != 1) {
        return;
    }
    MyPwdInputDlg input(this);
    // The field takes at most 16 characters, the SDK's limit.
    input._pwdEdit->setMaxLength(kPasswordLength);
    if (input.exec() != 1) {
        return;
    }
    CloseDeviceWindows();

    // The typed text goes to the SDK as the bytes and length that SdkText holds.
    const SdkText password(input._pwdEdit->text());
    const int result = UDV_DisablePassword(g_app._targetDriveDefault, password.data(), password.length());
    DebugLog("UDV_DisablePassword[%d] line:[%s][%d]\n", result, "MyEditDlg::_OnDisablePwd", __LINE__);
    // The window closes only when the attempts ran out and the device was reset; otherwise it
    // stays for another try.
    if (result == UDV_ERR_WRONG_PASSWORD) {
        if (WarnOfWrongPassword(this)) {
            accept();
        }
        return;
    }
    // Other failures show the SDK's reason and leave the window and the flags as they were.
    if (result != UDV_OK) {
        DebugLog("UDV_DisablePassword ERROR!! \n return code = %d\n", result);
        ShowHintBox(this, ResultText(result));
        return;
    }
    ShowHintBox(this, QObject::tr("Disable password successfully!"));
    // Set after the message so that the rebuilt main window sees no password and a changed device.
    g_app._deviceChanged = 1;
    g_app._havePassword = 0;
    accept();
}
