// Name lists: editing them, owning rooms by them, the enemies characters
// remember in both directions, and the charm that keeps a player near its
// master.
#include "name_lists.h"

#include "character.h"
#include "db.h"
#include "find.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"

#include "services.h"

#include "support/files.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// ---------------------------------------------------------------------------
// word_list_update

struct WordCase {
    const char* what;
    const char* before;
    const char* word;
    int mode;
    // The most words the list may keep. The extra ones fall off the end.
    int maximum;
    const char* after;
    // What the call returns: the words dropped from the end, in list order. A word taken out on
    // request is not reported, so the removal rows expect an empty text.
    const char* pushed_out;
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.what; }

class WordListUpdate : public ::testing::TestWithParam<WordCase> {};

// Nearly a full buffer of words, and the same after "Ivan" came in front.
const std::string long_list = [] {
    // The words add five characters at a time until the limit is reached, so the text ends up
    // between KEYWORD_LIST_SIZE - 8 and KEYWORD_LIST_SIZE - 4 characters long.
    std::string text;
    while (text.size() < KEYWORD_LIST_SIZE - 8)
        text += text.empty() ? "Aaaa" : " Aaaa";
    return text;
}();
// "Ivan " adds five characters in front and the cut takes five off the end, a blank and one
// "Aaaa", so the length stays the same. This must be defined after long_list, because globals in
// one file are initialised in order.
const std::string long_list_grown = "Ivan " + long_list.substr(0, long_list.size() - 5);

// New words go in front, so the last word is the oldest and is the first to be pushed out. Words
// are compared without regard to case, and an edit capitalises what it keeps. The last row has a
// maximum of 100000 words, so only the buffer size can push one out. Its pointers come from the
// two strings above, which live as long as the table.
const WordCase word_cases[] = {
    {"first word of an empty list", "", "ivan", WORD_LIST_ADD, 6, "Ivan", ""},
    {"added in front, every word capitalised", "maria petr", "ivan", WORD_LIST_ADD, 6, "Ivan Maria Petr", ""},
    {"present already, in another case", "Maria Petr", "PETR", WORD_LIST_ADD, 6, "Maria Petr", ""},
    {"the oldest pushed out", "Maria Petr Oleg", "Ivan", WORD_LIST_ADD, 3, "Ivan Maria Petr", "Oleg"},
    {"all beyond the maximum pushed out", "Maria Petr Oleg", "Ivan", WORD_LIST_ADD, 2, "Ivan Maria", "Petr Oleg"},
    {"removed from the middle", "Ivan maria Petr", "MARIA", WORD_LIST_REMOVE, 6, "Ivan Petr", ""},
    {"absent: nothing to remove", "Ivan Petr", "Maria", WORD_LIST_REMOVE, 6, "Ivan Petr", ""},
    {"the last word removed", "Ivan", "ivan", WORD_LIST_REMOVE, 6, "", ""},
    {"removing from an empty list", "", "ivan", WORD_LIST_REMOVE, 6, "", ""},
    {"freed", "Ivan Petr", "", WORD_LIST_FREE, 6, "", ""},
    {"an empty word changes nothing", "Ivan", "", WORD_LIST_ADD, 6, "Ivan", ""},
    {"an unknown mode changes nothing", "Ivan", "Petr", 3, 6, "Ivan", ""},
    {"the buffer full", long_list.c_str(), "Ivan", WORD_LIST_ADD, 100000,
     long_list_grown.c_str(), "Aaaa"},
};

TEST_P(WordListUpdate, EditsTheListAndReturnsWhatWasPushedOut)
{
    const WordCase& c = GetParam();
    // The list is edited in place, so both the returned text and the list itself are checked.
    String list = c.before;
    EXPECT_EQ(std::string(word_list_update(list, c.word, c.mode, c.maximum).c_str()), c.pushed_out);
    EXPECT_STREQ(list.c_str(), c.after);

    // The plain text fields of records behave the same.
    char* field = dup_string(c.before);
    EXPECT_EQ(std::string(word_list_update(field, c.word, c.mode, c.maximum).c_str()), c.pushed_out);
    EXPECT_STREQ(field, c.after);
    // The call may have changed the text, so what is released is the field as it stands now.
    release_string(field);
}

