// Host tools run with an argument vector: no shell, a missing tool is an answer, not a crash.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/emulated/HostDriveFiles.h"
#include "platform/emulated/ToolRunner.h"

namespace {

using platform::emulated::runTool;

TEST(ToolRunner, ArgumentsReachTheToolAsTheyAre)
{
    // The text is full of shell syntax; printf gets it as one argument and prints it back
    // unchanged, which only happens when no shell parses it.
    const std::string text = "$(touch /tmp/never) `id` 'q' \"d\" ; | & *";
    const auto run = runTool("printf", {"%s|%s", text, "two words"}, {}, /*captureOut=*/true);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, text + "|two words");
}

TEST(ToolRunner, EnvironmentStandardErrorAndExitCode)
{
    // The third argument is the tool's environment, here LC_ALL; standard output and standard
    // error are captured apart.
    const auto run = runTool("sh", {"-c", "printf %s \"$LC_ALL\"; echo oops >&2; exit 3"}, {"LC_ALL=C.UTF-8"}, true);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "C.UTF-8");
    EXPECT_EQ(run.err, "oops\n");
}

TEST(ToolRunner, MissingToolAndTimeout)
{
    const auto missing = runTool("corvane-no-such-tool", {});
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.startError, ENOENT);
    // findTool takes bare names only and returns an empty path for anything with a directory part.
    EXPECT_TRUE(platform::emulated::findTool("../bin/sh").empty());  // names only, no paths
    EXPECT_FALSE(platform::emulated::findTool("mkfs.ntfs").empty());  // found in sbin

    // With a one-second timeout the ten-second sleep is stopped: it counts as started and timed
    // out, with exit code -1.
    const auto slow = runTool("sleep", {"10"}, {}, false, /*timeoutSeconds=*/1);
    EXPECT_TRUE(slow.started);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_EQ(slow.exitCode, -1);
}

TEST(ToolRunner, DriveFileNames)
{
    std::string name;
    EXPECT_EQ(platform::emulated::driveFileName("corvane-lock", name), 0);
    EXPECT_EQ(platform::emulated::driveFileName("Caf\xC3\xA9 notes.txt", name), 0);
    EXPECT_EQ(platform::emulated::driveFileName("-starts-with-dash", name), 0);
    // Empty names, "..", and names with a colon or a newline give 87; a name with a slash gives 3.
    EXPECT_EQ(platform::emulated::driveFileName("", name), 87);
    EXPECT_EQ(platform::emulated::driveFileName("..", name), 87);
    EXPECT_EQ(platform::emulated::driveFileName("a:b", name), 87);
    EXPECT_EQ(platform::emulated::driveFileName("a\nb", name), 87);
    EXPECT_EQ(platform::emulated::driveFileName("dir/x", name), 3);
}

}  // namespace
