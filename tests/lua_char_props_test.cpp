// The Char properties as scripts see them: every read, every assignment's
// stored value or its exact refusal, on a player and on a mobile.
#include <filesystem>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <ostream>
#include <string>

#include "bank.h"
#include "lua_qev_lib.h"
#include "luavm.h"
#include "mem.h"
#include "movement.h"
#include "paths.h"
#include "save.h"
#include "script_value.h"
#include "service_standins.h"
#include "stats.h"
#include "superclass.h"
#include "support/files.h"
#include "support/form_prototypes.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"
#include "tables.h"
#include "util.h"

namespace fs = std::filesystem;

namespace {

// Ivan (the player) and a wolf (the mobile, alone in the glade), with
// values set so that every property reads something known; Maria stands
// by as a second player: in the Guardians at rank 3, a paladin, guarding
// Ivan.
class CharPropsFixture {
public:
    // The values are written straight into the records, past the script setters, so that a read
    // row does not depend on a setter that works. They are picked to give known results: 120 of
    // 300 hit points read as 40 percent, 50 of 200 mana as 25, and 40 of 100 movement as 40.
    CharPropsFixture()
    {
        // The Lua state must exist before the globals are bound at the end of this constructor.
        LuaVM::Init();
        pc = world.ivan;
        // In the glade the wolf has no neighbour, which next_in_room_alone relies on, and the area
        // of that room is what its zone reads as forest.
        npc = world.add_mobile(world.wolf_proto, world.glade);
        other = world.maria;
        // Gives carrying an object to read on Ivan; the wolf is handed nothing and reads nil.
        torch = world.give_object(world.torch_proto, pc);
        chair = world.add_object(world.chair_proto, world.square);

        // Maximum and base start equal, so that a later change of the maximum can be followed in
        // the base, as NewMaximumMovesTheBaseAndFillsUp does from 300.
        pc->max_hit = pc->perm_hit = 300;
        pc->hit = 120;
        pc->max_mana = pc->perm_mana = 200;
        pc->mana = 50;
        pc->max_move = 100;
        pc->move = 40;
        pc->gold = 7;
        pc->silver = 45;
        // Coins weigh too: in whole numbers 7 gold weigh 7 / 5 = 1 and 45 silver 45 / 20 = 2.
        // Taking these 3 off the limit puts the whole burden exactly at it, so
        // carry_weight_percent reads 100. The 7 and the 45 must match the gold and silver set
        // above.
        pc->carry_weight = carry_weight_limit(pc) - 7 / 5 - 45 / 20;
        pc->carry_number = carry_count_limit(pc);
        // Adds the difference, so whatever the balance was, it ends at 1234, the number the
        // property money is expected to read.
        bank_ref(pc)->add(1234 - bank_ref(pc)->balance());
        pc->pcdata->facet = -1;
        // Outside the range of names on purpose. 9 lies above it and reads as the highest,
        // 'Chaotic'; Maria's -3 lies below it and reads as the lowest, 'Unknown'. A getter that
        // took the number as an index without limiting it would leave its table.
        pc->pcdata->ethos = 9;
        pc->pcdata->spouse = "Maria";
        pc->pcdata->last_level_hours = 12;
        // pc_killed reads slot 0 and pc_death slot 1; the different numbers would show the two
        // being mixed up.
        pc->pcdata->stats[0] = 3;
        pc->pcdata->stats[1] = 4;
        pc->pcdata->incarnations = 2;
        pc->pcdata->char_class = 3;
        pc->pcdata->condition[COND_THIRST] = 30;
        pc->position = POS_STANDING;
        // Only the pointer is set and no fight is started, so last_fight_time on Ivan still reads
        // -1.
        pc->fighting = npc;
        pc->wimpy = 20;

        // Maria supplies what Ivan lacks: a clan with a status, a superclass mark and someone to
        // guard. The table can so test both sides, as with clan_join on him and clan_leave_empty
        // on her.
        other->pcdata->clan = world.clan;
        other->pcdata->clan_status = 3;
        other->pcdata->ethos = -3;
        other->act |= ACT_PALADIN;
        // The link is stored on the guard alone here, so guarded_by on Ivan has to be worked out
        // from Maria's side.
        other->guarding = pc;

        npc->master = npc->leader = pc;
        npc->attack_type = 10; // bite
        npc->home_vnum = 5000;

        // Bound as Lua globals: pc, npc, other, torch, chair, square, forest.
        LuaVM::RunString("function bind(a, b, c, d, e, f, g) pc, npc, other, torch, chair, square, forest = "
                         "a, b, c, d, e, f, g end",
                         1, "bind.lua");
        // The order of the pushes is the order of bind's parameters a to g, and bind assigns them
        // to the globals in that same order. A value added here needs its place in the bind chunk
        // as well.
        Vector<ScriptValue> args;
        args.push_back(ScriptValue(pc));
        args.push_back(ScriptValue(npc));
        args.push_back(ScriptValue(other));
        args.push_back(ScriptValue(torch));
        args.push_back(ScriptValue(chair));
        args.push_back(ScriptValue(world.square));
        args.push_back(ScriptValue(world.forest));
        LuaVM::CallFunctionArguments("bind", args);
    }
    ~CharPropsFixture()
    {
        // These links were set by hand, so they are undone by hand before the world and its
        // characters go. Lua is closed after that, but still ahead of the members, which are
        // destroyed once this body has ended.
        pc->fighting = nullptr;
        other->guarding = nullptr;
        npc->master = npc->leader = nullptr;
        LuaVM::Close();
    }

    // Runs the chunk; its error text, or "".
    static std::string run(const std::string& text)
    {
        // The chunk name comes back as the position in lookup errors; the test of the read-only
        // properties expects it as props.lua:1: in front of the message.
        if (!LuaVM::RunString(text.c_str(), 1, "props.lua"))
            return "";
        char message[4608];
        LuaVM::GetErrorMessage(message, sizeof message, nullptr);
        return message;
    }

