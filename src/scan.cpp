// The scan command: the own room first, then each direction as far as the
// eye reaches or a closed door stops it.
#include "scan.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "character.h"
#include "comm.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "act.h"
#include "arguments.h"
#include "mem.h"
#include "mudstate.h"
#include "random.h"
#include "save.h"
#include "tables.h"
#include "util.h"
#include "visibility.h"

namespace {

// The row number is the distance. Row 0 has no place for a direction while rows 1 to 6 take
// exactly one %s, and distance_text relies on that when it uses a row as its format.
const char* const distance_phrases[] = {
    "прямо тут.",
    "рядом на %s.",
    "в {Y2{w шагах на %s.",
    "в {Y3{w шагах на %s.",
    "в {Y4{w шагах на %s.",
    "в {Y5{w шагах на %s.",
    "в {Y6{w шагах на %s.",
};
// Number of the last row above, so a new row means raising it. do_scan asks for 5 at most: 2 with
// far sight plus 3 for a named direction.
constexpr int MAX_DISTANCE = 6;

const char* const direction_words[] = {"north|север", "east|восток", "south|юг",
                                       "west|запад",  "up|вверх",    "down|вниз|х"};

bool has_config(CHAR_DATA* ch, uint64_t bit)
{
    return ch->is_pc() && ch->pcdata && (ch->pcdata->config & bit);
}

void send_text(CHAR_DATA* ch, const std::string& text)
{
    write_to_char(text.c_str(), ch);
}

// Distance 0 has to return before the name is looked up, since the own room comes with direction
// -1, which is no index. Distance 1 gives the bare name, distance 2 puts the number before it.
std::string header(CHAR_DATA* viewer, int distance, int direction)
{
    if (distance == 0)
        return "{Cздесь:{x\r\n";
    const char* name = is_russian(viewer) ? direction_names_ru[direction] : direction_names[direction];
    char line[128];
    if (distance == 1)
        snprintf(line, sizeof line, "{C%s:{x\r\n", name);
    else
        snprintf(line, sizeof line, "{C%d %s:{x\r\n", distance, name);
    return line;
}

std::string distance_text(int distance, int direction)
{
    char line[128];
    // A distance of 9 takes row 6. Only the upper end is clamped, so callers must not pass a
    // negative distance.
    const int d = std::min(distance, MAX_DISTANCE);
    snprintf(line, sizeof line, distance_phrases[d], direction >= 0 ? direction_names[direction] : "");
    return line;
}

// Whether a hidden character in another room still shows to the viewer.
bool hidden_shows(CHAR_DATA* viewer, CHAR_DATA* target)
{
    if (mud_state & MUD_RACE_HIDING)
        return false;
    RACE_DATA* viewer_race = char_race(viewer);
    RACE_DATA* target_race = char_race(target);
    // The bonus works only against those who lack it. Between two bearers it cancels out and the
    // forester's eye is all that is left.
    if (viewer_race && (viewer_race->flags & RACE_SCOUT_BONUS) &&
        !(target_race && (target_race->flags & RACE_SCOUT_BONUS)))
        return true;
    // The ground under the target decides, not the ground under the viewer.
    if (affected(viewer, AFF_FORESTER_EYE) && target->in_room) {
        const int sector = target->in_room->sector;
        return sector == SECT_FIELD || sector == SECT_FOREST || sector == SECT_HILLS;
    }
    return false;
}

struct Entry {
    std::string key;
    std::string text;
};

std::string name_seen(CHAR_DATA* ch, CHAR_DATA* viewer, char case_letter)
{
    char name[GRAM_TEXT_SIZE];
    ch->name_for(name, viewer, case_letter);
    return name;
}

} // namespace

