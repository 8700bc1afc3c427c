// The paladins' prayers and the spells they spend on others: the prayers for
// mana, the magic mirror and the mana shield; taking another's pain,
// sharing health, lengthening protections, blessing a whole equipment and
// the holy light that opens the eyes.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "group.h"
#include "magic.h"
#include "mem.h"
#include "paladin_spells.h"
#include "periodic_standins.h"
#include "random.h"
#include "skills.h"
#include "spell_classes.h"
#include "spells.h"
#include "stats.h"

// Casts the paladins' prayers and helping spells, which as a rule fall on the caster when no
// victim is given; accept pain and divided health need another person. The prayers restore mana or
// lay a timed protection whose length comes from one shared reckoning. The others work directly on
// what characters already carry: hit points, conditions, the affect list and the worn objects.
// Code that edits an affect list by hand recalculates its owner afterwards, and spells made of
// several attempts gather one flag that decides between the success text and the refusal.
constinit const Class_spell_prayer_jalinne Class_spell_prayer_jalinne::object{};
constinit const Class_spell_prayer_norhat Class_spell_prayer_norhat::object{};
constinit const Class_spell_prayer_otini Class_spell_prayer_otini::object{};
constinit const Class_spell_divided_health Class_spell_divided_health::object{};
constinit const Class_spell_faerie_sparks Class_spell_faerie_sparks::object{};
constinit const Class_spell_great_bless Class_spell_great_bless::object{};
constinit const Class_spell_holylight Class_spell_holylight::object{};
constinit const Class_spell_accept_pain Class_spell_accept_pain::object{};

