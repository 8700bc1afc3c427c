// Handlers attached and detached by scripts on the four record kinds, the
// script text taken from a note, and the script command's answers in
// process (the command over TCP is in script_command_e2e_test.cpp).
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>
#include <vector>

#include "events.h"
#include "handlers.h"
#include "lua_qev_lib.h"
#include "luavm.h"
#include "mem.h"
#include "mudstate.h"
#include "script_command.h"
#include "script_value.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// A plain class rather than a gtest fixture, so that both TEST and TEST_P bodies can hold one as a
// local. Lua exists from its constructor to its destructor, and the globals wolf, bag, square and
// city let the chunks reach the same records as the C++ side.
class ScriptCommandScene {
public:
    ScriptCommandScene() : saved_state(mud_state)
    {
        // The state was saved in the initializer list, before this change. Both flags are cleared
        // so that neither is in force while the tests read output and logs.
        mud_state &= ~(MUD_OUTPUTLOCK | MUD_LOG_ALL);
        LuaVM::Init();
        wolf = world.add_mobile(world.wolf_proto, world.square);
        bag = world.add_object(world.bag_proto, world.square);
        immortal = world.ivan;
        immortal->level = 106;
        immortal->trust = 106;
        output.attach_playing(immortal);
        // Valid only after Init. Each push leaves one value on the stack and lua_setglobal pops
        // it, so the stack ends as it began.
        lua_State* L = LuaVM::State();
        lua_push_char(L, wolf);
        lua_setglobal(L, "wolf");
        lua_push_obj(L, bag);
        lua_setglobal(L, "bag");
        lua_push_room(L, world.square);
        lua_setglobal(L, "square");
        lua_push_area(L, world.city);
        lua_setglobal(L, "city");
    }
    ~ScriptCommandScene()
    {
        // The destructor body runs before the members are destroyed, so Lua is closed while the
        // world's records still exist.
        LuaVM::Close();
        mud_state = saved_state;
    }
    static std::string run(const std::string& text)
    {
        // Success gives an empty string and failure the Lua error message, so a test compares with
        // "" to say that a chunk ran and its asserts held.
        if (!LuaVM::RunString(text.c_str(), 1, "row.lua"))
            return "";
        char message[4608];
        LuaVM::GetErrorMessage(message, sizeof message, nullptr);
        return message;
    }
    // Returns what the immortal was told; the handler's own result is dropped. The argument is
    // copied because handlers take a writable buffer.
    std::string command(bool (*handler)(CHAR_DATA*, char*), const std::string& argument)
    {
        std::string copy = argument;
        handler(immortal, copy.data());
        return output.take(immortal);
    }

    // Declared first, so it is initialised before the world is built and holds the state from
    // before the scene.
    const int64_t saved_state;
    TinyWorld world;
    OutputCapture output;
    CHAR_DATA* wolf = nullptr;
    OBJ_DATA* bag = nullptr;
    CHAR_DATA* immortal = nullptr;
};

// Returns a reference to the record's own pointer, not a copy, so a test that took it while it was
// null sees the list once a script creates it. Any name other than the first three means the city.
Event*& script_command_events_of(ScriptCommandScene& scene, const std::string& handle)
{
    if (handle == "wolf")
        return scene.wolf->events;
    if (handle == "bag")
        return scene.bag->events;
    if (handle == "square")
        return scene.world.square->events;
    return scene.world.city->events;
}

bool script_command_run_tick(ScriptCommandScene& scene, const std::string& handle)
{
    // The list must already exist, since the call goes through this pointer; attach a handler
    // before running a tick.
    Event* events = script_command_events_of(scene, handle);
    if (handle == "wolf")
        return events->RunChar("TICK", scene.wolf);
    if (handle == "bag")
        return events->RunObj("TICK", scene.bag);
    if (handle == "square")
        return events->RunRoom("TICK", scene.world.square);
    return events->RunArea("TICK", scene.world.city);
}

class ScriptEventMethodsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ScriptEventMethodsTest, AttachRunMarkAndDetach)
{
    // The same word is the Lua global used in the chunks and the key for the C++ helpers.
    const std::string h = GetParam();
    ScriptCommandScene scene;
    // Runs parallel to names below; keep the two in the same order.
    const int kinds[] = {EVENTS_MOBILE, EVENTS_OBJECT, EVENTS_ROOM, EVENTS_AREA};
    const std::string names[] = {"wolf", "bag", "square", "city"};
    int kind = 0;
    for (int i = 0; i < 4; ++i)
        if (names[i] == h)
            kind = kinds[i];
    Event*& events = script_command_events_of(scene, h);
    ASSERT_EQ(events, nullptr);

    // An empty name attaches nothing, yet the list is made for its kind.
    EXPECT_EQ(scene.run("assert(" + h + ".add_event('', 'TICK') == false)"), "");
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->entity_kind, kind);
    EXPECT_TRUE(events->handlers.empty());
    EXPECT_EQ(scene.run("assert(" + h + ".add_event('ticked', '') == false)"), "");
    // A missing argument is a Lua error, while the empty ones above merely return false.
    EXPECT_NE(scene.run(h + ".add_event('ticked')").find("bad argument #2"), std::string::npos);

    // The same function is attached twice to the same event, once with the optional arguments.
    // Duplicates are kept as two handlers, so one tick must count to 2.
    EXPECT_EQ(scene.run("ticks = 0 function ticked(r) ticks = ticks + 1 end "
                        "assert(" + h + ".add_event('ticked', 'TICK') == true)"
                        "assert(" + h + ".add_event('ticked', 'TICK', 100, '') == true)"),
              "");
    script_command_run_tick(scene, h);
    EXPECT_EQ(scene.run("assert(ticks == 2, ticks)"), "");

    // Both marked; both stay until the list runs again.
    EXPECT_EQ(scene.run("assert(" + h + ".remove_event('ticked') == true)"), "");
    // remove_event doesn't shorten the list; it sets event_index to -1 on every handler with that
    // name.
    ASSERT_EQ(events->handlers.size(), 2u);
    EXPECT_EQ(events->handlers[0]->event_index, -1);
    EXPECT_EQ(events->handlers[1]->event_index, -1);
    // The second run drops the marked handlers without calling them, so ticks is still 2 below,
    // and a further remove_event finds nothing and returns false.
    script_command_run_tick(scene, h);
    EXPECT_TRUE(events->handlers.empty());
    EXPECT_EQ(scene.run("assert(ticks == 2) assert(" + h + ".remove_event('ticked') == false)"), "");
}
INSTANTIATE_TEST_SUITE_P(Records, ScriptEventMethodsTest, ::testing::Values("wolf", "bag", "square", "city"));

TEST(ScriptEventMethods, RemoveComparesTheWholeNameAndRefusesAnOverlongOne)
{
    ScriptCommandScene scene;
    // Long enough for remove_event to refuse, though add_event accepts it. Made of 'f' alone, so
    // it begins with both 'f' and 'ff' and would expose a comparison by prefix.
    const std::string long_name(2000, 'f');
    EXPECT_EQ(scene.run("assert(city.add_event('f', 'TICK')) assert(city.add_event('" + long_name + "', 'TICK'))"),
              "");
    EXPECT_EQ(scene.run("assert(city.remove_event('" + long_name + "') == false)"), "");
    EXPECT_EQ(scene.run("assert(city.remove_event('ff') == false)"), "");
    // Neither call may have marked anything: a live handler has an index of 0 or more.
    for (const EventHandler* handler : scene.world.city->events->handlers)
        EXPECT_GE(handler->event_index, 0);
    // A handler read from an area line is no Lua-attached one.
    ASSERT_TRUE(scene.world.city->events->AddEventLine("TICK lua:f"));
    EXPECT_EQ(scene.run("assert(city.remove_event('f') == true)"), "");
    // By now the list holds 'f' at 0, the long name at 1 and the handler from the area line at 2.
    // The first is marked; the last, with the same function name, stays live.
    EXPECT_EQ(scene.world.city->events->handlers[0]->event_index, -1);
    EXPECT_GE(scene.world.city->events->handlers[2]->event_index, 0);
}

