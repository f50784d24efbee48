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
    // "format X: /v:LABEL /X /Q /A:64K /FS:NTFS /backup" quick-formats drive X as NTFS with
    // 64 KiB clusters and the label; "convert X: /X /FS:NTFS" leaves drive X holding NTFS.
    // Returns its exit code, or -1 with osError set when it could not be started.
    virtual int runSystemTool(const std::string& tool, const std::string& parameters, int& osError) = 0;
    // Tells the desktop that a drive's content changed.
    virtual void notifyDriveChanged(char letter) = 0;
    // Device removal notifications: the callback runs on a thread of the backend's, once
    // for each removal it sees (the caller hands it on to its own thread). Returns a
    // subscription id for unsubscribe, 0 when the backend sees no removals. After
    // unsubscribe returns, the callback is not running and is never called again.
    virtual int subscribeRemovals(std::function<void()> onRemoved) = 0;
    virtual void unsubscribe(int id) = 0;
};

}  // namespace platform