namespace {

constexpr const char* IMPOSSIBLE = "Это невозможно.\r\n";

// ---------------------------------------------------------------------------
// Prayer jalinne

// Within this many seconds of a fight the gods hear no prayer for mana.
constexpr int JALINNE_QUIET_SECONDS = 300;
// The consolation for an unheard prayer, given even when the chance was 0.
constexpr int JALINNE_FAILED_GAIN = 7;

// A game the caster plays in may let it pray right after a fight.
bool game_lets_pray(CHAR_DATA* caster)
{
    // Any game the caster belongs to counts, whichever it is.
    return GameManager::instance().game_of_char(caster) != nullptr;
}

// The caster's state sets the chance, and then the target's mana may cancel it. With a maximum of
// 200, a target at 190 or more gets 0; from 101 to 189 it must be sitting or resting while the
// chance is the full 100; at 100 or less the chance stands as it is.
int jalinne_chance(CHAR_DATA* caster, CHAR_DATA* target)
{
    int chance;
    if (caster->has_adrenaline())
        chance = 30;
    else if (caster->fought_within(JALINNE_QUIET_SECONDS))
        chance = game_lets_pray(caster) ? 50 : 0;
    else
        chance = 100;
    const bool resting = target->position == POS_RESTING || target->position == POS_SITTING;
    if (target->mana >= target->max_mana - 10)
        return 0;
    if (target->mana > target->max_mana / 2 && !(chance == 100 && resting))
        return 0;
    return chance;
}

// The position decides the share: with a maximum of 200, sitting or resting offers 200, standing
// 100, and any other position, such as fighting or sleeping, 50. This is an offer; add_mana cuts
// it at the maximum.
int jalinne_gain(const CHAR_DATA* target)
{
    switch (target->position) {
    case POS_RESTING:
    case POS_SITTING:
        return target->max_mana;
    case POS_STANDING:
        return target->max_mana / 2;
    default:
        return target->max_mana / 4;
    }
}

// Mana rises up to the maximum, and a surplus some other power gave stays.
void add_mana(CHAR_DATA* ch, int gain)
{
    // With a maximum of 200, mana 150 and a gain of 100 end at 200, while mana 250 stays 250. The
    // outer maximum is what keeps the surplus from being cut.
    ch->mana = std::max(ch->mana, std::min(ch->max_mana, ch->mana + gain));
}

// ---------------------------------------------------------------------------
// Prayers norhat and otini

// A prayer from a fountain lasts only moments; one said for oneself lasts
// by the level; wisdom lengthens both.
int prayer_seconds(int level, CHAR_DATA* caster, CHAR_DATA* target, int source)
{
    // Wisdom 20 is the zero point, each point above or below it being worth a minute. At level 50
    // and wisdom 25 a prayer for oneself lasts 60 * 25 + 300 = 1800 seconds, for another 360. Low
    // wisdom can make the result zero or negative, so callers must test it before laying an
    // affect.
    const int base = (source & AFFECT_FROM_DRINK) ? 5 : 60 * (caster == target ? level / 2 : 1);
    return base + 60 * current_stat(caster, STAT_WIS) - 1200;
}

bool has_any_facet(CHAR_DATA* ch)
{
    for (int facet : {FACET_HEALER, FACET_EXORCIST, FACET_INQUISITOR})
        if (ch->has_facet(facet, true))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Accept pain

bool charmed_by_another(CHAR_DATA* target, CHAR_DATA* caster)
{
    // The caster's own charmed follower is not refused, nor is one whose charm has no master.
    return (uint64_t(target->affected_by) & AFF_CHARM) && target->master && target->master != caster;
}

// The conditions a caster in good shape takes over from a suffering player.
bool exchange_conditions(CHAR_DATA* caster, CHAR_DATA* target)
{
    // Conditions live in the player data, so both sides must be players and have it.
    if (caster->is_npc() || target->is_npc() || !caster->pcdata || !target->pcdata)
        return false;
    bool moved = false;
    auto exchange = [&](int condition) {
        // The values are swapped, not copied, so the target receives the caster's better state.
        // The tests below let this happen just where the caster is well and the target suffers, so
        // the caster never hands over a trouble of his own.
        std::swap(caster->pcdata->condition[condition], target->pcdata->condition[condition]);
        moved = true;
    };
    if (!caster->is_drunk() && target->is_drunk())
        exchange(COND_DRUNK);
    if (!caster->is_thirsty() && target->is_thirsty())
        exchange(COND_THIRST);
    if (!caster->is_hungry() && target->is_hungry())
        exchange(COND_HUNGER);
    return moved;
}

bool may_take_over(int skill, CHAR_DATA* caster)
{
    if (!valid_skill(skill))
        return false;
    const SKILL_ENTRY& row = skill_table[skill];
    // A spell cast without starting a fight is no harm to take on.
    constexpr uint64_t SKILL_DIRECT_NO_FIGHT = 0x2;
    // A spell the caster already suffers from is left on the target, so it is not doubled on him.
    return (row.flags & SKILL_HARMFUL) && !(row.high_flags & SKILL_DIRECT_NO_FIGHT) && !caster->is_affected(skill);
}

// The target's harmful spells the caster lacks pass to the caster.
bool take_over_affects(CHAR_DATA* caster, CHAR_DATA* target)
{
    // The skills are gathered first and moved afterwards, because moving removes entries from the
    // list this loop walks by index.
    std::vector<int> taken;
    for (unsigned i = 0; i < target->affected.size(); ++i) {
        if (!target->affected.starts_group(i))
            continue;
        const AFFECT& af = target->affected[i];
        // Affects with a negative duration are not a reason to take a skill. A skill may head
        // several groups, so the search keeps it from being listed and moved twice.
        if (af.duration >= 0 && may_take_over(af.type, caster) &&
            std::find(taken.begin(), taken.end(), af.type) == taken.end())
            taken.push_back(af.type);
    }
    for (int skill : taken) {
        // Weakness and slowness first strip their opposites, giant strength and haste, from the
        // caster.
        if (skill == gsn_weaken)
            remove_spell_effect(gsn_giant_strength, caster, caster, nullptr);
        else if (skill == gsn_slow)
            remove_spell_effect(gsn_haste, caster, caster, nullptr);
        // The affects must be copied to the caster before the removal below, which takes them from
        // the target. They arrive with the level and the time they had.
        for (const AFFECT& af : target->affected.select_type(skill))
            caster->affected.push(af);
        caster->recalc();
        remove_spell_effect(skill, caster, target, nullptr);
    }
    return !taken.empty();
}

// ---------------------------------------------------------------------------
// Faerie sparks

constexpr int SPARKS_LONGEST = 2480;

// The caster must know the spell himself, whoever laid it on the target. Spells that are spent by
// use are left out, so their time is not lengthened.
bool sparks_feed(int skill, CHAR_DATA* caster)
{
    if (!valid_skill(skill))
        return false;
    const SKILL_ENTRY& row = skill_table[skill];
    return (row.flags & SKILL_SPELL) && (row.target & TAR_DEFENSIVE) && !(row.high_flags & SKILL_SPENT_BY_USE) &&
           get_skill(caster, skill) > 0;
}

// ---------------------------------------------------------------------------
// Holylight

// More than this many pulses gained counts as something happening.
constexpr int HOLYLIGHT_NOTICEABLE = 60;

// Addresses of the skill numbers, read when the spell is cast and not when this table is built.
const int* const HOLYLIGHT_SPELLS[] = {&gsn_detect_invis, &gsn_detect_hidden, &gsn_detect_magic, &gsn_detect_evil,
                                       &gsn_detect_good,  &gsn_farsight,      &gsn_infravision};

} // namespace

// ---------------------------------------------------------------------------
// Prayer jalinne

void Class_spell_prayer_jalinne::perform(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int,
                                         ROOM_INDEX_DATA*, CastContext&) const
{
    // A prayer without a victim is for the caster himself.
    CHAR_DATA* target = victim ? victim : caster;
    if (!caster || !target)
        return;
    const int chance = jalinne_chance(caster, target);
    // The zero is tested on its own, so a hopeless prayer fails without a draw. The failure text
    // goes to the caster, but the little mana goes to the target.
    if (chance <= 0 || random_percent() > chance) {
        write_to_char("Ничего не произошло.\r\n", caster);
        add_mana(target, JALINNE_FAILED_GAIN);
        return;
    }
    add_mana(target, jalinne_gain(target));
    act(target, nullptr, nullptr, TO_ALL, POS_RESTING, "Внезапно вокруг $c-tr возникает {Yстолб сияющей энергии{w!");
    write_to_char("Ты чувствуешь, как энергия наполняет тебя.\r\n", target);
}

// ---------------------------------------------------------------------------
// Prayer norhat

void Class_spell_prayer_norhat::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                        int source, ROOM_INDEX_DATA*, CastContext&) const
{
    CHAR_DATA* target = victim ? victim : caster;
    if (!caster || !target)
        return;
    // A prayer too short to last would never end: the affect needs time.
    const int seconds = prayer_seconds(level, caster, target, source);
    // The time is tested before the affect is tried. For another person and wisdom 19 it is 60 +
    // 1140 - 1200 = 0, so the prayer fails; a stronger mirror already present makes it fail as
    // well.
    if (seconds <= 0 || !char_add_affect_secs(target, JOIN_REFUSE_WEAKER, skill, source, seconds, level,
                                              {{APPLY_AFFECT_BITS, int64_t(AFF_MIRROR)}})) {
        tell_spell_failed(caster, source);
        return;
    }
    act(target, nullptr, nullptr, TO_ALL, POS_RESTING,
        "Вдруг из ничего появляется длинная и тонкая блестящая лента. Она начинает\r\n"
        "скользить вокруг $c-tr, всё быстрее и быстрее, сливаясь в туманное зеркало.");
}

