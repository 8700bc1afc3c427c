// Affect values as shown, and affect records in player, pet and classic
// object files.
#include <cstdlib>
#include <cstring>

#include "affects.h"
#include "character.h"
#include "comm.h"
#include "grammar.h"
#include "fin.h"
#include "fout.h"
#include "flags.h"
#include "fread.h"
#include "lookup.h"
#include "mem.h"
#include "service_standins.h"
#include "skill_list.h"
#include "skills.h"
#include "util.h"

namespace {

// A null viewer counts as an English reader, so the callers can pass viewer through without a
// check of their own.
bool viewer_russian(CHAR_DATA* viewer)
{
    return viewer && is_russian(viewer);
}


// By exact name; -1 when no row has it.
int skill_by_exact_name(const char* name)
{
    // The search starts at 1, so row 0 is never returned and callers can treat any result of 0 or
    // less as not found. Rows without a name are stepped over before strcmp sees them.
    for (int sn = 1; sn < MAX_SKILL; ++sn)
        if (skill_table[sn].name && !strcmp(skill_table[sn].name, name))
            return sn;
    return -1;
}

// True for armour class (17) and the whole saving throw range 20..24. fread_affect flips the
// modifier's sign for these in files below version 32.
bool negated_in_old_files(int apply)
{
    return apply == APPLY_AC || (apply >= APPLY_SAVES && apply <= APPLY_SAVING_SPELL);
}

// Builds the permanent, type-0 record that the object readers below push. Type 0 makes each such
// record a group of its own, and the duration of -1 marks it permanent.
AFFECT nature_record(int level, int apply, int modifier, uint64_t bits)
{
    AFFECT af;
    af.type = 0;
    af.origin = AFFECT_FROM_NATURE;
    af.duration = -1;
    af.level = level;
    af.apply = apply;
    af.modifier = modifier;
    af.bitvector = bits;
    return af;
}

// Duplicate guard of the "Affect" lines since the last restart: object-flag
// groups of origin nature are saved once per wearer but must load once.
uint64_t nature_bits_seen = 0;
// The skill whose object-flag record was last dropped as a duplicate, or -1. While it is set,
// fread_affect also drops the other nature records of that skill, so a duplicate group goes as a
// whole.
int nature_skill_skipped = -1;

// The array order must follow the AFFECT_FROM_* bits: entry i names bit 1 << i, so 0x4000, bit 14,
// gives "equipment". With several bits set the lowest one wins, and with none of the twenty the
// result is "none".
const char* origin_name(int origin)
{
    static const char* const names[] = {"unknown", "spell",  "wand",  "staff",     "scroll",
                                        "food",    "pill",   "potion", "drink",    "secondary",
                                        "room",    "hit",    "skill", "raceskill", "equipment",
                                        "nature",  "quest",  "rune",  "script",    "bio"};
    for (int i = 0; i < int(sizeof names / sizeof names[0]); ++i)
        if (origin & (1 << i))
            return names[i];
    return "none";
}

// Object flags only the game itself sets; immortals alone see them.
uint64_t internal_object_flags()
{
    static const char* const names[] = {"blood_smell", "nopurge",  "death_smell", "had_timer", "steal_smell",
                                        "norandom",    "reboot_done", "no_resets", "auto",     "[affects_checking]",
                                        "countheap",   "noquest",  "for_sell",    "deleted",   "auto2",
                                        "log"};
    // Two flags are put in by value, the rest are looked up by name below.
    uint64_t mask = 0x800000000000ULL | 0x800000000000000ULL;
    for (const char* name : names) {
        const int64_t bits = extra_flag_table.value64_by_name(name);
        // A lookup that yields zero or a negative number adds nothing; a negative one cast to
        // unsigned would otherwise set a whole run of high bits.
        if (bits > 0)
            mask |= uint64_t(bits);
    }
    return mask;
}

// The one test behind both AFFECT_SHOW_ONLY_KINDS and AFFECT_SHOW_NO_KINDS, so the two views split
// the records between them without overlap: 1000 and 2001..2003 on one side, everything else on
// the other.
bool is_kind_record(int apply)
{
    return apply == APPLY_SPELL || (apply >= APPLY_RESIST_BITS && apply <= APPLY_VULN_BITS);
}

// Gives an empty string, not null, for a number outside the table or a row without a name, so the
// result can go straight into a format. A missing Russian name falls back to the English one.
const char* skill_name(bool russian, int sn)
{
    if (sn <= 0 || sn >= MAX_SKILL)
        return "";
    const SKILL_ENTRY& row = skill_table[sn];
    if (russian && row.rus_name && *row.rus_name)
        return row.rus_name;
    return row.name ? row.name : "";
}


// The affect table: five columns of twelve cells, each cell a duration
// slot, a colour and a six-letter name.
constexpr int TABLE_COLUMNS = 5;
constexpr int TABLE_ROWS = 12;
constexpr int TABLE_COLUMN_WIDTH = 14; // visible characters
// Rows 11 and 12 of the third column belong to the fixed names for pass door and fly, so freely
// placed spells must stop before them.
constexpr int SUPER_ROWS = 9;
constexpr uint64_t SKILL_SHOWN_AMONG_OTHER = SKILL_SPENT_BY_USE; // in the high flag word
// Must differ from -1, which show_table stores for a permanent affect, and from every count of
// pulses left.
constexpr int NOT_PRESENT = -2;

// A cell nobody fills keeps a blank four-character code and an empty name, so it still takes its
// full width in the row. Both arrays have one byte more than they show, for the terminator.
struct TableCell {
    char code[5] = "    ";
    char colour = 'D';
    char name[7] = "";
};

// Names the table shows whether or not the spell is on.
struct FixedName {
    int column, row; // 1-based
    const char* english;
    const char* russian;
};
const FixedName fixed_names[] = {
    {1, 1, "Sanc", "Свят"},     {1, 3, "Bless", "Благо"},   {1, 4, "P-shld", "З-щит"}, {1, 5, "Skin", "Кожа"},
    {1, 6, "Armor", "Броня"},   {1, 7, "Shield", "Щит"},    {1, 8, "Dust", "Вихрь"},   {1, 10, "Haste", "Спешка"},
    {1, 11, "Frenzy", "Ярость"}, {1, 12, "Giant", "Сила"},  {2, 1, "D-inv", "В-нев"},  {2, 2, "D-hide", "В-скр"},
    {2, 3, "Far", "Даль"},      {2, 4, "D-evil", "В-зло"},  {2, 5, "D-good", "В-добр"}, {2, 6, "D-mag", "В-маг"},
    {2, 7, "Infra", "Инфра"},   {2, 9, "Cloud", "Облако"}, {2, 10, "Inv", "Нев"},     {2, 11, "Sneak", "Крад"},
    {2, 12, "Hide", "Прятк"},   {3, 11, "Pass", "Сквозь"},  {3, 12, "Fly", "Полёт"},
};

// Spells with a cell of their own, in the order they take it.
struct Placement {
    const char* skill;
    int column, row;
};
// Order matters where spells share a cell: a later one that is present overwrites an earlier one.
// With both frenzy and holy rage on, cell 1,11 shows holy rage; masquerade likewise replaces hide
// in 2,12.
const Placement placements[] = {
    {"sanctuary", 1, 1},         {"bless", 1, 3},          {"protection shield", 1, 4}, {"stone skin", 1, 5},
    {"armor", 1, 6},             {"shield", 1, 7},         {"dust devil", 1, 8},        {"haste", 1, 10},
    {"giant strength", 1, 12},   {"detect invis", 2, 1},   {"detect hidden", 2, 2},     {"farsight", 2, 3},
    {"detect evil", 2, 4},       {"detect good", 2, 5},    {"detect magic", 2, 6},      {"infravision", 2, 7},
    {"magic cloud", 2, 9},       {"invisibility", 2, 10},  {"sneak", 2, 11},            {"hide", 2, 12},
    {"pass door", 3, 11},        {"fly", 3, 12},           {"frenzy", 1, 11},           {"berserk", 1, 11},
    {"holy rage", 1, 11},        {"protection good", 1, 2}, {"protection evil", 1, 2},  {"masquerade", 2, 12},
};

const char* const english_header =
    "{w==={w(Protect){w={w{w==={w(Detect){w==={w{w===={w(Super){w==={w==={w(Troubles){w={w{w={w{w===(Other){w==={w=";
const char* const russian_captions[TABLE_COLUMNS] = {"(Защита)", "(Ощущения)", "(Супер)", "(Проблемы)", "(Разное)"};
const char* const english_lower_captions[TABLE_COLUMNS] = {"(Power)", "(Illusion)", "(Travel)", "(Troubles)",
                                                           "(Other)"};
const char* const russian_lower_captions[TABLE_COLUMNS] = {"(Сила)", "(Иллюзии)", "(Путь)", "(Проблемы)", "(Разное)"};

// A rule line of the table: each caption centred in its column.
String caption_line(const char* const* captions)
{
    String line;
    for (int column = 0; column < TABLE_COLUMNS; ++column) {
        const int length = int(strlen(captions[column]));
        // An odd remainder goes to the right: "(Power)" has 7 characters, so 3 signs stand before
        // it and 14 - 7 - 3 = 4 after it. The colour code in front is not counted, as it takes no
        // visible room.
        const int left = (TABLE_COLUMN_WIDTH - length) / 2;
        line += "{w";
        line += String(left, '=');
        line += captions[column];
        line += String(TABLE_COLUMN_WIDTH - length - left, '=');
    }
    return line;
}

// Writes four characters and a terminator, so out needs five bytes. The limits keep the number to
// two digits: 199 pulses give 49 seconds, 399 give 99, 400 switch to ticks as "G>1 ", and 23760
// are exactly 99 ticks, beyond which the text stays at "G>99".
void duration_code(char* out, int pulses)
{
    char code[16];
    if (pulses < 0)
        snprintf(code, sizeof code, "C***");
    else if (pulses <= 199)
        snprintf(code, sizeof code, "R%2dc", pulses / PULSES_PER_SECOND);
    else if (pulses <= 399)
        snprintf(code, sizeof code, "M%2dc", pulses / PULSES_PER_SECOND);
    else if (pulses < 23761)
        snprintf(code, sizeof code, "G>%-2d", pulses / PULSES_PER_TICK);
    else
        snprintf(code, sizeof code, "G>99");
    // Every code is four characters wide.
    const size_t length = strlen(code);
    for (size_t i = 0; i < 4; ++i)
        out[i] = i < length ? code[i] : ' ';
    out[4] = '\0';
}

// The short name cut to six characters, its first letter capitalised.
void set_cell_name(TableCell& cell, const char* name)
{
    snprintf(cell.name, sizeof cell.name, "%.6s", name ? name : "");
    cell.name[0] = upper_char(cell.name[0]);
}

// Fills the grid in layers: fixed names first, then the spells with a cell of their own, then the
// remaining spells in order of skill number into the free cells. A later layer relies on what the
// earlier ones marked as taken. The text is returned in either case and sent when
// AFFECT_SHOW_RETURN is absent.
String show_table(const AFFECT_LIST& list, CHAR_DATA* viewer, int options)
{
    const bool russian = viewer_russian(viewer);
    const char* eol = options & AFFECT_SHOW_RETURN ? "\n" : "\r\n";
    // Indexed by column first and from 0, while the rows of fixed_names and placements count from
    // 1; hence the - 1 at each use.
    TableCell cells[TABLE_COLUMNS][TABLE_ROWS];
    for (const FixedName& fixed : fixed_names)
        set_cell_name(cells[fixed.column - 1][fixed.row - 1], russian ? fixed.russian : fixed.english);

    const int alignment = viewer ? viewer->alignment : 0;
    // Cell 1,2 names the protection that fits the viewer: "protection evil" from 350 up,
    // "protection good" from -350 down. In between, or without a viewer, it gets no name here.
    if (alignment >= 350 || alignment <= -350) {
        const int sn = skill_by_exact_name(alignment >= 350 ? "protection evil" : "protection good");
        if (sn > 0)
            set_cell_name(cells[0][1], skill_short_name(sn, russian));
    }

    Vector<int> slot;
    for (int sn = 0; sn < MAX_SKILL; ++sn)
        slot.push_back(NOT_PRESENT);
    // The first record of a group speaks for its timing. Negative durations are folded to -1, so
    // that a stored -2 cannot be mistaken for NOT_PRESENT. If a skill has several groups, the last
    // one counts.
    for (unsigned i = 0; i < list.size(); ++i)
        if (list.starts_group(i) && valid_skill(list[i].type))
            slot[list[i].type] = list[i].duration < 0 ? -1 : list[i].duration;

    Vector<bool> placed;
    for (int sn = 0; sn < MAX_SKILL; ++sn)
        placed.push_back(false);
    for (const Placement& placement : placements) {
        const int sn = skill_by_exact_name(placement.skill);
        if (sn <= 0)
            continue;
        // Marked even when the spell is not on, which keeps every spell of the placement table out
        // of the free cells below.
        placed[sn] = true;
        if (slot[sn] == NOT_PRESENT)
            continue;
        TableCell& cell = cells[placement.column - 1][placement.row - 1];
        duration_code(cell.code, slot[sn]);
        cell.colour = 'g';
        // The alignment cell keeps the name the reader's alignment gave it.
        const char* own = skill_short_name(sn, russian);
        if (own && *own && &cell != &cells[0][1])
            set_cell_name(cell, own);
    }

    // The class markers sit in the upper half of act, at the same bit positions as in the skill's
    // high_flags, so the two can be compared directly after the shift.
    const uint64_t viewer_classes = viewer ? (uint64_t(viewer->act) >> 32) & SKILL_SUPERCLASS_MARKERS : 0;
    // The next free row, from 0, in the columns for troubles, superclass spells and others.
    int troubles = 0, supers = 0, others = 0;
    for (int sn = 1; sn < MAX_SKILL; ++sn) {
        if (placed[sn] || slot[sn] == NOT_PRESENT)
            continue;
        const SKILL_ENTRY& row = skill_table[sn];
        const char* name = skill_short_name(sn, russian);
        if (!name || !*name)
            continue;
        TableCell* cell = nullptr;
        char colour = 'g';
        if (row.flags & SKILL_HARMFUL) {
            colour = 'r';
            // Harmful spells fill the fourth column and spill into the fifth, where they keep
            // their red colour. The fifth column is shared with the other branches, so once it has
            // twelve entries further ones are left out.
            if (troubles < TABLE_ROWS)
                cell = &cells[3][troubles++];
            else if (others < TABLE_ROWS)
                cell = &cells[4][others++];
        } else if (row.flags & SKILL_SUPERCLASS) {
            // The marker sets must be equal, not just overlap. A matching spell beyond the ninth
            // is dropped rather than moved to the fifth column; spells of other superclasses go
            // there straight away.
            if ((row.high_flags & SKILL_SUPERCLASS_MARKERS) == viewer_classes) {
                if (supers < SUPER_ROWS)
                    cell = &cells[2][supers++];
            } else if (others < TABLE_ROWS) {
                cell = &cells[4][others++];
            }
        } else if ((row.high_flags & SKILL_SHOWN_AMONG_OTHER) && others < TABLE_ROWS) {
            cell = &cells[4][others++];
        }
        // Either the columns were full or the spell carries none of the flags that earn it a free
        // cell.
        if (!cell)
            continue;
        duration_code(cell->code, slot[sn]);
        cell->colour = colour;
        set_cell_name(*cell, name);
    }

    String text = russian ? caption_line(russian_captions) : String(english_header);
    text += eol;
    for (int row = 0; row < TABLE_ROWS; ++row) {
        for (int column = 0; column < TABLE_COLUMNS; ++column) {
            const TableCell& cell = cells[column][row];
            // Visible width per cell is 1 + 4 + 1 + 6 + 2 = 14, which must stay equal to
            // TABLE_COLUMN_WIDTH or the caption lines no longer match the columns.
            text.appendf("{w[{%c%s{w]{%c%-6s  ", cell.colour, cell.code, cell.colour, cell.name);
        }
        text += eol;
    }
    text += caption_line(russian ? russian_lower_captions : english_lower_captions);
    text += eol;
    if (!(options & AFFECT_SHOW_RETURN) && viewer)
        write_to_char(text.c_str(), viewer);
    return text;
}

} // namespace

