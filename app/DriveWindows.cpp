#include "app/MyAppUtil.h"
#include "platform/Platform.h"

bool CloseDriveWindows(const platform::TopLevelWindow& window, char letter)
{
    const QChar drive = QChar::fromLatin1(letter);
    const QString root = QString(drive) + QStringLiteral(":\\");           // "E:\" : the drive's folder window
    const QString labelled = QStringLiteral("(") + drive + QLatin1Char(':');  // "SECURE (E:)"
    const QString title = QString::fromStdU16String(window.title.substr(0, 259));
    if (title.isEmpty()) {
        return true;
    }
    if (title.contains(root, Qt::CaseInsensitive) || title.contains(labelled, Qt::CaseInsensitive)) {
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
