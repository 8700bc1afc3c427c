// Paladins with the real program on the shipped world, over TCP. In the
// stable's back yard, where a hanged horse thief walks who cannot rest, an
// inquisitor strikes him with punishment and cannot punish him twice, is
// refused judgment until holy rage wakes in him, judges the marked sinner
// once and not again while his judgment cools, and turns the dead man to
// flight with the spirits of the saints; a newcomer in the yard reads what
// the room sees. A healer's punishment lands on one already punished, an
// exorcist's does not.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter PDE_PALADIN{"Kirill", "Кирилл", "Secr3t", ""};
const NewCharacter PDE_WATCHER{"Boris", "Борис", "Secr3t", ""};

// The act flag letter of the paladins in the player file.
constexpr char PDE_PALADIN_LETTER = 'j';
constexpr int PDE_HEALER = 0;
constexpr int PDE_EXORCIST = 1;
constexpr int PDE_INQUISITOR = 2;
// The back yard, where the hanged man walks among the living, and its ways
// out as a fleeing mobile's room line names them.
const char* const PDE_YARD = "3071";
const char* const PDE_YARD_EXITS[] = {"на север", "на восток", "на юг", "на запад"};
// The sword of the altar room, in the paladin's hand.
constexpr int PDE_SWORD = 3015;

const char* const PDE_SPELLS[] = {
    "crystal mind",   "detect necromancy", "holy water",    "oasis",          "silver slivers", "prayer jalinne",
    "prayer norhat",  "prayer otini",      "punishment",    "crusader strike", "fist of justice", "holy rage",
    "judgment",       "divided health",    "faerie sparks", "purify",         "great bless",    "holylight",
    "accept pain",    "beacon",            "hop",           "exorcism",       "turn undead",    "healer",
    "tranquility",
};

// What the spells tell, as the caster or a bystander reads them here.
const char* const PDE_PUNISHED = "Кара обрушилась на висельника!";
const char* const PDE_ALREADY_PUNISHED = "Его уже покарали.";
const char* const PDE_FAILED = "У тебя ничего не получилось.";
const char* const PDE_RAGE = "В тебе просыпается чувство праведного гнева!";
const char* const PDE_JUDGED = "Висельник проседает под тяжестью своих грехов!";
const char* const PDE_SAINTS = "Ты призываешь на помощь духов святых.";
const char* const PDE_HANGED_MAN = "Посиневший висельник бродит у забора, волоча за собой обрывок верёвки.";

// A cast waits out the lag of the one before it (at most 6 s here), and a
// fight's rounds print between the answers.
constexpr int PDE_ANSWER_MS = 15000;
// Turning is rolled, an even chance for an inquisitor: tried again until
// the dead man runs, a few times at most.
constexpr int PDE_TURN_TRIES = 10;

class PaladinOverTcp : public WorldOverTcp {
protected:
    // A warrior of level 40 with the paladins' flag and the facet, every
    // paladin spell and skill at its best, the sword in his hand, wise, with
    // hit points to outlast the hanged man's blows and mana for every cast;
    // without colours, in the yard.
    void make_paladin(const NewCharacter& c, int facet)
    {
        const std::string& name = c.name;
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(name, "Act ", 'T', false));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(name, "Act ", PDE_PALADIN_LETTER, true));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "Levl", "40"));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "Facet", std::to_string(facet)));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "Attr", "18 16 18 16 18"));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "HMV ", " 600 600 1000 1000 100 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "HMVP", "600 1000 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "Room", PDE_YARD));
        for (const char* spell : PDE_SPELLS)
            ASSERT_NO_FATAL_FAILURE(add_line_before(name, "Sk", std::string("Sk 100 '") + spell + "'"));

        // Only the sword: the first weapon of the creation goes.
        ASSERT_NO_FATAL_FAILURE(drop_objects(name));
        ASSERT_NO_FATAL_FAILURE(add_block(name, "#O\nVnum " + std::to_string(PDE_SWORD) + "\nWear 16\nEnd\n\n"));
    }

    // A newcomer without colours in the yard.
    void make_watcher()
    {
        ASSERT_NO_FATAL_FAILURE(make(PDE_WATCHER));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(PDE_WATCHER.name, "Act ", 'T', false));
        ASSERT_NO_FATAL_FAILURE(set_line(PDE_WATCHER.name, "Room", PDE_YARD));
    }

    static bool came(const std::string& got, const std::string& cp1251)
    {
        return plain(got).find(utf8(cp1251)) != std::string::npos;
    }

    // The text that arrives until one of the lines (cp1251) has come, or
    // the time is up.
    static std::string read_until_any(TcpDialogue& d, const std::vector<std::string>& lines, int timeout_ms)
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < deadline) {
            got += d.next_bytes(100);
            for (const std::string& line : lines)
                if (came(got, line))
                    return got;
        }
        return got;
    }

    static std::string read_until(TcpDialogue& d, const std::string& cp1251, int timeout_ms = PDE_ANSWER_MS)
    {
        return read_until_any(d, {cp1251}, timeout_ms);
    }

    // The line's answer, the text (cp1251) awaited; a failure when it does
    // not come.
    static std::string answered(TcpDialogue& d, const std::string& line, const std::string& cp1251)
    {
        d.say(line);
        const std::string got = read_until(d, cp1251);
        EXPECT_TRUE(came(got, cp1251)) << utf8(cp1251) << " not in\n" << visible(got);
        return got;
    }

    // What a bystander reads, the text (cp1251) awaited.
    static void expect_seen(TcpDialogue& d, const std::string& cp1251)
    {
        const std::string got = read_until(d, cp1251);
        EXPECT_TRUE(came(got, cp1251)) << utf8(cp1251) << " not in\n" << visible(got);
    }

    // The mana of the first prompt after the answer (cp1251) in what came,
    // read on when the prompt is still to come (prompts end with the moves,
    // after the mana).
    static int mana_after(TcpDialogue& d, const std::string& got, const std::string& cp1251)
    {
        std::string tail = plain(got);
        const size_t answer = tail.find(utf8(cp1251));
        if (answer == std::string::npos)
            return -1;
        tail.erase(0, answer);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PDE_ANSWER_MS);
        while (tail.find("mv ") == std::string::npos && std::chrono::steady_clock::now() < deadline)
            tail += plain(d.next_bytes(100));
        const size_t end = tail.find("mv ");
        return end == std::string::npos ? -1 : mana_in_prompt(tail.substr(0, end + 3));
    }
};