// Writes a header for each group and puts the first visible record on the same line; further
// records go below it, indented to the header's width. group_has_line carries the state between
// records: false means a header is still waiting for its line end.
String AFFECT_LIST::show(CHAR_DATA* viewer, int options) const
{
    if (options & AFFECT_SHOW_TABLE)
        return show_table(*this, viewer, options);
    const bool russian = viewer_russian(viewer);
    const bool immortal = options & AFFECT_SHOW_IMMORTAL;
    const char* eol = options & AFFECT_SHOW_RETURN ? "\n" : "\r\n";
    // A viewer in another form gets no numbers for resistances 100..122, immortals included.
    const bool shifted = viewer && viewer->form;
    String text;
    String indent;
    // Starts true so that no line end is written before the first header.
    bool group_has_line = true;
    for (unsigned i = 0; i < size(); ++i) {
        const AFFECT& af = (*this)[i];
        // The check for a positive number keeps an unset skill number of 0 from matching the
        // type-0 bonuses and hiding them all.
        if (!immortal && gsn_scripting > 0 && af.type == gsn_scripting)
            continue;
        if (i == 0 || af.type == 0 || af.type != (*this)[i - 1].type) {
            if (!group_has_line)
                text += eol;
            String header = String::format("Эффект [ %18s ] ",
                                           af.type ? skill_name(russian, af.type) : russian ? "обычный" : "apply");
            if (af.duration < 0)
                header += "постоянный";
            else if (af.duration > 479) {
                // Ticks are used from 480 pulses, which is 2 ticks; 479 pulses are still shown as
                // 119 seconds.
                const int ticks = af.duration / PULSES_PER_TICK;
                header.appendf("%4d %s", ticks, plural_form(ticks, "тик", "тика ", "тиков"));
            } else
                header.appendf("%4d сек. ", af.duration / PULSES_PER_SECOND);
            if (immortal)
                header.appendf(", level %3d, origin: %-9s", af.level, origin_name(af.origin));
            text += header;
            indent = String(header.length(), ' ');
            group_has_line = false;
        }
        const char* location = Affect_location_name(russian, af.apply);
        // A leading '*' in the location name marks it as hidden from mortals. The group's header
        // has already been written by now, so it stays even when all its records are skipped.
        if (!immortal && location[0] == '*')
            continue;
        if ((options & AFFECT_SHOW_ONLY_KINDS) && !is_kind_record(af.apply))
            continue;
        if ((options & AFFECT_SHOW_NO_KINDS) && is_kind_record(af.apply))
            continue;
        String detail;
        if (af.apply >= APPLY_SPELL) {
            // Works on a copy, as masking the internal flags must not touch the record in the
            // list.
            AFFECT shown = af;
            if (!immortal && af.apply == APPLY_OBJECT_BITS)
                shown.bitvector &= ~internal_object_flags();
            const char* value = shown.value_text(viewer);
            if (value)
                detail.printf(" даёт %s %s", location, value);
        } else if (immortal || (af.apply && af.modifier)) {
            // Mortals see a number only when it has both a location and a nonzero modifier;
            // immortals also see the zero ones. The resistance test then applies to either.
            if (!(shifted && af.apply >= APPLY_RESIST_ALL && af.apply <= APPLY_RESIST_LAST))
                detail.printf(" %+4d %-6s", af.modifier, location);
        }
        if (gsn_weapon_voice > 0 && af.type == gsn_weapon_voice) {
            const char* nodisarm = extra_flag_table.names_of(russian, uint64_t(extra_flag_table.value64_by_name("nodisarm")));
            // The flag text is added for records of this skill even when the record itself had
            // nothing to show; otherwise it takes a line of its own below the record's text.
            if (!detail.length())
                detail = " даёт объекту флаг ";
            else {
                detail += eol;
                detail += indent;
                detail += " даёт объекту флаг ";
            }
            detail += nodisarm;
        }
        if (!detail.length())
            continue;
        // False here means the header line is still open and the text continues it.
        if (group_has_line)
            text += indent;
        text += detail;
        text += eol;
        group_has_line = true;
    }
    // Closes the last header when none of its records produced text.
    if (!group_has_line)
        text += eol;
    if (!(options & AFFECT_SHOW_RETURN) && viewer)
        write_to_char(text.c_str(), viewer);
    return text;
}

