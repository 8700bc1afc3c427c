// Bodies of the bolts, the touches and the divine damage spells.
#include "magic1_damage.h"

#include <algorithm>
#include <cstdint>

#include "act.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "fight.h"
#include "fight_damage.h"
#include "magic1.h"
#include "manuals.h"
#include "mem.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "spell_classes.h"
#include "wizard.h"

namespace {

// Both conditions count, so a player in an undead form is not one of these. Harm heals such a
// victim instead of hurting it, and holy touch strikes it with a larger factor.
bool is_undead_mobile(const CHAR_DATA* ch)
{
    return ch->is_npc() && (ch->form_flags & FORM_UNDEAD);
}

// Being under gsn_fancy is the whole test. Colour spray and ray of truth still damage such a
// victim but do not try to blind it.
bool is_illusion(const CHAR_DATA* ch)
{
    return ch->is_affected(gsn_fancy);
}

// What a spell adds to its damage needs a living victim: a duel that the
// damage ended takes the rest of the spell with it.
bool follow_up_allowed(const ArenaWatch& arena, const CHAR_DATA* victim)
{
    // The answer is only useful after the damage has been dealt, while the watch itself has to be
    // created before it.
    return !is_dead_or_invalid(victim) && !arena.left();
}

// What sets a bolt apart from plain damage. strike_bolt reads this value both before the blow
// (refusal, bonus damage) and after it, so a new value may need handling in both places.
enum class BoltAfter { none, missile, chill, blind, inquisitor_fire, unholy };

// The constants of one bolt. Everything that varies between the bolt spells is in their row, the
// skill number and the tables that number leads to; the steps are shared in strike_bolt.
struct BoltRow {
    // Goes to random_spread together with the level to make the base roll.
    double spread;
    // Handed unchanged to spell_damage as its last argument.
    double elemental;
    BoltAfter after;
};

constexpr BoltRow ACID_BLAST{2.1, 3.03, BoltAfter::none};
constexpr BoltRow BURNING_HANDS{1.1, 3.03, BoltAfter::none};
constexpr BoltRow FIREBALL{1.9, 3.03, BoltAfter::none};
constexpr BoltRow LIGHTNING_BOLT{1.4, 3.03, BoltAfter::none};
constexpr BoltRow SHOCKING_GRASP{1.2, 3.03, BoltAfter::none};
constexpr BoltRow DIRECT_SOUND{2.6, 3.9, BoltAfter::none};
constexpr BoltRow MAGIC_MISSILE{0.9, 3.03, BoltAfter::missile};
constexpr BoltRow CHILL_TOUCH{1.0, 3.03, BoltAfter::chill};
constexpr BoltRow COLOUR_SPRAY{1.6, 3.03, BoltAfter::blind};
constexpr BoltRow FLAMESTRIKE{1.8, 3.03, BoltAfter::inquisitor_fire};
// Spread and elemental are equal here, as they are in holy touch, which passes one factor for
// both.
constexpr BoltRow UNHOLY_TOUCH{3.0, 3.0, BoltAfter::unholy};

// Common path of the bolts: refuse if needed, compute the damage, deal it, then add the row's
// extra if the victim is still there to take it. There is no saving throw against the main damage
// here; only the chill rolls one, and only for its own effect.
void strike_bolt(const BoltRow& row, int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source,
                 CastContext& cast)
{
    if (!caster || !victim)
        return;
    // A caster on the good side cannot use the unholy touch. The refusal comes before any roll or
    // damage, so the victim is not touched.
    if (row.after == BoltAfter::unholy && alignment_side(caster) > 0) {
        write_to_char("Ничего не происходит.\r\n", caster);
        return;
    }
    // Has to exist before the first deal_damage, because follow_up_allowed asks it afterwards
    // whether the duel was left.
    const ArenaWatch arena(caster);
    const int kind = skill_damage_kind(skill);
    int damage = spell_damage(caster, victim, skill, level, source, random_spread(level, row.spread), row.elemental);
    // Kept in a variable because it decides two things: the larger damage now and the extra fire
    // after the blow.
    const bool inquisitor = row.after == BoltAfter::inquisitor_fire && caster->has_facet(FACET_INQUISITOR, true);
    // The fraction is dropped: 101 becomes 151.
    if (inquisitor)
        damage = int(damage * 1.5);
    // The flat 4 is added before the blow, so the second missile doubles it too: a computed 20
    // hits for 24 and then for 48.
    if (row.after == BoltAfter::missile)
        damage += 4;

    // Taken before the blow so that the chill can tell whether hit points were really lost.
    const int hit_before = victim->hit;
    const bool dealt = deal_damage(caster, victim, damage, skill, kind, DAMAGE_MESSAGES, 0);
    // Beyond this point the switch works on the victim, so a dead or invalid one has to be stopped
    // here, whatever the row.
    if (!follow_up_allowed(arena, victim))
        return;

    switch (row.after) {
    case BoltAfter::none:
        break;
    case BoltAfter::missile:
        // Ancient knowledge sends a second blow of twice the computed damage. Nothing after it
        // touches the victim, so no further check for death is needed.
        if (use_ancient_knowledge(caster, skill, true))
            deal_damage(caster, victim, 2 * damage, skill, kind, DAMAGE_MESSAGES, 0);
        break;
    case BoltAfter::chill:
        // The tests run left to right: the saving throw is rolled only when the blow was dealt and
        // the victim's hit points fell below the earlier value. A blow that took nothing chills
        // nobody.
        if (dealt && victim->hit < hit_before && !skill_saving_throw(level, caster, victim, skill, source)) {
            chill_char(victim, source, 5, level);
            act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti замерзае$yшь|т| и покрывае$yшься|тся| льдом.");
        }
        break;
    case BoltAfter::blind:
        // The blindness is a separate cast at half the level, rounded down: a spray of level 31
        // blinds at level 15.
        if (dealt && !is_illusion(victim))
            cast.cast_on_char(gsn_blindness, level / 2, victim);
        break;
    case BoltAfter::inquisitor_fire:
        // The damage handed on already includes the inquisitor's half as much again.
        if (inquisitor && dealt)
            elemental_fire(caster, victim, level, damage, STRIKE_CHAR, source);
        break;
    case BoltAfter::unholy:
        // Needs only a living victim, not a dealt blow. The resistance slots follow the order of
        // the damage kinds, counted from 1: kind 1 would land on APPLY_RESIST_FIRST itself, hence
        // the -1. The victim's resistance to negative damage drops by 10 for the duration in the
        // skill table.
        char_add_affect_secs(victim, JOIN_STRONGER, skill, source, skill_table[skill].duration, level,
                             {{APPLY_RESIST_FIRST - 1 + DAM_NEGATIVE, -10}});
        break;
    }
}

// The spells of fixed damage: a range, halved on a saved throw.
void strike_fixed(int low, int high, int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source)
{
    if (!caster || !victim)
        return;
    // The level and the caster's bonuses do not enter the roll, since spell_damage is not called;
    // the level matters only for the throw. Halving rounds down, so a roll of 25 becomes 12.
    int damage = number_range(low, high);
    if (skill_saving_throw(level, caster, victim, skill, source))
        damage /= 2;
    deal_damage(caster, victim, damage, skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0);
}

// The factors rise in equal steps of 0.53, from 1.59 to 3.18. The last return serves harm itself
// and whatever other skill is cast through the same body.
double harm_factor(int skill)
{
    if (skill == gsn_cause_light)
        return 1.59;
    if (skill == gsn_cause_serious)
        return 2.12;
    if (skill == gsn_cause_critical)
        return 2.65;
    return 3.18;
}

// Dispel evil (side -1) and dispel good (side 1).
void dispel_alignment(int side, int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source)
{
    if (!caster || !victim)
        return;
    CHAR_DATA* target = victim;
    // A player who shares the alignment being dispelled is struck in place of the victim, whatever
    // the victim's own alignment. An evil player casting dispel evil (side -1) therefore hits
    // himself. A mobile never turns the spell on itself this way.
    if (caster->is_pc() && alignment_side(caster) == side) {
        target = caster;
    } else if (alignment_side(victim) == -side) {
        // The victim is of the opposite side, for instance a good one under dispel evil. Nothing
        // is dealt, and the text appears only when the source speaks.
        if (speaking_text_shown(source))
            act(victim, nullptr, nullptr, TO_ALL, POS_RESTING,
                side < 0 ? "Боги защищают $c-t4." : "$c-Ti защищ$gено|ён|ена|| наполняющим $yтебя|$s| злом.");
        return;
    } else if (alignment_side(victim) == 0) {
        if (speaking_text_shown(source))
            act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "Эта магия не может повредить $C-t3.");
        return;
    }

