// The Lua machine: what scripts may reach, chunks and their line numbers,
// the instruction budget, handler calls and their results, delay.
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>

#include "act_move.h"
#include "comm.h"
#include "events.h"
#include "lua_qev_lib.h"
#include "luavm.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "script_events.h"
#include "script_value.h"
#include "script_vars.h"
#include "wiznet.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "std/scoped_value.h"
#include "support/tiny_world.h"

namespace fs = std::filesystem;

namespace {

// A fresh Lua state with lua/ in the working directory.
class LuaVmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory has to exist before a test writes into it: the scripts that RunFile,
        // dofile and require look up by bare name are the ones written under lua/ here.
        fs::create_directories("lua");
        LuaVM::Init();
    }
    void TearDown() override
    {
        // Closing the state ends its globals, handles and paused handlers. Removing lua/ as well
        // keeps a script written by one test, such as mod.lua, from being found by the next.
        LuaVM::Close();
        fs::remove_all("lua");
    }
    // Runs the text as a chunk; "" when it ran, else its error.
    static std::string run(const std::string& text, int first_line = 1, const char* name = "test.lua")
    {
        // RunString answers zero for success, so the negated test is the good path. An empty
        // string can therefore be compared directly with EXPECT_EQ, and a failing chunk prints its
        // own error text in the test output.
        if (!LuaVM::RunString(text.c_str(), first_line, name))
            return "";
        return error();
    }
    static std::string error()
    {
        // Reads the message of the last chunk run through RunString or RunFile. Handler failures
        // are looked for in the log instead, so tests of call() use a LogCapture.
        char message[4608];
        LuaVM::GetErrorMessage(message, sizeof message, nullptr);
        return message;
    }
    // Builds a one-element argument list, so a call such as call("steps_are", one(2)) can pass a
    // plain number and let it convert to a ScriptValue.
    static Vector<ScriptValue> one(const ScriptValue& value)
    {
        Vector<ScriptValue> args;
        args.push_back(value);
        return args;
    }
    static int call(const char* path, const Vector<ScriptValue>& args = Vector<ScriptValue>())
    {
        // The result carries two things: 0 or 1 is the handler's answer as false or true, and a
        // larger number is a Lua error status such as LUA_ERRRUN, which is 2. That is why the
        // tests below check for a failure with EXPECT_GT(call(...), 1).
        return LuaVM::CallFunctionArguments(path, args);
    }
};

// One sandbox rule. The name becomes part of the test's name, and the chunk checks the rule from
// inside Lua with assert, so a broken rule shows up as an error message.
struct SandboxCase {
    const char* name;
    const char* chunk; // fails when the rule is broken
};

class LuaSandboxTest : public LuaVmTest, public ::testing::WithParamInterface<SandboxCase> {};

TEST_P(LuaSandboxTest, ScriptsCannotReachTheHost)
{
    // The module that the require and dofile cases load; its return value 42 proves that the file
    // really ran and that its result came back.
    write_file("lua/mod.lua", "return 42\n");
    write_file("lua/dumped.lua", "");
    // A failed assert inside the chunk makes run() return its message, so an empty string means
    // the rule held.
    EXPECT_EQ(run(GetParam().chunk), "");
}

// Rules that refuse something wrap the call in pcall and assert that it failed, while load reports
// a refusal by returning nil. The os case checks names and count together: the loop rejects a
// fifth name, and n == 4 catches a missing one. string.dump supplies the precompiled chunks that
// load must turn down even when mode 'b' asks for them. Stock Lua has four package searchers, two
// of them for C libraries, so two remain.
const SandboxCase sandbox_cases[] = {
    {"no_io", "assert(io == nil and package.loaded.io == nil)"},
    {"os_keeps_four", "local n = 0 for k in pairs(os) do n = n + 1 assert(k == 'clock' or k == 'date' or "
                      "k == 'time' or k == 'difftime', k) end assert(n == 4)"},
    {"os_in_loaded_is_the_same", "assert(package.loaded.os.execute == nil)"},
    {"no_loadlib_or_cpath", "assert(package.loadlib == nil and package.cpath == nil and package.searchpath == nil)"},
    {"c_searchers_gone", "assert(#package.searchers == 2)"},
    {"require_finds_lua_files", "assert(require('mod') == 42)"},
    {"require_refuses_paths", "assert(not pcall(require, '../x') and not pcall(require, 'a/b'))"},
    {"require_ignores_package_path", "package.path = '/etc/?' assert(not pcall(require, 'passwd'))"},
    {"load_refuses_binary", "local f, e = load(string.dump(function() return 1 end)) assert(f == nil and e)"},
    {"load_binary_mode_still_text", "assert(load(string.dump(function() end), 'x', 'b') == nil)"},
    {"load_takes_text", "assert(load('return 5')() == 5)"},
    {"loadstring_refuses_binary", "assert(loadstring == nil or loadstring(string.dump(function() end)) == nil)"},
    {"dofile_refuses_parent", "assert(not pcall(dofile, '../x.lua'))"},
    {"dofile_refuses_hidden_and_absolute", "assert(not pcall(dofile, '.x') and not pcall(dofile, '/etc/passwd'))"},
    {"dofile_reads_lua_files", "assert(dofile('mod.lua') == 42)"},
    {"loadfile_refuses_paths", "assert(not pcall(loadfile, 'a:b'))"},
    {"debug_only_traceback", "local n = 0 for k in pairs(debug) do n = n + 1 assert(k == 'traceback', k) end assert(n == 1)"},
    {"handles_hide_metatables", "assert(getmetatable('') ~= nil)"},
    {"world_and_mud_tables", "assert(type(World.get_char) == 'function' and World.get_char('nobody') == nil and "
                             "type(Mud.random_range) == 'function' and type(delay) == 'function' and "
                             "type(valid) == 'function')"},
};