// Gathers one line per visible character and prints at the end, so a room with nobody to show
// gives no header either.
void scan_room(ROOM_INDEX_DATA* room, CHAR_DATA* viewer, int distance, int direction)
{
    if (!room || !viewer)
        return;
    if (room_is_dark(room) && !affected(viewer, AFF_INFRARED | AFF_DARK_VISION))
        return;
    // Rooms are compared, not distances: an exit that loops back here counts as the own room,
    // where hiding is left to can_see_char.
    const bool other_room = room != viewer->in_room;
    std::vector<Entry> entries;
    for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room) {
        if (rch == viewer || !can_see_wizinvis(viewer, rch))
            continue;
        if (other_room && affected(rch, AFF_HIDE) && !hidden_shows(viewer, rch))
            continue;
        if (affected(rch, AFF_FLICKER) && random_bits(1))
            continue;
        // A visible rider is listed with his mount. An unseen rider on a visible mount leaves just
        // the mount, and the mount variable stays null so that the line does not give him away.
        CHAR_DATA* shown = nullptr;
        CHAR_DATA* mount = nullptr;
        if (can_see_char(viewer, rch)) {
            // The pair is handled on the rider's turn in this loop; listing the mount here too
            // would show it twice.
            if (rch->rider)
                continue;
            shown = rch;
            mount = rch->mount;
        } else if (rch->mount && can_see_char(viewer, rch->mount)) {
            shown = rch->mount;
        } else {
            continue;
        }
        const std::string name = name_seen(shown, viewer, '1');
        std::string text = "    " + name;
        // A rider sits on its mount, named in the case that "ком-то" takes.
        if (mount)
            text += " на " + (can_see_char(viewer, mount) ? name_seen(mount, viewer, '6') + ", " : std::string("ком-то, "));
        else
            text += ", ";
        text += distance_text(distance, direction) + "{x\r\n";
        std::string key = name;
        std::vector<char> lowered(key.begin(), key.end());
        lowered.push_back('\0');
        lower_string(lowered.data());
        entries.push_back({lowered.data(), text});
    }
    if (entries.empty())
        return;
    // Sorting by lowered name brings equal names together, and a stable sort leaves those in room
    // order. With the option set, the order of the people list is kept.
    if (!has_config(viewer, CONFIG_SCANSPAM))
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            // Where char is signed, letters outside ASCII are negative and would come before the
            // Latin ones; the casts put them after.
            return std::lexicographical_compare(a.key.begin(), a.key.end(), b.key.begin(), b.key.end(),
                                                [](char x, char y) { return (unsigned char)x < (unsigned char)y; });
        });
    std::string out = header(viewer, distance, direction);
    for (const Entry& entry : entries)
        out += entry.text;
    send_text(viewer, out);
}

bool do_scan(CHAR_DATA* ch, char* argument)
{
    if (!ch->desc || !ch->in_room || !ch->can_see_things(false))
        return false;
    int depth = affected(ch, AFF_FARSIGHT) ? 2 : 1;
    int only = -1;
    char word[256];
    split_first_word(argument, word);
    if (word[0]) {
        for (int door = 0; door < DIRECTION_COUNT && only < 0; ++door)
            if (keyword_matches(ch, word, direction_words[door]))
                only = door;
        if (only < 0) {
            write_to_char("В какую сторону смотреть?\r\n", ch);
            return false;
        }
        depth += 3;
    }
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n оглядывается вокруг.");
    write_to_char("{wВсё оглядев, ты видишь:{x\r\n", ch);
    // An optional, because the scope is wanted only without the option. It spans the output of all
    // rooms until the reset below ends it.
    std::optional<RepeatCollapseScope> collapse;
    if (!has_config(ch, CONFIG_SCANSPAM))
        collapse.emplace();
    scan_room(ch->in_room, ch, 0, -1);
    const bool ignore_homes = has_config(ch, CONFIG_IGNOREMANSIONS);
    for (int door = 0; door < DIRECTION_COUNT; ++door) {
        if (only >= 0 && door != only)
            continue;
        // Each direction starts again from the own room and follows the same door number from room
        // to room.
        ROOM_INDEX_DATA* room = ch->in_room;
        for (int distance = 1; distance <= depth; ++distance) {
            EXIT_DATA* exit = room->exit[door];
            if (!exit || !exit->to_room)
                break;
            // Tested before the door, so a closed door into a forbidden home is not mentioned.
            if (ignore_homes && home_entry_forbidden(room, exit->to_room, ch))
                break;
            if (exit->exit_info & EX_CLOSED) {
                send_text(ch, header(ch, distance, door) + "    {wТы видишь закрытую дверь (door).{x\r\n");
                break;
            }
            room = exit->to_room;
            // A dark or empty room prints nothing but does not stop the walk; the next exit is
            // still tried.
            scan_room(room, ch, distance, door);
        }
    }
    collapse.reset();
    if (ch->in_room->room_flags & ROOM_GRAY_WALL)
        write_to_char("{DС=Е=Р=Ы=Е С=Т=Е=Н=Ы Ж=Д=У=Т Т=В=О=Е=Й К=Р=О=В=И{x\r\n", ch);
    return false;
}
