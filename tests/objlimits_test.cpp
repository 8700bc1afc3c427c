/*
 * Checks how the limit table caps the number of copies of a limited prototype and ties each copy
 * to an owner, a deadline and a line in limits.xml. Every test runs on a small world, a fixed
 * clock and the one shared LimitTable, so the fixture resets the table before each test and
 * restores mode and clock after it. The mode decides what making or destroying an object means: in
 * play the limit is enforced and destruction frees the place, on quit the entry stays behind, and
 * on load an object has to match a waiting entry. Time passes only when a test moves current_time,
 * and expired entries go when update() is called.
 */
#include "objlimits.h"

#include "character.h"
#include "comm.h"
#include "db.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "paths.h"
#include "save.h"
#include "services.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int64_t LIMITS_NOW = 1700000000;
constexpr int64_t DAY_SECONDS = 86400;

fs::path limits_path()
{
    return scratch_directory() / "data" / "limits.xml";
}

// The clock stands at LIMITS_NOW, the table is empty and in play.
class LimitsTest : public testing::Test {
protected:
    // The initializer reads the real clock before the body overwrites it, so the destructor can
    // put it back.
    LimitsTest() : saved_time_(current_time)
    {
        current_time = LIMITS_NOW;
        // The file must be gone before load(): a missing file gives an empty table, while a
        // leftover one would bring in entries from an earlier test.
        fs::remove(limits_path());
        table.load();
        table.set_mode(LIMIT_MODE_PLAY);
        ring_proto = w.add_obj_proto(w.city, 3030, ITEM_TREASURE, "кольцо ring", "кольц|о|а|у|о|ом|е");
        // Ten places leave room for several rings at once, unlike the sword, whose limit of 1 is
        // used where a refusal or a full count matters.
        ring_proto->limit = 10;
    }
    ~LimitsTest() override
    {
        // The table is a singleton and outlives the fixture, so a mode left behind would change
        // how the next test's objects are handled.
        table.set_mode(LIMIT_MODE_PLAY);
        current_time = saved_time_;
    }

    // Returns a pointer into the table's own list, or nullptr when no entry holds the object.
    // Tests look the entry up again after each change instead of trusting an older pointer.
    const LimitEntry* entry_of(const OBJ_DATA* obj) const
    {
        for (const LimitEntry& entry : table.entries())
            if (entry.obj == obj)
                return &entry;
        return nullptr;
    }

    // Takes the object out of the world as a player leaving with it does:
    // its entry stays for the next login.
    void leave_with(OBJ_DATA* obj)
    {
        // Quit mode is what makes the entry stay: the same destroy_object() call in play mode
        // removes the entry and lowers the prototype's count.
        LimitModeScope quitting(LIMIT_MODE_QUIT);
        destroy_object(obj);
    }

    int64_t saved_time_;
    LimitTable& table = LimitTable::instance();
    TinyWorld w;
    OBJ_INDEX_DATA* ring_proto;
};

TEST_F(LimitsTest, AnObjectBeyondTheLimitIsDestroyedAtOnce)
{
    OBJ_DATA* first = w.give_object(w.sword_proto, w.ivan); // limit 1
    ASSERT_NE(first, nullptr);
    // The count is already 1 of 1, so creation yields nullptr, and the refusal must leave the
    // first sword, its entry and the count untouched.
    EXPECT_EQ(create_object(w.sword_proto, -1, false), nullptr);
    EXPECT_TRUE(first->valid);
    EXPECT_EQ(w.sword_proto->count, 1);
    ASSERT_EQ(table.entries().size(), 1u);
    EXPECT_EQ(table.entries()[0].obj, first);

    // Once it is gone another may be made.
    destroy_object(first);
    EXPECT_EQ(w.sword_proto->count, 0);
    EXPECT_TRUE(table.entries().empty());
    EXPECT_NE(create_object(w.sword_proto, -1, false), nullptr);

    // Unlimited prototypes are only counted.
    OBJ_DATA* torch = create_object(w.torch_proto, -1, false);
    create_object(w.torch_proto, -1, false);
    EXPECT_EQ(w.torch_proto->count, 2);
    destroy_object(torch);
    EXPECT_EQ(w.torch_proto->count, 1);
    // The one entry belongs to the second sword, which has no owner yet; the torches never get
    // entries.
    EXPECT_EQ(table.entries().size(), 1u);
}

