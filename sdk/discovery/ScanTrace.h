#pragma once

// Trace of the USB scan, the volume matching and the listing: printf-style (at most 1023
// characters), written along the trace route (by default standard output, flushed). No
// newline is added.
void ScanTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
