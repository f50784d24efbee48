// The offer to format a large secure area as NTFS after a reset.
#include "app/AppState.h"
#include "tests/app/AppFlowFixture.h"
#include "tests/app/AppSteps.h"

namespace {

// The question is asked after a reset when the secure area may be formatted as NTFS.
const QString kNtfsQuestion = QStringLiteral(
    "If you like your partition(s) to be convert to NTFS format (capacity > 13GB only), press OK. Otherwise, press "
    "Cancel.");

// 14 GiB of flash: the secure area of a shared drive is above 13 GiB.
constexpr std::uint32_t kLargeMiB = 14 * 1024 + 64;
// 8 GiB: below.
constexpr std::uint32_t kSmallMiB = 8 * 1024;

std::vector<AppStep> ResetSteps(bool asked)
{
    // The steps are a wrong sixth login, OK on the reset warning, and the progress window. When
    // asked is true, an extra OK answers the NTFS question before the finished message, and that
    // OK selects NTFS.
    std::vector<AppStep> steps{LoginWith(QStringLiteral("Wrong")), Ok(), WaitFor("MyProgressDlg")};
    if (asked) {
        steps.push_back(Ok());
    }
    steps.push_back(Ok());
    steps.push_back(Leave("MyLockerDlg"));
    return steps;
}

class NtfsFlow : public AppFlowFixture {};

TEST_F(NtfsFlow, ALargeSecureAreaAnsweredOkBecomesNtfsWithTheProgramOnIt)
{
    // The drive is mode 8, already at five failures, and sized so its secure area is above 13 GiB.
    const std::string serial = MakeDrive("SN-NTFS", 8, "Secret-1", "", 5, kLargeMiB);
    const AppRun run = RunProgram({program, serial}, ResetSteps(true));
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    // The three messages are the reset warning, the NTFS question and the finished message.
    ASSERT_EQ(run.Messages().size(), 3) << Describe(run);
    EXPECT_EQ(run.Messages()[1], kNtfsQuestion);
    const char letter = g_app._targetDriveDefault;
    std::string fileSystem;
    // Answering OK leaves NTFS on LUN 0 with the program copied byte for byte. The label is still
    // SECURE.
    const std::string copy = WhileOpen(letter, "9748", [&] { return FileOnLun(serial, 0, "corvane-lock", &fileSystem); });
    EXPECT_EQ(fileSystem, "NTFS");
    EXPECT_EQ(copy, ProgramBytes());
    EXPECT_EQ(WhileOpen(letter, "9748", [&] { return NtfsLabel(serial, 0); }), "SECURE");
}

TEST_F(NtfsFlow, ASmallSecureAreaIsNotAsked)
{
    // With 8 GiB the question never comes, and the secure area stays FAT.
    const std::string serial = MakeDrive("SN-NTFS-SMALL", 8, "Secret-1", "", 5, kSmallMiB);
    const AppRun run = RunProgram({program, serial}, ResetSteps(false));
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    EXPECT_FALSE(run.Messages().contains(kNtfsQuestion));
    std::string fileSystem;
    WhileOpen(g_app._targetDriveDefault, "9748", [&] { return FileOnLun(serial, 0, "corvane-lock", &fileSystem); });
    EXPECT_EQ(fileSystem, "FAT");
}

class NtfsFlowHid : public AppFlowFixture {
protected:
    // The fixture is built with administrator set to false, which these tests run as HID mode.
    NtfsFlowHid() : AppFlowFixture(false) {}
};

TEST_F(NtfsFlowHid, HidModeIsNeverAsked)
{
    const std::string serial = MakeDrive("SN-NTFS-HID", 8, "Secret-1", "", 5, kLargeMiB);
    const AppRun run = RunProgram({program, serial}, ResetSteps(false));
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    EXPECT_FALSE(run.Messages().contains(kNtfsQuestion));
    // The reset itself still completes and announces the default password.
    EXPECT_EQ(run.Messages().last(), QStringLiteral("Device reset finished!\n\nDefault password: 9748"));
}

}  // namespace
