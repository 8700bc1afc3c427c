// The dungeon adventure: its template levels read at boot, the game of a
// level band, and the generated private copies of its participants.
#include "dungeon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "act.h"
#include "act_move.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "events.h"
#include "fight.h"
#include "fight_damage.h"
#include "find.h"
#include "forms.h"
#include "grammar.h"
#include "handlers.h"
#include "interp.h"
#include "keywords.h"
#include "labirint.h"
#include "level_stats.h"
#include "mem.h"
#include "movement.h"
#include "mudstate.h"
#include "objects.h"
#include "penalty.h"
#include "random.h"
#include "riding.h"
#include "script_value.h"
#include "stats.h"
#include "template.h"

// Runs a timed quest in which every participant explores a private copy of randomly grown levels.
// load_dungeon_templates() sorts the template area's records into levels; tick() takes a game from
// the announced state 0 to the running state 1, and build() clones the levels for one player at a
// time through the shared LevelBuild. on_kill() counts bosses, and the last level's portal calls
// dungeon_portal_on_use(), which asks the started games who the user belongs to and lets the first
// player with enough bosses win. Wins, timeouts, cancellations and failed builds all finish
// through end(). Without a loaded template nothing is built.
AREA_DATA* dungeon_template_area = nullptr;

namespace {

// Seeds of the layout: the game's creation time mixed with these.
constexpr uint32_t LAYOUT_MIX = 0x5bd1e995;
// XORed with the creation time and the index of a template level, so that level gives the same
// seeded draws to all participants of a game, wherever it stands in their order.
constexpr uint32_t LEVEL_MIX = 0x27d4eb2f;

// Wide enough that growth cannot leave the grid: a level has at most 50 rooms, so the farthest one
// lies 49 steps from the start at 50, on coordinate 1 or 99.
constexpr int GRID_SIZE = 100;
constexpr int GRID_START = 50;
// Caps the ordinary monsters of a level; the boss is placed without this test and can be the 31st.
constexpr int MAX_LEVEL_MONSTERS = 30;
constexpr int LEVEL_GAME_ADMIN = 102;
constexpr int PENALTY_PRISON = 6;
constexpr int RECALL_DAZE = 12;
// Prototype 700001 may stand in for a rarer fixture of another area.
constexpr int PLAIN_FIXTURE_VNUM = 700001;
constexpr int RARE_FIXTURE_VNUM = 300060;
constexpr int LOOT_ITEM_VNUM = 111614;
constexpr int LOOT_QUALITY = 2;

constexpr int64_t ACT_NOPURGE = 0x200000;
constexpr int64_t IMM_STEAL = 0x4000000;
constexpr int64_t ITEM_NO_SAVE = 0x10000000;
constexpr int64_t ITEM_NOSAC = 0x40000000;
// The door bits of a portal's flags value.
constexpr int PORTAL_DOOR_BITS = 0x1 | 0x2 | 0x4 | 0x20 | 0x40;

// Steps k and (k + 2) % 4 are opposite, which make_room() relies on to find the cell it was
// entered from.
constexpr int GRID_DX[4] = {0, 1, 0, -1};
constexpr int GRID_DY[4] = {-1, 0, 1, 0};
// A row turns grid step k into an exit direction; the first four rows rotate the maze and the last
// four mirror it. A row has to keep opposite steps opposite: in {1, 2, 3, 0} steps 1 and 3 become
// directions 2 and 0, which REVERSE pairs. Otherwise the two ends of a passage would not match.
constexpr int SYMMETRIES[8][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2},
                                  {0, 3, 2, 1}, {2, 1, 0, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}};
constexpr int REVERSE[6] = {2, 3, 0, 1, 5, 4};

// The build state of the level being generated.
struct LevelBuild {
    // Indexed [x][y]; a non-null cell is taken and make_room() refuses to build there.
    ROOM_INDEX_DATA* grid[GRID_SIZE][GRID_SIZE] = {};
    // Counts down to the room that gets the boss, and at zero stops the growth loop. A failure
    // also sets it to zero, so failed has to be tested separately.
    int rooms_left = 0;
    // Handed out in sequence from the level's base, so the first room of a level has the base vnum
    // that portals and recall() aim at.
    int next_vnum = 0;
    const int* mapping = SYMMETRIES[0];
    bool portal_placed = false;
    bool failed = false;
    bool last_level = false;
    // A vnum rather than a pointer, because the next level's first room does not exist yet while
    // this level is being built.
    int next_level_room = 0;
    AREA_DATA* area = nullptr;
    const DungeonLevel* level = nullptr;
    // All monsters made for this level, boss included; the size feeds the cap and one of them is
    // drawn to carry the key.
    std::vector<CHAR_DATA*> monsters;
};

// One object serves all builds and lives on the heap, as its grid alone holds 10,000 pointers.
// Only one build can use it at a time; build() resets it before each level and once more at the
// end.
LevelBuild& level_build()
{
    static LevelBuild* build = new LevelBuild;
    return *build;
}

// Draws from the seeded sequence, so adding, removing or reordering calls shifts what the rest of
// the level gets. Loading guarantees that mobs, bosses, portals and keys are not empty; for the
// other lists callers check first, as the result would be null.
template <typename T>
T* pick(const std::vector<T*>& list)
{
    return list.empty() ? nullptr : list[size_t(seeded_number_range(0, int(list.size()) - 1))];
}

// Compares the prototype's area, not the room's, so a key from any player's copy matches: copies
// create their objects from the template's own prototypes.
bool is_template_key(const OBJ_DATA* obj)
{
    return obj && obj->valid && obj->item_type == ITEM_KEY && obj->prototype && dungeon_template_area &&
           obj->prototype->area == dungeon_template_area;
}

// Descends into containers at any depth. It gathers without destroying, so callers can destroy the
// keys afterwards without breaking the list being walked.
void collect_keys(OBJ_DATA* list, std::vector<OBJ_DATA*>& keys)
{
    for (OBJ_DATA* obj = list; obj; obj = obj->next_content) {
        if (is_template_key(obj))
            keys.push_back(obj);
        collect_keys(obj->contains, keys);
    }
}

// The endings follow the Russian count forms: 1 тик, 2 тика, 5 тиков.
const char* tick_ending(int n)
{
    return plural_form(n, "", "а", "ов");
}

const char* left_ending(int n)
{
    return plural_form(n, "ся", "ось", "ось");
}

// info() prints these rows by index: 0 is the heading, 1 the caption, 2 a participant still in the
// game and 3 one who gave up. Inserting a row means changing those numbers too.
TextTemplate& info_form()
{
    static TextTemplate form("Задание{W$A{w-й степени сложности.\n"
                             "Участники:\n"
                             "{W$B__________{w {W$C_{w%\n"
                             "{W$B__________{w {W$C_{w% {D(отменён){x\n");
    return form;
}

