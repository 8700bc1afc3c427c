// Card tables: scoring hands, the best player, the casino's cut, every
// refusal of the sub-commands, and whole hands with forced draws.
#include "act_cards.h"

#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "mudstate.h"
#include "random.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

bool cards_holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// rank 0 is a two, 12 an ace; suits 0 spades, 1 clubs, 2 diamonds, 3 hearts.
constexpr int card_of(int rank, int suit)
{
    // The deck runs from 0 to 51, and dividing by 4 gives the rank back. The queen of spades is 10
    // * 4 + 0 = 40 and the ace of hearts 12 * 4 + 3 = 51. The "set" command below takes the same
    // numbers.
    return rank * 4 + suit;
}

// evaluate_hand gets a bare pointer without a length, so the list must hold five cards. They are
// sorted first, which puts equal ranks side by side and lets the cases name their cards in any
// order.
PokerHand cards_score(std::initializer_list<int> cards)
{
    std::vector<int> hand(cards);
    std::sort(hand.begin(), hand.end());
    return evaluate_hand(hand.data());
}

TEST(CardsScoring, Categories)
{
    // Categories rise from 1 for a high card to 9 for a straight flush. The rank is the one that
    // decides: the highest card for a high card, a straight or a flush, the higher pair of two,
    // and the three equal cards of a full house.
    struct Case {
        const char* name;
        std::initializer_list<int> cards;
        int category;
        int rank;
    } cases[] = {
        {"high card", {card_of(0, 0), card_of(3, 3), card_of(5, 2), card_of(7, 1), card_of(9, 0)}, 1, 9},
        {"pair", {card_of(2, 0), card_of(2, 3), card_of(5, 2), card_of(7, 1), card_of(11, 0)}, 2, 2},
        {"two pairs", {card_of(2, 0), card_of(2, 3), card_of(7, 2), card_of(7, 1), card_of(11, 0)}, 3, 7},
        {"three cards", {card_of(6, 0), card_of(6, 3), card_of(6, 2), card_of(0, 1), card_of(11, 0)}, 4, 6},
        {"straight", {card_of(3, 0), card_of(4, 3), card_of(5, 2), card_of(6, 1), card_of(7, 0)}, 5, 7},
        {"ace-low run is no straight",
         {card_of(12, 0), card_of(0, 3), card_of(1, 2), card_of(2, 1), card_of(3, 0)},
         1,
         12},
        {"flush", {card_of(0, 3), card_of(3, 3), card_of(5, 3), card_of(7, 3), card_of(9, 3)}, 6, 9},
        {"full house", {card_of(10, 0), card_of(10, 3), card_of(10, 2), card_of(1, 1), card_of(1, 0)}, 7, 10},
        {"four cards", {card_of(5, 0), card_of(5, 3), card_of(5, 2), card_of(5, 1), card_of(11, 0)}, 8, 5},
        {"ace-high straight flush",
         {card_of(8, 3), card_of(9, 3), card_of(10, 3), card_of(11, 3), card_of(12, 3)},
         9,
         12},
        {"low straight flush", {card_of(0, 1), card_of(1, 1), card_of(2, 1), card_of(3, 1), card_of(4, 1)}, 9, 4},
    };
    for (const Case& c : cases) {
        const PokerHand hand = cards_score(c.cards);
        // The category fills the low four bits and the rank lies above them. A pair of fours, rank
        // 2, scores 2 * 16 + 2 = 34.
        EXPECT_EQ(hand.score & 0xf, c.category) << c.name;
        EXPECT_EQ(hand.score / 16, c.rank) << c.name;
    }
}

