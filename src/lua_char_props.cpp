// The properties of the Char handle: what scripts may read of a character
// and what they may change, each change checked before anything is touched.
#include <algorithm>
#include <climits>
#include <cstring>
#include <lua.hpp>
#include <strings.h>

#include "bank.h"
#include "comm.h"
#include "fight.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "flags.h"
#include "fread.h"
#include "forms.h"
#include "grammar.h"
#include "group.h"
#include "lookup.h"
#include "lua_qev_lib.h"
#include "mem.h"
#include "nanny.h"
#include "objects.h"
#include "paths.h"
#include "russian.h"
#include "save.h"
#include "service_standins.h"
#include "stats.h"
#include "superclass.h"
#include "tables.h"
#include "util.h"

namespace {

// Reads and changes single fields of a character record on behalf of Lua. A property pairs a
// getter with a setter in lua_char_properties at the end, and both receive the record as a bare
// pointer that as_char turns back into a character. A getter leaves one value on the Lua stack and
// returns 1; a setter finds the assigned value at stack index 1 and returns 0. Refusals go through
// lua_script_error, and the code depends on that call not returning, since the lines after a
// failed check would use the refused value or a null pointer.
CHAR_DATA* as_char(void* record)
{
    return static_cast<CHAR_DATA*>(record);
}

// Both halves matter: a character that is not an NPC but has no pcdata does not count as a player,
// so code that passed this test may follow pcdata without another null check.
bool is_player(const CHAR_DATA* ch)
{
    return !ch->is_npc() && ch->pcdata;
}

// Guards the properties that live in pcdata. It has to run before the first access to pcdata,
// because an NPC's record may have none; the error text is passed in so that the script sees the
// name of the property it used.
void need_pc(lua_State* L, const CHAR_DATA* ch, const char* error)
{
    if (!is_player(ch))
        lua_script_error(L, "%s", error);
}

// Tests is_npc alone and is not the exact opposite of need_pc: a character that is neither an NPC
// nor has pcdata is refused by both.
void need_npc(lua_State* L, const CHAR_DATA* ch, const char* error)
{
    if (!ch->is_npc())
        lua_script_error(L, "%s", error);
}

// The assigned number, refused outside low..high. The check runs on the
// full Lua integer, so a huge number cannot wrap into the range.
int int_in(lua_State* L, lua_Integer low, lua_Integer high, const char* error)
{
    // A value that is not an integer is already refused here by Lua. Narrowing before the
    // comparison would turn 4294967297 into 1 and let it pass a 1..100 range, so the cast waits
    // until the value is known to fit. Callers keep low and high within int for the same reason.
    const lua_Integer value = luaL_checkinteger(L, 1);
    if (value < low || value > high)
        lua_script_error(L, "%s", error);
    return int(value);
}

// An assigned number without a range, kept within the field.
int any_int(lua_State* L)
{
    // Unlike int_in this cuts the number down instead of raising an error: 3000000000 is stored as
    // 2147483647. Only a value that is no integer is still refused.
    return int(std::clamp<lua_Integer>(luaL_checkinteger(L, 1), INT_MIN, INT_MAX));
}

// A null text becomes nil in the script. Lua makes its own copy of the string, so a caller may
// pass a buffer that dies when it returns, as get_dam_type does.
int push_text(lua_State* L, const char* text)
{
    if (text)
        lua_pushstring(L, text);
    else
        lua_pushnil(L);
    return 1;
}

int push_char(lua_State* L, CHAR_DATA* ch)
{
    lua_push_char(L, ch);
    return 1;
}

// Multiplies in 64 bits before dividing, so large values do not overflow and the fraction is not
// lost early: 50 of 120 gives 5000 / 120 = 41. The result is cut toward zero, can exceed 100 or be
// negative when part does, and is 0 when whole is 0.
int percent(int part, int whole)
{
    return whole ? int(int64_t(part) * 100 / whole) : 0;
}

// ---------------------------------------------------------------------------
// Links.

int get_next_player(lua_State* L, void* record)
{
    // next_player links the player list, which name_held_in_game walks as well, so the property is
    // refused for anything that is not a player.
    need_pc(L, as_char(record), "Char.next_player(): char is non pc");
    return push_char(L, as_char(record)->next_player);
}
// Hands out the head of the carried list, not a table of objects; a script goes on from that first
// object.
int get_carrying(lua_State* L, void* record)
{
    lua_push_obj(L, as_char(record)->carrying);
    return 1;
}
int get_next_in_room(lua_State* L, void* record) { return push_char(L, as_char(record)->next_in_room); }
int get_master(lua_State* L, void* record) { return push_char(L, as_char(record)->master); }
int get_leader(lua_State* L, void* record) { return push_char(L, as_char(record)->leader); }
int get_fighting(lua_State* L, void* record) { return push_char(L, as_char(record)->fighting); }
int get_last_social(lua_State* L, void* record) { return push_char(L, as_char(record)->last_social); }
int get_pet(lua_State* L, void* record) { return push_char(L, as_char(record)->pet); }
int get_mount_on(lua_State* L, void* record) { return push_char(L, as_char(record)->mount); }
int get_mount_by(lua_State* L, void* record) { return push_char(L, as_char(record)->rider); }
int get_hunting(lua_State* L, void* record) { return push_char(L, as_char(record)->hunting); }
int get_guarding(lua_State* L, void* record) { return push_char(L, as_char(record)->guarding); }
int get_room(lua_State* L, void* record)
{
    lua_push_room(L, as_char(record)->in_room);
    return 1;
}

// The pet is stripped on the way in: whatever it carried is destroyed and its coins are zeroed, so
// assigning a loaded mobile as a pet loses its belongings.
int set_pet(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    CHAR_DATA* pet = lua_arg_char(L, 1);
    if (!pet)
        lua_script_error(L, "Char.set_pet(): pet is not valid");
    if (pet->is_pc())
        lua_script_error(L, "Char.set_pet(): pet is pc");
    // Both refusals stand above this line because the steps from here on cannot be undone. The
    // character's former pet is dropped before the new one is stored, and the new pet's own
    // followers are released before it gets a master.
    abandon_pet(ch);
    stop_all_followers(pet);
    ch->set_pet(pet);
    destroy_object_list(pet->carrying);
    pet->gold = 0;
    pet->silver = 0;
    return 0;
}

// ---------------------------------------------------------------------------
// Names, times, clan.

int get_name(lua_State* L, void* record) { return push_text(L, as_char(record)->name); }
// A player's name is his file's name: another player's or an account's, or
// one the name rules refuse, would make two players share a file.
bool account_file_exists(const char* name)
{
    char path[1024];
    // The directory may be unset; an empty string then takes its place, so that a null pointer is
    // not handed to the path builder.
    const char* folder = mud.path[PATH_ACCOUNT_DIR] ? mud.path[PATH_ACCOUNT_DIR] : "";
    // The second test runs only when the path could be built, so file_exists does not see a
    // half-filled buffer. A name for which no path can be built counts as having no account.
    return player_file_path(path, sizeof path, folder, name, ".ips") && file_exists(path);
}

// Looks in two places, because a character can belong to a connection without being in the player
// list. The comparison ignores case, and ch itself is skipped so that its own entry does not block
// it.
bool name_held_in_game(const CHAR_DATA* ch, const char* name)
{
    for (CHAR_DATA* other = player_list; other; other = other->next_player)
        if (other != ch && other->name && !strcasecmp(other->name, name))
            return true;
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        const CHAR_DATA* other = d->original();
        if (other && other != ch && other->name && !strcasecmp(other->name, name))
            return true;
    }
    return false;
}

