/*
 * Drives the application in-process for tests. RunProgram runs LockerMain with a queue of expected
 * windows, while a 5 ms timer, started from the QApplication constructor, polls for the window
 * that is up, records it and answers it with the matching step's action. The shared Session lives
 * on RunProgram's stack and is reached through g_session, which is set only while LockerMain runs.
 * Mismatches, unexpected windows and unused steps land in AppRun::problems and do not stop the
 * run.
 */
#include "tests/app/AppDriver.h"

#include "app/MyAppUtil.h"
#include "app/Startup.h"
#include "ui/MyHintDlg.h"
#include "ui/piImageButton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace {

struct Session {
    std::deque<AppStep> steps;
    AppRun* run = nullptr;
    std::vector<QPointer<QWidget>> met;   // windows already handled (a parent shows again
                                          // when its child closes: it is not new)
    bool busy = false;           // a step's action has been queued and not yet started
    std::vector<std::string> passed;   // windows whose steps were skipped: seen late, left alone
};

// Points at RunProgram's local Session while LockerMain runs and is null otherwise; Poll, the
// queued actions and RecordExit all go through it.
Session* g_session = nullptr;

QWidget* WindowUp()
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr) {
        return modal;
    }
    // A box shown without a modal loop (the start-up's early messages).
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && qobject_cast<MyHintDlg*>(w) != nullptr) {
            return w;
        }
    }
    return nullptr;
}

void Poll()
{
    Session& s = *g_session;
    QWidget* window = WindowUp();
    // While an action is queued no other window is taken, so steps run one at a time in the order
    // the windows appear.
    if (window == nullptr || s.busy) {
        return;
    }
    for (const QPointer<QWidget>& old : s.met) {
        // A QPointer to a destroyed window reads as null, so a new window at a reused address does
        // not match it.
        if (old == window) {
            return;
        }
    }
    s.met.emplace_back(window);
    const std::string className = window->metaObject()->className();
    // A window skipped earlier as mayPass that shows up late goes into met but is otherwise
    // ignored, unless the next step waits for it.
    if (std::find(s.passed.begin(), s.passed.end(), className) != s.passed.end() &&
        (s.steps.empty() || s.steps.front().window != className)) {
        return;
    }
    SeenWindow seen{window->metaObject()->className(), QString()};
    if (auto* box = qobject_cast<MyHintDlg*>(window); box != nullptr) {
        seen.text = box->_msgLabel->text();
    }
    s.run->seen.push_back(seen);

    std::function<void(QWidget*)> act;
    if (s.steps.empty()) {
        s.run->problems << QStringLiteral("unexpected %1 \"%2\"").arg(QString::fromStdString(seen.window), seen.text);
        act = [](QWidget* w) { QMetaObject::invokeMethod(w, "reject"); };
    } else {
        // A window that may come and go unseen (a progress window whose work asks its
        // question at once) is skipped when another one is up instead.
        while (s.steps.size() > 1 && s.steps.front().mayPass && s.steps.front().window != seen.window) {
            s.passed.push_back(s.steps.front().window);
            s.steps.pop_front();
        }
        AppStep step = std::move(s.steps.front());
        s.steps.pop_front();
        // A mismatch is recorded, but the step's action still runs on the window that is up.
        if (step.window != seen.window) {
            s.run->problems << QStringLiteral("expected %1, met %2 \"%3\"")
                                   .arg(QString::fromStdString(step.window), QString::fromStdString(seen.window),
                                        seen.text);
        }
        act = std::move(step.act);
    }
    // Acting from a fresh single-shot timer leaves this poll free to see the windows that
    // the action itself opens.
    s.busy = true;
    QPointer<QWidget> target(window);
    // The QPointer drops the action when the window is gone before the timer fires; busy is
    // cleared either way.
    QTimer::singleShot(0, qApp, [act, target] {
        g_session->busy = false;
        if (target) {
            act(target.data());
        }
    });
}

void StartPolling()
{
    if (g_session == nullptr) {
        return;
    }
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, &Poll);
    timer->start(5);
}

void RecordExit(int status)
{
    if (g_session != nullptr) {
        g_session->run->exitStatus = status;
    }
    // Records the status for the test, then ends the application's event loop with it.
    QCoreApplication::exit(status);
}

}  // namespace

AppStep Ok()
{
    return In("MyHintDlg", [](QWidget* w) { Click(w, QStringLiteral("OK")); });
}

AppStep CancelBox()
{
    return In("MyHintDlg", [](QWidget* w) { Click(w, QStringLiteral("Cancel")); });
}

AppStep In(const char* window, std::function<void(QWidget*)> act)
{
    return AppStep{window, std::move(act)};
}

AppStep Leave(const char* window)
{
    return In(window, [](QWidget* w) { QMetaObject::invokeMethod(w, "reject"); });
}

void Click(QWidget* window, const QString& tooltip)
{
    // Takes the first visible, enabled button whose tooltip matches; when there is none, the test
    // fails and the window is asked to reject.
    for (piImageButton* button : window->findChildren<piImageButton*>()) {
        if (button->toolTip() == tooltip && button->isVisible() && button->isEnabled()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE_AT(__FILE__, __LINE__);
    QMetaObject::invokeMethod(window, "reject");
}

void Type(QLineEdit* edit, const QString& text)
{
    // Clearing first makes the typed text replace the field's content instead of adding to it.
    edit->clear();
    QTest::keyClicks(edit, text);
}

QStringList AppRun::Messages() const
{
    QStringList texts;
    for (const SeenWindow& w : seen) {
        if (w.window == "MyHintDlg") {
            texts << w.text;
        }
    }
    return texts;
}

AppRun RunProgram(const std::vector<std::string>& arguments, std::vector<AppStep> steps)
{
    // The pre-routine is added once per process; Qt calls pre-routines from the QCoreApplication
    // constructor, which is where StartPolling starts the timer.
    static const bool installed = [] {
        qAddPreRoutine(&StartPolling);
        return true;
    }();
    (void)installed;

    AppRun run;
    Session session;
    session.steps.assign(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
    session.run = &run;
    g_session = &session;
    SetAppExitHandler(&RecordExit);

    // argv points into storage, which must outlive LockerMain, and ends with a null entry as a C
    // main's argv does.
    std::vector<std::string> storage = arguments;
    std::vector<char*> argv;
    for (std::string& a : storage) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    run.status = LockerMain(static_cast<int>(storage.size()), argv.data());

    SetAppExitHandler(nullptr);
    g_session = nullptr;
    // Steps left over after LockerMain returns are problems, except those marked mayPass.
    for (const AppStep& left : session.steps) {
        if (left.mayPass) {
            continue;
        }
        run.problems << QStringLiteral("step for %1 never used").arg(QString::fromStdString(left.window));
    }
    return run;
}
