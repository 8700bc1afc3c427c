// The healing routine the spells of healing share with the healer and the
// holy touch, and the spells that heal and refresh.
#include "magic1.h"

#include <algorithm>

#include "act.h"
#include "character.h"
#include "comm.h"
#include "cure_spells.h"
#include "fair_battles.h"
#include "fight.h"
#include "forms.h"
#include "iterator_stack.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"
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

// Read only when nothing was healed, to choose between telling the healer that the spell did not
// help and telling him that the target is already healthy.
constexpr uint64_t AILMENTS_SHOWN = AFF_BLIND | AFF_POISON | AFF_PLAGUE | AFF_WEAKEN | AFF_PARALYSIS;

// Looks up the multiplier spell_heal applies to the base amount. A target fighting under
// adrenaline gets 1.0, one standing and lately in a fight gets 4.0, and one resting long after a
// fight gets 8.3.
double position_factor(CHAR_DATA* target)
{
    const int p = target->position == POS_FIGHTING ? 0 : target->position == POS_STANDING ? 1 : 2;
    // Adrenaline is tested first, so it settles the column whatever the time since the last fight.
    const int q = target->has_adrenaline() ? 0 : !target->fought_within(QUIET_AFTER_FIGHT + 1) ? 2 : 1;
    return POSITION_FACTORS[p][q];
}

// Wisdom of 16 or less gives the floor of 0.8, and each point above adds 0.035: 20 gives 0.94, 25
// gives 1.115.
double wisdom_factor(CHAR_DATA* healer) { return std::max(0.8, (current_stat(healer, STAT_WIS) - 16) * 0.035 + 0.8); }

} // namespace

// Scales the amount by wisdom and position, adds the bonuses, then either raises the target's hit
// points or, when they are already full, only tells the healer why nothing happened. The blackjack
// affect is lifted in both cases. The healer may be null; then there is no bonus, no relation
// change and no message to him. For example, an amount of 10 from a healer with wisdom 20 on a
// standing target long out of a fight is 0.94 * 5.3 * 10, cut to 49.
void spell_heal(double amount, double minimum, CHAR_DATA* healer, CHAR_DATA* target, int source, const char* text)
{
    if (!target)
        return;
    // Without a healer the target's own wisdom sets the factor.
    CHAR_DATA* from = healer ? healer : target;
    double a = int(wisdom_factor(from) * position_factor(target) * amount);
    if (healer && healer->is_pc())
        a += healer->heal_bonus;
    // A knight's body helps the healing along when he is badly hurt.
    if (target != healer && (target->act & ACT_KNIGHT) && target->hit < target->max_hit / 2 &&
        random_percent() < get_skill(target, gsn_fast_healing))
        a *= 1.5;
    // The floor comes after the player's bonus and the knight's factor but before the factor of a
    // morphed form, so a form can still raise the minimum.
    a = std::max(a, minimum);
    if (target->is_affected(gsn_blackjack))
        target->remove_spell(healer, gsn_blackjack);

    // This branch ends in a return, so everything after it deals only with a target at full hit
    // points.
    if (target->hit < target->max_hit) {
        if (target->is_pc() && target->is_morphed())
            if (const TRANSMUTTER_FORM* form = get_char_form(target))
                a *= std::max(1.0, form->hit);
        // Kept so that only points really restored are counted: a target at 90 of 100 given 49
        // ends at 100, and healed is 10.
        const int before = target->hit;
        // The cap is applied while the sum is still a double, so an oversized amount is cut before
        // the conversion to int. Adding 0.5 rounds to the nearest point: 40 + 12.6 + 0.5 becomes
        // 53.
        target->hit = int(std::min<double>(target->max_hit, target->hit + a + 0.5));
        const int healed = target->hit - before;
        // Healing done by a creature with a master is put down to the master.
        CHAR_DATA* responsible = healer && healer->is_npc() && healer->master ? healer->master : healer;
        // Only healing between two different players changes their relation, by thousandths of the
        // target's maximum: 50 points restored out of 200 give -250.
        if (responsible && responsible != target && responsible->is_pc() && target->is_pc() && healed > 0)
            FAIR_BATTLES::add_relation(responsible, target, -1000 * healed / std::max(target->max_hit, 1));
        refresh_position(target);
        if (text)
            write_to_char(text, target);
        // One who heals himself gets just the spell's own text.
        if (healer && healer != target)
            write_to_char("Заклинание удалось.\r\n", healer);
        return;
    }

    // The quiet flag silences only these explanations; the messages of a successful healing above
    // do not look at it.
    if (!healer || (source & CAST_QUIET_FOR_OBJECTS))
        return;
    if (target->affected_by & int64_t(AILMENTS_SHOWN))
        act(healer, nullptr, target, TO_CHAR | TO_SELF, POS_RESTING, "$C-Td это не помогло.");
    else
        act(healer, nullptr, target, TO_CHAR | TO_SELF, POS_RESTING, "$C-Ti уже здоров$A, как $Gбык|бык|корова||.");
}

// ---------------------------------------------------------------------------
// The healing spells

