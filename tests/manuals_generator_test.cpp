/*
 * Checks how manuals are handed out to mobiles as hidden holdings, moved between them, and turned
 * into scrolls for killers. The fixture builds a tiny world with two candidate holders. Tests fill
 * the generator through its own calls or the place_on_holder helper, then call the game functions
 * and inspect the entries, the killer's inventory or the captured output. The generator is one
 * shared instance and the random override is global, so both must be back to neutral before the
 * next test. The helper also needs an empty generator, so loops that use it empty the generator on
 * each pass.
 */
#include "manuals.h"

#include "db.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "skills.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Scans the table and lets the first row with this skill decide; a skill in no row counts as open
// to everyone. Rows hold pointers to skill numbers, hence the dereference.
bool manuals_generator_pk_only_skill(int skill)
{
    for (int row = 0; row < manual_table_size; ++row)
        if (*manual_table[row].skill == skill)
            return manual_table[row].pk_only;
    return false;
}

// Two eligible mobiles in the forest; the generator is empty before and
// after.
class ManualsGeneratorTest : public testing::Test {
protected:
    ManualsGeneratorTest()
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and does
        // not compile in a constructor.
        EXPECT_EQ(gen().Count(), 0);
        manual_proto = w.add_obj_proto(w.city, 99197, ITEM_MANUAL, "манускрипт manual", "свит|ок|ка|ку|ок|ком|ке");
        holder = eligible_mobile(w.glade);
        spare = eligible_mobile(w.thicket);
    }
    ~ManualsGeneratorTest() override
    {
        // This body runs before the members are destroyed, so entries pointing at mobiles are
        // dropped while the world still exists.
        random_set_override(0);
        gen().Clear();
    }

    // Being static, it can be called from lambdas that capture nothing, as the index error cases
    // do.
    static ManualsGenerator& gen() { return ManualsGenerator::instance(); }

    CHAR_DATA* eligible_mobile(ROOM_INDEX_DATA* room)
    {
        CHAR_DATA* mob = w.add_mobile(w.wolf_proto, room);
        // A mobile with home_vnum 0 is not eligible, so the home must be set for it to compete.
        mob->home_vnum = room->vnum;
        return mob;
    }

    // One entry of the row on the holder: the spare is not eligible meanwhile.
    void place_on_holder(int row)
    {
        // The whole value is saved, not just the bit, because a test may already have made the
        // spare a pet and needs it to stay one.
        const int64_t act = spare->act;
        spare->act |= ACT_PET;
        // The override makes the row draw predictable: row 2 here must give an entry with row 2.
        // Callers pass 1 or 2, as 0 is the value set back afterwards.
        random_set_override(row);
        gen().GenItems(1);
        random_set_override(0);
        spare->act = act;
        ASSERT_EQ(gen().Count(), 1);
        ASSERT_EQ(gen().PeekItem(0).holder, holder);
        ASSERT_EQ(gen().PeekItem(0).row, row);
    }

    TinyWorld w;
    OBJ_INDEX_DATA* manual_proto = nullptr;
    CHAR_DATA* holder = nullptr;
    CHAR_DATA* spare = nullptr;
};

TEST_F(ManualsGeneratorTest, EveryExclusionKeepsAMobileFromHoldingAManual)
{
    // Only the holder competes; each case must leave nobody eligible.
    spare->act |= ACT_PET;
    ROOM_INDEX_DATA* room = holder->in_room;
    AREA_DATA* area = room->area;
    struct Case {
        const char* name;
        std::function<void()> apply;
    } cases[] = {
        {"pet", [&] { holder->act |= ACT_PET; }},
        {"train", [&] { holder->act |= ACT_TRAIN; }},
        {"practice", [&] { holder->act |= ACT_PRACTICE; }},
        {"healer", [&] { holder->act |= ACT_HEALER; }},
        {"gain", [&] { holder->act |= ACT_GAIN; }},
        {"changer", [&] { holder->act |= ACT_CHANGER; }},
        {"safe act", [&] { holder->act |= ACT_SAFE; }},
        {"immune to quests", [&] { holder->imm_flags |= IMM_QUEST; }},
        {"no home room", [&] { holder->home_vnum = 0; }},
        {"private room", [&] { room->room_flags |= ROOM_PRIVATE; }},
        {"safe room", [&] { room->room_flags |= ROOM_SAFE; }},
        {"solitary room", [&] { room->room_flags |= ROOM_SOLITARY; }},
        {"gods' room", [&] { room->room_flags |= ROOM_GODS_ONLY; }},
        {"heroes' room", [&] { room->room_flags |= ROOM_HEROES_ONLY; }},
        {"newbies' room", [&] { room->room_flags |= ROOM_NEWBIES_ONLY; }},
        {"non-existence", [&] { room->room_flags |= ROOM_NON_EXISTENCE; }},
        {"no quests room", [&] { room->room_flags |= ROOM_NOQUEST; }},
        {"testing area", [&] { area->flags |= AREA_TESTING; }},
        {"gods' area", [&] { area->flags |= AREA_GODSONLY; }},
        {"hidden area", [&] { area->flags |= AREA_HIDDEN; }},
        {"no quests area", [&] { area->flags |= AREA_NO_QUESTS; }},
    };
    // The control case: without it, a holder rejected for some other reason would make every
    // exclusion below pass.
    EXPECT_EQ(gen().PlaceItem(3).holder, holder) << "eligible as it stands";
    for (const Case& c : cases) {
        // Each case changes one field, and all of them are put back afterwards so that exclusions
        // do not pile up and hide one another.
        const int64_t act = holder->act, imm = holder->imm_flags, room_flags = room->room_flags, area_flags = area->flags;
        const int home = holder->home_vnum;
        c.apply();
        EXPECT_EQ(gen().PlaceItem(3).holder, nullptr) << c.name;
        holder->act = act;
        holder->imm_flags = imm;
        holder->home_vnum = home;
        room->room_flags = room_flags;
        area->flags = area_flags;
    }
}

