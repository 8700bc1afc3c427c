/*
 * Answers questions of sight: whether a viewer sees a character, an object or a room, how much of
 * a target shows through a magic cloud, and whether a room is dark or private. Tests of characters
 * run through a Sight, which remembers the viewer's trust after the first question; the overloads
 * taking a plain viewer build one for a single call. The tests are chains of early returns, so the
 * order of the checks decides which rule wins. can_see_room and room_sight_key must change
 * together, since the key has to carry the facts about the viewer that the room test reads.
 */
#include "visibility.h"

#include "character.h"
#include "mem.h"
#include "mudstate.h"
#include "penalty.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "util.h"
#include "weather.h"

namespace {

// Mobiles of this prototype never make a room crowded.
constexpr int MOB_VNUM_UNCOUNTED = 8;

bool holylight(CHAR_DATA* ch)
{
    return !ch->is_npc() && ch->pcdata && (ch->pcdata->config & CONFIG_HOLYLIGHT);
}

bool race_hides_well(CHAR_DATA* ch)
{
    RACE_DATA* race = char_race(ch);
    return race && (race->flags & RACE_SCOUT_BONUS);
}

bool has_affect_of(CHAR_DATA* ch, int sn)
{
    for (const AFFECT& affect : ch->affected)
        if (affect.type == sn)
            return true;
    return false;
}

} // namespace

Sight::Sight(CHAR_DATA* viewer) : viewer_(viewer) {}

int Sight::trust() const
{
    // A separate flag marks the stored trust as known, so a trust of 0 is remembered like any
    // other value.
    if (!trust_known_) {
        trust_ = trust_level(viewer_);
        trust_known_ = true;
    }
    return trust_;
}

bool can_see_wizinvis(CHAR_DATA* viewer, CHAR_DATA* target)
{
    return can_see_wizinvis(Sight(viewer), target);
}

bool can_see_wizinvis(const Sight& sight, CHAR_DATA* target)
{
    if (!target || target->is_npc() || !target->pcdata)
        return true;
    CHAR_DATA* viewer = sight.viewer();
    const PC_DATA* hidden = target->pcdata;
    const bool player_viewer = viewer && viewer->is_pc();
    // Incognito depends on the room: a viewer of too low trust still sees the target while both
    // stand in the same one. visible_list is read only further down, so it does not lift incognito
    // here.
    if (player_viewer && sight.trust() < hidden->incog_level && viewer->in_room != target->in_room)
        return false;
    // A mobile or a null viewer is not judged by trust: it sees any player whose invis_level is
    // below LEVEL_IMMORTAL.
    if (!player_viewer)
        return hidden->invis_level < LEVEL_IMMORTAL;
    return sight.trust() >= hidden->invis_level || exact_word_in_list(viewer->name, hidden->visible_list);
}

bool can_see_char(CHAR_DATA* viewer, CHAR_DATA* target)
{
    return can_see_char(Sight(viewer), target);
}

