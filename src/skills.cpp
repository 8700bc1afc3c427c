/*
 * Holds the live skill and group tables and completes them at boot. init_skill_table reads the
 * tuning file, gives rows and groups their numbers, derives superclass flags, then replaces summed
 * prices and checks the groups; the last two steps follow pointers to the number variables, so
 * numbering must come first. While the game runs, tuned_damage scales damage by the factors read,
 * and save_skill_tuning writes them back in the form the reader expects. The remaining functions
 * answer small questions about rows, classes and forms, with a neutral answer for numbers outside
 * the table.
 */
#include "skills.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "classes.h"
#include "forms.h"
#include "druid_spells.h"
#include "illusion_spells.h"
#include "necro_spells.h"
#include "ninja_spells.h"
#include "breath_spells.h"
#include "cure_spells.h"
#include "harm_spells.h"
#include "gateway_spells.h"
#include "info_spells.h"
#include "making_spells.h"
#include "transport_spells.h"
#include "paladin_spells.h"
#include "protect_spells.h"
#include "platform/files.h"
#include "spell_classes.h"
#include "strutil.h"
#include "tables.h"
#include "wizard_spells.h"

#include "act.h"
#include "character.h"
#include "comm.h"
#include "lookup.h"
#include "mem.h"
#include "util.h"

// Rows by skill number. Each row's spell object is bound here, at compile
// time; nothing registers spells while the server runs.
constinit SKILL_ENTRY skill_table[MAX_SKILL] = {
    /* 0 */ {.name = "reserved", .rus_name = "reserved", .declined = "reserved", .ratings = {-3, -3, -3, -3}},
#include "skill_rows.inc"
    /* 416 */ {.rus_name = nullptr, .declined = nullptr, .description = nullptr, .ratings = {-3, -3, -3, -3}},
    /* 417 */
    {.rus_name = nullptr, .declined = nullptr, .description = nullptr, .levels = {}, .ratings = {},
     .min_position = 0, .noun = nullptr, .wear_off = nullptr, .wear_off_room = nullptr, .obj_wear_off = nullptr,
     .short_name = nullptr, .rus_short_name = nullptr, .tuning = {}},
};

// Row k is group -k; rows 58..71 stay empty.
SKILL_GROUP_ENTRY skill_group_table[SKILL_GROUP_COUNT] = {
    /* 0 */ {.name = "reserved", .rus_name = "reserved", .declined = "reserved", .ratings = {-3, -3, -3, -3},
             .flags = SKILL_NO_GAIN},
#include "skill_group_rows.inc"
};


namespace {

// The flag only picks the wording; both cases end the process.
[[noreturn]] void price_sum_fault(const char* name, int column, uint64_t flags)
{
    char text[256];
    snprintf(text, sizeof text,
             (flags & SKILL_NO_GAIN) ? "SKILL_NO_GAIN skill in PRICE_SUM group. [%s,%d]"
                                     : "Bad skill price in PRICE_SUM group. [%s,%d]",
             name ? name : "", column);
    fatal_exit(text);
}

// Blanks, then one number in the C locale's form whatever the process's
// locale; null when there is none.
const char* read_factor(const char* p, double& value)
{
    // std::from_chars does not skip leading blanks itself, so they are passed over here.
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* end = p + strlen(p);
    auto [next, error] = std::from_chars(p, end, value);
    return error == std::errc() ? next : nullptr;
}

// Without a file the factors stay as the rows have them, 1.0 by default. A line is four numbers
// and then the skill's name, blanks included and unquoted.
void read_skill_tuning(SKILL_ENTRY* rows, int row_count, const char* tuning_file)
{
    FILE* file = fopen(tuning_file, "rb");
    if (!file)
        return;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, file)) >= 0) {
        // Only the line end goes; the last line may have none.
        if (length > 0 && line[length - 1] == '\n') {
            line[--length] = '\0';
            if (length > 0 && line[length - 1] == '\r')
                line[--length] = '\0';
        }
        if (!*skip_blanks(line))
            continue;
        double factors[4];
        const char* p = line;
        // The first number that cannot be read leaves p null; the tests below then pass over the
        // line's name and end in the fatal branch.
        for (double& factor : factors)
            if (p && !(p = read_factor(p, factor)))
                break;
        if (p)
            p = skip_blanks(p);
        // A '.' in place of the name ends the data, as in the "0 0 0 0 ." line that
        // save_skill_tuning puts last.
        if (p && *p == '.')
            break;
        const int sn = p ? skill_index(rows, row_count, nullptr, p, false) : -1;
        if (sn < 0) {
            free(line);
            fclose(file);
            fatal_exit("Bad skill in gsn.txt");
        }
        // The file gives level 40 first, the row keeps level 101 first. "0.8 1.2 1 1 fireball"
        // stores 0.8 in tuning[1] and 1.2 in tuning[0].
        rows[sn].tuning[TUNING_40] = factors[0];
        rows[sn].tuning[TUNING_101] = factors[1];
        rows[sn].tuning[TUNING_SUPER_40] = factors[2];
        rows[sn].tuning[TUNING_SUPER_101] = factors[3];
    }
    free(line);
    fclose(file);
}