// ---------------------------------------------------------------------------
// Prayer otini

void Class_spell_prayer_otini::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext&) const
{
    CHAR_DATA* target = victim ? victim : caster;
    if (!caster || !target)
        return;
    const int seconds = prayer_seconds(level, caster, target, source);
    // The facet is the caster's, even when the prayer is for another. Without one the three
    // resisting applies still go in, with the value 0.
    const int resist = has_any_facet(caster) ? 30 : 0;
    // The shield and the resistances form one affect, so they begin and end together.
    if (seconds <= 0 ||
        !char_add_affect_secs(target, JOIN_REFUSE_WEAKER, skill, source, seconds, level,
                              {{APPLY_AFFECT_BITS, int64_t(AFF_MANA_SHIELD)},
                               {109, resist},
                               {113, resist},
                               {108, resist}})) {
        tell_spell_failed(caster, source);
        return;
    }
    act(target, nullptr, nullptr, TO_ALL, POS_RESTING, "Словно огромный мыльный пузырь надувается вокруг $c-tr.");
}

// ---------------------------------------------------------------------------
// Accept pain

bool Class_spell_accept_pain::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                       ROOM_INDEX_DATA*, CastContext&) const
{
    // This check stands alone and does not call the common one. The target may be asleep but not
    // in a worse position, and the caster cannot pick himself.
    if (caster && victim && victim != caster && !charmed_by_another(victim, caster) &&
        victim->position >= POS_SLEEPING)
        return true;
    tell_speaking(caster, source, IMPOSSIBLE);
    return false;
}

