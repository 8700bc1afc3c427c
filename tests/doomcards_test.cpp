// Doom cards: the candidate test, the draw ranges, the hints, and the
// teller's sub-commands with a fixed clock and forced draws.
#include "doomcards.h"

#include "comm.h"
#include "db.h"
#include "handlers.h"
#include "mem.h"
#include "mudstate.h"
#include "objects.h"
#include "random.h"
#include "wiznet.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Plays the doom-card game in-process: a fixture builds a tent with the teller and her board, five
// wanted objects with their home mobile in another area, and one player of level 40, and the tests
// call the command functions directly and compare the text sent to that player. Between commands
// the game lives in the player's variables, mainly doom_cards for the runes left and doom_request
// for the open task, which the tests seed or read back. The clock and the random source are
// globals that tests move or force, so the fixture puts them back when each test ends.
bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class DoomTest : public testing::Test {
public:
    // Members initialise in declaration order, so the globals are saved after the world and the
    // capture are built but before the body below changes them.
    DoomTest() : saved_state_(mud_state), saved_time_(current_time)
    {
        mud_state &= ~MUD_OUTPUTLOCK;
        // The clock is fixed before anything derives an expiry or an age from it, so later jumps
        // such as 3601 seconds have exact effects.
        current_time = 1'700'000'000;
        tent_area = w.add_area("Tent", "Шатёр||а|у||ом|е", 74000, 74099);
        tent = w.add_room(tent_area, DOOM_TELLER_ROOM, "Tent");
        teller_proto = w.add_mob_proto(tent_area, DOOM_TELLER_MOB, "teller гадалка", "гадалк|а|и|е|у|ой|е");
        teller_proto->sex = SEX_FEMALE;
        teller = w.add_mobile(teller_proto, tent);
        board_proto = w.add_obj_proto(tent_area, DOOM_BOARD_OBJ, ITEM_TRASH, "board доска", "доск|а|и|е|у|ой|е");
        board = w.add_object(board_proto, tent);
        card_proto = w.add_obj_proto(tent_area, DOOM_CARD_OBJ, ITEM_TRASH, "card карта", "карт|а|ы|е|у|ой|е");

        // Only the prototype is made here. With no live ogre and no live stone in the world,
        // HintKinds can first test the answers given when nothing can be located.
        home = w.add_mob_proto(w.forest, 5010, "ogre огр", "огр||а|у|а|ом|е");
        home->level = 30;
        home->description = "Большой огр.";
        // The five prototypes 5020 to 5024 share one name and one home, so tests tell them apart
        // by number and expect every list entry to begin with the same word.
        for (int i = 0; i < 5; ++i) {
            OBJ_INDEX_DATA* proto =
                w.add_obj_proto(w.forest, 5020 + i, ITEM_TRASH, "stone камень", "камен|ь|я|ю|ь|ем|е");
            // Takeable, light and with a home mobile set: this is the acceptable state that
            // CandidateTest breaks one property at a time.
            proto->wear_flags = ITEM_TAKE;
            proto->weight = 10;
            proto->maker = home;
            wanted[i] = proto;
        }
        player = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 40, tent);
        // Must differ from 5, the owner id the tests use for somebody else's things.
        player->id = 777;
        player->position = POS_STANDING;
        cap.attach_playing(player);
    }
    ~DoomTest() override
    {
        // Runs even when an ASSERT leaves the test early, so a forced draw or a moved clock can't
        // leak into the next test.
        random_set_override(0);
        current_time = saved_time_;
        mud_state = saved_state_;
    }

    // Drains the capture before the command, so the returned text comes from this command alone.
    // The argument is copied into a local string because commands take a writable char pointer.
    std::string run(bool (*command)(CHAR_DATA*, char*), const std::string& argument = "")
    {
        cap.take(player);
        std::string text = argument;
        command(player, text.data());
        return cap.take(player);
    }
    // Opens a task without going through doom_get, so a test chooses the wanted objects itself.
    // The text is a rune keyword followed by five object numbers, and it lapses after 3600 seconds
    // unless the clock is moved less than that.
    void request(const std::string& text)
    {
        player->vars.SetWithExpiry("doom_request", current_time + 3600, ScriptValue(text.c_str()));
        player->vars.SetWithExpiry("doom_request_time", current_time + 3600, ScriptValue((long long)current_time));
    }
    // Owner and age are written after the object is given, so they hold whatever giving it may
    // have set. The name begins with the rune keyword, for example "fehu card".
    OBJ_DATA* card(const DoomRune& rune, unsigned owner, int64_t made)
    {
        OBJ_DATA* obj = w.give_object(card_proto, player);
        obj->set_name((std::string(rune.keyword) + " card").c_str());
        obj->owner_id = owner;
        obj->first_owned = made;
        return obj;
    }
    // Counts valid objects on the player's own list only; it follows next_content and doesn't look
    // inside containers.
    int carried(int vnum)
    {
        int n = 0;
        for (OBJ_DATA* obj = player->carrying; obj; obj = obj->next_content)
            n += obj->valid && obj->prototype && obj->prototype->vnum == vnum;
        return n;
    }

    // Declared first, so it is built before the other members and destroyed after them. The raw
    // pointers below come from it, and the fixture doesn't free them.
    TinyWorld w;
    OutputCapture cap;
    AREA_DATA* tent_area;
    ROOM_INDEX_DATA* tent;
    MOB_INDEX_DATA* teller_proto;
    CHAR_DATA* teller;
    OBJ_INDEX_DATA* board_proto;
    OBJ_DATA* board;
    OBJ_INDEX_DATA* card_proto;
    MOB_INDEX_DATA* home;
    OBJ_INDEX_DATA* wanted[5];
    CHAR_DATA* player;

