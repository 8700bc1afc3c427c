// Knocking weapons out of an opponent's hands: which slot is aimed at, what
// resists, where the weapon goes and what the victim does about it.
#include "handlers.h"

#include "act_move.h"
#include "fight.h"
#include "fight_commands.h"
#include "fight_rules.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "stats.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

namespace {

// In the square Ivan (level 20, a warrior sure of his sword and of disarming)
// faces a wolf that wields a dagger.
class DisarmTest : public ::testing::Test {
public:
    // The override is a global of the random module, so its value is saved here before the body
    // replaces it, and the destructor puts it back.
    DisarmTest() : saved_override_(random_override())
    {
        random_seed(31, 41);
        ivan = w.ivan;
        maria = w.maria;
        ivan->level = 20;
        ivan->pcdata->char_class = CLASS_WARRIOR;
        wolf = w.add_mobile(w.wolf_proto, w.square);
        dagger_proto = weapon_proto(3071, "dagger кинжал", "кинжал||а|у||ом|е");
        axe_proto = weapon_proto(3072, "axe топор", "топор||а|у||ом|е");
        spike_proto = w.add_obj_proto(w.city, 3073, ITEM_TAIL_WEAPON, "spike шип", "шип||а|у||ом|е");
        spike_proto->wear_flags = ITEM_TAKE | ITEM_WEAR_TAIL;

        sword = w.give_object(w.sword_proto, ivan);
        equip_char(sword, WEAR_WIELD);
        dagger = arm(wolf, dagger_proto, WEAR_WIELD);
        ivan->pcdata->learned[gsn_disarm] = 100;
        // Ivan gets full skill in the weapon he holds and in the one he aims at. Both objects must
        // exist by now, because the skill number is looked up from the weapon itself.
        for (OBJ_DATA* weapon : {sword, dagger})
            ivan->pcdata->learned[weapon_skill_number(ivan, weapon)] = 100;
        for (CHAR_DATA* ch : {ivan, maria})
            cap.attach(ch);
        // This comes last, so rolls made during set-up use the seeded generator. From here on a
        // roll gives 1, which passes against Ivan's 100 in disarming.
        random_set_override(1);
    }
    ~DisarmTest() override { random_set_override(saved_override_); }

    OBJ_INDEX_DATA* weapon_proto(int vnum, const char* keywords, const char* short_descr)
    {
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, vnum, ITEM_WEAPON, keywords, short_descr);
        proto->wear_flags = ITEM_TAKE | ITEM_WIELD;
        return proto;
    }

    // Returns the new object so a test can follow where it goes. Two calls with one prototype give
    // separate objects, so flags set on Maria's knife do not touch the wolf's dagger.
    OBJ_DATA* arm(CHAR_DATA* ch, OBJ_INDEX_DATA* proto, int wear_loc)
    {
        OBJ_DATA* obj = w.give_object(proto, ch);
        equip_char(obj, wear_loc);
        return obj;
    }

