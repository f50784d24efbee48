/*
 * Turns the step results of the volume, administrator-probe, sibling-search and page-read layers
 * into UDV_ codes. The switches list the values they map. A value they do not list falls through
 * to a default after the switch: UDV_ERR_DEVICE for volumes and sibling searches,
 * UDV_ERR_DRIVE_INFO for page reads.
 */
#include "sdk/operations/ResultCodes.h"

#include "sdk/udv.h"

int UdvCode(VolumeStep step)
{
    switch (step) {
    case VolumeStep::Done:
        return UDV_OK;
    case VolumeStep::OpenFailed:
    case VolumeStep::LockFailed:
    case VolumeStep::DismountFailed:
    case VolumeStep::UnlockFailed:
        return UDV_ERR_DEVICE_IN_USE;
    }
    return UDV_ERR_DEVICE;
}

int UdvCode(RightsProbe probe)
{
    // Any probe outcome other than Read gives UDV_ERR_VERSION_PROBE.
    return probe == RightsProbe::Read ? UDV_OK : UDV_ERR_VERSION_PROBE;
}

int UdvCode(SiblingSearch search)
{
    switch (search) {
    case SiblingSearch::Done:
        return UDV_OK;
    case SiblingSearch::NoDevices:
        return UDV_ERR_DRIVE_NOT_FOUND;
    case SiblingSearch::NotADeviceLetter:
        return UDV_ERR_PARAMETER;
    }
    return UDV_ERR_DEVICE;
}

int UdvHintCode(PageRead read)
{
    switch (read) {
    case PageRead::Done:
        return UDV_OK;
    case PageRead::PageUnreadable:
        return UDV_ERR_HINT_READ;
    case PageRead::BadArgument:
    case PageRead::NoRoom:
        return UDV_ERR_PARAMETER;
    // These three break out to the same UDV_ERR_DRIVE_INFO that an unlisted value gets.
    case PageRead::UnknownFormat:
    case PageRead::MarkMissing:
    case PageRead::TooManyEntries:
        break;
    }
    return UDV_ERR_DRIVE_INFO;
}