TEST_F(LimitsTest, TheDeadlineStartsWhenTheOwnerLetsGoAndKeepsThroughHands)
{
    OBJ_DATA* sword = w.give_object(w.sword_proto, w.ivan);
    const LimitEntry* entry = entry_of(sword);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->owner, "Иван");
    EXPECT_EQ(entry->owner_id, w.ivan->id);
    // Zero means that no deadline is running while the first owner still holds the object.
    EXPECT_EQ(entry->deadline, 0);
    // No save() is called here: giving the object to a player is enough to get the owner into the
    // file.
    EXPECT_NE(read_file(limits_path()).find("Иван"), std::string::npos);

    sword->into_room(w.square); // dropped
    entry = entry_of(sword);
    EXPECT_EQ(entry->owner, "");
    EXPECT_EQ(entry->owner_id, 0u);
    EXPECT_EQ(entry->deadline, LIMITS_NOW + 2 * DAY_SECONDS);
    // Nobody's objects are not kept in the file.
    EXPECT_EQ(read_file(limits_path()).find("Иван"), std::string::npos);

    // The hour between drop and pickup shows that the new owner inherits the old deadline. Had the
    // pickup restarted it, it would be 3600 seconds later.
    current_time = LIMITS_NOW + 3600;
    sword->into_inventory(w.maria); // picked up
    entry = entry_of(sword);
    EXPECT_EQ(entry->owner, "Мария");
    EXPECT_EQ(entry->deadline, LIMITS_NOW + 2 * DAY_SECONDS);

    // The deadline itself still belongs to the allowed time: at exactly two days update() keeps
    // the sword, and one second later it takes it.
    current_time = LIMITS_NOW + 2 * DAY_SECONDS;
    table.update();
    EXPECT_TRUE(sword->valid);

    current_time = LIMITS_NOW + 2 * DAY_SECONDS + 1;
    LogCapture log;
    table.update();
    EXPECT_FALSE(sword->valid);
    EXPECT_EQ(w.maria->carrying, nullptr);
    EXPECT_TRUE(table.entries().empty());
    EXPECT_EQ(w.sword_proto->count, 0);
    EXPECT_NE(log.text().find("LIMITS: limit 3014 was extracted from char Мария because of time"), std::string::npos);
}

TEST_F(LimitsTest, AnOfflineOwnersExpiredEntryGoesAndTheFileForgetsIt)
{
    // Three entries cover three outcomes: a limited prototype with a deadline ten seconds past, a
    // vnum with no prototype, and a prototype without a limit.
    write_file(limits_path(), "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n"
                              "<limits>\n"
                              "  <limit vnum=\"3014\"><char id=\"77\">Пётр</char><adrenalin>" +
                                  std::to_string(LIMITS_NOW - 10) +
                                  "</adrenalin></limit>\n"
                                  "  <limit vnum=\"3099\"><char id=\"78\">Некто</char><adrenalin>0</adrenalin></limit>\n"
                                  "  <limit vnum=\"3013\"><char id=\"79\">Фома</char><adrenalin>0</adrenalin></limit>\n"
                                  "</limits>\n");
    LogCapture log;
    table.load();
    EXPECT_NE(log.text().find("LIMITS: limit 3099 not found"), std::string::npos);
    // 3013 is not limited (any more): no entry.
    ASSERT_EQ(table.entries().size(), 1u);
    const LimitEntry& entry = table.entries()[0];
    // The owner is away, so the entry has no object. It is kept even though its deadline has
    // passed, since load() does not expire anything.
    EXPECT_EQ(entry.obj, nullptr);
    EXPECT_EQ(entry.owner, "Пётр");
    EXPECT_EQ(entry.owner_id, 77u);
    EXPECT_EQ(entry.deadline, LIMITS_NOW - 10);
    // Loading the entry raises the count although no sword exists in the world, so an absent
    // owner's object still takes up its place.
    EXPECT_EQ(w.sword_proto->count, 1);
    EXPECT_EQ(w.torch_proto->count, 0);

    table.update();
    EXPECT_TRUE(table.entries().empty());
    EXPECT_EQ(w.sword_proto->count, 0);
    EXPECT_NE(log.text().find("LIMITS: limit 3014 was extracted from char Пётр because of time"), std::string::npos);
    // A restart must not bring the entry back.
    table.load();
    EXPECT_TRUE(table.entries().empty());
}

