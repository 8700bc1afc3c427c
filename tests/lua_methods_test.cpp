// The methods of the Char, Obj, Room and Area handles as scripts call them:
// each row a Lua chunk over a small scene, checking its own results, or the
// exact refusal it must meet before anything changes.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <ostream>
#include <string>

#include "affects.h"
#include "db.h"
#include "flags.h"
#include "labirint.h"
#include "lua_qev_lib.h"
#include "luavm.h"
#include "mem.h"
#include "mudstate.h"
#include "objects.h"
#include "random.h"
#include "script_value.h"
#include "events.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/tiny_world.h"
#include "weather.h"

namespace {

// The scene: Ivan (pc) and Maria (other) in the square with a wolf (npc)
// and two guards; the market east of the square is safe. Ivan wields a
// sword and wears two rings; on the floor lie two swords (blade1, blade2);
// a heap of five arrows units, a closed bag and a shield wait there too.
// The forest area has the glade and the thicket, joined north-south by a
// door, and the glade east of the market.
class Scene {
public:
    // The members are built before this body runs, in declaration order, so saved_state copies
    // mud_state first and the world and the output capture already exist when the Lua state
    // starts. The body then places the characters and objects, registers the C helpers, and last
    // defines the Lua helpers and binds the handles to their global names.
    Scene() : saved_state(mud_state)
    {
        // Both bits are off for as long as the scene lives, whatever the caller had in them; the
        // destructor writes the whole saved word back.
        mud_state &= ~(MUD_OUTPUTLOCK | MUD_LOG_ALL);
        LuaVM::Init();
        // The helpers registered below are lambdas without captures, as a lua_CFunction has to be,
        // so the one that needs the output capture reaches it through this pointer.
        instance = this;
        pc = world.ivan;
        other = world.maria;
        npc = world.add_mobile(world.wolf_proto, world.square);
        guard_proto = world.add_mob_proto(world.city, 3040, "стражник guard", "стражник||а|у||ом|е");
        // The order of these two lines shows in the rows: the later arrival is found first, so
        // guard2 is '1.стражник' and guard1 is '2.стражник', and get_char(3040, 2) gives guard1.
        // Swapping them breaks those rows.
        guard1 = world.add_mobile(guard_proto, world.square);
        guard2 = world.add_mobile(guard_proto, world.square);
        world.market->room_flags |= ROOM_SAFE;

        blade_proto = world.add_obj_proto(world.city, 3041, ITEM_WEAPON, "клинок blade", "клин|ок|ка|ку|ок|ком|ке");
        // Weight and cost feed weight_recomputes_cost: setting the weight from 40 to 120 triples
        // it, and the cost must follow from 100 to 300.
        blade_proto->weight = 40;
        blade_proto->cost = 100;
        blade_proto->wear_flags = ITEM_TAKE | ITEM_WIELD;
        ring_proto = world.add_obj_proto(world.city, 3042, ITEM_JEWELRY, "кольцо ring", "кольц|о|а|у|о|ом|е");
        ring_proto->wear_flags = ITEM_TAKE | ITEM_WEAR_FINGER;
        shield_proto = world.add_obj_proto(world.city, 3043, ITEM_ARMOR, "щит shield", "щит||а|у||ом|е");
        heap_proto = world.add_obj_proto(world.city, 3044, ITEM_TRASH, "зерно grain", "зерн|о|а|у|о|ом|е");
        // One unit weighs 10 and costs 3. The rows read a heap's count as its weight over this
        // unit weight and its cost as the count times this cost.
        heap_proto->weight = 10;
        heap_proto->cost = 3;
        heap_proto->extra_flags |= ITEM_HEAP | ITEM_COUNTHEAP;

        wielded = world.give_object(blade_proto, pc);
        // Worn at once, so that has_obj('blade') finds this sword on Ivan, while blade1 and blade2
        // on the floor stay free for the rows that change, copy or destroy a sword.
        equip_char(wielded, WEAR_WIELD);
        ring1 = world.give_object(ring_proto, pc);
        equip_char(ring1, WEAR_FINGER_L);
        ring2 = world.give_object(ring_proto, pc);
        equip_char(ring2, WEAR_FINGER_R);
        blade1 = world.add_object(blade_proto, world.square);
        blade2 = world.add_object(blade_proto, world.square);
        heap = world.add_object(heap_proto, world.square);
        // Five units of weight 10. Adding three brings the heap to 80, which reads back as count 8
        // and cost 24.
        heap->weight = 50;
        bag = world.add_object(world.bag_proto, world.square);
        bag->value[1] = 0x1 | 0x4; // closeable, closed
        // Carried but not worn: has_item('armor') must find it in the inventory, and the wears_obj
        // row puts it on itself before asking.
        shield = world.give_object(shield_proto, pc);
        // An exit leads one way, so the door takes two: direction 0 north from the glade and
        // direction 2 south from the thicket. Both start open, as exit_close_door expects false
        // from its first call.
        world.add_exit(world.glade, 0, world.thicket, EX_ISDOOR);
        world.add_exit(world.thicket, 2, world.glade, EX_ISDOOR);

        // Ivan and Maria count as connected from here on. The get_random_pc test depends on it,
        // since there a player who was not attached is passed over.
        output.attach_playing(pc);
        output.attach_playing(other);

        lua_State* L = LuaVM::State();
        // Taking the text also empties the buffer, so a row can call output(ch) just to drop what
        // came before. hunt_steps_silently does so before the hunt, and its later search then sees
        // the text of the hunt alone.
        lua_register(L, "output", [](lua_State* L) {
            lua_pushstring(L, instance->output.take(lua_check_char(L, 1, nullptr)).c_str());
            return 1;
        });
        // Writes the fighting pointer straight into the record and starts no combat round, so a
        // row can set up opponents without blows being dealt. The pointers stay until the
        // destructor clears them.
        lua_register(L, "set_fighting", [](lua_State* L) {
            lua_check_char(L, 1, nullptr)->fighting = lua_check_char(L, 2, nullptr);
            return 0;
        });
        // The argument has to be a handle, as it is cast without a type check. Lua copies a
        // userdata by reference, so after "local v = guard1" the global guard1 goes dead together
        // with v. The C++ record itself is untouched and is still cleaned up with the scene.
        lua_register(L, "kill_handle", [](lua_State* L) {
            // The handle stands for a record that died: it reads as no record.
            static_cast<LuaUserdata*>(lua_touserdata(L, 1))->valid = 0;
            return 0;
        });
        // Changes the prototype, not the object, so every object made from it sees the new unit
        // weight. heap_of_weightless_prototype uses this to get a heap whose unit weighs 0.
        lua_register(L, "proto_weight", [](lua_State* L) {
            OBJ_DATA* obj = lua_check_obj(L, 1, nullptr);
            obj->prototype->weight = int(luaL_checkinteger(L, 2));
            return 0;
        });
        // Reads the experience from the record itself, so that give_exp is checked against the
        // stored number.
        lua_register(L, "exp_of", [](lua_State* L) {
            lua_pushinteger(L, lua_Integer(lua_check_char(L, 1, nullptr)->exp));
            return 1;
        });
        // Gives the length of the object's own affect list, which is how set_weapon_flag_once
        // tells one entry from two after setting the same flag twice.
        lua_register(L, "affects", [](lua_State* L) {
            OBJ_DATA* obj = lua_check_obj(L, 1, nullptr);
            lua_pushinteger(L, lua_Integer(obj->affected.size()));
            return 1;
        });

        // The names in bind are assigned without "local", which makes them globals that later
        // chunks can see. Both error calls use level 0, so Lua adds no position in front of the
        // text; with a position, method_error_matches would no longer find the refusal at the
        // start. In "after", a failed check raises its own error in place of the refusal, so the
        // row fails showing what had changed.
        LuaVM::RunString(R"lua(
function bind(...)
  pc, other, npc, guard1, guard2, wielded, ring1, ring2, blade1, blade2, heap, bag, shield,
    square, market, glade, thicket, forest = ...
end
function eq(got, want, what)
  if got ~= want then
    error((what or 'value') .. ': got ' .. tostring(got) .. ', want ' .. tostring(want), 0)
  end
end
-- Runs f and passes its error on, so that a row can check the world after
-- a refused call and still show the refusal.
function after(f, check)
  local ok, err = pcall(f)
  check()
  if not ok then error(err, 0) end
end
)lua",
                         1, "scene.lua");
        // The order of the pushes has to match the parameter list of bind: five characters, eight
        // objects, four rooms, then the area, 18 in all. Nothing checks this, so a handle added in
        // one place alone shifts all the names after it.
        Vector<ScriptValue> args;
        for (CHAR_DATA* ch : {pc, other, npc, guard1, guard2})
            args.push_back(ScriptValue(ch));
        for (OBJ_DATA* obj : {wielded, ring1, ring2, blade1, blade2, heap, bag, shield})
            args.push_back(ScriptValue(obj));
        for (ROOM_INDEX_DATA* room : {world.square, world.market, world.glade, world.thicket})
            args.push_back(ScriptValue(room));
        args.push_back(ScriptValue(world.forest));
        // Needs the chunk above to have run, as that is what defines bind.
        LuaVM::CallFunctionArguments("bind", args);
    }
    ~Scene()
    {
        // Ends a forced draw such as the ones AreaRandomPc sets; the override outlives the scene
        // and would otherwise steer the random numbers of the next test.
        random_set_override(0);
        // Rows may leave characters pointing at each other through set_fighting or real blows, so
        // the links are cut before the world is torn down. A character that a row killed is
        // skipped by its valid flag, which is read from the record even after its death.
        for (CHAR_DATA* ch : {pc, other, npc, guard1, guard2})
            if (ch->valid)
                ch->fighting = nullptr;
        // Closed here and not left to the members: they are destroyed after this body, so the Lua
        // state is gone before the world whose records its handles point to.
        LuaVM::Close();
        instance = nullptr;
        mud_state = saved_state;
    }

