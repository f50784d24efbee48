#pragma once
// What a user does in the program's windows, as script steps.

#include "tests/app/AppDriver.h"
#include "ui/MyLockerDlg.h"
#include "ui/piImageButton.h"
#include "ui/piPwdEdit.h"

#include <QTest>

// Types the password into the main window and presses its login (or logout) button.
inline AppStep LoginWith(const QString& password)
{
    return In("MyLockerDlg", [password](QWidget* w) {
        auto* dlg = static_cast<MyLockerDlg*>(w);
        if (dlg->_pwdEdit->isEnabled()) {
            Type(dlg->_pwdEdit, password);
        }
        QTest::mouseClick(dlg->_loginBtn, Qt::LeftButton);
    });
}

// A window that goes away by itself (a progress window): nothing to do.
inline AppStep WaitFor(const char* window)
{
    return In(window, [](QWidget*) {});
}

inline const QString kResetWarning = QStringLiteral(
    "Reached the maximum number of wrong password, the device will be reset now! Do not unplug the device before "
    "completion. The format may be corrupted.");
