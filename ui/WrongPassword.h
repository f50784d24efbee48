#pragma once

class QWidget;

// After the SDK answered "wrong password": counts the attempt, warns, and resets the device
// once the attempts are used up (over `parent`). True when the device changed (a reset ran),
// so the dialog chain must close.
bool WarnOfWrongPassword(QWidget* parent);
