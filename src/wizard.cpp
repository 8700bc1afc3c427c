// The wizards' own powers: the spell damage finisher with its per-command
// power-of-elements outcome, the casting hooks, silent casting, the
// transfusion of mana, the protections, the hands, the illusions and the
// mana spring.
#include "wizard.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "act.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "fight_damage.h"
#include "grammar.h"
#include "handlers.h"
#include "learning.h"
#include "magic.h"
#include "magic_costs.h"
#include "materials.h"
#include "mem.h"
#include "ninja.h"
#include "objects.h"
#include "random.h"
#include "resist.h"
#include "service_standins.h"
#include "skills.h"
#include "spells.h"
#include "stats.h"
#include "visibility.h"
#include "wizard_spells.h"

namespace {

// Casts of the command, staves and room spells share one roll per command.
constexpr int POWER_OF_ELEMENTS_SOURCES = 0x40a;

// The outcome of the shared roll; it means something only while power_of_elements_computed is
// true.
bool power_of_elements_succeeded = false;

// A player who uses the extra properties of a spell he holds ancient
// knowledge of casts it his own way: without the power of elements and
// without whispering it.
bool own_way_with_spell(CHAR_DATA* ch, int skill)
{
    // The range test comes before the lookup because skill indexes ancient_knowledge; a skill of 0
    // or less is never cast in an own way.
    return ch && ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_BONUS) && skill > 0 &&
           skill < MAX_SKILL && ch->pcdata->ancient_knowledge[skill] > 0;
}

bool is_wizard(const CHAR_DATA* ch) { return ch && (ch->act & ACT_WIZARD); }

// The apply that raises the resistance to one damage kind.
constexpr int resist_apply(int kind) { return APPLY_RESIST_FIRST - 1 + kind; }

// The idle counter is a short; casting keeps lowering it, so it stops at
// its floor rather than wrapping round to a full counter.
void lower_idle_counter(CHAR_DATA* ch, int amount)
{
    // The subtraction is done in int, so -32760 less 24 becomes -32784 and is then raised to
    // -32768 before it is narrowed.
    ch->second_counter = int16_t(std::max<int>(SHRT_MIN, ch->second_counter - amount));
}

} // namespace

// True once spell_damage has made the roll. Later hits reuse the stored outcome until
// power_of_elements_forget clears it.
bool power_of_elements_computed = false;

// Marks the boundary between commands: without it the next command's spells would inherit the
// previous outcome instead of rolling.
void power_of_elements_forget()
{
    power_of_elements_computed = false;
    power_of_elements_succeeded = false;
}

// Teaches the skill only when dice are really thrown; a caster who is no wizard, lacks the skill
// or casts in his own way gets false and learns nothing.
bool power_of_elements_roll(CHAR_DATA* caster, int skill)
{
    if (!is_wizard(caster))
        return false;
    const int chance = get_skill(caster, gsn_power_of_elements);
    if (chance <= 0 || own_way_with_spell(caster, skill))
        return false;
    const bool success = chance >= random_percent();
    learn_by_use(caster, gsn_power_of_elements, success, 3);
    return success;
}

// Intelligence 13 or less gives 0.7 and each point above adds 0.03, so 18 gives 0.85. A missing
// caster counts as the lowest.
double spell_intelligence_factor(CHAR_DATA* caster)
{
    if (!caster)
        return 0.7;
    return std::max(0.7, 0.7 + 0.03 * (current_stat(caster, STAT_INT) - 13));
}

