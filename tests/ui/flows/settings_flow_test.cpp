// The settings window and the password form against a stand-in drive: a first password on a
// two-LUN and on a shared drive, a change, a change with the wrong old password, a change
// the drive fails, and disabling the password.
#include "emulator/FaultPlan.h"
#include "tests/app/AppSteps.h"
#include "tests/sdk/flows/LunFileSystem.h"
#include "sdk/udv.h"
#include "tests/ui/flows/DialogFlowFixture.h"
#include "ui/MyEditPwdDlg.h"
#include "ui/MyPwdInputDlg.h"
#include "ui/piPwdEdit.h"

namespace {

// Adds only a helper that formats a drive through the SDK before the program is run on it.
class SettingsFlow : public DialogFlowFixture {
protected:
    // Formats both sides of a drive without a password, as a drive in use has them, through
    // the SDK's resize (keeping its public size).
    void FormatBothSides(const std::string& serial)
    {
        ASSERT_EQ(UDV_InitAPI(nullptr), UDV_OK);
        // Every entry's size field is filled in before listing, and count starts at the array's
        // length, four.
        UDV_TokenListEntry entries[4] = {};
        for (auto& e : entries) {
            e.size = 19;
        }
        std::uint32_t count = 4;
        ASSERT_EQ(UDV_ListTokens(entries, &count, nullptr, nullptr, 0), UDV_OK);
        // The first character of the drive's first letter string selects it for the resize; at
        // throws if the emulator lists no letters.
        const char letter = State(serial).letters.at(0).at(0);
        // Passing the current public size keeps the split, so what changes is the formatting with
        // the PUBLIC and SECURE labels.
        EXPECT_EQ(UDV_ResizePublicPartition(letter, State(serial).publicSectors, "PUBLIC", "SECURE", 1), UDV_OK);
        UDV_CloseAPI();
    }
};

const QString kPassword = QStringLiteral("Old-pa55");
const QString kNewPassword = QStringLiteral("New-pa55");
const QString kHint = QStringLiteral("old hint");
const QString kNewHint = QStringLiteral("new hint");

// Fills old, new, retype and hint in that order; the new password goes into both new fields, then
// OK is pressed.
AppStep ChangeForm(const QString& oldPassword, const QString& newPassword, const QString& hint)
{
    return Fill<MyEditPwdDlg>(
        "MyEditPwdDlg", [](MyEditPwdDlg* d) -> std::vector<QLineEdit*> {
            return {d->_oldPwdEdit, d->_newPwdEdit, d->_retypePwdEdit, d->_hintEdit};
        },
        {oldPassword, newPassword, newPassword, hint}, "OK");
}

// The first-password form: no old password is filled in, only new, retype and hint.
AppStep SetForm(const QString& password, const QString& hint)
{
    return Fill<MyEditPwdDlg>(
        "MyEditPwdDlg", [](MyEditPwdDlg* d) -> std::vector<QLineEdit*> {
            return {d->_newPwdEdit, d->_retypePwdEdit, d->_hintEdit};
        },
        {password, password, hint}, "OK");
}

TEST_F(SettingsFlow, AFirstPasswordOnATwoLunDriveOpensTheMainWindowNext)
{
    const std::string serial = MakeDrive("SN-SET7", 7);
    Run(serial,
        {Through("MyEditDlg", "Set Password"), SetForm(kNewPassword, kNewHint),
         OkOn("Set new password successfully!"), Leave("MyLockerDlg")},
        {kNewPassword, kNewHint});
    EXPECT_TRUE(HasPassword(serial, kNewPassword.toStdString()));
    EXPECT_EQ(Hint(serial), kNewHint.toStdString());
}

TEST_F(SettingsFlow, AFirstPasswordOnASharedDriveCopiesTheProgramOntoItsSecureSide)
{
    const std::string serial = MakeDrive("SN-SET8", 8);
    // Formatted first so that the secure side has a file system the program can be copied onto.
    FormatBothSides(serial);
    // A shared drive without a password goes straight to the form.
    Run(serial, {SetForm(kNewPassword, kNewHint), OkOn("Set new password successfully!"), Leave("MyLockerDlg")},
        {kNewPassword, kNewHint});
    EXPECT_TRUE(HasPassword(serial, kNewPassword.toStdString()));
    // ASSERT, because LUN 0 shows the shared drive's secure side only while it is open, and the
    // inspection below relies on that.
    ASSERT_EQ(State(serial).security, emulator::kStateOpen);
    const LunFileSystem secure = InspectLun(store(), serial, 0);
    EXPECT_EQ(secure.fsck.exitCode, 0) << secure.fsck.output;
    // The program's file name must appear in the secure side's directory listing.
    EXPECT_NE(secure.directory.find("corvane-lock"), std::string::npos) << secure.directory;
}

TEST_F(SettingsFlow, ChangingThePasswordAndHintLetsTheNewPasswordIn)
{
    const std::string serial = MakeDrive("SN-CHANGE", 7, kPassword.toStdString(), kHint.toStdString());
    const TracedRun traced = Run(serial,
                                 {Through("MyLockerDlg", "Setting"), Through("MyEditDlg", "Change Password"),
                                  ChangeForm(kPassword, kNewPassword, kNewHint),
                                  OkOn("Change password successfully!"), LoginWith(kNewPassword),
                                  OkOn("Login Successfully!"), Leave("MyLockerDlg")},
                                 {kPassword, kNewPassword, kHint, kNewHint});
    EXPECT_TRUE(HasPassword(serial, kNewPassword.toStdString()));
    EXPECT_EQ(Hint(serial), kNewHint.toStdString());
    // The login with the new password leaves the drive open.
    EXPECT_EQ(State(serial).security, emulator::kStateOpen);
}

TEST_F(SettingsFlow, AWrongOldPasswordIsCountedAndTheFormStaysForAnotherTry)
{
    const std::string serial = MakeDrive("SN-WRONGOLD", 7, kPassword.toStdString(), kHint.toStdString());
    bool formStayed = false;
    // Through writes into this flag whether the settings window is still up after the form.
    bool settingsStayed = false;
    Run(serial,
        {Through("MyLockerDlg", "Setting"), Through("MyEditDlg", "Change Password", &settingsStayed),
         In("MyEditPwdDlg",
            [&formStayed](QWidget* w) {
                auto* form = qobject_cast<MyEditPwdDlg*>(w);
                Type(form->_oldPwdEdit, "Not-it");
                Type(form->_newPwdEdit, kNewPassword);
                Type(form->_retypePwdEdit, kNewPassword);
                Click(w, "OK");
                // Read right after the click, once the next step has answered the error box, so
                // the form is still up.
                formStayed = w->isVisible();
                QMetaObject::invokeMethod(w, "reject");
            }),
         OkOn("Password error please try again.\nError time: 1/6")},
        {kPassword, kNewPassword, "Not-it"});
    EXPECT_TRUE(formStayed);
    EXPECT_TRUE(settingsStayed);
    EXPECT_TRUE(HasPassword(serial, kPassword.toStdString()));
    EXPECT_EQ(Hint(serial), kHint.toStdString());
    // One wrong old password counts once, matching the 1/6 in the message.
    EXPECT_EQ(State(serial).failCount, 1);
}

TEST_F(SettingsFlow, AChangeTheDriveFailsIsReportedAndClosesTheChain)
{
    const std::string serial = MakeDrive("SN-CHANGEFAIL", 7, kPassword.toStdString(), kHint.toStdString());
    emulator::FaultRule fault;
    fault.action = emulator::FaultAction::CheckCondition;
    fault.opcode = 0x0E;
    store().addFault(serial, fault);
    // Starts true, so the check below proves Through cleared it.
    bool settingsStayed = true;
    const TracedRun traced =
        Run(serial,
            {Through("MyLockerDlg", "Setting"), Through("MyEditDlg", "Change Password", &settingsStayed),
             ChangeForm(kPassword, kNewPassword, kNewHint), Ok(), Leave("MyLockerDlg")},
            {kPassword, kNewPassword, kHint, kNewHint});
    EXPECT_FALSE(settingsStayed) << "the settings window closed with the form";
    const QStringList messages = traced.run.Messages();
    // Exactly one message box, and neither the success text nor the wrong-password text.
    ASSERT_EQ(messages.size(), 1) << Describe(traced.run);
    EXPECT_NE(messages[0], QString("Change password successfully!"));
    EXPECT_NE(messages[0], QString("Password error please try again.\nError time: 1/6"));
    EXPECT_TRUE(traced.trace.contains("Change Password error ,return code = ")) << "traced as a failure";
    // The failed change leaves the old password on the drive.
    EXPECT_TRUE(HasPassword(serial, kPassword.toStdString()));
}

TEST_F(SettingsFlow, DisablingThePasswordLeavesTheDriveOpenToAll)
{
    const std::string serial = MakeDrive("SN-DISABLE", 7, kPassword.toStdString(), kHint.toStdString());
    const TracedRun traced = Run(
        serial,
        {Through("MyLockerDlg", "Setting"), Through("MyEditDlg", "Disable Password"),
         OkOn("If you disable password, the secure data will be not protected.Do you want to continue?"),
         Fill<MyPwdInputDlg>(
             "MyPwdInputDlg", [](MyPwdInputDlg* d) -> std::vector<QLineEdit*> { return {d->_pwdEdit}; },
             {kPassword}, "OK"),
         OkOn("Disable password successfully!"),
         // Without a password the two-LUN drive opens on the settings window.
         Leave("MyEditDlg")},
        {kPassword, kHint});
    // The disable removes the password from the drive.
    EXPECT_FALSE(State(serial).passwordSet());
    EXPECT_EQ(traced.run.status, 0);
}

}  // namespace
