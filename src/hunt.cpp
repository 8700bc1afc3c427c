// Breadth-first paths over exits and portals, the walking strings made of
// them, the hunting mobiles that follow them and the immortals' find.
#include "hunt.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "act.h"
#include "act_move.h"
#include "act_wiz.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "fight_blows.h"
#include "handlers.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "tables.h"
#include "util.h"
#include "visibility.h"

namespace hunt_paths {

constexpr int NO_STEP = -1;
constexpr int64_t PORTAL_RANDOM = 0x10;
constexpr int TRANSPORT_LEVEL = 110;

// The rooms one search has recorded: open addressing over a table kept
// between searches, a slot counting only while it carries the search's
// generation, so that a search starts without clearing anything.
class RecordedRooms {
public:
    void begin()
    {
        count_ = 0;
        if (++generation_ == 0) {
            for (Slot& slot : slots_)
                slot.generation = 0;
            generation_ = 1;
        }
        if (slots_.empty())
            slots_.resize(INITIAL_SLOTS);
    }
    size_t count() const { return count_; }
    // False when the vnum was recorded already.
    bool record(int vnum)
    {
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        Slot& slot = slot_for(slots_, vnum);
        if (slot.generation == generation_)
            return false;
        slot.vnum = vnum;
        slot.generation = generation_;
        ++count_;
        return true;
    }

private:
    struct Slot {
        int vnum = 0;
        uint32_t generation = 0;
    };
    static constexpr size_t INITIAL_SLOTS = 1024;

    Slot& slot_for(std::vector<Slot>& slots, int vnum) const
    {
        const size_t mask = slots.size() - 1;
        size_t i = (uint32_t(vnum) * 2654435761u) & mask;
        while (slots[i].generation == generation_ && slots[i].vnum != vnum)
            i = (i + 1) & mask;
        return slots[i];
    }
    void grow()
    {
        std::vector<Slot> larger(slots_.size() * 2);
        for (const Slot& slot : slots_)
            if (slot.generation == generation_)
                slot_for(larger, slot.vnum) = slot;
        slots_.swap(larger);
    }

    std::vector<Slot> slots_;
    uint32_t generation_ = 0;
    size_t count_ = 0;
};

// A room queued for expansion with the first step that leads to it; the
// room is kept with its vnum, so that the walk looks up only the start.
struct QueuedRoom {
    int vnum;
    ROOM_INDEX_DATA* room;
    int first_step;
};

RecordedRooms recorded_rooms;
std::vector<QueuedRoom> path_queue;

// Where a portal usable by a path leads; null for anything else.
ROOM_INDEX_DATA* portal_destination(const OBJ_DATA* obj)
{
    if (!obj || obj->item_type != ITEM_PORTAL || (obj->value[2] & PORTAL_RANDOM))
        return nullptr;
    return get_room_index(obj->value[3]);
}

// The object at the position of the room's list.
OBJ_DATA* object_at(ROOM_INDEX_DATA* room, int position)
{
    OBJ_DATA* obj = room ? room->contents : nullptr;
    for (; obj && position > 0; --position)
        obj = obj->next_content;
    return obj;
}

struct SelfSpell {
    uint64_t bit;
    const int* skill;
    const char* words;
};

// What a hunter gives itself before it walks, one spell an update.
const SelfSpell hunter_self_spells[] = {
    {AFF_DETECT_HIDDEN, &gsn_detect_hidden, "$n бормочет 'oculoinfra uizug'"},
    {AFF_DETECT_INVIS, &gsn_detect_invis, "$n бормочет 'oculoinfra pueoculoi'"},
    {AFF_INFRARED, &gsn_infravision, "$n бормочет 'oculoinfra affikus'"},
    {AFF_FLYING, &gsn_fly, "$n бормочет 'yrl'"},
    {AFF_PASS_DOOR, &gsn_pass_door, "$n бормочет 'sagg eaaf'"},
};

bool cast_missing_self_spell(CHAR_DATA* mobile)
{
    for (const SelfSpell& spell : hunter_self_spells) {
        if (affected(mobile, spell.bit))
            continue;
        act(mobile, nullptr, nullptr, TO_ROOM, POS_RESTING, "%s", spell.words);
        CastContext(*spell.skill, mobile->level, mobile, mobile, AFFECT_FROM_SPELL)
            .invoke(INVOKE_PRECHECK | INVOKE_DEFLECT);
        return true;
    }
    return false;
}

const char* const hunter_threats[] = {
    "Hу, вот мы и встретились...",
    "Помолись за свою душу...",
    "Умри же стоя!",
    "Сейчас ты УМРЁШЬ!",
};

void hunt_through_portal(CHAR_DATA* mobile, int position)
{
    OBJ_DATA* portal = object_at(mobile->in_room, position);
    ROOM_INDEX_DATA* destination = portal_destination(portal);
    if (!destination) {
        log("#Bug: enter to non-exist portal N%d (room %ld)", position, long(mobile->in_room->vnum));
        mobile->hunting = nullptr;
        return;
    }
    act(mobile, portal, nullptr, TO_ROOM, POS_RESTING, "$n входит в $o4.");
    transfer_char(mobile, destination, false);
    if (!mobile->valid || mobile->in_room != destination)
        return;
    act(mobile, portal, nullptr, TO_ROOM, POS_RESTING, "$n появляется из $o2.");
    hunt_arrival(mobile, false);
}

void hunt_through_exit(CHAR_DATA* mobile, int door)
{
    EXIT_DATA* exit = mobile->in_room->exit[door];
    if (!exit || !exit->to_room) {
        log("hunt: through null door");
        mobile->hunting = nullptr;
        return;
    }
    // A locked door keeps the hunter here; it tries again on its next turn.
    if (exit->exit_info & EX_CLOSED) {
        run_with_copy(mobile, do_open, direction_names[door]);
        if (!mobile->valid || !mobile->in_room)
            return;
    }
    move_direction(mobile, door);
    if (mobile->valid)
        hunt_arrival(mobile, false);
}

} // namespace hunt_paths

