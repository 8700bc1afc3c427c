// Char.action over a small scene: Maria acts, Ivan is the one she talks to
// and Petr stands by. Each row is run as an event handler, so that pauses
// yield its thread and the updates resume it.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <ostream>
#include <string>
#include <utility>

#include "lua_action.h"
#include "lua_qev_lib.h"
#include "luavm.h"
#include "mem.h"
#include "movement.h"
#include "mudstate.h"
#include "random.h"
#include "script_value.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// What a row's messages carry; a row that must show nothing uses ACTION_NEVER.
const char* const ACTION_SHOWN = "ЗНАК";
const char* const ACTION_NEVER = "НИКОГДА";

// Everything one test or row needs: a world, a Lua state and the captured text of three players.
// The characters are bound as Lua globals, so a body written as text can name them. A body goes in
// through handle, time passes through updates, and readers tells who got what.
class ActionScene {
public:
    ActionScene() : saved_state(mud_state)
    {
        mud_state &= ~(MUD_OUTPUTLOCK | MUD_LOG_ALL);
        LuaVM::Init();
        actor = world.maria;
        target = world.ivan;
        // The string is a stem and six endings divided by bars: Петр, Петра, Петру, Петра, Петром,
        // Петре. He and the wolf are put in the square, where Maria and Ivan already stand.
        observer = world.add_player("Petr", "Пет|р|ра|ру|ра|ром|ре", SEX_MALE, 5, world.square);
        mobile = world.add_mobile(world.wolf_proto, world.square);
        for (CHAR_DATA* ch : {actor, target, observer})
            output.attach_playing(ch);
        lua_State* L = LuaVM::State();
        // The first element spells out std::pair because the type of the list is deduced from it;
        // the bare braces after it are converted to that type. The names are the globals that the
        // rows' bodies use.
        for (auto [name, ch] : {std::pair{"actor", actor}, {"target", target}, {"observer", observer}, {"mobile", mobile}}) {
            lua_push_char(L, ch);
            lua_setglobal(L, name);
        }
    }
    ~ActionScene()
    {
        random_set_override(0);
        // The destructor's body runs before the members are destroyed, so the Lua state goes while
        // the characters its globals refer to still exist.
        LuaVM::Close();
        mud_state = saved_state;
    }

    // Defines the row's function from the body and runs it as a handler.
    int handle(const std::string& body)
    {
        // The body is pasted into a function, so it may define helpers first, and its return must
        // come last, as Lua allows no statement after return in a block. A later call replaces the
        // global action_row; a thread still paused in the earlier function goes on with that one.
        EXPECT_EQ(run("function action_row() " + body + " end"), "");
        // An error gives a value above 1. Both a refused action and a paused one give 0, so the
        // tests of a pause also look at LuaVM::DelayedCount to tell them apart.
        return LuaVM::CallFunctionArguments("action_row", Vector<ScriptValue>());
    }
    // Stands for the passing of time. A pause of n needs n + 1 updates: a text behind '1' comes
    // with the second, one behind '2' with the third.
    static void updates(int count)
    {
        for (int i = 0; i < count; ++i)
            LuaVM::Update();
    }
    // A chunk run outside any handler; its error text, or "".
    static std::string run(const std::string& text)
    {
        if (!LuaVM::RunString(text.c_str(), 1, "row.lua"))
            return "";
        char message[4608];
        LuaVM::GetErrorMessage(message, sizeof message, nullptr);
        return message;
    }
    // Who read the text since the last look: a for the actor, t the target,
    // o the observer.
    std::string readers(const char* text)
    {
        std::string who;
        // The letters, the list in the loop below and the slots of heard share one order; a change
        // to one must be made to the others.
        const char letters[] = {'a', 't', 'o'};
        int i = 0;
        for (CHAR_DATA* ch : {actor, target, observer}) {
            // Taking empties what the player has waiting, so a second look for another word would
            // miss this text. It is kept in heard for such later checks.
            const std::string seen = output.take(ch);
            heard[i] += seen;
            if (seen.find(text) != std::string::npos)
                who += letters[i];
            ++i;
        }
        return who;
    }

