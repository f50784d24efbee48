#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::linuxhost {

// Where device events come from: a descriptor that becomes readable when one is waiting,
// and a call that takes it and says whether it was a removal.
class DeviceEventSource {
public:
    virtual ~DeviceEventSource() = default;
    virtual int fd() = 0;
    virtual bool takeIsRemoval() = 0;
};

// USB devices leaving, as udev announces them (libudev monitor on "usb_device"s); nullptr
// when udev cannot be reached.
std::unique_ptr<DeviceEventSource> udevUsbRemovals();

// One thread of its own that waits for events and calls every subscriber once per removal.
// The thread and the source start with the first subscription and end with the object.
// Callbacks run on that thread, one at a time; after unsubscribe returns, that callback is
// not running and is never called again (it may itself unsubscribe).
class RemovalEvents {
public:
    using SourceFactory = std::function<std::unique_ptr<DeviceEventSource>()>;
    explicit RemovalEvents(SourceFactory makeSource) : _makeSource(std::move(makeSource)) {}
    ~RemovalEvents();
    RemovalEvents(const RemovalEvents&) = delete;
    RemovalEvents& operator=(const RemovalEvents&) = delete;

    // A subscription id, or 0 when no events can be had.
    int subscribe(std::function<void()> onRemoved);
    void unsubscribe(int id);

private:
    void run();

    SourceFactory _makeSource;
    std::unique_ptr<DeviceEventSource> _source;
    int _stop = -1;  // eventfd that wakes the thread to end
    std::thread _thread;
    std::recursive_mutex _mutex;  // subscribers; held while they are called
    std::map<int, std::function<void()>> _subscribers;
    int _next = 1;
};

}  // namespace platform::linuxhost