    TinyWorld world;
    CHAR_DATA* pc = nullptr;
    CHAR_DATA* npc = nullptr;
    CHAR_DATA* other = nullptr;
    OBJ_DATA* torch = nullptr;
    OBJ_DATA* chair = nullptr;
};

// The harness: reads the property, or assigns the value and reads it back,
// and fails with what it found. A refused assignment must leave the value
// as it was.
const char* const char_prop_harness = R"lua(
local function check(ch, prop, set, value, expect)
  local readable, before = pcall(function() return ch[prop] end)
  if set then
    local ok, err = pcall(function() ch[prop] = value end)
    if not ok then
      if readable and ch[prop] ~= before then
        error('changed to ' .. tostring(ch[prop]) .. ' by a refused assignment: ' .. err, 0)
      end
      error(err, 0)
    end
  elseif not readable then
    error(before, 0)
  end
  local got = ch[prop]
  if got ~= expect then error('got ' .. tostring(got), 0) end
end
)lua";

// A row is one of three kinds. With a null value it is a read, compared with expect. With a value
// it is an assignment that is read back, so expect may differ from value where the setter clamps
// or normalizes, as 'FEM' reads back as 'female'. With an error set, the message is compared and
// expect stays null.
struct CharPropCase {
    const char* name;
    const char* target;   // "pc", "npc" or "other"
    const char* property;
    const char* value;    // a Lua expression assigned first; null: a read
    // An expected nil is written as the text "nil"; a null pointer here belongs to a row that
    // expects an error.
    const char* expect;   // a Lua expression the property then equals
    const char* error;    // the refusal instead
};

void PrintTo(const CharPropCase& c, std::ostream* os)
{
    *os << c.name;
}

class CharPropTest : public ::testing::TestWithParam<CharPropCase> {};

// A library check fails with its own text first and the trace after it;
// lookup and argument errors carry a position or function prefix.
bool error_matches(const std::string& got, const std::string& expected)
{
    // A leading space marks a lookup error and "expected, got" a wrong argument type. Something
    // stands in front of both in the real message, so they are looked for anywhere in it.
    if (expected[0] == ' ' || expected.find("expected, got") != std::string::npos)
        return got.find(expected) != std::string::npos;
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the text. The trace header right behind it makes the comparison exact: a message that
    // merely starts the same way and then goes on does not pass.
    return got.rfind(expected + "\r\nStack trace:\r\n", 0) == 0;
}

TEST_P(CharPropTest, ReadsAndAssigns)
{
    const CharPropCase& c = GetParam();
    // A new world and Lua state for the row, so what one row assigns cannot be seen by another.
    CharPropsFixture f;
    // For hit_above_max the call becomes check(pc, 'hit', true, 5000, 300), and for the read hit
    // it is check(pc, 'hit', false, nil, 120). Whether to assign is a flag of its own because nil
    // is also a value that rows assign, as in title_cleared.
    std::string chunk = std::string(char_prop_harness) + "check(" + c.target + ", '" + c.property + "', " +
                        (c.value ? "true, " + std::string(c.value) : "false, nil") + ", " +
                        (c.expect ? c.expect : "nil") + ")";
    const std::string error = f.run(chunk);
    // A refusal row passes nil as the value to expect. If the assignment goes through after all
    // and the property reads something, the harness fails with "got ...", which does not match the
    // refusal.
    if (c.error) {
        EXPECT_TRUE(error_matches(error, c.error)) << error;
    } else {
        EXPECT_EQ(error, "");
    }
}

const char* const NON_PC = "char is non pc";