const char* Affect_location_name(bool russian, int apply)
{
    const char* name = apply_location_table.names_of(russian, uint64_t(apply));
    if (!name) {
        log_bug("Affect_location_name: unknown location %d.", apply);
        return "unknown";
    }
    return name;
}

// The first word lands in bits 0..31 and the second in bits 32..63: low 0 with high 1 becomes
// 0x100000000.
const char* extra_flag_names(bool russian, uint32_t low, uint32_t high)
{
    return extra_flag_table.names_of(russian, uint64_t(high) << 32 | low);
}

const char* wear_flag_names(bool russian, uint32_t wear_flags)
{
    // Names never hold ", ": the table's separator can become one blank.
    static char text[512];
    // Copies the table's text while dropping each comma that a blank follows, so "a, b" becomes "a
    // b". The result lives in a static buffer that the next call overwrites.
    char* out = text;
    for (const char* p = wear_flag_table.names_of(russian, wear_flags); *p; ++p) {
        if (p[0] == ',' && p[1] == ' ')
            ++p;
        *out++ = *p;
    }
    *out = '\0';
    return text;
}

const char* object_type_text(bool russian, int item_type)
{
    // A negative type is turned away first, because the cast would make it a huge unsigned number.
    const char* name = item_type >= 0 ? item_type_table.names_of(russian, uint64_t(item_type)) : nullptr;
    return name ? name : "none";
}

