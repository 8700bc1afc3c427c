// Falling and sinking: a column of sky over a field, deep water over its bed,
// and what goes down through them one room per update.
#include "update.h"

#include "affects.h"
#include "comm.h"
#include "fight_damage.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"

#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

// The tests use this bit in two ways: fall_update may leave it on no object that it moved itself,
// and an object that carried it beforehand must keep it.
constexpr int64_t OBJ_ROTDEATH = 0x8000;
// Bit 51 does not fit into 32 bits, so the constant and the flags it is combined with have to be
// 64 bits wide.
constexpr int64_t ACT_RIDING = 0x8000000000000;
constexpr int64_t AFF_SWIM = 0x8000000;

// A fall's damage after the faller's own level factor.
int after_level(CHAR_DATA* ch, int amount)
{
    // The product is cut towards zero, so expected amounts must go through this function and not
    // be scaled by hand. The level is the faller's because the faller is recorded as the attacker
    // of its own fall.
    return int(amount * damage_level_multiplier(ch->level));
}

ROOM_INDEX_DATA* make_room(TinyWorld& w, AREA_DATA* area, int vnum, int sector)
{
    ROOM_INDEX_DATA* room = w.add_room(area, vnum, "Комната");
    room->sector = sector;
    return room;
}

// Direction 5 leads from the upper room to the lower and 4 back up. Both are made so that the pair
// is an ordinary two-way passage; the order of the arguments decides which room is above.
void lead_down(ROOM_INDEX_DATA* from, ROOM_INDEX_DATA* to)
{
    NEW_RECORD EXIT_DATA(from, 5, to, 0);
    NEW_RECORD EXIT_DATA(to, 4, from, 0);
}

bool has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Three air rooms stacked over a field, and deep water over its bed; the
// damage the two players and the horses take is watched and the random
// override is put back afterwards.
class FallTest : public ::testing::Test {
protected:
    // Builds two separate columns: 7000, 7001 and 7002 in the air over the field 7003, and the
    // lake 7010 over its bed 7011. Neither the field nor the bed has an exit down, so what gets
    // there stays.
    FallTest() : saved_override_(random_override())
    {
        sky = w.add_area("Sky", "Неб|о|а|у|о|ом|е", 7000, 7099);
        top = make_room(w, sky, 7000, SECT_AIR);
        middle = make_room(w, sky, 7001, SECT_AIR);
        low = make_room(w, sky, 7002, SECT_AIR);
        field = make_room(w, sky, 7003, SECT_FIELD);
        lead_down(top, middle);
        lead_down(middle, low);
        lead_down(low, field);
        lake = make_room(w, sky, 7010, SECT_WATER_NOSWIM);
        bed = make_room(w, sky, 7011, SECT_UNDERWATER);
        lead_down(lake, bed);
        watch.watch(w.ivan);
        watch.watch(w.maria);
        // The override also settles the damage, being held to the range that is rolled: for 10..30
        // a value of 100 gives 30 and -1 gives 10.
        random_set_override(100); // nobody below is hit
        cap.attach(w.ivan);
        cap.attach(w.maria);
    }
    ~FallTest() override { random_set_override(saved_override_); }

    // Riding at 75 from level 1 (the test keeps a snapshot of the table).
    void teach_ivan_riding()
    {
        const int riding = skill_number("riding");
        for (int& level : skill_table[riding].levels)
            level = 1;
        w.ivan->pcdata->learned[riding] = 75;
    }

    void place(CHAR_DATA* ch, ROOM_INDEX_DATA* room) { ch->put_in_room(room, false); }

    // Makes a new prototype for each object, so that material and weight can differ within one
    // test. The messages call every such object a stone whatever it is made of, since the material
    // is a separate field.
    OBJ_DATA* object(const char* material, int weight, ROOM_INDEX_DATA* room)
    {
        // Numbers run upwards from 7050: the first object gets 7050, the second 7051. The area
        // ends at 7099, which leaves room for 50 in one test.
        OBJ_INDEX_DATA* proto = w.add_obj_proto(sky, 7050 + int(protos_++), ITEM_TRASH, "камень stone",
                                                "кам|ень|ня|ню|ень|нем|не");
        // The prototype owns its material string, so the old one is released before a fresh copy
        // takes its place. Assigning the literal directly would leave the prototype holding text
        // it must not release.
        release_string(proto->material);
        proto->material = dup_string(material);
        proto->weight = weight;
        OBJ_DATA* obj = w.add_object(proto, room);
        obj->weight = weight;
        return obj;
    }

