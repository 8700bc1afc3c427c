// The druids' roots, nettle and midges: roots that calm everyone around
// the druid, and two torments kept going on one victim round after round.
#include "druid_spells.h"

#include "act.h"
#include "affects.h"
#include "character.h"
#include "clans.h"
#include "comm.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "group.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "wizard.h"

// A shared object for each spell class. constinit has them initialised at compile time, so other
// static initialisers can use them whatever order they run in.
constinit const Class_spell_entangles Class_spell_entangles::object{};
constinit const Class_spell_nettle Class_spell_nettle::object{};
constinit const Class_spell_midges Class_spell_midges::object{};

namespace {

// The seeds each spell spends.
constexpr int SEED_ENTANGLES = 550056;
constexpr int SEED_NETTLE = 550029;
constexpr int SEED_MIDGES = 550023;

// A maintained call of a link arrives with the room's source.
bool is_maintained(int source)
{
    return source == AFFECT_FROM_ROOM;
}

// Open land gives the roots a good grip.
bool open_land(int sector)
{
    // Relies on the sector numbers from field to hills standing together. The seed table of the
    // forest commands has forest between them, so forest counts as open land.
    return sector >= SECT_FIELD && sector <= SECT_HILLS;
}

bool energy_immune(CHAR_DATA* ch)
{
    return ch->resistance(DAM_ENERGY, true, true) >= 100;
}

// Shared by nettle and midges: the caster cannot be the victim, and the seed is only looked for
// here, to be spent in perform.
bool torment_precheck(CHAR_DATA* caster, CHAR_DATA* victim, int source, int seed)
{
    if (victim == caster) {
        tell_spell_failed(caster, source);
        return false;
    }
    return entangle_seed_check(caster, source, seed);
}

} // namespace

// ---------------------------------------------------------------------------
// Entangles

bool Class_spell_entangles::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                     ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !caster->in_room)
        return false;
    if (is_water_or_air_sector(caster->in_room->sector)) {
        write_to_char("Корням тут не за что уцепиться.\r\n", caster);
        return false;
    }
    // Roots still holding the druid block a new cast, as does the delay that perform sets in
    // entangle_moment after catching other players.
    if (caster->is_affected(gsn_entangles) || current_time < int64_t(caster->entangle_moment)) {
        write_to_char("Корни тебе не подчиняются.\r\n", caster);
        return false;
    }
    if (victim == caster) {
        write_to_char("Как ты себе это представляешь?\r\n", caster);
        return false;
    }
    return entangle_seed_check(caster, source, SEED_ENTANGLES);
}

// The roots go for the whole room and ignore any victim given. The seed is spent before the roll,
// so a failed growth still costs it.
void Class_spell_entangles::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                    ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !caster->in_room)
        return;
    spend_spell_seed(caster, source, SEED_ENTANGLES);
    ROOM_INDEX_DATA* room = caster->in_room;
    const bool open = open_land(room->sector);
    // Open land succeeds on rolls up to 90, other ground on rolls up to 50.
    if (random_percent() > (open ? 90 : 50)) {
        act(caster, nullptr, nullptr, TO_CHAR, POS_RESTING, "Корни безуспешно попытались вырасти из земли.");
        return;
    }
    act(caster, nullptr, nullptr, TO_CHAR, POS_RESTING, "Корни начинают вырастать из земли.");
    // Rolled once, so those caught by one cast are given the same time: 53 to 106 seconds on open
    // land, 20 to 40 elsewhere.
    const int seconds = open ? number_range(53, 106) : number_range(20, 40);

    bool player_attacked = false;
    for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room) {
        const bool friend_caught = in_same_group(caster, rch);
        // Group members are caught without counting as attacked. An outsider must be open to
        // attack and, if a player, also in level range or of the caster's clan.
        const bool foe_caught = !friend_caught && !attack_forbidden(caster, rch, 1) &&
                                (rch->is_npc() || in_level_range(caster, rch, true) || in_same_clan(caster, rch));
        if (!friend_caught && !foe_caught)
            continue;
        if (foe_caught) {
            register_attack(caster, rch);
            if (rch->is_pc())
                player_attacked = true;
        }
        act(rch, nullptr, nullptr, TO_CHAR, POS_RESTING, "Древесные корни опутывают $c-tv.");
        char_add_affect_secs(rch, JOIN_AVERAGE, skill, source, seconds, level,
                             {{APPLY_AFFECT_BITS, int64_t(AFF_CALM)}});
    }
    // Roots turned on players obey the druid again only after a while.
    if (player_attacked)
        caster->entangle_moment = uint32_t(current_time + number_range(400, 800));
}

