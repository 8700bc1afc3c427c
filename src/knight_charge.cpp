// A mounted charge at a foe a few rooms away.
#include "handlers.h"

#include <algorithm>

#include "act.h"
#include "act_move.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "druid.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "iterator_stack.h"
#include "learning.h"
#include "mem.h"
#include "random.h"
#include "riding.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "tables.h"
#include "tracks.h"
#include "wear.h"

namespace {

// The ability bit of born chargers, and the healer facet that charges at
// two thirds.
constexpr int CHARGE_STEPS = 2;
// How long the gsn_charge affect stays on a foe that was struck. While it lasts, do_charge cuts
// the chance of another charge at that foe to a tenth.
constexpr int CHARGE_MARK_SECONDS = 30;
// A charge moves like a step through an exit: the mount goes first.
constexpr int CHARGE_MOVE = MOVE_STEP;

// Those left behind who follow the charger ride after it.
void followers_follow(CHAR_DATA* ch, ROOM_INDEX_DATA* from, int direction)
{
    // The cursor is moved on before the follower walks, because afterwards the follower's
    // next_in_room would belong to another room's list.
    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, from->people);
    while (cursor) {
        CHAR_DATA* follower = cursor;
        cursor = follower->next_in_room;
        // An earlier follower's move may have changed who is here, so validity and room are tested
        // again for each one.
        if (!follower->valid || follower->in_room != from || !follows_mover(follower, ch))
            continue;
        act(follower, nullptr, ch, TO_CHAR | TO_SELF, POS_RESTING, "Ты следуешь за $Gним|ним|ней||.");
        Do_move(follower, direction, 1, nullptr);
        // A follower's move can set off events that kill the charger, and the next turn of the
        // loop would still read ch.
        if (is_dead_or_invalid(ch))
            return;
    }
}

