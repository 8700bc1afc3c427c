#include "skills.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "spells.h"
#include "strutil.h"
#include "tables.h"

#include "act.h"
#include "comm.h"
#include "lookup.h"
#include "mem.h"
#include "util.h"

// Rows by skill number.
SKILL_ENTRY skill_table[MAX_SKILL] = {
    /* 0 */ {.name = "reserved", .rus_name = "reserved", .declined = "reserved", .ratings = {-3, -3, -3, -3}},
#include "skill_rows.inc"
    /* 416 */ {.rus_name = nullptr, .declined = nullptr, .description = nullptr, .ratings = {-3, -3, -3, -3}},
    /* 417 */
    {.rus_name = nullptr, .declined = nullptr, .description = nullptr, .levels = {}, .ratings = {},
     .min_position = 0, .noun = nullptr, .wear_off = nullptr, .wear_off_room = nullptr, .obj_wear_off = nullptr,
     .short_name = nullptr, .rus_short_name = nullptr, .tuning = {}},
};

// Row k is group -k; rows 58..71 stay empty.
SKILL_GROUP_ENTRY skill_group_table[SKILL_GROUP_COUNT] = {
    /* 0 */ {.name = "reserved", .rus_name = "reserved", .declined = "reserved", .ratings = {-3, -3, -3, -3},
             .flags = SKILL_NO_GAIN},
#include "skill_group_rows.inc"
};

int gsn_acid_blast, gsn_armor, gsn_bless, gsn_blindness, gsn_burning_hands, gsn_call_lightning, gsn_calm,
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
int gsn_group_zur_basics, gsn_group_mage_basics, gsn_group_cleric_basics, gsn_group_thief_basics,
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

namespace {

// The one spell object of every row until the spell family gives each
// spell its own.
NullSpell null_spell;

[[noreturn]] void price_sum_fault(const char* name, int column, uint64_t flags)
{
    char text[256];
    snprintf(text, sizeof text,
             (flags & SKILL_NO_GAIN) ? "SKILL_NO_GAIN skill in PRICE_SUM group. [%s,%d]"
                                     : "Bad skill price in PRICE_SUM group. [%s,%d]",
             name ? name : "", column);
    fatal_exit(text);
}

// Blanks, then one number in the C locale's form whatever the process's
// locale; null when there is none.
const char* read_factor(const char* p, double& value)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* end = p + strlen(p);
    auto [next, error] = std::from_chars(p, end, value);
    return error == std::errc() ? next : nullptr;
}

void read_skill_tuning(SKILL_ENTRY* rows, int row_count, const char* tuning_file)
{
    FILE* file = fopen(tuning_file, "rb");
    if (!file)
        return;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, file)) >= 0) {
        // Only the line end goes; the last line may have none.
        if (length > 0 && line[length - 1] == '\n') {
            line[--length] = '\0';
            if (length > 0 && line[length - 1] == '\r')
                line[--length] = '\0';
        }
        if (!*skip_blanks(line))
            continue;
        double factors[4];
        const char* p = line;
        for (double& factor : factors)
            if (p && !(p = read_factor(p, factor)))
                break;
        if (p)
            p = skip_blanks(p);
        if (p && *p == '.')
            break;
        const int sn = p ? skill_index(rows, row_count, nullptr, p, false) : -1;
        if (sn < 0) {
            free(line);
            fclose(file);
            fatal_exit("Bad skill in gsn.txt");
        }
        rows[sn].tuning[TUNING_40] = factors[0];
        rows[sn].tuning[TUNING_101] = factors[1];
        rows[sn].tuning[TUNING_SUPER_40] = factors[2];
        rows[sn].tuning[TUNING_SUPER_101] = factors[3];
    }
    free(line);
    fclose(file);
}

// A superclass skill: marked for a superclass and for no mobile class.
bool superclass_row(uint64_t flags, uint64_t high_flags)
{
    return (high_flags & SKILL_SUPERCLASS_MARKERS) && !(flags & SKILL_MOBILE_CLASS_BITS);
}

bool holds_directly(const SKILL_GROUP_ENTRY& group, int number)
{
    for (int i = 0; i < 100 && group.members[i]; ++i)
        if (*group.members[i] == number)
            return true;
    return false;
}

void check_members(const SKILL_GROUP_ENTRY* groups, int group_count, const SKILL_GROUP_ENTRY& group)
{
    int count = 0;
    while (count < 100 && group.members[count])
        ++count;
    if (count == 100)
        fatal_exit("Terminator in group not found");
    for (int i = 0; i < count; ++i) {
        const int first = *group.members[i];
        for (int j = i + 1; j < count; ++j) {
            const int second = *group.members[j];
            if (first == second)
                fatal_exit("Double item in group");
            if (first > 0 && second < 0 && -second < group_count && holds_directly(groups[-second], first))
                fatal_exit("Double item in nested group");
        }
    }
}

