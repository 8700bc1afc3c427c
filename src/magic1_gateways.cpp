// Bodies of the gateway spells: portal and nexus open portals to a creature
// elsewhere at the price of a warp stone, word of transportation carries the
// caster to a named area.
#include "gateway_spells.h"

#include <cstdint>
#include <cstring>

#include "act.h"
#include "act_enter.h"
#include "act_move.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "find.h"
#include "forms.h"
#include "handlers.h"
#include "lookup.h"
#include "mem.h"
#include "objects.h"
#include "riding.h"
#include "script_events.h"
#include "service_standins.h"
#include "spell_classes.h"
#include "stats.h"
#include "transport.h"
#include "wear.h"

constinit const Class_spell_nexus Class_spell_nexus::object{};
constinit const Class_spell_portal Class_spell_portal::object{};
constinit const Class_spell_word_transportation Class_spell_word_transportation::object{};

namespace {

constexpr int OBJ_VNUM_PORTAL = 25;
constexpr int ITEM_WARP_STONE = 30;
// The value a portal reads its destination room from.
constexpr int PORTAL_DESTINATION = 3;
// Immortals open portals without a stone.
constexpr int TRUST_NEEDS_NO_STONE = 102;
// The war rule that allows summoning.
constexpr int64_t WAR_RULE_SUMMON = 2;

// Areas nobody is carried to by name, nor a random room taken from: testing,
// godsonly, hidden and no_gating; in the second word the cloned and
// level-strict areas.
constexpr uint32_t CLOSED_AREA_LOW = 0x100002c0;
constexpr uint32_t CLOSED_AREA_HIGH = 0x48;
constexpr int64_t CLOSED_AREA = int64_t(CLOSED_AREA_LOW) | (int64_t(CLOSED_AREA_HIGH) << 32);
// Rooms a player may not be carried out of.
constexpr int64_t NO_TRANSPORT_OUT = 0x81e000 | (int64_t(0xa) << 32);
// Rooms a random destination avoids.
constexpr uint32_t NO_ARRIVAL_LOW = 0xa3ce00;
constexpr uint32_t NO_ARRIVAL_HIGH = 0x20a;
constexpr int64_t AREA_NO_GATING = 0x10000000;

constexpr const char* NOTHING_CAME_OF_IT = "У тебя ничего не получилось.\r\n";

bool damned_player(const CHAR_DATA* ch)
{
    return ch->is_pc() && ch->pcdata && ch->pcdata->is_damned();
}

// The creature named by the cast's text, whatever form it wears.
CHAR_DATA* find_gateway_target(CHAR_DATA* caster, const CastContext& cast)
{
    FormViewScope view(false);
    return find_char_in_world(caster, cast.text.c_str(), FIND_TELL, '1');
}

// The whole argument names the creature; the caster learns only from a
// portal that opened, when the body allows learning again.
bool gateway_precheck(CHAR_DATA* caster, CastContext& cast, const char* missing)
{
    const char* text = cast.text.c_str();
    text += strspn(text, " ");
    if (!*text) {
        if (caster)
            write_to_char(missing, caster);
        return false;
    }
    cast.state |= CAST_STATE_NO_LEARNING;
    return true;
}

// The warp stone the portal needs, spent. False ends the cast: no stone
// where one is needed (the caster was told), or a script kept the stone.
bool spend_warp_stone(CHAR_DATA* caster)
{
    OBJ_DATA* stone = worn_object(caster, WEAR_HOLD);
    if (!stone || stone->item_type != ITEM_WARP_STONE) {
        if (trust_level(caster) >= TRUST_NEEDS_NO_STONE)
            return true;
        write_to_char("Тебе не хватает одного необходимого для данного заклинания компонента.\r\n", caster);
        return false;
    }
    if (!stone->use_allowed(caster) || !stone->valid || !caster->valid || stone->carried_by != caster ||
        !caster->in_room)
        return false;
    act(caster, stone, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ты освобождаешь энергию, заключённую в $o6.");
    act(caster, stone, nullptr, TO_CHAR | TO_SELF, POS_RESTING,
        "$o1 ярко вспыхива$fет|ет|ет|ют| и исчеза$fет|ет|ет|ют|!");
    destroy_object(stone);
    return true;
}

// A portal to the destination lying on the floor of the room.
OBJ_DATA* lay_portal(OBJ_INDEX_DATA* proto, ROOM_INDEX_DATA* room, ROOM_INDEX_DATA* destination, int timer)
{
    OBJ_DATA* portal = create_object(proto, 0, true);
    portal->timer = timer;
    portal->value[PORTAL_DESTINATION] = destination->vnum;
    portal->into_room(room);
    return portal;
}

} // namespace

// ---------------------------------------------------------------------------
// Portal

bool Class_spell_portal::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*,
                                  CastContext& cast) const
{
    return gateway_precheck(caster, cast, "К кому ты хочешь открыть портал?\r\n");
}

