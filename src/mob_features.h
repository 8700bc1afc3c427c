// Mobile behaviours attached by name ("specials" of area files): one shared
// object per kind, the table of their names, and the ordered lists held by
// prototypes and by single characters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "std/vector.h"

struct CHAR_DATA;
struct MOB_INDEX_DATA;

// One behaviour. Objects hold no data of their own (the repair trades hold
// their item types) and are shared by every list that names them.
class FEATURE {
public:
    virtual ~FEATURE() = default;
    // The behaviour, once per mobile update.
    virtual void act(CHAR_DATA* mobile) const;
    // Run when a prototype is loaded with the feature.
    virtual void setup(MOB_INDEX_DATA* prototype) const;
    // Added into the mobile's power rating.
    virtual double power_factor() const;
    // 0 kill .. 8 mine; QUESTOR_NONE (9) for a feature that gives no quests.
    virtual int questor_kind() const;
    // A service mobile: raised undead and global quests leave it alone.
    virtual bool is_service() const;
    // No operation asks it; false only for the magic plant.
    virtual bool reserved() const;
    // The percentage by which the mobile's melee skills give way to its
    // spells.
    virtual int skill_suppression(CHAR_DATA* mobile) const;
    // The mobile's blow hurt another.
    virtual void on_damage(CHAR_DATA* mobile, CHAR_DATA* other, int amount, int damage_flags) const;
    virtual bool is_repairman() const;
    // A repair trade's item types, ended by -1; null for every other.
    virtual const int* repaired_types() const;
};

struct FEATURE_ROW {
    const char* name; // null ends the table
    const FEATURE* feature;
    const char* description;
};
extern const FEATURE_ROW feature_table[];

// The objects other code asks for by name.
extern const FEATURE& feature_breath_any;
extern const FEATURE& feature_breath_acid;
extern const FEATURE& feature_breath_fire;
extern const FEATURE& feature_breath_frost;
extern const FEATURE& feature_breath_gas;
extern const FEATURE& feature_breath_lightning;
extern const FEATURE& feature_cast_adept;
extern const FEATURE& feature_cast_cleric;
extern const FEATURE& feature_cast_judge;
extern const FEATURE& feature_cast_mage;
extern const FEATURE& feature_cast_undead;
extern const FEATURE& feature_executioner;
extern const FEATURE& feature_guard;
extern const FEATURE& feature_janitor;
extern const FEATURE& feature_thief;
extern const FEATURE& feature_questmaster;
extern const FEATURE& feature_bankholder;
extern const FEATURE& feature_blacksmith;
extern const FEATURE& feature_identify;

// The row's name, or null for an object outside the table.
const char* feature_name(const FEATURE* feature);

class FEATURES {
public:
    // Appends the first row whose name begins with the text; false (logged)
    // for an unknown name, one already listed, or a second questor.
    bool add(const char* name);
    // Appends without checks.
    void push(const FEATURE* feature);
    // Runs the behaviour of the first ten entries, in a random order.
    void act(CHAR_DATA* mobile) const;
    // Each feature's set-up of the prototype, in the order added.
    void setup_all(MOB_INDEX_DATA* prototype) const;
    double power_factor_sum() const;
    // The highest share, in percent, by which the features make the mobile
    // give up its melee skills for its spells; 0 holds nothing back.
    int max_suppression(CHAR_DATA* mobile) const;
    bool has_service_feature() const;
    // The first repair trade, or null.
    const FEATURE* find_repairman() const;
    bool holds(const FEATURE* feature) const;
    // The description lines for a mortal, the names for an immortal.
    void show(CHAR_DATA* viewer) const;
    // The names, blank-separated; "" when empty. Names that do not fit are
    // left out.
    void to_text(char* out, size_t size) const;

    int size() const { return int(list.size()); }
    const FEATURE* operator[](int i) const { return list[i]; }

    Vector<const FEATURE*> list;
};

// The first mobile in ch's room with the behaviour that is not an undead
// servant. Tells ch and gives null when that one is fighting or there is
// none.
CHAR_DATA* find_feature_mobile(CHAR_DATA* ch, const FEATURE* feature);
