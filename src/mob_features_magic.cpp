// The features that breathe, cast and strike with spells: breathers, table
// casters, the judge, the adept who heals newbies, and the attack features
// that give a blow a spell's touch.
#include "mob_features_magic.h"

#include <unordered_map>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "magic.h"
#include "mem.h"
#include "mob_features_classes.h"
#include "necros.h"
#include "random.h"
#include "skills.h"
#include "util.h"
#include "visibility.h"

// Caster tables: {lowest level, spell}, by rising level.
const CASTER_SPELL cleric_caster_spells[16] = {
    {1, "blindness"},      {8, "earthquake"},     {10, "dispel evil"},   {12, "change sex"},
    {13, "flamestrike"},   {15, "cause serious"}, {15, "curse"},         {16, "dispel magic"},
    {16, "dispel magic"},  {16, "dispel magic"},  {16, "dispel magic"},  {23, "cause serious"},
    {25, "plague"},        {33, "cause critical"}, {35, "cause critical"}, {65, "harm"},
};

// Rows are drawn with equal chance, so repeating a spell weights it: from level 20 all 16 rows are
// open and acid blast takes 5 of them. Levels must never fall from row to row, since the scan for
// reachable rows stops at the first one too high.
const CASTER_SPELL mage_caster_spells[16] = {
    {0, "blindness"},     {3, "chill touch"},    {7, "weaken"},       {8, "slow"},
    {11, "colour spray"}, {12, "change sex"},    {13, "energy drain"}, {13, "energy drain"},
    {15, "fireball"},     {20, "lightning bolt"}, {20, "plague"},      {20, "acid blast"},
    {20, "acid blast"},   {20, "acid blast"},    {20, "acid blast"},  {20, "acid blast"},
};

// At level 15 ten rows are open and five are energy drain; from level 58 all 16 are, four of them
// harm.
const CASTER_SPELL undead_caster_spells[16] = {
    {0, "curse"},         {3, "weaken"},        {6, "chill touch"},   {9, "blindness"},
    {12, "poison"},       {15, "energy drain"}, {15, "energy drain"}, {15, "energy drain"},
    {15, "energy drain"}, {15, "energy drain"}, {20, "plague"},       {21, "dispel good"},
    {58, "harm"},         {58, "harm"},         {58, "harm"},         {58, "harm"},
};

// The cache compares addresses, not text. Pass only string literals: a buffer reused for another
// name would bring back the skill found for its earlier content.
int feature_spell(const char* name)
{
    // Keyed by the literal: every name the features use is one.
    static std::unordered_map<const char*, int> resolved;
    // A literal stored at two addresses is merely resolved twice, with the same result.
    const auto found = resolved.find(name);
    if (found != resolved.end())
        return found->second;
    const int sn = skill_number(name);
    if (sn <= 0)
        log_bug("feature_spell: no spell '%s'", name);
    // Failures are stored as well, so an unknown name is not looked up and logged on each later
    // call.
    resolved.emplace(name, sn);
    return sn;
}

namespace {

constexpr int ATTACK_STING = 26;   // attack_table row
constexpr int MAX_CANDIDATES = 20; // opponents a caster chooses among
constexpr int MAX_PROPOSALS = 100; // newbies an adept weighs at once

bool is_raised_undead(const CHAR_DATA* mobile) { return mobile->undead != nullptr; }

// Any master counts, whatever the affect bits say.
bool is_charmed(const CHAR_DATA* mobile) { return mobile->master != nullptr; }

// Its opponent in its own room, or null.
CHAR_DATA* present_opponent(CHAR_DATA* mobile)
{
    // The position test matters apart from the opponent: a mobile may still have one while it is
    // in no state to strike.
    CHAR_DATA* victim = mobile->fighting;
    if (!victim || mobile->position != POS_FIGHTING || victim->in_room != mobile->in_room ||
        is_dead_or_invalid(victim))
        return nullptr;
    return victim;
}

} // namespace

// ---------------------------------------------------------------------------
// Casting at opponents

