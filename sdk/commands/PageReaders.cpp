// Reading operations built on the catalogue: fields of the information pages, the
// write-protect bit and the password alphabet.
#include <algorithm>
#include <array>
#include <cstring>

#include "sdk/commands/CSCSICommander.h"
#include "sdk/commands/PageLayout.h"
#include "sdk/core/ByteOrder.h"
#include "sdk/core/WipedBuffer.h"

// Only printable ASCII without space (0x21..0x7E) is accepted: a space (0x20) or DEL (0x7F)
// anywhere gives OutsideAlphabet. A null text is checked before a zero length, so null with length
// 0 is Missing.
PasswordText CSCSICommander::CheckPasswordText(const char* text, std::uint32_t length)
{
    if (text == nullptr)
        return PasswordText::Missing;
    if (length == 0)
        return PasswordText::Empty;
    for (std::uint32_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c >= 0x7F)
            return PasswordText::OutsideAlphabet;
    }
    return PasswordText::Valid;
}

int CSCSICommander::ReadWriteProtect(std::uint8_t* flag, std::uint8_t v)
{
    std::uint8_t header[8] = {};
    // The write-protect bit is bit 7 of the device-specific parameter in the 8-byte mode header.
    // The flag is set only on success, and the transport's result is passed through unchanged.
    int result = ReadModeHeader(header, sizeof header, v);
    if (result == 0 && flag)
        *flag = (header[page::kModeDeviceParameter] & page::kModeWriteProtected) ? 1 : 0;
    return result;
}

PageRead CSCSICommander::ReadRdFlag(std::uint8_t* flag)
{
    WipedBuffer rd(kPageSize);
    if (ReadInfoPage(blocks::kSelectorRd, rd.data()) != 0)
        return PageRead::PageUnreadable;
    if (flag)
        *flag = (rd[page::kRdFlags] & page::kRdWriteProtected) ? 1 : 0;
    return PageRead::Done;
}

PageRead CSCSICommander::ReadHint(char* buffer, std::uint32_t length)
{
    if (buffer == nullptr || length == 0)
        return PageRead::BadArgument;
    WipedBuffer identity(kPageSize);
    if (ReadInfoPage(blocks::kSelectorIdentity, identity.data()) != 0)
        return PageRead::PageUnreadable;
    // Copies at most 32 hint bytes and adds no terminator of its own; with length 10, only the
    // first 10 bytes are copied.
    std::memcpy(buffer, identity.data() + page::kIdHint, std::min<std::uint32_t>(length, page::kHintBytes));
    return PageRead::Done;
}

PageRead CSCSICommander::ReadUnitSize(std::uint32_t* size, std::uint8_t* copyPlace, std::uint32_t room)
{
    if (copyPlace != nullptr && room < kPageSize)
        return PageRead::NoRoom;
    WipedBuffer rd(kPageSize);
    if (ReadInfoPage(blocks::kSelectorRd, rd.data()) != 0)
        return PageRead::PageUnreadable;
    // The copy is made before the format is checked, so a caller gets the page even when
    // UnknownFormat follows.
    if (copyPlace)
        std::memcpy(copyPlace, rd.data(), kPageSize);
    std::uint32_t unit = 0;
    switch (rd[page::kRdFormat]) {
    case page::kRdFormatA5:
        unit = bytes::le16(rd.data() + page::kRdA5Unit);
        // A high part is added only when byte 192 holds 0xAA: low 0x0200 with high 1 gives
        // 0x10200, which is 66048.
        if (rd[page::kRdA5UnitHighMark] == page::kUnitHighValid)
            unit += std::uint32_t(bytes::le16(rd.data() + page::kRdA5UnitHigh)) * 65536u;
        break;
    case page::kRdFormatB5:
        unit = bytes::le32(rd.data() + page::kRdB5Unit);
        break;
    default:
        return PageRead::UnknownFormat;
    }
    if (size)
        *size = unit;
    return PageRead::Done;
}

