// where: the people of the area the player is in, as far as he may know
// where they are.
#include "who.h"

#include "arguments.h"
#include "comm.h"
#include "fight_rules.h"
#include "grammar.h"
#include "group.h"
#include "handlers.h"
#include "mem.h"
#include "name_lists.h"
#include "script_vars.h"
#include "stats.h"
#include "visibility.h"
#include "util.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// At most 30 people are listed; a 31st who would qualify only turns on the closing "and others"
// line.
constexpr int WHERE_MOST_LINES = 30;
constexpr int WHERE_IMMORTAL_TRUST = 102;
// A race that sees through other races' hiding in the wilds.
constexpr int64_t WHERE_KEEN_RACE = 0x800;
// People in a room with one of these flags stay off the list unless the viewer owns the room, sees
// his surroundings or has trust 102 or more.
constexpr int64_t WHERE_CLOSED_ROOMS =
    ROOM_SOLITARY | ROOM_IMP_ONLY | ROOM_GODS_ONLY | ROOM_NOWHERE | ROOM_PRISON | ROOM_GRAY_WALL;

// The comparison is exact and case-sensitive. Each pointer on the way is tested first, so an NPC
// or a clanless player simply gives false.
bool of_shadow_clan(CHAR_DATA* ch)
{
    return ch->is_pc() && ch->pcdata && ch->pcdata->clan && ch->pcdata->clan->name &&
           !strcmp(ch->pcdata->clan->name, "Shadow");
}

// The room lit while the target is matched: where tells of people, not of
// how dark it is around them.
class WhereLitRoom {
public:
    // The light is counted up, not set, so light already in the room survives the round trip.
    explicit WhereLitRoom(ROOM_INDEX_DATA* room) : room_(room) { ++room_->light; }
    ~WhereLitRoom() { --room_->light; }
    // A copy would lower the light a second time for a single raise, so copying is ruled out.
    WhereLitRoom(const WhereLitRoom&) = delete;
    WhereLitRoom& operator=(const WhereLitRoom&) = delete;

private:
    ROOM_INDEX_DATA* room_;
};

// Whether the viewer gets to know where a hidden or sneaking person is.
bool sees_through_hiding(CHAR_DATA* viewer, CHAR_DATA* person, bool shadow_member)
{
    // Membership wins before the attack rules, race or sector are looked at.
    if (shadow_member)
        return true;
    // This refusal comes before the race and forester checks, so neither of them can reveal such a
    // person; being in the same group lifts it.
    if (attack_forbidden(person, viewer, 1) && !in_same_group(person, viewer))
        return false;
    const int64_t viewer_race = viewer->race ? viewer->race->flags : 0;
    const int64_t person_race = person->race ? person->race->flags : 0;
    if ((viewer_race & WHERE_KEEN_RACE) && !(person_race & WHERE_KEEN_RACE))
        return true;
    // The sector is that of the hidden person, not of the viewer. The room is used untested
    // because where_line has already dropped people without one.
    const int sector = person->in_room->sector;
    return (viewer->affected_by & AFF_FORESTER_EYE) && sector >= 2 && sector <= 4;
}

