// Who receives a wiznet notice, and how it reads.
#include "wiznet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "comm.h"
#include "mem.h"
#include "util.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

class WiznetTest : public ::testing::Test {
protected:
    TinyWorld w;
};

struct RecipientCase {
    const char* name;
    int64_t follows; // the listener's channels (on is added)
    int trust;
    bool concerned; // the listener is the character the notice is about
    int64_t channels;
    int64_t excluded;
    int min_level;
    const char* received;
};

const RecipientCase recipient_cases[] = {
    {"no channel reaches everyone", 0, 102, false, 0, 0, 0, "Иван вошёл.\r\n"},
    {"a channel followed", WIZ_LOGINS, 102, false, WIZ_LOGINS, 0, 0, "Иван вошёл.\r\n"},
    {"a channel not followed", WIZ_TICKS, 110, false, WIZ_LOGINS, 0, 0, ""},
    {"one of the channels", WIZ_TICKS, 110, false, WIZ_LOGINS | WIZ_TICKS, 0, 0, "Иван вошёл.\r\n"},
    {"secure excludes", WIZ_LOAD | WIZ_SECURE, 110, false, WIZ_LOAD, WIZ_SECURE, 0, ""},
    {"the exclusion not kept", WIZ_LOAD, 110, false, WIZ_LOAD, WIZ_SECURE, 0, "Иван вошёл.\r\n"},
    {"trust below the minimum", 0, 105, false, 0, 0, 106, ""},
    {"trust at the minimum", 0, 106, false, 0, 0, 106, "Иван вошёл.\r\n"},
    {"a mortal", 0, 101, false, 0, 0, 0, ""},
    {"the one concerned", 0, 110, true, 0, 0, 0, ""},
    {"the prefix", WIZ_PREFIX, 110, false, 0, 0, 0, "--> Иван вошёл.\r\n"},
};

TEST_F(WiznetTest, WhoReceivesANotice)
{
    for (const RecipientCase& c : recipient_cases) {
        WiznetListener listener(c.follows, c.trust, w.square);
        CHAR_DATA* concerned = c.concerned ? listener.ch : w.ivan;
        if (c.concerned)
            replace_string(listener.ch->short_descr, "Иван||а|у|а|ом|е");
        wiznet_broadcast("$N вош$Gло|ёл|ла|ли|.", concerned, nullptr, c.channels, c.excluded, c.min_level);
        EXPECT_EQ(listener.take(), c.received) << c.name;
        wiznet_printf(concerned, nullptr, c.channels, c.excluded, c.min_level, "%s вош$Gло|ёл|ла|ли|.", "$N");
        // The name given as a text argument shows as it was given.
        std::string formatted = c.received;
        if (const size_t at = formatted.find("Иван"); at != std::string::npos)
            formatted.replace(at, strlen("Иван"), "$N");
        EXPECT_EQ(listener.take(), formatted) << c.name << ", formatted first";
    }
}

TEST_F(WiznetTest, TheFeedSwitchedOffReceivesNothing)
{
    WiznetListener listener(WIZ_LOGINS, 110, w.square);
    listener.ch->pcdata->wiznet &= ~uint64_t(WIZ_ON);
    wiznet_broadcast("$N вош$Gло|ёл|ла|ли|.", w.ivan, nullptr, WIZ_LOGINS, 0, 0);
    wiznet_printf(w.ivan, nullptr, 0, 0, 0, "%s", "TICK!");
    EXPECT_EQ(listener.take(), "");
}

// An immortal in a mobile's body gets the formatted notices there, but not
// the others, which speak of the body he wears.
TEST_F(WiznetTest, ASwitchedImmortal)
{
    WiznetListener listener(0, 110, w.square);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    DESCRIPTOR_DATA* d = listener.ch->desc;
    d->character = wolf;
    d->own_character = listener.ch;
    wolf->desc = d;

    wiznet_broadcast("$N вош$Gло|ёл|ла|ли|.", w.ivan, nullptr, 0, 0, 0);
    EXPECT_EQ(listener.take(), "");
    wiznet_printf(w.ivan, nullptr, 0, 0, 0, "Area '%s' has just been reset.", "Midgaard");
    EXPECT_EQ(listener.take(), "Area 'Midgaard' has just been reset.\r\n");

    d->character = listener.ch;
    d->own_character = nullptr;
    wolf->desc = nullptr;
}

// Outside text never acts as a code: a player's line, a bug text or a
// formatted argument shows as it was typed.
TEST_F(WiznetTest, OutsideTextShowsAsItStands)
{
    WiznetListener debug(WIZ_DEBUG, 110, w.square);
    WiznetListener bugs(WIZ_PROGERROR, 110, w.square);

    wiznet_text("Long input command from Ivan: say $n $N $o $$ 5$", w.ivan, WIZ_DEBUG, 0, 106);
    EXPECT_EQ(debug.take(), "Long input command from Ivan: say $n $N $o $$ 5$\r\n");

    wiznet_printf(nullptr, nullptr, WIZ_DEBUG, 0, 0, "%d%% %-6s|%.2f %s", 50, "$t", 1.5, "$p $C1 {R");
    EXPECT_EQ(debug.take(), "50% $t    |1.50 $p $C1 \r\n") << "the width counts the text as typed";

    log_bug("a report about %s", "$n and $t");
    const std::string bug = bugs.take();
    EXPECT_NE(bug.find("a report about $n and $t"), std::string::npos) << bug;
    EXPECT_EQ(debug.take(), "");
}

} // namespace
