#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/Handle.h"

namespace platform {

struct HidCaps {
    std::uint16_t inputReportLength = 0;   // includes the report-ID byte
    std::uint16_t outputReportLength = 0;  // includes the report-ID byte
};

struct HidAttributes {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t versionNumber = 0;
};

// Outcome of one report transfer bounded by a time limit.
struct HidTransfer {
    int osError = 0;           // 0 when the transfer completed
    bool timedOut = false;     // the time limit passed first (osError is then kWaitTimeout)
    std::uint32_t bytes = 0;   // bytes moved
};

// HID collections, reached by their device interface path.
class Hid {
public:
    virtual ~Hid() = default;
    // Opens the collection for reading and writing reports. kInvalidHandle with osError on failure.
    virtual OsHandle open(const std::string& path, int& osError) = 0;
    virtual void close(OsHandle handle) = 0;
    // Report lengths. false when they cannot be read.
    virtual bool caps(OsHandle handle, HidCaps& out) = 0;
    // Sets how many input reports the system buffers. false on failure.
    virtual bool setNumInputBuffers(OsHandle handle, std::uint32_t count) = 0;
    // Writes one output report; waits at most timeoutMs for it to complete.
    virtual HidTransfer write(OsHandle handle, std::span<const std::uint8_t> report, std::uint32_t timeoutMs) = 0;
    // Reads up to buffer.size() bytes of input reports; waits at most timeoutMs.
    virtual HidTransfer read(OsHandle handle, std::span<std::uint8_t> buffer, std::uint32_t timeoutMs) = 0;
    // String descriptor by index. false on failure.
    virtual bool indexedString(OsHandle handle, std::uint32_t index, std::span<std::uint8_t> buffer) = 0;
    virtual bool attributes(OsHandle handle, HidAttributes& out) = 0;
    virtual bool serialString(OsHandle handle, std::u16string& out) = 0;
};

}  // namespace platform
