// The heal, enchant, alchemy, search and mining errands: what each offer
// does to its target, how hand-ins and cures are judged, and the garbled
// visions of places.
#include "adventure.h"

#include "act_move.h"
#include "affects.h"
#include "comm.h"
#include "db.h"
#include "effects.h"
#include "fight_death.h"
#include "gquest.h"
#include "lookup.h"
#include "making_spells.h"
#include "mem.h"
#include "mines.h"
#include "movement.h"
#include "objects.h"
#include "random.h"
#include "skills.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Pins random draws to one value for as long as the object lives, then puts back whatever override
// was there before, so guards can nest. Copying is deleted because a second copy would restore the
// old value while the first still counts on its own.
class ErrandsForcedRolls {
public:
    explicit ErrandsForcedRolls(int value) : saved_(random_override()) { random_set_override(value); }
    ~ErrandsForcedRolls() { random_set_override(saved_); }
    ErrandsForcedRolls(const ErrandsForcedRolls&) = delete;
    ErrandsForcedRolls& operator=(const ErrandsForcedRolls&) = delete;

private:
    int saved_;
};

constexpr int ERRANDS_QUESTOR_VNUM = 3050;
// The shift is done in 64 bits because bit 54 does not exist in a 32-bit int.
constexpr int64_t ERRANDS_NOQUEST = int64_t(1) << 54;
constexpr int64_t ERRANDS_NOPURGE = 0x200000;

// A witch questor in the square with Ivan, the wolf in the glade at home.
class ErrandsWorld : public ::testing::Test {
public:
    // Seeds the generator and sets the clock to a fixed moment, so rolls and quest times come out
    // the same on every run. The clock is global, so the old value is kept and the destructor puts
    // it back. One witch, under the vnum that give() writes as questor, serves every errand here.
    ErrandsWorld()
    {
        random_seed(2026, 105);
        saved_time_ = current_time;
        current_time = 1'700'000'000;
        witch_proto = w.add_mob_proto(w.city, ERRANDS_QUESTOR_VNUM, "ведьма witch", "ведьм|а|ы|е|у|ой|е");
        witch_proto->sex = SEX_FEMALE;
        witch_proto->specials.add("spec_alchemy_questor");
        witch = w.add_mobile(witch_proto, w.square);
        wolf = w.add_mobile(w.wolf_proto, w.glade);
        wolf->home_vnum = w.glade->vnum;
        cap.attach(w.ivan);
        cap.attach(w.maria);
    }
    // Quests still in a player's list are owned by the fixture and freed here; a quest whose offer
    // came to nothing is deleted by its test instead. This body runs before the members are
    // destroyed, so w and its players still exist.
    ~ErrandsWorld() override
    {
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            for (QUEST_DATA* quest : ch->pcdata->quests)
                delete quest;
            ch->pcdata->quests.clear();
        }
        current_time = saved_time_;
    }

    // Puts a quest straight into the player's list, skipping offer(). None of the offer's effects
    // on the target happen, so a test that needs ailments, a target_id or COMM_HIDDEN sets them
    // itself. The destructor frees the quest.
    template <typename Quest>
    Quest* give(int kind, int target, CHAR_DATA* owner = nullptr)
    {
        Quest* quest = NEW_RECORD Quest;
        quest->kind = kind;
        quest->questor = ERRANDS_QUESTOR_VNUM;
        quest->target = target;
        quest->start = current_time;
        (owner ? owner : w.ivan)->pcdata->quests.push_back(quest);
        return quest;
    }

    // The quest-marked ailments the mobile carries.
    static int marked_ailments(CHAR_DATA* mob)
    {
        // find() gives an index, or a negative number when the ailment is absent. Besides
        // counting, this fails the test if one of the seven is there without the quest mark, so it
        // suits only mobiles sickened by a quest.
        int count = 0;
        for (int skill : {gsn_blindness, gsn_weaken, gsn_headache, gsn_slow, gsn_curse, gsn_poison, gsn_plague}) {
            const int at = mob->affected.find(skill);
            if (at >= 0) {
                EXPECT_TRUE(mob->affected[unsigned(at)].origin & AFFECT_FROM_QUEST) << skill;
                ++count;
            }
        }
        return count;
    }

    TinyWorld w;
    OutputCapture cap;
    MOB_INDEX_DATA* witch_proto = nullptr;
    CHAR_DATA* witch = nullptr;
    CHAR_DATA* wolf = nullptr;

private:
    int64_t saved_time_ = 0;
};

// ---------------------------------------------------------------------------
// Heal

TEST_F(ErrandsWorld, HealSicknessCountFollowsTheGreeting)
{
    struct Case {
        int social;
        int roll;
        int count;
    };
    // A roll of 1 gives three ailments for either social; 1000 gives five for SOCIAL_GREET and all
    // seven for SOCIAL_BOW. The social thus moves only the upper end.
    const Case cases[] = {
        {SOCIAL_GREET, 1, 3},
        {SOCIAL_GREET, 1000, 5},
        {SOCIAL_BOW, 1, 3},
        {SOCIAL_BOW, 1000, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.social << " " << c.roll);
        CHAR_DATA* sick = w.add_mobile(w.wolf_proto, w.glade);
        sick->affected_by |= int64_t(AFF_HASTE);
        {
            ErrandsForcedRolls rolls(c.roll);
            quest_make_sick(w.ivan, sick, c.social);
        }
        EXPECT_EQ(marked_ailments(sick), c.count);
        EXPECT_FALSE(sick->is_affected(gsn_haste));
        // Ivan has no healer's skill: the strength bonus is 10 on top of
        // his level + 5 x social - 5.
        const int o = w.ivan->level + 5 * c.social - 5;
        // Blindness, headache, poison and plague come 10 above weaken, slow and curse. With 3 or 5
        // ailments the draw decides which are present, so the loop below checks levels only for
        // those it finds.
        const std::pair<int, int> levels[] = {{gsn_blindness, 10 + o}, {gsn_weaken, o},     {gsn_headache, 10 + o},
                                              {gsn_slow, o},           {gsn_curse, o},      {gsn_poison, 10 + o},
                                              {gsn_plague, 10 + o}};
        for (const auto& [skill, level] : levels) {
            const int at = sick->affected.find(skill);
            if (at >= 0) {
                EXPECT_EQ(sick->affected[unsigned(at)].level, level) << skill;
            }
        }
        remove_char_from_world(sick);
    }
}

