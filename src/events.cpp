/*
 * Parses, stores, writes out and lists the event handlers of mobiles, objects, rooms and areas. An
 * Event owns the handlers of one entity kind, and a handler refers to its event by row number in
 * event_signature_table. Handlers come from a text line cut up by next_token, or from AddEvent and
 * AddEventCallback; all three look the row up with event_row, log and refuse an unknown name, and
 * finish in append. Removing a callback only sets the handler's row to -1, so code that walks the
 * handlers must test the row before indexing the table with it.
 */
#include "events.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "comm.h"
#include "fout.h"
#include "mem.h"
#include "script_value.h"
#include "util.h"

// These short names keep a table row on one line. They are defined after the includes and
// undefined right after the table, because macros this short would replace the same identifiers in
// other code.
#define M EVENTS_MOBILE
#define O EVENTS_OBJECT
#define R EVENTS_ROOM
#define A EVENTS_AREA
#define I SVT_INT
#define S SVT_STRING
#define C SVT_CHAR
#define OB SVT_OBJ
#define RM SVT_ROOM
#define AR SVT_AREA
#define V SVT_VOID

// name, entity, parameter kind, filtered argument, returns, count, types
const EVENT_SIGNATURE event_signature_table[] = {
    {"RANDOM", M, 0, 0, V, 1, {C}},
    {"TICK", M, 0, 0, V, 1, {C}},
    {"FIGHT", M, 0, 0, V, 2, {C, C}},
    {"DAMAGE", M, 1, 3, I, 4, {C, C, I, S}},
    {"HITPERCENT", M, 5, 0, V, 1, {C}},
    {"GREET", M, 4, 2, V, 3, {C, C, S}},
    {"EXIT", M, 4, 2, I, 3, {C, C, S}},
    {"COMMAND", M, 1, 2, I, 4, {C, C, S, S}},
    {"SPEECH", M, 1, 2, V, 3, {C, C, S}},
    {"CASTSPELL", M, 3, 2, I, 7, {C, C, S, S, I, C, OB}},
    {"SOCIAL", M, 1, 2, I, 5, {C, C, S, C, S}},
    {"ATTACK", M, 0, 0, I, 2, {C, C}},
    {"DEATH", M, 0, 0, I, 2, {C, C}},
    {"PEACE", M, 0, 0, V, 1, {C}},
    {"CASTNEW", M, 1, 2, I, 5, {C, C, S, S, I}},
    {"NEWCMD", M, 1, 2, I, 4, {C, C, S, S}},
    {"GIVE", M, 2, 2, V, 3, {C, C, OB}},
    {"BRIBE", M, 6, 2, V, 3, {C, C, I}},
    {"INIT", M, 0, 0, V, 1, {C}},
    {"RANDOM", O, 0, 0, V, 1, {OB}},
    {"TICK", O, 0, 0, V, 1, {OB}},
    {"TIMER", O, 0, 0, I, 1, {OB}},
    {"SPEECH", O, 1, 2, V, 3, {OB, C, S}},
    {"COMMAND", O, 1, 2, I, 4, {OB, C, S, S}},
    {"NEWCMD", O, 1, 2, I, 4, {OB, C, S, S}},
    {"SOCIAL", O, 1, 2, I, 5, {OB, C, S, C, S}},
    {"FIGHT", O, 0, 0, V, 3, {OB, C, C}},
    {"ATTACK", O, 0, 0, I, 3, {OB, C, C}},
    {"CASTSPELL", O, 3, 2, I, 7, {OB, C, S, S, I, C, OB}},
    {"CASTNEW", O, 1, 2, I, 5, {OB, C, S, S, I}},
    {"GET", O, 0, 0, I, 2, {OB, C}},
    {"TAKEFROM", O, 2, 2, I, 3, {OB, C, OB}},
    {"PUT", O, 2, 2, I, 3, {OB, C, OB}},
    {"DROP", O, 0, 0, I, 2, {OB, C}},
    {"GIVE", O, 0, 0, I, 3, {OB, C, C}},
    {"WEAR", O, 0, 0, I, 2, {OB, C}},
    {"USE", O, 0, 0, I, 2, {OB, C}},
    {"REMOVE", O, 0, 0, I, 2, {OB, C}},
    {"CRASH", O, 0, 0, I, 2, {OB, I}},
    {"ONOBJ", O, 1, 2, I, 3, {OB, C, S}},
    {"FROMOBJ", O, 0, 0, I, 2, {OB, C}},
    {"DESTROY", O, 0, 0, V, 1, {OB}},
    {"INIT", O, 0, 0, V, 1, {OB}},
    {"UNLOCK", O, 2, 2, I, 3, {OB, C, OB}},
    {"LOCK", O, 2, 2, I, 3, {OB, C, OB}},
    {"SPEECH", R, 1, 2, V, 3, {RM, C, S}},
    {"COMMAND", R, 1, 2, I, 4, {RM, C, S, S}},
    {"NEWCMD", R, 1, 2, I, 4, {RM, C, S, S}},
    {"SOCIAL", R, 1, 2, I, 5, {RM, C, S, C, S}},
    {"CASTSPELL", R, 3, 2, I, 7, {RM, C, S, S, I, C, OB}},
    {"CASTNEW", R, 1, 2, I, 5, {RM, C, S, S, I}},
    {"TICK", R, 0, 0, V, 1, {RM}},
    {"RESET", R, 0, 2, V, 1, {RM}},
    {"ENTER", R, 1, 2, I, 3, {RM, C, S}},
    {"EXIT", R, 1, 2, I, 3, {RM, C, S}},
    {"DROP", R, 0, 2, I, 3, {RM, C, OB}},
    {"ATTACK", R, 0, 2, I, 3, {RM, C, C}},
    {"FIGHT", R, 0, 2, I, 3, {RM, C, C}},
    {"UNLOCK", R, 1, 2, I, 3, {RM, C, S}},
    {"LOCK", R, 1, 2, I, 3, {RM, C, S}},
    {"RANDOM", A, 0, 0, V, 1, {AR}},
    {"TICK", A, 0, 0, V, 1, {AR}},
    {"ENTER", A, 1, 2, I, 3, {RM, C, S}},
    {"COMMAND", A, 1, 2, I, 4, {RM, C, S, S}},
    {"NEWCMD", A, 1, 2, I, 4, {RM, C, S, S}},
    {nullptr, 0, 0, 0, 0, 0, {}},
};

