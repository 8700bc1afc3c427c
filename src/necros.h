// A necromancer's undead servants: their kinds, their standing orders, the
// commands that list and order them, and how many one master can hold.
#pragma once

#include <cstdint>
#include <string>

#include "mem.h"

// UNDEAD_DATA::modes.
constexpr uint32_t UNDEAD_OBEYS = 0x3; // both bits: it has a master and obeys
constexpr uint32_t UNDEAD_ASSIST = 0x4;
constexpr uint32_t UNDEAD_ESCAPE = 0x8;
constexpr uint32_t UNDEAD_REPORTS = 0x10;
constexpr uint32_t UNDEAD_PASSIVE = 0x20;
constexpr uint32_t UNDEAD_SPELLS = 0x40;
constexpr uint32_t UNDEAD_SPELL_UPKEEP_DUE = 0x80;
constexpr uint32_t UNDEAD_MAGE_SPELLS = 0x100;
constexpr uint32_t UNDEAD_CLERIC_SPELLS = 0x200;
constexpr uint32_t UNDEAD_FOUGHT_AT_UPKEEP = 0x400;
constexpr uint32_t UNDEAD_WIMPY = 0x800;
constexpr uint32_t UNDEAD_GET = 0x1000;
constexpr uint32_t UNDEAD_HUNTING = 0x2000;
constexpr uint32_t UNDEAD_REPORT_NORMAL = 0x4000; // neither style bit: detailed
constexpr uint32_t UNDEAD_REPORT_SHORT = 0x8000;  // both: silent
constexpr uint32_t UNDEAD_LOOKED = 0x10000;       // looked around this pulse
constexpr uint32_t UNDEAD_SPECIAL = 0x80000;      // uses special attacks

// UNDEAD_ORDER::kind.
enum {
    UNDEAD_ORDER_NONE,
    UNDEAD_ORDER_KILL,
    UNDEAD_ORDER_STEAL,
    UNDEAD_ORDER_HUNT,
    UNDEAD_ORDER_TRIP,
    UNDEAD_ORDER_BASH,
    UNDEAD_ORDER_DIRT,
    UNDEAD_ORDER_DISARM,
    UNDEAD_ORDER_BACKSTAB,
    UNDEAD_ORDER_HEAL,
    UNDEAD_ORDER_DO,
};

// UNDEAD_ORDER::phase.
enum {
    UNDEAD_PHASE_WELL,        // all well
    UNDEAD_PHASE_RETRY,       // trying again, with a patience counter
    UNDEAD_PHASE_LATER,       // trying again at a later moment
    UNDEAD_PHASE_GIVEN_UP,
};

constexpr int UNDEAD_RANKS = 10;

// One kind of servant, from skeleton to lich, indexed by rank.
struct UNDEAD_KIND {
    const char* name;             // English; also one of the servant's keywords
    const char* short_pattern;    // %s: the creature's short description
    const char* room_pattern;     // %s: the creature; a second %s: a gender ending
    const char* description;
    const char* rise_text;        // to the room when a servant of this kind rises
    const char* turn_text;        // when a corpse is turned into this kind
    const char* corpse_description;
    const char* corpse_room_line; // %s: the creature's name
    int64_t imm_flags;            // added at every recalculation
    int64_t res_flags;
    int64_t vuln_flags;
    int sex;
    int short_case;               // 1: the creature's short description as it is
    int room_case;
    int corpse_case;
    int difficulty;               // per mille base of turning; lower is harder
    SKILL_LIST skills;            // given on rising; filled at boot
    int from;                     // the kind the corpse must have; -1 a fresh one
    RACE_DATA* race;              // filled at boot; none for the skeleton
    int resist_scale;             // tenths; ordinary mobiles use 10
};
extern UNDEAD_KIND undead_kinds[UNDEAD_RANKS];

// Every undead servant, through UNDEAD_DATA::next.
extern UNDEAD_DATA* undead_list;

// The kind of an undead servant; null for anyone else.
const UNDEAD_KIND* undead_kind_row(CHAR_DATA* ch);
// The name its master gave an undead servant; "" for anyone else.
const char* undead_servant_name(CHAR_DATA* ch);
// The mobile's servant record; one made for it goes to the head of the
// servant list.
UNDEAD_DATA* undead_record_of(CHAR_DATA* mobile);

// Capacity: what a servant of the rank costs its master's wisdom, and the
// dearer price of taking one more.
int undead_cost(int rank);
int undead_takeover_cost(int rank);
// Whether the servant is not too far above the necromancer's level to obey
// him: the higher its rank, the less.
bool undead_within_level(CHAR_DATA* necromancer, CHAR_DATA* servant);
// Whether the necromancer's wisdom still covers every servant it masters.
bool undead_capacity_ok(CHAR_DATA* necromancer);
// Whether the necromancer may take the servant on besides those it has.
bool may_control_undead(CHAR_DATA* necromancer, CHAR_DATA* servant);

// Forgets orders, enemies and modes but the spells it knows; it follows
// its master again.
void undead_clear_orders(CHAR_DATA* servant);
// The servant whose given name is the text's first word (a leading "-" is
// dropped); any master's.
CHAR_DATA* find_undead_by_name(const char* text);

// The report channel to the servant's master. Unless always, silent while
// the master stands in the servant's room and can see.
// Both texts are formats of the same arguments.
void undead_say(CHAR_DATA* servant, bool always, const char* long_text, const char* short_text, ...)
    __attribute__((format(printf, 3, 5))) __attribute__((format(printf, 4, 5)));
