/*
 * Writes characters as #PLAYER sections with fwrite_char and reads them back with Fread_char,
 * through temporary files. section_of gives the written text and read_section feeds a text,
 * written or made by hand, into an existing record that already bears the name. Some tests compare
 * a save with the save of what was loaded from it, others look for exact lines, and a table of
 * short sections covers old keys and fix-ups. Fread_char answers 3 for a section taken and 1 for
 * one refused. The rooms and clans that the lines refer to come from the tiny world, so that has
 * to stand before anything is read.
 */
#include "save_files.h"

#include "bank.h"
#include "comm.h"
#include "db.h"
#include "flags.h"
#include "mem.h"
#include "save.h"
#include "service_standins.h"
#include "skills.h"
#include "tables.h"

#include "support/affect_record.h"
#include "support/log_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Finds a skill's number by its exact name, passing over entries without one. The callers use the
// answer as an array index straight away, so the name must be in the table: -1 is no index.
int skill_sn(const char* name)
{
    for (int sn = 1; sn < MAX_SKILL; ++sn)
        if (skill_table[sn].name && std::string(skill_table[sn].name) == name)
            return sn;
    return -1;
}

// Goes through a real temporary file because fwrite_char writes to a FILE; the text returned is
// byte for byte what a save would hold.
std::string section_of(CHAR_DATA* ch)
{
    FILE* fp = tmpfile();
    fwrite_char(ch, fp);
    rewind(fp);
    std::string text;
    // The int keeps a byte 0xFF in the text apart from EOF; in a char the two could be confused
    // and the text cut short.
    for (int c; (c = fgetc(fp)) != EOF;)
        text += char(c);
    fclose(fp);
    return text;
}

// Reads a #PLAYER section (its header line, when there, already passed).
int read_section(CHAR_DATA* ch, std::string text, int mode = 1)
{
    const std::string header = "#PLAYER\n";
    if (text.compare(0, header.size(), header) == 0)
        text.erase(0, header.size());
    FILE* fp = tmpfile();
    fputs(text.c_str(), fp);
    rewind(fp);
    // Each read starts as one of a current file, so a section goes by older rules only when it
    // brings its own Vers line, as some of the old-key cases do. The global is set back to -1
    // afterwards, leaving no version behind for other code.
    player_file_version = PLAYER_FILE_VERSION;
    const int result = Fread_char(ch, fp, mode);
    player_file_version = -1;
    fclose(fp);
    return result;
}

