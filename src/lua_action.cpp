// Char.action: a scene between the acting character and the one it talks
// to, written as a table of short instruction strings and walked depth
// first. The whole walk state lives on the handler thread's stack, so that a
// pause can yield the thread and a later update can go on from there.
#include "lua_action.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <lua.hpp>
#include <string>

#include "act.h"
#include "flags.h"
#include "lua_qev_lib.h"
#include "luavm.h"
#include "mem.h"
#include "random.h"
#include "script_value.h"

namespace {
// Recipient bits that also choose who acts and whether the other one is
// left out.
constexpr int ACTOR_ACTS = 0x8;
constexpr int NO_VICTIM = 0x2;

const char* const fixed_formats[] = {
    "%s",
    "# $c-Ti%s",
    "# $c-Ti говори$yшь|т| $C-td '{G%s{x'",
    "# $C-Ti говори$yт|шь| $c-td '{G%s{x'",
    "# $c-Ti произноси$yшь|т| '{G%s{x'",
};
constexpr int CUSTOM_FORMAT = 5;

// One value for the whole server, held as our own copy: the action table
// that set it may be gone when the next action uses it.
std::string& custom_format()
{
    static std::string* format = new std::string("%s");
    return *format;
}

const char* const STOP_VARIABLE = "action_stop";

bool in_world(CHAR_DATA* ch)
{
    return ch && ch->valid && ch->in_room;
}

// Deletes the stop variable when the character has one.
bool take_stop(CHAR_DATA* ch)
{
    if (ch->vars.Find(STOP_VARIABLE, 0) < 0)
        return false;
    for (int found = ch->vars.Find(STOP_VARIABLE, 0); found >= 0; found = ch->vars.Find(STOP_VARIABLE, 0))
        ch->vars.Delete(STOP_VARIABLE, ch->vars.vars[unsigned(found)].value.GetType());
    return true;
}

int64_t result_value(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE:
        return 0;
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index);
    case LUA_TNUMBER:
        return lua_tonumber(L, index) != 0 ? 1 : 0;
    default:
        return 1;
    }
}

// The format with its one %s replaced by the text; false when it asks for
// anything else.
bool fill_format(const char* format, const char* text, std::string* out)
{
    int texts = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            if (out)
                out->push_back(*p);
            continue;
        }
        ++p;
        if (*p == '%') {
            if (out)
                out->push_back('%');
        } else if (*p == 's' && ++texts == 1) {
            if (out)
                out->append(text);
        } else {
            return false;
        }
    }
    return true;
}

enum class ActionOutcome { NEXT, SKIP_TABLE, DONE, FAILED };

struct ActionRun {
    lua_State* L;
    CHAR_DATA* actor;
    CHAR_DATA* target;
    int base;
    int min_position;
    int64_t last = 0;
    // x trades the two handles on the stack; the run's own characters stay.
    bool swapped = false;
    // The random group: entries still to read, the chosen number and where
    // the chosen entry waits (below its table) until the group is read.
    int group_left = 0;
    int group_pick = 0;
    int chosen_at = 0;

    int actor_slot() const { return swapped ? 2 : 1; }
    int target_slot() const { return swapped ? 1 : 2; }
    // Game code run by the action may have ended either of them.
    bool alive() const { return lua_check_char(L, actor_slot(), nullptr) && lua_check_char(L, target_slot(), nullptr); }
    OBJ_DATA* object() const { return lua_check_obj(L, 3, nullptr); }
    const char* text() const
    {
        return !lua_is_obj(L, 3) && lua_type(L, 3) == LUA_TSTRING ? lua_tostring(L, 3) : nullptr;
    }

    ActionOutcome walk();
    ActionOutcome interpret(const char* code);
    void message(int recipients, int format, const char* rest);
    void act_as(const char* member, int count);
    void call_list(const char* code);
    [[noreturn]] void pause(const char* digits);
};