int set_name(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const char* name = luaL_checkstring(L, 1);
    // Mobiles skip the checks, as their names are not file names. So does a player whose name
    // changes only in case, such as "anna" to "Anna": his own saved file would otherwise make the
    // name look taken.
    if (ch->is_pc() && !(ch->name && !strcasecmp(ch->name, name))) {
        if (!is_name_allowed(name))
            lua_script_error(L, "Char.set_name(): name is not allowed");
        // A player may take the name of the account he logs in with, although a file exists for
        // it. Without this exception account_file_exists would refuse it like a stranger's.
        const bool own_account = ch->pcdata && !strcasecmp(ch->pcdata->login.name.c_str(), name);
        // Three places can hold a name: a saved player, an account and the running game. The last
        // is needed for characters that are in play but have no file yet.
        if (player_file_exists(name) || (!own_account && account_file_exists(name)) || name_held_in_game(ch, name))
            lua_script_error(L, "Char.set_name(): name is taken");
    }
    ch->set_name(name);
    return 0;
}
int get_id(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->id); }
int get_last_fight_time(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->last_fight_time); }
int set_last_fight_time(lua_State* L, void* record)
{
    as_char(record)->last_fight_time = int64_t(luaL_checkinteger(L, 1));
    return 0;
}

int get_pumped(lua_State* L, void* record)
{
    lua_pushboolean(L, as_char(record)->has_adrenaline());
    return 1;
}
// The two directions differ in type: the getter answers true or false, while the setter takes the
// opponent's Char handle, or nil to clear. Clearing affects this character alone, whereas starting
// can affect both sides.
int set_pumped(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    if (lua_isnil(L, 1)) {
        ch->clear_adrenaline();
        return 0;
    }
    CHAR_DATA* opponent = lua_arg_char(L, 1);
    if (!opponent)
        lua_script_error(L, "Char.set_pumped(): opponent is not valid");
    // The effect goes to whoever stands behind each side, not necessarily to the two handles. If
    // this character or the opponent is controlled by another, these two lookups decide who
    // receives it.
    CHAR_DATA* responsible = responsible_char(ch);
    CHAR_DATA* player = controlling_player(opponent);
    // Either lookup may come back null, and the sides are handled independently. The side that
    // exists is still started, with null as its opponent when the other is missing.
    if (responsible)
        responsible->start_adrenaline(player);
    if (player)
        player->start_adrenaline(responsible);
    return 0;
}

int get_last_death_time(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.last_death_time(): char is non pc");
    return lua_return_int(L, as_char(record)->pcdata->login.death_time);
}
int set_last_death_time(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.set_last_death_time(): char is non pc");
    as_char(record)->pcdata->login.death_time = int64_t(luaL_checkinteger(L, 1));
    return 0;
}

// A player without a clan reads as nil, while a character that is not a player raises an error, so
// a script can tell the two apart.
int get_clan(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.clan(): char is non pc");
    CLAN_DATA* clan = as_char(record)->pcdata->clan;
    return push_text(L, clan ? clan->name : nullptr);
}
// Nil, a missing value and an empty string all take the player out of his clan; an unknown name is
// an error and leaves the old clan in place. The rank is not touched here, and clan_status refuses
// a clanless player, so a script sets the clan first and the rank after it.
int set_clan(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    need_pc(L, ch, "Char.set_clan(): char is non pc");
    const char* name = luaL_optstring(L, 1, "");
    if (!*name) {
        ch->pcdata->clan = nullptr;
        return 0;
    }
    CLAN_DATA* clan = clan_by_name(name);
    if (!clan)
        lua_script_error(L, "Char.set_clan(): bad clan");
    ch->pcdata->clan = clan;
    return 0;
}