// Matches a whole line: "Room 90" is not found in "Room 900". The newline put in front lets the
// very first line match as well.
bool has_text_line(const std::string& text, const std::string& line)
{
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

class PlayerCharTest : public ::testing::Test {
protected:
    TinyWorld world;
    // Declared after the world, from which it is initialised; the order of the two members
    // matters.
    CHAR_DATA* ivan = world.ivan;

    // A record to read into, as the loader makes it: the name only.
    CHAR_DATA* fresh(const char* name = "Ivan") { return world.add_player(name, "", SEX_MALE, 1, nullptr); }
};

// Every field the section carries, set away from its default, survives a
// save and a load, and the loaded character saves to the same bytes.
TEST_F(PlayerCharTest, FullCharacterReadsBackAndSavesIdentically)
{
    PC_DATA* pc = ivan->pcdata;
    pc->login.name = "Ivanov";
    replace_string(pc->title, "the {RBrave{x");
    replace_string(pc->granted, "goto wizinvis");
    replace_string(pc->blacklist, "Petr Pavel");
    replace_string(pc->bamfin, "appears");
    pc->spouse = "Maria";
    pc->wedding_room = 3054;
    pc->clan = world.clan;
    pc->clan_status = 3;
    pc->recall_vnum = 3001;
    pc->default_mansion = 2;
    pc->last_mansion_change = 1700000000;
    pc->last_facet_change = 1700000001;
    // Too large for 32 bits, as is timestamps[3] below, so a time narrowed anywhere on the way out
    // or in would come back different.
    pc->last_dream = 5000000000LL;
    pc->config = ~uint64_t(0); // bits 52..63 too
    pc->wiznet = 0x5;
    // The top bit alone: it is lost if the value passes through 32 bits.
    pc->betanet = uint64_t(1) << 63;
    pc->murder_style[3] = "рвёт $N на части";
    pc->incarnations = 3;
    pc->more_classes.push_back(CLASS_CLERIC);
    pc->more_classes.push_back(CLASS_THIEF);
    pc->quest_points = 250;
    pc->bug_counters[2] = 4;
    pc->stats[1] = 7;
    pc->stats[12] = 9;
    pc->pk_group = 2;
    pc->remembered_by = "Maria";
    pc->board_marks[0] = "12 3-5 8";
    pc->board_marks[6] = "4";
    pc->penalty_points = 3;
    pc->timestamps[3] = 5000000001LL;
    replace_string(pc->alias[0], "kk");
    replace_string(pc->alias_sub[0], "kill $1");
    replace_string(pc->alias[1], "ee");
    replace_string(pc->alias_sub[1], "eat bread");
    pc->learned[skill_sn("bash")] = 75;
    pc->ancient_knowledge[skill_sn("bash")] = 2;
    pc->learned[skill_sn("fireball")] = 40;
    ivan->affected.push(make_affect(skill_sn("bless"), AFFECT_FROM_SPELL, 480, 10, APPLY_HITROLL, 2));
    ivan->trust = 0;
    ivan->practice = 5;
    ivan->train = 2;
    ivan->wimpy = 30;
    ivan->saving_throw = -3;
    ivan->exp = 123456;
    ivan->gold = 17;
    ivan->move_base = 140;
    ivan->last_fight_time = 1700000100;
    ivan->affected_by = AFF_FLYING;
    // Two penalties of one kind, linked by hand with Thor's in front of Odin's. The checks at the
    // end need the reader to keep that order, where simply pushing each one read to the front
    // would reverse it.
    PENALTY_DATA* first = NEW_RECORD PENALTY_DATA;
    first->kind = PENALTY_NOTELL;
    replace_string(first->imposer, "Odin");
    replace_string(first->reason, "spam");
    first->end = 1800000000;
    PENALTY_DATA* second = NEW_RECORD PENALTY_DATA;
    second->kind = PENALTY_NOTELL;
    replace_string(second->imposer, "Thor");
    replace_string(second->reason, "more spam");
    second->next = first;
    pc->penalties = second;

    // Comparing the two saves catches whatever the reader drops or changes. A field that the
    // writer leaves out would be missing from both texts, which is why single fields are also
    // checked on the loaded record below.
    const std::string saved = section_of(ivan);
    CHAR_DATA* loaded = fresh();
    ASSERT_EQ(3, read_section(loaded, saved));
    EXPECT_EQ(saved, section_of(loaded));

    PC_DATA* back = loaded->pcdata;
    EXPECT_STREQ("Ivanov", back->login.name.c_str());
    EXPECT_EQ(~uint64_t(0), back->config);
    EXPECT_EQ(uint64_t(1) << 63, back->betanet);
    EXPECT_EQ(world.clan, back->clan);
    // The room comes back as saved_room, the place to return to; reading does not have to put the
    // character into it.
    EXPECT_EQ(world.square, loaded->saved_room);
    EXPECT_EQ(75, back->learned[skill_sn("bash")]);
    EXPECT_EQ(2, back->ancient_knowledge[skill_sn("bash")]);
    EXPECT_EQ(5000000001LL, back->timestamps[3]);
    EXPECT_EQ(5000000000LL, back->last_dream);
    ASSERT_EQ(2u, back->more_classes.size());
    EXPECT_EQ(CLASS_THIEF, back->more_classes[1]);
    ASSERT_EQ(1u, loaded->affected.size());
    EXPECT_EQ(ivan->affected[0], loaded->affected[0]);
    // Both links are checked before they are followed, so a lost penalty fails the test instead of
    // crashing it.
    ASSERT_TRUE(back->penalties && back->penalties->next);
    EXPECT_STREQ("Thor", back->penalties->imposer);
    EXPECT_STREQ("Odin", back->penalties->next->imposer);
    EXPECT_EQ(140, loaded->move_base);
    EXPECT_EQ(30, loaded->wimpy);
}

// A character as creation leaves it: every default the writer leaves out or
// writes is the default the reader starts from.
TEST_F(PlayerCharTest, NewCharacterKeepsItsDefaults)
{
    // Both records start from the same creation defaults. A value the writer leaves out because it
    // is the default must therefore already stand in the second record, or the two saves differ.
    CHAR_DATA* made = create_player_char("Newbie", nullptr);
    CHAR_DATA* loaded = create_player_char("Newbie", nullptr);
    const std::string saved = section_of(made);
    EXPECT_EQ(3, read_section(loaded, saved));
    EXPECT_EQ(saved, section_of(loaded));
    // These two were made outside the tiny world, so the test hands them back to the pool itself.
    char_pool().discard(made);
    char_pool().discard(loaded);
}

// Line forms whose exact spacing and conditions the file keeps.
TEST_F(PlayerCharTest, LineFormsAndConditions)
{
    ivan->saving_throw = -3;
    ivan->alignment = -350;
    ivan->wimpy = 20;
    ivan->pcdata->ethos = 1;
    ivan->pcdata->stats[1] = 4;
    ivan->pcdata->recall_vnum = 3001;
    ivan->position = POS_FIGHTING;
    // Debt is not kept: -5 is expected in the file as "Gold 0".
    ivan->gold = -5;
    // PLR_LOADED is a mark of the running game. The letters expected below are built from 0x861EA
    // alone, so the flag must not show up in the Act line.
    ivan->act = 0x861EA | PLR_LOADED;
    // Four flags are set, but "Comm G" holds one letter: the other three must not reach the file.
    ivan->comm = COMM_NOMUSIC | COMM_WILLSAVE | COMM_CRUSHAGGR | COMM_FURIOUS;
    // The letters run A to Z for bits 0 to 25, a to z for 26 to 51 and Cyrillic from 52 on. Bit 0
    // gives A, bit 52 gives а, and bit 63, eleven letters further, gives л: together "Aал".
    ivan->pcdata->config = uint64_t(1) << 52 | uint64_t(1) << 63 | 1;
    const std::string text = section_of(ivan);

    char act_letters[FLAG_LETTERS_SIZE];
    flag_letters(act_letters, 0x861EA);
    for (const std::string& line :
         {std::string("#PLAYER"), std::string("Name Ivan~"), std::string("ShD  Иван||а|у|а|ом|е~"),
          "Id   " + std::to_string(int(ivan->id)), std::string("Vers 54"), std::string("Save  -3"),
          std::string("Alig  -350"), std::string("Wimp  20"), std::string("Ethos  1"), std::string("StatPCdeath  4"),
          std::string("StatPCkilled 0"), std::string("Homerecall  3001"), std::string("Pos  8"),
          std::string("Gold 0"), std::string("Room 3002"), "Act  " + std::string(act_letters),
          std::string("Comm G"), std::string("Config Aал"), std::string("Notes2"), std::string("0 ~"),
          std::string("PenaltyPoints 0"), std::string("End")})
        EXPECT_TRUE(has_text_line(text, line)) << line;
    // The newline in front ties the search to the start of a line, so the same letters inside a
    // text would not count.
    EXPECT_EQ(std::string::npos, text.find("\nAlias")) << "no aliases, no Alias lines";
    EXPECT_EQ(std::string::npos, text.find("\nTru ")) << "trust 0 is left out";
    EXPECT_EQ(0u, text.rfind("#PLAYER\n", 0));
    // "End" and two newlines are five characters, so finding them at size - 5 means that the
    // section ends with them.
    EXPECT_EQ(text.size() - 5, text.rfind("End\n\n"));
}

// Skills are written in table order, each skill's Sk line before its BSk line.
TEST_F(PlayerCharTest, SkillLinesInterleaveInTableOrder)
{
    const int a = skill_sn("bash"), b = skill_sn("fireball");
    ivan->pcdata->learned[a] = 60;
    ivan->pcdata->ancient_knowledge[a] = 1;
    ivan->pcdata->ancient_knowledge[b] = 3;
    ivan->pcdata->learned[b] = 20;
    const std::string text = section_of(ivan);
    // Takes the order from the skill numbers, so the test holds whichever of the two comes first
    // in the table.
    const std::string first = std::min(a, b) == a ? "bash" : "fireball";
    const std::string second = first == "bash" ? "fireball" : "bash";
    const size_t p1 = text.find("'" + first + "'");
    // Searched from the first skill's name onwards. Were the BSk lines gathered after all the Sk
    // lines, this one would lie beyond the second skill's name and the comparison of p2 with p3
    // would fail.
    const size_t p2 = text.find("BSk", p1);
    const size_t p3 = text.find("'" + second + "'");
    ASSERT_NE(std::string::npos, p1);
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, p3);
    EXPECT_TRUE(has_text_line(text, "Sk 60 'bash'"));
    EXPECT_TRUE(has_text_line(text, "BSk 3 'fireball'"));
}