// A superclass skill: marked for a superclass and for no mobile class.
bool superclass_row(uint64_t flags, uint64_t high_flags)
{
    return (high_flags & SKILL_SUPERCLASS_MARKERS) && !(flags & SKILL_MOBILE_CLASS_BITS);
}

// Looks at the group's own members only, not into groups inside it. The bound of 100 is the size
// of the members array.
bool holds_directly(const SKILL_GROUP_ENTRY& group, int number)
{
    for (int i = 0; i < 100 && group.members[i]; ++i)
        if (*group.members[i] == number)
            return true;
    return false;
}

// Compares members by the values of their number variables. Before numbering these are all 0 and
// any two would pass for a double, so this runs after both numbering loops.
void check_members(const SKILL_GROUP_ENTRY* groups, int group_count, const SKILL_GROUP_ENTRY& group)
{
    int count = 0;
    while (count < 100 && group.members[count])
        ++count;
    // All 100 slots in use leaves no room for the null that ends the list.
    if (count == 100)
        fatal_exit("Terminator in group not found");
    for (int i = 0; i < count; ++i) {
        const int first = *group.members[i];
        for (int j = i + 1; j < count; ++j) {
            const int second = *group.members[j];
            if (first == second)
                fatal_exit("Double item in group");
            if (first > 0 && second < 0 && -second < group_count && holds_directly(groups[-second], first))
                fatal_exit("Double item in nested group");
        }
    }
}

// Leaves a band of 0.001 around 1 for rounding. A factor of 1.0005 therefore counts as 1, and a
// row with four such factors is not saved.
bool untuned(double factor)
{
    return factor >= 0.999 && factor <= 1.001;
}

// "%lf" in the C locale: six decimals.
void put_factor(std::string& out, double value)
{
    char text[64];
    // If the number does not fit the buffer, the range appended is empty.
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    out.append(text, error == std::errc() ? end : text);
}

} // namespace

// Recurses through nested groups down to positive prices: members at 3 and 4 and a subgroup at 5
// make 12. A member not open to the column's class has no positive price and ends the process.
// Only priced rows stop the descent, so summed groups must not contain each other in a circle.
int group_price_sum(const SKILL_ENTRY* rows, const SKILL_GROUP_ENTRY* groups, int number, int column)
{
    if (number >= 0) {
        const SKILL_ENTRY& row = rows[number];
        if (row.ratings[column] > 0)
            return row.ratings[column];
        price_sum_fault(row.name, column, row.flags);
    }
    const SKILL_GROUP_ENTRY& group = groups[-number];
    const int rating = group.ratings[column];
    if (rating > 0)
        return rating;
    if (rating != PRICE_SUM)
        price_sum_fault(group.name, column, group.flags);
    int sum = 0;
    for (int i = 0; i < 100 && group.members[i]; ++i)
        sum += group_price_sum(rows, groups, *group.members[i], column);
    return sum;
}

int group_price_sum(int number, int column)
{
    return group_price_sum(skill_table, skill_group_table, number, column);
}

