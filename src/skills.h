// The skill table and the skill groups, the skill-number variables, the
// damage tuning file, class and superclass questions about skills, and the
// mobile behaviours.
#pragma once

#include <cstdint>

#include "mem.h"
#include "spells.h"

struct CHAR_DATA;

// One row of the skill table. Rows omit the fields they leave at these
// defaults; skill_rows.inc holds rows 1..415 in number order.
struct SKILL_ENTRY {
    const char* name = nullptr;        // English, lower case; null ends the named rows
    const char* rus_name = "";         // Russian
    const char* declined = "";         // "english|stem|e1|e2|e3|e4|e5|e6 rest": both names as a case pattern ($l)
    const char* description = "";      // one sentence for showskill
    int levels[4] = {103, 103, 103, 103}; // mage, cleric, thief, warrior; 103 never
    int ratings[4] = {-1, -1, -1, -1};    // price and difficulty; RATING_* below
    int* number = nullptr;             // the skill-number variable boot sets to the row's number
    uint64_t flags = 0;                // low flag word (SKILL_* below)
    uint64_t high_flags = 0;           // high flag word (superclass markers, SKILL_SILENT, SKILL_SPENT_BY_USE)
    const CastFunctor* spell = &NullSpell::object; // spell rows name their class's object
    int target = 0;                    // TAR_* below
    int min_position = 8;              // 4, 5, 7 (fighting) or 8 (standing)
    int min_mana = 0;
    int beats = 0;                     // lag in pulses
    int gender = 0;                    // of the Russian name and the noun: 0 neuter, 1 masc., 2 fem., 3 plural
    const char* noun = "";             // damage noun as a case pattern without the English part; "" no damage
    const char* wear_off = "";         // to the character when the affect ends
    const char* wear_off_room = "";    // to the others in the room (act codes)
    const char* obj_wear_off = "";     // when the affect ends on an object
    int alchemy_energy = 0;            // set from the alchemy file
    int illusion_resistance = 0;       // <0 illusions always resist; N>0 not from a "fancy" of level N
    int damage_kind = 0;               // 0..21 (DAM_* of the damage-kind table)
    const char* short_name = "";       // English label of the affect table
    const char* rus_short_name = "";   // Russian label of the affect table
    uint64_t ability_bits = 0;         // mobile offence bits that stand for the skill
    double tuning[4] = {1.0, 1.0, 1.0, 1.0}; // TUNING_* below; from gsn.txt, never in the data
    int duration = 0;                  // base duration of the affect; 0 none
    int prompt_bits = 0;               // PROMPT_* below: where the prompt lists the skill's affects
};

// A skill group. The first fields mean what they mean in SKILL_ENTRY;
// levels: 0 open to the class, -1 not (superclass groups: 40 in the first
// column); ratings: the price, -1 not for the class, PRICE_SUM.
struct SKILL_GROUP_ENTRY {
    const char* name = nullptr;
    const char* rus_name = "";
    const char* declined = "";
    const char* description = "";
    int levels[4] = {-1, -1, -1, -1};
    int ratings[4] = {-1, -1, -1, -1};
    int* number = nullptr;             // &gsn_group_...
    uint64_t flags = 0;
    uint64_t high_flags = 0;
    const int* members[100] = {};      // &gsn_... or &gsn_group_..., ended by a null slot
};

// Ratings.
constexpr int RATING_NOT_FOR_CLASS = -1;
constexpr int RATING_NOBODY = -2;       // nobody can learn it (an affect-only row)
constexpr int RATING_NOT_A_SKILL = -3;  // row 0
constexpr int PRICE_SUM = -4;           // a group's price is its members' sum, computed at boot
constexpr int LEVEL_NEVER = 103;

