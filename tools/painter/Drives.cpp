/*
 * Paints a USB flash drive. Paint draws the whole design on a 239 x 98 grid: shadow, metal plug,
 * body outline with a key-ring hole, gloss, collar and status lamp. Drive scales that grid onto a
 * transparent image of any size with any lamp colour. OnGround paints it unscaled over a given
 * ground with the lamp in Palette::tick. Later steps in Paint cover earlier ones, so their order
 * sets what shows on top.
 */
#include "tools/painter/Drives.h"

#include "tools/painter/Gradient.h"
#include "tools/painter/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Drive divides the target size by these to map the grid onto the image.
constexpr qreal kDesignWidth = 239;
constexpr qreal kDesignHeight = 98;

// The design on a 239 x 98 grid: plug from column 3 to 67, body from 68 to 235.
void Paint(QPainter& p, const QColor& body, const QColor& lamp)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Shadow under the whole drive.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    // Drawn first so the plug and body sit on top of the shadow.
    p.drawRoundedRect(QRectF(8, 84, 226, 8), 4, 4);

    // Plug: a metal shell with two square windows.
    const QRectF shell(3, 28, 66, 42);
    p.setPen(QPen(Palette::metal.darker(175), 1.5));
    QLinearGradient metal(0, shell.top(), 0, shell.bottom());
    metal.setColorAt(0, Palette::metal.lighter(118));
    metal.setColorAt(0.45, Palette::metal);
    metal.setColorAt(0.55, Palette::metal.darker(112));
    metal.setColorAt(1, Palette::metal.lighter(105));
    p.setBrush(metal);
    p.drawRoundedRect(shell, 3, 3);
    p.setBrush(Palette::ink);
    p.drawRect(QRectF(16, 38, 11, 8));
    p.drawRect(QRectF(40, 38, 11, 8));
    p.setBrush(QColor(0xf2, 0xf2, 0xee));
    p.drawRect(QRectF(8, 54, 54, 10));

    // Body with a collar where the plug enters it.
    QPainterPath shape;
    shape.moveTo(68, 12);
    shape.lineTo(212, 12);
    // Rounds only the right-hand corners, with radius 24; the left edge stays straight where the
    // collar meets the plug.
    shape.quadTo(236, 12, 236, 36);
    shape.lineTo(236, 62);
    shape.quadTo(236, 86, 212, 86);
    shape.lineTo(68, 86);
    shape.closeSubpath();
    QPainterPath ring;
    ring.addEllipse(QPointF(219, 49), 6, 6);
    // Cutting the ring out of the path leaves a real hole, so the ground shows through at (219,
    // 49) with radius 6.
    shape = shape.subtracted(ring);
    p.setPen(QPen(body.darker(220), 1.5));
    p.setBrush(Vertical(body.lighter(145), body.darker(125), 12, 86));
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(QColor(255, 255, 255, 95), QColor(255, 255, 255, 0), 14, 44));
    p.drawRoundedRect(QRectF(82, 15, 124, 28), 10, 10);
    p.setBrush(Vertical(body.darker(140), body.darker(190), 12, 86));
    // The collar is painted over the body's left end, from column 68 to 78.
    p.drawRect(QRectF(68, 12, 10, 74));

    // Status lamp.
    QRadialGradient light(QPointF(192, 68), 6);
    light.setColorAt(0, lamp.lighter(170));
    light.setColorAt(1, lamp);
    p.setBrush(light);
    p.setPen(QPen(lamp.darker(160), 1));
    p.drawEllipse(QPointF(192, 68), 4.5, 4.5);
}

}  // namespace

namespace Drives {

QImage Drive(QSize size, const QColor& body, const QColor& lamp)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // For the 160 x 66 drive in the main window, the scale is about 0.669 x 0.673, so the shape
    // stays nearly in proportion.
    p.scale(size.width() / kDesignWidth, size.height() / kDesignHeight);
    Paint(p, body, lamp);
    return image;
}

QImage OnGround(const QImage& ground, const QColor& body)
{
    // No scaling is applied here, so the ground should be the full 239 x 98 for the design to fill
    // it.
    QImage image = ground.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    Paint(p, body, Palette::tick);
    return image;
}

}  // namespace Drives
