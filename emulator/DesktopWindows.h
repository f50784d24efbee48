#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace emulator {

// A top-level window on the emulated desktop.
struct DesktopWindow {
    std::uint64_t id = 0;
    std::string title;  // UTF-8
};

// The emulated host's desktop, kept in the state directory so that tests, vdrive and the
// program share it:
//   <root>/desktop/lock                 held (flock) while windows are opened or closed
//   <root>/desktop/next-id              the next window id
//   <root>/desktop/window-<id>.json     one open window: {"id": N, "title": "..."} (atomic)
//   <root>/desktop/closed.jsonl         one line per window closed: id, title
//   <root>/desktop/drive-changes.jsonl  one line per drive-change notification: letter
// A torn last line of a log (a writer killed while appending) is skipped when read.
class DesktopWindows {
public:
    explicit DesktopWindows(std::string stateRoot);

    // Opens a window and returns its id (ids count up from 1 and are never reused).
    // Invalid UTF-8 in the title is replaced by U+FFFD.
    std::uint64_t open(const std::string& title);
    // The open windows, by id.
    std::vector<DesktopWindow> list() const;
    // Closes a window and records it in closed.jsonl; false when there is no such window.
    bool close(std::uint64_t id);
    // The windows closed so far, oldest first.
    std::vector<DesktopWindow> closed() const;
    // Records that the desktop was told a drive's content changed.
    void notifyDriveChanged(char letter);
    // The letters of the drive-change notifications so far, oldest first.
    std::string driveChanges() const;

    std::string folder() const { return _folder; }

private:
    std::string windowPath(std::uint64_t id) const;
    std::string _folder;
};

}  // namespace emulator
