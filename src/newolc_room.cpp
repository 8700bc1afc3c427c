// Tagged area files: ROOM blocks with their doors and resets, the raw script
// sections, and the linking of the exits once every area is read.
#include "newolc_area.h"

#include <cstring>
#include <string>
#include <vector>

#include "boot_standins.h"
#include "db.h"
#include "flags.h"
#include "fread.h"
#include "mem.h"
#include "newolc.h"
#include "service_standins.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"

namespace {

constexpr int64_t AREA_FULLSAVE = 0x800;
constexpr int MAX_VNUM = 700000000;
// Tagged areas carry version 30; classic ones less.
constexpr int LAST_CLASSIC_VERSION = 29;

// An exit line leaves these at their "not given" values, so that the link
// pass can take them from the reverse exit.
constexpr int64_t EXIT_FLAGS_NOT_GIVEN = 0x800000;
constexpr int KEY_NOT_GIVEN = -2;

// The master of a room of a fully saved area that names none. It is no name
// a player could take, so it never stands for a person.
constexpr const char* NOBODY_MASTER = "-Tarvik-";

constexpr int reverse_direction[DIRECTION_COUNT] = {2, 3, 0, 1, 5, 4};

int direction_by_name(const char* name)
{
    for (int direction = 0; direction < DIRECTION_COUNT; ++direction)
        if (strcmp(name, direction_names[direction]) == 0)
            return direction;
    return -1;
}

// Blanks off both ends, in place.
char* trimmed(char* text)
{
    trim_blanks(text);
    return text;
}

bool same_reset(const RESET_DATA* a, const RESET_DATA* b)
{
    return a->command == b->command && a->arg1 == b->arg1 && a->arg3 == b->arg3;
}

// No record like reset stands between from and reset.
bool first_since(const RESET_DATA* from, const RESET_DATA* reset)
{
    for (const RESET_DATA* other = from; other && other != reset; other = other->next)
        if (same_reset(other, reset))
            return false;
    return true;
}

bool is_anchor(const RESET_DATA* reset)
{
    return strchr("OGES", reset->command) != nullptr;
}

void reset_limit_group(RESET_DATA* head, RESET_DATA* anchor, std::vector<RESET_DATA*>& group)
{
    group.clear();
    if (head->command == 'M') {
        for (RESET_DATA* other = head; other; other = other->next)
            if (same_reset(other, head))
                group.push_back(other);
    } else if (head->command == 'P' && first_since(anchor, head)) {
        for (RESET_DATA* other = head; other && other->command == 'P'; other = other->next)
            if (same_reset(other, head))
                group.push_back(other);
    }
}

RESET_DATA* reset_limit_anchor(ROOM_INDEX_DATA* room, const RESET_DATA* reset)
{
    RESET_DATA* anchor = room->resets;
    for (RESET_DATA* other = room->resets; other && other != reset; other = other->next)
        if (is_anchor(other))
            anchor = other;
    return anchor;
}

bool is_reset_limit_head(ROOM_INDEX_DATA* room, RESET_DATA* reset)
{
    if (reset->command == 'M')
        return first_since(room->resets, reset);
    if (reset->command == 'P')
        return first_since(reset_limit_anchor(room, reset), reset);
    return false;
}

} // namespace

