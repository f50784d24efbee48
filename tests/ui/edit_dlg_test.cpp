/*
 * Checks MyEditDlg: which action buttons show for each device mode, password and write-protect
 * state, how UpdateCapacity splits the drive picture by the sizes in g_app._deviceInfo, and that
 * Configure Size warns first and then opens MyConfigSizeDlg with the computed minimum. Buttons are
 * found by tooltip and labels by text, so changing either breaks these lookups. The modal dialogs
 * are answered by WhenModal watchers that act inside their exec() loops.
 */
#include "ui/MyEditDlg.h"
#include "tests/ui/DialogState.h"
#include "tests/ui/ModalDriver.h"
#include "ui/MyConfigSizeDlg.h"
#include "ui/MyHintDlg.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QTest>

namespace {

class EditDlgTest : public DialogStateTest {};

constexpr int kBodyRow = 50;   // a row through the drive's body, where the two colours differ

// From the table: the password button always shows, its tip chosen by whether a password is set;
// Disable shows only in modes 7 and 3 with a password; the sizes hide when write-protected or in
// mode 3.
TEST_F(EditDlgTest, ShowsTheActionsTheDeviceAllows)
{
    const struct {
        int mode;
        int havePassword;
        int writeProtect;
        const char* passwordTip;
        bool disable;
        bool sizes;
    } cases[] = {
        {7, 1, 0, "Change Password", true, true},  {7, 0, 0, "Set Password", false, true},
        {8, 1, 0, "Change Password", false, true}, {8, 0, 0, "Set Password", false, true},
        {7, 1, 1, "Change Password", true, false}, {3, 1, 0, "Change Password", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " password " << c.havePassword << " protected "
                                        << c.writeProtect);
        g_app._deviceMode = c.mode;
        g_app._havePassword = c.havePassword;
        g_app._writeProtect = static_cast<std::uint8_t>(c.writeProtect);
        MyEditDlg dlg;
        dlg.UpdateCapacity();
        dlg.show();
        EXPECT_EQ(dlg.size(), QSize(432, 408));

        // ASSERT stops the case before a missing button is dereferenced.
        piImageButton* password = ButtonWithTip(dlg, QString::fromLatin1(c.passwordTip));
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->geometry(), QRect(31, 226, 113, 93));
        EXPECT_TRUE(password->isVisible());
        piImageButton* disable = ButtonWithTip(dlg, "Disable Password");
        ASSERT_NE(disable, nullptr);
        EXPECT_EQ(disable->geometry(), QRect(155, 227, 113, 93));
        EXPECT_EQ(disable->isVisible(), c.disable);
        piImageButton* size = ButtonWithTip(dlg, "Configure Size");
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->geometry(), QRect(274, 227, 113, 93));
        EXPECT_EQ(size->isVisible(), c.sizes);
        piImageButton* close = ButtonWithTip(dlg, "Close");
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->geometry(), QRect(385, 13, 33, 31));

        const struct {
            QLabel* label;
            QPoint at;
        } labels[] = {{LabelWithText(dlg, "Secure"), {28, 103}},
                      {LabelWithText(dlg, "Public"), {342, 103}},
                      {dlg._secureSizeLabel, {28, 123}},
                      {dlg._publicSizeLabel, {342, 123}}};
        for (const auto& l : labels) {
            ASSERT_NE(l.label, nullptr);
            EXPECT_EQ(l.label->pos(), l.at);
            EXPECT_EQ(l.label->isVisible(), c.sizes);
            EXPECT_EQ(l.label->font().family(), QString("Arial"));
            EXPECT_EQ(l.label->font().pointSize(), 8);
        }
        EXPECT_EQ(dlg._driveLabel->pos(), QPoint(92, 130));
        EXPECT_TRUE(dlg._driveLabel->isVisible());
    }
}