    // Runs the chunk; its error text, or "".
    static std::string run(const std::string& text)
    {
        // RunString gives a true value on failure, so the usual path returns the empty string,
        // which the callers compare with "" to mean that the chunk ran to its end.
        if (!LuaVM::RunString(text.c_str(), 1, "row.lua"))
            return "";
        // Holds the error text together with the stack trace that follows it, so a caller compares
        // the beginning or searches inside, not the whole.
        char message[4608];
        LuaVM::GetErrorMessage(message, sizeof message, nullptr);
        return message;
    }

    // Set by the constructor and cleared by the destructor, which allows one live scene at a time.
    static Scene* instance;
    // Declared ahead of the world and the output so that it is initialised first and keeps the
    // flags as they were before either of them was built.
    const int64_t saved_state;
    // Declared before the output capture, so it is built earlier and destroyed later: the
    // characters the capture is attached to outlive it.
    TinyWorld world;
    OutputCapture output;
    // This pointer and the ones below are plain references into the world; the scene deletes none
    // of them itself. A row may have ended the life of the record behind one, so look at valid
    // before using it after a run.
    CHAR_DATA* pc = nullptr;
    CHAR_DATA* other = nullptr;
    CHAR_DATA* npc = nullptr;
    CHAR_DATA* guard1 = nullptr;
    CHAR_DATA* guard2 = nullptr;
    MOB_INDEX_DATA* guard_proto = nullptr;
    OBJ_INDEX_DATA* blade_proto = nullptr;
    OBJ_INDEX_DATA* ring_proto = nullptr;
    OBJ_INDEX_DATA* shield_proto = nullptr;
    OBJ_INDEX_DATA* heap_proto = nullptr;
    OBJ_DATA* wielded = nullptr;
    OBJ_DATA* ring1 = nullptr;
    OBJ_DATA* ring2 = nullptr;
    OBJ_DATA* blade1 = nullptr;
    OBJ_DATA* blade2 = nullptr;
    OBJ_DATA* heap = nullptr;
    OBJ_DATA* bag = nullptr;
    OBJ_DATA* shield = nullptr;
};
Scene* Scene::instance = nullptr;

// Holds bare pointers, so the texts must live as long as the tests do. Literals do; the built
// messages of dead_cases are kept in namespace-level strings for this reason.
struct MethodCase {
    const char* name;
    const char* chunk;
    const char* error; // the refusal the chunk ends in; null: it runs
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MethodCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const MethodCase& c, std::ostream* os)
{
    *os << c.name;
}

// A library check fails with its own text first and the trace after it;
// argument errors carry a position prefix.
bool method_error_matches(const std::string& got, const std::string& expected)
{
    // The prefix with the chunk name and line comes before such a text, so it is accepted anywhere
    // in the message. This makes the match looser: "bad argument #2" says which argument was
    // refused, but not by which method.
    if (expected.find("expected, got") != std::string::npos || expected.find("bad argument") == 0)
        return got.find(expected) != std::string::npos;
    // Searching backwards from position 0 can match at the very start and nowhere else. The text
    // must also be followed at once by the trace header, so an expected message that is a mere
    // beginning of the real one does not pass.
    return got.rfind(expected + "\r\nStack trace:\r\n", 0) == 0;
}