TEST_F(LimitsTest, TheFileKeepsOwnersInWindows1251AndReadsBackTheSame)
{
    OBJ_DATA* sword = w.give_object(w.sword_proto, w.ivan);
    OBJ_DATA* ring = w.give_object(ring_proto, w.maria);
    w.give_object(ring_proto, w.ivan)->into_room(w.square); // nobody's: not written
    // renew() adds three days to the clock, so starting three days short gives a deadline of
    // exactly 5000000000, above the unsigned 32-bit maximum of 4294967295.
    current_time = 5000000000 - 3 * DAY_SECONDS;                    // a deadline past 32 bits
    table.renew(w.ivan, sword);
    current_time = LIMITS_NOW;
    leave_with(sword);
    leave_with(ring);

    const std::string text = read_file(limits_path());
    EXPECT_NE(text.find("encoding=\"Windows-1251\""), std::string::npos) << text;
    EXPECT_NE(text.find("<char id=\"" + std::to_string(w.maria->id) + "\">Мария</char>"), std::string::npos) << text;
    EXPECT_NE(text.find("<adrenalin>5000000000</adrenalin>"), std::string::npos) << text;

    struct Owned {
        std::string owner;
        unsigned id;
        int vnum;
        int64_t deadline;
        bool operator==(const Owned&) const = default;
    };
    // Copies the owned entries into plain values, because load() replaces the table's contents and
    // the list from before must survive for comparison. Ownerless entries are skipped.
    auto owned = [this] {
        std::vector<Owned> list;
        for (const LimitEntry& entry : table.entries())
            if (entry.owner.length())
                list.push_back({entry.owner.c_str(), entry.owner_id, entry.vnum, entry.deadline});
        return list;
    };
    const std::vector<Owned> before = owned();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0], (Owned{"Иван", w.ivan->id, 3014, 5000000000}));

    // load() adds one to the count for each entry it accepts, so the counts are first set to what
    // the world alone holds. The sword goes from 0 to 1 and the ring from 1 to 2; without the
    // reset the sword would be counted twice.
    w.sword_proto->count = 0;
    ring_proto->count = 1; // the ring on the floor
    table.load();
    EXPECT_EQ(owned(), before);
    // The floor ring's entry was not in the file, so it is gone after loading, though the ring
    // itself is still counted.
    EXPECT_EQ(table.entries().size(), 2u);
    EXPECT_EQ(w.sword_proto->count, 1);
    EXPECT_EQ(ring_proto->count, 2);
}

