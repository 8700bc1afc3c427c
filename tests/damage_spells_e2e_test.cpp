// Damage spells with the real program on the shipped world, over TCP, as
// players meet them: a new mage practises magic missile at the school, walks
// down into the alder hollow and shoots the grey crow there until it dies,
// reading his missiles, its death and his experience; a mage of fireball's
// level throws fireballs at the woodcutter on the thicket path while a
// newcomer standing by sees them strike. The rolls cannot be forced here, so
// the casts go on until they have worked, within a bound.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>

#include "support/world_over_tcp.h"

namespace {

const NewCharacter DMG_MAGE{"Alex", "Алекс", "Secr3t", "", "mage"};
const NewCharacter DMG_WIZARD{"Ivan", "Иван", "Secr3t", "", "mage"};
const NewCharacter DMG_WATCHER{"Boris", "Борис", "Secr3t", ""};

const char* const DMG_SCHOOL = "Школа";
const char* const DMG_ALDERS = "Ольшаник у ручья";
// The thicket path of the hollow, where the woodcutter rests.
const char* const DMG_THICKET = "3106";
const char* const DMG_LOST_FOCUS = "Ты не смог сосредоточиться.";
const char* const DMG_MISSILE = "Твоя волшебная стрела ";
const char* const DMG_FIREBALL = "Твой огненный шар ";
const char* const DMG_KILLED = "Ты убит!!";
// Enough for a cast, its wait and the round that follows.
constexpr int DMG_CAST_MS = 15000;

bool dmg_has(const std::string& text, const char* cp1251)
{
    return plain(text).find(utf8(cp1251)) != std::string::npos;
}

class DamageSpellsOverTcp : public WorldOverTcp {
protected:
    // Whatever comes until one of the texts has come and the prompt after
    // it, so that what the same pulse printed (a death after the blow) is
    // there too, added to the text; the blows of a fight and their prompts
    // may come first. False when none came in time.
    static bool until_one_of(TcpDialogue& d, std::initializer_list<const char*> texts, std::string& text)
    {
        std::string came;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DMG_CAST_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            came += d.next_bytes(100);
            const std::string seen = plain(came);
            for (const char* awaited : texts) {
                const size_t at = seen.find(utf8(awaited));
                if (at == std::string::npos)
                    continue;
                if (seen.find(GAME_PROMPT, at) == std::string::npos)
                    break;
                text += came;
                return true;
            }
        }
        text += came;
        ADD_FAILURE() << "none of the awaited texts came:\n" << visible(came);
        return false;
    }
};

// Alex, a new mage with the standard set of skills, spends his practice
// sessions on magic missile, which mages know from their first level.
TEST_F(DamageSpellsOverTcp, ANewMageKillsTheCrowWithMagicMissiles)
{
    ASSERT_NO_FATAL_FAILURE(make(DMG_MAGE));
    auto alex = come_back(DMG_MAGE);
    command(*alex, "north");
    // The attendant in the square greets a newcomer: let him finish.
    alex->drain(1000);
    expect_said(command(*alex, "down"), DMG_SCHOOL);
    expect_said(command(*alex, "practice magic missile"), "Ты практикуешься в волшебной стреле.");
    for (int sessions = 1; sessions < 10; ++sessions)
        if (dmg_has(command(*alex, "practice magic missile"), "У тебя не осталось сессий практики."))
            break;

    for (const char* step : {"up", "south", "east", "south", "south", "south"})
        command(*alex, step);
    expect_said(command(*alex, "west"), DMG_ALDERS);

    // Every missile that flies hits; the cast before it may fail. The crow
    // pecks back once hit, but a newcomer outlasts it; his fists, fighting
    // between the casts, may be the ones that kill it.
    const char* const crow_dies = "падает... и УМИРАЕТ.";
    std::string fight;
    int casts = 0;
    for (; casts < 40 && !dmg_has(fight, crow_dies); ++casts) {
        alex->say("cast 'magic missile' crow");
        std::string cast;
        const bool answered = until_one_of(*alex, {DMG_LOST_FOCUS, DMG_MISSILE, DMG_KILLED, crow_dies}, cast);
        fight += cast;
        ASSERT_TRUE(answered);
        ASSERT_FALSE(dmg_has(cast, DMG_KILLED)) << visible(fight);
    }
    // The death, then the experience it brings.
    ASSERT_TRUE(dmg_has(fight, crow_dies)) << casts << " casts:\n" << visible(fight);
    if (!dmg_has(fight, " опыта."))
        until_one_of(*alex, {" опыта."}, fight);
    EXPECT_TRUE(line_has(fight, {DMG_MISSILE, " серую ворону"})) << visible(fight);
    EXPECT_TRUE(line_has(fight, {"Серая ворона падает... и УМИРАЕТ."})) << visible(fight);
    EXPECT_TRUE(line_has(fight, {"Ты получаешь ", " опыта."})) << visible(fight);

    // A noise of the forest may come, with a prompt of its own, just before
    // the answer: the next read then holds the look.
    std::string look;
    for (int reads = 0; reads < 3 && !dmg_has(look, "Труп серой вороны"); ++reads)
        look = command(*alex, "look");
    expect_said(look, "Труп серой вороны");
    EXPECT_FALSE(dmg_has(look, "Серая ворона каркает")) << visible(look);
}

// Ivan, made a mage of level 22 who knows fireball well, stands on the
// thicket path by the woodcutter; Boris, a newcomer, stands there too.
TEST_F(DamageSpellsOverTcp, AFireballIsSeenByTheRoom)
{
    ASSERT_NO_FATAL_FAILURE(make(DMG_WIZARD));
    ASSERT_NO_FATAL_FAILURE(make(DMG_WATCHER));
    ASSERT_NO_FATAL_FAILURE(set_line(DMG_WIZARD.name, "Levl", "22"));
    // Hit points enough to stand the woodcutter's blows while he burns.
    ASSERT_NO_FATAL_FAILURE(set_line(DMG_WIZARD.name, "HMV ", " 400 400 100 100 100 100"));
    ASSERT_NO_FATAL_FAILURE(set_line(DMG_WIZARD.name, "HMVP", "400 100 100"));
    ASSERT_NO_FATAL_FAILURE(add_line_before(DMG_WIZARD.name, "Sk", "Sk 90 'fireball'"));
    for (const NewCharacter* c : {&DMG_WIZARD, &DMG_WATCHER})
        ASSERT_NO_FATAL_FAILURE(set_line(c->name, "Room", DMG_THICKET));
    auto boris = come_back(DMG_WATCHER);
    auto ivan = come_back(DMG_WIZARD);
    expect_said(command(*ivan, "look"), "Дюжий дровосек");
    boris->drain(300);

    std::string casts;
    for (int tries = 0; tries < 20 && !dmg_has(casts, DMG_FIREBALL); ++tries) {
        ivan->say("cast fireball woodcutter");
        ASSERT_TRUE(until_one_of(*ivan, {DMG_LOST_FOCUS, DMG_FIREBALL}, casts));
    }
    EXPECT_TRUE(line_has(casts, {DMG_FIREBALL, " дровосека"})) << visible(casts);

    // The room reads the fireball by its noun, with its caster and victim.
    std::string seen;
    until_one_of(*boris, {"Огненный шар Ивана "}, seen);
    EXPECT_TRUE(line_has(seen, {"Огненный шар Ивана ", " дровосека"})) << visible(seen);
}

} // namespace
