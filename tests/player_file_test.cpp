// Player files as a whole: the name-to-path rule, reading the sections of a
// file, the upgrades of older versions, offline regeneration, pets and
// undead servants, and saving safely (read-only folders, the switch, a
// process killed in the middle of a save).
#include "save.h"

#include "bank.h"
#include "comm.h"
#include "db.h"
#include "mem.h"
#include "necros.h"
#include "movement.h"
#include "nanny.h"
#include "paths.h"
#include "save_files.h"
#include "service_standins.h"
#include "services.h"
#include "skills.h"
#include "stats.h"
#include "wiznet.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "std/scoped_value.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Searches from slot 1 up to the first slot without a name, comparing the whole name with its
// case. An unknown name records a test failure without stopping the test and returns 0, so the
// caller goes on with slot 0 and its later checks mean little.
int sn_of(const char* english)
{
    for (int i = 1; i < MAX_SKILL && skill_table[i].name; ++i)
        if (!strcmp(skill_table[i].name, english))
            return i;
    ADD_FAILURE() << "no skill " << english;
    return 0;
}

// The tests write through players_ and gods_ but load and save through "../player/" and
// "../gods/". Both must name the same folders, so the working directory has to lie beside them in
// the scratch directory.
class PlayerFileTest : public ::testing::Test {
protected:
    PlayerFileTest() : players_(scratch_directory() / "player"), gods_(scratch_directory() / "gods")
    {
        // Made anew for each test and removed in the destructor, so no player file passes from one
        // test to the next.
        fs::create_directories(players_);
        fs::create_directories(gods_);
    }
    ~PlayerFileTest() override
    {
        // The destructor's body runs before the members are destroyed, so these characters are
        // given back while the world that their pets, rooms and prototypes come from still stands.
        for (CHAR_DATA* ch : fresh_)
            char_pool().discard(ch);
        fs::remove_all(players_);
        fs::remove_all(gods_);
    }

    // A player record as the login makes it, not in the world.
    CHAR_DATA* fresh(const char* name)
    {
        // Remembered in fresh_ for the destructor, so a test may make as many characters as it
        // likes, also several with one name, and never discards them itself.
        CHAR_DATA* ch = create_player_char(name, nullptr);
        ch->pcdata->login.name = name;
        fresh_.push_back(ch);
        return ch;
    }

    // The wolf as Ivan's pet, in the square.
    CHAR_DATA* give_pet()
    {
        CHAR_DATA* pet = w.add_mobile(w.wolf_proto, w.square);
        w.ivan->set_pet(pet);
        return pet;
    }

    // Another wolf as Ivan's undead servant.
    CHAR_DATA* give_servant()
    {
        // Builds by hand what a load would build: the record points to the body, the body points
        // back to the record, and the record goes to the head of undead_list. Every field gets a
        // value of its own, so a save or load that drops or swaps one shows up in the comparisons.
        CHAR_DATA* servant = w.add_mobile(w.wolf_proto, w.glade);
        UNDEAD_DATA* undead = NEW_RECORD UNDEAD_DATA;
        undead->servant = servant;
        servant->master = w.ivan;
        undead->rank = 7;
        undead->name = "Клык";
        undead->modes = UNDEAD_OBEYS | UNDEAD_ASSIST;
        undead->stays = true;
        servant->wimpy = 30;
        UNDEAD_ORDER order;
        order.kind = UNDEAD_ORDER_STEAL;
        order.first = "один";
        order.second = "два";
        order.target_id = 3;
        order.phase = UNDEAD_PHASE_LATER;
        order.moment = 5;
        undead->orders.push_back(order);
        undead->next = undead_list;
        undead_list = undead;
        servant->undead = undead;
        // A servant's body keeps no more move than its level allows.
        servant->recalc();
        // Has to follow recalc(), which works out max_move. With move at its maximum the servant
        // is written the same before and after a load, which the round trip test relies on when it
        // compares whole files.
        servant->move = servant->max_move;
        return servant;
    }

    std::string ivan_file() { return read_file(players_ / "Ivan"); }

    // Declared first, so it is set up before the world and undone after it. The members below
    // follow the same rule: construction goes down this list and destruction goes up.
    SavingScope saving_{true};
    TinyWorld w;
    fs::path players_;
    fs::path gods_;
    std::vector<CHAR_DATA*> fresh_;
};

// ---------------------------------------------------------------------------
// Names and paths

TEST(PlayerFilePath, OnlyPlayerNamesBecomeFileNames)
{
    struct Case {
        const char* name;
        const char* path; // null: refused
    };
    // The cases fix the letter rule: the first letter becomes upper case and the others lower
    // case. Twelve letters pass and thirteen do not. Length alone does not decide at the short
    // end, where "Ak" passes and "Bo" is refused. Dots, slashes, blanks and Cyrillic letters are
    // refused wherever they stand in the name.
    const Case cases[] = {
        {"ivan", "../player/Ivan"},
        {"IVAN", "../player/Ivan"},
        {"iVaN", "../player/Ivan"},
        {"Ak", "../player/Ak"},
        {"Abcdefghijkl", "../player/Abcdefghijkl"},
        {"Abcdefghijklm", nullptr},
        {"../x", nullptr},
        {"..", nullptr},
        {"Iv/an", nullptr},
        {"Iv\\an", nullptr},
        {"Ivan.", nullptr},
        {"Iv an", nullptr},
        {"Иван", nullptr},
        {"Ivanпетр", nullptr},
        {"Bo", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so the check below proves that a refusal empties the buffer. A caller
        // that ignores the result then holds an empty path and not the one left from an earlier
        // call.
        char out[64] = "unchanged";
        EXPECT_EQ(player_file_path(out, sizeof out, "../player/", c.name), c.path != nullptr) << c.name;
        EXPECT_STREQ(out, c.path ? c.path : "") << c.name;
    }
    char out[64];
    EXPECT_FALSE(player_file_path(out, sizeof out, "../player/", nullptr));
    // The optional last argument is put after the finished name, so the same name rule serves
    // files with an extension.
    EXPECT_TRUE(player_file_path(out, sizeof out, "../account/", "ivan", ".ips"));
    EXPECT_STREQ(out, "../account/Ivan.ips");
    // "../player/Ivan" has 14 characters and needs 15 bytes with its terminator, so 12 bytes
    // cannot hold it. The call must refuse and leave an empty string, not a shortened path.
    char small[12];
    EXPECT_FALSE(player_file_path(small, sizeof small, "../player/", "Ivan")) << "a cut path names another file";
    EXPECT_STREQ(small, "");
}

TEST_F(PlayerFileTest, NewPlayerRecord)
{
    // The mixed case of the Cyrillic name shows that the record's name is normalised beyond ASCII
    // too, although a Cyrillic name is refused as a file name.
    CHAR_DATA* first = fresh("пЕТР");
    CHAR_DATA* second = fresh("olga");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->pcdata, nullptr);
    EXPECT_STREQ(first->name, "Петр");
    EXPECT_EQ(first->act, 0x861EA);
    EXPECT_TRUE(first->is_pc());
    EXPECT_GT(second->id, first->id) << "ids only rise";
    EXPECT_EQ(first->desc, nullptr);
}

// ---------------------------------------------------------------------------
// Reading a file

