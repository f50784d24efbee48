#include "emulator/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "emulator/DeviceFolder.h"

namespace emulator {
namespace {

constexpr std::uint32_t kDevicesEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Not IN_MODIFY on the folder: every command appends to the journal there.
constexpr std::uint32_t kDeviceEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                        IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The flash image alone is watched for writes, which may also cut it short.
constexpr std::uint32_t kImageEvents = IN_MODIFY;
// Room for the longest event: a read that leaves more than this unused emptied the queue.
constexpr std::size_t kLongestEvent = sizeof(inotify_event) + NAME_MAX + 1;
constexpr std::uint32_t kReplaced = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

bool describesDrive(const char* name)
{
    return std::strcmp(name, kConfigFile) == 0 || std::strcmp(name, kStateFile) == 0 ||
           std::strcmp(name, kImageFile) == 0;
}

bool heldOpen(const char* name)
{
    return std::strcmp(name, kJournalFile) == 0 || std::strcmp(name, kImageFile) == 0;
}

}  // namespace

FolderWatch::FolderWatch(std::string devicesFolder) : _devicesFolder(std::move(devicesFolder)) {}

FolderWatch::~FolderWatch()
{
    if (_fd >= 0)
        ::close(_fd);
}

bool FolderWatch::start()
{
    if (_fd < 0)
        _fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_fd < 0)
        return false;
    _devicesWatch = ::inotify_add_watch(_fd, _devicesFolder.c_str(), kDevicesEvents);
    return _devicesWatch >= 0;
}

bool FolderWatch::watch(const std::string& serial)
{
    if (!active())
        return false;
    const int wd = ::inotify_add_watch(_fd, (_devicesFolder + "/" + serial).c_str(), kDeviceEvents);
    if (wd < 0)
        return false;
    _serialOf[wd] = serial;
    _watchOf[serial] = wd;
    watchImage(serial);
    return true;
}

void FolderWatch::watchImage(const std::string& serial)
{
    if (!active())
        return;
    // A missing image is no loss: its folder's watch tells when one is made.
    const int wd =
        ::inotify_add_watch(_fd, (_devicesFolder + "/" + serial + "/" + kImageFile).c_str(), kImageEvents);
    if (wd >= 0)
        _imageOf[wd] = serial;
}

void FolderWatch::unwatch(const std::string& serial)
{
    const auto it = _watchOf.find(serial);
    if (it == _watchOf.end())
        return;
    // The folder may be gone already, taking its watch with it.
    ::inotify_rm_watch(_fd, it->second);
    _serialOf.erase(it->second);
    _watchOf.erase(it);
    for (auto image = _imageOf.begin(); image != _imageOf.end();) {
        if (image->second == serial) {
            ::inotify_rm_watch(_fd, image->first);
            image = _imageOf.erase(image);
        } else {
            ++image;
        }
    }
}

FolderWatch::Changes FolderWatch::changes()
{
    Changes changes;
    if (!active()) {
        // Starting over: every device folder is watched again as it is read.
        _serialOf.clear();
        _watchOf.clear();
        _imageOf.clear();
        if (_fd >= 0) {
            ::close(_fd);
            _fd = -1;
        }
        start();
        changes.everything = true;
        return changes;
    }
    alignas(inotify_event) char buffer[16 * 1024];
    for (bool more = true; more;) {
        const ssize_t n = ::read(_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        more = static_cast<std::size_t>(n) > sizeof buffer - kLongestEvent;
        for (const char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            const char* name = event->len > 0 ? event->name : "";
            if (event->mask & IN_Q_OVERFLOW) {
                changes.everything = true;
            } else if (event->wd == _devicesWatch) {
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                    _devicesWatch = -1;  // started again at the next look
                    changes.everything = true;
                } else if (name[0] != '.') {
                    changes.folders.insert(name);  // hidden folders are being made or removed
                }
            } else if (const auto it = _serialOf.find(event->wd); it != _serialOf.end()) {
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                    changes.folders.insert(it->second);
                } else if (describesDrive(name)) {
                    changes.devices.insert(it->second);
                }
                if ((event->mask & kReplaced) && heldOpen(name))
                    changes.reopened.insert(it->second);
                if (event->mask & IN_IGNORED) {
                    if (const auto w = _watchOf.find(it->second); w != _watchOf.end() && w->second == event->wd)
                        _watchOf.erase(w);
                    _serialOf.erase(it);
                }
            } else if (const auto image = _imageOf.find(event->wd); image != _imageOf.end()) {
                if (event->mask & IN_MODIFY)
                    changes.written.insert(image->second);  // sectors written; the size rarely changes
                if (event->mask & IN_IGNORED)
                    _imageOf.erase(image);  // the image went; its folder's watch has said so
            }
        }
    }
    if (!active())
        changes.everything = true;
    return changes;
}

}  // namespace emulator
