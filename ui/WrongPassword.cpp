/*
 * Clears the device-change flag, runs the shared warning and reports whether the flag was set
 * again.
 */
#include "ui/WrongPassword.h"

#include "app/MyAppUtil.h"

bool WarnOfWrongPassword(QWidget* parent)
{
    g_app._deviceChanged = 0;
    _DoPasswordWarning(parent);
    return g_app._deviceChanged != 0;
}