// Pairs of rows pin a limit from both sides: clan_status takes 11 and refuses 12, wimpy takes 300,
// equal to Ivan's maximum of hit points, and refuses 301. level_wraps_not gives 2^32 + 5, which
// cut to 32 bits would be the valid level 5, so the range must be checked before the value is
// narrowed. Where a setter clamps, expect says so: mana set to -200000 reads -100000, and hit set
// to -7 reads 0. Refusals for the wrong kind of character have separate rows for reading and
// assigning where both exist.
const CharPropCase char_prop_cases[] = {
    // Links.
    {"next_player", "other", "next_player", nullptr, "pc", nullptr},
    {"next_player_last", "pc", "next_player", nullptr, "nil", nullptr},
    {"next_player_npc", "npc", "next_player", nullptr, nullptr, "Char.next_player(): char is non pc"},
    {"carrying", "pc", "carrying", nullptr, "torch", nullptr},
    {"carrying_nothing", "npc", "carrying", nullptr, "nil", nullptr},
    {"next_in_room", "other", "next_in_room", nullptr, "pc", nullptr},
    {"next_in_room_alone", "npc", "next_in_room", nullptr, "nil", nullptr},
    {"master", "npc", "master", nullptr, "pc", nullptr},
    {"leader", "npc", "leader", nullptr, "pc", nullptr},
    {"fighting", "pc", "fighting", nullptr, "npc", nullptr},
    {"last_social", "npc", "last_social", nullptr, "nil", nullptr},
    {"pet_none", "pc", "pet", nullptr, "nil", nullptr},
    {"pet_mobile", "pc", "pet", "npc", "npc", nullptr},
    {"pet_player", "pc", "pet", "other", nullptr, "Char.set_pet(): pet is pc"},
    {"pet_number", "pc", "pet", "5", nullptr, "Char expected, got number"},
    {"pet_nil", "pc", "pet", "nil", nullptr, "Char expected, got nil"},
    {"mount_on", "pc", "mount_on", nullptr, "nil", nullptr},
    {"mount_by", "npc", "mount_by", nullptr, "nil", nullptr},
    {"hunting", "npc", "hunting", nullptr, "nil", nullptr},
    {"guarding", "other", "guarding", nullptr, "pc", nullptr},
    {"room", "pc", "room", nullptr, "square", nullptr},

    // Names, times, adrenaline, clan.
    {"name", "pc", "name", nullptr, "'Ivan'", nullptr},
    {"name_set", "pc", "name", "'Ivanhoe'", "'Ivanhoe'", nullptr},
    {"name_not_text", "pc", "name", "{}", nullptr, "string expected, got table"},
    {"last_fight_time_none", "pc", "last_fight_time", nullptr, "-1", nullptr},
    {"last_fight_time_negative", "npc", "last_fight_time", "-5", "-5", nullptr},
    {"last_fight_time_wide", "pc", "last_fight_time", "2^40", "2^40", nullptr},
    {"pumped_not", "pc", "pumped", nullptr, "false", nullptr},
    {"pumped_by_player", "pc", "pumped", "other", "true", nullptr},
    {"pumped_mobile_never", "npc", "pumped", "pc", "false", nullptr},
    {"pumped_nil_ends", "pc", "pumped", "nil", "false", nullptr},
    {"pumped_text", "pc", "pumped", "'x'", nullptr, "Char expected, got string"},
    {"last_death_time", "pc", "last_death_time", "77", "77", nullptr},
    {"last_death_time_npc", "npc", "last_death_time", nullptr, nullptr, "Char.last_death_time(): char is non pc"},
    {"last_death_time_set_npc", "npc", "last_death_time", "1", nullptr, "Char.set_last_death_time(): char is non pc"},
    {"clan_none", "pc", "clan", nullptr, "nil", nullptr},
    {"clan", "other", "clan", nullptr, "'Guardians'", nullptr},
    {"clan_join", "pc", "clan", "'guard'", "'Guardians'", nullptr},
    {"clan_unknown", "pc", "clan", "'Thieves'", nullptr, "Char.set_clan(): bad clan"},
    {"clan_leave_empty", "other", "clan", "''", "nil", nullptr},
    {"clan_leave_nil", "other", "clan", "nil", "nil", nullptr},
    {"clan_npc", "npc", "clan", nullptr, nullptr, "Char.clan(): char is non pc"},
    {"clan_set_npc", "npc", "clan", "'Guardians'", nullptr, "Char.set_clan(): char is non pc"},
    {"clan_status", "other", "clan_status", nullptr, "3", nullptr},
    {"clan_status_top", "other", "clan_status", "11", "11", nullptr},
    {"clan_status_above", "other", "clan_status", "12", nullptr, "Char.set_clan_status(): invalid status"},
    {"clan_status_below", "other", "clan_status", "-1", nullptr, "Char.set_clan_status(): invalid status"},
    {"clan_status_no_clan", "pc", "clan_status", nullptr, nullptr, "Char.clan_status(): char not in clan"},
    {"clan_status_set_no_clan", "pc", "clan_status", "1", nullptr, "Char.set_clan_status(): char not in clan"},
    {"clan_status_npc", "npc", "clan_status", nullptr, nullptr, "Char.clan_status(): char is non pc"},
    {"clan_status_set_npc", "npc", "clan_status", "1", nullptr, "Char.set_clan_status(): char is non pc"},

    // Body.
    {"sex", "pc", "sex", nullptr, "'male'", nullptr},
    {"sex_npc", "npc", "sex", nullptr, "'female'", nullptr},
    {"sex_set", "pc", "sex", "'neutral'", "'neutral'", nullptr},
    {"sex_prefix", "pc", "sex", "'FEM'", "'female'", nullptr},
    {"sex_unknown", "pc", "sex", "'robot'", nullptr, "Char.set_sex(): bad value"},
    {"sex_empty", "pc", "sex", "''", nullptr, "Char.set_sex(): bad value"},
    {"race", "pc", "race", nullptr, "'human'", nullptr},
    {"race_set", "npc", "race", "'human'", "'human'", nullptr},
    {"race_unknown", "pc", "race", "'dragon'", nullptr, "Char.set_race(): bad race"},
    {"level", "pc", "level", nullptr, "10", nullptr},
    {"level_highest_mortal", "pc", "level", "101", "101", nullptr},
    {"level_immortal_pc", "pc", "level", "105", nullptr, "Char.set_level(): invalid level"},
    {"level_immortal_npc", "npc", "level", "105", "105", nullptr},
    {"level_above_all", "npc", "level", "111", nullptr, "Char.set_level(): invalid level"},
    {"level_zero", "npc", "level", "0", nullptr, "Char.set_level(): invalid level"},
    {"level_wraps_not", "pc", "level", "2^32 + 5", nullptr, "Char.set_level(): invalid level"},
    {"level_text", "pc", "level", "'ten'", nullptr, "number expected, got string"},
    {"played", "pc", "played", "3600", "3600", nullptr},
    {"played_zero", "pc", "played", "0", nullptr, "Char.set_played: negative value"},
    {"played_npc", "npc", "played", nullptr, nullptr, "Char.played(): char is non pc"},
    {"played_set_npc", "npc", "played", "5", nullptr, "Char.set_played(): char is non pc"},
    {"wait_zero", "pc", "wait", "0", "0", nullptr},
    {"wait_negative", "pc", "wait", "-1", nullptr, "Char.set_wait(): negative value"},
    {"daze", "npc", "daze", "5", "5", nullptr},
    {"daze_zero", "pc", "daze", "0", nullptr, "Char.set_daze(): negative value"},
    {"timer", "pc", "timer", "3", "3", nullptr},
    {"timer_zero", "pc", "timer", "0", nullptr, "Char.set_timer(): negative value"},

    // Hit points, mana, movement: the current values clamp, the rest refuse.
    {"hit", "pc", "hit", nullptr, "120", nullptr},
    {"hit_above_max", "pc", "hit", "5000", "300", nullptr},
    {"hit_below_zero", "pc", "hit", "-7", "0", nullptr},
    {"max_hit_zero", "pc", "max_hit", "0", nullptr, "Char.set_max_hit(): value must be in range 1-100000"},
    {"max_hit_above", "npc", "max_hit", "100001", nullptr, "Char.set_max_hit(): value must be in range 1-100000"},
    {"hit_percent", "pc", "hit_percent", nullptr, "40", nullptr},
    {"hit_percent_set", "pc", "hit_percent", "50", "50", nullptr},
    {"hit_percent_above", "pc", "hit_percent", "101", nullptr, "Char.set_hit_percent(): value must in range 0-100"},
    {"mana", "pc", "mana", nullptr, "50", nullptr},
    {"mana_above_max", "pc", "mana", "5000", "200", nullptr},
    {"mana_far_below", "pc", "mana", "-200000", "-100000", nullptr},
    {"max_mana", "pc", "max_mana", "1", "1", nullptr},
    {"max_mana_zero", "pc", "max_mana", "0", nullptr, "Char.set_max_mana(): value must be in range 1-100000"},
    {"mana_percent", "pc", "mana_percent", nullptr, "25", nullptr},
    {"mana_percent_below", "pc", "mana_percent", "-1", nullptr, "Char.set_mana_percent(): value must in range 0-100"},
    {"moves", "pc", "moves", nullptr, "40", nullptr},
    {"moves_above_max", "pc", "moves", "1000", "100", nullptr},
    {"moves_far_below", "pc", "moves", "-100001", "-100000", nullptr},
    {"max_moves_above", "pc", "max_moves", "100001", nullptr, "Char.set_max_moves(): value must be in range 1-100000"},
    {"moves_percent", "pc", "moves_percent", nullptr, "40", nullptr},
    {"moves_percent_set", "pc", "moves_percent", "100", "100", nullptr},
    {"moves_percent_above", "pc", "moves_percent", "101", nullptr, "Char.set_moves_percent(): value must in range 0-100"},

    // Conditions.
    {"thirst", "pc", "thirst", nullptr, "30", nullptr},
    {"thirst_never", "pc", "thirst", "-1", "-1", nullptr},
    {"thirst_above", "pc", "thirst", "101", nullptr, "Char.set_thirst(): value must be in range -1..100"},
    {"thirst_npc", "npc", "thirst", nullptr, nullptr, "Char.thirst(): char is non pc"},
    {"thirst_set_npc", "npc", "thirst", "1", nullptr, "Char.set_thirst(): char is non pc"},
    {"full", "pc", "full", "100", "100", nullptr},
    {"full_below", "pc", "full", "-2", nullptr, "Char.set_full(): value must be in range -1..100"},
    {"full_npc", "npc", "full", nullptr, nullptr, "Char.full(): char is non pc"},
    {"full_set_npc", "npc", "full", "1", nullptr, "Char.set_full(): char is non pc"},
    {"hunger", "pc", "hunger", "0", "0", nullptr},
    {"hunger_above", "pc", "hunger", "101", nullptr, "Char.set_hunger(): value must be in range -1..100"},
    {"hunger_npc", "npc", "hunger", nullptr, nullptr, "Char.hunger(): char is non pc"},
    {"hunger_set_npc", "npc", "hunger", "1", nullptr, "Char.set_hunger(): char is non pc"},
    {"drunk", "pc", "drunk", "50", "50", nullptr},
    {"drunk_above", "pc", "drunk", "101", nullptr, "Char.set_drunk(): value must be in range -1..100"},
    {"drunk_npc", "npc", "drunk", nullptr, nullptr, "Char.drunk(): char is non pc"},
    {"drunk_set_npc", "npc", "drunk", "1", nullptr, "Char.set_drunk(): char is non pc"},

    // Money, position, sessions, burden.
    {"gold", "pc", "gold", "0", "0", nullptr},
    {"gold_negative", "pc", "gold", "-1", nullptr, "Char.set_gold(): value must be greater or equal 0"},
    {"silver", "npc", "silver", "12", "12", nullptr},
    {"silver_negative", "pc", "silver", "-1", nullptr, "Char.set_silver(): value must be greater or equal 0"},
    {"money", "pc", "money", nullptr, "1234", nullptr},
    {"money_npc", "npc", "money", nullptr, nullptr, "Char.money(): char is non pc"},
    {"position", "pc", "position", nullptr, "'stand'", nullptr},
    {"position_long_form", "pc", "position", "'sleeping'", "'sleep'", nullptr},
    {"position_prefix", "npc", "position", "'res'", "'rest'", nullptr},
    {"position_unknown", "pc", "position", "'flying'", nullptr, "Char.set_position(): incorrect position"},
    {"trains", "pc", "trains", "5", "5", nullptr},
    {"trains_negative", "pc", "trains", "-1", nullptr, "Char.set_trains(): value must be non-negative"},
    {"trains_npc", "npc", "trains", nullptr, nullptr, "Char.trains(): char is non pc"},
    {"trains_set_npc", "npc", "trains", "1", nullptr, "Char.set_trains(): char is non pc"},
    {"practices", "pc", "practices", "0", "0", nullptr},
    {"practices_negative", "pc", "practices", "-1", nullptr, "Char.set_practices(): value must be non-negative"},
    {"practices_npc", "npc", "practices", nullptr, nullptr, "Char.practices(): char is non pc"},
    {"practices_set_npc", "npc", "practices", "1", nullptr, "Char.set_practices(): char is non pc"},
    {"carry_weight_percent", "pc", "carry_weight_percent", nullptr, "100", nullptr},
    {"carry_num_percent", "pc", "carry_num_percent", nullptr, "100", nullptr},

    // Statistics and rolls.
    {"svs", "pc", "svs", "-1000", "-1000", nullptr},
    {"svs_above", "pc", "svs", "1001", nullptr, "Char.set_svs(): value must be in range -1000..1000"},
    {"align", "pc", "align", "-1000", "-1000", nullptr},
    {"align_below", "pc", "align", "-1001", nullptr, "Char.set_align(): value must be in range -1000..1000"},
    {"strength", "pc", "strength", nullptr, "13", nullptr},
    {"strength_lowest", "pc", "strength", "3", "3", nullptr},
    {"strength_below", "pc", "strength", "2", nullptr, "Char.set_strength(): value out of range"},
    {"strength_above", "pc", "strength", "100", nullptr, "Char.set_strength(): value out of range"},
    {"wisdom", "pc", "wisdom", "4", "4", nullptr},
    {"wisdom_above", "pc", "wisdom", "100", nullptr, "Char.set_wisdom(): value out of range"},
    {"dexterity", "pc", "dexterity", "5", "5", nullptr},
    {"dexterity_below", "pc", "dexterity", "2", nullptr, "Char.set_dexterity(): value out of range"},
    {"intellect", "pc", "intellect", "6", "6", nullptr},
    {"intellect_above", "pc", "intellect", "100", nullptr, "Char.set_intellect(): value out of range"},
    {"constitution", "pc", "constitution", "7", "7", nullptr},
    {"constitution_below", "pc", "constitution", "2", nullptr, "Char.set_constitution(): value out of range"},
    {"hitroll", "pc", "hitroll", "1000", "1000", nullptr},
    {"hitroll_zero", "pc", "hitroll", "0", nullptr, "Char.set_hitroll(): value must be in range 1..1000"},
    {"damroll", "npc", "damroll", "1", "1", nullptr},
    {"damroll_above", "pc", "damroll", "1001", nullptr, "Char.set_damroll(): value must be in range 1..1000"},
    {"perm_hitroll", "npc", "perm_hitroll", "9", "9", nullptr},
    {"perm_hitroll_zero", "pc", "perm_hitroll", "0", nullptr, "Char.set_perm_hitroll(): value must be in range 1..1000"},
    {"perm_damroll", "npc", "perm_damroll", "9", "9", nullptr},
    {"perm_damroll_zero", "pc", "perm_damroll", "0", nullptr, "Char.set_perm_damroll(): value must be in range 1..1000"},
    {"size", "pc", "size", nullptr, "'medium'", nullptr},
    {"wimpy", "pc", "wimpy", nullptr, "20", nullptr},
    {"wimpy_max", "pc", "wimpy", "300", "300", nullptr},
    {"wimpy_above_max", "pc", "wimpy", "301", nullptr, "Char.set_wimpy(): value out of range"},
    {"wimpy_zero", "pc", "wimpy", "0", nullptr, "Char.set_wimpy(): value out of range"},

    // Texts and the player's record.
    {"title_empty", "pc", "title", nullptr, "nil", nullptr},
    {"title_set", "pc", "title", "'the Brave'", "'the Brave'", nullptr},
    {"title_cleared", "pc", "title", "nil", "nil", nullptr},
    {"title_npc", "npc", "title", nullptr, nullptr, "Char.title(): char is non pc"},
    {"title_set_npc", "npc", "title", "'x'", nullptr, "Char.set_title(): char is non pc"},
    {"true_sex", "pc", "true_sex", nullptr, "'male'", nullptr},
    {"true_sex_unclamped", "pc", "true_sex", "'random'", "'random'", nullptr},
    {"true_sex_unknown", "pc", "true_sex", "'robot'", nullptr, "Char.set_true_sex(): incorrect sex"},
    {"guarded_by", "pc", "guarded_by", nullptr, "other", nullptr},
    {"guarded_by_nobody", "other", "guarded_by", nullptr, "nil", nullptr},
    {"guarded_by_npc", "npc", "guarded_by", nullptr, nullptr, "Char.guarded_by(): char is non pc"},
    {"descr", "npc", "descr", "'A grey wolf.'", "'A grey wolf.'", nullptr},
    {"descr_absent", "pc", "descr", "nil", "''", nullptr},
    {"qpoints", "pc", "qpoints", "-5", "-5", nullptr},
    {"qpoints_npc", "npc", "qpoints", nullptr, nullptr, "Char.qpoints(): char is non pc"},
    {"qpoints_set_npc", "npc", "qpoints", "1", nullptr, "Char.set_qpoints(): char is non pc"},
    {"ethos_above_reads_highest", "pc", "ethos", nullptr, "'Chaotic'", nullptr},
    {"ethos_below_reads_lowest", "other", "ethos", nullptr, "'Unknown'", nullptr},
    {"ethos_npc", "npc", "ethos", nullptr, nullptr, "Char.ethos(): char is non pc"},
    {"marryed", "pc", "marryed", nullptr, "'Maria'", nullptr},
    {"marryed_not", "other", "marryed", nullptr, "nil", nullptr},
    {"marryed_npc", "npc", "marryed", nullptr, nullptr, "Char.marryed(): char is non pc"},
    {"last_level", "pc", "last_level", nullptr, "12", nullptr},
    {"last_level_npc", "npc", "last_level", nullptr, nullptr, "Char.last_level(): char is non pc"},
    {"last_divorce", "pc", "last_divorce", nullptr, "-1", nullptr},
    {"last_divorce_npc", "npc", "last_divorce", nullptr, nullptr, "Char.last_divorce(): char is non pc"},
    {"pc_killed", "pc", "pc_killed", nullptr, "3", nullptr},
    {"pc_killed_npc", "npc", "pc_killed", nullptr, nullptr, "Char.pc_killed(): char is non pc"},
    {"pc_death", "pc", "pc_death", nullptr, "4", nullptr},
    {"pc_death_npc", "npc", "pc_death", nullptr, nullptr, "Char.pc_death(): char is non pc"},
    {"incarnations", "pc", "incarnations", nullptr, "2", nullptr},
    {"incarnations_npc", "npc", "incarnations", nullptr, nullptr, "Char.incarnations(): char is non pc"},
    {"all_classes", "pc", "all_classes", nullptr, "'mage cleric '", nullptr},
    {"all_classes_npc", "npc", "all_classes", nullptr, nullptr, "Char.all_classes(): char is non pc"},
    {"current_class", "pc", "current_class", nullptr, "'warrior'", nullptr},
    {"current_class_npc", "npc", "current_class", nullptr, "'mobile'", nullptr},
    {"current_class_set", "pc", "current_class", "'thief'", "'thief'", nullptr},
    {"current_class_unknown", "pc", "current_class", "'bard'", nullptr, "Char.set_current_class(): incorrect class name"},
    {"current_class_set_npc", "npc", "current_class", "'thief'", nullptr,
     "Char.set_current_class(): class set players only"},
    {"current_class_text_first", "npc", "current_class", "{}", nullptr, "string expected, got table"},
    {"short_descr_set", "npc", "short_descr", "'сер|ый|ого|ому|ого|ым|ом волк'", "'сер|ый|ого|ому|ого|ым|ом волк'",
     nullptr},
    {"short_descr_absent", "npc", "short_descr", "nil", nullptr, "string expected, got nil"},
    {"long_descr_set", "npc", "long_descr", "'A wolf howls here.'", "'A wolf howls here.'", nullptr},
    {"long_descr_absent", "pc", "long_descr", "nil", nullptr, "string expected, got nil"},

    // Mobiles.
    {"dam_type", "npc", "dam_type", nullptr, "'укус'", nullptr},
    {"dam_type_set", "npc", "dam_type", "'slash'", "'рассекающий удар'", nullptr},
    {"dam_type_unknown_is_none", "npc", "dam_type", "'tickle'", "'удар'", nullptr},
    {"dam_type_pc", "pc", "dam_type", nullptr, nullptr, "Char.dam_type(): char is pc"},
    {"dam_type_set_pc", "pc", "dam_type", "'bite'", nullptr, "Char.set_dam_type(): char is pc"},
    {"home", "npc", "home", nullptr, "5000", nullptr},
    {"home_set", "npc", "home", "5001", "5001", nullptr},
    {"home_zero", "npc", "home", "0", nullptr, "Char.set_home(): invalid value"},
    {"home_pc", "pc", "home", nullptr, nullptr, "Char.home(): char is pc"},
    {"home_set_pc", "pc", "home", "3001", nullptr, "Char.set_home(): char is pc"},
    {"zone", "npc", "zone", nullptr, "forest", nullptr},
    {"zone_pc", "pc", "zone", nullptr, nullptr, "Char.zone(): char is pc"},
    {"vnum", "npc", "vnum", nullptr, "5000", nullptr},
    {"vnum_pc", "pc", "vnum", nullptr, "0", nullptr},
    {"on_obj_set", "pc", "on_obj", "chair", "chair", nullptr},
    {"on_obj_nil", "pc", "on_obj", "nil", "nil", nullptr},
    {"on_obj_other_value", "pc", "on_obj", "5", "nil", nullptr},

    // Superclass, facet, player killing.
    {"superclass_none", "pc", "superclass", nullptr, "'none'", nullptr},
    {"superclass_paladin", "other", "superclass", nullptr, "'paladin'", nullptr},
    {"superclass_set", "pc", "superclass", "'paladin'", "'paladin'", nullptr},
    {"superclass_case_kept", "pc", "superclass", "'Paladin'", nullptr, "Char.set_superclass: unknown SC"},
    {"superclass_removed", "other", "superclass", "'none'", "'none'", nullptr},
    {"superclass_changed", "other", "superclass", "'lycanthrope'", "'lycanthrope'", nullptr},
    {"superclass_npc", "npc", "superclass", "'knight'", nullptr, "Char.set_superclass: ch is npc"},
    {"facet_none", "pc", "facet", nullptr, "'none'", nullptr},
    {"facet_npc_reads_none", "npc", "facet", nullptr, "'none'", nullptr},
    {"facet_paladin", "other", "facet", "'exorcist'", "'exorcist'", nullptr},
    {"facet_cleared", "other", "facet", "'none'", "'none'", nullptr},
    {"facet_not_paladin", "pc", "facet", "'healer'", nullptr, "Char.set_facet: char has a different sc"},
    {"facet_unknown", "other", "facet", "'Healer'", nullptr, "Char.set_facet: unknown facet"},
    {"facet_set_npc", "npc", "facet", "'healer'", nullptr, "Char.set_facet: ch is npc"},
    {"pkstatus", "pc", "pkstatus", nullptr, "0", nullptr},
    {"pkstatus_number", "pc", "pkstatus", "2", "2", nullptr},
    {"pkstatus_name_any_case", "pc", "pkstatus", "'pk_red'", "3", nullptr},
    {"pkstatus_out_of_range", "pc", "pkstatus", "4", nullptr, "Char.pkstatus(): value out range (0-3)"},
    {"pkstatus_unknown_name", "pc", "pkstatus", "'PK_BLUE'", nullptr, "Char.pkstatus(): invalid value type (string)"},
    {"pkstatus_digits_are_text", "pc", "pkstatus", "'3'", nullptr, "Char.pkstatus(): invalid value type (string)"},
    {"pkstatus_other_type", "pc", "pkstatus", "true", nullptr,
     "Char.pkstatus(): invalid value type (not integer and not string)"},
    {"pkstatus_npc", "npc", "pkstatus", nullptr, nullptr, "Char.pkstatus(): char is non pc"},
    {"pkstatus_set_npc", "npc", "pkstatus", "1", nullptr, "Char.pkstatus(): char is non pc"},
};

