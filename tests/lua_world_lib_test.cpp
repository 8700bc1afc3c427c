// The World, Mud and Affect libraries of the scripts, the global echo they
// share with the immortals, and the random room they pick.
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>

#include "act_enter.h"
#include "affects.h"
#include "comm.h"
#include "db.h"
#include "flags.h"
#include "grammar.h"
#include "handlers.h"
#include "lua_qev_lib.h"
#include "lua_world_lib.h"
#include "luavm.h"
#include "movement.h"
#include "mem.h"
#include "lookup.h"
#include "names.h"
#include "paths.h"
#include "random.h"
#include "script_value.h"
#include "service_standins.h"
#include "skills.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "std/scoped_value.h"
#include "support/tiny_world.h"

namespace fs = std::filesystem;

namespace {

// Looked up by the same word the random room test passes as a filter, so the bit and the word
// cannot drift apart.
const int64_t ROOM_ARENA = room_flag_table.value64_by_name("arena");

// Runs Lua chunks in a fresh VM against a small world. The helpers pass results through Lua
// globals: a chunk assigns a global, and the C++ side then reads it back with global_text,
// global_affect or the raw Lua API.
class WorldLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path is relative, so the folder lands in the working directory. A folder that is
        // already there is not an error.
        fs::create_directories("lua");
        LuaVM::Init();
    }
    void TearDown() override
    {
        // The forced number is not part of the world or the VM. Without this reset the 7000 of the
        // random room test would still be in force in the next test.
        random_set_override(0);
        LuaVM::Close();
        // Deletes the folder with everything in it, including files that were there before the
        // test, so do not run the tests from a directory whose lua folder matters.
        fs::remove_all("lua");
    }
    // Runs the text as a chunk; "" when it ran, else its error.
    static std::string run(const std::string& text)
    {
        // RunString answers zero on success, hence the negation.
        if (!LuaVM::RunString(text.c_str(), 1, "world.lua"))
            return "";
        char message[4608];
        LuaVM::GetErrorMessage(message, sizeof message, nullptr);
        return message;
    }
    // The first line of a chunk's error: the message without its trace.
    static std::string error_of(const std::string& text)
    {
        // A text without a line break makes find return npos, and substr then keeps all of it. So
        // the "" of a successful run stays "".
        const std::string error = run(text);
        return error.substr(0, error.find("\r\n"));
    }
    // A nil global and the string 'nil' read the same here. The text is copied into a std::string
    // before the stack is cleared, because Lua may free its own string once nothing refers to it.
    // The clearing drops the whole stack, so callers must not keep values on it.
    static std::string global_text(const char* name)
    {
        lua_State* L = LuaVM::State();
        lua_getglobal(L, name);
        std::string text = lua_isnil(L, -1) ? "nil" : luaL_tolstring(L, -1, nullptr);
        lua_settop(L, 0);
        return text;
    }
    // Null stands for a missing global, a value of another type and a handle whose record is gone.
    // luaL_testudata is used because it answers null on a wrong type instead of raising an error
    // outside a protected call. The handle may still be read after the stack is cleared, since the
    // global keeps it alive.
    static AFFECT_LIST* global_affect(const char* name)
    {
        lua_State* L = LuaVM::State();
        lua_getglobal(L, name);
        auto* handle = static_cast<LuaUserdata*>(luaL_testudata(L, -1, "Affect"));
        lua_settop(L, 0);
        return handle && handle->valid ? static_cast<AFFECT_LIST*>(handle->record) : nullptr;
    }

    // Built before SetUp and destroyed after TearDown, so the VM is closed while the records its
    // handles point to still exist.
    TinyWorld world;
};

