#pragma once

namespace emulator {

// How many forks this process came out of as the child (0 in the process that started).
// What keeps descriptors open between calls compares it to learn that it runs in a child,
// where the inherited locks and inotify queue are shared with the parent and not its own.
unsigned forkEpoch();

}  // namespace emulator
