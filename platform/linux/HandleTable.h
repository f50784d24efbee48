#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Handle.h"

namespace platform::linuxhost {

// The handles one facility handed out and what each stands for. Thread-safe: every call
// takes the table's lock, and `with` runs its step under it (keep such steps short; never
// block on a device in one).
template <class T>
class HandleTable {
public:
    explicit HandleTable(OsHandle first) : _next(first) {}

    OsHandle add(T value)
    {
        std::lock_guard guard(_mutex);
        const OsHandle handle = _next++;
        _entries.emplace(handle, std::move(value));
        return handle;
    }
    // Removes the handle; what it stood for, for the caller to release.
    std::optional<T> take(OsHandle handle)
    {
        std::lock_guard guard(_mutex);
        auto it = _entries.find(handle);
        if (it == _entries.end())
            return std::nullopt;
        T value = std::move(it->second);
        _entries.erase(it);
        return value;
    }
    std::vector<T> takeAll()
    {
        std::lock_guard guard(_mutex);
        std::vector<T> all;
        for (auto& [handle, value] : _entries)
            all.push_back(std::move(value));
        _entries.clear();
        return all;
    }
    std::optional<T> copy(OsHandle handle)
    {
        std::lock_guard guard(_mutex);
        auto it = _entries.find(handle);
        return it == _entries.end() ? std::nullopt : std::optional<T>(it->second);
    }
    // Runs step(T*) under the lock, with nullptr for an unknown handle.
    template <class Step>
    auto with(OsHandle handle, Step&& step)
    {
        std::lock_guard guard(_mutex);
        auto it = _entries.find(handle);
        return step(it == _entries.end() ? nullptr : &it->second);
    }

private:
    std::mutex _mutex;
    std::map<OsHandle, T> _entries;
    OsHandle _next;
};

}  // namespace platform::linuxhost
