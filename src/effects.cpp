// The named ailments and blessings of characters, the dispel of all their
// spells, and the enchantments and poisoning of objects.
#include "effects.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>

#include "act.h"
#include "adventure.h"
#include "affects.h"
#include "alchemy.h"
#include "comm.h"
#include "fight.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "util.h"

namespace {

// The weakness that has no name in the affect flag table.
constexpr uint64_t AFF_HEADACHE = uint64_t(1) << 58;

// Sources whose calm leaves the victim's fight going.
constexpr int FIGHT_KEEPING =
    AFFECT_FROM_RACESKILL | AFFECT_FROM_EQUIPMENT | AFFECT_FROM_NATURE | AFFECT_FROM_RUNE | AFFECT_FROM_BIO;

// ---------------------------------------------------------------------------
// Ailments and blessings of characters

// A modifier: its location and its amount at the effect's level. k is what
// the operation brings besides: the character's own level (berserk) or the
// calm's strength.
struct Modifier {
    // Handed unchanged to add_group as the record's location.
    int apply;
    // A slot left out of a row's braces is zeroed, so a null amount marks it unused; afflict and
    // enchant test for that before calling.
    int (*amount)(int level, int k);
};

// What one ailment or blessing adds: a bit record when it has bits, then
// its modifiers in order.
struct Ailment {
    // Held as a pointer so that the skill number is read when the effect is cast, not when the
    // table is initialised.
    const int* skill; // null: the caller names the skill
    int join;
    // 0 means no bit record: the group then consists of its modifiers alone.
    uint64_t bits;
    Modifier modifiers[4];
};

// The values index ailments, so a new name must go in at the same position as its row there.
enum AilmentRow {
    BERSERK,
    BLESS,
    BLIND,
    CALM,
    CHARM,
    CHILL,
    CRUCIFY,
    CURSE,
    DUST_BLIND,
    HEADACHE,
    PLAGUE,
    POISON,
    SLOW,
    SPLINTERS,
    WEAKEN,
    AILMENT_ROWS
};

// The amounts use integer division, so low levels can give 0, and the record is added all the
// same: bless at level 7 gives 7 / 8 = 0. Where std::max is used, it sets a floor. Berserk at
// level 40 on a character of level 40 gives hitroll and damroll 8, AC -56 and saves 40 * 50 / 500
// = 4; at own level 60 the saves are 60 * 60 / 500 = 7.
const Ailment ailments[] = {
    {&gsn_berserk,
     JOIN_REFUSE_WEAKER,
     AFF_BERSERK,
     {{APPLY_HITROLL, [](int l, int) { return std::max(1, l / 5); }},
      {APPLY_DAMROLL, [](int l, int) { return std::max(1, l / 5); }},
      {APPLY_AC, [](int l, int) { return -std::max(10, 7 * l / 5); }},
      {APPLY_SAVES, [](int, int own) { return own * std::max(own, 50) / 500; }}}},
    {&gsn_bless,
     JOIN_REFUSE_WEAKER,
     0,
     {{APPLY_HITROLL, [](int l, int) { return l / 8; }}, {APPLY_SAVES, [](int l, int) { return l / 8; }}}},
    {nullptr, JOIN_STRONGER, AFF_BLIND, {{APPLY_HITROLL, [](int l, int) { return -std::max(4, l / 8); }}}},
    {&gsn_calm,
     JOIN_STRONGER,
     AFF_CALM,
     {{APPLY_HITROLL, [](int, int m) { return -m; }}, {APPLY_DAMROLL, [](int, int m) { return -m; }}}},
    {&gsn_charm_person, JOIN_STRONGER, AFF_CHARM, {}},
    {&gsn_chill_touch, JOIN_AVERAGE, 0, {{APPLY_STR, [](int, int) { return -1; }}}},
    {&gsn_crucify,
     JOIN_REFUSE_WEAKER,
     0,
     {{APPLY_HITROLL, [](int l, int) { return l / 5; }},
      {APPLY_DAMROLL, [](int l, int) { return l / 5; }},
      {APPLY_HIT, [](int l, int) { return 10 * l; }},
      {APPLY_SAVES, [](int l, int) { return -(l / 10); }}}},
    {&gsn_curse,
     JOIN_STRONGER,
     AFF_CURSE,
     {{APPLY_HITROLL, [](int l, int) { return -(l / 8); }}, {APPLY_SAVES, [](int l, int) { return -(l / 8); }}}},
    {&gsn_dirt_kicking, JOIN_STRONGER, AFF_BLIND, {{APPLY_HITROLL, [](int l, int) { return -std::max(4, l / 8); }}}},
    {&gsn_headache, JOIN_STRONGER, AFF_HEADACHE, {{APPLY_INT, [](int l, int) { return -(l / 20); }}}},
    {&gsn_plague, JOIN_AVERAGE, AFF_PLAGUE, {{APPLY_STR, [](int l, int) { return -(5 + l / 25); }}}},
    {&gsn_poison, JOIN_AVERAGE, AFF_POISON, {{APPLY_STR, [](int l, int) { return -(1 + l / 30); }}}},
    {&gsn_slow,
     JOIN_STRONGER,
     AFF_SLOW,
     {{APPLY_DEX, [](int l, int) { return -(1 + (l >= 18) + (l >= 25) + (l >= 32)); }}}},
    {&gsn_splinters, JOIN_AVERAGE, 0, {{APPLY_HITROLL, [](int l, int) { return -(l / 10); }}}},
    {&gsn_weaken, JOIN_STRONGER, AFF_WEAKEN, {{APPLY_STR, [](int l, int) { return -std::max(1, l / 10); }}}},
};
// Catches a row added to only one of the two, but not rows in a different order.
static_assert(std::size(ailments) == AILMENT_ROWS);

// Adds the row's group; whether it was added.
bool afflict(CHAR_DATA* ch, AilmentRow kind, int skill, int origin, int32_t pulses, int level, int k = 0)
{
    if (!ch)
        return false;
    // Only the BLIND row has a null skill and keeps the caller's; for the other rows the argument
    // is overwritten, which is why their callers pass 0.
    const Ailment& row = ailments[kind];
    if (row.skill)
        skill = *row.skill;
    // Room for the largest group: one bit record and four modifiers. Raise it together with
    // Ailment::modifiers.
    ApplyValue applies[5];
    size_t count = 0;
    if (row.bits)
        applies[count++] = {APPLY_AFFECT_BITS, int64_t(row.bits)};
    for (const Modifier& m : row.modifiers)
        if (m.amount)
            applies[count++] = {m.apply, m.amount(level, k)};
    const bool added = ch->affected.add_group(row.join, skill, origin, pulses, level, std::span(applies, count));
    // Run even when the group was refused; the answer comes from add_group alone.
    ch->recalc();
    return added;
}

int32_t ticks(int amount)
{
    return affect_pulses(amount, PULSES_PER_TICK);
}

int32_t seconds(int amount)
{
    return affect_pulses(amount, PULSES_PER_SECOND);
}

// ---------------------------------------------------------------------------
// Enchantments of objects

struct Enchantment {
    const int* skill;
    int join;
    int64_t extra_bits;
    int weapon_bits;
    Modifier modifiers[2]; // k is the object's own level
    const char* message;   // null: none
};

// The values index enchantments, so both must keep the same order.
enum EnchantmentRow { E_BLESS, E_CURSE, E_FIREPROOF, E_INVIS, E_MANA_SPRING, E_RAZORS, E_VAMPIRIC, E_VOICE, E_VORPAL };

// Half up.
int rounded(double x)
{
    // The conversion truncates toward zero, so this rounds half up only for values that are not
    // negative; the callers pass 0.4 times a strength of at least 1.
    return int(x + 0.5);
}

int razors_edge(int object_level)
{
    // Stays at 1 up to object level 49 (24 - 23) and then gains a point every two levels: level 60
    // gives 30 - 23 = 7, and the damroll of the razors row becomes 2.8, rounded to 3.
    return std::max(1, object_level / 2 - 23);
}

int voice_strength(int level)
{
    // Level 40 gives hitroll 10 and damroll 4; below level 8 the strength is 1.
    return std::max(1, level / 4);
}

// Only the razors row uses the object's own level; the other amounts depend on the casting level
// or are fixed. The vorpal row has no message, so it must go through enchant and not
// enchant_and_tell.
const Enchantment enchantments[] = {
    {&gsn_bless, JOIN_REFUSE_WEAKER, ITEM_BLESS, 0, {{APPLY_SAVES, [](int, int) { return 1; }}},
     "$o1 окружа$fется|ется|ется|ются| ореолом святости."},
    {&gsn_curse, JOIN_STRONGER, ITEM_CURSE, 0, {{APPLY_SAVES, [](int, int) { return -1; }}},
     "$o1 окружа$fется|ется|ется|ются| аурой зла."},
    {&gsn_fireproof, JOIN_REFUSE_WEAKER, ITEM_BURNPROOF, 0, {}, "$o1 окружа$fется|ется|ется|ются| защитной аурой."},
    {&gsn_invisibility, JOIN_REFUSE_WEAKER, ITEM_INVIS, 0, {}, "$o1 медленно исчеза$fет|ет|ет|ют|."},
    {&gsn_mana_spring, JOIN_REFUSE_WEAKER, ITEM_MANA_SOURCE, 0, {},
     "Ручей {Bс{Cи{Bн{Cи{Bх {Cи{Bс{Cк{Bр{w широким потоком вливается в $o4."},
    {&gsn_razors,
     JOIN_REFUSE_WEAKER,
     0,
     0,
     {{APPLY_HITROLL, [](int, int own) { return razors_edge(own); }},
      {APPLY_DAMROLL, [](int, int own) { return rounded(0.4 * razors_edge(own)); }}},
     "$c-Ti прикрепля$yешь|ет| к $od несколько острых шипов и зубьев."},
    {&gsn_vampiric, JOIN_REFUSE_WEAKER, 0, WEAPON_VAMPIRIC, {}, "$o1 теперь обладает эффектом вампиризма."},
    {&gsn_weapon_voice,
     JOIN_REFUSE_WEAKER,
     0,
     WEAPON_VOICE,
     {{APPLY_HITROLL, [](int l, int) { return voice_strength(l); }},
      {APPLY_DAMROLL, [](int l, int) { return rounded(0.4 * voice_strength(l)); }}},
     "$o1 начина$fет|ет|ет|ют| мерцать и потрескивать, разбрасывая искры."},
    {&gsn_make_vorpal,
     JOIN_REFUSE_WEAKER,
     0,
     0,
     {{APPLY_HITROLL, [](int l, int) { return l / 9 + 1; }}, {APPLY_DAMROLL, [](int, int) { return -1; }}},
     nullptr},
};

// Adds the row's group to the object; whether it was added.
bool enchant(OBJ_DATA* obj, EnchantmentRow kind, int origin, int duration, int level)
{
    if (!obj)
        return false;
    const Enchantment& row = enchantments[kind];
    // Four is the most a row can need: object bits, weapon bits and two modifiers.
    ApplyValue applies[4];
    size_t count = 0;
    if (row.extra_bits)
        applies[count++] = {APPLY_OBJECT_BITS, row.extra_bits};
    if (row.weapon_bits)
        applies[count++] = {APPLY_WEAPON_BITS, row.weapon_bits};
    for (const Modifier& m : row.modifiers)
        if (m.amount)
            applies[count++] = {m.apply, m.amount(level, obj->level)};
    const bool added =
        obj->affected.add_group(row.join, *row.skill, origin, ticks(duration), level, std::span(applies, count));
    // Recalculates the object and whoever wears it, since the new records can change the wearer's
    // totals as well.
    obj->recalc_and_wearer();
    return added;
}

bool enchant_and_tell(OBJ_DATA* obj, EnchantmentRow kind, int origin, int duration, int level)
{
    // The message is shown only once the group is in and the object recalculated, so a refused
    // enchantment stays silent.
    if (!enchant(obj, kind, origin, duration, level))
        return false;
    obj->show_message(nullptr, enchantments[kind].message);
    return true;
}

// The weapon classes that take a vorpal edge: sword, dagger, spear, bow,
// sabre.
bool takes_vorpal_edge(int weapon_class)
{
    return weapon_class == 1 || weapon_class == 2 || weapon_class == 3 || weapon_class == 9 || weapon_class == 12;
}

} // namespace

