// The methods of the Char handle: what a script may test of a character,
// find about it, and make it do. Every check comes before the change.
#include <cstring>
#include <lua.hpp>
#include <string>

#include "act.h"
#include "act_comm.h"
#include "act_move.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "db.h"
#include "effects.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "fight_death.h"
#include "fight_rules.h"
#include "find.h"
#include "flags.h"
#include "grammar.h"
#include "group.h"
#include "handlers.h"
#include "hunt.h"
#include "interp.h"
#include "level_stats.h"
#include "lookup.h"
#include "lua_qev_lib.h"
#include "magic.h"
#include "manuals.h"
#include "mem.h"
#include "movement.h"
#include "random.h"
#include "riding.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "tables.h"
#include "tracks.h"
#include "update.h"
#include "util.h"
#include "visibility.h"
#include "wear.h"

namespace {

// The cast is not checked at run time, so each method here relies on being handed a CHAR_DATA
// record by the code that calls the method table.
CHAR_DATA* as_char(void* record)
{
    return static_cast<CHAR_DATA*>(record);
}

// The 1 is the number of Lua results, so a method can end with "return push_char(...)". The
// finders pass null here when nothing was found.
int push_char(lua_State* L, CHAR_DATA* ch)
{
    lua_push_char(L, ch);
    return 1;
}

int push_obj(lua_State* L, OBJ_DATA* obj)
{
    lua_push_obj(L, obj);
    return 1;
}

// A record a dead handle stood for: the call touches nothing.
template <class T>
T* live(lua_State* L, T* record, const char* method)
{
    // A record that passes comes back unchanged, so the call can wrap an argument where it is
    // fetched. Code after it relies on lua_script_error not returning.
    if (!record)
        lua_script_error(L, "Calling method/property %s of nil object", method);
    return record;
}

// No room at all counts as unsafe, which spares the callers a null test of in_room.
bool unsafe_room(const ROOM_INDEX_DATA* room)
{
    return !room || (room->room_flags & (ROOM_SAFE | ROOM_PRISON));
}

// Asked by damage for the character himself and for a named victim. The blow at a whole room makes
// its own tests instead, because it must repeat them between blows.
bool may_be_hurt(const CHAR_DATA* victim)
{
    return victim->valid && victim->position != POS_DEAD && !unsafe_room(victim->in_room);
}

// The room at index: a vnum or a Room handle; a dead handle or an unknown
// vnum is refused.
ROOM_INDEX_DATA* room_arg(lua_State* L, int index, const char* method, const char* bad_location)
{
    // Noted first because a null room has two meanings: for a number it is an unknown vnum and
    // gets the caller's message, for anything else it is reported as a nil object.
    const bool number = lua_type(L, index) == LUA_TNUMBER;
    ROOM_INDEX_DATA* room = lua_arg_room(L, index);
    if (!room) {
        if (number)
            lua_script_error(L, "%s", bad_location);
        // The null is deliberate: live is used here for its error alone. The type is spelled out
        // because it cannot be deduced from nullptr.
        live<ROOM_INDEX_DATA>(L, nullptr, method);
    }
    return room;
}

// The act-type words of Char.act, in the order a prefix finds them.
constexpr FLAG_ROW act_type_rows[] = {
    {"self", "self", 0x1, 1},
    {"other", "other", 0x2, 1},
    {"vict", "vict", 0x4, 1},
    {"victim", "victim", 0x4, 1},
    {"main", "main", 0x8, 1},
    {"notvict", "notvict", 0x2, 1},
    {"char", "char", 0x9, 1},
    {"room", "room", 0x6, 1},
    {"all", "all", 0xF, 1},
    {"both", "both", 0xD, 1},
    {"equal", "equal", 0x10, 1},
    {"notequal", "notequal", 0x20, 1},
    {"saveinbuf", "saveinbuf", 0x40, 1},
    {"fightspam", "fightspam", 0x80, 1},
    {"otherspam", "otherspam", 0x100, 1},
    {"skillspam", "skillspam", 0x200, 1},
    {"immsonly", "immsonly", 0x400, 1},
    {"addhelp", "addhelp", 0x800, 1},
    {"nolinefeed", "nolinefeed", 0x1000, 1},
    {"checktwit", "checktwit", 0x2000, 1},
    {"notrigger", "notrigger", 0x4000, 1},
    {"spellspam", "spellspam", 0x8000, 1},
    {"format", "format", 0x10000, 1},
    {"vis_c1", "vis_c1", 0x20000, 1},
    {"vis_c2", "vis_c2", 0x40000, 1},
    {"vis_o1", "vis_o1", 0x80000, 1},
    {"vis_o2", "vis_o2", 0x100000, 1},
    {"vis_any", "vis_any", 0x200000, 1},
    {"visalways_all", "visalways_all", 0x7400000, 1},
    {"notblind", "notblind", 0x800000, 1},
    {"visalways_c1", "visalways_c1", 0x400000, 1},
    {"visalways_c2", "visalways_c2", 0x1000000, 1},
    {"visalways_o1", "visalways_o1", 0x2000000, 1},
    {"visalways_o2", "visalways_o2", 0x4000000, 1},
    {"encode", "encode", 0x8000000, 1},
    {"ignore_morph", "ignore_morph", 0x10000000, 1},
    {nullptr, nullptr, 0, 0},
};
// Some rows are sums of others: char 0x9 is self 0x1 with main 0x8, room 0x6 is other 0x2 with
// vict 0x4, and visalways_all 0x7400000 joins the four visalways bits 0x400000, 0x1000000,
// 0x2000000 and 0x4000000. A change to a single bit must be carried into the sums that hold it.
// Rows with equal values, such as vict and victim, are synonyms.
constinit const FLAG_TABLE act_type_table = {0, act_type_rows};

// Where a character's flag word of each kind lives.
enum FlagWord { FW_ACT, FW_OFF, FW_IMM, FW_RES, FW_VULN, FW_FORM, FW_PARTS, FW_COMM, FW_CONFIG, FW_NONE };
// Bits rather than plain numbers, so one row of flag_kinds can serve players and mobiles together.
constexpr int KIND_PLAYERS = 1;
constexpr int KIND_MOBILES = 2;
// Ties the word a script uses to those who may have such flags, the table that names the bits and
// the field that stores them.
struct FlagKind {
    const char* name;
    int applies; // KIND_* bits
    const FLAG_TABLE* table;
    FlagWord word;
};
// Rows "act" and "plr" lead to the same field, ch->act, but name its bits from different tables.
// Their applies values keep a player's word from being read with mobile names and the reverse. The
// last three rows apply to nobody, so flag_target answers them with the bad-kind error.
const FlagKind flag_kinds[] = {
    {"act", KIND_MOBILES, &mob_act_flag_table, FW_ACT},
    {"off", KIND_MOBILES, &offensive_flag_table, FW_OFF},
    {"imm", KIND_PLAYERS | KIND_MOBILES, &immunity_flag_table, FW_IMM},
    {"res", KIND_PLAYERS | KIND_MOBILES, &resistance_flag_table, FW_RES},
    {"vuln", KIND_PLAYERS | KIND_MOBILES, &vulnerability_flag_table, FW_VULN},
    {"form", KIND_PLAYERS | KIND_MOBILES, &form_flag_table, FW_FORM},
    {"parts", KIND_PLAYERS | KIND_MOBILES, &body_part_flag_table, FW_PARTS},
    {"plr", KIND_PLAYERS, &plr_act_flag_table, FW_ACT},
    {"comm", KIND_PLAYERS, &comm_flag_table, FW_COMM},
    {"config", KIND_PLAYERS, &config_flag_table, FW_CONFIG},
    {"room", 0, &room_flag_table, FW_NONE},
    {"extra", 0, &extra_flag_table, FW_NONE},
    {"area", 0, &area_flag_table, FW_NONE},
};

// The flag word of the kind at position 1 and the bits named at position 2;
// the errors are the calling method's.
struct FlagTarget {
    // After a successful flag_target exactly one of the two pointers is set. There are two because
    // config is an unsigned word and the others are signed; users test config first and otherwise
    // take word64.
    int64_t* word64 = nullptr;
    uint64_t* config = nullptr;
    uint64_t bits = 0;
};
// Resolves a kind and a flag name to a place in the record, for has_flag to read and set_flag to
// write. The kind is settled before the name, since it decides which table the name is looked up
// in.
FlagTarget flag_target(lua_State* L, CHAR_DATA* ch, const char* bad_kind, const char* bad_name)
{
    // The type is tested first because lua_tostring would also accept a number. Anything but a
    // string leaves the kind null and ends in the bad-kind error.
    const char* kind_name = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
    const FlagKind* kind = nullptr;
    for (const FlagKind& row : flag_kinds)
        if (kind_name && !strcmp(row.name, kind_name))
            kind = &row;
    // A character who is neither a mobile nor has pcdata gets 0 and is refused every kind. This is
    // also what makes ch->pcdata usable in the FW_CONFIG case below, as that kind is for players.
    const bool player = !ch->is_npc() && ch->pcdata;
    const int applies = player ? KIND_PLAYERS : ch->is_npc() ? KIND_MOBILES : 0;
    if (!kind || !(kind->applies & applies))
        lua_script_error(L, "%s", bad_kind);
    // The result -1 means an unknown name and must be caught while signed: turned into uint64_t it
    // would stand for all 64 bits.
    const int64_t bits = lua_arg_flag(L, 2, *kind->table);
    if (bits == -1)
        lua_script_error(L, "%s", bad_name);
    FlagTarget target;
    target.bits = uint64_t(bits);
    switch (kind->word) {
    case FW_ACT: target.word64 = &ch->act; break;
    case FW_OFF: target.word64 = &ch->off_flags; break;
    case FW_IMM: target.word64 = &ch->imm_flags; break;
    case FW_RES: target.word64 = &ch->res_flags; break;
    case FW_VULN: target.word64 = &ch->vuln_flags; break;
    case FW_FORM: target.word64 = &ch->form_flags; break;
    case FW_PARTS: target.word64 = &ch->parts; break;
    case FW_COMM: target.word64 = &ch->comm; break;
    case FW_CONFIG: target.config = &ch->pcdata->config; break;
    // Rows with FW_NONE have no applies bits and were refused above; the case keeps the switch
    // complete for the enum.
    case FW_NONE: lua_script_error(L, "%s", bad_kind);
    }
    return target;
}

// ---------------------------------------------------------------------------
// Predicates.

int is_pc(lua_State* L, void* record) { return lua_return_bool(L, !as_char(record)->is_npc()); }
int is_npc(lua_State* L, void* record) { return lua_return_bool(L, as_char(record)->is_npc()); }
// The same limit, trust above 101, makes destroy refuse a player.
int is_immortal(lua_State* L, void* record) { return lua_return_bool(L, trust_level(as_char(record)) > 101); }
int is_sleeping(lua_State* L, void* record) { return lua_return_bool(L, as_char(record)->position == POS_SLEEPING); }
// Relies on the order of the position values: whatever ranks above POS_SLEEPING counts as awake.
int is_awaken(lua_State* L, void* record) { return lua_return_bool(L, as_char(record)->position > POS_SLEEPING); }
// Good starts at 350, evil at -350 and below, and neutral covers -349 to 349, so each alignment
// answers true to exactly one of the three. Move a bound in one and its neighbour must follow.
int is_good(lua_State* L, void* record) { return lua_return_bool(L, as_char(record)->alignment >= 350); }
int is_evil(lua_State* L, void* record) { return lua_return_bool(L, as_char(record)->alignment < -349); }
int is_neutral(lua_State* L, void* record)
{
    const int alignment = as_char(record)->alignment;
    return lua_return_bool(L, alignment >= -349 && alignment <= 349);
}
int is_newbie(lua_State* L, void* record) { return lua_return_bool(L, as_char(record)->is_newbie()); }
int is_morphed(lua_State* L, void* record) { return lua_return_bool(L, as_char(record)->is_morphed()); }
int is_charmer_here(lua_State* L, void* record) { return lua_return_bool(L, charm_holds(as_char(record), true, true)); }
// A mobile with a master does not count, even when its prototype has a shop.
int is_shopkeeper(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    return lua_return_bool(L, ch->is_npc() && ch->prototype && ch->prototype->shop && !ch->master);
}
// A record no longer valid counts as killed too, so the flag is read before the position.
int is_killed(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    return lua_return_bool(L, !ch->valid || ch->position == POS_DEAD);
}
// The grip and the shell live in the communication flags.
int is_crushing(lua_State* L, void* record) { return lua_return_bool(L, as_char(record)->comm & COMM_CRUSHAGGR); }
int being_crushed(lua_State* L, void* record) { return lua_return_bool(L, as_char(record)->comm & COMM_CRUSHVICT); }
int has_shell(lua_State* L, void* record) { return lua_return_bool(L, as_char(record)->comm & COMM_SHELL); }
// Like the three can_see methods that follow, it answers false when the argument yields no record,
// and the helper is not called.
int is_in_twit(lua_State* L, void* record)
{
    CHAR_DATA* other = lua_arg_char(L, 1);
    return lua_return_bool(L, other && is_blacklisted_by(as_char(record), other, nullptr));
}
int can_see_char_m(lua_State* L, void* record)
{
    CHAR_DATA* other = lua_arg_char(L, 1);
    return lua_return_bool(L, other && can_see_char(as_char(record), other));
}
int can_see_obj_m(lua_State* L, void* record)
{
    OBJ_DATA* obj = lua_arg_obj(L, 1);
    return lua_return_bool(L, obj && can_see_obj(as_char(record), obj));
}
int can_see_room_m(lua_State* L, void* record)
{
    ROOM_INDEX_DATA* room = lua_arg_room_handle(L, 1);
    return lua_return_bool(L, room && can_see_room(as_char(record), room));
}
// The name is tried as an affect flag first and as a skill second, so a name known to both is
// answered from the affected_by word and the affect list is not searched.
int is_affected(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const char* name = luaL_checkstring(L, 1);
    const int64_t bits = affect_flag_table.value64_by_name(name);
    if (bits != -1)
        return lua_return_bool(L, ch->affected_by & uint64_t(bits));
    const int sn = skill_index(ch, name, false);
    // Zero is refused with the negative numbers: skill numbers in use start at 1, as the loop in
    // skill_percent shows.
    if (sn <= 0)
        lua_script_error(L, "Char.is_affected(): bad affect name");
    return lua_return_bool(L, ch->affected.find(sn) >= 0);
}
// When the name stands for several bits, one of them being set is enough for true.
int has_flag(lua_State* L, void* record)
{
    const FlagTarget target = flag_target(L, as_char(record), "Char.has_flag: bad flag type", "Char.has_flag: bad flag name");
    const uint64_t word = target.config ? *target.config : uint64_t(*target.word64);
    return lua_return_bool(L, word & target.bits);
}
// Crosses the wanted vnums off one by one while walking the worn objects. For {100, 100, 200} the
// character must wear two objects of vnum 100 and one of 200. Numbers and numeric strings are
// collected, other values in the table are passed over.
int wear_set(lua_State* L, void* record)
{
    if (!lua_istable(L, 1))
        lua_script_error(L, "Char.wear_set():  parameter 1 is not table");
    Vector<int> vnums;
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        if (lua_type(L, -1) == LUA_TNUMBER || (lua_type(L, -1) == LUA_TSTRING && lua_isnumber(L, -1)))
            vnums.push_back(int(lua_tointeger(L, -1)));
        // The value is dropped and the key stays on top, where lua_next needs it to find the
        // following entry.
        lua_pop(L, 1);
    }
    // Without this an empty list would count as a complete set, because the final test is that
    // nothing is left over.
    if (vnums.empty())
        lua_script_error(L, "Char.wear_set(): numeric vnum in table not found");
    // Each worn object answers for one occurrence of its vnum.
    for (OBJ_DATA* obj = as_char(record)->carrying; obj && !vnums.empty(); obj = obj->next_content) {
        // Objects that are merely carried do not count, and one without a prototype has no vnum to
        // compare.
        if (obj->wear_loc == WEAR_NONE || !obj->prototype)
            continue;
        for (unsigned i = 0; i < vnums.size(); ++i) {
            if (vnums[i] == obj->prototype->vnum) {
                vnums.remove(i, 1);
                break;
            }
        }
    }
    return lua_return_bool(L, vnums.empty());
}

