// Mobile behaviours: the table of shared feature objects and the lists
// that name them.
#include "mob_features.h"

#include <algorithm>
#include <cstring>

#include "act.h"
#include "adventure.h"
#include "comm.h"
#include "mem.h"
#include "mob_features_classes.h"
#include "random.h"
#include "stats.h"
#include "util.h"

// ---------------------------------------------------------------------------
// What a feature does when its class says nothing

void FEATURE::act(CHAR_DATA*) const {}
// These defaults make a feature inert, so a class overrides only what it needs. FEATURES calls the
// methods on whatever its list holds without asking the kind.
void FEATURE::setup(MOB_INDEX_DATA*) const {}
double FEATURE::power_factor() const { return 0.0; }
// QUESTOR_NONE rather than 0, because 0 is itself a quest kind (the kill questor). Compare the
// result with QUESTOR_NONE; never test it as a truth value.
int FEATURE::questor_kind() const { return QUESTOR_NONE; }
bool FEATURE::is_service() const { return false; }
bool FEATURE::reserved() const { return true; }
int FEATURE::skill_suppression(CHAR_DATA*) const { return 0; }
void FEATURE::on_damage(CHAR_DATA*, CHAR_DATA*, int, int) const {}
bool FEATURE::is_repairman() const { return false; }
const int* FEATURE::repaired_types() const { return nullptr; }

// Raises the wait to 12 but never shortens a longer one: a wait of 5 becomes 12, a wait of 20
// stays 20.
void feature_wait(CHAR_DATA* mobile) { mobile->wait = std::max(mobile->wait, 12); }

// The test is strict: at 100 mana the answer is 0, at 101 it is 40. It is asked afresh on every
// call, so the share drops to nothing as soon as the mana is spent down to 100.
int FEATURE_cast70::skill_suppression(CHAR_DATA* mobile) const { return mobile->mana > 100 ? 40 : 0; }
int FEATURE_cast50::skill_suppression(CHAR_DATA* mobile) const { return mobile->mana > 100 ? 50 : 0; }

// ---------------------------------------------------------------------------
// The objects and the table

namespace {

// One constant object per behaviour. Lists store the addresses of these objects and compare
// features by address, so a second object of the same class would count as a different feature.
const FEATURE_breath_any breath_any;
const FEATURE_breath_acid breath_acid;
const FEATURE_breath_fire breath_fire;
const FEATURE_breath_frost breath_frost;
const FEATURE_breath_gas breath_gas;
const FEATURE_breath_lightning breath_lightning;
const FEATURE_cast_adept cast_adept;
const FEATURE_cast_cleric cast_cleric;
const FEATURE_cast_judge cast_judge;
const FEATURE_cast_mage cast_mage;
const FEATURE_cast_undead cast_undead;
const FEATURE_fido fido;
const FEATURE_executioner executioner;
const FEATURE_guard guard;
const FEATURE_janitor janitor;
const FEATURE_poison poison;
const FEATURE_plague plague;
const FEATURE_vampire vampire;
const FEATURE_fear fear;
const FEATURE_necromagic necromagic;
const FEATURE_chill chill;
const FEATURE_weaken weaken;
const FEATURE_thief thief;
const FEATURE_nasty nasty;
const FEATURE_questmaster questmaster;
const FEATURE_bankholder bankholder;
const FEATURE_blacksmith blacksmith;
const FEATURE_identify identify;
// Item types each trade repairs, ended by -1.
const int repairman_types[] = {ITEM_ARMOR, ITEM_WEAPON, ITEM_TAIL_WEAPON, -1};
// A repair object keeps only a pointer to its array, so the closing -1 is the sole mark of its
// length. New item types go before it.
const int tailor_types[] = {ITEM_CLOTHING, ITEM_CONTAINER, -1};
const int jeweller_types[] = {ITEM_GEM, ITEM_JEWELRY, ITEM_TREASURE, -1};
const int magerepair_types[] = {ITEM_WAND, ITEM_SCROLL, ITEM_PILL, ITEM_POTION, ITEM_PORTAL, -1};
const int carpenter_types[] = {ITEM_TRASH, ITEM_FURNITURE, ITEM_LIGHT, ITEM_DRINK_CON, ITEM_BOAT, -1};
// Five trades of one class, told apart by address and by item list. Asking a mobile for the tailor
// therefore does not match one that holds the jeweller; find_repairman accepts either.
const FEATURE_repairman repairman(repairman_types);
const FEATURE_repairman tailor(tailor_types);
const FEATURE_repairman jeweller(jeweller_types);
const FEATURE_repairman magerepair(magerepair_types);
const FEATURE_repairman carpenter(carpenter_types);
const FEATURE_kill_questor kill_questor;
const FEATURE_steal_questor steal_questor;
const FEATURE_charm_questor charm_questor;
const FEATURE_heal_questor heal_questor;
const FEATURE_enchant_questor enchant_questor;
const FEATURE_alchemy_questor alchemy_questor;
const FEATURE_necromancy_questor necromancy_questor;
const FEATURE_search_questor search_questor;
const FEATURE_mine_questor mine_questor;
const FEATURE_magic_plant magic_plant;

} // namespace