// Stops at the first missing vnum, just as loading does, so the flagged rooms are exactly those
// that were read into the level.
void flag_level_records(int first)
{
    for (int k = 0; k < DUNGEON_LEVEL_VNUMS; ++k) {
        ROOM_INDEX_DATA* room = get_room_index(first + k);
        if (!room)
            break;
        room->room_flags |= ROOM_NOWHERE | ROOM_NO_TELEPORT | ROOM_LABYRINTH;
    }
}

} // namespace

// The template area itself does not count as a copy, and nothing does while no template is loaded.
bool is_dungeon_copy(const AREA_DATA* area)
{
    return area && dungeon_template_area && area != dungeon_template_area && area->source == dungeon_template_area &&
           (area->flags & AREA_INSTANCE);
}

bool in_dungeon_copy(const CHAR_DATA* ch)
{
    return ch && ch->in_room && is_dungeon_copy(ch->in_room->area);
}


// Stays empty until a load succeeds. LevelBuild::level points into this vector, so it must not
// change during a build.
std::vector<DungeonLevel>& dungeon_levels()
{
    static std::vector<DungeonLevel> levels;
    return levels;
}

// Holds games in state 1 without owning them: tick() adds a game when it starts, end() and the
// destructor take it out.
std::vector<DUNGEON*>& started_dungeons()
{
    static std::vector<DUNGEON*> started;
    return started;
}

// Numbers that tie a portal to its key. One counter serves all games, so portals of different
// games do not share a number.
int& dungeon_stamp_counter()
{
    static int counter = DUNGEON_FIRST_STAMP;
    return counter;
}

// Undoes everything a load registers, so loading again leaves no second schedule or reapable
// entry. The reapable entry is found by min_vnum instead of by pointer, which also catches one
// left from an earlier template record.
void forget_dungeon_templates()
{
    dungeon_template_area = nullptr;
    dungeon_levels().clear();
    GameManager::instance().unschedule("dungeon");
    std::vector<AREA_DATA*>& reapable = reapable_clone_templates();
    reapable.erase(std::remove_if(reapable.begin(), reapable.end(),
                                  [](AREA_DATA* area) { return area && area->min_vnum == DUNGEON_TEMPLATE_VNUM; }),
                   reapable.end());
}

// Every level is read and checked before any record is flagged: a template
// that fails leaves the world's rooms as they were.
void load_dungeon_templates()
{
    note_boot_step("load_dungeon_templates");
    forget_dungeon_templates();
    AREA_DATA* area = nullptr;
    for (AREA_DATA* a = area_first; a; a = a->next)
        if (a->min_vnum == DUNGEON_TEMPLATE_VNUM && !(a->flags & AREA_INSTANCE)) {
            area = a;
            break;
        }
    if (!area)
        return;

    std::vector<DungeonLevel> levels;
    // A level exists if its first vnum has a room, so each level read here has at least one room;
    // the room draw in make_room() depends on that.
    for (int i = 0; get_room_index(DUNGEON_TEMPLATE_VNUM + DUNGEON_LEVEL_VNUMS * i); ++i) {
        const int first = DUNGEON_TEMPLATE_VNUM + DUNGEON_LEVEL_VNUMS * i;
        DungeonLevel level;
        // Rooms, monsters and objects are looked up under the same vnums in separate tables. In
        // each table the first gap ends the list, so a record placed after a missing vnum is not
        // read.
        for (int k = 0; k < DUNGEON_LEVEL_VNUMS; ++k) {
            ROOM_INDEX_DATA* room = get_room_index(first + k);
            if (!room)
                break;
            level.rooms.push_back(room);
        }
        for (int k = 0; k < DUNGEON_LEVEL_VNUMS; ++k) {
            MOB_INDEX_DATA* mob = get_mob_index(first + k);
            if (!mob)
                break;
            (mob->level >= DUNGEON_BOSS_LEVEL ? level.bosses : level.mobs).push_back(mob);
        }
        for (int k = 0; k < DUNGEON_LEVEL_VNUMS; ++k) {
            OBJ_INDEX_DATA* obj = get_obj_index(first + k);
            if (!obj)
                break;
            switch (obj->item_type) {
            case ITEM_FURNITURE:
            case ITEM_CONTAINER:
            case ITEM_FOUNTAIN:
                level.fixtures.push_back(obj);
                break;
            case ITEM_ARMOR:
                level.armour.push_back(obj);
                break;
            case ITEM_WEAPON:
            case ITEM_TAIL_WEAPON:
                level.weapons.push_back(obj);
                break;
            case ITEM_PORTAL:
                level.portals.push_back(obj);
                break;
            case ITEM_KEY:
                level.keys.push_back(obj);
                break;
            default:
                level.others.push_back(obj);
                break;
            }
        }
        // The generator uses a drawn portal, boss and mob without a null test, so each list must
        // hold something. There must be exactly one key because its vnum is written into the
        // level's portals below. One faulty level keeps the whole dungeon switched off.
        const char* fault = nullptr;
        if (level.keys.size() != 1)
            fault = "Not found key or multiple keys for dungeon level #%d";
        else if (level.portals.empty())
            fault = "Not found portal for dungeon level #%d";
        else if (level.bosses.empty())
            fault = "Not found boss for dungeon level #%d";
        else if (level.mobs.empty())
            fault = "Not found mob for dungeon level #%d";
        if (fault) {
            log_bug(fault, i);
            return;
        }
        levels.push_back(std::move(level));
    }
    if (levels.size() < size_t(DUNGEON_MIN_LEVELS))
        fatal_exit("Too few levels in dungeon");
    if (levels.size() > size_t(DUNGEON_MAX_LEVELS))
        fatal_exit("Too many levels in dungeon");

    for (size_t i = 0; i < levels.size(); ++i) {
        DungeonLevel& level = levels[i];
        flag_level_records(DUNGEON_TEMPLATE_VNUM + DUNGEON_LEVEL_VNUMS * int(i));
        for (auto* list : {&level.mobs, &level.bosses})
            for (MOB_INDEX_DATA* mob : *list) {
                mob->act |= ACT_NOPURGE;
                mob->imm_flags |= IMM_SUMMON;
                if (list == &level.bosses)
                    mob->imm_flags |= IMM_CHARM | IMM_STEAL;
            }
        const int64_t kept = ITEM_NOUNCURSE | ITEM_NO_SAVE | ITEM_NOSTEAL;
        for (auto* list : {&level.fixtures, &level.armour, &level.weapons, &level.portals, &level.keys, &level.others})
            for (OBJ_INDEX_DATA* obj : *list)
                obj->extra_flags |= ITEM_NOLOCATE;
        for (auto* list : {&level.armour, &level.weapons})
            for (OBJ_INDEX_DATA* obj : *list)
                obj->extra_flags |= ITEM_NODROP | ITEM_ROT_DEATH | kept;
        for (OBJ_INDEX_DATA* key : level.keys)
            key->extra_flags |= ITEM_NODROP | ITEM_NOSAC | kept;
        // The door bits and the key's vnum go into the portal prototypes, so a level's portals all
        // ask for that level's single key. The stamp set in make_room() then tells the copies
        // apart.
        for (OBJ_INDEX_DATA* portal : level.portals) {
            portal->value[1] |= PORTAL_DOOR_BITS;
            portal->value[4] = level.keys.front()->vnum;
        }
    }
    // Published only after every check has passed, so code that finds dungeon_template_area set
    // also finds a full list of levels.
    dungeon_template_area = area;
    dungeon_levels() = std::move(levels);
    // Copies left without an owner are reclaimed once nobody stands in them.
    reapable_clone_templates().push_back(area);
    // This object is not a game in play; it stands for the quest type, and admin() tells it from a
    // real game by its ticks_left.
    GameManager::instance().schedule(new DUNGEON, 1380);
}