// Makes one test of each row and names it after the row, so a new row needs a name that is unique
// and has only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CharPropTest, ::testing::ValuesIn(char_prop_cases),
                         [](const ::testing::TestParamInfo<CharPropCase>& info) { return info.param.name; });

// The name table: 85 properties, 28 of them read-only, each name once, and
// every read-only one refused by assignment without reaching its sentinel.
TEST(CharPropTable, ReadOnlyPropertiesRefuseAssignment)
{
    int read_only = 0;
    for (int i = 0; i < LUA_CHAR_PROPERTY_COUNT; ++i) {
        const LuaMemberEntry& row = lua_char_properties[i];
        ASSERT_NE(row.get, nullptr) << row.name;
        // A method would have no setter here. A read-only property does have one, the shared
        // lua_setter_bug, so a null pointer and a read-only row must not be confused.
        ASSERT_NE(row.set, nullptr) << row.name << " is a property, not a method";
        for (int j = 0; j < i; ++j)
            EXPECT_STRNE(row.name, lua_char_properties[j].name);
        // Read-only rows share this one function, so comparing the pointer is enough to find them.
        // The function is a mark and not meant to run, which is why its name must not turn up in
        // the error below.
        if (row.set != lua_setter_bug)
            continue;
        ++read_only;
        CharPropsFixture f;
        const std::string error = f.run(std::string("pc.") + row.name + " = 1");
        // The two spaces are right: Lua's position ends with one, and the message begins with its
        // own, the leading space that error_matches looks for.
        EXPECT_NE(error.find(std::string("props.lua:1:  no such settable property '") + row.name + "'"),
                  std::string::npos)
            << error;
        EXPECT_EQ(error.find("lua_setter_bug"), std::string::npos);
    }
    EXPECT_EQ(read_only, 28);
    // The names at both ends show that the count covers the table from its first property to its
    // last.
    EXPECT_STREQ(lua_char_properties[0].name, "next_player");
    EXPECT_STREQ(lua_char_properties[LUA_CHAR_PROPERTY_COUNT - 1].name, "pkstatus");
}