// The objects above are local to this source file, and these references are how other files reach
// them. Features without a reference, such as fido or poison, are still found by name through the
// table.
const FEATURE& feature_breath_any = breath_any;
const FEATURE& feature_breath_acid = breath_acid;
const FEATURE& feature_breath_fire = breath_fire;
const FEATURE& feature_breath_frost = breath_frost;
const FEATURE& feature_breath_gas = breath_gas;
const FEATURE& feature_breath_lightning = breath_lightning;
const FEATURE& feature_cast_adept = cast_adept;
const FEATURE& feature_cast_cleric = cast_cleric;
const FEATURE& feature_cast_judge = cast_judge;
const FEATURE& feature_cast_mage = cast_mage;
const FEATURE& feature_cast_undead = cast_undead;
const FEATURE& feature_executioner = executioner;
const FEATURE& feature_guard = guard;
const FEATURE& feature_janitor = janitor;
const FEATURE& feature_thief = thief;
const FEATURE& feature_questmaster = questmaster;
const FEATURE& feature_bankholder = bankholder;
const FEATURE& feature_blacksmith = blacksmith;
const FEATURE& feature_identify = identify;

// Order matters, because add takes the first row whose name begins with the given text:
// "spec_cast" yields spec_cast_adept and "spec_necrom" yields spec_necromagic. A name that is the
// beginning of another must stand before the longer one, or it can never be picked. The header's
// extern declaration gives this constant array external linkage, and the null row stops every walk
// over it.
const FEATURE_ROW feature_table[] = {
    {"spec_breath_any", &breath_any, "Способности к магии: применяет драконианы."},
    {"spec_breath_acid", &breath_acid, "Способности к магии: применяет едкое дыхание."},
    {"spec_breath_fire", &breath_fire, "Способности к магии: применяет огненное дыхание."},
    {"spec_breath_frost", &breath_frost, "Способности к магии: применяет леденящее дыхание."},
    {"spec_breath_gas", &breath_gas, "Способности к магии: применяет ядовитое дыхание."},
    {"spec_breath_lightning", &breath_lightning, "Способности к магии: применяет шаровую молнию."},
    {"spec_cast_adept", &cast_adept, "Профессия: лечит новичков."},
    {"spec_cast_cleric", &cast_cleric, "Способности к магии: применяет заклинания клериков."},
    {"spec_cast_judge", &cast_judge, "Способности к магии: применяет порох."},
    {"spec_cast_mage", &cast_mage, "Способности к магии: применяет заклинания магов."},
    {"spec_cast_undead", &cast_undead, "Способности к магии: применяет вампирические заклинания."},
    {"spec_fido", &fido, "Другие способности: ест падаль."},
    {"spec_executioner", &executioner, "Профессия: палач."},
    {"spec_guard", &guard, "Профессия: стражник."},
    {"spec_janitor", &janitor, "Профессия: дворник."},
    {"spec_poison", &poison, "Другие способности: ужасно ядовито."},
    {"spec_plague", &plague, "Другие способности: распространяет болезни."},
    {"spec_vampire", &vampire, "Другие способности: энергетический вампир."},
    {"spec_fear", &fear, "Другие способности: вызывает панический страх."},
    {"spec_necromagic", &necromagic, "Другие способности: применяет некромагию."},
    {"spec_chill", &chill, "Другие способности: ледЯное прикосновение."},
    {"spec_weaken", &weaken, "Другие способности: отбирает силы."},
    {"spec_thief", &thief, "Профессия: жулик."},
    {"spec_nasty", &nasty, "Профессия: грабитель."},
    {"spec_questmaster", &questmaster, "Профессия: квестор."},
    {"spec_bankholder", &bankholder, "Профессия: банкир."},
    {"spec_blacksmith", &blacksmith, "Профессия: изменяет свойства предметов (blacksmith)."},
    {"spec_identify", &identify, "Профессия: определяет свойства предметов (identify)."},
    {"spec_repairman", &repairman, "Профессия: кузнец (repair)."},
    {"spec_tailor", &tailor, "Профессия: портной (repair)."},
    {"spec_jeweller", &jeweller, "Профессия: ювелир (repair)."},
    {"spec_magerepair", &magerepair, "Профессия: маг (repair). Не реализовано."},
    {"spec_carpenter", &carpenter, "Профессия: плотник (repair)."},
    {"spec_kill_questor", &kill_questor, "Квестор: убийство."},
    {"spec_steal_questor", &steal_questor, "Квестор: воровство."},
    {"spec_charm_questor", &charm_questor, "Квестор: очарование."},
    {"spec_heal_questor", &heal_questor, "Квестор: лечение."},
    {"spec_enchant_questor", &enchant_questor, "Квестор: энчант."},
    {"spec_alchemy_questor", &alchemy_questor, "Квестор: поиск зелий и снадобий."},
    {"spec_necromancy_questor", &necromancy_questor, "Квестор: добыча части тела."},
    {"spec_search_questor", &search_questor, "Квестор: поиск моба."},
    {"spec_mine_questor", &mine_questor, "Квестор: поиск зарытого предмета."},
    {"spec_magic_plant", &magic_plant, "Не реализовано "},
    {nullptr, nullptr, nullptr},
};

