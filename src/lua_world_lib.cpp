/*
 * Gives Lua scripts two global tables, World and Mud, and the methods of affect handles. World
 * functions mostly walk the game's global linked lists or ask its index lookups, then push a
 * handle for what was found; Mud functions return plain numbers and text. The affect methods work
 * on an AFFECT_LIST passed as an untyped record: getters read its first entry, while setters write
 * the same value to every entry. A script's list starts with world_create_affect, is filled by the
 * setters and affect_add_apply, and is freed by world_destroy_affect.
 */
#include "lua_world_lib.h"

#include <cstring>
#include <lua.hpp>
#include <string>

#include "act_enter.h"
#include "affects.h"
#include "arguments.h"
#include "rating.h"
#include "channels.h"
#include "comm.h"
#include "db.h"
#include "flags.h"
#include "grammar.h"
#include "handlers.h"
#include "lookup.h"
#include "lua_qev_lib.h"
#include "mem.h"
#include "names.h"
#include "paths.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "spells.h"
#include "util.h"

namespace {

// Rooms and areas a random destination never falls into: areas with
// no_quit, testing, godsonly, hidden, underconstr or no_quests; rooms with
// private, solitary, pet_shop, imp_only, gods_only, newbies_only, prison,
// depleted, gray_wall or labyrinth.
constexpr uint32_t RANDOM_AREA_EXCLUDED = 0x80006E0;
constexpr uint32_t RANDOM_ROOM_EXCLUDED = 0x282DA00;
// The room flags are 64 bits wide and are handed on in two halves. This is the upper one, so 0xA
// stands for bits 33 and 35.
constexpr uint32_t RANDOM_ROOM_EXCLUDED_HIGH = 0xA;
constexpr int LIMBO_VNUM = 1;
constexpr int LIMBO_OBJ_VNUM = 3;

AFFECT_LIST& affects(void* record)
{
    return *static_cast<AFFECT_LIST*>(record);
}

// Some blank-separated word of a is a whole word of b, case ignored.
bool word_lists_intersect(const char* a, const char* b)
{
    // split_first_word cuts the text up through a writable pointer, so it works on a copy; a null
    // a becomes an empty list and matches nothing. For "big orc" against "orc guard", "big" fails
    // and "orc" then gives true.
    std::string words(a ? a : "");
    char* rest = words.data();
    char word[256];
    while (rest && *rest) {
        rest = split_first_word(rest, word);
        if (exact_word_in_list(word, b))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// World

int world_adj_name(lua_State* L)
{
    // Arguments are the vnum, the case, an optional boolean that is true for a mobile and false
    // for an object, and for mobiles a second boolean. The case may be a number from 0 to 9 or a
    // one-character string, so 4 and "4" mean the same.
    const int vnum = int(luaL_checkinteger(L, 1));
    char case_letter = 0;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const lua_Integer n = lua_tointeger(L, 2);
        if (n >= 0 && n <= 9)
            case_letter = char('0' + n);
    } else if (lua_type(L, 2) == LUA_TSTRING && lua_rawlen(L, 2) == 1) {
        case_letter = lua_tostring(L, 2)[0];
    }
    // Zero marks a missing or malformed case. The number 0 still passes, because it was turned
    // into the character '0'.
    if (!case_letter)
        lua_script_error(L, "Char.adj_name: needcase not one char!");
    const bool mobile = lua_type(L, 3) == LUA_TBOOLEAN ? lua_toboolean(L, 3) : true;
    char text[GRAM_TEXT_SIZE];
    if (mobile) {
        MOB_INDEX_DATA* proto = vnum ? get_mob_index(vnum) : nullptr;
        if (!proto)
            lua_script_error(L, "World.adj_name(): bad mob vnum");
        gram_string(text, proto->short_descr, case_letter);
        // An explicit false is needed to get the name wrapped in the {Y and {x codes; with the
        // argument left out the plain name is returned. Objects ignore this argument.
        if (lua_type(L, 4) == LUA_TBOOLEAN && !lua_toboolean(L, 4)) {
            lua_pushfstring(L, "{Y%s{x", text);
            return 1;
        }
    } else {
        OBJ_INDEX_DATA* proto = vnum ? get_obj_index(vnum) : nullptr;
        if (!proto)
            lua_script_error(L, "World.adj_name(): bad obj vnum");
        gram_string(text, proto->short_descr, case_letter);
    }
    lua_pushstring(L, text);
    return 1;
}

int world_players(lua_State* L)
{
    lua_push_char(L, player_list);
    return 1;
}

int world_echo(lua_State* L)
{
    // do_gecho is given a writable buffer, so Lua's own string, which must not be changed, is
    // copied first. An empty text is not sent at all.
    std::string text(luaL_checkstring(L, 1));
    if (!text.empty())
        do_gecho(nullptr, text.data());
    return 0;
}

// Mortals in the game: the trust granted, not the level's.
bool random_pc_candidate(const CHAR_DATA* ch)
{
    return ch->desc && ch->trust < LEVEL_IMMORTAL;
}

int world_get_random_pc(lua_State* L)
{
    // Two passes over player_list with the same test: the first counts the candidates, the second
    // walks to the drawn one. Both must use random_pc_candidate, or n could point past the last
    // match.
    int count = 0;
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (random_pc_candidate(ch))
            ++count;
    // n of 0 and of 1 both take the first: it is drawn twice as often.
    int n = number_range(0, count);
    CHAR_DATA* found = nullptr;
    for (CHAR_DATA* ch = player_list; ch && !found; ch = ch->next_player) {
        if (!random_pc_candidate(ch))
            continue;
        // With n at 3, the first two candidates lower it to 1 and the third is taken. With no
        // candidates, found stays null.
        if (n <= 1)
            found = ch;
        else
            --n;
    }
    lua_push_char(L, found);
    return 1;
}

int world_get_char(lua_State* L)
{
    CHAR_DATA* found = nullptr;
    // The Lua type picks the search: a number looks for the first valid NPC with that vnum, while
    // anything else is taken as a name, even a string of digits. A vnum of 0 or less ends the loop
    // at once and finds nobody.
    if (lua_type(L, 1) == LUA_TNUMBER) {
        const lua_Integer vnum = lua_tointeger(L, 1);
        for (CHAR_DATA* ch = char_list; ch && !found && vnum > 0; ch = ch->next)
            if (ch->valid && ch->is_npc() && ch->prototype && ch->prototype->vnum == vnum)
                found = ch;
    } else {
        const char* name = luaL_checkstring(L, 1);
        // One shared word is enough for a match, and the first valid character in list order wins.
        // There is no is_npc() test here, unlike in the vnum search.
        for (CHAR_DATA* ch = char_list; ch && !found; ch = ch->next)
            if (ch->valid && word_lists_intersect(name, ch->name))
                found = ch;
    }
    lua_push_char(L, found);
    return 1;
}

int world_get_room(lua_State* L)
{
    lua_push_room(L, get_room_index(int(luaL_checkinteger(L, 1)), true));
    return 1;
}

int world_get_random_room(lua_State* L)
{
    AREA_DATA* area = lua_check_area(L, 1, nullptr);
    CHAR_DATA* ch = lua_check_char(L, 2, nullptr);
    // The optional third argument lists flag names whose areas or rooms are to be left out. They
    // add to the fixed exclusions and cannot lift them.
    std::string words(luaL_optstring(L, 3, ""));
    uint64_t excluded_areas = 0;
    uint64_t excluded_rooms = 0;
    char word[256];
    for (char* rest = words.data(); rest && *rest;) {
        rest = split_first_word(rest, word);
        // An empty word, as trailing blanks may leave, would be in neither table and raise the bad
        // flag error.
        if (!*word)
            continue;
        // Words of both tables (law, no_quit, no_quest ...) exclude areas.
        if (const FLAG_ROW* row = area_flag_table.row_by_name(word, false))
            excluded_areas |= row->value;
        else if (const FLAG_ROW* row = room_flag_table.row_by_name(word, false))
            excluded_rooms |= row->value;
        else
            lua_script_error(L, "World.get_random_room(,, flags filter): bad flag name");
    }
    // Each 64-bit mask is split into two 32-bit halves: a room flag at bit 33 arrives as 0x2 in
    // the high half. The upper area half has no fixed exclusions, so it holds just what the script
    // named.
    lua_push_room(L, pick_random_room(ch, area, uint32_t(excluded_areas) | RANDOM_AREA_EXCLUDED,
                                      uint32_t(excluded_areas >> 32), uint32_t(excluded_rooms) | RANDOM_ROOM_EXCLUDED,
                                      uint32_t(excluded_rooms >> 32) | RANDOM_ROOM_EXCLUDED_HIGH));
    return 1;
}

int world_get_obj(lua_State* L)
{
    const lua_Integer vnum = luaL_checkinteger(L, 1);
    OBJ_DATA* found = nullptr;
    // Takes the first valid object in list order; other objects with the same vnum are not
    // reported.
    for (OBJ_DATA* obj = object_list; obj && !found; obj = obj->next)
        if (obj->valid && obj->prototype && obj->prototype->vnum == vnum)
            found = obj;
    lua_push_obj(L, found);
    return 1;
}

int world_get_random_obj_name(lua_State* L)
{
    const int type = item_type_table.value_by_name(luaL_checkstring(L, 1));
    if (type < 0)
        lua_script_error(L, "World.get_random_obj_name(): bad type name");
    // A type the generator never draws must not hold the game loop.
    for (int i = 0; i < RANDOM_OBJ_NAME_TRIES; ++i) {
        const std::string name = random_obj_name(type);
        if (!name.empty()) {
            lua_pushstring(L, name.c_str());
            return 1;
        }
    }
    // When every try came back empty the script gets nil, so callers must be ready for it even
    // with a correct type name.
    lua_pushnil(L);
    return 1;
}

int world_get_area(lua_State* L)
{
    std::string name;
    // Without an argument the first area's own name becomes the search text. If there is no such
    // area or name, the text is empty, the loop does not run and found stays null.
    if (lua_isnoneornil(L, 1))
        name = area_first && area_first->name ? area_first->name : "";
    else
        name = luaL_checkstring(L, 1);
    AREA_DATA* found = nullptr;
    char nominative[GRAM_TEXT_SIZE];
    for (AREA_DATA* area = area_first; area && !found && !name.empty(); area = area->next) {
        // The text may match the keywords of area->name or equal the nominative form of rus_name.
        // text_differs is true on a difference, hence the negation.
        if (name_matches_keywords(name.c_str(), area->name) ||
            !text_differs(name.c_str(), gram_string(nominative, area->rus_name, '1')))
            found = area;
    }
    lua_push_area(L, found);
    return 1;
}

int world_get_limbo(lua_State* L)
{
    lua_push_room(L, get_room_index(LIMBO_VNUM));
    return 1;
}

int world_get_limbo_obj(lua_State* L)
{
    // Pushes a room handle, not an object handle.
    lua_push_room(L, get_room_index(LIMBO_OBJ_VNUM));
    return 1;
}

int world_get_mansion(lua_State* L)
{
    lua_push_area(L, mansion_area);
    return 1;
}

int world_get_race_info(lua_State* L)
{
    RACE_DATA* race = nullptr;
    // Returns two values, name and rus_name, on success but a single nil when no race is found.
    // The argument is a race name or a Char handle; luaL_checkudata raises an error for other
    // types.
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
        race = race_by_name(lua_tostring(L, 1), false);
        if (!race) {
            lua_pushnil(L);
            return 1;
        }
    } else {
        LuaUserdata* handle = static_cast<LuaUserdata*>(luaL_checkudata(L, 1, "Char"));
        // The valid flag is tested before the record pointer is used, so a handle whose character
        // is gone raises an error here.
        CHAR_DATA* ch = handle->valid ? static_cast<CHAR_DATA*>(handle->record) : nullptr;
        if (!ch)
            lua_script_error(L, "World.get_race_info(): bad parameter");
        // A character without a race of its own is reported with the default one.
        race = ch->race ? ch->race : default_race;
        if (!race) {
            lua_pushnil(L);
            return 1;
        }
    }
    lua_pushstring(L, race->name);
    lua_pushstring(L, race->rus_name);
    return 2;
}

int world_get_rating(lua_State* L)
{
    return Rating::push_ranking(L);
}

int world_create_affect(lua_State* L)
{
    // The list gets one entry from the start, because the getters read entry 0 and
    // affect_add_apply copies it. It is allocated with new and lives on until something deletes
    // it, as destroy_affect does.
    AFFECT_LIST* list = new AFFECT_LIST;
    AFFECT af;
    af.origin = AFFECT_FROM_UNKNOWN;
    list->push(af);
    lua_push_affect(L, list);
    return 1;
}

int world_destroy_affect(lua_State* L)
{
    if (AFFECT_LIST* list = lua_arg_affect(L, 1)) {
        // Every handle of the list dies with it, not only this one.
        invalidate_lua_affects(list);
        delete list;
    }
    return 0;
}

int world_helpers_print(lua_State* L)
{
    const char* text = luaL_checkstring(L, 1);
    // The script's text is the argument, never the format, and its '$'
    // shows as typed.
    const std::string shown = literal_dollars(text);
    announcef(nullptr, nullptr, POS_DEAD, 0, MAX_LEVEL, SHOW_HELPERS_ONLY, 0, "%s", shown.c_str());
    return 0;
}

// ---------------------------------------------------------------------------
// Mud

int mud_log(lua_State* L)
{
    // The text is passed as an argument to "%s", so a percent sign in it is printed and not read
    // as a format.
    log("%s", luaL_checkstring(L, 1));
    return 0;
}

int mud_money_to_text(lua_State* L)
{
    int gold = int(luaL_checkinteger(L, 1));
    int silver = int(luaL_optinteger(L, 2, 0));
    bool normalise = true;
    // The third argument must be a real boolean if given, and false keeps the amounts as passed.
    if (!lua_isnoneornil(L, 3)) {
        luaL_checktype(L, 3, LUA_TBOOLEAN);
        normalise = lua_toboolean(L, 3);
    }
    // One gold is 100 silver: 2 gold and 350 silver become 5 gold and 50 silver. Silver below 100,
    // negative amounts included, is left alone.
    if (normalise && silver >= 100) {
        gold += silver / 100;
        silver %= 100;
    }
    char text[GRAM_TEXT_SIZE];
    lua_pushstring(L, money_text(text, '1', gold, silver));
    return 1;
}

int mud_random_range(lua_State* L)
{
    const int min = int(luaL_checkinteger(L, 1));
    const int max = int(luaL_checkinteger(L, 2));
    // Equal bounds are accepted; reversed ones raise an error before anything is drawn.
    if (max < min)
        lua_script_error(L, "Mud.number_range(): min > max");
    lua_pushinteger(L, number_range(min, max));
    return 1;
}

int mud_random_percent(lua_State* L)
{
    lua_pushinteger(L, random_percent());
    return 1;
}

int mud_reboot_time(lua_State* L)
{
    lua_pushinteger(L, reboot_countdown);
    return 1;
}

int mud_mode(lua_State* L)
{
    lua_pushinteger(L, mud.test_server ? 14 : 6);
    return 1;
}

int mud_table_size(lua_State* L)
{
    if (!lua_istable(L, 1))
        lua_script_error(L, "Mud.table_size(): parameter 1 is not table");
    int count = 0;
    // Counts every key, not just the array part, so {1, 2, x = 3} gives 3. The nil pushed here is
    // the key that makes lua_next start from the beginning.
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        ++count;
        // Removes the value but keeps the key, which lua_next needs to find the following pair.
        lua_pop(L, 1);
    }
    lua_pushinteger(L, count);
    return 1;
}