// Follows one list through its life. It starts with a single empty record, which the first apply
// fills; further applies add records, an assignment reaches every record, and clear_apply goes
// back to one.
TEST_F(WorldLibTest, AffectListIsFilledAppliedAndDestroyed)
{
    ASSERT_EQ(run("a = World.create_affect()\n"
                  "fresh = table.concat({a.skill, a.origin, a.duration, a.level}, ' ')\n"
                  "a.skill = 'armor' a.origin = 'spell' a.duration = 40 a.level = 20\n"
                  "a.add_apply('Str', 2)"),
              "");
    EXPECT_EQ(global_text("fresh"), "reserved unknown 0 0");
    // The handle's record is the list itself, not one of its entries, so this pointer stays good
    // while applies are added. The entries are indexed afresh for each check.
    AFFECT_LIST* list = global_affect("a");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u) << "the empty first record is replaced";
    EXPECT_EQ((*list)[0].apply, APPLY_STR);
    EXPECT_EQ((*list)[0].modifier, 2);
    EXPECT_EQ((*list)[0].type, skill_index(nullptr, "armor", false));
    EXPECT_EQ((*list)[0].origin, AFFECT_FROM_SPELL);

    // Level is assigned after the two new applies and reaches all three records directly. The
    // duration of 40 was set before them, so they can only have it by copying. The '*char flag'
    // apply takes a flag word in place of a number: the bit goes to bitvector and modifier stays
    // 0.
    ASSERT_EQ(run("a.add_apply('Dex', 1) a.add_apply('*char flag', 'invisible') a.level = 50"), "");
    ASSERT_EQ(list->size(), 3u) << "later applies are appended";
    EXPECT_EQ((*list)[1].apply, APPLY_DEX);
    EXPECT_EQ((*list)[2].apply, APPLY_AFFECT_BITS);
    EXPECT_EQ((*list)[2].modifier, 0);
    EXPECT_EQ((*list)[2].bitvector, uint64_t(affect_flag_table.value64_by_name("invisible")));
    for (const AFFECT& af : *list) {
        EXPECT_EQ(af.level, 50) << "every record takes the assignment";
        EXPECT_EQ(af.duration, 40) << "a new record copies the first one's timing";
    }

    // The unknown flag word is reported under Char.is_affected(), although add_apply was called,
    // so the expected text follows the message as scripts see it.
    const struct {
        const char* chunk;
        const char* error;
    } refusals[] = {
        {"a.level = 111", "Affect.set_level(): level out of bounds"},
        {"a.level = -1", "Affect.set_level(): level out of bounds"},
        {"a.skill = 'no such skill'", "Affect.set_skill: unknown skill name"},
        {"a.origin = 'nowhere'", "Affect.set_origin: unknown origin"},
        {"a.add_apply('Strength of ten', 1)", "Affect.add_apply(): unknown apply name"},
        {"a.add_apply('*char flag', 'no such bit')", "Char.is_affected(): bad affect name"},
        {"World.destroy_affect(5)", "(Affect expected, got number)"},
    };
    // Only a fragment is searched for, as the message also carries the chunk's position. The chunk
    // runs a second time, for its full trace, only on failure, because gtest evaluates streamed
    // values only then.
    for (const auto& c : refusals)
        EXPECT_NE(error_of(c.chunk).find(c.error), std::string::npos) << c.chunk << "\n" << run(c.chunk);
    // Two of the refused chunks were add_apply calls, so an unchanged size shows that neither left
    // a half-filled record behind.
    EXPECT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].level, 50) << "a refused assignment changes nothing";

    ASSERT_EQ(run("a.clear_apply() level, origin = a.level, a.origin"), "");
    // Of the three records the first stays, with its apply and origin.
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].apply, APPLY_STR);
    EXPECT_EQ(global_text("origin"), "spell");

    // A second handle of the same list, as one passed back into a script.
    lua_push_affect(LuaVM::State(), list);
    lua_setglobal(LuaVM::State(), "b");
    // Destroys through a and then looks at b, which shares the record. The test does not read list
    // again after this point.
    ASSERT_EQ(run("World.destroy_affect(a)"), "");
    EXPECT_EQ(global_affect("b"), nullptr) << "every handle of the list dies";
    EXPECT_NE(error_of("x = b.level").find("Calling method/property level of nil object"), std::string::npos);
    EXPECT_NE(error_of("b.add_apply('Str', 1)").find("of nil object"), std::string::npos);
    EXPECT_EQ(run("World.destroy_affect(b) World.destroy_affect(a)"), "") << "dead handles are ignored";
}