// Low flag word.
constexpr uint64_t SKILL_NOT_FOR_MOBILES = 0x1;
constexpr uint64_t SKILL_BREATH = 0x4;          // mobiles only through a breath behaviour
constexpr uint64_t SKILL_FORBIDDEN = 0x10;      // forbidden for now by the immortals
constexpr uint64_t SKILL_NOT_EVIL = 0x20;       // alignment below -349
constexpr uint64_t SKILL_NOT_NEUTRAL = 0x40;    // alignment -349..349
constexpr uint64_t SKILL_NOT_GOOD = 0x80;       // alignment above 349
constexpr uint64_t SKILL_ALIGNMENT_BITS = 0xe0;
constexpr uint64_t SKILL_CANCELLABLE = 0x100;   // "cancellation" removes its affect
constexpr uint64_t SKILL_PARALYSED = 0x200;     // three quarters while paralysed
constexpr uint64_t SKILL_JUDGE = 0x400;         // mobiles only through a behaviour (level + 50)
constexpr uint64_t SKILL_SPELL = 0x800;
constexpr uint64_t SKILL_SUPERCLASS = 0x1000;   // set at boot
constexpr uint64_t SKILL_DISTANT = 0x2000;      // may be cast at a distance
constexpr uint64_t SKILL_DISTANT_DIRECTION = 0x4000; // the distant victim sees where it came from
constexpr uint64_t SKILL_NO_GAIN = 0x8000;      // only as part of a group
constexpr uint64_t SKILL_CLERIC_MOBILE = 0x10000;
constexpr uint64_t SKILL_MAGE_MOBILE = 0x20000;
constexpr uint64_t SKILL_THIEF_MOBILE = 0x40000;
constexpr uint64_t SKILL_WARRIOR_MOBILE = 0x80000;
constexpr uint64_t SKILL_MOBILE_CLASS_BITS = 0xf0000;
constexpr uint64_t SKILL_NO_WAKE = 0x100000;    // its damage does not wake a sleeper
constexpr uint64_t SKILL_HARMFUL = 0x200000;    // "accept pain" may take the effect on
constexpr uint64_t SKILL_COMBAT_SPECIAL = 0x400000;
constexpr uint64_t SKILL_NOT_IN_TRANSFUSION = 0x800000;
constexpr uint64_t SKILL_SHIELD_REFLECTS = 0x1000000;   // "mirror"
constexpr uint64_t SKILL_WEAPON_REFLECTS = 0x2000000;   // "crossed blades"
constexpr uint64_t SKILL_GROUND_FIGHTING = 0x4000000;   // not dazed while lying knocked down
constexpr uint64_t SKILL_PRICE_SUMMED = 0x8000000;      // set at boot on PRICE_SUM groups
constexpr uint64_t SKILL_HALVED_COST = 0x10000000;      // mana and lag halved by the matching skill
constexpr uint64_t SKILL_FORM_ONLY = 0x20000000;        // lycanthropes only in an animal form
constexpr uint64_t SKILL_LISTING_MARK = 0x40000000;     // scratch mark of the group price listing
constexpr uint64_t SKILL_CENTAUR = 0x80000000;          // centaurs have it by nature
// High flag word.
constexpr uint64_t SKILL_SILENT = 0x1;                  // cast without mumbled words
constexpr uint64_t SKILL_NECROMANCER = 0x4;
constexpr uint64_t SKILL_PALADIN = 0x8;
constexpr uint64_t SKILL_KNIGHT = 0x10;
constexpr uint64_t SKILL_WIZARD = 0x20;
constexpr uint64_t SKILL_NINJA = 0x40;
constexpr uint64_t SKILL_DRUID = 0x80;
constexpr uint64_t SKILL_LYCANTHROPE = 0x100;
constexpr uint64_t SKILL_SUPERCLASS_MARKERS = 0x1fc;
constexpr uint64_t SKILL_SPENT_BY_USE = 0x200;          // kept below the character's level

// Target flags.
constexpr int TAR_ATTACK = 0x1;
constexpr int TAR_DEFENSIVE = 0x2;
constexpr int TAR_DUAL = 0x4;
constexpr int TAR_CHAR = 0x8;
constexpr int TAR_OBJ = 0x10;
constexpr int TAR_SELF = 0x20;
constexpr int TAR_AREA = 0x40;
constexpr int TAR_OBJ_WORN = 0x80;
constexpr int TAR_OBJ_INVENTORY = 0x100;
constexpr int TAR_OBJ_ROOM = 0x200;
constexpr int TAR_TEXT = 0x400;
constexpr int TAR_OBJ_INVENTORY2 = 0x1000;
constexpr int TAR_TEXT2 = 0x2000;
constexpr int TAR_OBJ_PLACES = TAR_OBJ_WORN | TAR_OBJ_INVENTORY | TAR_OBJ_ROOM | TAR_OBJ_INVENTORY2;