// Where the character is written to come back: its room, the remembered
// room while it passes through a waiting area, the room it is going to while
// it waits to enter, the copied area's original, the temple without any
// room.
TEST_F(PlayerCharTest, RoomRule)
{
    AREA_DATA* waiting = world.add_area("Waiting", "Ожидание", 80, 99);
    ROOM_INDEX_DATA* hall = world.add_room(waiting, 90, "hall");
    AREA_DATA* copy = world.add_area("Copy", "Копия", 105000, 105099);
    copy->source = world.forest;
    copy->flags |= AREA_INSTANCE;
    // The writer takes the offset away to find the original room: 105001 - 100000 = 5001, the
    // thicket of the source area.
    copy->vnum_offset = 100000;
    ROOM_INDEX_DATA* copied = world.add_room(copy, 105001, "copied thicket");
    // The waiting area is a global; left as it is, it would point into this test's world after
    // that is gone.
    AREA_DATA* saved_waiting = waiting_area;
    waiting_area = waiting;

    struct Case {
        ROOM_INDEX_DATA* in_room;
        ROOM_INDEX_DATA* kept;
        ROOM_INDEX_DATA* login_room;
        const char* line;
    };
    // In the waiting hall the room being entered wins over the remembered one, so glade and market
    // together give the market, 3005. With neither, the hall's own 90 is written. A character in
    // no room at all still uses the room it is going to, and without that falls back to 3001.
    const Case cases[] = {
        {world.glade, nullptr, nullptr, "Room 5000"},
        {hall, world.market, nullptr, "Room 3005"},
        {hall, nullptr, nullptr, "Room 90"},
        {hall, nullptr, world.market, "Room 3005"},
        {hall, world.glade, world.market, "Room 3005"},
        {copied, nullptr, nullptr, "Room 5001"},
        {nullptr, nullptr, world.thicket, "Room 5001"},
        {nullptr, nullptr, nullptr, "Room 3001"},
    };
    CHAR_DATA* ch = fresh();
    for (const Case& c : cases) {
        // All three pointers are set anew for each case, because one record serves them all and a
        // room left over would decide the next line.
        ch->in_room = c.in_room;
        ch->kept_room = c.kept;
        ch->saved_room = c.login_room;
        const std::string text = section_of(ch);
        EXPECT_TRUE(has_text_line(text, c.line)) << c.line << "\n" << text;
    }
    ch->in_room = ch->kept_room = nullptr;
    waiting_area = saved_waiting;
}

