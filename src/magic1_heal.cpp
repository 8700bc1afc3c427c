// The healing routine the spells of healing share with the healer and the
// holy touch.
#include "magic1.h"

#include <algorithm>

#include "act.h"
#include "comm.h"
#include "fair_battles.h"
#include "fight.h"
#include "forms.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"

namespace {

// Healing takes best on the resting and on those long out of a fight: rows
// fighting, standing, anything else; columns under adrenaline, lately in a
// fight, long ago.
constexpr double POSITION_FACTORS[3][3] = {
    {1.0, 1.5, 2.0},
    {3.0, 4.0, 5.3},
    {5.7, 6.6, 8.3},
};

// A target whose last fight ended more than this many seconds ago heals in
// full peace.
constexpr int QUIET_AFTER_FIGHT = 300;

constexpr uint64_t AILMENTS_SHOWN = AFF_BLIND | AFF_POISON | AFF_PLAGUE | AFF_WEAKEN | AFF_PARALYSIS;

double position_factor(CHAR_DATA* target)
{
    const int p = target->position == POS_FIGHTING ? 0 : target->position == POS_STANDING ? 1 : 2;
    const int q = target->has_adrenaline() ? 0 : !target->fought_within(QUIET_AFTER_FIGHT + 1) ? 2 : 1;
    return POSITION_FACTORS[p][q];
}

double wisdom_factor(CHAR_DATA* healer) { return std::max(0.8, (current_stat(healer, STAT_WIS) - 16) * 0.035 + 0.8); }

} // namespace

void spell_heal(double amount, double minimum, CHAR_DATA* healer, CHAR_DATA* target, int source, const char* text)
{
    if (!target)
        return;
    CHAR_DATA* from = healer ? healer : target;
    double a = int(wisdom_factor(from) * position_factor(target) * amount);
    if (healer && healer->is_pc())
        a += healer->heal_bonus;
    // A knight's body helps the healing along when he is badly hurt.
    if (target != healer && (target->act & ACT_KNIGHT) && target->hit < target->max_hit / 2 &&
        random_percent() < get_skill(target, gsn_fast_healing))
        a *= 1.5;
    a = std::max(a, minimum);
    if (target->is_affected(gsn_blackjack))
        target->remove_spell(healer, gsn_blackjack);

    if (target->hit < target->max_hit) {
        if (target->is_pc() && target->is_morphed())
            if (const TRANSMUTTER_FORM* form = get_char_form(target))
                a *= std::max(1.0, form->hit);
        const int before = target->hit;
        target->hit = int(std::min<double>(target->max_hit, target->hit + a + 0.5));
        const int healed = target->hit - before;
        CHAR_DATA* responsible = healer && healer->is_npc() && healer->master ? healer->master : healer;
        if (responsible && responsible != target && responsible->is_pc() && target->is_pc() && healed > 0)
            FAIR_BATTLES::add_relation(responsible, target, -1000 * healed / std::max(target->max_hit, 1));
        refresh_position(target);
        if (text)
            write_to_char(text, target);
        if (healer && healer != target)
            write_to_char("Заклинание удалось.\r\n", healer);
        return;
    }

    if (!healer || (source & CAST_QUIET_FOR_OBJECTS))
        return;
    if (target->affected_by & int64_t(AILMENTS_SHOWN))
        act(healer, nullptr, target, TO_CHAR | TO_SELF, POS_RESTING, "$C-Td это не помогло.");
    else
        act(healer, nullptr, target, TO_CHAR | TO_SELF, POS_RESTING, "$C-Ti уже здоров$A, как $Gбык|бык|корова||.");
}