// The order of the steps sets the balance: the power of elements may raise the base, intelligence
// scales it, the caster's flat bonus is added unscaled, and a successful save halves the whole. A
// base of 0 or less comes back untouched, without using up the roll.
int spell_damage(CHAR_DATA* caster, CHAR_DATA* victim, int skill, int level, int source, int base, double power_factor)
{
    if (base <= 0)
        return base;
    const bool row = skill > 0 && skill < MAX_SKILL;

    if (source & POWER_OF_ELEMENTS_SOURCES) {
        if (!power_of_elements_computed) {
            // Set before the outcome is known, so a failed roll is remembered too and no later hit
            // of the command tries again.
            power_of_elements_computed = true;
            power_of_elements_succeeded = caster && power_of_elements_roll(caster, skill);
        }
        if (power_of_elements_succeeded && caster) {
            // Worked from the natural intelligence, not the current one. Skill 100, a spread
            // result of 60 and intelligence 20 give 100 * 60 / 100 * 20 / 15 = 80.
            const int raised =
                get_skill(caster, skill) * random_spread(level, power_factor) / 100 * caster->perm_stat[STAT_INT] / 15;
            // The larger value wins, so a successful roll with a poor spread does not weaken the
            // spell.
            base = std::max(base, raised);
        }
    }

    // The fraction is dropped: a base of 85 at the lowest factor 0.7 is 59.5 and becomes 59.
    int damage = int(base * spell_intelligence_factor(caster));

    // The kind is checked before it indexes the caster's bonuses; a skill with no valid kind
    // simply gets none.
    const int kind = skill_damage_kind(skill);
    if (caster && kind >= 0 && kind < DAM_KINDS) {
        int bonus = caster->spell_damage[kind];
        // Sustained re-casts and room spells strike many times: half the bonus.
        if (source == AFFECT_FROM_ROOM || (row && (skill_table[skill].target & TAR_AREA)))
            bonus /= 2;
        // Continuing from 59 with a bonus of 7: a single strike makes 66, an area spell 59 + 3 =
        // 62, and a save then leaves 33 or 31.
        damage += bonus;
    }

    if (spell_saving_throw(level, caster, victim, skill, kind, source))
        damage /= 2;
    return damage;
}

// ---------------------------------------------------------------------------
// Casting hooks

void wizard_cast_lag(CHAR_DATA* ch, int sn)
{
    // Time spent idle, kept in second_counter, can pay for the lag of an attack spell when
    // concentration succeeds. Everyone else waits the full lag.
    if (!ch)
        return;
    const int lag = spell_lag(ch, sn);
    // A player needs the concentration skill to go further, while an NPC wizard passes without
    // this test and still faces the roll below. Those stopped here keep their counter unchanged.
    if (!is_wizard(ch) || (ch->is_pc() && get_skill(ch, gsn_concentration) <= 0)) {
        wait_at_least(ch, lag);
        return;
    }
    const bool offensive = sn > 0 && sn < MAX_SKILL && (skill_table[sn].target & TAR_ATTACK);
    // Read once before the counter is lowered, because the final wait is worked out from the
    // earlier value.
    const int idle = ch->second_counter;
    // Without gathered time, or for a spell that is no attack, there is no roll and nothing is
    // learned, but the counter still drops, possibly below zero, so it must be earned back.
    if (idle <= 0 || !offensive) {
        wait_at_least(ch, lag);
        lower_idle_counter(ch, lag);
        return;
    }
    const bool success = get_skill(ch, gsn_concentration) >= random_percent();
    learn_by_use(ch, gsn_concentration, success, 10);
    // Enough idle time covers the whole lag: the caster does not wait, and the surplus is lost
    // with the reset.
    if (success && idle >= lag) {
        ch->second_counter = 0;
        return;
    }
    // With 10 idle and a lag of 24 the counter falls to -14 in either case; success leaves a wait
    // of 14, failure the full 24.
    lower_idle_counter(ch, lag);
    // The time gathered beforehand counts toward the lag.
    wait_at_least(ch, success ? lag - idle : lag);
}

// The skill is trained by hits and misses alike. On a miss the caster has already been told, so
// the code that asked needs no message of its own.
bool far_casting_roll(CHAR_DATA* ch)
{
    if (!ch)
        return false;
    const bool reached = get_skill(ch, gsn_far_casting) >= random_percent();
    learn_by_use(ch, gsn_far_casting, reached, 4);
    if (!reached)
        act(ch, nullptr, nullptr, TO_CHAR, POS_RESTING, "Ты промазал$a.");
    return reached;
}

