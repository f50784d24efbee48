// The emulated desktop: top-level windows kept in the state directory, and removal events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "emulator/DesktopWindows.h"
#include "emulator/FaultPlan.h"
#include "sdk/commands/CSCSICommander.h"
#include "tests/support/StandInFixture.h"

namespace {

using namespace std::chrono_literals;

class Desktop : public StandInFixture {
protected:
    // Every test goes through the desktop of the host that the fixture installs as current.
    platform::Desktop& desktop() { return platform::current().desktop(); }
};

TEST_F(Desktop, WindowsOpenedOnTheDesktopAreListedAndClosed)
{
    EXPECT_TRUE(desktop().topLevelWindows().empty());
    // Windows are opened through the state directory, so the emulated desktop lists them without a
    // real window system.
    emulator::DesktopWindows windows(dir());
    const auto explorer = windows.open("SECURE (D:) \xE2\x80\x94 Explorer");  // an em dash
    const auto other = windows.open("Notes \xF0\x9F\x94\x92");              // a lock, outside the BMP
    // Window ids are given out one after another.
    EXPECT_EQ(other, explorer + 1);

    const auto seen = desktop().topLevelWindows();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, explorer);
    // Titles arrive as UTF-16. The lock character, being outside the BMP, becomes a surrogate
    // pair.
    EXPECT_EQ(seen[0].title, u"SECURE (D:) \u2014 Explorer");
    EXPECT_EQ(seen[1].title, u"Notes \U0001F512");

    EXPECT_TRUE(desktop().closeWindow(explorer));
    // closeWindow returns true only once per window and false for an id that was never opened.
    EXPECT_FALSE(desktop().closeWindow(explorer));  // gone
    EXPECT_FALSE(desktop().closeWindow(999));
    ASSERT_EQ(desktop().topLevelWindows().size(), 1u);
    const auto closed = windows.closed();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].id, explorer);
    // The closed record keeps the title in UTF-8, as it was opened.
    EXPECT_EQ(closed[0].title, "SECURE (D:) \xE2\x80\x94 Explorer");

    desktop().notifyDriveChanged('d');
    desktop().notifyDriveChanged('E');
    // Lower-case letters are recorded in upper case.
    EXPECT_EQ(windows.driveChanges(), "DE");
    // The literal is split so that \xFF does not take in the b. The invalid byte becomes U+FFFD.
    EXPECT_EQ(platform::utf16FromUtf8("a\xFF" "b"), u"a\uFFFDb");
}

// Counts callbacks and lets the test wait for them (bounded).
class Counter {
public:
    // The callback captures this, so the Counter must outlive its subscription. Callbacks run on
    // the watcher thread, so the count is guarded by the mutex.
    std::function<void()> callback()
    {
        return [this] {
            std::lock_guard lock(_lock);
            ++_count;
            _changed.notify_all();
        };
    }
    bool waitFor(int count, std::chrono::milliseconds limit = 5s)
    {
        std::unique_lock lock(_lock);
        // Returns false if the count is not reached within the limit, so a missing callback fails
        // the test instead of hanging it.
        return _changed.wait_for(lock, limit, [&] { return _count >= count; });
    }
    int count()
    {
        std::lock_guard lock(_lock);
        return _count;
    }

private:
    std::mutex _lock;
    std::condition_variable _changed;
    int _count = 0;
};

TEST_F(Desktop, RemovalsCallEverySubscriberUntilItUnsubscribes)
{
    const std::string a = store().create(smallDrive(7, "RA"), true);
    const std::string b = store().create(smallDrive(7, "RB"), true);
    const std::string c = store().create(smallDrive(7, "RC"), true);
    const std::string d = store().create(smallDrive(7, "RD"), true);
    Counter first, second;
    const int one = desktop().subscribeRemovals(first.callback());
    const int two = desktop().subscribeRemovals(second.callback());
    ASSERT_GT(one, 0);
    // Ids are positive and distinct, so each subscription can be ended on its own.
    ASSERT_NE(one, two);

    store().unplug(a);
    EXPECT_TRUE(first.waitFor(1));
    EXPECT_TRUE(second.waitFor(1));

    // Another drive going also calls (the application checks which one is gone).
    store().remove(b);
    EXPECT_TRUE(first.waitFor(2));

    // Pulled out by an injected fault while a command was on its way.
    emulator::FaultRule unplug;
    unplug.action = emulator::FaultAction::Unplug;
    // The fault fires on the next command to that drive. This removes the drive while the command
    // is running, and the command then fails.
    store().addFault(c, unplug);
    const char letter = store().get(c).state.letters[0][0];
    CSCSICommander drive{letter, kNullHandle};
    std::uint8_t sense[32] = {};
    EXPECT_NE(drive.TestUnitReady(sense), 0);
    EXPECT_TRUE(first.waitFor(3));
    EXPECT_TRUE(second.waitFor(3));

    desktop().unsubscribe(one);
    store().unplug(d);
    EXPECT_TRUE(second.waitFor(4));
    // The sleep gives a stray callback time to arrive before the count is checked.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(first.count(), 3);

    // Once the last subscriber leaves, the watcher stops, and later removals reach nobody.
    desktop().unsubscribe(two);  // the last: the watcher stops
    store().plug(a);
    store().unplug(a);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(second.count(), 4);

    // A new subscription starts it again; plugging in is no removal.
    Counter third;
    const int three = desktop().subscribeRemovals(third.callback());
    store().plug(d);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(third.count(), 0);
    store().unplug(d);
    EXPECT_TRUE(third.waitFor(1));
    desktop().unsubscribe(three);
    // Unsubscribing an id a second time is ignored.
    desktop().unsubscribe(three);  // unknown by now: ignored
}

TEST_F(Desktop, ACallbackMayUnsubscribeItself)
{
    const std::string a = store().create(smallDrive(7, "SA"), true);
    const std::string b = store().create(smallDrive(7, "SB"), true);
    std::atomic<int> calls{0};
    // The id is atomic because the callback reads it on the watcher thread while the main thread
    // stores it.
    std::atomic<int> id{0};
    id = desktop().subscribeRemovals([&] {
        ++calls;
        desktop().unsubscribe(id);
    });
    store().unplug(a);
    // Polls for up to 500 × 10 ms = 5 s.
    for (int i = 0; i < 500 && calls == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(calls, 1);
    store().unplug(b);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(calls, 1);

    Counter again;
    // Subscribing after a callback unsubscribed itself starts delivery again.
    const int next = desktop().subscribeRemovals(again.callback());
    store().plug(a);
    store().unplug(a);
    EXPECT_TRUE(again.waitFor(1));
    desktop().unsubscribe(next);
}

TEST_F(Desktop, AHostGoingAwayStopsItsWatcher)
{
    // The counter is declared before the host, so it outlives the callback the host holds.
    Counter counter;
    {
        // A second host on the same state directory, with its own virtual clock and its own
        // watcher.
        platform::emulated::EmulatedHost other(dir(), std::make_unique<platform::VirtualClock>());
        other.desktop().subscribeRemovals(counter.callback());
        // Destroyed while subscribed: the watcher thread is joined.
    }
    const std::string a = store().create(smallDrive(7, "GA"), true);
    store().unplug(a);
    std::this_thread::sleep_for(200ms);
    // Once that host is destroyed, its subscription receives no removals from the fixture's store.
    EXPECT_EQ(counter.count(), 0);
}

}  // namespace