    // Gives a horse that meets the conditions for being mounted: the riding flag, a size above the
    // rider's, standing, and tied to its owner as a pet. The cases in saddle_cases spoil these one
    // by one. It is watched as well, so a blow that hurt the horse would show up in the record.
    CHAR_DATA* horse_of(CHAR_DATA* owner, ROOM_INDEX_DATA* room)
    {
        CHAR_DATA* horse = w.add_mobile(w.wolf_proto, room);
        horse->act |= ACT_RIDING;
        horse->size = 3;
        horse->position = POS_STANDING;
        owner->pet = horse;
        horse->master = owner;
        watch.watch(horse);
        return horse;
    }

    TinyWorld w;
    OutputCapture cap;
    DamageWatch watch;
    // Bound once to the watch's own list, so it shows later blows without being read again. It has
    // to be declared after the watch, because members are set up in the order of their
    // declaration.
    const std::vector<DealtDamage>& recorded = watch.blows();
    AREA_DATA* sky = nullptr;
    ROOM_INDEX_DATA* top = nullptr;
    ROOM_INDEX_DATA* middle = nullptr;
    ROOM_INDEX_DATA* low = nullptr;
    ROOM_INDEX_DATA* field = nullptr;
    ROOM_INDEX_DATA* lake = nullptr;
    ROOM_INDEX_DATA* bed = nullptr;

private:
    int saved_override_;
    unsigned protos_ = 0;
};

// ---------------------------------------------------------------------------
// Characters in the air

TEST_F(FallTest, AFallerPassesOneAirRoomPerUpdateAndIsHurtOnlyWhereItLands)
{
    CHAR_DATA* ivan = w.ivan;
    // The height of the damage depends on max_hit: 400 / 20 = 20 is the base, the roll runs from
    // 10 to 30, and the override takes the top of it.
    ivan->max_hit = ivan->hit = 400;
    place(ivan, top);
    place(w.maria, middle);
    // Without flying Maria would drop out of the middle room herself; she has to stay there to see
    // Ivan arrive.
    w.maria->affected_by |= AFF_FLYING;

    fall_update();
    EXPECT_EQ(ivan->in_room, middle);
    std::string seen = cap.take(ivan);
    EXPECT_TRUE(has(seen, "Ты падаешь вниз.")) << seen;
    EXPECT_TRUE(has(seen, "Ты продолжаешь лететь.")) << seen;
    EXPECT_TRUE(has(cap.take(w.maria), "Иван прилетает сверху."));
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(ivan->chr_flags & 0x20000, 0) << "the mark of this update is gone";

    // The second air room again brings no blow. The damage belongs to the landing and does not
    // grow with each room passed.
    fall_update();
    EXPECT_EQ(ivan->in_room, low);
    EXPECT_TRUE(has(cap.take(ivan), "Ты продолжаешь лететь."));
    EXPECT_TRUE(recorded.empty());

    fall_update();
    EXPECT_EQ(ivan->in_room, field);
    seen = cap.take(ivan);
    EXPECT_TRUE(has(seen, "Ты падаешь прямо на землю.")) << seen;
    EXPECT_FALSE(has(seen, "Ты продолжаешь лететь.")) << seen;
    ASSERT_EQ(recorded.size(), 1u);
    const DealtDamage& blow = recorded[0];
    EXPECT_EQ(blow.attacker, ivan);
    EXPECT_EQ(blow.victim, ivan);
    EXPECT_EQ(blow.amount, after_level(ivan, 30)) << "base 400 / 20, the highest of 10..30";
    EXPECT_EQ(blow.source, "") << "no skill and no weapon";
    EXPECT_EQ(ivan->hit, ivan->max_hit - blow.amount);
    EXPECT_EQ(ivan->daze, 12);
    EXPECT_EQ(ivan->wait, 12);

    // A further update must change nothing: the field is not air, so there is neither a move nor a
    // second blow.
    fall_update();
    EXPECT_EQ(ivan->in_room, field) << "the field holds it";
    EXPECT_EQ(recorded.size(), 1u);
}