// Works through the global cast_is_silent: success sets it, a failed roll clears it, and the early
// returns leave it as it was.
void silent_cast_check(CHAR_DATA* ch, int sn)
{
    if (!ch || !(ch->comm & COMM_WHISPER) || is_in_game(ch))
        return;
    // The wish to whisper is dropped for good, so a character who is no wizard does not come back
    // to this point on the next cast.
    if (!is_wizard(ch)) {
        ch->comm &= ~COMM_WHISPER;
        return;
    }
    if (get_skill(ch, gsn_whisper) >= random_percent()) {
        // The spell stays spoken even though the roll succeeded, and nothing is learned from it.
        if (ch->is_pc() && own_way_with_spell(ch, sn))
            return;
        cast_is_silent = true;
        learn_by_use(ch, gsn_whisper, true, 3);
        return;
    }
    // COMM_CRUSHVICT changes only the wording here; both cases go on to the same failed learning
    // and the same cleared flag.
    write_to_char((ch->comm & COMM_CRUSHVICT) ? "Тебе не удаётся мысленно произнести заклинание.\r\n"
                                              : "Тебе пришлось произнести заклинание вслух.\r\n",
                  ch);
    learn_by_use(ch, gsn_whisper, false, 3);
    cast_is_silent = false;
}

// Only records the wish in COMM_WHISPER; the roll comes at each cast, in silent_cast_check.
// Without the skill the setting cannot be changed either way.
bool do_whisper(CHAR_DATA* ch, char* argument)
{
    if (get_skill(ch, gsn_whisper) <= 0) {
        write_to_char("Ты не умеешь правильно мысленно произносить заклинания.\r\n", ch);
        return false;
    }
    char word[256];
    split_first_word(argument, word);
    bool on;
    // A bare command toggles. With a word, only "on" in any letter case switches it on, and every
    // other word switches it off.
    if (!word[0])
        on = !(ch->comm & COMM_WHISPER);
    else
        on = strcasecmp(word, "on") == 0;
    if (on) {
        ch->comm |= COMM_WHISPER;
        write_to_char("Теперь ты пытаешься произносить заклинания мысленно.\r\n", ch);
    } else {
        ch->comm &= ~COMM_WHISPER;
        write_to_char("Теперь ты произносишь заклинания голосом.\r\n", ch);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Transfusion of mana into health

namespace {

// The health the running transfusion gave: its maximum hit points apply.
int transfused_health(const CHAR_DATA* ch)
{
    // The amount is read back from the affect because perm_mana may have changed since the start,
    // and a fresh quarter of it would no longer match what was given.
    for (const AFFECT& af : ch->affected)
        if (af.type == gsn_mana_transfusion && af.apply == APPLY_HIT)
            return af.modifier;
    return 0;
}

} // namespace

// One command for both directions: the first use turns a quarter of the natural mana into health,
// and a use while the affect lasts turns it back. The way back has no roll and no lag.
bool do_transfusion(CHAR_DATA* ch, char*)
{
    const int chance = get_skill(ch, gsn_mana_transfusion);
    if (chance <= 0) {
        write_to_char("Ты не умеешь делать это.\r\n", ch);
        return false;
    }

    if (ch->is_affected(gsn_mana_transfusion)) {
        const int c = transfused_health(ch);
        // Health must be strictly above the amount, so that at least 1 point remains after giving
        // it back.
        if (ch->hit <= c) {
            write_to_char("Но у тебя слишком мало здоровья, чтобы перелить его обратно в ману!\r\n", ch);
            return false;
        }
        // Both results are worked out before the affect goes and written after it, so whatever its
        // removal does to the current values is overridden.
        const int hit = ch->hit - c;
        const int mana = ch->mana + c;
        ch->remove_affect_type(gsn_mana_transfusion);
        show_wear_off(gsn_mana_transfusion, ch, ch);
        ch->hit = hit;
        // The cap is applied after the removal, when the affect's mana penalty is no longer in
        // force; mana above it is lost.
        ch->mana = std::min(mana, ch->max_mana);
        return false;
    }

    // A natural mana of 400 moves 100 points, and the current mana must hold at least that many.
    const int c = ch->perm_mana / 4;
    if (ch->mana < c) {
        write_to_char("Не хватает энергии.\r\n", ch);
        return false;
    }
    // Charged before the roll, so a failed attempt costs the same time as a successful one.
    wait_at_least(ch, 24);
    const bool success = chance >= random_percent();
    learn_by_use(ch, gsn_mana_transfusion, success, 2);
    if (!success) {
        write_to_char("Ты напрягаешься... но ничего не выходит.\r\n", ch);
        return false;
    }
    write_to_char("Ты напрягаешься... и чувствуешь, как твоя жизненная стойкость увеличивается!\r\n"
                  "Но в голове ощущается странная пустота.\r\n",
                  ch);
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "Глаза $cr {Rполыхнули красным огнём{w.");
    const int level = ch->level;
    // Health and mana get opposite changes of the same size, and the health entry is what
    // transfused_health later looks for. At level 51 the integer half is 25, so hitroll gains 25
    // and damroll 25 * 0.4 = 10.
    char_add_affect(ch, JOIN_REFUSE_WEAKER, gsn_mana_transfusion, AFFECT_FROM_SKILL, 24, level,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_TRANSFUSION)},
                     {APPLY_HIT, c},
                     {APPLY_MANA, -c},
                     {APPLY_HITROLL, level / 2},
                     {APPLY_DAMROLL, std::lround(level / 2 * 0.4)},
                     {APPLY_STR, 1},
                     {APPLY_INT, -3}});
    // Has to follow the affect, which raises max_hit; done earlier, the old maximum would cut off
    // the new health.
    ch->hit = std::min(ch->hit + c, ch->max_hit);
    ch->mana -= c;
    // Gathered idle time is given up, so concentration has nothing to set against the lag of the
    // next attack spell.
    ch->second_counter = 0;
    if (ch->in_room)
        sustained_spell_remove_matching(ch->in_room->sustained_spells, 0, ch, nullptr);
    return false;
}