// The array must end with a null pair, where luaL_setfuncs stops. Setting the global replaces an
// earlier value of the same name.
void register_table(lua_State* L, const char* name, const luaL_Reg* functions)
{
    lua_newtable(L);
    luaL_setfuncs(L, functions, 0);
    lua_setglobal(L, name);
}

} // namespace

// Needs a live Lua state and leaves its stack as it was. The strings here are the names scripts
// call, so renaming one breaks the scripts that use it.
void lua_register_world_library(lua_State* L)
{
    static const luaL_Reg world[] = {
        {"adj_name", world_adj_name},
        {"players", world_players},
        {"echo", world_echo},
        {"get_random_pc", world_get_random_pc},
        {"get_char", world_get_char},
        {"get_room", world_get_room},
        {"get_random_room", world_get_random_room},
        {"get_obj", world_get_obj},
        {"get_random_obj_name", world_get_random_obj_name},
        {"get_area", world_get_area},
        {"get_limbo", world_get_limbo},
        {"get_limbo_obj", world_get_limbo_obj},
        {"get_mansion", world_get_mansion},
        {"get_race_info", world_get_race_info},
        {"get_rating", world_get_rating},
        {"create_affect", world_create_affect},
        {"destroy_affect", world_destroy_affect},
        {"helpers_print", world_helpers_print},
        {nullptr, nullptr},
    };
    static const luaL_Reg mud[] = {
        {"log", mud_log},
        {"money_to_text", mud_money_to_text},
        {"random_range", mud_random_range},
        {"random_percent", mud_random_percent},
        {"reboot_time", mud_reboot_time},
        {"mode", mud_mode},
        {"table_size", mud_table_size},
        {nullptr, nullptr},
    };
    register_table(L, "World", world);
    register_table(L, "Mud", mud);
}

