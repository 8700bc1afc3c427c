// The look engine: refusals and option words, what a named target turns out
// to be (a direction, a character, an object, an extra description, a door)
// with numbered targets counted across all of them, the room display, the
// exits, looking through exits and into objects and portals, and the words
// that name doors.
#include "info.h"

#include "act_move.h"
#include "arguments.h"
#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "necros.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "util.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {


// Shared ground for the tests here: two players, both attached to one output capture, with ivan
// standing in a hall that has an open way north and a closed door east. A test changes flags or
// adds objects and exits, runs a command through run or look, and compares the returned text.
// Direction numbers used throughout are 0 north, 1 east, 2 south, 3 west, 4 up and 5 down.
class LookTest : public ::testing::Test {
protected:
    LookTest()
    {
        ivan = w.ivan;
        maria = w.maria;
        cap.attach(ivan);
        cap.attach(maria);
        // Automatic exits are on for ivan only, so his room displays end with the exits line
        // unless a test replaces his config.
        ivan->pcdata->config = CONFIG_RUSCMD | CONFIG_AUTOEXIT;
        maria->pcdata->config = CONFIG_RUSCMD;

        // The hall: north to the temple, east through a closed door to the
        // market, and nothing else until a test adds it.
        hall = w.add_room(w.city, 3040, "Зал");
        hall->description = "Просторный зал.\r\n";
        w.add_exit(hall, 0, w.temple);
        // Name forms are written as a stem and six case endings between bars, so this one reads
        // "двер" plus "ь", "и", "и", "ь", "ью", "и". A closed door appears between stars in the
        // exits line, as *east*.
        w.add_exit(hall, 1, w.market, EX_ISDOOR | EX_CLOSED, "двер|ь|и|и|ь|ью|и");
        ivan->put_in_room(hall, false);
    }
    ~LookTest() override
    {
        // Both are globals that outlive the fixture. Resetting them here rather than at the end of
        // a test covers tests that stop early, so neither this world's mansion area nor a fixed
        // roll reaches the next test.
        mansion_area = nullptr;
        random_set_override(0);
    }

    // Throws away whatever the character has received so far, runs the command and returns only
    // what that command printed. This lets tests compare whole answers even after moving
    // characters around.
    std::string run(CHAR_DATA* ch, DO_FUN command, const char* argument)
    {
        cap.take(ch);
        run_with_copy(ch, command, argument);
        return cap.take(ch);
    }
    std::string look(const char* argument) { return run(ivan, do_look, argument); }

    // Makes a prototype whose description is the text look prints for it as a target, unless a
    // test gives an object its own. The line listed in the room is a fixed text, so the two cannot
    // be confused in an expected answer.
    OBJ_INDEX_DATA* proto(int vnum, int type, const char* keywords, const char* short_descr, const char* description)
    {
        OBJ_INDEX_DATA* made = w.add_obj_proto(w.city, vnum, type, keywords, short_descr);
        made->description = description;
        replace_string(made->long_descr, "Тут что-то лежит."); // listed in the room
        return made;
    }
    // The object lands in the room ivan is in at the time of the call, so move him first if it
    // belongs elsewhere. Each call also makes a new prototype, which is why tests calling it
    // repeatedly count the vnums up from 3050.
    OBJ_DATA* object_here(int vnum, int type, const char* keywords, const char* short_descr, const char* description)
    {
        return w.add_object(proto(vnum, type, keywords, short_descr, description), ivan->in_room);
    }

    // A skill the player uses from level 1, learned to the percent.
    void teach(CHAR_DATA* ch, const char* skill, int percent)
    {
        // The name must be one that skill_number knows, because the result directly indexes both
        // skill_table and the player's learned percents.
        const int sn = skill_number(skill);
        // Every level entry of the skill is lowered to 1, so the player's class does not matter.
        // This writes to the global skill table, not to the character.
        for (int& level : skill_table[sn].levels)
            level = 1;
        ch->pcdata->learned[sn] = percent;
    }

    // Declared before the capture on purpose: members are destroyed in reverse order, so the
    // capture goes away while the characters it is attached to still exist.
    TinyWorld w;
    OutputCapture cap;
    // Held because teach rewrites levels in the global skill_table.
    SkillTableSnapshot skills;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    ROOM_INDEX_DATA* hall = nullptr;
};

// ---------------------------------------------------------------------------
// Refusals and the words before the target.

struct WordsCase {
    // Becomes the last part of the test's name, so it must be unique within its table and made of
    // plain letters and digits.
    const char* name;
    DO_FUN command;
    const char* argument;
    int position;
    bool blind;
    bool english;
    // The complete answer, compared exactly, so extra output also fails the case.
    const char* expected;
};

// googletest calls this to show the parameter in its messages. Without it, a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const WordsCase& c, std::ostream* os)
{
    *os << c.name;
}

// A separate class is needed because TEST_P wants a fixture with a parameter, while LookTest
// itself serves the plain TEST_F tests. Each case gets a fresh fixture, so blindness or position
// set for one does not reach the next.
class LookWordsTest : public LookTest, public ::testing::WithParamInterface<WordsCase> {};

TEST_P(LookWordsTest, AnswersWithItsText)
{
    const WordsCase& c = GetParam();
    ivan->position = c.position;
    if (c.blind)
        ivan->affected_by |= AFF_BLIND;
    // Clears this one bit and leaves the rest of the config as the fixture set it.
    if (c.english)
        ivan->pcdata->config &= ~CONFIG_RUSCMD;
    EXPECT_EQ(run(ivan, c.command, c.argument), c.expected);
}

