// The clan rating: numbered rounds in which clans win and lose glory points
// through player kills, arena duels and global quests, a daily decay that
// banks part of the points, and the immortals' round command.
#pragma once

#include <vector>

#include "std/string.h"
#include "weather.h"

struct CHAR_DATA;
struct CLAN_DATA;
struct lua_State;

// One clan's standing in a round.
struct ROUND_CLAN_DATA {
    CLAN_DATA* clan = nullptr;
    int points = 0; // never below 0
    double permanent = 0;
    int gq_losses = 0;
    int gq_wins = 0;
    int pk_losses = 0;
    int pk_kills = 0;
    int duel_losses = 0;
    int duel_wins = 0;
};

// One round. It is finished exactly when its clan table is empty.
struct ROUND_DATA {
    int number = 0;
    String name;
    String winner; // the who-name of the winning clan
    String description;
    int winner_points = 0;
    double rot_factor = 0.0015;
    double gq_pk_factor = 0.1;
    double gq_rating_factor = 0.01;
    double pk_factor = 0.1;
    double pk_loot_bonus = 2.0;
    double pk_fair_bonus = 1.3;
    double duel_pk_factor = 0.1;
    double limit_penalty = 0.06;
    double level_penalty = 0.008;
    double hp_penalty = 0.6;
    double remort_penalty = 0.1;
    std::vector<ROUND_CLAN_DATA> clans; // in ranking order

    // The entry of the clan; -1 when it has none.
    int find_clan(const CLAN_DATA* clan) const;
    // Adds delta to the entry's points (never below 0) and announces the
    // change really made on the rating channel; returns that change.
    int add_points(CHAR_DATA* ch, int index, int delta);
    // Each answers whether the table changed.
    bool pk_result(CHAR_DATA* killer, CHAR_DATA* victim, int fairness);
    bool duel_result(CHAR_DATA* winner, CHAR_DATA* loser);
    bool gq_result(CHAR_DATA* winner, const std::vector<CLAN_DATA*>& clans);
    // The stable ranking sort.
    void sort();
    // Records the winner and empties the table.
    void finish();
    // A zero entry for every clan of the clan list, in list order.
    void fill_clans();
    // The summary line, or the full table; with store the rendered table
    // becomes the description. The viewer may be null.
    void show(CHAR_DATA* viewer, bool detailed, bool store = false);
};

// The kill reward before the strength difference (the base, loot and fair
// multipliers), from the clans' point difference victim - killer.
int rating_kill_base(const ROUND_DATA& round, int diff, bool both_loot, int fairness);
// The strength difference of killer over victim, clamped to [-0.5, 0.5].
double rating_strength_difference(const ROUND_DATA& round, CHAR_DATA* killer, CHAR_DATA* victim);
// Whether entry a ranks strictly before entry b.
bool round_clan_better(const ROUND_CLAN_DATA& a, const ROUND_CLAN_DATA& b);

class Rating : public TimeListener {
public:
    Rating();
    ~Rating() override;
    void on_time(int unit) override;

    static Rating& instance();

    void load();
    void save();
    // Frees every round, the pending one too.
    void destroy();
    // The last round (by number) with clans becomes the active one.
    void select_active();
    // Replaces the active round (its table stored as its description) by
    // the pending one.
    void start_round();
    ROUND_DATA* active_round();

    static void pk_result(CHAR_DATA* killer, CHAR_DATA* victim, int fairness);
    static void duel_result(CHAR_DATA* winner, CHAR_DATA* loser);
    static void gq_result(CHAR_DATA* winner, const std::vector<CLAN_DATA*>& clans);
    // A clan joins the active round when the clan file hands it over.
    static void add_clan(CLAN_DATA* clan);
    // Pushes a table from place to clan name and answers 1; answers 0 and
    // pushes nothing while no round runs.
    static int push_ranking(lua_State* L);

    std::vector<ROUND_DATA*> rounds; // by number after loading
    int active = -1;
    ROUND_DATA* pending = nullptr; // made by round create, not started yet
};
