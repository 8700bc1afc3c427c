// What every library member shares: how handles are looked up and refused,
// how errors read, valid(), and the argument readers.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>

#include "flags.h"
#include "lua_qev_lib.h"
#include "luavm.h"
#include "mem.h"
#include "movement.h"
#include "script_value.h"
#include "support/log_capture.h"
#include "support/tiny_world.h"

namespace {

// Each test gets its own Lua machine with five globals to probe: live and dead are Char handles,
// room and area wrap world records, and bow is a method closure taken from dead. By the time a
// test body runs, the record behind dead has left the world, so dead and bow show what a stale
// handle does.
class LuaLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The machine has to be up before the first run() below, which loads bind into it.
        LuaVM::Init();
        wolf = world.add_mobile(world.wolf_proto, world.glade);
        CHAR_DATA* doomed = world.add_mobile(world.wolf_proto, world.glade);
        // The four names on the left are not declared local, so they become globals and outlive
        // the call; later chunks in the same test reach the handles by these names.
        ASSERT_EQ(run("function bind(a, b, c, d) live, dead, room, area = a, b, c, d end"), "");
        // The order of the pushes must match the order of bind's parameters: live, dead, room,
        // area.
        Vector<ScriptValue> args;
        args.push_back(ScriptValue(wolf));
        args.push_back(ScriptValue(doomed));
        args.push_back(ScriptValue(world.square));
        args.push_back(ScriptValue(world.forest));
        LuaVM::CallFunctionArguments("bind", args);
        // A method closure taken while the record lived.
        ASSERT_EQ(run("bow = dead.social"), "");
        // Removal comes last because the handle and the bow closure must both be made from a
        // record that still exists. Done earlier, reading dead.social would itself raise the nil
        // object error and SetUp would fail.
        remove_char_from_world(doomed);
    }
    void TearDown() override { LuaVM::Close(); }

    static std::string run(const std::string& text)
    {
        if (!LuaVM::RunString(text.c_str(), 1, "lib.lua"))
            return "";
        // LongTraceIsCutToItsBuffer relies on this size; change both together.
        char message[4608];
        LuaVM::GetErrorMessage(message, sizeof message, nullptr);
        return message;
    }

    // Built before SetUp and destroyed after TearDown, so the records outlast the Lua machine that
    // holds handles to them.
    TinyWorld world;
    CHAR_DATA* wolf = nullptr;
};

// Library checks: the text, then the trace. Lookups: the caller's position
// and a blank, no trace.
TEST_F(LuaLibraryTest, ErrorsReadTheSameEverywhere)
{
    const struct {
        const char* chunk;
        const char* error; // the whole text up to the trace
    } cases[] = {
        {"local x = dead.hit", "Calling method/property hit of nil object\r\nStack trace:\r\n"},
        {"dead.hit = 5", "Setting property hit of nil object\r\nStack trace:\r\n"},
        {"dead.foo = 5", "Setting property foo of nil object\r\nStack trace:\r\n"},
        {"bow('nod')", "Calling method/property social of nil object\r\nStack trace:\r\n"},
        {"local x = live.foo", "lib.lua:1:  no such method/property 'foo'"},
        {"\nlive.foo = 1", "lib.lua:2:  no such settable property 'foo'"},
        {"live.room = room", "lib.lua:1:  no such settable property 'room'"},
        {"live.social = 1", "lib.lua:1:  no such settable property 'social'"},
        {"valid()", "lua: valid(): none parameters.\r\nStack trace:\r\n"},
        {"valid(live, 5)", "lua: valid(): invalid type object - need Area/Char/Obj/Room!\r\nStack trace:\r\n"},
        {"valid(live, {})", "lua: valid(): invalid type object - need Area/Char/Obj/Room!\r\nStack trace:\r\n"},
    };
    for (const auto& c : cases) {
        const std::string error = run(c.chunk);
        const std::string expected = c.error;
        // The expected text itself picks the comparison. Without a trace the whole error must
        // match, so an unexpected trace fails the case; with one, just the prefix is compared, as
        // the levels after it depend on the call.
        if (expected.find("Stack trace") == std::string::npos) {
            EXPECT_EQ(error, expected) << c.chunk;
        } else {
            EXPECT_EQ(error.substr(0, expected.size()), expected) << c.chunk;
        }
    }
}

TEST_F(LuaLibraryTest, ValidTellsWhetherEveryArgumentLives)
{
    // The scan stops at the first argument that is nil or dead. Hence "dead, 5" is plain false,
    // while "live, 5" in the error cases above reaches the number and raises.
    const struct {
        const char* arguments;
        bool live;
    } cases[] = {
        {"live", true},       {"live, room, area", true}, {"live, nil", false},
        {"nil, 5", false}, // nil ends the scan before the number is looked at
        {"dead", false},      {"live, dead", false},       {"dead, 5", false},
    };
    for (const auto& c : cases) {
        // Builds, for example, assert(valid(live, nil) == false). The comparison demands a real
        // boolean, since nil == false does not hold in Lua.
        const std::string chunk = std::string("assert(valid(") + c.arguments + ") == " + (c.live ? "true" : "false") +
                                  ")";
        EXPECT_EQ(run(chunk), "") << c.arguments;
    }
}

TEST_F(LuaLibraryTest, TraceNamesEachLevelFromTheInnermost)
{
    const std::string error = run("local function reader()\n  return dead.name\nend\nreader()");
    const std::string trace = "\r\nStack trace:\r\n  1: C ";
    const size_t at = error.find(trace);
    ASSERT_NE(at, std::string::npos) << error;
    EXPECT_NE(error.find("  2: lib.lua at line 2\r\n", at), std::string::npos) << error;
    EXPECT_NE(error.find("  3: lib.lua at line 4\r\n", at), std::string::npos) << error;
}