    // do_disarm takes a writable char*, so the literal is copied into a local buffer first.
    // snprintf cuts it at 255 bytes and ends it with a zero.
    void disarm(const char* argument)
    {
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        do_disarm(ivan, line);
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* wolf = nullptr;
    OBJ_INDEX_DATA* dagger_proto = nullptr;
    OBJ_INDEX_DATA* axe_proto = nullptr;
    OBJ_INDEX_DATA* spike_proto = nullptr;
    OBJ_DATA* sword = nullptr;
    OBJ_DATA* dagger = nullptr;

private:
    int saved_override_;
};

struct DisarmRefusal {
    const char* name;
    // Runs before the fight starts. It receives the fixture by reference, which is why the members
    // of DisarmTest that the rows change are public.
    std::function<void(DisarmTest&)> setup;
    bool fighting;
    const char* argument;
    const char* said;
    // Compared with the global attack_outcome. In these tests 0 is a success, 1 an attempt that
    // failed, 2 a refusal because of the situation and 3 a refusal for want of the skill.
    int outcome;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing row would be printed as raw bytes.
void PrintTo(const DisarmRefusal& c, std::ostream* os) { *os << c.name; }

class DisarmRefusalTest : public DisarmTest, public ::testing::WithParamInterface<DisarmRefusal> {};

// For rows that need the fixture unchanged. An empty std::function would throw when called.
void as_armed(DisarmTest&) {}

const DisarmRefusal disarm_refusals[] = {
    {"Unskilled", [](DisarmTest& t) { t.ivan->pcdata->learned[gsn_disarm] = 0; }, true, "",
     "Ты не знаешь, как обезоружить противника.\r\n", 3},
    {"BareHandsWithoutTheArt",
     [](DisarmTest& t) {
         unequip_char(t.sword);
         t.ivan->pcdata->learned[gsn_hand_to_hand] = 0;
     },
     true, "", "Прежде чем обезоруживать, надо вооружиться.\r\n", 2},
    {"AtPeace", as_armed, false, "", "Ты ни с кем не воюешь.\r\n", 2},
    {"NoFirstWeapon",
     [](DisarmTest& t) {
         // The same dagger moves to the other hand, so the wolf is still armed and the refusal has
         // to come from the empty first slot.
         unequip_char(t.dagger);
         equip_char(t.dagger, WEAR_SECONDARY);
     },
     true, "first", "У твоего противника нет первого оружия.\r\n", 2},
    {"NoSecondWeapon", as_armed, true, "второе", "У твоего противника нет второго оружия.\r\n", 2},
    {"NoTailWeapon", as_armed, true, "tail", "У твоего противника нет хвостового оружия.\r\n", 2},
    {"UnarmedFoe", [](DisarmTest& t) { unequip_char(t.dagger); }, true, "", "Твой противник не вооружён.\r\n", 2},
    {"ABodyPartInHand", [](DisarmTest& t) { t.dagger->extra_flags |= ITEM_VIS_DEATH; }, true, "",
     "Твой противник не вооружён.\r\n", 2},
};

TEST_P(DisarmRefusalTest, KeepsEverythingInPlace)
{
    const DisarmRefusal& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.setup(*this));
    if (c.fighting)
        begin_fighting(ivan, wolf);
    // Drops what the start of the fight printed, so the comparison below covers the answer to the
    // command alone.
    cap.take(ivan);
    disarm(c.argument);
    EXPECT_EQ(cap.take(ivan), c.said);
    EXPECT_EQ(attack_outcome, c.outcome);
    EXPECT_EQ(ivan->wait, 0);
    // Checks the carrier and not the slot, because some rows take the dagger out of the main hand
    // themselves.
    EXPECT_EQ(dagger->carried_by, wolf);
}

INSTANTIATE_TEST_SUITE_P(Disarm, DisarmRefusalTest, ::testing::ValuesIn(disarm_refusals),
                         [](const ::testing::TestParamInfo<DisarmRefusal>& info) { return info.param.name; });

// Weapons that will not leave the hand, whatever the roll.
TEST_F(DisarmTest, StubbornWeaponsStay)
{
    struct Case {
        const char* what;
        int64_t extra_flags;
        int weapon_flags;
    };
    const Case cases[] = {
        {"noremove", ITEM_NOREMOVE, 0},
        {"shop stock", ITEM_INVENTORY, 0},
        {"nodisarm", ITEM_NODISARM, 0},
        {"a voiced weapon", 0, WEAPON_VOICE},
    };
    begin_fighting(ivan, wolf);
    // The flags are kept so that a case adds its own flag to the same starting value. Otherwise
    // the noremove flag of the first case would still be set in the last, and hide whether a
    // voiced weapon resists by itself.
    const int64_t flags = dagger->extra_flags;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dagger->extra_flags = flags | c.extra_flags;
        dagger->value[4] = c.weapon_flags;
        ivan->wait = 0;
        cap.take(ivan);
        disarm("");
        EXPECT_EQ(cap.take(ivan), "Её оружие не хочет двигаться!\r\n");
        EXPECT_EQ(attack_outcome, 1);
        EXPECT_EQ(dagger->carried_by, wolf);
        EXPECT_EQ(dagger->wear_loc, WEAR_WIELD);
    }
}

