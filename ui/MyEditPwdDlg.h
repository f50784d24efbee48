#pragma once

#include "ui/piImageDlg.h"

class QLineEdit;
class piPwdEdit;

// The password form: changes the password and hint when the device has a password (old,
// new, retype, hint), sets a first one otherwise (new, retype, hint). exec() gives 1 when the
// device may have changed (g_app._deviceChanged tells whether it did), 0 when cancelled.
class MyEditPwdDlg : public piImageDlg {
    Q_OBJECT
public:
    explicit MyEditPwdDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    piPwdEdit* _oldPwdEdit;
    piPwdEdit* _newPwdEdit;
    piPwdEdit* _retypePwdEdit;
    QLineEdit* _hintEdit;

public slots:
    void _OnBtnActive(bool active);
    void _OnOK();

private:
    // Each runs the SDK call of its kind and tells the outcome; both close the form when
    // the device changed.
    void ChangePassword();
    void SetPassword();
};
