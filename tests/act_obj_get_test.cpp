// Taking objects: who may take what, the get command with its coins and
// script vetoes, and the looting of a corpse after a kill.
#include "act_obj.h"

#include "character.h"
#include "db.h"
#include "events.h"
#include "fight_damage.h"
#include "find.h"
#include "group.h"
#include "handlers.h"
#include "login.h"
#include "mem.h"
#include "mudstate.h"
#include "newolc_containers.h"
#include "objects.h"
#include "random.h"
#include "resist.h"
#include "script_value.h"
#include "stats.h"
#include "update.h"
#include "util.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr unsigned TAKING_ALT_ID = 737373; // another character of Ivan's account

// Ivan stands in the square before a bag lying on the floor that he may
// take; each case spoils one thing.
struct TakeRefusalScene {
    TinyWorld& w;
    // Starts as Ivan; the pet cases replace it with a wolf, so a case must set carried weight,
    // coins or flags through this pointer to affect whoever is really asking.
    CHAR_DATA* taker;
    OBJ_DATA* obj;
    // Handed to can_get_obj exactly as it stands. Null means no container is involved, which is
    // also how the cases where Maria or Ivan holds the object are asked.
    OBJ_DATA* container = nullptr;

    // The take flag goes on the one object and not on its prototype, so a case can clear it or
    // build a second object without touching the shared data.
    OBJ_DATA* takeable(OBJ_INDEX_DATA* proto)
    {
        OBJ_DATA* made = w.add_object(proto, w.square);
        made->wear_flags |= ITEM_TAKE;
        return made;
    }
};

// The expected texts are raw message templates, compared before codes such as $o4 or $C2 are
// replaced by names. first is the wording for the taker and third the wording for an onlooker;
// both are null when the taking is allowed.
struct TakeRefusalCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and must reach
    // the world through the scene.
    void (*spoil)(TakeRefusalScene&);
    const char* first; // null: may take
    const char* third;
};

