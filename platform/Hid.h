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

// Outcome of one report transfer bounded by a time limit. Exactly one of: completed
// (osError 0, bytes moved), timed out (timedOut, osError kWaitTimeout; the transfer was
// cancelled and moved nothing the caller may use), failed (osError set).
struct HidTransfer {
    int osError = 0;
    bool timedOut = false;
    std::uint32_t bytes = 0;
};

// HID collections, reached by their device interface path. Every call is synchronous; a
// handle is owned by whoever opened it.
class Hid {
public:
    virtual ~Hid() = default;
    // Opens the collection for reading and writing reports, shared for reading and writing
    // with other openers. kInvalidHandle with osError on failure.
    virtual OsHandle open(const std::string& path, int& osError) = 0;
    // Closes a handle from open. kInvalidHandle is ignored.
    virtual void close(OsHandle handle) = 0;
    // Report lengths from the collection's capabilities. false when they cannot be read.
    virtual bool caps(OsHandle handle, HidCaps& out) = 0;
    // Sets how many input reports the system queues for the handle. false on failure.
    virtual bool setNumInputBuffers(OsHandle handle, std::uint32_t count) = 0;
    // Writes one output report (report.size() bytes, ID first); blocks at most timeoutMs.
    virtual HidTransfer write(OsHandle handle, std::span<const std::uint8_t> report, std::uint32_t timeoutMs) = 0;
    // Reads queued input reports, whole reports only, up to buffer.size() bytes; blocks at
    // most timeoutMs for the first one to arrive.
    virtual HidTransfer read(OsHandle handle, std::span<std::uint8_t> buffer, std::uint32_t timeoutMs) = 0;
    // Asks the device for string `index` into the buffer. false on failure.
    virtual bool indexedString(OsHandle handle, std::uint32_t index, std::span<std::uint8_t> buffer) = 0;
    // Vendor id, product id and version of the collection's device. false on failure.
    virtual bool attributes(OsHandle handle, HidAttributes& out) = 0;
    // The device's serial number string (at most 64 UTF-16 characters). false on failure.
    virtual bool serialString(OsHandle handle, std::u16string& out) = 0;
};

}  // namespace platform
