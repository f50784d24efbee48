/*
 * Builds the password prompt: a label, a masked field and OK and Cancel buttons. OK closes with 1
 * only when something has been entered; Cancel goes straight to reject.
 */
#include "ui/MyPwdInputDlg.h"

#include "ui/DialogParts.h"
#include "ui/MyHintDlg.h"
#include "ui/piImageButton.h"
#include "ui/piPwdEdit.h"

#include <QLabel>

MyPwdInputDlg::MyPwdInputDlg(QWidget* parent, Qt::WindowFlags flags)
    : piImageDlg(QPixmap(QStringLiteral(":/images/UI_Smail_bk.png")), parent, flags)
{
    piImageButton* ok = NewOkButton(this);
    // Hovering either button turns window dragging off, so a click on it does not move the dialog.
    connect(ok, &piImageButton::OnActive, this, &MyPwdInputDlg::_OnBtnActive);
    connect(ok, &piImageButton::clicked, this, &MyPwdInputDlg::_OnOK);
    ok->move(135, 226);

    piImageButton* cancel = NewCancelButton(this);
    connect(cancel, &piImageButton::OnActive, this, &MyPwdInputDlg::_OnBtnActive);
    connect(cancel, &piImageButton::clicked, this, &MyPwdInputDlg::reject);
    cancel->move(204, 226);

    NewLabel(QObject::tr("Enter Password"), 8, this)->move(77, 95);

    _pwdEdit = new piPwdEdit(this);
    _pwdEdit->setFixedWidth(240);
    _pwdEdit->move(77, 116);
}

void MyPwdInputDlg::_OnBtnActive(bool active)
{
    SetCanMove(!active);
}

void MyPwdInputDlg::_OnOK()
{
    // For an empty field a warning box is shown and the dialog stays open for another try.
    if (_pwdEdit->text().isEmpty()) {
        MyHintDlg box(false, this);
        box._msgLabel->setText(QObject::tr("Please enter password!"));
        box.exec();
        return;
    }
    accept();
}