// ---------------------------------------------------------------------------

DUNGEON::~DUNGEON()
{
    // end() does this too; repeating it here keeps dead pointers out of the list when a game is
    // deleted without having ended.
    std::vector<DUNGEON*>& started = started_dungeons();
    started.erase(std::remove(started.begin(), started.end(), this), started.end());
}

// Returns null for bad bounds, including min equal to max, and otherwise announces a game in state
// 0. The game is not registered here: admin() adds it itself, and spawn() hands it to its caller.
// With ticks_left at 3, the third tick starts or cancels it.
DUNGEON* DUNGEON::create(int min, int max, int difficulty)
{
    if (min <= 0 || min >= max || max > 110 || difficulty < 1 || difficulty > 9)
        return nullptr;
    DUNGEON* game = new DUNGEON;
    game->state = 0;
    game->ticks_left = 3;
    game->min_level = min;
    game->max_level = max;
    game->difficulty = difficulty;
    game->created = uint32_t(current_time);
    // Scales the rewards in on_kill() and portal_used(). A span of more than 30 levels gets 1.0
    // whatever the difficulty; otherwise difficulty 3 gives 2.0, and 6 to 9 all give 4.0. Index 0
    // is not reached, as difficulty is at least 1.
    static const float factors[] = {1.0f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f};
    game->factor = max - min > 30 ? 1.0f : factors[std::min(difficulty, 6)];
    char text[256];
    snprintf(text, sizeof text, "Объявляется задание {W%d{x-й степени сложности для {W%d{x - {W%d{x уровней.",
             difficulty, min, max);
    game->announce(text);
    return game;
}

// Counts the connected players per level who are free to join, then picks a seven-level window
// with a chance proportional to the players in it. Returns null when quests are off, a reboot is
// near or no window has anyone in it.
GAME* DUNGEON::spawn()
{
    if ((mud_state & MUD_NO_GQUESTS) || (reboot_countdown >= 0 && reboot_countdown <= 30))
        return nullptr;
    int count[MAX_LEVEL + 2] = {};
    GameManager& games = GameManager::instance();
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        CHAR_DATA* ch = d->character;
        if (d->nanny || !ch || ch->is_npc() || ch->level < 1 || ch->level > MAX_LEVEL)
            continue;
        // Levels already served by a dungeon game are left out, so a new game goes to players who
        // have none.
        if (games.game_of_char(ch) || ch->in_labyrinth() || has_penalty(ch, PENALTY_PRISON) ||
            trust_level(ch) >= LEVEL_GAME_ADMIN || games.game_for_level(ch->level, "dungeon"))
            continue;
        ++count[ch->level];
    }
    // About one time in ten the game is open to levels 1 to 101, even if nobody was counted.
    if (random_percent() <= 10)
        return create(1, 101, number_range(1, 6));

    struct Window {
        int top;
        int weight;
    };
    std::vector<Window> windows;
    // Each pass takes the fullest remaining window, until 20 are found or the best sum falls below
    // 1.
    while (windows.size() < 20) {
        int best = 0;
        int best_top = 0;
        for (int top = 7; top <= 101; ++top) {
            int sum = 0;
            for (int level = top - 6; level <= top; ++level)
                sum += count[level];
            // A window that ties with the best replaces it one time in four, so equal windows do
            // not always resolve to the lowest levels.
            if (best_top == 0 || sum > best || (sum == best && random_bits(2) == 0)) {
                best = sum;
                best_top = top;
            }
        }
        if (best < 1)
            break;
        windows.push_back({best_top, best});
        // Negative counts push later picks away from a chosen window. After 14-20 is taken, levels
        // 14 to 19 hold -4, so 15-21 starts from -20 and needs more than 20 players on levels 20
        // and 21 to be chosen.
        for (int level = best_top - 6; level < best_top; ++level)
            count[level] = -4;
    }
    if (windows.empty())
        return nullptr;
    int total = 0;
    for (const Window& window : windows)
        total += window.weight;
    // Weighted draw: with weights 3 and 1 the roll is 1 to 4, where 1 to 3 picks the first window
    // and 4 the second.
    int roll = number_range(1, total);
    for (const Window& window : windows) {
        roll -= window.weight;
        if (roll <= 0)
            return create(window.top - 6, window.top, number_range(1, 6));
    }
    return nullptr;
}

// Matches by id, so an entry does not depend on its stored character pointer. The result points
// into participants and is invalid once an entry is added or removed.
DungeonEntry* DUNGEON::entry_of(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc())
        return nullptr;
    for (DungeonEntry& entry : participants)
        if (entry.id == ch->id)
            return &entry;
    return nullptr;
}

// Entries that gave up stay in the list during a running game, so code about current players must
// ask here and not entry_of().
DungeonEntry* DUNGEON::active_entry(CHAR_DATA* ch)
{
    DungeonEntry* entry = entry_of(ch);
    return entry && !entry->gave_up ? entry : nullptr;
}

void DUNGEON::remove_entry(unsigned id)
{
    participants.erase(std::remove_if(participants.begin(), participants.end(),
                                      [id](const DungeonEntry& entry) { return entry.id == id; }),
                       participants.end());
}

// The owner link is the sole tie between a player and a copy; once release() clears it, this
// returns null although the area may still exist.
AREA_DATA* DUNGEON::copy_of(CHAR_DATA* ch)
{
    if (!ch)
        return nullptr;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (is_dungeon_copy(area) && area->clone_owner == ch)
            return area;
    return nullptr;
}

