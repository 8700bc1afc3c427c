// Leaving the game and deleting characters: what a quit keeps, the gryphon
// links, the save command, the two steps of delete, what a deletion
// changes (and leaves alone when its backup fails), divorce, and restoring
// a deleted character, in the scratch run directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "act_comm.h"
#include "clans.h"
#include "comm.h"
#include "db.h"
#include "find.h"
#include "handlers.h"
#include "interp.h"
#include "login.h"
#include "mem.h"
#include "mudstate.h"
#include "newolc_sidetables.h"
#include "objects.h"
#include "password_hashing.h"
#include "paths.h"
#include "russian.h"
#include "save.h"
#include "script_value.h"
#include "service_standins.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "support/fake_sockets.h"
#include "support/log_capture.h"
#include "support/login_dialogue.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"
#include "wiznet.h"

namespace act_comm_test {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, without an error. A check that some text
// is absent therefore also holds for a missing file, while a check for presence or for an exact
// text does not. Binary mode keeps line ends as they were written.
std::string ac_read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The stream is a temporary, so it is flushed and closed before the
// function returns and the code under test sees the full text. The folder must exist already: a
// failed open is not reported here.
void ac_write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

fs::path ac_path(const char* folder, const std::string& name)
{
    return scratch_directory() / folder / name;
}

// ---------------------------------------------------------------------------
// What stays over a quit

class QuitKeepsTest : public testing::Test {
protected:
    // The pet and the mobile come from the same wolf prototype and stand in the same room. The
    // ACT_PET bit set on one of them is the difference between their rows in the table below.
    QuitKeepsTest()
    {
        limbo = w.add_limbo();
        // These vnums lie in limbo, outside the world's ordinary areas. Vnum 40 is the
        // counterexample: it shares the area with the other four but is expected to be lost, so
        // being in limbo does not by itself keep an object.
        for (int vnum : {13, 17, 32, 38, 40})
            w.add_obj_proto(limbo, vnum, ITEM_TRASH, "thing", "вещ|ь|и|и|ь|ью|и");
        testing_proto = w.add_obj_proto(w.forest, 5050, ITEM_TRASH, "stone", "кам|ень|ня|ню|ень|нем|не");
        pet = w.add_mobile(w.wolf_proto, w.square);
        pet->act |= ACT_PET;
        mobile = w.add_mobile(w.wolf_proto, w.square);
    }
    // The body of a destructor runs before the members are destroyed, so the world still exists
    // while the servants are taken out of it.
    ~QuitKeepsTest() override { remove_undead_servants(); }

    OBJ_INDEX_DATA* proto(int vnum) { return get_obj_index(vnum); }

    TinyWorld w;
    AREA_DATA* limbo = nullptr;
    OBJ_INDEX_DATA* testing_proto = nullptr;
    CHAR_DATA* pet = nullptr;
    CHAR_DATA* mobile = nullptr;
};

TEST_F(QuitKeepsTest, WhatIsLostOnQuit)
{
    enum Who { PLAYER, PET, MOBILE };
    // One row is one object in one carrier's hands. Item type, level, first value and extra flags
    // are overwritten on the object and not on its prototype, which is how vnum 3013 can serve as
    // trash, as a container and as a key.
    struct Case {
        const char* what;
        Who who;
        int vnum;
        int type;
        int levels_above; // above its carrier's level
        int value0;
        int64_t extra;
        bool lost;
    };
    // Neighbouring rows differ in one respect, so a failure points at one rule. The level rule
    // turns between 8 and 9: for a carrier of level 10, an object of level 18 stays and one of
    // level 19 goes. The rows about keys, flags and the test area use the carrier's own level, and
    // the mobile's object is five levels below it, so the level rule cannot be what loses them.
    const Case cases[] = {
        {"nine levels above", PLAYER, 3013, ITEM_TRASH, 9, 0, 0, true},
        {"eight levels above", PLAYER, 3013, ITEM_TRASH, 8, 0, 0, false},
        {"a container nine above", PLAYER, 3013, ITEM_CONTAINER, 9, 0, 0, false},
        {"vnum 13 nine above", PLAYER, 13, ITEM_TRASH, 9, 0, 0, false},
        {"vnum 17 nine above", PLAYER, 17, ITEM_TRASH, 9, 0, 0, false},
        {"vnum 32 nine above", PLAYER, 32, ITEM_TRASH, 9, 0, 0, false},
        {"vnum 38 nine above", PLAYER, 38, ITEM_TRASH, 9, 0, 0, false},
        {"vnum 40 nine above", PLAYER, 40, ITEM_TRASH, 9, 0, 0, true},
        {"an area key", PLAYER, 3013, ITEM_KEY, 0, 0, 0, true},
        {"an area key that stays", PLAYER, 3013, ITEM_KEY, 0, 0, ITEM_STAY_AREA, false},
        {"a key with a value", PLAYER, 3013, ITEM_KEY, 0, 5, 0, false},
        {"notsave", PLAYER, 3013, ITEM_TRASH, 0, 0, ITEM_NOTSAVE, true},
        {"of a test area", PLAYER, 5050, ITEM_TRASH, 0, 0, 0, true},
        {"a pet's own", PET, 3013, ITEM_TRASH, 0, 0, 0, false},
        {"a pet's notsave", PET, 3013, ITEM_TRASH, 0, 0, ITEM_NOTSAVE, true},
        {"a mobile's", MOBILE, 3013, ITEM_TRASH, -5, 0, 0, true},
    };
    // The flag goes on the area that holds vnum 5050. That object is at its carrier's level, with
    // no flags of its own, so its loss has to come from the area.
    w.forest->flags |= AREA_TESTING;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* carrier = c.who == PLAYER ? w.ivan : c.who == PET ? pet : mobile;
        OBJ_DATA* obj = w.give_object(proto(c.vnum), carrier);
        ASSERT_NE(obj, nullptr);
        obj->item_type = c.type;
        obj->level = carrier->level + c.levels_above;
        obj->value[0] = c.value0;
        obj->extra_flags = c.extra;
        // A fresh count for every row keeps one row's objects from bearing on the next. The count
        // matters for undead servants, which the next test covers.
        int counter = 0;
        EXPECT_EQ(obj_lost_on_quit(carrier, obj, &counter), c.lost);
        // Removed before the next row, so that a carrier does not pile up objects from the rows
        // before.
        destroy_object(obj);
    }
    w.forest->flags &= ~AREA_TESTING;
}

