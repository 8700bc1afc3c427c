// Which objects a character may wear, and the checks that drop or take off
// what no longer fits after its alignment, strength, size or rights changed.
#include "adventure.h"
#include "wear.h"

#include <algorithm>
#include <climits>

#include "act.h"
#include "act_obj.h"
#include "character.h"
#include "fight.h"
#include "iterator_stack.h"
#include "mem.h"
#include "mudstate.h"
#include "service_standins.h"
#include "blacksmith.h"
#include "skills.h"
#include "stats.h"
#include "dungeon.h"

namespace {

// Each check here reads a character's fields, compares them with an object's flags or weight and
// hands whatever no longer fits to drop_with_message or take_off_too_small. check_worn_objects is
// the broad entry, picking checks by bits; it ends in check_worn_limits, which repeats the
// strength and size checks until they settle. wear_refused is the entry for a single object and a
// chosen location. Two file-level variables steer the flow: checking_limits stops the limit checks
// from nesting, and keeping_scope, when set, turns drops into take-offs whose messages wait for
// tell().
const char* const SHOCK_MESSAGE = "$c-Ti испытывае$yшь|т| шок от прикосновения и роняе$yшь|т| $ov.";
const char* const TOO_WEAK_MESSAGE = "$c-Td не хватает силы удержать $ov.";
const char* const BURN_MESSAGE = "$c-Ti обжигае$yшься|тся| и роняе$yшь|т| $ov.";

// The test is a strict less-than, so -350 is the first evil value and -349 is still neutral; on
// the other side 350 is already good.
constexpr int ALIGN_EVIL_BELOW = -349;
constexpr int ALIGN_GOOD_FROM = 350;

// Objects that never leave the hands on their own.
constexpr int64_t STUCK_TO_HANDS = ITEM_NOREMOVE | ITEM_INVENTORY | ITEM_VIS_DEATH;

// Body parts each wear location needs (the tail also needs a tailed race).
constexpr int64_t slot_parts[MAX_WEAR] = {
    0,                         // light
    PART_FINGERS, PART_FINGERS, // fingers
    PART_NECK, PART_NECK,       // neck
    0,                         // body
    PART_HEAD, PART_LEGS, PART_FEET, PART_HANDS,
    PART_ARMS, PART_ARMS,       // arms, shield
    0, 0,                      // about, waist
    PART_ARMS, PART_ARMS,       // wrists
    PART_ARMS | PART_HANDS,     // wielded
    PART_ARMS | PART_HANDS,     // held
    0,                         // floating
    PART_ARMS | PART_HANDS,     // secondary
    PART_TAIL,
};

// The most a character may wield, in tenths.
int wield_limit(CHAR_DATA* ch)
{
    // The clamp keeps the index within 0 to 25 whatever the modifiers did. A table entry of 12
    // gives a limit of 120, compared directly with obj->weight.
    const int strength = std::clamp(current_stat(ch, STAT_STR), 0, 25);
    return 10 * strength_table[strength].wield;
}

bool has_hard_hand(CHAR_DATA* ch)
{
    // The number is tested first, so a skill number that was never assigned counts as not having
    // the skill.
    return gsn_hard_hand > 0 && get_skill(ch, gsn_hard_hand) > 0;
}

RACE_DATA* body_race(CHAR_DATA* ch)
{
    // A player in another form is judged by the race of that form, so a tail can come or go with
    // the form.
    if (ch->is_pc() && ch->form)
        return ch->form->race;
    return char_race(ch);
}

void strength_check(CHAR_DATA* ch)
{
    // The worn object is looked up and the limit worked out again at each location, because a drop
    // in an earlier turn may have changed both.
    for (int location : {WEAR_WIELD, WEAR_HOLD, WEAR_SECONDARY}) {
        OBJ_DATA* obj = worn_object(ch, location);
        if (!obj || (obj->extra_flags & (STUCK_TO_HANDS | ITEM_NODISARM)))
            continue;
        // Voice weapons stay in the hands whatever they weigh.
        if (is_weapon(obj) && (obj->value[4] & WEAPON_VOICE))
            continue;
        if (obj->weight > wield_limit(ch))
            drop_with_message(TOO_WEAK_MESSAGE, ch, obj);
    }
}

void size_check(CHAR_DATA* ch)
{
    // A two-handed weapon in the main hand leaves room for a shield or a second weapon only with
    // the hard hand skill. Even then a second two-hander needs size 3 or more.
    const bool hard_hand = has_hard_hand(ch);
    if (is_two_handed(worn_object(ch, WEAR_WIELD))) {
        if (OBJ_DATA* shield = worn_object(ch, WEAR_SHIELD); shield && !hard_hand)
            take_off_too_small(ch, shield);
        OBJ_DATA* secondary = worn_object(ch, WEAR_SECONDARY);
        if (secondary && (!hard_hand || (ch->size < 3 && is_two_handed(secondary))))
            take_off_too_small(ch, secondary);
    }
    // Looked up again because the block above may have taken it off. This test also covers a
    // two-hander in the second hand while the main hand holds something lighter or nothing.
    OBJ_DATA* secondary = worn_object(ch, WEAR_SECONDARY);
    if (is_two_handed(secondary) && (!hard_hand || ch->size < 3))
        take_off_too_small(ch, secondary);
}

// Set while check_worn_limits runs: what it drops recalculates the
// character, and that recalculation must not start the checks again.
bool checking_limits = false;

// Clears the flag on every way out of check_worn_limits. The destructor sets false rather than an
// earlier value, which is enough because check_worn_limits returns before making a second one.
class LimitsCheckScope {
public:
    LimitsCheckScope() { checking_limits = true; }
    ~LimitsCheckScope() { checking_limits = false; }
    LimitsCheckScope(const LimitsCheckScope&) = delete;
    LimitsCheckScope& operator=(const LimitsCheckScope&) = delete;
};

// The innermost KeepRefusedObjectsScope, or null.
KeepRefusedObjectsScope* keeping_scope = nullptr;

} // namespace