// ---------------------------------------------------------------------------
// Ailments and blessings

bool berserk_char(CHAR_DATA* ch, int origin, int level)
{
    if (!ch)
        return false;
    // A frenzied character only gets the message: nothing is added, yet the answer is true.
    if (ch->is_affected(gsn_frenzy)) {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti станови$yшься|тся| пунцов$gым|ым|ой||.");
        return true;
    }
    // This comes before the calm test, so holy rage is lost even when calm then stops the berserk.
    if (ch->is_affected(gsn_holy_rage))
        ch->remove_affect_type(gsn_holy_rage);
    if (uint64_t(ch->affected_by) & AFF_CALM)
        return false;
    // Going berserk by one's own will heals twice the character's level, up to the maximum: level
    // 30 at 250 of 300 ends at 300. The berserk flag test stops repeated healing, and the test
    // against max_hit keeps the min from lowering hit points that already exceed it.
    if ((origin & CAST_OWN_WILL) && !(uint64_t(ch->affected_by) & AFF_BERSERK) && ch->hit < ch->max_hit)
        ch->hit = std::min(ch->hit + 2 * ch->level, ch->max_hit);
    // The character's own level goes in as k, which only the saves modifier reads.
    if (!afflict(ch, BERSERK, 0, origin, ticks(random_fuzz(level / 8)), level, ch->level))
        return false;
    write_to_awake_char("Ты в ЯРОСТИ! Пульс заметно учащается!\r\n", ch);
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "В глазах $c2 вспыхивает дикая ярость!");
    return true;
}