#undef M
#undef O
#undef R
#undef A
#undef I
#undef S
#undef C
#undef OB
#undef RM
#undef AR
#undef V

// An event name can stand in the table once for each entity kind, so both columns have to match:
// TICK is row 1 for a mobile and row 20 for an object. The comparison is case-sensitive.
int event_row(const char* name, int entity_kind)
{
    for (int i = 0; event_signature_table[i].name; ++i)
        if (event_signature_table[i].entity_kind == entity_kind && !strcmp(event_signature_table[i].name, name))
            return i;
    return -1;
}

namespace {
bool is_token_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first Event built gets serial 1, and a destroyed Event does not give its number back.
int serial_counter = 1;

// Takes an unsigned char because isalnum is undefined for negative values. The dot and colon let
// names such as table.func and table:func through, while an opening parenthesis ends the name.
bool is_function_char(unsigned char c)
{
    return isalnum(c) || c == '_' || c == '.' || c == ':';
}
} // namespace

// From "TICK lua:greet CHANCE 50" it returns TICK and leaves "lua:greet CHANCE 50". A line of
// nothing but blanks gives an empty token and is left as it was, so a caller looping until the
// line is empty depends on the blanks after each token being cut here as well.
String next_token(String& line)
{
    const char* p = line.c_str();
    while (is_token_blank(*p))
        ++p;
    if (!*p)
        return String();
    char close = ' ';
    // The token ends at the same quote character that opened it, so text in single quotes may hold
    // spaces and double quotes.
    if (*p == '\'' || *p == '"')
        close = *p++;
    // Without a closing quote, or a further space for a bare token, the token takes the rest of
    // the line.
    const char* end = strchr(p, close);
    if (!end)
        end = p + strlen(p);
    // The token is copied before the line is replaced, since p and end point into the line's own
    // buffer.
    String token(p, unsigned(end - p));
    if (*end && close != ' ')
        ++end;
    while (is_token_blank(*end))
        ++end;
    line = String(end);
    return token;
}

