// The class tests for players and mobiles, the who list's class column, and
// rebirth step by step in the scratch run directory: the confirmation, the
// failed copy, what the new life keeps and loses, and the last rebirth.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "arena.h"
#include "classes.h"
#include "comm.h"
#include "group.h"
#include "handlers.h"
#include "login.h"
#include "mem.h"
#include "mob_features.h"
#include "murder.h"
#include "nanny.h"
#include "paths.h"
#include "remort.h"
#include "riding.h"
#include "save.h"
#include "skills.h"
#include "std/scoped_value.h"
#include "support/fake_sockets.h"
#include "support/log_capture.h"
#include "support/login_dialogue.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"
#include "tables.h"

namespace remort {

namespace fs = std::filesystem;

// A player of the main class with the earlier classes in the order taken.
void give_classes(CHAR_DATA* ch, int main_class, std::vector<int> earlier)
{
    ch->pcdata->char_class = main_class;
    // The earlier list is emptied before it is filled, so a player who goes through several table
    // rows in a loop doesn't carry the classes of the row before.
    ch->pcdata->more_classes.clear();
    for (int c : earlier)
        ch->pcdata->more_classes.push_back(c);
    // The main class counts as one life and each earlier class as another: a warrior with no
    // earlier class has 1, and a warrior who was a mage, a cleric and a thief has 4.
    ch->pcdata->incarnations = int(earlier.size()) + 1;
}

// ---------------------------------------------------------------------------
// Class tests

class ClassTest : public testing::Test {
protected:
    // gtest builds the fixture anew for each test, so the classes, bits and mobiles that one test
    // sets up don't reach the next.
    TinyWorld w;
};

// One player goes through the rows, and each class question is put to him after his classes are
// replaced. A class counts the same whether it is the main one or an earlier one.
TEST_F(ClassTest, PlayersCountEveryClassTheyHaveHad)
{
    struct Case {
        const char* what;
        int main_class;
        std::vector<int> earlier;
        bool mage, cleric, thief, warrior, caster, multiclass;
    };
    // The caster column is true when a mage or a cleric is among the classes, so the thief who was
    // a cleric is a caster and the warrior who was a thief is not. The multiclass column is true
    // as soon as the earlier list has an entry. The row without a class shows that CLASS_NONE
    // matches none of the four.
    const Case cases[] = {
        {"a warrior", CLASS_WARRIOR, {}, false, false, false, true, false, false},
        {"a thief once a cleric", CLASS_THIEF, {CLASS_CLERIC}, false, true, true, false, true, true},
        {"a warrior once a thief", CLASS_WARRIOR, {CLASS_THIEF}, false, false, true, true, false, true},
        {"a cleric once a mage and a thief", CLASS_CLERIC, {CLASS_MAGE, CLASS_THIEF}, true, true, true, false, true,
         true},
        {"no class yet", CLASS_NONE, {}, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        give_classes(w.ivan, c.main_class, c.earlier);
        EXPECT_EQ(has_class(w.ivan, CLASS_MAGE), c.mage);
        EXPECT_EQ(has_class(w.ivan, CLASS_CLERIC), c.cleric);
        // The member function and has_class are held to the same expected value, so the two ways
        // of asking can't drift apart.
        EXPECT_EQ(w.ivan->is_cleric(), c.cleric);
        EXPECT_EQ(is_thief(w.ivan), c.thief);
        EXPECT_EQ(is_warrior(w.ivan), c.warrior);
        EXPECT_EQ(w.ivan->is_caster_class(), c.caster);
        EXPECT_EQ(is_multiclass(w.ivan), c.multiclass);
    }
}

// A mobile gets its class from two sources: bits in its act word and features hung on its
// prototype. Each row sets at most one source, to show what that source gives by itself.
TEST_F(ClassTest, MobilesHaveTheClassesOfTheirActBitsAndFeatures)
{
    struct Case {
        const char* what;
        int64_t act;
        const FEATURE* feature;
        bool mage, cleric, thief, warrior, caster;
    };
    // The two sources differ in one point: an act bit for mage or cleric also makes a caster
    // class, while a casting feature gives the class but leaves is_caster_class false. The adept
    // feature counts as a cleric.
    const Case cases[] = {
        {"plain", 0, nullptr, false, false, false, false, false},
        {"act mage", ACT_MAGE, nullptr, true, false, false, false, true},
        {"act cleric", ACT_CLERIC, nullptr, false, true, false, false, true},
        {"act thief", ACT_THIEF, nullptr, false, false, true, false, false},
        {"act warrior", ACT_WARRIOR, nullptr, false, false, false, true, false},
        {"casts as a mage", 0, &feature_cast_mage, true, false, false, false, false},
        {"casts as a cleric", 0, &feature_cast_cleric, false, true, false, false, false},
        {"casts as an adept", 0, &feature_cast_adept, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The distance from the start of the table numbers the prototype, so the eight rows use
        // 3060 to 3067. A prototype of its own keeps a feature pushed for one row from showing in
        // the next. The loop variable has to stay a reference, or this subtraction would no longer
        // give the row's index.
        MOB_INDEX_DATA* proto = w.add_mob_proto(w.city, 3060 + int(&c - cases), "mob", "моб");
        if (c.feature)
            proto->specials.push(c.feature);
        CHAR_DATA* mob = w.add_mobile(proto, w.square);
        // The assignment replaces the whole act word, so the NPC bit has to be put in again along
        // with the row's bit.
        mob->act = ACT_IS_NPC | c.act;
        EXPECT_EQ(has_class(mob, CLASS_MAGE), c.mage);
        EXPECT_EQ(has_class(mob, CLASS_CLERIC), c.cleric);
        EXPECT_EQ(mob->is_cleric(), c.cleric);
        EXPECT_EQ(is_thief(mob), c.thief);
        EXPECT_EQ(is_warrior(mob), c.warrior);
        EXPECT_EQ(mob->is_caster_class(), c.caster);
        EXPECT_FALSE(is_multiclass(mob));
    }
}

// A cleric who was a warrior has two prime statistics at once, wisdom and strength. The other
// three stay ordinary, so the earlier life adds its own statistic and nothing more.
TEST_F(ClassTest, PrimeStatisticsOfEarlierClassesCount)
{
    give_classes(w.ivan, CLASS_CLERIC, {CLASS_WARRIOR});
    EXPECT_TRUE(is_prime_stat(w.ivan, STAT_WIS));
    EXPECT_TRUE(is_prime_stat(w.ivan, STAT_STR));
    EXPECT_FALSE(is_prime_stat(w.ivan, STAT_INT));
    EXPECT_FALSE(is_prime_stat(w.ivan, STAT_DEX));
    EXPECT_FALSE(is_prime_stat(w.ivan, STAT_CON));
}

// Each percentage is the best among the classes, taken separately for hit points and mana; it is
// neither a sum nor an average. The cleric who was a warrior gets 100 and 80, the pure mage 60 and
// 100.
TEST_F(ClassTest, GainsFollowTheBestOfTheClasses)
{
    give_classes(w.ivan, CLASS_CLERIC, {CLASS_WARRIOR});
    EXPECT_EQ(class_hp_percent(w.ivan), 100);
    EXPECT_EQ(class_mana_percent(w.ivan), 80);
    // The empty list matters here: a warrior left over from the lines above would hold the hit
    // points at 100 instead of 60.
    give_classes(w.ivan, CLASS_MAGE, {});
    EXPECT_EQ(class_hp_percent(w.ivan), 60);
    EXPECT_EQ(class_mana_percent(w.ivan), 100);
}

TEST_F(ClassTest, WhoColumnShowsTheClassesAndTheSuperclass)
{
    struct Case {
        const char* what;
        int main_class;
        std::vector<int> earlier;
        int level;
        int64_t act;
        const char* column;
    };
    // The column is six characters wide. A single class shows three letters; several show one
    // letter each in the order taken, with the main class last, so mage, thief, cleric gives MTC.
    // A plus and a letter for the superclass take the last two places. With two superclass bits
    // set one letter is shown, and an immortal shows neither class nor superclass.
    const Case cases[] = {
        {"a mage", CLASS_MAGE, {}, 10, 0, "Mag   "},
        {"a cleric once a mage and a thief", CLASS_CLERIC, {CLASS_MAGE, CLASS_THIEF}, 50, 0, "MTC   "},
        {"the same, a necromancer", CLASS_CLERIC, {CLASS_MAGE, CLASS_THIEF}, 50, ACT_NECROMANCER, "MTC +N"},
        {"four classes, a knight", CLASS_WARRIOR, {CLASS_MAGE, CLASS_CLERIC, CLASS_THIEF}, 90, ACT_KNIGHT,
         "MCTW+K"},
        {"the first superclass row carried", CLASS_MAGE, {}, 60, ACT_WIZARD | ACT_LYCANTHROPE, "Mag +W"},
        {"an immortal", CLASS_MAGE, {}, LEVEL_IMMORTAL, ACT_KNIGHT, "Imm.  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        give_classes(w.ivan, c.main_class, c.earlier);
        w.ivan->level = c.level;
        // The superclass markers sit in the upper half of the 64-bit act word, hence the shift by
        // 32, which needs the widening to int64_t first. They are cleared before the row's bits go
        // in; otherwise the knight's row would still carry the necromancer bit of the row before
        // it.
        w.ivan->act = (w.ivan->act & ~(int64_t(SKILL_SUPERCLASS_MARKERS) << 32)) | c.act;
        char column[8];
        who_class_column(w.ivan, column);
        EXPECT_STREQ(column, c.column);
    }
    // Eight bytes hold the six characters and the closing zero. A mobile gets a fixed text of the
    // same width, which keeps the list aligned.
    char column[8];
    who_class_column(w.add_mobile(w.wolf_proto, w.glade), column);
    EXPECT_STREQ(column, "NPC   ");
}

// ---------------------------------------------------------------------------
// Rebirth

// As a player without colour receives them: the colour codes go.
const char* const RT_CONFIRM = "Набери remort снова для подтверждения.\r\n"
                               "ВНИМАНИЕ: Данная команда необратима.\r\n"
                               "Чтобы отменить перерождение набери 'remort cancel'.\r\n";
const char* const RT_COPY_FAILED = "Hевозможно создать копию Вашего pfile на случай неудачного реморта.\r\n"
                                   "Попробуйте повторить команду через 1-2 тика.\r\n"
                                   "В случае повторения ситуации напишите note Бессмертным.\r\n";
// The two rebirth texts begin with the same sentence and part after it, so the whole first line
// has to be compared to tell an ordinary rebirth from the last one.
const char* const RT_NEXT_CLASS = "Вы выбрали перерождение (remort). Сейчас Вы окажетесь в диалоге создания\r\n";
const char* const RT_LAST = "Вы выбрали перерождение (remort). Последнее перерождение не добавит\r\n";

// Binary mode keeps line ends and zero bytes as they are on disk. A file that can't be opened
// reads as an empty string, so a comparison of two files says something only when the expected
// text isn't empty.
std::string rt_read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts Ivan, a warrior of hero level, on a fake connection as if he were already playing, with
// real player files in the scratch directory. Tests type the command through remort(), read the
// answer from link_, and look at the character that the connection holds afterwards. The folders
// and account files are set up and put back around each test.
class RemortTest : public testing::Test {
protected:
    RemortTest()
    {
        for (const char* dir : {"player", "gods", "russian", "remort"})
            fs::create_directories(scratch_directory() / dir);
        // The folder has to exist already, as the iterator throws otherwise. The files are read
        // whole, not just listed, so that the destructor can bring back those that a test changes
        // or deletes.
        for (const auto& entry : fs::directory_iterator(scratch_directory() / "ipsec"))
            accounts_.emplace_back(entry.path(), rt_read(entry.path()));
        // The reference lets the fields be set in place. The login name is also the name of the
        // files that player_path and copy_path point to.
        LOGIN_DATA& a = w.ivan->pcdata->login;
        a.name = "Ivan";
        a.id = 4001;
        a.password = "$y$stored";
        a.add_multi(w.ivan);
        w.ivan->level = LEVEL_HERO;
        w.ivan->race = w.human;
        give_classes(w.ivan, CLASS_WARRIOR, {});
        link_.use_plain_codepage();
        DESCRIPTOR_DATA* d = link_.connection();
        d->had_input = true;
        // The link has to be made in both directions: the command reaches the connection through
        // the character, and the tests reach the character through the connection. Without desc
        // the command does nothing.
        d->character = w.ivan;
        w.ivan->desc = d;
        // Ivan is already in the world, so the connection must not still be in its login dialogue.
        // Rebirth brings it back there, which the tests check through at() and nanny().
        link_.nanny()->retire();
    }
    ~RemortTest() override
    {
        // The loop ends because closing takes the head off the global list. It runs in the
        // destructor's body, while the world, the sockets and the dialogue still exist.
        while (descriptor_list)
            close_descriptor(descriptor_list);
        for (const char* dir : {"player", "gods", "russian", "remort"})
            fs::remove_all(scratch_directory() / dir);
        // The folder is emptied first and then written from the saved texts, so files that a test
        // added go away and files that it changed get their old contents.
        for (const auto& entry : fs::directory_iterator(scratch_directory() / "ipsec"))
            fs::remove(entry.path());
        for (const auto& [path, text] : accounts_)
            std::ofstream(path, std::ios::binary) << text;
    }

    void remort(CHAR_DATA* ch, const char* argument)
    {
        // The command takes a writable buffer, which a string literal is not, so the argument is
        // copied into a string that lives until the call returns.
        std::string line = argument;
        do_remort(ch, line.data());
    }
    static fs::path player_path() { return scratch_directory() / "player" / "Ivan"; }
    static fs::path copy_path() { return scratch_directory() / "remort" / "Ivan.remort"; }
    // The character on the connection after the rebirth.
    CHAR_DATA* reborn() const { return link_.connection()->character; }

    // Members are built in this order and destroyed in reverse. The dialogue takes fake_ in its
    // constructor, so fake_ has to stand before it, and both go before the world whose characters
    // they refer to.
    SavingScope saving_{true};
    TinyWorld w;
    // The clock is pinned to a fixed value, so nothing the test saves or compares depends on the
    // time of the run.
    ScopedValue<int64_t> time_{current_time, 1700000000};
    FakeSockets fake_;
    LoginDialogue link_{fake_};
    std::vector<std::pair<fs::path, std::string>> accounts_;
};

// The copy is byte for byte, however long a line; a copy that cannot be
// made is logged and leaves the target as it was.
TEST_F(RemortTest, PlayerFilesAreCopiedWholeOrNotAtAll)
{
    const fs::path from = scratch_directory() / "player" / "Long";
    const fs::path to = scratch_directory() / "remort" / "Long.remort";
    // The text holds what a copy by lines or by C strings would spoil: a carriage return, a line
    // of 10000 characters, a zero byte and an end without a newline. The length 6 has to be given,
    // as the string would otherwise stop at the zero byte and lose the tail.
    const std::string text = "Name Long~\r\n" + std::string(10000, 'x') + std::string("\n\0tail", 6);
    std::ofstream(from, std::ios::binary) << text;
    ASSERT_TRUE(copy_player_file(from.c_str(), to.c_str()));
    EXPECT_EQ(rt_read(to), text);

    // The target already has contents, so a copy that opened and emptied it before finding the
    // source missing would be caught.
    std::ofstream(to, std::ios::binary) << "kept";
    LogCapture log;
    const fs::path missing = scratch_directory() / "player" / "Nobody";
    EXPECT_FALSE(copy_player_file(missing.c_str(), to.c_str()));
    EXPECT_TRUE(sent_contains(log.text(), "Error in copying file " + missing.string() + " to " + to.string() + "!"))
        << log.text();
    EXPECT_EQ(rt_read(to), "kept");
}

TEST_F(RemortTest, AsksForConfirmationAndAWordCancels)
{
    // An argument other than cancel is answered with the usage line and is not taken as a
    // confirmation.
    remort(w.ivan, "now");
    EXPECT_EQ(link_.take(), as_sent("Просто 'remort'. Без аргументов.\r\n"));
    remort(w.ivan, "");
    EXPECT_EQ(link_.take(), as_sent(RT_CONFIRM));
    // The first bare command does nothing but set this flag and warn; the second one, finding the
    // flag set, carries the rebirth out. Cancelling clears it, so the next bare command asks
    // again.
    EXPECT_TRUE(w.ivan->pcdata->confirm & CONFIRM_REMORT);
    remort(w.ivan, "cancel");
    EXPECT_EQ(link_.take(), as_sent("Перерождение отменено.\r\n"));
    EXPECT_FALSE(w.ivan->pcdata->confirm & CONFIRM_REMORT);
    EXPECT_TRUE(w.ivan->valid);
    EXPECT_EQ(reborn(), w.ivan);
    EXPECT_FALSE(fs::exists(copy_path()));

    // Without a connection nothing happens at all.
    w.maria->level = LEVEL_HERO;
    // Maria is given hero level too, so it is the lack of a connection and not her level that
    // stops her.
    remort(w.maria, "");
    EXPECT_FALSE(w.maria->pcdata->confirm & CONFIRM_REMORT);
}

// The old life is out of its duel before it goes: the duel is lost, and no
// contest keeps the old character.
TEST_F(RemortTest, TheOldLifeLosesItsDuel)
{
    Duel* duel = NEW_RECORD Duel(w.maria, w.ivan);
    duel->started = true;
    get_challenge_list().push_back(duel);
    // The rebirth copies the player file from disk, so one has to exist. Without it the copy would
    // fail and the old character would stay.
    ASSERT_TRUE(save_character(w.ivan));
    remort(w.ivan, "");
    remort(w.ivan, "");
    // The old record is still read through w.ivan after the rebirth: it is marked as no longer
    // valid, but its memory has to be there.
    EXPECT_FALSE(w.ivan->valid);
    EXPECT_TRUE(get_challenge_list().empty());
    EXPECT_EQ(w.maria->pcdata->stats[12], 1) << "the duels won";
    // The lost duel also leaves a record in Murder, which is a single shared object with a file of
    // its own. Both are cleared here so that later tests start without it.
    EXPECT_EQ(Murder::instance().records().size(), 1u);
    Murder::instance().clear();
    std::error_code ignored;
    fs::remove(fs::path(mud.path[PATH_DATA_DIR]) / mud.path[PATH_MURDERS_FILE], ignored);
    link_.take();
}

TEST_F(RemortTest, AFailedCopyChangesNothing)
{
    // With the player file in place, the missing target folder is the one thing that can make the
    // copy fail.
    ASSERT_TRUE(save_character(w.ivan));
    // No remort folder: the copy cannot be written.
    fs::remove_all(scratch_directory() / "remort");
    const std::string before = rt_read(player_path());
    remort(w.ivan, "");
    link_.take();
    // The capture starts after the question, so the text it holds comes from the failing attempt
    // alone.
    LogCapture log;
    remort(w.ivan, "");
    EXPECT_EQ(link_.take(), as_sent(RT_COPY_FAILED));
    EXPECT_TRUE(sent_contains(log.text(), "Error in copying file ../player/Ivan to ../remort/Ivan.remort!"))
        << log.text();
    EXPECT_TRUE(w.ivan->valid);
    EXPECT_EQ(reborn(), w.ivan);
    EXPECT_EQ(w.ivan->level, LEVEL_HERO);
    EXPECT_FALSE(w.ivan->act & PLR_REMORT);
    // A failure uses up the confirmation: the player who tries again is first asked once more.
    EXPECT_FALSE(w.ivan->pcdata->confirm & CONFIRM_REMORT);
    EXPECT_EQ(rt_read(player_path()), before);
}

TEST_F(RemortTest, CreationPointsPayForTheRebirth)
{
    struct Case {
        const char* name;
        int before, after;
    };
    // Rebirth costs 40 creation points and the rest never falls below zero: 39 and 40 both leave
    // 0, and 45 leaves 5.
    for (const Case& c : {Case{"Olga", 39, 0}, Case{"Petr", 40, 0}, Case{"Semen", 45, 5}}) {
        SCOPED_TRACE(c.name);
        CHAR_DATA* ch = w.add_player(c.name, c.name, SEX_MALE, LEVEL_HERO, w.square);
        ch->race = w.human;
        ch->pcdata->login.name = "Ivan";
        // Each character gets a connection of its own, since the rebirth swaps the character that
        // the connection holds.
        LoginDialogue link(fake_);
        link.use_plain_codepage();
        link.connection()->character = ch;
        ch->desc = link.connection();
        link.nanny()->retire();
        ch->pcdata->creation_points = c.before;
        ASSERT_TRUE(save_character(ch));
        // The call goes straight to the rebirth, past the command's question. The points are then
        // read from the connection's character, because ch is the life that has ended.
        ASSERT_TRUE(perform_remort(ch));
        ASSERT_NE(link.connection()->character, nullptr);
        EXPECT_EQ(link.connection()->character->pcdata->creation_points, c.after);
    }
}

TEST_F(RemortTest, TheNewLifeKeepsThePlayerAndLosesTheOldProgress)
{
    const int kept_sn = skill_number("dodge");
    int spent_sn = 0;
    // Finds the first skill that is spent by use, skipping table rows without a name. Zero stands
    // for none found, which is why the search starts at 1 and the later checks on this skill are
    // conditional.
    for (int sn = 1; sn < MAX_SKILL && !spent_sn; ++sn)
        if (skill_table[sn].name && (skill_table[sn].high_flags & SKILL_SPENT_BY_USE))
            spent_sn = sn;
    ASSERT_GT(kept_sn, 0);
    PC_DATA* pc = w.ivan->pcdata;
    pc->learned[kept_sn] = 85;
    if (spent_sn)
        pc->learned[spent_sn] = 7;
    pc->creation_points = 60;
    w.ivan->gold = 1234;
    w.ivan->exp = 5000000;
    w.ivan->train = 12;
    w.ivan->practice = 40;
    w.ivan->perm_hit = w.ivan->max_hit = 4000;
    w.ivan->perm_mana = w.ivan->max_mana = 3000;
    w.ivan->act |= ACT_KNIGHT;
    w.ivan->comm |= COMM_HIDDEN;
    w.torch_proto->wear_flags |= ITEM_TAKE;
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    ASSERT_NE(torch, nullptr);
    // The file is saved after the wealth and progress are set, and its text is kept: the copy made
    // by the rebirth has to match it byte for byte.
    ASSERT_TRUE(save_character(w.ivan));
    const std::string before = rt_read(player_path());

    // A pet, a mount, an undead servant and an animal form to let go of.
    CHAR_DATA* pet = w.add_mobile(w.wolf_proto, w.square);
    // A pet is tied by two links, its master and the owner's pet pointer. Both are set here, and
    // both have to be gone afterwards.
    Add_follower(pet, w.ivan);
    w.ivan->pet = pet;
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    link_rider(w.ivan, horse);
    CHAR_DATA* servant = make_undead_servant(w, w.ivan, 0, "skeleton", w.square);
    w.ivan->form = w.wolf_proto;

    remort(w.ivan, "");
    remort(w.ivan, "");
    const std::string said = link_.take();
    EXPECT_TRUE(sent_contains(said, RT_NEXT_CLASS)) << said;
    EXPECT_FALSE(w.ivan->valid);
    EXPECT_TRUE(link_.at(&NannyObj::GET_NEW_CLASS));
    EXPECT_EQ(rt_read(copy_path()), before);

    // The companions are let go, not destroyed: the pet is still valid and merely has no master.
    // The servant is cleared away by the test itself.
    EXPECT_EQ(pet->master, nullptr);
    EXPECT_TRUE(pet->valid);
    EXPECT_EQ(horse->rider, nullptr);
    EXPECT_EQ(servant->master, nullptr);
    remove_undead_servants();

    CHAR_DATA* ch = reborn();
    ASSERT_NE(ch, nullptr);
    // The rebirth makes a new character and puts it on the connection; the old record isn't
    // reused. What follows therefore checks what was carried over from one to the other.
    ASSERT_NE(ch, w.ivan);
    EXPECT_STREQ(ch->name, "Ivan");
    EXPECT_EQ(ch->race, w.human);
    EXPECT_EQ(ch->gold, 1234);
    EXPECT_STREQ(ch->pcdata->login.name.c_str(), "Ivan");
    // The old class stays in place until the player picks the next one in the dialogue, and the
    // level stays 0 for the same stretch.
    EXPECT_EQ(ch->pcdata->char_class, CLASS_WARRIOR);
    // The price of 40 is taken from the 60 points set above, which leaves 20.
    EXPECT_EQ(ch->pcdata->creation_points, 20);
    EXPECT_EQ(ch->level, 0);
    EXPECT_EQ(ch->exp, 0);
    EXPECT_EQ(ch->train, 0);
    EXPECT_EQ(ch->practice, 0);
    EXPECT_EQ(ch->max_hit, 20);
    EXPECT_EQ(ch->max_mana, 100);
    EXPECT_EQ(ch->form, nullptr);
    EXPECT_EQ(ch->pet, nullptr);
    EXPECT_EQ(ch->saved_room, w.square);
    EXPECT_TRUE(ch->act & PLR_REMORT);
    EXPECT_FALSE(ch->act & ACT_KNIGHT);
    EXPECT_FALSE(ch->comm & COMM_HIDDEN);
    // An ordinary skill drops from 85 to 1, not to 0, so it still counts as known. A skill spent
    // by use keeps its number, here 7.
    EXPECT_EQ(ch->pcdata->learned[kept_sn], 1);
    if (spent_sn) {
        EXPECT_EQ(ch->pcdata->learned[spent_sn], 7);
    }
    ASSERT_NE(ch->carrying, nullptr);
    EXPECT_EQ(ch->carrying->prototype, w.torch_proto);

    // The class choice counts the new class, and a step back takes it away.
    link_.type("mage");
    // Choosing mage moves the warrior to the earlier classes and raises the count of lives from 1
    // to 2. The step back has to undo both, or going to and fro in the dialogue would pile up
    // classes.
    ASSERT_TRUE(link_.at(&NannyObj::GET_ALIGNMENT));
    EXPECT_EQ(ch->pcdata->incarnations, 2);
    EXPECT_EQ(ch->pcdata->char_class, CLASS_MAGE);
    EXPECT_TRUE(has_class(ch, CLASS_WARRIOR));
    link_.type("-");
    EXPECT_EQ(ch->pcdata->incarnations, 1);
    EXPECT_EQ(ch->pcdata->char_class, CLASS_WARRIOR);
}

TEST_F(RemortTest, TheFourthClassTakesTheLastRebirthWithoutACopy)
{
    // With four classes held there is none left to choose, so the rebirth takes its other path: no
    // copy, no class dialogue and no new character on the connection.
    give_classes(w.ivan, CLASS_WARRIOR, {CLASS_MAGE, CLASS_CLERIC, CLASS_THIEF});
    w.ivan->pcdata->creation_points = 100;
    ASSERT_TRUE(save_character(w.ivan));
    remort(w.ivan, "");
    // This mark is set by the question already, before the player has confirmed.
    EXPECT_TRUE(w.ivan->act & PLR_FULL_REMORT);
    remort(w.ivan, "");
    const std::string said = link_.take();
    EXPECT_TRUE(sent_contains(said, RT_LAST)) << said;
    EXPECT_FALSE(fs::exists(copy_path()));
    // The connection stays open with a dialogue but without a character, so the result has to be
    // looked up in the saved file below.
    EXPECT_EQ(reborn(), nullptr);
    EXPECT_NE(link_.nanny(), nullptr);
    EXPECT_FALSE(link_.closed());

    CHAR_DATA* ch = create_player_char("Ivan", nullptr);
    ASSERT_EQ(load_char_obj(ch, LOAD_QUIET, mud.path[PATH_PLAYER_DIR], false), 3);
    // The creation dialogue isn't gone through again, so the saved character is at level 1 at
    // once, where an ordinary rebirth waits at 0.
    EXPECT_EQ(ch->level, 1);
    EXPECT_TRUE(ch->act & PLR_FULL_REMORT);
    EXPECT_FALSE(ch->act & PLR_REMORT);
    // The same price of 40 applies, 100 - 40 = 60, but the count of lives stays at 4 as no class
    // is added.
    EXPECT_EQ(ch->pcdata->creation_points, 60);
    EXPECT_EQ(ch->pcdata->incarnations, 4);
    EXPECT_EQ(ch->hit, ch->max_hit);
    // The loaded character was never placed in the world, so the test has to get rid of it itself.
    discard_unplaced_player(ch);
}

} // namespace remort