bool bless_char(CHAR_DATA* ch, int origin, int, int level)
{
    // The third parameter is ignored; the length follows from the level, so level 24 lasts 30
    // ticks.
    return afflict(ch, BLESS, 0, origin, ticks(level + 6), level);
}

bool blind_char(CHAR_DATA* ch, int skill, int origin, int seconds_given, int level)
{
    // The blindness is recorded under the skill that caused it, such as gsn_fire_breath from the
    // fire strike, and is timed in seconds, not ticks.
    return afflict(ch, BLIND, skill, origin, seconds(seconds_given), level);
}

bool calm_char(CHAR_DATA* caster, CHAR_DATA* victim, int level, int origin)
{
    if (!victim)
        return true;
    // These victims get no calm affect, but the steps after this block still apply to them,
    // including the end of the fight.
    const bool untouched = (victim->imm_flags & IMM_MAGIC) || (victim->is_npc() && (victim->form_flags & FORM_UNDEAD));
    if (!untouched) {
        // m is taken from both hitroll and damroll. It is 2 by default, 0 for a berserk or
        // frenzied victim, and level / 5 + 2 when the caster calms itself or either one is
        // fighting the other: 10 at level 40.
        int m = 2;
        if (victim->is_affected(gsn_berserk) || victim->is_affected(gsn_frenzy))
            m = 0;
        else if (caster &&
                 (caster == victim || caster->fighting == victim || victim->fighting == caster))
            m = level / 5 + 2;
        // The result is dropped on purpose: a refused calm still ends the fight below.
        afflict(victim, CALM, 0, origin, ticks(level / 4), level, m);
    }
    if (!(origin & FIGHT_KEEPING))
        cease_fighting(victim);
    victim->comm &= ~(COMM_SUSPICIOUS | COMM_FURIOUS);
    // The null test must stay ahead of the messages, which are sent through the caster.
    if ((origin & CAST_QUIET_FOR_OBJECTS) || !caster || caster == victim)
        return true;
    act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "Ты заставил$a $Cv прекратить бой!");
    act(caster, nullptr, victim, TO_VICT, POS_RESTING, "$n заставил$a тебя прекратить бой!");
    act(caster, nullptr, victim, TO_OTHERS, POS_RESTING, "$n заставил$a $Cv прекратить бой!");
    return true;
}