// ---------------------------------------------------------------------------
// Affect

int affect_get_skill(lua_State* L, void* record)
{
    const AFFECT_LIST& list = affects(record);
    const int skill = list.at(0).type;
    // An index outside 0 to MAX_SKILL - 1 must not reach skill_table; it gives "unknown", as does
    // a skill with a null name.
    const char* name = !list.empty() && skill >= 0 && skill < MAX_SKILL ? skill_table[skill].name : nullptr;
    lua_pushstring(L, name ? name : "unknown");
    return 1;
}

int affect_set_skill(lua_State* L, void* record)
{
    AFFECT_LIST& list = affects(record);
    const int skill = skill_index(nullptr, luaL_checkstring(L, 1), false);
    if (skill < 0)
        lua_script_error(L, "Affect.set_skill: unknown skill name");
    // Both errors are raised before the loop, so a failed call changes no entry. The other setters
    // do not test for an empty list and simply change nothing.
    if (list.empty())
        lua_script_error(L, "Affect.set_skill: empty affect");
    for (AFFECT& af : list)
        af.type = skill;
    return 0;
}

int affect_get_origin(lua_State* L, void* record)
{
    // Going through uint32_t stops sign extension: an origin of 0x80000000 held as a negative
    // int32_t would otherwise widen to 0xFFFFFFFF80000000 and match no row. The row must equal the
    // whole value, not just share a bit.
    const uint64_t origin = uint32_t(affects(record).at(0).origin);
    const char* name = "unknown";
    for (const FLAG_ROW* row = affect_origin_flag_table.rows; row->name; ++row)
        if (row->value == origin) {
            name = row->name;
            break;
        }
    lua_pushstring(L, name);
    return 1;
}

