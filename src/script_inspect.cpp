// The immortals' look at scripting from inside the game: the handlers and
// variables of a record, and the bytecode of a Lua function.
#include <memory>
#include <string>

#include "act_wiz.h"
#include "arguments.h"
#include "comm.h"
#include "find.h"
#include "handlers.h"
#include "keywords.h"
#include "lua_listing.h"
#include "luavm.h"
#include "mem.h"

namespace {

// A null events pointer and a list without handlers get the same answer. The variables are shown
// in either case, since a record can hold them without having any handler.
void show_scripts(CHAR_DATA* ch, const Event* events, const ScriptVarList& vars)
{
    if (events && !events->handlers.empty())
        events->Show(ch);
    else
        write_to_char("No events found\r\n", ch);
    vars.Show(ch);
}

} // namespace

bool do_scdump(CHAR_DATA* ch, char*)
{
    // Nothing is dumped any more: the argument is ignored and the immortal is just told that the
    // command is obsolete.
    write_to_char("Эта команда работала со старым скриптингом. Будет вырезана.\r\n", ch);
    return false;
}

// Goes from name to text in three steps: the global function is dumped into a string, the string
// is read into a prototype, and the prototype is listed as text for the pager.
bool do_scdasm(CHAR_DATA* ch, char* argument)
{
    char name[1024];
    split_first_word(argument, name);
    if (!name[0]) {
        write_to_char("Usage: scdasm <function>\r\n", ch);
        return false;
    }
    std::string dump;
    std::unique_ptr<LuaPrototype> proto;
    if (LuaVM::DumpGlobalFunction(name, dump))
        proto = lua_read_dump(dump);
    // Null covers both failures: no dump could be made for the name, or the dump could not be
    // read. The player gets the same reply for either.
    if (!proto) {
        write_to_char("No such function.\r\n", ch);
        return false;
    }
    // The listing gets a string of its own, so the pager works from the finished text and not from
    // the prototype, which is freed on return.
    String text;
    lua_list_function(text, *proto, true);
    write_paged_to_char(text.c_str(), ch);
    return false;
}

// The first word picks the kind of record and the rest of the line names it. Each branch prints a
// heading with the vnum, then passes the record's events and variables to show_scripts.
bool do_scstat(CHAR_DATA* ch, char* argument)
{
    char kind[1024];
    char* rest = split_first_word(argument, kind);
    if (!kind[0]) {
        write_to_char("Usage: scstat <mob|char|obj|room|моб|персонаж|чар|предмет|объект> name\r\n", ch);
        return false;
    }
    // The searches and the "%s" replies below need a string even when nothing follows the kind.
    // This one is a literal, so whatever receives it may read it but must not write to it.
    if (!rest)
        rest = const_cast<char*>("");
    if (keyword_matches(ch, kind, "mob|char|моб|персонаж|чар")) {
        CHAR_DATA* victim = find_char_in_world(ch, rest, 1, '1');
        if (!victim)
            return false;
        // A player, or a mobile without a prototype, is shown with vnum 0.
        print_to_char(ch, "Character %s (%d)\r\n", victim->name ? victim->name : "",
                      victim->is_npc() && victim->prototype ? victim->prototype->vnum : 0);
        show_scripts(ch, victim->events, victim->vars);
    } else if (keyword_matches(ch, kind, "obj|предмет|объект")) {
        OBJ_DATA* obj = find_obj_in_world(ch, rest, '1');
        if (!obj) {
            print_to_char(ch, "%s: no such object\r\n", rest);
            return false;
        }
        print_to_char(ch, "Object %s(%d)\r\n", obj->name ? obj->name : "",
                      obj->prototype ? obj->prototype->vnum : 0);
        show_scripts(ch, obj->events, obj->vars);
    } else if (keyword_matches(ch, kind, "room|комната")) {
        ROOM_INDEX_DATA* room = locate_room(ch, rest);
        if (!room) {
            print_to_char(ch, "%s: no such room\r\n", rest);
            return false;
        }
        print_to_char(ch, "Room %s(%d)\r\n", room->name ? room->name : "", room->vnum);
        show_scripts(ch, room->events, room->vars);
    } else {
        write_to_char("Usage: scstat <mob|obj|room> name\r\n", ch);
    }
    return false;
}