EXIT_DATA* exit_by_direction(ROOM_INDEX_DATA* room, int direction)
{
    if (!room)
        return nullptr;
    for (EXIT_DATA* exit : room->exit)
        if (exit && exit->direction == direction)
            return exit;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The block

void InAreaFormat::start_room()
{
    const int vnum = get_val(area_->min_vnum, area_->max_vnum);
    file_context().vnum = vnum;
    pass_line();
    if (get_room_index(vnum))
        fail("FIN::init_block: duplicate room vnum %d.", vnum);
    room_ = create_room(area_, vnum);
    room_->description = "";
    room_extra_tail_ = nullptr;
    last_object_vnum_ = pending_moblimit_ = pending_putlimit_ = -1;
}

bool InAreaFormat::read_room_key()
{
    ROOM_INDEX_DATA* room = room_;
    if (key_is("name")) {
        replace_string(room->name, get_str_static(false));
    } else if (key_is("desc")) {
        room->description = get_strs_static();
    } else if (key_is("flag")) {
        room->room_flags = int64_t(get_flags(room_flag_table, 0));
    } else if (key_is("sector")) {
        room->sector = get_key(sector_table);
        pass_line();
    } else if (key_is("hp")) {
        room->heal_rate = get_val(-10000, 10000);
        pass_line();
    } else if (key_is("mana")) {
        room->mana_rate = get_val(-10000, 10000);
        pass_line();
    } else if (key_is("owner")) {
        room->owner_text = get_str_static(false);
    } else if (key_is("master")) {
        room->master = get_str_static(false);
    } else if (key_is("material")) {
        room->material = get_material();
    } else if (key_is("clan")) {
        room->clan = get_clan_name();
    } else if (key_is("uid")) {
        room->uid = get_val(0, 2147483647);
        pass_line();
    } else if (key_is("cond")) {
        get_val(0, 10000);
        pass_line();
    } else if (key_is("event")) {
        get_event_line(room->events, 2);
    } else if (key_is("extra")) {
        get_extra_descr(room->extra_descr, room_extra_tail_);
    } else if (strncmp(key(), "home", 4) == 0) {
        return read_home_key(room);
    } else {
        return get_door(room) || get_reset(room);
    }
    return true;
}

bool InAreaFormat::read_home_key(ROOM_INDEX_DATA* room)
{
    if (!room->home)
        new HOME_DATA(room);
    HOME_DATA* home = room->home;
    if (key_is("home_name")) {
        home->name = get_str_static(true);
    } else if (key_is("home_desc")) {
        home->description = get_str_static(false);
    } else if (key_is("home_reset")) {
        home->reset_message = get_str_static(true);
    } else if (key_is("home_pop")) {
        home->guests = get_str_static(true);
    } else if (key_is("home_flag")) {
        home->flags = int64_t(get_flags(home_flag_table, 0));
    } else if (key_is("home_cond")) {
        home->condition = get_val(0, 10000);
        pass_line();
    } else {
        return false;
    }
    return true;
}

bool InAreaFormat::get_door(ROOM_INDEX_DATA* room)
{
    const int direction = direction_by_name(key());
    if (direction < 0)
        return false;
    if (room->exit[direction])
        fail("FIN::get_door: Dupluicate door '%s' in room", key());
    EXIT_DATA* exit = NEW_RECORD EXIT_DATA;
    exit->from_room = room;
    exit->direction = exit->slot = direction;
    exit->vnum = -1;
    exit->rs_flags = EXIT_FLAGS_NOT_GIVEN;
    exit->key = KEY_NOT_GIVEN;
    room->exit[direction] = exit;

    char line[FIN_TOKEN_SIZE];
    strzcpy(line, sizeof line, get_str_static(true));
    lower_string(line);
    if (char* comment = strchr(line, ';'))
        *comment = '\0';
    bool description = false;
    for (char* item = line; item;) {
        char* comma = strchr(item, ',');
        if (comma)
            *comma = '\0';
        char* text = trimmed(item);
        item = comma ? comma + 1 : nullptr;
        if (!text[0])
            continue;
        char* rest = text + strcspn(text, " \t");
        const char end = *rest;
        *rest = '\0';
        char* value = end ? trimmed(rest + 1) : rest;
        if (text[0] >= '0' && text[0] <= '9') {
            if (end)
                *rest = end;
            exit->vnum = read_int(text, 1, MAX_VNUM);
        } else if (strcmp(text, "name") == 0) {
            if (!value[0])
                fail("FIN::get_door: Name of door not found");
            replace_string(exit->keyword, value);
        } else if (strcmp(text, "key") == 0) {
            if (!value[0])
                fail("FIN::get_door: Key vnum not found");
            exit->key = read_int(value, -1, MAX_VNUM);
        } else if (strcmp(text, "lock") == 0) {
            if (!value[0])
                fail("FIN::get_door: lock difficulty (int) not found");
            exit->lock = read_int(value, -1, 250);
        } else if (strcmp(text, "desc") == 0) {
            description = true;
        } else {
            if (end)
                *rest = end;
            int64_t flags = int64_t(exit_flag_table.list2flag(text, 0, nullptr));
            if (flags & ~EX_ONESIDE)
                flags |= EX_ISDOOR;
            if (flags & EX_LOCKED)
                flags |= EX_CLOSED;
            exit->rs_flags = flags;
        }
    }
    if (description)
        exit->description = get_strs_static();
    return true;
}

void InAreaFormat::append_reset(ROOM_INDEX_DATA* room, char command, int arg1, int arg2, int arg3, int arg4)
{
    RESET_DATA* reset = NEW_RECORD RESET_DATA;
    reset->command = command;
    reset->arg1 = arg1;
    reset->arg2 = arg2;
    reset->arg3 = arg3;
    reset->arg4 = arg4;
    RESET_DATA** tail = &room->resets;
    while (*tail)
        tail = &(*tail)->next;
    *tail = reset;
}

bool InAreaFormat::get_reset(ROOM_INDEX_DATA* room)
{
    static const char* const reset_keys[] = {"moblimit", "putlimit", "random", "mob", "drop",
                                             "put",      "give",     "sell",   "eq"};
    std::string name;
    for (const char* reset_key : reset_keys)
        if (key_is(reset_key)) {
            name = reset_key;
            break;
        }
    if (name.empty())
        return false;
    if (pending_moblimit_ >= 0 && name != "mob")
        fail("FIN::get_reset: 'moblimit' tag may be only before 'mob' tag");
    if (pending_putlimit_ >= 0 && name != "put")
        fail("FIN::get_reset: 'putlimit' tag may be only before 'put' tag");

    if (name == "moblimit") {
        pending_moblimit_ = get_val(0, 100);
    } else if (name == "putlimit") {
        pending_putlimit_ = get_val(0, 100);
    } else if (name == "random") {
        append_reset(room, 'R', room->vnum, get_val(2, 6), 0, 0);
    } else {
        const int vnum = get_val(0, MAX_VNUM);
        if (name == "mob") {
            append_reset(room, 'M', vnum, 0, room->vnum, pending_moblimit_);
            pending_moblimit_ = -1;
        } else if (name == "drop") {
            append_reset(room, 'O', vnum, 0, room->vnum, 0);
        } else if (name == "put") {
            append_reset(room, 'P', vnum, 0, last_object_vnum_, pending_putlimit_);
            pending_putlimit_ = -1;
        } else {
            append_reset(room, name == "give" ? 'G' : name == "sell" ? 'S' : 'E', vnum, 0, 0, 0);
        }
        if (name != "mob")
            last_object_vnum_ = vnum;
    }
    pass_line();
    return true;
}

void InAreaFormat::finish_room()
{
    ROOM_INDEX_DATA* room = room_;
    // A room without texts repeats the previous room's.
    if (!room->name[0] && previous_room_)
        replace_string(room->name, previous_room_->name);
    if (room->description.length() == 0 && previous_room_)
        room->description = previous_room_->description;

    if (area_->flags & AREA_FULLSAVE) {
        if (room->uid == 0)
            room->uid = ++area_->uid_counter;
        else if (room->uid > area_->uid_counter)
            area_->uid_counter = room->uid;
        if (room->master.length() == 0)
            room->master = NOBODY_MASTER;
        if (!(room->room_flags & ROOM_DEPLETED))
            room->room_flags |= ROOM_NO_TELEPORT;
    }

    // Identical resets share one limit: the one given, else their number.
    std::vector<RESET_DATA*> group;
    RESET_DATA* anchor = room->resets;
    for (RESET_DATA* reset = room->resets; reset; reset = reset->next) {
        if (is_anchor(reset)) {
            anchor = reset;
            continue;
        }
        if (reset->command == 'M' && !first_since(room->resets, reset))
            continue;
        reset_limit_group(reset, anchor, group);
        if (group.empty())
            continue;
        int limit = -1;
        for (const RESET_DATA* member : group)
            if (member->arg4 >= 0) {
                if (limit >= 0)
                    fail("FIN::finit_block: duplicate tag 'moblimit/putlimit' for the same mob/obj");
                limit = member->arg4;
            }
        for (RESET_DATA* member : group)
            member->arg4 = limit >= 0 ? limit : int(group.size());
    }

    if (room->sector == SECT_INSIDE && !(room->room_flags & (ROOM_INDOORS | ROOM_OUTDOORS | ROOM_OBSERVATORY))) {
        if (area_->flags & AREA_FULLSAVE)
            room->room_flags |= ROOM_INDOORS;
        else
            log_warning("Sector inside and no indoors or outdoors flags. Room %d Name: %s", room->vnum,
                        room->name);
    }
    if ((room->room_flags & ROOM_INDOORS) && (room->room_flags & ROOM_OUTDOORS))
        log_warning("Both indoors or outdoors flags. Room %d Name: %s", room->vnum, room->name);
    if (room->sector == SECT_FOREST)
        forest_record_for_room(room);
    if (room->room_flags & ROOM_VARS_SAVE)
        get_script_var_store().RestoreRoom(room);
    ROOM_INDEX_DATA::complete_texts(room);
    previous_room_ = room;
    room_ = nullptr;
}

// ---------------------------------------------------------------------------
// Raw script sections

void InAreaFormat::read_raw()
{
    if (current != BLOCK_EVENTS && current != BLOCK_LUA)
        return;
    const bool lua = current == BLOCK_LUA;
    pass_line();
    const int start_line = file_context().line;
    std::string text;
    for (;;) {
        const int c = fread_char(file);
        if (c == EOF)
            fail(lua ? "FIN::get_LUA: EOF in script." : "FIN::get_EVENTS: EOF in script.");
        if (c == '~' && !text.empty() && text.back() == '#')
            break;
        text.push_back(char(c));
    }
    // "#~" ends the section; the line end the writer puts before it goes too.
    text.pop_back();
    if (!text.empty())
        text.pop_back();
    if (lua) {
        area_->lua_text += text.c_str();
        area_->lua_line = start_line;
    } else {
        area_->event_text += text.c_str();
        area_->event_line = start_line;
    }
}

// ---------------------------------------------------------------------------
// Linking

namespace {

bool is_key_object(const OBJ_INDEX_DATA* proto)
{
    return proto->item_type == ITEM_KEY || exact_word_in_list("key", proto->name) ||
           exact_word_in_list("ключ", proto->name);
}

void link_to_target(EXIT_DATA* exit)
{
    ROOM_INDEX_DATA* room = exit->from_room;
    ROOM_INDEX_DATA* target = exit->vnum >= 1 ? get_room_index(exit->vnum) : nullptr;
    if (!target) {
        log_warning("FIN::fix_exit: Wrong exit from %d to %d", room ? room->vnum : 0, exit->vnum);
        return;
    }
    if (exit->to_room == target)
        return;
    if (exit->to_room)
        exit->retarget(target);
    else
        exit->link_to_room(target);
}

void check_key(EXIT_DATA* exit)
{
    if (exit->key == 0) {
        exit->key = -1;
        return;
    }
    if (exit->key < 0)
        return;
    const OBJ_INDEX_DATA* proto = get_obj_index(exit->key);
    if (!proto)
        log_warning("FIN::fix_exit: room key (%d) not found", exit->key);
    else if (!is_key_object(proto))
        log_warning("FIN::fix_exit: room key (%d) is not a key", exit->key);
}

// A classic area has no oneside flag in its files: an exit whose target
// does not lead back gets it here.
void mark_classic_oneside(EXIT_DATA* exit)
{
    ROOM_INDEX_DATA* room = exit->from_room;
    const EXIT_DATA* back = exit_by_direction(exit->to_room, reverse_direction[exit->direction]);
    if (back && back->to_room == room)
        return;
    exit->rs_flags |= EX_ONESIDE;
    exit->exit_info |= EX_ONESIDE;
}

void complete_from_reverse(EXIT_DATA* exit)
{
    ROOM_INDEX_DATA* room = exit->from_room;
    ROOM_INDEX_DATA* target = exit->to_room;
    const int back_direction = reverse_direction[exit->direction];
    EXIT_DATA* back = exit_by_direction(target, back_direction);
    const char* name = direction_names[exit->direction];
    const char* back_name = direction_names[back_direction];
    if (!(exit->rs_flags & EX_ONESIDE) && back) {
        if (back->to_room != room)
            FIN::fail("FIN::fix_exit: Wrong exit: %d -(%s)-> %d mistake in vnum of reverse exit %d -(%s)->%d or "
                      "lost 'oneside' flag",
                      room->vnum, name, target->vnum, target->vnum, back_name, back->vnum);
        if (back->rs_flags & EX_ONESIDE)
            FIN::fail("FIN::fix_exit: Wrong exit: %d -(%s)-> %d: in reverse exit %d -(%s)->%d found 'oneside' flag",
                      room->vnum, name, target->vnum, target->vnum, back_name, back->vnum);
        if (exit->key == KEY_NOT_GIVEN)
            exit->key = back->key;
        if (!exit->keyword[0])
            replace_string(exit->keyword, back->keyword);
        if (exit->description.length() == 0)
            exit->description = back->description;
        if (exit->rs_flags == EXIT_FLAGS_NOT_GIVEN)
            exit->rs_flags = back->rs_flags;
    }
    if (exit->key == KEY_NOT_GIVEN)
        exit->key = -1;
    if (exit->rs_flags == EXIT_FLAGS_NOT_GIVEN)
        exit->rs_flags = 0;
    if (exit->key > 0)
        exit->rs_flags |= EX_ISDOOR;
    if (!(exit->rs_flags & EX_ONESIDE) && !back) {
        back = NEW_RECORD EXIT_DATA(target, back_direction, room, exit->rs_flags);
        back->key = exit->key;
        replace_string(back->keyword, exit->keyword);
        back->description = exit->description;
    }
    exit->exit_info = exit->rs_flags;
}

} // namespace

void FIN::fix_exit(EXIT_DATA* exit, int pass)
{
    if (!exit || !exit->from_room)
        return;
    if (pass == 1) {
        link_to_target(exit);
        EXIT_DATA::complete_texts(exit);
        return;
    }
    ROOM_INDEX_DATA* room = exit->from_room;
    check_key(exit);
    if (!room->area || room->area->version <= LAST_CLASSIC_VERSION) {
        mark_classic_oneside(exit);
        return;
    }
    if (exit->to_room) {
        complete_from_reverse(exit);
        return;
    }
    // Its target is gone: a room of its own area must be there; another
    // area may have been left out of the world.
    if (exit->vnum >= room->area->min_vnum && exit->vnum <= room->area->max_vnum)
        fail("FIN::fix_exit: Wrong exit from %d to %d: no such room in its own area", room->vnum, exit->vnum);
    delete exit;
}
