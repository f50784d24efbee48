#include "app/MyAppUtil.h"
#include "platform/Platform.h"

namespace {

// Whether the title shows the folder a drive is mounted on (a file manager on a host whose
// drives are folders): the whole path, not the start of a longer name.
bool showsMountPath(const QString& title, const QString& mount)
{
    if (!mount.startsWith(QLatin1Char('/')) || mount.size() < 2) {
        return false;  // no folder of its own, or the root of everything
    }
    for (qsizetype at = title.indexOf(mount); at >= 0; at = title.indexOf(mount, at + 1)) {
        const qsizetype end = at + mount.size();
        if (end == title.size() || title[end] == QLatin1Char('/') || !(title[end].isLetterOrNumber() ||
                                                                       title[end] == QLatin1Char('_') ||
                                                                       title[end] == QLatin1Char('-') ||
                                                                       title[end] == QLatin1Char('.'))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool CloseDriveWindows(const platform::TopLevelWindow& window, char letter)
{
    const QChar drive = QChar::fromLatin1(letter);
    const QString root = QString(drive) + QStringLiteral(":\\");           // "E:\" : the drive's folder window
    const QString labelled = QStringLiteral("(") + drive + QLatin1Char(':');  // "SECURE (E:)"
    const QString title = QString::fromStdU16String(window.title.substr(0, 259));
    if (title.isEmpty()) {
        return true;
    }
    const QString mount = QString::fromStdString(platform::current().drives().mountPath(letter));
    if (title.contains(root, Qt::CaseInsensitive) || title.contains(labelled, Qt::CaseInsensitive) ||
        showsMountPath(title, mount)) {
        platform::current().desktop().closeWindow(window.id);
    }
    return true;
}

void EnumDriveWindows(char letter)
{
    if (letter == 0) {
        return;
    }
    for (const platform::TopLevelWindow& window : platform::current().desktop().topLevelWindows()) {
        if (!CloseDriveWindows(window, letter)) {
            break;
        }
    }
}

void CloseDeviceWindows()
{
    EnumDriveWindows(g_app._targetDriveSec);
    if (g_app._targetDrivePub != g_app._targetDriveSec) {
        EnumDriveWindows(g_app._targetDrivePub);
    }
}