// The result may point into a static buffer shared by all calls, so it must be used or copied
// before the next one. Null tells show to leave the record out, as happens for forms, unfading and
// weapon runes.
const char* AFFECT::value_text(CHAR_DATA* viewer) const
{
    static char text[64];
    const bool russian = viewer_russian(viewer);
    if (apply < APPLY_SPELL) {
        snprintf(text, sizeof text, " %+4d", modifier);
        return text;
    }
    switch (apply) {
    case APPLY_SPELL:
        // The modifier is a skill number here and indexes skill_table, so the range is checked
        // before the lookup.
        if (modifier <= 0 || modifier >= MAX_SKILL)
            return nullptr;
        return russian && skill_table[modifier].rus_name && *skill_table[modifier].rus_name
                   ? skill_table[modifier].rus_name
                   : skill_table[modifier].name;
    case APPLY_POSITION: return position_table.names_of(true, uint64_t(modifier));
    case APPLY_AFFECT_BITS: return affect_flag_table.names_of(russian, bitvector);
    case APPLY_RESIST_BITS:
    case APPLY_IMMUNE_BITS:
    case APPLY_VULN_BITS: return immunity_flag_table.names_of(russian, bitvector);
    case APPLY_OBJECT_BITS: return extra_flag_table.names_of(russian, bitvector);
    case APPLY_WEAPON_BITS: return weapon_flag_table.names_of(russian, bitvector);
    default: return nullptr;
    }
}