TEST_F(ManualsGeneratorTest, EveryAreaIsEquallyLikelyWhateverItsMobiles)
{
    // The holder's area (forest) gets 999 more; the city one.
    for (int i = 0; i < 999; ++i)
        eligible_mobile(i % 2 ? w.glade : w.thicket);
    // With the spare out, the forest has 1000 candidates (the holder and 999 more) against one in
    // the city.
    spare->act |= ACT_PET;
    eligible_mobile(w.square);
    random_seed(111, 35);
    int city = 0;
    const int total = 35 * 200;
    for (int i = 0; i < total; ++i)
        if (gen().PlaceItem(0).holder->in_room->area == w.city)
            ++city;
    // Equal areas give about 3500 of 7000 draws to the city, with 350 allowed either way. A draw
    // over mobiles would give it only about 7.
    EXPECT_NEAR(city, total / 2, total / 20);
}

TEST_F(ManualsGeneratorTest, ANoWhereWorldPlacesNothingAndLogsInsteadOfDrawing)
{
    holder->act |= ACT_PET;
    spare->act |= ACT_PET;
    gen().GenItems(35);
    EXPECT_EQ(gen().Count(), 0);

    // The holder must compete again for the helper to place an entry; the spare stays a pet, so
    // once the holder is excluded too, nobody is left to take it.
    holder->act &= ~ACT_PET;
    place_on_holder(2);
    holder->act |= ACT_PET;
    gen().ReGenItem(0);
    EXPECT_EQ(gen().Count(), 0) << "an entry nobody can hold leaves";
}

TEST_F(ManualsGeneratorTest, TheBootPlacesThirtyFiveManuals)
{
    boot_manuals();
    ASSERT_EQ(gen().Count(), 35);
    for (int i = 0; i < gen().Count(); ++i) {
        const BonusLocationData item = gen().PeekItem(i);
        // Thirty-five entries on two mobiles means that one mobile may hold several at once.
        EXPECT_TRUE(item.holder == holder || item.holder == spare) << i;
        EXPECT_GE(item.row, 0);
        EXPECT_LT(item.row, manual_table_size);
    }
}

TEST_F(ManualsGeneratorTest, IndexErrorsCarryTheirTexts)
{
    // With one entry, 0 is the only valid index, so 1 is the first past the end and -1 lies just
    // below the range.
    place_on_holder(2);
    struct Case {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[] { gen().PeekItem(1); }, "ItemGenerator::PeekItem() - invalid index"},
        {[] { gen().ExtractItem(-1); }, "ItemGenerator::ExtractItem() - invalid index"},
        {[] { gen().ReGenItem(1); }, "ManualsGenerator::ReGenItem() - invalid index"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.text << " not thrown";
        } catch (const ItemGeneratorError& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
    }
}

TEST_F(ManualsGeneratorTest, ExtractingMovesTheLastEntryIntoThePlace)
{
    random_set_override(5);
    gen().GenItems(3);
    random_set_override(0);
    ASSERT_EQ(gen().Count(), 3);
    // Taken as a copy, so it still tells the old last holder after the extraction has changed the
    // list.
    const BonusLocationData last = gen().PeekItem(2);
    gen().ExtractItem(0);
    ASSERT_EQ(gen().Count(), 2);
    EXPECT_EQ(gen().PeekItem(0).holder, last.holder);
}

