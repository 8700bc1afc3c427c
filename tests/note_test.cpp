// The note boards in-process: loading spools with their keep rules and
// damage, writing them back, who may read a note, the read lists with the
// player file's marks, listing, and the bug workflow.
#include "note.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "clans.h"
#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "newolc_sidetables.h"
#include "paths.h"
#include "std/scoped_value.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/tiny_world.h"

namespace fs = std::filesystem;

namespace {

// The fixture sets the game clock to this value, so ages such as NOW - 31 * DAY are exact and
// don't depend on when the tests run.
constexpr int64_t NOW = 1700000000;
constexpr int64_t DAY = 86400;

// One spool record as the server writes it.
std::string record(int vnum, const std::string& to, int64_t stamp, int flags = 0,
                   const std::string& sender = "Ivan", const std::string& subject = "тема")
{
    // Tests compare whole files with this text, so key order, padding and line ends matter. A zero
    // vnum leaves out both Vnum and Extra, which gives the old format, and zero flags leave out
    // the Flags line. The Date text is the same whatever the stamp.
    std::string r;
    if (vnum)
        r += "Vnum    " + std::to_string(vnum) + "\n";
    r += "Sender  " + sender + "~\nRSender  " + sender + "~\n";
    if (vnum)
        r += "Extra   male~\n";
    r += "Date    Tue Nov 14 22:13:20 2023~\nStamp   " + std::to_string(stamp) + "\n";
    if (flags)
        r += "Flags   " + std::to_string(flags) + "\n";
    r += "To      " + to + "~\nSubject " + subject + "~\nText\nстрока\r\n~\n";
    return r;
}

int bug_flags(int state, int type, bool paid = false)
{
    // Starts from zero flags, so the priority stays 0 and a test can tell when a command raised
    // it.
    return with_bug_type(with_bug_state(0, state), type) | (paid ? BUG_PAID : 0);
}

// Runs the board code in-process on a tiny world with two players, Ivan and Maria. Boards, clock
// and build flag are globals and the spools are real files, so the fixture clears or restores them
// around a test. Tests either write a spool and load it, or type commands through run and post and
// then look at the answer, the lists and the files.
class NoteTest : public ::testing::Test {
protected:
    NoteTest() : saved_time_(current_time), saved_build_(note_new_build)
    {
        // The old values were saved in the initialiser list, before this body overwrites them.
        current_time = NOW;
        note_new_build = false;
        clear_files();
        notes_clear();
        // Output of both players is collected from here on, so a test can also check what reached
        // the one who typed nothing.
        cap.attach_playing(w.ivan);
        cap.attach_playing(w.maria);
    }
    ~NoteTest() override
    {
        // The destructor body runs before the members are destroyed, so the notes are cleared
        // while the world and its characters still exist.
        notes_clear();
        clear_files();
        current_time = saved_time_;
        note_new_build = saved_build_;
    }

    static fs::path data(const std::string& file) { return fs::path(mud.path[PATH_DATA_DIR]) / file; }
    static void clear_files()
    {
        // With an error code the removal doesn't throw; a file that was never written is the usual
        // case here.
        std::error_code ignored;
        for (const NoteBoard& b : note_boards) {
            fs::remove(data(b.spool), ignored);
            fs::remove(data(b.backup), ignored);
            fs::remove(data(std::string(b.spool) + ".damaged"), ignored);
        }
    }
    static std::vector<int> vnums(int board)
    {
        // Follows the board's own order, so comparing the result checks the order of the notes as
        // well as which ones are there.
        std::vector<int> out;
        for (NOTE_DATA* n = note_board_lists[board]; n; n = n->next)
            out.push_back(n->vnum);
        return out;
    }
    // The command's answer to the character.
    std::string run(CHAR_DATA* ch, int board, const std::string& line)
    {
        // Drops whatever was printed earlier, so the returned text is the answer to this command
        // alone.
        cap.take(ch);
        // The command takes a writable buffer, so it gets a copy and the caller's line stays as it
        // was.
        std::string copy = line;
        board_command(ch, copy.data(), board);
        return cap.take(ch);
    }
    // Writes a note the way a player does, in four commands, and returns the last note of the
    // board, as new notes go to the end. The answers aren't checked: if posting were refused, the
    // caller would get the previous last note, or null on an empty board.
    NOTE_DATA* post(CHAR_DATA* ch, int board, const std::string& to, const std::string& subject)
    {
        run(ch, board, "to " + to);
        run(ch, board, "subject " + subject);
        run(ch, board, "+ текст");
        run(ch, board, "post");
        NOTE_DATA* last = note_board_lists[board];
        while (last && last->next)
            last = last->next;
        return last;
    }