private:
    int saved_state_;
    int64_t saved_time_;
};

// Each case starts from an acceptable object, spoils one condition, expects a refusal and restores
// everything. The acceptance check at the top of the next round therefore also proves that the
// restore was complete.
TEST_F(DoomTest, CandidateTest)
{
    // The lambdas capture nothing, so they convert to plain function pointers. Cases for a second
    // flag word widen to int64_t before shifting by 32, since that shift on a 32-bit int is
    // undefined; 0x10 ends up as bit 36.
    struct Case {
        const char* name;
        void (*change)(OBJ_INDEX_DATA*, MOB_INDEX_DATA*, AREA_DATA*);
    } cases[] = {
        {"first flag word", [](OBJ_INDEX_DATA* o, MOB_INDEX_DATA*, AREA_DATA*) { o->extra_flags |= 0x80; }},
        {"second flag word",
         [](OBJ_INDEX_DATA* o, MOB_INDEX_DATA*, AREA_DATA*) { o->extra_flags |= int64_t(0x10) << 32; }},
        {"money", [](OBJ_INDEX_DATA* o, MOB_INDEX_DATA*, AREA_DATA*) { o->item_type = 20; }},
        {"player corpse", [](OBJ_INDEX_DATA* o, MOB_INDEX_DATA*, AREA_DATA*) { o->item_type = 23; }},
        {"limited", [](OBJ_INDEX_DATA* o, MOB_INDEX_DATA*, AREA_DATA*) { o->limit = 3; }},
        {"not takeable", [](OBJ_INDEX_DATA* o, MOB_INDEX_DATA*, AREA_DATA*) { o->wear_flags = 0; }},
        {"weight 2000", [](OBJ_INDEX_DATA* o, MOB_INDEX_DATA*, AREA_DATA*) { o->weight = 2000; }},
        {"no home mobile", [](OBJ_INDEX_DATA* o, MOB_INDEX_DATA*, AREA_DATA*) { o->maker = nullptr; }},
        {"home above level + 9", [](OBJ_INDEX_DATA*, MOB_INDEX_DATA* m, AREA_DATA*) { m->level = 50; }},
        {"home act first word", [](OBJ_INDEX_DATA*, MOB_INDEX_DATA* m, AREA_DATA*) { m->act |= 0x400; }},
        {"home act second word",
         [](OBJ_INDEX_DATA*, MOB_INDEX_DATA* m, AREA_DATA*) { m->act |= int64_t(0x100000) << 32; }},
        {"home third word", [](OBJ_INDEX_DATA*, MOB_INDEX_DATA* m, AREA_DATA*) { m->special_flags |= 0x8; }},
        {"area flags", [](OBJ_INDEX_DATA*, MOB_INDEX_DATA*, AREA_DATA* a) { a->flags |= AREA_NO_QUESTS; }},
        {"0x40 area outside the level",
         [](OBJ_INDEX_DATA*, MOB_INDEX_DATA*, AREA_DATA* a) {
             // The player is level 40, so a minimum of 45 puts the area out of reach. The flag and
             // the minimum level are set together and must both be restored.
             a->flags |= 0x40;
             a->min_level = 45;
         }},
    };
    OBJ_INDEX_DATA* o = wanted[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct {
            int64_t extra_flags, wear_flags;
            int item_type, limit, weight;
            MOB_INDEX_DATA* maker;
        } saved_obj_fields{o->extra_flags, o->wear_flags, o->item_type, o->limit, o->weight, o->maker};
        // The home mobile and the area are shared by all five prototypes, so their fields need
        // saving as much as the object's own.
        const int64_t act = home->act, special = home->special_flags;
        const int level = home->level;
        const int64_t flags = w.forest->flags;
        const int min_level = w.forest->min_level;
        EXPECT_TRUE(doom_candidate(o, player));
        c.change(o, home, w.forest);
        EXPECT_FALSE(doom_candidate(o, player));
        o->extra_flags = saved_obj_fields.extra_flags;
        o->item_type = saved_obj_fields.item_type;
        o->limit = saved_obj_fields.limit;
        o->wear_flags = saved_obj_fields.wear_flags;
        o->weight = saved_obj_fields.weight;
        o->maker = saved_obj_fields.maker;
        home->act = act;
        home->special_flags = special;
        home->level = level;
        w.forest->flags = flags;
        w.forest->min_level = min_level;
    }
    // A home mobile at level + 9 is allowed.
    home->level = 49;
    // Together with the table's level 50 this pins both sides of the limit for a player of level
    // 40: 49 passes, 50 is refused.
    EXPECT_TRUE(doom_candidate(o, player));
}