bool can_see_char(const Sight& sight, CHAR_DATA* target)
{
    CHAR_DATA* viewer = sight.viewer();
    if (!viewer || !target || !viewer->in_room || !target->in_room)
        return false;
    if (viewer == target)
        return true;
    const bool both_players = !viewer->is_npc() && !target->is_npc() && viewer->pcdata && target->pcdata;
    // Stands before the other tests, so a player named in the target's list sees it even when
    // blind, in the dark or against its incognito.
    if (both_players && exact_word_in_list(viewer->name, target->pcdata->visible_list))
        return true;
    if (!can_see_wizinvis(sight, target))
        return false;
    if (both_players && sight.trust() < target->pcdata->incog_level && viewer->in_room != target->in_room)
        return false;
    // Holylight beats blindness, darkness, invisibility and hiding, but not the wizard
    // invisibility tested above.
    if (holylight(viewer))
        return true;
    if (affected(viewer, AFF_BLIND))
        return false;
    // The target's room counts, not the viewer's: someone in a lit room can fail to see into a
    // dark one.
    if (room_is_dark(target->in_room) && !affected(viewer, AFF_DARK_VISION | AFF_INFRARED))
        return false;

    // While this bit is set, both the forester eye below and the hiding advantage of races are
    // switched off.
    const bool racial_command = (mud_state & MUD_RACE_HIDING) != 0;
    if (!racial_command && affected(viewer, AFF_FORESTER_EYE)) {
        const int sector = target->in_room->sector;
        // Returning here skips the invisibility, masquerade and hiding tests, so in these sectors
        // the forester eye sees through all three.
        if (sector == SECT_FIELD || sector == SECT_FOREST || sector == SECT_HILLS)
            return true;
    }

    if (affected(target, AFF_INVISIBLE) && !affected(viewer, AFF_DETECT_INVIS))
        return false;
    if (affected(target, AFF_MASQUERADE))
        return false;
    if (affected(target, AFF_HIDE)) {
        if (!affected(viewer, AFF_DETECT_HIDDEN))
            return false;
        // Detecting hidden things is not enough against a race with the scout bonus; the viewer's
        // race must have it too.
        if (!racial_command && race_hides_well(target) && !race_hides_well(viewer))
            return false;
    }
    return true;
}

bool can_see_obj(CHAR_DATA* viewer, OBJ_DATA* obj)
{
    if (!viewer || !obj)
        return false;
    if (holylight(viewer))
        return true;
    if ((obj->extra_flags & ITEM_VIS_DEATH) && obj->carried_by != viewer)
        return false;
    if (affected(viewer, AFF_BLIND) && obj->item_type != ITEM_POTION && obj->item_type != ITEM_PILL)
        return false;
    // A hidden object without an owner's name is seen by holylight alone; with one, the viewer's
    // name must equal it.
    if ((obj->extra_flags & ITEM_HIDDEN) && (!obj->owner || !*obj->owner || text_differs(viewer->name, obj->owner)))
        return false;
    // Comes before the invisibility test, so a light with a non-zero value[2] is seen even with
    // ITEM_INVIS. A glowing object, tested after it, is not.
    if (obj->item_type == ITEM_LIGHT && obj->value[2] != 0)
        return true;
    if ((obj->extra_flags & ITEM_INVIS) && !affected(viewer, AFF_DETECT_INVIS))
        return false;
    if (obj->extra_flags & ITEM_GLOW)
        return true;
    if (obj->in_room && obj->in_room != viewer->in_room)
        return true;
    // A viewer in no room has nothing to light the object.
    if (viewer->in_room && !room_is_dark(viewer->in_room))
        return true;
    return affected(viewer, AFF_DARK_VISION);
}

bool can_see_room(CHAR_DATA* viewer, ROOM_INDEX_DATA* room)
{
    if (!viewer)
        return true;
    if (!room)
        return false;
    const int64_t flags = room->room_flags;
    const int trust = trust_level(viewer);
    // Tested before the trust shortcut below, so a trust above LEVEL_HERO but under MAX_LEVEL is
    // still refused.
    if ((flags & ROOM_IMP_ONLY) && trust < MAX_LEVEL)
        return false;
    if (trust > LEVEL_HERO)
        return true;
    if ((flags & ROOM_GODS_ONLY) || (room->area && (room->area->flags & AREA_GODSONLY)))
        return false;
    if (flags & ROOM_HEROES_ONLY) {
        if (viewer->is_npc() || !viewer->pcdata || viewer->level != LEVEL_HERO || viewer->pcdata->incarnations != 4)
            return false;
    }
    // A viewer of level 5 passes; from level 6 on it takes COMM_HELPER and no adrenaline.
    if ((flags & ROOM_NEWBIES_ONLY) && viewer->level >= 6 &&
        (!(viewer->comm & COMM_HELPER) || viewer->has_adrenaline()))
        return false;

    if (viewer->is_npc()) {
        if (flags & ROOM_PC_ONLY)
            return false;
        if ((viewer->act & ACT_PET) || viewer->undead)
            return true;
        // Mobiles from other areas are kept out of the mansion; one without a prototype passes.
        if (mansion_area && room->area == mansion_area && viewer->prototype && viewer->prototype->area != room->area)
            return false;
        return true;
    }

    if (room->clan && (!viewer->pcdata || viewer->pcdata->clan != room->clan))
        return false;
    if (has_penalty(viewer, PENALTY_PRISON) && !(flags & ROOM_PRISON))
        return false;
    return true;
}