    int damage = spell_damage(caster, target, skill, level, source, random_spread(level, 1.5), 3.03);
    int flags = DAMAGE_MESSAGES;
    // A target with few hit points left is finished off. For a caster of level 30 the limit is
    // 120: a target with 100 takes at least 200, and the blow is marked DAMAGE_RAW. The caster's
    // own level sets the limit, not the level of the cast.
    if (target->hit <= 4 * caster->level) {
        damage = std::max(damage, 2 * target->hit);
        flags = DAMAGE_MESSAGES | DAMAGE_RAW;
    }
    deal_damage(caster, target, damage, skill, skill_damage_kind(skill), flags, 0);
}

} // namespace

int ray_of_truth_damage(int alignment, int damage)
{
    // Squaring loses the sign, so an alignment above 350 would also give damage; ray of truth
    // calls this only for evil targets. The wide type matters because a square of about a million
    // times the damage soon leaves 32 bits.
    int64_t a = alignment - 350;
    // Below -650 the distance grows at a third of the pace, and both formulas give -1000 at -650,
    // so there is no jump. For alignment -800 the distance is -150 / 3 - 1000 = -1050, and a
    // damage of 200 becomes 220.
    if (a < -1000)
        a = (alignment + 650) / 3 - 1000;
    return int(a * a * damage / 1'000'000);
}

