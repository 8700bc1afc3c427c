// Clone areas and the labyrinth built from them, and entering the world:
// where a player, his pet and his followers appear.
#include "labirint.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "act.h"
#include "comm.h"
#include "db.h"
#include "level_stats.h"
#include "mem.h"
#include "memory/clsmanager.h"
#include "movement.h"
#include "profiler.h"
#include "riding.h"
#include "save.h"
#include "school.h"
#include "script_events.h"
#include "service_standins.h"
#include "util.h"
#include "visibility.h"
#include "weather.h"

// The template area of the labyrinth, null until find_labyrinth_area finds it. An instance counts
// as a labyrinth copy when its source is this pointer, so while it is null no area does.
AREA_DATA* labyrinth_area = nullptr;

namespace {

// Bounds the work of one labyrinth_update call; empty copies beyond this number wait for a later
// run.
constexpr int REAPED_PER_RUN = 3;
constexpr int CLONE_AREA_SETTING = 30;
// Pairs 0 with 2, 1 with 3 and 4 with 5, so that applying it twice gives the first direction back.
// link_exits uses it to find the same door from the far room.
constexpr int REVERSE_DIRECTION[MAX_DIRECTIONS] = {2, 3, 0, 1, 5, 4};

ROOM_INDEX_DATA* default_entry_room()
{
    return altar_room;
}

bool is_labyrinth_copy(const AREA_DATA* area)
{
    return area && (area->flags & AREA_INSTANCE) && labyrinth_area && area->source == labyrinth_area &&
           area != labyrinth_area;
}

// Whether the clone holds a copy of the template vnum.
bool covers_template(const AREA_DATA* clone, int vnum)
{
    // The clone's own range is shifted back by its offset. A clone at 5100 to 5119 with offset
    // 5000 covers templates 100 to 119.
    return vnum >= clone->min_vnum - clone->vnum_offset && vnum <= clone->max_vnum - clone->vnum_offset;
}

// The owner's labyrinth copy that covers the template vnum, or null.
AREA_DATA* owned_copy_of(CHAR_DATA* owner, int vnum)
{
    // Copies without an owner are not shared: asking for one with a null owner builds a new copy.
    if (!owner)
        return nullptr;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (is_labyrinth_copy(area) && area->clone_owner == owner && covers_template(area, vnum))
            return area;
    return nullptr;
}

// The first room of the block that holds v: v itself with `return`, else
// the nearest one below it, over missing rooms, through labyrinth rooms
// only. 0 when there is none.
int block_start(ROOM_INDEX_DATA* room)
{
    if (room->room_flags & ROOM_RETURN)
        return room->vnum;
    // Sets how far down the search may go; the constant stands in while the template area has not
    // been found.
    const int lowest = labyrinth_area ? labyrinth_area->min_vnum : LABYRINTH_FIRST_VNUM;
    for (int vnum = room->vnum - 1; vnum >= lowest; --vnum) {
        ROOM_INDEX_DATA* below = get_room_index(vnum);
        if (!below)
            continue;
        if (!(below->room_flags & ROOM_LABYRINTH))
            return 0;
        if (below->room_flags & ROOM_RETURN)
            return vnum;
    }
    return 0;
}

// A block runs up to the room before the next one flagged as a return room. With return rooms at
// 100 and 120, block_start turns 110 into 100 and this gives 119. Missing rooms are passed over,
// and the last block ends at the labyrinth's last vnum.
int block_end(int start)
{
    for (int vnum = start + 1; vnum <= LABYRINTH_LAST_VNUM; ++vnum) {
        ROOM_INDEX_DATA* room = get_room_index(vnum);
        if (room && (room->room_flags & ROOM_RETURN))
            return vnum - 1;
    }
    return LABYRINTH_LAST_VNUM;
}

// New copies go above the highest vnum in use by existing ones: with copies ending at 5119 and
// 5159 the next starts at 5160. A gap left by a deleted lower copy is not refilled while a higher
// one exists.
int next_clone_vnum()
{
    int next = LABYRINTH_CLONE_VNUM;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (is_labyrinth_copy(area))
            next = std::max(next, area->max_vnum + 1);
    return next;
}

// Builds the area record and puts it at the head of the area list, with its vnum range fixed but
// no rooms yet. The caller adds those through create_room_clone.
AREA_DATA* make_clone_area(AREA_DATA* base, CHAR_DATA* owner, int min_vnum, int max_vnum, int offset)
{
    AREA_DATA* area = NEW_RECORD AREA_DATA;
    auto copy_text = [](char*& field, const char* text) {
        // The new record's own string is released before it is replaced.
        release_string(field);
        field = dup_string(text);
    };
    copy_text(area->name, base->name);
    copy_text(area->rus_name, base->rus_name);
    copy_text(area->credits, base->credits);
    copy_text(area->location_text, base->location_text);
    copy_text(area->version_text, base->version_text);
    copy_text(area->reset_message, base->reset_message);
    // The template's flags carry over, among them the AREA_NO_RESET set by find_labyrinth_area.
    // That is why labyrinth_create_clone resets the new rooms itself.
    area->flags = base->flags | AREA_INSTANCE | AREA_HIDDEN;
    area->uid_counter = base->uid_counter;
    if (base->climate)
        area->climate = new CLIMATE_DATA(*base->climate);
    area->vars = base->vars;
    area->version = CLONE_AREA_SETTING;
    area->source = base;
    area->clone_owner = owner;
    // Kept beside the pointer so that a copy whose owner pointer is null can still be matched to
    // the player by name; see labyrinth_room_for.
    area->clone_owner_name = owner ? owner->name : "";
    area->min_vnum = min_vnum;
    area->max_vnum = max_vnum;
    area->vnum_offset = offset;
    // The level of the copy follows its owner's, and labyrinth_create_clone derives from it how
    // far to raise mobiles and objects.
    area->min_level = area->max_level = owner ? owner->level : LABYRINTH_MIN_LEVEL;
    area->next = area_first;
    area_first = area;
    if (!area_last)
        area_last = area;
    return area;
}

// Another copy of the same owner whose template range holds the vnum.
AREA_DATA* sibling_copy_of(AREA_DATA* clone, int vnum)
{
    // Without this test, two ownerless copies would match each other as siblings.
    if (!clone->clone_owner)
        return nullptr;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area != clone && is_labyrinth_copy(area) && area->clone_owner == clone->clone_owner &&
            covers_template(area, vnum))
            return area;
    return nullptr;
}

