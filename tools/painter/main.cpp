// Paints every picture of the application's resource tree into a folder, at its exact
// size and in its file format. Runs at build time, so no picture is a hand-made binary.
#include "tools/painter/Pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

// The message and button bands an XPM button sits on; its soft edges are blended into
// this colour, because an XPM pixel is either fully opaque or fully transparent.
const QColor kXpmMatte{0x27, 0x63, 0xad};

QImage Matte(const QImage& picture)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(row[x]);
            if (a < 110) {
                row[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            const auto mix = [a](int c, int m) { return (c * a + m * (255 - a)) / 255; };
            row[x] = qRgb(mix(qRed(row[x]), kXpmMatte.red()), mix(qGreen(row[x]), kXpmMatte.green()),
                          mix(qBlue(row[x]), kXpmMatte.blue()));
        }
    }
    return image;
}

bool Save(const Picture& picture, const QString& file)
{
    const QImage painted = picture.paint();
    if (painted.size() != picture.size) {
        std::fprintf(stderr, "painter: %s painted at the wrong size\n", qPrintable(picture.path));
        return false;
    }
    switch (picture.format) {
    case Picture::Format::PngAlpha:
        return painted.convertToFormat(QImage::Format_ARGB32).save(file, "PNG");
    case Picture::Format::Bmp24:
        return painted.convertToFormat(QImage::Format_RGB888).save(file, "BMP");
    case Picture::Format::Xpm:
        return Matte(painted).save(file, "XPM");
    case Picture::Format::Icon:
        return painted.convertToFormat(QImage::Format_ARGB32).save(file, "ICO");
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    // Text needs a platform plugin; the offscreen one works everywhere, build machines included.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (const Picture& picture : AllPictures()) {
        const QString file = out.filePath(picture.path);
        if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !Save(picture, file)) {
            std::fprintf(stderr, "painter: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