TEST_F(FallTest, AMountFallsWithItsRiderAndBothLandTogether)
{
    CHAR_DATA* horse = w.add_mobile(w.wolf_proto, low);
    // The fixture watches the two players only, so the horse has to be added by hand or its blow
    // would go unrecorded.
    watch.watch(horse);
    place(w.ivan, low);
    // A mounted pair is two pointers that must agree, rider on the horse and mount on the player.
    // Nothing else keeps them together here, so both are set.
    horse->rider = w.ivan;
    w.ivan->mount = horse;

    fall_update();
    EXPECT_EQ(horse->in_room, field);
    EXPECT_EQ(w.ivan->in_room, field);
    EXPECT_EQ(w.ivan->mount, horse);
    EXPECT_TRUE(has(cap.take(w.ivan), "Ты на волчице падаешь вниз."));
    ASSERT_EQ(recorded.size(), 1u) << "only the mount is hurt";
    EXPECT_EQ(recorded[0].victim, horse);
}

// What keeps a character where it is.
struct HeldCase {
    const char* name;
    bool water;
    // A plain function pointer is enough because the lambdas in the table capture nothing; what
    // they need comes in as arguments.
    void (*hold)(CHAR_DATA* ch, TinyWorld& w);
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

// Each entry gives one reason to stay, the others being absent. For the furniture and the mount
// the support needs a reason of its own, a flag or flying, because a falling seat or mount takes
// its user down with it, as other tests here show.
const HeldCase held_cases[] = {
    {"flying", false, [](CHAR_DATA* ch, TinyWorld&) { ch->affected_by |= AFF_FLYING; }},
    {"held_up", false, [](CHAR_DATA* ch, TinyWorld&) { ch->comm |= 0x200000; }},
    {"immortal", false, [](CHAR_DATA* ch, TinyWorld&) { ch->level = LEVEL_IMMORTAL; }},
    {"on_furniture", false,
     [](CHAR_DATA* ch, TinyWorld& w) {
         OBJ_DATA* cloud = w.add_object(w.bag_proto, ch->in_room);
         cloud->extra_flags |= 0x4; // never falls itself
         ch->on = cloud;
     }},
    {"riding", false,
     [](CHAR_DATA* ch, TinyWorld& w) {
         CHAR_DATA* eagle = w.add_mobile(w.wolf_proto, ch->in_room);
         eagle->affected_by |= AFF_FLYING;
         ch->mount = eagle;
         eagle->rider = ch;
     }},
    {"swimming", true, [](CHAR_DATA* ch, TinyWorld&) { ch->affected_by |= AFF_SWIM; }},
    {"boat", true,
     [](CHAR_DATA* ch, TinyWorld& w) {
         OBJ_DATA* boat = w.give_object(w.bag_proto, ch);
         boat->item_type = 22;
     }},
};

// FallTest is already derived from testing::Test, so the parameter comes through
// WithParamInterface. TestWithParam would bring in testing::Test a second time.
class HeldTest : public FallTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldTest, StaysWhereItIs)
{
    const HeldCase& c = GetParam();
    ROOM_INDEX_DATA* room = c.water ? lake : top;
    w.ivan->move = 0; // too tired to swim
    place(w.ivan, room);
    // Must follow the placing: the cases with furniture and a mount put their support into the
    // room the character is in at this moment.
    c.hold(w.ivan, w);

    fall_update();
    EXPECT_EQ(w.ivan->in_room, room);
    EXPECT_TRUE(recorded.empty());
}

// The generator puts the case's name into the test's name. GoogleTest accepts only letters, digits
// and underscores there, and no two alike, which is why these names are written without spaces.
INSTANTIATE_TEST_SUITE_P(Fall, HeldTest, ::testing::ValuesIn(held_cases),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// Where the fall ends: the noun of the damage shows in its base.
struct LandingCase {
    const char* name;
    int sector;
    bool someone_below;
    int roll;
    const char* seen;
    int damage;
};

void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }

