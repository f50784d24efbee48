// The RD page: the allocation unit and how many units the flash holds, in one of three
// forms. Format A5 gives the unit at 4 (its high half at 193 when byte 192 is 0xAA) and the
// units either as a product (units per zone at 21 times the zone count at 35) or, with
// layout code 0xAD/0xDD at 13, as a table of per-zone unit counts (entry count at 35).
// Format B5 gives the unit count at 276 and the unit at 283.
#include <vector>

#include "emulator/Bytes.h"
#include "emulator/Pages.h"

namespace emulator {
namespace {

constexpr int kFormat = 0;
constexpr int kSectorBytes = 2;
constexpr int kA5Unit = 4;
constexpr int kFlags = 11;
constexpr std::uint8_t kWriteProtectBit = 0x08;
constexpr int kLayoutCode = 13;
constexpr int kMark = 16;
constexpr int kUnitsPerZone = 21;
constexpr int kZoneCount = 35;
constexpr int kUnitHighMark = 192;
constexpr int kUnitHigh = 193;
constexpr int kB5Units = 276;
constexpr int kB5Unit = 283;
constexpr int kNoPasswordLogout = 302;
constexpr std::uint32_t kMaxEntries = 16;
constexpr std::uint32_t kMaxEntry = 0xFFFF;

int entryOffset(std::uint32_t i)
{
    if (i == 0)
        return 25;
    if (i == 1)
        return 29;
    return static_cast<int>(i <= 4 ? 36 + 4 * i : 58 + 4 * i);
}

// Units per zone and zone count whose product is `units`, the fewest zones first.
bool zoneProduct(std::uint32_t units, std::uint32_t& perZone, std::uint32_t& zones)
{
    for (std::uint32_t z = 1; z <= 255; ++z) {
        if (units % z == 0 && units / z <= kMaxEntry) {
            perZone = units / z;
            zones = z;
            return true;
        }
    }
    return false;
}

// The zone table: as few entries as hold the units, each full but the last.
std::vector<std::uint32_t> zoneTable(std::uint32_t units)
{
    std::vector<std::uint32_t> table;
    while (units > 0) {
        const std::uint32_t entry = units > kMaxEntry ? kMaxEntry : units;
        table.push_back(entry);
        units -= entry;
    }
    if (table.empty())
        table.push_back(0);
    return table;
}

}  // namespace

std::string rdLayoutProblem(const DeviceConfig& config)
{
    if (config.unitSectors == 0)
        return "the unit size must not be 0";
    const std::uint32_t unit = config.unitSectors;
    const std::uint32_t units = config.totalSectors / unit;
    std::uint32_t perZone = 0, zones = 0;
    if (config.rdFormat == RdFormat::A5 && !zoneProduct(units, perZone, zones))
        return "an A5 RD page cannot describe " + std::to_string(units) + " units; choose another size or unit";
    if (config.rdFormat == RdFormat::A5Layout && unit > 0xFFFF)
        return "an A5 RD page with a layout table holds units of at most 65535 sectors";
    if (config.rdFormat == RdFormat::A5Layout && zoneTable(units).size() > kMaxEntries)
        return "an A5 RD page with a layout table cannot describe " + std::to_string(units) + " units";
    return {};
}

Page rdPage(const DeviceConfig& config)
{
    Page page{};
    const std::uint32_t unit = config.unitSectors;
    const std::uint32_t units = unit ? config.totalSectors / unit : 0;
    if (config.rdFormat == RdFormat::B5) {
        page[kFormat] = 0xB5;
        bytes::putLe32(&page[kB5Units], units);
        bytes::putLe32(&page[kB5Unit], unit);
    } else {
        page[kFormat] = 0xA5;
        bytes::putLe16(&page[kSectorBytes], 512);
        bytes::putLe16(&page[kA5Unit], unit & 0xFFFF);
        if (unit > 0xFFFF) {
            page[kUnitHighMark] = 0xAA;
            bytes::putLe16(&page[kUnitHigh], unit >> 16);
        }
        if (config.rdSwMark) {
            page[kMark] = 'S';
            page[kMark + 1] = 'W';
            page[kMark + 2] = 2;
        }
        if (config.rdFormat == RdFormat::A5Layout) {
            page[kLayoutCode] = config.rdLayoutCode;
            const auto table = zoneTable(units);
            page[kZoneCount] = static_cast<std::uint8_t>(table.size());
            for (std::uint32_t i = 0; i < table.size() && i < kMaxEntries; ++i)
                bytes::putLe16(&page[entryOffset(i)], table[i]);
        } else {
            std::uint32_t perZone = 0, zones = 0;
            zoneProduct(units, perZone, zones);
            bytes::putLe16(&page[kUnitsPerZone], perZone);
            page[kZoneCount] = static_cast<std::uint8_t>(zones);
        }
    }
    if (config.rdWriteProtect)
        page[kFlags] |= kWriteProtectBit;
    if (config.logoutWithoutPassword)
        page[kNoPasswordLogout] = 'f';
    return page;
}

}  // namespace emulator
