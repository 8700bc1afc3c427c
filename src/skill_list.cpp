// Skill lists.
#include "skill_list.h"

#include <cstring>
#include <string>

#include "arguments.h"
#include "lookup.h"
#include "skills.h"
#include "util.h"

namespace {

// First and last number a list may hold or write out. Row 0 is the reserved row, so it stays
// outside.
constexpr int SKILL_LIST_FIRST = 1;
constexpr int SKILL_LIST_LAST = 417;

// Guards the indexing of skill_table in op_sn and append_skill_name. The -1 of a failed name
// lookup is refused here too, which op_bits relies on.
bool skill_list_number_listed(int sn)
{
    return sn >= SKILL_LIST_FIRST && sn <= SKILL_LIST_LAST;
}

} // namespace

// Builds the whole unit in a string before touching the buffer, so that it is written complete or
// not at all. After another name, "acid blast" with '-' becomes a blank, a quote, the '-', ten
// letters and a quote: 14 characters.
char* append_skill_name(bool russian, char* start, char* at, size_t size, int sn, char prefix)
{
    if (!skill_list_number_listed(sn))
        return at;
    const char* name = russian ? skill_table[sn].rus_name : skill_table[sn].name;
    // A row without a Russian name is written in English; one with no name at all gives "", so
    // that strchr never gets a null.
    if (!name || !*name)
        name = skill_table[sn].name ? skill_table[sn].name : "";
    std::string unit;
    if (at != start)
        unit += ' ';
    const bool quoted = strchr(name, ' ') != nullptr;
    if (quoted)
        unit += '\'';
    if (prefix)
        unit += prefix;
    unit += name;
    if (quoted)
        unit += '\'';
    const size_t length = size_t(at - start);
    // The 1 is for the closing '\0'. With 2 characters written, a unit of 14 needs a buffer of 17;
    // one of 16 is refused.
    if (length + unit.size() + 1 > size) {
        log_bug("SKILL_LIST::to_text: no room for '%s'", name);
        return nullptr;
    }
    memcpy(at, unit.data(), unit.size());
    at += unit.size();
    *at = '\0';
    return at;
}

// Walks a copy, so the caller's text stays as it was. A word that names no skill is skipped and
// the rest still count.
void SKILL_LIST::add(bool adding, const char* text, bool unique)
{
    // Only a text that is exactly "0" is dropped here; a "0" among other words is looked up as a
    // name.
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
        // Starts afresh for each word, so a '-' affects its own word only. With adding false,
        // "fly" removes and "-fly" adds.
        bool add_it = adding;
        const char* name = word;
        if (*name == '+') {
            ++name;
        } else if (*name == '-') {
            ++name;
            add_it = !adding;
        }
        // A lone '+' or '-' leaves an empty name, which is reported as unknown without a lookup.
        const int sn = *name ? skill_index(nullptr, name, false) : -1;
        if (sn < 0) {
            log_warning("SKILL_LIST::add: unknown spell/skill '%s'", name);
            continue;
        }
        op_sn(add_it, sn, unique);
    }
}

// Without unique the same number may be stored several times. Removal takes out the first match
// only, so each copy needs a removal of its own.
void SKILL_LIST::op_sn(bool adding, int sn, bool unique)
{
    if (!skill_list_number_listed(sn))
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

namespace {

// Old affect bits of classic area files and the spells they stand for.
struct AffectSpell {
    int64_t bit;
    const char* spell;
};
// The null spell in the last row ends the loop in op_bits, so that row must stay last. Bits
// 0x1000000000 and 0x8000000000 have no row and do nothing.
const AffectSpell affect_spell_table[] = {
    {0x1, "blindness"},           {0x2, "invisibility"},       {0x4, "detect evil"},
    {0x8, "detect invis"},        {0x10, "detect magic"},      {0x20, "detect hidden"},
    {0x40, "detect good"},        {0x80, "sanctuary"},         {0x100, "faerie fire"},
    {0x200, "infravision"},       {0x400, "curse"},            {0x800, "farsight"},
    {0x1000, "poison"},           {0x2000, "protection evil"}, {0x4000, "protection good"},
    {0x8000, "sneak"},            {0x10000, "hide"},           {0x20000, "sleep"},
    {0x40000, "charm person"},    {0x80000, "fly"},            {0x100000, "pass door"},
    {0x200000, "haste"},          {0x400000, "calm"},          {0x800000, "plague"},
    {0x1000000, "weaken"},        {0x2000000, "dark vision"},  {0x4000000, "berserk"},
    {0x8000000, "swim"},          {0x10000000, "regeneration"}, {0x20000000, "slow"},
    {0x40000000, "masquerade"},   {0x80000000, "fancy"},       {0x100000000, "petrifaction"},
    {0x200000000, "crystal mind"}, {0x400000000, "prayer otini"}, {0x800000000, "prayer norhat"},
    {0x2000000000, "beastspite"}, {0x4000000000, "mana transfusion"}, {0x10000000000, "scent"},
    {0, nullptr},
};

} // namespace

// Joins both words into one mask before the table is searched: a high word of 0x1 becomes
// 0x100000000, "petrifaction". The shift is done unsigned so that a set top bit cannot overflow a
// signed value.
void SKILL_LIST::op_bits(bool adding, int64_t low_bits, int64_t high_bits, bool unique)
{
    // The high word holds the bits above the 32nd.
    const int64_t bits = low_bits | int64_t(uint64_t(high_bits) << 32);
    if (!bits)
        return;
    for (const AffectSpell* row = affect_spell_table; row->spell; ++row)
        if (bits & row->bit)
            op_sn(adding, skill_index(nullptr, row->spell, false), unique);
}

int SKILL_LIST::find(int sn) const
{
    for (int i = 0; i < size(); ++i)
        if (skills[i] == sn)
            return i;
    return -1;
}

// With a base, the skills missing from this list come first with '-', then those the base lacks.
// Base fly, haste against haste, slow gives "-fly slow"; add(true, ...) on a copy of the base then
// yields the same skills. Differences in order or in repeated entries are not recorded.
void SKILL_LIST::to_text(bool russian, char* out, size_t size, const SKILL_LIST* base) const
{
    if (!size)
        return;
    out[0] = '\0';
    // Once a unit does not fit, no later one is written either, so that what
    // is written reads back as a list cut at its end rather than one with
    // gaps.
    char* at = out;
    if (base)
        for (int sn : base->skills)
            if (at && find(sn) < 0)
                at = append_skill_name(russian, out, at, size, sn, '-');
    for (int sn : skills)
        if (at && (!base || base->find(sn) < 0))
            at = append_skill_name(russian, out, at, size, sn, '\0');
    // Also reached when the list equals its base or the first name did not fit. add() takes "0" as
    // no change; it needs two bytes with its end.
    if (!out[0] && size > 1)
        strcpy(out, "0");
}
