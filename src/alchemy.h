// Alchemy: the elixirs and essences brewed in drink containers, the table
// of essences kept in the alchemy file, the objects made from essences and
// the pouring and mixing of liquids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CHAR_DATA;
struct OBJ_DATA;

// Liquids of value 2 that alchemy makes.
constexpr int LIQUID_WATER = 0;
constexpr int LIQUID_ELIXIR = 1;
constexpr int LIQUID_ESSENCE = 2;

// Bits of a container's properties (value 3).
constexpr int ALCH_HOT = 0x2;
constexpr int ALCH_COLD = 0x4;
constexpr int ALCH_COLOUR_SHIFT = 3; // four bits
constexpr int ALCH_CLEAR = 0x80;
constexpr int ALCH_THICK = 0x100;
constexpr int ALCH_STRENGTH_SHIFT = 9; // three bits
constexpr int ALCH_SPELL_MARK = 0x400;
constexpr int ALCH_MIX_MARK = 0x800;

// The prototypes of the objects alchemy makes: potion, pill, wand.
constexpr int ALCHEMY_POTION_VNUM = 49;

// Item kinds an essence can lend a spell to.
enum EssenceItemKind { ESSENCE_POTION = 0, ESSENCE_PILL = 1, ESSENCE_WAND = 2, ESSENCE_STAFF = 3 };
constexpr int ESSENCE_ITEM_KINDS = 4;

// One row of an essence kind: the spell, its weight and the item kinds
// (mask 1 potions and pills, 2 wands, 4 staves) it may go to.
struct EssenceRow {
    const char* skill;
    int weight;
    int mask;
};
struct EssenceKind {
    const char* name;
    int value;
    std::vector<EssenceRow> rows;
};
constexpr int ESSENCE_KIND_COUNT = 8;
extern const EssenceKind essence_kinds[ESSENCE_KIND_COUNT];

struct ESSENCE {
    std::string creator_name;
    unsigned creator_id = 0;
    int pattern = 0;
    int properties = 0;
    int64_t first_made = 0;
    int64_t last_made = 0;
    int64_t last_used = 0;
    int times_made = 1;
    int times_used = 0;
    int power = 100;
    int power_stamp = 0;
};

// Record 0 is never used.
std::vector<ESSENCE>& essence_table();
// The alchemy hour counter; the hourly service advances it.
extern int alchemy_hours;

const char* alchemy_colour_word(int properties);
const char* alchemy_strength_word(int properties);
int alchemy_strength(int properties);

// The spell an essence lends to an item kind; skill 0 when none. The
// repeatable generator is left as it was found.
struct EssenceSpell {
    int skill = 0;
    int level = 0;
    int min_level = 0;
    int spent = 0;
};
EssenceSpell essence_spell(int pattern, int properties, int base_level, int kind);

ESSENCE* essence_record_for(int pattern);
ESSENCE* essence_record_new(CHAR_DATA* ch, int pattern, int properties);
// Power recovers one point per counter step, up to 100.
void essence_power_update(ESSENCE* record);
void essence_made(CHAR_DATA* ch, OBJ_DATA* container);
ESSENCE* essence_mark_item(CHAR_DATA* ch, OBJ_DATA* container, OBJ_DATA* obj);

// Whether a potion, pill, wand or magic weapon still works for the user: an
// object brewed from an essence draws on the essence's power, and may flare
// up, smoke or spark instead. count spells of the list (ending at a value
// below 1) are costed. An object that crumbles is destroyed: the caller
// must not touch it after a false answer unless it is still valid.
bool alchemy_item_works(CHAR_DATA* user, OBJ_DATA* obj, int count, const int* skills);

// Operation classes of elixir_step.
constexpr int ELIXIR_SPELL = 0;
constexpr int ELIXIR_PHYSICAL = 1;
constexpr int ELIXIR_MIXING = 2;
// One maturing step of the elixir in the container; the caller resets the
// repeatable generator with the elixir's pattern. True when something happened that elixir_changed
// reports.
bool elixir_step(CHAR_DATA* ch, OBJ_DATA* container, int operation, int skill, int set, int clear);
// Tells what the step did, against the reference properties.
void elixir_changed(OBJ_DATA* container, int reference);
// The text of the differences, each part beginning ", "; "" for none.
std::string elixir_difference_text(int properties, int reference);
// The container blows up in its carrier's hands and is destroyed.
void alchemy_explosion(OBJ_DATA* container);

// Pours amount units (-1: all) of the source into the target, or out onto
// the ground when the target is null, mixing elixirs by the alchemists' rules.
void alchemy_pour(CHAR_DATA* ch, OBJ_DATA* source, OBJ_DATA* target, int amount);
// What looking into a drink container shows.
void show_container_contents(CHAR_DATA* viewer, OBJ_DATA* container);
// "Меньше, чем наполовину" .. "До краёв".
const char* fill_level_word(OBJ_DATA* container);
// Whether the character is in a laboratory; tells him when not.
bool in_laboratory(CHAR_DATA* ch);

// An elixir or essence in the container turns back into plain water, and
// the container takes back its prototype's level and names.
void alchemy_discharge(OBJ_DATA* container);
// Changes the amount in the container by delta within 0..capacity and
// keeps its carrier's load right; an emptied container is discharged.
void container_add_amount(OBJ_DATA* container, int delta);
void container_set_amount(OBJ_DATA* container, int amount);

// The boot step: rarities from the pattern table, then the alchemy file.
void alchemy_init();
// Reads and writes the alchemy file at the path (tests) or the data path.
void alchemy_load(const char* path);
bool alchemy_save_to(const char* path);
void alchemy_save();
// The data directory's alchemy file.
std::string alchemy_file_path();
// The hourly service: the alchemy hour counter advances.
void alchemy_hour_update();