// The range goes from half the base to one and a half times the base in whole numbers. For shallow
// water 600 / 40 = 15, so it runs from 15 / 2 = 7 to 45 / 2 = 22. Landing on Maria has a base of
// 600 / 30 = 20, and with the low roll the result is 10.
const LandingCase landing_cases[] = {
    {"ground", SECT_FIELD, false, 100, "Ты падаешь прямо на землю.", 45},       // 600 / 20 = 30: 15..45
    {"shallow_water", SECT_WATER_SWIM, false, 100, "Ты падаешь прямо на воду.", 22}, // 600 / 40 = 15: 7..22
    {"nobody_hit", SECT_FIELD, true, 100, "Ты падаешь прямо на землю.", 45},
    {"on_someone", SECT_FIELD, true, -1, "Ты падаешь прямо на Марию.", 10}, // 600 / 30 = 20: 10..30
};

class LandingTest : public FallTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(LandingTest, HurtsByWhereItLands)
{
    const LandingCase& c = GetParam();
    field->sector = c.sector;
    w.ivan->max_hit = w.ivan->hit = 600;
    place(w.ivan, low);
    // When nobody is to be below, Maria waits in the top room, out of the way. Flying keeps her
    // there, and over the field it does not save her from being landed on.
    place(w.maria, c.someone_below ? field : top);
    w.maria->affected_by |= AFF_FLYING;
    random_set_override(c.roll);

    fall_update();
    const std::string seen = cap.take(w.ivan);
    EXPECT_TRUE(has(seen, c.seen)) << seen;
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].amount, after_level(w.ivan, c.damage));
    const bool hit = c.roll < 0 && c.someone_below;
    // Being knocked out is stored as an affect under the number of the blackjack skill, so that is
    // what is looked up, both where it must be present and where it must be missing.
    EXPECT_EQ(w.maria->is_affected(skill_number("blackjack")), hit) << "a roll of 60 or less knocks out";
    if (hit) {
        EXPECT_TRUE(has(cap.take(w.maria), "Ты теряешь сознание!"));
    }
}

INSTANTIATE_TEST_SUITE_P(Fall, LandingTest, ::testing::ValuesIn(landing_cases),
                         [](const ::testing::TestParamInfo<LandingCase>& info) { return std::string(info.param.name); });

TEST_F(FallTest, AFallerMountsItsOwnHorseWithTheRidingRoll)
{
    // Has to come before teach_ivan_riding, so that the copy holds the levels as they were before
    // the change.
    SkillTableSnapshot snapshot;
    teach_ivan_riding();
    CHAR_DATA* horse = horse_of(w.ivan, field);
    place(w.ivan, low);
    random_set_override(-1); // lands on the first below, rolls 0

    fall_update();
    EXPECT_EQ(w.ivan->mount, horse);
    EXPECT_EQ(horse->rider, w.ivan);
    const std::string seen = cap.take(w.ivan);
    EXPECT_TRUE(has(seen, "Ты вскакиваешь в седло.")) << seen;
    EXPECT_TRUE(recorded.empty()) << "a landing in the saddle does no harm";
    // A landing in the saddle costs a wait of 4 and no daze, against 12 of each for the fall to
    // the ground in the first test.
    EXPECT_EQ(w.ivan->wait, 4);
    EXPECT_EQ(w.ivan->daze, 0);
    EXPECT_FALSE(horse->is_affected(skill_number("blackjack")));
}

// Each of these keeps the faller out of the saddle: it lands on the horse.
struct SaddleCase {
    const char* name;
    void (*spoil)(CHAR_DATA* rider, CHAR_DATA* horse);
};

void PrintTo(const SaddleCase& c, std::ostream* os) { *os << c.name; }

