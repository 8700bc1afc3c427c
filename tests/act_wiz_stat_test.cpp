// The immortals' inspection sheets on small fixtures: what stat chooses,
// and the mobile, player, object, room, skill and home sheets line by line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "act_wiz.h"
#include "adventure.h"
#include "affects.h"
#include "comm.h"
#include "db.h"
#include "events.h"
#include "handlers.h"
#include "mem.h"
#include "penalty.h"
#include "script_value.h"
#include "service_standins.h"
#include "skills.h"
#include "std/scoped_value.h"
#include "tables.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// The fixture sets the game clock to this value, so the times in the expected sheets are plain
// offsets from it. For example, STAT_NOW - 100 prints as 07:58:20 and STAT_NOW - 86400 as
// 14-01-2027, 08:00:00. Changing the constant means rewriting those expected strings as well.
constexpr int64_t STAT_NOW = 1'800'000'000; // 15-01-2027, 08:00:00 UTC

// Times are shown in local time: the sheets are compared in UTC.
class StatUtcZone {
public:
    // Saves the process's TZ before replacing it. The text is copied into a std::string because
    // the pointer from getenv may stop being valid once setenv changes the same variable.
    StatUtcZone()
    {
        // An unset TZ and an empty one are different states for the C library, so the flag records
        // whether the variable existed at all instead of inferring it from the saved text.
        if (const char* tz = getenv("TZ")) {
            had_ = true;
            saved_ = tz;
        }
        setenv("TZ", "UTC0", 1);
        // The C library keeps its own parsed copy of the zone. Without tzset, a later local-time
        // conversion could still use the zone that was in force before setenv.
        tzset();
    }
    // Puts the environment back as it was found, so tests that run later in the same process see
    // their own zone. A variable that did not exist is removed, not left behind as an empty
    // string.
    ~StatUtcZone()
    {
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string saved_;
};

// A quest that names itself on the immortal's sheet.
class StatQuestProbe : public QUEST_DATA {
public:
    bool save(FILE*) const override { return true; }
    bool read(FILE*) override { return true; }
    void describe(String&) const override {}
    void offer(CHAR_DATA*, CHAR_DATA*, int) override {}
    // Prints the target number, which lets the player's sheet test tell that this very quest was
    // asked to describe itself: a target of 3007 gives "quest probe 3007".
    void stat(CHAR_DATA* viewer) const override { print_to_char(viewer, "quest probe %d\r\n", target); }
};

// Exists to be registered as a native GREET handler, so that the shopkeeper's sheet has an event
// to list. That test prints the sheet and does not fire the event, so the returned 0 plays no part
// in it.
ScriptValue stat_greet_handler(const Vector<ScriptValue>&)
{
    return ScriptValue(0);
}

// The lines of a sheet from its section header up to the next one.
std::string stat_section_of(const std::string& sheet, const std::string& title)
{
    // The three leading spaces are part of the search text, which keeps a bracketed word inside a
    // line from passing for a section header.
    const std::string header = "   [" + title + "]";
    const size_t begin = sheet.find(header);
    if (begin == std::string::npos)
        return "";
    // The search starts past the section's own header, or it would find that header again and
    // return nothing. The next header is left out of the result, and the last section of a sheet,
    // having no successor, runs to the end of the text. A line inside the section that held three
    // spaces and a bracket would cut it short.
    const size_t end = sheet.find("   [", begin + header.size());
    return sheet.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Zeus (level and trust 110) in the temple, his text captured without
// colours; the clock stands still.
class StatSheetsTest : public ::testing::Test {
protected:
    // The god is made in the constructor's body because immortal() uses both the world and the
    // capture, and those members are complete by then.
    StatSheetsTest()
    {
        god = immortal("Zeus", 110, w.temple);
    }

    // Adds a player whose level and trust are both the given number and starts capturing his
    // output. The room may be null, which yields a character who stands nowhere. The name forms
    // after the bars supply the Russian cases, such as "Зевсом" in the penalty line of a player's
    // sheet.
    CHAR_DATA* immortal(const char* name, int trust, ROOM_INDEX_DATA* room)
    {
        CHAR_DATA* ch = w.add_player(name, "Зевс||а|у|а|ом|е", SEX_MALE, trust, room);
        ch->trust = trust;
        out.attach(ch);
        return ch;
    }

    // Runs one command and returns the text it printed to that character. The command's own bool
    // result is dropped, so the tests judge by the text alone. The character must have been
    // attached to the capture first, which immortal() does.
    std::string run(bool (*command)(CHAR_DATA*, char*), CHAR_DATA* ch, const std::string& argument)
    {
        // Commands take a writable char*, so the argument is copied into a local string. That
        // gives them a terminated buffer of their own, and a string literal is never handed over
        // for modification.
        std::string line = argument;
        command(ch, line.data());
        return out.take(ch);
    }

    // Members are built in the order written and destroyed in reverse. The zone and the clock are
    // therefore fixed before the world is created, and they are restored after the capture and the
    // world are gone.
    StatUtcZone utc_;
    ScopedValue<int64_t> now_{current_time, STAT_NOW};
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* god = nullptr;
};

TEST_F(StatSheetsTest, StatTakesSubCommandsWholeThenSearches)
{
    // The key's first name is deliberately the sub-command word "room". Held by the god, it would
    // be found at once if the argument were treated as a name, so the first cases show which
    // reading wins.
    OBJ_INDEX_DATA* key_proto = w.add_obj_proto(w.city, 3020, ITEM_KEY, "room ключ", "ключ||а|у||ом|е");
    w.give_object(key_proto, god);
    // This object shares the name "horse" with the mobile placed in the same room below. Plain
    // "horse" must then give the object, while "mob horse" reaches the animal.
    OBJ_INDEX_DATA* figure_proto =
        w.add_obj_proto(w.city, 3021, ITEM_TRASH, "horse фигурка", "фигурк|а|и|е|у|ой|е");
    w.give_object(figure_proto, god);
    w.add_mobile(w.horse_proto, w.temple);
    // The wolf stands in the thicket, away from both the god and the glade. Its vnum and the
    // glade's are both 5000, so a number read as a character would lead to "Чаща" and a number
    // read as a room to "Поляна"; the two readings cannot be confused.
    w.add_mobile(w.wolf_proto, w.thicket);

    struct Case {
        const char* argument;
        const char* expected; // the start of the answer, or a line in it
    };
    const Case cases[] = {
        {"", "Syntax:\r\n  stat <name>\r\n  stat area <name>\r\n  stat obj <name>\r\n  stat mob <name>\r\n"
             "  stat skill <name>\r\n  stat room <number>\r\n  stat exits\r\n  stat areaexits\r\n"
             "  stat material\r\n  stat damage\r\n  stat home\r\n  stat bonus\r\n"},
        // The key is named "room", but the sub-command wins: the temple.
        {"room", "Name: Храм\r\n"},
        {"ROOM 3054", "Name: Алтарь\r\n"},
        {"3054", "Name: Алтарь\r\n"},
        // The wolf's vnum is the glade's, but the room sub-command means
        // the room of the number.
        {"room 5000", "Name: Поляна\r\n"},
        // Only the whole word is a sub-command: "roo" finds the key.
        {"roo", "Name: room ключ\r\n"},
        // An object at hand comes before a character in the room.
        {"horse", "Name: horse фигурка\r\n"},
        {"mob horse", "Name: лошадь horse\r\n"},
        {"char wolf", "Name: волчица wolf\r\n"},
        // A character elsewhere, found after the objects.
        {"wolf", "Name: волчица wolf\r\n"},
        {"obj ключ", "Name: room ключ\r\n"},
        {"skill Ivan", "Name: Ivan\r\n"},
        {"area", "Эта команда пока недоступна.\r\n"},
        {"exits", "Эта команда пока недоступна.\r\n"},
        {"bonus", "Доступные свитки:\r\n"},
        {"nothing-of-the-kind", "Nothing by that name found anywhere.\r\n"},
    };
    for (const Case& c : cases) {
        // The expected text is searched for anywhere in the answer, since a sheet puts "[Main
        // Info]" ahead of its name line. The syntax text and the refusals pass through the same
        // check.
        const std::string said = run(do_stat, god, c.argument);
        EXPECT_NE(said.find(c.expected), std::string::npos) << "stat " << c.argument << ":\n" << said;
    }
}

TEST_F(StatSheetsTest, TheShorthandsAnswerAnEmptyOrUnknownName)
{
    // With the wolf in the thicket, "rstat 5000" must answer with the room where it stands, not
    // with the glade that bears the number.
    w.add_mobile(w.wolf_proto, w.thicket);
    struct Case {
        bool (*command)(CHAR_DATA*, char*);
        const char* argument;
        const char* answer; // or its start
    };
    const Case cases[] = {
        {do_mstat, "", "Stat whom?\r\n"},
        {do_sstat, "", "Stat whom?\r\n"},
        {do_ostat, "", "Stat what?\r\n"},
        {do_ostat, "nothing-of-the-kind", "Nothing like that in hell, earth, or heaven.\r\n"},
        {do_rstat, "nothing-of-the-kind", "No such location.\r\n"},
        // A bare number is a character's vnum first: the wolf's room.
        {do_rstat, "5000", "   [Main Info]\r\nName: Чаща\r\n"},
        {do_hstat, "", "Переместитесь в пределы нужного дома, прежде, чем использовать эту команду.\r\n"},
    };
    for (const Case& c : cases) {
        const std::string said = run(c.command, god, c.argument);
        // Unlike a search, this comparison ties the answer to the very start of the output. Short
        // replies are written out in full in the table, while the room sheet is given by its first
        // two lines. An output shorter than the answer simply compares unequal.
        EXPECT_EQ(said.substr(0, strlen(c.answer)), c.answer) << c.argument;
    }
}

// An immortal who stands nowhere (a script's or a switched body's
// command): every sheet answers without touching a room.
TEST_F(StatSheetsTest, AnImmortalNowhere)
{
    CHAR_DATA* ghost = immortal("Hades", 110, nullptr);
    // Gives the argument "wolf" a real target that has a room, so the lookups are tried both with
    // a match and without one while the viewer himself has no room.
    w.add_mobile(w.wolf_proto, w.glade);
    const char* const arguments[] = {"", "room", "room 3001", "3001", "wolf", "Ivan", "obj x", "home", "skill wolf",
                                     "nothing-of-the-kind", "seq"};
    // Six commands with eleven arguments make 66 runs. Their text is not compared: the point is
    // that none of them crashes on the viewer's null room.
    for (bool (*command)(CHAR_DATA*, char*) : {do_stat, do_mstat, do_ostat, do_rstat, do_sstat, do_hstat})
        for (const char* argument : arguments)
            run(command, ghost, argument);
    // With an empty argument these two commands depend on where the viewer stands, so their exact
    // replies are checked apart from the loop.
    EXPECT_EQ(run(do_rstat, ghost, ""), "No such location.\r\n");
    EXPECT_EQ(run(do_hstat, ghost, ""),
              "Переместитесь в пределы нужного дома, прежде, чем использовать эту команду.\r\n");
}

TEST_F(StatSheetsTest, TheSheetOfAShopkeeper)
{
    MOB_INDEX_DATA* proto = w.shopkeeper_proto;
    // The prototype is changed before add_mobile, because the keeper takes values from it at
    // creation. The -10 percent on hit points shows in the result: the base is 223, a tenth of it
    // cut to a whole number is 22, and the expected health is 201.
    proto->specials.add("spec_bankholder");
    // The shop already buys light in slot 0, so filling slot 1 makes the sheet print "Types: light
    // food" and shows that more than one type is listed.
    proto->shop->buy_type[1] = ITEM_FOOD;
    proto->shop->profit_buy = 120;
    proto->shop->profit_sell = 50;
    proto->wealth = 1250;
    proto->level_add.damroll = 2;
    proto->percent_add.hp = -10;
    drop_list_push(proto->drop, 0, ITEM_WEAR_FINGER);
    proto->drop.chance = 5;
    CHAR_DATA* keeper = w.add_mobile(proto, w.market);
    keeper->mobile_number = 4242;
    keeper->attack_type = 3; // slash; otherwise drawn at creation
    // His home is the room he stands in, which is what makes the sheet add "(here)" after the vnum
    // 3005.
    keeper->home_vnum = w.market->vnum;
    keeper->gold = 12;
    keeper->silver = 40;
    keeper->vars.SetWithExpiry("mood", -1, ScriptValue("calm"));
    add_native_event(keeper->events, EVENTS_MOBILE, "GREET", stat_greet_handler);
    set_text(keeper->remember, "Ivan");
    keeper->top_attacker_level = 20;
    // A fight 100 seconds ago is recent enough for the "Light Adrenalin" line, which prints the
    // moment of the fight, 07:58:20, and not the time elapsed.
    keeper->last_fight_time = STAT_NOW - 100;
    // The expected sheet still reads "Comm: none", so this flag is not among those the Comm line
    // names.
    keeper->comm |= COMM_FURIOUS;
    // The duration is given in pulses and printed in ticks, hence "2 тика". The entry goes into
    // the list of affects without altering the armour: the Score section still shows the base
    // values 60 60 60 36 despite the -20 listed under Affects.
    keeper->affected.add_group(0, gsn_armor, AFFECT_FROM_SPELL, 2 * PULSES_PER_TICK, 12, {{APPLY_AC, -20}});

    const std::string sheet = run(do_mstat, god, "shopkeeper");
    // The whole sheet is compared as one string, so the order of sections, the spacing and the
    // line endings all count. A new line in the sheet has to be added here at its exact place.
    EXPECT_EQ(sheet,
        "   [Main Info]\r\n"
        "Name: торговец shopkeeper\r\n"
        "Level: 10\r\n"
        "Rating: -99\r\n"
        "Race: human\r\n"
        "Short_descr: торговец||а|у|а|ем|е\r\n"
        "Long_descr: Торговец стоит здесь.\r\n"
        "Vnum: 3000 Id: 4242\r\n"
        "Home: 3005 (here) room: Рынок area: Midgaard\r\n"
        "   [Flags]\r\n"
        "Act: npc\r\n"
        "Comm: none\r\n"
        "Form: none\r\n"
        "Parts: head, arms, legs, heart, brains, guts, hands, feet, fingers, ear, eye, neck\r\n"
        "   [Pointers]\r\n"
        "In_room: Рынок (vnum 3005)\r\n"
        "   [Score]\r\n"
        "Alignment: 0\r\n"
        "Armor: 60 (pierce) 60 (bash) 60 (slash) 36 (other)\r\n"
        "Carry: weight=0.4 count=0\r\n"
        "Тип удара: рассекающий удар (slash), что соответствует 'уязвимости к slash' и 'AC от рубящего'.\r\n"
        "Damroll: 9 Hitroll: 23\r\n"
        "Health: 201/201(201) Mana: 40/40(40) Move: 180/180(180)\r\n"
        "Saves: 0\r\n"
        "Healing bonus: 0\r\n"
        "Sex: male TrueSex: male\r\n"
        "Size: medium\r\n"
        "Stats: str=12(12) int=12(12) wis=12(12) dex=12(12) con=12(12)\r\n"
        "Wimpy: 0%\r\n"
        "   [State]\r\n"
        "Concentration: 0\r\n"
        "Money: gold=12 silver=40 reset=12\r\n"
        "Position: stand Start: stand Default: stand\r\n"
        "   [Memory & Adrenalin]\r\n"
        "Assist_level: 0\r\n"
        "Light Adrenalin (from 15-01-2027, 07:58:20)\r\n"
        "Remember: Ivan\r\n"
        "Top_enemy_level: 20\r\n"
        "Aggression: none\r\n"
        "   [Reset Data]\r\n"
        "Reset_count: 1 Reset_limit: 0 Killed: 0\r\n"
        "Base damroll: 9 hitroll: 23 HP: 223 Mana: 40\r\n"
        "Base AC: 60 60 60 36\r\n"
        "Base DR: +2lvl+0%  HR: +0lvl+0% HP: +0lvl-10% Mana: +0lvl+0%\r\n"
        "Base AC: +0lvl+0% +0lvl+0% +0lvl+0% +0lvl+0%\r\n"
        "Magic Drop Wear: палец \n"
        "Magic Drop Chance: 5\n"
        "   [Shop]:\r\n"
        "Types: light food\r\n"
        "Open_hour: 10\r\n"
        "Close_hour: 20\r\n"
        "Profit_buy: 120\r\n"
        "Profit_sell: 50\r\n"
        "   [Scripting & Specials]\r\n"
        "Special features:  spec_bankholder\r\n"
        "Variable mood type STRING value \"calm\"\r\n"
        "GREET <custom event> 100% PARAM 'none' options 'custom' instances 0\r\n"
        "Optimizations: None\r\n"
        "   [Affects]\r\n"
        "On reset (race): 0\r\n"
        "On reset (mob): 0\r\n"
        "On reset (total): 0\r\n"
        "Affect flags: none\r\n"
        "Эффект [              броня ]    2 тика , level  12, origin: spell      -20 Броня \r\n")
        << sheet;
}

TEST_F(StatSheetsTest, TheSheetOfAPlayer)
{
    CHAR_DATA* ivan = w.ivan;
    ivan->id = 700;
    ivan->practice = 5;
    ivan->train = 2;
    // At 36 the Concentration line is left out; at 35 it would appear. The shopkeeper's sheet,
    // where the line reads 0, shows the other case.
    ivan->second_counter = 36;
    PC_DATA* pc = ivan->pcdata;
    pc->quest_points = 30;
    pc->creation_points = 40;
    pc->spouse = "Maria";
    set_text(pc->granted, "goto stat");
    set_text(pc->blacklist, "Boris");
    pc->remembered_by = "Maria";
    pc->logon = STAT_NOW - 600;
    // Play time is kept in seconds and shown in whole hours: 36000 gives "Played: 10". The level
    // mark on the next line is already in hours and prints as it is.
    pc->played = 36000;
    pc->last_level_hours = 8;
    // These three moments feed separate lines: entry a day ago, exit an hour ago and the present
    // session ten minutes ago. The time of the last PK death is left unset, so the sheet shows the
    // start of 1970 with a question mark.
    pc->login.last_time = STAT_NOW - 86400;
    pc->login.out_time = STAT_NOW - 3600;
    pc->login.this_time = STAT_NOW - 600;
    // No term, author or reason is given here, so the sheet falls back on the censor as author,
    // "до удаления" as the term and a stock reason.
    impose_penalty(ivan, PENALTY_NOTELL);
    // This penalty names the god and ends an hour from now, so the line reads "Зевсом до
    // 15-01-2027, 09:00:00". Although it is added second, the expected sheet lists it ahead of the
    // other.
    add_penalty(ivan, god, STAT_NOW + 3600, PENALTY_NOSAY, "Ругань", false);
    StatQuestProbe* quest = NEW_RECORD StatQuestProbe;
    quest->target = 3007;
    pc->quests.push_back(quest);

    const std::string sheet = run(do_mstat, god, "Ivan");
    EXPECT_EQ(sheet,
        "   [Main Info]\r\n"
        "Name: Ivan\r\n"
        "Level: 10\r\n"
        "Race: human\r\n"
        "Short_descr: Иван||а|у|а|ом|е\r\n"
        "Long_descr: \r\n"
        "Vnum: 0 Id: 700\r\n"
        "   [Flags]\r\n"
        "Act: none\r\n"
        "Comm: none\r\n"
        "Config: none\r\n"
        "Form: none\r\n"
        "Parts: head, arms, legs, heart, brains, guts, hands, feet, fingers, ear, eye, neck\r\n"
        "   [Pointers]\r\n"
        "In_room: Площадь (vnum 3002)\r\n"
        "   [Score]\r\n"
        "Alignment: 0\r\n"
        "Armor: 0 (pierce) 0 (bash) 0 (slash) 0 (other)\r\n"
        "Carry: weight=0.0 count=0\r\n"
        "Damroll: 0 Hitroll: 0\r\n"
        "Health: 20/20(20) Mana: 100/100(100) Move: 100/100(0)\r\n"
        "Saves: 0\r\n"
        "Healing bonus: 0\r\n"
        "Sex: male TrueSex: male\r\n"
        "Size: medium\r\n"
        "Stats: str=13(13) int=13(13) wis=13(13) dex=13(13) con=13(13)\r\n"
        "Wimpy: 0%\r\n"
        "   [State]\r\n"
        "Money: gold=0 silver=0 reset=0\r\n"
        "Position: stand Start: stand Default: stand\r\n"
        "Condition: thirst=100 hunger=100 full=0 drunk=0\r\n"
        "   [Memory & Adrenalin]\r\n"
        "Assist_level: 0\r\n"
        "Remember_by: Maria\r\n"
        "   [Scripting & Specials]\r\n"
        "   [Player Data]\r\n"
        "Age: 17  Played: 10  Last Level: 8\r\n"
        "Creation points: 40 Exp per level: 1000\r\n"
        "Last Enter: 14-01-2027, 08:00:00\r\n"
        "Last Quit:  15-01-2027, 07:00:00\r\n"
        "Last PK death:  01-01-1970, 00:00:00 (?)\r\n"
        "This Enter: 15-01-2027, 07:50:00\r\n"
        "Last Dream: null\r\n"
        "Last Vote: never\r\n"
        "Marry with: Maria\r\n"
        "Practs: 5 QuestPnts: 30 Trains: 2\r\n"
        "Twitlist: Boris\r\n"
        "WizCommands: goto stat\r\n"
        "nosay поставлен 15-01-2027, 08:00:00, Зевсом до 15-01-2027, 09:00:00 (Ругань)\r\n"
        "notell поставлен 15-01-2027, 08:00:00, цензором до удаления (Эх, шалишь, шалишь..)\r\n"
        "   [Quests]\r\n"
        "Всего 1 квестов. Последние:\r\n"
        "quest probe 3007\r\n"
        "   [Affects]\r\n"
        "Affect flags: none\r\n")
        << sheet;
}

// Granted commands are for the eyes of those not below the player.
TEST_F(StatSheetsTest, GrantedCommandsByTrust)
{
    set_text(w.maria->pcdata->granted, "goto");
    struct Case {
        int player_trust;
        int viewer_trust;
        bool shown;
    };
    // The pairs cover a viewer above, below and equal to the player. Equal trust is enough: 108
    // sees 108, but 109 does not see 110.
    const Case cases[] = {{0, 102, true}, {108, 105, false}, {108, 108, true}, {110, 109, false}};
    for (const Case& c : cases) {
        w.maria->trust = c.player_trust;
        // Only the god's trust is lowered; his level stays 110. The case of 108 seen at 105 would
        // come out as shown if the level were what counted, so the table also pins down which of
        // the two is used.
        god->trust = c.viewer_trust;
        const std::string sheet = run(do_mstat, god, "Maria");
        EXPECT_EQ(sheet.find("WizCommands: goto\r\n") != std::string::npos, c.shown)
            << c.player_trust << " seen at " << c.viewer_trust;
    }
}

TEST_F(StatSheetsTest, AMobileWithoutItsPrototypeIsOnlyLogged)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    LogCapture log;
    {
        // The prototype is taken away just for the one command and restored when the block ends,
        // before the world that holds the wolf is torn down.
        ScopedValue<MOB_INDEX_DATA*> gone(wolf->prototype, nullptr);
        // The viewer gets no text at all, not even a partial sheet. The message goes to the log,
        // and it can still name the wolf because the name belongs to the character itself.
        EXPECT_EQ(run(do_mstat, god, "wolf"), "");
    }
    EXPECT_TRUE(has_bug(log.text(), "do_mstat: NPC волчица wolf is extracted! We may crash here!")) << log.text();
}

TEST_F(StatSheetsTest, LinesShownOnlyInTheirState)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    struct Case {
        const char* name;
        std::function<void(CHAR_DATA*)> set;
        // Most of these strings begin with a line break, so a label must stand at the start of a
        // line to match. The same word inside another line does not count.
        const char* line;
        bool shown;
    };
    // Most states come as a pair: the neutral wolf must lack the line, and one changed field must
    // bring it out. The pairs also mark the borders: concentration 35 is shown and 36 is not, and
    // a fight 299 seconds old counts while one 300 seconds old does not.
    const Case cases[] = {
        {"no trust", [](CHAR_DATA*) {}, "\r\nTrust: ", false},
        {"trust", [](CHAR_DATA* ch) { ch->trust = 105; }, "\r\nTrust: 105\r\n", true},
        {"concentration gathered", [](CHAR_DATA*) {}, "\r\nConcentration: ", false},
        {"concentration short", [](CHAR_DATA* ch) { ch->second_counter = 35; }, "\r\nConcentration: 35\r\n", true},
        {"no daze", [](CHAR_DATA*) {}, "\r\nDaze: ", false},
        {"daze", [](CHAR_DATA* ch) { ch->daze = 4; }, "\r\nDaze: 4\r\n", true},
        {"no timer", [](CHAR_DATA*) {}, "\r\nTimer: ", false},
        {"timer", [](CHAR_DATA* ch) { ch->timer = 7; }, "\r\nTimer: 7\r\n", true},
        {"no wait", [](CHAR_DATA*) {}, "\r\nWait: ", false},
        {"wait", [](CHAR_DATA* ch) { ch->wait = 3; }, "\r\nWait: 3\r\n", true},
        {"no assist level", [](CHAR_DATA*) {}, "\r\nAssist_level: ", false},
        {"assist level 0", [](CHAR_DATA* ch) { ch->attacker_level = 0; }, "\r\nAssist_level: 0\r\n", true},
        {"no fight", [](CHAR_DATA*) {}, "Light Adrenalin", false},
        {"fought 299 s ago", [](CHAR_DATA* ch) { ch->last_fight_time = STAT_NOW - 299; },
         "\r\nLight Adrenalin (from 15-01-2027, 07:55:01)\r\n", true},
        {"fought 300 s ago", [](CHAR_DATA* ch) { ch->last_fight_time = STAT_NOW - 300; }, "Light Adrenalin", false},
        {"no enemy", [](CHAR_DATA*) {}, "\r\nTop_enemy_level: ", false},
        {"enemy", [](CHAR_DATA* ch) { ch->top_attacker_level = 30; }, "\r\nTop_enemy_level: 30\r\n", true},
    };
    for (const Case& c : cases) {
        // One wolf serves all the cases, so its fields go back to the neutral state before each
        // change. Otherwise the trust of 105 from the second case, for instance, would linger in
        // the later sheets.
        wolf->trust = 0;
        wolf->second_counter = 36;
        wolf->daze = wolf->timer = wolf->wait = 0;
        // The neutral value is -1 and not 0, because an assist level of 0 is a real level that the
        // sheet prints.
        wolf->attacker_level = wolf->top_attacker_level = -1;
        wolf->last_fight_time = -1;
        c.set(wolf);
        const std::string sheet = run(do_mstat, god, "wolf");
        EXPECT_EQ(sheet.find(c.line) != std::string::npos, c.shown) << c.name << ":\n" << sheet;
    }
}