// Decides where the exits of one copied room lead. Targets outside the labyrinth stay as they are,
// targets inside the block go to this clone, and targets in another block go to the owner's copy
// of it when he has one. With block 100 to 119 and offset 5000, an exit to 105 leads to 5105.
void link_exits(AREA_DATA* clone, ROOM_INDEX_DATA* room, int start, int end)
{
    for (int direction = 0; direction < MAX_DIRECTIONS; ++direction) {
        EXIT_DATA* exit = room->exit[direction];
        if (!exit)
            continue;
        const int target = exit->vnum;
        if (target < LABYRINTH_FIRST_VNUM || target > LABYRINTH_LAST_VNUM) {
            exit->link_to_room(get_room_index(target));
        } else if (target >= start && target <= end) {
            exit->retarget(get_room_index(target + clone->vnum_offset));
        } else if (AREA_DATA* sibling = sibling_copy_of(clone, target)) {
            ROOM_INDEX_DATA* there = get_room_index(target + sibling->vnum_offset);
            exit->retarget(there);
            // The far room may be missing or have no exit leading back; the near side is linked
            // regardless.
            EXIT_DATA* back = there ? there->exit[REVERSE_DIRECTION[direction]] : nullptr;
            if (back) {
                // One door seen from both sides: the far side takes this side's state.
                back->retarget(room);
                back->exit_info = exit->exit_info;
                back->rs_flags = exit->rs_flags;
            }
        } else {
            // The owner has no copy of that block yet, so the exit leads to the template room for
            // now. When he gets one, labyrinth_create_clone turns this exit to it.
            exit->link_to_room(get_room_index(target));
        }
    }
}

