// Tagged area files: ROOM blocks with their doors and resets, the raw script
// sections, and the linking of the exits once every area is read.
#include "newolc_area.h"

#include <cstring>
#include <string>
#include <vector>

#include "db.h"
#include "druid.h"
#include "flags.h"
#include "fout.h"
#include "fread.h"
#include "grammar.h"
#include "materials.h"
#include "mem.h"
#include "newolc.h"
#include "script_vars.h"
#include "service_standins.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"

namespace {

// Upper bound for the vnums that door lines and resets may name. Whether such a room or object
// exists is not tested while reading.
constexpr int MAX_VNUM = 700000000;
// Tagged areas carry version 30; classic ones less.
constexpr int LAST_CLASSIC_VERSION = 29;

// An exit line leaves these at their "not given" values, so that the link
// pass can take them from the reverse exit.
constexpr int64_t EXIT_FLAGS_NOT_GIVEN = 0x800000;
// Not -1, because -1 is a value a door line may give: "key -1" says there is no key, which differs
// from saying nothing. The same holds for the lock.
constexpr int KEY_NOT_GIVEN = -2;
constexpr int LOCK_NOT_GIVEN = -2;

// The master of a room of a fully saved area that names none. It is no name
// a player could take, so it never stands for a person.
constexpr const char* NOBODY_MASTER = "-Tarvik-";

// Indexed by direction, giving the opposite one: 0 pairs with 2, 1 with 3 and 4 with 5. Applied
// twice it leads back to the start.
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

// The command is tested first because strchr also finds the closing zero of the string, so a zero
// command would otherwise match any set.
bool is_command_of(const RESET_DATA* reset, const char* commands)
{
    return reset->command && strchr(commands, reset->command);
}

// These commands load an object by other means than 'P', and so begin a new stretch for counting
// 'P' lines.
bool is_anchor(const RESET_DATA* reset)
{
    return is_command_of(reset, "OGES");
}

// Identical 'mob' or 'put' lines share one limit. An 'M' group is every 'M'
// of the room with its mobile; a 'P' group stays within one run of 'P'
// lines, counted from the last object loaded by other means. The container
// of a 'P' is the one the reader gives it: the last object loaded before it.
struct LimitGroup {
    // The first line of the group in list order, and one of its members too. The pointers lead
    // into the room's own reset list and hold only while that list stands.
    RESET_DATA* head;
    std::vector<RESET_DATA*> members;
};

// Used by finish_room to set the limits and by write_resets to write them, so both agree on which
// lines belong together. Groups come in the order of their heads.
std::vector<LimitGroup> reset_limit_groups(ROOM_INDEX_DATA* room)
{
    std::vector<RESET_DATA*> list;
    std::vector<int> target; // the third argument as the reader sets it
    int last_object = -1;
    for (RESET_DATA* reset = room->resets; reset; reset = reset->next) {
        list.push_back(reset);
        // A 'P' takes its container before its own object becomes the last one. With drop 10, put
        // 20, put 30 the targets of the two puts are 10 and then 20.
        target.push_back(reset->command == 'M' ? room->vnum : reset->command == 'P' ? last_object : reset->arg3);
        if (is_command_of(reset, "OPGSE"))
            last_object = reset->arg1;
    }
    auto same = [&](size_t a, size_t b) {
        return list[a]->command == list[b]->command && list[a]->arg1 == list[b]->arg1 && target[a] == target[b];
    };
    // True if no line from index from up to index matches it, which makes that line the head of a
    // new group. Without this test each repeated line would open a group of its own.
    auto first_since = [&](size_t from, size_t index) {
        for (size_t other = from; other < index; ++other)
            if (same(other, index))
                return false;
        return true;
    };
    std::vector<LimitGroup> groups;
    size_t anchor = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const char command = list[i]->command;
        if (is_anchor(list[i])) {
            anchor = i;
        } else if (command == 'M' && first_since(0, i)) {
            LimitGroup group{list[i], {}};
            for (size_t other = i; other < list.size(); ++other)
                if (same(other, i))
                    group.members.push_back(list[other]);
            groups.push_back(group);
        } else if (command == 'P' && first_since(anchor, i)) {
            LimitGroup group{list[i], {}};
            // Stops at the first line that is no 'P', which keeps the group within its run.
            for (size_t other = i; other < list.size() && list[other]->command == 'P'; ++other)
                if (same(other, i))
                    group.members.push_back(list[other]);
            groups.push_back(group);
        }
    }
    return groups;
}

} // namespace