// Each line must keep the order of fields that fread_affect reads: origin, duration, level, apply,
// modifier, flag letters, quoted skill name.
void AFFECT_LIST::fwrite(FILE* fp) const
{
    for (const AFFECT& af : *this) {
        // Records without a valid skill, such as equipment bonuses, are left out unless a rune or
        // an unknown origin made them. Those two are the same origins fread_affect accepts without
        // a known skill name.
        if (!valid_skill(af.type) && !(af.origin & (AFFECT_FROM_RUNE | AFFECT_FROM_UNKNOWN)))
            continue;
        // Number applies write "0" in the flags field and bit applies write 0 as the modifier, so
        // the line has the same number of fields either way.
        char bits[FLAG_LETTERS_SIZE] = "0";
        if (af.apply >= APPLY_AFFECT_BITS)
            flag_letters(bits, af.bitvector);
        const char* name = af.type >= 0 && af.type < MAX_SKILL && skill_table[af.type].name
                               ? skill_table[af.type].name
                               : "";
        fprintf(fp, "Affect %10d %3d %3d %4d %3d %s '%s'\n", af.origin, af.duration, af.level, af.apply,
                af.apply >= APPLY_AFFECT_BITS ? 0 : af.modifier, bits, name);
    }
}

// Reads every field before deciding whether to keep the record, so an early return still leaves
// the stream behind the skill name. The duplicate guard lives outside the list, so the lines of
// one owner must be read together, with restart set on the first.
void AFFECT_LIST::fread_affect(FILE* fp, bool restart, int version)
{
    if (restart) {
        clear();
        nature_bits_seen = 0;
        nature_skill_skipped = -1;
    }
    AFFECT af;
    af.origin = fread_int32(fp, "Affect");
    af.duration = fread_int32(fp, "Affect");
    // Folds all negative durations into the single value for permanent.
    if (af.duration < 0)
        af.duration = -1;
    af.level = int(fread_bounded(fp, "Affect", 0, MAX_LEVEL));
    af.apply = fread_int32(fp, "Affect");
    // Negated below for old files: the lowest value has no opposite.
    af.modifier = int(fread_bounded(fp, "Affect", -INT32_MAX, INT32_MAX));
    // A modifier of -20 on armour class in a version 31 file becomes 20; from version 32 on it is
    // taken as written.
    if (version < 32 && negated_in_old_files(af.apply))
        af.modifier = -af.modifier;
    af.bitvector = uint64_t(fread_flag_number(fp));
    const char* name = fread_word(fp);
    const int sn = name ? skill_by_exact_name(name) : -1;
    if (sn < 0) {
        // A rune or unknown origin is kept with type 0, matching the empty name fwrite gives such
        // records. Any other record with an unknown skill is logged and dropped.
        if (!(af.origin & (AFFECT_FROM_RUNE | AFFECT_FROM_UNKNOWN))) {
            log_bug("Fread_char: unknown skill %s.", name ? name : "");
            return;
        }
        af.type = 0;
    } else {
        af.type = sn;
    }
    if (af.origin == AFFECT_FROM_NATURE) {
        if (af.apply == APPLY_OBJECT_BITS) {
            // One shared bit is enough to drop the record. After a record with 0x40, a second one
            // with 0x40 is refused and its skill noted, so its following records go too. This
            // needs the object-flag record to come before the others of its group.
            if (af.bitvector & nature_bits_seen) {
                nature_skill_skipped = af.type;
                return;
            }
            nature_bits_seen |= af.bitvector;
            nature_skill_skipped = -1;
        } else if (af.type == nature_skill_skipped) {
            return;
        }
    }
    push(af);
}

