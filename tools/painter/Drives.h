#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

// A USB flash drive lying on its side, plug to the left. The plug takes the first
// kPlugColumns columns of a full-size picture; the body with its lamp and key ring the rest.
namespace Drives {
constexpr int kPlugColumns = 68;
// A drive of any size on a transparent ground, scaled from the full-size design.
QImage Drive(QSize size, const QColor& body, const QColor& lamp);
// A full-size drive picture painted over `ground` (same size), plug in columns 0 to 67.
QImage OnGround(const QImage& ground, const QColor& body);
}  // namespace Drives
