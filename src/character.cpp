// Small questions about a character and the small pieces of its state that
// many components share: language, sex, age, newbie status, alignment side,
// hunger, adrenaline, pets, the damned list and equipment a facet forbids.
#include "character.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "arena.h"
#include "clan_diplomacy.h"
#include "clans.h"
#include "comm.h"
#include "db.h"
#include "effects.h"
#include "fair_battles.h"
#include "fight_death.h"
#include "forms.h"
#include "grammar.h"
#include "group.h"
#include "mem.h"
#include "newolc.h"
#include "newolc_sidetables.h"
#include "objlimits.h"
#include "random.h"
#include "service_standins.h"
#include "wear.h"
#include "skills.h"
#include "stats.h"
#include "update.h"
#include "util.h"
#include "visibility.h"

// Answers questions about a character and changes the small state behind them: alignment,
// conditions, fight timers, the pet link, worn equipment and the damned list. The periodic methods
// build on the simple tests: tick_conditions lowers thirst and hunger, hunger_penalty turns them
// into a weakness, and a true result leads to raw_kill_keep_inventory. start_adrenaline sets the
// fight timers that adrenaline_update later lets run out, with -1 meaning no timer. The damned ids
// live in one vector reached through damned_ids, shared by the damned_list functions and by damn
// and undamn, which also save it. resolving_thorns is a global that attack_misses reads, so it
// must be set only around the strike it is meant for.
bool resolving_thorns = false;

namespace {

// Affects a paladin's aura gives to its group carry this origin, so that the
// aura refreshes only what it gave itself.
constexpr int AURA_ORIGIN = AFFECT_FROM_SECONDARY;
// Longer than the 4 seconds between mobile updates, so a group member who stays in the room keeps
// the aura without a gap, and one who leaves loses it within 6 seconds.
constexpr int AURA_SECONDS = 6;

// Where the charm of a pet comes from.
constexpr int PET_CHARM_ORIGIN = 8192;

// Seconds after a fight that still count as a fight for adrenaline.
constexpr int LIGHT_ADRENALINE_SECONDS = 300;
constexpr int STRONG_ADRENALINE_MAX_SECONDS = 600;

// Trust above which a character counts as an immortal.
constexpr int IMMORTAL_TRUST = 101;
constexpr int NEWBIE_HOURS = 300;
// Ten days of play make one year of age: 864000 / 3600 = 240 hours. The 300 newbie hours are
// therefore one and a quarter such years.
constexpr int SECONDS_PER_YEAR = 864000;

// A static inside the function is built on first use, so the list is ready even if another source
// file's static initialisation asks for it.
std::vector<unsigned>& damned_ids()
{
    static std::vector<unsigned> ids;
    return ids;
}

// Returns the first carried object in that slot, or null when the slot is free.
OBJ_DATA* worn_at(CHAR_DATA* ch, int location)
{
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
        if (obj->wear_loc == location)
            return obj;
    return nullptr;
}

// The worn objects that the test picks; collected first, since taking an
// object off may reorder or shorten the carried list.
template <typename Test>
std::vector<OBJ_DATA*> worn_objects(CHAR_DATA* ch, Test test)
{
    std::vector<OBJ_DATA*> found;
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
        if (obj->wear_loc != WEAR_NONE && test(obj))
            found.push_back(obj);
    return found;
}

// Forced take-off of each object that is still worn by ch; returns how many
// came off.
int take_off_all(CHAR_DATA* ch, const std::vector<OBJ_DATA*>& objects)
{
    int removed = 0;
    for (OBJ_DATA* obj : objects) {
        // Taking off an earlier object of the list can change the later ones, so validity, carrier
        // and slot are tested again right before each take-off.
        if (!obj->valid || obj->carried_by != ch || obj->wear_loc == WEAR_NONE)
            continue;
        obj->take_off(1);
        removed++;
    }
    return removed;
}

// The limbo and the waiting areas pause hunger and thirst.
bool in_resting_area(const AREA_DATA* area)
{
    // The comparison is by area, so every room that shares an area with either of the two rooms
    // counts. A room that does not exist is skipped.
    for (int vnum : {ROOM_VNUM_IDLE, ROOM_VNUM_WAITING}) {
        ROOM_INDEX_DATA* room = get_room_index(vnum);
        if (room && room->area == area)
            return true;
    }
    return false;
}

// Drops the last word of a blank-separated list, with the blanks before it.
void drop_last_word(char*& list)
{
    // The end index walks back over trailing blanks, then the word, then the blanks before it:
    // "bob ann " becomes "bob", and a single word becomes an empty string. The list must not be
    // null.
    int end = int(strlen(list));
    while (end > 0 && is_blank(list[end - 1]))
        end--;
    while (end > 0 && !is_blank(list[end - 1]))
        end--;
    while (end > 0 && is_blank(list[end - 1]))
        end--;
    // The kept part is copied before the old string is released, since it is read from that very
    // string.
    std::string kept(list, size_t(end));
    release_string(list);
    list = dup_string(kept.c_str());
}

// Null, an empty string and a string of blanks all count as empty, so a caller that gets false may
// go on to read the list.
bool list_is_empty(const char* list)
{
    if (!list)
        return true;
    for (; *list; list++)
        if (!is_blank(*list))
            return false;
    return true;
}

int64_t session_seconds(const PC_DATA* pc)
{
    // played holds the seconds counted before this logon, so the running session is added from the
    // clock.
    return pc->played + current_time - pc->logon;
}

} // namespace