// ---------------------------------------------------------------------------
// Protections against the elements

void elemental_resistance(int skill, int level, CHAR_DATA* caster, CHAR_DATA* target, int source, int first_apply,
                          int second_apply, const char* element)
{
    if (!target || skill <= 0 || skill >= MAX_SKILL)
        return;
    // The four protections exclude one another, so the other three go first. They are gone even if
    // the new one is then refused as weaker. Protections from a script skip this and may stand
    // together.
    if (!(source & AFFECT_FROM_SCRIPT)) {
        const int others[] = {gsn_fire_resistance, gsn_water_resistance, gsn_air_resistance, gsn_earth_resistance};
        for (int other : others)
            if (other != skill)
                target->remove_affect_type(other);
    }
    // Cast on someone else, the protection lasts a fifth of the time, rounded down: 24 ticks
    // become 4.
    int ticks = skill_table[skill].duration;
    if (caster && caster != target)
        ticks /= 5;
    // The first apply gets the strong protection and the second half of it. When a stronger one of
    // the same skill holds, only the caster hears of it and the target sees nothing.
    if (!char_add_affect(target, JOIN_REFUSE_WEAKER, skill, source, ticks, level,
                         {{first_apply, 20}, {second_apply, 10}})) {
        if (caster)
            act(caster, nullptr, target, TO_CHAR, POS_RESTING, "$C-Ti уже защищ$Gено|ён|ена|ены| от сил %s.",
                element);
        return;
    }
    act(target, nullptr, target, TO_CHAR | TO_SELF, POS_RESTING,
        "Ты чувствуешь, что лучше защищ$Gено|ён|ена|ены| от сил %s.", element);
    if (caster && caster != target)
        act(caster, nullptr, target, TO_CHAR, POS_RESTING, "$N теперь лучше защищ$Gено|ён|ена|ены| от сил %s.",
            element);
}