void read_obj_A_line(AFFECT_LIST& list, FILE* fp, int level)
{
    // Two separate statements fix the order of the reads; as arguments of one call they could be
    // evaluated in either order.
    int apply = int(fread_int64(fp));
    int modifier = int(fread_int64(fp));
    // Classic files keep armour class and saving throws with the old sign.
    if (apply >= APPLY_SAVES && apply <= APPLY_SAVING_SPELL) {
        // The five saving throws become one: a line with 22 and -3 turns into APPLY_SAVES with
        // modifier 3.
        apply = APPLY_SAVES;
        modifier = -modifier;
    } else if (apply == APPLY_AC) {
        modifier = -modifier;
    }
    list.push(nature_record(level, apply, modifier, 0));
}

void load_obj_F_tag(AFFECT_LIST& list, FILE* fp, int level)
{
    // All four fields are read before the letter is looked at, since every kind of line has them;
    // 'I', 'R' and 'V' then use just the bits.
    const int letter = fread_next_char(fp);
    const int location = int(fread_int64(fp));
    const int modifier = int(fread_int64(fp));
    const uint64_t bits = uint64_t(fread_flag_number(fp));
    switch (letter) {
    case 'A':
    case 'D': {
        // The bit word is turned into skills, and each becomes its own APPLY_SPELL record with the
        // skill number as modifier.
        SKILL_LIST spells;
        spells.op_bits(true, int64_t(bits), 0, false);
        for (int i = 0; i < spells.size(); ++i)
            list.push(nature_record(level, APPLY_SPELL, spells[i], 0));
        // One line can carry a number as well as spells; location 0 is APPLY_NONE and adds no
        // record.
        if (location)
            list.push(nature_record(level, location, modifier, 0));
        break;
    }
    case 'I': list.push(nature_record(level, APPLY_IMMUNE_BITS, 0, bits)); break;
    case 'R': list.push(nature_record(level, APPLY_RESIST_BITS, 0, bits)); break;
    case 'V': list.push(nature_record(level, APPLY_VULN_BITS, 0, bits)); break;
    default: fatal_exit("load_obj_F_tag: Bad where on flag set.");
    }
}

