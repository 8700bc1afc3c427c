// Finding characters, objects and rooms by typed words; money objects and
// payments; players loaded from their files for one command.
#include "find.h"

#include "arguments.h"
#include "comm.h"
#include "db.h"
#include "mem.h"
#include "movement.h"
#include "mudstate.h"
#include "names.h"
#include "objects.h"
#include "paths.h"
#include "service_standins.h"

#include "support/fake_sockets.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A player file with the player section only.
void write_player_file(const char* name)
{
    // The file gives a name and nothing else, and later tests count on that: without a saved room
    // the player enters at the default one, and without an id he keeps the one his new record was
    // given.
    write_file(scratch_directory() / "player" / name,
               std::string("#PLAYER\nName ") + name + "~\nEnd\n\n#END\n");
}

// Gives each test a small world with Ivan and Maria online, and a player file for Petr, who is
// not. Text sent to Ivan is captured, so a test can check both who was found and what the searcher
// was told.
class FindTest : public ::testing::Test {
protected:
    FindTest()
    {
        fs::create_directories(scratch_directory() / "player");
        write_player_file("Petr");
        cap.attach(w.ivan);
        // Whatever the sky, the forest is seen from the city.
        w.glade->room_flags = w.thicket->room_flags = ROOM_LIGHT;
    }
    ~FindTest() override
    {
        fs::remove_all(scratch_directory() / "player");
    }

    // Makes and registers a prototype for the tests' own mobiles. A short description may carry
    // its case endings, as in "стражник||а|у|а|ом|е": the stem, then the endings of the six
    // Russian cases. The searches take the case as a digit, '1' for the nominative.
    MOB_INDEX_DATA* mob_proto(int vnum, const char* keywords, const char* short_descr)
    {
        MOB_INDEX_DATA* proto = NEW_RECORD MOB_INDEX_DATA;
        proto->vnum = vnum;
        proto->area = w.city;
        proto->race = w.human;
        proto->level = 10;
        set_text(proto->name, keywords);
        set_text(proto->short_descr, short_descr);
        index_add_mob(proto);
        return proto;
    }

    // Coins of the five money prototypes.
    void add_money_prototypes()
    {
        // The loop needs the money vnums to follow one another without a gap; in the money test
        // below they are 1 to 5.
        for (int vnum = OBJ_VNUM_SILVER_ONE; vnum <= OBJ_VNUM_COINS; ++vnum) {
            OBJ_INDEX_DATA* proto = NEW_RECORD OBJ_INDEX_DATA;
            proto->vnum = vnum;
            proto->item_type = ITEM_MONEY;
            set_text(proto->name, "монеты coins");
            set_text(proto->short_descr, "монет|ы||ам|ы|ами|ах");
            index_add_obj(proto);
        }
    }

    // Declared before cap, so it is destroyed after it: the capture attached to Ivan goes while he
    // still exists.
    TinyWorld w;
    OutputCapture cap;
};

// ---------------------------------------------------------------------------
// Characters in the room

TEST_F(FindTest, OrdinalsCountOnlyTheGuardsTheViewerSees)
{
    MOB_INDEX_DATA* guard = mob_proto(3020, "guard стражник", "стражник||а|у|а|ом|е");
    // Each newcomer goes to the head of the room's people.
    CHAR_DATA* third = w.add_mobile(guard, w.square);
    CHAR_DATA* second = w.add_mobile(guard, w.square);
    CHAR_DATA* unseen = w.add_mobile(guard, w.square);
    // The room's order is now unseen, second, third. With the visibility check the hidden guard
    // takes no number, so "2.guard" is third; without it he is number 1 and the others become 2
    // and 3.
    unseen->affected_by |= AFF_INVISIBLE;

    struct Case {
        const char* word;
        int flags;
        CHAR_DATA* expected;
    };
    const Case cases[] = {
        {"guard", 0, second},
        {"2.guard", 0, third},
        {"3.guard", 0, nullptr},
        {"стражник", 0, second},
        // Without the visibility check the unseen guard counts too.
        {"2.guard", FIND_NO_VISIBILITY, second},
        {"3.guard", FIND_NO_VISIBILITY, third},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_char_in_room(w.ivan, c.word, c.flags, '1'), c.expected) << c.word << " " << c.flags;
}

TEST_F(FindTest, PlainWordPrefersTheExactShortDescription)
{
    MOB_INDEX_DATA* captain = mob_proto(3020, "guard captain", "captain");
    MOB_INDEX_DATA* watchman = mob_proto(3021, "guard", "guard");
    // Added first, so the captain comes ahead of him in the room. The captain also has the keyword
    // "guard", so a search by keywords alone would return the captain.
    CHAR_DATA* the_guard = w.add_mobile(watchman, w.square);
    CHAR_DATA* the_captain = w.add_mobile(captain, w.square);
    ASSERT_EQ(w.square->people, the_captain);

    EXPECT_EQ(find_char_in_room(w.ivan, "guard", 0, '1'), the_guard);
    // Not a plain word: keywords only, room order.
    EXPECT_EQ(find_char_in_room(w.ivan, "1.guard", 0, '1'), the_captain);
    // A Russian name in the asked case.
    EXPECT_EQ(find_char_in_room(w.ivan, "Марию", 0, '4'), w.maria);
    // The accusative form does not match when the nominative is asked for: the case digit decides
    // which form counts.
    EXPECT_EQ(find_char_in_room(w.ivan, "Марию", 0, '1'), nullptr);
}