// One constant object serves each spell class; constinit makes the compiler reject it if it would
// need code at startup, so it is ready before other static objects are built.
constinit const Class_spell_fire_resistance Class_spell_fire_resistance::object{};
constinit const Class_spell_water_resistance Class_spell_water_resistance::object{};
constinit const Class_spell_air_resistance Class_spell_air_resistance::object{};
constinit const Class_spell_earth_resistance Class_spell_earth_resistance::object{};

void Class_spell_fire_resistance::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                          int source, ROOM_INDEX_DATA*, CastContext&) const
{
    // The order of the two applies matters: fire comes first and gets 20, light second and gets
    // 10. The other three spells follow the same pattern with their own pairs.
    elemental_resistance(skill, level, caster, victim, source, resist_apply(DAM_FIRE), resist_apply(DAM_LIGHT),
                         "огня");
}

void Class_spell_water_resistance::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                           int source, ROOM_INDEX_DATA*, CastContext&) const
{
    elemental_resistance(skill, level, caster, victim, source, resist_apply(DAM_WATER), resist_apply(DAM_COLD), "воды");
}

void Class_spell_air_resistance::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                         int source, ROOM_INDEX_DATA*, CastContext&) const
{
    elemental_resistance(skill, level, caster, victim, source, resist_apply(DAM_AIR), resist_apply(DAM_LIGHTNING),
                         "воздуха");
}

void Class_spell_earth_resistance::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                           int source, ROOM_INDEX_DATA*, CastContext&) const
{
    elemental_resistance(skill, level, caster, victim, source, resist_apply(DAM_EARTH), resist_apply(DAM_HARM),
                         "земли");
}

// ---------------------------------------------------------------------------
// Freezing and petrifaction of the hands

void limb_spell(CHAR_DATA* caster, CHAR_DATA* target, int skill, int source, int level, const char* saved,
                const char* to_room, const char* to_victim, const char* already)
{
    // The shared body of both hand spells. The texts saved and to_victim go through write_to_char
    // and need their own line end; to_room and already go through act and are written without one.
    if (!caster || !target || skill <= 0 || skill >= MAX_SKILL)
        return;
    if (skill_saving_throw(level, caster, target, skill, source)) {
        write_to_char(saved, target);
        write_to_char("У тебя ничего не получилось.\r\n", caster);
        return;
    }
    // A false result means the affect was not added, so the caster gets the "already" text and
    // neither the room nor the target sees a new effect.
    if (!char_add_affect(target, JOIN_STRONGER, skill, source, skill_table[skill].duration, level,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_PARALYSIS)}, {APPLY_DEX, -2}, {APPLY_STR, -2}})) {
        act(caster, nullptr, target, TO_CHAR, POS_RESTING, "%s", already);
        return;
    }
    // Passed through "%s" so that a percent sign in the text is not taken for a format.
    act(target, nullptr, nullptr, TO_ALL, POS_RESTING, "%s", to_room);
    write_to_char(to_victim, target);
}

constinit const Class_spell_freezing Class_spell_freezing::object{};
constinit const Class_spell_petrifaction Class_spell_petrifaction::object{};

void Class_spell_freezing::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                   ROOM_INDEX_DATA*, CastContext& cast) const
{
    // The fight starts before the saving throw, so even a resisted spell counts as an attack. The
    // victim may not survive it, hence the test before he is touched again.
    cast.start_fight(victim, 0);
    if (is_dead_or_invalid(victim))
        return;
    limb_spell(caster, victim, skill, source, level, "Ты чувствуешь обжигающий холод в руках.\r\n",
               "Руки $cr покрываются инеем, $e морщится от боли.",
               "Ты чувствуешь обжигающий холод в руках, они заледенели и не слушаются тебя!\r\n",
               "$C-Ti уже обморожен$A.");
}

void Class_spell_petrifaction::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    // The same order as in freezing: fight first, then the check that the victim is still there,
    // then the spell.
    cast.start_fight(victim, 0);
    if (is_dead_or_invalid(victim))
        return;
    limb_spell(caster, victim, skill, source, level, "Ты чувствуешь, как кожа на руках покрывается твёрдой коркой.\r\n",
               "Руки $cr становятся серыми, словно камень.",
               "Ты чувствуешь слабость в руках, каждое движение теперь причиняет боль.\r\n", "$C-Ti уже окаменел$A.");
}

