// Rebirth with the real program on the shipped world, over TCP: the hero
// of level 101 is asked to confirm, cancels, and is then reborn: his file
// is kept in the remort folder as it was, he is offered the classes he
// lacks and comes into the world as a mage of level 1 who was a warrior.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace remort_e2e {

const NewCharacter RE_HERO{"Miron", "Мирон", "Secr3t", ""};

class RemortOverTcp : public WorldOverTcp {};

TEST_F(RemortOverTcp, TheHeroConfirmsCancelsAndIsRebornInANewClass)
{
    ASSERT_NO_FATAL_FAILURE(make_hero(RE_HERO));
    auto d = come_back(RE_HERO);

    expect_said(command(*d, "remort x"), "Просто 'remort'. Без аргументов.");
    std::string said = command(*d, "remort");
    expect_said(said, "Набери remort снова для подтверждения.");
    expect_said(said, "ВНИМАНИЕ: Данная команда необратима.");
    expect_said(said, "Чтобы отменить перерождение набери 'remort cancel'.");
    expect_said(command(*d, "remort cancel"), "Перерождение отменено.");

    expect_said(command(*d, "remort"), "Набери remort снова для подтверждения.");
    const std::string before = read_file(player_file(RE_HERO.name));
    d->say("remort");
    said = d->expect("профессию (класс)");
    expect_said(said, "Вы выбрали перерождение (remort). Сейчас Вы окажетесь в диалоге создания");
    expect_said(said, "Кем будет Ваш персонаж?");
    // A warrior is offered the three classes he lacks.
    EXPECT_TRUE(line_has(said, {"Возможные варианты ответов: маг, клерик, вор."})) << visible(said);
    EXPECT_FALSE(line_has(said, {"Возможные варианты ответов:", "воин"})) << visible(said);

    const std::filesystem::path copy = server_.directory() / "remort" / (RE_HERO.name + ".remort");
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(read_file(copy), before);

    // The rest of the creation dialogue brings a mage of level 1 who was a
    // warrior into the world.
    d->answer("маг", "Определите мораль ");
    d->answer("нейтральный", "Определите этос ");
    d->answer("нейтральный", "стандартный набор умений ");
    const std::string weapon = first_offered_weapon(d->answer("да", "Оружие "));
    d->answer(weapon, PRESS_ENTER);
    d->say("");
    d->expect(GAME_PROMPT);
    command(*d, "save");
    EXPECT_EQ(saved_number(RE_HERO.name, "Levl"), 1);
    EXPECT_EQ(saved_number(RE_HERO.name, "Cla"), 0);
    EXPECT_EQ(saved_number(RE_HERO.name, "Incr"), 2);
    EXPECT_EQ(saved_number(RE_HERO.name, "Classes"), 3);
}

} // namespace remort_e2e