class CharPropEffects : public ::testing::Test {
protected:
    CharPropsFixture f;
};

TEST_F(CharPropEffects, NewMaximumMovesTheBaseAndFillsUp)
{
    // The maximum goes from 300 to 500. With no form on, the base takes the same difference of
    // 200, and the current value is filled from 120 to the new maximum.
    ASSERT_EQ(f.run("pc.max_hit = 500"), "");
    EXPECT_EQ(f.pc->max_hit, 500);
    EXPECT_EQ(f.pc->hit, 500);
    EXPECT_EQ(f.pc->perm_hit, 500);

    // In another form the difference goes to the base through the form's
    // factor, rounded. The bat's factors: hit points 0.7, mana 0.3.
    FormPrototypes forms(f.world);
    f.pc->form = forms.proto(20);
    // Without the form no factor would apply, and the numbers below would fail for a misleading
    // reason.
    ASSERT_TRUE(f.pc->is_morphed());
    // The maximum of hit points rises by 100, from 500 to 600, and that of mana falls by 50, from
    // 200 to 150. The base has to receive these differences, not the new totals.
    EXPECT_EQ(f.run("pc.max_hit = 600 pc.max_mana = 150"), "");
    // forms is local to this body and is destroyed before the fixture, so Ivan must not keep a
    // pointer to one of its prototypes while the world is taken down.
    f.pc->form = nullptr;
    // The 143 is added to the 500 left by the first assignment.
    EXPECT_EQ(f.pc->perm_hit, 643); // 100 / 0.7 + 0.5 = 143.4
    // 200 less 166. Rounding down instead of toward zero would take 167 and leave 33, so the way
    // of rounding is part of what is pinned here.
    EXPECT_EQ(f.pc->perm_mana, 34); // -50 / 0.3 + 0.5 = -166.2, truncated toward zero
    EXPECT_EQ(f.pc->max_mana, 150);
    EXPECT_EQ(f.pc->mana, 150);
}

