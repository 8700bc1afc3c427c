// Leaving a fight: flight (plain, with the tail left behind, or with a
// jump), the automatic flight at wimpy, and rescuing someone else.
#include "handlers.h"

#include <algorithm>

#include "act.h"
#include "act_move.h"
#include "act_obj.h"
#include "arguments.h"
#include "character.h"
#include "classes.h"
#include "comm.h"
#include "fight.h"
#include "fight_commands.h"
#include "fight_damage.h"
#include "fight_death.h"
#include "fight_rules.h"
#include "find.h"
#include "group.h"
#include "interp.h"
#include "keywords.h"
#include "learning.h"
#include "mem.h"
#include "necros.h"
#include "random.h"
#include "riding.h"
#include "save.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "tables.h"
#include "tracks.h"
#include "update.h"
#include "wear.h"

namespace {

// Gets characters out of fights. do_flee settles the direction and the price of the flight, passes
// candidate exits through flee_exit_usable, moves the character and lets after_flight deal with
// the arrival. check_wimpy decides whether a fighter loses heart and then issues a plain "flee"
// through the interpreter, so automatic flight obeys the same rules. do_rescue instead turns one
// of the victim's attackers against the rescuer and reports through attack_outcome.
constexpr int FLEE_LAG = 12;
constexpr int FLEE_TRIES = 6;
constexpr int TAIL_DAZE = 12;
constexpr int TAIL_PART_VNUM = 39;
constexpr int JUDGMENT_LAG = 72;
constexpr int FLEE_EXPERIENCE = 10;
constexpr int FLEE_MOVE_FLAGS =
    MOVE_MOUNT_FIRST | MOVE_NO_ESCAPE_TEST | MOVE_PAY | MOVE_KNOCK_OFF_RIDER | MOVE_HOME_TEST;
// Either flag suppresses automatic flight, and on a rescue victim it shields the victim's current
// opponent from being chosen.
constexpr int64_t HOLD_FLAGS = COMM_CRUSHAGGR | COMM_CRUSHVICT;
constexpr int64_t KEPT_ON_BODY = ITEM_NODROP | ITEM_INVENTORY | ITEM_VIS_DEATH;

// PLAIN means no direction was named; the other two need one. Only PLAIN is hampered by daze in
// do_flee.
enum class FleeMode { PLAIN, TAIL, JUMP };

// What the fleeing one leaves behind goes to whoever holds the reins.
CHAR_DATA* trophy_taker(CHAR_DATA* ch)
{
    // Null when there is no opponent, which sacrifice_tail has to allow for.
    CHAR_DATA* opponent = ch->fighting;
    if (opponent && opponent->rider)
        return opponent->rider;
    return opponent;
}

// The tail stays with the opponent so that its owner gets away; false when
// there is no tail to give.
bool sacrifice_tail(CHAR_DATA* ch)
{
    RACE_DATA* race = char_race(ch);
    if (!race || !(race->flags & RACE_TAIL)) {
        write_to_char("Ты ищешь у себя хвост, но находишь только задницу.\r\n", ch);
        return false;
    }
    // The race says whether a tail can exist, this bit whether it is there now. The sacrifice
    // clears the bit, so a second one is refused until the bit is set again.
    if (!(ch->parts & PART_TAIL)) {
        write_to_char("У тебя ещё не отрос новый хвост!\r\n", ch);
        return false;
    }
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti решил$a пожертвовать хвостом, но спастись!");
    CHAR_DATA* taker = trophy_taker(ch);
    if (OBJ_DATA* worn = worn_object(ch, WEAR_TAIL)) {
        // An object that may not change hands is only taken off; otherwise it goes to the taker
        // along with the tail.
        if ((worn->extra_flags & KEPT_ON_BODY) || !taker)
            worn->take_off(DROP_FORCED);
        else
            worn->give_to(taker);
    }
    ch->parts &= ~PART_TAIL;
    // This daze does not hinder the flight just bought, because do_flee tests daze only in PLAIN
    // mode.
    set_daze(ch, TAIL_DAZE);
    if (OBJ_DATA* tail = make_body_part(ch, TAIL_PART_VNUM)) {
        if (taker)
            tail->give_to(taker);
        else if (ch->in_room)
            tail->into_room(ch->in_room);
    }
    return true;
}

// The jump clears the way for one try; false when it did not come off.
bool jump_away(CHAR_DATA* ch)
{
    int jump;
    {
        // The daze halves the jump below, not through the skill's own rule.
        ScopedValue<int> undazed(ch->daze, 0);
        jump = get_skill(ch, gsn_flee_jump);
    }
    // Refused before the rider link, timer, lag and learning are touched, so this costs nothing.
    if (jump < 1 || is_in_game(ch)) {
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING,
            "Ты не способ$gно|ен|на|| выбрать направление бегства!");
        return false;
    }
    // Done before the roll, so even a stumble has already parted rider and mount.
    unlink_rider(ch, true);
    ch->timer = 0;
    // The real daze is back once the scope above ends. A skill of 70 becomes 35 here, and a roll
    // of 35 still succeeds.
    if (ch->daze > 0)
        jump /= 2;
    if (random_percent() > jump) {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING,
            "$c-Ti пытае$yшься|тся| сделать гигантский прыжок, но спотыкае$yшься|тся|!");
        wait_at_least(ch, FLEE_LAG);
        learn_by_use(ch, gsn_flee_jump, false, 4);
        return false;
    }
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti делае$yшь|т| гигантский прыжок, уходя из-под ударов!");
    learn_by_use(ch, gsn_flee_jump, true, 4);
    return true;
}

