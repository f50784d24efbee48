/*
 * Paints window and button faces. Window clips to a rounded outline so the corners stay
 * transparent. It fills the body gradient, draws the title band (shield and padlock logo plus the
 * product name) and the bottom band, then strokes the outline with clipping off. Button draws a
 * rounded face in one of three Looks; PressOffset gives the same downward shift the pressed face
 * uses, so a symbol drawn with it moves with the face. Button and Panel save and restore the
 * painter, so callers keep their own pen, brush and clip.
 */
#include "tools/painter/Faces.h"

#include "tools/painter/Glyphs.h"
#include "tools/painter/Gradient.h"
#include "tools/painter/Palette.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kWindowRadius = 16;
const char* const kProductName = "Corvane Lock";

void TitleBand(QPainter& p, const QRectF& band)
{
    p.fillRect(band, Vertical(Palette::titleTop, Palette::titleBottom, band.top(), band.bottom()));
    // A thin bright line under the band separates it from the body.
    p.fillRect(QRectF(band.left(), band.bottom() - 2, band.width(), 2), Palette::accent.darker(120));

    // The logo is 34 px unless the band is too short. With a 58 px title, min(34, 44) = 34.
    const qreal logo = qMin<qreal>(34, band.height() - 14);
    const QRectF logoBox(18, band.center().y() - logo / 2, logo, logo);
    Glyphs::Shield(p, logoBox, Palette::bandTop);
    // The padlock is inset about a fifth on each side, drawn closed, with a gold body.
    Glyphs::Padlock(p, logoBox.adjusted(logo * 0.22, logo * 0.2, -logo * 0.22, -logo * 0.24), false, Palette::gold);

    QFont font("DejaVu Sans");
    // 0.56 of a 34 px logo is 19.04, which rounds to a 19 px font.
    font.setPixelSize(qRound(logo * 0.56));
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    p.setFont(font);
    // The text starts 10 px right of the logo and ends 10 px before the band's right edge. It
    // leaves out the 2 px separator line at the bottom.
    const QRectF textBox(logoBox.right() + 10, band.top(), band.width() - logoBox.right() - 20, band.height() - 2);
    p.setPen(QColor(0, 0, 0, 110));
    // A translucent copy 1.5 px lower, drawn first, acts as a drop shadow under the real text.
    p.drawText(textBox.translated(0, 1.5), Qt::AlignLeft | Qt::AlignVCenter, kProductName);
    p.setPen(Palette::titleText);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, kProductName);
}

void BottomBand(QPainter& p, const QRectF& band)
{
    p.fillRect(band, Vertical(Palette::bandTop, Palette::bandBottom, band.top(), band.bottom()));
    p.fillRect(QRectF(band.left(), band.top(), band.width(), 1), Palette::bandTop.lighter(150));
    // A light line on the band's first row and a dark line on the row just above it.
    p.fillRect(QRectF(band.left(), band.top() - 1, band.width(), 1), Palette::panelEdge.darker(130));
}

}  // namespace

namespace Faces {

qreal PressOffset(Look look)
{
    return look == Look::Pressed ? 1.5 : 0.0;
}

void Button(QPainter& p, const QRectF& face, qreal radius, Look look, const QColor& base)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = face.translated(0, PressOffset(look));
    // The shadow sits 1.5 px below the face, exactly where a pressed face sinks to, so it is
    // skipped when pressed.
    if (look != Look::Pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 55));
        p.drawRoundedRect(face.translated(0, 1.5), radius, radius);
    }
    if (look == Look::Hover) {
        p.setPen(QPen(QColor(Palette::accent.red(), Palette::accent.green(), Palette::accent.blue(), 150), 3));
        p.setBrush(Qt::NoBrush);
        // The halo grows half a pixel outward, with the radius raised by one to match.
        p.drawRoundedRect(face.adjusted(-0.5, -0.5, 0.5, 0.5), radius + 1, radius + 1);
    }
    QColor top = base.lighter(112);
    QColor bottom = base.darker(112);
    if (look == Look::Hover) {
        top = base.lighter(125);
        bottom = base.lighter(100);
    } else if (look == Look::Pressed) {
        // Pressed uses a darker top than bottom, the reverse of the normal shading.
        top = base.darker(125);
        bottom = base.darker(105);
    }
    const QColor edge = look == Look::Hover ? Palette::accent.darker(140) : base.darker(165);
    p.setPen(QPen(edge, 1.2));
    p.setBrush(Vertical(top, bottom, body.top(), body.bottom()));
    // Inset by half the 1.2 px pen width so the stroke stays inside the face.
    p.drawRoundedRect(body.adjusted(0.6, 0.6, -0.6, -0.6), radius, radius);
    if (look == Look::Pressed) {
        // An inner shadow along the top edge makes the face look pushed in.
        p.setPen(QPen(QColor(0, 0, 0, 70), 2));
        p.setBrush(Qt::NoBrush);
        // The clip keeps the inner shadow to the top radius + 2 rows; the restore at the end
        // removes it.
        p.setClipRect(QRectF(body.left(), body.top(), body.width(), radius + 2));
        p.drawRoundedRect(body.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);
    } else {
        QRectF gloss = body.adjusted(2, 2, -2, 0);
        // The gloss covers the top 45% of the face.
        gloss.setHeight(body.height() * 0.45);
        p.setPen(Qt::NoPen);
        p.setBrush(Vertical(QColor(255, 255, 255, look == Look::Hover ? 150 : 110), QColor(255, 255, 255, 0),
                            gloss.top(), gloss.bottom()));
        p.drawRoundedRect(gloss, radius - 2, radius - 2);
    }
    p.restore();
}

void Panel(QPainter& p, const QRectF& rect)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Palette::panelEdge, 1));
    p.setBrush(Vertical(Palette::panel, Palette::bodyTop, rect.top(), rect.bottom()));
    // The half-pixel inset puts the 1 px pen on pixel centres so the edge stays crisp.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.restore();
}

QImage Window(QSize size, int titleHeight, int bandTop)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF outline(0, 0, size.width(), size.height());
    QPainterPath shape;
    shape.addRoundedRect(outline.adjusted(0.5, 0.5, -0.5, -0.5), kWindowRadius, kWindowRadius);
    p.setClipPath(shape);
    // The gradient spans from the title's bottom to the band's top, the part of the body that
    // stays visible.
    p.fillRect(outline, Vertical(Palette::bodyTop, Palette::bodyBottom, titleHeight, bandTop));
    TitleBand(p, QRectF(0, 0, size.width(), titleHeight));
    BottomBand(p, QRectF(0, bandTop, size.width(), size.height() - bandTop));
    // With clipping off, the outer half of the 1.5 px frame is drawn too.
    p.setClipping(false);

    p.setPen(QPen(Palette::frame, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    return image;
}

}  // namespace Faces
