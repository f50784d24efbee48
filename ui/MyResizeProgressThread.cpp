/*
 * Runs the SDK's partition resize on its own thread and keeps the result code for the interface to
 * read once the thread has finished.
 */
#include "ui/MyResizeProgressThread.h"

#include "app/AppState.h"
#include "app/SdkCallLock.h"
#include "sdk/core/DebugLog.h"

MyResizeProgressThread::MyResizeProgressThread(QObject* parent) : QThread(parent), _publicMB(0), _result(0) {}

MyResizeProgressThread::~MyResizeProgressThread()
{
    wait();
}

void MyResizeProgressThread::run()
{
    // 2048 sectors per mebibyte: 3000 MB becomes 6,144,000 sectors.
    const auto publicSectors = static_cast<std::uint32_t>(_publicMB) * 2048u;
    DebugLog("%s >> %d\n", "MyResizeProgressThread::run", __LINE__);
    DebugLog("Volume %c Public size: %d ", g_app._targetDriveDefault, static_cast<int>(publicSectors));
    {
        // The removal watch on the interface thread waits until the resize has returned.
        SdkCallGuard guard(SdkCallLock());
        // The lock is held only for the SDK call; the log lines around it run without it.
        _result = UDV_ResizePublicPartition(g_app._targetDriveDefault, publicSectors, "PUBLIC", "SECURE", 1);
    }
    DebugLog("UDV_ResizePublicPartition[%d] line:[%s][%d]\n", _result, "MyResizeProgressThread::run", __LINE__);
}
