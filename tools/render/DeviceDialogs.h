#pragma once

class QDir;

// Writes the main window, the settings window, the password form and the size dialog in
// each state they show, with the application state filled in for each (no device needed).
bool RenderDeviceDialogs(const QDir& out);
