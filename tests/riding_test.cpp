// The riding link: both halves set and cleared together, the covers a rider
// loses on mounting and gets back on parting, and pairs that end up apart.
#include "riding.h"

#include "affects.h"
#include "character.h"
#include "magic.h"
#include "mem.h"
#include "service_standins.h"
#include "skills.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

#include <string>
#include <vector>

namespace {

// Ivan and the wolf stand in the same square, unlinked, when a test starts. The output of both
// players is captured, so a test can also prove that nothing was said.
class RidingTest : public ::testing::Test {
protected:
    RidingTest()
    {
        fly = skill_number("fly");
        horse = w.add_mobile(w.wolf_proto, w.square);
        horse->size = 3;
        cap.attach(w.ivan);
        cap.attach(w.maria);
    }
    // Gives both a skill affect and its bit, so a test can see that link_rider removes the affect
    // and that the bit goes with it.
    void cover(CHAR_DATA* ch, int skill, int64_t bit)
    {
        char_add_affect(ch, JOIN_STRONGER, skill, AFFECT_FROM_SPELL, 5, 10, {{APPLY_AFFECT_BITS, bit}});
    }

    TinyWorld w;
    OutputCapture cap;
    SpellWatch spells; // the spells cast on the rider
    CHAR_DATA* horse = nullptr;
    int fly = 0;
};

TEST_F(RidingTest, MountingSetsBothLinksAndDropsTheCoversAndTheFurniture)
{
    CHAR_DATA* ivan = w.ivan;
    cover(ivan, gsn_hide, AFF_HIDE);
    cover(ivan, gsn_sneak, AFF_SNEAK);
    cover(ivan, fly, AFF_FLYING);
    // The control: an affect of the same make that mounting must leave alone.
    cover(ivan, gsn_haste, 0x200000);
    ivan->on = w.add_object(w.bag_proto, w.square);

    link_rider(ivan, horse);
    EXPECT_EQ(ivan->mount, horse);
    EXPECT_EQ(horse->rider, ivan);
    EXPECT_EQ(ivan->on, nullptr);
    EXPECT_FALSE(ivan->is_affected(gsn_hide));
    EXPECT_FALSE(ivan->is_affected(gsn_sneak));
    EXPECT_FALSE(ivan->is_affected(fly));
    EXPECT_EQ(ivan->affected_by & (AFF_HIDE | AFF_SNEAK | int64_t(AFF_FLYING)), 0);
    EXPECT_TRUE(ivan->is_affected(gsn_haste)) << "only the three covers go";
}

// Parting from either side, with or without getting the covers back.
struct UnlinkCase {
    const char* name;
    // Which half is handed to unlink_rider; either must find and clear the other.
    bool from_mount;
    // Passed as the second argument. When true, the rider gets back the covers his race grants;
    // when false, the links are cleared and no spell is cast.
    bool strip;
};

// GoogleTest finds this overload by the argument's type and prints the case name in place of raw
// bytes.
void PrintTo(const UnlinkCase& c, std::ostream* os) { *os << c.name; }

const UnlinkCase unlink_cases[] = {
    {"rider_strip", false, true},
    {"mount_strip", true, true},
    {"rider_plain", false, false},
    {"mount_plain", true, false},
};

class UnlinkTest : public RidingTest, public ::testing::WithParamInterface<UnlinkCase> {};

TEST_P(UnlinkTest, ClearsBothLinksAndRestoresWhatTheRaceGrants)
{
    const UnlinkCase& c = GetParam();
    // The race lists the skills as fly, sneak, hide, but the spells are expected as hide, sneak,
    // fly. The order therefore comes from unlink_rider and not from the race's list.
    for (int skill : {fly, gsn_sneak, gsn_hide})
        w.human->spells.skills.push_back(skill);
    link_rider(w.ivan, horse);

    unlink_rider(c.from_mount ? horse : w.ivan, c.strip);
    EXPECT_EQ(w.ivan->mount, nullptr);
    EXPECT_EQ(horse->rider, nullptr);
    const std::vector<int> expected = c.strip ? std::vector<int>{gsn_hide, gsn_sneak, fly} : std::vector<int>{};
    EXPECT_EQ(spells.performed(), expected) << "the rider, in this order";
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Riding, UnlinkTest, ::testing::ValuesIn(unlink_cases),
                         [](const ::testing::TestParamInfo<UnlinkCase>& info) { return std::string(info.param.name); });

TEST_F(RidingTest, UnlinkingWithoutALinkDoesNothing)
{
    // With a skill to restore, a wrong unlink would show up as a cast spell.
    w.human->spells.skills.push_back(fly);
    unlink_rider(w.ivan, true);
    unlink_if_apart(w.ivan);
    split_rider_if_apart(w.ivan);
    EXPECT_TRUE(spells.bodies.empty());
    EXPECT_EQ(cap.text(w.ivan), "");
    EXPECT_EQ(w.ivan->daze, 0);
}

TEST_F(RidingTest, APairInOneRoomStaysLinked)
{
    link_rider(w.ivan, horse);
    unlink_if_apart(horse);
    split_rider_if_apart(w.ivan);
    EXPECT_EQ(w.ivan->mount, horse);
    EXPECT_EQ(horse->rider, w.ivan);
    EXPECT_EQ(cap.text(w.ivan), "");
}

TEST_F(RidingTest, APairApartIsUnlinkedSilently)
{
    // The silent unlink still restores the race's covers, as unlink_rider does with its second
    // argument true.
    w.human->spells.skills.push_back(fly);
    link_rider(w.ivan, horse);
    horse->put_in_room(w.market, false);

    unlink_if_apart(horse);
    EXPECT_EQ(w.ivan->mount, nullptr);
    EXPECT_EQ(horse->rider, nullptr);
    EXPECT_EQ(spells.performed(), std::vector<int>{fly});
    EXPECT_EQ(cap.text(w.ivan), "");
    EXPECT_EQ(w.ivan->daze, 0);
}

// Unlike unlink_if_apart, split_rider_if_apart has consequences: the rider is dazed, he and his
// room read of the fall, and the room where the mount now stands reads that it has lost its rider.
TEST_F(RidingTest, AMountTakenAwayLeavesItsRiderDazedOnTheGround)
{
    CHAR_DATA* olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 10, w.market);
    cap.attach(olga);
    link_rider(w.ivan, horse);
    horse->put_in_room(w.market, false); // summoned away