void raise_room_levels(ROOM_INDEX_DATA* room, int delta, int start, int end, int offset)
{
    // Takes in what lies in the room and what its mobiles carry, then works through that list once
    // the walk over people and contents is finished.
    std::vector<OBJ_DATA*> objects;
    for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content)
        objects.push_back(obj);
    for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room) {
        if (!ch->is_npc())
            continue;
        if (delta)
            raise_mobile_level(ch, delta);
        for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
            objects.push_back(obj);
    }
    for (OBJ_DATA* obj : objects) {
        if (delta)
            raise_object_level(obj, delta);
        // A portal into the copied block must lead to the copy, even when there is no level to
        // raise: target 110 with offset 5000 becomes 5110. Portals to other places keep their
        // target.
        if (obj->item_type == ITEM_PORTAL && obj->value[0] >= start && obj->value[0] <= end)
            obj->value[0] += offset;
    }
}

bool has_player(AREA_DATA* area)
{
    for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
        for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room)
            if (!ch->is_npc())
                return true;
    return false;
}

// The pet and every follower, gathered first: placing may take one out of
// the character list.
std::vector<CHAR_DATA*> followers_of(CHAR_DATA* ch)
{
    std::vector<CHAR_DATA*> found;
    for (CHAR_DATA* other = char_list; other; other = other->next)
        if (other != ch && other->valid && (other == ch->pet || other->master == ch))
            found.push_back(other);
    return found;
}

// The player's copy of the saved labyrinth room: his unowned copies are
// his again first, so that he finds the one he left.
ROOM_INDEX_DATA* labyrinth_room_for(CHAR_DATA* ch, int vnum)
{
    // The owner must be set before the call below, since labyrinth_create_clone looks for an
    // existing copy by the owner pointer. Otherwise the returning player would get a fresh
    // labyrinth beside his old one.
    for (AREA_DATA* area = area_first; area; area = area->next)
        if ((area->flags & AREA_INSTANCE) && !area->clone_owner && area->clone_owner_name == ch->name)
            area->clone_owner = ch;
    AREA_DATA* clone = labyrinth_create_clone(ch, vnum);
    // Null when no copy could be had, for instance because the player is below the labyrinth's
    // level; load_to_room then falls back to the default entry room.
    return clone ? get_room_index(vnum + clone->vnum_offset) : nullptr;
}

} // namespace

void find_labyrinth_area()
{
    // Cleared first, so that a repeated call does not keep a pointer to an area that is no longer
    // found.
    labyrinth_area = nullptr;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area->min_vnum == LABYRINTH_FIRST_VNUM && !(area->flags & AREA_INSTANCE)) {
            labyrinth_area = area;
            break;
        }
    std::vector<AREA_DATA*>& reapable = reapable_clone_templates();
    // The list is emptied on each call, so templates registered by other code must be added after
    // this has run.
    reapable.clear();
    if (!labyrinth_area)
        return;
    // Nobody visits the template: its rooms are reset only in the copies,
    // when they are made, each copy counting its own mobiles.
    labyrinth_area->flags |= AREA_NO_RESET;
    reapable.push_back(labyrinth_area);
}

std::vector<AREA_DATA*>& reapable_clone_templates()
{
    // A local static is built on first use, so the list can be reached whatever the order in which
    // the program's globals are set up.
    static std::vector<AREA_DATA*> templates;
    return templates;
}

AREA_DATA* create_clone_area(AREA_DATA* base, CHAR_DATA* owner, int min_vnum, int max_vnum, int offset)
{
    return make_clone_area(base, owner, min_vnum, max_vnum, offset);
}