// Some cases work in pairs. "раны Petr" and plain "Petr" both find nobody, but the first answers
// "Таких тут не найдено" because the option word limits the search to characters, the second "Тут
// этого не видно". Likewise "-door" gives the hint about directions while "doo" is looked up as a
// target and finds the east door. Turning Russian commands off changes only the command names
// inside the hint, not its language.
INSTANTIATE_TEST_SUITE_P(
    Look, LookWordsTest,
    testing::Values(
        WordsCase{"Sleeping", do_look, "", POS_SLEEPING, false, false, "Ты ничего не видишь. Ты же спишь!\r\n"},
        WordsCase{"Stunned", do_look, "", POS_STUNNED, false, false, "Ты можешь видеть только звёзды!\r\n"},
        WordsCase{"StunnedExamining", do_examine, "Maria", POS_STUNNED, false, false,
                  "Ты можешь видеть только звёзды!\r\n"},
        WordsCase{"Blind", do_look, "", POS_STANDING, true, false, "Ты не можешь видеть вещи!\r\n"},
        WordsCase{"BlindExits", do_exits, "", POS_STANDING, true, false, "Ты не можешь видеть вещи!\r\n"},
        WordsCase{"ExamineNothing", do_examine, "", POS_STANDING, false, false, "Исследовать что?\r\n"},
        WordsCase{"InWithoutTarget", do_look, "in", POS_STANDING, false, false, "На что смотреть?\r\n"},
        WordsCase{"InDashedWithoutTarget", do_look, "-in", POS_STANDING, false, false, "На что смотреть?\r\n"},
        // "в" alone is the in-word before it is the letter of east.
        WordsCase{"InRussianWithoutTarget", do_look, "в", POS_STANDING, false, false, "На что смотреть?\r\n"},
        WordsCase{"InUnknownObject", do_look, "on chest", POS_STANDING, false, false, "Ты не видишь этого тут.\r\n"},
        WordsCase{"DoorRussian", do_look, "дверь", POS_STANDING, false, false,
                  "Чтобы смотреть на двери, используйте команды смотреть север, смотреть восток, ... или "
                  "сокращённо:  смотреть с.\r\n"},
        WordsCase{"DoorEnglish", do_look, "-door", POS_STANDING, false, true,
                  "Чтобы смотреть на двери, используйте команды look north, look east, ... или сокращённо:  "
                  "look n.\r\n"},
        // A shorter word is no door word: it names the first door.
        WordsCase{"DoorWordMustBeWhole", do_look, "doo", POS_STANDING, false, false,
                  "Ты видишь обычную дверь. Она закрыта.\r\n"},
        WordsCase{"HpWithoutTarget", do_hp, "", POS_STANDING, false, false, "На кого смотреть?\r\n"},
        WordsCase{"ObserveNobody", do_observe, "Petr", POS_STANDING, false, false, "Таких тут не найдено.\r\n"},
        WordsCase{"PeekWithoutSkill", do_peek, "Maria", POS_STANDING, false, false,
                  "Ты не умеешь подглядывать в инвентарь.\r\n"},
        WordsCase{"PeekWordWithoutSkill", do_look, "инвентарь Maria", POS_STANDING, false, false,
                  "Ты не умеешь подглядывать в инвентарь.\r\n"},
        // An option word turns the look into one at characters only.
        WordsCase{"OptionWordLooksForCharacters", do_look, "раны Petr", POS_STANDING, false, false,
                  "Таких тут не найдено.\r\n"},
        WordsCase{"NoOptionWordLooksEverywhere", do_look, "Petr", POS_STANDING, false, false,
                  "Тут этого не видно.\r\n"},
        WordsCase{"OptionWordAloneIsTheTarget", do_look, "hp", POS_STANDING, false, false, "Тут этого не видно.\r\n"},
        WordsCase{"OneLetterIsNoOptionWord", do_look, "e", POS_STANDING, false, false,
                  "Ты видишь обычную дверь. Она закрыта.\r\n"}),
    [](const testing::TestParamInfo<WordsCase>& info) { return std::string(info.param.name); });

TEST_F(LookTest, WithoutAConnectionNothingHappens)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, hall);
    // The premise of the test: with a descriptor the wolf would simply get a room display.
    ASSERT_EQ(wolf->desc, nullptr);
    // ivan stands in the same room, so text that went to the room instead of the looker would show
    // up in his capture.
    look_core(wolf, "", LOOK_OPTIONS_LOOK);
    EXPECT_EQ(cap.text(ivan), "");
}

TEST_F(LookTest, AnUndeadServantThatLooksIsMarked)
{
    CHAR_DATA* servant = w.add_mobile(w.wolf_proto, hall);
    // The equality check on modes below relies on the new record starting with no mode bits set.
    servant->undead = NEW_RECORD UNDEAD_DATA;
    servant->undead->servant = servant;
    // The old head is stored in next before the list head moves, so entries already in undead_list
    // stay reachable.
    servant->undead->next = undead_list;
    undead_list = servant->undead;
    cap.attach(servant);
    // Sleep makes look_core refuse with a message. Finding the mark together with that refusal
    // shows that marking comes before the checks on whether the looker can see.
    servant->position = POS_SLEEPING;
    look_core(servant, "", LOOK_OPTIONS_LOOK);
    EXPECT_EQ(servant->undead->modes, 0x10000u) << "even when it sees nothing";
    EXPECT_EQ(cap.take(servant), "Ты ничего не видишь. Ты же спишь!\r\n");
}

TEST_F(LookTest, HolyLightSeesThroughBlindness)
{
    ivan->affected_by |= AFF_BLIND;
    ivan->pcdata->config |= CONFIG_HOLYLIGHT;
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // "starts with". The tests use this form where the rest of the display is not compared.
    EXPECT_EQ(look("").rfind("Зал\r\n", 0), 0u);
}

