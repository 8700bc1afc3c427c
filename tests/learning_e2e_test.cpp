// Learning with the real program on the shipped world, over TCP: a new
// player finds the school off the temple square, and a prepared level-10
// mage practises, converts and asks for levels there.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

class LearningOverTcpTest : public WorldOverTcp {};

// A line of the creation dialogue and its answer up to the next command
// prompt, the pages of a long list turned with Enter.
std::string creation_line(TcpDialogue& d, const std::string& line)
{
    d.say(line);
    const std::string more = utf8("[Нажмите Enter для продолжения]");
    std::string text;
    size_t pages = 0;
    for (int turns = 0; turns < 40; ++turns) {
        // The prompt may come before the last page: wait until all is quiet.
        const std::string part = d.next_bytes(1000);
        if (part.empty()) {
            if (text.find(utf8("Команда ")) != std::string::npos)
                return text;
            if (turns > 5)
                break;
            continue;
        }
        text += part;
        size_t seen = 0;
        for (size_t at = text.find(more); at != std::string::npos; at = text.find(more, at + 1))
            ++seen;
        if (seen > pages) {
            pages = seen;
            d.say("");
        }
    }
    ADD_FAILURE() << "no command prompt after " << line << ":\n" << text;
    return text;
}

// Whether the text, its colour codes left out, holds the cp1251 words.
bool learn_text_has(const std::string& text, const std::string& cp1251)
{
    return plain(text).find(utf8(cp1251)) != std::string::npos;
}

// Alex, a new warrior, walks from the altar to the school and learns there.
TEST_F(LearningOverTcpTest, ANewPlayerPractisesAtTheSchoolAndNowhereElse)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    // No pager: the lists come whole.
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Scro", "0"));
    auto alex = come_back(ALEX);
    command(*alex, "north");
    const std::string school = command(*alex, "down");
    ASSERT_TRUE(learn_text_has(school, "Школа")) << school;

    const std::string list = command(*alex, "practice");
    EXPECT_TRUE(learn_text_has(list, "У тебя 5 сессий практики.")) << list;
    const std::string practised = command(*alex, "practice sword");
    EXPECT_TRUE(learn_text_has(practised, "Ты практикуешься в ")) << practised;
    EXPECT_TRUE(learn_text_has(practised, "Сейчас ты знаешь ")) << practised;

    const std::string train = command(*alex, "train");
    EXPECT_TRUE(learn_text_has(train, "Ты можешь тренировать:")) << train;
    EXPECT_TRUE(learn_text_has(train, "Здоровье (hp) до ")) << train;
    EXPECT_TRUE(learn_text_has(command(*alex, "gain list"), "ДОСТУПНЫЕ УМЕНИЯ"));
    EXPECT_TRUE(learn_text_has(command(*alex, "skills"), "Level  1: "));
    const std::string card = command(*alex, "showskill armor");
    EXPECT_TRUE(learn_text_has(card, "Заклинание")) << card;
    EXPECT_TRUE(learn_text_has(card, "броня")) << card;
    EXPECT_TRUE(learn_text_has(card, "Номинальный расход маны: ")) << card;

    command(*alex, "up");
    // The attendant in the square greets a newcomer: let him finish.
    alex->drain(3000);
    const std::string outside = command(*alex, "practice sword");
    EXPECT_TRUE(learn_text_has(outside, "Тебе не с кем практиковаться здесь.")) << outside;
}