// Compares the direction stored in the exit and not its place in the array. A null room gives
// null, so callers may pass the target of an unlinked exit.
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
    // Tested before create_room, so a duplicate stops the load before a second room is made.
    if (get_room_index(vnum))
        fail("FIN::init_block: duplicate room vnum %d.", vnum);
    room_ = create_room(area_, vnum);
    room_->description = "";
    // State kept between keys starts afresh here, so neither an extra description, a container nor
    // an unused limit of the last room reaches this one. previous_room_ is left alone, as
    // finish_room still needs it.
    room_extra_tail_ = nullptr;
    last_object_vnum_ = pending_moblimit_ = pending_putlimit_ = -1;
}

// Values read as a number or a word are followed by pass_line, while those read by get_str_static
// or up to '~' have consumed their ending already. A false result makes parse_tag fail with an
// unknown tag.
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
        // The value is checked and dropped; the room keeps nothing of it.
        get_val(0, 10000);
        pass_line();
    } else if (key_is("event")) {
        get_event_line(room->events, 2);
    } else if (key_is("extra")) {
        get_extra_descr(room->extra_descr, room_extra_tail_);
    } else if (strncmp(key(), "home", 4) == 0) {
        return read_home_key(room);
    } else {
        // Door keys are tried first. Both calls return false without reading anything if the key
        // is not theirs, so the order costs no input.
        return get_door(room) || get_reset(room);
    }
    return true;
}

bool InAreaFormat::read_home_key(ROOM_INDEX_DATA* room)
{
    // The first home key of a room makes the record. The constructor has to hang it on the room,
    // since room->home is read right after.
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

// Handles a line such as "1205, key 1210, lock 50, desc ; hall" after a direction key: vnum
// becomes 1205, key 1210 and lock 50, and the description follows on the next lines up to '~'.
// What is left out keeps its "not given" value for complete_from_reverse.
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
    exit->lock = LOCK_NOT_GIVEN;
    // Hung on the room before the line is parsed, so a failure below does not lose the record.
    room->exit[direction] = exit;

    char line[FIN_TOKEN_SIZE];
    strzcpy(line, sizeof line, get_str_static(true));
    // Lowers the whole line, the door's name included. As ',' parts the items and ';' starts the
    // comment, a name can hold neither.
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
        // The first word is cut off to be compared, and the character after it is remembered so
        // that the branches that need the whole item can restore it.
        const char end = *rest;
        *rest = '\0';
        char* value = end ? trimmed(rest + 1) : rest;
        if (text[0] >= '0' && text[0] <= '9') {
            // With the rest restored, read_int sees the whole item, so "1205 x" fails instead of
            // passing as 1205.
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
            // Flags are assigned and not added to earlier ones, so one item has to carry all of
            // them.
            int64_t flags = int64_t(exit_flag_table.list2flag(text, 0, nullptr));
            // Any flag besides oneside makes the exit a door, while oneside alone leaves it an
            // open passage. A locked door is closed as well.
            if (flags & ~EX_ONESIDE)
                flags |= EX_ISDOOR;
            if (flags & EX_LOCKED)
                flags |= EX_CLOSED;
            exit->rs_flags = flags;
        }
    }
    // Read after the whole line is parsed, because the text starts below it wherever "desc" stood
    // among the items.
    if (description)
        exit->description = get_strs_static();
    return true;
}

// Appends at the end, since the order of the list has meaning: a 'P' fills the object loaded
// before it. Walking by the address of the link covers an empty list without a case of its own.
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
    // A pending limit must be used by the very next reset. A second "moblimit" in a row fails here
    // as well.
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
            // A pending value of -1 goes into arg4 as "no limit given"; finish_room replaces it
            // with the size of the group.
            append_reset(room, 'M', vnum, 0, room->vnum, pending_moblimit_);
            pending_moblimit_ = -1;
        } else if (name == "drop") {
            append_reset(room, 'O', vnum, 0, room->vnum, 0);
        } else if (name == "put") {
            // Uses last_object_vnum_ before it is updated below, so the object is put into the one
            // loaded before it. The container is -1 if there was none.
            append_reset(room, 'P', vnum, 0, last_object_vnum_, pending_putlimit_);
            pending_putlimit_ = -1;
        } else {
            append_reset(room, name == "give" ? 'G' : name == "sell" ? 'S' : 'E', vnum, 0, 0, 0);
        }
        // An object that was put counts as the last one too, so a following "put" goes into it. A
        // mobile leaves the value as it was.
        if (name != "mob")
            last_object_vnum_ = vnum;
    }
    pass_line();
    return true;
}