bool charm_char(CHAR_DATA* ch, int origin, int duration, int level)
{
    if (!ch)
        return false;
    // These flags are cleared outside the affect group, so they change even when the charm is then
    // refused.
    ch->comm &= ~COMM_SUSPICIOUS;
    if (ch->is_npc())
        ch->act &= ~ACT_AGGRESSIVE;
    return afflict(ch, CHARM, 0, origin, ticks(duration), level);
}

bool chill_char(CHAR_DATA* ch, int origin, int duration, int level)
{
    // The strength loss is 1 whatever the level; the level serves only the joining of groups.
    return afflict(ch, CHILL, 0, origin, ticks(duration), level);
}

bool crucify_reward(CHAR_DATA* ch, int origin, int level)
{
    if (!ch)
        return false;
    write_to_char("Ты ликуешь и чувствуешь прилив энергии от расправы над врагом!\r\n", ch);
    // The length is half the level: at level 50 the reward lasts 25 ticks and adds 500 to
    // APPLY_HIT.
    return afflict(ch, CRUCIFY, 0, origin, ticks(level / 2), level);
}

bool curse_char(CHAR_DATA* ch, int origin, int duration, int level)
{
    return afflict(ch, CURSE, 0, origin, ticks(duration), level);
}

bool dust_blind_char(CHAR_DATA* source, CHAR_DATA* victim, int level, int origin)
{
    // Lasts 5 to 20 seconds at random and is recorded under gsn_dirt_kicking, so it joins with
    // blindness from that skill. Nobody is told when it is refused.
    if (!victim || !afflict(victim, DUST_BLIND, 0, origin, seconds(number_range(5, 20)), level))
        return false;
    write_to_char("Пыльный смерч ослепил тебя!\r\n", victim);
    act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n ослепл$gено|ён|ена|ены| пылью!");
    // A source elsewhere hears of it too.
    if (source && source != victim && source->in_room != victim->in_room)
        act(victim, nullptr, source, TO_VICT, POS_RESTING, "$n ослепл$gено|ён|ена|ены| пылью!");
    return true;
}