    // Asked from the mount's side here; the tests above ask from the rider's.
    split_rider_if_apart(horse);
    EXPECT_EQ(w.ivan->mount, nullptr);
    EXPECT_EQ(horse->rider, nullptr);
    EXPECT_EQ(w.ivan->daze, 48);
    EXPECT_EQ(cap.text(w.ivan), "Ой! А куда делась волчица?! Ты падаешь!\r\n");
    EXPECT_EQ(cap.text(w.maria), "Иван падает!\r\n");
    // The text carries a Latin "c" in "осталаcь".
    EXPECT_EQ(cap.text(olga), "Волчица осталаcь без всадника.\r\n");
}

} // namespace

namespace {

struct CurseCase {
    const char* name;
    bool rider_cursed;
    bool horse_cursed;
    bool riding;
    bool ask_horse; // ask about the horse instead of its rider
    bool cursed;
};

} // namespace

// Portals that refuse the cursed look at the traveller and at what carries
// him, never the other way round.
TEST_F(RidingTest, CurseOfTheRiderOrOfTheMountHeRides)
{
    // A rider answers for himself and for the mount he is on, while a mount answers only for
    // itself. A cursed horse that merely stands beside him does not count.
    const CurseCase cases[] = {
        {"nobody", false, false, true, false, false},
        {"rider on foot", true, false, false, false, true},
        {"rider mounted", true, false, true, false, true},
        {"mount ridden", false, true, true, false, true},
        {"mount beside him", false, true, false, false, false},
        {"horse asked, rider cursed", true, false, true, true, false},
        {"horse asked, itself cursed", false, true, true, true, true},
    };
    for (const CurseCase& c : cases) {
        SCOPED_TRACE(c.name);
        w.ivan->affected_by = c.rider_cursed ? AFF_CURSE : 0;
        horse->affected_by = c.horse_cursed ? AFF_CURSE : 0;
        if (c.riding)
            link_rider(w.ivan, horse);
        EXPECT_EQ(char_or_mount_cursed(c.ask_horse ? horse : w.ivan), c.cursed);
        // Parted again so that the next case can start on foot. With false no covers are cast
        // back.
        if (c.riding)
            unlink_rider(w.ivan, false);
    }
    EXPECT_FALSE(char_or_mount_cursed(nullptr));
}

namespace {

// Whoever is linked, each half points back at its partner and nobody rides
// and is ridden at once.
void expect_pairs(std::initializer_list<CHAR_DATA*> chars)
{
    // Checks the links from both ends, since a refused link could leave one half pointing at a
    // partner that does not point back.
    for (CHAR_DATA* ch : chars) {
        SCOPED_TRACE(ch->name);
        if (ch->mount) {
            EXPECT_EQ(ch->mount->rider, ch);
        }
        if (ch->rider) {
            EXPECT_EQ(ch->rider->mount, ch);
        }
        EXPECT_FALSE(ch->mount && ch->rider);
    }
}

} // namespace

TEST_F(RidingTest, LinkingOneAlreadyLinkedIsRefusedAndKeepsThePairs)
{
    CHAR_DATA* pony = w.add_mobile(w.horse_proto, w.square);
    link_rider(w.ivan, horse);
    // Each row breaks one rule while Ivan rides the wolf: the rider already rides, the mount is
    // already ridden, the would-be rider is a mount, or the would-be mount is a rider.
    const struct {
        const char* name;
        CHAR_DATA* rider;
        CHAR_DATA* mount;
    } cases[] = {
        {"rider already rides", w.ivan, pony},
        {"mount already ridden", w.maria, horse},
        {"rider is ridden", horse, pony},
        {"mount rides", pony, w.ivan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that the message of an earlier refusal cannot satisfy
        // the check.
        LogCapture log;
        link_rider(c.rider, c.mount);
        EXPECT_NE(log.text().find("link_rider: "), std::string::npos);
        // A refusal must keep the old pair whole and leave the newcomers without even half a link.
        EXPECT_EQ(w.ivan->mount, horse);
        EXPECT_EQ(horse->rider, w.ivan);
        EXPECT_EQ(pony->rider, nullptr);
        EXPECT_EQ(pony->mount, nullptr);
        EXPECT_EQ(w.maria->mount, nullptr);
        expect_pairs({w.ivan, w.maria, horse, pony});
    }

    // Linking the same pair again changes nothing and logs nothing.
    LogCapture log;
    // Repeating an existing link is not a refusal, so it must not log.
    link_rider(w.ivan, horse);
    EXPECT_EQ(log.text(), "");
    expect_pairs({w.ivan, horse});

    // Parted, each may be linked anew.
    unlink_rider(horse, false);
    link_rider(w.maria, horse);
    link_rider(w.ivan, pony);
    EXPECT_EQ(w.maria->mount, horse);
    EXPECT_EQ(w.ivan->mount, pony);
    expect_pairs({w.ivan, w.maria, horse, pony});
    // One pair is parted from the rider's side and the other from the mount's, which leaves nobody
    // linked at the end.
    unlink_rider(w.maria, false);
    unlink_rider(pony, false);
}
