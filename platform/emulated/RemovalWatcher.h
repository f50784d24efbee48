#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "emulator/DeviceStore.h"

namespace platform::emulated {

// Watches the state directory for stand-in drives that go away (unplugged, removed, or
// pulled out by an unplug fault) and tells every subscriber, on its own thread.
//
// One thread, started by the first subscription and stopped and joined by the last
// unsubscribe (or the destructor). It waits on inotify (the devices folder and each device's
// folder, where state.json is replaced at every change) and looks again at least every
// 500 ms; without inotify it looks every 100 ms. A look compares the plugged drives (serial
// and plug count) with the last look: one that is no longer plugged, is gone, or was
// plugged again in between counts as one removal, and each removal calls every subscriber once.
class RemovalWatcher {
public:
    explicit RemovalWatcher(emulator::DeviceStore& store) : _store(store) {}
    ~RemovalWatcher();
    RemovalWatcher(const RemovalWatcher&) = delete;
    RemovalWatcher& operator=(const RemovalWatcher&) = delete;

    // Returns the subscription id (from 1). The drives plugged now are the baseline.
    int subscribe(std::function<void()> onRemoved);
    // After it returns the callback is not running (unless called from inside it, on the
    // watcher's own thread) and is never called again. Unknown ids are ignored.
    void unsubscribe(int id);

private:
    // Per drive: how often it has been plugged in, and whether it is in now.
    struct PlugState {
        std::uint32_t plugCount = 0;
        bool plugged = false;
    };
    using Plugged = std::map<std::string, PlugState>;
    Plugged look() const;
    void run();
    void dispatch(int removals);
    void watchFolders(int inotifyFd);

    emulator::DeviceStore& _store;
    std::mutex _lock;                 // the subscribers, the thread and the baseline
    std::recursive_mutex _calling;    // held while callbacks run
    std::map<int, std::function<void()>> _subscribers;
    int _nextId = 1;
    std::thread _thread;
    std::atomic<std::thread::id> _threadId{};  // the watcher thread's, readable without the lock
    std::atomic<bool> _stop{false};
    bool _running = false;
    int _wakeFd = -1;                 // eventfd that wakes the thread to stop
    Plugged _baseline;
};

}  // namespace platform::emulated
