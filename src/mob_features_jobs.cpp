// The trades of mobiles: carrion eaters, janitors, executioners, city
// guards, pickpockets and robbers.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "act.h"
#include "act_obj.h"
#include "fight.h"
#include "fight_blows.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "mem.h"
#include "mob_features_classes.h"
#include "objects.h"
#include "random.h"
#include "script_events.h"
#include "visibility.h"

namespace {

// Positions are ordered, so this one comparison shuts out sleeping and every state below it.
bool awake(const CHAR_DATA* ch) { return ch->position > POS_SLEEPING; }

// Charm is read from the affect bit here, while the casting features' own test goes by whether the
// mobile has a master.
bool charmed(const CHAR_DATA* ch) { return (uint64_t(ch->affected_by) & AFF_CHARM) != 0; }

bool blind(const CHAR_DATA* ch) { return (uint64_t(ch->affected_by) & AFF_BLIND) != 0; }

// Reads in_room without a null check, so each act() that reaches it must first have returned for a
// mobile outside any room.
bool room_flagged(const CHAR_DATA* ch, int64_t flag) { return (ch->in_room->room_flags & flag) != 0; }

// A connection in the playing state, not one still in its login dialogue.
bool plays_now(const CHAR_DATA* ch) { return ch->desc && !ch->desc->nanny; }

bool damned(const CHAR_DATA* ch) { return ch->is_pc() && ch->pcdata && ch->pcdata->is_damned(); }

// A mobile's corpse counts only while value[0] is -1. A player's corpse must also be empty, so
// eating it cannot scatter belongings.
bool carrion(const CHAR_DATA* eater, const OBJ_DATA* obj)
{
    if (obj->item_type == ITEM_CORPSE_NPC)
        return obj->value[0] == -1;
    // Only the law cleans up after those who died in its streets.
    return obj->item_type == ITEM_CORPSE_PC && !obj->contains && room_flagged(eater, ROOM_LAW);
}

// One of the three is enough: a drink container counts whatever it costs, and anything else goes
// at cost 9 but stays at 10.
bool rubbish(const OBJ_DATA* obj)
{
    return obj->item_type == ITEM_TRASH || obj->item_type == ITEM_DRINK_CON || obj->cost < 10;
}

// The commands take a writable line; the name is only their argument.
void command_on(bool (*command)(CHAR_DATA*, char*), CHAR_DATA* ch, const char* text)
{
    // A local copy lets the command cut up its line without touching a character's name or a
    // literal. Text that is too long is truncated, and null becomes an empty argument.
    char line[DESCRIPTOR_DATA::COMMAND_SIZE];
    snprintf(line, sizeof line, "%s", text ? text : "");
    command(ch, line);
}

// Takes the share of the coins: the percentage is a second draw when the
// first falls below half the level, else half the level.
int stolen_amount(int coins, int level, int cap)
{
    // At level 30 half is 15: a first draw of 1 to 14 leads to a second draw of 1 to 20 percent,
    // and 15 or more gives 15 percent. At level 1 half is 0, so nothing is taken.
    const int half = level / 2;
    const int percent = number_range(1, 20) < half ? number_range(1, 20) : half;
    // Multiplying in 64 bits before dividing keeps large purses from overflowing. The result
    // rounds down: 200 coins at 15 percent give 30, 99 coins at 1 percent give none.
    const int64_t amount = int64_t(std::max(coins, 0)) * percent / 100;
    // The cap is raised to at least 0 because std::clamp requires its lower bound not to exceed
    // the upper.
    return int(std::clamp<int64_t>(amount, 0, std::max(cap, 0)));
}

// The guard's target among players fighting players it sees: the starter
// of the last such fight that has one, else one of them at random.
CHAR_DATA* brawl_target(CHAR_DATA* guard)
{
    Vector<CHAR_DATA*> brawlers;
    CHAR_DATA* starter = nullptr;
    for (CHAR_DATA* rch = guard->in_room->people; rch; rch = rch->next_in_room) {
        CHAR_DATA* opponent = rch->fighting;
        // Both sides must be players, so somebody fighting a mobile is passed over, as is a
        // fighter the guard cannot see.
        if (!rch->is_pc() || !rch->fight || !opponent || !opponent->is_pc() || opponent == guard ||
            !can_see_char(guard, rch))
            continue;
        brawlers.push_back(rch);
        if (rch->fight->starter)
            starter = rch->fight->starter;
    }
    // The starter is returned without a test of sight or room; the caller compares rooms before it
    // attacks.
    if (starter)
        return starter;
    if (brawlers.empty())
        return nullptr;
    // number_range includes both ends, hence the minus one; the empty case has to return earlier
    // or the range would be 0 to -1.
    return brawlers[size_t(number_range(0, int(brawlers.size()) - 1))];
}

// Cuts the opponent's purse: a tenth of its gold changes hands.
void cut_purse(CHAR_DATA* robber, CHAR_DATA* victim)
{
    act(robber, nullptr, victim, TO_VICT, POS_RESTING, "$n разодрал твой кошелёк, и золото рассыпалось!");
    act(robber, nullptr, victim, TO_CHAR, POS_RESTING, "Ты разрезал кошелёк $Cr и подобрал рассыпавшееся золото.");
    act(robber, nullptr, victim, TO_OTHERS, POS_RESTING, "$Cd разрезали кошелёк!");
    // Integer division: 57 gold loses 5, and 9 or less loses nothing although the messages have
    // already been shown.
    const int gold = victim->gold / 10;
    victim->gold -= gold;
    robber->gold += gold;
    feature_wait(robber);
}

} // namespace