// ---------------------------------------------------------------------------
// Races

Vector<RACE_DATA*> race_list;

RACE_DATA* char_race(CHAR_DATA* ch)
{
    if (!ch)
        return nullptr;
    // The prototype's race wins over the mobile's own field; a prototype without a race falls
    // through to the latter.
    if (ch->is_npc() && ch->prototype && ch->prototype->race)
        return ch->prototype->race;
    return ch->race;
}

bool has_ethereal_bonus(CHAR_DATA* ch)
{
    RACE_DATA* race = char_race(ch);
    return race && (race->flags & RACE_ETHEREAL_BONUS);
}

const char* race_noun(CHAR_DATA* ch, char case_letter)
{
    static char noun[GRAM_TEXT_SIZE];
    // The buffer still holds the noun of the previous call, so it is cleared before the early
    // returns. A caller that needs two nouns at once must copy the first.
    noun[0] = '\0';
    if (!ch || ch->is_morphed())
        return noun;
    RACE_DATA* race = char_race(ch);
    if (!race)
        return noun;
    const char* name = race->rus_name;
    // A race with a missing or empty female form uses its common name for women too.
    if (ch->sex == SEX_FEMALE && race->rus_name_female && *race->rus_name_female)
        name = race->rus_name_female;
    return gram_string(noun, name ? name : "", case_letter);
}

// ---------------------------------------------------------------------------
// Language

bool affected(const CHAR_DATA* ch, uint64_t bits)
{
    return (uint64_t(ch->affected_by) & bits) != 0;
}

bool is_knight(const CHAR_DATA* ch)
{
    return ch && (ch->act & ACT_KNIGHT) != 0;
}

bool is_paladin(const CHAR_DATA* ch)
{
    return ch && (ch->act & ACT_PALADIN) != 0;
}

bool is_ninja(const CHAR_DATA* ch)
{
    return ch && (ch->act & ACT_NINJA) != 0;
}

void wait_at_least(CHAR_DATA* ch, int pulses)
{
    // Waits do not add up: with 8 pulses left, a request for 12 gives 12 and a request for 4
    // leaves 8.
    ch->wait = std::max(ch->wait, pulses);
}

bool is_russian(CHAR_DATA* ch)
{
    if (ch->is_npc()) {
        // A switched mobile speaks its player's language.
        if (!ch->desc)
            return true;
        CHAR_DATA* player = ch->desc->original();
        if (!player || player->is_npc())
            return true;
        ch = player;
    }
    // A character without player data that reaches this line gets English.
    return ch->pcdata && (ch->pcdata->config & CONFIG_RUSCMD);
}

const char* lang_text(CHAR_DATA* ch, const char* english, const char* russian)
{
    return ch && is_russian(ch) ? russian : english;
}

// ---------------------------------------------------------------------------
// Tests

int CHAR_DATA::gender() const
{
    // damn() uses the result as an index into a table of three endings, so a stray sex value must
    // not leave this range.
    return std::clamp(sex, SEX_NEUTRAL, SEX_FEMALE);
}

bool CHAR_DATA::sees_surroundings()
{
    // The order of the tests is the order of precedence: holylight works even for the blind,
    // blindness defeats dark vision, and only then does the light of the room matter.
    if (!is_npc() && pcdata && (pcdata->config & CONFIG_HOLYLIGHT))
        return true;
    if (affected_by & int64_t(AFF_BLIND))
        return false;
    if (affected_by & int64_t(AFF_DARK_VISION))
        return true;
    return in_room && !room_is_dark(in_room);
}

bool CHAR_DATA::counts_as_newbie()
{
    // Tested before the mobile check, so a mobile that carries the helper flag counts as well.
    if (comm & COMM_HELPER)
        return true;
    if (is_npc())
        return false;
    return trust_level(this) > IMMORTAL_TRUST || is_newbie();
}

