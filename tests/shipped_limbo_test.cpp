// The shipped limbo and waiting areas read by the real reader beside the
// tiny world: the money, corpse, body-part, trophy, arrow and hop stone
// prototypes the game makes objects of, and those the creation and gateway
// spells make (food, ball of light, spring, floating disc, portal), with the one "%s" their texts may hold, and the
// necromancers' doll; the rooms where the dead wake, open to mortals,
// outside the waiting area that nobody walks out of, and each a step from
// the altar even with the last movement point; the gods' own rooms, still
// closed to mortals; the animals the undead kinds stand for; and the
// bodies the lycanthropes' forms borrow, each an animal of its own kind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "act_move.h"
#include "character.h"
#include "db.h"
#include "fight_death.h"
#include "find.h"
#include "grammar.h"
#include "lookup.h"
#include "mem.h"
#include "necros.h"
#include "newolc.h"
#include "objects.h"
#include "skills.h"
#include "util.h"
#include "visibility.h"

#include "support/log_capture.h"
#include "support/tiny_world.h"

namespace {

namespace fs = std::filesystem;

constexpr int UP = 4;
constexpr int DOWN = 5;

int holes(const char* text)
{
    int count = 0;
    for (const char* p = text; (p = std::strchr(p, '%')); ++p)
        ++count;
    return count;
}

class ShippedLimbo : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogCapture log;
        // The form bodies' races come from the shipped list; the tiny
        // world's own step aside meanwhile.
        for (unsigned i = 0; i < race_list.size(); ++i)
            tiny_races_.push_back(race_list[i]);
        race_list.clear();
        fs::copy_file(fs::path(ZUR_SOURCE_DIR) / "world" / "area" / "races.lst", "races.lst",
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(load_races()) << log.text();
        for (const char* name : {"limbo.are", "waiting.are"}) {
            fs::copy_file(fs::path(ZUR_SOURCE_DIR) / "world" / "area" / name, name,
                          fs::copy_options::overwrite_existing);
            ASSERT_EQ(load_tagged_area(name), 0) << name << "\n" << log.text();
        }
        try {
            fix_exits();
        } catch (int) {
            FAIL() << log.text();
        }
        // As the boot finds them.
        limbo_area = get_room_index(ROOM_VNUM_IDLE)->area;
        waiting_area = get_room_index(ROOM_VNUM_WAITING)->area;
    }

    void TearDown() override
    {
        limbo_area = saved_limbo_;
        waiting_area = saved_waiting_;
        while (!race_list.empty())
            delete race_list[race_list.size() - 1];
        for (RACE_DATA* race : tiny_races_)
            race_list.push_back(race);
    }

    TinyWorld world;

private:
    std::vector<RACE_DATA*> tiny_races_;
    AREA_DATA* const saved_limbo_ = limbo_area;
    AREA_DATA* const saved_waiting_ = waiting_area;
};

struct Prototype {
    int vnum;
    int type;
    bool named; // its texts take the victim's name
};

std::ostream& operator<<(std::ostream& out, const Prototype& p)
{
    return out << p.vnum;
}

const Prototype prototypes[] = {
    {1, ITEM_MONEY, false},  {2, ITEM_MONEY, false},  {3, ITEM_MONEY, false},  {4, ITEM_MONEY, false},
    {5, ITEM_MONEY, false},  {10, ITEM_CORPSE_NPC, true}, {11, ITEM_CORPSE_PC, true},
    {12, ITEM_FOOD, true},   {13, ITEM_FOOD, true},   {14, ITEM_FOOD, true},   {15, ITEM_FOOD, true},
    {16, ITEM_FOOD, true},   {17, ITEM_FOOD, true},   {18, ITEM_FOOD, true},   {19, ITEM_FOOD, true},
    {20, ITEM_FOOD, false},  {21, ITEM_LIGHT, false}, {22, ITEM_FOUNTAIN, false}, {23, ITEM_CONTAINER, false},
    {25, ITEM_PORTAL, false},
    {32, ITEM_FOOD, true},   {33, ITEM_FOOD, true},   {34, ITEM_FOOD, true},   {35, ITEM_FOOD, true},
    {36, ITEM_FOOD, true},   {37, ITEM_FOOD, true},   {38, ITEM_FOOD, true},   {39, ITEM_FOOD, true},
    {40, ITEM_FOOD, true},   {41, ITEM_FOOD, true},   {42, ITEM_FOOD, true},   {44, ITEM_FOOD, true},
    {45, ITEM_FOOD, true},   {47, ITEM_TRASH, false}, {48, ITEM_WEAPON, false}, {53, ITEM_PORTAL, false},
    {55, ITEM_TRASH, true},  {56, ITEM_TRASH, true},  {57, ITEM_TRASH, true},  {58, ITEM_TRASH, true},
    {59, ITEM_TRASH, true},  {60, ITEM_TRASH, true},  {61, ITEM_FOOD, true},   {62, ITEM_FOOD, true},
    {63, ITEM_FOOD, true},
};

