// Handler lists: event lines read and written back, and the dispatch of
// raised events to native handlers.
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "events.h"
#include "fout.h"
#include "mem.h"
#include "movement.h"
#include "random.h"
#include "script_events.h"
#include "script_value.h"
#include "services.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/tiny_world.h"

namespace {

// One line of a handler list and what must come of it. When logged is set the line must be
// refused, and the fields after it are not looked at, which is why those rows leave them null or
// 0.
struct EventLineCase {
    const char* name;
    // The kind of list the line is added to. It decides which event names are allowed: RESET is
    // refused for a mobile although the signature table has it for rooms.
    int entity_kind;
    const char* line;
    const char* logged; // null: accepted
    // The handler as stored, without the trailing brackets: "lua:talk()" becomes "lua:talk" and
    // "M3001()" becomes "M3001".
    const char* action;
    // The part after "lua:", with colons and dots kept, as in "door:open". It is empty when the
    // line has no such prefix.
    const char* function;
    // The value is 100 when the line names no chance.
    int chance;
    const char* param;
};

class EventLineTest : public ::testing::TestWithParam<EventLineCase> {};

TEST_P(EventLineTest, ReadsTheLineOrRefusesIt)
{
    const EventLineCase& c = GetParam();
    Event events(c.entity_kind);
    // The capture must exist before the line is added, or the refusal message would be missed.
    LogCapture log;
    const bool added = events.AddEventLine(c.line);
    EXPECT_EQ(added, c.logged == nullptr);
    if (c.logged) {
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        // A refused line must leave nothing behind, not even a partly filled handler. The early
        // return also keeps the null expectations of such rows away from the string comparisons.
        EXPECT_EQ(events.handlers.size(), 0u);
        return;
    }
    ASSERT_EQ(events.handlers.size(), 1u);
    const EventHandler& handler = *events.handlers[0];
    EXPECT_STREQ(handler.action.c_str(), c.action);
    EXPECT_STREQ(handler.function.c_str(), c.function);
    EXPECT_EQ(handler.chance, c.chance);
    EXPECT_STREQ(handler.param.c_str(), c.param);
}

// A chance read from a line is refused only when it comes out as 0, which covers both "0" and a
// word such as "often". Values of 250 and -5 are stored as they stand, whereas AddEvent refuses
// both. A repeated option overrides the earlier one, so CHANCE 10 CHANCE 20 gives 20.
const EventLineCase event_line_cases[] = {
    {"options", EVENTS_MOBILE, "GREET lua:guard.greet CHANCE 50 PARAM north", nullptr, "lua:guard.greet",
     "guard.greet", 50, "north"},
    {"quoted_param", EVENTS_MOBILE, "SPEECH lua:talk() PARAM 'hello there'", nullptr, "lua:talk", "talk", 100,
     "hello there"},
    {"equals_sign", EVENTS_MOBILE, "RANDOM lua:tick CHANCE = 30", nullptr, "lua:tick", "tick", 30, ""},
    {"method_path", EVENTS_ROOM, "ENTER lua:door:open()", nullptr, "lua:door:open", "door:open", 100, ""},
    {"last_option_wins", EVENTS_OBJECT, "GET lua:f CHANCE 10 CHANCE 20", nullptr, "lua:f", "f", 20, ""},
    {"no_lua_prefix", EVENTS_MOBILE, "DEATH M3001()", nullptr, "M3001", "", 100, ""},
    {"chance_above_100", EVENTS_MOBILE, "RANDOM lua:f CHANCE 250", nullptr, "lua:f", "f", 250, ""},
    {"chance_negative", EVENTS_MOBILE, "RANDOM lua:f CHANCE -5", nullptr, "lua:f", "f", -5, ""},
    {"param_refused", EVENTS_MOBILE, "TICK lua:f PARAM x", "event lua:f doesn't accepts any parameter", nullptr, nullptr, 0, nullptr},
    {"lower_case_name", EVENTS_MOBILE, "greet lua:f", "Wrong event name: greet", nullptr, nullptr, 0, nullptr},
    {"reset_on_mobile", EVENTS_MOBILE, "RESET lua:f", "Wrong event name: RESET", nullptr, nullptr, 0, nullptr},
    {"empty_function", EVENTS_MOBILE, "GREET lua:", "No function name after lua:", nullptr, nullptr, 0, nullptr},
    {"chance_zero", EVENTS_MOBILE, "GREET lua:f CHANCE 0", "Event lua:f: run chance is 0", nullptr, nullptr, 0, nullptr},
    {"chance_text", EVENTS_MOBILE, "GREET lua:f CHANCE often", "Event lua:f: run chance is 0", nullptr, nullptr, 0, nullptr},
    {"bad_option", EVENTS_MOBILE, "GREET lua:f WHEN never", "event lua:f: bad data WHEN", nullptr, nullptr, 0, nullptr},
    {"area_enter", EVENTS_AREA, "ENTER lua:arrive PARAM entergame", nullptr, "lua:arrive", "arrive", 100,
     "entergame"},
};

// The row's name becomes the end of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, EventLineTest, ::testing::ValuesIn(event_line_cases),
                         [](const ::testing::TestParamInfo<EventLineCase>& info) { return info.param.name; });

