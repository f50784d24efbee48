/*
 * Keeps the emulated desktop's windows as files in one shared folder, so that separate processes
 * see the same windows. open and close hold an exclusive FileLock on the folder's lock file. open
 * advances the next-id counter and atomically writes window-<id>.json. close deletes that file and
 * then appends the window to closed.jsonl. list reads the window files without the lock and skips
 * any that vanish or fail to parse. The two logs are appended with one write per line and read
 * line by line, and any line that is not a JSON object is dropped.
 */
#include "emulator/DesktopWindows.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "emulator/AtomicFile.h"
#include "emulator/FileLock.h"

namespace fs = std::filesystem;

namespace emulator {
namespace {

std::string dumpLine(const nlohmann::json& j)
{
    // Compact output (indent -1) with the ASCII escaping flag off. The replace handler turns
    // invalid UTF-8 into U+FFFD instead of throwing. The newline ends the log line.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Appends one line with a single write, so concurrent writers never mix their lines.
void appendLine(const std::string& path, const std::string& line)
{
    // O_APPEND puts every write at the current end of the file. The file is created readable by
    // its owner only (0600).
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    const ssize_t n = ::write(fd, line.data(), line.size());
    // errno is saved before close, because close may change it.
    const int error = errno;
    ::close(fd);
    // A short write counts as a failure, not only -1.
    if (n != static_cast<ssize_t>(line.size()))
        throw std::system_error(error, std::generic_category(), "cannot append to " + path);
}

std::vector<nlohmann::json> readLog(const std::string& path)
{
    std::vector<nlohmann::json> entries;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Parsing without exceptions turns a torn or empty line into a discarded value, which the
        // is_object check then skips.
        auto j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (j.is_object())
            entries.push_back(std::move(j));
    }
    return entries;
}

bool parseWindow(const nlohmann::json& j, DesktopWindow& out)
{
    // A window needs an unsigned number "id" and a string "title". Otherwise it returns false, and
    // the caller skips the entry.
    if (!j.is_object() || !j.contains("id") || !j["id"].is_number_unsigned() || !j.contains("title") ||
        !j["title"].is_string())
        return false;
    out.id = j["id"].get<std::uint64_t>();
    out.title = j["title"].get<std::string>();
    return true;
}

}  // namespace

DesktopWindows::DesktopWindows(std::string stateRoot) : _folder(std::move(stateRoot) + "/desktop") {}

std::string DesktopWindows::windowPath(std::uint64_t id) const
{
    return _folder + "/window-" + std::to_string(id) + ".json";
}

std::uint64_t DesktopWindows::open(const std::string& title)
{
    // The folder must exist before the lock, because the lock file lives inside it.
    fs::create_directories(_folder);
    FileLock lock(_folder + "/lock", FileLock::Mode::Exclusive);
    std::uint64_t id = 1;
    {
        std::ifstream in(_folder + "/next-id");
        std::uint64_t stored = 0;
        // A missing, unreadable or zero counter starts the ids at 1.
        if (in >> stored && stored > 0)
            id = stored;
    }
    // The counter is advanced before the window file is written. If that second write throws, the
    // id has already been used up and is not handed out again.
    writeFileAtomically(_folder + "/next-id", std::to_string(id + 1) + "\n");
    writeFileAtomically(windowPath(id), dumpLine({{"id", id}, {"title", title}}));
    return id;
}

std::vector<DesktopWindow> DesktopWindows::list() const
{
    std::vector<DesktopWindow> windows;
    std::error_code error;
    // The error_code overload makes a missing folder yield an empty list instead of throwing.
    for (const auto& entry : fs::directory_iterator(_folder, error)) {
        const std::string name = entry.path().filename().string();
        // Only names of the form window-*.json count. The lock, next-id and the .jsonl logs are
        // passed over.
        if (name.rfind("window-", 0) != 0 || name.size() < 5 || name.substr(name.size() - 5) != ".json")
            continue;
        try {
            DesktopWindow w;
            if (parseWindow(nlohmann::json::parse(readWholeFile(entry.path().string())), w))
                windows.push_back(std::move(w));
        } catch (const std::exception&) {
            // Closed while we looked: not there.
        }
    }
    // directory_iterator order is unspecified, so the windows are sorted by id.
    std::sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return windows;
}

bool DesktopWindows::close(std::uint64_t id)
{
    // Returns before taking the lock, so closing a window on an empty desktop creates nothing.
    if (!fs::exists(_folder))
        return false;
    FileLock lock(_folder + "/lock", FileLock::Mode::Exclusive);
    DesktopWindow w;
    try {
        // The title is read from the window's file so that the log records it. A missing or
        // unparsable file means there is no such window.
        if (!parseWindow(nlohmann::json::parse(readWholeFile(windowPath(id))), w))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    // The log line is appended only after the unlink succeeds. Under the lock, a second close of
    // the same id finds no file and logs nothing.
    if (::unlink(windowPath(id).c_str()) != 0)
        return false;
    appendLine(_folder + "/closed.jsonl", dumpLine({{"id", w.id}, {"title", w.title}}));
    return true;
}

std::vector<DesktopWindow> DesktopWindows::closed() const
{
    std::vector<DesktopWindow> windows;
    for (const auto& j : readLog(_folder + "/closed.jsonl")) {
        DesktopWindow w;
        if (parseWindow(j, w))
            windows.push_back(std::move(w));
    }
    return windows;
}

void DesktopWindows::notifyDriveChanged(char letter)
{
    fs::create_directories(_folder);
    // Taken without the lock: the single appending write keeps each line whole.
    appendLine(_folder + "/drive-changes.jsonl", dumpLine({{"letter", std::string(1, letter)}}));
}

std::string DesktopWindows::driveChanges() const
{
    std::string letters;
    for (const auto& j : readLog(_folder + "/drive-changes.jsonl"))
        if (j.contains("letter") && j["letter"].is_string() && j["letter"].get<std::string>().size() == 1)
            letters += j["letter"].get<std::string>();
    return letters;
}

}  // namespace emulator