TEST_F(ErrandsWorld, HealOfferSendsTheSickTargetAwayQuietAndHurt)
{
    wolf->form_flags |= FORM_SENTIENT;
    wolf->act |= ACT_AGGRESSIVE;
    ASSERT_FALSE(heal_target_suitable(w.ivan, wolf)) << "aggressive";
    // The same wolf passes once the flag is gone, so aggression was what barred it. COMM_FURIOUS
    // does not bar a target; it is set, like the attacker level of 20, so that the offer has
    // something to clear.
    wolf->act &= ~ACT_AGGRESSIVE;
    wolf->comm |= COMM_FURIOUS;
    ASSERT_TRUE(heal_target_suitable(w.ivan, wolf));
    wolf->top_attacker_level = 20;

    QUEST_DATA* quest = quest_create(QUEST_HEAL);
    quest->offer(w.ivan, witch, SOCIAL_BOW);
    ASSERT_EQ(quest->target, w.wolf_proto->vnum) << cap.take(w.ivan);
    EXPECT_EQ(static_cast<QUEST_HEAL_DATA*>(quest)->target_id, instance_id(wolf));
    const std::string text = cap.take(w.ivan);
    EXPECT_EQ(text.find("Ведьма говорит тебе очень тихо: - "), 0u) << text;
    EXPECT_EQ(text.find('$'), std::string::npos) << text;
    EXPECT_GE(marked_ailments(wolf), 3);
    // Four fifths in whole numbers, multiplied before dividing: a maximum of 99 gives 79, and a
    // maximum of 1 would give 0, which the max raises to 1.
    EXPECT_EQ(wolf->hit, std::max(1, wolf->max_hit * 4 / 5));
    EXPECT_EQ(wolf->top_attacker_level, 0);
    EXPECT_FALSE(wolf->act & ACT_AGGRESSIVE);
    EXPECT_FALSE(wolf->comm & COMM_FURIOUS);
    EXPECT_TRUE(wolf->act & ACT_SENTINEL);
    EXPECT_TRUE(wolf->act & ERRANDS_NOPURGE);
    ASSERT_NE(wolf->in_room, nullptr);
    EXPECT_NE(wolf->in_room->vnum, 3001);
    EXPECT_GE(w.ivan->wait, 12);
}

// Three ailments are laid on by hand and cured one at a time. Every cure but the last names what
// still hurts: after weaken it is the slowness, after slow the stomach. When nothing is left the
// quest pays and the wolf leaves the world.
TEST_F(ErrandsWorld, HealCuresComplainInOrderAndTheLastOnePays)
{
    auto* quest = give<QUEST_HEAL_DATA>(QUEST_HEAL, w.wolf_proto->vnum);
    quest->target_id = instance_id(wolf);
    weaken_char(wolf, AFFECT_FROM_QUEST, 60, 10);
    slow_char(wolf, AFFECT_FROM_QUEST, 60, 10);
    poison_char(wolf, AFFECT_FROM_QUEST, 60, 10);

    // Not a quest ailment's cure: nothing counts.
    EXPECT_FALSE(quest->on_spell(w.ivan, wolf, gsn_weaken, 0, true));
    EXPECT_FALSE(quest->on_spell(w.ivan, wolf, gsn_bless, AFFECT_FROM_QUEST, true));

    // The affect goes first and the hook is called second, the order the test keeps for every
    // cure: the complaint is chosen from what the wolf still carries.
    wolf->remove_affect_type(gsn_weaken);
    EXPECT_TRUE(quest->on_spell(w.ivan, wolf, gsn_weaken, AFFECT_FROM_QUEST, true));
    EXPECT_EQ(quest->flags, QUEST_CURED_WEAKEN);
    EXPECT_NE(cap.take(w.ivan).find("Уже лучше... но я что-то жутко торможу..."), std::string::npos);
    EXPECT_FALSE(quest->on_spell(w.ivan, wolf, gsn_weaken, AFFECT_FROM_QUEST, true)) << "cured already";

    wolf->remove_affect_type(gsn_slow);
    EXPECT_TRUE(quest->on_spell(w.ivan, wolf, gsn_slow, AFFECT_FROM_QUEST, true));
    EXPECT_NE(cap.take(w.ivan).find("Уже лучше... только живот болит..."), std::string::npos);

    const int gold = w.ivan->gold;
    wolf->remove_affect_type(gsn_poison);
    const int wolves = w.wolf_proto->count;
    EXPECT_TRUE(quest->on_spell(w.ivan, wolf, gsn_poison, AFFECT_FROM_QUEST, true));
    EXPECT_EQ(quest->flags, QUEST_COMPLETE | QUEST_CURED_WEAKEN | QUEST_CURED_SLOW | QUEST_CURED_POISON);
    EXPECT_GT(w.ivan->gold, gold);
    EXPECT_EQ(w.wolf_proto->count, wolves - 1) << "the cured target leaves";
    EXPECT_NE(cap.take(w.ivan).find("За успешно выполненное задание"), std::string::npos);
}

TEST_F(ErrandsWorld, HealTargetCuredByAnotherOrWithoutCuresSpoils)
{
    // Ivan cured nothing himself here: Maria lifted the only ailment, and his quest ends as
    // failed. The call goes through quest_on_spell, which has to bring her spell to his quest.
    auto* quest = give<QUEST_HEAL_DATA>(QUEST_HEAL, w.wolf_proto->vnum);
    quest->target_id = instance_id(wolf);
    weaken_char(wolf, AFFECT_FROM_QUEST, 60, 10);
    wolf->remove_affect_type(gsn_weaken);
    quest_on_spell(w.maria, wolf, gsn_weaken, AFFECT_FROM_QUEST, false);
    EXPECT_EQ(quest->flags, QUEST_COMPLETE | QUEST_FAILED);

    CHAR_DATA* other = w.add_mobile(w.wolf_proto, w.glade);
    auto* cured = give<QUEST_HEAL_DATA>(QUEST_HEAL, w.wolf_proto->vnum);
    cured->target_id = instance_id(other);
    // This wolf carries no ailments and the cure reported is Ivan's own, so the quest ends at once
    // and without the failed flag.
    EXPECT_TRUE(cured->on_spell(w.ivan, other, gsn_blindness, AFFECT_FROM_QUEST, false));
    EXPECT_EQ(cured->flags & QUEST_COMPLETE, QUEST_COMPLETE);
    EXPECT_EQ(cured->flags & QUEST_FAILED, 0) << "one cure of his own counts";

    auto* killed = give<QUEST_HEAL_DATA>(QUEST_HEAL, w.wolf_proto->vnum);
    CHAR_DATA* third = w.add_mobile(w.wolf_proto, w.glade);
    killed->target_id = instance_id(third);
    // Only the hooks are called; the third wolf is not really killed or removed, so it can serve
    // two quests in turn. The death counts against Ivan though Maria is the killer.
    EXPECT_FALSE(killed->on_kill(w.ivan, w.maria, third));
    EXPECT_EQ(killed->flags, QUEST_COMPLETE | QUEST_FAILED);
    auto* gone = give<QUEST_HEAL_DATA>(QUEST_HEAL, w.wolf_proto->vnum);
    gone->target_id = instance_id(third);
    gone->on_char_extracted(third);
    EXPECT_EQ(gone->flags, QUEST_COMPLETE | QUEST_FAILED);
}