namespace {

// The name is an array rather than a pointer because the resistance and damage keys are put
// together at run time.
struct AffectKey {
    char name[40];
    int apply;
};

// Key names of tagged object blocks, in the order they are written.
const Vector<AffectKey>& affect_keys()
{
    // Built on the first call and unchanged afterwards, so the row pointers that
    // read_obj_affect_key takes stay valid.
    static Vector<AffectKey> keys;
    if (!keys.empty())
        return keys;
    const AffectKey fixed[] = {
        {"apply_str", APPLY_STR},        {"apply_dex", APPLY_DEX},       {"apply_int", APPLY_INT},
        {"apply_wis", APPLY_WIS},        {"apply_con", APPLY_CON},       {"apply_sex", APPLY_SEX},
        {"apply_level", APPLY_LEVEL},    {"apply_mana", APPLY_MANA},     {"apply_hp", APPLY_HIT},
        {"apply_moves", APPLY_MOVE},     {"apply_ac", APPLY_AC},         {"apply_hr", APPLY_HITROLL},
        {"apply_dr", APPLY_DAMROLL},     {"apply_svs", APPLY_SAVES},     {"apply_size", APPLY_SIZE},
        {"apply_form", APPLY_FORM},      {"apply_unfade", APPLY_UNFADE}, {"apply_spell", APPLY_SPELL},
        {"apply_res", APPLY_RESIST_BITS}, {"apply_imm", APPLY_IMMUNE_BITS}, {"apply_vuln", APPLY_VULN_BITS},
        {"apply_healing", APPLY_HEAL_BONUS}, {"apply_resist", APPLY_RESIST_ALL},
    };
    for (const AffectKey& key : fixed)
        keys.push_back(key);
    // Kinds 1..22 give applies 101..122, the range from APPLY_RESIST_FIRST to APPLY_RESIST_LAST.
    for (int kind = 1; kind <= 22; ++kind) {
        AffectKey key{"", APPLY_RESIST_ALL + kind};
        const char* name = resist_kind_table.names_of(false, uint64_t(APPLY_RESIST_ALL + kind));
        snprintf(key.name, sizeof key.name, "apply_resist%s", name ? name : "");
        keys.push_back(key);
    }
    keys.push_back(AffectKey{"apply_spelldmg", APPLY_SPELL_DAMAGE});
    // Kinds 4..21 give 151 + 4 = 155 up to 151 + 21 = 172. The suffix comes from the resistance
    // names, so a kind is spelled alike in both families of keys.
    for (int kind = 4; kind <= 21; ++kind) {
        AffectKey key{"", APPLY_SPELL_DAMAGE + kind};
        const char* name = resist_kind_table.names_of(false, uint64_t(APPLY_RESIST_ALL + kind));
        snprintf(key.name, sizeof key.name, "apply_spelldmg%s", name ? name : "");
        keys.push_back(key);
    }
    return keys;
}

} // namespace