// ---------------------------------------------------------------------------
// Illusions

namespace {

// Adds up the count stored in each affect of the fancy spell, so several separate affects still
// give one total; 0 when there are none.
int illusions_around(const CHAR_DATA* ch)
{
    int count = 0;
    for (const AFFECT& af : ch->affected)
        if (af.type == gsn_fancy && af.apply == APPLY_INTEGER)
            count += af.modifier;
    return count;
}

} // namespace

// Exact numbers are shown only from 1 to 10. More than that becomes a cloud, and a total of 0 or
// less gives vague shadows.
void fancy_glance(CHAR_DATA* viewer, CHAR_DATA* target)
{
    if (!viewer || !target)
        return;
    const int count = illusions_around(target);
    if (count <= 0)
        act(viewer, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD, "Какие-то тени окружают $C-t4.");
    else if (count > 10)
        act(viewer, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD, "Ты видишь тучи наваждений вокруг $C-cr.");
    else
        act(viewer, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD, "Ты видишь %d %s вокруг $C-cr.", count,
            plural_form(count, "наваждение", "наваждения", "наваждений"));
}

constinit const Class_spell_fancy Class_spell_fancy::object{};

// Nothing is refused beforehand; a cast that cannot work, such as one on the caster himself, fails
// in perform after the gestures have been shown.
bool Class_spell_fancy::precheck(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*,
                                 CastContext&) const
{
    return true;
}

// The gestures come first, then one combined test decides between illusions that scatter and
// illusions that settle on the victim. The victim may be in another room, which changes who gets
// which text.
void Class_spell_fancy::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim)
        return;
    const bool here = victim->in_room == caster->in_room;
    if (source == AFFECT_FROM_ROOM) {
        act(caster, nullptr, victim, TO_ROOM, POS_RESTING,
            "Со стороны $c-tr появляются какие-то странные тени, огни, они летят к $C-td.");
    } else {
        act(caster, nullptr, victim, TO_OTHERS, POS_RESTING,
            "$n закрывает руками лицо, склонив голову. Вдруг $e резко разводит руки: $s глаза и рот светятся "
            "жёлтым огнём, оттуда вылетают какие-то странные тени, огни, они летят к $C-td.");
        if (here)
            act(caster, nullptr, victim, TO_VICT, POS_RESTING,
                "$n закрывает руками лицо, склонив голову. Вдруг $e резко разводит руки: $s глаза и рот светятся "
                "жёлтым огнём, оттуда вылетают какие-то странные тени, огни, они летят прямо к тебе!");
        else if (victim->can_see_things(false))
            write_to_char("Вдруг откуда-то появляются какие-то странные тени, огни, они летят прямо к тебе!\r\n",
                          victim);
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING,
            "Ты закрываешь руками лицо, склонив голову. Вызванный тобой морок заполняет разум. Резко выпрямившись, "
            "ты избавляешься от наваждений, направив их в сторону $C2.");
    }

    const int gap = level - victim->magic_level();
    // Up to a gap of 10 the chance moves one for one, and beyond that by the square: 12 gives 2 *
    // 2 + 10 = 14 and 15 gives 35. A victim above the spell's level makes it negative.
    const int d = gap > 10 ? (gap - 10) * (gap - 10) + 10 : gap;
    // In a forest, a victim with AFF_WILD_FUSION gets an extra chance that grows with the
    // illusions already on him: one gives 10 - 10 = 0, three give 20.
    const bool wild = (victim->affected_by & int64_t(AFF_WILD_FUSION)) && victim->in_room &&
                      victim->in_room->sector == SECT_FOREST;
    // The tests stop at the first that holds, so no dice are thrown for a caster targeting himself
    // or a victim below resting. With d at 35 the level test fails the spell only on rolls above
    // 85.
    if (victim == caster || victim->position < POS_RESTING || check_mresist(caster, victim, skill) ||
        d + 50 < random_percent() || (wild && random_percent() < 10 * illusions_around(victim) - 10)) {
        act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "Наваждения исчезают в небе.");
        if (!here && victim != caster)
            write_to_char("Наваждения проносятся мимо.\r\n", victim);
        return;
    }

    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "Наваждения окружают $c-tv дьявольским хороводом.");
    // A gap of 25 allows 1 to 3 new illusions. A gap of -15 would give 0, so the floor of 1 keeps
    // the range for number_range valid.
    const int most = std::max(1, (level - victim->magic_level()) / 10 + 1);
    // Joined by sum, so repeated casts build on the earlier illusions; the spell level serves as
    // both duration and level.
    char_add_affect(victim, JOIN_SUM, skill, source, level, level,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_FANCY)}, {APPLY_INTEGER, number_range(1, most)}});
    if (can_see_char(caster, victim))
        fancy_glance(caster, victim);
    if (!here)
        note_attack_direction(victim, skill);
}