TEST(ScriptEventMethods, AMobileGetsItsOwnListBesideItsPrototypes)
{
    ScriptCommandScene scene;
    // Added before the second wolf is made, so that the new mobile starts out pointing at its
    // prototype's list. The scene's own wolf was made earlier, without one.
    add_native_event(scene.world.wolf_proto->events, EVENTS_MOBILE, "INIT",
                     [](const Vector<ScriptValue>&) { return ScriptValue(0); });
    CHAR_DATA* other = scene.world.add_mobile(scene.world.wolf_proto, scene.world.square);
    lua_push_char(LuaVM::State(), other);
    lua_setglobal(LuaVM::State(), "other");
    ASSERT_EQ(other->events, scene.world.wolf_proto->events);
    EXPECT_EQ(scene.run("assert(other.add_event('ticked', 'TICK'))"), "");
    ASSERT_NE(other->events, scene.world.wolf_proto->events);
    // Attaching gave the mobile a separate list with INIT carried over and TICK added, two in all,
    // while the prototype keeps its one. Without the split every wolf sharing the list would get
    // the new handler.
    EXPECT_EQ(other->events->handlers.size(), 2u);
    EXPECT_EQ(scene.world.wolf_proto->events->handlers.size(), 1u);
}

TEST(ScriptEventMethods, VariablesOfAnObject)
{
    ScriptCommandScene scene;
    const struct {
        const char* chunk;
        // The expected beginning of the message; null means the chunk must run without error.
        const char* error;
    } rows[] = {
        {"bag.set_var('flag', true)", "Obj.set_var: boolean value not supported"},
        {"local dead = wolf wolf.destroy() bag.set_var('who', dead)", "Obj.set_var: unknown type value not supported"},
        {"bag.set_var('inner', bag) local got = bag.get_var('inner') assert(got == bag and got.vnum == bag.vnum)",
         nullptr},
        {"assert(bag.get_var('nosuch') == nil) assert(bag.get_int_var('nosuch') == 0)", nullptr},
        {"bag.set_var('n', 5) assert(bag.get_int_var('n') == 5) bag.remove_var('n') assert(bag.get_var('n') == nil)",
         nullptr},
    };
    for (const auto& row : rows) {
        const std::string error = scene.run(row.chunk);
        if (row.error)
            EXPECT_EQ(error.rfind(row.error, 0), 0u) << row.chunk << ": " << error;
        else
            EXPECT_EQ(error, "") << row.chunk;
    }
}

TEST(ScriptText, FromThePhraseOrTheNoteBeingWritten)
{
    ScriptCommandScene scene;
    char buffer[16];
    {
        // The capture lives in a block of its own and covers just the call that is expected to log
        // a bug.
        LogCapture log;
        EXPECT_EQ(get_script_text(scene.immortal, "x", buffer, 0), -1);
        EXPECT_TRUE(has_bug(log.text(), "buffer_size < 1 in get_script_text()")) << log.text();
    }
    EXPECT_EQ(get_script_text(scene.immortal, "return 1", buffer, sizeof buffer), 8);
    EXPECT_STREQ(buffer, "return 1");
    // The 16 bytes hold 15 characters and the terminator. The result is the length stored after
    // the cut, not that of the full phrase.
    EXPECT_EQ(get_script_text(scene.immortal, "a very long script text", buffer, sizeof buffer), 15);
    EXPECT_STREQ(buffer, "a very long scr");

    const std::string refusal = "Напиши сначала текст скрипта в ноте!\r\n";
    EXPECT_EQ(get_script_text(scene.immortal, "", buffer, sizeof buffer), -1);
    EXPECT_EQ(scene.output.take(scene.immortal), refusal);
    NOTE_DATA* note = NEW_RECORD NOTE_DATA;
    scene.immortal->pcdata->note_in_progress = note;
    // A note whose text has not been written yet is refused just like no note at all.
    EXPECT_EQ(get_script_text(scene.immortal, "", buffer, sizeof buffer), -1);
    EXPECT_EQ(scene.output.take(scene.immortal), refusal);
    note->text = "done = 7\n";
    EXPECT_EQ(get_script_text(scene.immortal, "", buffer, sizeof buffer), 9);
    EXPECT_STREQ(buffer, "done = 7\n");
    // The command runs the note when it is given no text.
    EXPECT_EQ(scene.command(do_script_execute, ""), "Готово.\r\n");
    EXPECT_EQ(scene.run("assert(done == 7)"), "");
    // The immortal outlives the note, so the pointer is cleared before the note is deleted.
    scene.immortal->pcdata->note_in_progress = nullptr;
    delete note;
}

