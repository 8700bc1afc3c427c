// Riding and repairs with the real program on the shipped world, over TCP:
// a player saddles his own horse in the stable yard but not in the stable,
// another may not take it, and the smith behind the laboratory mends a worn
// jacket for money.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const char* const RRE_STABLE = "3055";
const char* const RRE_SMITHY = "3210";

class RidingRepairOverTcp : public WorldOverTcp {
protected:
    // A player without colours, rested, standing in the room.
    void rre_prepare(const NewCharacter& c, const char* room)
    {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMV ", " 400 400 100 100 100 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMVP", "400 100 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", room));
    }

    // The skill taken out of the saved character: he goes to the smith.
    void rre_forget(const std::string& name, const std::string& skill)
    {
        std::istringstream in(read_file(player_file(name)));
        std::string kept;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Sk ", 0) != 0 || line.find("'" + skill + "'") == std::string::npos)
                kept += line + "\n";
        write_file(player_file(name), kept);
    }

    void rre_purse(const std::string& name, const char* gold, const char* silver)
    {
        ASSERT_NO_FATAL_FAILURE(set_line(name, "Gold", gold));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "Silv", silver));
    }

    static void rre_quit(TcpDialogue& d)
    {
        d.say("quit");
        d.expect_closed();
    }
};

TEST_F(RidingRepairOverTcp, AHorseIsSaddledOutsideByItsOwnerOnly)
{
    ASSERT_NO_FATAL_FAILURE(rre_prepare(GLEB, RRE_STABLE));
    ASSERT_NO_FATAL_FAILURE(rre_prepare(BORIS, RRE_STABLE));
    // Riding opens at level 15 for every class.
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Levl", "15"));
    ASSERT_NO_FATAL_FAILURE(know_at_best(GLEB.name, "riding"));
    ASSERT_NO_FATAL_FAILURE(add_block(GLEB.name, "#PET\nVnum 3000\nRoom 3055\nEnd\n\n"));
    auto boris = come_back(BORIS);
    auto gleb = come_back(GLEB);

    // A medium rider has no room to mount under the stable's roof.
    expect_said(command(*gleb, "mount"), "Здесь мало места, чтобы оседлать кого-либо.");
    expect_said(command(*boris, "mount лошадь"), "Ты - не хозяин лошади.");

    // The horse follows its owner out into the yard, and Boris comes to see.
    gleb->say("east");
    gleb->expect("Задний двор конюшни");
    boris->say("east");
    boris->expect("Задний двор конюшни");
    boris->drain(300);
    gleb->drain(300);
    expect_said(command(*gleb, "mount"), "Ты садишься верхом на лошадь.");
    boris->expect("Глеб садится верхом на лошадь.");
    expect_said(command(*boris, "mount лошадь"), "Ты - не хозяин лошади.");
    expect_said(command(*gleb, "mount лошадь"), "Ты и так уже верхом.");
    expect_said(command(*gleb, "dismount"), "Ты спешиваешься.");
    boris->expect("Глеб спешивается.");
    expect_said(command(*gleb, "dismount"), "Ты и так ни на ком не едешь.");
}

TEST_F(RidingRepairOverTcp, TheSmithMendsAWornJacketForMoney)
{
    ASSERT_NO_FATAL_FAILURE(rre_prepare(GLEB, RRE_SMITHY));
    ASSERT_NO_FATAL_FAILURE(rre_forget(GLEB.name, "repair"));
    ASSERT_NO_FATAL_FAILURE(rre_purse(GLEB.name, "0", "50"));
    ASSERT_NO_FATAL_FAILURE(
        add_block(GLEB.name, "#O\nVnum 3021\nCondition 50\nEnd\n\n#O\nVnum 3022\nCondition 70\nEnd\n\n"));
    {
        auto gleb = come_back(GLEB);
        // ((100 - 50) x 20 / 100 + 1 x 10) / 100 rounds to nothing: the least
        // price is one gold.
        expect_said(command(*gleb, "repair value куртка"),
                    "Кузнец произносит 'Я могу отремонтировать кожаную куртку, но это будет стоить 1 золотую монету.'");
        expect_said(command(*gleb, "repair стоимость шлем"),
                    "Я могу отремонтировать железный шлем, но это будет стоить 1 золотую монету.");
        expect_said(command(*gleb, "repair куртка"), "У тебя не хватает 50 серебряных монет чтобы оплатить мои услуги.");
        rre_quit(*gleb);
    }
    ASSERT_NO_FATAL_FAILURE(rre_purse(GLEB.name, "3", "0"));
    auto gleb = come_back(GLEB);
    expect_said(command(*gleb, "repair куртка"), "Кузнец берёт кожаную куртку, ремонтирует и возвращает тебе.");
    expect_said(command(*gleb, "worth"), "У тебя 2 золотые монеты,");
    expect_said(command(*gleb, "repair куртка"), "Но ведь кожаная куртка в отличном состоянии!");

    gleb->say("west");
    gleb->expect("Лаборатория");
    gleb->drain(300);
    expect_said(command(*gleb, "repair шлем"), "Здесь это некому ремонтировать.");
}

} // namespace
