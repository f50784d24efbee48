// Operations on one device from two programs at once: the second waits for the first to
// end instead of acting between its state read and its last status read.
#include <chrono>
#include <functional>
#include <string>

#include "tests/sdk/flows/FlowFixture.h"
#include "tests/sdk/flows/HookedHost.h"
#include "tests/sdk/flows/Intruder.h"

namespace {

enum class Start { NoPassword, LoggedOut, LoggedIn };

class DeviceLockFlow : public FlowFixture {};

TEST_P(DeviceLockFlow, ASecondProgramWaitsForTheOperationUnderway)
{
    using Operation = std::function<int(char drive)>;
    const Operation login = [](char drive) { return UDV_Login(drive, "pw", 2); };
    const Operation logout = [](char drive) { return UDV_Logout(drive, "pw", 2, 0); };
    const Operation listing = [&](char) {
        int result = 0;
        list(result);
        return result;
    };
    const Operation information = [](char drive) {
        UDV_DeviceInfo info{};
        info.size = 299;
        return UDV_GetDeviceInfo(drive, &info);
    };
    struct Case {
        const char* name;
        std::uint8_t type;
        Start start;
        Operation first;
        std::uint8_t hookOpcode;  // the first one's command before which the second one starts
        Operation second;
        int firstResult, secondResult;
        std::uint8_t finalState;
    };
    const Case cases[] = {
        // Without the lock the second login opens the drive and the first one's submit,
        // the same command, locks it again.
        {"two logins", 7, Start::LoggedOut, login, 0x0E, login, UDV_OK, UDV_ERR_ALREADY_LOGGED_IN, emulator::kStateOpen},
        // The listing has the volume open while it asks the drive: the logout could not lock it.
        {"a logout during a listing", 7, Start::LoggedIn, listing, 0x12, logout, UDV_OK, UDV_OK, emulator::kStateLocked},
        // The login holds the shared volume locked: the information could not read a page.
        {"information during a login", 8, Start::LoggedOut, login, 0x0E, information, UDV_OK, UDV_OK,
         emulator::kStateOpen},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string serial = plug(smallDrive(c.type, "SN-LOCK-" + std::to_string(n++)));
        list();
        const char drive = letter(serial, 0);
        if (c.start != Start::NoPassword) {
            ASSERT_EQ(UDV_SetPassword_Hint(drive, "pw", 2, nullptr, 0, 0, nullptr, 0), UDV_OK);
            if (c.start == Start::LoggedOut) {
                ASSERT_EQ(UDV_Logout(drive, c.type == 8 ? nullptr : "pw", c.type == 8 ? 0 : 2, 0), UDV_OK);
            }
        }

        Intruder second([&] { return c.second(drive); });
        HookedHost hooked(host);
        platform::ScopedPlatform scoped(hooked);
        hooked.hookBefore(c.hookOpcode, drive, [&] {
            second.go();
            // Time enough for the whole second operation, had it not to wait.
            second.endsWithin(std::chrono::milliseconds(1000));
        });
        EXPECT_EQ(c.first(drive), c.firstResult);
        EXPECT_TRUE(hooked.hookRan());
        EXPECT_EQ(second.result(), c.secondResult);
        EXPECT_EQ(state(serial).security, c.finalState);
        store().remove(serial);
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, DeviceLockFlow, ::testing::Values(Transport::PassThrough), transportName);

}  // namespace
