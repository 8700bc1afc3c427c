// Name lookups.
#include "lookup.h"

#include <cstring>

#include "character.h"
#include "codepage.h"
#include "flags.h"
#include "grammar.h"
#include "keywords.h"
#include "memory/clsmanager.h"
#include "materials.h"
#include "mem.h"
#include "skills.h"
#include "std/string.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"
#include "wiznet.h"

namespace {

// Counts the closing NUL, so a prepared word holds at most 1023 bytes.
constexpr size_t LOOKUP_WORD_SIZE = 1024;

bool is_cyrillic(char c)
{
    // The cast matters where plain char is signed: bytes from 0xC0 up would be negative there and
    // the test would never hold.
    return static_cast<unsigned char>(c) >= 0xC0;
}

// The text begins the name; a missing name begins with nothing.
bool begins(const char* text, const char* name)
{
    return text && name && !prefix_differs(text, name);
}

// The first letters are compared before the rest; an empty text finds
// nothing.
bool first_letter_prefix(const char* text, const char* name)
{
    if (!text || !*text || !name || lower_char(*text) != lower_char(*name))
        return false;
    return begins(text, name);
}

// Each blank-separated word of text is a prefix of the word of name in the
// same place. *exact: every word of name was given in full.
bool word_prefix_matches(const char* text, const char* name, bool* exact)
{
    *exact = false;
    if (!name || !*name)
        return false;
    const char* t = skip_blanks(text);
    const char* n = name;
    if (!*t)
        return false;
    // "ma mi" matches "magic missile", but whole turns false because the rest of each word is
    // skipped. "magic" alone also matches and leaves whole true, yet *exact stays false since n
    // still stands at "missile".
    bool whole = true;
    while (*t) {
        if (!*n)
            return false; // more words typed than the name has
        while (*t && !is_blank(*t)) {
            if (!*n || *n == ' ' || lower_char(*t) != lower_char(*n))
                return false;
            ++t;
            ++n;
        }
        if (*n && *n != ' ') {
            whole = false;
            while (*n && *n != ' ')
                ++n;
        }
        t = skip_blanks(t);
        while (*n == ' ')
            ++n;
    }
    *exact = whole && !*n;
    return true;
}

// The lookup shared by skills, spells and groups: rows 0..count-1 named by
// name_of (null ends the table, "" skips the row).
template <typename NameOf>
int word_lookup(CHAR_DATA* ch, const char* text, bool first_match, int count, NameOf name_of)
{
    if (!text || !*text)
        return -1;
    char word[LOOKUP_WORD_SIZE];
    // The language is known only after the word is prepared, and it picks the name column for the
    // whole scan. A text of blanks alone gives an empty word, which matches no row, so the result
    // is -1.
    const bool russian = prepare_lookup_word(ch, skip_blanks(text), word);
    int first = -1;
    for (int i = 0; i < count; ++i) {
        const char* name = name_of(i, russian);
        if (!name)
            break;
        bool exact;
        if (!*name || !word_prefix_matches(word, name, &exact))
            continue;
        // Unless first_match is set, a mere abbreviation doesn't end the scan: a later row given
        // in full wins over an earlier row that only begins with the text. Without a full match
        // the earliest abbreviation is returned.
        if (first_match || exact)
            return i;
        if (first < 0)
            first = i;
    }
    return first;
}

// A null name is treated as empty text. The buffer belongs to the caller, and both callers here
// give it GRAM_TEXT_SIZE bytes.
const char* nominative(char* out, const char* declinable)
{
    return gram_string(out, declinable ? declinable : "", 'i');
}

// The Russian part of a clan's display name: the text after "{P" up to the
// next "{P", without the other colour codes.
void russian_part(const char* display, char* out, size_t size)
{
    // "{Wab{Pcd{Re{Pf" gives "cde": copying starts after the first "{P", "{R" is dropped as a
    // pair, and the second "{P" ends it. Without any "{P" the result is empty. The size must be at
    // least 1, as the NUL is written in every case.
    size_t length = 0;
    const char* p = display ? strstr(display, "{P") : nullptr;
    if (p) {
        for (p += 2; *p && length + 1 < size; ++p) {
            if (*p == '{' && p[1]) {
                if (p[1] == 'P')
                    break;
                ++p;
                continue;
            }
            out[length++] = *p;
        }
    }
    out[length] = '\0';
}

void set_text(char*& field, const char* text)
{
    // The old string is released before the new one is copied, so text must not point into the
    // field's own old string.
    release_string(field);
    field = dup_string(text);
}

// The caller chooses the answer for an unknown name: item types use -1, while position, sex and
// size fall back to an ordinary value, so their callers can't tell a wrong word from that value.
int flag_row_value(const FLAG_TABLE& table, const char* text, int none)
{
    const FLAG_ROW* row = table.row_by_name(text, false);
    return row ? int(row->value) : none;
}

} // namespace