void ActionRun::message(int recipients, int format, const char* rest)
{
    std::string composed;
    const char* chosen = format == CUSTOM_FORMAT ? custom_format().c_str() : fixed_formats[format];
    if (!fill_format(chosen, rest, &composed))
        lua_script_error(L, "Char.action(): bad custom format");
    if (composed.length() >= size_t(ACT_TYPED_SIZE))
        composed.resize(size_t(ACT_TYPED_SIZE) - 1);
    OBJ_DATA* obj = object();
    const char* words = obj ? nullptr : text();
    const void* first = obj ? static_cast<const void*>(obj) : words;
    // The text comes from a script: its $-codes must name what is passed.
    if (!check_act_arguments(SVT_CHAR, obj ? SVT_OBJ : words ? SVT_STRING : SVT_UNDEF, SVT_CHAR,
                             composed.c_str()))
        lua_script_error(L, "Char.action(): bad act arguments");
    act(actor, first, target, recipients, min_position, "%s", composed.c_str());
}

// Runs a Char member for the character with the count values pushed above
// its handle (pushed by the caller after the handle); its results go.
void ActionRun::act_as(const char* member, int count)
{
    const int mark = lua_gettop(L) - count - 1;
    lua_member_access(L, LUA_CHAR, member, count, 0, nullptr, false);
    lua_settop(L, mark);
}

// An argument list after '&', ended by a call.
void ActionRun::call_list(const char* code)
{
    const int mark = lua_gettop(L);
    int pushed = 0;
    const char* p = code;
    for (;; ++p) {
        luaL_checkstack(L, 2, "Char.action(): too many arguments");
        switch (*p) {
        case 'c':
            lua_pushvalue(L, 1);
            break;
        case 'v':
            lua_pushvalue(L, 2);
            break;
        case 'x':
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 2);
            lua_replace(L, 1);
            lua_replace(L, 2);
            swapped = !swapped;
            continue;
        case 'o':
            if (object())
                lua_pushvalue(L, 3);
            else
                lua_pushnil(L);
            break;
        case 'r':
            lua_push_room(L, actor->in_room);
            break;
        case 'a':
            lua_push_area(L, actor->in_room ? actor->in_room->area : nullptr);
            break;
        case 'n':
            lua_pushnil(L);
            break;
        case 't':
            lua_pushboolean(L, 1);
            break;
        case 'f':
            lua_pushboolean(L, 0);
            break;
        case 'd':
        case 'p': {
            const char letter = *p;
            if (*(p + 1) < '0' || *(p + 1) > '9')
                lua_script_error(L, "Char.action(): invalid integer for key \"&\" - need minimum 1 digit!");
            char* end;
            errno = 0;
            const long long number = strtoll(p + 1, &end, 10);
            if (errno == ERANGE)
                lua_script_error(L, "Char.action(): invalid integer for key \"&\" - need minimum 1 digit!");
            p = end - 1;
            if (letter == 'd')
                lua_pushinteger(L, lua_Integer(number));
            else if (number <= base - 2)
                lua_pushvalue(L, int(number) + 2);
            else
                lua_pushnil(L);
            break;
        }
        case '\'': {
            const char* start = ++p;
            while (*p && *p != '\'') {
                if (*p == '\\' && (p[1] == '\'' || p[1] == '\\'))
                    ++p;
                ++p;
            }
            if (!*p)
                lua_script_error(L,
                                 "Char.action(): end of string, not found secondary tag \"'\" for  master tag \"'\"!");
            lua_pushlstring(L, start, size_t(p - start));
            break;
        }
        case '&': {
            lua_getglobal(L, p + 1);
            if (!lua_isfunction(L, -1))
                lua_script_error(L, "Char.action(): function not found for key \"&\"");
            lua_insert(L, mark + 1);
            lua_call(L, pushed, 1);
            last = result_value(L, -1);
            lua_settop(L, mark);
            return;
        }
        case '@':
        case '=': {
            const int first = mark + 1;
            LuaHandleType type;
            if (pushed && lua_is_char(L, first))
                type = LUA_CHAR;
            else if (pushed && lua_is_obj(L, first))
                type = LUA_OBJ;
            else if (pushed && lua_is_room(L, first))
                type = LUA_ROOM;
            else if (pushed && lua_is_area(L, first))
                type = LUA_AREA;
            else
                lua_script_error(L, "Char.action(): invalid type object for tag &, for key \"&\" - need "
                                    "Area/Char/Obj/Room!");
            lua_member_access(L, type, p + 1, pushed - 1, LUA_MULTRET, nullptr, *p == '=');
            // Only the top result counts; the rest go with it.
            last = lua_gettop(L) > mark ? result_value(L, -1) : 0;
            lua_settop(L, mark);
            return;
        }
        case '\0':
            lua_script_error(L, "Char.action(): end of string, not found tag & or @ for key \"&\"!");
        default:
            lua_script_error(L, "Char.action(): invalid argument letter \"%c\" for key \"&\"", *p);
        }
        ++pushed;
    }
}