bool CHAR_DATA::is_newbie()
{
    // Mobiles must be turned away here, because played_hours answers 99 for them, which is below
    // the limit of 300.
    if (is_npc() || !pcdata)
        return false;
    return pcdata->incarnations <= 1 && played_hours() < NEWBIE_HOURS;
}

bool CHAR_DATA::is_immortal()
{
    // The comparison is strict: trust 101 is still mortal and 102 is the first immortal value.
    return trust_level(this) > IMMORTAL_TRUST;
}

bool CHAR_DATA::is_drunk() const
{
    return !is_npc() && pcdata && pcdata->condition[COND_DRUNK] > 20;
}

bool CHAR_DATA::is_full() const
{
    return !is_npc() && pcdata && pcdata->condition[COND_FULL] > 40;
}

bool CHAR_DATA::quenched() const
{
    // Between 1 and 12 a player is neither quenched nor thirsty. Hunger has the same middle ground
    // between 1 and 24.
    return !is_npc() && pcdata && pcdata->condition[COND_THIRST] > 12;
}

bool CHAR_DATA::sated() const
{
    return !is_npc() && pcdata && pcdata->condition[COND_HUNGER] > 24;
}

bool CHAR_DATA::is_thirsty() const
{
    return !is_npc() && pcdata && pcdata->condition[COND_THIRST] <= 0;
}

bool CHAR_DATA::is_hungry() const
{
    return !is_npc() && pcdata && pcdata->condition[COND_HUNGER] <= 0;
}

int alignment_side(const CHAR_DATA* ch)
{
    // The borders belong to the neutral side: 349 and -349 give 0, 350 gives 1 and -350 gives -1.
    return ch->alignment > 349 ? 1 : ch->alignment < -349 ? -1 : 0;
}

bool CHAR_DATA::same_alignment(const CHAR_DATA* other) const
{
    // Sides are compared, not numbers: 400 and 1000 match, while 349 and 350 do not.
    return alignment_side(this) == alignment_side(other);
}

bool CHAR_DATA::in_reality() const
{
    return in_room && !(in_room->room_flags & ROOM_NON_EXISTENCE);
}

bool CHAR_DATA::in_arena() const
{
    // For a player the arena code decides, and for a mobile the area it stands in: it must be an
    // arena clone.
    if (!is_npc())
        return arena_fighting(const_cast<CHAR_DATA*>(this));
    return in_room && is_arena_clone(in_room->area);
}

bool CHAR_DATA::in_labyrinth() const
{
    // Only an instance made from the labyrinth area counts. While labyrinth_area is unset the
    // answer is false, whatever the area's source is.
    return labyrinth_area && in_room && in_room->area && in_room->area->source == labyrinth_area &&
           (in_room->area->flags & AREA_INSTANCE);
}

bool CHAR_DATA::has_facet(int facet, bool check_game)
{
    if (is_npc() || !pcdata || !(act & ACT_PALADIN) || pcdata->facet != facet)
        return false;
    return !check_game || game_char_unrestricted(this);
}

CHAR_DATA* CHAR_DATA::group_leader()
{
    // A character without a leader leads itself, so the result is never null and two leaders can
    // be compared directly.
    return leader ? leader : this;
}

bool CHAR_DATA::groups_fighting(CHAR_DATA* other)
{
    if (!other)
        return false;
    // A direct fight counts even between members of one group, so it is tested before the leaders
    // are compared.
    if (fighting == other || other->fighting == this)
        return true;
    CHAR_DATA* mine = group_leader();
    CHAR_DATA* theirs = other->group_leader();
    if (mine == theirs || !other->in_room)
        return false;
    // Only the other character's room is searched, and a fight in either direction between the two
    // groups is enough. Fighters elsewhere are not noticed.
    for (CHAR_DATA* rch = other->in_room->people; rch; rch = rch->next_in_room) {
        if (!rch->fighting)
            continue;
        CHAR_DATA* from = rch->group_leader();
        CHAR_DATA* to = rch->fighting->group_leader();
        if ((from == mine && to == theirs) || (from == theirs && to == mine))
            return true;
    }
    return false;
}

// A player remembers enemies too: whoever attacked him from far below his
// level, so that he may pay the visit back.
bool CHAR_DATA::remembers(const CHAR_DATA* other) const
{
    if (!other || other->is_npc() || list_is_empty(remember))
        return false;
    return exact_word_in_list(other->name, remember);
}

