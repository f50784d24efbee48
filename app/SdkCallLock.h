#pragma once

#include <mutex>

// The SDK runs one operation at a time. Worker threads hold this lock around each SDK call
// they make, and the removal watch holds it around its listing, so the watch on the GUI
// thread waits until a worker's call has returned instead of running beside it. Never held
// while waiting for the user.
std::mutex& SdkCallLock();

using SdkCallGuard = std::lock_guard<std::mutex>;