TEST_F(StatSheetsTest, TheSheetOfATorchInABag)
{
    OBJ_DATA* bag = w.give_object(w.bag_proto, w.ivan);
    OBJ_DATA* torch = create_object(w.torch_proto, -1, false);
    // The torch is in the bag and the bag is with Ivan, so the Location section has to follow the
    // whole chain: the container, its carrier, then the carrier's room and area.
    torch->into_container(bag);
    torch->uid = 31;
    // A number too large for 32 bits, so the sheet must print it at full width.
    torch->sequence = 123456789012;
    w.ivan->id = 700;
    // The sheet resolves this id to a name, "700 (Ivan)". It has to equal the id given to Ivan on
    // the line above.
    torch->owner_id = w.ivan->id;
    torch->first_owned = STAT_NOW - 7200;
    torch->timer = 12;
    torch->condition = 90;
    torch->cost = 15;
    // Weights are held in tenths, so 25 prints as "2.5".
    torch->weight = 25;
    // The description is added to the object and not to its prototype, which is why the sheet
    // fills the OBJ_DATA line and leaves the OBJ_INDEX_DATA line empty.
    w.add_extra_descr(torch->extra_descr, "пламя flame", "Пламя пляшет.");
    // The colour codes are expected back unchanged, {R and {x included, so an immortal can see how
    // the text was written.
    torch->description = "Смоляной {Rфакел{x.";

    const std::string sheet = run(do_ostat, god, "torch");
    EXPECT_EQ(sheet,
        "   [Main Info]\r\n"
        "Name: факел torch\r\n"
        "Level: 0\r\n"
        "Rating: 0.0\r\n"
        "Type: light\r\n"
        "Vnum: 3013 Id: 31 Seq: 123456789012\r\n"
        "Wear: none\r\n"
        "Sex: male\r\n"
        "Добыто: 15-01-2027, 06:00:00 (1799992800)\r\n"
        "Добытчик: 700 (Ivan)\r\n"
        "   [Names]\r\n"
        "Short_descr: факел||а|у||ом|е\r\n"
        "Long_descr: \r\n"
        "Look_descr: Смоляной {Rфакел{x.\r\n"
        "Extra_descr (OBJ_DATA): 'пламя flame' \r\n"
        "Extra_descr (OBJ_INDEX_DATA): \r\n"
        "   [Parameters]\r\n"
        "Condition: 90%\r\n"
        "Cost: 15\r\n"
        "Extra: none\r\n"
        "Restricted: none\r\n"
        "Material: nonset\x1b[0;37m\r\n"
        "Timer: 12\r\n"
        "Weight: 2.5\r\n"
        "   [Location]\r\n"
        "In object: сумка\r\n"
        "Carried by: Ivan (inventory)\r\n"
        "In room: Площадь\r\n"
        "In area: Midgaard\r\n"
        "   [Values]\r\n"
        "v0: 0\r\n"
        "v1: 0\r\n"
        "LIGHT_TIMER: 24\r\n"
        "v3: 0\r\n"
        "v4: 0\r\n"
        "   [Scripting & Specials]\r\n"
        "   [Affects]\r\n")
        << sheet;
}

