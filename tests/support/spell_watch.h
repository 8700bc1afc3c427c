// A spell object that records what the casting code asks of it. Put into
// rows of the skill table, it stands for their spells while it lives; its
// own snapshot of the table puts the rows back when it goes.
#pragma once

#include "skills.h"
#include "spells.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class CastContext;
struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

// One call of the pre-check or the body, as the slot received it.
struct SpellCall {
    int skill;
    int level;
    CHAR_DATA* caster;
    CHAR_DATA* victim;
    OBJ_DATA* obj;
    int source;
    ROOM_INDEX_DATA* room;
    std::string text;   // the context's
    int target_kind;    // the context's
    uint32_t state;     // the context's, on entry
    bool muted;         // output was locked
    bool prechecked;    // a body only: the pre-check ran for this context just before
};

class SpellWatch : public CastFunctor {
public:
    // Watches the rows given; with none, every row but row 0.
    explicit SpellWatch(std::initializer_list<int> rows = {});
    SpellWatch(const SpellWatch&) = delete;
    SpellWatch& operator=(const SpellWatch&) = delete;

    // The row becomes a spell of this object with the target flags given.
    void make_spell(int skill, int target, uint64_t high_flags = 0);

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;

    // The skills whose bodies ran, in order.
    std::vector<int> performed() const;
    void clear()
    {
        prechecks.clear();
        bodies.clear();
    }

    mutable std::vector<SpellCall> prechecks;
    mutable std::vector<SpellCall> bodies;
    // The pre-check refuses these skills.
    std::vector<int> refused;
    // Runs inside each body, after it was recorded.
    std::function<void(const SpellCall&, CastContext&)> on_body;

private:
    SpellCall record(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                     ROOM_INDEX_DATA* room, const CastContext& cast) const;

    SkillTableSnapshot snapshot_;
    mutable const CastContext* checked_ = nullptr;
};
