// Scheduled games that run beside the ordinary world: their common class,
// the manager that spawns, numbers and ticks them, and the questions the
// rest of the server asks of them.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "std/string.h"

struct AREA_DATA;
struct CHAR_DATA;
struct MOB_INDEX_DATA;
struct OBJ_DATA;

// One kind of game; the object registered at boot is its prototype, and
// every running game is spawned from one.
struct GAME {
    virtual ~GAME() = default;

    virtual const char* name() const = 0;         // English: "global", "dungeon", "sphere"
    virtual const char* russian_name() const = 0;
    virtual const char* tag() const = 0;          // coloured, before every message of the game
    virtual void tick() = 0;
    // Ends the game, hands out its results and removes it from the manager.
    virtual void finish() = 0;
    virtual void info(CHAR_DATA* ch) = 0;
    virtual void join(CHAR_DATA* ch, const char* argument) = 0;
    virtual void leave(CHAR_DATA* ch) = 0;
    // A new running game, or null when none can be made now.
    virtual GAME* spawn() = 0;

    virtual void on_quit(CHAR_DATA*) {}
    virtual void on_enter_world(CHAR_DATA*) {}
    // True when the game took the death over.
    virtual bool on_kill(CHAR_DATA*, CHAR_DATA*) { return false; }
    virtual void on_move(CHAR_DATA*) {}
    // 1 allowed, 0 forbidden (the observer, when given, told why), -1 no
    // opinion.
    virtual int may_attack(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*) { return -1; }
    virtual bool claims_area(AREA_DATA*) { return false; }
    virtual bool allows_skill(CHAR_DATA*, CHAR_DATA*, int) { return true; }
    virtual bool is_unrestricted(CHAR_DATA*) { return true; }
    virtual bool allows_group_change(CHAR_DATA*) { return true; }
    virtual bool lifts_group_limits(CHAR_DATA*) { return false; }
    virtual bool boosts_damage(CHAR_DATA*) { return false; }
    virtual int participant_count() { return 0; }
    virtual String list_info() { return String(); }
    virtual void admin(CHAR_DATA* ch, const char* argument);
    virtual bool claims_mob_index(MOB_INDEX_DATA*) { return false; }
    virtual bool is_participant(CHAR_DATA*) { return false; }
    virtual bool is_exclusive() { return true; }
    virtual bool has_talk() { return true; }

    // To every playing character who follows quests.
    void announce(const char* text);
    void tell_participants(const char* text);
    // Quest points always; trains, practices and gold each on its own roll
    // of its chance; an item on a roll of its chance.
    void reward(CHAR_DATA* ch, int train_chance, int practice_chance, int gold_chance, int item_chance, int trains,
                int practices, int gold, int quest_points);

    int state = 0;       // 0 announced, waiting for players; 1 running
    int ticks_left = -1; // -1 in a prototype
    int ticks_run = 0;
    int duration = 0;
    int min_level = 0;
    int max_level = 0;
};

class GameManager {
public:
    static GameManager& instance();

    GameManager() = default;
    ~GameManager();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // Keeps every game alive while it is on the stack: a game removed
    // meanwhile is deleted when the last such scope ends.
    class Busy {
    public:
        explicit Busy(GameManager& manager);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        GameManager& manager_;
    };

    struct Entry {
        GAME* prototype;
        int64_t last_start;
        int64_t period; // seconds
    };

    // Takes the prototype over; its first game comes after a random part of
    // the period.
    void schedule(GAME* prototype, int64_t period);
    // Deletes the prototypes of the kind and their entries (the world that
    // made them is going).
    void unschedule(const char* name);
    void add(GAME* game);
    void remove(GAME* game);
    GAME* find(int number);
    // The running game's number, 0 when it is not running.
    int number_of(GAME* game);
    void update();

    int may_attack(CHAR_DATA* attacker, CHAR_DATA* victim, CHAR_DATA* observer);
    bool char_unrestricted(CHAR_DATA* ch);
    bool allows_group_change(CHAR_DATA* ch);
    bool lifts_group_limits(CHAR_DATA* ch);
    bool boosts_damage(CHAR_DATA* ch);
    bool on_kill(CHAR_DATA* killer, CHAR_DATA* victim);
    void on_enter_world(CHAR_DATA* ch);
    void on_move(CHAR_DATA* ch);
    void on_quit(CHAR_DATA* ch);
    // Whether the area may be reset before its full age.
    bool area_resets_early(AREA_DATA* area);
    // A refusal tells the user, when there is one.
    bool allows_skill(CHAR_DATA* user, CHAR_DATA* target, int sn);
    GAME* game_of_char(CHAR_DATA* ch);
    GAME* game_of_mob_index(MOB_INDEX_DATA* proto);
    // Whether a game keeps the mobile inside its area: its prototype is one
    // a running game uses.
    bool keeps_in_area(CHAR_DATA* mobile);
    // An empty or null name stands for any kind.
    bool game_for_level(int level, const char* name);

    // The checks every kind shares before its own join.
    void join(CHAR_DATA* ch, int number, const char* rest);
    void list(CHAR_DATA* ch);

    const std::vector<Entry>& entries() const { return schedule_; }
    bool idle() const { return running_.empty(); }

private:
    // The running games, numbers with them, as they stand: a walk looks each
    // up again before calling it.
    std::vector<std::pair<int, GAME*>> snapshot() const;
    bool still_running(const std::pair<int, GAME*>& game) const;
    void release_doomed();
    // The first game, in ascending number, that the question picks.
    template <typename Asks>
    GAME* first_game(Asks asks)
    {
        if (running_.empty())
            return nullptr;
        Busy busy(*this);
        for (const auto& game : snapshot())
            if (still_running(game) && asks(game.second))
                return game.second;
        return nullptr;
    }

    std::vector<Entry> schedule_;
    std::map<int, GAME*> running_;
    int next_number_ = 1;
    int busy_ = 0;
    std::vector<GAME*> doomed_;
};

// Whether a running game keeps the character from ordinary activities.
bool is_in_game(CHAR_DATA* ch);
// What the running games say of the character; the manager's answers.
bool game_char_unrestricted(CHAR_DATA* ch);
bool game_allows_group_change(CHAR_DATA* ch);
bool game_lifts_group_limits(CHAR_DATA* ch);
// Superclass skills stop while a game restricts the character.
bool game_forbids_superclass_skills(CHAR_DATA* ch);
// Whether a running game raises the character's damage by half.
bool game_raises_damage(CHAR_DATA* ch);
void games_on_move(CHAR_DATA* ch);
void games_on_enter_world(CHAR_DATA* ch);
void games_on_quit(CHAR_DATA* ch);
// Whether the character's game is the global quest or the dungeon.
bool in_global_or_dungeon_game(CHAR_DATA* ch);
// The English name of the character's game, "" when he is in none.
const char* game_name_of_char(CHAR_DATA* ch);

// The table of the best players of the global quests.
struct GqStat {
    int id = 0;
    String name;
    int win = 0;
    int all = 0;
};

class GqStatTable {
public:
    static constexpr unsigned SIZE = 25;

    // Read from the file on first use.
    static GqStatTable& instance();

    void put(int id, const char* name, int win, int all);
    // After a player's counters changed: the table and its file follow.
    void record_player(CHAR_DATA* ch);
    void load();
    bool save();
    void show(CHAR_DATA* ch);

    // Fewest wins first; among equal wins the oldest first.
    const std::vector<GqStat>& records() const { return records_; }

private:
    std::vector<GqStat> records_;
};
