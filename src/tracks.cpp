// The marks walkers leave in rooms: leaving them, their aging under wind and
// rain, and reading and following them with `track`.
#include "tracks.h"

#include <algorithm>
#include <cstdio>

#include "act.h"
#include "act_move.h"
#include "arguments.h"
#include "comm.h"
#include "fight.h"
#include "fight_death.h"
#include "fight_rules.h"
#include "find.h"
#include "forms.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "learning.h"
#include "mem.h"
#include "mudstate.h"
#include "necros.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "visibility.h"
#include "weather.h"

namespace {

// Nobody of this trust leaves marks or is tracked.
constexpr int TRACKLESS_TRUST = 102;
// Ids above this belong to players; mobiles are numbered from 1.
constexpr int32_t LAST_MOBILE_ID = 700000000;
// Seconds after the last fight that a walker still smells of adrenaline.
constexpr int64_t ADRENALINE_SMELL_SECONDS = 500;
// Stands in for the learned skill of a mobile with OFF_TRACKER.
constexpr int BORN_TRACKER_SKILL = 100;
// The least wait after a search. It is applied with max, so a longer wait already running is not
// cut short.
constexpr int TRACK_WAIT = 3;

// Blood leaves no smell in these rooms.
bool blood_smells_in(const ROOM_INDEX_DATA* room)
{
    return room && !(room->room_flags & ROOM_CLEAR_BLOOD);
}

// Gathers the bits from the walker's present state, so a mark keeps what was true when it was
// left, even if the walker is healed later.
uint32_t own_smell(CHAR_DATA* ch)
{
    uint32_t bits = 0;
    if (ch->hit < ch->max_hit && blood_smells_in(ch->in_room))
        bits |= TRACK_SMELL_BLOOD;
    if (ch->affected_by & AFF_POISON)
        bits |= TRACK_SMELL_POISON;
    if (ch->affected_by & AFF_PLAGUE)
        bits |= TRACK_SMELL_DISEASE;
    // A fight at time 1000 still smells at 1499 and no longer at 1500; -1 gives no smell.
    if (ch->last_fight_time != -1 && current_time < ch->last_fight_time + ADRENALINE_SMELL_SECONDS)
        bits |= TRACK_SMELL_ADRENALINE;
    return bits;
}

// A rider that smells of nothing smells of its mount.
uint32_t walker_smell(CHAR_DATA* ch)
{
    uint32_t bits = own_smell(ch);
    // The mount counts only when the rider has no bits at all: a wounded rider on a poisoned mount
    // leaves blood and no poison.
    if (!bits && ch->mount)
        bits = own_smell(ch->mount);
    return bits;
}

// Set on a connection while its tracker takes an automatic step, so that
// whatever the step sets going does not step again for the same line.
class AutoStepMark {
public:
    explicit AutoStepMark(DESCRIPTOR_DATA* d) : d_(d)
    {
        // A tracker without a connection passes null, and the mark then does nothing.
        if (d_)
            d_->replaying = true;
    }
    ~AutoStepMark()
    {
        // Clears the flag instead of restoring an earlier value, so marks must not be nested on
        // one connection. do_track keeps to this by stepping only when replaying is not yet set.
        if (d_)
            d_->replaying = false;
    }
    // A copy would clear the flag at its own end, while the step was still going on.
    AutoStepMark(const AutoStepMark&) = delete;
    AutoStepMark& operator=(const AutoStepMark&) = delete;

private:
    DESCRIPTOR_DATA* d_;
};

// Sight and smell modifiers of a sector.
struct SectorModifier {
    // Both numbers are added to the percent chance of reading a mark, so a negative one makes it
    // harder.
    int sight;
    int smell;
};

// With skill 80 and a fresh mark, SECT_CITY leaves 70 for smell and 30 for sight before the other
// adjustments. Sectors not listed change nothing.
SectorModifier sector_modifier(int sector)
{
    switch (sector) {
    case SECT_INSIDE:
        return {-90, -2};
    case SECT_CITY:
        return {-50, -10};
    case SECT_MOUNTAIN:
        return {-30, 0};
    case SECT_WATER_SWIM:
        return {-50, -20};
    case SECT_WATER_NOSWIM:
        return {-100, -50};
    case SECT_UNDERWATER:
        return {-100, -90};
    case SECT_AIR:
        return {-100, -80};
    default:
        return {0, 0};
    }
}

// Indexed by age, 0 to TRACK_MAX_AGE. Each non-empty word ends in a space because the noun follows
// directly. If the maximum age is raised, words must be added too, or the new places hold null
// pointers.
const char* const age_words[TRACK_MAX_AGE + 1] = {
    "совсем свежие ", "свежие ", "свежие ", "", "", "старые ", "старые ", "почти стертые ", "едва заметные ",
};

const char* age_word(int age)
{
    return age_words[std::clamp(age, 0, TRACK_MAX_AGE)];
}

// The strongest smell a mark carries, as the find line names it.
const char* smell_word(uint32_t bits)
{
    // The order of the tests is the priority: a mark with both blood and poison is named by blood.
    // Adrenaline has no word and gives the empty text.
    if (bits & TRACK_SMELL_BLOOD)
        return " крови";
    if (bits & TRACK_SMELL_DISEASE)
        return " болезни";
    if (bits & TRACK_SMELL_POISON)
        return " яда";
    return "";
}

int tracking_skill(CHAR_DATA* ch)
{
    if (ch->is_npc() && (ch->off_flags & OFF_TRACKER))
        return BORN_TRACKER_SKILL;
    return get_skill(ch, gsn_track);
}

// A servant of a necromancer smells only blood; a tracker with the scent
// smells every mark.
bool smells(CHAR_DATA* tracker, uint32_t bits)
{
    // True even for a mark with no smell bits; do_track halves the chance for those instead.
    if (tracker->affected_by & AFF_SCENT)
        return true;
    return tracker->undead && (bits & TRACK_SMELL_BLOOD);
}

bool is_player_id(int32_t id)
{
    return id > LAST_MOBILE_ID;
}

// Whether a mark of a player counts for a tracker looking for nobody in
// particular.
bool player_mark_readable(CHAR_DATA* tracker, int32_t id)
{
    // A player the lookup does not find online has no readable marks, though they still take up
    // entries in the room.
    CHAR_DATA* player = lookup_online_player_by_id(id);
    return player && !attack_forbidden(tracker, player, 1);
}

// Shows the room which way the tracker found the trail, when somebody
// ordered the search.
void show_order_answer(CHAR_DATA* tracker, int direction)
{
    if (!(mud_state & MUD_ORDERED) || !ordering_master)
        return;
    const bool sentient = (tracker->form_flags & FORM_SENTIENT) != 0;
    // A direction outside the table means the trail breaks off. A sentient form then shrugs, and
    // another looks at the master who gave the order.
    if (direction >= 0 && direction < DIRECTION_COUNT) {
        act(tracker, nullptr, nullptr, TO_ROOM, POS_RESTING,
            sentient ? "$c-Ti указывае$yшь|т| %s." : "$c-Ti рычи$yшь|т|, глядя %s.", direction_departures[direction]);
    } else if (sentient) {
        act(tracker, nullptr, nullptr, TO_ROOM, POS_RESTING, "$c-Ti разводи$yшь|т| руками.");
    } else {
        act(tracker, nullptr, ordering_master, TO_ROOM, POS_RESTING, "$c-Ti задумчиво смотри$yшь|т| на $C-tv.");
    }
}

// The target is in the tracker's room (itself, or a mobile of its id):
// told when seen or smelled; true when so, which ends the search.
bool target_here(CHAR_DATA* tracker, CHAR_DATA* target)
{
    // The very target is tried first. Failing that, a mobile in the room with the same instance id
    // stands in for it, as their marks could not be told apart.
    CHAR_DATA* here = target->in_room == tracker->in_room ? target : nullptr;
    if (!here) {
        const int id = instance_id(target);
        for (CHAR_DATA* rch = tracker->in_room->people; rch && !here; rch = rch->next_in_room)
            if (rch->is_npc() && instance_id(rch) == id)
                here = rch;
    }
    if (!here)
        return false;
    if (can_see_char(tracker, here))
        act(tracker, nullptr, here, TO_CHAR | TO_SELF, POS_RESTING, "Да вот же $E!");
    else if (smells(tracker, walker_smell(here)))
        act(tracker, nullptr, here, TO_CHAR | TO_SELF, POS_RESTING, "Ты чуешь запах $Cr. $^$E где-то здесь!");
    return true;
}

} // namespace

