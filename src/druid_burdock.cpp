// The druids' seeds thrown at a victim: burdock that holds it in place,
// pollen that makes it sneeze, tiredness, beastspite and caustic juice.
#include <cstdint>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "druid.h"
#include "druid_spells.h"
#include "effects.h"
#include "fight_damage.h"
#include "knight.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "spell_classes.h"
#include "spells.h"
#include "wizard.h"

namespace {

// Five seed spells share one path here. The precheck looks for the charged seed, then perform
// spends it, throws it at the victim, lets the victim answer and save, and only then lays the
// affect. Caustic juice goes its own way: it deals damage, adds an acid strike and may daze. The
// affects left by agrimony and pollen are read back by burdock_hinders_move and sneeze_check,
// which return true when the character may go on. Provoking or hurting somebody can end a life, so
// both sides are tested again before they are used further.
constexpr int SEED_AGRIMONY = 550058;
constexpr int SEED_BEASTSPITE = 550057;
constexpr int SEED_TIREDNESS = 550059;
constexpr int SEED_POLLEN = 550060;
constexpr int SEED_CAUSTIC_JUICE = 550061;

constexpr int BURDOCK_HOLD_WAIT = 8;
constexpr int SNEEZE_PULSES = 5;
constexpr int CAUSTIC_DAZE = 18;
constexpr int CAUSTIC_DAZE_CHANCE = 20;
// Compared with a fresh random_percent roll, and only for a servant standing in a forest sector.
constexpr int POLLEN_CONFUSES_SERVANT = 40;

// Seeds are thrown at somebody else: the caster of his own will hears that
// it failed.
bool refuses_caster(CHAR_DATA* caster, CHAR_DATA* victim, int source)
{
    // With no caster there is nobody to refuse, so the answer is false and the precheck goes on.
    if (!caster || victim != caster)
        return false;
    if (is_own_will(source))
        write_to_char("У тебя ничего не получилось.\r\n", caster);
    return true;
}

bool seed_precheck(CHAR_DATA* caster, CHAR_DATA* victim, int source, int vnum)
{
    // The self-target test comes first, so a caster aiming at himself is not also told about a
    // missing seed. Without a caster no seed is asked for.
    if (refuses_caster(caster, victim, source))
        return false;
    return !caster || entangle_seed_check(caster, source, vnum);
}

void spend_seed(CHAR_DATA* caster, int source, int vnum)
{
    // Takes the same source and vnum as the precheck, so both judge the same cast. The perform
    // methods call it before the throw: a miss or a resisted spell still costs the charge.
    if (caster)
        spend_spell_seed(caster, source, vnum);
}

// An "already" text about the victim, for a loud cast only.
void tell_already(CHAR_DATA* caster, CHAR_DATA* victim, int source, const char* text)
{
    // The text is handed over as an argument of "%s", not as the format, so a percent sign in it
    // would do no harm.
    if (caster && speaking_text_shown(source))
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "%s", text);
}

// The throw everyone sees, then the victim's answer to it; false when the
// victim is gone or saved (a direct cast shows the miss).
bool seed_thrown(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source, CastContext& cast,
                 const char* throw_text)
{
    // Beastspite passes null here because it shows its own texts before the throw.
    if (throw_text && is_own_will(source))
        act(caster, nullptr, victim, TO_ALL, POS_RESTING, "%s", throw_text);
    // The victim answers before its saving throw is rolled, so even a throw that misses provokes
    // it.
    cast.provoke(victim, true, 0);
    // The answer may have killed either side. Nothing below may touch them before this test, and
    // the callers simply return on false without laying an affect.
    if (is_dead_or_invalid(victim) || is_dead_or_invalid(caster) || victim == caster)
        return false;
    if (spell_saving_throw(level, caster, victim, skill, skill_damage_kind(skill), CAST_LEVEL_SAVE)) {
        if (is_own_will(source))
            act(caster, nullptr, victim, TO_ALL, POS_RESTING, "Мимо!");
        return false;
    }
    return true;
}

// Curses last twice as long on mobiles.
int curse_ticks(int skill, CHAR_DATA* victim)
{
    // The skill indexes skill_table directly, so callers must have passed valid_skill first. A
    // table duration of 10 gives 10 ticks on a player and 20 on a mobile.
    const int ticks = skill_table[skill].duration;
    return victim->is_npc() ? 2 * ticks : ticks;
}

} // namespace

// The spell objects hold no state of their own, and constinit makes the compiler set them up
// before any code runs, so no order of start-up between source files matters.
constinit const Class_spell_agrimony Class_spell_agrimony::object{};
constinit const Class_spell_pollen Class_spell_pollen::object{};
constinit const Class_spell_tiredness Class_spell_tiredness::object{};
constinit const Class_spell_beastspite Class_spell_beastspite::object{};
constinit const Class_spell_caustic_juice Class_spell_caustic_juice::object{};

