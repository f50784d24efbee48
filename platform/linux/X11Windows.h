#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace platform::linuxhost {

// The top-level windows of the X11 session named by DISPLAY, through xcb. Each call makes
// its own connection, so it may come from any thread; without a display there are no
// windows. Windows come from the window manager's client list (_NET_CLIENT_LIST) or, with
// no window manager, the mapped children of the root window; a window's title is its
// _NET_WM_NAME (UTF-8), else its WM_NAME.
class X11Windows {
public:
    explicit X11Windows(std::string display = {}) : _display(std::move(display)) {}

    std::vector<TopLevelWindow> list();
    // Asks the window to close as a user would: through the window manager
    // (_NET_CLOSE_WINDOW) when there is one, else with the window's own WM_DELETE_WINDOW
    // protocol. A window that speaks neither is left alone. false when it no longer exists.
    bool close(std::uint64_t id);

private:
    std::string _display;  // empty: DISPLAY
};

}  // namespace platform::linuxhost
