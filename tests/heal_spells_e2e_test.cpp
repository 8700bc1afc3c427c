// Healing with the real program on the shipped world, over TCP, as a new
// player tries it: a new cleric made with the standard set of skills
// practises cure light at the school, lets the vagrant behind the stable
// hurt him, runs, and heals himself until the spell tells him he is well.
// The rolls cannot be forced here, so every step is tried again within a
// bound until its outcome has come.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>

#include "support/world_over_tcp.h"

namespace heal_spells_e2e {

const NewCharacter HSE_CLERIC{"Boris", "Борис", "Secr3t", "", "cleric"};

const char* const HSE_SCHOOL = "Школа";
const char* const HSE_YARD = "Задний двор конюшни";
const char* const HSE_STABLE = "Храмовая конюшня";
const char* const HSE_WASTELAND = "Пустырь";
const char* const HSE_ALLEY = "Глухой тупик";
const char* const HSE_HAYLOFT = "Сеновал";
const char* const HSE_WELL_ROOM = "Старый колодец";
const char* const HSE_FLED = "Ты спасаешься бегством!";
const char* const HSE_NOT_FIGHTING = "Ты не воюешь в данный момент.";
const char* const HSE_LOST_FOCUS = "Ты не смог сосредоточиться.";
const char* const HSE_BETTER = "Ты чувствуешь себя слегка лучше!";
// "$C-Ti уже здоров$A, как $Gбык|бык|корова||." as a man reads it of himself.
const char* const HSE_WELL = "Ты уже здоров, как бык.";
const char* const HSE_NO_MANA = "У тебя недостаточно маны (mana).";

bool hse_has(const std::string& text, const std::string& cp1251)
{
    return plain(text).find(utf8(cp1251)) != std::string::npos;
}

// The maximum of hit points the last prompt of the text shows ("7/20hp"),
// -1 when none.
int hse_max_hit_points(const std::string& text)
{
    const std::string seen = plain(text);
    const size_t hp = seen.rfind("hp");
    if (hp == std::string::npos)
        return -1;
    size_t start = hp;
    while (start > 0 && seen[start - 1] >= '0' && seen[start - 1] <= '9')
        --start;
    return start < hp && start > 0 && seen[start - 1] == '/' ? std::stoi(seen.substr(start, hp - start)) : -1;
}

class HealSpellsOverTcp : public WorldOverTcp {
protected:
    // The text that arrives until one of the lines (cp1251) has come and a
    // prompt after it, or the time is up.
    static std::string read_until(TcpDialogue& d, std::initializer_list<const char*> awaited, int timeout_ms = TIMEOUT_MS)
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < deadline) {
            got += d.next_bytes(100);
            for (const char* text : awaited) {
                const size_t at = plain(got).find(utf8(text));
                if (at != std::string::npos && plain(got).find("hp", at) != std::string::npos)
                    return got;
            }
        }
        return got;
    }

    // Practises the spell at the school until the sessions are spent or it
    // is known as well as a teacher teaches it.
    static void practise(TcpDialogue& d, const std::string& spell)
    {
        const std::string first = command(d, "practice '" + spell + "'");
        ASSERT_TRUE(hse_has(first, "Ты практикуешься в ")) << visible(first);
        for (int sessions = 1; sessions < 10; ++sessions) {
            const std::string more = command(d, "practice '" + spell + "'");
            if (hse_has(more, "У тебя не осталось сессий практики.") || hse_has(more, "Ты теперь знаешь "))
                return;
            ASSERT_TRUE(hse_has(more, "Сейчас ты знаешь ")) << visible(more);
        }
        FAIL() << "the practice sessions do not run out";
    }

    // A room around the yard.
    struct Place {
        const char* room;
        // The way into the yard, where the vagrant takes up the fight again
        // as soon as he sees him.
        std::initializer_list<const char*> to_yard;
        // Where he stays out of anyone's reach: the stray dog of the waste
        // ground bites, so from there he goes on to the old well.
        const char* to_rest;
    };
    // The room the text shows among the rooms around the yard, or null.
    static const Place* place_of(const std::string& text)
    {
        static const Place places[] = {
            {HSE_YARD, {}, nullptr},
            {HSE_STABLE, {"east"}, nullptr},
            {HSE_WASTELAND, {"west"}, "south"},
            {HSE_ALLEY, {"south"}, nullptr},
            {HSE_HAYLOFT, {"north"}, nullptr},
            {HSE_WELL_ROOM, {"north", "west"}, nullptr},
        };
        // The yard's own description names the rooms around it: its name
        // is looked for first.
        for (const Place& place : places)
            if (hse_has(text, place.room))
                return &place;
        return nullptr;
    }

    // Flees until he is out of the fight and out of reach; false when the
    // time is up (a loaded machine gives the fight more rounds), with what
    // he was told last in seen.
    static bool escape(TcpDialogue& d, std::string& seen)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(12 * TIMEOUT_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            d.drain(200);
            d.say("flee");
            seen = read_until(d, {HSE_FLED, HSE_NOT_FIGHTING, "сбежать"}, 3000);
            if (!hse_has(seen, HSE_FLED) && !hse_has(seen, HSE_NOT_FIGHTING))
                continue;
            const std::string here = command(d, "look");
            seen += here;
            const Place* place = place_of(here);
            if (place && place->to_rest)
                seen += command(d, place->to_rest);
            // Out of the fight means flee has nothing to run from. Its own
            // answer is awaited: a slow server's prompt may still be coming.
            d.say("flee");
            const std::string again = read_until(d, {HSE_FLED, HSE_NOT_FIGHTING, "сбежать"}, 3000);
            seen += again;
            if (hse_has(again, HSE_NOT_FIGHTING))
                return true;
        }
        return false;
    }

    // Into the yard, where he attacks the vagrant until a blow of the
    // vagrant lands, then runs out of its reach.
    static void get_hurt(TcpDialogue& d)
    {
        const Place* place = place_of(command(d, "look"));
        ASSERT_NE(place, nullptr) << "somewhere unknown";
        for (const char* step : place->to_yard)
            command(d, step);
        d.say("kill vagrant");
        std::string fight;
        int hit = -1;
        int most = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * TIMEOUT_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            fight += d.next_bytes(100);
            hit = hit_points_in_prompt(fight);
            most = hse_max_hit_points(fight);
            if (hit > 0 && most > 0 && hit < most)
                break;
        }
        ASSERT_GT(hit, 0) << visible(fight);
        ASSERT_LT(hit, most) << "the vagrant did not hurt him:\n" << visible(fight);
        std::string seen;
        ASSERT_TRUE(escape(d, seen)) << "he could not get away; last he was told:\n" << visible(seen);
    }
};

