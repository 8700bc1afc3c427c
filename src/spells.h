// The spell objects: one small class per spell, one constant object per
// class, bound to its rows of the skill table. Callers reach a spell only
// through these operations. Also the rules spells share: the saving throw,
// the dispel roll, the wear-off texts.
#pragma once

#include <string>

class CastContext;
struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

class CastFunctor {
public:
    virtual ~CastFunctor() = default;
    // Undoes the spell's effect on the object, else on the victim; whether
    // anything was removed.
    virtual bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const;
    // Whether the cast may go on; a refusal has told the caster why.
    virtual bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                          ROOM_INDEX_DATA* room, CastContext& cast) const;
    // The spell's work.
    virtual void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                         ROOM_INDEX_DATA* room, CastContext& cast) const = 0;
    // A short description of the argument for the skill display; "" none.
    virtual const char* argument_hint() const;
};

// The object of the rows that are not spells.
class NullSpell : public CastFunctor {
public:
    static const NullSpell object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// The spell object of a row: NullSpell's for rows out of range.
const CastFunctor& spell_object(int skill);

// Whether the victim resists a spell of the level and damage kind.
bool spell_saving_throw(int level, CHAR_DATA* caster, CHAR_DATA* victim, int skill, int damage_kind, int source);
// The damage kind of the skill's row; 0 for a number outside the table.
int skill_damage_kind(int skill);
// The same with the damage kind of the skill's row.
bool skill_saving_throw(int level, CHAR_DATA* caster, CHAR_DATA* victim, int skill, int source);
// The vnum of a random prototype of the item type among those that may be
// made at random; 0 when there is none.
int random_obj_vnum_of_type(int item_type);
// The nominative short description of such a random prototype; "" when
// none was drawn.
std::string random_obj_name(int item_type);
// The lists are made once, at the first draw; a world torn down and made
// anew (tests) drops them here.
void forget_random_obj_lists();
// The level an object counts at when its enchantments differ from its
// prototype's (older player files).
int enchanted_obj_level(OBJ_DATA* obj);
// The skill's name in the character's language; "" outside the table.
const char* skill_display_name(CHAR_DATA* ch, int skill);
// " '<name>'" for each of the four numbers that names a spell, in order.
std::string spell_names_text(CHAR_DATA* viewer, int first, int second, int third, int fourth);
// The character's defence against magic, as score shows it.
int magic_defence(CHAR_DATA* ch);
// Whether an affect of the level and kind bits (AFFECT_FROM_*) resists a
// dispel of the level.
bool dispel_resists(int dispel_level, int affect_level, int kind);
// The wear-off texts of the skill's row, with the victim as the actor.
void show_wear_off(int skill, CHAR_DATA* actor, CHAR_DATA* victim);
