// The skill table as the world model reads it, the skill-number variables,
// class and superclass questions about skills, and the mobile behaviours.
//
// This table carries the names of every row and the levels and flags of the
// rows the world model's rules name; the combat and magic components replace
// it with the full table (prices, targets, messages, spell objects).
#pragma once

#include <cstdint>

#include "mem.h"

struct CHAR_DATA;

struct SKILL_ENTRY {
    const char* name;     // English, lower case; null ends the named rows
    const char* rus_name; // Russian
    int levels[4];        // per class: mage, cleric, thief, warrior; 103 never
    uint64_t flags;       // the low flag word (SKILL_* below)
    uint64_t ability_bits; // mobile offensive-behaviour bits that grant the skill
    uint64_t superclass_mask; // the high flag word (superclass markers, SKILL_SPENT_BY_USE)
};

// Low flag word.
constexpr uint64_t SKILL_NOT_FOR_MOBILES = 0x1;
constexpr uint64_t SKILL_BREATH = 0x4;          // mobiles only through a breath behaviour
constexpr uint64_t SKILL_NOT_EVIL = 0x20;       // alignment below -349
constexpr uint64_t SKILL_NOT_NEUTRAL = 0x40;    // alignment -349..349
constexpr uint64_t SKILL_NOT_GOOD = 0x80;       // alignment above 349
constexpr uint64_t SKILL_PARALYSED = 0x200;     // three quarters while paralysed
constexpr uint64_t SKILL_JUDGE = 0x400;         // mobiles only through the judge behaviour
constexpr uint64_t SKILL_SPELL = 0x800;
constexpr uint64_t SKILL_SUPERCLASS = 0x1000;
constexpr uint64_t SKILL_CLERIC_MOBILE = 0x10000;
constexpr uint64_t SKILL_MAGE_MOBILE = 0x20000;
constexpr uint64_t SKILL_THIEF_MOBILE = 0x40000;
constexpr uint64_t SKILL_WARRIOR_MOBILE = 0x80000;
constexpr uint64_t SKILL_GROUND_FIGHTING = 0x4000000; // not dazed while lying knocked down
// High flag word.
constexpr uint64_t SKILL_SPENT_BY_USE = 0x200; // kept below the character's level
constexpr uint64_t SKILL_SUPERCLASS_MARKERS = 0x1fc;

// Rows 0..417; row 0 is "reserved". Tests may change rows while a
// SkillTableSnapshot lives.
extern SKILL_ENTRY skill_table[MAX_SKILL];

// Skill-number variables, bound to their rows by English name.
extern int gsn_acid_blast, gsn_armor, gsn_charm_person, gsn_cure_critical, gsn_cure_light, gsn_cure_serious,
    gsn_fancy, gsn_heal, gsn_magic_cloud, gsn_mass_healing, gsn_weaken, gsn_blizzard;
extern int gsn_acid_breath, gsn_gas_breath, gsn_fire_breath, gsn_frost_breath, gsn_lightning_breath;
extern int gsn_axe, gsn_dagger, gsn_flail, gsn_mace, gsn_polearm, gsn_spear, gsn_sword, gsn_whip;
extern int gsn_shield_block, gsn_backstab, gsn_bash, gsn_hand_to_hand, gsn_kick, gsn_rescue, gsn_second_attack,
    gsn_third_attack, gsn_hide, gsn_pick_lock, gsn_sneak, gsn_steal, gsn_recall;
extern int gsn_building, gsn_carpentry, gsn_blacksmith, gsn_jewelry;
extern int gsn_hard_hand, gsn_charge, gsn_shield_hit, gsn_throwing, gsn_bow, gsn_track, gsn_prayer_norhat,
    gsn_prayer_otini, gsn_swoop;
extern int gsn_runes, gsn_berserk, gsn_frenzy, gsn_calm, gsn_giant_strength, gsn_haste, gsn_slow, gsn_poison,
    gsn_plague, gsn_upas, gsn_necro_contagion, gsn_mana_spring, gsn_bonus, gsn_curse, gsn_bless, gsn_invisibility,
    gsn_fireproof, gsn_enchant_item, gsn_scripting, gsn_weapon_voice, gsn_make_vorpal, gsn_vampiric, gsn_razors;
extern int gsn_fast_healing, gsn_meditation;

// Binds every skill-number variable to the row of its name (0 when the name
// is gone). Call again after renaming rows.
void bind_skill_numbers();
// Binds them unless that was done (at start-up, or by the first lookup).
void ensure_skill_numbers();
// The skill of the English name, compared whole and without regard to
// case; 0 when there is none. Files name skills so, since numbers change
// with the table.
int skill_number(const char* english);

// Classes (the columns of the level array).
enum CharClass { CLASS_NONE = -1, CLASS_MAGE = 0, CLASS_CLERIC = 1, CLASS_THIEF = 2, CLASS_WARRIOR = 3 };
// A player's main class; CLASS_NONE when unset.
int player_class(CHAR_DATA* ch);
void set_player_class(CHAR_DATA* ch, int char_class);

// The level from which the character may use the skill: the first column
// for a superclass skill, else the column of its class (the lowest column
// when its class is unknown).
int skill_level_for(CHAR_DATA* ch, int sn);
// Whether the skill's restriction flags admit the character (alignment).
bool skill_allowed_for(CHAR_DATA* ch, uint64_t flags, uint64_t superclass_mask);
// Whether the statistic is the prime one of the character's class: mage
// intelligence, cleric wisdom, thief dexterity, warrior strength.
bool is_prime_stat(CHAR_DATA* ch, int stat);

// The first skill of a shape-shifted player's form; hand to hand until forms
// carry their skill lists.
int form_first_skill(CHAR_DATA* ch);

// Mobile behaviours, one bit each of MOB_INDEX_DATA::features.
constexpr int64_t FEATURE_thief = 0x1;
constexpr int64_t FEATURE_breath_any = 0x2;
constexpr int64_t FEATURE_breath_acid = 0x4;
constexpr int64_t FEATURE_breath_fire = 0x8;
constexpr int64_t FEATURE_breath_frost = 0x10;
constexpr int64_t FEATURE_breath_gas = 0x20;
constexpr int64_t FEATURE_breath_lightning = 0x40;
constexpr int64_t FEATURE_cast_adept = 0x80;
constexpr int64_t FEATURE_cast_cleric = 0x100;
constexpr int64_t FEATURE_cast_judge = 0x200;
constexpr int64_t FEATURE_cast_mage = 0x400;
constexpr int64_t FEATURE_cast_undead = 0x800;
constexpr int64_t FEATURE_executioner = 0x1000;
constexpr int64_t FEATURE_questmaster = 0x2000;

// Whether a mobile's prototype has the behaviour; players never do.
bool has_feature(CHAR_DATA* ch, int64_t feature);
// The first mobile in ch's room with the behaviour that is not an undead
// servant. Tells ch and gives null when that one is fighting or there is
// none.
CHAR_DATA* find_feature_mobile(CHAR_DATA* ch, int64_t feature);

// Keeps a copy of the whole skill table; puts it back and rebinds the skill
// numbers when it goes. For tests that change rows.
class SkillTableSnapshot {
public:
    SkillTableSnapshot();
    ~SkillTableSnapshot();
    SkillTableSnapshot(const SkillTableSnapshot&) = delete;
    SkillTableSnapshot& operator=(const SkillTableSnapshot&) = delete;

private:
    SKILL_ENTRY* saved_;
};