// A player's name names his file: a script may not give him the name of
// another player or account, nor one the name rules refuse, and the player
// files stay as they were; a free name is taken, and a mobile's keywords
// are its own business.
TEST_F(CharPropEffects, APlayerCannotBeRenamedOntoAnotherOnesFile)
{
    SavingScope saving(true);
    // The saves and the account file below go into these directories, so they come first. The call
    // does not fail if a directory is already there.
    fs::create_directories(scratch_directory() / "player");
    fs::create_directories(scratch_directory() / "ipsec");
    // Both files are needed: Maria's so that her name is taken on disk, and Ivan's so that a
    // refused rename that touched it would show.
    ASSERT_TRUE(f.pc->save());
    ASSERT_TRUE(f.other->save());
    char ivan_path[1024], maria_path[1024], olga_account[1024];
    ASSERT_TRUE(player_file_path(ivan_path, sizeof ivan_path, mud.path[PATH_PLAYER_DIR], "Ivan"));
    ASSERT_TRUE(player_file_path(maria_path, sizeof maria_path, mud.path[PATH_PLAYER_DIR], "Maria"));
    // Olga gets an account file and no player file, so her refusal shows that accounts are looked
    // at as well as players.
    ASSERT_TRUE(player_file_path(olga_account, sizeof olga_account, mud.path[PATH_ACCOUNT_DIR], "Olga", ".ips"));
    write_file(olga_account, "an account\n");
    // A well-formed name, so that the list of bad names is what refuses it, unlike 'Ma/ria' and
    // the empty name, which fail by their form.
    add_badname("Vasya");
    // Whole contents are kept, since a file that still exists could have been overwritten by an
    // attempt.
    const std::string ivan_file = read_file(ivan_path), maria_file = read_file(maria_path);

    // The name carries its Lua quotes, so it can be pasted into the chunk as it is.
    const struct {
        const char* name;
        const char* error;
    } refused[] = {
        {"'Maria'", "Char.set_name(): name is taken"},
        {"'MARIA'", "Char.set_name(): name is taken"},
        {"'Olga'", "Char.set_name(): name is taken"},
        {"'Vasya'", "Char.set_name(): name is not allowed"},
        {"'Ma/ria'", "Char.set_name(): name is not allowed"},
        {"''", "Char.set_name(): name is not allowed"},
    };
    // The attempts share one Ivan. This works only as long as a refusal leaves him and the files
    // unchanged, which the checks in the loop confirm after each.
    for (const auto& c : refused) {
        const std::string error = f.run(std::string("pc.name = ") + c.name);
        EXPECT_EQ(error.rfind(std::string(c.error) + "\r\n", 0), 0u) << c.name << ": " << error;
        EXPECT_STREQ(f.pc->name, "Ivan") << c.name;
        EXPECT_EQ(read_file(ivan_path), ivan_file) << c.name;
        EXPECT_EQ(read_file(maria_path), maria_file) << c.name;
    }
    // 'ivan' is his own name in another case, so finding his own file must not count as finding
    // the name taken.
    EXPECT_EQ(f.run("pc.name = 'ivan' npc.name = 'Maria wolf'"), "");
    // The keywords come back in lower case. Only their beginning is compared, so text after them
    // does not matter.
    EXPECT_EQ(std::string(f.npc->name).rfind("maria wolf", 0), 0u) << f.npc->name;
    EXPECT_EQ(f.run("pc.name = 'Stepan'"), "");
    EXPECT_STREQ(f.pc->name, "Stepan");

    // From here on the test undoes what outlasts its body. The fixture is still to be taken down
    // with Ivan as its player, and the bad name and the files would otherwise be met by later
    // tests.
    f.pc->set_name("Ivan");
    clear_badnames();
    fs::remove(olga_account);
    fs::remove(ivan_path);
    fs::remove(maria_path);
}