// A native callback for the writing test. A handler made from it has no line of text to be saved
// as.
ScriptValue answer_true(const Vector<ScriptValue>&)
{
    return ScriptValue(1);
}

// Returns the list as its saved text by way of a real file in the working directory. The name is
// fixed, so two calls must not overlap; removing the file keeps one call's text from reaching the
// next.
std::string written(const Event& events)
{
    const char* path = "events_written.txt";
    FOUT out;
    EXPECT_TRUE(out.write_whole(path, [&] { events.Write(&out); }));
    std::string text = read_file(path);
    std::filesystem::remove(path);
    return text;
}

// Five handlers go in and three lines come out. The INIT handler is a native callback and the
// RANDOM one is marked deleted, so neither may be written.
TEST(EventListTest, WritesWhatReadsBackTheSame)
{
    Event events(EVENTS_MOBILE);
    ASSERT_TRUE(events.AddEventLine("SPEECH lua:talk() PARAM 'hello there'"));
    ASSERT_TRUE(events.AddEventLine("GREET lua:guard.greet CHANCE 50 PARAM north"));
    ASSERT_TRUE(events.AddEventLine("DEATH M3001()"));
    ASSERT_TRUE(events.AddEventCallback("INIT", 100, "", answer_true));
    ASSERT_TRUE(events.AddEventLine("RANDOM lua:gone"));
    // An event_index of -1 is the mark of a deleted handler, which stays in the vector until a
    // later purge. The fifth handler added sits at index 4.
    events.handlers[4]->event_index = -1;
    const std::string text = written(events);
    // The writer puts the brackets back, leaves out a chance of 100, and quotes a parameter only
    // where it holds a space: north stays bare, 'hello there' does not.
    EXPECT_EQ(text, "event SPEECH lua:talk() PARAM 'hello there'\r\n"
                    "event GREET lua:guard.greet() CHANCE 50 PARAM north\r\n"
                    "event DEATH M3001()\r\n");

    // The saved lines are given without the leading word "event", because AddEventLine expects to
    // start at the event name. Writing the second list must give the same text, so saving and
    // loading do not drift.
    Event again(EVENTS_MOBILE);
    for (const std::string& line : {std::string("SPEECH lua:talk() PARAM 'hello there'"),
                                    std::string("GREET lua:guard.greet() CHANCE 50 PARAM north"),
                                    std::string("DEATH M3001()")})
        ASSERT_TRUE(again.AddEventLine(line.c_str()));
    EXPECT_EQ(written(again), text);
}

// AddEvent takes its values directly and accepts chances from 0 to 100. Here 0 is allowed,
// although the same chance in a text line is refused.
TEST(EventListTest, AddEventKeepsChancesWithinPercent)
{
    Event events(EVENTS_OBJECT);
    const struct {
        int chance;
        const char* event;
        const char* logged;
    } cases[] = {{250, "GET", "chance=250 in AddEvent('GET', custom)"},
                 {-5, "GET", "chance=-5 in AddEvent('GET', custom)"},
                 {50, "GREET", "Wrong event name: GREET"},
                 {0, "GET", nullptr},
                 {100, "TICK", nullptr}};
    for (const auto& c : cases) {
        // A fresh capture for each case keeps an earlier message from satisfying a later check.
        LogCapture log;
        EXPECT_EQ(events.AddEvent(c.event, c.chance, "", "f"), c.logged == nullptr) << c.chance;
        if (c.logged) {
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        }
    }
    // Only the last two cases are accepted, GET with 0 and TICK with 100, so the refused ones have
    // added nothing.
    ASSERT_EQ(events.handlers.size(), 2u);
    // AddEvent builds the action from the bare function name and includes the brackets, while a
    // handler read from a line is stored without them.
    EXPECT_STREQ(events.handlers[0]->action.c_str(), "lua:f()");
    // Adding a TICK handler raises the flag for that event alone; the one for RANDOM must stay
    // down.
    EXPECT_TRUE(events.has_tick);
    EXPECT_FALSE(events.has_random);
}