TEST_F(StatSheetsTest, TheContentsOfAContainerAreWeighed)
{
    OBJ_DATA* bag = w.add_object(w.bag_proto, w.square);
    bag->weight = 20;
    bag->value[1] = CONT_CLOSED;
    // This value is the percentage of its contents' weight that the bag passes on. The bag weighs
    // 20 and the contents 30 + 40 = 70, so the gross weight is 20 + 35 = 55, printed as 5.5, while
    // the raw sum is 90, printed as 9.0.
    bag->value[4] = 50;
    // For a container the charges field is what the sheet prints as "Lock Complexity".
    bag->charges = 30;
    OBJ_DATA* torch = create_object(w.torch_proto, -1, false);
    torch->weight = 30;
    torch->into_container(bag);
    OBJ_DATA* sword = create_object(w.sword_proto, -1, false);
    sword->weight = 40;
    sword->into_container(bag);

    const std::string sheet = run(do_ostat, god, "bag");
    EXPECT_NE(sheet.find("\r\nLock Complexity: 30\r\n"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("\r\nWeight: netto: 2.0 brutto: 5.5 raw sum: 9.0 count: 2 item(s)\r\n"), std::string::npos)
        << sheet;
    EXPECT_NE(sheet.find("\r\nContainer flags: closed\r\n"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("\r\nIn room: Площадь\r\nIn area: Midgaard\r\n"), std::string::npos) << sheet;
}

// The values by item type; a spell number that names no row of the skill
// table shows among the values but gets no line of its own.
TEST_F(StatSheetsTest, TheValuesOfEachKind)
{
    struct Case {
        const char* name;
        int type;
        int values[5];
        const char* section;
    };
    // The expected sections contain skill numbers as text: 2 for armor and 68 for magic missile.
    // Reordering the skill table would change those strings. The number in "Spell[3]" is the index
    // of the value slot, not the label, so the wand's SPELL1 appears as Spell[3].
    const Case cases[] = {
        {"weapon", ITEM_WEAPON, {1, 55, 0, 3, WEAPON_SHARP}, 
         "   [Values]\r\n"
         "WEAPON_CLASS: 1\r\n"
         "WEAPON_AVE: 55\r\n"
         "WEAPON_SPELL: 0\r\n"
         "WEAPON_HITTYPE: 3\r\n"
         "WEAPON_FLAGS: 8\r\n"
         "Weapon type: sword\r\n"
         "Damage: 5.5, true average: 10.4, ave%: 0\r\n"
         "Тип удара: рассекающий удар (slash), что соответствует 'уязвимости к slash' и 'AC от рубящего'.\r\n"
         "Weapons flags: sharp\r\n"},
        {"armour", ITEM_ARMOR, {10, 11, 12, 13, 2}, 
         "   [Values]\r\n"
         "AC_PIERCE: 10\r\n"
         "AC_BASH: 11\r\n"
         "AC_SLASH: 12\r\n"
         "AC_EXOTIC: 13\r\n"
         "ARMOR_BULK: 2\r\n"
         "ac1%: 100, ac2%: 101, ac3%: 102, ac4%: 103\r\n"},
        {"drink", ITEM_DRINK_CON, {10, 4, 3, 0, 0}, 
         "   [Values]\r\n"
         "DRINK_TOTAL: 10\r\n"
         "DRINK_LEFT: 4\r\n"
         "LIQUID_TYPE: 3\r\n"
         "DRINK_FLAGS: 0\r\n"
         "v4: 0\r\n"
         "Liquid: amber-colored beer (пиво)\r\n"},
        {"portal", ITEM_PORTAL, {0, int(EX_ISDOOR | EX_CLOSED), 0, 3001, 0}, 
         "   [Values]\r\n"
         "v0: 0\r\n"
         "EXIT_FLAGS: 3\r\n"
         "PORTAL_FLAGS: 0\r\n"
         "PORTAL_ROOM: 3001\r\n"
         "PORTAL_KEY: 0\r\n"
         "Portal flags: none\r\n"
         "Exit flags: door, closed\r\n"},
        {"potion", ITEM_POTION, {10, 0, 9999, -1, 0}, 
         "   [Values]\r\n"
         "SPELL_LEVEL: 10\r\n"
         "SPELL1: 2\r\n"
         "SPELL2: 9999\r\n"
         "SPELL3: -1\r\n"
         "SPELL4: 0\r\n"
         "Spell[1]: armor\r\n"},
        {"wand", ITEM_WAND, {10, 5, 4, 0, 0}, 
         "   [Values]\r\n"
         "SPELL_LEVEL: 10\r\n"
         "CHARGES_TOTAL: 5\r\n"
         "CHARGES_LEFT: 4\r\n"
         "SPELL1: 68\r\n"
         "SPELL2: 0\r\n"
         "Spell[3]: magic missile\r\n"},
    };
    int vnum = 3030;
    for (const Case& c : cases) {
        // A fresh prototype is made for each case, under a vnum of its own from 3030 up and a name
        // of its own. The god keeps the earlier things in hand, and the distinct names let ostat
        // pick out the right one.
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, vnum++, c.type, std::string("thing") + c.name, "вещь");
        OBJ_DATA* obj = w.give_object(proto, god);
        for (int i = 0; i < 5; ++i)
            obj->value[i] = c.values[i];
        // The table holds 0 in this slot as a placeholder, and the real skill number is filled in
        // here. The wand's spell below is handled the same way.
        if (c.type == ITEM_POTION)
            obj->value[1] = gsn_armor;
        if (c.type == ITEM_WAND)
            obj->value[3] = gsn_magic_missile;
        // The armour percentages live on the prototype, not on the object. Four different numbers,
        // 100 to 103, would reveal a swapped column in the sheet.
        if (c.type == ITEM_ARMOR)
            for (int i = 0; i < 4; ++i)
                proto->armor_percent[i] = 100 + i;
        const std::string sheet = run(do_ostat, god, std::string("thing") + c.name);
        EXPECT_EQ(stat_section_of(sheet, "Values"), c.section) << c.name << ":\n" << sheet;
    }
}

TEST_F(StatSheetsTest, ACorpseNamesItsKillerAndSeqTheCounter)
{
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3040, ITEM_CORPSE_PC, "труп corpse", "труп||а|у||ом|е");
    OBJ_DATA* corpse = w.add_object(proto, w.temple);
    corpse->killer = "Boris";
    set_text(corpse->owner, "Ivan");
    const std::string sheet = run(do_ostat, god, "corpse");
    EXPECT_NE(sheet.find("   [Scripting & Specials]\r\nOwner: Ivan\r\nKiller: Boris\r\n   [Affects]"),
              std::string::npos)
        << sheet;
    // rfind with position 0 can match only at the very start, so this is a prefix test. The
    // counter's value depends on how many objects were made and is left unchecked.
    EXPECT_EQ(run(do_ostat, god, "seq").rfind("Счётчик объектов: ", 0), 0u);
}

