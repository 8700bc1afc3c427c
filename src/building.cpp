// Player homes: binding the rooms of the mansion area to their homes at
// boot, the access rules asked by movement and shops, and the home point.
#include "building.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "act.h"
#include "act_move.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "fight_death.h"
#include "find.h"
#include "iterator_stack.h"
#include "platform/files.h"
#include "russian.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "save.h"
#include "recall.h"
#include "service_standins.h"
#include "stats.h"
#include "util.h"

namespace {

// Indexed by direction, giving the opposite one: 0 and 2 pair up, 1 and 3, 4 and 5. Applying it
// twice returns the first direction, which link_rooms and unlink_exit rely on to find the way
// back.
constexpr int reverse_direction[MAX_DIRECTIONS] = {2, 3, 0, 1, 5, 4};
// The area is to be written.
constexpr int64_t AREA_CHANGED_MARK = 0x10;

// The boot check reaches a room more than once; a passage between two homes
// is reported once.
std::set<const EXIT_DATA*>* reported_conflicts = nullptr;

// A null room, or a world with no mansion area loaded, answers false, so callers pass
// exit->to_room without testing it first.
bool in_mansions(const ROOM_INDEX_DATA* room)
{
    return room && mansion_area && room->area == mansion_area;
}

// The room's exit in the direction, whatever slot it sits in.
EXIT_DATA* exit_toward(ROOM_INDEX_DATA* room, int direction)
{
    // The search goes by the exit's own direction field, because slot and direction can differ
    // until sort_exits has run. With two exits of one direction the lower slot wins.
    for (EXIT_DATA* exit : room->exit)
        if (exit && exit->direction == direction)
            return exit;
    return nullptr;
}

// Any exit into a different area counts; check_mansions takes such a room for the entrance of a
// home.
bool leads_outside(ROOM_INDEX_DATA* room)
{
    for (EXIT_DATA* exit : room->exit)
        if (exit && exit->to_room && exit->to_room->area != room->area)
            return true;
    return false;
}

// Recurses with home_spread_check. The home must be set before spreading: a room that already has
// the home is skipped there, and that is what ends the walk in a loop of rooms.
void join_and_spread(ROOM_INDEX_DATA* room, HOME_DATA* home)
{
    room->set_home(home);
    home_spread_check(room);
}

const char* owner_of(ROOM_INDEX_DATA* room)
{
    return room ? room->owner_text.c_str() : "";
}

// The guest list names the character, by name or by his Russian name.
bool on_guest_list(CHAR_DATA* ch, HOME_DATA* home)
{
    if (!home->guests.length())
        return false;
    if (ch->name && exact_word_in_list(ch->name, home->guests.c_str()))
        return true;
    char nominative[GRAM_TEXT_SIZE];
    return ch->short_descr && exact_word_in_list(gram_string(nominative, ch->short_descr, 'I'), home->guests.c_str());
}

} // namespace

// Gives the room outside the entrance and the direction that leads from there back into the home,
// not the direction of the exit itself: an exit toward 1 yields 3. With no entrance or no outward
// exit the results stay null and -1.
void HOME_DATA::way_out(ROOM_INDEX_DATA** out, int* direction)
{
    *out = nullptr;
    *direction = -1;
    if (!room)
        return;
    for (int d = 0; d < MAX_DIRECTIONS; ++d) {
        EXIT_DATA* exit = exit_toward(room, d);
        if (exit && exit->to_room && !in_mansions(exit->to_room) && exit->to_room->area != room->area) {
            *out = exit->to_room;
            *direction = reverse_direction[d];
            return;
        }
    }
}

// Null also when the room has a home but that home has no entrance room.
ROOM_INDEX_DATA* home_entrance(ROOM_INDEX_DATA* room)
{
    return room && room->home ? room->home->room : nullptr;
}