TEST_F(WorldLibTest, MudAnswers)
{
    // The expected texts come from money_text itself, so the cases check the amounts handed to it
    // and not its wording. By default 250 is carried over: 2 hundreds join the 1 to make 3, and 50
    // remain. Passing false keeps 1 and 250 as given.
    char three_fifty[GRAM_TEXT_SIZE], one_250[GRAM_TEXT_SIZE];
    money_text(three_fifty, '1', 3, 50);
    money_text(one_250, '1', 1, 250);
    ScopedValue<int> countdown(reboot_countdown, 4320);
    // The table sizes use named keys, which Lua's # operator does not count, and one table loses a
    // key to show that removed entries are left out. The range 4 to 4 has a single answer, so no
    // forced number is needed.
    const struct {
        const char* expression;
        std::string value;
    } cases[] = {
        {"Mud.money_to_text(1, 250)", three_fifty},
        {"Mud.money_to_text(1, 250, true)", three_fifty},
        {"Mud.money_to_text(1, 250, false)", one_250},
        {"Mud.random_range(4, 4)", "4"},
        {"Mud.table_size({a = 1, b = 2, c = 3})", "3"},
        {"Mud.table_size((function() local t = {a = 1, b = 2, c = 3} t.b = nil return t end)())", "2"},
        {"Mud.table_size({})", "0"},
        {"Mud.reboot_time()", "4320"},
        {"Mud.mode()", "6"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(std::string("v = ") + c.expression), "") << c.expression;
        EXPECT_EQ(global_text("v"), c.value) << c.expression;
    }
    {
        ScopedValue<bool> test_server(mud.test_server, true);
        // The mode rises from 6 to 14, so the test server flag adds 8 to it.
        ASSERT_EQ(run("v = Mud.mode()"), "");
        EXPECT_EQ(global_text("v"), "14");
    }
    // The number 0 is refused where a boolean is wanted; it is not converted to true or false.
    const struct {
        const char* chunk;
        const char* error;
    } refusals[] = {
        {"Mud.random_range(5, 4)", "Mud.number_range(): min > max"},
        {"Mud.table_size(5)", "Mud.table_size(): parameter 1 is not table"},
        {"Mud.money_to_text(1, 250, 0)", "boolean expected, got number"},
    };
    for (const auto& c : refusals)
        EXPECT_NE(error_of(c.chunk).find(c.error), std::string::npos) << c.chunk << "\n" << run(c.chunk);
}

TEST_F(WorldLibTest, ScriptTextIsNeverAFormat)
{
    LogCapture log;
    // Read as a printf format, this text would fetch arguments that were never passed, and %n
    // would write through one. The logged text must come out character for character, while for
    // helpers_print it is enough that the call runs without error.
    ASSERT_EQ(run("Mud.log('cost %s%n %d 100%') World.helpers_print('%s%n %d')"), "");
    EXPECT_NE(log.text().find("cost %s%n %d 100%"), std::string::npos) << log.text();
}