// Copies one room under a new vnum and enters it in the area and the room index. Its exits carry
// the template's vnums but no target room, so the caller has to link them. With check set, the
// base must be a labyrinth room. On a missing base, a wrong one or a taken vnum it logs and
// returns null before creating anything.
ROOM_INDEX_DATA* create_room_clone(AREA_DATA* area, ROOM_INDEX_DATA* base, int vnum, bool check)
{
    if (!base) {
        log_bug("create_room_clone: NULL base_room.");
        return nullptr;
    }
    if (check && !(base->room_flags & ROOM_LABYRINTH)) {
        log_bug("create_room_clone: room %d isn't a labyrinth room.", base->vnum);
        return nullptr;
    }
    if (get_room_index(vnum)) {
        log_bug("create_room_clone: room %d already exists.", vnum);
        return nullptr;
    }
    ROOM_INDEX_DATA* room = NEW_RECORD ROOM_INDEX_DATA;
    // Holds the address of the last next pointer, so the copies are appended in the base's order.
    // The resets below are copied the same way.
    EXTRA_DESCR_DATA** extra_tail = &room->extra_descr;
    for (EXTRA_DESCR_DATA* extra = base->extra_descr; extra; extra = extra->next) {
        EXTRA_DESCR_DATA* copy = NEW_RECORD EXTRA_DESCR_DATA;
        release_string(copy->keyword);
        copy->keyword = dup_string(extra->keyword);
        copy->description = extra->description;
        *extra_tail = copy;
        extra_tail = &copy->next;
    }
    RESET_DATA** reset_tail = &room->resets;
    for (RESET_DATA* reset = base->resets; reset; reset = reset->next) {
        RESET_DATA* copy = NEW_RECORD RESET_DATA;
        copy->command = reset->command;
        copy->arg1 = reset->arg1;
        copy->arg2 = reset->arg2;
        copy->arg3 = reset->arg3;
        copy->arg4 = reset->arg4;
        // These commands carry a room vnum, in arg3 for M and O and in arg1 for R. It is rewritten
        // so that the copy's resets fill the copy and not the template.
        if (copy->command == 'M' || copy->command == 'O')
            copy->arg3 = vnum;
        else if (copy->command == 'R')
            copy->arg1 = vnum;
        *reset_tail = copy;
        reset_tail = &copy->next;
    }
    release_string(room->name);
    room->name = dup_string(base->name);
    room->description = base->description;
    room->vnum = vnum;
    room->room_flags = base->room_flags & ~int64_t(0x10);
    // A labyrinth copy drops the flag, so it cannot pass the check above and be taken as a
    // template itself.
    if (check)
        room->room_flags &= ~ROOM_LABYRINTH;
    room->sector = base->sector;
    room->heal_rate = base->heal_rate;
    room->mana_rate = base->mana_rate;
    room->vars = base->vars;
    room->events = Event::Share(base->events);

    room->area = area;
    room->next_in_area = area->rooms;
    area->rooms = room;
    // From here on get_room_index finds the copy, which link_exits depends on when it resolves
    // targets inside the block.
    index_add_room(room);

    for (int direction = 0; direction < MAX_DIRECTIONS; ++direction) {
        const EXIT_DATA* door = base->exit[direction];
        if (!door)
            continue;
        // Left out of the target's entrances until the maker links it: the
        // target is named by vnum only.
        EXIT_DATA* copy = NEW_RECORD EXIT_DATA(room, direction, nullptr, door->rs_flags);
        copy->exit_info = door->exit_info;
        // The vnum of the room the door leads to now is preferred; the stored number serves when
        // the door has no linked room.
        copy->vnum = door->to_room ? door->to_room->vnum : door->vnum;
        copy->key = door->key;
        copy->lock = door->lock;
        release_string(copy->keyword);
        copy->keyword = dup_string(door->keyword);
        copy->description = door->description;
    }
    ++area->room_count;
    return room;
}

