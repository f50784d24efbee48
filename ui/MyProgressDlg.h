#pragma once

#include "ui/piImageDlg.h"

#include <QMutex>
#include <QTimer>

class MyProgressThread;
class QLabel;
class QProgressBar;

// Shows a worker's long operation: a line of text over a bar that creeps forward on a timer
// and never moves back. It shows the worker's questions and closes itself (exec() gives 1)
// when the worker finishes; until then it ignores close requests and Escape, so the
// worker is never left running behind a closed window.
class MyProgressDlg : public piImageDlg {
    Q_OBJECT
public:
    MyProgressDlg(MyProgressThread* thread, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Sets the bar to `value` of 0..`maximum`, ticks it every `intervalMs` and starts the worker.
    void Start(int value, int maximum, int intervalMs);

    QLabel* _msgLabel;
    int _hintResult;                  // answer to the last box shown for the worker
    QProgressBar* _progressBar;
    QTimer _timer;
    QMutex _mutex;                    // guards every change of the bar's value
    MyProgressThread* _thread;        // not owned

public slots:
    void _OnBtnActive(bool active);
    void _OnTimerProgress();
    void _OnShowHint(bool withCancel, const QString& text);
    void _OnSetProgress(int p);
    void _OnFinished(const QString& text);
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool _finished;
};