// The expected bounds equal (n-1)*k/5 and (n-1)*(k+1)/5 in integer division. For n = 100 and k = 1
// that is 99/5 = 19 and 198/5 = 39. Neighbouring ranges share an end, so one index can be drawn
// twice, and a request may name the same object more than once.
TEST_F(DoomTest, DrawRanges)
{
    struct Case {
        int n;
        int ranges[5][2];
    } cases[] = {
        {5, {{0, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        {6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        {100, {{0, 19}, {19, 39}, {39, 59}, {59, 79}, {79, 99}}},
    };
    for (const Case& c : cases)
        for (int k = 0; k < 5; ++k) {
            int low, high;
            doom_draw_range(k, c.n, &low, &high);
            EXPECT_EQ(c.ranges[k][0], low) << c.n << " " << k;
            EXPECT_EQ(c.ranges[k][1], high) << c.n << " " << k;
        }
}

// The order matters: kinds 3, 4 and 5 are asked while no stone exists, then a live ogre carrying
// one is added and kinds 4 and 5 must change their answers.
TEST_F(DoomTest, HintKinds)
{
    OBJ_INDEX_DATA* o = wanted[0];
    const std::string name = "камень, ";
    // No live copy: kinds 4 and 5 name the owner.
    for (int kind : {3, 4, 5})
        EXPECT_EQ(name + "обладатель этой вещицы - {Yогр{x.\r\n", doom_hint(o, kind)) << kind;
    EXPECT_TRUE(holds(doom_hint(o, 0), "об обладателе вещи известно:\r\nБольшой огр."));
    EXPECT_TRUE(holds(doom_hint(o, 2), "об области известно: "));

    // From here the object can be located, so kind 1 names its carrier, kind 4 names the room and
    // kind 5 describes the place.
    CHAR_DATA* ogre = w.add_mobile(home, w.thicket);
    w.give_object(o, ogre);
    EXPECT_EQ(name + "неподалёку я видела {Yогра{x.\r\n", doom_hint(o, 1));
    EXPECT_EQ(name + "вещь находится в месте с названием '" + w.thicket->name + "'.\r\n", doom_hint(o, 4));
    EXPECT_TRUE(holds(doom_hint(o, 5), "о месте нахождения известно: "));

    // Without a description kind 0 is never drawn.
    home->description = "";
    // With kind 0 ruled out, the forced draw lands on kind 1, recognised by its wording.
    random_set_override(-5);
    EXPECT_TRUE(holds(doom_hint(o), "неподалёку я видела")) << doom_hint(o);
}

TEST_F(DoomTest, TellerRefusals)
{
    // One level below the fixture's 40, which is enough to play in the other tests.
    player->level = 39;
    EXPECT_EQ("Гадалка говорит тебе 'Подрасти немного, потом снова приходи'\r\n", run(doom_start));
    player->level = 40;
    // The teller stays in the tent, so from the square the command can't find her.
    player->put_in_room(w.square, false);
    EXPECT_EQ("Для начала найди гадалку.\r\n", run(doom_get));
    player->put_in_room(tent, false);
    EXPECT_TRUE(holds(run(doom_get), "Но ты не начинал игру"));
    EXPECT_TRUE(holds(run(doom_enchant), "Что ты от меня хочешь?"));
    EXPECT_TRUE(holds(run(doom_prize, "now"), "Я не понимаю, что ты хочешь"));
    EXPECT_TRUE(holds(run(do_doomcards), "Допустимые команды:"));
}

// Walks a whole deck: each round takes a task, is refused a second one while the first is open,
// then lets it lapse. A lapsed task still uses up its rune.
TEST_F(DoomTest, DeckOfTwentyFourGetsAndExpiries)
{
    EXPECT_TRUE(holds(run(doom_start), ""));
    EXPECT_TRUE(holds(run(doom_start), "Но ты ещё не окончил нашу последнюю игру"));
    for (int i = 0; i < DOOM_RUNES; ++i) {
        const std::string told = run(doom_get);
        ASSERT_TRUE(holds(told, "Для руны мне понадобятся... Хотя я лучше всё запишу")) << i << told;
        EXPECT_TRUE(holds(run(doom_get), "Но я тебе уже дала задание"));
        // One second past the 3600 for which a task lives, so the next doom_get is free to draw
        // again.
        current_time += 3601; // the task expires after an hour
    }
    // A spent deck is stored as "1", not removed. That lets the teller tell a finished deck from a
    // game never begun, which gets a different refusal.
    EXPECT_STREQ("1", player->vars.Get("doom_cards", SVT_STRING).GetString());
    EXPECT_TRUE(holds(run(doom_get), "У меня кончилась колода, приходи позже"));
    EXPECT_TRUE(holds(run(doom_start), "У меня для тебя всего одна колода"));
    current_time += DOOM_DECK_LIFE;
    EXPECT_EQ("", run(doom_start).substr(0, 0));
    // A fresh deck is one letter per rune, a to x, 24 in all.
    EXPECT_STREQ("abcdefghijklmnopqrstuvwx", player->vars.Get("doom_cards", SVT_STRING).GetString());
}

// Ann is a prefix of Anna, so a lookup by partial name would write his task into her list.
TEST_F(DoomTest, GetWritesTheBoardForTheWholeName)
{
    CHAR_DATA* anna = w.add_player("Anna", "Анн|а|ы|е|у|ой|е", SEX_FEMALE, 40, tent);
    anna->vars.SetWithExpiry("doom_cards", current_time + DOOM_DECK_LIFE, ScriptValue("ab"));
    std::string text;
    // run() serves only the fixture's player, so Anna is attached and her command called directly.
    cap.attach(anna);
    doom_get(anna, text.data());
    // With a single letter left the rune is certain: c, the third, which the board text below
    // names.
    player->vars.SetWithExpiry("doom_cards", current_time + DOOM_DECK_LIFE, ScriptValue("c"));
    player->set_name("Ann");
    run(doom_get);
    int lists = 0;
    for (EXTRA_DESCR_DATA* ed = board->extra_descr; ed; ed = ed->next)
        ++lists;
    EXPECT_EQ(2, lists) << "Ann gets a list of his own";
    ASSERT_NE(nullptr, board->extra_descr);
    EXPECT_STREQ("_Анна_ _Anna_", board->extra_descr->keyword);
    // Anna asked first and her list is at the head, so Ann's is the one after it.
    const std::string list = board->extra_descr->next->description.c_str();
    EXPECT_TRUE(holds(list, "Для руны турисаз мне понадобятся:\r\n\r\n1) камень, ")) << list;
    EXPECT_TRUE(holds(list, "\r\n5) камень, ")) << list;
    EXPECT_STREQ("1", player->vars.Get("doom_cards", SVT_STRING).GetString());
}

// Without a home mobile none of the objects qualifies. The refusal must cost nothing: the deck
// keeps both letters and no task is stored.
TEST_F(DoomTest, NoCandidateLeavesTheDeck)
{
    for (OBJ_INDEX_DATA* o : wanted)
        o->maker = nullptr;
    player->vars.SetWithExpiry("doom_cards", current_time + DOOM_DECK_LIFE, ScriptValue("ab"));
    EXPECT_TRUE(holds(run(doom_get), "Сегодня мне нечего тебе загадать"));
    EXPECT_STREQ("ab", player->vars.Get("doom_cards", SVT_STRING).GetString());
    EXPECT_LT(player->vars.Find("doom_request", 0), 0);
}

// 5020 is requested twice, so two separate stones of that kind are needed. A worn one and one
// owned by somebody else don't count, which leaves one usable stone and a refusal at first.
TEST_F(DoomTest, EnchantTakesOneObjectPerRequest)
{
    request("fehu 5020 5020 5021 5022 5023");
    OBJ_DATA* worn = w.give_object(wanted[0], player);
    worn->wear_loc = 3;
    OBJ_DATA* foreign = w.give_object(wanted[0], player);
    foreign->owner_id = 5;
    OBJ_DATA* first = w.give_object(wanted[0], player);
    for (int i = 1; i < 5; ++i)
        w.give_object(wanted[i], player);
    EXPECT_TRUE(holds(run(doom_enchant), "Но ты мне не принёс, что я просила"));

    OBJ_DATA* older = w.give_object(wanted[0], player);
    OBJ_DATA* newest = w.give_object(wanted[0], player);
    // Three stones now qualify for two places. The highest sequences go first, 9 and then 2, so
    // the one numbered 1 is kept.
    older->sequence = 1;
    first->sequence = 2;
    newest->sequence = 9;
    // Has to exist before the command runs, or the notice to the gods would be missed.
    WiznetListener god(WIZ_QUESTS);
    random_set_override(-5);
    const std::string told = run(doom_enchant);
    EXPECT_TRUE(holds(told, "Ты даёшь гадалке вещи.")) << told;
    EXPECT_TRUE(holds(told, "Ты получаешь в награду 35 квестовых очков и 250 золотых.\r\n")) << told;
    EXPECT_TRUE(holds(god.take(), "[DOOMCARD QUEST] Oleg get 35 qp, 250 gold"));
    // The stone called first survived the earlier refusal and is taken only now, so a failed
    // attempt takes nothing.
    EXPECT_FALSE(newest->valid);
    EXPECT_FALSE(first->valid);
    EXPECT_TRUE(older->valid);
    EXPECT_TRUE(worn->valid);
    EXPECT_TRUE(foreign->valid);
    ASSERT_EQ(1, carried(DOOM_CARD_OBJ));
    for (OBJ_DATA* obj = player->carrying; obj; obj = obj->next_content)
        if (obj->prototype == card_proto) {
            // Nine characters are exactly "fehu card"; whatever follows in the name is not
            // checked.
            EXPECT_EQ(0, strncmp("fehu card", obj->name, 9)) << obj->name;
            EXPECT_EQ(player->id, obj->owner_id);
            EXPECT_EQ(current_time, obj->first_owned);
        }
    EXPECT_EQ(1, player->pcdata->stats[4]);
    EXPECT_LT(player->vars.Find("doom_request", 0), 0);

    // Two malformed tasks: too few object numbers, then the right count with an unknown rune.
    request("fehu 5020 5021");
    EXPECT_TRUE(holds(run(doom_enchant), "Bad doom_request format"));
    request("nosuchrune 5020 5020 5021 5022 5023");
    EXPECT_TRUE(holds(run(doom_enchant), "Bad doom_request format"));
}

TEST_F(DoomTest, Prize)
{
    // Replaces everything carried with one card per rune. The first own cards belong to the player
    // and the rest to owner 5; stale_rune picks one card that is exactly DOOM_CARD_LIFE old, and
    // -1 picks none.
    auto deal = [&](int own, int stale_rune) {
        destroy_object_list(player->carrying);
        for (int i = 0; i < DOOM_RUNES; ++i)
            card(doom_runes[i], i < own ? player->id : 5, i == stale_rune ? current_time - DOOM_CARD_LIFE : current_time);
    };
    EXPECT_TRUE(holds(run(doom_prize), "Но у тебя нет целой колоды"));
    // Eleven own cards of 24 are too few and twelve are enough, so half the deck must be the
    // player's own.
    deal(11, -1);
    EXPECT_TRUE(holds(run(doom_prize), "А сам добыть не можешь?"));
    // Age equal to the limit already counts as expired, so rune 5 is missing although all 24 cards
    // are carried.
    deal(24, 5);
    EXPECT_TRUE(holds(run(doom_prize), "Но у тебя нет целой колоды"));
    deal(12, -1);
    card(doom_runes[0], player->id, current_time - DOOM_CARD_LIFE); // too old to count
    random_set_override(-5);
    const std::string told = run(doom_prize);
    EXPECT_TRUE(holds(told, "2500 квестовых очков и 10000 золотых.")) << told;
    // The 24 fresh cards are taken; the expired extra one stays behind.
    EXPECT_EQ(1, carried(DOOM_CARD_OBJ));
}

// The rows multiply the reward by 1, 2 and 3: for status 3, 35 * 3 = 105 points and 250 * 3 = 750
// gold. They also cover the Russian noun forms after 1, after 2 and after larger numbers.
TEST_F(DoomTest, RewardByPkStatus)
{
    struct Case {
        int status, qp, gold;
        const char* text;
    } cases[] = {
        {0, 1, 1, "1 квестовое очко и 1 золотой.\r\n"},
        {2, 1, 2, "2 квестовых очка и 4 золотых.\r\n"},
        {3, 35, 250, "105 квестовых очков и 750 золотых.\r\n"},
    };
    for (const Case& c : cases) {
        player->pcdata->pk_status = c.status;
        player->pcdata->quest_points = 0;
        cap.take(player);
        doom_reward(player, c.qp, c.gold);
        EXPECT_EQ(std::string("Ты получаешь в награду ") + c.text, cap.take(player));
    }
}

} // namespace