// One step toward the target; false when the charge ends here.
bool charge_step(CHAR_DATA* ch, int direction, int weapon_class)
{
    // Kept before the move: once ch has arrived, the departure text and the followers still need
    // the room it left.
    ROOM_INDEX_DATA* from = ch->in_room;
    EXIT_DATA* exit = from->exit[direction];
    ROOM_INDEX_DATA* to = exit ? exit->to_room : nullptr;
    if (!to)
        return false;
    const bool mounted = ch->mount != nullptr;
    CHAR_DATA* arrived;
    {
        // current_direction holds the charge's direction only while move_char runs; the closing
        // brace puts the former value back.
        ScopedValue<int> way(current_direction, direction);
        arrived = move_char(ch, to, CHARGE_MOVE, nullptr);
    }
    // A result other than ch, or an unchanged room, means the step failed, and the charge ends
    // before any text about leaving or arriving.
    if (arrived != ch || ch->in_room == from)
        return false;
    {
        // The charger already stands in the next room, so the departure has to be shown from the
        // room it left.
        ViewFrom seen(ch, from);
        act(ch, nullptr, direction_departures[direction], TO_OTHERS, POS_RESTING,
            "$n, разогнавшись, ускакал$a $T!");
    }
    print_to_char(ch, "{W%s{x\r\n", ch->in_room->name ? ch->in_room->name : "");
    if (weapon_class == WEAPON_CLASS_SPEAR)
        act(ch, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n прискакал$a откуда-то с копьём наперевес!");
    else if (weapon_class == WEAPON_CLASS_POLEARM)
        act(ch, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n прискакал$a откуда-то с алебардой наперевес!");
    else
        act(ch, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n прискакал$a откуда-то!");
    // A charger that set out mounted and lost its mount on arrival goes no further. One that
    // started on its own feet is not stopped by this test.
    if (spring_room_traps(ch, false) || is_dead_or_invalid(ch) || (mounted && !ch->mount))
        return false;
    followers_follow(ch, from, direction);
    return !is_dead_or_invalid(ch);
}

// Resolves the blow once both are in one room. The threshold is the chance squared over 50: 50
// gives 50, 60 gives 72, and 100 gives 200, above any percent roll.
void strike(CHAR_DATA* ch, CHAR_DATA* target, int chance)
{
    if (engage_victim(ch, target, gsn_charge, 0, 0) != 0)
        return;
    if (random_percent() >= chance * chance / 50) {
        learn_by_use(ch, gsn_charge, false, 1);
        // A miss still goes through deal_damage, with zero damage, so the usual messages are
        // shown.
        deal_damage(ch, target, 0, gsn_charge, skill_table[gsn_charge].damage_kind, DAMAGE_MESSAGES, 0);
        return;
    }
    learn_by_use(ch, gsn_charge, true, 1);
    const int hit_before = target->hit;
    // The mark and the saddle test below touch the target, so they are skipped when the blow fails
    // or the target does not survive it.
    if (!single_hit(ch, target, gsn_charge, WEAR_WIELD, 0) || is_dead_or_invalid(target))
        return;
    char_add_affect_secs(target, JOIN_STRONGER, gsn_charge, AFFECT_FROM_SKILL, CHARGE_MARK_SECONDS, ch->level,
                         {{APPLY_INTEGER, 1}});
    // Only a blow that really cost hit points can shake a rider, hence the comparison with the
    // value saved before it.
    if (target->mount && target->hit < hit_before)
        keep_in_saddle(target, 0, 90, true);
}

} // namespace

// Checks the charger, then the weapon, then the target, and only then sets the wait and runs. The
// result is false on every path, so it does not tell whether the blow landed.
bool do_charge(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    // Characters with OFF_CHARGE keep this 100 and skip the tests of skill, mount, indoor sector
    // and healer facet.
    int skill = 100;
    if (!(ch->off_flags & OFF_CHARGE)) {
        skill = get_skill(ch, gsn_charge);
        if (skill <= 0) {
            write_to_char("Ты не умеешь делать это.\r\n", ch);
            return false;
        }
        if (!ch->mount) {
            write_to_char("Этот удар может нанести только всадник или кентавр.\r\n", ch);
            return false;
        }
        if (ch->in_room->sector == SECT_INSIDE) {
            write_to_char("Тут негде разогнаться.\r\n", ch);
            return false;
        }
        if (ch->has_facet(FACET_HEALER, true) && !game_forbids_superclass_skills(ch))
            skill = skill * 2 / 3;
    }
    if (charm_holds(ch, true, true))
        return false;
    if ((ch->affected_by & AFF_CHARM) && ch->master && ch->master->in_room == ch->in_room)
        return false;

    OBJ_DATA* weapon = worn_object(ch, WEAR_WIELD);
    const int weapon_class = weapon_class_of(weapon);
    // Mobs and morphed players may charge with any weapon or none, and they are spared the
    // two-handed reduction too.
    if (ch->is_pc() && !ch->is_morphed()) {
        if (weapon_class != WEAPON_CLASS_SPEAR && weapon_class != WEAPON_CLASS_POLEARM) {
            write_to_char("Этот удар можно выполнить только копьём или алебардой.\r\n", ch);
            return false;
        }
        // Multiplied before dividing to keep the integer precision: 80 becomes 400 / 8 = 50.
        if (weapon->value[4] & WEAPON_TWO_HANDS)
            skill = skill * 5 / 8;
    }

    char none[] = "";
    CHAR_DATA* target = nullptr;
    if (!find_char_in_direction(ch, &target, argument ? argument : none, TARGET_MOUNTED)) {
        write_to_char("Не указано направление удара.\r\n", ch);
        return false;
    }
    if (!target)
        return false;
    if (target == ch) {
        write_to_char("Фантазия у тебя богатая.\r\n", ch);
        return false;
    }
    // Read straight after the search, which leaves the direction in this global. A negative value
    // means there is no way to run, and it must not reach the exit index in charge_step.
    const int direction = last_ranged_direction;
    if (direction < 0) {
        write_to_char("Твоя жертва слишком близко.\r\n", ch);
        return false;
    }
    if ((ch->affected_by & AFF_AGRIMONY) && !burdock_hinders_move(ch))
        return false;

    // Skill 80 with dexterity 20 gives 1600 / 23 = 69, which strike turns into a threshold of 95.
    // On a marked foe 69 drops to 6, and 36 / 50 leaves 0.
    int chance = std::min(100, skill * current_stat(ch, STAT_DEX) / 23);
    if (target->is_affected(gsn_charge))
        chance /= 10;
    // Set before the run, so a charge that ends in a trap or in empty air costs as much time as
    // one that hits.
    wait_at_least(ch, skill_table[gsn_charge].beats);
    write_to_char("Ты разгоняешься и...\r\n", ch);
    for (int step = 0; step < CHARGE_STEPS; ++step) {
        if (!charge_step(ch, direction, weapon_class))
            return false;
        // Tested after each step, so a foe one room away is struck without the second step.
        // Validity comes first because events on the way may have removed the target.
        if (target->valid && ch->in_room == target->in_room) {
            strike(ch, target, chance);
            return false;
        }
    }
    // Reached only when all steps succeeded and the target was in neither room, for example
    // because it walked off meanwhile.
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti наноси$yшь|т| удар ужасающей силы по... воздуху!");
    return false;
}
