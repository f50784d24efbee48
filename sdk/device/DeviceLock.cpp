/*
 * Backs DeviceLock with named per-letter mutexes. Each thread keeps a map of the letters it holds,
 * with a count of holders. The first take of a letter creates its mutex and waits on it, later
 * takes only count up, and the last give-back releases and closes it. Acquire sorts and
 * de-duplicates letters first and undoes its own takes when one fails.
 */
#include "sdk/device/DeviceLock.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/Platform.h"

namespace {

// The letters this thread holds, with their mutex and how many DeviceLocks of this thread
// hold them.
struct HeldLetter {
    platform::OsHandle mutex = platform::kInvalidHandle;
    int holders = 0;
};
// This map is per thread: a DeviceLock on another thread never sees these counts and must wait on
// the mutex itself.
thread_local std::map<char, HeldLetter> heldByThisThread;

bool takeLetter(char letter)
{
    auto held = heldByThisThread.find(letter);
    if (held != heldByThisThread.end()) {
        ++held->second.holders;
        return true;
    }
    auto& mutexes = platform::current().mutexes();
    int osError = 0;
    const platform::OsHandle mutex = mutexes.create(DeviceLock::MutexName(letter), osError);
    if (mutex == platform::kInvalidHandle)
        return false;
    // The wait lasts at most kWaitMs, five minutes.
    const platform::WaitResult waited = mutexes.wait(mutex, DeviceLock::kWaitMs);
    // An abandoned mutex is ours now: its holder died, and the device answers for itself.
    if (waited != platform::WaitResult::Signalled && waited != platform::WaitResult::Abandoned) {
        mutexes.close(mutex);
        return false;
    }
    heldByThisThread[letter] = HeldLetter{mutex, 1};
    return true;
}

void giveBackLetter(char letter)
{
    auto held = heldByThisThread.find(letter);
    // A letter that is not held is ignored. With two holders, the first give-back only drops the
    // count to 1.
    if (held == heldByThisThread.end() || --held->second.holders > 0)
        return;
    auto& mutexes = platform::current().mutexes();
    mutexes.release(held->second.mutex);
    mutexes.close(held->second.mutex);
    heldByThisThread.erase(held);
}

}  // namespace

std::string DeviceLock::MutexName(char letter)
{
    return std::string("CorvaneLock-UDV-drive-") + letter;
}

bool DeviceLock::Acquire(const char* letters, std::size_t count)
{
    std::vector<char> wanted;
    for (std::size_t i = 0; i < count; ++i)
        if (std::isalpha(static_cast<unsigned char>(letters[i])))
            wanted.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(letters[i]))));
    // Sorting gives every caller the same order. For example, "fc" and "CF" both take C and then
    // F, so two operations never each hold one letter while waiting for the other's.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    std::vector<char> taken;
    for (char letter : wanted) {
        if (!takeLetter(letter)) {
            for (auto it = taken.rbegin(); it != taken.rend(); ++it)
                giveBackLetter(*it);
            return false;
        }
        taken.push_back(letter);
    }
    _held.insert(_held.end(), taken.begin(), taken.end());
    return true;
}

void DeviceLock::Release()
{
    for (auto it = _held.rbegin(); it != _held.rend(); ++it)
        giveBackLetter(*it);
    _held.clear();
}