TEST_F(StatSheetsTest, AnObjectTreatedWithAnEssenceNamesIt)
{
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3041, ITEM_POTION, "флакон vial", "флакон||а|у||ом|е");
    OBJ_DATA* potion = w.add_object(proto, w.temple);
    potion->essence_pattern = 1234;
    // The pattern number is already set here, yet the line must be absent. It appears in the
    // second sheet, once the arcane flag is added, so the flag decides and not the number.
    EXPECT_EQ(run(do_ostat, god, "vial").find("Essention Id:"), std::string::npos);
    potion->extra_flags |= ITEM_ARCANE;
    const std::string sheet = run(do_ostat, god, "vial");
    EXPECT_NE(sheet.find("   [Scripting & Specials]\r\nEssention Id: 1234\r\n   [Affects]"), std::string::npos)
        << sheet;
}

TEST_F(StatSheetsTest, TheSheetOfARoom)
{
    ROOM_INDEX_DATA* lodge = w.add_room(w.city, 3070, "Сторожка");
    lodge->uid = 77;
    lodge->heal_rate = 150;
    // The expected sheet says 3, because the burning torch put in the room below adds its own
    // light to these 2.
    lodge->light = 2;
    lodge->clan = w.clan;
    lodge->owner_text = "Ivan";
    lodge->room_flags = ROOM_INDOORS | ROOM_SAFE;
    // The exit must exist before its key and lock are filled in below. Direction 0 is north, and
    // the name forms and the description come out as the Keyword and Description lines.
    w.add_exit(lodge, 0, w.temple, EX_ISDOOR | EX_CLOSED, "двер|ь|и|и|ь|ью|и", "Дубовая дверь.");
    lodge->exit[0]->key = 3020;
    lodge->exit[0]->lock = 5;
    // An exit that leads nowhere. The sheet must still list it, with -1 for the room number and
    // "(null)" for the name, instead of following the empty pointer.
    w.add_exit(lodge, 5, nullptr);
    // This exit belongs to the glade and leads into the lodge. The lodge has no way back, so the
    // sheet can find it only by looking at other rooms' exits, and lists it under "Oneside
    // Entrances".
    w.add_exit(w.glade, 3, lodge, EX_ONESIDE);
    w.add_extra_descr(lodge->extra_descr, "надпись", "Здесь был Вася.");
    w.add_mobile(w.horse_proto, lodge);
    w.add_object(w.torch_proto, lodge);
    w.add_reset(lodge, 'M', 3091, 1, 3070, 1);
    lodge->vars.SetWithExpiry("visits", -1, ScriptValue(3));

    const std::string sheet = run(do_rstat, god, "3070");
    EXPECT_EQ(sheet,
        "   [Main Info]\r\n"
        "Name: Сторожка\r\n"
        "Area: Midgaard\r\n"
        "Vnum: 3070 Id: 77\r\n"
        "Sector: inside (0)\r\n"
        "Light: 3\r\n"
        "Heal Rate: 150\r\n"
        "ClanOnlyRoom: Guardians\r\n"
        "Owner: Ivan\r\n"
        "Room flags: indoors, safe\r\n"
        "   [Content]\r\n"
        "Extra description keywords: 'надпись' \r\n"
        "Characters: 'лошадь horse' \r\n"
        "Objects: 'факел torch' \r\n"
        "   [Doors]\r\n"
        "Door: north  To:   3001  Key: 3020 Lock:5  Exit flags: door, closed --> Храм.\r\n"
        "Keyword: двер|ь|и|и|ь|ью|и\r\n"
        "Description: Дубовая дверь.\r\n"
        "Door: down   To:     -1  Key: -1 Lock:0  Exit flags: none --> (null).\r\n"
        "   [Oneside Entrances]\r\n"
        "Door: west   From:   5000  Key: -1  Exit flags: oneside <-- Поляна.\r\n"
        "   [Scripting]\r\n"
        "Variable visits type INT value 3\r\n"
        "   [Resets]\r\n"
        "Type: M   Arg1: 3091     Arg2: 1        Arg3: 3070     Arg4: 1     \r\n")
        << sheet;
    // The long form must give exactly the text of the shorthand, so both ways to the sheet are
    // held to one expected string.
    EXPECT_EQ(run(do_stat, god, "room 3070"), sheet);
    // A room keeps its variables past its end; the fixture's go with it.
    lodge->vars.Clear();
}

