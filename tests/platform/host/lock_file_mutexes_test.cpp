// Named mutexes of the emulated host: shared between processes, given up when their owner dies.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host/LockFileMutexes.h"
#include "tests/support/TempDir.h"

namespace {

using platform::WaitResult;
using platform::LockFileMutexes;

// Tests LockFileMutexes, named mutexes backed by lock files in a temporary folder. Two instances
// on the same folder stand for two processes. A forked child that exits while owning a mutex shows
// that the next waiter gets Abandoned. lockPath is checked for escaping mutex names into single
// file names. make creates a handle and expects it to be valid with no OS error.
class Mutexes : public ::testing::Test {
protected:

    platform::OsHandle make(LockFileMutexes& m, const std::string& name = kName)
    {
        int osError = 0;
        const auto h = m.create(name, osError);
        EXPECT_NE(h, platform::kInvalidHandle);
        EXPECT_EQ(osError, 0);
        return h;
    }

    static constexpr const char* kName = "hid#vid_3c7a&pid_eec1#7&SN0001&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    testsupport::TempDir folder{"mutexes"};
    std::string dir = folder.string();
};

TEST_F(Mutexes, OneOwnerAtATimeAcrossHolders)
{
    LockFileMutexes first(dir), second(dir);  // as two processes would have them
    const auto a = make(first), b = make(second);
    EXPECT_EQ(first.wait(a, 1000), WaitResult::Signalled);
    EXPECT_EQ(first.wait(a, 0), WaitResult::Signalled);  // the owner may wait again
    EXPECT_EQ(second.wait(b, 20), WaitResult::TimedOut);
    first.release(a);
    EXPECT_EQ(second.wait(b, 20), WaitResult::TimedOut);  // still owned once
    first.release(a);
    EXPECT_EQ(second.wait(b, 1000), WaitResult::Signalled);
    // Closing an owned handle gives the mutex up.
    second.close(b);
    EXPECT_EQ(first.wait(a, 1000), WaitResult::Signalled);
    first.release(a);
    // A second release after ownership has ended has no effect.
    first.release(a);  // harmless when not owned

    // Another name is another mutex.
    const auto other = make(second, "other");
    EXPECT_EQ(first.wait(a, 1000), WaitResult::Signalled);
    // A different name gives an independent mutex, so both can be owned at once.
    EXPECT_EQ(second.wait(other, 20), WaitResult::Signalled);
}

TEST_F(Mutexes, AnOwnerThatDiesLeavesItAbandoned)
{
    // The owned pipe lets the child tell the parent it holds the mutex. The die pipe lets the
    // parent tell the child when to exit.
    int owned[2], die[2];
    ASSERT_EQ(::pipe(owned), 0);
    ASSERT_EQ(::pipe(die), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LockFileMutexes mine(dir);
        int osError = 0;
        const auto h = mine.create(kName, osError);
        const bool got = mine.wait(h, 1000) == WaitResult::Signalled;
        char c = got ? 'y' : 'n';
        [[maybe_unused]] auto w = ::write(owned[1], &c, 1);
        [[maybe_unused]] auto r = ::read(die[0], &c, 1);
        ::_exit(0);  // dies without releasing
    }
    char c = 0;
    ASSERT_EQ(::read(owned[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    LockFileMutexes mine(dir);
    const auto h = make(mine);
    // While the child still owns the mutex, the parent's wait times out.
    EXPECT_EQ(mine.wait(h, 30), WaitResult::TimedOut);
    ASSERT_EQ(::write(die[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Once the child has been reaped, the wait succeeds as Abandoned, and the parent becomes the
    // owner.
    EXPECT_EQ(mine.wait(h, 1000), WaitResult::Abandoned);
    mine.release(h);
    EXPECT_EQ(mine.wait(h, 1000), WaitResult::Signalled);  // released properly this time
    for (int fd : {owned[0], owned[1], die[0], die[1]})
        ::close(fd);
}

TEST_F(Mutexes, TheLockFileIsNamedAfterTheMutex)
{
    LockFileMutexes m(dir);
    EXPECT_EQ(m.lockPath(kName), dir + "/" + kName + ".lock");
    // Slashes and backslashes are percent-escaped, so any name maps to one file directly inside
    // dir.
    EXPECT_EQ(m.lockPath("a/b\\c"), dir + "/a%2Fb%5Cc.lock");
    // A leading dot is escaped, so ".." cannot refer to the parent folder.
    EXPECT_EQ(m.lockPath(".."), dir + "/%2E..lock");
    make(m);
    // create makes the lock file at the path that lockPath gives.
    EXPECT_TRUE(std::filesystem::exists(m.lockPath(kName)));
}

}  // namespace
