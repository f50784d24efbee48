/*
 * Emulates a drive for the recording fake. `install` makes `answer` the fake's responder, and
 * `answer` routes each command by its CDB bytes to `write`, `clear` or a page lookup. A letter
 * must be mapped to an image with `addLun` before commands on it can land; an unmapped letter is
 * refused with invalid field. `write` counts each WRITE(10) it is handed, including one that
 * `failingWrite` replaces. `clear` records each 06 86 in `clears` before checking the LUN, so
 * tests see what arrived even when it was refused.
 */
#include "tests/support/ImageDrive.h"

#include "sdk/core/ByteOrder.h"

namespace testsupport {

using platform::fake::RecordedCommand;
using platform::fake::Reply;

namespace {

constexpr std::uint8_t kIllegalRequest = 5;
constexpr std::uint8_t kInvalidOpcode = 0x20;
constexpr std::uint8_t kLbaOutOfRange = 0x21;
constexpr std::uint8_t kInvalidField = 0x24;

}  // namespace

void ImageDrive::addLun(platform::fake::RecordingVolumes& volumes, char letter, SparseImage& image)
{
    volumes.addVolume(letter);
    // The image is held by pointer, so it must outlive every command answered on this letter.
    _luns[letter] = &image;
}

void ImageDrive::install(platform::fake::RecordingVolumes& volumes)
{
    volumes.keepDataPhases = false;
    volumes.respondWith([this](const RecordedCommand& command) { return answer(command); });
}

ImageDrive::Page ImageDrive::rdPageWithUnit(std::uint32_t unit)
{
    Page rd{};
    rd[0] = 0xB5;
    // Byte 0 marks the page format and the unit goes little-endian at offset 283; every other byte
    // stays zero.
    bytes::putLe32(rd.data() + 283, unit);
    return rd;
}

Reply ImageDrive::answer(const RecordedCommand& command)
{
    const auto& cdb = command.cdb;
    // Each length check comes before indexing, so a short CDB falls through to invalid opcode
    // instead of reading past its end.
    if (cdb.size() >= 10 && cdb[0] == 0x2A)
        return write(command);
    if (cdb.size() >= 11 && cdb[0] == 0x06 && cdb[1] == 0x86)
        return clear(command);
    if (cdb.size() >= 6 && cdb[0] == 0x06 && cdb[1] == 0x05) {
        // CDB bytes 2..5 form the selector; for example, 06 05 'R' 'D' 00 00 finds the page stored
        // under `kRd`.
        auto page = pages.find(Selector{cdb[2], cdb[3], cdb[4], cdb[5]});
        if (page == pages.end())
            return Reply::checkCondition(kIllegalRequest, kInvalidField);
        return Reply::good(std::vector<std::uint8_t>(page->second.begin(), page->second.end()));
    }
    return Reply::checkCondition(kIllegalRequest, kInvalidOpcode);
}

Reply ImageDrive::write(const RecordedCommand& command)
{
    // The index is taken before the failure check, so a replaced write still advances `writes`;
    // `failingWrite` {0, reply} hits the first WRITE(10).
    const std::uint32_t index = writes++;
    if (failingWrite && failingWrite->first == index)
        return failingWrite->second;
    auto lun = _luns.find(command.letter);
    // WRITE(10) carries a big-endian LBA in bytes 2..5 and a big-endian sector count in bytes
    // 7..8; with a count of 8 the data must be exactly 4096 bytes.
    const std::uint32_t address = bytes::be32(command.cdb.data() + 2);
    const std::uint32_t count = bytes::be16(command.cdb.data() + 7);
    if (lun == _luns.end() || command.dataOut.size() != std::size_t{count} * SparseImage::kSector)
        return Reply::checkCondition(kIllegalRequest, kInvalidField);
    if (!lun->second->write(address, command.dataOut))
        return Reply::checkCondition(kIllegalRequest, kLbaOutOfRange);
    return Reply::good();
}

Reply ImageDrive::clear(const RecordedCommand& command)
{
    const std::uint8_t* cdb = command.cdb.data();
    // Byte layout: start little-endian at 2..5, count at 6..7, `fourth` at 8..9 and `unit` at byte
    // 10. The struct's field order differs from this byte order.
    Clear c{command.letter, bytes::le32(cdb + 2), bytes::le16(cdb + 6), cdb[10], bytes::le16(cdb + 8)};
    // Recorded before validation, so refused clears appear in `clears` too.
    clears.push_back(c);
    auto lun = _luns.find(command.letter);
    if (lun == _luns.end())
        return Reply::checkCondition(kIllegalRequest, kInvalidField);
    if (!lun->second->clear(c.first, c.count))
        return Reply::checkCondition(kIllegalRequest, kLbaOutOfRange);
    return Reply::good();
}

}  // namespace testsupport