int get_clan_status(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    need_pc(L, ch, "Char.clan_status(): char is non pc");
    if (!ch->pcdata->clan)
        lua_script_error(L, "Char.clan_status(): char not in clan");
    return lua_return_int(L, ch->pcdata->clan_status);
}
// A rank has a meaning only inside a clan, so the clan is tested before the number is even read.
// The same test in the getter keeps a rank left over from a former clan from being read while the
// player has none.
int set_clan_status(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    need_pc(L, ch, "Char.set_clan_status(): char is non pc");
    if (!ch->pcdata->clan)
        lua_script_error(L, "Char.set_clan_status(): char not in clan");
    ch->pcdata->clan_status = int_in(L, 0, CLAN_DATA::RANKS, "Char.set_clan_status(): invalid status");
    return 0;
}

// ---------------------------------------------------------------------------
// Body.

int get_sex(lua_State* L, void* record) { return push_text(L, sex_table.names_of(false, as_char(record)->gender())); }
// A negative answer from lua_arg_flag marks a value that is not in the table, so it must be tested
// before narrowing to int. Only the sex field is written; true_sex is a separate property and
// keeps its value.
int set_sex(lua_State* L, void* record)
{
    const int64_t value = lua_arg_flag(L, 1, sex_table);
    if (value < 0)
        lua_script_error(L, "Char.set_sex(): bad value");
    as_char(record)->sex = int(value);
    return 0;
}

int get_race(lua_State* L, void* record)
{
    RACE_DATA* race = as_char(record)->race;
    return push_text(L, race ? race->name : nullptr);
}
// The lookup is told whether the character is a player, so the same name can be judged differently
// for a mobile. Only the race pointer changes here: statistics, size and hit points are not
// recalculated.
int set_race(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    RACE_DATA* race = race_by_name(luaL_checkstring(L, 1), ch->is_pc());
    if (!race)
        lua_script_error(L, "Char.set_race(): bad race");
    ch->race = race;
    return 0;
}

int get_level(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->level); }
// The upper bound depends on the kind of character: a mobile may reach MAX_LEVEL, but a player
// stops one below LEVEL_IMMORTAL, so a script cannot promote anyone to immortal. Hit points,
// trains and the rest of what a level brings stay as they are.
int set_level(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    ch->level = int_in(L, 1, ch->is_npc() ? MAX_LEVEL : LEVEL_IMMORTAL - 1, "Char.set_level(): invalid level");
    return 0;
}

int get_played(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.played(): char is non pc");
    return lua_return_int(L, as_char(record)->pcdata->played);
}
// The lowest accepted value is 1. Unlike most number setters this one compares against the low end
// alone and stores the full 64 bits, so int_in with its int result is not used.
int set_played(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.set_played(): char is non pc");
    const lua_Integer value = luaL_checkinteger(L, 1);
    if (value < 1)
        lua_script_error(L, "Char.set_played: negative value");
    as_char(record)->pcdata->played = int64_t(value);
    return 0;
}

int get_wait(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->wait); }
// Zero is allowed here and ends the wait at once, while daze and timer accept nothing below 1.
int set_wait(lua_State* L, void* record)
{
    as_char(record)->wait = int_in(L, 0, INT_MAX, "Char.set_wait(): negative value");
    return 0;
}
int get_daze(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->daze); }
// The call goes to the global set_daze, which takes a character and a number. The leading :: is
// needed because the plain name would find this setter first.
int set_daze(lua_State* L, void* record)
{
    ::set_daze(as_char(record), int_in(L, 1, INT_MAX, "Char.set_daze(): negative value"));
    return 0;
}
int get_timer(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->timer); }
int set_timer(lua_State* L, void* record)
{
    as_char(record)->timer = int_in(L, 1, INT_MAX, "Char.set_timer(): negative value");
    return 0;
}

// ---------------------------------------------------------------------------
// Hit points, mana and movement.

constexpr lua_Integer POINTS_MAX = 100000;

// A new maximum moves the base maximum by the same amount, scaled back
// through the form's factor for a shape-shifted character, so that the next
// rebuild of the maxima keeps it.
void set_maximum(CHAR_DATA* ch, int value, int& maximum, int& current, int& base, double TRANSMUTTER_FORM::*factor)
{
    // Must be computed before the maximum is overwritten below: maximum, current and base are
    // references into the character, so the old value is gone after the assignment.
    int difference = value - maximum;
    // A form multiplies the base, so the visible change has to be divided by its factor. With a
    // factor of 1.5, raising the maximum from 300 to 360 gives 60 / 1.5 + 0.5 = 40.5, cut to 40,
    // and the base grows by 40. A missing form or a zero factor leaves the difference unscaled,
    // which also avoids a division by zero.
    if (ch->is_morphed())
        if (const TRANSMUTTER_FORM* form = get_char_form(ch); form && form->*factor != 0)
            difference = int(difference / (form->*factor) + 0.5);
    // The base is shifted, not replaced, so bonuses that lie between it and the visible maximum
    // survive. The current points are then filled to the new maximum, even when the character was
    // hurt or tired before.
    base += difference;
    maximum = value;
    current = value;
}

