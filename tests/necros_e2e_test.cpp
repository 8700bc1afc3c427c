// Undead servants with the real program on the shipped world, over TCP: a
// necromancer comes back with the skeleton and the ghoul his file keeps by
// the altar, lists them, tells the ghoul to assist him and sees the mode
// turn on, is told by the skeleton that killing is beyond it, and reads the
// ghoul's status; a necromancer without servants calls them all, nobody
// hears and the thought holds him up; a newcomer is no necromancer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "flags.h"
#include "mem.h"

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter NEC_MASTER{"Kirill", "Кирилл", "Secr3t", "", "mage"};
const NewCharacter NEC_LONER{"Lev", "Лев", "Secr3t", "", "mage"};

// A skeleton (rank 0) under the prototype's own short description, and a
// ghoul (rank 3) raised from a gravedigger, whose description is longer
// than the list's column and coloured; the ghoul reports but does not
// assist yet. Both obey and stand by the altar, where the master appears.
const char* const NEC_SERVANTS = "#PET\nVnum 45\nUndead 0\nU_N Хруст~\nU_F 3\n"
                                 "HMV  200 200 50 50 100 100\nHMVP 200 50 100\nRoom 3054\nEnd\n\n"
                                 "#PET\nVnum 46\nShD  гуль-могильщик {Rсо старого погоста{x~\n"
                                 "Undead 3\nU_N Грыз~\nU_F 19\n"
                                 "HMV  300 300 80 80 100 100\nHMVP 300 80 100\nRoom 3054\nEnd\n\n";

// One line of the list, as the player reads it without colours.
std::string servant_line(const char* name, const char* kind, const char* looks, const char* modes, int rank)
{
    char line[256];
    snprintf(line, sizeof line, "%-12s %-10s(%-20s) [%s] %3d%%hp %3d%%mana %6s %2d/%-2d\r\n", name, kind, looks,
             modes, 100, 100, "stand", 0, rank + 1);
    return utf8(line);
}

class NecromancerOverTcp : public WorldOverTcp {
protected:
    // The list up to the prompt's movement points: its own lines hold "hp"
    // too.
    static std::string read_list(TcpDialogue& d, const std::string& line)
    {
        d.drain(200);
        d.say(line);
        return d.expect("mv");
    }

    // The answer holds the line, colours taken out.
    static void expect_line(const std::string& said, const std::string& line)
    {
        EXPECT_NE(plain(said).find(line), std::string::npos) << line << "not in\n" << visible(said);
    }
};

TEST_F(NecromancerOverTcp, ServantsAreListedObeyRefuseBeyondTheirRankAndShowTheirStatus)
{
    ASSERT_NO_FATAL_FAILURE(make_necromancer_player(NEC_MASTER));
    ASSERT_NO_FATAL_FAILURE(add_block(NEC_MASTER.name, NEC_SERVANTS));
    // Idle servants sneak and hide now and then: the master sees the hidden.
    char bits[FLAG_LETTERS_SIZE];
    flag_letters(bits, AFF_DETECT_HIDDEN);
    ASSERT_NO_FATAL_FAILURE(
        add_line_before(NEC_MASTER.name, "Room", std::string("Affect 0 4000 10 2000 0 ") + bits + " 'detect hidden'"));
    auto kirill = come_back(NEC_MASTER);

    // Newest first: the ghoul was read last. Its description is cut at 20
    // letters, the colour code not counted.
    const std::string ghoul = servant_line("Грыз", "ghoul", "гуль-могильщик со ст", "aFewpRsg", 3);
    const std::string skeleton = servant_line("Хруст", "skeleton", "скелет", "aFewprsg", 0);
    const std::string listed = plain(read_list(*kirill, "undead"));
    EXPECT_NE(listed.find(ghoul + skeleton), std::string::npos) << ghoul << skeleton << "not in\n" << visible(listed);

    expect_line(command(*kirill, "ntell Грыз assist -on"),
                utf8("Гуль-могильщик со старого погоста говорит тебе 'Да, Мастер, я буду нападать на твоих врагов.'"));
    expect_line(read_list(*kirill, "мертвые"), servant_line("Грыз", "ghoul", "гуль-могильщик со ст", "AFewpRsg", 3));

    // Killing needs rank 3; the skeleton's own name finds it.
    expect_line(command(*kirill, "ntell хруст kill Lev"),
                utf8("Скелет говорит тебе 'Простите, Мастер, я слишком глуп для этого.'"));
    expect_line(read_list(*kirill, "undead"), skeleton);

    // The ghoul's page: what a rank-4 servant has, nothing of higher
    // ranks, and the orders it may be given while its queue is empty.
    const std::string status = plain(command(*kirill, "ntell Грыз status"));
    for (const char* line : {"Параметры неупокоенного:\r\n", "Ранг: 4 (ghoul)\r\n", "Имя:  Грыз\r\n",
                             "Следует за хозяином: Да.\r\n", "Пытается скрыться:   Нет.\r\n",
                             "Помогает в бою:      Да.\r\n", "Пассивный режим:     Выкл.\r\n",
                             "Режим спецатаки:     Выкл.\r\n", "Заклинания мага:     Нет.\r\n",
                             "Заклинания жреца:    Нет.\r\n", "Приказов нет. Возможные приказы для данного ранга:"})
        EXPECT_NE(status.find(utf8(line)), std::string::npos) << utf8(line) << "not in\n" << visible(status);
    for (const char* line : {"Режим заклинаний", "Осторожность", "Подбор вещей", "слепить", "dirt", "говорит тебе"})
        EXPECT_EQ(status.find(utf8(line)), std::string::npos) << utf8(line) << " in\n" << visible(status);
}

TEST_F(NecromancerOverTcp, NobodyHearsALonelyNecromancerAndOthersAreNoNecromancers)
{
    ASSERT_NO_FATAL_FAILURE(make_necromancer_player(NEC_LONER));
    ASSERT_NO_FATAL_FAILURE(make(BORIS));
    auto lev = come_back(NEC_LONER);
    auto boris = come_back(BORIS);

    expect_said(command(*boris, "undead"), "Ты - не некромант.");
    expect_said(command(*lev, "undead"), "У тебя нет ни одного Неупокоенного.");

    // The call to all holds him 12 pulses (3 s): his next command is
    // answered no sooner.
    lev->drain(200);
    lev->say("ntell all report");
    lev->expect("Никто не услышал твой мысленный голос.");
    const auto heard = std::chrono::steady_clock::now();
    lev->expect(GAME_PROMPT);
    lev->say("time");
    lev->expect(GAME_PROMPT);
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - heard).count();
    EXPECT_GE(waited, 2500) << "ms";
}

} // namespace