// Guards the layout of the signature table. Rows are found by position, so inserting or moving one
// shifts the indexes checked here.
TEST(EventListTest, SignatureTableHasItsRows)
{
    int rows = 0;
    // A row with a null name ends the table and is not counted.
    while (event_signature_table[rows].name)
        ++rows;
    EXPECT_EQ(rows, EVENT_SIGNATURE_COUNT);
    EXPECT_STREQ(event_signature_table[0].name, "RANDOM");
    EXPECT_STREQ(event_signature_table[64].name, "NEWCMD");
    EXPECT_EQ(event_signature_table[64].entity_kind, EVENTS_AREA);
    for (int i = 0; i < rows; ++i) {
        const EVENT_SIGNATURE& row = event_signature_table[i];
        // Looking a row up by its name and kind must lead back to the same index. If a pair
        // occurred twice, one of the two rows would get the other's index and fail.
        EXPECT_EQ(event_row(row.name, row.entity_kind), i) << row.name << " occurs once per entity";
        if (row.param_kind != PARAM_NONE) {
            // The argument a parameter is compared with must be one the event really passes. Rows
            // without a parameter make no use of the index and are left out.
            EXPECT_LT(row.filtered_arg, row.arg_count) << row.name;
        }
        // Slots past arg_count, up to the eight a row has, must be zero.
        for (int a = row.arg_count; a < 8; ++a)
            EXPECT_EQ(row.arg_types[a], 0) << row.name;
    }
    EXPECT_EQ(event_row("RESET", EVENTS_ROOM), 52);
    // A name alone is not enough: RESET exists for rooms, and asking for it with a mobile's kind
    // gives -1.
    EXPECT_EQ(event_row("RESET", EVENTS_MOBILE), -1);
    EXPECT_EQ(event_row("SACRIFICE", EVENTS_OBJECT), -1);
}

// ---------------------------------------------------------------------------
// Dispatch: native handlers on a room with two mobiles and objects.

std::vector<std::string> handler_calls;

// A family of native handlers that note their tag and give a fixed answer. Both are template
// arguments because a callback carries no data of its own, and each combination is a separate
// function that can be told apart by its address.
template <int Answer, char Tag>
ScriptValue recorder(const Vector<ScriptValue>& args)
{
    handler_calls.push_back(std::string(1, Tag));
    (void)args;
    return ScriptValue(Answer);
}

// Gives each test a small world and frees the handler lists made through list. The calls are noted
// in a global vector, since the callbacks cannot reach the fixture, so it is cleared before and
// after each test.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override { handler_calls.clear(); }
    void TearDown() override
    {
        handler_calls.clear();
        // The addresses of the pointers are kept, not the lists themselves, so a list that a test
        // has already deleted and set to null is passed over.
        for (Event** events : owned)
            if (*events) {
                delete *events;
                *events = nullptr;
            }
    }
    // Returns the list of a mobile, object or room, making it on first use. The pointer comes by
    // reference so the new list lands in the record itself. A list that already exists is returned
    // as it is, whatever kind is asked for.
    Event* list(Event*& events, int kind)
    {
        if (!events) {
            events = NEW_RECORD Event(kind);
            owned.push_back(&events);
        }
        return events;
    }
    // Whether running the call drew a random number.
    template <class F>
    static bool draws(F run)
    {
        random_seed(11, 12);
        run();
        const unsigned after = random_bits(30);
        random_seed(11, 12);
        return random_bits(30) != after;
    }

    TinyWorld world;
    std::vector<Event**> owned;
};