void home_spread_check(ROOM_INDEX_DATA* room)
{
    if (!room || !room->home)
        return;
    for (EXIT_DATA* exit : room->exit) {
        ROOM_INDEX_DATA* to = exit ? exit->to_room : nullptr;
        // Exits out of the mansion area are ignored, and so are rooms already in this home, which
        // stops the recursion.
        if (!in_mansions(to) || to->home == room->home)
            continue;
        if (!to->home) {
            join_and_spread(to, room->home);
            continue;
        }
        HOME_DATA* other = to->home;
        // Both homes keep their rooms when the other one has an entrance of its own; the passage
        // is only logged. Outside the boot check reported_conflicts is null, so there the conflict
        // is logged on every call.
        if (other->room) {
            if (reported_conflicts && !reported_conflicts->insert(exit).second)
                continue;
            // This room's home may itself lack an entrance, in which case 0 is printed for it.
            ROOM_INDEX_DATA* here = room->home->room;
            log_warning("Found home conflict: passage between room %d (entrance %d, master %s) and %d (entrance %d, "
                        "master %s)",
                        room->vnum, here ? here->vnum : 0, owner_of(room), to->vnum, other->room->vnum,
                        owner_of(to));
            continue;
        }
        // A home that lost its entrance becomes part of its neighbour.
        HOME_DATA* home = room->home;
        // The absorbed home's texts and flags replace those of the home that takes it in. They are
        // copied before the join, while the neighbouring room still refers to the old home.
        home->description = other->description;
        home->name = other->name;
        home->reset_message = other->reset_message;
        home->flags = other->flags;
        join_and_spread(to, home);
    }
}

// Works in passes whose order matters: entrances first, then spreading from them, then rooms the
// spreading did not reach, then rooms behind portals, and last the log of what is still homeless.
// Were a home to spread before all entrances were marked, it could swallow a neighbour instead of
// reporting a conflict.
void check_mansions()
{
    // Reported before the null test, so the boot step is noted even when there is no mansion area.
    note_boot_step("check_mansions");
    if (!mansion_area)
        return;
    std::set<const EXIT_DATA*> reported;
    // The pointer refers to a local set, so it must be null again before this function returns; a
    // return added between here and the reset would leave it dangling.
    reported_conflicts = &reported;
    for (ROOM_INDEX_DATA* room = mansion_area->rooms; room; room = room->next_in_area)
        if (leads_outside(room)) {
            // A home already bound to the room is kept and only told its entrance; otherwise a new
            // one is made from the room.
            if (room->home)
                room->home->set_room(room);
            else
                new HOME_DATA(room);
        }
    for (ROOM_INDEX_DATA* room = mansion_area->rooms; room; room = room->next_in_area)
        if (room->home && room->home->room)
            home_spread_check(room);
    // Spreading follows exits leading out of a home's rooms, so it misses a room that leads into a
    // home but that no room of the home leads to. Such a room takes the home behind the first of
    // its exits that has one.
    for (ROOM_INDEX_DATA* room = mansion_area->rooms; room; room = room->next_in_area) {
        if (room->home)
            continue;
        for (EXIT_DATA* exit : room->exit)
            if (exit && in_mansions(exit->to_room) && exit->to_room->home) {
                join_and_spread(room, exit->to_room->home);
                break;
            }
    }
    // A room reached only through a portal of a home belongs to that home.
    for (ROOM_INDEX_DATA* room = mansion_area->rooms; room; room = room->next_in_area) {
        if (!room->home)
            continue;
        for (RESET_DATA* reset = room->resets; reset; reset = reset->next) {
            if (reset->command != 'O')
                continue;
            // For an 'O' reset arg1 is the prototype's vnum, and a portal prototype keeps the vnum
            // of its target room in value[3].
            OBJ_INDEX_DATA* proto = get_obj_index(reset->arg1);
            if (!proto || proto->item_type != ITEM_PORTAL)
                continue;
            ROOM_INDEX_DATA* target = get_room_index(proto->value[3]);
            // Only a homeless room of the same area is taken, so a portal never moves a room from
            // one home to another.
            if (target && target->area == room->area && !target->home)
                join_and_spread(target, room->home);
        }
    }
    // Rooms flagged ROOM_GODS_ONLY may stay without a home and are not logged.
    for (ROOM_INDEX_DATA* room = mansion_area->rooms; room; room = room->next_in_area)
        if (!room->home && !(room->room_flags & ROOM_GODS_ONLY))
            log_warning("Room %d without HOME_DATA", room->vnum);
    reported_conflicts = nullptr;
    // Comes last because a plot is recognised by its home's entrance, which the passes above have
    // just bound.
    if (server_options.free_lots)
        free_mansion_lots();
}

int lot_compensation(const char* area_file)
{
    // The stock city's plots are worth the most.
    static const struct {
        const char* file;
        int quest_points;
    } table[] = {{"midgaard.are", 10000}};
    // A null file name matches no row and falls to the default of 1000.
    for (const auto& row : table)
        if (area_file && !text_differs(area_file, row.file))
            return row.quest_points;
    return 1000;
}