// The tuning factors of a row, in the row's order (gsn.txt gives each pair
// level 40 first).
constexpr int TUNING_101 = 0;
constexpr int TUNING_40 = 1;
constexpr int TUNING_SUPER_101 = 2;
constexpr int TUNING_SUPER_40 = 3;

// Rows 0..417: 0 "reserved", 1..415 the skills, 416 an unnamed end row and
// 417 all zero. Tests may change rows while a SkillTableSnapshot lives.
extern SKILL_ENTRY skill_table[MAX_SKILL];
// A number that names a row of the table (row 0 is no skill).
inline bool valid_skill(int skill) { return skill > 0 && skill < MAX_SKILL; }
// Row k is group -k: 0 "reserved", 1..57 the groups, 58..71 empty.
constexpr int SKILL_GROUP_COUNT = 72;
extern SKILL_GROUP_ENTRY skill_group_table[SKILL_GROUP_COUNT];

// Skill-number variables: 0 until init_skill_table, then the row's number
// (groups: the negated row).
inline int gsn_acid_blast, gsn_armor, gsn_bless, gsn_blindness, gsn_burning_hands, gsn_call_lightning, gsn_calm,
    gsn_cancellation, gsn_cause_critical, gsn_cause_light, gsn_cause_serious, gsn_harm, gsn_chain_lightning,
    gsn_charm_person, gsn_chill_touch, gsn_colour_spray, gsn_continual_light, gsn_control_weather, gsn_create_food,
    gsn_create_rose, gsn_create_spring, gsn_create_water, gsn_cure_blindness, gsn_cure_critical, gsn_cure_disease,
    gsn_cure_light, gsn_cure_poison, gsn_cure_serious, gsn_curse, gsn_demonfire, gsn_detect_evil, gsn_detect_good,
    gsn_detect_hidden, gsn_detect_invis, gsn_detect_magic, gsn_detect_poison, gsn_dispel_magic, gsn_dispel_evil,
    gsn_dispel_good, gsn_dust_devil, gsn_earthquake, gsn_enchant_armor, gsn_enchant_weapon, gsn_energy_drain,
    gsn_faerie_fire, gsn_faerie_fog, gsn_farsight, gsn_fireball, gsn_fireproof, gsn_flamestrike, gsn_fly,
    gsn_floating_disc, gsn_frenzy, gsn_gate, gsn_giant_strength, gsn_group_recall, gsn_haste, gsn_heal,
    gsn_heat_metal, gsn_holy_word, gsn_identify, gsn_infravision, gsn_invisibility, gsn_know_alignment,
    gsn_lightning_bolt, gsn_locate_object, gsn_magic_cloud, gsn_magic_missile, gsn_mass_healing, gsn_mass_invis,
    gsn_nexus, gsn_pass_door, gsn_plague, gsn_poison, gsn_portal, gsn_protection_evil, gsn_protection_good,
    gsn_protection_shield, gsn_ray_of_truth, gsn_recharge, gsn_refresh, gsn_remove_curse, gsn_remove_splinters,
    gsn_sanctuary, gsn_send, gsn_shield, gsn_shocking_grasp, gsn_sleep, gsn_slow, gsn_stone_skin, gsn_summon,
    gsn_teleport, gsn_ventriloquate, gsn_weaken, gsn_word_of_recall, gsn_acid_breath, gsn_gas_breath,
    gsn_fire_breath, gsn_frost_breath, gsn_lightning_breath, gsn_axe, gsn_dagger, gsn_flail, gsn_mace, gsn_polearm,
    gsn_spear, gsn_sword, gsn_whip, gsn_shield_block, gsn_backstab, gsn_bash, gsn_berserk, gsn_dirt_kicking,
    gsn_disarm, gsn_dodge, gsn_enhanced_damage, gsn_envenom, gsn_hand_to_hand, gsn_kick, gsn_parry, gsn_rescue,
    gsn_trip, gsn_second_attack, gsn_second_weapon, gsn_third_attack, gsn_fast_healing, gsn_haggle, gsn_hide,
    gsn_lore, gsn_meditation, gsn_observation, gsn_peek, gsn_pick_lock, gsn_sneak, gsn_steal, gsn_literacy,
    gsn_staves, gsn_wands, gsn_recall, gsn_mining, gsn_building, gsn_carpentry, gsn_blacksmith, gsn_jewelry,
    gsn_runes, gsn_riding, gsn_mounted_fighting, gsn_mounted_casting, gsn_weapon_voice, gsn_repair, gsn_dual_weapon,
    gsn_fencing, gsn_circular_defence, gsn_mirror, gsn_hard_hand, gsn_endurance, gsn_catchlight, gsn_circle_attack,
    gsn_circle_trip, gsn_dive, gsn_thunder_strike, gsn_sting_stab, gsn_deadly_blow, gsn_strange_attack,
    gsn_savage_hit, gsn_noose, gsn_crossed_blades, gsn_area_attack, gsn_crush, gsn_charge, gsn_target,
    gsn_shield_hit, gsn_slam, gsn_concentration, gsn_whisper, gsn_mana_spring, gsn_mana_transfusion,
    gsn_fire_resistance, gsn_water_resistance, gsn_air_resistance, gsn_earth_resistance, gsn_razors, gsn_fancy,
    gsn_violent_sun, gsn_burning_grounds, gsn_whirlpool, gsn_thunderstorm, gsn_ice_spears, gsn_freezing,
    gsn_petrifaction, gsn_geyser, gsn_hole, gsn_tornado, gsn_far_casting, gsn_gray_walls, gsn_power_of_elements,
    gsn_throwing, gsn_double_throw, gsn_bow, gsn_bowmaster, gsn_throwmaster, gsn_double_arrow, gsn_weapon_trap,
    gsn_rider_trap, gsn_detect_trap, gsn_disarm_trap, gsn_blackjack, gsn_vorpal_blade, gsn_vorpal_throw,
    gsn_vorpal_shoot, gsn_track, gsn_hare_track, gsn_masquerade, gsn_dan_shu, gsn_blind_fighting, gsn_flee_jump,
    gsn_fade, gsn_eagle_eye, gsn_identify_monster, gsn_know_abilities, gsn_face_to_face, gsn_dark_vision, gsn_scent,
    gsn_make_vorpal, gsn_release_blackjack, gsn_release_breath, gsn_release_calm, gsn_release_charm,
    gsn_release_chill, gsn_release_dirt, gsn_release_faerie, gsn_release_fancy, gsn_release_freezing,
    gsn_release_petrifaction, gsn_release_sex, gsn_release_slow, gsn_release_vorpal, gsn_release_weaken,
    gsn_release_agrimony, gsn_release_plants, gsn_crystal_mind, gsn_detect_necromancy, gsn_detect_exorcist,
    gsn_holy_water, gsn_oasis, gsn_silver_slivers, gsn_prayer_jalinne, gsn_prayer_norhat, gsn_prayer_otini,
    gsn_punishment, gsn_crusader_strike, gsn_fist_of_justice, gsn_holy_rage, gsn_judgment, gsn_astrology,
    gsn_alchemy, gsn_divided_health, gsn_faerie_sparks, gsn_purify, gsn_great_bless, gsn_holylight, gsn_accept_pain,
    gsn_beacon, gsn_hop, gsn_exorcism, gsn_healer, gsn_tranquility, gsn_turn_undead, gsn_raise, gsn_morph_skeleton,
    gsn_morph_zombie, gsn_morph_ghost, gsn_morph_ghoul, gsn_morph_spirit, gsn_morph_ghast, gsn_morph_wraith,
    gsn_morph_mummy, gsn_morph_vampire, gsn_morph_lich, gsn_obedience, gsn_convoke, gsn_appearance, gsn_dead_eye,
    gsn_steal_name, gsn_resurrect, gsn_necro_contagion, gsn_upas, gsn_spiritism, gsn_mana_drain, gsn_vampiric,
    gsn_retain, gsn_fresh_blood, gsn_voodoo, gsn_doll, gsn_smell_of_dead, gsn_ashes, gsn_bloody_sacrifice,
    gsn_installation, gsn_absorption, gsn_consume, gsn_mind_contact, gsn_vast_contact, gsn_far_contact,
    gsn_skin_transformation, gsn_claws_transformation, gsn_awake_transformation, gsn_fast_transformation,
    gsn_battle_transformation, gsn_gland_transformation, gsn_hallucinations, gsn_flicker, gsn_false_wounds,
    gsn_false_affects, gsn_ephemerality, gsn_double, gsn_hologram, gsn_basilisk, gsn_bat, gsn_bear, gsn_cat,
    gsn_chimera, gsn_dragon, gsn_eagle, gsn_hornet, gsn_hydra, gsn_manticore, gsn_mastodon, gsn_owl, gsn_panther,
    gsn_pegasus, gsn_phoenix, gsn_shark, gsn_spider, gsn_skate, gsn_skunk, gsn_sphinx, gsn_turtle, gsn_unicorn,
    gsn_viper, gsn_wolf, gsn_wyvern, gsn_hamster, gsn_swoop, gsn_flight, gsn_web, gsn_venom_bite, gsn_gaze,
    gsn_dragon_breath, gsn_shell, gsn_splash, gsn_acid_spit, gsn_vampire_bite, gsn_scratch_out, gsn_peck_out,
    gsn_thorn_shower, gsn_cold_blast, gsn_scorpion_sting, gsn_flaming_peck, gsn_wing_gust, gsn_shocking_embrace,
    gsn_miraculous_horn, gsn_tear, gsn_bite_throat, gsn_memorization, gsn_mnemonic_trance, gsn_energy_trance,
    gsn_tame, gsn_anesthesia, gsn_wild_fusion, gsn_toxic_thorns, gsn_splinter_thorns, gsn_sharp_thorns,
    gsn_hard_thorns, gsn_strong_thorns, gsn_midges, gsn_beastspite, gsn_entangles, gsn_agrimony, gsn_tiredness,
    gsn_pollen, gsn_caustic_juice, gsn_bark, gsn_forester_eye, gsn_spirit_of_forest, gsn_gather, gsn_forester,
    gsn_nettle, gsn_enchant_item, gsn_bonus, gsn_vorpal_weaken, gsn_vorpal_slow, gsn_splinters, gsn_guarding,
    gsn_hunt, gsn_judgment_affect, gsn_change_sex, gsn_headache, gsn_word_of_transportation, gsn_general_purpose,
    gsn_high_explosive, gsn_swim, gsn_tail, gsn_regeneration, gsn_fear, gsn_health_mantle, gsn_crucify,
    gsn_scripting, gsn_minute_meteors, gsn_direct_sound, gsn_blizzard, gsn_holy_touch, gsn_unholy_touch,
    gsn_mental_storm, gsn_prophecy, gsn_hurricane;