bool untuned(double factor)
{
    return factor >= 0.999 && factor <= 1.001;
}

// "%lf" in the C locale: six decimals.
void put_factor(std::string& out, double value)
{
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    out.append(text, error == std::errc() ? end : text);
}

} // namespace

int group_price_sum(const SKILL_ENTRY* rows, const SKILL_GROUP_ENTRY* groups, int number, int column)
{
    if (number >= 0) {
        const SKILL_ENTRY& row = rows[number];
        if (row.ratings[column] > 0)
            return row.ratings[column];
        price_sum_fault(row.name, column, row.flags);
    }
    const SKILL_GROUP_ENTRY& group = groups[-number];
    const int rating = group.ratings[column];
    if (rating > 0)
        return rating;
    if (rating != PRICE_SUM)
        price_sum_fault(group.name, column, group.flags);
    int sum = 0;
    for (int i = 0; i < 100 && group.members[i]; ++i)
        sum += group_price_sum(rows, groups, *group.members[i], column);
    return sum;
}

int group_price_sum(int number, int column)
{
    return group_price_sum(skill_table, skill_group_table, number, column);
}

void init_skill_table(SKILL_ENTRY* rows, int row_count, SKILL_GROUP_ENTRY* groups, int group_count,
                      const char* tuning_file)
{
    read_skill_tuning(rows, row_count, tuning_file);

    for (int sn = 0; sn < row_count; ++sn) {
        SKILL_ENTRY& row = rows[sn];
        if (row.number)
            *row.number = sn;
        if (row.name)
            row.spell = &null_spell;
        if (superclass_row(row.flags, row.high_flags)) {
            row.flags |= SKILL_SUPERCLASS;
            const uint64_t both_words = row.flags | (row.high_flags << 32);
            for (const SUPERCLASS_TYPE& superclass : superclass_table)
                if (both_words & uint64_t(superclass.marker))
                    row.flags |= uint64_t(superclass.skill_flags) & SKILL_ALIGNMENT_BITS;
        }
        if ((row.target & TAR_OBJ_PLACES) && !(row.target & TAR_OBJ))
            fatal_exit("TAR_OBJ target flag missed");
    }
    // The paladin's marker must not keep evil knights from their charge.
    for (int sn = 0; sn < row_count; ++sn)
        if (rows[sn].name && !strcmp(rows[sn].name, "charge"))
            rows[sn].flags &= ~SKILL_NOT_EVIL;

    for (int k = 0; k < group_count; ++k) {
        SKILL_GROUP_ENTRY& group = groups[k];
        if (group.number)
            *group.number = -k;
        if (superclass_row(group.flags, group.high_flags))
            group.flags |= SKILL_SUPERCLASS;
    }
    for (int k = 0; k < group_count; ++k) {
        SKILL_GROUP_ENTRY& group = groups[k];
        for (int column = 0; column < 4; ++column) {
            if (group.ratings[column] == PRICE_SUM) {
                group.ratings[column] = group_price_sum(rows, groups, -k, column);
                group.flags |= SKILL_PRICE_SUMMED;
            }
        }
        check_members(groups, group_count, group);
    }
}

void init_skill_table()
{
    init_skill_table(skill_table, MAX_SKILL, skill_group_table, SKILL_GROUP_COUNT, SKILL_TUNING_FILE);
}

bool save_skill_tuning(const SKILL_ENTRY* rows, int row_count, const char* tuning_file)
{
    std::string text;
    for (int sn = 1; sn < row_count && rows[sn].name; ++sn) {
        const double* f = rows[sn].tuning;
        if (std::all_of(f, f + 4, untuned))
            continue;
        for (int slot : {TUNING_40, TUNING_101, TUNING_SUPER_40, TUNING_SUPER_101}) {
            put_factor(text, f[slot]);
            text += ' ';
        }
        text += rows[sn].name;
        text += '\n';
    }
    text += "0 0 0 0 .\n";
    ReplacementFile file(tuning_file);
    FILE* out = file.stream();
    if (!out || fwrite(text.data(), 1, text.size(), out) != text.size() || !file.commit()) {
        log_warning("Save_skill_tuning: cannot write %s: %s.", tuning_file, strerror(file.error() ? file.error() : EIO));
        return false;
    }
    return true;
}

void save_skill_tuning()
{
    save_skill_tuning(skill_table, MAX_SKILL, SKILL_TUNING_FILE);
}

double tuning_factor(double f40, double f101, int level)
{
    return f40 + (f101 - f40) * (level - 40) / 61;
}

