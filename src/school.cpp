// The school's private copies: one record per pupil with his copy of the
// school rooms and his teacher; released copies are destroyed after the
// pulse.
#include "school.h"

#include <algorithm>
#include <vector>

#include "act_move.h"
#include "comm.h"
#include "db.h"
#include "group.h"
#include "labirint.h"
#include "mem.h"
#include "movement.h"
#include "profiler.h"
#include "riding.h"
#include "script_events.h"
#include "util.h"

// Gives each pupil a private copy of a template area. new_school appends a record and has assign
// make the copy through create_clone, which puts the rooms at unused vnums and turns their exits;
// place_teacher then brings in a teacher from a limited set of slots. Leaving only clears the
// copy's clone_owner and raises a flag, and garbage_collector later deletes ownerless copies with
// their records. find_school_area has to run first, because without school_area no area is
// recognised as a copy.
AREA_DATA* school_area = nullptr;

namespace {

// Head and tail are both null when the list is empty. new_school and unlink_record keep them and
// the count in step.
SCHOOL* schools_head = nullptr;
SCHOOL* schools_tail = nullptr;
int schools_count = 0;
// Raised by school_release and lowered by the collector, which can then return without walking the
// areas when nothing was released.
bool clone_waiting = false;
// Slot i stands for the prototype SCHOOL_TEACHER_VNUM + i. place_teacher takes it, and
// unlink_record gives it back.
bool teacher_slots[SCHOOL_TEACHERS] = {};

// Where a teacher of a template room stands: pupils in the far classrooms
// meet theirs in the classroom that leads to them.
constexpr int SCHOOL_HALL_TEMPLATE = 200018;
constexpr int SCHOOL_UPPER_FIRST = 200014;
constexpr int SCHOOL_UPPER_LAST = 200017;
constexpr int SCHOOL_UPPER_ROOM = 200007;
constexpr int SCHOOL_LOWER_FIRST = 200008;
constexpr int SCHOOL_LOWER_LAST = 200013;
constexpr int SCHOOL_LOWER_ROOM = 200006;

bool is_school_copy(const AREA_DATA* area)
{
    return area && school_area && area != school_area && (area->flags & AREA_INSTANCE) &&
           area->source == school_area;
}

// Moves the copy's range back to template numbers. A copy at 200100 to 200199 with offset 100
// covers 200000 to 200099.
bool covers_template(const AREA_DATA* clone, int vnum)
{
    return vnum >= clone->min_vnum - clone->vnum_offset && vnum <= clone->max_vnum - clone->vnum_offset;
}

// Takes the record off the list and frees its teacher slot, but does not delete it; that stays
// with the caller.
void unlink_record(SCHOOL* record)
{
    SCHOOL* previous = nullptr;
    for (SCHOOL* s = schools_head; s; previous = s, s = s->next) {
        if (s != record)
            continue;
        (previous ? previous->next : schools_head) = s->next;
        if (schools_tail == s)
            schools_tail = previous;
        --schools_count;
        break;
    }
    // A teacher vnum of 200012 frees slot 2. A record without a teacher has 0 here and frees
    // nothing.
    const int slot = record->teacher_slot - SCHOOL_TEACHER_VNUM;
    if (record->teacher_slot && slot >= 0 && slot < SCHOOL_TEACHERS)
        teacher_slots[slot] = false;
    record->next = nullptr;
}

// The copy of a template vnum in the record's clone, or null.
ROOM_INDEX_DATA* copy_of(const AREA_DATA* clone, int vnum)
{
    // The area is compared as well, since the shifted vnum could belong to a room outside this
    // copy.
    ROOM_INDEX_DATA* room = get_room_index(vnum + clone->vnum_offset);
    return room && room->area == clone ? room : nullptr;
}

} // namespace

void find_school_area()
{
    school_area = nullptr;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area->min_vnum == SCHOOL_FIRST_VNUM && !(area->flags & AREA_INSTANCE)) {
            school_area = area;
            break;
        }
}

SCHOOL* school_list()
{
    return schools_head;
}

int school_count()
{
    return schools_count;
}

bool school_teacher_slot_used(int index)
{
    return index >= 0 && index < SCHOOL_TEACHERS && teacher_slots[index];
}

bool is_school_room(int vnum)
{
    return vnum >= SCHOOL_FIRST_VNUM && vnum <= SCHOOL_LAST_VNUM;
}