// Restrictions bind only those still taking part in a running game, not players waiting for the
// start or those who gave up.
bool DUNGEON::is_unrestricted(CHAR_DATA* ch)
{
    return !(state == 1 && active_entry(ch));
}

String DUNGEON::list_info()
{
    char text[64];
    snprintf(text, sizeof text, "Задание %d-й степени сложности", difficulty);
    return String(text);
}

// Shared by join() and recall(). It tells the player the reason itself, so callers just return on
// false.
bool DUNGEON::may_take_part(CHAR_DATA* ch)
{
    if (ch->fighting) {
        write_to_char("Cначала закончи бой...\r\n", ch);
        return false;
    }
    if (ch->position < POS_RESTING) {
        explain_position(ch);
        return false;
    }
    if (ch->is_morphed()) {
        write_to_char("Так не получится, для начала вернись в свою естественную форму.\r\n", ch);
        return false;
    }
    if (ch->has_adrenaline()) {
        write_to_char("Сначала тебе надо бы успокоиться.\r\n", ch);
        return false;
    }
    if (has_penalty(ch, PENALTY_PRISON)) {
        write_to_char("Hо ведь ты сидишь в тюрьме - как ты будешь выполнять задание?\r\n", ch);
        return false;
    }
    if (affected(ch, AFF_CHARM)) {
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "Ты не можешь - ты очарован$a!");
        return false;
    }
    return true;
}

void DUNGEON::join(CHAR_DATA* ch, const char*)
{
    if (!may_take_part(ch))
        return;
    // Looks for any entry, not just an active one: whoever gave up a running game cannot come
    // back, while someone who left before the start had the entry removed and can.
    if (entry_of(ch)) {
        write_to_char("Ты не можешь больше присоединиться к этому приключению.\r\n", ch);
        return;
    }
    write_to_char("Ты присоединяешься к заданию.\r\n", ch);
    char name[GRAM_TEXT_SIZE];
    ch->bilingual_name(name, 'i', false);
    char text[GRAM_TEXT_SIZE + 64];
    snprintf(text, sizeof text, "К заданию присоединяется %s.", name);
    // Sent before the entry is added, so the newcomer is not yet among the participants being
    // told.
    tell_participants(text);
    DungeonEntry entry;
    entry.ch = ch;
    entry.name = name;
    entry.id = ch->id;
    participants.push_back(entry);
    // A latecomer gets a copy at once; earlier joiners get theirs when tick() starts the game.
    if (state == 1)
        build(ch);
}

// Works in both states and is also what end() calls for each player still active.
void DUNGEON::leave(CHAR_DATA* ch)
{
    DungeonEntry* entry = entry_of(ch);
    if (!entry) {
        write_to_char("Ты не участвуешь в этой игре.\r\n", ch);
        return;
    }
    if (entry->gave_up) {
        write_to_char("Ты уже отказался от этого задания.\r\n", ch);
        return;
    }
    // Before the start the entry is removed outright. In a running game it stays, marked, so that
    // info() can list it and join() can refuse a return. The entry pointer must not be used after
    // this step.
    if (state == 1)
        entry->gave_up = true;
    else
        remove_entry(ch->id);
    write_to_char("Ты отказываешься от выполнения задания.\r\n", ch);
    char name[GRAM_TEXT_SIZE];
    ch->bilingual_name(name, 'i', false);
    char text[GRAM_TEXT_SIZE + 64];
    snprintf(text, sizeof text, "%s отказывается от выполнения задания.", name);
    tell_participants(text);
    release(ch);
    // The last active player to leave ends the game. The ending_ test stops this while end()
    // itself is calling leave(). Nothing may follow end() here, since the game is handed back for
    // removal.
    if (state == 1 && !ending_ &&
        std::none_of(participants.begin(), participants.end(), [](const DungeonEntry& e) { return !e.gave_up; }))
        end();
}

// Quitting during a running game counts as giving up, so the player cannot rejoin it later.
void DUNGEON::on_quit(CHAR_DATA* ch)
{
    if (active_entry(ch))
        leave(ch);
}

void DUNGEON::on_enter_world(CHAR_DATA* ch)
{
    if (!ch || ch->level < min_level || ch->level > max_level)
        return;
    char text[256];
    snprintf(text, sizeof text,
             "Сейчас %s приключение (dungeon) для игроков {Y%d{w-{Y%d{w уровней, {Y%d{w сложности, ты можешь "
             "принять в нём участие.\r\n",
             state == 1 ? "идёт" : "объявлено", min_level, max_level, difficulty);
    write_to_char(text, ch);
}

void DUNGEON::release(CHAR_DATA* ch)
{
    // Dropping the owner makes the copy reclaimable and stops on_kill() from crediting kills there
    // to this player.
    if (AREA_DATA* copy = copy_of(ch))
        copy->clone_owner = nullptr;
    std::vector<OBJ_DATA*> keys;
    collect_keys(ch->carrying, keys);
    for (OBJ_DATA* key : keys)
        if (key->valid)
            destroy_object(key);
    // A player who leaves before the start has nothing to record and stays put; the counter and
    // the move out apply to a running game.
    if (state != 1)
        return;
    if (ch->pcdata)
        ++ch->pcdata->stats[5];
    // Comes after the increment so that the table sees the new count.
    GqStatTable::instance().record_player(ch);
    return_to_world(ch);
}

void DUNGEON::return_to_world(CHAR_DATA* ch)
{
    const bool damned = ch->pcdata && ch->pcdata->is_damned();
    ROOM_INDEX_DATA* target = get_room_index(damned ? ROOM_VNUM_TEMPLE : ROOM_VNUM_ALTAR);
    if (target && in_dungeon_copy(ch)) {
        cease_fighting(ch);
        transfer_char(ch, target, true);
    }
    CHAR_DATA* pet = ch->pet;
    // The pet is checked on its own, as it may stand in another room of the copy than its owner,
    // or outside it.
    if (target && pet && pet->valid && in_dungeon_copy(pet)) {
        cease_fighting(pet);
        transfer_char(pet, target, true);
    }
    ch->drop_area_bound(get_room_index(ROOM_VNUM_TEMPLE));
    ch->check_facet_equipment(true);
}