TEST_F(WorldLibTest, FindersAnswerARecordOrNil)
{
    CHAR_DATA* wolf = world.add_mobile(world.wolf_proto, world.glade);
    OBJ_DATA* torch = world.add_object(world.torch_proto, world.market);
    lua_State* L = LuaVM::State();
    // Returns the bare record, so that one table can hold characters, rooms, objects and areas. A
    // chunk that fails gives the address -1, which keeps an error from passing as a nil answer.
    auto found = [&](const std::string& expression) -> void* {
        if (!run("v = " + expression).empty())
            return reinterpret_cast<void*>(-1);
        lua_getglobal(L, "v");
        auto* handle = static_cast<LuaUserdata*>(lua_touserdata(L, -1));
        lua_settop(L, 0);
        return handle && handle->valid ? handle->record : nullptr;
    };
    // Characters are found by words in either language, in any letter case, or by number. Without
    // a name get_area gives the first area, and players gives the head of the player list.
    const struct {
        const char* expression;
        void* record;
    } cases[] = {
        {"World.get_char('волчица')", wolf},
        {"World.get_char('big WOLF')", wolf},
        {"World.get_char('wol')", nullptr}, // whole words only
        {"World.get_char(5000)", wolf},
        {"World.get_char(0)", nullptr},
        {"World.get_char('Ivan')", world.ivan},
        {"World.get_room(3001)", world.temple},
        {"World.get_room(3999)", nullptr},
        {"World.get_obj(3013)", torch},
        {"World.get_obj(3014)", nullptr},
        {"World.get_area('Forest')", world.forest},
        {"World.get_area()", area_first},
        {"World.get_area('Nowhere')", nullptr},
        {"World.get_limbo()", nullptr},
        {"World.players()", player_list},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(c.expression), c.record) << c.expression;

    // The function returns two values, the race's name and its Russian name. It takes a race name
    // or a character, and an unknown name gives nil, not an error.
    ASSERT_EQ(run("e, r = World.get_race_info('wolf')\n"
                  "pe = World.get_race_info(World.get_char('Ivan'))\n"
                  "none = World.get_race_info('nosuchrace')"),
              "");
    EXPECT_EQ(global_text("e"), "wolf");
    EXPECT_EQ(global_text("r"), world.wolf_race->rus_name);
    EXPECT_EQ(global_text("pe"), "human");
    EXPECT_EQ(global_text("none"), "nil");

    // The case may be a number or a one-character string. The third argument selects a mobile when
    // true or left out and an object when false. Passing false as the fourth wraps the name in {Y
    // and {x, which are absent when it is left out.
    ASSERT_EQ(run("gen = World.adj_name(5000, 2)\n"
                  "loud = World.adj_name(5000, '1', true, false)\n"
                  "thing = World.adj_name(3013, 4, false)"),
              "");
    // One buffer serves all three comparisons, so each must be finished before the next
    // gram_string call overwrites it.
    char expected[GRAM_TEXT_SIZE];
    EXPECT_EQ(global_text("gen"), gram_string(expected, world.wolf_proto->short_descr, '2'));
    EXPECT_EQ(global_text("loud"),
              std::string("{Y") + gram_string(expected, world.wolf_proto->short_descr, '1') + "{x");
    EXPECT_EQ(global_text("thing"), gram_string(expected, world.torch_proto->short_descr, '4'));

    ASSERT_EQ(run("function keep(ch) kept = ch end"), "");
    Vector<ScriptValue> args;
    args.push_back(ScriptValue(wolf));
    LuaVM::CallFunctionArguments("keep", args);
    // The script still holds the wolf in kept, but the handle is now dead. The first refusal below
    // depends on this: a dead character is a bad parameter, while a table is a type error.
    remove_char_from_world(wolf);
    // 3013 is an object's number, so it fails when looked up as a mobile, and 5000 fails the other
    // way round. The case 12 is refused because it has two characters as text.
    const struct {
        const char* chunk;
        const char* error;
    } refusals[] = {
        {"World.get_race_info(kept)", "World.get_race_info(): bad parameter"},
        {"World.get_race_info({})", "Char expected, got table"},
        {"World.adj_name(0, 1)", "World.adj_name(): bad mob vnum"},
        {"World.adj_name(3013, 1)", "World.adj_name(): bad mob vnum"},
        {"World.adj_name(5000, 1, false)", "World.adj_name(): bad obj vnum"},
        {"World.adj_name(5000, 'ab')", "Char.adj_name: needcase not one char!"},
        {"World.adj_name(5000, 12)", "Char.adj_name: needcase not one char!"},
        {"World.get_random_obj_name('no such type')", "World.get_random_obj_name(): bad type name"},
    };
    for (const auto& c : refusals)
        EXPECT_NE(error_of(c.chunk).find(c.error), std::string::npos) << c.chunk << "\n" << run(c.chunk);
}

