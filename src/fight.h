// Fights and the rules of who acts on whose behalf.
#pragma once

#include <cstddef>
#include <cstdint>

#include "std/vector.h"

struct CHAR_DATA;
struct ROOM_INDEX_DATA;

// The giver of the order the current command carries out (also the one on
// whose behalf a script or a delayed effect acts); null when everyone acts
// for himself.
extern CHAR_DATA* ordering_master;

// Sets the ordering character and the interpreter's ordered-command bit for
// one command and puts both back on every way out.
class OrderScope {
public:
    explicit OrderScope(CHAR_DATA* master);
    ~OrderScope();
    OrderScope(const OrderScope&) = delete;
    OrderScope& operator=(const OrderScope&) = delete;

private:
    CHAR_DATA* master_;
    int64_t bit_;
};

// The originator of the current indirect action, else ch itself.
CHAR_DATA* responsible_char(CHAR_DATA* ch);
// Who answers for what ch loses now (the caster of the weakening spell at
// work, else the character forcing ch to act); null when ch acts for itself.
CHAR_DATA* taker_on_record(CHAR_DATA* ch);

// Ends ch's grip on its opponent, telling the room when asked and giving ch
// a wait when asked; whether a grip was released.
bool release_hold(CHAR_DATA* ch, bool tell, bool wait);
// Whether ch is held down in a grip.
bool is_on_ground(const CHAR_DATA* ch);

// One fight: characters in one room linked by who fights whom. Its members
// point to it through CHAR_DATA::fight; the registry owns it.
struct FIGHT_DATA {
    FIGHT_DATA(ROOM_INDEX_DATA* room, const Vector<CHAR_DATA*>& participants, CHAR_DATA* starter);
    // Dissolves what is left.
    ~FIGHT_DATA();
    FIGHT_DATA(const FIGHT_DATA&) = delete;
    FIGHT_DATA& operator=(const FIGHT_DATA&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* block) noexcept;

    // Joins the newcomer, with the opponent when it has none; a fight in
    // which someone fights the newcomer comes along whole. False when this
    // fight is empty, the opponent is not in it or the newcomer stands in
    // another room.
    bool add(CHAR_DATA* newcomer, CHAR_DATA* opponent);
    // Takes ch out; those who fought it turn to another of their attackers
    // or leave the fight too.
    void remove(CHAR_DATA* ch);
    // Carries the whole fight, mounts included, into the room in silence.
    void move_to_room(ROOM_INDEX_DATA* new_room);
    // Everyone leaves; the fight stays empty.
    void dissolve();
    // One combat round: each member in turn is struck by those fighting it.
    void round();
    // Drops members who left, died or lost their opponent, and splits off
    // the groups no longer linked to the rest as fights of their own.
    void validate();

    int count() const { return int(participants.size()); }
    bool has(const CHAR_DATA* ch) const;

    Vector<CHAR_DATA*> participants; // in the order they joined
    ROOM_INDEX_DATA* room;
    CHAR_DATA* starter; // who opened the fight; null once it left

private:
    // Takes ch out of the fight's links, with PEACE.
    void release_member(CHAR_DATA* ch);
    // The members connected to the first one through who fights whom, in
    // list order.
    Vector<CHAR_DATA*> first_group();
};

// Every running fight, in the order they began.
struct FIGHTS {
    static FIGHTS& instance();
    FIGHTS() = default;
    ~FIGHTS();
    FIGHTS(const FIGHTS&) = delete;
    FIGHTS& operator=(const FIGHTS&) = delete;

    // Puts a (the attacker) and b into one fight, joining or merging those
    // they are in; null when they stand in different rooms.
    static FIGHT_DATA* engage_pair(CHAR_DATA* a, CHAR_DATA* b);
    // A new fight of the members, appended; null for an empty list.
    static FIGHT_DATA* add_fight(ROOM_INDEX_DATA* room, const Vector<CHAR_DATA*>& participants, CHAR_DATA* starter);
    // One combat round of every fight, then the repair of stray fight
    // links and positions.
    void update();
    // Destroys the fights left without members.
    void clean_up();

    Vector<FIGHT_DATA*> fights;
};

// Makes ch fight victim; nothing when it already fights or they are apart.
void begin_fighting(CHAR_DATA* ch, CHAR_DATA* victim);
// Ends every fighting of ch, and of those fighting it.
void cease_fighting(CHAR_DATA* ch);
// Takes ch out of its fight; an opponent left without a fight goes too.
void leave_fight(CHAR_DATA* ch);
// Makes victim ch's opponent instead of the current one.
void switch_opponent(CHAR_DATA* ch, CHAR_DATA* victim);
// The first character in ch's room that fights ch, or null.
CHAR_DATA* find_attacker(CHAR_DATA* ch);
// Position 0 at 0 or fewer hit points; a character at position 2 or lower
// with hit points stands. Returns ch.
CHAR_DATA* refresh_position(CHAR_DATA* ch);
// The attackers strike the victim in their order, the first `limit` of them
// with blows, the rest kept out. An attacker at whose turn the victim died
// or was extracted joins the excluded ones: it strikes nobody else this
// round.
void attack_victim_in_turn(const Vector<CHAR_DATA*>& attackers, CHAR_DATA* victim, int limit,
                           Vector<CHAR_DATA*>& excluded);
