#pragma once
// How the drive's capacity splits into a secure and a public partition, in whole mebibytes
// (2048 sectors of 512 bytes). The settings window and the size dialog share this arithmetic;
// every function is safe with a total or a unit of 0.

#include <QString>

#include <cstdint>

namespace PartitionSplit {

// The slider that chooses the split runs over 0..kSliderSteps: the secure share in 2048ths.
inline constexpr int kSliderSteps = 2048;
// The columns of the drive picture that show its plug; the body starts at this column.
inline constexpr int kPlugColumns = 68;

struct Sizes {
    int secureMB;
    int publicMB;
};

// Whole mebibytes in a count of sectors, rounded down.
int SectorsToMB(std::uint32_t sectors);

// The smallest size either partition may have: room for one allocation unit and for one
// and a half copies of the program, rounded up to whole units. A unit of 0 MB rounds nothing.
int MinimumMB(std::uint32_t unitSectors, std::int32_t programMB);

// The sizes for slider position `step`: the secure share rounded up to whole units and held
// at `minimumMB` at least; when that leaves the public side below the minimum, the public
// side gets the minimum and the secure side what remains. A total of 0 gives 0 and 0.
Sizes AtSliderStep(int totalMB, int step, std::uint32_t unitSectors, int minimumMB);

// The slider position that shows the device's present split; 0 for a total of 0.
int SliderStepFor(int totalMB, int publicMB);

// The first column of the drive picture that stays in the public colour: the plug columns
// plus the secure share of the body. 0 for a total of 0 (the whole drive in public colour).
int SplitColumn(int pictureWidth, int secureMB, int totalMB);

// "2985(MB)": how the dialogs write a size.
QString SizeText(int mb);

}  // namespace PartitionSplit
