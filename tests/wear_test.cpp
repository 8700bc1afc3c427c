/*
 * Checks which objects a character may put on and keep, and what happens to those he may not. Most
 * tests put a torch straight into a slot, bypassing the rules for wearing, then change the
 * character and let recalc, change_alignment or check_worn_objects find what no longer fits. The
 * outcome is read from where the object ends up and from the lines captured for Ivan, who wears
 * it, and Maria, who looks on. The checks also read the global mud_state and skill_table, so the
 * tests that change them must put them back.
 */
#include "wear.h"

#include "affects.h"
#include "mem.h"
#include "mudstate.h"
#include "service_standins.h"
#include "skills.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// The result can be pushed on an object, as its bonus, or straight on a character, as a curse. For
// APPLY_SPELL the modifier is an index into skill_table.
AFFECT wear_affect(int apply, int modifier)
{
    AFFECT af;
    af.origin = AFFECT_FROM_EQUIPMENT;
    af.duration = -1;
    af.apply = apply;
    af.modifier = modifier;
    return af;
}

class WearTest : public ::testing::Test {
public:
    WearTest() : saved_state_(mud_state)
    {
        cap.attach(w.ivan);
        cap.attach(w.maria);
        w.ivan->level = 40; // old enough for hard hand
        // Ivan's derived values are worked out anew after the change of level, before a test
        // relies on them.
        w.ivan->recalc();
    }
    ~WearTest() override
    {
        mud_state = saved_state_;
    }

    // A torch turned into whatever the case needs, worn by ch at the
    // location (55555: only carried).
    OBJ_DATA* wear(CHAR_DATA* ch, int location, int item_type = ITEM_WEAPON, int weight = 10)
    {
        // The location is written directly, so nothing is refused here and nothing is
        // recalculated: a bonus pushed on the object counts only after the caller's recalc.
        // value[4] holds the weapon flags and is cleared for the test to set.
        OBJ_DATA* obj = w.give_object(w.torch_proto, ch);
        obj->item_type = item_type;
        obj->value[4] = 0;
        obj->weight = weight;
        obj->wear_loc = location;
        return obj;
    }

    // Hard hand is the knights' own skill.
    void give_hard_hand(CHAR_DATA* ch, bool has)
    {
        // The knight bit stays on in both cases, so the learned percentage alone decides whether
        // the character has the skill.
        ch->pcdata->learned[gsn_hard_hand] = has ? 75 : 0;
        ch->act |= ACT_KNIGHT;
    }

    TinyWorld w;
    OutputCapture cap;

private:
    int64_t saved_state_;
};

// One of two ways to lose a worn object: here it has left the character for the floor, while
// carried_unworn means that it only came off and stayed with him.
bool lies_in(const OBJ_DATA* obj, const ROOM_INDEX_DATA* room)
{
    return obj->in_room == room && !obj->carried_by;
}

bool carried_unworn(const OBJ_DATA* obj, const CHAR_DATA* ch)
{
    return obj->carried_by == ch && obj->wear_loc == WEAR_NONE;
}

// ---------------------------------------------------------------------------
// Alignment

TEST_F(WearTest, AlignmentShiftDropsWhatShocks)
{
    CHAR_DATA* ivan = w.ivan;
    ivan->set_alignment(400);
    OBJ_DATA* left = wear(ivan, WEAR_FINGER_L, ITEM_TRASH);
    OBJ_DATA* right = wear(ivan, WEAR_FINGER_R, ITEM_TRASH);
    OBJ_DATA* amulet = wear(ivan, WEAR_NECK_1, ITEM_TRASH);
    OBJ_DATA* spare = wear(ivan, WEAR_NONE, ITEM_TRASH);
    left->extra_flags = right->extra_flags = spare->extra_flags = ITEM_ANTIEVIL;
    amulet->extra_flags = ITEM_ANTIGOOD;
    cap.take(ivan);

    // The argument is the new alignment, not a difference: at -400 Ivan is evil and the anti-evil
    // rings shock him, whereas 400 - 400 = 0 would be neutral and leave them on. Both rings must
    // go in one check, so the walk over his objects has to survive a drop.
    ivan->change_alignment(-400);
    EXPECT_TRUE(lies_in(left, w.square));
    EXPECT_TRUE(lies_in(right, w.square));
    EXPECT_EQ(amulet->wear_loc, WEAR_NECK_1);
    EXPECT_TRUE(carried_unworn(spare, ivan)) << "only worn objects shock";
    const std::string told = cap.take(ivan);
    EXPECT_NE(told.find("Ты испытываешь шок от прикосновения и роняешь факел."), std::string::npos) << told;
    EXPECT_NE(cap.take(w.maria).find("Иван испытывает шок от прикосновения и роняет факел."), std::string::npos);
}