int get_hit(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->hit); }
// Out of range values are pulled in, not refused: with a maximum of 250, 900 becomes 250 and -5
// becomes 0. The inner max keeps the upper bound from dropping below the lower one, which
// std::clamp does not permit. Reaching 0 here only stores the number; no death is handled.
int set_hit(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    ch->hit = int(std::clamp<lua_Integer>(luaL_checkinteger(L, 1), 0, std::max(ch->max_hit, 0)));
    return 0;
}
int get_max_hit(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->max_hit); }
// The pool is chosen by the three fields and the member pointer passed along. They must belong
// together, or a form's factor for one pool would be applied to the base of another.
int set_max_hit(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const int value = int_in(L, 1, POINTS_MAX, "Char.set_max_hit(): value must be in range 1-100000");
    set_maximum(ch, value, ch->max_hit, ch->hit, ch->perm_hit, &TRANSMUTTER_FORM::hit);
    return 0;
}
int get_hit_percent(lua_State* L, void* record) { return lua_return_int(L, percent(as_char(record)->hit, as_char(record)->max_hit)); }
// Rounds down, so reading back may give one less: 33 percent of 250 is 82.5, stored as 82, and 82
// of 250 reads as 32.
int set_hit_percent(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const int value = int_in(L, 0, 100, "Char.set_hit_percent(): value must in range 0-100");
    ch->hit = int(int64_t(value) * ch->max_hit / 100);
    return 0;
}

int get_mana(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->mana); }
// Mana may go below zero, down to -100000, while hit points stop at 0. The upper bound is the
// current maximum, itself raised to -100000 if lower so that the two bounds stay in order.
int set_mana(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    ch->mana = int(std::clamp<lua_Integer>(luaL_checkinteger(L, 1), -POINTS_MAX, std::max<lua_Integer>(ch->max_mana, -POINTS_MAX)));
    return 0;
}
int get_max_mana(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->max_mana); }
int set_max_mana(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const int value = int_in(L, 1, POINTS_MAX, "Char.set_max_mana(): value must be in range 1-100000");
    set_maximum(ch, value, ch->max_mana, ch->mana, ch->perm_mana, &TRANSMUTTER_FORM::mana);
    return 0;
}
// Can be negative, since mana can: -50 of 200 reads as -25. The setter takes 0 to 100 only, so
// such a reading cannot be written back.
int get_mana_percent(lua_State* L, void* record) { return lua_return_int(L, percent(as_char(record)->mana, as_char(record)->max_mana)); }
int set_mana_percent(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const int value = int_in(L, 0, 100, "Char.set_mana_percent(): value must in range 0-100");
    ch->mana = int(int64_t(value) * ch->max_mana / 100);
    return 0;
}

int get_moves(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->move); }
int set_moves(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    ch->move = int(std::clamp<lua_Integer>(luaL_checkinteger(L, 1), -POINTS_MAX, std::max<lua_Integer>(ch->max_move, -POINTS_MAX)));
    return 0;
}
int get_max_moves(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->max_move); }
// Same path as the other two pools, but the base field is move_base here; hit points and mana use
// perm_hit and perm_mana.
int set_max_moves(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const int value = int_in(L, 1, POINTS_MAX, "Char.set_max_moves(): value must be in range 1-100000");
    set_maximum(ch, value, ch->max_move, ch->move, ch->move_base, &TRANSMUTTER_FORM::move);
    return 0;
}
int get_moves_percent(lua_State* L, void* record) { return lua_return_int(L, percent(as_char(record)->move, as_char(record)->max_move)); }
int set_moves_percent(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const int value = int_in(L, 0, 100, "Char.set_moves_percent(): value must in range 0-100");
    ch->move = int(int64_t(value) * ch->max_move / 100);
    return 0;
}

// ---------------------------------------------------------------------------
// Conditions: -1 never changes.

template <int Condition>
int get_condition(lua_State* L, void* record)
{
    // Indexed by the template argument, so the texts must stay in the numeric order of the COND_
    // constants. A wrong order would still compile and would name the wrong property in the error.
    static const char* const errors[MAX_CONDITIONS] = {"Char.drunk(): char is non pc", "Char.full(): char is non pc",
                                                       "Char.thirst(): char is non pc", "Char.hunger(): char is non pc"};
    need_pc(L, as_char(record), errors[Condition]);
    return lua_return_int(L, as_char(record)->pcdata->condition[Condition]);
}
// One body serves the four conditions; each instance differs in the array slot it writes and in
// the texts it picks. The player check comes first because the slot is inside pcdata.
template <int Condition>
int set_condition(lua_State* L, void* record)
{
    static const char* const pc_errors[MAX_CONDITIONS] = {
        "Char.set_drunk(): char is non pc", "Char.set_full(): char is non pc", "Char.set_thirst(): char is non pc",
        "Char.set_hunger(): char is non pc"};
    static const char* const range_errors[MAX_CONDITIONS] = {
        "Char.set_drunk(): value must be in range -1..100", "Char.set_full(): value must be in range -1..100",
        "Char.set_thirst(): value must be in range -1..100", "Char.set_hunger(): value must be in range -1..100"};
    need_pc(L, as_char(record), pc_errors[Condition]);
    as_char(record)->pcdata->condition[Condition] = int_in(L, -1, 100, range_errors[Condition]);
    return 0;
}

// ---------------------------------------------------------------------------
// Money, position, sessions, burden.

int get_gold(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->gold); }
int set_gold(lua_State* L, void* record)
{
    as_char(record)->gold = int_in(L, 0, INT_MAX, "Char.set_gold(): value must be greater or equal 0");
    return 0;
}
int get_silver(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->silver); }
int set_silver(lua_State* L, void* record)
{
    as_char(record)->silver = int_in(L, 0, INT_MAX, "Char.set_silver(): value must be greater or equal 0");
    return 0;
}
// Reads the bank balance, not the coins carried, which are the gold and silver properties. It
// needs a player, while the coins can be read and set on a mobile too.
int get_money(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.money(): char is non pc");
    return lua_return_int(L, bank_ref(as_char(record))->balance());
}

int get_position(lua_State* L, void* record)
{
    return push_text(L, position_table.names_of(false, as_char(record)->position));
}
// Writes the position field and nothing else: a fight in progress, the furniture used and any
// waiting time are left alone, so a script that needs those changed has to do it separately.
int set_position(lua_State* L, void* record)
{
    const int64_t value = lua_arg_flag(L, 1, position_table);
    if (value < 0)
        lua_script_error(L, "Char.set_position(): incorrect position");
    as_char(record)->position = int(value);
    return 0;
}

