// Ninjas with the real program on the shipped world, over TCP. The ninja
// test character carries a mace, a bow and two throwing knives and knows
// his arts at their best. He turns his vorpal stance on (a second time
// changes nothing), sharpens a knife into a needle, and the knife keeps its
// edge in his hand, through quitting and coming back. In the stable's back
// yard the vagrant sees him coming and is not knocked out; in the hayloft
// south of it the drunk stableman sleeps and gets the mace on his head.
// From the hayloft he shoots at the vagrant in the yard, where a watcher
// stands.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter NJE_NINJA{"Kirill", "Кирилл", "Secr3t", "", "thief"};
const NewCharacter NJE_WATCHER{"Boris", "Борис", "Secr3t", ""};

// The act flag letter of the ninjas in the player file.
constexpr char NJE_NINJA_LETTER = 'm';
// The stable's back yard, with the vagrant, and the hayloft south of it,
// with the sleeping stableman and the eyeless mole.
const char* const NJE_YARD = "3071";
const char* const NJE_HAYLOFT = "3075";
// The ninja's things: the hayloft's mace and throwing knives, the dressing
// room's bow.
constexpr int NJE_MACE = 3031;
constexpr int NJE_BOW = 3020;
constexpr int NJE_KNIFE = 3032;
// A weapon's value-4 bit of the needle-sharp edge.
constexpr long NJE_VORPAL_EDGE = 0x10;

const char* const NJE_SKILLS[] = {
    "blackjack",    "masquerade",   "bow",          "bowmaster",  "double arrow", "throwing",
    "double throw", "throwmaster",  "vorpal blade", "vorpal throw", "vorpal shoot", "make vorpal",
    "dan shu",      "blind fighting", "fade",       "eagle eye",  "flee jump",    "identify monster",
    "know abilities", "face to face", "mace",       "dagger",
};

class NinjaOverTcp : public WorldOverTcp {
protected:
    // The ninja test character in the room, with the weapon of the vnum in
    // his hand and the rest of his things carried: the mace, the bow and
    // two throwing knives. Level 40, nimble, with hit points to outlast a
    // few blows of the town's mobiles.
    void prepare_ninja(const char* room, int wielded)
    {
        const std::string& name = NJE_NINJA.name;
        ASSERT_NO_FATAL_FAILURE(make(NJE_NINJA));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(name, "Act ", NJE_NINJA_LETTER, true));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(name, "Act ", 'T', false));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "Levl", "40"));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "Attr", "18 13 13 18 18"));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "HMV ", " 400 400 100 100 300 300"));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "HMVP", "400 100 300"));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "Room", room));
        for (const char* skill : NJE_SKILLS)
            ASSERT_NO_FATAL_FAILURE(add_line_before(name, "Sk", std::string("Sk 100 '") + skill + "'"));

        // Only his own things: the first weapon of the creation goes.
        ASSERT_NO_FATAL_FAILURE(drop_objects(name));
        std::string things;
        for (int vnum : {NJE_MACE, NJE_BOW, NJE_KNIFE, NJE_KNIFE})
            things += "#O\nVnum " + std::to_string(vnum) + (vnum == wielded ? "\nWear 16" : "") + "\nEnd\n\n";
        ASSERT_NO_FATAL_FAILURE(add_block(name, things));
    }

    // A player without colours in the room.
    void prepare_watcher(const char* room)
    {
        ASSERT_NO_FATAL_FAILURE(make(NJE_WATCHER));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(NJE_WATCHER.name, "Act ", 'T', false));
        ASSERT_NO_FATAL_FAILURE(set_line(NJE_WATCHER.name, "Room", room));
    }

    // The value-4 words of the saved knives, worn ones first.
    std::vector<long> saved_knife_flags(bool worn)
    {
        std::vector<long> flags;
        const std::string text = read_file(player_file(NJE_NINJA.name));
        const std::string vnum_line = "\nVnum " + std::to_string(NJE_KNIFE) + "\n";
        for (size_t at = 0; (at = text.find("#O\n", at)) != std::string::npos; ++at) {
            const size_t end = text.find("\nEnd\n", at);
            const std::string block = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
            if (block.find(vnum_line) == std::string::npos || (block.find("\nWear 16\n") != std::string::npos) != worn)
                continue;
            long values[5] = {0, 0, 0, 0, 0};
            const size_t val = block.find("\nVal ");
            if (val != std::string::npos) {
                std::istringstream in(block.substr(val + 5));
                for (long& v : values)
                    in >> v;
            }
            flags.push_back(values[4]);
        }
        return flags;
    }

    // During a fight the rounds print their blows and prompts between the
    // commands: the answer is awaited rather than the next prompt.
    static std::string answered(TcpDialogue& d, const std::string& line, const std::string& cp1251)
    {
        try {
            return d.answer(line, cp1251);
        } catch (const DialogueBroken& broken) {
            ADD_FAILURE() << broken.what();
            return "";
        }
    }

    // The text that arrives until one of the lines (cp1251) has come, or
    // the time is up: a shot's volley ends with one of its outcomes.
    static std::string read_until_any(TcpDialogue& d, const std::vector<std::string>& lines, int timeout_ms)
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < deadline) {
            got += d.next_bytes(100);
            for (const std::string& line : lines)
                if (plain(got).find(utf8(line)) != std::string::npos)
                    return got;
        }
        return got;
    }

    static size_t occurrences(const std::string& text, const std::string& cp1251)
    {
        const std::string seen = plain(text);
        const std::string line = utf8(cp1251);
        size_t count = 0;
        for (size_t at = 0; (at = seen.find(line, at)) != std::string::npos; at += line.size())
            ++count;
        return count;
    }
};

