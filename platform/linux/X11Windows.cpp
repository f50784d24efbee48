/*
 * Lists and closes top-level X11 windows over xcb. Each X11Windows call opens a Connection for its
 * own length, reads the default screen's root window and atoms through it, and drops it on return.
 * list takes windows from topLevel and titles from property; close checks the root's supported
 * hints and sends a client message through sendClientMessage.
 */
#include "platform/linux/X11Windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "platform/host/Utf16.h"

namespace platform::linuxhost {
namespace {

// One connection for the length of a call.
class Connection {
public:
    // An empty display passes nullptr, so xcb uses DISPLAY; xcb_connect returns an object even on
    // failure, and it writes the default screen number into _screenNumber.
    explicit Connection(const std::string& display)
        : _c(xcb_connect(display.empty() ? nullptr : display.c_str(), &_screenNumber))
    {
    }
    ~Connection() { xcb_disconnect(_c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The error check comes first so root() never queries a failed connection.
    bool ok() const { return xcb_connection_has_error(_c) == 0 && root() != XCB_NONE; }
    xcb_connection_t* get() const { return _c; }
    xcb_window_t root() const
    {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(_c));
        // Counts screens up to the default one; a number past the last gives XCB_NONE.
        for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it))
            if (i == _screenNumber)
                return it.data->root;
        return XCB_NONE;
    }
    xcb_atom_t atom(const char* name) const
    {
        // only_if_exists is 0, so a missing name is created rather than returned as XCB_NONE.
        auto cookie = xcb_intern_atom(_c, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(_c, cookie, nullptr),
                                                                             &std::free);
        return reply ? reply->atom : XCB_NONE;
    }
    // A property's value as bytes; empty when the window has none (or is gone).
    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        // The length is in 32-bit units: up to 1 << 16 of them, 256 KiB, is fetched and any rest
        // dropped.
        auto cookie = xcb_get_property(_c, 0, window, name, type, 0, 1u << 16);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(_c, cookie, nullptr), &std::free);
        if (!reply || reply->type == XCB_NONE)
            return {};
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return std::string(bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }
    std::vector<xcb_atom_t> atoms(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        const std::string raw = property(window, name, type);
        // Whole atoms only: trailing bytes that do not fill one are dropped.
        std::vector<xcb_atom_t> out(raw.size() / sizeof(xcb_atom_t));
        std::char_traits<char>::copy(reinterpret_cast<char*>(out.data()), raw.data(), out.size() * sizeof(xcb_atom_t));
        return out;
    }
    bool exists(xcb_window_t window) const
    {
        auto cookie = xcb_get_window_attributes(_c, window);
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
            xcb_get_window_attributes_reply(_c, cookie, nullptr), &std::free);
        return reply != nullptr;
    }
    bool mapped(xcb_window_t window) const
    {
        auto cookie = xcb_get_window_attributes(_c, window);
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
            xcb_get_window_attributes_reply(_c, cookie, nullptr), &std::free);
        // A gone window gives no reply and so false, as does an unmapped or override-redirect one.
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE && !reply->override_redirect;
    }

private:
    // Declared before _c so its default is set before xcb_connect writes the screen number into
    // it; in the other order the 0 would overwrite it.
    int _screenNumber = 0;
    xcb_connection_t* _c;
};

bool contains(const std::vector<xcb_atom_t>& list, xcb_atom_t atom)
{
    for (xcb_atom_t a : list)
        if (a == atom)
            return true;
    return false;
}

// The windows the window manager manages, or the mapped children of the root without one.
std::vector<xcb_window_t> topLevel(const Connection& c)
{
    // An empty or missing client list is taken as no window manager.
    const auto clients = c.atoms(c.root(), c.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (!clients.empty())
        return clients;
    std::vector<xcb_window_t> out;
    auto cookie = xcb_query_tree(c.get(), c.root());
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(xcb_query_tree_reply(c.get(), cookie, nullptr),
                                                                       &std::free);
    if (!tree)
        return out;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (c.mapped(children[i]))
            out.push_back(children[i]);
    return out;
}

std::u16string latin1(const std::string& text)
{
    std::u16string out;
    // Latin-1 bytes are the first 256 code points, so each byte maps straight to one UTF-16 unit.
    for (unsigned char ch : text)
        out += static_cast<char16_t>(ch);
    return out;
}

void sendClientMessage(const Connection& c, xcb_window_t to, xcb_window_t about, xcb_atom_t type,
                       std::uint32_t mask, std::uint32_t data0, std::uint32_t data1)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 means data holds 32-bit values; window is the one the message is about, which for
    // _NET_CLOSE_WINDOW differs from the root it is sent to.
    event.format = 32;
    event.window = about;
    event.type = type;
    event.data.data32[0] = data0;
    event.data.data32[1] = data1;
    xcb_send_event(c.get(), 0, to, mask, reinterpret_cast<const char*>(&event));
    // A round trip before the connection closes: a server may drop the requests of a client
    // that is gone before it has read them.
    std::free(xcb_get_input_focus_reply(c.get(), xcb_get_input_focus(c.get()), nullptr));
}

}  // namespace

std::vector<TopLevelWindow> X11Windows::list()
{
    std::vector<TopLevelWindow> out;
    const Connection c(_display);
    if (!c.ok())
        return out;
    const xcb_atom_t netName = c.atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = c.atom("UTF8_STRING");
    for (xcb_window_t window : topLevel(c)) {
        TopLevelWindow w;
        w.id = window;
        const std::string name = c.property(window, netName, utf8);
        // An empty _NET_WM_NAME falls back to WM_NAME read as Latin-1.
        w.title = !name.empty() ? utf16FromUtf8(name) : latin1(c.property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
        out.push_back(std::move(w));
    }
    return out;
}

bool X11Windows::close(std::uint64_t id)
{
    const Connection c(_display);
    const auto window = static_cast<xcb_window_t>(id);
    // X window ids are 32-bit, so a larger id cannot name a window.
    if (!c.ok() || id > UINT32_MAX || !c.exists(window))
        return false;
    const xcb_atom_t netClose = c.atom("_NET_CLOSE_WINDOW");
    // The root's _NET_SUPPORTED list tells whether the window manager handles _NET_CLOSE_WINDOW;
    // the message goes to the root with the substructure masks, timestamp first.
    if (contains(c.atoms(c.root(), c.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM), netClose)) {
        // Source indication 2: a pager or similar tool acting for the user.
        sendClientMessage(c, c.root(), window, netClose,
                          XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, XCB_CURRENT_TIME,
                          2);
        return true;
    }
    const xcb_atom_t protocols = c.atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = c.atom("WM_DELETE_WINDOW");
    // WM_DELETE_WINDOW is asked for with a WM_PROTOCOLS message sent to the window itself, data0
    // naming the protocol; without it nothing is sent, yet true is returned.
    if (contains(c.atoms(window, protocols, XCB_ATOM_ATOM), deleteWindow))
        sendClientMessage(c, window, window, protocols, XCB_EVENT_MASK_NO_EVENT, deleteWindow, XCB_CURRENT_TIME);
    return true;
}

}  // namespace platform::linuxhost
