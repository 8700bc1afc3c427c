// The fight registry and the combat round, and who answers for an action
// done on someone's order.
#include "fight.h"

#include <algorithm>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "fight_damage.h"
#include "fight_blows.h"
#include "fight_rules.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "mem.h"
#include "mudstate.h"
#include "necros.h"
#include "profiler.h"
#include "random.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "std/scoped_value.h"
#include "util.h"
#include "fight_commands.h"
#include "knight.h"

// Holds fights as groups of characters in one room and plays them in rounds. Membership is kept
// twice, in a fight's participants and in each character's fight pointer, while fighting names the
// one opponent it strikes; code that changes one must keep the others in step. begin_fighting()
// leads through engage_pair() into a fight, cease_fighting() and leave_fight() lead out through
// remove(), and update() plays the rounds. An emptied fight stays registered until clean_up()
// frees it, since its round may still be running. ordering_master is shared state naming who
// answers for the action under way.
CHAR_DATA* ordering_master;

// The old master and the old state of the bit are saved before the body overwrites them, so scopes
// can nest: when an inner order ends, the outer master answers again.
OrderScope::OrderScope(CHAR_DATA* master) : master_(ordering_master), bit_(mud_state & MUD_ORDERED)
{
    ordering_master = master;
    mud_state |= MUD_ORDERED;
}

OrderScope::~OrderScope()
{
    ordering_master = master_;
    // Only MUD_ORDERED goes back to its saved state; other bits of mud_state changed while the
    // order ran keep their new values.
    mud_state = (mud_state & ~MUD_ORDERED) | bit_;
}

CHAR_DATA* responsible_char(CHAR_DATA* ch)
{
    return ordering_master ? ordering_master : ch;
}

// Unlike responsible_char(), this gives null when there is nobody else to name. If M orders C, the
// result for C is M; for M himself, or with no order in force, it is null.
CHAR_DATA* taker_on_record(CHAR_DATA* ch)
{
    return ordering_master && ordering_master != ch ? ordering_master : nullptr;
}

// Read from a comm bit and not from position, so a character in POS_FIGHTING can be on the ground
// too.
bool is_on_ground(const CHAR_DATA* ch)
{
    return (ch->comm & COMM_CRUSHVICT) != 0;
}

// ---------------------------------------------------------------------------
// The fight registry and the combat round

namespace {

bool contains(const Vector<CHAR_DATA*>& list, const CHAR_DATA* ch)
{
    return std::find(list.begin(), list.end(), ch) != list.end();
}

bool is_awake(const CHAR_DATA* ch)
{
    return ch->position > POS_SLEEPING;
}

void raise_peace(CHAR_DATA* ch)
{
    if (ch->events)
        ch->events->RunChar("PEACE", ch);
}

bool counts_figures(const CHAR_DATA* ch)
{
    return ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_MATH);
}

void stand_up(CHAR_DATA* ch)
{
    char empty[] = "";
    do_stand(ch, empty);
}

// Players first, in random order among themselves, then mobiles from the
// highest level down.
void order_attackers(Vector<CHAR_DATA*>& attackers)
{
    const unsigned n = attackers.size();
    // Slot i is compared with every later slot and keeps the winner so far, so a is read afresh on
    // each inner step. Mobiles of levels 10, 30, 20 become 30, 10, 20 after the first pass and 30,
    // 20, 10 after the second. The coin toss between two players suits this fixed loop; std::sort
    // requires a comparison that does not contradict itself.
    for (unsigned i = 0; i < n; ++i) {
        for (unsigned j = i + 1; j < n; ++j) {
            CHAR_DATA* a = attackers[i];
            CHAR_DATA* b = attackers[j];
            bool swap;
            if (a->is_pc() && b->is_pc())
                swap = random_bits(1) != 0;
            else if (a->is_pc() != b->is_pc())
                swap = b->is_pc();
            else
                swap = a->level < b->level;
            if (swap)
                std::swap(attackers[i], attackers[j]);
        }
    }
}

