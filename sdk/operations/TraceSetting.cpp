// UDV_SetTrace: the embedding program decides where the SDK's trace goes.
#include "sdk/core/TraceRoute.h"
#include "sdk/udv.h"

// Every route except the callback clears the callback and context. The callback route refuses a
// null callback. An unknown route returns UDV_ERR_PARAMETER without calling SetTraceRoute.
extern "C" int UDV_SetTrace(uint32_t route, UDV_TraceCallback callback, void* context)
{
    switch (route) {
    case UDV_TRACE_STDOUT:
        SetTraceRoute(TraceRoute::StandardOutput, nullptr, nullptr);
        return UDV_OK;
    case UDV_TRACE_STDERR:
        SetTraceRoute(TraceRoute::StandardError, nullptr, nullptr);
        return UDV_OK;
    case UDV_TRACE_CALLBACK:
        if (callback == nullptr)
            return UDV_ERR_PARAMETER;
        SetTraceRoute(TraceRoute::Callback, callback, context);
        return UDV_OK;
    case UDV_TRACE_OFF:
        SetTraceRoute(TraceRoute::Off, nullptr, nullptr);
        return UDV_OK;
    default:
        return UDV_ERR_PARAMETER;
    }
}
