// Falling and sinking: what nothing holds up goes down through the down exit
// of air and deep-water rooms, one room per update.
#include "update.h"

#include <algorithm>
#include <vector>

#include "act.h"
#include "act_move.h"
#include "affects.h"
#include "db.h"
#include "fight_damage.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "materials.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "profiler.h"
#include "random.h"
#include "riding.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"

namespace {

// An object moved this update; the bit is also "rotdeath", so only the
// objects this update marked lose it again.
constexpr int64_t OBJ_FELL = 0x8000;
// Holds the OBJ_FELL bit as well as 0x4, so one test skips both the objects that stay put and
// those already dropped in this update.
constexpr int64_t OBJ_STAYS = 0x8004;
constexpr int64_t OBJ_SWIMS = 0x40000000;
constexpr int64_t CHR_FELL = 0x20000;
constexpr int64_t COMM_HELD_UP = 0x200000;
// Either bit is enough for an object to break on landing.
constexpr int MATERIAL_SHATTERS = MATERIAL_WOOD | MATERIAL_VULN_BASH;

// The marks set during one update, cleared at its end.
struct Marks {
    std::vector<OBJ_DATA*> objects;
    std::vector<CHAR_DATA*> characters;
};

ROOM_INDEX_DATA* room_below(ROOM_INDEX_DATA* room)
{
    EXIT_DATA* down = room->exit[5];
    // Exit 5 is the way down. One that leads back to the same room counts as none, or things would
    // fall in place for ever.
    return down && down->to_room != room ? down->to_room : nullptr;
}

bool takes_part(ROOM_INDEX_DATA* room)
{
    if (room->sector != SECT_WATER_NOSWIM && room->sector != SECT_UNDERWATER && room->sector != SECT_AIR)
        return false;
    if (room->room_flags & ROOM_GRAY_WALL)
        return false;
    if (mansion_area && room->area == mansion_area)
        return false;
    // update_room and the functions it calls use the room below without a null check; this test is
    // what lets them.
    return room_below(room) != nullptr;
}

bool is_water(const ROOM_INDEX_DATA* room)
{
    return room->sector == SECT_WATER_NOSWIM || room->sector == SECT_UNDERWATER;
}

// Who is hit below: with few there, most falls hit nobody.
int pick_target(int count)
{
    // A result of count or more means nobody is hit. Three people give 3 chances in 10; from five
    // on the range is twice the count, so eight give 8 in 16, an even chance.
    return count < 5 ? number_range(0, 9) : number_range(0, 2 * count - 1);
}

void wake(CHAR_DATA* ch)
{
    if (ch->position != POS_STANDING) {
        char nothing[] = "";
        do_wake(ch, nothing);
    }
}

void knock_out(CHAR_DATA* victim, int level)
{
    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-T1 теряе$yшь|т| сознание!");
    char_add_affect_secs(victim, JOIN_STRONGER, skill_number("blackjack"), AFFECT_FROM_SKILL, number_range(3, 6),
                         level, {{APPLY_POSITION, POS_STUNNED}});
}

void wear(OBJ_DATA* obj, int amount)
{
    obj->condition -= amount;
}

// The object comes down in the room below and may hit a mortal there, but
// not those who came down sitting on it.
void land_in_air(OBJ_DATA* obj, ROOM_INDEX_DATA* below, const std::vector<CHAR_DATA*>& riders)
{
    // Something without weight floats down: it strikes nobody and takes no wear.
    if (obj->weight <= 0) {
        act(nullptr, obj, nullptr, TO_OTHERS, POS_RESTING, "$o1 плавно опуска$fется|ется|ется|ются| на землю.");
        return;
    }
    std::vector<CHAR_DATA*> mortals;
    for (CHAR_DATA* rch = below->people; rch; rch = rch->next_in_room)
        if (rch->valid && rch->level < LEVEL_IMMORTAL && std::find(riders.begin(), riders.end(), rch) == riders.end())
            mortals.push_back(rch);
    const int target = pick_target(int(mortals.size()));
    if (target < int(mortals.size())) {
        CHAR_DATA* victim = mortals[unsigned(target)];
        wake(victim);
        act(victim, obj, nullptr, TO_ALL, POS_RESTING, "$o1 пада$fет|ет|ет|ют| на $c-t4!");
        // A roll of 20 or less knocks the victim out for some seconds; a higher one only dazes it.
        if (random_percent() <= 20)
            knock_out(victim, obj->level);
        else
            set_daze(victim, 12);
        wear(obj, 5);
        return;
    }
    // There is still air or a way down here, so the object has not reached the ground and takes no
    // damage yet.
    if (below->sector == SECT_AIR || room_below(below)) {
        act(nullptr, obj, nullptr, TO_OTHERS, POS_RESTING, "$o1 стремительно прилета$fет|ет|ет|ют|.");
        return;
    }
    const int material = material_flags(obj);
    // Tested first, so an unbreakable object survives even when its material is also wooden or
    // breaks under blows.
    if (material & MATERIAL_UNBREAKABLE) {
        act(nullptr, obj, nullptr, TO_OTHERS, POS_RESTING,
            "$o1 с глухим ударом ударя$fется|ется|ется|ются| о землю.");
        wear(obj, 5);
    } else if (material & MATERIAL_SHATTERS) {
        act(nullptr, obj, nullptr, TO_OTHERS, POS_RESTING,
            "Падая с высоты, $o1 разлета$fется|ется|ется|ются| на мелкие кусочки.");
        destroy_obj_keep_contents(obj);
    } else if (material & MATERIAL_METAL) {
        act(nullptr, obj, nullptr, TO_OTHERS, POS_RESTING,
            "$o1 со звонким ударом ударя$fется|ется|ется|ются| о землю.");
        wear(obj, 10);
    } else {
        act(nullptr, obj, nullptr, TO_OTHERS, POS_RESTING, "$o1 пада$fет|ет|ет|ют| на землю.");
        wear(obj, 10);
    }
}

void drop_object(OBJ_DATA* obj, ROOM_INDEX_DATA* room, ROOM_INDEX_DATA* below, Marks& marks)
{
    const bool water = is_water(room);
    // Its users go down with it; leaving the room unseats them, so they
    // sit down on it again below.
    std::vector<CHAR_DATA*> sitters;
    for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room)
        if (rch->valid && rch->on == obj)
            sitters.push_back(rch);
    for (CHAR_DATA* sitter : sitters) {
        // Sent before anything moves, so the people in the upper room see who goes down.
        act(sitter, obj, nullptr, TO_ALL, POS_RESTING,
            water ? "$c-T1 тоне$yшь|т| вместе с $o5." : "$c-T1 падае$yшь|т| вместе с $o5.");
        if (sitter->rider)
            act(sitter->rider, nullptr, sitter, TO_CHAR, POS_RESTING,
                water ? "Ты на $C6 опускаешься на глубину." : "Ты на $C6 падаешь вниз.");
    }

