#include "sdk/format/FormatVolume.h"

#include <algorithm>
#include <array>
#include <optional>

#include "sdk/commands/PageLayout.h"
#include "sdk/device/UDV_CDevice.h"
#include "sdk/format/BootSector.h"
#include "sdk/format/FatLayout.h"
#include "sdk/format/FatRegion.h"
#include "sdk/format/MasterBootRecord.h"
#include "sdk/format/VolumeSerial.h"

namespace {

using fat::FatLayout;
using fat::FatType;

constexpr std::uint32_t kPieceSectors = 64;
constexpr std::uint32_t kLargestClear = 0xFFC0;  // the largest multiple of 64 the clear command's 16-bit count holds

// The layout for a LUN of `sectors`; FAT32 asks the controller for its cluster hint and
// allocation unit.
std::optional<FatLayout> chooseLayout(UDV_CDevice& device, std::uint32_t sectors)
{
    switch (fat::FatTypeFor(sectors)) {
    case FatType::Fat12:
        return fat::Fat12Layout(sectors);
    case FatType::Fat16:
        return fat::Fat16Layout(sectors);
    case FatType::Fat32:
        break;
    }
    std::array<std::uint8_t, kPageSize> identity{};  // stays zero when the page cannot be read
    device.ReadInfoPage(blocks::kSelectorIdentity, identity.data());
    std::uint32_t unitSize = 0;
    if (device.ReadUnitSize(&unitSize, nullptr, 0) != PageRead::Done)
        return std::nullopt;
    return fat::Fat32Layout(sectors, fat::ClusterHint(identity[page::kIdClusterHint]), unitSize);
}

// One format: the 64-sector buffer every write goes out of, and where they go.
class VolumeWriter {
public:
    VolumeWriter(UDV_CDevice& device, std::uint32_t firstSector, std::uint8_t unit)
        : _device(device), _firstSector(firstSector), _unit(unit)
    {
    }

    // Zeroes the buffer and puts `head` at its front.
    void fill(std::span<const std::uint8_t> head = {})
    {
        _buffer.fill(0);
        std::copy(head.begin(), head.end(), _buffer.begin());
    }
    std::span<std::uint8_t> buffer() { return _buffer; }

    // Writes `length` sectors at `start` in 64-sector pieces: the first piece out of the
    // buffer as filled, the others zero.
    int writeRun(std::uint32_t start, std::uint32_t length)
    {
        for (std::uint32_t done = 0; done < length; done += kPieceSectors) {
            const std::uint32_t piece = std::min(kPieceSectors, length - done);
            if (int result = write(start + done, piece))
                return result;
            if (done == 0)
                fill();
        }
        return 0;
    }

    // Has the controller clear `length` sectors at `start`, rounded up to whole pieces.
    int clearRun(std::uint32_t start, std::uint32_t length)
    {
        std::uint64_t remaining = (std::uint64_t{length} + kPieceSectors - 1) / kPieceSectors * kPieceSectors;
        std::uint64_t at = std::uint64_t{_firstSector} + start;
        while (remaining > 0) {
            const auto piece = static_cast<std::uint16_t>(std::min<std::uint64_t>(remaining, kLargestClear));
            if (int result = _device.Execute(static_cast<std::uint32_t>(at), piece, _unit, 0))
                return result;
            at += piece;
            remaining -= piece;
        }
        return 0;
    }

    // One write of `count` sectors (at most 64) out of the buffer.
    int write(std::uint32_t start, std::uint32_t count)
    {
        return _device.WriteSectors(_firstSector + start, count, _buffer.data(), _unit, 1);
    }

private:
    UDV_CDevice& _device;
    std::uint32_t _firstSector;
    std::uint8_t _unit;
    std::array<std::uint8_t, kPieceSectors * kSectorSize> _buffer{};
};

// Both FATs and the root directory, sector by sector.
int writeTablesSectorWise(VolumeWriter& out, const FatLayout& layout, const char* label)
{
    const auto head = fat::FirstFatBytes(layout.type);
    for (std::uint32_t fatStart : {layout.firstFat(), layout.secondFat()}) {
        out.fill(head);
        if (int result = out.writeRun(fatStart, layout.sectorsPerFat))
            return result;
    }
    out.fill();
    fat::PutLabelEntry(label, out.buffer());
    return out.writeRun(layout.rootDirectory(), layout.rootSectors);
}

// Both FATs and the root directory cleared by the controller; only their first pieces are
// written.
int writeTablesByClearing(VolumeWriter& out, const FatLayout& layout, const char* label)
{
    for (std::uint32_t fatStart : {layout.firstFat(), layout.secondFat()})
        if (int result = out.clearRun(fatStart, layout.sectorsPerFat))
            return result;
    if (int result = out.clearRun(layout.rootDirectory(), layout.rootSectors))
        return result;
    // Both copies get the first FAT bytes, so that the two FATs agree.
    out.fill(fat::FirstFatBytes(layout.type));
    for (std::uint32_t fatStart : {layout.firstFat(), layout.secondFat()})
        if (int result = out.write(fatStart, kPieceSectors))
            return result;
    out.fill();
    fat::PutLabelEntry(label, out.buffer());
    return out.write(layout.rootDirectory(), kPieceSectors);
}

int writeBootRegion(VolumeWriter& out, const FatLayout& layout, const fat::VolumeSerial& serial, const char* label)
{
    const std::uint32_t sectors = fat::BootRegionSectors(layout);
    out.fill();
    fat::BuildBootRegion(layout, serial, label, out.buffer().first(sectors * kSectorSize));
    if (int result = out.write(layout.partitionStart, sectors))
        return result;
    if (layout.type == FatType::Fat32)
        return out.write(layout.partitionStart + fat::kFat32BackupAt, sectors);
    return 0;
}

int writeMasterBootRecord(VolumeWriter& out, const FatLayout& layout)
{
    out.fill();
    fat::BuildMasterBootRecord(layout, out.buffer().first<kSectorSize>());
    return out.write(0, fat::kMbrSectors);
}

}  // namespace

int FormatVolume(UDV_CDevice& device, std::uint32_t firstSector, std::uint32_t sectorCount, std::uint8_t unit,
                 const char* label)
{
    const std::optional<FatLayout> layout = chooseLayout(device, sectorCount);
    if (!layout)
        return ResultOf(FormatFailure::NoAllocationUnit);
    if (std::uint64_t{layout->rootDirectory()} + layout->rootSectors > sectorCount)
        return ResultOf(FormatFailure::VolumeTooSmall);
    const fat::VolumeSerial serial = fat::DrawVolumeSerial();

    VolumeWriter out(device, firstSector, unit);
    int result = device.deviceFlag ? writeTablesByClearing(out, *layout, label)
                                   : writeTablesSectorWise(out, *layout, label);
    if (result == 0)
        result = writeBootRegion(out, *layout, serial, label);
    if (result == 0)
        result = writeMasterBootRecord(out, *layout);
    return result;
}
