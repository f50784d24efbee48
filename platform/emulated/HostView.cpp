/*
 * Returns the shared build of snapshot, topology and HID paths, rebuilding it only when the
 * store's survey has a newer generation.
 */
#include "platform/emulated/HostView.h"

namespace platform::emulated {

std::shared_ptr<const HostView::Built> HostView::current()
{
    // The survey is taken before the lock; the generation check keeps an older survey from
    // replacing a newer build.
    auto survey = _store.survey();
    std::lock_guard guard(_mutex);
    if (!_built || _built->survey->generation < survey->generation) {
        auto built = std::make_shared<Built>();
        built->snapshot = HostSnapshot::of(survey->devices);
        built->topology = UsbTopology::of(survey->devices);
        for (const auto* drive : built->topology.drives())
            built->hidPaths.push_back(hidInterfacePath(drive->config));
        built->survey = std::move(survey);
        _built = std::move(built);
    }
    return _built;
}

}  // namespace platform::emulated
