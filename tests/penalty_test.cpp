// Penalties: imposing over an existing one, expiry with its texts, and the
// player-file lines they are kept in.
#include "penalty.h"

#include <gtest/gtest.h>

#include <string>

#include "comm.h"
#include "mem.h"
#include "tables.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/tiny_world.h"

namespace {

// A fixed present, so that the ends below are exact distances from it whatever the real clock
// says.
constexpr int64_t PENALTY_NOW = 1700000000;

// Freezes the global current_time for the length of a test and puts it back afterwards, since
// other tests share it. The capture is declared after the world, so it is destroyed while the
// characters it is attached to still exist.
class PenaltyTest : public ::testing::Test {
protected:
    PenaltyTest() : saved_time_(current_time)
    {
        current_time = PENALTY_NOW;
        cap.attach(w.ivan);
        cap.attach(w.maria);
    }
    ~PenaltyTest() override { current_time = saved_time_; }

    // Walks the list itself, because has_penalty tells only whether a kind is there, not whether
    // it is there twice.
    int count(CHAR_DATA* ch, int kind) const
    {
        int n = 0;
        for (PENALTY_DATA* p = ch->pcdata->penalties; p; p = p->next)
            n += p->kind == kind;
        return n;
    }

    SavingScope saving_{false};
    TinyWorld w;
    OutputCapture cap;
    int64_t saved_time_;
};

struct ImposeCase {
    const char* name;
    int64_t existing_end; // 0: none
    int64_t new_end;
    bool imposed;
    int64_t end_after;
    int points_after; // from 5
};

// An end at or after the existing one replaces it, and an earlier one is refused. A penalty
// without end ranks below a timed one here: it gives way to one and cannot replace one. Only a
// first penalty of the kind costs a point, 5 to 6; a replacement leaves 5.
const ImposeCase impose_cases[] = {
    {"new", 0, PENALTY_NOW + 100, true, PENALTY_NOW + 100, 6},
    {"shorter over longer refused", PENALTY_NOW + 100, PENALTY_NOW + 50, false, PENALTY_NOW + 100, 5},
    {"equal replaces without a point", PENALTY_NOW + 100, PENALTY_NOW + 100, true, PENALTY_NOW + 100, 5},
    {"longer replaces without a point", PENALTY_NOW + 100, PENALTY_NOW + 900, true, PENALTY_NOW + 900, 5},
    {"timed replaces one without end", PENALTY_NO_END, PENALTY_NOW + 100, true, PENALTY_NOW + 100, 5},
    {"no end over timed refused", PENALTY_NOW + 100, PENALTY_NO_END, false, PENALTY_NOW + 100, 5},
};

TEST_F(PenaltyTest, ImposingOverAnExistingPenalty)
{
    for (const ImposeCase& c : impose_cases) {
        // The cases share one character, so each must start from an empty list.
        lift_penalties(w.ivan);
        if (c.existing_end)
            add_penalty(w.ivan, nullptr, c.existing_end, PENALTY_NOSAY, "old", false);
        // Set after the existing penalty is in place, because adding that one raises the points
        // itself.
        w.ivan->pcdata->penalty_points = 5;
        // Drops what an earlier case left in the capture, so the text compared below is this
        // case's alone.
        cap.take(w.maria);
        EXPECT_EQ(add_penalty(w.ivan, w.maria, c.new_end, PENALTY_NOSAY, "new", false), c.imposed) << c.name;
        // An assertion, since the head of the list is read next; with one entry the head is the
        // penalty in question.
        ASSERT_EQ(count(w.ivan, PENALTY_NOSAY), 1) << c.name;
        const PENALTY_DATA* p = w.ivan->pcdata->penalties;
        EXPECT_EQ(p->end, c.end_after) << c.name;
        EXPECT_EQ(w.ivan->pcdata->penalty_points, c.points_after) << c.name;
        EXPECT_EQ(cap.take(w.maria), c.imposed ? "" : PENALTY_SHORTER_TEXT) << c.name;
        if (c.imposed) {
            EXPECT_STREQ(p->imposer, "Марией") << c.name;
            EXPECT_STREQ(p->reason, "new") << c.name;
        }
    }
}

TEST_F(PenaltyTest, WithoutImposerOrReason)
{
    EXPECT_TRUE(add_penalty(w.ivan, nullptr, PENALTY_NO_END, PENALTY_NOEMOTE, "", false));
    const PENALTY_DATA* p = w.ivan->pcdata->penalties;
    EXPECT_STREQ(p->imposer, PENALTY_CENSOR_IMPOSER);
    EXPECT_STREQ(p->reason, PENALTY_DEFAULT_REASON);
    EXPECT_EQ(p->start, PENALTY_NOW);
    EXPECT_TRUE(has_penalty(w.ivan, PENALTY_NOEMOTE));
    EXPECT_FALSE(has_penalty(w.ivan, PENALTY_NOSAY));
}

TEST_F(PenaltyTest, AMobileHasNone)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    EXPECT_FALSE(add_penalty(wolf, nullptr, PENALTY_NO_END, PENALTY_FREEZE, nullptr, false));
    EXPECT_FALSE(has_penalty(wolf, PENALTY_FREEZE));
    // Nothing is checked afterwards: the call only has to return for a character that holds no
    // penalties.
    expire_penalties(wolf);
}

