#include "platform/emulated/HostDesktop.h"

#include "platform/OsError.h"
#include "platform/emulated/HostSnapshot.h"
#include "platform/emulated/SystemTools.h"

namespace platform::emulated {

std::u16string utf16FromUtf8(const std::string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        char32_t point = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool valid = extra >= 0 && (extra == 0 || i + std::size_t(extra) < text.size());
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        valid = valid && point >= kLeast[extra < 0 ? 0 : extra] && point <= 0x10FFFF &&
                !(point >= 0xD800 && point <= 0xDFFF);
        if (!valid) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (point >= 0x10000) {
            point -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(point));
        }
        i += 1 + std::size_t(extra);
    }
    return out;
}

std::vector<TopLevelWindow> HostDesktop::topLevelWindows()
{
    std::vector<TopLevelWindow> windows;
    try {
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
    const bool parsed = tool == "format"    ? parseFormatParameters(parameters, request)
                        : tool == "convert" ? parseConvertParameters(parameters, request)
                                            : false;
    if (!parsed) {
        osError = oserr::kInvalidParameter;
        return -1;
    }
    return formatNtfs(_store, request, osError);
}

void HostDesktop::notifyDriveChanged(char letter)
{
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
    if (!onRemoved)
        return 0;
    return _removals.subscribe(std::move(onRemoved));
}

void HostDesktop::unsubscribe(int id) { _removals.unsubscribe(id); }

}  // namespace platform::emulated
