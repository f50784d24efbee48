#pragma once

#include "app/InstanceLock.h"

#include <QApplication>

// The program's application object. It keeps a second instance for the same device from
// running, and watches for device removals: when the managed device is gone, the user is
// told and the program ends.
class piSingleApplication : public QApplication {
    Q_OBJECT
public:
    piSingleApplication(int& argc, char** argv, const char* key);
    ~piSingleApplication() override;

    // Takes the single-instance lock; false when another process holds it.
    bool IsFirstInstance();

    bool _deviceRemoved;    // the removal has been reported; later notices are ignored

public slots:
    // A device went away somewhere: checks whether it was the managed one.
    void _OnRemovalNotice();
    void _OnDeviceRemoved();

private:
    InstanceLock _lock;
    int _removalSubscription;
};
