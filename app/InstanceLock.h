#pragma once

#include <QByteArray>
#include <QString>

// The single-instance lock: an exclusive flock on a file in the user's runtime folder, named
// after the instance key. The system drops it when its holder ends, however it ends, so a
// crashed instance never blocks the next start.
class InstanceLock {
public:
    explicit InstanceLock(const QByteArray& key);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock; false when another process holds it (or the file cannot be made).
    bool TryLock();
    void Release();
    bool IsHeld() const { return _fd >= 0; }

    // The lock file for a key: any key, "/" and ".." included, gives a plain file name.
    static QString PathForKey(const QByteArray& key);

private:
    QByteArray _key;
    int _fd = -1;
};
