/*
 * Copies the public picture and, when SplitColumn yields a positive column, paints that many
 * left-hand columns from the secure picture over the copy; otherwise the copy is returned
 * unchanged.
 */
#include "ui/DrivePicture.h"

#include "ui/PartitionSplit.h"

#include <QPainter>

QPixmap SplitDrivePicture(const QPixmap& publicColour, const QPixmap& secureColour, int secureMB, int totalMB)
{
    QPixmap picture = publicColour.copy();
    const int column = PartitionSplit::SplitColumn(picture.width(), secureMB, totalMB);
    if (column > 0) {
        QPainter painter(&picture);
        const QRect secureSide(0, 0, column, picture.height());
        painter.drawPixmap(secureSide, secureColour, secureSide);
    }
    return picture;
}