// ---------------------------------------------------------------------------
// Finders.

// The n-th carried object the key names (a vnum or keywords).
OBJ_DATA* carried_match(lua_State* L, CHAR_DATA* ch, bool worn_only)
{
    // Decided by the Lua type, so the number 1200 is a vnum while the string "1200" is matched
    // against keywords.
    const bool by_vnum = lua_type(L, 1) == LUA_TNUMBER;
    const int vnum = by_vnum ? int(lua_tointeger(L, 1)) : 0;
    const char* name = by_vnum ? nullptr : luaL_checkstring(L, 1);
    lua_Integer n = luaL_optinteger(L, 2, 1);
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content) {
        if (worn_only && obj->wear_loc == WEAR_NONE)
            continue;
        const bool match = by_vnum ? obj->prototype && obj->prototype->vnum == vnum
                                   : name_matches_keywords(name, obj->name);
        // The counter drops on a match and on nothing else. With n = 2 the first match brings it
        // to 1 and the walk goes on, the second brings it to 0 and is returned. An n of 0 or less
        // gives the first match, the same as 1.
        if (match && --n <= 0)
            return obj;
    }
    return nullptr;
}
int has_obj(lua_State* L, void* record) { return push_obj(L, carried_match(L, as_char(record), false)); }
int wears_obj(lua_State* L, void* record) { return push_obj(L, carried_match(L, as_char(record), true)); }
// Gives the first object of the type in carrying order, worn or not. An unknown type name is a
// script error, while having no such object is an ordinary empty answer.
int has_item(lua_State* L, void* record)
{
    const int type = item_type_table.value_by_name(luaL_checkstring(L, 1));
    if (type == -1)
        lua_script_error(L, "Char.has_item(): bad type");
    for (OBJ_DATA* obj = as_char(record)->carrying; obj; obj = obj->next_content)
        if (obj->item_type == type)
            return push_obj(L, obj);
    return push_obj(L, nullptr);
}
int get_plushka(lua_State* L, void* record) { return push_obj(L, create_random_manual(as_char(record))); }
// Gathers his own opponent and everybody in the room who is fighting him, then draws one. The
// opponent is left out of the room walk so that a mutual fight does not enter him twice and raise
// his chance.
int get_random_fight(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    Vector<CHAR_DATA*> candidates;
    if (ch->fighting)
        candidates.push_back(ch->fighting);
    if (ch->in_room)
        for (CHAR_DATA* other = ch->in_room->people; other; other = other->next_in_room)
            if (other != ch && other != ch->fighting && other->fighting == ch)
                candidates.push_back(other);
    if (candidates.empty())
        return push_char(L, nullptr);
    // The list is known not to be empty here, so the upper bound cannot fall to -1.
    return push_char(L, candidates[unsigned(number_range(0, int(candidates.size()) - 1))]);
}
// Returns as many Lua results as there are targets in the text, each a character or, when the flag
// is false, an object. A target that is named but not found still takes its place among the
// results.
int get_target(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    // A copy is needed twice over: the parser is given a writable pointer, and the Lua string may
    // not be altered; and the stack that holds the original is cleared before the parsing starts.
    std::string text = luaL_checkstring(L, 1);
    bool chars = true;
    if (!lua_isnoneornil(L, 2)) {
        if (!lua_isboolean(L, 2))
            lua_script_error(L, "Char.get_target(): parameter \"flag\" not BOOLEAN");
        chars = lua_toboolean(L, 2);
    }
    lua_settop(L, 0);
    int pushed = 0;
    char* rest = text.data();
    // The first target is parsed with TARGET_COUNTS and the later ones with TARGET_PHRASE. The
    // walk ends when nothing but blanks is left.
    for (bool first = true; rest && *skip_blanks(rest); first = false) {
        TargetSpec target;
        char* next = target.parse(ch, rest, first ? TARGET_COUNTS : TARGET_PHRASE, '4');
        if (chars)
            lua_push_char(L, ch->in_room ? find_char_parsed(ch, target, 0, '4') : nullptr);
        else
            lua_push_obj(L, find_obj_parsed(ch, target, FIND_WORN | FIND_INVENTORY | FIND_ROOM));
        ++pushed;
        // The parser took nothing from the text, so another round would meet the same words and
        // never end.
        if (next == rest)
            break;
        rest = next;
    }
    return pushed;
}
// Works backwards from a character to the text that finds him: it tries "1.name", "2.name" and so
// on through the ordinary room search until that search returns this very character. If he is the
// third match, the script gets the text with "3." in front.
int get_target_name(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    CHAR_DATA* other = lua_arg_char(L, 1);
    // Both must stand in rooms of the same vnum, and the other must be visible to the searcher;
    // otherwise the trial below is not begun.
    if (!other || !ch->in_room || !other->in_room || ch->in_room->vnum != other->in_room->vnum ||
        !can_see_char(ch, other))
        return push_char(L, nullptr);
    char plain[4608];
    if (other->is_npc())
        gram_string(plain, other->short_descr, '1');
    else
        strzcpy(plain, sizeof plain, other->name);
    // Holds the longest case: 4607 characters of name, a counter of up to four digits, the dot and
    // the closing zero make 4613.
    char text[4700];
    // The search normally ends sooner: when a counter finds nobody there are no further matches
    // and larger counters would fail as well. The limit keeps the loop finite in any case.
    for (int counter = 1; counter < 10000; ++counter) {
        snprintf(text, sizeof text, "%d.%s", counter, plain);
        CHAR_DATA* found = find_char_in_room(ch, text, 0, '2');
        if (!found)
            break;
        if (found == other) {
            lua_pushstring(L, text);
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}
int get_based_data(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const char* field = luaL_checkstring(L, 1);
    if (!ch->is_npc() || !ch->prototype)
        lua_script_error(L, "Char.get_based_data(): not a mobile");
    if (!prefix_differs(field, "descr"))
        lua_pushstring(L, ch->prototype->description.c_str());
    else if (!prefix_differs(field, "long_descr"))
        lua_pushstring(L, ch->prototype->long_descr);
    else if (!prefix_differs(field, "short_descr"))
        lua_pushstring(L, ch->prototype->short_descr);
    else
        lua_settop(L, 1);
    // An unknown field is no error: the stack is cut back to the first argument, so the script
    // receives the field name itself as the answer.
    return 1;
}
// A grammatical case given as a digit or as one character.
char case_arg(lua_State* L, const char* error)
{
    if (lua_type(L, 1) == LUA_TNUMBER) {
        const lua_Integer digit = lua_tointeger(L, 1);
        if (digit < 0 || digit > 9)
            lua_script_error(L, "%s", error);
        // The digit becomes its character, 4 giving '4', so both ways of writing a case reach the
        // callee in the same form.
        return char('0' + digit);
    }
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    // The length is in bytes, so an empty string is refused and so is a letter whose encoding
    // takes more than one byte.
    if (length != 1)
        lua_script_error(L, "%s", error);
    return text[0];
}
int adj_name(lua_State* L, void* record)
{
    const char case_letter = case_arg(L, "Char.adj_name: needcase not one char!");
    bool plain = false;
    if (!lua_isnoneornil(L, 2)) {
        luaL_checktype(L, 2, LUA_TBOOLEAN);
        plain = lua_toboolean(L, 2);
    }
    char out[4608];
    if (plain)
        as_char(record)->bilingual_plain_name(out, case_letter);
    else
        as_char(record)->bilingual_name(out, case_letter, false);
    // lua_pushstring makes its own copy, so the local buffer may end with the method.
    lua_pushstring(L, out);
    return 1;
}
// Reads a skill and, given a second argument, also sets it. The new value is checked before the
// skill is looked up, so a number outside 0 to 100 changes nothing.
int skill_percent(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const char* name = luaL_checkstring(L, 1);
    const bool store = !lua_isnoneornil(L, 2);
    lua_Integer value = 0;
    if (store) {
        value = luaL_checkinteger(L, 2);
        if (value < 0 || value > 100)
            lua_script_error(L, "Char.skill_percent(): new valie must be in range 0-100!");
    }
    for (int sn = 1; sn < MAX_SKILL && skill_table[sn].name; ++sn) {
        // A row is passed over when the name differs from both of its names, so either the English
        // or the Russian one will do.
        if (text_differs(name, skill_table[sn].name) && text_differs(name, skill_table[sn].rus_name))
            continue;
        // Pushed before the store below, so a script that sets a value receives what get_skill
        // gave under the old one.
        lua_pushinteger(L, get_skill(ch, sn));
        // A mobile has no learned table: it answers and keeps its skills.
        if (store && !ch->is_npc() && ch->pcdata)
            ch->pcdata->learned[sn] = int(value);
        return 1;
    }
    lua_script_error(L, "Char.skill_percent(): bad skill name");
}
int check_resist(lua_State* L, void* record)
{
    const int kind = damage_type_table.index_by_name(luaL_checkstring(L, 1));
    // Index 0 is refused along with unknown names, as it is for "obj_hit" and "char_hit" in
    // damage.
    if (kind <= 0)
        lua_script_error(L, "Char.check_resist(): unknown damage type");
    lua_pushinteger(L, as_char(record)->resistance(kind, true, true));
    return 1;
}

// ---------------------------------------------------------------------------
// Actions.

constexpr int SCRIPT_TYPE_NONE = 0;
constexpr int SCRIPT_TYPE_STRING = 2;
constexpr int SCRIPT_TYPE_CHAR = 3;
constexpr int SCRIPT_TYPE_OBJ = 4;

// One of the two values act can insert into a message. Type 0 marks a free slot. For a string,
// text owns the characters that pointer leads to, so the slot must outlive the call to act.
struct ActArgument {
    const void* pointer = nullptr;
    int type = SCRIPT_TYPE_NONE;
    std::string text;
};

// The first argument holds audience words and at most one effective position; the rest are the
// message and its values in any order. The last non-empty string is the format, and each earlier
// one moves into a slot: with "A" and then "B", "A" fills the first slot and "B" is the format.
int act_m(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    std::string words = luaL_checkstring(L, 1);
    int flags = 0;
    int position = POS_RESTING;
    char word[256];
    for (char* rest = words.data(); rest && *rest;) {
        rest = split_first_word(rest, word);
        if (!*word)
            break;
        // Positions are tried before act types, so a word in both tables is a position. A later
        // position replaces an earlier one, while type words add up.
        if (const FLAG_ROW* row = position_table.row_by_name(word, false)) {
            position = int(row->value);
            continue;
        }
        const int64_t bits = act_type_table.value64_by_name(word);
        if (bits == -1)
            lua_script_error(L, "Char.act(): bad act type or position");
        flags |= int(bits);
    }
    // The value is that of "char", self with main, so a first argument that is empty or names just
    // a position still has an audience.
    if (!flags)
        flags = 0x9;
    ActArgument args[2];
    std::string format;
    bool have_format = false;
    const int top = lua_gettop(L);
    for (int i = 2; i <= top; ++i) {
        if (lua_type(L, i) == LUA_TSTRING) {
            const char* text = lua_tostring(L, i);
            if (!*text)
                continue;
            // A second string shows that the one held so far was a value and not the format, so it
            // moves to a free slot before being replaced.
            if (have_format) {
                ActArgument* free_slot = !args[0].type ? &args[0] : !args[1].type ? &args[1] : nullptr;
                if (!free_slot)
                    lua_script_error(L, "Char.act(): too many arguments");
                free_slot->type = SCRIPT_TYPE_STRING;
                free_slot->text = format;
            }
            format = text;
            have_format = true;
        } else if (lua_is_char(L, i)) {
            // A character goes to the second slot and nowhere else, even when the first is free.
            // An object or string that has already taken the second slot makes this call fail.
            if (args[1].type)
                lua_script_error(L, "Char.act(): too many arguments");
            args[1].type = SCRIPT_TYPE_CHAR;
            args[1].pointer = lua_check_char(L, i, nullptr);
            if (!args[1].pointer)
                lua_script_error(L, "Char.act(): invalid argument");
        } else if (lua_is_obj(L, i)) {
            ActArgument* free_slot = !args[0].type ? &args[0] : !args[1].type ? &args[1] : nullptr;
            if (!free_slot)
                lua_script_error(L, "Char.act(): too many arguments");
            free_slot->type = SCRIPT_TYPE_OBJ;
            free_slot->pointer = lua_check_obj(L, i, nullptr);
            if (!free_slot->pointer)
                lua_script_error(L, "Char.act(): invalid argument");
        } else if (lua_is_room(L, i) || lua_is_area(L, i) || lua_type(L, i) == LUA_TUSERDATA) {
            // Handles of other kinds are passed over without using a slot, whereas nil, numbers,
            // booleans and tables reach the error below.
            continue;
        } else {
            lua_script_error(L, "Char.act(): invalid argument");
        }
    }
    // Done once all arguments are read, when the strings held in the slots will change no more and
    // the pointers stay good until act returns.
    for (ActArgument& arg : args)
        if (arg.type == SCRIPT_TYPE_STRING)
            arg.pointer = arg.text.c_str();
    // act receives the two values as bare pointers and cannot tell their types, so the format is
    // compared with the recorded types before the call.
    if (!have_format || !check_act_arguments(SCRIPT_TYPE_CHAR, args[0].type, args[1].type, format.c_str()))
        lua_script_error(L, "Char.act(): invalid argument");
    // The script's text is passed as the value of "%s", so a percent sign in it is not taken for a
    // printf directive here.
    act(ch, args[0].pointer, args[1].pointer, flags, position, "%s", format.c_str());
    return 0;
}

// The command line is the last argument; those before it are ignored. With none at all, index 1 is
// empty and luaL_checkstring raises the usual argument error.
int execute(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const int top = lua_gettop(L);
    std::string line = luaL_checkstring(L, top ? top : 1);
    // A mobile's line runs with every command; a player's with his own.
    const bool raise = ch->is_npc();
    // The old trust is put back after the line has run; otherwise the mobile would keep 110 for
    // everything it does later.
    const int saved_trust = ch->trust;
    if (raise)
        ch->trust = 110;
    interpret(ch, line.data(), false);
    if (raise)
        ch->trust = saved_trust;
    return 0;
}

// Answers false instead of raising an error when the attack cannot begin: no victim, himself, a
// fight already going on, somebody dead or not valid, or different rooms. attack_char is reached
// only when all of this holds, and its own verdict is then the answer.
int attack(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    CHAR_DATA* victim = lua_arg_char(L, 1);
    const bool may = victim && victim != ch && !ch->fighting && ch->valid && ch->position != POS_DEAD &&
                     victim->valid && victim->position != POS_DEAD && ch->in_room &&
                     ch->in_room == victim->in_room;
    return lua_return_bool(L, may && attack_char(ch, victim));
}

// The type becomes a skill number: absent or "undefined" is -1, "hit" is PLAIN_BLOW, and a named
// attack in row 3 would be PLAIN_BLOW + 3. Row 0 is not accepted by name.
int one_hit(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    CHAR_DATA* victim = lua_check_char(L, 1, nullptr);
    if (!victim || !victim->valid)
        lua_script_error(L, "Char.one_hit(): victim is NULL");
    const char* type = luaL_optstring(L, 2, "");
    int skill = -1;
    int slot = WEAR_WIELD;
    if (*type) {
        if (!strcmp(type, "undefined")) {
            skill = -1;
        } else if (!strcmp(type, "hit")) {
            skill = PLAIN_BLOW;
        } else {
            const int row = attack_type_index(type);
            if (row <= 0)
                lua_script_error(L, "Char.one_hit(): bad attack type");
            skill = PLAIN_BLOW + row;
        }
        // Read only when a type was given. A script that wants another wear location but no
        // particular type passes "undefined" to get here with the skill still -1.
        const char* location = luaL_optstring(L, 3, "");
        if (*location) {
            const int value = wear_location_table.value_by_name(location);
            if (value == -1)
                lua_script_error(L, "Char.one_hit(): bad wear location");
            slot = value;
        }
    }
    single_hit(ch, victim, skill, slot, 0);
    return 0;
}

// The Russian word for a blow as a stem with six case endings split by bars. An empty ending
// leaves the stem as it is: удар, удара, удару, удар, ударом, ударе.
constexpr const char* DEFAULT_BLOW_NOUN = "удар||а|у||ом|е";

// The noun and its sex of arguments noun_index and noun_index + 1.
void damage_noun(lua_State* L, int noun_index, const char* bad_sex)
{
    // Each part is optional by itself: anything but a string is skipped and the setting made
    // earlier stays, such as the default noun that damage puts in first.
    if (lua_type(L, noun_index) == LUA_TSTRING)
        DamageMessageScope::set_noun(lua_tostring(L, noun_index));
    if (lua_type(L, noun_index + 1) == LUA_TSTRING) {
        const int sex = sex_table.value_by_name(lua_tostring(L, noun_index + 1));
        if (sex < 0)
            lua_script_error(L, "%s", bad_sex);
        DamageMessageScope::set_noun_sex(sex);
    }
}

// With an amount alone the character hurts himself. With a kind, argument 2 selects the skill and
// kind of damage, and argument 4 selects the victim; without a victim the blow goes to everybody
// in the room he may attack. The answer tells whether any damage was dealt.
int damage(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const int amount = int(luaL_checkinteger(L, 1));
    // Lives until the method returns, so it spans the static set_ calls and every deal_damage
    // below, including the whole round through a room.
    DamageMessageScope scope(true, "", 1);
    if (lua_isnoneornil(L, 2))
        return lua_return_bool(L, may_be_hurt(ch) && deal_damage(ch, ch, amount, PLAIN_BLOW, 0, 0, 0));
    const char* kind = luaL_checkstring(L, 2);
    int skill = PLAIN_BLOW;
    int damage_kind = 0;
    // Kinds are tried in a fixed order: these two words, then "hit", then skills, then attack
    // types. A name that is both a skill and an attack type is therefore taken as the skill.
    if (!strcmp(kind, "obj_hit") || !strcmp(kind, "char_hit")) {
        DamageMessageScope::set_by_char(!strcmp(kind, "char_hit"));
        DamageMessageScope::set_noun(DEFAULT_BLOW_NOUN);
        damage_kind = damage_type_table.index_by_name(luaL_checkstring(L, 3));
        if (damage_kind <= 0)
            lua_script_error(L, "Char.damage(): unknown damage type");
        // Noun and sex are arguments 5 and 6. Position 4 belongs to the victim, so a script that
        // strikes the whole room must still fill it with something that is not a character.
        damage_noun(L, 5, "Char.damage(): unknown sex");
    } else if (!strcmp(kind, "hit")) {
        // An attack type outside the table falls back to row 0, which keeps the index within
        // attack_table and makes the skill PLAIN_BLOW itself.
        const int row = ch->attack_type > 0 && ch->attack_type < ATTACK_TYPE_COUNT ? ch->attack_type : 0;
        skill = PLAIN_BLOW + row;
        // A negative kind in the attack table is replaced by 1 before it goes to deal_damage; the
        // branch for named attack types does the same.
        damage_kind = attack_table[row].damage_kind < 0 ? 1 : attack_table[row].damage_kind;
    } else if (const int sn = skill_index(ch, kind, false); sn > 0) {
        skill = sn;
        damage_kind = damage_type_table.index_by_name(luaL_checkstring(L, 3));
        // Index 0 is accepted for a skill, unlike in the "obj_hit" and "char_hit" branch.
        if (damage_kind < 0)
            lua_script_error(L, "Char.damage(): unknown damage type");
    } else {
        const int row = attack_type_index(kind);
        if (row < 1)
            lua_script_error(L, "Char.damage(): unknown attack type");
        skill = PLAIN_BLOW + row;
        damage_kind = attack_table[row].damage_kind < 0 ? 1 : attack_table[row].damage_kind;
    }
    if (lua_is_char(L, 4)) {
        CHAR_DATA* victim = live(L, lua_check_char(L, 4, nullptr), "damage");
        return lua_return_bool(L, may_be_hurt(victim) && deal_damage(ch, victim, amount, skill, damage_kind, 1, 0));
    }
    if (!ch->in_room)
        return lua_return_bool(L, false);
    // The people are copied first because a blow can kill or move somebody, and next_in_room would
    // then lead out of the list being walked.
    Vector<CHAR_DATA*> people;
    for (CHAR_DATA* other = ch->in_room->people; other; other = other->next_in_room)
        people.push_back(other);
    // Kept apart from ch->in_room, which may change during the round; the victims are compared
    // with the room where it began.
    ROOM_INDEX_DATA* room = ch->in_room;
    bool dealt = false;
    // The conditions are asked again for each person, since earlier blows may have ended the
    // attacker, removed somebody or sent him elsewhere.
    for (CHAR_DATA* other : people) {
        // Nobody may attack himself.
        if (!ch->valid || other == ch || !other->valid || other->in_room != room || other->position == POS_DEAD)
            continue;
        // The test for a forbidden attack applies to this room-wide form. One person being hurt is
        // enough for the answer true.
        if (!attack_forbidden(ch, other, 1) && deal_damage(ch, other, amount, skill, damage_kind, 1, 0))
            dealt = true;
    }
    return lua_return_bool(L, dealt);
}

// Without a character as argument he kills himself. A victim who is not valid, has no room or
// stands in a safe or prison room is left alone and the answer is false. Death comes straight from
// raw_kill, with no damage dealt.
int kill(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    CHAR_DATA* victim = lua_is_char(L, 1) ? live(L, lua_check_char(L, 1, nullptr), "kill") : ch;
    if (!victim->valid || unsafe_room(victim->in_room))
        return lua_return_bool(L, false);
    victim->hit = 1;
    raw_kill(ch, victim, nullptr);
    return lua_return_bool(L, true);
}

int stop_fight(lua_State*, void* record)
{
    cease_fighting(as_char(record));
    return 0;
}

int dismount(lua_State*, void* record)
{
    unlink_rider(as_char(record), true);
    return 0;
}

int move(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    ROOM_INDEX_DATA* room = room_arg(L, 1, "move", "Char.move(): bad location");
    transfer_char(ch, room, false);
    leave_track(ch, -1);
    if (lua_isnone(L, 2))
        return 0;
    if (!lua_isboolean(L, 2))
        lua_script_error(L, "Char.move(): parameter 2 \"look_auto\" not BOOLEAN");
    // The validity is asked again because the transfer may have ended the character.
    if (lua_toboolean(L, 2) && ch->valid) {
        // do_look takes a writable argument, so the words go into a local array instead of a
        // string literal.
        char argument[] = "auto auto";
        do_look(ch, argument);
    }
    return 0;
}

// Takes along the members of his group who stand in the room he starts from. Any second argument
// other than true means no look, without an error. With no starting room there is nobody to gather
// and nothing happens.
int move_with_group(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    ROOM_INDEX_DATA* room = room_arg(L, 1, "move_with_group", "Char.move_with_group(): bad location");
    const bool look = lua_isboolean(L, 2) && lua_toboolean(L, 2);
    if (!ch->in_room)
        return 0;
    ROOM_INDEX_DATA* from = ch->in_room;
    // A copy of the room's people: move_char takes walkers out of the list that next_in_room links
    // together.
    Vector<CHAR_DATA*> walkers;
    for (CHAR_DATA* other = from->people; other; other = other->next_in_room)
        walkers.push_back(other);
    // The state of each walker is read at his turn, so somebody moved or ended by an earlier step
    // is skipped. Those who are not standing, or whose rider is set, stay behind.
    for (CHAR_DATA* it : walkers) {
        if (!it->valid || it->in_room != from || !in_same_group(it, ch) || it->rider ||
            it->position != POS_STANDING)
            continue;
        move_char(it, room, 31, nullptr);
        // The move may fail or end the walker; the look and the traps are for those who did
        // arrive.
        if (!it->valid || it->in_room != room)
            continue;
        if (look) {
            char argument[] = "auto";
            do_look(it, argument);
        }
        // A true answer stops the whole march: those later in the list stay in the old room, while
        // the ones already moved remain in the new one.
        if (spring_room_traps(it, true))
            break;
    }
    return 0;
}

int hunt_m(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    CHAR_DATA* victim = lua_arg_char(L, 1);
    if (!ch->is_npc())
        lua_script_error(L, "Char.hunt(): only NPCs can hunt!");
    live(L, victim, "hunt");
    // With the victim already in the same room there is nothing to track, so neither the flag nor
    // the target is set.
    if (victim->in_room == ch->in_room)
        return 0;
    ch->act |= ACT_HUNTER;
    ch->hunting = victim;
    {
        // The braces limit the mute to the preparatory spells; it ends before hunt runs, so the
        // output of the hunt itself is not held back.
        OutputMute mute;
        // Each spell is cast by the mobile on itself at its own level. Validity is tested every
        // time because the one before may have ended it, and a number that is not positive stands
        // for no usable skill.
        for (int sn : {gsn_detect_hidden, gsn_detect_invis, gsn_dark_vision, gsn_fly, gsn_pass_door})
            if (ch->valid && sn > 0)
                CastContext(sn, ch->level, ch, ch, AFFECT_FROM_NATURE).invoke(3);
    }
    if (ch->valid)
        hunt(ch);
    return 0;
}

// A character or object handle is used as the target directly. Text, or nothing, must first be
// resolved by the context, and a failure there gives false. True means that the spell was invoked
// and says nothing of its effect.
int cast(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const int sn = skill_index(ch, luaL_checkstring(L, 1), false);
    if (sn <= 0 || !(skill_table[sn].flags & SKILL_SPELL))
        lua_script_error(L, "Char.cast(): bad spell");
    const int level = int(luaL_optinteger(L, 2, ch->level));
    if (lua_is_char(L, 3)) {
        CHAR_DATA* victim = live(L, lua_check_char(L, 3, nullptr), "cast");
        CastContext(sn, level, ch, victim, AFFECT_FROM_SCRIPT).invoke(3);
        return lua_return_bool(L, true);
    }
    if (lua_is_obj(L, 3)) {
        OBJ_DATA* obj = live(L, lua_check_obj(L, 3, nullptr), "cast");
        CastContext(sn, level, ch, obj, AFFECT_FROM_SCRIPT).invoke(3);
        return lua_return_bool(L, true);
    }
    const char* text = luaL_optstring(L, 3, "");
    CastContext context(sn, level, ch, text, AFFECT_FROM_SCRIPT);
    if (!context.resolve_target(sn, level, ch, text, AFFECT_FROM_SCRIPT, true))
        return lua_return_bool(L, false);
    context.invoke(3);
    return lua_return_bool(L, true);
}

// The character is both source and target of the effect: the same pointer is passed twice. The
// origin is checked before the effect name is looked up, so either mistake leaves him untouched.
int apply_affect(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const char* effect = luaL_checkstring(L, 1);
    const int level = int(luaL_checkinteger(L, 2));
    const int amount = int(luaL_checkinteger(L, 3));
    const int64_t origin = lua_arg_flag(L, 4, affect_origin_flag_table);
    if (origin == -1)
        lua_script_error(L, "Char.apply_affect(): bad origin");
    // All five functions share one signature, so a further effect needs one more row and no new
    // branch.
    static const struct {
        const char* name;
        void (*apply)(CHAR_DATA*, void*, int, int, int, int);
    } effects[] = {{"acid", elemental_acid},
                   {"cold", elemental_cold},
                   {"fire", elemental_fire},
                   {"poison", elemental_poison},
                   {"shock", elemental_shock}};
    for (const auto& row : effects) {
        if (!text_differs(effect, row.name)) {
            row.apply(ch, ch, level, amount, 0, int(origin));
            return 0;
        }
    }
    lua_script_error(L, "Char.apply_affect(): bad effect");
}

} // namespace

// The join styles of apply_aff.
constexpr FLAG_ROW join_style_rows[] = {
    {"cumulative", "cumulative", 1, 1},
    {"harmful", "harmful", 2, 1},
    {"useful", "useful", 3, 1},
    {"increment", "increment", 4, 1},
    {"default", "default", 2, 1},
    {nullptr, nullptr, 0, 0},
};
// The names "harmful" and "default" share the value 2, so asking for the default style is asking
// for the harmful one. The value is handed on to the list's join as it is.
constinit const FLAG_TABLE join_style_table = {1, join_style_rows};

// Works on the list it is given and on nothing else, so the owner must recalculate afterwards, as
// apply_aff does. Without a style every affect is appended and the answer is 1, even when the
// source is empty; with a style, join decides whether anything changed.
int lua_apply_affect_list(lua_State* L, AFFECT_LIST& list, const char* style_error)
{
    AFFECT_LIST* affect = lua_arg_affect(L, 1);
    if (!affect)
        lua_script_error(L, "Calling method/property %s of nil object", "apply_aff");
    if (lua_isnoneornil(L, 2)) {
        for (const AFFECT& af : *affect)
            list.push(af);
        return 1;
    }
    const int style = int(lua_arg_flag(L, 2, join_style_table));
    if (style == -1)
        lua_script_error(L, "%s", style_error);
    return list.join(style, *affect) ? 1 : 0;
}

namespace {

int apply_aff(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const bool changed = lua_apply_affect_list(L, ch->affected, "Char.apply_aff(): style not found");
    // Runs whether or not the list changed, so the figures derived from the affects agree with it
    // when the method returns.
    ch->recalc();
    return lua_return_bool(L, changed);
}

int apply_sleep(lua_State* L, void* record)
{
    const lua_Integer duration = luaL_checkinteger(L, 1);
    if (duration < 1 || duration > 110)
        lua_script_error(L, "Char.apply_sleep(): bad duration (must be in 1-110)");
    CHAR_DATA* victim = live(L, lua_arg_char(L, 2), "apply_sleep");
    // The number the script gives as a duration goes in where cast passes the spell level, so it
    // is the spell that turns it into a time.
    CastContext(gsn_sleep, int(duration), as_char(record), victim, AFFECT_FROM_SCRIPT).invoke(3);
    return 0;
}

int remove_affect(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    const char* name = luaL_checkstring(L, 1);
    for (const AFFECT& af : ch->affected) {
        // The range is tested before the type is used as an index into skill_table. The name must
        // then match exactly, in its first form only: the Russian name is not tried here.
        if (af.type <= 0 || af.type >= MAX_SKILL || !skill_table[af.type].name ||
            strcmp(skill_table[af.type].name, name))
            continue;
        // Removing by type alters the list this loop is walking, so the method must return at once
        // and not go on to the next affect.
        ch->affected.remove_type(af.type);
        ch->recalc();
        return lua_return_bool(L, true);
    }
    return lua_return_bool(L, false);
}

int restore_affects(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    if (!ch->is_npc() || !ch->prototype)
        lua_script_error(L, "Char.restore_affects(): not a mobile");
    // A mobile that has taken a form gets the spells of the form, otherwise those of its
    // prototype.
    ch->apply_spell_list(ch->form ? &ch->form->spells : &ch->prototype->spells, true);
    return 0;
}

// The third argument is a number, 1 when left out: 0 clears the bits and anything else sets them.
// With a word of 0x5 and the bit 0x4, setting leaves 0x5 and clearing gives 0x1. Other bits of the
// word are kept.
int set_flag(lua_State* L, void* record)
{
    const FlagTarget target =
        flag_target(L, as_char(record), "Char.set_flag(): bad flag name type", "Char.set_flag(): bad flag name");
    const bool on = luaL_optinteger(L, 3, 1) != 0;
    if (target.config)
        *target.config = on ? *target.config | target.bits : *target.config & ~target.bits;
    else
        *target.word64 = on ? *target.word64 | int64_t(target.bits) : *target.word64 & ~int64_t(target.bits);
    return 0;
}

int create_object_m(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    OBJ_INDEX_DATA* proto = get_obj_index(int(luaL_checkinteger(L, 1)));
    if (!proto)
        lua_script_error(L, "Char.create_object(): bad vnum");
    OBJ_DATA* obj = create_object(proto, ch->level, true);
    // Given before INIT runs, so the handler meets an object that already has its carrier.
    obj->give_to(ch);
    if (obj->valid && obj->events)
        obj->events->RunObj("INIT", obj);
    // The INIT handler may have destroyed the object, in which case the script gets the empty
    // answer and not a handle to a dead record.
    return push_obj(L, obj->valid ? obj : nullptr);
}

int give_exp(lua_State* L, void* record)
{
    add_experience(as_char(record), int(luaL_checkinteger(L, 1)), nullptr);
    return 0;
}

int raise(lua_State* L, void* record)
{
    const int delta = int(luaL_checkinteger(L, 1));
    if (!as_char(record)->is_npc())
        lua_script_error(L, "Char.raise(): not a mobile");
    raise_mobile_level(as_char(record), delta);
    return 0;
}

// A mobile is taken out of the world directly; a player leaves through raw_quit, and one with
// trust above 101 is refused before anything is touched.
int destroy(lua_State* L, void* record)
{
    CHAR_DATA* ch = as_char(record);
    if (ch->is_npc()) {
        remove_char_from_world(ch);
        return 0;
    }
    if (trust_level(ch) > 101)
        lua_script_error(L, "Char.destroy(): can't destroy immortal!");
    // Every subsystem hears of the departure; a failed save keeps him.
    raw_quit(ch, QUIT_SILENT | QUIT_SAVE);
    return 0;
}

} // namespace

// A const array at namespace scope would otherwise be private to its source file; the extern
// declaration makes it visible to others. It also fixes the size, so a row added or dropped
// without changing LUA_CHAR_METHOD_COUNT does not compile.
extern const LuaMemberEntry lua_char_methods[LUA_CHAR_METHOD_COUNT];
// Each row ties the name a script calls to its function. Scripts depend on the first column, so a
// function may be renamed freely but its string may not. The ending _m in some functions keeps
// them apart from engine functions of the same name, such as can_see_char.
const LuaMemberEntry lua_char_methods[] = {
    {"is_pc", is_pc, nullptr},
    {"is_npc", is_npc, nullptr},
    {"is_immortal", is_immortal, nullptr},
    {"is_sleeping", is_sleeping, nullptr},
    {"is_awaken", is_awaken, nullptr},
    {"is_good", is_good, nullptr},
    {"is_evil", is_evil, nullptr},
    {"is_neutral", is_neutral, nullptr},
    {"is_newbie", is_newbie, nullptr},
    {"is_morphed", is_morphed, nullptr},
    {"is_charmer_here", is_charmer_here, nullptr},
    {"is_shopkeeper", is_shopkeeper, nullptr},
    {"is_killed", is_killed, nullptr},
    {"is_crushing", is_crushing, nullptr},
    {"being_crushed", being_crushed, nullptr},
    {"has_shell", has_shell, nullptr},
    {"is_in_twit", is_in_twit, nullptr},
    {"can_see_char", can_see_char_m, nullptr},
    {"can_see_obj", can_see_obj_m, nullptr},
    {"can_see_room", can_see_room_m, nullptr},
    {"is_affected", is_affected, nullptr},
    {"has_flag", has_flag, nullptr},
    {"wear_set", wear_set, nullptr},
    {"has_obj", has_obj, nullptr},
    {"wears_obj", wears_obj, nullptr},
    {"has_item", has_item, nullptr},
    {"get_plushka", get_plushka, nullptr},
    {"get_random_fight", get_random_fight, nullptr},
    {"get_target", get_target, nullptr},
    {"get_target_name", get_target_name, nullptr},
    {"get_based_data", get_based_data, nullptr},
    {"adj_name", adj_name, nullptr},
    {"skill_percent", skill_percent, nullptr},
    {"check_resist", check_resist, nullptr},
    {"act", act_m, nullptr},
    {"execute", execute, nullptr},
    {"attack", attack, nullptr},
    {"one_hit", one_hit, nullptr},
    {"damage", damage, nullptr},
    {"kill", kill, nullptr},
    {"stop_fight", stop_fight, nullptr},
    {"dismount", dismount, nullptr},
    {"move", move, nullptr},
    {"move_with_group", move_with_group, nullptr},
    {"hunt", hunt_m, nullptr},
    {"cast", cast, nullptr},
    {"apply_affect", apply_affect, nullptr},
    {"apply_aff", apply_aff, nullptr},
    {"apply_sleep", apply_sleep, nullptr},
    {"remove_affect", remove_affect, nullptr},
    {"restore_affects", restore_affects, nullptr},
    {"set_flag", set_flag, nullptr},
    {"create_object", create_object_m, nullptr},
    {"give_exp", give_exp, nullptr},
    {"raise", raise, nullptr},
    {"destroy", destroy, nullptr},
};
