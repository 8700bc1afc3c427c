// ROOM blocks of tagged area files: what a snippet reads, refuses or makes
// of its exits once linked, and rooms written back and read again.
#include "db.h"
#include "druid.h"
#include "fin.h"
#include "flags.h"
#include "fout.h"
#include "materials.h"
#include "mem.h"
#include "newolc.h"
#include "util.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/record_text.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

namespace {

// An area 7000..7099 of the given blocks.
std::string area_text(const std::string& blocks, const std::string& header_lines = "")
{
    return "#AREAQEV\neng Rooms\nvnum_min 7000\nvnum_max 7099\n" + header_lines + "\n" + blocks + "#END\n";
}

// The prefix and the newline make this match a whole message. "Wrong exit from 7001 to 9050" is
// therefore not found in a longer line that goes on with ": no such room in its own area".
bool logged(const std::string& log, const std::string& message)
{
    return log.find("MSG: " + message + "\n") != std::string::npos;
}

// The rooms of an area as a file of their blocks.
class RoomsOut : public FOUT {
public:
    // The area is borrowed, so it must still exist when the file is saved.
    RoomsOut(AREA_DATA* area, bool translation) : area_(area), translation_(translation) {}

protected:
    void write_content() override
    {
        // The header has the same tags as area_text, so the result can be given back to
        // load_tagged_area.
        put_format("#AREAQEV\r\neng Rooms\r\nvnum_min %d\r\nvnum_max %d\r\n", area_->min_vnum, area_->max_vnum);
        // The area flags have to go along: fullsave changes what rooms are given on loading, so a
        // reload without it would build other rooms.
        put_flags("flag", area_->flags, area_flag_table, 0);
        newline();
        // The writer compares a room with the one before it and leaves out a repeated description.
        // The first room has no predecessor, so even its bare description is written, as "{x".
        const ROOM_INDEX_DATA* previous = nullptr;
        for (ROOM_INDEX_DATA* room = area_->rooms; room; room = room->next_in_area) {
            write_room_block(*this, room, previous, translation_);
            previous = room;
        }
        put_format("#END\r\n");
    }

private:
    AREA_DATA* area_;
    // When true, the room flags are left out of the text.
    bool translation_;
};

// The TinyWorld gives the prototypes the resets name and a key.
class RoomBlocks : public testing::Test {
protected:
    void SetUp() override
    {
        // Linking looks up the prototype of each door key, so 3020 has to exist, with the key
        // type, before link() runs. Its name also turns up in the remarks behind written doors.
        key = world.add_obj_proto(world.city, 3020, ITEM_KEY, "ключ key", "ключ||а|у||ом|е");
    }

    // Gives back the loader's own result, 0 for a file taken and 1 for one refused. The same file
    // name is overwritten by a second call within a test.
    int load(const std::string& blocks, const std::string& header_lines = "")
    {
        write_file("rooms.are", area_text(blocks, header_lines));
        const int result = load_tagged_area("rooms.are");
        // Only a successful load moves area; after a refusal it still points to what it held
        // before, null in a fresh fixture.
        if (result == 0)
            area = area_last;
        return result;
    }

    // fix_exits over the whole world; false when it threw.
    bool link()
    {
        // A fatal exit error leaves fix_exits as a thrown int. Another exception type is not
        // caught here and fails the test by itself.
        try {
            fix_exits();
        } catch (int) {
            return false;
        }
        return true;
    }

    // Writes whatever area points to at the moment, so a test with two areas switches the member
    // first. It uses EXPECT because the ASSERT macros return without a value and cannot stand in a
    // function that returns a string.
    std::string written(bool translation = false)
    {
        RoomsOut out(area, translation);
        EXPECT_TRUE(out.save("rooms_out.are"));
        return read_file("rooms_out.are");
    }

    // Directions are 0 north, 1 east, 2 south, 3 west, 4 up and 5 down, so the way back from 0 is
    // 2, from 1 is 3 and from 4 is 5. Null means either no such room or no such exit.
    static EXIT_DATA* exit_of(int vnum, int direction)
    {
        ROOM_INDEX_DATA* room = get_room_index(vnum);
        return room ? room->exit[direction] : nullptr;
    }