void cast_at_opponent(CHAR_DATA* mobile, int skill)
{
    // These gates hold for breathers, table casters and the judge alike, so those features may
    // call in without repeating them.
    if (mobile->position != POS_FIGHTING || mobile->wait > 0 || is_charmed(mobile) || is_raised_undead(mobile) ||
        !mobile->in_room)
        return;
    CHAR_DATA* candidates[MAX_CANDIDATES];
    int count = 0;
    // The count is tested before each step, so a crowded room cannot overrun the array; opponents
    // beyond the twentieth are not considered.
    for (CHAR_DATA* rch = mobile->in_room->people; rch && count < MAX_CANDIDATES; rch = rch->next_in_room) {
        if (rch == mobile)
            continue;
        // The current opponent qualifies even when unseen; anyone else must be fighting this
        // mobile and be visible to it.
        if (rch == mobile->fighting || (rch->fighting == mobile && can_see_char(mobile, rch)))
            candidates[count++] = rch;
    }
    if (count == 0)
        return;
    // The draw is even, so the mobile's main opponent has no better chance than the others. The
    // empty case has already returned, which keeps the range valid.
    CHAR_DATA* victim = candidates[number_range(0, count - 1)];
    CastContext(skill, mobile->cast_level(), mobile, victim, AFFECT_FROM_SPELL).cast();
}

void cast_from_table(CHAR_DATA* mobile, std::span<const CASTER_SPELL> table)
{
    // Tested here too so that an idle or resting mobile spends no draw or lookup; the remaining
    // gates are in cast_at_opponent.
    if (mobile->position != POS_FIGHTING || mobile->wait > 0)
        return;
    // The rows a caster reaches end at the first it does not.
    int reached = 0;
    // A cleric of level 12 passes the rows for 1, 8, 10 and 12 and stops at 13, so reached is 4
    // and the draw runs from 0 to 3.
    while (reached < int(table.size()) && table[reached].level <= mobile->level)
        ++reached;
    // A level below the first row, such as a cleric of level 0, casts nothing; without this the
    // draw would run from 0 to -1.
    if (reached == 0)
        return;
    cast_at_opponent(mobile, feature_spell(table[number_range(0, reached - 1)].spell));
}

// ---------------------------------------------------------------------------
// Breathers and casters

void FEATURE_breath_any::act(CHAR_DATA* mobile) const
{
    if (is_charmed(mobile) || is_raised_undead(mobile) || mobile->position != POS_FIGHTING)
        return;
    const char* breath;
    // Three bits give 0 to 7: fire and gas come up once in eight each, lightning, frost and acid
    // twice in eight each.
    switch (random_bits(3)) {
    case 0: breath = "fire breath"; break;
    case 1:
    case 2: breath = "lightning breath"; break;
    case 3:
    case 4: breath = "frost breath"; break;
    case 5:
    case 6: breath = "acid breath"; break;
    default: breath = "gas breath"; break;
    }
    cast_at_opponent(mobile, feature_spell(breath));
}

// The single-breath features leave every check to cast_at_opponent; the spell name is resolved
// first, even for a mobile that then does nothing.
void FEATURE_breath_acid::act(CHAR_DATA* mobile) const { cast_at_opponent(mobile, feature_spell("acid breath")); }
void FEATURE_breath_fire::act(CHAR_DATA* mobile) const { cast_at_opponent(mobile, feature_spell("fire breath")); }
void FEATURE_breath_frost::act(CHAR_DATA* mobile) const { cast_at_opponent(mobile, feature_spell("frost breath")); }
void FEATURE_breath_gas::act(CHAR_DATA* mobile) const { cast_at_opponent(mobile, feature_spell("gas breath")); }

void FEATURE_breath_lightning::act(CHAR_DATA* mobile) const
{
    cast_at_opponent(mobile, feature_spell("lightning breath"));
}

// The array turns into a span that carries its own length, so a table's size is never passed by
// hand.
void FEATURE_cast_cleric::act(CHAR_DATA* mobile) const { cast_from_table(mobile, cleric_caster_spells); }
void FEATURE_cast_mage::act(CHAR_DATA* mobile) const { cast_from_table(mobile, mage_caster_spells); }
void FEATURE_cast_undead::act(CHAR_DATA* mobile) const { cast_from_table(mobile, undead_caster_spells); }

void FEATURE_cast_judge::act(CHAR_DATA* mobile) const
{
    // Unlike the table casters, the judge has one spell, and its level plays no part in the
    // choice.
    if (mobile->position != POS_FIGHTING || mobile->wait > 0)
        return;
    cast_at_opponent(mobile, feature_spell("high explosive"));
}

// ---------------------------------------------------------------------------
// The adept