// A servant keeps what it wears, and of the rest as many as it may carry
// and one more.
TEST_F(QuitKeepsTest, AnUndeadServantKeepsWhatItWearsAndWhatItMayCarry)
{
    CHAR_DATA* servant = make_undead_servant(w, nullptr, 0, "skeleton", w.square);
    const int limit = carry_count_limit(servant);
    OBJ_DATA* worn = w.give_object(w.torch_proto, servant);
    equip_char(worn, WEAR_HOLD);
    OBJ_DATA* carried = w.give_object(w.torch_proto, servant);

    // The count starts well past the limit on purpose: a loose object would be lost at this count,
    // so being worn is what saves this one.
    int counter = limit + 5;
    EXPECT_FALSE(obj_lost_on_quit(servant, worn, &counter)) << "worn, whatever the count";
    EXPECT_EQ(counter, limit + 5) << "worn objects are not counted";
    // The object is judged by the count before it is added, and then the count rises whether it
    // stays or goes. With a limit of 3, an object met at count 3 stays and makes it 4, and one met
    // at 4 is lost and makes it 5. The same object is asked about twice, since the question itself
    // does not remove it.
    counter = limit;
    EXPECT_FALSE(obj_lost_on_quit(servant, carried, &counter)) << "the one beyond the limit stays";
    EXPECT_EQ(counter, limit + 1);
    EXPECT_TRUE(obj_lost_on_quit(servant, carried, &counter)) << "the next one goes";
    EXPECT_EQ(counter, limit + 2);
}

class QuitFileTest : public testing::Test {
protected:
    QuitFileTest()
    {
        fs::create_directories(scratch_directory() / "player");
        w.ivan->race = w.human;
    }
    // The folder goes with everything in it, so a saved Ivan cannot be found by a later test.
    ~QuitFileTest() override { fs::remove_all(scratch_directory() / "player"); }

    // Declared before the world, so it is set up first and is still in force while the world is
    // being torn down.
    SavingScope saving_{true};
    TinyWorld w;
};

TEST_F(QuitFileTest, QuittingDropsWhatIsTooHighBeforeTheSave)
{
    // The three objects are handed out after this save, so they can reach the file only through a
    // later write, the one made by the quit.
    ASSERT_TRUE(save_character(w.ivan));
    OBJ_INDEX_DATA* high_proto = w.add_obj_proto(w.city, 3020, ITEM_TRASH, "rod", "жезл||а|у||ом|е");
    OBJ_INDEX_DATA* melting_proto = w.add_obj_proto(w.city, 3021, ITEM_TRASH, "orb", "шар||а|у||ом|е");
    OBJ_DATA* high = w.give_object(high_proto, w.ivan);
    OBJ_DATA* melting = w.give_object(melting_proto, w.ivan);
    OBJ_DATA* kept = w.give_object(w.torch_proto, w.ivan);
    // Both lost objects sit nine levels above him, the first distance that is refused, and the
    // kept one sits at eight. The two lost ones differ in ITEM_MELT_DROP, which decides whether
    // the object lands in the room or is destroyed.
    high->level = melting->level = w.ivan->level + 9;
    melting->extra_flags |= ITEM_MELT_DROP;
    kept->level = w.ivan->level + 8;

    ASSERT_TRUE(raw_quit(w.ivan, QUIT_SILENT));
    EXPECT_EQ(high->in_room, w.square) << "dropped where he stood";
    EXPECT_FALSE(melting->valid) << "melted away";
    const std::string saved = ac_read(scratch_directory() / "player" / "Ivan");
    // The line end belongs to the search text: without it a longer vnum that starts with the same
    // digits would match too.
    EXPECT_EQ(saved.find("Vnum 3020\n"), std::string::npos);
    EXPECT_EQ(saved.find("Vnum 3021\n"), std::string::npos);
    EXPECT_NE(saved.find("Vnum 3013\n"), std::string::npos) << "eight levels above stays";
}

// ---------------------------------------------------------------------------
// Gryphon links

TEST(GryphonLinks, DissolveInPairsFromEitherSide)
{
    TinyWorld w;
    CHAR_DATA* olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 10, w.square);
    // A link has two halves. The guard holds gryphon_guardian, whose value is the one he guards,
    // and the guarded one holds gryphon_guarded_by, whose value is the guard. Each flag sets one
    // half, so a row can describe a link whose halves disagree or one that exists on a single
    // side.
    struct Case {
        const char* what;
        bool ivan_guards_maria, maria_guarded_by_ivan;
        bool maria_guards_ivan, ivan_guarded_by_maria;
        bool maria_guarded_by_olga;
    };
    const Case cases[] = {
        {"he guards her, both sides", true, true, false, false, false},
        {"she guards him, both sides", false, false, true, true, false},
        {"he names her, she names another", true, false, false, false, true},
        {"only her side names him", false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both start without variables, because some rows leave a link standing on her side and it
        // would be mistaken for part of the next row.
        w.ivan->vars.Clear();
        w.maria->vars.Clear();
        if (c.ivan_guards_maria)
            w.ivan->vars.SetForDuration("gryphon_guardian", ScriptValue(w.maria), "");
        if (c.ivan_guarded_by_maria)
            w.ivan->vars.SetForDuration("gryphon_guarded_by", ScriptValue(w.maria), "");
        if (c.maria_guarded_by_ivan)
            w.maria->vars.SetForDuration("gryphon_guarded_by", ScriptValue(w.ivan), "");
        if (c.maria_guarded_by_olga)
            w.maria->vars.SetForDuration("gryphon_guarded_by", ScriptValue(olga), "");
        if (c.maria_guards_ivan)
            w.maria->vars.SetForDuration("gryphon_guardian", ScriptValue(w.ivan), "");

        // Called for Ivan alone in every row. His own variables lead to the partner, and the
        // partner's half is removed if it points back at him.
        dissolve_guardian_links(w.ivan);
        // His side ends empty even in the third row, where he names Maria but she names Olga: a
        // link without a matching half is still dropped on his side.
        EXPECT_TRUE(w.ivan->vars.empty());
        EXPECT_EQ(w.maria->vars.Find("gryphon_guardian", SVT_CHAR), -1);
        // Three outcomes for her half. In the third row it points at Olga and must survive. In the
        // first two rows Ivan had a link to her, so nothing may remain. In the last row he holds
        // no variable that leads to her, so her half stays as it was.
        if (c.maria_guarded_by_olga)
            EXPECT_EQ(w.maria->vars.Get("gryphon_guarded_by", SVT_CHAR).GetChar(), olga) << "not his link";
        else if (c.ivan_guards_maria || c.ivan_guarded_by_maria)
            EXPECT_EQ(w.maria->vars.Find("gryphon_guarded_by", SVT_CHAR), -1);
        else
            EXPECT_EQ(w.maria->vars.Get("gryphon_guarded_by", SVT_CHAR).GetChar(), w.ivan)
                << "a link from her side alone is not his to dissolve";
    }
    // The last row leaves Maria a value that points at Ivan. Clearing both drops such values while
    // the characters they point to still exist.
    w.ivan->vars.Clear();
    w.maria->vars.Clear();
}

