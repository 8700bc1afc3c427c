// What the spells that carry characters between rooms share: the pre-checks
// of the spells that reach someone by name, who may be reached, where
// adrenaline lets a player land, and what those who sense magic glimpse.
#include "transport.h"

#include <cstring>

#include "act.h"
#include "adventure.h"
#include "character.h"
#include "clans.h"
#include "db.h"
#include "fight_rules.h"
#include "group.h"
#include "mem.h"
#include "periodic_standins.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"
#include "visibility.h"

namespace {

// No summoning reaches into these rooms: those closed to transport, and
// the rooms nobody prays his way out of.
constexpr int64_t SUMMON_ROOM_BARRED = ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY | ROOM_NO_RECALL | ROOM_IMP_ONLY |
                                       ROOM_GODS_ONLY | ROOM_HEROES_ONLY | ROOM_PRISON | ROOM_GRAY_WALL |
                                       ROOM_LABYRINTH | ROOM_NO_TRANSPORT;
constexpr int64_t AREA_NO_GATING = 0x10000000;
// Only a player of some PK group may open a way into a free-kill room.
constexpr int64_t GATE_FREE_KILL_ROOM = ROOM_FREE_KILL;
constexpr int HIGHEST_MORTAL_TARGET = 101;
constexpr int GATE_LEVEL_MARGIN = 3;
constexpr int ADRENALINE_STEPS = 5;

// The whole argument names the one reached; learning waits until the
// transport succeeded, when the body allows it again.
bool name_precheck(CHAR_DATA* caster, int source, CastContext& cast, const char* missing)
{
    const char* text = cast.text.c_str();
    text += strspn(text, " ");
    if (!*text) {
        tell_speaking(caster, source, missing);
        return false;
    }
    cast.target_kind = CAST_TARGET_TEXT;
    cast.state |= CAST_STATE_NO_LEARNING;
    return true;
}

bool in_area(const ROOM_INDEX_DATA* room, const AREA_DATA* area)
{
    return area && room && room->area == area;
}

bool is_damned_player(CHAR_DATA* ch)
{
    return ch->is_pc() && ch->pcdata && ch->pcdata->is_damned();
}

bool has_config(CHAR_DATA* ch, uint64_t bit)
{
    return ch && ch->is_pc() && ch->pcdata && (ch->pcdata->config & bit);
}

int pk_group_of(CHAR_DATA* ch)
{
    return ch->is_pc() && ch->pcdata ? ch->pcdata->pk_group : 0;
}

// A mobile someone else's player keeps: both players must be in player
// killing within each other's range, the master must welcome gates, and
// the mobile must not resist.
bool foreign_pet_reachable(CHAR_DATA* caster, CHAR_DATA* target, CHAR_DATA* master, int level, int source)
{
    return caster->in_pk() && master->in_pk() && in_level_range(caster, master, true) &&
           has_config(master, CONFIG_CAN_GATE) && !skill_saving_throw(level, caster, target, gsn_gate, source);
}

} // namespace

bool summon_precheck(CHAR_DATA* caster, int source, CastContext& cast)
{
    return name_precheck(caster, source, cast, "Кого ты хочешь призвать?\r\n");
}

bool gate_precheck(CHAR_DATA* caster, int source, CastContext& cast)
{
    return name_precheck(caster, source, cast, "К кому ты хочешь перенестись?\r\n");
}

bool can_be_summoned(CHAR_DATA* ch)
{
    if (!ch || !ch->in_room)
        return false;
    const ROOM_INDEX_DATA* room = ch->in_room;
    if (room->room_flags & SUMMON_ROOM_BARRED)
        return false;
    if ((room->area && (room->area->flags & AREA_NO_GATING)) || in_area(room, labyrinth_area))
        return false;
    if (char_or_mount_cursed(ch) || !GameManager::instance().allows_skill(nullptr, ch, gsn_summon))
        return false;
    if (ch->is_pc())
        return true;
    return !(ch->imm_flags & IMM_SUMMON) && !(ch->prototype && ch->prototype->shop);
}

bool can_gate(CHAR_DATA* caster, CHAR_DATA* target, int level, int source)
{
    if (!caster || !target || target == caster || !caster->in_room || !target->in_room)
        return false;
    ROOM_INDEX_DATA* from = caster->in_room;
    ROOM_INDEX_DATA* to = target->in_room;
    if ((from->room_flags & TRANSPORT_OUT_BARRED) || (to->room_flags & TRANSPORT_IN_BARRED))
        return false;
    if (!can_be_summoned(target) || !can_see_room(caster, to) || target->level >= level + GATE_LEVEL_MARGIN)
        return false;
    if (char_or_mount_cursed(caster) || in_area(from, second_special_area) || caster->is_affected(gsn_hole) ||
        is_damned_player(caster))
        return false;
    // The cloned-area bit, which the area flag table leaves unnamed.
    if (to->area && (to->area->flags & AREA_INSTANCE))
        return false;
    if (target->is_pc()) {
        const bool welcome = has_config(target, CONFIG_CAN_GATE) || in_same_group(caster, target) ||
                             in_same_clan(caster, target);
        if (!welcome || target->level > HIGHEST_MORTAL_TARGET)
            return false;
    } else {
        if (is_quest_target(caster, target) || (target->comm & COMM_HIDDEN))
            return false;
        CHAR_DATA* master = target->master;
        if (master && master->is_pc() && !in_same_group(caster, master) &&
            !foreign_pet_reachable(caster, target, master, level, source))
            return false;
    }
    return caster->is_npc() || pk_group_of(caster) != 0 || !(to->room_flags & GATE_FREE_KILL_ROOM);
}

ROOM_INDEX_DATA* adrenaline_destination(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    if (ch && ch->is_pc() && ch->has_adrenaline())
        return random_walk_room(ch, ADRENALINE_STEPS);
    return room;
}

void show_gate_glimpse(CHAR_DATA* mover, ROOM_INDEX_DATA* room, ROOM_INDEX_DATA* other, const char* text)
{
    if (!room || !other || !other->area)
        return;
    const char* area_name = other->area->rus_name;
    for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room) {
        if (rch == mover || !rch->desc)
            continue;
        const uint64_t bits = uint64_t(rch->affected_by);
        if ((bits & AFF_DETECT_MAGIC) && !(bits & AFF_BLIND))
            act(rch, area_name, mover, TO_CHAR, POS_RESTING, "%s", text);
    }
}