const TakeRefusalCase take_refusal_cases[] = {
    { "takeable", [](TakeRefusalScene&) {}, nullptr, nullptr },
    { "unseen_object", [](TakeRefusalScene& s) { s.obj->extra_flags |= ITEM_INVIS; }, "Ты не видишь этого.",
        "$N не видит $o4." },
    { "unseen_carrier",
        [](TakeRefusalScene& s) {
            // The object itself stays visible here and only its carrier is hidden. The taker reads
            // the same text as for an unseen object, but the onlooker's text differs, which shows
            // that another rule answered.
            s.obj->give_to(s.w.maria);
            s.w.maria->affected_by |= AFF_INVISIBLE;
        },
        "Ты не видишь этого.", "$N не видит тебя." },
    { "potion_of_unseen_carrier",
        [](TakeRefusalScene& s) {
            // Same hidden carrier as in the case before; the potion type alone turns the refusal
            // into a permission.
            s.obj->item_type = ITEM_POTION;
            s.obj->give_to(s.w.maria);
            s.w.maria->affected_by |= AFF_INVISIBLE;
        },
        nullptr, nullptr },
    { "pet_from_stranger",
        [](TakeRefusalScene& s) {
            // The asker becomes a wolf linked to Ivan as his pet, while the object lies in Maria's
            // hands. The next case differs only in putting it in Ivan's hands, and that is enough
            // to allow it.
            s.taker = s.w.add_mobile(s.w.wolf_proto, s.w.square);
            s.w.ivan->set_pet(s.taker);
            s.obj->give_to(s.w.maria);
        },
        "Только из рук хозяина.", "$Ci ничего у тебя не возьмёт." },
    { "pet_from_owner",
        [](TakeRefusalScene& s) {
            s.taker = s.w.add_mobile(s.w.wolf_proto, s.w.square);
            s.w.ivan->set_pet(s.taker);
            s.obj->give_to(s.w.ivan);
        },
        nullptr, nullptr },
    { "no_take_flag", [](TakeRefusalScene& s) { s.obj->wear_flags &= ~ITEM_TAKE; }, "Ты не можешь взять $ov.",
        "$N не может взять $ov." },
    { "owned_by_another", [](TakeRefusalScene& s) { replace_string(s.obj->owner, "Maria"); }, "Ты не владелец $or!",
        "$N не хозя$Gин|ин|йка|| $or!" },
    { "owned_by_taker", [](TakeRefusalScene& s) { replace_string(s.obj->owner, "Ivan"); }, nullptr, nullptr },
    { "owned_taken_by_immortal",
        [](TakeRefusalScene& s) {
            // The same foreign owner that stops an ordinary Ivan in owned_by_another; raising
            // level and trust to immortal lifts the refusal.
            replace_string(s.obj->owner, "Maria");
            s.w.ivan->level = s.w.ivan->trust = LEVEL_IMMORTAL;
        },
        nullptr, nullptr },
    { "player_corpse",
        [](TakeRefusalScene& s) {
            // The take flag is still set on this object, so the refusal comes from its being a
            // player's corpse and not from a missing flag.
            s.obj->item_type = ITEM_CORPSE_PC;
            replace_string(s.obj->owner, "Maria");
        },
        "Такой труп нельзя брать с собой.", "$N не может взять $ov!" },
    { "limited_outside_pk",
        [](TakeRefusalScene& s) {
            // This refusal needs an object of the sword prototype, so the default bag is destroyed
            // and the scene is pointed at the replacement. Leaving s.obj on the old bag would hand
            // a destroyed object to can_get_obj.
            destroy_object(s.obj);
            s.obj = s.takeable(s.w.sword_proto);
        },
        "Только те, кто участвует в боях с игроками, могут взять $ov.",
        "Только те, кто участвует в боях с игроками, могут взять $ov." },
    { "container_not_container", [](TakeRefusalScene& s) { s.container = s.takeable(s.w.torch_proto); },
        "$O1 не контейнер.", "$O1 не контейнер." },
    { "the_dump",
        [](TakeRefusalScene& s) {
            s.container = s.takeable(s.w.coins_proto); // the dump's vnum
            // The coins are given the container type so that the not-a-container rule of the
            // previous case cannot answer instead.
            s.container->item_type = ITEM_CONTAINER;
        },
        "Не стоит жадничать!", "Не стоит жадничать!" },
    { "foreign_corpse",
        [](TakeRefusalScene& s) {
            // The object is left on the floor: the container argument by itself is enough to bring
            // up the corpse rule, wherever the object really lies.
            s.container = s.takeable(s.w.bag_proto);
            s.container->item_type = ITEM_CORPSE_PC;
            replace_string(s.container->owner, "Maria");
        },
        "Тебе нельзя трогать этот труп.", "$N не может взять $o4!" },
    { "furniture_in_use",
        [](TakeRefusalScene& s) {
            // A chair counts as in use once somebody's on pointer refers to it. The fixture's
            // destructor clears Maria's pointer again.
            destroy_object(s.obj);
            s.obj = s.takeable(s.w.chair_proto);
            s.w.maria->on = s.obj;
        },
        "Hо $o1 используется!", "Hо $o1 используется!" },
    { "pk_bag_of_a_peaceful_taker",
        [](TakeRefusalScene& s) {
            // The bag is Ivan's own and in his hands, so neither ownership nor reach is in
            // question; the PK flag on it together with his zero pk_status makes the refusal.
            s.container = s.takeable(s.w.bag_proto);
            s.container->give_to(s.taker);
            s.container->extra_flags |= ITEM_PK;
            s.obj->into_container(s.container);
            s.taker->pcdata->pk_status = 0;
        },
        "Ты не можешь пользоваться $O5.", "Ты не можешь пользоваться $O5." },
    { "pockets_full", [](TakeRefusalScene& s) { s.taker->carry_number = carry_count_limit(s.taker); },
        "Твои карманы полны, $o1 в них уже не помеща$fется|ется|ется|ются|.", "Руки $C2 полны." },
    { "too_heavy", [](TakeRefusalScene& s) { s.taker->carry_weight = carry_weight_limit(s.taker); },
        "Ты не можешь поднять такую тяжесть.", "$C3 не хватает сил поднять $o4." },
    { "coins_make_it_too_heavy",
        [](TakeRefusalScene& s) {
            // Leaves room for exactly the weight of the object, so by carry_weight alone it would
            // still fit. The five gold in the purse tip the balance, which shows that coins count
            // towards the load although they are not part of carry_weight.
            s.taker->carry_weight = carry_weight_limit(s.taker) - s.obj->load_weight();
            s.taker->gold = 5;
        },
        "Ты не можешь поднять такую тяжесть.", "$C3 не хватает сил поднять $o4." },
    { "full_but_from_own_bag",
        [](TakeRefusalScene& s) {
            // Ivan is at his item limit, as in pockets_full, but the object already lies in a bag
            // he carries, so moving it to his hands is allowed.
            s.container = s.takeable(s.w.bag_proto);
            s.container->give_to(s.taker);
            s.obj->into_container(s.container);
            s.taker->carry_number = carry_count_limit(s.taker);
        },
        nullptr, nullptr },
    { "noget_on_floor", [](TakeRefusalScene& s) { s.obj->extra_flags |= ITEM_NOGET; }, "Эту вещь нельзя подобрать.",
        "Эту вещь нельзя подобрать." },
    { "noget_in_container",
        [](TakeRefusalScene& s) {
            // Same flag as in noget_on_floor; passing a container changes the wording from picking
            // up to taking out.
            s.container = s.takeable(s.w.bag_proto);
            s.obj->into_container(s.container);
            s.obj->extra_flags |= ITEM_NOGET;
        },
        "Эту вещь нельзя извлечь.", "Эту вещь нельзя извлечь." },
    { "bound_to_alt", [](TakeRefusalScene& s) { s.obj->owner_id = TAKING_ALT_ID; },
        "Эта вещь добыта другим твоим персонажем ({EPetr{E{PПётр{P).", "$N не может взять $o4." },
};