// One person's line, or nothing when the viewer may not know of him.
bool where_line(CHAR_DATA* viewer, CHAR_DATA* person, TargetSpec& target, std::string& text)
{
    ROOM_INDEX_DATA* room = person->in_room;
    ROOM_INDEX_DATA* here = viewer->in_room;
    if (!room || !here || room->area != here->area)
        return false;
    const bool shadow_member = of_shadow_clan(viewer);
    // While the area's script variable names a character, a viewer and a person both in level
    // range of it are kept apart: the line is dropped, even the viewer's own, unless he is of the
    // Shadow clan.
    CHAR_DATA* cloud = script_char_variable(here->area->vars, "shadow_cloud");
    if (cloud && in_level_range(cloud, viewer, false) && in_level_range(cloud, person, false) && !shadow_member)
        return false;
    const bool immortal = trust_level(viewer) >= WHERE_IMMORTAL_TRUST;
    if ((room->room_flags & WHERE_CLOSED_ROOMS) && !owns_room(viewer, room) && !viewer->sees_surroundings() &&
        !immortal)
        return false;
    const bool elsewhere = room != here;
    // Hiding counts only across rooms; for someone in the viewer's own room the target match below
    // decides.
    if (elsewhere && (person->affected_by & AFF_HIDE) && !sees_through_hiding(viewer, person, shadow_member))
        return false;
    // Unlike the closed rooms above, high trust does not open a private room here; ownership does.
    if (room_is_private(room) && !owns_room(viewer, room))
        return false;
    if (person->comm & COMM_HIDDEN)
        return false;
    {
        // The inner block ends the extra light before the line is built, and the destructor also
        // restores it on the early return.
        WhereLitRoom lit(room);
        if (!target.matches(nullptr, nullptr, person))
            return false;
    }
    // Hidden people not seen through have already left, so this concerns those who sneak: they are
    // listed, but without the room's name. Faerie fire gives the room away again.
    const bool unknown_place = elsewhere && (person->affected_by & (AFF_SNEAK | AFF_HIDE)) &&
                               !(person->affected_by & AFF_FAERIE_FIRE) &&
                               !sees_through_hiding(viewer, person, shadow_member);
    // The first case that fits wins. The attack rule is asked in both directions: if the person
    // may not attack the viewer there is no PK mark, otherwise the mark's shade tells whether the
    // viewer may attack him.
    const char* prefix;
    if (person == viewer)
        prefix = "{D(Ты) {x";
    else if (in_same_group(person, viewer))
        prefix = "{D(Гр) {x";
    else if (person->is_npc() || trust_level(person) >= WHERE_IMMORTAL_TRUST || attack_forbidden(person, viewer, 1))
        prefix = "     ";
    else
        prefix = attack_forbidden(viewer, person, 1) ? "{w(PK) {x" : "{D(PK) {x";
    char name[GRAM_TEXT_SIZE];
    person->colored_name_for(name, viewer, 'i', false);
    char line[GRAM_TEXT_SIZE * 2];
    snprintf(line, sizeof line, "%s%-28s %s{x\r\n", prefix, name,
             unknown_place ? "неизвестно где" : room->name ? room->name : "");
    text += line;
    return true;
}

} // namespace

bool do_where(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room || !ch->in_room->area)
        return false;
    const bool holylight = ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_HOLYLIGHT);
    if ((ch->affected_by & AFF_BLIND) && !holylight) {
        write_to_char("Ничего не видно!\r\n", ch);
        return false;
    }
    if (ch->in_room->room_flags & ROOM_GRAY_WALL) {
        write_to_char("{DС=Е=Р=Ы=Е С=Т=Е=Н=Ы Б=Е=З=Р=А=З=Л=И=Ч=Н=О С=М=О=Т=Р=Я=Т Н=А Т=Е=Б=Я{x\r\n", ch);
        return false;
    }
    std::string typed = argument ? argument : "";
    // Leading spaces go first, so an argument of nothing but spaces counts as a bare command.
    while (!typed.empty() && typed.front() == ' ')
        typed.erase(typed.begin());
    const bool bare = typed.empty();
    // The parser gets its own writable copy, leaving the typed text intact for the "not found"
    // message.
    std::string words = bare ? "player" : typed;
    TargetSpec target;
    target.parse(ch, words.data(), 0, 'i');
    // Every match is listed, unless an ordinal picks one.
    if (!target.ordinal)
        target.count = TargetSpec::ALL;
    std::string text;
    int shown = 0;
    bool more = false;
    const auto consider = [&](CHAR_DATA* person) {
        if (more)
            return;
        std::string line;
        if (!where_line(ch, person, target, line))
            return;
        // The limit is tested after the line is built, so exactly 30 matches end without "and
        // others" and a 31st turns it on.
        if (shown == WHERE_MOST_LINES) {
            more = true;
            return;
        }
        text += line;
        ++shown;
    };
    AREA_DATA* area = ch->in_room->area;
    // The bare form walks the world's character list and keeps those in this area; with an
    // argument the walk goes room by room, so the lines come out grouped by room.
    if (bare) {
        char where[GRAM_TEXT_SIZE];
        text += ch->in_room->where_text(where);
        text += "\r\n";
        text += "Игроки недалеко от тебя:\r\n";
        for (CHAR_DATA* person = char_list; person && !more; person = person->next)
            if (person->in_room && person->in_room->area == area)
                consider(person);
    } else {
        for (ROOM_INDEX_DATA* room = area->rooms; room && !more; room = room->next_in_area)
            for (CHAR_DATA* person = room->people; person && !more; person = person->next_in_room)
                consider(person);
    }
    if (more)
        text += "{wИ другие...\r\n";
    if (!shown) {
        if (bare) {
            text += "Никого.\r\n";
        } else {
            char line[GRAM_TEXT_SIZE];
            // The player's own text is echoed, so its colour codes are escaped to show as typed.
            snprintf(line, sizeof line, "Ты не находишь %s.\r\n", escape_colour_codes(typed.c_str()));
            text += line;
        }
    }
    write_to_char(text.c_str(), ch);
    return false;
}
