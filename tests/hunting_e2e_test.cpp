// The immortals' find with the real program over TCP on the shipped world:
// the texts without a place or with an unknown one, and the paths from the
// altar of the temple, runs of steps counted.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace hunting_e2e {

class HuntingOverTcp : public WorldOverTcp {
protected:
    // Whether a line of the text, colours and the line end left out, is
    // the answer (cp1251).
    static bool has_line(const std::string& said, const std::string& cp1251)
    {
        const std::string text = plain(said), wanted = utf8(cp1251);
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == wanted)
                return true;
            start = end + 1;
        }
        return false;
    }
};

TEST_F(HuntingOverTcp, AnImmortalFindsPathsFromTheAltar)
{
    ASSERT_NO_FATAL_FAILURE(make_pathfinder_immortal(ALEX));
    ASSERT_NO_FATAL_FAILURE(make(BORIS));
    auto alex = come_back(ALEX);
    auto boris = come_back(BORIS);

    struct Row {
        const char* line;
        const char* answer;
    };
    // From the altar north over the square and the temple street to the
    // meadow, east over the birch grove to the hill, north to the scree and
    // east over the pass to the scorched plateau. The bell-ringer's house
    // lies behind a closed door west of the square; the temple hall has no
    // way in. A bare number finds a character first (the temple attendant
    // is mobile 3001), so the hall is asked for as a room.
    const Row rows[] = {
        {"find", "Where is location?"},
        {"find nowhere-at-all", "No such location."},
        {"find 3067", "3n2en2e."},
        {"find 3064", "nw."},
        {"find 3054", "."},
        {"find room 3001", "No way."},
        {"find mob horse", "e."},
    };
    for (const Row& row : rows) {
        const std::string said = command(*alex, row.line);
        EXPECT_TRUE(has_line(said, row.answer)) << row.line << ":\n" << visible(said);
    }
    // A mortal has no such command.
    expect_said(command(*boris, "find 3067"), "Чего?");
}

} // namespace hunting_e2e