class ShippedPrototype : public ShippedLimbo, public ::testing::WithParamInterface<Prototype> {};

TEST_P(ShippedPrototype, HasItsTypeAndOneHoleForTheName)
{
    const Prototype& p = GetParam();
    OBJ_INDEX_DATA* proto = get_obj_index(p.vnum);
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->item_type, p.type);
    // The name goes into the one "%s" by hand; any other "%" would be shown as it stands.
    const int expected = p.named ? 1 : 0;
    for (const char* text : {proto->short_descr, proto->long_descr}) {
        EXPECT_EQ(holes(text), expected) << text;
        if (p.named) {
            EXPECT_NE(std::strstr(text, "%s"), nullptr) << text;
        }
    }
    EXPECT_NE(proto->name[0], '\0');
    // Necromancy takes only the corpses of the area that holds room 2.
    EXPECT_EQ(proto->area, limbo_area);
}

INSTANTIATE_TEST_SUITE_P(Limbo, ShippedPrototype, ::testing::ValuesIn(prototypes),
                         [](const ::testing::TestParamInfo<Prototype>& info) {
                             return "Vnum" + std::to_string(info.param.vnum);
                         });

// The necromancers' doll: its short description takes the owner's two
// names, marked for the reader's language; the room line stays as it is, so
// it holds no hole.
TEST_F(ShippedLimbo, TheDollTakesItsOwnersNamesInItsShortDescriptionOnly)
{
    OBJ_INDEX_DATA* proto = get_obj_index(54);
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->area, limbo_area);
    EXPECT_EQ(proto->item_type, ITEM_TRASH);
    EXPECT_TRUE(proto->wear_flags & ITEM_TAKE);
    EXPECT_TRUE(exact_word_in_list("doll", proto->name)) << proto->name;
    EXPECT_TRUE(exact_word_in_list("кукла", proto->name)) << proto->name;
    EXPECT_EQ(holes(proto->short_descr), 1) << proto->short_descr;
    EXPECT_NE(std::strstr(proto->short_descr, "%s"), nullptr) << proto->short_descr;
    EXPECT_EQ(holes(proto->long_descr), 0) << proto->long_descr;

    const std::string named = fill_name(proto->short_descr, "{W{EIvan{E{PИвана{P{w");
    char declined[GRAM_TEXT_SIZE];
    EXPECT_STREQ(gram_string(declined, named.c_str(), '1'), "восковая кукла {W{EIvan{E{PИвана{P{w");
    EXPECT_STREQ(gram_string(declined, named.c_str(), '4'), "восковую куклу {W{EIvan{E{PИвана{P{w");
}

TEST_F(ShippedLimbo, MoneyComesOutOfTheRightPrototype)
{
    struct Purse {
        int gold, silver, vnum;
    };
    for (const Purse& purse : {Purse{0, 1, 1}, Purse{1, 0, 2}, Purse{7, 0, 3}, Purse{0, 40, 4}, Purse{2, 5, 5}}) {
        OBJ_DATA* coins = create_money(purse.gold, purse.silver);
        ASSERT_NE(coins, nullptr) << purse.vnum;
        EXPECT_EQ(coins->prototype->vnum, purse.vnum);
        EXPECT_EQ(coins->value[1], purse.gold);
        EXPECT_EQ(coins->value[0], purse.silver);
        EXPECT_NE(std::strstr(coins->short_descr, "монет"), nullptr) << coins->short_descr;
        destroy_object(coins);
    }
}

TEST_F(ShippedLimbo, TheDeadWakeInRoomsTheyCanLeaveForTheAltar)
{
    CHAR_DATA* ivan = world.ivan;
    for (int vnum = 5; vnum <= 20; ++vnum) {
        SCOPED_TRACE(vnum);
        ROOM_INDEX_DATA* room = get_room_index(vnum);
        ASSERT_NE(room, nullptr);
        EXPECT_NE(room->area, waiting_area);
        EXPECT_TRUE(can_see_room(ivan, room));
        EXPECT_FALSE(room_is_dark(room));
        EXPECT_TRUE(room->room_flags & ROOM_SAFE);
        ASSERT_NE(room->exit[DOWN], nullptr);
        EXPECT_EQ(room->exit[DOWN]->to_room, world.altar);

        // Back from the dead with 1 hit point and 1 movement point.
        ivan->put_in_room(room, true);
        ivan->hit = ivan->move = 1;
        move_direction(ivan, DOWN);
        EXPECT_EQ(ivan->in_room, world.altar);
    }
    // The stair goes one way: nothing leads up from the altar into the halls.
    EXPECT_TRUE(world.altar->exit[UP] == nullptr || world.altar->exit[UP]->to_room == nullptr ||
                world.altar->exit[UP]->to_room->vnum > 20);
}

