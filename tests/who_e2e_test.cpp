// The lists of people with the real program over TCP: four players made
// through their saved files (a hunter of PK status 2, a woman, a newcomer
// and an invisible, incognito immortal) ask who, whois, where, count and
// iwho.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/world_over_tcp.h"

namespace {

// The first two fields are the Latin name, which the commands and the saved files use, and the
// Russian one, which the lists print: "whois ulyana" is typed, "Ульяна" is looked for.
const NewCharacter WHE_HUNTER{"Trofim", "Трофим", "Secr3t", ""};
const NewCharacter WHE_WOMAN{"Ulyana", "Ульяна", "Secr3t", ""};
const NewCharacter WHE_NEWBIE{"Yakov", "Яков", "Secr3t", ""};
const NewCharacter WHE_IMMORTAL{"Zakhar", "Захар", "Secr3t", ""};

// Each player is first made and then changed by rewriting lines of the saved file, so all of this
// must be done before the first log-in of the test.
class WhoOverTcp : public WorldOverTcp {
protected:
    void SetUp() override
    {
        WorldOverTcp::SetUp();
        // All four are put in the same room, since "where", "follow" and "group" below need the
        // woman and the newcomer together.
        for (const NewCharacter* c : {&WHE_HUNTER, &WHE_WOMAN, &WHE_NEWBIE, &WHE_IMMORTAL}) {
            ASSERT_NO_FATAL_FAILURE(make(*c));
            ASSERT_NO_FATAL_FAILURE(set_line(c->name, "Room", SQUARE));
        }
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(WHE_HUNTER.name, "Act ", 'T', false));
        // The new value carries line breaks: the one "Levl" line becomes four, and so the clan,
        // the place in it and the PK group get into the file as well.
        ASSERT_NO_FATAL_FAILURE(set_line(WHE_HUNTER.name, "Levl", "30\nClan Hunters~\nClanS 2\nPKGroup 2"));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(WHE_WOMAN.name, "Act ", 'T', false));
        ASSERT_NO_FATAL_FAILURE(set_line(WHE_WOMAN.name, "Levl", "28"));
        ASSERT_NO_FATAL_FAILURE(set_line(WHE_WOMAN.name, "Sex", "2"));
        ASSERT_NO_FATAL_FAILURE(set_line(WHE_WOMAN.name, "TSex", "2"));
        // A newcomer still, by his hours, but near enough to the woman's
        // level to join her group.
        ASSERT_NO_FATAL_FAILURE(set_line(WHE_NEWBIE.name, "Levl", "25"));
        // Both levels, 105, lie between the mortals (30 at most) and his own 110, so the woman
        // must not see him while he still sees himself.
        ASSERT_NO_FATAL_FAILURE(set_line(WHE_IMMORTAL.name, "Levl", "110\nInvi 105\nInco 105"));
    }

    // The player comes back; what the entry printed is kept.
    std::unique_ptr<TcpDialogue> whe_enter(const NewCharacter& c, std::string& entry)
    {
        auto d = std::make_unique<TcpDialogue>(port_);
        d->choose_utf8_codepage();
        entry = d->log_in(c.name, c.password);
        entry += d->drain(300);
        return d;
    }
};

