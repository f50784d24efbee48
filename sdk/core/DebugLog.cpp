#include "sdk/core/DebugLog.h"

#include <syslog.h>

#include <cstdarg>
#include <cstdio>

#include "sdk/core/TraceRoute.h"

void DebugLog(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);

    WriteTrace(buffer);
    // The second channel of the standard route: the system log stands in for the debugger
    // output. A program that routes the trace elsewhere keeps it out of the log too.
    if (CurrentTraceRoute() == TraceRoute::StandardOutput)
        syslog(LOG_USER | LOG_DEBUG, "%s", buffer);
}
