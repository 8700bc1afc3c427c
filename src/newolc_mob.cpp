// Tagged area files: MOB blocks.
#include "newolc_area.h"

#include <algorithm>
#include <cstring>

#include "arguments.h"
#include "db.h"
#include "flags.h"
#include "level_stats.h"
#include "lookup.h"
#include "mem.h"
#include "newolc.h"
#include "util.h"

namespace {

// Upper bound for the value of the "group" key. The mobile's own vnum is held to the area's range
// in start_mob instead.
constexpr int MAX_VNUM = 700000000;

// Bits of the act and off flag words that finish_mob and add_given_spells test or set by position.
// They have to agree with the bit positions behind mob_act_flag_table and offensive_flag_table,
// through which area files set the same words.
constexpr int64_t ACT_SHOPLOADED = 1LL << 12;
constexpr int64_t ACT_UNDEAD = 1LL << 14;
constexpr int64_t ACT_TRACK = 1LL << 11;
constexpr int64_t OFF_FAST = 1LL << 7;
constexpr int64_t OFF_FLY = 1LL << 24;
constexpr int64_t OFF_INVIS = 1LL << 25;
constexpr int64_t OFF_TRACK = 1LL << 26;

// The wear masks of the drop_tc kind words: finger, neck, body, head, legs,
// feet, hands, arms; the armour slots alone; finger and neck.
constexpr int64_t DROP_ANY = 0x1FE;
constexpr int64_t DROP_ARMOR = 0x1F8;
constexpr int64_t DROP_TREASURE = 0x6;

// resist kinds are numbered from 101; the adjustment of kind k is at k - 100.
constexpr int RESIST_KIND_BASE = 100;
// The "all" word of a resist line covers kinds 1 to 22, so base_resist needs at least 23 entries;
// entry 0 is left alone by "all" and "weapon".
constexpr int RESIST_KINDS = 22;

// A class flag brings the act flag of its base class.
struct BaseClass {
    // Tested against mob->act in finish_mob; when the bit is present, base_flag is or-ed into the
    // same word.
    int64_t class_flag;
    int64_t base_flag;
};
constexpr BaseClass base_classes[] = {
    {1LL << 36, ACT_WARRIOR}, // knight
    {1LL << 37, ACT_MAGE},    // wizard
    {1LL << 38, ACT_THIEF},   // ninja
    {1LL << 34, ACT_CLERIC},  // necromancer
    {1LL << 35, ACT_CLERIC},  // paladin
    {1LL << 39, ACT_CLERIC},  // druid
    {1LL << 40, ACT_MAGE},    // lycanthrope
};

} // namespace

// Opens a MOB block: takes the vnum, refuses one outside the area's range or already in the index,
// and makes the record that the key readers fill through mob_. The record enters the index here,
// before its keys are read, so a lookup by vnum can find it half filled until finish_mob has run.
void InAreaFormat::start_mob()
{
    const int vnum = get_val(area_->min_vnum, area_->max_vnum);
    file_context().vnum = vnum;
    pass_line();
    if (get_mob_index(vnum))
        fail("FIN::init_block: duplicate mob vnum %d.", vnum);
    mob_ = NEW_RECORD MOB_INDEX_DATA;
    mob_->vnum = vnum;
    mob_->area = area_;
    // -1 marks a level not read yet. The "level" key accepts 0 to 110, so a level from the file
    // can't be mistaken for the mark.
    mob_->level = -1;
    index_add_mob(mob_);
}

