// Properties of characters that every command relies on; the rest are
// members of CHAR_DATA and PC_DATA.
#pragma once

#include <cstdint>
#include <vector>

#include "std/vector.h"

struct CHAR_DATA;
struct RACE_DATA;
struct ROOM_INDEX_DATA;

// The races in the order of the race file; the race reader appends to it.
extern Vector<RACE_DATA*> race_list;

// A mobile's prototype race, else the character's own race.
RACE_DATA* char_race(CHAR_DATA* ch);
// Whether the character's race has the ethereal bonus.
bool has_ethereal_bonus(CHAR_DATA* ch);
// The race noun declined in the case (the female form for a female
// character); empty for a player in another form. Static buffer.
const char* race_noun(CHAR_DATA* ch, char case_letter);

// The superclasses the fighting commands treat apart.
bool is_knight(const CHAR_DATA* ch);
bool is_paladin(const CHAR_DATA* ch);
bool is_ninja(const CHAR_DATA* ch);

// Whether the character carries any of the affect bits.
bool affected(const CHAR_DATA* ch, uint64_t bits);

// Lag: the character's wait becomes at least the pulses.
void wait_at_least(CHAR_DATA* ch, int pulses);

// Whether the character gets Russian texts.
bool is_russian(CHAR_DATA* ch);
// The text in the character's language.
const char* lang_text(CHAR_DATA* ch, const char* english, const char* russian);

// The damned list: player ids, saved as the criminals file.
bool damned_list_contains(unsigned id);
void damned_list_clear();
// For the criminals file: adds an id once (no announcement, no save), and
// the ids in list order.
void damned_list_add(unsigned id);
const std::vector<unsigned>& damned_list_ids();

// Set while a thorn strike-back is resolved: attacks count 11/4 of their
// hit value.
extern bool resolving_thorns;

// The strength of the hunger and thirst weakness a player's conditions call
// for; 0 or less: none.
int hunger_weakness_strength(const CHAR_DATA* ch);

// Seconds of strong adrenaline a player of the PK group gets when attacked.
int strong_adrenaline_seconds(int pk_group);

// The character, or the mount it rides, is cursed (portals and transport
// refuse the cursed).
bool char_or_mount_cursed(CHAR_DATA* ch);

// The charm keeps a player near the master it sees in its room; with tell,
// one of the refusals is shown. Leaving picks the refusals for going away.
bool charm_holds(CHAR_DATA* ch, bool leaving, bool tell);

// Whether the record is no longer live or the character is dead: what a
// script handler may have done to it.
bool is_dead_or_invalid(const CHAR_DATA* ch);
// The side of the character's alignment: -1 evil (below -349), 1 good
// (above 349), 0 neutral.
int alignment_side(const CHAR_DATA* ch);

// The player who owns the pet; null for anyone else.
CHAR_DATA* pet_owner(CHAR_DATA* ch);

// While the guard lives the character counts as standing in the room for
// what it sees and how others see it; no list, count or light changes, and
// it is back when the guard goes.
class ViewFrom {
public:
    ViewFrom(CHAR_DATA* ch, ROOM_INDEX_DATA* room);
    ~ViewFrom();
    ViewFrom(const ViewFrom&) = delete;
    ViewFrom& operator=(const ViewFrom&) = delete;

private:
    CHAR_DATA* ch_;
    ROOM_INDEX_DATA* home_;
};
