#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Symbols drawn on the buttons and backgrounds. Each fills the square `box` it is given
// and leaves the painter's state as it found it.
namespace Glyphs {
void Tick(QPainter& p, const QRectF& box);
void Cross(QPainter& p, const QRectF& box);
void SmallCross(QPainter& p, const QRectF& box, const QColor& colour);
void Key(QPainter& p, const QRectF& box);
void NoKey(QPainter& p, const QRectF& box);
void SizeSplit(QPainter& p, const QRectF& box);
void Padlock(QPainter& p, const QRectF& box, bool open, const QColor& body);
void Gear(QPainter& p, const QRectF& box);
void Bulb(QPainter& p, const QRectF& box);
void Power(QPainter& p, const QRectF& box);
void Info(QPainter& p, const QRectF& box);
void Arrow(QPainter& p, const QRectF& box, const QColor& colour);
void Shield(QPainter& p, const QRectF& box, const QColor& colour);
}  // namespace Glyphs