// Each entry breaks one condition of horse_of or teach_ivan_riding and leaves the rest as they
// were. The pet case clears the rider's pointer alone, although the horse still names him as its
// master. In the size case an equal size is already too small: the horse must be strictly larger.
const SaddleCase saddle_cases[] = {
    {"no_skill", [](CHAR_DATA* rider, CHAR_DATA*) { rider->pcdata->learned[skill_number("riding")] = 0; }},
    {"not_its_pet", [](CHAR_DATA* rider, CHAR_DATA*) { rider->pet = nullptr; }},
    {"not_rideable", [](CHAR_DATA*, CHAR_DATA* horse) { horse->act &= ~ACT_RIDING; }},
    {"not_larger", [](CHAR_DATA* rider, CHAR_DATA* horse) { horse->size = rider->size; }},
    // Woken by the fall, a horse gets up unless a spell keeps it asleep.
    {"lying", [](CHAR_DATA*, CHAR_DATA* horse) {
         horse->position = POS_SLEEPING;
         horse->affected_by |= AFF_SLEEP;
     }},
    {"no_legs", [](CHAR_DATA* rider, CHAR_DATA*) { rider->parts &= ~PART_LEGS; }},
};

class SaddleTest : public FallTest, public ::testing::WithParamInterface<SaddleCase> {};

TEST_P(SaddleTest, KeepsTheFallerOutOfTheSaddle)
{
    SkillTableSnapshot snapshot;
    teach_ivan_riding();
    CHAR_DATA* horse = horse_of(w.ivan, field);
    // Comes after the skill and the horse have been set up, since those steps would write over
    // what it spoils.
    GetParam().spoil(w.ivan, horse);
    place(w.ivan, low);
    w.ivan->max_hit = w.ivan->hit = 600; // enough for the landing to hurt
    random_set_override(-1);

    fall_update();
    EXPECT_EQ(w.ivan->mount, nullptr);
    EXPECT_EQ(horse->rider, nullptr);
    // The horse is watched too, so a single record with Ivan as its victim shows that the one
    // landed on takes no blow of its own.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].victim, w.ivan);
    EXPECT_EQ(w.ivan->wait, 12);
}

INSTANTIATE_TEST_SUITE_P(Fall, SaddleTest, ::testing::ValuesIn(saddle_cases),
                         [](const ::testing::TestParamInfo<SaddleCase>& info) { return std::string(info.param.name); });

TEST_F(FallTest, ASaddleThatIsTakenStaysTaken)
{
    SkillTableSnapshot snapshot;
    teach_ivan_riding();
    // Everything else about this horse would let Ivan mount, pet and skill included, so Maria in
    // the saddle is the one thing in his way.
    CHAR_DATA* horse = horse_of(w.ivan, field);
    place(w.maria, field);
    w.maria->mount = horse;
    horse->rider = w.maria;
    place(w.ivan, low);
    random_set_override(-1);

    fall_update();
    EXPECT_EQ(horse->rider, w.maria);
    EXPECT_EQ(w.ivan->mount, nullptr);
}

// ---------------------------------------------------------------------------
// Characters in the water

TEST_F(FallTest, ASwimmerSwimsWhileItHasTheStrengthAndThenSinks)
{
    CHAR_DATA* ivan = w.ivan;
    // A turn at the surface costs 20 here: 30 becomes 10. The 10 left are too few for the next
    // one, so Ivan sinks, and sinking takes nothing more from him.
    ivan->move = 30;
    place(ivan, lake);

    fall_update();
    EXPECT_EQ(ivan->in_room, lake);
    EXPECT_EQ(ivan->move, 10);

    fall_update();
    EXPECT_EQ(ivan->in_room, bed);
    EXPECT_EQ(ivan->move, 10);
    const std::string seen = cap.take(ivan);
    EXPECT_TRUE(has(seen, "Ты тонешь.")) << seen;
    EXPECT_TRUE(has(seen, "Ты медленно опускаешься на дно.")) << seen;
    EXPECT_TRUE(recorded.empty()) << "sinking does not hurt";
}

TEST_F(FallTest, SwimmingUnderWaterCostsLess)
{
    ROOM_INDEX_DATA* deeper = make_room(w, sky, 7012, SECT_UNDERWATER);
    lead_down(bed, deeper);
    // Under water a turn costs 10: 35, then 25, then 15. With 15 left Ivan goes down although that
    // is more than the cost, so the strength asked for is higher than what is taken.
    w.ivan->move = 35;
    place(w.ivan, bed);

    fall_update();
    EXPECT_EQ(w.ivan->move, 25);
    fall_update();
    EXPECT_EQ(w.ivan->move, 15);
    fall_update();
    EXPECT_EQ(w.ivan->in_room, deeper);
}

