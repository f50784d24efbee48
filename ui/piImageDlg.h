#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>

// A frameless dialog drawn by its background picture: sized to it, shaped by its alpha,
// and dragged by a left-button press anywhere on its own surface.
class piImageDlg : public QDialog {
    Q_OBJECT
public:
    piImageDlg(const QPixmap& background, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Makes `picture` the window background; size and shape stay as they are.
    void SetBackground(const QPixmap& picture);
    // Whether a left-button drag on the dialog's surface moves the window.
    void SetCanMove(bool on);
    // Centres `dialog` on `parent`, kept inside the available area of the parent's screen.
    static void CenterOnParent(QWidget* parent, QWidget* dialog);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    QPoint _dragPos;   // last left press, relative to the frame's top-left corner
    bool _canMove;
};
