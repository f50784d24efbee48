#pragma once
#include <string>

#include "emulator/DeviceStore.h"
#include "tests/support/FatTools.h"

// What the real FAT tools make of a LUN of a stand-in drive, read as the host reads it.
struct LunFileSystem {
    bool partitioned = false;       // the LUN starts with a master boot record
    std::uint32_t partitionStart = 0;
    std::uint32_t partitionSectors = 0;
    testsupport::ToolRun fsck;      // fsck.fat -n on the partition
    std::string label;              // the volume label mtools reads
    std::string directory;          // the root directory as mdir lists it
    std::string volumeSerial;       // the volume serial number mtools reads (XXXX-XXXX)
};

// Exports the LUN, cuts out its first partition and runs the tools on it.
LunFileSystem InspectLun(emulator::DeviceStore& store, const std::string& serial, std::uint8_t lun);