TEST_F(WearTest, AlignmentBands)
{
    struct Case {
        int alignment;
        int64_t refused;
    };
    // The values sit on both sides of each border: -350 and below is evil, 350 and above is good,
    // and what lies between is neutral. At each value exactly one of the three flags is refused.
    const Case cases[] = {
        {-350, ITEM_ANTIEVIL}, {-349, ITEM_ANTINEUTRAL}, {349, ITEM_ANTINEUTRAL}, {350, ITEM_ANTIGOOD},
    };
    OBJ_DATA* obj = wear(w.ivan, WEAR_NONE, ITEM_TRASH);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        w.ivan->set_alignment(c.alignment);
        for (int64_t flag : {ITEM_ANTIEVIL, ITEM_ANTINEUTRAL, ITEM_ANTIGOOD}) {
            obj->extra_flags = flag;
            EXPECT_EQ(w.ivan->alignment_allows(obj), flag != c.refused) << flag;
        }
    }
}

// ---------------------------------------------------------------------------
// Strength

TEST_F(WearTest, StrengthCheckRunsAgainAsStrengthFalls)
{
    // Strength 13 + 5 from the held object: wield value 25. A curse of -2
    // leaves 16 (limit 160): the held object goes, taking its +5 with it,
    // and at 11 (limit 110) the wielded one goes too.
    CHAR_DATA* ivan = w.ivan;
    // The weights are picked for the two stages. At strength 18 the limit is 250 and both objects
    // stay; at 16 only the 240 is too much; the 140 falls only if the check is repeated after the
    // held object's bonus has gone.
    OBJ_DATA* wielded = wear(ivan, WEAR_WIELD, ITEM_WEAPON, 140);
    OBJ_DATA* held = wear(ivan, WEAR_HOLD, ITEM_TRASH, 240);
    held->affected.push(wear_affect(APPLY_STR, 5));
    ivan->recalc();
    ASSERT_EQ(wielded->wear_loc, WEAR_WIELD);
    ASSERT_EQ(held->wear_loc, WEAR_HOLD);

    ivan->affected.push(wear_affect(APPLY_STR, -2));
    ivan->recalc();
    EXPECT_TRUE(lies_in(held, w.square));
    EXPECT_TRUE(lies_in(wielded, w.square));
    EXPECT_NE(cap.take(ivan).find("Тебе не хватает силы удержать факел."), std::string::npos);
}

TEST_F(WearTest, StrengthCheckSparesWhatStaysInHand)
{
    struct Case {
        const char* what;
        int location;
        int64_t extra;
        int weapon_flags;
        int weight;
        bool stays;
    };
    // The limit is ten times the wield value, here 130: an object of exactly 130 stays and one of
    // 131 falls. The rows with 500 are far above it, so only their slot or flag can keep them in
    // place.
    const Case cases[] = {
        {"too heavy to wield", WEAR_WIELD, 0, 0, 131, false},
        {"just heavy enough", WEAR_WIELD, 0, 0, 130, true},
        {"too heavy to hold", WEAR_HOLD, 0, 0, 131, false},
        {"too heavy as a second weapon", WEAR_SECONDARY, 0, 0, 131, false},
        {"worn elsewhere", WEAR_BODY, 0, 0, 500, true},
        {"noremove", WEAR_WIELD, ITEM_NOREMOVE, 0, 500, true},
        {"a shop's stock", WEAR_WIELD, ITEM_INVENTORY, 0, 500, true},
        {"vis_death", WEAR_WIELD, ITEM_VIS_DEATH, 0, 500, true},
        {"nodisarm", WEAR_WIELD, ITEM_NODISARM, 0, 500, true},
        {"a voice weapon", WEAR_WIELD, 0, WEAPON_VOICE, 500, true},
    };
    CHAR_DATA* ivan = w.ivan; // strength 13: wield value 13
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_DATA* obj = wear(ivan, c.location, ITEM_WEAPON, c.weight);
        obj->extra_flags = c.extra;
        obj->value[4] = c.weapon_flags;
        ivan->check_worn_objects(WORN_CHECK_STRENGTH);
        if (c.stays) {
            EXPECT_EQ(obj->wear_loc, c.location);
        } else {
            EXPECT_TRUE(lies_in(obj, w.square));
        }
        // An object that stayed is moved away, so the next row starts with empty hands.
        if (obj->carried_by)
            obj->into_room(w.market);
    }
}