// Each spell has one constant, stateless-looking instance set up at compile time, so its use does
// not depend on the order in which source files are initialised.
constinit const Class_spell_acid_blast Class_spell_acid_blast::object{};
constinit const Class_spell_burning_hands Class_spell_burning_hands::object{};
constinit const Class_spell_fireball Class_spell_fireball::object{};
constinit const Class_spell_lightning_bolt Class_spell_lightning_bolt::object{};
constinit const Class_spell_shocking_grasp Class_spell_shocking_grasp::object{};
constinit const Class_spell_direct_sound Class_spell_direct_sound::object{};
constinit const Class_spell_magic_missile Class_spell_magic_missile::object{};
constinit const Class_spell_chill_touch Class_spell_chill_touch::object{};
constinit const Class_spell_colour_spray Class_spell_colour_spray::object{};
constinit const Class_spell_flamestrike Class_spell_flamestrike::object{};
constinit const Class_spell_unholy_touch Class_spell_unholy_touch::object{};
constinit const Class_spell_general_purpose Class_spell_general_purpose::object{};
constinit const Class_spell_high_explosive Class_spell_high_explosive::object{};
constinit const Class_spell_harm Class_spell_harm::object{};
constinit const Class_spell_demonfire Class_spell_demonfire::object{};
constinit const Class_spell_dispel_evil Class_spell_dispel_evil::object{};
constinit const Class_spell_dispel_good Class_spell_dispel_good::object{};
constinit const Class_spell_ray_of_truth Class_spell_ray_of_truth::object{};
constinit const Class_spell_holy_touch Class_spell_holy_touch::object{};

// The bolt spells from here to unholy touch only choose their row. They pass the cast context
// along because strike_bolt may cast blindness through it.
void Class_spell_acid_blast::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                     ROOM_INDEX_DATA*, CastContext& cast) const
{
    strike_bolt(ACID_BLAST, skill, level, caster, victim, source, cast);
}

void Class_spell_burning_hands::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                        int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    strike_bolt(BURNING_HANDS, skill, level, caster, victim, source, cast);
}

void Class_spell_fireball::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                   ROOM_INDEX_DATA*, CastContext& cast) const
{
    strike_bolt(FIREBALL, skill, level, caster, victim, source, cast);
}

void Class_spell_lightning_bolt::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                         int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    strike_bolt(LIGHTNING_BOLT, skill, level, caster, victim, source, cast);
}

void Class_spell_shocking_grasp::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                         int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    strike_bolt(SHOCKING_GRASP, skill, level, caster, victim, source, cast);
}

void Class_spell_direct_sound::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    strike_bolt(DIRECT_SOUND, skill, level, caster, victim, source, cast);
}

