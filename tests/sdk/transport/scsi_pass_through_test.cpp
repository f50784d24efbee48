/*
 * Tests SCSI pass-through against the recording volume fake: opening a volume by drive letter and
 * the order of its retries, building the request from a command block, refusing bad arguments
 * before anything is sent, mapping device and OS outcomes to results, handing back sense data and
 * short replies, and the lock, dismount, unlock and close helpers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/OsError.h"
#include "sdk/transport/ScsiPassThrough.h"
#include "tests/support/RecordingFixture.h"

namespace {

using platform::fake::Reply;
namespace access = platform::access;

class PassThrough : public RecordingFixture {
protected:
    // What the fake sees for an all-zero command block: test unit ready, opcode 0x00.
    std::vector<std::uint8_t> tur = block({0x00});
};

TEST_F(PassThrough, MissingVolumeCostsEightOpenAttemptsInTheirOrder)
{
    const std::uint8_t cdb[12] = {0x00};
    std::uint8_t sense[32] = {};
    // Every open of Q fails, so all attempts are spent and VolumeUnavailable is returned.
    EXPECT_EQ(PassThroughByLetter('Q', cdb, 12, 2, 0, sense, 10), ResultOf(TransportFailure::VolumeUnavailable));
    EXPECT_EQ(volumes().opensAttempted(), 8);
    const std::uint32_t rw = access::kGenericRead | access::kGenericWrite;
    // Each round asks for more access: read and write, then execute added, then all, then maximum
    // allowed. Two rounds make the 8 attempts.
    const std::vector<std::uint32_t> round = {rw, rw | access::kGenericExecute,
                                              rw | access::kGenericExecute | access::kGenericAll,
                                              rw | access::kGenericExecute | access::kGenericAll | access::kMaximumAllowed};
    std::vector<std::uint32_t> expected = round;
    expected.insert(expected.end(), round.begin(), round.end());
    EXPECT_EQ(volumes().openAccessMasks, expected);
    // The first open uses normal attributes and the second asks for no buffering.
    EXPECT_EQ(volumes().openFlags[0], access::kAttributeNormal);
    EXPECT_EQ(volumes().openFlags[1], access::kFlagNoBuffering);
}

TEST_F(PassThrough, OpenSucceedsOnALaterAttempt)
{
    // Five opens fail with access denied, so the sixth succeeds; the volume is closed again after
    // the exchange.
    volumes().failOpens('E', 5, platform::oserr::kAccessDenied);
    volumes().expect(tur, Reply::good());
    const std::uint8_t cdb[12] = {};
    std::uint8_t sense[32] = {};
    EXPECT_EQ(PassThroughByLetter('E', cdb, 12, 2, 0, sense, 10), 0);
    EXPECT_EQ(volumes().opensAttempted(), 6);
    EXPECT_EQ(volumes().openHandles(), 0);
}

TEST_F(PassThrough, RecordCarriesTheCommandAsBuilt)
{
    const std::uint8_t cdb[12] = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    std::uint8_t buffer[8] = {};
    platform::PassThroughRequest request;
    // Direction 1 maps to FromDevice. The buffer is used in place with its 8 bytes, the target is
    // id 1, path 0, lun 0, and the sense length is 24.
    ASSERT_EQ(BuildPassThroughRequest(cdb, 12, 1, 8, buffer, 20, request), 0);
    EXPECT_EQ(request.cdbLength, 12);
    EXPECT_EQ(request.senseLength, 24);
    EXPECT_EQ(request.targetId, 1);
    EXPECT_EQ(request.pathId, 0);
    EXPECT_EQ(request.lun, 0);
    EXPECT_EQ(request.direction, platform::Direction::FromDevice);
    EXPECT_EQ(request.data.data(), buffer);
    EXPECT_EQ(request.data.size(), 8u);
    EXPECT_EQ(request.timeoutSeconds, 20u);
    EXPECT_EQ(request.cdb[10], 1);
    // Bytes past the 12 given are zero.
    EXPECT_EQ(request.cdb[12], 0);
    const std::uint8_t longCdb[17] = {};
    // A 17-byte block does not fit the request and gives CommandTooLong.
    EXPECT_EQ(BuildPassThroughRequest(longCdb, 17, 1, 0, nullptr, 10, request),
              ResultOf(TransportFailure::CommandTooLong));
}

TEST_F(PassThrough, ArgumentFailuresAndTheirCodes)
{
    const std::uint8_t cdb[17] = {0x12};
    std::uint8_t buffer[44];
    // A null command block, or a null buffer with a nonzero length, is NoCommand before any open.
    EXPECT_EQ(PassThroughByLetter('E', nullptr, 12, 1, 0, nullptr, 10), ResultOf(TransportFailure::NoCommand));
    EXPECT_EQ(PassThroughByLetter('E', cdb, 12, 1, 44, nullptr, 10), ResultOf(TransportFailure::NoCommand));
    EXPECT_EQ(volumes().opensAttempted(), 0);
    // A block that is too long, or direction 3, is refused after the volume is opened but before
    // anything is sent.
    EXPECT_EQ(PassThroughByLetter('E', cdb, 17, 1, 44, buffer, 10), ResultOf(TransportFailure::CommandTooLong));
    EXPECT_EQ(PassThroughByLetter('E', cdb, 12, 3, 44, buffer, 10), ResultOf(TransportFailure::BadDirection));
    EXPECT_TRUE(sent().empty()) << "nothing is sent for a bad block or direction";
    EXPECT_EQ(volumes().openHandles(), 0) << "the volume is closed again";
    // Both the invalid handle and handle 0 are refused without an exchange.
    EXPECT_EQ(PassThroughByHandle(platform::kInvalidHandle, cdb, 12, 1, 44, buffer, 10),
              ResultOf(TransportFailure::VolumeUnavailable));
    EXPECT_EQ(PassThroughByHandle(0, cdb, 12, 1, 44, buffer, 10), ResultOf(TransportFailure::VolumeUnavailable));
}

TEST_F(PassThrough, TestUnitReadyHandsOutItsSenseWhateverTheOutcome)
{
    volumes().expect(tur, Reply::checkCondition(0x02, 0x3A));
    const std::uint8_t cdb[12] = {};
    std::uint8_t sense[32];
    std::fill(std::begin(sense), std::end(sense), 0xEE);
    // The check-condition status 0x02 comes back negated as -2, and the sense is copied even on
    // failure: response code 0x70, sense key at byte 2, additional sense code at byte 12.
    EXPECT_EQ(PassThroughByLetter('E', cdb, 12, 2, 0, sense, 10), -2);
    EXPECT_EQ(sense[0], 0x70);
    EXPECT_EQ(sense[2], 0x02);
    EXPECT_EQ(sense[12], 0x3A);
    EXPECT_EQ(sense[17], 0x00);
    EXPECT_EQ(sense[18], 0xEE) << "only 18 sense bytes are copied";
}

TEST_F(PassThrough, ShortInquiryIsZeroFilledByLetterOnly)
{
    std::vector<std::uint8_t> reply(36, 0x41);
    const std::uint8_t cdb[12] = {0x12, 0, 0, 0, 0x2C};
    std::uint8_t buffer[44];

    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    volumes().expect(block({0x12, 0, 0, 0, 0x2C}), Reply::good(reply));
    // The device returns 36 of the 44 bytes asked for; by letter, the other 8 are zeroed.
    EXPECT_EQ(PassThroughByLetter('E', cdb, 12, 1, 44, buffer, 10), 0);
    EXPECT_EQ(buffer[35], 0x41);
    for (int i = 36; i < 44; ++i)
        EXPECT_EQ(buffer[i], 0) << i;

    int osError = 0;
    platform::OsHandle handle = volumes().open('E', 0, 0, 0, osError);
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    volumes().expect(block({0x12, 0, 0, 0, 0x2C}), Reply::good(reply));
    // By handle, the bytes past the reply keep their old value and the handle is left open.
    EXPECT_EQ(PassThroughByHandle(handle, cdb, 12, 1, 44, buffer, 10), 0);
    EXPECT_EQ(buffer[36], 0xEE);
    EXPECT_EQ(volumes().openHandles(), 1) << "the caller's handle stays open";
    volumes().close(handle);
}

TEST_F(PassThrough, OutcomesMapToResults)
{
    const std::uint8_t cdb[12] = {0x06, 0x30, 1};
    volumes().expect(block({0x06, 0x30, 1}), Reply{0, 0x18, {}, {}, {}});
    // A nonzero SCSI status with no OS error is returned negated (0x18 gives -0x18); an OS failure
    // returns the OS error as it is; good gives 0.
    EXPECT_EQ(PassThroughByLetter('E', cdb, 12, 2, 0, nullptr, 10), -0x18);
    volumes().expect(block({0x06, 0x30, 1}), Reply::osFailure(platform::oserr::kAccessDenied));
    EXPECT_EQ(PassThroughByLetter('E', cdb, 12, 2, 0, nullptr, 10), platform::oserr::kAccessDenied);
    volumes().expect(block({0x06, 0x30, 1}), Reply::good());
    EXPECT_EQ(PassThroughByLetter('E', cdb, 12, 2, 0, nullptr, 10), 0);
}

TEST_F(PassThrough, VolumeOperationsReportSuccess)
{
    int osError = 0;
    platform::OsHandle handle = volumes().open('E', 0, 0, 0, osError);
    // The first lock gets access denied and returns false; the second succeeds.
    volumes().lockResults = {platform::oserr::kAccessDenied, 0};
    EXPECT_FALSE(LockVolume(handle));
    EXPECT_TRUE(LockVolume(handle));
    EXPECT_TRUE(DismountVolume(handle));
    EXPECT_TRUE(UnlockVolume(handle));
    CloseVolume(handle);
    // Closing the invalid handle is not counted, so exactly one close is recorded.
    CloseVolume(platform::kInvalidHandle);
    EXPECT_EQ(volumes().closes(), 1);
    EXPECT_NE(OpenVolume('E'), platform::kInvalidHandle);
    EXPECT_EQ(OpenVolume('Z'), platform::kInvalidHandle);
}

}  // namespace
