// Writes what an X display shows to a PNG file, cut to the part that is not background:
//   udv_screenshot OUTPUT.png        (the display from $DISPLAY)
// `make run` uses it to show the first window of the program when there is no screen.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: udv_screenshot OUTPUT.png\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        std::fprintf(stderr, "udv_screenshot: no screen\n");
        return 1;
    }
    const QImage shot = screen->grabWindow(0).toImage();
    // The windows sit on an empty (black) root window: keep their bounding box.
    const QRgb background = shot.pixel(0, 0);
    int left = shot.width(), top = shot.height(), right = -1, bottom = -1;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            if ((line[x] & 0xffffff) != (background & 0xffffff)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const QImage out = right < 0 ? shot : shot.copy(left, top, right - left + 1, bottom - top + 1);
    if (!out.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "udv_screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
