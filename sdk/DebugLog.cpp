#include "sdk/DebugLog.h"

#include <syslog.h>

#include <cstdarg>
#include <cstdio>

void DebugLog(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);

    std::fputs(buffer, stdout);
    std::fflush(stdout);
    // The second channel: the system log stands in for the debugger output.
    syslog(LOG_USER | LOG_DEBUG, "%s", buffer);
}
