// Joining fights without a blow: the assist service that brings followers,
// mounts, grouped players and helpful mobiles into the fights of their room,
// and a mobile's change of opponent during its round.
#include "fight_commands.h"

#include <algorithm>

#include "act.h"
#include "character.h"
#include "fight.h"
#include "fight_rules.h"
#include "group.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "mem.h"
#include "mob_features.h"
#include "necros.h"
#include "periodic_standins.h"
#include "profiler.h"
#include "random.h"
#include "std/scoped_value.h"
#include "std/vector.h"
#include "visibility.h"

namespace {

constexpr int MAX_ASSIST_CANDIDATES = 30;
constexpr int SWITCH_LAG = 12;
// Nobody's level reaches this: the lowest level of a kind starts here.
constexpr int LEVEL_CEILING = 110;
// The engagement of a joiner refuses in silence.
constexpr int ENGAGE_SILENT = 2;

// A ridden fighter is attacked through its rider.
CHAR_DATA* rider_or_self(CHAR_DATA* ch)
{
    return ch->rider ? ch->rider : ch;
}

// A mobile's race is its prototype's, whatever its own record says.
const RACE_DATA* race_for_assist(const CHAR_DATA* ch)
{
    return ch->is_npc() && ch->prototype ? ch->prototype->race : ch->race;
}

bool same_prototype(const CHAR_DATA* a, const CHAR_DATA* b)
{
    return a->is_npc() && b->is_npc() && a->prototype && a->prototype == b->prototype;
}

// The joiner attacks the target as a fighter of its own would, through the
// permission rules. A target fighting elsewhere is not joined: an
// engagement across rooms would count as an attack from afar.
void join_fight(CHAR_DATA* ch, CHAR_DATA* target)
{
    if (!target || target == ch || target->in_room != ch->in_room)
        return;
    if (engage_victim(ch, target, 0, ENGAGE_SILENT, 0) != 0)
        return;
    // The engagement usually opens the fight and reports it itself.
    if (is_dead_or_invalid(ch) || is_dead_or_invalid(target) || ch->fighting)
        return;
    begin_fighting(ch, target);
    undead_report_attacked(ch, target, 0);
}

void assist_master(CHAR_DATA* ch)
{
    CHAR_DATA* master = ch->master;
    if (!master->fighting)
        return;
    if (master->pet == ch && master->is_morphed())
        return;
    ScopedValue<CHAR_DATA*> originator(ordering_master, master);
    join_fight(ch, rider_or_self(master->fighting));
}

// The group's leader first, then the first fighting fellow in the room.
CHAR_DATA* autoassist_target(CHAR_DATA* ch)
{
    GROUP* group = group_find(ch);
    if (!group)
        return nullptr;
    CHAR_DATA* leader = group->leader;
    if (leader && leader != ch && leader->fighting && leader->in_room == ch->in_room &&
        can_see_char(ch, leader->fighting))
        return leader->fighting;
    for (CHAR_DATA* rch = ch->in_room->people; rch; rch = rch->next_in_room)
        if (rch != ch && rch->fighting && in_same_group(ch, rch) && can_see_char(ch, rch->fighting))
            return rch->fighting;
    return nullptr;
}

bool mobile_sees_fights(CHAR_DATA* ch)
{
    if (affected(ch, AFF_BLIND) || !(ch->off_flags & OFF_ASSIST_MASK))
        return false;
    return !room_is_dark(ch->in_room) || affected(ch, AFF_INFRARED | AFF_DARK_VISION);
}

// A mobile joins only fights among mobiles: never against one that fights
// a player or a player's creature.
bool may_be_assisted_against(const CHAR_DATA* target)
{
    const CHAR_DATA* opponent = target->fighting;
    if (!opponent)
        return true;
    return opponent->is_npc() && (!opponent->master || opponent->master->is_npc());
}

void assist_as_mobile(CHAR_DATA* ch)
{
    if (!mobile_sees_fights(ch))
        return;
    const bool helps_all = (ch->off_flags & OFF_ASSIST_ALL) != 0;
    CHAR_DATA* candidates[MAX_ASSIST_CANDIDATES];
    int count = 0;
    int best = 0;
    for (CHAR_DATA* p = ch->in_room->people; p; p = p->next_in_room) {
        CHAR_DATA* o = p->fighting;
        if (!o || p->rider || !can_see_char(ch, o))
            continue;
        const int r1 = assist_reason(ch, p);
        const int r2 = assist_reason(ch, o);
        if (r1 == r2 && !helps_all)
            continue;
        CHAR_DATA* target = r1 > r2 ? o : p;
        const int score = std::max(r1, r2);
        if (same_prototype(ch, target) || score < best)
            continue;
        if (score > best) {
            best = score;
            count = 0;
        }
        if (count < MAX_ASSIST_CANDIDATES && may_be_assisted_against(target))
            candidates[count++] = target;
    }
    if (count == 0 || best <= 0)
        return;
    CHAR_DATA* target = rider_or_self(candidates[number_range(0, count - 1)]);
    char nothing[1] = "";
    do_stand(ch, nothing);
    char cry[] = "вскрикивает и нападает!";
    do_emote(ch, cry);
    if (is_dead_or_invalid(ch) || is_dead_or_invalid(target))
        return;
    begin_fighting(ch, target);
}

void assist_one(CHAR_DATA* ch)
{
    if (ch->undead) {
        undead_assist(ch);
        return;
    }
    if (affected(ch, AFF_CHARM) && ch->master) {
        assist_master(ch);
        return;
    }
    if (ch->mount && ch->mount->fighting) {
        join_fight(ch, rider_or_self(ch->mount->fighting));
        return;
    }
    if (ch->is_pc()) {
        if (ch->pcdata && (ch->pcdata->config & CONFIG_AUTOASSIST))
            join_fight(ch, autoassist_target(ch));
        return;
    }
    assist_as_mobile(ch);
}

bool may_join(const CHAR_DATA* ch)
{
    return ch->valid && ch->in_room && (ch->in_room->room_flags & ROOM_ASSIST_MARK) && ch->position >= POS_RESTING &&
           !ch->fighting && !affected(ch, AFF_MASQUERADE) && (!ch->rider || ch->rider->fighting);
}

// Characters m may turn to: those fighting m, m's opponent and the
// opponent's group, as far as m sees them.
bool eligible_for_switch(CHAR_DATA* m, CHAR_DATA* rch)
{
    CHAR_DATA* opponent = m->fighting;
    if (rch == m || rch == opponent)
        return false;
    return (rch->fighting == m || in_same_group(opponent, rch)) && can_see_char(m, rch);
}

bool is_weak(const CHAR_DATA* ch)
{
    return ch->hit < ch->max_hit / 5;
}

// The kinds a sentient mobile prefers, first to last.
enum SwitchKind { WEAK_PLAYERS, PLAYERS, WEAK_MOBILES, MOBILES, KIND_COUNT };

SwitchKind switch_kind(const CHAR_DATA* ch)
{
    if (ch->is_pc())
        return is_weak(ch) ? WEAK_PLAYERS : PLAYERS;
    return is_weak(ch) ? WEAK_MOBILES : MOBILES;
}

void turn_to(CHAR_DATA* m, CHAR_DATA* target)
{
    act(target, nullptr, m, TO_CHAR, POS_RESTING, "$N атакует тебя!");
    act(target, nullptr, m, TO_OTHERS, POS_RESTING, "$N атакует $c4!");
    switch_opponent(m, target);
    m->wait = std::max(m->wait, SWITCH_LAG);
}

// The k-th of the kind in room order; for the kinds ranked by level the
// walk stops at the first of the lowest level.
CHAR_DATA* pick_of_kind(CHAR_DATA* m, SwitchKind kind, int count, int lowest)
{
    const bool by_level = kind == PLAYERS || kind == MOBILES;
    const int k = number_range(1, count);
    int seen = 0;
    for (CHAR_DATA* rch = m->in_room->people; rch; rch = rch->next_in_room) {
        if (!eligible_for_switch(m, rch) || switch_kind(rch) != kind)
            continue;
        if (++seen == k || (by_level && rch->level == lowest))
            return rch;
    }
    return nullptr;
}

void switch_sentient(CHAR_DATA* m)
{
    CHAR_DATA* o = m->fighting;
    int counts[KIND_COUNT] = {};
    int lowest[KIND_COUNT] = {LEVEL_CEILING, LEVEL_CEILING, LEVEL_CEILING, LEVEL_CEILING};
    for (CHAR_DATA* rch = m->in_room->people; rch; rch = rch->next_in_room) {
        if (!eligible_for_switch(m, rch))
            continue;
        const SwitchKind kind = switch_kind(rch);
        ++counts[kind];
        lowest[kind] = std::min(lowest[kind], rch->level);
    }
    int kind = 0;
    while (kind < KIND_COUNT && counts[kind] == 0)
        ++kind;
    bool switches = false;
    switch (kind) {
    case WEAK_PLAYERS: switches = !(o->is_pc() && is_weak(o)); break;
    case PLAYERS: switches = o->is_npc() || lowest[PLAYERS] < o->level; break;
    case WEAK_MOBILES:
    case MOBILES: switches = o->is_npc() && !is_weak(o); break;
    default: return;
    }
    if (!switches)
        return;
    if (CHAR_DATA* target = pick_of_kind(m, SwitchKind(kind), counts[kind], lowest[kind]))
        turn_to(m, target);
}

void switch_plain(CHAR_DATA* m)
{
    if (is_on_ground(m))
        return;
    Vector<CHAR_DATA*> eligible;
    for (CHAR_DATA* rch = m->in_room->people; rch; rch = rch->next_in_room)
        if (eligible_for_switch(m, rch))
            eligible.push_back(rch);
    if (!eligible.empty())
        turn_to(m, eligible[size_t(number_range(0, int(eligible.size()) - 1))]);
}

} // namespace

