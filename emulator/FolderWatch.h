#pragma once
#include <map>
#include <set>
#include <string>

namespace emulator {

// Which device folders changed since the last look, told by inotify. It watches the devices
// folder (drives made, removed, renamed), each device folder it is asked to, and in it only
// what describes the drive: config.json, state.json and flash.img made, replaced, removed,
// closed after writing or changed in their attributes, and the flash image written to (or
// cut short). A look costs one read of the descriptor; a read-only command leaves no such
// change behind (the journal, the lock files and reads do not count). A config.json or
// state.json changed in place counts once it is closed.
//
// A change is in the queue as soon as the call that made it returns, in any process, so a
// look after taking a device's lock sees every change made before the previous holder let go.
// Not thread-safe: its owner serialises the calls.
class FolderWatch {
public:
    explicit FolderWatch(std::string devicesFolder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // false while the devices folder cannot be watched (no inotify, no folder yet, too many
    // watches): then nothing can be trusted between looks. Tries again at every look.
    bool active() const { return _devicesWatch >= 0; }

    // Watches a device folder; call before reading it so that no change is missed. false
    // when it cannot be watched.
    bool watch(const std::string& serial);
    // Watches the folder's flash image for writes again, after it was made afresh.
    void watchImage(const std::string& serial);
    void unwatch(const std::string& serial);

    struct Changes {
        bool everything = false;          // events were lost or the watch (re)started: trust nothing
        std::set<std::string> folders;    // names made, removed or renamed in the devices folder
        std::set<std::string> devices;    // device folders whose description changed
        std::set<std::string> written;    // device folders whose flash image was written (or cut)
        std::set<std::string> reopened;   // device folders whose journal or flash image was replaced
    };
    // What changed since the last call.
    Changes changes();

private:
    bool start();

    std::string _devicesFolder;
    int _fd = -1;
    int _devicesWatch = -1;
    std::map<int, std::string> _serialOf;    // watch descriptor -> device folder
    std::map<std::string, int> _watchOf;
    std::map<int, std::string> _imageOf;     // watch descriptor of a flash image -> device folder
};

}  // namespace emulator
