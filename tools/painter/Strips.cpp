/*
 * Paints button strips. Paint lays the ground, then gives each look its own clipped cell and calls
 * the strip's face function with that cell and look. The face functions here draw a light rounded
 * face through Faces::Button and put a symbol on it. Tile, RoundFace and Pill fix the face size
 * for each kind of button. SymbolBox adds Faces::PressOffset, so the symbol moves down with the
 * face in the pressed look.
 */
#include "tools/painter/Strips.h"

#include "tools/painter/Glyphs.h"
#include "tools/painter/Palette.h"

#include <QPainter>

namespace {

// The face colour of every button here except Close, which uses title colours.
const QColor kFace{0xf5, 0xf7, 0xfa};

// The square of side `side` centred on the face, moved down with the face when pressed.
QRectF SymbolBox(const QRectF& face, qreal side, Look look)
{
    // For a Tile face of 103x83 at (5, 4), the centre is (56.5, 45.5) and a 58 square starts at
    // (27.5, 16.5), plus the press offset.
    return QRectF(face.center().x() - side / 2, face.center().y() - side / 2 + Faces::PressOffset(look), side, side);
}

QRectF Inset(const QRectF& cell, qreal left, qreal top, qreal width, qreal height)
{
    return QRectF(cell.left() + left, cell.top() + top, width, height);
}

void Tile(QPainter& p, const QRectF& cell, Look look, void (*symbol)(QPainter&, const QRectF&))
{
    // In a 113x93 cell this leaves 5 px on the left and right, 4 px above and 6 px below.
    const QRectF face = Inset(cell, 5, 4, 103, 83);
    Faces::Button(p, face, 14, look, kFace);
    symbol(p, SymbolBox(face, 58, look));
}

void RoundFace(QPainter& p, const QRectF& cell, Look look, void (*symbol)(QPainter&, const QRectF&))
{
    const QRectF face = Inset(cell, 4, 3, 48, 48);
    Faces::Button(p, face, 13, look, kFace);
    symbol(p, SymbolBox(face, 34, look));
}

// The left padlock shows the state before the action and the right one the state after, with the
// arrow between them. Each 42 square sits 14 px inside its end of the face, since 14 + 42 = 56.
void Pill(QPainter& p, const QRectF& cell, Look look, bool fromOpen)
{
    const QRectF face = Inset(cell, 4, 4, 146, 60);
    Faces::Button(p, face, 29, look, kFace);
    const qreal dy = Faces::PressOffset(look);
    const QRectF left(face.left() + 14, face.top() + 9 + dy, 42, 42);
    const QRectF right(face.right() - 56, face.top() + 9 + dy, 42, 42);
    Glyphs::Padlock(p, left, fromOpen, fromOpen ? Palette::unlocked : Palette::locked);
    Glyphs::Arrow(p, QRectF(face.center().x() - 14, face.top() + 16 + dy, 28, 28), Palette::ink);
    Glyphs::Padlock(p, right, !fromOpen, fromOpen ? Palette::locked : Palette::unlocked);
}

}  // namespace

namespace Strips {

QImage Paint(const Strip& strip)
{
    QImage image(strip.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (!strip.ground.isNull()) {
        // Tiling the ground across the whole width also covers any space between or after the
        // cells. For Close, tiles land at x = 0, 33, 66 and 99, and the last one is cut at 107.
        for (int x = 0; x < strip.size.width(); x += strip.ground.width()) {
            p.drawImage(x, 0, strip.ground);
        }
    }
    const int looks = static_cast<int>(strip.cellX.size());
    for (int i = 0; i < looks; ++i) {
        const QRect cell(QPoint(strip.cellX[i], 0), strip.cell);
        p.save();
        // The cells may reach past the strip. OK's pressed cell runs from 94 to 140 on a 139-wide
        // strip, so the clip is cut to the image, and a face can never spill into a neighbouring
        // cell.
        p.setClipRect(cell.intersected(image.rect()));
        if (!strip.ground.isNull()) {
            // The ground is drawn again at the cell's own left edge. Where a cell offset is not a
            // multiple of the ground width, such as 116 with a 113-wide ground, the tiles would
            // otherwise be out of line with the button.
            p.drawImage(cell.topLeft(), strip.ground);
        }
        // Index 0 is normal, 1 is hover and any later index is pressed.
        const Look look = i == 0 ? Look::Normal : (i == 1 ? Look::Hover : Look::Pressed);
        strip.face(p, QRectF(cell), look);
        p.restore();
    }
    return image;
}

QImage GroundAt(const QImage& window, QPoint at, QSize size)
{
    return window.copy(QRect(at, size));
}

void OkFace(QPainter& p, const QRectF& cell, Look look)
{
    // The pressed cell of the OK strip is cut one column short; the face leaves room for that.
    const QRectF face = Inset(cell, 1.5, 1.5, 42.5, 34);
    Faces::Button(p, face, 10, look, kFace);
    Glyphs::Tick(p, SymbolBox(face, 28, look));
}

void CancelFace(QPainter& p, const QRectF& cell, Look look)
{
    const QRectF face = Inset(cell, 1.5, 1.5, 41, 34);
    Faces::Button(p, face, 10, look, kFace);
    Glyphs::Cross(p, SymbolBox(face, 26, look));
}

void CloseFace(QPainter& p, const QRectF& cell, Look look)
{
    const QRectF face = Inset(cell, 3.5, 3.5, 26, 24);
    // The normal look is a lightened title colour, while hover and pressed turn to the cross
    // colour.
    const QColor base = look == Look::Normal ? Palette::titleTop.lighter(135) : Palette::cross;
    Faces::Button(p, face, 7, look, base);
    Glyphs::SmallCross(p, SymbolBox(face, 20, look), Palette::titleText);
}

// Each of these one-line faces fixes a shape and a symbol or padlock direction.
void KeyTile(QPainter& p, const QRectF& cell, Look look) { Tile(p, cell, look, Glyphs::Key); }
void NoKeyTile(QPainter& p, const QRectF& cell, Look look) { Tile(p, cell, look, Glyphs::NoKey); }
void SizeTile(QPainter& p, const QRectF& cell, Look look) { Tile(p, cell, look, Glyphs::SizeSplit); }
void LoginPill(QPainter& p, const QRectF& cell, Look look) { Pill(p, cell, look, false); }
void LogoutPill(QPainter& p, const QRectF& cell, Look look) { Pill(p, cell, look, true); }
void SettingFace(QPainter& p, const QRectF& cell, Look look) { RoundFace(p, cell, look, Glyphs::Gear); }
void HintFace(QPainter& p, const QRectF& cell, Look look) { RoundFace(p, cell, look, Glyphs::Bulb); }
void ExitFace(QPainter& p, const QRectF& cell, Look look) { RoundFace(p, cell, look, Glyphs::Power); }

// The look is ignored, so every cell looks the same. kVersion puts all three cells at x 0, so each
// is painted over the same spot.
void VersionFace(QPainter& p, const QRectF& cell, Look)
{
    Glyphs::Info(p, Inset(cell, 2, 2, 45, 45));
}

}  // namespace Strips
