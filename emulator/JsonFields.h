#pragma once
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

// Reading the fields of a device's files without trusting them: a field is taken only when
// it is there, of the right kind and within the range of what it is read into. Anything else
// throws FieldError naming the field, so a damaged file is reported instead of being read
// into wrong values (a 300 would otherwise become a byte of 44).
namespace emulator {

class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The object itself; FieldError when the text is no JSON object.
void requireObject(const nlohmann::json& j);

// A whole number from 0 to `max`: the field `key` of an object, or a value itself (an
// element of a list) reported under `name`.
std::uint64_t wholeNumber(const nlohmann::json& j, const char* key, std::uint64_t max);
std::uint64_t wholeNumberValue(const nlohmann::json& value, const char* name, std::uint64_t max);
bool flag(const nlohmann::json& j, const char* key);
std::string text(const nlohmann::json& j, const char* key);

template <typename T>
T unsignedValue(const nlohmann::json& value, const char* name)
{
    return static_cast<T>(wholeNumberValue(value, name, std::numeric_limits<T>::max()));
}

template <typename T>
T unsignedField(const nlohmann::json& j, const char* key)
{
    return static_cast<T>(wholeNumber(j, key, std::numeric_limits<T>::max()));
}

// The same for a field that may be left out: `fallback` when it is absent.
template <typename T>
T unsignedField(const nlohmann::json& j, const char* key, T fallback)
{
    return j.contains(key) ? unsignedField<T>(j, key) : fallback;
}
inline bool flag(const nlohmann::json& j, const char* key, bool fallback)
{
    return j.contains(key) ? flag(j, key) : fallback;
}

}  // namespace emulator
