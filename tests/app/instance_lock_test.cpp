// The single-instance lock: one holder per key, safe file names, gone with a killed holder.
#include "app/InstanceLock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_runtime.isValid());
        // Lock files are placed under XDG_RUNTIME_DIR. This points it at a fresh owner-only folder
        // for each test, before any lock is made.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(_runtime.path()));
        QFile::setPermissions(_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QTemporaryDir _runtime;
};

TEST_F(InstanceLockTest, OneHolderPerKeyAndKeysApart)
{
    InstanceLock first("SN-A");
    InstanceLock second("SN-A");
    InstanceLock other("SN-B");
    ASSERT_TRUE(first.TryLock());
    // A second object with the same key is refused even in the same process. Only Release on the
    // first frees it.
    EXPECT_FALSE(second.TryLock());
    EXPECT_TRUE(other.TryLock());
    first.Release();
    EXPECT_TRUE(second.TryLock());
}

TEST_F(InstanceLockTest, AnyKeyGivesAFileInsideTheRuntimeFolder)
{
    // The keys include separators, dot names, a 300-character key and an ordinary one. Each must
    // map to a distinct file directly inside the runtime folder, and each must still be lockable.
    const QByteArray keys[] = {"/", "..", "../../etc/passwd", "a/b", ".", QByteArray(300, 'x'), "1b4bacd6-5365"};
    QStringList names;
    for (const QByteArray& key : keys) {
        const QFileInfo file(InstanceLock::PathForKey(key));
        EXPECT_EQ(file.absolutePath(), QDir(_runtime.path()).absolutePath()) << key.constData();
        EXPECT_FALSE(names.contains(file.fileName())) << key.constData();
        names << file.fileName();
        InstanceLock lock(key);
        EXPECT_TRUE(lock.TryLock()) << key.constData();
    }
}

TEST_F(InstanceLockTest, AKilledHolderDoesNotBlockTheNextStart)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child takes the lock, reports the result through the pipe, and then waits until it is
    // killed, so it never releases the lock itself.
    if (child == 0) {
        InstanceLock held("SN-CRASH");
        const char answer = held.TryLock() ? 'y' : 'n';
        (void)::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    // This blocking read keeps the parent from trying the lock before the child holds it.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    InstanceLock mine("SN-CRASH");
    EXPECT_FALSE(mine.TryLock());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(mine.TryLock());
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
