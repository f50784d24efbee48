#pragma once
#include <cstring>
#include <map>

#include "emulator/InquiryData.h"
#include "emulator/Pages.h"
#include "platform/fake/RecordingPlatform.h"

// Drives of the recording fake that answer what the SDK asks while it lists and describes
// devices, with the stand-in's own pages for a configuration: INQUIRY, the three pages, the
// extra sectors, the security status and TEST UNIT READY. A test changes page bytes to
// make a drive the stand-in would not make.
struct PagedDrive {
    emulator::DeviceConfig config;
    emulator::Page identity{}, info{}, rd{};
    std::uint8_t state = 0xA0;
};

class PagedDrives {
public:
    explicit PagedDrives(platform::fake::RecordingPlatform& fake) : _fake(fake)
    {
        _fake.fakeVolumes.respondWith([this](const platform::fake::RecordedCommand& c) { return answer(c); });
    }

    // Drive `letter`, LUN `lun` of a device made as `config`.
    PagedDrive& add(char letter, const emulator::DeviceConfig& config, std::uint8_t lun = 0)
    {
        _fake.fakeVolumes.addVolume(letter);
        _fake.fakeDrives.add(letter, platform::DriveType::Removable);
        emulator::ControllerState state;
        state.publicSectors = config.publicSectors;
        PagedDrive& d = _drives[letter];
        d.config = config;
        d.identity = emulator::identityPage(config, state, lun);
        d.info = emulator::infoPage(config, state);
        d.rd = emulator::rdPage(config);
        return d;
    }

private:
    platform::fake::Reply answer(const platform::fake::RecordedCommand& c)
    {
        using platform::fake::Reply;
        auto it = _drives.find(c.letter);
        if (it == _drives.end() || c.cdb.size() < 6)
            return Reply::checkCondition(5, 0x24);
        const PagedDrive& d = it->second;
        const auto page = [](const emulator::Page& p) { return Reply::good({p.begin(), p.end()}); };
        switch (c.cdb[0]) {
        case 0x00:
            return Reply::good();
        case 0x12: {
            const auto inquiry = emulator::inquiryData(d.config, false);
            return Reply::good({inquiry.begin(), inquiry.end()});
        }
        case 0x0D:
            return Reply::good({d.state, 0, 0, 0, 0, 0, 0, 0});
        case 0x06:
            if (c.cdb[1] == 0x0C) {
                const std::uint32_t extra = d.config.extraSectors;
                return Reply::good({std::uint8_t(extra), std::uint8_t(extra >> 8), std::uint8_t(extra >> 16),
                                    std::uint8_t(extra >> 24)});
            }
            if (c.cdb[1] == 0x05 && std::memcmp(&c.cdb[2], "INFO", 4) == 0)
                return page(d.info);
            if (c.cdb[1] == 0x05 && std::memcmp(&c.cdb[2], "RD\0\0", 4) == 0)
                return page(d.rd);
            if (c.cdb[1] == 0x05 && std::memcmp(&c.cdb[2], "\0\0\0\0", 4) == 0)
                return page(d.identity);
            break;
        }
        return Reply::checkCondition(5, 0x24);
    }

    platform::fake::RecordingPlatform& _fake;
    std::map<char, PagedDrive> _drives;
};
