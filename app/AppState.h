#pragma once

#include "sdk/udv.h"

#include <atomic>
#include <cstdint>

// The process-wide record of the managed device and of the program's own location. One
// instance with static storage, zeroed at start, never freed. The GUI thread fills it; the
// reset and resize workers read it while the GUI thread waits in their progress dialog.
struct MyAppState {
    char _serial[136];                // managed device's serial (argument, or read from the device)
    char appFilePath[4096];           // folder of the running program file, local 8-bit encoding
    char appFile[128];                // file name of the running program
    std::int32_t _iApSize;            // program file size in MB, rounded down
    std::uint32_t _sdkVersion;        // from UDV_InitAPI
    char _apVersion[104];             // application version text
    UDV_TokenListEntry _tokens[16];   // the last device listing
    char _targetDriveSec;             // secure letter; 0 when the device has none
    char _targetDrivePub;             // public letter, or the AP letter without a public one
    char _targetDriveDefault;         // the letter every SDK call goes to
    UDV_DeviceInfo _deviceInfo;       // the last record read for the managed device
    std::int32_t _deviceMode;         // device type code of the record
    std::int32_t _havePassword;       // 1 when a password is set
    std::int32_t _logon;              // 1 when the secure area is open
    std::uint32_t _unitSize;          // allocation unit in sectors, rounded up to 30720 at least
    std::uint8_t _writeProtect;       // write-protect byte
    // Written by the reset worker as well as the GUI thread.
    std::atomic<bool> _deviceCheckEnabled;      // the removal watch is armed
    std::atomic<std::int32_t> _deviceChanged;   // an action changed the device: close the dialog chain

    // Back to the zeroed record of a process that has just started.
    void Reset();
};

// The application state; its fields carry the names the dialogs and the shell use.
extern MyAppState g_app;