SCHOOL* new_school(CHAR_DATA* ch)
{
    SCHOOL* record = new SCHOOL;
    record->created = current_time;
    (schools_tail ? schools_tail->next : schools_head) = record;
    schools_tail = record;
    ++schools_count;
    // The record is already on the list while assign runs, so a failure has to unlink it before
    // deleting it. The clone is still null if create_clone threw, and deleting null does nothing.
    try {
        record->assign(ch);
    } catch (...) {
        // Nobody is taught here: the record and whatever copy it got go.
        unlink_record(record);
        delete record->clone;
        delete record;
        throw;
    }
    return record;
}

void SCHOOL::assign(CHAR_DATA* ch)
{
    if (!school_area)
        throw SchoolError("Can't find school!");
    if (player)
        throw SchoolError("Assiging second player to same school");
    player = ch;
    if (!get_room_index(SCHOOL_FIRST_VNUM))
        throw SchoolError("Can't find entrance to school!");
    // The template and its entrance are checked before this, so those errors come before the pupil
    // loses his mount, followers, pet and affects.
    unlink_rider(ch, false);
    stop_all_followers(ch);
    abandon_pet(ch);
    ch->reset_affects(true);
    clone = create_clone(ch, SCHOOL_FIRST_VNUM);
    if (!clone)
        throw SchoolError("Can't clone school area!");
    entrance = copy_of(clone, SCHOOL_FIRST_VNUM);
    if (!entrance)
        throw SchoolError("Can't find entrance to school!");
}

AREA_DATA* SCHOOL::create_clone(CHAR_DATA* ch, int vnum)
{
    if (!school_area || !get_room_index(vnum))
        return nullptr;
    // A pupil who already owns a copy gets it back, so asking twice does not build a second one.
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (is_school_copy(area) && area->clone_owner == ch && covers_template(area, vnum))
            return area;

    // New copies go after the highest one in use. The first starts at 200100; if it ends at
    // 200199, the next starts at 200200.
    int first = SCHOOL_CLONE_VNUM;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (is_school_copy(area))
            first = std::max(first, area->max_vnum + 1);
    const int last = first + (school_area->max_vnum - school_area->min_vnum);
    // Added to a template vnum to get the copy's vnum. It lines up with first and last when vnum
    // is the template's first room, which is what assign passes: 200100 - 200000 = 100.
    const int offset = first - vnum;
    AREA_DATA* copy_area = create_clone_area(school_area, ch, first, last, offset);
    copy_area->min_level = school_area->min_level;
    copy_area->max_level = school_area->max_level;

    std::vector<ROOM_INDEX_DATA*> copies;
    for (int v = school_area->min_vnum; v <= school_area->max_vnum; ++v) {
        ROOM_INDEX_DATA* original = get_room_index(v);
        if (!original)
            continue;
        ROOM_INDEX_DATA* copy = create_room_clone(copy_area, original, v + offset, false);
        if (!copy) {
            delete copy_area;
            throw SchoolError("SCHOOL::create_clone: cannot create new room");
        }
        copies.push_back(copy);
        // The owner's other copies lead here now, not to the template.
        std::vector<EXIT_DATA*> turned;
        for (EXIT_DATA* entrance_exit = original->entrances; entrance_exit; entrance_exit = entrance_exit->next) {
            AREA_DATA* from = entrance_exit->from_room ? entrance_exit->from_room->area : nullptr;
            if (from && from != copy_area && (from->flags & AREA_INSTANCE) && ch && from->clone_owner == ch)
                turned.push_back(entrance_exit);
        }
        // Gathered first and turned afterwards, so that the walk over the entrances does not run
        // on a list being changed.
        for (EXIT_DATA* exit : turned)
            exit->retarget(copy);
    }
    // A second pass, because an exit can only be turned to a copy that already exists. With offset
    // 100 an exit to 200005 now leads to 200105, while one that leaves the school keeps its
    // target.
    for (ROOM_INDEX_DATA* copy : copies)
        for (EXIT_DATA* exit : copy->exit) {
            if (!exit)
                continue;
            const int target = exit->vnum;
            const int moved = target + offset;
            if (is_school_room(target) && moved >= first && moved <= last)
                exit->retarget(get_room_index(moved));
            else
                exit->link_to_room(get_room_index(target));
        }
    // Resets wait until all rooms are made and joined.
    for (ROOM_INDEX_DATA* copy : copies)
        reset_room(copy);
    return copy_area;
}

