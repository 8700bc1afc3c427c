// The paladins' holy marks and the judgment that consumes them, holy rage
// and crystal mind.
#include "paladin.h"

#include <algorithm>
#include <span>
#include <vector>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "magic.h"
#include "mem.h"
#include "paladin_spells.h"
#include "periodic_standins.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "spell_classes.h"
#include "stats.h"
#include "wear.h"
#include "wizard.h"

// Casts the paladins' marking attacks, the judgment that feeds on their marks, and two
// strengthening spells. The three attacks share one path: reckon the damage, deal it, and if the
// victim lives and the duel goes on, clear marks through a common table and lay their own affect.
// Judgment needs holy rage on its caster; it reads the marks before its blow, hits harder when it
// finds one, then replaces them with one heavier affect. The affects on caster and victim are the
// state the spells share, so the order of reading, striking and clearing matters.
constinit const Class_spell_punishment Class_spell_punishment::object{};
constinit const Class_spell_crusader_strike Class_spell_crusader_strike::object{};
constinit const Class_spell_fist_of_justice Class_spell_fist_of_justice::object{};
constinit const Class_spell_judgment Class_spell_judgment::object{};
constinit const Class_spell_holy_rage Class_spell_holy_rage::object{};
constinit const Class_spell_crystal_mind Class_spell_crystal_mind::object{};

namespace {

// A mark and what its going away tells the caster, the room and the victim.
struct MarkRow {
    int mark;
    // The address of the skill number, not its value: the number is read when marks are cleared,
    // so the table does not depend on when it was assigned.
    int* skill;
    const char* to_caster;
    const char* to_room;
    const char* to_victim;
};

// Clearing walks this table alone, so a new mark needs a row here or it will neither be removed
// nor announced.
const MarkRow MARKS[] = {
    {PALADIN_MARK_CRUSADER_STRIKE, &gsn_crusader_strike, "Магические трещины на доспехах $C2 исчезают.",
     "Магические трещины на доспехах $C-Tr исчезают.", "Магические трещины на твоих доспехах исчезают."},
    {PALADIN_MARK_FIST_OF_JUSTICE, &gsn_fist_of_justice, "$C1 снова обретает контроль над своей магией.",
     "$C-Ti снова обретает контроль над своей магией.", "Ты снова обретаешь контроль над своей магией."},
    {PALADIN_MARK_PUNISHMENT, &gsn_punishment, "К $C3 вернулась прежняя увереность в себе.",
     "К $C-Td вернулась прежняя увереность в себе.", "К тебе вернулась прежняя увереность в себе."},
};

// The three facet tests answer false for a null character; holy rage relies on this, since it can
// run without a caster.
bool is_healer(CHAR_DATA* ch) { return ch && ch->has_facet(FACET_HEALER, true); }
bool is_exorcist(CHAR_DATA* ch) { return ch && ch->has_facet(FACET_EXORCIST, true); }
bool is_inquisitor(CHAR_DATA* ch) { return ch && ch->has_facet(FACET_INQUISITOR, true); }

// A mobile a running game hunts is no undead for the holy powers.
bool is_undead(CHAR_DATA* ch)
{
    // The flag decides for players and for mobiles without a prototype; the game lookup below can
    // only take the answer back, for a mobile whose prototype belongs to a game.
    if (!(ch->form_flags & FORM_UNDEAD))
        return false;
    return !(ch->is_npc() && ch->prototype && GameManager::instance().game_of_mob_index(ch->prototype));
}

// The armour as one value: the mean of the four armour classes.
int armour_value(const CHAR_DATA* ch)
{
    // The sum is divided once, in integers: 100, 90, 80 and 75 make 345 / 4 = 86.
    return (ch->armor[0] + ch->armor[1] + ch->armor[2] + ch->armor[3]) / 4;
}

// Null stands both for an empty hand and for a wielded object that is no weapon, so callers need
// just one test.
OBJ_DATA* wielded_weapon(CHAR_DATA* ch)
{
    OBJ_DATA* weapon = worn_object(ch, WEAR_WIELD);
    return is_weapon_object(weapon) ? weapon : nullptr;
}

// What follows the damage needs a living victim in the same duel.
bool follow_up_allowed(const ArenaWatch& arena, const CHAR_DATA* victim)
{
    // Death is tested first. Callers go on to change the victim's affects, so they must return
    // when this is false.
    return !is_dead_or_invalid(victim) && !arena.left();
}

// One group of the applies gathered, as char_add_affect adds a fixed one.
bool add_affect_group(CHAR_DATA* ch, int mode, int skill, int origin, int pulses, int level,
                      std::span<const ApplyValue> applies)
{
    // The group goes straight into the affect list, so the character has to be recalculated here.
    // The result tells the caller whether the group was taken, which holy rage uses to keep silent
    // on a refusal.
    const bool added = ch->affected.add_group(mode, skill, origin, pulses, level, applies);
    ch->recalc();
    return added;
}

// The mark of the skill, for the skill's duration.
void put_mark(CHAR_DATA* victim, int skill, int source, int level, ApplyValue apply)
{
    // The duration goes in as the skill's row gives it, counted in ticks. The level is the one the
    // spell has already adjusted for the caster's facet.
    char_add_affect(victim, JOIN_STRONGER, skill, source, skill_table[skill].duration, level, {apply});
}

void tell_three(CHAR_DATA* caster, CHAR_DATA* victim, const char* to_caster, const char* to_room,
                const char* to_victim)
{
    // The texts travel as arguments of "%s", so a percent sign inside one would not be read as a
    // format.
    act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "%s", to_caster);
    act(caster, nullptr, victim, TO_OTHERS, POS_RESTING, "%s", to_room);
    act(caster, nullptr, victim, TO_VICT, POS_RESTING, "%s", to_victim);
}

} // namespace