void DUNGEON::end()
{
    // leave() can call end() again from inside the loop below; the flag makes the second call do
    // nothing.
    if (ending_)
        return;
    ending_ = true;
    // The characters are copied out first because leave() may erase entries from participants.
    // Each is checked again before use, as handling one player can affect another.
    std::vector<CHAR_DATA*> active;
    for (const DungeonEntry& entry : participants)
        if (!entry.gave_up && entry.ch && entry.ch->valid)
            active.push_back(entry.ch);
    for (CHAR_DATA* ch : active) {
        if (!ch->valid || !active_entry(ch))
            continue;
        ch->check_facet_equipment(true);
        leave(ch);
    }
    if (first_stamp) {
        std::vector<OBJ_DATA*> keys;
        // Keys are gathered before any is destroyed, since destroying an object changes the list
        // this loop walks.
        for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
            if (is_template_key(obj) && obj->value[0] >= first_stamp && obj->value[0] <= last_stamp)
                keys.push_back(obj);
        for (OBJ_DATA* key : keys)
            if (key->valid)
                destroy_object(key);
    }
    std::vector<DUNGEON*>& started = started_dungeons();
    started.erase(std::remove(started.begin(), started.end(), this), started.end());
    // Must stay last. Unless the caller holds a GameManager::Busy, the game must not be touched
    // after end() returns.
    GameManager::instance().remove(this);
}

void DUNGEON::finish()
{
    char text[256];
    snprintf(text, sizeof text, "Задание для уровней {W%d{x - {W%d{x отменено {DБессмертными{w.", min_level,
             max_level);
    announce(text);
    end();
}

void DUNGEON::tick()
{
    // A build that fails ends the game while its tick still runs.
    GameManager::Busy busy(GameManager::instance());
    // Counts down in both states: to the start while the game is announced, to the timeout once it
    // runs.
    --ticks_left;
    if (state == 0) {
        if (ticks_left > 0)
            return;
        const int active = int(std::count_if(participants.begin(), participants.end(),
                                             [](const DungeonEntry& e) { return !e.gave_up; }));
        if (active == 0) {
            announce("Задание отменено.");
            end();
            return;
        }
        // Set before the copies are built, so that a failed build ends the game as a running one
        // and players are recorded and moved out.
        state = 1;
        ticks_run = 0;
        tell_participants("Задание начинается!");
        // A lone player gets less time: at difficulty 3 one player has 30 to 42 ticks, several
        // have 36 to 48.
        ticks_left = active == 1 ? number_range(10 * difficulty, 14 * difficulty)
                                 : number_range(12 * difficulty, 16 * difficulty);
        started_dungeons().push_back(this);
        // A copy of the list, because a build that fails calls end() and changes the participants
        // while this loop is running.
        std::vector<CHAR_DATA*> builders;
        for (const DungeonEntry& entry : participants)
            if (!entry.gave_up && entry.ch && entry.ch->valid)
                builders.push_back(entry.ch);
        for (CHAR_DATA* ch : builders) {
            if (ending_)
                return;
            if (ch->valid && active_entry(ch))
                build(ch);
        }
        return;
    }
    ++ticks_run;
    // Silent above 5, then a countdown from 5 to 1; at 0 the game is announced as lost and ends.
    if (ticks_left > 5)
        return;
    if (ticks_left >= 1) {
        char text[128];
        snprintf(text, sizeof text, "До конца остал%s всего %d тик%s.", left_ending(ticks_left), ticks_left,
                 tick_ending(ticks_left));
        tell_participants(text);
        return;
    }
    char text[128];
    snprintf(text, sizeof text, "Задание для {W%d{x - {W%d{x уровней никто не выполнил.", min_level, max_level);
    announce(text);
    end();
}

// The form is a shared static object, so it is pointed at the viewer first and detached at the end
// to keep no pointer to a character.
void DUNGEON::info(CHAR_DATA* viewer)
{
    TextTemplate& form = info_form();
    form.set_target(viewer);
    form.set('A', difficulty);
    form.print_line(0);
    char line[256];
    snprintf(line, sizeof line, "Остал%s {W%d{w тик%s до %s задания.\r\n", left_ending(ticks_left), ticks_left,
             tick_ending(ticks_left), state == 1 ? "завершения" : "начала");
    write_to_char(line, viewer);
    form.print_line(1);
    for (const DungeonEntry& entry : participants) {
        form.set('B', entry.name, TEMPLATE_LEFT);
        // Share of bosses killed in whole percent, one boss being due per level: 2 of 3 shows 66.
        form.set('C', entry.bosses * 100 / difficulty);
        form.print_line(entry.gave_up ? 3 : 2);
    }
    const int n = int(participants.size());
    snprintf(line, sizeof line, "Всего {W%d{w игрок%s.\r\n", n, plural_form(n, "", "а", "ов"));
    write_to_char(line, viewer);
    form.set_target(nullptr);
}

void DUNGEON::admin(CHAR_DATA* ch, const char* argument)
{
    // split_first_word() needs a writable buffer, and the argument is const.
    char buffer[512];
    snprintf(buffer, sizeof buffer, "%s", argument ? argument : "");
    char word[256];
    char* rest = split_first_word(buffer, word);
    // Splits the two uses of this command: the scheduled object accepts start from administrators,
    // while a real game, which begins at 3 ticks, accepts recall from its players.
    const bool prototype = ticks_left == -1;
    if (!prototype && keyword_matches(ch, word, "recall|возврат")) {
        recall(ch);
        return;
    }
    if (prototype && trust_level(ch) >= LEVEL_GAME_ADMIN && keyword_matches(ch, word, "start|начать")) {
        char a[64], b[64], c[64];
        rest = split_first_word(rest, a);
        rest = split_first_word(rest, b);
        split_first_word(rest, c);
        const int min = atoi(a), max = atoi(b), difficulty = atoi(c);
        // atoi() turns text into 0 or a partial number, so the words themselves are tested as
        // well. The bounds repeat those of create().
        if (!is_number_text(a) || !is_number_text(b) || !is_number_text(c) || min <= 0 || min >= max ||
            max > 110 || difficulty < 1 || difficulty > 9) {
            write_to_char("Формат: game dungeon start <minLevel> <maxLevel> <difficulty>.\r\n", ch);
            return;
        }
        DUNGEON* game = create(min, max, difficulty);
        if (!game) {
            write_to_char("Не удалось создать новый квест.\r\n", ch);
            return;
        }
        write_to_char("Новый квест создан.\r\n", ch);
        GameManager::instance().add(game);
        return;
    }
    if (prototype)
        write_to_char(trust_level(ch) < LEVEL_GAME_ADMIN ? "Нет такой команды.\r\n"
                                                         : "Допустимые аргументы: {C{Estart{E{P{начать{P.\r\n",
                      ch);
    else
        write_to_char("Допустимые аргументы: {W{Erecall{E{Pвозврат{P{x.\r\n", ch);
}

// ---------------------------------------------------------------------------
// Building a participant's copy

