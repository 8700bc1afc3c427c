#include "support/output_capture.h"

#include "comm.h"

#include <map>

namespace {

std::map<CHAR_DATA*, std::string>& received()
{
    static std::map<CHAR_DATA*, std::string> texts;
    return texts;
}

void record(const char* text, CHAR_DATA* ch)
{
    received()[ch] += text;
}

} // namespace

OutputCapture::OutputCapture()
{
    received().clear();
    char_output_observer = record;
}

OutputCapture::~OutputCapture()
{
    char_output_observer = nullptr;
    received().clear();
}

std::string OutputCapture::text(CHAR_DATA* ch) const
{
    auto found = received().find(ch);
    return found == received().end() ? std::string() : found->second;
}

std::string OutputCapture::take(CHAR_DATA* ch)
{
    std::string text = this->text(ch);
    received().erase(ch);
    return text;
}