void assist_update()
{
    ProfileScope scope("assist_update");
    Vector<ROOM_INDEX_DATA*> marked;
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next) {
        ROOM_INDEX_DATA* room = ch->in_room;
        if (ch->valid && ch->fighting && room && !(room->room_flags & ROOM_ASSIST_MARK)) {
            room->room_flags |= ROOM_ASSIST_MARK;
            marked.push_back(room);
        }
    }
    if (marked.empty())
        return;
    {
        // Joining a fight runs scripts, which may take anyone out of the world.
        CHAR_DATA* cursor;
        IteratorGuard<CHAR_DATA> guard(character_iterators, cursor, char_list);
        while (cursor) {
            CHAR_DATA* ch = cursor;
            cursor = ch->next;
            if (may_join(ch))
                assist_one(ch);
        }
    }
    for (ROOM_INDEX_DATA* room : marked)
        room->room_flags &= ~ROOM_ASSIST_MARK;
}

int assist_reason(CHAR_DATA* mobile, CHAR_DATA* other)
{
    if (!mobile || !other)
        return 0;
    const int level = mobile->attacker_level;
    if (other->level + level_gap(other->level, level) < level && !mobile->remembers(other))
        return 0;
    GameManager& games = GameManager::instance();
    if (mobile->prototype && games.game_of_mob_index(mobile->prototype) && !games.game_of_char(other))
        return 0;
    const int64_t flags = mobile->off_flags;
    const bool all = (flags & OFF_ASSIST_ALL) != 0;
    if ((all || (flags & OFF_ASSIST_VNUM)) && same_prototype(mobile, other))
        return 8;
    if ((flags & OFF_ASSIST_GUARD) && other->has_feature(&feature_guard))
        return 7;
    if ((all || (flags & OFF_ASSIST_ALIGN)) && mobile->same_alignment(other))
        return 6;
    const RACE_DATA* race = race_for_assist(mobile);
    if ((all || (flags & OFF_ASSIST_RACE)) && race && race == race_for_assist(other))
        return 5;
    if ((flags & OFF_ASSIST_PLAYERS) && other->is_pc())
        return 4;
    return all ? 1 : 0;
}

bool can_switch_target(CHAR_DATA* mobile, CHAR_DATA* victim)
{
    if (!mobile || !victim || !(mobile->off_flags & OFF_SWITCH_TARGET) || !mobile->fighting || mobile->master ||
        mobile->rider || !mobile->in_room || mobile->in_room != victim->in_room)
        return false;
    for (CHAR_DATA* rch = mobile->in_room->people; rch; rch = rch->next_in_room)
        if (eligible_for_switch(mobile, rch))
            return true;
    return false;
}

void mob_switch_target(CHAR_DATA* mobile)
{
    if (!mobile || !(mobile->off_flags & OFF_SWITCH_TARGET) || !mobile->fighting || !mobile->in_room)
        return;
    if (random_percent() < 50)
        return;
    if (mobile->form_flags & FORM_SENTIENT)
        switch_sentient(mobile);
    else
        switch_plain(mobile);
}
