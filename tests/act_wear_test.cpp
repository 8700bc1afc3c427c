/*
 * Puts objects on and takes them off a player and a mobile, then compares the wear location and
 * the text read by the wearer and by a bystander. A shared fixture builds the small world, its two
 * listening players and a prototype for each kind of object. Most tests dress someone without
 * checks, hand over one more object and then call the choice of location, the wearing, the taking
 * off or a whole command. Captured text piles up until it is taken, so it is emptied between
 * preparation and the step under test.
 */
#include "act_wear.h"

#include "act_obj.h"
#include "affects.h"
#include "channels.h"
#include "events.h"
#include "fight.h"
#include "handlers.h"
#include "mem.h"
#include "objects.h"
#include "script_value.h"
#include "skills.h"
#include "tables.h"
#include "wear.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// What the script fakes below act on.
OBJ_DATA* wearing_doomed_object = nullptr;

// Answers 1, which makes the code that raised the event stop: on WEAR and USE the object stays in
// the inventory without a word, on REMOVE it stays worn and the wearer reads that it will not come
// off.
ScriptValue wearing_swallow(const Vector<ScriptValue>&)
{
    return ScriptValue(1);
}

// Answers 0, so the removal that raised the event goes on, but with another object destroyed in
// the middle of it. The pointer must be set before the event can fire.
ScriptValue wearing_destroy_doomed(const Vector<ScriptValue>&)
{
    destroy_object(wearing_doomed_object);
    return ScriptValue(0);
}

bool wearing_text_has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class WearingTest : public ::testing::Test {
public:
    WearingTest()
    {
        // Playing connections: the grouped output of the commands reaches
        // only those.
        cap.attach_playing(w.ivan);
        cap.attach_playing(w.maria);
        CHAR_DATA* ivan = w.ivan;
        ivan->level = 60; // old enough for the hand skills
        ivan->perm_stat[STAT_STR] = 18;
        ivan->act |= ACT_KNIGHT;
        ivan->recalc();
        ring = proto(3020, ITEM_JEWELRY, ITEM_WEAR_FINGER, "кольцо ring", "кольц|о|а|у|о|ом|е", SEX_NEUTRAL);
        shield = proto(3021, ITEM_ARMOR, ITEM_WEAR_SHIELD, "щит shield", "щит||а|у||ом|е", SEX_MALE);
        axe = proto(3022, ITEM_WEAPON, ITEM_WIELD, "топор axe", "топор||а|у||ом|е", SEX_MALE);
        // In a weapon value[0] holds the class, which picks the skill, and value[4] holds flags.
        // The great axe therefore shares the axe skill and differs from the axe in its
        // WEAPON_TWO_HANDS flag.
        axe->value[0] = WEAPON_CLASS_AXE;
        great_axe = proto(3023, ITEM_WEAPON, ITEM_WIELD, "секира greataxe", "секир|а|ы|е|у|ой|е", SEX_FEMALE);
        great_axe->value[0] = WEAPON_CLASS_AXE;
        great_axe->value[4] = WEAPON_TWO_HANDS;
        bow = proto(3024, ITEM_WEAPON, ITEM_WIELD, "лук bow", "лук||а|у||ом|е", SEX_MALE);
        bow->value[0] = WEAPON_CLASS_BOW;
        orb = proto(3025, ITEM_TREASURE, ITEM_HOLD, "шар orb", "шар||а|у||ом|е", SEX_MALE);
        helmet = proto(3026, ITEM_ARMOR, ITEM_WEAR_HEAD, "шлем helmet", "шлем||а|у||ом|е", SEX_MALE);
        tail_ring = proto(3027, ITEM_JEWELRY, ITEM_WEAR_TAIL, "бант bow-tie", "бант||а|у||ом|е", SEX_MALE);
    }
    // A global that one test points at Maria. Clearing it here keeps a later test from seeing a
    // character of a destroyed world.
    ~WearingTest() override { ordering_master = nullptr; }

    // short_descr is a stem followed by endings for the six grammatical cases, and the messages
    // pick one by number: топор||а|у||ом|е gives топором for the fifth and топоре for the sixth.
    // ITEM_TAKE is added to the given wear flag.
    OBJ_INDEX_DATA* proto(int vnum, int type, int64_t wear, const char* keywords, const char* short_descr, int gender)
    {
        OBJ_INDEX_DATA* p = w.add_obj_proto(w.city, vnum, type, keywords, short_descr);
        p->gender = gender;
        p->wear_flags = ITEM_TAKE | wear;
        return p;
    }

    OBJ_DATA* carried(OBJ_INDEX_DATA* p, CHAR_DATA* ch = nullptr) { return w.give_object(p, ch ? ch : w.ivan); }

    // Put on without any check, as a loaded character wears it.
    OBJ_DATA* worn(OBJ_INDEX_DATA* p, int location, CHAR_DATA* ch = nullptr)
    {
        // Goes around the rules of wear_at(), so a row can start from a state without the skill or
        // the order of dressing it would need, such as a weapon in the second hand and none in the
        // first.
        OBJ_DATA* obj = carried(p, ch);
        obj->set_wear_loc(location);
        return obj;
    }

    void learn(int sn, int percent) { w.ivan->pcdata->learned[sn] = percent; }

    TinyWorld w;
    OutputCapture cap;
    OBJ_INDEX_DATA* ring = nullptr;
    OBJ_INDEX_DATA* shield = nullptr;
    OBJ_INDEX_DATA* axe = nullptr;
    OBJ_INDEX_DATA* great_axe = nullptr;
    OBJ_INDEX_DATA* bow = nullptr;
    OBJ_INDEX_DATA* orb = nullptr;
    OBJ_INDEX_DATA* helmet = nullptr;
    OBJ_INDEX_DATA* tail_ring = nullptr;
};

// ---------------------------------------------------------------------------
// The wear location table

