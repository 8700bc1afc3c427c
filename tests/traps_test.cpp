// Traps: setting them with `trap`, whom they wait for, springing them on
// walkers and riders, searching for them and taking them apart; and the
// concealment and saddle rules a sprung trap calls.
#include "tracks.h"

#include "act_move.h"
#include "affects.h"
#include "arguments.h"
#include "fight_blows.h"
#include "handlers.h"
#include "mem.h"
#include "movement.h"
#include "mudstate.h"
#include "objects.h"
#include "position.h"
#include "random.h"
#include "riding.h"
#include "skills.h"
#include "std/scoped_value.h"
#include "util.h"

#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A line of three rooms (square, market, glade) and a ninja who sets traps
// from the temple north of the square.
class TrapsTest : public ::testing::Test {
public:
    // The world `w` already exists when this body runs, because members are built first. It
    // creates the ninja and two prototypes, one per trap kind: the dagger for blades and the clot
    // for noise. Tests lay objects from these prototypes themselves.
    TrapsTest()
    {
        // The override is global state, so it is reset before the world is filled and again in the
        // destructor. A roll forced by one test, such as 100 for a failed disarm, therefore can't
        // leak into the next.
        random_set_override(0);
        setter = w.add_player("Kira", "Кир|а|ы|е|у|ой|е", SEX_FEMALE, 50, w.temple);
        make_ninja(setter);
        dagger_proto = w.add_obj_proto(w.city, 3020, ITEM_WEAPON, "кинжал dagger", "кинжал||а|у||ом|е");
        // Weapon kind 2 is one that `trap` accepts. The refusal cases overwrite this field on the
        // laid object with 0, 6 or 7 to get a forbidden weapon.
        dagger_proto->value[0] = 2;
        dagger_proto->value[1] = 100;
        clot_proto = w.add_obj_proto(w.city, 3021, ITEM_ENERGY_CLOT, "сгусток clot", "сгуст|ок|ка|ку|ок|ком|ке");
        // Ivan may be aimed at: a fighter of the setter's size.
        w.ivan->level = 50;
        // A trap springs on a player only if its setter may attack that player. With `pk_status`
        // cleared on Ivan, the same trap stops matching him, as
        // AVictimTheSetterMayNotAttackIsSpared shows.
        for (CHAR_DATA* ch : {setter, w.ivan})
            ch->pcdata->pk_status = 1;
        // Captured text piles up until `take` hands it over and empties it. Many tests therefore
        // call `take` once just to discard arrival messages before the command they examine.
        for (CHAR_DATA* ch : {setter, w.ivan, w.maria})
            cap.attach(ch);
    }
    ~TrapsTest() override { random_set_override(0); }

    // Gives the class bit and all four trap skills at 100. A refusal case can then zero a single
    // skill and be sure that this skill alone causes the answer.
    static void make_ninja(CHAR_DATA* ch)
    {
        ch->act |= ACT_NINJA;
        for (int sn : {gsn_weapon_trap, gsn_rider_trap, gsn_detect_trap, gsn_disarm_trap})
            ch->pcdata->learned[sn] = 100;
    }
    // A trap of the object kind lying in the room, set by the owner for the victims.
    OBJ_DATA* trap(OBJ_INDEX_DATA* proto, ROOM_INDEX_DATA* room, const char* victims, const char* owner = "Kira")
    {
        // Builds the finished state by hand instead of running `do_trap`, so no skill, level or
        // room check applies and the owner may be a name with no character behind it. The flags,
        // owner, victim list and room mark must stay in step with what
        // SettingHidesTheObjectAsATrapForTheNamedVictims expects of the command.
        OBJ_DATA* obj = w.add_object(proto, room);
        obj->extra_flags |= ITEM_TRAP | ITEM_HIDDEN;
        // The owner is a C string and goes through `replace_string`, while the victim list in
        // `killer` is assigned directly and compared as a string object.
        replace_string(obj->owner, owner);
        obj->killer = victims;
        room->room_flags |= ROOM_HAS_TRAPS;
        return obj;
    }
    // With 100000 hit points the wolf outlives several blades, so a test can still read its wait,
    // position and hit points afterwards. The test about a deadly trap adds its wolf directly and
    // gives it 1 hit point.
    CHAR_DATA* sturdy_wolf(ROOM_INDEX_DATA* room)
    {
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, room);
        wolf->hit = wolf->max_hit = 100000;
        return wolf;
    }
    OBJ_DATA* lay(OBJ_INDEX_DATA* proto) { return w.add_object(proto, w.market); }
    OBJ_DATA* lay_dagger() { return lay(dagger_proto); }
    ROOM_INDEX_DATA* market() { return w.market; }
    static bool is_trap(OBJ_DATA* obj) { return obj->extra_flags & ITEM_TRAP; }
    // Counts hidden and revealed traps alike, since it looks at ITEM_TRAP alone. A sprung or
    // disarmed trap stays on the floor as an object but drops out of this count.
    static int traps_in(ROOM_INDEX_DATA* room)
    {
        int n = 0;
        for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content)
            n += is_trap(obj);
        return n;
    }

    // Declared before `cap` on purpose to be kept: members are destroyed in reverse order, so the
    // capture goes away while the characters attached to it still exist.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* setter = nullptr;
    OBJ_INDEX_DATA* dagger_proto = nullptr;
    OBJ_INDEX_DATA* clot_proto = nullptr;
};

