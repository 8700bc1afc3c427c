// A rated duel with the real program on the shipped world, over TCP: an
// immortal starts a rating round, a Hunter challenges a Wanderer, they fight
// in a copy of the arena and come back as they went, and the round's table
// and rating.xml record the duel.
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace arena_e2e {

constexpr int ARENA_E2E_FIGHT_MS = 120000;

// The way from each room of the arena to the ring, by the room's name.
struct WayToRing {
    const char* room;
    const char* step; // empty: already there
};
const WayToRing ways_to_ring[] = {
    {"Арена: ворота", "north"},
    {"Арена: северный край круга", "south"},
    {"Арена: восточный барьер", "west"},
    {"Арена: западный барьер", "east"},
    {"Арена: южный край круга", ""},
};

class ArenaOverTcp : public WorldOverTcp {
protected:
    // A clan member of PK status 2 without colours in the square, his hit
    // points at the given share of the maximum.
    void make_duellist(const NewCharacter& c, const std::string& clan, int hit, int max_hit)
    {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Levl", "10\nClan " + clan + "~\nClanS 1"));
        ASSERT_NO_FATAL_FAILURE(
            set_line(c.name, "HMV ", " " + std::to_string(hit) + " " + std::to_string(max_hit) + " 100 100 100 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMVP", std::to_string(max_hit) + " 100 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", SQUARE));
        ASSERT_NO_FATAL_FAILURE(add_line_before(c.name, "Room", "PKGroup 2"));
        // Left a moment ago: a killer coming back so soon does not wait in
        // the waiting room.
        const std::string now = std::to_string(std::time(nullptr));
        if (read_file(player_file(c.name)).find("\nLogLO ") == std::string::npos)
            ASSERT_NO_FATAL_FAILURE(add_line_before(c.name, "Room", "LogLO " + now));
        else
            ASSERT_NO_FATAL_FAILURE(set_line(c.name, "LogLO", now));
    }

    // Walks the fighter to the ring of his copy of the arena.
    void go_to_ring(TcpDialogue& d)
    {
        const std::string here = plain(command(d, "look"));
        for (const WayToRing& way : ways_to_ring)
            if (here.find(utf8(way.room)) != std::string::npos) {
                if (*way.step)
                    command(d, way.step);
                return;
            }
        ADD_FAILURE() << "not in the arena:\n" << here;
    }

    // Current and maximum hit points of the saved player.
    std::pair<long, long> saved_hit_points(const std::string& name)
    {
        const std::string text = read_file(player_file(name));
        const size_t start = text.find("\nHMV ");
        std::istringstream line(text.substr(start + 5));
        long hit = 0;
        long max_hit = 0;
        line >> hit >> max_hit;
        return {hit, max_hit};
    }
};

TEST_F(ArenaOverTcp, ARatedDuelFromChallengeToTheRoundTable)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(ALEX.name, "Act ", 'T', false));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(ALEX.name, "Act ", 'Q', true));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Levl", "110"));
    ASSERT_NO_FATAL_FAILURE(make_duellist(BORIS, "Hunters", 400, 400));
    ASSERT_NO_FATAL_FAILURE(make_duellist(VERA, "Wanderers", 6, 12));

    auto alex = come_back(ALEX);
    alex->answer("round create", "Создан раунд с номером 1.");
    alex->answer("round set created name Осень", "Название раунда установлено в Осень.");
    // Starting says nothing: the round is there in the history.
    alex->say("round start");
    alex->answer("round history 1", "Идёт раунд номер 1: Осень");

    auto boris = come_back(BORIS);
    auto vera = come_back(VERA);
    command(*vera, "save");
    const auto [hit_before, max_before] = saved_hit_points(VERA.name);
    boris->answer("challenge send vera", "Ты вызываешь Веру на поединок!");
    vera->expect("Борис вызывает тебя на поединок!");
    expect_said(command(*boris, "challenge list"), "Всего 0.");

    vera->answer("challenge accept boris", "Ты принимаешь вызов Бориса.");
    boris->expect("Вера принимает твой вызов.");
    alex->expect("[ДУЭЛИ]: Начинается дуэль между Верой и Борисом.");
    vera->expect("Арена: ");
    boris->expect("Арена: ");

    const std::string list = command(*vera, "challenge list");
    EXPECT_TRUE(line_has(list, {"Борис", "10", "100%hp"})) << visible(list);
    EXPECT_TRUE(line_has(list, {"Вера", "10", "%hp"})) << visible(list);
    expect_said(list, "Всего 1.");

    go_to_ring(*boris);
    go_to_ring(*vera);
    boris->answer("kill vera", "Ты атакуешь Веру!");
    boris->expect("Поединок завершён, ты выиграл!", ARENA_E2E_FIGHT_MS);
    vera->expect("Ты проиграл.");
    alex->expect("[ДУЭЛИ]: Дуэль между Борисом и Верой завершена. Победил Борис.");

    expect_said(command(*boris, "look"), SQUARE_NAME);
    expect_said(command(*vera, "look"), SQUARE_NAME);
    command(*vera, "save");
    const auto [hit, max_hit] = saved_hit_points(VERA.name);
    // Her share comes back truncated; a tick may have healed her since.
    const long before = hit_before * 100 / max_before;
    EXPECT_GE(hit * 100 / max_hit, before) << hit << " of " << max_hit;
    EXPECT_LE(hit * 100 / max_hit, before + 5) << hit << " of " << max_hit;

    const std::string table = command(*alex, "round history 1");
    EXPECT_TRUE(line_has(table, {"Охотники", "10", "1/0"})) << visible(table);
    EXPECT_TRUE(line_has(table, {"Странники", "0", "0/1"})) << visible(table);
    const std::string file = read_file(server_.directory() / "data" / "rating.xml");
    EXPECT_NE(file.find("<num>1</num>"), std::string::npos) << file;
    EXPECT_NE(file.find("<duel lose=\"0\">1</duel>"), std::string::npos) << file;
}

} // namespace arena_e2e