TEST_F(WearTest, RejectedObjectOnlyComesOffWhereItCannotBeDropped)
{
    struct Case {
        const char* what;
        bool in_dungeon;
        int64_t extra;
        bool dropped;
    };
    // The strength check rejects the object in every row and gives the same message; the rows
    // differ only in whether it reaches the floor. The dungeon setting is written anew for each
    // row, so the third is not influenced by the second.
    const Case cases[] = {
        {"dropped elsewhere", false, 0, true},
        {"taken off in the dungeon game's area", true, 0, false},
        {"taken off when it may not be dropped", false, ITEM_NODROP, false},
    };
    CHAR_DATA* ivan = w.ivan;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.make_dungeon_copy(w.city, c.in_dungeon);
        OBJ_DATA* obj = wear(ivan, WEAR_WIELD, ITEM_WEAPON, 500);
        obj->extra_flags = c.extra;
        ivan->recalc();
        if (c.dropped) {
            EXPECT_TRUE(lies_in(obj, w.square));
        } else {
            EXPECT_TRUE(carried_unworn(obj, ivan));
        }
        EXPECT_NE(cap.take(ivan).find("Тебе не хватает силы удержать факел."), std::string::npos);
        obj->into_room(w.market);
    }
}

TEST_F(WearTest, ChecksWaitWhileWeakeningWorksAndOutsideRooms)
{
    CHAR_DATA* ivan = w.ivan;
    OBJ_DATA* obj = wear(ivan, WEAR_WIELD, ITEM_WEAPON, 500);
    // While this bit is set, recalc leaves even a weapon of 500 in hand. The check is only put
    // off: the recalc at the end of the test, with the bit cleared, drops the same weapon.
    mud_state |= MUD_WEAKENING;
    ivan->recalc();
    EXPECT_EQ(obj->wear_loc, WEAR_WIELD);
    mud_state &= ~MUD_WEAKENING;

    // A character who is in no room has no floor to drop things on, so his weapon must stay where
    // it is.
    CHAR_DATA* nowhere = w.add_player("Nobody", "Никто", SEX_MALE, 10, nullptr);
    OBJ_DATA* other = wear(nowhere, WEAR_WIELD, ITEM_WEAPON, 500);
    check_worn_limits(nowhere, 999999999, nowhere->size);
    EXPECT_EQ(other->wear_loc, WEAR_WIELD);

    ivan->recalc();
    EXPECT_TRUE(lies_in(obj, w.square));
}

// ---------------------------------------------------------------------------
// Size