bool is_weapon(const OBJ_DATA* obj)
{
    // Null is accepted and gives false, so callers can pass the result of worn_object straight in;
    // is_two_handed relies on this.
    return obj && (obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON);
}

bool is_two_handed(const OBJ_DATA* obj)
{
    return is_weapon(obj) && (obj->value[4] & WEAPON_TWO_HANDS);
}

bool exorcist_refuses(const OBJ_DATA* obj)
{
    if (obj->extra_flags & ITEM_ANTIGOOD)
        return true;
    return is_weapon(obj) &&
           ((obj->value[4] & (WEAPON_VAMPIRIC | WEAPON_POISON)) || obj->value[3] == ATTACK_KIND_UNHOLY);
}

KeepRefusedObjectsScope::KeepRefusedObjectsScope() : outer_(keeping_scope)
{
    // Scopes form a stack through outer_, so they must end in the reverse order of their creation.
    keeping_scope = this;
}

KeepRefusedObjectsScope::~KeepRefusedObjectsScope()
{
    // Messages still waiting are discarded with the scope, so tell() has to be called before it
    // ends.
    keeping_scope = outer_;
}

void KeepRefusedObjectsScope::tell()
{
    std::vector<Kept> kept;
    // The list is emptied before anything is shown: a second tell() repeats nothing, and an object
    // deferred while messages go out lands in the fresh list.
    kept.swap(kept_);
    for (const Kept& k : kept)
        if (k.ch->valid && k.obj->valid && k.obj->carried_by == k.ch)
            act(k.ch, k.obj, nullptr, TO_ALL, POS_RESTING, "%s", k.format);
}

OBJ_DATA* worn_object(CHAR_DATA* ch, int wear_loc)
{
    // The walk stops at the first object that is not worn, so it depends on worn objects standing
    // ahead of the rest in the carrying list.
    for (OBJ_DATA* obj = ch ? ch->carrying : nullptr; obj && obj->wear_loc != WEAR_NONE; obj = obj->next_content)
        if (obj->wear_loc == wear_loc)
            return obj;
    return nullptr;
}

