/*
 * Builds the host's list of storage units from the drive records and looks units up by drive
 * letter. The host's own C: always comes first; every LUN of each plugged drive follows, sorted by
 * letter and numbered per class.
 */
#include "platform/emulated/HostSnapshot.h"

#include <algorithm>

#include "emulator/LunLayout.h"
#include "emulator/UsbIdentity.h"

namespace platform::emulated {

char normalLetter(char letter)
{
    if (letter >= 'a' && letter <= 'z')
        return static_cast<char>(letter - 'a' + 'A');
    return (letter >= 'A' && letter <= 'Z') ? letter : 0;
}

HostSnapshot HostSnapshot::of(const std::vector<emulator::DeviceRecord>& devices)
{
    HostSnapshot s;
    HostUnit host;
    host.letter = 'C';
    host.foreign = true;
    s.units.push_back(host);

    std::vector<HostUnit> ours;
    for (const auto& device : devices) {
        if (!device.state.plugged)
            continue;
        const auto slots = emulator::lunSlots(device.config);
        for (std::size_t lun = 0; lun < slots.size(); ++lun) {
            HostUnit u;
            // A LUN beyond the recorded letters, or with an empty letter text, gets 0; only the
            // first character of the text is used.
            const std::string letter = lun < device.state.letters.size() ? device.state.letters[lun] : "";
            u.letter = letter.empty() ? 0 : letter[0];
            u.serial = device.config.serial;
            u.interfaceId = device.config.serial;
            u.lun = static_cast<std::uint8_t>(lun);
            u.plugCount = device.state.plugCount;
            u.cdrom = slots[lun].cdrom;
            // The parent USB device shows the ids of the drive's present mode.
            const emulator::UsbIds ids = emulator::currentIds(device.config, device.state);
            u.vendorId = ids.vendorId;
            u.productId = ids.productId;
            ours.push_back(u);
        }
    }
    // Units are numbered in the order of their letters (letterless ones last), per class.
    std::stable_sort(ours.begin(), ours.end(), [](const HostUnit& a, const HostUnit& b) {
        // '~' sorts after every upper-case letter, and the stable sort keeps record and LUN order
        // among units with equal keys.
        const char la = a.letter ? a.letter : '~', lb = b.letter ? b.letter : '~';
        return la < lb;
    });
    // Disks start at 1 because C: keeps device number 0; e.g. a CD-ROM on D:, a disk on E: and a
    // letterless disk get CD-ROM 0, disk 1 and disk 2.
    std::uint32_t disks = 1, cdroms = 0;
    for (auto& u : ours) {
        u.deviceNumber = u.cdrom ? cdroms++ : disks++;
        s.units.push_back(u);
    }
    return s;
}

const HostUnit* HostSnapshot::byLetter(char letter) const
{
    letter = normalLetter(letter);
    // Returning here keeps a 0 key from matching the letterless units.
    if (letter == 0)
        return nullptr;
    for (const auto& u : units)
        if (u.letter == letter)
            return &u;
    return nullptr;
}

}  // namespace platform::emulated
