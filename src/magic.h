// Casting: the record of one cast, the procedure every spell goes through,
// the victim's reaction and the permission checks spells share.
#pragma once

#include <cstdint>
#include <string>

#include "affects.h"

struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

// Cast sources are the origin bits of the affects a cast makes
// (AFFECT_FROM_*). Three bits carry a second name by what casts with them.
constexpr int AFFECT_FROM_FEATURE = AFFECT_FROM_HIT;   // mobile features
constexpr int AFFECT_FROM_RESET = AFFECT_FROM_NATURE;  // area resets
constexpr int AFFECT_FROM_RACE = AFFECT_FROM_RUNE;     // spells a race grants

// A cast of the character's own will: the command, skills, race powers.
constexpr int CAST_OWN_WILL = 0x3002;
inline bool is_own_will(int source) { return (source & CAST_OWN_WILL) != 0; }
// The same and the casts made from inside another spell.
constexpr int CAST_OWN_WILL_OR_SECONDARY = 0x3202;
// A spell tells its caster why it failed only for these sources.
constexpr uint32_t CAST_SPEAKING = 0xfff0b403;
// A text quiet for objects is shown only when none of these is set.
constexpr int CAST_QUIET_FOR_OBJECTS = 0xf4bfc;
// No saving throw against these (object powers, worn objects, resets).
constexpr int CAST_NEVER_SAVES = 0x9c1a0;
// A caster never saves against his own cast from these.
constexpr int CAST_SELF_NEVER_SAVES = 0xbf1b6;
// The saving throw counts the victim's level instead of its magic defence.
constexpr int CAST_LEVEL_DEFENCE = 0x83000;
// The save of the druids' seeds: the victim's level defends. The whole mask
// also holds a never-save bit, which would leave no save at all.
constexpr int CAST_LEVEL_SAVE = CAST_LEVEL_DEFENCE & ~CAST_NEVER_SAVES;

// What the context's target is.
constexpr int CAST_TARGET_CHAR = 0;
constexpr int CAST_TARGET_OBJ = 1;
constexpr int CAST_TARGET_TEXT = 3;

// CastContext::state bits.
constexpr uint32_t CAST_STATE_ENGAGED = 0x1;    // the victim was engaged in this cast
constexpr uint32_t CAST_STATE_NO_LEARNING = 0x2;

// CastContext::invoke flags.
constexpr int INVOKE_DEFLECT = 0x1;  // the victim may deflect the spell
constexpr int INVOKE_PRECHECK = 0x2; // the spell's pre-cast check runs first

// CastContext::provoke and start_fight results.
constexpr int PROVOKE_GO_ON = 0;
constexpr int PROVOKE_FORBIDDEN = 1;
constexpr int PROVOKE_EVADED = 2;
constexpr int PROVOKE_NOT_ENGAGED = 3;

// One cast: always a local of its caller, never stored.
class CastContext {
public:
    // A character target (may be null): the room is the victim's, else the caster's.
    CastContext(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source);
    // An object target: the room is the caster's.
    CastContext(int skill, int level, CHAR_DATA* caster, OBJ_DATA* obj, int source);
    // A text target: the room is the caster's.
    CastContext(int skill, int level, CHAR_DATA* caster, const char* text, int source);

    // Fills the context from a player's words; false when there is nothing
    // to cast at (the caster was told why unless quiet). The row's target
    // flags in ignored_flags do not count for this resolution.
    bool resolve_target(int skill, int level, CHAR_DATA* caster, const char* text, int source, bool quiet,
                        int ignored_flags = 0);
    // The whole procedure: checks, mana, lag, words, the roll, the victim's
    // reaction, the spell's body and learning.
    void cast();
    // Runs the spell object: INVOKE_PRECHECK first asks its pre-cast check,
    // INVOKE_DEFLECT lets the victim deflect. Whether the body ran.
    bool invoke(int flags);

    // Casts made from inside a spell body: the caster, text and state of
    // this context, source AFFECT_FROM_SECONDARY, pre-check and body only.
    void cast_on_char(int skill, int level, CHAR_DATA* victim);
    void cast_on_obj(int skill, int level, OBJ_DATA* obj);
    void cast_on_text(int skill, int level, const char* text);

    // The victim's reaction to the cast (PROVOKE_*): a null victim means
    // the context's own.
    int provoke(CHAR_DATA* victim, bool direct, int damage_flags);
    int start_fight(CHAR_DATA* victim, int damage_flags);
    // A harmful body that took effect: the victim fights back unless the
    // cast was silent.
    void provoke_victim();

    // Whether a charmed caster refuses the cast (and says so).
    bool check_charmed_caster();
    // The charmed-caster test for each spell of the object's values
    // first..last; false when one is refused.
    bool check_item_spells(OBJ_DATA* obj, int first, int last);
    // One spell of a magic object at the prepared target; false stops the
    // object's further spells (the target is gone).
    bool cast_from_item(bool cast);

    int skill = 0;
    std::string text;
    ROOM_INDEX_DATA* room = nullptr;
    int level = 0;
    int target_kind = CAST_TARGET_CHAR;
    CHAR_DATA* caster = nullptr;
    CHAR_DATA* victim = nullptr;
    OBJ_DATA* obj = nullptr;
    int source = 0;
    uint32_t state = 0;
};

// The current cast is not voiced: no words, no alarm. Cleared when a cast
// starts and when it ends.
extern bool cast_is_silent;
// The outcome of the current action as undead servants' orders read it:
// 2 when the caster lacked mana.
extern int action_outcome;

// The ending of "Ты не смог%s сосредоточиться." by the caster's sex.
const char* cast_failure_ending(CHAR_DATA* ch);

// The spell oasis draws on: the second word of its text, after the fountain.
std::string oasis_spell_word(const std::string& text);

// The words a caster mumbles for the spell's english name.
std::string spell_words(const char* name);
// Shows "$n бормочет '...'." to everyone else in the caster's room.
void say_spell_words(CHAR_DATA* caster, int skill);

// Permission checks shared by all spells; verbose tells the caster why not.
bool spell_allowed(CHAR_DATA* caster, int skill, bool verbose);
bool may_cast_at(CHAR_DATA* caster, CHAR_DATA* victim, bool verbose, int skill);
bool offensive_spell_permitted(CHAR_DATA* caster, CHAR_DATA* victim, bool verbose, int skill);
bool beneficial_spell_permitted(CHAR_DATA* caster, CHAR_DATA* target, bool verbose, int skill);
bool area_spell_may_hit(CHAR_DATA* caster, CHAR_DATA* bystander, CHAR_DATA* primary, int skill);
bool area_spell_may_help(CHAR_DATA* caster, CHAR_DATA* bystander, CHAR_DATA* primary, int skill);
bool may_item_cast_at(CHAR_DATA* caster, CHAR_DATA* victim, CHAR_DATA* primary, int skill);
// Help that does not draw the caster into the target's fight.
bool is_neutral_help(CHAR_DATA* caster, CHAR_DATA* target, int skill);
