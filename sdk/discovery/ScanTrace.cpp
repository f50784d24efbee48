/*
 * Forwards printf-style scan trace arguments to the shared trace writer as a va_list.
 */
#include "sdk/discovery/ScanTrace.h"

#include <cstdarg>

#include "sdk/core/TraceRoute.h"

void ScanTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteTraceV(format, args);
    va_end(args);
}