    act(nullptr, obj, nullptr, TO_OTHERS, POS_RESTING,
        water ? "$o1 скрыва$fется|ется|ется|ются| в глубине." : "$o1 со свистом пада$fет|ет|ет|ют| вниз.");
    // The heap bit is off while into_room runs and is put back afterwards, if it was set.
    const int64_t heap = obj->extra_flags & ITEM_HEAP;
    obj->extra_flags &= ~ITEM_HEAP;
    obj->into_room(below);
    // The room below may come up later in the same update; this mark keeps the object from falling
    // a second time there.
    obj->extra_flags |= heap | OBJ_FELL;
    marks.objects.push_back(obj);

    std::vector<CHAR_DATA*> carried;
    for (CHAR_DATA* sitter : sitters) {
        if (!sitter->valid)
            continue;
        // Read before the move, since leaving the room may part the pair.
        CHAR_DATA* rider = sitter->rider;
        char_to_room(sitter, below);
        // Set after the move, because char_to_room would clear it.
        sitter->on = obj;
        // Sitters and their riders are collected so that land_in_air does not let the object hit
        // those who came with it.
        carried.push_back(sitter);
        if (rider && rider->valid) {
            char_to_room(rider, below);
            carried.push_back(rider);
        }
    }

    if (water) {
        act(nullptr, obj, nullptr, TO_OTHERS, POS_RESTING,
            room_below(below) ? "$o1 тон$fет|ет|ет|ут|." : "$o1 опуска$fется|ется|ется|ются| на дно.");
        // Sinking ends here: nobody is struck and the object takes no wear.
        return;
    }
    land_in_air(obj, below, carried);
}