// Runs when the next block tag or the end tag is met, once all keys of the room are read. Only
// then is it known which texts, uid and limits the file left out.
void InAreaFormat::finish_room()
{
    ROOM_INDEX_DATA* room = room_;
    // A room without texts repeats the previous room's.
    if (!room->name[0] && previous_room_)
        replace_string(room->name, previous_room_->name);
    if (room->description.length() == 0 && previous_room_)
        room->description = previous_room_->description;

    if (area_->flags & AREA_FULLSAVE) {
        // A uid from the file lifts the counter, so it does not fall behind: with the counter at
        // 40, a room with uid 55 raises it to 55, and the next room without one gets 56.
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
    for (LimitGroup& group : reset_limit_groups(room)) {
        int limit = -1;
        // Three equal "mob" lines with one moblimit of 5 all get 5; with no limit given they all
        // get 3. A second limit in the same group is an error even if the numbers agree.
        for (const RESET_DATA* member : group.members)
            if (member->arg4 >= 0) {
                if (limit >= 0)
                    fail("FIN::finit_block: duplicate tag 'moblimit/putlimit' for the same mob/obj");
                limit = member->arg4;
            }
        for (RESET_DATA* member : group.members)
            member->arg4 = limit >= 0 ? limit : int(group.members.size());
    }

    // An inside room that says nothing about being indoors is completed in a fully saved area,
    // while in others it is only reported.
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
        new FOREST_DATA(room); // the room holds it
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
    // Noted after the rest of the tag line is consumed and before the first script character is
    // read.
    const int start_line = file_context().line;
    std::string text;
    for (;;) {
        const int c = fread_char(file);
        if (c == EOF)
            fail(lua ? "FIN::get_LUA: EOF in script." : "FIN::get_EVENTS: EOF in script.");
        // A '~' without '#' before it belongs to the script. For "a;", a line end and "#~" the
        // text is "a;" once '#' and the line end are taken off.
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

// The first linking pass. A missing target is only warned about and leaves to_room null; the
// second pass decides whether that is an error. A vnum of -1, from a door line without a number,
// ends up here too.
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

// Key 0 is turned into -1, the value for no key. Other negative keys stay, so that "not given"
// reaches complete_from_reverse. A missing or odd key object is only reported and the key kept.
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
    // Set in both fields, so the flag holds in the current state as well as in the one kept for
    // resets. An exit without a target gets it too, as no way back is found.
    exit->rs_flags |= EX_ONESIDE;
    exit->exit_info |= EX_ONESIDE;
}

// Compares to_room of both sides, so the first pass must have run over all exits beforehand. A
// two-way exit takes what it lacks from its reverse; what is still missing then gets plain
// defaults.
void complete_from_reverse(EXIT_DATA* exit)
{
    ROOM_INDEX_DATA* room = exit->from_room;
    ROOM_INDEX_DATA* target = exit->to_room;
    const int back_direction = reverse_direction[exit->direction];
    EXIT_DATA* back = exit_by_direction(target, back_direction);
    const char* name = direction_names[exit->direction];
    const char* back_name = direction_names[back_direction];
    if (!(exit->rs_flags & EX_ONESIDE) && back) {
        // A two-way exit must be two-way from both ends: the reverse has to lead back to this room
        // and may not be marked oneside. Either case throws, so the caller has to be ready for it.
        if (back->to_room != room)
            FIN::fail("FIN::fix_exit: Wrong exit: %d -(%s)-> %d mistake in vnum of reverse exit %d -(%s)->%d or "
                      "lost 'oneside' flag",
                      room->vnum, name, target->vnum, target->vnum, back_name, back->vnum);
        if (back->rs_flags & EX_ONESIDE)
            FIN::fail("FIN::fix_exit: Wrong exit: %d -(%s)-> %d: in reverse exit %d -(%s)->%d found 'oneside' flag",
                      room->vnum, name, target->vnum, target->vnum, back_name, back->vnum);
        if (exit->key == KEY_NOT_GIVEN)
            exit->key = back->key;
        // A writer leaves out a lock equal to the other side's as well.
        if (exit->lock == LOCK_NOT_GIVEN)
            exit->lock = back->lock;
        if (!exit->keyword[0])
            replace_string(exit->keyword, back->keyword);
        if (exit->description.length() == 0)
            exit->description = back->description;
        if (exit->rs_flags == EXIT_FLAGS_NOT_GIVEN)
            exit->rs_flags = back->rs_flags;
    }
    // Reached with the marks still set if the exit is oneside, has no reverse, or the reverse gave
    // nothing either. They must not outlive this step, since other code would take them for real
    // values.
    if (exit->key == KEY_NOT_GIVEN)
        exit->key = -1;
    if (exit->lock == LOCK_NOT_GIVEN)
        exit->lock = 0;
    if (exit->rs_flags == EXIT_FLAGS_NOT_GIVEN)
        exit->rs_flags = 0;
    if (exit->key > 0)
        exit->rs_flags |= EX_ISDOOR;
    // A two-way exit described on one side only gets its other side here, with the same flags,
    // key, lock and texts. The pointer is not kept, so hanging it on the target is left to the
    // constructor.
    if (!(exit->rs_flags & EX_ONESIDE) && !back) {
        back = NEW_RECORD EXIT_DATA(target, back_direction, room, exit->rs_flags);
        back->key = exit->key;
        back->lock = exit->lock;
        replace_string(back->keyword, exit->keyword);
        back->description = exit->description;
    }
    exit->exit_info = exit->rs_flags;
}

} // namespace

// Pass 1 links, any other pass completes. Pass 1 has to be finished for all exits before the next
// one starts, because completing an exit looks at the link of its reverse.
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
    // Classic areas stop here: their exits take nothing from the reverse side. A room without an
    // area is treated the same way.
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
    // The exit is gone after this, so the caller may not use its pointer again.
    delete exit;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// An area is recognised by its first vnum alone, so moving the start of one of these areas needs a
// change here as well.
constexpr int MINES_FIRST_VNUM = 300000;
constexpr int MANSIONS_FIRST_VNUM = 400000;
// Set by the game while it runs; a file never carries them.
constexpr int64_t ROOM_RUNTIME_FLAGS = ROOM_CLEAR_BLOOD | ROOM_PORTALS;

bool in_mines(const AREA_DATA* area)
{
    return area && area->min_vnum == MINES_FIRST_VNUM;
}

bool in_mines_or_mansions(const AREA_DATA* area)
{
    return area && (area->min_vnum == MINES_FIRST_VNUM || area->min_vnum == MANSIONS_FIRST_VNUM);
}

// The comment of a line: one line, no '~'.
std::string comment_text(const char* text)
{
    std::string line(text ? text : "");
    for (char& c : line)
        if (c == '\r' || c == '\n' || c == '~')
            c = ' ';
    return line;
}

std::string nominative(const char* declinable)
{
    char text[GRAM_TEXT_SIZE];
    gram_string(text, declinable ? declinable : "", 'i');
    return comment_text(text);
}

std::string mob_name(int vnum)
{
    const MOB_INDEX_DATA* proto = get_mob_index(vnum);
    return proto ? nominative(proto->short_descr) : "?";
}

std::string obj_name(int vnum)
{
    const OBJ_INDEX_DATA* proto = get_obj_index(vnum);
    return proto ? nominative(proto->short_descr) : "?";
}

// The other side of a two-way door, or a blank one for a one-way exit.
struct Mirror {
    int64_t flags = 0;
    int key = -1;
    int lock = 0;
    const char* name = "";
    const char* description = "";
};

void inherit_empty_text(const char*& text, const char*& other)
{
    if (!text[0])
        text = other;
    else if (!other[0])
        other = text;
}

// Writes one exit in the form get_door reads. exit->to_room must be set, and a two-way exit must
// have its reverse, or this throws.
void write_door(FOUT& out, ROOM_INDEX_DATA* room, const EXIT_DATA* exit)
{
    const ROOM_INDEX_DATA* target = exit->to_room;
    Mirror mirror;
    if (!(exit->rs_flags & EX_ONESIDE)) {
        const EXIT_DATA* back = exit_by_direction(const_cast<ROOM_INDEX_DATA*>(target),
                                                  reverse_direction[exit->direction]);
        if (!back)
            FIN::fail("Lost flag oneside");
        mirror = {back->rs_flags, back->key, back->lock, back->keyword, back->description.c_str()};
    }
    const bool other_area = target->area != room->area;
    // Exits leading from elsewhere into these areas are left out of the file.
    if (other_area && in_mines_or_mansions(target->area))
        return;
    const int direction = exit->direction;
    // Of each pair of opposite directions one side is written in full and the other only where it
    // differs: a door in direction 0 with key 1210 names the key, and the equal one in direction 2
    // leaves it out. Between areas both sides are full.
    const bool full = direction == 0 || direction == 1 || direction == 4 || other_area;
    const char* name = exit->keyword ? exit->keyword : "";
    const char* description = exit->description.c_str();
    // An empty name or description of a two-way door reads back as the other
    // side's: both sides are written as they will read back, or the next
    // save would write the text on the other side.
    if (!(exit->rs_flags & EX_ONESIDE)) {
        inherit_empty_text(name, mirror.name);
        inherit_empty_text(description, mirror.description);
    }

    std::string line = std::string(direction_names[direction]) + " " + std::to_string(target->vnum);
    if (exit->rs_flags != mirror.flags || (full && exit->rs_flags != 0)) {
        char words[FIN_TOKEN_SIZE];
        exit_flag_table.flag2list(uint64_t(exit->rs_flags), words, 0);
        line += std::string(", ") + words;
    }
    // A key of -1 is written out when the other side has one. Left out, it would read back as the
    // key of the reverse. The lock below follows the same rule with 0.
    const bool key = exit->key != mirror.key || (full && exit->key != -1);
    if (key)
        line += ", key " + std::to_string(exit->key);
    if (exit->lock != mirror.lock || (full && exit->lock != 0))
        line += ", lock " + std::to_string(exit->lock);
    // An empty name or description reads back as the other side's, so only
    // a text is written.
    if (name[0] && (strcmp(name, mirror.name) != 0 || full))
        line += ", name " + comment_text(name);
    const bool with_description =
        description[0] && (strcmp(description, mirror.description) != 0 || full);
    if (with_description)
        line += ", desc";
    // Everything from ';' on is cut off by get_door, so this part only helps a person reading the
    // file.
    line += " ; " + comment_text(target->name);
    if (other_area)
        line += " [area " + comment_text(target->area->name) + "]";
    if (key)
        if (const OBJ_INDEX_DATA* proto = exit->key > 0 ? get_obj_index(exit->key) : nullptr)
            line += ", key: " + nominative(proto->short_descr);
    out.put_format("%s\r\n", line.c_str());
    // Must follow the door line at once, as get_door reads the text right after it. A '~' inside
    // would end the text early and is replaced.
    if (with_description) {
        std::string text = description;
        for (char& c : text)
            if (c == '~')
                c = '-';
        out.put_format("%s~\r\n", text.c_str());
    }
}

// A limit the reader can take: a group's limit beyond its bounds is written
// as the nearest one it accepts, one below them as none.
void write_limit(FOUT& out, const char* key, const LimitGroup& group)
{
    const int limit = group.head->arg4;
    if (limit < 0 || limit == int(group.members.size()))
        return;
    out.put_format("%s %d\r\n", key, limit > 100 ? 100 : limit);
}

void write_resets(FOUT& out, ROOM_INDEX_DATA* room)
{
    const std::vector<LimitGroup> groups = reset_limit_groups(room);
    int last_mob = -1;
    int last_object = -1;
    for (RESET_DATA* reset = room->resets; reset; reset = reset->next) {
        // Written directly before the first line of its group, since get_reset accepts no other
        // reset in between. The other members get none, as a second limit for the group would fail
        // on reading.
        for (const LimitGroup& group : groups)
            if (group.head == reset)
                write_limit(out, reset->command == 'M' ? "moblimit" : "putlimit", group);
        switch (reset->command) {
        case 'M':
            out.put_format("mob %d ; %s\r\n", reset->arg1, mob_name(reset->arg1).c_str());
            last_mob = reset->arg1;
            break;
        case 'O':
            out.put_format("drop %d ; %s\r\n", reset->arg1, obj_name(reset->arg1).c_str());
            last_object = reset->arg1;
            break;
        case 'G':
        case 'E':
        case 'S': {
            const char* key = reset->command == 'G' ? "give" : reset->command == 'E' ? "eq" : "sell";
            // The names after ';' are for the human reader. The file does not store the receiving
            // mobile; it follows from the order of the lines.
            out.put_format("%s %d ; %s => %s\r\n", key, reset->arg1, obj_name(reset->arg1).c_str(),
                           mob_name(last_mob).c_str());
            last_object = reset->arg1;
            break;
        }
        case 'P':
            out.put_format("put %d ; %s => %s\r\n", reset->arg1, obj_name(reset->arg1).c_str(),
                           obj_name(last_object).c_str());
            break;
        case 'R':
            // The reader takes 2 to 6 exits; fewer shuffle nothing.
            if (reset->arg2 >= 2)
                out.put_format("random %d\r\n", reset->arg2 > 6 ? 6 : reset->arg2);
            break;
        default:
            // No line form: left out, the rest of the list still written.
            break;
        }
    }
}

// The keys are those read_home_key accepts.
void write_home(FOUT& out, const HOME_DATA* home)
{
    out.put_str("home_name", home->name.c_str(), nullptr);
    out.put_str("home_desc", home->description.c_str(), nullptr);
    out.put_str("home_reset", home->reset_message.c_str(), nullptr);
    out.put_flags("home_flag", home->flags, home_flag_table, 0);
    out.put_str("home_pop", home->guests.c_str(), nullptr);
    out.put_int("home_cond", home->condition, 0);
}

} // namespace

