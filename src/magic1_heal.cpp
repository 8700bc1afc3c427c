// The healing routine the healing spells, the healer and holy touch share.
#include <algorithm>

#include "act.h"
#include "comm.h"
#include "fair_battles.h"
#include "fight.h"
#include "magic.h"
#include "magic1.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "util.h"

namespace {

// Rows: fighting, standing, any other position; columns: under adrenaline,
// a recent fight, long after a fight. Rest heals best, battle worst.
constexpr double HEAL_FACTORS[3][3] = {{1.0, 1.5, 2.0}, {3.0, 4.0, 5.3}, {5.7, 6.6, 8.3}};

// Seconds after its last fight from which a character heals as at rest.
constexpr int64_t CALM_AFTER_FIGHT = 300;

int heal_position_class(const CHAR_DATA* target)
{
    if (target->position == POS_FIGHTING)
        return 0;
    return target->position == POS_STANDING ? 1 : 2;
}

int heal_adrenaline_class(const CHAR_DATA* target)
{
    if (target->has_adrenaline())
        return 0;
    if (target->last_fight_time == -1 || current_time - target->last_fight_time > CALM_AFTER_FIGHT)
        return 2;
    return 1;
}

} // namespace

void spell_heal(double amount, double minimum, CHAR_DATA* healer, CHAR_DATA* target, int source, const char* text)
{
    if (!target || !healer)
        return;
    const double factor = HEAL_FACTORS[heal_position_class(target)][heal_adrenaline_class(target)];
    const double wisdom = std::max(0.8, (current_stat(healer, STAT_WIS) - 16) * 0.035 + 0.8);
    double healed = int(wisdom * factor * amount);
    if (healer->is_pc())
        healed += healer->heal_bonus;

    if (target != healer && (target->act & ACT_KNIGHT) && target->hit < target->max_hit / 2 &&
        random_percent() < get_skill(target, gsn_fast_healing))
        healed *= 1.5;
    healed = std::max(healed, minimum);

    if (target->is_affected(gsn_blackjack))
        target->remove_spell(healer, gsn_blackjack);

    if (target->hit >= target->max_hit) {
        if (source & CAST_QUIET_FOR_OBJECTS)
            return;
        const bool ailing =
            target->affected_by & int64_t(AFF_BLIND | AFF_POISON | AFF_PLAGUE | AFF_WEAKEN | AFF_PARALYSIS);
        act(healer, nullptr, target, TO_CHAR | TO_SELF, POS_RESTING,
            ailing ? "$C-Td это не помогло." : "$C-Ti уже здоров$A, как $Gбык|бык|корова||.");
        return;
    }

    if (target->is_morphed())
        if (const FORM_ROW* form = form_row(target))
            healed *= std::max(1.0, double(form->hit));
    const int before = target->hit;
    target->hit = std::min(target->max_hit, int(target->hit + healed + 0.5));

    CHAR_DATA* responsible = healer->is_npc() && healer->master ? healer->master : healer;
    const int gained = target->hit - before;
    if (responsible != target && responsible->is_pc() && target->is_pc() && gained > 0)
        FAIR_BATTLES::add_relation(responsible, target, int(-1000LL * gained / std::max(target->max_hit, 1)));

    refresh_position(target);
    write_to_char(text, target);
    if (healer != target)
        write_to_char("Заклинание удалось.\r\n", healer);
}
