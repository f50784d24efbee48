/*
 * Tests MyLockerDlg, the main lock window, under the DialogStateTest fixture, which supplies
 * DrawsStrip and ButtonWithTip. The first test drives the dialog through the global g_app fields
 * _logon and _deviceMode, setting them before each dialog is built. It then checks the background
 * picture, the login button's tooltip and image strip, and whether the password field is enabled.
 * The second test pins the window size, the title and the placement of every child, including the
 * version button and label and the badge picture.
 */
#include "ui/MyLockerDlg.h"
#include "tests/ui/DialogState.h"
#include "ui/piPwdEdit.h"

#include <QLabel>

namespace {

// Adds nothing to DialogStateTest; it exists so TEST_F can name this suite.
class LockerDlgTest : public DialogStateTest {};

// The background the window shows at a point no child covers: the padlock disc.
QRgb BackgroundAt(QWidget& dlg, QPoint at)
{
    // grab renders the window and its children. Converting to RGB32 gives the same pixel format as
    // PictureAt, so the two values compare directly.
    return dlg.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(at);
}

QRgb PictureAt(const char* path, QPoint at)
{
    // The path names a Qt resource such as ":/images/…", loaded from the resources the test main
    // registers.
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_RGB32).pixel(at);
}

TEST_F(LockerDlgTest, FollowsTheLoginStateItIsBuiltFor)
{
    // Without an SDK the no-password logout query fails, so only mode 8 logs out without one.
    const struct {
        int logon;
        int mode;
        const char* background;
        const char* strip;
        const char* toolTip;
        bool fieldEnabled;
    } cases[] = {
        {0, 7, ":/images/Security_AP_bk_Lock.png", ":/images/Lock_Unlock.bmp", "Login", true},
        {0, 8, ":/images/Security_AP_bk_Lock.png", ":/images/Lock_Unlock.bmp", "Login", true},
        {1, 7, ":/images/Security_AP_bk_Unlock.png", ":/images/Unlock_Lock.bmp", "Logout", true},
        {1, 8, ":/images/Security_AP_bk_Unlock.png", ":/images/Unlock_Lock.bmp", "Logout", false},
    };
    // This point lies inside the padlock disc that Backgrounds::Main draws at (38, 80, 66, 66),
    // whose centre is (71, 113) and radius 33. No child widget covers it.
    const QPoint disc(70, 110);
    // If the locked and unlocked pictures matched here, the background check below could not tell
    // the two states apart.
    ASSERT_NE(PictureAt(cases[0].background, disc), PictureAt(cases[2].background, disc));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "logon " << c.logon << " mode " << c.mode);
        g_app._logon = c.logon;
        g_app._deviceMode = c.mode;
        MyLockerDlg dlg;
        dlg.show();
        EXPECT_EQ(BackgroundAt(dlg, disc), PictureAt(c.background, disc));
        EXPECT_EQ(dlg._loginBtn->toolTip(), QString::fromLatin1(c.toolTip));
        EXPECT_TRUE(DrawsStrip(*dlg._loginBtn, QString::fromLatin1(c.strip)));
        EXPECT_EQ(dlg._pwdEdit->isEnabled(), c.fieldEnabled);
        // The password field starts empty in every login state.
        EXPECT_TRUE(dlg._pwdEdit->text().isEmpty());
    }
}

TEST_F(LockerDlgTest, PlacesItsChildrenAndCarriesTheVersions)
{
    MyLockerDlg dlg;
    dlg.show();
    // 491 x 331 is the size of the Main background picture, so the window takes its size from it.
    EXPECT_EQ(dlg.size(), QSize(491, 331));
    EXPECT_EQ(dlg.windowTitle(), QString("Corvane Lock"));
    EXPECT_EQ(dlg._pwdEdit->pos(), QPoint(65, 159));
    EXPECT_EQ(dlg._pwdEdit->width(), 200);
    EXPECT_EQ(dlg._pwdEdit->maxLength(), 16);
    EXPECT_EQ(dlg._loginBtn->geometry(), QRect(300, 130, 154, 72));

    const struct {
        const char* toolTip;
        QRect geometry;
        const char* strip;
    } buttons[] = {
        {"Setting", {119, 258, 56, 61}, ":/images/Note.bmp"},
        {"Hint", {206, 260, 56, 61}, ":/images/Hint.bmp"},
        {"Exit", {297, 262, 56, 61}, ":/images/Exit.bmp"},
        {"AP:v1.0.1.0\nSDK:20161129", {24, 270, 49, 50}, ":/images/Version.png"},
    };
    for (const auto& b : buttons) {
        // Buttons are found by tooltip. The version button's tooltip joins the application and SDK
        // versions with a newline.
        piImageButton* button = ButtonWithTip(dlg, QString::fromLatin1(b.toolTip));
        ASSERT_NE(button, nullptr) << b.toolTip;
        EXPECT_EQ(button->geometry(), b.geometry) << b.toolTip;
        EXPECT_TRUE(DrawsStrip(*button, QString::fromLatin1(b.strip))) << b.toolTip;
    }
    // The member _settingBtn must be the same widget that carries the "Setting" tooltip.
    EXPECT_EQ(ButtonWithTip(dlg, "Setting"), dlg._settingBtn);

    EXPECT_EQ(dlg._versionLabel->pos(), QPoint(24, 300));
    EXPECT_EQ(dlg._versionLabel->text(), QString("v1.0.1.0"));
    bool badge = false;
    // The badge is not a named member, so every QLabel child is scanned and matched by position
    // and pixmap size together.
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        badge |= label->pos() == QPoint(370, 10) && label->pixmap().size() == QSize(110, 33);
    }
    EXPECT_TRUE(badge) << "the secure-drive badge at (370, 10)";
}

}  // namespace
