/*
 * Gives every image dialog a frameless window that is shaped and sized by its background picture,
 * centred on its parent at creation and moved by dragging with the left button. Subclasses turn
 * dragging off through SetCanMove while the pointer is over their controls.
 */
#include "ui/piImageDlg.h"

#include "resources/EmbeddedResources.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>

// FramelessWindowHint is added to whatever flags the caller passes.
piImageDlg::piImageDlg(const QPixmap& background, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::FramelessWindowHint), _dragPos(0, 0), _canMove(true)
{
    InitResources();
    SetBackground(background);
    setFixedSize(background.size());
    // Transparent corners of the picture are cut out of the window.
    setMask(background.mask());
    // Without a parent the dialog keeps its default position.
    if (parent != nullptr) {
        CenterOnParent(parent, this);
    }
}

void piImageDlg::SetBackground(const QPixmap& picture)
{
    QPalette palette;
    palette.setBrush(backgroundRole(), QBrush(picture));
    setPalette(palette);
}

void piImageDlg::SetCanMove(bool on)
{
    _canMove = on;
}

void piImageDlg::CenterOnParent(QWidget* parent, QWidget* dialog)
{
    const QRect parentFrame = parent->frameGeometry();
    const QRect dialogFrame = dialog->frameGeometry();
    // QRect's right() and bottom() are inclusive, so one more than right minus left gives the
    // width.
    const int parentWidth = parentFrame.right() - parentFrame.left() + 1;
    const int parentHeight = parentFrame.bottom() - parentFrame.top() + 1;
    const int width = dialogFrame.right() - dialogFrame.left() + 1;
    const int height = dialogFrame.bottom() - dialogFrame.top() + 1;

    // Example: a parent at x 100 that is 800 wide and a dialog 400 wide give x = 100 + 200 = 300.
    int x = parent->x() + (parentWidth - width) / 2;
    int y = parent->y() + (parentHeight - height) / 2;

    const QRect area = parent->screen()->availableGeometry();
    // A dialog that would reach past the left or right edge of the available area is pushed back
    // inside that edge; the top and bottom are handled the same way below.
    if (x < area.left()) {
        x = area.left();
    } else if (x + width > area.right()) {
        x = area.right() - width;
    }
    if (y < area.top()) {
        y = area.top();
    } else if (y + height > area.bottom()) {
        y = area.bottom() - height;
    }
    dialog->move(x, y);
}

void piImageDlg::mousePressEvent(QMouseEvent* event)
{
    if (_canMove && event->button() == Qt::LeftButton) {
        // Keeps the grab point's offset from the corner, so during the drag that point stays under
        // the pointer.
        _dragPos = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
    }
}

void piImageDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (_canMove && (event->buttons() & Qt::LeftButton)) {
        // Moves only while the left button is held, using the offset from the last press.
        move(event->globalPosition().toPoint() - _dragPos);
        event->accept();
    }
}
