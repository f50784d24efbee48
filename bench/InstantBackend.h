#pragma once
// A backend whose device answers every command at once, for measuring what the SDK itself
// costs per command: volumes that accept every pass-through and hand back filled data, and
// a HID collection with 65-byte reports that accepts every report and answers with zeroed
// ones (so every status byte says success).
#include <cstring>
#include <string>

#include "platform/null/NullPlatform.h"

namespace bench {

class InstantHid final : public platform::NullHid {
public:
    platform::OsHandle open(const std::string&, int& osError) override
    {
        osError = 0;
        return 9;
    }
    bool caps(platform::OsHandle, platform::HidCaps& out) override
    {
        out = {65, 65};
        return true;
    }
    bool setNumInputBuffers(platform::OsHandle, std::uint32_t) override { return true; }
    platform::HidTransfer write(platform::OsHandle, std::span<const std::uint8_t> report, std::uint32_t) override
    {
        return {0, false, static_cast<std::uint32_t>(report.size())};
    }
    platform::HidTransfer read(platform::OsHandle, std::span<std::uint8_t> buffer, std::uint32_t) override
    {
        std::memset(buffer.data(), 0, buffer.size());
        return {0, false, static_cast<std::uint32_t>(buffer.size())};
    }
};

class InstantVolumes final : public platform::NullVolumes {
public:
    platform::OsHandle open(char, std::uint32_t, std::uint32_t, std::uint32_t, int& osError) override
    {
        osError = 0;
        return 7;
    }
    platform::PassThroughOutcome passThrough(platform::OsHandle, const platform::PassThroughRequest& request) override
    {
        if (request.direction == platform::Direction::FromDevice)
            std::memset(request.data.data(), 0xA5, request.data.size());
        platform::PassThroughOutcome out;
        out.bytesTransferred = static_cast<std::uint32_t>(request.data.size());
        return out;
    }
};

class InstantPlatform final : public platform::NullPlatform {
public:
    platform::Hid& hid() override { return _hid; }
    platform::Volumes& volumes() override { return _volumes; }

private:
    InstantHid _hid;
    InstantVolumes _volumes;
};

}  // namespace bench
