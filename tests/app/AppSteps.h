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
        auto* dlg = qobject_cast<MyLockerDlg*>(w);
        if (dlg == nullptr) {
            QMetaObject::invokeMethod(w, "reject");
            return;
        }
        if (dlg->_pwdEdit->isEnabled()) {
            Type(dlg->_pwdEdit, password);
        }
        QTest::mouseClick(dlg->_loginBtn, Qt::LeftButton);
    });
}

// A window that goes away by itself (a progress window): nothing to do. It may also pass
// unseen, behind a question it asks at once.
inline AppStep WaitFor(const char* window)
{
    AppStep step = In(window, [](QWidget*) {});
    step.mayPass = true;
    return step;
}

inline const QString kResetWarning = QStringLiteral(
    "Reached the maximum number of wrong password, the device will be reset now! Do not unplug the device before "
    "completion. The format may be corrupted.");