class CanGetObjTest : public ::testing::TestWithParam<TakeRefusalCase> {
protected:
    // Registers a second character on Ivan's account so that the owner_id set by bound_to_alt can
    // be traced back to a name. Both spellings are needed, since the expected refusal quotes the
    // English and the Russian one.
    CanGetObjTest()
    {
        LoginMulti alt;
        alt.id = int(TAKING_ALT_ID);
        alt.eng = "Petr";
        alt.rus = "Пётр";
        w.ivan->pcdata->login.multis.push_back(alt);
    }
    // This body runs before the member w is destroyed, so the links made by the furniture and pet
    // cases are cut while both ends still exist. Clearing them is done after each case, including
    // those that never set them.
    ~CanGetObjTest() override
    {
        w.maria->on = nullptr;
        w.ivan->set_pet(nullptr);
    }

    TinyWorld w;
};

// The same scene is asked twice, once for each wording, so the check has to leave the scene as it
// found it for the two answers to match.
TEST_P(CanGetObjTest, AnswersTheFirstRefusalInBothForms)
{
    const TakeRefusalCase& c = GetParam();
    TakeRefusalScene scene { w, w.ivan, nullptr };
    // The object must exist before spoil runs, because nearly all the cases change it or put
    // another in its place. The container keeps its null default.
    scene.obj = scene.takeable(w.bag_proto);
    c.spoil(scene);
    const char* first = can_get_obj(scene.taker, scene.obj, scene.container, true);
    const char* third = can_get_obj(scene.taker, scene.obj, scene.container, false);
    if (!c.first) {
        EXPECT_EQ(first, nullptr) << first;
        EXPECT_EQ(third, nullptr) << third;
        return;
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(first, c.first);
    EXPECT_STREQ(third, c.third);
}

// The case name becomes part of the test name, so it must be unique in its table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, CanGetObjTest, ::testing::ValuesIn(take_refusal_cases),
    [](const ::testing::TestParamInfo<TakeRefusalCase>& info) { return info.param.name; });

// A missing argument yields a text and not null, because null means that the taking is allowed.
// The log has to tell which of the two pointers was absent.
TEST(CanGetObjNullTest, LogsWhichArgumentIsMissing)
{
    TinyWorld w;
    OBJ_DATA* bag = w.add_object(w.bag_proto, w.square);
    LogCapture log;
    EXPECT_STREQ(can_get_obj(nullptr, bag, nullptr, true), "BUG - please report to imm");
    EXPECT_STREQ(can_get_obj(w.ivan, nullptr, nullptr, false), "BUG - please report to imm");
    const std::string text = log.text();
    EXPECT_NE(text.find("can_get_obj: ch = NULL"), std::string::npos) << text;
    EXPECT_NE(text.find("can_get_obj: obj = NULL"), std::string::npos) << text;
}

struct CorpseAccessCase {
    const char* name;
    int item_type;
    const char* owner;
    const char* killer;
    // When true the looter is a wolf, and trust and pk_status of the row are not applied: the 3 in
    // mobile_looter never reaches a character.
    bool mobile;
    int trust;
    int pk_status;
    int corpse_level;
    bool allowed;
};

// The last four rows share owner and killer and isolate the PK rule. With pk_status 0 a level 10
// corpse is refused; with pk_status 3 a level 12 corpse is allowed, while 40 and 2 are refused, so
// the permitted range is bounded on both sides.
const CorpseAccessCase corpse_access_cases[] = {
    { "mobile_corpse", ITEM_CORPSE_NPC, "Maria", "", false, 0, 0, 10, true },
    { "ownerless_player_corpse", ITEM_CORPSE_PC, "", "", false, 0, 0, 10, true },
    { "immortal", ITEM_CORPSE_PC, "Maria", "", false, LEVEL_IMMORTAL, 0, 10, true },
    { "mobile_looter", ITEM_CORPSE_PC, "Maria", "", true, 0, 3, 10, false },
    { "own_corpse", ITEM_CORPSE_PC, "Ivan", "", false, 0, 0, 10, true },
    { "the_killer", ITEM_CORPSE_PC, "Maria", "Ivan", false, 0, 0, 10, true },
    { "stranger", ITEM_CORPSE_PC, "Maria", "Boris", false, 0, 0, 10, false },
    { "pk_stranger_in_range", ITEM_CORPSE_PC, "Maria", "Boris", false, 0, 3, 12, true },
    { "pk_stranger_out_of_range", ITEM_CORPSE_PC, "Maria", "Boris", false, 0, 3, 40, false },
    { "pk_stranger_far_below", ITEM_CORPSE_PC, "Maria", "Boris", false, 0, 3, 2, false },
};

class CorpseAccessTest : public ::testing::TestWithParam<CorpseAccessCase> { };

