// Breadth-first paths over exits and portals, the walking strings made of
// them, the hunting mobiles that follow them and the immortals' find.
#include "hunt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// Rooms a search has recorded, each with a number (a first step, a
// distance): open addressing over a table kept between searches, a slot
// counting only while it carries the search's generation, so that a search
// starts without clearing anything.
class RoomTable {
    struct Slot {
        int vnum = 0;
        int value = 0;
        uint32_t generation = 0;
    };
    static constexpr size_t INITIAL_SLOTS = 1024;

    std::vector<Slot> slots_;
    uint32_t generation_ = 0;
    size_t count_ = 0;

    template <class Slots>
    auto& slot_for(Slots& slots, int vnum) const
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
    bool record(int vnum, int value = 0)
    {
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        Slot& slot = slot_for(slots_, vnum);
        if (slot.generation == generation_)
            return false;
        slot.vnum = vnum;
        slot.value = value;
        slot.generation = generation_;
        ++count_;
        return true;
    }
    // The number recorded with the vnum, or -1 when it is not recorded.
    int value_of(int vnum) const
    {
        if (slots_.empty())
            return -1;
        const Slot& slot = slot_for(slots_, vnum);
        return slot.generation == generation_ ? slot.value : -1;
    }
    void release()
    {
        slots_ = {};
        generation_ = 0;
        count_ = 0;
    }
};

// A room queued for expansion with the first step that leads to it; the
// room is kept with its vnum, so that the walk looks up only the start.
struct QueuedRoom {
    int vnum;
    ROOM_INDEX_DATA* room;
    int first_step;
};

RoomTable recorded_rooms;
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

// Whether a search may step through the exit into the room it leads to.
bool exit_passable(const EXIT_DATA* exit, CHAR_DATA* ch, bool ignore_doors, bool allow_homes)
{
    ROOM_INDEX_DATA* next = exit ? exit->to_room : nullptr;
    return next && can_see_room(ch, next) && (allow_homes || !next->home) &&
           (ignore_doors || !(exit->exit_info & EX_CLOSED));
}

// Counts the changes of what the kept searches read.
uint64_t room_graph_version = 1;

// What a search toward one target reads besides the room graph itself.
struct SearchRules {
    ROOM_INDEX_DATA* target = nullptr;
    RoomSightKey sight;
    AREA_DATA* only_area = nullptr; // rooms of other areas are not walked through
    bool allow_homes = true;
    bool ignore_doors = true;
    bool operator==(const SearchRules&) const = default;
};

// Distances to one target over the rooms a searcher may walk, from a search
// backwards from the target along the rooms' entrances and the portals that
// lead into them. The forward search reaches the target first through the
// earliest step, in step order, into a room one nearer, so that step is its
// answer from any start. The backward search goes only as far as the starts
// asked so far need, and on from there for one further away.
class TargetDistances {
public:
    void begin(const SearchRules& rules)
    {
        rules_ = rules;
        version_ = room_graph_version;
        distances_.begin();
        queue_.clear();
        head_ = 0;
        distances_.record(rules.target->vnum, 0);
        queue_.push_back(rules.target);
        collect_portals();
    }
    bool serves(const SearchRules& rules) const { return version_ == room_graph_version && rules_ == rules; }
    // The first step from the start, or -1; the start is not the target.
    int first_step(ROOM_INDEX_DATA* start, CHAR_DATA* searcher)
    {
        reach(start, searcher);
        const int distance = distance_of(start);
        if (distance <= 0)
            return -1;
        for (int door = 0; door < MAX_DIRECTIONS; ++door) {
            const EXIT_DATA* exit = start->exit[door];
            if (exit_passable(exit, searcher, rules_.ignore_doors, rules_.allow_homes) &&
                distance_of(exit->to_room) == distance - 1)
                return door;
        }
        OBJ_DATA* obj = start->contents;
        for (int step = PATH_FIRST_PORTAL_STEP; step <= PATH_LAST_STEP && obj; ++step, obj = obj->next_content) {
            ROOM_INDEX_DATA* next = portal_destination(obj);
            if (!next)
                break;
            if (distance_of(next) == distance - 1)
                return step;
        }
        return -1;
    }
    void release()
    {
        distances_.release();
        queue_ = {};
        portals_ = {};
        version_ = 0;
    }
    uint64_t last_use = 0;

private:
    struct PortalStep {
        ROOM_INDEX_DATA* to;
        ROOM_INDEX_DATA* from;
        bool operator<(const PortalStep& other) const { return std::less<>()(to, other.to); }
    };