inline int gsn_group_zur_basics, gsn_group_mage_basics, gsn_group_cleric_basics, gsn_group_thief_basics,
    gsn_group_warrior_basics, gsn_group_mage_default, gsn_group_cleric_default, gsn_group_thief_default,
    gsn_group_warrior_default, gsn_group_weaponsmaster, gsn_group_other_skills, gsn_group_attack,
    gsn_group_beguiling, gsn_group_benedictions, gsn_group_combat, gsn_group_creation, gsn_group_curative,
    gsn_group_detection, gsn_group_draconian, gsn_group_enchantment, gsn_group_enhancement, gsn_group_harmful,
    gsn_group_healing, gsn_group_illusions, gsn_group_maledictions, gsn_group_protective, gsn_group_transportation,
    gsn_group_weather, gsn_group_arcane, gsn_group_sorcery, gsn_group_cognitive, gsn_group_horseman,
    gsn_group_craftsman, gsn_group_resistance, gsn_group_elemental, gsn_group_blademaster, gsn_group_traps,
    gsn_group_releasing, gsn_group_prayers, gsn_group_soul, gsn_group_raising, gsn_group_transformations,
    gsn_group_forms, gsn_group_visions, gsn_group_abilities, gsn_group_hits, gsn_group_trances, gsn_group_thorns,
    gsn_group_battle_botanist, gsn_group_knight, gsn_group_wizard, gsn_group_ninja, gsn_group_paladin,
    gsn_group_necromancer, gsn_group_druid, gsn_group_lycanthrope, gsn_group_all;