namespace {

// An affect the newbie's own healing could lift: not from a lasting origin.
bool has_curable_bits(const CHAR_DATA* ch, uint64_t bits)
{
    // Searches the affect list rather than affected_by, so a bit with no such affect behind it
    // does not count. One matching affect is enough.
    for (const AFFECT& af : ch->affected)
        if (af.apply == APPLY_AFFECT_BITS && (af.bitvector & bits) && !(af.origin & AFFECT_UNDISPELLABLE))
            return true;
    return false;
}

bool has_curable_spell(const CHAR_DATA* ch, int skill)
{
    for (const AFFECT& af : ch->affected)
        if (af.type == skill && !(af.origin & AFFECT_UNDISPELLABLE))
            return true;
    return false;
}

// The first help the newbie needs, or null.
const char* adept_help_for(CHAR_DATA* ch)
{
    // The order is the priority, as only one spell is returned: a newbie both plagued and wounded
    // is offered cure disease first, and healing only once the earlier tests no longer match.
    if (has_curable_bits(ch, AFF_PLAGUE))
        return "cure disease";
    if (has_curable_bits(ch, AFF_POISON))
        return "cure poison";
    // Blindness and curse are read from the combined bits, without the test of origin used for
    // plague and poison.
    if (ch->affected_by & AFF_BLIND)
        return "cure blindness";
    if (ch->affected_by & AFF_CURSE)
        return "remove curse";
    if (ch->hit < ch->max_hit)
        return "cure light";
    if (!ch->is_affected(feature_spell("bless")))
        return "bless";
    if (!ch->is_affected(feature_spell("armor")))
        return "armor";
    // Giant strength is offered only as a remedy for weaken, and not to someone who already has
    // it.
    if (!ch->is_affected(feature_spell("giant strength")) && has_curable_spell(ch, feature_spell("weaken")))
        return "giant strength";
    // The half rounds down: with a maximum of 101 the limit is 50, so 49 qualifies and 50 does
    // not.
    if (ch->move < ch->max_move / 2)
        return "refresh";
    return nullptr;
}

} // namespace

void FEATURE_cast_adept::act(CHAR_DATA* mobile) const
{
    if (mobile->position <= POS_SLEEPING || mobile->wait > 0 || is_charmed(mobile) || is_raised_undead(mobile) ||
        !mobile->in_room)
        return;
    struct Proposal {
        CHAR_DATA* ch;
        const char* spell;
    };
    Proposal proposals[MAX_PROPOSALS];
    int count = 0;
    for (CHAR_DATA* rch = mobile->in_room->people; rch && count < MAX_PROPOSALS; rch = rch->next_in_room) {
        // Only players up to level 15 are helped, which also keeps the adept itself out of the
        // list.
        if (rch->is_npc() || rch->level > 15 || !can_see_char(mobile, rch))
            continue;
        // Each newbie enters at most once, with its most urgent need; those needing nothing take
        // no place.
        if (const char* spell = adept_help_for(rch))
            proposals[count++] = {rch, spell};
    }
    if (count == 0)
        return;
    // The draw is among newbies, not needs, so one who is badly off has no better chance than one
    // lacking only a blessing.
    const Proposal& chosen = proposals[number_range(0, count - 1)];
    const int sn = feature_spell(chosen.spell);
    // The adept's gift costs it nothing: the spell runs without the cast's
    // mana and roll.
    say_spell_words(mobile, sn);
    // INVOKE_DEFLECT, which the attack features pass for a hostile spell, is left out for this
    // gift.
    CastContext(sn, mobile->cast_level(), mobile, chosen.ch, AFFECT_FROM_SPELL).invoke(INVOKE_PRECHECK);
}

// ---------------------------------------------------------------------------
// Attack features

namespace {

// The frame the attack features share. Null when the mobile does not strike
// now; otherwise its opponent, the room told by the feature before the cast.
CHAR_DATA* attack_opponent(CHAR_DATA* mobile, bool always_needs_rest)
{
    CHAR_DATA* victim = present_opponent(mobile);
    if (!victim)
        return nullptr;
    // Raised undead may strike while their wait is running, unless the feature insists on rest.
    if ((always_needs_rest || !is_raised_undead(mobile)) && mobile->wait > 0)
        return nullptr;
    // A roll above 25 ends the attempt, before any message is shown.
    if (random_percent() > 25)
        return nullptr;
    // A raised servant uses its feature only while the UNDEAD_SPECIAL mode is set; other mobiles
    // need no such mode.
    if (is_raised_undead(mobile) && !(mobile->undead->modes & UNDEAD_SPECIAL))
        return nullptr;
    return victim;
}

// The feature's spell at the opponent, then the mobile's rest.
void strike(CHAR_DATA* mobile, CHAR_DATA* victim, const char* spell)
{
    // The spell runs at the mobile's plain level, not the cast_level used by casters, and is
    // marked as coming from a feature.
    CastContext(feature_spell(spell), mobile->level, mobile, victim, AFFECT_FROM_FEATURE)
        .invoke(INVOKE_PRECHECK | INVOKE_DEFLECT);
    // The spell may have cost the mobile its own life, so it is checked before the wait is set.
    // Raised undead get no wait here.
    if (!is_raised_undead(mobile) && !is_dead_or_invalid(mobile))
        feature_wait(mobile);
}

// The message goes out before the spell, so the room sees the attack even if the spell then has no
// effect. It is passed as an argument to "%s", so a percent sign in it would not be taken for a
// format.
void attack_with(CHAR_DATA* mobile, const char* message, const char* spell)
{
    CHAR_DATA* victim = attack_opponent(mobile, false);
    if (!victim)
        return;
    ::act(mobile, nullptr, victim, TO_ROOM, POS_RESTING, "%s", message);
    strike(mobile, victim, spell);
}

} // namespace