TEST(ScriptCommand, ExecuteAnswers)
{
    ScriptCommandScene scene;
    LogCapture log;
    EXPECT_EQ(scene.command(do_script_execute, "@bad/name"), "Некорректное имя файла.\r\nГотово.\r\n");
    const std::string missing = scene.command(do_script_execute, "@nosuchfile");
    EXPECT_EQ(missing.rfind("lua: cannot open lua/nosuchfile", 0), 0u) << missing;
    EXPECT_NE(missing.find("\r\nГотово.\r\n"), std::string::npos) << missing;
    // A syntax error in the typed text ends without "Готово.", unlike the failures of "@" files
    // above. It goes to the log too.
    const std::string failed = scene.command(do_script_execute, "print(");
    EXPECT_EQ(failed.rfind("lua: ", 0), 0u) << failed;
    EXPECT_EQ(failed.find("Готово."), std::string::npos) << failed;
    EXPECT_NE(log.text().find("unexpected symbol"), std::string::npos) << log.text();
    EXPECT_EQ(scene.command(do_script_execute, "return 1"), "Готово.\r\n");
    // The surrounding quotes are taken off before the text runs, as the assignment checked next
    // shows.
    EXPECT_EQ(scene.command(do_script_execute, "'ran = 1'"), "Готово.\r\n");
    EXPECT_EQ(scene.run("assert(ran == 1)"), "");

    // Refused whole rather than cut: a cut script would run something else.
    const std::string overlong = "ran = 2 --" + std::string(2000, 'x');
    EXPECT_EQ(scene.command(do_script_execute, overlong),
              "Слишком длинный текст скрипта: не больше 1023 символов.\r\n");
    EXPECT_EQ(scene.run("assert(ran == 1)"), "");
    // Ten characters plus 1013 make exactly 1023, the longest text accepted.
    EXPECT_EQ(scene.command(do_script_execute, "ran = 4 --" + std::string(1013, 'x')), "Готово.\r\n");
    EXPECT_EQ(scene.run("assert(ran == 4)"), "");

    // A mobile of any level gets nothing from any of the three.
    scene.wolf->level = 110;
    std::string line = "ran = 3";
    EXPECT_FALSE(do_script_execute(scene.wolf, line.data()));
    EXPECT_EQ(scene.run("assert(ran == 4)"), "");
    line = "add mob wolf TICK lua:f";
    do_script_event(scene.wolf, line.data());
    // Not even an empty list was made for the wolf.
    EXPECT_EQ(scene.wolf->events, nullptr);
}

TEST(ScriptCommand, StatReportsTheMemoryInKilobytes)
{
    ScriptCommandScene scene;
    const std::string answer = scene.command(do_script_stat, "");
    // Read after the command and compared exactly, so don't put Lua work between the two; it could
    // change the figure.
    const unsigned kilobytes = unsigned(lua_gc(LuaVM::State(), LUA_GCCOUNT, 0));
    EXPECT_EQ(answer, "Memory used: " + std::to_string(kilobytes) + " KB.\r\n");
    EXPECT_GT(kilobytes, 0u);
}

