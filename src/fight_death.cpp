#include "fight_death.h"

#include <cstring>

std::string fill_name(const char* text, const char* name)
{
    std::string out;
    if (!text)
        return out;
    const char* hole = std::strstr(text, "%s");
    if (!hole)
        return text;
    out.append(text, hole);
    out += name ? name : "";
    out += hole + 2;
    return out;
}