TEST_F(FindTest, SelectorWordsPickFromTheFight)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* pet = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* horse = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* elsewhere = w.add_mobile(w.wolf_proto, w.glade);
    w.ivan->pet = pet;
    w.ivan->mount = horse;
    w.ivan->fighting = wolf;
    // The tank is found in two steps, from Ivan to his opponent and from there to the one the
    // opponent is fighting, here Maria.
    wolf->fighting = w.maria;
    struct Case {
        const char* word;
        CHAR_DATA* expected;
    };
    // As long as the opponent is not charmed he is his own boss, so "victim" and "boss" both give
    // the wolf. "car" is the short form of "carrier".
    const Case cases[] = {
        {"self", w.ivan}, {"tank", w.maria}, {"victim", wolf}, {"boss", wolf},
        {"pet", pet},     {"car", horse},    {"танк", w.maria},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_char_in_room(w.ivan, c.word, FIND_TELL, '1'), c.expected) << c.word;

    // A charmed opponent's master is the boss; he counts only in the room.
    wolf->affected_by |= AFF_CHARM;
    wolf->master = w.maria;
    EXPECT_EQ(find_char_in_room(w.ivan, "boss", 0, '1'), w.maria);
    w.ivan->pet = elsewhere;
    EXPECT_EQ(find_char_in_room(w.ivan, "pet", 0, '1'), nullptr);
    // The tank is never the viewer himself.
    wolf->fighting = w.ivan;
    EXPECT_EQ(find_char_in_room(w.ivan, "tank", 0, '1'), nullptr);
    // Still empty: the searches with FIND_TELL all succeeded, and the ones that failed did not
    // have the flag.
    EXPECT_EQ(cap.take(w.ivan), "");
    // These links are undone by hand so that the world is taken down without characters pointing
    // at one another.
    w.ivan->fighting = wolf->fighting = nullptr;
    w.ivan->pet = w.ivan->mount = wolf->master = nullptr;
}

TEST_F(FindTest, NothingFoundTellsWhatTheWordMeans)
{
    struct Case {
        const char* word;
        const char* told;
    };
    // Four of the selector words explain themselves before saying that nobody is found, while
    // "boss" gets the same bare line as "dragon". A word made of blanks counts as no name and has
    // its own message.
    const Case cases[] = {
        {"tank", "tank - это тот, кто принимает на себя удары твоего противника. Таких тут не найдено.\r\n"},
        {"victim", "victim (vict) - это тот, с кем ты сражаешься. Таких тут не найдено.\r\n"},
        {"carrier", "carrier (car) - это тот, на ком ты едешь. Таких тут не найдено.\r\n"},
        {"pet", "pet - это твой питомец. Таких тут не найдено.\r\n"},
        {"boss", "Таких тут не найдено.\r\n"},
        {"dragon", "Таких тут не найдено.\r\n"},
        {"  ", "Не указано имя.\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_char_in_room(w.ivan, c.word, FIND_TELL, '1'), nullptr) << c.word;
        // Taking the text after each search also empties the capture, so one case's message is not
        // mixed with the next one's.
        EXPECT_EQ(cap.take(w.ivan), c.told) << c.word;
    }
    // Without the flag nothing is said.
    EXPECT_EQ(find_char_in_room(w.ivan, "tank", 0, '1'), nullptr);
    EXPECT_EQ(cap.take(w.ivan), "");
}

TEST_F(FindTest, PlayerAndMobSelectorsNeverFindThePlayerViewer)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    EXPECT_EQ(find_char_in_room(w.ivan, "mob", 0, '1'), wolf);
    // Ivan is first in the room but does not find himself.
    w.ivan->put_in_room(w.square, false);
    ASSERT_EQ(w.square->people, w.ivan);
    EXPECT_EQ(find_char_in_room(w.ivan, "player", 0, '1'), w.maria);
    // Ivan takes no number when he searches, so Maria is the first player and there is no second.
    EXPECT_EQ(find_char_in_room(w.ivan, "2.player", 0, '1'), nullptr);
}

