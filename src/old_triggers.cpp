/*
 * Turns old-style trigger lines and script bodies into the newer event form, with one table giving
 * the event and function header for each old trigger. AddOldTrigger() rewrites a trigger line as
 * an event line and installs it on its entity. ConvertOldSource() later looks for the handler
 * installed under the script's name, takes the matching header from the table and wraps the old
 * body in a function. Trigger lines must therefore be read before the scripts they name, and both
 * sides must build script names alike, as a kind letter and a number.
 */
#include "old_triggers.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "arguments.h"
#include "db.h"
#include "db2.h"
#include "events.h"
#include "interp.h"
#include "mem.h"
#include "util.h"

// Short names to keep the table rows narrow. They are undefined right after it, or the
// preprocessor would replace these single letters in later code.
#define M EVENTS_MOBILE
#define O EVENTS_OBJECT
#define R EVENTS_ROOM
#define A EVENTS_AREA

// name, event, entity, third word is a chance, old declaration
const OLD_TRIGGER old_trigger_table[] = {
    {"random", "RANDOM", M, 1, "void %s ( CHAR $SELF )"},
    {"command", "COMMAND", M, 0, "int  %s ( CHAR $SELF, CHAR $CH, STRING $CMD, STRING $ARG )"},
    {"load", "INIT", M, 1, "void %s ( CHAR $SELF )"},
    {"speech", "SPEECH", M, 0, "void %s ( CHAR $SELF, CHAR $CH, STRING $SPEECH )"},
    {"tick", "TICK", M, 1, "void %s ( CHAR $SELF )"},
    {"kill", "ATTACK", M, 1, "int  %s ( CHAR $SELF, CHAR $CH )"},
    {"exit", "EXIT", M, 0, "void %s ( CHAR $SELF, CHAR $CH, STRING $DIR )"},
    {"give", "GIVE", M, 0, "void %s ( CHAR $SELF, CHAR $CH, OBJ $OBJ )"},
    {"fight", "FIGHT", M, 1, "void %s ( CHAR $SELF, CHAR $CH )"},
    {"action", nullptr, M, 0, nullptr},
    {"greet", nullptr, M, 0, nullptr},
    {"death", "DEATH", M, 1, "int  %s ( CHAR $SELF, CHAR $CH )"},
    {"greetall", "GREET", M, 1, "void %s ( CHAR $SELF, CHAR $CH, STRING $DIR )"},
    {"entry", "ENTRY", M, 1, "void %s ( CHAR $SELF )"},
    {"hitprcnt", "HITPERCENT", M, 0, "void %s ( CHAR $SELF )"},
    {"bribe", "BRIBE", M, 0, "void %s ( CHAR $SELF, CHAR $CH, INT $AMOUNT )"},
    {"exitall", "EXIT", M, 0, "void %s ( CHAR $SELF, CHAR $CH, STRING $DIR )"},
    {"speech", "SPEECH", O, 0, "void %s ( OBJ $SELF, CHAR $CH, STRING $SPEECH )"},
    {"command", "COMMAND", O, 0, "int  %s ( OBJ $SELF, CHAR $CH, STRING $CMD, STRING $ARG )"},
    {"load", "INIT", O, 1, "void %s ( OBJ $SELF )"},
    {"tick", "TICK", O, 1, "void %s ( OBJ $SELF )"},
    {"kill", "ATTACK", O, 1, "int  %s ( OBJ $SELF, CHAR $CH, CHAR $VICTIM )"},
    {"drop", "DROP", O, 1, "int  %s ( OBJ $SELF, CHAR $CH )"},
    {"timer", "TIMER", O, 1, "int  %s ( OBJ $SELF )"},
    {"get", "GET", O, 1, "int  %s ( OBJ $SELF, CHAR $CH )"},
    {"wear", "WEAR", O, 1, "int  %s ( OBJ $SELF, CHAR $CH )"},
    {"remove", "REMOVE", O, 1, "int  %s ( OBJ $SELF, CHAR $CH )"},
    {"destroy", "DESTROY", O, 1, "void %s ( OBJ $SELF )"},
    {"fight", "FIGHT", O, 1, "void %s ( OBJ $SELF, CHAR $CH, CHAR $VICTIM )"},
    {"give", "GIVE", O, 1, "int  %s ( OBJ $SELF, CHAR $CH, CHAR $VICTIM )"},
    {"send", "GIVE", O, 1, "int  %s ( OBJ $SELF, CHAR $CH, CHAR $VICTIM )"},
    {"put", "PUT", O, 1, "int  %s ( OBJ $SELF, CHAR $CH, OBJ $OBJ )"},
    {"command", "COMMAND", R, 0, "int  %s ( ROOM $SELF, CHAR $CH, STRING $CMD, STRING $ARG )"},
    {"speech", "SPEECH", R, 0, "void %s ( ROOM $SELF, CHAR $CH, STRING $SPEECH )"},
    {"load", nullptr, R, 0, nullptr},
    {"tick", "TICK", R, 1, "void %s ( ROOM $SELF )"},
    {"kill", "ATTACK", R, 1, "int  %s ( ROOM $SELF, CHAR $CH, CHAR $VICTIM )"},
    {"drop", "DROP", R, 1, "int  %s ( ROOM $SELF, CHAR $CH, OBJ $OBJ)"},
    {"reset", "RESET", R, 1, "int  %s ( ROOM $SELF )"},
    {"enter", "ENTER", R, 1, "int  %s ( ROOM $SELF, CHAR $CH, STRING $DIR )"},
    {"exit", "EXIT", R, 1, "int  %s ( ROOM $SELF, CHAR $CH, STRING $DIR )"},
    {"random", "RANDOM", A, 1, "void %s ( AREA $SELF )"},
    {"tick", "TICK", A, 1, "void %s ( AREA $SELF )"},
    {nullptr, nullptr, 0, 0, nullptr},
};