void Class_spell_portal::perform(int, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                 ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !caster->in_room)
        return;
    if (war_forbids(caster, WAR_RULE_SUMMON, 0)) {
        write_to_char("Правилами турнира запрещено использовать 'portal'.\r\n", caster);
        return;
    }
    CHAR_DATA* target = find_gateway_target(caster, cast);
    if (!target || !target->in_room || !can_gate(caster, target, level, source) || damned_player(caster)) {
        write_to_char(NOTHING_CAME_OF_IT, caster);
        return;
    }
    ROOM_INDEX_DATA* destination = target->in_room;
    // Without the portal's prototype the stone is kept.
    OBJ_INDEX_DATA* proto = get_obj_index(OBJ_VNUM_PORTAL);
    if (!proto) {
        write_to_char(NOTHING_CAME_OF_IT, caster);
        return;
    }
    if (!spend_warp_stone(caster))
        return;
    OBJ_DATA* portal = lay_portal(proto, caster->in_room, destination, level / 25 + 2);
    act(caster, portal, nullptr, TO_ROOM | TO_VIS_O1, POS_RESTING,
        "$o1 медленно поднима$fется|ется|ется|ются| над землёй.");
    act(caster, portal, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "$o1 поднима$fется|ется|ется|ются| перед тобой.");
    cast.state &= ~CAST_STATE_NO_LEARNING;
}

const char* Class_spell_portal::argument_hint() const
{
    return HINT_CREATURE_ELSEWHERE;
}

// ---------------------------------------------------------------------------
// Nexus

bool Class_spell_nexus::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*,
                                 CastContext& cast) const
{
    return gateway_precheck(caster, cast, "К кому ты хочешь открыть нексус?\r\n");
}

void Class_spell_nexus::perform(int, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !caster->in_room)
        return;
    if (war_forbids(caster, WAR_RULE_SUMMON, 0)) {
        write_to_char("Правилами турнира запрещено использовать 'nexus'.\r\n", caster);
        return;
    }
    CHAR_DATA* target = find_gateway_target(caster, cast);
    ROOM_INDEX_DATA* here = caster->in_room;
    const int64_t here_area_flags = here->area ? here->area->flags : 0;
    if (!target || !target->in_room || !can_gate(caster, target, level, source) || damned_player(caster) ||
        (here->room_flags & ROOM_SAFE) || (here_area_flags & (AREA_NO_GATING | AREA_INSTANCE))) {
        write_to_char("У тебя ничего не вышло.\r\n", caster);
        return;
    }
    ROOM_INDEX_DATA* there = target->in_room;
    OBJ_INDEX_DATA* proto = get_obj_index(OBJ_VNUM_PORTAL);
    if (!proto) {
        write_to_char(NOTHING_CAME_OF_IT, caster);
        return;
    }
    if (!spend_warp_stone(caster))
        return;
    here = caster->in_room;
    const int timer = level / 10 + 1;
    OBJ_DATA* portal = lay_portal(proto, here, there, timer);
    act(caster, portal, nullptr, TO_ROOM, POS_RESTING, "$o1 медленно поднима$fется|ется|ется|ются| над землёй.");
    act(caster, portal, nullptr, TO_CHAR | TO_SELF, POS_RESTING,
        "$o1 медленно поднима$fется|ется|ется|ются| перед тобой.");
    cast.state &= ~CAST_STATE_NO_LEARNING;

    // Into its own room the one portal already leads back.
    if (there == here)
        return;
    OBJ_DATA* back = lay_portal(proto, there, here, timer);
    if (CHAR_DATA* witness = there->people) {
        act(witness, back, nullptr, TO_ROOM | TO_VIS_O1, POS_RESTING,
            "$o1 медленно поднима$fется|ется|ется|ются| над землёй.");
        act(witness, back, nullptr, TO_CHAR | TO_SELF, POS_RESTING,
            "$o1 медленно поднима$fется|ется|ется|ются| над землёй.");
    }
}

const char* Class_spell_nexus::argument_hint() const
{
    return HINT_CREATURE_ELSEWHERE;
}

// ---------------------------------------------------------------------------
// Word of transportation

void Class_spell_word_transportation::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int,
                                              ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster)
        return;
    // A closed area answers like one that does not exist.
    AREA_DATA* area = find_area_by_name(cast.text.c_str());
    if (!area || (area->flags & CLOSED_AREA) || !caster->in_room || caster->fighting ||
        (caster->is_pc() && (caster->in_room->room_flags & NO_TRANSPORT_OUT)) ||
        EventExit(caster, "word of transportation")) {
        write_to_char(NOTHING_CAME_OF_IT, caster);
        return;
    }
    if (charm_holds(caster, true, true))
        return;
    ROOM_INDEX_DATA* destination =
        pick_random_room(caster, area, CLOSED_AREA_LOW, CLOSED_AREA_HIGH, NO_ARRIVAL_LOW, NO_ARRIVAL_HIGH);
    if (!destination) {
        write_to_char(NOTHING_CAME_OF_IT, caster);
        return;
    }
    act(caster, nullptr, nullptr, TO_ROOM | TO_VIS_C1, POS_RESTING, "$n неожиданно исчезает!");
    unlink_rider(caster, true);
    if (!move_char(caster, destination, 0, nullptr))
        return;
    act(caster, nullptr, nullptr, TO_ROOM | TO_VIS_C1, POS_RESTING, "$n внезапно появляется.");
    run_with_copy(caster, do_look, "auto auto");
}

const char* Class_spell_word_transportation::argument_hint() const
{
    return "<название зоны>";
}