void free_mansion_lots()
{
    if (!mansion_area)
        return;
    // The plots are collected first and destroyed afterwards, since destroying a room during the
    // walk would free the record whose next_in_area is still needed. A plot counts only if it is
    // its home's entrance and the home has a single reference.
    std::vector<ROOM_INDEX_DATA*> lots;
    for (ROOM_INDEX_DATA* room = mansion_area->rooms; room; room = room->next_in_area)
        if ((room->room_flags & ROOM_FREE_LOT) && room->home && room->home->room == room &&
            room->home->references == 1)
            lots.push_back(room);
    std::map<std::string, int> owed;
    for (ROOM_INDEX_DATA* room : lots) {
        ROOM_INDEX_DATA* outside = nullptr;
        int direction = -1;
        // The way out and the owner's name are taken before destroy_room, because both are read
        // from the room that it deletes.
        room->home->way_out(&outside, &direction);
        const char* file = outside && outside->area ? outside->area->file_name : nullptr;
        const std::string owner = room->owner_text.length() ? room->owner_text.c_str() : "none";
        // Sums over all plots of one owner: one beside midgaard.are and one beside another area
        // make 10000 + 1000 = 11000. Plots with an empty owner field are gathered under "none".
        owed[owner] += lot_compensation(file);
        destroy_room(room, "{RКомната уничтожена{x!\r\n", "Где-то что-то шарахнуло.\r\n");
    }
    // The report is written from the totals before anyone is paid, and payment goes on even if it
    // could not be written.
    ReplacementFile report(MANSION_REPORT_FILE);
    if (FILE* out = report.stream()) {
        for (const auto& [owner, total] : owed)
            fprintf(out, "%11s %d\n", owner.c_str(), total);
        if (!report.commit())
            log_bug("free_mansion_lots: %s was not written.", MANSION_REPORT_FILE);
    }
    for (const auto& [owner, total] : owed) {
        // An owner field is world text: only a player name opens a file.
        if (check_name_alphabet(owner.c_str()) < 0)
            continue;
        LoadedPlayer handle;
        handle.load(owner.c_str());
        // Points are added and the player saved only when the name gave a loaded character with
        // player data.
        if (CHAR_DATA* ch = handle.get(nullptr); ch && ch->pcdata) {
            ch->pcdata->quest_points += total;
            handle.save();
        }
    }
}

void link_rooms(ROOM_INDEX_DATA* from, int direction, ROOM_INDEX_DATA* to, bool one_way)
{
    // The direction is checked here because it indexes reverse_direction below.
    if (!from || !to || direction < 0 || direction >= MAX_DIRECTIONS)
        return;
    // After sorting, the exit to be replaced sits in the slot of its own direction. This function
    // stores no pointer into the slots itself: deleting the old exit and creating the new one is
    // left to EXIT_DATA to register.
    sort_exits(from);
    sort_exits(to);
    delete exit_toward(from, direction);
    NEW_RECORD EXIT_DATA(from, direction, to, one_way ? EX_ONESIDE : 0);
    // A one-way link leaves the target room's exits as they were, including one that already leads
    // back.
    if (one_way)
        return;
    const int back = reverse_direction[direction];
    delete exit_toward(to, back);
    NEW_RECORD EXIT_DATA(to, back, from, 0);
}

void unlink_exit(ROOM_INDEX_DATA* room, int direction)
{
    EXIT_DATA* exit = room ? exit_toward(room, direction) : nullptr;
    if (!exit)
        return;
    // The target and the one-way mark are read before the delete, as they live in the exit. The
    // mark counts if it is in either exit_info or rs_flags.
    ROOM_INDEX_DATA* target = exit->to_room;
    const bool one_way = (exit->exit_info | exit->rs_flags) & EX_ONESIDE;
    delete exit;
    if (one_way || !target)
        return;
    // Only the way that really leads back goes with it.
    EXIT_DATA* back = exit_toward(target, reverse_direction[direction]);
    // An exit of the target that lies in the opposite direction but leads to a third room stays.
    if (back && back->to_room == room)
        delete back;
}

