// Wrong passwords through the main window, up to the reset of the drive.
#include "app/AppState.h"
#include "tests/app/AppFlowFixture.h"
#include "tests/app/AppSteps.h"
#include "tests/sdk/flows/LunFileSystem.h"

#include <algorithm>

namespace {

// The fixture gives each test fresh runtime and data folders and its own program file.
class LockoutFlow : public AppFlowFixture {};

QString Attempts(int count)
{
    // This is the message box text after each wrong try, counted out of 6.
    return QStringLiteral("Password error please try again.\nError time: %1/6").arg(count);
}

TEST_F(LockoutFlow, EachWrongPasswordIsCountedAndTheLastTryIsAnnounced)
{
    const std::string serial = MakeDrive("SN-LOCK", 7, "Secret-1", "my hint");
    std::vector<AppStep> steps;
    // Each wrong login brings one message box, answered with OK. After five tries the main window
    // is left, so no sixth try resets the drive.
    for (int i = 0; i < 5; ++i) {
        steps.push_back(LoginWith(QStringLiteral("Wrong-%1").arg(i)));
        steps.push_back(Ok());
    }
    steps.push_back(Leave("MyLockerDlg"));
    const AppRun run = RunProgram({program, serial}, std::move(steps));
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    const QStringList expected{Attempts(1), Attempts(2), Attempts(3), Attempts(4),
                               Attempts(5) + QStringLiteral("\nIf next password fails, the disk will be formatted.")};
    EXPECT_EQ(run.Messages(), expected) << Describe(run);
    // Five failures are counted on the drive, but the password is kept.
    EXPECT_EQ(State(serial).failCount, 5);
    EXPECT_TRUE(HasPassword(serial, "Secret-1"));
}

TEST_F(LockoutFlow, TheSixthWrongPasswordResetsAMode7Drive)
{
    // The drive starts at five failures, so this one wrong login is the sixth.
    const std::string serial = MakeDrive("SN-RESET7", 7, "Secret-1", "my hint", 5);
    const AppRun run = RunProgram({program, serial},
                                  {LoginWith(QStringLiteral("Wrong")), Ok(), WaitFor("MyProgressDlg"), Ok(),
                                   Leave("MyEditDlg")});
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    EXPECT_EQ(run.Messages(), (QStringList{kResetWarning, QStringLiteral("Device reset finished!")})) << Describe(run);
    const emulator::ControllerState s = State(serial);
    EXPECT_FALSE(s.passwordSet());
    EXPECT_EQ(s.failCount, 0);
    // After the reset, the secure LUN must hold a file system that passes fsck and is labelled
    // SECURE.
    const LunFileSystem secure = InspectLun(store(), serial, 0);
    EXPECT_EQ(secure.fsck.exitCode, 0) << secure.fsck.output;
    EXPECT_EQ(secure.label, "SECURE");
}

TEST_F(LockoutFlow, AMode8DriveGetsTheDefaultPasswordBack)
{
    // The same reset on a mode-8 drive returns to the main window. The new default password from
    // the message becomes both the password and the hint, and the drive is locked.
    const std::string serial = MakeDrive("SN-RESET8", 8, "Secret-1", "my hint", 5);
    const AppRun run = RunProgram({program, serial},
                                  {LoginWith(QStringLiteral("Wrong")), Ok(), WaitFor("MyProgressDlg"), Ok(),
                                   Leave("MyLockerDlg")});
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    EXPECT_EQ(run.Messages(),
              (QStringList{kResetWarning, QStringLiteral("Device reset finished!\n\nDefault password: 9748")}))
        << Describe(run);
    EXPECT_TRUE(HasPassword(serial, "9748"));
    EXPECT_EQ(Hint(serial), "9748");
    EXPECT_EQ(State(serial).security, emulator::kStateLocked);
    // The program was copied onto the secure side while it was open.
    const std::string copy = WhileOpen(g_app._targetDriveDefault, "9748", [&] { return FileOnLun(serial, 0, "corvane-lock"); });
    EXPECT_EQ(copy, ProgramBytes());
}

TEST_F(LockoutFlow, ADriveAlreadyAtTheMaximumIsResetAtOnce)
{
    // A count already at six needs no login step. The reset warning appears at once at start-up.
    const std::string serial = MakeDrive("SN-ATMAX", 7, "Secret-1", "", 6);
    const AppRun run = RunProgram({program, serial}, {Ok(), WaitFor("MyProgressDlg"), Ok(), Leave("MyEditDlg")});
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    EXPECT_EQ(run.Messages(), (QStringList{kResetWarning, QStringLiteral("Device reset finished!")})) << Describe(run);
    EXPECT_FALSE(State(serial).passwordSet());
}

TEST_F(LockoutFlow, AFailedResetEndsTheProgramAfterItsMessage)
{
    const std::string serial = MakeDrive("SN-RESETFAIL", 7, "Secret-1", "", 6);
    emulator::FaultRule rule;
    // The drive answers with ResultC0 for the next 100 commands, so the reset cannot finish.
    rule.action = emulator::FaultAction::ResultC0;
    rule.times = 100;
    store().addFault(serial, rule);
    const AppRun run = RunProgram({program, serial}, {Ok(), WaitFor("MyProgressDlg"), Ok()});
    // An empty problems list means no settings window followed the error message. The program
    // ended with status 0.
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    const QStringList messages = run.Messages();
    ASSERT_EQ(messages.size(), 2) << Describe(run);
    EXPECT_EQ(messages[0], kResetWarning);
    EXPECT_NE(messages[1], QStringLiteral("Device reset finished!"));
    EXPECT_EQ(run.status, 0);
}

}  // namespace