Event::Event(int kind) : entity_kind(kind), serial(serial_counter++)
{
    FF_ALLOCATOR::instance().inc_object_count(MC_EVENT);
}

// Handlers switched off by RemoveEventCallback are still in the list, so they are freed here too.
Event::~Event()
{
    for (EventHandler* handler : handlers)
        delete handler;
    FF_ALLOCATOR::instance().dec_object_count(MC_EVENT);
}

// Takes ownership of the handler. Its event_index must already be a valid row, because the table
// is read with it to set the flags that tell whether a TICK or RANDOM handler was ever added.
bool Event::append(EventHandler* handler)
{
    handler->entity_kind = entity_kind;
    handlers.push_back(handler);
    ++count;
    const char* name = event_signature_table[handler->event_index].name;
    if (!strcmp(name, "TICK"))
        has_tick = true;
    else if (!strcmp(name, "RANDOM"))
        has_random = true;
    return true;
}

// Reads a line such as "TICK lua:greet() CHANCE 50": the event name, the action, then options
// until the line is empty. A single bad part refuses the whole line.
bool Event::AddEventLine(const char* text)
{
    String line(text);
    const String name = next_token(line);
    String action = next_token(line);
    const int row = event_row(name.c_str(), entity_kind);
    if (row < 0) {
        log_bug("Wrong event name: %s", name.c_str());
        return false;
    }
    String function;
    // The function name is the run of allowed characters after the prefix, so "lua:greet()" gives
    // "greet".
    if (!strncmp(action.c_str(), "lua:", 4)) {
        const char* start = action.c_str() + 4;
        const char* end = start;
        while (is_function_char((unsigned char)*end))
            ++end;
        if (end == start) {
            log_bug("No function name after lua:");
            return false;
        }
        function = String(start, unsigned(end - start));
    }
    // The action is kept without its parentheses, "lua:greet"; Write puts them back.
    if (strstr(action.c_str(), "()"))
        action = String(action.c_str(), action.length() - 2);
    int chance = 100;
    String param;
    while (line.length()) {
        const String option = next_token(line);
        String value = next_token(line);
        // The equals sign is optional when it stands as a word of its own: "CHANCE = 50" and
        // "CHANCE 50" read the same.
        if (value == "=")
            value = next_token(line);
        if (option == "CHANCE") {
            chance = atoi(value.c_str());
            // atoi also returns 0 for text that is no number, so a missing or unreadable value is
            // refused here too.
            if (!chance) {
                log_bug("Event %s: run chance is 0", action.c_str());
                return false;
            }
        } else if (option == "PARAM") {
            if (event_signature_table[row].param_kind == PARAM_NONE) {
                log_bug("event %s doesn't accepts any parameter", action.c_str());
                return false;
            }
            param = value;
        } else {
            log_bug("event %s: bad data %s", action.c_str(), option.c_str());
            return false;
        }
    }
    // Created only after every option has been accepted, so the refusals above leave nothing to
    // free.
    EventHandler* handler = NEW_RECORD EventHandler;
    handler->event_index = row;
    handler->action = action;
    handler->chance = chance;
    handler->param = param;
    handler->function = function;
    return append(handler);
}

