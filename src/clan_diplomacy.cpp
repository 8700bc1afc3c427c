// The text form of clan diplomacy lists.
#include "clan_diplomacy.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

namespace {

bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The next blank-separated word of text into out; false at the end.
bool next_word(const char*& text, String& out)
{
    while (*text && is_space(*text))
        ++text;
    const char* start = text;
    while (*text && !is_space(*text))
        ++text;
    if (text == start)
        return false;
    out.assign(start, unsigned(text - start));
    return true;
}

bool parse_number(const String& word, int64_t min, int64_t max, int64_t* out)
{
    char* rest = nullptr;
    errno = 0;
    const long long value = strtoll(word.c_str(), &rest, 10);
    if (rest == word.c_str() || *rest || errno == ERANGE || value < min || value > max)
        return false;
    *out = value;
    return true;
}

} // namespace

bool ClanDiplomacy::read(const char* text)
{
    String word;
    while (next_word(text, word)) {
        DiplomacyEntry entry;
        int64_t state = 0;
        if (!parse_number(word, INT64_MIN, INT64_MAX, &entry.changed_at))
            return false;
        if (entry.changed_at == 0) // "0 0 0" ends the list
            return true;
        if (!next_word(text, word) || !parse_number(word, INT32_MIN, INT32_MAX, &state))
            return false;
        if (!next_word(text, entry.clan))
            return false;
        entry.state = int(state);
        entries.push_back(entry);
    }
    return true;
}

void ClanDiplomacy::write(String& out) const
{
    out += "Diplomacy ";
    for (unsigned i = 0; i < entries.size(); ++i) {
        const DiplomacyEntry& entry = entries[i];
        out.appendf("%" PRId64 " %d %s ", entry.changed_at, entry.state, entry.clan.c_str());
    }
    out += "0 0 0\r\n";
}