TEST_F(FindTest, TheFilterAppliesVisibilityAndKindFlags)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* hidden_wolf = w.add_mobile(w.wolf_proto, w.square);
    hidden_wolf->affected_by |= AFF_INVISIBLE;
    CHAR_DATA* far_wolf = w.add_mobile(w.wolf_proto, w.glade);
    w.glade->room_flags = ROOM_DARK;
    // The viewer's room is lit while the glade is dark, which is what makes the far wolf's case
    // depend on whose light is used.
    w.square->light = 1;
    CHAR_DATA* wizard = w.add_player("Merlin", "Мерлин||а|у|а|ом|е", SEX_MALE, 105, w.square);
    wizard->pcdata->invis_level = 105;
    CHAR_DATA* servant = w.add_mobile(w.wolf_proto, w.square);
    UNDEAD_DATA undead;
    servant->undead = &undead;
    w.maria->form = w.wolf_proto;
    ASSERT_TRUE(w.maria->is_morphed());

    struct Case {
        const char* what;
        CHAR_DATA* target;
        int flags;
        bool visible;
    };
    // FIND_NO_VISIBILITY lifts the check for an invisible mobile, but not for a wizard hidden by
    // level. A shape-shifted player still counts as a player, so FIND_PLAYERS accepts Maria in her
    // wolf form and FIND_SKIP_MORPHED is needed to leave her out.
    const Case cases[] = {
        {"a mobile", wolf, 0, true},
        {"players only", wolf, FIND_PLAYERS, false},
        {"mobiles only", w.maria, FIND_MOBILES, false},
        {"invisible", hidden_wolf, 0, false},
        {"invisible, no visibility check", hidden_wolf, FIND_NO_VISIBILITY, true},
        {"wizard invisible", wizard, 0, false},
        {"wizard invisible, no visibility check", wizard, FIND_NO_VISIBILITY, false},
        // A dark room far away is judged in the viewer's light.
        {"in a dark room elsewhere", far_wolf, 0, true},
        {"undead servant", servant, 0, true},
        {"undead servant skipped", servant, FIND_SKIP_UNDEAD, false},
        {"living mobile, undead skipped", wolf, FIND_SKIP_UNDEAD, true},
        {"shape-shifted", w.maria, FIND_PLAYERS, true},
        {"shape-shifted skipped", w.maria, FIND_SKIP_MORPHED, false},
        {"mobile, shape-shifted skipped", wolf, FIND_SKIP_MORPHED, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(target_visible(w.ivan, c.target, c.flags), c.visible) << c.what;
    // The undead record is a local of this test and is gone before the world is taken down, so the
    // servant must let go of it here. Maria's borrowed form is taken off as well.
    servant->undead = nullptr;
    w.maria->form = nullptr;
    // Judging the far wolf must not leave any light behind in his room.
    EXPECT_EQ(w.glade->light, 0);

    // A trust of 105 equals the wizard's invis_level, and being equal is enough to see him.
    w.ivan->trust = 105;
    EXPECT_TRUE(target_visible(w.ivan, wizard, FIND_NO_VISIBILITY));
    // A player loaded for a command finds nobody when loading is asked.
    w.ivan->act |= PLR_LOADED;
    EXPECT_FALSE(target_visible(w.ivan, wolf, FIND_LOAD));
    EXPECT_TRUE(target_visible(w.ivan, wolf, 0));
    w.ivan->act &= ~PLR_LOADED;
    w.square->light = 0;
}

// ---------------------------------------------------------------------------
// Characters in the world

TEST_F(FindTest, WorldSearchLooksInTheRoomFirst)
{
    CHAR_DATA* near_wolf = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* far_wolf = w.add_mobile(w.wolf_proto, w.glade);
    // The later mobile heads the list, so the two wolves tell the ways of searching apart:
    // near_wolf first can come only from the room, far_wolf first only from the list. Counted
    // along the list, near_wolf is number 2.
    ASSERT_EQ(char_list, far_wolf);

    EXPECT_EQ(find_char_in_world(w.ivan, "wolf", 0, '1'), near_wolf);
    // World only: exact names, list order.
    EXPECT_EQ(find_char_in_world(w.ivan, "волчица", FIND_WORLD_ONLY, '1'), far_wolf);
    // "wolf" is a keyword and not the exact name, so it finds nothing once the room is left out,
    // although it worked above.
    EXPECT_EQ(find_char_in_world(w.ivan, "wolf", FIND_WORLD_ONLY, '1'), nullptr);
    // An ordinal counts along the character list.
    EXPECT_EQ(find_char_in_world(w.ivan, "2.wolf", 0, '1'), near_wolf);
    EXPECT_EQ(find_char_in_world(w.maria, "Ivan", FIND_PLAYERS, '1'), w.ivan);

    // A number is a vnum to immortals only.
    EXPECT_EQ(find_char_in_world(w.ivan, "5000", 0, '1'), nullptr);
    w.ivan->trust = LEVEL_IMMORTAL;
    EXPECT_EQ(find_char_in_world(w.ivan, "5000", 0, '1'), far_wolf);
    EXPECT_EQ(find_char_in_world(w.ivan, "5000", FIND_PLAYERS, '1'), nullptr);

    struct Case {
        const char* word;
        int flags;
        const char* told;
    };
    // FIND_PLAYERS changes the message as well as the search: wolves are about, but they are
    // mobiles, so the answer speaks of a player not found.
    const Case cases[] = {
        {"dragon", FIND_TELL, "Никого с таким именем не найдено.\r\n"},
        {"wolf", FIND_TELL | FIND_PLAYERS, "Игрока с таким именем не найдено.\r\n"},
        {"", FIND_TELL, "Не указано имя.\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_char_in_world(w.ivan, c.word, c.flags, '1'), nullptr) << c.word;
        EXPECT_EQ(cap.take(w.ivan), c.told) << c.word;
    }
}

TEST_F(FindTest, WorldSearchLoadsAnAbsentPlayerWhenAsked)
{
    // Without FIND_LOAD an absent player is simply not found, and the next check shows that he was
    // not loaded on the way.
    EXPECT_EQ(find_char_in_world(w.ivan, "petr", FIND_PLAYERS, '1'), nullptr);
    EXPECT_EQ(find_player_by_name("Petr"), nullptr) << "not loaded";

    // The name is typed in lower case while the file is called Petr, so it has to be put in its
    // proper form before the file is opened.
    CHAR_DATA* petr = find_char_in_world(w.ivan, "petr", FIND_PLAYERS | FIND_LOAD, '1');
    ASSERT_NE(petr, nullptr);
    EXPECT_STREQ(petr->name, "Petr");
    EXPECT_TRUE(petr->act & PLR_LOADED);
}

TEST_F(FindTest, PlayerByNameOrRussianName)
{
    // Made without a room, so he exists but must not be found by name.
    CHAR_DATA* nowhere = w.add_player("Boris", "Борис||а|у|а|ом|е", SEX_MALE, 5, nullptr);
    ASSERT_NE(nowhere, nullptr);
    EXPECT_EQ(find_player_by_name("MARIA"), w.maria);
    EXPECT_EQ(find_player_by_name("иван"), w.ivan);
    // The whole name has to match; that Ivanov begins with an online player's name is not enough.
    // Case is ignored in Latin and Russian names alike.
    EXPECT_EQ(find_player_by_name("Ivanov"), nullptr);
    EXPECT_EQ(find_player_by_name("Boris"), nullptr);
    EXPECT_EQ(find_player_by_name(""), nullptr);
    EXPECT_EQ(find_player_by_name(nullptr), nullptr);

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    EXPECT_STREQ(char_display_name(wolf), "волчица");
    EXPECT_STREQ(char_display_name(w.ivan), "Ivan");
}

// ---------------------------------------------------------------------------
// Objects

TEST_F(FindTest, ObjectPlacesAreSearchedInTheirOrder)
{
    OBJ_DATA* packed = w.give_object(w.torch_proto, w.ivan);
    OBJ_DATA* worn = w.give_object(w.torch_proto, w.ivan);
    equip_char(worn, WEAR_LIGHT);
    // The torch given last heads the list, so packed is second in it. A result of packed for
    // FIND_INVENTORY therefore shows that worn things are passed over.
    ASSERT_EQ(w.ivan->carrying, worn);
    ASSERT_EQ(worn->wear_loc, WEAR_LIGHT);
    OBJ_DATA* floor = w.add_object(w.torch_proto, w.square);

    struct Case {
        const char* word;
        int places;
        OBJ_DATA* expected;
    };
    // One count runs through the places in turn, worn things first, then the pack, then the floor.
    // So "3.torch" reaches the floor when the room is included and finds nothing otherwise.
    // FIND_INVENTORY_FIRST puts the pack ahead of what is worn. The form "факела" fails here in
    // case '1' and is found below in case '2'.
    const Case cases[] = {
        {"torch", FIND_WORN | FIND_INVENTORY | FIND_ROOM, worn},
        {"torch", FIND_INVENTORY_FIRST | FIND_WORN, packed},
        {"torch", FIND_INVENTORY, packed},
        {"torch", FIND_ROOM, floor},
        {"2.torch", FIND_WORN | FIND_INVENTORY | FIND_ROOM, packed},
        {"3.torch", FIND_WORN | FIND_INVENTORY | FIND_ROOM, floor},
        {"3.torch", FIND_WORN | FIND_INVENTORY, nullptr},
        {"факела", FIND_INVENTORY, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_obj_here(w.ivan, c.word, c.places, '1'), c.expected) << c.word << " " << c.places;
    EXPECT_EQ(find_obj_here(w.ivan, "факела", FIND_INVENTORY, '2'), packed);

    EXPECT_EQ(find_obj_worn(w.ivan, "torch", '1'), worn);
    EXPECT_EQ(find_obj_carried(w.ivan, "torch", w.maria, '1'), packed);
    EXPECT_EQ(find_obj_in_list(w.ivan, "torch", w.square->contents, '1'), floor);
    // The search by vnum takes the first match in the carried list, whether it is worn or not.
    EXPECT_EQ(carried_object_by_vnum(w.ivan, 3013), worn);
    EXPECT_EQ(carried_object_by_vnum(w.ivan, 3014), nullptr);
}

TEST_F(FindTest, WorldObjectsByNumberNameAndKeyword)
{
    OBJ_DATA* far_sword = w.add_object(w.sword_proto, w.thicket);
    OBJ_DATA* far_torch = w.add_object(w.torch_proto, w.glade);
    OBJ_DATA* bag = w.add_object(w.bag_proto, w.glade);
    // Too large for 32 bits, so the typed number has to be read as a 64-bit value to match.
    bag->sequence = 123456789012ULL;

    EXPECT_EQ(find_obj_in_world(w.ivan, "меч", '1'), far_sword);
    EXPECT_EQ(find_obj_in_world(w.ivan, "torch", '1'), far_torch);
    // Numbers are vnums, then sequence numbers, to immortals only.
    EXPECT_EQ(find_obj_in_world(w.ivan, "3013", '1'), nullptr);
    w.ivan->trust = LEVEL_IMMORTAL;
    EXPECT_EQ(find_obj_in_world(w.ivan, "3013", '1'), far_torch);
    EXPECT_EQ(find_obj_in_world(w.ivan, "123456789012", '1'), bag);

    // What the character holds comes before the world.
    OBJ_DATA* own = w.give_object(w.torch_proto, w.ivan);
    EXPECT_EQ(find_obj_in_world(w.ivan, "torch", '1'), own);
}

TEST_F(FindTest, PrototypeCountCountsHeapsByTheirSize)
{
    w.give_object(w.torch_proto, w.ivan);
    OBJ_DATA* arrows = w.give_object(w.arrows_proto, w.ivan);
    arrows->quantity = 4;
    w.give_object(w.torch_proto, w.ivan);

    // Two single torches count as 2, while the one arrows object counts as its quantity, 4.
    EXPECT_EQ(prototype_count_in_list(w.torch_proto, w.ivan->carrying), 2);
    EXPECT_EQ(prototype_count_in_list(w.arrows_proto, w.ivan->carrying), 4);
    EXPECT_EQ(prototype_count_in_list(w.sword_proto, w.ivan->carrying), 0);
    // A heap counted by weight: three arrows of one unit each.
    arrows->extra_flags |= ITEM_COUNTHEAP;
    // With ITEM_COUNTHEAP set the size comes from the weight, 3 units divided by 1, and the
    // quantity, still 4, is not used.
    arrows->weight = 3 * w.arrows_proto->weight;
    EXPECT_EQ(prototype_count_in_list(w.arrows_proto, w.ivan->carrying), 3);
}

TEST_F(FindTest, RoomsByNameOrVnum)
{
    w.altar->room_flags |= ROOM_GODS_ONLY;
    struct Case {
        const char* word;
        int trust;
        ROOM_INDEX_DATA* expected;
    };
    // The beginning of a name is enough and case is ignored, so "рын" finds the market. The altar
    // is now for gods only and stays hidden from an ordinary player, and a number is taken as a
    // vnum for an immortal only.
    const Case cases[] = {
        {"Рынок", 0, w.market},
        {"рын", 0, w.market},
        {"Алтарь", 0, nullptr},
        {"Алтарь", LEVEL_IMMORTAL, w.altar},
        {"5001", LEVEL_IMMORTAL, w.thicket},
        {"5001", 0, nullptr},
        {"", 0, nullptr},
    };
    for (const Case& c : cases) {
        w.ivan->trust = c.trust;
        EXPECT_EQ(find_room_by_name(w.ivan, c.word), c.expected) << c.word << " " << c.trust;
    }
}

// ---------------------------------------------------------------------------
// Money

TEST_F(FindTest, MoneyObjectsTakeTheirPrototypeAndValues)
{
    add_money_prototypes();
    struct Case {
        int gold, silver;
        int vnum;
        int made_gold, made_silver;
        bool bug;
    };
    // The prototype follows the amounts: 1 for one silver coin, 2 for one gold coin, 3 for several
    // gold, 4 for several silver and 5 for a mixture. With both amounts zero or either negative a
    // bug is logged and each amount below 1 becomes 1, so {-5, 10} makes 1 gold and 10 silver. A
    // single zero beside a positive amount is fine.
    const Case cases[] = {
        {0, 1, 1, 0, 1, false},    {1, 0, 2, 1, 0, false},   {7, 0, 3, 7, 0, false},
        {0, 40, 4, 0, 40, false},  {3, 25, 5, 3, 25, false}, {100, 60, 5, 100, 60, false},
        {0, 0, 5, 1, 1, true},     {-5, 10, 5, 1, 10, true}, {0, -1, 5, 1, 1, true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        OBJ_DATA* money = create_money(c.gold, c.silver);
        ASSERT_NE(money, nullptr) << c.gold << "/" << c.silver;
        EXPECT_EQ(money->prototype->vnum, c.vnum) << c.gold << "/" << c.silver;
        EXPECT_EQ(money->value[0], c.made_silver);
        EXPECT_EQ(money->value[1], c.made_gold);
        // The cost is counted in silver at 100 to the gold coin: 3 gold and 25 silver cost 325.
        EXPECT_EQ(money->cost, c.made_silver + 100 * c.made_gold);
        // The two divisions round down separately: 3 gold and 25 silver weigh 3/5 + 25/20 = 0 + 1
        // = 1.
        EXPECT_EQ(money->weight, c.made_gold / 5 + c.made_silver / 20);
        char text[GRAM_TEXT_SIZE];
        EXPECT_STREQ(money->short_descr, money_text(text, '1', c.made_gold, c.made_silver));
        EXPECT_EQ(log.text().find("Create_money: zero or negative money.") != std::string::npos, c.bug)
            << c.gold << "/" << c.silver;
    }
}

TEST_F(FindTest, ChargingPaysFromThePurseByTheBuyersRule)
{
    CHAR_DATA* keeper = w.add_mobile(w.shopkeeper_proto, w.square);
    struct Case {
        const char* what;
        CHAR_DATA* ch;
        int gold, silver, cost;
        int left_gold, left_silver;
        const char* bug;
    };
    // A player pays in silver and breaks gold for what is lacking: with 3 gold and 40 silver, a
    // cost of 250 lacks 210, so three coins are broken and 340 - 250 = 90 silver stays. A mobile
    // with gold pays the whole hundreds in it first: from 5 gold and 30 silver two coins go, 50
    // silver is still owed, one more coin is broken and 130 - 50 = 80 is left. When the gold falls
    // below zero the shortage is logged and the purse is left with 0 gold.
    const Case cases[] = {
        {"player breaks gold for the lacking silver", w.ivan, 3, 40, 250, 0, 90, nullptr},
        {"player pays in silver", w.ivan, 2, 500, 250, 2, 250, nullptr},
        {"player breaks one coin", w.ivan, 5, 0, 1, 4, 99, nullptr},
        {"player cannot pay", w.ivan, 1, 0, 250, 0, 50, "deduct costs: gold -2 < 0 from Ivan"},
        {"mobile pays whole gold, breaks one more", keeper, 5, 30, 250, 2, 80, nullptr},
        {"mobile pays in silver", keeper, 0, 300, 250, 0, 50, nullptr},
        {"mobile silver covers the rest", keeper, 5, 60, 250, 3, 10, nullptr},
        {"mobile short by an even hundred breaks one coin too many", keeper, 2, 0, 300, 0, 100,
         "deduct costs: gold -2 < 0 from торговец shopkeeper"},
        {"mobile cannot pay", keeper, 1, 0, 250, 0, 50, "deduct costs: gold -2 < 0 from торговец shopkeeper"},
    };
    for (const Case& c : cases) {
        // The purse is filled anew for each case, because Ivan and the keeper serve in several.
        c.ch->gold = c.gold;
        c.ch->silver = c.silver;
        LogCapture log;
        charge_money(c.ch, c.cost);
        EXPECT_EQ(c.ch->gold, c.left_gold) << c.what;
        EXPECT_EQ(c.ch->silver, c.left_silver) << c.what;
        if (c.bug)
            EXPECT_NE(log.text().find(c.bug), std::string::npos) << c.what << ": " << log.text();
        else
            EXPECT_EQ(log.text().find("deduct costs"), std::string::npos) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Loaded players

TEST_F(FindTest, LoadedPlayerIsQuitSilentlyWhenReleased)
{
    const size_t live = char_pool().live_count();
    // Declared outside the block because the record's valid flag is read after the handle is gone,
    // which needs the pool to keep the memory of a released record.
    CHAR_DATA* petr;
    LogCapture log;
    {
        // The handle quits the player when it goes out of scope, so what must hold while he is
        // loaded is checked inside the block and the traces of his leaving after it.
        LoadedPlayer handle;
        handle.load("pETR");
        petr = handle.get(w.ivan);
        ASSERT_NE(petr, nullptr);
        EXPECT_STREQ(petr->name, "Petr");
        EXPECT_TRUE(petr->act & PLR_LOADED);
        EXPECT_EQ(petr->in_room, w.altar) << "no saved room: the default entry room";
        EXPECT_EQ(char_list, petr);
        EXPECT_EQ(player_list, petr);
        // A second request finds the player online and returns the same record; a second copy of
        // one player must not arise.
        EXPECT_EQ(get_or_load_player("petr"), petr) << "now online";
        EXPECT_TRUE(petr->valid);
    }
    EXPECT_EQ(log.text().find("Petr has quit."), std::string::npos) << "quit silently";
    // The flag belongs to the global state of the game, so a silent quit that left it set would
    // reach beyond this player.
    EXPECT_FALSE(mud_state & MUD_OUTPUTLOCK);
    EXPECT_FALSE(petr->valid);
    EXPECT_EQ(char_pool().live_count(), live);
    EXPECT_EQ(cap.take(w.ivan), "");
}

TEST_F(FindTest, LoadedPlayerHandleOnAnOnlineOrMissingPlayer)
{
    const size_t live = char_pool().live_count();
    LoadedPlayer handle;
    handle.load("maria");
    EXPECT_EQ(handle.get(w.ivan), w.maria);
    // Releasing quits only a player whom the handle itself loaded. Maria was online before, so she
    // has to stay.
    handle.release();
    EXPECT_TRUE(w.maria->valid) << "an online player stays";

    handle.load("Nobody");
    // get() tells the character passed to it that nobody was found; with a null, as further down,
    // there is nobody to tell.
    EXPECT_EQ(handle.get(w.ivan), nullptr);
    EXPECT_EQ(cap.take(w.ivan), "Такой персонаж не найден.\r\n");
    write_file(scratch_directory() / "player" / "Broken", "#BOGUS\n#END\n");
    {
        LogCapture log;
        EXPECT_EQ(get_or_load_player("Broken"), nullptr);
    }
    EXPECT_EQ(char_pool().live_count(), live) << "a failed load leaves no record";

    // Quit by someone else while held: the handle lets go of it.
    handle.load("Petr");
    CHAR_DATA* petr = handle.get(nullptr);
    ASSERT_NE(petr, nullptr);
    // The handle still holds the player when he leaves the world. Its next get() has to notice
    // that and give null, and release() must not quit him again; the live count at the end would
    // show it.
    remove_char_from_world(petr);
    EXPECT_EQ(handle.get(w.ivan), nullptr);
    EXPECT_EQ(cap.take(w.ivan), "Такой персонаж не найден.\r\n");
    handle.release();
    EXPECT_EQ(char_pool().live_count(), live);
}

TEST_F(FindTest, BadNamesNeverReachTheFileSystem)
{
    // The names fail for different reasons: path parts, too few letters, thirteen letters, a digit
    // or a punctuation mark, two alphabets in one word, or nothing at all.
    const char* const names[] = {
        "../x",  "..",  "Ivan/..", "/etc/passwd", "x",      "Bo",        "Abcdefghijklm",
        "Iv4n",  "Ivan.", "Ivan~",  "Иванpetrov", "Ivanпетр", "'../x'", "",
    };
    // Files where an escaping path would lead.
    write_file(scratch_directory() / "x", "#PLAYER\nName x~\nEnd\n\n#END\n");
    // This file exists, as does the one that "../x" leads to, so a null for these names cannot be
    // put down to a missing file.
    write_file(scratch_directory() / "player" / "Abcdefghijklm", "#PLAYER\nEnd\n\n#END\n");
    for (const char* name : names)
        EXPECT_EQ(get_or_load_player(name), nullptr) << name;
    EXPECT_EQ(get_or_load_player(nullptr), nullptr);
    fs::remove(scratch_directory() / "x");

    // Only the first word is the name; "Ak" is the one two-letter name.
    write_player_file("Ak");
    CHAR_DATA* petr = get_or_load_player("petr the brave");
    ASSERT_NE(petr, nullptr);
    EXPECT_STREQ(petr->name, "Petr");
    CHAR_DATA* ak = get_or_load_player("ak");
    ASSERT_NE(ak, nullptr);
    EXPECT_STREQ(ak->name, "Ak");
}

// Adds the folder that leads from Russian names to player files: a file there is named after the
// Russian name in Latin letters and holds the owner's Latin name.
class RussianNameFiles : public FindTest {
protected:
    RussianNameFiles() : directory_(scratch_directory() / "russian") { fs::create_directories(directory_); }
    ~RussianNameFiles() override { fs::remove_all(directory_); }

    fs::path directory_;
};

TEST_F(RussianNameFiles, RussianNamesLeadToTheirOwnersFile)
{
    write_file(directory_ / "petr", "Petr");
    write_file(directory_ / "mari_a", "Maria");
    // The name read from such a file has to pass the same check as a typed one, so this path, and
    // the thirteen letters in the next file, are refused.
    write_file(directory_ / "zlodej", "../x");
    write_file(directory_ / "dlinn_yj", "Abcdefghijklm");

    CHAR_DATA* petr = get_or_load_player("петр");
    ASSERT_NE(petr, nullptr);
    EXPECT_STREQ(petr->name, "Petr");

    // The owner is online: no second copy of her.
    EXPECT_EQ(get_or_load_player("Мария"), w.maria);
    EXPECT_EQ(get_or_load_player("Злодей"), nullptr);
    EXPECT_EQ(get_or_load_player("Длинный"), nullptr);
    EXPECT_EQ(get_or_load_player("Никто"), nullptr);
}

// Provides player files whose Login line stands in different places, and files outside the player
// folder that hold a matching login, so that following a path out of the folder would show up as a
// 0.
class PlayerFiles : public FindTest {
protected:
    PlayerFiles() : players_(scratch_directory() / "player")
    {
        fs::create_directories(players_);
        write_file(players_ / "Ivan", "#PLAYER\nName Ivan~\nLogin ivan_acc~\nEnd\n\n#END\n");
        // Login comes after End here and must not be read; Olga's file has neither line.
        write_file(players_ / "Oleg", "#PLAYER\nName Oleg~\nEnd\nLogin oleg~\n");
        write_file(players_ / "Olga", "#PLAYER\nName Olga~\n");
        // Where a path escaping the players directory would lead.
        write_file(scratch_directory() / "Evil", "Login ivan_acc~\n");
        write_file(scratch_directory() / "area" / "Evil", "Login ivan_acc~\n");
    }
    ~PlayerFiles() override
    {
        fs::remove_all(players_);
        fs::remove(scratch_directory() / "Evil");
        fs::remove(scratch_directory() / "area" / "Evil");
    }

    fs::path players_;
};

TEST_F(PlayerFiles, LoginInThePlayerFile)
{
    struct Case {
        const char* path;
        const char* login;
        int result;
    };
    // The result is 0 when the logins are equal, 1 when they differ and -1 when there is none to
    // compare: no file, no Login before End, or a path other than "../player/" with a plain name.
    // The player's name may be typed in any case, but the login must match exactly.
    const Case cases[] = {
        {"../player/Ivan", "ivan_acc", 0},
        {"../player/ivan", "ivan_acc", 0},
        {"../player/Ivan", "IVAN_ACC", 1},
        {"../player/Ivan", "other", 1},
        {"../player/Oleg", "oleg", -1},
        {"../player/Olga", "olga", -1},
        {"../player/Boris", "boris", -1},
        {"../player/../Evil", "ivan_acc", -1},
        {"../player/../area/Evil", "ivan_acc", -1},
        {"Evil", "ivan_acc", -1},
        {"../player/Iv4n", "ivan_acc", -1},
        {"../player/", "ivan_acc", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(player_file_login_differs(c.path, c.login), c.result) << c.path << " " << c.login;
    EXPECT_EQ(player_file_login_differs(nullptr, "x"), -1);
}

TEST_F(FindTest, LoadingClosesALoginOfTheSamePlayer)
{
    FakeSockets fake;
    const int listener = fake.create_stream();
    fake.socket(listener).listening = true;
    // A waiting peer gives New_descriptor() a connection to accept, and its record then heads
    // descriptor_list.
    fake.socket(listener).waiting_peers.push_back("10.0.0.9");
    New_descriptor(listener, PORT_GAME);
    DESCRIPTOR_DATA* login = descriptor_list;
    ASSERT_NE(login, nullptr);
    // Copied now because loading the player closes this connection, and its record should not be
    // read after that.
    const int socket = login->socket;
    CHAR_DATA* entering = char_pool().take(__FILE__, __LINE__);
    entering->act = 0;
    set_text(entering->name, "Petr");
    // Character and connection are linked both ways, as for someone in the middle of a login.
    entering->desc = login;
    login->character = entering;

    // The file names no id, so the loaded player keeps the one it was made
    // with: the next one given.
    entering->id = next_player_id() + 1;
    CHAR_DATA* petr = get_or_load_player("Petr");
    ASSERT_NE(petr, nullptr);
    EXPECT_EQ(descriptor_list, nullptr);
    EXPECT_TRUE(fake.socket(socket).closed);
    // The loaded player does not take over the closed connection.
    EXPECT_EQ(petr->desc, nullptr);
    connection_pool().collect();
}

// ---------------------------------------------------------------------------
// Small helpers

TEST_F(FindTest, FurnitureCountsThoseSittingOrLyingOnIt)
{
    // A bag serves as the bench: what is counted is who points at the object and in what position,
    // not what kind of thing it is.
    OBJ_DATA* bench = w.add_object(w.bag_proto, w.square);
    OBJ_DATA* other = w.add_object(w.bag_proto, w.square);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    w.ivan->on = bench;
    w.ivan->position = POS_SITTING;
    w.maria->on = bench;
    w.maria->position = POS_SLEEPING;
    wolf->on = bench;
    // He is on the bench too but stands, so the count stays at 2.
    wolf->position = POS_STANDING;
    EXPECT_EQ(furniture_user_count(bench), 2);
    EXPECT_EQ(furniture_user_count(other), 0);
    w.ivan->on = w.maria->on = wolf->on = nullptr;
}

// Kept outside the test because record_send() is handed over as a plain function and cannot reach
// a test's locals.
std::string sent_text;
CHAR_DATA* sent_to = nullptr;
void record_send(const char* text, CHAR_DATA* ch)
{
    sent_text = text;
    sent_to = ch;
}

TEST_F(FindTest, TextHelpers)
{
    struct Case {
        const char* keywords;
        const char* appended;
    };
    // The first word made wholly of Latin letters is appended: "sw0rd" is passed over for its
    // digit and "мечsword" for its mixed alphabets. Without such a word the buffer stays as it
    // was.
    const Case cases[] = {
        {"меч sword", "x [sword]"},
        {"sw0rd меч blade", "x [blade]"},
        {"мечsword", "x"},
        {"", "x"},
    };
    for (const Case& c : cases) {
        char buffer[64] = "x";
        append_english_keyword(buffer, sizeof buffer, c.keywords);
        EXPECT_STREQ(buffer, c.appended) << c.keywords;
    }
    // Six bytes hold five characters and the closing zero, so " [sword]" is cut after its "s" and
    // the text still ends properly.
    char small[6] = "ab";
    append_english_keyword(small, sizeof small, "sword");
    EXPECT_STREQ(small, "ab [s");

    EXPECT_STREQ(quote_if_blank("sword"), "sword");
    EXPECT_STREQ(quote_if_blank("long sword"), "'long sword'");

    send_formatted(record_send, w.ivan, "%s has %d coins", "Ivan", 5);
    EXPECT_EQ(sent_text, "Ivan has 5 coins");
    EXPECT_EQ(sent_to, w.ivan);
}

TEST_F(FindTest, RandomAreaSkipsMaskedAndEmptyAreas)
{
    w.city->flags |= AREA_GODSONLY;
    // The choice is random, so one draw could give the forest by luck. Were both areas drawn
    // evenly, twenty draws would miss the city about once in a million runs.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(pick_random_area(AREA_GODSONLY), w.forest);
    w.forest->room_count = 0;
    EXPECT_EQ(pick_random_area(AREA_GODSONLY), nullptr);
    // A mask of 0 shuts out no flags, and the forest has no rooms left, so the city is the one
    // area to choose.
    EXPECT_EQ(pick_random_area(0), w.city);
}

} // namespace