    int distance_of(const ROOM_INDEX_DATA* room) const { return distances_.value_of(room->vnum); }
    bool walks_through(const ROOM_INDEX_DATA* room) const
    {
        return !rules_.only_area || room->area == rules_.only_area;
    }
    // Every step through a portal a forward search could take, by the room
    // it leads to: the portals ahead of every other object of a room.
    void collect_portals()
    {
        portals_.clear();
        std::vector<ROOM_INDEX_DATA*> rooms;
        for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
            if (obj->in_room && obj->item_type == ITEM_PORTAL)
                rooms.push_back(obj->in_room);
        std::sort(rooms.begin(), rooms.end(), std::less<>());
        rooms.erase(std::unique(rooms.begin(), rooms.end()), rooms.end());
        for (ROOM_INDEX_DATA* room : rooms) {
            OBJ_DATA* obj = room->contents;
            for (int step = PATH_FIRST_PORTAL_STEP; step <= PATH_LAST_STEP && obj; ++step, obj = obj->next_content) {
                ROOM_INDEX_DATA* next = portal_destination(obj);
                if (!next)
                    break;
                portals_.push_back({next, room});
            }
        }
        std::sort(portals_.begin(), portals_.end());
    }
    void record(ROOM_INDEX_DATA* room, int distance)
    {
        if (walks_through(room) && distances_.record(room->vnum, distance))
            queue_.push_back(room);
    }
    // Searches on until the room has its distance or nothing is left.
    void reach(ROOM_INDEX_DATA* room, CHAR_DATA* searcher)
    {
        while (distance_of(room) < 0 && head_ < queue_.size()) {
            ROOM_INDEX_DATA* here = queue_[head_++];
            const int distance = distance_of(here) + 1;
            if (can_see_room(searcher, here) && (rules_.allow_homes || !here->home))
                for (EXIT_DATA* entrance = here->entrances; entrance; entrance = entrance->next) {
                    ROOM_INDEX_DATA* from = entrance->from_room;
                    if (!from || (!rules_.ignore_doors && (entrance->exit_info & EX_CLOSED)))
                        continue;
                    // An exit counts from the slot it stands in.
                    for (int door = 0; door < MAX_DIRECTIONS; ++door)
                        if (from->exit[door] == entrance) {
                            record(from, distance);
                            break;
                        }
                }
            auto portals = std::equal_range(portals_.begin(), portals_.end(), PortalStep{here, nullptr});
            for (auto portal = portals.first; portal != portals.second; ++portal)
                record(portal->from, distance);
        }
    }

    SearchRules rules_;
    uint64_t version_ = 0;
    RoomTable distances_;
    std::vector<ROOM_INDEX_DATA*> queue_;
    size_t head_ = 0;
    std::vector<PortalStep> portals_;
};

// The searches hunters share within one mobile update, the least recently
// used given up first: a few targets at a time, each at most the world's
// rooms.
constexpr size_t SHARED_SEARCHES = 4;
TargetDistances shared_searches[SHARED_SEARCHES];
uint64_t shared_search_uses = 0;
int sharing_depth = 0;
// The search of the walking strings, kept for its memory only.
TargetDistances walk_search;

// Whether the backward search gives the forward search's answers: it does
// unless the forward search could stop at its room limit first.
bool world_within_limit(int limit)
{
    return world_totals.rooms >= 0 && int64_t(world_totals.rooms) <= std::llabs(int64_t(limit));
}

TargetDistances& shared_search(const SearchRules& rules)
{
    TargetDistances* chosen = &shared_searches[0];
    for (TargetDistances& search : shared_searches) {
        if (search.serves(rules)) {
            chosen = &search;
            chosen->last_use = ++shared_search_uses;
            return *chosen;
        }
        if (search.last_use < chosen->last_use)
            chosen = &search;
    }
    chosen->begin(rules);
    chosen->last_use = ++shared_search_uses;
    return *chosen;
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
        room_graph_changed();
        if (!mobile->valid || !mobile->in_room)
            return;
    }
    move_direction(mobile, door);
    if (mobile->valid)
        hunt_arrival(mobile, false);
}

} // namespace hunt_paths

using namespace hunt_paths;

void room_graph_changed()
{
    ++room_graph_version;
}

void forget_path_searches()
{
    room_graph_changed();
    recorded_rooms.release();
    path_queue = {};
    for (TargetDistances& search : shared_searches)
        search.release();
    walk_search.release();
}

int hunter_first_step(CHAR_DATA* mobile, ROOM_INDEX_DATA* target_room, bool stay_in_area)
{
    ROOM_INDEX_DATA* start = mobile->in_room;
    if (sharing_depth == 0 || !world_within_limit(PATH_ROOM_LIMIT))
        return find_path(start->vnum, target_room->vnum, mobile, -PATH_ROOM_LIMIT, stay_in_area, true);
    SearchRules rules;
    rules.target = target_room;
    rules.sight = room_sight_key(mobile);
    rules.only_area = stay_in_area ? start->area : nullptr;
    return shared_search(rules).first_step(start, mobile);
}

SharedPathSearches::SharedPathSearches()
{
    // What changed since the last update went unrecorded: start afresh.
    if (sharing_depth++ == 0)
        room_graph_changed();
}

SharedPathSearches::~SharedPathSearches()
{
    if (--sharing_depth == 0)
        room_graph_changed();
}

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
    // One search backwards from the target answers for every room on the
    // way, as a search from each would.
    const bool backward = world_within_limit(PATH_ROOM_LIMIT);
    SearchRules rules;
    rules.target = to;
    rules.sight = room_sight_key(ch);
    rules.allow_homes = allow_homes;
    ROOM_INDEX_DATA* room = from;
    while (room != to) {
        if (path.size() > PATH_TEXT_LIMIT)
            return "#Buffer overflow";
        int step;
        if (backward) {
            rules.only_area = stay_in_area ? room->area : nullptr;
            if (!walk_search.serves(rules))
                walk_search.begin(rules);
            step = walk_search.first_step(room, ch);
        } else
            step = find_path(room->vnum, to->vnum, ch, -PATH_ROOM_LIMIT, stay_in_area, allow_homes);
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
    const int step = hunter_first_step(mobile, target->in_room, (mobile->act & ACT_MAGE) != 0);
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