void leave_track(CHAR_DATA* ch, int direction)
{
    if (!ch || !ch->in_room)
        return;
    // A mobile that follows a master leaves no mark; a player who follows someone does.
    if (trust_level(ch) >= TRACKLESS_TRUST || (ch->is_npc() && ch->master))
        return;
    ROOM_INDEX_DATA* room = ch->in_room;
    const uint32_t bits = walker_smell(ch);
    // The room owns this block. It is made at the first mark, with all entries empty, and
    // track_update deletes it when the weather washes the room.
    if (!room->track) {
        room->track = new TRACK_DATA();
    } else if (room->track->entries[0].id != 0) {
        // The ranges overlap, so the copy must run from the back: A B C D becomes A A B C, D is
        // lost, and the first place is then overwritten. When the first entry is empty it is
        // reused without a shift, which spares the older marks.
        std::move_backward(room->track->entries, room->track->entries + TRACK_ENTRIES - 1,
                           room->track->entries + TRACK_ENTRIES);
    }
    TRACK_ENTRY& entry = room->track->entries[0];
    entry.id = instance_id(ch);
    entry.smell = bits;
    entry.age = 0;
    entry.direction = int8_t(direction);

    // Doubling back needs a real direction and a walker on foot.
    if (direction < 0 || !(ch->act & ACT_NINJA) || ch->mount)
        return;
    const int skill = get_skill(ch, gsn_hare_track);
    if (skill <= 0)
        return;
    // A ninja doubles back over his own trail: the mark looks older and
    // now and then points the wrong way.
    const int d = number_range(0, skill);
    // With skill 100, a roll of 96 makes the mark 4 steps older and, being above 80, also turns
    // it. A skill of 80 or less can age the mark but not turn it. The random direction may happen
    // to be the true one.
    entry.age += d / 24;
    if (d > 80)
        entry.direction = int8_t(number_range(0, DIRECTION_COUNT - 1));
    learn_by_use(ch, gsn_hare_track, true, 8);
}