bool CHAR_DATA::fought_within(int seconds) const
{
    // The value -1 means no fight on record and needs its own test. The end is exclusive: with 300
    // seconds, a fight at 1000 counts up to 1299.
    return last_fight_time != -1 && current_time < last_fight_time + seconds;
}

bool CHAR_DATA::has_light_adrenaline() const
{
    return fought_within(LIGHT_ADRENALINE_SECONDS);
}

bool CHAR_DATA::in_pk() const
{
    return is_pc() && pcdata && pcdata->pk_status != 0;
}

bool CHAR_DATA::has_adrenaline() const
{
    if (is_npc() || !pcdata)
        return false;
    // Sleep and charm count as adrenaline with no timer involved, so adrenaline_update also puts
    // off its calming message while they last.
    if (affected_by & int64_t(AFF_SLEEP | AFF_CHARM))
        return true;
    return current_time < pcdata->strong_adrenaline_end;
}

int CHAR_DATA::age_years() const
{
    if (is_npc() || !pcdata)
        return 99;
    // Everyone starts at 17 and whole years are added: 1728000 seconds of play give 17 + 2 = 19.
    // Characters without player data are 99, which passes any lower age limit below that.
    return int(17 + session_seconds(pcdata) / SECONDS_PER_YEAR);
}

int CHAR_DATA::played_hours() const
{
    if (is_npc() || !pcdata)
        return 99;
    return int(session_seconds(pcdata) / 3600);
}

bool CHAR_DATA::is_affected(int skill) const
{
    for (const AFFECT& af : affected)
        if (af.type == skill)
            return true;
    return false;
}

bool CHAR_DATA::is_morphed() const
{
    // A form whose race is the character's own does not count as a morph.
    return !is_npc() && form && form_view_get() && form->race != race;
}

// ---------------------------------------------------------------------------
// Changes

void CHAR_DATA::set_alignment(int value)
{
    alignment = std::clamp(value, -1000, 1000);
}

void CHAR_DATA::reset_conditions()
{
    if (is_npc() || !pcdata)
        return;
    pcdata->condition[COND_DRUNK] = 0;
    pcdata->condition[COND_FULL] = 0;
    // Thirst and hunger start exactly on the upper borders that quenched and sated test, so after
    // a reset the player is neither satisfied nor in want.
    pcdata->condition[COND_THIRST] = 12;
    pcdata->condition[COND_HUNGER] = 24;
}

void CHAR_DATA::clear_adrenaline()
{
    // With both timers at -1 the next adrenaline_update of a player has nothing to announce.
    last_fight_time = -1;
    if (!is_npc() && pcdata)
        pcdata->strong_adrenaline_end = -1;
}

void PC_DATA::set_afk_message(const char* text)
{
    // The old text is released before the new one is copied, so text must not point into the
    // current message. Null is stored as an empty string.
    release_string(afk_message);
    afk_message = dup_string(text ? text : "");
}

void PC_DATA::save_skills()
{
    delete[] saved_skills;
    // The copy has one slot more than the skills need; the last one, at MAX_SKILL, carries the
    // creation points. A second save replaces the first.
    saved_skills = new (__FILE__, __LINE__) int[MAX_SKILL + 1];
    memcpy(saved_skills, learned, sizeof learned);
    saved_skills[MAX_SKILL] = creation_points;
}

void PC_DATA::restore_skills()
{
    if (!saved_skills)
        return;
    memcpy(learned, saved_skills, sizeof learned);
    creation_points = saved_skills[MAX_SKILL];
    // A saved set can be restored once; after that a further call does nothing until save_skills
    // runs again.
    discard_saved_skills();
}

void PC_DATA::discard_saved_skills()
{
    delete[] saved_skills;
    saved_skills = nullptr;
}

void CHAR_DATA::set_pet(CHAR_DATA* new_pet)
{
    // Only the link on this side is cut. The former pet keeps its master, its charm and its pet
    // flag, which are for the caller to deal with.
    if (!new_pet) {
        pet = nullptr;
        return;
    }
    // Done before the test for the same pet, so calling this again after the owner has gained
    // levels raises the pet as well.
    if (new_pet->level < level)
        new_pet->level = level;
    if (pet == new_pet)
        return;
    pet = new_pet;
    group_add_member(this, new_pet);
    if (!(new_pet->affected_by & int64_t(AFF_CHARM)))
        charm_char(new_pet, PET_CHARM_ORIGIN, -1, new_pet->level);
    new_pet->act |= ACT_PET;
    // Following refuses a character that already has a master, so it comes
    // before the master link is made.
    if (!new_pet->master)
        Add_follower(new_pet, this);
    // Set even when Add_follower was skipped because of an earlier master, since pet_owner accepts
    // a pet only if the master and pet links point at each other.
    new_pet->master = this;
    new_pet->comm = 0;
}