    // GoogleTest builds a new fixture for each test, so no test sees rooms loaded by another. The
    // two pointers below own nothing; a test that deletes the area must set the member anew.
    TinyWorld world;
    OBJ_INDEX_DATA* key = nullptr;
    AREA_DATA* area = nullptr;
};

// One broken snippet and the complete message it must log. The name becomes part of the test name,
// so it has to be unique and made of letters, digits or underscores.
struct Refusal {
    const char* name;
    const char* blocks;
    const char* bug;
};

// GoogleTest prints a failing parameter through this operator; without it the struct would show up
// as raw bytes. It must stay in the namespace of the struct to be found.
std::ostream& operator<<(std::ostream& out, const Refusal& refusal)
{
    return out << refusal.name;
}

// WithParamInterface adds only GetParam. Deriving from TestWithParam instead would bring in a
// second testing::Test base next to the one from RoomBlocks.
class RoomRefusal : public RoomBlocks, public testing::WithParamInterface<Refusal> {};

TEST_P(RoomRefusal, AbortsTheFile)
{
    // The capture has to stand before load(), since the message is logged during the call. Both
    // the result and the text are checked, so a file refused for a different reason still fails.
    const Refusal& c = GetParam();
    LogCapture log;
    EXPECT_EQ(load(c.blocks), 1);
    EXPECT_TRUE(logged(log.text(), c.bug)) << log.text();
}

// Each row breaks one rule. Tags are compared without case, so "North" repeats "north". A comment
// counts as the end of the line, which leaves "key ; the key" without its number. A script section
// ends only at "#~": neither "# not the end" nor a "~" on its own line closes it, and the #END
// added by area_text is swallowed as script text. Two limits for mobile 3000 clash even with a
// drop between them.
const Refusal refusals[] = {
    {"DoorTwice", "#ROOM 7001\nnorth 7002\nNorth 7003\n", "FIN::get_door: Dupluicate door 'north' in room"},
    {"DoorNameWithoutText", "#ROOM 7001\nnorth 7002, name\n", "FIN::get_door: Name of door not found"},
    {"KeyWithoutNumber", "#ROOM 7001\nnorth 7002, key ; the key\n", "FIN::get_door: Key vnum not found"},
    {"LockWithoutNumber", "#ROOM 7001\nnorth 7002, lock\n", "FIN::get_door: lock difficulty (int) not found"},
    {"LockTooHard", "#ROOM 7001\nnorth 7002, lock 251\n", "read_int: Number out of range: 251"},
    {"TargetWithJunk", "#ROOM 7001\nnorth 7002x\n", "read_int: Unexpected character 'x'"},
    {"TargetZero", "#ROOM 7001\nnorth 0\n", "read_int: Number out of range: 0"},
    {"MoblimitBeforeDrop", "#ROOM 7001\nmoblimit 2\ndrop 3012\n",
     "FIN::get_reset: 'moblimit' tag may be only before 'mob' tag"},
    {"MoblimitTwice", "#ROOM 7001\nmoblimit 2\nmoblimit 2\nmob 3000\n",
     "FIN::get_reset: 'moblimit' tag may be only before 'mob' tag"},
    {"PutlimitBeforeMob", "#ROOM 7001\ndrop 3012\nputlimit 1\nmob 3000\n",
     "FIN::get_reset: 'putlimit' tag may be only before 'put' tag"},
    {"MoblimitTooHigh", "#ROOM 7001\nmoblimit 101\nmob 3000\n", "FIN::get_val: number 101 is out of bounds 0..100"},
    {"RandomOfSeven", "#ROOM 7001\nrandom 7\n", "FIN::get_val: number 7 is out of bounds 2..6"},
    {"ResetWithWords", "#ROOM 7001\nmob 3000 guard\n", "FIN::pass_line: Superfluous symbols in string."},
    {"TwoLimitsForOneMobile", "#ROOM 7001\nmoblimit 2\nmob 3000\ndrop 3012\nmoblimit 3\nmob 3000\n",
     "FIN::finit_block: duplicate tag 'moblimit/putlimit' for the same mob/obj"},
    // A put goes into the object loaded last, a put too.
    {"TwoLimitsForOnePut", "#ROOM 7001\ndrop 3012\nput 3010\nputlimit 1\nput 3010\nputlimit 1\nput 3010\n",
     "FIN::finit_block: duplicate tag 'moblimit/putlimit' for the same mob/obj"},
    {"UnknownHomeKey", "#ROOM 7001\nhome_size 3\n", "FIN::parse_tag: Unknown tag 'home_size'."},
    {"UnknownClan", "#ROOM 7001\nclan Nobody\n", "FIN::get_clan_name: Wrong clan: Nobody"},
    {"UidNegative", "#ROOM 7001\nuid -1\n", "FIN::get_val: number -1 is out of bounds 0..2147483647"},
    {"EventsWithoutEnd", "#EVENTS\nenter greet\n# not the end\n", "FIN::get_EVENTS: EOF in script."},
    {"LuaWithoutEnd", "#LUA\nprint('x') -- #\n~\n", "FIN::get_LUA: EOF in script."},
    {"EventsTagLineNotEmpty", "#EVENTS now\n#~\n", "FIN::pass_line: Superfluous symbols in string."},
};

// The generator replaces the numeric suffix of the test names by the name of the row, so a single
// case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Rooms, RoomRefusal, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(RoomBlocks, DoorLinesGiveTheirValues)
{
    LogCapture log;
    // Blanks around the commas are allowed, and "key 9" stands behind the semicolon, so key 3020
    // must survive. The description starts on the line after desc and runs to the "~".
    ASSERT_EQ(load("#ROOM 7001\nname Hall\n"
                   "north 7002 , Door Closed , key 3020, lock 20, name Двер|ь|и|и|ь|ью|и, desc ; a comment, key 9\n"
                   "Дубовая дверь.\n~\n"
                   "east 7003, locked\nsouth 7004, oneside\nwest 7005\nup 7006, nolock foo\n"),
              0)
        << log.text();
    const EXIT_DATA* north = exit_of(7001, 0);
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(north->vnum, 7002);
    EXPECT_EQ(north->direction, 0);
    EXPECT_EQ(north->rs_flags, EX_ISDOOR | EX_CLOSED);
    EXPECT_EQ(north->key, 3020);
    EXPECT_EQ(north->lock, 20);
    EXPECT_STREQ(north->keyword, "двер|ь|и|и|ь|ью|и") << "the line is read in lower case";
    // The line end is still there after loading; it is linking that trims it.
    EXPECT_STREQ(north->description.c_str(), "Дубовая дверь.\r\n");
    EXPECT_EQ(exit_of(7001, 1)->rs_flags, EX_ISDOOR | EX_CLOSED | EX_LOCKED) << "locked closes the door";
    EXPECT_EQ(exit_of(7001, 2)->rs_flags, EX_ONESIDE) << "oneside makes no door";
    EXPECT_EQ(exit_of(7001, 3)->rs_flags, 0x800000) << "flags not given wait for the reverse exit";
    // -2 stands for a key not given, to be settled by linking; -1, seen after linking, means there
    // is none.
    EXPECT_EQ(exit_of(7001, 3)->key, -2);
    EXPECT_EQ(exit_of(7001, 4)->rs_flags, EX_ISDOOR | 0x800) << "an unknown word is skipped";
    EXPECT_TRUE(logged(log.text(), "list2flag: found wrong word: 'foo'")) << log.text();
}

TEST_F(RoomBlocks, ResetLinesAndTheirLimits)
{
    LogCapture log;
    // Mobile 3000 comes three times without a limit, so all three get 3, while 5000 takes its
    // written 2. The put of 3011 goes into 3010, the object loaded just before it, not into 3012.
    // The second drop of 3012 starts a new run, so its put of 3010 counts 1 again and not 2.
    ASSERT_EQ(load("#ROOM 7001\n"
                   "mob 3000 ; three alike\nmob 3000\ndrop 3012\nmob 3000\n"
                   "moblimit 2\nmob 5000\ngive 3013\neq 3014\nsell 3011\n"
                   "drop 3012\nput 3010\nputlimit 4\nput 3011\ndrop 3012\nput 3010\n"
                   "random 4 ; shuffle\n"),
              0)
        << log.text();
    std::ostringstream resets;
    // The list must keep the order of the lines, because a put, give or eq refers to what was
    // loaded before it. For M and O the third argument is the room, for P it is the container, and
    // the fourth is the limit.
    for (const RESET_DATA* r = get_room_index(7001)->resets; r; r = r->next)
        resets << r->command << ' ' << r->arg1 << ' ' << r->arg2 << ' ' << r->arg3 << ' ' << r->arg4 << '\n';
    // Identical mobiles share their count over the whole list; puts only
    // within one run after the object they go into.
    EXPECT_EQ(resets.str(), "M 3000 0 7001 3\n"
                            "M 3000 0 7001 3\n"
                            "O 3012 0 7001 0\n"
                            "M 3000 0 7001 3\n"
                            "M 5000 0 7001 2\n"
                            "G 3013 0 0 0\n"
                            "E 3014 0 0 0\n"
                            "S 3011 0 0 0\n"
                            "O 3012 0 7001 0\n"
                            "P 3010 0 3012 1\n"
                            "P 3011 0 3010 4\n"
                            "O 3012 0 7001 0\n"
                            "P 3010 0 3012 1\n"
                            "R 7001 4 0 0\n");
}

TEST_F(RoomBlocks, RoomKeysAndHome)
{
    LogCapture log;
    // The double blank before Petr and before the home description is skipped, while the one
    // behind each is kept. The room has no separate home block: the home_ tags alone must create
    // its home.
    ASSERT_EQ(load("#ROOM 7001\nname Hall\nowner Ivan\nmaster  Petr \nmaterial iron\nclan Guardians\nuid 12\n"
                   "cond 40\nhome_name Усадьба\nhome_desc  Тихий дом \nhome_reset Скрипит дверь.\n"
                   "home_pop Ivan Maria\nhome_flag public clan\nhome_cond 70\n"),
              0)
        << log.text();
    ROOM_INDEX_DATA* room = get_room_index(7001);
    EXPECT_STREQ(room->owner_text.c_str(), "Ivan");
    EXPECT_STREQ(room->master.c_str(), "Petr ") << "a LINE keeps its trailing blanks";
    EXPECT_STREQ(material_table[room->material].name, "iron");
    EXPECT_EQ(room->clan, world.clan);
    EXPECT_EQ(room->uid, 12);
    ASSERT_NE(room->home, nullptr);
    EXPECT_EQ(room->home->room, room);
    EXPECT_STREQ(room->home->name.c_str(), "Усадьба");
    EXPECT_STREQ(room->home->description.c_str(), "Тихий дом ");
    EXPECT_STREQ(room->home->reset_message.c_str(), "Скрипит дверь.");
    EXPECT_STREQ(room->home->guests.c_str(), "Ivan Maria");
    EXPECT_EQ(room->home->flags, 0x5);
    EXPECT_EQ(room->home->condition, 70);
    // The folder is the area's file name without its extension, and the number is the vnum of the
    // home's room: rooms.are and 7001 give this path.
    EXPECT_STREQ(room->home->area_file_name, "rooms/home_7001.are");
}

// A home is named after its first room; rooms joining it do not move it,
// and a home moved to another room leaves no file of the old name.
TEST_F(RoomBlocks, HomeFileFollowsItsFirstRoom)
{
    // The home path is built from the area's file name, so it is set before the home is made;
    // "city.are" gives the folder "city".
    replace_string(world.city->file_name, "city.are");
    std::filesystem::create_directories("city");
    // The home starts out with the temple as its room and first reference; set_home on the square
    // adds the second.
    HOME_DATA* home = new HOME_DATA(world.temple);
    world.square->set_home(home);
    EXPECT_EQ(home->room, world.temple);
    EXPECT_EQ(home->references, 2);
    EXPECT_STREQ(home->area_file_name, "city/home_3001.are");

    // The file has to exist before the move, otherwise its absence afterwards would prove nothing.
    write_file("city/home_3001.are", "#END\r\n");
    home->set_room(world.square);
    EXPECT_EQ(home->room, world.square);
    EXPECT_STREQ(home->area_file_name, "city/home_3002.are");
    EXPECT_FALSE(std::filesystem::exists("city/home_3001.are"));

    // The home is no longer the temple's own, so leaving it just drops the count from 2 to 1.
    // After the next set_home(nullptr) the home pointer must not be used again.
    world.temple->set_home(nullptr);
    EXPECT_EQ(home->references, 1);
    world.square->set_home(nullptr); // the last reference: the home goes
    EXPECT_EQ(world.square->home, nullptr);
}

// Rooms of a fully saved area get what their containers and mansions need.
TEST_F(RoomBlocks, FullsaveRooms)
{
    LogCapture log;
    // The counter starts at 20, so 7001 gets 21. Room 7002 brings its own 30, which lifts the
    // counter to 30, and 7003 then gets 31.
    ASSERT_EQ(load("#ROOM 7001\nname Hall\nsector inside\n\n"
                   "#ROOM 7002\nuid 30\nflag depleted outdoors\nmaster Petr\n\n"
                   "#ROOM 7003\nsector city\n",
                   "flag fullsave\nuid 20\n"),
              0)
        << log.text();
    ROOM_INDEX_DATA* hall = get_room_index(7001);
    ROOM_INDEX_DATA* mine = get_room_index(7002);
    ROOM_INDEX_DATA* street = get_room_index(7003);
    EXPECT_EQ(hall->uid, 21);
    EXPECT_EQ(mine->uid, 30);
    EXPECT_EQ(street->uid, 31) << "a given uid above the counter raises it";
    EXPECT_EQ(area->uid_counter, 31);
    EXPECT_STREQ(hall->master.c_str(), "-Tarvik-") << "no name a player could register";
    EXPECT_STREQ(mine->master.c_str(), "Petr");
    // The file gives this room no flags: both come from its inside sector. Room 7002 names its own
    // flags and gets nothing added.
    EXPECT_EQ(hall->room_flags, ROOM_INDOORS | ROOM_NO_TELEPORT);
    EXPECT_EQ(mine->room_flags, ROOM_DEPLETED | ROOM_OUTDOORS);
    // This room has no name line and takes the name of the room before it.
    EXPECT_STREQ(mine->name, "Hall");
    EXPECT_EQ(log.text().find("Sector inside"), std::string::npos) << log.text();
}

TEST_F(RoomBlocks, RawSectionsKeepTheirText)
{
    LogCapture log;
    // The first section ends in a newline before "#~", so that newline is the character lost. The
    // later one has "third" directly before the mark and loses its "d". The texts are joined with
    // nothing in between. The empty LUA section adds nothing, the tag works in lower case too, and
    // a "#" without "~" behind it is plain text.
    ASSERT_EQ(load("#EVENTS\nfirst line\r\n  second ~ line\n#~\n"
                   "#ROOM 7001\nname Hall\n"
                   "#EVENTS ; more\nthird#~ \n#LUA\n#~\n#lua\nprint('a#b')\n#~\n"),
              0)
        << log.text();
    EXPECT_STREQ(area->event_text.c_str(), "first line\r\n  second ~ linethir")
        << "each section loses '#' and the character before it";
    EXPECT_EQ(area->event_line, 13) << "the line of the last section";
    EXPECT_STREQ(area->lua_text.c_str(), "print('a#b')");
    EXPECT_EQ(area->lua_line, 17);
    EXPECT_NE(get_room_index(7001), nullptr);
}

// ---------------------------------------------------------------------------
// Linking

TEST_F(RoomBlocks, ReverseExitsAreCompletedOrCreated)
{
    LogCapture log;
    // Room 7003 has a bare exit back, so it must be completed; 7002 and 7005 have none, so theirs
    // must be created; 7004 is reached by a oneside exit and must stay without one.
    ASSERT_EQ(load("#ROOM 7001\nname Hall\nnorth 7002\n"
                   "east 7003, door locked, key 3020, lock 40, name двер|ь|и|и|ь|ью|и, desc\nДубовая дверь.\n~\n"
                   "south 7004, oneside\nwest 7005, key 0\n\n"
                   "#ROOM 7002\nname Yard\n\n"
                   "#ROOM 7003\nname Store\nwest 7001\n\n"
                   "#ROOM 7004\nname Pit\n\n"
                   "#ROOM 7005\nname Cellar\n"),
              0)
        << log.text();
    ASSERT_TRUE(link()) << log.text();

    // North is 0, so the exit made in 7002 is 2, south. Neither side gave flags or a key, which
    // leaves 0 and -1 on it.
    const EXIT_DATA* back = exit_of(7002, 2);
    ASSERT_NE(back, nullptr) << "north alone makes the way back";
    EXPECT_EQ(back->to_room, get_room_index(7001));
    EXPECT_EQ(back->rs_flags, 0);
    EXPECT_EQ(back->key, -1);
    EXPECT_STREQ(back->keyword, "");
    EXPECT_EQ(exit_of(7001, 0)->exit_info, 0);

    const EXIT_DATA* store = exit_of(7003, 3);
    EXPECT_EQ(store->rs_flags, EX_ISDOOR | EX_CLOSED | EX_LOCKED) << "taken from the other side";
    // Linking copies the reset flags into the current state, so the door starts out as the file
    // describes it.
    EXPECT_EQ(store->exit_info, store->rs_flags);
    EXPECT_EQ(store->key, 3020);
    EXPECT_EQ(store->lock, 40);
    EXPECT_STREQ(store->keyword, "двер|ь|и|и|ь|ью|и");
    EXPECT_STREQ(store->description.c_str(), "Дубовая дверь.") << "its end trimmed when linked";

    EXPECT_EQ(exit_of(7004, 0), nullptr) << "a oneside exit has no way back";
    EXPECT_EQ(exit_of(7001, 2)->rs_flags, EX_ONESIDE);
    EXPECT_EQ(exit_of(7001, 3)->key, -1) << "key 0 is none";
    // A key of 0 does not turn the exit into a door, unlike a real key vnum.
    EXPECT_EQ(exit_of(7001, 3)->rs_flags, 0);
    EXPECT_EQ(exit_of(7005, 1)->to_room, get_room_index(7001));
}

TEST_F(RoomBlocks, ExitKeysAreChecked)
{
    LogCapture log;
    // 3999 has no prototype, 3013 has one that is not a key, and 3020 is the key from SetUp. Bad
    // keys are only logged, so linking must still succeed.
    ASSERT_EQ(load("#ROOM 7001\nname Hall\nnorth 7002, key 3999\neast 7003, key 3013\nwest 7004, key 3020\n\n"
                   "#ROOM 7002\n\n#ROOM 7003\n\n#ROOM 7004\n"),
              0);
    ASSERT_TRUE(link());
    EXPECT_TRUE(logged(log.text(), "FIN::fix_exit: room key (3999) not found")) << log.text();
    EXPECT_TRUE(logged(log.text(), "FIN::fix_exit: room key (3013) is not a key")) << log.text();
    EXPECT_FALSE(logged(log.text(), "FIN::fix_exit: room key (3020) is not a key"));
    EXPECT_EQ(exit_of(7001, 0)->rs_flags, EX_ISDOOR) << "a keyed exit is a door";
}

// The linked field tells whether fix_exits comes through without throwing. The message is expected
// in both cases, since some faults are logged and then passed over.
struct LinkCase {
    const char* name;
    const char* blocks;
    bool linked;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const LinkCase& c)
{
    return out << c.name;
}

class ExitLink : public RoomBlocks, public testing::WithParamInterface<LinkCase> {};

TEST_P(ExitLink, EndsOrGoesOn)
{
    const LinkCase& c = GetParam();
    LogCapture log;
    // The snippet itself must load: these faults show only when the exits are matched with each
    // other.
    ASSERT_EQ(load(c.blocks), 0) << log.text();
    EXPECT_EQ(link(), c.linked);
    EXPECT_TRUE(logged(log.text(), c.message)) << log.text();
}

// A missing target inside 7000..7099 is the area's own mistake and ends linking. 9050 lies outside
// that range, so its exit is merely reported. An exit line without a vnum carries -1 and is
// treated in the same mild way.
const LinkCase link_cases[] = {
    {"ReverseLeadsToAThirdRoom", "#ROOM 7001\nnorth 7002\n\n#ROOM 7002\nsouth 7003\n\n#ROOM 7003\n", false,
     "FIN::fix_exit: Wrong exit: 7001 -(north)-> 7002 mistake in vnum of reverse exit 7002 -(south)->7003 or lost "
     "'oneside' flag"},
    {"ReverseIsOneside", "#ROOM 7001\nnorth 7002\n\n#ROOM 7002\nsouth 7001, oneside\n", false,
     "FIN::fix_exit: Wrong exit: 7001 -(north)-> 7002: in reverse exit 7002 -(south)->7001 found 'oneside' flag"},
    {"MissingRoomOfItsOwnArea", "#ROOM 7001\nnorth 7050\n", false,
     "FIN::fix_exit: Wrong exit from 7001 to 7050: no such room in its own area"},
    {"MissingRoomElsewhere", "#ROOM 7001\nnorth 9050\n", true, "FIN::fix_exit: Wrong exit from 7001 to 9050"},
    {"NoTarget", "#ROOM 7001\nnorth name двер|ь|и|и|ь|ью|и\n", true, "FIN::fix_exit: Wrong exit from 7001 to -1"},
};

INSTANTIATE_TEST_SUITE_P(Rooms, ExitLink, testing::ValuesIn(link_cases),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(RoomBlocks, ExitToAnotherMissingAreaIsDropped)
{
    ASSERT_EQ(load("#ROOM 7001\nnorth 9050\n"), 0);
    // Linking goes on, but the exit itself is removed, so no pointer to a missing room is left
    // behind.
    ASSERT_TRUE(link());
    EXPECT_EQ(exit_of(7001, 0), nullptr);
}

// Classic areas know no oneside flag: an exit without its way back gets it.
TEST_F(RoomBlocks, ClassicExitsWithoutWayBackBecomeOneside)
{
    ROOM_INDEX_DATA* cave = world.add_room(world.forest, 5002, "Пещера");
    // No reader fills this record, so the room it leaves, its direction and its vnum are set by
    // hand, and it is hung into the room before linking. The key of 0 is there to show that
    // linking turns it into -1.
    EXIT_DATA* down = NEW_RECORD EXIT_DATA;
    down->from_room = world.thicket;
    down->direction = down->slot = 5;
    down->vnum = 5002;
    down->key = 0;
    world.thicket->exit[5] = down;
    LogCapture log;
    ASSERT_TRUE(link()) << log.text();
    EXPECT_EQ(down->to_room, cave);
    EXPECT_EQ(down->rs_flags, EX_ONESIDE);
    EXPECT_EQ(down->exit_info, EX_ONESIDE);
    EXPECT_EQ(down->key, -1);
    EXPECT_EQ(cave->exit[4], nullptr) << "no way back is made in a classic area";
    EXPECT_EQ(world.glade->exit[0]->rs_flags, 0) << "an exit that leads back stays as it is";
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(RoomBlocks, WrittenDoorsMirrorTheirOtherSide)
{
    LogCapture log;
    // Both sides share one door, and south gives only a lock of its own. Linking fills in the rest
    // from north, and the writer must take out again what it can get from there, leaving "lock 5"
    // alone.
    ASSERT_EQ(load("#ROOM 7001\nname Hall\ndesc\nБольшой зал.\n~\n"
                   "north 7002, door closed, key 3020, lock 30, name двер|ь|и|и|ь|ью|и, desc\nДубовая дверь.\n~\n"
                   "east 7003, oneside\nup 3001\n\n"
                   "#ROOM 7002\nname Yard\nsouth 7001, lock 5\n\n"
                   "#ROOM 7003\nname Store\n"),
              0)
        << log.text();
    ASSERT_TRUE(link()) << log.text();
    const std::string text = written();
    // The door text ends directly at "~" because linking trimmed it, while the room's description
    // keeps its line end. What follows a semicolon is for people and skipped on reading: the
    // target's name, its area if that is another one, and the key.
    EXPECT_NE(text.find("#ROOM 7001\r\nNAME Hall\r\nDESC\r\nБольшой зал.\r\n~\r\n"
                        "north 7002, door closed, key 3020, lock 30, name двер|ь|и|и|ь|ью|и, desc ; Yard, "
                        "key: ключ\r\nДубовая дверь.~\r\n"
                        "east 7003, oneside ; Store\r\n"
                        "up 3001 ; Храм [area Midgaard]\r\n\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("#ROOM 7002\r\nNAME Yard\r\nsouth 7001, lock 5 ; Hall\r\n\r\n"), std::string::npos)
        << "the south side writes only what differs from north: " << text;
    // No exit leaves this room, since the one into it is oneside, and it is written with a no_mob
    // flag that its block never had.
    EXPECT_NE(text.find("#ROOM 7003\r\nNAME Store\r\nflag no_mob\r\n\r\n"), std::string::npos)
        << "the same description as the room before is left out: " << text;

    const std::string translated = written(true);
    EXPECT_EQ(translated.find("flag"), std::string::npos) << translated;
}

// Mines keep their depleted flag and material; other areas do not write
// them, nor the flags the game sets while it runs, nor their doors into
// the mines.
TEST_F(RoomBlocks, WrittenFlagsAndMaterialFollowTheArea)
{
    LogCapture log;
    // Loaded directly and not through load(), because it needs its own file name and vnum range.
    write_file("mines.are", "#AREAQEV\neng Mines\nvnum_min 300000\nvnum_max 300099\n\n"
                            "#ROOM 300001\nname Shaft\nflag depleted\nmaterial iron\nwest 7001\n#END\n");
    ASSERT_EQ(load_tagged_area("mines.are"), 0) << log.text();
    AREA_DATA* mines = area_last;
    ASSERT_EQ(load("#ROOM 7001\nname Hall\nflag dark depleted clear_blood portals\nmaterial iron\n"), 0)
        << log.text();
    // Both areas must be in by now. 7001 lies outside the range of the mines, so linking them
    // alone would drop their west exit.
    ASSERT_TRUE(link()) << log.text();
    ASSERT_NE(exit_of(7001, 1), nullptr) << "the way back from the mines is made";

    // The made exit east to 300001 must not appear here; the mines write the door from their side,
    // and linking makes it again after a reload.
    const std::string text = written();
    EXPECT_NE(text.find("#ROOM 7001\r\nNAME Hall\r\nDESC\r\n{x~\r\nflag dark no_mob\r\n\r\n"), std::string::npos)
        << "its only exit came from the mines after the no_mob pass: " << text;
    // written() takes the area from the fixture, so the member is switched to the mines.
    area = mines;
    const std::string mine = written();
    EXPECT_NE(mine.find("flag depleted\r\nmaterial iron\r\nwest 7001 ; Hall [area Rooms]\r\n"), std::string::npos)
        << mine;
}

// What a forest did to a room's sector is not saved: a grown magic forest
// or a burnt wild one would otherwise stay in the world file for good.
TEST_F(RoomBlocks, WrittenSectorIsTheRoomsOwnUnderAForest)
{
    LogCapture log;
    // The meadow starts without a forest and the grove with one, so one room tests a sector that
    // became forest and the other a sector that stopped being one.
    ASSERT_EQ(load("#ROOM 7001\nname Meadow\nsector field\n\n#ROOM 7002\nname Grove\nsector forest\n"), 0)
        << log.text();
    ROOM_INDEX_DATA* meadow = get_room_index(7001);
    ROOM_INDEX_DATA* grove = get_room_index(7002);
    ASSERT_EQ(meadow->forest, nullptr);
    ASSERT_NE(grove->forest, nullptr) << "a forest room carries its wild forest";
    new FOREST_DATA(meadow, nullptr); // the room holds it
    // The live sector now says forest, yet the file must still say field. The grove below stands
    // as desert and must be written as forest.
    meadow->sector = SECT_FOREST;     // grown
    grove->forest->state = FOREST_BURNT_WILD;
    grove->sector = SECT_DESERT;

    const std::string text = written();
    EXPECT_NE(text.find("NAME Meadow\r\nsector field\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("NAME Grove\r\nsector forest\r\n"), std::string::npos) << text;
}

TEST_F(RoomBlocks, AnExitWithoutItsOtherSideIsNotSaved)
{
    ASSERT_EQ(load("#ROOM 7001\nname Hall\nnorth 7002\n\n#ROOM 7002\nname Yard\n"), 0);
    ASSERT_TRUE(link());
    // Done after linking, which would have made the way back again. North is left with neither a
    // partner nor a oneside flag, and the writer refuses that.
    delete exit_of(7002, 2);
    // A file with known content shows that a failed save leaves the earlier one untouched.
    write_file("rooms_out.are", "old");
    LogCapture log;
    // Saved directly, since written() would itself report the failed save as a test failure.
    RoomsOut out(area, false);
    EXPECT_FALSE(out.save("rooms_out.are"));
    EXPECT_TRUE(logged(log.text(), "Lost flag oneside")) << log.text();
    EXPECT_EQ(read_file("rooms_out.are"), "old");
}

TEST_F(RoomBlocks, WrittenResetsCarryTheirLimitsAndNames)
{
    ASSERT_EQ(load("#ROOM 7001\nname Hall\nmob 3000\nmob 3000\nmoblimit 2\nmob 5000\ngive 3013\n"
                   "drop 3012\nputlimit 0\nput 3010\nrandom 3\n"),
              0);
    ASSERT_TRUE(link());
    // The first reset is a mobile 3000 whose counted limit is 2. Raised to 150, it is written as
    // 100, the highest value the reader takes. The limit stands once, before the first of the two.
    get_room_index(7001)->resets->arg4 = 150; // beyond what the reader takes
    const std::string text = written();
    // A limit is written where it differs from the plain count: 2 for a single 5000, and 0 for a
    // put that would count as 1. Without the "putlimit 0" line a reload would turn that 0 into 1.
    EXPECT_NE(text.find("moblimit 100\r\nmob 3000 ; торговец\r\nmob 3000 ; торговец\r\n"
                        "moblimit 2\r\nmob 5000 ; волчица\r\ngive 3013 ; факел => волчица\r\n"
                        "drop 3012 ; сумка\r\nputlimit 0\r\nput 3010 ; монеты => сумка\r\nrandom 3\r\n\r\n"),
              std::string::npos)
        << text;
}

// Load, link, write; load that, link, write: the same bytes and records.
TEST_F(RoomBlocks, RoundTrip)
{
    const char* blocks =
        "#ROOM 7001\nname Hall\ndesc\nБольшой зал.\n  С колоннами.\n~\nsector inside\nflag dark vars_save\n"
        "hp 150\nmana 50\nowner Ivan\nmaster Petr\nclan Guardians\nuid 5\nextra колонна column\nМрамор.\n~\n"
        "event ENTER lua:greet()\nhome_name Усадьба\nhome_desc Тихий дом\nhome_reset Скрипит дверь.\nhome_flag public\n"
        "home_pop Ivan Maria\nhome_cond 50\n"
        "north 7002, door closed locked, key 3020, lock 30, name двер|ь|и|и|ь|ью|и, desc\nДубовая дверь.\n~\n"
        "east 7003, oneside\nup 3001, name люк||а|у||ом|е\n"
        "mob 3000\nmob 3000\ngive 3013\nmoblimit 2\nmob 5000\neq 3014\ndrop 3012\nput 3010\nrandom 3\n\n"
        "#ROOM 7002\nsector city\nflag outdoors\nsouth 7001\nwest 7003, key 3020\n\n"
        "#ROOM 7003\nname Store\nsector forest\nflag indoors\ndown 7002, oneside, lock 7\n\n"
        "#EVENTS\nold style\n#~\n#LUA\nprint(1)\n#~\n";
    LogCapture log;
    ASSERT_EQ(load(blocks, "flag fullsave"), 0) << log.text();
    ASSERT_TRUE(link()) << log.text();

    // The lambda reads the area member at each call and not when it is made, so the same one
    // describes the reloaded area further down.
    auto records = [this] {
        std::string text;
        for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
            text += describe_room(room);
        return text;
    };
    // Taken before the first area is deleted; only copies as text can be compared with the second
    // one.
    const std::string first_records = records();
    const std::string first = written();
    EXPECT_NE(first.find("event ENTER lua:greet()\r\n"), std::string::npos) << first;
    EXPECT_NE(first.find("home_name Усадьба\r\n"), std::string::npos) << first;

    // The written file again, with the script sections the area writer
    // would append.
    delete area;
    // RoomsOut writes no script sections, so the end mark is cut off, the sections are added, and
    // a new #END closes the file. Until the member is set again below, it points to a deleted
    // area.
    std::string again = first.substr(0, first.rfind("#END"));
    // The line before each "#~" ends in a bare newline on purpose. Just one character is dropped
    // there, so with "\r\n" a "\r" would stay at the end of the text.
    write_file("rooms.are", again + "#EVENTS\r\nold style\n#~\r\n\r\n#LUA\r\nprint(1)\n#~\r\n\r\n#END\r\n");
    ASSERT_EQ(load_tagged_area("rooms.are"), 0) << log.text();
    area = area_last;
    ASSERT_TRUE(link()) << log.text();
    // The records show that nothing is lost on reading, and the text that writing is stable.
    // Comparing the text alone would miss a value that both writes leave out.
    EXPECT_EQ(records(), first_records);
    EXPECT_EQ(written(), first);
    EXPECT_STREQ(area->event_text.c_str(), "old style");
    EXPECT_STREQ(area->lua_text.c_str(), "print(1)");
}

} // namespace