CHAR_DATA* DUNGEON::make_monster(MOB_INDEX_DATA* proto)
{
    LevelBuild& b = level_build();
    CHAR_DATA* mob = create_mobile(proto);
    b.monsters.push_back(mob);
    // Template levels are shifted by the distance from 40: a copy with min_level 55 raises its
    // monsters and their items by 15, one with 25 lowers them by 15.
    const int delta = b.area->min_level - 40;
    raise_mobile_level(mob, delta);
    if (all_levels())
        mob->perm_hit = mob->hit = mob->max_hit = 1;
    const DungeonLevel& level = *b.level;
    // Judged by the prototype, since the monster's own level has already been shifted.
    const bool boss = proto->level >= DUNGEON_BOSS_LEVEL;
    // A boss gets an item from every non-empty list, an ordinary monster from about half of them.
    // An item with no wearable slot stays in the inventory.
    auto equip = [&](const std::vector<OBJ_INDEX_DATA*>& list) {
        if (list.empty() || !(boss || seeded_number_range(0, 1) == 0))
            return;
        OBJ_INDEX_DATA* chosen = pick(list);
        OBJ_DATA* obj = create_object(chosen, chosen->level, false);
        if (!obj)
            return;
        raise_object_level(obj, delta);
        obj->give_to(mob);
        const int slot = obj->wear_location_for();
        if (slot >= 0)
            obj->wear_at(slot, true);
    };
    if (mob->form_flags & FORM_SENTIENT) {
        equip(level.armour);
        equip(level.weapons);
    }
    // A boss carries an extra item one time in two, an ordinary monster one time in five.
    if (!level.others.empty() && seeded_number_range(0, boss ? 1 : 4) == 0) {
        OBJ_INDEX_DATA* chosen = pick(level.others);
        if (OBJ_DATA* obj = create_object(chosen, chosen->level, false)) {
            raise_object_level(obj, delta);
            obj->give_to(mob);
        }
    }
    return mob;
}

// Makes one room with its contents and links it to its neighbours. entry_offset is the step that
// led here, or -1 for a level's first room. Null means either a cell that is off the grid or
// taken, which is harmless, or a failed clone, which sets b.failed; the caller must tell them
// apart.
ROOM_INDEX_DATA* DUNGEON::make_room(int x, int y, int entry_offset)
{
    LevelBuild& b = level_build();
    if (x < 0 || y < 0 || x >= GRID_SIZE || y >= GRID_SIZE || b.grid[x][y])
        return nullptr;
    const DungeonLevel& level = *b.level;
    // Uses the unseeded generator, so participants share the shape of a maze but not the rooms it
    // is dressed with. The seeded sequence is not advanced.
    ROOM_INDEX_DATA* base = level.rooms[size_t(number_range(0, int(level.rooms.size()) - 1))];
    ROOM_INDEX_DATA* room = create_room_clone(b.area, base, b.next_vnum, true);
    if (!room) {
        log_bug("Cannot create dungeon room for dungeon %u!", created);
        b.rooms_left = 0;
        b.failed = true;
        return nullptr;
    }
    ++b.next_vnum;
    b.grid[x][y] = room;
    // The maze makes its own ways, and its monsters are made here, not reset.
    for (int direction = 0; direction < MAX_DIRECTIONS; ++direction)
        delete room->exit[direction];
    while (RESET_DATA* reset = room->resets) {
        room->resets = reset->next;
        delete reset;
    }

    // INIT runs after the monster has entered, so its script finds it in a room. The entry itself
    // may leave the monster invalid, hence the test.
    auto place = [&](CHAR_DATA* mob) {
        char_to_room(mob, room);
        if (mob->valid && mob->events)
            mob->events->RunChar("INIT", mob);
    };
    // Each further monster has a chance of one in three, so about two rooms in three have none.
    while (int(b.monsters.size()) < MAX_LEVEL_MONSTERS && seeded_number_range(0, 2) == 0)
        place(make_monster(pick(level.mobs)));
    --b.rooms_left;
    // The last room made holds the boss, which gives every finished level exactly one.
    if (b.rooms_left == 0) {
        MOB_INDEX_DATA* proto = pick(level.bosses);
        proto->drop.chance = LOOT_QUALITY;
        // The drop table sits on the prototype, which all copies share; without clearing it, each
        // build would add another entry.
        proto->drop.entries.clear();
        drop_list_push(proto->drop, b.area->min_level, LOOT_ITEM_VNUM);
        place(make_monster(proto));
    }
    // Each room has one chance in eleven to get the level's portal, and the last room gets it if
    // none did before.
    if (!b.portal_placed && (b.rooms_left == 0 || seeded_number_range(0, 10) == 0)) {
        OBJ_INDEX_DATA* chosen = pick(level.portals);
        if (OBJ_DATA* portal = create_object(chosen, chosen->level, false)) {
            const int stamp = dungeon_stamp_counter()++;
            if (!first_stamp)
                first_stamp = stamp;
            last_stamp = stamp;
            // The same stamp goes into the key's value[0] in build(), which is how this portal and
            // its key are paired.
            portal->container_id = stamp;
            if (b.last_level) {
                portal->value[3] = ROOM_VNUM_ALTAR;
                // A portal may still share its prototype's event record. It gets its own first, or
                // the callback would be attached to every portal using that prototype.
                if (!portal->events || (portal->prototype && portal->events == portal->prototype->events))
                    portal->events = NEW_RECORD Event(EVENTS_OBJECT);
                portal->events->AddEventCallback("USE", 100, "", dungeon_portal_on_use);
            } else {
                portal->value[3] = b.next_level_room;
            }
            portal->into_room(room);
        }
        // Set even when creating the object failed, so later rooms do not try again.
        b.portal_placed = true;
    }
    // Fixtures are rare: one chance in 21 for the first, and the same again for each further one.
    while (!level.fixtures.empty() && seeded_number_range(0, 20) == 0) {
        OBJ_INDEX_DATA* chosen = pick(level.fixtures);
        if (chosen->vnum == PLAIN_FIXTURE_VNUM && seeded_number_range(0, 1) == 0)
            if (OBJ_INDEX_DATA* rare = get_obj_index(RARE_FIXTURE_VNUM))
                chosen = rare;
        OBJ_DATA* fixture = create_object(chosen, chosen->level, false);
        if (!fixture)
            continue;
        fixture->into_room(room);
        if (fixture->item_type != ITEM_CONTAINER)
            continue;
        // A container is filled with a level item or with 10 to 20 coins, evenly; if the level has
        // no such items it is coins.
        OBJ_DATA* inside = nullptr;
        if (!level.others.empty() && seeded_number_range(0, 1) == 0) {
            OBJ_INDEX_DATA* other = pick(level.others);
            inside = create_object(other, other->level, false);
        } else {
            inside = create_money(seeded_number_range(10, 20), 0);
        }
        if (inside)
            inside->into_container(fixture);
    }
    for (int k = 0; k < 4; ++k) {
        const int nx = x + GRID_DX[k], ny = y + GRID_DY[k];
        if (nx < 0 || ny < 0 || nx >= GRID_SIZE || ny >= GRID_SIZE || !b.grid[nx][ny])
            continue;
        // The way back to the room we came from is always opened, which keeps every room reachable
        // from the first. With step 1 taken, the origin lies at (1 + 2) % 4 = 3. Other neighbours
        // are joined half the time, which creates loops.
        const bool entered_from = entry_offset >= 0 && k == (entry_offset + 2) % 4;
        if (!entered_from && seeded_number_range(0, 1) == 0)
            continue;
        // The grid step is turned by this copy's symmetry here, where exits are made; the grid
        // itself stays the same for all participants.
        const int direction = b.mapping[k];
        ROOM_INDEX_DATA* neighbour = b.grid[nx][ny];
        if (!room->exit[direction])
            NEW_RECORD EXIT_DATA(room, direction, neighbour, 0);
        if (!neighbour->exit[REVERSE[direction]])
            NEW_RECORD EXIT_DATA(neighbour, REVERSE[direction], room, 0);
    }
    return room;
}