// Texts that would end their field early are made harmless, so nothing
// written can come back as keys.
TEST_F(PlayerCharTest, TextsCannotInjectKeys)
{
    // A tilde ends a text field and a new line begins a key. Written as it stands, this title
    // would come back as a trust of 110 and a security of 9.
    replace_string(ivan->pcdata->title, "x~\nTru 110\nSec 9~");
    // A space inside the name, and below a name that is a lone quote, try the form in which alias
    // names are written: both must come back whole and not be split into name and command.
    replace_string(ivan->pcdata->alias[0], "a b");
    replace_string(ivan->pcdata->alias_sub[0], "say hi~\nTru 110");
    replace_string(ivan->pcdata->alias[1], "'");
    replace_string(ivan->pcdata->alias_sub[1], "say $*");
    ivan->description = "line one\r\nline two~Tru 110";
    CHAR_DATA* loaded = fresh();
    ASSERT_EQ(3, read_section(loaded, section_of(ivan)));
    EXPECT_EQ(0, loaded->trust);
    EXPECT_EQ(0, loaded->pcdata->security);
    EXPECT_STREQ("a b", loaded->pcdata->alias[0]);
    EXPECT_STREQ("'", loaded->pcdata->alias[1]);
    EXPECT_STREQ("say $*", loaded->pcdata->alias_sub[1]);
    // The tilde comes back as a dash, while the line break stays: inside a field a new line is
    // ordinary text and needs no change.
    EXPECT_STREQ("line one\r\nline two-Tru 110", loaded->description.c_str());
}

