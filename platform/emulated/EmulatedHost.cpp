#include "platform/emulated/EmulatedHost.h"

namespace platform::emulated {

EmulatedHost::EmulatedHost(std::string stateDirectory, std::unique_ptr<Clock> clock, bool administrator,
                           std::optional<OsVersion> osVersion)
    : _store(std::move(stateDirectory)),
      _clock(std::move(clock)),
      _drives(_store),
      _volumes(_store, administrator),
      _interfaces(_store, *_clock),
      _rights(administrator, osVersion),
      _usb(_store, *_clock),
      _hid(_store, *_clock),
      _mutexes(_store.root() + "/mutexes"),
      _files(_store),
      _desktop(_store)
{
}

}  // namespace platform::emulated
