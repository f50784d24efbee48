#pragma once
#include "emulator/ControllerState.h"
#include "emulator/DeviceConfig.h"
#include "emulator/ScsiCommand.h"
#include "emulator/SparseImage.h"

namespace emulator {

// The secure flash controller: answers one command at a time against the device's
// configuration, its state (changed in place) and its flash image. Never throws for
// anything a host sends: unknown or malformed commands get CHECK CONDITION, ILLEGAL REQUEST.
class Controller {
public:
    Controller(const DeviceConfig& config, ControllerState& state, SparseImage& image);

    // Runs the command, armed faults and a not-ready period included.
    ScsiReply execute(const ScsiCommand& command);

    // Whether the command, run now, leaves the state and the flash as they are: it only reads
    // what the controller keeps (TEST UNIT READY, REQUEST SENSE, INQUIRY, READ CAPACITY, MODE
    // SENSE, the pages, the extra sectors, the security status), and no fault is armed and no
    // not-ready period runs.
    bool onlyReads(const ScsiCommand& command) const;
    // The part of onlyReads that the command alone decides.
    static bool readsOnly(const ScsiCommand& command);

private:
    ScsiReply dispatch(const ScsiCommand& c);

    ScsiReply testUnitReady(const ScsiCommand& c);
    ScsiReply requestSense(const ScsiCommand& c);
    ScsiReply inquiry(const ScsiCommand& c);
    ScsiReply readCapacity(const ScsiCommand& c);
    ScsiReply readSectors(const ScsiCommand& c);
    ScsiReply writeSectors(const ScsiCommand& c, std::uint8_t unit, std::uint32_t lba, std::uint32_t count);
    ScsiReply modeSense(const ScsiCommand& c);
    ScsiReply vendor06(const ScsiCommand& c);
    ScsiReply security0D(const ScsiCommand& c);
    ScsiReply password0E(const ScsiCommand& c);
    ScsiReply vendorFF(const ScsiCommand& c);
    ScsiReply clearSectors(const ScsiCommand& c);

    // The wrong-password count: the controller counts every rejected password itself and
    // judges none once it has reached kMaxWrongPasswords. A right one ends the run (0).
    bool triesUsedUp() const;
    // Checks a password against the one set, counting a wrong one (result byte 0xB0).
    bool checkPassword(std::span<const std::uint8_t> password);

    // Security state changes; each sets the result byte.
    void prepareSecurityChange();
    void setPartitionBoundary(std::uint32_t publicSectors);
    void submitPassword(std::span<const std::uint8_t> data);
    void writePasswordAndHint(std::span<const std::uint8_t> data);

    ScsiReply statusReply(const ScsiCommand& c);
    ScsiReply dataIn(const ScsiCommand& c, std::span<const std::uint8_t> reply);
    bool isShared() const;
    bool writeProtected(std::uint8_t lun) const;
    std::size_t lunCount() const;
    bool wipeArea(std::uint64_t startSector, std::uint64_t sectors);

    const DeviceConfig& _config;
    ControllerState& _state;
    SparseImage& _image;
};

}  // namespace emulator
