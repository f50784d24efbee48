// Pulling drives out while the program runs.
#include "tests/app/AppFlowFixture.h"
#include "tests/app/AppSteps.h"

namespace {

class RemovalFlow : public AppFlowFixture {};

TEST_F(RemovalFlow, UnpluggingTheManagedDriveEndsTheProgram)
{
    // The managed drive is unplugged while the main window is open. The one OK step answers the
    // removal notice, and the run must end with status 0.
    const std::string serial = MakeDrive("SN-GONE", 7, "Secret-1");
    const AppRun run = RunProgram({program, serial},
                                  {In("MyLockerDlg", [&](QWidget*) { store().unplug(serial); }), Ok()});
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    EXPECT_EQ(run.Messages(), QStringList{QStringLiteral("Device removed!")}) << Describe(run);
    EXPECT_EQ(run.status, 0);
}

TEST_F(RemovalFlow, UnpluggingTheDriveBehindAnOpenSettingsWindowEndsTheWholeChain)
{
    const std::string serial = MakeDrive("SN-GONE2", 7, "Secret-1");
    const AppRun run = RunProgram({program, serial},
                                  {In("MyLockerDlg", [](QWidget* w) { Click(w, QStringLiteral("Setting")); }),
                                   In("MyEditDlg", [&](QWidget*) { store().unplug(serial); }), Ok()});
    // Only one notice comes and no further window appears, so both windows closed without being
    // answered.
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    EXPECT_EQ(run.Messages(), QStringList{QStringLiteral("Device removed!")}) << Describe(run);
}

TEST_F(RemovalFlow, UnpluggingAnotherDriveChangesNothing)
{
    const std::string managed = MakeDrive("SN-A-STAYS", 7, "Secret-1");
    const std::string other = MakeDrive("SN-B-LEAVES", 7);
    // Only the other drive goes. The main window must neither show a notice nor close on its own,
    // so the step closes it itself.
    const AppRun run = RunProgram({program, managed}, {In("MyLockerDlg", [&](QWidget* w) {
                                      store().unplug(other);
                                      // Time for the notice to arrive and the check to run.
                                      QTest::qWait(1500);
                                      QMetaObject::invokeMethod(w, "reject");
                                  })});
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    EXPECT_TRUE(run.Messages().isEmpty()) << Describe(run);
}

}  // namespace
