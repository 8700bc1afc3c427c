#include "support/log_capture.h"

#include <gtest/gtest.h>

// Bug reports go to standard error until the log file exists.
LogCapture::LogCapture() : capturing_(true)
{
    testing::internal::CaptureStderr();
}

LogCapture::~LogCapture()
{
    if (capturing_)
        testing::internal::GetCapturedStderr();
}

std::string LogCapture::text()
{
    capturing_ = false;
    return testing::internal::GetCapturedStderr();
}
