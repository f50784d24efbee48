/*
 * Draws vector symbols, each designed on a 100 x 100 grid. A Grid guard at the top of each
 * function saves the painter, turns on antialiasing and maps the grid onto the largest centred
 * square in the box. It restores everything when it goes out of scope, so extra transforms such as
 * Key's rotation never leak to the caller. Strokes use round caps and joins, and RimmedPath layers
 * a dark wide rim, the main line and a thin highlight so a symbol reads on any face. Colours come
 * from Palette, and vertical fills from Vertical in grid units.
 */
#include "tools/painter/Glyphs.h"

#include "tools/painter/Gradient.h"
#include "tools/painter/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Every symbol is designed on a 100 x 100 grid; this maps the grid onto the box.
class Grid {
public:
    // For a 200 x 100 box the side is 100, so the grid is moved to (50, 0) and drawn at scale 1,
    // centred across the width.
    Grid(QPainter& p, const QRectF& box) : _p(p)
    {
        _p.save();
        _p.setRenderHint(QPainter::Antialiasing);
        const qreal side = qMin(box.width(), box.height());
        _p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
        _p.scale(side / 100.0, side / 100.0);
    }
    // Restoring here undoes the save, the antialiasing and the transform, so each symbol must keep
    // its Grid alive until it has drawn everything.
    ~Grid() { _p.restore(); }
    // Copying is forbidden because a copy would restore the painter a second time.
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

private:
    QPainter& _p;
};

QPen Stroke(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A thick line with a darker rim, so a symbol reads on light and dark faces alike.
void RimmedPath(QPainter& p, const QPainterPath& path, const QColor& colour, qreal width)
{
    p.setBrush(Qt::NoBrush);
    // The rim is 5 units wider than the line, so 2.5 units of darker colour show on each side.
    p.setPen(Stroke(colour.darker(150), width + 5));
    p.drawPath(path);
    p.setPen(Stroke(colour, width));
    p.drawPath(path);
    p.setPen(Stroke(colour.lighter(135), width / 3));
    // For width 14 the highlight is about 4.7 units wide and is shifted about 2.3 units up and
    // left, toward the light.
    p.drawPath(path.translated(-width / 6, -width / 6));
}

}  // namespace

namespace Glyphs {

void Tick(QPainter& p, const QRectF& box)
{
    Grid grid(p, box);
    QPainterPath path;
    path.moveTo(18, 52);
    path.lineTo(40, 74);
    path.lineTo(82, 28);
    RimmedPath(p, path, Palette::tick, 14);
}

void Cross(QPainter& p, const QRectF& box)
{
    Grid grid(p, box);
    QPainterPath path;
    // Both strokes live in one path as two subpaths started by moveTo.
    path.moveTo(24, 24);
    path.lineTo(76, 76);
    path.moveTo(76, 24);
    path.lineTo(24, 76);
    RimmedPath(p, path, Palette::cross, 14);
}

void SmallCross(QPainter& p, const QRectF& box, const QColor& colour)
{
    Grid grid(p, box);
    // Unlike Cross, it has no rim, and the caller chooses its colour.
    p.setPen(Stroke(colour, 12));
    p.drawLine(QPointF(30, 30), QPointF(70, 70));
    p.drawLine(QPointF(70, 30), QPointF(30, 70));
}

void Key(QPainter& p, const QRectF& box)
{
    Grid grid(p, box);
    // Moving to the centre and back makes the 40° tilt and the 18% enlargement pivot on grid point
    // (50, 50).
    p.translate(50, 50);
    p.rotate(-40);
    p.scale(1.18, 1.18);
    p.translate(-50, -50);
    QPainterPath key;
    key.addEllipse(QPointF(28, 50), 20, 20);
    key.addRoundedRect(QRectF(40, 44, 52, 12), 3, 3);
    key.addRect(QRectF(72, 50, 8, 18));
    key.addRect(QRectF(84, 50, 7, 13));
    // simplified merges the overlapping bow, shaft and teeth into one outline so the pen doesn't
    // trace their inner edges; the bow's hole is cut out afterwards.
    key = key.simplified();
    QPainterPath hole;
    hole.addEllipse(QPointF(22, 50), 7, 7);
    key = key.subtracted(hole);
    p.setPen(QPen(Palette::gold.darker(170), 3));
    p.setBrush(Vertical(Palette::gold.lighter(130), Palette::gold.darker(115), 30, 70));
    p.drawPath(key);
}

void NoKey(QPainter& p, const QRectF& box)
{
    // The key goes in a box inset 8% on each side. Its own Grid is restored before this function
    // makes another for the prohibition sign.
    Key(p, box.adjusted(box.width() * 0.08, box.height() * 0.08, -box.width() * 0.08, -box.height() * 0.08));
    Grid grid(p, box);
    p.setBrush(Qt::NoBrush);
    // Each part is stroked twice, dark and wide first, then narrower in the cross colour, giving a
    // rim without RimmedPath.
    p.setPen(Stroke(Palette::cross.darker(130), 13));
    p.drawEllipse(QPointF(50, 50), 40, 40);
    p.drawLine(QPointF(22, 22), QPointF(78, 78));
    p.setPen(Stroke(Palette::cross, 8));
    p.drawEllipse(QPointF(50, 50), 40, 40);
    p.drawLine(QPointF(22, 22), QPointF(78, 78));
}

void SizeSplit(QPainter& p, const QRectF& box)
{
    Grid grid(p, box);
    // A drive's capacity as one bar in two colours, the split marked by a handle with arrows.
    p.setPen(QPen(Palette::ink, 2.5));
    p.setBrush(Vertical(Palette::driveBlack.lighter(160), Palette::driveBlack, 44, 72));
    p.drawRoundedRect(QRectF(6, 44, 52, 28), 5, 5);
    p.setBrush(Vertical(Palette::driveBlue.lighter(140), Palette::driveBlue, 44, 72));
    // The two halves overlap between 52 and 58; the handle drawn next, from 50 to 58, hides the
    // join.
    p.drawRoundedRect(QRectF(52, 44, 42, 28), 5, 5);
    p.setBrush(Palette::panel);
    p.drawRoundedRect(QRectF(50, 36, 8, 44), 3, 3);
    QPainterPath arrows;
    arrows.moveTo(30, 22);
    arrows.lineTo(78, 22);
    arrows.moveTo(38, 14);
    arrows.lineTo(30, 22);
    arrows.lineTo(38, 30);
    arrows.moveTo(70, 14);
    arrows.lineTo(78, 22);
    arrows.lineTo(70, 30);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(Palette::ink, 6));
    p.drawPath(arrows);
}