// ---------------------------------------------------------------------------
// The command's refusals

struct TrapRefusalCase {
    const char* name;
    const char* line;
    // Runs after the ninja has reached the market and her output has been emptied. It may be null
    // when the bare room is enough. It gets the fixture as an argument because the table's lambdas
    // are not members, which is also why the fixture's helpers are public.
    std::function<void(TrapsTest&, CHAR_DATA* ninja)> setup;
    const char* answer;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the case
// type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const TrapRefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrapRefusalTest : public TrapsTest, public ::testing::WithParamInterface<TrapRefusalCase> {};

// Each row breaks one condition and leaves the others satisfied, so the exact answer identifies
// the check that stopped the command. A new row should do the same, or the order of the checks in
// `do_trap` will decide its result.
const TrapRefusalCase trap_refusal_cases[] = {
    {"no_words", "", nullptr,
     "Формат: trap <предмет> <жертва1> [<жертва2> <жертва3> <жертва4>], trap find <направление>, trap disarm "
     "<предмет>.\r\n"},
    {"nothing_here", "dagger wolf", nullptr,
     "Тут нет такого предмета (или он все ещё у тебя в руках или в рюкзаке).\r\n"},
    {"carried_not_lying", "dagger wolf", [](TrapsTest& t, CHAR_DATA* n) { t.lay_dagger()->give_to(n); },
     "Тут нет такого предмета (или он все ещё у тебя в руках или в рюкзаке).\r\n"},
    {"already_a_trap", "dagger wolf",
     [](TrapsTest& t, CHAR_DATA*) { t.trap(t.dagger_proto, t.market(), "%wolf", "Maria"); },
     "Предмет уже закреплен в ловушке.\r\n"},
    {"no_noise_skill", "clot wolf",
     [](TrapsTest& t, CHAR_DATA* n) {
         // The clot depends on the rider trap skill and the dagger on the weapon trap skill. The
         // other skill stays at 100 here, which proves that the two are not interchangeable.
         n->pcdata->learned[gsn_rider_trap] = 0;
         t.lay(t.clot_proto);
     },
     "Ты не умеешь ставить шумовые ловушки.\r\n"},
    {"no_weapon_skill", "dagger wolf",
     [](TrapsTest& t, CHAR_DATA* n) {
         n->pcdata->learned[gsn_weapon_trap] = 0;
         t.lay_dagger();
     },
     "Ты не умеешь ставить механические ловушки.\r\n"},
    {"exotic_weapon", "dagger wolf", [](TrapsTest& t, CHAR_DATA*) { t.lay_dagger()->value[0] = 0; },
     "Этот вид оружия нельзя применять в ловушках.\r\n"},
    {"flail", "dagger wolf", [](TrapsTest& t, CHAR_DATA*) { t.lay_dagger()->value[0] = 6; },
     "Этот вид оружия нельзя применять в ловушках.\r\n"},
    {"whip", "dagger wolf", [](TrapsTest& t, CHAR_DATA*) { t.lay_dagger()->value[0] = 7; },
     "Этот вид оружия нельзя применять в ловушках.\r\n"},
    {"neither_weapon_nor_clot", "torch wolf", [](TrapsTest& t, CHAR_DATA*) { t.lay(t.w.torch_proto); },
     "Предмет должен быть оружием или сгустком энергии.\r\n"},
    {"above_the_setter", "dagger wolf",
     [](TrapsTest& t, CHAR_DATA* n) { t.lay_dagger()->level = n->level + 1; },
     "У тебя недостаточно опыта, чтобы использовать это оружие.\r\n"},
    {"safe_room", "dagger wolf",
     [](TrapsTest& t, CHAR_DATA*) {
         t.lay_dagger();
         t.market()->room_flags |= ROOM_SAFE;
     },
     "Здесь запрещено ставить ловушки.\r\n"},
    {"law_room", "dagger wolf",
     [](TrapsTest& t, CHAR_DATA*) {
         t.lay_dagger();
         t.market()->room_flags |= 0x800000;
     },
     "Здесь запрещено ставить ловушки.\r\n"},
    {"water", "dagger wolf",
     [](TrapsTest& t, CHAR_DATA*) {
         t.lay_dagger();
         t.market()->sector = SECT_WATER_SWIM;
     },
     "Здесь негде закрепить ловушку.\r\n"},
    {"air", "dagger wolf",
     [](TrapsTest& t, CHAR_DATA*) {
         t.lay_dagger();
         t.market()->sector = SECT_AIR;
     },
     "Здесь негде закрепить ловушку.\r\n"},
    {"no_victims", "dagger", [](TrapsTest& t, CHAR_DATA*) { t.lay_dagger(); },
     "Укажите, на кого должна среагировать ловушка? (mob, player, all или имя конкретного игрока)\r\n"},
    {"find_unskilled", "find east",
     [](TrapsTest&, CHAR_DATA* n) { n->pcdata->learned[gsn_detect_trap] = 0; },
     "Ты не умеешь находить механические ловушки.\r\n"},
    {"find_nowhere", "find sideways", nullptr, "Неправильное направление.\r\n"},
    {"disarm_unskilled", "disarm", [](TrapsTest&, CHAR_DATA* n) { n->pcdata->learned[gsn_disarm_trap] = 0; },
     "Ты не умеешь обезвреживать механические ловушки.\r\n"},
    {"disarm_nothing_named", "disarm dagger", nullptr, "Какой предмет ты хочешь извлечь из ловушки?\r\n"},
    {"disarm_no_trap", "disarm dagger", [](TrapsTest& t, CHAR_DATA*) { t.lay_dagger(); },
     "Это - не ловушка.\r\n"},
    // Another's hidden trap is not seen.
    {"disarm_none_seen", "disarm",
     [](TrapsTest& t, CHAR_DATA*) { t.trap(t.dagger_proto, t.market(), "%wolf", "Somebody"); },
     "Ты не видишь тут ловушек, которые ты могла бы обезвредить.\r\n"},
};

TEST_P(TrapRefusalTest, RefusesAndChangesNothing)
{
    const TrapRefusalCase& c = GetParam();
    CHAR_DATA* ninja = w.maria;
    // Maria plays the ninja here, not the fixture's `setter`. That is why the row with an existing
    // trap names "Maria" as its owner, and why a trap by "Somebody" counts as another's.
    make_ninja(ninja);
    // Level 50 is the base for the row `above_the_setter`, which raises the dagger to 51, one
    // level too many.
    ninja->level = 50;
    transfer_char(ninja, w.market, true);
    cap.take(ninja);
    if (c.setup)
        c.setup(*this, ninja);
    // Counted after the setup because some rows lay a trap of their own: `already_a_trap` starts
    // from 1 and must still end with 1.
    const int traps_before = traps_in(w.market);
    run_with_copy(ninja, do_trap, c.line);
    EXPECT_EQ(cap.take(ninja), c.answer);
    EXPECT_EQ(ninja->in_room, w.market);
    EXPECT_EQ(traps_in(w.market), traps_before);
    // A refusal costs no time, whereas a successful setting leaves a wait of 13.
    EXPECT_EQ(ninja->wait, 0);
    // The search bit lives in the global `mud_state`, not on the character, so a refused `find`
    // that left it set would outlast the command.
    EXPECT_EQ(mud_state & MUD_TRAP_SEARCH, 0);
}

INSTANTIATE_TEST_SUITE_P(Refusals, TrapRefusalTest, ::testing::ValuesIn(trap_refusal_cases),
                         [](const ::testing::TestParamInfo<TrapRefusalCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // suffixes and requires them to be unique, so the `name` of a new row
                             // must follow the same rule.
                             return std::string(info.param.name);
                         });

TEST_F(TrapsTest, SettingHidesTheObjectAsATrapForTheNamedVictims)
{
    transfer_char(setter, w.market, true);
    transfer_char(w.maria, w.market, true);
    OBJ_DATA* dagger = w.add_object(dagger_proto, w.market);
    cap.take(setter);
    cap.take(w.maria);
    // Cleared so that the wait checked below comes from this command alone: 100 / 100 + 12 gives
    // 13.
    setter->wait = 0;

    // Ivan is not brought into the market, so a named victim need not be present when the trap is
    // set. The list is kept as typed and is compared with a walker later, by
    // `trap_matches_victim`.
    run_with_copy(setter, do_trap, "dagger Ivan Maria");
    EXPECT_EQ(cap.take(setter), "Ты используешь кинжал, чтобы сделать ловушку.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Кира использует кинжал, чтобы сделать ловушку.\r\n");
    EXPECT_EQ(dagger->extra_flags & (ITEM_TRAP | ITEM_HIDDEN), ITEM_TRAP | ITEM_HIDDEN);
    EXPECT_TRUE(w.market->room_flags & ROOM_HAS_TRAPS);
    EXPECT_STREQ(dagger->owner, "Kira");
    EXPECT_EQ(dagger->killer, "Ivan Maria");
    EXPECT_EQ(setter->wait, 100 / 100 + 12);
}

// ---------------------------------------------------------------------------
// Whom a trap waits for

struct VictimCase {
    const char* name;
    const char* victims;
    int walker; // 0 Ivan, 1 the wolf, 2 the horse, 3 the setter herself
    bool setter_online;
    bool matches;
};

void PrintTo(const VictimCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrapVictimTest : public TrapsTest, public ::testing::WithParamInterface<VictimCase> {};

// Two kinds of entry are told apart. After a percent sign comes a mobile's keyword, for which a
// prefix is enough: "%wol" catches the wolf. A plain word is a player's full name, in any case and
// in either alphabet: "ivan" matches, "Iva" does not. Neither kind reaches across to the other,
// and no trap matches its own setter or works while the setter is away.
const VictimCase victim_cases[] = {
    {"percent_keyword_prefix", "%wol", 1, true, true},
    {"percent_whole_keyword", "%wolf", 1, true, true},
    {"percent_other_mobile", "%wolf", 2, true, false},
    {"percent_never_a_player", "%ivan", 0, true, false},
    {"player_name", "Ivan", 0, true, true},
    {"player_name_any_case", "ivan", 0, true, true},
    {"player_among_names", "Maria Ivan", 0, true, true},
    {"player_russian_name", "Иван", 0, true, true},
    {"player_name_prefix_is_not_enough", "Iva", 0, true, false},
    {"player_list_never_a_mobile", "wolf", 1, true, false},
    {"mob_word_means_nothing", "mob", 1, true, false},
    {"all_word_means_nothing", "all", 0, true, false},
    {"the_setter_herself", "Kira", 3, true, false},
    {"setter_offline", "Ivan", 0, false, false},
    {"setter_offline_mobile", "%wolf", 1, false, false},
};

TEST_P(TrapVictimTest, Matches)
{
    const VictimCase& c = GetParam();
    // The order must agree with the numbers explained at `VictimCase::walker`, since the case uses
    // them as indexes. Both mobiles are created for every case, though at most one of them is
    // tested.
    CHAR_DATA* walkers[] = {w.ivan, w.add_mobile(w.wolf_proto, w.market), w.add_mobile(w.horse_proto, w.market),
                            setter};
    OBJ_DATA* obj = trap(dagger_proto, w.market, c.victims);
    // The trap carries the owner name "Kira" in either case. Her absence is expressed purely by
    // the null passed as the setter, and then nothing matches.
    EXPECT_EQ(trap_matches_victim(walkers[c.walker], obj, c.setter_online ? setter : nullptr), c.matches);
}

INSTANTIATE_TEST_SUITE_P(Lists, TrapVictimTest, ::testing::ValuesIn(victim_cases),
                         [](const ::testing::TestParamInfo<VictimCase>& info) { return std::string(info.param.name); });

TEST_F(TrapsTest, AVictimTheSetterMayNotAttackIsSpared)
{
    OBJ_DATA* obj = trap(dagger_proto, w.market, "Ivan %wolf");
    // Ivan's name is on the list, so only his `pk_status` can make the match fail.
    w.ivan->pcdata->pk_status = 0;
    EXPECT_FALSE(trap_matches_victim(w.ivan, obj, setter));
    EXPECT_EQ(cap.take(setter), "") << "the refusal stays silent";
}

// ---------------------------------------------------------------------------
// Springing

struct RiderCase {
    const char* name;
    bool noise;
    bool riding;
    bool fires;
};

void PrintTo(const RiderCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrapRiderTest : public TrapsTest, public ::testing::WithParamInterface<RiderCase> {};

// The two kinds complement each other: a noise trap needs a mounted victim and a blade needs one
// on foot. All four combinations are listed because a trap that stays quiet must also keep its
// flag and cost the walker no wait.
const RiderCase rider_cases[] = {
    {"noise_on_a_rider", true, true, true},
    {"noise_spares_a_walker", true, false, false},
    {"blade_on_a_walker", false, false, true},
    {"blade_spares_a_rider", false, true, false},
};

TEST_P(TrapRiderTest, KindAndSaddle)
{
    const RiderCase& c = GetParam();
    random_set_override(1);
    // The fixture's destructor resets the random override but not `forced_outcome`, so this change
    // is tied to the scope of the test.
    ScopedValue<int> sure(forced_outcome, 1);
    CHAR_DATA* wolf = sturdy_wolf(w.market);
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.market);
    horse->hit = horse->max_hit = 100000;
    if (c.riding)
        link_rider(wolf, horse);
    OBJ_DATA* obj = trap(c.noise ? clot_proto : dagger_proto, w.market, "%wolf");

    // The result tells whether the walker died, not whether a trap fired, so false is right in all
    // four cases. The second argument is true for a walker who steps, which limits the call to
    // hidden traps.
    EXPECT_FALSE(spring_room_traps(wolf, true));
    EXPECT_EQ(!is_trap(obj), c.fires) << "a sprung trap becomes an ordinary object";
    EXPECT_EQ(wolf->wait >= 12, c.fires);
    if (c.fires && c.noise) {
        EXPECT_GE(horse->daze, 60) << "the mount rears";
    }
    if (c.fires && !c.noise) {
        EXPECT_LT(wolf->hit, wolf->max_hit) << "the blade struck";
        EXPECT_EQ(wolf->fighting, nullptr) << "a blow from afar starts no fight";
    }
    EXPECT_EQ(current_trap_object(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TrapRiderTest, ::testing::ValuesIn(rider_cases),
                         [](const ::testing::TestParamInfo<RiderCase>& info) { return std::string(info.param.name); });

TEST_F(TrapsTest, TheFiringTellsTheWalkerTheRoomAndTheNeighbours)
{
    random_set_override(1);
    w.ivan->hit = w.ivan->max_hit = 100000;
    // Ivan arrives before the trap is laid, so his arrival can't set it off and the explicit call
    // below is what springs it. He needs the horse because a noise trap spares walkers.
    transfer_char(w.ivan, w.market, true);
    transfer_char(w.maria, w.glade, true); // east of the market
    cap.take(w.ivan);
    cap.take(w.maria);
    trap(clot_proto, w.market, "Ivan");
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.market);
    link_rider(w.ivan, horse);

    EXPECT_FALSE(spring_room_traps(w.ivan, true));
    const std::string told = cap.take(w.ivan);
    // Position 0 means that the captured text begins with this line: the walker learns of the trap
    // before the bang is described.
    EXPECT_EQ(told.find("Ты попал в ловушку!\r\n"), 0u) << told;
    EXPECT_NE(told.find("С треском, грохотом и дымом перед тобой взрывается ОГНЕННЫЙ ШАР!!!"), std::string::npos)
        << told;
    // Maria stands east of the market, so the sound reaches her from the opposite direction, the
    // west.
    EXPECT_EQ(cap.take(w.maria), "Треск и грохот доносится с запада!\r\n");
}

struct WakeCase {
    const char* name;
    int position;
    int after;
};

void PrintTo(const WakeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrapWakeTest : public TrapsTest, public ::testing::WithParamInterface<WakeCase> {};

const WakeCase wake_cases[] = {
    {"sleeping_stands_up", POS_SLEEPING, POS_STANDING},
    {"resting_stays_resting", POS_RESTING, POS_RESTING},
    {"sitting_stays_sitting", POS_SITTING, POS_SITTING},
};

TEST_P(TrapWakeTest, OnlyASleeperIsWoken)
{
    const WakeCase& c = GetParam();
    random_set_override(1);
    CHAR_DATA* wolf = sturdy_wolf(w.market);
    // The wolf must ride, or the clot would not fire at all.
    link_rider(wolf, w.add_mobile(w.horse_proto, w.market));
    wolf->position = c.position;
    // The bang wakes nobody by itself, unlike a blow from afar.
    OBJ_DATA* obj = trap(clot_proto, w.market, "%wolf");
    EXPECT_FALSE(spring_room_traps(wolf, false));
    // Stops the test if the trap stayed quiet. The resting and sitting cases expect an unchanged
    // position and would otherwise pass without anything having happened.
    ASSERT_FALSE(is_trap(obj));
    EXPECT_EQ(wolf->position, c.after);
}

INSTANTIATE_TEST_SUITE_P(Positions, TrapWakeTest, ::testing::ValuesIn(wake_cases),
                         [](const ::testing::TestParamInfo<WakeCase>& info) { return std::string(info.param.name); });

TEST_F(TrapsTest, AtMostATenthOfTheLevelPlusOneTrapsFire)
{
    random_set_override(1);
    ScopedValue<int> sure(forced_outcome, 1);
    // Integer division gives the limits: 5 / 10 + 1 = 1, 10 / 10 + 1 = 2 and 25 / 10 + 1 = 3. Four
    // traps are laid each time, so at least one is left over and the limit, not the supply, ends
    // the firing.
    for (int level : {5, 10, 25}) {
        CHAR_DATA* wolf = sturdy_wolf(w.market);
        wolf->level = level;
        for (int i = 0; i < 4; ++i)
            trap(dagger_proto, w.market, "%wolf");
        // What the damage code sees at each blow: the swinging trap and
        // whether more than one fires.
        DamageWatch watch;
        watch.watch(wolf);
        std::vector<bool> several;
        // Called during each blow, while the trap is still swinging. This is the moment at which
        // the current trap and the flag can be seen, as both are cleared by the time
        // `spring_room_traps` returns.
        watch.on_blow = [&several](const DealtDamage& blow) {
            EXPECT_EQ(blow.source, "weapon trap");
            EXPECT_NE(current_trap_object(), nullptr);
            several.push_back(several_traps_firing());
        };
        EXPECT_FALSE(spring_room_traps(wolf, true));
        const int fired = level / 10 + 1;
        EXPECT_EQ(traps_in(w.market), 4 - fired) << "level " << level;
        // The flag rises only from the second trap on. For level 25 the blows must record false,
        // true, true; for level 5 a single false.
        std::vector<bool> expected(fired, true);
        expected[0] = false;
        EXPECT_EQ(several, expected) << "level " << level;
        EXPECT_FALSE(several_traps_firing()) << "the flag lives only while the traps fire";
        // Empties the market for the next level. Spent daggers and unsprung traps both lie there,
        // and a leftover trap would spoil the count of 4 minus `fired`. The loop takes the head of
        // the list anew each time because the object just handled is gone.
        remove_char_from_world(wolf);
        while (OBJ_DATA* obj = w.market->contents)
            destroy_object(obj);
    }
}

TEST_F(TrapsTest, OnlyHiddenTrapsWaitForAWalkerWhoSteps)
{
    random_set_override(1);
    CHAR_DATA* wolf = sturdy_wolf(w.market);
    OBJ_DATA* seen = trap(dagger_proto, w.market, "%wolf");
    // A trap in plain sight is avoided by someone who steps, so the first call leaves it set. The
    // second call passes false, and then the same visible trap fires.
    seen->extra_flags &= ~ITEM_HIDDEN;
    EXPECT_FALSE(spring_room_traps(wolf, true));
    EXPECT_TRUE(is_trap(seen));
    EXPECT_TRUE(w.market->room_flags & ROOM_HAS_TRAPS) << "the room still holds a trap";
    EXPECT_FALSE(spring_room_traps(wolf, false));
    EXPECT_FALSE(is_trap(seen));
}

TEST_F(TrapsTest, ATrapKillingItsWalkerEndsTheWalk)
{
    random_set_override(1);
    ScopedValue<int> sure(forced_outcome, 1);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.market);
    // Level 30 allows 30 / 10 + 1 = 4 traps, more than the two laid here. The limit therefore
    // can't be what saves the second one; the death must be.
    wolf->level = 30;
    wolf->hit = 1;
    OBJ_DATA* first = trap(dagger_proto, w.market, "%wolf");
    OBJ_DATA* second = trap(dagger_proto, w.market, "%wolf");
    // The newest object lies first on the floor.
    ASSERT_EQ(w.market->contents, second);
    // True reports that the walker is dead. A caller must then leave the character alone, and this
    // test too reads nothing more from `wolf`.
    EXPECT_TRUE(spring_room_traps(wolf, true));
    EXPECT_FALSE(is_trap(second));
    EXPECT_TRUE(is_trap(first)) << "a dead walker springs nothing more";
    // The early end through death must clear the same shared state as a normal return, or later
    // damage would be credited to a trap.
    EXPECT_EQ(current_trap_object(), nullptr);
    EXPECT_FALSE(several_traps_firing());
}

TEST_F(TrapsTest, AWalkOverARoomWithoutTrapsForgetsItsMark)
{
    CHAR_DATA* wolf = sturdy_wolf(w.market);
    w.add_object(dagger_proto, w.market);
    // The mark is set although the dagger is no trap. The walk finds nothing to spring and clears
    // it, in contrast to the visible trap above, which kept its room marked.
    w.market->room_flags |= ROOM_HAS_TRAPS;
    EXPECT_FALSE(spring_room_traps(wolf, true));
    EXPECT_FALSE(w.market->room_flags & ROOM_HAS_TRAPS);
}

// ---------------------------------------------------------------------------
// Searching and disarming

struct SearchCase {
    const char* name;
    int hidden;
    int revealed;
    const char* answer;
};

void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrapSearchTest : public TrapsTest, public ::testing::WithParamInterface<SearchCase> {};

// The number covers what this search uncovers: with 5 hidden and 1 already visible the answer is
// 5, not 6. The counts 1, 2 and 5 take different Russian forms, and an empty search is worded
// differently depending on whether visible traps lie there.
const SearchCase search_cases[] = {
    {"one", 1, 0, "Ага! Обнаружена ловушка!\r\n"},
    {"two", 2, 0, "Ага! Обнаружено 2 ловушки!\r\n"},
    {"five", 5, 1, "Ага! Обнаружено 5 ловушек!\r\n"},
    {"none_hidden", 0, 1, "Ты не находишь тут скрытых ловушек.\r\n"},
    {"none_at_all", 0, 0, "Ты не находишь тут ловушек.\r\n"},
};

TEST_P(TrapSearchTest, ASearchStepRevealsAndCounts)
{
    const SearchCase& c = GetParam();
    random_set_override(1);
    make_ninja(w.ivan);
    std::vector<OBJ_DATA*> hidden;
    for (int i = 0; i < c.hidden; ++i)
        hidden.push_back(trap(clot_proto, w.market, "%wolf", "Nobody"));
    for (int i = 0; i < c.revealed; ++i)
        trap(clot_proto, w.market, "%wolf", "Nobody")->extra_flags &= ~ITEM_HIDDEN;
    cap.take(w.ivan);

    // `find` is a step as well as a search: Ivan starts in the square and ends in the market. The
    // room's own text may surround the answer, hence the search within the captured text instead
    // of an exact comparison.
    run_with_copy(w.ivan, do_trap, "find east");
    EXPECT_EQ(w.ivan->in_room, w.market);
    const std::string told = cap.take(w.ivan);
    EXPECT_NE(told.find(c.answer), std::string::npos) << told;
    for (OBJ_DATA* obj : hidden)
        EXPECT_FALSE(obj->extra_flags & ITEM_HIDDEN);
    EXPECT_EQ(mud_state & MUD_TRAP_SEARCH, 0);
    EXPECT_GE(w.ivan->wait, 12);
}

INSTANTIATE_TEST_SUITE_P(Counts, TrapSearchTest, ::testing::ValuesIn(search_cases),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(TrapsTest, DisarmingSucceedsOrSpringsTheTrap)
{
    make_ninja(w.ivan);
    transfer_char(w.ivan, w.market, true);
    transfer_char(w.maria, w.market, true);
    w.ivan->perm_stat[STAT_DEX] = 25; // the chance is the skill
    OBJ_DATA* obj = trap(clot_proto, w.market, "%wolf", "Nobody");
    // Another's hidden trap can't be seen and so can't be disarmed. It has to be revealed first.
    obj->extra_flags &= ~ITEM_HIDDEN;
    cap.take(w.ivan);
    cap.take(w.maria);

    // With a chance of 100, a roll of 99 succeeds and a roll of 100 fails, so the roll must be
    // below the chance. The two halves of this test sit on either side of that border.
    random_set_override(99);
    run_with_copy(w.ivan, do_trap, "disarm сгусток");
    EXPECT_EQ(cap.take(w.ivan), "Ты успешно обезвреживаешь ловушку, извлекая из нее сгусток.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван обезвреживает ловушку.\r\n");
    EXPECT_FALSE(is_trap(obj));
    EXPECT_STREQ(obj->owner, "");
    EXPECT_EQ(obj->killer, "");
    EXPECT_EQ(w.ivan->wait, 24);

    w.ivan->wait = 0;
    // Removes the disarmed clot so that the second trap is the sole object from this test on the
    // floor when `disarm` is given without a name.
    destroy_object(obj);
    OBJ_DATA* second = trap(clot_proto, w.market, "%wolf", "Nobody");
    second->extra_flags &= ~ITEM_HIDDEN;
    random_set_override(100);
    run_with_copy(w.ivan, do_trap, "disarm");
    const std::string told = cap.take(w.ivan);
    // A failed disarm springs the trap on the one who handled it. The list names "%wolf" and Ivan
    // is on foot, so neither the victim list nor the rider rule of noise traps protects him here.
    EXPECT_EQ(told.find("Ты не смог обезвредить ловушку.\r\nТы попал в ловушку!\r\n"), 0u) << told;
    EXPECT_FALSE(is_trap(second)) << "a sprung trap is spent";
    EXPECT_EQ(w.ivan->wait, 24);
}

// ---------------------------------------------------------------------------
// Concealment and the saddle

TEST_F(TrapsTest, StrippingConcealmentEndsEveryCover)
{
    CHAR_DATA* ivan = w.ivan;
    // With no cover to end the result is false, and it becomes true below once something has been
    // removed.
    EXPECT_FALSE(strip_concealment(ivan));
    // Two of the five spells share the bit AFF_INVISIBLE. Checking by spell number afterwards
    // shows that both are removed, which a look at the bit alone could not separate.
    for (auto [sn, bit] : {std::pair{gsn_hide, int64_t(AFF_HIDE)}, std::pair{gsn_sneak, int64_t(AFF_SNEAK)},
                           std::pair{gsn_invisibility, int64_t(AFF_INVISIBLE)},
                           std::pair{gsn_mass_invis, int64_t(AFF_INVISIBLE)},
                           std::pair{gsn_masquerade, int64_t(AFF_MASQUERADE)}})
        char_add_affect(ivan, JOIN_STRONGER, sn, AFFECT_FROM_SPELL, 5, 10, {{APPLY_AFFECT_BITS, bit}});
    // Haste is the control: it hides nobody and must survive the stripping.
    char_add_affect(ivan, JOIN_STRONGER, gsn_haste, AFFECT_FROM_SPELL, 5, 10, {{APPLY_AFFECT_BITS, 0x200000}});
    EXPECT_TRUE(strip_concealment(ivan));
    for (int sn : {gsn_hide, gsn_sneak, gsn_invisibility, gsn_mass_invis, gsn_masquerade})
        EXPECT_FALSE(ivan->is_affected(sn)) << skill_table[sn].name;
    EXPECT_TRUE(ivan->is_affected(gsn_haste));
}

TEST_F(TrapsTest, KeepingTheSaddle)
{
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    ivan->pcdata->learned[gsn_riding] = 100;
    ivan->pcdata->config |= CONFIG_SKILLSPAM;
    link_rider(ivan, horse);
    cap.take(ivan);
    cap.take(w.maria);

    w.maria->pcdata->config &= ~CONFIG_SKILLSPAM;
    random_set_override(50); // at most the chance of 0..50 with full skill
    // Either half of the pair may be passed: the horse here, the rider below. A roll equal to the
    // chance still holds, so 50 keeps the saddle and 51 loses it, unlike disarming, where the roll
    // must be below the chance.
    keep_in_saddle(horse, 0, 50, true);
    EXPECT_EQ(ivan->mount, horse);
    EXPECT_EQ(cap.take(ivan), "Ты пытаешься удержаться на лошади, и это тебе удаётся.\r\n");
    EXPECT_EQ(cap.take(w.maria), "") << "only for those who asked for skill texts";

    random_set_override(51);
    keep_in_saddle(ivan, 0, 50, true);
    EXPECT_EQ(ivan->mount, nullptr);
    EXPECT_EQ(horse->rider, nullptr);
    EXPECT_EQ(ivan->daze, 48);
    EXPECT_EQ(cap.take(ivan), "Ты пытаешься удержаться на лошади, но падаешь!\r\n");
    // Maria has skill texts turned off and still sees this, because a fall is shown to the room
    // while a successful hold is not.
    EXPECT_EQ(cap.take(w.maria), "Иван пытается удержаться на лошади, но падает!\r\n");

    keep_in_saddle(ivan, 0, 50, true);
    EXPECT_EQ(cap.take(ivan), "") << "nothing without a pair";

    link_rider(ivan, horse);
    random_set_override(1);
    // With both bounds at 0 even a roll of 1 is too high. The onlooker's text then mentions no
    // attempt to hold on, just the fall.
    keep_in_saddle(ivan, 0, 0, true);
    EXPECT_EQ(ivan->mount, nullptr) << "a certain fall";
    EXPECT_EQ(cap.take(w.maria), "Иван падает с лошади!\r\n");
}

} // namespace