// ---------------------------------------------------------------------------
// The mana spring

namespace {

// How much mana a material holds, per level of the object, in tenths:
// precious and magical matter most, food and flesh least. One row per
// material, in the order of the material table.
constexpr int MATERIAL_MANA_FACTORS[MATERIAL_COUNT] = {
    10,  // nonset
    40,  // adamant
    45,  // adamantite
    25,  // bone
    15,  // brass
    15,  // bronze
    10,  // clay
    15,  // cloth
    20,  // copper
    60,  // crystal
    80,  // diamond
    35,  // ebony
    100, // energy
    20,  // feathers
    5,   // flesh
    5,   // food
    15,  // fur
    60,  // gem
    25,  // glass
    50,  // gold
    10,  // ice
    10,  // iron
    35,  // ivory
    15,  // leather
    70,  // mithril
    30,  // oak
    10,  // paper
    55,  // pearl
    55,  // platinum
    25,  // silk
    50,  // silver
    15,  // steel
    20,  // stone
    5,   // vegetable
    25,  // wood
    15,  // wool
};

// A material number outside the table counts as its first row instead of reading past the array.
int material_mana_factor(int material)
{
    return material >= 0 && material < MATERIAL_COUNT ? MATERIAL_MANA_FACTORS[material] : MATERIAL_MANA_FACTORS[0];
}

// The object kinds that hold mana: lights, weapons, treasures, armour,
// clothing, jewels and tail weapons.
bool holds_mana(int item_type)
{
    switch (item_type) {
    case 1:
    case 5:
    case 8:
    case 9:
    case 11:
    case 33:
    case 40:
        return true;
    default:
        return false;
    }
}

// Bits of the second word of the extra flags.
constexpr int64_t second_word(int64_t bits) { return bits << 32; }

// The caster's own mana hurts him as it is, whatever his level.
void strike_back(CHAR_DATA* caster, int damage)
{
    // Zero or less makes no call at all, so a caster with little or no mana left takes no blow.
    if (damage > 0)
        deal_damage(caster, caster, damage, gsn_mana_spring, skill_damage_kind(gsn_mana_spring),
                    DAMAGE_MESSAGES | DAMAGE_RAW, 0);
}

} // namespace

// How much mana the object can take. Anything of level 9 or less, damaged or of another kind holds
// 0, and mana_spring_charge then treats nearly all the mana as excess.
int object_mana_value(OBJ_DATA* obj)
{
    if (!obj || obj->level <= 9 || obj->condition < 100 || !holds_mana(obj->item_type))
        return 0;
    // Kept as a double until the end so that the halves from the flags are not lost step by step.
    // Level 50 with factor 80 makes 4000, or 400 after the final division by ten.
    double value = double(obj->level) * material_mana_factor(obj->material);
    const int64_t flags = obj->extra_flags;
    // The flag factors multiply: two of 1.5 turn 2500 into 5625, and the result is cut to 562.
    if (flags & second_word(0x100))
        value *= 1.5;
    if (flags & second_word(0x40))
        value *= 1.5;
    if (flags & second_word(0x4))
        value *= 2;
    if (flags & second_word(0x1))
        value /= 2;
    if (flags & second_word(0x10))
        value /= 2;
    return int(value / 10);
}

