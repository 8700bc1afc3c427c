// Looking at the world with the real program on the shipped world, over
// TCP: the room display by the altar, an exit, a container, characters
// sitting and riding, and the equipment list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

size_t occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The text without the line ends that lead it.
std::string without_leading_blank_lines(const std::string& text)
{
    return text.substr(std::min(text.find_first_not_of("\r\n"), text.size()));
}

// The room by the altar as the shipped world makes it (cp1251).
const char* const ALTAR_NAME = "У алтаря";
const char* const ALTAR_DESCRIPTION = "Перед тобой стоит древний алтарь из белого камня. Говорят, боги слышат\r\n"
                                      "здесь каждого, кто вернулся из страны мертвых.\r\n";
const char* const EAST_DESCRIPTION = "Широкий проход ведёт на восток, к храмовой конюшне. Оттуда пахнет сеном.\r\n";
const char* const STABLE_NAME = "Храмовая конюшня";
const char* const SWORD_LINE = "Острый меч лежит здесь.";
const char* const CHEST_LINE = "Окованный железом сундук стоит у стены.";
const char* const CHAIR_LINE = "Дубовый стул стоит у алтаря.";
const char* const HORSE_LINE = "Гнедая лошадь спокойно жуёт сено.";

class LookOverTcpTest : public WorldOverTcp {};