#undef M
#undef O
#undef R
#undef A

namespace {

// Indexed by entity kind, so the letters must stay in the order of the EVENTS_ constants.
const char kind_letters[] = "MORA";

// The kind is part of the key because the same name occurs under several kinds with different
// headers. Rows without an event are returned too, so that the caller can tell a dropped trigger
// from an unknown one.
const OLD_TRIGGER* trigger_by_name(const char* name, int entity_kind)
{
    for (const OLD_TRIGGER* row = old_trigger_table; row->name; ++row)
        if (row->entity_kind == entity_kind && !strcasecmp(row->name, name))
            return row;
    return nullptr;
}

// The first matching row wins. Mobile "exit" and "exitall" share EXIT, and object "give" and
// "send" share GIVE, but each pair has the same header, so the choice does not change the result.
// Rows without an event are skipped, as strcasecmp() cannot take null.
const OLD_TRIGGER* trigger_by_event(const char* event, int entity_kind)
{
    for (const OLD_TRIGGER* row = old_trigger_table; row->name; ++row)
        if (row->event && row->entity_kind == entity_kind && !strcasecmp(row->event, event))
            return row;
    return nullptr;
}

bool is_command(const String& word)
{
    // The lookup is given a writable buffer, so it works on a copy of the word.
    std::string copy(word.c_str());
    CommandLookup lookup(copy.data(), nullptr, false, nullptr);
    return lookup.found != nullptr;
}

// The declaration with the script's name in place of its "%s".
String declared_header(const char* header, const String& name)
{
    // The header must contain "%s", as each table row with an event does; the result is not
    // checked. With the name M3001, "void %s ( CHAR $SELF )" becomes "void M3001 ( CHAR $SELF )".
    const char* mark = strstr(header, "%s");
    String text(header, unsigned(mark - header));
    text += name;
    text += mark + 2;
    return text;
}

const EventHandler* declared_in(const Event* events, const char* name)
{
    if (!events)
        return nullptr;
    // Handlers with a negative event_index are passed over because ConvertOldSource() uses the
    // index to read event_signature_table.
    for (const EventHandler* handler : events->handlers)
        if (handler->event_index >= 0 && handler->action == name)
            return handler;
    return nullptr;
}

// The handler a converted trigger line of the area being read installed
// under the script's name, among the records of the section's kind.
const EventHandler* script_declaration(char kind, const char* name)
{
    const AREA_DATA* area = file_area ? file_area : area_last;
    if (!area)
        return nullptr;
    // Each bucket is searched because a script's number need not be the vnum of the record using
    // it: M3001 may be installed on any mobile of the area. If several records use the script, the
    // first one met decides the header.
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket) {
        if (kind == 'M') {
            for (MOB_INDEX_DATA* proto = mob_index_bucket(bucket); proto; proto = proto->next)
                if (proto->area == area)
                    if (const EventHandler* found = declared_in(proto->events, name))
                        return found;
        } else if (kind == 'O') {
            for (OBJ_INDEX_DATA* proto = obj_index_bucket(bucket); proto; proto = proto->next)
                if (proto->area == area)
                    if (const EventHandler* found = declared_in(proto->events, name))
                        return found;
        } else if (kind == 'R') {
            for (ROOM_INDEX_DATA* room = room_index_bucket(bucket); room; room = room->next)
                if (room->area == area)
                    if (const EventHandler* found = declared_in(room->events, name))
                        return found;
        }
    }
    return nullptr;
}

} // namespace

