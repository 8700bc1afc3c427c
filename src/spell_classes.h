// The classes of the spell objects that the skill table names. A row gets
// a class of its own by naming that class's object in its one `.spell`
// line; until then a spell row names PendingSpell's.
#pragma once

#include "magic.h"
#include "spells.h"

// A text "quiet for objects" is told only to casts that no object, feature,
// worn object or script made.
inline bool quiet_text_shown(int source) { return !(source & CAST_QUIET_FOR_OBJECTS); }
// A "speaking" text is told only to casts of the command, room spells,
// skills, race powers and resets.
inline bool speaking_text_shown(int source) { return (uint32_t(source) & CAST_SPEAKING) != 0; }
// Tells the caster (may be null) the text when the source speaks.
void tell_speaking(CHAR_DATA* caster, int source, const char* text);
// The same with the generic failure text.
void tell_spell_failed(CHAR_DATA* caster, int source);

// The sight spells' one routine: the affect bit for the row's duration.
// Texts: already there (caster on itself; on another), then success (to the
// target; to the caster when it is another).
struct SightTexts {
    const char* already_self;
    const char* already_other;
    const char* success_target;
    const char* success_caster;
};
void sight_spell(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source, uint64_t bit,
                 const SightTexts& texts);

// Whether a duel the caster fought when the spell began is over: what
// follows of the spell would strike outside it.
class ArenaWatch {
public:
    explicit ArenaWatch(CHAR_DATA* caster);
    bool left() const;

private:
    CHAR_DATA* caster_;
    bool was_;
};

// Whether the caster may put the words in the victim's mouth: the censor
// and the no-talk penalty of either; a refusal is told to the caster.
bool words_may_be_put_in_mouth(CHAR_DATA* caster, CHAR_DATA* victim, const char* text);

// The room a spell works in: the one it was cast at, else the caster's.
ROOM_INDEX_DATA* cast_room(CHAR_DATA* caster, ROOM_INDEX_DATA* room);

// The argument hint of the spells that reach a creature elsewhere.
inline constexpr const char* HINT_CREATURE_ELSEWHERE = "<монстр в другом месте>";