// Handles one key of the block and returns false when the key is not one of a mobile's. The order
// race, level, everything else is enforced here because later readers depend on it: read_mob_flags
// dereferences the race, and read_mob_drop caps its level by the mobile's.
bool InAreaFormat::read_mob_key()
{
    MOB_INDEX_DATA* mob = mob_;
    if (!mob->race && !key_is("race"))
        fail("FIN::get_MOB: Tag 'race' must be first in block.");
    // A second "race" straight after the first is refused here too, since the level is still -1
    // and the key is not "level".
    if (mob->race && mob->level == -1 && !key_is("level"))
        fail("FIN::get_MOB: Tag 'level' must be second in block.");
    // The first key beginning with "shop" creates the shop, whichever of the shop keys it is. This
    // has to come before read_mob_number, which takes the addresses of the shop's fields, and
    // before the "shop" branch below, which dereferences the shop.
    if (strncmp(key(), "shop", 4) == 0 && !mob->shop) {
        mob->shop = NEW_RECORD SHOP_DATA;
        mob->shop->keeper = mob->vnum;
    }

    if (key_is("race")) {
        read_mob_race();
        return true;
    }
    // Numbers and flag lists are table driven and tried first; the chain below holds the keys that
    // need a reader of their own.
    if (read_mob_number() || read_mob_flags())
        return true;

    if (key_is("keys")) {
        replace_string(mob->name, get_str_static(true));
    } else if (key_is("name")) {
        replace_string(mob->short_descr, get_str_static(false));
    } else if (key_is("long")) {
        replace_string(mob->long_descr, get_str_static(false));
    } else if (key_is("nlong")) {
        replace_string(mob->long_descr, get_strs_static());
        pass_line();
    } else if (key_is("desc")) {
        mob->description = get_strs_static();
    } else if (key_is("sex")) {
        mob->sex = get_key(sex_table);
        pass_line();
    } else if (key_is("size")) {
        mob->size = get_key(size_table);
        pass_line();
    } else if (key_is("pos")) {
        mob->default_pos = get_key(position_table);
        pass_line();
    } else if (key_is("start_pos")) {
        mob->start_pos = get_key(position_table);
        pass_line();
    } else if (key_is("hittype")) {
        mob->attack_type = get_HT();
        pass_line();
    } else if (key_is("clan")) {
        mob->clan = get_clan_name();
    } else if (key_is("feature") || key_is("spec")) {
        // Older files name a feature with the second word. A refused feature
        // is logged by add; the line still counts as read.
        mob->specials.add(get_str_static(true));
    } else if (key_is("spell")) {
        // The race's own spells are passed along with the mobile's list, which read_mob_race
        // filled from that same race.
        set_skill_list(mob->spells, &mob->race->spells, true);
    } else if (key_is("event")) {
        get_event_line(mob->events, 0);
    } else if (key_is("resist")) {
        read_mob_resist();
    } else if (key_is("shop")) {
        int* types = mob->shop->buy_type;
        // Clearing first makes a repeated "shop" line replace the earlier list, and leaves 0 in
        // the slots that a shorter list doesn't fill.
        std::fill(types, types + SHOP_DATA::MAX_TRADE, 0);
        item_type_table.list2array(get_str_static(true), types, SHOP_DATA::MAX_TRADE);
    } else if (key_is("drop_tc")) {
        read_mob_drop();
    } else if (key_is("drop_chance")) {
        mob->drop.chance = get_int();
        pass_line();
    } else {
        return false;
    }
    return true;
}

// Closes the block: checks that race and level were given, then derives what follows from the
// finished keys. It works on the final flags, so it must run after the last key; a "flag" line
// read later would replace mob->act and lose the bits added here. Clearing mob_ at the end
// separates this mobile from the next block.
void InAreaFormat::finish_mob()
{
    MOB_INDEX_DATA* mob = mob_;
    if (!mob->race)
        fail("FIN::finit_block: 'race' tag not found.");
    if (mob->level == -1)
        fail("FIN::finit_block: 'level' tag not found.");
    // Whether a mobile is a shopkeeper is decided by the presence of shop keys alone. The act bit
    // is set or cleared to match, whatever the race or a "flag" line said, and a keeper can't be
    // summoned or charmed.
    if (mob->shop) {
        mob->imm_flags |= IMM_SUMMON | IMM_CHARM;
        mob->act |= ACT_SHOPLOADED;
    } else {
        mob->act &= ~ACT_SHOPLOADED;
    }
    set_proto_stats_from_level(mob);
    mob->act |= ACT_IS_NPC;
    // Several class flags may be set at once, and each adds its own base. For example bit 36
    // brings ACT_WARRIOR, and bits 34 and 35 both bring ACT_CLERIC.
    for (const BaseClass& base : base_classes)
        if (mob->act & base.class_flag)
            mob->act |= base.base_flag;
    // Must come before the name check below: an undead act flag given without the form flag is
    // completed here and so raises no warning.
    if (mob->act & ACT_UNDEAD)
        mob->form_flags |= FORM_UNDEAD;
    if (mob->act & ACT_TRACK)
        mob->off_flags |= OFF_TRACK;
    add_given_spells(mob->off_flags, mob->spells);
    MOB_INDEX_DATA::complete_texts(mob);
    // Only a warning, and no flag is changed: the name says undead while neither the act flag nor
    // the form flag did.
    if (exact_word_in_list("undead", mob->name) && !(mob->form_flags & FORM_UNDEAD))
        log_warning("Mob %d has name 'undead' but has not any undead flags!", mob->vnum);
    mob->specials.setup_all(mob);
    mob_ = nullptr;
}

