// Druid forests: the magic forests druids grow, guard, heal and lose, and
// the wild forest every forest room carries from boot. Forests live in
// memory only.
#pragma once

#include <cstdint>

struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

enum ForestState : int32_t {
    FOREST_GROWING = 0,
    FOREST_GUARDED = 1,
    FOREST_ABANDONED = 2,
    FOREST_RUINED = 3, // what is left of a magic forest
    FOREST_WILD = 4,
    FOREST_BURNT_WILD = 5,
};

// Kinds of harm a forest takes.
constexpr int FOREST_CUT = 0;
constexpr int FOREST_FIRE = 1;

// Seeds live in the seed pouch (OBJ_VNUM_SEED_CONTAINER); a seed of this
// vnum heals a forest. Cones reuse two seed vnums.
constexpr int OBJ_VNUM_HEALING_SEED = 550017;
constexpr int OBJ_VNUM_CONE_ONE = 550006;
constexpr int OBJ_VNUM_CONE_TWO = 550007;
constexpr int OBJ_VNUM_FOREST_MUSHROOM = 550062;

// One forest, hung on its room (ROOM_INDEX_DATA::forest) and owned by it.
// A druid's list points at the forests he controls but does not own them.
struct FOREST_DATA {
    // The wild forest the room loader gives a forest room.
    explicit FOREST_DATA(ROOM_INDEX_DATA* room);
    // A forest the druid plants: growing from health 0.
    FOREST_DATA(ROOM_INDEX_DATA* room, CHAR_DATA* owner);

    ROOM_INDEX_DATA* room;
    CHAR_DATA* owner;
    int32_t state;
    int32_t age = 0; // service runs since the last change of state
    float health;    // 0..100
    float cut_count = 0;
    float fire_count = 0;
    uint8_t burning = 0;
    int32_t fire_age = 0; // runs since the last ignition; -1 once out
    int32_t saved_sector; // given back to the room when the forest goes
};

// The service "Леса": every forest of the world, every 4 pulses.
void forest_update();
// Harms the forest: kind 0 cutting, 1 fire, any other nothing; the attacker
// may be null (the fire burning by itself).
void forest_damage(FOREST_DATA* forest, CHAR_DATA* attacker, float amount, int kind);
// What is left of the forest stays a while (wild: burnt wild); the text,
// when given, goes to the room.
void forest_ruin(FOREST_DATA* forest, const char* text);
// The forest goes: the room gets its sector back and the record is freed.
void forest_remove(FOREST_DATA* forest, const char* text);
// The line the room display shows the viewer about the forest.
void forest_room_line(FOREST_DATA* forest, CHAR_DATA* viewer);
// The text to everyone awake and seeing in the forest's room.
void forest_tell_room(FOREST_DATA* forest, const char* text);
void forest_random_event(FOREST_DATA* forest);

// A player's forests become abandoned; nothing for mobiles. Runs on every
// way a player leaves the world.
void release_forests(CHAR_DATA* ch);
// After a recalculation: the oldest forests beyond what the druid's
// intelligence holds are abandoned.
void check_forest_limit(CHAR_DATA* ch);

// The first charged seed of the vnum in the character's pouch; else null,
// the character told why.
OBJ_DATA* find_seed(CHAR_DATA* ch, int vnum);
// One charge of the seed is spent; the last destroys it.
void use_seed(OBJ_DATA* seed);
// The whirlwind that fills the druid's uncharged seeds with his mana.
void charge_seeds(CHAR_DATA* druid);
// The druid's seed pouch among what he carries; null when he has none.
OBJ_DATA* seed_pouch(CHAR_DATA* ch);

// Druid spells spend a charged seed of their own vnum when a mortal casts
// them of his own will. The test tells the caster when the seed is missing.
bool entangle_seed_check(CHAR_DATA* caster, int source, int vnum);
void spend_spell_seed(CHAR_DATA* caster, int source, int vnum);

// What the druids' spells leave on their victims. The burdock step of a
// character under agrimony: false while the burrs hold it (it is told and
// waits).
bool burdock_hinders_move(CHAR_DATA* ch);
// Whether a character under pollen may go on rather than sneeze; the skill
// it was about to use gives the lag, -1 none.
bool sneeze_check(CHAR_DATA* ch, int skill);
// The victim's thorns prick the attacker; whether the attack may go on. A
// crushing grip gives the damage of its squeeze, which sharp thorns return
// sixfold.
bool thorns_strike_back(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon, bool full_blow,
                        int crush_damage = 0);
// Damage of the skill's own damage kind.
bool damage_by_skill(CHAR_DATA* source, CHAR_DATA* victim, int amount, int skill, int flags);

// A druid tames a wild animal into his group.
void tame_animal(CHAR_DATA* druid, CHAR_DATA* animal);

// The mixing rules of memorised spells (the caster is told a refusal).
bool spell_mix_allowed(CHAR_DATA* ch, int target_flags);
bool spell_mix_compatible(CHAR_DATA* ch, int stored_flags, int new_flags);
