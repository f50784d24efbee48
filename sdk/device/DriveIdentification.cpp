/*
 * Finds the controller's drives among the system drive letters and groups them into devices.
 * IdentifyDrive checks a drive's inquiry signature and AcceptDrive checks its vendor and product
 * ids. acceptedLetters runs both over C..Z, and ListDisks reads each accepted drive's pages and
 * merges drives sharing a serial into one token record by LUN. FindSiblingDrive builds on
 * ListDisks. Each drive is probed under its own DeviceLock, so an operation on its device ends
 * first.
 */
#include "sdk/device/DriveIdentification.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/Platform.h"
#include "sdk/commands/CSCSICommander.h"
#include "sdk/commands/PageLayout.h"
#include "sdk/core/ByteOrder.h"
#include "sdk/device/DeviceLock.h"
#include "sdk/device/DeviceOpen.h"
#include "sdk/device/IdentityText.h"
#include "sdk/discovery/ScanTrace.h"

namespace {

bool startsWith(const std::uint8_t* at, const char* text, std::size_t n)
{
    return std::strncmp(reinterpret_cast<const char*>(at), text, n) == 0;
}

bool filterMatches(const std::uint8_t* inquiry, const char* filter, std::uint32_t length)
{
    // A null filter matches every drive. A zero length compares nothing and so matches too.
    // Otherwise only the first min(length, product field size) bytes must match.
    const std::uint32_t compared = std::min<std::uint32_t>(length, page::kInquiryProductBytes);
    return filter == nullptr || std::memcmp(inquiry + page::kInquiryProduct, filter, compared) == 0;
}

// The drive letters C..Z that are removable, fixed or CD-ROM drives carrying the controller.
std::string acceptedLetters(const std::uint32_t* vendorIds, const std::uint32_t* productIds, std::uint32_t n)
{
    auto& drives = platform::current().drives();
    const std::uint32_t present = drives.logicalDrives();
    std::string letters;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        // Bit 0 of the mask stands for A, so D is bit 3.
        if (!(present & (1u << (letter - 'A'))))
            continue;
        const auto type = drives.driveType(letter);
        if (type != platform::DriveType::Removable && type != platform::DriveType::Fixed &&
            type != platform::DriveType::CdRom)
            continue;
        // A letter whose lock is not had within kWaitMs is left out. The lock is given back at the
        // end of each iteration.
        DeviceLock probe;  // an operation on the drive's device ends first
        if (!probe.Acquire(letter))
            continue;
        // A drive must pass both checks; Unanswered and NotOurs drop it.
        if (IdentifyDrive(letter, nullptr, 0) == DriveCheck::Accepted && AcceptDrive(letter, vendorIds, productIds, n))
            letters += letter;
    }
    return letters;
}

}  // namespace

DriveCheck IdentifyDrive(char driveLetter, const char* productFilter, std::uint32_t filterLength)
{
    CSCSICommander drive(driveLetter, kNullHandle);
    std::uint8_t inquiry[44] = {};
    if (drive.Inquiry(inquiry) != 0)
        return DriveCheck::Unanswered;
    const std::uint8_t* sig = inquiry + page::kInquirySignature;
    // Signatures are compared byte for byte at fixed offsets. The three-piece form is the only one
    // that ignores the product filter.
    if (startsWith(sig, "PMAP1234", 8))
        return filterMatches(inquiry, productFilter, filterLength) ? DriveCheck::Accepted : DriveCheck::NotOurs;
    if (startsWith(sig, "bN", 2) && startsWith(sig + 2, "AND", 3) && startsWith(sig + 5, "123", 3))
        return DriveCheck::Accepted;
    if (startsWith(sig, "FFAP1234", 8)) {
        // The switch happens before the filter check, so even a drive the filter then rejects is
        // switched.
        drive.SwitchFfapMode();
        return filterMatches(inquiry, productFilter, filterLength) ? DriveCheck::Accepted : DriveCheck::NotOurs;
    }
    if (startsWith(inquiry + page::kInquiryFamilyMark, "PMAP", 4))
        return filterMatches(inquiry, productFilter, filterLength) ? DriveCheck::Accepted : DriveCheck::NotOurs;
    return DriveCheck::NotOurs;
}

bool AcceptDrive(char driveLetter, const std::uint32_t* vendorIds, const std::uint32_t* productIds, std::uint32_t n)
{
    // With no pairs every drive passes, and its identity page is not read.
    if (n == 0)
        return true;
    CSCSICommander drive(driveLetter, kNullHandle);
    std::uint8_t identity[kPageSize] = {};
    if (drive.ReadInfoPage(blocks::kSelectorIdentity, identity) != 0)
        return false;
    // These ids are read little-endian, unlike the big-endian codes in DeviceOpen.
    const std::uint16_t vendor = bytes::le16(identity + page::kIdVendorId);
    const std::uint16_t product = bytes::le16(identity + page::kIdProductId);
    for (std::uint32_t i = 0; i < n; ++i)
        if (vendor == vendorIds[i] && product == productIds[i])
            return true;
    return false;
}