TEST_F(LimitsTest, APlayerAttackShortensTheDeadlinesOfWhatHeCarries)
{
    struct Case {
        int carried;
        int64_t days;
    };
    // The time left is seven days less one for each limited object carried, but at least one day:
    // 3 rings give 7 - 3 = 4, and 8 rings give 1 rather than -1.
    const Case cases[] = {{1, 6}, {3, 4}, {5, 2}, {6, 1}, {8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carried);
        std::vector<OBJ_DATA*> rings;
        for (int i = 0; i < c.carried; ++i)
            rings.push_back(w.give_object(ring_proto, w.ivan));
        w.ivan->start_adrenaline(w.maria);
        for (OBJ_DATA* ring : rings) {
            EXPECT_EQ(entry_of(ring)->deadline, LIMITS_NOW + c.days * DAY_SECONDS);
            // Each case must start with no rings. Left in place, the first three cases would hold
            // 1 + 3 + 5 = 9, and the six of the fourth would pass the limit of 10.
            destroy_object(ring);
        }
    }

    // Not in a free-kill room.
    OBJ_DATA* ring = w.give_object(ring_proto, w.ivan);
    w.square->room_flags |= ROOM_FREE_KILL;
    w.ivan->start_adrenaline(w.maria);
    // The fresh ring's deadline was 0 before the attack and has to stay so.
    EXPECT_EQ(entry_of(ring)->deadline, 0);
}

TEST_F(LimitsTest, ALoadingPlayerTakesBackOnlyWhatTheTableKnows)
{
    OBJ_DATA* sword = w.give_object(w.sword_proto, w.ivan);
    OBJ_DATA* ring = w.give_object(ring_proto, w.maria);
    leave_with(sword);
    leave_with(ring);
    ASSERT_EQ(table.entries().size(), 2u);
    EXPECT_EQ(w.sword_proto->count, 1);

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    LogCapture log;
    {
        LimitModeScope loading(LIMIT_MODE_LOAD);
        // The count is already at the limit of 1, yet this works because the sword takes over
        // Ivan's waiting entry instead of a new place.
        OBJ_DATA* back = w.give_object(w.sword_proto, w.ivan);
        EXPECT_TRUE(back->valid);
        EXPECT_EQ(entry_of(back)->owner, "Иван");
        // Maria's ring is not Ivan's.
        OBJ_DATA* unknown = w.give_object(ring_proto, w.ivan);
        // A refusal while loading differs from one in play: the caller still gets a pointer, but
        // the object is no longer valid.
        EXPECT_FALSE(unknown->valid);
        // A mobile's ring survives without a matching entry, and the log records it.
        OBJ_DATA* pets = w.give_object(ring_proto, wolf);
        EXPECT_TRUE(pets->valid);
    }
    EXPECT_NE(log.text().find("LIMITS: loading limit to npc on player enter"), std::string::npos);
    EXPECT_EQ(w.sword_proto->count, 1);
    // This is Maria's waiting ring. Neither Ivan's refused ring nor the wolf's adds to the count.
    EXPECT_EQ(ring_proto->count, 1);
    EXPECT_EQ(table.mode(), LIMIT_MODE_PLAY);

    {
        LimitModeScope quitting(LIMIT_MODE_QUIT);
        EXPECT_EQ(create_object(w.torch_proto, -1, false)->prototype, w.torch_proto);
        // Creating a limited object on quit succeeds but is logged, whereas the torch, being
        // unlimited, is made as usual.
        EXPECT_NE(create_object(ring_proto, -1, false), nullptr);
    }
    EXPECT_NE(log.text().find("LIMITS: limit created on player quit"), std::string::npos);
}

// The boot's scan of the player folder gives owners the objects the table
// lacks, and only those: a second scan adds nothing.
TEST_F(LimitsTest, TheFullScanRebuildsMissingEntriesOnce)
{
    OBJ_DATA* known = w.give_object(w.sword_proto, w.ivan);
    leave_with(known);
    ASSERT_EQ(table.entries().size(), 1u);

    full_scan_in_progress = true;
    // In the first pass the sword finds its waiting entry and the ring gets a new one; in the
    // second both find theirs, so entries and counts stay the same.
    for (int scan = 0; scan < 2; scan++) {
        LimitModeScope loading(LIMIT_MODE_LOAD);
        OBJ_DATA* sword = w.give_object(w.sword_proto, w.ivan);
        OBJ_DATA* ring = w.give_object(ring_proto, w.ivan);
        EXPECT_TRUE(sword->valid && ring->valid);
        // Switches from loading to quitting within the same pass, so that destroying the objects
        // leaves their entries for the next one. The scopes end in reverse order, which brings
        // back load mode and then play mode.
        LimitModeScope quitting(LIMIT_MODE_QUIT);
        destroy_object(sword);
        destroy_object(ring);
    }
    full_scan_in_progress = false;
    EXPECT_EQ(table.entries().size(), 2u);
    EXPECT_EQ(w.sword_proto->count, 1);
    EXPECT_EQ(ring_proto->count, 1);
}

