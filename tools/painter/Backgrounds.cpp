#include "tools/painter/Backgrounds.h"

#include "tools/painter/Drives.h"
#include "tools/painter/Faces.h"
#include "tools/painter/Glyphs.h"
#include "tools/painter/Palette.h"

#include <QPainter>

namespace {
constexpr int kTitleHeight = 58;
}

namespace Backgrounds {

QImage Small()
{
    QImage image = Faces::Window(QSize(386, 283), kTitleHeight, 216);
    QPainter p(&image);
    // The message text box starts at (48, 95) and is 291 x 108.
    Faces::Panel(p, QRectF(34, 80, 318, 128));
    return image;
}

QImage Big()
{
    QImage image = Faces::Window(QSize(432, 408), kTitleHeight, 336);
    QPainter p(&image);
    Faces::Panel(p, QRectF(14, 78, 404, 250));
    return image;
}

QImage Main(bool unlocked)
{
    QImage image = Faces::Window(QSize(491, 331), kTitleHeight, 248);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Faces::Panel(p, QRectF(18, 70, 455, 166));

    // The state of the secure area, told by colour and shape rather than by words, so the
    // picture needs no translation: a closed orange padlock or an open green one.
    const QColor state = unlocked ? Palette::unlocked : Palette::locked;
    const QRectF disc(38, 80, 66, 66);
    QRadialGradient glow(disc.center(), disc.width() / 2);
    glow.setColorAt(0, state.lighter(170));
    glow.setColorAt(0.8, state.lighter(125));
    glow.setColorAt(1, state);
    p.setPen(QPen(state.darker(140), 2));
    p.setBrush(glow);
    p.drawEllipse(disc);
    Glyphs::Padlock(p, disc.adjusted(12, 10, -12, -14), unlocked, unlocked ? Palette::unlocked : Palette::gold);

    // A small drive beside it: dark while locked, lit blue with a green lamp when open.
    QImage drive = Drives::Drive(QSize(160, 66), unlocked ? Palette::driveBlue : Palette::driveBlack,
                                 unlocked ? Palette::unlocked : Palette::cross);
    p.drawImage(QPointF(118, 80), drive);
    return image;
}

}  // namespace Backgrounds