using namespace hunt_paths;

int find_path(int start_vnum, int target_vnum, CHAR_DATA* ch, int limit, bool stay_in_area, bool allow_homes)
{
    const bool ignore_doors = limit < 0;
    const size_t room_limit = size_t(std::llabs(int64_t(limit)));
    ROOM_INDEX_DATA* start = get_room_index(start_vnum);
    AREA_DATA* start_area = start ? start->area : nullptr;

    recorded_rooms.begin();
    path_queue.clear();
    recorded_rooms.record(start_vnum);
    path_queue.push_back({start_vnum, start, NO_STEP});

    for (size_t head = 0; head < path_queue.size(); ++head) {
        const QueuedRoom here = path_queue[head];
        ROOM_INDEX_DATA* room = here.room;
        if (!room) {
            log("BUG:  Null herep in hunt.c, room #%d", here.vnum);
            continue;
        }
        if (stay_in_area && room->area != start_area)
            continue;
        // True when the neighbour is the target.
        auto reach = [&](int step, ROOM_INDEX_DATA* next) {
            const int first_step = here.first_step == NO_STEP ? step : here.first_step;
            if (next->vnum == target_vnum)
                return true;
            if (recorded_rooms.count() < room_limit && recorded_rooms.record(next->vnum))
                path_queue.push_back({next->vnum, next, first_step});
            return false;
        };
        for (int door = 0; door < MAX_DIRECTIONS; ++door) {
            const EXIT_DATA* exit = room->exit[door];
            ROOM_INDEX_DATA* next = exit ? exit->to_room : nullptr;
            if (!next || !can_see_room(ch, next) || (!allow_homes && next->home) ||
                (!ignore_doors && (exit->exit_info & EX_CLOSED)))
                continue;
            if (reach(door, next))
                return here.first_step == NO_STEP ? door : here.first_step;
        }
        // Only portals ahead of every other object can be found: "2.portal"
        // counts the objects before it.
        OBJ_DATA* obj = room->contents;
        for (int step = PATH_FIRST_PORTAL_STEP; step <= PATH_LAST_STEP && obj; ++step, obj = obj->next_content) {
            ROOM_INDEX_DATA* next = portal_destination(obj);
            if (!next)
                break;
            if (reach(step, next))
                return here.first_step == NO_STEP ? step : here.first_step;
        }
    }
    return -1;
}

