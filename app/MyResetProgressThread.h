#pragma once

#include "ui/MyProgressThread.h"

// The device reset after too many wrong passwords, on its own thread while the progress
// dialog runs: the SDK erases the secure area, the user may choose NTFS for a large one,
// and a shared-area device gets the default password back and the program copied onto it.
class MyResetProgressThread : public MyProgressThread {
    Q_OBJECT
public:
    explicit MyResetProgressThread(QObject* parent = nullptr);
    ~MyResetProgressThread() override;

    bool _defaultPasswordSet;   // the worker started writing the default password
    int _failed;                // 1: a step failed and its message was shown

protected:
    void run() override;

private:
    void Fail(const char* call, int result);
};