TEST_F(HealSpellsOverTcp, ANewClericLearnsCureLightIsHurtAndHealsHimselfUntilWell)
{
    ASSERT_NO_FATAL_FAILURE(make(HSE_CLERIC));
    auto boris = come_back(HSE_CLERIC);
    command(*boris, "north");
    // The attendant in the square greets a newcomer: let him finish.
    boris->drain(3000);
    expect_said(command(*boris, "down"), HSE_SCHOOL);
    ASSERT_NO_FATAL_FAILURE(practise(*boris, "cure light"));

    command(*boris, "up");
    boris->drain(1000);
    command(*boris, "south");
    expect_said(command(*boris, "east"), HSE_STABLE);

    // He lets the vagrant hurt him, runs and heals himself where he is
    // safe. Should he have healed by resting before his cast works, he goes
    // for another blow.
    bool better = false;
    for (int rounds = 0; rounds < 4 && !better; ++rounds) {
        ASSERT_NO_FATAL_FAILURE(get_hurt(*boris));
        for (int tries = 0; tries < 30; ++tries) {
            const std::string cast = command(*boris, "cast 'cure light'");
            ASSERT_FALSE(hse_has(cast, HSE_NO_MANA)) << visible(cast);
            ASSERT_TRUE(hse_has(cast, HSE_LOST_FOCUS) || hse_has(cast, HSE_BETTER) || hse_has(cast, HSE_WELL))
                << visible(cast);
            better = hse_has(cast, HSE_BETTER);
            if (better || hse_has(cast, HSE_WELL))
                break;
        }
    }
    EXPECT_TRUE(better);

    // At full health the spell says he is well already.
    bool well = false;
    for (int tries = 0; tries < 80 && !well; ++tries) {
        const std::string cast = command(*boris, "cast 'cure light'");
        if (hse_has(cast, HSE_NO_MANA)) {
            // Resting brings the mana back.
            boris->drain(5000);
            continue;
        }
        ASSERT_TRUE(hse_has(cast, HSE_LOST_FOCUS) || hse_has(cast, HSE_BETTER) || hse_has(cast, HSE_WELL))
            << visible(cast);
        well = hse_has(cast, HSE_WELL);
    }
    EXPECT_TRUE(well);
}

} // namespace heal_spells_e2e