bool may_fall(CHAR_DATA* ch, bool water)
{
    // CHR_FELL limits a character to one room per update, whichever order the rooms are visited
    // in.
    if (ch->level >= LEVEL_IMMORTAL || (ch->chr_flags & CHR_FELL))
        return false;
    if ((ch->affected_by & AFF_FLYING) || (ch->comm & COMM_HELD_UP))
        return false;
    if (water && ((ch->affected_by & AFF_SWIM) || carried_boat(ch)))
        return false;
    // Riders and those sitting on something do not fall by themselves; they go down with what
    // carries them.
    return !ch->mount && !ch->on;
}

void mark(CHAR_DATA* ch, Marks& marks)
{
    ch->chr_flags |= CHR_FELL;
    marks.characters.push_back(ch);
}

void sink(CHAR_DATA* ch, ROOM_INDEX_DATA* room, ROOM_INDEX_DATA* below, Marks& marks)
{
    // Staying up costs strength: 20 a turn, or 10 under water. With 60 moves and no rest a swimmer
    // at the surface goes to 40, then 20, and sinks on the third update.
    if (ch->move >= 25) {
        ch->move -= room->sector == SECT_UNDERWATER ? 10 : 20;
        return;
    }
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-T1 тоне$yшь|т|.");
    mark(ch, marks);
    char_to_room(ch, below);
    // A rider stays afloat; the pair is parted.
    unlink_if_apart(ch);
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING,
        room_below(below) ? "$c-T1 медленно опускае$yшься|тся|." : "$c-T1 медленно опускае$yшься|тся| на дно.");
}

// A character falling on its own pet may land in the saddle.
bool lands_in_saddle(CHAR_DATA* ch, CHAR_DATA* below)
{
    if (below != ch->pet || below->position != POS_STANDING || !(below->act & ACT_RIDING))
        return false;
    // The pet must be larger than its master, and neither may already be part of another riding
    // pair.
    if (below->size <= ch->size || ch->rider || below->rider || below->mount)
        return false;
    // The full mask is compared, so both arms and legs are needed, not just one of them.
    if ((ch->parts & (PART_ARMS | PART_LEGS)) != (PART_ARMS | PART_LEGS) || (ch->affected_by & AFF_FLYING))
        return false;
    return random_percent() < get_skill(ch, skill_number("riding"));
}

void land(CHAR_DATA* ch)
{
    ROOM_INDEX_DATA* room = ch->in_room;
    wake(ch);
    std::vector<CHAR_DATA*> others;
    // The rider came down with the character and cannot be its target. Unlike for falling objects,
    // immortals are in the list.
    for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room)
        if (rch != ch && rch != ch->rider && rch->valid)
            others.push_back(rch);

    int base;
    const char* noun;
    const int target = pick_target(int(others.size()));
    if (target < int(others.size())) {
        CHAR_DATA* victim = others[unsigned(target)];
        wake(victim);
        act(ch, nullptr, victim, TO_ALL, POS_RESTING, "$c-Ti падае$yшь|т| прямо на $C-tv.");
        // A fall into the saddle ends here, without harm to either.
        if (lands_in_saddle(ch, victim)) {
            link_rider(ch, victim);
            act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-T1 вскакивае$yшь|т| в седло.");
            // The longer delay wins, so a wait already running is not shortened.
            ch->wait = std::max(ch->wait, 4);
            return;
        }
        if (random_percent() <= 60)
            knock_out(victim, ch->level);
        else
            set_daze(victim, 12);
        // The share of max_hit depends on what is hit: with 600 it is 20 on a body, 15 on water
        // and 30 on the ground, and at least 1.
        base = std::max(1, ch->max_hit / 30);
        noun = "удар||а|у||ом|е при падении с высоты";
    } else if (room->sector == SECT_WATER_SWIM || is_water(room)) {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti падае$yшь|т| прямо на воду.");
        base = std::max(1, ch->max_hit / 40);
        noun = "удар||а|у||ом|е о воду";
    } else {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti падае$yшь|т| прямо на землю.");
        base = std::max(1, ch->max_hit / 20);
        noun = "удар||а|у||ом|е о землю";
    }

    {
        // The scope supplies the noun for the damage message, so it has to live until deal_damage
        // returns.
        DamageMessageScope scope(false, noun, SEX_MALE);
        // Half to one and a half times the base: a base of 30 gives 15 to 45. The character is
        // passed as its own attacker.
        deal_damage(ch, ch, number_range(base / 2, base * 3 / 2), -1, 1, 1, 0);
    }
    // The blow may have killed the character, and then there is nobody left to daze.
    if (ch->valid && ch->position != POS_DEAD) {
        set_daze(ch, 12);
        ch->wait = std::max(ch->wait, 12);
    }
}

