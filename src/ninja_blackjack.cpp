// blackjack: a ninja knocks the victim out with a club on the head.
#include "handlers.h"
#include "ninja.h"

#include <algorithm>

#include "act.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "find.h"
#include "knight.h"
#include "learning.h"
#include "mem.h"
#include "position.h"
#include "random.h"
#include "resist.h"
#include "riding.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "visibility.h"
#include "wear.h"

namespace {

// Lets a character with a mace strike a victim on the head and perhaps leave it unconscious.
// do_blackjack first refuses whatever makes the attempt impossible, then engages the victim and
// strikes. Only a blow that really hurts goes on to the roll of knock_out_chance, and a good roll
// ends in knock_out. The shared attack_outcome is 3 during the refusals, 0 once the attack is
// under way, and 1 when the victim saw it coming or stayed conscious. The command returns false on
// every path.
constexpr int BLACKJACK_WAIT = 24;
// A victim already in a fight sees the club coming but for one blow in ten.
constexpr int FIGHTING_VICTIM_CHANCE = 11;
constexpr int HEADACHE_TICKS = 5;

// The knock-out chance against the victim; reach as reach_compare gave it.
int knock_out_chance(CHAR_DATA* ch, CHAR_DATA* victim, int skill, int reach)
{
    // The attacker's present strength is set against the victim's permanent strength plus 4, and
    // counts for -25 to +10 after the clamp. Strength 20 against 18 gives -2, so -10. With equal
    // sizes, skill 75 and levels 40 against 45 the chance is 75 + 40 - 10 - 45 = 60, or 40 when
    // the reach is -1.
    const int strength = current_stat(ch, STAT_STR) - (victim->perm_stat[STAT_STR] + 4);
    int chance = (ch->size - victim->size) * 10 + skill + ch->level + 5 * std::clamp(strength, -5, 2) - victim->level;
    // do_blackjack has already refused anything below -1, so this is the only shortfall in reach
    // that gets here.
    if (reach == -1)
        chance -= 20;
    return chance;
}

void knock_out(CHAR_DATA* ch, CHAR_DATA* victim)
{
    // The better the helmet, the longer the fall lasts: it rang the louder.
    const int helmet = std::max(helmet_protection(victim), 0);
    // A bare head comes as -1 and is raised to 0, so the factor never falls below 1. A roll of 10
    // with a helmet of 125 gives 10 * 1.5 = 15 seconds; fractions are cut.
    const int c = int(number_range(7, 13) * (1 + helmet / 250.0));
    cease_fighting(victim);
    // The range test relies on the sectors from swimmable water to air being numbered in a row.
    // There the victim loses consciousness without falling on its back.
    if (victim->in_room && victim->in_room->sector >= SECT_WATER_SWIM && victim->in_room->sector <= SECT_AIR)
        act(ch, nullptr, victim, TO_ALL, POS_RESTING, "$C-Ti теряе$Yшь|т| сознание!");
    else
        act(ch, nullptr, victim, TO_ALL, POS_RESTING, "$C-Ti падае$Yшь|т| без сознания навзничь!");
    inflict_daze(victim, 2 * c);
    char_add_affect_secs(victim, JOIN_STRONGER, gsn_blackjack, AFFECT_FROM_SKILL, c, ch->level,
                         {{APPLY_POSITION, POS_STUNNED}});
    if (!(uint64_t(victim->affected_by) & AFF_ANESTHESIA))
        headache_char(victim, AFFECT_FROM_SKILL, HEADACHE_TICKS, ch->level);
    if (victim->rider)
        keep_in_saddle(victim, 0, 0, true);
}

} // namespace

bool do_blackjack(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    attack_outcome = 3;
    if (uint64_t(ch->affected_by) & AFF_MASQUERADE) {
        write_to_char("Сначала надо покинуть укрытие.\r\n", ch);
        return false;
    }
    const int skill = get_skill(ch, gsn_blackjack);
    if (skill <= 0) {
        write_to_char("Ты не умеешь оглушать.\r\n", ch);
        return false;
    }
    if (weapon_class_of(worn_object(ch, WEAR_WIELD)) != WEAPON_CLASS_MACE) {
        write_to_char("Возьми в руки дубину (mace).\r\n", ch);
        return false;
    }
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Кого надо сделать умнее?\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_room(ch, word, FIND_TELL, '4');
    if (!victim)
        return false;
    // Positions are ordered numbers, so this also turns away the ones below stunned.
    if (victim->position <= POS_STUNNED) {
        write_to_char("Жертва уже оглушена.\r\n", ch);
        return false;
    }
    if (victim->comm & COMM_SHELL) {
        write_to_char("Панцирь мешает.\r\n", ch);
        return false;
    }
    // A victim below resting cannot object, and one that is resting or higher must not see the
    // attacker. A ridden victim may be struck even when it sees.
    if (victim->position >= POS_RESTING && can_see_char(victim, ch) && !victim->rider) {
        write_to_char("Твоя жертва тебя видит.\r\n", ch);
        return false;
    }
    const int reach = reach_compare(ch, victim);
    if (reach < -1) {
        act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "Даже если ты подпрыгнешь, все равно не достанешь до $S черепа.");
        return false;
    }

    // Read before engage_victim and the blow, which may themselves start a fight; later it would
    // no longer tell whether the victim was busy beforehand.
    const bool victim_was_fighting = victim->fighting != nullptr;
    // Concealment ends only after the sight check above, so a hidden attacker still profits from
    // it there.
    strip_concealment(ch);
    if (engage_victim(ch, victim, gsn_blackjack, 0, 0) != 0)
        return false;
    attack_outcome = 0;
    act(ch, nullptr, victim, TO_ALL, POS_RESTING, "$c-Ti бье$yшь|т| $C-cv по голове!");
    wait_at_least(ch, BLACKJACK_WAIT);
    if (victim->position == POS_SLEEPING)
        victim->position = POS_STANDING;
    if (helmet_softens(ch, victim, worn_object(ch, WEAR_WIELD)))
        return false;

    // Rolls of 11 and more mean the victim noticed; only 10 and less go on to the real blow.
    if (victim_was_fighting && random_percent() >= FIGHTING_VICTIM_CHANCE) {
        attack_outcome = 1;
        deal_damage(ch, victim, 0, gsn_blackjack, DAM_BASH, DAMAGE_MESSAGES, 0);
        learn_by_use(ch, gsn_blackjack, false, 2);
        return false;
    }
    // The blow has to lower the hit points below this mark. Death or invalidity is tested first,
    // so hit is not read from a victim that is gone.
    const int hit_before = victim->hit;
    single_hit(ch, victim, gsn_blackjack, WEAR_WIELD, 0);
    if (is_dead_or_invalid(victim) || victim->hit >= hit_before) {
        learn_by_use(ch, gsn_blackjack, true, 4);
        return false;
    }
    // Done only after a blow that hurt, and before the roll, so the sleep ends whether or not the
    // victim is knocked out.
    if (uint64_t(victim->affected_by) & AFF_SLEEP)
        victim->remove_affect_type(gsn_sleep);

    // The chance is not clamped: 60 succeeds on rolls up to 60, and one below the lowest roll
    // cannot succeed. Skill and reach are the values taken before the blow.
    if (knock_out_chance(ch, victim, skill, reach) >= random_percent()) {
        learn_by_use(ch, gsn_blackjack, true, 2);
        knock_out(ch, victim);
    } else {
        attack_outcome = 1;
        write_to_char("Тебе не удалось оглушить жертву.\r\n", ch);
        learn_by_use(ch, gsn_blackjack, false, 2);
    }
    return false;
}
