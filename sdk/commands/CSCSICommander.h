#pragma once
#include <cstdint>

#include "platform/Handle.h"
#include "sdk/commands/CommandBlocks.h"
#include "sdk/commands/DeviceTarget.h"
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

    // Overridden by the sector-clearing command; does nothing here.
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
// All results are transport results (0 success) unless stated otherwise.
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
    int ReadExtraSectors(std::uint32_t* value);                        // every failure: 1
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
    // 0 ok; 1 no text; 2 empty; 4 a byte outside 0x21..0x7E.
    static int CheckPasswordText(const char* text, std::uint32_t length);
    int ReadWriteProtect(std::uint8_t* flag, std::uint8_t v);
    int ReadRdFlag(std::uint8_t* flag);                                // RD byte 11 bit 3; failure 1
    int ReadHint(char* buffer, std::uint32_t length);                  // 1 bad args, 2 page unreadable
    // 1 copy place too small, 2 RD page unreadable, 3 unknown page format.
    int ReadUnitSize(std::uint32_t* size, std::uint8_t* copyPlace, std::uint32_t room);
    // 1 a page unreadable, 2 unknown format, 3 layout mark missing, 4 entry table too long.
    int ReadTotalSectors(std::uint32_t* total, const std::uint8_t* rdPage);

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
// wipe the block. 1 when the target is not allowed.
int SendCommand(const CSCSICommander_Base& commander, CommandBlock& block, std::uint32_t allowedKinds,
                std::uint8_t direction, std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutSeconds);
