#include "sdk/transport/HidExchange.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/OsError.h"
#include "platform/Platform.h"
#include "sdk/core/Pauses.h"
#include "sdk/core/WipedBuffer.h"
#include "sdk/transport/HidReports.h"

namespace {

constexpr int kOpenAttempts = 6;
constexpr std::uint32_t kInputBuffers = 32;
constexpr int kAttempts = 3;
// Replies up to this size are read together with their status report in one pass.
constexpr std::uint32_t kCombinedReadLimit = 512;

constexpr std::uint8_t kToDevice = 0;
constexpr std::uint8_t kFromDevice = 1;

// How a step of an attempt ended: Done, TimedOut (the attempt starts over), or a result
// that ends the exchange.
struct Step {
    enum Kind { Done, TimedOut, Ends } kind = Done;
    int result = 0;
    static Step done() { return {}; }
    static Step timedOut() { return {TimedOut, 0}; }
    static Step ends(int result) { return {Ends, result}; }
};

// One exchange on an open device. Owns the device handle and the mutex ownership and gives
// both back on every path, the handle first.
class Exchange {
public:
    Exchange(HidChannel& channel, platform::Hid& hid, platform::NamedMutexes& mutexes)
        : _channel(channel), _hid(hid), _mutexes(mutexes)
    {
    }
    ~Exchange()
    {
        closeDevice();
        releaseMutex();
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // Opens the device, a few times over while it is busy. 0 or the last open's OS error.
    int open(const std::string& path)
    {
        int osError = 0;
        for (int i = 0; i < kOpenAttempts; ++i) {
            _handle = _hid.open(path, osError);
            if (_handle != platform::kInvalidHandle)
                return 0;
            _channel.timer.Wait(pauses::kHidOpenRetryMs);
        }
        releaseMutex();
        _channel.timer.Wait(pauses::kHidErrorResetMs);
        return osError != 0 ? osError : platform::oserr::kFileNotFound;
    }

    // Report sizes and the input queue. A report must carry a payload byte and the status byte.
    bool prepare()
    {
        platform::HidCaps caps;
        if (!_hid.caps(_handle, caps) || caps.inputReportLength <= kHidStatusByte || caps.outputReportLength < 2)
            return false;
        _in = caps.inputReportLength;
        _out = caps.outputReportLength;
        return _hid.setNumInputBuffers(_handle, kInputBuffers);
    }

    int run(std::uint8_t mode, const std::uint8_t* block, std::uint8_t direction, std::span<std::uint8_t> data)
    {
        const bool dataIn = direction == kFromDevice && !data.empty();
        const bool dataOut = direction == kToDevice && !data.empty();
        if (!dataIn && !dataOut)
            data = {};
        const auto length = static_cast<std::uint32_t>(data.size());
        _reports = dataIn ? HidReportCount(length, _in) : dataOut ? HidReportCount(length, _out) : 0;

        std::vector<std::uint8_t> command(std::max<std::size_t>(_out, kHidCommandReportSize));
        BuildHidCommandReport(mode, block, length, _reports, dataIn, command);
        command.resize(_out);

        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            Step step = writeWhole(command, ResultOf(TransportFailure::HidCommandShort));
            if (step.kind == Step::Done) {
                if (dataIn && length <= kCombinedReadLimit)
                    step = readReplyWithStatus(data);
                else if (dataIn)
                    step = readReply(data);
                else if (dataOut)
                    step = writeData(data);
                else
                    step = readStatus();
            }
            if (step.kind == Step::Ends)
                return step.result;
            // A timed-out attempt starts over; whatever it gathered is overwritten.
        }
        return resetAndFail(ResultOf(TransportFailure::HidStatusOrTimeout));
    }

    // Asks the device for its index-6 string, which makes it drop a failed exchange, and
    // gives it time to settle. Returns `result`.
    int resetAndFail(int result)
    {
        std::uint8_t answer[kHidErrorResetStringSize] = {};
        _hid.indexedString(_handle, kHidErrorResetStringIndex, answer);
        _channel.timer.Wait(pauses::kHidErrorResetMs);
        return result;
    }

private:
    void releaseMutex()
    {
        if (_channel.mutex != platform::kInvalidHandle && _owned)
            _mutexes.release(_channel.mutex);
        _owned = false;
    }
    void closeDevice()
    {
        if (_handle != platform::kInvalidHandle)
            _hid.close(_handle);
        _handle = platform::kInvalidHandle;
    }

    Step failed(int osError) { return Step::ends(resetAndFail(osError)); }

    Step writeWhole(std::span<const std::uint8_t> report, int shortCode)
    {
        const platform::HidTransfer t = _hid.write(_handle, report, _channel.replyWaitMs);
        if (t.timedOut)
            return Step::timedOut();
        if (t.osError != 0)
            return failed(t.osError);
        if (t.bytes != report.size())
            return failed(shortCode);
        return Step::done();
    }

