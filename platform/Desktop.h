#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct TopLevelWindow {
    std::uint64_t id = 0;
    std::u16string title;
};

// The desktop around the application: file-manager windows, system tools, device events.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual std::vector<TopLevelWindow> topLevelWindows() = 0;
    // Asks the window to close (it may refuse). false when it no longer exists.
    virtual bool closeWindow(std::uint64_t id) = 0;
    // Runs a system tool ("format", "convert") with its parameter text and waits for it.
    // Returns its exit code, or -1 with osError set when it could not be started.
    virtual int runSystemTool(const std::string& tool, const std::string& parameters, int& osError) = 0;
    // Tells the desktop that a drive's content changed.
    virtual void notifyDriveChanged(char letter) = 0;
    // Device removal notifications; the callback runs on the caller's event loop thread.
    // Returns a subscription id for unsubscribe.
    virtual int subscribeRemovals(std::function<void()> onRemoved) = 0;
    virtual void unsubscribe(int id) = 0;
};

}  // namespace platform
