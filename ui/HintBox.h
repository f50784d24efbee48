#pragma once

class QString;
class QWidget;

// Shows `text` in a message box over `parent` (OK, and Cancel when asked) and waits for the
// answer: 1 for OK, 0 for Cancel or Escape.
int ShowHintBox(QWidget* parent, const QString& text, bool withCancel = false);
