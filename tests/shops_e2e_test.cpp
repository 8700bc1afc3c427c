// The market row north of the birch grove with the real program, over TCP:
// the shop's list, buying, selling and valuing; the pet shop; the money
// changer and the banker with an account kept over a new login; and
// sacrifice, steal, lore and knowledge as a new player meets them.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace {

// The room numbers are text because se2e_prepare hands them to set_line unchanged, as the value of
// the character's "Room" line.
const char* const SE2E_SHOP = "4001";
const char* const SE2E_BANK = "4002";
const char* const SE2E_PETS = "4003";
const char* const SE2E_SQUARE = "3056";
const char* const SE2E_ROW = "4000";

// Each test follows one order: se2e_prepare sets up the characters, any further lines and objects
// are edited, and only then does come_back open the dialogues. Room, purse and level are thus
// fixed before the first command is sent.
class ShopsOverTcp : public WorldOverTcp {
protected:
    // A player without colours, rested, standing in the room with the purse.
    void se2e_prepare(const NewCharacter& c, const char* room, const char* gold, const char* silver)
    {
        // A fatal failure inside a helper only returns from that helper. The macro makes it end
        // this function too, and the tests wrap se2e_prepare the same way, so no dialogue starts
        // on a half-prepared character.
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
        // The keys are four characters long. The blank after HMV pads it, and keeps it apart from
        // HMVP on the next line.
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMV ", " 400 400 100 100 100 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMVP", "400 100 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", room));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Gold", gold));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Silv", silver));
    }

    // Waits until the connection is closed, so that a later login of the same character does not
    // overlap the session being left.
    static void se2e_quit(TcpDialogue& d)
    {
        d.say("quit");
        d.expect_closed();
    }
};

// Gleb trades and Boris watches. The purse starts at 10 gold, which is 1000 silver, and the sums
// below are traced from that.
TEST_F(ShopsOverTcp, TheShopListsSellsAndBuys)
{
    ASSERT_NO_FATAL_FAILURE(se2e_prepare(GLEB, SE2E_SHOP, "10", "0"));
    ASSERT_NO_FATAL_FAILURE(se2e_prepare(BORIS, SE2E_SHOP, "0", "0"));
    // Gleb's objects are removed and a single one is added before he logs in, so the sell commands
    // below choose from a known set.
    ASSERT_NO_FATAL_FAILURE(drop_objects(GLEB.name));
    ASSERT_NO_FATAL_FAILURE(add_block(GLEB.name, "#O\nVnum 3028\nEnd\n\n"));
    auto boris = come_back(BORIS);
    auto gleb = come_back(GLEB);
    // Clears what Boris received while both were entering, so the later expect concerns the list
    // command.
    boris->drain(300);

    const std::string list = command(*gleb, "list");
    expect_said(list, "[N   Ур.   Цена  Количество ] Предмет");
    expect_said(list, "не огранич.] фонарь");
    expect_said(list, "  3 штуки ] смоляной факел");
    expect_said(list, "  3 штуки ] буханка хлеба");
    expect_said(list, "  5 штук ] изюм");
    expect_said(list, "вес:   5.0 ] гвозди");
    boris->expect("Глеб просит у лавочника список товаров.");
    expect_said(command(*gleb, "list нечто"), "Лавочник говорит тебе 'Среди моих товаров нет такого.'");

    // 100 silver at 120%.
    expect_said(command(*gleb, "buy фонарь"), "Ты покупаешь фонарь за 1 золотую и 20 серебряных монет.");
    // Two torches for 24 silver make 12 each. Two of the three in stock are now gone, which is why
    // asking for three more is refused.
    expect_said(command(*gleb, "buy 2*факел"), "Ты покупаешь смоляной факел (2 штуки) за 24 серебряные монеты.");
    expect_said(command(*gleb, "buy 3*факел"), "У меня нет так много на складе.");
    // 1000 - 120 - 24 = 856 silver, or 8 gold and 56 silver. The refused purchase has therefore
    // cost nothing.
    expect_said(command(*gleb, "worth"), "У тебя 8 золотых и 56 серебряных монет");

    // The offer and the sale that follows must name the same 5 silver.
    expect_said(command(*gleb, "value факел"), "Лавочник говорит тебе 'Я дал бы тебе 5 серебряных монет за смоляной факел'.");
    expect_said(command(*gleb, "sell факел"), "Ты продаёшь смоляной факел за 5 серебряных монет.");
    expect_said(command(*gleb, "sell кинжал"), "Лавочник не покупает такие предметы.");

    // Both kinds of coin are dropped to empty the purse. The lantern is in unlimited supply, so
    // money is the one thing lacking.
    command(*gleb, "drop all*gold");
    command(*gleb, "drop all*silver");
    expect_said(command(*gleb, "buy фонарь"), "У тебя не хватает денег.");
}