// Generates a whole copy for one player: picks a free vnum range, chooses the levels, grows each
// maze and hides its key, then brings the player in.
void DUNGEON::build(CHAR_DATA* ch)
{
    if (!dungeon_template_area || !ch)
        return;
    const std::vector<DungeonLevel>& levels = dungeon_levels();
    const int n = int(levels.size());
    if (n < difficulty)
        return;
    bool failed = false;
    {
        // Output is muted while monsters and objects are being placed. The scope closes before
        // end() and recall(), whose messages must be seen.
        OutputMute mute;
        seeded_range_reset(created ^ LAYOUT_MIX);
        // Takes the first vnum above all existing copies, including those whose owners have gone,
        // so ranges do not overlap.
        int base = DUNGEON_CLONE_VNUM;
        for (AREA_DATA* area = area_first; area; area = area->next)
            if (is_dungeon_copy(area))
                base = std::max(base, area->max_vnum + 1);
        AREA_DATA* area = create_clone_area(dungeon_template_area, ch, base,
                                            base + DUNGEON_COPY_LEVEL_VNUMS * difficulty - 1, 0);
        release_string(area->name);
        area->name = dup_string(ch->name);
        // This level sets the shift in make_monster() and is what on_kill() measures a victim's
        // level against.
        area->min_level = wide_range() ? min_level : ch->level;
        area->max_level = ch->level;

        // The seeded shuffle gives all participants the same levels; the unseeded one reorders all
        // but the last of those chosen. With 8 templates and difficulty 3, positions 0 and 1 may
        // swap between players, while position 2 is everyone's final level.
        std::vector<int> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = i;
        for (int i = 0; i < n; ++i)
            std::swap(order[size_t(i)], order[size_t(seeded_number_range(0, n - 1))]);
        for (int i = 0; i < difficulty - 1; ++i)
            std::swap(order[size_t(i)], order[size_t(number_range(0, difficulty - 2))]);

        LevelBuild& b = level_build();
        for (int j = 0; j < difficulty && !failed; ++j) {
            b = LevelBuild();
            b.area = area;
            b.level = &levels[size_t(order[size_t(j)])];
            // Reseeding per level keeps its draws independent of the levels built before it, which
            // differ between participants.
            seeded_range_reset(created ^ uint32_t(order[size_t(j)]) ^ LEVEL_MIX);
            b.next_vnum = base + DUNGEON_COPY_LEVEL_VNUMS * j;
            b.rooms_left = seeded_number_range(20, 50);
            b.mapping = SYMMETRIES[random_bits(3) & 7];
            b.last_level = j == difficulty - 1;
            b.next_level_room = base + DUNGEON_COPY_LEVEL_VNUMS * (j + 1);
            // The first room has no origin, so it gets no exits until its neighbours appear.
            if (!make_room(GRID_START, GRID_START, -1)) {
                log_bug("Cannot create dungeon %u", created);
                failed = true;
                break;
            }
            std::vector<std::pair<int, int>> queue{{GRID_START, GRID_START}};
            // Goes round the placed rooms again and again instead of removing them, so growth
            // continues until all rooms exist. It cannot run dry, as 50 rooms never fill the grid.
            for (size_t at = 0; b.rooms_left > 0 && !b.failed; at = (at + 1) % queue.size()) {
                // Copied, not referenced: emplace_back() below may move the queue's storage.
                const auto [x, y] = queue[at];
                // Never 0, so each visit tries at least one direction; 5, for example, tries steps
                // 0 and 2.
                const int mask = seeded_number_range(1, 15);
                for (int k = 0; k < 4 && b.rooms_left > 0; ++k) {
                    if (!(mask & (1 << k)))
                        continue;
                    if (make_room(x + GRID_DX[k], y + GRID_DY[k], k))
                        queue.emplace_back(x + GRID_DX[k], y + GRID_DY[k]);
                }
            }
            if (b.failed) {
                failed = true;
                break;
            }
            if (OBJ_INDEX_DATA* proto = pick(b.level->keys))
                if (OBJ_DATA* key = create_object(proto, proto->level, false)) {
                    // The level's portal has been placed by now, so last_stamp is the stamp of
                    // that portal.
                    key->value[0] = last_stamp;
                    // Any monster of the level may hold the key, the boss included. If the chosen
                    // one is no longer valid, the key lies in the level's first room.
                    CHAR_DATA* holder = pick(b.monsters);
                    if (holder && holder->valid)
                        key->give_to(holder);
                    else
                        key->into_room(get_room_index(base + DUNGEON_COPY_LEVEL_VNUMS * j));
                }
        }
        // Drops the pointers to rooms and monsters, which would go stale between builds.
        b = LevelBuild();
    }
    // One failed copy ends the game for all participants.
    if (failed) {
        end();
        return;
    }
    // If the player cannot be moved now, the copy stays ready and the recall command can be used
    // later.
    if (ch->valid && ch->position > 7)
        recall(ch);
}

