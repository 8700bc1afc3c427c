// The immortals' script command: running Lua text or files, editing the
// handler lists of the world's records by hand, and the Lua memory in use.
#include "script_command.h"

#include <cstring>
#include <lua.hpp>
#include <string>

#include "act_wiz.h"
#include "arguments.h"
#include "comm.h"
#include "events.h"
#include "find.h"
#include "grammar.h"
#include "handlers.h"
#include "interp.h"
#include "keywords.h"
#include "lua_var_lib.h"
#include "luavm.h"
#include "mem.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"

namespace {
// Counts the terminating zero, so the longest phrase accepted is 1023 characters.
constexpr int PHRASE_SIZE = 1024;
constexpr int SCRIPT_TEXT_SIZE = 4608;

// Sends the error to both the log and the character. The message is fetched from LuaVM and not
// passed in, so call this straight after the run that failed.
void report_lua_error(CHAR_DATA* ch)
{
    char message[SCRIPT_TEXT_SIZE];
    LuaVM::GetErrorMessage(message, sizeof message, nullptr);
    log("%s", message);
    print_to_char(ch, "lua: %s\r\n", message);
}

// The handler list the command edits: made (or copied from the prototype's)
// for add, as it is otherwise.
struct EventTarget {
    // Address of the record's own pointer, so that editable_list can store a newly made list in
    // the record itself.
    Event** list = nullptr;
    // At most one of ch and obj is set; with both null the target is a room.
    CHAR_DATA* ch = nullptr;
    OBJ_DATA* obj = nullptr;
    // Read by editable_list only when it makes a new list for a room.
    int kind = EVENTS_ROOM;
};

Event* editable_list(EventTarget& target)
{
    if (target.ch)
        return lua_own_events(target.ch);
    if (target.obj)
        return lua_own_events(target.obj);
    // A room has no prototype to copy from: its first edit makes an empty list and stores it in
    // the room through target.list.
    if (!*target.list)
        *target.list = NEW_RECORD Event(target.kind);
    return *target.list;
}

// Returns the buffer it fills, so that the call can stand inside a print. The buffer must hold
// GRAM_TEXT_SIZE characters, and a null text gives an empty name.
const char* target_name_in(const char* text, char* buffer)
{
    gram_string(buffer, text ? text : "", 'i');
    return buffer;
}

void list_events(CHAR_DATA* ch, const Event* events)
{
    write_to_char("Список событий:\r\n", ch);
    if (!events || events->handlers.empty()) {
        write_to_char(" <пусто>\r\n", ch);
    } else {
        // Numbers start at 1 and follow the order of the list; remove_numbered_event takes the
        // same numbers.
        int number = 0;
        for (const EventHandler* handler : events->handlers)
            print_to_char(ch, " {Y%d{x: %s\r\n", ++number, handler->Describe());
    }
    write_to_char("Готово.\r\n", ch);
}

void remove_numbered_event(CHAR_DATA* ch, Event* events, char* argument)
{
    char word[COMMAND_WORDS_SIZE];
    split_first_word(argument, word);
    // atoi gives 0 for an empty word or one that does not start with a number, so 0 stands for
    // "not a number" here. Negative numbers go on to the range check.
    const int number = atoi(word);
    if (number == 0) {
        write_to_char("Некорректный индекс события.\r\n", ch);
        return;
    }
    if (!events || events->handlers.empty()) {
        write_to_char("Список событий пуст.\r\n", ch);
        return;
    }
    // The test for less than 1 comes first, so a negative number never reaches the unsigned
    // comparison. With three handlers, 3 is accepted and becomes index 2, while 4 and -1 are
    // refused.
    if (number < 1 || unsigned(number) > events->handlers.size()) {
        write_to_char("Индексу не соответствует ни одно событие.\r\n", ch);
        return;
    }
    // No run of the list is under way: the command is refused from scripts.
    const unsigned index = unsigned(number - 1);
    // The pointer is kept because the handler leaves the list before it is deleted, and its
    // description has to be printed while it still exists. The count is lowered along with the
    // list, as purge_deleted does for handlers removed during a run.
    EventHandler* handler = events->handlers[index];
    print_to_char(ch, "Удаляется событие '%s'{x\r\n", handler->Describe());
    events->handlers.erase(index, 1);
    --events->count;
    delete handler;
    write_to_char("Готово.\r\n", ch);
}
} // namespace

int get_script_text(CHAR_DATA* ch, const char* text, char* buffer, int size)
{
    if (size < 1) {
        log_bug("buffer_size < 1 in get_script_text()");
        return -1;
    }
    // An empty text falls back to the note in progress. A mobile has no pcdata and so gets the
    // same answer as a player without a note.
    if (!text || !*text) {
        const NOTE_DATA* note = ch->pcdata ? ch->pcdata->note_in_progress : nullptr;
        if (!note || !note->text.length()) {
            write_to_char("Напиши сначала текст скрипта в ноте!\r\n", ch);
            return -1;
        }
        text = note->text.c_str();
    }
    strzcpy(buffer, size, text);
    // The length is taken from the buffer, so it is that of the text really copied.
    return int(strlen(buffer));
}