void shuffle(Vector<CHAR_DATA*>& list)
{
    // Works from the back: with three entries, slot 2 is swapped with one of slots 0 to 2, then
    // slot 1 with one of slots 0 to 1. Lists of zero or one entry are left alone.
    for (unsigned i = list.size(); i > 1; --i)
        std::swap(list[i - 1], list[unsigned(number_range(0, int(i) - 1))]);
}

// The caller must mark what it gets before asking again, or it gets the same character forever.
// Searching from the front each time lets the list change between calls.
CHAR_DATA* first_unmarked(const Vector<CHAR_DATA*>& list)
{
    for (CHAR_DATA* ch : list)
        if (!(ch->comm & COMM_MARK))
            return ch;
    return nullptr;
}

// COMM_MARK is one scratch bit shared by validate(), first_group() and round(), so each clears it
// before use and none may rely on marks across a call to another.
void clear_marks(const Vector<CHAR_DATA*>& list)
{
    for (CHAR_DATA* ch : list)
        ch->comm &= ~COMM_MARK;
}

// Both take each other as opponent when they have none.
void fill_opponents(CHAR_DATA* a, CHAR_DATA* b)
{
    if (!a->fighting)
        a->fighting = b;
    if (!b->fighting)
        b->fighting = a;
}

} // namespace

// The class has its own new and delete so that both use the labelled global forms; the two must
// stay a pair.
void* FIGHT_DATA::operator new(size_t size)
{
    return ::operator new(size, "fight1", __LINE__);
}

void FIGHT_DATA::operator delete(void* block) noexcept
{
    ::operator delete(block, "fight1", __LINE__);
}

// Only copies the list. The members' fight pointers are set by add_fight(), which is the way to
// make a fight.
FIGHT_DATA::FIGHT_DATA(ROOM_INDEX_DATA* room, const Vector<CHAR_DATA*>& participants, CHAR_DATA* starter)
    : participants(participants), room(room), starter(starter)
{
}

FIGHT_DATA::~FIGHT_DATA()
{
    // Members still listed would otherwise keep pointers to a freed fight.
    dissolve();
}

bool FIGHT_DATA::has(const CHAR_DATA* ch) const
{
    return contains(participants, ch);
}

// Cuts the character's own links but leaves participants alone; remove() strikes it off there. The
// hold is released while fighting is still set, and PEACE comes last so that the script finds both
// links already cleared.
void FIGHT_DATA::release_member(CHAR_DATA* ch)
{
    release_hold(ch, false, false);
    ch->fighting = nullptr;
    ch->fight = nullptr;
    // A sleeper, or anyone lower, keeps its position: leaving a fight wakes nobody.
    if (is_awake(ch))
        ch->position = POS_STANDING;
    raise_peace(ch);
}

bool FIGHT_DATA::add(CHAR_DATA* newcomer, CHAR_DATA* opponent)
{
    // The opponent must already be a member and the newcomer must stand in the fight's room. An
    // emptied fight takes nobody, as it is only waiting to be freed.
    if (participants.empty() || !newcomer || !has(opponent) || newcomer->in_room != room)
        return false;
    if (has(newcomer))
        return true;
    // An opponent the newcomer already has is kept; joining only fills a gap.
    if (!newcomer->fighting)
        newcomer->fighting = opponent;
    FIGHT_DATA* other = newcomer->fight;
    if (other && other != this) {
        bool fought = false;
        // Decides between moving one and moving all. If N leaves a fight where M strikes N and K
        // strikes M, all three move; if nobody there strikes N, only N does.
        for (CHAR_DATA* ch : other->participants)
            fought = fought || ch->fighting == newcomer;
        if (fought) {
            // Those who fight the newcomer follow it: the whole fight merges.
            const Vector<CHAR_DATA*> moving = other->participants;
            // Emptied but not deleted: that fight's own round() may be on the call stack, and
            // clean_up() frees it later.
            other->participants.clear();
            other->starter = nullptr;
            for (CHAR_DATA* ch : moving) {
                participants.push_back(ch);
                ch->fight = this;
            }
            return true;
        }
        other->participants.remove_value(newcomer);
        if (other->starter == newcomer)
            other->starter = nullptr;
    }
    participants.push_back(newcomer);
    newcomer->fight = this;
    return true;
}