// The damage tuning file, in the working directory.
constexpr const char* SKILL_TUNING_FILE = "gsn.txt";
// Numbers the rows and groups, reads the damage tuning from tuning_file,
// completes the superclass rows and the summed prices, and checks the
// groups. Any fault ends the process with its message. Works on the tables
// given (tests pass small ones); the no-argument form is the boot's, on the
// real tables and gsn.txt of the working directory.
void init_skill_table(SKILL_ENTRY* rows, int row_count, SKILL_GROUP_ENTRY* groups, int group_count,
                      const char* tuning_file);
void init_skill_table();
// The price of a skill (number > 0) or group (number < 0) in one rating
// column; PRICE_SUM adds up the members. Any other rating is fatal.
int group_price_sum(int number, int column);
int group_price_sum(const SKILL_ENTRY* rows, const SKILL_GROUP_ENTRY* groups, int number, int column);
// Writes the factors that differ from 1 to the tuning file (gsn.txt at
// shutdown); false, with a warning logged, when the file cannot be written.
bool save_skill_tuning(const SKILL_ENTRY* rows, int row_count, const char* tuning_file);
void save_skill_tuning();
// The damage after the row's tuning for an attacker of that level (any
// positive damage stays at least 1); the
// superclass pair while a special attack, vorpal blow or elemental effect
// is under way.
int tuned_damage(int sn, int damage, int level, bool superclass_effects);
// The factor F40 + (F101 - F40) x (level - 40) / 61.
double tuning_factor(double f40, double f101, int level);
// The skill of the English name, compared whole and without regard to
// case; 0 when there is none. Files name skills so, since numbers change
// with the table.
int skill_number(const char* english);

