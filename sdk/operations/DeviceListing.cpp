// UDV_ListTokens: lists the devices into the token table that is not current, then makes it
// current.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>

#include "sdk/commands/PageLayout.h"
#include "sdk/core/Pauses.h"
#include "sdk/device/DeviceLock.h"
#include "sdk/device/DeviceOpen.h"
#include "sdk/device/HidListing.h"
#include "sdk/device/LunRoles.h"
#include "sdk/device/SdkState.h"
#include "sdk/discovery/ScanTrace.h"
#include "sdk/operations/SdkFailure.h"
#include "sdk/udv.h"

namespace {

// Each of the caller's *count entries must carry this size; any other size refuses the whole call.
constexpr std::uint32_t kEntrySize = 19;
// The filters are copied into fixed arrays of this length, so n may not exceed it.
constexpr std::uint32_t kMaxPairs = 256;
// A listing is tried at most three times, with a pause before each retry.
constexpr int kAttempts = 3;
// describeDevice: the device is of a type without a LUN table and stays out of the listing.
constexpr int kLeftOut = -1;

// Completes record R of a listed device and writes its entry. 0, kLeftOut, or the error of
// the attempt.
int describeDevice(UDV_CDevice& device, TokenRecord& record, UDV_TokenListEntry& entry, bool hidMode)
{
    DeviceLock held;  // an operation on the device ends before its pages are read
    if (!held.Acquire(record.driveLetters, kMaxLuns))
        return UDV_ERR_DEVICE_IN_USE;
    // Only in HID mode are the type, device code and flag read from the pages here. Otherwise the
    // record's values are used as they stand.
    if (hidMode) {
        device.SetHidTarget(record.hidPath, kHidPathSize, record.hidReportMode);
        std::uint8_t info[kPageSize] = {};
        std::uint8_t identity[kPageSize] = {};
        if (device.ReadInfoPage(blocks::kSelectorInfo, info) != 0)
            return UDV_ERR_DEVICE_UNREADY;
        record.deviceType = info[page::kInfoDeviceType];
        if (device.ReadInfoPage(blocks::kSelectorIdentity, identity) != 0)
            return UDV_ERR_DEVICE_UNREADY;
        record.deviceCode = DeviceCodeOf(identity);
        record.deviceFlag = DeviceFlagOf(identity) ? 1 : 0;
    }

    // A device whose LUNs the SDK cannot place is of no use to the caller; it must not keep
    // the others from being listed either.
    auto found = GetLunRoles(record.deviceType, record.deviceFlag != 0);
    if (!found) {
        ScanTrace("UDV_ListTokens: a device of type %u%s is left out: its LUNs are unknown\n",
                  static_cast<unsigned>(record.deviceType), record.deviceFlag ? " with the device flag" : "");
        return kLeftOut;
    }
    const LunRoles roles = *found;

    // The device's drive: the last letter among its LUN positions.
    char letter = 0;
    // The last alphabetic letter among the scanned positions wins, so the letters 'E','F' give
    // 'F'.
    for (std::uint32_t i = 0; i <= roles.count && i < kMaxLuns; ++i)
        if (std::isalpha(static_cast<unsigned char>(record.driveLetters[i])))
            letter = record.driveLetters[i];

    // The rd page is read only when the record has none, which is when its first byte is zero.
    // Outside HID mode the device is first aimed at the letter found above.
    if (record.rdPage[0] == 0) {
        if (!hidMode)
            device.SetTarget(letter, kNullHandle);
        if (device.ReadInfoPage(blocks::kSelectorRd, record.rdPage) != 0)
            return UDV_ERR_DRIVE_INFO;
    }
    record.letterCount = roles.count;

    entry.count = roles.count;
    // At most kMaxLuns letters are copied. Role letters are filled in only for roles the device
    // has.
    std::memcpy(entry.driveLetters, record.driveLetters, std::min<std::uint32_t>(roles.count, kMaxLuns));
    if (roles.ap != -1)
        entry.apLetter = record.driveLetters[roles.ap];
    if (roles.secure != -1)
        entry.secureLetter = record.driveLetters[roles.secure];
    if (roles.pub != -1)
        entry.publicLetter = record.driveLetters[roles.pub];
    return 0;
}

}  // namespace