INSTANTIATE_TEST_SUITE_P(Cases, WordListUpdate, ::testing::ValuesIn(word_cases),
                         [](const ::testing::TestParamInfo<WordCase>& info) {
                             // Test names may hold only letters, digits and underscores, so "the
                             // buffer full" becomes "the_buffer_full". They must also stay unique,
                             // so two descriptions may not differ only in punctuation.
                             std::string name;
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char can have.
                             for (const char* p = info.param.what; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// ---------------------------------------------------------------------------
// Ownership and the list command

TEST(NameLists, OwnersSpousesAndStrangers)
{
    TinyWorld w;
    // Set on one side only. Ivan may use Maria's room, but Maria has no spouse named and gets
    // nothing from Ivan's, as the last row checks.
    w.ivan->pcdata->spouse = "Maria";
    struct Case {
        const char* what;
        const char* owners;
        // A pointer to a member lets the table name a player, and w.*c.ch below picks that player
        // out of this test's world.
        CHAR_DATA* TinyWorld::*ch;
        bool owns;
    };
    const Case cases[] = {
        {"no owners", "", &TinyWorld::ivan, false},
        {"the only owner", "ivan", &TinyWorld::ivan, true},
        {"one of the owners", "Oleg Ivan Petr", &TinyWorld::ivan, true},
        {"the spouse's room", "Maria", &TinyWorld::ivan, true},
        {"a stranger", "Oleg Petr", &TinyWorld::ivan, false},
        {"no spouse of her own", "Ivan Oleg", &TinyWorld::maria, false},
    };
    for (const Case& c : cases) {
        w.market->owner_text = c.owners;
        EXPECT_EQ(owns_room(w.*c.ch, w.market), c.owns) << c.what;
    }
    // An empty owner text means opposite things to the two functions: owns_room() refuses a room
    // without owners, while owner_or_spouse() lets anybody have the object.
    EXPECT_TRUE(owner_or_spouse(w.maria, "")) << "nobody's object";
    EXPECT_TRUE(owner_or_spouse(w.maria, "MARIA"));
    EXPECT_FALSE(owner_or_spouse(w.maria, "Ivan"));
}

TEST(NameLists, TheListCommandAddsRemovesAndKnowsAllAndNone)
{
    // With KEYWORD_LIST_SIZE - 4 characters, adding " Ivan" would make KEYWORD_LIST_SIZE + 1. The
    // word is refused and the list stays as it was, with nothing pushed out.
    const std::string too_long = std::string(KEYWORD_LIST_SIZE - 4, 'x');
    struct Case {
        const char* what;
        const char* before;
        const char* word;
        // Which changes this call may make. A word that would need a change not allowed here is
        // passed over without a message.
        int permissions;
        const char* after;
        const char* told;
    };
    constexpr int EDIT = NAME_LIST_ADD | NAME_LIST_REMOVE;
    constexpr int EVERY = EDIT | NAME_LIST_ALL | NAME_LIST_NONE;
    // "all" and "none" are commands only when their bits are given; otherwise they are added as
    // ordinary names. Unlike word_list_update, new names go to the end and keep their case, and a
    // name with a blank is stored in quotes so that it remains one word.
    const Case cases[] = {
        {"added after the others", "Ivan", "Petr", EDIT, "Ivan Petr", "+Petr\r\n"},
        {"removed again", "Ivan Petr Oleg", "petr", EDIT, "Ivan Oleg", "-petr\r\n"},
        {"present, removing not allowed", "Ivan Petr", "Petr", NAME_LIST_ADD, "Ivan Petr", ""},
        {"absent, adding not allowed", "Ivan", "Petr", NAME_LIST_REMOVE, "Ivan", ""},
        {"all for everybody", "Ivan", "ALL", EVERY, "all", "+all\r\n"},
        {"all is a name without its bit", "Ivan", "all", EDIT, "Ivan all", "+all\r\n"},
        {"none empties", "Ivan Petr", "none", EVERY, "", "nobody\r\n"},
        {"none is a name without its bit", "Ivan", "none", EDIT | NAME_LIST_ALL, "Ivan none", "+none\r\n"},
        {"a name replaces all", "all", "Ivan", EVERY, "Ivan", "+Ivan\r\n"},
        {"a name with a blank is quoted", "Ivan", "Old Oleg", EDIT, "Ivan 'Old Oleg'", "+Old Oleg\r\n"},
        {"a quoted name is found", "Ivan 'Old Oleg' Petr", "old oleg", EDIT, "Ivan Petr", "-old oleg\r\n"},
        {"too long", too_long.c_str(), "Ivan", EDIT, too_long.c_str(), "Ivan: too long\r\n"},
        {"an empty word", "Ivan", "", EVERY, "Ivan", ""},
    };
    TinyWorld w;
    OutputCapture out;
    out.attach(w.ivan);
    for (const Case& c : cases) {
        String list = c.before;
        // The four texts are for a name added, a name removed, a list too long and a list emptied.
        // The %s takes the word as typed, so removing Petr with "petr" answers "-petr".
        name_list_command(w.ivan, c.word, list, c.permissions, "+%s\r\n", "-%s\r\n", "%s: too long\r\n",
                          "nobody\r\n");
        EXPECT_STREQ(list.c_str(), c.after) << c.what;
        // take() also empties the capture, so each row sees only its own message.
        EXPECT_EQ(out.take(w.ivan), c.told) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Remembered enemies

class RememberTest : public ::testing::Test {
protected:
    RememberTest()
    {
        // A wolf of one name, so that players can name it back.
        wolf = w.add_mobile(w.wolf_proto, w.glade);
        replace_string(wolf->name, "Wolf");
    }

    // Every player made here has the same declined name, so the tests tell them apart only by the
    // keyword name, which is what the lists hold.
    CHAR_DATA* player(const char* name)
    {
        CHAR_DATA* ch = w.add_player(name, "Игрок||а|у|а|ом|е", SEX_MALE, 10, w.square);
        return ch;
    }

    // Finds the other side by name, as remember_enemy expects a LoadedPlayer. The object ends with
    // this call, so the checks go back to the characters themselves.
    void remember(CHAR_DATA* ch, const char* other_name)
    {
        LoadedPlayer other;
        other.load(other_name);
        remember_enemy(ch, other);
    }

    TinyWorld w;
    CHAR_DATA* wolf = nullptr;
};

TEST_F(RememberTest, AMobilesSeventhEnemyPushesOutTheOldest)
{
    const char* names[] = {"Aleks", "Boris", "Denis", "Egor", "Fedor", "Gleb", "Igor"};
    // A mobile's memory is not written into the player's list, so the wolf is put there by hand.
    // Without that there would be no entry to see removed when Aleks is pushed out.
    for (const char* name : names)
        player(name)->pcdata->remembered_by = "Oleg Wolf";

    for (const char* name : names)
        remember(wolf, name);

    // Newest first and six at most: Igor, the seventh, took the front, and Aleks, the first, fell
    // off the end.
    EXPECT_STREQ(wolf->remember, "Igor Gleb Fedor Egor Denis Boris");
    EXPECT_STREQ(get_or_load_player("Aleks")->pcdata->remembered_by.c_str(), "Oleg")
        << "the one pushed out forgets the wolf";
    EXPECT_STREQ(get_or_load_player("Boris")->pcdata->remembered_by.c_str(), "Oleg Wolf");
    EXPECT_STREQ(get_or_load_player("Igor")->pcdata->remembered_by.c_str(), "Oleg Wolf")
        << "a mobile is not written into a player's list";
}

TEST_F(RememberTest, PlayersRememberByIntelligenceAndAreRememberedByTen)
{
    // Intelligence 13: three enemies at most.
    for (const char* name : {"Aleks", "Boris", "Denis", "Egor"}) {
        player(name);
        remember(w.ivan, name);
    }
    // Guards the setup: the limit of three expected below belongs to this intelligence.
    EXPECT_EQ(current_stat(w.ivan, STAT_INT), 13);
    EXPECT_STREQ(w.ivan->remember, "Egor Denis Boris");
    // The pushing out works in both directions: Aleks no longer lists Ivan among those who
    // remember him.
    EXPECT_STREQ(get_or_load_player("Aleks")->pcdata->remembered_by.c_str(), "");
    EXPECT_STREQ(get_or_load_player("Egor")->pcdata->remembered_by.c_str(), "Ivan");

    // Ten remember Maria; the eleventh pushes out the first, who forgets her.
    const char* haters[] = {"Ha", "Hb", "Hc", "Hd", "He", "Hf", "Hg", "Hh", "Hi", "Hj", "Hk"};
    for (const char* name : haters)
        remember(player(name), "Maria");
    EXPECT_STREQ(w.maria->pcdata->remembered_by.c_str(), "Hk Hj Hi Hh Hg Hf He Hd Hc Hb");
    // When Maria's list drops Ha, Ha's own list must lose Maria as well, or the two sides would no
    // longer agree.
    EXPECT_STREQ(get_or_load_player("Ha")->remember, "");
    EXPECT_STREQ(get_or_load_player("Hb")->remember, "Maria");

    // Mobiles are not remembered.
    remember(w.ivan, "Wolf");
    EXPECT_STREQ(w.ivan->remember, "Egor Denis Boris");
}

TEST_F(RememberTest, ForgettingAllClearsBothDirections)
{
    CHAR_DATA* oleg = player("Oleg");
    CHAR_DATA* petr = player("Petr");
    // remember() fills both sides: Oleg now lists Ivan as one who remembers him, and Ivan lists
    // Petr.
    remember(w.ivan, "Oleg");
    remember(petr, "Ivan");
    // A stale name with nothing behind it on Maria's side.
    replace_string(w.maria->remember, "Ivan Oleg");
    // Only the wolf's side is written, as for any mobile that remembers a player.
    replace_string(wolf->remember, "Ivan");

    forget_all(w.ivan);

    // Ivan's own two lists are emptied, and his name is taken out of the matching list of each
    // player on them.
    EXPECT_STREQ(w.ivan->remember, "");
    EXPECT_STREQ(w.ivan->pcdata->remembered_by.c_str(), "");
    EXPECT_STREQ(oleg->pcdata->remembered_by.c_str(), "");
    EXPECT_STREQ(petr->remember, "");
    // Ivan's list never named Maria, so it could not lead to her, yet her entry for him is gone as
    // well. Her other enemy stays.
    EXPECT_STREQ(w.maria->remember, "Oleg");
    EXPECT_STREQ(wolf->remember, "Ivan") << "mobiles are left to the caller";

    // For a mobile the call empties its own list.
    forget_all(wolf);
    EXPECT_STREQ(wolf->remember, "");
}

TEST_F(RememberTest, DeathClearsTheVictimsMemoryAndTheKillersGrudge)
{
    CHAR_DATA* oleg = player("Oleg");
    // Maria and Oleg remember each other, and so do Maria and Ivan, so each direction can be
    // checked apart from the other.
    remember(w.maria, "Oleg");
    remember(w.maria, "Ivan");
    remember(w.ivan, "Maria");
    remember(oleg, "Maria");
    replace_string(wolf->remember, "Maria");
    // Written by hand to put the wolf in as well. Only the killer's name may disappear from this
    // list.
    w.maria->pcdata->remembered_by = "Wolf Oleg Ivan";

    LoadedPlayer victim;
    victim.load("Maria");
    // The killer comes first and the victim second. Ivan killed Maria, so his memory of her goes
    // along with all of hers, while the grudges of others against her remain.
    forget_on_death(w.ivan, victim);

    EXPECT_STREQ(w.maria->remember, "");
    EXPECT_STREQ(w.ivan->remember, "") << "the killer forgets her";
    // Ivan has forgotten her, so he is off the list. The wolf and Oleg had no part in the kill and
    // stay.
    EXPECT_STREQ(w.maria->pcdata->remembered_by.c_str(), "Wolf Oleg");
    EXPECT_STREQ(oleg->pcdata->remembered_by.c_str(), "") << "she forgot him";
    EXPECT_STREQ(oleg->remember, "Maria") << "he still hates her";
    // Ivan is no executioner, so the death leaves her damned. The next test has the other outcome.
    EXPECT_TRUE(w.maria->pcdata->is_damned()) << "no executioner";
}

TEST_F(RememberTest, AnExecutionerLiftsTheCurseAtAPrice)
{
    // The feature goes on the prototype, not on this one wolf, so it is taken off again at the end
    // of the test.
    wolf->prototype->specials.push(&feature_executioner);
    struct Case {
        const char* what;
        // The lower draw takes a point of strength and the higher one a point of intelligence. The
        // low draw is written as -1, because 0 is the value that ends the override.
        int draw; // number_range(0, 1) under the override
        int strength, intelligence;
        int strength_after, intelligence_after;
    };
    // In the last row intelligence is already 3 and stays there, but the curse is lifted all the
    // same.
    const Case cases[] = {
        {"strength lost", -1, 13, 13, 12, 13},
        {"intelligence lost", 1, 13, 13, 13, 12},
        {"never below 3", 1, 13, 3, 13, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row lifts the curse, so it has to be laid again before the next.
        w.maria->pcdata->damn();
        w.maria->perm_stat[STAT_STR] = c.strength;
        w.maria->perm_stat[STAT_INT] = c.intelligence;
        random_set_override(c.draw);
        LoadedPlayer victim;
        victim.load("Maria");
        forget_on_death(wolf, victim);
        // Ended right after the call, so the fixed draw can't affect anything that follows.
        random_set_override(0);

        EXPECT_FALSE(w.maria->pcdata->is_damned());
        EXPECT_EQ(w.maria->perm_stat[STAT_STR], c.strength_after);
        EXPECT_EQ(w.maria->perm_stat[STAT_INT], c.intelligence_after);
    }
    wolf->prototype->specials.list.clear();
}

TEST_F(RememberTest, OfflinePlayersAreLoadedChangedAndSaved)
{
    namespace fs = std::filesystem;
    const fs::path players = scratch_directory() / "player";
    fs::create_directories(players);
    // The test reads the player file back, so saving is switched on for this scope.
    SavingScope saving(true);
    // Petr exists only as this file. He remembers Ivan and Oleg and is remembered by Ivan, which
    // matches the two fields set on Ivan below, so both directions lead to him.
    write_file(players / "Petr", "#PLAYER\nName Petr~\nRemember Ivan Oleg~\nRememberBy Ivan~\nEnd\n\n#END\n");
    w.ivan->pcdata->remembered_by = "Petr";
    replace_string(w.ivan->remember, "Petr");

    forget_all(w.ivan);

    // Read from disk rather than from memory, since the change has to reach the saved file.
    std::ifstream file(players / "Petr");
    std::stringstream saved;
    saved << file.rdbuf();
    EXPECT_NE(saved.str().find("Remember Oleg~\n"), std::string::npos) << saved.str();
    // Ivan was the only name in this list, and an empty list is left out of the file altogether.
    EXPECT_EQ(saved.str().find("RememberBy"), std::string::npos) << saved.str();
    fs::remove_all(players);
}

// ---------------------------------------------------------------------------
// Charm

TEST(CharmHolds, OnlyAMasterInSightHoldsACharmedPlayer)
{
    TinyWorld w;
    OutputCapture out;
    out.attach(w.ivan);
    struct Case {
        const char* what;
        bool charmed;
        bool master_here;
        bool blind;
        bool holds;
    };
    // The last row alone has all three: the charm, the master in the same room and eyes that see.
    // Each of the others lacks exactly one.
    const Case cases[] = {
        {"free", false, true, false, false},
        {"master elsewhere", true, false, false, false},
        {"master out of sight", true, true, true, false},
        {"held", true, true, false, true},
    };
    for (const Case& c : cases) {
        // The whole field is overwritten, so no bit is left over from the row before.
        w.ivan->affected_by = (c.charmed ? AFF_CHARM : 0) | (c.blind ? AFF_BLIND : 0);
        // Set in every row, including the free one, so that there the missing AFF_CHARM alone
        // makes the difference.
        w.ivan->master = w.maria;
        // She has to leave her room before she is put in another. The market counts as elsewhere.
        w.maria->remove_from_room(false);
        w.maria->put_in_room(c.master_here ? w.square : w.market, false);
        // The last argument asks for a message. With false the function only answers, which the
        // next line confirms.
        EXPECT_EQ(charm_holds(w.ivan, true, false), c.holds) << c.what;
        EXPECT_EQ(out.take(w.ivan), "") << c.what << ": nothing told unless asked";
    }

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->affected_by = AFF_CHARM;
    wolf->master = w.maria;
    // Charmed, with the master in the market or the square, a mobile is not held in any case: the
    // rule is for players.
    EXPECT_FALSE(charm_holds(wolf, true, true)) << "mobiles follow orders, not hearts";
    w.ivan->master = nullptr;
    w.ivan->affected_by = 0;
}

TEST(CharmHolds, TheRefusalFitsWhatThePlayerTried)
{
    struct Case {
        bool leaving;
        int draw;
        const char* told;
    };
    // The first field picks the set of texts, one for leaving and one for losing sight of the
    // master, and the draw picks a line from that set. The same draw of -1 therefore gives a
    // different text in rows one and four.
    const Case cases[] = {
        {true, -1, "Как? И покинуть любимую хозяйку?\r\n"},
        {true, 1, "Hеужели ты хочешь уйти от любимой хозяйки?\r\n"},
        {true, 3, "Ты слишком сильно любишь хозяйку, чтобы расстаться с ней.\r\n"},
        {false, -1, "Но ведь тогда ты не сможешь смотреть на любимую хозяйку!\r\n"},
        {false, 2, "А вдруг это помешает тебе видеть красоту хозяйки?\r\n"},
    };
    TinyWorld w;
    OutputCapture out;
    out.attach(w.ivan);
    w.ivan->affected_by = AFF_CHARM;
    w.ivan->master = w.maria;
    for (const Case& c : cases) {
        // Set again for each row, because the override is ended after every call.
        random_set_override(c.draw);
        EXPECT_TRUE(charm_holds(w.ivan, c.leaving, true));
        random_set_override(0);
        EXPECT_EQ(out.take(w.ivan), c.told) << c.leaving << " " << c.draw;
    }
    // Ivan's charm and his link to Maria are undone before the world is destroyed.
    w.ivan->master = nullptr;
    w.ivan->affected_by = 0;
}

} // namespace
