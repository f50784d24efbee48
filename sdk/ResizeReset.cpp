// Partition resize and device reset are not part of this build yet.
#include "sdk/SdkFailure.h"
#include "sdk/SdkState.h"
#include "sdk/udv.h"

extern "C" int UDV_ResizePublicPartition(char, uint32_t, const char*, const char*, uint32_t)
{
    return Sdk().initialised ? UDV_ERR_DEVICE : UDV_ERR_NOT_INITIALISED;
}

extern "C" int UDV_ResetPassword(char, const char*, uint32_t)
{
    return Sdk().initialised ? UDV_ERR_DEVICE : UDV_ERR_NOT_INITIALISED;
}
