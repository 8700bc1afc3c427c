// Records what the code under test sends to characters while it lives.
#pragma once

#include <string>

struct CHAR_DATA;

class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Everything sent to ch since the capture began.
    std::string text(CHAR_DATA* ch) const;
    // Everything sent to ch, then forgotten.
    std::string take(CHAR_DATA* ch);
};