// A private room the immortal neither owns nor stands in is the
// implementor's alone.
TEST_F(StatSheetsTest, APrivateRoomByTrust)
{
    ROOM_INDEX_DATA* cell = w.add_room(w.city, 3071, "Келья");
    cell->room_flags |= ROOM_PRIVATE;
    w.add_mobile(w.horse_proto, cell);
    w.add_mobile(w.horse_proto, cell);
    struct Case {
        int trust;
        ROOM_INDEX_DATA* standing;
        bool shown;
    };
    // The first two cases differ in trust alone, the first and the last in place alone. Trust 109
    // is refused from the temple but is enough inside the cell, and 110 is enough from outside.
    const Case cases[] = {{109, w.temple, false}, {110, w.temple, true}, {109, cell, true}};
    for (const Case& c : cases) {
        // A new viewer is made for each case, and the earlier ones stay where they were put. The
        // case inside the cell comes last, so no viewer stands there during the first two.
        CHAR_DATA* viewer = immortal("Hera", c.trust, c.standing);
        const std::string sheet = run(do_rstat, viewer, "3071");
        if (c.shown)
            EXPECT_EQ(sheet.rfind("   [Main Info]\r\nName: Келья\r\n", 0), 0u) << c.trust << ":\n" << sheet;
        else
            EXPECT_EQ(sheet, "Там не найдётся для тебя места.\r\n") << c.trust;
    }
}

