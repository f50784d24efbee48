/*
 * Wraps libsodium's password-hash strings: hashPassword makes one, verifyPassword checks a
 * password against one, and isPasswordHash checks only a stored text's shape. The two calls that
 * reach libsodium's hashing run ensureSodium first, which initialises the library once per process
 * and throws if that failed.
 */
#include "emulator/PasswordHash.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace emulator {
namespace {

void ensureSodium()
{
    // The static is initialised once, so sodium_init runs only on the first call, and a failure
    // stays recorded so every later call throws too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

std::span<const std::uint8_t> passwordInField(std::span<const std::uint8_t> field)
{
    // Only the first 16 bytes count; with no zero byte, find returns the window's end and the
    // whole window is the password, e.g. "ab" then zeros gives 2 bytes.
    const auto window = field.first(std::min(field.size(), kPasswordFieldBytes));
    const auto end = std::find(window.begin(), window.end(), std::uint8_t{0});
    return window.first(static_cast<std::size_t>(end - window.begin()));
}

std::optional<std::string> hashPassword(std::span<const std::uint8_t> password, const PasswordHashCost& cost)
{
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, reinterpret_cast<const char*>(password.data()), password.size(), cost.opsLimit,
                          cost.memLimit) != 0)
        return std::nullopt;
    return std::string(out);
}

bool isPasswordHash(const std::string& hash)
{
    // Strictly shorter than STRBYTES leaves room for the terminating zero; rfind at position 0
    // tests the prefix only.
    return hash.size() < crypto_pwhash_STRBYTES && hash.rfind(crypto_pwhash_argon2id_STRPREFIX, 0) == 0;
}

bool verifyPassword(const std::string& hash, std::span<const std::uint8_t> password)
{
    ensureSodium();
    if (hash.empty())
        return false;
    return crypto_pwhash_str_verify(hash.c_str(), reinterpret_cast<const char*>(password.data()), password.size()) ==
           0;
}

}  // namespace emulator