// Ages the marks area by area. Both weather rolls are made once for an area, so its rooms are
// washed or faded together.
void track_update()
{
    for (AREA_DATA* area = area_first; area; area = area->next) {
        const CLIMATE_DATA* climate = area->climate ? area->climate : &world_climate;
        // w runs from 0 to 45: strong wind gives 15, and sky state 3 or 4 adds 15 or 30. At 45 the
        // bound for erasing is 22 and for fading 45; at 0 neither has a chance and marks merely
        // age.
        int w = climate->wind_force > 10 ? 15 : 0;
        if (climate->sky_state() == 3)
            w += 15;
        else if (climate->sky_state() == 4)
            w += 30;
        const bool erase = random_percent() < w / 2;
        const bool fade = random_percent() < w;
        for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area) {
            TRACK_DATA* track = room->track;
            if (!track)
                continue;
            if (erase) {
                // The pointer must be cleared with the delete: leave_track and do_track take a
                // non-null track as live.
                delete track;
                room->track = nullptr;
                continue;
            }
            for (TRACK_ENTRY& entry : track->entries) {
                // The hunted flag lasts until the next update at the latest, whatever the mark's
                // age.
                entry.smell &= ~TRACK_HUNTED;
                // A mark stops aging at TRACK_MAX_AGE and stays there until a fading roll empties
                // it. Entries are not closed up, so an empty one may lie between two live ones and
                // readers must skip it, not stop.
                if (entry.age < TRACK_MAX_AGE)
                    ++entry.age;
                else if (fade)
                    entry.id = 0;
            }
        }
    }
}

