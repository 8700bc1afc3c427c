// Harmful spells and the dragon's breath with the real program on the
// shipped world, over TCP. A caster of level 30 by the old well behind the
// stable tries to put himself to sleep, to calm a fight that is not there
// and to refresh himself rested, and puts the resting pilgrim to sleep
// while a newcomer watches (or fails when the pilgrim saves); raised to a
// paladin of level 40 he finds that nothing slows him. A lycanthrope in the
// dragon's form breathes frost at the vagrant in the yard and hurts him.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace harm_spells_e2e {

const NewCharacter HSE_CASTER{"Miron", "Мирон", "Secr3t", "", "mage"};
const NewCharacter HSE_WATCHER{"Boris", "Борис", "Secr3t", ""};
const NewCharacter HSE_DRAGON{"Denis", "Денис", "Secr3t", ""};

// The old well off the wasteland, where the pilgrim rests.
const char* const HSE_WELL = "3077";
const char* const HSE_YARD = "3071";
// The act flag letters of the player file: paladins, lycanthropes, and the
// newcomer's mark that the tests take away.
constexpr char HSE_PALADIN_LETTER = 'j';
constexpr char HSE_LYCANTHROPE_LETTER = 'o';
// The prototype vnum a lycanthrope in the dragon's form is saved with.
const char* const HSE_DRAGON_BODY = "24";

const char* const HSE_FAILED = "У тебя ничего не получилось.";
const char* const HSE_ASLEEP = "Странник засыпает... хр-р... пс-с...";
const char* const HSE_FROST = "Ты выдыхаешь облако обмораживающе-холодного воздуха!";
const char* const HSE_BREATH_FAILED = "Пшшш-ш-шиик!";

bool hse_has(const std::string& text, const std::string& cp1251)
{
    return plain(text).find(utf8(cp1251)) != std::string::npos;
}

class HarmSpellsOverTcp : public WorldOverTcp {
protected:
    // The caster test character with sleep, calm and refresh at their best.
    void make_caster(const char* room)
    {
        ASSERT_NO_FATAL_FAILURE(make_reborn_caster(HSE_CASTER, room, 500, {"sleep", "calm", "refresh"}));
        // Rested: movement above what its statistics allow.
        ASSERT_NO_FATAL_FAILURE(set_line(HSE_CASTER.name, "HMV ", " 300 300 500 500 300 300"));
    }

    // The text that arrives until one of the lines (cp1251) has come, or
    // the time is up.
    static std::string read_until(TcpDialogue& d, std::initializer_list<const char*> awaited, int timeout_ms = TIMEOUT_MS)
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < deadline) {
            got += d.next_bytes(100);
            for (const char* text : awaited)
                if (hse_has(got, text))
                    return got;
        }
        return got;
    }
};

TEST_F(HarmSpellsOverTcp, TheCasterIsRefusedWhereNothingIsToBeDoneAndPutsThePilgrimToSleep)
{
    ASSERT_NO_FATAL_FAILURE(make_caster(HSE_WELL));
    ASSERT_NO_FATAL_FAILURE(make(HSE_WATCHER));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(HSE_WATCHER.name, "Act ", 'T', false));
    ASSERT_NO_FATAL_FAILURE(set_line(HSE_WATCHER.name, "Room", HSE_WELL));
    auto boris = come_back(HSE_WATCHER);
    auto miron = come_back(HSE_CASTER);
    expect_said(command(*miron, "look"), "Усталый странник отдыхает у колодца");

    expect_said(command(*miron, "cast sleep self"), "Ты пытаешься усыпить себя... Попробуй лучше считать овец.");
    expect_said(command(*miron, "cast calm"), "Ты пытаешься остановить бой, а драки-то и нет.");
    expect_said(command(*miron, "cast refresh self"), "Ты совсем не чувствуешь усталости.");

    // The pilgrim may save; then he turns on the caster.
    boris->drain(300);
    miron->drain(200);
    miron->say("cast sleep pilgrim");
    const std::string cast = read_until(*miron, {HSE_FAILED, HSE_ASLEEP});
    ASSERT_TRUE(hse_has(cast, HSE_FAILED) || hse_has(cast, HSE_ASLEEP)) << visible(cast);
    if (hse_has(cast, HSE_FAILED))
        return;
    const std::string watched = read_until(*boris, {HSE_ASLEEP});
    EXPECT_TRUE(hse_has(watched, HSE_ASLEEP)) << visible(watched);
    boris->drain(300);
    expect_said(command(*boris, "look"), "спит");
}

TEST_F(HarmSpellsOverTcp, ReleaseSlowTellsTheUnslowedCasterSo)
{
    ASSERT_NO_FATAL_FAILURE(make_caster(HSE_WELL));
    // The spell is a paladin's, from the fortieth level.
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(HSE_CASTER.name, "Act ", HSE_PALADIN_LETTER, true));
    ASSERT_NO_FATAL_FAILURE(set_line(HSE_CASTER.name, "Levl", "40"));
    ASSERT_NO_FATAL_FAILURE(know_at_best(HSE_CASTER.name, "release slow"));
    auto miron = come_back(HSE_CASTER);

    expect_said(command(*miron, "cast 'release slow' self"), "Ты не двигаешься замедленно.");
}

TEST_F(HarmSpellsOverTcp, TheDragonFormedLycanthropeBreathesFrostAtTheVagrant)
{
    const std::string& name = HSE_DRAGON.name;
    ASSERT_NO_FATAL_FAILURE(make(HSE_DRAGON));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(name, "Act ", HSE_LYCANTHROPE_LETTER, true));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(name, "Act ", 'T', false));
    ASSERT_NO_FATAL_FAILURE(set_line(name, "Levl", "40"));
    ASSERT_NO_FATAL_FAILURE(set_line(name, "HMV ", " 400 400 500 500 300 300"));
    ASSERT_NO_FATAL_FAILURE(set_line(name, "HMVP", "400 500 300"));
    ASSERT_NO_FATAL_FAILURE(set_line(name, "Room", HSE_YARD));
    for (const char* skill : {"dragon", "dragon breath"})
        ASSERT_NO_FATAL_FAILURE(add_line_before(name, "Sk", std::string("Sk 100 '") + skill + "'"));
    ASSERT_NO_FATAL_FAILURE(add_line_before(name, "Sk", std::string("Trans ") + HSE_DRAGON_BODY));
    auto denis = come_back(HSE_DRAGON);

    // The breath's own roll may fail; each try waits out the one before.
    std::string breath;
    for (int tries = 0; tries < 6 && !hse_has(breath, HSE_FROST); ++tries) {
        denis->drain(tries ? 3000 : 200);
        denis->say("breath frost vagrant");
        breath = read_until(*denis, {HSE_FROST, HSE_BREATH_FAILED});
    }
    ASSERT_TRUE(hse_has(breath, HSE_FROST)) << visible(breath);
    // The damage lines follow the words of the breath.
    breath += read_until(*denis, {"бродяг"});
    EXPECT_TRUE(line_has(breath, {"морозное дыхание", "бродяг"})) << visible(breath);
    EXPECT_FALSE(line_has(breath, {"морозное дыхание", "промахивается мимо бродяг"})) << visible(breath);

    // Hurt or dead.
    denis->drain(500);
    const std::string look = command(*denis, "look vagrant");
    if (!hse_has(breath + look, "УМИРАЕТ")) {
        EXPECT_FALSE(hse_has(look, "в прекрасном состоянии")) << visible(look);
    }
}

} // namespace harm_spells_e2e