void Padlock(QPainter& p, const QRectF& box, bool open, const QColor& body)
{
    Grid grid(p, box);
    QPainterPath shackle;
    // When open, the shackle rises 12 units and its right leg stops at 26 - 12 = 14, well above
    // the body's top at 44, so it hangs free. When closed, the leg runs down to 50, inside the
    // body.
    const qreal lift = open ? 12 : 0;
    shackle.moveTo(32, 50);
    shackle.lineTo(32, 34 - lift);
    // Sweeping -180° from the left point passes over the top to the right side, forming the
    // shackle's arch.
    shackle.arcTo(QRectF(32, 12 - lift, 36, 40), 180, -180);
    shackle.lineTo(68, open ? 26 - lift : 50);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(Palette::metal.darker(170), 13));
    p.drawPath(shackle);
    p.setPen(Stroke(Palette::metal, 8));
    p.drawPath(shackle);
    p.setPen(QPen(body.darker(170), 3));
    p.setBrush(Vertical(body.lighter(135), body.darker(115), 44, 90));
    // Drawn after the shackle so the body covers its feet.
    p.drawRoundedRect(QRectF(18, 44, 64, 46), 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(body.darker(200));
    p.drawEllipse(QPointF(50, 62), 7, 7);
    p.drawRoundedRect(QRectF(46.5, 62, 7, 16), 3, 3);
}

void Gear(QPainter& p, const QRectF& box)
{
    Grid grid(p, box);
    QPainterPath gear;
    const int teeth = 8;
    // 16 arcs of 22.5° each alternate between radius 44 (a tooth) and 33 (a gap); the lines
    // joining them form the tooth flanks. Step 0 is centred on angle 0, so a tooth points right.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = (i - 0.5) * M_PI / teeth;
        const qreal a1 = (i + 0.5) * M_PI / teeth;
        const qreal r = (i % 2 == 0) ? 44 : 33;
        const QPointF from(50 + r * qCos(a0), 50 + r * qSin(a0));
        const QPointF to(50 + r * qCos(a1), 50 + r * qSin(a1));
        if (i == 0) {
            gear.moveTo(from);
        } else {
            gear.lineTo(from);
        }
        gear.lineTo(to);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(50, 50), 13, 13);
    // A hole of radius 13 is cut from the centre.
    gear = gear.subtracted(hole);
    p.setPen(QPen(Palette::ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Vertical(QColor(0x8e, 0x9a, 0xa8), QColor(0x4f, 0x5b, 0x6a), 6, 94));
    p.drawPath(gear);
}

