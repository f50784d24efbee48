#pragma once

#include <QImage>

// The window pictures. Button strips take the pixels behind each button from these, so a
// 24-bit strip without alpha blends into the window it sits on.
namespace Backgrounds {
QImage Small();                 // 386 x 283, the message, password and progress boxes
QImage Big();                   // 432 x 408, the settings, password and size windows
QImage Main(bool unlocked);     // 491 x 331, the main window, locked or open
}  // namespace Backgrounds