// A spell whose body is not written yet: a caster of his own will hears so
// and pays nothing; any other cast of it does nothing.
class PendingSpell : public CastFunctor {
public:
    static const PendingSpell object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Spells whose end lets a granted spell they held back return (charm
// person: the freed mobile turns on its master).
class Class_spell_berserk : public CastFunctor {
public:
    static const Class_spell_berserk object;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};
class Class_spell_frenzy : public CastFunctor {
public:
    static const Class_spell_frenzy object;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};
class Class_spell_calm : public CastFunctor {
public:
    static const Class_spell_calm object;
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};
class Class_spell_charm_person : public CastFunctor {
public:
    static const Class_spell_charm_person object;
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};
class Class_spell_giant_strength : public CastFunctor {
public:
    static const Class_spell_giant_strength object;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};
class Class_spell_haste : public CastFunctor {
public:
    static const Class_spell_haste object;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};
class Class_spell_slow : public CastFunctor {
public:
    static const Class_spell_slow object;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};
class Class_spell_weaken : public CastFunctor {
public:
    static const Class_spell_weaken object;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};

// The form skills: the wear-off of the transformation affect is the next
// step of the change of body. A form is taken with `morph`, which rolls the
// form's mastery and walks the body through its steps; casting it would skip
// all that, so the cast keeps the refusal of a spell given to nobody.
class Class_spell_morphing : public PendingSpell {
public:
    static const Class_spell_morphing object;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};

// Spells whose argument the skill display describes.
class Class_spell_control_weather : public CastFunctor {
public:
    static const Class_spell_control_weather object;
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};
class Class_spell_gate : public CastFunctor {
public:
    static const Class_spell_gate object;
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};
class Class_spell_send : public CastFunctor {
public:
    static const Class_spell_send object;
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};
class Class_spell_summon : public CastFunctor {
public:
    static const Class_spell_summon object;
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};
class Class_spell_locate_object : public CastFunctor {
public:
    static const Class_spell_locate_object object;
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};
class Class_spell_ventriloquate : public CastFunctor {
public:
    static const Class_spell_ventriloquate object;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};

// Sight that reaches a room further.
class Class_spell_farsight : public CastFunctor {
public:
    static const Class_spell_farsight object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Cover: the caster hides itself on the spot.
class Class_spell_masquerade : public CastFunctor {
public:
    static const Class_spell_masquerade object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// magic1.cpp
class Class_spell_armor : public CastFunctor {
public:
    static const Class_spell_armor object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// magic1_damage.cpp: bolts, touches and divine damage. Cause light, cause
// serious, cause critical and harm share Class_spell_harm.
class Class_spell_acid_blast : public CastFunctor {
public:
    static const Class_spell_acid_blast object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_burning_hands : public CastFunctor {
public:
    static const Class_spell_burning_hands object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_fireball : public CastFunctor {
public:
    static const Class_spell_fireball object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_lightning_bolt : public CastFunctor {
public:
    static const Class_spell_lightning_bolt object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_shocking_grasp : public CastFunctor {
public:
    static const Class_spell_shocking_grasp object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_direct_sound : public CastFunctor {
public:
    static const Class_spell_direct_sound object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_magic_missile : public CastFunctor {
public:
    static const Class_spell_magic_missile object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_chill_touch : public CastFunctor {
public:
    static const Class_spell_chill_touch object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_colour_spray : public CastFunctor {
public:
    static const Class_spell_colour_spray object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_flamestrike : public CastFunctor {
public:
    static const Class_spell_flamestrike object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_unholy_touch : public CastFunctor {
public:
    static const Class_spell_unholy_touch object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_general_purpose : public CastFunctor {
public:
    static const Class_spell_general_purpose object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_high_explosive : public CastFunctor {
public:
    static const Class_spell_high_explosive object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_harm : public CastFunctor {
public:
    static const Class_spell_harm object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_demonfire : public CastFunctor {
public:
    static const Class_spell_demonfire object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_dispel_evil : public CastFunctor {
public:
    static const Class_spell_dispel_evil object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_dispel_good : public CastFunctor {
public:
    static const Class_spell_dispel_good object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_ray_of_truth : public CastFunctor {
public:
    static const Class_spell_ray_of_truth object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_holy_touch : public CastFunctor {
public:
    static const Class_spell_holy_touch object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// magic1_storms.cpp: drains, omens, holy words, storms, chains, meteors and
// heated metal.
class Class_spell_energy_drain : public CastFunctor {
public:
    static const Class_spell_energy_drain object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_prophecy : public CastFunctor {
public:
    static const Class_spell_prophecy object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_holy_word : public CastFunctor {
public:
    static const Class_spell_holy_word object;

    // A caster at either end of the alignment scale, or exactly between
    // them, curses without a saving throw.
    static bool perfect_alignment(int alignment);

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_blizzard : public CastFunctor {
public:
    static const Class_spell_blizzard object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_hurricane : public CastFunctor {
public:
    static const Class_spell_hurricane object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_mental_storm : public CastFunctor {
public:
    static const Class_spell_mental_storm object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_earthquake : public CastFunctor {
public:
    static const Class_spell_earthquake object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_call_lightning : public CastFunctor {
public:
    static const Class_spell_call_lightning object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_chain_lightning : public CastFunctor {
public:
    static const Class_spell_chain_lightning object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_dust_devil : public CastFunctor {
public:
    static const Class_spell_dust_devil object;

    // The strength of the wind by the level and the room's sector.
    static int power(int level, int sector);
    // The armour its protective wind gives a character of the level.
    static int armour(int victim_level, int power);
    // How long the wind protects, in seconds; -1 for ever.
    static int seconds(int power, int source, ROOM_INDEX_DATA* room);

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_minute_meteors : public CastFunctor {
public:
    static const Class_spell_minute_meteors object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_heat_metal : public CastFunctor {
public:
    static const Class_spell_heat_metal object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