TEST_F(ShippedLimbo, TheGodsRoomsStayClosedToMortals)
{
    for (int vnum : {1, 2, 90, 93}) {
        ROOM_INDEX_DATA* room = get_room_index(vnum);
        ASSERT_NE(room, nullptr) << vnum;
        EXPECT_FALSE(can_see_room(world.ivan, room)) << vnum;
    }
}

// Every undead kind from the zombie on finds the animal it stands for among
// the shipped races, by the boot's own lookup.
TEST_F(ShippedLimbo, EveryUndeadKindFindsItsAnimalRace)
{
    LogCapture log;
    boot_undead_tables();
    for (int rank = 1; rank < UNDEAD_RANKS; ++rank) {
        EXPECT_NE(undead_kinds[rank].race, nullptr) << undead_kinds[rank].name;
        // The shipped races leave with the fixture.
        undead_kinds[rank].race = nullptr;
    }
    EXPECT_EQ(log.text().find("no race"), std::string::npos) << log.text();
}

// The body of a form: its legs as the change of body counts them, and
// whether it lives in water or flies.
struct FormBody {
    int vnum;
    const char* form; // the English name of the form and its skill
    int legs;
    bool water;
    bool flies;
};

std::ostream& operator<<(std::ostream& out, const FormBody& b)
{
    return out << b.form;
}

const FormBody form_bodies[] = {
    {19, "basilisk", 4, false, false}, {20, "bat", 2, false, true},      {21, "bear", 4, false, false},
    {22, "cat", 4, false, false},      {23, "chimera", 4, false, false}, {24, "dragon", 4, false, true},
    {25, "eagle", 2, false, true},     {26, "hornet", 6, false, true},   {27, "hydra", 4, false, false},
    {28, "manticore", 4, false, false}, {29, "mastodon", 4, false, false}, {30, "owl", 2, false, true},
    {31, "panther", 4, false, false},  {32, "pegasus", 4, false, true},  {33, "phoenix", 2, false, true},
    {34, "shark", 0, true, false},     {35, "spider", 8, false, false},  {36, "skate", 0, true, false},
    {37, "skunk", 4, false, false},    {38, "sphinx", 4, false, false},  {39, "turtle", 4, false, false},
    {40, "unicorn", 4, false, false},  {41, "viper", 0, false, false},   {42, "wolf", 4, false, false},
    {43, "wyvern", 2, false, true},    {44, "hamster", 4, false, false},
};

// The bits of the area files the bodies are checked by.
constexpr int64_t FORM_BODY_PART_WINGS = 0x8000;
constexpr int64_t FORM_BODY_INSECT = 0x4000;
constexpr int64_t FORM_BODY_SPIDER = 0x8000;
constexpr int64_t FORM_BODY_OFF_FLY = 0x1000000;

// Legs as the change of body counts them from the part and form bits.
int form_body_legs(const MOB_INDEX_DATA* proto)
{
    if (!(proto->parts & PART_LEGS))
        return 0;
    if (proto->form_flags & FORM_BIPED)
        return 2;
    if (proto->form_flags & FORM_BODY_INSECT)
        return 6;
    if (proto->form_flags & FORM_BODY_SPIDER)
        return 8;
    return 4;
}

class ShippedFormBody : public ShippedLimbo, public ::testing::WithParamInterface<FormBody> {};

TEST_P(ShippedFormBody, IsTheAnimalOfTheForm)
{
    const FormBody& b = GetParam();
    MOB_INDEX_DATA* proto = get_mob_index(b.vnum);
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->area, limbo_area);
    EXPECT_TRUE(exact_word_in_list(b.form, proto->name)) << proto->name;
    // Named as the form's skill names it in Russian.
    const int sn = skill_index(nullptr, b.form, false);
    ASSERT_GT(sn, 0);
    char name[GRAM_TEXT_SIZE];
    EXPECT_STREQ(gram_string(name, proto->short_descr, 'i'), skill_table[sn].rus_name);

    // A player counts as changed only in a body of a race no player has.
    ASSERT_NE(proto->race, nullptr);
    EXPECT_EQ(proto->race->pc_race, nullptr) << proto->race->name;

    EXPECT_EQ(form_body_legs(proto), b.legs);
    // The fish bit keeps a form to the water.
    EXPECT_EQ(bool(proto->form_flags & FORM_FISH), b.water);
    EXPECT_EQ(bool(proto->off_flags & FORM_BODY_OFF_FLY), b.flies);
    EXPECT_EQ(proto->spells.find(gsn_fly) >= 0, b.flies);
    if (b.flies) {
        EXPECT_TRUE(proto->parts & FORM_BODY_PART_WINGS);
    }
    EXPECT_GE(proto->level, 1);
}

INSTANTIATE_TEST_SUITE_P(Limbo, ShippedFormBody, ::testing::ValuesIn(form_bodies),
                         [](const ::testing::TestParamInfo<FormBody>& info) { return std::string(info.param.form); });

} // namespace
