#include "tests/support/linux/StandInKernel.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>

#include "emulator/DeviceCache.h"
#include "emulator/LunLayout.h"
#include "emulator/UsbDevice.h"
#include "tests/support/linux/StandInDevices.h"
#include "tests/support/linux/StandInLayout.h"
#include "tests/support/linux/StandInMounts.h"
#include "tests/support/linux/StandInTree.h"
#include "tests/support/linux/UdisksCommand.h"

namespace testsupport {
namespace {

// The system disk's figures for statvfs("/"): 4 KiB blocks, some 256 GB, half of it free.
struct statvfs systemDiskSize()
{
    struct statvfs s {};
    s.f_bsize = s.f_frsize = 4096;
    s.f_blocks = 62'500'000;
    s.f_bfree = s.f_bavail = 31'250'000;
    s.f_namemax = 255;
    return s;
}

}  // namespace

struct StandInKernel::State {
    std::shared_ptr<StandInDevices> devices;
    std::shared_ptr<StandInMounts> mounts = std::make_shared<StandInMounts>();
    std::mutex mutex;  // guards what follows
    std::array<std::uint64_t, 3> lastMoved{};  // survey generation, writes, unmounts at the last look
    std::string seen;     // what the drives looked like at the last look
    std::optional<std::string> written;  // what the tree written then shows
    StandInLayout layout;
    std::map<std::string, LunContent> contents;  // by content key

    // Runs under the double's lock, before every call that reads its tree or opens a node.
    // The tree is written again only when what it shows changed; a write to a LUN that left
    // its partition and mount as they were only updates the statvfs figures.
    void refresh(FakeKernel& kernel)
    {
        emulator::DeviceStore& store = devices->store();
        const auto survey = store.survey();
        const std::uint64_t now = devices->clock().nowMs();
        // Nothing moved since the last look: the same survey, no write, no unmount and no
        // drive on its way back to its port.
        const std::array<std::uint64_t, 3> moved{survey->generation, devices->writes(), mounts->unmounts()};
        const bool returning = std::any_of(survey->devices.begin(), survey->devices.end(), [](const auto& d) {
            return d.state.plugged && d.state.reenumeratingUntilMs != 0;
        });
        {
            std::lock_guard guard(mutex);
            if (!returning && moved == lastMoved)
                return;
            lastMoved = moved;
        }
        std::string look = std::to_string(mounts->unmounts());
        for (const auto& d : survey->devices) {
            if (!d.state.plugged)
                continue;
            const bool onPort = emulator::onPort(d.state, now);
            look += "|" + d.config.serial + (onPort ? "+" : "-");
            if (onPort)
                for (std::size_t lun = 0; lun < emulator::lunSlots(d.config).size(); ++lun)
                    look += " " + lunContentKey(d, static_cast<std::uint8_t>(lun), devices->writes(d.config.serial));
        }
        std::lock_guard guard(mutex);
        if (look == seen)
            return;
        seen = look;

        // What a LUN holds is read again only when its key moved.
        std::map<std::string, LunContent> kept;
        layout = layoutOf(survey->devices, now, [&](const emulator::DeviceRecord& drive, std::uint8_t lun) {
            const std::string key = lunContentKey(drive, lun, devices->writes(drive.config.serial));
            auto it = contents.find(key);
            LunContent content = it != contents.end() ? it->second : readLunContent(store, drive, lun);
            content.key = key;
            kept[key] = content;
            return content;
        });
        contents = std::move(kept);
        mounts->apply(layout);

        const std::string shows = shownBy(layout);
        if (shows != written) {
            written = shows;
            kernel.clear();
            writeTree(kernel, layout, devices, mounts);
            kernel.setFileSystemSize("/", systemDiskSize());
        }
        for (const auto& drive : layout.drives)
            for (const auto& lun : drive.luns)
                if (!lun.mountPoint.empty())
                    kernel.setFileSystemSize(lun.mountPoint, StandInMounts::sizeOf(*lun.content.fat));
    }

    // Everything of the layout the tree shows.
    static std::string shownBy(const StandInLayout& layout)
    {
        std::string shows;
        for (const auto& d : layout.drives) {
            shows += "|" + d.drive.serial + "/" + std::to_string(d.drive.plugCount) + (d.drive.hidMode ? "h" : "s") +
                     std::to_string(d.port);
            for (const auto& l : d.luns) {
                shows += " " + l.name + "/" + std::to_string(l.content.sectors) + "/" + l.mountPoint;
                if (l.content.partition)
                    shows += "/" + std::to_string(l.content.partition->start) + "+" +
                             std::to_string(l.content.partition->sectors);
            }
        }
        return shows;
    }

    const LunNode* lun(const std::string& serial, std::uint8_t number)
    {
        for (const auto& d : layout.drives)
            if (d.drive.serial == serial)
                for (const auto& l : d.luns)
                    if (l.lun == number)
                        return &l;
        return nullptr;
    }
};

StandInKernel::StandInKernel(emulator::DeviceStore& store, platform::Clock& clock)
    : _state(std::make_shared<State>()), _owned(std::make_unique<FakeKernel>()), _kernel(_owned.get())
{
    _state->devices = std::make_shared<StandInDevices>(store, clock);
    const std::shared_ptr<State> state = _state;
    FakeKernel* kernel = _kernel;
    _kernel->setRefresh([state](FakeKernel& k) { state->refresh(k); });
    // umount2 needs the rights to unmount; the desktop's udisks lets the user do it.
    _kernel->onUnmount = [state, kernel](const std::string& target, int, int& err) {
        if (!kernel->rawIoAllowed()) {
            err = EPERM;
            return -1;
        }
        if (!state->mounts->unmountPath(target)) {
            err = EINVAL;  // not a mount point
            return -1;
        }
        err = 0;
        return 0;
    };
    _kernel->onRun = [state](const std::vector<std::string>& argv, int& err) {
        const auto device = udisksUnmountDevice(argv);
        if (!device) {
            err = ENOENT;  // no such program here
            return -1;
        }
        err = 0;
        return state->mounts->unmountDevice(*device) ? 0 : 1;  // udisksctl: 1 when not mounted
    };
}

StandInKernel::~StandInKernel() = default;

std::unique_ptr<platform::linuxhost::Kernel> StandInKernel::take() { return std::move(_owned); }

// Each query first lets the double bring its tree up to date, under its lock.
std::string StandInKernel::lunNode(const std::string& serial, std::uint8_t lun)
{
    _kernel->listFolder("/dev");
    std::lock_guard guard(_state->mutex);
    const LunNode* node = _state->lun(serial, lun);
    return node ? "/dev/" + node->name : std::string();
}

std::string StandInKernel::hidrawNode(const std::string& serial)
{
    _kernel->listFolder("/dev");
    std::lock_guard guard(_state->mutex);
    for (const auto& d : _state->layout.drives)
        if (d.drive.serial == serial && d.hidraw)
            return "/dev/hidraw" + std::to_string(*d.hidraw);
    return {};
}

std::string StandInKernel::mountPoint(const std::string& serial, std::uint8_t lun)
{
    _kernel->listFolder("/dev");
    std::lock_guard guard(_state->mutex);
    const LunNode* node = _state->lun(serial, lun);
    return node ? node->mountPoint : std::string();
}

}  // namespace testsupport