// A trace deeper than the buffer is cut, the message kept whole.
TEST_F(LuaLibraryTest, LongTraceIsCutToItsBuffer)
{
    // Adding 1 after the call keeps it from being a tail call, so every level holds its own frame.
    // About 400 levels at some 25 bytes a line make roughly 10,000 bytes, far over the buffer,
    // while level 100 still fits at about 2,500.
    const std::string error =
        run("local function down(n)\n  if n == 0 then return dead.name end\n  return 1 + down(n - 1)\nend\ndown(400)");
    EXPECT_EQ(error.rfind("Calling method/property name of nil object\r\nStack trace:\r\n", 0), 0u) << error;
    EXPECT_NE(error.find("  100: lib.lua at line 3"), std::string::npos);
    EXPECT_LT(error.size(), 4608u);
}

TEST_F(LuaLibraryTest, HandlerValuesArriveByType)
{
    // select('#', ...) counts nil arguments too, which the null record in the middle of the list
    // needs; the length of a table built from the arguments could stop short of it.
    ASSERT_EQ(run("function kinds(...) local t = {} for i = 1, select('#', ...) do t[i] = type(select(i, ...)) end "
                  "got = table.concat(t, ' ') return true end"),
              "");
    Vector<ScriptValue> args;
    args.push_back(ScriptValue(-3));
    args.push_back(ScriptValue("text"));
    args.push_back(ScriptValue(wolf));
    // A null record must arrive as a plain nil, not as a handle to nothing.
    args.push_back(ScriptValue(static_cast<CHAR_DATA*>(nullptr)));
    args.push_back(ScriptValue(world.square));
    args.push_back(ScriptValue(world.forest));
    // The value is 30064771070, too large for 32 bits, so it takes the long long path into Lua.
    args.push_back(ScriptValue((long long)(-2) + (7LL << 32)));
    LogCapture log;
    ASSERT_EQ(LuaVM::CallFunctionArguments("kinds", args), 1);
    EXPECT_EQ(run("assert(got == 'number string userdata nil userdata userdata number', got)"), "");
    EXPECT_EQ(log.text(), "");
}

// ---------------------------------------------------------------------------
// The argument readers, through a probe that names what it read.

int probe_room(lua_State* L)
{
    // Room arguments may be a number or a Room handle. An unknown number gives null, shown here as
    // -1, whereas a wrong type raises an error.
    ROOM_INDEX_DATA* room = lua_arg_room(L, 1);
    lua_pushinteger(L, room ? room->vnum : -1);
    return 1;
}
int probe_char(lua_State* L)
{
    CHAR_DATA* ch = lua_arg_char(L, 1);
    lua_pushboolean(L, ch != nullptr);
    return 1;
}
int probe_optional_char(lua_State* L)
{
    // The address of a static serves as a default that is neither null nor any real record, so the
    // three outcomes can be told apart. It is compared, and must not be dereferenced.
    static int place;
    CHAR_DATA* const marker = reinterpret_cast<CHAR_DATA*>(&place);
    CHAR_DATA* ch = lua_check_char(L, 1, marker);
    lua_pushstring(L, ch == marker ? "default" : ch ? "record" : "null");
    return 1;
}
int probe_sex(lua_State* L)
{
    // The cast to a signed integer lets a name that matches nothing come out as -1.
    lua_pushinteger(L, lua_Integer(lua_arg_flag(L, 1, sex_table)));
    return 1;
}

TEST_F(LuaLibraryTest, ArgumentReaders)
{
    lua_State* L = LuaVM::State();
    lua_register(L, "probe_room", probe_room);
    lua_register(L, "probe_char", probe_char);
    lua_register(L, "probe_optional_char", probe_optional_char);
    lua_register(L, "probe_sex", probe_sex);
    // Names match by prefix without regard to case, and the first match in the table wins. A dead
    // Char reads as null without an error, while with the optional reader a wrong type or a
    // missing argument yields the default.
    const struct {
        const char* call;
        const char* result; // a Lua expression, or the error it raises
        bool fails;
    } cases[] = {
        {"probe_room(3005)", "3005", false},
        {"probe_room(room)", "3002", false},
        {"probe_room(4)", "-1", false},
        {"probe_room('3005')", "Room expected, got string", true},
        {"probe_room(live)", "Room expected, got userdata", true},
        {"probe_room()", "Room expected, got no value", true},
        {"probe_char(live)", "true", false},
        {"probe_char(dead)", "false", false},
        {"probe_char(room)", "Char expected, got userdata", true},
        {"probe_char(nil)", "Char expected, got nil", true},
        {"probe_optional_char(live)", "'record'", false},
        {"probe_optional_char(dead)", "'null'", false},
        {"probe_optional_char(room)", "'default'", false},
        {"probe_optional_char()", "'default'", false},
        {"probe_sex('female')", "2", false},
        {"probe_sex('FE')", "2", false},
        {"probe_sex('n')", "0", false}, // neutral comes before none
        {"probe_sex('')", "-1", false},
        {"probe_sex('robot')", "-1", false},
        {"probe_sex(1)", "-1", false}, // a number is a text to the string check
        {"probe_sex({})", "string expected, got table", true},
    };
    for (const auto& c : cases) {
        if (c.fails) {
            // The reader's message is looked for anywhere in the error, because other text may
            // surround it.
            const std::string error = run(std::string("local x = ") + c.call);
            EXPECT_NE(error.find(c.result), std::string::npos) << c.call << ": " << error;
        } else {
            // Passing tostring(x) as the assert message makes a failing case report the value that
            // was actually returned.
            EXPECT_EQ(run(std::string("local x = ") + c.call + " assert(x == " + c.result + ", tostring(x))"), "")
                << c.call;
        }
    }
}

} // namespace