TEST_F(CharPropEffects, PercentagesOfAZeroMaximumReadZero)
{
    // The current values stay at 120, 50 and 40, so a getter that simply divided by the maximum
    // would divide by zero.
    f.pc->max_hit = f.pc->max_mana = f.pc->max_move = 0;
    EXPECT_EQ(f.run("assert(pc.hit_percent == 0 and pc.mana_percent == 0 and pc.moves_percent == 0)"), "");
}

TEST_F(CharPropEffects, DazeOnlyRises)
{
    // Assigning less than the daze in force is neither refused nor obeyed: the chunk ends without
    // an error and the 10 stays. The row daze in the table shows the other side, where 5 is taken.
    f.pc->daze = 10;
    EXPECT_EQ(f.run("pc.daze = 4"), "");
    EXPECT_EQ(f.pc->daze, 10);
}

TEST_F(CharPropEffects, ANewPetLeavesItsGoodsAndFollowsItsOwner)
{
    OBJ_DATA* bone = f.world.give_object(f.world.torch_proto, f.npc);
    ASSERT_NE(bone, nullptr);
    f.npc->gold = 5;
    f.npc->silver = 9;
    // The fixture has already made Ivan the wolf's master. Clearing the links lets the check of
    // master below prove that the assignment set it.
    f.npc->master = f.npc->leader = nullptr;
    // keep holds a handle to the wolf's object, taken before the pet is assigned. It must no
    // longer be valid afterwards, which shows that the object is destroyed and not just dropped in
    // the room.
    ASSERT_EQ(f.run("keep = npc.carrying pc.pet = npc assert(not valid(keep))"), "");
    EXPECT_EQ(f.pc->pet, f.npc);
    EXPECT_EQ(f.npc->master, f.pc);
    EXPECT_NE(f.npc->act & ACT_PET, 0);
    EXPECT_EQ(f.npc->carrying, nullptr);
    EXPECT_EQ(f.npc->gold + f.npc->silver, 0);
}

