#include "flags.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mem.h"
#include "mudstate.h"
#include "support/log_capture.h"
#include "support/output_capture.h"

namespace {

constexpr uint64_t BIT63 = uint64_t(1) << 63;

// Single bits, an alias, a combined row after the bits it combines, and a
// bit beyond 32.
constexpr FLAG_ROW test_rows[] = {
    {"alpha", "альфа", 0x1, 1},
    {"vict", "жертва", 0x2, 1},
    {"notvict", "нежертва", 0x2, 1},
    {"other", "другой", 0x4, 1},
    {"room", "комната", 0x6, 1},
    {"high", "высокий", BIT63, 1},
    {nullptr, nullptr, 0, 0},
};
constexpr FLAG_TABLE test_flags = {0, test_rows};

// Rows of two bits each that overlap: a row is named only when all its bits
// are in the value.
constexpr FLAG_ROW colour_rows[] = {
    {"cyan", "cyan", 0x3, 1},
    {"magenta", "magenta", 0x5, 1},
    {"yellow", "yellow", 0x6, 1},
    {nullptr, nullptr, 0, 0},
};
constexpr FLAG_TABLE colour_flags = {0, colour_rows};

// The hint as the test character reads it: a mobile reads with colour on.
const std::string HINT = "Hабери \x1b[1;36m?\x1b[0;37m вместо значения флага, чтобы увидеть список значений.\r\n";
const std::string DONE = "Готово.\r\n";

// ---------------------------------------------------------------------------
// Looking names up

TEST(FlagLookup, ExactRowWinsElseFirstPrefix)
{
    struct Case {
        const FLAG_TABLE* table;
        const char* text;
        int64_t value;
        int index;
    } const cases[] = {
        {&position_table, "stand", 8, 12},
        {&position_table, "st", 3, 3}, // "stunned" comes before "stand"
        {&position_table, "STANDING", 8, 13},
        {&position_table, "sl", 4, 4},
        {&position_table, "standingx", -1, -1},
        {&position_table, "", -1, -1},
        {&position_table, nullptr, -1, -1},
        {&sex_table, "n", 0, 2},    // "neutral" before "none"
        {&sex_table, "none", 0, 5}, // exact
        {&sex_table, "e", 4, 4},
        {&mud_state_flag_table, "log", 0x8, 3},
        {&mud_state_flag_table, "logkoi8", 0x100, 8},
        {&mud_state_flag_table, "output", MUD_OUTPUTLOCK, 11},
        {&social_flag_table, "anti", 0x2, 1},
        {&social_flag_table, "antis", 0x200, 9},
        {&test_flags, "notvict", 0x2, 2},
        {&test_flags, "high", int64_t(BIT63), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "NULL");
        EXPECT_EQ(c.table->value64_by_name(c.text), c.value);
        EXPECT_EQ(c.table->index_by_name(c.text), c.index);
        const FLAG_ROW* row = c.table->row_by_name(c.text, false);
        EXPECT_EQ(row ? int(row - c.table->rows) : -1, c.index);
    }
    // The 32-bit form keeps only the low word.
    EXPECT_EQ(position_table.value_by_name("stand"), 8);
    EXPECT_EQ(position_table.value_by_name("fly"), -1);
    EXPECT_EQ(test_flags.value_by_name("high"), 0);
}

TEST(FlagLookup, RussianNamesAreSeparate)
{
    EXPECT_EQ(sex_table.row_by_name("жен", true), &sex_table.rows[1]);
    EXPECT_EQ(sex_table.row_by_name("случ", true)->name, std::string("random"));
    EXPECT_EQ(sex_table.row_by_name("МНОЖ", true)->value, 3u);
    EXPECT_EQ(sex_table.row_by_name("male", true), nullptr);
    EXPECT_EQ(sex_table.row_by_name("жен", false), nullptr);
    EXPECT_EQ(sex_table.value_by_name("жен"), -1);
}

// ---------------------------------------------------------------------------
// Names of values

TEST(FlagNames, EnumerationGivesTheExactRowOrNull)
{
    struct Case {
        const FLAG_TABLE* table;
        bool russian;
        uint64_t value;
        const char* expected;
    } const cases[] = {
        {&position_table, false, 4, "sleep"}, {&position_table, false, 8, "stand"},
        {&position_table, false, 0, "dead"},  {&position_table, false, 9, nullptr},
        {&sex_table, true, 4, "случайный"},   {&sex_table, true, 0, "средний"},
        {&sex_table, false, 3, "plural"},     {&sex_table, false, 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const char* names = c.table->names_of(c.russian, c.value);
        if (c.expected)
            EXPECT_STREQ(names, c.expected);
        else
            EXPECT_EQ(names, nullptr);
    }
}

TEST(FlagNames, FlagSetNamesEachBitOnce)
{
    struct Case {
        const FLAG_TABLE* table;
        bool russian;
        uint64_t value;
        const char* expected;
    } const cases[] = {
        // The alias and the combined row come after bits already named.
        {&test_flags, false, 0x6, "vict, other"},
        {&test_flags, false, 0x7 | BIT63, "alpha, vict, other, high"},
        {&test_flags, true, 0x3, "альфа, жертва"},
        {&test_flags, false, 0x100, "none"}, // no row names the bit
        {&test_flags, false, 0, "none"},
        {&test_flags, true, 0, "нет"},
        {&colour_flags, false, 0x5, "magenta"},
        {&colour_flags, false, 0x7, "cyan"},
        {&mud_state_flag_table, false, 0x20 | 0x800, "shutdown, outputlock"},
        {&social_flag_table, false, 0xC00, "agressive, sneer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_STREQ(c.table->names_of(c.russian, c.value), c.expected);
    }
}

TEST(FlagNames, LongListsStayInTheStaticBuffer)
{
    // 64 rows of 20-letter names: far more than 512 bytes when all are set.
    static std::vector<std::string> names;
    static std::vector<FLAG_ROW> rows;
    for (int bit = 0; bit < 64; ++bit)
        names.push_back(std::string(18, 'x') + char('A' + bit / 26) + char('a' + bit % 26));
    for (int bit = 0; bit < 64; ++bit)
        rows.push_back({names[bit].c_str(), names[bit].c_str(), uint64_t(1) << bit, 1});
    rows.push_back({nullptr, nullptr, 0, 0});
    const FLAG_TABLE wide = {0, rows.data()};
    std::string text = wide.names_of(false, ~uint64_t(0));
    EXPECT_LT(text.size(), 512u);
    // Whole names only: 23 of them fit (20 + 2 for each but the first).
    EXPECT_EQ(text.size(), 23 * 20 + 22 * 2u);
    EXPECT_EQ(text.substr(text.size() - 20), names[22]);
}

TEST(FlagNames, Int2KeyJoinsNonZeroValues)
{
    struct Case {
        const FLAG_TABLE* table;
        std::vector<int> values;
        const char* expected;
        const char* warning;
    } const cases[] = {
        {&position_table, {8, 0, 4}, "stand sleep", nullptr},
        {&position_table, {8, 99, 5}, "stand rest", "int2key: Unknown value: 99 will be ignored."},
        {&position_table, {0, 0}, "none", nullptr}, // zero is skipped even where a row holds it
        {&position_table, {}, "none", nullptr},
        {&test_flags, {0x3, 0, 0x4}, "alpha, vict other", nullptr},
        {&test_flags, {0x100}, "none", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        LogCapture log;
        char out[128];
        c.table->int2key(c.values.data(), int(c.values.size()), out);
        EXPECT_STREQ(out, c.expected);
        if (c.warning)
            EXPECT_EQ(log.text(), std::string("[ WARNING ] MSG: ") + c.warning + "\n");
        else
            EXPECT_EQ(log.text(), "");
    }

    // A name that does not fit is left out whole.
    char small[10];
    const int values[] = {8, 4};
    position_table.int2key(values, 2, small);
    EXPECT_STREQ(small, "stand");
}

// ---------------------------------------------------------------------------
// Writing a value against a base

TEST(FlagList, WritesTheDifferenceFromTheBase)
{
    struct Case {
        uint64_t value, base;
        const char* expected;
        bool written;
        const char* untranslated; // letters in the log, or null
    } const cases[] = {
        {0x5, 0x3, "-vict other", true, nullptr},
        {0x3, 0x3, "none", false, nullptr},
        {0, 0, "none", false, nullptr},
        {0x6, 0, "vict other", true, nullptr}, // neither alias nor combined row again
        {0, 0x7, "-alpha -vict -other", true, nullptr},
        {0x1 | BIT63, 0x1, "high", true, nullptr},
        {0x1 | 0x100, 0, "alpha", true, "I"},
        {0x100, 0, "none", false, "I"},
        // A taken-away bit no row names would come back from the base.
        {0x1, 0x101, "none", false, "I"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        LogCapture log;
        char out[128];
        EXPECT_EQ(test_flags.flag2list(c.value, out, c.base), c.written);
        EXPECT_STREQ(out, c.expected);
        if (c.untranslated)
            EXPECT_EQ(log.text(), std::string("[ BUG ] MSG: flag2list: Not all bits was translated: '") +
                                      c.untranslated + "'.\n");
        else
            EXPECT_EQ(log.text(), "");
    }
}

TEST(FlagList, FullBufferIsReportedNotOverrun)
{
    LogCapture log;
    char out[8];
    EXPECT_TRUE(test_flags.flag2list(0x7, out, 0));
    EXPECT_STREQ(out, "alpha");
    EXPECT_EQ(log.text(), "[ BUG ] MSG: flag2list: Not all bits was translated: 'BC'.\n");
}

TEST(FlagList, WrittenListReadsBackToTheValue)
{
    const uint64_t nameable[] = {0, 0x1, 0x2, 0x4, 0x5, 0x6, 0x7, BIT63, BIT63 | 0x3};
    for (uint64_t base : nameable)
        for (uint64_t value : nameable) {
            char out[128];
            // Nothing written: the reader keeps the base.
            if (test_flags.flag2list(value, out, base))
                EXPECT_EQ(test_flags.list2flag(out, base, nullptr), value) << out << " against " << base;
            else
                EXPECT_EQ(value, base);
        }
}

// ---------------------------------------------------------------------------
// Reading lists of names

TEST(FlagParse, List2ArrayCollectsRowValues)
{
    struct Case {
        const char* text;
        std::vector<int> expected;
        const char* log;
    } const cases[] = {
        {"alpha oth", {1, 4}, ""},
        {"  alpha\tbogus  vict ", {1, 2}, "[ BUG ] MSG: list2array: found wrong word: 'bogus'\n"},
        {"alpha none", {}, ""},
        {"NONE", {}, ""},
        {"0 alpha", {}, ""},
        {"", {}, ""},
        {"alpha vict other", {1, 2, 4}, ""},
        {"alpha vict other room", {1, 2, 4}, "[ BUG ] MSG: list2array: too many items - truncated.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        int out[3];
        int count = test_flags.list2array(c.text, out);
        EXPECT_EQ(std::vector<int>(out, out + count), c.expected);
        EXPECT_EQ(log.text(), c.log);
    }
    int none[1];
    EXPECT_EQ(position_table.list2array("stand", none, 0), 0);
}

TEST(FlagParse, List2FlagSetsClearsAndTellsTheCharacter)
{
    struct Case {
        const char* text;
        uint64_t start, expected;
        std::string output;
    } const cases[] = {
        {"vict +other -alpha", 0x1, 0x6, DONE},
        {"fly -vict", 0x3, 0x1, "'fly' - неверное значение флага.\r\n" + HINT},
        {"-fly +bogus alpha", 0, 0x1,
         "'fly' - неверное значение флага.\r\n'bogus' - неверное значение флага.\r\n" + HINT},
        {"none", 0x7, 0, DONE},
        {"alpha 0 vict", 0x4, 0, DONE},
        {"+high", 0x1, 0x1 | BIT63, DONE},
        {"-room", 0x7, 0x1, DONE},
        {"", 0x5, 0x5, DONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OutputCapture cap;
        LogCapture log;
        CHAR_DATA ch;
        cap.attach(&ch);
        EXPECT_EQ(test_flags.list2flag(c.text, c.start, &ch), c.expected);
        EXPECT_EQ(cap.text(&ch), c.output);
        EXPECT_EQ(log.text(), "");
    }
}

TEST(FlagParse, List2FlagWithoutCharacterLogs)
{
    LogCapture log;
    EXPECT_EQ(social_flag_table.list2flag("sexual -fly sneer", 0x1, nullptr), 0x841u);
    EXPECT_EQ(log.text(), "[ BUG ] MSG: list2flag: found wrong word: 'fly'\n");
}

TEST(FlagParse, EditValueListsOrParses)
{
    const std::string listing = "Возможные значения:\r\n alpha vict notvict other room high\r\n";
    struct Case {
        const char* text;
        uint64_t expected;
        std::string output;
    } const cases[] = {
        {"?", 0x1, listing},
        {" help ", 0x1, listing},
        {"other", 0x5, DONE},
        {"? alpha", 0x1, "'?' - неверное значение флага.\r\n" + HINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OutputCapture cap;
        CHAR_DATA ch;
        cap.attach(&ch);
        uint64_t value = 0x1;
        test_flags.edit_value(&ch, &value, c.text);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(cap.text(&ch), c.output);
    }
}

// ---------------------------------------------------------------------------
// The tables

TEST(FlagTables, RowsAsTranscribed)
{
    // Tables still waiting for their rows are expected empty: filling one
    // means setting filled here, which checks the transcription.
    struct Case {
        const FLAG_TABLE* table;
        const char* code_name;
        bool is_enum;
        bool filled;
        int rows;
        const char* first;
        const char* last;
    } const cases[] = {
        {&mob_act_flag_table, "mob_act_flag_table", false, false, 38, "npc", "no_hole"},
        {&plr_act_flag_table, "plr_act_flag_table", false, false, 26, "npc", "riding"},
        {&config_flag_table, "config_flag_table", false, false, 57, "holylight", "rusflaglang"},
        {&extra_flag_table, "extra_flag_table", false, false, 102, "glow", "[affects_checking]"},
        {&affect_flag_table, "affect_flag_table", false, false, 56, "blind", "[want_stand]"},
        {&race_flag_table, "race_flag_table", false, false, 13, "remortonly", "axe_bonus"},
        {&offensive_flag_table, "offensive_flag_table", false, false, 29, "area_attack", "invis"},
        {&immunity_flag_table, "immunity_flag_table", false, false, 28, "summon", "harm"},
        {&resistance_flag_table, "resistance_flag_table", false, false, 26, "summon", "harm"},
        {&vulnerability_flag_table, "vulnerability_flag_table", false, false, 26, "summon", "harm"},
        {&wear_flag_table, "wear_flag_table", false, false, 17, "take", "tail"},
        {&form_flag_table, "form_flag_table", false, false, 28, "edible", "plant"},
        {&body_part_flag_table, "body_part_flag_table", false, false, 30, "head", "root"},
        {&wear_location_table, "wear_location_table", true, false, 22, "none", "tail"},
        {&container_flag_table, "container_flag_table", false, false, 9, "closeable", "nocount"},
        {&exit_flag_table, "exit_flag_table", false, false, 13, "door", "oneside"},
        {&room_flag_table, "room_flag_table", false, false, 62, "dark", "vars_save"},
        {&area_flag_table, "area_flag_table", false, false, 38, "none", "law"},
        {&sector_table, "sector_table", true, false, 11, "inside", "desert"},
        {&item_type_table, "item_type_table", true, false, 35, "light", "tail_weapon"},
        {&position_table, "position_table", true, true, 14, "dead", "standing"},
        {&sex_table, "sex_table", true, true, 7, "male", "plural"},
        {&size_table, "size_table", true, false, 6, "tiny", "giant"},
        {&weapon_class_table, "weapon_class_table", true, false, 12, "exotic", "sabre"},
        {&weapon_flag_table, "weapon_flag_table", false, false, 11, "flaming", "throwing"},
        {&resist_kind_table, "resist_kind_table", true, false, 22, "bash", "magic"},
        {&damage_type_table, "damage_type_table", true, false, 23, "None", "Magic"},
        {&comm_flag_table, "comm_flag_table", false, false, 36, "quiet", "hidden"},
        {&social_flag_table, "social_flag_table", false, true, 12, "imms_only", "sneer"},
        {&act_message_flag_table, "act_message_flag_table", false, true, 36, "self", "ignore_morph"},
        {&mud_state_flag_table, "mud_state_flag_table", false, true, 12, "newbielock", "outputlock"},
        {&char_filter_flag_table, "char_filter_flag_table", false, false, 47, "pc", "all"},
        {&apply_location_table, "apply_location_table", true, false, 84, "*none", "damage earth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code_name);
        EXPECT_EQ(c.table->is_enum != 0, c.is_enum);
        int count = c.table->row_count();
        if (!c.filled) {
            EXPECT_EQ(count, 0);
            continue;
        }
        ASSERT_EQ(count, c.rows);
        EXPECT_STREQ(c.table->rows[0].name, c.first);
        EXPECT_STREQ(c.table->rows[count - 1].name, c.last);
        for (int i = 0; i < count; ++i)
            EXPECT_NE(c.table->rows[i].russian_name, nullptr) << c.table->rows[i].name;
    }
}

TEST(FlagTables, FilledRows)
{
    struct Row {
        const char* name;
        const char* russian;
        uint64_t value;
        int mark;
    };
    struct Case {
        const FLAG_TABLE* table;
        std::vector<Row> rows;
    } const cases[] = {
        {&position_table,
         {{"dead", "dead", 0, 0},
          {"mortal", "mortal", 1, 0},
          {"incap", "incap", 2, 0},
          {"stunned", "stunned", 3, 0},
          {"sleep", "sleep", 4, 1},
          {"sleeping", "sleeping", 4, 1},
          {"rest", "rest", 5, 1},
          {"resting", "resting", 5, 1},
          {"sit", "sit", 6, 1},
          {"sitting", "sitting", 6, 1},
          {"fight", "fight", 7, 0},
          {"fighting", "fighting", 7, 0},
          {"stand", "stand", 8, 1},
          {"standing", "standing", 8, 1}}},
        {&sex_table,
         {{"male", "мужской", 1, 1},
          {"female", "женский", 2, 1},
          {"neutral", "средний", 0, 1},
          {"random", "случайный", 4, 1},
          {"either", "случайный", 4, 1},
          {"none", "отсутствует", 0, 1},
          {"plural", "множественный", 3, 1}}},
        {&mud_state_flag_table,
         {{"newbielock", "newbielock", 0x1, 0},
          {"wizlock", "wizlock", 0x2, 0},
          {"betalock", "betalock", 0x4, 0},
          {"log_all", "log_all", 0x8, 0},
          {"localhost", "localhost", 0x10, 0},
          {"shutdown", "shutdown", 0x20, 0},
          {"no_gquests", "no_gquests", 0x40, 1},
          {"log866", "log866", 0x80, 1},
          {"logKOI8", "logKOI8", 0x100, 1},
          {"no_tours", "no_tours", 0x200, 1},
          {"no_enchant", "no_enchant", 0x400, 1},
          {"outputlock", "outputlock", 0x800, 0}}},
        {&social_flag_table,
         {{"imms_only", "imms_only", 0x1, 1},
          {"anti_good", "anti_good", 0x2, 1},
          {"anti_evil", "anti_evil", 0x4, 1},
          {"anti_neutral", "anti_neutral", 0x8, 1},
          {"clan_only", "clan_only", 0x10, 1},
          {"marry_only", "marry_only", 0x20, 1},
          {"sexual", "sexual", 0x40, 1},
          {"antimale", "antimale", 0x80, 1},
          {"antifemale", "antifemale", 0x100, 1},
          {"antisexless", "antisexless", 0x200, 1},
          {"agressive", "agressive", 0x400, 1},
          {"sneer", "sneer", 0x800, 1}}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.table->row_count(), int(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const FLAG_ROW& row = c.table->rows[i];
            SCOPED_TRACE(c.rows[i].name);
            EXPECT_STREQ(row.name, c.rows[i].name);
            EXPECT_STREQ(row.russian_name, c.rows[i].russian);
            EXPECT_EQ(row.value, c.rows[i].value);
            EXPECT_EQ(row.mark, c.rows[i].mark);
        }
    }
    EXPECT_EQ(mud_state_flag_table.value64_by_name("outputlock"), MUD_OUTPUTLOCK);
}

// ---------------------------------------------------------------------------
// Letter flags

TEST(FlagLetters, EveryBitRoundTrips)
{
    for (int bit = 0; bit < 64; ++bit) {
        SCOPED_TRACE(bit);
        uint64_t mask = uint64_t(1) << bit;
        char out[FLAG_LETTERS_SIZE];
        flag_letters(out, mask);
        ASSERT_EQ(std::string(out).size(), 1u);
        EXPECT_TRUE(is_flag_letter(out[0]));
        EXPECT_EQ(letter_bit(out[0]), mask);
        EXPECT_EQ(letters_to_flags(out), mask);
    }
    char all[FLAG_LETTERS_SIZE];
    EXPECT_EQ(std::string(flag_letters(all, ~uint64_t(0))),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzабвгдежзийкл");
    EXPECT_EQ(letters_to_flags(all), ~uint64_t(0));
}

TEST(FlagLetters, ExactLettersAndOtherCharacters)
{
    char out[FLAG_LETTERS_SIZE];
    const uint64_t value = (uint64_t(1) << 0) | (uint64_t(1) << 25) | (uint64_t(1) << 26) | (uint64_t(1) << 51) |
                           (uint64_t(1) << 52) | (uint64_t(1) << 63);
    EXPECT_STREQ(flag_letters(out, value), "AZazал");
    EXPECT_STREQ(out, "AZaz\xE0\xEB");
    EXPECT_STREQ(flag_letters(out, 0), "0");
    EXPECT_EQ(letters_to_flags("0"), 0u);
    EXPECT_EQ(letters_to_flags(nullptr), 0u);
    EXPECT_EQ(letters_to_flags("A 1|b"), 0x1u | (uint64_t(1) << 27));
    for (int c : std::initializer_list<int>{'0', '9', '@', '[', '`', '{', ' ', 0xDF, 0xEC, 0xFF, 0x00})
        EXPECT_FALSE(is_flag_letter((unsigned char)c)) << c;
    EXPECT_EQ(letter_bit(0xEC), 0u);
}

} // namespace