void sort_exits(ROOM_INDEX_DATA* room)
{
    if (!room)
        return;
    // The first exit of each valid direction goes here; a second one of the same direction, or one
    // with a direction out of range, goes to extra. Exits toward 3, 3 and 0 in slots 0 to 2 end up
    // as 0 in slot 0, the first 3 in slot 3 and the second 3 in slot 1.
    EXIT_DATA* exits[MAX_DIRECTIONS] = {};
    std::vector<EXIT_DATA*> extra;
    for (EXIT_DATA*& slot : room->exit) {
        EXIT_DATA* exit = slot;
        slot = nullptr;
        if (!exit)
            continue;
        if (exit->direction >= 0 && exit->direction < MAX_DIRECTIONS && !exits[exit->direction])
            exits[exit->direction] = exit;
        else
            extra.push_back(exit);
    }
    for (int d = 0; d < MAX_DIRECTIONS; ++d)
        if (exits[d]) {
            room->exit[d] = exits[d];
            // The exit's slot field must match its place in room->exit, so both are written
            // together here and for the extras below.
            exits[d]->slot = d;
        }
    // Two exits of one direction keep a free slot each rather than be lost.
    for (EXIT_DATA* exit : extra)
        for (int d = 0; d < MAX_DIRECTIONS; ++d)
            if (!room->exit[d]) {
                room->exit[d] = exit;
                exit->slot = d;
                break;
            }
}

void destroy_room(ROOM_INDEX_DATA* room, const char* inside, const char* nearby)
{
    if (!room)
        return;
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (ch->in_room && ch->in_room != room && ch->in_room->area == room->area && ch->position > POS_SLEEPING)
            write_to_char(nearby, ch);
    CHAR_DATA* cursor;
    {
        // The cursor is registered with room_people_iterators and steps on before the character is
        // moved or killed, since both change the list being walked. The inner block ends the guard
        // before the room it refers to is deleted.
        IteratorGuard<CHAR_DATA> guard(room_people_iterators, cursor, room->people);
        while (cursor) {
            CHAR_DATA* ch = cursor;
            cursor = ch->next_in_room;
            if (trust_level(ch) >= LEVEL_IMMORTAL) {
                transfer_char(ch, get_room_index(ROOM_VNUM_TEMPLE), true);
            } else if (!ch->is_npc()) {
                write_to_char(inside, ch);
                raw_kill_keep_inventory(ch);
            }
        }
    }
    // The room leaves its home while it still exists.
    room->set_home(nullptr);
    delete room;
}

void room_remove_object_resets(ROOM_INDEX_DATA* room, OBJ_INDEX_DATA* proto, char command)
{
    if (!room || !proto)
        return;
    bool removed = false;
    bool dropping_contents = false;
    // link points at the pointer that holds the current reset, so removing the head needs no
    // special case. After a removal link stays put, because it already holds the next reset.
    for (RESET_DATA** link = &room->resets; *link;) {
        RESET_DATA* reset = *link;
        const bool match = reset->command == command && reset->arg1 == proto->vnum;
        if (match || (dropping_contents && reset->command == 'P')) {
            // A 'P' reset dropped along with its container leaves the mark set, so the whole run
            // of 'P' goes. With a container of vnum 10, the list O 10, P, P, O 11, P keeps only O
            // 11 and its P.
            dropping_contents = match ? proto->item_type == ITEM_CONTAINER : dropping_contents;
            *link = reset->next;
            delete reset;
            removed = true;
            continue;
        }
        // The first reset that stays ends the run; 'P' resets after it belong to another
        // container.
        dropping_contents = false;
        link = &reset->next;
    }
    if (removed)
        mark_changed(room);
}

void mark_changed(ROOM_INDEX_DATA* room)
{
    if (!room)
        return;
    // A room with a home marks the home alone; its area's flags are left unchanged.
    if (room->home)
        room->home->flags |= HOME_CHANGED;
    else if (room->area)
        room->area->flags |= AREA_CHANGED_MARK;
}

int mansion_access(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    if (!ch || !room)
        return 0;
    // The swap needs both the charm and the master's own pet link, so other charmed followers are
    // judged as mobiles.
    if (ch->is_npc() && (ch->affected_by & int64_t(AFF_CHARM)) && ch->master && ch->master->pet == ch)
        ch = ch->master;
    // This area is open to every player and closed to mobiles, whatever homes its rooms have.
    if (second_special_area && room->area == second_special_area)
        return ch->is_npc() ? -1 : 1;
    if (!in_mansions(room) || !room->home || !(room->home->flags & HOME_CLAN))
        return 0;
    if (ch->is_npc() || !ch->pcdata || !ch->pcdata->clan)
        return -1;
    HOME_DATA* hall = ch->pcdata->clan->hall_home;
    ROOM_INDEX_DATA* entrance = hall ? hall->room : nullptr;
    // The homes are compared through the hall's entrance room, so any room of the hall matches. A
    // clan without a hall, or whose hall has no entrance, is refused.
    return entrance && entrance->home == room->home ? 1 : -1;
}