// A phrase that starts with '@' names a file to run; any other phrase is Lua text, and an empty
// one means the note being written.
bool do_script_execute(CHAR_DATA* ch, char* argument)
{
    // A mobile's level is no immortal's right, whoever orders it.
    if (ch->is_npc())
        return false;
    // The phrase is read whole first: a cut script would run something else.
    std::string whole(argument ? strlen(argument) + 1 : 1, '\0');
    split_phrase(argument, whole.data(), whole.size());
    // 1023 characters pass and 1024 are refused, since phrase also needs room for the terminating
    // zero.
    if (strlen(whole.c_str()) >= size_t(PHRASE_SIZE)) {
        print_to_char(ch, "Слишком длинный текст скрипта: не больше %d символов.\r\n", PHRASE_SIZE - 1);
        return false;
    }
    char phrase[PHRASE_SIZE];
    strzcpy(phrase, sizeof phrase, whole.c_str());
    if (phrase[0] == '@') {
        // A negative result means a bad file name, a positive one a Lua error, and zero success.
        const int result = LuaVM::RunFile(phrase + 1, 1);
        if (result < 0)
            write_to_char("Некорректное имя файла.\r\n", ch);
        else if (result > 0)
            report_lua_error(ch);
        write_to_char("Готово.\r\n", ch);
        return false;
    }
    char text[SCRIPT_TEXT_SIZE];
    // The character has already been told about a missing note, so nothing more is printed here.
    if (get_script_text(ch, phrase, text, sizeof text) < 0)
        return false;
    if (LuaVM::RunString(text, 1))
        report_lua_error(ch);
    else
        write_to_char("Готово.\r\n", ch);
    return false;
}

bool do_script_stat(CHAR_DATA* ch, char*)
{
    if (ch->is_npc())
        return false;
    lua_State* L = LuaVM::State();
    // LUA_GCCOUNT reports in kilobytes; without a Lua state the figure is 0.
    const unsigned kilobytes = L ? unsigned(lua_gc(L, LUA_GCCOUNT, 0)) : 0;
    print_to_char(ch, "Memory used: %u KB.\r\n", kilobytes);
    return false;
}

// Takes the words in the order action, target kind, target name, and leaves the remainder to the
// action: in "remove obj sword 2" the rest is "2". The action and the target are both settled
// before the switch, so a mistake in either changes no list.
bool do_script_event(CHAR_DATA* ch, char* argument)
{
    // A mobile's level is no immortal's right, whoever orders it.
    if (ch->is_npc())
        return false;
    char action[COMMAND_WORDS_SIZE];
    char kind[COMMAND_WORDS_SIZE];
    char word[COMMAND_WORDS_SIZE];
    char* rest = split_first_word(argument, action);
    enum { LIST, ADD, REMOVE } what;
    if (action[0] && keyword_matches(ch, action, "list"))
        what = LIST;
    else if (action[0] && keyword_matches(ch, action, "add"))
        what = ADD;
    else if (action[0] && keyword_matches(ch, action, "remove|delete"))
        what = REMOVE;
    else {
        write_to_char("Укажите действие: list, add, remove\r\n", ch);
        return false;
    }
    rest = split_first_word(rest, kind);
    EventTarget target;
    char name[GRAM_TEXT_SIZE];
    if (kind[0] && keyword_matches(ch, kind, "char|mob")) {
        rest = split_first_word(rest, word);
        CHAR_DATA* victim = find_char_in_world(ch, word, 3, '1');
        if (!victim)
            return false;
        // Trust below 102 may not reach characters trusted above 101. The check stands before the
        // switch, so it covers list as well as add and remove.
        if (trust_level(ch) < 102 && trust_level(victim) > 101) {
            write_to_char("Ишь чего захотел, разбойник!\r\n", ch);
            return false;
        }
        print_to_char(ch, "Цель: персонаж {Y%s{x\r\n",
                      target_name_in(victim->short_descr ? victim->short_descr : victim->name, name));
        target.list = &victim->events;
        target.ch = victim;
        target.kind = EVENTS_MOBILE;
    } else if (kind[0] && keyword_matches(ch, kind, "obj")) {
        rest = split_first_word(rest, word);
        OBJ_DATA* obj = find_obj_in_world(ch, word, '1');
        if (!obj) {
            write_to_char("Nothing like that in hell, earth, or heaven.\r\n", ch);
            return false;
        }
        print_to_char(ch, "Цель: объект {Y%s{x\r\n", target_name_in(obj->short_descr, name));
        target.list = &obj->events;
        target.obj = obj;
        target.kind = EVENTS_OBJECT;
    } else if (kind[0] && keyword_matches(ch, kind, "room")) {
        rest = split_first_word(rest, word);
        // Only a missing word means the room the character stands in. In "remove room 2" the 2 is
        // taken as the location, so the room has to be named before the number.
        ROOM_INDEX_DATA* room = word[0] ? locate_room(ch, word) : ch->in_room;
        if (!room) {
            write_to_char("No such location.\r\n", ch);
            return false;
        }
        print_to_char(ch, "Цель: комната {Y%s{x\r\n", room->name ? room->name : "");
        target.list = &room->events;
        target.kind = EVENTS_ROOM;
    } else {
        write_to_char("Укажите цель: char, obj, room.\r\n", ch);
        return false;
    }
    switch (what) {
    case LIST:
        // Reads the list as it stands; looking at it neither makes a list nor copies a
        // prototype's.
        list_events(ch, *target.list);
        break;
    case ADD: {
        std::string line(rest ? strlen(rest) + 1 : 1, '\0');
        split_phrase(rest, line.data(), line.size());
        if (!editable_list(target)->AddEventLine(line.c_str()))
            write_to_char("Ошибка добавления события. Проверьте формат строки.\r\n", ch);
        write_to_char("Готово.\r\n", ch);
        break;
    }
    case REMOVE:
        // A target without a list passes null, so none is made just to be found empty. Otherwise
        // the target's own list is taken first, so the removal does not reach others that share
        // the prototype's.
        remove_numbered_event(ch, *target.list ? editable_list(target) : nullptr, rest);
        break;
    }
    return false;
}