TEST(WearMessagesTest, EveryLocationHasItsTextWithTheObject)
{
    // $y holds two endings, the first for the wearer and the second for the others, and the digit
    // after $o is the case of the object's name. With an axe the wield text thus reads "Ты
    // вооружаешься топором." to Ivan.
    EXPECT_STREQ(wear_messages[WEAR_LIGHT], "$c-Ti зажигае$yшь|т| и закрепляе$yшь|т| $o4.");
    EXPECT_STREQ(wear_messages[WEAR_WAIST], "$c-Ti подпоясывае$yшься|тся| $o5.");
    EXPECT_STREQ(wear_messages[WEAR_WIELD], "$c-Ti вооружае$yшься|тся| $o5.");
    EXPECT_STREQ(wear_messages[WEAR_SECONDARY], "$c-Ti берё$yшь|т| $o4 в другую руку.");
    EXPECT_STREQ(wear_messages[WEAR_TAIL], "$c-Ti надевае$yшь|т| $o4 на хвост.");
    for (int location = 0; location < MAX_WEAR; ++location) {
        // ASSERT, because the two checks after it would read through a null pointer. The compared
        // prefix is six characters long, and $o is looked for without its digit, as the case
        // differs between locations.
        ASSERT_NE(wear_messages[location], nullptr) << location;
        EXPECT_EQ(std::strncmp(wear_messages[location], "$c-Ti ", 6), 0) << location;
        EXPECT_NE(std::strstr(wear_messages[location], "$o"), nullptr) << location;
    }
}

// ---------------------------------------------------------------------------
// Choosing the location