// A servant was attacked, by attacker (null: unseen) with the skill (0: a
// blow).
void undead_report_attacked(CHAR_DATA* attacker, CHAR_DATA* servant, int skill);
// The servant joins its master's fight by its own assist rule.
void undead_assist(CHAR_DATA* servant);
// A servant with the get mode picks up the weapon knocked from its master's
// hands and gives it back.
void return_knocked_weapon(CHAR_DATA* master, OBJ_DATA* weapon);
// The servant's parameters and queued orders.
void undead_show_status(CHAR_DATA* viewer, CHAR_DATA* servant);

// The master's thought reaching one servant; whether it was heard.
bool order_one_undead(CHAR_DATA* master, CHAR_DATA* servant, int mind_contact, int far_contact, const char* text);
// Parses and carries out one order; false when the servant refused it.
bool order_undead(CHAR_DATA* master, CHAR_DATA* servant, const char* text);

// The service that lets every servant act by itself, once a pulse.
void undead_update();
// Readies a freshly raised or loaded servant: bits, prototype values, the
// feature of its rank; an unfit body becomes a worthless one.
void setup_raised_undead(CHAR_DATA* servant);
// Whether servants raised from the prototype's bodies are worthless: the
// body is not fit, or the creature resists necromancy by its nature, trade
// or class (also for no prototype).
bool undead_prototype_unfit(const MOB_INDEX_DATA* proto);
// Fills the kinds' skill lists and animal races; at boot, after the races.
void boot_undead_tables();

// Whether a special attack can be tried at all against the victim; the
// servants' orders and the mobiles' own attacks ask these.
bool can_backstab(CHAR_DATA* attacker, CHAR_DATA* victim);
bool can_bash(CHAR_DATA* attacker, CHAR_DATA* victim);
bool dwarfs_victim(CHAR_DATA* attacker, CHAR_DATA* victim);
bool can_dirt_kick(CHAR_DATA* attacker, CHAR_DATA* victim);
bool can_trip(CHAR_DATA* attacker, CHAR_DATA* victim);
// The disarm command's hand word ("first", "second", "tail") aimed at the
// attacker's opponent; null, with the attack outcome set to refused, when
// nothing there can be taken.
const char* disarm_target_slot(CHAR_DATA* attacker, CHAR_DATA* victim);
// The quarry of the name ("2.name" counts): in the hunter's room, then any
// mortal elsewhere, then the free mobiles of the hunter's area; null none.
CHAR_DATA* find_hunt_target(CHAR_DATA* hunter, const char* name);
// The same with the form view off: shape-shifted players by their own name.
CHAR_DATA* find_hunt_target_true_form(CHAR_DATA* hunter, const char* name);

// ---------------------------------------------------------------------------
// The necromancers' spells of corpses and servants

// Whether a body of the form has the flesh and blood necromancy works on.
bool necro_body_fit(int64_t form);
// The prototype of the mobile whose corpse the caster may work on; null,
// the caster told why when the source is loud, for any other object.
MOB_INDEX_DATA* necro_corpse_check(CHAR_DATA* caster, OBJ_DATA* corpse, int source);
// The work of the ten morph spells: readies the corpse for the kind, or
// burns it.
void morph_corpse(CHAR_DATA* caster, OBJ_DATA* corpse, int kind, int source);
// Gives the corpse of the prototype the looks of the kind and marks it so.
void set_corpse_kind_texts(OBJ_DATA* corpse, MOB_INDEX_DATA* prototype, int kind);
// Turns a mobile, a freshly created one or one already in the world, into
// an undead servant of the rank (0..9): its record heads undead_list, it is
// set up, takes the kind's texts, nature and sex, and stands up with a tenth
// of its hit points and mana. The level is the caller's to set first.
// With a master it is brought into the master's room and obeys; the master
// takes it (it follows him, in his group) when may_control_undead allows,
// else it stays without one. A null master leaves it free and where it
// stands: the caller places a new mobile first and settles whom it hates
// (raise: the necromancer who woke it) and when it crumbles.
void make_undead_servant(CHAR_DATA* master, CHAR_DATA* mobile, int rank);
// An immortal's test: kills the victim and raises its corpse as the kind,
// the servant named after the kind; nothing for a kind outside 0..9.
void kill_and_raise(CHAR_DATA* killer, CHAR_DATA* victim, int kind);
// Carries the character through black smoke into the room; false when its
// own room lets nobody out that way.
bool smoke_transfer(CHAR_DATA* ch, ROOM_INDEX_DATA* room);

// ---------------------------------------------------------------------------
// The necromancers' curses and the objects made from bodies

// One use of a body-part object spent; the last one crumbles it to ash.
void object_use_spent(CHAR_DATA* caster, OBJ_DATA* obj);
// The owner's name an object made from a player's body carries between two
// markers ("{E" the English name, "{P" the Russian); "" when it has none.
std::string owner_name_from_object(const OBJ_DATA* obj, const char* marker);
// Poisons the potions, pills, drinks and food of the list and of what they
// contain.
void poison_carried_objects(OBJ_DATA* list, int level);
// The hourly harm of contagion and plague, and of poison and upas; the
// character may die.
void contagion_tick(CHAR_DATA* ch);
void poison_tick(CHAR_DATA* ch);