TEST(CardsScoring, Descriptions)
{
    // The whole text is compared, colour codes included, so a changed colour fails here too. Ranks
    // are shown by their card names: rank 2 reads 4, rank 7 reads 9 and rank 9 reads В. Two pairs
    // are told with the higher one first.
    struct Case {
        const char* name;
        std::initializer_list<int> cards;
        const char* text;
    } cases[] = {
        {"pair: main rank only",
         {card_of(2, 0), card_of(2, 3), card_of(5, 2), card_of(7, 1), card_of(11, 0)},
         "Лучшая комбинация: {W2{x карты номиналом [{W4{x] ({wпара{x{x)."},
        {"two pairs: the second group too",
         {card_of(2, 0), card_of(2, 3), card_of(7, 2), card_of(7, 1), card_of(11, 0)},
         "Лучшая комбинация: {W2{x карты номиналом [{W9{x]  и {W2{x карты номиналом [4{x] ({Wдве {wпары{x{x)."},
        {"high card: one card",
         {card_of(0, 0), card_of(3, 3), card_of(5, 2), card_of(7, 1), card_of(9, 0)},
         "Лучшая комбинация: {W1{x карта номиналом [{W{WВ{x] ({wодна карта{x{x)."},
        {"full house: the best card",
         {card_of(10, 0), card_of(10, 3), card_of(10, 2), card_of(1, 1), card_of(1, 0)},
         "Лучшая комбинация: {Cф{cул {Cх{cаус{x{x с лучшей картой [{WД{x]"},
        {"straight flush: the best card",
         {card_of(8, 3), card_of(9, 3), card_of(10, 3), card_of(11, 3), card_of(12, 3)},
         "Лучшая комбинация: {Cс{cт{Cр{Cи{Cт{w-{Cф{cл{Cе{cш{x{x с лучшей картой [{WТ{x]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cards_score(c.cards).description, c.text) << c.name;
}

TEST(CardsScoring, CardNamesCoverTheWholeDeck)
{
    EXPECT_EQ(card_text(0), "[2 {Dпик{x]");
    // The ace of hearts takes part like any other card.
    EXPECT_EQ(card_text(51), "[{WТ {Rчeрв{x]");
    // -1 and 52 are the nearest numbers outside the deck on either side.
    for (int wrong : {-1, 52, 53})
        EXPECT_EQ(card_text(wrong), "{D[{Yb{yu{Yg{D]") << wrong;
}

TEST(CardsScoring, CasinoCut)
{
    // The cut is one per cent rounded down: 99 gives nothing and 250 gives 2. The last pot needs
    // more than 32 bits, and its 1 is widened before the shift because an int cannot be shifted by
    // 40.
    struct Case {
        int64_t pot, cut;
    } cases[] = {{99, 0}, {100, 1}, {250, 2}, {int64_t(1) << 40, (int64_t(1) << 40) / 100}};
    for (const Case& c : cases)
        EXPECT_EQ(casino_cut(c.pot), c.cut) << c.pot;
}

// A casino with two card rooms and four players in the green one.
class CardsTable {
public:
    // The table is not a test fixture by itself, so a test may build a new one for every row of
    // its cases.
    CardsTable() : saved_state_(mud_state)
    {
        mud_state &= ~MUD_OUTPUTLOCK;
        // Tables start and end with this value. Tests that set another one leave it to the
        // destructor to put it back.
        random_set_override(0);
        AREA_DATA* casino = w.add_area("Casino", "Казино||||||", 90000, 90099);
        // The hall lies in the casino's area too, yet card commands are refused there: being in
        // the area is not enough.
        hall = w.add_room(casino, 90000, "Hall");
        green = w.add_room(casino, 90005, "Green");
        red = w.add_room(casino, 90006, "Red");
        anna = w.add_player("Anna", "Анн|а|ы|е|у|ой|е", SEX_FEMALE, 20, green);
        boris = w.add_player("Boris", "Борис||а|у|а|ом|е", SEX_MALE, 20, green);
        clara = w.add_player("Clara", "Клар|а|ы|е|у|ой|е", SEX_FEMALE, 20, green);
        // Level 110 gives Zeus the commands that mortals do not have. The tests use him to list
        // the tables and to force hands.
        zeus = w.add_player("Zeus", "Зевс||а|у|а|ом|е", SEX_MALE, 110, green);
        for (CHAR_DATA* ch : {anna, boris, clara, zeus}) {
            ch->position = POS_STANDING;
            // The sums expected below all start from this 1000.
            ch->gold = 1000;
            cap.attach_playing(ch);
        }
    }
    ~CardsTable()
    {
        // card_games is global, so a table left over would show up in the next test. Each one is
        // unhooked before it is deleted, and the players are still there because w is destroyed
        // after this body.
        while (CARD_GAME* game = card_games) {
            card_games = game->next;
            delete game;
        }
        random_set_override(0);
        mud_state = saved_state_;
    }

    std::string run(CHAR_DATA* ch, const std::string& line)
    {
        // Older output of the four is thrown away first, so afterwards cap.take on one of the
        // others gives just what this command told them. It has to be read before the next run,
        // which would discard it. Players added by a test are not covered.
        for (CHAR_DATA* other : {anna, boris, clara, zeus})
            cap.take(other);
        std::string text = line;
        do_cards(ch, text.data());
        return cap.take(ch);
    }
    // Anna's table with Boris accepted.
    void seat_two()
    {
        // Leaves Anna as the host and Boris accepted, with an opening stake of 10 and a maximum of
        // 100. Boris stands first in the player list because he joined later.
        run(anna, "start 10 100");
        run(boris, "ask");
        run(anna, "accept Boris");
    }
    // Both have paid: the cards are dealt.
    void deal_two()
    {
        // Afterwards the pot holds 20 and both players have 990 gold left.
        seat_two();
        run(anna, "bet");
        run(boris, "bet");
    }
    // Both have exchanged nothing: the bidding is on.
    void bid_two()
    {
        // Afterwards Boris has the word and must bet at least 11.
        deal_two();
        run(anna, "change none");
        run(boris, "change none");
    }
    // Null for somebody without a seat. An applicant has one already, in the state CARD_APPLICANT.
    card_player* seat(CHAR_DATA* ch) { return card_seat_of(ch); }

    TinyWorld w;
    OutputCapture cap;
    ROOM_INDEX_DATA* hall;
    ROOM_INDEX_DATA* green;
    ROOM_INDEX_DATA* red;
    CHAR_DATA* anna;
    CHAR_DATA* boris;
    CHAR_DATA* clara;
    CHAR_DATA* zeus;

private:
    // Declared last, so it is read only after w and cap are built, and the destructor puts the
    // value back before those two are destroyed.
    int saved_state_;
};

// Every TEST_F gets a table of its own, built and cleared away around it.
class CardsTest : public testing::Test, public CardsTable {};

TEST_F(CardsTest, BestPlayer)
{
    // The scores cannot be compared as plain numbers: 2 * 16 + 3 = 35 must beat 12 * 16 + 2 = 194,
    // because category 3 is above category 2. The rank decides only within one category, and on a
    // tie the player earlier in the list stays the best.
    struct Case {
        const char* name;
        int earlier_score; // the later joiner, first in the list
        int later_score;
        bool earlier_wins;
    } cases[] = {
        {"higher category wins", 2 * 16 + 3, 12 * 16 + 2, true},
        {"lower category loses", 12 * 16 + 2, 2 * 16 + 3, false},
        {"same category, higher rank", 9 * 16 + 2, 4 * 16 + 2, true},
        {"same category, lower rank", 4 * 16 + 2, 9 * 16 + 2, false},
        {"a tie keeps the later joiner", 4 * 16 + 2, 4 * 16 + 2, true},
    };
    for (const Case& c : cases) {
        seat_two();
        card_player* first = card_games->players; // Boris joined later
        ASSERT_EQ(first->ch, boris);
        card_player* second = first->next;
        first->state = second->state = CARD_BIDDING;
        // The scores are written straight into the seats without any deal, so the comparison alone
        // is under test.
        first->score = c.earlier_score;
        second->score = c.later_score;
        EXPECT_EQ(card_games->best_player(), c.earlier_wins ? first : second) << c.name;
        // When both have left, the table is gone and the next row can start a new one. The
        // assertion stops the test if an old table is still there, since seat_two would then be
        // refused.
        card_game_leave(anna);
        card_game_leave(boris);
        ASSERT_EQ(card_games, nullptr) << c.name;
    }
}

TEST_F(CardsTest, PairsOfTheSameRankTieWhateverElseIsHeld)
{
    deal_two();
    // Anna: two fours with an ace; Boris: two fours with low cards.
    run(zeus, "set Anna 8,9,21,33,48");
    // Cards 8 to 11 are the four fours, two for each player. Both hands score 2 * 16 + 2 = 34:
    // Anna's ace, 48, adds nothing, and Boris wins by his place in the list.
    run(zeus, "set Boris 10,11,12,16,20");
    seat(anna)->evaluate(nullptr);
    seat(boris)->evaluate(nullptr);
    EXPECT_EQ(seat(anna)->score, seat(boris)->score);
    EXPECT_EQ(card_games->best_player(), seat(boris));
}

TEST(CardsRefusals, DispatchRefusals)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas can capture nothing and reach the table only
        // through their argument.
        void (*setup)(CardsTable&);
        // A pointer to member, because the table whose player it names is built later, inside the
        // loop.
        CHAR_DATA* CardsTable::*who;
        const char* line;
        const char* answer;
    } cases[] = {
        {"outside the casino", [](CardsTable& t) { t.anna->put_in_room(t.hall, false); }, &CardsTable::anna, "info",
         "Если хочешь играть в карты, иди в Казино."},
        {"no word", [](CardsTable&) {}, &CardsTable::anna, "", "Hет такой команды.\r\nДопустимые команды: информация начать"},
        {"mortals have no list", [](CardsTable&) {}, &CardsTable::anna, "list", "Hет такой команды."},
        {"immortals see their rows", [](CardsTable&) {}, &CardsTable::zeus, "x", "список начать"},
        {"no table", [](CardsTable&) {}, &CardsTable::anna, "ask", "Тут никто не играет!"},
        {"seated elsewhere, no table here",
         [](CardsTable& t) {
             t.seat_two();
             // There is no table in the red room, so Anna is sent back to her own. The row further
             // down has Clara in a room where a table does exist.
             t.anna->put_in_room(t.red, false);
         },
         &CardsTable::anna, "bet", "Вернись туда, где ты играешь!"},
        {"not seated", [](CardsTable& t) { t.seat_two(); }, &CardsTable::clara, "bet",
         "Для начала тебе надо присоединиться."},
        {"seated at another table",
         [](CardsTable& t) {
             t.seat_two();
             t.clara->put_in_room(t.red, false);
             // Clara opens a table of her own in the red room and then walks back to Anna's. She
             // has a seat, but not at the table in front of her.
             t.run(t.clara, "start");
             t.clara->put_in_room(t.green, false);
         },
         &CardsTable::clara, "bet", "Иди играть в свою игру!"},
        {"wrong phase", [](CardsTable& t) { t.seat_two(); }, &CardsTable::anna, "change 1",
         "Ты не можешь этого сделать на данной стадии игры."},
        {"table here already", [](CardsTable& t) { t.seat_two(); }, &CardsTable::clara, "start", "Здесь уже идёт игра."},
        {"show before the deal", [](CardsTable& t) { t.seat_two(); }, &CardsTable::anna, "show",
         "Ты не можешь этого сделать на данной стадии игры."},
        {"pass before the bidding", [](CardsTable& t) { t.deal_two(); }, &CardsTable::anna, "pass",
         "Ты не можешь этого сделать на данной стадии игры."},
        {"bet while exchanging", [](CardsTable& t) { t.deal_two(); }, &CardsTable::anna, "bet 20",
         "Ты не можешь этого сделать на данной стадии игры."},
        {"accept after the deal", [](CardsTable& t) { t.deal_two(); }, &CardsTable::anna, "accept Clara",
         "Ты не можешь этого сделать на данной стадии игры."},
    };
    for (const Case& c : cases) {
        // A fresh table for every row keeps the seats, phases and rooms of one setup out of the
        // next.
        CardsTable t;
        c.setup(t);
        const std::string said = t.run(t.*c.who, c.line);
        EXPECT_TRUE(cards_holds(said, c.answer)) << c.name << ": " << said;
    }
}