TEST_F(PlayerFileTest, SectionsAndTheirFailures)
{
    // The expected results: 0 when there is no file to read, 1 when a section name is unknown, and
    // 3 when the character can be used. A missing #END, or a file without a single section, still
    // gives 3 and is only logged.
    struct Case {
        const char* label;
        const char* text; // null: no file
        int result;
        const char* bug;  // logged, or null
    };
    const Case cases[] = {
        {"no file", nullptr, 0, nullptr},
        {"whole", "#PLAYER\nName Ivan~\nEnd\n\n#END\n", 3, nullptr},
        {"comments between", "* saved by hand\n#PLAYER\nName Ivan~\nEnd\n\n* more\n#VARS\nx 5 INT 1\n#ENDVARS\n#END\n", 3,
         nullptr},
        {"lower case sections", "#player\nEnd\n#end\n", 3, nullptr},
        {"bad section", "#PLAYER\nEnd\n#BOGUS\n#END\n", 1, "load_char_obj: bad section 'BOGUS' in ../player/Ivan."},
        {"no end", "#PLAYER\nName Ivan~\nEnd\n", 3, "load_char_obj: # not found in ../player/Ivan."},
        {"garbage", "hello\n", 3, "load_char_obj: # not found in ../player/Ivan."},
    };
    for (const Case& c : cases) {
        // Removes the file of the case before, so that the case without text really finds none.
        fs::remove(players_ / "Ivan");
        if (c.text)
            write_file(players_ / "Ivan", c.text);
        CHAR_DATA* ch = fresh("Ivan");
        LogCapture log;
        EXPECT_EQ(load_char_obj(ch, LOAD_QUIET, "../player/", false), c.result) << c.label;
        if (c.bug) {
            EXPECT_TRUE(has_bug(log.text(), c.bug)) << c.label << "\n" << log.text();
        }
        // These two globals describe the file being read. They must be back at their idle values
        // after every outcome, the early returns included, or later messages would name a file
        // that is no longer open.
        EXPECT_EQ(player_file_version, -1) << c.label;
        EXPECT_STREQ(current_file_name(), "") << c.label;
        EXPECT_FALSE(ch->act & (int64_t(1) << 25)) << c.label;
    }
}

TEST_F(PlayerFileTest, NoNameNoFile)
{
    // This file stands where "../player/" joined with "../x" would lead, and it can be loaded. A
    // name that slipped through the check would therefore find it and return 3, and the test would
    // not pass merely because nothing was there.
    write_file(scratch_directory() / "x", "#PLAYER\nEnd\n#END\n");
    for (const char* name : {"", "../x", "Ivan/../../x"}) {
        CHAR_DATA* ch = fresh("Ivan");
        // The name is changed after creation, so it is the loader's own check that is tested and
        // not what create_player_char does with a name.
        replace_string(ch->name, name);
        EXPECT_EQ(load_char_obj(ch, LOAD_QUIET, "../player/", false), 0) << name;
    }
    EXPECT_EQ(load_char_obj(nullptr, LOAD_QUIET, "../player/", false), 0);
    fs::remove(scratch_directory() / "x");
}

TEST_F(PlayerFileTest, LoadingClearsTransientBitsAndTheHelpersNewbieMute)
{
    // The section is empty, so any change in the flags comes from the load itself and not from a
    // field in the file.
    write_file(players_ / "Ivan", "#PLAYER\nEnd\n#END\n");
    CHAR_DATA* ch = fresh("Ivan");
    // Flags of both kinds are mixed: COMM_AFK has to survive, which shows that the load clears
    // chosen bits and does not reset the whole word. The bit 0x40000 goes because the character is
    // a helper and not an immortal.
    ch->comm = COMM_HELPER | COMM_WILLSAVE | COMM_FURIOUS | COMM_CRUSHAGGR | 0x40000 | COMM_AFK;
    ch->act |= PLR_LOADED;
    ASSERT_EQ(load_char_obj(ch, LOAD_QUIET, "../player/", false), 3);
    EXPECT_EQ(ch->comm, COMM_HELPER | COMM_AFK);
    EXPECT_FALSE(ch->act & PLR_LOADED);

    CHAR_DATA* immortal = fresh("Ivan");
    // Only trust is raised, so trust by itself is enough to count as an immortal here.
    immortal->trust = LEVEL_IMMORTAL;
    immortal->comm = COMM_HELPER | 0x40000;
    ASSERT_EQ(load_char_obj(immortal, LOAD_QUIET, "../player/", false), 3);
    EXPECT_EQ(immortal->comm, COMM_HELPER | 0x40000) << "an immortal helper keeps it";
}

// ---------------------------------------------------------------------------
// Version upgrades

struct UpgradeCase {
    const char* label;
    int version;
    // Pairs of an English skill name and its learned value, set before the upgrade. The list
    // further down has the same form and holds the values expected afterwards.
    std::vector<std::pair<const char*, int>> learned_before;
    int64_t act;
    std::vector<std::pair<const char*, int>> learned_after;
    // Trains and quest points expected in total, not as a gain: a fresh character starts with none
    // of either, so the figure is what the steps paid back.
    int trains;
    int quest_points;
};

TEST_F(PlayerFileTest, VersionStepsOfTheSkills)
{
    // An upgrade runs through the later steps as well as the one for the given version, so a row
    // shows the sum of them. The v15 row without bit 36 takes razors away and pays 12 trains; the
    // v14 row ends with the same 12 and 39 more. The v52 row is the counter-check: runes and
    // razors, which older versions lose, stay as they are.
    const UpgradeCase cases[] = {
        {"v13 masquerade", 13, {{"masquerade", 50}}, 0,
         {{"hare track", 1}, {"rider trap", 1}, {"fade", 1}, {"scent", 1}, {"flee jump", 1}}, 0, 0},
        {"v14 razors with bit 37", 14, {{"razors", 40}, {"area attack", 5}}, int64_t(1) << 37, {{"razors", 0}},
         12 + 39, 0},
        {"v15 razors without bit 36", 15, {{"razors", 40}}, 0, {{"razors", 0}}, 12, 0},
        {"v15 razors kept with bit 36", 15, {{"razors", 40}}, int64_t(1) << 36, {{"razors", 40}, {"endurance", 1}},
         0, 0},
        {"v16 resurrect", 16, {{"resurrect", 70}}, 0, {{"ashes", 1}}, 55, 0},
        {"v17 releases", 17, {{"release vorpal", 1}, {"release weaken", 1}, {"release slow", 1}}, 0, {}, 44, 0},
        {"v23 masters", 23, {{"bow", 60}, {"throwing", 55}, {"throwmaster", 80}, {"cure blindness", 5}}, 0,
         {{"bowmaster", 60}, {"throwmaster", 80}, {"remove splinters", 1}}, 0, 0},
        {"v24 faerie fire", 24, {{"faerie fire", 5}}, 0,
         {{"continual light", 1}, {"create food", 1}, {"floating disc", 1}}, 0, 0},
        {"v41 blind fighting", 41, {{"blind fighting", 5}, {"healer", 3}}, 0, {}, 0, 1500},
        {"v41 blackjack", 41, {{"blackjack", 5}}, 0, {{"blind fighting", 1}}, 0, 0},
        {"v48 runes", 48, {{"runes", 70}, {"literacy", 40}}, 0, {{"literacy", 70}, {"runes", -1}}, 0, 0},
        {"v52 nothing of these", 52, {{"runes", 70}, {"razors", 40}}, 0, {{"runes", 70}, {"razors", 40}}, 0, 0},
    };
    for (const UpgradeCase& c : cases) {
        // A new character for each row, because trains, quest points and learned values pile up on
        // the character and would spoil the next row.
        CHAR_DATA* ch = fresh("Ivan");
        ch->act |= c.act;
        for (const auto& [name, value] : c.learned_before)
            ch->pcdata->learned[sn_of(name)] = value;
        EXPECT_EQ(upgrade_player_version(ch, c.version), 3) << c.label;
        // Only the skills listed are compared. A row with an empty list, such as the releases of
        // v17, is judged by its trains and quest points alone.
        for (const auto& [name, value] : c.learned_after)
            EXPECT_EQ(ch->pcdata->learned[sn_of(name)], value) << c.label << ": " << name;
        EXPECT_EQ(ch->train, c.trains) << c.label;
        EXPECT_EQ(ch->pcdata->quest_points, c.quest_points) << c.label;
    }
}

