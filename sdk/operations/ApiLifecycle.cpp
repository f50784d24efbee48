// UDV_InitAPI and UDV_CloseAPI.
#include <cstdlib>

#include "platform/Platform.h"
#include "sdk/device/DeviceOpen.h"
#include "sdk/device/SdkState.h"
#include "sdk/operations/SdkFailure.h"
#include "sdk/udv.h"

extern "C" int UDV_InitAPI(uint32_t* version)
{
    return Guarded([&] {
        SdkState& sdk = Sdk();
        if (sdk.initialised)
            return static_cast<int>(UDV_ERR_ALREADY_INITIALISED);
        // The formatter draws volume serial numbers from the C library generator.
        std::srand(static_cast<unsigned>(platform::current().clock().wallSeconds()));
        sdk.timer = std::make_unique<UDV_CTimer>();

        // When the system's version cannot be read the SDK stays in pass-through mode.
        UDV_CDevice probe;
        probe.administrator = true;
        IsAdministrator(probe);
        sdk.nonAdministrator = !probe.administrator;

        sdk.tableA.SetGeneration(0);
        sdk.tableB.SetGeneration(1);
        sdk.tableA.Reset();
        sdk.tableB.Reset();
        sdk.currentTable = &sdk.tableA;
        if (version)
            *version = UDV_SDK_VERSION;
        sdk.initialised = true;
        return static_cast<int>(UDV_OK);
    });
}

extern "C" int UDV_CloseAPI(void)
{
    return Guarded([] {
        SdkState& sdk = Sdk();
        if (!sdk.initialised)
            return static_cast<int>(UDV_ERR_ALREADY_CLOSED);
        sdk.initialised = false;
        sdk.timer.reset();
        sdk.currentTable->Reset();
        return static_cast<int>(UDV_OK);
    });
}
