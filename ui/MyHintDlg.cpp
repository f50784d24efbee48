/*
 * Builds the small message box: a wrapped text area that callers fill through _msgLabel, an OK
 * button that accepts and, only when withCancel is true, a Cancel button that rejects.
 */
#include "ui/MyHintDlg.h"

#include "ui/DialogParts.h"
#include "ui/piImageButton.h"

#include <QLabel>

MyHintDlg::MyHintDlg(bool withCancel, QWidget* parent, Qt::WindowFlags flags)
    : piImageDlg(QPixmap(QStringLiteral(":/images/UI_Smail_bk.png")), parent, flags)
{
    // The text wraps inside its box from the top left; what does not fit is cut off.
    _msgLabel = NewLabel(QString(), 12, this);
    _msgLabel->setGeometry(48, 95, 291, 108);
    _msgLabel->setWordWrap(true);
    _msgLabel->setAlignment(Qt::AlignTop);

    piImageButton* ok = NewOkButton(this);
    connect(ok, &piImageButton::OnActive, this, &MyHintDlg::_OnBtnActive);
    connect(ok, &piImageButton::clicked, this, &MyHintDlg::accept);
    ok->move(135, 226);

    // Without Cancel, OK keeps its place at x 135 and is not moved to the middle.
    if (withCancel) {
        piImageButton* cancel = NewCancelButton(this);
        connect(cancel, &piImageButton::OnActive, this, &MyHintDlg::_OnBtnActive);
        connect(cancel, &piImageButton::clicked, this, &MyHintDlg::reject);
        cancel->move(204, 226);
    }
}

// Blocks dragging while a button is active.
void MyHintDlg::_OnBtnActive(bool active)
{
    SetCanMove(!active);
}