// The table's values use integer arithmetic: 171 * 2000 / 3000 = 114 gives column 182, and 171 *
// 30 / 3000 = 1 gives column 69.
TEST_F(EditDlgTest, SplitsTheDrivePictureBySizes)
{
    const struct {
        std::uint32_t publicMB;
        std::uint32_t secureMB;
        int splitColumn;   // -1: the whole body in the secure colour; 0: none of it
    } cases[] = {
        {1000, 2000, 68 + 171 * 2000 / 3000},
        {2970, 30, 68 + 171 * 30 / 3000},
        {3000, 0, 68},  // the secure colour ends where the body starts

        {0, 3000, -1},
        {0, 0, 0},      // no capacity: all in the public colour
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.publicMB << " public, " << c.secureMB << " secure");
        // Sizes go in before the dialog is built, because UpdateCapacity reads them from
        // g_app._deviceInfo.
        SetSizes(c.publicMB, c.secureMB);
        MyEditDlg dlg;
        dlg.UpdateCapacity();
        EXPECT_EQ(dlg._publicSizeLabel->text(), QString::number(c.publicMB) + "(MB)");
        EXPECT_EQ(dlg._secureSizeLabel->text(), QString::number(c.secureMB) + "(MB)");
        const QPixmap shown = dlg._driveLabel->pixmap();
        EXPECT_EQ(shown.size(), dlg._imgBlue.size());
        // -1 stands for the whole body, so it resolves to where the two colours stop differing.
        const int expected = c.splitColumn < 0 ? BodyEnd(dlg._imgBlue, dlg._imgBlack, kBodyRow) : c.splitColumn;
        EXPECT_EQ(SecureColumnsEnd(shown, dlg._imgBlue, dlg._imgBlack, kBodyRow), expected);
    }
}

// From the table: program 2 gives 3 MB, raised to one unit of 15; program 20 gives 30, two units;
// program 21 gives 31.5, rounded up to 45; unit 16 without a program gives 16.
TEST_F(EditDlgTest, ConfigureSizeOpensTheSizeDialogWithTheMinimumAfterTheWarning)
{
    // The minimum is the larger of one unit and one and a half programs, in whole units.
    const struct {
        std::uint32_t unitMB;
        std::int32_t programMB;
        int minimum;
    } cases[] = {{15, 2, 15}, {15, 20, 30}, {15, 21, 45}, {16, 0, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unitMB << " program " << c.programMB);
        g_app._unitSize = c.unitMB * 2048u;
        g_app._iApSize = c.programMB;
        MyEditDlg dlg;
        dlg.UpdateCapacity();
        QString warning;
        int total = -1, publicMB = -1, minimum = -1;
        // Registered before _OnConfigSize because that call blocks in the warning's exec(). The
        // size-dialog watcher is registered before OK is clicked, so its poll is already running
        // when the size dialog's exec() starts.
        WhenModal<MyHintDlg>([&](MyHintDlg* box) {
            warning = box->_msgLabel->text();
            WhenModal<MyConfigSizeDlg>([&](MyConfigSizeDlg* sizes) {
                total = sizes->_totalMB;
                publicMB = sizes->_publicMB;
                minimum = sizes->_miniCap;
                // Rejecting lets _OnConfigSize return without changing the device, so
                // _deviceChanged stays 0.
                sizes->reject();
            });
            QTest::mouseClick(ButtonWithTip(*box, "OK"), Qt::LeftButton);
        });
        dlg._OnConfigSize();
        EXPECT_TRUE(warning.startsWith("Formatting / Resizing is about to take place."));
        EXPECT_EQ(total, 3000);
        EXPECT_EQ(publicMB, 1000);
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(g_app._deviceChanged, 0);
    }

    // Cancel on the warning: no size dialog. The watch lives only as long as this test.
    MyEditDlg dlg;
    bool sizeDialog = false;
    // WhenModal's timer stops only once a matching dialog appears, so it would poll on after the
    // test if none did; this stack timer ends with the scope.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&sizeDialog] {
        if (auto* sizes = qobject_cast<MyConfigSizeDlg*>(QApplication::activeModalWidget()); sizes != nullptr) {
            sizeDialog = true;
            sizes->reject();
        }
    });
    watch.start(5);
    WhenModal<MyHintDlg>([](MyHintDlg* box) { QTest::mouseClick(ButtonWithTip(*box, "Cancel"), Qt::LeftButton); });
    dlg._OnConfigSize();
    EXPECT_FALSE(sizeDialog);
}

}  // namespace