// Boris comes back sitting, Gleb riding his saved horse; Alex looks around
// by the altar, and so does Boris without colour.
TEST_F(LookOverTcpTest, RoomExitContainerCharactersAndEquipment)
{
    for (const NewCharacter& c : {ALEX, BORIS, GLEB})
        ASSERT_NO_FATAL_FAILURE(make(c));
    // Boris without colour (act bit 0x80000, letter T) and without the
    // detailed look (setting bit 0x10000000000, letter o), which new
    // players have.
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(BORIS.name, "Act ", 'T', false));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(BORIS.name, "Config", 'o', false));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Pos", "6"));
    ASSERT_NO_FATAL_FAILURE(add_block(GLEB.name, "#PET\nVnum 3000\nRiding\nRoom 3054\nEnd\n\n"));
    // Alex wields the two-handed sword of the stable (wear location 16).
    ASSERT_NO_FATAL_FAILURE(add_block(ALEX.name, "#O\nVnum 3014\nWear 16\nEnd\n\n"));
    auto boris = come_back(BORIS);
    auto gleb = come_back(GLEB);
    auto alex = come_back(ALEX);

    // The room: name, description and the exits line in the terminal's
    // colours; three swords on one line; the sitter, the rider and the
    // ridden horse in their sentences.
    const std::string look = command(*alex, "look");
    const std::string look_plain = plain(look);
    EXPECT_NE(look.find(utf8(ansi(std::string("{W") + ALTAR_NAME + "{x\r\n{w" + ALTAR_DESCRIPTION +
                                  "{x\r\n{C[Выходы: north east]{x\r\n"))),
              std::string::npos)
        << visible(look);
    EXPECT_NE(look.find(utf8(ansi(std::string("{D(3)  {w {w") + SWORD_LINE + "\r\n"))), std::string::npos)
        << visible(look);
    EXPECT_EQ(occurrences(look_plain, utf8(SWORD_LINE)), 1u) << visible(look);
    EXPECT_NE(look.find(utf8(ansi(std::string("{D     {w {w") + CHEST_LINE + "\r\n"))), std::string::npos)
        << visible(look);
    EXPECT_NE(look.find(utf8(ansi(std::string("{D     {w {w") + CHAIR_LINE + "\r\n"))), std::string::npos)
        << visible(look);
    EXPECT_NE(look_plain.find(utf8("\nБорис сидит тут.\r\n")), std::string::npos) << visible(look);
    EXPECT_NE(look_plain.find(utf8("\nГлеб верхом на лошади тут.\r\n")), std::string::npos) << visible(look);
    // A bought mount is charmed.
    EXPECT_NE(look_plain.find(utf8("\n(Очаровано) Лошадь, на которой сидит Глеб, тут.\r\n")), std::string::npos)
        << visible(look);
    EXPECT_EQ(look_plain.find(utf8(HORSE_LINE)), std::string::npos) << visible(look);

    // Without colour the codes vanish. Without the detailed look another
    // player standing is a sentence too, and a ridden horse is not shown.
    const std::string seen_by_boris = command(*boris, "look");
    EXPECT_NE(seen_by_boris.find(utf8(std::string(ALTAR_NAME) + "\r\n" + ALTAR_DESCRIPTION +
                                      "\r\n[Выходы: north east]\r\n")),
              std::string::npos)
        << visible(seen_by_boris);
    EXPECT_NE(seen_by_boris.find(utf8(std::string("\n(3)   ") + SWORD_LINE + "\r\n")), std::string::npos)
        << visible(seen_by_boris);
    EXPECT_EQ(seen_by_boris.find('\x1b'), std::string::npos) << visible(seen_by_boris);
    EXPECT_NE(seen_by_boris.find(utf8("\nАлекс тут.\r\n")), std::string::npos) << visible(seen_by_boris);
    EXPECT_NE(seen_by_boris.find(utf8("\nГлеб верхом на лошади тут.\r\n")), std::string::npos)
        << visible(seen_by_boris);
    EXPECT_EQ(seen_by_boris.find(utf8("Лошадь")), std::string::npos) << visible(seen_by_boris);

    // East has a description: it alone, no room name behind it.
    const std::string east = command(*alex, "look e");
    EXPECT_NE(east.find(utf8(std::string(EAST_DESCRIPTION) + "\r\n")), std::string::npos) << visible(east);
    EXPECT_EQ(east.find(utf8(STABLE_NAME)), std::string::npos) << visible(east);

    const std::string chest = command(*alex, "look in chest");
    EXPECT_NE(chest.find(utf8(ansi("Содержимое:\r\n{D     {w {wкольцо\r\n"))), std::string::npos)
        << visible(chest);

    // "-door" is a whole-word option, typed with or without its mark.
    for (const char* typed : {"look door", "look -door"}) {
        const std::string doors = command(*alex, typed);
        EXPECT_NE(doors.find(utf8("Чтобы смотреть на двери, используйте команды " +
                                  ansi("{Wсмотреть север{x, {Wсмотреть восток{x, "))),
                  std::string::npos)
            << typed << "\n" << visible(doors);
        EXPECT_NE(doors.find(utf8(" или сокращённо: ")), std::string::npos) << typed << "\n" << visible(doors);
    }

    // Examining a character tells its size before anything else.
    for (const auto& [target, size] : {std::pair<const char*, const char*>{"boris", "Среднего размера.\n"},
                                       std::pair<const char*, const char*>{"horse", "Большого размера.\n"}}) {
        const std::string text = without_leading_blank_lines(plain(command(*alex, std::string("examine ") + target)));
        EXPECT_EQ(text.rfind(utf8(size), 0), 0u) << target << ":\n" << visible(text);
    }

    // A human warrior of level 1 with a two-handed sword and nothing else:
    // no tail, no second weapon, and no shield without the hard hand; empty
    // slots say so.
    std::string rows = "Ты используешь:\r\n";
    for (const char* row : {"< кружится  >", "< {Mосвещение{x >", "__ одежда ___", "< голова    >", "< шея       >",
                            "< шея       >", "< накидка   >", "< плечи     >", "< тело      >", "< руки      >",
                            "< запястье  >", "< запястье  >", "< палец     >", "< палец     >", "< пояс      >",
                            "< бёдра     >", "< обувь     >", "__ в руках __", "< держит    >"})
        rows += row[0] == '_' ? std::string("{x ") + row + "{x\r\n"
                              : std::string("{x ") + row + " {D(== Ничего ==){x{x\r\n";
    rows += "{x < оружие    > {wдвуручный меч{x\r\n";
    const std::string equipment = command(*alex, "equipment");
    EXPECT_NE(equipment.find(utf8(ansi(rows))), std::string::npos) << visible(equipment);

    // The positions and the sword the test relied on were kept all along.
    alex->say("quit");
    alex->expect_closed();
    EXPECT_NE(read_file(player_file(ALEX.name)).find("\nWear 16\n"), std::string::npos);
    boris->say("quit");
    boris->expect_closed();
    EXPECT_NE(read_file(player_file(BORIS.name)).find("\nPos  6\n"), std::string::npos);
    gleb->say("quit");
    gleb->expect_closed();
    EXPECT_NE(read_file(player_file(GLEB.name)).find("\nRiding\n"), std::string::npos);
}

} // namespace