TEST_F(PlayerFileTest, VersionStepsOfTheOtherFields)
{
    CHAR_DATA* v20 = fresh("Ivan");
    replace_string(v20->pcdata->title, " the Brave");
    // In the old form wimpy was a number of hit points: 50 out of a maximum of 200 becomes 50 *
    // 100 / 200 = 25 percent. The step needs max_hit, so that has to be set before the upgrade.
    v20->max_hit = 200;
    v20->wimpy = 50;
    v20->pcdata->pk_group = 1;
    // All bits are set at the start, so a bit that a step clears is visible. Bit 32 ends clear,
    // while bit 54 is cleared by one step and set again by a later one, which shows that the steps
    // run in rising order.
    v20->pcdata->config = ~uint64_t(0);
    ASSERT_EQ(upgrade_player_version(v20, 19), 3);
    EXPECT_STREQ(v20->pcdata->title, "");
    EXPECT_EQ(v20->wimpy, 25) << "hit points became a percentage";
    EXPECT_EQ(v20->pcdata->pk_group, 0) << "a PK group of 1 is none";
    EXPECT_FALSE(v20->pcdata->config & (uint64_t(1) << 32));
    EXPECT_TRUE(v20->pcdata->config & (uint64_t(1) << 54)) << "cleared at 27, set again at 46";
    EXPECT_TRUE(v20->pcdata->config & (uint64_t(1) << 53)) << "kept with a PK group";

    CHAR_DATA* v52 = fresh("Ivan");
    v52->pcdata->clan = w.clan;
    v52->pcdata->pk_group = 2;
    v52->perm_stat[STAT_CON] = 15;
    v52->perm_stat[STAT_DEX] = 12;
    v52->wimpy = 50;
    // Starting at 50 skips the step that turned hit points into a percentage, so the same wimpy of
    // 50 stays 50 here, where it became 25 above. Converting it a second time would ruin the
    // value.
    ASSERT_EQ(upgrade_player_version(v52, 50), 3);
    EXPECT_EQ(v52->pcdata->pk_group, 3) << "a clan member counts one group higher";
    // The movement base is worked out anew from the statistics. If the current ones equal the
    // permanent 15 and 12, it is 10 * 15 + 5 * 12 = 210.
    EXPECT_EQ(v52->move_base, 10 * current_stat(v52, STAT_CON) + 5 * current_stat(v52, STAT_DEX));
    EXPECT_EQ(v52->wimpy, 50) << "already a percentage";

    // The group starts at 0 here. The clan raises it to 1, and since 1 stands for no group it
    // falls back to 0, so the raise has to come before that correction.
    CHAR_DATA* v50 = fresh("Ivan");
    v50->pcdata->clan = w.clan;
    ASSERT_EQ(upgrade_player_version(v50, 50), 3);
    EXPECT_EQ(v50->pcdata->pk_group, 0) << "raised to 1, which means none";
}

TEST_F(PlayerFileTest, VersionTwelveGetsARussianName)
{
    const fs::path russian = scratch_directory() / "russian";
    // The upgrade marks a Russian name as taken by a file in this folder, and the file's text is
    // the English name. The fixture does not know the folder, so the test makes it and removes it.
    fs::create_directories(russian);
    // One capture covers both upgrades, so the text searched for the second one still holds the
    // messages of the first. The two messages differ in their opening words, which keeps the
    // searches apart.
    LogCapture log;
    CHAR_DATA* first = fresh("Petr");
    ASSERT_EQ(upgrade_player_version(first, 12), 3);
    EXPECT_STRNE(first->short_descr, "Petr");
    EXPECT_NE(log.text().find("Russian name '"), std::string::npos) << log.text();
    EXPECT_EQ(entries(russian).size(), 1u);
    EXPECT_EQ(read_file(russian / entries(russian)[0]), "Petr");

    // The name is taken now: the second one keeps his English name.
    CHAR_DATA* second = fresh("Petr");
    ASSERT_EQ(upgrade_player_version(second, 12), 3);
    EXPECT_STREQ(second->short_descr, "Petr");
    EXPECT_NE(log.text().find("Busy russian name '"), std::string::npos) << log.text();
    fs::remove_all(russian);
}

// ---------------------------------------------------------------------------
// Offline regeneration

