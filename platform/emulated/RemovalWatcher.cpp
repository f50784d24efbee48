/*
 * Runs one background thread that notices when drives of the DeviceStore are removed and calls the
 * subscribers. subscribe starts the thread from a baseline survey. run wakes on the eventfd, on
 * inotify or on a timeout, surveys again and compares. dispatch runs the callbacks. _lock guards
 * the shared state and _calling is held across callbacks; any path that takes both takes _calling
 * first.
 */
#include "platform/emulated/RemovalWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "emulator/DeviceCache.h"

namespace platform::emulated {
namespace {

constexpr int kInotifyLookMs = 500;
constexpr int kPollingLookMs = 100;

void wake(int fd)
{
    // If the write fails, run still sees _stop once its poll times out.
    if (fd >= 0) {
        const std::uint64_t one = 1;
        (void)!::write(fd, &one, sizeof one);
    }
}

}  // namespace

RemovalWatcher::~RemovalWatcher()
{
    std::thread thread;
    {
        // Taken first to wait for a running callback to finish. Because it is recursive, it does
        // not block a destructor run from inside a callback.
        std::lock_guard calling(_calling);
        std::lock_guard lock(_lock);
        _subscribers.clear();
        _stop = true;
        _running = false;
        wake(_wakeFd);
        thread = std::move(_thread);
    }
    // Joining from the watcher thread itself would deadlock, so there the thread is detached.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
    else if (thread.joinable())
        thread.detach();
    if (_wakeFd >= 0)
        ::close(_wakeFd);
}

RemovalWatcher::Plugged RemovalWatcher::look() const
{
    Plugged plugged;
    const auto survey = _store.survey();
    // One entry per serial: a later device with the same serial overwrites an earlier one.
    for (const auto& device : survey->devices)
        plugged[device.config.serial] = PlugState{device.state.plugCount, device.state.plugged};
    return plugged;
}

int RemovalWatcher::subscribe(std::function<void()> onRemoved)
{
    std::thread finished;
    {
        std::lock_guard lock(_lock);
        // A thread told to stop from inside a callback is still ours to join, unless this
        // call comes from that very callback: then it simply carries on.
        if (!_running && _thread.joinable()) {
            // The thread is revived in place: run's loop finds _stop false again and keeps going.
            if (_thread.get_id() == std::this_thread::get_id()) {
                _running = true;
                _stop = false;
            } else {
                finished = std::move(_thread);
            }
        }
    }
    // Joined after _lock is released, since the stopping thread may still take _lock in run.
    if (finished.joinable())
        finished.join();

    std::lock_guard lock(_lock);
    const int id = _nextId++;
    _subscribers[id] = std::move(onRemoved);
    if (!_running) {
        if (_wakeFd < 0)
            _wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        std::error_code ignored;
        // Makes sure the devices folder exists, so its inotify watch can be added before any drive
        // does.
        std::filesystem::create_directories(_store.root() + "/devices", ignored);
        _baseline = look();  // before returning, so that a removal right after it counts
        _stop = false;
        _running = true;
        _thread = std::thread([this] { run(); });
        _threadId = _thread.get_id();
    }
    return id;
}

void RemovalWatcher::unsubscribe(int id)
{
    // The watcher thread cannot wait for itself, so it only marks the stop. run leaves its loop
    // once the current dispatch returns.
    if (_threadId.load() == std::this_thread::get_id()) {
        // From inside a callback: the dispatch re-checks the subscribers before each call.
        std::lock_guard lock(_lock);
        _subscribers.erase(id);
        if (_subscribers.empty() && _running) {
            _running = false;
            _stop = true;
        }
        return;
    }
    std::thread thread;
    {
        std::lock_guard calling(_calling);  // waits for a callback that is running
        std::lock_guard lock(_lock);
        // Only removing the last known subscription stops the thread.
        if (_subscribers.erase(id) == 0 || !_subscribers.empty())
            return;
        _running = false;
        _stop = true;
        wake(_wakeFd);
        thread = std::move(_thread);
    }
    // Joined with no lock held, since the thread may need _lock before it sees _stop.
    if (thread.joinable())
        thread.join();
}

void RemovalWatcher::watchFolders(int inotifyFd)
{
    const std::string devices = _store.root() + "/devices";
    ::inotify_add_watch(inotifyFd, devices.c_str(),
                        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                            IN_ONLYDIR);
    // state.json is replaced by a rename at every change of the drive's state.
    std::error_code error;
    // Repeated on every pass, so device folders created since the last pass get watched too.
    // Adding a watch to a path already watched updates the existing watch.
    for (const auto& entry : std::filesystem::directory_iterator(devices, error))
        if (entry.is_directory(error) && entry.path().filename().string()[0] != '.')
            ::inotify_add_watch(inotifyFd, entry.path().c_str(), IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR);
}

void RemovalWatcher::run()
{
    const int inotifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    std::vector<char> events(64 * 1024);
    while (!_stop) {
        if (inotifyFd >= 0)
            watchFolders(inotifyFd);
        pollfd fds[2] = {{_wakeFd, POLLIN, 0}, {inotifyFd, POLLIN, 0}};
        const int count = inotifyFd >= 0 ? 2 : 1;
        ::poll(fds, static_cast<nfds_t>(count), inotifyFd >= 0 ? kInotifyLookMs : kPollingLookMs);
        // Both descriptors are non-blocking and are drained fully. The event contents are not
        // used; any wake simply leads to a look.
        std::uint64_t drained = 0;
        (void)!::read(_wakeFd, &drained, sizeof drained);
        if (inotifyFd >= 0)
            while (::read(inotifyFd, events.data(), events.size()) > 0) {
            }
        if (_stop)
            break;

        int removals = 0;
        {
            std::lock_guard lock(_lock);
            Plugged now = look();
            // Only drives in the baseline are judged, so a new drive that appears and vanishes
            // between two looks is not counted. Example: plugged with count 3, then plugged with
            // count 4, is one removal.
            for (const auto& [serial, was] : _baseline) {
                const auto it = now.find(serial);
                if (was.plugged && (it == now.end() || !it->second.plugged || it->second.plugCount != was.plugCount))
                    ++removals;   // pulled out, gone, or pulled out and plugged in again
                else if (!was.plugged && it != now.end() && !it->second.plugged && it->second.plugCount != was.plugCount)
                    ++removals;   // plugged in and pulled out again between two looks
            }
            _baseline = std::move(now);
        }
        if (removals > 0)
            dispatch(removals);
    }
    if (inotifyFd >= 0)
        ::close(inotifyFd);
}

void RemovalWatcher::dispatch(int removals)
{
    std::lock_guard calling(_calling);
    // Each removal is one round over all subscribers. A stop set by a callback skips the remaining
    // rounds.
    for (int n = 0; n < removals && !_stop; ++n) {
        std::vector<int> ids;
        {
            std::lock_guard lock(_lock);
            for (const auto& entry : _subscribers)
                ids.push_back(entry.first);
        }
        // Each id from the snapshot is looked up again, so one removed by an earlier callback is
        // skipped. The copied callback runs without _lock, so it may subscribe or unsubscribe.
        for (int id : ids) {
            std::function<void()> callback;
            {
                std::lock_guard lock(_lock);
                const auto it = _subscribers.find(id);
                if (it == _subscribers.end())
                    continue;
                callback = it->second;
            }
            if (callback)
                callback();
        }
    }
}

}  // namespace platform::emulated