// The buffer out must hold LOOKUP_WORD_SIZE bytes, since that size is assumed and not passed. A
// null text is taken as empty and gives false.
bool prepare_lookup_word(CHAR_DATA* ch, const char* text, char* out)
{
    if (!text)
        text = "";
    // Longer text is cut, leaving the last byte for the NUL.
    size_t length = strnlen(text, LOOKUP_WORD_SIZE - 1);
    memcpy(out, text, length);
    out[length] = '\0';
    // The layout is corrected before the language test, because the correction may change the
    // letters that the test and the later comparison look at.
    correct_layout(ch, out);
    lower_string(out);
    return is_cyrillic(out[0]);
}

AREA_DATA* find_area_by_name(const char* name)
{
    if (!name || !*name)
        return nullptr;
    const String words(name);
    char russian[GRAM_TEXT_SIZE];
    // Both names of an area are tried before the next area, so list order decides between two
    // matches, whichever language they are in.
    for (AREA_DATA* area = area_first; area; area = area->next) {
        if (string_matches_keywords(words, String(area->name ? area->name : "")))
            return area;
        if (name_matches_keywords(name, nominative(russian, area->rus_name)))
            return area;
    }
    return nullptr;
}

int attack_type_index(const char* text)
{
    for (int i = 0; i < ATTACK_TYPE_COUNT; ++i)
        if (first_letter_prefix(text, attack_table[i].name))
            return i;
    // An unknown name gives row 0, the same answer as a match on that row.
    return 0;
}

CLAN_DATA* clan_by_name(const char* text)
{
    if (!text || !*text)
        return nullptr;
    char russian[LOOKUP_WORD_SIZE];
    for (CLAN_DATA* clan = clan_first; clan; clan = clan->next) {
        if (begins(text, clan->name))
            return clan;
        russian_part(clan->who_name, russian, sizeof russian);
        // A clan whose display name has no "{P" part can be found only by its plain name.
        if (*russian && begins(text, russian))
            return clan;
    }
    return nullptr;
}

CLANPLR_DATA* clan_member_by_name(const char* name, CLAN_DATA* clan)
{
    if (!name || !*name || !clan)
        return nullptr;
    // Either the member's name or the short description may match, and neither may be abbreviated,
    // unlike the clan's own name.
    for (CLANPLR_DATA* member = clan->members; member; member = member->next)
        if (!text_differs(name, member->name.c_str()) || !text_differs(name, member->short_descr.c_str()))
            return member;
    return nullptr;
}

CLAN_DATA* clan_of_char(CHAR_DATA* ch)
{
    // Null, mobiles and players without a clan all get the same shared record, so the result needs
    // no null test, but a change to it would show for all of them.
    if (ch && !ch->is_npc() && ch->pcdata && ch->pcdata->clan)
        return ch->pcdata->clan;
    // Made once and kept: characters hold on to it like to a real clan.
    static CLAN_DATA* const no_clan = [] {
        CLAN_DATA* clan = NEW_RECORD CLAN_DATA;
        set_text(clan->who_name, "[          ]");
        // The rooms are read on the first call that needs this record and not again, so altar_room
        // and temple_room must be set before then.
        clan->altar_room = altar_room;
        clan->recall_room = temple_room;
        return clan;
    }();
    return no_clan;
}

