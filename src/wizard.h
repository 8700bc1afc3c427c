// The wizards' powers, and the finishing step of every damage spell.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

// The base damage of a spell adjusted for the caster and the victim: the
// power of elements, the caster's intelligence and per-kind bonus, and the
// victim's saving throw. A base below 1 passes unchanged.
int spell_damage(CHAR_DATA* caster, CHAR_DATA* victim, int skill, int level, int source, int base, double power_factor);
// The caster's intelligence as a damage factor: 0.7 at 13 and below, 0.03
// more for each point above.
double spell_intelligence_factor(CHAR_DATA* caster);

// The power of elements has been rolled for the command under way; the
// damage core tunes with the superclass pair while it is set.
extern bool power_of_elements_computed;
// Forgets the roll: a new command line, or the next re-cast of a sustained
// spell.
void power_of_elements_forget();
// One cast that rolls the power of elements for itself alone (a sustained
// re-cast): the roll is forgotten on every way out, an unwinding script
// error included.
class PowerOfElementsRound {
public:
    PowerOfElementsRound() = default;
    PowerOfElementsRound(const PowerOfElementsRound&) = delete;
    PowerOfElementsRound& operator=(const PowerOfElementsRound&) = delete;
    ~PowerOfElementsRound() { power_of_elements_forget(); }
};
// A wizard's roll in the power of elements for a spell; true raises the
// damage of every spell of the command.
bool power_of_elements_roll(CHAR_DATA* caster, int skill);

// Hooks of the casting procedure. The lag of the cast, a wizard's
// concentration included.
void wizard_cast_lag(CHAR_DATA* ch, int sn);
// Whether a cast at a distance reaches its target; a miss is told.
bool far_casting_roll(CHAR_DATA* ch);
// A caster in silent mode may cast without a word.
void silent_cast_check(CHAR_DATA* ch, int sn);

// The protection against one element: the applies of the two resistances
// it raises and the element's name in the genitive.
void elemental_resistance(int skill, int level, CHAR_DATA* caster, CHAR_DATA* target, int source, int first_apply,
                          int second_apply, const char* element);
// Freezing and petrifaction: the victim's hands fail it. The texts: saved,
// to the room, to the victim, already affected.
void limb_spell(CHAR_DATA* caster, CHAR_DATA* target, int skill, int source, int level, const char* saved,
                const char* to_room, const char* to_victim, const char* already);
// The mana the object can hold as a mana spring.
int object_mana_value(OBJ_DATA* obj);
// Whether the object may be charged; a refusal is told.
bool mana_spring_check(CHAR_DATA* caster, OBJ_DATA* obj);
// Charges the object with the caster's mana.
void mana_spring_charge(CHAR_DATA* caster, OBJ_DATA* obj);
// What the viewer sees of the illusions around the target.
void fancy_glance(CHAR_DATA* viewer, CHAR_DATA* target);

// Where a hole swallowing the character leads.
ROOM_INDEX_DATA* find_hole_destination(CHAR_DATA* ch);
// Moves the victim to the room as a hole or a tornado does.
void displace_char(CHAR_DATA* caster, CHAR_DATA* victim, ROOM_INDEX_DATA* room);
// The hourly life of a gray walls room: it may collapse.
void gray_walls_update(ROOM_INDEX_DATA* room);
// Violent sun burns only by day: at nightfall its links in the room end.
void violent_sun_nightfall(ROOM_INDEX_DATA* room);
