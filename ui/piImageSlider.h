#pragma once

#include <QSlider>

// A stock slider that tells when the pointer rests on it, so its dialog can stop dragging.
class piImageSlider : public QSlider {
    Q_OBJECT
public:
    explicit piImageSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

signals:
    void OnActive(bool active);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