TEST_F(WearTest, SizeCheck)
{
    struct Case {
        const char* what;
        bool wield_two_handed;
        bool second;
        bool second_two_handed;
        bool shield;
        bool hard_hand;
        int size;
        bool second_stays;
        bool shield_stays;
    };
    // Beside a two-handed weapon, a shield or a second weapon stays only with hard hand, whatever
    // the size. A second weapon that is itself two-handed needs both hard hand and size 3.
    const Case cases[] = {
        {"a shield beside a two-handed weapon needs hard hand", true, false, false, true, false, 3, false, false},
        {"hard hand holds the shield", true, false, false, true, true, 3, false, true},
        {"a second weapon beside a two-handed one needs hard hand", true, true, false, false, false, 3, false, false},
        {"hard hand holds it at any size", true, true, false, false, true, 2, true, false},
        {"a size-2 character cannot keep a two-handed second weapon", false, true, true, false, true, 2, false,
         false},
        {"size 3 with hard hand can", false, true, true, false, true, 3, true, false},
        {"without hard hand nobody can", false, true, true, false, false, 5, false, false},
        {"one-handed weapons stay", false, true, false, true, false, 2, true, true},
    };
    CHAR_DATA* ivan = w.ivan;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The size is set on the race and reaches Ivan through recalc, which the assertion below
        // confirms before anything is judged.
        w.human->size = c.size;
        give_hard_hand(ivan, c.hard_hand);
        OBJ_DATA* wield = wear(ivan, WEAR_WIELD);
        wield->value[4] = c.wield_two_handed ? WEAPON_TWO_HANDS : 0;
        OBJ_DATA* second = c.second ? wear(ivan, WEAR_SECONDARY) : nullptr;
        if (second)
            second->value[4] = c.second_two_handed ? WEAPON_TWO_HANDS : 0;
        OBJ_DATA* shield = c.shield ? wear(ivan, WEAR_SHIELD, ITEM_ARMOR) : nullptr;
        ivan->recalc();
        ASSERT_EQ(ivan->size, c.size);
        // Whatever recalc printed is thrown away, so the text examined later comes from the size
        // check alone.
        cap.take(ivan);

        ivan->check_worn_objects(WORN_CHECK_SIZE);
        if (second) {
            EXPECT_EQ(second->wear_loc, c.second_stays ? WEAR_SECONDARY : WEAR_NONE);
        }
        if (shield) {
            EXPECT_EQ(shield->wear_loc, c.shield_stays ? WEAR_SHIELD : WEAR_NONE);
        }
        const bool told = (second && !c.second_stays) || (shield && !c.shield_stays);
        EXPECT_EQ(cap.take(ivan).find("Ты слишком мал, чтобы удерживать факел.") != std::string::npos, told);
        // The first weapon keeps its place in every row; only the second weapon or the shield
        // gives way.
        EXPECT_EQ(wield->wear_loc, WEAR_WIELD);
        for (OBJ_DATA* obj : {wield, second, shield})
            if (obj)
                obj->into_room(w.market);
    }
}

TEST_F(WearTest, ShrinkingTakesOffTwoHandedSecondWeapon)
{
    CHAR_DATA* ivan = w.ivan;
    w.human->size = 3;
    give_hard_hand(ivan, true);
    wear(ivan, WEAR_WIELD);
    OBJ_DATA* second = wear(ivan, WEAR_SECONDARY);
    second->value[4] = WEAPON_TWO_HANDS;
    ivan->recalc();
    ASSERT_EQ(second->wear_loc, WEAR_SECONDARY);

    // Size 3 was just enough for this weapon. The curse makes it 2, and recalc must notice that by
    // itself, with no direct call of the check.
    ivan->affected.push(wear_affect(APPLY_SIZE, -1));
    ivan->recalc();
    EXPECT_EQ(ivan->size, 2);
    // An object he has become too small for goes back among the things he carries, unlike one too
    // heavy, which falls to the floor where it can.
    EXPECT_TRUE(carried_unworn(second, ivan));
}

// ---------------------------------------------------------------------------
// What may be worn

