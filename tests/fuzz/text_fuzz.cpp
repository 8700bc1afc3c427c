// Feeds arbitrary bytes to the UTF-8 input converter and to the paragraph
// re-formatter, the two text paths that take raw client input.
#include "codepage.h"
#include "strutil.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view raw(reinterpret_cast<const char*>(data), size);
    std::string converted = convert_input_text(codepage_table[9], raw);
    // The decoder never makes text out of nothing.
    if (converted.size() > size)
        __builtin_trap();

    // The editor hands the formatter NUL-terminated text.
    std::string text(raw.substr(0, raw.find('\0')));
    const char* formatted = format_text(text.c_str());
    if (std::strlen(formatted) >= 4608 + 4608 / 73 * 3)
        __builtin_trap();
    return 0;
}