// Checks the skill, resolves the name if one is given, then rolls for the room's marks from newest
// to oldest. In auto mode it also takes one step along the trail found. It returns false on every
// path, success included.
bool do_track(CHAR_DATA* ch, char* argument)
{
    const int skill = tracking_skill(ch);
    if (skill <= 0) {
        write_to_char("Ты - не следопыт.\r\n", ch);
        return false;
    }
    ROOM_INDEX_DATA* const room = ch->in_room;
    if (!room)
        return false;
    // Needed only for reading by eye; smelling works blind and in the dark.
    const bool sight = !(ch->affected_by & AFF_BLIND) && !room_is_dark(room);

    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    char* rest = split_first_word(argument, word);
    const bool auto_mode = keyword_matches(ch, word_after_dash(word), "-auto|-авто|-бегом|-run");
    if (auto_mode) {
        // The switch took the first word, so the name is the next one. Auto mode insists on a
        // name, while a plain search without one reads the marks of various walkers.
        split_first_word(rest, word);
        if (!word[0]) {
            write_to_char("Чьи следы искать?\r\n", ch);
            return false;
        }
    }

    CHAR_DATA* target = nullptr;
    if (word[0]) {
        // By smell a shape-shifted player is found by his own name.
        target = (ch->affected_by & AFF_SCENT) || ch->undead ? find_hunt_target_true_form(ch, word)
                                                             : find_hunt_target(ch, word);
        if (!target || trust_level(target) >= TRACKLESS_TRUST || target == ch ||
            (target->is_pc() && attack_forbidden(ch, target, 1))) {
            // One answer covers a name not found, the tracker himself, a trackless target and a
            // forbidden player, so it does not give away which it was.
            write_to_char("У тебя кружится голова.\r\n", ch);
            return false;
        }
        if (target_here(ch, target))
            return false;
    }

    // Five points for each point of the better stat above 23: 25 gives 10, 20 gives -15. It is
    // added for sight only.
    const int stat_bonus = (std::max(current_stat(ch, STAT_INT), current_stat(ch, STAT_WIS)) - 23) * 5;
    const SectorModifier modifier =
        (ch->form_flags & FORM_FISH) ? SectorModifier{0, 0} : sector_modifier(room->sector);
    const int own_id = instance_id(ch);
    const int target_id = target ? instance_id(target) : 0;

    bool found = false;
    bool unclear = false;
    int found_direction = -1;
    char target_name[GRAM_TEXT_SIZE] = "";
    if (target)
        target->name_for(target_name, ch, '2');

    for (int i = 0; room->track && i < TRACK_ENTRIES; ++i) {
        // An entry with id 0 is empty, so the 0 that target_id holds without a target can never
        // match a mark.
        const TRACK_ENTRY entry = room->track->entries[i];
        if (entry.id == 0 || entry.id == own_id)
            continue;
        if (target ? entry.id != target_id : is_player_id(entry.id) && !player_mark_readable(ch, entry.id))
            continue;
        // Each step of age costs 10 points: skill 80 and age 2 leave 60.
        const int m = skill - 10 * entry.age;
        // Keeps the blood, poison and disease bits. A mark with adrenaline alone therefore counts
        // as having no smell and gets half the chance.
        const int k = int(entry.smell & 7);
        char sentence[128];
        int p;
        if (smells(ch, entry.smell)) {
            p = m + modifier.smell;
            if (k == 0)
                p /= 2;
            // A chance of 0 or less passes in silence, while a failed roll sets unclear, so the
            // player hears that something is there. The search then goes on to older marks.
            if (p <= 0)
                continue;
            if (p < random_percent()) {
                unclear = true;
                continue;
            }
            snprintf(sentence, sizeof sentence, "Запах%s помогает тебе найти %sследы", smell_word(entry.smell),
                     age_word(entry.age));
        } else if (sight && !target) {
            // Sight serves only a search without a name; a named target must be smelled. Skill 80,
            // age 2, a city and a bonus of 10 give 60 - 50 + 10 = 20.
            p = m + modifier.sight + stat_bonus;
            if (p <= 0)
                continue;
            if (p < random_percent()) {
                unclear = true;
                continue;
            }
            snprintf(sentence, sizeof sentence, "Ты замечаешь %sследы%s", age_word(entry.age), "");
        } else {
            continue;
        }

        found = true;
        // Auto mode always has a target and the loop stops at its first mark read, so the step
        // follows the newest mark that passed its roll.
        found_direction = entry.direction;
        const char* whose = target ? target_name : is_player_id(entry.id) ? "другого игрока" : "";
        print_to_char(ch, "%s%s%s", sentence, *whose ? " " : "", whose);
        if (entry.direction >= 0 && entry.direction < DIRECTION_COUNT)
            print_to_char(ch, "{w, ведущие %s.\r\n", direction_departures[int(entry.direction)]);
        else
            write_to_char("{w, которые внезапно обрываются.\r\n", ch);
        show_order_answer(ch, entry.direction);
        if (target)
            break;
    }

    if (!found) {
        if (unclear) {
            write_to_char("Тут есть какие-то следы, но непонятно, чьи именно.\r\n", ch);
            // An automatic search keeps the line after a failed roll, but not when there was
            // nothing to roll for.
            if (auto_mode && ch->desc)
                ch->desc->keep_line = true;
        } else {
            write_to_char("Ты не находишь тут следов.\r\n", ch);
        }
        ch->wait = std::max(ch->wait, TRACK_WAIT);
        return false;
    }

    // Reached only after a mark was read; a failed search teaches nothing.
    learn_by_use(ch, gsn_track, true, ch->has_adrenaline() ? 1 : 10);
    DESCRIPTOR_DATA* d = ch->desc;
    if (auto_mode && found_direction >= 0 && found_direction < DIRECTION_COUNT && !(d && d->replaying)) {
        {
            // The inner block ends the replaying mark as soon as the step is over.
            FormViewScope view(true);
            AutoStepMark mark(d);
            // A rider's step is made by the mount, which carries him along.
            move_with_rider(ch->mount ? ch->mount : ch, found_direction);
        }
        // The step may have ended the tracker's life; ch must not be used further then.
        if (!ch->valid)
            return false;
        // The line is kept only if the step changed the room, so a blocked way ends the run. The
        // connection is read again from ch, as the step may have changed it.
        if (ch->in_room != room && ch->desc)
            ch->desc->keep_line = true;
    }
    ch->wait = std::max(ch->wait, TRACK_WAIT);
    return false;
}
