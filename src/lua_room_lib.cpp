// The Room and Area handles: a room's people, floor, exits and flags, its
// changes and the damage it deals; an area's names, calendar, weather,
// players, echo and the cloning of sets of rooms.
#include <cstring>
#include <lua.hpp>
#include <string>

#include "arguments.h"
#include "building.h"
#include "comm.h"
#include "db.h"
#include "druid.h"
#include "fight_damage.h"
#include "flags.h"
#include "hunt.h"
#include "labirint.h"
#include "lookup.h"
#include "lua_qev_lib.h"
#include "lua_var_lib.h"
#include "mem.h"
#include "random.h"
#include "tables.h"
#include "util.h"
#include "weather.h"

namespace {

// The cast checks nothing: it relies on these functions being listed in lua_room_members alone, so
// that the record handed over is a Room's. A function that uses as_room must not be put into
// another type's table.
ROOM_INDEX_DATA* as_room(void* record)
{
    return static_cast<ROOM_INDEX_DATA*>(record);
}

// The same bargain for the rows of lua_area_members: the record must come from an Area handle.
AREA_DATA* as_area(void* record)
{
    return static_cast<AREA_DATA*>(record);
}

int push_room(lua_State* L, ROOM_INDEX_DATA* room)
{
    lua_push_room(L, room);
    return 1;
}

// Player here means whatever is_npc() denies; the presence of a connection is not asked about. The
// area draw tests desc for that itself.
bool is_player(const CHAR_DATA* ch)
{
    return !ch->is_npc();
}

// Null covers both a direction without an exit and an exit that leads to no room, so callers need
// one test. The direction indexes the exit array unchecked and must be below MAX_DIRECTIONS.
ROOM_INDEX_DATA* exit_target(const ROOM_INDEX_DATA* room, int direction)
{
    const EXIT_DATA* exit = room->exit[direction];
    return exit ? exit->to_room : nullptr;
}

// ---------------------------------------------------------------------------
// Room properties.

int get_vnum(lua_State* L, void* record) { return lua_return_int(L, as_room(record)->vnum); }
// Hands out the head of the room's chain, the one linked through next_in_room, not a table of
// everybody present.
int get_people(lua_State* L, void* record)
{
    lua_push_char(L, as_room(record)->people);
    return 1;
}
int get_contents(lua_State* L, void* record)
{
    lua_push_obj(L, as_room(record)->contents);
    return 1;
}
int get_area(lua_State* L, void* record)
{
    lua_push_area(L, as_room(record)->area);
    return 1;
}
// A null name becomes an empty text, because lua_pushstring would push nil for null and scripts
// would have to test for it.
int get_name(lua_State* L, void* record)
{
    lua_pushstring(L, as_room(record)->name ? as_room(record)->name : "");
    return 1;
}
int get_descr(lua_State* L, void* record)
{
    lua_pushstring(L, as_room(record)->description.c_str());
    return 1;
}
int set_descr(lua_State* L, void* record)
{
    as_room(record)->description = String(luaL_checkstring(L, 1));
    return 0;
}
// The empty text reads as nil here, so a script that assigns "" to the owner gets nil back, not
// "".
int get_owner(lua_State* L, void* record) { return lua_return_text_or_nil(L, as_room(record)->owner_text.c_str()); }
int set_owner(lua_State* L, void* record)
{
    as_room(record)->owner_text = String(luaL_checkstring(L, 1));
    return 0;
}
int get_light(lua_State* L, void* record) { return lua_return_int(L, as_room(record)->light); }
// A sector value the table has no name for is reported as "inside", so the script receives a text
// in either case.
int get_sector(lua_State* L, void* record)
{
    const char* name = sector_table.names_of(false, uint64_t(as_room(record)->sector));
    lua_pushstring(L, name ? name : "inside");
    return 1;
}
int set_sector(lua_State* L, void* record)
{
    const int sector = sector_table.value_by_name(luaL_checkstring(L, 1));
    // The lookup answers -1 for an unknown name. The error is raised before the assignment, so a
    // bad name leaves the room's sector as it was.
    if (sector == -1)
        lua_script_error(L, "Room.set_sector(): bad sector");
    as_room(record)->sector = sector;
    return 0;
}
int get_arena(lua_State* L, void* record) { return lua_return_bool(L, as_room(record)->room_flags & ROOM_FREE_KILL); }
// The arena property is a view of the ROOM_FREE_KILL bit within room_flags; the other flags are
// left alone by both branches.
int set_arena(lua_State* L, void* record)
{
    // Only a real boolean is taken. Lua counts 0 as true and nil as false, so lua_toboolean alone
    // would turn room.arena = 0 into switching the arena on.
    if (!lua_isboolean(L, 1))
        lua_script_error(L, "Room.arena: setting parameter not BOOLEAN");
    ROOM_INDEX_DATA* room = as_room(record);
    if (lua_toboolean(L, 1))
        room->room_flags |= ROOM_FREE_KILL;
    else
        room->room_flags &= ~ROOM_FREE_KILL;
    return 0;
}
int get_heal_rate(lua_State* L, void* record) { return lua_return_int(L, as_room(record)->heal_rate); }
int set_heal_rate(lua_State* L, void* record)
{
    const lua_Integer rate = luaL_checkinteger(L, 1);
    // The range is tested on the wide Lua integer before it is narrowed: 4294967297 cast to a
    // 32-bit int first would pass as 1. Zero is allowed, and a rate above INT32_MAX ends in the
    // same error as a negative one.
    if (rate < 0 || rate > INT32_MAX)
        lua_script_error(L, "Room.set_heal_rate(): negative rate");
    as_room(record)->heal_rate = int(rate);
    return 0;
}
int get_mana_rate(lua_State* L, void* record) { return lua_return_int(L, as_room(record)->mana_rate); }
int set_mana_rate(lua_State* L, void* record)
{
    const lua_Integer rate = luaL_checkinteger(L, 1);
    // As for heal_rate, the check has to come before the cast to int, and a refused value leaves
    // the old rate in place.
    if (rate < 0 || rate > INT32_MAX)
        lua_script_error(L, "Room.set_mana_rate(): negative rate");
    as_room(record)->mana_rate = int(rate);
    return 0;
}
int get_clan(lua_State* L, void* record)
{
    const CLAN_DATA* clan = as_room(record)->clan;
    return lua_return_text_or_nil(L, clan ? clan->name : nullptr);
}
int set_clan(lua_State* L, void* record)
{
    // Nil and the empty text both mean no clan, so room.clan = nil clears the field. Only a
    // non-empty name is looked up, and an unknown one raises an error before the room is touched.
    const char* name = luaL_optstring(L, 1, "");
    CLAN_DATA* clan = nullptr;
    if (*name && !(clan = clan_by_name(name)))
        lua_script_error(L, "Room.set_clan(): bad clan name");
    as_room(record)->clan = clan;
    return 0;
}
int get_graffiti(lua_State* L, void* record)
{
    return lua_return_text_or_nil(L, as_room(record)->temp_description.c_str());
}
// One walk serves three properties. players is 1 to count players, 0 to count the others and
// negative to count everyone: with two players and three NPCs present the answers are 2, 3 and 5.
int count_people(lua_State* L, void* record, int players)
{
    int count = 0;
    for (CHAR_DATA* ch = as_room(record)->people; ch; ch = ch->next_in_room)
        if (players < 0 || is_player(ch) == (players == 1))
            ++count;
    return lua_return_int(L, count);
}
int get_players(lua_State* L, void* record) { return count_people(L, record, 1); }
int get_npcs(lua_State* L, void* record) { return count_people(L, record, 0); }
int get_chars(lua_State* L, void* record) { return count_people(L, record, -1); }
// The numbers in these six getters are indexes into the room's exit array: 0 north, 1 east, 2
// south, 3 west, 4 up, 5 down. The rows of lua_room_members list the names in another order, so
// the row's place must not be used as the direction.
int get_north(lua_State* L, void* record) { return push_room(L, exit_target(as_room(record), 0)); }
int get_east(lua_State* L, void* record) { return push_room(L, exit_target(as_room(record), 1)); }
int get_south(lua_State* L, void* record) { return push_room(L, exit_target(as_room(record), 2)); }
int get_west(lua_State* L, void* record) { return push_room(L, exit_target(as_room(record), 3)); }
int get_up(lua_State* L, void* record) { return push_room(L, exit_target(as_room(record), 4)); }
int get_down(lua_State* L, void* record) { return push_room(L, exit_target(as_room(record), 5)); }
// Together with the Area property rooms, which gives the head of the chain, this lets a script
// walk through an area's rooms one by one.
int get_next(lua_State* L, void* record) { return push_room(L, as_room(record)->next_in_area); }

// ---------------------------------------------------------------------------
// Room methods.

int set_graffiti(lua_State* L, void* record)
{
    // Called without a text, or with an empty one, the method wipes the graffiti with its author,
    // timer and strength, and the two numbers are not asked for. With a text, arguments 2 and 3
    // are required integers: the timer and the strength.
    ROOM_INDEX_DATA* room = as_room(record);
    const char* text = luaL_optstring(L, 1, "");
    if (!*text) {
        room->temp_description = String();
        room->temp_description_author = String();
        room->temp_description_timer = room->graffiti_strength = 0;
        return 0;
    }
    // The text is taken before its numbers are read.
    room->temp_description = String(text);
    room->temp_description_timer = int(luaL_checkinteger(L, 2));
    room->graffiti_strength = int(luaL_checkinteger(L, 3));
    return 0;
}
int echo(lua_State* L, void* record)
{
    // The line end is added here, so scripts pass the bare text. NPCs in the room are skipped.
    std::string text = luaL_checkstring(L, 1);
    text += "\r\n";
    for (CHAR_DATA* ch = as_room(record)->people; ch; ch = ch->next_in_room)
        if (is_player(ch))
            write_to_char(text.c_str(), ch);
    return 0;
}
// The direction of a random exit that leads somewhere, or -1.
int random_direction_of(ROOM_INDEX_DATA* room)
{
    // Two passes give each usable exit the same chance: the first counts them, the second walks to
    // the one picked. With exits north, south and down, count is 3; a pick of 2 drops to 1 at
    // north and to 0 at south, so 2 is returned.
    int count = 0;
    for (int direction = 0; direction < MAX_DIRECTIONS; ++direction)
        if (exit_target(room, direction))
            ++count;
    if (!count)
        return -1;
    int pick = number_range(1, count);
    // The order of the condition matters: pick must go down only for directions that lead
    // somewhere, otherwise closed-off directions would use up the count.
    for (int direction = 0; direction < MAX_DIRECTIONS; ++direction)
        if (exit_target(room, direction) && --pick == 0)
            return direction;
    return -1;
}
int random_exit(lua_State* L, void* record)
{
    // The draw is made anew on each call, so random_exit and random_direction called one after the
    // other may speak of different exits. A script that needs both should ask for the direction
    // and then look up its exit.
    const int direction = random_direction_of(as_room(record));
    return push_room(L, direction < 0 ? nullptr : exit_target(as_room(record), direction));
}
int random_direction(lua_State* L, void* record)
{
    const int direction = random_direction_of(as_room(record));
    return lua_return_text_or_nil(L, direction < 0 ? nullptr : direction_names[direction]);
}
int exit_m(lua_State* L, void* record)
{
    ROOM_INDEX_DATA* room = as_room(record);
    const char* word = luaL_checkstring(L, 1);
    int direction = -1;
    // The loop stops at the first name that prefix_differs accepts, so when a word fits several
    // directions the earliest in direction_names wins. change_exit is stricter and compares the
    // whole name.
    for (int d = 0; d < DIRECTION_COUNT && direction < 0; ++d)
        if (!prefix_differs(word, direction_names[d]))
            direction = d;
    if (direction < 0)
        lua_script_error(L, "Room.exit(): bad direction");
    EXIT_DATA* exit = room->exit[direction];
    // With the direction alone the method answers with the neighbouring room. A second argument
    // turns it into a flag query, and a third into a flag change.
    if (lua_isnone(L, 2)) {
        return push_room(L, exit ? exit->to_room : nullptr);
    }
    // The flag name and the type of the third argument are checked before the missing exit is
    // considered, so a misspelt flag raises an error even where there is no exit, instead of
    // hiding behind nil.
    const int64_t bits = lua_arg_flag(L, 2, exit_flag_table);
    if (bits == -1)
        lua_script_error(L, "Room.exit(): bad exit_flag");
    // Only a truly absent argument means a plain query. An explicit nil counts as given and fails
    // the boolean check, so a script cannot clear a flag by passing an unset variable.
    const bool set_given = !lua_isnone(L, 3);
    if (set_given && !lua_isboolean(L, 3))
        luaL_checktype(L, 3, LUA_TBOOLEAN);
    if (!exit) {
        lua_pushnil(L);
        return 1;
    }
    // Read before the change, so a call that sets or clears the flag returns the state it had
    // until then.
    const bool was = exit->exit_info & bits;
    if (set_given) {
        // Only the low 32 bits of the flag value are written to the exit: a value of 0x100000002
        // would change just bit 0x2. The query above tests the full value.
        const int64_t low = bits & 0xFFFFFFFF;
        if (lua_toboolean(L, 3))
            exit->exit_info |= low;
        else
            exit->exit_info &= ~low;
        // Called only when a flag was written, not for a plain query. The other methods here that
        // alter exits, change_exit and clone_rooms, make the same call once their links are done.
        room_graph_changed();
    }
    return lua_return_bool(L, was);
}
int create_mobile_m(lua_State* L, void* record)
{
    // An unknown vnum gives nil, so a script can test for it; create_object raises an error in the
    // same case.
    MOB_INDEX_DATA* proto = get_mob_index(int(luaL_checkinteger(L, 1)));
    if (!proto) {
        lua_pushnil(L);
        return 1;
    }
    CHAR_DATA* mobile = create_mobile(proto);
    // The mobile is placed before INIT runs, so the handler already finds it in the room.
    mobile->put_in_room(as_room(record), false);
    if (mobile->valid && mobile->events)
        mobile->events->RunChar("INIT", mobile);
    // The INIT handler is script code and may have done away with its own mobile. valid is
    // therefore read again, and a dead one is not handed out as a handle.
    lua_push_char(L, mobile->valid ? mobile : nullptr);
    return 1;
}
int create_object_m(lua_State* L, void* record)
{
    OBJ_INDEX_DATA* proto = get_obj_index(int(luaL_checkinteger(L, 1)));
    if (!proto)
        lua_script_error(L, "Room.create_object(): bad vnum");
    OBJ_DATA* obj = create_object(proto, 0, true);
    // Same order as for a mobile: into the room, then INIT, then a second look at valid, since the
    // handler may have destroyed the object.
    obj->into_room(as_room(record));
    if (obj->valid && obj->events)
        obj->events->RunObj("INIT", obj);
    lua_push_obj(L, obj->valid ? obj : nullptr);
    return 1;
}
int random_char(lua_State* L, void* record)
{
    const char* kind = luaL_optstring(L, 1, "char");
    if (text_differs(kind, "char") && text_differs(kind, "player") && text_differs(kind, "npc"))
        lua_script_error(L, "Room.random_char(): invalid target, need char/player/npc");
    // Selection reads the first letter as written.
    auto selected = [kind](const CHAR_DATA* ch) {
        return kind[0] == 'c' || (kind[0] == 'p' && is_player(ch)) || (kind[0] == 'n' && !is_player(ch));
    };
    int count = 0;
    for (CHAR_DATA* ch = as_room(record)->people; ch; ch = ch->next_in_room)
        if (selected(ch))
            ++count;
    CHAR_DATA* found = nullptr;
    // With nobody to choose from, number_range is not called and found stays null.
    if (count) {
        int pick = number_range(1, count);
        for (CHAR_DATA* ch = as_room(record)->people; ch && !found; ch = ch->next_in_room)
            if (selected(ch) && --pick == 0)
                found = ch;
    }
    lua_push_char(L, found);
    return 1;
}
int has_flag(lua_State* L, void* record)
{
    const int64_t bits = lua_arg_flag(L, 1, room_flag_table);
    if (bits == -1)
        lua_script_error(L, "Room.has_flag(): bad flag name");
    // The masked flags are converted to bool, not to a narrower integer, so a flag in the upper
    // half of a 64-bit value still reads as true.
    return lua_return_bool(L, as_room(record)->room_flags & bits);
}
int set_flag(lua_State* L, void* record)
{
    const int64_t bits = lua_arg_flag(L, 1, room_flag_table);
    if (bits == -1)
        lua_script_error(L, "Room.set_flag(): bad flag name");
    ROOM_INDEX_DATA* room = as_room(record);
    // The second argument is an integer and defaults to 1: set_flag(name) sets, set_flag(name, 0)
    // clears. A boolean there is refused by luaL_optinteger with an argument error.
    if (luaL_optinteger(L, 2, 1))
        room->room_flags |= bits;
    else
        room->room_flags &= ~bits;
    return 0;
}
int get_extra_descr(lua_State* L, void* record) { return lua_get_extra_descr(L, as_room(record)->extra_descr); }
// The list is passed by reference here and in the removal, as the head pointer itself may have to
// change; the getter needs just its value.
int set_extra_descr(lua_State* L, void* record) { return lua_set_extra_descr(L, as_room(record)->extra_descr); }
int remove_extra_descr(lua_State* L, void* record) { return lua_remove_extra_descr(L, as_room(record)->extra_descr); }
int get_char(lua_State* L, void* record)
{
    ROOM_INDEX_DATA* room = as_room(record);
    // n is the ordinal of the wanted match and is counted down by whichever branch is taken. Left
    // out it is 1, and zero or a negative number also selects the first match.
    lua_Integer n = luaL_optinteger(L, 2, 1);
    if (lua_isnoneornil(L, 1)) {
        // An explicit nil means anybody, so get_char(nil, 2) gives the second character in the
        // room. A call without arguments goes to luaL_checkstring just to raise the standard
        // argument error.
        if (lua_isnone(L, 1))
            luaL_checkstring(L, 1);
        for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room)
            if (--n <= 0)
                return lua_push_char(L, ch), 1;
        lua_pushnil(L);
        return 1;
    }
    if (lua_type(L, 1) == LUA_TNUMBER) {
        const int vnum = int(lua_tointeger(L, 1));
        for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room) {
            // Vnum 0 stands for players: get_char(0, 2) is the second player in the room. Any
            // other number matches NPCs of that prototype, and the prototype is tested for null
            // first.
            const bool match = vnum ? ch->is_npc() && ch->prototype && ch->prototype->vnum == vnum : is_player(ch);
            if (match && --n <= 0)
                return lua_push_char(L, ch), 1;
        }
        lua_pushnil(L);
        return 1;
    }
    // The word is copied because parse is handed a writable buffer, and a string that Lua owns
    // must not be modified.
    std::string text = luaL_checkstring(L, 1);
    TargetSpec target;
    target.parse(nullptr, text.data(), 0, '1');
    if (!target.name[0] || !target.usable) {
        lua_pushnil(L);
        return 1;
    }
    // Each character is tried against the word afresh: a match uses up the
    // word's own count.
    for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room) {
        TargetSpec probe = target;
        if (probe.matches(nullptr, nullptr, ch) && --n <= 0)
            return lua_push_char(L, ch), 1;
    }
    lua_pushnil(L);
    return 1;
}
int damage(lua_State* L, void* record)
{
    ROOM_INDEX_DATA* room = as_room(record);
    // The scope opens with the default noun before the arguments are read and has to live until
    // the last blow is dealt. The static setters below replace its noun and sex when arguments 4
    // and 5 are given as texts.
    DamageMessageScope scope(false, "удар||а|у||ом|е", 1);
    const int amount = int(luaL_checkinteger(L, 1));
    const int kind = damage_type_table.index_by_name(luaL_checkstring(L, 2));
    // Index 0 is refused along with the lookup's failure, so a damage type must sit at row 1 or
    // later to be accepted.
    if (kind <= 0)
        lua_script_error(L, "Room.damage(): unknown damage type");
    // The exact type is tested because lua_isstring would accept numbers too. Anything but a text
    // leaves the default noun in force.
    if (lua_type(L, 4) == LUA_TSTRING)
        DamageMessageScope::set_noun(lua_tostring(L, 4));
    if (lua_type(L, 5) == LUA_TSTRING) {
        const int sex = sex_table.value_by_name(lua_tostring(L, 5));
        if (sex < 0)
            lua_script_error(L, "Room.damage(): unknown sex");
        DamageMessageScope::set_noun_sex(sex);
    }
    // A Char as the third argument limits the damage to that one. The victim need not stand in
    // this room: the safe and prison flags are read from the room it is in. A dead handle raises
    // an error, so it does not fall through to striking everyone.
    if (lua_is_char(L, 3)) {
        CHAR_DATA* victim = lua_check_char(L, 3, nullptr);
        if (!victim)
            lua_script_error(L, "Calling method/property %s of nil object", "damage");
        const bool may = victim->valid && victim->position != POS_DEAD && victim->in_room &&
                         !(victim->in_room->room_flags & (ROOM_SAFE | ROOM_PRISON));
        return lua_return_bool(L, may && deal_damage(victim, victim, amount, 1000, kind, 1, 0));
    }
    // The people are gathered first because a blow can kill or move characters, which would break
    // a walk along next_in_room.
    Vector<CHAR_DATA*> people;
    for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room)
        people.push_back(ch);
    bool dealt = false;
    // Each one is checked again when its turn comes. If the first death leads to the second
    // character being moved elsewhere, that one is passed over. The answer is true if at least one
    // blow was dealt.
    for (CHAR_DATA* ch : people)
        if (ch->valid && ch->in_room == room && deal_damage(ch, ch, amount, 1000, kind, 1, 0))
            dealt = true;
    return lua_return_bool(L, dealt);
}
int get_obj(lua_State* L, void* record)
{
    ROOM_INDEX_DATA* room = as_room(record);
    // The type of the value decides, not its look: 3001 searches by vnum, while the text "3001" is
    // matched against the keywords. The first fitting object on the floor is returned, and things
    // inside containers are not searched.
    const bool by_vnum = lua_type(L, 1) == LUA_TNUMBER;
    const int vnum = by_vnum ? int(lua_tointeger(L, 1)) : 0;
    const char* name = by_vnum ? nullptr : luaL_checkstring(L, 1);
    for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content) {
        if (by_vnum ? obj->prototype && obj->prototype->vnum == vnum : name_matches_keywords(name, obj->name)) {
            lua_push_obj(L, obj);
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}
int change_exit(lua_State* L, void* record)
{
    ROOM_INDEX_DATA* room = as_room(record);
    const char* word = luaL_checkstring(L, 1);
    int direction = -1;
    // The comparison is exact, case included, so abbreviations that exit() may take are refused
    // for this lasting change.
    for (int d = 0; d < DIRECTION_COUNT; ++d)
        if (!strcmp(word, direction_names[d]))
            direction = d;
    if (direction < 0)
        lua_script_error(L, "Room.change_exit(): unknown direction");
    const char* type = luaL_checkstring(L, 2);
    if (strcmp(type, "oneway") && strcmp(type, "twoway"))
        lua_script_error(L, "Room.change_exit(): unknown type");
    const bool one_way = !strcmp(type, "oneway");
    // A null target is a request to remove the exit. It results from vnum 0, a vnum without a
    // room, a missing or foreign value and a dead Room handle alike.
    ROOM_INDEX_DATA* to = nullptr;
    if (lua_type(L, 3) == LUA_TNUMBER) {
        const int vnum = int(lua_tointeger(L, 3));
        to = vnum ? get_room_index(vnum) : nullptr;
    } else {
        to = lua_check_room(L, 3, nullptr);
    }
    if (to) {
        link_rooms(room, direction, to, one_way);
    } else if (room->exit[direction]) {
        // A one-way exit goes alone.
        if (one_way && room->exit[direction])
            room->exit[direction]->exit_info |= EX_ONESIDE;
        unlink_exit(room, direction);
    }
    room_graph_changed();
    return 0;
}
int get_path(lua_State* L, void* record)
{
    ROOM_INDEX_DATA* to = nullptr;
    if (lua_type(L, 1) == LUA_TNUMBER) {
        const int vnum = int(lua_tointeger(L, 1));
        to = vnum ? get_room_index(vnum) : nullptr;
    } else if (!lua_isnoneornil(L, 1)) {
        to = lua_arg_room_handle(L, 1);
    }
    // Here a missing destination is an error, whichever way it arose: nothing given, vnum 0, an
    // unknown vnum or a dead handle.
    if (!to)
        lua_script_error(L, "Room.get_patch(): destination room is nil!");
    // The traveller is optional; a value that is no Char, or a dead handle, becomes null and the
    // path is worked out without one.
    CHAR_DATA* traveller = lua_check_char(L, 2, nullptr);
    bool option = true;
    // Left out, the option is true. Once anything is given it must be a boolean, and even an
    // explicit nil raises an error.
    if (!lua_isnone(L, 3)) {
        luaL_checktype(L, 3, LUA_TBOOLEAN);
        option = lua_toboolean(L, 3);
    }
    const std::string path = path_to_commands(traveller, as_room(record), to, option, false);
    lua_pushstring(L, path.c_str());
    return 1;
}
int is_magical_forest(lua_State* L, void* record)
{
    const FOREST_DATA* forest = as_room(record)->forest;
    // False both for a room without a forest record and for one whose forest is in state 4.
    return lua_return_bool(L, forest && forest->state != 4);
}

// ---------------------------------------------------------------------------
// Area.

int area_get_name(lua_State* L, void* record)
{
    AREA_DATA* area = as_area(record);
    char russian[4608];
    // The property yields two values: the plain name and then the one format_name makes. Lua
    // copies what it is given, so the local buffer may go when the function returns.
    lua_pushstring(L, area->name ? area->name : "");
    lua_pushstring(L, area->format_name(russian, '1', 1));
    return 2;
}
int area_get_resetmsg(lua_State* L, void* record)
{
    lua_pushstring(L, as_area(record)->reset_message ? as_area(record)->reset_message : "");
    return 1;
}
int area_set_resetmsg(lua_State* L, void* record)
{
    replace_string(as_area(record)->reset_message, luaL_checkstring(L, 1));
    return 0;
}
// The age is widened before the multiplication, so a large value cannot overflow an int. A stored
// age of 15 reads as 900.
int area_get_age(lua_State* L, void* record) { return lua_return_int(L, int64_t(as_area(record)->age) * 60); }
int area_get_players_count(lua_State* L, void* record) { return lua_return_int(L, as_area(record)->player_count); }
int area_get_levels(lua_State* L, void* record)
{
    lua_pushinteger(L, as_area(record)->min_level);
    lua_pushinteger(L, as_area(record)->max_level);
    return 2;
}
int area_get_next(lua_State* L, void* record)
{
    lua_push_area(L, as_area(record)->next);
    return 1;
}
int area_get_rooms(lua_State* L, void* record) { return push_room(L, as_area(record)->rooms); }
// The first room in the area's chain speaks for the whole area. Only an area without rooms falls
// back on its own climate, and after that on world_climate. The date, sky and sun getters all go
// through here and so agree on the source.
CLIMATE_DATA* area_climate(AREA_DATA* area)
{
    return area->rooms ? room_climate(area->rooms) : area->climate ? area->climate : &world_climate;
}
int area_get_date(lua_State* L, void* record)
{
    const CLIMATE_DATA* climate = area_climate(as_area(record));
    int day = 0, month = 0, year = 0, generation = 0, century = 0;
    climate->local_date(&day, &month, &year, &generation, &century);
    // The table is created with space for its six named fields, so filling it needs no regrowth.
    lua_createtable(L, 0, 6);
    const struct {
        const char* name;
        int value;
    } fields[] = {{"hour", climate->local_hour()}, {"day", day},         {"month", month},
                  {"year", year},                  {"gener", generation}, {"cent", century}};
    for (const auto& field : fields) {
        lua_pushinteger(L, field.value);
        // After the push the value is on top and the table just below it, at -2. lua_setfield
        // takes the value off, which leaves the table on top for the next round and finally as the
        // result.
        lua_setfield(L, -2, field.name);
    }
    return 1;
}
int area_get_sky(lua_State* L, void* record)
{
    const CLIMATE_DATA* climate = area_climate(as_area(record));
    // A climate without weather answers 0 without asking sky_state().
    return lua_return_int(L, climate->has_weather ? climate->sky_state() : 0);
}
int area_get_sun(lua_State* L, void* record)
{
    const CLIMATE_DATA* climate = area_climate(as_area(record));
    return lua_return_int(L, climate->has_weather ? climate->sunlight : SUN_UNKNOWN);
}
int area_vnums(lua_State* L, void* record)
{
    lua_pushinteger(L, as_area(record)->min_vnum);
    lua_pushinteger(L, as_area(record)->max_vnum);
    return 2;
}
// Players the draw counts: connected, of a stored trust of at most 101, in
// a room of the area.
bool drawn(const CHAR_DATA* ch, const AREA_DATA* area)
{
    return ch->desc && ch->trust <= 101 && ch->in_room && ch->in_room->area == area;
}
int area_get_random_pc(lua_State* L, void* record)
{
    AREA_DATA* area = as_area(record);
    int count = 0;
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (drawn(ch, area))
            ++count;
    int index = number_range(0, count);
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (drawn(ch, area) && index-- == 0)
            return lua_push_char(L, ch), 1;
    lua_pushnil(L);
    return 1;
}
// The constant is widened before the shift: 0x8 moved up by 32 is bit 35, which a 32-bit int
// cannot hold.
int area_is_clone(lua_State* L, void* record) { return lua_return_bool(L, as_area(record)->flags & (int64_t(0x8) << 32)); }
int area_has_flag(lua_State* L, void* record)
{
    const int64_t bits = lua_arg_flag(L, 1, area_flag_table);
    if (bits == -1)
        lua_script_error(L, "Area.has_flag(): bad flag name");
    return lua_return_bool(L, as_area(record)->flags & bits);
}
// Works in three stages: read the sources, make the clones, then join the clones to each other as
// their sources are joined. With a delta of 100, room 3001 is cloned as 3101.
int area_clone_rooms(lua_State* L, void* record)
{
    AREA_DATA* area = as_area(record);
    if (!lua_istable(L, 1))
        lua_script_error(L, "Area.clone_rooms(): parameter 1 (rooms) is not table");
    if (lua_type(L, 2) != LUA_TNUMBER)
        lua_script_error(L, "Area.clone_rooms(): parameter 2 (vnum_delta) is not number");
    const int delta = int(lua_tointeger(L, 2));
    // Every source is read and checked before any clone is made.
    Vector<ROOM_INDEX_DATA*> sources;
    // The raw length is used, so a __len metamethod has no say. A nil met on the way is neither a
    // number nor a handle and raises an argument error.
    const int length = int(lua_rawlen(L, 1));
    for (int i = 1; i <= length; ++i) {
        lua_rawgeti(L, 1, i);
        ROOM_INDEX_DATA* source = nullptr;
        if (lua_type(L, -1) == LUA_TNUMBER) {
            source = get_room_index(int(lua_tointeger(L, -1)));
            if (!source)
                lua_script_error(L, "Area.clone_rooms(): bad vnum or room source in table");
        } else {
            source = lua_arg_room_handle(L, lua_gettop(L));
            if (!source)
                lua_script_error(L, "Calling method/property %s of nil object", "clone_rooms");
        }
        // Each element is taken off again, otherwise a long table would fill the Lua stack, which
        // has a limited number of slots ready.
        lua_pop(L, 1);
        sources.push_back(source);
    }
    struct Pair {
        ROOM_INDEX_DATA* source;
        ROOM_INDEX_DATA* clone;
    };
    Vector<Pair> pairs;
    for (ROOM_INDEX_DATA* source : sources) {
        const int vnum = source->vnum + delta;
        // A number past the end of the source area's range is logged and skipped, and the
        // remaining rooms are still cloned. An exit leading to a skipped room gets no counterpart.
        if (source->area && vnum > source->area->max_vnum) {
            log_bug("Area.clone_rooms(): (from_room(%d) + vnum_delta) > area->max_vnum ", source->vnum);
            continue;
        }
        bool duplicate = false;
        for (const Pair& pair : pairs)
            duplicate = duplicate || pair.source == source;
        if (duplicate) {
            log_bug("Area.clone_rooms(): finded duplicate clone from room(%d)", source->vnum);
            continue;
        }
        ROOM_INDEX_DATA* clone = create_room_clone(area, source, vnum, false);
        if (!clone)
            log_bug("Area.clone_rooms(): cannot create clone from room(%d) to new room(%d)", source->vnum, vnum);
        // A failed clone is kept with a null pointer. That way a second mention of the same source
        // is reported as a duplicate and not tried again, while the linking below passes over it.
        pairs.push_back(Pair{source, clone});
    }
    // Linking waits until the clones exist, since an exit may lead to a room that comes later in
    // the list. If A and B lead to each other, cloning both joins the copies to one another, not
    // to the originals.
    for (const Pair& pair : pairs) {
        if (!pair.clone)
            continue;
        for (int direction = 0; direction < MAX_DIRECTIONS; ++direction) {
            EXIT_DATA* exit = pair.source->exit[direction];
            if (!exit || !exit->to_room)
                continue;
            // Only exits whose target is in the set are carried over; an exit to any other room is
            // left out of this linking. The one-sided mark of the source exit is passed on to
            // link_rooms.
            for (const Pair& target : pairs)
                if (target.source == exit->to_room && target.clone)
                    link_rooms(pair.clone, direction, target.clone, exit->exit_info & EX_ONESIDE);
        }
    }
    room_graph_changed();
    // True is returned even when some sources were skipped; those show up only in the log. Bad
    // arguments do not get this far, as they raise an error.
    lua_pushboolean(L, true);
    return 1;
}
int area_echo(lua_State* L, void* record)
{
    AREA_DATA* area = as_area(record);
    // The text is read first, so a bad argument raises an error even when the area is empty of
    // players.
    std::string text = luaL_checkstring(L, 1);
    text += "\r\n";
    bool any = false;
    for (CHAR_DATA* ch = player_list; ch && !any; ch = ch->next_player)
        any = ch->in_room && ch->in_room->area == area;
    if (!any)
        return 0;
    // Goes through the global player list and not room by room, so NPCs are not reached. A player
    // who is in no room is skipped.
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (ch->in_room && ch->in_room->area == area)
            write_to_char(text.c_str(), ch);
    return 0;
}

} // namespace

