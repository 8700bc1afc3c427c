// The warden of the north gate with the real program on the shipped world:
// he greets a newcomer and gives him the gate's token once; the gate stays
// shut until someone in the yard says the word, and shuts again after.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace {

const char* const NG_GREETING = "Скажи \"врата\", и я открою северные ворота.";
const char* const NG_TOKEN_GIVEN = "протягивает тебе медный жетон";
const char* const NG_TOKEN = "медный жетон";
const char* const NG_CLOSED = "тут закрыто";
const char* const NG_OPENS = "медленно расходятся";
const char* const NG_SHUTS = "со скрипом сходятся";
const char* const NG_GARDEN = "Сад паломников";

class NorthGateOverTcp : public WorldOverTcp {};

size_t count_of(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST_F(NorthGateOverTcp, TheWardenGivesOneTokenAndTheWordOpensTheGateForAWhile)
{
    TcpDialogue d(port_);
    ASSERT_TRUE(d.connected());
    d.choose_utf8_codepage();
    d.create(ALEX);
    // From the altar by the stable and the hostel into the warden's yard.
    command(d, "east");
    command(d, "south");
    const std::string arrived = answer_until(d, "west", {NG_TOKEN_GIVEN});
    expect_said(arrived, NG_GREETING);
    expect_said(arrived, NG_TOKEN_GIVEN);
    const std::string carried = command(d, "inventory");
    EXPECT_EQ(count_of(plain(carried), utf8(NG_TOKEN)), 1u) << visible(carried);

    // Back again: a greeting, and no second token.
    command(d, "east");
    const std::string again = answer_until(d, "west", {NG_GREETING});
    expect_said(again, NG_GREETING);
    const std::string later = again + d.drain(1500);
    EXPECT_FALSE(plain_holds(later, NG_TOKEN_GIVEN)) << visible(later);
    EXPECT_EQ(count_of(plain(command(d, "inventory")), utf8(NG_TOKEN)), 1u);

    // The gate is shut; the word opens it and he passes.
    expect_said(command(d, "north"), NG_CLOSED);
    const std::string opened = answer_until(d, "say врата", {NG_OPENS});
    expect_said(opened, NG_OPENS);
    expect_said(command(d, "north"), NG_GARDEN);

    // A little later the gate shuts again behind him.
    const std::string shut = read_until_one_of(d, {NG_SHUTS}, 30000);
    expect_said(shut, NG_SHUTS);
    expect_said(command(d, "south"), NG_CLOSED);
}

} // namespace