TEST_F(PlayerFileTest, OfflineRegeneration)
{
    struct Case {
        const char* label;
        int64_t seconds_away;
        uint64_t affected_by;
        int percent; // of what was missing
    };
    // The figures fit one percent for each full 288 seconds: 287 seconds give 0, 7200 / 288 = 25,
    // and 28800 / 288 = 100. A week stops at 100. A logout later than now gives nothing, and does
    // not take points away.
    const Case cases[] = {
        {"just left", 0, 0, 0},
        {"under a unit", 287, 0, 0},
        {"two hours", 7200, 0, 25},
        {"eight hours", 8 * 3600, 0, 100},
        {"a week", 7 * 24 * 3600, 0, 100},
        {"poisoned", 8 * 3600, 0x1000, 0},
        {"plagued", 8 * 3600, 0x800000, 0},
        {"logout in the future", -3600, 0, 0},
    };
    for (const Case& c : cases) {
        CHAR_DATA* ch = w.ivan;
        // Ivan is used again for every row, so the affect of the row before has to go. The
        // recalc() that follows works out the maxima from the affects now in force, and the
        // expected values are taken from those.
        ch->affected.clear();
        if (c.affected_by)
            char_add_affect(ch, JOIN_STRONGER, gsn_poison, AFFECT_FROM_SPELL, 10, 10,
                            {{APPLY_AFFECT_BITS, int64_t(c.affected_by)}});
        ch->recalc();
        // With all three at 0 the whole maximum is missing, so the percentage of what was missing
        // is also a percentage of the maximum.
        ch->hit = 0;
        ch->mana = 0;
        ch->move = 0;
        ch->pcdata->login.out_time = current_time - c.seconds_away;
        regen_offline(ch);
        EXPECT_EQ(ch->hit, ch->max_hit * c.percent / 100) << c.label;
        EXPECT_EQ(ch->mana, ch->max_mana * c.percent / 100) << c.label;
        EXPECT_EQ(ch->move, ch->max_move * c.percent / 100) << c.label;
    }

    // A pet regenerates on its master's account time; a mobile without a
    // player master does not.
    CHAR_DATA* pet = give_pet();
    CHAR_DATA* stray = w.add_mobile(w.wolf_proto, w.glade);
    // Set again because the last row above left the logout time an hour in the future, which would
    // give the pet nothing.
    w.ivan->pcdata->login.out_time = current_time - 8 * 3600;
    // Both bodies get the same treatment, so the only difference left between them is the master.
    // The maximum is worked out first and then the hit points are put at 1, which leaves something
    // to regain.
    for (CHAR_DATA* mob : {pet, stray}) {
        mob->recalc();
        mob->hit = 1;
    }
    regen_offline(pet);
    regen_offline(stray);
    EXPECT_EQ(pet->hit, pet->max_hit);
    EXPECT_EQ(stray->hit, 1);
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(PlayerFileTest, SaveWritesThePlayerThenObjectsThenPetThenServants)
{
    CHAR_DATA* pet = give_pet();
    give_servant();
    // A pet's level is written when it differs from its prototype's, so the test needs a value
    // other than the wolf's own.
    pet->level = 7;
    w.give_object(w.torch_proto, w.ivan);
    w.ivan->comm |= COMM_WILLSAVE;
    ASSERT_TRUE(w.ivan->save());
    EXPECT_FALSE(w.ivan->comm & COMM_WILLSAVE) << "a successful save clears the mark";

    const std::string text = ivan_file();
    const size_t player = text.find("#PLAYER\n");
    const size_t object = text.find("#O\nVnum 3013\n");
    const size_t pet_section = text.find("#PET\nVnum 5000\n");
    // Pet and servant come from the same wolf prototype and open with the same two lines. The
    // search starts one character further on, or it would find the pet's section again.
    const size_t servant = text.find("#PET\nVnum 5000\n", pet_section + 1);
    ASSERT_EQ(player, 0u) << text;
    ASSERT_NE(object, std::string::npos) << text;
    ASSERT_NE(pet_section, std::string::npos) << text;
    ASSERT_NE(servant, std::string::npos) << text;
    EXPECT_LT(object, pet_section);
    // The first "Undead" from the pet's section on must be the very one found from the servant's
    // section on. A line of that kind within the pet's own section would be found earlier, and the
    // two positions would differ.
    EXPECT_EQ(text.find("Undead", pet_section), text.find("Undead 7\n", servant)) << "the pet is no servant";
    EXPECT_NE(text.find("Levl 7\n", pet_section), std::string::npos) << "a level other than the prototype's";
    EXPECT_NE(text.find("Room 3002\n", pet_section), std::string::npos);
    // Compared as one block, so the order of the lines is fixed too. The order line carries the
    // kind, the two texts ended by tildes, and then the target 3, the phase and the moment 5, as
    // give_servant set them.
    EXPECT_NE(text.find("U_N Клык~\nU_F 7\nU_M\nWimp  30\nU_C 1\nU_O 2 один~ два~ 3 2 5\nRoom 5000\n", servant),
              std::string::npos)
        << text;
    EXPECT_EQ(text.substr(text.size() - 5), "#END\n");
    EXPECT_EQ(entries(players_), std::vector<std::string>{"Ivan"}) << "no temporary file stays";
}

TEST_F(PlayerFileTest, PetAndServantReadBackAndSaveTheSame)
{
    // Ivan as a loaded player is: the new-player flags, statistics worked
    // out. The pet stands above its master's level, which a pet is raised to.
    w.ivan->act = 0x861EA;
    w.ivan->recalc();
    CHAR_DATA* pet = give_pet();
    give_servant();
    pet->level = 17;
    pet->alignment = -300;
    pet->recalc();
    // Set after recalc(), so that working out the maxima cannot change it.
    pet->hit = 70;
    pet->position = POS_FIGHTING;
    pet->perm_damroll = 9;
    replace_string(pet->short_descr, "верн|ый|ого|ому|ого|ым|ом волк");
    ASSERT_TRUE(w.ivan->save());
    const std::string first = ivan_file();

    CHAR_DATA* ch = fresh("Ivan");
    // The new character is a second Ivan beside the one in the world. The old pet and servant
    // still exist, so the checks below must make sure that they look at the loaded ones.
    ASSERT_EQ(load_char_obj(ch, LOAD_QUIET, "../player/", false), 3);
    CHAR_DATA* loaded = ch->pet;
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded, pet);
    EXPECT_EQ(loaded->master, ch);
    EXPECT_EQ(loaded->level, 17);
    EXPECT_EQ(loaded->alignment, -300);
    EXPECT_EQ(loaded->hit, 70);
    EXPECT_EQ(loaded->position, POS_STANDING) << "a fight is not saved";
    EXPECT_EQ(loaded->perm_damroll, 9);
    EXPECT_STREQ(loaded->short_descr, pet->short_descr);
    EXPECT_EQ(loaded->saved_room, w.square);

    // The loaded servant's record is at the head of the list, in front of the one made by
    // give_servant. The check that its master is the new character confirms this.
    UNDEAD_DATA* undead = undead_list;
    ASSERT_NE(undead, nullptr);
    CHAR_DATA* servant = undead->servant;
    ASSERT_EQ(servant->undead, undead);
    EXPECT_EQ(undead->rank, 7);
    EXPECT_STREQ(undead->name.c_str(), "Клык");
    EXPECT_EQ(undead->modes, UNDEAD_OBEYS | UNDEAD_ASSIST);
    // A servant told to stay keeps its master and leader, so the two facts are saved and restored
    // independently of each other.
    EXPECT_TRUE(undead->stays) << "it does not follow";
    EXPECT_EQ(servant->master, ch) << "but it is still his";
    EXPECT_EQ(servant->leader, ch);
    EXPECT_EQ(servant->wimpy, 30);
    ASSERT_EQ(undead->orders.size(), 1u);
    EXPECT_EQ(undead->orders[0].kind, UNDEAD_ORDER_STEAL);
    EXPECT_STREQ(undead->orders[0].second.c_str(), "два");
    EXPECT_EQ(undead->orders[0].target_id, 3u);
    EXPECT_EQ(undead->orders[0].phase, UNDEAD_PHASE_LATER);
    EXPECT_EQ(undead->orders[0].moment, 5);
    EXPECT_EQ(servant->saved_room, w.glade);

    // The original pair goes; the loaded ones are saved in its place.
    w.ivan->set_pet(nullptr);
    // Saving the loaded character has to give the same bytes as the first save. That covers the
    // fields not checked one by one above, because a value lost or changed by the load would alter
    // the file.
    ASSERT_TRUE(ch->save());
    EXPECT_EQ(ivan_file(), first);
}

TEST_F(PlayerFileTest, ThePetsRoomAsWritten)
{
    AREA_DATA* limbo = w.add_area("Limbo", "Лимбо", 1, 99);
    ROOM_INDEX_DATA* two = w.add_room(limbo, 2, "Limbo");
    AREA_DATA* copy = w.add_area("Forest copy", "Лес", 7000, 7099);
    copy->source = w.forest;
    copy->flags |= AREA_INSTANCE;
    // The number written is the copied room's number less this offset: 7001 - 2000 = 5001, the
    // thicket of the original forest. A number from the copy itself would lead nowhere once the
    // copy is gone.
    copy->vnum_offset = 2000;
    ROOM_INDEX_DATA* copied_thicket = w.add_room(copy, 7001, "Thicket");
    ROOM_INDEX_DATA* pen = w.add_room(limbo, 93, "Pen");
    // A global that the save consults, so it is put back at the end of the test. With limbo as the
    // waiting area, rooms 2 and 93 both count as places where a pet merely waits.
    AREA_DATA* saved_waiting = waiting_area;
    waiting_area = limbo;

    CHAR_DATA* pet = give_pet();
    struct Case {
        const char* label;
        ROOM_INDEX_DATA* room;
        ROOM_INDEX_DATA* kept;
        ROOM_INDEX_DATA* going_to;
        const char* line;
    };
    // The choice goes in steps. An ordinary room is written as it is. From room 2 the remembered
    // room is taken, unless that one is the pen in the waiting area; then, as in the pen itself,
    // the room the pet is bound for is written. With nothing remembered, 2 itself is written.
    const Case cases[] = {
        {"where it stands", w.market, nullptr, nullptr, "Room 3005\n"},
        {"room 2 names the remembered room", two, w.glade, nullptr, "Room 5000\n"},
        {"room 2 without a remembered one", two, nullptr, nullptr, "Room 2\n"},
        {"a copied area names the original", copied_thicket, nullptr, nullptr, "Room 5001\n"},
        {"waiting beside its master, its own room", pen, nullptr, w.thicket, "Room 5001\n"},
        {"in room 2 from the pen, its own room", two, pen, w.thicket, "Room 5001\n"},
    };
    for (const Case& c : cases) {
        char_to_room(pet, c.room);
        // Both fields are set for every row, also to null, because the same pet goes through all
        // the rows.
        pet->kept_room = c.kept;
        pet->saved_room = c.going_to;
        EXPECT_TRUE(w.ivan->save()) << c.label;
        EXPECT_NE(ivan_file().find(c.line), std::string::npos) << c.label << "\n" << ivan_file();
    }
    waiting_area = saved_waiting;
    // With neither a room nor a saved one there is nothing to choose from, and the save falls back
    // to 3001 instead of leaving the line out or following a null pointer.
    pet->remove_from_room(true);
    pet->saved_room = nullptr;
    ASSERT_TRUE(w.ivan->save());
    EXPECT_NE(ivan_file().find("Room 3001\n"), std::string::npos) << "nowhere: the temple";
}