namespace {

// Finds a row by the object's address. The walk ends on the null name before the pointers are
// compared, so the closing row is never returned, not even for a null feature.
const FEATURE_ROW* feature_row(const FEATURE* feature)
{
    for (int i = 0; feature_table[i].name; ++i)
        if (feature_table[i].feature == feature)
            return &feature_table[i];
    return nullptr;
}

} // namespace

// The text belongs to the table and lives as long as the program; callers must neither free nor
// change it.
const char* feature_name(const FEATURE* feature)
{
    const FEATURE_ROW* row = feature_row(feature);
    return row ? row->name : nullptr;
}

// ---------------------------------------------------------------------------
// Set-ups and the questors

namespace {

// The bits are added with |=, so flags the prototype already has survive and a repeated call
// changes nothing. Every mobile of the prototype is concerned, not a single one.
void stay_put(MOB_INDEX_DATA* prototype)
{
    prototype->act |= ACT_IS_NPC | ACT_SENTINEL;
}

// A questor sells the goods its quests ask for; a shop the area gave it is
// kept as it is.
void open_questor_shop(MOB_INDEX_DATA* prototype, int first_type, int second_type, int third_type)
{
    // This also makes a repeated set-up harmless: the second run finds the shop made by the first
    // and allocates nothing.
    if (prototype->shop)
        return;
    // The new record is handed to the prototype through its shop pointer, and nothing here frees
    // it.
    SHOP_DATA* shop = NEW_RECORD SHOP_DATA;
    shop->keeper = prototype->vnum;
    // Callers with fewer than three goods pass 0 for the remaining slots; the necromancy questor,
    // for instance, fills one slot and passes two zeros.
    shop->buy_type[0] = first_type;
    shop->buy_type[1] = second_type;
    shop->buy_type[2] = third_type;
    shop->profit_buy = 150;
    shop->profit_sell = 25;
    shop->open_hour = 10;
    shop->close_hour = 20;
    prototype->shop = shop;
}

} // namespace