TEST_F(ErrandsWorld, HealPotionIsDrunkForTheGiverOrComesBack)
{
    auto* quest = give<QUEST_HEAL_DATA>(QUEST_HEAL, w.wolf_proto->vnum);
    quest->target_id = instance_id(wolf);
    OBJ_INDEX_DATA* potion_proto = w.add_obj_proto(w.city, 3020, ITEM_POTION, "зелье potion", "зель|е|я|ю|е|ем|е");
    for (int i = 1; i < 5; ++i)
        potion_proto->value[i] = -1;
    wolf->level = 10;

    OBJ_DATA* strong = w.give_object(potion_proto, w.ivan);
    strong->level = 50;
    // The three answers of on_give: -1 refuses and leaves the potion with Ivan, 1 accepts and uses
    // it up, 0 says the gift is not this quest's business. Against a wolf of level 10, a potion of
    // 50 gives -1 and one of 1 gives 1; a torch, or a potion for the witch, gives 0.
    EXPECT_EQ(quest->on_give(w.ivan, strong, wolf), -1);
    EXPECT_EQ(strong->carried_by, w.ivan);
    EXPECT_EQ(quest_give_actor(), nullptr);

    OBJ_DATA* weak = w.give_object(potion_proto, w.ivan);
    weak->level = 1;
    EXPECT_EQ(quest->on_give(w.ivan, weak, wolf), 1);
    EXPECT_FALSE(weak->valid);
    EXPECT_EQ(quest_give_actor(), nullptr);

    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    EXPECT_EQ(quest->on_give(w.ivan, torch, wolf), 0);
    EXPECT_EQ(quest->on_give(w.ivan, w.give_object(potion_proto, w.ivan), witch), 0);
}

// Needs no world, so it is a plain TEST. The two addresses serve only as distinct marks and point
// at no character; this works as long as the context merely stores and returns the pointer.
TEST(ErrandsGiveContext, NamesTheGiverOnlyWhileItLasts)
{
    EXPECT_EQ(quest_give_actor(), nullptr);
    CHAR_DATA* a = reinterpret_cast<CHAR_DATA*>(0x10);
    CHAR_DATA* b = reinterpret_cast<CHAR_DATA*>(0x20);
    {
        QuestGiveContext outer(a);
        EXPECT_EQ(quest_give_actor(), a);
        {
            // The inner context hides the outer one and gives it back when it ends, which a
            // context that simply reset to null would fail to do.
            QuestGiveContext inner(b);
            EXPECT_EQ(quest_give_actor(), b);
        }
        EXPECT_EQ(quest_give_actor(), a);
    }
    EXPECT_EQ(quest_give_actor(), nullptr);
}

// ---------------------------------------------------------------------------
// Enchant

struct EnchantCase {
    // Doubles as the suffix of the test's name, for which gtest accepts only letters, digits and
    // underscores, each name once in the table.
    const char* name;
    int type;
    bool enchanted;
    int below_max; // m - v
    int expected_factor; // of the base; -1: the value is 0
};

// Found by gtest when it prints the parameter of a failing case; without it the struct would be
// shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const EnchantCase& c)
{
    return os << c.name;
}

class ErrandsEnchantValue : public ErrandsWorld, public ::testing::WithParamInterface<EnchantCase> {};

TEST_P(ErrandsEnchantValue, FollowsThePlusAgainstTheMaximum)
{
    const EnchantCase& c = GetParam();
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3021, c.type, "поделка thing", "подел|ка|ки|ке|ку|кой|ке");
    OBJ_DATA* obj = w.give_object(proto, w.ivan);
    obj->level = 100;
    const int m = obj_max_plus(obj);
    // The widest case lies 10 below the maximum, so 12 leaves a plus of at least 2 and the product
    // is above zero.
    ASSERT_GE(m, 12);
    const int v = m - c.below_max;
    if (c.enchanted)
        obj->extra_flags |= ITEM_ENCHANTED;
    const int skill = c.type == ITEM_ARMOR ? gsn_enchant_armor : gsn_enchant_weapon;
    obj->affected.add_group(0, skill, AFFECT_FROM_SPELL, -1, 30, {{APPLY_AC, -v}, {APPLY_HITROLL, v}});
    ASSERT_EQ(obj->affected.find(skill), 0);
    // The base is the plus itself for armour and eight tenths of it, rounded, for a weapon. If m
    // were 12, a weapon one below has v = 11, base 9 from 9.3, times 4 is 36; armour three below
    // has v = 9, times 2 is 18.
    const int base = c.type == ITEM_ARMOR ? v : int(v * 0.8 + 0.5);
    EXPECT_EQ(enchant_value(obj), c.expected_factor < 0 ? 0 : base * c.expected_factor);
}

// At the maximum the factor is 5 and it falls by one for each point below, down to 1, which ten
// below still gets. Above the maximum, or without ITEM_ENCHANTED, the value is 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrandsEnchantValue,
    ::testing::Values(EnchantCase{"armour_at_max", ITEM_ARMOR, true, 0, 5},
                      EnchantCase{"armour_three_below", ITEM_ARMOR, true, 3, 2},
                      EnchantCase{"armour_four_below", ITEM_ARMOR, true, 4, 1},
                      EnchantCase{"armour_ten_below", ITEM_ARMOR, true, 10, 1},
                      EnchantCase{"armour_above_max", ITEM_ARMOR, true, -1, -1},
                      EnchantCase{"armour_not_enchanted", ITEM_ARMOR, false, 0, -1},
                      EnchantCase{"weapon_at_max", ITEM_WEAPON, true, 0, 5},
                      EnchantCase{"weapon_one_below", ITEM_WEAPON, true, 1, 4}),
    [](const ::testing::TestParamInfo<EnchantCase>& info) { return std::string(info.param.name); });