// The counter sits in the character record itself, so a mobile has the field too; the check makes
// it a property of players only.
int get_trains(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.trains(): char is non pc");
    return lua_return_int(L, as_char(record)->train);
}
int set_trains(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.set_trains(): char is non pc");
    as_char(record)->train = int_in(L, 0, INT_MAX, "Char.set_trains(): value must be non-negative");
    return 0;
}
int get_practices(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.practices(): char is non pc");
    return lua_return_int(L, as_char(record)->practice);
}
int set_practices(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.set_practices(): char is non pc");
    as_char(record)->practice = int_in(L, 0, INT_MAX, "Char.set_practices(): value must be non-negative");
    return 0;
}

int get_carry_weight_percent(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    // Coins weigh too: 5 gold or 20 silver make one unit, each rounded down on its own. With 100
    // carried, 52 gold and 30 silver this is 100 + 10 + 1 = 111. The sum is 64 bits wide so that
    // full purses cannot overflow it.
    const int64_t carried = int64_t(ch->carry_weight) + ch->gold / 5 + ch->silver / 20;
    const int limit = carry_weight_limit(ch);
    // Continuing that example, a limit of 300 gives 11100 / 300 = 37. A limit of 0 reads as 0
    // percent instead of dividing by zero, and an overloaded character reads above 100.
    return lua_return_int(L, limit ? carried * 100 / limit : 0);
}
int get_carry_num_percent(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    return lua_return_int(L, percent(ch->carry_number, carry_count_limit(ch)));
}

// ---------------------------------------------------------------------------
// Statistics and rolls.

int get_svs(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->saving_throw); }
int set_svs(lua_State* L, void* record)
{
    as_char(record)->saving_throw = int_in(L, -1000, 1000, "Char.set_svs(): value must be in range -1000..1000");
    return 0;
}
int get_align(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->alignment); }
// Goes through change_alignment instead of writing the field as set_svs does, so whatever that
// method attaches to a change also happens for scripts.
int set_align(lua_State* L, void* record)
{
    as_char(record)->change_alignment(int_in(L, -1000, 1000, "Char.set_align(): value must be in range -1000..1000"));
    return 0;
}

// Reads the permanent statistic, so temporary changes that are kept elsewhere do not show in it.
template <int Stat>
int get_stat(lua_State* L, void* record)
{
    return lua_return_int(L, as_char(record)->perm_stat[Stat]);
}
template <int Stat>
int set_stat(lua_State* L, void* record)
{
    // Follows the numeric order of the STAT_ constants, with intellect and wisdom before
    // dexterity, which is not the order of the property table. The template argument picks the
    // text, so the two orders must not be mixed.
    static const char* const errors[MAX_STATS] = {
        "Char.set_strength(): value out of range", "Char.set_intellect(): value out of range",
        "Char.set_wisdom(): value out of range", "Char.set_dexterity(): value out of range",
        "Char.set_constitution(): value out of range"};
    CHAR_DATA* ch = as_char(record);
    // The ceiling is asked for this character and this statistic at the time of the call, so the
    // same number can be accepted for one character and refused for another. The floor is 3 for
    // everyone.
    ch->perm_stat[Stat] = int_in(L, 3, stat_limit(ch, Stat), errors[Stat]);
    return 0;
}

int get_hitroll(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->hitroll); }
// Changes the working value alone; perm_hitroll has its own setter and neither updates the other,
// unlike the point maxima, where one assignment moves both. Damroll works in the same way.
int set_hitroll(lua_State* L, void* record)
{
    as_char(record)->hitroll = int_in(L, 1, 1000, "Char.set_hitroll(): value must be in range 1..1000");
    return 0;
}
int get_damroll(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->damroll); }
int set_damroll(lua_State* L, void* record)
{
    as_char(record)->damroll = int_in(L, 1, 1000, "Char.set_damroll(): value must be in range 1..1000");
    return 0;
}
int get_perm_hitroll(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->perm_hitroll); }
int set_perm_hitroll(lua_State* L, void* record)
{
    as_char(record)->perm_hitroll = int_in(L, 1, 1000, "Char.set_perm_hitroll(): value must be in range 1..1000");
    return 0;
}
int get_perm_damroll(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->perm_damroll); }
int set_perm_damroll(lua_State* L, void* record)
{
    as_char(record)->perm_damroll = int_in(L, 1, 1000, "Char.set_perm_damroll(): value must be in range 1..1000");
    return 0;
}

int get_size(lua_State* L, void* record) { return push_text(L, size_table.names_of(false, as_char(record)->size)); }

int get_wimpy(lua_State* L, void* record) { return lua_return_int(L, as_char(record)->wimpy); }
// The limit is the maximum of hit points at this moment. A later cut of max_hit does not lower
// wimpy, and with a maximum below 1 every value is refused.
int set_wimpy(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    ch->wimpy = int_in(L, 1, ch->max_hit, "Char.set_wimpy(): value out of range");
    return 0;
}

// ---------------------------------------------------------------------------
// Texts and the player's record.

int get_title(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.title(): char is non pc");
    return lua_return_text_or_nil(L, as_char(record)->pcdata->title);
}
// Nil or a missing value clears the title, since luaL_optstring turns both into an empty string.
// The title is replaced through replace_string because it is not a std::string that could be
// assigned directly, as the description is.
int set_title(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.set_title(): char is non pc");
    replace_string(as_char(record)->pcdata->title, luaL_optstring(L, 1, ""));
    return 0;
}

