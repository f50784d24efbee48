/*
 * Sends READ CAPACITY to the unit and turns the big-endian last-block address and block length of
 * the reply into a count of 512-byte sectors.
 */
#include "sdk/device/LunCapacity.h"

#include "sdk/core/ByteOrder.h"
#include "sdk/udv.h"

int ReadLunCapacity(UDV_CDevice& device, std::uint8_t unit, std::uint32_t& sectors)
{
    std::uint8_t reply[8] = {};
    if (device.ReadCapacity(reply, unit) != 0)
        return UDV_ERR_DRIVE_INFO;
    const std::uint32_t lastBlock = bytes::be32(reply);
    const std::uint32_t blockLength = bytes::be32(reply + 4) & 0xFFFF;
    if (blockLength % 512 != 0)
        return UDV_ERR_DRIVE_INFO;
    const std::uint32_t blocks = lastBlock == 0 ? 0 : lastBlock + 1;
    // A block length of 4096 with last block 999 gives 8 x 1000 = 8000 sectors.
    sectors = blockLength / 512 * blocks;
    return 0;
}