// A hand-edited file may hold two entries of a kind; one expiry lifts both,
// with one text. A penalty without end stays, and removal lowers the
// points only when asked.
TEST_F(PenaltyTest, ExpiryLiftsWhatRanOut)
{
    add_penalty(w.ivan, nullptr, PENALTY_NO_END, PENALTY_DENY, nullptr, false);
    add_penalty(w.ivan, nullptr, PENALTY_NOW + 10, PENALTY_NOSAY, nullptr, false);
    // Hooked onto the list by hand, because add_penalty replaces an entry of the same kind instead
    // of adding a second one.
    PENALTY_DATA* twin = NEW_RECORD PENALTY_DATA;
    twin->kind = PENALTY_FREEZE;
    twin->end = PENALTY_NOW - 5;
    twin->next = w.ivan->pcdata->penalties;
    w.ivan->pcdata->penalties = twin;
    // Ends later than the entry that ran out 5 seconds ago, so it takes its place. An end equal to
    // the present must then count as run out.
    add_penalty(w.ivan, nullptr, PENALTY_NOW, PENALTY_FREEZE, nullptr, false);
    twin = NEW_RECORD PENALTY_DATA;
    twin->kind = PENALTY_FREEZE;
    // Still has 1000 seconds to run, yet goes with the other one, since expiry lifts the whole
    // kind.
    twin->end = PENALTY_NOW + 1000;
    twin->next = w.ivan->pcdata->penalties;
    w.ivan->pcdata->penalties = twin;
    const int points = w.ivan->pcdata->penalty_points;

    LogCapture log;
    expire_penalties(w.ivan);
    EXPECT_EQ(cap.take(w.ivan), "Время наказания истекло. Тебя разморозили.\r\n");
    EXPECT_NE(log.text().find("Ivan: freeze auto-removed."), std::string::npos) << log.text();
    EXPECT_EQ(count(w.ivan, PENALTY_FREEZE), 0) << "every entry of the kind goes";
    EXPECT_TRUE(has_penalty(w.ivan, PENALTY_DENY));
    EXPECT_TRUE(has_penalty(w.ivan, PENALTY_NOSAY));
    EXPECT_EQ(w.ivan->pcdata->penalty_points, points);

    current_time = PENALTY_NOW + 10;
    expire_penalties(w.ivan);
    EXPECT_EQ(cap.take(w.ivan), "Время наказания истекло. Тебе разрешено произносить.\r\n");
    // Far beyond every timed end: the endless penalty must not be taken for one that ran out long
    // ago.
    current_time = PENALTY_NOW + 100000000;
    expire_penalties(w.ivan);
    EXPECT_EQ(cap.take(w.ivan), "");
    EXPECT_TRUE(has_penalty(w.ivan, PENALTY_DENY));

    remove_penalty(w.ivan, PENALTY_DENY, true);
    EXPECT_FALSE(has_penalty(w.ivan, PENALTY_DENY));
    EXPECT_EQ(w.ivan->pcdata->penalty_points, points - 1);
}

} // namespace