// Turns the off flags for haste, flight and invisibility into the spells of those effects in the
// given list. The flags come by value and stay as they are in the caller. An off word with bits 7
// and 24 set, for example, adds "haste" and "fly".
void add_given_spells(int64_t off_flags, SKILL_LIST& spells)
{
    const struct {
        int64_t flag;
        const char* spell;
    } given_spells[] = {{OFF_FAST, "haste"}, {OFF_FLY, "fly"}, {OFF_INVIS, "invisibility"}};
    for (const auto& given : given_spells)
        if (off_flags & given.flag)
            spells.op_sn(true, skill_index(nullptr, given.spell, false), true);
}

// The race comes first: what it gives every mobile of it is what the later
// keys change.
void InAreaFormat::read_mob_race()
{
    // Each field is assigned, not merged, so whatever an earlier key had put there is lost. This
    // is why read_mob_key wants the race before the other keys.
    MOB_INDEX_DATA* mob = mob_;
    RACE_DATA* race = get_race_name();
    mob->race = race;
    mob->form_flags = race->form;
    mob->parts = race->parts;
    mob->size = race->size;
    mob->attack_type = race->hit_type;
    // The NPC bit is part of the starting value here and of the base in read_mob_flags, so both
    // begin from the same act word.
    mob->act = race->act | ACT_IS_NPC;
    mob->off_flags = race->off_flags;
    mob->imm_flags = race->imm_flags;
    mob->res_flags = race->res_flags;
    mob->vuln_flags = race->vuln_flags;
    mob->spells.skills = race->spells.skills;
}

// Reads the keys that are one bounded number. A matching row supplies the field and its limits,
// get_val reads the number, and the rest of the line is passed; false means that no row matched
// and nothing was read.
bool InAreaFormat::read_mob_number()
{
    MOB_INDEX_DATA* mob = mob_;
    // Plain keys such as "hp" go to level_add and their "%" forms to percent_add. The two are
    // stored apart and not combined here.
    MOB_LEVEL_ADJUST& add = mob->level_add;
    MOB_LEVEL_ADJUST& pct = mob->percent_add;
    SHOP_DATA* shop = mob->shop;
    struct Number {
        const char* key;
        const char* alias;
        int* field;
        int min, max;
    };
    // The table is rebuilt on each call because its rows hold addresses inside the current mobile
    // and its shop. It can't be made static without tying it to the first mobile read.
    const Number numbers[] = {
        {"level", nullptr, &mob->level, 0, 110},
        {"align", nullptr, &mob->alignment, -1000, 1000},
        {"group", nullptr, &mob->group, 0, MAX_VNUM},
        {"money", nullptr, &mob->wealth, 0, 2147483647},
        {"hp", nullptr, &add.hp, -10000, 10000},
        {"mana", nullptr, &add.mana, -10000, 10000},
        {"dr", "damroll", &add.damroll, -10000, 10000},
        {"hr", "hitroll", &add.hitroll, -10000, 10000},
        {"ac1", "ac_pierce", &add.armor_class[0], -10000, 10000},
        {"ac2", "ac_bash", &add.armor_class[1], -10000, 10000},
        {"ac3", "ac_slash", &add.armor_class[2], -10000, 10000},
        {"ac4", "ac_exotic", &add.armor_class[3], -10000, 10000},
        {"dr%", "damroll%", &pct.damroll, -100, 10000},
        {"hr%", "hitroll%", &pct.hitroll, -100, 10000},
        {"ac1%", "ac_pierce%", &pct.armor_class[0], -100, 10000},
        {"ac2%", "ac_bash%", &pct.armor_class[1], -100, 10000},
        {"ac3%", "ac_slash%", &pct.armor_class[2], -100, 10000},
        {"ac4%", "ac_exotic%", &pct.armor_class[3], -100, 10000},
        {"hp%", nullptr, &pct.hp, -100, 10000},
        {"mana%", nullptr, &pct.mana, -100, 10000},
        {"rating%", nullptr, &mob->rating_percent, -100, 10000},
        // A key beginning with "shop" has made the shop before it got here.
        {"shop_buy", nullptr, shop ? &shop->profit_buy : nullptr, 100, 32767},
        {"shop_sell", nullptr, shop ? &shop->profit_sell : nullptr, 0, 100},
        {"shop_open", nullptr, shop ? &shop->open_hour : nullptr, 0, 23},
        {"shop_close", nullptr, shop ? &shop->close_hour : nullptr, 0, 23},
    };
    for (const Number& number : numbers)
        if (key_is(number.key) || (number.alias && key_is(number.alias))) {
            *number.field = get_val(number.min, number.max);
            pass_line();
            return true;
        }
    return false;
}