// Takes out the leaver, then settles everyone who was fighting it. An invalid character is only
// struck off the list and as starter; its own links are not touched.
void FIGHT_DATA::remove(CHAR_DATA* ch)
{
    if (!ch)
        return;
    if (ch->valid)
        release_member(ch);
    participants.remove_value(ch);
    if (starter == ch)
        starter = nullptr;

    // Iterates over a copy because members are struck off and PEACE scripts run on the way; has()
    // skips those already gone. Suppose A and B fight C, D fights A, and C leaves: A turns to D,
    // while B, whom nobody fights, is released.
    const Vector<CHAR_DATA*> rest = participants;
    for (CHAR_DATA* other : rest) {
        if (!other->valid || other->fighting != ch || !has(other))
            continue;
        release_hold(other, false, false);
        other->fighting = nullptr;
        // The first member found fighting it becomes the new opponent. If there is none, no link
        // points at it, so releasing it orphans nobody else and one pass is enough.
        for (CHAR_DATA* attacker : participants) {
            if (attacker->fighting == other) {
                other->fighting = attacker;
                break;
            }
        }
        if (!other->fighting) {
            // Nobody fights it either: nothing holds it here any more.
            participants.remove_value(other);
            if (starter == other)
                starter = nullptr;
            release_member(other);
        }
    }
}

void FIGHT_DATA::move_to_room(ROOM_INDEX_DATA* new_room)
{
    OutputMute mute;
    room = new_room;
    // A copy, so that changes to participants during the moves do not upset the loop.
    const Vector<CHAR_DATA*> members = participants;
    for (CHAR_DATA* ch : members) {
        if (!ch->valid)
            continue;
        if (ch->in_room != new_room)
            ch->put_in_room(new_room, false);
        CHAR_DATA* mount = ch->mount;
        if (mount && mount->valid && mount->in_room != new_room)
            mount->put_in_room(new_room, mount->fight && mount->fight != this);
    }
}

void FIGHT_DATA::dissolve()
{
    // The list is emptied before any PEACE script runs, so add() refuses a script that tries to
    // bring someone into this fight. Positions are not touched; the sweep in update() stands up
    // those left in POS_FIGHTING without an opponent.
    const Vector<CHAR_DATA*> members = participants;
    participants.clear();
    starter = nullptr;
    for (CHAR_DATA* ch : members) {
        if (!ch->valid)
            continue;
        ch->fighting = nullptr;
        if (ch->fight == this)
            ch->fight = nullptr;
        raise_peace(ch);
    }
}

// Collects everyone tied to the first participant by fighting links, followed in both directions.
// With A and B on each other, C on B, and D and E on each other, it returns A, B, C. The list must
// not be empty, and the marks stay set on the group afterwards.
Vector<CHAR_DATA*> FIGHT_DATA::first_group()
{
    clear_marks(participants);
    Vector<CHAR_DATA*> stack;
    stack.push_back(participants[0]);
    participants[0]->comm |= COMM_MARK;
    while (!stack.empty()) {
        CHAR_DATA* ch = stack[stack.size() - 1];
        stack.remove(stack.size() - 1, 1);
        for (CHAR_DATA* other : participants) {
            if (other->comm & COMM_MARK)
                continue;
            if (other == ch->fighting || other->fighting == ch) {
                other->comm |= COMM_MARK;
                stack.push_back(other);
            }
        }
    }
    Vector<CHAR_DATA*> group;
    for (CHAR_DATA* ch : participants)
        if (ch->comm & COMM_MARK)
            group.push_back(ch);
    return group;
}

