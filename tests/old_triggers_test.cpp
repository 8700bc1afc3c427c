// Trigger lines of the older script design turned into handlers, and their
// bodies kept with the area in the current form.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db.h"
#include "db2.h"
#include "events.h"
#include "fout.h"
#include "mem.h"
#include "newolc.h"
#include "old_triggers.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/tiny_world.h"

namespace {

TEST(OldTriggerTable, HoldsItsRowsInOrderWithTheirHeadersAsWritten)
{
    // The table is closed by a row with a null name, which ends the count. The comparison with
    // OLD_TRIGGER_COUNT is an assertion that stops the test, because the fixed indexes below, up
    // to 42, are read without a further check.
    int rows = 0;
    while (old_trigger_table[rows].name)
        ++rows;
    ASSERT_EQ(rows, OLD_TRIGGER_COUNT);
    EXPECT_STREQ(old_trigger_table[0].name, "random");
    EXPECT_STREQ(old_trigger_table[42].name, "tick");
    EXPECT_EQ(old_trigger_table[42].entity_kind, EVENTS_AREA);
    EXPECT_STREQ(old_trigger_table[1].header, "int  %s ( CHAR $SELF, CHAR $CH, STRING $CMD, STRING $ARG )");
    EXPECT_STREQ(old_trigger_table[37].header, "int  %s ( ROOM $SELF, CHAR $CH, OBJ $OBJ)");
    for (int i = 0; i < rows; ++i) {
        const OLD_TRIGGER& row = old_trigger_table[i];
        SCOPED_TRACE(row.name);
        // A row without an event is a refusal; every other row needs its
        // declaration with exactly one place for the name.
        EXPECT_EQ(row.event == nullptr, row.header == nullptr);
        if (row.header) {
            const std::string header = row.header;
            // find and rfind give the same position when "%s" stands there once, but also when it
            // is absent, since both then return npos. The next check rules the second case out, so
            // the two together prove exactly one place for the name.
            EXPECT_EQ(header.find("%s"), header.rfind("%s"));
            EXPECT_NE(header.find("%s"), std::string::npos);
            EXPECT_TRUE(header.starts_with("void %s ( ") || header.starts_with("int  %s ( ")) << header;
        }
    }
    // The kinds that no longer exist.
    EXPECT_EQ(old_trigger_table[9].event, nullptr);  // action
    EXPECT_EQ(old_trigger_table[10].event, nullptr); // greet
    EXPECT_EQ(old_trigger_table[34].event, nullptr); // room load
}

// One trigger line with what its conversion must give. The last four fields are read only when
// accepted is true, so refused cases leave them null or zero.
struct OldTriggerCase {
    const char* name;
    int entity_kind;
    const char* line;
    bool accepted;
    const char* logged; // null: nothing logged
    // The name in the current event table, which need not be the old one: "exitall" turns into
    // EXIT and "send" on an object into GIVE.
    const char* event;
    // A numbered script gets the letter of its entity kind in front, M, O or R, so 3001 on a
    // mobile becomes M3001 and -12 becomes M-12. A script given by name, such as guard, stays as
    // it is.
    const char* action;
    int chance;
    const char* param;
};

void PrintTo(const OldTriggerCase& c, std::ostream* os)
{
    *os << c.name;
}

class OldTriggerLine : public ::testing::TestWithParam<OldTriggerCase> {
protected:
    TinyWorld world; // the command table for COMMAND
};

TEST_P(OldTriggerLine, BecomesAHandlerOrIsRefused)
{
    const OldTriggerCase& c = GetParam();
    // The kind given here decides which rows apply: "random 3001 40" is converted for a mobile and
    // refused for an object.
    Event events(c.entity_kind);
    LogCapture log;
    EXPECT_EQ(events.AddOldTrigger(c.line), c.accepted);
    // The log is checked before the refusal branch because acceptance and silence are separate
    // results: the DESTROY line is accepted and still logs a warning.
    if (c.logged)
        EXPECT_TRUE(has_bug(log.text(), c.logged)) << log.text();
    else
        EXPECT_EQ(log.text().find("BUG"), std::string::npos) << log.text();
    if (!c.accepted) {
        EXPECT_TRUE(events.handlers.empty());
        return;
    }
    ASSERT_EQ(events.handlers.size(), 1u);
    const EventHandler& handler = *events.handlers[0];
    // The handler holds the event as an index into event_signature_table, so the case compares the
    // name found there and does not depend on the order of that table.
    EXPECT_STREQ(event_signature_table[handler.event_index].name, c.event);
    EXPECT_STREQ(handler.action.c_str(), c.action);
    EXPECT_EQ(handler.chance, c.chance);
    EXPECT_STREQ(handler.param.c_str(), c.param);
    // Converted handlers name no Lua function.
    EXPECT_STREQ(handler.function.c_str(), "");
}

constexpr int MOB = EVENTS_MOBILE;
constexpr int OBJ = EVENTS_OBJECT;
constexpr int ROOM = EVENTS_ROOM;

// Keywords are found in any letter case, yet some checks depend on it: "TICK x 5" is refused for
// its time, while "tick x 5" is converted with chance 5; "COMMAND x frobnicate" is refused for the
// unknown command and "command x frobnicate" is accepted. A line without a chance, such as "speech
// 3002 hello", gets 100, and its last word becomes the parameter.
const OldTriggerCase old_trigger_cases[] = {
    {"random_chance", MOB, "random 3001 40", true, nullptr, "RANDOM", "M3001", 40, ""},
    {"room_speech", ROOM, "speech 3002 hello", true, nullptr, "SPEECH", "R3002", 100, "hello"},
    {"capitalised", MOB, "Random 3001 40", true, nullptr, "RANDOM", "M3001", 40, ""},
    {"upper_case", MOB, "RANDOM 3001 40", true, nullptr, "RANDOM", "M3001", 40, ""},
    {"mixed_case", MOB, "rAnDoM 3001 40", true, nullptr, "RANDOM", "M3001", 40, ""},
    {"object_letter", OBJ, "get 77 30", true, nullptr, "GET", "O77", 30, ""},
    {"gone_kind", MOB, "greet 3001 40", false, "Trigger greet does not exists anymore", nullptr, nullptr, 0, nullptr},
    {"no_row_for_kind", OBJ, "random 3001 40", false, "Wrong trigger name: 'random'", nullptr, nullptr, 0, nullptr},
    {"unknown_name", ROOM, "sneeze 3001 40", false, "Wrong trigger name: 'sneeze'", nullptr, nullptr, 0, nullptr},
    {"tick_every_hour", MOB, "TICK x 111111111111111111111111", true, nullptr, "TICK", "x", 100, ""},
    {"tick_hours", MOB, "TICK x 5", false, "Warning: TICK trigger doesn't accepts time param anymore.", nullptr,
     nullptr, 0, nullptr},
    {"tick_lower_case", MOB, "tick x 5", true, nullptr, "TICK", "x", 5, ""},
    {"command_known", MOB, "COMMAND x look", true, nullptr, "COMMAND", "x", 100, "look"},
    {"command_unknown", MOB, "COMMAND x frobnicate", false,
     "Warning: COMMAND trigger can be used only for existing commands, use NEWCMD", nullptr, nullptr, 0, nullptr},
    {"command_lower_case", MOB, "command x frobnicate", true, nullptr, "COMMAND", "x", 100, "frobnicate"},
    {"destroy_warns", OBJ, "DESTROY x 50", true, "Warning: DESTROY obj trigger doesn't been called on sacrifice anymore.",
     "DESTROY", "x", 50, ""},
    {"script_by_name", MOB, "random guard 10", true, nullptr, "RANDOM", "guard", 10, ""},
    {"negative_number", MOB, "random -12 10", true, nullptr, "RANDOM", "M-12", 10, ""},
    {"exitall", MOB, "exitall 3001 north", true, nullptr, "EXIT", "M3001", 100, "north"},
    {"object_send", OBJ, "send 5 20", true, nullptr, "GIVE", "O5", 20, ""},
    {"entry_has_no_event", MOB, "entry 3001 10", false, "Wrong event name: ENTRY", nullptr, nullptr, 0, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Conversion, OldTriggerLine, ::testing::ValuesIn(old_trigger_cases),
                         [](const ::testing::TestParamInfo<OldTriggerCase>& info) { return info.param.name; });

// Classic files read into a small world: the trigger lines of a file
// declare the scripts its program sections wrap.
class OldPrograms : public ::testing::Test {
protected:
    void TearDown() override { release_area_helps(); }

    static std::string header()
    {
        return "#AREA\nbells.are~\nBells~\nNobody~\n9000 9099\n";
    }
    // The options go behind the last fixed line of the mobile, where its trigger lines are read;
    // an empty string gives a mobile that declares no script.
    static std::string mobile(int vnum, const std::string& options)
    {
        return "#" + std::to_string(vnum) +
               "\nringer~\na ringer~\na ringer is here.\n~\nhe rings.\n~\nhuman~\n0 0 0 0\n5 0 1d1+0 1d1+0 1d4+0 "
               "punch\n1 2 3 4\n0 0 0 0\nstand stand male 0\n0 0 medium flesh\n" +
               options;
    }
    static std::string room(int vnum, const std::string& lines)
    {
        return "#" + std::to_string(vnum) + "\nBelfry~\nA bell.\n~\n0 0 1\n" + lines + "S\n";
    }
    void load(const std::string& text)
    {
        write_file("bells.are", text);
        load_area_file("bells.are");
    }

    TinyWorld world;
};

TEST_F(OldPrograms, BodiesAreWrappedUnderTheirDeclarations)
{
    // The area has to be loaded first: ConvertOldSource takes the first line of each script from
    // the trigger line that names it, here on mobile 9001 and room 9040.
    load(header() + "#MOBILES\n" + mobile(9001, "M random 9001 40~\n") + "#0\n#ROOMS\n" +
         room(9040, "P drop 9040 10~\n") + "#0\n#$\n");

    struct Case {
        const char* name;
        char kind;
        int vnum;
        const char* body;
        const char* wrapped;
    };
    // Each finished line moves behind a tab and loses its carriage return. Text after the last
    // newline is no finished line: in "a\nb" the b follows the closing brace. An empty body still
    // gets its braces.
    const Case cases[] = {
        {"crlf_body", 'M', 9001, "a\r\nb\r\n", "void M9001 ( CHAR $SELF )\n{\n\ta\n\tb\n}\n\n"},
        {"unended_last_line", 'M', 9001, "a\nb", "void M9001 ( CHAR $SELF )\n{\n\ta\n}b\n\n"},
        {"empty_body", 'M', 9001, "", "void M9001 ( CHAR $SELF )\n{\n}\n\n"},
        {"no_blank_before_parenthesis", 'R', 9040, "x\n", "int  R9040 ( ROOM $SELF, CHAR $CH, OBJ $OBJ)\n{\n\tx\n}\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text already in the string shows that ConvertOldSource appends to it and does not
        // replace it.
        String out("kept ");
        LogCapture log;
        ConvertOldSource(out, c.vnum, c.kind, c.body);
        EXPECT_EQ(std::string(out.c_str()), std::string("kept ") + c.wrapped);
        EXPECT_EQ(log.text().find("BUG"), std::string::npos) << log.text();
    }
}

TEST_F(OldPrograms, ABodyWithoutDeclarationIsLoggedAndKept)
{
    load(header() + "#MOBILES\n" + mobile(9001, "") + "#0\n#$\n");
    const struct {
        const char* name;
        char kind;
        int vnum;
    } cases[] = {
        {"no_trigger_line", 'M', 9001},
        // A room script under a mobile's number is no declaration of it.
        {"other_kind", 'R', 9001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        String out;
        LogCapture log;
        ConvertOldSource(out, c.vnum, c.kind, "say hi\n");
        const std::string name = std::string(1, c.kind) + std::to_string(c.vnum);
        EXPECT_TRUE(has_bug(log.text(), "ConvertOldSource: script " + name + " defined before declaration."))
            << log.text();
        // Without a declaration the header falls back to void with an empty parameter list, below
        // a comment with the reason, so the script text is not lost.
        EXPECT_EQ(std::string(out.c_str()),
                  "// " + name + ": no trigger line declares this script\nvoid " + name + " ( )\n{\n\tsay hi\n}\n\n");
    }
}

TEST_F(OldPrograms, ADeclarationOfAnEventWithoutOldTriggerIsLoggedAndKept)
{
    // A current-form line may name its action like an old script.
    load(header() + "#MOBILES\n" + mobile(9001, "V DAMAGE M9001()~\n") + "#0\n#$\n");
    // The DAMAGE handler names M9001 as its action, so the search for a declaration succeeds; the
    // conversion fails one step later, as no old trigger supplies a header for that event.
    String out;
    LogCapture log;
    ConvertOldSource(out, 9001, 'M', "say hi\n");
    EXPECT_TRUE(has_bug(log.text(), "ConvertOldSource: no such trigger for specified event DAMAGE (0)")) << log.text();
    EXPECT_EQ(std::string(out.c_str()), "// M9001: no trigger for the event DAMAGE\nvoid M9001 ( )\n{\n\tsay hi\n}\n\n");
}

// The area file's handlers and collected source, as the tagged writer keeps
// them.
std::string written(const Event* events)
{
    if (!events)
        return "";
    const char* path = "events_written.txt";
    FOUT out;
    EXPECT_TRUE(out.write_whole(path, [&] { events->Write(&out); }));
    std::string text = read_file(path);
    std::filesystem::remove(path);
    return text;
}

std::string scripts_of(AREA_DATA* area)
{
    std::string text = area->event_text.c_str();
    const MOB_INDEX_DATA* proto = get_mob_index(9001);
    const ROOM_INDEX_DATA* room = get_room_index(9040);
    return text + "|" + written(proto ? proto->events : nullptr) + "|" + written(room ? room->events : nullptr);
}

TEST_F(OldPrograms, ConvertedScriptsSurviveTheTaggedFormat)
{
    LogCapture log;
    load(header() + "#MOBILES\n" + mobile(9001, "M random 9001 40~\n") + "#0\n#ROOMS\n" +
         room(9040, "P speech 9040 hello~\n") + "#0\n#MOBPROGS\n#9001\nsay( $SELF, \"Дон!\" );\r\n~\n#0\n" +
         "#ROOMPROGS\n#9040\necho( $SELF, \"{Rгул\" );\n~\n#0\n#$\n");
    AREA_DATA* area = area_last;
    ASSERT_STREQ(area->name, "Bells");
    // Kept as a copy, because the area it came from is released before the second comparison.
    const std::string first = scripts_of(area);
    EXPECT_EQ(first, "void M9001 ( CHAR $SELF )\n{\n\tsay( $SELF, \"Дон!\" );\n}\n\n"
                     "void R9040 ( ROOM $SELF, CHAR $CH, STRING $SPEECH )\n{\n\techo( $SELF, \"{Rгул\" );\n}\n\n"
                     "|event RANDOM M9001() CHANCE 40\r\n|event SPEECH R9040() PARAM hello\r\n");
    EXPECT_EQ(log.text().find("BUG"), std::string::npos) << log.text();

    ASSERT_TRUE(write_area_files(area, false));
    release_areas_and_prototypes();
    // With the prototype proved gone, whatever scripts_of finds after the reload must have come
    // from the written file.
    ASSERT_EQ(get_mob_index(9001), nullptr);
    ASSERT_EQ(load_tagged_area("bells.are"), 0) << log.text();
    EXPECT_EQ(scripts_of(area_last), first);
}

} // namespace