struct EnchantHandIn {
    const char* name;
    bool enchanted;
    int affect_level;
    int flags;
    int answer;
    // Expected state once the bow and greet marks are masked out. The two refused rows differ
    // here: the worthless copy leaves 0, so the quest stays open for a better one, while the copy
    // enchanted by someone stronger ends it as failed.
    int quest_flags;
    int qp_of_a_tenth; // qp before the veterans' share, for a value of 10
};

std::ostream& operator<<(std::ostream& os, const EnchantHandIn& c)
{
    return os << c.name;
}

class ErrandsEnchantHandIn : public ErrandsWorld, public ::testing::WithParamInterface<EnchantHandIn> {};

TEST_P(ErrandsEnchantHandIn, JudgesTheCopyAndWhoEnchantedIt)
{
    const EnchantHandIn& c = GetParam();
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.forest, 5030, ITEM_ARMOR, "щит shield", "щит||а|у||ом|е");
    auto* quest = give<QUEST_ENCHANT_DATA>(QUEST_ENCHANT, w.wolf_proto->vnum);
    quest->object = proto->vnum;
    quest->flags = c.flags;
    OBJ_DATA* shield = w.give_object(proto, w.ivan);
    shield->level = 100;
    const int m = obj_max_plus(shield);
    if (c.enchanted)
        shield->extra_flags |= ITEM_ENCHANTED;
    // Two below the maximum: three times the plus.
    shield->affected.add_group(0, gsn_enchant_armor, AFFECT_FROM_SPELL, -1, c.affect_level,
                               {{APPLY_AC, -(m - 2)}, {APPLY_HITROLL, m - 2}});
    const int a = 3 * (m - 2);
    const int qp = w.ivan->pcdata->quest_points;

    EXPECT_EQ(quest->on_give(w.ivan, shield, witch), c.answer);
    EXPECT_EQ(quest->flags & ~(QUEST_BY_BOW | QUEST_BY_GREET), c.quest_flags);
    const std::string text = cap.take(w.ivan);
    if (c.answer > 0) {
        EXPECT_TRUE(shield->extra_flags & ERRANDS_NOQUEST);
        // Worked through with m = 12: a is 3 x 10 = 30. Plain pays 30, and 35 hundredths more, cut
        // to 10, make 40; a greeting halves it to 15 + 5 = 20; a bow gives 45 + 15 = 60. The max
        // keeps a tiny value from paying nothing.
        const int paid = std::max(a * c.qp_of_a_tenth / 10, 1);
        EXPECT_EQ(w.ivan->pcdata->quest_points - qp, paid + paid * 35 / 100) << text;
    } else {
        EXPECT_EQ(w.ivan->pcdata->quest_points, qp);
        EXPECT_FALSE(shield->extra_flags & ERRANDS_NOQUEST);
    }
    if (c.affect_level > w.ivan->level + 3 && c.enchanted) {
        EXPECT_NE(text.find("А без большого дяди слабо?"), std::string::npos) << text;
    }
}

// The rows at 13 and 14 stand on either side of the strength limit, the player's level plus 3.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrandsEnchantHandIn,
    ::testing::Values(EnchantHandIn{"worthless_copy_keeps_the_quest", false, 10, 0, -1, 0, 0},
                      EnchantHandIn{"enchanted_by_someone_stronger", true, 14, 0, -1, QUEST_COMPLETE | QUEST_FAILED, 0},
                      EnchantHandIn{"plain", true, 13, 0, 1, QUEST_COMPLETE, 10},
                      EnchantHandIn{"greeted_halves", true, 10, QUEST_BY_GREET, 1, QUEST_COMPLETE, 5},
                      EnchantHandIn{"bowed_raises_by_half", true, 10, QUEST_BY_BOW, 1, QUEST_COMPLETE, 15}),
    [](const ::testing::TestParamInfo<EnchantHandIn>& info) { return std::string(info.param.name); });

TEST_F(ErrandsWorld, EnchantItemIsAnUnlimitedResetThingInTheLevelWindow)
{
    OBJ_INDEX_DATA* blade = w.add_obj_proto(w.forest, 5031, ITEM_WEAPON, "клинок blade", "клин|ок|ка|ку|ок|ком|ке");
    OBJ_INDEX_DATA* ring = w.add_obj_proto(w.forest, 5032, ITEM_JEWELRY, "кольцо ring", "кольц|о|а|у|о|ом|е");
    for (OBJ_INDEX_DATA* proto : {blade, ring})
        proto->maker = w.wolf_proto;
    auto carried = [&](OBJ_INDEX_DATA* proto, int level) {
        OBJ_DATA* obj = w.give_object(proto, wolf);
        obj->level = level;
        return obj;
    };
    // Four decoys, each wrong in one way: a ring is not of the wanted kind, a blade of 20 lies
    // outside 1 to 10, one may not be dropped, one is enchanted already. Only the last blade
    // passes.
    carried(ring, 5);
    carried(blade, 20);
    OBJ_DATA* kept = carried(blade, 5);
    kept->extra_flags |= ITEM_NODROP;
    OBJ_DATA* done = carried(blade, 5);
    done->extra_flags |= ITEM_ENCHANTED;
    OBJ_DATA* wanted = carried(blade, 5);
    EXPECT_EQ(find_enchant_item(wolf, wolf->carrying, 1, 10), wanted);
    // Limit and maker belong to the prototype, so changing them turns away every blade at once,
    // the wanted one included.
    blade->limit = 5;
    EXPECT_EQ(find_enchant_item(wolf, wolf->carrying, 1, 10), nullptr) << "limited";
    blade->limit = -1;
    blade->maker = w.shopkeeper_proto;
    EXPECT_EQ(find_enchant_item(wolf, wolf->carrying, 1, 10), nullptr) << "another's reset";
}

// ---------------------------------------------------------------------------
// Alchemy

