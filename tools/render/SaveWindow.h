#pragma once

class QDir;
class QString;
class QWidget;

// Writes the window as a screen shows it (cut to its shape) to OUT/NAME.png.
bool SaveWindow(QWidget& window, const QDir& out, const QString& name);
