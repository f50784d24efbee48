#include "sdk/transport/HidExchange.h"

#include "sdk/commands/CommandRequest.h"

// The HID report exchange is not part of this build yet: a HID target answers as a device
// whose collection cannot be used, so every command sent to it fails without side effects.
int HidExchange(CommandRequest&, const char*, const std::uint8_t*, std::uint8_t, std::uint32_t, std::uint8_t*)
{
    return kHidCaps;
}
