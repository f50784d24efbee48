/*
 * Translates between the seam's pass-through request and outcome and the Linux SG_IO header.
 * buildSgIo fills an SgIoCall whose header points at the call's own command and sense arrays and
 * at the caller's data buffer. readSgIo reads the header the kernel filled, and sgIoRefused maps
 * an errno from a rejected call.
 */
#include "platform/linux/SgIo.h"

#include <algorithm>

#include "platform/OsError.h"
#include "platform/linux/DeviceErrors.h"

namespace platform::linuxhost {

void buildSgIo(const PassThroughRequest& request, SgIoCall& call)
{
    call.header = sg_io_hdr_t{};
    sg_io_hdr_t& h = call.header;
    h.interface_id = 'S';
    const bool data = !request.data.empty();
    switch (request.direction) {
    // A direction with an empty buffer becomes SG_DXFER_NONE, so no data pointer or length is set
    // for a transfer of nothing.
    case Direction::ToDevice: h.dxfer_direction = data ? SG_DXFER_TO_DEV : SG_DXFER_NONE; break;
    case Direction::FromDevice: h.dxfer_direction = data ? SG_DXFER_FROM_DEV : SG_DXFER_NONE; break;
    case Direction::None: h.dxfer_direction = SG_DXFER_NONE; break;
    }
    // A command block longer than 16 bytes is cut to 16, and the sense room is likewise capped at
    // the 32-byte array.
    const std::size_t cdbLength = std::min<std::size_t>(request.cdbLength, call.cdb.size());
    std::copy_n(request.cdb.begin(), cdbLength, call.cdb.begin());
    h.cmd_len = static_cast<unsigned char>(cdbLength);
    h.cmdp = call.cdb.data();
    h.mx_sb_len = static_cast<unsigned char>(std::min<std::size_t>(request.senseLength, call.sense.size()));
    h.sbp = call.sense.data();
    if (h.dxfer_direction != SG_DXFER_NONE) {
        h.dxfer_len = static_cast<unsigned int>(request.data.size());
        h.dxferp = request.data.data();
    }
    // Seconds to milliseconds, e.g. 30 gives 30000.
    h.timeout = request.timeoutSeconds * 1000u;
}

PassThroughOutcome readSgIo(const SgIoCall& call)
{
    const sg_io_hdr_t& h = call.header;
    PassThroughOutcome out;
    const unsigned driverError = h.driver_status & kDriverErrorMask;
    if (h.host_status == kHostNoConnect) {
        out.osError = oserr::kDeviceNotConnected;
        return out;
    }
    // The order matters: a lost connection comes first, then time-outs from either layer, then any
    // other transport status as an I/O error. Only a clean transport reports the SCSI status.
    if (h.host_status == kHostTimeOut || driverError == kDriverTimeOut) {
        out.osError = oserr::kSemTimeout;
        return out;
    }
    if (h.host_status != 0 || driverError != 0) {
        out.osError = oserr::kIoDevice;
        return out;
    }
    out.scsiStatus = h.status;
    out.senseLength = std::min(h.sb_len_wr, h.mx_sb_len);
    std::copy_n(call.sense.begin(), out.senseLength, out.sense.begin());
    // A negative resid counts as none, and the result never goes below 0, e.g. dxfer_len 512 with
    // resid 12 gives 500 bytes moved.
    const long moved = static_cast<long>(h.dxfer_len) - std::max(h.resid, 0);
    out.bytesTransferred = static_cast<std::uint32_t>(std::max(moved, 0L));
    return out;
}

PassThroughOutcome sgIoRefused(int err)
{
    PassThroughOutcome out;
    out.osError = deviceError(err);
    return out;
}

}  // namespace platform::linuxhost