// What follows a flight for the one who arrived.
void after_flight(CHAR_DATA* m, ROOM_INDEX_DATA* from, int door)
{
    // The event can kill or remove the arrival, hence the test before m is used again.
    EventGreet(m, direction_names[door]);
    if (is_dead_or_invalid(m))
        return;
    {
        // Scoped to the departure line alone, so that the next message is seen from the new room.
        ViewFrom seen(m, from);
        act(m, nullptr, direction_departures[door], TO_OTHERS, POS_RESTING, "$n сбежал$a $T!");
    }
    act(m, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n спас$gлось|ся|лась|| бегством!");
    if (m->fight)
        m->fight->remove(m);
    if (m->is_pc()) {
        write_to_char("Ты спасаешься бегством!\r\n", m);
        if (!m->in_arena()) {
            // The level is halved in integers first: levels 40 and 41 both give 60, about a 60%
            // chance to lose nothing, and from level 68 (34 * 3 = 102) a thief no longer pays.
            const bool thief_keeps = has_class(m, CLASS_THIEF) && random_percent() < (m->level / 2) * 3;
            if (!thief_keeps)
                add_experience(m, -FLEE_EXPERIENCE, nullptr);
        }
        run_with_copy(m, do_look, "auto auto");
    }
    if (gsn_judgment_affect > 0 && m->is_affected(gsn_judgment_affect)) {
        write_to_char("Ты падаешь на колени, осознав всю тяжесть своих грехов!\r\n", m);
        act(m, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n падает на колени, осознав всю тяжесть своих грехов!");
        wait_at_least(m, JUDGMENT_LAG);
        // Removed once it has struck, so one affect costs the long lag a single time.
        m->remove_affect_type(gsn_judgment_affect);
    }
    spring_room_traps(m, false);
}

} // namespace

bool flee_exit_usable(CHAR_DATA* ch, EXIT_DATA* exit)
{
    // An exit leading back into the same room is no escape.
    if (!ch || !exit || !exit->to_room || exit->to_room == ch->in_room)
        return false;
    ROOM_INDEX_DATA* to = exit->to_room;
    // A closed door lets through only an ethereal character that neither rides nor is ridden, and
    // not when the door is EX_NOPASS.
    if ((exit->exit_info & EX_CLOSED) &&
        ((exit->exit_info & EX_NOPASS) || ch->mount || ch->rider || !has_ethereal_bonus(ch)))
        return false;
    if (ch->is_npc()) {
        if (to->room_flags & (ROOM_SAFE | ROOM_PC_ONLY))
            return false;
        // A mobile with a master may enter ROOM_NO_MOB rooms; safe and player-only rooms were
        // closed to it above regardless.
        if (!ch->master && (to->room_flags & ROOM_NO_MOB))
            return false;
    }
    if (ch->is_pc() && ch->pcdata && !(ch->pcdata->config & CONFIG_GUEST) && home_entry_forbidden(ch->in_room, to, ch))
        return false;
    // A charmed mobile goes only where its master may.
    CHAR_DATA* master = ch->master;
    if (ch->is_npc() && (ch->affected_by & AFF_CHARM) && master && master->pcdata &&
        !(master->pcdata->config & CONFIG_GUEST) && home_entry_forbidden(ch->in_room, to, master))
        return false;
    const bool excited = ch->is_pc() ? ch->has_adrenaline() : (master && master->has_adrenaline());
    if (excited && (to->room_flags & ROOM_SAFE))
        return false;
    return true;
}

bool do_flee(CHAR_DATA* ch, char* argument)
{
    if (!ch || charm_holds(ch, true, true))
        return false;
    if (is_dead_or_invalid(ch) || !ch->in_room)
        return false;
    // A ridden mobile does not choose for itself: the command passes to its rider.
    if (ch->is_npc() && ch->rider)
        return do_flee(ch->rider, argument);
    if (ch->comm & COMM_SHELL) {
        write_to_char("Из панциря покажись?\r\n", ch);
        return false;
    }
    if (!ch->fighting) {
        // Repairs a fighting position left over without an opponent.
        if (ch->position == POS_FIGHTING)
            ch->position = POS_STANDING;
        write_to_char("Ты не воюешь в данный момент.\r\n", ch);
        return false;
    }

    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    char how[DESCRIPTOR_DATA::COMMAND_SIZE];
    char* rest = split_first_word(argument, word);
    split_first_word(rest, how);
    int named = -1;
    FleeMode mode = FleeMode::PLAIN;
    if (word[0]) {
        named = lookup_door(ch, word, 0);
        if (named < 0) {
            write_to_char("Куда бежать?!\r\n", ch);
            return false;
        }
        RACE_DATA* race = char_race(ch);
        const bool tailed_race = race && (race->flags & RACE_TAIL);
        // Without a second word the body decides. A race with a tail gives it up if it is there;
        // if it is missing, ACT_NINJA leads to a jump, and without that flag sacrifice_tail
        // refuses with its own message. Tailless races jump.
        if (how[0] ? keyword_matches(ch, how, "tail|хвост")
                   : tailed_race && ((ch->parts & PART_TAIL) || !(ch->act & ACT_NINJA)))
            mode = FleeMode::TAIL;
        else if (!how[0] || keyword_matches(ch, how, "jump|прыжок"))
            mode = FleeMode::JUMP;
        else {
            write_to_char("Как бежать?!\r\n", ch);
            return false;
        }
        // The price is paid before the exit is examined: if the named way proves unusable, the
        // flight fails with the tail already gone.
        if (mode == FleeMode::TAIL ? !sacrifice_tail(ch) : !jump_away(ch))
            return false;
    }

    ROOM_INDEX_DATA* from = ch->in_room;
    // Random doors may repeat among the six tries; a named direction gets just one.
    const int tries = named < 0 ? FLEE_TRIES : 1;
    for (int attempt = 0; attempt < tries; ++attempt) {
        const int door = named < 0 ? random_door() : named;
        EXIT_DATA* exit = from->exit[door];
        // A dazed character gets through this test one time in nine, and a failure uses up the
        // try. All six are lost with probability (8/9)^6, so daze alone stops about half of such
        // flights.
        if (mode == FleeMode::PLAIN && ch->daze > 0 && !(uint64_t(ch->affected_by) & AFF_ANESTHESIA) &&
            number_range(0, 8) != 0)
            continue;
        if (!flee_exit_usable(ch, exit))
            continue;
        // A script that answers true stops the flight, with the lag but without the failure
        // message.
        if (EventExit(ch, direction_names[door])) {
            wait_at_least(ch, FLEE_LAG);
            return false;
        }
        CHAR_DATA* arrived;
        {
            // The direction is set only for the duration of the move and restored when the scope
            // ends.
            ScopedValue<int> direction(current_direction, door);
            arrived = move_char(ch, exit->to_room, FLEE_MOVE_FLAGS, nullptr);
        }
        // A failed move ends the search: no further doors are tried, and the code below reports
        // the failure.
        if (!arrived)
            break;
        after_flight(arrived, from, door);
        return false;
    }
    // The attempt itself may have killed the character, so this comes before the lag and the
    // messages.
    if (is_dead_or_invalid(ch))
        return false;
    wait_at_least(ch, FLEE_LAG);
    write_to_char("КОШМАР! Тебе некуда бежать!!!\r\n", ch);
    act(ch, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n пытается сбежать, но у н$s не получается!");
    return false;
}

// True only if the character ended up in another room; a failed flight gives false.
bool check_wimpy(CHAR_DATA* ch)
{
    if (!ch || !ch->fighting || ch->wait > 0 || (ch->comm & HOLD_FLAGS))
        return false;
    bool flees = false;
    if (ch->is_pc()) {
        // Integer percent against the wimpy threshold: 45 of 200 is 22 and flees at wimpy 25,
        // while 50 of 200 is exactly 25 and stays.
        flees = ch->hit > 0 && ch->max_hit > 0 && ch->hit * 100 / ch->max_hit < ch->wimpy;
    } else {
        CHAR_DATA* master = ch->master;
        // A negative value makes a mobile flee whenever it is checked, whatever its health.
        if (ch->wimpy < 0)
            flees = true;
        else if ((ch->act & ACT_WIMPY) && ch->hit < ch->max_hit / 5)
            flees = true;
        else if ((uint64_t(ch->affected_by) & AFF_CHARM) && master && master->in_room != ch->in_room)
            flees = true;
        else if (master && master->pet == ch && master->is_morphed())
            flees = true;
        else if (!master && ch->fighting->is_npc() && !ch->fighting->master) {
            // A thinking mobile that does not seek fights gives up a fight
            // among beasts more readily.
            const bool sentient = ch->form_flags & FORM_SENTIENT;
            const bool aggressive = ch->act & ACT_AGGRESSIVE;
            flees = random_percent() < (sentient && !aggressive ? 30 : 7);
        }
    }
    if (!flees)
        return false;
    ROOM_INDEX_DATA* was = ch->in_room;
    {
        // Cleared while the command runs, so that the flight does not count as a master's order.
        ScopedValue<CHAR_DATA*> nobody_ordered(ordering_master, nullptr);
        char line[] = "flee";
        interpret(ch, line, true);
    }
    // Drops the lag that the flight has just added. No earlier lag is lost, because a character
    // with wait above zero was turned away at the start.
    ch->wait = 0;
    return ch->in_room != was;
}

bool do_rescue(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    attack_outcome = 3;
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Спасти (rescue) кого?\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_room(ch, word, FIND_TELL, '4');
    if (!victim)
        return false;

    // The last test of the chain guarantees that victim->fighting is not null, which the choice of
    // a foe below relies on. Refusals about a mount or rider go to whoever refusal_recipient
    // names.
    const char* refusal = nullptr;
    CHAR_DATA* told = ch;
    if (victim == ch) {
        refusal = "Как насчёт того, чтобы просто убежать?\r\n";
    } else if (ch->mount == victim) {
        refusal = "Нельзя спасать того, на ком едешь.\r\n";
        told = refusal_recipient(ch);
    } else if (ch->rider == victim) {
        refusal = "Нельзя спасать того, кого везёшь.\r\n";
        told = refusal_recipient(ch);
    } else if (ch->groups_fighting(victim)) {
        refusal = "Это же враг!\r\n";
    } else if (!victim->fighting) {
        refusal = "Чего спасать, если и драки-то нет?\r\n";
    }
    if (refusal) {
        write_to_char(refusal, told);
        attack_outcome = 2;
        return false;
    }

    // Two locked in a grip are left to each other.
    CHAR_DATA* gripped = (victim->comm & HOLD_FLAGS) ? victim->fighting : nullptr;
    // Preference runs from the victim's own opponent if it fights back, through the rescuer's
    // opponent, to anyone in the room attacking the victim. The last resort is the victim's
    // opponent even if it is not striking back. A gripping opponent is passed over until that last
    // resort.
    CHAR_DATA* foe = nullptr;
    if (victim->fighting->fighting == victim && !gripped) {
        foe = victim->fighting;
    } else if (ch->fighting && ch->fighting->fighting == victim && ch->fighting != gripped) {
        foe = ch->fighting;
    } else {
        for (CHAR_DATA* rch = ch->in_room->people; rch && !foe; rch = rch->next_in_room)
            if (rch->fighting == victim && rch != gripped)
                foe = rch;
        if (!foe)
            foe = victim->fighting;
    }
    // True only when the last resort was the gripping opponent; foe is never null here, so a null
    // gripped cannot match.
    if (foe == gripped) {
        write_to_char("Не мешай им обниматься.\r\n", ch);
        attack_outcome = 2;
        return false;
    }
    // The rescuer is about to become the foe's opponent, so the rescue must pass the rules for an
    // attack.
    if (attack_forbidden(ch, foe, 0))
        return false;
    if (foe->is_npc() && !in_same_group(ch, victim)) {
        write_to_char("Вороватое убийство не разрешено.\r\n", ch);
        attack_outcome = 2;
        return false;
    }

    wait_at_least(ch, skill_table[gsn_rescue].beats);
    // The lag is charged before this roll, whatever the result. Skill 75 succeeds on a roll of 75
    // and fails on 76.
    if (get_skill(ch, gsn_rescue) < random_percent()) {
        act(ch, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "Тебе не удалось спасти $C4.");
        act(ch, nullptr, victim, TO_VICT, POS_RESTING, "$c3 не удалось спасти тебя.");
        act(ch, nullptr, victim, TO_OTHERS, POS_RESTING, "$c3 не удалось спасти $C4!");
        write_to_char("\r\n", ch);
        learn_by_use(ch, gsn_rescue, false, 1);
        attack_outcome = 1;
        return false;
    }
    attack_outcome = 0;
    act(ch, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "Ты спасаешь $C4!");
    act(ch, nullptr, victim, TO_VICT, POS_RESTING, "$n спасает тебя!");
    act(ch, nullptr, victim, TO_OTHERS, POS_RESTING, "$n спасает $C4!");
    learn_by_use(ch, gsn_rescue, true, 1);
    // Holds on both sides are released before the foe is turned to its new opponent.
    release_hold(foe, true, true);
    release_hold(victim, true, true);
    switch_opponent(foe, ch);
    // Checked after the switch, when the foe no longer counts as the victim's attacker. A victim
    // nobody else attacks stops fighting, unless it is a player with CONFIG_AUTOASSIST.
    const bool keeps_fighting = victim->is_pc() && victim->pcdata && (victim->pcdata->config & CONFIG_AUTOASSIST);
    if (!find_attacker(victim) && !keeps_fighting)
        cease_fighting(victim);
    if (foe->undead)
        undead_report_attacked(ch, foe, gsn_rescue);
    return false;
}