TEST_F(CardsTest, StartRefusalsAndStakes)
{
    // Without an amount the stake is 10. Where no maximum is given, the rows expect 1000 for small
    // stakes and ten times the stake for 5000 and above. The purse is not looked at here: Anna has
    // 1000 gold and may still name a stake of 999999999999.
    struct Case {
        const char* line;
        const char* answer;
    } cases[] = {
        {"start abc", "Укажи начальную ставку."},
        {"start 10 x", "Некоректная максимальная ставка."},
        {"start 1", "Минимальная начальная ставка - 2 монеты."},
        {"start -5", "Минимальная начальная ставка - 2 монеты."},
        {"start 100 50", "Максимальная ставка должна быть больше минимальной!"},
        {"start 100 100", "Максимальная ставка должна быть больше минимальной!"},
        {"start", "Ты начинаешь игру в покер с начальной ставкой 10 монет и максимальной ставкой 1000 монет."},
        {"start 5", "с начальной ставкой 5 монет и максимальной ставкой 1000 монет."},
        {"start 5000", "с начальной ставкой 5000 монет и максимальной ставкой 50000 монет."},
        // Ten times a large stake does not wrap into a negative maximum.
        {"start 999999999999", "с начальной ставкой 999999999999 монет и максимальной ставкой 9999999999990 монет."},
    };
    for (const Case& c : cases) {
        const std::string said = run(anna, c.line);
        EXPECT_TRUE(cards_holds(said, c.answer)) << c.line << ": " << said;
        // This runs after the refused rows too, when Anna has no seat, so leaving must do no harm
        // to somebody who is not playing.
        card_game_leave(anna);
    }
    run(anna, "start 10 100");
    EXPECT_TRUE(cards_holds(cap.take(boris), "Анна начинает игру в покер с начальной ставкой 10 монет"));
    // Away from her table Anna is refused because of the seat she still holds. No game is going on
    // in the red room itself.
    anna->put_in_room(red, false);
    EXPECT_TRUE(cards_holds(run(anna, "start"), "Ты не можешь начать новую игру, ты уже играешь!"));
}