// ---------------------------------------------------------------------------
// Players' files: deleting, divorce, restoring, saving

constexpr int64_t AC_NOW = 1700000000;

// The scratch directory is shared with other tests, so the fixture takes stock of it when it is
// built and puts it back when it is destroyed. In between a test may add, change or delete
// accounts, lists and players' files freely.
class PlayerFilesTest : public testing::Test {
protected:
    PlayerFilesTest()
    {
        mud_state = 0;
        for (const char* dir : {"player", "gods", "russian", "deleted"})
            fs::create_directories(scratch_directory() / dir);
        // Accounts are kept with their full text, because a test may rewrite or remove one that
        // was there before.
        for (const auto& entry : fs::directory_iterator(scratch_directory() / "ipsec"))
            accounts_.emplace_back(entry.path(), ac_read(entry.path()));
        // For the area folder the names are enough to tell what a test has added. Text is kept
        // just for the two lists below, which a deletion rewrites.
        for (const auto& entry : fs::directory_iterator(scratch_directory() / "area"))
            area_files_.insert(entry.path());
        for (const char* list : {"helperlist.txt", "testerlist.txt"})
            if (fs::exists(scratch_directory() / "area" / list))
                lists_.emplace_back(scratch_directory() / "area" / list, ac_read(scratch_directory() / "area" / list));
        helpers_ = helper_names();
        testers_ = tester_names();
        // Both levels are above 10, so deleting either of them leaves a backup even with a single
        // incarnation.
        prepare(w.ivan, "Ivan", 4001, 20);
        prepare(w.maria, "Maria", 4002, 12);
    }
    ~PlayerFilesTest() override
    {
        // Connections are closed first, while the fake sockets, the dialogues and the characters
        // they refer to are still alive; the members are destroyed after this body. The loop takes
        // the head each time and relies on the close to unlink it.
        while (descriptor_list)
            close_descriptor(descriptor_list);
        mud_state = 0;
        for (const char* dir : {"player", "gods", "russian", "deleted"})
            fs::remove_all(scratch_directory() / dir);
        // The folder is emptied before the old accounts are written back. A file made by a test
        // thus disappears, and one that a test changed or deleted returns with its old text.
        for (const auto& entry : fs::directory_iterator(scratch_directory() / "ipsec"))
            fs::remove(entry.path());
        for (const auto& [path, text] : accounts_)
            ac_write(path, text);
        // The paths are gathered first and removed after the walk, so the folder does not change
        // under its iterator. A list file that did not exist at the start is among them; one that
        // did is rewritten below.
        std::vector<fs::path> made;
        for (const auto& entry : fs::directory_iterator(scratch_directory() / "area"))
            if (!area_files_.count(entry.path()))
                made.push_back(entry.path());
        for (const fs::path& path : made)
            fs::remove_all(path);
        for (const auto& [path, text] : lists_)
            ac_write(path, text);
        // The lists in memory are restored as well as the files, since tests push names straight
        // into them.
        helper_names() = helpers_;
        tester_names() = testers_;
    }

    // Alone in an account of his own name, saved with it.
    void prepare(CHAR_DATA* ch, const char* account, int id, int level)
    {
        ch->level = level;
        ch->race = w.human;
        // One incarnation is the least telling value: whether a deletion leaves a backup then
        // depends on the level alone. Tests about the number of lives set their own.
        ch->pcdata->incarnations = 1;
        LOGIN_DATA& a = ch->pcdata->login;
        a.name = account;
        a.id = id;
        // A placeholder that no typed password is checked against. The test that goes through the
        // password step replaces it with a real hash.
        a.password = "$y$stored";
        a.add_multi(ch);
    }
    // Writes the three files that a registered character has: the character, his account, and the
    // file under his Russian name that holds his English one. A fatal assertion ends only this
    // function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void save_files(CHAR_DATA* ch)
    {
        ASSERT_TRUE(save_character(ch));
        ASSERT_TRUE(ch->pcdata->login.save());
        const char* rus = rus_name_path(ch->short_descr);
        ASSERT_NE(rus, nullptr);
        ASSERT_TRUE(write_name_file(rus, ch->name));
    }
    // A connection playing the character.
    LoginDialogue& playing(CHAR_DATA* ch)
    {
        // The dialogues are held by pointer, so a reference returned earlier stays good when a
        // second connection makes the vector grow.
        links_.emplace_back(std::make_unique<LoginDialogue>(fake));
        LoginDialogue& link = *links_.back();
        link.use_plain_codepage();
        DESCRIPTOR_DATA* d = link.connection();
        d->had_input = true;
        // Character and connection must point at each other: output finds the connection through
        // the character, and input finds the character through the connection.
        d->character = ch;
        ch->desc = d;
        link.nanny()->retire();
        return link;
    }
    // Calls the command directly, so the level that the interpreter would ask for plays no part
    // and Maria can act as the immortal at level 12. The names are copied first because the
    // command takes a writable buffer.
    std::string undelete(CHAR_DATA* immortal, const std::string& names)
    {
        cap.take(immortal); // what the room said before
        std::string line = names;
        do_undelete(immortal, line.data());
        return cap.take(immortal);
    }
    // A null path becomes an empty string, because building a std::string from a null pointer is
    // undefined.
    static std::string rus_file(const char* russian)
    {
        const char* path = rus_name_path(russian);
        return path ? path : "";
    }