void Class_spell_magic_missile::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                        int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    strike_bolt(MAGIC_MISSILE, skill, level, caster, victim, source, cast);
}

void Class_spell_chill_touch::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA*, CastContext& cast) const
{
    strike_bolt(CHILL_TOUCH, skill, level, caster, victim, source, cast);
}

void Class_spell_colour_spray::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    strike_bolt(COLOUR_SPRAY, skill, level, caster, victim, source, cast);
}

void Class_spell_flamestrike::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA*, CastContext& cast) const
{
    strike_bolt(FLAMESTRIKE, skill, level, caster, victim, source, cast);
}

void Class_spell_unholy_touch::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    strike_bolt(UNHOLY_TOUCH, skill, level, caster, victim, source, cast);
}

// No context is passed on, since the fixed damage spells have no effect that follows the blow.
void Class_spell_general_purpose::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                          int source, ROOM_INDEX_DATA*, CastContext&) const
{
    strike_fixed(25, 66, skill, level, caster, victim, source);
}

void Class_spell_high_explosive::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                         int source, ROOM_INDEX_DATA*, CastContext&) const
{
    strike_fixed(30, 77, skill, level, caster, victim, source);
}

void Class_spell_harm::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                               ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim)
        return;
    // Undead mobiles are healed by a fifteenth of their maximum, never above it: with a maximum of
    // 300 that is 20. The hit points are changed directly, so the position has to be refreshed by
    // hand. The return skips the damage.
    if (is_undead_mobile(victim)) {
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "$N сердечно благодарит тебя.");
        victim->hit = std::min(victim->max_hit, victim->hit + victim->max_hit / 15);
        refresh_position(victim);
        return;
    }
    const int kind = skill_damage_kind(skill);
    // This replaces spell_damage: the roll gains a third of the caster's bonus for this damage
    // kind, and the sum is then scaled by intelligence.
    int damage = random_spread(level, harm_factor(skill)) + caster->spell_damage[kind] / 3;
    damage = int(damage * spell_intelligence_factor(caster));
    // Below a third of the maximum the spell does a quarter of its damage, and a saved throw
    // halves that again: 80 becomes 20, then 10.
    if (victim->hit < victim->max_hit / 3) {
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "$C-Ti уже почти не чувствуе$Yшь|т| боли.");
        damage /= 4;
    }
    if (skill_saving_throw(level, caster, victim, skill, source))
        damage /= 2;

    // With the two in different rooms the single text to all is replaced by one for the caster and
    // one for the others.
    if (caster->in_room == victim->in_room) {
        act(caster, nullptr, victim, TO_ALL, POS_RESTING, "$c-Ti указывае$yшь|т| на $C-cv. ");
    } else {
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "Ты указываешь на $Cv. ");
        act(caster, nullptr, victim, TO_OTHERS, POS_RESTING, "$n указывает на $Cv.");
    }

    // Anesthesia cancels the damage but not the offence: the victim is still provoked, which
    // otherwise would be left to the blow.
    if (victim->is_affected(gsn_anesthesia)) {
        act(caster, nullptr, victim, TO_ALL, POS_RESTING, "$C-Ti не чувствуе$Yшь|т| боли.");
        cast.provoke_victim();
        return;
    }
    // Has to be declared before deal_damage and live until it returns.
    DamageMessageScope scope(false, nullptr, 1);
    deal_damage(caster, victim, damage, skill, kind, DAMAGE_MESSAGES, 0);
}