// ---------------------------------------------------------------------------
// Objects

TEST_F(FallTest, AWeightlessObjectFloatsDownAndHitsNobody)
{
    place(w.maria, field);
    // Weight 0 is what makes the difference here, not the material. With the same override the
    // stone of weight 50 in the next test knocks Maria out, while this one lands without wear.
    OBJ_DATA* feather = object("feathers", 0, low);
    random_set_override(-1); // a heavy object would hit Maria

    fall_update();
    EXPECT_EQ(feather->in_room, field);
    EXPECT_TRUE(has(cap.take(w.maria), "Камень плавно опускается на землю."));
    EXPECT_EQ(w.maria->daze, 0);
    EXPECT_FALSE(w.maria->is_affected(skill_number("blackjack")));
    EXPECT_EQ(feather->condition, 100);
}

TEST_F(FallTest, AHeavyObjectHitsAMortalBelow)
{
    place(w.maria, field);
    OBJ_DATA* stone = object("stone", 50, low);
    random_set_override(-1); // the first mortal, knocked out

    fall_update();
    EXPECT_EQ(stone->in_room, field);
    const std::string seen = cap.take(w.maria);
    EXPECT_TRUE(has(seen, "Камень падает на тебя!")) << seen;
    EXPECT_TRUE(has(seen, "Ты теряешь сознание!")) << seen;
    EXPECT_TRUE(w.maria->is_affected(skill_number("blackjack")));
    // Hitting somebody wears the stone by 5, from 100 to 95; the same material on bare ground
    // loses 10, as material_cases shows.
    EXPECT_EQ(stone->condition, 95);
}

TEST_F(FallTest, AnObjectFallsOneRoomPerUpdate)
{
    OBJ_DATA* stone = object("stone", 50, top);
    // Nothing holds Maria up here, so she sees the stone arrive only if it gets to the middle room
    // before she drops out of it herself.
    place(w.maria, middle);

    fall_update();
    EXPECT_EQ(stone->in_room, middle);
    EXPECT_TRUE(has(cap.take(w.maria), "Камень стремительно прилетает."));
    EXPECT_EQ(stone->extra_flags & OBJ_ROTDEATH, 0) << "the mark of this update is gone";
    EXPECT_EQ(stone->condition, 100);
}

TEST_F(FallTest, TheUpdateLeavesOtherObjectsFlagsAlone)
{
    OBJ_DATA* rotting = w.add_object(w.bag_proto, w.square);
    rotting->extra_flags |= OBJ_ROTDEATH;
    // This bag hangs in the air with nothing under it and still stays, because an object that
    // already has the mark is passed over. The other lies on ordinary ground; in both cases the
    // mark has to survive the clearing at the end of the update.
    OBJ_DATA* up_there = w.add_object(w.bag_proto, top);
    up_there->extra_flags |= OBJ_ROTDEATH;

    fall_update();
    EXPECT_NE(rotting->extra_flags & OBJ_ROTDEATH, 0);
    EXPECT_NE(up_there->extra_flags & OBJ_ROTDEATH, 0);
    EXPECT_EQ(up_there->in_room, top);
}

// What the ground does to an object by its material, when nobody is hit.
struct MaterialCase {
    const char* name;
    const char* material;
    const char* seen;
    int condition; // -1: destroyed
};

void PrintTo(const MaterialCase& c, std::ostream* os) { *os << c.name; }

const MaterialCase material_cases[] = {
    {"dull", "adamant", "Камень с глухим ударом ударяется о землю.", 95},
    {"shatters", "glass", "Падая с высоты, камень разлетается на мелкие кусочки.", -1},
    {"metal", "iron", "Камень со звонким ударом ударяется о землю.", 90},
    {"other", "stone", "Камень падает на землю.", 90},
};