bool headache_char(CHAR_DATA* ch, int origin, int duration, int level)
{
    // Below level 20 the intelligence loss is 0, but the flag is still set.
    return afflict(ch, HEADACHE, 0, origin, ticks(duration), level);
}

bool plague_char(CHAR_DATA* ch, int origin, int duration, int level)
{
    return afflict(ch, PLAGUE, 0, origin, ticks(duration), level);
}

bool poison_char(CHAR_DATA* ch, int origin, int duration, int level)
{
    return afflict(ch, POISON, 0, origin, ticks(duration), level);
}

bool slow_char(CHAR_DATA* ch, int origin, int duration, int level)
{
    // Dexterity falls by 1 below level 18, by 2 from 18, by 3 from 25 and by 4 from 32.
    return afflict(ch, SLOW, 0, origin, ticks(duration), level);
}

bool splinter_char(CHAR_DATA* ch, int origin, int duration, int level)
{
    // Has no flag of its own, so it can be recognised only by its skill; below level 10 its
    // hitroll penalty is 0.
    return afflict(ch, SPLINTERS, 0, origin, ticks(duration), level);
}

bool weaken_char(CHAR_DATA* ch, int origin, int duration, int level)
{
    return afflict(ch, WEAKEN, 0, origin, ticks(duration), level);
}

// ---------------------------------------------------------------------------
// Dispelling

bool dispel_char_spells(CHAR_DATA* caster, CHAR_DATA* victim, int level, int origin)
{
    if (!victim)
        return false;
    bool removed = false;
    unsigned i = 0;
    while (i < victim->affected.size()) {
        // A copy, not a reference: the type and origin are still needed after try_dispel may have
        // removed the record.
        const AFFECT af = victim->affected[i];
        // Only the first record of a group is tried, so a spell with several modifiers gets one
        // attempt. The range test must precede the skill_table lookup, and affects from quests are
        // left alone.
        const bool candidate = victim->affected.starts_group(i) && af.type > 0 && af.type < MAX_SKILL &&
                               (skill_table[af.type].flags & SKILL_CANCELLABLE) && !(af.origin & AFFECT_FROM_QUEST);
        // Tells a real removal from a success that left the list as long as it was; without that
        // difference the loop could stay on the same index forever.
        const unsigned before = victim->affected.size();
        if (candidate && victim->try_dispel(caster, af.type, level, nullptr, nullptr)) {
            removed = true;
            quest_on_spell(caster, victim, af.type, uint64_t(af.origin), false);
            // The next group has moved up into this place.
            if (victim->affected.size() < before)
                continue;
        }
        // After a failed attempt this walks through the rest of the group, whose records
        // starts_group rejects.
        ++i;
    }
    if (caster && !(origin & CAST_QUIET_FOR_OBJECTS))
        write_to_char(removed ? "Заклинание удалось.\r\n" : "Заклинание не удалось.\r\n", caster);
    return removed;
}

// ---------------------------------------------------------------------------
// Enchantments and poisoning of objects

bool obj_effect_bless(OBJ_DATA* obj, int origin, int duration, int level)
{
    // Elemental strikes read ITEM_BLESS: poison passes a blessed object by, acid halves its base
    // chance, and the other elements lose 5 points.
    return enchant_and_tell(obj, E_BLESS, origin, duration, level);
}

bool obj_effect_curse(OBJ_DATA* obj, int origin, int duration, int level)
{
    return enchant_and_tell(obj, E_CURSE, origin, duration, level);
}

bool obj_effect_fireproof(OBJ_DATA* obj, int origin, int duration, int level)
{
    // ITEM_BURNPROOF makes strike_object return at once, so it shields against all six elements,
    // not just fire.
    return enchant_and_tell(obj, E_FIREPROOF, origin, duration, level);
}