// Covers the horse's whole way from the list to the buyer and back to the shop, with Boris as the
// onlooker.
TEST_F(ShopsOverTcp, APetIsBoughtWithItsCollarAndSoldBack)
{
    ASSERT_NO_FATAL_FAILURE(se2e_prepare(GLEB, SE2E_PETS, "10", "0"));
    // The horse is of the second level, and so is its buyer.
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Levl", "2"));
    ASSERT_NO_FATAL_FAILURE(se2e_prepare(BORIS, SE2E_PETS, "0", "0"));
    auto boris = come_back(BORIS);
    auto gleb = come_back(GLEB);
    boris->drain(300);

    const std::string list = command(*gleb, "list");
    expect_said(list, "[N   Ур.     Цена ] Имя");
    // 10 x 2 x 2 x 10 for a riding animal; 10 x 1 x 1 for the dog.
    expect_said(list, "     4.00 ] лошадь");
    // Prices are shown in gold with two decimals: 10 silver is 0.10, and the horse's 400 silver is
    // 4.00.
    expect_said(list, "     0.10 ] собака");

    expect_said(command(*gleb, "buy лошадь"), "Ты покупаешь лошадь за 4 золотые монеты.");
    boris->expect("Глеб приобретает себе питомца, лошадь.");
    // The collar carries the Latin form of the name, while the message to Boris uses the Russian
    // one.
    expect_said(command(*gleb, "look лошадь"), "Hадпись на ошейнике гласит 'Я принадлежу Gleb'.");
    // Gleb still has 6 gold and the dog costs 0.10, so the refusal comes from the pet he already
    // owns.
    expect_said(command(*gleb, "buy собака"), "У тебя уже есть питомец.");
    // 50 x 2 x 2 for a riding animal.
    expect_said(command(*gleb, "sell лошадь"), "Ты продаёшь лошадь за 2 золотые монеты.");
    // The sold horse must be gone from the room as well as from its owner.
    EXPECT_FALSE(plain_holds(command(*gleb, "look"), "Смирная лошадь жуёт овёс."));
}