void Class_spell_demonfire::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                    ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim)
        return;
    // Refused before the summoning texts and before a fight can start.
    if (victim == caster) {
        tell_spell_failed(caster, source);
        return;
    }
    act(caster, nullptr, victim, TO_ROOM, POS_RESTING, "$n призывает силы демонов Ада атаковать $C-t4!");
    write_to_char("Ты призываешь на помощь себе силы демонов Ада!\r\n", caster);
    // The fight starts before the alignments are looked at, so a cast that then fails or turns on
    // the caster has still opened it.
    cast.start_fight(victim, 0);

    CHAR_DATA* target = victim;
    // A neutral caster fails, a good one becomes the target himself, and an evil one keeps the
    // chosen victim.
    switch (alignment_side(caster)) {
    case 0:
        tell_spell_failed(caster, source);
        return;
    case 1:
        target = caster;
        if (speaking_text_shown(source))
            act(caster, nullptr, nullptr, TO_CHAR, POS_RESTING, "Демоны обратились против тебя само$gго|го|й||!");
        break;
    default:
        break;
    }
    // Demons strike only an alignment of 350 or more. The test is on the final target, so it also
    // covers a caster they turned against.
    if (target->alignment < 350) {
        if (speaking_text_shown(source))
            act(caster, nullptr, target, TO_CHAR | TO_SELF, POS_RESTING, "Демоны не пожелали атаковать $C-tv.");
        return;
    }
    int damage = spell_damage(caster, target, skill, level, source, random_spread(level, 2.0), 3.03);
    if (skill_saving_throw(level, caster, target, skill, source))
        damage /= 2;
    // The curse comes before the damage and does not depend on the throw, which only halves the
    // damage. Its level is three quarters, rounded down: 41 gives 30.
    cast.cast_on_char(gsn_curse, level * 3 / 4, target);
    deal_damage(caster, target, damage, skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0);
}

void Class_spell_dispel_evil::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA*, CastContext&) const
{
    dispel_alignment(-1, skill, level, caster, victim, source);
}

void Class_spell_dispel_good::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA*, CastContext&) const
{
    dispel_alignment(1, skill, level, caster, victim, source);
}

void Class_spell_ray_of_truth::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim)
        return;
    // A neutral caster fails before the fight is started, unlike in demonfire.
    if (alignment_side(caster) == 0) {
        tell_spell_failed(caster, source);
        return;
    }
    cast.start_fight(victim, 0);
    CHAR_DATA* target = victim;
    // An evil caster is burnt by his own ray. If he aimed at himself he is the target already, and
    // the ordinary texts of the other branch are used.
    if (alignment_side(caster) < 0 && victim != caster) {
        target = caster;
        write_to_char("Энергия взорвалась внутри тебя!\r\n", caster);
    } else {
        act(caster, nullptr, nullptr, TO_ALL, POS_RESTING,
            (source & CAST_OWN_WILL) ? "$c-Ti поднимае$yшь|т| руки - и ослепляющий луч с силой бьёт из "
                                       "них!"
                                     : "Сияние охватывает $c-tv, и ослепляющий луч вырывается наружу!");
    }
    // Only evil targets go further, which ray_of_truth_damage relies on.
    if (alignment_side(target) >= 0) {
        if (quiet_text_shown(source))
            act(target, nullptr, nullptr, TO_ALL, POS_RESTING, "Похоже, свет веры не может повредить $c-td.");
        return;
    }

    const ArenaWatch arena(caster);
    int damage = spell_damage(caster, target, skill, level, source, random_spread(level, 2.0), 3.03);
    if (skill_saving_throw(level, caster, target, skill, source))
        damage /= 2;
    // Scaled after the throw: a target of alignment -350 has a distance of 700 and takes 49
    // hundredths of what is left.
    damage = ray_of_truth_damage(target->alignment, damage);
    // The order matters: the blow is dealt first, and only then can the target's survival be
    // judged. Blindness follows at three quarters of the level.
    if (deal_damage(caster, target, damage, skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0) && follow_up_allowed(arena, target) &&
        !is_illusion(target))
        cast.cast_on_char(gsn_blindness, level * 3 / 4, target);
}

void Class_spell_holy_touch::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                     ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim)
        return;
    // On oneself the touch heals instead: it clears the daze and passes 0.65 of the level to
    // spell_heal, 26 at level 40.
    if (victim == caster) {
        caster->daze = 0;
        spell_heal(0.65 * level, 4, caster, caster, source, "Ты чувствуешь себя лучше.\r\n");
        return;
    }
    // Energy takes the place of holy damage when the victim resists holy completely, or when the
    // caster is evil.
    const int kind =
        victim->resistance(DAM_HOLY, true, true) >= 100 || alignment_side(caster) < 0 ? DAM_ENERGY : DAM_HOLY;
    // Serves both as the spread of the roll and as the last argument of spell_damage, so undead
    // mobiles are hit harder twice over.
    const double factor = is_undead_mobile(victim) ? 5.5 : 3.0;
    const int damage = spell_damage(caster, victim, skill, level, source, random_spread(level, factor), factor);
    deal_damage(caster, victim, damage, skill, kind, DAMAGE_MESSAGES, 0);
}