bool obj_effect_invis(OBJ_DATA* obj, int origin, int duration, int level)
{
    // Calls enchant directly because the message has to wait until the flag is lifted.
    if (!enchant(obj, E_INVIS, origin, duration, level))
        return false;
    // Seen for one moment more, so that everybody sees it vanish.
    const bool invisible = obj->extra_flags & ITEM_INVIS;
    // Only the flag is touched, not the affect group, and no recalculation may come between this
    // and the restoring below.
    obj->extra_flags &= ~ITEM_INVIS;
    obj->show_message(nullptr, enchantments[E_INVIS].message);
    if (invisible)
        obj->extra_flags |= ITEM_INVIS;
    return true;
}

bool obj_effect_mana_spring(OBJ_DATA* obj, int origin, int duration, int level)
{
    return enchant_and_tell(obj, E_MANA_SPRING, origin, duration, level);
}

bool obj_effect_razors(OBJ_DATA* obj, int origin, int duration, int level)
{
    // The bonuses come from the object's level; the casting level only enters the group itself.
    return enchant_and_tell(obj, E_RAZORS, origin, duration, level);
}

bool obj_effect_vampiric(OBJ_DATA* obj, int origin, int duration, int level)
{
    return enchant_and_tell(obj, E_VAMPIRIC, origin, duration, level);
}

bool obj_effect_voice(OBJ_DATA* obj, int origin, int duration, int level)
{
    return enchant_and_tell(obj, E_VOICE, origin, duration, level);
}

bool obj_effect_vorpal(OBJ_DATA* obj, int origin, int duration, int level)
{
    // The null test must come first, since the weapon class is read from the object.
    if (!obj || !takes_vorpal_edge(obj->value[0]))
        return false;
    // The edge stays when the enchantment wears off; a new one replaces the old.
    obj->value[4] |= WEAPON_VORPAL;
    // The join mode could refuse a weaker newcomer, so the old group has to go before the new one
    // is added.
    obj->remove_affect_type(gsn_make_vorpal);
    return enchant(obj, E_VORPAL, origin, duration, level);
}

// Each extra_flag repeats the extra_bits of the matching enchantments row, so change the two
// together. If OBJ_EFFECT_COUNT grows without a new row here, the spare entry has a null name,
// which find_obj_effect would still pass on to be compared.
const OBJ_EFFECT obj_effect_table[OBJ_EFFECT_COUNT] = {
    {"bless", obj_effect_bless, &gsn_bless, ITEM_BLESS},
    {"curse", obj_effect_curse, &gsn_curse, ITEM_CURSE},
    {"fireproof", obj_effect_fireproof, &gsn_fireproof, ITEM_BURNPROOF},
    {"invis", obj_effect_invis, &gsn_invisibility, ITEM_INVIS},
    {"mana_spring", obj_effect_mana_spring, &gsn_mana_spring, ITEM_MANA_SOURCE},
    {"razors", obj_effect_razors, &gsn_razors, 0},
    {"vampiric", obj_effect_vampiric, &gsn_vampiric, 0},
    {"voice", obj_effect_voice, &gsn_weapon_voice, 0},
    {"vorpal", obj_effect_vorpal, &gsn_make_vorpal, 0},
};

const OBJ_EFFECT* find_obj_effect(const char* name)
{
    // text_differs is true on a mismatch, hence the negation. The pointer returned leads into the
    // static table and must not be freed.
    for (const OBJ_EFFECT& row : obj_effect_table)
        if (!text_differs(row.name, name))
            return &row;
    return nullptr;
}

int poison_obj(OBJ_DATA* obj, int origin, int duration, int level)
{
    if (!obj)
        return -1;
    switch (obj->item_type) {
    case ITEM_WEAPON:
    case ITEM_TAIL_WEAPON:
        // A weapon's poison is a timed affect holding only the weapon bit, so it can run out, and
        // a refusal by the join mode gives 0.
        return obj_add_affect(obj, JOIN_REFUSE_WEAKER, gsn_poison, origin, duration, level,
                              {{APPLY_WEAPON_BITS, WEAPON_POISON}})
                   ? 1
                   : 0;
    case ITEM_FOOD:
    case ITEM_DRINK_CON:
        // Food and drink keep their poison in the lowest bit of value[3]; origin, duration and
        // level play no part, and no affect is added that could expire.
        if (obj->value[3] & 1)
            return 0;
        // Done only once the drink is known to be unpoisoned, so a second dose does not discharge
        // it again.
        if (obj->item_type == ITEM_DRINK_CON)
            alchemy_discharge(obj);
        // Replaces the whole value, not just the lowest bit, as the elemental poison strike also
        // does.
        obj->value[3] = 1;
        return 1;
    default:
        return -1;
    }
}
