#pragma once
#include <exception>
#include <new>

#include "sdk/udv.h"

// A step of an operation that fails with a result code. Raised and caught inside the same
// operation: no exception leaves the SDK.
struct SdkFailure {
    int code;
};

// Runs an operation's body and turns anything it throws into a result code.
template <class Body>
int Guarded(Body&& body) noexcept
{
    try {
        return body();
    } catch (const SdkFailure& failure) {
        return failure.code;
    } catch (const std::bad_alloc&) {
        return UDV_ERR_DEVICE;
    } catch (...) {
        return UDV_ERR_DEVICE;
    }
}
