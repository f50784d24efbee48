#pragma once

#include <QPixmap>

// The drive picture split into its two partitions: the columns left of the split come from
// the secure-coloured drive, the rest stay in the public colour. A total of 0 shows the
// whole drive in the public colour.
QPixmap SplitDrivePicture(const QPixmap& publicColour, const QPixmap& secureColour, int secureMB, int totalMB);
