/*
 * Reads the hint into a zeroed fixed buffer, converts it only on success, and wipes the buffer
 * before returning the SDK's result.
 */
#include "ui/DeviceHint.h"

#include "app/MyAppUtil.h"

#include <algorithm>

int ReadDeviceHint(QString& hint)
{
    constexpr int kHintBytes = 32;
    char buffer[kHintBytes] = {};
    const int result = UDV_GetPassword_Hint(g_app._targetDriveDefault, buffer, kHintBytes);
    hint = result == UDV_OK ? QString::fromLocal8Bit(TextUpToZero(buffer, kHintBytes)) : QString();
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    return result;
}
