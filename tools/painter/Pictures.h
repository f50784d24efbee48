#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

// Every picture of the resource tree: where it goes, how it is stored and how it is painted.
struct Picture {
    enum class Format { PngAlpha, Bmp24, Xpm, Icon };
    QString path;                      // relative to the output folder, e.g. "images/OK.xpm"
    Format format;
    QSize size;
    std::function<QImage()> paint;
};

QList<Picture> AllPictures();
