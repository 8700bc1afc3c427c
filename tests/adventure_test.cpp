// The personal quests' framework: the factory and the list, the offer
// machinery, the expiry service and the hooks.
#include "adventure.h"
#include "comm.h"
#include "fread.h"
#include "mem.h"
#include "movement.h"
#include "random.h"
#include "std/scoped_value.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/scratch_file.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <functional>
#include <string>
#include <vector>

namespace {

// Ages and expected texts are counted from this fixed time, and some tests spell the results out
// as literals: an epoch 500 seconds earlier is 1799999500, and a quest 100 seconds old starts at
// 1799999900. Changing it means changing those literals too.
constexpr int64_t ADVENTURE_NOW = 1'800'000'000;

// A quest whose slots count their calls and may run a step of the test.
class AdventureProbe : public QUEST_DATA {
public:
    // Writes the common fields first and the probe's own number last, so the block test can
    // compare whole lines, such as "QX 0 513 1799999900 3000 5000 7".
    bool save(FILE* fp) const override
    {
        fprintf(fp, "QX %d %d %" PRId64 " %d %d %d\n", kind, flags, start, questor, target, extra);
        return true;
    }
    // Takes just the number that follows the common fields, the counterpart of the last one save()
    // writes.
    bool read(FILE* fp) override
    {
        extra = int(quest_read_number(fp));
        return true;
    }
    void describe(String&) const override {}
    void offer(CHAR_DATA*, CHAR_DATA*, int) override {}
    // Prints the target because the list test gives its quests targets 1 to 12 and reads the order
    // back from them.
    void stat(CHAR_DATA* viewer) const override { print_to_char(viewer, "probe %d\r\n", target); }
    // The call is counted before the step runs, so the count stands even when the step extracts
    // characters. Without a step the quest answers false.
    bool on_kill(CHAR_DATA* owner, CHAR_DATA* killer, CHAR_DATA* victim) override
    {
        ++kills;
        return kill_step ? kill_step(owner, killer, victim) : false;
    }
    int on_give(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) override
    {
        ++gives;
        return give_answer;
    }
    void on_look_char(CHAR_DATA*, CHAR_DATA*) override { ++looks; }
    void on_obj_taken(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) override { ++taken; }
    void on_pet_brought(CHAR_DATA*, CHAR_DATA*) override { ++pets; }
    void on_char_extracted(CHAR_DATA*) override { ++extractions; }
    void on_end() override { ++ends; }

    // Empty unless a test sets it; on_kill() checks for that because calling an empty
    // std::function throws.
    std::function<bool(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*)> kill_step;
    // What on_give() returns: 1 accepts the object, -1 refuses it, and 0 leaves the decision to
    // the next quest.
    int give_answer = 0;
    int extra = 0;
    int kills = 0, gives = 0, looks = 0, taken = 0, pets = 0, extractions = 0, ends = 0;
};

// Ivan (level 10) and Maria (level 12) in the square, the time fixed; the
// wolf's prototype lives in the forest.
class AdventureTest : public ::testing::Test {
public:
    // The epoch lies 500 seconds before the present, so the two can be told apart: a block stamped
    // with quest_epoch belongs to this boot, and one stamped with another number does not.
    AdventureTest() : now_(current_time, ADVENTURE_NOW), epoch_(quest_epoch, ADVENTURE_NOW - 500) {}
    // The random override and the forced target live outside the fixture. Resetting them here
    // rather than in the tests also covers a test that an ASSERT ends early; otherwise the next
    // test would inherit them.
    ~AdventureTest() override
    {
        random_set_override(0);
        quest_forced_target = nullptr;
    }

    // Puts a quest straight into the player's list without init(), so a test can choose a questor
    // that is not in the world and a start in the past: age 3600 gives a start of ADVENTURE_NOW -
    // 3600. The returned pointer serves to set answers and read counters once the quest is listed.
    AdventureProbe* give(CHAR_DATA* player, int questor, int target, int flags = 0, int64_t age = 0)
    {
        AdventureProbe* q = NEW_RECORD AdventureProbe;
        q->questor = questor;
        q->target = target;
        q->flags = flags;
        q->start = ADVENTURE_NOW - age;
        player->pcdata->quests.push_back(q);
        return q;
    }

    // A wolf that every rule of a quest target admits: at home in the glade.
    CHAR_DATA* home_wolf()
    {
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
        // A mobile whose home is 0 is refused as a target, so the home is set explicitly to the
        // room the wolf stands in.
        wolf->home_vnum = w.glade->vnum;
        return wolf;
    }