TEST_F(WearingTest, LocationOfPairsAndWeapons)
{
    enum Occupant { FREE, REMOVABLE, STUCK };
    struct Case {
        const char* name;
        bool weapon;     // an axe, else a ring
        Occupant first;  // on the left finger or in the first hand
        Occupant second; // on the right finger or in the second hand
        bool second_weapon_skill;
        int expected;
    };
    // A free first place wins, then a free second one. With both taken the first is chosen for
    // replacement unless it is stuck and the second is not: a stuck left ring and a removable
    // right one give the right finger, two stuck rings give the left. Weapons follow this when the
    // second-weapon skill is known; without it the answer stays WEAR_WIELD, even over a stuck
    // weapon.
    const Case cases[] = {
        {"both_fingers_free", false, FREE, FREE, false, WEAR_FINGER_L},
        {"left_finger_taken", false, REMOVABLE, FREE, false, WEAR_FINGER_R},
        {"both_taken_both_removable", false, REMOVABLE, REMOVABLE, false, WEAR_FINGER_L},
        {"both_taken_left_stuck", false, STUCK, REMOVABLE, false, WEAR_FINGER_R},
        {"both_taken_both_stuck", false, STUCK, STUCK, false, WEAR_FINGER_L},
        {"both_taken_right_stuck", false, REMOVABLE, STUCK, false, WEAR_FINGER_L},
        {"wield_taken_without_skill", true, REMOVABLE, FREE, false, WEAR_WIELD},
        {"wield_taken_stuck_without_skill", true, STUCK, FREE, false, WEAR_WIELD},
        {"wield_free_with_skill", true, FREE, FREE, true, WEAR_WIELD},
        {"wield_taken_with_skill", true, REMOVABLE, FREE, true, WEAR_SECONDARY},
        {"both_hands_taken_with_skill", true, REMOVABLE, REMOVABLE, true, WEAR_WIELD},
        {"both_hands_taken_first_stuck", true, STUCK, REMOVABLE, true, WEAR_SECONDARY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        learn(gsn_second_weapon, c.second_weapon_skill ? 75 : 0);
        OBJ_INDEX_DATA* p = c.weapon ? axe : ring;
        const int first = c.weapon ? WEAR_WIELD : WEAR_FINGER_L;
        const int second = c.weapon ? WEAR_SECONDARY : WEAR_FINGER_R;
        std::vector<OBJ_DATA*> made;
        // Walks over two pairs, the first place and then the second, and skips the free ones.
        // ITEM_NOREMOVE goes on the single object, so the prototype is unmarked for the next row.
        for (auto [occupant, location] : {std::pair{c.first, first}, std::pair{c.second, second}}) {
            if (occupant == FREE)
                continue;
            OBJ_DATA* on = worn(p, location);
            if (occupant == STUCK)
                on->extra_flags |= ITEM_NOREMOVE;
            made.push_back(on);
        }
        OBJ_DATA* obj = carried(p);
        made.push_back(obj);
        EXPECT_EQ(obj->wear_location_for(), c.expected);
        for (OBJ_DATA* o : made)
            destroy_object(o);
    }
}

TEST_F(WearingTest, LocationOfLightsAndUnwearables)
{
    OBJ_DATA* torch = carried(w.torch_proto);
    // Replaced on this object alone. By its flags the torch would go to the hand, yet being a
    // light decides first. The ring left without a wear flag has no location at all, which is -1.
    torch->wear_flags = ITEM_TAKE | ITEM_HOLD;
    EXPECT_EQ(torch->wear_location_for(), WEAR_LIGHT) << "a light goes to the light whatever its flags";
    OBJ_DATA* rock = carried(ring);
    rock->wear_flags = ITEM_TAKE;
    EXPECT_EQ(rock->wear_location_for(), -1);
    OBJ_DATA* spiked = carried(shield);
    spiked->wear_flags |= ITEM_WIELD;
    EXPECT_EQ(spiked->wear_location_for(), WEAR_WIELD) << "wield is asked before shield";
}

// ---------------------------------------------------------------------------
// The hand rules

TEST_F(WearingTest, HandRules)
{
    // Bits, so that a row can combine several worn objects: AXE | SECOND is 0x22 and puts an axe
    // into each hand.
    enum Worn {
        TWO_HANDER = 0x1, // a two-handed axe in the first hand
        AXE = 0x2,        // an axe in the first hand
        BOW = 0x4,        // a bow in the first hand
        SHIELD = 0x8,
        HELD = 0x10,
        SECOND = 0x20, // an axe in the second hand
    };
    // The values index the news array further down, so the order must stay the same in both
    // places.
    enum New { NEW_SHIELD, NEW_AXE, NEW_GREAT_AXE, NEW_BOW, NEW_ORB };
    struct Case {
        const char* name;
        int worn;
        bool hard_hand;
        int size;
        bool second_weapon_skill;
        New object;
        int location;
        const char* refusal; // null: it is worn
    };
    // gsn_hard_hand alone lets a shield go beside a two-handed weapon. Beside a second weapon a
    // two-hander needs size 3 as well: with the skill, size 2 is refused and size 3 accepted, and
    // size 3 without the skill is refused again. A shield beside a second weapon is refused even
    // with both.
    const Case cases[] = {
        {"shield_beside_two_hander", TWO_HANDER, false, 2, false, NEW_SHIELD, WEAR_SHIELD, "Эта рука занята оружием!\r\n"},
        {"shield_beside_two_hander_hard_hand", TWO_HANDER, true, 2, false, NEW_SHIELD, WEAR_SHIELD, nullptr},
        {"shield_beside_second_weapon", AXE | SECOND, true, 3, true, NEW_SHIELD, WEAR_SHIELD,
         "Эта рука занята оружием!\r\n"},
        {"bow_with_something_held", HELD, false, 2, false, NEW_BOW, WEAR_WIELD,
         "Тебе надо свободить руку, чтобы использовать лук.\r\n"},
        {"bow_with_second_weapon", SECOND, false, 2, true, NEW_BOW, WEAR_WIELD,
         "Тебе надо снять второе оружие, чотбы использовать лук.\r\n"},
        {"two_hander_with_shield", SHIELD, false, 2, false, NEW_GREAT_AXE, WEAR_WIELD,
         "У тебя должны быть свободны обе руки.\r\n"},
        {"two_hander_with_shield_hard_hand", SHIELD, true, 2, false, NEW_GREAT_AXE, WEAR_WIELD, nullptr},
        {"two_hander_with_second_small", SECOND, true, 2, true, NEW_GREAT_AXE, WEAR_WIELD,
         "У тебя должны быть свободны обе руки.\r\n"},
        {"two_hander_with_second_large", SECOND, true, 3, true, NEW_GREAT_AXE, WEAR_WIELD, nullptr},
        {"two_hander_with_second_no_hard_hand", SECOND, false, 3, true, NEW_GREAT_AXE, WEAR_WIELD,
         "У тебя должны быть свободны обе руки.\r\n"},
        {"held_with_second_weapon", AXE | SECOND, false, 2, true, NEW_ORB, WEAR_HOLD,
         "Сначала тебе нужно снять второе оружие.\r\n"},
        {"held_with_bow", BOW, false, 2, false, NEW_ORB, WEAR_HOLD, "Сначала тебе нужно снять лук.\r\n"},
        {"held_beside_axe", AXE, false, 2, false, NEW_ORB, WEAR_HOLD, nullptr},
        {"second_without_skill", AXE, false, 2, false, NEW_AXE, WEAR_SECONDARY,
         "Ты понятия не имеешь, как вооружиться вторым оружием.\r\n"},
        {"second_with_shield", AXE | SHIELD, false, 2, true, NEW_AXE, WEAR_SECONDARY,
         "Тебе надо снять щит и освободить руку, чтобы использовать второе оружие.\r\n"},
        {"second_with_held", AXE | HELD, false, 2, true, NEW_AXE, WEAR_SECONDARY,
         "Тебе надо снять щит и освободить руку, чтобы использовать второе оружие.\r\n"},
        {"second_bow", AXE, false, 2, true, NEW_BOW, WEAR_SECONDARY, "Нельзя взять лук во вторую руку.\r\n"},
        {"second_beside_bow", BOW, false, 2, true, NEW_AXE, WEAR_SECONDARY, "Обе твои руки заняты луком.\r\n"},
        {"second_beside_two_hander", TWO_HANDER, true, 2, true, NEW_AXE, WEAR_SECONDARY,
         "Обе твои руки заняты оружием!\r\n"},
        {"second_beside_two_hander_large", TWO_HANDER, true, 3, true, NEW_AXE, WEAR_SECONDARY, nullptr},
        {"second_two_hander", AXE, false, 3, true, NEW_GREAT_AXE, WEAR_SECONDARY,
         "Ты не можешь взять двуручное оружие во вторую руку.\r\n"},
        {"second_two_hander_large_hard_hand", AXE, true, 3, true, NEW_GREAT_AXE, WEAR_SECONDARY, nullptr},
        {"second_beside_axe", AXE, false, 2, true, NEW_AXE, WEAR_SECONDARY, nullptr},
    };
    CHAR_DATA* ivan = w.ivan;
    learn(gsn_axe, 80); // every weapon here is an axe or a bow
    learn(gsn_bow, 80);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        learn(gsn_hard_hand, c.hard_hand ? 75 : 0);
        learn(gsn_second_weapon, c.second_weapon_skill ? 75 : 0);
        ivan->size = c.size;
        std::vector<OBJ_DATA*> made;
        const std::pair<int, std::pair<OBJ_INDEX_DATA*, int>> setups[] = {
            {TWO_HANDER, {great_axe, WEAR_WIELD}}, {AXE, {axe, WEAR_WIELD}},        {BOW, {bow, WEAR_WIELD}},
            {SHIELD, {shield, WEAR_SHIELD}},       {HELD, {orb, WEAR_HOLD}},         {SECOND, {axe, WEAR_SECONDARY}},
        };
        for (const auto& [bit, what] : setups)
            if (c.worn & bit)
                made.push_back(worn(what.first, what.second));
        OBJ_INDEX_DATA* const news[] = {shield, axe, great_axe, bow, orb};
        OBJ_DATA* obj = carried(news[c.object]);
        made.push_back(obj);
        cap.take(ivan);

        // The location is given outright, so wear_location_for() has no say. That is how a row
        // aims at the second hand without the skill, where the choice of location would answer
        // WEAR_WIELD.
        obj->wear_at(c.location, false);
        const std::string told = cap.take(ivan);
        if (c.refusal) {
            EXPECT_EQ(obj->wear_loc, WEAR_NONE);
            EXPECT_EQ(told, c.refusal);
        } else {
            EXPECT_EQ(obj->wear_loc, c.location) << told;
        }
        for (OBJ_DATA* o : made)
            destroy_object(o);
        cap.take(w.maria);
    }
}

