#pragma once

namespace platform::linuxhost {

// errno of a device call (open, ioctl, read, write, poll) to the seam's error codes: a device
// that is gone reads as not connected, a time-out as a semaphore time-out; the rest as for
// files (platform::osErrorFromErrno).
int deviceError(int err);

}  // namespace platform::linuxhost