    SavingScope saving_{true};
    // The variable is given the value it already has. The point is the end of the test, when
    // whatever the test made of it is put back.
    ScopedValue<uint64_t> side_tables_{side_table_state, side_table_state};
    TinyWorld w;
    // The clock stands still at a known value, so a stored time can be compared exactly, as the
    // divorce test does. It is set after the world is built, so building the world cannot disturb
    // it.
    ScopedValue<int64_t> time_{current_time, AC_NOW};
    FakeSockets fake;
    OutputCapture cap;
    std::vector<std::unique_ptr<LoginDialogue>> links_;
    std::vector<std::pair<fs::path, std::string>> accounts_;
    std::set<fs::path> area_files_;
    std::vector<std::pair<fs::path, std::string>> lists_;
    Vector<String> helpers_;
    Vector<String> testers_;
};

// ---------------------------------------------------------------------------
// The delete command

TEST_F(PlayerFilesTest, DeleteAsksForThePasswordChecksItBesideTheLoopAndCancels)
{
    // A real hash is needed here, because the typed password goes through the actual check.
    w.ivan->pcdata->login.password = hash_secret("Secr3t");
    ASSERT_NO_FATAL_FAILURE(save_files(w.ivan));
    LoginDialogue& link = playing(w.ivan);
    WiznetListener listener(WIZ_LOGINS);
    // The interpreter gets a writable copy of the line, as it would from a connection's input
    // buffer, so the literals themselves are not touched.
    auto typed = [&](const char* line) {
        std::string text = line;
        interpret(w.ivan, text.data(), false);
    };
    // Plays the part of the game loop: waits for the hash answer, hands it over, and repeats while
    // the check is pending. The 100 rounds are a bound, so an answer that does not come fails the
    // test and does not hang it. The output is taken afterwards, because the reply is written when
    // the answer is handed over.
    auto answered = [&] {
        for (int i = 0; i < 100 && delete_check_pending(w.ivan); ++i)
            if (wait_for_hash_answer(200))
                take_hash_answers();
        return link.take();
    };

    typed("delete");
    EXPECT_TRUE(sent_contains(link.take(), "Введите delete <Ваш пароль>\r\n"));

    // Opened before the first password is typed, so that the wrong and the right attempt both fall
    // within the captured log.
    LogCapture log;
    typed("delete wrong");
    EXPECT_TRUE(delete_check_pending(w.ivan)) << "the answer comes with a later pass";
    EXPECT_TRUE(sent_contains(answered(), "Неправильный пароль.  Ждём 10 секунд.\r\n"));
    // The ten seconds of the message are at least 40 pulses of waiting, that is four pulses to the
    // second.
    EXPECT_GE(w.ivan->wait, 40);
    EXPECT_FALSE(w.ivan->pcdata->confirm & CONFIRM_DELETE);
    // The penalty is cleared by hand so that the rest of the test does not have to sit it out.
    w.ivan->wait = 0;

    typed("delete Secr3t");
    const std::string armed = answered();
    EXPECT_TRUE(sent_contains(armed, "Введи просто delete (без аргументов) для подтверждения удаления.\r\n"
                                     "ВНИМАНИЕ: это необратимая команда. Прочитай help undelete.\r\n"
                                     "Введение команды delete с аргументом есть отмена попытки самоуничтожения.\r\n"))
        << armed;
    EXPECT_TRUE(w.ivan->pcdata->confirm & CONFIRM_DELETE);
    EXPECT_NE(listener.take().find("Иван намеревается уничтожить свой персонаж."), std::string::npos);
    const std::string logged = log.text();
    EXPECT_EQ(logged.find("Secr3t"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("wrong"), std::string::npos) << logged;
    EXPECT_EQ(std::string(link.connection()->last_command).find("Secr3t"), std::string::npos);

    // Once the deletion is armed, any argument cancels it and is not checked as a password. The
    // next bare command must then ask for the password again and must not delete.
    typed("delete anything");
    EXPECT_TRUE(sent_contains(link.take(), "Состояние самоуничтожения отменено.\r\n"));
    EXPECT_FALSE(w.ivan->pcdata->confirm & CONFIRM_DELETE);
    typed("delete");
    EXPECT_TRUE(sent_contains(link.take(), "Введите delete <Ваш пароль>\r\n")) << "cancelled: it asks again";
    EXPECT_TRUE(w.ivan->valid);

    typed("delete Secr3t");
    // The output is not needed here, but the call is: the confirmation bit is set when the answer
    // is handed over, and without it the next bare command would only ask for the password.
    answered();
    typed("delete");
    EXPECT_FALSE(w.ivan->valid);
    EXPECT_TRUE(link.closed());
    EXPECT_FALSE(fs::exists(ac_path("player", "Ivan")));
    EXPECT_TRUE(fs::exists(ac_path("deleted", "Ivan")));
    EXPECT_NE(listener.take().find("Персонаж Иван удалён."), std::string::npos);
}

// Each pending question has its own bit: the warning quit left is no
// confirmation of delete.
TEST_F(PlayerFilesTest, AQuitWarningIsNoConfirmationOfDelete)
{
    ASSERT_NO_FATAL_FAILURE(save_files(w.ivan));
    LoginDialogue& link = playing(w.ivan);
    // Assigned and not added, so the quit bit is the only one set. If delete tested for any
    // pending question, this bare command would destroy the character.
    w.ivan->pcdata->confirm = CONFIRM_QUIT;
    std::string line = "delete";
    interpret(w.ivan, line.data(), false);
    EXPECT_TRUE(w.ivan->valid);
    EXPECT_TRUE(sent_contains(link.take(), "Введите delete <Ваш пароль>\r\n"));
    EXPECT_TRUE(fs::exists(ac_path("player", "Ivan")));
}

// ---------------------------------------------------------------------------
// What a deletion changes

TEST_F(PlayerFilesTest, OnlyACharacterOfStandingLeavesABackup)
{
    struct Case {
        const char* name;
        const char* rus;
        int level;
        int incarnations;
        bool backup;
    };
    // Either condition is enough for a backup: a level above 10 or more than one incarnation.
    // Levels 10 and 11 with one incarnation mark the boundary, and Oleg at level 5 with three
    // shows that the second condition works alone.
    const Case cases[] = {
        {"Petr", "Петр||а|у|а|ом|е", 5, 1, false},
        {"Pavel", "Павел||а|у|а|ом|е", 10, 1, false},
        {"Gleb", "Глеб||а|у|а|ом|е", 11, 1, true},
        {"Oleg", "Олег||а|у|а|ом|е", 5, 3, true},
    };
    cap.attach(w.maria);
    int id = 5001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHAR_DATA* ch = w.add_player(c.name, c.rus, SEX_MALE, c.level, w.square);
        prepare(ch, c.name, id++, c.level);
        ch->pcdata->incarnations = c.incarnations;
        ASSERT_NO_FATAL_FAILURE(save_files(ch));
        // The path is worked out while the character exists, since it is derived from his
        // description and he is gone after the next call.
        const std::string rus = rus_file(ch->short_descr);
        delete_char(ch);
        // The old pointer is used after the deletion for one thing, reading the valid flag.
        EXPECT_FALSE(ch->valid);
        EXPECT_FALSE(fs::exists(ac_path("player", c.name)));
        EXPECT_FALSE(fs::exists(rus)) << "the Russian name is free again";
        EXPECT_EQ(fs::exists(ac_path("deleted", c.name)), c.backup);
        EXPECT_FALSE(fs::exists(ac_path("ipsec", std::string(c.name) + ".ips")));
        EXPECT_TRUE(fs::exists(ac_path("deleted", std::string(c.name) + ".ips"))) << "his account moves aside";
        // The account file moved aside in every row, but it is not enough for a restore: without
        // the character's own backup the command finds nobody.
        if (!c.backup)
            EXPECT_EQ(undelete(w.maria, std::string(c.name) + " " + c.name),
                      "Не существует такого удалённого персонажа.\r\n");
    }
}

