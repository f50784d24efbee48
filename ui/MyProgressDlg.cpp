/*
 * Shows a worker thread's progress as a bar that a timer moves forward one step per tick and the
 * worker can push further, but never back. The constructor links itself to the worker, so the
 * worker's hint, progress and finish signals run here on the interface thread. While a hint box is
 * open, the worker polls a flag until _OnShowHint has stored the answer. When the worker finishes,
 * the dialog fills the bar, shows the closing text if there is any, and closes with 1; before
 * that, reject ignores close requests.
 */
#include "ui/MyProgressDlg.h"

#include "sdk/core/DebugLog.h"
#include "ui/DialogParts.h"
#include "ui/MyHintDlg.h"
#include "ui/MyProgressThread.h"

#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>

MyProgressDlg::MyProgressDlg(MyProgressThread* thread, QWidget* parent, Qt::WindowFlags flags)
    : piImageDlg(QPixmap(QStringLiteral(":/images/UI_Smail_bk.png")), parent, flags),
      _hintResult(0),
      _timer(this),
      _thread(thread),
      _finished(false)
{
    _msgLabel = NewLabel(QString(), 8, this);
    _msgLabel->move(55, 100);

    _progressBar = new QProgressBar(this);
    _progressBar->setFixedWidth(240);
    _progressBar->setRange(0, 100);
    _progressBar->setValue(0);
    _progressBar->setTextVisible(false);
    _progressBar->move(55, 130);

    connect(&_timer, &QTimer::timeout, this, &MyProgressDlg::_OnTimerProgress);

    // ShowHintAndWait returns 0 unless this is set, and it reads the user's answer through this
    // pointer.
    thread->_dlg = this;
    // Emitted on the worker thread, these arrive as queued calls on the interface thread.
    connect(thread, &MyProgressThread::ShowHint, this, &MyProgressDlg::_OnShowHint);
    connect(thread, &MyProgressThread::SetProgress, this, &MyProgressDlg::_OnSetProgress);
    connect(thread, &MyProgressThread::Finished, this, &MyProgressDlg::_OnFinished);
}

void MyProgressDlg::Start(int value, int maximum, int intervalMs)
{
    DebugLog("%s >> %d(%d, %d)", "MyProgressDlg::Start", __LINE__, value, maximum);
    // The range set here replaces the 0..100 set in the constructor.
    _progressBar->setRange(0, maximum);
    _progressBar->setValue(value);
    _timer.start(intervalMs);
    // The worker starts last; its progress signals are queued and only reach _OnSetProgress after
    // this method returns.
    _thread->start(QThread::InheritPriority);
}

void MyProgressDlg::_OnBtnActive(bool active)
{
    // While the pointer rests on a control, dragging is off, so pressing that control does not
    // move the window.
    SetCanMove(!active);
}

void MyProgressDlg::_OnSetProgress(int p)
{
    DebugLog("MyProgressDlg(%d) %s >> %d\n", p, "MyProgressDlg::_OnSetProgress", __LINE__);
    QMutexLocker lock(&_mutex);
    // Progress only goes forward: if the bar shows 45 and p is 30, nothing changes.
    if (_progressBar->value() < p) {
        _progressBar->setValue(p);
    }
}

void MyProgressDlg::_OnTimerProgress()
{
    // Each tick adds one step, for example 40 becomes 41; once the bar reaches the maximum, the
    // timer stops for good.
    if (_progressBar->value() < _progressBar->maximum()) {
        _OnSetProgress(_progressBar->value() + 1);
    } else {
        _timer.stop();
    }
}

void MyProgressDlg::_OnShowHint(bool withCancel, const QString& text)
{
    MyHintDlg box(withCancel, this);
    box._msgLabel->setText(text);
    // exec() runs a nested event loop until the user answers; meanwhile the worker sleeps and
    // polls _waiting.
    _hintResult = box.exec();
    // Cleared last: the worker reads the answer as soon as it sees the flag down.
    _thread->_waiting.store(false);
}

void MyProgressDlg::_OnFinished(const QString& text)
{
    // Set first, so from here on reject() can close the dialog.
    _finished = true;
    const int maximum = _progressBar->maximum();
    DebugLog("MyProgressDlg(%d) %s >> %d\n", maximum, "MyProgressDlg::_OnSetProgress", __LINE__);
    {
        QMutexLocker lock(&_mutex);
        // Fills the bar even if the timer and the worker have not reached the end.
        if (_progressBar->value() < maximum) {
            _progressBar->setValue(maximum);
        }
    }
    if (!text.isEmpty()) {
        MyHintDlg box(false, this);
        box._msgLabel->setText(text);
        box.exec();
    }
    // accept() makes this dialog's exec() return 1.
    accept();
}

void MyProgressDlg::reject()
{
    // Escape and close requests end up here; while the worker runs they are ignored.
    if (_finished) {
        // QDialog::reject makes exec() return 0.
        QDialog::reject();
    }
}

void MyProgressDlg::closeEvent(QCloseEvent* event)
{
    DebugLog("%s >> %d\n", "MyProgressDlg::closeEvent", __LINE__);
    QDialog::closeEvent(event);
}