TEST_F(ErrandsWorld, AlchemyCountsHeapUnitsAndKeepsPartialDeliveries)
{
    OBJ_INDEX_DATA* pill_proto = w.add_obj_proto(w.forest, 5020, ITEM_PILL, "пилюля pill", "пилюл|я|и|е|ю|ей|е");
    pill_proto->weight = 2;
    auto* quest = give<QUEST_ALCHEMY_DATA>(QUEST_ALCHEMY, w.wolf_proto->vnum);
    quest->object = pill_proto->vnum;
    quest->needed = 5;

    OBJ_DATA* heap = w.give_object(pill_proto, w.ivan);
    heap->extra_flags |= ITEM_HEAP | ITEM_COUNTHEAP;
    // A heap's units come from its weight: 8 over the 2 of one pill is 4, one short of the 5
    // needed.
    heap->weight = 8;
    ASSERT_EQ(heap->unit_count(), 4);
    // A partial delivery is accepted: 4 of 5 are noted in given and flags stay 0. The heap itself
    // stays valid and gets the no-quest mark, which is what bars it later.
    EXPECT_EQ(quest->on_give(w.ivan, heap, witch), 1);
    EXPECT_EQ(quest->given, 4);
    EXPECT_TRUE(heap->valid);
    EXPECT_TRUE(heap->extra_flags & ERRANDS_NOQUEST);
    EXPECT_EQ(quest->flags, 0);
    const std::string partial = cap.take(w.ivan);
    EXPECT_EQ(partial.find("Ведьма говорит тебе '"), 0u) << partial;

    OBJ_DATA* last = w.give_object(pill_proto, w.ivan);
    // Owned since 100 seconds ago, which draws the remark about stale goods; it does not stop the
    // delivery from completing the quest.
    last->first_owned = current_time - 100;
    const int gold = w.ivan->gold;
    EXPECT_EQ(quest->on_give(w.ivan, last, witch), 1);
    EXPECT_EQ(quest->flags, QUEST_COMPLETE);
    EXPECT_GT(w.ivan->gold, gold);
    EXPECT_NE(cap.take(w.ivan).find("принюхивается и говорит 'Несвежий товар ты мне подсовываешь...'"),
              std::string::npos);

    // Handed in once, never again.
    auto* next = give<QUEST_ALCHEMY_DATA>(QUEST_ALCHEMY, w.wolf_proto->vnum);
    next->object = pill_proto->vnum;
    next->needed = 1;
    // One pill would do and the heap has four, so the refusal comes from the mark left by the
    // first hand-in.
    EXPECT_EQ(next->on_give(w.ivan, heap, witch), -1);
}

struct AlchemyCase {
    const char* name;
    // A plain function pointer: the lambdas in the table capture nothing and so convert to it.
    // Each gets the reagent, its carrier's prototype and the player, and alters what it needs.
    void (*change)(OBJ_INDEX_DATA* proto, MOB_INDEX_DATA* carrier, CHAR_DATA* player);
    bool suitable;
};

std::ostream& operator<<(std::ostream& os, const AlchemyCase& c)
{
    return os << c.name;
}

class ErrandsAlchemySuitable : public ErrandsWorld, public ::testing::WithParamInterface<AlchemyCase> {};

TEST_P(ErrandsAlchemySuitable, JudgesTheReagentAndItsCarrier)
{
    OBJ_INDEX_DATA* potion = w.add_obj_proto(w.forest, 5021, ITEM_POTION, "зелье potion", "зель|е|я|ю|е|ем|е");
    potion->maker = w.wolf_proto;
    w.wolf_proto->level = 10;
    w.ivan->alignment = 0;
    // The starting state has to be suitable, or a row expecting false would pass without its
    // change having mattered.
    ASSERT_TRUE(alchemy_object_suitable(w.ivan, potion));
    GetParam().change(potion, w.wolf_proto, w.ivan);
    EXPECT_EQ(alchemy_object_suitable(w.ivan, potion), GetParam().suitable);
}

// Carrier level 10 passes as the starting state and 11 does not. The last two rows differ only in
// the carrier's alignment: 500 against Ivan's 500 is refused, -500 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrandsAlchemySuitable,
    ::testing::Values(
        AlchemyCase{"pill", [](OBJ_INDEX_DATA* p, MOB_INDEX_DATA*, CHAR_DATA*) { p->item_type = ITEM_PILL; }, true},
        AlchemyCase{"scroll", [](OBJ_INDEX_DATA* p, MOB_INDEX_DATA*, CHAR_DATA*) { p->item_type = ITEM_SCROLL; },
                    false},
        AlchemyCase{"no_drop", [](OBJ_INDEX_DATA* p, MOB_INDEX_DATA*, CHAR_DATA*) { p->extra_flags |= ITEM_NODROP; },
                    false},
        AlchemyCase{"no_carrier", [](OBJ_INDEX_DATA* p, MOB_INDEX_DATA*, CHAR_DATA*) { p->maker = nullptr; }, false},
        AlchemyCase{"carrier_too_strong", [](OBJ_INDEX_DATA*, MOB_INDEX_DATA* m, CHAR_DATA*) { m->level = 11; },
                    false},
        AlchemyCase{"carrier_a_teacher", [](OBJ_INDEX_DATA*, MOB_INDEX_DATA* m, CHAR_DATA*) { m->act |= ACT_PRACTICE; },
                    false},
        AlchemyCase{"carrier_immune_to_weapons",
                    [](OBJ_INDEX_DATA*, MOB_INDEX_DATA* m, CHAR_DATA*) { m->imm_flags |= IMM_WEAPON; }, false},
        AlchemyCase{"carrier_in_a_closed_area",
                    [](OBJ_INDEX_DATA*, MOB_INDEX_DATA* m, CHAR_DATA*) { m->area->flags |= AREA_NO_QUESTS; }, false},
        AlchemyCase{"both_good",
                    [](OBJ_INDEX_DATA*, MOB_INDEX_DATA* m, CHAR_DATA* p) {
                        m->alignment = 500;
                        p->alignment = 500;
                    },
                    false},
        AlchemyCase{"good_and_evil",
                    [](OBJ_INDEX_DATA*, MOB_INDEX_DATA* m, CHAR_DATA* p) {
                        m->alignment = -500;
                        p->alignment = 500;
                    },
                    true}),
    [](const ::testing::TestParamInfo<AlchemyCase>& info) { return std::string(info.param.name); });

