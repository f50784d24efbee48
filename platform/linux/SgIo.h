#pragma once
#include <scsi/sg.h>

#include <array>
#include <cstdint>

#include "platform/Volumes.h"

namespace platform::linuxhost {

// One SG_IO call: the header the kernel reads and writes, with the command block and the sense
// buffer it points to. The header points into the object, so it stays where it was built.
struct SgIoCall {
    sg_io_hdr_t header{};
    std::array<std::uint8_t, 16> cdb{};
    std::array<std::uint8_t, 32> sense{};

    SgIoCall() = default;
    SgIoCall(const SgIoCall&) = delete;
    SgIoCall& operator=(const SgIoCall&) = delete;
};

// Host adapter and driver statuses the outcome tells apart (the kernel's DID_ and DRIVER_ values).
inline constexpr unsigned short kHostNoConnect = 0x01;
inline constexpr unsigned short kHostTimeOut = 0x03;
inline constexpr unsigned short kDriverTimeOut = 0x06;
inline constexpr unsigned short kDriverErrorMask = 0x07;  // the DRIVER_SENSE bit above is no error

// Fills the call from the seam's request: interface 'S', the direction, the command block,
// room for the sense bytes asked for, the caller's data buffer and the time limit in ms.
void buildSgIo(const PassThroughRequest& request, SgIoCall& call);
// The outcome of a call the kernel accepted: transport errors of the host adapter or driver
// as OS errors, else the SCSI status, the sense bytes written (at most those asked for) and
// the bytes moved.
PassThroughOutcome readSgIo(const SgIoCall& call);
// The outcome of a call the kernel refused with errno `err`.
PassThroughOutcome sgIoRefused(int err);

}  // namespace platform::linuxhost