TEST_F(PlayerFilesTest, TheDeletedCharacterLeavesHisTiesListsAndHomes)
{
    cap.attach(w.maria);
    ASSERT_NO_FATAL_FAILURE(save_files(w.ivan));
    clan_add_member(w.ivan, w.clan);
    const int members = w.clan->member_count;
    // Both halves of the memory are set: whom she remembers, and on his side by whom he is
    // remembered.
    replace_string(w.maria->remember, "Ivan");
    w.ivan->pcdata->remembered_by = "Maria";
    helper_names().push_back(String("Ivan"));
    tester_names().push_back(String("Ivan"));
    ac_write(ac_path("gods", "Ivan"), "Lev 20\n");

    AREA_DATA* mansions = w.add_area("Mansions", "Поместья|||||", 400000, 400999);
    set_text(mansions->file_name, "mansion.are");
    ScopedValue<AREA_DATA*> mansion_scope{mansion_area, mansions};
    ROOM_INDEX_DATA* hall = w.add_room(mansions, 400010, "Зал");
    ROOM_INDEX_DATA* other = w.add_room(mansions, 400020, "Зал");
    // Two rooms separate the two changes. In the first he is the owner, so the ownership must
    // change; in the second he is merely a guest, so the owner must stay and his name alone must
    // leave the guest list, turning "Ivan Gleb" into "Gleb".
    hall->owner_text = "Ivan";
    other->owner_text = "Maria";
    HOME_DATA* home = new HOME_DATA(other);
    home->guests = "Ivan Gleb";
    WiznetListener listener(WIZ_LOGINS);

    delete_char(w.ivan);
    EXPECT_FALSE(w.ivan->valid);
    EXPECT_STREQ(w.maria->remember, "") << "she forgets him";
    EXPECT_EQ(w.clan->member_count, members - 1);
    // His name was pushed on top of the lists the fixture had copied, so a size no greater than
    // the copy means that it was taken off again.
    EXPECT_FALSE(helper_names().size() > helpers_.size());
    EXPECT_FALSE(tester_names().size() > testers_.size());
    EXPECT_EQ(ac_read(scratch_directory() / "area" / "helperlist.txt").find("Ivan"), std::string::npos);
    EXPECT_EQ(ac_read(scratch_directory() / "area" / "testerlist.txt").find("Ivan"), std::string::npos);
    // His account has no other character, so there is nobody to inherit and the room gets the
    // marker. The test with Olga shows the other outcome.
    EXPECT_EQ(hall->owner_text, String("-Deleted-"));
    EXPECT_EQ(other->owner_text, String("Maria"));
    EXPECT_EQ(home->guests, String("Gleb"));
    EXPECT_TRUE(fs::exists(scratch_directory() / "area" / "mansion.are")) << "the mansion area is saved";
    EXPECT_FALSE(fs::exists(ac_path("gods", "Ivan")));
    EXPECT_TRUE(fs::exists(ac_path("deleted", "Ivan")));
    EXPECT_TRUE(fs::exists(ac_path("deleted", "Ivan.ips")));
    EXPECT_FALSE(fs::exists(ac_path("ipsec", "Ivan.ips")));
    EXPECT_NE(listener.take().find("Персонаж Иван удалён."), std::string::npos);
    // The homes are detached from their rooms before the world that owns the rooms is torn down.
    hall->set_home(nullptr);
    other->set_home(nullptr);
}

