#pragma once

#include "ui/piImageDlg.h"

class QLabel;

// The application's message box: one text, OK, and Cancel when asked for.
// exec() gives 1 for OK, 0 for Cancel, Escape or a close.
class MyHintDlg : public piImageDlg {
    Q_OBJECT
public:
    explicit MyHintDlg(bool withCancel, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    QLabel* _msgLabel;   // callers set the text before exec()

public slots:
    void _OnBtnActive(bool active);
};