CHAR_DATA* CHAR_DATA::spawn_owned_mobile(MOB_INDEX_DATA* proto, ROOM_INDEX_DATA* room)
{
    // Scripts name the prototype; a missing one must not reach the fatal check.
    CHAR_DATA* mobile = proto ? create_mobile(proto) : nullptr;
    if (!mobile)
        return nullptr;
    mobile->timer = 0;
    mobile->owner = this;
    owned_mobiles++;
    mobile->put_in_room(room, true);
    // INIT runs last, when the owner and the room are already set. Its script may kill the mobile,
    // so a caller should test the result before working with it.
    if (mobile->events)
        mobile->events->RunChar("INIT", mobile);
    return mobile;
}

void CHAR_DATA::release_owned_mobile(CHAR_DATA* mobile)
{
    if (mobile)
        mobile->owner = nullptr;
    // The count goes down even for a null mobile, but never below zero.
    if (owned_mobiles > 0)
        owned_mobiles--;
}

// ---------------------------------------------------------------------------
// The damned list

bool damned_list_contains(unsigned id)
{
    const std::vector<unsigned>& ids = damned_ids();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void damned_list_clear()
{
    // Gives the buffer back too, so a cleared list holds no memory.
    std::vector<unsigned>().swap(damned_ids());
}

void damned_list_add(unsigned id)
{
    if (!damned_list_contains(id))
        damned_ids().push_back(id);
}

const std::vector<unsigned>& damned_list_ids()
{
    // This is the live list, not a copy: an added id may move its elements, so iterators must not
    // be kept across a change.
    return damned_ids();
}

bool PC_DATA::is_damned() const
{
    return owner && damned_list_contains(owner->id);
}

void PC_DATA::damn()
{
    // An id that is already listed ends the call here, so nobody is announced or saved twice.
    if (!owner || damned_list_contains(owner->id))
        return;
    damned_ids().push_back(owner->id);

    char name[4608];
    gram_string(name, owner->short_descr, '1');
    // Indexed by gender(): neuter, male, female. The ending completes the Russian participle in
    // the announcement.
    static const char* const endings[] = {"О", "", "А"};
    char text[4608 + 64];
    snprintf(text, sizeof text, "%s {xтеперь {RПРОКЛЯТ%s{x!", name, endings[owner->gender()]);
    send_to_all_playing(text);
    save_criminals();
}

void PC_DATA::undamn()
{
    if (!owner)
        return;
    std::vector<unsigned>& ids = damned_ids();
    auto it = std::find(ids.begin(), ids.end(), owner->id);
    // The criminals file is written only when an id was really removed.
    if (it == ids.end())
        return;
    ids.erase(it);
    save_criminals();
}

// ---------------------------------------------------------------------------
// Adrenaline

int strong_adrenaline_seconds(int pk_group)
{
    // Groups 0 and 1 get 420 seconds, group 3 gets 180 and any other group 300. The cap of 600
    // changes none of these values.
    int seconds = pk_group == 0 || pk_group == 1 ? 420 : pk_group == 3 ? 180 : 300;
    return std::min(seconds, STRONG_ADRENALINE_MAX_SECONDS);
}

void CHAR_DATA::start_adrenaline(CHAR_DATA* opponent)
{
    if (!in_room || (in_room->room_flags & ROOM_SAFE))
        return;
    // Mobiles get this light timer too, and it restarts with each attack. Safe rooms start
    // nothing.
    last_fight_time = current_time;
    // A fight against oneself or a mobile stops here and leaves only the light timer. A null
    // opponent goes on and gets the strong one, but not the clan and limit steps below.
    if (is_npc() || !pcdata || opponent == this || (opponent && opponent->is_npc()))
        return;

    pcdata->strong_adrenaline_end = current_time + strong_adrenaline_seconds(pcdata->pk_group);
    if (!opponent)
        return;

    bool free_kill = (in_room->room_flags & ROOM_FREE_KILL) != 0;
    CLAN_DATA* mine = pcdata->clan;
    CLAN_DATA* theirs = opponent->pcdata ? opponent->pcdata->clan : nullptr;
    // Neutral clans whose players fight are at war from now on, both ways.
    if (mine && theirs && clan_relation(mine, theirs) == DIPLOMACY_NEUTRAL && !free_kill) {
        // The state is set on both clans, because each keeps its own table, and only then is the
        // file saved.
        mine->diplomacy.set_state(theirs, DIPLOMACY_WAR, true);
        theirs->diplomacy.set_state(mine, DIPLOMACY_WAR, true);
        save_clan_file();
    }
    // An attack counts for the limits only outside free-kill rooms and homes and between players
    // who do not share a clan.
    if (!free_kill && !in_room->home && !in_same_clan(this, opponent))
        LimitTable::instance().on_pk_attack(this);
}

void CHAR_DATA::adrenaline_update()
{
    if (is_npc()) {
        if (last_fight_time == -1 || current_time - last_fight_time < LIGHT_ADRENALINE_SECONDS)
            return;
        comm &= ~COMM_FURIOUS;
        if (list_is_empty(remember))
            return;
        // A mobile forgets its enemies one at a time.
        if (random_percent() <= 50)
            drop_last_word(remember);
        // Restarting the clock makes the next try wait another 300 seconds, whether or not a name
        // was dropped this time. An empty list leaves the clock alone.
        if (!list_is_empty(remember))
            last_fight_time = current_time;
        return;
    }

    if (!pcdata || has_adrenaline())
        return;
    FAIR_BATTLES::forget(this);
    // A strong timer that has run out is set to -1, so its message is sent once. Without one, the
    // light timer speaks in a window of 4 seconds: after a fight at 1000, an update at 1302 tells
    // the player and the one at 1306 stays silent.
    if (pcdata->strong_adrenaline_end != -1) {
        pcdata->strong_adrenaline_end = -1;
    } else {
        // Told once: mobile updates come every 4 seconds.
        int64_t since = current_time - last_fight_time;
        if (last_fight_time == -1 || since < LIGHT_ADRENALINE_SECONDS || since >= LIGHT_ADRENALINE_SECONDS + 4)
            return;
    }
    write_to_char("Ты успокаиваешься.\r\n", this);
}

// ---------------------------------------------------------------------------
// Hunger and thirst

int hunger_weakness_strength(const CHAR_DATA* ch)
{
    if (!ch->pcdata)
        return 0;
    int thirst = ch->pcdata->condition[COND_THIRST];
    int hunger = ch->pcdata->condition[COND_HUNGER];
    // Each point of thirst below -36 weighs 5 and each point of hunger below -24 weighs 1, and the
    // two add up. Thirst -40 gives 200 - 180 = 20, hunger -30 gives 6, together 26. Within the
    // borders the result is 0.
    int p = 0;
    if (thirst < -36)
        p = -5 * thirst - 180;
    if (hunger < -24)
        p += -(hunger + 24);
    return p;
}

bool CHAR_DATA::hunger_penalty()
{
    if (is_npc() || !pcdata)
        return false;
    int thirst = pcdata->condition[COND_THIRST];
    int hunger = pcdata->condition[COND_HUNGER];
    int p = hunger_weakness_strength(this);

    if (thirst >= -35 && thirst <= 0)
        write_to_char("Ты хочешь пить.\r\n", this);
    if (hunger >= -23 && hunger <= 0)
        write_to_char("Ты хочешь есть.\r\n", this);
    if (p <= 0)
        return false;

    if (weaken_char(this, AFFECT_FROM_BIO, -1, p)) {
        // The gravest message is tested first. The last branch is reached only with thirst at -36
        // or above, so there the weakness must come from hunger.
        if (thirst < -54)
            write_to_char("Ты чувствуешь, что умираешь от жажды.\r\n", this);
        else if (hunger < -384)
            write_to_char("Ты чувствуешь, что умираешь от голода.\r\n", this);
        else if (thirst < -36)
            write_to_char("Ты чувствуешь слабость от жажды.\r\n", this);
        else
            write_to_char("Ты чувствуешь слабость от голода.\r\n", this);
    }
    // True means the player dies of it, whether or not the weakness took hold. Dying starts at
    // thirst -61 or hunger -457, so the warnings from -55 and -385 leave some ticks to eat or
    // drink.
    return thirst < -60 || hunger < -456;
}

void CHAR_DATA::update_hunger_affect()
{
    if (is_npc() || !pcdata)
        return;
    unsigned count = affected.size();
    for (unsigned i = 0; i < count; i++) {
        AFFECT& af = affected[i];
        // Only the lasting weakness that hunger itself gave is looked for; the negative duration
        // marks it as lasting.
        if (af.type != gsn_weaken || af.origin != AFFECT_FROM_BIO || af.duration >= 0)
            continue;
        int p = hunger_weakness_strength(this);
        if (p > 0) {
            // The strength record follows the bits record of the same group;
            // never reach into another group or past the list.
            if (i + 1 < count) {
                AFFECT& strength = affected[i + 1];
                if (strength.type == gsn_weaken && strength.origin == AFFECT_FROM_BIO)
                    strength.modifier = -std::max(p / 5, 1);
            }
        } else {
            // The player has eaten and drunk enough, so the lasting weakness becomes one that runs
            // out. With a duration of 0 or more, the test above no longer picks it on later calls.
            af.duration = 960;
            p = 1;
        }
        af.level = p;
        // The records were changed in place, so the character's totals must be worked out again.
        recalc();
        return;
    }
}

bool CHAR_DATA::tick_conditions()
{
    if (is_npc() || !pcdata)
        return false;
    // Drunkenness and fullness fall for every player, even asleep or away; the returns below spare
    // only thirst and hunger.
    change_condition(this, COND_DRUNK, -1);
    change_condition(this, COND_FULL, -10);

    if (position <= POS_SLEEPING || (comm & COMM_AFK) || !in_room)
        return false;
    if (in_room->room_flags & (ROOM_NON_EXISTENCE | ROOM_PRISON))
        return false;
    if (in_room->area && in_resting_area(in_room->area))
        return false;
    if (is_immortal())
        return false;

    change_condition(this, COND_THIRST, -1);
    change_condition(this, COND_HUNGER, -1);
    if (!hunger_penalty())
        return false;
    // From here the character has been killed, and the true result tells the caller so.
    raw_kill_keep_inventory(this);
    return true;
}

// ---------------------------------------------------------------------------
// Every mobile update

void CHAR_DATA::spread_auras()
{
    if (is_npc() || !pcdata || !(act & ACT_PALADIN) || pcdata->facet != 0 || !in_room)
        return;
    if (!game_char_unrestricted(this))
        return;
    struct Aura {
        uint64_t bit;
        int skill;
    };
    const Aura auras[] = {{AFF_MANA_SHIELD, gsn_prayer_otini}, {AFF_MIRROR, gsn_prayer_norhat}};
    // A paladin without PK status passes over players whose PK group is not 0. Mobiles in the
    // group are served either way.
    bool in_pk = pcdata->pk_status != 0;

    for (CHAR_DATA* rch = in_room->people; rch; rch = rch->next_in_room) {
        if (rch == this || !in_same_group(this, rch))
            continue;
        if (!in_pk && !rch->is_npc() && rch->pcdata && rch->pcdata->pk_group != 0)
            continue;
        for (const Aura& aura : auras) {
            // An aura is passed on only while the paladin carries its bit himself.
            if (!(uint64_t(affected_by) & aura.bit))
                continue;
            int found = -1;
            for (unsigned i = 0; i < rch->affected.size(); i++) {
                if (rch->affected[i].type == aura.skill) {
                    found = int(i);
                    break;
                }
            }
            // The first record of the skill decides. If it has another origin, such as the
            // member's own prayer, it is left alone; otherwise the aura is given or refreshed.
            if (found >= 0 && rch->affected[unsigned(found)].origin != AURA_ORIGIN)
                continue;
            char_add_affect_secs(rch, JOIN_REFUSE_WEAKER, aura.skill, AURA_ORIGIN, AURA_SECONDS, level,
                                 {{APPLY_AFFECT_BITS, int64_t(aura.bit)}});
        }
    }
}

// ---------------------------------------------------------------------------
// One attack

bool CHAR_DATA::attack_misses(CHAR_DATA* victim, int skill, int armour_kind)
{
    // True means a miss. Rolls of 95 and more hit and rolls below 5 miss before skill or armour is
    // looked at, so neither side can make the outcome certain.
    int r = random_percent();
    if (r >= 95)
        return false;
    if (r < 5)
        return true;

    // A larger c favours the attacker, so these skills add to the roll: a backstab that rolls 30
    // counts as 50.
    int64_t c = r;
    if (skill == gsn_backstab || skill == gsn_charge)
        c += 20;
    else if (skill == gsn_shield_hit)
        c += 30;
    else if (skill == gsn_swoop)
        c += 60;

    int64_t e = std::max(0, hitroll + hitroll_bonus);
    // A charmed mobile or a pet cannot use more than twice its level: at level 20 a hitroll of 90
    // counts as 40.
    if (is_npc() && master && ((affected_by & int64_t(AFF_CHARM)) || master->pet == this))
        e = std::min<int64_t>(e, 2 * int64_t(level));

    if (skill == gsn_bow || skill == gsn_throwing) {
        // Each of the three conditions doubles the value, so 50 can grow to 400, and the racial
        // bonus is taken from that: 440.
        if (!fighting)
            e *= 2;
        if (!victim->fighting)
            e *= 2;
        if (in_room == victim->in_room)
            e *= 2;
        RACE_DATA* attacker_race = char_race(this);
        int64_t bonus_flag = skill == gsn_bow ? RACE_BOW_BONUS : RACE_THROW_BONUS;
        if (attacker_race && (attacker_race->flags & bonus_flag))
            e += e / 10;
    }

    // Kinds 1 to 3 select armour slots 0 to 2; any other value uses slot 3. Negative armour counts
    // as 0.
    int kind = armour_kind >= 1 && armour_kind <= 3 ? armour_kind - 1 : 3;
    int64_t b = std::max(0, victim->armor[kind]);
    if (victim->position <= POS_SLEEPING)
        b /= 3;

    if (!can_see_char(this, victim))
        e = 2 * e / 3;
    if (resolving_thorns)
        e = e * 11 / 4;

    int64_t h = b + 4 * e;
    // With neither armour nor hit value the division below would be by zero, so this case is
    // settled as a miss.
    if (h == 0)
        return true;
    // Armour 100 against a hit value of 50 gives h = 300 and a limit of 11100 / 300 = 37, so a
    // plain roll below 37 misses, and a backstab, with its 20 added, misses below 17.
    return c < 111 * b / h;
}

// ---------------------------------------------------------------------------
// Equipment checks

void CHAR_DATA::check_facet_equipment(bool check_game)
{
    if (is_npc() || !pcdata)
        return;
    // The exorcist is handled first and leaves the method, since a paladin has a single facet. The
    // message appears only if something came off.
    if ((act & ACT_PALADIN) && pcdata->facet == FACET_EXORCIST &&
        (!check_game || game_char_unrestricted(this))) {
        if (take_off_all(this, worn_objects(this, exorcist_refuses)) > 0)
            write_to_char("Эти вещи экзорцисту не к лицу.\r\n", this);
        return;
    }
    if (has_facet(FACET_INQUISITOR, check_game)) {
        auto unfit = [](OBJ_DATA* obj) { return (obj->extra_flags & ITEM_ANTINEUTRAL) != 0; };
        if (take_off_all(this, worn_objects(this, unfit)) > 0)
            write_to_char("Инквизиторы такое не носят.\r\n", this);
    }
}

void CHAR_DATA::check_two_handed()
{
    bool hard_hand = get_skill(this, gsn_hard_hand) > 0;
    bool in_game = in_global_or_dungeon_game(this);
    bool told = false;
    auto tell = [&] {
        if (!told)
            write_to_char("У тебя не получается так носить двуручное оружие.\r\n", this);
        told = true;
    };

    OBJ_DATA* wield = worn_at(this, WEAR_WIELD);
    OBJ_DATA* second = worn_at(this, WEAR_SECONDARY);
    // A second weapon beside a two-handed one stays only with the hard hand skill, outside the
    // global and dungeon games, and at size 3 or more. Otherwise the second weapon goes and the
    // first stays.
    if (wield && second && (is_two_handed(wield) || is_two_handed(second)) &&
        !(hard_hand && !in_game && size >= 3)) {
        if (take_off_all(this, {second}) > 0)
            tell();
    }

    // The slot is read again because the step above may have changed what is worn. Against a
    // shield it is the weapon that comes off, and size plays no part. One message covers both
    // steps.
    wield = worn_at(this, WEAR_WIELD);
    if (is_two_handed(wield) && (!hard_hand || in_game) && worn_at(this, WEAR_SHIELD)) {
        if (take_off_all(this, {wield}) > 0)
            tell();
    }
}

void CHAR_DATA::unequip_restricted()
{
    take_off_all(this, worn_objects(this, [this](OBJ_DATA* obj) { return !obj->check_restricted(this, false); }));
}

bool char_or_mount_cursed(CHAR_DATA* ch)
{
    if (!ch)
        return false;
    if (ch->affected_by & AFF_CURSE)
        return true;
    return ch->mount && (ch->mount->affected_by & AFF_CURSE);
}

bool is_dead_or_invalid(const CHAR_DATA* ch)
{
    return !ch || !ch->valid || ch->position == POS_DEAD;
}

CHAR_DATA* pet_owner(CHAR_DATA* ch)
{
    return ch->is_npc() && ch->master && ch->master->pet == ch ? ch->master : nullptr;
}

ViewFrom::ViewFrom(CHAR_DATA* ch, ROOM_INDEX_DATA* room) : ch_(ch), home_(ch->in_room)
{
    // Only the pointer changes, so the character is not in the new room's people list. Nothing may
    // really move the character while the guard lives, since the destructor writes the old room
    // back without a check; the character must also outlive the guard.
    ch->in_room = room;
}

ViewFrom::~ViewFrom()
{
    ch_->in_room = home_;
}
