// Deleting and restoring a character with the real program on the shipped
// world, over TCP: the two steps of delete with the account's password (a
// wrong one makes the next command wait), the immortals' notices, the
// restore at a price in quest points, and the save command's words.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace act_comm_e2e {

namespace fs = std::filesystem;

const NewCharacter DE_PLAYER{"Miron", "Мирон", "Secr3t", ""};
const NewCharacter DE_IMMORTAL{"Gleb", "Глеб", "Imm0rtal", ""};

class DeleteOverTcp : public WorldOverTcp {
protected:
    // Whether any file of the run directory holds the text.
    bool run_directory_holds(const std::string& text) const
    {
        for (const auto& entry : fs::recursive_directory_iterator(server_.directory()))
            if (entry.is_regular_file() && read_file(entry.path()).find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(DeleteOverTcp, APlayerDeletesHimselfAndAnImmortalRestoresHim)
{
    ASSERT_NO_FATAL_FAILURE(make(DE_PLAYER));
    ASSERT_NO_FATAL_FAILURE(set_line(DE_PLAYER.name, "Levl", "20"));
    ASSERT_NO_FATAL_FAILURE(add_line_before(DE_PLAYER.name, "Incr", "QuestPnts 5000"));
    ASSERT_NO_FATAL_FAILURE(make_pathfinder_immortal(DE_IMMORTAL));
    const long long quest_points = saved_number(DE_PLAYER.name, "QuestPnts");
    const long long lives = saved_number(DE_PLAYER.name, "Incr");

    auto gleb = come_back(DE_IMMORTAL);
    expect_said(command(*gleb, "wiznet on"), "Welcome to Wiznet!");
    auto miron = come_back(DE_PLAYER);

    expect_said(command(*miron, "delete"), "Введите delete <Ваш пароль>");
    miron->say("delete wrongpass");
    expect_said(miron->expect("Ждём 10 секунд."), "Неправильный пароль.  Ждём 10 секунд.");
    // The next command waits its 40 pulses: nothing in the first seconds.
    miron->say("delete " + DE_PLAYER.password);
    EXPECT_FALSE(plain_holds(miron->drain(3000), "Введи просто delete"));
    std::string said = miron->expect(GAME_PROMPT, 20000);
    expect_said(said, "Введи просто delete (без аргументов) для подтверждения удаления.");
    expect_said(said, "ВНИМАНИЕ: это необратимая команда. Прочитай help undelete.");
    expect_said(said, "Введение команды delete с аргументом есть отмена попытки самоуничтожения.");
    expect_said(gleb->expect("уничтожить свой персонаж."), "Мирон намеревается уничтожить свой персонаж.");

    expect_said(command(*miron, "delete anything"), "Состояние самоуничтожения отменено.");
    expect_said(command(*miron, "delete " + DE_PLAYER.password), "Введи просто delete (без аргументов)");
    miron->say("delete");
    miron->expect_closed();
    // The connection closes while the deletion is still going on; the
    // notice reaches the immortal once the whole command has run.
    expect_said(gleb->expect("удалён."), "Персонаж Мирон удалён.");
    EXPECT_FALSE(fs::exists(player_file(DE_PLAYER.name)));
    EXPECT_TRUE(fs::exists(server_.directory() / "deleted" / DE_PLAYER.name));

    expect_said(command(*gleb, "undelete Miron Miron"), "Персонаж успешно восстановлен.");
    EXPECT_FALSE(fs::exists(server_.directory() / "deleted" / DE_PLAYER.name));
    miron = come_back(DE_PLAYER);
    expect_said(command(*miron, "save"), "Сохранение...");
    EXPECT_EQ(saved_number(DE_PLAYER.name, "QuestPnts"), quest_points - 1000 * lives);

    expect_said(command(*gleb, "save -all"), "Все игроки сохранены.");
    const fs::path area = server_.directory() / "area" / "midgaard.are";
    const auto written = fs::last_write_time(area);
    expect_said(command(*gleb, "save area"), "Зона сохранена.");
    EXPECT_GT(fs::last_write_time(area), written);
    const std::string rewritten = read_file(area);
    EXPECT_EQ(rewritten.rfind("#AREAQEV", 0), 0u);
    EXPECT_NE(rewritten.find("#END"), std::string::npos) << "written to its end";

    // The password went nowhere as typed: no log, no notice, no file.
    EXPECT_FALSE(run_directory_holds(DE_PLAYER.password));
    EXPECT_FALSE(run_directory_holds("wrongpass"));
    EXPECT_EQ(server_.console().find(DE_PLAYER.password), std::string::npos);
}

} // namespace act_comm_e2e
