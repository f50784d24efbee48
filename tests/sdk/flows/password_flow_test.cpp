/*
 * Takes the SDK's password calls through their states on emulated drives: set, logout, login,
 * change, disable, the counter of wrong tries, hint limits and logout without a password. Results
 * are checked as SDK return codes and in the emulator's controller state. Some tests also read the
 * command journal to see which blocks reached the drive. Type-7 drives have a secure and a public
 * LUN, while type-8 drives share one LUN and log out with no password, which is why several calls
 * branch on the type.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/Platform.h"
#include "tests/sdk/flows/FlowFixture.h"

namespace {

class Passwords : public FlowFixture {
protected:
    // Reads the wrong-try counter through UDV_GetStatus and checks along the way that the maximum
    // is 6.
    std::uint32_t attempts(char drive)
    {
        std::uint8_t lock = 0;
        std::uint32_t count = 0, maximum = 0;
        EXPECT_EQ(UDV_GetStatus(drive, &lock, &count, &maximum), UDV_OK);
        EXPECT_EQ(maximum, 6u);
        return count;
    }
    // Reads the hint into a 32-byte buffer and keeps at most length bytes, because the hint may
    // fill the buffer with no NUL.
    std::string hint(char drive, std::uint32_t length = 32)
    {
        char buffer[32] = {};
        EXPECT_EQ(UDV_GetPassword_Hint(drive, buffer, length), UDV_OK);
        return std::string(buffer, strnlen(buffer, length));
    }
};

// The life of a user, on a two-LUN drive and on a shared one.
TEST_P(Passwords, UsersLife)
{
    for (std::uint8_t type : {7, 8}) {
        SCOPED_TRACE(type == 7 ? "two LUNs" : "shared");
        const std::string serial = plug(smallDrive(type, "SN-LIFE-" + std::to_string(type)));
        list();
        // The type-7 drive is used through its public letter, LUN 1; the shared drive has only LUN
        // 0.
        const char drive = letter(serial, type == 7 ? 1 : 0);
        const bool shared = type == 8;
        // The shared drive's logout takes no password; the two-LUN drive's logout needs the
        // current one.
        auto logout = [&](const char* pw) {
            return shared ? UDV_Logout(drive, nullptr, 0, 0) : UDV_Logout(drive, pw, std::strlen(pw), 0);
        };

        ASSERT_EQ(UDV_SetPassword_Hint(drive, "first#1", 7, "my cat", 6, 0, nullptr, 0), UDV_OK);
        EXPECT_EQ(state(serial).security, emulator::kStateOpen);
        ASSERT_EQ(logout("first#1"), UDV_OK);
        EXPECT_EQ(state(serial).security, emulator::kStateLocked);
        // A second logout is refused rather than repeated.
        EXPECT_EQ(logout("first#1"), UDV_ERR_ALREADY_LOGGED_OUT);
        EXPECT_EQ(hint(drive), "my cat");
        ASSERT_EQ(UDV_Login(drive, "first#1", 7), UDV_OK);
        EXPECT_EQ(UDV_Login(drive, "first#1", 7), UDV_ERR_ALREADY_LOGGED_IN);
        ASSERT_EQ(UDV_ChangePassword_Hint(drive, "first#1", 7, "second~2", 8, "new hint", 8), UDV_OK);
        EXPECT_EQ(hint(drive), "new hint");
        ASSERT_EQ(logout("second~2"), UDV_OK);
        // Each wrong login adds one, so after try i the counter reads i: five tries in all, still
        // below the maximum of 6.
        for (int i = 1; i <= 5; ++i) {
            EXPECT_EQ(UDV_Login(drive, "first#1", 7), UDV_ERR_WRONG_PASSWORD);
            EXPECT_EQ(attempts(drive), static_cast<std::uint32_t>(i));
        }
        ASSERT_EQ(UDV_Login(drive, "second~2", 8), UDV_OK);
        EXPECT_EQ(attempts(drive), 0u) << "a right password ends the run of wrong ones";
        ASSERT_EQ(UDV_DisablePassword(drive, "second~2", 8), UDV_OK);
        EXPECT_FALSE(state(serial).passwordSet());
        // Once the password is disabled, login has nothing to check against.
        EXPECT_EQ(UDV_Login(drive, "second~2", 8), UDV_ERR_NO_PASSWORD);
        store().remove(serial);
    }
}

TEST_P(Passwords, CounterEndsTheTries)
{
    const std::string serial = plug(smallDrive(7));
    list();
    const char drive = letter(serial, 1);
    ASSERT_EQ(UDV_SetPassword_Hint(drive, "right", 5, nullptr, 0, 0, nullptr, 0), UDV_OK);
    ASSERT_EQ(UDV_Logout(drive, "right", 5, 0), UDV_OK);
    // Five failures are set directly, so one more wrong login brings the counter to the maximum of
    // 6.
    store().modifyState(serial, [](emulator::ControllerState& s) { s.failCount = 5; });
    EXPECT_EQ(UDV_Login(drive, "wrong", 5), UDV_ERR_WRONG_PASSWORD);
    EXPECT_EQ(state(serial).failCount, 6);
    // Clearing the journal leaves only the refused calls below in it.
    clearJournal(serial);
    EXPECT_EQ(UDV_Login(drive, "right", 5), UDV_ERR_ATTEMPTS_EXHAUSTED);
    EXPECT_EQ(UDV_DisablePassword(drive, "right", 5), UDV_ERR_ATTEMPTS_EXHAUSTED);
    EXPECT_EQ(UDV_ChangePassword_Hint(drive, "right", 5, "other", 5, nullptr, 0), UDV_ERR_ATTEMPTS_EXHAUSTED);
    // Blocks that start with "0e" carry passwords; none may appear once the tries have run out.
    for (const auto& block : journalBlocks(serial))
        EXPECT_NE(block.substr(0, 2), "0e") << "no password is sent once the tries are used up";
    EXPECT_EQ(state(serial).security, emulator::kStateLocked);
}

TEST_P(Passwords, WrongOldPasswordCountsToo)
{
    const std::string serial = plug(smallDrive(7));
    list();
    const char drive = letter(serial, 0);
    ASSERT_EQ(UDV_SetPassword_Hint(drive, "right", 5, nullptr, 0, 0, nullptr, 0), UDV_OK);
    // Each of these three calls checks the old password and counts one wrong try, bringing the
    // counter to 3, while the drive stays open.
    EXPECT_EQ(UDV_ChangePassword_Hint(drive, "wrong", 5, "other", 5, nullptr, 0), UDV_ERR_WRONG_PASSWORD);
    EXPECT_EQ(UDV_DisablePassword(drive, "wrong", 5), UDV_ERR_WRONG_PASSWORD);
    EXPECT_EQ(UDV_Logout(drive, "wrong", 5, 0), UDV_ERR_WRONG_PASSWORD);
    EXPECT_EQ(state(serial).failCount, 3);
    EXPECT_EQ(state(serial).security, emulator::kStateOpen);
    // A second password cannot be set over the first.
    EXPECT_EQ(UDV_SetPassword_Hint(drive, "again", 5, nullptr, 0, 0, nullptr, 0), UDV_ERR_PASSWORD_EXISTS);
}

TEST_P(Passwords, HintLimits)
{
    const std::string serial = plug(smallDrive(7));
    list();
    const char drive = letter(serial, 0);
    const std::string full(32, 'h'), tooLong(33, 'h');
    // A hint is at most 32 bytes: 33 is refused and 32 is kept whole.
    EXPECT_EQ(UDV_SetPassword_Hint(drive, "pw", 2, tooLong.data(), 33, 0, nullptr, 0), UDV_ERR_PARAMETER);
    ASSERT_EQ(UDV_SetPassword_Hint(drive, "pw", 2, full.data(), 32, 0, nullptr, 0), UDV_OK);
    EXPECT_EQ(hint(drive), full);
    // A shorter buffer length returns only the first bytes, 10 here.
    EXPECT_EQ(hint(drive, 10), full.substr(0, 10));
    EXPECT_EQ(UDV_ChangePassword_Hint(drive, "pw", 2, "pw2", 3, tooLong.data(), 33), UDV_ERR_PARAMETER);
}

TEST_P(Passwords, LogoutWithoutPasswordSendsAnEmptyBlock)
{
    auto config = smallDrive(7);
    config.logoutWithoutPassword = true;
    const std::string serial = plug(config);
    list();
    const char drive = letter(serial, 0);
    std::uint8_t flag = 0;
    // The drive reports that it supports logout without a password.
    EXPECT_EQ(UDV_Support_Logout_NonPW(drive, &flag), UDV_OK);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(UDV_SetPassword_Hint(drive, "pw", 2, nullptr, 0, 0, nullptr, 0), UDV_OK);
    clearJournal(serial);
    // The given password is ignored, and logout succeeds with any text.
    EXPECT_EQ(UDV_Logout(drive, "ignored", 7, 0), UDV_OK);
    EXPECT_EQ(state(serial).security, emulator::kStateLocked);
    const auto blocks = journalBlocks(serial);
    bool statusAfterSubmit = false, submitted = false;
    // Looks for the submit block "0e 00 00" and for any status read "0d 00 00 00 08" sent after
    // it.
    for (const auto& block : blocks) {
        if (block.rfind("0e 00 00", 0) == 0)
            submitted = true;
        else if (submitted && block.rfind("0d 00 00 00 08", 0) == 0)
            statusAfterSubmit = true;
    }
    EXPECT_TRUE(submitted);
    EXPECT_FALSE(statusAfterSubmit) << "the state is not read back after a no-password logout";
    const std::string seventeen(17, 'x');
    EXPECT_EQ(UDV_Logout(drive, seventeen.data(), 17, 0), UDV_ERR_ALREADY_LOGGED_OUT)
        << "the length is dropped when no password is needed";

    auto plain = smallDrive(8, "SN-SHARED");
    const std::string shared = plug(plain);
    list();
    const char sharedDrive = letter(shared, 0);
    ASSERT_EQ(UDV_SetPassword_Hint(sharedDrive, "pw", 2, nullptr, 0, 0, nullptr, 0), UDV_OK);
    EXPECT_EQ(UDV_Logout(sharedDrive, seventeen.data(), 17, 0), UDV_ERR_PARAMETER)
        << "more than fits the password block is refused";
    // A non-zero length with no password is refused as well.
    EXPECT_EQ(UDV_Logout(sharedDrive, nullptr, 4, 0), UDV_ERR_PARAMETER);
}

TEST_P(Passwords, VolumeInUseGivesDeviceInUse)
{
    const std::string serial = plug(smallDrive(8));
    list();
    const char drive = letter(serial, 0);
    ASSERT_EQ(UDV_SetPassword_Hint(drive, "pw", 2, nullptr, 0, 0, nullptr, 0), UDV_OK);
    ASSERT_EQ(UDV_Logout(drive, nullptr, 0, 0), UDV_OK);

    // Another program keeps the volume open: it cannot be locked.
    int osError = 0;
    auto& volumes = platform::current().volumes();
    const auto held = volumes.open(drive, platform::access::kGenericRead, platform::access::kShareRead, 0, osError);
    ASSERT_NE(held, platform::kInvalidHandle);
    // Over HID the login takes no volume, so the open handle does not block it.
    if (hid()) {
        // Without administrator rights the login does not take the volume.
        EXPECT_EQ(UDV_Login(drive, "pw", 2), UDV_OK);
        volumes.close(held);
        return;
    }
    if (testsupport::kStandInOverLinux)
        GTEST_SKIP() << "Linux keeps no one from taking a volume exclusively that others hold open without O_EXCL";
    const auto before = host.clock().nowMs();
    EXPECT_EQ(UDV_Login(drive, "pw", 2), UDV_ERR_DEVICE_IN_USE);
    // The refusal comes only after at least 6 s of retries, and the drive stays locked.
    EXPECT_GE(host.clock().nowMs() - before, 6000u);
    EXPECT_EQ(state(serial).security, emulator::kStateLocked);
    volumes.close(held);
    // Once the handle is closed, the same login goes through.
    EXPECT_EQ(UDV_Login(drive, "pw", 2), UDV_OK);
}

TEST_P(Passwords, SetPasswordWithEraseFormatsTheSecureArea)
{
    const std::string serial = plug(smallDrive(7));
    list();
    const char secure = letter(serial, 0);
    // The trailing arguments ask for the secure area to be formatted with label "SECURE" while the
    // password is set.
    ASSERT_EQ(UDV_SetPassword_Hint(secure, "pw", 2, "h", 1, 1, "SECURE", 1), UDV_OK);
    EXPECT_EQ(state(serial).security, emulator::kStateOpen);
    char path[64] = {};
    // The formatted area is mounted, and the returned path matches the platform's mount path for
    // that letter.
    EXPECT_EQ(CheckMountPath(secure, path, sizeof path), UDV_OK);
    EXPECT_EQ(std::string(path), platform::current().drives().mountPath(secure));
    EXPECT_NE(path[0], '\0');
}

TEST_P(Passwords, PasswordsNeverReachTheTrace)
{
    const std::string serial = plug(smallDrive(7));
    ::testing::internal::CaptureStdout();
    // Stdout is already being captured, so the listing's trace is read too.
    list();
    const char drive = letter(serial, 1);
    // Results are not checked here; the test only looks at what the trace and the journal contain.
    UDV_SetPassword_Hint(drive, "Tr4ceMe!", 8, "HintText", 8, 0, nullptr, 0);
    UDV_Logout(drive, "Tr4ceMe!", 8, 0);
    UDV_Login(drive, "Wr0ngPw?", 8);
    UDV_Login(drive, "Tr4ceMe!", 8);
    UDV_ChangePassword_Hint(drive, "Tr4ceMe!", 8, "N3wPass*", 8, nullptr, 0);
    UDV_DisablePassword(drive, "N3wPass*", 8);
    const std::string trace = ::testing::internal::GetCapturedStdout();
    for (const char* secret : {"Tr4ceMe!", "Wr0ngPw?", "N3wPass*", "HintText"})
        EXPECT_EQ(trace.find(secret), std::string::npos) << secret;
    // The journal is searched for the three passwords; the hint is searched for only in the trace.
    const std::string journal = emulator::readJournal(store().journalPath(serial)).dump();
    for (const char* secret : {"Tr4ceMe!", "Wr0ngPw?", "N3wPass*"})
        EXPECT_EQ(journal.find(secret), std::string::npos) << secret;
}

INSTANTIATE_TEST_SUITE_P(Transports, Passwords, ::testing::Values(Transport::PassThrough, Transport::Hid), transportName);

}  // namespace