// Brings the fight back to its rules: everyone is alive, in the room and has an opponent, and all
// are connected. Unfit members go first, because their going can cut a fight in two.
void FIGHT_DATA::validate()
{
    if (!participants.empty() && starter && is_dead_or_invalid(starter))
        starter = nullptr;

    clear_marks(participants);
    while (CHAR_DATA* ch = first_unmarked(participants)) {
        // Marked before the check, so each member is looked at once and the loop ends. One checked
        // earlier cannot be left without an opponent by a later removal, as remove() finds it
        // another or drops it.
        ch->comm |= COMM_MARK;
        if (ch->in_room != room || is_dead_or_invalid(ch) || !ch->fighting)
            remove(ch);
    }

    while (!participants.empty()) {
        Vector<CHAR_DATA*> group = first_group();
        // The last connected group keeps this object. In a fight of A, B, C against each other and
        // D, E apart, the first three move to a new fight and D and E stay here.
        if (group.size() == participants.size())
            break;
        for (CHAR_DATA* ch : group) {
            participants.remove_value(ch);
            if (starter == ch)
                starter = nullptr;
        }
        FIGHTS::add_fight(room, group, nullptr);
    }
}

// Lets the listed attackers act on one victim until it dies or check_wimpy() stops the blows. The
// limit counts places in the list, not blows: with 3, places 0 to 2 may strike and the rest are
// told they were hindered. A skipped attacker still uses up its place, and one with COMM_CRUSHAGGR
// acts whatever its place.
void attack_victim_in_turn(const Vector<CHAR_DATA*>& attackers, CHAR_DATA* victim, int limit,
                           Vector<CHAR_DATA*>& excluded)
{
    bool wimpy_checked = false;
    CHAR_DATA* stopped_at = nullptr;
    for (unsigned i = 0; i < attackers.size(); ++i) {
        CHAR_DATA* attacker = attackers[i];
        // Tested at each turn, not when the list was made, since earlier blows and events may have
        // killed, stunned or redirected this attacker.
        if (!attacker->valid || attacker->fighting != victim || attacker->position <= POS_STUNNED)
            continue;
        if (attacker->position != POS_FIGHTING) {
            if (attacker->affected_by & AFF_SLEEP)
                attacker->remove_affect_type(gsn_sleep);
            if (attacker->position < POS_STANDING)
                stand_up(attacker);
            attacker->position = POS_FIGHTING;
        }

        // A mobile strikes on behalf of its master.
        ScopedValue<CHAR_DATA*> originator(ordering_master, attacker->is_npc() ? attacker->master : nullptr);
        register_attack(attacker, victim);
        if (attacker->comm & COMM_CRUSHAGGR) {
            crush_round(attacker);
        } else if (int(i) < limit) {
            multi_hit(attacker, victim, -1);
        } else {
            act(attacker, nullptr, victim, TO_CHAR | TO_SELF | TO_FIGHTSPAM, POS_RESTING,
                "Тебе помешали атаковать $C-tv.");
            act(attacker, nullptr, victim, TO_VICT | TO_OTHERS | TO_FIGHTSPAM | TO_OTHERSPAM | TO_VIS_C1, POS_RESTING,
                "$cd помешали атаковать $C-tv.");
        }
        // Tested after the blows and again after EventFight(), since either can kill. Only a death
        // records the attacker in stopped_at; a stop through check_wimpy() excludes nobody.
        if (is_dead_or_invalid(victim)) {
            stopped_at = attacker;
            break;
        }
        if (!attacker->valid)
            continue;

        if (attacker->fighting == victim && victim->position == POS_FIGHTING) {
            // Asked once per call, so a victim struck by both attackers and companions may be
            // asked twice in a round.
            if (!wimpy_checked) {
                wimpy_checked = true;
                if (check_wimpy(victim))
                    break;
            }
            CHAR_DATA* owner = pet_owner(attacker);
            if (owner && owner->is_morphed() && check_wimpy(attacker))
                continue;
        }
        // Tested again because the wimpy checks may have parted the two.
        if (attacker->valid && attacker->fighting == victim) {
            EventFight(attacker, victim);
            if (is_dead_or_invalid(victim)) {
                stopped_at = attacker;
                break;
            }
        }
    }
    // Its next opponent is not struck this round, whatever it is given now.
    if (stopped_at)
        excluded.push_back(stopped_at);
}