TEST_F(PlayerFilesTest, AFailedBackupChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(save_files(w.ivan));
    clan_add_member(w.ivan, w.clan);
    const int members = w.clan->member_count;
    replace_string(w.maria->remember, "Ivan");
    w.ivan->pcdata->remembered_by = "Maria";
    // The marriage is set on both sides because a deletion that went ahead would have it to undo.
    // The clan, the memory, the lists and the room are prepared for the same reason: each is a
    // change that must not happen before the backup has succeeded.
    w.ivan->pcdata->spouse = "Maria";
    w.maria->pcdata->spouse = "Ivan";
    helper_names().push_back(String("Ivan"));
    tester_names().push_back(String("Ivan"));
    AREA_DATA* mansions = w.add_area("Mansions", "Поместья|||||", 400000, 400999);
    set_text(mansions->file_name, "mansion.are");
    ScopedValue<AREA_DATA*> mansion_scope{mansion_area, mansions};
    ROOM_INDEX_DATA* hall = w.add_room(mansions, 400010, "Зал");
    hall->owner_text = "Ivan";
    // Taken before the attempt, so that the files can be compared with their earlier text in full
    // and not merely found to exist.
    const std::string player_file = ac_read(ac_path("player", "Ivan"));
    const std::string account_file = ac_read(ac_path("ipsec", "Ivan.ips"));
    const std::string rus = rus_file(w.ivan->short_descr);

    // Something that is no folder stands where the backups go.
    ac_write(scratch_directory() / "blocked", "");
    // The path is relative, like the usual one, and leads to the plain file made above. Since a
    // file cannot hold other files, writing the backup fails.
    ScopedValue<const char*> deleted_dir{mud.path[PATH_DELETED_DIR], "../blocked/"};
    WiznetListener listener(WIZ_LOGINS);
    delete_char(w.ivan);

    EXPECT_NE(listener.take().find("Error on creation backup file of Иван. Player NOT deleted."), std::string::npos);
    ASSERT_TRUE(w.ivan->valid);
    EXPECT_EQ(ac_read(ac_path("player", "Ivan")), player_file);
    EXPECT_EQ(ac_read(ac_path("ipsec", "Ivan.ips")), account_file);
    EXPECT_TRUE(fs::exists(rus));
    // He is still listed in the account in memory, so a later save of it would not drop him.
    EXPECT_EQ(w.ivan->pcdata->login.count_multis(), 1);
    EXPECT_EQ(w.ivan->pcdata->clan, w.clan);
    EXPECT_EQ(w.clan->member_count, members);
    EXPECT_STREQ(w.maria->remember, "Ivan");
    EXPECT_EQ(w.ivan->pcdata->spouse, String("Maria"));
    EXPECT_EQ(w.maria->pcdata->spouse, String("Ivan"));
    // One more than the fixture's copy is the name pushed above, still in its place.
    EXPECT_EQ(helper_names().size(), helpers_.size() + 1);
    EXPECT_EQ(tester_names().size(), testers_.size() + 1);
    EXPECT_EQ(hall->owner_text, String("Ivan"));
    // This name is not among the folders the fixture clears, so the test removes it itself.
    fs::remove(scratch_directory() / "blocked");
    clan_remove_member(w.ivan);
}

TEST_F(PlayerFilesTest, ARussianNameAnotherHoldsStaysHis)
{
    ASSERT_NO_FATAL_FAILURE(save_files(w.ivan));
    const std::string rus = rus_file(w.ivan->short_descr);
    // The file now names Petr as the holder. The deletion has to read it and compare, and may
    // remove it only if it holds Ivan's own name. No character called Petr is needed for that.
    ASSERT_TRUE(write_name_file(rus.c_str(), "Petr"));
    delete_char(w.ivan);
    EXPECT_FALSE(w.ivan->valid);
    EXPECT_EQ(ac_read(rus), "Petr");
}