// A bag stands in for the corpse: type, level, owner and killer are written onto it, since these
// are what the table varies.
TEST_P(CorpseAccessTest, DecidesWhoMayTouchTheCorpse)
{
    const CorpseAccessCase& c = GetParam();
    TinyWorld w;
    OBJ_DATA* corpse = w.add_object(w.bag_proto, w.square);
    corpse->item_type = c.item_type;
    corpse->level = c.corpse_level;
    replace_string(corpse->owner, c.owner);
    corpse->killer = c.killer;
    CHAR_DATA* ch = w.ivan;
    if (c.mobile)
        ch = w.add_mobile(w.wolf_proto, w.square);
    else {
        ch->trust = c.trust;
        // Level is raised only for a row with trust. The other rows keep Ivan's own level, on
        // which the outcomes of the level range rows depend.
        if (c.trust)
            ch->level = c.trust;
        ch->pcdata->pk_status = c.pk_status;
    }
    EXPECT_EQ(corpse_access(ch, corpse), c.allowed);
}

INSTANTIATE_TEST_SUITE_P(Looters, CorpseAccessTest, ::testing::ValuesIn(corpse_access_cases),
    [](const ::testing::TestParamInfo<CorpseAccessCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Taking with the get command

// The tiny world with the coin and corpse prototypes of limbo (all of them
// takeable), output on, and Ivan and Maria watching in the square.
class GetTest : public ::testing::Test {
protected:
    // Changes two things that outlive the fixture, the mud_state flags and the random override, so
    // both are saved in the initializer list and put back by the destructor.
    GetTest()
        : saved_state_(mud_state)
        , saved_override_(random_override())
    {
        mud_state &= ~MUD_OUTPUTLOCK;
        // A set override and a constant seed make the random draws repeat from run to run.
        random_set_override(0);
        random_seed(4242, 2424);
        limbo = w.add_area("Limbo", "Лимб||а|у||ом|е", 1, 99);
        // Covers the whole run of money vnums, both ends included, because the money objects the
        // tests create may use different prototypes depending on the amounts. The flags are
        // assigned, not added, so taking is the only one set.
        for (int vnum = OBJ_VNUM_SILVER_ONE; vnum <= OBJ_VNUM_COINS; ++vnum)
            w.add_obj_proto(limbo, vnum, ITEM_MONEY, "монеты coins", "монет|ы|||ы|ами|ах")->wear_flags = ITEM_TAKE;
        OBJ_INDEX_DATA* corpse =
            w.add_obj_proto(limbo, OBJ_VNUM_CORPSE_NPC, ITEM_CORPSE_NPC, "труп corpse", "труп||а|у||ом|е %s");
        set_text(corpse->long_descr, "Труп %s лежит здесь.");
        // Set on the prototypes this time, so that the torches, bags and arrows created later by
        // the tests can be taken.
        for (OBJ_INDEX_DATA* proto : { w.bag_proto, w.torch_proto, w.arrows_proto })
            proto->wear_flags |= ITEM_TAKE;
        // Listed in the room, so found by any of its names.
        set_text(w.bag_proto->long_descr, "Сумка лежит тут.");
        for (CHAR_DATA* ch : { w.ivan, w.maria }) {
            // Purses start empty so the tests can compare totals directly with what was taken, and
            // the save flag is cleared below so that finding it set afterwards proves that the
            // command did it.
            ch->gold = ch->silver = 0;
            ch->comm &= ~COMM_WILLSAVE;
            cap.attach_playing(ch); // the grouped output reaches listed connections
        }
    }
    ~GetTest() override
    {
        random_set_override(saved_override_);
        mud_state = saved_state_;
    }

    // do_get wants a writable character buffer, so the line is copied into a string that lives for
    // the length of the call.
    bool get(CHAR_DATA* ch, const std::string& line)
    {
        std::string copy = line;
        return do_get(ch, copy.data());
    }
    OBJ_DATA* money(int gold, int silver, ROOM_INDEX_DATA* room)
    {
        OBJ_DATA* heap = create_money(gold, silver);
        heap->into_room(room);
        return heap;
    }
    // Returns the first heap in a content list, or null for an empty list or one without money. To
    // look for a second heap, pass the next_content of the first.
    static OBJ_DATA* money_in(OBJ_DATA* list)
    {
        for (OBJ_DATA* obj = list; obj; obj = obj->next_content)
            if (obj->item_type == ITEM_MONEY)
                return obj;
        return nullptr;
    }
    // Counts by prototype, so a stack split in two shows up as two even though the pieces look
    // alike.
    static int count_of(OBJ_DATA* list, OBJ_INDEX_DATA* proto)
    {
        int n = 0;
        for (OBJ_DATA* obj = list; obj; obj = obj->next_content)
            n += obj->prototype == proto;
        return n;
    }
    // Declared before the capture, so it is destroyed after it and the characters outlive the
    // connections attached to them.
    TinyWorld w;
    OutputCapture cap;
    AREA_DATA* limbo = nullptr;

private:
    // Members are initialized in order of declaration, so these two are read after the world and
    // the capture have been built, and the destructor restores the values as they stood at that
    // moment.
    int64_t saved_state_;
    int saved_override_;
};

struct GetCoinCase {
    const char* name;
    int heap_gold, heap_silver; // -1: no heap
    bool in_bag;
    bool loaded; // Ivan carries all he can
    const char* line;
    int got_gold, got_silver;
    int left_gold, left_silver; // the heap that stays; 0, 0: none
    const char* told; // the start of what Ivan reads
    const char* room; // what Maria reads; null: nothing
};

// The table follows one heap of 5 gold and 30 silver through several requests. Asking for 100
// silver yields the 30 that exist and leaves 5 gold; asking for 2 gold leaves 3 gold and the 30
// silver untouched.
const GetCoinCase get_coin_cases[] = {
    { "more_silver_than_the_heap", 5, 30, false, false, "100*silver", 0, 30, 5, 0, "Ты берёшь 30 ",
        "Иван берёт несколько монет.\r\n" },
    { "part_of_the_gold", 5, 30, false, false, "2*gold", 2, 0, 3, 30, "Ты берёшь 2 ",
        "Иван берёт несколько монет.\r\n" },
    { "all_the_gold", 5, 30, false, false, "all*gold", 5, 0, 0, 30, "Ты берёшь 5 ", nullptr },
    { "out_of_a_bag", 5, 30, true, false, "3*gold из сумки", 3, 0, 2, 30, "Ты берёшь 3 ",
        "Иван берёт несколько монет из сумки.\r\n" },
    { "no_money", -1, 0, false, false, "1*gold", 0, 0, 0, 0, "Тут нет денег.\r\n", nullptr },
    { "no_silver", 5, 0, false, false, "10*silver", 0, 0, 5, 0, "Тут нет серебра.\r\n", nullptr },
    { "no_gold", 0, 30, false, false, "1*gold", 0, 0, 0, 30, "Тут нет золота.\r\n", nullptr },
    { "too_heavy", 500, 0, false, true, "100*gold", 0, 0, 500, 0,
        "Ты не можешь поднять столько. Попробуй что-нибудь вроде get "
        "100*gold.\r\n",
        nullptr },
};

// GetTest already derives from the gtest base class, so the parameter is mixed in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class GetCoinsTest : public GetTest, public ::testing::WithParamInterface<GetCoinCase> { };

TEST_P(GetCoinsTest, TakesWhatTheHeapHoldsAndLeavesTheRest)
{
    const GetCoinCase& c = GetParam();
    OBJ_DATA* bag = nullptr;
    if (c.in_bag)
        bag = w.add_object(w.bag_proto, w.square);
    // Zero gold is a valid heap of silver alone, as in no_gold, so only a negative number stands
    // for no heap.
    if (c.heap_gold >= 0) {
        OBJ_DATA* heap = create_money(c.heap_gold, c.heap_silver);
        if (bag)
            heap->into_container(bag);
        else
            heap->into_room(w.square);
    }
    if (c.loaded)
        w.ivan->carry_weight = carry_weight_limit(w.ivan);

    get(w.ivan, c.line);
    EXPECT_EQ(w.ivan->gold, c.got_gold);
    EXPECT_EQ(w.ivan->silver, c.got_silver);
    const std::string told = cap.take(w.ivan);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the coin words after the amount are left out of the comparison.
    EXPECT_EQ(told.rfind(c.told, 0), 0u) << told;
    // A null room text skips this check, so such a row says nothing about Maria's output.
    if (c.room) {
        EXPECT_EQ(cap.take(w.maria), c.room);
    }
    OBJ_DATA* left = money_in(bag ? bag->contains : w.square->contents);
    if (c.left_gold == 0 && c.left_silver == 0) {
        EXPECT_EQ(left, nullptr);
    } else {
        ASSERT_NE(left, nullptr);
        // A money object keeps gold in value[1] and silver in value[0], the reverse of the order
        // in which create_money takes them.
        EXPECT_EQ(left->value[1], c.left_gold);
        EXPECT_EQ(left->value[0], c.left_silver);
        // The remainder must be one object: a second heap further along the list would mean that
        // the split left a piece behind.
        EXPECT_EQ(left->next_content ? money_in(left->next_content) : nullptr, nullptr) << "one heap";
    }
    // The save flag must be set exactly when some coins changed hands; a refused or empty request
    // leaves it clear.
    EXPECT_EQ((w.ivan->comm & COMM_WILLSAVE) != 0, c.got_gold + c.got_silver > 0);
}

INSTANTIATE_TEST_SUITE_P(Amounts, GetCoinsTest, ::testing::ValuesIn(get_coin_cases),
    [](const ::testing::TestParamInfo<GetCoinCase>& info) { return info.param.name; });

TEST_F(GetTest, TakesFromTheFloorAndOutOfABagWithTheirMessages)
{
    OBJ_DATA* torch = w.add_object(w.torch_proto, w.square);
    // The command returns false although the torch is taken, so its result is no sign of success;
    // the checks look at the carrier and the texts instead.
    EXPECT_FALSE(get(w.ivan, "torch"));
    EXPECT_EQ(torch->carried_by, w.ivan);
    EXPECT_EQ(cap.take(w.ivan), "Ты берёшь факел.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван берёт факел.\r\n");

    OBJ_DATA* bag = w.add_object(w.bag_proto, w.square);
    OBJ_DATA* second = create_object(w.torch_proto, 0, false);
    second->into_container(bag);
    get(w.ivan, "факел из сумки");
    EXPECT_EQ(second->carried_by, w.ivan);
    EXPECT_EQ(cap.take(w.maria), "Иван берёт факел из сумки.\r\n");

    bag->value[1] |= CONT_PUT_ON;
    OBJ_DATA* third = create_object(w.torch_proto, 0, false);
    third->into_container(bag);
    // The codes expand in the room's text: $c-Ti becomes Иван, the ending after $y becomes т, and
    // $o4 becomes факел. The text sits on the prototype and is emptied again below.
    set_text(w.torch_proto->messages[OBJ_MSG_GET], "$c-Ti снимае$yшь|т| $o4 с крючка.");
    get(w.ivan, "torch bag");
    EXPECT_EQ(third->carried_by, w.ivan);
    EXPECT_EQ(cap.take(w.maria), "Иван снимает факел с крючка.\r\n") << "the object's own text";
    set_text(w.torch_proto->messages[OBJ_MSG_GET], "");
}

TEST_F(GetTest, NothingThereIsToldByPlace)
{
    const struct {
        const char* line;
        const char* told;
    } cases[] = {
        { "", "Взять что?\r\n" },
        { "all", "В комнате ничего нет.\r\n" },
        { "torch", "В комнате нет ничего похожего.\r\n" },
        { "all bag", "В сумке ничего нет.\r\n" },
        { "torch from bag", "В сумке нет ничего похожего.\r\n" },
        { "torch chest", "Тут нет такого контейнера.\r\n" },
    };
    // The bag is in Ivan's hands and not on the floor, so the room stays empty for the first lines
    // while the container is still found for the later ones.
    w.give_object(w.bag_proto, w.ivan);
    for (const auto& c : cases) {
        get(w.ivan, c.line);
        EXPECT_EQ(cap.take(w.ivan), c.told) << c.line;
    }
}

TEST_F(GetTest, OneWordTakesOneAndARefusedPartGoesBack)
{
    for (int i = 0; i < 3; ++i)
        w.add_object(w.torch_proto, w.square);
    get(w.ivan, "torch");
    // A bare word takes one of the three torches; all.torch then adds the other two, which makes
    // three.
    EXPECT_EQ(count_of(w.ivan->carrying, w.torch_proto), 1);
    get(w.ivan, "all.torch");
    EXPECT_EQ(count_of(w.ivan->carrying, w.torch_proto), 3);

    // Half a heap that cannot be picked up stays one heap on the floor.
    OBJ_DATA* heap = w.add_object(w.arrows_proto, w.square);
    // Ten arrow weights make the object a bundle of ten, so 5*arrows asks for half. The take is
    // refused by the flag below, and the separated half has to rejoin the rest: one object, weight
    // back at ten.
    heap->weight = 10 * w.arrows_proto->weight;
    heap->extra_flags |= ITEM_DIVISIBLE;
    heap->extra_flags |= ITEM_NOGET;
    get(w.ivan, "5*arrows");
    EXPECT_EQ(count_of(w.square->contents, w.arrows_proto), 1);
    EXPECT_EQ(heap->weight, 10 * w.arrows_proto->weight);
    EXPECT_EQ(count_of(w.ivan->carrying, w.arrows_proto), 0);
}

// A home safe keeps its contents in a file of its own: whatever leaves it,
// an object or some of its coins, must be written again.
TEST_F(GetTest, TakingFromAHomeSafeMarksItChanged)
{
    const struct {
        const char* line;
        int torches_left;
        int gold_left;
    } cases[] = {{"torch bag", 0, 5}, {"2*gold bag", 1, 3}};
    for (const auto& c : cases) {
        OBJ_DATA* safe = w.add_object(w.bag_proto, w.square);
        // The container id makes an ordinary bag count as a home safe for this round.
        safe->container_id = 77;
        // Assigned, not added, so a changed mark from the previous round cannot make this one
        // pass. The flags live on the prototype, which is where the check below looks for them.
        w.bag_proto->value[1] = CONT_LOADED; // nothing to read from a file
        create_object(w.torch_proto, 0, false)->into_container(safe);
        create_money(5, 0)->into_container(safe);
        get(w.ivan, c.line);
        EXPECT_TRUE(w.bag_proto->value[1] & CONT_WILLSAVE) << c.line;
        EXPECT_EQ(count_of(safe->contains, w.torch_proto), c.torches_left) << c.line;
        // Both rows leave gold behind, 5 untouched or 3 after taking 2, so a heap must remain
        // before its value can be read.
        ASSERT_NE(money_in(safe->contains), nullptr) << c.line;
        EXPECT_EQ(money_in(safe->contains)->value[1], c.gold_left) << c.line;
        w.bag_proto->value[1] = 0;
        destroy_object(safe);
    }
}

// A nonzero result tells the caller that the event has dealt with the action, so the object is not
// moved.
ScriptValue swallow_take_event(const Vector<ScriptValue>&)
{
    return ScriptValue(1);
}

TEST_F(GetTest, ASwallowedEventLeavesTheObjectWhereItWas)
{
    OBJ_DATA* bag = w.add_object(w.bag_proto, w.square);
    OBJ_DATA* inside = create_object(w.torch_proto, 0, false);
    inside->into_container(bag);
    // The handler hangs on the bag, not on the torch, so this half shows that the container has a
    // say of its own. The second half uses the GET event of the object itself.
    add_native_event(bag->events, EVENTS_OBJECT, "TAKEFROM", swallow_take_event);
    EXPECT_FALSE(take_obj(w.ivan, inside, bag));
    EXPECT_EQ(inside->in_obj, bag);

    OBJ_DATA* floor = w.add_object(w.torch_proto, w.square);
    add_native_event(floor->events, EVENTS_OBJECT, "GET", swallow_take_event);
    get(w.ivan, "torch");
    EXPECT_EQ(floor->in_room, w.square);
    EXPECT_EQ(w.ivan->carrying, nullptr);
    // The event comes before the message: a swallowed take must not be announced to the room.
    EXPECT_EQ(cap.take(w.maria), "");
}

// The event handler is a plain function without a context argument, so the bag it destroys is
// passed through this variable. The test sets it first and clears it at the end.
OBJ_DATA* doomed_get_bag = nullptr;

// Returns 0 so that the event does not stop the take. The command itself has to notice that the
// container and the torch in hand are gone.
ScriptValue destroy_the_bag(const Vector<ScriptValue>&)
{
    destroy_object(doomed_get_bag);
    return ScriptValue(0);
}

TEST_F(GetTest, AContainerDestroyedDuringTheWalkEndsIt)
{
    doomed_get_bag = w.add_object(w.bag_proto, w.square);
    OBJ_DATA* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        OBJ_DATA* torch = create_object(w.torch_proto, 0, false);
        torch->into_container(doomed_get_bag);
        // New contents go to the head of the list, so the torch made last is the first one
        // visited; the assertion below confirms it. The bag therefore disappears at the first
        // step, with two torches still to come.
        first = torch;
    }
    add_native_event(first->events, EVENTS_OBJECT, "GET", destroy_the_bag);
    ASSERT_EQ(doomed_get_bag->contains, first);
    get(w.ivan, "all bag");
    // Reads the bag after its destruction, relying on a destroyed object staying readable with
    // valid turned off.
    EXPECT_FALSE(doomed_get_bag->valid);
    EXPECT_EQ(w.ivan->carrying, nullptr);
    EXPECT_EQ(cap.take(w.ivan), "");
    doomed_get_bag = nullptr;
}

struct GetTrapCase {
    const char* name;
    bool by_owner;
    int trust;
    const char* told;
    bool taken;
};

// The two strangers are stopped at different points. Maria as an ordinary player fails the
// ownership rule; as an immortal she passes it, as in owned_taken_by_immortal, and is then stopped
// by the trap itself.
const GetTrapCase get_trap_cases[] = {
    { "owner_disarms", true, 0, "Ты извлекаешь факел из ловушки.\r\n", true },
    { "stranger_is_not_the_owner", false, 0, "Ты не владелец факела!\r\n", false },
    { "immortal_stranger_cannot_disarm", false, LEVEL_IMMORTAL, "Так ловушку не обезвредить.\r\n", false },
};

class GetTrapTest : public GetTest, public ::testing::WithParamInterface<GetTrapCase> { };

TEST_P(GetTrapTest, OnlyItsOwnerTakesATrap)
{
    const GetTrapCase& c = GetParam();
    OBJ_DATA* trap = w.add_object(w.torch_proto, w.square);
    trap->extra_flags |= ITEM_TRAP;
    replace_string(trap->owner, "Ivan");
    CHAR_DATA* ch = c.by_owner ? w.ivan : w.maria;
    if (c.trust)
        ch->level = ch->trust = c.trust;
    get(ch, "torch");
    EXPECT_EQ(cap.take(ch), c.told);
    if (c.taken) {
        EXPECT_EQ(trap->carried_by, ch);
        // Taking the trap also disarms it: the flag goes and the owner is emptied, leaving a plain
        // torch.
        EXPECT_FALSE(trap->extra_flags & ITEM_TRAP);
        EXPECT_STREQ(trap->owner, "");
    } else {
        EXPECT_EQ(trap->in_room, w.square);
        EXPECT_TRUE(trap->extra_flags & ITEM_TRAP);
    }
}

INSTANTIATE_TEST_SUITE_P(Takers, GetTrapTest, ::testing::ValuesIn(get_trap_cases),
    [](const ::testing::TestParamInfo<GetTrapCase>& info) { return info.param.name; });

TEST_F(GetTest, AScavengerPicksUpTheDearestThing)
{
    CHAR_DATA* mob = w.add_mobile(w.wolf_proto, w.square);
    mob->act |= 0x4 | 0x2; // scavenger, sentinel
    OBJ_DATA* cheap = w.add_object(w.torch_proto, w.square);
    cheap->cost = 5;
    OBJ_DATA* dear = w.add_object(w.bag_proto, w.square);
    dear->cost = 50;
    // A mobile picks things up by chance, so the update is repeated until the bag is taken. The
    // bound of 1000 turns a mobile that never does it into a failure instead of an endless loop.
    for (int i = 0; i < 1000 && dear->carried_by != mob; ++i)
        MobileUpdate();
    EXPECT_EQ(dear->carried_by, mob);
    // The loop ends as soon as the bag worth 50 is taken, so the torch worth 5 still on the floor
    // shows that the dearer thing was chosen first.
    EXPECT_EQ(cheap->in_room, w.square);
}

// ---------------------------------------------------------------------------
// Looting after a kill

class AutolootTest : public GetTest {
protected:
    // Ivan kills a wolf carrying a torch, 2 gold and 30 silver.
    void kill_wolf(uint64_t config)
    {
        w.ivan->pcdata->config = config;
        // A purse that is not empty lets the tests tell looted silver from Ivan's own: 7 + 30
        // gives 37 when all is kept.
        w.ivan->silver = 7;
        w.wolf_proto->wealth = 100; // a mobile without wealth leaves no coins
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
        torch = create_object(w.torch_proto, 0, false);
        torch->into_inventory(wolf);
        wolf->gold = 2;
        wolf->silver = 30;
        // The damage exceeds the wolf's hit points by 1000, so it dies at once. Death, corpse and
        // looting all happen inside this call, which is why the settings, the purse and the wolf's
        // belongings are prepared before it.
        deal_damage(w.ivan, wolf, wolf->hit + 1000, PLAIN_BLOW + 3, DAM_SLASH, DAMAGE_NO_ENGAGE, 0);
        // A fatal assertion in a helper leaves only the helper; the calling test goes on to its
        // own checks.
        ASSERT_FALSE(wolf->valid);
        for (OBJ_DATA* obj = w.square->contents; obj; obj = obj->next_content)
            if (obj->item_type == ITEM_CORPSE_NPC)
                corpse = obj;
        ASSERT_NE(corpse, nullptr);
    }

    OBJ_DATA* torch = nullptr;
    OBJ_DATA* corpse = nullptr;
};

TEST_F(AutolootTest, AutolootAndAutogoldEmptyTheCorpse)
{
    kill_wolf(CONFIG_AUTOLOOT | CONFIG_AUTOGOLD);
    EXPECT_EQ(torch->carried_by, w.ivan);
    EXPECT_EQ(w.ivan->gold, 2);
    EXPECT_EQ(w.ivan->silver, 37);
    EXPECT_EQ(corpse->contains, nullptr);
}

TEST_F(AutolootTest, AutogoldAloneTakesOnlyTheCoins)
{
    kill_wolf(CONFIG_AUTOGOLD);
    // Without autoloot the torch stays in the corpse, although the coins beside it are taken.
    EXPECT_EQ(torch->in_obj, corpse);
    EXPECT_EQ(w.ivan->gold, 2);
    EXPECT_EQ(money_in(corpse->contains), nullptr);
}

TEST_F(AutolootTest, AutosilverDropsAllSilver)
{
    kill_wolf(CONFIG_AUTOLOOT | CONFIG_AUTOGOLD | CONFIG_AUTOSILVER);
    EXPECT_EQ(w.ivan->gold, 2);
    // Autosilver empties the whole purse of silver, the 7 Ivan had before the fight along with the
    // 30 from the wolf.
    EXPECT_EQ(w.ivan->silver, 0);
    EXPECT_EQ(torch->carried_by, w.ivan);
}

TEST_F(AutolootTest, AutosplitSharesTheLootedCoinsWithTheGroupHere)
{
    group_add_member(w.ivan, w.maria);
    kill_wolf(CONFIG_AUTOGOLD | CONFIG_AUTOSPLIT);
    EXPECT_EQ(w.ivan->gold, 1);
    // Only the loot is shared: 2 gold give 1 each and 30 silver give 15 each, while the 7 silver
    // Ivan already had stay with him.
    EXPECT_EQ(w.ivan->silver, 7 + 15);
    EXPECT_EQ(w.maria->gold, 1);
    EXPECT_EQ(w.maria->silver, 15);
}

TEST_F(AutolootTest, AMoneyCorpseIsPickedUpWithAutogold)
{
    w.ivan->pcdata->config = CONFIG_AUTOGOLD;
    // The heap itself is passed where a corpse is expected, so autoloot_corpse must handle money
    // directly and not search it for contents.
    OBJ_DATA* heap = money(3, 4, w.square);
    autoloot_corpse(w.ivan, heap);
    EXPECT_EQ(w.ivan->gold, 3);
    EXPECT_EQ(w.ivan->silver, 4);
    EXPECT_EQ(money_in(w.square->contents), nullptr);

    // Autoloot alone does not cover coins: the second heap stays on the floor until autogold is
    // set.
    w.ivan->pcdata->config = CONFIG_AUTOLOOT;
    OBJ_DATA* kept = money(3, 4, w.square);
    autoloot_corpse(w.ivan, kept);
    EXPECT_EQ(kept->in_room, w.square);
}

} // namespace