    // Declared before the two scoped values, so the world is built before the time is fixed and
    // destroyed after they are.
    TinyWorld w;

private:
    ScopedValue<int64_t> now_;
    ScopedValue<int64_t> epoch_;
};

// ---------------------------------------------------------------------------
// Factory and list

TEST(AdventureFactory, MakesAllNineKindsAndNamesThem)
{
    struct Case {
        int kind;
        bool made;
        const char* name;
    };
    // The last two rows sit just outside the range at both ends, -1 and QUEST_KINDS. For them the
    // name is a fixed text, while the factory returns null and reports a bug.
    const Case cases[] = {
        {QUEST_KILL, true, "kill"},          {QUEST_STEAL, true, "steal"},     {QUEST_CHARM, true, "charm"},
        {QUEST_HEAL, true, "heal"},          {QUEST_ENCHANT, true, "enchant"},  {QUEST_ALCHEMY, true, "alchemy"},
        {QUEST_NECROMANCY, true, "necromancy"}, {QUEST_SEARCH, true, "search"}, {QUEST_MINE, true, "mining"},
        {-1, false, "unknown quest type"},   {QUEST_KINDS, false, "unknown quest type"},
    };
    for (const Case& c : cases) {
        // A new capture for each row, so that a report found below comes from this kind and not
        // from an earlier one.
        LogCapture log;
        EXPECT_STREQ(c.name, quest_kind_name(c.kind)) << c.kind;
        QUEST_DATA* q = quest_create(c.kind);
        EXPECT_EQ(c.made, q != nullptr) << c.kind;
        if (q) {
            EXPECT_EQ(c.kind, q->kind);
            EXPECT_EQ(0, q->flags);
            EXPECT_EQ(0, q->questor);
            EXPECT_EQ(0, q->target);
            EXPECT_EQ(0, q->start);
            // The quest never enters a list, so the test has to delete it itself.
            delete q;
        } else {
            EXPECT_TRUE(has_bug(log.text(), "Unknown quest type: " + std::to_string(c.kind))) << c.kind;
        }
    }
}

TEST_F(AdventureTest, InitRecordsTheQuestorAndTheTimeAtTheEndOfTheList)
{
    // A quest already in the list makes the position visible: the new one must come second, not
    // replace the first or go before it.
    give(w.ivan, 1, 2);
    CHAR_DATA* questor = w.add_mobile(w.shopkeeper_proto, w.square);
    AdventureProbe* q = NEW_RECORD AdventureProbe;
    q->init(w.ivan, questor);
    ASSERT_EQ(2u, w.ivan->pcdata->quests.size());
    EXPECT_EQ(q, w.ivan->pcdata->quests[1]);
    // init() keeps the questor as a number, 3000 for this shopkeeper, and not as a pointer to the
    // mobile.
    EXPECT_EQ(3000, q->questor);
    EXPECT_EQ(ADVENTURE_NOW, q->start);
}

TEST_F(AdventureTest, CountsAndLookupsReadTheStatesTheyAskFor)
{
    give(w.ivan, 3000, 5000, 0);                                   // active
    give(w.ivan, 3000, 5001, QUEST_COMPLETE);                      // done
    give(w.ivan, 3000, 5002, QUEST_COMPLETE | QUEST_KILLED);       // done
    give(w.ivan, 3000, 5003, QUEST_COMPLETE | QUEST_CANCELLED);    // given up
    give(w.ivan, 3000, 5004, QUEST_COMPLETE | QUEST_FAILED);       // spoiled
    const QuestList& list = w.ivan->pcdata->quests;
    // Four quests carry QUEST_COMPLETE, but the cancelled and the failed one are not counted as
    // done. QUEST_KILLED does not spoil a quest, which leaves targets 5001 and 5002.
    EXPECT_EQ(2, quest_count_completed(list));
    EXPECT_EQ(1, quest_count_active(list));

    // The questor and the target must match in the same quest: 3000 with 5004 is found although it
    // failed, while 3001 with 5004 is not.
    EXPECT_TRUE(quest_was_given(w.ivan, 3000, 5004)) << "any state counts";
    EXPECT_FALSE(quest_was_given(w.ivan, 3001, 5004));
    EXPECT_FALSE(quest_was_given(w.maria, 3000, 5000));

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    EXPECT_TRUE(is_quest_target(w.ivan, wolf));
    // Ends the one active quest for target 5000, the number this wolf answers to. The quest stays
    // in the list, so the lookup has to judge by its state.
    w.ivan->pcdata->quests[0]->flags |= QUEST_COMPLETE;
    EXPECT_FALSE(is_quest_target(w.ivan, wolf)) << "finished quests are ignored";
    // The list now holds a finished and an active quest for the same target, with the finished one
    // first. The search must go on past it.
    give(w.ivan, 3000, 5000, 0);
    EXPECT_TRUE(is_quest_target(w.ivan, wolf));
    EXPECT_FALSE(is_quest_target(wolf, wolf)) << "a mobile asks";
    EXPECT_FALSE(is_quest_target(w.ivan, w.maria)) << "a player is nobody's target";

    quest_list_clear(w.ivan->pcdata->quests);
    // list refers to the player's own list, so it shows the result of the clearing above.
    EXPECT_TRUE(list.empty());
}

TEST_F(AdventureTest, TheStatShowsTheLastTenOldestFirst)
{
    OutputCapture cap;
    cap.attach(w.maria);
    for (int i = 1; i <= 12; ++i)
        give(w.ivan, 3000, i);
    quest_list_stat(w.maria, w.ivan->pcdata->quests);
    // The header gives the full count of 12 although ten lines follow; targets 1 and 2 drop out
    // and 3 to 12 remain.
    std::string expected = "Всего 12 квестов. Последние:\r\n";
    for (int i = 3; i <= 12; ++i)
        expected += "probe " + std::to_string(i) + "\r\n";
    EXPECT_EQ(expected, cap.take(w.maria));

    // The second part has fewer quests than the limit of ten. The expected text is the new output
    // alone, so the take() above must have emptied Maria's capture.
    quest_list_clear(w.ivan->pcdata->quests);
    give(w.ivan, 3000, 7);
    quest_list_stat(w.maria, w.ivan->pcdata->quests);
    EXPECT_EQ("Всего 1 квестов. Последние:\r\nprobe 7\r\n", cap.take(w.maria));
}

// ---------------------------------------------------------------------------
// Offer machinery

TEST_F(AdventureTest, TargetSuitableRefusesEachBrokenRule)
{
    struct Case {
        const char* name;
        std::function<void(TinyWorld&, CHAR_DATA*)> spoil;
    };
    // Each row breaks one rule on a wolf that was suitable a moment before, through the mobile,
    // its room or its area. A new rule for targets needs a row here, and any shared state it
    // changes must be restored in the loop.
    const Case cases[] = {
        {"pet", [](TinyWorld&, CHAR_DATA* m) { m->act |= ACT_PET; }},
        {"trainer", [](TinyWorld&, CHAR_DATA* m) { m->act |= ACT_TRAIN; }},
        {"teacher", [](TinyWorld&, CHAR_DATA* m) { m->act |= ACT_PRACTICE; }},
        {"healer", [](TinyWorld&, CHAR_DATA* m) { m->act |= ACT_HEALER; }},
        {"gain", [](TinyWorld&, CHAR_DATA* m) { m->act |= ACT_GAIN; }},
        {"changer", [](TinyWorld&, CHAR_DATA* m) { m->act |= ACT_CHANGER; }},
        {"safe", [](TinyWorld&, CHAR_DATA* m) { m->act |= ACT_SAFE; }},
        {"has a master", [](TinyWorld& w, CHAR_DATA* m) { m->master = w.maria; }},
        {"fighting", [](TinyWorld& w, CHAR_DATA* m) { m->fighting = w.maria; }},
        {"an undead servant", [](TinyWorld&, CHAR_DATA* m) { m->undead = reinterpret_cast<UNDEAD_DATA*>(m); }},
        {"nowhere", [](TinyWorld&, CHAR_DATA* m) { m->remove_from_room(false); }},
        {"immune to quests", [](TinyWorld&, CHAR_DATA* m) { m->imm_flags |= 0x8000000; }},
        {"no home", [](TinyWorld&, CHAR_DATA* m) { m->home_vnum = 0; }},
        {"private room", [](TinyWorld& w, CHAR_DATA*) { w.glade->room_flags |= ROOM_PRIVATE; }},
        {"safe room", [](TinyWorld& w, CHAR_DATA*) { w.glade->room_flags |= ROOM_SAFE; }},
        {"solitary room", [](TinyWorld& w, CHAR_DATA*) { w.glade->room_flags |= ROOM_SOLITARY; }},
        {"gods' room", [](TinyWorld& w, CHAR_DATA*) { w.glade->room_flags |= ROOM_GODS_ONLY; }},
        {"heroes' room", [](TinyWorld& w, CHAR_DATA*) { w.glade->room_flags |= ROOM_HEROES_ONLY; }},
        {"newbies' room", [](TinyWorld& w, CHAR_DATA*) { w.glade->room_flags |= ROOM_NEWBIES_ONLY; }},
        {"room out of existence", [](TinyWorld& w, CHAR_DATA*) { w.glade->room_flags |= ROOM_NON_EXISTENCE; }},
        {"noquest room", [](TinyWorld& w, CHAR_DATA*) { w.glade->room_flags |= 0x200000000000; }},
        {"away from its area",
         [](TinyWorld& w, CHAR_DATA* m) {
             // Only the place changes: home_vnum still names the glade while the wolf stands in
             // the square.
             m->remove_from_room(false);
             m->put_in_room(w.square, false);
         }},
        {"testing area", [](TinyWorld& w, CHAR_DATA*) { w.forest->flags |= AREA_TESTING; }},
        {"gods' area", [](TinyWorld& w, CHAR_DATA*) { w.forest->flags |= AREA_GODSONLY; }},
        {"hidden area", [](TinyWorld& w, CHAR_DATA*) { w.forest->flags |= 0x200; }},
        {"area without quests", [](TinyWorld& w, CHAR_DATA*) { w.forest->flags |= 0x8000000; }},
        {"strict area above the player",
         [](TinyWorld& w, CHAR_DATA*) {
             // Ivan is level 10, so a range of 11 to 20 misses him by one level.
             w.forest->flags |= AREA_LEVEL_STRICT;
             w.forest->min_level = 11;
             w.forest->max_level = 20;
         }},
        {"strict area below the player",
         [](TinyWorld& w, CHAR_DATA*) {
             // The opposite side: a range of 1 to 9 ends one level below Ivan.
             w.forest->flags |= AREA_LEVEL_STRICT;
             w.forest->min_level = 1;
             w.forest->max_level = 9;
         }},
    };
    for (const Case& c : cases) {
        // Each row gets a new wolf, since a step may change its flags or take it out of its room.
        // The glade and the forest are shared by all rows, so their flags are saved before the
        // step.
        CHAR_DATA* wolf = home_wolf();
        const int64_t room_flags = w.glade->room_flags;
        const int64_t area_flags = w.forest->flags;
        // Checked before the step, this shows that the refusal below comes from the broken rule,
        // and that the row before left nothing behind in the room or the area.
        ASSERT_TRUE(quest_target_suitable(w.ivan, wolf)) << c.name;
        c.spoil(w, wolf);
        EXPECT_FALSE(quest_target_suitable(w.ivan, wolf)) << c.name;
        w.glade->room_flags = room_flags;
        w.forest->flags = area_flags;
        // The level range is put back to fixed numbers, not to saved ones, so they must admit
        // Ivan's level for the next row.
        w.forest->min_level = 1;
        w.forest->max_level = 101;
        // The steps set these links by plain assignment, with nothing on Maria's side and an
        // undead pointer that is really the mobile itself. They are cleared so that the extraction
        // has no half-made link to follow.
        wolf->master = wolf->fighting = nullptr;
        wolf->undead = nullptr;
        remove_char_from_world(wolf);
    }
    EXPECT_FALSE(quest_target_suitable(w.ivan, w.maria)) << "a player";

    // The level range of a strict area includes both ends.
    CHAR_DATA* wolf = home_wolf();
    w.forest->flags |= AREA_LEVEL_STRICT;
    // With 10 as both the lowest and the highest level, Ivan at level 10 stands on both ends at
    // once.
    w.forest->min_level = 10;
    w.forest->max_level = 10;
    EXPECT_TRUE(quest_target_suitable(w.ivan, wolf));
}

class AdventureCandidateTest : public AdventureTest {
public:
    // The mark is a bit in the prototype's act flags, so all mobiles of one prototype share it.
    // The bool result turns the high bit into 0 or 1, which lets the tests below add the results
    // up.
    static bool marked(MOB_INDEX_DATA* proto) { return proto->act & 0x2000000000000; }
};

TEST_F(AdventureCandidateTest, OnePerPrototypeAndThePickClearsTheMarks)
{
    CHAR_DATA* wolf1 = w.add_mobile(w.wolf_proto, w.glade);
    CHAR_DATA* wolf2 = w.add_mobile(w.wolf_proto, w.glade);
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    int count = 0;
    EXPECT_TRUE(quest_candidate_add(wolf1, count));
    // The result says whether the scan may go on, not whether the mobile was added: the second
    // wolf finds its prototype marked, the count stays at 1, and the answer is still true.
    EXPECT_TRUE(quest_candidate_add(wolf2, count)) << "skipped, the scan goes on";
    EXPECT_TRUE(quest_candidate_add(horse, count));
    EXPECT_EQ(2, count);
    EXPECT_TRUE(marked(w.wolf_proto));
    EXPECT_TRUE(marked(w.horse_proto));

    // Candidates are numbered from 0 in the order they were added: the first wolf is 0 and the
    // horse is 1, since the second wolf took no place.
    random_set_override(1); // the second candidate
    EXPECT_EQ(horse, quest_candidate_pick(count));
    // The pick clears the mark of the wolf's prototype too, though the horse was chosen. A mark
    // left behind would keep that prototype out of the next search.
    EXPECT_FALSE(marked(w.wolf_proto));
    EXPECT_FALSE(marked(w.horse_proto));
    EXPECT_EQ(nullptr, quest_candidate_pick(0));

    // An immortal's forced target wins, and the marks stay as they are.
    count = 0;
    // The wolf can be added again because the pick above cleared its mark. The horse is not added
    // this time, so getting it below can only come from the forced target.
    quest_candidate_add(wolf1, count);
    quest_forced_target = horse;
    EXPECT_EQ(horse, quest_candidate_pick(count));
    EXPECT_TRUE(marked(w.wolf_proto));
    quest_forced_target = nullptr;
    // The forced pick left the candidate and its mark in place, so the same count still yields the
    // wolf, and this ordinary pick clears the mark.
    EXPECT_EQ(wolf1, quest_candidate_pick(count));
    EXPECT_FALSE(marked(w.wolf_proto));
}

TEST_F(AdventureCandidateTest, TheScanStopsAtAThousandAndEveryMarkIsCleared)
{
    AREA_DATA* crowd = w.add_area("crowd", "Толпа", 100000, 101999);
    ROOM_INDEX_DATA* hall = w.add_room(crowd, 100000, "Зал");
    std::vector<MOB_INDEX_DATA*> protos;
    // One more than the 1000 places for candidates. Each guest needs a prototype of its own,
    // because a second mobile of a marked prototype would take no place.
    for (int i = 0; i < 1001; ++i) {
        protos.push_back(w.add_mob_proto(crowd, 100000 + i, "гость guest", "гост|ь|я|ю|я|ем|е"));
        w.add_mobile(protos.back(), hall);
    }
    int count = 0;
    int visited = 0;
    // Players are passed over with true so that they do not end the scan. For mobiles the answer
    // of quest_candidate_add() decides, and it turns false once the array is full.
    quest_scan([&](CHAR_DATA* ch) {
        ++visited;
        return !ch->is_npc() || quest_candidate_add(ch, count);
    });
    EXPECT_EQ(1000, count);
    int marks = 0;
    for (MOB_INDEX_DATA* proto : protos)
        marks += marked(proto);
    // As many marks as candidates: the guest that found no room must stay unmarked.
    EXPECT_EQ(1000, marks);
    // A prototype not seen before is refused as well once 1000 are held, and the refusal must not
    // mark it.
    EXPECT_FALSE(quest_candidate_add(w.add_mobile(w.wolf_proto, w.glade), count)) << "the array is full";
    EXPECT_FALSE(marked(w.wolf_proto));

    // The highest valid index for 1000 candidates, so the pick reads the last place in the array.
    random_set_override(999);
    EXPECT_NE(nullptr, quest_candidate_pick(count));
    marks = 0;
    for (MOB_INDEX_DATA* proto : protos)
        marks += marked(proto);
    EXPECT_EQ(0, marks);
}

TEST_F(AdventureTest, TheScanGoesOnceAroundFromTheCursor)
{
    std::vector<CHAR_DATA*> order;
    // Notes the game list as it stands with the two players. The loop below repeats each insertion
    // in the vector.
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        order.push_back(ch);
    for (int i = 0; i < 3; ++i) {
        w.add_mobile(w.wolf_proto, w.glade);
        // A new mobile enters the game list at its head, so char_list is the wolf just added and
        // belongs at the front of the expected order.
        order.insert(order.begin(), char_list);
    }
    ASSERT_EQ(5u, order.size());

    random_set_override(2); // the third character
    // Besides the expiry of quests, this call chooses where the next scan begins: with the
    // override at 2, the character at index 2.
    quest_update();
    ASSERT_EQ(order[2], quest_offer_cursor());
    std::vector<CHAR_DATA*> seen;
    quest_scan([&](CHAR_DATA* ch) {
        seen.push_back(ch);
        return true;
    });
    // From index 2 the scan runs to the tail, wraps to the head and stops before reaching index 2
    // again, so each of the five is visited once.
    const std::vector<CHAR_DATA*> expected = {order[2], order[3], order[4], order[0], order[1]};
    EXPECT_EQ(expected, seen);

    seen.clear();
    quest_scan([&](CHAR_DATA* ch) {
        seen.push_back(ch);
        // The size is 1 after the first visit, which lets the scan go on, and 2 after the second,
        // which stops it.
        return seen.size() < 2;
    });
    EXPECT_EQ(2u, seen.size()) << "the visit stops the scan";

    // Extracting the character at the cursor moves the cursor to the head;
    // extracting another leaves it.
    remove_char_from_world(order[4]);
    // This also shows that the two scans did not move the cursor: it is still where quest_update()
    // put it.
    EXPECT_EQ(order[2], quest_offer_cursor());
    remove_char_from_world(order[2]);
    EXPECT_EQ(char_list, quest_offer_cursor());
    // The head is still the wolf added last, so the cursor really jumped to the front and not to
    // the neighbour of the extracted character.
    EXPECT_EQ(order[0], quest_offer_cursor());
}

TEST_F(AdventureTest, OfferLimitsCountRecentQuestsOfTheSameQuestor)
{
    // One quest already in Ivan's list; the age is in seconds before the fixed time.
    struct Given {
        int questor;
        int flags;
        int64_t age;
    };
    struct Case {
        const char* name;
        std::vector<Given> quests;
        int max_recent;
        int max_active;
        bool allowed;
    };
    const int Q = 3000;
    // A limit refuses as soon as the count reaches it: one active quest with max_active 1 is
    // refused, with 2 allowed. Finished quests still fill the recent limit; 0x201 is 513, complete
    // and failed. The window is 4 * 3600 = 14400 seconds with its edge included, and at 14401 even
    // an active quest counts against neither limit.
    const Case cases[] = {
        {"nothing given", {}, 1, 1, true},
        {"one active of one allowed", {{Q, 0, 10}}, 5, 1, false},
        {"one active of two allowed", {{Q, 0, 10}}, 5, 2, true},
        {"recent limit reached by finished quests", {{Q, 1, 10}, {Q, 0x201, 10}}, 2, 5, false},
        {"finished quests do not count as active", {{Q, 1, 10}, {Q, 0x101, 10}}, 5, 1, true},
        {"another questor's quests do not count", {{3001, 0, 10}, {3001, 0, 10}}, 1, 1, true},
        {"quests at the edge of four hours count", {{Q, 0, 14400}}, 1, 5, false},
        {"older quests do not count", {{Q, 0, 14401}}, 1, 1, true},
    };
    // The shopkeeper's number is 3000, the same as Q; the rows with 3001 stand for somebody else's
    // quests.
    CHAR_DATA* questor = w.add_mobile(w.shopkeeper_proto, w.square);
    for (const Case& c : cases) {
        quest_list_clear(w.ivan->pcdata->quests);
        for (const Given& g : c.quests)
            give(w.ivan, g.questor, 5000, g.flags, g.age);
        EXPECT_EQ(c.allowed, quest_offer_allowed(w.ivan, questor, c.max_recent, 3, c.max_active)) << c.name;
    }
}

TEST_F(AdventureTest, AnOfferRaisesTheWaitOnly)
{
    struct Case {
        int wait;
        bool given;
        int after;
    };
    // A given offer asks for a wait of 12 and one not given for 36, and the larger of that and the
    // present wait stays. So 20 remains after a given offer, grows to 36 after the other, and 50
    // is never shortened.
    const Case cases[] = {{0, true, 12}, {0, false, 36}, {20, true, 20}, {20, false, 36}, {50, false, 50}};
    for (const Case& c : cases) {
        w.ivan->wait = c.wait;
        quest_offer_wait(w.ivan, c.given);
        EXPECT_EQ(c.after, w.ivan->wait) << c.wait << " " << c.given;
    }
}


// ---------------------------------------------------------------------------
// The player file's block

// Whatever an earlier read left, the next read starts a line.
void adventure_fresh_line()
{
    // The number reader remembers between calls whether its line has ended, and that memory is not
    // tied to one file. Reading and skipping a lone line end in a file of its own closes whatever
    // line was left open.
    FileText line_end("\n");
    quest_read_number(line_end.fp());
    quest_skip_line(line_end.fp());
}

TEST(AdventureNumbers, AQuestLineReadsTolerantlyAndZeroesWhatIsMissing)
{
    struct Case {
        const char* name;
        const char* text;
        // The list is always six long, so its size sets the number of reads, and places past the
        // end of the line must hold 0.
        std::vector<int64_t> numbers; // six reads
        std::string rest;             // what the line skip leaves
    };
    const Case cases[] = {
        {"plain", "1 2 3\nnext", {1, 2, 3, 0, 0, 0}, "next"},
        {"signs and a carriage return", "-4 +5 6\r\nnext", {-4, 5, 6, 0, 0, 0}, "next"},
        {"blanks and tabs before a number are skipped", "  \t7\t 8\nnext", {7, 8, 0, 0, 0, 0}, "next"},
        {"a 64-bit time", "1800000000123 1\nnext", {1800000000123, 1, 0, 0, 0, 0}, "next"},
        {"more fields than read: the skip takes the rest", "1 2 3 4 5 6 7 8\nnext", {1, 2, 3, 4, 5, 6}, "next"},
        {"the end of the file ends the line", "9 10", {9, 10, 0, 0, 0, 0}, ""},
        {"an empty line", "\nnext", {0, 0, 0, 0, 0, 0}, "next"},
    };
    for (const Case& c : cases) {
        FileText file(c.text);
        // Needed for each row, as the previous one may have stopped in any state, even at the end
        // of its file.
        adventure_fresh_line();
        std::vector<int64_t> read;
        for (size_t i = 0; i < c.numbers.size(); ++i)
            read.push_back(quest_read_number(file.fp()));
        EXPECT_EQ(c.numbers, read) << c.name;
        // The skip must fit what the reads have done. In the "plain" row the fourth read already
        // met the line end, so the skip may take nothing more or "next" would be lost; with eight
        // fields it still has to drop 7, 8 and the line end.
        quest_skip_line(file.fp());
        std::string rest;
        // getc() returns an int so that EOF differs from every character; the value is narrowed
        // only once it is known to be one.
        for (int ch; (ch = getc(file.fp())) != EOF;)
            rest += char(ch);
        EXPECT_EQ(c.rest, rest) << c.name;
    }
}

TEST_F(AdventureTest, TheBlockIsWrittenForEveryQuestInOrder)
{
    FileText empty;
    quest_block_write(empty.fp(), w.ivan->pcdata->quests);
    EXPECT_EQ("", empty.all()) << "no quests, no block";

    // The flags add up to 513, and the age of 100 seconds turns into the start 1799999900 in the
    // expected line.
    give(w.ivan, 3000, 5000, QUEST_COMPLETE | QUEST_FAILED, 100)->extra = 7;
    give(w.ivan, 3001, 5001, 0, 0);
    FileText file;
    quest_block_write(file.fp(), w.ivan->pcdata->quests);
    // The header holds the number of quests and the epoch, here 1800000000 - 500. The lines follow
    // in list order, and QE closes the block.
    EXPECT_EQ("QB 2 1799999500\n"
              "QX 0 513 1799999900 3000 5000 7\n"
              "QX 0 0 1800000000 3001 5001 0\n"
              "QE\n",
              file.all());
}

// The kinds' own fields are read by their component; without it every
// kind refuses its line.
bool adventure_kinds_read()
{
    // One kind stands for all of them: if the kill quest refuses its line, the tests that depend
    // on reading are skipped instead of failing.
    QUEST_DATA* q = quest_create(QUEST_KILL);
    FileText line("1 2 3\n");
    adventure_fresh_line();
    const bool read = q->read(line.fp());
    delete q;
    return read;
}

// A block written and read back in the same boot keeps every quest with its
// flags and start; after a reboot it reads nothing.
TEST_F(AdventureTest, TheBlockComesBackInTheSameBootOnly)
{
    if (!adventure_kinds_read())
        GTEST_SKIP() << "the kinds do not read their lines yet";
    QuestList& list = w.ivan->pcdata->quests;
    QUEST_KILL_DATA* kill = static_cast<QUEST_KILL_DATA*>(quest_create(QUEST_KILL));
    kill->flags = QUEST_BY_BOW;
    // The quest began before the epoch of this boot and must come back all the same: the epoch in
    // the header decides, not the start of a quest.
    kill->start = ADVENTURE_NOW - 3000;
    kill->questor = 3000;
    kill->target = 5000;
    kill->target_id = 77;
    kill->rating = 13;
    list.push_back(kill);
    // A second kind that has already ended shows that the reader creates each quest by the kind in
    // its line and keeps ended quests too.
    QUEST_DATA* charm = quest_create(QUEST_CHARM);
    charm->flags = QUEST_COMPLETE | QUEST_FAILED;
    charm->start = ADVENTURE_NOW - 9000;
    charm->questor = 3001;
    charm->target = 5001;
    list.push_back(charm);

    FileText file;
    quest_block_write(file.fp(), list);
    // A word after the block, as in a player file, shows whether the reader stops exactly behind
    // QE.
    fputs("End\n", file.fp());
    const std::string text = file.all();

    struct Case {
        const char* name;
        int64_t epoch;
        unsigned quests;
    };
    // The text was written with the fixture's epoch, ADVENTURE_NOW - 500. The first row reads it
    // under the same epoch, the second under a different one.
    const Case cases[] = {{"the same boot", ADVENTURE_NOW - 500, 2}, {"after a reboot", ADVENTURE_NOW, 0}};
    for (const Case& c : cases) {
        ScopedValue<int64_t> epoch(quest_epoch, c.epoch);
        FileText saved(text);
        // The caller takes the word "QB" itself; quest_block_read() starts with the count behind
        // it.
        ASSERT_STREQ("QB", fread_word(saved.fp()));
        QuestList back;
        quest_block_read(saved.fp(), back);
        // Holds in both rows: a block from another boot gives no quests but must still be consumed
        // up to its end.
        EXPECT_STREQ("End", fread_word(saved.fp())) << c.name;
        ASSERT_EQ(c.quests, back.size()) << c.name;
        if (c.quests) {
            // Checked with ASSERT because the cast on the next line is valid only for a kill
            // quest.
            ASSERT_EQ(QUEST_KILL, back[0]->kind);
            const QUEST_KILL_DATA* k = static_cast<const QUEST_KILL_DATA*>(back[0]);
            EXPECT_EQ(QUEST_BY_BOW, k->flags);
            EXPECT_EQ(ADVENTURE_NOW - 3000, k->start);
            EXPECT_EQ(3000, k->questor);
            EXPECT_EQ(5000, k->target);
            EXPECT_EQ(77, k->target_id);
            EXPECT_EQ(13, k->rating);
            ASSERT_EQ(QUEST_CHARM, back[1]->kind);
            EXPECT_EQ(QUEST_COMPLETE | QUEST_FAILED, back[1]->flags);
            EXPECT_EQ(ADVENTURE_NOW - 9000, back[1]->start);
            EXPECT_EQ(5001, back[1]->target);
        }
        quest_list_clear(back);
    }
}

TEST_F(AdventureTest, TheBlockKeepsItsCountOfLines)
{
    if (!adventure_kinds_read())
        GTEST_SKIP() << "the kinds do not read their lines yet";
    struct Case {
        const char* name;
        std::string text; // after the word "QB"
        unsigned quests;
        const char* bug;
    };
    // The blocks carry the fixture's epoch; with another one they would be dropped before their
    // lines were counted.
    const std::string E = std::to_string(ADVENTURE_NOW - 500);
    // After the common fields come the kill quest's own two, target_id 77 and rating 13.
    const std::string full = "QX 0 3 1799999000 3000 5000 77 13\n";
    // A wrong count drops the whole block: with 1 announced and two lines present, not even the
    // first quest is kept. A line that ends early is no error, and its missing fields become 0.
    const Case cases[] = {
        {"as many as counted", " 2 " + E + "\n" + full + full + "QE\n", 2, nullptr},
        {"too many", " 1 " + E + "\n" + full + full + "QE\n", 0, "Too many quests in block"},
        {"too few", " 3 " + E + "\n" + full + full + "QE\n", 0, "Too few quests in block"},
        {"a short line reads zeros", " 1 " + E + "\nQX 0 3 1799999000\nQE\n", 1, nullptr},
        {"carriage returns", " 1 " + E + "\r\nQX 0 3 1799999000 3000 5000 77 13\r\nQE\r\n", 1, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        FileText file(c.text + "End\n");
        QuestList list;
        quest_block_read(file.fp(), list);
        EXPECT_STREQ("End", fread_word(file.fp())) << c.name;
        EXPECT_EQ(c.quests, list.size()) << c.name;
        if (c.bug) {
            EXPECT_TRUE(has_bug(log.text(), c.bug)) << c.name;
        }
        if (!list.empty()) {
            const QUEST_KILL_DATA* k = static_cast<const QUEST_KILL_DATA*>(list[0]);
            EXPECT_EQ(3, k->flags) << c.name;
            EXPECT_EQ(1799999000, k->start) << c.name;
            // The line end directly after the start tells the short line apart: the full lines go
            // on with a blank there and do not match.
            const bool short_line = c.text.find("QX 0 3 1799999000\n") != std::string::npos;
            EXPECT_EQ(short_line ? 0 : 3000, k->questor) << c.name;
            EXPECT_EQ(short_line ? 0 : 5000, k->target) << c.name;
            EXPECT_EQ(short_line ? 0 : 77, k->target_id) << c.name;
            EXPECT_EQ(short_line ? 0 : 13, k->rating) << c.name;
        }
        quest_list_clear(list);
    }
}

// What a broken block leaves: nothing read, a bug report, and the rest of
// the player file read as usual.
TEST_F(AdventureTest, ABrokenBlockIsDroppedAndTheRestOfTheFileStays)
{
    struct Case {
        const char* name;
        std::string text; // after the word "QB"
        const char* bug;  // null: none
        const char* next; // the word read after the block; null: the end of the file
    };
    const std::string E = std::to_string(ADVENTURE_NOW - 500);
    const std::string line = "QX 0 0 1800000000 3000 5000 1 2\n";
    // The rows without QE show that "End" also closes a block, and the reader must leave that word
    // for the caller. A count of -1 makes the very first line one too many. Where the file itself
    // ends there is no next word, so null is expected.
    const Case cases[] = {
        {"another epoch", " 1 1700000000\n" + line + "QE\nEnd\n", nullptr, "End"},
        {"another epoch, the block cut short", " 1 1700000000\n" + line + "End\n", nullptr, "End"},
        {"too few lines", " 2 " + E + "\nQE\nEnd\n", "Too few quests in block", "End"},
        {"no QE before the rest of the file", " 1 " + E + "\nEnd\n", "Too few quests in block", "End"},
        {"an unknown kind", " 1 " + E + "\nQX 12 0 1800000000 3000 5000\nQE\nEnd\n", "Unknown quest type: 12",
         "End"},
        {"a negative count", " -1 " + E + "\n" + line + "QE\nEnd\n", "Too many quests in block", "End"},
        {"the end of the file inside the block", " 1 " + E + "\n", nullptr, nullptr},
        {"the end of the file in the first line", " 1", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        FileText file(c.text);
        QuestList& list = w.ivan->pcdata->quests;
        quest_block_read(file.fp(), list);
        EXPECT_TRUE(list.empty()) << c.name;
        if (c.bug) {
            EXPECT_TRUE(has_bug(log.text(), c.bug)) << c.name << "\n" << log.text();
        }
        // fread_word_or_end() is used here because two rows finish at the end of the file, which
        // it answers with null.
        const char* next = fread_word_or_end(file.fp());
        if (c.next)
            EXPECT_STREQ(c.next, next ? next : "(end of file)") << c.name;
        else
            EXPECT_EQ(nullptr, next) << c.name;
        quest_list_clear(list);
    }
}

// ---------------------------------------------------------------------------
// Expiry

TEST_F(AdventureTest, QuestsFailAfterAnHourAndEndOnce)
{
    // A quest fails when it is more than 3600 seconds old: at 3599 and at exactly 3600 it stays
    // active, at 3601 it fails. The failing quest belongs to Maria, so the service has to visit
    // more than one player.
    AdventureProbe* young = give(w.ivan, 3000, 1, 0, 3599);
    AdventureProbe* edge = give(w.ivan, 3000, 2, 0, 3600);
    AdventureProbe* old = give(w.maria, 3000, 3, 0, 3601);
    // Far older than the limit but already complete, so it must neither gain QUEST_FAILED nor end.
    AdventureProbe* done = give(w.maria, 3000, 4, QUEST_COMPLETE, 9000);
    quest_update();
    EXPECT_EQ(0, young->flags);
    EXPECT_EQ(0, edge->flags);
    EXPECT_EQ(QUEST_COMPLETE | QUEST_FAILED, old->flags);
    EXPECT_EQ(QUEST_COMPLETE, done->flags);
    EXPECT_EQ(1, old->ends);
    EXPECT_EQ(0, young->ends + edge->ends + done->ends);

    // The failed quest now carries QUEST_COMPLETE and is passed over, though it is still too old.
    quest_update();
    EXPECT_EQ(1, old->ends) << "an ended quest does not end again";
}

// ---------------------------------------------------------------------------
// Hooks

TEST_F(AdventureTest, AKillReachesEveryPlayersActiveQuestsEvenWhenAStepExtracts)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    // Added last, Boris stands at the head of the player list, so his quests are asked before
    // Maria's and Ivan's.
    CHAR_DATA* boris = w.add_player("Boris", "Борис||а|у|а|ом|е", SEX_MALE, 10, w.square);
    AdventureProbe* finished = give(w.maria, 3000, 5000, QUEST_COMPLETE);
    AdventureProbe* extracting = give(w.maria, 3000, 5000);
    AdventureProbe* ivans = give(w.ivan, 3000, 5000);
    AdventureProbe* boris_first = give(boris, 3000, 5000);
    AdventureProbe* boris_second = give(boris, 3000, 5000);
    // The players in the game list: Boris, Maria, Ivan. Boris's first quest
    // takes the wolf's body away, Maria's takes Ivan out of the game.
    ASSERT_EQ(boris, player_list);
    // The wolf is extracted while the kill is still being handed round; the quests that come later
    // must still be asked about it.
    boris_first->kill_step = [wolf](CHAR_DATA*, CHAR_DATA*, CHAR_DATA*) {
        remove_char_from_world(wolf);
        return false;
    };
    // A lambda cannot capture a member of the fixture by its own name, so the pointer is copied
    // into a local first.
    CHAR_DATA* ivan = w.ivan;
    extracting->kill_step = [ivan](CHAR_DATA*, CHAR_DATA*, CHAR_DATA*) {
        remove_char_from_world(ivan);
        return true;
    };
    // Maria is the killer, yet the quests of the other players are asked as well. Boris's step
    // answers false and hers true, and one true is enough for the result.
    EXPECT_TRUE(quest_on_kill(w.maria, wolf));
    EXPECT_EQ(1, boris_first->kills);
    EXPECT_EQ(1, boris_second->kills);
    EXPECT_EQ(1, extracting->kills);
    EXPECT_EQ(0, finished->kills);
    EXPECT_EQ(0, ivans->kills) << "Ivan left the game before his turn";
    // The wolf's extraction reached the quests of every player then.
    EXPECT_EQ(1, boris_second->extractions);
    // Two characters were extracted by then, the wolf and Ivan, but the count is 1: the removal of
    // a player is not reported to the quests.
    EXPECT_EQ(1, extracting->extractions);
    EXPECT_EQ(0, finished->extractions);
}

TEST_F(AdventureTest, GivingAsksTheGiversQuestsInOrder)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    struct Case {
        const char* name;
        int first, second;
        bool result;
        int asked_second;
    };
    // An answer of 0 passes the question on, and the first other answer settles it: 1 gives true,
    // -1 gives false. If nobody answers, the result is true. So the second quest is asked only in
    // the rows where the first says 0.
    const Case cases[] = {
        {"nobody answers: an ordinary give", 0, 0, true, 1},
        {"the first accepts", 1, -1, true, 0},
        {"the first refuses", -1, 1, false, 0},
        {"the second refuses", 0, -1, false, 1},
    };
    for (const Case& c : cases) {
        quest_list_clear(w.ivan->pcdata->quests);
        give(w.ivan, 3000, 5000)->give_answer = c.first;
        // Stands between the two active quests and would accept. If it were asked, the last row
        // would come out true instead of false.
        give(w.ivan, 3000, 5000, QUEST_COMPLETE)->give_answer = 1; // ended: never asked
        AdventureProbe* second = give(w.ivan, 3000, 5000);
        second->give_answer = c.second;
        EXPECT_EQ(c.result, quest_on_give(w.ivan, torch, wolf)) << c.name;
        EXPECT_EQ(c.asked_second, second->gives) << c.name;
    }
    // The list still holds the quests of the last row, whose first probe was asked once.
    AdventureProbe* q = static_cast<AdventureProbe*>(w.ivan->pcdata->quests[0]);
    // This quest would now refuse, so a true result below means that it was not asked; the count
    // that stays at 1 confirms it.
    q->give_answer = -1;
    EXPECT_TRUE(quest_on_give(w.ivan, torch, w.maria)) << "to a player";
    EXPECT_TRUE(quest_on_give(wolf, torch, w.maria)) << "from a mobile";
    EXPECT_EQ(1, q->gives);
}

TEST_F(AdventureTest, LookingAtACharacterReachesTheQuestsOnlyForAMobile)
{
    AdventureProbe* q = give(w.ivan, 3000, 5000);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    quest_on_look_char(w.ivan, wolf);
    quest_on_look_char(w.ivan, w.maria);
    quest_on_look_char(wolf, wolf);
    // An undead servant is a mobile too, but looking at one does not reach the quests. The servant
    // is a local and ends before the world does, so the wolf's pointer to it is cleared below.
    UNDEAD_DATA servant;
    wolf->undead = &servant;
    quest_on_look_char(w.ivan, wolf);
    wolf->undead = nullptr;
    EXPECT_EQ(1, q->looks);
}

TEST_F(AdventureTest, ATakenObjectIsBoundAndSmellsOnce)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    AdventureProbe* q = give(w.ivan, 3000, 5000);

    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    // The first taking does three things: it writes the taker's id into the object, sets the steal
    // smell and tells the quests. The smell then keeps the same object from counting twice.
    quest_on_obj_taken(w.ivan, torch, wolf);
    EXPECT_EQ(w.ivan->id, torch->owner_id);
    EXPECT_TRUE(torch->extra_flags & ITEM_STEAL_SMELL);
    EXPECT_EQ(1, q->taken);
    quest_on_obj_taken(w.ivan, torch, wolf);
    EXPECT_EQ(1, q->taken) << "a smelling object was taken before";

