#pragma once

class QLabel;
class QString;
class QWidget;
class piImageButton;

// Parts that many dialogs build the same way. The dialog places and connects them.

// The OK button (green tick, cells 46 x 38) with its translated tooltip.
piImageButton* NewOkButton(QWidget* parent);
// The Cancel button (red cross, cells 44 x 38) with its translated tooltip.
piImageButton* NewCancelButton(QWidget* parent);
// A text label in "Arial" at `points` size.
QLabel* NewLabel(const QString& text, int points, QWidget* parent);