TEST_F(LimitsTest, AFileThatCannotBeReadKeepsThePlayersObjectsAndStaysForRepair)
{
    // The text breaks off inside an element, so it cannot be parsed as XML.
    const std::string broken = "<limits><limit vnum=\"3014\"><char id=\"5\">Пётр";
    write_file(limits_path(), broken);
    LogCapture log;
    table.load();
    EXPECT_TRUE(table.file_unreadable());
    EXPECT_NE(log.text().find("limits.xml cannot be read"), std::string::npos) << log.text();
    {
        LimitModeScope loading(LIMIT_MODE_LOAD);
        // With the file unreadable, a missing entry proves nothing about the owner, so the sword
        // is kept and given a new entry. After a normal load the same object would be destroyed.
        OBJ_DATA* sword = w.give_object(w.sword_proto, w.ivan);
        EXPECT_TRUE(sword->valid);
        EXPECT_EQ(entry_of(sword)->owner, "Иван");
    }
    EXPECT_EQ(w.sword_proto->count, 1);
    // Saving is refused while the file is unreadable, since writing the table would overwrite the
    // only record of the other owners.
    EXPECT_FALSE(table.save());
    EXPECT_EQ(read_file(limits_path()), broken);

    // A missing file is an empty table, not an unreadable one.
    fs::remove(limits_path());
    table.load();
    EXPECT_FALSE(table.file_unreadable());
}

TEST_F(LimitsTest, TheListShowsCountsOwnersAndShortfallsInRed)
{
    w.give_object(w.sword_proto, w.ivan); // 1 of 1 owned
    w.give_object(ring_proto, w.maria);   // 1 of 10 owned
    w.give_object(ring_proto, w.ivan)->into_room(w.square);
    CHAR_DATA admin; // a mobile: colour on
    OutputCapture output;
    output.attach(&admin);
    LogCapture log;
    table.show(&admin);
    const std::string text = output.take(&admin);
    const std::string white = "\x1b[0;37m", red = "\x1b[1;31m";
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the output begins with the header.
    EXPECT_EQ(text.rfind("   vnum |              name                 | cur/max |    игроки-владельцы\r\n"
                         " -------+-----------------------------------+---------+--------------------------\r\n",
                         0),
              0u)
        << text;
    // The name is padded to 35 columns: 3 letters and 32 spaces here, 6 letters and 29 spaces for
    // the ring below.
    EXPECT_NE(text.find("   3014 |меч" + std::string(32, ' ') + "|  " + white + " 1" + white + "/" + white +
                        "   1" + white + "| Иван "),
              std::string::npos)
        << text;
    // The current number is 2 because the ring on the floor counts too, while the owners' column
    // names only Maria.
    EXPECT_NE(text.find("   3030 |кольцо" + std::string(29, ' ') + "|  " + red + " 2" + white + "/" + red + "  10" +
                        white + "| Мария "),
              std::string::npos)
        << text;
    EXPECT_EQ(log.text().find("in array for"), std::string::npos);
}

