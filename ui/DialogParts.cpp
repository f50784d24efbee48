/*
 * Builds the shared OK and Cancel image buttons from their resource pixmaps with translated
 * tooltips, and labels in one fixed font family; each widget is created under the given parent,
 * which owns it.
 */
#include "ui/DialogParts.h"

#include "ui/piImageButton.h"

#include <QFont>
#include <QLabel>
#include <QPixmap>

piImageButton* NewOkButton(QWidget* parent)
{
    auto* button = new piImageButton(QPixmap(QStringLiteral(":/images/OK.xpm")), 0, 0, 46, 38, 46, 94, parent);
    button->setToolTip(QObject::tr("OK"));
    return button;
}

piImageButton* NewCancelButton(QWidget* parent)
{
    auto* button = new piImageButton(QPixmap(QStringLiteral(":/images/X.xpm")), 0, 0, 44, 38, 44, 88, parent);
    button->setToolTip(QObject::tr("Cancel"));
    return button;
}

QLabel* NewLabel(const QString& text, int points, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(QFont(QStringLiteral("Arial"), points));
    return label;
}