// Replaces the entry with the text after the number, saves the registers
// above it and yields the handler thread until the count has passed.
void ActionRun::pause(const char* digits)
{
    char* end;
    errno = 0;
    const long count = strtol(digits, &end, 10);
    if (end == digits || errno == ERANGE || count < 0 || count > INT_MAX)
        lua_script_error(L, "Char.action(): invalid integer for delay - need minimum 0!");
    if (lua_pushthread(L)) {
        lua_pop(L, 1);
        lua_script_error(L, "Char.action(): not inside an event handler");
    }
    lua_pop(L, 1);
    luaL_checkstack(L, 5, "Char.action(): stack overflow");
    lua_pushstring(L, end);
    lua_replace(L, -2);
    lua_pushinteger(L, min_position);
    lua_pushstring(L, custom_format().c_str());
    lua_pushinteger(L, base);
    lua_pushinteger(L, lua_Integer(last));
    lua_delay_enqueue(L, int(count));
    lua_yieldk(L, 0, 0, char_action_continue);
    __builtin_unreachable();
}

// One instruction string, the entry on the top of the stack.
ActionOutcome ActionRun::interpret(const char* code)
{
    int recipients = TO_ALL;
    bool recipient_given = false;
    int format = 0;
    int state = 0;
    for (const char* p = code;; ++p) {
        const char c = *p;
        const char* rest = p + 1;
        // An acting character ends a string whose tests all failed.
        if (state == 1 && c && strchr("#$@~:%*!&", c))
            return ActionOutcome::NEXT;
        switch (c) {
        case '\0':
            return ActionOutcome::NEXT;
        case 'E':
            state |= target->alignment <= -350 ? 2 : 1;
            break;
        case 'G':
            state |= target->alignment >= 350 ? 2 : 1;
            break;
        case 'N':
            state |= target->alignment > -350 && target->alignment < 350 ? 2 : 1;
            break;
        case 'F':
            state |= target->gender() == SEX_FEMALE ? 2 : 1;
            break;
        case 'M':
            state |= target->gender() == SEX_MALE ? 2 : 1;
            break;
        case 'S':
            state |= target->gender() == SEX_NEUTRAL ? 2 : 1;
            break;
        case 'I':
            state |= last ? 2 : 1;
            break;
        case 'L':
            state |= last ? 1 : 2;
            break;
        case '?':
            if (state == 1)
                return ActionOutcome::SKIP_TABLE;
            state = 0;
            break;
        case 'c':
        case 'v':
        case 'o':
            recipients = recipient_given ? TO_ALL : c == 'c' ? 9 : c == 'v' ? 5 : 2;
            recipient_given = true;
            break;
        case 'a':
            recipients = TO_ALL;
            break;
        case 'e':
            format = 1;
            break;
        case 't':
            format = 2;
            break;
        case 'r':
            format = 3;
            break;
        case 's':
            format = 4;
            break;
        case 'm':
            format = CUSTOM_FORMAT;
            break;
        case '#':
            message(recipients, format, rest);
            return ActionOutcome::NEXT;
        case '$': {
            CHAR_DATA* acting = recipients & ACTOR_ACTS ? actor : target;
            CHAR_DATA* other = acting == actor ? target : actor;
            lua_push_char(L, acting);
            lua_pushstring(L, rest);
            lua_push_char(L, recipients & NO_VICTIM ? nullptr : other);
            act_as("social", 2);
            return ActionOutcome::NEXT;
        }
        case '@': {
            CHAR_DATA* acting = recipients & ACTOR_ACTS ? actor : target;
            lua_push_char(L, acting);
            lua_pushstring(L, rest);
            act_as("execute", 1);
            return ActionOutcome::NEXT;
        }
        case '~': {
            int vnum;
            if (!parse_int_in_range(rest, 1, INT_MAX, &vnum))
                lua_script_error(L, "Char.action(): invalid room vnum for key \"~\"");
            CHAR_DATA* acting = recipients & ACTOR_ACTS ? actor : target;
            lua_push_char(L, acting);
            lua_pushinteger(L, vnum);
            lua_pushboolean(L, *rest != '0');
            act_as(recipients & NO_VICTIM ? "move_with_group" : "move", 2);
            return ActionOutcome::NEXT;
        }
        case ':': {
            const FLAG_ROW* row = position_table.row_by_name(rest, false);
            if (!row)
                lua_script_error(L, "Char.action(): bad position value for tag \":\"");
            min_position = int(row->value);
            return ActionOutcome::NEXT;
        }
        case '%': {
            // Held as a copy; asked for nothing but the message text.
            OBJ_DATA* obj = object();
            const int first = obj ? SVT_OBJ : text() ? SVT_STRING : SVT_UNDEF;
            if (!fill_format(rest, "", nullptr) || !check_act_arguments(SVT_CHAR, first, SVT_CHAR, rest))
                lua_script_error(L, "Char.action(): bad custom format");
            custom_format() = rest;
            return ActionOutcome::NEXT;
        }
        case '*': {
            int count;
            if (!parse_int_in_range(rest, 1, 100, &count))
                lua_script_error(L, "Char.action(): invalid integer for key \"*\" - need [1-100]");
            group_left = count;
            group_pick = number_range(1, count);
            return ActionOutcome::NEXT;
        }
        case '!':
            return ActionOutcome::DONE;
        case '&':
            call_list(rest);
            return ActionOutcome::NEXT;
        default:
            if (c >= '0' && c <= '9')
                pause(p);
            lua_script_error(L, "Char.action(): undefined operand \"%c\"", c);
        }
    }
}