int get_true_sex(lua_State* L, void* record)
{
    return push_text(L, sex_table.names_of(false, uint64_t(int64_t(as_char(record)->true_sex))));
}
int set_true_sex(lua_State* L, void* record)
{
    const int64_t value = lua_arg_flag(L, 1, sex_table);
    if (value < 0)
        lua_script_error(L, "Char.set_true_sex(): incorrect sex");
    as_char(record)->true_sex = int(value);
    return 0;
}

// The reverse of guarding. It is found by searching, so reading it costs a walk through the
// characters in the game.
int get_guarded_by(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    need_pc(L, ch, "Char.guarded_by(): char is non pc");
    CHAR_DATA* guard = nullptr;
    // Stops at the first match, so with several guards the one nearest the head of the list is
    // returned. Records no longer valid are passed over, and without a match the result is an
    // empty link.
    for (CHAR_DATA* other = char_list; other && !guard; other = other->next)
        if (other->guarding == ch && other->valid)
            guard = other;
    return push_char(L, guard);
}

int get_descr(lua_State* L, void* record) { return push_text(L, as_char(record)->description.c_str()); }
// Nil empties the description, and the getter then reads an empty string, not nil. The short and
// long descriptions are stricter and refuse nil.
int set_descr(lua_State* L, void* record)
{
    as_char(record)->description = luaL_optstring(L, 1, "");
    return 0;
}

int get_qpoints(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.qpoints(): char is non pc");
    return lua_return_int(L, as_char(record)->pcdata->quest_points);
}
// Has no range of its own, so a negative balance is accepted; numbers too large for the field are
// cut to its limits.
int set_qpoints(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.set_qpoints(): char is non pc");
    as_char(record)->pcdata->quest_points = any_int(L);
    return 0;
}

int get_ethos(lua_State* L, void* record)
{
    static const char* const names[] = {"Unknown", "Lawful", "Neutral", "Chaotic"};
    need_pc(L, as_char(record), "Char.ethos(): char is non pc");
    // The clamp keeps the index inside the four names: a stored 7 reads as "Chaotic" and -1 as
    // "Unknown".
    return push_text(L, names[std::clamp(as_char(record)->pcdata->ethos, 0, 3)]);
}
int get_marryed(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.marryed(): char is non pc");
    return lua_return_text_or_nil(L, as_char(record)->pcdata->spouse.c_str());
}
int get_last_level(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.last_level(): char is non pc");
    return lua_return_int(L, as_char(record)->pcdata->last_level_hours);
}
int get_last_divorce(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.last_divorce(): char is non pc");
    return lua_return_int(L, as_char(record)->pcdata->last_divorce);
}
int get_pc_killed(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.pc_killed(): char is non pc");
    return lua_return_int(L, as_char(record)->pcdata->stats[0]);
}
int get_pc_death(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.pc_death(): char is non pc");
    return lua_return_int(L, as_char(record)->pcdata->stats[1]);
}
int get_incarnations(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.incarnations(): char is non pc");
    return lua_return_int(L, as_char(record)->pcdata->incarnations);
}
// The list is derived, not recorded: a player with 2 incarnations gets the first two names of
// class_table, whatever class he has now. Each name is followed by a space, the last one included,
// and zero incarnations give an empty string.
int get_all_classes(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.all_classes(): char is non pc");
    // A stored count above the number of classes would run past the end of class_table, and a
    // negative one is treated as 0.
    const int count = std::clamp(as_char(record)->pcdata->incarnations, 0, CLASS_COUNT);
    luaL_Buffer names;
    // While the buffer is open Lua may keep parts of it on the stack, so nothing else may be
    // pushed or popped before luaL_pushresult.
    luaL_buffinit(L, &names);
    for (int i = 0; i < count; ++i) {
        luaL_addstring(&names, class_table[i].name);
        luaL_addchar(&names, ' ');
    }
    luaL_pushresult(&names);
    return 1;
}

// Anything that is not a player reads as "mobile" instead of raising an error, so a script may ask
// this of any character. A player whose class number lies outside the table reads as nil.
int get_current_class(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    if (!is_player(ch))
        return push_text(L, "mobile");
    const int index = ch->pcdata->char_class;
    return push_text(L, index >= 0 && index < CLASS_COUNT ? class_table[index].name : nullptr);
}
// Only the class number changes; level, statistics and incarnations stay. The name is looked up
// first, so an unknown one leaves the old class in place.
int set_current_class(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const char* name = luaL_checkstring(L, 1);
    need_pc(L, ch, "Char.set_current_class(): class set players only");
    const int index = class_index(name);
    if (index < 0)
        lua_script_error(L, "Char.set_current_class(): incorrect class name");
    ch->pcdata->char_class = index;
    return 0;
}

int get_short_descr(lua_State* L, void* record) { return push_text(L, as_char(record)->short_descr); }
int set_short_descr(lua_State* L, void* record)
{
    as_char(record)->set_short_descr(luaL_checkstring(L, 1));
    return 0;
}
int get_long_descr(lua_State* L, void* record) { return push_text(L, as_char(record)->long_descr); }
int set_long_descr(lua_State* L, void* record)
{
    as_char(record)->set_long_descr(luaL_checkstring(L, 1));
    return 0;
}

// ---------------------------------------------------------------------------
// Mobiles.