void fall(CHAR_DATA* ch, ROOM_INDEX_DATA* below, Marks& marks)
{
    // Kept before the move so that the rider can be brought along after it.
    CHAR_DATA* rider = ch->rider;
    if (rider) {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-T1 со всадником падае$yшь|т| вниз.");
        act(rider, nullptr, ch, TO_CHAR, POS_RESTING, "Ты на $C6 падаешь вниз.");
    } else {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-T1 падае$yшь|т| вниз.");
    }
    mark(ch, marks);
    char_to_room(ch, below);
    if (rider && rider->valid)
        char_to_room(rider, below);

    // In open air the fall goes on with the next update, so nothing is hit yet; any other sector
    // is a landing.
    if (below->sector == SECT_AIR) {
        act(ch, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$c-Ti прилетает сверху.");
        act(ch, nullptr, nullptr, TO_CHAR, POS_RESTING, "Ты продолжаешь лететь.");
        return;
    }
    land(ch);
}

void update_room(ROOM_INDEX_DATA* room, Marks& marks)
{
    ROOM_INDEX_DATA* below = room_below(room);
    const bool water = is_water(room);
    SpillGuard spill;
    {
        // Objects go first and take their sitters along. Those are then out of this room before
        // the walk over its people begins.
        OBJ_DATA* cursor;
        IteratorGuard<OBJ_DATA> walk(contents_iterators, cursor, room->contents);
        while (cursor) {
            OBJ_DATA* obj = cursor;
            cursor = obj->next_content;
            // An earlier drop in this walk may have changed the contents, so the object must still
            // lie in this room.
            if (!obj->valid || obj->in_room != room || (obj->extra_flags & OBJ_STAYS))
                continue;
            if (water && ((obj->extra_flags & OBJ_SWIMS) || (material_flags(obj) & MATERIAL_FLOATS)))
                continue;
            drop_object(obj, room, below, marks);
        }
    }
    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, room->people);
    while (cursor) {
        CHAR_DATA* ch = cursor;
        cursor = ch->next_in_room;
        // An earlier fall may have taken this one along as a rider, so its room is checked again.
        if (!ch->valid || ch->in_room != room || !may_fall(ch, water))
            continue;
        if (water)
            sink(ch, room, below, marks);
        else
            fall(ch, below, marks);
    }
}

} // namespace

void fall_update()
{
    ProfileScope scope("fall_update");
    Marks marks;
    for (int bucket = 0; bucket < ROOM_HASH_SIZE; ++bucket)
        for (ROOM_INDEX_DATA* room = room_index_bucket(bucket); room; room = room->next)
            if (takes_part(room))
                update_room(room, marks);

    // The marks come off only when all rooms are done; cleared sooner, something could fall
    // through several rooms in one update.
    for (OBJ_DATA* obj : marks.objects)
        obj->extra_flags &= ~OBJ_FELL;
    for (CHAR_DATA* ch : marks.characters)
        ch->chr_flags &= ~CHR_FELL;
}
