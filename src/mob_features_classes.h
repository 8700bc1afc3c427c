// The feature classes: one object of each stands in the feature table
// (mob_features.cpp); their behaviours live in mob_features_magic.cpp
// (breath, casting and attacks) and mob_features_jobs.cpp (the trades).
#pragma once

#include "mob_features.h"

// A feature that acted leaves its mobile at least this many pulses of wait.
void feature_wait(CHAR_DATA* mobile);

// Breathers hold their melee skills back while they have mana to breathe.
class FEATURE_cast70 : public FEATURE {
public:
    // Classes built on this one inherit the 40 percent share that applies above 100 mana, and
    // supply their own act.
    int skill_suppression(CHAR_DATA* mobile) const override;
};

// Casters likewise, a little more.
class FEATURE_cast50 : public FEATURE {
public:
    // Same threshold of 100 mana, but a share of 50 percent. For a mobile with both breath and
    // spells max_suppression therefore reports this one.
    int skill_suppression(CHAR_DATA* mobile) const override;
};

// Questors stay put and keep their prototype unique.
class FEATURE_questor : public FEATURE {
public:
    // Runs on each update and not just at loading, so a limit raised later is brought back to 1
    // when the questor next acts.
    void act(CHAR_DATA* mobile) const override;
    void setup(MOB_INDEX_DATA* prototype) const override;
};

// Service mobiles that stay put.
class FEATURE_stays_put : public FEATURE {
public:
    // A derived class with a set-up of its own hides this one and must set the sentinel flag
    // itself.
    void setup(MOB_INDEX_DATA* prototype) const override;
    bool is_service() const override { return true; }
};

// Act is only declared here, so each breath needs a body in a source file or the program will not
// link. FACTOR is what the breath adds to power_factor_sum.
#define BREATH_FEATURE(NAME, FACTOR)                                                                                   \
    class NAME : public FEATURE_cast70 {                                                                               \
    public:                                                                                                            \
        void act(CHAR_DATA* mobile) const override;                                                                    \
        double power_factor() const override { return FACTOR; }                                                        \
    };
// A new breath also needs an object and a table row in mob_features.cpp; without the row no list
// can name it.
BREATH_FEATURE(FEATURE_breath_any, 0.4)
BREATH_FEATURE(FEATURE_breath_acid, 0.4)
BREATH_FEATURE(FEATURE_breath_fire, 0.5)
BREATH_FEATURE(FEATURE_breath_frost, 0.3)
BREATH_FEATURE(FEATURE_breath_gas, 0.3)
BREATH_FEATURE(FEATURE_breath_lightning, 0.5)
#undef BREATH_FEATURE

class FEATURE_cast_adept : public FEATURE_cast50 {
public:
    // The adept has no power factor of its own, so it casts without raising the mobile's rating.
    void act(CHAR_DATA* mobile) const override;
    void setup(MOB_INDEX_DATA* prototype) const override;
};

class FEATURE_cast_cleric : public FEATURE_cast50 {
public:
    void act(CHAR_DATA* mobile) const override;
    // Adds ACT_CLERIC to the prototype, as the adept does.
    void setup(MOB_INDEX_DATA* prototype) const override;
    double power_factor() const override { return 0.2; }
};

// Neither set-up nor power factor: the prototype's flags stay as loaded and the rating gains 0.0.
class FEATURE_cast_judge : public FEATURE_cast50 {
public:
    void act(CHAR_DATA* mobile) const override;
};

class FEATURE_cast_mage : public FEATURE_cast50 {
public:
    void act(CHAR_DATA* mobile) const override;
    // Adds ACT_MAGE where the cleric adds ACT_CLERIC.
    void setup(MOB_INDEX_DATA* prototype) const override;
    double power_factor() const override { return 0.3; }
};

// Counts in the rating like the cleric, but sets no class flag on the prototype.
class FEATURE_cast_undead : public FEATURE_cast50 {
public:
    void act(CHAR_DATA* mobile) const override;
    double power_factor() const override { return 0.2; }
};

// For behaviours that consist of act alone. Everything else keeps the defaults: no rating, no
// suppression and no service, so has_feature still finds these on a raised servant.
#define ACTING_FEATURE(NAME)                                                                                           \
    class NAME : public FEATURE {                                                                                      \
    public:                                                                                                            \
        void act(CHAR_DATA* mobile) const override;                                                                    \
    };