TEST_F(PaladinOverTcp, AnInquisitorMarksJudgesAndTurnsTheHangedMan)
{
    ASSERT_NO_FATAL_FAILURE(make_paladin(PDE_PALADIN, PDE_INQUISITOR));
    ASSERT_NO_FATAL_FAILURE(make_watcher());
    auto boris = come_back(PDE_WATCHER);
    auto kirill = come_back(PDE_PALADIN);
    boris->drain(300);
    kirill->drain(300);
    expect_said(command(*boris, "look"), PDE_HANGED_MAN);

    // The mark, and no second one.
    kirill->say("cast punishment hanged");
    expect_seen(*boris, PDE_PUNISHED);
    const std::string again = answered(*kirill, "cast punishment hanged", PDE_ALREADY_PUNISHED);
    const int mana_before = mana_after(*kirill, again, PDE_ALREADY_PUNISHED);

    // Judgment waits for holy rage, and its refusal costs nothing.
    const std::string refused = answered(*kirill, "cast judgment hanged", PDE_FAILED);
    EXPECT_GT(mana_before, 0);
    EXPECT_GE(mana_after(*kirill, refused, PDE_FAILED), mana_before);

    answered(*kirill, "cast 'holy rage'", PDE_RAGE);
    boris->drain(200);
    kirill->say("cast judgment hanged");
    expect_seen(*boris, PDE_JUDGED);
    // A second judgment while the first one cools is refused.
    answered(*kirill, "cast judgment hanged", PDE_FAILED);

    // The saints' spirits: the dead man flees one of the yard's ways.
    std::vector<std::string> fled_lines;
    for (const char* way : PDE_YARD_EXITS)
        fled_lines.push_back(std::string("Висельник сбежал ") + way + "!");
    std::string watched;
    bool fled = false;
    for (int attempt = 0; attempt < PDE_TURN_TRIES && !fled; ++attempt) {
        boris->drain(100);
        const std::string invoked = answered(*kirill, "cast 'turn undead'", PDE_SAINTS);
        if (!came(invoked, PDE_SAINTS))
            break;
        watched = read_until_any(*boris, fled_lines, 1500);
        for (const std::string& line : fled_lines)
            fled = fled || came(watched, line);
    }
    EXPECT_TRUE(fled) << visible(watched);
}

// The stone cairn on the scorched plateau beyond the mountain pass is a
// beacon the paladin may touch from the town.
TEST_F(PaladinOverTcp, ABeaconCarriesThePaladinToTheCairnOnThePlateau)
{
    ASSERT_NO_FATAL_FAILURE(make_paladin(PDE_PALADIN, PDE_INQUISITOR));
    auto kirill = come_back(PDE_PALADIN);
    kirill->drain(300);

    const std::string carried =
        answered(*kirill, "cast beacon cairn", "Ты мысленно касаешься каменной пирамидки и оказываешься рядом.");
    expect_said(carried + kirill->drain(500), "Выжженное плато");
}

struct PdeFacetCase {
    const char* name;
    int facet;
    bool punishes_twice;
};

std::ostream& operator<<(std::ostream& out, const PdeFacetCase& c)
{
    return out << c.name;
}

class PaladinFacetOverTcp : public PaladinOverTcp, public ::testing::WithParamInterface<PdeFacetCase> {};

// Only a healer's punishment falls again on one already punished.
TEST_P(PaladinFacetOverTcp, ASecondPunishmentFallsOnlyFromAHealer)
{
    ASSERT_NO_FATAL_FAILURE(make_paladin(PDE_PALADIN, GetParam().facet));
    ASSERT_NO_FATAL_FAILURE(make_watcher());
    auto boris = come_back(PDE_WATCHER);
    auto kirill = come_back(PDE_PALADIN);
    boris->drain(300);
    kirill->drain(300);

    kirill->say("cast punishment hanged");
    expect_seen(*boris, PDE_PUNISHED);
    if (GetParam().punishes_twice) {
        kirill->say("cast punishment hanged");
        expect_seen(*boris, PDE_PUNISHED);
    } else {
        answered(*kirill, "cast punishment hanged", PDE_ALREADY_PUNISHED);
    }
}

INSTANTIATE_TEST_SUITE_P(Facets, PaladinFacetOverTcp,
                         testing::Values(PdeFacetCase{"healer", PDE_HEALER, true},
                                         PdeFacetCase{"exorcist", PDE_EXORCIST, false}),
                         [](const testing::TestParamInfo<PdeFacetCase>& info) { return std::string(info.param.name); });

} // namespace