// ---------------------------------------------------------------------------
// Agrimony and the burrs it leaves

bool Class_spell_agrimony::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                    ROOM_INDEX_DATA*, CastContext&) const
{
    return seed_precheck(caster, victim, source, SEED_AGRIMONY);
}

void Class_spell_agrimony::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                   int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    // Checked before the seed is spent: a call that can't work costs no charge. The valid skill is
    // also what makes the later table lookups legal.
    if (!caster || !victim || !valid_skill(skill))
        return;
    spend_seed(caster, source, SEED_AGRIMONY);
    if (!seed_thrown(skill, level, caster, victim, source, cast,
                     "$c-Ti достае$yшь|т| колючий репейник и бросае$yшь|т| в $C-tv!"))
        return;
    if (is_own_will(source))
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "Репейник превращается в тысячу и облепляет $c-tv со всех сторон!");
    // Nobody sneaks with burrs rustling all over him.
    char_remove_affect_types(victim, {gsn_sneak});
    // The length matters twice: it runs down with time, and burdock_hinders_move takes a further
    // tick off it for each hindered step.
    char_add_affect(victim, JOIN_AVERAGE, skill, source, number_range(2, 3), level,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_AGRIMONY)}});
}

bool burdock_hinders_move(CHAR_DATA* ch)
{
    // Over water or in the air the burrs don't hold, but they stay on the character and their
    // duration is left alone.
    if (!ch || (ch->in_room && is_water_or_air_sector(ch->in_room->sector)))
        return true;
    const int at = ch->affected.find(gsn_agrimony);
    if (at < 0)
        return true;
    AFFECT& burrs = ch->affected[unsigned(at)];
    // A negative duration can't be worn down by steps, so such burrs neither hinder nor get
    // removed here.
    if (burrs.duration < 0)
        return true;
    // Each hindered step costs one tick of the burrs. With three ticks left, and no time passing
    // between tries, the first step leaves two, the second leaves one, and the third falls through
    // to the removal and succeeds.
    if (burrs.duration > PULSES_PER_TICK) {
        burrs.duration -= PULSES_PER_TICK;
        act(ch, nullptr, nullptr, TO_CHAR, POS_RESTING, "Репейники мешают тебе двигаться!");
        wait_at_least(ch, BURDOCK_HOLD_WAIT);
        return false;
    }
    // The burrs reference points into the affect list, so it must not be used once the effect is
    // removed.
    remove_spell_effect(gsn_agrimony, nullptr, ch, nullptr);
    return true;
}

// ---------------------------------------------------------------------------
// Pollen and the sneeze

bool Class_spell_pollen::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                  ROOM_INDEX_DATA*, CastContext&) const
{
    return seed_precheck(caster, victim, source, SEED_POLLEN);
}

void Class_spell_pollen::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                 ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim || !valid_skill(skill))
        return;
    spend_seed(caster, source, SEED_POLLEN);
    if (!seed_thrown(skill, level, caster, victim, source, cast, "$c-Ti швыряе$yшь|т| в $C-tv облако оранжевой пыльцы!"))
        return;
    // Lasts 15 to 25 seconds, not ticks. When the affect is not taken, the method stops here, so a
    // servant keeps its orders too.
    if (!char_add_affect_secs(victim, JOIN_STRONGER, skill, source, number_range(15, 25), level,
                              {{APPLY_AFFECT_BITS, int64_t(AFF_POLLEN)}})) {
        tell_already(caster, victim, source, "$C-Ti уже шмыгает носом.");
        return;
    }
    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti чихае$yшь|т| и шмыгае$yшь|т| носом.");
    // A sneezing servant in the forest forgets what it was told.
    if (victim->undead && victim->in_room && victim->in_room->sector == SECT_FOREST &&
        random_percent() < POLLEN_CONFUSES_SERVANT)
        victim->undead->orders.clear();
}

bool sneeze_check(CHAR_DATA* ch, int skill)
{
    if (!ch)
        return true;
    const int at = ch->affected.find(gsn_pollen);
    if (at < 0)
        return true;
    AFFECT& pollen = ch->affected[unsigned(at)];
    // At equal levels the threshold is 50. Pollen of level 50 on a character of level 40 gives 60:
    // a roll of 60 or more lets it go on, a lower one makes it sneeze.
    if (random_percent() >= pollen.level - ch->level + 50)
        return true;
    // Sneezing shortens the pollen but doesn't end it: 12 pulses become 7, then 2, and stay at 2
    // until time runs them out.
    if (pollen.duration > SNEEZE_PULSES)
        pollen.duration -= SNEEZE_PULSES;
    // The interrupted skill still costs its usual lag, although it is not carried out.
    if (valid_skill(skill))
        wait_at_least(ch, skill_table[skill].beats);
    ch->daze = 0;
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti чихае$yшь|т|!");
    return false;
}

