/*
 * Tests piImageDlg, a frameless dialog whose size and shape come from the picture it is given. The
 * tests cover three things: the fixed size and the mask cut from transparent pixels, dragging the
 * window with the left button (allowed only while SetCanMove permits it), and the static
 * CenterOnParent, which centres any widget over another and keeps it inside the primary screen's
 * available area. Mouse events go straight to the widget through QApplication::sendEvent, and each
 * case builds a fresh dialog.
 */
#include "ui/piImageDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

// A grey rounded rectangle with corner radius 20 on a transparent fill. Its corner pixel (0, 0)
// stays transparent and its centre is opaque, which is what the mask expectations rely on.
QPixmap RoundedPicture(QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setBrush(Qt::gray);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRect(QPoint(0, 0), size), 20, 20);
    return picture;
}

void SendMouse(QWidget& target, QEvent::Type type, QPoint global, Qt::MouseButton which, Qt::MouseButtons held)
{
    // The local position is the global point minus the widget's position. With the dialog at (100,
    // 100), a press at (150, 150) arrives as local (50, 50).
    QMouseEvent event(type, QPointF(global - target.pos()), QPointF(global), which, held, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

TEST(ImageDlgTest, TakesSizeAndShapeFromThePicture)
{
    piImageDlg dlg(RoundedPicture(QSize(200, 100)));
    EXPECT_EQ(dlg.size(), QSize(200, 100));
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(dlg.mask().contains(QPoint(0, 0))) << "transparent corner is cut out";
    EXPECT_TRUE(dlg.mask().contains(QPoint(100, 50)));
}

TEST(ImageDlgTest, LeftDragMovesTheWindowOnlyWhileItMay)
{
    const struct {
        const char* what;
        Qt::MouseButton press;
        Qt::MouseButtons heldWhileMoving;
        bool canMoveAfterPress;
        QPoint expected;
    } cases[] = {
        {"left drag", Qt::LeftButton, Qt::LeftButton, true, QPoint(120, 130)},
        {"right press and right drag", Qt::RightButton, Qt::RightButton, true, QPoint(100, 100)},
        {"middle press and middle drag", Qt::MiddleButton, Qt::MiddleButton, true, QPoint(100, 100)},
        {"left press, move with only the right button", Qt::LeftButton, Qt::RightButton, true, QPoint(100, 100)},
        {"left press, then the pointer rests on a control", Qt::LeftButton, Qt::LeftButton, false, QPoint(100, 100)},
    };
    for (const auto& c : cases) {
        piImageDlg dlg(RoundedPicture(QSize(200, 100)));
        dlg.move(100, 100);
        SendMouse(dlg, QEvent::MouseButtonPress, QPoint(150, 150), c.press, c.press);
        // The flag is changed after the press, so the last case checks that it is read when the
        // move arrives, not only when the button goes down.
        dlg.SetCanMove(c.canMoveAfterPress);
        // A move event has no triggering button. The held buttons alone carry the drag state,
        // which is why a left press followed by a move holding only the right button must not
        // drag.
        SendMouse(dlg, QEvent::MouseMove, QPoint(170, 180), Qt::NoButton, c.heldWhileMoving);
        EXPECT_EQ(dlg.pos(), c.expected) << c.what;
    }
}

TEST(ImageDlgTest, CenterOnParentKeepsTheDialogOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize small(386, 283);
    // Worked numbers: a 500 x 400 parent and a 386 x 283 dialog give offsets (500-386)/2 = 57 and
    // 117/2 = 58. For the 201 x 100 parent, (201-386)/2 = -92 and (100-283)/2 = -91. When the
    // dialog cannot fit, the top-left edge of the area wins.
    const struct {
        const char* what;
        QRect parent;
        QSize dialog;
        QPoint expected;
    } cases[] = {
        {"centred", QRect(area.left() + 100, area.top() + 100, 500, 400), small,
         QPoint(area.left() + 157, area.top() + 158)},
        {"half of an odd negative difference truncates toward zero", QRect(area.left() + 300, area.top() + 200, 201, 100),
         small, QPoint(area.left() + 300 - 92, area.top() + 200 - 91)},
        {"past the right and bottom edges", QRect(area.right() - 100, area.bottom() - 50, 200, 100), small,
         QPoint(area.right() - 386, area.bottom() - 283)},
        {"past the left and top edges", QRect(area.left() - 300, area.top() - 300, 200, 100), small, area.topLeft()},
        {"larger than the screen", QRect(area.left() + 10, area.top() + 10, 100, 100), area.size() + QSize(100, 100),
         area.topLeft()},
    };
    for (const auto& c : cases) {
        // Plain, never-shown QWidgets serve as parent and dialog; CenterOnParent only reads the
        // parent's geometry and moves the other widget.
        QWidget parent;
        parent.setGeometry(c.parent);
        QWidget dialog;
        dialog.resize(c.dialog);
        piImageDlg::CenterOnParent(&parent, &dialog);
        EXPECT_EQ(dialog.pos(), c.expected) << c.what;
    }
}

}  // namespace