// Each row gets a scene of its own, so it may kill, move or destroy anything without regard to the
// others. A row with an error must end in that refusal; should one of its eq checks fail first,
// that text does not match and is printed. A row without one must leave no error at all.
void run_case(const MethodCase& c)
{
    Scene scene;
    const std::string error = scene.run(c.chunk);
    if (c.error)
        EXPECT_TRUE(method_error_matches(error, c.error)) << error;
    else
        EXPECT_EQ(error, "");
}

// The fixtures are empty and differ in name alone: INSTANTIATE_TEST_SUITE_P ties a table to a
// fixture, so each table needs one.
class CharMethodTest : public ::testing::TestWithParam<MethodCase> {};
TEST_P(CharMethodTest, ActsOrRefuses)
{
    run_case(GetParam());
}

// Where a row has two wrong arguments, it fixes which is refused first: apply_affect names the
// origin although the effect is bad too. Two rings are worn, so wear_set accepts 3042 twice and
// not three times, and has_obj(3042, 3) is nil. In act a text standing before the format fills its
// $t. remove_affect minds capitals: 'Armor' answers false and 'armor' removes. apply_sleep is
// probed just outside its range of 1 to 110, at 0 and 111.
const MethodCase char_cases[] = {
    {"move_then_look_flag", "after(function() pc.move(3005, 1) end, function() eq(pc.room, market) end)",
     "Char.move(): parameter 2 \"look_auto\" not BOOLEAN"},
    {"move_bad_vnum", "after(function() pc.move(99999) end, function() eq(pc.room, square) end)",
     "Char.move(): bad location"},
    {"one_hit_bad_type", "pc.one_hit(npc, 'nosuchblow')", "Char.one_hit(): bad attack type"},
    {"one_hit_bad_location", "pc.one_hit(npc, 'hit', 'nowhere')", "Char.one_hit(): bad wear location"},
    {"one_hit_empty_type_ignores_location", "pc.one_hit(npc, '', 'nowhere')", nullptr},
    {"one_hit_no_victim", "pc.one_hit(nil, 'hit')", "Char.one_hit(): victim is NULL"},
    {"damage_self", "local hp = pc.hit; eq(pc.damage(10), true); assert(pc.hit < hp, 'no damage')", nullptr},
    {"damage_everyone_it_may_attack",
     "local a, b = pc.hit, other.hit; eq(npc.damage(5, 'char_hit', 'fire'), true);"
     "assert(pc.hit < a and other.hit < b, 'not everyone hurt'); eq(npc.hit, npc.max_hit, 'self')",
     nullptr},
    {"damage_type_none", "npc.damage(5, 'char_hit', 'none', pc)", "Char.damage(): unknown damage type"},
    {"damage_type_unknown",
     "after(function() npc.damage(5, 'obj_hit', 'plasma', pc) end, function() eq(pc.hit, pc.max_hit) end)",
     "Char.damage(): unknown damage type"},
    {"damage_attack_type_unknown", "npc.damage(5, 'nosuchkind', 'fire', pc)", "Char.damage(): unknown attack type"},
    {"kill_in_safe_room", "npc.move(3005); eq(pc.kill(npc), false); eq(valid(npc), true); eq(npc.hit > 1, true)",
     nullptr},
    {"kill", "local victim = npc; eq(pc.kill(victim), true); eq(valid(victim), false)", nullptr},
    {"random_fight_none", "eq(pc.get_random_fight(), nil)", nullptr},
    {"random_fight_of_two",
     "set_fighting(guard1, pc); set_fighting(guard2, pc); local seen = {}\n"
     "for i = 1, 40 do local f = pc.get_random_fight(); assert(f == guard1 or f == guard2, 'not an opponent')\n"
     "seen[f.name] = true end",
     nullptr},
    {"random_fight_own_opponent_first", "set_fighting(pc, npc); eq(pc.get_random_fight(), npc)", nullptr},
    {"act_vict", "pc.act('vict', '$n подмигивает тебе.', other); assert(output(other):find('подмигивает тебе'))",
     nullptr},
    {"act_format_moves_to_argument",
     "pc.act('char', 'хлеб', '$n берёт $t.'); assert(output(pc):find('берёт хлеб'), 'text')", nullptr},
    {"act_bad_word", "pc.act('vict nosuchword', '$n.', other)", "Char.act(): bad act type or position"},
    {"act_two_chars", "pc.act('vict', '$n $N.', other, npc)", "Char.act(): too many arguments"},
    {"act_three_texts", "pc.act('char', 'a', 'b', 'c', '$t $T')", "Char.act(): too many arguments"},
    {"act_number", "pc.act('char', '$n.', 5)", "Char.act(): invalid argument"},
    {"act_code_without_argument", "pc.act('vict', '$n смотрит на $N.')", "Char.act(): invalid argument"},
    {"wear_set_two_rings", "eq(pc.wear_set({3042, 3042}), true); eq(pc.wear_set({3042, 3042, 3042}), false)",
     nullptr},
    {"wear_set_one_of_two_worn", "ring2.remove(1); eq(pc.wear_set({3042, 3042}), false)", nullptr},
    {"wear_set_not_table", "pc.wear_set(3042)", "Char.wear_set():  parameter 1 is not table"},
    {"wear_set_no_number", "pc.wear_set({'x'})", "Char.wear_set(): numeric vnum in table not found"},
    {"check_resist_none", "pc.check_resist('none')", "Char.check_resist(): unknown damage type"},
    {"check_resist_unknown", "pc.check_resist('plasma')", "Char.check_resist(): unknown damage type"},
    {"check_resist", "eq(type(pc.check_resist('fire')), 'number')", nullptr},
    {"skill_percent_range", "pc.skill_percent('dodge', 101)", "Char.skill_percent(): new valie must be in range 0-100!"},
    {"skill_percent_stores", "pc.skill_percent('dodge', 40); eq(pc.skill_percent('dodge') > 0, true)", nullptr},
    {"skill_percent_unknown", "pc.skill_percent('nosuchskill')", "Char.skill_percent(): bad skill name"},
    {"has_item_bad_type", "pc.has_item('nosuchtype')", "Char.has_item(): bad type"},
    {"has_item", "eq(pc.has_item('armor'), shield)", nullptr},
    {"has_obj_nth", "eq(pc.has_obj(3042, 2) ~= nil, true); eq(pc.has_obj(3042, 3), nil); eq(pc.has_obj('blade'), wielded)",
     nullptr},
    {"wears_obj", "shield.wear('shield'); eq(pc.wears_obj('shield'), shield); eq(pc.wears_obj(3099), nil)", nullptr},
    {"get_target_one_value_a_word",
     "local a, b, c = pc.get_target('guard wolf'); eq(a.vnum, 3040); eq(b, npc); eq(c, nil)", nullptr},
    {"get_target_objects", "local a = pc.get_target('клинок', false); eq(a ~= nil, true)", nullptr},
    {"get_target_flag", "pc.get_target('стражника', 1)", "Char.get_target(): parameter \"flag\" not BOOLEAN"},
    {"get_target_name", "eq(pc.get_target_name(guard1), '2.стражник'); eq(pc.get_target_name(guard2), '1.стражник')",
     nullptr},
    {"get_target_name_elsewhere", "guard1.move(3005); eq(pc.get_target_name(guard1), nil)", nullptr},
    {"adj_name_two_letters", "pc.adj_name('12')", "Char.adj_name: needcase not one char!"},
    {"adj_name", "eq(pc.adj_name(2, true):find('Иван') ~= nil, true)", nullptr},
    {"cast_not_a_spell", "pc.cast('dodge')", "Char.cast(): bad spell"},
    {"apply_affect_origin_before_effect", "pc.apply_affect('nosucheffect', 10, 10, 'nosuchorigin')",
     "Char.apply_affect(): bad origin"},
    {"apply_affect_bad_effect", "pc.apply_affect('nosucheffect', 10, 10, 'script')", "Char.apply_affect(): bad effect"},
    {"apply_sleep_zero", "pc.apply_sleep(0, npc)", "Char.apply_sleep(): bad duration (must be in 1-110)"},
    {"apply_sleep_above", "pc.apply_sleep(111, npc)", "Char.apply_sleep(): bad duration (must be in 1-110)"},
    {"has_flag_room_kind_on_player", "pc.has_flag('room', 'safe')", "Char.has_flag: bad flag type"},
    {"has_flag_plr_on_mobile", "npc.has_flag('plr', 'holylight')", "Char.has_flag: bad flag type"},
    {"set_flag_plr_on_mobile", "npc.set_flag('plr', 'holylight')", "Char.set_flag(): bad flag name type"},
    {"has_flag_bad_name", "npc.has_flag('act', 'nosuchflag')", "Char.has_flag: bad flag name"},
    {"set_flag_and_test", "npc.set_flag('act', 'sentinel'); eq(npc.has_flag('act', 'sentinel'), true);"
                          "npc.set_flag('act', 'sentinel', 0); eq(npc.has_flag('act', 'sentinel'), false)",
     nullptr},
    {"create_object_bad_vnum", "pc.create_object(99999)", "Char.create_object(): bad vnum"},
    {"create_object", "local o = pc.create_object(3042); eq(o.carried_by, pc); eq(o.vnum, 3042)", nullptr},
    {"give_exp", "local before = exp_of(pc); pc.give_exp(10); assert(exp_of(pc) > before, 'no experience')", nullptr},
    {"raise_mobile", "local before = npc.level; npc.raise(2); eq(npc.level, before + 2)", nullptr},
    {"hunt_by_player", "pc.hunt(npc)", "Char.hunt(): only NPCs can hunt!"},
    {"hunt_same_room", "npc.hunt(pc); eq(npc.hunting, nil)", nullptr},
    {"hunt_steps_silently",
     "npc.cast('infravision', 10, npc); pc.move(3005); output(pc); output(other); npc.hunt(pc); eq(npc.room, market);"
     "eq(npc.is_affected('fly'), true); eq(npc.is_affected('pass door'), true);"
     "eq(output(other):find('бормочет'), nil)",
     nullptr},
    {"remove_affect_by_english_name",
     "pc.cast('armor', 10, pc); eq(pc.is_affected('armor'), true); eq(pc.remove_affect('Armor'), false);"
     "eq(pc.remove_affect('armor'), true); eq(pc.is_affected('armor'), false)",
     nullptr},
    {"is_affected_bad_name", "pc.is_affected('nosuchaffect')", "Char.is_affected(): bad affect name"},
};
// The row's name becomes the last part of the test's name, so within a table it must be unique and
// made of letters, digits and underscores; googletest rejects others.
INSTANTIATE_TEST_SUITE_P(Rows, CharMethodTest, ::testing::ValuesIn(char_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class ObjMethodTest : public ::testing::TestWithParam<MethodCase> {};
TEST_P(ObjMethodTest, ActsOrRefuses)
{
    run_case(GetParam());
}

// A count means two things. On a heap it is added: 5 and "count = 3" give 8. On a plain object it
// is the total including itself: blade1 with count 3 gets two copies, and with blade2 four swords
// lie in the square. Zero removes the object. destroy(2) leaves 3 of the 5 units, destroy(5) ends
// the heap, and destroy(6) is refused with the heap unchanged. A hittype may be shortened and the
// first match wins: 'sl' is slice, while 'SLA' reaches slash in either case.
const MethodCase obj_cases[] = {
    {"count_heap_grows", "eq(heap.count, 5); heap.count = 3; eq(heap.count, 8); eq(heap.cost, 24)", nullptr},
    {"count_copies_beside", "blade1.count = 3; eq(square.get_obj(3041) ~= nil, true);"
                            "local n = 0; local o = square.contents; while o do if o.vnum == 3041 then n = n + 1 end;"
                            "o = o.next_content end; eq(n, 4)",
     nullptr},
    {"count_nowhere", "local o = pc.create_object(3041); o.to_obj(bag); bag.to_char(pc); "
                      "local x = bag.contains; x.to_room(3001); x.destroy(); "
                      "local lone = square.contents; lone.count = 0; eq(valid(lone), false)",
     nullptr},
    {"count_negative", "blade1.count = -1", "Obj.set_count(): negative count"},
    {"destroy_returns_next", "local first = square.contents; local second = first.next_content;"
                             "eq(first.destroy(), second); eq(valid(first), false)",
     nullptr},
    {"destroy_part_of_heap", "eq(heap.destroy(2), nil); eq(valid(heap), true); eq(heap.count, 3)", nullptr},
    {"destroy_whole_heap", "heap.destroy(5); eq(valid(heap), false)", nullptr},
    {"destroy_more_than_heap", "after(function() heap.destroy(6) end, function() eq(heap.count, 5) end)",
     "Obj.destroy(count): count_heap > weight"},
    {"value_index", "blade1.value(5)", "Obj.value(): index out of bounds, must be in [0..4]"},
    {"set_value_index", "blade1.set_value(-1, 3)", "Obj.value(): index out of bounds, must be in [0..4]"},
    {"set_value", "blade1.set_value(2, 7); eq(blade1.value(2), 7)", nullptr},
    {"wear_lfinger", "ring1.wear('lfinger')", "Obj.wear(): bad wear location"},
    {"wear_rfinger_takes_off", "ring1.wear('rfinger'); eq(ring1.wear_loc, 'rfinger'); eq(ring2.is_weared(), false)",
     nullptr},
    {"wear_without_location", "ring1.wear()", "bad argument #1"},
    {"wear_none", "ring1.wear('none')", "Obj.wear(): bad wear location"},
    {"wear_not_carried", "blade1.wear('wielded')", "Obj.wear(): object not carried"},
    {"has_flag_container", "eq(bag.has_flag('closed'), true); eq(bag.has_flag('locked'), false);"
                           "bag.set_flag('closed', 0); eq(bag.has_flag('closed'), false)",
     nullptr},
    {"has_flag_on_sword", "blade1.has_flag('closed')", "Obj.has_flag(): bad flag name"},
    {"type_zeroes_values", "blade1.set_value(1, 4); blade1.type = 'weapon'; eq(blade1.value(1), 0); eq(blade1.type, 'weapon')",
     nullptr},
    {"type_bad", "blade1.type = 'nosuchtype'", "Obj.type(): bad type"},
    {"weight_recomputes_cost", "blade1.weight = 120; eq(blade1.cost, 300)", nullptr},
    {"weight_negative", "blade1.weight = -1", "Obj.set_weight(): negative weight"},
    {"timer_marks", "blade1.timer = 5; eq(blade1.has_flag('hadtimer'), true); blade1.timer = 0;"
                    "eq(blade1.has_flag('hadtimer'), false)",
     nullptr},
    {"timer_negative", "blade1.timer = -1", "Obj.set_timer(): bad value"},
    {"level_range", "blade1.level = 111", "Obj.set_level(): level out of bounds"},
    {"level_zero", "blade1.level = 0", "Obj.set_level(): level out of bounds"},
    {"condition_range", "blade1.condition = 101", "Obj.set_condition(): condition out of bounds"},
    {"charges_negative", "blade1.charges = -1", "Obj.set_charges(): negative charges"},
    {"cost_negative", "blade1.cost = -1", "Obj.set_cost(): negative cost"},
    {"hittype_prefix", "blade1.hittype = 'sl'; eq(blade1.hittype, 'slice'); blade1.hittype = 'SLA'; eq(blade1.hittype, 'slash')",
     nullptr},
    {"hittype_bad", "blade1.hittype = 'zzz'", "Obj.set_hittype: bad hittype"},
    {"hittype_shield", "local x = shield.hittype", "Obj.hittype: isn't a weapon"},
    {"set_weapon_flag_once", "blade1.set_weapon_flag('flaming'); blade1.set_weapon_flag('flaming');"
                             "eq(affects(blade1), 1); eq(blade1.has_weapon_flag('flaming'), true)",
     nullptr},
    {"set_weapon_flag_shield", "shield.set_weapon_flag('flaming')", "Obj.set_weapon_flag: object is not weapon"},
    {"remove_affect_cancels", "blade1.add_enchant_affect('hitroll', 3, -1); eq(blade1.remove_affect('HR'), true);"
                              "eq(blade1.remove_affect('Str'), false)",
     nullptr},
    {"remove_affect_bad", "blade1.remove_affect('nosuchapply')", "Obj.remove_affect(): bad affect"},
    {"has_affect_ignores_object", "eq(blade1.has_affect('Str'), true); eq(blade1.has_affect('zzz'), false)", nullptr},
    {"create_object_not_container", "blade1.create_object(3042)", "Obj.create_object(): object is not container!"},
    {"create_object_into_bag", "local o = bag.create_object(3042); eq(o.in_obj, bag); eq(bag.contains, o)", nullptr},
    {"create_object_bad_vnum", "bag.create_object(99999)", "Obj.create_object(): bad vnum"},
    {"to_obj_into_itself", "bag.to_obj(bag)", "Obj.to_obj(): container is inside the object"},
    {"liquid_outside_table", "blade1.set_value(2, 38); eq(blade1.liq_name, nil); eq(blade1.liq_game_name, nil);"
                             "blade1.set_value(2, 0); eq(blade1.liq_name, 'water')",
     nullptr},
    {"extra_descr", "blade1.set_extra_descr('руна', 'Руна огня.'); eq(blade1.get_extra_descr('руна'), 'Руна огня.');"
                    "blade1.remove_extra_descr('руна'); eq(blade1.get_extra_descr('руна'), '');"
                    "blade1.remove_extra_descr('руна')",
     nullptr},
    {"based_data", "eq(blade1.get_based_data('wei'), 40); eq(blade1.get_based_data('zzz'), 'zzz')", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Rows, ObjMethodTest, ::testing::ValuesIn(obj_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class RoomMethodTest : public ::testing::TestWithParam<MethodCase> {};
TEST_P(RoomMethodTest, ActsOrRefuses)
{
    run_case(GetParam());
}

// With a third argument, exit sets the flag and answers with its old value: closing the open door
// gives false, the next plain read true, opening it again true, then false. 'oneway' with vnum 0
// removes the glade's side and keeps the thicket's; 'twoway' makes the way back as well. In the
// safe market a blow at everyone lands, whereas one at a named victim answers false and leaves his
// hit points. get_char(3040, 2) is guard1, since guard2 entered later and stands first.
const MethodCase room_cases[] = {
    {"exit_north", "eq(glade.exit('n'), thicket); eq(glade.exit('w'), market); eq(glade.exit('u'), nil)", nullptr},
    {"exit_close_door", "eq(glade.exit('n', 'closed', true), false); eq(glade.exit('n', 'closed'), true);"
                        "eq(glade.exit('n', 'closed', false), true); eq(glade.exit('n', 'closed'), false)",
     nullptr},
    {"exit_bad_direction", "glade.exit('x')", "Room.exit(): bad direction"},
    {"exit_bad_flag", "glade.exit('n', 'zzz')", "Room.exit(): bad exit_flag"},
    {"change_exit_capitals", "glade.change_exit('North', 'oneway', 0)", "Room.change_exit(): unknown direction"},
    {"change_exit_bad_type", "glade.change_exit('north', 'both', 0)", "Room.change_exit(): unknown type"},
    {"change_exit_removes_one_side", "glade.change_exit('north', 'oneway', 0); eq(glade.north, nil);"
                                     "eq(thicket.south, glade)",
     nullptr},
    {"change_exit_twoway", "glade.change_exit('up', 'twoway', 3054); eq(glade.up.vnum, 3054);"
                           "eq(glade.up.down, glade)",
     nullptr},
    {"random_char_npc_among_players", "market.random_char(); pc.move(3005); other.move(3005);"
                                      "eq(market.random_char('npc'), nil); eq(market.random_char('Npc'), nil);"
                                      "eq(market.random_char('player') ~= nil, true)",
     nullptr},
    {"random_char_bad_kind", "square.random_char('mob')", "Room.random_char(): invalid target, need char/player/npc"},
    {"damage_everyone_in_safe_room", "pc.move(3005); npc.move(3005); local a, b = pc.hit, npc.hit;"
                                     "eq(market.damage(5, 'fire'), true); assert(pc.hit < a and npc.hit < b)",
     nullptr},
    {"damage_victim_in_safe_room", "pc.move(3005); local a = pc.hit; eq(market.damage(5, 'fire', pc), false);"
                                   "eq(pc.hit, a)",
     nullptr},
    {"damage_type_none", "square.damage(5, 'none')", "Room.damage(): unknown damage type"},
    {"get_path_nowhere", "square.get_path()", "Room.get_patch(): destination room is nil!"},
    {"get_path", "eq(square.get_path(3005), 'e'); eq(square.get_path(market, pc, false), 'e')", nullptr},
    {"graffiti_text_before_numbers",
     "after(function() square.set_graffiti('Здесь был Вася') end, function() eq(square.graffiti, 'Здесь был Вася') end)",
     "bad argument #2"},
    {"graffiti_cleared", "square.set_graffiti('x', 2, 3); square.set_graffiti(); eq(square.graffiti, nil)", nullptr},
    {"get_char", "eq(square.get_char(3040, 2), guard1); eq(square.get_char(0) ~= nil, true); eq(square.get_char('стражник', 2), guard1);"
                 "eq(square.get_char(nil, 1), square.people)",
     nullptr},
    {"echo", "square.echo('Гремит гром.'); assert(output(pc):find('Гремит гром.\\r\\n', 1, true))", nullptr},
    {"sector_bad", "square.sector = 'lava'", "Room.set_sector(): bad sector"},
    {"arena_not_boolean", "square.arena = 1", "Room.arena: setting parameter not BOOLEAN"},
    {"random_pc_none", "eq(forest.get_random_pc(), nil)", nullptr},
    {"area_date_sky_sun", "local d = forest.date; eq(type(d.hour), 'number'); eq(type(d.cent), 'number');"
                          "eq(forest.sky, 0); eq(forest.sun, 4)",
     nullptr},
    {"area_names_and_vnums", "local en = forest.name; eq(en, 'Forest'); local lo, hi = forest.vnums(); eq(lo, 5000); eq(hi, 5099)",
     nullptr},
    {"area_age", "eq(forest.age % 60, 0)", nullptr},
    {"clone_rooms_not_table", "forest.clone_rooms(5000, 10)", "Area.clone_rooms(): parameter 1 (rooms) is not table"},
    {"clone_rooms_no_delta", "forest.clone_rooms({5000})", "Area.clone_rooms(): parameter 2 (vnum_delta) is not number"},
    {"clone_rooms_bad_vnum", "forest.clone_rooms({99999}, 10)", "Area.clone_rooms(): bad vnum or room source in table"},
};
INSTANTIATE_TEST_SUITE_P(Rows, RoomMethodTest, ::testing::ValuesIn(room_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Handles of records that died reach no record: the predicates answer
// false, every other method is refused without touching the world.
class DeadHandleTest : public ::testing::TestWithParam<MethodCase> {};
// Rows whose refusal is expected inside eq, such as kill, never reach the comparison: the error
// leaves the chunk from the inner call.
TEST_P(DeadHandleTest, TouchesNothing)
{
    run_case(GetParam());
}

// A plain pointer to a literal is set before any code runs, so nil_object can use it while the
// strings below are being initialised.
const char* const NIL_OBJECT = "Calling method/property %s of nil object";

std::string nil_object(const char* method)
{
    std::string text = NIL_OBJECT;
    // Replaces the two characters of the placeholder: "kill" gives "Calling method/property kill
    // of nil object". The pattern must keep its %s, as replace throws when find comes back
    // empty-handed.
    return text.replace(text.find("%s"), 2, method);
}

// These strings must stand above dead_cases in the same source file. Objects at namespace level
// are initialised in the order they are written, and the table takes their c_str() pointers as it
// is built. They are const, so the pointers stay good until the program ends.
const std::string dead_kill = nil_object("kill");
const std::string dead_hunt = nil_object("hunt");
const std::string dead_sleep = nil_object("apply_sleep");
const std::string dead_aff = nil_object("apply_aff");
const std::string dead_to_char = nil_object("to_char");
const std::string dead_to_obj = nil_object("to_obj");
const std::string dead_to_room = nil_object("to_room");
const std::string dead_move = nil_object("move");
const std::string dead_group = nil_object("move_with_group");
const std::string dead_clone = nil_object("clone_rooms");

// apply_aff gets its dead handle the natural way, from an affect that World created and destroyed;
// the other dead handles come from kill_handle. In clone_rooms the dead room sits inside the
// table, so the elements are checked as well as the arguments. In the weightless row each unit
// counts as weight 1 in place of 0: 50 and two more make 52, and destroying two brings back 50.
const MethodCase dead_cases[] = {
    {"kill", "local v = guard1; kill_handle(v); eq(pc.kill(v), false)", dead_kill.c_str()},
    {"hunt", "local v = guard1; kill_handle(v); npc.hunt(v)", dead_hunt.c_str()},
    {"is_in_twit", "local v = other; kill_handle(v); eq(pc.is_in_twit(v), false)", nullptr},
    {"apply_sleep", "local v = guard1; kill_handle(v); pc.apply_sleep(5, v)", dead_sleep.c_str()},
    {"apply_aff", "local a = World.create_affect(); World.destroy_affect(a); pc.apply_aff(a)", dead_aff.c_str()},
    {"can_see", "local v, o, r = guard1, blade1, market; kill_handle(v); kill_handle(o); kill_handle(r);"
                "eq(pc.can_see_char(v), false); eq(pc.can_see_obj(o), false); eq(pc.can_see_room(r), false)",
     nullptr},
    {"to_char", "local v = other; kill_handle(v); blade1.to_char(v)", dead_to_char.c_str()},
    {"to_obj", "local b = bag; kill_handle(b); blade1.to_obj(b)", dead_to_obj.c_str()},
    {"to_room", "local r = market; kill_handle(r); blade1.to_room(r)", dead_to_room.c_str()},
    {"move", "local r = market; kill_handle(r); after(function() pc.move(r) end, function() eq(pc.room, square) end)",
     dead_move.c_str()},
    {"move_with_group", "local r = market; kill_handle(r); pc.move_with_group(r)", dead_group.c_str()},
    {"clone_rooms", "local r = glade; kill_handle(r); forest.clone_rooms({r}, 10)", dead_clone.c_str()},
    // Further left-open cases.
    {"based_data_player", "pc.get_based_data('descr')", "Char.get_based_data(): not a mobile"},
    {"restore_affects_player", "pc.restore_affects()", "Char.restore_affects(): not a mobile"},
    {"raise_player", "after(function() pc.raise(1) end, function() eq(pc.level, 10) end)", "Char.raise(): not a mobile"},
    {"skill_percent_mobile_stores_nothing", "local p = npc.skill_percent('dodge', 0); eq(npc.skill_percent('dodge'), p)",
     nullptr},
    {"heap_of_weightless_prototype", "proto_weight(heap, 0); heap.count = 2; eq(heap.weight, 52); heap.destroy(2);"
                                     "eq(heap.weight, 50)",
     nullptr},
};
INSTANTIATE_TEST_SUITE_P(Rows, DeadHandleTest, ::testing::ValuesIn(dead_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two rooms of the forest joined east-west cloned with a delta: the clones
// are joined the same way; problems are logged and the rest goes on.
TEST(AreaCloneRooms, ClonesJoinedAndProblemsLogged)
{
    Scene scene;
    // The target's own range plays no part in the numbers: clones get the source vnum plus the
    // delta, so with 10 they land at 5011 and 5012, among the forest's vnums, and not in 6000 to
    // 6999.
    AREA_DATA* target = scene.world.add_area("Copies", "Копи|и|й|ям|и|ями|ях", 6000, 6999);
    ROOM_INDEX_DATA* east = scene.world.add_room(scene.world.forest, 5002, "East");
    // Close enough to the top for the delta to overshoot: 5095 + 10 is 5105, and the forest ends
    // at 5099.
    scene.world.add_room(scene.world.forest, 5095, "Edge");
    // Direction 1 is east and 3 is west, and the pair joins rooms 5001 and 5002 both ways. Each
    // clone must then lead to the other clone and not back to the source room.
    scene.world.add_exit(scene.world.thicket, 1, east);
    scene.world.add_exit(east, 3, scene.world.thicket);
    lua_State* L = LuaVM::State();
    // Pushes a handle on the Lua stack, and the next call pops it into a global; bind knows
    // nothing of this area, which did not exist when the scene was set up.
    lua_push_area(L, target);
    lua_setglobal(L, "copies");
    // Starts after the rooms are built, so the text searched below comes from the cloning.
    LogCapture log;
    // 5001 and 5002 clone to 5011 and 5012; 5095 + 10 passes the forest's
    // top; 5001 a second time is a duplicate.
    EXPECT_EQ(scene.run("eq(copies.clone_rooms({5001, 5002, 5095, 5001}, 10), true)"), "");
    ROOM_INDEX_DATA* a = get_room_index(5011);
    ROOM_INDEX_DATA* b = get_room_index(5012);
    // Ends the test here if a clone is missing, as the lines below read through both pointers.
    ASSERT_TRUE(a && b);
    // A missing exit is turned into a null room, so the check fails with a message where following
    // it would crash.
    EXPECT_EQ(a->exit[1] ? a->exit[1]->to_room : nullptr, b);
    EXPECT_EQ(b->exit[3] ? b->exit[3]->to_room : nullptr, a);
    EXPECT_NE(log.text().find("finded duplicate clone from room(5001)"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("(from_room(5095) + vnum_delta) > area->max_vnum"), std::string::npos);
    // The room past the top must not have been made, even though the call as a whole answered
    // true.
    EXPECT_EQ(get_room_index(5105), nullptr);
}

// New objects with handlers get their INIT event: copies made by a count,
// and what Char, Obj and Room create.
int init_events = 0;
// A native handler is a plain function with no place for state, which is why the count is kept in
// a variable outside it.
ScriptValue count_init(const Vector<ScriptValue>&)
{
    ++init_events;
    return ScriptValue(0);
}

TEST(ObjInitEvents, CopiesAndCreatedObjectsGetThem)
{
    Scene scene;
    // Hung on the prototype, which objects made later share. The swords of the scene were created
    // in its constructor, before this line, and so do not add to the count.
    add_native_event(scene.blade_proto->events, EVENTS_OBJECT, "INIT", count_init);
    // The counter belongs to the program and not to the scene, so a repeated run would start from
    // the old number.
    init_events = 0;
    // One event for the created sword and two for the copies that bring it to a count of three, 3
    // in all.
    ASSERT_EQ(scene.run("local b = square.create_object(3041); b.count = 3"), "");
    EXPECT_EQ(init_events, 3);
    // One sword in the bag and one on Ivan take the running count from 3 to 5.
    ASSERT_EQ(scene.run("bag.create_object(3041); pc.create_object(3041)"), "");
    EXPECT_EQ(init_events, 5);
}

// The draw counts the connected players of the area and one more: the
// last index finds nobody.
TEST(AreaRandomPc, TheLastOfCountPlusOneDrawsFindsNobody)
{
    Scene scene;
    // Ivan and Maria are in the square, outside the forest, so the area has 0 players and 0 + 1 =
    // 1 draw: even the first index is the one that finds nobody.
    random_set_override(-1); // the first index
    EXPECT_EQ(scene.run("eq(forest.get_random_pc(), nil)"), "");
    // Puts one connected player into the forest, which makes two draws: index 0 is Ivan and index
    // 1 is nobody.
    ASSERT_EQ(scene.run("pc.move(5000)"), "");
    // One without a connection is not counted.
    scene.world.add_player("Petr", "Пет|р|ра|ру|ра|ром|ре", SEX_MALE, 5, scene.world.glade);
    // The forced first index must be Ivan. Were Petr counted too, there would be three draws and
    // index 1 below would no longer be the empty one.
    EXPECT_EQ(scene.run("eq(forest.get_random_pc(), pc)"), "");
    random_set_override(1); // index 1 of 0..1
    EXPECT_EQ(scene.run("eq(forest.get_random_pc(), nil)"), "");
}

// An area with a climate of its own reads its sky and sun; without one
// (the world's, which has no weather) 0 and 4.
TEST(AreaWeather, SkyAndSunOfAnActiveClimate)
{
    Scene scene;
    // Static storage is zero-filled at the start, so the fields not set below do not hold
    // leftovers from the stack.
    static CLIMATE_DATA climate;
    climate.has_weather = true;
    climate.sky = 3;
    // Scripts see this constant as 2, the number the check on forest.sun expects.
    climate.sunlight = SUN_LIGHT;
    scene.world.forest->climate = &climate;
    // The result is kept and not checked on the spot, so that the area is parted from this local
    // record first, whatever came out.
    const std::string active = scene.run("eq(forest.sky, 3); eq(forest.sun, 2); eq(type(forest.date.day), 'number')");
    scene.world.forest->climate = nullptr;
    EXPECT_EQ(active, "");
    // The same scene after the climate is gone: the values must fall back to 0 and 4 and not
    // linger.
    EXPECT_EQ(scene.run("eq(forest.sky, 0); eq(forest.sun, 4)"), "");
}

} // namespace

namespace {

// Whether a script's line is run from a handler or as text the way the
// script command runs it, the same refusals hold: no right beyond the
// author's own.
enum class Entry { Handler, Text };

// The parameter selects the way in, so each test below runs twice with the same expectations;
// run_script hides the difference from the test bodies.
class ScriptRightsTest : public ::testing::TestWithParam<Entry> {
protected:
    // Defines the function from the chunk's text and calls it.
    void run_script(Scene& scene, const std::string& body)
    {
        // The body is pasted into Lua source as it stands, so it must be valid statements on its
        // own. A failed ASSERT leaves this helper and not the test that called it.
        ASSERT_EQ(scene.run("function rights_row() " + body + " end"), "");
        // This way in hands back no error text, so a handler that fails shows up in the checks the
        // test makes afterwards. The text way demands an empty error, which means a refused
        // command has to be logged or ignored and not raised.
        if (GetParam() == Entry::Handler)
            LuaVM::CallFunctionArguments("rights_row", Vector<ScriptValue>());
        else
            EXPECT_EQ(scene.run("rights_row()"), "");
        // Checked after either way in: the flag that marks a running script has to be down again
        // once the call is over, also when a command was refused.
        EXPECT_EQ(mud_state & MUD_IN_SCRIPT, 0);
    }
};

TEST_P(ScriptRightsTest, MobileRunsImmortalRowsAndPlayerHisOwn)
{
    Scene scene;
    // With trust at zero the mobile has no standing of its own that would let the command through.
    scene.npc->trust = 0;
    run_script(scene, "npc.execute('echo Слушайте все!')");
    // Maria hears the echo, so the command did run for the mobile. Taking her output also empties
    // it, which the check for Ivan's attempt below relies on.
    EXPECT_NE(scene.output.take(scene.other).find("Слушайте все!"), std::string::npos);
    // Whatever right the command needed must not stay with the mobile once it is done.
    EXPECT_EQ(scene.npc->trust, 0);
    run_script(scene, "pc.execute('echo Слушайте все!')");
    EXPECT_EQ(scene.output.take(scene.other).find("Слушайте все!"), std::string::npos);
}

TEST_P(ScriptRightsTest, RowsOutOfScriptsReachAndControlCharactersRefused)
{
    // In the last row the doubled backslash leaves \n for Lua to turn into a real line break,
    // which would make two commands out of one string. The rows go between single quotes in the
    // Lua source, so none may contain one.
    const char* const lines[] = {"setpass Ivan secret1", "service list", "disable north", "tester list",
                                 "test", "damage", "advance Ivan 11", "say раз\\nsay два"};
    for (const char* line : lines) {
        // Built anew for every line, so the level and the output checked below can come from that
        // line alone.
        Scene scene;
        // Even an immortal's script may not reach them.
        scene.other->trust = 110;
        LogCapture log;
        // The lines run through Maria, who was given trust 110 just above; a refusal therefore
        // cannot be put down to lack of rank.
        run_script(scene, std::string("other.execute('") + line + "')");
        EXPECT_NE(log.text().find("(security reason)"), std::string::npos) << line;
        // Ivan starts at level 10, so a working "advance Ivan 11" would show here.
        EXPECT_EQ(scene.pc->level, 10) << line;
        // Not even the part before the line break may be said: the string is refused as a whole
        // and not cut at the control character.
        EXPECT_EQ(scene.output.take(scene.pc).find("раз"), std::string::npos) << line;
    }
}

TEST_P(ScriptRightsTest, DestroyLeavesImmortalsAndTakesOthersOut)
{
    Scene scene;
    SavingScope saving(false);
    // Makes Maria an immortal by level, the case destroy has to refuse.
    scene.other->level = 105;
    // pcall catches the refusal inside the script and a global keeps it, because the handler way
    // in returns no error to the test. Both ways can then be checked by the same later chunk.
    ASSERT_EQ(scene.run("function immortal_row() local ok, e = pcall(other.destroy); immortal_error = e end"), "");
    if (GetParam() == Entry::Handler)
        LuaVM::CallFunctionArguments("immortal_row", Vector<ScriptValue>());
    else
        EXPECT_EQ(scene.run("immortal_row()"), "");
    // The final true switches find to plain text; the message has dots and brackets, which a Lua
    // pattern would read as special. A search is used because the kept error may hold more than
    // this sentence.
    EXPECT_EQ(scene.run("assert(immortal_error:find(\"Char.destroy(): can't destroy immortal!\", 1, true))"), "");
    EXPECT_TRUE(scene.other->valid);
    CHAR_DATA* mortal = scene.world.add_player("Petr", "Пет|р|ра|ру|ра|ром|ре", SEX_MALE, 5, scene.world.square);
    // Keeps the C++ record, so that the last line can check the record itself and not just the
    // script's handle to it.
    CHAR_DATA* guard = scene.guard1;
    lua_State* L = LuaVM::State();
    lua_push_char(L, mortal);
    lua_setglobal(L, "mortal");
    // A player below immortal level and a mobile go through the same method, and both must be gone
    // afterwards.
    run_script(scene, "mortal.destroy(); guard1.destroy()");
    // Reads the old handles, which must notice by themselves that their records are gone.
    EXPECT_EQ(scene.run("eq(valid(mortal), false); eq(valid(guard1), false)"), "");
    EXPECT_FALSE(guard->valid);
}

INSTANTIATE_TEST_SUITE_P(Entries, ScriptRightsTest, ::testing::Values(Entry::Handler, Entry::Text),
                         [](const auto& info) { return info.param == Entry::Handler ? "handler" : "text"; });

} // namespace