TEST_F(DisarmTest, TailWeaponGoesAndTheMainWeaponStays)
{
    OBJ_DATA* spike = arm(wolf, spike_proto, WEAR_TAIL);
    begin_fighting(ivan, wolf);
    cap.take(ivan);

    disarm("хвост");

    EXPECT_EQ(cap.take(ivan).find("Ты обезоруживаешь волчицу!\r\n"), 0u);
    EXPECT_EQ(attack_outcome, 0);
    // Says just that the spike left the tail. Where it ends up is left open, since a mobile may
    // pick its weapon up again.
    EXPECT_NE(spike->wear_loc, WEAR_TAIL);
    EXPECT_EQ(dagger->wear_loc, WEAR_WIELD);
    EXPECT_EQ(dagger->carried_by, wolf);
}

// A player's weapon lies on the floor and the second one takes the main hand.
TEST_F(DisarmTest, SecondWeaponMovesToTheMainHand)
{
    OBJ_DATA* knife = arm(maria, dagger_proto, WEAR_WIELD);
    OBJ_DATA* axe = arm(maria, axe_proto, WEAR_SECONDARY);
    begin_fighting(ivan, maria);
    cap.take(maria);

    disarm("first");

    EXPECT_EQ(knife->in_room, w.square);
    EXPECT_EQ(axe->wear_loc, WEAR_WIELD);
    const std::string told = cap.take(maria);
    EXPECT_EQ(told.find("Иван ВЫБИВАЕТ у тебя оружие!\r\n"), 0u) << told;
    EXPECT_NE(told.find("Ты перекладываешь своё второе оружие в правую руку.\r\n"), std::string::npos) << told;

    cap.take(ivan);
    // The axe now fills the main hand, so the second slot is empty and the same foe gives a
    // refusal instead of another disarm.
    disarm("second");
    EXPECT_EQ(cap.take(ivan), "У твоего противника нет второго оружия.\r\n");
}

TEST_F(DisarmTest, TheSecondHandIsNamedInTheText)
{
    arm(maria, dagger_proto, WEAR_WIELD);
    OBJ_DATA* axe = arm(maria, axe_proto, WEAR_SECONDARY);
    begin_fighting(ivan, maria);
    cap.take(maria);
    disarm("second");
    // The "p" of the text is a Latin letter.
    EXPECT_EQ(cap.take(maria).find("Иван ВЫБИВАЕТ у тебя вто\x70ое оружие!\r\n"), 0u);
    EXPECT_EQ(axe->in_room, w.square);
}

TEST_F(DisarmTest, MobileTakesItsWeaponBackUnlessLagged)
{
    begin_fighting(ivan, wolf);
    disarm("");
    EXPECT_EQ(dagger->carried_by, wolf);
    // A weapon back in the wolf's hand shows the whole round trip within one command, and it also
    // gives the second disarm below something to aim at.
    EXPECT_EQ(dagger->wear_loc, WEAR_WIELD) << "picked up and wielded again";

    ivan->wait = 0;
    // The lag is what differs from the first attempt: with 4 in wait the wolf does not pick the
    // dagger up, and it stays in the room.
    wolf->wait = 4;
    disarm("");
    EXPECT_EQ(dagger->in_room, w.square) << "a lagged mobile leaves it lying";
}

TEST_F(DisarmTest, NodropWeaponGoesIntoThePack)
{
    dagger->extra_flags |= ITEM_NODROP;
    begin_fighting(ivan, maria);
    OBJ_DATA* knife = arm(maria, dagger_proto, WEAR_WIELD);
    knife->extra_flags |= ITEM_NODROP;
    disarm("");
    EXPECT_EQ(knife->carried_by, maria);
    // Carried but not worn means the weapon left the hand without reaching the floor, unlike the
    // knife in SecondWeaponMovesToTheMainHand, which has no such flag.
    EXPECT_EQ(knife->wear_loc, WEAR_NONE);
}

} // namespace
