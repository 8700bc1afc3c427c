// Script variables: lookup and expiry on a fake clock, the "#VARS" block of
// player and object files, variables.xml, the store's gates at extraction
// and room destruction, and the listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "comm.h"
#include "db.h"
#include "fread.h"
#include "mem.h"
#include "movement.h"
#include "paths.h"
#include "script_vars.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "std/scoped_value.h"
#include "support/scratch_file.h"
#include "support/tiny_world.h"

namespace fs = std::filesystem;

namespace {

// Checks script variables by exact value, from a single list up to the shared store. The list
// tests hold the clock at a fixed second, so a duration turns into one known expiry, and they pass
// the "#VARS" block through a write and a read. The store tests save and load the variables file
// in the mud's data directory. The last of them follows variables from a removed mobile or a
// deleted room into the shared store, and for a mobile back out through RestoreMob. That store
// outlives a test, so the fixture empties it afterwards.
constexpr int64_t SCRIPT_VARS_NOW = 1'700'000'000;
// Greater than 2147483647, so a value or expiry squeezed through a 32-bit integer on its way would
// come back changed. A ScriptValue made from this long long has type TIME, while one made from a
// plain int has type INT.
constexpr long long BEYOND_31_BITS = 5'000'000'123LL;

class ScriptVarListTest : public ::testing::Test {
protected:
    // Declared before the list, so the clock is already set when the list is built. Tests move
    // time on by assigning current_time directly.
    ScopedValue<int64_t> clock_{current_time, SCRIPT_VARS_NOW};
    ScriptVarList list;