// Inherited by the quest master, banker, blacksmith, identifier and all repair trades. The work
// sits in a free function because the questors need it too and derive from another class.
void FEATURE_stays_put::setup(MOB_INDEX_DATA* prototype) const { stay_put(prototype); }
// The casters only add a class flag. They are not made sentinels, so whether they wander is left
// to the prototype's other flags and features.
void FEATURE_cast_adept::setup(MOB_INDEX_DATA* prototype) const { prototype->act |= ACT_CLERIC; }
void FEATURE_cast_cleric::setup(MOB_INDEX_DATA* prototype) const { prototype->act |= ACT_CLERIC; }
void FEATURE_cast_mage::setup(MOB_INDEX_DATA* prototype) const { prototype->act |= ACT_MAGE; }
void FEATURE_questor::setup(MOB_INDEX_DATA* prototype) const { stay_put(prototype); }

void FEATURE_enchant_questor::setup(MOB_INDEX_DATA* prototype) const
{
    // This override replaces FEATURE_questor::setup and does not call it, so stay_put has to be
    // repeated here. Without it a questor with a shop would not get ACT_SENTINEL. The two set-ups
    // below do the same.
    stay_put(prototype);
    open_questor_shop(prototype, ITEM_ARMOR, ITEM_WEAPON, ITEM_TAIL_WEAPON);
}

void FEATURE_alchemy_questor::setup(MOB_INDEX_DATA* prototype) const
{
    stay_put(prototype);
    open_questor_shop(prototype, ITEM_PILL, ITEM_POTION, 0);
}

void FEATURE_necromancy_questor::setup(MOB_INDEX_DATA* prototype) const
{
    stay_put(prototype);
    open_questor_shop(prototype, ITEM_CORPSE_NPC, 0, 0);
}

// A quest names its questor, so two of one prototype would share the
// players' quests.
void FEATURE_questor::act(CHAR_DATA* mobile) const
{
    // run_features runs the prototype's list for raised servants as well, so they must be turned
    // away here, or a servant would change the limit of its prototype.
    if ((mobile->affected_by & AFF_CHARM) || mobile->undead)
        return;
    MOB_INDEX_DATA* prototype = mobile->prototype;
    // Limits of 1 or less are left alone. Once lowered, the limit passes this test on later
    // updates, so the message is not logged every time. Only the limit changes; mobiles of the
    // prototype already in the world are not touched.
    if (prototype && prototype->max_count > 1) {
        log_bug("Non-unique mobile %d as questor. Reset limit changed to 1.", prototype->vnum);
        prototype->max_count = 1;
    }
}

// ---------------------------------------------------------------------------
// Lists