TEST_F(PlayerFileTest, ATildeInAPetsTextCannotEndIt)
{
    CHAR_DATA* pet = give_pet();
    // Written unchanged, the tilde would end the name and the next two lines would be read as
    // fields, giving the pet level 99 and other flags. The save turns the tilde into a dash, and
    // the line breaks come back as "\r\n" inside the text. The checks on level and is_npc() would
    // catch fields that had leaked out.
    replace_string(pet->name, "wolf~\nLevl 99\nAct  A\n");
    ASSERT_TRUE(w.ivan->save());
    CHAR_DATA* ch = fresh("Ivan");
    ASSERT_EQ(load_char_obj(ch, LOAD_QUIET, "../player/", false), 3);
    ASSERT_NE(ch->pet, nullptr);
    EXPECT_STREQ(ch->pet->name, "wolf-\r\nLevl 99\r\nAct  A\r\n");
    EXPECT_EQ(ch->pet->level, pet->level);
    EXPECT_TRUE(ch->pet->is_npc());
}

TEST_F(PlayerFileTest, PetWithoutItsPrototype)
{
    LogCapture log;
    // Two broken pets in one file: one with an unknown number and one with no number at all. Both
    // look for mobile 3090 as a substitute, which does not exist yet, so both are skipped. The
    // player still loads with 3.
    write_file(players_ / "Ivan", "#PLAYER\nEnd\n#PET\nVnum 4242\nName ghost~\nEnd\n\n#PET\nName x~\nEnd\n#END\n");
    CHAR_DATA* ch = fresh("Ivan");
    EXPECT_EQ(load_char_obj(ch, LOAD_QUIET, "../player/", false), 3);
    EXPECT_EQ(ch->pet, nullptr);
    EXPECT_TRUE(has_bug(log.text(), "Fread_pet: bad vnum 4242.")) << log.text();
    EXPECT_TRUE(has_bug(log.text(), "Fread_pet: no vnum in file.")) << log.text();
    EXPECT_TRUE(has_bug(log.text(), "Fread_pet: no mobile 3090, the pet of Ivan is skipped.")) << log.text();

    // With the fallback creature the pet comes back as that one.
    MOB_INDEX_DATA* fallback = NEW_RECORD MOB_INDEX_DATA;
    fallback->vnum = 3090;
    fallback->area = w.city;
    fallback->race = w.human;
    // The record is found through the index, so its number, area and race are filled in before it
    // is added.
    index_add_mob(fallback);
    // The same unknown number now gives the substitute. The unknown keyword is logged and its line
    // passed over, and the reading goes on to the end of the section.
    write_file(players_ / "Ivan", "#PLAYER\nEnd\n#PET\nVnum 4242\nRoom 99999\nBogus 1 2\nEnd\n\n#END\n");
    CHAR_DATA* second = fresh("Ivan");
    EXPECT_EQ(load_char_obj(second, LOAD_QUIET, "../player/", false), 3);
    ASSERT_NE(second->pet, nullptr);
    EXPECT_EQ(second->pet->prototype, fallback);
    EXPECT_TRUE(has_bug(log.text(), "Fread_pet: [Bogus] no match.")) << log.text();
    EXPECT_EQ(second->pet->saved_room, w.altar) << "an unknown room becomes the altar";
}

TEST_F(PlayerFileTest, TheSavingSwitchAndMobiles)
{
    write_file(players_ / "Ivan", "old\n");
    saving_switch()->enabled = false;
    // With the switch off, a save reports success although it writes nothing, so callers must not
    // take true as proof that a file exists.
    EXPECT_TRUE(save_character(w.ivan));
    EXPECT_TRUE(w.ivan->save());
    save_all_chars();
    EXPECT_EQ(ivan_file(), "old\n");
    EXPECT_FALSE(fs::exists(players_ / "Maria"));
    // Switched on again before the wolf is tried, so that its refusal comes from being a mobile
    // and not from the switch.
    saving_switch()->enabled = true;

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    EXPECT_FALSE(wolf->save());
}