int tuned_damage(int sn, int damage, int level, bool superclass_effects)
{
    if (sn < 1 || sn >= MAX_SKILL)
        return damage;
    const double* f = skill_table[sn].tuning;
    const double factor = superclass_effects ? tuning_factor(f[TUNING_SUPER_40], f[TUNING_SUPER_101], level)
                                             : tuning_factor(f[TUNING_40], f[TUNING_101], level);
    if (damage <= 0)
        return damage;
    const int tuned = int(damage * factor + 0.5);
    return std::max(tuned, 1);
}

const char* skill_short_name(int sn, bool russian)
{
    if (sn < 0 || sn >= MAX_SKILL)
        return "";
    const char* name = russian ? skill_table[sn].rus_short_name : skill_table[sn].short_name;
    return name ? name : "";
}

int player_class(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata)
        return CLASS_NONE;
    return ch->pcdata->char_class;
}

void set_player_class(CHAR_DATA* ch, int char_class)
{
    if (!ch || !ch->pcdata)
        return;
    ch->pcdata->char_class = char_class < CLASS_MAGE || char_class > CLASS_WARRIOR ? CLASS_NONE : char_class;
}

int skill_level_for(CHAR_DATA* ch, int sn)
{
    if (sn < 0 || sn >= MAX_SKILL)
        return LEVEL_IMMORTAL + 1;
    const SKILL_ENTRY& row = skill_table[sn];
    if (row.flags & SKILL_SUPERCLASS)
        return row.levels[0];
    int char_class = player_class(ch);
    if (char_class != CLASS_NONE)
        return row.levels[char_class];
    int lowest = row.levels[0];
    for (int level : row.levels)
        if (level < lowest)
            lowest = level;
    return lowest;
}

bool skill_allowed_for(CHAR_DATA* ch, uint64_t flags, uint64_t)
{
    if (!ch)
        return false;
    if (ch->alignment < -349)
        return !(flags & SKILL_NOT_EVIL);
    if (ch->alignment > 349)
        return !(flags & SKILL_NOT_GOOD);
    return !(flags & SKILL_NOT_NEUTRAL);
}

bool is_prime_stat(CHAR_DATA* ch, int stat)
{
    if (!ch)
        return false;
    if (ch->is_npc()) {
        return (stat == STAT_INT && (ch->act & ACT_MAGE)) || (stat == STAT_WIS && (ch->act & ACT_CLERIC)) ||
               (stat == STAT_DEX && (ch->act & ACT_THIEF)) || (stat == STAT_STR && (ch->act & ACT_WARRIOR));
    }
    switch (player_class(ch)) {
    case CLASS_MAGE:
        return stat == STAT_INT;
    case CLASS_CLERIC:
        return stat == STAT_WIS;
    case CLASS_THIEF:
        return stat == STAT_DEX;
    case CLASS_WARRIOR:
        return stat == STAT_STR;
    default:
        return false;
    }
}

int form_first_skill(CHAR_DATA*)
{
    return gsn_hand_to_hand;
}

bool has_feature(CHAR_DATA* ch, int64_t feature)
{
    return ch && ch->is_npc() && ch->prototype && (ch->prototype->features & feature);
}

CHAR_DATA* find_feature_mobile(CHAR_DATA* ch, int64_t feature)
{
    if (!ch || !ch->in_room)
        return nullptr;
    for (CHAR_DATA* mob = ch->in_room->people; mob; mob = mob->next_in_room) {
        if (!has_feature(mob, feature) || mob->undead)
            continue;
        if (mob->fighting) {
            act(ch, nullptr, mob, TO_CHAR, POS_DEAD, "Подожди, $N сейчас занят$A.");
            return nullptr;
        }
        return mob;
    }
    write_to_char("Ты не можешь сделать это тут.\r\n", ch);
    return nullptr;
}

SkillTableSnapshot::SkillTableSnapshot()
    : saved_(new SKILL_ENTRY[MAX_SKILL]), saved_groups_(new SKILL_GROUP_ENTRY[SKILL_GROUP_COUNT])
{
    std::copy(skill_table, skill_table + MAX_SKILL, saved_);
    std::copy(skill_group_table, skill_group_table + SKILL_GROUP_COUNT, saved_groups_);
}

SkillTableSnapshot::~SkillTableSnapshot()
{
    std::copy(saved_, saved_ + MAX_SKILL, skill_table);
    std::copy(saved_groups_, saved_groups_ + SKILL_GROUP_COUNT, skill_group_table);
    delete[] saved_;
    delete[] saved_groups_;
}

int skill_number(const char* english)
{
    for (int sn = 1; sn < MAX_SKILL && skill_table[sn].name; ++sn)
        if (!text_differs(skill_table[sn].name, english))
            return sn;
    return 0;
}
