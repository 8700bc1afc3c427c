// Persistent containers: their files read once and written back, the
// object update's cycle of freeing, saving and letting go, and the boot
// check of the containers folder.
#include "newolc_containers.h"

#include "arguments.h"
#include "db.h"
#include "fout.h"
#include "handlers.h"
#include "movement.h"
#include "mem.h"
#include "objects.h"
#include "paths.h"
#include "update.h"
#include "util.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/server_process.h"
#include "support/tiny_world.h"
#include "support/vault_area.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The uid sits on the prototype and names the save file, so file() yields "7.sav". Some tests
// spell that name out, so a new value has to be changed there too.
constexpr int CHEST_UID = 7;

// Ties the text to the " :: " separator in front of it, so a message that merely contains the
// words further on does not match. The end stays open unless the caller closes the text with a
// newline.
bool has_line(const std::string& log, const std::string& text)
{
    return log.find(" :: " + text) != std::string::npos;
}

// The vnums inside the container, outermost first, nested ones after
// their container in brackets; the container is not looked into.
std::string listing(const OBJ_DATA* first)
{
    std::string text;
    // Follows next_content order, which is the reverse of the record order in a file: records 3013
    // and then 3012 are listed as "3012 3013", because a later record is put in front.
    for (const OBJ_DATA* obj = first; obj; obj = obj->next_content) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(obj->prototype->vnum);
        // The recursion handles nesting of any depth, and an object without contents gets no
        // brackets. A 3012 holding one 3013 gives "3012[3013]".
        if (obj->contains)
            text += '[' + listing(obj->contains) + ']';
    }
    return text;
}

// A record of the container file form.
std::string container_record(int vnum, int nest = 0)
{
    std::string text = "#O\nVnum " + std::to_string(vnum) + "\n";
    // Zero leaves the Nest line out and makes a top-level record. container_record(3013, 1)
    // carries "Nest 1" and is read as lying inside the top-level object recorded before it.
    if (nest)
        text += "Nest " + std::to_string(nest) + "\n";
    return text + "End\n\n";
}

// The tiny world with a full-save vault: its chest (uid 7) stands in the
// strongroom, and the containers folder is empty.
class Containers : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test uses the same file name for uid 7, so a file left by an interrupted run would
        // otherwise be read as the chest's contents.
        fs::remove_all(folder());
        fs::create_directories(folder());
        vault = w.add_area("Vault", "Хранилищ|е|а|у|е|ем|е", 7000, 7099);
        vault->flags |= AREA_FULLSAVE;
        strongroom = w.add_room(vault, 7000, "Хранилище");
        chest_proto = w.add_obj_proto(vault, 7000, ITEM_CONTAINER, "сундук chest", "сундук||а|у||ом|е");
        // Must come before add_object: the object has its container_id as soon as it is made, and
        // that is taken from the uid on the prototype.
        chest_proto->uid = CHEST_UID;
        chest = w.add_object(chest_proto, strongroom);
    }

    void TearDown() override { fs::remove_all(folder()); }

    static fs::path folder() { return mud.path[PATH_CONTAINER_DIR]; }
    static fs::path file(int uid = CHEST_UID) { return folder() / (std::to_string(uid) + ".sav"); }

    // The cycle's bits are kept in value[1] of the prototype, not of the object, so all copies of
    // the chest share them. The mask hides whatever else value[1] holds, which lets tests compare
    // the whole result with an exact set of bits.
    int state() const { return chest_proto->value[1] & (CONT_WILLSAVE | CONT_LOADED | CONT_WILLFREE); }

    // What a command does when it puts an object into the chest.
    OBJ_DATA* put_in(OBJ_INDEX_DATA* proto)
    {
        OBJ_DATA* obj = create_object(proto, -1, false);
        obj->into_container(chest);
        // Puts CONT_WILLSAVE on the chest, which makes the next save or update pass write the
        // file. The tests call get_contents(chest) first, so the new object joins contents that
        // are already loaded.
        mark_container_changed(chest);
        return obj;
    }

    // gtest builds a new fixture for each test, so the prototypes and their state bits start
    // afresh. The pointers below refer to things that live in this world and are not freed here.
    TinyWorld w;
    AREA_DATA* vault = nullptr;
    ROOM_INDEX_DATA* strongroom = nullptr;
    OBJ_INDEX_DATA* chest_proto = nullptr;
    OBJ_DATA* chest = nullptr;
};

