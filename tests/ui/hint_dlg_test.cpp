/*
 * Checks the message box's fixed layout with one or two buttons, and that exec gives 1 for OK and
 * 0 for Cancel or Escape. Also checks that a drag moves the box only while the pointer is not
 * resting on a button.
 */
#include "ui/MyHintDlg.h"
#include "tests/ui/ModalDriver.h"
#include "ui/piImageButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

namespace {

QList<piImageButton*> Buttons(MyHintDlg& dlg)
{
    // Found in creation order: OK first, then Cancel, which is how the tests below index them.
    return dlg.findChildren<piImageButton*>();
}

TEST(HintDlgTest, LaysOutTextAndButtons)
{
    for (bool withCancel : {false, true}) {
        MyHintDlg dlg(withCancel);
        EXPECT_EQ(dlg.size(), QSize(386, 283));
        EXPECT_EQ(dlg._msgLabel->geometry(), QRect(48, 95, 291, 108));
        EXPECT_EQ(dlg._msgLabel->font().family(), QString("Arial"));
        EXPECT_EQ(dlg._msgLabel->font().pointSize(), 12);
        EXPECT_TRUE(dlg._msgLabel->wordWrap());
        const QList<piImageButton*> buttons = Buttons(dlg);
        ASSERT_EQ(buttons.size(), withCancel ? 2 : 1);
        EXPECT_EQ(buttons[0]->pos(), QPoint(135, 226));
        EXPECT_EQ(buttons[0]->toolTip(), QString("OK"));
        if (withCancel) {
            EXPECT_EQ(buttons[1]->pos(), QPoint(204, 226));
            EXPECT_EQ(buttons[1]->toolTip(), QString("Cancel"));
        }
    }
}

TEST(HintDlgTest, ExecGivesOneForOkAndZeroForCancelOrEscape)
{
    enum Act { ClickOk, ClickCancel, Escape };
    const struct {
        bool withCancel;
        Act act;
        int expected;
    } cases[] = {
        {false, ClickOk, 1}, {false, Escape, 0}, {true, ClickOk, 1}, {true, ClickCancel, 0}, {true, Escape, 0},
    };
    for (const auto& c : cases) {
        MyHintDlg dlg(c.withCancel);
        dlg._msgLabel->setText("Device not found");
        // Registered before exec so that the action runs once the box is modal; exec then returns
        // the value checked below.
        WhenModal<MyHintDlg>([act = c.act](MyHintDlg* box) {
            if (act == Escape) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                // Index 0 is OK and index 1 is Cancel, as the layout test checks.
                QTest::mouseClick(Buttons(*box)[act == ClickOk ? 0 : 1], Qt::LeftButton);
            }
        });
        EXPECT_EQ(dlg.exec(), c.expected) << "case " << c.act << " withCancel " << c.withCancel;
    }
}

TEST(HintDlgTest, CannotBeDraggedWhileThePointerRestsOnAButton)
{
    MyHintDlg dlg(true);
    dlg.move(100, 100);
    piImageButton* ok = Buttons(dlg)[0];
    // Presses at (20, 20) inside the box and moves 10 right and 10 down, in both local and global
    // positions.
    const auto drag = [&dlg] {
        const QPoint from = dlg.pos() + QPoint(20, 20);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&dlg, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), QPointF(from + QPoint(10, 10)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &move);
    };

    // An enter on OK marks the pointer as resting on it, so the drag after it must leave the box
    // at (100, 100).
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(ok, &enter);
    drag();
    EXPECT_EQ(dlg.pos(), QPoint(100, 100));

    // After the leave, the same drag moves the box by 10, 10 to (110, 110).
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(ok, &leave);
    drag();
    EXPECT_EQ(dlg.pos(), QPoint(110, 110));
}

}  // namespace
