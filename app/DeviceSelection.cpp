/*
 * Finds the managed device among the listed ones and fills g_app with its drive letters and its
 * state. _ListTokens fills g_app._tokens. _UpdateDevice then picks one entry, by the serial from
 * the command line or by the serial of the drive the program runs from. It then reads that entry's
 * device information, unit size and write protection in that order and stops at the first failure.
 * ReadDeviceInfo prepares each record the same way before the SDK fills it.
 */
#include "app/MyAppUtil.h"
#include "app/ProgramLocation.h"
#include "sdk/core/DebugLog.h"

#include <cstring>

int _ListTokens(UDV_TokenListEntry* entries, std::uint32_t* count)
{
    // Each of the 16 slots is zeroed and stamped with its own size before the SDK writes to it.
    for (int i = 0; i < 16; ++i) {
        std::memset(&entries[i], 0, sizeof entries[i]);
        entries[i].size = sizeof(UDV_TokenListEntry);
    }
    *count = 16;
    DebugLog("UDV_ListTokens\n");
    const int result = UDV_ListTokens(entries, count, nullptr, nullptr, 0);
    DebugLog("UDV_ListTokens[%d], pdwTokenListInfoSize=%d\n", result, static_cast<int>(*count));
    return result;
}

namespace {

// Zeroes the record and sets its size field before the SDK call; returns the SDK's result code.
int ReadDeviceInfo(char letter, UDV_DeviceInfo& info)
{
    std::memset(&info, 0, sizeof info);
    info.size = sizeof(UDV_DeviceInfo);
    return UDV_GetDeviceInfo(letter, &info);
}

}  // namespace

int _UpdateDevice(int* failedResult)
{
    std::uint32_t count = 0;
    const int listed = _ListTokens(g_app._tokens, &count);
    // A failed listing and an empty listing both count as no device.
    if (listed != 0 || count == 0) {
        DebugLog("device not found\n");
        return 1;
    }

    std::uint32_t selected = 0;
    if (g_app._serial[0] != '\0') {
        // The command line named a device: find it by serial; without a match the first one stays.
        for (std::uint32_t i = 0; i < count; ++i) {
            // The letter written here serves only for the comparison; it is overwritten again
            // after the selection.
            g_app._targetDrivePub = g_app._tokens[i].driveLetters[0];
            DebugLog("Compare serial with _targetDriv[%c]\n", g_app._targetDrivePub);
            const int r = ReadDeviceInfo(g_app._targetDrivePub, g_app._deviceInfo);
            DebugLog("UDV_GetDeviceInfo[%d] line:[%s][%d]\n", r, __func__, __LINE__);
            DebugLog("check token[%d], serial[%s]\n", static_cast<int>(i), g_app._deviceInfo.serialNumber);
            // The comparison stops at the length of the device's serial field, so a longer
            // command-line serial can still match on that prefix.
            if (std::strncmp(g_app._deviceInfo.serialNumber, g_app._serial, sizeof g_app._deviceInfo.serialNumber) == 0) {
                selected = i;
                DebugLog("found token[%d]\n", static_cast<int>(i));
                break;
            }
        }
    } else {
        // No serial given: take the serial of the drive the program runs from.
        const int r = ReadDeviceInfo(ProgramDriveLetter(), g_app._deviceInfo);
        DebugLog("UDV_GetDeviceInfo[%d] line:[%s][%d]\n", r, __func__, __LINE__);
        static_assert(sizeof g_app._serial > sizeof g_app._deviceInfo.serialNumber);
        // Copies the whole field, then adds a terminator at its end, so a serial that fills the
        // field is still terminated in _serial.
        std::memcpy(g_app._serial, g_app._deviceInfo.serialNumber, sizeof g_app._deviceInfo.serialNumber);
        g_app._serial[sizeof g_app._deviceInfo.serialNumber] = '\0';
        DebugLog("serial[%s]\n", g_app._serial);
    }

    // When no serial matched, selected is still 0 and the first listed device is used.
    const UDV_TokenListEntry& entry = g_app._tokens[selected];
    g_app._targetDriveSec = entry.secureLetter;
    g_app._targetDrivePub = entry.publicLetter != 0 ? entry.publicLetter : entry.apLetter;
    // Example: secure E, public F gives E as the default; no secure letter and public F gives F.
    g_app._targetDriveDefault = g_app._targetDriveSec != 0 ? g_app._targetDriveSec : g_app._targetDrivePub;
    DebugLog("_targetDriveSec[%c]\n", g_app._targetDriveSec);
    DebugLog("_targetDrivePub[%c]\n", g_app._targetDrivePub);
    DebugLog("_targetDriveDefault[%c]\n", g_app._targetDriveDefault);

    int r = ReadDeviceInfo(g_app._targetDriveDefault, g_app._deviceInfo);
    DebugLog("UDV_GetDeviceInfo[%d] line:[%s][%d]\n", r, __func__, __LINE__);
    // The mode, password and logon fields are updated only from a record that was read
    // successfully.
    if (r != 0) {
        *failedResult = r;
        return 2;
    }
    g_app._deviceMode = static_cast<std::int32_t>(g_app._deviceInfo.deviceType);
    g_app._havePassword = static_cast<std::int32_t>(g_app._deviceInfo.passwordSet);
    g_app._logon = static_cast<std::int32_t>(g_app._deviceInfo.loggedIn);
    DebugLog("_deviceMode[%d],_havePassword[%d],_logon[%d] \n", g_app._deviceMode, g_app._havePassword, g_app._logon);

    g_app._unitSize = 0;
    r = UDV_GetUnitSize(g_app._targetDriveDefault, &g_app._unitSize);
    DebugLog("UDV_GetUnitSize[%d] line:[%s][%d]\n", r, __func__, __LINE__);
    DebugLog("Uunisize=[%d]\n", static_cast<int>(g_app._unitSize));
    if (r != 0) {
        *failedResult = r;
        return 3;
    }

    r = UDV_GetWriteProtect(g_app._targetDriveDefault, &g_app._writeProtect);
    DebugLog("UDV_GetWriteProtect[%d] line:[%s][%d][%u]\n", r, __func__, __LINE__, g_app._writeProtect);
    if (r != 0) {
        *failedResult = r;
        return 5;
    }

    // A unit below 30720 sectors (15 MB) grows to its smallest multiple that reaches it.
    constexpr std::uint32_t kMinimumUnit = 30720;
    // Example: a unit of 4096 gives (30720 + 4095) / 4096 = 8, and 8 × 4096 = 32768. A unit of 0
    // stays 0.
    if (g_app._unitSize > 0 && g_app._unitSize < kMinimumUnit) {
        g_app._unitSize = (kMinimumUnit + g_app._unitSize - 1) / g_app._unitSize * g_app._unitSize;
    }
    return 0;
}