// A dead handle gives no record: the assignment is refused and nothing of
// the owner changes.
TEST_F(CharPropEffects, DeadHandlesAreRefusedAsPetOrOpponent)
{
    // A second wolf is used because the fixture's destructor still writes to npc, which must
    // therefore stay in the world.
    CHAR_DATA* wolf = f.world.add_mobile(f.world.wolf_proto, f.world.glade);
    Vector<ScriptValue> args;
    args.push_back(ScriptValue(wolf));
    // keep stores its argument in the global dead, so the handle lives on in Lua after the call
    // has ended and the character is gone.
    ASSERT_EQ(f.run("function keep(ch) dead = ch end"), "");
    LuaVM::CallFunctionArguments("keep", args);
    // Has to come after the handle is made, because the case under test is a handle to a record
    // that was alive and then went away.
    remove_char_from_world(wolf);
    const struct {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"pc.pet = dead", "Char.set_pet(): pet is not valid\r\n"},
        {"pc.pumped = dead", "Char.set_pumped(): opponent is not valid\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.run(c.chunk).rfind(c.error, 0), 0u) << c.chunk;
    EXPECT_EQ(f.pc->pet, nullptr);
    // The setters must refuse before they write anything: no pet is set, and the time still reads
    // -1, as for a player who has had no fight.
    EXPECT_EQ(f.pc->last_fight_time, -1);
}

// The change of superclass takes the old marks and the guild affect bits
// away, and nothing else.
TEST_F(CharPropEffects, SuperclassChangeReplacesTheMarks)
{
    // 0xf4 sets bit 2 and bits 4 to 7, which the change has to clear. AFF_BLIND stands for an
    // affect from elsewhere that must survive it.
    f.other->affected_by = 0xf4 | AFF_BLIND;
    // What is left of act without the paladin mark, that is, the part that the change must not
    // touch.
    const int64_t kept = f.other->act & ~ACT_PALADIN;
    // The last argument is for the upper half of act: ACT_KNIGHT lies above the low 32 bits, so it
    // is shifted down here and must show up as the full 64-bit mark in the next check.
    set_char_class(f.other, ACT_WARRIOR, ACT_KNIGHT >> 32);
    EXPECT_EQ(f.other->act, kept | ACT_WARRIOR | ACT_KNIGHT);
    EXPECT_EQ(f.other->affected_by, AFF_BLIND);
    ASSERT_NE(get_char_class(f.other), nullptr);
    EXPECT_STREQ(get_char_class(f.other)->name, "knight");

    // Two marks at once: the first row of the table wins.
    f.other->act |= ACT_NECROMANCER;
    EXPECT_STREQ(get_char_class(f.other)->name, "knight");
    // Zeros set no new mark, so this only takes away. The knight and the necromancer marks both go
    // although a single superclass was reported, while ACT_WARRIOR stays, as the last check shows,
    // since it is not among the marks that are cleared.
    set_char_class(f.other, 0, 0);
    EXPECT_EQ(get_char_class(f.other), nullptr);
    EXPECT_EQ(f.other->act, kept | ACT_WARRIOR);
}

} // namespace
