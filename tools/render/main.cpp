// Writes every dialog (the device dialogs in each state they show) and each button strip with
// its looks as the buttons draw them, to PNG files so a person can look at them.
//   udv_render [OUTPUT_FOLDER [LOCALE]]     default: ./rendered, the system locale
#include "resources/Catalog.h"
#include "tools/painter/StripCells.h"
#include "tools/render/DeviceDialogs.h"
#include "tools/render/SaveWindow.h"
#include "ui/MyHintDlg.h"
#include "ui/MyProgressDlg.h"
#include "ui/MyProgressThread.h"
#include "ui/MyPwdInputDlg.h"
#include "ui/piImageButton.h"
#include "ui/piPwdEdit.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTranslator>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A worker that is never started: the progress dialog needs one to show.
class IdleWorker : public MyProgressThread {
protected:
    // Nothing ever starts the worker, so an empty body is all the dialog needs.
    void run() override {}
};

void Hover(piImageButton& button)
{
    // Sends the enter event straight to the button, because the offscreen platform has no real
    // cursor. The point (1, 1) lies inside every button.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&button, &enter);
}

void Press(piImageButton& button)
{
    // A press with no release leaves the button in its pressed look when it is grabbed.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
}

// The strip as stored, and below it the button in each state: normal, hover, pressed and
// disabled-while-hovered, on the blue of a window's button band, twice the size.
bool SaveStrip(const StripCells& cells, const QDir& out)
{
    // Loads the strip from the compiled-in resources under ":/", so it shows what the application
    // ships rather than a file on disk.
    const QPixmap strip(QStringLiteral(":/") + QString::fromLatin1(cells.path));
    constexpr int gap = 8;
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    // The same blue that XPM edges are blended into when the strips are painted, so soft edges
    // look as they do in the dialogs.
    palette.setColor(QPalette::Window, QColor(0x27, 0x63, 0xad));
    host.setPalette(palette);
    QLabel picture(&host);
    picture.setPixmap(strip);
    picture.adjustSize();
    picture.move(gap, gap);
    std::vector<std::unique_ptr<piImageButton>> buttons;
    // Buttons 0 to 3 end up normal, hovered, pressed, and disabled while hovered.
    for (int i = 0; i < 4; ++i) {
        buttons.push_back(std::make_unique<piImageButton>(strip, cells.xNormal, cells.y, cells.width, cells.height,
                                                          cells.xHover, cells.xPressed, &host));
        // The buttons form a row below the strip, one cell plus a gap apart. For OK that is 46 +
        // 8, which puts them at x = 8, 62, 116 and 170.
        buttons.back()->move(gap + i * (cells.width + gap), strip.height() + 2 * gap);
    }
    Hover(*buttons[1]);
    Press(*buttons[2]);
    buttons[3]->setEnabled(false);
    Hover(*buttons[3]);
    // The host takes the wider of the strip and the button row, plus a gap around. For OK that is
    // max(139, 216) + 16 = 232 wide and 40 + 38 + 24 = 102 high.
    host.resize(qMax(strip.width(), 4 * (cells.width + gap)) + 2 * gap, strip.height() + cells.height + 3 * gap);

    const QImage shot = host.grab().toImage();
    const QString name = QFileInfo(QString::fromLatin1(cells.path)).completeBaseName();
    // The scaling does no smoothing, so each pixel becomes a 2x2 block. "images/OK.xpm" is saved
    // as strip_OK.png.
    return shot.scaled(shot.size() * 2).save(out.filePath(QStringLiteral("strip_") + name + QStringLiteral(".png")));
}

bool RenderDialogs(const QDir& out)
{
    bool ok = true;
    // The flag separates the two forms saved as hint_ok and hint_ok_cancel.
    MyHintDlg inform(false);
    // The texts go through tr, so the pictures show the wording from the catalog installed in
    // main.
    inform._msgLabel->setText(QObject::tr("Device reset finished!"));
    ok &= SaveWindow(inform, out, QStringLiteral("hint_ok"));

    MyHintDlg ask(true);
    ask._msgLabel->setText(QObject::tr("If you disable password, the secure data will be not protected.Do you want "
                                       "to continue?"));
    ok &= SaveWindow(ask, out, QStringLiteral("hint_ok_cancel"));

    MyHintDlg longest(true);
    longest._msgLabel->setText(QObject::tr("Reached the maximum number of wrong password, the device will be reset "
                                           "now! Do not unplug the device before completion. The format may be "
                                           "corrupted."));
    ok &= SaveWindow(longest, out, QStringLiteral("hint_longest"));

    MyPwdInputDlg password;
    password._pwdEdit->setText(QStringLiteral("example"));
    ok &= SaveWindow(password, out, QStringLiteral("password_input"));

    // The worker is declared before the dialog, so it is destroyed after the dialog that was given
    // its address.
    IdleWorker worker;
    MyProgressDlg progress(&worker);
    progress._msgLabel->setText(QObject::tr("Formatting......"));
    // Resizing the label after the text changes keeps the text from being cut to the label's old
    // width.
    progress._msgLabel->adjustSize();
    progress._progressBar->setValue(40);
    ok &= SaveWindow(progress, out, QStringLiteral("progress"));
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // A platform chosen by the user is kept. Otherwise the offscreen one lets this run with no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QDir out(args.size() > 1 ? args[1] : QStringLiteral("rendered"));
    QTranslator catalog;
    // The locale is the second argument, or else the system locale. Without a catalog the program
    // stops before writing anything.
    if (!LoadCatalog(catalog, args.size() > 2 ? args[2] : QLocale().name())) {
        std::fprintf(stderr, "render: no catalog\n");
        return 1;
    }
    // Installed before any dialog is built, so every tr call above finds it.
    QApplication::installTranslator(&catalog);
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "render: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    // The results are combined with &= so every render runs even after one fails, and the program
    // exits with 1 only at the end.
    bool ok = RenderDialogs(out);
    ok &= RenderDeviceDialogs(out);
    // One file is written per entry of Cells::kAll, 12 strips in all.
    for (const StripCells& cells : Cells::kAll) {
        ok &= SaveStrip(cells, out);
    }
    if (!ok) {
        std::fprintf(stderr, "render: some pictures could not be written to %s\n", qPrintable(out.path()));
        return 1;
    }
    std::printf("render: pictures written to %s\n", qPrintable(out.absolutePath()));
    return 0;
}
