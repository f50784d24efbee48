/*
 * Turns a sound device record into the JSON that describes it, and a damaged one into a short
 * record of its damage. deviceSummary walks the LUN slots of the configuration, asks lunView for
 * each one's start sector, shown area, readability and size, and fills three arrays indexed by
 * LUN; it then joins them with fields of the configuration and the controller state. Bytes and
 * codes are shown as fixed-width hex text by hexByte.
 */
#include "emulator/DeviceSummary.h"

#include <cstdio>

#include "emulator/LunLayout.h"

namespace emulator {
namespace {

// Pads to at least `digits` hex digits after 0x: 0xA1 with 2 gives "0xA1", 0x1F with 4 gives
// "0x001F"; a wider value is printed in full, not cut to `digits`.
std::string hexByte(unsigned value, int digits)
{
    char text[12];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

const char* roleName(LunRole role)
{
    switch (role) {
    case LunRole::Public: return "public";
    case LunRole::Secure: return "secure";
    case LunRole::Ap: return "ap";
    case LunRole::Shared: return "shared";
    }
    // Every enumerator has its own case, so this is reached only for a value none of them names.
    return "?";
}

const char* areaName(Area area)
{
    switch (area) {
    case Area::Public: return "public";
    case Area::Secure: return "secure";
    case Area::Ap: return "ap";
    }
    return "?";
}

}  // namespace

nlohmann::json deviceSummary(const DeviceStore& store, const DeviceRecord& d)
{
    const auto slots = lunSlots(d.config);
    const AreaMap areas = areaMap(d.config, d.state.publicSectors);
    nlohmann::json letters = nlohmann::json::array(), offsets = nlohmann::json::array(), luns = nlohmann::json::array();
    for (std::size_t lun = 0; lun < slots.size(); ++lun) {
        const LunView view = lunView(d.config, d.state, lun);
        // A LUN past the end of the state's letters gets "", so letters[i] always belongs to LUN
        // i.
        letters.push_back(lun < d.state.letters.size() ? d.state.letters[lun] : "");
        // Sectors are 512 bytes: a LUN starting at sector 2048 lies 1048576 bytes into the image.
        offsets.push_back(view.startSector * 512);
        luns.push_back({{"role", roleName(view.slot.role)},
                        {"kind", view.slot.cdrom ? "cdrom" : "disk"},
                        {"shows", areaName(view.shown)},
                        {"readable", view.readable},
                        {"sectors", view.sectors}});
    }
    return {
        {"serial", d.config.serial},
        {"damaged", false},
        {"serial_present", d.config.serialPresent},
        {"type", d.config.type},
        {"plugged", d.state.plugged},
        {"hid_type", d.config.hidType},
        {"hid_mode", d.state.hidMode},
        {"letters", letters},
        {"state", hexByte(d.state.security, 2)},
        {"result", hexByte(d.state.result, 2)},
        {"fail_count", d.state.failCount},
        {"password_set", d.state.passwordSet()},
        {"public_sectors", areas.publicSectors},
        {"secure_sectors", areas.secureSectors},
        {"ap_sectors", areas.apSectors},
        {"extra_sectors", d.config.extraSectors},
        {"total_sectors", d.config.totalSectors},
        {"unit_sectors", d.config.unitSectors},
        {"device_code", hexByte(d.config.deviceCode, 4)},
        {"controller_code", hexByte(d.config.controllerCode, 4)},
        {"rd_format", rdFormatName(d.config.rdFormat)},
        {"write_protect", d.config.writeProtect},
        {"image", store.imagePath(d.config.serial)},
        {"lun_offsets", offsets},
        {"luns", luns},
        {"faults", d.state.faults.rules},
        {"not_ready_left", d.state.notReadyLeft},
    };
}

nlohmann::json damageSummary(const DeviceDamage& damage)
{
    return {{"serial", damage.serial}, {"damaged", true}, {"file", damage.file}, {"reason", damage.reason}};
}

}  // namespace emulator