// Returns the owner's copy of the block that holds the template room, building it if he has none.
// The work goes in passes: rooms, then exits, then resets and levels, as each pass needs the one
// before it finished. Null means the room does not exist or is not part of the labyrinth, the
// owner's level is too low, no return room was found or a room could not be created.
AREA_DATA* labyrinth_create_clone(CHAR_DATA* owner, int template_vnum)
{
    ROOM_INDEX_DATA* room = get_room_index(template_vnum, true);
    if (!room || (owner && owner->level < LABYRINTH_MIN_LEVEL))
        return nullptr;
    if (!(room->room_flags & ROOM_LABYRINTH)) {
        log_bug("labyrinth_create_clone: room %d isn't a labyrinth room.", template_vnum);
        return nullptr;
    }
    // Asking twice for rooms of the same block gives the same copy, so an owner keeps one for each
    // block.
    if (AREA_DATA* existing = owned_copy_of(owner, template_vnum))
        return existing;
    const int start = block_start(room);
    if (!start) {
        log_bug("labyrinth_create_clone: cannot find return room for room %d.", template_vnum);
        return nullptr;
    }
    const int end = block_end(start);
    const int first = next_clone_vnum();
    // One offset maps the whole block. With start 100, end 119 and first 5100 it is 5000: the area
    // spans 5100 to 5119 and room 107 becomes 5107. Missing template rooms leave the same gaps in
    // the copy.
    const int offset = first - start;
    AREA_DATA* base = labyrinth_area ? labyrinth_area : room->area;
    AREA_DATA* clone = make_clone_area(base, owner, first, end + offset, offset);

    std::vector<ROOM_INDEX_DATA*> copies;
    for (int vnum = start; vnum <= end; ++vnum) {
        ROOM_INDEX_DATA* original = get_room_index(vnum);
        if (!original)
            continue;
        ROOM_INDEX_DATA* copy = create_room_clone(clone, original, vnum + offset, true);
        if (!copy) {
            log_bug("labyrinth_create_clone: cannot create new room");
            delete clone;
            return nullptr;
        }
        copies.push_back(copy);
        // The owner's other copies lead here now, not to the template.
        std::vector<EXIT_DATA*> turned;
        for (EXIT_DATA* entrance = original->entrances; entrance; entrance = entrance->next) {
            AREA_DATA* from = entrance->from_room ? entrance->from_room->area : nullptr;
            if (from && from != clone && is_labyrinth_copy(from) && owner && from->clone_owner == owner)
                turned.push_back(entrance);
        }
        for (EXIT_DATA* entrance : turned)
            entrance->retarget(copy);
    }
    // A separate pass, since an exit may lead to a room of the block with a higher vnum, which did
    // not exist while the earlier ones were being copied.
    for (ROOM_INDEX_DATA* copy : copies)
        link_exits(clone, copy, start, end);

    // Zero for a copy without an owner. For an owner it cannot be negative, because those below
    // the minimum level were turned away; a minimum of 50 and an owner of 60 would give 10.
    const int delta = clone->min_level - LABYRINTH_MIN_LEVEL;
    for (ROOM_INDEX_DATA* copy : copies) {
        // The reset comes first: it brings in the mobiles and objects whose levels are raised
        // next.
        reset_room(copy);
        raise_room_levels(copy, delta, start, end, offset);
    }
    return clone;
}

void labyrinth_update()
{
    ProfileScope profile("labyrinth_update");
    const std::vector<AREA_DATA*>& reapable = reapable_clone_templates();
    // Areas are picked in one loop and deleted in the next, so the walk does not follow the next
    // pointer of a deleted area.
    std::vector<AREA_DATA*> going;
    for (AREA_DATA* area = area_first; area && going.size() < REAPED_PER_RUN; area = area->next) {
        // Passes over ordinary areas, copies that still have an owner and an area recorded as its
        // own source.
        if (!(area->flags & AREA_INSTANCE) || area->clone_owner || area->source == area)
            continue;
        if (std::find(reapable.begin(), reapable.end(), area->source) == reapable.end())
            continue;
        // A player still inside keeps an ownerless copy alive until a later run finds it empty.
        if (!has_player(area))
            going.push_back(area);
    }
    for (AREA_DATA* area : going)
        delete area;
}

// ---------------------------------------------------------------------------
// Entering the world

void CHAR_DATA::enter_game_room(ROOM_INDEX_DATA* room)
{
    // Kept when already set, so moving from one game room to another still leads back to the place
    // the character first came from.
    if (!saved_room)
        saved_room = in_room;
    char_to_room(this, room);
}

// Into the saved room, unless it is private or its scripts turn the
// character away: then the default entry room.
void CHAR_DATA::return_from_game_room()
{
    ROOM_INDEX_DATA* room = saved_room;
    if (!room) {
        // With nowhere to return to, a character who already stands in a room stays there.
        if (!in_room)
            char_to_room(this, nullptr);
        return;
    }
    char_to_room(this, room);
    // Cleared before the tests below, so that a character sent to the entry room does not keep the
    // refused room as his place of return.
    saved_room = nullptr;
    if (room_is_private(room)) {
        char_to_room(this, default_entry_room());
        return;
    }
    // A true result from either script turns the character away. The area's script is asked first,
    // and if it refuses, the room's is not run. The greeting below is reached by those who stay.
    if ((room->area && room->area->events && AreaEvent("ENTER", room, this, "entergame", nullptr)) ||
        (room->events && RoomEvent("ENTER", room, this, "entergame"))) {
        char_to_room(this, default_entry_room());
        return;
    }
    EventGreet(this, "entergame");
}