// One short section and what it must leave in the record. The lines carry no newline at their end,
// since the test adds it before "End".
struct OldKeyCase {
    const char* name;
    const char* lines;
    std::function<void(CHAR_DATA*)> check;
};

// googletest finds this by the type of its argument and shows the case's name in failures, instead
// of the raw bytes of the struct.
void PrintTo(const OldKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayerOldKeyTest : public ::testing::TestWithParam<OldKeyCase> {
protected:
    TinyWorld world;
};

// Keys of older files and keys whose reading does more than store a value.
TEST_P(PlayerOldKeyTest, ReadsAsBefore)
{
    CHAR_DATA* ch = world.add_player("Ivan", "", SEX_MALE, 1, nullptr);
    // The name comes first and agrees with the record's own, because a section with a foreign name
    // is refused.
    ASSERT_EQ(3, read_section(ch, std::string("Name Ivan~\n") + GetParam().lines + "\nEnd\n"));
    GetParam().check(ch);
}

// Several cases end with a Levl line. It shows that the reader took in exactly the odd line before
// it: one number too many or too few and the level would not be read.
const OldKeyCase old_key_cases[] = {
    {"AccountFromLogin", "Login Petrov~\nId 5",
     [](CHAR_DATA* ch) {
         EXPECT_STREQ("Petrov", ch->pcdata->login.name.c_str());
         EXPECT_EQ(5u, ch->id);
         // The Id is the character's own. With an account named by Login it does not become the
         // account's id, which stays 0.
         EXPECT_EQ(0, ch->pcdata->login.id);
     }},
    {"AccountNamedAfterTheCharacter", "Id 5",
     [](CHAR_DATA* ch) {
         // Without a Login line the account takes the character's name, and with it the
         // character's id.
         EXPECT_STREQ("Ivan", ch->pcdata->login.name.c_str());
         EXPECT_EQ(5, ch->pcdata->login.id);
     }},
    {"Alignment", "Alignment -300", [](CHAR_DATA* ch) { EXPECT_EQ(-300, ch->alignment); }},
    {"Alia", "Alia kk kill", [](CHAR_DATA* ch) { EXPECT_STREQ("kill", ch->pcdata->alias_sub[0]); }},
    {"HpManaMove", "HpManaMove 1 2 3 4 5 6", [](CHAR_DATA* ch) { EXPECT_EQ(6, ch->max_move); }},
    {"HpManaMovePerm", "HpManaMovePerm 7 8 9", [](CHAR_DATA* ch) { EXPECT_EQ(9, ch->move_base); }},
    {"TrueSexClamped", "TrueSex 7", [](CHAR_DATA* ch) { EXPECT_EQ(2, ch->true_sex); }},
    {"Level", "Level 17", [](CHAR_DATA* ch) { EXPECT_EQ(17, ch->level); }},
    {"ClassOutsideTheTable", "Class 9", [](CHAR_DATA* ch) { EXPECT_EQ(CLASS_NONE, ch->pcdata->char_class); }},
    {"Class", "Cla  2", [](CHAR_DATA* ch) { EXPECT_EQ(CLASS_THIEF, ch->pcdata->char_class); }},
    {"Bamfin", "Bamfin arrives~", [](CHAR_DATA* ch) { EXPECT_STREQ("arrives", ch->pcdata->bamfin); }},
    {"Cond", "Cond 1 2 3", [](CHAR_DATA* ch) { EXPECT_EQ(3, ch->pcdata->condition[2]); }},
    {"AccountTimes", "LastTime 5000000000\nLogO 77\nPlyd 3600",
     [](CHAR_DATA* ch) {
         EXPECT_EQ(5000000000LL, ch->pcdata->login.last_time);
         EXPECT_EQ(77, ch->pcdata->login.out_time);
         EXPECT_EQ(3600, ch->pcdata->login.played);
     }},
    {"AccessRules", "MinIP 10.0.0.1\nMaxIP 10.0.0.9\nMinIP 192.168.1.0\nMaxIP 192.168.1.255",
     [](CHAR_DATA* ch) {
         EXPECT_EQ(0x0A000001u, ch->pcdata->login.min_ip[0]);
         EXPECT_EQ(0x0A000009u, ch->pcdata->login.max_ip[0]);
         EXPECT_EQ(0xC0A801FFu, ch->pcdata->login.max_ip[1]);
     }},
    {"PDenyto", "PDenyto 1900000000",
     [](CHAR_DATA* ch) {
         ASSERT_TRUE(ch->pcdata->penalties);
         EXPECT_EQ(PENALTY_DENY, ch->pcdata->penalties->kind);
         EXPECT_EQ(1900000000, ch->pcdata->penalties->end);
     }},
    {"ActFreezeDeny", "Act BIYX",
     [](CHAR_DATA* ch) {
         // X and Y are bits 23 and 24, the two covered by 3 << 23. Old files kept freezing and
         // denial there; reading clears both bits and puts penalties without end in their place,
         // the denial at the head of the list.
         EXPECT_EQ(0, ch->act & (int64_t(3) << 23));
         ASSERT_TRUE(ch->pcdata->penalties && ch->pcdata->penalties->next);
         EXPECT_EQ(PENALTY_DENY, ch->pcdata->penalties->kind);
         EXPECT_EQ(PENALTY_FREEZE, ch->pcdata->penalties->next->kind);
         EXPECT_EQ(-1, ch->pcdata->penalties->end);
     }},
    {"BankData", "BankData 2 100 1 50 2", [](CHAR_DATA* ch) { EXPECT_EQ(150, bank_ref(ch)->balance()); }},
    {"BankDataCappedAtThree", "BankData 4 1 0 2 0 4 0 8 0\nLevl 3",
     [](CHAR_DATA* ch) {
         // The first three sums count, 1 + 2 + 4 = 7, and the fourth, 8, is dropped. Its numbers
         // must still be read past, or the Levl line would be lost.
         EXPECT_EQ(7, bank_ref(ch)->balance());
         EXPECT_EQ(3, ch->level);
     }},
    {"ClassesClampedToTheTable", "Incr 100000\nClasses 1 2 3 0 1 2\nLevl 4",
     [](CHAR_DATA* ch) {
         // The line lists six classes, but the number kept is limited to one less than the table
         // holds, as the character's first class is not among them.
         EXPECT_EQ(unsigned(CLASS_COUNT - 1), ch->pcdata->more_classes.size());
         EXPECT_EQ(4, ch->level);
     }},
    {"SeenTimesPartly", "Not  5000000000 7\nLevl 5",
     [](CHAR_DATA* ch) {
         EXPECT_EQ(5000000000LL, ch->pcdata->timestamps[0]);
         EXPECT_EQ(7, ch->pcdata->timestamps[1]);
         // The line gives two times; the ones it lacks are set to the present.
         EXPECT_EQ(current_time, ch->pcdata->timestamps[2]);
         EXPECT_EQ(5, ch->level);
     }},
    {"UnknownKeySkipped", "Frobnicate 1 2 3\nLevl 6", [](CHAR_DATA* ch) { EXPECT_EQ(6, ch->level); }},
    {"UnknownClanIsLost", "Clan Nobody~\nRoom 3002",
     [](CHAR_DATA* ch) {
         EXPECT_EQ(nullptr, ch->pcdata->clan);
         // The room goes with the lost clan: 3002 exists in this world and is still not kept.
         EXPECT_EQ(nullptr, ch->saved_room);
     }},
    {"RoomUidDiffers", "Room 3002\nRoomUID 999", [](CHAR_DATA* ch) { EXPECT_EQ(nullptr, ch->saved_room); }},
    {"OldSkillNames", "Vers 17\nSk 55 'whirpool'\nSk 66 'flight hit'",
     [](CHAR_DATA* ch) {
         // The old names are translated for a file of version 17. The next case has the same line
         // under version 30, where it teaches nothing.
         EXPECT_EQ(55, ch->pcdata->learned[skill_sn("whirlpool")]);
         EXPECT_EQ(66, ch->pcdata->learned[skill_sn("thunder strike")]);
     }},
    {"OldSkillNamesOfNewerFiles", "Vers 30\nSk 55 'whirpool'",
     [](CHAR_DATA* ch) { EXPECT_EQ(0, ch->pcdata->learned[skill_sn("whirlpool")]); }},
    {"SomersetIntoTarget", "Vers 38\nSk 40 'somerset'",
     [](CHAR_DATA* ch) {
         // The percentage moves over to the other skill, and the character has 2 trains on top of
         // it.
         EXPECT_EQ(40, ch->pcdata->learned[skill_sn("target")]);
         EXPECT_EQ(2, ch->train);
     }},
    {"OldBoardMarks", "Vers 17\nNotes2\n1 ~\n2 ~\n3 ~\n4 ~\n5 ~\n6 ~\nLevl 7",
     [](CHAR_DATA* ch) {
         // A file of version 17 has marks for six boards. The seventh stays empty, and the reader
         // must not look for its mark in the Levl line.
         EXPECT_STREQ("6", ch->pcdata->board_marks[5].c_str());
         EXPECT_STREQ("", ch->pcdata->board_marks[6].c_str());
         EXPECT_EQ(7, ch->level);
     }},
    {"EndFixUps", "PKGroup 1\nSk 50 'alchemy'\nSk 50 'astrology'\nSk 50 'bash'",
     [](CHAR_DATA* ch) {
         // Group 1 does not survive the reading: it is back to 0 once the section ends.
         EXPECT_EQ(0, ch->pcdata->pk_group);
         // Alchemy is a working art now: the file keeps it.
         EXPECT_EQ(50, ch->pcdata->learned[skill_sn("alchemy")]);
         // This skill is forgotten at the end of the section; bash, read from the same kind of
         // line, shows that the others stay.
         EXPECT_EQ(0, ch->pcdata->learned[skill_sn("astrology")]);
         EXPECT_EQ(50, ch->pcdata->learned[skill_sn("bash")]);
     }},
    {"CharmAffectsGoWithTheBit",
     "AfBy S\nAffect 2 100 10 0 0 0 'charm person'\nAffect 2 100 10 1 2 0 'bless'",
     [](CHAR_DATA* ch) {
         // The charm is dropped although its line stands first, so bless moves up to index 0.
         ASSERT_EQ(1u, ch->affected.size());
         EXPECT_EQ(skill_sn("bless"), ch->affected[0].type);
     }},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, PlayerOldKeyTest, ::testing::ValuesIn(old_key_cases),
                         [](const ::testing::TestParamInfo<OldKeyCase>& info) { return std::string(info.param.name); });

// Files that must not load.
TEST_F(PlayerCharTest, RefusedFiles)
{
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"foreign name", "Name Maria~\nEnd\n"},
        {"account path outside its folder", "Name Ivan~\nLogin ../../etc/passwd~\nEnd\n"},
        {"address that is none", "Name Ivan~\nMinIP not-an-address\nEnd\n"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // Each case gets a new record, since a refused section may already have stored some of its
        // fields. The answer 1 must come with a log line, so that a refusal can be traced.
        EXPECT_EQ(1, read_section(fresh(), c.text)) << c.name;
        EXPECT_NE(std::string::npos, log.text().find("Fread_char")) << c.name;
    }
}

