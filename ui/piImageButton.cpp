#include "ui/piImageButton.h"

#include <QPainter>

namespace {

// A cell reaching past the strip's edge is cut at the edge; the button's uncovered part
// then shows what lies behind it.
QPixmap Cut(const QPixmap& strip, int x, int y, int width, int height)
{
    return strip.copy(QRect(x, y, width, height).intersected(strip.rect()));
}

}  // namespace

piImageButton::piImageButton(const QPixmap& strip, int xNormal, int y, int width, int height, int xHover,
                             int xPressed, QWidget* parent)
    : QAbstractButton(parent), _state(0)
{
    SetImage(strip, xNormal, y, width, height, xHover, xPressed);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(width);
    setFixedHeight(height);
}

void piImageButton::SetImage(const QPixmap& strip, int xNormal, int y, int width, int height, int xHover,
                             int xPressed)
{
    _imgNormal = Cut(strip, xNormal, y, width, height);
    _imgHover = Cut(strip, xHover, y, width, height);
    _imgPressed = Cut(strip, xPressed, y, width, height);
}

void piImageButton::mousePressEvent(QMouseEvent* event)
{
    QAbstractButton::mousePressEvent(event);
    _state = 1;
    update();
}

void piImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler emits clicked(); its slot runs to the end, modal dialogs included,
    // before the button goes back to its normal look.
    QAbstractButton::mouseReleaseEvent(event);
    _state = 0;
    update();
}

void piImageButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    _state = 2;
    update();
    emit OnActive(true);
}

void piImageButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    _state = 0;
    update();
    emit OnActive(false);
}

void piImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap* look = &_imgNormal;
    if (isEnabled()) {
        if (_state == 1) {
            look = &_imgPressed;
        } else if (_state == 2) {
            look = &_imgHover;
        }
    }
    painter.drawPixmap(0, 0, *look);
}