TEST(ScriptCommand, EventListAddRemove)
{
    ScriptCommandScene scene;
    const struct {
        const char* line;
        // Other text may stand between the parts.
        std::vector<std::string> parts; // in order in the answer
    } rows[] = {
        {"", {"Укажите действие: list, add, remove\r\n"}},
        {"show obj bag", {"Укажите действие: list, add, remove\r\n"}},
        {"list thing bag", {"Укажите цель: char, obj, room.\r\n"}},
        {"list obj nosuch", {"Nothing like that in hell, earth, or heaven.\r\n"}},
        {"list mob nosuch", {"Никого с таким именем не найдено.\r\n"}},
        {"list room 99999", {"No such location.\r\n"}},
        {"list mob wolf", {"Цель: персонаж ", "Список событий:\r\n", " <пусто>\r\n", "Готово.\r\n"}},
        {"add mob wolf TICK lua:f1", {"Цель: персонаж ", "Готово.\r\n"}},
        {"add mob wolf GREET lua:f2 CHANCE 50 PARAM north", {"Готово.\r\n"}},
        {"list mob wolf", {"Список событий:\r\n", "1", "TICK", "lua:f1", "2", "GREET", "lua:f2", "50%", "north",
                           "Готово.\r\n"}},
        {"add mob wolf NOSUCHEVENT lua:f", {"Ошибка добавления события. Проверьте формат строки.\r\nГотово.\r\n"}},
        {"add room 3002 TICK lua:f CHANCE", {"Цель: комната ", "Ошибка добавления события. Проверьте формат строки.\r\n",
                                             "Готово.\r\n"}},
        {"remove mob wolf 0", {"Некорректный индекс события.\r\n"}},
        {"remove mob wolf", {"Некорректный индекс события.\r\n"}},
        {"remove mob wolf 9", {"Индексу не соответствует ни одно событие.\r\n"}},
        {"remove room 3005 1", {"Список событий пуст.\r\n"}},
        {"delete mob wolf 1", {"Удаляется событие 'TICK", "lua:f1", "Готово.\r\n"}},
        {"list obj bag", {"Цель: объект ", " <пусто>\r\n"}},
        {"add obj bag GET lua:got", {"Цель: объект ", "Готово.\r\n"}},
        {"list room", {"Цель: комната ", " <пусто>\r\n"}},
    };
    for (const auto& row : rows) {
        const std::string answer = scene.command(do_script_event, row.line);
        size_t at = 0;
        for (const std::string& part : row.parts) {
            const size_t found = answer.find(part, at);
            EXPECT_NE(found, std::string::npos) << row.line << ": " << part << " in\n" << answer;
            if (found != std::string::npos)
                at = found + part.size();
        }
    }
    ASSERT_NE(scene.wolf->events, nullptr);
    // No event ran since the delete, so the command took the handler out at once, where a script's
    // remove_event would only have marked it. What remains is f2, moved up to index 0.
    ASSERT_EQ(scene.wolf->events->handlers.size(), 1u);
    EXPECT_EQ(scene.wolf->events->count, 1);
    EXPECT_STREQ(scene.wolf->events->handlers[0]->function.c_str(), "f2");
    ASSERT_NE(scene.bag->events, nullptr);
    EXPECT_EQ(scene.bag->events->entity_kind, EVENTS_OBJECT);
    // No handler was ever attached to the square; listing is enough to create its empty list.
    ASSERT_NE(scene.world.square->events, nullptr);
    EXPECT_EQ(scene.world.square->events->entity_kind, EVENTS_ROOM);
}

TEST(ScriptCommand, AMortalImmortalMayNotEditAnImmortal)
{
    ScriptCommandScene scene;
    // Lowers the scene's usual 106 below Maria's 105. Even "list" is refused, and before a list is
    // made for her.
    scene.immortal->level = 101;
    scene.immortal->trust = 101;
    scene.world.maria->level = 105;
    scene.world.maria->trust = 105;
    EXPECT_EQ(scene.command(do_script_event, "list char Maria"), "Ишь чего захотел, разбойник!\r\n");
    EXPECT_EQ(scene.world.maria->events, nullptr);
}

} // namespace

namespace {
// An immortal nowhere (as the command fuzzer types): no room to default to.
TEST(ScriptCommand, AnImmortalNowhere)
{
    ScriptCommandScene scene;
    // The last argument is the room, null here. Commands that name no room then have nothing to
    // fall back on.
    CHAR_DATA* nowhere = scene.world.add_player("Gleb", "Глеб||а|у|а|ом|е", SEX_MALE, 110, nullptr);
    scene.output.attach(nowhere);
    for (const char* line : {"list room", "add room", "remove room"}) {
        std::string copy = line;
        do_script_event(nowhere, copy.data());
        EXPECT_EQ(scene.output.take(nowhere), "No such location.\r\n") << line;
    }
    // A mobile is found without the immortal having a room, so this one still completes.
    std::string copy = "list mob wolf";
    do_script_event(nowhere, copy.data());
    EXPECT_NE(scene.output.take(nowhere).find("Готово."), std::string::npos);
}
} // namespace