TEST_F(LimitsTest, RenewAnswers)
{
    OBJ_DATA* sword = w.give_object(w.sword_proto, w.ivan);
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    OBJ_DATA* stray = nullptr;
    {
        LimitModeScope quitting(LIMIT_MODE_QUIT); // made without an entry
        stray = create_object(ring_proto, -1, false);
    }
    struct Case {
        const char* name;
        OBJ_DATA* obj;
        const char* answer;
    };
    // The stray ring has a limited prototype but no entry, so it gets a different answer from the
    // torch, whose prototype has no limit.
    const Case cases[] = {
        {"nothing", nullptr, "Какую вещь обновить?\r\n"},
        {"unlimited", torch, "Эта вещь не лимит.\r\n"},
        {"unknown", stray, "Вещь не найдена в списке лимитных.\r\n"},
        {"limited", sword, "Ok.\r\n"},
    };
    OutputCapture output;
    output.attach(w.ivan);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.renew(w.ivan, c.obj);
        EXPECT_EQ(output.take(w.ivan), c.answer);
    }
    // Renewing sets three days from now even though the sword had no deadline running before.
    EXPECT_EQ(entry_of(sword)->deadline, LIMITS_NOW + 3 * DAY_SECONDS);
}

TEST_F(LimitsTest, ExpiringAllTakesEveryOwnedObjectAtTheNextUpdate)
{
    OBJ_DATA* sword = w.give_object(w.sword_proto, w.ivan);
    OBJ_DATA* ring = w.give_object(ring_proto, w.maria);
    leave_with(ring);
    OBJ_DATA* floor = w.add_object(ring_proto, w.square);
    table.expire_all();
    // The update removes Ivan's sword from the world and also Maria's waiting entry, which has no
    // object. That lowers the ring count from 2 to the 1 on the floor.
    table.update();
    EXPECT_FALSE(sword->valid);
    EXPECT_TRUE(floor->valid); // nobody's
    ASSERT_EQ(table.entries().size(), 1u);
    EXPECT_EQ(table.entries()[0].obj, floor);
    EXPECT_EQ(ring_proto->count, 1);
}

// The whole way of a limited object with its owner: saved with him, kept
// while he is away, given back at his login, and never a second time.
TEST_F(LimitsTest, AnOwnersLimitedObjectWaitsForHimAndComesBackOnce)
{
    const fs::path players = scratch_directory() / "player";
    fs::create_directories(players);
    SavingScope saving(true);

    w.ivan->pcdata->pk_group = 2; // may keep limited objects
    w.sword_proto->wear_flags |= ITEM_TAKE;
    w.give_object(w.sword_proto, w.ivan);
    ASSERT_TRUE(w.ivan->save());
    // The id is copied now because w.ivan is about to be removed from the world and is not read
    // again.
    const unsigned id = w.ivan->id;
    {
        LimitModeScope quitting(LIMIT_MODE_QUIT);
        remove_char_from_world(w.ivan);
    }
    ASSERT_EQ(table.entries().size(), 1u);
    EXPECT_EQ(table.entries()[0].obj, nullptr);
    EXPECT_EQ(table.entries()[0].owner_id, id);
    EXPECT_EQ(w.sword_proto->count, 1);

    // The helper sets no limit mode itself; the check after the first load confirms that the table
    // is back in play mode.
    auto load = [](const char* name) {
        CHAR_DATA* ch = create_player_char(name, nullptr);
        EXPECT_EQ(load_char_obj(ch, 1, mud.path[PATH_PLAYER_DIR], false), 3);
        return ch;
    };
    CHAR_DATA* back = load("Ivan");
    EXPECT_EQ(table.mode(), LIMIT_MODE_PLAY);
    ASSERT_NE(back->carrying, nullptr);
    EXPECT_TRUE(back->carrying->valid);
    // The waiting entry is filled with the loaded object rather than a second entry being added.
    EXPECT_EQ(table.entries()[0].obj, back->carrying);

    // Read a second time, the file finds the entry taken.
    CHAR_DATA* copy = load("Ivan");
    // The same saved sword is refused this time, since its single entry already points to the
    // first copy's object.
    EXPECT_EQ(copy->carrying, nullptr);
    EXPECT_EQ(w.sword_proto->count, 1);
    EXPECT_EQ(table.entries().size(), 1u);

    {
        LimitModeScope quitting(LIMIT_MODE_QUIT);
        char_pool().discard(back);
        char_pool().discard(copy);
    }
    // Removes the saved player so that later tests do not find his file.
    fs::remove_all(players);
}

} // namespace