TEST_F(WorldLibTest, RandomObjectNameIsANominativeOfTheTypeOrNil)
{
    // The short description is a stem followed by its case endings. The first ending is empty
    // here, so the nominative is the bare stem.
    world.add_obj_proto(world.city, 3200, ITEM_WAND, "жезл wand", "жезл||а|у||ом|е");
    AREA_DATA* hidden = world.add_area("Hidden", "Тайник", 3300, 3399);
    // This bit keeps the area's prototypes out of the draw. The potion then cannot be chosen, and
    // a known type with nothing to choose gives nil, unlike an unknown type name, which raises an
    // error.
    hidden->flags |= 0x200;
    world.add_obj_proto(hidden, 3300, ITEM_POTION, "зелье potion", "зель|е|я|ю|е|ем|е");

    ASSERT_EQ(run("v = World.get_random_obj_name('wand')"), "");
    EXPECT_EQ(global_text("v"), "жезл");
    ASSERT_EQ(run("v = World.get_random_obj_name('potion')"), "");
    EXPECT_EQ(global_text("v"), "nil");
}

TEST_F(WorldLibTest, RandomPlayerFavoursTheFirstAndSkipsImmortals)
{
    // Both players need a connection, since one without a descriptor is passed over, as the last
    // draw shows.
    OutputCapture capture;
    capture.attach(world.ivan);
    capture.attach(world.maria);
    CHAR_DATA* first = player_list;
    CHAR_DATA* second = first->next_player;
    // Forces the random number to n and returns the character drawn. A nil answer comes back as a
    // null pointer.
    auto drawn = [&](int n) {
        random_set_override(n);
        EXPECT_EQ(run("v = World.get_random_pc()"), "");
        lua_getglobal(LuaVM::State(), "v");
        CHAR_DATA* ch = lua_check_char(LuaVM::State(), -1, nullptr);
        lua_settop(LuaVM::State(), 0);
        return ch;
    };
    EXPECT_EQ(drawn(1), first) << "draws 0 and 1 both take the first";
    EXPECT_EQ(drawn(2), second);
    first->trust = LEVEL_IMMORTAL;
    // With the first player out, the second is the only one left and answers both numbers.
    EXPECT_EQ(drawn(1), second);
    EXPECT_EQ(drawn(2), second);
    DESCRIPTOR_DATA* link = second->desc;
    second->desc = nullptr; // link-dead
    EXPECT_EQ(drawn(1), nullptr);
    // The descriptor and the trust are put back by hand before the capture and the world are
    // destroyed.
    second->desc = link;
    first->trust = 0;
}

TEST_F(WorldLibTest, RandomRoomExcludesTheFlagWordsAndTheFixedFlags)
{
    AREA_DATA* pit = world.add_area("Pit", "Яма", 7000, 7099);
    ROOM_INDEX_DATA* ring = world.add_room(pit, 7000, "Ринг");
    ring->room_flags |= ROOM_ARENA | ROOM_LAW;
    ROOM_INDEX_DATA* room = nullptr;
    // Returns the error text and leaves the room in the captured variable. If the chunk fails, v
    // keeps its value from the previous run, so room means something only when the error is empty.
    auto pick = [&](const std::string& flags) {
        // The forced number is the room number itself: every draw lands on the ring, and the
        // temple appears only when the ring is refused.
        random_set_override(7000);
        const std::string error = run("v = World.get_random_room(World.get_area('Pit'), nil, '" + flags + "')");
        lua_getglobal(LuaVM::State(), "v");
        room = lua_check_room(LuaVM::State(), -1, nullptr);
        lua_settop(LuaVM::State(), 0);
        return error;
    };
    // One matching word is enough: 'safe arena' refuses the ring although it is not safe. Solitary
    // and private rooms are refused even with an empty filter, safe and law rooms are not.
    const struct {
        const char* flags;
        int64_t ring_flags;
        ROOM_INDEX_DATA* expected;
    } cases[] = {
        {"", ROOM_ARENA | ROOM_LAW, ring},
        {"arena", ROOM_ARENA | ROOM_LAW, world.temple},
        {"safe arena", ROOM_ARENA | ROOM_LAW, world.temple},
        // "law" names an area flag first: it does not exclude the room.
        {"law", ROOM_ARENA | ROOM_LAW, ring},
        {"", ROOM_SOLITARY, world.temple},
        {"", ROOM_PRIVATE, world.temple},
        {"", ROOM_SAFE, ring},
    };
    for (const auto& c : cases) {
        // Assigned, not added, so no case inherits flags from the one before.
        ring->room_flags = c.ring_flags;
        EXPECT_EQ(pick(c.flags), "") << c.flags;
        EXPECT_EQ(room, c.expected) << c.flags << " on " << c.ring_flags;
    }
    // One unknown word spoils the whole filter, even after a valid one.
    EXPECT_NE(pick("arena nosuchflag").find("World.get_random_room(,, flags filter): bad flag name"),
              std::string::npos);
}

