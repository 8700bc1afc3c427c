// Captures what the code under test logs while the capture lives.
#pragma once

#include <string>

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // Everything logged so far; ends the capture.
    std::string text();

private:
    bool capturing_;
};