// Names every fact about the viewer that can_see_room reads above.
RoomSightKey room_sight_key(CHAR_DATA* viewer)
{
    RoomSightKey key;
    if (!viewer)
        return key;
    // Keeps a null viewer, who sees every room, from matching a real viewer whose facts all equal
    // the defaults.
    key.present = true;
    key.npc = viewer->is_npc();
    key.has_pcdata = viewer->pcdata != nullptr;
    key.trust = trust_level(viewer);
    key.level = viewer->level;
    key.incarnations = viewer->pcdata ? viewer->pcdata->incarnations : 0;
    key.helper = (viewer->comm & COMM_HELPER) != 0;
    key.adrenaline = viewer->has_adrenaline();
    key.pet_or_undead = (viewer->act & ACT_PET) || viewer->undead;
    key.home_area = viewer->prototype ? viewer->prototype->area : nullptr;
    key.clan = viewer->pcdata ? viewer->pcdata->clan : nullptr;
    key.prisoner = has_penalty(viewer, PENALTY_PRISON);
    return key;
}

int look_detail_mask(CHAR_DATA* looker, CHAR_DATA* target)
{
    if (!looker || !target)
        return 0;
    if (looker == target || target->position < POS_RESTING || affected(target, AFF_FAERIE_FIRE) ||
        gsn_magic_cloud <= 0 || !has_affect_of(target, gsn_magic_cloud) ||
        trust_level(looker) > LEVEL_HERO)
        return 127;
    // Indoors the cloud hides everything, whatever the weather; outdoors the sun and sky over the
    // looker's room decide.
    if (target->in_room && (target->in_room->room_flags & ROOM_INDOORS))
        return 0;
    if (!looker->in_room)
        return 33;
    const CLIMATE_DATA* climate = room_climate(looker->in_room);
    if (climate && climate->sunlight == SUN_LIGHT && (climate->sky == 0 || climate->sky == 1))
        return 33;
    return 0;
}

bool room_is_dark(ROOM_INDEX_DATA* room)
{
    if (!room) {
        log_bug("room_is_dark: pRoomIndex");
        return true;
    }
    // The order gives the priority: a light in the room beats ROOM_DARK, and so does ROOM_LIGHT.
    // Without any of them, inside and city sectors are lit and the rest follow the sun, counting
    // as lit when there is no climate.
    if (room->light >= 1)
        return false;
    if (room->room_flags & ROOM_LIGHT)
        return false;
    if (room->room_flags & ROOM_DARK)
        return true;
    if (room->sector == SECT_INSIDE || room->sector == SECT_CITY)
        return false;
    const CLIMATE_DATA* climate = room_climate(room);
    return climate && climate->sunlight == SUN_DARK;
}

bool room_is_private(ROOM_INDEX_DATA* room)
{
    if (!room || room->vnum == 0) {
        log_bug("room_is_private: bad Room");
        return true;
    }
    int count = 0;
    for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room) {
        if (ch->is_npc() && ch->prototype && ch->prototype->vnum == MOB_VNUM_UNCOUNTED)
            continue;
        if (!ch->is_npc() && ch->pcdata && ch->pcdata->invis_level > LEVEL_HERO)
            continue;
        ++count;
    }
    const int64_t flags = room->room_flags;
    // One counted person leaves a ROOM_PRIVATE room open and the second makes it private;
    // ROOM_SOLITARY needs just one, and ROOM_IMP_ONLY is private even when empty.
    return ((flags & ROOM_PRIVATE) && count >= 2) || ((flags & ROOM_SOLITARY) && count >= 1) ||
           (flags & ROOM_IMP_ONLY);
}
