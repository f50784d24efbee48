#include "ui/piPwdEdit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

piPwdEdit::piPwdEdit(QWidget* parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    // The validator matches the whole text against the pattern, so every character must
    // lie in the range; typed or pasted text that breaks the rule is refused.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([!-~])*$")), this));
}

void piPwdEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
}