// The stance and the edge: "vorpal on" twice, a knife sharpened, wielded
// and kept sharp in the saved file across a quit and a return.
TEST_F(NinjaOverTcp, TheVorpalStanceTurnsOnOnceAndASharpenedKnifeKeepsItsEdgeInHisHand)
{
    ASSERT_NO_FATAL_FAILURE(prepare_ninja(NJE_HAYLOFT, NJE_MACE));
    auto kirill = come_back(NJE_NINJA);

    expect_said(command(*kirill, "vorpal on"), "Теперь ты будешь наносить vorpal-удары при первой возможности.");
    expect_said(command(*kirill, "vorpal on"), "Уже.");

    expect_said(command(*kirill, "vorpal knife"),
                "Ты особым образом затачиваешь лезвие метательного ножа, делая кончик похожим на тонкую иглу.");
    command(*kirill, "wield knife");
    kirill->say("quit");
    kirill->expect_closed();

    // The knife in his hand is the sharpened one; the other stays as made.
    const std::vector<long> wielded = saved_knife_flags(true);
    ASSERT_EQ(wielded.size(), 1u) << read_file(player_file(NJE_NINJA.name));
    EXPECT_NE(wielded[0] & NJE_VORPAL_EDGE, 0) << read_file(player_file(NJE_NINJA.name));
    for (long flags : saved_knife_flags(false))
        EXPECT_EQ(flags & NJE_VORPAL_EDGE, 0) << read_file(player_file(NJE_NINJA.name));

    // Loading a ninja's file keeps the edge of what he holds.
    kirill = come_back(NJE_NINJA);
    kirill->say("quit");
    kirill->expect_closed();
    const std::vector<long> again = saved_knife_flags(true);
    ASSERT_EQ(again.size(), 1u) << read_file(player_file(NJE_NINJA.name));
    EXPECT_NE(again[0] & NJE_VORPAL_EDGE, 0) << read_file(player_file(NJE_NINJA.name));
}

// A blackjack needs a victim who does not see it coming: the vagrant
// awake in the yard is refused before anything is rolled, the sleeping
// stableman in the hayloft gets the blow.
TEST_F(NinjaOverTcp, TheMaceFallsOnASleeperNotOnOneWhoSeesTheNinja)
{
    ASSERT_NO_FATAL_FAILURE(prepare_ninja(NJE_YARD, NJE_MACE));
    auto kirill = come_back(NJE_NINJA);

    expect_said(command(*kirill, "blackjack vagrant"), "Твоя жертва тебя видит.");
    // Refused: nobody fights, and the ninja walks on to the sleeper.
    const std::string hayloft = command(*kirill, "south");
    expect_said(hayloft, "Сеновал");
    expect_said(hayloft, "Пьяный конюх храпит на охапке сена.");
    answered(*kirill, "blackjack stableman", "Ты бьешь конюха по голове!");
}

// A shot at the vagrant one room north: the archer reads the shot and each
// arrow's outcome; for every arrow that misses, the watcher by the vagrant
// reads it flying past.
TEST_F(NinjaOverTcp, AnArrowFliesIntoTheNextRoomWhereAWatcherSeesAMiss)
{
    ASSERT_NO_FATAL_FAILURE(prepare_ninja(NJE_HAYLOFT, NJE_BOW));
    ASSERT_NO_FATAL_FAILURE(prepare_watcher(NJE_YARD));
    auto boris = come_back(NJE_WATCHER);
    auto kirill = come_back(NJE_NINJA);
    boris->drain(300);
    kirill->drain(300);

    const char* const hit = "Стрела попала в цель.";
    const char* const missed = "Стрела пролетела мимо.";
    kirill->say("shoot n.vagrant");
    std::string shot = read_until_any(*kirill, {hit, missed}, 10000);
    // A second arrow may follow the first.
    shot += kirill->drain(1500);
    expect_said(shot, "Ты стреляешь в бродягу!");
    const size_t misses = occurrences(shot, missed);
    EXPECT_GT(occurrences(shot, hit) + misses, 0u) << visible(shot);

    const std::string watched = boris->drain(1000);
    EXPECT_EQ(occurrences(watched, "Около Кирилла пролетела стрела."), misses) << visible(watched);
}

} // namespace
