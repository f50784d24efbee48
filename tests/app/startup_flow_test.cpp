// Start-up outcomes: no drive, the drive chosen, single instance, copy and relaunch.
#include "app/AppState.h"
#include "app/InstanceLock.h"
#include "tests/app/AppFlowFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

// Adds nothing to AppFlowFixture; it only groups these tests under their own name while they use
// the fixture's program, dir(), MakeDrive, BackupFolder and RunProgram.
class StartupFlow : public AppFlowFixture {};

// The exact text of the refusal. Both refusal tests compare Messages() against it, so a change of
// wording breaks them.
const QString kAlreadyRunning = QStringLiteral("The Application is already running");

// The drive letter the program manages, read while its window is up.
AppStep NoteManagedDrive(char& secure, const char* window = "MyEditDlg")
{
    // The lambda captures secure by reference, so the caller's char must outlive the RunProgram
    // call that runs this step. It copies the letter while the window named by window is up, then
    // closes the dialog through its reject slot.
    return In(window, [&secure](QWidget* w) {
        secure = g_app._targetDriveSec;
        QMetaObject::invokeMethod(w, "reject");
    });
}

TEST_F(StartupFlow, WithoutADriveItSaysDeviceNotFound)
{
    // No MakeDrive call comes first, so no drive exists for any serial. The run must show exactly
    // this one message, report no problems and still end with status 0.
    const AppRun run = RunProgram({program, "SN-ANY"}, {Ok()});
    EXPECT_EQ(run.Messages(), QStringList{QStringLiteral("Device not found")}) << Describe(run);
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    EXPECT_EQ(run.status, 0);
}

TEST_F(StartupFlow, ManagesTheFirstListedDriveOrTheOneItsSerialNames)
{
    MakeDrive("SN-FIRST");
    MakeDrive("SN-SECOND");
    char managed = 0;
    // As a relaunched copy starts: an empty serial, then the original's own arguments.
    AppRun run = RunProgram({program, "", program, ""}, {NoteManagedDrive(managed)});
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    // Index 0 is the drive made first here. The empty serial names no drive, so the first listed
    // one is chosen.
    EXPECT_EQ(managed, g_app._tokens[0].secureLetter);

    run = RunProgram({program, "SN-SECOND"}, {NoteManagedDrive(managed)});
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    EXPECT_EQ(managed, g_app._tokens[1].secureLetter);
    // Without this check, the one before it would also pass if both drives had the same secure
    // letter.
    EXPECT_NE(managed, g_app._tokens[0].secureLetter);

    // "debug" is discounted once; as the first argument it becomes the serial, which
    // names no drive, so the first one is managed.
    run = RunProgram({program, "debug", "SN-SECOND"}, {NoteManagedDrive(managed)});
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    EXPECT_EQ(managed, g_app._tokens[0].secureLetter);
}

TEST_F(StartupFlow, ASecondInstanceForTheSameSerialIsRefusedWhileAnotherSerialRuns)
{
    MakeDrive("SN-A");
    // The test process takes SN-A's lock itself. To the program, an instance for that serial is
    // then already running, and the lock is held until the test ends.
    InstanceLock running("SN-A");
    ASSERT_TRUE(running.TryLock());

    AppRun run = RunProgram({program, "SN-A"}, {Ok()});
    EXPECT_EQ(run.Messages(), QStringList{kAlreadyRunning}) << Describe(run);

    char managed = 0;
    // SN-B names no drive, so the first drive (SN-A) is managed. The held SN-A lock does not stop
    // this start, so the lock is keyed by the serial given on the command line.
    run = RunProgram({program, "SN-B"}, {NoteManagedDrive(managed)});
    EXPECT_TRUE(run.problems.isEmpty()) << Describe(run);
    EXPECT_NE(managed, 0);
}

