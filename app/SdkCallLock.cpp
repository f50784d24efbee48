/*
 * One process-wide mutex, created on first call, always returned by reference.
 */
#include "app/SdkCallLock.h"

std::mutex& SdkCallLock()
{
    static std::mutex lock;
    return lock;
}