// Walks from the table and key on the top of the stack down to the action
// table at the base.
ActionOutcome ActionRun::walk()
{
    for (;;) {
        const int table = lua_gettop(L) - 1;
        if (!lua_next(L, table)) {
            if (group_left > 0)
                lua_script_error(L, "Char.action(): random_range out of table!");
            lua_pop(L, 1);
            if (table == base)
                return ActionOutcome::DONE;
            continue;
        }
        if (group_left > 0) {
            const bool chosen = group_left-- == group_pick;
            if (chosen && group_left > 0) {
                lua_insert(L, table);
                chosen_at = table;
                continue;
            }
            if (!chosen) {
                lua_pop(L, 1);
                if (group_left > 0 || !chosen_at)
                    continue;
                // The group is read: its chosen entry comes up now.
                lua_pushvalue(L, chosen_at);
                lua_remove(L, chosen_at);
                chosen_at = 0;
            }
        }
        ActionOutcome outcome = ActionOutcome::NEXT;
        switch (lua_type(L, -1)) {
        case LUA_TSTRING:
        case LUA_TNUMBER:
            // A number becomes its text in place: a plain number pauses.
            outcome = interpret(lua_tostring(L, -1));
            break;
        case LUA_TTABLE:
            luaL_checkstack(L, 4, "Char.action(): tables nested too deep");
            lua_pushnil(L);
            continue;
        case LUA_TFUNCTION:
            luaL_checkstack(L, base + 2, "Char.action(): stack overflow");
            lua_pushvalue(L, -1);
            for (int i = 1; i <= base; ++i)
                lua_pushvalue(L, i);
            lua_call(L, base, 1);
            last = result_value(L, -1);
            lua_pop(L, 1);
            break;
        default:
            lua_script_error(L, "Char.action(): non-acceptable value: only string or table!");
        }
        if (outcome == ActionOutcome::DONE)
            return outcome;
        if (!alive())
            return ActionOutcome::FAILED;
        if (outcome == ActionOutcome::SKIP_TABLE) {
            // The string, the key and the table go.
            lua_pop(L, 3);
            if (lua_gettop(L) < base)
                return ActionOutcome::DONE;
            continue;
        }
        lua_pop(L, 1);
    }
}

