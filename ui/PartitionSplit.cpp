/*
 * Converts between sector counts, slider positions, partition sizes in mebibytes and picture
 * columns, and every result is rounded to whole allocation units.
 */
#include "ui/PartitionSplit.h"

#include <algorithm>

namespace PartitionSplit {

namespace {

// The unit in whole mebibytes; a unit below one mebibyte rounds to nothing, so it counts as 1.
int UnitMB(std::uint32_t unitSectors)
{
    return std::max(1, SectorsToMB(unitSectors));
}

}  // namespace

int SectorsToMB(std::uint32_t sectors)
{
    // Shifting right by 11 divides by 2048: 6,144,000 sectors gives 3000.
    return static_cast<int>(sectors >> 11);
}

int MinimumMB(std::uint32_t unitSectors, std::int32_t programMB)
{
    const int unitMB = UnitMB(unitSectors);
    // Example: a 32 MB unit and a 100 MB program give 150; the larger of 32 and 150 is 150, which
    // rounds up to 160.
    const double forProgram = 1.5 * static_cast<double>(static_cast<std::uint32_t>(programMB));
    const int minimum = static_cast<int>(std::max(static_cast<double>(SectorsToMB(unitSectors)), forProgram));
    return (minimum + unitMB - 1) / unitMB * unitMB;
}

Sizes AtSliderStep(int totalMB, int step, std::uint32_t unitSectors, int minimumMB)
{
    if (totalMB <= 0) {
        return {0, 0};
    }
    const int unitMB = UnitMB(unitSectors);
    const double share = static_cast<double>(totalMB) * step / kSliderSteps;
    // Example: total 8000, step 512 and unit 32 give a share of 2000, rounded up to 2016.
    int secure = static_cast<int>(share + unitMB - 1) / unitMB * unitMB;
    secure = std::max(secure, minimumMB);
    int publicMB = totalMB - secure;
    // Example: total 8000, minimum 160 and a secure share of 7900 leave only 100 for public, so
    // public becomes 160 and secure 7840.
    if (publicMB < minimumMB) {
        publicMB = minimumMB;
        secure = totalMB - minimumMB;
    }
    return {secure, publicMB};
}

int SliderStepFor(int totalMB, int publicMB)
{
    if (totalMB <= 0) {
        return 0;
    }
    // Total 8000 with 6000 public gives 2000/8000 of 2048, which is step 512.
    return static_cast<int>(static_cast<double>(totalMB - publicMB) / totalMB * kSliderSteps);
}

int SplitColumn(int pictureWidth, int secureMB, int totalMB)
{
    if (totalMB <= 0) {
        return 0;
    }
    // Width 300, secure 2016 and total 8000 give 68 + 232 × 0.252, which truncates to column 126.
    return static_cast<int>(kPlugColumns + static_cast<double>(pictureWidth - kPlugColumns) * secureMB / totalMB);
}

QString SizeText(int mb)
{
    return QString::asprintf("%d(MB)", mb);
}

}  // namespace PartitionSplit
