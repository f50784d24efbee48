/*
 * Keeps one background thread that polls the event source's descriptor together with an eventfd
 * and calls the subscribers on each removal. subscribe creates the source, the eventfd and the
 * thread on first use, under the recursive mutex. The destructor signals the eventfd to wake and
 * join the thread before closing the descriptor.
 */
#include "platform/linux/RemovalEvents.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform::linuxhost {

RemovalEvents::~RemovalEvents()
{
    if (_thread.joinable()) {
        // Adding 1 makes the eventfd counter non-zero, so poll in run sees POLLIN on _stop and the
        // loop returns.
        const std::uint64_t one = 1;
        (void)::write(_stop, &one, sizeof one);
        _thread.join();
    }
    if (_stop >= 0)
        ::close(_stop);
}

int RemovalEvents::subscribe(std::function<void()> onRemoved)
{
    std::lock_guard guard(_mutex);
    if (!_thread.joinable()) {
        _source = _makeSource ? _makeSource() : nullptr;
        // Without a source nothing is started and 0 is returned, so a later subscribe calls the
        // factory again.
        if (!_source)
            return 0;
        _stop = ::eventfd(0, EFD_CLOEXEC);
        if (_stop < 0) {
            _source.reset();
            return 0;
        }
        _thread = std::thread([this] { run(); });
    }
    const int id = _next++;
    _subscribers.emplace(id, std::move(onRemoved));
    return id;
}

void RemovalEvents::unsubscribe(int id)
{
    std::lock_guard guard(_mutex);
    _subscribers.erase(id);
}

void RemovalEvents::run()
{
    for (;;) {
        struct pollfd watched[2] = {{_source->fd(), POLLIN, 0}, {_stop, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[1].revents != 0)
            return;
        if (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return;
        if (!(watched[0].revents & POLLIN) || !_source->takeIsRemoval())
            continue;
        // The recursive mutex lets a callback subscribe or unsubscribe on this thread without
        // deadlock. The count check skips a subscriber that an earlier callback in the same round
        // removed.
        std::lock_guard guard(_mutex);
        // A copy: a callback may unsubscribe itself or another.
        const auto subscribers = _subscribers;
        for (const auto& [id, callback] : subscribers)
            if (_subscribers.count(id))
                callback();
    }
}

}  // namespace platform::linuxhost
