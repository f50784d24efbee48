#include "tests/support/linux/BlockNode.h"

#include <fcntl.h>
#include <scsi/sg.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "emulator/Controller.h"

namespace testsupport {
namespace {

constexpr std::uint16_t kDidNoConnect = 0x01;
constexpr std::uint16_t kDidError = 0x07;
constexpr std::uint8_t kDriverSense = 0x08;
constexpr std::uint8_t kInquiry = 0x12;
constexpr unsigned kMaxCdb = 16;

// The system disk answers INQUIRY as a hard disk does, and nothing else of ours.
emulator::ScsiReply systemDisk(const emulator::ScsiCommand& command)
{
    emulator::ScsiReply reply;
    if (command.cdb[0] == kInquiry && command.direction == emulator::DataDirection::FromDevice) {
        // Byte 0 gives peripheral type 0 and byte 4, 31, is the additional length, so the reply
        // spans 36 bytes. Bytes 8 onward take the vendor and product text and the rest stays zero.
        std::uint8_t inquiry[36] = {0x00, 0x00, 0x05, 0x02, 31};
        std::memcpy(&inquiry[8], "ATA     Host System Disk 1.0 ", 28);
        // Copies no more than the caller's buffer holds: a 96-byte buffer gets 36 bytes and a
        // 5-byte one gets 5. `bytes` reports how many were filled.
        const std::size_t n = std::min(command.data.size(), sizeof inquiry);
        std::memcpy(command.data.data(), inquiry, n);
        reply.bytes = static_cast<std::uint32_t>(n);
        return reply;
    }
    reply.status = emulator::kStatusCheckCondition;
    reply.sense = emulator::sense::kInvalidOpcode;
    return reply;
}

bool directionOf(int dxfer, emulator::DataDirection& out)
{
    switch (dxfer) {
    case SG_DXFER_NONE: out = emulator::DataDirection::None; return true;
    case SG_DXFER_TO_DEV: out = emulator::DataDirection::ToDevice; return true;
    case SG_DXFER_FROM_DEV:
    // A bidirectional transfer is run as a read from the device.
    case SG_DXFER_TO_FROM_DEV: out = emulator::DataDirection::FromDevice; return true;
    default: return false;
    }
}

}  // namespace

FakeKernel::NodeFactory BlockNode::factory(Target target)
{
    return [target](int flags, int& err) -> std::unique_ptr<FakeNode> {
        const bool exclusive = (flags & O_EXCL) != 0;
        if (target.drive) {
            // Presence is checked on every open, so a node left in the tree after its drive went
            // away cannot be opened.
            if (!target.devices->present(*target.drive)) {
                err = ENODEV;
                return nullptr;
            }
            // Because of the short-circuit, a claim is attempted only when the LUN is not mounted.
            // A successful claim is held until this node is destroyed.
            if (exclusive && (target.mounts->mounted(*target.drive, target.lun) ||
                              !target.devices->claim(*target.drive, target.lun))) {
                err = EBUSY;
                return nullptr;
            }
        } else if (exclusive) {
            // An exclusive open of the system disk always fails.
            err = EBUSY;  // the system disk is mounted on /
            return nullptr;
        }
        return std::make_unique<BlockNode>(target, exclusive);
    };
}

BlockNode::~BlockNode()
{
    // Only an exclusive node on a drive took a claim in `factory`, so only such a node releases
    // one.
    if (_exclusive && _target.drive)
        _target.devices->release(*_target.drive, _target.lun);
}

emulator::ScsiReply BlockNode::execute(const emulator::ScsiCommand& command)
{
    if (!_target.drive)
        return systemDisk(command);
    // The command is copied so the node's LUN replaces whatever LUN the caller set. The serial and
    // plug count tell the store which incarnation is meant.
    emulator::ScsiCommand onLun = command;
    onLun.lun = _target.lun;
    const emulator::ScsiReply reply = _target.devices->store().execute(_target.drive->serial, _target.drive->plugCount, onLun);
    // Any command that is not read-only is reported with `noteWrite` after it runs, whatever its
    // reply.
    if (!emulator::Controller::readsOnly(onLun))
        _target.devices->noteWrite(_target.drive->serial);
    return reply;
}

int BlockNode::ioctl(unsigned long request, void* argument, int& err)
{
    // Checked before the request code, so a vanished drive answers ENODEV even for requests other
    // than SG_IO.
    if (_target.drive && !_target.devices->present(*_target.drive)) {
        err = ENODEV;
        return -1;
    }
    if (request != SG_IO) {
        err = ENOTTY;
        return -1;
    }
    auto& h = *static_cast<sg_io_hdr_t*>(argument);
    emulator::DataDirection direction{};
    // Rejects a header not marked 'S', a CDB that is empty or longer than 16 bytes, scatter-gather
    // lists, unknown directions, and a data length with no buffer.
    if (h.interface_id != 'S' || h.cmd_len == 0 || h.cmd_len > kMaxCdb || !h.cmdp || h.iovec_count != 0 ||
        !directionOf(h.dxfer_direction, direction) || (h.dxfer_len > 0 && !h.dxferp)) {
        err = EINVAL;
        return -1;
    }
    // Rights are checked after validation, so a malformed header gets EINVAL even without raw I/O
    // rights.
    if (!_target.kernel->rawIoAllowed()) {
        err = EPERM;
        return -1;
    }
    emulator::ScsiCommand command;
    command.cdb = std::span<const std::uint8_t>(h.cmdp, h.cmd_len);
    command.direction = direction;
    // With no direction, no data span is passed on even if `dxfer_len` is nonzero.
    if (direction != emulator::DataDirection::None)
        command.data = std::span<std::uint8_t>(static_cast<std::uint8_t*>(h.dxferp), h.dxfer_len);
    const emulator::ScsiReply reply = execute(command);

    h.status = 0;
    h.masked_status = 0;
    h.msg_status = 0;
    h.sb_len_wr = 0;
    h.host_status = 0;
    h.driver_status = 0;
    // The residual starts at the full length and stays there for transport faults, where nothing
    // was transferred.
    h.resid = static_cast<int>(h.dxfer_len);
    h.duration = 1;
    h.info = 0;
    switch (reply.transport) {
    case emulator::TransportFault::Unplugged: h.host_status = kDidNoConnect; break;
    case emulator::TransportFault::IoError: h.host_status = kDidError; break;
    case emulator::TransportFault::None:
        h.status = reply.status;
        // `masked_status` is the status shifted right one bit, so CHECK CONDITION 0x02 becomes
        // 0x01.
        h.masked_status = static_cast<unsigned char>((reply.status >> 1) & 0x7F);
        // With `dxfer_len` 512 and 36 bytes returned, the residual is 476; a byte count above
        // `dxfer_len` is clamped to give 0.
        h.resid = static_cast<int>(h.dxfer_len - std::min(reply.bytes, h.dxfer_len));
        if (reply.status == emulator::kStatusCheckCondition) {
            const auto sense = emulator::senseBytes(reply.sense);
            // Sense is copied up to `mx_sb_len`. Without a sense buffer nothing is copied, but
            // `driver_status` is still set.
            const std::size_t n = h.sbp ? std::min<std::size_t>(h.mx_sb_len, sense.size()) : 0;
            std::copy_n(sense.begin(), n, h.sbp);
            h.sb_len_wr = static_cast<unsigned char>(n);
            h.driver_status = kDriverSense;
        }
        break;
    }
    // SG_INFO_CHECK is set whenever any of the three statuses is nonzero.
    if (h.status != 0 || h.host_status != 0 || h.driver_status != 0)
        h.info |= SG_INFO_CHECK;
    // The ioctl itself succeeds; a failed command is reported only inside the header.
    err = 0;
    return 0;
}

}  // namespace testsupport