int affect_set_origin(lua_State* L, void* record)
{
    const FLAG_ROW* row = affect_origin_flag_table.row_by_name(luaL_checkstring(L, 1), false);
    if (!row)
        lua_script_error(L, "Affect.set_origin: unknown origin");
    // The table's value is narrowed to 32 bits here; affect_get_origin undoes the sign when it
    // compares.
    for (AFFECT& af : affects(record))
        af.origin = int32_t(row->value);
    return 0;
}

int affect_get_duration(lua_State* L, void* record)
{
    lua_pushinteger(L, affects(record).at(0).duration);
    return 1;
}

int affect_set_duration(lua_State* L, void* record)
{
    const int duration = int(luaL_checkinteger(L, 1));
    // All entries get the same duration, which keeps the first one, the one the getter reads, true
    // for the whole list.
    for (AFFECT& af : affects(record))
        af.duration = duration;
    return 0;
}

int affect_get_level(lua_State* L, void* record)
{
    lua_pushinteger(L, affects(record).at(0).level);
    return 1;
}

int affect_set_level(lua_State* L, void* record)
{
    const lua_Integer level = luaL_checkinteger(L, 1);
    // The range, both ends included, is tested on the full lua_Integer, so a huge number cannot
    // wrap into a valid level when narrowed to int.
    if (level < 0 || level > MAX_LEVEL)
        lua_script_error(L, "Affect.set_level(): level out of bounds");
    for (AFFECT& af : affects(record))
        af.level = int(level);
    return 0;
}