// A refused object leaves in place what it would have replaced, and the
// wearer reads only the refusal.
TEST_F(WearingTest, RefusalKeepsWhatIsWorn)
{
    struct Case {
        const char* name;
        OBJ_INDEX_DATA* old_weapon;
        OBJ_INDEX_DATA* new_weapon;
        const char* refusal;
    };
    OBJ_INDEX_DATA* warriors_axe = proto(3028, ITEM_WEAPON, ITEM_WIELD, "бердыш poleaxe", "бердыш||а|у||ом|е", SEX_MALE);
    warriors_axe->value[0] = WEAPON_CLASS_AXE;
    warriors_axe->wear_restrictions = RESTRICT_WARRIOR; // Ivan is a mage
    // Each new object is turned down by a different rule: the hands, the class, the type of
    // object. In the first row the shield is the obstacle, not the bow that would have been
    // replaced.
    const Case cases[] = {
        {"two_hander_over_bow_beside_shield", bow, great_axe, "У тебя должны быть свободны обе руки.\r\n"},
        {"weapon_of_another_class", axe, warriors_axe, "Твой класс не может использовать этот объект.\r\n"},
        {"not_a_weapon", axe, helmet, "Это не оружие.\r\n"},
    };
    learn(gsn_axe, 80);
    learn(gsn_bow, 80);
    // Must be unknown: with it a two-hander may go beside a shield, and the first row would no
    // longer be refused.
    learn(gsn_hard_hand, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_DATA* worn_shield = worn(shield, WEAR_SHIELD);
        OBJ_DATA* old_weapon = worn(c.old_weapon, WEAR_WIELD);
        OBJ_DATA* obj = carried(c.new_weapon);
        cap.take(w.ivan);

        obj->wear_at(WEAR_WIELD, false);
        // The refusal is the whole text. Had the old weapon been taken off before the rules were
        // asked, a line about removing it would come first.
        EXPECT_EQ(cap.take(w.ivan), c.refusal);
        EXPECT_EQ(obj->wear_loc, WEAR_NONE);
        EXPECT_EQ(old_weapon->wear_loc, WEAR_WIELD);
        EXPECT_EQ(worn_shield->wear_loc, WEAR_SHIELD);
        for (OBJ_DATA* o : {worn_shield, old_weapon, obj})
            destroy_object(o);
        cap.take(w.maria);
    }
}

TEST_F(WearingTest, SecondWithNothingWieldedHintsAndGoesOn)
{
    learn(gsn_second_weapon, 75);
    learn(gsn_axe, 80);
    OBJ_DATA* obj = carried(axe);
    // The first hand is empty. With the skill known this brings a hint and no refusal, and the axe
    // still ends up in the second hand. The hint is searched for, because the wearing message
    // shares the output with it.
    obj->wear_at(WEAR_SECONDARY, false);
    EXPECT_EQ(obj->wear_loc, WEAR_SECONDARY);
    EXPECT_TRUE(wearing_text_has(cap.take(w.ivan), "Может, лучше взять это оружие в первую руку?\r\n"));
}

// ---------------------------------------------------------------------------
// The other refusals of wearing

