#include "app/MyAppUtil.h"
#include "app/MyResetProgressThread.h"
#include "ui/MyHintDlg.h"
#include "ui/MyProgressDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QObject>

#include <memory>

int _DoDeviceReset(QWidget* parent, bool* defaultPasswordSet)
{
    g_app._deviceChanged = 1;
    *defaultPasswordSet = false;

    auto warning = std::make_unique<MyHintDlg>(false, parent);
    warning->_msgLabel->setText(
        QObject::tr("Reached the maximum number of wrong password, the device will be reset now! Do not unplug "
                    "the device before completion. The format may be corrupted."));
    warning->exec();   // the reset goes on whatever the answer

    auto worker = std::make_unique<MyResetProgressThread>();
    auto progress = std::make_unique<MyProgressDlg>(worker.get(), parent);
    progress->_msgLabel->setText(QObject::tr("Formatting......"));
    progress->Start(0, 100, 300);
    progress->exec();
    // The dialog closes before the worker ends only when the program is quitting: keep
    // serving the worker's questions until it has finished.
    while (!worker->wait(20)) {
        QCoreApplication::processEvents();
    }

    *defaultPasswordSet = worker->_defaultPasswordSet;
    const int failed = worker->_failed;
    progress.reset();
    worker.reset();
    warning.reset();
    return failed;
}