TEST_F(StatSheetsTest, SkillsThreeALineInTheirColours)
{
    CHAR_DATA* ivan = w.ivan;
    set_player_class(ivan, CLASS_MAGE);
    // Six skills are learned but four are expected on the sheet, which fills one line of three and
    // starts another. Two of the four stand at 100, and that gives the closing count of 2.
    const struct {
        int sn;
        int learned;
    } learned[] = {{gsn_armor, 100}, {gsn_burning_hands, 80}, {gsn_chill_touch, 50}, {gsn_magic_missile, 100},
                   // Above his level, so not shown.
                   {gsn_acid_blast, 75}, {gsn_giant_strength, 60}};
    for (const auto& skill : learned)
        ivan->pcdata->learned[skill.sn] = skill.learned;
    // The captured text normally has no colours. With this flag on the viewer the escape codes
    // stay in, and the colour of each percentage can be compared.
    god->act |= PLR_COLOUR;
    const std::string sheet = run(do_sstat, god, "Ivan");
    // 100% bright cyan, above 74% bright white, the rest plain.
    EXPECT_EQ(sheet,
        "\x1b[0;37mName: \x1b[1;37mIvan\r\n"
        "\x1b[0;37marmor              \x1b[1;36m100%\x1b[0;37m  "
        "\x1b[0;37mburning hands      \x1b[1;37m 80%\x1b[0;37m  "
        "\x1b[0;37mchill touch        \x1b[0;37m 50%\x1b[0;37m  \r\n"
        "\x1b[0;37mmagic missile      \x1b[1;36m100%\x1b[0;37m  \r\n"
        "В совершенстве изучено 2 умений.\r\n")
        << sheet;
}