// Takes each member in turn as victim and lets those fighting it strike. With A and B on each
// other and C on A, A is struck by B and C, B by A, and C by nobody.
void FIGHT_DATA::round()
{
    validate();
    if (!participants.empty()) {
        clear_marks(participants);
        Vector<CHAR_DATA*> excluded;
        // The list changes during the round: each next victim is looked
        // for from the front.
        while (CHAR_DATA* victim = first_unmarked(participants)) {
            victim->comm |= COMM_MARK;
            Vector<CHAR_DATA*> attackers;
            Vector<CHAR_DATA*> companions;
            for (CHAR_DATA* ch : participants) {
                // excluded is compared by address only, so an entry whose character has since died
                // does no harm.
                if (ch->fighting != victim || contains(excluded, ch))
                    continue;
                // Pets and undead queue apart with their own limit, so they do not take the places
                // of other attackers: three of those and two companions can strike one victim.
                if ((ch->act & ACT_PET) || ch->undead)
                    companions.push_back(ch);
                else
                    attackers.push_back(ch);
            }
            if (victim->position > POS_STUNNED)
                victim->position = POS_FIGHTING;
            if (is_dead_or_invalid(victim) || victim->in_room != room) {
                remove(victim);
                continue;
            }
            order_attackers(attackers);
            attack_victim_in_turn(attackers, victim, 3, excluded);
            if (is_dead_or_invalid(victim))
                continue;
            shuffle(companions);
            attack_victim_in_turn(companions, victim, 2, excluded);
            if (!is_dead_or_invalid(victim) && victim->events)
                victim->events->RunChar("HITPERCENT", victim);
        }
    }
    // Releases and scripts set off by the closing check are nobody's order, so no master answers
    // for them.
    ScopedValue<CHAR_DATA*> no_originator(ordering_master, nullptr);
    validate();
}

// ---------------------------------------------------------------------------

FIGHTS& FIGHTS::instance()
{
    static FIGHTS fights;
    return fights;
}

FIGHTS::~FIGHTS()
{
    // The program ends: the links go without a word to the scripts.
    for (FIGHT_DATA* fight : fights) {
        for (CHAR_DATA* ch : fight->participants) {
            if (ch->valid && ch->fight == fight) {
                ch->fight = nullptr;
                ch->fighting = nullptr;
            }
        }
        // Emptied before the delete, so that dissolve(), called by the destructor, finds nobody
        // and raises no PEACE.
        fight->participants.clear();
        delete fight;
    }
    fights.clear();
}

// Sets the fight pointers only. The caller must already have taken the members out of any former
// fight and sees to their opponents. An empty list makes no fight and gives null.
FIGHT_DATA* FIGHTS::add_fight(ROOM_INDEX_DATA* room, const Vector<CHAR_DATA*>& participants, CHAR_DATA* starter)
{
    if (participants.empty())
        return nullptr;
    auto* fight = new FIGHT_DATA(room, participants, starter);
    for (CHAR_DATA* ch : participants)
        ch->fight = fight;
    instance().fights.push_back(fight);
    return fight;
}

// Puts both into one fight and returns it, or null when the pair is refused. Opponents they
// already have are kept when either is in a fight.
FIGHT_DATA* FIGHTS::engage_pair(CHAR_DATA* a, CHAR_DATA* b)
{
    // Nobody is his own opponent: he would strike himself every round.
    if (!a || !b || a == b || !a->in_room || a->in_room != b->in_room)
        return nullptr;
    if (is_awake(a))
        a->position = POS_FIGHTING;
    if (is_awake(b))
        b->position = POS_FIGHTING;

    if (a->fight && a->fight == b->fight) {
        fill_opponents(a, b);
        return a->fight;
    }
    // The fight of b is tried first: when each is in a different one, a crosses over, and add()
    // brings a's whole fight along if someone there strikes a.
    if (FIGHT_DATA* fight = b->fight) {
        fight->add(a, b);
        fill_opponents(a, b);
        return fight;
    }
    if (FIGHT_DATA* fight = a->fight) {
        fight->add(b, a);
        fill_opponents(a, b);
        return fight;
    }
    Vector<CHAR_DATA*> pair;
    pair.push_back(a);
    pair.push_back(b);
    FIGHT_DATA* fight = add_fight(a->in_room, pair, a);
    // Neither was in a fight here, so any opponent still set is a leftover and is overwritten.
    a->fighting = b;
    b->fighting = a;
    return fight;
}