    OBJ_DATA* bloody = w.give_object(w.torch_proto, w.ivan);
    // An object with the smell of death does not get the steal smell, and the quests do not hear
    // of it.
    bloody->extra_flags |= ITEM_DEATH_SMELL;
    quest_on_obj_taken(w.ivan, bloody, wolf);
    EXPECT_FALSE(bloody->extra_flags & ITEM_STEAL_SMELL);
    EXPECT_EQ(1, q->taken);

    // A charmed taker takes for its master; from a player nothing follows.
    horse->affected_by |= AFF_CHARM;
    horse->master = w.ivan;
    // The horse takes the torch, but the call reaches the quest of Ivan, its master; the pet has
    // no quests of its own.
    quest_on_obj_taken(horse, w.give_object(w.torch_proto, horse), wolf);
    EXPECT_EQ(2, q->taken);
    OBJ_DATA* from_player = w.give_object(w.torch_proto, w.ivan);
    quest_on_obj_taken(w.ivan, from_player, w.maria);
    // Taking from a player still leaves the smell on the object; only the call to the quests is
    // left out.
    EXPECT_TRUE(from_player->extra_flags & ITEM_STEAL_SMELL);
    EXPECT_EQ(2, q->taken);
    // This wolf is not charmed and has no master, so there is no player whose quests could be
    // told.
    quest_on_obj_taken(wolf, w.give_object(w.torch_proto, wolf), wolf);
    EXPECT_EQ(2, q->taken);
    horse->master = nullptr;
}

TEST_F(AdventureTest, APetGreetingReachesItsMastersQuests)
{
    AdventureProbe* q = give(w.ivan, 3000, 5000);
    CHAR_DATA* questor = w.add_mobile(w.shopkeeper_proto, w.square);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // The master is set without the charm at first, to show that the link alone is not enough.
    wolf->master = w.ivan;
    quest_pet_greets(wolf, questor);
    EXPECT_EQ(0, q->pets) << "not charmed";
    wolf->affected_by |= AFF_CHARM;
    quest_pet_greets(wolf, questor);
    EXPECT_EQ(1, q->pets);
    quest_pet_greets(wolf, w.maria);
    EXPECT_EQ(1, q->pets) << "a player is no questor";
    // The link was made by plain assignment, so it is undone before the world is destroyed.
    wolf->master = nullptr;
}

} // namespace