// Handlers run in the order they were added until one answers true: 'a' gives 0 and the event goes
// on, 'b' gives 1 and ends it, so 'c' and 'd' are not reached.
TEST_F(DispatchTest, FirstTrueAnswerEndsTheEvent)
{
    CHAR_DATA* wolf = world.add_mobile(world.wolf_proto, world.square);
    Event* events = list(wolf->events, EVENTS_MOBILE);
    events->AddEventCallback("DEATH", 100, "", recorder<0, 'a'>);
    events->AddEventCallback("DEATH", 100, "", recorder<1, 'b'>);
    events->AddEventCallback("DEATH", 100, "", recorder<1, 'c'>);
    events->AddEventCallback("DEATH", 100, "", recorder<-1, 'd'>);
    EXPECT_TRUE(CharEvent("death", wolf, world.ivan)) << "names match without regard to case";
    EXPECT_EQ(handler_calls, (std::vector<std::string>{"a", "b"}));

    Event* second = list(world.ivan->events, EVENTS_MOBILE);
    second->AddEventCallback("DEATH", 100, "", recorder<-1, 'n'>);
    handler_calls.clear();
    // ScriptValue::IsTrue returns a negative number as it is, so a plain test for non-zero would
    // take -1 for true. The dispatch must not.
    EXPECT_FALSE(CharEvent("DEATH", world.ivan, wolf)) << "a native -1 is false";
    EXPECT_EQ(handler_calls, (std::vector<std::string>{"n"}));
}

// A handler with a chance of 100 must not touch the generator, or adding one would shift all later
// random results.
TEST_F(DispatchTest, ChanceDrawsOnlyBelowAHundred)
{
    CHAR_DATA* wolf = world.add_mobile(world.wolf_proto, world.square);
    Event* events = list(wolf->events, EVENTS_MOBILE);
    events->AddEventCallback("PEACE", 100, "", recorder<0, 'a'>);
    EXPECT_FALSE(draws([&] { events->RunChar("PEACE", wolf); }));
    events->AddEventCallback("PEACE", 30, "", recorder<0, 'b'>);
    EXPECT_TRUE(draws([&] { events->RunChar("PEACE", wolf); }));

    // The calls made inside draws were noted as well and would spoil the exact list expected
    // below.
    handler_calls.clear();
    // With the draw fixed at 30 a chance of 30 still runs, and with 31 it does not. The first run
    // therefore gives "a" and "b", the second only "a". The override goes back to 0 before the
    // check so that it does not reach later tests.
    random_set_override(30);
    events->RunChar("PEACE", wolf);
    random_set_override(31);
    events->RunChar("PEACE", wolf);
    random_set_override(0);
    EXPECT_EQ(handler_calls, (std::vector<std::string>{"a", "b", "a"}));
}

// The handler has a chance of 30 and answers true, so if the switch were ignored it would show in
// the draw, and possibly in the answer and the call list.
TEST_F(DispatchTest, SwitchedOffNothingRunsOrDraws)
{
    CHAR_DATA* wolf = world.add_mobile(world.wolf_proto, world.square);
    list(wolf->events, EVENTS_MOBILE)->AddEventCallback("PEACE", 30, "", recorder<1, 'a'>);
    Service* service = nullptr;
    for (Service* s : get_service_list())
        if (s->name && !strcmp(s->name, "scripting_events"))
            service = s;
    ASSERT_NE(service, nullptr);
    service->enabled = false;
    // Starts as true, so a false result can only have come from RunChar.
    bool answer = true;
    const bool drew = draws([&] { answer = wolf->events->RunChar("PEACE", wolf); });
    // The service is shared by the whole process, so it is switched on again before the checks.
    service->enabled = true;
    EXPECT_FALSE(answer);
    EXPECT_FALSE(drew);
    EXPECT_TRUE(handler_calls.empty());
}

