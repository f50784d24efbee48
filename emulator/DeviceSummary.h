#pragma once
#include <nlohmann/json.hpp>

#include "emulator/DeviceStore.h"

namespace emulator {

// What `vdrive show --json` prints about a device: serial, type, plugged, letters (per
// LUN, "" for none), state ("0xA1"), fail_count, password_set, the area sizes in sectors,
// unit_sectors, image path, lun_offsets (bytes into the image) and more. Never a password,
// a hash or a hint.
// `damaged` is false.
nlohmann::json deviceSummary(const DeviceStore& store, const DeviceRecord& device);

// What it prints about a damaged device: serial, damaged (true), file and reason.
nlohmann::json damageSummary(const DeviceDamage& damage);

}  // namespace emulator
