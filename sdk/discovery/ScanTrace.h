#pragma once

// Trace of the USB scan and the volume matching: printf-style, written to standard output
// and flushed. No newline is added.
void ScanTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
