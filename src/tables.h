// Small compiled-in tables that commands, data files and scripts name by
// text: attack types, classes and superclasses, directions, liquids and
// penalties. Each table is numbered by its row; the name lookups (lookup.h)
// turn a name into that number.
#pragma once

#include <cstdint>

// Attack types: a weapon's value 3 or a mobile's own attack.
struct ATTACK_TYPE {
    const char* name;   // English
    const char* noun;   // Russian, declinable ("stem|endings")
    int damage_kind;    // -1 for "none" (bash), 23 for "reply"
    bool natural;       // works while held bare-handed
    int gender;         // of the noun: 0 neuter, 1 masculine, 2 feminine
};
constexpr int ATTACK_TYPE_COUNT = 44;
extern const ATTACK_TYPE attack_table[ATTACK_TYPE_COUNT];

// Weapon classes: a weapon's value 0.
struct WEAPON_CLASS_TYPE {
    const char* name;        // English
    const char* rus_name;
    int default_vnum;        // the starting weapon of the class; 0 for none
    int* skill;              // the governing skill (skills.h); null for none
    double backstab_factor;
};
constexpr int WEAPON_CLASS_COUNT = 13;
// The classes the blows, the fighting skills and the class powers treat
// apart.
constexpr int WEAPON_CLASS_EXOTIC = 0;
constexpr int WEAPON_CLASS_SWORD = 1;
constexpr int WEAPON_CLASS_DAGGER = 2;
constexpr int WEAPON_CLASS_SPEAR = 3;
constexpr int WEAPON_CLASS_MACE = 4;
constexpr int WEAPON_CLASS_AXE = 5;
constexpr int WEAPON_CLASS_FLAIL = 6;
constexpr int WEAPON_CLASS_WHIP = 7;
constexpr int WEAPON_CLASS_POLEARM = 8;
constexpr int WEAPON_CLASS_BOW = 9;
constexpr int WEAPON_CLASS_STAFF = 10;
constexpr int WEAPON_CLASS_SHIELD = 11;
constexpr int WEAPON_CLASS_SABRE = 12;
extern const WEAPON_CLASS_TYPE weapon_class_info[WEAPON_CLASS_COUNT];

// Classes, by CharClass (skills.h).
struct CLASS_TYPE {
    const char* name;          // English
    const char* who_name;      // "Mag"
    const char* rus_name;
    const char* rus_who_name;  // "Маг"
    int prime_stat;            // 0 strength, 1 intelligence, 2 wisdom, 3 dexterity
    int object_vnum;
    int guild_rooms[2];
    int hp_percent;
    int mana_percent;
    int* basics_group;         // group-number variables (skills.h)
    int* default_group;
    int flags;                 // CLASS_CASTER
};
constexpr int CLASS_COUNT = 4;
constexpr int CLASS_CASTER = 0x1;
constexpr int CLASS_NOT_FOR_NEW = 0x2; // not offered to new characters
extern const CLASS_TYPE class_table[CLASS_COUNT];

// Superclasses, in the order their marks are looked for.
struct SUPERCLASS_TYPE {
    const char* tag;            // one letter: "K"
    const char* name;           // English
    const char* rus_name[2];    // the title a member bears: masculine, feminine
    const char* rus_guild;      // plural genitive: "Рыцарей"
    int base_class;             // CharClass
    int64_t marker;             // the character's act bit; the skill rows' high marker moved up 32 bits
    int64_t mobile_class_bits;  // of the base class, in the skill flags
    int64_t skill_flags;        // added to its skills (the alignment bits count)
    int trial_room;             // the labyrinth room whose reaching gives it
    int flags;                  // SUPERCLASS_FULL_REFUND
};
// Leaving the guild gives back the whole price of its skills, not half.
constexpr int SUPERCLASS_FULL_REFUND = 0x2000000;
constexpr int SUPERCLASS_COUNT = 7;
extern const SUPERCLASS_TYPE superclass_table[SUPERCLASS_COUNT];

// Directions, by exit slot: north, east, south, west, up, down.
constexpr int DIRECTION_COUNT = 6;
extern const char* const direction_names[DIRECTION_COUNT];
extern const char* const direction_names_ru[DIRECTION_COUNT];
// "на север": where one leaves to; "с юга": the side one arrives from.
extern const char* const direction_departures[DIRECTION_COUNT];
extern const char* const direction_arrivals[DIRECTION_COUNT];

// Liquids of drink containers and fountains (value 2).
struct LIQUID_TYPE {
    const char* name;     // English
    const char* colour;   // English
    const char* rus_name; // declinable
    int drunk;
    int full;
    int thirst;
    int hunger;
    int serving;          // one swallow of a medium-sized character
    int alchemy_base;     // an elixir's first properties and pattern; 0 for water and alchemy's own
};
constexpr int LIQUID_COUNT = 38;
extern const LIQUID_TYPE liquid_table[LIQUID_COUNT];

// Penalty kinds: the row is the kind.
struct PENALTY_TYPE {
    const char* name;
    const char* imposed;  // told when imposed
    const char* lifted;   // told when lifted
};
constexpr int PENALTY_COUNT = 13;
constexpr int PENALTY_NOEMOTE = 2;
constexpr int PENALTY_NOTELL = 3;
constexpr int PENALTY_DENY = 4;
constexpr int PENALTY_FREEZE = 5;
constexpr int PENALTY_PRISON = 6;
constexpr int PENALTY_NONOTE = 7;
constexpr int PENALTY_NOIDEA = 8;
constexpr int PENALTY_NOPOEM = 9;
constexpr int PENALTY_NOBUG = 10;
constexpr int PENALTY_NOSAY = 12;
extern const PENALTY_TYPE penalty_table[PENALTY_COUNT];

// The name immortals see and type for a value slot (0..4) of an item type;
// "v0".."v4" where the slot means nothing to the type, "" outside 0..4.
const char* item_value_name(int item_type, int slot);