// Raises events against a handler with a parameter and checks whether it lets them through. The
// cases share one wolf, whose hit points and handler list are set afresh for each.
TEST_F(DispatchTest, ParametersFilterTheHandlers)
{
    CHAR_DATA* wolf = world.add_mobile(world.wolf_proto, world.square);
    OBJ_DATA* sword = world.add_object(world.sword_proto, world.square);
    OBJ_DATA* torch = world.add_object(world.torch_proto, world.square);
    ASSERT_TRUE(sword && torch);
    const std::string sword_vnum = std::to_string(world.sword_proto->vnum);
    // Takes the first word of the sword's name as the keyword; with no space in the name, the
    // whole of it is used.
    const std::string sword_word = std::string(sword->name).substr(0, std::string(sword->name).find(' '));
    struct Case {
        std::string name;
        const char* event;
        std::string param;
        std::function<bool(CHAR_DATA*)> raise;
        bool runs;
    };
    // BRIBE compares by amount: 100 passes a parameter of 100 and 99 does not. The sum of
    // 3000000000 is above the largest 32-bit int, 2147483647, and cut to that size would turn
    // negative and fail. HITPERCENT is strict: with a maximum of 100 and a parameter of 50, 49 hit
    // points run the handler and 50 do not. An empty parameter lets any bribe through but stops
    // HITPERCENT.
    const std::vector<Case> cases = {
        {"speech_exact", "SPEECH", "hello", [&](CHAR_DATA*) { return AllEventsInRoom(world.square, world.ivan, "hello"); }, true},
        {"speech_case", "SPEECH", "hello", [&](CHAR_DATA*) { return AllEventsInRoom(world.square, world.ivan, "Hello"); }, false},
        {"speech_whole", "SPEECH", "hello", [&](CHAR_DATA*) { return AllEventsInRoom(world.square, world.ivan, "hello there"); }, false},
        {"speech_all", "SPEECH", "all", [&](CHAR_DATA*) { return AllEventsInRoom(world.square, world.ivan, "anything"); }, true},
        {"give_vnum", "GIVE", sword_vnum, [&](CHAR_DATA* m) { return CharEvent3("GIVE", m, world.ivan, sword); }, true},
        {"give_vnum_other", "GIVE", sword_vnum, [&](CHAR_DATA* m) { return CharEvent3("GIVE", m, world.ivan, torch); }, false},
        {"give_keyword", "GIVE", sword_word, [&](CHAR_DATA* m) { return CharEvent3("GIVE", m, world.ivan, sword); }, true},
        {"give_keyword_other", "GIVE", sword_word, [&](CHAR_DATA* m) { return CharEvent3("GIVE", m, world.ivan, torch); }, false},
        {"bribe_enough", "BRIBE", "100", [&](CHAR_DATA* m) { return CharEvent4("BRIBE", m, world.ivan, 100); }, true},
        {"bribe_short", "BRIBE", "100", [&](CHAR_DATA* m) { return CharEvent4("BRIBE", m, world.ivan, 99); }, false},
        {"bribe_any", "BRIBE", "", [&](CHAR_DATA* m) { return CharEvent4("BRIBE", m, world.ivan, 0); }, true},
        {"bribe_beyond_int", "BRIBE", "100", [&](CHAR_DATA* m) { return CharEvent4("BRIBE", m, world.ivan, int64_t(3000000000)); }, true},
        {"hit_below_half", "HITPERCENT", "50", [&](CHAR_DATA* m) { m->hit = m->max_hit / 2 - 1; return m->events->RunChar("HITPERCENT", m); }, true},
        {"hit_at_half", "HITPERCENT", "50", [&](CHAR_DATA* m) { m->hit = m->max_hit / 2; return m->events->RunChar("HITPERCENT", m); }, false},
        {"hit_no_param", "HITPERCENT", "", [&](CHAR_DATA* m) { m->hit = 1; return m->events->RunChar("HITPERCENT", m); }, false},
        {"hit_no_maximum", "HITPERCENT", "1", [&](CHAR_DATA* m) { m->max_hit = 0; m->hit = 5; return m->events->RunChar("HITPERCENT", m); }, true},
        {"greet_way", "GREET", "north", [&](CHAR_DATA*) { return EventGreet(world.ivan, "north"); }, true},
        {"greet_other_way", "GREET", "north", [&](CHAR_DATA*) { return EventGreet(world.ivan, "portal"); }, false},
    };
    for (const Case& c : cases) {
        wolf->hit = wolf->max_hit = 100;
        // The list is replaced directly and not through the fixture's list, so TearDown does not
        // know of it and the test has to delete the last one itself.
        delete wolf->events;
        wolf->events = NEW_RECORD Event(EVENTS_MOBILE);
        // The quotes let an empty parameter be given in the same form as the others.
        if (!wolf->events->AddEventLine((std::string(c.event) + " x PARAM '" + c.param + "'").c_str())) {
            ADD_FAILURE() << c.name;
        }
        // The line's own handler is a Lua name; the native one is what runs.
        wolf->events->handlers[0]->callback = recorder<1, 'r'>;
        handler_calls.clear();
        // The recorder answers 1, so the result of raising the event is true exactly when the
        // handler was let through.
        EXPECT_EQ(c.raise(wolf), c.runs) << c.name;
        EXPECT_EQ(handler_calls.size(), c.runs ? 1u : 0u) << c.name;
    }
    delete wolf->events;
    wolf->events = nullptr;
}

