#pragma once
#include <nlohmann/json.hpp>

#include "sdk/udv.h"

// What udvctl says about a device, as text for people or as JSON for programs. The JSON
// keys are stable: programs may rely on them.

// The device information of a drive. JSON keys: drive, serial, mode, vendor_id, product_id,
// manufacturer, product, firmware, device_code, controller_code, public_sectors,
// secure_sectors, ap_sectors, reserved_sectors, password_set, logged_in, wrong_passwords,
// max_wrong_passwords.
nlohmann::json InfoJson(char drive, const UDV_DeviceInfo& info);
void PrintInfo(char drive, const UDV_DeviceInfo& info);

// A listed device. JSON keys: letters (by LUN), secure, public, ap (a letter or null).
nlohmann::json EntryJson(const UDV_TokenListEntry& entry);
void PrintEntry(const UDV_TokenListEntry& entry);

// A result code that ended a command, in JSON: {"error": {"code": n, "text": "..."}}.
nlohmann::json ErrorJson(int result);

// Prints JSON on standard output; bytes that are not UTF-8 become U+FFFD.
void PrintJson(const nlohmann::json& json);