TEST_F(ErrandsWorld, AlchemyOfferNamesCarrierThroughCopiesThatLeaveNoTrace)
{
    OBJ_INDEX_DATA* potion = w.add_obj_proto(w.forest, 5022, ITEM_POTION, "зелье potion", "зель|е|я|ю|е|ем|е");
    potion->maker = w.wolf_proto;
    w.wolf_proto->level = 5;
    // Counts taken before the offer are compared after it, so a copy made to word the description
    // and left behind would show, on either prototype or in the square.
    const int wolves = w.wolf_proto->count;
    const int potions = potion->count;
    const size_t people_in_square = [&] {
        size_t n = 0;
        for (CHAR_DATA* ch = w.square->people; ch; ch = ch->next_in_room)
            ++n;
        return n;
    }();

    QUEST_DATA* quest = quest_create(QUEST_ALCHEMY);
    quest->offer(w.ivan, witch, SOCIAL_CURTSEY);
    ASSERT_EQ(quest->target, w.wolf_proto->vnum);
    auto* alchemy = static_cast<QUEST_ALCHEMY_DATA*>(quest);
    EXPECT_EQ(alchemy->object, potion->vnum);
    EXPECT_GE(alchemy->needed, 2);
    EXPECT_LE(alchemy->needed, 5);
    const std::string text = cap.take(w.ivan);
    EXPECT_EQ(text.find("Ведьма говорит тебе очень тихо: - "), 0u) << text;
    EXPECT_EQ(text.find('$'), std::string::npos) << text;
    EXPECT_EQ(w.wolf_proto->count, wolves);
    EXPECT_EQ(potion->count, potions);
    size_t now = 0;
    for (CHAR_DATA* ch = w.square->people; ch; ch = ch->next_in_room)
        ++now;
    EXPECT_EQ(now, people_in_square);

    String line;
    quest->describe(line);
    EXPECT_NE(std::string(line.c_str()).find("требуются реактивы: "), std::string::npos) << line.c_str();
    EXPECT_NE(std::string(line.c_str()).find(", уже отдано: 0)."), std::string::npos) << line.c_str();
}

// ---------------------------------------------------------------------------
// Mining

struct MineCase {
    const char* name;
    void (*change)(OBJ_INDEX_DATA* proto);
    bool suitable;
};

std::ostream& operator<<(std::ostream& os, const MineCase& c)
{
    return os << c.name;
}

class ErrandsMineSuitable : public ErrandsWorld, public ::testing::WithParamInterface<MineCase> {};

TEST_P(ErrandsMineSuitable, WantsAnUnlimitedMetalThingNearThePlayersLevel)
{
    OBJ_INDEX_DATA* ingot = w.add_obj_proto(w.forest, 5026, ITEM_TREASURE, "слиток ingot", "слит|ок|ка|ку|ок|ком|ке");
    set_text(ingot->material, "iron");
    ingot->wear_flags |= ITEM_TAKE;
    // Level with the player's magic level, the top of the window: one above is refused, two below
    // passes, three below does not.
    ingot->level = w.ivan->magic_level();
    ASSERT_TRUE(mine_object_suitable(w.ivan, ingot));
    GetParam().change(ingot);
    EXPECT_EQ(mine_object_suitable(w.ivan, ingot), GetParam().suitable);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrandsMineSuitable,
    ::testing::Values(MineCase{"wood", [](OBJ_INDEX_DATA* p) { set_text(p->material, "wood"); }, false},
                      MineCase{"no_take", [](OBJ_INDEX_DATA* p) { p->wear_flags &= ~ITEM_TAKE; }, false},
                      MineCase{"above_the_player", [](OBJ_INDEX_DATA* p) { ++p->level; }, false},
                      MineCase{"two_below", [](OBJ_INDEX_DATA* p) { p->level -= 2; }, true},
                      MineCase{"three_below", [](OBJ_INDEX_DATA* p) { p->level -= 3; }, false},
                      MineCase{"a_heap", [](OBJ_INDEX_DATA* p) { p->extra_flags |= ITEM_HEAP; }, false},
                      MineCase{"a_gem", [](OBJ_INDEX_DATA* p) { p->item_type = ITEM_GEM; }, false},
                      MineCase{"limited", [](OBJ_INDEX_DATA* p) { p->limit = 3; }, false},
                      MineCase{"no_quest", [](OBJ_INDEX_DATA* p) { p->extra_flags |= ERRANDS_NOQUEST; }, false}),
    [](const ::testing::TestParamInfo<MineCase>& info) { return std::string(info.param.name); });

TEST_F(ErrandsWorld, MineRoomIsDrawnFromTheCandidatesOrLogged)
{
    {
        LogCapture log;
        // Nothing is a candidate yet, so the search returns null and writes to the log instead of
        // drawing from an empty list.
        EXPECT_EQ(find_room_for_mine_quest(), nullptr);
        EXPECT_TRUE(has_bug(log.text(), "find_room_for_mine_quest: not found count=0, index=0")) << log.text();
    }
    // Two mountain rooms without a way down: veins may open there.
    w.glade->sector = SECT_MOUNTAIN;
    w.thicket->sector = SECT_MOUNTAIN;
    mines_init();
    // Indexed by a comparison: 0 for the glade, 1 for the thicket. With an even draw the chance
    // that forty tries miss one of them is about 2 in 2^40, and the seed is fixed besides.
    bool seen[2] = {false, false};
    for (int i = 0; i < 40; ++i) {
        ROOM_INDEX_DATA* room = find_room_for_mine_quest();
        ASSERT_TRUE(room == w.glade || room == w.thicket);
        seen[room == w.thicket] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    // Set without running mines_init() again, so the flag must be looked at on each draw and not
    // only when the candidates are gathered.
    w.glade->room_flags |= ROOM_DEPLETED;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(find_room_for_mine_quest(), w.thicket);
}

TEST_F(ErrandsWorld, MineSlotsAnswerForTheQuestRoomOnly)
{
    OBJ_INDEX_DATA* ingot = w.add_obj_proto(w.forest, 5023, ITEM_TREASURE, "слиток ingot", "слит|ок|ка|ку|ок|ком|ке");
    auto* quest = give<QUEST_MINE_DATA>(QUEST_MINE, ingot->vnum);
    quest->room = w.thicket->vnum;

    EXPECT_EQ(quest->check_mine_search(w.ivan, w.glade), 0);
    set_text(ingot->material, "iron");
    ASSERT_GT(material_index("iron"), 0);
    EXPECT_EQ(quest->check_mine_search(w.ivan, w.thicket), material_index("iron"));
    // Exit 5 is the way down. With it the room no longer answers, and it is taken away again
    // because the checks below need the room as it was.
    w.add_exit(w.thicket, 5, w.glade);
    EXPECT_EQ(quest->check_mine_search(w.ivan, w.thicket), 0) << "a way down";
    w.thicket->exit[5] = nullptr;

    // The second argument is the quest's room, the third the place where the find is put: the vein
    // is in the thicket, the ingot lands in the glade.
    quest->check_mine_lode(w.ivan, w.thicket, w.glade);
    OBJ_DATA* find = w.glade->contents;
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->prototype, ingot);
    EXPECT_TRUE(find->extra_flags & ITEM_MINED_FIND);
    EXPECT_EQ(find->timer, 5);

    w.thicket->room_flags |= ROOM_DEPLETED;
    quest->check_mine_lode(w.ivan, w.thicket, w.glade);
    EXPECT_EQ(w.glade->contents, find) << "a depleted room gives nothing";
    w.thicket->room_flags &= ~ROOM_DEPLETED;

    // No prototype has this vnum, so the quest has no material to answer with; it returns 0 and
    // logs the vnum instead of following a null pointer.
    auto* missing = give<QUEST_MINE_DATA>(QUEST_MINE, 5099);
    missing->room = w.thicket->vnum;
    LogCapture log;
    EXPECT_EQ(missing->check_mine_search(w.ivan, w.thicket), 0);
    EXPECT_TRUE(has_bug(log.text(), "QUEST_MINE_DATA::check_mine_search cannot find obj index for vnum=5099"));
}