int get_dam_type(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    need_npc(L, ch, "Char.dam_type(): char is pc");
    // A number outside the table falls back to entry 0, so the lookup below stays within
    // attack_table.
    const int type = ch->attack_type >= 0 && ch->attack_type < ATTACK_TYPE_COUNT ? ch->attack_type : 0;
    char noun[GRAM_TEXT_SIZE];
    // The noun is put into the form chosen by '1' in a local buffer, so the script gets a finished
    // word and not the raw table entry. That is safe to return because push_text has it copied.
    return push_text(L, gram_string(noun, attack_table[type].noun, '1'));
}
int set_dam_type(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    need_npc(L, ch, "Char.set_dam_type(): char is pc");
    ch->attack_type = attack_type_index(luaL_checkstring(L, 1));
    return 0;
}
int get_home(lua_State* L, void* record)
{
    need_npc(L, as_char(record), "Char.home(): char is pc");
    return lua_return_int(L, as_char(record)->home_vnum);
}
int set_home(lua_State* L, void* record)
{
    need_npc(L, as_char(record), "Char.set_home(): char is pc");
    as_char(record)->home_vnum = int_in(L, 1, INT_MAX, "Char.set_home(): invalid value");
    return 0;
}
// A mobile without a prototype has no area to report, and a null area is passed on for it. Players
// are refused, since only mobiles are looked up through a prototype here.
int get_zone(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    need_npc(L, ch, "Char.zone(): char is pc");
    lua_push_area(L, ch->prototype ? ch->prototype->area : nullptr);
    return 1;
}
// Answers 0 for players and for mobiles without a prototype, where zone raises an error for
// players. Scripts can therefore use it on any character to tell them apart.
int get_vnum(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    return lua_return_int(L, ch->is_npc() && ch->prototype ? ch->prototype->vnum : 0);
}

int get_on_obj(lua_State* L, void* record)
{
    lua_push_obj(L, as_char(record)->on);
    return 1;
}
// Anything but a live Obj handle takes the character off its furniture.
int set_on_obj(lua_State* L, void* record)
{
    as_char(record)->on = lua_check_obj(L, 1, nullptr);
    return 0;
}

// ---------------------------------------------------------------------------
// Superclass, facet, player killing.

int get_superclass(lua_State* L, void* record)
{
    const SUPERCLASS_TYPE* row = get_char_class(as_char(record));
    return push_text(L, row ? row->name : "none");
}
// Names are compared with case, so "None" is not the word that clears the superclass. The value is
// matched against superclass_table only after that word has been ruled out.
int set_superclass(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    if (ch->is_npc())
        lua_script_error(L, "Char.set_superclass: ch is npc");
    const char* name = luaL_checkstring(L, 1);
    if (!strcmp(name, "none")) {
        set_char_class(ch, 0, 0);
        return 0;
    }
    for (const SUPERCLASS_TYPE& row : superclass_table)
        if (!strcmp(name, row.name)) {
            // The name selects a row, and the upper 32 bits of its marker are what set_char_class
            // receives: a marker of 0x500000000 is passed as 5. The shift must match the way that
            // function reads its last argument.
            set_char_class(ch, 0, row.marker >> 32);
            return 0;
        }
    // Reached when no row matched. There is no return after it, so the function relies on the
    // error call not coming back.
    lua_script_error(L, "Char.set_superclass: unknown SC");
}

// A row's position is the number kept in pcdata->facet: healer is 0, exorcist 1, inquisitor 2.
// Inserting or reordering rows changes what the numbers already held by players mean; new rows
// belong at the end.
struct FacetRow {
    const char* name;
    const char* rus_name;
    int64_t mask; // the superclass marks that may take it
};
constexpr FacetRow facet_table[] = {
    {"healer", "целитель", ACT_PALADIN},
    {"exorcist", "экзорцист", ACT_PALADIN},
    {"inquisitor", "инквизитор", ACT_PALADIN},
};
// Lies below the first table index, so the range test in get_facet reads it as "none" without a
// special case.
constexpr int FACET_NONE = -1;

// Mobiles and numbers outside the table read as "none" rather than as an error, so the property
// may be read on any character.
int get_facet(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const int facet = is_player(ch) ? ch->pcdata->facet : FACET_NONE;
    return push_text(L, facet >= 0 && facet < int(std::size(facet_table)) ? facet_table[facet].name : "none");
}
int set_facet(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    if (!is_player(ch))
        lua_script_error(L, "Char.set_facet: ch is npc");
    const char* name = luaL_checkstring(L, 1);
    if (!strcmp(name, "none")) {
        ch->pcdata->facet = FACET_NONE;
        return 0;
    }
    for (const FacetRow& row : facet_table)
        if (!strcmp(name, row.name)) {
            // One shared bit is enough, so a mask may name several superclasses. The test runs
            // only for a row whose name matched, which lets an unknown name and an unsuitable
            // superclass give different errors.
            if (!(ch->act & row.mask))
                lua_script_error(L, "Char.set_facet: char has a different sc");
            // The distance from the start of the table gives the row's index; this needs row to be
            // a reference into facet_table and not a copy.
            ch->pcdata->facet = int(&row - facet_table);
            return 0;
        }
    lua_script_error(L, "Char.set_facet: unknown facet");
}

int get_pkstatus(lua_State* L, void* record)
{
    need_pc(L, as_char(record), "Char.pkstatus(): char is non pc");
    return lua_return_int(L, as_char(record)->pcdata->pk_status);
}
// Accepts a number from 0 to 3 or one of the names in any case, so 3 and "pk_red" store the same
// status. The getter answers with the number in both cases.
int set_pkstatus(lua_State* L, void* record)
{
    static const char* const names[] = {"PK_NONE", "PK_GREEN", "PK_YELLOW", "PK_RED"};
    CHAR_DATA* ch = as_char(record);
    need_pc(L, ch, "Char.pkstatus(): char is non pc");
    // Branches on the real type, because Lua would otherwise convert freely between numbers and
    // strings. The text "2" is therefore compared with the names and refused, while the number 2
    // is accepted.
    switch (lua_type(L, 1)) {
    case LUA_TNUMBER:
        ch->pcdata->pk_status = int_in(L, 0, 3, "Char.pkstatus(): value out range (0-3)");
        return 0;
    case LUA_TSTRING:
        // The position in names is the status itself, so the order of that array must follow the
        // numbers 0 to 3.
        for (int i = 0; i < int(std::size(names)); ++i)
            if (!strcasecmp(lua_tostring(L, 1), names[i])) {
                ch->pcdata->pk_status = i;
                return 0;
            }
        lua_script_error(L, "Char.pkstatus(): invalid value type (string)");
    default:
        lua_script_error(L, "Char.pkstatus(): invalid value type (not integer and not string)");
    }
}

} // namespace

