#pragma once
// The application shell's operations that the dialogs call: device selection, the login
// state, result texts, the wrong-password lockout and reset, the program copy, the drive
// windows and the NTFS step. Everything addresses the managed device of g_app.

#include "app/AppState.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QWidget;
namespace platform {
struct TopLevelWindow;
}

// Lists the devices (at most 16) into `entries`; `count` is the room in, the number listed
// out. The SDK's result code.
int _ListTokens(UDV_TokenListEntry* entries, std::uint32_t* count);

// Lists the devices, selects the managed one and fills g_app. 0 on success, 1 when no device
// is listed, 2, 3 or 5 when reading the device information, the unit size or the write
// protection failed; then `failedResult` holds that call's result code.
int _UpdateDevice(int* failedResult);

// Logs the secure area in (wantLogin) or out with `password`; 0 when it already is.
int _FixUSBStatus(const QByteArray& password, bool wantLogin);

// The translated text for an SDK result code.
QString ResultText(int code);

// After a wrong password (result 56): shows the attempt count with a warning before the
// last one, or resets the device when the last attempt is used. 1 when a reset was started
// and failed (its message was shown), else 0. The caller clears _deviceChanged first.
int _DoPasswordWarning(QWidget* parent);

// Resets the device after too many wrong passwords: warning, progress with the worker,
// optional NTFS. Returns 1 when a step failed (its message was shown), else 0;
// `defaultPasswordSet` tells whether the default password was written.
int _DoDeviceReset(QWidget* parent, bool* defaultPasswordSet);

// The password a device reset writes (a build setting), and the texts that tell it.
QByteArray DefaultPassword();
QString DefaultPasswordLine();   // tr("Default password: 9748") with the value that is set

// Size of the running program file in MB, rounded down.
int _GetAppSize();
// Copies the running program file into `folder` (8-bit path) under its own name.
bool CopyAppToFolder(const QByteArray& folder);
// Byte copy of one file in blocks of 256 bytes; the copy gets mode 0777.
bool CopyFileBytes(const char* source, const char* destination);
// Waits (about 20 s at most) until the drive is mounted, then copies the program into its root.
void _CopyAppFile(char letter);

// Asks a top-level window to close when its title shows the drive ("E:\" or "(E:"), or the
// folder the drive is mounted on where the host gives drives folders of their own.
// Returns true so that an enumeration goes on.
bool CloseDriveWindows(const platform::TopLevelWindow& window, char letter);
// Runs CloseDriveWindows over every top-level window of the desktop.
void EnumDriveWindows(char letter);
// Closes the windows of the secure drive, then of the public drive when it differs.
void CloseDeviceWindows();

// Formats (or converts) the drive as NTFS with the system tool and waits for it.
void FormatNTFS(char letter, const QString& label);

// A pause on the platform's clock (virtual in tests).
void AppSleep(std::uint32_t ms);

// The first `size` bytes of `buffer` up to its first zero byte, as 8-bit text.
QByteArray TextUpToZero(const char* buffer, int size);

// Ends the program at once with `status` (no destructor runs). Tests install a handler that
// records the status and quits the event loops instead.
void AppExit(int status);
using AppExitHandler = void (*)(int status);
void SetAppExitHandler(AppExitHandler handler);   // nullptr: back to std::exit
