#pragma once

#include <QLineEdit>

// A masked field that takes printable ASCII without the space ('!' to '~'), any length.
class piPwdEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit piPwdEdit(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};