void check_worn_limits(CHAR_DATA* ch, int strength_threshold, int old_size)
{
    if (checking_limits || !ch || !ch->in_room || (mud_state & MUD_WEAKENING))
        return;
    LimitsCheckScope scope;
    // What the check drops may take strength with it; check again then.
    while (ch->mod_stat[STAT_STR] < strength_threshold) {
        // The threshold sinks to the present modifier, so another pass happens only if this one
        // lowered strength further. With threshold 2 and modifier 0 one pass runs; if a drop
        // brings the modifier to -1, a second follows.
        strength_threshold = ch->mod_stat[STAT_STR];
        strength_check(ch);
    }
    while (ch->size != old_size) {
        // Remembering the size before the check ends the loop unless taking something off changed
        // the size again.
        old_size = ch->size;
        size_check(ch);
    }
}

void drop_with_message(const char* format, CHAR_DATA* ch, OBJ_DATA* obj)
{
    if (!ch || !obj)
        return;
    if (keeping_scope) {
        // A refused object that was not worn stays where it is, and only its message is kept.
        if (obj->wear_loc != WEAR_NONE)
            obj->take_off(DROP_FORCED | DROP_SILENT);
        keeping_scope->defer(ch, obj, format);
        return;
    }
    act(ch, obj, nullptr, TO_ALL, POS_RESTING, "%s", format);
    // Read before the drop, while the character's place is still the one the drop starts from.
    const bool in_dungeon = in_dungeon_copy(ch);
    if (obj->may_drop(0, false) && !in_dungeon) {
        obj->drop(2);
        // The drop may have destroyed the object or left it in the hands.
        if (!obj->valid || obj->carried_by == ch)
            return;
        if (CHAR_DATA* taker = taker_on_record(ch))
            quest_on_obj_taken(taker, obj, ch);
    } else if (obj->wear_loc != WEAR_NONE) {
        // An object that may not be dropped, or any object in a dungeon copy, goes back to the
        // inventory instead of the floor.
        obj->take_off(2);
    }
}

void take_off_too_small(CHAR_DATA* ch, OBJ_DATA* obj)
{
    if (!ch || !obj)
        return;
    const char* format = "$c-Ti слишком мал$a, чтобы удерживать $ov.";
    // Unlike drop_with_message, the object never goes to the floor here, so the scope changes only
    // when the message is shown.
    if (keeping_scope)
        keeping_scope->defer(ch, obj, format);
    else
        act(ch, obj, nullptr, TO_ALL, POS_RESTING, "%s", format);
    obj->take_off(3);
}

bool CHAR_DATA::alignment_allows(OBJ_DATA* obj)
{
    if (alignment < ALIGN_EVIL_BELOW)
        return !(obj->extra_flags & ITEM_ANTIEVIL);
    if (alignment >= ALIGN_GOOD_FROM)
        return !(obj->extra_flags & ITEM_ANTIGOOD);
    return !(obj->extra_flags & ITEM_ANTINEUTRAL);
}

bool CHAR_DATA::may_hold_limited(OBJ_DATA* obj)
{
    // A limit of -1 means the object is not limited, and an object without a prototype has no
    // limit to break.
    if (!obj->prototype || obj->prototype->limit == -1)
        return true;
    // Pets, undead and mobiles with a master are refused; other mobiles may hold limited objects.
    if (is_npc())
        return !((act & ACT_PET) || undead || master);
    return !(pcdata && pcdata->pk_group < 2 && trust < LEVEL_IMMORTAL);
}