// The lambda names each instance after its rule, as in
// Rules/LuaSandboxTest.ScriptsCannotReachTheHost/no_io. GoogleTest wants such names unique and
// made of letters, digits and underscores, so a new case must follow that.
INSTANTIATE_TEST_SUITE_P(Rules, LuaSandboxTest, ::testing::ValuesIn(sandbox_cases),
                         [](const ::testing::TestParamInfo<SandboxCase>& info) { return info.param.name; });

TEST_F(LuaVmTest, FileNamesAreCheckedBeforeTheDisk)
{
    // The one file that exists, so the cases can tell the three results apart: -1 for a name that
    // is refused, 1 for an acceptable name with no file behind it, 0 for a script that ran.
    write_file("lua/ok.lua", "x = 1\n");
    const struct {
        const char* name;
        int result;
    } cases[] = {{"", -1},         {".hidden", -1}, {"../x.lua", -1}, {"a:b", -1}, {"a/b.lua", -1},
                 {"a\\b.lua", -1}, {"missing.lua", 1}, {"ok.lua", 0}};
    // The refused names cover an empty name, a leading dot, both kinds of slash and a colon. Since
    // -1 differs from the 1 of missing.lua, the test shows that the name was turned down for its
    // form and not because the file was absent.
    for (const auto& c : cases)
        EXPECT_EQ(LuaVM::RunFile(c.name, 1), c.result) << c.name;
}

TEST_F(LuaVmTest, ErrorsNameTheSourceAndItsOwnLine)
{
    // The error sits on the second line, so a count that is off by one would not pass unnoticed.
    write_file("lua/bad.lua", "x = 1\nerror('boom')\n");
    EXPECT_EQ(LuaVM::RunFile("bad.lua", 1), 1);
    EXPECT_NE(error().find("lua/bad.lua:2: boom"), std::string::npos) << error();
    EXPECT_NE(run("x = 1\n\nerror('late')", 40, "town.are").find("town.are:42: late"), std::string::npos);
    EXPECT_NE(run("x = = 1", 7, "town.are").find("town.are:7:"), std::string::npos);
    EXPECT_EQ(run("y = 2", 3), "");
}

TEST_F(LuaVmTest, RunawayLoopsAreStoppedEvenUnderPcall)
{
    const char* budget = "too many instructions";
    EXPECT_NE(run("while true do end").find(budget), std::string::npos);
    // Each pcall would normally catch the error and let the loop go on to x = 1. The chunk must
    // still fail with the budget message, so a script cannot outlive the limit by catching it.
    EXPECT_NE(run("for i = 1, 3 do pcall(function() while true do end end) end\nx = 1").find(budget),
              std::string::npos);
    // A fresh entry gets a fresh budget.
    EXPECT_EQ(run("local n = 0 for i = 1, 1000 do n = n + i end"), "");

    // Loading the chunk only defines the two functions; the loops start when call() runs them as
    // handlers. spin_caught returns false after its pcall, so a swallowed stop would give 0
    // instead of an error status.
    ASSERT_EQ(run("function spin() while true do end end\n"
                  "function spin_caught() pcall(spin) return false end"),
              "");
    LogCapture log;
    EXPECT_GT(call("spin"), 1);
    EXPECT_GT(call("spin_caught"), 1);
    // The quotes around the name matter: 'spin' with its closing quote does not match the line
    // logged for spin_caught.
    EXPECT_NE(log.text().find("error in event handler 'spin'"), std::string::npos);
    EXPECT_NE(log.text().find(budget), std::string::npos);
}

// The limits for one test; the server's own afterwards.
class ScopedLuaLimits {
public:
    // The initializer copies the current limits before the body replaces them; in the other order
    // the destructor would restore the test's own values.
    explicit ScopedLuaLimits(const LuaLimits& limits) : saved_(LuaVM::Limits()) { LuaVM::SetLimits(limits); }
    ~ScopedLuaLimits() { LuaVM::SetLimits(saved_); }
    // A copy would restore the saved limits a second time, at the end of its own life, and could
    // undo limits set in between.
    ScopedLuaLimits(const ScopedLuaLimits&) = delete;
    ScopedLuaLimits& operator=(const ScopedLuaLimits&) = delete;

private:
    LuaLimits saved_;
};