// In name-table order: read-only properties carry lua_setter_bug.
const LuaMemberEntry lua_char_properties[LUA_CHAR_PROPERTY_COUNT] = {
    {"next_player", get_next_player, lua_setter_bug},
    {"carrying", get_carrying, lua_setter_bug},
    {"next_in_room", get_next_in_room, lua_setter_bug},
    {"master", get_master, lua_setter_bug},
    {"leader", get_leader, lua_setter_bug},
    {"fighting", get_fighting, lua_setter_bug},
    {"last_social", get_last_social, lua_setter_bug},
    {"pet", get_pet, set_pet},
    {"mount_on", get_mount_on, lua_setter_bug},
    {"mount_by", get_mount_by, lua_setter_bug},
    {"hunting", get_hunting, lua_setter_bug},
    {"guarding", get_guarding, lua_setter_bug},
    {"room", get_room, lua_setter_bug},
    {"name", get_name, set_name},
    {"id", get_id, lua_setter_bug},
    {"last_fight_time", get_last_fight_time, set_last_fight_time},
    {"pumped", get_pumped, set_pumped},
    {"last_death_time", get_last_death_time, set_last_death_time},
    {"clan", get_clan, set_clan},
    {"clan_status", get_clan_status, set_clan_status},
    {"sex", get_sex, set_sex},
    {"race", get_race, set_race},
    {"level", get_level, set_level},
    {"played", get_played, set_played},
    {"wait", get_wait, set_wait},
    {"daze", get_daze, set_daze},
    {"timer", get_timer, set_timer},
    {"hit", get_hit, set_hit},
    {"max_hit", get_max_hit, set_max_hit},
    {"hit_percent", get_hit_percent, set_hit_percent},
    {"mana", get_mana, set_mana},
    {"max_mana", get_max_mana, set_max_mana},
    {"mana_percent", get_mana_percent, set_mana_percent},
    {"moves", get_moves, set_moves},
    {"max_moves", get_max_moves, set_max_moves},
    {"moves_percent", get_moves_percent, set_moves_percent},
    {"thirst", get_condition<COND_THIRST>, set_condition<COND_THIRST>},
    {"full", get_condition<COND_FULL>, set_condition<COND_FULL>},
    {"hunger", get_condition<COND_HUNGER>, set_condition<COND_HUNGER>},
    {"drunk", get_condition<COND_DRUNK>, set_condition<COND_DRUNK>},
    {"gold", get_gold, set_gold},
    {"silver", get_silver, set_silver},
    {"money", get_money, lua_setter_bug},
    {"position", get_position, set_position},
    {"trains", get_trains, set_trains},
    {"practices", get_practices, set_practices},
    {"carry_weight_percent", get_carry_weight_percent, lua_setter_bug},
    {"carry_num_percent", get_carry_num_percent, lua_setter_bug},
    {"svs", get_svs, set_svs},
    {"align", get_align, set_align},
    {"strength", get_stat<STAT_STR>, set_stat<STAT_STR>},
    {"wisdom", get_stat<STAT_WIS>, set_stat<STAT_WIS>},
    {"dexterity", get_stat<STAT_DEX>, set_stat<STAT_DEX>},
    {"intellect", get_stat<STAT_INT>, set_stat<STAT_INT>},
    {"constitution", get_stat<STAT_CON>, set_stat<STAT_CON>},
    {"hitroll", get_hitroll, set_hitroll},
    {"damroll", get_damroll, set_damroll},
    {"perm_hitroll", get_perm_hitroll, set_perm_hitroll},
    {"perm_damroll", get_perm_damroll, set_perm_damroll},
    {"size", get_size, lua_setter_bug},
    {"wimpy", get_wimpy, set_wimpy},
    {"title", get_title, set_title},
    {"true_sex", get_true_sex, set_true_sex},
    {"guarded_by", get_guarded_by, lua_setter_bug},
    {"descr", get_descr, set_descr},
    {"qpoints", get_qpoints, set_qpoints},
    {"ethos", get_ethos, lua_setter_bug},
    {"marryed", get_marryed, lua_setter_bug},
    {"last_level", get_last_level, lua_setter_bug},
    {"last_divorce", get_last_divorce, lua_setter_bug},
    {"pc_killed", get_pc_killed, lua_setter_bug},
    {"pc_death", get_pc_death, lua_setter_bug},
    {"incarnations", get_incarnations, lua_setter_bug},
    {"all_classes", get_all_classes, lua_setter_bug},
    {"current_class", get_current_class, set_current_class},
    {"short_descr", get_short_descr, set_short_descr},
    {"long_descr", get_long_descr, set_long_descr},
    {"dam_type", get_dam_type, set_dam_type},
    {"home", get_home, set_home},
    {"zone", get_zone, lua_setter_bug},
    {"vnum", get_vnum, lua_setter_bug},
    {"on_obj", get_on_obj, set_on_obj},
    {"superclass", get_superclass, set_superclass},
    {"facet", get_facet, set_facet},
    {"pkstatus", get_pkstatus, set_pkstatus},
};