// The declaration gives the const array external linkage and fixes its size. The definition takes
// its size from its rows, so adding or dropping one without changing LUA_ROOM_MEMBER_COUNT fails
// to compile.
extern const LuaMemberEntry lua_room_members[LUA_ROOM_MEMBER_COUNT];
// Properties come first, methods after them with a null setter. graffiti is read-only as a
// property because writing it takes a timer and a strength as well, which the method set_graffiti
// accepts.
const LuaMemberEntry lua_room_members[] = {
    {"vnum", get_vnum, lua_setter_bug},
    {"people", get_people, lua_setter_bug},
    {"contents", get_contents, lua_setter_bug},
    {"area", get_area, lua_setter_bug},
    {"name", get_name, lua_setter_bug},
    {"descr", get_descr, set_descr},
    {"owner", get_owner, set_owner},
    {"light", get_light, lua_setter_bug},
    {"sector", get_sector, set_sector},
    {"arena", get_arena, set_arena},
    {"heal_rate", get_heal_rate, set_heal_rate},
    {"mana_rate", get_mana_rate, set_mana_rate},
    {"clan", get_clan, set_clan},
    {"graffiti", get_graffiti, lua_setter_bug},
    {"players", get_players, lua_setter_bug},
    {"npcs", get_npcs, lua_setter_bug},
    {"chars", get_chars, lua_setter_bug},
    {"north", get_north, lua_setter_bug},
    {"south", get_south, lua_setter_bug},
    {"west", get_west, lua_setter_bug},
    {"east", get_east, lua_setter_bug},
    {"up", get_up, lua_setter_bug},
    {"down", get_down, lua_setter_bug},
    {"next", get_next, lua_setter_bug},
    {"set_graffiti", set_graffiti, nullptr},
    {"echo", echo, nullptr},
    {"random_exit", random_exit, nullptr},
    {"random_direction", random_direction, nullptr},
    {"exit", exit_m, nullptr},
    {"create_mobile", create_mobile_m, nullptr},
    {"create_object", create_object_m, nullptr},
    {"random_char", random_char, nullptr},
    {"has_flag", has_flag, nullptr},
    {"set_flag", set_flag, nullptr},
    {"get_extra_descr", get_extra_descr, nullptr},
    {"set_extra_descr", set_extra_descr, nullptr},
    {"remove_extra_descr", remove_extra_descr, nullptr},
    {"get_char", get_char, nullptr},
    {"damage", damage, nullptr},
    {"get_obj", get_obj, nullptr},
    {"change_exit", change_exit, nullptr},
    {"get_path", get_path, nullptr},
    {"is_magical_forest", is_magical_forest, nullptr},
};

extern const LuaMemberEntry lua_area_members[LUA_AREA_MEMBER_COUNT];
// The row count is tied to LUA_AREA_MEMBER_COUNT in the same way. vnums is a method and must be
// called, while levels, which also yields a pair, is read as a property.
const LuaMemberEntry lua_area_members[] = {
    {"name", area_get_name, lua_setter_bug},
    {"resetmsg", area_get_resetmsg, area_set_resetmsg},
    {"age", area_get_age, lua_setter_bug},
    {"players_count", area_get_players_count, lua_setter_bug},
    {"levels", area_get_levels, lua_setter_bug},
    {"next", area_get_next, lua_setter_bug},
    {"rooms", area_get_rooms, lua_setter_bug},
    {"date", area_get_date, lua_setter_bug},
    {"sky", area_get_sky, lua_setter_bug},
    {"sun", area_get_sun, lua_setter_bug},
    {"vnums", area_vnums, nullptr},
    {"get_random_pc", area_get_random_pc, nullptr},
    {"is_clone", area_is_clone, nullptr},
    {"has_flag", area_has_flag, nullptr},
    {"clone_rooms", area_clone_rooms, nullptr},
    {"echo", area_echo, nullptr},
};