std::string path_to_commands(CHAR_DATA* ch, ROOM_INDEX_DATA* from, ROOM_INDEX_DATA* to, bool stay_in_area,
                             bool allow_homes)
{
    if (!from || !to)
        return "#No way";
    std::string path;
    char text[128];
    ROOM_INDEX_DATA* room = from;
    while (room != to) {
        if (path.size() > PATH_TEXT_LIMIT)
            return "#Buffer overflow";
        const int step = find_path(room->vnum, to->vnum, ch, -PATH_ROOM_LIMIT, stay_in_area, allow_homes);
        if (step < 0)
            return "#No way";
        if (step < PATH_FIRST_PORTAL_STEP) {
            path += direction_names[step][0];
            const EXIT_DATA* exit = room->exit[step];
            if (!exit || !exit->to_room) {
                snprintf(text, sizeof text, "#Bug: NULL %d exit from room %d", step, room->vnum);
                return text;
            }
            room = exit->to_room;
            continue;
        }
        const int position = step - PATH_FIRST_PORTAL_STEP;
        ROOM_INDEX_DATA* destination = portal_destination(object_at(room, position));
        if (!destination) {
            snprintf(text, sizeof text, "#Bug: enter to non-exist portal N%d (room %d)", position, room->vnum);
            return text;
        }
        if (position == 0)
            path += ";enter portal;";
        else {
            snprintf(text, sizeof text, ";enter %d.portal;", position + 1);
            path += text;
        }
        room = destination;
    }
    return path;
}

std::string compress_path_runs(const std::string& path)
{
    std::string compressed;
    for (size_t i = 0; i < path.size();) {
        size_t run = 1;
        while (i + run < path.size() && path[i + run] == path[i])
            ++run;
        if (run > 1)
            compressed += std::to_string(run);
        compressed += path[i];
        i += run;
    }
    return compressed;
}

void hunt(CHAR_DATA* mobile)
{
    if (!mobile || !mobile->valid || !mobile->in_room || !mobile->hunting)
        return;
    CHAR_DATA* target = mobile->hunting;
    if (!target->in_room) {
        mobile->hunting = nullptr;
        return;
    }
    if (cast_missing_self_spell(mobile))
        return;
    // The prey stands here already: no path leads anywhere but back.
    if (target->in_room == mobile->in_room) {
        hunt_arrival(mobile, false);
        return;
    }
    const int step = find_path(mobile->in_room->vnum, target->in_room->vnum, mobile, -PATH_ROOM_LIMIT,
                               (mobile->act & ACT_MAGE) != 0, true);
    if (step < 0) {
        if (!hunt_arrival(mobile, true) && mobile->valid) {
            act(mobile, nullptr, target, TO_ROOM, POS_RESTING, "$n пpоизносит {w'Я не могу найти путь к $C3!{w'");
            mobile->hunting = nullptr;
        }
        return;
    }
    if (step >= PATH_FIRST_PORTAL_STEP)
        hunt_through_portal(mobile, step - PATH_FIRST_PORTAL_STEP);
    else
        hunt_through_exit(mobile, step);
}

bool hunt_arrival(CHAR_DATA* mobile, bool may_transport)
{
    if (!mobile || !mobile->valid || !mobile->in_room)
        return false;
    CHAR_DATA* target = mobile->hunting;
    if (!target || !target->in_room)
        return false;
    if (may_transport && (mobile->act & ACT_MAGE)) {
        act(mobile, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n бормочет 'xave fy avedokilocy'");
        const char* area = target->in_room->area && target->in_room->area->name ? target->in_room->area->name : "";
        CastContext(gsn_word_of_transportation, TRANSPORT_LEVEL, mobile, area, AFFECT_FROM_SPELL)
            .invoke(INVOKE_PRECHECK);
        return true;
    }
    if (target->in_room != mobile->in_room)
        return false;
    const char* threat = hunter_threats[number_range(1, 4) - 1];
    act(mobile, nullptr, target, TO_OTHERS, POS_RESTING, "$n пристально смотрит на $Cv и произносит '{G%s{x'.",
        threat);
    act(mobile, nullptr, target, TO_VICT, POS_RESTING, "$n пристально смотрит на тебя и произносит '{G%s{x'.",
        threat);
    act(mobile, nullptr, target, TO_CHAR, POS_RESTING, "Ты пристально смотришь на $Cv и произносишь '{G%s{x'.",
        threat);
    mobile->hunting = nullptr;
    attack_char(mobile, target);
    return true;
}

bool do_find(CHAR_DATA* ch, char* argument)
{
    if (!argument || !*argument) {
        write_to_char("Where is location?\r\n", ch);
        return false;
    }
    ROOM_INDEX_DATA* location = locate_room(ch, argument);
    if (!location) {
        write_to_char("No such location.\r\n", ch);
        return false;
    }
    const std::string path = path_to_commands(ch, ch->in_room, location, false, true);
    // A failure is told as it stands: its own letters are no run of steps.
    const std::string shown = !path.empty() && path[0] == '#' ? path.substr(1) : compress_path_runs(path);
    write_to_char((shown + ".\r\n").c_str(), ch);
    return false;
}