void clear_paladin_marks(CHAR_DATA* caster, CHAR_DATA* victim, int kept_mark)
{
    if (!caster || !victim)
        return;
    for (const MarkRow& row : MARKS) {
        // The kept mark is skipped before any removal is tried, and a mark the victim does not
        // carry is passed over without a text. PALADIN_MARK_NONE matches no row, so with it every
        // row is tried.
        if (row.mark == kept_mark || !victim->remove_affect_type(*row.skill))
            continue;
        tell_three(caster, victim, row.to_caster, row.to_room, row.to_victim);
    }
}

// ---------------------------------------------------------------------------
// Punishment

bool Class_spell_punishment::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                      int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // A healer's punishment falls again and again; anyone else's only once.
    if (caster && victim && victim->is_affected(gsn_punishment) && !is_healer(caster)) {
        // A refusal is told just for sources that show speaking texts; for others the cast ends in
        // silence.
        if (speaking_text_shown(source))
            act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$S уже покарали.");
        return false;
    }
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_punishment::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                     int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim)
        return;
    const bool healer = is_healer(caster);
    // The raised level feeds the damage spread, the spell damage and the level of the mark.
    if (healer)
        level += 2;
    // Wisdom 24 is the step: from there on the factor is 3.3, below it 2.8. The same factor goes
    // to the spread and to the spell damage, so both must change together.
    const double factor = current_stat(caster, STAT_WIS) >= 24 ? 3.3 : 2.8;
    int base = random_spread(level, factor);
    if (healer)
        base += caster->spell_damage[DAM_HOLY];

    // The watch has to be made before the blow, for it must know the caster's duel as it stood
    // then to tell whether the blow ended it.
    const ArenaWatch arena(caster);
    const int damage = spell_damage(caster, victim, skill, level, source, base, factor);
    // A blow that fails, kills or ends the duel leaves the marks as they were and lays no new one.
    if (!deal_damage(caster, victim, damage, skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0) ||
        !follow_up_allowed(arena, victim))
        return;
    // An earlier punishment is kept, so a healer striking again does not announce that it faded;
    // the new one then joins it by the stronger rule.
    clear_paladin_marks(caster, victim, PALADIN_MARK_PUNISHMENT);
    // Resistances lie in a row of applies, the damage kind numbered 1 falling on
    // APPLY_RESIST_FIRST; hence the minus one. The -20 lowers the victim's holy resistance.
    put_mark(victim, skill, source, level, {APPLY_RESIST_FIRST - 1 + DAM_HOLY, -20});
    act(caster, nullptr, victim, TO_OTHERS, POS_RESTING, "Кара обрушилась на $C-Tr!");
    act(caster, nullptr, victim, TO_VICT, POS_RESTING, "Свет проникает тебе в душу... ты чувствуешь себя неуютно.");
}

// ---------------------------------------------------------------------------
// Crusader strike

