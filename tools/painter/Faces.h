#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>

class QPainter;

// The look of a button face in one of its three states.
enum class Look { Normal, Hover, Pressed };

namespace Faces {
// A raised rounded face tinted by `base`: hover adds a blue halo, pressed sinks and darkens.
void Button(QPainter& p, const QRectF& face, qreal radius, Look look, const QColor& base);
// How far the symbol on a face moves when it is pressed.
qreal PressOffset(Look look);
// A light inset panel in a window's body, where texts and fields sit.
void Panel(QPainter& p, const QRectF& rect);
// A frameless window picture: rounded outline with transparent corners, a dark title band
// with the product name, a grey body and a blue band at the bottom from `bandTop` on.
QImage Window(QSize size, int titleHeight, int bandTop);
}  // namespace Faces
