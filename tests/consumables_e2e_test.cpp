// Eating, drinking and magic objects with the real program on the shipped
// world, over TCP: a thirsty and hungry pilgrim takes bread and a pie in the
// hostel, fills his flask and drinks at the fountain of the temple square
// while a friend watches; a student in the laboratory drinks potions,
// swallows a pill, reads a scroll and a manual, waves a wand and raises a
// magic sword.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

// The pilgrim is a mage, so he has no skill with poisons, which the envenom check at the end
// relies on. Other players see him under the Cyrillic form of his name.
const NewCharacter PILGRIM{"Vitold", "Витольд", "Secr3t", "", "mage"};
const NewCharacter WATCHER{"Bronislav", "Бронислав", "Secr3t", "", "warrior"};
const NewCharacter STUDENT{"Yaropolk", "Ярополк", "Secr3t", "", "warrior"};

// Room numbers are kept as text because they are written into the Room line of a player file.
const char* const HOSTEL = "3080";
const char* const LABORATORY = "3083";

class ConsumablesOverTcp : public WorldOverTcp {
protected:
    void expect_absent(const std::string& said, const std::string& cp1251)
    {
        EXPECT_EQ(plain(said).find(utf8(cp1251)), std::string::npos) << utf8(cp1251) << " in\n" << visible(said);
    }
};

TEST_F(ConsumablesOverTcp, PilgrimFillsDrinksAndEats)
{
    ASSERT_NO_FATAL_FAILURE(make(PILGRIM));
    ASSERT_NO_FATAL_FAILURE(make(WATCHER));
    // Thirsty and hungry, with an empty flask, a second loaf and a sword.
    ASSERT_NO_FATAL_FAILURE(set_line(PILGRIM.name, "Cnd", "0 0 0 0"));
    ASSERT_NO_FATAL_FAILURE(set_line(PILGRIM.name, "Room", HOSTEL));
    // Clears the belongings he was created with, so the keywords used below can only mean the
    // objects added next or those picked up on the way.
    ASSERT_NO_FATAL_FAILURE(drop_objects(PILGRIM.name));
    ASSERT_NO_FATAL_FAILURE(add_block(PILGRIM.name, "#O\nVnum 3038\nEnd\n\n#O\nVnum 3087\nEnd\n\n"
                                                    "#O\nVnum 3093\nEnd\n\n"));
    // The watcher waits in the square, where the pilgrim arrives after going north, west and
    // north.
    ASSERT_NO_FATAL_FAILURE(set_line(WATCHER.name, "Room", "3056"));
    auto watcher = come_back(WATCHER);
    auto pilgrim = come_back(PILGRIM);

    expect_said(command(*pilgrim, "look"), "Краюха хлеба лежит на столе у очага.");
    expect_said(command(*pilgrim, "get пирожок"), "Ты берёшь пирожок.");
    expect_said(command(*pilgrim, "get хлеб"), "Ты берёшь хлеб.");
    expect_said(command(*pilgrim, "north"), "Храмовая конюшня");
    expect_said(command(*pilgrim, "west"), "У алтаря");
    const std::string square = command(*pilgrim, "north");
    expect_said(square, "Каменный фонтан с чистой водой журчит посреди площади.");

    expect_said(command(*pilgrim, "fill фляга"), "Ты наливаешь воду в кожаную флягу из фонтана.");
    expect_said(command(*pilgrim, "fill фляга"), "Твой контейнер полон.");

    // Throws away what the watcher has received so far, such as the pilgrim's arrival, so that the
    // next wait meets the drinking.
    watcher->drain(300);
    // Without an argument the command picks the fountain in the room, although a full flask is at
    // hand.
    const std::string drunk = command(*pilgrim, "drink");
    expect_said(drunk, "Ты пьёшь воду из фонтана.");
    expect_said(drunk, "Ты больше не чувствуешь жажды.");
    const std::string seen = watcher->expect("из фонтана.", TIMEOUT_MS);
    expect_said(seen, "Витольд пьёт воду из фонтана.");
    // One drink took the thirst from empty to full, so a second is refused whatever the source.
    expect_said(command(*pilgrim, "drink"), "Ты же лопнешь!");
    // The flask is not touched by drinking from the fountain.
    expect_said(command(*pilgrim, "drink фляга"), "Ты же лопнешь!");

    // The order matters. The first loaf ends the hunger but still leaves room for the pie, and
    // only after the pie is the second loaf refused. That is why he was given a loaf besides the
    // one on the table.
    const std::string bread = command(*pilgrim, "eat хлеб");
    expect_said(bread, "Ты ешь хлеб.");
    expect_said(bread, "Ты больше не испытываешь голода.");
    const std::string pie = command(*pilgrim, "eat пирожок");
    expect_said(pie, "Ты ешь пирожок.");
    expect_said(pie, "Тебя мучает удушье.");
    // The poison from the pie must last as an affect and not just show its message.
    expect_said(command(*pilgrim, "affects"), "яд");
    expect_said(command(*pilgrim, "eat хлеб"), "На сытый желудок?... увы, не лезет.");

    // With only one of its two arguments the command asks what to pour into what.
    expect_said(command(*pilgrim, "pour фляга"), "Налить что-то во что?");
    // The sword is carried for this line only: the refusal must come from the missing skill and
    // not from a missing object.
    expect_said(command(*pilgrim, "envenom меч"), "Ты не умеешь обращаться с ядами и, скорее, отравишь себя.");
}