TEST_F(ErrandsWorld, MineFindCountsOnlyForItsFinderAfterTheStart)
{
    OBJ_INDEX_DATA* ingot = w.add_obj_proto(w.forest, 5024, ITEM_TREASURE, "слиток ingot", "слит|ок|ка|ку|ок|ком|ке");
    auto* quest = give<QUEST_MINE_DATA>(QUEST_MINE, ingot->vnum);
    quest->room = w.thicket->vnum;
    // Makes a thing that is dug up, owned by its finder and dated. Each one rejected below fails
    // on a single point: Maria's id, a date 10 seconds before the start, no ITEM_MINED_FIND. The
    // plain ingot is built by hand for that last reason.
    auto make_find = [&](CHAR_DATA* finder, int64_t made) {
        OBJ_DATA* obj = w.give_object(ingot, finder);
        obj->extra_flags |= ITEM_MINED_FIND;
        obj->first_owned = made;
        obj->owner_id = finder->id;
        return obj;
    };
    OBJ_DATA* others = make_find(w.maria, current_time);
    EXPECT_EQ(quest->on_give(w.ivan, others, witch), 0);
    OBJ_DATA* old = make_find(w.ivan, quest->start - 10);
    EXPECT_EQ(quest->on_give(w.ivan, old, witch), 0);
    OBJ_DATA* plain = w.give_object(ingot, w.ivan);
    plain->owner_id = w.ivan->id;
    plain->first_owned = current_time;
    EXPECT_EQ(quest->on_give(w.ivan, plain, witch), 0) << "not dug up";
    EXPECT_EQ(quest->flags, 0);

    OBJ_DATA* good = make_find(w.ivan, current_time);
    EXPECT_EQ(quest->on_give(w.ivan, good, witch), 1);
    EXPECT_EQ(quest->flags, QUEST_COMPLETE);
    EXPECT_FALSE(good->valid);

    auto* fragile = give<QUEST_MINE_DATA>(QUEST_MINE, ingot->vnum);
    OBJ_DATA* carried = make_find(w.ivan, current_time);
    // The hook is called on a find that still exists; what counts is that losing it ends the quest
    // as failed.
    fragile->on_obj_destroyed(carried);
    EXPECT_EQ(fragile->flags, QUEST_COMPLETE | QUEST_FAILED);
}

TEST_F(ErrandsWorld, MineOfferWithoutCandidateRoomsHasNothing)
{
    OBJ_INDEX_DATA* ingot = w.add_obj_proto(w.forest, 5025, ITEM_TREASURE, "слиток ingot", "слит|ок|ка|ку|ок|ком|ке");
    ingot->wear_flags |= ITEM_TAKE;
    // No sector has been changed to a mountain and mines_init() is not called, so there is no room
    // to draw. A target of 0 marks the empty offer, and the quest is then the test's to delete.
    QUEST_DATA* quest = quest_create(QUEST_MINE);
    LogCapture log;
    quest->offer(w.ivan, witch, SOCIAL_GREET);
    EXPECT_EQ(quest->target, 0);
    delete quest;
    EXPECT_EQ(cap.take(w.ivan), "Ведьма говорит тебе 'Похоже, у меня для тебя ничего нет.'\r\n");
}

// ---------------------------------------------------------------------------
// Search

TEST_F(ErrandsWorld, SearchOfferHidesTheTargetAndNobodyElseGetsIt)
{
    // Both flags are put in the opposite state first, so the later checks show what the offer did.
    // Aggression, which bars a target of healing, does not bar one here.
    wolf->act &= ~ACT_SENTINEL;
    wolf->act |= ACT_AGGRESSIVE;
    QUEST_DATA* quest = quest_create(QUEST_SEARCH);
    quest->offer(w.ivan, witch, SOCIAL_BOW);
    ASSERT_EQ(quest->target, w.wolf_proto->vnum) << cap.take(w.ivan);
    EXPECT_EQ(static_cast<QUEST_SEARCH_DATA*>(quest)->target_id, instance_id(wolf));
    EXPECT_TRUE(wolf->comm & COMM_HIDDEN);
    EXPECT_TRUE(wolf->act & ACT_SENTINEL);
    EXPECT_TRUE(wolf->act & ERRANDS_NOPURGE);
    EXPECT_FALSE(wolf->act & ACT_AGGRESSIVE);
    EXPECT_TRUE(wolf->is_affected(gsn_hide));
    EXPECT_GE(w.ivan->wait, 12);
    const std::string text = cap.take(w.ivan);
    EXPECT_EQ(text.find("Ведьма говорит тебе очень тихо: - "), 0u) << text;
    EXPECT_NE(text.find(" Я говорю о "), std::string::npos) << text;
    EXPECT_NE(text.find("Внезапно ты видишь какую-то серую массу"), std::string::npos) << text;
    EXPECT_NE(text.find(" Кто-то шепчет тебе: "), std::string::npos) << text;
    EXPECT_NE(text.find(".. Видения внезапно исчезают."), std::string::npos) << text;
    EXPECT_EQ(cap.take(w.maria), "Ведьма закрывает глаза... но даже из-под век пробивается яркое сияние!\r\n");

    // ACT_SENTINEL is taken off again so that it cannot be the reason for the second refusal.
    wolf->act &= ~ACT_SENTINEL;
    QUEST_DATA* second = quest_create(QUEST_SEARCH);
    second->offer(w.maria, witch, SOCIAL_BOW);
    EXPECT_EQ(second->target, 0) << "already hidden for Ivan";
    delete second;
}