bool Class_spell_crusader_strike::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                           int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    if (!caster)
        return false;
    // The weapon is asked for before the target, since the damage is built from the weapon and
    // would be 0 without one.
    if (!wielded_weapon(caster)) {
        tell_speaking(caster, source, "Для этого заклинания необходимо быть вооруженым.\r\n");
        return false;
    }
    if (victim == caster) {
        tell_spell_failed(caster, source);
        return false;
    }
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

namespace {

// Reckons the strike from the wielded weapon. With a blow of 40.5 a healer gets int(81.0) = 81 and
// another paladin int(121.5) = 121. Against the undead or a lycanthrope that 121 becomes 242, or
// 363 for an exorcist. The fraction is dropped before this second multiplication.
int crusader_strike_base(CHAR_DATA* caster, CHAR_DATA* victim)
{
    OBJ_DATA* weapon = wielded_weapon(caster);
    if (!weapon)
        return 0;
    // One blow of the weapon as the fight reckons it, with the damage roll.
    const double blow = damage_modifier(caster, weapon, weapon_average_damage(caster, weapon)) +
                        weapon_flag_bonus(weapon, caster->level) + caster->damroll;
    int base = int((is_healer(caster) ? 2 : 3) * blow);
    if (is_undead(victim) || (victim->act & ACT_LYCANTHROPE))
        base *= is_exorcist(caster) ? 3 : 2;
    return base;
}

} // namespace

void Class_spell_crusader_strike::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                          int source, ROOM_INDEX_DATA*, CastContext&) const
{
    // Repeats the precheck's own conditions, so the strike does not depend on the weapon still
    // being in hand since then.
    if (!caster || !victim || victim == caster || !wielded_weapon(caster))
        return;
    const int base = crusader_strike_base(caster, victim);
    // The mount is passed as the second character here, so $C names the mount and not the victim.
    if (caster->mount)
        act(caster, nullptr, caster->mount, TO_ALL, POS_RESTING,
            "$c-Ti поднимае$yшь|т| $Cv на дыбы и наноси$yшь|т| сокрушительный удар!");
    else
        act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti наноси$yшь|т| сокрушительный удар!");

    const ArenaWatch arena(caster);
    const int damage = spell_damage(caster, victim, skill, level, source, base, 1.0);
    if (!deal_damage(caster, victim, damage, skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0) ||
        !follow_up_allowed(arena, victim))
        return;
    clear_paladin_marks(caster, victim, PALADIN_MARK_CRUSADER_STRIKE);
    tell_three(caster, victim, "Доспехи $C2 покрываются паутиной магических трещин.",
               "Доспехи $C-Tr покрываются паутиной магических трещин.",
               "Твои доспехи покрываются паутиной магических трещин.");
    // A quarter of the mean armour is taken, measured after the other marks are cleared: 200 gives
    // -50. Judgment later turns this mark into half the armour.
    put_mark(victim, skill, source, level, {APPLY_AC, -(armour_value(victim) / 4)});
}

// ---------------------------------------------------------------------------
// Fist of justice

void Class_spell_fist_of_justice::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                          int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim)
        return;
    const bool inquisitor = is_inquisitor(caster);
    // The healer test wins if a caster has both facets. The shifted level reaches the damage, the
    // mark and, for an inquisitor, the weakening.
    if (is_healer(caster))
        level -= 2;
    else if (inquisitor)
        level += 2;
    // What holiness cannot touch, the raw force of the blow still does.
    const int kind = victim->resistance(DAM_HOLY, true, true) >= 100 ? DAM_ENERGY : DAM_HOLY;
    // Twice the damage roll is added after spell_damage has returned, so nothing inside that call
    // scales it.
    const int damage =
        spell_damage(caster, victim, skill, level, source, random_spread(level, 1.7), 1.7) + 2 * caster->damroll;

    const ArenaWatch arena(caster);
    if (!deal_damage(caster, victim, damage, skill, kind, DAMAGE_MESSAGES, 0) || !follow_up_allowed(arena, victim))
        return;
    clear_paladin_marks(caster, victim, PALADIN_MARK_PUNISHMENT);
    const int bonus = caster->spell_damage[DAM_HOLY];
    // Half the caster's holy bonus, and for an inquisitor half the raised level too: bonus 40 at
    // level 50 gives 20 + 52 / 2 = 46, for others 20. Without a positive bonus the weakening is 0,
    // but the mark is still laid and judgment will count it.
    const int weakening = bonus > 0 ? bonus / 2 + (inquisitor ? level / 2 : 0) : 0;
    put_mark(victim, skill, source, level, {APPLY_SPELL_DAMAGE, -weakening});
    tell_three(caster, victim, "Магическая сила $C2 слабеет.", "Магическая сила $C-Tr слабеет.",
               "Твоё воспритяие магических сущностей искажается.");
}