// The line holds a trigger name, a script and a third word. For a mobile, "load 3001 50" becomes
// "INIT M3001 CHANCE 50%", while "speech 3001 hello" becomes "SPEECH M3001 PARAM "hello"". Returns
// false for a rejected line, otherwise the result of AddEventLine().
bool Event::AddOldTrigger(const char* text)
{
    String line(text ? text : "");
    const String name = next_token(line);
    String script = next_token(line);
    String third = next_token(line);

    const OLD_TRIGGER* row = trigger_by_name(name.c_str(), entity_kind);
    if (!row) {
        log_bug("Wrong trigger name: '%s'", name.c_str());
        return false;
    }
    if (!row->event) {
        log_bug("Trigger %s does not exists anymore", name.c_str());
        return false;
    }
    if (name == "COMMAND" && !is_command(third)) {
        log_bug("Warning: COMMAND trigger can be used only for existing commands, use NEWCMD");
        return false;
    }
    if (name == "TICK") {
        // Only this one value is accepted. It is then replaced by 100 because the TICK rows read
        // the third word as a chance, giving "CHANCE 100%".
        if (third != "111111111111111111111111") {
            log_bug("Warning: TICK trigger doesn't accepts time param anymore.");
            return false;
        }
        third = "100";
    }
    // Only a warning: the trigger is still installed.
    if (name == "DESTROY" && entity_kind == EVENTS_OBJECT)
        log_bug("Warning: DESTROY obj trigger doesn't been called on sacrifice anymore.");
    // A bare number gets its kind letter, giving the name under which ConvertOldSource() will
    // search; other script names are kept as they are. The range check guards the index into
    // kind_letters.
    if (is_number_text(script.c_str()) && entity_kind >= 0 && entity_kind <= EVENTS_AREA)
        script = String::format("%c%s", kind_letters[entity_kind], script.c_str());

    // The row decides how the third word is read: as a percentage or as a quoted parameter.
    const String event_line = row->chance
                                  ? String::format("%s %s CHANCE %s%%", row->event, script.c_str(), third.c_str())
                                  : String::format("%s %s PARAM \"%s\"", row->event, script.c_str(), third.c_str());
    return AddEventLine(event_line.c_str());
}

// Appends the converted function to out and leaves what is already there. Script 3001 of kind M,
// attached by a "load" line, gets the header "void M3001 ( CHAR $SELF )".
void ConvertOldSource(String& out, int vnum, char kind, const char* text)
{
    const String name = String::format("%c%d", kind, vnum);
    const OLD_TRIGGER* row = nullptr;
    String problem;
    if (const EventHandler* handler = script_declaration(kind, name.c_str())) {
        const char* event = event_signature_table[handler->event_index].name;
        // The event alone is not enough: ATTACK has a two-argument header for mobiles and a
        // three-argument one for objects and rooms.
        row = trigger_by_event(event, handler->entity_kind);
        if (!row) {
            log_bug("ConvertOldSource: no such trigger for specified event %s (%d)", event, handler->entity_kind);
            problem = String::format("no trigger for the event %s", event);
        }
    } else {
        log_bug("ConvertOldSource: script %s defined before declaration.", name.c_str());
        problem = "no trigger line declares this script";
    }
    // Without a declaration the body is still kept, under a bare header,
    // so that the builder finds it with the area's other scripts.
    String result;
    // The reason goes into the output as a comment line above the function, as well as into the
    // log.
    if (problem.length())
        result.appendf("// %s: %s\n", name.c_str(), problem.c_str());
    result += declared_header(row ? row->header : "void %s ( )", name);
    result += "\n{\n\t";
    // Carriage returns are dropped and each line break is followed by a tab, which indents the
    // body. A null text gives an empty body.
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\r')
            continue;
        result += *p;
        if (*p == '\n')
            result += '\t';
    }
    String closed;
    // This points into result, which must not change until the text after the last tab has been
    // copied; the closing is therefore built in a separate string.
    const char* body = result.c_str();
    // A tab is always found, since the opening brace line ends with one. For an empty text that
    // tab is replaced by the closing brace, leaving "{" and "}" on lines of their own.
    const char* last_tab = strrchr(body, '\t');
    closed = String(body, unsigned(last_tab - body));
    closed += "}";
    closed += last_tab + 1;
    closed += "\n\n";
    out += closed;
}