void FIGHTS::clean_up()
{
    // A copy, since fights are struck off the registry inside the loop.
    const Vector<FIGHT_DATA*> all = fights;
    for (FIGHT_DATA* fight : all) {
        if (!fight->participants.empty())
            continue;
        fights.remove_value(fight);
        delete fight;
    }
}

void FIGHTS::update()
{
    ProfileScope scope("FIGHTS::update");
    ScopedValue<CHAR_DATA*> no_originator(ordering_master, nullptr);

    // Fights split off by a round are appended and played in this pass too.
    for (unsigned i = 0; i < fights.size(); ++i)
        fights[i]->round();
    // The rounds of this pass are over, so freeing the emptied fights cannot pull one from under
    // its own loop.
    clean_up();

    CHAR_DATA* cursor;
    {
        IteratorGuard<CHAR_DATA> guard(character_iterators, cursor, char_list);
        while (cursor) {
            CHAR_DATA* ch = cursor;
            // Moved on before ch is handled, and registered through the guard, because what
            // follows may take characters off the list.
            cursor = ch->next;
            if (!ch->valid || !ch->in_room)
                continue;
            // Someone outside a fight must not carry an old mark: on joining one in mid-round it
            // would be passed over as a victim.
            ch->comm &= ~COMM_MARK;
            if (CHAR_DATA* opponent = ch->fighting) {
                // Opponents must share one fight, otherwise no round would ever play the link; it
                // is logged and cut.
                if (!ch->fight || !opponent->fight) {
                    log_bug("FIGHTS::update() : '%s' is fighting but without a pointer to fight", ch->name);
                    ch->fighting = nullptr;
                } else if (ch->fight != opponent->fight) {
                    log_bug("FIGHTS::update() : '%s' is fighting with an invalid char", ch->name);
                    ch->fighting = nullptr;
                }
            }
            if (ch->position == POS_DEAD) {
                ch->position = POS_RESTING;
            } else if (ch->position == POS_SLEEPING && (ch->affected_by & AFF_SLEEP) &&
                       (ch->affected_by & AFF_CRYSTAL_MIND)) {
                ch->remove_affect_type(gsn_sleep);
                stand_up(ch);
            }
            // Catches those whose fight was dissolved or whose link was cut just above.
            if (ch->position == POS_FIGHTING && !ch->fighting)
                ch->position = POS_STANDING;
        }
    }

    // The spells kept going in a room last as long as the fight goes on
    // around them: a round is 3 seconds.
    for (AREA_DATA* area = area_first; area; area = area->next) {
        // Sustained spells in areas without players do not run down here.
        if (area->player_count == 0)
            continue;
        for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
            if (room->people)
                sustained_spells_update(room->sustained_spells, 3);
    }
}

// ---------------------------------------------------------------------------