ACTING_FEATURE(FEATURE_fido)
ACTING_FEATURE(FEATURE_guard)
ACTING_FEATURE(FEATURE_janitor)
ACTING_FEATURE(FEATURE_poison)
ACTING_FEATURE(FEATURE_plague)
ACTING_FEATURE(FEATURE_vampire)
ACTING_FEATURE(FEATURE_fear)
ACTING_FEATURE(FEATURE_necromagic)
ACTING_FEATURE(FEATURE_chill)
ACTING_FEATURE(FEATURE_weaken)
ACTING_FEATURE(FEATURE_thief)
ACTING_FEATURE(FEATURE_nasty)
#undef ACTING_FEATURE

class FEATURE_executioner : public FEATURE {
public:
    void act(CHAR_DATA* mobile) const override;
    // A service without the stay-put set-up: the executioner derives directly from FEATURE, so
    // this feature does not make its prototype a sentinel.
    bool is_service() const override { return true; }
};

// These have an empty act and do nothing during an update. They mark a mobile, and other code
// looks for the mark by address through has_feature.
class FEATURE_questmaster : public FEATURE_stays_put {};
class FEATURE_bankholder : public FEATURE_stays_put {};
class FEATURE_blacksmith : public FEATURE_stays_put {};

class FEATURE_identify : public FEATURE_stays_put {
public:
    // Turns the inherited answer back: the identifier stays put, but does not make
    // has_service_feature true.
    bool is_service() const override { return false; }
};

// The repair trades: one class, one object per trade with its item types.
class FEATURE_repairman : public FEATURE_stays_put {
public:
    // Being constexpr and given the address of a static array, the constructor lets the trade
    // objects be initialised before any dynamic start-up code runs.
    explicit constexpr FEATURE_repairman(const int* types) : types(types) {}
    bool is_repairman() const override { return true; }
    const int* repaired_types() const override { return types; }

private:
    // Borrowed, never freed: the array must outlive the object and end with -1.
    const int* types;
};

// KIND must be unique among the questors and must not equal QUESTOR_NONE (9), or the feature would
// not count as a questor at all. Act and setup come from FEATURE_questor.
#define QUESTOR_FEATURE(NAME, KIND)                                                                                    \
    class NAME : public FEATURE_questor {                                                                              \
    public:                                                                                                            \
        int questor_kind() const override { return KIND; }                                                             \
    };
// The numbers jump from 3 to 7 because 4 to 6 belong to the questors with shops below.
QUESTOR_FEATURE(FEATURE_kill_questor, 0)
QUESTOR_FEATURE(FEATURE_steal_questor, 1)
QUESTOR_FEATURE(FEATURE_charm_questor, 2)
QUESTOR_FEATURE(FEATURE_heal_questor, 3)
QUESTOR_FEATURE(FEATURE_search_questor, 7)
QUESTOR_FEATURE(FEATURE_mine_questor, 8)
#undef QUESTOR_FEATURE

// Questors that also keep a shop of the goods their quests ask for.
#define SHOP_QUESTOR_FEATURE(NAME, KIND)                                                                               \
    class NAME : public FEATURE_questor {                                                                              \
    public:                                                                                                            \
        int questor_kind() const override { return KIND; }                                                             \
        void setup(MOB_INDEX_DATA* prototype) const override;                                                          \
    };
SHOP_QUESTOR_FEATURE(FEATURE_enchant_questor, 4)
SHOP_QUESTOR_FEATURE(FEATURE_alchemy_questor, 5)
SHOP_QUESTOR_FEATURE(FEATURE_necromancy_questor, 6)
#undef SHOP_QUESTOR_FEATURE

class FEATURE_magic_plant : public FEATURE {
public:
    // Counts as a service although it has no act and no set-up, so has_feature denies it for a
    // raised servant.
    bool is_service() const override { return true; }
    bool reserved() const override { return false; }
};

// A fighting mobile's spell at one of its opponents, through the whole
// casting procedure.
void cast_at_opponent(CHAR_DATA* mobile, int skill);