class StatHomesTest : public StatSheetsTest {
protected:
    // The base fixture is complete at this point, so the world can already take the new area. The
    // global is pointed at it because the test rooms must count as lying in the mansions.
    StatHomesTest()
    {
        mansions_ = w.add_area("Mansions", "Усадьб|ы||ам|ы|ами|ах", 400000, 400099);
        mansion_area = mansions_;
    }
    // The global is restored before the base fixture destroys the world, so it is not left
    // pointing at an area that goes away with the world.
    ~StatHomesTest() override { mansion_area = saved_mansions_; }

    // Moves the god by taking him out of his present room first, so he is not listed in two rooms
    // at once. He must be standing somewhere when this is called.
    void move_god(ROOM_INDEX_DATA* room)
    {
        god->remove_from_room(false);
        god->put_in_room(room, false);
    }

    // This initializer runs before the constructor's body, so it records the global as it was
    // before the test area replaced it.
    AREA_DATA* saved_mansions_ = mansion_area;
    AREA_DATA* mansions_ = nullptr;
};

TEST_F(StatHomesTest, TheSheetOfAHome)
{
    ROOM_INDEX_DATA* hallway = w.add_room(mansions_, 400010, "Прихожая");
    ROOM_INDEX_DATA* hall = w.add_room(mansions_, 400011, "Зал");
    // The home is created with the hallway as its entrance, and the hall is joined to it by
    // set_home. Together they make the 2 rooms the sheet counts.
    HOME_DATA* home = new HOME_DATA(hallway);
    hall->set_home(home);
    home->name = "Дом Ивана";
    home->flags = HOME_CLAN;
    home->description = "Уютный {Gдом{x.";
    // The master is read from the entrance room, not from the home or from the room where the god
    // stands.
    hallway->master = "Ivan";
    // The exit leads south from the hallway to the market. The sheet describes the way in, as seen
    // from the market, and so says north.
    w.add_exit(hallway, 2, w.market);
    w.add_exit(hallway, 1, hall);
    // The god stands in the inner hall and not at the entrance, so the command has to reach the
    // home through the room he is in.
    move_god(hall);

    const std::string sheet = run(do_hstat, god, "");
    EXPECT_EQ(sheet,
        "Вход из: Рынок [3005] (Midgaard) на north в Прихожая [400010]\r\n"
        "Мастер на входе: Ivan. Всего комнат: 2. Флаги дома: clan\r\n"
        "Название: Дом Ивана\r\n"
        "Описание: Уютный дом.\r\n"
        "Reset-сообщение: none\r\n")
        << sheet;
    EXPECT_EQ(run(do_stat, god, "home"), sheet);
}

