#pragma once
#include <cstdint>

#include "sdk/discovery/UsbScanList.h"

// Scan passes over the USB tree.
enum class ScanMode : std::uint8_t {
    Listing = 0,  // list the devices as they are
    Switch = 1,   // switch storage-mode devices into HID mode and find their HID paths
};

// Walks every host controller (by name and by interface), hub and port and fills `list`
// with the accepted devices, duplicates removed. 0; 1 a host controller's names could not
// be read (the list stays filled); switch pass only: 2 a device's HID path was not found,
// 3 it was found empty.
int Scan(ScanMode mode, UsbScanList& list);

// The listing pass, then the switch pass; `out` receives the switch pass's list. 0; 2 the
// listing pass failed; 3 it found no device, or the switch pass failed or found none.
int ScanBothPasses(UsbScanList& out);

// The switch pass alone. The number of devices found, 0 on failure.
std::uint32_t ScanSwitchPass(UsbScanList& out);