TEST_F(StartupFlow, AKilledInstanceDoesNotBlockTheNextStart)
{
    // The real program, on the same stand-in drives; it waits at its "Device not found".
    QProcess first;
    // The built binary starts in a process of its own, with the test's device folder and Qt's
    // offscreen platform. Its lock is then held by a process that can be killed outright.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("UDV_EMULATOR_DIR"), QString::fromStdString(dir()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(CORVANE_LOCK_BINARY), {QStringLiteral("SN-CRASH")});
    ASSERT_TRUE(first.waitForStarted());
    InstanceLock probe("SN-CRASH");
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for up to 20 s. While TryLock still succeeds, the first process has not
    // taken its lock yet, so the probe releases it at once so as not to get in that process's way.
    while (probe.TryLock() && waited.elapsed() < 20000) {
        probe.Release();
        QThread::msleep(20);
    }
    // If the loop stopped on the timeout, the probe still holds the lock and the test ends here.
    ASSERT_FALSE(probe.IsHeld()) << "the first instance never took its lock";
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    // SIGKILL gives the process no chance to release its lock. Waiting reaps it before the next
    // start tests the lock.
    first.waitForFinished();

    // No drive was made, so reaching "Device not found" shows that the next start got past the
    // single-instance check despite the killed holder.
    const AppRun run = RunProgram({program, "SN-CRASH"}, {Ok()});
    EXPECT_EQ(run.Messages(), QStringList{QStringLiteral("Device not found")}) << Describe(run);
}

// Waits up to 10 s for the relaunched copy to write "<path>.args", then reads whatever is there as
// local 8-bit text. If the file never appears, reading is still attempted.
QString ReadArguments(const QString& program)
{
    QFile file(program + QStringLiteral(".args"));
    QElapsedTimer waited;
    waited.start();
    while (!file.exists() && waited.elapsed() < 10000) {
        QThread::msleep(20);
    }
    file.open(QIODevice::ReadOnly);
    return QString::fromLocal8Bit(file.readAll());
}

TEST_F(StartupFlow, WithoutArgumentsItCopiesItselfAndStartsTheCopy)
{
    // One round with no arguments and one with "debug" alone. Since "debug" is discounted, both
    // rounds must copy and relaunch.
    for (const char* extra : {"", "debug"}) {
        std::vector<std::string> arguments{program};
        if (*extra != '\0') {
            arguments.emplace_back(extra);
        }
        // No steps are given, and none may be seen: the starting process must open no window and
        // exit with 0.
        const AppRun run = RunProgram(arguments, {});
        EXPECT_EQ(run.exitStatus, 0) << Describe(run);
        EXPECT_TRUE(run.seen.empty()) << Describe(run);

        // The copy sits in BackupFolder() under a fixed name and must be byte-for-byte equal to
        // the program.
        const QString copy = BackupFolder() + QStringLiteral("/corvane-lock");
        QFile original(QString::fromStdString(program)), copied(copy);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly)) << copy.toStdString();
        EXPECT_EQ(copied.readAll(), original.readAll());
        // The copy runs with an empty serial, this program's path and its first argument.
        EXPECT_EQ(ReadArguments(copy),
                  QStringLiteral("[]\n[%1]\n[%2]\n").arg(QString::fromStdString(program), QString::fromLatin1(extra)));
        // Removed so that the next round's ReadArguments waits for a new file rather than reading
        // this one.
        QFile::remove(copy + QStringLiteral(".args"));
    }
}

TEST_F(StartupFlow, ACopyStillRunningFromTheBackupFolderStopsTheRelaunch)
{
    QDir().mkpath(BackupFolder());
    const QString copy = BackupFolder() + QStringLiteral("/corvane-lock");
    // Any executable copied to the copy's path will do. "sleep 60" keeps a process running from
    // that path for as long as the test needs.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
    QProcess running;
    running.start(copy, {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted());

    // With no arguments the program would copy and relaunch. Because a process already runs from
    // the backup path, it must instead report an instance as running.
    const AppRun run = RunProgram({program}, {Ok()});
    running.kill();
    running.waitForFinished();
    EXPECT_EQ(run.Messages(), QStringList{kAlreadyRunning}) << Describe(run);
    // -1 is expected here, unlike the 0 of a normal relaunch.
    EXPECT_EQ(run.exitStatus, -1);
}

}  // namespace