void begin_fighting(CHAR_DATA* ch, CHAR_DATA* victim)
{
    // Someone who already has an opponent is refused; switch_opponent() clears the old one first.
    if (!ch || !victim || ch == victim || ch->fighting || !ch->in_room || ch->in_room != victim->in_room)
        return;

    // The rider of an attacked mount joins first; when it already fights,
    // its mount takes up its opponent.
    if (CHAR_DATA* rider = ch->rider; rider && engage_victim(rider, victim, 0, 2, 0) == 0) {
        if (rider->fighting) {
            victim = rider->fighting;
        } else {
            // This call comes back for ch, as the rider's mount, but by then the rider normally
            // has an opponent, so ch takes the branch above and the recursion ends. The
            // engage_pair() below then finds the pair already together.
            begin_fighting(rider, victim);
            undead_report_attacked(rider, victim, 0);
        }
    }

    ch->comm |= COMM_FIRSTHIT;
    FIGHTS::engage_pair(ch, victim);
    if (ch->position > POS_FIGHTING)
        ch->position = POS_FIGHTING;

    // A mount with an opponent of its own keeps it and is only brought into the same fight.
    if (CHAR_DATA* mount = ch->mount; mount && is_awake(mount) && engage_victim(mount, victim, 0, 2, 0) == 0) {
        if (!mount->fighting)
            begin_fighting(mount, victim);
        else
            FIGHTS::engage_pair(mount, victim);
    }

    ch->on = nullptr;
    victim->on = nullptr;
    drop_walk_path(ch->desc);
    for (CHAR_DATA* side : {ch, victim})
        if (side->is_affected(gsn_hide))
            side->remove_affect_type(gsn_hide);

    if (counts_figures(ch))
        reset_fight_stats(ch);
}

void cease_fighting(CHAR_DATA* ch)
{
    if (!ch || !ch->fighting)
        return;
    // The mount leaves first, while ch is still in the fight.
    if (CHAR_DATA* mount = ch->mount; mount && mount->fighting)
        cease_fighting(mount);
    release_hold(ch, false, false);
    // remove() gives those who fought ch another opponent or releases them, so the sweep of the
    // room below deals only with links it did not reach.
    leave_fight(ch);
    if (counts_figures(ch))
        show_damage_stats(ch);

    if (!ch->in_room)
        return;
    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> guard(room_people_iterators, cursor, ch->in_room->people);
    while (cursor) {
        CHAR_DATA* other = cursor;
        cursor = other->next_in_room;
        if (other->fighting != ch)
            continue;
        release_hold(other, false, false);
        // Only a link outside any fight can still point here.
        other->fighting = nullptr;
        if (counts_figures(other))
            show_damage_stats(other);
        if (other->position > POS_STUNNED)
            other->position = POS_STANDING;
    }
}

void leave_fight(CHAR_DATA* ch)
{
    if (!ch)
        return;
    // Inside a fight, remove() also settles the others; a link outside any fight concerns only ch.
    if (ch->fight) {
        ch->fight->remove(ch);
    } else if (ch->fighting) {
        release_hold(ch, false, false);
        ch->fighting = nullptr;
    }
}

void switch_opponent(CHAR_DATA* ch, CHAR_DATA* victim)
{
    if (!ch || !victim || ch->fighting == victim)
        return;
    // The grip is let go while the held one is still the opponent, so that
    // it gets up.
    release_hold(ch, true, false);
    // begin_fighting() refuses anyone with an opponent, so the link must go first. Rider and mount
    // are cleared too, or the rider's old opponent would replace the new victim there. The fight
    // pointers stay, so the switch happens within the fight or carries over to the victim's.
    ch->fighting = nullptr;
    if (ch->rider)
        ch->rider->fighting = nullptr;
    if (ch->mount)
        ch->mount->fighting = nullptr;
    begin_fighting(ch, victim);
}

// Goes by the opponent links of those in the room, not by fight membership, and returns the first
// match in the room's order.
CHAR_DATA* find_attacker(CHAR_DATA* ch)
{
    if (!ch || !ch->in_room)
        return nullptr;
    for (CHAR_DATA* other = ch->in_room->people; other; other = other->next_in_room)
        if (other->fighting == ch)
            return other;
    return nullptr;
}

CHAR_DATA* refresh_position(CHAR_DATA* ch)
{
    if (!ch)
        return ch;
    // With hit 0 the position becomes POS_DEAD; with hit 1, POS_INCAP becomes POS_STANDING, while
    // positions above POS_INCAP stay as they are. The argument is returned, null included.
    if (ch->hit <= 0)
        ch->position = POS_DEAD;
    else if (ch->position <= POS_INCAP)
        ch->position = POS_STANDING;
    return ch;
}
