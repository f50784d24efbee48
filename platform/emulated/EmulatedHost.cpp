/*
 * Builds the emulated host over one state directory. A device store is opened there, a view is
 * made over it, and each platform part is built on that view with the shared clock and the
 * administrator flag.
 */
#include "platform/emulated/EmulatedHost.h"

namespace platform::emulated {

// Members are built in their declaration order, so _store and _clock exist before _view, and the
// parts after them can take them by reference.
EmulatedHost::EmulatedHost(std::string stateDirectory, std::unique_ptr<Clock> clock, bool administrator,
                           std::optional<OsVersion> osVersion)
    : _store(std::move(stateDirectory)),
      _clock(std::move(clock)),
      _view(_store),
      _drives(_view),
      _volumes(_view, administrator),
      _interfaces(_view, *_clock),
      _rights(administrator, osVersion),
      _usb(_view, *_clock),
      _hid(_view, *_clock),
      _mutexes(_store.root() + "/mutexes"),
      _files(_view),
      _desktop(_view)
{
}

}  // namespace platform::emulated