void Class_spell_accept_pain::perform(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim || victim == caster)
        return;
    bool taken = false;
    // Daze moves whole, and just when the caster has none, so it is never added up or overwritten.
    if (victim->daze > 0 && caster->daze == 0) {
        caster->daze = victim->daze;
        victim->daze = 0;
        taken = true;
    }
    // The call stands left of the || on purpose: the other way round, an earlier success would
    // skip it and leave this pain with the target. The next line keeps the same order.
    taken = exchange_conditions(caster, victim) || taken;
    taken = take_over_affects(caster, victim) || taken;
    if (!taken) {
        if (speaking_text_shown(source))
            act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "Ты ничем не можешь помочь $Cd.");
        return;
    }
    // Both sides have changed, so both are recalculated before anyone reads the text.
    caster->recalc();
    victim->recalc();
    act(caster, nullptr, victim, TO_ALL, POS_RESTING, "$c-Ti принимае$yшь|т| на себя эту боль.");
}

// ---------------------------------------------------------------------------
// Divided health

void Class_spell_divided_health::perform(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                         ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster)
        return;
    // The giver needs at least 30 hit points, and the receiver must be of his group and wounded.
    if (!victim || victim == caster || !in_same_group(caster, victim) || caster->hit < 30 ||
        victim->hit >= victim->max_hit) {
        tell_speaking(caster, source, IMPOSSIBLE);
        return;
    }
    if (victim->hit >= caster->hit) {
        if (speaking_text_shown(source))
            act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N сейчас не слабее, чем ты.");
        return;
    }
    // Gives half the difference, but no more than the target lacks. With 300 against 100 of 250,
    // min(100, 150) moves 100 and both stand at 200; were the target's maximum 150, just 50 would
    // move. The caster thus never ends below the target.
    const int given = std::min((caster->hit - victim->hit) / 2, victim->max_hit - victim->hit);
    caster->hit -= given;
    victim->hit += given;
    act(caster, nullptr, victim, TO_CHAR, POS_RESTING,
        "Ты касаешься рукой $Cr и чувствуешь, как твои силы передаются $M.");
    act(caster, nullptr, victim, TO_OTHERS, POS_RESTING, "$n положил$a руку на плечо $Cr.");
    act(caster, nullptr, victim, TO_VICT, POS_RESTING, "$n касается тебя рукой и передаёт тебе часть своей силы.");
}

// ---------------------------------------------------------------------------
// Faerie sparks

