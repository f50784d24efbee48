/*
 * Checks device file fields before they are used. field finds a key in an object, the typed
 * readers check kind and range, and wrong throws a FieldError that quotes the key, a shortened
 * dump of the bad value and the reason.
 */
#include "emulator/JsonFields.h"

namespace emulator {
namespace {

const nlohmann::json& field(const nlohmann::json& j, const char* key)
{
    requireObject(j);
    const auto it = j.find(key);
    if (it == j.end())
        throw FieldError(std::string("\"") + key + "\" is missing");
    return *it;
}

[[noreturn]] void wrong(const char* key, const nlohmann::json& value, const std::string& why)
{
    // Invalid UTF-8 in the value is replaced, so dump cannot throw; values longer than 40
    // characters are cut to 37 plus "..." to keep the message short.
    std::string shown = value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    if (shown.size() > 40)
        shown = shown.substr(0, 37) + "...";
    throw FieldError(std::string("\"") + key + "\" is " + shown + ", " + why);
}

}  // namespace

void requireObject(const nlohmann::json& j)
{
    if (!j.is_object())
        throw FieldError("the file holds no JSON object");
}

std::uint64_t wholeNumber(const nlohmann::json& j, const char* key, std::uint64_t max)
{
    return wholeNumberValue(field(j, key), key, max);
}

std::uint64_t wholeNumberValue(const nlohmann::json& value, const char* key, std::uint64_t max)
{
    const std::string range = "not a whole number from 0 to " + std::to_string(max);
    // Only unsigned integers pass: negative numbers and floats such as 1.0 are refused even when
    // their value is in range.
    if (!value.is_number_unsigned())
        wrong(key, value, range);
    const std::uint64_t number = value.get<std::uint64_t>();
    if (number > max)
        wrong(key, value, range);
    return number;
}

bool flag(const nlohmann::json& j, const char* key)
{
    const nlohmann::json& value = field(j, key);
    if (!value.is_boolean())
        wrong(key, value, "not true or false");
    return value.get<bool>();
}

std::string text(const nlohmann::json& j, const char* key)
{
    const nlohmann::json& value = field(j, key);
    if (!value.is_string())
        wrong(key, value, "not a text");
    return value.get<std::string>();
}

}  // namespace emulator