int affect_add_apply(lua_State* L, void* record)
{
    AFFECT_LIST& list = affects(record);
    const FLAG_ROW* location = apply_location_table.row_by_name(luaL_checkstring(L, 1), false);
    if (!location)
        lua_script_error(L, "Affect.add_apply(): unknown apply name");
    // Starting from a copy of the first entry passes on its type, origin, duration and level. The
    // three fields that describe the apply itself are reset, so nothing of the first entry's
    // effect leaks into the new one.
    AFFECT af = list.at(0);
    af.apply = int32_t(location->value);
    af.modifier = 0;
    af.bitvector = 0;
    // The second argument's type decides its use: a number becomes the modifier, a string names
    // one affect flag for bitvector, and leaving it out keeps both at 0.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        af.modifier = int32_t(lua_tointeger(L, 2));
    } else if (!lua_isnoneornil(L, 2)) {
        const FLAG_ROW* bits = affect_flag_table.row_by_name(luaL_checkstring(L, 2), false);
        if (!bits)
            lua_script_error(L, "Char.is_affected(): bad affect name");
        af.bitvector = bits->value;
    }
    // The list made by create_affect holds one empty record to fill.
    if (list.size() == 1 && list[0].apply == APPLY_NONE)
        list[0] = af;
    else
        list.push(af);
    return 0;
}

int affect_clear_apply(lua_State*, void* record)
{
    AFFECT_LIST& list = affects(record);
    // The first entry stays, as the getters and affect_add_apply rely on it. A list of four
    // entries calls remove(1, 3); a list of one or none is left untouched, which also keeps size()
    // - 1 from wrapping at zero.
    if (list.size() > 1)
        list.remove(1, list.size() - 1);
    return 0;
}