class MaterialTest : public FallTest, public ::testing::WithParamInterface<MaterialCase> {};

TEST_P(MaterialTest, TheGroundAnswersByMaterial)
{
    const MaterialCase& c = GetParam();
    place(w.maria, field);
    // An immortal is not picked as a target, so the object reaches the ground and Maria can still
    // read the line about it.
    w.maria->level = LEVEL_IMMORTAL; // never hit
    OBJ_DATA* obj = object(c.material, 50, low);
    OBJ_DATA* inside = w.add_object(w.torch_proto, field);
    inside->into_container(obj);
    random_set_override(0);
    // A fixed seed makes whatever is drawn here the same on each run.
    random_seed(1, 2);

    fall_update();
    EXPECT_TRUE(has(cap.take(w.maria), c.seen));
    if (c.condition < 0) {
        // A destroyed object is told by its valid mark. The torch inside must outlive it and lie
        // in the field, the room the object was falling into and not the one it came from.
        EXPECT_FALSE(obj->valid);
        EXPECT_EQ(inside->in_room, field) << "the contents are spilt below";
    } else {
        EXPECT_EQ(obj->in_room, field);
        EXPECT_EQ(obj->condition, c.condition);
        EXPECT_EQ(inside->in_obj, obj);
    }
}

INSTANTIATE_TEST_SUITE_P(Fall, MaterialTest, ::testing::ValuesIn(material_cases),
                         [](const ::testing::TestParamInfo<MaterialCase>& info) { return std::string(info.param.name); });

TEST_F(FallTest, WaterTakesHeavyObjectsDownAndLeavesFloatingOnes)
{
    place(w.maria, bed);
    place(w.ivan, lake);
    // Ivan has to keep afloat to read the line at the surface while Maria reads the one on the
    // bed.
    w.ivan->affected_by |= AFF_SWIM;
    OBJ_DATA* stone = object("stone", 50, lake);
    OBJ_DATA* plank = object("wood", 50, lake);
    OBJ_DATA* buoy = object("stone", 50, lake);
    // The flag keeps this stone afloat against its material and weight, whereas the plank floats
    // for being made of wood.
    buoy->extra_flags |= 0x40000000;

    fall_update();
    EXPECT_EQ(stone->in_room, bed);
    EXPECT_EQ(plank->in_room, lake);
    EXPECT_EQ(buoy->in_room, lake);
    EXPECT_TRUE(has(cap.take(w.ivan), "Камень скрывается в глубине."));
    EXPECT_TRUE(has(cap.take(w.maria), "Камень опускается на дно."));
    EXPECT_EQ(stone->condition, 100);
}

TEST_F(FallTest, ThoseSittingOnAnObjectGoDownWithIt)
{
    OBJ_DATA* bench = object("stone", 50, low);
    bench->item_type = ITEM_FURNITURE;
    place(w.ivan, low);
    // Ivan is held by what he sits on, so he has no fall of his own: he changes rooms with the
    // bench, keeps his seat and takes no damage.
    w.ivan->on = bench;

    fall_update();
    EXPECT_EQ(bench->in_room, field);
    EXPECT_EQ(w.ivan->in_room, field);
    EXPECT_EQ(w.ivan->on, bench);
    const std::string seen = cap.take(w.ivan);
    EXPECT_TRUE(has(seen, "Ты падаешь вместе с камнем.")) << seen;
    EXPECT_TRUE(recorded.empty());
}

TEST_F(FallTest, GrayWallsAndMansionsKeepWhatIsInThem)
{
    place(w.ivan, top);
    top->room_flags |= 0x200000000;
    fall_update();
    EXPECT_EQ(w.ivan->in_room, top);

    // The room flag is cleared first, so that in the second update the mansion area alone can be
    // what holds Ivan.
    top->room_flags = 0;
    mansion_area = sky;
    fall_update();
    // The variable is global, so it is reset right after the update, before any check. The last
    // update then shows that Ivan does fall once both reasons are gone.
    mansion_area = nullptr;
    EXPECT_EQ(w.ivan->in_room, top);

    fall_update();
    EXPECT_EQ(w.ivan->in_room, middle);
}

} // namespace