TEST_F(PlayerFileTest, AFailedSaveKeepsTheOldFile)
{
    write_file(players_ / "Ivan", "old\n");
    OutputCapture cap;
    cap.attach(w.ivan);
    LogCapture log;
    bool saved;
    {
        // The inner block ends the lock before the folder is examined and before the fixture
        // removes it. Where permissions do not bind the user running the test, the lock cannot
        // take effect and the test is skipped rather than failed.
        ReadOnlyFolder locked(players_);
        if (!locked.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        saved = save_character(w.ivan);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(has_bug(log.text(), "CHAR_DATA::save(): can't write ../player/Ivan: Permission denied"))
        << log.text();
    EXPECT_EQ(cap.take(w.ivan), SAVE_FAILED_TEXT);
    EXPECT_EQ(ivan_file(), "old\n");
    EXPECT_EQ(entries(players_), std::vector<std::string>{"Ivan"});
}

TEST_F(PlayerFileTest, AFailedRenameKeepsWhatStandsThere)
{
    // Something the file cannot replace, whoever runs the test.
    fs::create_directories(players_ / "Ivan" / "keep");
    LogCapture log;
    EXPECT_FALSE(save_character(w.ivan));
    EXPECT_TRUE(has_bug(log.text(), "CHAR_DATA::save(): can't write ../player/Ivan: Is a directory")) << log.text();
    EXPECT_TRUE(fs::is_directory(players_ / "Ivan" / "keep"));
    EXPECT_EQ(entries(players_), std::vector<std::string>{"Ivan"}) << "no temporary file stays";
}

// A disk that fills up in the middle of the file: the cause reaches the
// immortals' bug channel, and neither the old file nor a piece of the new
// one is left otherwise. A file size limit stands in for the full disk (the
// debug log, already past it, is not written meanwhile).
TEST_F(PlayerFileTest, AWriteFailingMidwayIsReportedWithItsCause)
{
    write_file(players_ / "Ivan", "old\n");
    OutputCapture cap;
    cap.attach(w.ivan);
    WiznetListener bugs(WIZ_PROGERROR, 110, w.square);
    bool saved;
    {
        struct rlimit saved_limit;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
        // By default this signal ends the process when a file grows past the limit. Ignored, the
        // write fails instead with the error "File too large", which is what the save has to
        // report.
        auto* saved_handler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved_limit;
        // Only the soft limit is lowered, so the process may raise it again afterwards. 200 bytes
        // are less than Ivan's file needs, so the failure comes after a part has been written.
        small.rlim_cur = 200;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        saved = w.ivan->save();
        // The limit is lifted before the old handler returns. In the reverse order, a write in
        // between could still meet the low limit and end the process.
        setrlimit(RLIMIT_FSIZE, &saved_limit);
        signal(SIGXFSZ, saved_handler);
    }
    EXPECT_FALSE(saved);
    const std::string notices = bugs.take();
    const std::string cause = "CHAR_DATA::save(): can't write ../player/Ivan: File too large";
    // The second search starts just after the first hit, so it finds a repeated notice. The
    // player's own message is checked separately below, as it goes to another reader.
    const size_t at = notices.find(cause);
    EXPECT_NE(at, std::string::npos) << notices;
    EXPECT_EQ(notices.find(cause, at + 1), std::string::npos) << "reported once: " << notices;
    EXPECT_EQ(cap.take(w.ivan), SAVE_FAILED_TEXT);
    EXPECT_EQ(ivan_file(), "old\n");
    EXPECT_EQ(entries(players_), std::vector<std::string>{"Ivan"});
    EXPECT_TRUE(w.ivan->save()) << "and the next save, with room again, succeeds";
}

TEST_F(PlayerFileTest, SaveCharacterAlsoSavesThoseMarked)
{
    // The mark asks for a save at the next occasion. Saving one character also writes the others
    // who are marked, and a successful write removes the mark, so each is written once for each
    // request.
    w.maria->comm |= COMM_WILLSAVE;
    ASSERT_TRUE(save_character(w.ivan));
    EXPECT_TRUE(fs::exists(players_ / "Ivan"));
    EXPECT_TRUE(fs::exists(players_ / "Maria"));
    EXPECT_FALSE(w.maria->comm & COMM_WILLSAVE);

    fs::remove(players_ / "Maria");
    // Without a character the call only serves those marked. As Maria's mark is gone, nothing is
    // written, and the call still succeeds.
    ASSERT_TRUE(save_character(nullptr));
    EXPECT_FALSE(fs::exists(players_ / "Maria")) << "no longer marked";
}

TEST_F(PlayerFileTest, AutosaveSavesEveryPlayerAndTellsThoseConnected)
{
    OutputCapture cap;
    cap.attach(w.ivan);
    save_all_chars();
    EXPECT_TRUE(fs::exists(players_ / "Ivan"));
    EXPECT_TRUE(fs::exists(players_ / "Maria")) << "link-dead players are saved too";
    EXPECT_NE(cap.take(w.ivan).find("Автоматическое сохранение."), std::string::npos);

    // An autosave that failed never says it saved.
    fs::remove(players_ / "Ivan");
    // The same obstacle as in the rename test. Taking the output above emptied it, so the exact
    // comparison below shows that the failure text came without the autosave message.
    fs::create_directories(players_ / "Ivan" / "keep");
    save_all_chars();
    EXPECT_EQ(cap.take(w.ivan), SAVE_FAILED_TEXT);
}

TEST_F(PlayerFileTest, ACharacterStillLoggingInSavesOnlyItself)
{
    OutputCapture cap;
    DESCRIPTOR_DATA* d = cap.attach(w.ivan);
    // A descriptor with a nanny object counts as one still logging in. Ivan is then written when
    // asked for by name, but the pass over the marked characters does not take place, so Maria
    // keeps her mark for later.
    d->nanny = new NannyObj(d);
    w.maria->comm |= COMM_WILLSAVE;
    EXPECT_TRUE(save_character(w.ivan));
    EXPECT_TRUE(fs::exists(players_ / "Ivan"));
    EXPECT_FALSE(fs::exists(players_ / "Maria"));
    EXPECT_TRUE(w.maria->comm & COMM_WILLSAVE);

    // Nor is it saved as one of those marked.
    fs::remove(players_ / "Ivan");
    // The other direction: now the pass runs, started by Maria, and has to leave Ivan out although
    // he is marked. His file was removed first so that a write would show.
    w.ivan->comm |= COMM_WILLSAVE;
    EXPECT_TRUE(save_character(w.maria));
    EXPECT_FALSE(fs::exists(players_ / "Ivan"));
}

// ---------------------------------------------------------------------------
// Innate traits

TEST_F(PlayerFileTest, RaceTraitsComeBackAndLapsedGrantsEnd)
{
    CHAR_DATA* ch = w.ivan;
    // The race gets values that differ from the ones put on the character below, so each equality
    // after the reset shows that the value was taken over from the race.
    w.human->parts = PARTS_HUMANOID | PART_TAIL;
    w.human->imm_flags = IMM_POISON;
    w.human->size = 3;
    ch->parts = 0;
    ch->size = 1;
    ch->pcdata->learned[sn_of("bless")] = 50;
    w.human->pc_race->skills.op_sn(true, sn_of("hide"), true);
    // A race skill at 0 must be lifted to 1, while bless, which is already learned at 50, decides
    // the fate of the grant listed below.
    ch->pcdata->learned[sn_of("hide")] = 0;

    struct Grant {
        const char* skill;
        int origin;
        bool stays;
        int origin_after;
    };
    const Grant grants[] = {
        {"bless", AFFECT_FROM_RACESKILL, true, AFFECT_FROM_SPELL},    // learned: an ordinary affect now
        {"haste", AFFECT_FROM_RACESKILL, false, 0},                   // not learned: gone
        {"giant strength", AFFECT_FROM_EQUIPMENT, false, 0},          // nothing worn grants it
        {"armor", AFFECT_FROM_SPELL, true, AFFECT_FROM_SPELL},        // ordinary: untouched
    };
    for (const Grant& g : grants)
        char_add_affect(ch, JOIN_STRONGER, sn_of(g.skill), g.origin, -1, 10, {{APPLY_HITROLL, 1}});

    // The grants have to be in place before this call, since it both renews the traits and goes
    // through the affects to end those whose source is gone.
    reset_char_race_traits(ch, false);
    EXPECT_EQ(ch->parts, PARTS_HUMANOID | PART_TAIL);
    EXPECT_EQ(ch->imm_flags, IMM_POISON);
    EXPECT_EQ(ch->size, 3);
    EXPECT_EQ(ch->attack_type, 17) << "a race without an attack gives the default";
    EXPECT_EQ(ch->pcdata->learned[sn_of("hide")], 1) << "a race skill is learned at 1";
    for (const Grant& g : grants) {
        // A negative position means that the affect was not found, so it is tested before it is
        // used as an index. The origin is compared only for grants that are meant to stay.
        const int at = ch->affected.find(sn_of(g.skill));
        EXPECT_EQ(at >= 0, g.stays) << g.skill;
        if (at >= 0 && g.stays) {
            EXPECT_EQ(ch->affected[unsigned(at)].origin, g.origin_after) << g.skill;
        }
    }
    const int bless = ch->affected.find(sn_of("bless"));
    ASSERT_GE(bless, 0);
    // The race grant turned into an ordinary affect has to run out some day, so it gets a duration
    // that depends on the level; at level 10 this would be 480.
    EXPECT_EQ(ch->affected[unsigned(bless)].duration, ch->level * 48);
}

TEST_F(PlayerFileTest, GodsEntry)
{
    struct Case {
        const char* label;
        int level;
        int trust;
        const char* title;
        const char* granted;
        const char* expected; // null: no file
    };
    // An entry is written for immortals, and also for a mortal with granted commands, as the last
    // row shows. Level and trust are padded to two places, so 9 appears as " 9" and 102 stays as
    // it is. The title follows the name directly, so the blank between them belongs to the title.
    const Case cases[] = {
        {"mortal", 50, 0, "", "", nullptr},
        {"immortal", 102, 102, "", "", "Lev 102 Trust 102  Ivan\n"},
        {"titled", 105, 108, " the Wise", "", "Lev 105 Trust 108  Ivan the Wise\n"},
        {"granted", 9, 0, "", "goto wizhelp", "Lev  9 Trust  0  Ivan\nGrant: goto wizhelp\n"},
    };
    for (const Case& c : cases) {
        // Removed before each row, so that an entry from the row before cannot pass for one
        // written now.
        fs::remove(gods_ / "Ivan");
        w.ivan->level = c.level;
        w.ivan->trust = c.trust;
        replace_string(w.ivan->pcdata->title, c.title);
        replace_string(w.ivan->pcdata->granted, c.granted);
        ASSERT_TRUE(w.ivan->save()) << c.label;
        if (c.expected)
            EXPECT_EQ(read_file(gods_ / "Ivan"), c.expected) << c.label;
        else
            EXPECT_FALSE(fs::exists(gods_ / "Ivan")) << c.label;
    }

    // Without a gods folder only the entry is lost.
    fs::remove_all(gods_);
    LogCapture log;
    EXPECT_TRUE(w.ivan->save());
    EXPECT_TRUE(has_bug(log.text(), "CHAR_DATA::save(): fopen() GODS file ../gods/Ivan: No such file or directory"))
        << log.text();
}

// A child process saves Ivan over and over, alternating two versions of the
// file, and is killed at random moments: the file left is always one of the
// two, never a mixture or a cut.
TEST_F(PlayerFileTest, KilledDuringSavesLeavesTheOldOrTheNewFile)
{
    CHAR_DATA* pet = give_pet();
    // Enough objects that a save takes a while.
    for (int i = 0; i < 400; ++i)
        w.give_object(w.torch_proto, w.ivan);
    // Pet levels above Ivan's, which a loaded pet is raised to.
    pet->level = 11;
    // Both possible files are produced in full beforehand, so the contents left after a kill can
    // be compared byte for byte with the only two allowed.
    ASSERT_TRUE(w.ivan->save());
    const std::string version_a = ivan_file();
    pet->level = 12;
    ASSERT_TRUE(w.ivan->save());
    const std::string version_b = ivan_file();
    ASSERT_NE(version_a, version_b);

    // A fixed seed gives the same row of delays in each run. Where in a save a kill falls still
    // depends on how fast the machine is.
    std::mt19937 random(20201215);
    std::uniform_int_distribution<int> delay_us(200, 20000);
    // Two limits, and the first one reached ends the loop: 30 kills, or three seconds on a slow
    // machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int kills = 0;
    while (std::chrono::steady_clock::now() < deadline && kills < 30) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The level alternates between the two versions: 23 - 11 = 12 and 23 - 12 = 11. The
            // loop has no end, so the child never returns into the test framework and never runs
            // the fixture's cleanup. It works on its own copy of memory, so the parent's pet does
            // not change.
            for (int level = 11;; level = 23 - level) {
                pet->level = level;
                w.ivan->save();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone. Before that, a save might still finish while the
        // parent is reading the file. It also clears away the ended process.
        waitpid(child, &status, 0);
        ++kills;
        const std::string left = ivan_file();
        ASSERT_TRUE(left == version_a || left == version_b) << "after kill " << kills << ": " << left.size()
                                                            << " bytes";
        CHAR_DATA* ch = fresh("Ivan");
        ASSERT_EQ(load_char_obj(ch, LOAD_QUIET, "../player/", false), 3);
        ASSERT_NE(ch->pet, nullptr);
        // Beyond equal bytes, the file has to load, and the pet's level has to match the version
        // found.
        EXPECT_EQ(ch->pet->level, left == version_a ? 11 : 12);
    }
    EXPECT_GT(kills, 0);
}

// ---------------------------------------------------------------------------
// Homes

TEST_F(PlayerFileTest, Homes)
{
    AREA_DATA* mansions = w.add_area("Mansions", "Усадьбы", 400000, 400099);
    ROOM_INDEX_DATA* hall = w.add_room(mansions, 400000, "Hall");
    ROOM_INDEX_DATA* home = w.add_room(mansions, 400001, "Home");
    hall->owner_text = "";
    // The owner text is a list of words, each tested against a player's name or a clan's name.
    // "Ivan" fits the start of "Ivanushka", and the second word is meant for the clan that Maria
    // joins for a moment below.
    home->owner_text = "Ivanushka Guardians";
    AREA_DATA* saved = mansion_area;
    // The check on entering compares areas with this global, so the old value is put back at the
    // end for the tests that follow.
    mansion_area = mansions;

    EXPECT_TRUE(can_enter_home(w.ivan, home)) << "his name is a prefix of a word";
    EXPECT_FALSE(can_enter_home(w.maria, home));
    w.maria->pcdata->clan = w.clan;
    EXPECT_TRUE(can_enter_home(w.maria, home)) << "her clan is named there";
    w.maria->pcdata->clan = nullptr;

    // The rule applies only when a mansion room is entered from outside the mansions. The
    // destination is looked at too: a room elsewhere, or none at all, is not forbidden whoever
    // asks.
    EXPECT_TRUE(home_entry_forbidden(w.square, home, w.maria));
    EXPECT_FALSE(home_entry_forbidden(hall, home, w.maria)) << "already inside the mansions";
    EXPECT_FALSE(home_entry_forbidden(w.square, home, w.ivan));
    EXPECT_FALSE(home_entry_forbidden(w.square, w.market, w.maria));
    EXPECT_FALSE(home_entry_forbidden(w.square, nullptr, w.maria));
    EXPECT_TRUE(home_entry_forbidden(w.square, hall, w.ivan)) << "an empty owner text names nobody";
    EXPECT_TRUE(home_entry_forbidden(nullptr, home, w.maria)) << "from nowhere is from outside";
    mansion_area = saved;
}

} // namespace

// ---------------------------------------------------------------------------
// Hostile numbers and damaged files

// Every number is bounded to what its field holds as it is read, so that
// nothing computed from it later can overflow; the first number clamped in
// a file is logged.
TEST_F(PlayerFileTest, NumbersOutOfRangeAreClampedAsTheyAreRead)
{
    struct Case {
        const char* label;
        const char* line;
        // Run on the loaded character after recalc(), so it can test values derived from the
        // number read, such as max_move, as well as the field itself.
        std::function<bool(CHAR_DATA*)> holds;
    };
    // Numbers are held to the limit of their field on the side they overstep: conditions of 500
    // and -9 become 100 and -1, and trains stop at 1000000. In the bank row one amount is held to
    // INT32_MAX and 1 comes on top, so the balance of 2147483648 is compared in 64 bits.
    const Case cases[] = {
        {"statistic", "Attr 6 3 3 3 300000000",
         [](CHAR_DATA* ch) { return ch->perm_stat[0] == 6 && ch->perm_stat[4] == 25 && ch->max_move > 0; }},
        {"statistic below", "Attr -5 3 3 3 3", [](CHAR_DATA* ch) { return ch->perm_stat[0] == 0; }},
        {"modifier", "AMod 2147483647 0 0 0 0", [](CHAR_DATA* ch) { return current_stat(ch, 0) <= 25; }},
        {"wider than an int", "HMV 5000000000 10 -5000000000 10 1 10",
         [](CHAR_DATA* ch) { return ch->hit <= 100000 && ch->mana >= -100000; }},
        {"permanent points", "HMVP 20 100 -1294967281", [](CHAR_DATA* ch) { return ch->move_base >= 0; }},
        {"gold", "Gold -5", [](CHAR_DATA* ch) { return ch->gold == 0; }},
        {"conditions", "Cnd 500 -9 0 0",
         [](CHAR_DATA* ch) { return ch->pcdata->condition[0] == 100 && ch->pcdata->condition[1] == -1; }},
        {"alignment", "Alig -99999", [](CHAR_DATA* ch) { return ch->alignment == -1000; }},
        {"incarnations", "Incr -2147483648\nClasses 1 2", [](CHAR_DATA* ch) { return ch->pcdata->incarnations == 0; }},
        {"trains", "Trai 2147483647", [](CHAR_DATA* ch) { return ch->train == 1000000; }},
        {"skill", "Sk 1000 'razors'", [](CHAR_DATA* ch) { return ch->pcdata->learned[sn_of("razors")] == 100; }},
        {"bank", "BankData 2 9999999999 0 1 0",
         [](CHAR_DATA* ch) { return bank_ref(ch)->balance() == int64_t(INT32_MAX) + 1; }},
        {"affects", "Affect 0 10 50 1 9999999999 0 'razors'\nAffect 0 10 50 1 2147483647 0 'razors'",
         [](CHAR_DATA* ch) { return current_stat(ch, 0) <= 25; }},
    };
    for (const Case& c : cases) {
        write_file(players_ / "Ivan", std::string("#PLAYER\nName Ivan~\n") + c.line + "\nEnd\n\n#END\n");
        CHAR_DATA* ch = fresh("Ivan");
        LogCapture log;
        ASSERT_EQ(load_char_obj(ch, LOAD_QUIET, "../player/", false), 3) << c.label;
        ch->recalc();
        EXPECT_TRUE(c.holds(ch)) << c.label;
        const std::string logged = log.text();
        const size_t first = logged.find("is out of range, kept as");
        EXPECT_NE(first, std::string::npos) << c.label << "\n" << logged;
        // Some rows hold two bad numbers, such as 5000000000 and -5000000000 in the points line.
        // Both are clamped, but only the first is logged, so a file full of them cannot flood the
        // log.
        EXPECT_EQ(logged.find("is out of range", first + 1), std::string::npos) << c.label << ": once per file";
        EXPECT_NE(logged.find("../player/Ivan line"), std::string::npos) << c.label << "\n" << logged;
        // A clamped number leaves the file counted as whole, so no copy of it is put aside. The
        // flag tells of the last file read and has to be looked at before another load.
        EXPECT_FALSE(player_file_damaged) << c.label << ": out of range is not damage";
    }
}

// The input the player fuzz target found: a statistic that became a
// product past the int range in the movement points.
TEST_F(PlayerFileTest, FuzzFoundStatisticOverflow)
{
    const std::string input = "\x20\x41\x74\x74\x72\x20\x36\x7e\x49\x64\x33\x35\x39\x34\x37\x32\x30\x39\x36\x45\x6e"
                              "\x64\x0a\x23\x45\x4e\x44";
    // Its first byte puts the rest inside the player section.
    write_file(players_ / "Ivan", "#PLAYER\nName Ivan~\n" + input.substr(1));
    CHAR_DATA* ch = fresh("Ivan");
    ASSERT_EQ(load_char_obj(ch, LOAD_TAKEOVER, "../player/", false), 3);
    for (int stat : ch->perm_stat) {
        EXPECT_GE(stat, 0);
        EXPECT_LE(stat, 25);
    }
    ch->pcdata->login.name = "Ivan";
    ASSERT_TRUE(ch->save());
    const std::string saved = ivan_file();
    const size_t line = saved.find("HMVP ");
    ASSERT_NE(line, std::string::npos);
    // Takes just the one line, from its keyword to the line break, and looks for a minus sign. A
    // movement base that had overflowed to a negative number would show up there.
    EXPECT_EQ(saved.substr(line, saved.find('\n', line) - line).find('-'), std::string::npos) << saved;
}

// A file cut short or with a line the reader refuses still logs the player
// in with what was read, but its bytes are copied aside first: the next
// save writes only what was read.
TEST_F(PlayerFileTest, ADamagedFileIsCopiedAsideBeforeAnySave)
{
    // Gives the file a skill line with a known text, which serves below as the place to cut or to
    // insert at.
    w.ivan->pcdata->learned[sn_of("razors")] = 77;
    w.ivan->pcdata->ethos = 2;
    ASSERT_TRUE(w.ivan->save());
    const std::string whole = ivan_file();
    const size_t skill = whole.find("Sk 77 'razors'");
    ASSERT_NE(skill, std::string::npos) << whole;

    struct Case {
        const char* label;
        std::string bytes;
        bool damaged;
    };
    // "#END\n" has five characters, so cutting five removes exactly the end mark. Adding 6 to the
    // position of "Titl " keeps the keyword, its blank and one character more, so the text breaks
    // off before its tilde. The long word has 1 << 20 = 1048576 letters and stands in front of the
    // genuine skill line.
    const Case cases[] = {
        {"whole", whole, false},
        {"cut before the skills", whole.substr(0, skill), true},
        {"cut inside a text", whole.substr(0, whole.find("Titl ") + 6), true},
        {"cut before #END", whole.substr(0, whole.size() - 5), true},
        {"a 1 MB word", whole.substr(0, skill) + "Sk 5 '" + std::string(1 << 20, 'a') + "'\n" + whole.substr(skill),
         true},
        {"a line that is no section", whole.substr(0, whole.size() - 5) + "garbage\n#END\n", true},
    };
    for (const Case& c : cases) {
        // Clears the copies as well as the player file, so that "Ivan.damaged1" can only come from
        // the present case.
        for (const std::string& name : entries(players_))
            fs::remove(players_ / name);
        write_file(players_ / "Ivan", c.bytes);
        CHAR_DATA* ch = fresh("Ivan");
        LogCapture log;
        ASSERT_EQ(load_char_obj(ch, LOAD_NORMAL, "../player/", false), 3) << c.label;
        EXPECT_EQ(player_file_damaged, c.damaged) << c.label;
        if (!c.damaged) {
            EXPECT_EQ(entries(players_), std::vector<std::string>{"Ivan"}) << c.label;
            continue;
        }
        ASSERT_TRUE(fs::exists(players_ / "Ivan.damaged1")) << c.label << "\n" << log.text();
        EXPECT_TRUE(has_bug(log.text(), "load_char_obj: ../player/Ivan is damaged; its bytes are kept in "
                                        "../player/Ivan.damaged1."))
            << c.label << "\n" << log.text();
        // This save writes what was read, which is less than the file held or differs from it. The
        // copy has to keep the original bytes through it, as the next two checks show.
        ASSERT_TRUE(ch->save()) << c.label;
        EXPECT_NE(ivan_file(), c.bytes) << c.label;
        EXPECT_TRUE(read_file(players_ / "Ivan.damaged1") == c.bytes) << c.label << ": the copy outlives the save";
    }
}

// Copies move up a generation each time other damaged bytes are kept; the
// same bytes are not copied twice, and the oldest copies fall away.
TEST_F(PlayerFileTest, DamagedCopiesKeepAFewGenerations)
{
    // An ASSERT leaves the function it stands in, here the lambda, which therefore returns
    // nothing. The text given has no End and no #END, so it counts as damaged each time.
    auto load = [this](const std::string& bytes) {
        write_file(players_ / "Ivan", bytes);
        ASSERT_EQ(load_char_obj(fresh("Ivan"), LOAD_QUIET, "../player/", false), 3);
        ASSERT_TRUE(player_file_damaged);
    };
    for (int i = 1; i <= DAMAGED_COPIES + 2; ++i) {
        // Loaded twice on purpose: the second time the bytes equal the newest copy, and no
        // generation may be used up by them.
        load("#PLAYER\nName Ivan~\nPrac " + std::to_string(i) + "\n");
        load("#PLAYER\nName Ivan~\nPrac " + std::to_string(i) + "\n");
    }
    std::vector<std::string> expected{"Ivan"};
    for (int generation = 1; generation <= DAMAGED_COPIES; ++generation) {
        const std::string name = "Ivan.damaged" + std::to_string(generation);
        expected.push_back(name);
        // With three generations the loop would write 1 to 5: the first copy then holds 3 + 3 - 1
        // = 5, the second 4 and the third 3, while 1 and 2 have fallen away.
        EXPECT_EQ(read_file(players_ / name),
                  "#PLAYER\nName Ivan~\nPrac " + std::to_string(DAMAGED_COPIES + 3 - generation) + "\n");
    }
    // Comparing the complete list also shows that no copy beyond the last generation and no
    // temporary file is left.
    EXPECT_EQ(entries(players_), expected);
}