TEST_F(ConsumablesOverTcp, StudentUsesPotionsPillScrollWandSwordAndManual)
{
    ASSERT_NO_FATAL_FAILURE(make(STUDENT));
    // Of the level the ash wand asks.
    ASSERT_NO_FATAL_FAILURE(set_line(STUDENT.name, "Levl", "5"));
    ASSERT_NO_FATAL_FAILURE(set_line(STUDENT.name, "Room", LABORATORY));
    ASSERT_NO_FATAL_FAILURE(drop_objects(STUDENT.name));
    // His own scroll and manual, written for him: he never misreads them.
    const std::string owned = "Owner " + STUDENT.name + "~\n";
    // Three objects are written as player file blocks. The scroll and the manual carry the Owner
    // line, and the sword has Wear 16, so it is already in use when he enters. The bare brandish
    // further down depends on that.
    ASSERT_NO_FATAL_FAILURE(add_block(STUDENT.name, "#O\nVnum 3092\n" + owned + "End\n\n#O\nVnum 3094\n" + owned +
                                                        "End\n\n#O\nVnum 3093\nWear 16\nEnd\n\n"));
    auto student = come_back(STUDENT);

    const std::string shelf = command(*student, "look");
    // Shows that the room was stocked before anything is taken. The replies to get are not
    // checked, so a missing object would otherwise surface only in a later command.
    for (const char* line : {"Склянка с голубым зельем стоит на полке.", "Красная пилюля лежит на столе.",
                             "Склянка с золотым зельем стоит на верхней полке.", "Рунный меч лежит на столе.",
                             "Свиток благословения лежит на столе.", "Потрёпанный учебник фехтования лежит на столе."})
        expect_said(shelf, line);
    for (const char* what : {"голубое", "золотое", "пилюля", "жезл"})
        command(*student, std::string("get ") + what);

    // At level 5 he can pick the golden potion up but not drink it.
    expect_said(command(*student, "quaff золотое"), "Эта жидкость слишком сильна для твоего уровня.");
    const std::string quaffed = command(*student, "quaff голубое");
    expect_said(quaffed, "Ты выпиваешь до дна голубое зелье.");
    expect_said(quaffed, "Ты чувствуешь, как что-то защищает тебя.");
    const std::string pill = command(*student, "eat пилюля");
    expect_said(pill, "Ты ешь красную пилюлю.");
    expect_said(pill, "В твоих глазах загорелись красные огоньки.");

    const std::string recited = command(*student, "recite свиток");
    expect_said(recited, "Ты зачитываешь вслух свиток 'свиток благословения'.");
    expect_said(recited, "Ты получаешь благословение от своего Бога.");
    // The same command again finds nothing, which proves that reading used the scroll up.
    expect_said(command(*student, "recite свиток"), "У тебя нет этого свитка (scroll).");

    // The sword in use does not count as held, so zap is refused until the wand is taken in hand.
    expect_said(command(*student, "zap"), "Ты ничего не держишь в руке.");
    command(*student, "hold жезл");
    expect_said(command(*student, "zap " + STUDENT.name), "Ты взмахиваешь ясеневым жезлом над собой.");

    // A wrong argument gives the usage line and leaves the sword's magic unused for the next
    // command.
    const std::string format = command(*student, "brandish третье");
    expect_said(format, "Формат: разрядить [первое|второе]");
    expect_said(command(*student, "brandish"), "Ты поднимаешь рунный меч.");

    const std::string read = plain(command(*student, "recite учебник"));
    // The story told while reading has several openings, and any of these three will do. The texts
    // are converted to UTF-8 to match the plain form of the output.
    const bool narrated = read.find(utf8("Первое впечатление о ветхости древнего свитка оказывается обманчивым")) !=
                              std::string::npos ||
                          read.find(utf8("Свиток, который ты изучаешь, сохранился относительно неплохо")) !=
                              std::string::npos ||
                          read.find(utf8("Ты осторожно разворачиваешь древний свиток и пытаешься его прочитать")) !=
                              std::string::npos;
    EXPECT_TRUE(narrated) << visible(read);
    // Quitting writes the file.
    student->say("quit");
    // The file is read only after the connection has closed, so the save made on quitting is
    // finished.
    student->expect_closed();
    const std::string saved = read_file(player_file(STUDENT.name));
    // Finds the first BSk line and skips its four characters to reach the number. From a line such
    // as "BSk 25 'sword'" stoi takes 25 and stops at the space. The gain from the manual varies,
    // so a range from 20 to 30 is accepted.
    const size_t at = saved.find("BSk ");
    ASSERT_NE(at, std::string::npos) << saved;
    const int knowledge = std::stoi(saved.substr(at + 4));
    EXPECT_GE(knowledge, 20);
    EXPECT_LE(knowledge, 30);
    // The search starts at the BSk line, so a mention of the sword earlier in the file cannot
    // satisfy it.
    EXPECT_NE(saved.find("'sword'", at), std::string::npos) << saved.substr(at, 40);
}

} // namespace
