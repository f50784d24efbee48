// Measuring and copying the program file on the host.
#include "app/MyAppUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <sys/stat.h>

namespace {

class ProgramCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        g_app.Reset();
    }
    // Makes the program file `name` of `bytes` bytes in the temporary folder and points
    // the application state at it.
    QString MakeProgram(const char* name, qint64 bytes)
    {
        const QString path = _dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray content(bytes, '\0');
        for (qint64 i = 0; i < bytes; ++i) {
            content[i] = static_cast<char>((i * 7 + 3) & 0xff);
        }
        file.write(content);
        file.close();
        std::strcpy(g_app.appFilePath, QFile::encodeName(_dir.path()).constData());
        std::strcpy(g_app.appFile, name);
        return path;
    }
    QTemporaryDir _dir;
};

TEST_F(ProgramCopyTest, SizeIsInWholeMegabytesRoundedDown)
{
    const struct {
        qint64 bytes;
        int mb;
    } cases[] = {{1048575, 0}, {1048576, 1}, {3 * 1048576 - 1, 2}};
    for (const auto& c : cases) {
        MakeProgram("corvane-lock", c.bytes);
        EXPECT_EQ(_GetAppSize(), c.mb) << c.bytes;
    }
}

TEST_F(ProgramCopyTest, CopyIsByteForByteAndWritableFromAReadOnlySource)
{
    const QString source = MakeProgram("corvane-lock", 70000);   // not a multiple of the block
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0444), 0);
    QTemporaryDir target;
    // An older copy is replaced.
    QFile old(target.filePath(QStringLiteral("corvane-lock")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(200000, 'x'));
    old.close();

    ASSERT_TRUE(CopyAppToFolder(QFile::encodeName(target.path())));
    QFile in(source), out(target.filePath(QStringLiteral("corvane-lock")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), in.readAll());
    EXPECT_TRUE(QFileInfo(out).permissions() & QFileDevice::WriteOwner);
}

TEST_F(ProgramCopyTest, MissingSourceOrFolderFails)
{
    MakeProgram("corvane-lock", 10);
    EXPECT_FALSE(CopyAppToFolder(QFile::encodeName(_dir.filePath(QStringLiteral("no-such-folder")))));
    std::strcpy(g_app.appFile, "not-there");
    EXPECT_FALSE(CopyAppToFolder(QFile::encodeName(_dir.path())));
}

TEST_F(ProgramCopyTest, ARunningCopyCannotBeReplaced)
{
    // A copy that runs from the target folder keeps its file: the copy fails, as the
    // start-up expects when a relaunched copy still runs.
    QTemporaryDir target;
    const QString running = target.filePath(QStringLiteral("corvane-lock"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), running));
    QProcess process;
    process.start(running, {QStringLiteral("30")});
    ASSERT_TRUE(process.waitForStarted());
    MakeProgram("corvane-lock", 5000);
    EXPECT_FALSE(CopyAppToFolder(QFile::encodeName(target.path())));
    process.kill();
    process.waitForFinished();
    EXPECT_TRUE(CopyAppToFolder(QFile::encodeName(target.path())));
}

}  // namespace