TEST_F(WearingTest, Refusals)
{
    struct Case {
        const char* name;
        std::function<void(WearingTest&, OBJ_DATA*)> setup;
        int location;
        const char* told;
        const char* room; // what Maria reads, "" nothing
    };
    // The location is chosen to reach the rule in question: the same ring is refused in the first
    // hand as no weapon and in the holding hand for its weight, while -1 stands for an object with
    // no place to go. Too low a level and missing fingers are told to the room as well.
    const Case cases[] = {
        {"level_too_low", [](WearingTest&, OBJ_DATA* obj) { obj->level = 70; }, WEAR_FINGER_L,
         "Этот объект ты сможешь использовать только с 70 уровня.\r\n",
         "Из-за нехватки опыта Иван не может использовать кольцо.\r\n"},
        {"shop_stock", [](WearingTest&, OBJ_DATA* obj) { obj->extra_flags |= ITEM_INVENTORY; }, WEAR_FINGER_L,
         "Невозможно надеть кольцо.\r\n", ""},
        {"for_sale", [](WearingTest&, OBJ_DATA* obj) { obj->extra_flags |= ITEM_FOR_SELL; }, WEAR_FINGER_L,
         "Невозможно надеть кольцо.\r\n", ""},
        {"body_part_on_a_player", [](WearingTest&, OBJ_DATA* obj) { obj->extra_flags |= ITEM_VIS_DEATH; },
         WEAR_FINGER_L, "Невозможно надеть кольцо.\r\n", ""},
        {"charmed_and_blinding",
         [](WearingTest& t, OBJ_DATA* obj) {
             t.w.ivan->affected_by |= AFF_CHARM;
             t.w.ivan->master = t.w.maria;
             // The blindness belongs to the ring and has not reached Ivan yet, so the check must
             // look at what wearing would bring. The row needs the charm and a master too; the
             // text speaks of a mistress, as the master is Maria.
             AFFECT af;
             af.origin = AFFECT_FROM_EQUIPMENT;
             af.duration = -1;
             af.apply = APPLY_SPELL;
             af.modifier = gsn_blindness;
             obj->affected.push(af);
         },
         WEAR_FINGER_L, "Но ведь тогда ты не сможешь смотреть на любимую хозяйку!\r\n", ""},
        {"exorcist_and_antigood",
         [](WearingTest& t, OBJ_DATA* obj) {
             t.w.ivan->act |= ACT_PALADIN;
             // On a paladin the facet chooses the refusal: 1 with ITEM_ANTIGOOD gives the
             // exorcist's text, 2 with ITEM_ANTINEUTRAL the inquisitor's.
             t.w.ivan->pcdata->facet = 1;
             obj->extra_flags |= ITEM_ANTIGOOD;
         },
         WEAR_FINGER_L, "Эти вещи экзорцисту не к лицу.\r\n", ""},
        {"inquisitor_and_antineutral",
         [](WearingTest& t, OBJ_DATA* obj) {
             t.w.ivan->act |= ACT_PALADIN;
             t.w.ivan->pcdata->facet = 2;
             obj->extra_flags |= ITEM_ANTINEUTRAL;
         },
         WEAR_FINGER_L, "Инквизиторы такое не носят.\r\n", ""},
        {"no_location", [](WearingTest&, OBJ_DATA*) {}, -1, "Ты не можешь надеть, взять в руки или вооружиться этим.\r\n",
         ""},
        {"too_heavy_to_hold", [](WearingTest&, OBJ_DATA* obj) { obj->weight = 100000; }, WEAR_HOLD,
         "Тебе не хватает силы, чтобы удержать кольцо.\r\n", ""},
        {"wielding_no_weapon", [](WearingTest&, OBJ_DATA*) {}, WEAR_WIELD, "Это не оружие.\r\n", ""},
        {"no_fingers", [](WearingTest& t, OBJ_DATA*) { t.w.ivan->parts &= ~PART_FINGERS; }, WEAR_FINGER_L,
         "Куда ты хочешь это надеть? На хвост?\r\n", "Иван пытается надеть кольцо, но не получается - некуда!\r\n"},
        {"wear_event_swallows",
         [](WearingTest&, OBJ_DATA* obj) { add_native_event(obj->events, EVENTS_OBJECT, "WEAR", wearing_swallow); }, WEAR_FINGER_L, "",
         ""},
        {"use_event_swallows", [](WearingTest&, OBJ_DATA* obj) { add_native_event(obj->events, EVENTS_OBJECT, "USE", wearing_swallow); },
         WEAR_FINGER_L, "", ""},
    };
    CHAR_DATA* ivan = w.ivan;
    // The setups write to Ivan, who lives through the whole loop. These copies and the resets at
    // its end undo that; otherwise the charm or the missing fingers of one row could refuse the
    // ring in a later one for the wrong reason.
    const int64_t act_flags = ivan->act;
    const int64_t parts = ivan->parts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_DATA* obj = carried(ring);
        c.setup(*this, obj);
        cap.take(ivan);
        cap.take(w.maria);

        obj->wear_at(c.location, false);
        EXPECT_EQ(obj->wear_loc, WEAR_NONE);
        EXPECT_EQ(cap.take(ivan), c.told);
        EXPECT_EQ(cap.take(w.maria), c.room);

        destroy_object(obj);
        ivan->act = act_flags;
        ivan->parts = parts;
        ivan->affected_by &= ~AFF_CHARM;
        ivan->master = nullptr;
        ivan->pcdata->facet = 0;
    }
}

TEST_F(WearingTest, WearingTellsTheRoomOrOnlyTheWearer)
{
    OBJ_DATA* loud = carried(ring);
    loud->wear_at(WEAR_FINGER_L, false);
    EXPECT_EQ(loud->wear_loc, WEAR_FINGER_L);
    EXPECT_EQ(cap.take(w.ivan), "Ты надеваешь кольцо на палец левой руки.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван надевает кольцо на палец левой руки.\r\n");

    OBJ_DATA* quiet = carried(helmet);
    quiet->wear_at(WEAR_HEAD, true);
    EXPECT_EQ(quiet->wear_loc, WEAR_HEAD);
    EXPECT_EQ(cap.take(w.ivan), "Ты надеваешь шлем на голову.\r\n");
    EXPECT_EQ(cap.take(w.maria), "");

    // A text given empty on purpose: no message at all.
    helmet->silent_messages |= 1u << OBJ_MSG_WEAR;
    // The bit was set on the prototype, so a helmet made from it goes on without a line to anyone,
    // although wear_at() is asked aloud.
    OBJ_DATA* mute = carried(helmet);
    // The head has to be freed first, and silently: otherwise wear_at() would replace the worn
    // helmet, and the line about taking it off would land in output that must be empty.
    quiet->take_off(DROP_SILENT);
    mute->wear_at(WEAR_HEAD, false);
    EXPECT_EQ(mute->wear_loc, WEAR_HEAD);
    EXPECT_EQ(cap.take(w.ivan), "");
    EXPECT_EQ(cap.take(w.maria), "");
}

// ---------------------------------------------------------------------------
// The occupied location

TEST_F(WearingTest, OccupiedLocationIsFreedAloudButNotSilently)
{
    OBJ_DATA* old_helmet = worn(helmet, WEAR_HEAD);
    OBJ_DATA* new_helmet = carried(helmet);
    // Silent wearing does not clear an occupied place, so both helmets stay where they are. The
    // same call made aloud swaps them, with the line about the old one first.
    new_helmet->wear_at(WEAR_HEAD, true);
    EXPECT_EQ(old_helmet->wear_loc, WEAR_HEAD) << "silently nothing is taken off";
    EXPECT_EQ(new_helmet->wear_loc, WEAR_NONE);
    cap.take(w.ivan);

    new_helmet->wear_at(WEAR_HEAD, false);
    EXPECT_EQ(old_helmet->wear_loc, WEAR_NONE);
    EXPECT_EQ(old_helmet->carried_by, w.ivan);
    EXPECT_EQ(new_helmet->wear_loc, WEAR_HEAD);
    EXPECT_EQ(cap.take(w.ivan), "Ты снимаешь шлем.\r\nТы надеваешь шлем на голову.\r\n");

    // What will not come off keeps the place.
    new_helmet->extra_flags |= ITEM_NOREMOVE;
    // The roles have changed: the new helmet is now worn and stuck. The failed removal ends the
    // attempt, and its line is the whole answer.
    old_helmet->wear_at(WEAR_HEAD, false);
    EXPECT_EQ(new_helmet->wear_loc, WEAR_HEAD);
    EXPECT_EQ(old_helmet->wear_loc, WEAR_NONE);
    EXPECT_EQ(cap.take(w.ivan), "У тебя не выходит снять шлем.\r\n");
}

