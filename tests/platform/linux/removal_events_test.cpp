// Removal events: one call per removal, on the backend's thread, and none after unsubscribing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/linux/RemovalEvents.h"

namespace {

using platform::linuxhost::DeviceEventSource;
using platform::linuxhost::RemovalEvents;

// Events written into a pipe: 'r' a removal, anything else another event.
class PipeSource final : public DeviceEventSource {
public:
    // The destructor closes this read end, so the fixture's TearDown closes only the write end of
    // the pipe.
    explicit PipeSource(int readEnd) : _fd(readEnd) {}
    ~PipeSource() override { ::close(_fd); }
    int fd() override { return _fd; }
    // Each call consumes exactly one byte; end of file or a failed read also returns false, the
    // same answer as a non-removal byte.
    bool takeIsRemoval() override
    {
        char c = 0;
        return ::read(_fd, &c, 1) == 1 && c == 'r';
    }

private:
    int _fd;
};

class RemovalEventsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe(_pipe), 0); }
    void TearDown() override { ::close(_pipe[1]); }
    // Each call of the returned factory wraps the same read end, and the lambda captures the
    // fixture, so the fixture must outlive any RemovalEvents built from it.
    RemovalEvents::SourceFactory source()
    {
        return [this] { return std::make_unique<PipeSource>(_pipe[0]); };
    }
    void send(const char* events) { ASSERT_EQ(::write(_pipe[1], events, strlen(events)), ssize_t(strlen(events))); }
    // Polls at most 500 times with a 2 ms sleep, roughly one second, then returns without failing;
    // the EXPECT that follows reports a value still short.
    static void waitFor(const std::atomic<int>& value, int wanted)
    {
        for (int i = 0; i < 500 && value.load() < wanted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int _pipe[2] = {-1, -1};
};

TEST_F(RemovalEventsTest, EverySubscriberHearsEachRemovalOnly)
{
    RemovalEvents events(source());
    std::atomic<int> first{0}, second{0};
    const int a = events.subscribe([&] { ++first; });
    const int b = events.subscribe([&] { ++second; });
    ASSERT_NE(a, 0);
    ASSERT_NE(b, a);
    // Two removals among two other events, so each counter should end at 2, not 4.
    send("arar");
    waitFor(second, 2);
    EXPECT_EQ(first.load(), 2);
    EXPECT_EQ(second.load(), 2);

    events.unsubscribe(a);
    send("r");
    waitFor(second, 3);
    EXPECT_EQ(first.load(), 2) << "called after unsubscribing";
    EXPECT_EQ(second.load(), 3);
}

TEST_F(RemovalEventsTest, CallbackMayUnsubscribeItself)
{
    RemovalEvents events(source());
    std::atomic<int> calls{0};
    // Declared before the lambda and captured by reference, so the callback reads the id assigned
    // after subscribe returns.
    int id = 0;
    id = events.subscribe([&] {
        ++calls;
        events.unsubscribe(id);
    });
    send("rr");
    waitFor(calls, 1);
    // The extra wait leaves time for the second 'r' to be delivered, so a count still at 1 shows
    // the unsubscribe from inside the callback held.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.load(), 1);
}

TEST(RemovalEvents, NoSourceMeansNoSubscription)
{
    // The factory yields an empty pointer; subscribe then returns 0, the value the first test
    // asserts a real id never has.
    RemovalEvents events([] { return std::unique_ptr<DeviceEventSource>(); });
    EXPECT_EQ(events.subscribe([] {}), 0);
}

}  // namespace