TEST_F(WearTest, BodySlots)
{
    struct Case {
        const char* what;
        int64_t parts;
        int location;
        bool race_tail;
        bool in_form;
        int64_t extra;
        bool fits;
    };
    // The two wielding rows each lack one part, which shows that hands and arms are both needed,
    // while a shield asks for arms alone. A tail slot needs the body part and also a race flagged
    // as tailed.
    const Case cases[] = {
        {"a humanoid wears a ring", PARTS_HUMANOID, WEAR_FINGER_L, false, false, 0, true},
        {"no fingers, no ring", PARTS_HUMANOID & ~PART_FINGERS, WEAR_FINGER_R, false, false, 0, false},
        {"wielding needs hands", PART_ARMS, WEAR_WIELD, false, false, 0, false},
        {"and arms", PART_HANDS, WEAR_SECONDARY, false, false, 0, false},
        {"a shield needs arms", PART_ARMS, WEAR_SHIELD, false, false, 0, true},
        {"anybody wears about the body", 0, WEAR_ABOUT, false, false, 0, true},
        {"anybody has something floating", 0, WEAR_FLOAT, false, false, 0, true},
        {"a tail without a tailed race is refused", PARTS_HUMANOID | PART_TAIL, WEAR_TAIL, false, false, 0, false},
        {"a tailed race with a tail", PARTS_HUMANOID | PART_TAIL, WEAR_TAIL, true, false, 0, true},
        {"a tailed race without a tail", PARTS_HUMANOID, WEAR_TAIL, true, false, 0, false},
        {"a shape-shifted player counts its form's race", PARTS_HUMANOID | PART_TAIL, WEAR_TAIL, false, true, 0, true},
        {"vis_death fits anywhere", 0, WEAR_TAIL, false, false, ITEM_VIS_DEATH, true},
        {"no such slot", PARTS_HUMANOID, WEAR_NONE, false, false, 0, false},
    };
    CHAR_DATA* ivan = w.ivan;
    OBJ_DATA* obj = wear(ivan, WEAR_NONE, ITEM_TRASH);
    // The wolf race gets a tail while the human race has none in the shape-shifted row, so a fit
    // there can only come from the race of the form.
    w.wolf_race->flags |= RACE_TAIL;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ivan->parts = c.parts;
        w.human->flags = c.race_tail ? RACE_TAIL : 0;
        ivan->form = c.in_form ? w.wolf_proto : nullptr;
        obj->extra_flags = c.extra;
        EXPECT_EQ(ivan->has_body_slot(obj, c.location), c.fits);
    }
    ivan->form = nullptr;
    // The slot can also be asked about with no object in hand; then there are no object flags to
    // consider.
    EXPECT_TRUE(ivan->has_body_slot(nullptr, WEAR_LIGHT));
}

TEST_F(WearTest, LimitedObjectRights)
{
    struct Case {
        const char* what;
        bool limited;
        bool mobile;
        int64_t act;
        bool has_master;
        int pk_group;
        int trust;
        bool may;
    };
    // Group 1 is refused and group 2 allowed, and the immortal passes on trust alone, since his
    // group is 0. For mobiles, being a pet or having a master is each enough to refuse.
    const Case cases[] = {
        {"anyone holds an unlimited object", false, false, 0, false, 0, 0, true},
        {"a player outside the PK groups may not", true, false, 0, false, 1, 0, false},
        {"a PK player may", true, false, 0, false, 2, 0, true},
        {"an immortal may", true, false, 0, false, 0, LEVEL_IMMORTAL, true},
        {"a free mobile may", true, true, 0, false, 0, 0, true},
        {"a pet may not", true, true, ACT_PET, false, 0, 0, false},
        {"a follower may not", true, true, 0, true, 0, 0, false},
    };
    OBJ_DATA* sword = w.add_object(w.sword_proto, w.market); // limit 1
    OBJ_DATA* torch = w.add_object(w.torch_proto, w.market);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each mobile row gets a new wolf, so the flags added by one row cannot reach the next.
        CHAR_DATA* ch = c.mobile ? w.add_mobile(w.wolf_proto, w.glade) : w.ivan;
        ch->act |= c.act;
        ch->master = c.has_master ? w.maria : nullptr;
        if (ch->pcdata)
            ch->pcdata->pk_group = c.pk_group;
        ch->trust = c.trust;
        EXPECT_EQ(ch->may_hold_limited(c.limited ? sword : torch), c.may);
        ch->master = nullptr;
    }
}

