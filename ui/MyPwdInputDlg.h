#pragma once

#include "ui/piImageDlg.h"

class piPwdEdit;

// Asks for the current password. exec() gives 1 only with a non-empty password in
// _pwdEdit, 0 on Cancel.
class MyPwdInputDlg : public piImageDlg {
    Q_OBJECT
public:
    explicit MyPwdInputDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    piPwdEdit* _pwdEdit;

public slots:
    void _OnBtnActive(bool active);
    void _OnOK();
};