TEST_F(ShopsOverTcp, TheChangerAndTheBanker)
{
    // The changer's sums start from 300 silver; the account is fed from the 200 gold.
    ASSERT_NO_FATAL_FAILURE(se2e_prepare(GLEB, SE2E_BANK, "200", "300"));
    {
        auto gleb = come_back(GLEB);
        expect_said(command(*gleb, "give 104*silver меняла"),
                    "Прошу прощения, но для обмена нужно хотя бы 105 серебряных монет или одна золотая.");
        // The purse is read again to show that the refused 104 silver stayed with the giver.
        expect_said(command(*gleb, "worth"), "У тебя 200 золотых и 300 серебряных монет");
        const std::string changed = command(*gleb, "give 105*silver меняла");
        expect_said(changed, "За 105 серебряных монет я даю 1 золотую монету.");
        expect_said(changed, "5 серебряных монет взято за услуги. Спасибо.");
        // 300 - 105 = 195 silver, and one gold more than before.
        expect_said(command(*gleb, "worth"), "У тебя 201 золотая и 195 серебряных монет");

        expect_said(command(*gleb, "account"), "Неправильный формат. См. справка счетбанк.");
        expect_said(command(*gleb, "account info"), "У Вас на счету 0 золотых монет.");
        // Gleb has 195 silver at this point, so it is the kind of coin that is refused, not the
        // amount.
        expect_said(command(*gleb, "account put 5 silver"), "Извините, но на счёт можно класть только золото.");
        expect_said(command(*gleb, "account get 123456789"),
                    "Это шутка такая? Я сообщу в вышестоящие инстанции о Ваших неблаговидных намерениях.");
        expect_said(command(*gleb, "account put 100"),
                    "Вы добавляете на свой счёт 100 золотых монет. Всего на счету теперь 100 золотых монет.");
        expect_said(command(*gleb, "account get 50"),
                    "Вы сняли 50 золотых монет со своего счёта, остаток на счету: 50.");
        // The room to the east is outside the bank, and the account command must refuse there
        // although Gleb has gold to put in.
        gleb->say("east");
        gleb->expect("Торговый ряд");
        gleb->drain(300);
        expect_said(command(*gleb, "account put 10"), "Для этого тебе необходимо придти в банк.");
        // The session is closed before the block ends, and the login below must find the 50 gold
        // left by 100 put in and 50 taken out.
        se2e_quit(*gleb);
    }
    auto gleb = come_back(GLEB);
    expect_said(command(*gleb, "account info"), "У Вас на счету 50 золотых монет.");
}

TEST_F(ShopsOverTcp, SacrificeStealLoreAndKnowledgeOfANewPlayer)
{
    // Boris shares the square so that the steal command below can name a victim who is present.
    ASSERT_NO_FATAL_FAILURE(se2e_prepare(GLEB, SE2E_SQUARE, "0", "0"));
    ASSERT_NO_FATAL_FAILURE(se2e_prepare(BORIS, SE2E_SQUARE, "0", "0"));
    // An apple core of his own, since the janitor sweeps the square's.
    ASSERT_NO_FATAL_FAILURE(add_block(GLEB.name, "#O\nVnum 3027\nEnd\n\n"));
    auto boris = come_back(BORIS);
    auto gleb = come_back(GLEB);

    expect_said(command(*gleb, "sacrifice"), "Боги благодарят тебя за пожертвование и, возможно, примут его позже.");
    // Sacrifice looks for the object in the room, so the core has to be dropped first. The second
    // sacrifice shows that the first one removed it.
    command(*gleb, "drop core");
    expect_said(command(*gleb, "sacrifice core"), "Ты приносишь огрызок яблока в жертву Богам.");
    expect_said(command(*gleb, "sacrifice core"), "В комнате нет ничего похожего.");

    expect_said(command(*gleb, "steal меч"), "Украсть что, у кого?");
    // With object and victim both named, the answer is about the skill, which a new player lacks.
    expect_said(command(*gleb, "steal меч boris"), "Украсть? А как это делать?");
    expect_said(command(*gleb, "lore меч"), "Ты ничего не знаешь об этом умении.");

    const std::string known = command(*gleb, "knowledge");
    expect_said(known, "|   Особые знания заклинаний и умений   |___|");
    expect_said(known, "|     Всего:  0 заклинаний и умений.    |");
}

TEST_F(ShopsOverTcp, LoreRecallsAnObjectKind)
{
    // Warriors learn lore at the twentieth level.
    ASSERT_NO_FATAL_FAILURE(se2e_prepare(GLEB, SE2E_ROW, "0", "0"));
    // Level and skill are both set before the login, so lore gets past the refusal a new player
    // meets.
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Levl", "20"));
    ASSERT_NO_FATAL_FAILURE(drop_objects(GLEB.name));
    ASSERT_NO_FATAL_FAILURE(know_at_best(GLEB.name, "lore"));
    auto gleb = come_back(GLEB);
    // Two letters are too little to search by, which is answered differently from a longer name
    // that matches nothing.
    expect_said(command(*gleb, "lore ме"), "Недостаточно конкретное указание предмета.");
    expect_said(command(*gleb, "lore нечтотакое"), "Ты ничего не знаешь о предмете с таким названием.");
}

} // namespace
