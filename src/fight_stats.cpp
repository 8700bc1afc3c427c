/*
 * Keeps running combat figures in a player's own record and prints them on request. The recording
 * functions, the reset and the report all reach the record through stats_of, which yields nothing
 * for mobiles and for players without CONFIG_MATH, so for them these calls have no effect. Damage
 * is booked twice, in a total and under its source, while attempts and casts are counted by
 * separate calls. The report derives its averages from these sums and from the time since the last
 * reset. The single damage line at the end stands apart and uses no record.
 */
#include <algorithm>

#include "character.h"
#include "comm.h"
#include "fight_damage.h"
#include "grammar.h"
#include "mem.h"
#include "skills.h"
#include "tables.h"

namespace {

// Only players who asked for the figures are counted.
FIGHT_STATS* stats_of(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc() || !ch->pcdata || !(ch->pcdata->config & CONFIG_MATH))
        return nullptr;
    return &ch->pcdata->fight_stats;
}

double per(int32_t amount, int64_t count)
{
    return count > 0 ? double(amount) / double(count) : 0.0;
}

} // namespace

void reset_fight_stats(CHAR_DATA* player)
{
    // Clearing the record also wipes its start time, so the clock has to be set after it.
    if (FIGHT_STATS* s = stats_of(player)) {
        *s = FIGHT_STATS{};
        s->start = current_time;
    }
}

void show_damage_stats(CHAR_DATA* player)
{
    const FIGHT_STATS* s = stats_of(player);
    if (!s)
        return;
    // At least one second, so a report right after a reset still divides properly.
    const int64_t seconds = std::max<int64_t>(current_time - s->start, 1);
    const int64_t swings = int64_t(s->misses) + s->hits;
    // Misses are not part of hits: 25 misses and 75 hits make 100 swings and 25 percent.
    const int miss_percent = swings > 0 ? int(int64_t(s->misses) * 100 / swings) : 0;
    print_to_char(player,
                  "Hits:    %-5d,      Weapon Damage: %-5d, Damage/Hit:  %-6.1f, Damage/Sec: %.1f\r\n"
                  "Actions: %-5d,      Skill  Damage: %-5d, Damage/Act:  %-6.1f, Damage/Sec: %.1f\r\n"
                  "Casts:   %-5d,      Spell  Damage: %-5d, Damage/Cast: %-6.1f, Damage/Sec: %.1f\r\n"
                  "Misses: %-5d (%3d%%) Total  Damage: %-5d, Time: %-5d        , Damage/Sec: %.1f\r\n"
                  "Accepted dam.: Adv: %-6.2f, Damage: %-5d, Time: %-5d        , Damage/Sec: %.1f\r\n",
                  s->hits, s->weapon_damage, per(s->weapon_damage, s->hits), per(s->weapon_damage, seconds),
                  s->actions, s->skill_damage, per(s->skill_damage, s->actions), per(s->skill_damage, seconds),
                  s->casts, s->spell_damage, per(s->spell_damage, s->casts), per(s->spell_damage, seconds),
                  s->misses, miss_percent, s->damage_dealt, int(seconds), per(s->damage_dealt, seconds),
                  per(s->damage_dealt, s->damage_taken), s->damage_taken, int(seconds),
                  per(s->damage_taken, seconds));
}

void fight_stats_add_damage(CHAR_DATA* attacker, CHAR_DATA* victim, int dam, DamageSource source)
{
    if (FIGHT_STATS* s = stats_of(attacker)) {
        s->damage_dealt += dam;
        switch (source) {
        case DamageSource::weapon:
            s->weapon_damage += dam;
            break;
        case DamageSource::spell:
            s->spell_damage += dam;
            break;
        case DamageSource::skill:
            s->skill_damage += dam;
            break;
        }
    }
    // Counted apart from the attacker, so either side may keep figures without the other.
    if (FIGHT_STATS* s = stats_of(victim))
        s->damage_taken += dam;
}

void fight_stats_add_attempt(CHAR_DATA* player, bool skill_action, bool missed)
{
    FIGHT_STATS* s = stats_of(player);
    if (!s)
        return;
    // A miss is counted as a miss whatever skill_action says.
    if (missed)
        ++s->misses;
    else if (skill_action)
        ++s->actions;
    else
        ++s->hits;
}

void fight_stats_add_casts(CHAR_DATA* player, int change)
{
    // The change may be negative, which takes casts back.
    if (FIGHT_STATS* s = stats_of(player))
        s->casts += change;
}

void show_damage_line(CHAR_DATA* viewer, CHAR_DATA* other, int dam, int sn, const char* prefix)
{
    if (!viewer || !other || dam <= 0)
        return;
    char name[GRAM_TEXT_SIZE];
    other->seen_name_for(name, viewer, 'i');
    if (!prefix)
        prefix = "";
    // Negative numbers have no table entry and are shown as the bare number.
    if (sn < 0) {
        print_to_char(viewer, "%s %d [#%d] %s\r\n", prefix, dam, sn, name);
        return;
    }
    const char* source = "";
    // Skills lie below PLAIN_BLOW and attack types from it upwards; a number in neither table
    // prints empty brackets.
    if (sn < PLAIN_BLOW) {
        if (sn < MAX_SKILL && skill_table[sn].name) {
            const SKILL_ENTRY& skill = skill_table[sn];
            source = lang_text(viewer, skill.name, skill.rus_name && *skill.rus_name ? skill.rus_name : skill.name);
        }
    } else if (sn < PLAIN_BLOW + ATTACK_TYPE_COUNT) {
        source = attack_table[sn - PLAIN_BLOW].name;
    }
    print_to_char(viewer, "%s %d [%s] %s\r\n", prefix, dam, source, name);
}
