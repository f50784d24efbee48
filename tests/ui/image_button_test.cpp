/*
 * Checks that the image button cuts normal, hover and pressed looks from one strip, keeps a fixed
 * size and no focus, and changes look on enter, press, release and leave. Checks that the button
 * reports through OnActive, and that the slider reports enter and leave the same way. The fixture
 * sets the button on a yellow host so that pixels the button leaves unpainted show the host's
 * colour.
 */
#include "ui/piImageButton.h"
#include "ui/piImageSlider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

namespace {

// Each colour is distinct, so a single pixel tells which look, or the host, is showing.
const QColor kBehind(Qt::yellow);
const QColor kNormal(Qt::red);
const QColor kHover(Qt::green);
const QColor kPressed(Qt::blue);

// A strip like the OK strip: 139 x 40, cells 46 x 38 at x 0, 46 and 94, so the pressed
// cell reaches one column past the strip's edge.
QPixmap Strip(const QColor& normal = kNormal)
{
    QPixmap strip(139, 40);
    QPainter p(&strip);
    p.fillRect(0, 0, 46, 40, normal);
    // Filled 48 wide so that the hover colour covers x 46 to 93, up to the pressed cell.
    p.fillRect(46, 0, 48, 40, kHover);
    p.fillRect(94, 0, 45, 40, kPressed);
    return strip;
}

// A button on a host of a known colour, so the pixels it leaves unpainted can be seen.
class ImageButtonTest : public testing::Test {
protected:
    ImageButtonTest() : button(new piImageButton(Strip(), 0, 0, 46, 38, 46, 94, &host))
    {
        host.resize(100, 60);
        host.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, kBehind);
        host.setPalette(palette);
        // Pixel adds this 10, 10 offset back, so tests pass button coordinates.
        button->move(10, 10);
    }

    // Grabs the whole host, so unpainted button pixels come back as the host's background.
    QColor Pixel(int x, int y) { return host.grab().toImage().pixelColor(10 + x, 10 + y); }

    void Send(QEvent::Type type, Qt::MouseButton which = Qt::LeftButton)
    {
        if (type == QEvent::Enter) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(15, 15));
            QApplication::sendEvent(button, &enter);
        } else if (type == QEvent::Leave) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button, &leave);
        } else {
            // Only a press reports the button held; a release reports none held, as a real release
            // does.
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(which) : Qt::NoButton;
            QMouseEvent mouse(type, QPointF(5, 5), QPointF(15, 15), which, held, Qt::NoModifier);
            QApplication::sendEvent(button, &mouse);
        }
    }

    QWidget host;
    piImageButton* button;
};

TEST_F(ImageButtonTest, TakesTheCellSizeAndNoFocus)
{
    EXPECT_EQ(button->size(), QSize(46, 38));
    EXPECT_EQ(button->minimumSize(), button->maximumSize());
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
}

TEST_F(ImageButtonTest, LookFollowsEnterPressReleaseLeave)
{
    QSignalSpy active(button, &piImageButton::OnActive);
    EXPECT_EQ(Pixel(20, 20), kNormal);
    Send(QEvent::Enter);
    EXPECT_EQ(Pixel(20, 20), kHover);
    Send(QEvent::MouseButtonPress);
    EXPECT_EQ(Pixel(20, 20), kPressed);
    Send(QEvent::MouseButtonRelease);
    // Still over the button, but the hover look comes back only with the next enter.
    EXPECT_EQ(Pixel(20, 20), kNormal);
    Send(QEvent::Enter);
    EXPECT_EQ(Pixel(20, 20), kHover);
    Send(QEvent::Leave);
    EXPECT_EQ(Pixel(20, 20), kNormal);

    // Three reports: true on each enter and false on the leave; press and release report nothing.
    ASSERT_EQ(active.count(), 3);
    EXPECT_TRUE(active[0][0].toBool());
    EXPECT_TRUE(active[1][0].toBool());
    EXPECT_FALSE(active[2][0].toBool());
}

TEST_F(ImageButtonTest, ClickSlotRunsWhileThePressedLookShows)
{
    QColor duringClick;
    QObject::connect(button, &piImageButton::clicked, [&] { duringClick = Pixel(20, 20); });
    Send(QEvent::Enter);
    Send(QEvent::MouseButtonPress);
    Send(QEvent::MouseButtonRelease);
    // The clicked slot sees the pressed look, so the look returns to normal only after the slot
    // has run.
    EXPECT_EQ(duringClick, kPressed);
    EXPECT_EQ(Pixel(20, 20), kNormal);
}

TEST_F(ImageButtonTest, PressedLookIsClippedAtTheStripEdge)
{
    Send(QEvent::MouseButtonPress);
    // Column 44 reads strip x 94 + 44 = 138, the strip's last column; column 45 would need x 139.
    EXPECT_EQ(Pixel(44, 20), kPressed);
    EXPECT_EQ(Pixel(45, 20), kBehind) << "the column past the strip shows what lies behind";
    // The cell is 38 rows high inside a 40-row strip: nothing of rows 38 and 39 is shown.
    EXPECT_EQ(button->height(), 38);
}

TEST_F(ImageButtonTest, DisabledButtonShowsTheNormalLook)
{
    // Disabled, the button keeps the normal look through both enter and press.
    button->setEnabled(false);
    Send(QEvent::Enter);
    EXPECT_EQ(Pixel(20, 20), kNormal);
    Send(QEvent::MouseButtonPress);
    EXPECT_EQ(Pixel(20, 20), kNormal);
}

TEST_F(ImageButtonTest, SetImageRecutsTheLooksAndKeepsTheSize)
{
    // The new cells are 30 x 20, yet the widget keeps 46 x 38, so below row 20 the host shows
    // through.
    button->SetImage(Strip(Qt::magenta), 0, 0, 30, 20, 46, 94);
    EXPECT_EQ(button->size(), QSize(46, 38));
    EXPECT_EQ(Pixel(20, 10), QColor(Qt::magenta));
    EXPECT_EQ(Pixel(20, 30), kBehind) << "the new looks are 20 rows high";
}

TEST(ImageSliderTest, TellsWhenThePointerRestsOnIt)
{
    piImageSlider slider(Qt::Horizontal);
    QSignalSpy active(&slider, &piImageSlider::OnActive);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&slider, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&slider, &leave);
    // One report per event: true on enter, false on leave.
    ASSERT_EQ(active.count(), 2);
    EXPECT_TRUE(active[0][0].toBool());
    EXPECT_FALSE(active[1][0].toBool());
}

}  // namespace