// Each attempt lists into a fresh table, describes the devices, and drops those left out. The
// result is then stored in the table that is not current, which becomes current on success and
// after the last failed attempt alike.
extern "C" int UDV_ListTokens(UDV_TokenListEntry* entries, uint32_t* count, const uint32_t* vendorIds,
                              const uint32_t* productIds, uint32_t n)
{
    return Guarded([&]() -> int {
        SdkState& sdk = Sdk();
        if (!sdk.initialised)
            return UDV_ERR_NOT_INITIALISED;
        if (entries == nullptr || count == nullptr)
            return UDV_ERR_PARAMETER;
        // Null filter arrays are accepted only when n is 0.
        if (n > kMaxPairs || (n > 0 && (vendorIds == nullptr || productIds == nullptr)))
            return UDV_ERR_PARAMETER;

        UDV_CDevice device;
        device.administrator = !sdk.nonAdministrator;
        if (sdk.nonAdministrator)
            device.SetKind(kTargetHidPath);
        auto listing = std::make_unique<TokenTable>();
        // The table not in use is chosen by generation parity: an even generation writes table B,
        // an odd one table A.
        TokenTable& target = (sdk.currentGeneration % 2 == 0) ? sdk.tableB : sdk.tableA;

        std::array<std::uint32_t, kMaxPairs> vendors{};
        std::array<std::uint32_t, kMaxPairs> products{};
        // A null filter is replaced by the array's own data, which only happens when n is 0 and so
        // copies nothing.
        std::copy_n(vendorIds ? vendorIds : vendors.data(), n, vendors.begin());
        std::copy_n(productIds ? productIds : products.data(), n, products.begin());

        int result = 0;
        std::uint32_t found = 0;
        bool retry = false;
        for (int attempt = 0;;) {
            if (retry) {
                sdk.timer->Wait(pauses::kListingRetryMs);
                result = 0;
                retry = false;
            }
            found = ListDevices(listing->Records(), device, vendors.data(), products.data(), n);
            ++attempt;
            // More devices than the caller has slots returns at once, leaving the current table
            // unchanged.
            if (found > *count)
                return UDV_ERR_PARAMETER;
            // Every slot the caller offers is checked, not only the ones that will be filled.
            for (std::uint32_t i = 0; i < *count; ++i)
                if (entries[i].size != kEntrySize)
                    return UDV_ERR_PARAMETER;

            // Devices left out close up the records and entries behind them.
            TokenRecord* records = listing->Records();
            std::uint32_t listed = 0;
            int error = 0;
            // Entries are written at the listed index, so they stay in step with the kept records.
            // With 3 found and device 1 left out, records 0 and 2 become 0 and 1. The first error
            // ends the loop.
            for (std::uint32_t i = 0; i < found && error == 0; ++i) {
                const int described = describeDevice(device, records[i], entries[listed], sdk.nonAdministrator);
                if (described == kLeftOut)
                    continue;
                error = described;
                if (listed != i)
                    records[listed] = records[i];
                ++listed;
            }
            for (std::uint32_t i = listed; i < found; ++i)
                records[i].Clear();
            found = listed;
            // A listing where every device was left out counts as an error and is retried.
            if (error == 0 && found == 0)
                error = UDV_ERR_DRIVE_NOT_FOUND;
            if (error == 0) {
                *count = found;
                break;
            }
            // A failed attempt discards its records; after the third one its error is the result.
            listing->Reset();
            result = error;
            if (attempt >= kAttempts)
                break;
            retry = true;
        }

        listing->SetCount(found);
        target.SetAll(listing->Records(), TokenTable::kCapacity, found);
        // The new generation is recorded, so the next listing writes the other table.
        sdk.currentTable = &target;
        sdk.currentGeneration = target.Generation();
        return result;
    });
}
