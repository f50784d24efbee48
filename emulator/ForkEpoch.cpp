/*
 * Counts the forks this process came out of as the child: the first call registers a child fork
 * handler that bumps a counter, and every call reads it.
 */
#include "emulator/ForkEpoch.h"

#include <pthread.h>

#include <atomic>
#include <mutex>

namespace emulator {
namespace {

std::atomic<unsigned> g_epoch{0};

void countChild() { g_epoch.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

unsigned forkEpoch()
{
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, countChild); });
    return g_epoch.load(std::memory_order_relaxed);
}

}  // namespace emulator