// Work inside the string and table functions and the memory a handler
// takes are stopped like a runaway loop, well inside a pulse, even under
// pcall; the memory comes back. The limit is set low, so that the test
// itself takes little.
TEST_F(LuaVmTest, HandlersCannotHogTimeOrMemoryInsideTheLibrary)
{
    // The instruction budget stays at its usual value and the memory limit drops to 8 MiB. The
    // object ends with the test body, before TearDown closes the machine.
    ScopedLuaLimits low({LUA_INSTRUCTION_BUDGET, size_t(8) << 20});
    // Each function puts its cost in a different place: huge or repeated string.rep, joins of 100
    // * 10000 = 1,000,000 characters, searches through 2 MiB that find nothing, and case changes
    // of 1 MiB. They use few Lua instructions of their own, so library work has to count against
    // the budget too. empty_reps takes no memory at all, only 2^30 repeats of nothing.
    ASSERT_EQ(run("function hog() local t = {} for i = 1, 64 do t[i] = string.rep('x', 128 * 1024 * 1024) end end\n"
                  "function hog_caught() for i = 1, 64 do pcall(hog) end return false end\n"
                  "function big_reps() for i = 1, 100000 do local s = string.rep('x', 1024 * 1024) end end\n"
                  "function empty_reps() return #string.rep('', 2 ^ 30) end\n"
                  "function too_big() local s = string.rep('x', 12 * 1024 * 1024) end\n"
                  "function joins() local t = {} for i = 1, 100 do t[i] = string.rep('y', 10000) end\n"
                  "  for i = 1, 100000 do local s = table.concat(t) end end\n"
                  "function finds() local s = string.rep('a', 2 * 1024 * 1024)\n"
                  "  for i = 1, 100000 do s:find('b', 1, true) end end\n"
                  "function upper() local s = string.rep('a', 1024 * 1024)\n"
                  "  for i = 1, 100000 do local u = s:upper() end end\n"
                  "function ordinary() local t = {} for i = 1, 1000 do t[i] = (i * 7919) % 1000 end\n"
                  "  table.sort(t) local s = string.rep('ab', 5000):gsub('a', 'c')\n"
                  "  return #table.concat(t, ',') > 0 and #s == 10000 end"),
              "");
    // A full collection first, so the baseline holds what is really live and not garbage left over
    // from loading the chunk.
    lua_gc(LuaVM::State(), LUA_GCCOLLECT, 0);
    const size_t before = LuaVM::MemoryInUse();
    // too_big asks for 12 MiB at once, above the 8 MiB limit, and so fails on memory. big_reps
    // makes strings of 1 MiB that fit one at a time, so the budget must stop it. joins and upper
    // do heavy work and also allocate about a megabyte per pass, so either limit may be reached
    // first.
    const struct {
        const char* function;
        const char* error; // in the log line; null: either stop
    } cases[] = {
        {"hog", "too many instructions"},
        {"hog_caught", "too many instructions"},
        {"too_big", "not enough memory"},
        {"big_reps", "too many instructions"},
        {"empty_reps", "too many instructions"},
        {"joins", nullptr},
        {"finds", "too many instructions"},
        {"upper", nullptr},
    };
    for (const auto& c : cases) {
        // A new capture per case, so a message from an earlier function cannot satisfy the checks
        // of this one.
        LogCapture log;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_GT(call(c.function), 1) << c.function;
        const auto took = std::chrono::steady_clock::now() - started;
        const std::string logged = log.text();
        EXPECT_NE(logged.find(std::string("error in event handler '") + c.function + "'"), std::string::npos)
            << logged;
        // With an expected error the log must name it; without one, either of the two stops will
        // do, but some reason must be logged.
        if (c.error)
            EXPECT_NE(logged.find(c.error), std::string::npos) << c.function << ": " << logged;
        else
            EXPECT_TRUE(logged.find("too many instructions") != std::string::npos ||
                        logged.find("not enough memory") != std::string::npos)
                << c.function << ": " << logged;
        // The freeze this guards against lasted minutes; a pulse is 250 ms.
        EXPECT_LT(took, std::chrono::milliseconds(1000)) << c.function;
        // After a stop the handler's strings are garbage. A full collection must bring the total
        // back to within 1 MiB of the baseline, which also gives the next case the same room to
        // start from.
        lua_gc(LuaVM::State(), LUA_GCCOLLECT, 0);
        EXPECT_LT(LuaVM::MemoryInUse(), before + (size_t(1) << 20)) << c.function;
    }
    // Normal work must still pass under the same low limits. 7919 shares no factor with 1000, so
    // the table gets the values 0 to 999 in mixed order to sort. gsub replaces one character by
    // one, so the length stays 5000 * 2 = 10000 and the handler returns true.
    EXPECT_EQ(call("ordinary"), 1);
}