int class_index(const char* text)
{
    if (!text || !*text)
        return -1;
    // The first byte alone picks the column to search; the text is used as typed, without the
    // layout correction that skill lookups make.
    const bool russian = is_cyrillic(*text);
    for (int i = 0; i < CLASS_COUNT; ++i)
        if (begins(text, russian ? class_table[i].rus_name : class_table[i].name))
            return i;
    return -1;
}

const CodePage* codepage_by_name(const char* text)
{
    if (!text || !*text)
        return nullptr;
    for (const CodePage& page : codepage_table)
        if (begins(text, page.name))
            return &page;
    return nullptr;
}

int direction_index(const char* text)
{
    if (!text || !*text)
        return -1;
    // Table order settles abbreviations that fit several directions: the earliest row wins.
    for (int i = 0; i < DIRECTION_COUNT; ++i)
        if (begins(text, direction_names[i]))
            return i;
    return -1;
}

HELP_DATA* help_by_keywords(const char* text)
{
    if (!text)
        return nullptr;
    // The words joined by single blanks, as the keyword lists are written.
    char joined[LOOKUP_WORD_SIZE];
    size_t length = 0;
    // "  magic   missile " becomes "magic missile": leading blanks are skipped, a run of blanks
    // adds one space, and a trailing run adds none. Each pass adds at most one byte, so the bound
    // leaves room for the NUL.
    for (const char* p = skip_blanks(text); *p && length + 1 < sizeof joined;) {
        if (is_blank(*p)) {
            p = skip_blanks(p);
            if (*p)
                joined[length++] = ' ';
            continue;
        }
        joined[length++] = *p++;
    }
    joined[length] = '\0';
    // Text made only of blanks ends here and never reaches the keyword comparison.
    if (!length)
        return nullptr;
    const String words(joined);
    for (HELP_DATA* help = help_first; help; help = help->next)
        if (string_matches_keywords(words, String(help->keyword ? help->keyword : "")))
            return help;
    return nullptr;
}

int item_type_by_name(const char* text)
{
    return flag_row_value(item_type_table, text, -1);
}

int position_by_name(const char* text)
{
    return flag_row_value(position_table, text, POS_STANDING);
}

int sex_by_name(const char* text)
{
    return flag_row_value(sex_table, text, SEX_MALE);
}

int size_by_name(const char* text)
{
    return flag_row_value(size_table, text, 2); // medium
}

int liq_lookup(const char* text)
{
    for (int i = 0; i < LIQUID_COUNT; ++i)
        if (first_letter_prefix(text, liquid_table[i].name))
            return i;
    return -1;
}

int material_index(const char* text)
{
    if (!text || !*text)
        return 0;
    // Both names of a row are tried, so the language needn't be known; a row without one of the
    // names can still match by the other.
    for (int i = 0; i < MATERIAL_COUNT; ++i)
        if (begins(text, material_table[i].name) || begins(text, material_table[i].rus_name))
            return i;
    return 0;
}

int material_flags(OBJ_DATA* obj)
{
    if (!obj || !obj->prototype)
        return 0;
    // An unknown material gives index 0 and never a negative one, so the table can be indexed
    // without a check. Such an object gets the flags of row 0.
    return material_table[material_index(obj->prototype->material)].flags;
}

int penalty_index(const char* name)
{
    if (!name || !*name)
        return -1;
    // The name must be given in full; abbreviations aren't accepted here.
    for (int i = 0; i < PENALTY_COUNT; ++i)
        if (!text_differs(name, penalty_table[i].name))
            return i;
    return -1;
}

RACE_DATA* race_by_name(const char* text, bool pc_only)
{
    if (!text || !*text)
        return nullptr;
    const bool russian = is_cyrillic(*text);
    char name[GRAM_TEXT_SIZE];
    for (RACE_DATA* race : race_list) {
        if ((pc_only && !race->pc_race))
            continue;
        // Russian race names are stored in declinable form, so the nominative is built in the
        // buffer for each race before comparing.
        if (begins(text, russian ? nominative(name, race->rus_name) : race->name))
            return race;
    }
    return nullptr;
}

int skill_index(const SKILL_ENTRY* rows, int row_count, CHAR_DATA* ch, const char* text, bool first_match)
{
    return word_lookup(ch, text, first_match, row_count, [rows](int sn, bool russian) -> const char* {
        const SKILL_ENTRY& row = rows[sn];
        if (!row.name)
            return nullptr;
        const char* name = russian ? row.rus_name : row.name;
        // A row without a name in the chosen language becomes "", which skips it. Passing null on
        // would end the whole search at that row.
        return name ? name : "";
    });
}

