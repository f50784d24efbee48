#pragma once
#include <string>

// Where the installed platform shows a stand-in drive, asked through the seam as the SDK asks
// it, so the same tests run over any host.
namespace testsupport {

// The drive letter of a LUN of the drive: the letter whose volume has the device number of
// the LUN's storage interface (its path names "<serial>&<LUN>"). 0 when it has none.
char letterOf(const std::string& serial, std::size_t lun);

// The path of the drive's HID collection (its parent device id ends in its serial); empty
// when the drive shows none.
std::string hidPathOf(const std::string& serial);

}  // namespace testsupport