TEST(CardsRefusals, AcceptAndDeclineRefusals)
{
    struct Case {
        const char* name;
        CHAR_DATA* CardsTable::*who;
        const char* line;
        const char* answer;
    } cases[] = {
        {"applicant accepts", &CardsTable::clara, "accept Boris",
         "Ты не имеешь право принимать прошения участвовать в игре!"},
        {"applicant declines", &CardsTable::clara, "decline Boris",
         "Ты не имеешь право отклонять прошения участвовать в игре!"},
        {"no name to accept", &CardsTable::anna, "accept", "Чью просьбу принять?"},
        {"no name to decline", &CardsTable::anna, "decline", "Чью просьбу отклонить?"},
        {"accept oneself", &CardsTable::anna, "accept Anna", "Зачем же себя принимать в игру?"},
        {"not at the table", &CardsTable::anna, "accept Zeus", "Зевс не подавал прошения на участие в игре."},
        {"accepted already", &CardsTable::anna, "accept Boris", "Борис уже играет."},
        {"decline a player", &CardsTable::anna, "decline Boris", "Но Борис уже в игре."},
        {"ask twice", &CardsTable::clara, "ask", "Но ты уже играешь!"},
    };
    for (const Case& c : cases) {
        CardsTable t;
        t.seat_two();
        // Each row then has all three kinds of seat: Anna the host, Boris accepted and Clara still
        // an applicant.
        t.run(t.clara, "ask");
        const std::string said = t.run(t.*c.who, c.line);
        EXPECT_TRUE(cards_holds(said, c.answer)) << c.name << ": " << said;
    }
}

