// The SG_IO header built from a pass-through request, and its outcome read back, field by field.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/OsError.h"
#include "platform/linux/SgIo.h"

namespace {

using namespace platform::linuxhost;
using platform::Direction;
namespace oserr = platform::oserr;

TEST(SgIo, HeaderCarriesTheRequest)
{
    // One buffer serves every case; each case passes a prefix of c.dataBytes bytes as the span.
    std::uint8_t data[512] = {};
    struct Case {
        Direction direction;
        std::size_t dataBytes;
        int sgDirection;
        unsigned length;
    };
    // The last case asks for data from the device but passes no bytes, and still expects
    // SG_DXFER_NONE and a null pointer: an empty span decides the direction.
    for (const Case& c : {Case{Direction::FromDevice, 512, SG_DXFER_FROM_DEV, 512},
                          Case{Direction::ToDevice, 100, SG_DXFER_TO_DEV, 100}, Case{Direction::None, 0, SG_DXFER_NONE, 0},
                          Case{Direction::FromDevice, 0, SG_DXFER_NONE, 0}}) {
        platform::PassThroughRequest request;
        // Sixteen bytes are stored but cdbLength is 12, so only cdb[0] to cdb[11] form the command
        // and the trailing 0xEE bytes lie past it.
        request.cdb = {0xFA, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xEE, 0xEE, 0xEE, 0xEE};
        request.cdbLength = 12;
        request.senseLength = 24;
        request.direction = c.direction;
        request.data = std::span<std::uint8_t>(data, c.dataBytes);
        request.timeoutSeconds = 30;
        SgIoCall call;
        buildSgIo(request, call);
        const sg_io_hdr_t& h = call.header;
        EXPECT_EQ(h.interface_id, 'S');
        EXPECT_EQ(h.dxfer_direction, c.sgDirection);
        EXPECT_EQ(h.cmd_len, 12);
        // The header points into call's own cdb and sense arrays, not into the request, so call
        // must stay at its address for as long as the header is used.
        EXPECT_EQ(h.cmdp, call.cdb.data());
        EXPECT_EQ(call.cdb[0], 0xFA);
        EXPECT_EQ(call.cdb[11], 11);
        EXPECT_EQ(h.mx_sb_len, 24);
        EXPECT_EQ(h.sbp, call.sense.data());
        EXPECT_EQ(h.dxfer_len, c.length);
        EXPECT_EQ(h.dxferp, c.length ? static_cast<void*>(data) : nullptr);
        // Seconds become milliseconds: 30 gives 30000.
        EXPECT_EQ(h.timeout, 30'000u);
        EXPECT_EQ(h.iovec_count, 0);
    }

    // More sense than the buffer holds, a block longer than 16 bytes: both are capped.
    platform::PassThroughRequest wide;
    wide.senseLength = 200;
    wide.cdbLength = 40;
    SgIoCall call;
    buildSgIo(wide, call);
    // 200 requested sense bytes are cut to 32, and a 40-byte command block to 16.
    EXPECT_EQ(call.header.mx_sb_len, 32);
    EXPECT_EQ(call.header.cmd_len, 16);
}

TEST(SgIo, OutcomeMapsTransportErrorsAndCarriesStatusSenseAndBytes)
{
    struct Case {
        const char* what;
        unsigned short host, driver;
        int osError;
    };
    // A driver status of 0x08 alone still counts as success, while 0x04 | 0x08 is an I/O error;
    // host and driver time-outs both map to the same semaphore time-out code.
    for (const Case& c : {Case{"good", 0, 0, 0}, Case{"sense is no error", 0, 0x08, 0},
                          Case{"gone", kHostNoConnect, 0, oserr::kDeviceNotConnected},
                          Case{"host time-out", kHostTimeOut, 0, oserr::kSemTimeout},
                          Case{"driver time-out", 0, kDriverTimeOut, oserr::kSemTimeout},
                          Case{"host error", 0x07, 0, oserr::kIoDevice},
                          Case{"driver error", 0, 0x04 | 0x08, oserr::kIoDevice}}) {
        platform::PassThroughRequest request;
        std::uint8_t data[512];
        request.data = data;
        request.direction = Direction::FromDevice;
        request.senseLength = 18;
        SgIoCall call;
        buildSgIo(request, call);
        call.header.host_status = c.host;
        call.header.driver_status = c.driver;
        // These fields stand in for what the kernel writes back; readSgIo reads only the header
        // and the sense buffer.
        call.header.status = 2;
        // 24 written against 18 requested: senseLength comes out as 18, and out.sense[18] is 0
        // even though call.sense[18] was filled, so only the requested bytes are copied.
        call.header.sb_len_wr = 24;  // more than was asked for
        call.header.resid = 12;
        for (std::size_t i = 0; i < call.sense.size(); ++i)
            call.sense[i] = static_cast<std::uint8_t>(0x70 + i);
        const auto out = readSgIo(call);
        EXPECT_EQ(out.osError, c.osError) << c.what;
        // On a transport error only osError is checked; the remaining fields are not compared.
        if (c.osError != 0)
            continue;
        EXPECT_EQ(out.scsiStatus, 2) << c.what;
        EXPECT_EQ(out.senseLength, 18) << c.what;
        EXPECT_EQ(out.sense[0], 0x70) << c.what;
        EXPECT_EQ(out.sense[17], 0x70 + 17) << c.what;
        EXPECT_EQ(out.sense[18], 0) << c.what;
        // dxfer_len 512 minus resid 12 gives 500.
        EXPECT_EQ(out.bytesTransferred, 500u) << c.what;
    }

    // Starts from a default call: 14 sense bytes is within the 32-byte cap and passes through
    // unchanged, while 8 minus 20 would be negative and gives 0.
    SgIoCall fewer;
    fewer.header.mx_sb_len = 32;
    fewer.header.sb_len_wr = 14;
    fewer.header.dxfer_len = 8;
    fewer.header.resid = 20;  // a residue past the length moves nothing, never a negative count
    const auto short_ = readSgIo(fewer);
    EXPECT_EQ(short_.senseLength, 14);
    EXPECT_EQ(short_.bytesTransferred, 0u);

    struct Refusal {
        int err, osError;
    };
    // sgIoRefused maps the errno of a failed ioctl: EPERM and EACCES both become access denied,
    // ENODEV and ENXIO both become not connected.
    for (const Refusal& r : {Refusal{EPERM, oserr::kAccessDenied}, Refusal{EACCES, oserr::kAccessDenied},
                             Refusal{ENODEV, oserr::kDeviceNotConnected}, Refusal{ENXIO, oserr::kDeviceNotConnected},
                             Refusal{ENOMEDIUM, oserr::kNotReady}, Refusal{EINVAL, oserr::kInvalidParameter},
                             Refusal{EIO, oserr::kIoDevice}})
        EXPECT_EQ(sgIoRefused(r.err).osError, r.osError) << r.err;
}

}  // namespace
