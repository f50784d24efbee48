/*
 * Builds the INQUIRY reply of one LUN: peripheral type, removable bit and version bytes, then
 * vendor, product and revision fields padded with spaces, with the configured signature written
 * over the vendor bytes.
 */
#include "emulator/InquiryData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace emulator {
namespace {

constexpr std::uint8_t kPeripheralDisk = 0x00;
constexpr std::uint8_t kPeripheralCdrom = 0x05;
constexpr std::uint8_t kRemovable = 0x80;

// Copies the text into a field of `width` bytes, padded with spaces.
void putField(std::uint8_t* at, std::size_t width, const std::string& text)
{
    // Spaces go in first, so a short text leaves padding and a long one is cut at width; no
    // terminator is written.
    std::memset(at, ' ', width);
    std::memcpy(at, text.data(), std::min(width, text.size()));
}

}  // namespace

std::array<std::uint8_t, kInquiryBytes> inquiryData(const DeviceConfig& config, bool cdrom)
{
    std::array<std::uint8_t, kInquiryBytes> d{};
    d[0] = cdrom ? kPeripheralCdrom : kPeripheralDisk;
    d[1] = kRemovable;
    d[2] = 0x02;                       // SCSI-2
    d[3] = 0x02;                       // response data format
    d[4] = kInquiryBytes - 5;          // additional length
    putField(&d[8], 8, config.manufacturer);
    putField(&d[16], 16, config.product);
    char revision[8];
    // The modulos keep the revision to one digit, a dot and two digits plus the terminator, e.g.
    // firmware bytes 3 and 7 give "3.07".
    std::snprintf(revision, sizeof revision, "%u.%02u", config.firmware[0] % 10u, config.firmware[1] % 100u);
    putField(&d[32], 4, revision);
    switch (config.signature) {
    case InquirySignature::Pmap1234: std::memcpy(&d[36], "PMAP1234", 8); break;
    // PMAP overwrites the revision field at 32..35; the other signatures fill 36..43 and leave the
    // revision in place.
    case InquirySignature::Pmap: std::memcpy(&d[32], "PMAP", 4); break;
    case InquirySignature::Ffap1234: std::memcpy(&d[36], "FFAP1234", 8); break;
    case InquirySignature::BNand123: std::memcpy(&d[36], "bNAND123", 8); break;
    case InquirySignature::None: break;
    }
    return d;
}

}  // namespace emulator