void Class_spell_faerie_sparks::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    CHAR_DATA* target = victim ? victim : caster;
    if (!caster || !target)
        return;
    // Twice the spell's own lag plus one tick, in pulses, so the gain always exceeds the time the
    // cast costs.
    const int growth = 2 * skill_table[skill].beats + PULSES_PER_TICK;
    AFFECT_LIST& list = target->affected;
    // Walks the list group by group: end runs to the next group's start, and the head alone
    // decides for the whole group.
    for (unsigned first = 0; first < list.size();) {
        unsigned end = first + 1;
        while (end < list.size() && !list.starts_group(end))
            ++end;
        const AFFECT& head = list[first];
        // A protection already past the limit keeps what it has.
        if (head.duration >= 0 && head.duration < SPARKS_LONGEST && sparks_feed(head.type, caster)) {
            // Reckoned once before the inner loop, because head refers to the first entry, which
            // that loop overwrites. From 2400 a growth of 200 stops at 2480.
            const int32_t duration = std::min(SPARKS_LONGEST, head.duration + growth);
            for (unsigned i = first; i < end; ++i) {
                // Every entry of the group takes this cast's level and the same duration, so the
                // group cannot come apart. The level is set outright, even when the old one was
                // higher.
                list[i].level = level;
                list[i].duration = duration;
            }
        }
        first = end;
    }
    target->recalc();
    act(target, nullptr, nullptr, TO_ALL, POS_RESTING,
        "Вихрь {Mкрошечных искр{w на мгновение окружает $c-tv и исчезает.");
}

// ---------------------------------------------------------------------------
// Great bless

void Class_spell_great_bless::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA*, CastContext&) const
{
    CHAR_DATA* target = victim ? victim : caster;
    if (!caster || !target)
        return;
    bool blessed = bless_char(target, source, level + 6, level + 8);
    // Walks all that is carried but blesses just what is worn and not cursed.
    for (OBJ_DATA* obj = target->carrying; obj; obj = obj->next_content)
        if (obj->wear_loc != WEAR_NONE && !(obj->extra_flags & ITEM_CURSE))
            blessed = obj_effect_bless(obj, source, 2 * level, level) || blessed;
    // The spell fails as a whole only when neither the body nor a single object took the blessing.
    if (!blessed) {
        tell_spell_failed(caster, source);
        return;
    }
    if (caster == target) {
        act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti благословляе$yшь|т| своё оружие и доспехи.");
        return;
    }
    act(caster, nullptr, target, TO_VICT, POS_RESTING, "$n благословляет твоё оружие и доспехи.");
    act(caster, nullptr, target, TO_CHAR | TO_OTHERS, POS_RESTING,
        "$c-Ti благословляе$yшь|т| оружие и доспехи $Cr.");
}

// ---------------------------------------------------------------------------
// Holylight

void Class_spell_holylight::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                    ROOM_INDEX_DATA*, CastContext& cast) const
{
    CHAR_DATA* target = victim ? victim : caster;
    // The target alone is required; with a victim given, the light works without a caster.
    if (!target)
        return;
    bool noticed = false;
    for (const int* spell : HOLYLIGHT_SPELLS) {
        // The time left is taken before the cast so that the gain can be measured after it.
        const int before = affect_time_left(target, *spell);
        cast.cast_on_char(*spell, level, target);
        // Each cast may run other effects, so the target is tested before it is touched again.
        if (is_dead_or_invalid(target))
            return;
        // The gain counts, not the total: a sight with 480 pulses left that is renewed to 500
        // gained 20 and is not noticed, while a fresh one of 500 is. One noticed spell of the
        // seven is enough.
        if (affect_time_left(target, *spell) - before > HOLYLIGHT_NOTICEABLE)
            noticed = true;
    }
    if (!noticed) {
        tell_speaking(caster, source, "Кажется, не произошло ничего особенного.\r\n");
        return;
    }
    write_to_char("Священный огонь загорается и освещает тебе путь.\r\n", target);
}
