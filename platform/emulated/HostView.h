#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/DeviceCache.h"
#include "emulator/DeviceStore.h"
#include "platform/emulated/HostSnapshot.h"
#include "platform/emulated/UsbTopology.h"

namespace platform::emulated {

// What the host's parts read about the attached drives, built from the store's survey of the
// state directory and kept until the survey changes: the units (letters, volumes, storage
// interfaces), the USB tree, and the HID collection path of each drive on the tree. Asking
// when nothing changed costs the survey's one look at its watch, whatever the number of
// drives. Thread-safe; what it hands out is shared and never changed.
class HostView {
public:
    explicit HostView(emulator::DeviceStore& store) : _store(store) {}
    emulator::DeviceStore& store() { return _store; }

    struct Built {
        std::shared_ptr<const emulator::DeviceSurvey> survey;  // the records the others point into
        HostSnapshot snapshot;
        UsbTopology topology;
        std::vector<std::string> hidPaths;  // per topology drive
    };
    std::shared_ptr<const Built> current();

private:
    emulator::DeviceStore& _store;
    std::mutex _mutex;
    std::shared_ptr<const Built> _built;
};

}  // namespace platform::emulated
