// The main window against a stand-in drive: login, logout, the hint, the empty-field check and
// the shared drive's logout without a password. Wrong passwords: tests/app/lockout_flow_test.
#include "tests/app/AppSteps.h"
#include "tests/ui/flows/DialogFlowFixture.h"
#include "ui/MyLockerDlg.h"
#include "ui/piImageButton.h"
#include "ui/piPwdEdit.h"

namespace {

// Adds nothing to the fixture; it only names the test suite.
class LockerFlow : public DialogFlowFixture {};

// The password the drives are made with, and the one typed at login.
const QString kPassword = QStringLiteral("Pa55-word");
const QString kHint = QStringLiteral("my cat");

TEST_F(LockerFlow, LoginOpensAndLogoutLocksTheSecureArea)
{
    const std::string serial = MakeDrive("SN-LOCKER", 7, kPassword.toStdString(), kHint.toStdString());
    // Set inside the window step, because the drive is open only between the login and logout
    // steps, while the checks after Run see the state after logout.
    bool openBetween = false;
    const TracedRun traced =
        Run(serial,
            {LoginWith(kPassword), OkOn("Login Successfully!"),
             In("MyLockerDlg",
                [&](QWidget* w) {
                    // A fresh window for the open state: the logout look, the password asked again.
                    auto* dlg = qobject_cast<MyLockerDlg*>(w);
                    // Read while the window is up, once the login's message box has been answered.
                    openBetween = State(serial).security == emulator::kStateOpen;
                    EXPECT_EQ(dlg->_loginBtn->toolTip(), QString("Logout"));
                    // The password field stays usable while open, since this drive asks for the
                    // password again at logout.
                    EXPECT_TRUE(dlg->_pwdEdit->isEnabled());
                    Type(dlg->_pwdEdit, kPassword);
                    Click(w, "Logout");
                }),
             OkOn("Logout Successfully!"), Leave("MyLockerDlg")},
            {kPassword, kHint});
    EXPECT_TRUE(openBetween);
    EXPECT_EQ(State(serial).security, emulator::kStateLocked);
    EXPECT_EQ(traced.run.status, 0);
}

TEST_F(LockerFlow, AnEmptyFieldOnlyAsksForThePassword)
{
    const std::string serial = MakeDrive("SN-EMPTY", 7, kPassword.toStdString());
    bool stayed = false;
    // The click returns once the next step has answered its message box; the window is
    // still up then, and the user leaves it.
    Run(serial, {In("MyLockerDlg",
                    [&stayed](QWidget* w) {
                        // Login with an empty field must leave the window visible; reject then
                        // closes it so the run can end.
                        Click(w, "Login");
                        stayed = w->isVisible();
                        QMetaObject::invokeMethod(w, "reject");
                    }),
                 OkOn("Please enter password!")});
    EXPECT_TRUE(stayed);
    EXPECT_EQ(State(serial).security, emulator::kStateLocked);
    // An empty field does not count as a wrong password, so the fail count stays at 0.
    EXPECT_EQ(State(serial).failCount, 0);
}

TEST_F(LockerFlow, TheHintIsShownAndTheWindowStays)
{
    const std::string serial = MakeDrive("SN-HINT", 7, kPassword.toStdString(), kHint.toStdString());
    bool stayed = false;
    const TracedRun traced = Run(serial,
                                 {In("MyLockerDlg",
                                     [&stayed](QWidget* w) {
                                         Click(w, "Hint");
                                         stayed = w->isVisible();
                                         QMetaObject::invokeMethod(w, "reject");
                                     }),
                                  OkOn("Hint:\n" + kHint)},
                                 {kPassword, kHint});
    EXPECT_TRUE(stayed);
    // Two entries for the two steps given; Describe prints the run when the count differs.
    EXPECT_EQ(traced.run.seen.size(), 2u) << Describe(traced.run);
}

TEST_F(LockerFlow, ASharedDriveLogsOutWithoutThePassword)
{
    const std::string serial = MakeDrive("SN-SHARED", 8, kPassword.toStdString());
    Run(serial, {LoginWith(kPassword), OkOn("Login Successfully!"), In("MyLockerDlg",
                                                                                   [](QWidget* w) {
                                                                                       auto* dlg = qobject_cast<MyLockerDlg*>(w);
                                                                                       // Here the field is disabled while open, so Click
                                                                                       // goes without typing the password, unlike the first
                                                                                       // test.
                                                                                       EXPECT_FALSE(dlg->_pwdEdit->isEnabled());
                                                                                       Click(w, "Logout");
                                                                                   }),
                 OkOn("Logout Successfully!"), Leave("MyLockerDlg")},
        {kPassword});
    EXPECT_EQ(State(serial).security, emulator::kStateLocked);
    // Logging out without the password still leaves the password set on the drive.
    EXPECT_TRUE(HasPassword(serial, kPassword.toStdString()));
}

}  // namespace