// An account that keeps characters stays where it is; his homes go to
// the account's main name.
TEST_F(PlayerFilesTest, AnAccountWithCharactersLeftStaysAndInheritsHisHomes)
{
    CHAR_DATA* olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 15, w.square);
    prepare(olga, "Ivan", 4001, 15);
    // Each character carries a copy of the account, so both copies must list the same two
    // characters. Olga's list is replaced by Ivan's and she is added to it, then she is added to
    // his. Otherwise whichever copy was saved last would decide who belongs to the account.
    olga->pcdata->login.multis = w.ivan->pcdata->login.multis;
    olga->pcdata->login.add_multi(olga);
    w.ivan->pcdata->login.add_multi(olga);
    ASSERT_NO_FATAL_FAILURE(save_files(olga));
    ASSERT_NO_FATAL_FAILURE(save_files(w.ivan));
    AREA_DATA* mansions = w.add_area("Mansions", "Поместья|||||", 400000, 400999);
    set_text(mansions->file_name, "mansion.are");
    ScopedValue<AREA_DATA*> mansion_scope{mansion_area, mansions};
    ROOM_INDEX_DATA* hall = w.add_room(mansions, 400010, "Зал");
    hall->owner_text = "Ivan";

    delete_char(w.ivan);
    EXPECT_EQ(hall->owner_text, String("Olga")) << "the account is named after Olga now";
    EXPECT_FALSE(fs::exists(ac_path("deleted", "Ivan.ips")));
    EXPECT_FALSE(fs::exists(ac_path("deleted", "Olga.ips")));
    ASSERT_TRUE(fs::exists(ac_path("ipsec", "Olga.ips")));
    LOGIN_DATA account;
    // Read back from disk, which shows that the renamed account was really saved with Olga as its
    // one remaining character.
    ASSERT_TRUE(account.load("Olga", ac_path("ipsec", "Olga.ips").c_str(), false));
    EXPECT_EQ(account.count_multis(), 1);
    // Her own file names the account she logs in through. It was saved with Ivan's name, so it has
    // to be rewritten along with the rename.
    EXPECT_NE(ac_read(ac_path("player", "Olga")).find("Login Olga~"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Divorce

TEST_F(PlayerFilesTest, DivorceFreesBothSpousesOnlineOrOnDisk)
{
    struct Case {
        const char* what;
        bool spouse_online;
        int sex;
        const char* spouse_reads;
        const char* he_reads;
    };
    // She is away first: a connection the capture made must not be closed.
    const Case cases[] = {
        {"his wife away", false, SEX_FEMALE, nullptr, "Ты теперь вновь свободный мужчина!\r\n"},
        {"his wife in the game", true, SEX_FEMALE, "Иван разводится с тобой - ты теперь вновь свободная женщина!\r\n",
         "Ты теперь вновь свободный мужчина!\r\n"},
        {"her husband in the game", true, SEX_MALE, "Иван разводится с тобой - ты теперь вновь свободный мужчина!\r\n",
         "Ты теперь вновь свободный мужчина!\r\n"},
    };
    cap.attach(w.ivan);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Her sex selects the wording she reads. His own message follows his sex, which is why it
        // is the same in all three rows.
        w.maria->sex = w.maria->true_sex = c.sex;
        w.maria->pcdata->spouse = "Ivan";
        w.ivan->pcdata->spouse = "Maria";
        // Reset in every row, so that the time found afterwards must come from this divorce and
        // not from the row before.
        w.ivan->pcdata->last_divorce = -1;
        ASSERT_TRUE(save_character(w.maria));
        ASSERT_TRUE(w.maria->pcdata->login.save());
        CHAR_DATA* maria = w.maria;
        if (c.spouse_online) {
            cap.attach(maria);
        } else {
            // She leaves; her file says she is married.
            ASSERT_TRUE(raw_quit(maria, QUIT_SILENT | QUIT_SAVE));
            // The character has left the game, so the pointer is dropped; from here on null also
            // marks the row in which only her file can be checked.
            maria = nullptr;
        }
        divorce(w.ivan);
        EXPECT_EQ(cap.take(w.ivan), c.he_reads);
        EXPECT_EQ(w.ivan->pcdata->spouse, String(""));
        EXPECT_EQ(w.ivan->pcdata->last_divorce, AC_NOW);
        const std::string her_file = ac_read(ac_path("player", "Maria"));
        // The word is searched for as the file spells it. The check covers both ways, the spouse
        // in the game and the one changed on disk.
        EXPECT_EQ(her_file.find("Marryed"), std::string::npos) << "her file forgets him too";
        if (maria) {
            EXPECT_EQ(cap.take(maria), c.spouse_reads);
            EXPECT_EQ(maria->pcdata->spouse, String(""));
        } else {
            EXPECT_EQ(lookup_online_player("Maria"), nullptr) << "loaded for it and let go";
            // She comes back for the next case.
            w.maria = w.add_player("Maria", "Мари|я|и|и|ю|ей|и", SEX_FEMALE, 12, w.square);
            prepare(w.maria, "Maria", 4002, 12);
        }
    }
}

// ---------------------------------------------------------------------------
// Restoring

TEST_F(PlayerFilesTest, UndeleteRefusesWhatItCannotRestore)
{
    CHAR_DATA* immortal = w.maria;
    cap.attach(immortal);
    // Gleb was deleted and kept; Petr is playing, unregistered Fedor has
    // an account without characters, Stepan's account cannot be read.
    CHAR_DATA* gleb = w.add_player("Gleb", "Глеб||а|у|а|ом|е", SEX_MALE, 20, w.square);
    prepare(gleb, "Gleb", 5001, 20);
    ASSERT_NO_FATAL_FAILURE(save_files(gleb));
    delete_char(gleb);
    ASSERT_TRUE(fs::exists(ac_path("deleted", "Gleb")));
    ASSERT_NO_FATAL_FAILURE(save_files(w.ivan));
    CHAR_DATA* fedor = w.add_player("Fedor", "Федор||а|у|а|ом|е", SEX_MALE, 20, w.square);
    prepare(fedor, "Fedor", 5002, 20);
    fedor->pcdata->login.multis.clear();
    ASSERT_TRUE(save_character(fedor));
    // Saved with an empty list of characters, so the account loads but does not contain him, which
    // is the "not registered" answer.
    ASSERT_TRUE(fedor->pcdata->login.save());
    CHAR_DATA* stepan = w.add_player("Stepan", "Степан||а|у|а|ом|е", SEX_MALE, 20, w.square);
    prepare(stepan, "Stepan", 5003, 20);
    // Only the character is saved and not his account, so his file is found but his account cannot
    // be loaded.
    ASSERT_TRUE(save_character(stepan));
    ac_write(ac_path("deleted", "Bad"), "#NONSENSE\n");

    struct Case {
        const char* names;
        const char* answer;
    };
    // The rows follow the stages of the command: the form of both names, a living namesake, the
    // account to join, and last the backup itself. The overlong name has 40 letters. "Gleb Nobody"
    // fails on the second name, but "Nobody Nobody" asks for his own account, so it gets as far as
    // looking for the backup.
    const Case cases[] = {
        {"Глеб Глеб", "Нужно английское имя.\r\n"},
        {"Gleb Глеб", "Нужно английское имя.\r\n"},
        {"Gleb", "Нужно английское имя.\r\n"},
        {"../x Gleb", "Некорректное первое имя.\r\n"},
        {"a/b Gleb", "Некорректное первое имя.\r\n"},
        {"Abcdefghijabcdefghijabcdefghijabcdefghij Gleb", "Некорректное первое имя.\r\n"},
        {"Gleb ../Ivan", "Некорректное второе имя.\r\n"},
        {"Ivan Ivan", "Уже создан другой персонаж с таким же английским именем.\r\n"},
        {"Gleb Nobody", "Персонаж-мультис ещё не создан.\r\n"},
        {"Gleb Stepan", "Не могу загрузить права персонажа-мультиса.\r\n"},
        {"Gleb Fedor", "Персонаж-мультис ещё не зарегистрирован.\r\n"},
        {"Nobody Nobody", "Не существует такого удалённого персонажа.\r\n"},
        {"Bad Bad", "Не могу загрузить удалённого персонажа.\r\n"},
    };
    // Counted after all the characters are set up. A refusal that comes after the backup or the
    // other character has been loaded must release what it loaded, which a growing count would
    // reveal.
    const size_t pool = char_pool().live_count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        LogCapture log;
        EXPECT_EQ(undelete(immortal, c.names), c.answer);
        EXPECT_EQ(char_pool().live_count(), pool) << "the loaded character is let go";
        if (std::string(c.names) == "Bad Bad")
            EXPECT_NE(log.text().find("Error loading char Bad, from dir '../deleted/' code: 1"), std::string::npos)
                << log.text();
    }
    // The name with dots would have led out of the folder to this place; nothing may have been
    // created there.
    EXPECT_FALSE(fs::exists(scratch_directory() / "x"));
    EXPECT_TRUE(fs::exists(ac_path("deleted", "Gleb"))) << "still waiting";

    // His Russian name went to another meanwhile.
    ASSERT_TRUE(write_name_file(rus_file("Глеб||а|у|а|ом|е").c_str(), "Ivan"));
    EXPECT_EQ(undelete(immortal, "Gleb Gleb"), "Русское имя персонажа уже занято персонажем Ivan.\r\n");
    EXPECT_EQ(char_pool().live_count(), pool);
    // The name is freed again, or the next attempt would stop at the same refusal and not reach
    // the save.
    fs::remove(rus_file("Глеб||а|у|а|ом|е"));

    // The player folder cannot take his file.
    fs::remove_all(scratch_directory() / "player");
    // A plain file takes the place of the folder, so everything before the save succeeds and the
    // save itself fails.
    ac_write(scratch_directory() / "player", "");
    EXPECT_EQ(undelete(immortal, "Gleb Gleb"), "Ошибка сохранения персонажа.\r\n");
    EXPECT_EQ(char_pool().live_count(), pool);
    EXPECT_FALSE(fs::exists(ac_path("ipsec", "Gleb.ips"))) << "no account is left without its character";
    fs::remove(scratch_directory() / "player");
    fs::create_directories(scratch_directory() / "player");
    EXPECT_TRUE(fs::exists(ac_path("deleted", "Gleb"))) << "a failed restore keeps the backup";
}

