/*
 * Handles the program file and its copy onto the device. ProgramFilePath joins the folder and name
 * kept in g_app. ProgramDriveLetter and _GetAppSize locate and measure the program file.
 * _CopyAppFile waits for the drive's mount path, then CopyAppToFolder removes any old copy and
 * CopyFileBytes writes the new one through the platform's file writer.
 */
#include "app/MyAppUtil.h"
#include "app/ProgramLocation.h"
#include "platform/OsError.h"
#include "platform/Platform.h"
#include "sdk/core/DebugLog.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Maps the platform's OS error codes to log texts; every other code reads as an input/output
// error.
const char* OsErrorText(int osError)
{
    switch (osError) {
    case platform::oserr::kFileNotFound: return "No such file or directory";
    case platform::oserr::kPathNotFound: return "The path or drive cannot be reached";
    case platform::oserr::kAccessDenied: return "Permission denied";
    case platform::oserr::kSharingViolation: return "The file is in use by another program";
    default: return "Input/output error";
    }
}

}  // namespace

void AppSleep(std::uint32_t ms)
{
    platform::current().clock().pause(ms);
}

// Never reads past `size`, even when the buffer holds no zero byte.
QByteArray TextUpToZero(const char* buffer, int size)
{
    int n = 0;
    while (n < size && buffer[n] != '\0') {
        ++n;
    }
    return QByteArray(buffer, n);
}

QByteArray ProgramFilePath()
{
    return QByteArray(g_app.appFilePath) + '/' + QByteArray(g_app.appFile);
}

char ProgramDriveLetter()
{
    // A drive whose file system is reached by a folder of the host holds the program when
    // the program's path lies inside that folder.
    const QString program = QFileInfo(QString::fromLocal8Bit(ProgramFilePath())).absoluteFilePath();
    platform::Drives& drives = platform::current().drives();
    const std::uint32_t present = drives.logicalDrives();
    // Bit i of the mask stands for the letter 'A' + i.
    for (int i = 0; i < 26; ++i) {
        if ((present & (1u << i)) == 0) {
            continue;
        }
        const char letter = static_cast<char>('A' + i);
        const QString mount = QString::fromStdString(drives.mountPath(letter));
        // Drives without a folder of their own are skipped.
        if (mount.isEmpty() || !mount.startsWith(QLatin1Char('/'))) {
            continue;
        }
        // The trailing slash keeps "/media/usb" from matching a program in "/media/usb2".
        const QString folder = mount.endsWith(QLatin1Char('/')) ? mount : mount + QLatin1Char('/');
        if (program.startsWith(folder)) {
            return letter;
        }
    }
    return 0;
}

int _GetAppSize()
{
    const QByteArray path = ProgramFilePath();
    DebugLog("SourceFolder [%s]\n", path.constData());
    const qint64 bytes = QFileInfo(QString::fromLocal8Bit(path)).size();
    // Integer division rounds down: 5767168 bytes give 5 MB; a missing file gives 0.
    return static_cast<int>(bytes / 1024 / 1024);
}

bool CopyAppToFolder(const QByteArray& folder)
{
    const QByteArray source = ProgramFilePath();
    const QByteArray destination = folder + '/' + QByteArray(g_app.appFile);
    DebugLog("CopyFile [%s]\n", source.constData());
    DebugLog("\t to[%s]\n", destination.constData());
    // Removing the old copy first means the new file is created fresh.
    platform::current().files().remove(destination.toStdString());   // a failure shows when writing
    return CopyFileBytes(source.constData(), destination.constData());
}

bool CopyFileBytes(const char* source, const char* destination)
{
    // fclose runs on every return once the source is open.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(source, "rb"), &std::fclose);
    if (!in) {
        DebugLog("Error opening source file %s\n", std::strerror(errno));
        return false;
    }
    platform::Files& files = platform::current().files();
    int osError = 0;
    std::unique_ptr<platform::FileWriter> out = files.openWrite(destination, osError);
    if (!out) {
        DebugLog("Error opening destant file %s\n", OsErrorText(osError));
        return false;
    }
    DebugLog("Copy file %s to %s\n", source, destination);
    DebugLog("fseek SEEK_SET\n");
    std::fseek(in.get(), 0, SEEK_SET);
    DebugLog("fseek SEEK_SET OK\n");

    unsigned char block[256];
    std::size_t n = std::fread(block, 1, sizeof block, in.get());
    while (n > 0) {
        const std::size_t written = out->write(std::span<const std::uint8_t>(block, n));
        out->flush();
        // A short write ends the copy with false.
        if (written < n) {
            return false;
        }
        n = std::fread(block, 1, sizeof block, in.get());
    }
    in.reset();
    // The file is complete only once the writer has closed it (a drive's file system
    // receives it then).
    if (out->close() != 0) {
        DebugLog("Error writing destant file %s\n", destination);
        return false;
    }

    // Octal 0777 is 511 in decimal.
    const unsigned mode = static_cast<unsigned>(std::strtoul("0777", nullptr, 8));
    DebugLog("i %d\n", static_cast<int>(mode));
    // A mode failure is only logged; the copy still counts as done.
    if (const int r = files.setMode(destination, mode); r != 0) {
        if (r == platform::oserr::kInvalidParameter) {
            DebugLog("Invalid parameter to chmod.\n");
        } else {
            DebugLog("Unexpected error in chmod. %d\n", r);
        }
    }
    AppSleep(1000);
    return true;
}

void _CopyAppFile(char letter)
{
    DebugLog("_CopyAppFile:[%s][%d]\n", __func__, __LINE__);
    char mountPath[256] = {};
    int answer = UDV_ERR_NOT_MOUNTED;
    // Each check uses 300 ms of the 20000 ms budget. The loop goes on while the budget is not
    // below 0, so there are at most 67 checks, about 20.1 s, with a pause even after the last one.
    int budget = 20000;
    do {
        DebugLog("%s : %d(%d %s)\n", __func__, __LINE__, letter, mountPath);
        // 255 leaves room in the 256-byte buffer for the terminator.
        answer = CheckMountPath(letter, mountPath, 255);
        DebugLog("%s : %d\n", __func__, __LINE__);
        AppSleep(300);
        budget -= 300;
    } while (budget >= 0 && answer == UDV_ERR_NOT_MOUNTED);

    // A timeout and any other error from the check both end without copying.
    if (answer != 0) {
        DebugLog("timeout check mountPath :[%s][%d]\n", __func__, __LINE__);
        return;
    }
    const bool copied = CopyAppToFolder(QByteArray(mountPath));
    DebugLog("_CopyAppFile copy to [%s] >> %d\n", mountPath, copied ? 1 : 0);
}
