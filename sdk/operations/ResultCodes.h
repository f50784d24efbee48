#pragma once
#include "sdk/commands/PageRead.h"
#include "sdk/device/DeviceOpen.h"
#include "sdk/device/DriveIdentification.h"
#include "sdk/device/VolumeAccess.h"

// Where the named results of the layers below become UDV_ codes, for the results an
// operation hands out as they are. (A failing command or page read that ends a step is
// reported with the code of that step, where the step is.)

// Taking a volume from the file system (or giving it back): UDV_ERR_DEVICE_IN_USE.
int UdvCode(VolumeStep step);
// The administrator probe: UDV_ERR_VERSION_PROBE when the version cannot be read.
int UdvCode(RightsProbe probe);
// The search for a drive's sibling: UDV_ERR_DRIVE_NOT_FOUND without devices,
// UDV_ERR_PARAMETER for a letter of no device.
int UdvCode(SiblingSearch search);
// Reading the hint: UDV_ERR_HINT_READ when the page cannot be read.
int UdvHintCode(PageRead read);