// Each area of one room: the draw is that room or, refused, the fallback.
TEST(PickRandomRoom, RefusesWhatTheCharacterMayNotEnter)
{
    TinyWorld world;
    // This test has no fixture around it, so it sets the override itself.
    random_set_override(0);
    AREA_DATA* guilds = world.add_area("Guilds", "Гильдии", 9618, 9618);
    ROOM_INDEX_DATA* mage_guild = world.add_room(guilds, 9618, "Гильдия магов");
    AREA_DATA* court = world.add_area("Court", "Суд", 7100, 7199);
    ROOM_INDEX_DATA* courtroom = world.add_room(court, 7150, "Зал суда");
    courtroom->room_flags |= ROOM_LAW;
    AREA_DATA* homes = world.add_area("Homes", "Дома", 400000, 400099);
    ROOM_INDEX_DATA* home = world.add_room(homes, 400000, "Дом Ивана");
    home->owner_text = "Ivan";
    // The owner and guest cases need the homes to be the mansion area. Ivan gets in because
    // owner_text names him.
    ScopedValue<AREA_DATA*> mansions(mansion_area, homes);

    CHAR_DATA* wolf = world.add_mobile(world.wolf_proto, world.glade);
    CHAR_DATA* ivan = world.ivan;
    CHAR_DATA* maria = world.maria;
    set_player_class(ivan, CLASS_MAGE);
    set_player_class(maria, CLASS_WARRIOR);
    // The order of the cases matters, because what a setup changes stays changed. The guest flag
    // given to Maria is still set in the three master cases, and these would all end in the temple
    // without it.
    const struct {
        const char* name;
        CHAR_DATA* ch;
        AREA_DATA* area;
        // Runs inside the loop just before its own draw, not when the table is built.
        std::function<void()> setup;
        ROOM_INDEX_DATA* expected;
    } cases[] = {
        {"nobody avoids every guild", nullptr, guilds, [] {}, world.temple},
        {"a mage enters his guild", ivan, guilds, [] {}, mage_guild},
        {"a warrior does not", maria, guilds, [] {}, world.temple},
        {"a mobile ignores guilds", wolf, guilds, [] {}, mage_guild},
        {"a calm mobile keeps the law", wolf, court, [] {}, courtroom},
        {"an aggressive one avoids it", wolf, court, [&] { wolf->act |= ACT_AGGRESSIVE; }, world.temple},
        {"a player ignores the law", ivan, court, [] {}, courtroom},
        {"the owner enters his home", ivan, homes, [] {}, home},
        {"another is refused", maria, homes, [] {}, world.temple},
        {"a guest enters", maria, homes, [&] { maria->pcdata->config |= CONFIG_GUEST; }, home},
        {"a guest's master must be let in", maria, homes, [&] { maria->master = wolf; }, world.temple},
        {"unless he is let in too", maria, homes, [&] { maria->master = ivan; }, home},
        {"a guest master suffices", maria, homes,
         [&] {
             // Petr does not own the home, so the guest flag on the next line is what lets him in,
             // and Maria with him.
             maria->master = world.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 5, world.square);
             maria->master->pcdata->config |= CONFIG_GUEST;
         },
         home},
    };
    for (const auto& c : cases) {
        c.setup();
        EXPECT_EQ(pick_random_room(c.ch, c.area, 0, 0, 0, 0), c.expected) << c.name;
    }
    // Maria's master was set directly, so the link is cleared directly too.
    maria->master = nullptr;

    // Without an area the area masks choose among the areas with rooms.
    const uint32_t godsonly = uint32_t(area_flag_table.value64_by_name("godsonly"));
    // Once every area but the court carries the flag, masking it out leaves the courtroom as the
    // only possible room, and each of the twenty draws must give it. Its law flag does not matter,
    // as there is no character to refuse.
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area != court)
            area->flags |= godsonly;
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ(pick_random_room(nullptr, nullptr, godsonly, 0, 0, 0), courtroom);
    // The fifth argument excludes rooms by flag, which removes the last candidate. The temple
    // still answers, although every area but the court is masked out.
    courtroom->room_flags |= ROOM_SAFE;
    EXPECT_EQ(pick_random_room(nullptr, nullptr, godsonly, 0, uint32_t(ROOM_SAFE), 0), world.temple);
}

