#pragma once
// Runs the whole program in this process and answers its windows from a script, the way a
// user does: it waits for the next window to come up, then types into its fields and
// clicks its buttons. Every message box met is recorded with its text.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class piImageButton;
class QLineEdit;

struct AppStep {
    std::string window;                        // class name the step expects
    std::function<void(QWidget*)> act;         // what the user does in it
    bool mayPass = false;                      // the window may come and go unseen
};

// A message box: checks nothing, presses OK (or Cancel).
AppStep Ok();
AppStep CancelBox();
// Any window of class `window`: does `act`.
AppStep In(const char* window, std::function<void(QWidget*)> act);
// Any window of class `window`: rejects it (its Exit, Close or Cancel).
AppStep Leave(const char* window);

// Clicks the image button whose tooltip is `tooltip` (translated English texts).
void Click(QWidget* window, const QString& tooltip);
// Types `text` into a line edit, after emptying it.
void Type(QLineEdit* edit, const QString& text);

struct SeenWindow {
    std::string window;   // class name
    QString text;         // the message of a message box
};

struct AppRun {
    int status = 0;                  // what the program returned
    int exitStatus = -1;             // status handed to AppExit, -1 when not called
    std::vector<SeenWindow> seen;    // every window met, in order
    QStringList problems;            // windows the script did not expect, steps never used

    // Texts of the message boxes, in order.
    QStringList Messages() const;
};

// Runs the program with `arguments` (argv[0] first) and answers its windows with `steps`.
// Windows beyond the script are recorded as problems and closed.
AppRun RunProgram(const std::vector<std::string>& arguments, std::vector<AppStep> steps);
