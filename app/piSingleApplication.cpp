#include "app/piSingleApplication.h"

#include "app/MyAppUtil.h"
#include "app/RemovalWatch.h"
#include "platform/Platform.h"
#include "sdk/core/DebugLog.h"
#include "ui/MyHintDlg.h"

#include <QLabel>
#include <QMetaObject>
#include <QPointer>

piSingleApplication::piSingleApplication(int& argc, char** argv, const char* key)
    : QApplication(argc, argv), _deviceRemoved(false), _lock(QByteArray(key)), _removalSubscription(0)
{
    // The backend reports removals on a thread of its own; the check runs here, on the GUI
    // thread, inside whatever event loop is running.
    QPointer<piSingleApplication> self(this);
    _removalSubscription = platform::current().desktop().subscribeRemovals([self] {
        if (self) {
            QMetaObject::invokeMethod(self.data(), "_OnRemovalNotice", Qt::QueuedConnection);
        }
    });
}

piSingleApplication::~piSingleApplication()
{
    DebugLog("piSingleApplication line:[%s][%d]\n", "piSingleApplication::~piSingleApplication", __LINE__);
    platform::current().desktop().unsubscribe(_removalSubscription);
    _lock.Release();
}

bool piSingleApplication::IsFirstInstance()
{
    return _lock.TryLock();
}

void piSingleApplication::_OnRemovalNotice()
{
    if (_deviceRemoved || !g_app._deviceCheckEnabled) {
        return;
    }
    DebugLog("WM_DEVICECHANGE [%d]DBT_DEVICEREMOVECOMPLETE [%d]", 537, 32772);
    if (!ManagedDeviceStillListed()) {
        _OnDeviceRemoved();
    }
}

void piSingleApplication::_OnDeviceRemoved()
{
    DebugLog("piSingleApplication line:[%s][%d]\n", "piSingleApplication::_OnDeviceRemoved", __LINE__);
    _deviceRemoved = true;
    MyHintDlg box(false, nullptr);
    box._msgLabel->setText(QObject::tr("Device removed!"));
    box.exec();
    DebugLog("piSingleApplication line:[%s][%d]\n", "piSingleApplication::_OnDeviceRemoved", __LINE__);
    // Ends every event loop that runs (the open windows return 0) and any started later;
    // quit() would first ask each window to close, and a busy progress window refuses.
    QCoreApplication::exit(0);
}