// Refuses a cast before any mana is spent, telling the reason. A burnproof object passes on
// purpose of the flow: its penalty is dealt in mana_spring_charge.
bool mana_spring_check(CHAR_DATA* caster, OBJ_DATA* obj)
{
    if (!caster || !obj)
        return false;
    if (caster->affected_by & int64_t(AFF_CHARM)) {
        act(caster, obj, nullptr, TO_ALL, POS_RESTING,
            "$c-Ti тупо смотри$yшь|т| на $o4... то ли поглупел$a, то ли прикидывае$yшься|тся|.");
        return false;
    }
    // Either kind of source counts as charged, so a second cast cannot add to an object that
    // already is one.
    if (obj->extra_flags & (ITEM_LIFE_SOURCE | ITEM_MANA_SOURCE)) {
        write_to_char("Этот предмет уже заряжен.\r\n", caster);
        return false;
    }
    if (obj->condition < 100) {
        write_to_char("Этот предмет нуждается в ремонте.\r\n", caster);
        return false;
    }
    return true;
}

// Takes all the caster's mana whatever the object can hold. It tests only for null, so the other
// conditions must have been checked by mana_spring_check first.
void mana_spring_charge(CHAR_DATA* caster, OBJ_DATA* obj)
{
    if (!caster || !obj)
        return;
    // Remembered because the caster's mana is set to -10 before the excess and the blow are worked
    // out.
    const int mana = caster->mana;
    // Nothing is stored: the caster loses all his mana and a quarter of it hits him, so 400 mana
    // costs 100 damage.
    if (obj->extra_flags & ITEM_BURNPROOF) {
        act(caster, obj, nullptr, TO_CHAR, POS_RESTING, "Твоя энергия отразилась от $o2 и ударила назад!");
        act(caster, obj, nullptr, TO_ROOM, POS_RESTING, "Энергия $cr отразилась от $o2 и ударила назад!");
        caster->mana = -10;
        strike_back(caster, mana / 4);
        return;
    }
    const int capacity = object_mana_value(obj);
    // The charge is the smaller of mana and capacity, stored in thousandths; the floor of 0
    // matters when the caster's mana is already negative.
    obj_effect_mana_spring(obj, AFFECT_FROM_SPELL, std::max(0, std::min(mana, capacity)) * 1000,
                           caster->magic_level());
    write_to_char("Ты чувствуешь, как твоя магическая энергия быстро уходит.\r\n", caster);
    act(caster, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n выглядит очень устало.");
    caster->mana = -10;
    // An excess below 4 is forgiven, since a quarter of it would be 0. With 500 mana and a
    // capacity of 400 the object bursts and the caster takes 100 / 4 = 25; with 403 it holds.
    if (mana - capacity >= 4) {
        // More than the object can hold tears it apart, and the rest of the
        // mana strikes back at its master.
        act(caster, obj, nullptr, TO_ALL, POS_RESTING,
            "$o1 засветил$fось|ся|ась|ись| нестерпимо ярким белым сиянием и взорвал$fось|ся|ась|ись|!");
        // The object goes only after the message that names it, and obj must not be used from here
        // on.
        destroy_object(obj);
        strike_back(caster, (mana - capacity) / 4);
        return;
    }
    act(caster, obj, nullptr, TO_CHAR, POS_RESTING, "Теперь $o1 будет ценным источником %s.", "магической энергии");
}

constinit const Class_spell_mana_spring Class_spell_mana_spring::object{};

bool Class_spell_mana_spring::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int, ROOM_INDEX_DATA*,
                                       CastContext&) const
{
    // Runs the refusals ahead of perform, which goes straight to the charging and does not repeat
    // them.
    return mana_spring_check(caster, obj);
}

void Class_spell_mana_spring::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int, ROOM_INDEX_DATA*,
                                      CastContext&) const
{
    mana_spring_charge(caster, obj);
}
