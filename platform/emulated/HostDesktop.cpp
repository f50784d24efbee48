/*
 * Acts as the emulated desktop by forwarding to the store's desktop windows, the system-tool
 * parser with the NTFS formatter, and a removal watcher. Errors from the windows folder are
 * swallowed, so callers see an empty list, false or a dropped notification rather than an
 * exception.
 */
#include "platform/emulated/HostDesktop.h"

#include "platform/OsError.h"
#include "platform/host/Utf16.h"
#include "platform/emulated/HostSnapshot.h"
#include "platform/emulated/SystemTools.h"

namespace platform::emulated {

std::vector<TopLevelWindow> HostDesktop::topLevelWindows()
{
    std::vector<TopLevelWindow> windows;
    try {
        // Titles are stored as UTF-8 and handed out as UTF-16.
        for (const auto& w : _windows.list())
            windows.push_back(TopLevelWindow{w.id, utf16FromUtf8(w.title)});
    } catch (const std::exception&) {
        // An unreadable desktop folder shows no windows.
    }
    return windows;
}

bool HostDesktop::closeWindow(std::uint64_t id)
{
    try {
        return _windows.close(id);
    } catch (const std::exception&) {
        return false;
    }
}

int HostDesktop::runSystemTool(const std::string& tool, const std::string& parameters, int& osError)
{
    FormatRequest request;
    // Any tool name other than "format" or "convert" counts as unparsed.
    const bool parsed = tool == "format"    ? parseFormatParameters(parameters, request)
                        : tool == "convert" ? parseConvertParameters(parameters, request)
                                            : false;
    if (!parsed) {
        osError = oserr::kInvalidParameter;
        return -1;
    }
    // Both tools end in the same NTFS format of the request's LUN; the return and osError come
    // from it.
    return formatNtfs(_view, request, osError);
}

void HostDesktop::notifyDriveChanged(char letter)
{
    // A letter that normalLetter maps to 0 is ignored before anything is recorded.
    const char normal = normalLetter(letter);
    if (normal == 0)
        return;
    try {
        _windows.notifyDriveChanged(normal);
    } catch (const std::exception&) {
        // A notification nobody can record is dropped, as a desktop would.
    }
}

int HostDesktop::subscribeRemovals(std::function<void()> onRemoved)
{
    // An empty callback is not subscribed, and 0 is returned for it.
    if (!onRemoved)
        return 0;
    return _removals.subscribe(std::move(onRemoved));
}

void HostDesktop::unsubscribe(int id) { _removals.unsubscribe(id); }

}  // namespace platform::emulated