PageRead CSCSICommander::ReadTotalSectors(std::uint32_t* total, const std::uint8_t* rdPage)
{
    WipedBuffer local(kPageSize);
    // Without a page from the caller, the RD page is read here into a wiped local buffer that
    // lives until return.
    if (rdPage == nullptr) {
        if (ReadInfoPage(blocks::kSelectorRd, local.data()) != 0)
            return PageRead::PageUnreadable;
        rdPage = local.data();
    }

    std::uint32_t sum = 0;
    const std::uint8_t format = rdPage[page::kRdFormat];
    if (format == page::kRdFormatB5) {
        // Format B5 is blocks times unit and returns at once, so only A5 pages reach the INFO
        // check below.
        sum = bytes::le32(rdPage + page::kRdB5Blocks) * bytes::le32(rdPage + page::kRdB5Unit);
        if (total)
            *total = sum;
        return PageRead::Done;
    }
    if (format != page::kRdFormatA5)
        return PageRead::UnknownFormat;
    if (!std::equal(page::kRdA5MarkBytes.begin(), page::kRdA5MarkBytes.end(), rdPage + page::kRdA5Mark))
        return PageRead::MarkMissing;

    const std::uint8_t layout = rdPage[page::kRdA5Layout];
    const std::uint32_t entries = rdPage[page::kRdA5EntryCount];
    if (layout == page::kRdA5LayoutTableA || layout == page::kRdA5LayoutTableB) {
        // The table holds 16 entries; a page announcing more is not trusted.
        if (entries > page::kRdA5MaxEntries)
            return PageRead::TooManyEntries;
        std::array<std::uint32_t, page::kRdA5MaxEntries> table{};
        for (std::uint32_t i = 0; i < table.size(); ++i)
            table[i] = bytes::le16(rdPage + page::kRdA5Entries[i]);
        // Counts 0 and 1 both take table[0] alone; otherwise the first `entries` values are
        // summed. For example, 3 entries of 100, 200 and 300 give 600, and a unit of 8 makes 4800;
        // this unit is the 16-bit one, without the high part.
        if (entries > 2) {
            for (std::uint32_t i = 0; i < entries; ++i)
                sum += table[i];
        } else if (entries == 2) {
            sum = table[0] + table[1];
        } else {
            sum = table[0];
        }
        sum *= bytes::le16(rdPage + page::kRdA5Unit);
    } else {
        std::uint32_t unit = 0;
        // Layouts without a table take their unit from ReadUnitSize, which reads the RD page again
        // and includes the high part; any failure there is reported as PageUnreadable.
        if (ReadUnitSize(&unit, nullptr, 0) != PageRead::Done)
            return PageRead::PageUnreadable;
        sum = std::uint32_t(bytes::le16(rdPage + page::kRdA5EntryBlocks)) * entries * unit;
    }

    WipedBuffer info(kPageSize);
    if (ReadInfoPage(blocks::kSelectorInfo, info.data()) != 0)
        return PageRead::PageUnreadable;
    // When the INFO page marks its sector count valid, that count plus the extra sectors replaces
    // the sum worked out from the RD page.
    if (info[page::kInfoSizeMarker] == page::kSizeMarkerValid) {
        std::uint32_t extra = 0;
        if (ReadExtraSectors(&extra) != 0)
            return PageRead::PageUnreadable;
        sum = bytes::le32(info.data() + page::kInfoSectorCount) + extra;
    }
    if (total)
        *total = sum;
    return PageRead::Done;
}

std::uint32_t InfoReservedSectors(const std::uint8_t* infoPage)
{
    // Without the 'P' 'H' mark at 502 there is no reserved count, and 0 is returned.
    if (infoPage[page::kInfoReservedMark] == 'P' && infoPage[page::kInfoReservedMark + 1] == 'H')
        return bytes::be32(infoPage + page::kInfoReservedSectors);
    return 0;
}

std::uint32_t InfoPublicSectors(const std::uint8_t* infoPage)
{
    return bytes::be32(infoPage + page::kInfoPublicSectors);
}

std::uint32_t InfoApSectors(const std::uint8_t* infoPage)
{
    const std::uint32_t value = InfoPublicSectors(infoPage);
    // Device type 14 reports half the public count, so 1000 becomes 500.
    return infoPage[page::kInfoDeviceType] == 14 ? value >> 1 : value;
}