// Boris comes back a level-10 mage with intelligence 18 in the school.
TEST_F(LearningOverTcpTest, AMagePractisesToSeventyFiveAndConvertsSessions)
{
    ASSERT_NO_FATAL_FAILURE(make(BORIS));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Cla", "0"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Levl", "10"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Attr", "13 18 13 13 13"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Room", "3070"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Prac", "26"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Trai", "0"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Pnts", "45"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Scro", "0"));
    std::string text = read_file(player_file(BORIS.name));
    const size_t skills = text.find("\nSk ");
    ASSERT_NE(skills, std::string::npos) << text;
    text.insert(skills + 1, "Sk 70 'magic missile'\n");
    write_file(player_file(BORIS.name), text);
    auto boris = come_back(BORIS);

    // 70 and 40 for intelligence 18 at rating 1 is 110: set to 75.
    const std::string first = command(*boris, "practice 'magic missile'");
    EXPECT_TRUE(learn_text_has(first, "Ты теперь знаешь волшебную стрелу на 75%.")) << first;
    EXPECT_TRUE(learn_text_has(command(*boris, "practice 'magic missile'"), "Ты уже в совершенстве владеешь волшебной стрелой."));
    EXPECT_TRUE(learn_text_has(command(*boris, "gain convert"), "переводит практики в тренировки."));
    EXPECT_TRUE(learn_text_has(command(*boris, "gain convert prac 9"), "Недостаточно практик для конвертации в тренировки!"));
    const std::string points = command(*boris, "gain points");
    EXPECT_TRUE(learn_text_has(points, "Вы чувствуете, что Ваши способности к обучению улучшаются.")) << points;
    EXPECT_TRUE(learn_text_has(command(*boris, "gain points"), "У тебя недостаточно тренировок"));
    EXPECT_TRUE(learn_text_has(command(*boris, "skills 5 3"), "Экспериментируем?"));
    EXPECT_TRUE(learn_text_has(command(*boris, "spells 0"), "Уровни должны быть от 1 до 101."));
    // Twenty-five sessions left 5 after two trains.
    EXPECT_TRUE(learn_text_has(command(*boris, "practice"), "У тебя 5 сессий практики."));
}

// Vera, a new mage, declines the default set and picks her groups herself.
TEST_F(LearningOverTcpTest, ANewMageChoosesHerOwnSkills)
{
    TcpDialogue d(port_);
    ASSERT_TRUE(d.connected());
    d.choose_utf8_codepage();
    d.answer("создать", "(Да/Нет/Yes/No): ");
    d.answer("нет", "Введите номер (1..5) ");
    d.answer("5", "Введите имя (английский вариант) ");
    d.answer(VERA.name, "Введите имя (русский вариант) ");
    d.answer(VERA.rus_name, "Выберите язык команд ");
    d.answer("русский", "Введите пароль ");
    d.answer(VERA.password, "Введите пароль повторно ");
    d.answer(VERA.password, "Выберите расу ");
    d.answer("human", "Введите пол ");
    d.answer("женский", "Введите профессию (класс) ");
    d.answer("mage", "Определите мораль ");
    d.answer("нейтральный", "Определите этос ");
    d.answer("нейтральный", "стандартный набор умений ");
    const std::string offered = creation_line(d, "нет");
    EXPECT_TRUE(learn_text_has(offered, "ДОСТУПНЫЕ ГРУППЫ")) << offered;
    EXPECT_TRUE(learn_text_has(creation_line(d, "список"), "ДОСТУПНЫЕ УМЕНИЯ"));

    const std::string added = creation_line(d, "добавить enchantment");
    EXPECT_TRUE(learn_text_has(added, "Группа добавлена в список.")) << added;
    EXPECT_TRUE(learn_text_has(added, "ВЫБРАННЫЕ ГРУППЫ")) << added;
    EXPECT_TRUE(learn_text_has(creation_line(d, "добавить dodge"), "Умение добавлено в список."));
    const std::string dropped = creation_line(d, "убрать dodge");
    EXPECT_TRUE(learn_text_has(dropped, "Умение исключено из списка.")) << dropped;
    // What the mage knew before the choice stays.
    EXPECT_TRUE(learn_text_has(creation_line(d, "убрать armor"), "Эта группа уже частично известна."));
    const std::string card = creation_line(d, "инфо armor");
    EXPECT_TRUE(learn_text_has(card, "Номинальный расход маны")) << card;
    for (const char* group : {"draconian", "sorcery", "cognitive", "illusions", "creation", "weather", "combat", "detection", "beguiling",
                              "maledictions", "enhancement", "protective", "transportation"})
        creation_line(d, std::string("добавить ") + group);
    const std::string weapon = first_offered_weapon(d.answer("готово", "Оружие "));
    d.answer(weapon, PRESS_ENTER);
    d.expect(GAME_PROMPT);
    const std::string spells = command(d, "spells");
    EXPECT_TRUE(learn_text_has(spells, "броня")) << spells;
    EXPECT_TRUE(learn_text_has(spells, "волшебная стрела")) << spells;
}

} // namespace