std::uint32_t ListDisks(TokenRecord* records, const std::uint32_t* vendorIds, const std::uint32_t* productIds,
                        std::uint32_t n)
{
    std::uint32_t devices = 0;
    // acceptedLetters has already given its locks back, so each letter is locked again while its
    // pages are read.
    for (char letter : acceptedLetters(vendorIds, productIds, n)) {
        DeviceLock probe;
        if (!probe.Acquire(letter))
            continue;
        CSCSICommander drive(letter, kNullHandle);
        std::uint8_t identity[kPageSize] = {};
        std::uint8_t info[kPageSize] = {};
        if (drive.ReadInfoPage(blocks::kSelectorIdentity, identity) != 0 ||
            drive.ReadInfoPage(blocks::kSelectorInfo, info) != 0)
            continue;
        char slot[kSerialSlotSize];
        SerialSlotOf(identity, slot);
        const std::uint8_t lun = identity[page::kIdLun];
        // A token record has letter places for LUNs 0 to 7: a drive beyond them cannot be
        // reached through its device's record, and as a device of its own it would have no
        // letter at all.
        if (lun >= kMaxLuns) {
            ScanTrace("ListDisks: drive %c: is left out: LUN %u\n", letter, static_cast<unsigned>(lun));
            continue;
        }

        // A drive with a serial joins the device that has the same one.
        bool joined = false;
        // A drive without a serial always gets its own record. A drive with one joins the first
        // earlier record whose whole serial slot matches, under its LUN. For example, LUN 1
        // joining device 0 fills records[0].driveLetters[1].
        if (identity[page::kIdSerialPresent] != 0) {
            for (std::uint32_t d = 0; d < devices && !joined; ++d) {
                if (std::memcmp(records[d].serial, slot, kSerialSlotSize) == 0) {
                    records[d].driveLetters[lun] = letter;
                    joined = true;
                }
            }
        }
        // Once kCapacity records are filled, drives that join no device are dropped, while drives
        // that join an existing one are still placed.
        if (joined || devices >= TokenTable::kCapacity)
            continue;
        TokenRecord& record = records[devices++];
        record.driveLetters[lun] = letter;
        record.deviceType = info[page::kInfoDeviceType];
        record.deviceFlag = identity[page::kIdDeviceFlag] == page::kDeviceFlagSet ? 1 : 0;
        std::memcpy(record.serial, slot, kSerialSlotSize);
        record.deviceCode = DeviceCodeOf(identity);
    }
    return devices;
}

SiblingSearch FindSiblingDrive(char driveLetter, std::uint32_t position, char& sibling,
                               platform::DriveType& siblingType)
{
    // The outputs are reset first, so they are defined on every return.
    sibling = 0;
    siblingType = platform::DriveType::Unknown;
    TokenTable table;
    const std::uint32_t devices = ListDisks(table.Records(), nullptr, nullptr, 0);
    if (devices == 0)
        return SiblingSearch::NoDevices;

    // Each device's visible drives of LUNs 0..3 in order, devices separated by a 0; the
    // string has room for 26 letters.
    std::string grouped;
    // LUNs 4..7 are skipped. For example, devices with letters E,F and G give "EF\0G\0".
    for (std::uint32_t d = 0; d < devices; ++d) {
        for (int lun = 0; lun < 4; ++lun)
            if (table.Records()[d].driveLetters[lun])
                grouped += table.Records()[d].driveLetters[lun];
        grouped += '\0';
    }
    // The cut keeps the first 26 characters, separators included.
    if (grouped.size() > 26)
        grouped.resize(26);

    const int wanted = std::toupper(static_cast<unsigned char>(driveLetter));
    std::size_t start = 0;
    // Each group between separators is searched case-insensitively. In "EF\0G\0", F with position
    // 0 gives E; position 2 gives no sibling but still returns Done.
    while (start < grouped.size()) {
        std::size_t end = grouped.find('\0', start);
        if (end == std::string::npos)
            end = grouped.size();
        const std::string group = grouped.substr(start, end - start);
        for (char c : group) {
            if (std::toupper(static_cast<unsigned char>(c)) != wanted)
                continue;
            if (position < group.size()) {
                sibling = group[position];
                siblingType = platform::current().drives().driveType(sibling);
            }
            return SiblingSearch::Done;
        }
        start = end + 1;
    }
    return SiblingSearch::NotADeviceLetter;
}