// Both conditions are needed. The urn has a uid but is not a container, the bag is a container
// without a uid, and each ends up with container_id 0.
TEST_F(Containers, OnlyContainersOfAPrototypeWithAUidArePersistent)
{
    EXPECT_EQ(chest->container_id, CHEST_UID);
    OBJ_INDEX_DATA* urn = w.add_obj_proto(vault, 7001, ITEM_TRASH, "урна urn", "урн|а|ы|е|у|ой|е");
    urn->uid = 8;
    OBJ_DATA* bag = w.add_object(w.bag_proto, strongroom);
    EXPECT_EQ(w.add_object(urn, strongroom)->container_id, 0);
    EXPECT_EQ(bag->container_id, 0);

    // A plain bag is only its contents list.
    OBJ_DATA* torch = create_object(w.torch_proto, -1, false);
    torch->into_container(bag);
    EXPECT_EQ(get_contents(bag), torch);
    // For a plain bag the call hands back its argument and sets no bits on the prototype, so
    // callers may use it on any container without checking first.
    EXPECT_EQ(mark_container_changed(bag), bag);
    EXPECT_EQ(w.bag_proto->value[1] & (CONT_WILLSAVE | CONT_LOADED | CONT_WILLFREE), 0);
    EXPECT_EQ(get_contents(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Reading a container file

struct ContainersReadCase {
    // Becomes the last part of the gtest name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    std::string file;
    const char* contents; // listing() of what was read
    const char* bug;      // null: nothing logged
};

// Loading stops at the first thing it cannot read and keeps the objects made so far: after "#X"
// the well-formed record of 3011 is not read. A file that ends without "#END" gives the same
// message as text outside a section. In NestedRecords the 3013 with Nest 1 goes into the 3012
// before it, and the 3011 that follows is top-level again and lands in front: "3011 3012[3013]".
const ContainersReadCase containers_read_cases[] = {
    {"TwoRecords", "#V 54\r\n\r\n" + container_record(3013) + container_record(3012) + "#END\r\n", "3012 3013", nullptr},
    {"NestedRecords", "#V 54\r\n\r\n" + container_record(3012) + container_record(3013, 1) + container_record(3011) + "#END\r\n", "3011 3012[3013]",
     nullptr},
    {"CommentsAndLowerCaseSections", "* kept by the vault\n#v 54\n* two\n" + container_record(3013) + "#o\nVnum 3011\nEnd\n#end\n",
     "3011 3013", nullptr},
    {"NoVersionLineReadsOldRecords", container_record(3013) + "#END\n", "3013", nullptr},
    {"OnlyTheEnd", "#END\r\n", "", nullptr},
    {"BadSectionKeepsWhatCameBefore", "#V 54\n" + container_record(3013) + "#X\n" + container_record(3011) + "#END\n", "3013",
     "fread_obj: bad section 'X' in loading containers."},
    {"TextOutsideASection", "#V 54\n" + container_record(3013) + "Vnum 3011\n#END\n", "3013",
     "fread_obj - unknown tag in loading containers"},
    {"CutShort", "#V 54\n" + container_record(3013), "3013", "fread_obj - unknown tag in loading containers"},
};

// gtest finds this by argument-dependent lookup and prints the row's name on a failure instead of
// its raw bytes. It must stay in the namespace of the struct.
void PrintTo(const ContainersReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ContainerFiles : public Containers, public testing::WithParamInterface<ContainersReadCase> {};

TEST_P(ContainerFiles, AreReadIntoTheContainer)
{
    const ContainersReadCase& c = GetParam();
    write_file(file(), c.file);
    // Begins after the file is written and before the read, so the log text checked below comes
    // from the load.
    LogCapture log;
    get_contents(chest);
    EXPECT_EQ(listing(chest->contains), c.contents);
    if (c.bug)
        EXPECT_TRUE(has_bug(log.text(), c.bug)) << log.text();
    else
        EXPECT_EQ(log.text().find("[ BUG ]"), std::string::npos) << log.text();
    // Holds for the damaged files too: they count as loaded, and the load itself leaves no save
    // pending. A look at a broken file therefore does not schedule it for rewriting.
    EXPECT_EQ(state(), CONT_LOADED);
}

INSTANTIATE_TEST_SUITE_P(Containers, ContainerFiles, testing::ValuesIn(containers_read_cases),
                         [](const testing::TestParamInfo<ContainersReadCase>& info) { return std::string(info.param.name); });

// The file is replaced behind the loaded chest, so a second read would show up as 3012 in the
// listing.
TEST_F(Containers, TheFileIsReadOnceUntilTheContainerIsLetGo)
{
    write_file(file(), "#V 54\n" + container_record(3013) + container_record(3011) + "#END\n");
    OBJ_DATA* first = get_contents(chest);
    // What a second read would bring.
    write_file(file(), "#V 54\n" + container_record(3012) + "#END\n");
    EXPECT_EQ(get_contents(chest), first);
    // This pass sets CONT_WILLFREE and the look after it clears the bit again, so the next pass
    // only marks once more. If the look left the bit standing, that next pass would drop the
    // contents and the following look would bring 3012.
    update_container(chest); // the pass marks it
    // A look in between keeps it for another pass.
    EXPECT_EQ(get_contents(chest), first);
    update_container(chest);
    EXPECT_EQ(get_contents(chest), first);
    EXPECT_EQ(listing(first), "3011 3013");
    EXPECT_EQ(state(), CONT_LOADED);
}

TEST_F(Containers, AMissingFileIsAnEmptyContainerAndTheNextSaveMakesIt)
{
    LogCapture log;
    EXPECT_EQ(get_contents(chest), nullptr);
    EXPECT_EQ(log.text().find("[ BUG ]"), std::string::npos) << log.text();
    // The flag is global. Left off after the open, it would silence later bug reports as well, not
    // just the one about the missing file.
    EXPECT_TRUE(bug_logging) << "switched off only around the open";
    EXPECT_FALSE(fs::exists(file()));

    put_in(w.torch_proto);
    EXPECT_EQ(state(), CONT_LOADED | CONT_WILLSAVE);
    // Writes the marked chest and takes CONT_WILLSAVE off, but leaves the contents in memory:
    // CONT_LOADED stays.
    save_containers();
    EXPECT_EQ(state(), CONT_LOADED);
    // The version line and the blank line after it end in "\r\n", while the lines of a record end
    // in a bare "\n".
    EXPECT_TRUE(read_file(file()).starts_with("#V 54\r\n\r\n#O\nVnum 3013\n"));
}

// Loaded, untouched for a pass, saved when changed, let go at a later pass,
// and read back at the next look.
TEST_F(Containers, LifecycleOverObjectUpdatePasses)
{
    get_contents(chest);
    OBJ_DATA* torch = put_in(w.torch_proto);
    OBJ_DATA* pouch = put_in(w.bag_proto);
    // Goes into the pouch, one level below the chest, so the file has to carry the nesting for the
    // last listing to come out right.
    create_object(w.arrows_proto, -1, false)->into_container(pouch);

    update_container(chest);
    EXPECT_EQ(state(), CONT_LOADED | CONT_WILLSAVE | CONT_WILLFREE) << "first pass after the last look";
    EXPECT_FALSE(fs::exists(file()));

    // A pending save takes the place of letting go in this pass. The file is therefore on disk one
    // full pass before the objects are destroyed.
    update_container(chest);
    EXPECT_EQ(state(), CONT_LOADED | CONT_WILLFREE) << "second pass: saved, still loaded";
    ASSERT_TRUE(fs::exists(file()));
    EXPECT_TRUE(torch->valid);

    update_container(chest);
    EXPECT_EQ(state(), 0) << "a later pass lets the contents go";
    EXPECT_EQ(chest->contains, nullptr);
    // The pointers are read after their objects were let go, so this relies on a released OBJ_DATA
    // staying readable with valid turned off.
    EXPECT_FALSE(torch->valid);
    EXPECT_FALSE(pouch->valid);

    // Reading reverses the record order, so this result means the file holds 3013 first, then 3012
    // with the nested 3011 after it.
    EXPECT_EQ(listing(get_contents(chest)), "3012[3011] 3013");
    EXPECT_EQ(state(), CONT_LOADED);
}

TEST_F(Containers, TheObjectUpdateDrivesTheCycle)
{
    get_contents(chest);
    OBJ_DATA* torch = put_in(w.torch_proto);
    // Three passes because the chest was changed: the first marks it, the second saves and the
    // third lets the contents go, as in the direct calls of the test above.
    for (int pass = 0; pass < 3; ++pass)
        ObjUpdate();
    EXPECT_TRUE(read_file(file()).starts_with("#V 54\r\n\r\n#O\nVnum 3013\n"));
    EXPECT_FALSE(torch->valid);
    EXPECT_EQ(chest->contains, nullptr);
    // Letting go takes the contents; the chest itself stays in the room and can be looked into
    // again.
    EXPECT_TRUE(chest->valid);
    EXPECT_EQ(listing(get_contents(chest)), "3013");
}

TEST_F(Containers, AnUnchangedContainerIsLetGoWithoutWriting)
{
    // The comment line and the bare newlines are things the writer would not reproduce, so an
    // equal text at the end proves the file was not written.
    const std::string text = "* hand-made\n#V 54\n" + container_record(3013) + "#END\n";
    write_file(file(), text);
    get_contents(chest);
    update_container(chest);
    EXPECT_NE(chest->contains, nullptr) << "kept through the first pass";
    // Two passes are enough here. With no save pending, the pass that finds CONT_WILLFREE set goes
    // straight to letting go.
    update_container(chest);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(chest->contains, nullptr);
    EXPECT_EQ(read_file(file()), text);
    update_container(chest); // not loaded: nothing to do
    EXPECT_EQ(state(), 0);
}

// A purge destroys the chest and a reset makes it again: the new chest reads
// the file the old one left, and a later save still lists what was in it.
TEST_F(Containers, APurgedChestMadeAgainByAResetReadsItsFile)
{
    OBJ_INDEX_DATA* ring_proto = w.add_obj_proto(vault, 7003, ITEM_JEWELRY, "кольцо ring", "кольц|о|а|у|о|ом|е");
    replace_string(ring_proto->long_descr, "Тут лежит кольцо."); // without one it is not listed
    // Object and room both have vnum 7000 in this world.
    w.add_reset(strongroom, 'O', 7000, 0, 7000, 0);
    get_contents(chest);
    put_in(ring_proto);
    save_containers();
    ASSERT_NE(read_file(file()).find("Vnum 7003\n"), std::string::npos) << read_file(file());

    // The last copy is gone, so the shared bits have to be cleared with it. With CONT_LOADED left
    // on the prototype, the new chest would pass for loaded while empty, and a save could then
    // write that emptiness over the file. The fixture's chest pointer must not be used after this;
    // the test goes on with the new object.
    destroy_object(chest);
    EXPECT_EQ(state(), 0);
    reset_room(strongroom);
    OBJ_DATA* again = strongroom->contents;
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->prototype, chest_proto);

    OutputCapture cap;
    cap.attach(w.ivan);
    char_to_room(w.ivan, strongroom);
    // Throws away what Ivan was sent on entering the room, so the text checked below is that of
    // the look alone.
    cap.take(w.ivan);
    // The look command itself has to trigger the load: the test makes no get_contents call for the
    // new chest.
    run_with_copy(w.ivan, do_look, "in сундук");
    const std::string seen = cap.take(w.ivan);
    EXPECT_NE(seen.find("кольцо"), std::string::npos) << seen;
    EXPECT_EQ(listing(again->contains), "7003");

    save_all_containers();
    EXPECT_NE(read_file(file()).find("Vnum 7003\n"), std::string::npos) << read_file(file());
}

// Two copies share their prototype's state: one destroyed while the other
// stands leaves it, or the other would read its file a second time.
TEST_F(Containers, ADestroyedCopyLeavesTheStateOfTheOneStanding)
{
    write_file(file(), "#V 54\n" + container_record(3013) + "#END\n");
    get_contents(chest);
    // The second copy exists just long enough to be destroyed. If that cleared CONT_LOADED, the
    // next get_contents would read the file on top of the contents and list 3013 twice.
    destroy_object(w.add_object(chest_proto, strongroom));
    EXPECT_EQ(state(), CONT_LOADED);
    EXPECT_EQ(listing(get_contents(chest)), "3013");
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(Containers, AnEmptyContainerWritesOnlyTheEnd)
{
    FOUT out;
    EXPECT_TRUE(out.put_CONTAINER(chest));
    // With nothing to store, the version line is left out as well. The reader takes such a file as
    // an empty container without complaint, as the OnlyTheEnd row shows.
    EXPECT_EQ(read_file(file()), "#END\r\n");
}

TEST_F(Containers, ObjectsThatMayNotOutliveTheRebootStayOut)
{
    get_contents(chest);
    put_in(w.sword_proto); // limited
    // The flag is set after the object is already inside and the chest marked, so it has to be
    // checked when the file is written, not when the object goes in.
    put_in(w.torch_proto)->extra_flags |= ITEM_NOTSAVE;
    put_in(w.arrows_proto);
    FOUT out;
    ASSERT_TRUE(out.put_CONTAINER(chest));
    const std::string text = read_file(file());
    // The first record follows the version line directly: skipped objects, the sword 3014 and the
    // torch 3013, leave no trace in the file.
    EXPECT_TRUE(text.starts_with("#V 54\r\n\r\n#O\nVnum 3011\n")) << text;
    EXPECT_TRUE(text.ends_with("End\n\n#END\r\n")) << text;
    EXPECT_EQ(text.find("Vnum 3014"), std::string::npos);
    EXPECT_EQ(text.find("Vnum 3013"), std::string::npos);
}

TEST_F(Containers, AreaSavesWriteLoadedContainersOnly)
{
    OBJ_INDEX_DATA* coffer_proto = w.add_obj_proto(vault, 7002, ITEM_CONTAINER, "ларец coffer", "ларец||а|у||ом|е");
    coffer_proto->uid = 9;
    w.add_object(coffer_proto, strongroom);
    // The coffer is in the same area but is not looked into. Its comment line would disappear if
    // the file were written.
    write_file(file(9), "* never loaded\n#END\n");

    get_contents(chest);
    // Without the second argument set, an unchanged container is passed over, and having nothing
    // to write still counts as success.
    EXPECT_TRUE(save_area_containers(vault, false));
    EXPECT_FALSE(fs::exists(file())) << "loaded but unchanged";

    // Now the loaded chest is written although unchanged. The coffer must still be skipped: its
    // list in memory is empty because it was not read, and writing that would wipe its file.
    EXPECT_TRUE(save_area_containers(vault, true));
    EXPECT_EQ(read_file(file()), "#END\r\n");
    EXPECT_EQ(read_file(file(9)), "* never loaded\n#END\n");

    put_in(w.torch_proto);
    save_all_containers();
    EXPECT_TRUE(read_file(file()).starts_with("#V 54"));
    EXPECT_EQ(state(), CONT_LOADED);
}

TEST_F(Containers, AFailedWriteKeepsTheOldFileAndTheChange)
{
    write_file(file(), "#END\r\n");
    get_contents(chest);
    put_in(w.torch_proto);
    LogCapture log;
    bool saved;
    {
        ReadOnlyFolder locked(folder());
        // GTEST_SKIP returns from the test, so the code below does not reach the unset value of
        // saved.
        if (!locked.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        saved = save_area_containers(vault, false);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(read_file(file()), "#END\r\n");
    // The failed attempt leaves no partial or temporary file next to the old one.
    EXPECT_EQ(entries(folder()), std::vector<std::string>{"7.sav"});
    // Still marked: the next pass saves again instead of letting it go.
    EXPECT_EQ(state(), CONT_LOADED | CONT_WILLSAVE);
    // The folder is writable again once the block above has closed. The first pass adds
    // CONT_WILLFREE, the second still finds CONT_WILLSAVE and writes, so the torch is on disk
    // while the contents remain in memory.
    update_container(chest);
    update_container(chest);
    EXPECT_NE(chest->contains, nullptr);
    EXPECT_TRUE(read_file(file()).starts_with("#V 54"));
}

// ---------------------------------------------------------------------------
// The boot check

TEST_F(Containers, CheckReadsEveryContainerAndReportsDeadFiles)
{
    // A second full-save area: its file belongs to a container too.
    AREA_DATA* crypt = w.add_area("Crypt", "Склеп||а|у||ом|е", 7100, 7199);
    crypt->flags |= AREA_FULLSAVE;
    OBJ_INDEX_DATA* coffin_proto = w.add_obj_proto(crypt, 7100, ITEM_CONTAINER, "гроб coffin", "гроб||а|у||ом|е");
    coffin_proto->uid = 3;
    OBJ_DATA* coffin = w.add_object(coffin_proto, w.add_room(crypt, 7100, "Склеп"));

    write_file(file(), "#V 54\n" + container_record(3013) + "#END\n");
    // An empty but existing file: the coffin must count as loaded afterwards, and its file must
    // not be reported as dead.
    write_file(file(3), "#END\n");
    write_file(file(99), "#END\n");
    // Every stray entry in the folder is reported, not just files in the form of a uid with
    // ".sav".
    write_file(folder() / "notes.txt", "");

    LogCapture log;
    load_all_containers();
    const std::string text = log.text();
    EXPECT_TRUE(has_line(text, "Loading '7.sav'\n")) << text;
    EXPECT_TRUE(has_line(text, "Loading '3.sav'\n"));
    EXPECT_TRUE(has_line(text, "Checked 1 containers (0 had errors)\n"));
    EXPECT_TRUE(has_line(text, "Dead container: '99.sav'. Check and remove it!\n"));
    EXPECT_TRUE(has_line(text, "Dead container: 'notes.txt'. Check and remove it!\n"));
    EXPECT_EQ(text.find("Dead container: '7.sav'"), std::string::npos);
    EXPECT_EQ(text.find("Dead container: '3.sav'"), std::string::npos);
    // The two are 99.sav, whose uid no prototype has, and notes.txt.
    EXPECT_TRUE(has_line(text, "Dead containers found: 2\n"));
    EXPECT_EQ(listing(chest->contains), "3013");
    EXPECT_EQ(coffin_proto->value[1] & CONT_LOADED, CONT_LOADED);

    // Loaded ones are not read again.
    LogCapture again;
    // CONT_LOADED is still set from the first call. Another read would log "Loading" again and
    // could double the chest's contents.
    load_all_containers();
    EXPECT_EQ(again.text().find("Loading"), std::string::npos);
    EXPECT_EQ(listing(chest->contains), "3013");
    destroy_object(coffin);
}

} // namespace

// ---------------------------------------------------------------------------
// The -checkcontainers run of the real program

namespace {

TEST(ContainerCheckMode, ReadsAndRewritesTheContainersOfTheWorld)
{
    ServerProcess server;
    const fs::path area = server.directory() / "area";
    const fs::path containers = server.directory() / "containers";
    // The area and the container files have to be in place before the start, because the program
    // reads them while it boots.
    add_vault_area(area);
    write_file(containers / "7.sav", "* by hand\n#V 54\n#O\nVnum 7001\nEnd\n#END\n");
    write_file(containers / "12.sav", "#END\n");

    server.start({"-checkcontainers", std::to_string(free_loopback_port())});
    // In this mode the program ends by itself with code 0; a run that went on serving would hit
    // the timeout.
    ASSERT_EQ(server.wait_for_exit(EXIT_TIMEOUT_MS), 0) << server.console();
    const std::string console = server.console();
    EXPECT_NE(console.find(":: Loading '7.sav'\n"), std::string::npos) << console;
    EXPECT_NE(console.find(":: Checked 1 containers (0 had errors)\n"), std::string::npos) << console;
    EXPECT_NE(console.find(":: Dead container: '12.sav'. Check and remove it!\n"), std::string::npos);
    EXPECT_NE(console.find(":: Dead containers found: 1\n"), std::string::npos);
    // Written back in the current form; the dead file is left to the operator.
    const std::string rewritten = read_file(containers / "7.sav");
    // The hand-written comment is gone and the header has its "\r\n" and blank line, which shows
    // the file was written anew rather than just read.
    EXPECT_TRUE(rewritten.starts_with("#V 54\r\n\r\n#O\nVnum 7001\n")) << rewritten;
    EXPECT_TRUE(rewritten.ends_with("End\n\n#END\r\n")) << rewritten;
    EXPECT_EQ(read_file(containers / "12.sav"), "#END\n");
}

} // namespace