TEST_F(PlayerFilesTest, UndeleteRestoresIntoHisOwnAccountOrAnother)
{
    CHAR_DATA* immortal = w.maria;
    cap.attach(immortal);
    ASSERT_TRUE(save_character(w.maria));
    ASSERT_TRUE(w.maria->pcdata->login.save());
    struct Case {
        const char* what;
        const char* second;
        bool account_kept; // the backed-up account is there
        const char* login;
    };
    const Case cases[] = {
        {"his own account from its backup", "Gleb", true, "Gleb"},
        {"a new account of his own", "Gleb", false, "Gleb"},
        {"a character of Maria's account", "Maria", true, "Maria"},
    };
    int id = 5001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* gleb = w.add_player("Gleb", "Глеб||а|у|а|ом|е", SEX_MALE, 20, w.square);
        prepare(gleb, "Gleb", id++, 20);
        // Two incarnations at 1000 points each cost 2000. From 500 points that leaves -1500, so
        // the price is taken in full even when he cannot cover it.
        gleb->pcdata->incarnations = 2;
        gleb->pcdata->quest_points = 500;
        // The address marks the account that was backed up. If it is there after the restore, the
        // old account came back; if it is empty, a new one was made.
        gleb->pcdata->login.email = "gleb@example.org";
        ASSERT_NO_FATAL_FAILURE(save_files(gleb));
        delete_char(gleb);
        ASSERT_TRUE(fs::exists(ac_path("deleted", "Gleb.ips")));
        if (!c.account_kept)
            fs::remove(ac_path("deleted", "Gleb.ips"));
        const std::string rus = rus_file("Глеб||а|у|а|ом|е");
        ASSERT_FALSE(fs::exists(rus));

        EXPECT_EQ(undelete(immortal, std::string("Gleb ") + c.second), "Персонаж успешно восстановлен.\r\n");
        const std::string file = ac_read(ac_path("player", "Gleb"));
        EXPECT_NE(file.find("QuestPnts -1500\n"), std::string::npos) << "1000 a life, below zero too";
        EXPECT_NE(file.find(std::string("Login ") + c.login + "~"), std::string::npos) << file;
        EXPECT_FALSE(fs::exists(ac_path("deleted", "Gleb")));
        // The backup of the account is used up only when he returns to his own. In the second row
        // the test has already removed it, and in the third he joins Maria's account and his old
        // one stays where it was.
        EXPECT_EQ(fs::exists(ac_path("deleted", "Gleb.ips")), std::string(c.second) != "Gleb");
        EXPECT_EQ(ac_read(rus), "Gleb");
        LOGIN_DATA account;
        ASSERT_TRUE(account.load(c.login, ac_path("ipsec", std::string(c.login) + ".ips").c_str(), false));
        EXPECT_NE(account.paired_name("Gleb"), String("")) << "he is a character of the account";
        if (std::string(c.second) == "Gleb")
            EXPECT_EQ(account.email, String(c.account_kept ? "gleb@example.org" : ""));
        const bool in_marias_account = std::string(c.second) == "Maria";
        EXPECT_EQ(w.maria->pcdata->login.paired_name("Gleb").length() > 0, in_marias_account)
            << "her account in the game learns of him, or her next save would drop him";
        if (in_marias_account)
            w.maria->pcdata->login.multis.remove(0, 1);

        // Back as he was for the next case.
        fs::remove(ac_path("player", "Gleb"));
        fs::remove(ac_path("ipsec", "Gleb.ips"));
        fs::remove(ac_path("deleted", "Gleb.ips"));
        fs::remove(rus);
        ASSERT_TRUE(w.maria->pcdata->login.save());
    }
}

// ---------------------------------------------------------------------------
// The save command

TEST_F(PlayerFilesTest, SaveSavesThePlayerAndImmortalsChooseWhatElse)
{
    cap.attach(w.ivan);
    AREA_DATA* area = w.city;
    // A file name of its own keeps the saved area apart from other files in the folder, and the
    // fixture removes it at the end as one that was not there before.
    set_text(area->file_name, "city_for_save.are");
    struct Case {
        const char* what;
        int trust;
        const char* argument;
        const char* answer;
        bool area_written;
    };
    const Case cases[] = {
        {"a mortal", 20, "", "Сохранение...\r\n", false},
        {"a mortal with a word", 20, "area", "Сохранение...\r\n", false},
        {"an immortal", 102, "", "Сохранение...\r\n", false},
        // The autosave tells every player, the immortal too.
        {"every player", 102, "-all", "Автоматическое сохранение.\r\nВсе игроки сохранены.\r\n", false},
        {"every player, in Russian", 102, "всех", "Автоматическое сохранение.\r\nВсе игроки сохранены.\r\n", false},
        {"the area", 102, "area", "Зона сохранена.\r\n", true},
        {"the area, in Russian", 102, "зона", "Зона сохранена.\r\n", true},
        {"an unknown word", 102, "nonsense", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are removed before each row, so finding one afterwards proves that this very
        // command wrote it.
        fs::remove(ac_path("player", "Ivan"));
        fs::remove(scratch_directory() / "area" / "city_for_save.are");
        w.ivan->level = w.ivan->trust = c.trust;
        std::string argument = c.argument;
        do_save(w.ivan, argument.data());
        EXPECT_EQ(cap.take(w.ivan), c.answer);
        EXPECT_EQ(fs::exists(scratch_directory() / "area" / "city_for_save.are"), c.area_written);
        // A mortal is saved whatever he types, since his argument is ignored. An immortal is saved
        // by the bare command, and as one of the players by "-all" or its Russian word. With the
        // area words or an unknown one his own file is not written.
        const bool saved_himself = c.trust < LEVEL_IMMORTAL || !c.argument[0] || c.argument[0] == '-' ||
                                   std::string(c.argument) == "всех";
        EXPECT_EQ(fs::exists(ac_path("player", "Ivan")), saved_himself);
    }
    w.ivan->level = 20;
    w.ivan->trust = 0;
}

} // namespace act_comm_test
