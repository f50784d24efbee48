/*
 * Lists devices through the USB scan instead of drive letters. Each scanned device fills one token
 * record: takeScanned copies its serial and HID path and aims the device object there, and
 * MatchVolumes finds its drive letters by vendor id, product id and serial. isFinished_HIDmode
 * reuses this after the switch pass to test each device. ListDevices picks this listing or the
 * drive-letter walk by the object's administrator flag.
 */
#include "sdk/device/HidListing.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "sdk/device/DeviceOpen.h"
#include "sdk/device/DriveIdentification.h"
#include "sdk/discovery/DeviceFilter.h"
#include "sdk/discovery/ScanTrace.h"
#include "sdk/discovery/UsbScan.h"
#include "sdk/discovery/VolumeMatching.h"

namespace {

// The token takes the scanned device's serial number and HID path, and the device object
// is aimed at that path.
void takeScanned(const UsbScanDevice& scanned, TokenRecord& record, UDV_CDevice& device)
{
    // Each field is zeroed first, so a shorter source leaves no old bytes behind; the copy is
    // bounded by the smaller of the two sizes.
    std::memset(record.serial, 0, sizeof record.serial);
    std::memcpy(record.serial, scanned.serial, std::min(sizeof record.serial, sizeof scanned.serial));
    std::memset(record.hidPath, 0, sizeof record.hidPath);
    std::memcpy(record.hidPath, scanned.hidPath, std::min(sizeof record.hidPath, sizeof scanned.hidPath));
    // Each call re-aims the object, so after a loop it points at the last device taken.
    device.SetHidTarget(record.hidPath, kHidPathSize, scanned.identificationType);
}

VolumeQuery queryFor(std::uint16_t vendorId, std::uint16_t productId, const char* serial)
{
    VolumeQuery query;
    query.vendorId = vendorId;
    query.productId = productId;
    // The whole slot is copied, then its last byte is forced to zero, so the query's serial is
    // always terminated.
    std::memcpy(query.serial, serial, sizeof query.serial);
    query.serial[sizeof query.serial - 1] = 0;
    return query;
}

// The drive letters of the query into the record, one per interface found (at most 8).
void takeLetters(const VolumeQuery& query, TokenRecord& record)
{
    // Letters beyond kMaxLuns are dropped. For example, a count of 10 keeps 8, and letterCount
    // becomes 8.
    const std::uint32_t count = std::min<std::uint32_t>(query.count, kMaxLuns);
    std::memcpy(record.driveLetters, query.driveLetters, count);
    record.letterCount = count;
}

// A letter slot as the trace shows it: an empty one as '-', never as a NUL byte.
char shownLetter(char slot)
{
    return slot != 0 ? slot : '-';
}

}  // namespace

std::uint32_t ListDevicesHid(TokenRecord* records, UDV_CDevice& device, const std::uint32_t* vendorIds,
                             const std::uint32_t* productIds, std::uint32_t n)
{
    // A filter that cannot be set, or a failed scan, lists nothing and returns 0.
    if (SetFilter(vendorIds, productIds, n) != 0)
        return 0;
    auto list = std::make_unique<UsbScanList>();
    if (ScanBothPasses(*list) != 0)
        return 0;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        const UsbScanDevice& scanned = list->devices[i];
        TokenRecord& record = records[i];
        takeScanned(scanned, record, device);
        record.hidReportMode = scanned.identificationType;
        VolumeQuery query = queryFor(scanned.hidVendorId, scanned.hidProductId, scanned.serial);
        MatchVolumes(query);
        takeLetters(query, record);
    }
    return list->count;
}

bool isFinished_HIDmode(TokenRecord* records, UDV_CDevice& device, std::uint32_t& count)
{
    // The probe's return value is ignored; only the kind it leaves on the object matters. An
    // administrator's object keeps its earlier kind, and so does the object when the version is
    // unreadable.
    IsAdministrator(device);
    count = 0;
    if (device.Kind() != kTargetHidPath)
        return false;

    auto list = std::make_unique<UsbScanList>();
    const std::uint32_t found = ScanSwitchPass(*list);
    ScanTrace("CSCSIFunction_HID::isFinished_HIDmode: iRT = %d\n", static_cast<int>(found));
    // Nothing found is nothing ready.
    if (found == 0)
        return false;

    for (std::uint32_t i = 0; i < found; ++i) {
        const UsbScanDevice& scanned = list->devices[i];
        TokenRecord& record = records[i];
        takeScanned(scanned, record, device);
        // Zero HID ids fall back to the storage interface's ids.
        VolumeQuery query =
            queryFor(scanned.hidVendorId != 0 ? scanned.hidVendorId : scanned.storageVendorId,
                     scanned.hidProductId != 0 ? scanned.hidProductId : scanned.storageProductId, scanned.serial);
        MatchVolumes(query);
        const char* letters = query.driveLetters;
        ScanTrace("isFinished_HIDmode:DRV.bDrv:%c,%c,%c,%c = %d\n", shownLetter(letters[0]), shownLetter(letters[1]),
                  shownLetter(letters[2]), shownLetter(letters[3]), query.count);
        // Only LUNs 0..3 count here. A device with no letter there, or with an unanswered INFO
        // page, ends the check as false with count 0, leaving the records before it already
        // refreshed.
        if (!std::any_of(letters, letters + 4, [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
            return false;
        takeLetters(query, record);

        std::uint8_t page[kPageSize] = {};
        const int answered = device.ReadInfoPage(blocks::kSelectorInfo, page);
        ScanTrace("isFinished_HIDmode:iResult_TestCommand = %d\n", answered);
        if (answered != 0)
            return false;
    }
    count = found;
    return true;
}

std::uint32_t ListDevices(TokenRecord* records, UDV_CDevice& device, const std::uint32_t* vendorIds,
                          const std::uint32_t* productIds, std::uint32_t n)
{
    if (device.administrator)
        return ListDisks(records, vendorIds, productIds, n);
    return ListDevicesHid(records, device, vendorIds, productIds, n);
}
