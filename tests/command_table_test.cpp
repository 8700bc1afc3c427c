// Checks the command table against a transcription of its rows made apart
// from the table: the order of the main rows (a prefix means the first row
// it fits), who supplies each row, the sub-tables, and the flag facts the
// interpreter relies on.
#include "command_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Compares the live command table with expectations written out here as strings of words, which
// this function splits at white space. The helpers below build on one walk over a table: it yields
// the rows, from which come lists of first names, rows with their paths, lookups by path and sets
// of rows that pass a test. The tests use them to check the order, the owners, the sub-tables, the
// flags and the spelling of names. They only read the table, so they do not depend on the order in
// which they run.
std::vector<std::string> words(const char* text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Stops at the row whose first name is null and leaves that row out. A table without such a row
// would be read past its end. The pointers lead into the table itself, so they stay valid after
// the vector is gone.
std::vector<const COMMAND_DATA*> rows_of(const COMMAND_DATA* table)
{
    std::vector<const COMMAND_DATA*> rows;
    for (; table->name[0]; ++table)
        rows.push_back(table);
    return rows;
}

// Takes only the first English name of each row, in table order and with duplicates kept; the
// other names of a row do not appear.
std::vector<std::string> first_names(const COMMAND_DATA* table)
{
    std::vector<std::string> names;
    for (const COMMAND_DATA* row : rows_of(table))
        names.push_back(row->name[0]);
    return names;
}

// Every row of the main table and of its sub-tables, with a path such as
// "game/stop" for the messages.
std::vector<std::pair<std::string, const COMMAND_DATA*>> all_rows()
{
    std::vector<std::pair<std::string, const COMMAND_DATA*>> rows;
    for (const COMMAND_DATA* row : rows_of(cmd_table)) {
        rows.emplace_back(row->name[0], row);
        // Goes down one level only, which is enough because the sub-table test requires that a
        // sub-row has no sub-table of its own. Sub-rows follow directly after their parent.
        if (row->subcommands)
            for (const COMMAND_DATA* sub : rows_of(row->subcommands))
                rows.emplace_back(std::string(row->name[0]) + "/" + sub->name[0], sub);
    }
    return rows;
}

// Matches the full path, so \"stop\" and \"game/stop\" are different rows. The result is null when
// nothing matches, and callers must assert on it before they use it. The list is rebuilt for each
// search, but the returned row lies in the table and outlives it.
const COMMAND_DATA* find_row(const std::string& path)
{
    for (const auto& [name, row] : all_rows())
        if (name == path)
            return row;
    return nullptr;
}

// Looks at main rows only. The parameter is a plain function pointer, so a lambda passed here
// cannot capture anything.
std::set<std::string> main_rows_where(bool (*test)(const COMMAND_DATA*))
{
    std::set<std::string> names;
    for (const COMMAND_DATA* row : rows_of(cmd_table))
        if (test(row))
            names.insert(row->name[0]);
    return names;
}

// Drops order and duplicates, so a comparison with the result asks only which names are present.
std::set<std::string> word_set(const char* text)
{
    auto list = words(text);
    return {list.begin(), list.end()};
}

// The order decides what an abbreviation means: the first row that \"g\" fits is goto, well ahead
// of get. Adjacent literals are joined without a separator, so each line but the last must end in
// a space; without it \"group\" and \"kill\" would become the single word \"groupkill\".
const char* const main_table_order =
    "north east south west up down goto at cast auction buy channels exits tell get say group "
    "kill inventory look lore clantalk music order object practice petition repeat rest run "
    "chase stop sit stand train unlock use peek observe hp affects areas astrology alchemy "
    "bug changes compare consider configuration count equipment dequipment examine help idea "
    "information news report rules scan score oscore resistance account skills socials spells "
    "time weather who whois wizlist worth challenge bow tip curtsey greet quest open advice "
    "afk answer betatalk deaf emote pmote gossip grats gtell ooctalk note poem pose pray "
    "question quote quiet reply replay shout sptalk homerecall unread newbie yell "
    "questchannel brandish close drink drop eat envenom voice razors mirror vorpal fill give "
    "second heal list lock pick pour put quaff knowledge recite remove repair sell sacrifice "
    "value zap backstab bash berserk dirt disarm flee kick rescue trip multiattack crush "
    "charge whisper shoot throw blackjack transfusion trap trick swoop flight recon web gaze "
    "breath shell splash attack slam alias battleprompt stopfollow prompt blacksmith scroll "
    "title twitlist unalias wimpy autoassist nocancel nofollow nosummon nogive arenarecall "
    "dismount enter follow fly gain ? hide masquerade track game play quit recall clanrecall "
    "clanbank clanwork mount showrace raceskill save sleep showskill sneak split steal treat "
    "tournament visible wake where conversation undead consume ntell vote ipsec morph russian "
    "memorize mcast gather multis alt advance advself test trust violate clanlist disconnect "
    "disable iwho flag helper reboot rename undelete set sockets prize force find load "
    "limited noaffect pecho purge restore slay teleport tick transfer poofin poofout gecho "
    "incognito invis log memory mwhere owhere peace penalty popularity echo return renobjs "
    "rwhere stat hstat mstat ostat rstat setpass sstat string switch tester vislist wizinvis "
    "vnum zecho grant clone wiznet censor swear immtalk talk smote prefix scdump scdasm scstat guard guild "
    "playerquit playerload helpedit meteorit wizhelp holylight bank map commands motd imotd "
    "credits graffiti identify remort delete description colour password setemail script round "
    "service item damage cards doomcards clanskill diplomacy forest";

// The count is stated apart from the names so that a word lost from or added to a list is noticed
// and reported with its owner.
struct Owner {
    const char* who;
    size_t count;
    const char* names;
};

// The counts add up to 107 + 29 + 29 + 61 + 3 + 13 + 66 + 18 = 326, the number of main rows. A new
// command needs a place in one of these lists, a higher count there, and a place in the ordered
// list above.
const Owner owners[] = {
    {"player commands", 107,
     "north east south west up down buy exits get inventory look lore rest run sit stand "
     "unlock use peek observe hp affects astrology compare consider configuration count "
     "equipment dequipment examine help information report rules scan score oscore resistance "
     "account time weather who whois wizlist worth open brandish close drink drop eat envenom "
     "fill give second heal list lock pick pour put quaff knowledge recite remove repair sell "
     "sacrifice value zap battleprompt stopfollow prompt scroll title wimpy autoassist "
     "nocancel nofollow nosummon nogive arenarecall dismount enter fly hide recall clanrecall "
     "mount showrace raceskill sleep sneak steal visible wake where iwho holylight map motd "
     "imotd credits graffiti description password setemail"},
    {"combat", 29,
     "kill practice train skills spells voice razors mirror backstab bash berserk dirt disarm "
     "flee kick rescue trip multiattack crush charge trick slam blacksmith gain showskill find "
     "slay identify remort"},
    {"magic", 29,
     "cast alchemy vorpal whisper shoot throw blackjack transfusion trap swoop flight recon "
     "web gaze breath shell splash attack masquerade track undead consume ntell morph memorize "
     "mcast gather clanskill forest"},
    {"communication", 61,
     "auction channels tell say group clantalk music order petition bug changes idea news "
     "advice afk answer betatalk deaf emote pmote gossip grats gtell ooctalk note poem pose "
     "pray question quote quiet reply replay shout sptalk homerecall unread newbie yell "
     "questchannel twitlist follow play clanbank clanwork save split conversation vote "
     "clanlist helper undelete penalty immtalk talk guard guild bank delete colour diplomacy"},
    {"scripting", 3, "scdump scdasm scstat"},
    {"games", 13, "challenge bow tip curtsey greet quest game treat tournament meteorit cards doomcards round"},
    {"administration", 66,
     "goto at russian advance advself test trust violate disconnect disable flag reboot rename "
     "set sockets prize force load limited noaffect pecho purge restore teleport tick transfer "
     "poofin poofout gecho incognito invis log mwhere owhere peace popularity echo return "
     "renobjs rwhere stat hstat mstat ostat rstat setpass sstat string switch vislist wizinvis "
     "vnum zecho grant clone wiznet censor swear smote prefix playerquit playerload helpedit wizhelp item "
     "damage"},
    {"server core, world model and data files", 18,
     "repeat chase socials ? commands alias unalias multis alt quit ipsec service stop tester "
     "script memory object areas"},
};

TEST(CommandTable, MainRowsFollowTheListedOrder)
{
    const auto actual = first_names(cmd_table);
    const auto expected = words(main_table_order);
    // Checks the transcription itself first, since a dropped word here would otherwise look like a
    // fault of the table.
    ASSERT_EQ(expected.size(), 326u);
    size_t i = 0;
    // One inserted row shifts all the names after it, so the loop stops at the first difference
    // and the message names that row alone.
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    // Either list may have ended at this index, so both are tested before they are read for the
    // message.
    EXPECT_EQ(i, expected.size()) << "first difference at row " << i << ": the table has \""
                                  << (i < actual.size() ? actual[i] : "(end)") << "\", the list \""
                                  << (i < expected.size() ? expected[i] : "(end)") << "\"";
    // Catches rows added after the last expected one: the loop above then runs through the whole
    // list and finds no difference.
    EXPECT_EQ(actual.size(), expected.size());
}

TEST(CommandTable, EveryMainRowHasExactlyOneOwner)
{
    std::set<std::string> in_table;
    for (const auto& name : first_names(cmd_table))
        in_table.insert(name);
    std::map<std::string, std::string> owner_of;
    for (const Owner& owner : owners) {
        const auto names = words(owner.names);
        EXPECT_EQ(names.size(), owner.count) << owner.who;
        for (const auto& name : names) {
            EXPECT_TRUE(in_table.count(name)) << owner.who << ": " << name << " is not in the table";
            // emplace leaves an existing entry alone, so for a name listed twice the iterator
            // still gives its first owner and the message can name both.
            const auto [it, added] = owner_of.emplace(name, owner.who);
            EXPECT_TRUE(added) << name << " listed for " << owner.who << " and " << it->second;
        }
    }
    // The names are already known to be in the table and are counted once each, so equal totals
    // mean that no row lacks an owner and that no two rows share a first name.
    EXPECT_EQ(owner_of.size(), rows_of(cmd_table).size());
    EXPECT_EQ(owner_of.size(), 326u);
}

TEST(CommandTable, SubTablesAndHandlers)
{
    const std::map<std::string, const char*> expected = {
        {"game", "list join info stop talk cancel statistics"},
        {"tester", "list add del sync"},
        {"meteorit", "cancel room time"},
        {"script", "execute event stat"},
        {"round", "history create set start finish"},
        {"item", "enchant white rename"},
        {"doomcards", "start get enchant prize"},
        {"forest", "grow guard forget heal list"},
        {"censor", "penalties list add remove"},
        {"swear", "list add del"},
    };
    std::set<std::string> parents;
    std::set<std::string> without_handler;
    size_t sub_rows = 0;
    for (const COMMAND_DATA* row : rows_of(cmd_table)) {
        if (!row->do_fun)
            without_handler.insert(row->name[0]);
        if (!row->subcommands)
            continue;
        parents.insert(row->name[0]);
        const auto it = expected.find(row->name[0]);
        // Must be an assertion that ends the test, because the next line reads through the
        // iterator.
        ASSERT_NE(it, expected.end()) << row->name[0] << " should have no sub-table";
        // Compares lists, not sets, so the order of the sub-rows counts as well.
        EXPECT_EQ(first_names(row->subcommands), words(it->second)) << row->name[0];
        for (const COMMAND_DATA* sub : rows_of(row->subcommands)) {
            ++sub_rows;
            EXPECT_TRUE(sub->do_fun) << row->name[0] << "/" << sub->name[0];
            EXPECT_FALSE(sub->subcommands) << row->name[0] << "/" << sub->name[0];
        }
    }
    // The loop visits only rows that have a sub-table, so an expected one that is missing
    // altogether shows up here.
    EXPECT_EQ(parents.size(), expected.size());
    // The ten lists hold 7 + 4 + 3 + 3 + 5 + 3 + 4 + 5 + 4 + 3 = 41 names.
    EXPECT_EQ(sub_rows, 41u);
    // Only the grouping rows go without a handler; stop has its no-op one.
    EXPECT_EQ(without_handler, word_set("tester script censor swear round"));
}

TEST(CommandTable, FlagFacts)
{
    for (const auto& [path, row] : all_rows()) {
        // Fails on a bit outside the defined flags, which a misplaced number in the flags column
        // would probably set.
        EXPECT_EQ(row->flags & ~CMD_DEFINED_FLAGS, 0u) << path;
        EXPECT_GE(row->position, 0) << path;
        EXPECT_LE(row->position, 8) << path;
        // Levels are either 0 or within 101 to 110, so a value such as 100 or 111 fails.
        EXPECT_TRUE(row->level == 0 || (row->level >= 101 && row->level <= 110)) << path << " " << row->level;
    }

    // The lists are exact: a row that gains one of these flags fails just as one that loses it.
    // Only main rows are compared, so the flags of sub-rows are not covered by these lists.
    const std::pair<uint32_t, const char*> flag_rows[] = {
        {CMD_FULL_NAME,
         "at stop alias quit disconnect disable reboot slay gecho log setpass tester zecho grant "
         "prefix playerquit playerload imotd remort delete"},
        {CMD_SECRET_ARGUMENT,
         "north east south west up down say clantalk sptalk conversation iwho remort delete "
         "password setemail"},
        {CMD_FROZEN_OK, "score quit"},
    };
    for (const auto& [bit, names] : flag_rows) {
        std::set<std::string> having;
        for (const COMMAND_DATA* row : rows_of(cmd_table))
            if (row->flags & bit)
                having.insert(row->name[0]);
        EXPECT_EQ(having, word_set(names)) << std::hex << "bit 0x" << bit;
    }
    EXPECT_EQ(main_rows_where([](const COMMAND_DATA* row) { return !(row->flags & CMD_PLAYER); }),
              word_set("return"));

    // Sub-rows are searched too, under their paths, so a shortcut given to one of them would
    // appear as an extra entry and fail. A zero means that the row has no shortcut.
    std::map<std::string, char> shortcuts;
    for (const auto& [path, row] : all_rows())
        if (row->shortcut)
            shortcuts[path] = row->shortcut;
    const std::map<std::string, char> expected_shortcuts = {
        {"say", '\''}, {"emote", ','}, {"gossip", '.'}, {"gtell", ';'},
        {"recall", '/'}, {"?", '?'}, {"conversation", '='}, {"immtalk", ':'},
    };
    EXPECT_EQ(shortcuts, expected_shortcuts);

    // Level, position and flags sit in a different order in the source list
    // than in the record; a few rows where a swap would show.
    struct Spot {
        const char* path;
        int32_t level;
        int32_t position;
        uint32_t flags;
    };
    // For return, a swap of level and position would give 0 and 102 in place of 102 and 0. For
    // quit both are 0, so that row can only show a misplaced flags value.
    const Spot spots[] = {
        {"north", 0, 7, 0x14800805},
        {"test", 110, 3, 0x5008201},
        {"remort", 101, 8, 0x1800CE1},
        {"quit", 0, 0, 0x4602CA1},
        {"return", 102, 0, 0x20E},
        {"game/stop", 102, 0, 0x201},
        {"script/execute", 106, 0, 0x1008221},
        {"forest/guard", 0, 8, 0x1},
    };
    for (const Spot& spot : spots) {
        const COMMAND_DATA* row = find_row(spot.path);
        ASSERT_TRUE(row) << spot.path;
        EXPECT_EQ(row->level, spot.level) << spot.path;
        EXPECT_EQ(row->position, spot.position) << spot.path;
        EXPECT_EQ(row->flags, spot.flags) << spot.path;
    }
}

// Takes an unsigned char because a plain char may be signed, where the byte 0xE0 is -32 and would
// fail the comparison. Capitals lie below 0xE0 in cp1251, so names must be in lower case.
bool russian_letter(unsigned char c)
{
    return c >= 0xE0 || c == 0xB8; // а..я and ё in cp1251
}

TEST(CommandTable, NamesAndHelpLines)
{
    for (const auto& [path, row] : all_rows()) {
        ASSERT_TRUE(row->help) << path;
        EXPECT_GT(std::strlen(row->help), 0u) << path;
        EXPECT_FALSE(std::strpbrk(row->help, "\r\n")) << path;

        // Only the row named \"?\" may use that character; in other rows it counts as a wrong
        // letter.
        const bool question = path == "?";
        // Runs the same check over the English and the Russian names. With slots such as \"up\",
        // null, \"top\" the third name could never be reached by a reader that stops at the null,
        // so the filled slots must come first.
        for (const auto* names : {row->name, row->rname}) {
            bool ended = false;
            for (int i = 0; i < COMMAND_NAMES; ++i) {
                if (!names[i]) {
                    ended = true;
                    continue;
                }
                // The interpreter stops at the first empty slot.
                EXPECT_FALSE(ended) << path << ": a name after an empty slot";
                EXPECT_GT(std::strlen(names[i]), 0u) << path;
            }
        }
        // Stops at the first null slot; names beyond a gap have been reported by the loop above.
        for (int i = 0; i < COMMAND_NAMES && row->name[i]; ++i)
            for (const char* p = row->name[i]; *p; ++p)
                EXPECT_TRUE((*p >= 'a' && *p <= 'z') || (question && *p == '?'))
                    << path << ": English name " << row->name[i];
        for (int i = 0; i < COMMAND_NAMES && row->rname[i]; ++i)
            for (const char* p = row->rname[i]; *p; ++p)
                EXPECT_TRUE(russian_letter(static_cast<unsigned char>(*p)) || (question && *p == '?'))
                    << path << ": Russian name " << i << " has byte "
                    << static_cast<int>(static_cast<unsigned char>(*p));
    }

    // Names the prefix rules and the source list single out.
    const std::pair<const char*, std::vector<std::string>> russian[] = {
        {"north", {"север"}},
        {"up", {"вверх", "верх", "х"}},
        {"kill", {"убить", "ударить", "напасть"}},
        {"consider", {"сравнить", "шансы"}},
        {"wizlist", {"бессмертные", "бессмертные"}},
        {"note", {"нота", "ноты", "ноту", "письмо"}},
        {"advance", {}},
    };
    for (const auto& [path, names] : russian) {
        const COMMAND_DATA* row = find_row(path);
        ASSERT_TRUE(row) << path;
        std::vector<std::string> actual;
        for (int i = 0; i < COMMAND_NAMES && row->rname[i]; ++i)
            actual.push_back(row->rname[i]);
        EXPECT_EQ(actual, names) << path;
    }
}

} // namespace
