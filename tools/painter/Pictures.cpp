/*
 * Builds the list of every picture the painter writes, pairing each output path, storage format
 * and exact size with a function that paints it only when called. Window backgrounds come straight
 * from Backgrounds. Each button becomes a Strip through Layout, and Strips::Paint draws its
 * normal, hover and pressed looks. A strip either floats on transparency or takes as its ground
 * the window pixels behind the button at a fixed point, and that window is repainted on every
 * call. The size given to Floating and OnWindow repeats the entry's size, because the saved
 * picture is checked against that size.
 */
#include "tools/painter/Pictures.h"

#include "tools/painter/Backgrounds.h"
#include "tools/painter/Drives.h"
#include "tools/painter/Glyphs.h"
#include "tools/painter/Palette.h"
#include "tools/painter/StripCells.h"
#include "tools/painter/Strips.h"

#include <QPainter>

namespace {

using F = Picture::Format;
using Face = std::function<void(QPainter&, const QRectF&, Look)>;

// Cells sit on row 0 in normal, hover, pressed order, and a null ground means transparency. For
// kOk this gives cellX {0, 46, 94} and 46x38 cells on a 139x40 strip.
Strip Layout(QSize size, const StripCells& cells, Face face)
{
    return {size, {cells.xNormal, cells.xHover, cells.xPressed}, QSize(cells.width, cells.height), QImage(), face};
}

// A strip whose button sits on `window` at `at`: its ground is the window's pixels there.
std::function<QImage()> OnWindow(QImage (*window)(), QPoint at, QSize size, const StripCells& cells, Face face)
{
    // Captures by value so the lambda can outlive this call; nothing is painted until it runs.
    return [=] {
        Strip strip = Layout(size, cells, face);
        // The ground is one cell wide and as tall as the strip. For Close it is the 33x32 patch of
        // the big background at (385, 13).
        strip.ground = Strips::GroundAt(window(), at, QSize(cells.width, size.height()));
        return Strips::Paint(strip);
    };
}

// A strip with transparent ground, for buttons that sit on more than one window.
std::function<QImage()> Floating(QSize size, const StripCells& cells, Face face)
{
    return [=] { return Strips::Paint(Layout(size, cells, face)); };
}

// These take no arguments, so OnWindow and the list can use them as plain QImage() functions.
QImage LockedMain() { return Backgrounds::Main(false); }
QImage OpenMain() { return Backgrounds::Main(true); }

// Cut from the locked main window at (370, 10) at exactly the entry's 110x33. A faint rounded
// outline, a shield holding a closed gold padlock and a small drive are then drawn onto that
// ground.
QImage SecureBadge()
{
    QImage image = Strips::GroundAt(LockedMain(), QPoint(370, 10), QSize(110, 33));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.setBrush(QColor(255, 255, 255, 28));
    p.drawRoundedRect(QRectF(1.5, 1.5, 107, 30), 15, 15);
    Glyphs::Shield(p, QRectF(8, 4, 25, 25), Palette::tick);
    Glyphs::Padlock(p, QRectF(13, 8, 15, 15), false, Palette::gold);
    p.drawImage(QPointF(38, 4), Drives::Drive(QSize(64, 26), Palette::driveBlack, Palette::tick));
    return image;
}

// The shield fills the whole picture and the closed padlock sits inside it. At 48x48 the insets
// are 10.56 on each side, 9.6 at the top and 11.52 at the bottom, which leaves a 26.88 square.
QImage Emblem(QSize size, const QColor& ground)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The splash emblem sits on the title colour, and the icon on transparency.
    image.fill(ground);
    QPainter p(&image);
    const QRectF box(0, 0, size.width(), size.height());
    Glyphs::Shield(p, box, Palette::bandTop);
    const qreal w = box.width();
    Glyphs::Padlock(p, box.adjusted(w * 0.22, w * 0.2, -w * 0.22, -w * 0.24), false, Palette::gold);
    return image;
}

// Both drive pictures sit on the big background's pixels at (92, 130), so they match the spot
// behind them.
QImage DrivePicture(QSize size, const QColor& body)
{
    return Drives::OnGround(Strips::GroundAt(Backgrounds::Big(), QPoint(92, 130), size), body);
}

}  // namespace

QList<Picture> AllPictures()
{
    using namespace Strips;
    using namespace Cells;
    // The order of this list is the order in which the pictures are painted and written.
    return {
        {"images/UI_Big_bk.png", F::PngAlpha, {432, 408}, Backgrounds::Big},
        {"images/UI_Smail_bk.png", F::PngAlpha, {386, 283}, Backgrounds::Small},
        {"images/Security_AP_bk_Lock.png", F::PngAlpha, {491, 331}, LockedMain},
        {"images/Security_AP_bk_Unlock.png", F::PngAlpha, {491, 331}, OpenMain},
        {"images/OK.xpm", F::Xpm, {139, 40}, Floating({139, 40}, kOk, OkFace)},
        {"images/X.xpm", F::Xpm, {133, 42}, Floating({133, 42}, kCancel, CancelFace)},
        {"images/Close.bmp", F::Bmp24, {107, 32},
         OnWindow(Backgrounds::Big, {385, 13}, {107, 32}, kClose, CloseFace)},
        {"images/Set_Password.bmp", F::Bmp24, {348, 94},
         OnWindow(Backgrounds::Big, {31, 226}, {348, 94}, kSetPassword, KeyTile)},
        {"images/Disable_Password.bmp", F::Bmp24, {354, 93},
         OnWindow(Backgrounds::Big, {155, 227}, {354, 93}, kDisablePassword, NoKeyTile)},
        {"images/Setting_Dimension.bmp", F::Bmp24, {356, 94},
         OnWindow(Backgrounds::Big, {274, 227}, {356, 94}, kConfigureSize, SizeTile)},
        {"images/PD_blue.bmp", F::Bmp24, {239, 99}, [] { return DrivePicture({239, 99}, Palette::driveBlue); }},
        {"images/PD_black.bmp", F::Bmp24, {239, 98}, [] { return DrivePicture({239, 98}, Palette::driveBlack); }},
        {"images/Lock_Unlock.bmp", F::Bmp24, {470, 77},
         OnWindow(LockedMain, {300, 130}, {470, 77}, kLogin, LoginPill)},
        {"images/Unlock_Lock.bmp", F::Bmp24, {466, 77},
         OnWindow(OpenMain, {300, 130}, {466, 77}, kLogout, LogoutPill)},
        {"images/Secure_PD.bmp", F::Bmp24, {110, 33}, SecureBadge},
        {"images/Note.bmp", F::Bmp24, {172, 62}, OnWindow(LockedMain, {119, 258}, {172, 62}, kSetting, SettingFace)},
        {"images/Hint.bmp", F::Bmp24, {182, 62}, OnWindow(LockedMain, {206, 260}, {182, 62}, kHint, HintFace)},
        {"images/Exit.bmp", F::Bmp24, {177, 58}, OnWindow(LockedMain, {297, 262}, {177, 58}, kExit, ExitFace)},
        {"images/Version.png", F::PngAlpha, {51, 58}, Floating({51, 58}, kVersion, VersionFace)},
        {"images/splasher.bmp", F::Bmp24, {19, 18}, [] { return Emblem({19, 18}, Palette::titleTop); }},
        {"images/Tessmorer.ico", F::Icon, {48, 48}, [] { return Emblem({48, 48}, Qt::transparent); }},
    };
}