    // The list written as a "#VARS" block.
    std::string written() const
    {
        FileText file;
        list.Write(file.fp());
        return file.all();
    }
    // The block read back into a fresh list.
    static ScriptVarList read(const std::string& block)
    {
        FileText file(block);
        // Read expects the header word to be consumed already, though Write puts it out itself.
        // This is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        EXPECT_STREQ(fread_word(file.fp()), "#VARS");
        ScriptVarList read;
        read.Read(file.fp());
        return read;
    }
};

TEST_F(ScriptVarListTest, AVariableForAnHourIsGoneWhenTheHourHasPassedEvenBeforeThePurge)
{
    list.SetForDuration("x", ScriptValue(5), "1 hour");
    EXPECT_EQ(list.vars[0].expiry, SCRIPT_VARS_NOW + 3600);
    // The last second of life: a variable is live while the clock is below its expiry, and gone
    // once the two are equal.
    current_time = SCRIPT_VARS_NOW + 3599;
    EXPECT_EQ(list.Get("x", SVT_INT).IsTrue(), 5);
    current_time = SCRIPT_VARS_NOW + 3600;
    // The requested type shapes the answer for an expired variable just as for a missing one: an
    // INT lookup yields INT 0, not an undefined value.
    const ScriptValue gone = list.Get("x", SVT_INT);
    EXPECT_EQ(gone.GetType(), SVT_INT);
    EXPECT_EQ(gone.IsTrue(), 0);
    EXPECT_EQ(list.Find("x", 0), -1);
    ASSERT_EQ(list.vars.size(), 1u) << "still there until purged";

    // Setting it again makes a new one; the purge takes only the dead one.
    list.SetForDuration("x", ScriptValue(7), "");
    // The list now holds the dead "x" and a live one, because setting a name whose variable has
    // expired does not revive the old entry.
    list.PurgeExpired();
    ASSERT_EQ(list.vars.size(), 1u);
    EXPECT_EQ(list.Get("x", SVT_INT).IsTrue(), 7);
    // An expiry of -1 means no time limit; an empty duration gives it.
    EXPECT_EQ(list.vars[0].expiry, -1);
}

TEST_F(ScriptVarListTest, OneNameMayHoldOneVariableOfEachType)
{
    list.SetForDuration("x", ScriptValue(5), "");
    list.SetForDuration("x", ScriptValue("пять"), "");
    // Name and type together identify a variable. This replaces both the value and the expiry of
    // the first entry in place, so what had no limit now ends at 1700000000 + 172800, and the
    // STRING is untouched.
    list.SetForDuration("x", ScriptValue(6), "2 days");
    ASSERT_EQ(list.vars.size(), 2u) << "the INT was set again, not added";
    EXPECT_EQ(list.Get("x", SVT_INT).IsTrue(), 6);
    EXPECT_EQ(list.vars[0].expiry, SCRIPT_VARS_NOW + 2 * 86400);
    EXPECT_STREQ(list.Get("x", SVT_STRING).GetString(), "пять");
    EXPECT_EQ(list.Get("x", 0).GetType(), SVT_INT) << "any type: the first";
    // Type 0 matches any type, but the deletion stops at the first match: the INT goes and the
    // STRING of the same name stays.
    list.Delete("x", 0);
    EXPECT_EQ(list.Find("x", SVT_INT), -1);
    EXPECT_STREQ(list.Get("x", SVT_STRING).GetString(), "пять");
    // Deleting a name that is not there changes nothing.
    list.Delete("y", 0);
    EXPECT_EQ(list.vars.size(), 1u);
}

TEST_F(ScriptVarListTest, LookupsByType)
{
    list.SetForDuration("t", ScriptValue(BEYOND_31_BITS), "");
    list.SetForDuration("s", ScriptValue(""), "");
    // Here type is what the lookup asks for and got_type what it returns. They differ where a TIME
    // satisfies an INT request, where a missing TIME falls back to INT 0, and where a missing CHAR
    // or a lookup of any type gives SVT_UNDEF.
    const struct {
        const char* name;
        const char* var;
        int type;
        int got_type;
        long long time;
    } cases[] = {
        {"a TIME answers an INT lookup", "t", SVT_INT, SVT_TIME, BEYOND_31_BITS},
        {"but not a STRING lookup", "t", SVT_STRING, SVT_STRING, 0},
        {"missing INT", "none", SVT_INT, SVT_INT, 0},
        {"missing TIME is INT 0", "none", SVT_TIME, SVT_INT, 0},
        {"missing STRING", "none", SVT_STRING, SVT_STRING, 0},
        {"missing CHAR", "none", SVT_CHAR, SVT_UNDEF, 0},
        {"missing of any type", "none", 0, SVT_UNDEF, 0},
        {"an empty STRING is found", "s", 0, SVT_STRING, 0},
    };
    for (const auto& c : cases) {
        const ScriptValue got = list.Get(c.var, c.type);
        EXPECT_EQ(got.GetType(), c.got_type) << c.name;
        // The time column counts for TIME answers alone; an undefined answer is checked by its
        // type and nothing more.
        if (c.got_type == SVT_TIME) {
            EXPECT_EQ(got.GetTime(), c.time) << c.name;
        } else if (c.got_type == SVT_INT) {
            EXPECT_EQ(got.IsTrue(), 0) << c.name;
        } else if (c.got_type == SVT_STRING) {
            EXPECT_STREQ(got.GetString(), "") << c.name;
        }
    }
}

TEST_F(ScriptVarListTest, DurationsThatDoNotParseNeverExpire)
{
    // A number without a unit, an unknown unit and a zero length all end as -1, the same as no
    // duration. Parts add up: 1 hour 30 minutes is 3600 + 1800 = 5400 seconds.
    const struct {
        const char* duration;
        int64_t expiry;
    } cases[] = {
        {"", -1},
        {"3 fortnights", -1},
        {"5", -1},
        {"0 hours", -1},
        {"1 day", SCRIPT_VARS_NOW + 86400},
        {"1 hour 30 minutes", SCRIPT_VARS_NOW + 5400},
    };
    for (const auto& c : cases) {
        ScriptVarList one;
        one.SetForDuration("x", ScriptValue(1), c.duration);
        EXPECT_EQ(one.vars[0].expiry, c.expiry) << c.duration;
    }
}

TEST_F(ScriptVarListTest, TheFileBlockKeepsOnlyWhatExpires)
{
    list.SetForDuration("forever", ScriptValue(1), "");
    list.SetForDuration("count", ScriptValue(-12), "2 days");
    list.SetForDuration("when", ScriptValue(BEYOND_31_BITS), "2 days");
    // In the block a string ends at "~", so one inside the text is written as "-", and the line
    // break becomes a single space to keep the variable on its line. The change is lasting:
    // reading gives back the altered text.
    list.SetForDuration("who", ScriptValue("Иван~Грозный\r\nцарь"), "2 days");
    // The block is split into words by spaces, so a name with a space could not be read back, and
    // a variable named "#ENDVARS" would pass for the end of the block. Both are dropped with a log
    // entry.
    list.SetWithExpiry("two words", SCRIPT_VARS_NOW + 10, ScriptValue(1));
    list.SetWithExpiry("#ENDVARS", SCRIPT_VARS_NOW + 10, ScriptValue(1));
    list.SetWithExpiry("someone", SCRIPT_VARS_NOW + 10, ScriptValue(static_cast<CHAR_DATA*>(nullptr)));
    list.SetWithExpiry("late", BEYOND_31_BITS, ScriptValue(3));
    // Has to exist before written() runs, since the dropped names are logged during the write.
    LogCapture log;
    const std::string block = written();
    const std::string expiry = std::to_string(SCRIPT_VARS_NOW + 2 * 86400);
    EXPECT_EQ(block, "#VARS\n"
                     "count " + expiry + " INT -12\n"
                     "when " + expiry + " TIME 5000000123\n"
                     "who " + expiry + " STRING Иван-Грозный царь~\n"
                     "late 5000000123 INT 3\n"
                     "#ENDVARS\n");
    EXPECT_NE(log.text().find("'two words' left out"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("'#ENDVARS' left out"), std::string::npos) << log.text();

    const ScriptVarList back = read(block);
    // Of the eight variables set, "forever" is dropped for having no expiry, two for their names
    // and "someone" for its CHAR type. The rest keep their order: count, when, who, late at
    // indexes 0 to 3.
    ASSERT_EQ(back.vars.size(), 4u);
    EXPECT_EQ(back.Get("count", SVT_INT).IsTrue(), -12);
    EXPECT_EQ(back.vars[1].value.GetType(), SVT_TIME);
    EXPECT_EQ(back.vars[1].value.GetTime(), BEYOND_31_BITS);
    EXPECT_STREQ(back.Get("who", SVT_STRING).GetString(), "Иван-Грозный царь");
    EXPECT_EQ(back.vars[3].expiry, BEYOND_31_BITS);
    EXPECT_EQ(back.vars[2].expiry, SCRIPT_VARS_NOW + 2 * 86400);
}

TEST_F(ScriptVarListTest, AnUnknownTypeInTheFileSkipsItsLineOnly)
{
    LogCapture log;
    // FLOAT is no known type and is logged as -1. CHAR is a real type, logged by its number 3, but
    // has no form in the file. In both cases the rest of the line must be skipped, or "c" would be
    // misread.
    const ScriptVarList back = read("#VARS\n"
                                    "a 10 FLOAT 2.5\n"
                                    "b 20 CHAR\n"
                                    "c 30 INT 7\n"
                                    "#ENDVARS\n");
    ASSERT_EQ(back.vars.size(), 1u);
    EXPECT_STREQ(back.vars[0].name.c_str(), "c");
    // Second 30 is long past on the test clock, yet the entry is kept: reading does not drop
    // expired variables. Get would treat it as gone, hence the direct look at vars.
    EXPECT_EQ(back.vars[0].expiry, 30);
    EXPECT_NE(log.text().find("Wrong variable type: -1"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Wrong variable type: 3"), std::string::npos) << log.text();
}

TEST_F(ScriptVarListTest, TheListingShowsEachVariableOnItsLine)
{
    TinyWorld w;
    OutputCapture out;
    out.attach(w.ivan);
    // A null character is listed with its type and no value part.
    list.SetWithExpiry("nobody", -1, ScriptValue(static_cast<CHAR_DATA*>(nullptr)));
    list.SetWithExpiry("n", -1, ScriptValue(42));
    list.SetWithExpiry("s", -1, ScriptValue("текст"));
    list.SetWithExpiry("r", -1, ScriptValue(w.square));
    list.Show(w.ivan);
    const std::string shown = out.take(w.ivan);
    // Ivan reads without colour.
    const std::string room = "Variable r type ROOM value " + std::string(w.square->name) + " vnum 3002\r\n";
    EXPECT_EQ(shown, "Variable nobody type CHAR\r\n"
                     "Variable n type INT value 42\r\n"
                     "Variable s type STRING value \"текст\"\r\n" +
                         room)
        << shown;
}

// The store with a scratch variables.xml.
class ScriptVarStoreTest : public ::testing::Test {
protected:
    // A file left over from an earlier run would otherwise be loaded by a test that expects none.
    ScriptVarStoreTest() { fs::remove(file()); }
    ~ScriptVarStoreTest() override
    {
        // The overload with an error code does not throw, which matters in a destructor, where an
        // escaping exception would end the program.
        std::error_code ignored;
        fs::remove(file(), ignored);
        // This runs after the test body's locals are destroyed, so it also clears whatever the
        // teardown of a TinyWorld puts into the store.
        ScriptVarStore& shared = get_script_var_store();
        shared.mobiles.clear();
        shared.rooms.clear();
        shared.entities.clear();
    }
    static fs::path file() { return fs::path(mud.path[PATH_DATA_DIR]) / mud.path[PATH_VARIABLES_FILE]; }

    ScopedValue<int64_t> clock_{current_time, SCRIPT_VARS_NOW};
};

TEST_F(ScriptVarStoreTest, VariablesXmlIsReadBackAsItWasWritten)
{
    ScriptVarStore store;
    ScriptVarList mob;
    mob.SetWithExpiry("blessed", SCRIPT_VARS_NOW - 5, ScriptValue(1)); // expired ones are kept too
    mob.SetWithExpiry("when", -1, ScriptValue(BEYOND_31_BITS));
    mob.SetWithExpiry("who", -1, ScriptValue(static_cast<CHAR_DATA*>(nullptr))); // not a file type
    ScriptVarList room;
    room.SetWithExpiry("greetings", -1, ScriptValue(12));
    room.SetWithExpiry("motto", SCRIPT_VARS_NOW + 60, ScriptValue("<Мир & \"покой\"> ~"));
    room.SetWithExpiry("empty", -1, ScriptValue(""));
    ScriptVarList meteor;
    meteor.SetWithExpiry("tick", -1, ScriptValue(-3));
    store.mobiles[3001] = mob;
    store.mobiles[-7] = mob;
    store.rooms[3002] = room;
    store.entities["meteorit"] = meteor;
    store.entities["Метеор"] = meteor;
    ASSERT_TRUE(store.Save());
    const std::string first = read_file(file());
    // Mobiles are written in ascending numeric order of vnum, negative ones first. A fixed order
    // is what lets the two saved files be compared as text below.
    EXPECT_LT(first.find("type=\"mob\" vnum=\"-7\""), first.find("type=\"mob\" vnum=\"3001\"")) << first;
    EXPECT_LT(first.find("vnum=\"3002\""), first.find("meteorit")) << "rooms before entities";

    ScriptVarStore back;
    back.rooms[1] = room; // replaced by the file
    back.Load();
    ASSERT_EQ(back.mobiles.size(), 2u);
    ASSERT_EQ(back.rooms.size(), 1u);
    ASSERT_EQ(back.entities.size(), 2u);
    const ScriptVarList& m = back.mobiles[3001];
    // Three were set, but the CHAR has no file form and is left out without making Save fail.
    ASSERT_EQ(m.vars.size(), 2u);
    EXPECT_EQ(m.vars[0].expiry, SCRIPT_VARS_NOW - 5);
    EXPECT_EQ(m.vars[0].value.IsTrue(), 1);
    EXPECT_EQ(m.vars[1].value.GetType(), SVT_TIME);
    EXPECT_EQ(m.vars[1].value.GetTime(), BEYOND_31_BITS);
    const ScriptVarList& r = back.rooms[3002];
    ASSERT_EQ(r.vars.size(), 3u);
    EXPECT_STREQ(r.vars[1].value.GetString(), "<Мир & \"покой\"> ~");
    EXPECT_EQ(r.vars[1].expiry, SCRIPT_VARS_NOW + 60);
    // An empty string must come back as a STRING, not as a missing value.
    EXPECT_EQ(r.vars[2].value.GetType(), SVT_STRING);
    EXPECT_EQ(back.entities["meteorit"].Get("tick", SVT_INT).IsTrue(), -3);

    ASSERT_TRUE(back.Save());
    // Saving what was loaded gives the same text again, so a load and save cycle neither loses nor
    // alters anything the file can hold.
    EXPECT_EQ(read_file(file()), first);
}

TEST_F(ScriptVarStoreTest, AMissingOrForeignFileLeavesTheStoreEmpty)
{
    const struct {
        const char* name;
        const char* text; // null: no file
        size_t rooms;
    } cases[] = {
        {"no file", nullptr, 0},
        {"foreign root", "<?xml version=\"1.0\"?>\n<censorship><list type=\"room\" vnum=\"1\"/></censorship>\n", 0},
        {"root in another case", "<?xml version=\"1.0\"?>\n<Variables><list type=\"room\" vnum=\"1\"/></Variables>\n", 1},
        {"unknown list and var types",
         "<?xml version=\"1.0\"?>\n<variables><list type=\"obj\" vnum=\"1\"/>"
         "<list type=\"room\" vnum=\"2\"><var expired=\"-1\" name=\"a\" type=\"FLOAT\">1</var>"
         "<var expired=\"-1\" name=\"b\" type=\"int\">1</var><var expired=\"-1\" name=\"c\" type=\"INT\">4</var>"
         "</list></variables>\n",
         1},
    };
    for (const auto& c : cases) {
        std::error_code ignored;
        // Removed on each pass, so that the row with null text really runs without a file and not
        // with the previous row's.
        fs::remove(file(), ignored);
        if (c.text)
            write_file(file(), c.text);
        ScriptVarStore store;
        // A room put in beforehand shows that Load clears the old contents even when there is no
        // file or its root is foreign.
        store.rooms[9] = ScriptVarList();
        LogCapture log;
        store.Load();
        EXPECT_EQ(store.rooms.size(), c.rooms) << c.name;
        EXPECT_TRUE(store.mobiles.empty()) << c.name;
        // The count comes first because operator[] would insert an empty room 2. In that row the
        // "obj" list is skipped, and of the three variables "c" alone survives: FLOAT is unknown,
        // and type names are matched by case, so "int" is not INT.
        if (c.rooms && store.rooms.count(2)) {
            ASSERT_EQ(store.rooms[2].vars.size(), 1u) << c.name;
            EXPECT_EQ(store.rooms[2].Get("c", SVT_INT).IsTrue(), 4) << c.name;
        }
    }
}

TEST_F(ScriptVarStoreTest, UniqueMobilesAndRoomsKeepTheirVariablesWhenTheyGo)
{
    TinyWorld w;
    ScriptVarStore& store = get_script_var_store();

    // A wolf that resets may make two of keeps nothing; the horse, one at
    // most, keeps its variables for the next horse, and keeps them again.
    w.wolf_proto->max_count = 2;
    w.horse_proto->max_count = 1;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    wolf->vars.SetForDuration("fed", ScriptValue(1), "");
    horse->vars.SetForDuration("fed", ScriptValue(2), "1 day");
    w.ivan->vars.SetForDuration("fed", ScriptValue(3), "");
    remove_char_from_world(wolf);
    remove_char_from_world(horse);
    // The single entry is the horse's; the wolf's prototype allows two, so its variables are gone
    // with it.
    ASSERT_EQ(store.mobiles.size(), 1u);
    CHAR_DATA* next = w.add_mobile(w.horse_proto, w.square);
    next->vars.SetForDuration("own", ScriptValue(1), "");
    // Adding the mobile does not bring the variables back by itself. RestoreMob appends the stored
    // ones after those the mobile already has, so "own" stays at index 0 and "fed" lands at index
    // 1 with its absolute expiry unchanged.
    store.RestoreMob(next);
    EXPECT_EQ(next->vars.vars.size(), 2u);
    EXPECT_EQ(next->vars.Get("fed", SVT_INT).IsTrue(), 2);
    EXPECT_EQ(next->vars.vars[1].expiry, SCRIPT_VARS_NOW + 86400);
    EXPECT_EQ(store.mobiles.count(3091), 1u) << "restoring keeps the entry";
    // For a player the call does nothing: Ivan still has just the one variable set above.
    store.RestoreMob(w.ivan);
    EXPECT_EQ(w.ivan->vars.vars.size(), 1u);

    // Every room that goes keeps its variables; one without any leaves no
    // entry behind, and drops an old one.
    ROOM_INDEX_DATA* cell = w.add_room(w.city, 3040, "Келья");
    ROOM_INDEX_DATA* hall = w.add_room(w.city, 3041, "Зал");
    cell->vars.SetForDuration("visits", ScriptValue(4), "");
    // Placed straight into the store, so that deleting the hall, whose own list is empty, has an
    // old entry to remove.
    store.rooms[3041].SetForDuration("old", ScriptValue(1), "");
    // Destroying the room is what hands its variables to the shared store; no separate call is
    // made.
    delete cell;
    delete hall;
    ASSERT_EQ(store.rooms.size(), 1u);
    EXPECT_EQ(store.rooms[3040].Get("visits", SVT_INT).IsTrue(), 4);
}

} // namespace
