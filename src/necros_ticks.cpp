// The hourly harm of the diseases and poisons: necro contagion and plague,
// poison and upas.
#include <algorithm>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "fight_damage.h"
#include "knight.h"
#include "mem.h"
#include "necros.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "spells.h"

namespace {

// Affects of these exact origins (skills, race skills and the body's own)
// are someone's lasting trait, not an illness that runs its course.
constexpr int UNHEEDED_ORIGIN = AFFECT_FROM_SKILL | AFFECT_FROM_RACESKILL | AFFECT_FROM_BIO;
// A quest's disease marks its bearer without hurting.
constexpr int HARMLESS_ORIGIN = AFFECT_FROM_QUEST;

// The first record of the skill's group, when the hourly harm heeds it.
const AFFECT* heeded_affect(const CHAR_DATA* ch, int skill)
{
    const int at = ch->affected.find(skill);
    if (at < 0)
        return nullptr;
    const AFFECT& af = ch->affected[unsigned(at)];
    return af.origin == UNHEEDED_ORIGIN ? nullptr : &af;
}

// How far the illness has gone: 1 in its first hour, 10 in its last. A
// group that lasts longer than a fresh one has not begun to worsen.
int illness_stage(const AFFECT& af)
{
    return std::max(0, 10 - af.duration / PULSES_PER_TICK);
}

void set_group_level(CHAR_DATA* ch, int skill, int level)
{
    for (AFFECT& af : ch->affected)
        if (af.type == skill)
            af.level = level;
}

// Dead, taken out, or carried off (a dead player wakes elsewhere): the rest
// of the hour's harm is not for it.
bool harm_ends(const CHAR_DATA* ch, const ROOM_INDEX_DATA* room)
{
    return is_dead_or_invalid(ch) || !ch->in_room || ch->in_room != room;
}

void self_harm(CHAR_DATA* ch, int amount, int skill, int flags)
{
    if (amount > 0)
        deal_damage(ch, ch, amount, skill, skill_damage_kind(skill), flags, 0);
}

// The necromancers' fever: coughing blood, the strength ebbing, and one of
// four further blows of the illness.
void necro_fever_hour(CHAR_DATA* ch, const AFFECT& fever)
{
    const int origin = fever.origin;
    const int stage = illness_stage(fever);
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$cv внезапно охватил ужасный приступ кашля. $^$e харкает кровью.");
    write_to_char("Тебя охватывает жуткий приступ кашля. Изо рта и ушей льётся кровь.\r\n", ch);
    const int level = ch->level + stage;
    set_group_level(ch, gsn_necro_contagion, level);
    ch->mana -= ch->max_mana * stage / 7;
    ch->move -= ch->max_move * stage / 7;

    const int effect_level = level / 2 + 1;
    switch (random_bits(2)) {
    case 0:
        dispel_char_spells(nullptr, ch, effect_level, AFFECT_FROM_SECONDARY);
        break;
    case 1:
        plague_char(ch, AFFECT_FROM_SECONDARY, stage, effect_level);
        break;
    case 2:
        write_to_char("Ты чувствуешь противную слабость.\r\n", ch);
        weaken_char(ch, AFFECT_FROM_SECONDARY, stage, effect_level);
        break;
    default:
        write_to_char("Ты чувствуешь озноб.\r\n", ch);
        chill_char(ch, AFFECT_FROM_SECONDARY, stage, effect_level);
        break;
    }
    if (origin != HARMLESS_ORIGIN)
        self_harm(ch, ch->max_hit * stage / 7, gsn_necro_contagion, DAMAGE_RAW);
}

} // namespace

void contagion_tick(CHAR_DATA* ch)
{
    if (!ch || is_dead_or_invalid(ch) || !ch->in_room)
        return;
    if (ch->resistance(DAM_DISEASE, true, true) >= 100)
        return;
    ROOM_INDEX_DATA* room = ch->in_room;
    spread_contagion(ch, room);
    if (harm_ends(ch, room))
        return;

    if (const AFFECT* fever = heeded_affect(ch, gsn_necro_contagion); fever && !(ch->form_flags & FORM_UNDEAD)) {
        necro_fever_hour(ch, AFFECT(*fever));
        if (harm_ends(ch, room))
            return;
    }

    if (const AFFECT* found = heeded_affect(ch, gsn_plague)) {
        const AFFECT plague = *found;
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n корчится в агонии, покрываясь чумными язвочками.");
        write_to_char("Ты корчишься в агонии от чумы.\r\n", ch);
        ch->mana -= plague.level + 1;
        ch->move -= plague.level + 1;
        if (plague.origin != HARMLESS_ORIGIN)
            self_harm(ch, plague.level + 1, plague.type, 0);
    }
}

void poison_tick(CHAR_DATA* ch)
{
    if (!ch || is_dead_or_invalid(ch) || !ch->in_room)
        return;
    if (ch->resistance(DAM_POISON, true, true) >= 100)
        return;
    ROOM_INDEX_DATA* room = ch->in_room;

    if (const AFFECT* found = heeded_affect(ch, gsn_poison)) {
        const AFFECT poison = *found;
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti дрожи$yшь|т| и испытывае$yшь|т| боль.");
        if (poison.origin != HARMLESS_ORIGIN)
            self_harm(ch, poison.level + 1, gsn_poison, 0);
        if (harm_ends(ch, room))
            return;
    }

    if (const AFFECT* found = heeded_affect(ch, gsn_upas)) {
        const AFFECT upas = *found;
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING,
            "$n внезапно вскрикивает от боли и сгибается, схватившись за живот. $^$s рвёт.");
        write_to_char("Ты чувствуешь ужасную боль в животе. Тебя рвёт зелёной слизью.\r\n", ch);
        const int stage = illness_stage(upas);
        set_group_level(ch, gsn_upas, ch->level + stage);
        ch->mana -= ch->max_mana * stage / 4;
        ch->move -= ch->max_move * stage / 4;
        inflict_daze(ch, 20 * stage);
        if (upas.origin != HARMLESS_ORIGIN)
            self_harm(ch, ch->max_hit * stage / 4, gsn_upas, 0);
    }
}