    const int64_t saved_state;
    TinyWorld world;
    OutputCapture output;
    CHAR_DATA* actor = nullptr;
    CHAR_DATA* target = nullptr;
    CHAR_DATA* observer = nullptr;
    CHAR_DATA* mobile = nullptr;
    std::string heard[3];
};

struct ActionCase {
    const char* name;
    const char* body;   // the handler's body; it returns the action's result
    const char* seen;   // who reads ACTION_SHOWN (letters of readers)
    int result;         // of the handler: 0, 1, or 2 for an error
    const char* error;  // in the log, for an error
};

void PrintTo(const ActionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ActionTableTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(ActionTableTest, ShowsToWhomItShouldOrFails)
{
    const ActionCase& c = GetParam();
    ActionScene scene;
    LogCapture log;
    const int result = scene.handle(c.body);
    EXPECT_EQ(result > 1 ? 2 : result, c.result);
    // Must come before the loop over heard, since this call is what fills it.
    EXPECT_EQ(scene.readers(ACTION_SHOWN), c.seen);
    for (const std::string& seen : scene.heard)
        EXPECT_EQ(seen.find(ACTION_NEVER), std::string::npos) << seen;
    if (c.error)
        EXPECT_NE(log.text().find(c.error), std::string::npos) << log.text();
    else
        EXPECT_EQ(log.text().find("error in event handler"), std::string::npos) << log.text();
}

// Letters before # choose the readers or test the target. c, v and o alone reach the actor, the
// target and the others, but 'co' reaches all three. E, N and G test alignment: at -500 'E#ЗНАК'
// is shown, at the untouched value it is hidden, and 'EG' passes if either fits. After & come call
// arguments, up to the next & or @: cvd42'x \' y'fto hands marked the actor, the target, 42, the
// quoted text, false, true and nil.
const ActionCase action_cases[] = {
    {"message_to_all", "return actor.action({'#ЗНАК'}, target)", "ato", 1, nullptr},
    {"actor_only", "return actor.action({'c#ЗНАК'}, target)", "a", 1, nullptr},
    {"target_only", "return actor.action({'v#ЗНАК'}, target)", "t", 1, nullptr},
    {"others_only", "return actor.action({'o#ЗНАК'}, target)", "o", 1, nullptr},
    {"second_letter_widens", "return actor.action({'co#ЗНАК'}, target)", "ato", 1, nullptr},
    {"said_to_target", "return actor.action({'t#ЗНАК'}, target)", "ato", 1, nullptr},
    {"evil_shown", "target.align = -500 return actor.action({'E#ЗНАК'}, target)", "ato", 1, nullptr},
    {"evil_hidden_for_neutral", "return actor.action({'E#НИКОГДА'}, target)", "", 1, nullptr},
    {"evil_or_good", "target.align = 500 return actor.action({'EG#ЗНАК'}, target)", "ato", 1, nullptr},
    {"sex", "return actor.action({'F#НИКОГДА', 'M#ЗНАК', 'S#НИКОГДА'}, target)", "ato", 1, nullptr},
    {"failed_test_skips_nested_table", "return actor.action({{'E?', '#НИКОГДА'}, '#ЗНАК'}, target)", "ato", 1,
     nullptr},
    {"failed_test_ends_outer_table_true", "return actor.action({'E?', '#НИКОГДА'}, target)", "", 1, nullptr},
    {"passed_test_resets_state", "return actor.action({'N?#ЗНАК'}, target)", "ato", 1, nullptr},
    {"failed_test_skips_acting", "return actor.action({'E!', '#ЗНАК'}, target)", "ato", 1, nullptr},
    {"stop", "return actor.action({'!', '#НИКОГДА'}, target)", "", 1, nullptr},
    {"function_entry_gets_walk_positions",
     "return actor.action({function(a, t, o, extra, tbl) return a == actor and t == target and o == nil and extra == 7 and "
     "type(tbl) == 'table' end, 'I#ЗНАК', 'L#НИКОГДА'}, target, nil, 7)",
     "ato", 1, nullptr},
    {"global_function_with_arguments",
     "function marked(a, b, n, s, no, yes, o) return a == actor and b == target and n == 42 and "
     "s == [[x \\' y]] and no == false and yes == true and o == nil end "
     "return actor.action({[[&cvd42'x \\' y'fto&marked]], 'I#ЗНАК'}, target)",
     "ato", 1, nullptr},
    {"extra_argument_by_number",
     "function third(v) return v == 'свиток' end return actor.action({'&p2&third', 'I#ЗНАК'}, target, nil, "
     "'свиток')",
     "ato", 1, nullptr},
    {"text_argument_in_message", "return actor.action({'#$t'}, target, 'ЗНАК')", "ato", 1, nullptr},
    {"skipped_call_keeps_last",
     "function yes() return true end return actor.action({'&&yes', 'E&&nosuch', 'I#ЗНАК'}, target)", "ato", 1,
     nullptr},
    {"member_read", "return actor.action({'&v@is_pc', 'I#ЗНАК'}, target)", "ato", 1, nullptr},
    {"member_assign",
     "local done = actor.action({'&vc=pumped'}, target) if target.pumped ~= true then error('not pumped') end "
     "return done",
     "", 1, nullptr},
    {"member_assign_refused", "return actor.action({'&vt=pumped'}, target)", "", 2, "(Char expected, got boolean)"},
    {"member_read_only", "return actor.action({'&vd5=vnum'}, target)", "", 2, " no such settable property 'vnum'"},
    {"member_unknown", "return actor.action({'&v@nosuch'}, target)", "", 2, " no such method/property 'nosuch'"},
    {"member_of_no_handle", "return actor.action({'&d1@level'}, target)", "", 2,
     "Char.action(): invalid type object for tag &, for key \"&\" - need Area/Char/Obj/Room!"},
    {"refused_without_target", "return actor.action({'#НИКОГДА'}, nil)", "", 0, nullptr},
    {"refused_apart", "target.move(3005) return actor.action({'#НИКОГДА'}, target)", "", 0, nullptr},
    {"stop_variable_on_actor",
     "actor.set_var('action_stop', 1) local done = actor.action({'#НИКОГДА'}, target) "
     "if actor.get_var('action_stop') ~= nil then error('kept') end return done",
     "", 0, nullptr},
    {"boolean_entry", "return actor.action({true}, target)", "", 2,
     "Char.action(): non-acceptable value: only string or table!"},
    {"unknown_operand", "return actor.action({'Z#x'}, target)", "", 2, "Char.action(): undefined operand \"Z\""},
    {"bad_position", "return actor.action({':nowhere'}, target)", "", 2,
     "Char.action(): bad position value for tag \":\""},
    {"position", "return actor.action({':sleep', '#ЗНАК'}, target)", "ato", 1, nullptr},
    {"group_zero", "return actor.action({'*0'}, target)", "", 2,
     "Char.action(): invalid integer for key \"*\" - need [1-100]"},
    {"group_too_big", "return actor.action({'*101'}, target)", "", 2,
     "Char.action(): invalid integer for key \"*\" - need [1-100]"},
    {"group_open_at_table_end", "return actor.action({'*3', '#x', '#y'}, target)", "", 2,
     "Char.action(): random_range out of table!"},
    {"missing_quote", "return actor.action({\"&'abc\"}, target)", "", 2,
     "Char.action(): end of string, not found secondary tag \"'\" for  master tag \"'\"!"},
    {"list_without_call", "return actor.action({'&cv'}, target)", "", 2,
     "Char.action(): end of string, not found tag & or @ for key \"&\"!"},
    {"number_without_digit", "return actor.action({'&d&f'}, target)", "", 2,
     "Char.action(): invalid integer for key \"&\" - need minimum 1 digit!"},
    {"unknown_argument_letter", "return actor.action({'&cz&f'}, target)", "", 2,
     "Char.action(): invalid argument letter \"z\" for key \"&\""},
    {"unknown_function", "return actor.action({'&c&nosuchfunction'}, target)", "", 2,
     "Char.action(): function not found for key \"&\""},
    {"bad_vnum", "return actor.action({'~abc'}, target)", "", 2, "Char.action(): invalid room vnum for key \"~\""},
    {"custom_format_with_other_arguments", "return actor.action({'%%d %s'}, target)", "", 2,
     "Char.action(): bad custom format"},
    {"custom_format_naming_missing_object", "return actor.action({'%$o: %s'}, target)", "", 2,
     "Char.action(): bad custom format"},
    {"message_naming_missing_object", "return actor.action({'#$p'}, target)", "", 2,
     "Char.action(): bad act arguments"},
};
// The lambda names each test after its row, so the names must be unique and made of letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Rows, ActionTableTest, ::testing::ValuesIn(action_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The tables put a pause of 2 in a plain string, behind a letter, behind a failed test, in a
// nested table, in a random group and as a bare number. Each must stay silent for two updates and
// speak on the third. With '*2' the empty count of delayed threads at the end also shows that the
// entry not chosen did not start a pause of its own.
TEST(LuaActionTest, PauseWaitsCountPlusOneUpdatesThenGoesOnUnconditionally)
{
    // After a pause neither a recipient letter nor a failed test holds.
    for (const char* table : {"{'2#ЗНАК'}", "{'c2#ЗНАК'}", "{'E2#ЗНАК'}", "{{'2#ЗНАК'}}", "{'*1', '2#ЗНАК'}",
                              "{'*2', '2#ЗНАК', '2#ЗНАК'}", "{2, '#ЗНАК'}"}) {
        ActionScene scene;
        LogCapture log;
        EXPECT_EQ(scene.handle(std::string("return actor.action(") + table + ", target)"), 0) << table;
        EXPECT_EQ(LuaVM::DelayedCount(), 1) << table;
        ActionScene::updates(2);
        EXPECT_EQ(scene.readers(ACTION_SHOWN), "") << table;
        ActionScene::updates(1);
        EXPECT_EQ(scene.readers(ACTION_SHOWN), "ato") << table;
        EXPECT_EQ(LuaVM::DelayedCount(), 0) << table;
        EXPECT_EQ(log.text().find("error in event handler"), std::string::npos) << log.text();
    }
}

TEST(LuaActionTest, PauseKeepsWalkingTheRestOfTheTables)
{
    ActionScene scene;
    // A letter counts by its place relative to the digit. In '1c#ЗНАК' the c comes after the pause
    // and still limits the text to the actor, while 'c2#ЗНАК' in the test above loses its c.
    EXPECT_EQ(scene.handle("return actor.action({{'1#ЗНАК', '#ЗНАК'}, '*1', {'1c#ЗНАК'}, 'v#ЗНАК'}, target)"), 0);
    ActionScene::updates(2);
    EXPECT_EQ(scene.readers(ACTION_SHOWN), "ato");
    // The second pause came from a nested table chosen by a random group;
    // the text after it is a string of its own, with its own recipients.
    ActionScene::updates(2);
    // The a comes from '1c#ЗНАК' and the t from 'v#ЗНАК', the last entry of the outer table, which
    // the walk reaches only after it leaves the chosen nested table.
    EXPECT_EQ(scene.readers(ACTION_SHOWN), "at");
    EXPECT_EQ(LuaVM::DelayedCount(), 0);
}

TEST(LuaActionTest, StopDeathOrPartingDuringThePauseEndsTheAction)
{
    enum Ending { STOP_TARGET, STOP_ACTOR, PART, DEATH };
    for (Ending ending : {STOP_TARGET, STOP_ACTOR, PART, DEATH}) {
        ActionScene scene;
        LogCapture log;
        const bool mobile = ending == DEATH;
        EXPECT_EQ(scene.handle(std::string("return actor.action({'1#НИКОГДА'}, ") + (mobile ? "mobile" : "target") +
                               ")"),
                  0);
        CHAR_DATA* stopped = ending == STOP_ACTOR ? scene.actor : scene.target;
        if (ending == STOP_TARGET || ending == STOP_ACTOR)
            stopped->vars.SetForDuration("action_stop", ScriptValue(1), "");
        else if (ending == PART)
            EXPECT_EQ(ActionScene::run("target.move(3005)"), "");
        else
            remove_char_from_world(scene.mobile);
        // One more than the two updates that a pause of 1 needs, so a text that was merely late
        // would be seen as well.
        ActionScene::updates(3);
        EXPECT_EQ(scene.readers(ACTION_NEVER), "") << ending;
        EXPECT_EQ(LuaVM::DelayedCount(), 0);
        // Find gives a negative index when the variable is absent. The action that stops because
        // of it also takes it away, as in the row stop_variable_on_actor. For PART and DEATH it
        // was not set at all.
        EXPECT_LT(stopped->vars.Find("action_stop", 0), 0) << ending;
        EXPECT_EQ(log.text().find("LuaVM::"), std::string::npos) << log.text();
    }
}

TEST(LuaActionTest, RandomGroupShowsExactlyOneOfItsEntries)
{
    ActionScene scene;
    for (int round = 0; round < 20; ++round) {
        // '*3' makes the next three entries a group, in which the nested table counts as one. The
        // fourth entry lies outside it and must be shown in every round, whichever of the three is
        // drawn.
        EXPECT_EQ(scene.handle("return actor.action({'*3', 'c#A1', 'c#A2', {'c#A3'}, 'c#ЗНАК'}, target)"), 1);
        const std::string seen = scene.output.take(scene.actor);
        int shown = 0;
        for (const char* text : {"A1", "A2", "A3"})
            shown += seen.find(text) != std::string::npos;
        EXPECT_EQ(shown, 1) << seen;
        EXPECT_NE(seen.find(ACTION_SHOWN), std::string::npos);
    }
}

TEST(LuaActionTest, SwapTradesTheActingCharactersAfterThePause)
{
    ActionScene scene;
    // x among the arguments asks for the swap. noop is there because an argument list must end in
    // a call; the row list_without_call shows the error given otherwise.
    EXPECT_EQ(scene.handle("function noop() end return actor.action({'&x&noop', 'c#ДО', '1c#ЗНАК'}, target)"),
              0);
    // Before the pause the run's own characters still act.
    EXPECT_EQ(scene.readers("ДО"), "a");
    ActionScene::updates(2);
    EXPECT_EQ(scene.readers(ACTION_SHOWN), "t");
}

TEST(LuaActionTest, CustomFormatIsKeptAsACopyForTheNextAction)
{
    ActionScene scene;
    // The first % is the command and the rest is the format, so '%<< %s >>' stores "<< %s >>". Its
    // %s takes the text of a later message marked with m.
    EXPECT_EQ(scene.handle("return actor.action({'%<< %s >>'}, target)"), 1);
    EXPECT_STREQ(lua_action_custom_format(), "<< %s >>");
    // Gives Lua the chance to free the row's string. A format held as a pointer into that string
    // could dangle from here on.
    EXPECT_EQ(ActionScene::run("collectgarbage()"), "");
    EXPECT_EQ(scene.handle("return actor.action({'cm#ЗНАК'}, target)"), 1);
    EXPECT_NE(scene.output.take(scene.actor).find("<< ЗНАК >>"), std::string::npos);
    // A pause saves the format in force and puts it back when it resumes.
    EXPECT_EQ(scene.handle("return actor.action({'%[%s]', '1cm#ЗНАК'}, target)"), 0);
    // Changes the format while the first action is paused. The resumed text must still come as
    // [ЗНАК], not as (ЗНАК).
    EXPECT_EQ(scene.handle("return actor.action({'%(%s)'}, target)"), 1);
    ActionScene::updates(2);
    EXPECT_NE(scene.output.take(scene.actor).find("[ЗНАК]"), std::string::npos);
}

TEST(LuaActionTest, MovesActorWithGroupOrAloneAndLooksUnlessZero)
{
    {
        ActionScene scene;
        EXPECT_EQ(scene.handle("return actor.action({'~3001'}, target)"), 1);
        EXPECT_EQ(scene.actor->in_room, scene.world.temple);
        EXPECT_NE(scene.output.take(scene.actor).find(scene.world.temple->name), std::string::npos);
    }
    {
        ActionScene scene;
        // The 0 in front turns the look off and does not change the vnum: '~03001' still leads to
        // the temple. With c the actor goes alone, so Ivan stays in the square.
        EXPECT_EQ(scene.handle("return actor.action({'c~03001'}, target)"), 1);
        EXPECT_EQ(scene.actor->in_room, scene.world.temple);
        EXPECT_EQ(scene.output.take(scene.actor).find(scene.world.temple->name), std::string::npos);
        EXPECT_EQ(scene.target->in_room, scene.world.square);
    }
    {
        // v: the target acts.
        ActionScene scene;
        EXPECT_EQ(scene.handle("return actor.action({'v~03001'}, target)"), 1);
        EXPECT_EQ(scene.target->in_room, scene.world.temple);
        EXPECT_EQ(scene.actor->in_room, scene.world.square);
    }
}

// The command letter follows Char.execute: a mobile runs immortal rows, a
// player only his own, and rows kept from scripts stay refused.
TEST(LuaActionTest, CommandsRunWithTheRightsOfCharExecute)
{
    {
        ActionScene scene;
        // With no trust of its own the wolf can run echo only because it is a mobile. The last
        // check of this block shows that no raised trust is left behind.
        scene.mobile->trust = 0;
        EXPECT_EQ(scene.handle("return mobile.action({'c@echo ЗНАК'}, target)"), 1);
        EXPECT_NE(scene.readers(ACTION_SHOWN).find('t'), std::string::npos);
        EXPECT_EQ(scene.mobile->trust, 0);
    }
    {
        ActionScene scene;
        EXPECT_EQ(scene.handle("return actor.action({'c@echo ЗНАК'}, target)"), 1);
        EXPECT_EQ(scene.readers(ACTION_SHOWN).find('t'), std::string::npos);
    }
    {
        ActionScene scene;
        // Raised so that the refusal cannot come from a lack of trust. The action still gives 1,
        // as the refusal is logged and not raised as an error.
        scene.actor->trust = 110;
        LogCapture log;
        EXPECT_EQ(scene.handle("return actor.action({'c@setpass Ivan secret1'}, target)"), 1);
        EXPECT_NE(log.text().find("(security reason)"), std::string::npos) << log.text();
    }
}

TEST(LuaActionTest, BudgetStopsARunawayCalledFunctionAlsoAfterAPause)
{
    // The first table spins within the handler's own run, the second within the update that
    // resumes it, so the budget has to hold in both places.
    for (const char* table : {"{'&&spin'}", "{'1&&spin'}"}) {
        ActionScene scene;
        LogCapture log;
        scene.handle(std::string("function spin() while true do end end return actor.action(") + table + ", target)");
        ActionScene::updates(2);
        EXPECT_NE(log.text().find("too many instructions"), std::string::npos) << table << log.text();
        EXPECT_EQ(LuaVM::DelayedCount(), 0);
    }
}

TEST(LuaActionTest, PauseOutsideAHandlerFails)
{
    ActionScene scene;
    // A bare chunk has no handler thread that could yield, so the pause must fail at once and
    // leave nothing for the updates to resume.
    const std::string error = ActionScene::run("actor.action({'1#НИКОГДА'}, target)");
    EXPECT_NE(error.find("Char.action(): not inside an event handler"), std::string::npos) << error;
    EXPECT_EQ(LuaVM::DelayedCount(), 0);
    ActionScene::updates(2);
    EXPECT_EQ(scene.readers(ACTION_NEVER), "");
}

} // namespace