TEST_F(CardsTest, DeclineRemovesTheApplicant)
{
    seat_two();
    run(clara, "ask");
    EXPECT_TRUE(cards_holds(cap.take(anna), "Клара подала прошение участвовать в Вашей игре."));
    // Boris did not start the table, yet his word counts: an accepted player may turn an applicant
    // away.
    EXPECT_TRUE(cards_holds(run(boris, "decline Clara"), "Ты отклонил просьбу Клары о принятии в игру."));
    EXPECT_TRUE(cards_holds(cap.take(clara), "Твою просьбу принять участие в игре отклонили."));
    EXPECT_EQ(seat(clara), nullptr);
}

TEST_F(CardsTest, OpeningStakeRefusals)
{
    run(anna, "start 10 100");
    // A lone host cannot pay the stake, so no hand can begin with one player.
    EXPECT_TRUE(cards_holds(run(anna, "bet"), "Ты собираешся играть сам с собой?"));
    run(boris, "ask");
    EXPECT_TRUE(cards_holds(run(boris, "bet"), "Ты ещё не принят в игру!"));
    run(anna, "accept Boris");
    // One coin short of the stake of 10. As Boris never pays, the table stays in the stakes phase
    // for the checks that follow.
    boris->gold = 9;
    EXPECT_TRUE(cards_holds(run(boris, "bet"), "У тебя не хватает денег на начальную ставку."));
    // The amount typed is not what is paid.
    EXPECT_TRUE(cards_holds(run(anna, "bet 500"), "Ты сделала начальную ставку в 10 монет."));
    EXPECT_EQ(anna->gold, 990);
    EXPECT_TRUE(cards_holds(run(anna, "bet"), "Начальная ставка уже сделана, ждём остальных."));
    // Anna's second bet was refused without being charged, so the pot holds one stake.
    EXPECT_EQ(card_games->pot, 10);
    EXPECT_TRUE(cards_holds(run(anna, "bank"), "Сейчас в банке 10 золотых монет."));
}

