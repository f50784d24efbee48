#pragma once
#include "emulator/DesktopWindows.h"
#include "platform/Desktop.h"
#include "platform/emulated/HostView.h"
#include "platform/emulated/RemovalWatcher.h"
#include "platform/host/Utf16.h"

namespace platform::emulated {

// The desktop of the emulated host:
// - top-level windows are those in <dir>/desktop (opened by tests or `vdrive window open`);
//   closing one removes it and records it in <dir>/desktop/closed.jsonl;
// - system tools: "format" and "convert" to NTFS on a stand-in LUN (SystemTools.h); any
//   other tool, or a parameter text that does not parse, gives -1 with kInvalidParameter;
// - drive-change notifications are appended to <dir>/desktop/drive-changes.jsonl;
// - removals are seen by a RemovalWatcher over the state directory.
class HostDesktop final : public Desktop {
public:
    explicit HostDesktop(HostView& view)
        : _view(view), _windows(view.store().root()), _removals(view.store())
    {
    }

    std::vector<TopLevelWindow> topLevelWindows() override;
    bool closeWindow(std::uint64_t id) override;
    int runSystemTool(const std::string& tool, const std::string& parameters, int& osError) override;
    void notifyDriveChanged(char letter) override;
    int subscribeRemovals(std::function<void()> onRemoved) override;
    void unsubscribe(int id) override;

private:
    HostView& _view;
    emulator::DesktopWindows _windows;
    RemovalWatcher _removals;
};

}  // namespace platform::emulated
