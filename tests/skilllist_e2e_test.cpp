// The permanent spells of a shipped mobile over TCP: the white whelp of the
// dragon's lair keeps the sanctuary and the flight its prototype lists.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace skilllist_e2e {

const char* const SKILLLIST_E2E_LAIR = "3076";
const char* const SKILLLIST_E2E_WHELP_LINE = "Белый дракончик парит над костями, окутанный ровным светлым сиянием.";

class SkillListOverTcp : public WorldOverTcp {};

TEST_F(SkillListOverTcp, TheWhelpShowsItsSanctuaryAndFlight)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Room", SKILLLIST_E2E_LAIR));
    auto alex = come_back(ALEX);

    const std::string look = command(*alex, "look");
    EXPECT_NE(plain(look).find(utf8(std::string("(Белая Аура) (Летает) ") + SKILLLIST_E2E_WHELP_LINE + "\r\n")),
              std::string::npos)
        << visible(look);
}

} // namespace skilllist_e2e