// ---------------------------------------------------------------------------
// Nettle

bool Class_spell_nettle::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                  ROOM_INDEX_DATA*, CastContext&) const
{
    return torment_precheck(caster, victim, source, SEED_NETTLE);
}

// Works in two ways. The first cast provokes the victim and leaves a link in the victim's room;
// the maintained calls of that link deal the damage.
void Class_spell_nettle::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                 ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim || !victim->in_room)
        return;
    spend_spell_seed(caster, source, SEED_NETTLE);
    if (!is_maintained(source)) {
        cast.provoke_victim();
        // Provoking may leave the victim dead or out of any room, so its state is tested again,
        // and the room's list is taken only afterwards.
        if (is_dead_or_invalid(victim) || !victim->in_room)
            return;
        SUSTAINED_SPELL*& here = victim->in_room->sustained_spells;
        // The link is laid at two fifths of the cast's level, so 50 gives 20; midges use two
        // thirds, which gives 33.
        SUSTAINED_SPELL* link = sustained_spell_add(
            here, caster, victim, skill, level * 2 / 5,
            "$c-ti бросае$yшь|т| семена крапивы так, что они полностью облепляют $C-tv.");
        // An immune victim loses the link at once, so no torment is kept going on it.
        if (link && energy_immune(victim))
            sustained_spell_remove(here, link);
        return;
    }
    // Immunity is tested again here because it may have been gained after the link was laid.
    if (energy_immune(victim))
        sustained_spell_remove_matching(victim->in_room->sustained_spells, skill, nullptr, victim);
    const int damage = spell_damage(caster, victim, skill, level, AFFECT_FROM_ROOM, random_spread(level, 1.0), 1.0);
    deal_damage(caster, victim, damage, skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0);
}

// ---------------------------------------------------------------------------
// Midges

bool Class_spell_midges::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                  ROOM_INDEX_DATA*, CastContext&) const
{
    return torment_precheck(caster, victim, source, SEED_MIDGES);
}

// The first cast lays the link, and each maintained call may blind the victim for a moment instead
// of dealing damage as nettle does.
void Class_spell_midges::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                 ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim || !victim->in_room)
        return;
    spend_spell_seed(caster, source, SEED_MIDGES);
    auto shake_off = [&] {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti игнорируе$yшь|т| мошкару.");
        if (victim->in_room)
            sustained_spell_remove_matching(victim->in_room->sustained_spells, skill, nullptr, victim);
    };

    if (!is_maintained(source)) {
        // Under water no insect flies.
        if (!caster->in_room || caster->in_room->sector != SECT_UNDERWATER) {
            cast.provoke_victim();
            if (is_dead_or_invalid(victim) || !victim->in_room)
                return;
            sustained_spell_add(victim->in_room->sustained_spells, caster, victim, skill, level * 2 / 3,
                                "К $C-td со всех сторон начинают слетаться всякие насекомые.");
        }
        // Comes after the link is added, so a successful save takes off what was just laid. Under
        // water no link is added, but the save is still rolled.
        if (victim == caster ||
            spell_saving_throw(level, caster, victim, skill, skill_damage_kind(skill), CAST_LEVEL_SAVE))
            shake_off();
        return;
    }

    // The eyes are tested before the blindness: a victim without eyes ends the link, while a blind
    // one is just passed over and the link goes on.
    if (!(victim->parts & PART_EYE)) {
        shake_off();
        return;
    }
    if (uint64_t(victim->affected_by) & AFF_BLIND)
        return;
    act(victim, nullptr, nullptr, TO_CHAR, POS_RESTING, "Мошкара лезет тебе в глаза - ты дезориентирован$a.");
    act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "Мошкара лезет в глаза $c3 - $e дезориентирован$a.");
    // The blindness is stored under dirt kicking and not under midges, with a hitroll penalty that
    // grows in whole steps of four levels: level 50 gives -3 * 12 = -36, and below level 4 it is
    // 0.
    char_add_affect_secs(victim, JOIN_STRONGER, gsn_dirt_kicking, AFFECT_FROM_ROOM, number_range(1, 4), level,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_BLIND)}, {APPLY_HITROLL, -3 * (victim->level / 4)}});
}
