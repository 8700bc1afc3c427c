// Captures what the code under test writes to the debug log while the
// capture lives: log lines and bug and warning reports.
#pragma once

#include <string>

class LogCapture {
public:
    LogCapture();
    // Everything written to the debug log since the capture began.
    std::string text();

private:
    long long start_;
};

// The whole debug log of this test process.
std::string debug_log_text();

// Whether the log holds the bug report with exactly this message.
bool has_bug(const std::string& log, const std::string& message);
