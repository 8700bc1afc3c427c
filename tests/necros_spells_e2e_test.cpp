// The necromancer's corpse spells with the real program on the shipped
// world, over TCP: a necromancer walks from the altar into the back yard
// behind the stable, kills the vagrant there, turns the corpse into a
// skeleton and raises it, while a newcomer standing in the yard reads what
// the room sees; the skeleton, raised from a corpse no servant left, has no
// master, so the necromancer's list stays empty; and no paladin is near.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace {

const NewCharacter SPELLS_NECROMANCER{"Kirill", "Кирилл", "Secr3t", "", "mage"};
const char* const SPELLS_YARD = "3071";
const char* const SPELLS_YARD_NAME = "Задний двор конюшни";
// The vagrant falls within a few rounds of three seconds.
constexpr int SPELLS_FIGHT_MS = 60000;

const char* const SPELLS_INVISIBILITY_RING =
    "#O\nVnum 3016\nWear 1\nAffect 2 -1 40 2000 0 B 'invisibility'\nEnd\n\n";

class NecromancerSpellsOverTcp : public WorldOverTcp {};

TEST_F(NecromancerSpellsOverTcp, AVagrantKilledBehindTheStableRisesAsAMasterlessSkeleton)
{
    ASSERT_NO_FATAL_FAILURE(make_necromancer_player(SPELLS_NECROMANCER));
    // Unseen by the skeleton, which would fall on its raiser at once and so
    // stand in the yard fighting, not as its room line says: a copper ring
    // on his finger makes him invisible, and a fight does not take that
    // away as it would take his own spell.
    ASSERT_NO_FATAL_FAILURE(add_block(SPELLS_NECROMANCER.name, SPELLS_INVISIBILITY_RING));
    // A mage's fists, blessed to land and to hurt (hit and damage roll).
    ASSERT_NO_FATAL_FAILURE(add_line_before(SPELLS_NECROMANCER.name, "Room", "Affect 2 -1 40 18 40 0 'bless'"));
    ASSERT_NO_FATAL_FAILURE(add_line_before(SPELLS_NECROMANCER.name, "Room", "Affect 2 -1 40 19 30 0 'bless'"));
    ASSERT_NO_FATAL_FAILURE(make(BORIS));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Room", SPELLS_YARD));
    auto boris = come_back(BORIS);
    auto kirill = come_back(SPELLS_NECROMANCER);

    command(*kirill, "east");
    expect_said(command(*kirill, "east"), SPELLS_YARD_NAME);
    kirill->drain(200);
    kirill->say("kill vagrant");
    kirill->expect("падает... и УМИРАЕТ.", SPELLS_FIGHT_MS);
    kirill->expect(GAME_PROMPT);
    expect_said(command(*kirill, "look"), "Труп бродяги лежит здесь.");

    // A fresh corpse turns into a skeleton every time: the corpse is far
    // below the caster and the skeleton is the easiest kind.
    boris->drain(200);
    const std::string morphed = command(*kirill, "cast 'morph skeleton' corpse");
    const std::string turning = boris->expect("камни на берегу.");
    for (const std::string& seen : {morphed, turning}) {
        expect_said(seen, "Плоть на трупе превращается в жёлтую слизь и исчезает, обнажая кости,");
        expect_said(seen, "словно отступающая волна прибоя, открывающая камни на берегу.");
    }
    expect_said(command(*boris, "look"), "Скелет бродяги лежит перед твоими ногами.");

    // A skeleton's corpse rises every time.
    const std::string raised = command(*kirill, "cast raise corpse");
    const std::string rising = boris->expect("глазницами.");
    for (const std::string& seen : {raised, rising}) {
        expect_said(seen, "Чёрный дым окутывает лежащие кости. Вдруг какая-то сила подбрасывает их высоко");
        expect_said(seen, "Скелет делает два неуклюжих шага и останавливается, осматриваясь пустыми");
    }
    EXPECT_EQ(plain(raised).find(utf8("не подчиняется тебе")), std::string::npos) << visible(raised);
    const std::string yard = command(*boris, "look");
    expect_said(yard, "Скелет бродяги стучит костями.");
    EXPECT_EQ(plain(yard).find(utf8("Скелет бродяги лежит")), std::string::npos) << visible(yard);

    expect_said(command(*kirill, "undead"), "У тебя нет ни одного Неупокоенного.");
    expect_said(command(*kirill, "cast 'detect exorcist'"), "Тут и не пахнет паладинами.");
}

} // namespace