// The row's label in the affect table in the language; "" outside the
// table.
const char* skill_short_name(int sn, bool russian);

// Prompt bits of a row: its affects are listed by the prompt's affect code,
// and by its fading-affect code while they run out.
constexpr int PROMPT_AFFECTS = 0x1;
constexpr int PROMPT_FADING = 0x2;
// The row's prompt bits; 0 outside the table.
int skill_prompt_bits(int sn);

// Classes (the columns of the level array).
enum CharClass { CLASS_NONE = -1, CLASS_MAGE = 0, CLASS_CLERIC = 1, CLASS_THIEF = 2, CLASS_WARRIOR = 3 };
// A player's main class; CLASS_NONE when unset.
int player_class(CHAR_DATA* ch);
void set_player_class(CHAR_DATA* ch, int char_class);

// The level from which the character may use the skill: the first column
// for a superclass skill, 1 for a skill of its race, else the class value
// of the level columns (learning.cpp).
int skill_level_for(CHAR_DATA* ch, int sn);
// Whether the row's restriction flags admit the character now: superclass,
// alignment, transfusion and animal form (learning.cpp).
bool skill_allowed_for(CHAR_DATA* ch, uint64_t flags, uint64_t high_flags);
// Whether the statistic is the prime one of one of the character's classes
// (a player's main or earlier ones): mage intelligence, cleric wisdom,
// thief dexterity, warrior strength.
bool is_prime_stat(CHAR_DATA* ch, int stat);

// The skill of a shape-shifted player's natural weapon: its form's own;
// hand to hand for anyone else.
int form_first_skill(CHAR_DATA* ch);


// Keeps a copy of both tables; puts them back when it goes. For tests that
// change rows.
class SkillTableSnapshot {
public:
    SkillTableSnapshot();
    ~SkillTableSnapshot();
    SkillTableSnapshot(const SkillTableSnapshot&) = delete;
    SkillTableSnapshot& operator=(const SkillTableSnapshot&) = delete;

private:
    SKILL_ENTRY* saved_;
    SKILL_GROUP_ENTRY* saved_groups_;
};