void SCHOOL::place_teacher(ROOM_INDEX_DATA* room)
{
    if (!room)
        return;
    // Looks for this pupil's own teacher by prototype and by the owner of the copy he stands in.
    // If found, he is moved and nothing new is created.
    if (teacher_slot) {
        for (CHAR_DATA* mob = char_list; mob; mob = mob->next)
            if (mob->valid && mob->is_npc() && mob->prototype && mob->prototype->vnum == teacher_slot &&
                mob->in_room && is_school_copy(mob->in_room->area) && mob->in_room->area->clone_owner == player) {
                transfer_char(mob, room, true);
                return;
            }
    }
    // A teacher who is gone is replaced in his own slot.
    int index = teacher_slot ? teacher_slot - SCHOOL_TEACHER_VNUM : 0;
    // Runs only for a pupil without a slot and stops at the first free one; an index of
    // SCHOOL_TEACHERS means none is left.
    while (!teacher_slot && index < SCHOOL_TEACHERS && teacher_slots[index])
        ++index;
    if (index >= SCHOOL_TEACHERS) {
        // Every teacher is busy: this pupil learns alone.
        log("SCHOOL: no free teacher for %s.", player ? player->name : "?");
        teacher_slot = 0;
        return;
    }
    MOB_INDEX_DATA* proto = get_mob_index(SCHOOL_TEACHER_VNUM + index);
    if (!proto) {
        // Logged, not fatal: the rest of the world plays on.
        log_bug("No school teacher found!");
        teacher_slot = 0;
        return;
    }
    teacher_slot = SCHOOL_TEACHER_VNUM + index;
    CHAR_DATA* teacher = create_mobile(proto);
    teacher->power_rating();

    ROOM_INDEX_DATA* target = room;
    AREA_DATA* area = room->area;
    const int offset = is_school_copy(area) ? area->vnum_offset : 0;
    // Back to the template number so that the classroom constants apply in a copy too. With offset
    // 100, room 200109 becomes 200009, which belongs to 200006, and the teacher goes to 200106. If
    // that room is missing he stays with the room given.
    const int t = room->vnum - offset;
    int classroom = 0;
    if (t == SCHOOL_HALL_TEMPLATE)
        classroom = school_area ? school_area->min_vnum : SCHOOL_FIRST_VNUM;
    else if (t >= SCHOOL_UPPER_FIRST && t <= SCHOOL_UPPER_LAST)
        classroom = SCHOOL_UPPER_ROOM;
    else if (t >= SCHOOL_LOWER_FIRST && t <= SCHOOL_LOWER_LAST)
        classroom = SCHOOL_LOWER_ROOM;
    if (classroom) {
        ROOM_INDEX_DATA* there = get_room_index(classroom + offset);
        if (there)
            target = there;
    }
    // At home where he was put, so that he stays with his pupil.
    teacher->home_vnum = target->vnum;
    char_to_room(teacher, target);
    if (teacher->valid && teacher->events)
        teacher->events->RunChar("INIT", teacher);
    // Marked only once the teacher exists and stands in his room, so the early returns above take
    // no slot.
    teacher_slots[index] = true;
}

// Deletes nothing. The rooms may still be in use at this moment, so the copy is only left
// ownerless for the collector.
void school_release(CHAR_DATA* ch)
{
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (is_school_copy(area) && area->clone_owner == ch) {
            area->clone_owner = nullptr;
            clone_waiting = true;
        }
}

void school_quit(CHAR_DATA* ch)
{
    if (!ch)
        return;
    for (SCHOOL* s = schools_head; s; s = s->next)
        if (s->player == ch) {
            school_release(ch);
            return;
        }
}

void SCHOOL::garbage_collector()
{
    ProfileScope profile("SCHOOL::garbage_collector");
    if (!clone_waiting)
        return;
    clone_waiting = false;
    // The areas are gathered before deletion, so the walk over the area list never steps from a
    // deleted one.
    std::vector<AREA_DATA*> going;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (is_school_copy(area) && !area->clone_owner)
            going.push_back(area);
    for (AREA_DATA* area : going) {
        for (SCHOOL* s = schools_head; s;) {
            SCHOOL* record = s;
            // Steps on before the record is deleted, as its next pointer is gone afterwards.
            s = s->next;
            if (record->clone != area)
                continue;
            unlink_record(record);
            delete record;
        }
        delete area;
    }
}