    // Members are built in this order and destroyed in reverse, so both scopes are already in
    // force while the world is built and end only after the world and the capture are gone.
    SavingScope saving_{false};
    ScopedValue<uint64_t> side_tables_{side_table_state, 0};
    TinyWorld w;
    OutputCapture cap;
    int64_t saved_time_;
    bool saved_build_;
};

// ---------------------------------------------------------------------------
// Loading

TEST_F(NoteTest, LoadingKeepsDropsAndArchivesByTheRules)
{
    // Record 1 is one second past sixty days and goes to the archive; record 2 is a day old and
    // stays.
    write_file(data("ideas.not"), record(1, "all", NOW - 60 * DAY - 1) + record(2, "all", NOW - DAY));
    // The second record 3 repeats a vnum: it is logged and dropped, and loading goes on to record
    // 4.
    write_file(data("notes.not"), record(3, "all", NOW) + record(3, "all", NOW) + record(4, "all", NOW));
    // Report 5 shows that age doesn't matter for a closed report whose prize is unpaid. Reports 7
    // and 8 lie a day on either side of thirty days. Report 9 stays fixed because the fixture has
    // switched the new build flag off.
    write_file(data("bugs.not"),
               record(5, "immortal", NOW - 400 * DAY, bug_flags(BUG_STATE_CLOSED, BUG_TYPE_BUG)) +
                   record(6, "immortal", NOW, bug_flags(BUG_STATE_CLOSED, BUG_TYPE_BUG, true)) +
                   record(7, "immortal", NOW - 31 * DAY, bug_flags(BUG_STATE_IRREP, 0)) +
                   record(8, "immortal", NOW - 29 * DAY, bug_flags(BUG_STATE_IRREP, 0)) +
                   record(9, "immortal", NOW, bug_flags(BUG_STATE_FIXED, BUG_TYPE_BUG)));
    LogCapture log;
    load_notes();

    EXPECT_EQ(vnums(NOTE_IDEA), std::vector<int>{2});
    // The dropped record is found in the archive byte for byte, and the spool has been rewritten
    // without it.
    EXPECT_EQ(read_file(data("ideas.bak")), record(1, "all", NOW - 60 * DAY - 1));
    EXPECT_EQ(read_file(data("ideas.not")), record(2, "all", NOW - DAY));

    EXPECT_EQ(vnums(NOTE_NOTE), (std::vector<int>{3, 4}));
    EXPECT_TRUE(has_bug(log.text(), "Bad note vnum 3 after 3")) << log.text();

    // Unpaid prize kept, paid one gone; irreproducible only while young.
    EXPECT_EQ(vnums(NOTE_BUG), (std::vector<int>{5, 8, 9}));
    // The last vnum is shared by all boards: 9 comes from the bug spool, though the notes end at
    // 4.
    EXPECT_EQ(note_last_vnum, 9);
}

TEST_F(NoteTest, FirstBootOfANewBuildClosesFixedReports)
{
    write_file(data("bugs.not"), record(9, "immortal", NOW, bug_flags(BUG_STATE_FIXED, BUG_TYPE_BUG)));
    const std::string marker = (data("build")).string();
    std::error_code ignored;
    // With no marker on disk the first check must take the build for a new one.
    fs::remove(marker, ignored);
    const std::string saved_build_text = build_time_text;
    build_time_text = "build one";

    // The check has to come before loading, because loading reads the flag it sets to decide
    // whether fixed reports are closed.
    check_build_marker();
    EXPECT_TRUE(note_new_build);
    load_notes();
    ASSERT_EQ(vnums(NOTE_BUG), std::vector<int>{9});
    EXPECT_EQ(bug_state(note_board_lists[NOTE_BUG]->flags), BUG_STATE_CLOSED);
    // Closing changes the state bits and leaves the type as it was.
    EXPECT_EQ(bug_type(note_board_lists[NOTE_BUG]->flags), BUG_TYPE_BUG);

    // The second boot of the same build leaves a fixed report as it is.
    notes_clear();
    // The spool is written afresh with a fixed report, so the second load starts from the same
    // input and differs only in the flag.
    write_file(data("bugs.not"), record(9, "immortal", NOW, bug_flags(BUG_STATE_FIXED, BUG_TYPE_BUG)));
    check_build_marker();
    EXPECT_FALSE(note_new_build);
    load_notes();
    EXPECT_EQ(bug_state(note_board_lists[NOTE_BUG]->flags), BUG_STATE_FIXED);
    // The marker isn't among the files the fixture clears, so the test removes it itself.
    fs::remove(marker, ignored);
    build_time_text = saved_build_text;
}

TEST_F(NoteTest, WrittenSpoolReadsBackByteForByte)
{
    // The third record is written by hand for the fields that record() never produces: RealSender,
    // Label, an Extra with two words and a text of two lines. The second shows that flags survive
    // on a board other than bugs.
    const std::string text = record(1, "all", NOW) + record(2, "Maria immortal", NOW, bug_flags(2, 5)) +
                             "Vnum    3\nSender  Ivan~\nRSender  Иван||а|у|а|ом|е~\nRealSender  Gleb~\n"
                             "Extra   immortal male~\nDate    x~\nStamp   1700000000\nLabel метка~\n"
                             "To      all~\nSubject s~\nText\nодин\r\nдва\r\n~\n";
    write_file(data("notes.not"), text);
    load_notes();
    ASSERT_TRUE(note_write_spool(NOTE_NOTE));
    EXPECT_EQ(read_file(data("notes.not")), text);
}

struct DamageCase {
    // Becomes the test's name in the output, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string tail;    // what follows two good records
    // A part of the expected log line, without the file name and record number, which the test
    // checks apart.
    const char* message;
};

class NoteDamageTest : public NoteTest, public ::testing::WithParamInterface<DamageCase> {};

// Reading stops at the first damaged record. The two before it stay in memory and in the rewritten
// spool, while the whole original text, damage included, is kept under another name so nothing is
// lost.
TEST_P(NoteDamageTest, KeepsWhatCameBeforeAndSetsTheFileAside)
{
    const std::string good = record(1, "all", NOW) + record(2, "all", NOW);
    const std::string text = good + GetParam().tail;
    write_file(data("notes.not"), text);
    LogCapture log;
    load_notes();
    EXPECT_EQ(vnums(NOTE_NOTE), (std::vector<int>{1, 2}));
    const std::string said = log.text();
    EXPECT_NE(said.find(GetParam().message), std::string::npos) << said;
    // Records are counted from 1, and the two good ones come first, so the tail is number 3.
    EXPECT_NE(said.find("notes.not, record 3"), std::string::npos) << said;
    EXPECT_EQ(read_file(data("notes.not.damaged")), text);
    EXPECT_EQ(read_file(data("notes.not")), good);
}

// The tails break in different ways: a record cut off after a key with no value, a key nobody
// knows, and an Extra line in a record without Vnum, which the old format doesn't allow.
INSTANTIATE_TEST_SUITE_P(
    Spools, NoteDamageTest,
    ::testing::Values(DamageCase{"CutInARecord", "Vnum    3\nSender  Ivan~\nRSender  (null)~\nDate    x~\nStamp",
                                 "load_notes: bad key word."},
                      DamageCase{"BadKey", "Vnum    3\nSender  Ivan~\nWho     x~\n", "load_notes: bad key word."},
                      DamageCase{"ExtraInOldFormat", "Sender  Ivan~\nExtra   male~\n",
                                 "load_thread: extra_sender for old note format."}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Visibility

struct ReaderCase {
    const char* name;
    // Turns Maria into the kind of reader the case needs, just before the check.
    void (*make)(TinyWorld& w, CHAR_DATA* reader);
    int board;
    const char* to;
    // Whether this reader may read a note sent by Ivan to these recipients.
    bool readable;
};

void mortal(TinyWorld&, CHAR_DATA*) {}
// 102 and 103 stand on either side of the limit for the penalty board; for clan and pk notes 102
// is already enough.
void trust102(TinyWorld&, CHAR_DATA* r) { r->trust = 102; }
void trust103(TinyWorld&, CHAR_DATA* r) { r->trust = 103; }
// Sets the pointer directly instead of joining through clan_add_member, so the test has to clear
// it again itself.
void member(TinyWorld& w, CHAR_DATA* r) { r->pcdata->clan = w.clan; }
void leader(TinyWorld& w, CHAR_DATA* r)
{
    r->pcdata->clan = w.clan;
    r->pcdata->clan_status = CLAN_RANK_LEADER;
}
void pk2(TinyWorld&, CHAR_DATA* r) { r->pcdata->pk_group = 2; }
void tester(TinyWorld&, CHAR_DATA* r) { r->comm |= COMM_BETA_TESTER; }
// Ivan is the sender of the note in these cases, so this puts its author on the reader's
// blacklist.
void twit(TinyWorld&, CHAR_DATA* r) { set_text(r->pcdata->blacklist, "Ivan"); }
// Keeps the blacklist and adds the option. In the table below the option makes a note to all
// readable again, while one sent to Maria by name stays hidden.
void twit_ignoring(TinyWorld& w, CHAR_DATA* r)
{
    twit(w, r);
    r->pcdata->config |= CONFIG_IGNORETWIT;
}

class NoteReaderTest : public NoteTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(NoteReaderTest, ReadsWhatTheRulesAllow)
{
    const ReaderCase& c = GetParam();
    CHAR_DATA* reader = w.maria;
    c.make(w, reader);
    // The note is never linked into a board: the check needs just the board number, the senders
    // and the recipients.
    NOTE_DATA note;
    note.board = c.board;
    note.sender = "Ivan";
    note.russian_sender = "Иван||а|у|а|ом|е";
    note.to_list = c.to;
    EXPECT_EQ(note.can_read(reader), c.readable);
    // Takes back what member and leader set by hand, before the fixture pulls the world down.
    reader->pcdata->clan = nullptr;
}

// Group words are tried in English and Russian and in different cases, and a player's name also in
// the genitive. Pairs differ in one thing: the same penalty note at trust 102 and 103, or the same
// note to the leaders for a member and for a leader.
INSTANTIATE_TEST_SUITE_P(
    Rules, NoteReaderTest,
    ::testing::Values(ReaderCase{"MortalAll", mortal, NOTE_NOTE, "все", true},
                      ReaderCase{"MortalByName", mortal, NOTE_NOTE, "Maria", true},
                      ReaderCase{"MortalByGenitive", mortal, NOTE_NOTE, "Марии", true},
                      ReaderCase{"MortalOther", mortal, NOTE_NOTE, "Petr", false},
                      ReaderCase{"MortalImmortals", mortal, NOTE_NOTE, "immortal", false},
                      ReaderCase{"MortalClans", mortal, NOTE_NOTE, "clans", false},
                      ReaderCase{"ImmortalClans", trust102, NOTE_NOTE, "кланам", true},
                      ReaderCase{"ImmortalPk", trust102, NOTE_NOTE, "pk", true},
                      ReaderCase{"PenaltyAt102", trust102, NOTE_PENALTY, "all", false},
                      ReaderCase{"PenaltyAt103", trust103, NOTE_PENALTY, "all", true},
                      ReaderCase{"MemberClans", member, NOTE_NOTE, "clan", true},
                      ReaderCase{"MemberOwnClan", member, NOTE_NOTE, "Guardians", true},
                      ReaderCase{"MemberLeaders", member, NOTE_NOTE, "leaders", false},
                      ReaderCase{"LeaderLeaders", leader, NOTE_NOTE, "лидерам", true},
                      ReaderCase{"PkGroup", pk2, NOTE_NOTE, "пк", true},
                      ReaderCase{"Tester", tester, NOTE_NOTE, "testers", true},
                      ReaderCase{"TwitAll", twit, NOTE_NOTE, "all", false},
                      ReaderCase{"TwitIgnoringAll", twit_ignoring, NOTE_NOTE, "all", true},
                      ReaderCase{"TwitIgnoringByName", twit_ignoring, NOTE_NOTE, "Maria", false}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Read lists and marks

TEST_F(NoteTest, JoiningAClanShowsItsOldNotesAsRead)
{
    // Both lists are built before anything is posted, so that posting has lists to add to.
    rebuild_note_lists(w.ivan);
    rebuild_note_lists(w.maria);
    w.ivan->trust = 102;
    post(w.ivan, NOTE_NOTE, "Guardians", "старая");
    w.ivan->trust = 0;
    // Maria isn't in the clan yet, so the note gives her no entry at all, not even an unread one.
    ASSERT_TRUE(w.maria->pcdata->note_lists[NOTE_NOTE].entries.empty());

    // Joining brings the older clan note into her list already marked as read, so a new member
    // isn't met by a pile of old mail. A note posted afterwards arrives unread.
    clan_add_member(w.maria, w.clan);
    ASSERT_EQ(w.maria->pcdata->note_lists[NOTE_NOTE].entries.size(), 1u);
    EXPECT_EQ(w.maria->pcdata->note_lists[NOTE_NOTE].entries[0].read, 1);

    post(w.ivan, NOTE_NOTE, "Guardians", "новая");
    ASSERT_EQ(w.maria->pcdata->note_lists[NOTE_NOTE].entries.size(), 2u);
    EXPECT_EQ(w.maria->pcdata->note_lists[NOTE_NOTE].entries[1].read, 0);
    clan_remove_member(w.maria);
}

TEST_F(NoteTest, MarksTextAndListsBuildEachOther)
{
    std::string text;
    for (int vnum = 1; vnum <= 8; ++vnum)
        text += record(vnum, "all", NOW);
    write_file(data("notes.not"), text);
    load_notes();
    PC_DATA* pc = w.maria->pcdata;
    pc->note_lists_built = false;
    // The first number is the highest vnum read, and the rest are the gaps below it that are still
    // unread. Here 1, 4 and 6 are read, while 2, 3 and 5 are not.
    pc->board_marks[NOTE_NOTE] = "6 2-3 5";
    // Never built: the marks go back as they came.
    EXPECT_STREQ(note_marks_text(w.maria, NOTE_NOTE).c_str(), "6 2-3 5");

    rebuild_note_lists(w.maria);
    std::string reads;
    for (const NoteEntry& e : pc->note_lists[NOTE_NOTE].entries)
        reads += char('0' + e.read);
    // One digit for each of vnums 1 to 8: 7 and 8 are unread because they lie above the mark, and
    // turning the list back into text gives the same marks.
    EXPECT_EQ(reads, "10010100");
    EXPECT_STREQ(note_marks_text(w.maria, NOTE_NOTE).c_str(), "6 2-3 5");
    // A board without notes gives a bare zero.
    EXPECT_STREQ(note_marks_text(w.maria, NOTE_IDEA).c_str(), "0");

    // The old single-line form names what was read.
    pc->note_lists_built = false;
    // The marks are emptied and the list counts as not built, so what the rebuild finds can come
    // from the old line alone.
    pc->board_marks[NOTE_NOTE] = "";
    apply_old_note_marks(w.maria, "1 4 7");
    rebuild_note_lists(w.maria);
    // With 1, 4 and 7 read, the highest is 7 and the gaps are 2-3 and 5-6; 8 needs no mention, as
    // it lies above.
    EXPECT_STREQ(note_marks_text(w.maria, NOTE_NOTE).c_str(), "7 2-3 5-6");
}

// ---------------------------------------------------------------------------
// Commands

TEST_F(NoteTest, PostingTellsReadersWithTheirCategoryOn)
{
    rebuild_note_lists(w.ivan);
    rebuild_note_lists(w.maria);
    w.ivan->trust = 110;
    // This bit switches on Maria's notices about notes. The second half of the test clears it and
    // the notice stays away.
    w.maria->act |= 0x80;
    run(w.ivan, NOTE_NOTE, "to Maria");
    // A percent sign and a $n would be replaced if the subject went through formatting; the notice
    // must show both as typed.
    run(w.ivan, NOTE_NOTE, "subject 50% $n");
    run(w.ivan, NOTE_NOTE, "+ раз");
    run(w.ivan, NOTE_NOTE, "+ два");
    EXPECT_EQ(run(w.ivan, NOTE_NOTE, "post"), "Ты отправляешь ноту.\r\n");
    const std::string notice = cap.take(w.maria);
    EXPECT_NE(notice.find("ИНФОРМАЦИЯ: Hовое сообщение (нота): От Ивана для Maria, тема '50% $n', 2 строки."),
              std::string::npos)
        << notice;

    w.maria->act &= ~int64_t(0x80);
    post(w.ivan, NOTE_NOTE, "Maria", "тихо");
    EXPECT_EQ(cap.take(w.maria), "");
    // The quiet note was posted and numbered all the same; the category stops the notice, not the
    // note.
    EXPECT_EQ(note_last_vnum, 2);

    std::string unread = run(w.maria, NOTE_NOTE, "list");
    // The N after the index marks an entry she hasn't read.
    EXPECT_NE(unread.find("[  0N] "), std::string::npos) << unread;
    // The summary skips a board whose category is off.
    cap.take(w.maria);
    do_unread(w.maria, const_cast<char*>(""));
    EXPECT_EQ(cap.take(w.maria), "У тебя нет непрочитанных сообщений.\r\n");
    w.maria->act |= 0x80;
    // With the category on again both notes are counted, the quiet one too, and both are addressed
    // to her by name.
    do_unread(w.maria, const_cast<char*>(""));
    EXPECT_EQ(cap.take(w.maria), "Тебя ожидают:\r\n     2 ноты (note) { 2 тебе }\r\n");
}

struct ListCase {
    const char* name;
    const char* argument;
    std::vector<int> shown; // list indices
};

class NoteListTest : public NoteTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(NoteListTest, ListsTheChosenEntries)
{
    // Vnums 1 to 8 become list indices 0 to 7. Odd vnums go to all and even ones to Maria and her
    // clan's name; the first four are from Ivan, the rest from Petr; vnum 6 alone has the subject
    // with the key.
    std::string text;
    for (int vnum = 1; vnum <= 8; ++vnum)
        text += record(vnum, vnum % 2 ? "all" : "Maria Guardians", NOW, 0, vnum <= 4 ? "Ivan" : "Petr",
                       vnum == 6 ? "ключ от замка" : "тема");
    write_file(data("notes.not"), text);
    load_notes();
    w.maria->pcdata->note_lists_built = false;
    // Everything up to vnum 3 is read, which is indices 0 to 2. The built flag is cleared first so
    // that the rebuild takes up these marks.
    w.maria->pcdata->board_marks[NOTE_NOTE] = "3";
    rebuild_note_lists(w.maria);
    const std::string out = run(w.maria, NOTE_NOTE, std::string("list ") + GetParam().argument);
    std::vector<int> shown;
    for (int i = 0; i < 8; ++i)
        if (out.find("[" + std::string(i < 10 ? "  " : " ") + std::to_string(i)) != std::string::npos)
            shown.push_back(i);
    EXPECT_EQ(shown, GetParam().shown) << out;
    if (GetParam().shown.empty()) {
        EXPECT_NE(out.find("Ни одного сообщения не найдено."), std::string::npos) << out;
    }
}

// A lone number starts at that index, a range includes both ends, and a leading minus counts from
// the end: -5 of eight entries gives 3 to 7. Filtering by Petr gives vnums 5 to 8, which are
// indices 4 to 7.
INSTANTIATE_TEST_SUITE_P(
    Ranges, NoteListTest,
    ::testing::Values(ListCase{"All", "", {0, 1, 2, 3, 4, 5, 6, 7}}, ListCase{"From5", "5", {5, 6, 7}},
                      ListCase{"From3To4", "3-4", {3, 4}}, ListCase{"Last5", "-5", {3, 4, 5, 6, 7}},
                      ListCase{"Readed", "readed", {0, 1, 2}}, ListCase{"Unreaded", "unreaded", {3, 4, 5, 6, 7}},
                      ListCase{"FromPetr", "-from Petr", {4, 5, 6, 7}},
                      ListCase{"ToClan", "-to Guardians", {1, 3, 5, 7}}, ListCase{"ToGroup", "-to всем", {0, 2, 4, 6}},
                      ListCase{"Subject", "-subj ключ", {5}}, ListCase{"NothingFrom", "-from Nobody", {}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST_F(NoteTest, ListStopsAfterFiftyLines)
{
    std::string text;
    // One record more than the limit: indices 0 to 49 are printed, and index 50 gives way to the
    // line saying the list was cut.
    for (int vnum = 1; vnum <= 51; ++vnum)
        text += record(vnum, "all", NOW);
    write_file(data("notes.not"), text);
    load_notes();
    rebuild_note_lists(w.maria);
    const std::string out = run(w.maria, NOTE_NOTE, "list");
    EXPECT_NE(out.find("[ 49N]"), std::string::npos);
    EXPECT_EQ(out.find("[ 50N]"), std::string::npos);
    EXPECT_NE(out.find("Список оборван.\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The bug workflow

struct BugCase {
    const char* name;
    int flags;          // of report 1 before
    const char* line;   // typed after "bug"
    // What report 1 must hold after the command, including cases where nothing may change.
    int state, type, priority;
    const char* said;
};

class BugWorkflowTest : public NoteTest, public ::testing::WithParamInterface<BugCase> {};

// Types one bug command while an unsent note lies open, since the workflow writes notes on the
// immortal's behalf. It then checks the report's three values, the answer, the draft and the
// spool.
TEST_P(BugWorkflowTest, ChangesReportAndItsFollowers)
{
    const BugCase& c = GetParam();
    // A sender that is no player name: closing must look for no file.
    write_file(data("bugs.not"), record(1, "immortal", NOW, c.flags, "../x"));
    load_notes();
    w.ivan->trust = 110;
    run(w.ivan, NOTE_NOTE, "to Maria");
    run(w.ivan, NOTE_NOTE, "subject черновик");
    const std::string said = run(w.ivan, NOTE_BUG, c.line);
    NOTE_DATA* report = note_board_lists[NOTE_BUG];
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(bug_state(report->flags), c.state) << said;
    EXPECT_EQ(bug_type(report->flags), c.type) << said;
    EXPECT_EQ(bug_priority(report->flags), c.priority) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    // The immortal's own unsent note is as he left it.
    ASSERT_NE(w.ivan->pcdata->note_in_progress, nullptr);
    EXPECT_STREQ(w.ivan->pcdata->note_in_progress->subject.c_str(), "черновик");
    EXPECT_STREQ(w.ivan->pcdata->note_in_progress->to_list.c_str(), "Maria");
    // The sender's name belongs to no player, so even closing the report posts no note.
    EXPECT_EQ(note_board_lists[NOTE_NOTE], nullptr);
    // The spool follows the change.
    EXPECT_NE(read_file(data("bugs.not")).find("Vnum    1\n"), std::string::npos);
}

// A command may fill in values it wasn't given. "state 1 working" on an untyped report also sets
// type 5, "type 1 crush" also raises the priority to 1 and the state to 1, and "type 1 typo" sets
// the state but leaves the priority at 0. The value and the vnum may come in either order. A
// missing vnum or an unknown value leaves the report alone.
INSTANTIATE_TEST_SUITE_P(
    Reports, BugWorkflowTest,
    ::testing::Values(
        BugCase{"StateSetsType", 0, "state 1 working", 2, 5, 0, "Тип 'обычный баг' для рапорта #1"},
        BugCase{"IrrepLeavesType", 0, "state 1 irrep", 5, 0, 0, "Статус 'не удалось воспроизвести'"},
        BugCase{"TypeSetsPriorityAndState", 0, "type 1 crush", 1, 4, 1, "Приоритет 'как можно быстрее исправить'"},
        BugCase{"TypeLowKeepsPriority", 0, "type 1 typo", 1, 6, 0, "Статус 'подтверждён'"},
        BugCase{"DupCloses", 0, "type dup 1", 4, 10, 0, "Рапорт закрыт."},
        BugCase{"ShortcutTwoValues", 0, "fixed bug 1", 3, 5, 0, "Уже."},
        BugCase{"ShortcutPriority", 0, "l 1", 0, 0, 3, "Приоритет 'исправить когда-нибудь'"},
        BugCase{"ShortcutWithoutVnum", 0, "fixed bug", 0, 0, 0, "Не найден идентификатор сообщения."},
        BugCase{"UnknownValue", 0, "state 1 zzz", 0, 0, 0, "Неправильная опция. Допустимые опции: new accepted"},
        BugCase{"PrizeWithoutPrizeType", bug_flags(1, 7), "prize 1", 1, 7, 0,
                "За этот тип рапортов автоматическая оплата не предусмотрена."},
        BugCase{"PrizePaid", bug_flags(1, 5, true), "prize 1", 1, 5, 0, "Уже оплачено."}),
    [](const ::testing::TestParamInfo<BugCase>& info) { return std::string(info.param.name); });

TEST_F(NoteTest, OptionShortcutTakesTheLongestLine)
{
    write_file(data("bugs.not"), record(1, "immortal", NOW, 0, "../x"));
    load_notes();
    w.ivan->trust = 110;
    // Every word a value, as long as a line can be: the re-entered lines
    // grow with the input and nothing overruns.
    std::string line = "bug";
    // Words of four characters are added to the first three until the line is 3999 long, which
    // makes 1000 words.
    while (line.size() + 4 < 4000)
        line += " bug";
    // The size is read before anything is appended: " 1 " takes 3 characters and the x's fill 94,
    // so the line comes to exactly 4096.
    line += " 1 " + std::string(4096 - line.size() - 3, 'x');
    const std::string said = run(w.ivan, NOTE_BUG, line);
    // The first word sets the type and the later ones find it set. A failure prints only the start
    // of the answer, which here is very long.
    EXPECT_NE(said.find("Тип 'обычный баг' для рапорта #1"), std::string::npos) << said.substr(0, 200);
    EXPECT_NE(said.find("Уже."), std::string::npos);
    EXPECT_EQ(bug_type(note_board_lists[NOTE_BUG]->flags), BUG_TYPE_BUG);
}

TEST_F(NoteTest, PrizesArePaidOnceAndAddonPaysAgain)
{
    // Two prizes of different size: an ordinary bug pays 100 and the typo 10. Maria is in the
    // game, so the payments show at once in her quest points.
    write_file(data("bugs.not"), record(1, "immortal", NOW, bug_flags(1, BUG_TYPE_BUG), "Maria") +
                                     record(2, "immortal", NOW, bug_flags(1, 6), "Maria"));
    load_notes();
    rebuild_note_lists(w.maria);
    w.ivan->trust = 110;
    const int before = w.maria->pcdata->quest_points;
    // The text after the vnum is a comment for the sender and turns up in the note about the
    // prize.
    run(w.ivan, NOTE_BUG, "prize 1 спасибо");
    EXPECT_EQ(w.maria->pcdata->quest_points, before + 100);
    EXPECT_EQ(run(w.ivan, NOTE_BUG, "prize 1"), "Уже оплачено.\r\n");
    // The paid mark stops a second plain prize, but addon pays the same sum again on purpose: 100,
    // then 200.
    run(w.ivan, NOTE_BUG, "prize addon 1");
    EXPECT_EQ(w.maria->pcdata->quest_points, before + 200);
    ASSERT_NE(note_board_lists[NOTE_NOTE], nullptr);
    EXPECT_NE(std::string(note_board_lists[NOTE_NOTE]->text.c_str()).find("{RКомментарии{w: спасибо"),
              std::string::npos);

    // Everything unpaid at once: the typo of report 2.
    const std::string said = run(w.ivan, NOTE_BUG, "prize -all");
    EXPECT_NE(said.find("Выплачена награда. Игроков: 1. Багов: 1."), std::string::npos) << said;
    // Report 1 is already paid and is passed over, so -all adds just the 10 for the typo.
    EXPECT_EQ(w.maria->pcdata->quest_points, before + 210);
}

TEST_F(NoteTest, PayingEveryPrizeSplitsAFullNote)
{
    std::string text;
    // Forty typos with subjects of sixty characters make a payment list too long for one note,
    // though it all goes to a single player.
    for (int vnum = 1; vnum <= 40; ++vnum)
        text += record(vnum, "immortal", NOW, bug_flags(1, 6), "Maria", std::string(60, 'x'));
    write_file(data("bugs.not"), text);
    load_notes();
    w.ivan->trust = 110;
    const std::string said = run(w.ivan, NOTE_BUG, "prize -all");
    EXPECT_NE(said.find("Игроков: 1. Багов: 40."), std::string::npos) << said;
    // The list runs over into a second note instead of being cut, and the forty prizes of 10 still
    // come to 400.
    EXPECT_EQ(vnums(NOTE_NOTE).size(), 2u);
    EXPECT_EQ(w.maria->pcdata->quest_points >= 400, true);
}

TEST_F(NoteTest, ModerationMovesPublishesAndFines)
{
    rebuild_note_lists(w.ivan);
    rebuild_note_lists(w.maria);
    NOTE_DATA* note = post(w.maria, NOTE_NOTE, "Ivan", "тайна");
    ASSERT_NE(note, nullptr);
    w.ivan->trust = 110;
    // The clock moves on so that the new stamp can be told from the one given at posting.
    current_time = NOW + 100;
    EXPECT_EQ(run(w.ivan, NOTE_NOTE, "move 1 idea"), "Нота перенесена в раздел idea.\r\n");
    EXPECT_EQ(vnums(NOTE_NOTE), std::vector<int>{});
    // Moving gives the note a new vnum, 2 after 1, on the new board. It is still the same object,
    // so the pointer taken at posting stays usable below.
    EXPECT_EQ(vnums(NOTE_IDEA), std::vector<int>{2});
    EXPECT_EQ(note->stamp, NOW + 100);
    // The old spool is rewritten too, otherwise the note would come back there at the next load.
    EXPECT_EQ(read_file(data("notes.not")), "");

    EXPECT_EQ(w.ivan->pcdata->note_lists[NOTE_IDEA].entries.size(), 1u);
    run(w.ivan, NOTE_IDEA, "public 2");
    EXPECT_STREQ(note->to_list.c_str(), "all");

    const int before = w.maria->pcdata->quest_points;
    // Takes 500 quest points from Maria, the note's sender, and not from the one who gives the
    // command.
    const std::string said = run(w.ivan, NOTE_IDEA, "private 2");
    EXPECT_NE(said.find("С Maria снято 500 qp."), std::string::npos) << said;
    EXPECT_EQ(w.maria->pcdata->quest_points, before - 500);
    EXPECT_TRUE(w.maria->pcdata->note_lists[NOTE_IDEA].entries.size() == 1u);
    EXPECT_EQ(run(w.ivan, NOTE_IDEA, "move x idea"), "Сообщение с каким номером (vnum)?\r\n");
    // The note is already on the idea board, so moving it there again is refused.
    EXPECT_EQ(run(w.ivan, NOTE_IDEA, "move 2 idea"), "Неправильный тип сообщения.\r\n");
}

TEST_F(NoteTest, RecipientsAreCheckedAndMadeCanonical)
{
    w.maria->trust = 0;
    // Even with an allowed word in it, a mixed list is refused to a mortal.
    EXPECT_EQ(run(w.maria, NOTE_BUG, "to all imm"), "Рапорты об ошибках надо писать только to all или to immortal.\r\n");
    w.ivan->trust = 102;
    // Different words for one group collapse into one recipient, so two forms of "immortal" around
    // a name leave two entries, in the order first typed.
    EXPECT_EQ(run(w.ivan, NOTE_NOTE, "to имм Maria иммы"), "Ты пишешь ноту для immortal Maria.\r\n");
    // One draft serves all boards, so the open note keeps Ivan from starting an idea.
    EXPECT_EQ(run(w.ivan, NOTE_IDEA, "to all"), "Hо ты уже редактируешь ноту!\r\n");
    // Colour codes don't count as text: a subject made of nothing else is empty.
    EXPECT_EQ(run(w.ivan, NOTE_NOTE, "subject {R{x"), "Тема ноты не может быть пустой.\r\n");
    EXPECT_EQ(run(w.ivan, NOTE_NOTE, "-"), "Все строки уже удалены.\r\n");
    run(w.ivan, NOTE_NOTE, "+ a");
    run(w.ivan, NOTE_NOTE, "+ b");
    run(w.ivan, NOTE_NOTE, "-");
    EXPECT_STREQ(w.ivan->pcdata->note_in_progress->text.c_str(), "a\r\n");
    std::string line(NOTE_TEXT_LIMIT, 'z');
    // With the "a" already there this brings the text to 3005 characters and fits. The next 2000
    // would pass the limit, so that line is refused and the draft remembers the overflow.
    EXPECT_EQ(run(w.ivan, NOTE_NOTE, "+ " + line.substr(0, 3000)), "Готово.\r\n");
    EXPECT_EQ(run(w.ivan, NOTE_NOTE, "+ " + line.substr(0, 2000)), "Слишком длинное сообщение!\r\n");
    EXPECT_TRUE(w.ivan->pcdata->note_in_progress->overflow);
    EXPECT_EQ(run(w.ivan, NOTE_NOTE, "cancel"), "Готово.\r\n");
    // The first cancel threw the draft away, so the second has nothing to cancel.
    EXPECT_EQ(run(w.ivan, NOTE_NOTE, "cancel"), "Но ты не пишешь ноту!\r\n");
    const std::string usage = run(w.maria, NOTE_NOTE, "zzz");
    EXPECT_NE(usage.find("Hеправильный аргумент.\r\nДопустимые аргументы: "), std::string::npos);
    // The usage text depends on who asks: a mortal isn't shown the command for deleting.
    EXPECT_EQ(usage.find("удалить"), std::string::npos) << usage;
}

} // namespace