// ---------------------------------------------------------------------------
// Judgment

namespace {

// A marked victim starts from 3.1, an unmarked one from 1.0, and each wisdom step passed adds to
// it. Wisdom 22 adds 0.3 + 0.4, so 3.8 when marked; wisdom 25 adds 2.0 in all, so 5.1 when marked
// and 3.0 when not.
double judgment_factor(CHAR_DATA* caster, bool marked)
{
    const int wisdom = current_stat(caster, STAT_WIS);
    double factor = marked ? 3.1 : 1.0;
    if (wisdom > 20)
        factor += 0.3;
    if (wisdom > 21)
        factor += 0.4;
    if (wisdom > 22)
        factor += 0.4;
    if (wisdom > 23)
        factor += 0.4;
    if (wisdom >= 25)
        factor += 0.5;
    return factor;
}

} // namespace

bool Class_spell_judgment::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                    int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    if (!caster)
        return false;
    // The caster must be under holy rage and free of the cooldown that perform lays. That cooldown
    // is gsn_judgment, while the victim's affect is gsn_judgment_affect, so being judged does not
    // bar a paladin from judging.
    if (victim == caster || caster->is_affected(gsn_judgment) || !caster->is_affected(gsn_holy_rage)) {
        tell_spell_failed(caster, source);
        return false;
    }
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_judgment::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                   ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim || victim == caster)
        return;
    // The cooldown comes first: nothing the blow brings back may spare it.
    // It lasts a tick: a shorter one would end within the spell's own lag
    // and never hold back a second judgment.
    char_add_affect(caster, JOIN_STRONGER, gsn_judgment, source, 1, level, {{APPLY_UNFADE, 0}});

    // The marks are noted before the blow, because both its factor and the affects laid afterwards
    // follow from them. One mark is enough for the higher factor; more of them add affects, not
    // damage.
    const bool punished = victim->is_affected(gsn_punishment);
    const bool cracked = victim->is_affected(gsn_crusader_strike);
    const bool weakened = victim->is_affected(gsn_fist_of_justice);
    const double factor = judgment_factor(caster, punished || cracked || weakened);

    act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$c1 проседает под тяжестью своих грехов!");
    const ArenaWatch arena(caster);
    const int damage = spell_damage(caster, victim, skill, level, source, random_spread(level, factor), factor);
    if (!deal_damage(caster, victim, damage, skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0) ||
        !follow_up_allowed(arena, victim))
        return;

    // Each consumed mark becomes its heavier form for the time the longest
    // of them had left.
    std::vector<ApplyValue> applies;
    int pulses = 0;
    // Keeps the longest time seen: 40 and then 90 give 90. A time at or above the limit turns
    // pulses into -1, and the test for a negative value keeps it there whatever mark comes next.
    auto consume = [&](int mark_skill) {
        const int left = affect_time_left(victim, mark_skill);
        pulses = left >= 999999999 || pulses < 0 ? -1 : std::max(pulses, left);
    };
    if (punished) {
        consume(gsn_punishment);
        applies.push_back({APPLY_RESIST_FIRST - 1 + DAM_HOLY, -35});
        write_to_char("Свет проникает тебе в душу... ты чувствуешь себя грешником.\r\n", victim);
    }
    if (cracked) {
        consume(gsn_crusader_strike);
        // Half the armour as it is before the marks are cleared below, so the crack itself is
        // still in the measure.
        applies.push_back({APPLY_AC, -(armour_value(victim) / 2)});
        write_to_char("Твои доспехи покрываются паутиной магических трещин!\r\n", victim);
    }
    if (weakened) {
        consume(gsn_fist_of_justice);
        // The whole holy bonus of the caster is taken off, where the fist took half. The lower
        // bound of 0 keeps a negative bonus from strengthening the victim.
        applies.push_back({APPLY_SPELL_DAMAGE, -std::max(0, caster->spell_damage[DAM_HOLY])});
        write_to_char("Твоё восприятие магических сущностей искажается.\r\n", victim);
    }
    // The marks go only now, after their remaining times have been read; cleared earlier, they
    // would leave no time to pass on.
    clear_paladin_marks(caster, victim, PALADIN_MARK_NONE);
    // All the applies enter as one group under one skill. With no mark consumed, or no time
    // gathered, nothing is laid.
    if (!applies.empty() && pulses != 0)
        add_affect_group(victim, JOIN_STRONGER, gsn_judgment_affect, source, pulses, level, applies);
}

