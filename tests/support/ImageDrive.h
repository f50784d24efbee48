#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/fake/RecordingPlatform.h"
#include "tests/support/SparseImage.h"

namespace testsupport {

// Answers the recording fake's commands the way a drive would for a formatter: WRITE(10)
// data lands in the image of the LUN behind the drive letter the command went to, the
// controller's sector clearing (06 86) clears sectors there, and information pages come
// from the pages given. Anything else is answered with CHECK CONDITION (illegal request).
class ImageDrive {
public:
    using Selector = std::array<std::uint8_t, 4>;
    using Page = std::array<std::uint8_t, 528>;

    static constexpr Selector kIdentity{0, 0, 0, 0};
    static constexpr Selector kRd{'R', 'D', 0, 0};

    // One 06 86 as received.
    struct Clear {
        char letter;
        std::uint32_t first;
        std::uint16_t count;
        std::uint8_t unit;
        std::uint16_t fourth;
    };

    // Gives the LUN behind `letter` (added to the fake's volumes as well).
    void addLun(platform::fake::RecordingVolumes& volumes, char letter, SparseImage& image);
    // Makes this drive the fake's responder; data phases are not kept in its record.
    void install(platform::fake::RecordingVolumes& volumes);

    // A page answered for its selector; a selector without a page fails to read.
    std::map<Selector, Page> pages;
    // An RD page (format B5) that gives `unit` as the allocation unit.
    static Page rdPageWithUnit(std::uint32_t unit);

    // The write with this index (0 = first) is answered with `reply` and not applied.
    std::optional<std::pair<std::uint32_t, platform::fake::Reply>> failingWrite;

    std::uint32_t writes = 0;        // WRITE(10) commands received
    std::vector<Clear> clears;

    platform::fake::Reply answer(const platform::fake::RecordedCommand& command);

private:
    platform::fake::Reply write(const platform::fake::RecordedCommand& command);
    platform::fake::Reply clear(const platform::fake::RecordedCommand& command);
    std::map<char, SparseImage*> _luns;
};

}  // namespace testsupport