namespace {
// The refusals AddEvent and AddEventCallback share; the row or -1.
int checked_row(const char* event, int chance, int entity_kind)
{
    // The cast turns a negative chance into a huge number, so one comparison refuses both -1 and
    // 101; 0 and 100 pass.
    if (unsigned(chance) > 100) {
        log_bug("chance=%d in AddEvent('%s', custom)", chance, event);
        return -1;
    }
    const int row = event_row(event, entity_kind);
    if (row < 0)
        log_bug("Wrong event name: %s", event);
    return row;
}
} // namespace

bool Event::AddEvent(const char* event, int chance, const char* param, const char* function)
{
    const int row = checked_row(event, chance, entity_kind);
    if (row < 0)
        return false;
    EventHandler* handler = NEW_RECORD EventHandler;
    handler->event_index = row;
    // Built in the form a text line uses, but with the parentheses kept, which Write allows for.
    handler->action = String::format("lua:%s()", function);
    handler->chance = chance;
    handler->param = String(param ? param : "");
    handler->function = String(function);
    return append(handler);
}

bool Event::AddEventCallback(const char* event, int chance, const char* param, EventCallback callback)
{
    const int row = checked_row(event, chance, entity_kind);
    if (row < 0)
        return false;
    EventHandler* handler = NEW_RECORD EventHandler;
    handler->event_index = row;
    handler->action = String("<custom event>");
    handler->chance = chance;
    handler->param = String(param ? param : "");
    handler->callback = callback;
    return append(handler);
}

// The event name is ignored: the first handler still active with this callback is switched off,
// and the rest stay. The handler keeps its place in the list, and neither count nor the TICK and
// RANDOM flags change.
bool Event::RemoveEventCallback(const char*, EventCallback callback)
{
    for (EventHandler* handler : handlers)
        if (handler->event_index >= 0 && handler->callback == callback) {
            handler->event_index = -1;
            return true;
        }
    return false;
}

void Event::Write(FOUT* out) const
{
    for (const EventHandler* handler : handlers) {
        // A callback is a pointer into the program and has no text form, so only handlers with an
        // action that can be read back are written.
        if (handler->callback || handler->event_index < 0)
            continue;
        out->put_format("event %s", event_signature_table[handler->event_index].name);
        // An action from a text line has lost its parentheses and gets them back here; one from
        // AddEvent still has them.
        out->put_format(strchr(handler->action.c_str(), '(') ? " %s" : " %s()", handler->action.c_str());
        // 100 is what AddEventLine assumes when CHANCE is absent, so it can be left out.
        if (handler->chance != 100)
            out->put_format(" CHANCE %d", handler->chance);
        // A parameter with a space needs quotes, or next_token would cut it at the first space
        // when the line is read again.
        if (handler->param.length())
            out->put_format(strchr(handler->param.c_str(), ' ') ? " PARAM '%s'" : " PARAM %s",
                            handler->param.c_str());
        out->put_format("\r\n");
    }
}

// The text lives in one static buffer that the next call overwrites, so use or copy it before
// describing another handler. Longer text is cut to fit.
const char* EventHandler::Describe() const
{
    static char buffer[4608];
    snprintf(buffer, sizeof buffer, "%s {W%s{w %d%% PARAM '%s' options '%s' instances %d",
             event_index >= 0 ? event_signature_table[event_index].name : "", action.c_str(), chance,
             param.length() ? param.c_str() : "none", callback ? "custom" : function.c_str(), instances);
    return buffer;
}

void Event::Show(CHAR_DATA* viewer) const
{
    for (const EventHandler* handler : handlers)
        if (handler->event_index >= 0)
            print_to_char(viewer, "%s\r\n", handler->Describe());
    if (has_tick || has_random)
        print_to_char(viewer, "Optimizations: %s %s\r\n", has_tick ? "TICK" : "", has_random ? "RANDOM" : "");
    else
        print_to_char(viewer, "Optimizations: None\r\n");
}
