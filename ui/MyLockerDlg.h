#pragma once

#include "ui/piImageDlg.h"

class QLabel;
class piImageButton;
class piPwdEdit;

// The main window: shows whether the secure area is locked or open, logs in and out, shows
// the hint, opens the settings and carries the versions in a tooltip. Built for one state:
// every action that may change the device closes it with accept() so that the dispatch loop
// re-reads the device and builds a new one; Exit closes it with reject().
class MyLockerDlg : public piImageDlg {
    Q_OBJECT
public:
    explicit MyLockerDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Background, login button look and tooltip, and the password field, by g_app._logon.
    void UpdateImage();

    piPwdEdit* _pwdEdit;
    piImageButton* _loginBtn;
    piImageButton* _settingBtn;
    QLabel* _versionLabel;

public slots:
    void _OnBtnActive(bool active);
    void _OnHints();
    void _OnEdit();
    void _OnLogin();
};
