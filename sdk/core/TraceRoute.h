#pragma once
#include <cstdarg>

// Where the trace goes: the SDK's own (USB scan, volume matching, listing) and the
// application's DebugLog. Process-wide; standard output (and, for DebugLog, the system log)
// until UDV_SetTrace routes it elsewhere. Safe to use from several threads.
enum class TraceRoute { StandardOutput, StandardError, Callback, Off };

// The receiver of TraceRoute::Callback: each piece of text and the context it was set with
// (the same function type as the public UDV_TraceCallback).
using TraceCallback = void (*)(const char* text, void* context);

// Sets the route; the callback (with its context) serves TraceRoute::Callback.
void SetTraceRoute(TraceRoute route, TraceCallback callback, void* context);
TraceRoute CurrentTraceRoute();

// Writes one piece of text along the route as it is: no newline or prefix added.
void WriteTrace(const char* text);
// Formats like vprintf (at most 1023 characters) and writes the result along the route.
void WriteTraceV(const char* format, va_list args);