bool FEATURES::add(const char* name)
{
    const FEATURE* found = nullptr;
    // The test of name[0] keeps an empty text from matching, since it would be the beginning of
    // every name. It leaves found null, and the text is reported as unknown. The name itself must
    // not be null.
    for (int i = 0; feature_table[i].name && name[0]; ++i)
        if (!prefix_differs(name, feature_table[i].name)) {
            found = feature_table[i].feature;
            break;
        }
    if (!found) {
        log_bug("FEATURES::add: Feature '%s' is unknown", name);
        return false;
    }
    // The check compares objects, not texts, so a feature added once by its full name and once by
    // an abbreviation is still caught.
    if (holds(found)) {
        log_bug("FEATURES::add: Feature '%s' already present", name);
        return false;
    }
    // CHAR_DATA::questor_kind reports the first questor it meets in the list, so the kind of a
    // second one would never be seen.
    if (found->questor_kind() != QUESTOR_NONE)
        for (const FEATURE* feature : list)
            if (feature->questor_kind() != QUESTOR_NONE) {
                log_bug("FEATURES::add: Duplicate questor features");
                return false;
            }
    push(found);
    return true;
}

void FEATURES::push(const FEATURE* feature)
{
    // The entry is stored even when the list grows past ten; the message is only a warning. From
    // the eleventh on, an entry is never run by act, yet the set-ups, sums and searches still
    // count it.
    list.push_back(feature);
    if (size() > 10)
        log_bug("Too many features");
}

void FEATURES::act(CHAR_DATA* mobile) const
{
    // The cap matches the size of the order array below and must change together with it. An empty
    // list gives 0 and falls through both loops.
    const int count = size() < 10 ? size() : 10;
    if (count == 1) {
        list[0]->act(mobile);
        return;
    }
    // The shuffle works on a copy, because the list belongs to the prototype and its order decides
    // what find_repairman and questor_kind answer.
    const FEATURE* order[10];
    for (int i = 0; i < count; ++i)
        order[i] = list[i];
    // Each place but the last is swapped with one drawn from the whole list, possibly itself. With
    // three entries that makes two swaps, and the bound of count - 1 keeps order[j] within the
    // filled part.
    for (int i = 0; i < count - 1; ++i) {
        const int j = number_range(0, count - 1);
        const FEATURE* swap = order[i];
        order[i] = order[j];
        order[j] = swap;
    }
    // A behaviour may take the mobile out of the world.
    for (int i = 0; i < count && mobile->valid; ++i)
        order[i]->act(mobile);
}

// Set-ups add up on one prototype: a cleric caster that is also a questor ends with ACT_CLERIC,
// ACT_IS_NPC and ACT_SENTINEL.
void FEATURES::setup_all(MOB_INDEX_DATA* prototype) const
{
    for (const FEATURE* feature : list)
        feature->setup(prototype);
}

double FEATURES::power_factor_sum() const
{
    // Fire breath (0.5) together with mage casting (0.3) gives 0.8; an empty list gives 0.0.
    double sum = 0.0;
    for (const FEATURE* feature : list)
        sum += feature->power_factor();
    return sum;
}

int FEATURES::max_suppression(CHAR_DATA* mobile) const
{
    // The highest share wins and shares are not added: with 150 mana, a breather (40) that is also
    // a mage (50) gives 50, not 90.
    int highest = 0;
    for (const FEATURE* feature : list) {
        const int suppression = feature->skill_suppression(mobile);
        if (suppression > highest)
            highest = suppression;
    }
    return highest;
}

bool FEATURES::has_service_feature() const
{
    for (const FEATURE* feature : list)
        if (feature->is_service())
            return true;
    return false;
}

const FEATURE* FEATURES::find_repairman() const
{
    // List order decides here. A mobile with two repair trades works only as the one added first.
    for (const FEATURE* feature : list)
        if (feature->is_repairman())
            return feature;
    return nullptr;
}

bool FEATURES::holds(const FEATURE* feature) const
{
    for (const FEATURE* held : list)
        if (held == feature)
            return true;
    return false;
}