// Held in a global because a native callback receives nothing but the event's arguments.
Event* purged_list;
ScriptValue delete_next(const Vector<ScriptValue>&)
{
    handler_calls.push_back("deleter");
    // Marks the second handler as deleted while the list is still being run. It is not erased
    // here, since that would move the handlers the running loop has yet to visit.
    purged_list->handlers[1]->event_index = -1;
    return ScriptValue(0);
}

// The first run goes from the deleter past the marked handler to 'y', whose true answer ends it
// with all three still stored.
TEST_F(DispatchTest, DeletedHandlerIsSkippedThenPurged)
{
    CHAR_DATA* wolf = world.add_mobile(world.wolf_proto, world.square);
    purged_list = list(wolf->events, EVENTS_MOBILE);
    purged_list->AddEventCallback("PEACE", 100, "", delete_next);
    purged_list->AddEventCallback("PEACE", 100, "", recorder<1, 'x'>);
    purged_list->AddEventCallback("PEACE", 100, "", recorder<1, 'y'>);
    EXPECT_TRUE(purged_list->RunChar("PEACE", wolf));
    EXPECT_EQ(handler_calls, (std::vector<std::string>{"deleter", "y"}));
    EXPECT_EQ(purged_list->handlers.size(), 3u) << "a true answer leaves the purge to a later run";
    // The callback is found by event name and function address together.
    EXPECT_TRUE(purged_list->RemoveEventCallback("PEACE", recorder<1, 'y'>));
    purged_list->handlers[0]->event_index = -1;
    // With the first handler now marked as well, nothing is left to run. The event goes through to
    // its end without a true answer, and that is when the marked handlers are erased.
    EXPECT_FALSE(purged_list->RunChar("PEACE", wolf));
    EXPECT_EQ(purged_list->handlers.size(), 0u);
    EXPECT_EQ(purged_list->count, 0);
}

// The character the callback below takes out of the world, set by the test before the event is
// raised.
CHAR_DATA* victim_of_greeter;
ScriptValue extract_next(const Vector<ScriptValue>&)
{
    handler_calls.push_back("extractor");
    // Removes a character while the room's event is still going through the people it found at the
    // start.
    remove_char_from_world(victim_of_greeter);
    return ScriptValue(0);
}

TEST_F(DispatchTest, ExtractedCharacterOfTheSnapshotIsNotAsked)
{
    // The room lists its newest first.
    CHAR_DATA* second = world.add_mobile(world.wolf_proto, world.market);
    CHAR_DATA* first = world.add_mobile(world.wolf_proto, world.market);
    // The test depends on this order: were the other mobile asked first, it would answer before
    // the extraction and prove nothing.
    ASSERT_EQ(world.market->people, first);
    list(first->events, EVENTS_MOBILE)->AddEventCallback("SPEECH", 100, "", extract_next);
    list(second->events, EVENTS_MOBILE)->AddEventCallback("SPEECH", 100, "", recorder<1, 's'>);
    victim_of_greeter = second;
    // The removed mobile's handler would have answered 1, so a false result shows that it was not
    // asked.
    EXPECT_FALSE(AllEventsInRoom(world.market, world.ivan, "hi"));
    EXPECT_EQ(handler_calls, (std::vector<std::string>{"extractor"}));
}