// Beyond fifty aliases the lines are passed over; a level 0 character
// starts in the newcomers' room; an unknown penalty kind is dropped.
TEST_F(PlayerCharTest, BoundsAndFixUps)
{
    AREA_DATA* newbies = world.add_area("Newbies", "Новички", 99200, 99299);
    // The newcomers' room has to exist for the fix-up to find it; it then replaces the room 3002
    // that the section names.
    ROOM_INDEX_DATA* start = world.add_room(newbies, 99200, "start");
    std::string text = "Name Ivan~\nLevl 0\nRoom 3002\nPenalty nosuchkind Odin 1 2 why~\n";
    // Writes a0 to a51, two more than fit. The last one kept is a49 at index 49, and the Trai line
    // after them shows that a50 and a51 were read past, not taken for the end.
    for (int i = 0; i < MAX_ALIAS + 2; ++i)
        text += "Alias a" + std::to_string(i) + " say " + std::to_string(i) + "~\n";
    text += "Trai 4\nEnd\n";
    CHAR_DATA* ch = fresh();
    LogCapture log;
    ASSERT_EQ(3, read_section(ch, text));
    EXPECT_STREQ("a49", ch->pcdata->alias[MAX_ALIAS - 1]);
    EXPECT_EQ(4, ch->train);
    EXPECT_EQ(start, ch->saved_room);
    EXPECT_EQ(nullptr, ch->pcdata->penalties);
    EXPECT_NE(std::string::npos, log.text().find("Fread_char: unknown penalty -1"));
}

