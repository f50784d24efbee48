#include "tools/render/SaveWindow.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

bool SaveWindow(QWidget& window, const QDir& out, const QString& name)
{
    // A screen shows the window through its shape; so does the file.
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!window.mask().isEmpty()) {
        painter.setClipRegion(window.mask());
    }
    painter.drawPixmap(0, 0, window.grab());
    painter.end();
    return image.save(out.filePath(name + QStringLiteral(".png")));
}
