// Log lines and bug reports.
#pragma once

// A bug report: an error the server survives.
void log_bug(const char* format, ...) __attribute__((format(printf, 1, 2)));
