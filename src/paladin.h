// What the paladins' powers offer the casting, the healing and the fights.
#pragma once

struct CHAR_DATA;
struct ROOM_INDEX_DATA;

// A paladin's healer skill roll (learning by use); the healing adds
// level / 20 + 3 to a heal the paladin casts of his own will when it succeeds.
bool paladin_healer_roll(CHAR_DATA* ch);
// What a heal of the level gains from the caster's healer roll: level / 20 + 3
// for a cast of the caster's own will when the roll succeeds, else 0.
int paladin_heal_bonus(CHAR_DATA* caster, int level, int source);
// The `cast` command: whether a paladin may cast the spell below its minimum position.
bool paladin_may_cast_low(CHAR_DATA* ch, int sn);
// The casting: whether a caster below the spell's minimum position calms its mind.
bool paladin_position_check(CHAR_DATA* ch, int sn);

// The paladin marks on a victim.
constexpr int PALADIN_MARK_NONE = 0;
constexpr int PALADIN_MARK_CRUSADER_STRIKE = 1;
constexpr int PALADIN_MARK_FIST_OF_JUSTICE = 2;
constexpr int PALADIN_MARK_PUNISHMENT = 3;
// Removes the victim's marks but the kept one (PALADIN_MARK_NONE removes all),
// each with its texts to the caster, the room and the victim.
void clear_paladin_marks(CHAR_DATA* caster, CHAR_DATA* victim, int kept_mark);

// The victim runs from the scarer through a random exit, the room reading
// room_text with the direction; when no exit serves, everyone reads fallback_text.
void flee_in_terror(CHAR_DATA* scarer, CHAR_DATA* victim, const char* room_text, const char* fallback_text);

// The room and every room within the depth through open exits lose the
// blood of their tracks and stop smelling of it.
void clear_blood_trail(ROOM_INDEX_DATA* room, int depth);