// Both the torch and the room have a handler that answers true. Only the torch's is noted, so
// objects come before the room and a true answer there ends the event.
TEST_F(DispatchTest, AttackStopsAtTheVictimsWornObject)
{
    CHAR_DATA* wolf = world.add_mobile(world.wolf_proto, world.square);
    OBJ_DATA* torch = world.add_object(world.torch_proto, world.square);
    ASSERT_TRUE(torch);
    torch->give_to(world.ivan);
    list(torch->events, EVENTS_OBJECT)->AddEventCallback("ATTACK", 100, "", recorder<1, 'o'>);
    list(world.square->events, EVENTS_ROOM)->AddEventCallback("ATTACK", 100, "", recorder<1, 'r'>);
    EXPECT_TRUE(EventAttack(wolf, world.ivan));
    EXPECT_EQ(handler_calls, (std::vector<std::string>{"o"}));
    handler_calls.clear();
    EXPECT_TRUE(EventAttack(world.ivan, wolf)) << "the attacker's objects are asked too";
    EXPECT_EQ(handler_calls, (std::vector<std::string>{"o"}));
}

// Truth is not a plain yes or no for numbers: an integer comes back unchanged, so -5 gives -5.
// Strings are false only when empty, which makes "0" true although the number 0 is not.
TEST(ScriptValueTest, TruthFollowsTheType)
{
    TinyWorld world;
    OBJ_DATA* torch = world.add_object(world.torch_proto, world.square);
    const int position = world.ivan->position;
    EXPECT_EQ(ScriptValue().IsTrue(), 0);
    EXPECT_EQ(ScriptValue().GetType(), SVT_UNDEF);
    EXPECT_EQ(ScriptValue(-5).IsTrue(), -5);
    EXPECT_EQ(ScriptValue(7).IsTrue(), 7);
    EXPECT_EQ(ScriptValue("").IsTrue(), 0);
    EXPECT_EQ(ScriptValue("0").IsTrue(), 1);
    EXPECT_EQ(ScriptValue(world.ivan).IsTrue(), 1);
    // A position of 0 makes the character count as false even though the pointer is good. It is
    // put back afterwards because the same character is used again below.
    world.ivan->position = 0;
    EXPECT_EQ(ScriptValue(world.ivan).IsTrue(), 0) << "a dead character";
    world.ivan->position = position;
    EXPECT_EQ(ScriptValue(torch).IsTrue(), 1);
    // An object's truth follows its valid flag, so a value still holding a pointer to a discarded
    // object turns false.
    torch->valid = false;
    EXPECT_EQ(ScriptValue(torch).IsTrue(), 0);
    torch->valid = true;
    EXPECT_EQ(ScriptValue(world.square).IsTrue(), 1);
    // A bare nullptr would not say which pointer type is meant, so the cast picks the room
    // constructor.
    EXPECT_EQ(ScriptValue(static_cast<ROOM_INDEX_DATA*>(nullptr)).IsTrue(), 0);
    // The value is -12884901879, minus three times 2 to the 32nd plus 9, so its low 32 bits hold
    // 9. IsTrue gives just those, while GetTime must return the whole number.
    EXPECT_EQ(ScriptValue((long long)(-3) * 4294967296LL + 9).IsTrue(), 9) << "the low half of a time";
    EXPECT_EQ(ScriptValue((long long)(-3) * 4294967296LL + 9).GetTime(), -3 * 4294967296LL + 9);
    EXPECT_STREQ(ScriptValue().TypeName(), "void");
    EXPECT_STREQ(ScriptValue(world.square).TypeName(), "ROOM");

    ScriptValue text("shared");
    ScriptValue copy(text);
    EXPECT_EQ(copy.GetString(), text.GetString()) << "the text is shared";
    // Assigning over a copy must replace the type along with the content, so that nothing of the
    // earlier string remains in use.
    copy = ScriptValue(world.ivan);
    EXPECT_EQ(copy.GetType(), SVT_CHAR);
    EXPECT_EQ(copy.GetChar(), world.ivan);

    ASSERT_NE(script_type_by_name("int"), nullptr);
    EXPECT_EQ(script_type_by_name("int")->id, SVT_INT);
    // The search by name is case-sensitive and uses the spelling "int", while the name field of
    // the row found by number reads "INT".
    EXPECT_EQ(script_type_by_name("Int"), nullptr);
    EXPECT_STREQ(script_type_by_id(8)->name, "VOID");
    EXPECT_STREQ(script_type_by_id(1)->name, "INT");
}

} // namespace
