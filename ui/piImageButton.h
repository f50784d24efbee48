#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A push button drawn from a picture strip that holds its normal, hover and pressed looks
// side by side. It takes no keyboard focus and keeps the size of one cell.
class piImageButton : public QAbstractButton {
    Q_OBJECT
public:
    piImageButton(const QPixmap& strip, int xNormal, int y, int width, int height, int xHover, int xPressed,
                  QWidget* parent = nullptr);

    // Cuts the three looks from another strip; the size stays and no repaint is asked for.
    void SetImage(const QPixmap& strip, int xNormal, int y, int width, int height, int xHover, int xPressed);

signals:
    // True when the pointer enters the button, false when it leaves.
    void OnActive(bool active);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap _imgNormal;
    QPixmap _imgHover;
    QPixmap _imgPressed;
    int _state;   // 0 normal, 1 pressed, 2 hover
};
