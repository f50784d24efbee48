#pragma once

#include <QByteArray>

// Where the running program file lives, from g_app.appFilePath and g_app.appFile.

// appFilePath + "/" + appFile.
QByteArray ProgramFilePath();

// The drive letter whose file system holds the program file; 0 when it lies on none.
char ProgramDriveLetter();
