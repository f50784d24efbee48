#pragma once
#include <cstdint>
#include <optional>

#include "sdk/device/LunRoles.h"
#include "sdk/device/UDV_CDevice.h"

// What every password operation prepares: the device object opened on the letter with its
// INFO and identity pages read and checked, and the secure LUN found.
struct PasswordDevice {
    UDV_CDevice device;
    std::uint8_t info[kPageSize] = {};
    std::uint8_t identity[kPageSize] = {};
    TokenRecord* record = nullptr;  // the device's record in the current token table
    LunRoles roles;

    // 0, or the result code that ends the operation (OpenDevice's, or 34 without a secure LUN).
    int Open(char driveLetter);

    std::uint32_t DeviceType() const;
    bool Shared() const { return DeviceType() == 8; }
    bool Hid() const { return device.Kind() == kTargetHidPath; }
    char SecureLetter() const;
    std::uint8_t SecureUnit() const { return static_cast<std::uint8_t>(roles.secure); }
    // The wrong-password counter of the identity page.
    std::uint8_t FailCount() const;

    // Reads the security state: 0, or 21 when it cannot be read; 53 when no password is set.
    int ReadPasswordState(std::uint8_t& state);
    // Reads the controller's verdict on a password just sent. A rejected password gives 56
    // after the counter is written as `counter` + 1 (the controller has counted it already;
    // the write confirms the count and never lowers it); 21 when the state cannot be read;
    // otherwise 0 with the state and result bytes.
    int ReadVerdict(std::uint8_t counter, std::uint8_t& state, std::uint8_t& reply);

    // Unless the target is HID: aim at the letter again and poll the device until it is ready.
    void RetargetAndWait(char driveLetter, bool wantSense, std::optional<std::uint8_t> stopKey);
};

// Whether a password text is acceptable: present, 1 to 16 bytes, printable ASCII without space.
bool ValidPassword(const char* text, std::uint32_t length);