TEST_F(StatHomesTest, WhereThereIsNoHomeToShow)
{
    ROOM_INDEX_DATA* plot = w.add_room(mansions_, 400020, "Пустырь");
    ROOM_INDEX_DATA* ruin = w.add_room(mansions_, 400021, "Развалины");
    // A home with no entrance. The sheet must still print, with placeholders for the rooms and the
    // direction, after a line that reports the fault. The ruin itself makes the count of 1.
    ruin->set_home(new HOME_DATA(nullptr));
    const std::string refused = "Переместитесь в пределы нужного дома, прежде, чем использовать эту команду.\r\n";
    // The first refusal comes from the temple, outside the mansions. The second, after the move,
    // comes from a plot that lies in the mansions but has no home, so being in the area is not
    // enough.
    EXPECT_EQ(run(do_hstat, god, ""), refused);
    move_god(plot);
    EXPECT_EQ(run(do_hstat, god, ""), refused);
    move_god(ruin);
    const std::string sheet = run(do_hstat, god, "");
    EXPECT_EQ(sheet,
        "Баг! Дом без входа!\r\n"
        "Вход из: (null) [0] (null) на n/a в (null) [0]\r\n"
        "Мастер на входе: none. Всего комнат: 1. Флаги дома: none\r\n"
        "Название: none\r\n"
        "Описание: none\r\n"
        "Reset-сообщение: none\r\n")
        << sheet;
}

} // namespace