// ---------------------------------------------------------------------------
// Tiredness and beastspite

bool Class_spell_tiredness::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                     ROOM_INDEX_DATA*, CastContext&) const
{
    return seed_precheck(caster, victim, source, SEED_TIREDNESS);
}

void Class_spell_tiredness::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                    int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim || !valid_skill(skill))
        return;
    spend_seed(caster, source, SEED_TIREDNESS);
    if (!seed_thrown(skill, level, caster, victim, source, cast,
                     "$c-Ti достае$yшь|т| зелёный волосатый шарик и бросае$yшь|т| в $C-tv!"))
        return;
    // The strength loss is a tenth of the level, cut towards zero: level 47 takes 4, and a level
    // below 10 takes nothing.
    if (!char_add_affect(victim, JOIN_STRONGER, skill, source, curse_ticks(skill, victim), level,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_TIREDNESS)}, {APPLY_STR, -level / 10}, {APPLY_INTEGER, 0}})) {
        tell_already(caster, victim, source, "$C-Ti уже проклят$A усталостью.");
        return;
    }
    act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, "{YОблако ярко-жёлтых лепестков{w окружает $c-tv.");
    act(victim, nullptr, nullptr, TO_CHAR, POS_RESTING,
        "{YОблако ярко-жёлтых лепестков{w окружает тебя, твои ноги становятся ватными...");
}

bool Class_spell_beastspite::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA*, CastContext&) const
{
    return seed_precheck(caster, victim, source, SEED_BEASTSPITE);
}

void Class_spell_beastspite::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                     int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim || !valid_skill(skill))
        return;
    spend_seed(caster, source, SEED_BEASTSPITE);
    // Victim and onlookers read different texts, which the single throw text of seed_thrown can't
    // give. They are shown first, so that a miss reads as the answer to them.
    if (is_own_will(source)) {
        act(caster, nullptr, victim, TO_VICT, POS_RESTING, "$c-Ti разжёвывает ярко-красную ягоду и плюёт тебе в лицо!");
        act(caster, nullptr, victim, TO_CHAR | TO_OTHERS, POS_RESTING,
            "$c-Ti разжёвывае$yшь|т| ярко-красную ягоду и плюё$yшь|т| в лицо $Cd!");
    }
    if (!seed_thrown(skill, level, caster, victim, source, cast, nullptr))
        return;
    if (!char_add_affect(victim, JOIN_STRONGER, skill, source, curse_ticks(skill, victim), level,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_BEASTSPITE)}})) {
        tell_already(caster, victim, source, "$C-Ti уже проклят$A.");
        return;
    }
    if (is_own_will(source)) {
        act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING,
            "Прямое попадание! Красная кашица с шипением впитывается в кожу жертвы.");
        act(victim, nullptr, nullptr, TO_CHAR, POS_RESTING,
            "Прямое попадание! Красная кашица с шипением впитывается в твою кожу.");
    }
}

// ---------------------------------------------------------------------------
// Caustic juice

bool Class_spell_caustic_juice::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                         ROOM_INDEX_DATA*, CastContext&) const
{
    // Unlike the other seeds, this one has no refusal of the caster as his own victim.
    return !caster || entangle_seed_check(caster, source, SEED_CAUSTIC_JUICE);
}

void Class_spell_caustic_juice::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                        int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim || !valid_skill(skill))
        return;
    spend_seed(caster, source, SEED_CAUSTIC_JUICE);
    const int damage = spell_damage(caster, victim, skill, level, source, random_spread(level, 3.0), 3.0);
    // There is no saving throw through seed_thrown here; the damage call alone decides whether the
    // juice took effect.
    const bool dealt = deal_damage(caster, victim, damage, skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0);
    if (is_dead_or_invalid(victim))
        return;
    // The acid strike gets the amount worked out above, not what the victim really lost, and is
    // skipped when no damage was dealt.
    if (dealt)
        elemental_acid(caster, victim, 2 * level, damage, STRIKE_CHAR, source);
    // The acid may have killed as well, so both are tested again before the caster's room is read.
    if (is_dead_or_invalid(victim) || is_dead_or_invalid(caster))
        return;
    // A druid's grown forest counts too, since its room is given the forest sector when it
    // matures.
    if (caster->in_room && caster->in_room->sector == SECT_FOREST && random_percent() < CAUSTIC_DAZE_CHANCE)
        inflict_daze(victim, CAUSTIC_DAZE);
}