TEST_F(WearTest, RightsCheckDropsLimitedObjects)
{
    CHAR_DATA* ivan = w.ivan;
    OBJ_DATA* sword = w.give_object(w.sword_proto, ivan);
    OBJ_DATA* torch = w.give_object(w.torch_proto, ivan);
    // The sword is merely carried. Rights cover everything he has with him, whereas the alignment
    // check looks at worn objects only.
    sword->wear_loc = WEAR_NONE;
    ivan->check_worn_objects(WORN_CHECK_LIMITED);
    EXPECT_TRUE(lies_in(sword, w.square));
    EXPECT_EQ(torch->carried_by, ivan);
    EXPECT_NE(cap.take(ivan).find("Ты не имеешь права носить меч."), std::string::npos);
    EXPECT_NE(cap.take(w.maria).find("Иван не может носить меч."), std::string::npos);

    // PK rights answer yes until they exist.
    OBJ_DATA* again = w.give_object(w.torch_proto, ivan);
    ivan->check_worn_objects(WORN_CHECK_PK);
    EXPECT_EQ(again->carried_by, ivan);
}

TEST_F(WearTest, WearRefusals)
{
    struct Case {
        const char* what;
        int location;
        int alignment;
        int64_t extra;
        int weight;
        bool safe_room;
        int first_spell_target; // -1: no spell record
        bool spell_second;
        const char* told; // null: not refused
    };
    // The two rows of weight 500 for the hand differ in ITEM_NOREMOVE. Without it the object is
    // let through, because the strength check can drop it later; with it that check would spare
    // the object, so it has to be refused now.
    const Case cases[] = {
        {"a fitting object", WEAR_WIELD, 0, 0, 10, false, -1, false, nullptr},
        {"the alignment forbids it", WEAR_WIELD, 0, ITEM_ANTINEUTRAL, 10, false, -1, false,
         "Ты испытываешь шок от прикосновения и роняешь факел."},
        {"too heavy and stuck to the hand", WEAR_WIELD, 0, ITEM_NOREMOVE, 500, false, -1, false,
         "Тебе не хватает силы удержать факел."},
        {"too heavy but droppable later", WEAR_WIELD, 0, 0, 500, false, -1, false, nullptr},
        {"weight does not count on the body", WEAR_BODY, 0, ITEM_NOREMOVE, 500, false, -1, false, nullptr},
        {"an offensive spell in a safe room", WEAR_HEAD, 0, 0, 10, true, 1, false,
         "Ты обжигаешься и роняешь факел."},
        {"a harmless spell in a safe room", WEAR_HEAD, 0, 0, 10, true, 0, false, nullptr},
        {"an offensive spell outside safe rooms", WEAR_HEAD, 0, 0, 10, false, 1, false, nullptr},
        {"only the leading spell records count", WEAR_HEAD, 0, 0, 10, true, 1, true, nullptr},
    };
    // skill_table is global; the snapshot puts back the two entries changed below when the test
    // ends.
    SkillTableSnapshot snapshot;
    skill_table[77].target = TAR_ATTACK | TAR_CHAR;
    skill_table[78].target = TAR_DEFENSIVE | TAR_CHAR;
    CHAR_DATA* ivan = w.ivan;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ivan->set_alignment(c.alignment);
        w.square->room_flags = c.safe_room ? ROOM_SAFE : 0;
        OBJ_DATA* obj = wear(ivan, WEAR_NONE, ITEM_WEAPON, c.weight);
        obj->extra_flags = c.extra;
        // Pushing adds at the end, so this bonus stands ahead of the spell. The search for spells
        // stops at the first record that is not one, and the offensive spell behind it goes
        // unnoticed even in a safe room.
        if (c.spell_second)
            obj->affected.push(wear_affect(APPLY_HITROLL, 1));
        if (c.first_spell_target >= 0)
            obj->affected.push(wear_affect(APPLY_SPELL, c.first_spell_target == 1 ? 77 : 78));
        cap.take(ivan);
        // The slot is passed separately because the object is not worn yet. A refusal is more than
        // an answer: it also tells the character why and drops the object, while an accepted
        // object is left alone without a word.
        EXPECT_EQ(ivan->wear_refused(obj, c.location), c.told != nullptr);
        const std::string text = cap.take(ivan);
        if (c.told) {
            EXPECT_NE(text.find(c.told), std::string::npos) << text;
            EXPECT_TRUE(lies_in(obj, w.square));
        } else {
            EXPECT_EQ(text, "");
            EXPECT_EQ(obj->carried_by, ivan);
        }
        obj->into_room(w.market);
    }
    w.square->room_flags = 0;
}

} // namespace