void Bulb(QPainter& p, const QRectF& box)
{
    Grid grid(p, box);
    QPainterPath glass;
    glass.moveTo(38, 66);
    // The outline is mirror-symmetric about x = 50 and left open at the neck, from 38 to 62 at y =
    // 66, where the base rings sit.
    glass.cubicTo(38, 56, 22, 50, 22, 34);
    glass.cubicTo(22, 16, 36, 6, 50, 6);
    glass.cubicTo(64, 6, 78, 16, 78, 34);
    glass.cubicTo(78, 50, 62, 56, 62, 66);
    glass.closeSubpath();
    QRadialGradient light(QPointF(44, 28), 40);
    light.setColorAt(0, QColor(0xff, 0xfb, 0xd8));
    light.setColorAt(1, QColor(0xf5, 0xc5, 0x2c));
    p.setPen(QPen(QColor(0xa8, 0x7a, 0x10), 3));
    p.setBrush(light);
    p.drawPath(glass);
    p.setPen(Stroke(QColor(0xa8, 0x7a, 0x10), 3));
    p.drawLine(QPointF(44, 64), QPointF(44, 44));
    p.drawLine(QPointF(56, 64), QPointF(56, 44));
    p.setPen(QPen(Palette::ink, 2.5));
    p.setBrush(Vertical(Palette::metal, Palette::metal.darker(140), 68, 92));
    // Three rings narrowing from 28 to 24 to 14 units form the screw base.
    p.drawRoundedRect(QRectF(36, 68, 28, 8), 3, 3);
    p.drawRoundedRect(QRectF(38, 77, 24, 8), 3, 3);
    p.drawRoundedRect(QRectF(43, 86, 14, 7), 3, 3);
}

void Power(QPainter& p, const QRectF& box)
{
    Grid grid(p, box);
    QPainterPath path;
    // The arc starts at 60° and sweeps 300° clockwise to 120°, leaving a 60° gap at the top where
    // the bar enters.
    path.arcMoveTo(QRectF(16, 18, 68, 68), 60);
    path.arcTo(QRectF(16, 18, 68, 68), 60, -300);
    QPainterPath bar;
    bar.moveTo(50, 10);
    bar.lineTo(50, 50);
    // The bar is drawn after the ring so its rim lies over the ring's.
    RimmedPath(p, path, Palette::cross, 10);
    RimmedPath(p, bar, Palette::cross, 10);
}

void Info(QPainter& p, const QRectF& box)
{
    Grid grid(p, box);
    QRadialGradient disc(QPointF(40, 34), 60);
    disc.setColorAt(0, Palette::accent.lighter(125));
    disc.setColorAt(1, Palette::bandBottom);
    p.setPen(QPen(Palette::frame, 3));
    p.setBrush(disc);
    p.drawEllipse(QPointF(50, 50), 44, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::panel);
    // A dot, a stem and two serifs form a letter i in the panel colour.
    p.drawEllipse(QPointF(50, 28), 7.5, 7.5);
    p.drawRoundedRect(QRectF(43, 42, 14, 38), 4, 4);
    p.drawRoundedRect(QRectF(36, 42, 14, 7), 3, 3);
    p.drawRoundedRect(QRectF(36, 74, 28, 7), 3, 3);
}

void Arrow(QPainter& p, const QRectF& box, const QColor& colour)
{
    Grid grid(p, box);
    QPainterPath path;
    path.moveTo(14, 50);
    path.lineTo(82, 50);
    path.moveTo(60, 28);
    path.lineTo(82, 50);
    path.lineTo(60, 72);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(colour, 12));
    p.drawPath(path);
}

void Shield(QPainter& p, const QRectF& box, const QColor& colour)
{
    Grid grid(p, box);
    QPainterPath shield;
    // The shield starts at the top centre and dips to (50, 6). The curves widen to the shoulders
    // at y = 16 and meet at the point at (50, 96).
    shield.moveTo(50, 6);
    shield.cubicTo(64, 14, 76, 16, 88, 16);
    shield.cubicTo(88, 54, 76, 80, 50, 96);
    shield.cubicTo(24, 80, 12, 54, 12, 16);
    shield.cubicTo(24, 16, 36, 14, 50, 6);
    p.setPen(QPen(colour.darker(170), 4));
    p.setBrush(Vertical(colour.lighter(140), colour.darker(110), 6, 96));
    p.drawPath(shield);
}

}  // namespace Glyphs