TEST_F(WearingTest, OldObjectGoesBackWhenTheNewOneVanishedMeanwhile)
{
    OBJ_DATA* old_helmet = worn(helmet, WEAR_HEAD);
    OBJ_DATA* new_helmet = carried(helmet);
    // Taking the old one off destroys the new one: the old one goes back on
    // rather than leave the head bare.
    add_native_event(old_helmet->events, EVENTS_OBJECT, "REMOVE", wearing_destroy_doomed);
    // Set before wear_at(), because the REMOVE event fires inside it while the old helmet is being
    // taken off.
    wearing_doomed_object = new_helmet;

    new_helmet->wear_at(WEAR_HEAD, false);
    EXPECT_FALSE(new_helmet->valid);
    EXPECT_EQ(old_helmet->wear_loc, WEAR_HEAD);
    EXPECT_EQ(old_helmet->carried_by, w.ivan);
    wearing_doomed_object = nullptr;
}

// ---------------------------------------------------------------------------
// Body parts and mobiles

TEST_F(WearingTest, BodyPartOnlyForAMobileOnItsOwn)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // With no body parts at all, the later success shows that an object marked ITEM_VIS_DEATH asks
    // for no slot.
    wolf->parts = 0;
    OBJ_DATA* part = w.give_object(orb, wolf);
    part->extra_flags |= ITEM_VIS_DEATH;
    // While this is set the wolf counts as acting on an order. Nothing else differs between the
    // two identical calls below, so it alone explains why the first one is refused.
    ordering_master = w.maria;
    part->wear_at(WEAR_HOLD, false);
    EXPECT_EQ(part->wear_loc, WEAR_NONE) << "not while carrying out an order";
    ordering_master = nullptr;

    part->wear_at(WEAR_HOLD, false);
    EXPECT_EQ(part->wear_loc, WEAR_HOLD) << "on its own, and with no body slot needed";

    OBJ_DATA* players = carried(orb);
    players->extra_flags |= ITEM_VIS_DEATH;
    players->wear_at(WEAR_HOLD, false);
    EXPECT_EQ(players->wear_loc, WEAR_NONE);
    EXPECT_TRUE(wearing_text_has(cap.take(w.ivan), "Невозможно надеть"));
}

TEST_F(WearingTest, WeaponSkillDecidesForMobilesAndRemarksToPlayers)
{
    // An exotic weapon has no skill of its own: a mobile of level 1 is at 3%.
    OBJ_INDEX_DATA* club = proto(3028, ITEM_WEAPON, ITEM_WIELD, "дубина club", "дубин|а|ы|е|у|ой|е", SEX_FEMALE);
    club->value[0] = 0;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->level = 1;
    wolf->parts |= PART_ARMS | PART_HANDS;
    OBJ_DATA* wolfs = w.give_object(club, wolf);
    cap.take(w.maria);
    wolfs->wear_at(WEAR_WIELD, false);
    EXPECT_EQ(wolfs->wear_loc, WEAR_NONE);
    EXPECT_TRUE(wearing_text_has(cap.take(w.maria), "не умеет пользоваться дубиной.\r\n"));

    // Three percent a level: 3 at level 1 was too little, 6 is enough. A mobile below the limit is
    // refused, while a player with no skill at all wields the axe and just reads a remark.
    wolf->level = 2; // 6%
    wolfs->wear_at(WEAR_WIELD, false);
    EXPECT_EQ(wolfs->wear_loc, WEAR_WIELD);

    learn(gsn_axe, 0);
    OBJ_DATA* ivans = carried(axe);
    cap.take(w.ivan);
    ivans->wear_at(WEAR_WIELD, false);
    EXPECT_EQ(ivans->wear_loc, WEAR_WIELD) << "a player wields what it cannot use";
    EXPECT_EQ(cap.take(w.ivan), "Ты вооружаешься топором.\r\nТы совсем не умеешь пользоваться топором.\r\n");

    struct Remark {
        int percent;
        const char* text;
    };
    // The text changes between 86 and 85 and again between 51 and 50, so these rows stand on both
    // sides of a limit; 25 and 1 share the lowest remark. Skill 0 has a text of its own, checked
    // above.
    const Remark remarks[] = {
        {100, "Топор чувствуется как часть тебя!\r\n"},
        {86, "Ты чувствуешь себя уверенно с топором.\r\n"},
        {85, "Ты знаешь, как обращаться с топором.\r\n"},
        {51, "Ты имеешь некоторое представление о топоре.\r\n"},
        {50, "Топор чувствуется очень неловко в твоих руках.\r\n"},
        {25, "Ты вертишь и чуть ли не роняешь топор.\r\n"},
        {1, "Ты вертишь и чуть ли не роняешь топор.\r\n"},
    };
    for (const Remark& r : remarks) {
        SCOPED_TRACE(r.percent);
        // A silent wear_at() would leave an occupied hand as it is, so the axe has to come off
        // before the next try.
        ivans->take_off(DROP_SILENT);
        learn(gsn_axe, r.percent);
        cap.take(w.ivan);
        ivans->wear_at(WEAR_WIELD, true);
        EXPECT_EQ(cap.take(w.ivan), std::string("Ты вооружаешься топором.\r\n") + r.text);
    }

    ivans->take_off(DROP_SILENT);
    // The axe skill is still 1 from the last row and would bring a remark, so its absence is due
    // to this flag.
    w.ivan->comm |= COMM_NOADVISE;
    cap.take(w.ivan);
    ivans->wear_at(WEAR_WIELD, true);
    EXPECT_EQ(cap.take(w.ivan), "Ты вооружаешься топором.\r\n") << "no advice asked";
}

