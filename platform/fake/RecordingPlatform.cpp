/*
 * Fakes the volume and drive layers for tests by recording calls and answering from scripts.
 * RecordingVolumes hands out growing handles for added letters and registered interface paths, and
 * counts opens, closes, locks, unlocks and dismounts. It answers pass-through commands from queued
 * expectations first and an optional responder second, logging mismatches in unexpected().
 * RecordingDrives answers from maps keyed by upper-case letter.
 */
#include "platform/fake/RecordingPlatform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/OsError.h"

namespace platform::fake {

std::string hex(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    char cell[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // cell holds a space, two hex digits and the terminator; only bytes after the first get
        // the space, giving "2a 00 10".
        std::snprintf(cell, sizeof cell, i ? " %02x" : "%02x", bytes[i]);
        out += cell;
    }
    return out;
}

Reply Reply::checkCondition(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq)
{
    Reply r;
    // SCSI check-condition status with 18 bytes of fixed-format sense: response code 0x70, sense
    // key in byte 2, additional length 10 in byte 7, and ASC and ASCQ in bytes 12 and 13.
    r.scsiStatus = 2;
    r.sense.assign(18, 0);
    r.sense[0] = 0x70;
    r.sense[2] = key;
    r.sense[7] = 10;
    r.sense[12] = asc;
    r.sense[13] = ascq;
    return r;
}

int RecordingVolumes::oserrFileNotFound() { return oserr::kFileNotFound; }

void RecordingVolumes::addVolume(char letter) { _letters[letter] = true; }

void RecordingVolumes::failOpens(char letter, int count, int osError) { _openFailures[letter] = {count, osError}; }

void RecordingVolumes::clearRecord()
{
    _commands.clear();
    _unexpected.clear();
    openAccessMasks.clear();
    openFlags.clear();
    _opensAttempted = _closes = 0;
    locks = unlocks = dismounts = 0;
}

OsHandle RecordingVolumes::open(char letter, std::uint32_t accessMask, std::uint32_t, std::uint32_t flags,
                                int& osError)
{
    // Every attempt is recorded, failed ones included. Injected failures are used up before the
    // letter is checked, so they also hit letters never added.
    ++_opensAttempted;
    openAccessMasks.push_back(accessMask);
    openFlags.push_back(flags);
    auto failure = _openFailures.find(letter);
    if (failure != _openFailures.end() && failure->second.first > 0) {
        --failure->second.first;
        osError = failure->second.second;
        return kInvalidHandle;
    }
    if (!_letters.count(letter)) {
        osError = oserr::kFileNotFound;
        return kInvalidHandle;
    }
    // Handles start at 0x100 and only grow, shared with openPath, so a closed handle is never
    // handed out again.
    OsHandle handle = _nextHandle++;
    _open[handle] = letter;
    osError = 0;
    return handle;
}

OsHandle RecordingVolumes::openPath(const std::string& path, std::uint32_t, std::uint32_t, int& osError)
{
    if (!_pathNumbers.count(path)) {
        osError = oserr::kFileNotFound;
        return kInvalidHandle;
    }
    OsHandle handle = _nextHandle++;
    _openPaths[handle] = path;
    osError = 0;
    return handle;
}

void RecordingVolumes::close(OsHandle handle)
{
    ++_closes;
    _open.erase(handle);
    _openPaths.erase(handle);
}

int RecordingVolumes::next(std::deque<int>& results)
{
    // An empty queue yields 0, so lock, unlock and dismount succeed unless a result was queued.
    if (results.empty())
        return 0;
    int r = results.front();
    results.pop_front();
    return r;
}

int RecordingVolumes::lock(OsHandle)
{
    ++locks;
    return next(lockResults);
}

int RecordingVolumes::unlock(OsHandle)
{
    ++unlocks;
    return next(unlockResults);
}

int RecordingVolumes::dismount(OsHandle)
{
    ++dismounts;
    return next(dismountResults);
}

PassThroughOutcome RecordingVolumes::passThrough(OsHandle handle, const PassThroughRequest& request)
{
    RecordedCommand command;
    auto open = _open.find(handle);
    command.letter = open == _open.end() ? 0 : open->second;
    command.handle = handle;
    command.cdb.assign(request.cdb.begin(), request.cdb.begin() + request.cdbLength);
    command.direction = request.direction;
    command.dataLength = static_cast<std::uint32_t>(request.data.size());
    if (request.direction == Direction::ToDevice)
        command.dataOut.assign(request.data.begin(), request.data.end());
    command.timeoutSeconds = request.timeoutSeconds;
    command.senseLength = request.senseLength;
    command.targetId = request.targetId;
    // The command is recorded and matched before its handle is checked, so a command on a closed
    // handle still consumes a matching expectation.
    _commands.push_back(command);

    std::optional<Reply> reply;
    if (!_script.empty()) {
        Expectation& next = _script.front();
        const bool cdbMatches = next.cdb == command.cdb;
        const bool dataMatches = !next.dataOut || *next.dataOut == command.dataOut;
        // A mismatch leaves the expectation at the head, so later commands are compared with it
        // too; the responder is asked only once the script is empty.
        if (cdbMatches && dataMatches) {
            reply = next.reply;
            _script.pop_front();
        } else {
            _unexpected.push_back("got " + hex(command.cdb) + ", expected " + hex(next.cdb) +
                                  (cdbMatches ? " (data phase differs)" : ""));
        }
    } else if (_responder) {
        reply = _responder(command);
    } else {
        _unexpected.push_back("got " + hex(command.cdb) + " with nothing scripted");
    }
    if (!keepDataPhases)
        std::vector<std::uint8_t>().swap(_commands.back().dataOut);

    PassThroughOutcome outcome;
    if (open == _open.end()) {
        outcome.osError = oserr::kInvalidHandle;
        return outcome;
    }
    if (!reply) {
        outcome.osError = oserr::kInvalidFunction;
        return outcome;
    }
    outcome.osError = reply->osError;
    outcome.scsiStatus = reply->scsiStatus;
    // Sense is clipped to the outcome's buffer. For FromDevice, a 100-byte reply into a 36-byte
    // buffer copies 36. ToDevice counts every byte sent and no direction counts 0, unless the
    // reply sets bytesTransferred.
    outcome.senseLength = static_cast<std::uint8_t>(std::min<std::size_t>(reply->sense.size(), outcome.sense.size()));
    std::copy_n(reply->sense.begin(), outcome.senseLength, outcome.sense.begin());
    std::uint32_t moved = 0;
    if (request.direction == Direction::FromDevice) {
        moved = static_cast<std::uint32_t>(std::min(reply->dataIn.size(), request.data.size()));
        std::copy_n(reply->dataIn.begin(), moved, request.data.begin());
    } else if (request.direction == Direction::ToDevice) {
        moved = static_cast<std::uint32_t>(request.data.size());
    }
    outcome.bytesTransferred = reply->bytesTransferred.value_or(moved);
    return outcome;
}

int RecordingVolumes::deviceNumber(OsHandle handle, StorageDeviceNumber& out)
{
    // Interface-path handles are looked up first; at() finds the entry because openPath succeeds
    // only for registered paths.
    if (auto path = _openPaths.find(handle); path != _openPaths.end()) {
        out = _pathNumbers.at(path->second);
        return 0;
    }
    auto letter = _open.find(handle);
    if (letter == _open.end())
        return oserr::kInvalidHandle;
    auto number = _letterNumbers.find(letter->second);
    if (number == _letterNumbers.end())
        return oserr::kInvalidFunction;
    out = number->second;
    return 0;
}

std::uint32_t RecordingDrives::logicalDrives()
{
    std::uint32_t bits = 0;
    // Bit n stands for letter 'A' + n, so drives C and E give 0x14.
    for (auto& [letter, type] : _types)
        bits |= 1u << (letter - 'A');
    return bits;
}

DriveType RecordingDrives::driveType(char letter)
{
    auto it = _types.find(upper(letter));
    return it == _types.end() ? DriveType::NoRootDir : it->second;
}

int RecordingDrives::diskFreeSpace(char letter, DiskSpace& out)
{
    auto it = _space.find(upper(letter));
    if (it == _space.end())
        return oserr::kNotReady;
    // The stored result is returned as given, and the stored space is written out even when that
    // result is an error.
    out = it->second.second;
    return it->second.first;
}

std::string RecordingDrives::mountPath(char letter)
{
    // Known letters come back as an upper-case letter and colon, such as "E:"; unknown ones give
    // an empty string.
    return _types.count(upper(letter)) ? std::string(1, upper(letter)) + ":" : std::string();
}

}  // namespace platform::fake
