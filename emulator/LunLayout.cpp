/*
 * Derives a device's LUNs and flash partitions from its configuration. lunSlots picks the role
 * list for the type code, areaMap turns those roles and a public boundary into area sizes and
 * starts, and lunView combines both with the security state to describe one LUN. Each call
 * recomputes from the config and state; only the role tables are kept.
 */
#include "emulator/LunLayout.h"

#include <algorithm>

namespace emulator {
namespace {

using R = LunRole;

struct TypeRow {
    std::vector<std::uint8_t> types;
    std::vector<LunRole> roles;
};

// LUN roles without and with the device flag. A code found only in one table uses that one.
const std::vector<TypeRow>& plainRows()
{
    // Within a table the first row holding the code wins.
    static const std::vector<TypeRow> rows = {
        {{3, 15, 255}, {R::Public}},        {{7, 12}, {R::Secure, R::Public}}, {{8, 26}, {R::Shared}},
        {{21, 24}, {R::Ap, R::Secure}},     {{30}, {R::Ap}},                   {{31}, {R::Ap, R::Secure, R::Public}},
    };
    return rows;
}

const std::vector<TypeRow>& flaggedRows()
{
    static const std::vector<TypeRow> rows = {
        {{3, 255}, {R::Public}},         {{7}, {R::Secure, R::Public}},           {{8}, {R::Shared}},
        {{21}, {R::Secure, R::Ap}},      {{22, 25, 28}, {R::Ap, R::Secure}},      {{27, 31}, {R::Ap, R::Secure, R::Public}},
        {{30}, {R::Ap}},                 {{33}, {R::Public, R::Secure}},
    };
    return rows;
}

const std::vector<LunRole>* find(const std::vector<TypeRow>& rows, std::uint8_t type)
{
    for (const auto& row : rows)
        if (std::find(row.types.begin(), row.types.end(), type) != row.types.end())
            return &row.roles;
    return nullptr;
}

bool hasRole(const std::vector<LunSlot>& slots, LunRole role)
{
    return std::any_of(slots.begin(), slots.end(), [&](const LunSlot& s) { return s.role == role; });
}

}  // namespace

bool hasDeviceFlag(const DeviceConfig& config)
{
    return config.controllerCode == 0x2230 || config.deviceFlagByte == 0x0B;
}

std::vector<LunSlot> lunSlots(const DeviceConfig& config)
{
    // The table matching the device flag is tried first, then the other, e.g. type 33 without the
    // flag appears only in the flagged table and so gets Public, Secure.
    const auto& first = hasDeviceFlag(config) ? flaggedRows() : plainRows();
    const auto& second = hasDeviceFlag(config) ? plainRows() : flaggedRows();
    const std::vector<LunRole>* roles = find(first, config.type);
    if (!roles)
        roles = find(second, config.type);
    static const std::vector<LunRole> kOnePublic = {R::Public};
    if (!roles)
        roles = &kOnePublic;

    // The application LUN of these types is a CD-ROM.
    const bool apIsCdrom = config.type == 21 || config.type == 28;
    std::vector<LunSlot> slots;
    for (LunRole role : *roles)
        slots.push_back(LunSlot{role, role == R::Ap && apIsCdrom});
    return slots;
}

std::uint32_t AreaMap::sectors(Area area) const
{
    switch (area) {
    case Area::Public: return publicSectors;
    case Area::Secure: return secureSectors;
    case Area::Ap: return apSectors;
    }
    return 0;
}

std::uint64_t AreaMap::start(Area area) const
{
    switch (area) {
    case Area::Public: return publicStart;
    case Area::Secure: return secureStart;
    case Area::Ap: return apStart;
    }
    return 0;
}

AreaMap areaMap(const DeviceConfig& config, std::uint32_t publicSectors)
{
    const auto slots = lunSlots(config);
    AreaMap m;
    // A shared LUN needs both areas, since it shows the secure area while open and the public one
    // otherwise.
    m.hasPublic = hasRole(slots, R::Public) || hasRole(slots, R::Shared);
    m.hasSecure = hasRole(slots, R::Secure) || hasRole(slots, R::Shared);
    m.hasAp = hasRole(slots, R::Ap);

    // Usable sectors exclude the controller's own; an extra count at or above the total leaves
    // zero instead of wrapping.
    const std::uint64_t usable = config.totalSectors > config.extraSectors
                                     ? config.totalSectors - config.extraSectors
                                     : 0;
    auto clamp = [&](std::uint64_t v, std::uint64_t room) { return static_cast<std::uint32_t>(std::min(v, room)); };
    // AP is sized first, clamped to the usable room; public is clamped to what AP leaves, and
    // secure takes the rest, e.g. 1000 usable sectors, 100 asked for AP and a boundary of 2000
    // give AP 100, public 900, secure 0.
    m.apSectors = m.hasAp ? clamp(config.apSectors, usable) : 0;
    if (m.hasSecure) {
        m.publicSectors = m.hasPublic ? clamp(publicSectors, usable - m.apSectors) : 0;
        m.secureSectors = static_cast<std::uint32_t>(usable - m.apSectors - m.publicSectors);
    } else if (m.hasPublic) {
        // Without a secure area the public area takes what the AP area leaves.
        m.publicSectors = static_cast<std::uint32_t>(usable - m.apSectors);
    } else {
        // With neither a public nor a secure area, the AP area takes every usable sector, whatever
        // size the config asked for.
        m.apSectors = static_cast<std::uint32_t>(usable);
    }
    m.publicStart = 0;
    // Areas sit back to back in image order: public from 0, then secure, then AP.
    m.secureStart = m.publicSectors;
    m.apStart = std::uint64_t(m.publicSectors) + m.secureSectors;
    return m;
}

LunView lunView(const DeviceConfig& config, const ControllerState& state, std::size_t lun)
{
    const auto slots = lunSlots(config);
    LunView v;
    // A LUN past the type's list gets the default view: public role, zero sectors, not readable.
    if (lun >= slots.size())
        return v;
    v.slot = slots[lun];
    switch (v.slot.role) {
    case R::Public: v.shown = Area::Public; break;
    case R::Secure: v.shown = Area::Secure; break;
    case R::Ap: v.shown = Area::Ap; break;
    case R::Shared: v.shown = state.security == kStateOpen ? Area::Secure : Area::Public; break;
    }
    const AreaMap areas = areaMap(config, state.publicSectors);
    // Only a secure-role LUN is hidden while locked; a shared LUN stays readable because it then
    // shows the public area.
    v.readable = !(v.slot.role == R::Secure && state.security == kStateLocked);
    v.startSector = areas.start(v.shown);
    v.sectors = areas.sectors(v.shown);
    return v;
}

std::uint32_t infoSizeValue(const AreaMap& areas)
{
    return areas.hasPublic ? areas.publicSectors : areas.apSectors;
}

}  // namespace emulator