    // Short replies: the data reports and the status report come in one pass of reads, each
    // asking for the bytes still missing. A refusal here comes without the error reset.
    Step readReplyWithStatus(std::span<std::uint8_t> data)
    {
        std::vector<std::uint8_t> all(static_cast<std::size_t>(_reports + 1) * _in);
        std::size_t got = 0;
        while (got < all.size()) {
            const platform::HidTransfer t =
                _hid.read(_handle, std::span(all).subspan(got), _channel.replyWaitMs);
            if (t.timedOut)
                return Step::timedOut();
            if (t.osError != 0)
                return failed(t.osError);
            if (t.bytes == 0)
                return Step::timedOut();  // nothing came: wait no longer than a time-out would
            got += t.bytes;
        }
        std::uint32_t offset = 0;
        for (std::uint32_t r = 0; r < _reports; ++r)
            offset += TakeHidDataReport(std::span(all).subspan(std::size_t{r} * _in, _in), data, offset);
        const bool good = HidStatusOf(std::span(all).subspan(std::size_t{_reports} * _in, _in)) == 0;
        return Step::ends(good ? 0 : kHidDeviceRefused);
    }

    // Long replies: one data report per read, then the status report.
    Step readReply(std::span<std::uint8_t> data)
    {
        std::vector<std::uint8_t> report(_in);
        std::uint32_t offset = 0;
        for (std::uint32_t r = 0; r < _reports; ++r) {
            const platform::HidTransfer t = _hid.read(_handle, report, _channel.replyWaitMs);
            if (t.timedOut)
                return Step::timedOut();
            if (t.osError != 0)
                return failed(t.osError);
            if (t.bytes != _in)
                return failed(ResultOf(TransportFailure::HidDataInLength));
            offset += TakeHidDataReport(report, data, offset);
        }
        return readStatus();
    }

    Step writeData(std::span<const std::uint8_t> data)
    {
        // Data reports may carry a password: the report buffer is wiped whatever happens.
        WipedBuffer report(_out);
        std::uint32_t offset = 0;
        for (std::uint32_t r = 0; r < _reports; ++r) {
            offset += BuildHidDataReport(data, offset, report.span());
            const Step step = writeWhole(report.span(), ResultOf(TransportFailure::HidDataOutShort));
            if (step.kind != Step::Done)
                return step;
        }
        return readStatus();
    }

    // The status report that ends every exchange; it is read once, so its time-out ends it.
    Step readStatus()
    {
        std::vector<std::uint8_t> status(_in);
        const platform::HidTransfer t = _hid.read(_handle, status, _channel.replyWaitMs);
        if (t.timedOut)
            return failed(kHidStatusTimeout);
        if (t.osError != 0)
            return failed(t.osError);
        if (t.bytes != _in)
            return failed(ResultOf(TransportFailure::HidStatusOrTimeout));
        if (HidStatusOf(status) != 0)
            return failed(kHidDeviceRefused);
        return Step::ends(0);
    }

    HidChannel& _channel;
    platform::Hid& _hid;
    platform::NamedMutexes& _mutexes;
    platform::OsHandle _handle = platform::kInvalidHandle;
    bool _owned = true;
    std::uint32_t _in = 0;
    std::uint32_t _out = 0;
    std::uint32_t _reports = 0;
};

}  // namespace

HidChannel::~HidChannel()
{
    if (mutex != platform::kInvalidHandle) {
        auto& mutexes = platform::current().mutexes();
        mutexes.release(mutex);
        mutexes.close(mutex);
    }
}

int HidExchange(HidChannel& channel, const char* path, const std::uint8_t* block, std::uint8_t direction,
                std::uint32_t length, std::uint8_t* buffer)
{
    const std::uint8_t mode = channel.reportMode;
    if (mode != kHidModeTorm && mode != kHidModePmap)
        return ResultOf(TransportFailure::HidBadReportMode);

    // The device's mutex lives in the channel and is created on first use.
    auto& backend = platform::current();
    auto& mutexes = backend.mutexes();
    const std::string devicePath = path ? path : "";
    if (!devicePath.empty() && channel.mutex == platform::kInvalidHandle) {
        int osError = 0;
        const platform::OsHandle created = mutexes.create(HidMutexName(devicePath), osError);
        if (created == platform::kInvalidHandle)
            return ResultOf(TransportFailure::HidMutexNotMade);
        channel.mutex = created;
    }
    if (channel.mutex == platform::kInvalidHandle)
        return ResultOf(TransportFailure::HidNoMutex);
    const platform::WaitResult waited = mutexes.wait(channel.mutex, pauses::kHidMutexWaitMs);
    if (waited != platform::WaitResult::Signalled && waited != platform::WaitResult::Abandoned)
        return ResultOf(TransportFailure::HidMutexBusy);

    Exchange exchange(channel, backend.hid(), mutexes);
    if (int opened = exchange.open(devicePath))
        return opened;
    if (!exchange.prepare())
        return exchange.resetAndFail(ResultOf(TransportFailure::HidCaps));
    return exchange.run(mode, block, direction, std::span<std::uint8_t>(buffer, buffer ? length : 0));
}