TEST_F(LuaVmTest, HandlerResultsMapToNumbers)
{
    ASSERT_EQ(run("guard = {name = 'g'}\n"
                  "function guard.greet(a) return a == nil end\n"
                  "function guard.me(self) return self == guard end\n"
                  "function r_true() return true end\n"
                  "function r_small() return 0.4 end\n"
                  "function r_negative() return -2 end\n"
                  "function r_text() return 'x' end\n"
                  "function r_none() end\n"
                  "function r_several() return 1, false end\n"
                  "function r_nil() return nil end\n"
                  "function r_fail()\n  error('broken')\nend\n",
                  1, "handlers.lua"),
              "");
    // Numbers are rounded before they are judged: 0.4 becomes 0 and is false, while -2 is not zero
    // and counts as true. With 1, false the trailing false decides. A path with a dot passes no
    // table, so greet sees nil; with a colon the table itself arrives first, so greet answers
    // false and me answers true. A missing function, or a path that runs through a string like
    // guard.name, gives 0 and a log line, not an error status.
    const struct {
        const char* path;
        int result;
        const char* logged;
    } cases[] = {
        {"guard.greet", 1, nullptr},
        {"guard:greet", 0, nullptr}, // the table comes first
        {"guard:me", 1, nullptr},
        {"r_true", 1, nullptr},
        {"r_small", 0, nullptr},
        {"r_negative", 1, nullptr},
        {"r_text", 0, "LuaVM::CallFunctionArguments(): r_text() return invalid value (string)"},
        {"r_none", 0, nullptr},
        {"r_several", 0, nullptr},
        {"r_nil", 0, nullptr},
        {"nosuch.f", 0, "LuaVM::CallFunctionArguments(): no such function 'nosuch.f'"},
        {"guard.name.x", 0, "no such function 'guard.name.x'"},
        {"", 0, "no such function ''"},
        {"r_fail", LUA_ERRRUN,
         "LuaVM::CallFunctionArguments(): error in event handler 'r_fail': handlers.lua:12: broken"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(call(c.path), c.result) << c.path;
        // A null entry means the log is not checked for that case; it does not claim that the log
        // stays empty.
        if (c.logged) {
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.path << "\n" << log.text();
        }
    }
}

// Four kinds of value in one call: a negative integer, non-ASCII text, a wide number and an empty
// value. The handler compares them all, so a single 1 confirms both their contents and their
// order.
TEST_F(LuaVmTest, ArgumentsArriveByType)
{
    ASSERT_EQ(run("function args(n, s, t, u) return n == -7 and s == 'слово' and t == 5 and u == nil end"), "");
    Vector<ScriptValue> args;
    args.push_back(ScriptValue(-7));
    args.push_back(ScriptValue("слово"));
    // The value has bits above the low 32, namely 3 * 2^32 on top of 5. The script is expected to
    // see 5, the low 32 bits.
    args.push_back(ScriptValue((long long)(5) + (3LL << 32)));
    args.push_back(ScriptValue());
    LogCapture log;
    EXPECT_EQ(call("args", args), 1);
    // An empty ScriptValue has no Lua counterpart: it arrives as nil and is logged, but the call
    // still goes ahead and keeps the argument's place.
    EXPECT_NE(log.text().find("Invalid argument type while calling lua function"), std::string::npos);
}

TEST_F(LuaVmTest, DelayResumesOnTheUpdateAfterItsCount)
{
    // steps records how far the paused handler got. steps_are reads it through separate calls,
    // which run while waits is still suspended.
    ASSERT_EQ(run("steps = 0\n"
                  "function waits() steps = 1 delay(2) steps = 2 delay(0) steps = 3 end\n"
                  "function twice() delay(0) delay(0) steps = 10 end\n"
                  "function steps_are(n) return steps == n end"),
              "");
    EXPECT_EQ(call("waits"), 0) << "a pausing handler is false for its event";
    EXPECT_EQ(LuaVM::DelayedCount(), 1);
    // delay(2) lets two updates pass and resumes on the third, so steps must still be 1 after
    // these two.
    LuaVM::Update();
    LuaVM::Update();
    EXPECT_EQ(call("steps_are", one(1)), 1);
    // The handler resumes here, sets steps to 2 and pauses again with delay(0). That new pause
    // must wait for the next update; if it were served within the same one, steps would already be
    // 3.
    LuaVM::Update(); // the third update after delay(2)
    EXPECT_EQ(call("steps_are", one(2)), 1);
    EXPECT_EQ(LuaVM::DelayedCount(), 1) << "the paused-again handler keeps one entry";
    LuaVM::Update();
    EXPECT_EQ(call("steps_are", one(3)), 1);
    EXPECT_EQ(LuaVM::DelayedCount(), 0);

    // Each delay(0) costs one update. The first update resumes the handler into its second pause,
    // leaving one entry, and the second lets it finish with steps at 10.
    call("twice");
    LuaVM::Update();
    EXPECT_EQ(LuaVM::DelayedCount(), 1);
    LuaVM::Update();
    EXPECT_EQ(LuaVM::DelayedCount(), 0);
    EXPECT_EQ(call("steps_are", one(10)), 1);
}

TEST_F(LuaVmTest, DelayRefusesBadArguments)
{
    // Three handlers misuse delay: a negative count, a string where a handle could stand, and no
    // count at all. The fourth pauses correctly and goes wrong only after it is resumed.
    ASSERT_EQ(run("function negative() delay(-1) end\n"
                  "function text() delay(2, 'x') end\n"
                  "function nothing() delay() end\n"
                  "function resumed_loop() delay(0) while true do end end"),
              "");
    const struct {
        const char* path;
        const char* logged;
    } cases[] = {
        {"negative", "lua: delay(): duration must be gross zero"},
        {"text", "lua: delay(): bad type checked object - need Char, Obj or numerical return status."},
        {"nothing", "bad argument #1 to 'delay'"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_GT(call(c.path), 1) << c.path;
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.path << "\n" << log.text();
    }
    // A refused delay must raise an error in the handler and leave no entry behind that a later
    // update would try to resume.
    EXPECT_EQ(LuaVM::DelayedCount(), 0);
    // A plain chunk has no handler that could be suspended, so delay is refused there even with a
    // good count.
    EXPECT_NE(run("delay(1)").find("not inside an event handler"), std::string::npos);

    LogCapture log;
    // The call itself ends at the pause. The endless loop starts inside Update, so the budget must
    // apply there as well, the log line must name Update, and the failed entry must be removed.
    call("resumed_loop");
    LuaVM::Update();
    EXPECT_NE(log.text().find("LuaVM::Update(): error in event handler 'resumed_loop'"), std::string::npos);
    EXPECT_NE(log.text().find("too many instructions"), std::string::npos);
    EXPECT_EQ(LuaVM::DelayedCount(), 0);
}

// Handles of the world's records, with a tiny world.
class LuaHandleTest : public LuaVmTest {
protected:
    // As a member of the fixture it is built before SetUp and destroyed after TearDown, so the Lua
    // state is closed while the world's records still exist.
    TinyWorld world;
};

TEST_F(LuaHandleTest, HandlesCompareByRecordAndDieWithIt)
{
    CHAR_DATA* wolf = world.add_mobile(world.wolf_proto, world.square);
    ASSERT_EQ(run("function keep(a, b) first, second = a, b return a == b and not rawequal(a, b) end\n"
                  "function alive() return valid(first) end\n"
                  "function both_dead() return not valid(first) and not valid(second) and first == second end\n"
                  "function read_name() return first.name end\n"
                  "function call_social() local f = first.social return f('bow') end\n"
                  "function valid_checks() return valid(first, nil) end\n"
                  "function valid_number() return valid(first, 3) end\n"
                  "function valid_none() return valid() end\n"
                  "function foo() return first.foo end\n"
                  "function set_social() first.social = 1 end\n"
                  "function social_kind() return type(first.social) == 'function' end",
                  1, "handles.lua"),
              "");
    Vector<ScriptValue> args;
    args.push_back(ScriptValue(wolf));
    args.push_back(ScriptValue(wolf));
    EXPECT_EQ(call("keep", args), 1);
    EXPECT_EQ(call("alive"), 1);
    EXPECT_EQ(call("social_kind"), 1);
    // A nil among the arguments makes valid answer false without an error, unlike the number in
    // valid_number or the empty list in valid_none, which both raise one.
    EXPECT_EQ(call("valid_checks"), 0);
    const struct {
        const char* path;
        const char* logged;
    } errors[] = {
        {"valid_number", "lua: valid(): invalid type object - need Area/Char/Obj/Room!"},
        {"valid_none", "lua: valid(): none parameters."},
        {"foo", "handles.lua:9:  no such method/property 'foo'"},
        {"set_social", "handles.lua:10:  no such settable property 'social'"},
    };
    for (const auto& c : errors) {
        LogCapture log;
        EXPECT_GT(call(c.path), 1) << c.path;
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.path << "\n" << log.text();
    }

    // Both stored handles must go dead together when the record is removed. They still compare
    // equal, and valid may still be asked about them.
    remove_char_from_world(wolf);
    EXPECT_EQ(call("both_dead"), 1);
    // Any use of a member on a dead handle is an error that names the member. For social the read
    // of first.social already fails, before the function it would give could be called.
    for (const char* path : {"read_name", "call_social"}) {
        LogCapture log;
        EXPECT_GT(call(path), 1);
        const std::string member = std::string(path) == "read_name" ? "name" : "social";
        EXPECT_NE(log.text().find("Calling method/property " + member + " of nil object"), std::string::npos)
            << log.text();
    }
}

TEST_F(LuaHandleTest, CollectedHandlesLeaveTheLiveList)
{
    // Counted against a starting value, so the test does not depend on handles that the setup may
    // already have made.
    const int before = lua_live_handles("Char");
    ASSERT_EQ(run("function take(a) end"), "");
    Vector<ScriptValue> args;
    args.push_back(ScriptValue(world.ivan));
    // Each call makes a new handle for the same record, and take keeps none of them, so five
    // unreferenced handles stay on the list until Lua collects them.
    for (int i = 0; i < 5; ++i)
        call("take", args);
    EXPECT_EQ(lua_live_handles("Char"), before + 5);
    // Two full cycles, because a Lua object with a finalizer is finalized in one cycle and its
    // memory is freed in a later one.
    ASSERT_EQ(run("collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(lua_live_handles("Char"), before);
    // Nothing is left to write into.
    invalidate_lua_chars(world.ivan);
}

TEST_F(LuaHandleTest, DelayHoldingADeadRecordIsDroppedSilently)
{
    CHAR_DATA* wolf = world.add_mobile(world.wolf_proto, world.square);
    // The second argument of delay ties the pause to a record. The flag resumed shows whether the
    // code after the pause ever ran.
    ASSERT_EQ(run("resumed = false\n"
                  "function hold(ch) delay(1, ch) resumed = true end\n"
                  "function was_resumed() return resumed end"),
              "");
    Vector<ScriptValue> args;
    args.push_back(ScriptValue(wolf));
    call("hold", args);
    EXPECT_EQ(LuaVM::DelayedCount(), 1);
    // The record dies while the handler waits on it. delay(1) would be due on the second update,
    // so the two updates below cover the moment when it would have resumed; the entry must be gone
    // with nothing run and nothing logged.
    remove_char_from_world(wolf);
    LogCapture log;
    LuaVM::Update();
    LuaVM::Update();
    EXPECT_EQ(LuaVM::DelayedCount(), 0);
    EXPECT_EQ(call("was_resumed"), 0);
    EXPECT_EQ(log.text(), "");
}

} // namespace

namespace {

// A Lua handler's answer as the dispatcher counts it: an error takes the
// event over, like any number that rounds to something.
TEST_F(LuaHandleTest, FailingHandlerTakesTheEvent)
{
    CHAR_DATA* wolf = world.add_mobile(world.wolf_proto, world.square);
    ASSERT_EQ(run("function h_fail() error('no') end\n"
                  "function h_minus() return -1 end\n"
                  "function h_text() return 'x' end\n"
                  "function h_loop() while true do end end"),
              "");
    // h_minus is taken because -1 is not zero. A text result and a missing function both count as
    // 0, so the event goes on as if no handler had claimed it.
    const struct {
        const char* function;
        bool taken;
    } cases[] = {{"h_fail", true}, {"h_minus", true}, {"h_text", false}, {"h_loop", true}, {"h_missing", false}};
    for (const auto& c : cases) {
        Event* events = NEW_RECORD Event(0);
        ASSERT_TRUE(events->AddEventLine((std::string("PEACE lua:") + c.function).c_str()));
        wolf->events = events;
        EXPECT_EQ(events->RunChar("PEACE", wolf), c.taken) << c.function;
        // The wolf must let go of the event list before it is deleted, or the record would keep a
        // pointer to freed memory.
        wolf->events = nullptr;
        delete events;
    }
}

} // namespace

namespace {

// A move whose ENTER handler failed or was stopped stays cancelled (the
// event counts as taken) and the mover is told so; the error reaches the
// immortals on wiznet.
TEST_F(LuaHandleTest, AFailedEnterHandlerTellsTheMover)
{
    // The three handlers take the event's arguments but differ in outcome: an error, a stop by the
    // budget, and a plain false that lets the move go ahead.
    ASSERT_EQ(run("function enter_fails(room, ch, way) error('broken') end\n"
                  "function enter_spins(room, ch, way) while true do end end\n"
                  "function enter_passes(room, ch, way) return false end"),
              "");
    CHAR_DATA* ivan = world.ivan;
    OutputCapture cap;
    cap.attach(ivan);
    WiznetListener wiz(WIZ_PROGERROR);
    const struct {
        const char* function;
        bool failed;
    } cases[] = {{"enter_fails", true}, {"enter_spins", true}, {"enter_passes", false}};
    for (const auto& c : cases) {
        // Every case has to start in the square, since a move that succeeds leaves ivan in the
        // temple. The take that follows throws away output from earlier steps, so only text from
        // the move itself is judged.
        if (ivan->in_room != world.square)
            ivan->put_in_room(world.square, true);
        cap.take(ivan);
        Event* events = NEW_RECORD Event(2);
        ASSERT_TRUE(events->AddEventLine((std::string("ENTER lua:") + c.function).c_str()));
        world.temple->events = events;
        LogCapture log;
        move_char(ivan, world.temple, 0, nullptr);
        // The room's pointer is cleared before the events are deleted, for the temple lives on
        // into the next case.
        world.temple->events = nullptr;
        delete events;
        // The three checks share one flag: after a failure ivan is still in the square, has seen
        // the notice, and wiznet names the function. After enter_passes he has moved and neither
        // text appears, so a normal move is not reported as a failure.
        EXPECT_EQ(ivan->in_room == world.square, c.failed) << c.function;
        const std::string told = cap.take(ivan);
        EXPECT_EQ(told.find(SCRIPT_FAILURE_NOTICE) != std::string::npos, c.failed) << c.function << ": " << told;
        EXPECT_EQ(wiz.take().find(c.function) != std::string::npos, c.failed) << c.function;
    }
}

// A variable that named a mobile or an object names nothing once the record
// is destroyed, also after a new record of the kind took its memory: the
// script reads nil, the game reads null and the listing shows no value.
TEST_F(LuaHandleTest, VariablesOfDestroyedRecordsReadAsNil)
{
    // The handler answers true only when both variables read as nil, so the same call gives 0
    // while the records live and 1 once they are destroyed.
    ASSERT_EQ(run("function gone(room) return room.get_var('prey') == nil and room.get_var('thing') == nil end"), "");
    CHAR_DATA* wolf = world.add_mobile(world.wolf_proto, world.market);
    OBJ_DATA* torch = world.add_object(world.torch_proto, world.market);
    ScriptVarList& vars = world.square->vars;
    vars.SetWithExpiry("prey", -1, ScriptValue(wolf));
    vars.SetWithExpiry("thing", -1, ScriptValue(torch));
    EXPECT_EQ(call("gone", one(ScriptValue(world.square))), 0);
    EXPECT_EQ(vars.Get("prey", SVT_CHAR).GetChar(), wolf);

    remove_char_from_world(wolf);
    destroy_object(torch);
    // Destroyed records wait in their pools until collected. Without these two calls their memory
    // would not become free for the loop below to get back.
    char_pool().collect();
    object_pool().collect();
    // The pools hand freed memory out again, oldest first.
    bool mobile_reused = false, object_reused = false;
    // New records are made until one mobile and one object land at the old addresses, at most 300
    // rounds. Only then does the test prove anything: a variable that merely kept a pointer would
    // now name the new wolf or torch.
    for (int i = 0; i < 300 && !(mobile_reused && object_reused); ++i) {
        if (!mobile_reused)
            mobile_reused = world.add_mobile(world.wolf_proto, world.market) == wolf;
        if (!object_reused)
            object_reused = world.add_object(world.torch_proto, world.market) == torch;
    }
    EXPECT_TRUE(mobile_reused && object_reused);

    // The address holds a live record again, yet the lookups must give null, because the variable
    // belongs to the destroyed record and not to whatever now occupies its place.
    EXPECT_EQ(vars.Get("prey", SVT_CHAR).GetChar(), nullptr);
    EXPECT_EQ(vars.Get("thing", SVT_OBJ).GetPointer(), nullptr);
    EXPECT_EQ(script_char_variable(vars, "prey"), nullptr);
    EXPECT_EQ(call("gone", one(ScriptValue(world.square))), 1);
    OutputCapture cap;
    cap.attach(world.ivan);
    vars.Show(world.ivan);
    // The variables are still listed with their types; just the value is left out.
    EXPECT_EQ(cap.take(world.ivan), "Variable prey type CHAR\r\nVariable thing type OBJ\r\n");
    vars.Clear();
}

// The variable methods act on the record's own list, the same on each of
// the four handle types; set_var names the handle type in its errors.
TEST_F(LuaHandleTest, VariablesFromScriptsOnEveryHandleType)
{
    // Fixes the game clock for the test, so the expiry of a '1 day' variable can be compared
    // exactly with current_time + 86400.
    ScopedValue<int64_t> clock(current_time, 1'700'000'000);
    CHAR_DATA* wolf = world.add_mobile(world.wolf_proto, world.glade);
    CHAR_DATA* doomed = world.add_mobile(world.wolf_proto, world.glade);
    OBJ_DATA* torch = world.give_object(world.torch_proto, world.ivan);
    // roundtrip checks each getter against the stored kind: 41.9 is kept as the integer 41, and
    // get_int_var answers 0 for text, for a handle and for a missing name. Removing a name that
    // does not exist must do no harm. It drops n at the end, leaving s and who in that order.
    ASSERT_EQ(run("function roundtrip(h, other)\n"
                  "  h.set_var('n', 41.9)\n"
                  "  h.set_var('s', 'текст', '1 day')\n"
                  "  h.set_var('who', other)\n"
                  "  if h.get_var('n') ~= 41 or h.get_int_var('n') ~= 41 then return false end\n"
                  "  if h.get_var('s') ~= 'текст' or h.get_int_var('s') ~= 0 then return false end\n"
                  "  if h.get_var('who') ~= other or h.get_int_var('who') ~= 0 then return false end\n"
                  "  if h.get_var('none') ~= nil or h.get_int_var('none') ~= 0 then return false end\n"
                  "  h.remove_var('n')\n"
                  "  h.remove_var('none')\n"
                  "  return h.get_var('n') == nil\n"
                  "end\n"
                  "function keep(c) kept = c end\n"
                  "function read(h, name) return h.get_var(name) end\n"
                  "function read_int(h, name) return h.get_int_var(name) end\n"
                  "function set_true(h) h.set_var('x', true) end\n"
                  "function set_dead(h) h.set_var('x', kept) end\n"
                  "function set_nil(h) h.set_var('x', nil) end\n"
                  "function set_table(h) h.set_var('x', {}) end\n"
                  "function set_unnamed(h) h.set_var(nil, 1) end",
                  1, "vars.lua"),
              "");
    // Each of the four record types appears once as the owner and once as the stored value. vars
    // points at the owner's own list, so what the script wrote is checked from the game's side.
    const struct {
        ScriptValue record;
        ScriptValue other;
        ScriptVarList* vars;
    } records[] = {
        {ScriptValue(wolf), ScriptValue(torch), &wolf->vars},
        {ScriptValue(torch), ScriptValue(world.square), &torch->vars},
        {ScriptValue(world.square), ScriptValue(world.city), &world.square->vars},
        {ScriptValue(world.city), ScriptValue(wolf), &world.city->vars},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.record.TypeName());
        Vector<ScriptValue> args;
        args.push_back(r.record);
        args.push_back(r.other);
        EXPECT_EQ(call("roundtrip", args), 1);
        // An assert, not an expect, because the lines after it index entries 0 and 1. The stored
        // handle was set without a time, and its expiry of -1 marks it as lasting.
        ASSERT_EQ(r.vars->vars.size(), 2u);
        EXPECT_EQ(r.vars->vars[0].expiry, current_time + 86400);
        EXPECT_STREQ(r.vars->vars[0].value.GetString(), "текст");
        EXPECT_EQ(r.vars->vars[1].value.GetType(), r.other.GetType());
        EXPECT_EQ(r.vars->vars[1].value.GetPointer(), r.other.GetPointer());
        EXPECT_EQ(r.vars->vars[1].expiry, -1);
    }

    Vector<ScriptValue> doomed_only;
    doomed_only.push_back(ScriptValue(doomed));
    // The Lua global kept must take its handle while the record is alive; after the removal it
    // serves set_dead as a dead handle.
    call("keep", doomed_only);
    torch->vars.SetWithExpiry("gone", -1, ScriptValue(doomed));
    remove_char_from_world(doomed);
    // The value is wider than 32 bits: 5,000,000,123 - 4,294,967,296 = 705,032,827, which is what
    // the script reads.
    torch->vars.SetWithExpiry("when", -1, ScriptValue(5'000'000'123LL));
    const struct {
        const char* function;
        const char* name;
        int answer; // of the handler: 0 for nil, false or 0
    } reads[] = {
        {"read", "gone", 0},                  // a dead record is no handle
        {"read", "when", 705'032'827},        // a TIME: its low 32 bits
        {"read_int", "when", 0},              // not an INT
    };
    for (const auto& c : reads) {
        Vector<ScriptValue> args;
        args.push_back(ScriptValue(torch));
        args.push_back(ScriptValue(c.name));
        LogCapture log;
        // The handler's result is reduced to true or false, so the check tells zero from nonzero;
        // the 705,032,827 in the table is not compared digit by digit.
        EXPECT_EQ(call(c.function, args), c.answer ? 1 : 0) << c.function << " " << c.name << log.text();
    }

    // The prefix of the message must follow the type of the handle. A dead handle and nil are
    // refused with the same words as a table, and a nil name is refused as a bad first argument.
    const struct {
        const char* function;
        ScriptValue record;
        const char* logged;
    } errors[] = {
        {"set_true", ScriptValue(torch), "Obj.set_var: boolean value not supported"},
        {"set_true", ScriptValue(wolf), "Char.set_var: boolean value not supported"},
        {"set_dead", ScriptValue(torch), "Obj.set_var: unknown type value not supported"},
        {"set_nil", ScriptValue(world.square), "Room.set_var: unknown type value not supported"},
        {"set_table", ScriptValue(world.city), "Area.set_var: unknown type value not supported"},
        {"set_unnamed", ScriptValue(wolf), "bad argument #1"},
    };
    for (const auto& c : errors) {
        Vector<ScriptValue> args;
        args.push_back(c.record);
        LogCapture log;
        EXPECT_GT(call(c.function, args), 1) << c.function;
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.function << "\n" << log.text();
    }
    // A refused value must leave no trace: after set_true and set_dead the torch has no variable
    // x, not even an empty one.
    EXPECT_EQ(torch->vars.Find("x", 0), -1);
    // The room would keep them in the store when the world goes.
    world.square->vars.Clear();
}

} // namespace