// ---------------------------------------------------------------------------
// Taking off

TEST_F(WearingTest, MeltingObjectVanishesAndItsContentsComeBack)
{
    OBJ_DATA* pouch = worn(w.bag_proto, WEAR_WAIST);
    pouch->extra_flags |= ITEM_MELT_REMOVE;
    OBJ_DATA* coin_ring = w.give_object(ring, w.ivan);
    // give_object() put the ring on Ivan's own list. It has to leave that list before it goes into
    // the pouch, as an object is in one place at a time.
    coin_ring->remove_from_carrier();
    coin_ring->into_container(pouch);
    ASSERT_EQ(coin_ring->in_obj, pouch);
    cap.take(w.ivan);

    // The pouch is destroyed as it comes off, so what it holds goes to the wearer instead of
    // vanishing with it. The flag asks for the second line, which the room reads too.
    pouch->take_off(DROP_ANNOUNCE_VANISHING);
    EXPECT_FALSE(pouch->valid);
    EXPECT_EQ(coin_ring->carried_by, w.ivan);
    EXPECT_EQ(coin_ring->in_obj, nullptr);
    EXPECT_EQ(cap.take(w.ivan), "Ты снимаешь сумку.\r\nСумка испаряется в дымке.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван снимает сумку.\r\nСумка испаряется в дымке.\r\n");
}