void FEATURE_chill::act(CHAR_DATA* mobile) const
{
    attack_with(mobile, "От $c-tr повеяло могильным холодом.", "chill touch");
}

void FEATURE_fear::act(CHAR_DATA* mobile) const
{
    attack_with(mobile, "$c-Ti издаёт пронзительный вой, от которого стынет кровь в жилах!", "fear");
}

void FEATURE_plague::act(CHAR_DATA* mobile) const
{
    attack_with(mobile, "$c-Ti прикасае$yшься|тся| к $C-td.", "plague");
}

void FEATURE_vampire::act(CHAR_DATA* mobile) const
{
    attack_with(mobile, "$c-Ti кусае$yшь|т| $C-tv за шею!", "energy drain");
}

// A poisonous mobile strikes only when rested, even a raised one.
void FEATURE_poison::act(CHAR_DATA* mobile) const
{
    CHAR_DATA* victim = attack_opponent(mobile, true);
    if (!victim)
        return;
    // Only the wording differs between a sting and a bite; the same poison spell follows either.
    if ((mobile->form_flags & FORM_POISON) || mobile->attack_type == ATTACK_STING)
        ::act(mobile, nullptr, victim, TO_ROOM, POS_RESTING, "$c-Ti жали$yшь|т| $C-tv!");
    else
        ::act(mobile, nullptr, victim, TO_ROOM, POS_RESTING, "$c-Ti кусае$yшь|т| $C-tv!");
    strike(mobile, victim, "poison");
}

void FEATURE_weaken::act(CHAR_DATA* mobile) const
{
    CHAR_DATA* victim = attack_opponent(mobile, false);
    if (!victim)
        return;
    ::act(mobile, nullptr, victim, TO_ROOM, POS_RESTING, "$c-Ti произносит заклятье жутким загробным голосом.");
    strike(mobile, victim, "weaken");
    // The spell may have killed either side, so both are checked before further messages name
    // them. The drain goes on only if the victim now bears the weaken bit; a weakening from before
    // this blow satisfies the test too.
    if (is_dead_or_invalid(mobile) || is_dead_or_invalid(victim) || !(victim->affected_by & AFF_WEAKEN))
        return;
    ::act(mobile, nullptr, victim, TO_OTHERS, POS_RESTING, "$c-Ti высасывае$yшь|т| силы $C-tr!");
    ::act(mobile, nullptr, victim, TO_VICT, POS_RESTING, "$c-Ti высасывае$yшь|т| твою силу!");
    // What it took, it keeps: its own strength is not for deflecting.
    CastContext(feature_spell("giant strength"), mobile->level, mobile, mobile, AFFECT_FROM_FEATURE)
        .invoke(INVOKE_PRECHECK);
}

void FEATURE_necromagic::act(CHAR_DATA* mobile) const
{
    CHAR_DATA* victim = attack_opponent(mobile, false);
    if (!victim)
        return;
    ::act(mobile, nullptr, victim, TO_ROOM, POS_RESTING, "Пустые глазницы $c-tr полыхнули красным огнём!");
    // An alignment of exactly 350 already counts as good.
    const bool good = victim->alignment >= 350;
    const char* spell;
    // Three bits give eight equal cases. Cases 1 and 4 depend on the victim: a good one faces
    // demonfire or dispel good, any other gets slow in both, so slow comes up twice in eight.
    switch (random_bits(3)) {
    case 0: spell = "energy drain"; break;
    case 1: spell = good ? "demonfire" : "slow"; break;
    case 2: spell = "weaken"; break;
    case 3: spell = "curse"; break;
    case 4: spell = good ? "dispel good" : "slow"; break;
    case 5: spell = "mana drain"; break;
    case 6: spell = "blindness"; break;
    default:
        // Level 44 still gives cause serious, 45 to 69 cause critical, and 70 upwards harm.
        spell = mobile->level < 45 ? "cause serious" : mobile->level < 70 ? "cause critical" : "harm";
        break;
    }
    strike(mobile, victim, spell);
}