void DUNGEON::recall(CHAR_DATA* ch)
{
    if (!active_entry(ch)) {
        write_to_char("Ты не участвуешь в задании.\r\n", ch);
        return;
    }
    AREA_DATA* copy = copy_of(ch);
    // The copy's lowest vnum is the first room of its first level. There is no copy before the
    // start, which gives the refusal below.
    ROOM_INDEX_DATA* first = copy ? get_room_index(copy->min_vnum) : nullptr;
    if (!first) {
        write_to_char("Ещё рано, подожди начала.\r\n", ch);
        return;
    }
    if (ch->in_room == first) {
        write_to_char("Ты уже там, куда хочешь попасть.\r\n", ch);
        return;
    }
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "Откуда-то появляется стая сов...");
    // Must come before may_take_part(), which turns away a character in another form.
    leave_form(ch);
    if (!may_take_part(ch)) {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "Стая сов улетает.");
        return;
    }
    auto dropped_here = [](CHAR_DATA* who) {
        return !who->in_room || (who->in_room->room_flags & ROOM_NOQUEST) || who->in_labyrinth();
    };
    if (dropped_here(ch)) {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "Стая подхватывает $c-tv и роняет!");
        set_daze(ch, RECALL_DAZE);
        return;
    }
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "Стая подхватывает $c-tv и уносит.");
    if (ch->drop_class_affects())
        write_to_char("Некоторые воздействия (СК) были сняты.\r\n", ch);
    unlink_rider(ch, true);
    // The pet is taken along only if it is awake, not there already and in a room that allows it;
    // otherwise it stays behind.
    CHAR_DATA* pet = ch->pet;
    transfer_char(ch, first, true);
    if (pet && pet->valid && pet->in_room && pet->in_room != first && !dropped_here(pet) &&
        pet->position > POS_SLEEPING) {
        act(pet, nullptr, nullptr, TO_ROOM, POS_RESTING, "Стая подхватывает $c-tv и уносит.");
        transfer_char(pet, first, true);
    }
    // A local array, as do_look() is given a modifiable string.
    char look[] = "auto";
    do_look(ch, look);
}

// Credits a kill only when a template monster dies in the killer's own copy. A kill by an NPC,
// such as a pet, finds no entry and is not counted. The result is false on every path; the effects
// are the counters and the reward.
bool DUNGEON::on_kill(CHAR_DATA* killer, CHAR_DATA* victim)
{
    if (!killer || !victim || !victim->is_npc() || !victim->prototype || !dungeon_template_area ||
        victim->prototype->area != dungeon_template_area || !victim->in_room)
        return false;
    AREA_DATA* copy = victim->in_room->area;
    DungeonEntry* entry = active_entry(killer);
    if (!entry || !is_dungeon_copy(copy) || copy->clone_owner != killer)
        return false;
    // Measured in levels above the copy's min_level: from 5 up the victim counts as a boss, below
    // that as an ordinary kill, which earns nothing in a wide-range game.
    const int d = victim->level - copy->min_level;
    if (d < 5) {
        ++entry->kills;
        if (wide_range())
            return false;
    } else {
        ++entry->bosses;
        victim->prototype->drop.chance = -1;
        victim->prototype->drop.entries.clear();
    }
    // With d = 10 and factor 2 the last argument is 4 to 20 and the seventh 1 to 5.
    reward(killer, 0, 10, 0, 0, 0, number_range(1, d / 2), 0,
           number_range(int(2 * factor), int(float(d) * factor)));
    return false;
}

// Answers -1 when the user has no entry in this game, which tells the caller to ask the next one;
// any other answer stops the search.
int DUNGEON::portal_used(CHAR_DATA* user)
{
    if (!user || user->is_npc())
        return 1;
    DungeonEntry* entry = entry_of(user);
    if (!entry)
        return -1;
    // A copy has as many levels as the difficulty, with one boss each, so all of them must be
    // dead.
    if (entry->bosses < difficulty) {
        act(user, nullptr, nullptr, TO_CHAR | TO_SELF, POS_DEAD,
            "Ты не можешь войти в портал! Похоже, ты убил$a не всех боссов уровней!\r\n"
            "Вернись к началу командой {Egame recall{E{Pигра возврат{P, найди и устрани проблему!");
        return 1;
    }
    write_to_char("Ты входишь в портал.\r\n\r\n"
                  "                      {G*---*---*---*---*---*---*---*\r\n"
                  "                      {G|                           |\r\n"
                  "                      {G*          {MПОБЕДА!{G          *\r\n"
                  "                      {G|                           |\r\n"
                  "                      {G*---*---*---*---*---*---*---*{w\r\n",
                  user);
    // The last argument grows with the factor: 1.5 gives 75 to 120.
    reward(user, 10, 100, 0, 0, 1, number_range(2, 4), 0,
           number_range(int(50 * factor), int(80 * factor)));
    const int sex = user->sex;
    char text[GRAM_TEXT_SIZE + 256];
    snprintf(text, sizeof text, "Задание для %d - %d уровней перв%s выполнил%s %s!", min_level, max_level,
             sex == SEX_FEMALE ? "ой" : "ым", sex == SEX_FEMALE ? "а" : sex == SEX_MALE ? "" : "о",
             entry->name.c_str());
    announce(text);
    std::vector<CHAR_DATA*> active;
    for (const DungeonEntry& e : participants)
        if (!e.gave_up && e.ch && e.ch->valid)
            active.push_back(e.ch);
    // Standings are shown while the list is still whole, and then each player is recorded and
    // moved out.
    for (CHAR_DATA* ch : active) {
        if (!ch->valid)
            continue;
        info(ch);
        release(ch);
    }
    // Emptied so that end() does not leave() and record the same players again. From here on entry
    // is invalid.
    participants.clear();
    if (user->valid && user->pcdata)
        ++user->pcdata->stats[6];
    // release() has already recorded the winner once; this second call follows the increment so
    // that the win is included.
    if (user->valid)
        GqStatTable::instance().record_player(user);
    end();
    return 1;
}

// The portal holds no link to its game, so the started games are asked in turn and the first
// answer other than -1 is returned. If none knows the user, the result is 0.
ScriptValue dungeon_portal_on_use(const Vector<ScriptValue>& args)
{
    CHAR_DATA* user = args.size() > 1 ? args[1].GetChar() : nullptr;
    GameManager& games = GameManager::instance();
    // A game ending here is deleted only once the callback has returned.
    GameManager::Busy busy(games);
    // A copy, because a game that ends takes itself out of the original list. The lookup in the
    // loop skips games that ended in the meantime.
    const std::vector<DUNGEON*> started = started_dungeons();
    for (DUNGEON* game : started) {
        if (std::find(started_dungeons().begin(), started_dungeons().end(), game) == started_dungeons().end())
            continue;
        const int answer = game->portal_used(user);
        if (answer != -1)
            return ScriptValue(answer);
    }
    return ScriptValue(0);
}
