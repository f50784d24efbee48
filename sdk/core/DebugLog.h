#pragma once

// The running diagnostic trace: printf-style, at most 255 characters per call, written along
// the trace route (TraceRoute.h): by default to standard output (flushed) and to the system
// log. No level, no prefix, no newline added. Never pass a password or a hint to it.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