// Returns false before touching the input, so the caller can still try the key as something else.
// For a known key the value is consumed even when no record comes of it.
bool read_obj_affect_key(AFFECT_LIST& list, FIN& in, const char* key, int level)
{
    const AffectKey* found = nullptr;
    for (const AffectKey& row : affect_keys())
        if (!strcmp(row.name, key)) {
            found = &row;
            break;
        }
    if (!found)
        return false;
    const int apply = found->apply;
    if (apply == APPLY_FORM || apply == APPLY_UNFADE) {
        log_bug("Unknown or disabled apply '%d'", apply);
        in.get_str_static(true); // its value is passed over
    } else if (apply == APPLY_SPELL) {
        int spells[MAX_SKILL];
        const int count = in.get_skill_array(spells, MAX_SKILL);
        for (int i = 0; i < count; ++i)
            list.push(nature_record(level, APPLY_SPELL, spells[i], 0));
    } else if (apply >= APPLY_RESIST_BITS && apply <= APPLY_VULN_BITS) {
        const uint64_t bits = in.get_flags(immunity_flag_table, 0);
        // Splits the word into one record per bit: 0x5 gives a record with 0x1 and another with
        // 0x4.
        for (int bit = 0; bit < 64; ++bit)
            if (bits & (1ULL << bit))
                list.push(nature_record(level, apply, 0, 1ULL << bit));
    } else {
        const int value = in.get_int();
        in.pass_line();
        // Numbers go through add_group instead of push, so the join mode settles how they meet
        // what the list already holds. The apply is below APPLY_AFFECT_BITS here, which makes the
        // value a modifier.
        list.add_group(JOIN_STRONGER, 0, AFFECT_FROM_NATURE, -1, level, {{apply, value}});
    }
    return true;
}

// Collects the type-0 records into one total per key, then writes the totals in key order after
// the spell lines. Hit roll records of 2 and 3 come out as a single "apply_hr" of 5.
void write_obj_affect_keys(const AFFECT_LIST& list, FOUT& out)
{
    const Vector<AffectKey>& keys = affect_keys();
    // Runs parallel to keys: sums[row] belongs to keys[row]. The totals are 64 bits wide because
    // they hold flag words as well as numbers.
    Vector<int64_t> sums;
    for (unsigned i = 0; i < keys.size(); ++i)
        sums.push_back(0);
    bool spells = false;
    for (const AFFECT& af : list) {
        if (af.type != 0)
            continue;
        // The modifier is a skill number, so adding these up would name some other spell; each
        // gets its own line below.
        if (af.apply == APPLY_SPELL) {
            spells = true;
            continue;
        }
        // Every saving throw is one key.
        const int apply = af.apply >= APPLY_SAVES && af.apply <= APPLY_SAVING_SPELL ? APPLY_SAVES : af.apply;
        unsigned row = 0;
        while (row < keys.size() && keys[row].apply != apply)
            ++row;
        // Applies without a key, such as object flags, are logged and left out of the block.
        if (row == keys.size()) {
            log_bug("Found unknown apply type: %d", af.apply);
            continue;
        }
        // Flag words are merged with OR, since adding the same bit twice would carry into the next
        // one: 0x4 + 0x4 is 0x8, a different flag.
        if (apply >= APPLY_RESIST_BITS && apply <= APPLY_VULN_BITS)
            sums[row] |= int64_t(af.bitvector);
        else
            sums[row] += af.modifier;
    }
    if (spells)
        for (const AFFECT& af : list)
            if (af.apply == APPLY_SPELL && valid_skill(af.modifier))
                out.put_format("apply_spell '%s'\r\n", skill_table[af.modifier].name);
    for (unsigned row = 0; row < keys.size(); ++row) {
        const int apply = keys[row].apply;
        // The spell lines are already written, and this row's sum was never filled.
        if (apply == APPLY_SPELL)
            continue;
        if (apply >= APPLY_RESIST_BITS && apply <= APPLY_VULN_BITS)
            out.put_flags(keys[row].name, sums[row], immunity_flag_table, 0);
        else
            out.put_int(keys[row].name, int(sums[row]), 0);
    }
}
