#pragma once

#include <QString>

// Reads the password hint of the managed device (at most 32 bytes, up to the first zero
// byte, in the local 8-bit encoding) into `hint`. Returns the SDK's result code; `hint` is
// left empty when the read fails.
int ReadDeviceHint(QString& hint);
