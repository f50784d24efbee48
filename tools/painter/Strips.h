#pragma once

#include "tools/painter/Faces.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QSize>

#include <functional>

class QPainter;

// A horizontal button strip: the looks side by side on one row, each in a cell of the
// same size. The cells may reach past the strip's edge; whatever lies outside is cut off.
struct Strip {
    QSize size;
    QList<int> cellX;                 // left edge of the normal, hover and pressed cell
    QSize cell;
    QImage ground;                    // pixels behind the button, or null for transparency
    std::function<void(QPainter&, const QRectF& cell, Look look)> face;
};

namespace Strips {
QImage Paint(const Strip& strip);
// The part of a window picture that lies behind a button placed at `at`.
QImage GroundAt(const QImage& window, QPoint at, QSize size);

// The faces of the application's buttons, one per kind.
void OkFace(QPainter& p, const QRectF& cell, Look look);
void CancelFace(QPainter& p, const QRectF& cell, Look look);
void CloseFace(QPainter& p, const QRectF& cell, Look look);
void KeyTile(QPainter& p, const QRectF& cell, Look look);
void NoKeyTile(QPainter& p, const QRectF& cell, Look look);
void SizeTile(QPainter& p, const QRectF& cell, Look look);
void LoginPill(QPainter& p, const QRectF& cell, Look look);
void LogoutPill(QPainter& p, const QRectF& cell, Look look);
void SettingFace(QPainter& p, const QRectF& cell, Look look);
void HintFace(QPainter& p, const QRectF& cell, Look look);
void ExitFace(QPainter& p, const QRectF& cell, Look look);
void VersionFace(QPainter& p, const QRectF& cell, Look look);
}  // namespace Strips