namespace {

// The level of the cast times per_level is the amount before wisdom and position are counted;
// minimum is the floor for the scaled result.
struct HealRow {
    double per_level;
    double minimum;
    const char* text;
};

// The floor matters at low levels: at level 5 the amount is 1, which wisdom 16 and a fighting
// target without adrenaline (1.5) turn into 1, and the minimum lifts it to 10.
constexpr HealRow CURE_LIGHT{0.2, 10, "Ты чувствуешь себя слегка лучше!\r\n"};
constexpr HealRow CURE_SERIOUS{0.25, 5, "Ты чувствуешь себя лучше!\r\n"};
constexpr HealRow CURE_CRITICAL{0.3, 3, "Ты чувствуешь себя намного лучше!\r\n"};
constexpr HealRow HEAL{0.6, 4, "Волна тепла заполняет твоё тело.\r\n"};

// Shared body of the four single-target healing spells. A missing victim or an invalid skill
// number ends the cast without a word; the skill has no other effect on the amount.
void heal_by_row(const HealRow& row, int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source)
{
    if (!victim || !valid_skill(skill))
        return;
    spell_heal(row.per_level * level, row.minimum, caster, victim, source, row.text);
}

bool is_mortal(CHAR_DATA* ch)
{
    return trust_level(ch) < LEVEL_IMMORTAL;
}

} // namespace

constinit const Class_spell_cure_light Class_spell_cure_light::object{};

void Class_spell_cure_light::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                     int source, ROOM_INDEX_DATA*, CastContext&) const
{
    heal_by_row(CURE_LIGHT, skill, level, caster, victim, source);
}

constinit const Class_spell_cure_serious Class_spell_cure_serious::object{};

void Class_spell_cure_serious::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext&) const
{
    heal_by_row(CURE_SERIOUS, skill, level, caster, victim, source);
}

constinit const Class_spell_cure_critical Class_spell_cure_critical::object{};

void Class_spell_cure_critical::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                        int source, ROOM_INDEX_DATA*, CastContext&) const
{
    heal_by_row(CURE_CRITICAL, skill, level, caster, victim, source);
}

constinit const Class_spell_heal Class_spell_heal::object{};

void Class_spell_heal::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                               ROOM_INDEX_DATA*, CastContext&) const
{
    heal_by_row(HEAL, skill, level, caster, victim, source);
}

// ---------------------------------------------------------------------------
// Mass healing

constinit const Class_spell_mass_healing Class_spell_mass_healing::object{};

// Casts heal and then refresh on each mortal in the room whom area_spell_may_help accepts, so the
// amounts and texts come from those two spells.
void Class_spell_mass_healing::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int,
                                       ROOM_INDEX_DATA* room, CastContext& cast) const
{
    if (!valid_skill(skill))
        return;
    ROOM_INDEX_DATA* where = cast_room(caster, room);
    if (!where)
        return;
    // Left unset here because the guard starts it at the first person in the room. It is declared
    // outside the block so that it outlives the guard.
    CHAR_DATA* cursor;
    {
        IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, where->people);
        while (cursor) {
            CHAR_DATA* rch = cursor;
            // The step forward is taken before any casting, because a cast may take rch out of the
            // room and its link would then lead elsewhere.
            cursor = rch->next_in_room;
            if (is_dead_or_invalid(rch) || rch->in_room != where || !is_mortal(rch) ||
                !area_spell_may_help(caster, rch, victim, skill))
                continue;
            cast.cast_on_char(gsn_heal, level, rch);
            // The heal just cast may have changed the target's state or place, so both are checked
            // again before the second spell.
            if (!is_dead_or_invalid(rch) && rch->in_room == where)
                cast.cast_on_char(gsn_refresh, level, rch);
        }
    }
    // The caster is told even when nobody qualified, but not if he is gone or dead by now.
    if (caster && !is_dead_or_invalid(caster))
        write_to_char("Ok.\r\n", caster);
}

// ---------------------------------------------------------------------------
// Refresh

constinit const Class_spell_refresh Class_spell_refresh::object{};

// Restores a random number of move points from 50 to level + 50, cut at the maximum: level 20
// gives 50 to 70.
void Class_spell_refresh::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                  ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    // A rested victim ends the cast here, and the caster hears of it only if the source of the
    // cast allows such texts.
    if (victim->move >= victim->max_move) {
        if (caster && quiet_text_shown(source))
            write_to_char(caster == victim ? "Ты совсем не чувствуешь усталости.\r\n" : "Твоя помощь не требуется.\r\n",
                          caster);
        return;
    }
    victim->move = std::min(victim->max_move, victim->move + number_range(50, level + 50));
    if (victim->move >= victim->max_move)
        write_to_awake_char("Ты полностью восстанавливаешь свои силы!\r\n", victim);
    else
        act(victim, nullptr, nullptr, TO_CHAR, POS_RESTING, "Ты чувствуешь себя не так$gим|им|ой|| уставш$gим|им|ей||.");
    if (caster && caster != victim)
        write_to_char("Заклинание удалось.\r\n", caster);
}