// Flag lists are read against the race's values, so "-name" takes away
// what the race gives.
bool InAreaFormat::read_mob_flags()
{
    MOB_INDEX_DATA* mob = mob_;
    const RACE_DATA* race = mob->race;
    struct Flags {
        const char* key;
        int64_t* field;
        const FLAG_TABLE& table;
        int64_t base;
    };
    const Flags flags[] = {
        {"flag", &mob->act, mob_act_flag_table, race->act | ACT_IS_NPC},
        {"off", &mob->off_flags, offensive_flag_table, race->off_flags},
        {"imm", &mob->imm_flags, immunity_flag_table, race->imm_flags},
        {"res", &mob->res_flags, resistance_flag_table, race->res_flags},
        {"vuln", &mob->vuln_flags, vulnerability_flag_table, race->vuln_flags},
        {"form", &mob->form_flags, form_flag_table, race->form},
        {"part", &mob->parts, body_part_flag_table, race->parts},
    };
    for (const Flags& f : flags)
        if (key_is(f.key)) {
            *f.field = int64_t(get_flags(f.table, uint64_t(f.base)));
            return true;
        }
    return false;
}

// "all", "weapon" or a damage kind, and a number added to those kinds'
// adjustments; "none" alone. Any other word is reported, and what follows
// it is read as the next key.
void InAreaFormat::read_mob_resist()
{
    int* resist = mob_->base_resist;
    const char* word = get_word_static();
    // An empty range until a word is recognised; the loop at the end runs from first to last
    // inclusive.
    int first = 0, last = -1;
    if (!text_differs(word, "none"))
        return;
    if (!text_differs(word, "all")) {
        first = 1;
        last = RESIST_KINDS;
    } else if (!text_differs(word, "weapon")) {
        // Kinds 1 to 3 are the weapon kinds, that is table values 101 to 103.
        first = 1;
        last = 3;
    } else if (const FLAG_ROW* row = word[0] ? resist_kind_table.row_by_name(word, false) : nullptr) {
        // A single kind, so the range has one entry: a row value of 105 gives index 5. An empty
        // word skips the table lookup and ends in the error branch.
        first = last = int(row->value) - RESIST_KIND_BASE;
    } else {
        log_bug("wrong index for resist token (%s)", word);
        // A number where the kind belongs is the amount of a kind left out:
        // it stands where the next key would, and no key is a number.
        if (is_signed_number(word))
            fail("FIN::parse_tag: Unknown tag '%s'.", word);
        return;
    }
    const int amount = get_val(-100, 100);
    // Amounts add up, so lines combine in any order: "all 10" and "weapon 5" together add 15 to
    // kinds 1 to 3 and 10 to kinds 4 to 22.
    for (int kind = first; kind <= last; ++kind)
        resist[kind] += amount;
}

// Reads one "drop_tc" line, a kind of item and a level, and pushes it onto the mobile's drop list.
// The kind is one of three group words or else wear flag names looked up in wear_flag_table.
void InAreaFormat::read_mob_drop()
{
    const char* word = get_word_static();
    int64_t wear;
    if (!text_differs(word, "any"))
        wear = DROP_ANY;
    else if (!text_differs(word, "armor"))
        wear = DROP_ARMOR;
    else if (!text_differs(word, "treasure"))
        wear = DROP_TREASURE;
    else
        wear = int64_t(wear_flag_table.list2flag(word, 0, nullptr));
    const int level = get_val(1, 101);
    pass_line();
    // The drop level is capped by the mobile's: "any 60" on a level 40 mobile is stored as 40. The
    // level is already known because read_mob_key demands it before this key.
    drop_list_push(mob_->drop, std::min(level, mob_->level), wear);
}