TEST_F(ErrandsWorld, SearchYellCallsTheQuestorOnlyByName)
{
    auto* quest = give<QUEST_SEARCH_DATA>(QUEST_SEARCH, w.wolf_proto->vnum);
    quest->target_id = instance_id(wolf);
    wolf->comm |= COMM_HIDDEN;
    wolf->act |= ERRANDS_NOPURGE;
    // The yell counts only in the target's room, so Ivan is moved to the glade first; the next
    // test leaves him in the square and the quest is spoiled.
    transfer_char(w.ivan, w.glade, true);
    const int witches = witch_proto->count;

    quest->on_yell(w.ivan, "помогите кто-нибудь");
    EXPECT_EQ(quest->flags, 0);
    EXPECT_EQ(cap.take(w.ivan), "");
    // 'ведь' begins the witch's name but is no whole word of it, so nothing happens, not even a
    // failure. The later yell shows that case and punctuation do not matter.
    quest->on_yell(w.ivan, "ведь");
    EXPECT_EQ(quest->flags, 0) << "only a whole word";

    const int gold = w.ivan->gold;
    const int wolves = w.wolf_proto->count;
    quest->on_yell(w.ivan, "Эй, ВЕДЬМА, сюда!");
    EXPECT_EQ(quest->flags, QUEST_COMPLETE);
    EXPECT_GT(w.ivan->gold, gold);
    EXPECT_EQ(w.wolf_proto->count, wolves - 1);
    // She appears in the glade and leaves with the wolf, yet her count is as before: the visit
    // must leave neither an extra witch nor one too few.
    EXPECT_EQ(witch_proto->count, witches);
    const std::string text = cap.take(w.ivan);
    EXPECT_EQ(text.find("Из волшебных врат появляется ведьма."), 0u) << text;
    EXPECT_NE(text.find("исчезает вместе с "), std::string::npos) << text;
}

TEST_F(ErrandsWorld, SearchYellElsewhereSpoilsAndReleasesTheTarget)
{
    auto* quest = give<QUEST_SEARCH_DATA>(QUEST_SEARCH, w.wolf_proto->vnum);
    quest->target_id = instance_id(wolf);
    wolf->comm |= COMM_HIDDEN;
    wolf->act |= ERRANDS_NOPURGE;
    // Here the name is right and the place wrong, so the single yell ends the quest. The wolf must
    // lose both marks, or it would stay hidden with no open quest to find it.
    quest->on_yell(w.ivan, "witch");
    EXPECT_EQ(quest->flags, QUEST_COMPLETE | QUEST_FAILED);
    EXPECT_FALSE(wolf->comm & COMM_HIDDEN);
    EXPECT_FALSE(wolf->act & ERRANDS_NOPURGE);
    EXPECT_NE(cap.take(w.ivan).find("оглядывается вокруг и презрительно пожимает плечами."), std::string::npos);

    // Expiry releases it too.
    auto* expiring = give<QUEST_SEARCH_DATA>(QUEST_SEARCH, w.wolf_proto->vnum);
    expiring->target_id = instance_id(wolf);
    // One second past the lifetime, so the next quest_update() ends it.
    expiring->start = current_time - QUEST_LIFETIME - 1;
    wolf->comm |= COMM_HIDDEN;
    quest_update();
    EXPECT_EQ(expiring->flags, QUEST_COMPLETE | QUEST_FAILED);
    EXPECT_FALSE(wolf->comm & COMM_HIDDEN);

    auto* killed = give<QUEST_SEARCH_DATA>(QUEST_SEARCH, w.wolf_proto->vnum);
    killed->target_id = instance_id(wolf);
    EXPECT_FALSE(killed->on_kill(w.ivan, w.ivan, wolf));
    EXPECT_EQ(killed->flags, QUEST_COMPLETE | QUEST_FAILED);
}

// ---------------------------------------------------------------------------
// Garbling

TEST(ErrandsGarble, HidesTheFirstCharacterAndDropsLineBreaksAndColours)
{
    ErrandsForcedRolls rolls(1000); // no change beyond the first character
    // The colour codes {R and {x vanish, the line break becomes one space, and the first letter
    // alone turns into '*'.
    EXPECT_EQ(garble_text("{RКрасная{x комната\r\nс окном", 0), "*расная комната с окном");
    EXPECT_EQ(garble_text("", 0), "");
    EXPECT_EQ(garble_text("{R{x\r\n", 0), "*");
    EXPECT_EQ(garble_text(std::string(6000, 'a').c_str(), 0).size(), GARBLE_TEXT_LIMIT);
}

TEST(ErrandsGarble, RollsHideDoubleAndDropCharacters)
{
    {
        ErrandsForcedRolls rolls(-1); // every character but the last hidden
        EXPECT_EQ(garble_text("abcdef", 0), "*****f");
    }
    {
        ErrandsForcedRolls rolls(2); // every character but the last doubled
        // 'a' is hidden as the first character and then doubled to '**', 'b' becomes 'bb', 'c' is
        // last and untouched. At 600 characters the doubling is off, so the size stays 600.
        EXPECT_EQ(garble_text("abc", 0), "**bbc");
        // A long text is not doubled.
        const std::string long_text(600, 'x');
        EXPECT_EQ(garble_text(long_text.c_str(), 0).size(), 600u);
    }
    {
        ErrandsForcedRolls rolls(3); // every character but the last dropped
        // Dropping takes the first character too, so no '*' is left: 'a', 'b' and 'c' go and 'd'
        // remains.
        EXPECT_EQ(garble_text("abcd", 0), "d");
    }
}

} // namespace
