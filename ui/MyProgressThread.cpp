#include "ui/MyProgressThread.h"

#include "ui/MyProgressDlg.h"

MyProgressThread::MyProgressThread(QObject* parent) : QThread(parent), _dlg(nullptr), _waiting(false) {}

MyProgressThread::~MyProgressThread()
{
    wait();
}

int MyProgressThread::ShowHintAndWait(bool withCancel, const QString& text)
{
    if (_dlg == nullptr) {
        return 0;
    }
    // The dialog stores its answer first and clears the flag last, so once the flag reads
    // false the answer is there to read.
    _waiting.store(true);
    emit ShowHint(withCancel, text);
    do {
        QThread::msleep(200);
    } while (_waiting.load());
    return _dlg->_hintResult;
}

void MyProgressThread::Finish(const QString& text)
{
    emit Finished(text);
}