// The order of calls must fit the reader, which repeats texts from the room before: previous has
// to be the room written just ahead in the same file, or null. With translation set, only names,
// texts, home and doors are written.
void write_room_block(FOUT& out, ROOM_INDEX_DATA* room, const ROOM_INDEX_DATA* previous, bool translation)
{
    FOUT::set_block("ROOM", room->vnum);
    out.put_format("#ROOM %d\r\n", room->vnum);
    out.put_str("NAME", room->name, nullptr);
    // A forest lives in memory only: the file keeps the room's own sector,
    // not the forest or the ashes it made of the room.
    if (!translation)
        out.put_key("sector", room->forest ? room->forest->saved_sector : room->sector, sector_table, SECT_INSIDE);
    // A description equal to the previous room's is left out, because finish_room copies it from
    // there.
    if (!previous || !(room->description == previous->description))
        out.put_text("DESC", room->description.c_str(), nullptr);
    if (!translation) {
        // Flags of the running game are masked in a copy, so the room itself stays as it is. The
        // depleted flag reaches the file only for the areas recognised by in_mines_or_mansions.
        int64_t flags = room->room_flags & ~ROOM_RUNTIME_FLAGS;
        if (!in_mines_or_mansions(room->area))
            flags &= ~ROOM_DEPLETED;
        out.put_flags("flag", flags, room_flag_table, 0);
    }
    out.put_extra(room->extra_descr);
    if (!translation) {
        if (room->events)
            room->events->Write(&out);
        out.put_int("hp", room->heal_rate, 100);
        out.put_int("mana", room->mana_rate, 100);
        out.put_str("master", room->master.c_str(), nullptr);
        out.put_str("owner", room->owner_text.c_str(), nullptr);
        if (room->clan)
            out.put_str("clan", room->clan->name, nullptr);
        // The index is checked against the table before its name is taken, and index 0 is not
        // written.
        if (in_mines(room->area) && room->material > 0 && room->material < MATERIAL_COUNT)
            out.put_str("material", material_table[room->material].name, nullptr);
        out.put_int("uid", room->uid, 0);
    }
    // Written only by the room the home itself points back to.
    if (room->home && room->home->room == room)
        write_home(out, room->home);
    for (int direction = 0; direction < DIRECTION_COUNT; ++direction) {
        // Goes by direction, so the doors come in a fixed order wherever the exits lie in the
        // array. Exits without a target are skipped, as write_door needs one.
        const EXIT_DATA* exit = exit_by_direction(room, direction);
        if (exit && exit->to_room)
            write_door(out, room, exit);
    }
    if (!translation)
        write_resets(out, room);
    out.newline();
}