void FEATURE_fido::act(CHAR_DATA* mobile) const
{
    if (!mobile->in_room || !awake(mobile) || blind(mobile))
        return;
    // At most one corpse goes in a call. Returning straight after the destruction also means
    // next_content is never read from a destroyed object.
    for (OBJ_DATA* obj = mobile->in_room->contents; obj; obj = obj->next_content) {
        if (!carrion(mobile, obj))
            continue;
        ::act(mobile, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n с жадностью пожирает труп.");
        {
            // The bones go, what the dead carried stays on the floor.
            SpillGuard spill;
            destroy_obj_keep_contents(obj);
        }
        feature_wait(mobile);
        return;
    }
}

void FEATURE_janitor::act(CHAR_DATA* mobile) const
{
    if (!mobile->in_room || !awake(mobile) || charmed(mobile) || mobile->undead)
        return;
    ROOM_INDEX_DATA* room = mobile->in_room;
    OBJ_DATA* cursor;
    // The guard registers the cursor, so if a script removes the object it points to, the cursor
    // is moved on instead of dangling.
    IteratorGuard<OBJ_DATA> walk(contents_iterators, cursor, room->contents);
    while (cursor) {
        OBJ_DATA* obj = cursor;
        // Step on before the event runs, because obj may be gone or lying elsewhere afterwards.
        cursor = obj->next_content;
        if (!(obj->wear_flags & ITEM_TAKE) || !rubbish(obj) || can_get_obj(mobile, obj, nullptr, false))
            continue;
        // Only what the janitor would really take hears of it, so a script
        // never answers a reach that does not come.
        const bool refused = ObjEvent("GET", obj, mobile);
        // The script may have destroyed or moved the janitor, which ends the whole walk; a
        // refused, destroyed or moved object only sends it to the next one.
        if (!mobile->valid || mobile->in_room != room)
            return;
        if (refused || !obj->valid || obj->in_room != room)
            continue;
        ::act(mobile, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n подбирает мусор.");
        obj->give_to(mobile);
        return;
    }
}

void FEATURE_executioner::act(CHAR_DATA* mobile) const
{
    if (!mobile->in_room || !awake(mobile) || mobile->fighting)
        return;
    CHAR_DATA* victim = nullptr;
    // The scan stops at the first match. A damned player without a playing connection is left
    // alone.
    for (CHAR_DATA* rch = mobile->in_room->people; rch && !victim; rch = rch->next_in_room)
        if (rch->is_pc() && plays_now(rch) && damned(rch))
            victim = rch;
    if (!victim)
        return;
    char text[DESCRIPTOR_DATA::COMMAND_SIZE];
    snprintf(text, sizeof text, "{W%s{R - убийца!  ПУСТЬ ВОСТОРЖЕСТВУЕТ СПРАВЕДЛИВОСТЬ!  ЖАЖДУ КРОООВИ!!!",
             victim->name ? victim->name : "");
    do_shout(mobile, text);
    // The shout runs a whole command, so both records and their rooms are checked again before the
    // blow.
    if (mobile->valid && victim->valid && mobile->in_room == victim->in_room)
        attack_char(mobile, victim);
}

void FEATURE_guard::act(CHAR_DATA* mobile) const
{
    if (!mobile->in_room || charmed(mobile) || mobile->undead)
        return;
    // A guard led out of its prototype's area does nothing; one without a prototype or home area
    // skips this test.
    if (mobile->prototype && mobile->prototype->area && mobile->in_room->area != mobile->prototype->area)
        return;
    if (mobile->position < POS_RESTING || mobile->fighting || room_flagged(mobile, ROOM_SAFE))
        return;

    const char* cry = "{RСПАСАЙ БЕЗЗАЩИТНЫХ!!  БАНЗАЙ!!";
    CHAR_DATA* victim = brawl_target(mobile);
    if (!victim) {
        cry = "{RВон из города, нарушитель законов!";
        // No break here, so the last damned player in the list that the guard sees is chosen, and
        // only when no brawl gave a target.
        for (CHAR_DATA* rch = mobile->in_room->people; rch; rch = rch->next_in_room)
            if (damned(rch) && can_see_char(mobile, rch))
                victim = rch;
    }
    if (!victim)
        return;
    command_on(do_yell, mobile, cry);
    if (mobile->valid && victim->valid && mobile->in_room == victim->in_room)
        attack_char(mobile, victim);
}

void FEATURE_thief::act(CHAR_DATA* mobile) const
{
    if (!mobile->in_room || mobile->position != POS_STANDING || charmed(mobile) || mobile->undead)
        return;
    for (CHAR_DATA* victim = mobile->in_room->people; victim; victim = victim->next_in_room) {
        if (!victim->is_pc() || victim->level > 101)
            continue;
        // Five random bits must all be zero, so each player is tried with a chance of 1 in 32 per
        // call.
        if (random_bits(5) != 0 || room_flagged(mobile, ROOM_SAFE) || !can_see_char(mobile, victim) ||
            victim->fighting)
            continue;
        // The chance of being noticed is 1 in level + 1, so 1 in 10 at level 9. Sleepers skip the
        // roll, and being caught ends the turn with nothing taken.
        if (awake(victim) && number_range(0, mobile->level) == 0) {
            ::act(mobile, nullptr, victim, TO_VICT, POS_RESTING,
                  "Ты чувствуешь, что $n чуть не залез$gло||ла|| к тебе в кошелёк!");
            ::act(mobile, nullptr, victim, TO_OTHERS, POS_RESTING, "Ты видишь, что $n пытается обокрасть $Cr!");
            return;
        }
        const int level = mobile->level;
        // The caps grow with the square of the level: at level 10 at most 1000 gold and 2500
        // silver.
        const int gold = stolen_amount(victim->gold, level, level * level * 10);
        const int silver = stolen_amount(victim->silver, level, level * level * 25);
        victim->gold -= gold;
        mobile->gold += gold;
        victim->silver -= silver;
        mobile->silver += silver;
        return;
    }
}

void FEATURE_nasty::act(CHAR_DATA* mobile) const
{
    if (!mobile->in_room || mobile->position < POS_RESTING || mobile->wait > 0 || charmed(mobile) ||
        mobile->undead)
        return;
    if (!mobile->fighting) {
        // Only an aggressive mobile opens a fight; the others wait until they are in one.
        if (!(mobile->act & ACT_AGGRESSIVE))
            return;
        for (CHAR_DATA* victim = mobile->in_room->people; victim; victim = victim->next_in_room) {
            // A mobile of level 20 picks on players of levels 21 to 29.
            if (!victim->is_pc() || victim->level <= mobile->level || victim->level >= mobile->level + 10 ||
                victim->level >= 102)
                continue;
            command_on(do_backstab, mobile, victim->name);
            // If the backstab started no fight, an ordinary attack follows. Returning after the
            // first victim avoids reading its next_in_room once the commands have run.
            if (mobile->valid && !mobile->fighting && victim->valid)
                command_on(do_kill, mobile, victim->name);
            return;
        }
        return;
    }
    CHAR_DATA* opponent = mobile->fighting;
    // Two bits give 0 to 3: a quarter cuts the purse, a quarter flees and half do nothing special.
    // Against an opponent without gold the first case falls through, so half flee.
    switch (random_bits(2)) {
    case 0:
        if (opponent->gold > 0) {
            cut_purse(mobile, opponent);
            return;
        }
        [[fallthrough]];
    case 1:
        command_on(do_flee, mobile, "");
        return;
    default:
        return;
    }
}