// ---------------------------------------------------------------------------
// Holy rage

void Class_spell_holy_rage::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                    ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim)
        return;
    const bool told = caster && speaking_text_shown(source);
    // Calm must be broken before rage can enter, at three levels less than the cast. Rage from
    // equipment skips this attempt and comes over the calm.
    if ((victim->affected_by & AFF_CALM) && !(source & AFFECT_FROM_EQUIPMENT) &&
        !victim->try_dispel(caster, gsn_calm, level - 3, nullptr, nullptr)) {
        if (told && caster == victim)
            write_to_char("Почему бы тебе не расслабиться на мгновение?\r\n", caster);
        else if (told)
            act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N не хочет ни с кем сражаться.");
        return;
    }
    // Berserk and frenzy both bar the rage, so their bonuses do not add up with it.
    if ((victim->affected_by & AFF_BERSERK) || victim->is_affected(gsn_frenzy)) {
        if (told && caster == victim)
            write_to_char("Ты уже в ярости.\r\n", caster);
        else if (told)
            act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N уже в ярости.");
        return;
    }

    const bool healer = is_healer(caster);
    // At level 50 the damage roll gains 10, or 0 from a healer, and the holy damage gains 25, or
    // 50 from an exorcist. These depend on the caster's facets; the magic resistance below depends
    // on the victim's.
    std::vector<ApplyValue> applies = {
        {APPLY_DAMROLL, healer ? 0 : level / 5},
        {int(APPLY_SPELL_DAMAGE) + DAM_HOLY, is_exorcist(caster) ? level : level / 2},
    };
    if (is_inquisitor(victim))
        applies.push_back({APPLY_RESIST_FIRST - 1 + DAM_MAGIC, 20});
    // The victim's own level counts, and the second factor is at least 50: level 20 gives 20 * 50
    // / 500 = 2, level 100 gives 100 * 100 / 500 = 20.
    applies.push_back({APPLY_SAVES, victim->level * std::max(victim->level, 50) / 500});
    if (healer)
        applies.push_back({APPLY_HEAL_BONUS, level});
    // The group counts its time in pulses, so the duration in ticks is converted here. A refused
    // group ends the spell without any text.
    if (!add_affect_group(victim, JOIN_REFUSE_WEAKER, skill, source,
                          affect_pulses(skill_table[skill].duration, PULSES_PER_TICK), level, applies))
        return;
    write_to_char("В тебе просыпается чувство праведного гнева!\r\n", victim);
    act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, "В глазах $c2 вспыхивает праведный огонь!");
}

// ---------------------------------------------------------------------------
// Crystal mind

namespace {

int crystal_mind_seconds(int base, int wisdom)
{
    // Each comparison counts as 0 or 1. Wisdom 17 gives 1 step, 18 gives 2, 21 gives 4, 23 gives 6
    // and 25 gives 9; with a base of 60 that is 120 seconds at the bottom and 600 at the top.
    const int steps = 1 + (wisdom > 17) + 2 * ((wisdom > 20) + (wisdom > 22)) + 3 * (wisdom > 24);
    return base * steps + 60;
}

} // namespace

void Class_spell_crystal_mind::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim)
        return;
    // The caster's wisdom sets the time; without a caster the victim's own does.
    const int wisdom = current_stat(caster ? caster : victim, STAT_WIS);
    if (!char_add_affect_secs(victim, JOIN_REFUSE_WEAKER, skill, source,
                              crystal_mind_seconds(skill_table[skill].duration, wisdom), level,
                              {{APPLY_AFFECT_BITS, int64_t(AFF_CRYSTAL_MIND)}}))
        return;
    // A sleeper gets the affect but not the text.
    if (victim->position > POS_SLEEPING)
        write_to_char("{WТы чувствуешь, как твой разум очищается. Краски Мира становятся ярче.{w\r\n", victim);
    if (caster && caster != victim)
        write_to_char("Заклинание удалось.\r\n", caster);
}
