/*
 * Keeps a per-key exclusive flock on a file in the user's runtime folder. The file name comes from
 * PathForKey, TryLock opens and locks the file, and Release or the destructor unlocks and closes
 * it.
 */
#include "app/InstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock(const QByteArray& key) : _key(key) {}

InstanceLock::~InstanceLock()
{
    Release();
}

QString InstanceLock::PathForKey(const QByteArray& key)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        // Without a runtime folder, each user gets a folder of their own under the temporary
        // folder, named by their user id.
        folder = QDir::tempPath() + QStringLiteral("/corvane-lock-") + QString::number(::getuid());
    }
    // Letters, digits, '-' and '_' stay readable; every other byte is escaped, '.' and '/'
    // included, so no key can climb out of the folder. Long keys are named by their hash.
    QByteArray name = key.toPercentEncoding(QByteArray("-_"), QByteArray(".~"));
    // An empty key and any name over 200 bytes are named by the key's hash instead.
    if (name.isEmpty() || name.size() > 200) {
        name = "key-" + QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    }
    return folder + QStringLiteral("/corvane-lock.") + QString::fromLatin1(name) + QStringLiteral(".lock");
}

bool InstanceLock::TryLock()
{
    // A held lock is kept; calling TryLock again opens no second file.
    if (_fd >= 0) {
        return true;
    }
    const QString path = PathForKey(_key);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // O_NOFOLLOW refuses a symbolic link at the path, O_CLOEXEC keeps the descriptor out of
    // started programs, and 0600 leaves the file to its owner.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting; the descriptor is closed so it
    // does not leak.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    _fd = fd;
    return true;
}

void InstanceLock::Release()
{
    if (_fd >= 0) {
        ::flock(_fd, LOCK_UN);
        ::close(_fd);
        _fd = -1;
    }
}