// Flags are derived in the first pass over the rows; the exception for "charge" has to follow it,
// since that pass can set SKILL_NOT_EVIL.
void init_skill_table(SKILL_ENTRY* rows, int row_count, SKILL_GROUP_ENTRY* groups, int group_count,
                      const char* tuning_file)
{
    read_skill_tuning(rows, row_count, tuning_file);

    for (int sn = 0; sn < row_count; ++sn) {
        SKILL_ENTRY& row = rows[sn];
        if (row.number)
            *row.number = sn;
        if (superclass_row(row.flags, row.high_flags)) {
            row.flags |= SKILL_SUPERCLASS;
            // Puts the high word above the low one to match the 64-bit markers: SKILL_PALADIN,
            // 0x8, becomes 0x800000000. A row marked for several superclasses gathers the
            // alignment bits of each.
            const uint64_t both_words = row.flags | (row.high_flags << 32);
            for (const SUPERCLASS_TYPE& superclass : superclass_table)
                if (both_words & uint64_t(superclass.marker))
                    row.flags |= uint64_t(superclass.skill_flags) & SKILL_ALIGNMENT_BITS;
        }
        // The place flags only say where an object is looked for, so they need TAR_OBJ beside
        // them.
        if ((row.target & TAR_OBJ_PLACES) && !(row.target & TAR_OBJ))
            fatal_exit("TAR_OBJ target flag missed");
    }
    // The paladin's marker must not keep evil knights from their charge.
    for (int sn = 0; sn < row_count; ++sn)
        if (rows[sn].name && !strcmp(rows[sn].name, "charge"))
            rows[sn].flags &= ~SKILL_NOT_EVIL;

    // All groups are numbered before any is summed, because a group may contain one from a later
    // row. Row 12 stores -12.
    for (int k = 0; k < group_count; ++k) {
        SKILL_GROUP_ENTRY& group = groups[k];
        if (group.number)
            *group.number = -k;
        if (superclass_row(group.flags, group.high_flags))
            group.flags |= SKILL_SUPERCLASS;
    }
    for (int k = 0; k < group_count; ++k) {
        SKILL_GROUP_ENTRY& group = groups[k];
        for (int column = 0; column < 4; ++column) {
            // The sum overwrites PRICE_SUM, so a later group containing this one takes the
            // finished price. The flag keeps the fact that it was computed.
            if (group.ratings[column] == PRICE_SUM) {
                group.ratings[column] = group_price_sum(rows, groups, -k, column);
                group.flags |= SKILL_PRICE_SUMMED;
            }
        }
        check_members(groups, group_count, group);
    }
}

void init_skill_table()
{
    init_skill_table(skill_table, MAX_SKILL, skill_group_table, SKILL_GROUP_COUNT, SKILL_TUNING_FILE);
}

// Composes the whole text before opening the output. Rows are written up to the first unnamed one,
// and only those with at least one factor away from 1.
bool save_skill_tuning(const SKILL_ENTRY* rows, int row_count, const char* tuning_file)
{
    std::string text;
    for (int sn = 1; sn < row_count && rows[sn].name; ++sn) {
        const double* f = rows[sn].tuning;
        if (std::all_of(f, f + 4, untuned))
            continue;
        // Must stay in the order in which read_skill_tuning fills its four factors.
        for (int slot : {TUNING_40, TUNING_101, TUNING_SUPER_40, TUNING_SUPER_101}) {
            put_factor(text, f[slot]);
            text += ' ';
        }
        text += rows[sn].name;
        text += '\n';
    }
    text += "0 0 0 0 .\n";
    ReplacementFile file(tuning_file);
    FILE* out = file.stream();
    // A short write counts as failure and is never committed. EIO stands in when the file object
    // has no error code to report.
    if (!out || fwrite(text.data(), 1, text.size(), out) != text.size() || !file.commit()) {
        log_warning("Save_skill_tuning: cannot write %s: %s.", tuning_file, strerror(file.error() ? file.error() : EIO));
        return false;
    }
    return true;
}

void save_skill_tuning()
{
    save_skill_tuning(skill_table, MAX_SKILL, SKILL_TUNING_FILE);
}

