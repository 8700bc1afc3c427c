// Arena contests: duels of two players and battles of two teams of two,
// fought without real loss in private copies of the arena template; what
// each fighter, pet and undead servant was at the start is put back at the
// end.
#pragma once

#include <vector>

#include "affects.h"
#include "mem.h"
#include "std/string.h"

class TextTemplate;

// The first vnum a copy of the arena takes.
constexpr int ARENA_CLONE_VNUM = 610000;

// What a fighter or servant was when the contest began.
struct ArenaState {
    AFFECT_LIST affects;
    double hit = 0;
    double mana = 0;
    double move = 0;
    CHAR_DATA* ch = nullptr;
    CHAR_DATA* master = nullptr; // an NPC's master
    bool relink = false;         // a copy goes back to the master at the end

    void save(CHAR_DATA* who);
    void restore();
};

class Challenge {
public:
    explicit Challenge(CHAR_DATA* initiator) : initiator_(initiator) {}
    virtual ~Challenge() = default;

    virtual void start(AREA_DATA* clone) = 0;
    virtual void participant_died(CHAR_DATA* killer, CHAR_DATA* victim, bool quiet) = 0;
    virtual void cancel(CHAR_DATA* ch) = 0;
    virtual void list_lines(CHAR_DATA* viewer, TextTemplate& form) = 0;
    virtual void status(CHAR_DATA* viewer) = 0;
    virtual bool involves(CHAR_DATA* ch) = 0;
    virtual bool matches(CHAR_DATA* initiator, CHAR_DATA* opponent) = 0;
    virtual CHAR_DATA* initiator() { return initiator_; }
    virtual bool is_member(CHAR_DATA*) { return false; }

    // Puts back every participant, then every servant.
    void restore_all();
    // Saves the pet of each fighter and the undead servants of them all.
    void save_servants(const std::vector<CHAR_DATA*>& fighters);
    static void print_member(TextTemplate& form, CHAR_DATA* viewer, CHAR_DATA* ch);

    CHAR_DATA* initiator_;
    std::vector<ArenaState> participants;
    std::vector<ArenaState> servants;
    bool started = false;
    AREA_DATA* clone = nullptr; // the copy fought in, once started
};

class Duel : public Challenge, public ClassedRecord<MC_DUEL> {
public:
    Duel(CHAR_DATA* initiator, CHAR_DATA* opponent) : Challenge(initiator), opponent(opponent) {}
    using ClassedRecord<MC_DUEL>::operator new;
    using ClassedRecord<MC_DUEL>::operator delete;

    void start(AREA_DATA* clone) override;
    void participant_died(CHAR_DATA* killer, CHAR_DATA* victim, bool quiet) override;
    void cancel(CHAR_DATA* ch) override;
    void list_lines(CHAR_DATA* viewer, TextTemplate& form) override;
    void status(CHAR_DATA* viewer) override;
    bool involves(CHAR_DATA* ch) override;
    bool matches(CHAR_DATA* initiator, CHAR_DATA* opponent) override;

    CHAR_DATA* opponent;
};

struct BattleMember {
    CHAR_DATA* ch = nullptr; // null once out
    String name;             // with language markup
    int team = 1;
};

class Battle : public Challenge, public ClassedRecord<MC_BATTLE> {
public:
    explicit Battle(CHAR_DATA* organizer);
    using ClassedRecord<MC_BATTLE>::operator new;
    using ClassedRecord<MC_BATTLE>::operator delete;

    void start(AREA_DATA* clone) override;
    void participant_died(CHAR_DATA* killer, CHAR_DATA* victim, bool quiet) override;
    void cancel(CHAR_DATA* ch) override;
    void list_lines(CHAR_DATA* viewer, TextTemplate& form) override;
    void status(CHAR_DATA* viewer) override;
    bool involves(CHAR_DATA* ch) override;
    bool matches(CHAR_DATA* initiator, CHAR_DATA* opponent) override;
    bool is_member(CHAR_DATA* ch) override;

    void join(CHAR_DATA* ch, int team);
    void begin(CHAR_DATA* organizer);
    void tell_all(const char* text);

    std::vector<BattleMember> members;
};

std::vector<Challenge*>& get_challenge_list();
Challenge* challenge_find(CHAR_DATA* ch, bool by_initiator);
Challenge* challenge_find_pair(CHAR_DATA* initiator, CHAR_DATA* opponent);
void challenge_remove(Challenge* challenge);

// Hooks of death, quitting and grouping.
void arena_on_kill(CHAR_DATA* killer, CHAR_DATA* victim);
void arena_on_quit(CHAR_DATA* ch);
bool arena_involved(CHAR_DATA* ch);
bool arena_fighting(CHAR_DATA* ch);
bool arena_is_battle_member(CHAR_DATA* ch);
void arena_announce(const char* text);
// The player set himself away from the keyboard.
bool is_afk(CHAR_DATA* ch);

// Whether the area is a copy of the arena template.
bool is_arena_clone(const AREA_DATA* area);
AREA_DATA* create_area_clone(CHAR_DATA* creator);
void arena_leave(CHAR_DATA* ch);
CHAR_DATA* arena_clone_pet(CHAR_DATA* pet);
void arena_pet_died(CHAR_DATA* killer, CHAR_DATA* servant);
void arena_forget_pet(CHAR_DATA* servant);
