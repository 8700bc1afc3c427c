// Skill lists.
#include "skill_list.h"

#include <cstring>
#include <string>

#include "arguments.h"
#include "lookup.h"
#include "skills.h"
#include "util.h"

namespace {

constexpr int FIRST_LISTED = 1;
constexpr int LAST_LISTED = 417;

bool listable(int sn)
{
    return sn >= FIRST_LISTED && sn <= LAST_LISTED;
}

// One unit of the text form at *length: a blank unless first, then the
// prefix and the name, quoted together when the name holds a blank so that
// the reader takes them as one word. Once a unit does not fit, no later one
// is written either, so that what is written reads back as a list cut at
// its end rather than one with gaps.
void append_skill_name(bool russian, char* out, size_t size, size_t* length, int sn, char prefix, bool* full)
{
    if (*full || !listable(sn))
        return;
    const char* name = russian ? skill_table[sn].rus_name : skill_table[sn].name;
    if (!name || !*name)
        name = skill_table[sn].name ? skill_table[sn].name : "";
    std::string unit;
    if (*length)
        unit += ' ';
    const bool quoted = strchr(name, ' ') != nullptr;
    if (quoted)
        unit += '\'';
    if (prefix)
        unit += prefix;
    unit += name;
    if (quoted)
        unit += '\'';
    if (*length + unit.size() + 1 > size) {
        *full = true;
        log_bug("SKILL_LIST::to_text: no room for '%s'", name);
        return;
    }
    memcpy(out + *length, unit.data(), unit.size());
    *length += unit.size();
    out[*length] = '\0';
}

} // namespace

void SKILL_LIST::add(bool adding, const char* text, bool unique)
{
    if (!text || !strcmp(text, "0"))
        return;
    std::string copy(text);
    char* rest = copy.data();
    char word[1024];
    while (rest && *rest) {
        rest = split_first_word(rest, word);
        if (!*word)
            continue;
        for (char* p = word; *p; ++p)
            if (*p == '_')
                *p = ' ';
        bool add_it = adding;
        const char* name = word;
        if (*name == '+') {
            ++name;
        } else if (*name == '-') {
            ++name;
            add_it = !adding;
        }
        const int sn = *name ? skill_index(nullptr, name, false) : -1;
        if (sn < 0) {
            log_warning("SKILL_LIST::add: unknown spell/skill '%s'", name);
            continue;
        }
        op_sn(add_it, sn, unique);
    }
}

void SKILL_LIST::op_sn(bool adding, int sn, bool unique)
{
    if (!listable(sn))
        return;
    if (adding) {
        if (!unique || find(sn) < 0)
            skills.push_back(sn);
        return;
    }
    const int at = find(sn);
    if (at < 0) {
        log_warning("SKILL_LIST::op_sn: attempt to remove already removed skill spell/skill '%s'",
                    skill_table[sn].name ? skill_table[sn].name : "");
        return;
    }
    skills.erase(at, 1);
}

int SKILL_LIST::find(int sn) const
{
    for (int i = 0; i < size(); ++i)
        if (skills[i] == sn)
            return i;
    return -1;
}

void SKILL_LIST::to_text(bool russian, char* out, size_t size, const SKILL_LIST* base) const
{
    if (!size)
        return;
    out[0] = '\0';
    size_t length = 0;
    bool full = false;
    if (base)
        for (int sn : base->skills)
            if (find(sn) < 0)
                append_skill_name(russian, out, size, &length, sn, '-', &full);
    for (int sn : skills)
        if (!base || base->find(sn) < 0)
            append_skill_name(russian, out, size, &length, sn, '\0', &full);
    if (!length && size > 1)
        strcpy(out, "0");
}