// A straight line through levels 40 and 101, 61 levels apart. With 1.0 and 1.61, level 70 gives
// 1.3; levels outside the span continue the line, so level 1 gives 0.61. The product is taken in
// double before the division, so no fraction is lost.
double tuning_factor(double f40, double f101, int level)
{
    return f40 + (f101 - f40) * (level - 40) / 61;
}

// Rounds to the nearest whole: 10 at factor 1.25 is 12.5 and becomes 13. Zero and negative damage
// pass unchanged, as does damage from a number outside the table.
int tuned_damage(int sn, int damage, int level, bool superclass_effects)
{
    if (sn < 1 || sn >= MAX_SKILL)
        return damage;
    const double* f = skill_table[sn].tuning;
    const double factor = superclass_effects ? tuning_factor(f[TUNING_SUPER_40], f[TUNING_SUPER_101], level)
                                             : tuning_factor(f[TUNING_40], f[TUNING_101], level);
    if (damage <= 0)
        return damage;
    const int tuned = int(damage * factor + 0.5);
    return std::max(tuned, 1);
}

const char* skill_short_name(int sn, bool russian)
{
    if (sn < 0 || sn >= MAX_SKILL)
        return "";
    const char* name = russian ? skill_table[sn].rus_short_name : skill_table[sn].short_name;
    // The last row of the table has null labels.
    return name ? name : "";
}

int skill_prompt_bits(int sn)
{
    return sn < 0 || sn >= MAX_SKILL ? 0 : skill_table[sn].prompt_bits;
}

int player_class(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata)
        return CLASS_NONE;
    return ch->pcdata->char_class;
}

// A value outside the four classes is stored as CLASS_NONE; 7 becomes -1.
void set_player_class(CHAR_DATA* ch, int char_class)
{
    if (!ch || !ch->pcdata)
        return;
    ch->pcdata->char_class = char_class < CLASS_MAGE || char_class > CLASS_WARRIOR ? CLASS_NONE : char_class;
}

bool is_prime_stat(CHAR_DATA* ch, int stat)
{
    if (!ch)
        return false;
    // Mobiles are judged by their act bits, players by every class has_class grants them.
    if (ch->is_npc()) {
        return (stat == STAT_INT && (ch->act & ACT_MAGE)) || (stat == STAT_WIS && (ch->act & ACT_CLERIC)) ||
               (stat == STAT_DEX && (ch->act & ACT_THIEF)) || (stat == STAT_STR && (ch->act & ACT_WARRIOR));
    }
    for (int c = 0; c < CLASS_COUNT; ++c)
        if (class_table[c].prime_stat == stat && has_class(ch, c))
            return true;
    return false;
}

int form_first_skill(CHAR_DATA* ch)
{
    const TRANSMUTTER_FORM* form = get_char_form(ch);
    // The form points to its skill number rather than holding it, so the value is read at each
    // call and is meaningful only after init_skill_table.
    return form ? *form->form_skill : gsn_hand_to_hand;
}


// Copies the rows as they are, pointers included. The texts and number variables they point to are
// not saved, so a changed gsn_ variable stays changed.
SkillTableSnapshot::SkillTableSnapshot()
    : saved_(new SKILL_ENTRY[MAX_SKILL]), saved_groups_(new SKILL_GROUP_ENTRY[SKILL_GROUP_COUNT])
{
    std::copy(skill_table, skill_table + MAX_SKILL, saved_);
    std::copy(skill_group_table, skill_group_table + SKILL_GROUP_COUNT, saved_groups_);
}

// Writes back both tables whole. Snapshots that overlap must go in reverse order of creation, or
// the older state is overwritten by the newer.
SkillTableSnapshot::~SkillTableSnapshot()
{
    std::copy(saved_, saved_ + MAX_SKILL, skill_table);
    std::copy(saved_groups_, saved_groups_ + SKILL_GROUP_COUNT, skill_group_table);
    delete[] saved_;
    delete[] saved_groups_;
}

int skill_number(const char* english)
{
    // Starts at 1, which leaves 0 free to mean not found, and stops at the first unnamed row.
    for (int sn = 1; sn < MAX_SKILL && skill_table[sn].name; ++sn)
        if (!text_differs(skill_table[sn].name, english))
            return sn;
    return 0;
}