void FEATURES::show(CHAR_DATA* viewer) const
{
    // Mortals get one line per feature and nothing at all for an empty list, while immortals
    // always get the heading. Objects outside the table are skipped in both cases.
    if (trust_level(viewer) < LEVEL_IMMORTAL) {
        for (const FEATURE* feature : list)
            if (const FEATURE_ROW* row = feature_row(feature))
                print_to_char(viewer, "%s\r\n", row->description);
        return;
    }
    String line("Special features: {W");
    for (const FEATURE* feature : list)
        if (const char* name = feature_name(feature)) {
            line += " ";
            line += name;
        }
    line += "{w\r\n";
    write_to_char(line.c_str(), viewer);
}

void FEATURES::to_text(char* out, size_t size) const
{
    // With a size of 0 there is no room even for the terminator, so the buffer is left untouched.
    if (!size)
        return;
    out[0] = '\0';
    size_t used = 0;
    for (const FEATURE* feature : list) {
        const char* name = feature_name(feature);
        // The extra 1 is the blank that goes before every name but the first.
        const size_t need = strlen(name) + (used ? 1 : 0);
        // Using >= keeps a byte for the terminator. With spec_fido (9 characters) written,
        // spec_poison needs 12 more: a buffer of 21 leaves it out, one of 22 takes it. The loop
        // goes on afterwards, since a shorter name may still fit.
        if (used + need >= size)
            continue;
        // The blank overwrites the old terminator, and the strcpy below writes a new one, so the
        // text is complete after each pass.
        if (used)
            out[used++] = ' ';
        strcpy(out + used, name);
        used += strlen(name);
    }
}

// ---------------------------------------------------------------------------
// What characters answer

bool CHAR_DATA::has_feature(const FEATURE* feature)
{
    // Only the prototype's list is consulted, not the features a raised servant carries itself. A
    // raised guard still answers true for the guard feature, a raised banker false for the banker.
    if (!is_npc() || !prototype || !prototype->specials.holds(feature))
        return false;
    // A raised servant has none of its creature's trades.
    return !undead || (!feature->is_service() && feature->questor_kind() == QUESTOR_NONE);
}

int CHAR_DATA::questor_kind()
{
    // Raised servants give no quests, whatever their prototype lists.
    if (!is_npc() || !prototype || undead)
        return QUESTOR_NONE;
    for (const FEATURE* feature : prototype->specials.list)
        if (feature->questor_kind() != QUESTOR_NONE)
            return feature->questor_kind();
    return QUESTOR_NONE;
}

bool CHAR_DATA::is_questor()
{
    return questor_kind() != QUESTOR_NONE;
}

void CHAR_DATA::run_features()
{
    // The prototype's list runs first, then the servant's own. The mobile must be tested again in
    // between, because a behaviour from the first list may have removed it from the world.
    if (prototype)
        prototype->specials.act(this);
    if (valid && undead)
        undead->features.act(this);
}

void CHAR_DATA::feature_damage(CHAR_DATA* other, int amount, int damage_flags)
{
    if (!prototype)
        return;
    // Unlike act, this tells every entry in list order, with no cap of ten and no shuffle.
    for (const FEATURE* feature : prototype->specials.list)
        feature->on_damage(this, other, amount, damage_flags);
}

CHAR_DATA* find_feature_mobile(CHAR_DATA* ch, const FEATURE* feature)
{
    // No room means no search, and the caller gets null without any message to ch.
    if (!ch || !ch->in_room)
        return nullptr;
    for (CHAR_DATA* mob = ch->in_room->people; mob; mob = mob->next_in_room) {
        // The undead test is needed beside has_feature, which lets a servant keep features that
        // are neither services nor quests.
        if (mob->undead || !mob->has_feature(feature))
            continue;
        // The first match settles the search: if it is fighting, a free mobile with the same
        // feature further down the room is not tried.
        if (mob->fighting) {
            act(ch, nullptr, mob, TO_CHAR, POS_DEAD, "Подожди, $N сейчас занят$A.");
            return nullptr;
        }
        return mob;
    }
    write_to_char("Ты не можешь сделать это тут.\r\n", ch);
    return nullptr;
}