bool is_room_owner(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    if (!ch || !room || ch->is_npc() || !ch->pcdata || !room->owner_text.length())
        return false;
    const char* owner = room->owner_text.c_str();
    if (ch->name && !text_differs(ch->name, owner))
        return true;
    // The owner field may hold the name of another character of the account, so each recorded name
    // is compared too; empty ones are skipped.
    for (const LoginMulti& multi : ch->pcdata->login.multis)
        if (multi.eng.length() && !text_differs(multi.eng.c_str(), owner))
            return true;
    return false;
}

bool home_recall_allowed(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    if (!ch || !room || in_mansions(room))
        return false;
    for (EXIT_DATA* exit : room->exit) {
        ROOM_INDEX_DATA* to = exit ? exit->to_room : nullptr;
        if (!in_mansions(to) || !to->home)
            continue;
        // One door is enough: the character may enter that home, or its guest list names him.
        if (can_enter_home(ch, to) || on_guest_list(ch, to->home))
            return true;
    }
    return false;
}

bool do_homerecall(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    char word[1024];
    split_first_word(argument, word);
    // With an argument the command sets the home point; without one it prays to be taken there.
    if (word[0]) {
        if (!keyword_matches(ch, word, "set|установить")) {
            write_to_char("Неправильный аргумент.\r\n", ch);
            return false;
        }
        if (ch->is_npc() || !ch->pcdata)
            return false;
        PC_DATA* pc = ch->pcdata;
        // A null in_room is refused here as well, so the lines below may read its vnum.
        if (!home_recall_allowed(ch, ch->in_room)) {
            write_to_char("Ты не можешь установить точку возврата здесь.\r\n", ch);
            return false;
        }
        // Tested before the price, so setting the same point again costs nothing.
        if (pc->recall_vnum == ch->in_room->vnum) {
            write_to_char("У тебя уже установлена точка возврата здесь.\r\n", ch);
            return false;
        }
        // Only a point already set makes the move cost: a player with 250 quest points keeps 250
        // after the first setting and has 150 after the next. Exactly 100 is enough.
        if (pc->recall_vnum > 0) {
            if (pc->quest_points < HOME_POINT_PRICE) {
                print_to_char(ch, "Тебе нужно %d квестовых очков.\r\n", HOME_POINT_PRICE);
                return false;
            }
            pc->quest_points -= HOME_POINT_PRICE;
        }
        print_to_char(ch, "Точка установлена.\r\nПеренос точки в другое место будет стоить %d квестовых очков.\r\n",
                      HOME_POINT_PRICE);
        pc->recall_vnum = ch->in_room->vnum;
        return false;
    }

    // A mobile prays for its master's home.
    CHAR_DATA* player = ch;
    // The master supplies the home point and the right to enter, but it is the mobile that fights,
    // prays and is moved.
    if (ch->is_npc()) {
        player = ch->master;
        if (!player || player->is_npc() || !player->pcdata)
            return false;
    }
    if (!player->pcdata)
        return false;
    if (ch->fighting) {
        write_to_char("Прямо из боя - и домой?\r\n", ch->desc ? ch : player);
        return false;
    }
    const int point = player->pcdata->recall_vnum;
    if (point <= 0) {
        write_to_char("Сейчас не указано, какой особняк ты считаешь своим домом. Используй команду:\r\n{Ehomerecall "
                      "set{E{Pдомвозврат установить{P - когда будешь перед входом в свой дом.\r\n",
                      player);
        return false;
    }
    ROOM_INDEX_DATA* target = get_room_index(point);
    // The right is asked again at the time of the prayer, because the home, its guest list or the
    // room may have changed since the point was set.
    if (!target || in_mansions(target) || !home_recall_allowed(player, target)) {
        write_to_char("Похоже, тебя там уже не ждут.\r\n", player);
        return false;
    }
    recall_to(ch, target, "$n просит Великих Богов, чтобы они перенесли $s домой.",
              "Боги возвращает тебя домой из битвы! Ты теряешь %d очков опыта (exp).\r\n", "$n мгновенно исчезает.");
    return false;
}
