#pragma once
#include <deque>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Hid.h"

namespace platform::fake {

// One input report waiting to be read, or a read that fails.
struct HidInput {
    std::vector<std::uint8_t> bytes;
    int osError = 0;
};

// How a scripted write ends.
struct HidWriteOutcome {
    bool timedOut = false;
    int osError = 0;
    std::optional<std::uint32_t> bytes;  // default: the whole report
};

// One output report the device expects (exactly), how the write ends and the input reports
// it then queues.
struct HidExpectation {
    std::vector<std::uint8_t> report;
    std::vector<HidInput> replies;
    HidWriteOutcome outcome;
};

// A scripted HID collection.
struct ScriptedHidDevice {
    HidCaps caps{65, 65};
    bool capsReadable = true;
    bool buffersSettable = true;
    HidAttributes attributes;
    std::u16string serial;
    bool serialReadable = true;
    int failOpens = 0;           // the next opens that fail
    int openError = 5;           // with this error (access denied)
    bool onePerRead = false;     // hand out one queued report per read
    std::deque<HidExpectation> script;
    std::deque<HidInput> input;  // queued input reports

    void expect(std::vector<std::uint8_t> report, std::vector<HidInput> replies = {}, HidWriteOutcome outcome = {})
    {
        script.push_back(HidExpectation{std::move(report), std::move(replies), outcome});
    }
};

// HID collections by path. Writes must match the device's script in order; a write that
// does not (or comes with nothing scripted) is listed in unexpected() and fails. A read with
// nothing queued times out after advancing the clock by its time limit.
class ScriptedHid : public Hid {
public:
    explicit ScriptedHid(VirtualClock& clock) : _clock(clock) {}

    ScriptedHidDevice& add(const std::string& path) { return _devices[path]; }
    ScriptedHidDevice& device(const std::string& path) { return _devices.at(path); }

    const std::vector<std::string>& unexpected() const { return _unexpected; }
    const std::vector<std::vector<std::uint8_t>>& written() const { return _written; }
    // (index, buffer size) of every indexed-string request.
    const std::vector<std::pair<std::uint32_t, std::size_t>>& indexedStrings() const { return _indexed; }
    const std::vector<std::size_t>& readSizes() const { return _readSizes; }
    int opensAttempted() const { return _opens; }
    int openHandles() const { return static_cast<int>(_open.size()); }
    std::uint32_t inputBuffers = 0;  // the last count set

    OsHandle open(const std::string& path, int& osError) override;
    void close(OsHandle handle) override;
    bool caps(OsHandle handle, HidCaps& out) override;
    bool setNumInputBuffers(OsHandle handle, std::uint32_t count) override;
    HidTransfer write(OsHandle handle, std::span<const std::uint8_t> report, std::uint32_t timeoutMs) override;
    HidTransfer read(OsHandle handle, std::span<std::uint8_t> buffer, std::uint32_t timeoutMs) override;
    bool indexedString(OsHandle handle, std::uint32_t index, std::span<std::uint8_t> buffer) override;
    bool attributes(OsHandle handle, HidAttributes& out) override;
    bool serialString(OsHandle handle, std::u16string& out) override;

private:
    ScriptedHidDevice* of(OsHandle handle);
    HidTransfer timeOut(std::uint32_t timeoutMs);

    VirtualClock& _clock;
    std::map<std::string, ScriptedHidDevice> _devices;
    std::map<OsHandle, std::string> _open;
    OsHandle _next = 0x500;
    int _opens = 0;
    std::vector<std::string> _unexpected;
    std::vector<std::vector<std::uint8_t>> _written;
    std::vector<std::pair<std::uint32_t, std::size_t>> _indexed;
    std::vector<std::size_t> _readSizes;
};

}  // namespace platform::fake