TEST_F(LookTest, ExamineDropsThePeekItCannotUse)
{
    object_here(3050, ITEM_TRASH, "камень stone", "кам|ень|ня|ню|ень|нем|не", "Серый камень.");
    // ivan has no peek skill, and do_peek would tell him so. The exact comparison makes sure
    // examine leaves that refusal out. A stone has no inside to show either, unlike the bag
    // further down, where examine adds a second line.
    EXPECT_EQ(run(ivan, do_examine, "stone"), "Серый камень.\r\n");
}

// ---------------------------------------------------------------------------
// Darkness.

TEST_F(LookTest, DarkRoomShowsOnlyWhoIsThere)
{
    ROOM_INDEX_DATA* cellar = w.add_dark_room(w.city, 3041, "Подвал");
    cellar->description = "Сырой подвал.\r\n";
    ivan->put_in_room(cellar, false);

    // An empty argument and "auto" give the same line in the dark, while a named target gets a
    // different one.
    EXPECT_EQ(look(""), "Ничего не видно в темноте.\r\n");
    EXPECT_EQ(look("auto"), "Ничего не видно в темноте.\r\n");
    EXPECT_EQ(look("sword"), "Слишком темно.\r\n");

    // A pending walk path shortens the darkness message to one word. The path is dropped again
    // right after the check, because it would shorten the later displays as well.
    ivan->desc->walk_text = dup_string("2n");
    EXPECT_EQ(look(""), "Темнота.\r\n");
    ivan->desc->walk_text = drop_walk_path(ivan->desc);

    // Whoever else is there is shown by the people list (red eyes), and the
    // room stays unseen.
    maria->put_in_room(cellar, false);
    const std::string seen = look("auto");
    EXPECT_EQ(seen.find("Подвал"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Ничего не видно в темноте."), std::string::npos) << seen;

    // With dark vision the same room gets its full display, name and description, although maria
    // is still in it.
    ivan->affected_by |= AFF_DARK_VISION;
    EXPECT_EQ(look("").rfind("Подвал\r\nСырой подвал.\r\n", 0), 0u);
}

// ---------------------------------------------------------------------------
// The room display.

struct RoomCase {
    const char* name;
    // Added to CONFIG_RUSCMD to form the whole config; nothing of the fixture's own setting
    // survives.
    uint64_t config;
    const char* argument;
    const char* expected;
};

void PrintTo(const RoomCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoomDisplayTest : public LookTest, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(RoomDisplayTest, ShowsTheRoom)
{
    const RoomCase& c = GetParam();
    // Assigned, not or-ed, so CONFIG_AUTOEXIT from the fixture is gone unless the case names it.
    // NoExitsLine depends on that: its config is 0 and the display ends after the description.
    ivan->pcdata->config = CONFIG_RUSCMD | c.config;
    // Set for every case, so the cases without CONFIG_GRAFFITI also prove that the writing stays
    // hidden. The text starts with its own line end, which is the blank line in the Graffiti
    // answer.
    hall->temp_description = "\r\nЗдесь был Вася.";
    EXPECT_EQ(look(c.argument), c.expected);
}

// "auto" alone drops the description. The case with "auto auto" and CONFIG_DESC keeps it.
// RussianExitNames shows that the language of the exits line has its own setting: CONFIG_RUSCMD is
// on in every case, yet the others print north and east.
INSTANTIATE_TEST_SUITE_P(
    Look, RoomDisplayTest,
    testing::Values(RoomCase{"Plain", CONFIG_AUTOEXIT, "", "Зал\r\nПросторный зал.\r\n\r\n[Выходы: north *east*]\r\n"},
                    RoomCase{"AutomaticWithoutDescriptions", CONFIG_AUTOEXIT, "auto",
                             "Зал\r\n\r\n[Выходы: north *east*]\r\n"},
                    RoomCase{"AutomaticTwice", CONFIG_AUTOEXIT | CONFIG_DESC, "auto auto",
                             "Зал\r\nПросторный зал.\r\n\r\n[Выходы: north *east*]\r\n"},
                    RoomCase{"Vnums", CONFIG_AUTOEXIT | CONFIG_VNUMS, "",
                             "Зал [3040]\r\nПросторный зал.\r\n\r\n[Выходы: north *east*]\r\n"},
                    RoomCase{"RussianExitNames", CONFIG_AUTOEXIT | CONFIG_RUSEXITLANG, "",
                             "Зал\r\nПросторный зал.\r\n\r\n[Выходы: север *восток*]\r\n"},
                    RoomCase{"Graffiti", CONFIG_GRAFFITI, "",
                             "Зал\r\nПросторный зал.\r\nПрисмотревшись, ты видишь надпись:\r\n\r\nЗдесь был "
                             "Вася.\r\n"},
                    RoomCase{"NoExitsLine", 0, "", "Зал\r\nПросторный зал.\r\n"}),
    [](const testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

// A mobile sees no descriptions and no exits line; an immortal switched into
// it sees them by his own settings.
TEST_F(LookTest, TheViewerIsTheControllingPlayer)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, hall);
    DESCRIPTOR_DATA* d = cap.attach(wolf);
    // The wolf has a connection but no player behind it yet, so it gets the room name without the
    // description.
    look_core(wolf, "", LOOK_OPTIONS_LOOK);
    const std::string own = cap.take(wolf);
    EXPECT_NE(own.find("Зал"), std::string::npos) << own;
    EXPECT_EQ(own.find("Просторный"), std::string::npos) << own;

    // From here on the connection belongs to ivan, who merely acts through the wolf, so his config
    // decides. The room number in the expected text comes from his CONFIG_VNUMS.
    d->own_character = ivan;
    ivan->pcdata->config = CONFIG_RUSCMD | CONFIG_VNUMS | CONFIG_AUTOEXIT;
    look_core(wolf, "", LOOK_OPTIONS_LOOK);
    const std::string switched = cap.take(wolf);
    EXPECT_EQ(switched.rfind("Зал [3040]\r\nПросторный зал.\r\n\r\n[Выходы: north *east*]\r\n", 0), 0u)
        << switched;
    // Ends the switch before the fixture is torn down, since ivan also has a descriptor of his
    // own.
    d->own_character = nullptr;
}

TEST_F(LookTest, MapInsteadOfTheExitsLine)
{
    // This replaces the whole config, so CONFIG_AUTOEXIT is off here. The blank line expected
    // after the description therefore comes with the map: a room shown with neither setting ends
    // right after its description.
    ivan->pcdata->config = CONFIG_RUSCMD | CONFIG_AUTOMAP;
    const std::string seen = look("");
    EXPECT_EQ(seen.rfind("Зал\r\nПросторный зал.\r\n\r\n", 0), 0u) << seen;
    EXPECT_EQ(seen.find("Выходы"), std::string::npos) << seen;
}

TEST_F(LookTest, SpeedWalkShowsOnlyTheRoomName)
{
    // Descriptions and exits are both on in ivan's config, but a pending path overrides them and
    // leaves just the name.
    ivan->desc->walk_text = dup_string("3e");
    EXPECT_EQ(look(""), "Зал\r\n");
    ivan->desc->walk_text = drop_walk_path(ivan->desc);
}

TEST_F(LookTest, GrayWallsCloseTheDisplay)
{
    // This is bit 33, so room_flags has to be wider than 32 bits to hold it. The extra line comes
    // after everything else, including the exits line.
    hall->room_flags |= 0x200000000; // gray_wall
    EXPECT_EQ(look(""), "Зал\r\nПросторный зал.\r\n\r\n[Выходы: north *east*]\r\nС=Е=Р=Ы=Е С=Т=Е=Н=Ы Ж=Д=У=Т\r\n");
}

// ---------------------------------------------------------------------------
// The exits.

TEST_F(LookTest, ExitsTable)
{
    ROOM_INDEX_DATA* cellar = w.add_dark_room(w.city, 3041, "Подвал");
    w.add_exit(hall, 3, cellar);
    // The lit temple is named, the closed door hides what lies behind it, and the dark cellar is
    // reported as too dark.
    EXPECT_EQ(run(ivan, do_exits, ""),
              "Видимые выходы:\r\n"
              "Север - Храм\r\n"
              "Восток (закрыто) Дверь\r\n"
              "Запад - Слишком темно для того, чтобы сказать что-то.\r\n");
    // The short form lists the dark exit like any other and uses English names although ivan has
    // Russian commands. The table above follows CONFIG_RUSCMD instead.
    EXPECT_EQ(run(ivan, do_exits, "auto"), "[Выходы: north *east* west]\r\n");

    ivan->pcdata->config &= ~CONFIG_RUSCMD;
    ivan->affected_by |= AFF_DARK_VISION;
    // Level and trust are raised together. At 102 the table adds room numbers and also tells where
    // the closed door leads; with dark vision, set above, the cellar is named too.
    ivan->level = ivan->trust = 102;
    EXPECT_EQ(run(ivan, do_exits, ""),
              "Видимые выходы из комнаты 3040:\r\n"
              "North - Храм (комната 3001)\r\n"
              "East  (закрыто) Дверь (комната 3005)\r\n"
              "West  - Подвал (комната 3041)\r\n");
}

TEST_F(LookTest, NoExits)
{
    ROOM_INDEX_DATA* cell = w.add_room(w.city, 3041, "Келья");
    ivan->put_in_room(cell, false);
    EXPECT_EQ(run(ivan, do_exits, ""), "Видимые выходы:\r\nНет.\r\n");
    EXPECT_EQ(run(ivan, do_exits, "auto"), "[Выходы: нет]\r\n");
}

TEST_F(LookTest, ShadowCloudHidesEveryExitFromThoseInItsRange)
{
    AREA_DATA* area = ivan->in_room->area;
    // The cloud is a variable on the area holding a character. While it is set, a room with exits
    // answers both forms of the command exactly as a room without exits does.
    area->vars.SetWithExpiry("shadow_cloud", -1, ScriptValue(maria));
    EXPECT_EQ(run(ivan, do_exits, "auto"), "[Выходы: нет]\r\n");
    EXPECT_EQ(run(ivan, do_exits, ""), "Видимые выходы:\r\nНет.\r\n");
    // Deletion names the type as well as the variable: SVT_CHAR, for the character stored above.
    area->vars.Delete("shadow_cloud", SVT_CHAR);
    EXPECT_EQ(run(ivan, do_exits, "auto"), "[Выходы: north *east*]\r\n") << "the cloud is gone";
}

TEST_F(LookTest, ExitsIntoTheMansions)
{
    // The exits code finds the mansions through this global. The home's vnum, 400000, lies inside
    // the range given to the area.
    mansion_area = w.add_area("Mansions", "Особняки", 400000, 400099);
    ROOM_INDEX_DATA* home = w.add_room(mansion_area, 400000, "Дом Петра");
    home->owner_text = "Petr";
    w.add_exit(hall, 5, home);

    ivan->act |= PLR_COLOUR;
    // With colour on, output contains terminal codes. The expected markup is put through the same
    // conversion for the same player, so the test does not spell the codes out.
    auto coloured = [this](const char* markup) {
        char out[4608];
        const int n = colour_convert_for(out, sizeof out, markup, ivan);
        return std::string(out, size_t(n));
    };
    EXPECT_EQ(run(ivan, do_exits, "auto"), coloured("{C[Выходы: north *east*{C {cdown{C]{x\r\n"));
    EXPECT_EQ(run(ivan, do_exits, ""), coloured("Видимые выходы:\r\nСевер - Храм\r\nВосток (закрыто) Дверь\r\n"
                                                "{cВниз{x  - Дом Петра\r\n"));

    // A player who hides the homes he may not enter does not see the way in.
    ivan->pcdata->config |= CONFIG_IGNOREMANSIONS;
    EXPECT_EQ(run(ivan, do_exits, "auto"), coloured("{C[Выходы: north *east*{C]{x\r\n"));
    // The setting to hide homes stays on. Only the owner changes, from Petr to ivan himself, and
    // the way down is listed again.
    home->owner_text = "Ivan";
    EXPECT_EQ(run(ivan, do_exits, "auto"), coloured("{C[Выходы: north *east*{C {cdown{C]{x\r\n"));
}

// ---------------------------------------------------------------------------
// Named targets.

TEST_F(LookTest, OneLetterDirectionComesBeforeObjects)
{
    // Takes the place of the fixture's closed door in the same direction. With no door flag, its
    // description is printed alone, without a line on whether it is open.
    w.add_exit(hall, 1, w.market, 0, "", "Арка ведёт на рынок.");
    object_here(3050, ITEM_TRASH, "eagle орёл", "орл|ёл|а|у|а|ом|е", "Резной орёл.");
    EXPECT_EQ(look("e"), "Арка ведёт на рынок.\r\n");
    EXPECT_EQ(look("eagle"), "Резной орёл.\r\n");
    // This is the Cyrillic letter, short for "север". The north exit has no description and leads
    // to a lit room, so the answer is that room's name.
    EXPECT_EQ(look("с"), "Храм\r\n");
}

// Objects worn, then carried, then on the floor, each with its extra
// descriptions before itself, then the room's extra descriptions and the
// doors: a numbered target counts every candidate on the way.
struct TargetCase {
    const char* name;
    const char* argument;
    const char* expected;
};

void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.name;
}

class LookTargetTest : public LookTest, public ::testing::WithParamInterface<TargetCase> {
protected:
    // Sets up several candidates for the same words. "torch" fits the worn torch first, the
    // carried one second and the one on the floor third, so "4.torch" reports only 3. "blade" fits
    // the weapon on the floor first and the room's fresco second.
    LookTargetTest()
    {
        OBJ_INDEX_DATA* torch = proto(3050, ITEM_LIGHT, "факел torch", "факел||а|у||ом|е", "Просто факел.");
        OBJ_DATA* worn = w.give_object(torch, ivan);
        // The three torches share a prototype, so each gets its own text; the answer then tells
        // which of them was picked.
        worn->description = "Горящий факел.";
        // Setting the location directly makes the torch count as worn without going through the
        // wear command.
        worn->wear_loc = WEAR_LIGHT;
        w.give_object(torch, ivan)->description = "Запасной факел.";
        w.add_object(torch, hall)->description = "Брошенный факел.";

        OBJ_INDEX_DATA* blade = proto(3051, ITEM_WEAPON, "клинок blade", "клин|ок|ка|ку|ок|ком|ке", "Острый клинок.");
        OBJ_DATA* marked = w.add_object(blade, hall);
        // One extra description hangs on this single object and the next on its prototype; look
        // has to search both.
        w.add_extra_descr(marked->extra_descr, "клеймо mark", "Клеймо мастера.\r\n");
        w.add_extra_descr(blade->extra_descr, "рукоять hilt", "Рукоять обмотана кожей.\r\n");

        w.add_extra_descr(hall->extra_descr, "фреска blade", "На фреске нарисован клинок.\r\n");
        w.add_exit(hall, 5, w.altar, EX_ISDOOR | EX_CLOSED, "решётк|а|и|е|у|ой|е grate");
    }
};

TEST_P(LookTargetTest, FindsTheTarget)
{
    const TargetCase& c = GetParam();
    EXPECT_EQ(look(c.argument), c.expected);
}

// "2.mark" shows that a failed numbered search reports how many it did find, here 1. "up" and
// "шлем" both fail, but a direction word gets the answer about a missing exit, and an unknown word
// the general one.
INSTANTIATE_TEST_SUITE_P(
    Look, LookTargetTest,
    testing::Values(TargetCase{"WornFirst", "torch", "Горящий факел.\r\n"},
                    TargetCase{"ThenCarried", "2.torch", "Запасной факел.\r\n"},
                    TargetCase{"ThenOnTheFloor", "3.torch", "Брошенный факел.\r\n"},
                    TargetCase{"FewerThanAsked", "4.torch", "Тут есть только 3 torch.\r\n"},
                    TargetCase{"OnlyOneOfTwoAsked", "2.mark", "Тут есть только 1 mark.\r\n"},
                    TargetCase{"OwnExtraDescription", "клеймо", "Клеймо мастера.\r\n"},
                    TargetCase{"PrototypeExtraDescription", "hilt", "Рукоять обмотана кожей.\r\n"},
                    TargetCase{"ObjectBeforeTheRoom", "blade", "Острый клинок.\r\n"},
                    TargetCase{"RoomExtraDescriptionCounted", "2.blade", "На фреске нарисован клинок.\r\n"},
                    TargetCase{"SkippedWord", "на фреска", "На фреске нарисован клинок.\r\n"},
                    TargetCase{"DoorInTheAccusative", "решётку", "Ты видишь обычную дверь. Она закрыта.\r\n"},
                    TargetCase{"DirectionWord", "вниз", "Ты видишь обычную дверь. Она закрыта.\r\n"},
                    TargetCase{"NoExitThere", "up", "Ничего особенного тут (на up).\r\n"},
                    TargetCase{"Nothing", "шлем", "Тут этого не видно.\r\n"}),
    [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

TEST_F(LookTest, LookingAtAnObjectRemembersIt)
{
    // The pointer is global and may still hold a value from an earlier test, so it is cleared for
    // the check below to mean something.
    last_looked_object = nullptr;
    OBJ_DATA* stone = object_here(3050, ITEM_TRASH, "камень stone", "кам|ень|ня|ню|ень|нем|не", "");
    replace_string(stone->long_descr, "Серый камень лежит тут.");
    EXPECT_EQ(look("stone"), "Серый камень лежит тут.\r\n") << "the room line stands in for an empty description";
    EXPECT_EQ(last_looked_object, stone);
}

TEST_F(LookTest, TheLetterIAloneIsATargetAndBeforeANameLooksInside)
{
    maria->put_in_room(w.temple, false);
    OBJ_DATA* bag = w.give_object(w.bag_proto, maria);
    bag->description = "Кожаная сумка.";
    // Being closed makes the two readings easy to tell apart: looking at the bag gives its
    // description, looking inside gives "Тут закрыто".
    bag->value[1] = 0x4; // closed
    // Alone, "i" is taken as a target, whereas a lone "в" asks for one, as the
    // InRussianWithoutTarget case shows. Before a name both mean looking inside.
    EXPECT_EQ(run(maria, do_look, "i"), "Кожаная сумка.\r\n");
    EXPECT_EQ(run(maria, do_look, "i bag"), "Тут закрыто.\r\n");
    EXPECT_EQ(run(maria, do_look, "в сумку"), "Тут закрыто.\r\n");
    // Examining a container does both steps in order: first its description, then a look inside.
    EXPECT_EQ(run(maria, do_examine, "bag"), "Кожаная сумка.\r\nТут закрыто.\r\n");

    bag->value[1] = 0;
    EXPECT_EQ(run(maria, do_look, "i bag").rfind("Содержимое:\r\n", 0), 0u);
}

TEST_F(LookTest, ExaminingACharacterBeginsWithItsSize)
{
    maria->put_in_room(hall, false);
    const char* const words[] = {"Крошечного размера.\n", "Маленького размера.\n", "Среднего размера.\n",
                                 "Большого размера.\n",   "Огромного размера.\n",  "Гигантского размера.\n"};
    // The size is the index into words, so the table must keep its six entries in order from
    // smallest to largest.
    for (int size = 0; size <= 5; ++size) {
        maria->size = size;
        EXPECT_EQ(run(ivan, do_examine, "Maria").rfind(words[size], 0), 0u) << size;
    }
    EXPECT_EQ(run(ivan, do_look, "Maria").find("размера"), std::string::npos) << "look gives no size";
}

// ---------------------------------------------------------------------------
// Looking through an exit.

struct DirectionCase {
    const char* name;
    int64_t flags;
    const char* description;
    // Selects which room is built behind the exit. With 0 the exit exists but its room pointer is
    // null, which look_direction has to survive.
    int target; // 0 none, 1 lit room, 2 dark room
    const char* expected;
};

void PrintTo(const DirectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class LookDirectionTest : public LookTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(LookDirectionTest, DescribesTheExit)
{
    const DirectionCase& c = GetParam();
    ROOM_INDEX_DATA* target = nullptr;
    if (c.target == 1)
        target = w.add_room(w.city, 3041, "Галерея");
    else if (c.target == 2)
        target = w.add_dark_room(w.city, 3041, "Погреб");
    // Direction 3 is unused in the hall, so the case's exit does not compete with the fixture's
    // own.
    w.add_exit(hall, 3, target, c.flags, "", c.description);
    // look_direction is called directly rather than through run, so earlier output has to be
    // cleared by hand.
    cap.take(ivan);
    look_direction(ivan, 3);
    EXPECT_EQ(cap.take(ivan), c.expected);
}

// A description wins over whatever lies behind the exit, and only a door adds whether it is open
// or closed. Without one, a door gets the stock sentence and a passage the name of a lit room. A
// dark room and no room at all read the same.
INSTANTIATE_TEST_SUITE_P(
    Look, LookDirectionTest,
    testing::Values(
        DirectionCase{"DescribedClosedDoor", EX_ISDOOR | EX_CLOSED, "Дубовая дверь.", 1,
                      "Дубовая дверь.\r\nТут закрыто.\r\n"},
        DirectionCase{"DescribedOpenDoor", EX_ISDOOR, "Дубовая дверь.", 1, "Дубовая дверь.\r\nТут открыто.\r\n"},
        DirectionCase{"DescribedPassage", 0, "Узкий проход.", 1, "Узкий проход.\r\n"},
        DirectionCase{"PlainClosedDoor", EX_ISDOOR | EX_CLOSED, "", 1, "Ты видишь обычную дверь. Она закрыта.\r\n"},
        DirectionCase{"PlainOpenDoor", EX_ISDOOR, "", 1, "Ты видишь обычную дверь. Она открыта.\r\n"},
        DirectionCase{"PassageIntoLight", 0, "", 1, "Галерея\r\n"},
        DirectionCase{"PassageIntoDark", 0, "", 2, "Там слишком темно (на west).\r\n"},
        DirectionCase{"PassageToNowhere", 0, "", 0, "Там слишком темно (на west).\r\n"}),
    [](const testing::TestParamInfo<DirectionCase>& info) { return std::string(info.param.name); });

TEST_F(LookTest, NoExitInThatDirection)
{
    cap.take(ivan);
    look_direction(ivan, 2);
    EXPECT_EQ(cap.take(ivan), "Ничего особенного тут (на south).\r\n");
}

// ---------------------------------------------------------------------------
// Looking into objects.

TEST_F(LookTest, LookingIntoKindsOfObjects)
{
    OBJ_DATA* coins = w.add_object(w.coins_proto, hall);
    // value[0] holds silver and value[1] gold, while the sentence names gold first: 3 and 5 become
    // "5 золотых и 3 серебряные".
    coins->value[0] = 3;
    coins->value[1] = 5;
    EXPECT_EQ(look("in монеты"), "Тут 5 золотых и 3 серебряные монеты.\r\n");

    OBJ_DATA* arrows = w.add_object(w.arrows_proto, hall);
    // Weight is stored in tenths, so 25 is printed as 2.5.
    arrows->weight = 25;
    EXPECT_EQ(look("in стрелы"), "Стрелы весят 2.5.\r\nНичего особенного не видно.\r\n");

    OBJ_DATA* fountain = object_here(3050, ITEM_FOUNTAIN, "фонтан fountain", "фонтан||а|у||ом|е", "");
    // The liquid kind is in value[2], and 0 reads as water.
    fountain->value[2] = 0;
    EXPECT_EQ(look("in fountain"), "Здесь вода.\r\n");

    object_here(3051, ITEM_CORPSE_NPC, "труп corpse", "труп||а|у||ом|е", "");
    EXPECT_EQ(look("in corpse").rfind("Содержимое:\r\n", 0), 0u);

    object_here(3052, ITEM_DRINK_CON, "фляга flask", "фляг|а|и|е|у|ой|е", "");
    // The flask's values were never set, so it counts as empty.
    EXPECT_EQ(look("in flask"), "Тут пусто.\r\n");

    object_here(3053, ITEM_TRASH, "камень stone", "кам|ень|ня|ню|ень|нем|не", "");
    EXPECT_EQ(look("in stone"), "Ничего особенного не видно.\r\n");
}

TEST_F(LookTest, EmptyMoneyIsReported)
{
    // Unlike in the test above, the coins are given no amounts. The log must then name the
    // object's vnum, 3010.
    w.add_object(w.coins_proto, hall);
    LogCapture log;
    look("in монеты");
    EXPECT_NE(log.text().find("Bad money object: vnum 3010"), std::string::npos) << log.text();
}

// ---------------------------------------------------------------------------
// Portals.

class PortalLookTest : public LookTest {
protected:
    PortalLookTest()
    {
        tower = w.add_room(w.city, 3041, "Башня");
        tower->description = "Каменная башня.\r\n";
        portal_proto = proto(3050, ITEM_PORTAL, "портал portal", "портал||а|у||ом|е", "");
        // value[3] is the vnum of the destination, here the tower's. It is set before the object
        // is made from the prototype; later changes in the tests go to the portal object itself.
        portal_proto->value[3] = 3041;
        portal = w.add_object(portal_proto, hall);
    }
    // Provides both things the tests use for seeing through a portal: the affect bit and the
    // skill. With the skill at 100 the chance is 100 - 10, so rolls below 90 succeed.
    void detect_magic()
    {
        ivan->affected_by |= 0x10;
        teach(ivan, "detect magic", 100);
    }
    ROOM_INDEX_DATA* tower = nullptr;
    OBJ_INDEX_DATA* portal_proto = nullptr;
    OBJ_DATA* portal = nullptr;
};

const char NOTHING_SEEN[] = "Ты вглядываешься во мрак портала и ничего не можешь рассмотреть.\r\n";
const char STUMBLE[] = "Ты вглядываешься во мрак портала, вытягивая шею... и внезапно спотыкаешься!\r\n";

TEST_F(PortalLookTest, SeenThroughFromWhereTheLookerStands)
{
    detect_magic();
    maria->put_in_room(hall, false);
    w.add_mobile(w.wolf_proto, tower);
    // Collects the people in list order, so comparing two results also notices a character who
    // left and came back at another place in the list.
    auto people_of = [](ROOM_INDEX_DATA* room) {
        std::vector<CHAR_DATA*> people;
        for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room)
            people.push_back(ch);
        return people;
    };
    // Taken only after maria and the wolf are in place, so any later difference comes from the
    // look itself.
    const std::vector<CHAR_DATA*> hall_people = people_of(hall);
    const std::vector<CHAR_DATA*> tower_people = people_of(tower);
    const int players = w.city->player_count;
    const int hall_light = hall->light;
    const int tower_light = tower->light;

    random_set_override(89); // below 100 - 10
    const std::string seen = look("in portal");
    // Only the start is compared, because the people in the tower are listed after the exits.
    EXPECT_EQ(seen.rfind("Ты вглядываешься во мрак портала и видишь...\r\nБашня\r\nКаменная башня.\r\n\r\n"
                         "[Выходы: нет]\r\n",
                         0),
              0u)
        << seen;

    // Looking through must leave no trace: ivan's room, the order of people in both rooms, the
    // area's player count and the light of both rooms are as before.
    EXPECT_EQ(ivan->in_room, hall);
    EXPECT_EQ(people_of(hall), hall_people);
    EXPECT_EQ(people_of(tower), tower_people);
    EXPECT_EQ(w.city->player_count, players);
    EXPECT_EQ(hall->light, hall_light);
    EXPECT_EQ(tower->light, tower_light);
}

TEST_F(PortalLookTest, ClosedPortalsOpenOnlyToHighImmortals)
{
    portal->value[1] = 0x2;
    EXPECT_EQ(look("in portal"), "Ты не видишь пути внутрь.\r\n");
    ivan->level = ivan->trust = 103;
    // 95 is too high both for seeing through and for stumbling. The answer about the gloom
    // therefore shows that the closed portal no longer stopped him.
    random_set_override(95);
    EXPECT_EQ(look("in portal"), NOTHING_SEEN);
}

TEST_F(PortalLookTest, AFighterSeesNothing)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, hall);
    ivan->fighting = wolf;
    EXPECT_EQ(look("in portal"), "");
    // Only ivan's side of the fight was set, so only his pointer is cleared before teardown.
    ivan->fighting = nullptr;
}

struct StumbleCase {
    const char* name;
    bool detect_magic;
    // Fixed result of the random roll. Seeing needs less than 90 with the skill at 100, stumbling
    // needs 90 or less.
    int roll;
    int destination; // 0 none, 1 the tower, 2 a room of a cloned area
    bool carried;
    // Or-ed into the looker's affects; 0 leaves them alone.
    uint64_t affect;
    bool stumbles;
};

void PrintTo(const StumbleCase& c, std::ostream* os)
{
    *os << c.name;
}

class PortalStumbleTest : public PortalLookTest, public ::testing::WithParamInterface<StumbleCase> {};

TEST_P(PortalStumbleTest, StumblesInOrSeesNothing)
{
    const StumbleCase& c = GetParam();
    if (c.detect_magic)
        detect_magic();
    if (c.destination == 0) {
        // A vnum for which the test makes no room.
        portal->value[3] = 3099;
    } else if (c.destination == 2) {
        AREA_DATA* clone = w.add_area("Clone", "Копия", 7000, 7099);
        // The flag alone marks the area as a clone. The room in it does exist, so the refusal
        // comes from the flag and not from a missing destination.
        clone->flags |= AREA_INSTANCE;
        w.add_room(clone, 7000, "Копия башни");
        portal->value[3] = 7000;
    }
    if (c.carried) {
        // The portal has to leave the hall before it goes into the inventory, since an object is
        // in one place at a time.
        portal->detach_from_room();
        portal->into_inventory(ivan);
    }
    ivan->affected_by |= int64_t(c.affect);
    random_set_override(c.roll);

    const std::string seen = look("in portal");
    if (c.stumbles) {
        // The stumble is a real trip through the portal.
        EXPECT_EQ(seen.rfind(std::string(STUMBLE) + "Ты входишь в портал и оказываешься где-то...\r\nБашня\r\n", 0), 0u)
            << seen;
        // Checking the room as well as the text tells a real move from a mere message.
        EXPECT_EQ(ivan->in_room, tower);
    } else {
        EXPECT_EQ(seen, NOTHING_SEEN);
        EXPECT_EQ(ivan->in_room, hall);
    }
}

// 90 and 91 mark the edge of stumbling. At 90 with detect magic, seeing just fails, as 90 is not
// below 90, and the stumble still happens. The refusing cases use a roll of 50, which would
// stumble from an ordinary portal, so only the condition named in the case holds ivan back.
INSTANTIATE_TEST_SUITE_P(
    Look, PortalStumbleTest,
    testing::Values(StumbleCase{"Stumbles", false, 90, 1, false, 0, true},
                    StumbleCase{"KeepsItsFooting", false, 91, 1, false, 0, false},
                    StumbleCase{"SeeingFailsThenStumbles", true, 90, 1, false, 0, true},
                    StumbleCase{"SeesNoDestination", true, 50, 0, false, 0, false},
                    StumbleCase{"NoDestinationNoStumble", false, 50, 0, false, 0, false},
                    StumbleCase{"ClonedAreaIsNotSeenNorEntered", true, 50, 2, false, 0, false},
                    StumbleCase{"CarriedPortal", false, 50, 1, true, 0, false},
                    StumbleCase{"Charmed", false, 50, 1, false, AFF_CHARM, false},
                    StumbleCase{"Masquerading", false, 50, 1, false, AFF_MASQUERADE, false}),
    [](const testing::TestParamInfo<StumbleCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Door words.

struct DoorWordCase {
    const char* name;
    const char* word;
    // The grammatical case as a digit character: '1' nominative, '4' accusative. With 0 only
    // direction words are recognised.
    char case_letter;
    // The direction number, or -1 when the word names no exit.
    int expected;
};

void PrintTo(const DoorWordCase& c, std::ostream* os)
{
    *os << c.name;
}

class LookupDoorTest : public LookTest, public ::testing::WithParamInterface<DoorWordCase> {
protected:
    // Gives the hall a second door, below, so that "door" has to choose. It picks the lower
    // direction number, 1.
    LookupDoorTest() { w.add_exit(hall, 5, w.altar, EX_ISDOOR | EX_CLOSED, "решётк|а|и|е|у|ой|е grate"); }
};

TEST_P(LookupDoorTest, NamesTheDirection)
{
    const DoorWordCase& c = GetParam();
    EXPECT_EQ(lookup_door(ivan, c.word, c.case_letter), c.expected);
}

// "решётку" is the stem "решётк" with the fourth ending "у", so it matches under '4' and fails
// under '1', whose ending is "а". The nominative is accepted under '4' too, and so is the plain
// keyword "grate". Among abbreviations "в" is east, and one more letter, "вн", makes it down. "UP"
// shows that letter case is ignored.
INSTANTIATE_TEST_SUITE_P(Doors, LookupDoorTest,
                         testing::Values(DoorWordCase{"North", "north", 0, 0}, DoorWordCase{"N", "n", 0, 0},
                                         DoorWordCase{"Sever", "север", 0, 0}, DoorWordCase{"S", "с", 0, 0},
                                         DoorWordCase{"V", "в", 0, 1}, DoorWordCase{"Vn", "вн", 0, 5},
                                         DoorWordCase{"Up", "UP", 0, 4}, DoorWordCase{"Zapad", "запад", '4', 3},
                                         DoorWordCase{"Unknown", "xyz", '4', -1},
                                         DoorWordCase{"DoorNeedsACase", "door", 0, -1},
                                         DoorWordCase{"DoorIsTheFirstDoor", "door", '4', 1},
                                         DoorWordCase{"DverIsTheFirstDoor", "дверь", '4', 1},
                                         DoorWordCase{"Accusative", "решётку", '4', 5},
                                         DoorWordCase{"AccusativeNotInTheNominative", "решётку", '1', -1},
                                         DoorWordCase{"Nominative", "решётка", '1', 5},
                                         DoorWordCase{"NominativeInAnyCase", "решётка", '4', 5},
                                         DoorWordCase{"EnglishKeyword", "grate", '4', 5},
                                         DoorWordCase{"KeywordsNeedACase", "решётку", 0, -1}),
                         [](const testing::TestParamInfo<DoorWordCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
