/*
 * Runs a modal MyHintDlg showing the text and returns what exec() returns.
 */
#include "ui/HintBox.h"

#include "ui/MyHintDlg.h"

#include <QLabel>

int ShowHintBox(QWidget* parent, const QString& text, bool withCancel)
{
    MyHintDlg box(withCancel, parent);
    box._msgLabel->setText(text);
    return box.exec();
}
