/*
 * Reads the debug log from disk and returns the part that lies beyond the size noted when the
 * capture began.
 */
#include "support/log_capture.h"

#include <fstream>
#include <iterator>

std::string debug_log_text()
{
    std::ifstream file("../data/debug.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

LogCapture::LogCapture() : start_((long long)debug_log_text().size()) {}

std::string LogCapture::text()
{
    std::string all = debug_log_text();
    // A log that has not grown gives an empty string.
    return all.size() > size_t(start_) ? all.substr(size_t(start_)) : std::string();
}

bool has_bug(const std::string& log, const std::string& message)
{
    return log.find("[ BUG ] MSG: " + message + "\n") != std::string::npos;
}
