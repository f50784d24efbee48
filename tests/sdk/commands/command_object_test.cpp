/*
 * Exercises CSCSICommander's target handling. Construction and SetTarget/SetHidTarget pick a
 * target kind, CopyTargetInto copies it into a CommandRequest under a mask of allowed kinds, and
 * commands refuse a target they cannot use. CommandRequest::Send then routes by the kind it holds.
 * An object with no target, a HID path for commands that need pass-through, or a reserved or
 * unknown kind is refused before the recording fake sees any block or open attempt.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sdk/commands/CSCSICommander.h"
#include "sdk/commands/CommandRequest.h"
#include "tests/support/RecordingFixture.h"

namespace {

// The result a command gives when its target kind is not allowed for it.
constexpr int kNotAllowed = ResultOf(CommandFailure::TargetNotAllowed);

class CommandObject : public RecordingFixture {};

TEST_F(CommandObject, ConstructionChoosesTheTargetKind)
{
    // A default object has no target and reservedId -1. A lowercase letter still counts as a
    // letter, and a digit gives no target. A non-null handle takes precedence and drops the letter
    // (driveLetter 0).
    EXPECT_EQ(CSCSICommander().Kind(), kTargetNone);
    EXPECT_EQ(CSCSICommander().Target().reservedId, -1);
    EXPECT_EQ(CSCSICommander('e', kNullHandle).Kind(), kTargetDriveLetter);
    EXPECT_EQ(CSCSICommander('5', kNullHandle).Kind(), kTargetNone);
    CSCSICommander byHandle('E', 0x42);
    EXPECT_EQ(byHandle.Kind(), kTargetVolumeHandle);
    EXPECT_EQ(byHandle.Target().driveLetter, 0);
}

TEST_F(CommandObject, SetTargetRefusesANonLetterAndKeepsTheTarget)
{
    CSCSICommander c('E', kNullHandle);
    // SetTarget answers 1 for a digit without a handle and keeps the old letter target. With a
    // handle the digit does not matter, and the kind becomes volume handle.
    EXPECT_EQ(c.SetTarget('5', kNullHandle), 1);
    EXPECT_EQ(c.Kind(), kTargetDriveLetter);
    EXPECT_EQ(c.Target().driveLetter, 'E');
    EXPECT_EQ(c.SetTarget('5', 0x77), 0);
    EXPECT_EQ(c.Kind(), kTargetVolumeHandle);
    // A null path or a zero length is refused with 1, and the kind stays unchanged.
    EXPECT_EQ(c.SetHidTarget(nullptr, 10, 1), 1);
    EXPECT_EQ(c.SetHidTarget("p", 0, 1), 1);
    EXPECT_EQ(c.Kind(), kTargetVolumeHandle);
    // The length 9 counts the path's characters; the path and report mode 2 are stored as given.
    EXPECT_EQ(c.SetHidTarget("\\\\?\\hid#x", 9, 2), 0);
    EXPECT_EQ(c.Kind(), kTargetHidPath);
    EXPECT_STREQ(c.Target().hidPath, "\\\\?\\hid#x");
    EXPECT_EQ(c.Target().hidReportMode, 2);
}

TEST_F(CommandObject, CopyTargetHonoursTheMask)
{
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint32_t mask;
        int expected;
    };
    // From the rows: kMaskNoHid refuses only HID, kMaskNotReserved refuses only reserved, and
    // kMaskAllKinds takes every kind except none. A refusal answers 1 and leaves the request at
    // kTargetNone.
    const Case cases[] = {
        {"letter, all kinds", kTargetDriveLetter, kMaskAllKinds, 0},
        {"handle, no HID", kTargetVolumeHandle, kMaskNoHid, 0},
        {"HID, no HID", kTargetHidPath, kMaskNoHid, 1},
        {"HID, not reserved", kTargetHidPath, kMaskNotReserved, 0},
        {"reserved, not reserved", kTargetReserved, kMaskNotReserved, 1},
        {"reserved, all kinds", kTargetReserved, kMaskAllKinds, 0},
        {"none", kTargetNone, kMaskAllKinds, 1},
    };
    for (const auto& c : cases) {
        // The subclass writes the protected _target directly, so any kind, reserved included, can
        // be set without going through the setters.
        struct Probe : CSCSICommander {
            explicit Probe(std::uint8_t kind) { _target.kind = kind; _target.driveLetter = 'E'; _target.volumeHandle = 9; }
        } probe(c.kind);
        CommandRequest request;
        EXPECT_EQ(probe.CopyTargetInto(&request, c.mask), c.expected) << c.name;
        EXPECT_EQ(request.target.kind, c.expected == 0 ? c.kind : std::uint8_t{kTargetNone}) << c.name;
    }
    // A null request answers 2.
    EXPECT_EQ(CSCSICommander('E', kNullHandle).CopyTargetInto(nullptr, kMaskAllKinds), 2);
}

TEST_F(CommandObject, CopyTargetTakesTheWholeHidPathAndMode)
{
    CSCSICommander c;
    // The path fills all kHidPathSize bytes with no terminator, so it must be copied in full;
    // memcmp checks every byte, where a string comparison would stop early.
    char path[kHidPathSize];
    std::memset(path, 'p', sizeof path);
    ASSERT_EQ(c.SetHidTarget(path, sizeof path, 1), 0);
    CommandRequest request;
    ASSERT_EQ(c.CopyTargetInto(&request, kMaskAllKinds), 0);
    EXPECT_EQ(std::memcmp(request.target.hidPath, path, kHidPathSize), 0);
    EXPECT_EQ(request.target.hidReportMode, 1);
}

TEST_F(CommandObject, FreshObjectRefusesEveryCommandAndSendsNothing)
{
    CSCSICommander c;
    std::uint8_t buffer[528] = {};
    std::uint8_t state = 0, result = 0;
    EXPECT_EQ(c.TestUnitReady(buffer), kNotAllowed);
    EXPECT_EQ(c.Inquiry(buffer), kNotAllowed);
    EXPECT_EQ(c.ReadInfoPage(nullptr, buffer), kNotAllowed);
    EXPECT_EQ(c.ReadSecurityStatus(&state, &result), kNotAllowed);
    EXPECT_EQ(c.SubmitPassword("pw", 2, false), kNotAllowed);
    EXPECT_EQ(c.Execute(0, 0, 0, 0), kNotAllowed);
    EXPECT_TRUE(sent().empty());
    // No open attempt is made either, so the refusal happens before any volume is touched.
    EXPECT_EQ(volumes().opensAttempted(), 0);
}

TEST_F(CommandObject, HidTargetRefusesTheCommandsThatNeedPassThrough)
{
    CSCSICommander c;
    ASSERT_EQ(c.SetHidTarget("hid", 3, 1), 0);
    std::uint8_t buffer[44] = {};
    EXPECT_EQ(c.TestUnitReady(buffer), kNotAllowed);
    EXPECT_EQ(c.Inquiry(buffer), kNotAllowed);
    EXPECT_EQ(c.SwitchFfapMode(), kNotAllowed);
    EXPECT_TRUE(sent().empty());
}

TEST_F(CommandObject, BaseExecuteDoesNothing)
{
    CSCSICommander_Base base('E', kNullHandle);
    // Only the derived CSCSICommander's Execute sends a block (clear sectors, as in the
    // catalogue); the base answers NotSupported.
    EXPECT_EQ(base.Execute(1, 2, 3, 4), ResultOf(CommandFailure::NotSupported));
    EXPECT_TRUE(sent().empty());
}

TEST_F(CommandObject, RequestSendRoutesByKind)
{
    // A reserved kind answers ReservedTarget. An empty request and the unknown kind 9 both answer
    // NoTarget, and none of them reaches the fake.
    const std::uint8_t block[12] = {};
    CommandRequest reserved;
    reserved.target.kind = kTargetReserved;
    EXPECT_EQ(reserved.Send(block, 2, nullptr, 0, 10), ResultOf(CommandFailure::ReservedTarget));
    CommandRequest none;
    EXPECT_EQ(none.Send(block, 2, nullptr, 0, 10), ResultOf(CommandFailure::NoTarget));
    CommandRequest odd;
    odd.target.kind = 9;
    EXPECT_EQ(odd.Send(block, 2, nullptr, 0, 10), ResultOf(CommandFailure::NoTarget));
    EXPECT_TRUE(sent().empty());
}

}  // namespace
