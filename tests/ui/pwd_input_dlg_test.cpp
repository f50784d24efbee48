/*
 * Tests MyPwdInputDlg. OK on an empty field brings up a MyHintDlg refusal and leaves the dialog
 * open, OK after typing ends exec with 1, and Cancel ends it with 0. The WhenModal callbacks are
 * nested so that each step registers the next handler before doing the action that opens the next
 * modal dialog.
 */
#include "ui/MyPwdInputDlg.h"
#include "tests/ui/ModalDriver.h"
#include "ui/MyHintDlg.h"
#include "ui/piImageButton.h"
#include "ui/piPwdEdit.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace {

// Returns the first piImageButton child whose tooltip matches, or null when none does.
piImageButton* Button(QWidget* dlg, const char* toolTip)
{
    for (piImageButton* button : dlg->findChildren<piImageButton*>()) {
        if (button->toolTip() == toolTip) {
            return button;
        }
    }
    return nullptr;
}

TEST(PwdInputDlgTest, EmptyPasswordIsRefusedAndTheDialogStays)
{
    MyPwdInputDlg dlg;
    QString refusal;
    WhenModal<MyPwdInputDlg>([&refusal](MyPwdInputDlg* input) {
        // OK on the empty field: a message box comes up over the dialog.
        WhenModal<MyHintDlg>([&refusal, input](MyHintDlg* box) {
            refusal = box->_msgLabel->text();
            QTest::mouseClick(Button(box, "OK"), Qt::LeftButton);
            // Back on the password dialog, still open: type a password and confirm.
            WhenModal<MyPwdInputDlg>([input](MyPwdInputDlg* again) {
                EXPECT_EQ(again, input);
                QTest::keyClicks(input->_pwdEdit, "s3cret");
                QTest::mouseClick(Button(input, "OK"), Qt::LeftButton);
            });
        });
        QTest::mouseClick(Button(input, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.exec(), 1);
    EXPECT_EQ(refusal, QString("Please enter password!"));
    EXPECT_EQ(dlg._pwdEdit->text(), QString("s3cret"));
}

TEST(PwdInputDlgTest, CancelGivesZero)
{
    MyPwdInputDlg dlg;
    WhenModal<MyPwdInputDlg>([](MyPwdInputDlg* input) {
        QTest::keyClicks(input->_pwdEdit, "typed");
        QTest::mouseClick(Button(input, "Cancel"), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.exec(), 0);
    // The field's placement is read after exec has returned.
    EXPECT_EQ(dlg._pwdEdit->pos(), QPoint(77, 116));
    EXPECT_EQ(dlg._pwdEdit->width(), 240);
}

}  // namespace
