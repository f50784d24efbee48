// Top-level windows of a real X server (Xvfb): listed with their titles and asked to close.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/linux/X11Windows.h"

// The spawned Xvfb gets this process's environment, so it sees the same PATH and settings as the
// test.
extern char** environ;

namespace {

using platform::linuxhost::X11Windows;

// An Xvfb server of the test's own; the display number comes back through -displayfd.
class Xvfb {
public:
    // Starts Xvfb with -displayfd set to the pipe's write end, so the server writes the display
    // number it chose, ended by a newline. The constructor reads that number, for example "1\n"
    // gives ":1". On any failure `_display` stays empty, and SetUp skips the test.
    Xvfb()
    {
        int fds[2];
        // If no pipe can be made, `_pid` stays -1 and the display stays empty.
        if (::pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
                              nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stderr goes to /dev/null, so server messages stay out of the test output.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // posix_spawnp finds Xvfb on PATH. If the spawn fails, `_pid` is set to -1, which stops
        // both the read loop below and the kill in the destructor.
        if (posix_spawnp(&_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The parent's copy of the write end is closed just above. If Xvfb exits without writing,
        // read then returns 0 instead of blocking.
        char number[16] = {};
        std::size_t got = 0;
        // Reads one byte at a time so it stops exactly at the newline. At most 15 bytes are kept,
        // which leaves the array zero-terminated.
        while (_pid > 0 && got < sizeof number - 1) {
            const ssize_t n = ::read(fds[0], number + got, 1);
            // EOF, a read error or the newline ends the number; the newline itself is not counted
            // because `got` is not increased for it.
            if (n <= 0 || number[got] == '\n')
                break;
            ++got;
        }
        ::close(fds[0]);
        if (got > 0)
            _display = std::string(":") + std::string(number, got);
    }
    // SIGTERM ends the server, and waitpid reaps it, so no zombie is left behind.
    ~Xvfb()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    const std::string& display() const { return _display; }

private:
    // -1 means there is no server process; both the read loop and the destructor check it.
    pid_t _pid = -1;
    std::string _display;
};

// A client of the server that makes windows and sees what is sent to them.
class Client {
public:
    // Takes the root of the setup's first screen; Xvfb is started with screen 0 only.
    explicit Client(const std::string& display) : _c(xcb_connect(display.c_str(), nullptr))
    {
        _root = xcb_setup_roots_iterator(xcb_get_setup(_c)).data->root;
    }
    ~Client() { xcb_disconnect(_c); }
    // only_if_exists is 0, so the atom is created if it is new. The call blocks for the reply. On
    // one server the same name always yields the same atom, which lets the tests compare atoms
    // they fetch separately.
    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(_c, xcb_intern_atom(_c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply->atom;
        std::free(reply);
        return a;
    }
    // Replace mode overwrites any earlier value; `format` is 8 or 32 bits per item and `count` is
    // the number of items.
    void setProperty(xcb_window_t w, xcb_atom_t name, xcb_atom_t type, std::uint8_t format, std::uint32_t count,
                     const void* data)
    {
        xcb_change_property(_c, XCB_PROP_MODE_REPLACE, w, name, type, format, count, data);
    }
    // A mapped top-level window; `utf8Title` as _NET_WM_NAME, else `latin1Title` as WM_NAME.
    xcb_window_t window(const char* utf8Title, const char* latin1Title, bool deleteProtocol)
    {
        const xcb_window_t w = xcb_generate_id(_c);
        // StructureNotify is selected on the window; its position and size play no part in the
        // tests.
        const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(_c, XCB_COPY_FROM_PARENT, w, _root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        // A null title skips its property, so a window can carry only the UTF-8 title or only the
        // Latin-1 one. The first test uses this to exercise both decodings.
        if (utf8Title)
            setProperty(w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, std::uint32_t(std::strlen(utf8Title)),
                        utf8Title);
        if (latin1Title)
            setProperty(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, std::uint32_t(std::strlen(latin1Title)), latin1Title);
        // WM_PROTOCOLS holds exactly one 32-bit atom, WM_DELETE_WINDOW.
        if (deleteProtocol) {
            const xcb_atom_t del = atom("WM_DELETE_WINDOW");
            setProperty(w, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &del);
        }
        // Flushing sends the requests but does not wait for them. Callers sync before another
        // connection looks at the window.
        xcb_map_window(_c, w);
        xcb_flush(_c);
        return w;
    }
    // The first client message that reaches this client within a second: its type and first word.
    bool clientMessage(xcb_window_t& window, xcb_atom_t& type, std::uint32_t& data0)
    {
        // 200 rounds with a 5 ms pause make about one second. Each round drains every event
        // already queued.
        for (int i = 0; i < 200; ++i) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(_c)) {
                // Masking with 0x7F clears the bit X sets on events delivered through SendEvent,
                // so a sent ClientMessage still compares equal.
                const bool found = (e->response_type & 0x7F) == XCB_CLIENT_MESSAGE;
                if (found) {
                    auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                    window = m->window;
                    type = m->type;
                    data0 = m->data.data32[0];
                }
                // Every event is freed. Events that are not client messages, such as map
                // notifications, are dropped along the way.
                std::free(e);
                if (found)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Selecting SubstructureRedirect on the root makes this client act as the window manager.
    // Client messages sent to the root with that mask are then delivered here.
    void listenOnRoot()
    {
        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(_c, _root, XCB_CW_EVENT_MASK, &events);
        xcb_flush(_c);
    }
    void destroy(xcb_window_t w)
    {
        xcb_destroy_window(_c, w);
        xcb_aux_sync();
    }
    // Waiting for the GetInputFocus reply ensures the server has processed every earlier request
    // on this connection.
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(_c, xcb_get_input_focus(_c), nullptr)); }
    xcb_window_t root() const { return _root; }

private:
    xcb_connection_t* _c;
    xcb_window_t _root = 0;
};

class X11WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // `_server` is built with the fixture, before SetUp, so each test has its own server.
        if (_server.display().empty())
            GTEST_SKIP() << "Xvfb is not available";
        _client = std::make_unique<Client>(_server.display());
    }
    // Returns the listed title for `w`, or a marker string, so that a window that is not listed
    // shows up as a mismatched title.
    std::u16string titleOf(X11Windows& windows, xcb_window_t w)
    {
        for (const auto& t : windows.list())
            if (t.id == w)
                return t.title;
        return u"<not listed>";
    }
    Xvfb _server;
    std::unique_ptr<Client> _client;
};

TEST_F(X11WindowsTest, WithoutWindowManagerListsMappedWindowsAndSendsDeleteWindow)
{
    Client& c = *_client;
    // The UTF-8 bytes E2 80 94 are expected back as the single UTF-16 unit U+2014.
    const xcb_window_t files = c.window("DATA (E:) \xE2\x80\x94 Files", nullptr, true);
    // Byte E9 in the Latin-1 WM_NAME is expected back as U+00E9.
    const xcb_window_t terminal = c.window(nullptr, "Terminal \xE9", false);
    // Syncs so that the windows and their properties exist before X11Windows opens its own
    // connection.
    c.xcb_aux_sync();
    X11Windows windows(_server.display());
    EXPECT_EQ(titleOf(windows, files), u"DATA (E:) \u2014 Files");
    EXPECT_EQ(titleOf(windows, terminal), u"Terminal \u00E9");

    EXPECT_TRUE(windows.close(files));
    xcb_window_t to = 0;
    xcb_atom_t type = 0;
    std::uint32_t protocol = 0;
    // The message reaches this client as the owner of `files`; its first data word names the
    // requested protocol.
    ASSERT_TRUE(c.clientMessage(to, type, protocol));
    EXPECT_EQ(to, files);
    EXPECT_EQ(type, c.atom("WM_PROTOCOLS"));
    EXPECT_EQ(protocol, c.atom("WM_DELETE_WINDOW"));

    // `terminal` did not register WM_DELETE_WINDOW. close still reports true, but no client
    // message arrives within the second.
    EXPECT_TRUE(windows.close(terminal));  // asked, though it cannot hear it
    EXPECT_FALSE(c.clientMessage(to, type, protocol));
    c.destroy(terminal);
    // Once the window is destroyed, close reports false.
    EXPECT_FALSE(windows.close(terminal)) << "a window that is gone";
}

TEST_F(X11WindowsTest, WithWindowManagerUsesItsClientListAndCloseRequest)
{
    Client& c = *_client;
    const xcb_window_t managed = c.window("E:\\", nullptr, true);
    const xcb_window_t other = c.window("panel", nullptr, false);
    // What a window manager announces: its clients and that it closes windows on request.
    c.setProperty(c.root(), c.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 1, &managed);
    // _NET_SUPPORTED lists only _NET_CLOSE_WINDOW.
    const xcb_atom_t supported = c.atom("_NET_CLOSE_WINDOW");
    c.setProperty(c.root(), c.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1, &supported);
    c.listenOnRoot();
    // Syncs so that the root properties and the redirect selection are in place before X11Windows
    // connects.
    c.xcb_aux_sync();

    X11Windows windows(_server.display());
    // Only the id in _NET_CLIENT_LIST is listed, although `other` is mapped too.
    const auto listed = windows.list();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, managed);
    EXPECT_EQ(titleOf(windows, other), u"<not listed>");

    EXPECT_TRUE(windows.close(managed));
    xcb_window_t about = 0;
    xcb_atom_t type = 0;
    std::uint32_t time = 1;
    // The close request arrives at this client through the root redirect, with the managed window
    // and the _NET_CLOSE_WINDOW type.
    ASSERT_TRUE(c.clientMessage(about, type, time));
    EXPECT_EQ(about, managed);
    EXPECT_EQ(type, supported);
}

TEST(X11Windows, WithoutDisplayThereAreNoWindows)
{
    // With no server reachable at this display, list comes back empty and close fails for any id.
    X11Windows windows(":999");
    EXPECT_TRUE(windows.list().empty());
    EXPECT_FALSE(windows.close(42));
}

}  // namespace
