#pragma once
#include <memory>
#include <optional>

#include "emulator/ScsiCommand.h"
#include "tests/support/linux/FakeKernel.h"
#include "tests/support/linux/StandInDevices.h"
#include "tests/support/linux/StandInMounts.h"

namespace testsupport {

// A LUN's block device node (/dev/sdb, its partition /dev/sdb1, /dev/sr0), or the system
// disk's. SG_IO (struct sg_io_hdr) runs the command on the stand-in drive through the node's
// LUN, as the store executes it; a process without raw I/O rights gets EPERM. An O_EXCL
// open fails with EBUSY while the LUN is mounted or another O_EXCL descriptor holds it. Once
// the drive's appearance is gone every call answers ENODEV.
class BlockNode final : public FakeNode {
public:
    struct Target {
        std::shared_ptr<StandInDevices> devices;
        std::shared_ptr<StandInMounts> mounts;
        FakeKernel* kernel = nullptr;  // asked for raw I/O rights; it owns the node
        std::optional<DriveIncarnation> drive;  // nothing: the system disk
        std::uint8_t lun = 0;
    };
    static FakeKernel::NodeFactory factory(Target target);

    BlockNode(Target target, bool exclusive) : _target(std::move(target)), _exclusive(exclusive) {}
    ~BlockNode() override;

    int ioctl(unsigned long request, void* argument, int& err) override;

private:
    emulator::ScsiReply execute(const emulator::ScsiCommand& command);

    Target _target;
    bool _exclusive;
};

}  // namespace testsupport
