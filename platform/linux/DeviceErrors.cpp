/*
 * Maps errno values from device calls to the seam's error codes; the cases listed here come first,
 * and every other value goes to the general file mapping.
 */
#include "platform/linux/DeviceErrors.h"

#include <cerrno>

#include "platform/OsError.h"
#include "platform/host/HostFiles.h"

namespace platform::linuxhost {

int deviceError(int err)
{
    switch (err) {
    case ENODEV:
    case ENXIO:
    case ESHUTDOWN: return oserr::kDeviceNotConnected;
    case ENOMEDIUM: return oserr::kNotReady;
    case ETIMEDOUT: return oserr::kSemTimeout;
    case EBADF: return oserr::kInvalidHandle;
    case ENOTTY:
    case EOPNOTSUPP: return oserr::kNotSupported;
    case EPIPE: return oserr::kGenFailure;  // the device stalled the request
    // A device that cannot take the request right now reads as busy.
    case EAGAIN: return oserr::kBusy;
    case EIO: return oserr::kIoDevice;
    default: return osErrorFromErrno(err);
    }
}

}  // namespace platform::linuxhost