// The immortal's global echo and the script's one without a sender.
TEST(GlobalEcho, ReachesEveryPlayerWithThePrefixByTrust)
{
    TinyWorld world;
    OutputCapture capture;
    CHAR_DATA* god = world.add_player("Odin", "Один||а|у|а|ом|е", SEX_MALE, 106, world.temple);
    god->trust = 106;
    CHAR_DATA* elder = world.add_player("Tor", "Тор||а|у|а|ом|е", SEX_MALE, 108, world.temple);
    elder->trust = 108;
    CHAR_DATA* away = world.add_player("Loki", "Локи", SEX_MALE, 10, world.temple);
    // Only these three are on the connection list and so can be reached by an echo.
    for (CHAR_DATA* ch : {god, elder, world.ivan})
        capture.attach_playing(ch);
    capture.attach(away); // not on the connection list: not playing

    // An array and not a literal, because the command takes a writable char pointer.
    char empty[] = "";
    do_gecho(god, empty);
    // Taking the output also empties it, so each check sees only what was sent since the one
    // before.
    EXPECT_EQ(capture.take(god), "Global echo what?\r\n");
    EXPECT_EQ(capture.take(elder), "");

    char text[] = "Гром $n гремит 100%s";
    // The $n and %s must arrive unchanged, neither replaced by a name nor read as a format. The
    // sender, at trust 106, and the elder, at 108, see the prefix; Ivan gets the bare text.
    do_gecho(god, text);
    EXPECT_EQ(capture.take(god), "global> Гром $n гремит 100%s\r\n");
    EXPECT_EQ(capture.take(elder), "global> Гром $n гремит 100%s\r\n");
    EXPECT_EQ(capture.take(world.ivan), "Гром $n гремит 100%s\r\n");
    EXPECT_EQ(capture.take(away), "");

    // The VM starts only now, as the immortal's command works without one.
    fs::create_directories("lua");
    LuaVM::Init();
    // The script's echo carries no prefix for anyone, whatever their trust. The second call, with
    // an empty text, must send nothing: even a bare line break would spoil the exact match below.
    EXPECT_EQ(LuaVM::RunString("World.echo('Цена: 5$ %d') World.echo('')", 1, "echo.lua"), 0);
    for (CHAR_DATA* ch : {god, elder, world.ivan})
        EXPECT_EQ(capture.take(ch), "Цена: 5$ %d\r\n") << ch->name;
    // Closed before the world goes out of scope, in the same order as in the fixture.
    LuaVM::Close();
    fs::remove_all("lua");
}

} // namespace
