#pragma once
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/RecordingMutexes.h"
#include "platform/fake/ScriptedHid.h"
#include "platform/fake/ScriptedUsbTree.h"
#include "platform/null/NullPlatform.h"

namespace platform::fake {

// A command as the fake received it.
struct RecordedCommand {
    char letter = 0;  // drive letter of the volume the command went to
    OsHandle handle = kInvalidHandle;
    std::vector<std::uint8_t> cdb;  // cdbLength bytes
    Direction direction = Direction::None;
    std::uint32_t dataLength = 0;
    std::vector<std::uint8_t> dataOut;  // the data phase sent to the device
    std::uint32_t timeoutSeconds = 0;
    std::uint8_t senseLength = 0;
    std::uint8_t targetId = 0;
};

// How the fake answers one command.
struct Reply {
    int osError = 0;
    std::uint8_t scsiStatus = 0;
    std::vector<std::uint8_t> sense;    // at most 32 bytes
    std::vector<std::uint8_t> dataIn;   // copied into the caller's buffer (clipped to its length)
    std::optional<std::uint32_t> bytesTransferred;  // default: what was copied (or sent)

    static Reply good(std::vector<std::uint8_t> data = {}) { return Reply{0, 0, {}, std::move(data), {}}; }
    static Reply checkCondition(std::uint8_t key, std::uint8_t asc = 0, std::uint8_t ascq = 0);
    static Reply osFailure(int error) { return Reply{error, 0, {}, {}, {}}; }
};

// One expected command: the command block it must carry (exactly), and the reply.
struct Expectation {
    std::vector<std::uint8_t> cdb;
    Reply reply;
    std::optional<std::vector<std::uint8_t>> dataOut;  // when set, the data phase must equal it
};

// Volumes of a scripted device. Every command is recorded; scripted expectations are
// consumed in order, and a command that does not match the next one (or comes when none is
// left and no responder is set) is listed in unexpected() and answered with an OS error.
class RecordingVolumes : public Volumes {
public:
    void addVolume(char letter);
    // Storage device numbers of a volume and of a storage interface path (which then opens).
    void setDeviceNumber(char letter, StorageDeviceNumber number) { _letterNumbers[letter] = number; }
    void addInterfacePath(const std::string& path, StorageDeviceNumber number) { _pathNumbers[path] = number; }
    // The next `count` opens of the letter fail with osError.
    void failOpens(char letter, int count, int osError = oserrFileNotFound());
    // Results of the next lock / unlock / dismount calls (0 = success); default success.
    std::deque<int> lockResults, unlockResults, dismountResults;

    void expect(Expectation expectation) { _script.push_back(std::move(expectation)); }
    void expect(std::vector<std::uint8_t> cdb, Reply reply) { expect(Expectation{std::move(cdb), std::move(reply), {}}); }
    // Answers commands that have no scripted expectation (benchmarks, permissive tests).
    void respondWith(std::function<Reply(const RecordedCommand&)> responder) { _responder = std::move(responder); }
    // When false, recorded commands drop their data phase once it has been answered (long
    // runs of writes that a responder has already applied).
    bool keepDataPhases = true;

    const std::vector<RecordedCommand>& commands() const { return _commands; }
    const std::vector<std::string>& unexpected() const { return _unexpected; }
    std::size_t pendingExpectations() const { return _script.size(); }
    int opensAttempted() const { return _opensAttempted; }
    int openHandles() const { return static_cast<int>(_open.size() + _openPaths.size()); }
    int closes() const { return _closes; }
    std::vector<std::uint32_t> openAccessMasks;
    std::vector<std::uint32_t> openFlags;
    int locks = 0, unlocks = 0, dismounts = 0;
    void clearRecord();

    OsHandle open(char letter, std::uint32_t accessMask, std::uint32_t shareMode, std::uint32_t flags,
                  int& osError) override;
    OsHandle openPath(const std::string& path, std::uint32_t accessMask, std::uint32_t shareMode,
                      int& osError) override;
    void close(OsHandle handle) override;
    int lock(OsHandle handle) override;
    int unlock(OsHandle handle) override;
    int dismount(OsHandle handle) override;
    PassThroughOutcome passThrough(OsHandle handle, const PassThroughRequest& request) override;
    int deviceNumber(OsHandle handle, StorageDeviceNumber& out) override;

private:
    static int oserrFileNotFound();
    static int next(std::deque<int>& results);
    std::map<char, bool> _letters;
    std::map<char, std::pair<int, int>> _openFailures;  // letter -> (count, error)
    std::map<OsHandle, char> _open;
    std::map<OsHandle, std::string> _openPaths;
    std::map<char, StorageDeviceNumber> _letterNumbers;
    std::map<std::string, StorageDeviceNumber> _pathNumbers;
    OsHandle _nextHandle = 0x100;
    int _opensAttempted = 0;
    int _closes = 0;
    std::deque<Expectation> _script;
    std::function<Reply(const RecordedCommand&)> _responder;
    std::vector<RecordedCommand> _commands;
    std::vector<std::string> _unexpected;
};

// Drives of the fake: letters with a type and an optional file-system answer.
class RecordingDrives : public Drives {
public:
    void add(char letter, DriveType type) { _types[upper(letter)] = type; }
    void setFreeSpace(char letter, int result, DiskSpace space) { _space[upper(letter)] = {result, space}; }
    std::uint32_t logicalDrives() override;
    DriveType driveType(char letter) override;
    int diskFreeSpace(char letter, DiskSpace& out) override;
    std::string mountPath(char letter) override;

private:
    static char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
    std::map<char, DriveType> _types;
    std::map<char, std::pair<int, DiskSpace>> _space;
};

// The recording backend: scripted volumes, drives, HID collections, USB tree, interface
// lists and named mutexes on a virtual clock.
class RecordingPlatform : public NullPlatform {
public:
    const char* name() const override { return "recording"; }
    Clock& clock() override { return virtualClock; }
    Drives& drives() override { return fakeDrives; }
    Volumes& volumes() override { return fakeVolumes; }
    Rights& rights() override { return fakeRights; }
    Hid& hid() override { return fakeHid; }
    NamedMutexes& mutexes() override { return fakeMutexes; }
    UsbHubs& usbHubs() override { return fakeUsb; }
    DeviceInterfaces& deviceInterfaces() override { return fakeInterfaces; }

    VirtualClock virtualClock;
    RecordingDrives fakeDrives;
    RecordingVolumes fakeVolumes;
    ScriptedHid fakeHid{virtualClock};
    RecordingMutexes fakeMutexes;
    ScriptedUsbTree fakeUsb;
    ScriptedInterfaces fakeInterfaces;

    class ScriptedRights : public Rights {
    public:
        bool versionReadable = true;
        OsVersion version{10, 0, 19045, 1};
        std::optional<bool> member = true;
        bool osVersion(OsVersion& out) override
        {
            out = version;
            return versionReadable;
        }
        std::optional<bool> administratorsMember() override { return member; }
    } fakeRights;
};

// Hex text of bytes ("2a 00 ..."), for failure messages.
std::string hex(const std::vector<std::uint8_t>& bytes);

}  // namespace platform::fake
