#pragma once
#include <cstdint>

#include "platform/Handle.h"
#include "sdk/commands/CommandBlocks.h"
#include "sdk/commands/CommandFailure.h"
#include "sdk/commands/DeviceTarget.h"
#include "sdk/commands/PageRead.h"
#include "sdk/core/WipedBuffer.h"

class CommandRequest;

// A command object: knows how the device is addressed and sends vendor commands to it.
class CSCSICommander_Base {
public:
    CSCSICommander_Base() = default;
    // A non-null handle aims at the handle; otherwise an alphabetic letter aims at the letter;
    // anything else leaves the object without a target.
    CSCSICommander_Base(char driveLetter, platform::OsHandle volumeHandle);
    virtual ~CSCSICommander_Base() = default;

    // Overridden by the sector-clearing command; here it sends nothing (NotSupported).
    virtual int Execute(std::uint32_t a, std::uint16_t b, std::uint8_t v, std::uint16_t c);

    // 0, or 1 (target unchanged) for a null handle with a non-alphabetic letter.
    int SetTarget(char driveLetter, platform::OsHandle volumeHandle);
    // Copies `length` path bytes (at most the path field) and the report mode. 1 for no path.
    int SetHidTarget(const char* path, std::uint32_t length, std::uint8_t reportMode);
    std::uint8_t Kind() const { return _target.kind; }
    // Changes only the kind (the SDK switches a device object to HID without a path yet).
    void SetKind(std::uint8_t kind) { _target.kind = kind; }
    // Takes the whole HID path field and report mode of a token record, keeping the kind.
    void TakeHidPath(const char (&path)[kHidPathSize], std::uint8_t reportMode);
    const DeviceTarget& Target() const { return _target; }
    // Gives the request this object's target when its kind is allowed by the mask.
    // 0 copied, 1 kind not set or not allowed, 2 no request.
    int CopyTargetInto(CommandRequest* request, std::uint32_t allowedKinds) const;

protected:
    DeviceTarget _target;
};

class CSCSICommander_FF01 : public CSCSICommander_Base {
public:
    using CSCSICommander_Base::CSCSICommander_Base;
    // Clears controller sectors: 06 86 with a, b, c, v.
    int Execute(std::uint32_t a, std::uint16_t b, std::uint8_t v, std::uint16_t c) override;
};

// The command object callers instantiate: every vendor command of the catalogue.
// Every command answers with a command result (sdk/core/OwnFailures.h): 0 success, the
// device's refusal, an OS error, or the transport's or the command set's own failure
// (BadArgument for a missing buffer or text, TargetNotAllowed). Readers built on the commands
// say what they answer.
class CSCSICommander : public CSCSICommander_FF01 {
public:
    using CSCSICommander_FF01::CSCSICommander_FF01;

    // --- commands ---
    int TestUnitReady(std::uint8_t* senseBuffer);
    int RequestSense(std::uint8_t* buffer, std::uint32_t size, std::uint8_t v);
    int Inquiry(std::uint8_t* buffer);                                 // 44 bytes
    int ReadCapacity(std::uint8_t* buffer, std::uint8_t unit);         // 8 bytes
    int WriteSectors(std::uint32_t address, std::uint32_t count, const std::uint8_t* buffer, std::uint8_t v,
                     std::uint32_t multiplier);
    int WriteSectorDirect(std::uint32_t address, std::uint32_t count, const std::uint8_t* buffer, std::uint8_t v,
                          std::uint32_t multiplier);
    int ReadModeHeader(std::uint8_t* buffer, std::uint32_t size, std::uint8_t v);  // 8 bytes
    // 528 bytes into buffer (512 over HID); selector null means the identity page.
    int ReadInfoPage(const std::uint8_t* selector, std::uint8_t* buffer);
    int ReadExtraSectors(std::uint32_t* value);
    int WriteFailCount(std::uint8_t count);
    int SwitchFfapMode();
    int SelectUnit(std::uint8_t unit);
    int ReadSecurityStatus(std::uint8_t* state, std::uint8_t* result);
    int PrepareSecurityChange(std::uint8_t* state, std::uint8_t* result, bool confirm, std::uint8_t v);
    int SetPartitionBoundary(std::uint32_t publicSectors, std::uint8_t* state, std::uint8_t* result, bool confirm,
                             std::uint8_t v);
    int SubmitPassword(const char* text, std::uint32_t length, bool unmarked);
    int WritePasswordAndHint(const char* oldPassword, std::uint32_t oldLength, const char* newPassword,
                             std::uint32_t newLength, const char* hint, std::uint32_t hintLength, bool unmarked);

    // --- readers built on the commands ---
    static PasswordText CheckPasswordText(const char* text, std::uint32_t length);
    // The write-protect bit of the mode header; the command's result.
    int ReadWriteProtect(std::uint8_t* flag, std::uint8_t v);
    // The write-protect flag of the RD page. Done or PageUnreadable.
    PageRead ReadRdFlag(std::uint8_t* flag);
    // The hint of the identity page. Done, BadArgument or PageUnreadable.
    PageRead ReadHint(char* buffer, std::uint32_t length);
    // The allocation unit of the RD page, copied into copyPlace when given. Done, NoRoom,
    // PageUnreadable or UnknownFormat.
    PageRead ReadUnitSize(std::uint32_t* size, std::uint8_t* copyPlace, std::uint32_t room);
    // The sector total from the RD page (read when not given) and the INFO page. Done,
    // PageUnreadable, UnknownFormat, MarkMissing or TooManyEntries.
    PageRead ReadTotalSectors(std::uint32_t* total, const std::uint8_t* rdPage);

    // --- volume operations, each around one request ---
    platform::OsHandle OpenVolume(char driveLetter);
    void CloseVolume(platform::OsHandle handle);
    bool LockVolume(platform::OsHandle handle);
    bool UnlockVolume(platform::OsHandle handle);
    bool DismountVolume(platform::OsHandle handle);

};

// Sizes read from an INFO page, in sectors. The reserved sectors count only after their
// "PH" mark (0 without it); the AP area has the public area's size, halved on devices of
// type 14.
std::uint32_t InfoReservedSectors(const std::uint8_t* infoPage);
std::uint32_t InfoPublicSectors(const std::uint8_t* infoPage);
std::uint32_t InfoApSectors(const std::uint8_t* infoPage);

// Sends one block with the command pattern: request, target copy under the mask, send,
// wipe the block. TargetNotAllowed when the target's kind is not in the mask.
int SendCommand(const CSCSICommander_Base& commander, CommandBlock& block, std::uint32_t allowedKinds,
                std::uint8_t direction, std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutSeconds);