TEST_F(WhoOverTcp, FourPlayersSeeOneAnother)
{
    std::string entry;
    auto hunter = whe_enter(WHE_HUNTER, entry);
    expect_said(entry, "Всего 1 игрок, это максимум на сегодня.");
    auto woman = whe_enter(WHE_WOMAN, entry);
    auto newbie = whe_enter(WHE_NEWBIE, entry);
    expect_said(entry, "Всего 3 игрока, это максимум на сегодня.");
    auto immortal = whe_enter(WHE_IMMORTAL, entry);
    // The immortal has raised neither the count nor the maximum: still 3, though four are
    // connected.
    expect_said(entry, "Всего 3 игрока, это максимум на сегодня.");

    const std::string list = command(*woman, "who");
    expect_said(list, " Список игроков:");
    // The parts must all stand on one line, which ties the mark and the clan to this very player
    // and not to a neighbour in the list.
    EXPECT_TRUE(line_has(list, {"(PK)", "Охотники", "Трофим"})) << visible(list);
    EXPECT_TRUE(line_has(list, {"нет", "Ульяна"})) << visible(list);
    EXPECT_TRUE(line_has(list, {"Яков"})) << visible(list);
    EXPECT_FALSE(line_has(list, {"Захар"})) << visible(list);
    expect_said(list, "Всего 3 игрока.");
    expect_said(list, "Максимум игроков на сегодня был 3.");

    const std::string seen_by_immortal = command(*immortal, "who");
    expect_said(seen_by_immortal, "Бессмертные, находящиеся в мире:");
    EXPECT_TRUE(line_has(seen_by_immortal, {"Захар (Incog) (Wizi)"})) << visible(seen_by_immortal);

    const std::string women = command(*woman, "who female");
    expect_said(women, "В списке только персонажи женского пола.");
    EXPECT_TRUE(line_has(women, {"Ульяна"}));
    EXPECT_FALSE(line_has(women, {"Трофим"}));
    const std::string men = command(*woman, "who not female");
    expect_said(men, "Из списка исключены персонажи женского пола.");
    EXPECT_FALSE(line_has(men, {"Ульяна"}));
    const std::string by_name = command(*woman, "who byname reverse");
    expect_said(by_name, "Сортировка по именам.");
    expect_said(by_name, "Сортировка по убыванию.");
    // In the alphabet "Т" comes before "У", so the reversed order puts Ульяна above Трофим.
    EXPECT_LT(by_name.find(utf8("Ульяна")), by_name.find(utf8("Трофим"))) << visible(by_name);
    expect_said(command(*woman, "who not"), "\"not\" не может быть последним аргументом.");

    const std::string own_card = command(*woman, "whois ulyana");
    expect_said(own_card, "/------------------------------------------------------------------------------\\");
    expect_said(own_card, "Класс:");
    expect_said(own_card, "Пол: женский");
    expect_said(own_card, "Выиграла глобальных квестов:");
    const std::string her_card = command(*hunter, "whois ulyana");
    // The colours are stripped before the search, so a colour code within the word cannot hide it.
    // Her own card above did show the class; to another mortal it is withheld.
    EXPECT_EQ(plain(her_card).find(utf8("Класс:")), std::string::npos) << visible(her_card);
    expect_said(command(*hunter, "whois trofim"), "Клан: Hunters");

    // The newcomer follows the woman and she takes him into her group.
    const std::string follows = command(*newbie, "follow ulyana");
    const std::string grouped = command(*woman, "group yakov");
    const std::string where = command(*woman, "where");
    expect_said(where, "Игроки недалеко от тебя:");
    EXPECT_TRUE(line_has(where, {"(Ты)", "Ульяна", SQUARE_NAME})) << visible(where);
    EXPECT_TRUE(line_has(where, {"(Гр)", "Яков", SQUARE_NAME})) << visible(follows + grouped + where);
    EXPECT_FALSE(line_has(where, {"Захар"})) << visible(where);

    const std::string everyone = command(*immortal, "iwho");
    expect_said(everyone, "_Ур.__Раса____Класс______Клан_____Имя_и_титул_______");
    EXPECT_TRUE(line_has(everyone, {"30", "Трофим"})) << visible(everyone);
    expect_said(everyone, "Всего 3 игрока из 3.");

    expect_said(command(*woman, "count"), "Всего 3 игрока, это максимум на сегодня.");
    // The closed connection is awaited before the next count; otherwise the newcomer might still
    // be among those counted.
    newbie->say("quit");
    newbie->expect_closed();
    // The maximum stays at 3 when one leaves, and the wording changes. With his return the count
    // equals the maximum again, and the first wording comes back.
    expect_said(command(*woman, "count"), "Всего 2 игрока, максимум на сегодня было 3.");
    newbie = whe_enter(WHE_NEWBIE, entry);
    expect_said(entry, "Всего 3 игрока, это максимум на сегодня.");
}

} // namespace
