#pragma once

#include <QThread>

// Moves the boundary between the public and the secure partition and formats both, on its
// own thread while the size dialog shows the progress. Reads only its own fields and the
// managed device's letter.
class MyResizeProgressThread : public QThread {
    Q_OBJECT
public:
    explicit MyResizeProgressThread(QObject* parent = nullptr);
    ~MyResizeProgressThread() override;

    int _publicMB;   // the new public size
    int _result;     // the resize's result code, read once the thread has finished

protected:
    void run() override;
};
