/*
 * Checks MyEditPwdDlg's layout for both password states, and that OK on an incomplete or
 * mismatched form shows a refusal in MyHintDlg, returns to the same form and changes nothing on
 * the device. The refusal test runs the form through exec() and answers each dialog with nested
 * WhenModal watchers, each registered before the click that opens the next dialog.
 */
#include "ui/MyEditPwdDlg.h"
#include "tests/ui/DialogState.h"
#include "tests/ui/ModalDriver.h"
#include "ui/MyHintDlg.h"
#include "ui/piPwdEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

class EditPwdDlgTest : public DialogStateTest {};

// The Old Password row shows only when a password is set; the hint field takes 30 characters and
// the password fields 16.
TEST_F(EditPwdDlgTest, AsksForTheOldPasswordOnlyWhenOneIsSet)
{
    for (int havePassword : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "password " << havePassword);
        g_app._havePassword = havePassword;
        MyEditPwdDlg dlg;
        dlg.show();
        EXPECT_EQ(dlg.size(), QSize(432, 408));
        // These buttons are dereferenced without a null check, so a missing tooltip crashes the
        // test.
        EXPECT_EQ(ButtonWithTip(dlg, "OK")->pos(), QPoint(156, 346));
        EXPECT_EQ(ButtonWithTip(dlg, "Cancel")->pos(), QPoint(224, 346));

        const struct {
            const char* caption;
            QPoint captionAt;
            QLineEdit* field;
            QPoint fieldAt;
            int maxLength;
            bool visible;
        } rows[] = {
            {"Old Password", {84, 95}, dlg._oldPwdEdit, {84, 116}, 16, havePassword == 1},
            {"New Password", {84, 150}, dlg._newPwdEdit, {84, 170}, 16, true},
            {"Retype Password", {84, 205}, dlg._retypePwdEdit, {84, 225}, 16, true},
            {"Hint", {84, 260}, dlg._hintEdit, {84, 285}, 30, true},
        };
        for (const auto& r : rows) {
            QLabel* caption = LabelWithText(dlg, QString::fromLatin1(r.caption));
            ASSERT_NE(caption, nullptr) << r.caption;
            EXPECT_EQ(caption->pos(), r.captionAt) << r.caption;
            EXPECT_EQ(caption->isVisible(), r.visible) << r.caption;
            EXPECT_EQ(r.field->pos(), r.fieldAt) << r.caption;
            EXPECT_EQ(r.field->width(), 260) << r.caption;
            EXPECT_EQ(r.field->maxLength(), r.maxLength) << r.caption;
            EXPECT_EQ(r.field->isVisible(), r.visible) << r.caption;
        }
        // The hint is plain text: shown as typed, with spaces.
        EXPECT_EQ(dlg._hintEdit->echoMode(), QLineEdit::Normal);
        QTest::keyClicks(dlg._hintEdit, "my cat");
        EXPECT_EQ(dlg._hintEdit->text(), QString("my cat"));
    }
}

// The table fixes the order of refusals: old password first (only when one is set), then new, then
// retype. The retyped text must match exactly, case included, so "Secret" and "secret" are
// refused.
TEST_F(EditPwdDlgTest, RefusesIncompleteFormsBeforeTouchingTheDevice)
{
    const struct {
        int havePassword;
        const char* oldPassword;
        const char* newPassword;
        const char* retyped;
        const char* refusal;
    } cases[] = {
        {1, "", "new1", "new1", "Please enter old password!"},
        {1, "old1", "", "new1", "Please enter new password!"},
        {0, "", "", "", "Please enter new password!"},
        {1, "old1", "new1", "", "Please confirm new password!"},
        {0, "", "Secret", "secret", "Please confirm new password!"},
        {1, "old1", "new1", "new2", "Please confirm new password!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refusal << " old \"" << c.oldPassword << "\" new \"" << c.newPassword
                                        << "\" retyped \"" << c.retyped << "\"");
        g_app._havePassword = c.havePassword;
        MyEditPwdDlg form;
        QTest::keyClicks(form._oldPwdEdit, c.oldPassword);
        QTest::keyClicks(form._newPwdEdit, c.newPassword);
        QTest::keyClicks(form._retypePwdEdit, c.retyped);
        QString shown;
        bool formStayed = false;
        // Chain: the first watcher clicks OK on the running form; the second records the refusal
        // and clicks its OK; the third checks that the active modal is the same form and cancels
        // it, which ends exec().
        WhenModal<MyEditPwdDlg>([&](MyEditPwdDlg* open) {
            WhenModal<MyHintDlg>([&, open](MyHintDlg* box) {
                shown = box->_msgLabel->text();
                QTest::mouseClick(ButtonWithTip(*box, "OK"), Qt::LeftButton);
                WhenModal<MyEditPwdDlg>([&formStayed, open](MyEditPwdDlg* again) {
                    formStayed = again == open;
                    QTest::mouseClick(ButtonWithTip(*again, "Cancel"), Qt::LeftButton);
                });
            });
            QTest::mouseClick(ButtonWithTip(*open, "OK"), Qt::LeftButton);
        });
        // Cancel rejects, so exec() returns 0.
        EXPECT_EQ(form.exec(), 0);
        EXPECT_EQ(shown, QString::fromLatin1(c.refusal));
        EXPECT_TRUE(formStayed);
        EXPECT_EQ(g_app._deviceChanged, 0);
        // A refused form must leave the password state as it was.
        EXPECT_EQ(g_app._havePassword, c.havePassword);
    }
}

}  // namespace
