/*
 * Keeps one process-wide trace route behind a mutex and writes each piece of text along it. The
 * setter, the reader and both writers take that same mutex, so a route change never lands in the
 * middle of a write, and a callback runs while the mutex is held.
 */
#include "sdk/core/TraceRoute.h"

#include <cstdio>
#include <mutex>

namespace {

struct Route {
    std::mutex lock;
    TraceRoute route = TraceRoute::StandardOutput;
    TraceCallback callback = nullptr;
    void* context = nullptr;
};

Route& route()
{
    // A function-local static is built on first use, so a trace written before any route is set
    // still finds a valid route.
    static Route r;
    return r;
}

}  // namespace

void SetTraceRoute(TraceRoute to, TraceCallback callback, void* context)
{
    Route& r = route();
    std::lock_guard guard(r.lock);
    r.route = to;
    r.callback = callback;
    r.context = context;
}

TraceRoute CurrentTraceRoute()
{
    Route& r = route();
    std::lock_guard guard(r.lock);
    return r.route;
}

void WriteTrace(const char* text)
{
    Route& r = route();
    std::lock_guard guard(r.lock);
    switch (r.route) {
    case TraceRoute::StandardOutput:
        std::fputs(text, stdout);
        std::fflush(stdout);
        break;
    case TraceRoute::StandardError:
        std::fputs(text, stderr);
        break;
    case TraceRoute::Callback:
        if (r.callback)
            r.callback(text, r.context);
        break;
    case TraceRoute::Off:
        break;
    }
}

void WriteTraceV(const char* format, va_list args)
{
    char buffer[1024];
    // Longer text is cut to 1023 characters; vsnprintf always ends the buffer with a zero byte.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    WriteTrace(buffer);
}
