/*
 * Checks three parts of the platform layer: that backends are built by name, that ScopedPlatform
 * swaps the current platform only for its scope, and that LocalMutexes give a named mutex to one
 * handle at a time. The tests share no state beyond platform::current(), which the second test
 * leaves as it found it.
 */
#include <gtest/gtest.h>

#include "platform/OsError.h"
#include "platform/Platform.h"
#include "platform/null/NullPlatform.h"

namespace {

// Only the names "emulated", "linux" and "null" are expected to build a backend here. "windows"
// must give nullptr.
TEST(Backend, KnownNamesBuildTheirBackend)
{
    auto emulated = platform::makeBackend("emulated");
    ASSERT_NE(emulated, nullptr);
    EXPECT_STREQ(emulated->name(), "emulated");
    auto real = platform::makeBackend("linux");
    ASSERT_NE(real, nullptr);
    EXPECT_STREQ(real->name(), "linux");
    auto null = platform::makeBackend("null");
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->drives().logicalDrives(), 0u);
    EXPECT_EQ(platform::makeBackend("windows"), nullptr);
}

// The scope must restore the earlier platform on exit. While the scope is open, the null platform
// fails a volume open with kFileNotFound.
TEST(Backend, ScopedPlatformReplacesAndRestores)
{
    platform::Platform& before = platform::current();
    platform::NullPlatform replacement;
    {
        platform::ScopedPlatform scoped(replacement);
        EXPECT_EQ(&platform::current(), &replacement);
        int osError = 0;
        EXPECT_EQ(platform::current().volumes().open('E', 0, 0, 0, osError), platform::kInvalidHandle);
        EXPECT_EQ(osError, platform::oserr::kFileNotFound);
    }
    EXPECT_EQ(&platform::current(), &before);
}

// Both handles name the mutex "dev", so b must time out while a owns it. b gets it once a releases
// it, and closing b while it owns the mutex frees it for a again.
TEST(LocalMutexes, OneOwnerAtATime)
{
    platform::LocalMutexes mutexes;
    int osError = 0;
    auto a = mutexes.create("dev", osError);
    auto b = mutexes.create("dev", osError);
    EXPECT_EQ(mutexes.wait(a, 0), platform::WaitResult::Signalled);
    EXPECT_EQ(mutexes.wait(b, 10), platform::WaitResult::TimedOut);
    mutexes.release(a);
    EXPECT_EQ(mutexes.wait(b, 0), platform::WaitResult::Signalled);
    mutexes.close(b);
    EXPECT_EQ(mutexes.wait(a, 0), platform::WaitResult::Signalled);
    mutexes.close(a);
}

}  // namespace