// Start steps shared by the first run and every resumption: false when the
// action is refused.
bool may_run(lua_State* L, CHAR_DATA* actor, CHAR_DATA** target)
{
    *target = lua_check_char(L, 2, nullptr);
    const bool stopped = !in_world(actor) || take_stop(actor);
    if (!in_world(*target))
        return false;
    if (take_stop(*target))
        return false;
    return !stopped && actor->in_room == (*target)->in_room;
}

int action_result(lua_State* L, bool result)
{
    lua_pushboolean(L, result);
    return 1;
}

int run_action(lua_State* L, CHAR_DATA* actor, bool resumed)
{
    CHAR_DATA* target = nullptr;
    if (!resumed) {
        if (!may_run(L, actor, &target))
            return action_result(L, false);
        luaL_checktype(L, 1, LUA_TTABLE);
        luaL_checkstack(L, 6, "Char.action(): stack overflow");
        lua_pushvalue(L, 1);
        lua_push_char(L, actor);
        lua_replace(L, 1);
        ActionRun run{L, actor, target, lua_gettop(L), POS_RESTING};
        lua_pushnil(L);
        const ActionOutcome outcome = run.walk();
        return action_result(L, outcome == ActionOutcome::DONE);
    }
    if (!may_run(L, actor, &target))
        return action_result(L, false);
    const int64_t last = lua_tointeger(L, -1);
    const int base = int(lua_tointeger(L, -2));
    custom_format() = lua_tostring(L, -3) ? lua_tostring(L, -3) : "%s";
    const int min_position = int(lua_tointeger(L, -4));
    lua_pop(L, 4);
    ActionRun run{L, actor, target, base, min_position};
    run.last = last;
    ActionOutcome outcome = run.interpret(lua_tostring(L, -1));
    if (outcome == ActionOutcome::DONE)
        return action_result(L, true);
    if (!run.alive())
        return action_result(L, false);
    if (outcome == ActionOutcome::SKIP_TABLE) {
        lua_pop(L, 3);
        if (lua_gettop(L) < base)
            return action_result(L, true);
    } else {
        lua_pop(L, 1);
    }
    return action_result(L, run.walk() == ActionOutcome::DONE);
}

// Our exceptions become Lua errors, as at the members' own boundary; the
// Lua library's own exceptions pass.
int guarded(lua_State* L, CHAR_DATA* actor, bool resumed)
{
    char message[512] = "";
    try {
        return run_action(L, actor, resumed);
    } catch (const std::exception& e) {
        snprintf(message, sizeof message, "%s", e.what());
    }
    return luaL_error(L, "%s", message);
}
} // namespace

int lua_char_action(lua_State* L, void* record)
{
    return guarded(L, static_cast<CHAR_DATA*>(record), false);
}

int char_action_continue(lua_State* L)
{
    return guarded(L, lua_check_char(L, 1, nullptr), true);
}

const char* lua_action_custom_format()
{
    return custom_format().c_str();
}