TEST_F(WearingTest, TakeOffFlags)
{
    struct Case {
        const char* name;
        int flags;
        bool stuck;
        bool comes_off;
        const char* told;
        const char* room;
    };
    // Of these flags DROP_FORCED alone moves a stuck object. DROP_SILENT hides the refusal as well
    // as the success, and TAKE_OFF_WEARER_ONLY keeps the removal from the room.
    const Case cases[] = {
        {"plain", 0, false, true, "Ты снимаешь шлем.\r\n", "Иван снимает шлем.\r\n"},
        {"wearer_only", TAKE_OFF_WEARER_ONLY, false, true, "Ты снимаешь шлем.\r\n", ""},
        {"silent", DROP_SILENT, false, true, "", ""},
        {"stuck", 0, true, false, "У тебя не выходит снять шлем.\r\n", ""},
        {"stuck_silent", DROP_SILENT, true, false, "", ""},
        {"stuck_forced", DROP_FORCED, true, true, "Ты снимаешь шлем.\r\n", "Иван снимает шлем.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_DATA* obj = worn(helmet, WEAR_HEAD);
        if (c.stuck)
            obj->extra_flags |= ITEM_NOREMOVE;
        cap.take(w.ivan);
        cap.take(w.maria);
        obj->take_off(c.flags);
        EXPECT_EQ(obj->wear_loc, c.comes_off ? WEAR_NONE : WEAR_HEAD);
        EXPECT_EQ(cap.take(w.ivan), c.told);
        EXPECT_EQ(cap.take(w.maria), c.room);
        destroy_object(obj);
    }

    OBJ_DATA* part = worn(helmet, WEAR_HEAD);
    part->extra_flags |= ITEM_VIS_DEATH;
    part->take_off(DROP_SILENT);
    EXPECT_EQ(part->extra_flags & ITEM_VIS_DEATH, 0) << "a body part taken off is an object like any other";

    OBJ_DATA* obj = worn(helmet, WEAR_HEAD);
    add_native_event(obj->events, EVENTS_OBJECT, "REMOVE", wearing_swallow);
    cap.take(w.ivan);
    // Refused by the event, the wearer reads the same line as for ITEM_NOREMOVE, so the text does
    // not tell which of the two held the object.
    obj->take_off(0);
    EXPECT_EQ(obj->wear_loc, WEAR_HEAD) << "the REMOVE event keeps it on";
    EXPECT_EQ(cap.take(w.ivan), "У тебя не выходит снять шлем.\r\n");
}

// ---------------------------------------------------------------------------
// The commands

TEST_F(WearingTest, WearAllWithThreeRingsWearsTwo)
{
    OBJ_DATA* rings[] = {carried(ring), carried(ring), carried(ring)};
    OBJ_DATA* hat = carried(helmet);
    cap.take(w.ivan);
    // The commands take a writable char*, so the word is an array and not a literal.
    char argument[] = "all";
    do_use(w.ivan, argument);
    EXPECT_EQ(hat->wear_loc, WEAR_HEAD);
    int left = 0, right = 0, none = 0;
    for (OBJ_DATA* r : rings) {
        left += r->wear_loc == WEAR_FINGER_L;
        right += r->wear_loc == WEAR_FINGER_R;
        none += r->wear_loc == WEAR_NONE;
    }
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
    EXPECT_EQ(none, 1);
    const std::string told = cap.take(w.ivan);
    EXPECT_TRUE(wearing_text_has(told, "Ты надеваешь кольцо на палец левой руки.\r\n")) << told;
    EXPECT_TRUE(wearing_text_has(told, "Ты надеваешь кольцо на палец правой руки.\r\n")) << told;
    // Two rings and a helmet reach Maria as one grouped line, while Ivan reads a line about each
    // ring.
    EXPECT_EQ(cap.take(w.maria), "Иван надевает несколько вещей.\r\n");

    // One ring is still carried, but both fingers are taken. Dressing in everything does not
    // replace what is worn, so nothing suits.
    char again[] = "-всё";
    do_use(w.ivan, again);
    EXPECT_EQ(cap.take(w.ivan), "Нет ни одной подходящей вещи.\r\n");
    EXPECT_EQ(cap.take(w.maria), "");
}

TEST_F(WearingTest, RemoveAllTakesOffFromTheTailDown)
{
    OBJ_DATA* hat = worn(helmet, WEAR_HEAD);
    OBJ_DATA* bow_tie = worn(tail_ring, WEAR_TAIL);
    OBJ_DATA* left = worn(ring, WEAR_FINGER_L);
    OBJ_DATA* stuck = worn(ring, WEAR_FINGER_R);
    stuck->extra_flags |= ITEM_NOREMOVE;
    cap.take(w.ivan);

    char argument[] = "all";
    do_remove(w.ivan, argument);
    EXPECT_EQ(hat->wear_loc, WEAR_NONE);
    EXPECT_EQ(bow_tie->wear_loc, WEAR_NONE);
    EXPECT_EQ(left->wear_loc, WEAR_NONE);
    EXPECT_EQ(stuck->wear_loc, WEAR_FINGER_R);
    // The order is tail, head, right finger, left finger, although the objects were put on
    // differently. The stuck ring adds its refusal when its turn comes and does not stop the rest;
    // the grouped line for the room speaks of all things even so.
    EXPECT_EQ(cap.take(w.ivan), "Ты снимаешь бант.\r\nТы снимаешь шлем.\r\nУ тебя не выходит снять кольцо.\r\n"
                                "Ты снимаешь кольцо.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван снимает все вещи.\r\n");
}

TEST_F(WearingTest, RemoveFirstAndSecondName)
{
    learn(gsn_second_weapon, 75);
    OBJ_DATA* first = worn(axe, WEAR_WIELD);
    OBJ_DATA* second = worn(axe, WEAR_SECONDARY);
    // Both axes have the same name, which could not tell them apart. The words for second and
    // first pick by hand instead, here in Russian and below in English.
    char second_word[] = "второе";
    do_remove(w.ivan, second_word);
    EXPECT_EQ(second->wear_loc, WEAR_NONE);
    EXPECT_EQ(first->wear_loc, WEAR_WIELD);
    char first_word[] = "first";
    do_remove(w.ivan, first_word);
    EXPECT_EQ(first->wear_loc, WEAR_NONE);
}

TEST_F(WearingTest, CommandTexts)
{
    struct Case {
        const char* name;
        bool (*command)(CHAR_DATA*, char*);
        const char* argument;
        const char* told;
    };
    // The rows share the equipment handed out below, and each ends in a refusal, so none changes
    // it for the next. The skill is asked before the free hand: an axe meant for the second hand
    // gets the text about skill although a shield is worn.
    const Case cases[] = {
        {"use_nothing", do_use, "", "Что именно надеть, вооружиться или зажать в руке?\r\n"},
        {"use_not_carried", do_use, "меч", "У тебя нет этой вещи.\r\n"},
        {"wield_two_hander_with_shield", do_use, "секира", "У тебя должны быть свободны обе руки.\r\n"},
        {"second_nothing", do_second, "", "Вооружиться чем?\r\n"},
        {"second_not_carried", do_second, "меч", "У тебя ничего такого нету.\r\n"},
        {"second_tail_object", do_second, "бант", "Одень лучше это себе на хвост.\r\n"},
        {"second_without_skill", do_second, "топор", "Ты понятия не имеешь, как вооружиться вторым оружием.\r\n"},
        {"remove_nothing", do_remove, "", "Снять что?\r\n"},
        {"remove_not_worn", do_remove, "кольцо", "На тебе нет такой вещи.\r\n"},
        {"remove_second_when_none", do_remove, "second", "На тебе нет такой вещи.\r\n"},
    };
    // Asked while Ivan wears and carries nothing, so both of these commands have to stand before
    // the equipment is handed out.
    char all[] = "все";
    do_remove(w.ivan, all);
    EXPECT_EQ(cap.take(w.ivan), "Ты ничего не используешь.\r\n");
    char wear_all[] = "all";
    do_use(w.ivan, wear_all);
    EXPECT_EQ(cap.take(w.ivan), "Нет ни одной подходящей вещи.\r\n");

    worn(shield, WEAR_SHIELD);
    carried(great_axe);
    carried(tail_ring);
    carried(axe);
    carried(ring);
    learn(gsn_second_weapon, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cap.take(w.ivan);
        // A writable copy for the command. The longest argument has six letters, which fits easily
        // even at two bytes a letter.
        char argument[64];
        std::strcpy(argument, c.argument);
        c.command(w.ivan, argument);
        EXPECT_EQ(cap.take(w.ivan), c.told);
    }
}

TEST_F(WearingTest, WieldOfASecondSwordReplacesButSecondAddsIt)
{
    learn(gsn_second_weapon, 75);
    learn(gsn_axe, 80);
    OBJ_DATA* first = worn(axe, WEAR_WIELD);
    OBJ_DATA* spare = carried(axe);
    char wield[] = "топор";
    // With the skill known and the first hand taken, wear_location_for() would answer
    // WEAR_SECONDARY. The command given a name goes for the first hand instead and replaces what
    // is there.
    do_use(w.ivan, wield);
    EXPECT_EQ(spare->wear_loc, WEAR_WIELD) << "a named weapon goes to the first hand";
    EXPECT_EQ(first->wear_loc, WEAR_NONE);

    char second[] = "топор";
    // Both axes answer to this word, but the one just wielded is worn, so the command takes the
    // one left in the inventory.
    do_second(w.ivan, second);
    EXPECT_EQ(first->wear_loc, WEAR_SECONDARY);
    EXPECT_EQ(spare->wear_loc, WEAR_WIELD);

    // Silently, as mobiles dress, the free second hand is taken.
    spare->take_off(DROP_SILENT);
    first->take_off(DROP_SILENT);
    // A third axe fills the first hand, so the second is the free place that wear_on_carrier() can
    // use without taking anything off.
    worn(axe, WEAR_WIELD);
    spare->wear_on_carrier(true);
    EXPECT_EQ(spare->wear_loc, WEAR_SECONDARY);
}

} // namespace
