#pragma once

#include <QString>
#include <QThread>

#include <atomic>

class MyProgressDlg;

// The worker behind a progress dialog. A subclass does its long work in run(), may ask the
// user questions with ShowHintAndWait, and ends with Finish. It only talks to the
// interface through its signals, which reach the dialog as queued calls.
class MyProgressThread : public QThread {
    Q_OBJECT
public:
    explicit MyProgressThread(QObject* parent = nullptr);
    // Waits for run() to return; a subclass should wait() in its own destructor too,
    // since its part is gone by the time this one runs.
    ~MyProgressThread() override;

    // Shows a message box over the progress dialog and blocks this worker until the user
    // closes it. Returns 1 for OK, 0 for Cancel or Escape; 0 without a progress dialog.
    int ShowHintAndWait(bool withCancel, const QString& text);
    // Ends the run: the dialog fills its bar, shows `text` unless it is empty, and closes.
    void Finish(const QString& text);

    MyProgressDlg* _dlg;              // set by the dialog that shows this worker
    std::atomic<bool> _waiting;       // true while the user has a box to answer

signals:
    void ShowHint(bool withCancel, const QString& text);
    void SetProgress(int value);
    void Finished(const QString& text);

protected:
    void run() override = 0;
};