bool CHAR_DATA::has_body_slot(OBJ_DATA* obj, int wear_loc)
{
    bool fits = false;
    if (wear_loc >= 0 && wear_loc < MAX_WEAR) {
        const int64_t needed = slot_parts[wear_loc];
        // Every needed bit must be present: wielding asks for arms and hands both. Locations that
        // need 0 pass for any body.
        fits = (parts & needed) == needed;
        if (fits && wear_loc == WEAR_TAIL) {
            const RACE_DATA* r = body_race(this);
            fits = r && (r->flags & RACE_TAIL);
        }
    }
    // Objects with ITEM_VIS_DEATH fit whatever the body, even at a location outside the table.
    return fits || (obj && (obj->extra_flags & ITEM_VIS_DEATH));
}

bool CHAR_DATA::strong_enough_for(OBJ_DATA* obj, int wear_loc)
{
    if (wear_loc != WEAR_WIELD && wear_loc != WEAR_HOLD && wear_loc != WEAR_SECONDARY)
        return true;
    // Only overweight objects that stick to the hands are refused here, since strength_check skips
    // those and would not remove them later.
    return !(obj->weight > wield_limit(this) && (obj->extra_flags & STUCK_TO_HANDS));
}

bool CHAR_DATA::safe_room_allows(OBJ_DATA* obj)
{
    if (!in_room || !(in_room->room_flags & ROOM_SAFE))
        return true;
    // Only the unbroken run of APPLY_SPELL entries at the front is looked at; the first entry of
    // another kind ends the search.
    for (unsigned i = 0; i < obj->affected.size() && obj->affected[i].apply == APPLY_SPELL; ++i) {
        const int64_t sn = obj->affected[i].modifier;
        if (sn > 0 && sn < MAX_SKILL && (skill_table[sn].target & TAR_ATTACK))
            return false;
    }
    return true;
}

bool CHAR_DATA::wear_refused(OBJ_DATA* obj, int wear_loc)
{
    const char* refusal = nullptr;
    if (!alignment_allows(obj))
        refusal = SHOCK_MESSAGE;
    else if (!strong_enough_for(obj, wear_loc))
        refusal = TOO_WEAK_MESSAGE;
    else if (!safe_room_allows(obj))
        refusal = BURN_MESSAGE;
    if (!refusal)
        return false;
    // Refusing has a side effect: the object is dropped or taken off here, so after true the
    // caller can't assume the character still has it.
    drop_with_message(refusal, this, obj);
    return true;
}

void CHAR_DATA::check_worn_objects(int checks)
{
    if (!in_room)
        return;
    if (checks & WORN_CHECK_ALIGNMENT) {
        OBJ_DATA* cursor;
        IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, carrying);
        while (cursor && cursor->wear_loc != WEAR_NONE) {
            OBJ_DATA* obj = cursor;
            // The next object is fetched before the drop, which may take obj out of this list.
            cursor = obj->next_content;
            if (!alignment_allows(obj))
                drop_with_message(SHOCK_MESSAGE, this, obj);
        }
    }
    if (checks & (WORN_CHECK_LIMITED | WORN_CHECK_PK)) {
        OBJ_DATA* cursor;
        IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, carrying);
        // Unlike the alignment pass, this one goes through the whole inventory, because limited
        // and PK rules cover carried objects as well as worn ones.
        while (cursor) {
            OBJ_DATA* obj = cursor;
            cursor = obj->next_content;
            const bool refused = ((checks & WORN_CHECK_LIMITED) && !may_hold_limited(obj)) ||
                                 ((checks & WORN_CHECK_PK) && !pk_object_usable(obj));
            if (!refused)
                continue;
            ::act(this, obj, nullptr, TO_CHAR, POS_RESTING, "Ты не имеешь права носить $ov.");
            ::act(this, obj, nullptr, TO_ROOM, POS_RESTING, "$n не может носить $ov.");
            obj->drop(1);
        }
    }
    // A threshold no modifier is below, and the size itself, turn the two
    // checks off.
    check_worn_limits(this, (checks & WORN_CHECK_STRENGTH) ? 999999999 : INT_MIN,
                      (checks & WORN_CHECK_SIZE) ? -1 : size);
}
