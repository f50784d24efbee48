#pragma once

#include <QColor>
#include <QLinearGradient>

// A top-to-bottom gradient from `top` at y0 to `bottom` at y1.
inline QLinearGradient Vertical(const QColor& top, const QColor& bottom, qreal y0, qreal y1)
{
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}