TEST_F(CardsTest, ExchangeRefusals)
{
    deal_two();
    // Clara applies after the cards are dealt: asking is allowed in the middle of a hand, taking
    // part is not.
    run(clara, "ask");
    struct Case {
        CHAR_DATA* CardsTable::*who;
        const char* line;
        const char* answer;
    } cases[] = {
        {&CardsTable::clara, "change 1", "Но тебя ещё не приняли в игру!"},
        {&CardsTable::anna, "change", "Укажи номера карт."},
        {&CardsTable::anna, "change 1,7", "Неправильный номер карты: 7"},
        {&CardsTable::anna, "change 1,x", "Неправильный номер карты: x"},
        {&CardsTable::anna, "change 2, 2", "Ты не можешь два раза менять одну и ту же карту!"},
        {&CardsTable::clara, "show", "Но тебя ещё не приняли в игру!"},
        {&CardsTable::clara, "bank", "Но тебя ещё не приняли в игру!"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(cards_holds(run(this->*c.who, c.line), c.answer)) << c.line;
    // "1,7" and "1,x" begin with a good number and were still refused as a whole. Anna has
    // exchanged nothing and keeps her one turn to do so.
    EXPECT_EQ(seat(anna)->state, CARD_DEALT);
    run(anna, "change 1,2");
    EXPECT_TRUE(cards_holds(cap.take(boris), "Анна поменяла 2 карты."));
    // One exchange uses up the turn, even though Boris has not had his and the table is still
    // exchanging.
    EXPECT_TRUE(cards_holds(run(anna, "change 3"), "Тебе сейчас нельзя менять карты."));
}

TEST_F(CardsTest, ExchangingNothingStillJoinsTheBidding)
{
    deal_two();
    const std::string said = run(anna, "change none");
    EXPECT_TRUE(cards_holds(said, "Твои карты:"));
    EXPECT_TRUE(cards_holds(cap.take(boris), "Анна не захотела менять карты."));
    // Seat and table move on separately. Anna is ready to bid at once, but the table stays in the
    // exchange phase until the last player has chosen, and that choice opens the bidding.
    EXPECT_EQ(seat(anna)->state, CARD_BIDDING);
    EXPECT_EQ(card_games->phase, CARD_PHASE_EXCHANGE);
    run(boris, "change нет");
    EXPECT_EQ(card_games->phase, CARD_PHASE_BIDDING);
}

TEST_F(CardsTest, BiddingRefusals)
{
    bid_two();
    // Boris joined later: he is first in the list and bids first.
    ASSERT_EQ(card_games->bidder, seat(boris));
    EXPECT_TRUE(cards_holds(run(anna, "bet 20"), "Сейчас не твоя очередь делать ставку."));
    EXPECT_TRUE(cards_holds(run(anna, "pass"), "Дождись своей очереди."));
    // A refused bet leaves the word with Boris, so he can try again in the lines below. The least
    // bet is the current 10 plus one.
    std::string said = run(boris, "bet lots");
    EXPECT_TRUE(cards_holds(said, "Укажи точное количество монет для ставки."));
    EXPECT_TRUE(cards_holds(said, "Поставь как минимум 11 монет."));
    // 5000 is above both the table's maximum of 100 and the 990 Boris has left; the answer speaks
    // of his purse.
    said = run(boris, "bet 5000");
    EXPECT_TRUE(cards_holds(said, "Ты не несёшь столько золота!"));
    EXPECT_TRUE(cards_holds(run(boris, "bet 10"), "Поставь как минимум 11 монет."));
    // Only the opening stake has left his purse: none of the refused bets cost anything.
    EXPECT_EQ(boris->gold, 990);
    EXPECT_TRUE(cards_holds(run(boris, "bank"), "Сейчас в банке 20 золотых монет. Текущая ставка: 10 монет"));
}

TEST_F(CardsTest, WholeHandWithForcedCards)
{
    random_set_override(1);
    bid_two();
    // Forced hands: Anna three queens, Boris a pair of twos.
    run(zeus, "set Anna 40,41,42,3,7");
    // Cards 1 and 2 are twos; 13, 17 and 25 are a five, a six and an eight. Anna's 40, 41 and 42
    // are queens, so category 4 meets category 2.
    run(zeus, "set Boris 1,2,13,17,25");
    EXPECT_TRUE(cards_holds(run(zeus, "info"), "Идёт торговля. Слово за Борисом."));

    std::string said = run(boris, "bet 20 open");
    EXPECT_TRUE(cards_holds(said, "Ты сделал ставку в 20 монет."));
    EXPECT_TRUE(cards_holds(said, "Ты предлагаешь открыть карты."));
    // This has to be read before Anna's own command, because run empties her output first.
    said = cap.take(anna);
    EXPECT_TRUE(cards_holds(said, "Слово за тобой!"));
    EXPECT_TRUE(cards_holds(said, "Поставь 20 монет, если хочешь открыть карты, и болee 20, чтобы продолжить торговлю."));

    // Matching the 20 accepts the offer and ends the hand at once; a higher bet would have gone on
    // with the bidding.
    said = run(anna, "bet 20");
    EXPECT_TRUE(cards_holds(said, "Ты соглашаешся открыть карты."));
    EXPECT_TRUE(cards_holds(said, "Тур завершён."));
    EXPECT_TRUE(cards_holds(said, "Карты Бориса:"));
    EXPECT_TRUE(cards_holds(cap.take(boris), "Выигрышной комбинацией обладает Анна."));
    // Two opening stakes and two bets, 60 in all: below a hundred the
    // casino takes nothing.
    EXPECT_TRUE(cards_holds(said, "0 монет отчислено в фонд Казино."));
    EXPECT_TRUE(cards_holds(said, "Ты получаешь 60 монет в качестве выигрыша."));
    EXPECT_EQ(anna->gold, 1000 - 10 - 20 + 60);
    EXPECT_EQ(boris->gold, 1000 - 10 - 20);
    // The table is ready for another hand: the pot is empty, and both players keep their seats and
    // need not ask again.
    EXPECT_EQ(card_games->phase, CARD_PHASE_STAKES);
    EXPECT_EQ(card_games->pot, 0);
    EXPECT_EQ(seat(anna)->state, CARD_ACCEPTED);
    EXPECT_EQ(seat(boris)->state, CARD_ACCEPTED);
}

TEST_F(CardsTest, RaiseRejectsTheOfferAndTheMaximumEndsTheHand)
{
    random_set_override(1);
    bid_two();
    run(zeus, "set Anna 40,41,42,3,7");
    run(zeus, "set Boris 1,2,13,17,25");
    run(boris, "bet 20 open");
    // More than the offered 20, so the offer is dropped and the word goes back to Boris.
    std::string said = run(anna, "bet 30");
    EXPECT_TRUE(cards_holds(said, "Ты повышаешь ставку, тем самым отвергая предложение открыть карты."));
    EXPECT_FALSE(card_games->open_offered);
    EXPECT_EQ(card_games->bidder, seat(boris));
    // 100 is the maximum named at the start. Nobody can go higher, so the cards are compared
    // without Anna being asked again.
    said = run(boris, "bet 100");
    EXPECT_TRUE(cards_holds(said, "Ты поставил максимальную ставку."));
    EXPECT_TRUE(cards_holds(said, "Выигрышной комбинацией обладает Анна."));
    // 20 + 30 + 100 + 20 opening stakes = 170: the casino keeps one.
    EXPECT_TRUE(cards_holds(said, "1 монета отчислена в фонд Казино."));
    // Each bet is paid in full and not as the difference to the one before. Boris has put in 10 +
    // 20 + 100 and Anna 10 + 30, which makes 170. One per cent, rounded down, goes to the casino
    // and 169 to Anna.
    EXPECT_EQ(anna->gold, 1000 - 10 - 30 + 169);
}

TEST_F(CardsTest, PassingLeavesTheLastBidderTheWinner)
{
    bid_two();
    // Anna is the only bidder left, so she wins whatever cards were dealt.
    const std::string said = run(boris, "pass");
    EXPECT_TRUE(cards_holds(said, "Ты решил не продолжать торговлю и выйти из игры."));
    EXPECT_TRUE(cards_holds(said, "Выигрышной комбинацией обладает Анна."));
    // She gets back her own stake and Boris's: 990 + 20, with no cut from so small a pot.
    EXPECT_EQ(anna->gold, 1010);
}

TEST_F(CardsTest, FiveAcceptedPlayersAreTheMost)
{
    seat_two();
    CHAR_DATA* more[3];
    const char* names[] = {"Dan", "Egor", "Fedor"};
    for (int i = 0; i < 3; ++i) {
        // The three share one Russian name, so accept has to tell them apart by the Latin one.
        more[i] = w.add_player(names[i], "Игрок||а|у|а|ом|е", SEX_MALE, 20, green);
        cap.attach_playing(more[i]);
        run(more[i], "ask");
        run(anna, std::string("accept ") + names[i]);
    }
    EXPECT_EQ(card_games->accepted_count(), 5);
    // The limit of five counts accepted players only. Clara may still ask, and is stopped when
    // Anna tries to accept her.
    EXPECT_TRUE(cards_holds(run(clara, "ask"), "Твоё прошение присоединиться к игре в покер отправлено."));
    EXPECT_TRUE(cards_holds(run(anna, "accept Clara"), "Игроков не может быть больше пяти."));
    EXPECT_EQ(seat(clara)->state, CARD_APPLICANT);
    const std::string listed = run(zeus, "list");
    EXPECT_TRUE(cards_holds(listed, "[Green]: покер ("));
    EXPECT_TRUE(cards_holds(listed, "Анна"));
    // Clara closes the list of names, so applicants are shown along with the players.
    EXPECT_TRUE(cards_holds(listed, ",Клара). С начальной ставкой 10 монет."));
    for (CHAR_DATA* ch : more)
        card_game_leave(ch);
}

TEST_F(CardsTest, QuittingMidHandLeavesTheOtherTheWinnerAndTheLastOneEndsTheTable)
{
    bid_two();
    run(clara, "ask");
    // Called directly and not through run, so what the others heard is not cleared first. The last
    // clearing was Clara's request.
    card_game_leave(boris);
    EXPECT_TRUE(cards_holds(cap.take(anna), "Борис покидает игру."));
    // Applicants hear the table too.
    EXPECT_TRUE(cards_holds(cap.take(clara), "Выигрышной комбинацией обладает Анна."));
    EXPECT_EQ(seat(boris), nullptr);
    // The hand ended as if Boris had passed: his stake stays in the pot and goes to Anna.
    EXPECT_EQ(anna->gold, 1010);
    EXPECT_TRUE(cards_holds(run(anna, "info"), "Карты ещё не сданы."));

    run(anna, "quit");
    // Anna was the last accepted player. An applicant does not keep a table alive, so Clara is
    // told about the end and loses her seat as well.
    EXPECT_EQ(card_games, nullptr);
    EXPECT_TRUE(cards_holds(cap.take(clara), "Игра, в которую ты подала прошение завершилась."));
    EXPECT_EQ(seat(clara), nullptr);
    EXPECT_TRUE(cards_holds(run(zeus, "list"), "Сейчас никакие карточные игры не проводяться."));
}

TEST_F(CardsTest, SetTakesTheSlotsInOrder)
{
    EXPECT_TRUE(cards_holds(run(zeus, "set Anna 1"), "Игрок не участвует в игре."));
    seat_two();
    // Both have seats now, but there is no hand to change until the stakes are paid.
    EXPECT_TRUE(cards_holds(run(zeus, "set Anna 1"), "Карты ещё не розданы."));
    run(anna, "bet");
    run(boris, "bet");
    // Read before the command, because the second slot is expected to keep this card.
    const int kept = seat(anna)->cards[1];
    // 51 goes into the first slot. 52 is no card: it uses up the second slot but leaves the card
    // there. 0 and 60 are refused and use up no slot, so 3, 4 and 5 fill the remaining three.
    std::string said = run(zeus, "set Anna 51,52,0,60,3,4,5");
    EXPECT_TRUE(cards_holds(said, "Неправильный номер карты: 0"));
    EXPECT_TRUE(cards_holds(said, "Неправильный номер карты: 60"));
    EXPECT_TRUE(cards_holds(said, "Карты Анны:"));
    std::vector<int> hand(seat(anna)->cards, seat(anna)->cards + CARD_HAND_SIZE);
    std::vector<int> expected = {51, kept, 3, 4, 5};
    std::sort(expected.begin(), expected.end());
    // Only the expected cards were sorted above, so this also checks that the seat keeps its hand
    // in ascending order after the change.
    EXPECT_EQ(hand, expected);
    EXPECT_TRUE(cards_holds(run(zeus, "set Anna"), "Укажи номера карт."));
}

} // namespace
