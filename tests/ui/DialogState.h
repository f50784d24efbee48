#pragma once
// The application state the device dialogs read, filled for one test without a device, and
// helpers that look at what a dialog shows.

#include "app/AppState.h"
#include "ui/piImageButton.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <cstring>

// A drive of 3000 MB, 1000 public and 2000 secure, unit 15 MB, program of 2 MB, letters D
// (secure) and E (public). Tests change what they look at.
class DialogStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_app.Reset();
        std::strcpy(g_app._apVersion, "v1.0.1.0");
        g_app._sdkVersion = 0x20161129u;
        g_app._targetDriveSec = 'D';
        g_app._targetDrivePub = 'E';
        g_app._targetDriveDefault = 'D';
        g_app._deviceInfo.size = sizeof g_app._deviceInfo;
        SetSizes(1000, 2000);
        g_app._deviceMode = 7;
        g_app._havePassword = 1;
        g_app._unitSize = 15u * 2048u;
        g_app._iApSize = 2;
    }
    void TearDown() override { g_app.Reset(); }

    static void SetSizes(std::uint32_t publicMB, std::uint32_t secureMB)
    {
        g_app._deviceInfo.publicSectors = publicMB * 2048u;
        g_app._deviceInfo.secureSectors = secureMB * 2048u;
    }
};

// The image button of `window` whose tooltip is `toolTip`; null when there is none.
inline piImageButton* ButtonWithTip(QWidget& window, const QString& toolTip)
{
    for (piImageButton* button : window.findChildren<piImageButton*>()) {
        if (button->toolTip() == toolTip) {
            return button;
        }
    }
    return nullptr;
}

// The label of `window` that shows `text`; null when there is none.
inline QLabel* LabelWithText(QWidget& window, const QString& text)
{
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text() == text) {
            return label;
        }
    }
    return nullptr;
}

// Whether the button draws the normal look cut from `strip` at (0, 0).
inline bool DrawsStrip(piImageButton& button, const QString& strip)
{
    const QImage shown = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage cell = QPixmap(strip).copy(0, 0, button.width(), button.height()).toImage();
    const QPoint probe(button.width() / 2, button.height() / 2);
    return shown.pixel(probe) == cell.convertToFormat(QImage::Format_RGB32).pixel(probe);
}

// The columns of a split drive picture, in row `row`, that show the secure-coloured drive
// where it differs from the public one: the split column is their end.
inline int SecureColumnsEnd(const QPixmap& shown, const QPixmap& publicColour, const QPixmap& secureColour, int row)
{
    const QImage s = shown.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage p = publicColour.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage k = secureColour.toImage().convertToFormat(QImage::Format_ARGB32);
    int end = 0;
    for (int x = 0; x < s.width() && x < k.width(); ++x) {
        if (p.pixel(x, row) != k.pixel(x, row) && s.pixel(x, row) == k.pixel(x, row)) {
            end = x + 1;
        }
    }
    return end;
}

// One past the last column, in row `row`, where the two drive pictures differ: the end of the
// drive's body.
inline int BodyEnd(const QPixmap& publicColour, const QPixmap& secureColour, int row)
{
    const QImage p = publicColour.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage k = secureColour.toImage().convertToFormat(QImage::Format_ARGB32);
    int end = 0;
    for (int x = 0; x < p.width() && x < k.width(); ++x) {
        if (p.pixel(x, row) != k.pixel(x, row)) {
            end = x + 1;
        }
    }
    return end;
}
