#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "emulator/DeviceConfig.h"

// The device keeps only a salted, slow hash of its password (Argon2id through libsodium's
// crypto_pwhash_str) and checks a submitted password against it in constant time.
namespace emulator {

inline constexpr std::size_t kPasswordFieldBytes = 16;

// The password in a 16-byte field of a command's data block: the bytes before the first
// zero byte. Empty when the field starts with zero.
std::span<const std::uint8_t> passwordInField(std::span<const std::uint8_t> field);

// The hash string of the password, or nothing when hashing failed (out of memory).
std::optional<std::string> hashPassword(std::span<const std::uint8_t> password, const PasswordHashCost& cost);

// Whether a text has the shape of such a hash string (Argon2id, within libsodium's length).
bool isPasswordHash(const std::string& hash);

// Whether the password matches the hash string. False for an empty hash.
bool verifyPassword(const std::string& hash, std::span<const std::uint8_t> password);

}  // namespace emulator