void CHAR_DATA::follow_into_world(CHAR_DATA* leader)
{
    ROOM_INDEX_DATA* room = saved_room;
    if (room && (room->room_flags & ROOM_LABYRINTH)) {
        // The leader must already be placed, as the copy is taken from the room he stands in now.
        AREA_DATA* clone = leader && leader->in_room ? leader->in_room->area : nullptr;
        if (clone && (clone->flags & AREA_INSTANCE)) {
            ROOM_INDEX_DATA* copy = get_room_index(room->vnum + clone->vnum_offset);
            // The leader may be in the copy of another block, where the shifted vnum misses or
            // lands in a different area. The follower then appears beside him.
            room = copy && copy->area == clone ? copy : leader->in_room;
        } else if (prototype && prototype->area == room->area) {
            // A native of the labyrinth stays behind.
            remove_char_from_world(this);
            return;
        } else {
            // The leader is not in a copy, and the template is no place to leave a follower, so he
            // goes to the default entry room.
            room = default_entry_room();
        }
    }
    if (!room)
        room = temple_room;
    char_to_room(this, room);
    ::act(this, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n входит в игру.");
    saved_room = nullptr;
}

// Puts a character into the waiting room or into the world. For the world it first turns the saved
// room into a real destination, such as his labyrinth copy or a new school, then hands that to
// return_from_game_room, and brings the followers in last.
void load_to_room(CHAR_DATA* ch, bool waiting)
{
    if (!ch)
        return;
    if (waiting && waiting_room) {
        ch->put_in_room(waiting_room, true);
        unlink_rider(ch, false);
        // Followers wait in a room of their own when there is one, otherwise beside the player.
        ROOM_INDEX_DATA* pets_room = waiting_pets_room ? waiting_pets_room : waiting_room;
        for (CHAR_DATA* follower : followers_of(ch))
            follower->put_in_room(pets_room, true);
        reset_char_race_traits(ch, false);
        return;
    }

    ROOM_INDEX_DATA* room = ch->saved_room;
    if (room && (room->room_flags & ROOM_LABYRINTH)) {
        const int vnum = room->vnum;
        // The saved room is a template, so it is exchanged for the same room in the player's copy.
        room = labyrinth_room_for(ch, vnum);
        if (!room)
            log("load_to_room: cannot create clone for room %d, char %s.", vnum, ch->name);
    } else if (room && is_school_room(room->vnum)) {
        try {
            SCHOOL* school = new_school(ch);
            ROOM_INDEX_DATA* copy = get_room_index(room->vnum + school->clone->vnum_offset);
            // If the saved room has no counterpart in the new school, the pupil starts at its
            // entrance.
            room = copy && copy->area == school->clone ? copy : school->entrance;
            school->place_teacher(room);
            write_to_char("И ты опять в школе...\r\n", ch);
        } catch (const SchoolError& error) {
            log("%s", error.what());
            // A school that cannot be made does not stop the login; the null leads to the default
            // entry room below.
            room = nullptr;
        }
    }
    // Tested after the exchange above, so the flag that counts is that of the room he would really
    // appear in.
    if (!room || (room->room_flags & ROOM_NO_LOGIN))
        room = default_entry_room();
    // return_from_game_room takes its destination from this field and clears it, so the privacy
    // and script checks apply to the room chosen here.
    ch->saved_room = room;

    if (ch->in_room && waiting_area && ch->in_room->area == waiting_area) {
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n неожиданно исчезает.");
        write_to_char("Этот мир готов принять тебя. Преддверие осталось позади.\r\n", ch);
    }
    ch->return_from_game_room();
    // Runs after the player is placed, because follow_into_world reads his room. The list was
    // gathered beforehand and placing one follower may remove another, so validity is tested
    // again.
    for (CHAR_DATA* follower : followers_of(ch))
        if (follower->valid)
            follower->follow_into_world(ch);
    reset_char_race_traits(ch, false);
}