// A section cut off before its "End" keeps what it read.
TEST_F(PlayerCharTest, EndOfFileEndsTheSection)
{
    CHAR_DATA* ch = fresh();
    LogCapture log;
    // Running out of text counts as the end of the section: the answer is still 3, the level
    // stays, and nothing is logged about it.
    EXPECT_EQ(3, read_section(ch, "Name Ivan~\nLevl 8\n"));
    EXPECT_EQ(8, ch->level);
    EXPECT_EQ(std::string::npos, log.text().find("unexpected end of file"));
}

// An old clear-text password becomes the account's hash as it is read and
// goes nowhere else: not to the log, not into the next save.
TEST_F(PlayerCharTest, OldPasswordIsHashedAndForgotten)
{
    CHAR_DATA* ch = fresh();
    LogCapture log;
    // Mode 0 makes the reader log "Loading Ivan.", which is checked below. The search of the log
    // for the password is thus made in a log that does have lines about this character.
    ASSERT_EQ(3, read_section(ch, "Name Ivan~\nPassword Secret77~\nEnd\n", 0));
    const LOGIN_DATA& login = ch->pcdata->login;
    // Position 0 means that the text begins with "$y$", the mark of a yescrypt hash, so the clear
    // text was replaced and not kept beside it.
    EXPECT_EQ(0, login.password.find("$y$"));
    EXPECT_TRUE(login.check_password("Secret77"));
    EXPECT_FALSE(login.check_password("secret77"));
    EXPECT_EQ(std::string::npos, log.text().find("Secret77"));
    EXPECT_NE(std::string::npos, log.text().find("Loading Ivan."));
    EXPECT_EQ(std::string::npos, section_of(ch).find("Secret77"));
}

} // namespace
