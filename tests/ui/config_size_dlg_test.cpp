/*
 * Drives MyConfigSizeDlg on the state DialogStateTest sets up: SetCapacity(total, public, minimum)
 * before show(), then sets the slider or calls the progress slots and reads the size labels, the
 * drive picture and OK's visibility. The slider runs 0 to 2048 over the secure share, and the
 * chosen sizes snap to the minimum unit. The tests read the dialog's members directly, so renaming
 * them breaks the tests.
 */
#include "ui/MyConfigSizeDlg.h"
#include "tests/ui/DialogState.h"
#include "ui/MyResizeProgressThread.h"
#include "ui/piImageSlider.h"
#include "ui/piPwdEdit.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <algorithm>

namespace {

class ConfigSizeDlgTest : public DialogStateTest {};

// Both SecureColumnsEnd and BodyEnd scan this one row of the drive picture.
constexpr int kBodyRow = 50;

// The table expects the password caption and field hidden only in mode 7 without a password; every
// other combination asks for it.
TEST_F(ConfigSizeDlgTest, PlacesItsControlsAndAsksForThePasswordWhenOneIsToComeOff)
{
    const struct {
        int mode;
        int havePassword;
        bool asks;
    } cases[] = {{7, 1, true}, {7, 0, false}, {8, 1, true}, {8, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " password " << c.havePassword);
        g_app._deviceMode = c.mode;
        g_app._havePassword = c.havePassword;
        MyConfigSizeDlg dlg;
        // Capacity is set before show() so the layout and the control visibility checked below
        // already reflect it.
        dlg.SetCapacity(3000, 1000, 15);
        dlg.show();
        EXPECT_EQ(dlg.size(), QSize(432, 408));
        EXPECT_EQ(dlg._okBtn->geometry(), QRect(156, 346, 46, 38));
        EXPECT_EQ(dlg._okBtn->toolTip(), QString("OK"));
        EXPECT_TRUE(dlg._okBtn->isVisible());
        EXPECT_EQ(dlg._cancelBtn->geometry(), QRect(224, 346, 44, 38));
        EXPECT_EQ(dlg._driveLabel->pos(), QPoint(92, 130));
        EXPECT_EQ(dlg._slider->pos(), QPoint(160, 101));
        EXPECT_EQ(dlg._slider->width(), 172);
        EXPECT_EQ(dlg._slider->minimum(), 0);
        // The slider position is the secure share in 2048ths: 0 is none, 2048 the whole drive.
        EXPECT_EQ(dlg._slider->maximum(), 2048);
        EXPECT_EQ(dlg._slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(dlg._secureSizeLabel->geometry().topLeft(), QPoint(28, 123));
        EXPECT_EQ(dlg._publicSizeLabel->geometry().topLeft(), QPoint(342, 123));
        EXPECT_EQ(dlg._secureSizeLabel->width(), 100);
        EXPECT_EQ(LabelWithText(dlg, "Secure")->pos(), QPoint(28, 103));
        EXPECT_EQ(LabelWithText(dlg, "Public")->pos(), QPoint(342, 103));

        QLabel* caption = LabelWithText(dlg, "Enter Password");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->pos(), QPoint(92, 242));
        EXPECT_EQ(caption->isVisible(), c.asks);
        EXPECT_EQ(dlg._pwdEdit->pos(), QPoint(92, 262));
        EXPECT_EQ(dlg._pwdEdit->width(), 240);
        EXPECT_EQ(dlg._pwdEdit->maxLength(), 16);
        EXPECT_EQ(dlg._pwdEdit->isVisible(), c.asks);

        EXPECT_EQ(dlg._progressBar->pos(), QPoint(92, 292));
        EXPECT_EQ(dlg._progressBar->width(), 240);
        EXPECT_FALSE(dlg._progressBar->isVisible());
        EXPECT_EQ(dlg._progressBar->value(), 0);
    }
}

// The table pins the snapping: step 11 is 3000 * 11 / 2048, about 16.1 MB, and is expected as 30,
// the next multiple of 15; step 0 gives the minimum and step 2048 leaves the minimum on the public
// side. With a total of 20, below twice the minimum, every step gives 5 and 15.
TEST_F(ConfigSizeDlgTest, SliderSnapsToUnitsAndKeepsBothSidesAtTheMinimum)
{
    // Unit 15 MB. The split column is 68 plus the secure share of the 171 body columns.
    const struct {
        int total;
        int minimum;
        int step;
        int secure;
        int publicMB;
    } cases[] = {
        {3000, 15, 0, 15, 2985},     {3000, 15, 2048, 2985, 15}, {3000, 15, 1024, 1500, 1500},
        {3000, 15, 1, 15, 2985},     {3000, 15, 11, 30, 2970},   {3000, 45, 0, 45, 2955},
        {20, 15, 0, 5, 15},          {20, 15, 2048, 5, 15},      // below twice the minimum: public wins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "total " << c.total << " minimum " << c.minimum << " step " << c.step);
        MyConfigSizeDlg dlg;
        // The public side starts at half the total, so the slider starts near the middle.
        dlg.SetCapacity(c.total, c.total / 2, c.minimum);
        dlg.show();
        // Setting the current value again emits no valueChanged, so a different value goes in
        // first; the second call then always changes the value and the dialog recomputes.
        dlg._slider->setValue(c.step == dlg._slider->value() ? c.step + 1 : c.step);
        dlg._slider->setValue(c.step);
        EXPECT_EQ(dlg._publicMB, c.publicMB);
        EXPECT_EQ(dlg._totalMB, c.total);
        EXPECT_EQ(dlg._secureSizeLabel->text(), QString::number(c.secure) + "(MB)");
        EXPECT_EQ(dlg._publicSizeLabel->text(), QString::number(c.publicMB) + "(MB)");
        EXPECT_TRUE(dlg._okBtn->isVisible());
        // A split past the body's rounded end shows the whole body in the secure colour.
        const int split = static_cast<int>(68 + 171.0 * c.secure / c.total);
        EXPECT_EQ(SecureColumnsEnd(dlg._driveLabel->pixmap(), dlg._imgBlue, dlg._imgBlack, kBodyRow),
                  std::min(split, BodyEnd(dlg._imgBlue, dlg._imgBlack, kBodyRow)));
    }
}

// OK hides when either opening side is below the minimum: public 10 < 15, or public 2990 leaving
// secure 10; public 2985 leaves secure exactly 15 and is accepted.
TEST_F(ConfigSizeDlgTest, OpensOnTheDevicesOwnSizesAndHidesOkWhenTheyAreBelowTheMinimum)
{
    const struct {
        int total;
        int publicMB;
        int minimum;
        bool ok;
    } cases[] = {{3000, 1000, 15, true}, {3000, 10, 15, false}, {3000, 2990, 15, false}, {3000, 2985, 15, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.publicMB << " of " << c.total << ", minimum " << c.minimum);
        MyConfigSizeDlg dlg;
        dlg.SetCapacity(c.total, c.publicMB, c.minimum);
        dlg.show();
        // The sizes shown are the device's exact ones, not the slider's snapped ones.
        EXPECT_EQ(dlg._publicMB, c.publicMB);
        EXPECT_EQ(dlg._publicSizeLabel->text(), QString::number(c.publicMB) + "(MB)");
        EXPECT_EQ(dlg._secureSizeLabel->text(), QString::number(c.total - c.publicMB) + "(MB)");
        // E.g. secure 2000 of 3000: 2000 / 3000 * 2048 = 1365.33, truncated to 1365.
        EXPECT_EQ(dlg._slider->value(), static_cast<int>(double(c.total - c.publicMB) / c.total * 2048));
        EXPECT_EQ(dlg._okBtn->isVisible(), c.ok);
        if (!c.ok) {
            // Moving the slider chooses new sizes and brings OK back.
            dlg._slider->setValue(1024);
            EXPECT_TRUE(dlg._okBtn->isVisible());
        }
    }
}

// With a total of 0, every slider step shows 0 on both sides and leaves the picture identical to
// the public-colour image.
TEST_F(ConfigSizeDlgTest, ADeviceWithoutCapacityShowsAnEmptyDriveAndNoOk)
{
    MyConfigSizeDlg dlg;
    dlg.SetCapacity(0, 0, 15);
    dlg.show();
    for (int step : {0, 700, 2048}) {
        dlg._slider->setValue(step);
        EXPECT_EQ(dlg._secureSizeLabel->text(), QString("0(MB)"));
        EXPECT_EQ(dlg._publicSizeLabel->text(), QString("0(MB)"));
        EXPECT_FALSE(dlg._okBtn->isVisible());
        EXPECT_EQ(dlg._driveLabel->pixmap().toImage(), dlg._imgBlue.toImage()) << "all in the public colour";
    }
}

// Only whether _thread is set matters here: close(), Escape and Cancel all leave the dialog up
// while it is.
TEST_F(ConfigSizeDlgTest, IgnoresCloseAndEscapeWhileAWorkerIsSet)
{
    MyConfigSizeDlg dlg;
    dlg.SetCapacity(3000, 1000, 15);
    dlg.show();
    dlg._thread = new MyResizeProgressThread(&dlg);   // never started
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    QTest::mouseClick(dlg._cancelBtn, Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());

    // Once the pointer is cleared, Escape goes through the normal reject path.
    delete dlg._thread;
    dlg._thread = nullptr;
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// A lower value is ignored, each timer tick adds one, and a tick at 70 stops the timer. The long
// interval keeps the timer from firing on its own; the test calls the slot itself.
TEST_F(ConfigSizeDlgTest, BarOnlyMovesForwardAndTheTimerStopsAtSeventy)
{
    MyConfigSizeDlg dlg;
    dlg._OnSetProgress(40);
    dlg._OnSetProgress(20);
    EXPECT_EQ(dlg._progressBar->value(), 40);
    dlg._OnTimerSetProgress();
    EXPECT_EQ(dlg._progressBar->value(), 41);
    dlg._timer.start(100000);
    dlg._OnSetProgress(70);
    dlg._OnTimerSetProgress();
    EXPECT_EQ(dlg._progressBar->value(), 70);
    EXPECT_FALSE(dlg._timer.isActive());
}

}  // namespace
