/*
 * Turns a drive into NTFS by running a system tool and logging its exit code and OS error. No
 * result is returned.
 */
#include "app/MyAppUtil.h"
#include "platform/Platform.h"
#include "sdk/core/DebugLog.h"

void FormatNTFS(char letter, const QString& label)
{
    DebugLog(" FormatNTFS %c\n", letter);
    platform::OsVersion version;
    const bool known = platform::current().rights().osVersion(version);
    std::string tool;
    std::string parameters;
    // Convert runs only when the version is known and is 5.1. Otherwise, including when the
    // version cannot be read, a quick format runs with 64K units and the given label.
    if (known && version.major == 5 && version.minor == 1) {
        // The oldest systems convert in place; the label is not used.
        DebugLog(" FormatNTFS -->XP\n");
        tool = "convert";
        parameters = std::string(1, letter) + ": /X /FS:NTFS";
    } else {
        DebugLog("ShellExecuteEx\n");
        tool = "format";
        parameters = std::string(1, letter) + ": /v:" + label.toLocal8Bit().toStdString() +
                     " /X /Q /A:64K /FS:NTFS /backup";
    }
    int osError = 0;
    const int exitCode = platform::current().desktop().runSystemTool(tool, parameters, osError);
    DebugLog("%s exit[%d] error[%d]\n", tool.c_str(), exitCode, osError);
    DebugLog("NTFS OK\n");
}