int skill_index(CHAR_DATA* ch, const char* text, bool first_match)
{
    return skill_index(skill_table, MAX_SKILL, ch, text, first_match);
}

int spell_index(CHAR_DATA* ch, const char* text)
{
    return word_lookup(ch, text, false, MAX_SKILL, [](int sn, bool russian) -> const char* {
        const SKILL_ENTRY& row = skill_table[sn];
        if (!row.name)
            return nullptr;
        const char* name = russian ? row.rus_name : row.name;
        // Skills that aren't spells also become "", so they are passed over and the spells after
        // them are still reached.
        return name && (row.flags & SKILL_SPELL) ? name : "";
    });
}

int skill_group_index(CHAR_DATA* ch, const char* text)
{
    return word_lookup(ch, text, false, SKILL_GROUP_COUNT, [](int row, bool russian) -> const char* {
        const SKILL_GROUP_ENTRY& group = skill_group_table[row];
        if (!group.name)
            return nullptr;
        return russian ? group.rus_name : group.name;
    });
}

int64_t weapon_flag_by_name(const char* text)
{
    // "poisoned", where the weapon flag table says "poison": scripts and
    // older files use this word.
    static constexpr struct {
        const char* name;
        int64_t bit;
    } weapon_flags[] = {
        {"flaming", 0x1},     {"frost", 0x2},      {"vampiric", 0x4},   {"sharp", 0x8},
        {"vorpal", 0x10},     {"twohands", 0x20},  {"shocking", 0x40},  {"poisoned", 0x80},
        {"voice", 0x100},     {"corrosive", 0x200}, {"throwing", 0x400},
    };
    if (!text || !*text)
        return 0;
    // Names are compared whole, and the result is the bit itself: "sharp" gives 0x8, not its place
    // in the list. No match gives 0, which sets no flag.
    for (const auto& flag : weapon_flags)
        if (!text_differs(text, flag.name))
            return flag.bit;
    return 0;
}

int weapon_class_index(const char* text)
{
    if (!text || !*text)
        return -1;
    const bool russian = is_cyrillic(*text);
    // The rows end at one with a null name. The answer is the row's value, which needn't equal its
    // position in the table.
    for (const FLAG_ROW* row = weapon_class_table.rows; row->name; ++row)
        if (begins(text, russian ? row->russian_name : row->name))
            return int(row->value);
    return -1;
}

int wiznet_index(const char* text)
{
    for (int i = 0; i < WIZNET_CHANNEL_COUNT; ++i)
        if (first_letter_prefix(text, wiznet_table[i].name))
            return i;
    return -1;
}

// Returns a pointer to one slot's whole row of best_affects, not a copy.
const BEST_AFFECT (*wear_stats_table(int64_t wear_flags))[BEST_AFFECT_LOCATIONS]
{
    // Wear bits in the order they are tested, with the slot of each in
    // best_affects; tail (bit 15) comes before float (bit 16) here, while
    // the slots keep float first.
    static constexpr struct {
        int64_t bit;
        int slot;
    } order[BEST_AFFECT_SLOTS] = {
        {0x2, 0},     {0x4, 1},    {0x8, 2},    {0x10, 3},   {0x20, 4},   {0x40, 5},
        {0x80, 6},    {0x100, 7},  {0x200, 8},  {0x400, 9},  {0x800, 10}, {0x1000, 11},
        {0x2000, 12}, {0x4000, 13}, {0x8000, 15}, {0x10000, 14},
    };
    // Only the first bit found counts. With 0x18000 both tail and float are set, 0x8000 is tested
    // first, and the answer is slot 15. Bit 0x1 isn't listed, so flags holding it alone give null.
    for (const auto& wear : order)
        if (wear_flags & wear.bit)
            return best_affects[wear.slot];
    return nullptr;
}

CHAR_DATA* find_questmaster(CHAR_DATA* ch)
{
    return find_feature_mobile(ch, &feature_questmaster);
}