TEST_F(ManualsGeneratorTest, AKillerGetsTheScrollHisStatusAllows)
{
    OutputCapture out;
    out.attach(w.ivan);
    struct Case {
        const char* name;
        bool killer_is_player;
        int pk_status;
        int row; // 1 PK only, 2 not
        bool awarded;
    } cases[] = {
        {"PK player, PK-only row", true, 1, 1, true},
        {"PK player, open row", true, 1, 2, true},
        {"player, open row", true, 0, 2, true},
        {"player, PK-only row", true, 0, 1, false},
        {"mobile killer", false, 0, 2, false},
    };
    for (const Case& c : cases) {
        place_on_holder(c.row);
        w.ivan->pcdata->pk_status = c.pk_status;
        CHAR_DATA* killer = c.killer_is_player ? w.ivan : spare;
        // The holder is still in the world and eligible at this call, so a refused scroll has to
        // be moved with the holder explicitly left out.
        check_manual_holder(killer, holder);
        if (c.awarded) {
            EXPECT_EQ(gen().Count(), 0) << c.name;
            OBJ_DATA* scroll = w.ivan->carrying;
            ASSERT_NE(scroll, nullptr) << c.name;
            EXPECT_EQ(scroll->prototype, manual_proto) << c.name;
            EXPECT_STREQ(scroll->short_descr, "свит|ок|ка|ку|ок|ком|ке древней силы") << c.name;
            EXPECT_EQ(scroll->value[1], *manual_table[c.row].skill) << c.name;
            // Empties the inventory, since later cases read the first carried object or expect
            // none.
            destroy_object(scroll);
        } else {
            ASSERT_EQ(gen().Count(), 1) << c.name;
            EXPECT_EQ(gen().PeekItem(0).holder, spare) << c.name << ": moved, never onto the leaving one";
            EXPECT_EQ(w.ivan->carrying, nullptr) << c.name;
            gen().Clear();
        }
        out.take(w.ivan);
    }
    w.ivan->pcdata->pk_status = 0;
}

TEST_F(ManualsGeneratorTest, TheTaleFollowsTheKillersAlignment)
{
    OutputCapture out;
    out.attach(w.ivan);
    struct Case {
        int alignment;
        // The values sit on both sides of each limit: -350 and 350 already get the outer tales,
        // while -349 and 349 still get the middle one.
        const char* word;
    } cases[] = {{-350, "бесёнка"}, {-349, "человечком"}, {349, "человечком"}, {350, "паренька"}};
    for (const Case& c : cases) {
        place_on_holder(2);
        w.ivan->alignment = c.alignment;
        check_manual_holder(w.ivan, holder);
        const std::string text = out.take(w.ivan);
        EXPECT_NE(text.find(c.word), std::string::npos) << c.alignment << ": " << text;
        destroy_object(w.ivan->carrying);
    }
    w.ivan->alignment = 0;
}

TEST_F(ManualsGeneratorTest, AnyOtherExtractionMovesTheEntries)
{
    place_on_holder(2);
    // The holder passed as its own killer stands for a removal without a player; the entry must
    // survive on the spare.
    check_manual_holder(holder, holder);
    ASSERT_EQ(gen().Count(), 1);
    EXPECT_EQ(gen().PeekItem(0).holder, spare);
}

TEST_F(ManualsGeneratorTest, ARandomRewardRespectsThePkStatus)
{
    const int rewards[] = {99195, 99198, 99199, 103039, 99101};
    for (int vnum : rewards)
        w.add_obj_proto(w.city, vnum, ITEM_TREASURE, "награда reward", "наград|а|ы|е|у|ой|е");
    random_seed(7, 111);
    bool pk_reward = false;
    for (int pk : {0, 1}) {
        w.ivan->pcdata->pk_status = pk;
        for (int i = 0; i < 300; ++i) {
            OBJ_DATA* obj = create_random_manual(w.ivan);
            ASSERT_NE(obj, nullptr);
            // The prototype is tested first because value[1] is read as a skill only for manuals.
            const bool pk_manual = obj->prototype == manual_proto && manuals_generator_pk_only_skill(obj->value[1]);
            if (obj->prototype->vnum == 99101 || pk_manual) {
                EXPECT_EQ(pk, 1) << "a player without PK status got " << obj->prototype->vnum;
                pk_reward = true;
            }
            destroy_object(obj);
        }
    }
    // Guards against an empty pass: if restricted rewards never came up in the 300 draws with PK
    // status, the check above would prove nothing.
    EXPECT_TRUE(pk_reward) << "a PK player may get them";
    w.ivan->pcdata->pk_status = 0;
}

TEST_F(ManualsGeneratorTest, ImmortalsListThePlacesAndIdentifyNamesTheSkill)
{
    OutputCapture out;
    out.attach(w.ivan);
    place_on_holder(2);
    show_bonus_locations(w.ivan);
    const std::string text = out.take(w.ivan);
    // Searching backwards from position 0 can match only at the start, so this tests that the list
    // opens with its heading.
    EXPECT_EQ(text.rfind("Доступные свитки:\r\n", 0), 0u) << text;
    EXPECT_NE(text.find(std::string("Свиток с '") + skill_table[*manual_table[2].skill].name), std::string::npos) << text;
    EXPECT_NE(text.find("[" + std::to_string(w.glade->vnum) + "]\r\n"), std::string::npos) << text;

    OBJ_DATA* scroll = w.give_object(manual_proto, w.ivan);
    // This scroll is made directly from the prototype, not awarded for a kill, so the test sets
    // its skill by hand.
    scroll->value[1] = *manual_table[2].skill;
    show_manual_details(w.ivan, scroll);
    // The whole output is compared, and identifying uses rus_name where the list above uses name.
    EXPECT_EQ(out.take(w.ivan), std::string(" '") + skill_table[*manual_table[2].skill].rus_name + "'\r\n");
}

} // namespace
