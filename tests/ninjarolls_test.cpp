// The ninjas' passive rolls (reach, the helmet, the fade, the eagle eye),
// the blackjack and the masquerade cover.
#include "handlers.h"
#include "ninja.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "affects.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "fight.h"
#include "mem.h"
#include "mudstate.h"
#include "objects.h"
#include "random.h"
#include "riding.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "wear.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

namespace {

// The bit in a mobile's off_flags that lets it fade with neither the ninja class nor a learned
// skill.
constexpr int64_t FADE_ABILITY = 0x40;

// Ivan, a level-50 ninja who knows his passive skills, the blackjack and
// the masquerade at 100, wields a mace in the square; a she-wolf (level
// 90, hit points to spare) sleeps beside him and Maria watches. Every
// roll is forced.
class NinjaRollsTest : public ::testing::Test {
public:
    // The members start in their declared order, so the world already stands when the globals are
    // taken over. The roll is kept as a plain number, because it has to go back through
    // random_set_override, which the destructor does.
    NinjaRollsTest() : state_(mud_state), mansions_(mansion_area), waiting_(waiting_area), roll_(random_override())
    {
        ninja = w.ivan;
        ninja->level = 50;
        ninja->act |= ACT_NINJA;
        set_player_class(ninja, CLASS_NONE); // the best column of every skill
        for (int sn : {gsn_blackjack, gsn_fade, gsn_eagle_eye, gsn_dan_shu, gsn_blind_fighting, gsn_masquerade,
                       gsn_sneak, gsn_hide, gsn_mace})
            ninja->pcdata->learned[sn] = 100;
        ninja->perm_stat[STAT_STR] = 25;
        // Three times the twelve idle pulses that masquerade asks for, so cover can be sought at
        // once.
        ninja->second_counter = 36;
        ninja->recalc();
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3020, ITEM_WEAPON, "дубина mace", "дубин|а|ы|е|у|ой|е");
        // Kind 4 is what the blackjack accepts as a club; the refusal test changes it to 1 and is
        // told to take a mace.
        proto->value[0] = 4;
        proto->value[3] = 7;
        set_text(proto->material, "oak");
        mace = w.give_object(proto, ninja);
        mace->value[1] = 100;
        equip_char(mace, WEAR_WIELD);
        wolf = w.add_mobile(w.wolf_proto, w.square);
        wolf->level = 90;
        // Enough to live through every blow here, and a round figure to compare with: anything
        // below 30000 means that a blow did damage.
        wolf->perm_hit = wolf->max_hit = wolf->hit = 30000;
        wolf->perm_stat[STAT_STR] = 3;
        wolf->position = POS_SLEEPING;
        // Equal sizes make the reach 0, so size adds nothing to the blackjack's chance unless a
        // test changes it.
        wolf->size = ninja->size = 2;
        for (CHAR_DATA* ch : {ninja, w.maria})
            cap.attach(ch);
        // Rolls succeed at or below the chance, so 1 passes wherever there is any chance at all.
        // Tests about a limit force their own number.
        random_set_override(1);
    }
    ~NinjaRollsTest() override { random_set_override(roll_); }

    // Runs the command on a writable copy of the argument, since it takes a plain char pointer,
    // and returns what the ninja has read since the last take. Text left over from an earlier step
    // would show up here, so tests take it first.
    std::string blackjack(const char* argument)
    {
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        do_blackjack(ninja, line);
        return cap.take(ninja);
    }
    // The command is a toggle: it seeks cover for an uncovered ninja and leaves it for a covered
    // one. Two calls in a row therefore go in and out.
    std::string masquerade()
    {
        char line[] = "";
        do_masquerade(ninja, line);
        return cap.take(ninja);
    }
    // A helmet of the material and protection on the victim's head.
    OBJ_DATA* helmet(CHAR_DATA* victim, const char* material, int protection)
    {
        // Each helmet gets a prototype with a vnum of its own, so one test can make several of
        // different materials.
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, next_vnum_++, ITEM_ARMOR, "шлем helmet", "шлем||а|у||ом|е");
        proto->wear_flags |= ITEM_WEAR_HEAD;
        set_text(proto->material, material);
        OBJ_DATA* obj = w.give_object(proto, victim);
        obj->value[1] = protection;
        equip_char(obj, WEAR_HEAD);
        return obj;
    }
    // Puts a real affect on the list instead of setting a bare bit, so that releasing the list and
    // recalculating takes it away again. A negative number of ticks makes it permanent.
    void add_bit_affect(CHAR_DATA* ch, int sn, uint64_t bit, int ticks = 10)
    {
        char_add_affect(ch, JOIN_STRONGER, sn, AFFECT_FROM_SPELL, ticks, 10, {{APPLY_AFFECT_BITS, int64_t(bit)}});
    }
    // True when at least one of the given bits is set. A false answer for two bits thus means
    // neither, but to prove both it must be asked twice.
    static bool has(CHAR_DATA* ch, uint64_t bit) { return (uint64_t(ch->affected_by) & bit) != 0; }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ninja = nullptr;
    CHAR_DATA* wolf = nullptr;
    OBJ_DATA* mace = nullptr;

private:
    ScopedValue<int64_t> state_;
    ScopedValue<AREA_DATA*> mansions_;
    ScopedValue<AREA_DATA*> waiting_;
    int roll_;
    // Starts above the mace's 3020 and grows with each helmet.
    int next_vnum_ = 3030;
};

// Draws one number, for comparing the generator's place.
int next_draw()
{
    // The range is wide so that two different places in the generator's sequence are very unlikely
    // to give the same number.
    return number_range(0, 1 << 30);
}

// ---------------------------------------------------------------------------
// Dan shu and blind fighting

TEST_F(NinjaRollsTest, DanShuIgnoresTheDazeAndBlindFightingIsTheNinjas)
{
    // Below 100, so that both the undazed 90 and the dazed 60 lie inside the range of rolls and
    // can be told apart.
    ninja->pcdata->learned[gsn_dan_shu] = 90;
    ninja->pcdata->learned[gsn_blind_fighting] = 90;
    ninja->daze = 100; // would make 90 into 60
    // Each roll is tried at its highest success and one above. Dan shu must stay below the skill,
    // so 89 passes and 90 fails; blind fighting may equal its chance, so 60 passes and 61 fails.
    const struct {
        const char* what;
        std::function<bool()> roll;
        int highest; // the highest roll that succeeds
    } cases[] = {
        {"dan shu: below the skill", [this] { return dan_shu_roll(ninja, 1); }, 89},
        {"blind fighting: at most the dazed skill", [this] { return blind_fighting_roll(ninja); }, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        random_set_override(c.highest);
        EXPECT_TRUE(c.roll());
        random_set_override(c.highest + 1);
        EXPECT_FALSE(c.roll());
        // Dan shu rolls against the undazed 90, yet the daze itself must be left as it was.
        EXPECT_EQ(ninja->daze, 100) << "the daze is back";
    }
    // The roll of 1 would pass at any skill, so the missing class bit alone explains the refusal.
    ninja->act &= ~ACT_NINJA;
    random_set_override(1);
    EXPECT_FALSE(blind_fighting_roll(ninja)) << "only ninjas fight blind";
}

// ---------------------------------------------------------------------------
// Reach

TEST_F(NinjaRollsTest, ReachCompare)
{
    // Reach is the attacker's height less the victim's: 4 against 2 gives 2, and 2 against 3 gives
    // -1. A lying victim gives 1 whatever its size, and when just one side flies the answer is 1
    // or -1 in that side's favour. A mount lends its rider both its height and its flight.
    const struct {
        const char* what;
        std::function<void(NinjaRollsTest&)> setup;
        int reach;
    } cases[] = {
        {"same size", nullptr, 0},
        {"a bigger attacker", [](NinjaRollsTest& t) { t.ninja->size = 4; }, 2},
        {"a bigger victim", [](NinjaRollsTest& t) { t.wolf->size = 3; }, -1},
        {"a lying victim, however big", [](NinjaRollsTest& t) { t.wolf->size = 5, t.wolf->position = POS_RESTING; }, 1},
        {"a sitting victim stands its height", [](NinjaRollsTest& t) { t.wolf->size = 5, t.wolf->position = POS_SITTING; },
         -3},
        {"the attacker alone flies",
         [](NinjaRollsTest& t) { t.wolf->size = 5, t.ninja->affected_by |= int64_t(AFF_FLYING); }, 1},
        {"the victim alone flies",
         [](NinjaRollsTest& t) { t.ninja->size = 5, t.wolf->affected_by |= int64_t(AFF_FLYING); }, -1},
        {"both fly: sizes again",
         [](NinjaRollsTest& t) {
             t.ninja->size = 4;
             t.ninja->affected_by |= int64_t(AFF_FLYING);
             t.wolf->affected_by |= int64_t(AFF_FLYING);
         },
         2},
        {"a rider stands as tall as its mount",
         [](NinjaRollsTest& t) {
             CHAR_DATA* horse = t.w.add_mobile(t.w.horse_proto, t.w.square);
             horse->size = 4;
             link_rider(t.ninja, horse);
         },
         2},
        {"a victim on a flying mount",
         [](NinjaRollsTest& t) {
             CHAR_DATA* horse = t.w.add_mobile(t.w.horse_proto, t.w.square);
             horse->affected_by |= int64_t(AFF_FLYING);
             link_rider(t.wolf, horse);
         },
         -1},
    };
    // The rows share one pair of fighters, so each starts by putting back sizes, posture, flight
    // and mounts. The horses of earlier rows stay in the square, but without a rider.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ninja->size = wolf->size = 2;
        wolf->position = POS_STANDING;
        for (CHAR_DATA* ch : {ninja, wolf}) {
            ch->affected_by &= ~int64_t(AFF_FLYING);
            unlink_rider(ch, false);
        }
        if (c.setup)
            c.setup(*this);
        EXPECT_EQ(reach_compare(ninja, wolf), c.reach);
    }
}

// ---------------------------------------------------------------------------
// The helmet

TEST_F(NinjaRollsTest, HelmetSoftensByItsMaterial)
{
    // The chance starts as the helmet's protection and is then bounded by its material: bone of 80
    // is cut to 50, clay of 30 to 5, while bronze of 10 is raised to 30 and bronze of 45 stays.
    const struct {
        const char* material;
        int protection;
        int chance; // the highest roll it softens
    } cases[] = {
        {"bone", 10, 10},
        {"bone", 80, 50},     // never above one blow in two
        {"clay", 30, 5},      // brittle: at most 5
        {"adamant", 10, 40},  // unbreakable: at least 40
        {"bronze", 10, 30},   // metal: at least 30
        {"bronze", 45, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.material) + " " + std::to_string(c.protection));
        OBJ_DATA* worn = helmet(wolf, c.material, c.protection);
        // The failing roll goes first because it leaves no trace, neither text nor fight. The
        // succeeding one goes on to an ordinary blow, whose effects have to be cleared away
        // afterwards.
        random_set_override(c.chance + 1);
        EXPECT_FALSE(helmet_softens(ninja, wolf, mace));
        EXPECT_EQ(cap.take(ninja), "");
        random_set_override(c.chance);
        EXPECT_TRUE(helmet_softens(ninja, wolf, mace));
        // Searching backwards from position 0 can match only at the start, so this checks the
        // first line and lets the blow's own varying text follow.
        EXPECT_EQ(cap.take(ninja).rfind("Шлем смягчает удар.\r\n", 0), 0u) << "then an ordinary blow";
        EXPECT_EQ(cap.take(w.maria).rfind("Шлем смягчает удар.\r\n", 0), 0u);
        // Frees the head for the next helmet and ends the fight that the ordinary blow may have
        // begun.
        unequip_char(worn);
        cease_fighting(ninja);
        cease_fighting(wolf);
    }
    random_set_override(1);
    EXPECT_FALSE(helmet_softens(ninja, wolf, mace)) << "no helmet";
}

// ---------------------------------------------------------------------------
// Blackjack

TEST_F(NinjaRollsTest, BlackjackRefusalsInOrderWithoutARoll)
{
    // Each row breaks its own condition and every later one: its text
    // shows that it is asked first.
    const struct {
        const char* what;
        std::function<void(NinjaRollsTest&)> setup;
        const char* argument;
        const char* said;
    } rows[] = {
        {"under cover", [](NinjaRollsTest& t) { t.ninja->affected_by |= int64_t(AFF_MASQUERADE); }, "",
         "Сначала надо покинуть укрытие.\r\n"},
        {"unskilled", [](NinjaRollsTest& t) { t.ninja->pcdata->learned[gsn_blackjack] = 0; }, "",
         "Ты не умеешь оглушать.\r\n"},
        {"no club", [](NinjaRollsTest& t) { t.mace->value[0] = 1; }, "", "Возьми в руки дубину (mace).\r\n"},
        {"no name", nullptr, "", "Кого надо сделать умнее?\r\n"},
        {"nobody such", nullptr, "nobody", "Таких тут не найдено.\r\n"},
        {"already stunned", [](NinjaRollsTest& t) { t.wolf->position = POS_STUNNED; }, "wolf",
         "Жертва уже оглушена.\r\n"},
        {"in a shell", [](NinjaRollsTest& t) { t.wolf->comm |= COMM_SHELL; }, "wolf", "Панцирь мешает.\r\n"},
        {"awake and seeing", [](NinjaRollsTest& t) { t.wolf->affected_by &= ~int64_t(AFF_BLIND); }, "wolf",
         "Твоя жертва тебя видит.\r\n"},
        // A lying victim is always within reach: this one stands, blind.
        {"out of reach",
         [](NinjaRollsTest& t) {
             t.wolf->size = 4;
             t.wolf->position = POS_STANDING;
             t.wolf->affected_by |= int64_t(AFF_BLIND);
         },
         "wolf", "Даже если ты подпрыгнешь, все равно не достанешь до её черепа.\r\n"},
    };
    const int n = int(std::size(rows));
    // The fixture's forced roll would make next_draw answer the same wherever the generator stood,
    // so it is replaced before the seeded comparison below.
    random_set_override(0);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(rows[i].what);
        // Everything that a row can break is mended first, since the last round left several
        // conditions broken at once.
        ninja->affected_by &= ~int64_t(AFF_MASQUERADE);
        ninja->pcdata->learned[gsn_blackjack] = 100;
        mace->value[0] = 4;
        wolf->position = POS_SLEEPING;
        wolf->comm &= ~COMM_SHELL;
        wolf->affected_by &= ~int64_t(AFF_BLIND);
        wolf->size = 2;
        // Setups run from the last row back to row i, so the row under test has the final word on
        // shared fields. The last row, for example, makes the wolf stand blind; the row before it
        // then clears the blindness, leaving her awake and seeing.
        for (int j = n - 1; j >= i; --j)
            if (rows[j].setup)
                rows[j].setup(*this);
        ninja->wait = 0;

        // The same seed is set twice. The draw after the command equals the first draw of a fresh
        // start only if the command took nothing from the generator in between.
        random_seed(77, 88);
        EXPECT_EQ(blackjack(rows[i].argument), rows[i].said);
        const int after = next_draw();
        random_seed(77, 88);
        EXPECT_EQ(next_draw(), after) << "no roll was made";
        // A refusal is free: no delay, no fight and no damage.
        EXPECT_EQ(ninja->wait, 0);
        EXPECT_EQ(ninja->fighting, nullptr);
        EXPECT_EQ(wolf->hit, 30000);
    }
}

TEST_F(NinjaRollsTest, BlackjackChance)
{
    // Chance: size 0, skill 100, level 50, strength +10, the wolf's level
    // -90: 70. A sleeping victim lies within reach; a blind one awake may
    // stand taller. The roll also draws the fall's 7..13 seconds.
    auto blind_and_taller = [](NinjaRollsTest& t) {
        // The size of 3 against 2 costs 10 and the lack of reach 20, so the chance falls from 70
        // to 40. She has to stand, since a lying victim is always within reach, and be blind, or
        // the blow would be refused as seen.
        t.add_bit_affect(t.wolf, gsn_blindness, AFF_BLIND);
        t.wolf->position = POS_STANDING;
        t.wolf->size = 3;
    };
    // The horse is her opponent, so she is in a fight that does not involve the ninja. Her
    // blindness gets the command past its refusal and on to the roll.
    auto blind_and_fighting = [](NinjaRollsTest& t) {
        t.add_bit_affect(t.wolf, gsn_blindness, AFF_BLIND);
        t.wolf->position = POS_STANDING;
        begin_fighting(t.wolf, t.w.add_mobile(t.w.horse_proto, t.w.square));
    };
    // The daze is twice the seconds of the fall. A forced 70 or 40 lies above the range of 7 to 13
    // and counts as 13, giving 26; a forced 10 fits and gives 20. The helmet doubles 26 to 52.
    const struct {
        const char* what;
        std::function<void(NinjaRollsTest&)> setup;
        int roll;
        bool knocked_out;
        int daze;
    } cases[] = {
        {"at the chance", nullptr, 70, true, 26},
        {"above it", nullptr, 71, false, 0},
        {"a head taller victim: -10 for size, -20 for the reach", blind_and_taller, 40, true, 26},
        {"a head taller victim, above", blind_and_taller, 41, false, 0},
        // The helmet stays on at a roll of 70 and makes the fall twice as long.
        {"a helmet of 250", [](NinjaRollsTest& t) { t.helmet(t.wolf, "bone", 250); }, 70, true, 52},
        {"a fighting victim sees the club coming", blind_and_fighting, 11, false, 0},
        // The fall lasts the roll's 10 seconds.
        {"a fighting victim caught unawares", blind_and_fighting, 10, true, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setup)
            c.setup(*this);
        random_set_override(c.roll);
        const std::string said = blackjack("wolf");
        EXPECT_NE(said.find("Ты бьешь волчицу по голове!\r\n"), std::string::npos) << said;
        // The delay is owed for every attempt, whether or not the victim falls.
        EXPECT_GE(ninja->wait, 24);
        EXPECT_EQ(wolf->is_affected(gsn_blackjack), c.knocked_out);
        EXPECT_EQ(wolf->is_affected(gsn_headache), c.knocked_out);
        EXPECT_EQ(wolf->daze, c.daze);
        if (c.knocked_out) {
            EXPECT_NE(said.find("Волчица падает без сознания навзничь!\r\n"), std::string::npos) << said;
            EXPECT_LE(wolf->position, POS_STUNNED);
            // The fall also takes the wolf out of any fight, including the one with the horse.
            EXPECT_EQ(wolf->fighting, nullptr);
        } else {
            EXPECT_GT(wolf->position, POS_SLEEPING) << "woken by the blow all the same";
        }
        // The roll of 11 stands for the row where the club is seen. Another row with that roll
        // would be taken for the same case, so keep the number unique in the table.
        const bool seen_coming = c.roll == 11;
        EXPECT_EQ(said.find("Тебе не удалось оглушить жертву.\r\n") != std::string::npos,
                  !c.knocked_out && !seen_coming)
            << said;
        // Failing to stun does not mean missing: at a roll of 71 the wolf keeps her senses but
        // still loses hit points.
        EXPECT_EQ(wolf->hit < 30000, !seen_coming) << "a seen club deals nothing";

        // Back to a sleeping wolf without a fight.
        for (CHAR_DATA* rch = w.square->people; rch; rch = rch->next_in_room)
            cease_fighting(rch);
        // The recalculation has to follow both the release of the affects and the removal of the
        // helmet, so that her bits and stats are worked out from what is left.
        wolf->affected.release();
        if (OBJ_DATA* worn = worn_object(wolf, WEAR_HEAD))
            unequip_char(worn);
        wolf->recalc();
        wolf->position = POS_SLEEPING;
        wolf->size = 2;
        wolf->daze = 0;
        wolf->hit = 30000;
        ninja->wait = 0;
    }
}

TEST_F(NinjaRollsTest, BlackjackSparesAHeadacheUnderAnesthesia)
{
    // The roll equals the full chance of 70, so she falls, and only the headache that normally
    // comes with it is held back.
    add_bit_affect(wolf, gsn_anesthesia, AFF_ANESTHESIA);
    random_set_override(70);
    blackjack("wolf");
    EXPECT_TRUE(wolf->is_affected(gsn_blackjack));
    EXPECT_FALSE(wolf->is_affected(gsn_headache));
}

// ---------------------------------------------------------------------------
// Fading

// Maria, a ninja of level 50 who fades at 100 with dexterity 20, is the one
// attacked.
class FadeTest : public NinjaRollsTest {
public:
    // The base fixture is complete by now, so Maria exists and her output is already captured. Her
    // dexterity is read back after the recalculation, and the tests take their limits from that
    // value, not from the 20 set here.
    FadeTest()
    {
        shade = w.maria;
        shade->level = 50;
        shade->act |= ACT_NINJA;
        set_player_class(shade, CLASS_NONE);
        shade->pcdata->learned[gsn_fade] = 100;
        shade->perm_stat[STAT_DEX] = 20;
        shade->recalc();
        shade->position = POS_STANDING;
        dex = current_stat(shade, STAT_DEX);
    }
    // Whoever is attacked: usually Maria, but a row may point it at the wolf, so the loop has to
    // set it back.
    CHAR_DATA* shade = nullptr;
    int dex = 0;
};

TEST_F(FadeTest, OnlyAFreeStandingFaderFades)
{
    // The fixture's roll of 1 is within every chance here, so a false answer comes from the row's
    // condition and not from luck.
    const struct {
        const char* what;
        std::function<void(FadeTest&)> setup;
        bool fades;
    } cases[] = {
        {"a standing ninja", nullptr, true},
        {"a mobile with the ability",
         [](FadeTest& t) {
             t.shade = t.wolf;
             t.wolf->off_flags |= FADE_ABILITY;
             t.wolf->position = POS_STANDING;
         },
         true},
        {"a mobile without it",
         [](FadeTest& t) {
             t.shade = t.wolf;
             t.wolf->position = POS_STANDING;
         },
         false},
        {"not a ninja", [](FadeTest& t) { t.shade->act &= ~ACT_NINJA; }, false},
        {"unskilled", [](FadeTest& t) { t.shade->pcdata->learned[gsn_fade] = 0; }, false},
        {"fighting", [](FadeTest& t) { t.shade->fighting = t.wolf; }, false},
        {"sitting", [](FadeTest& t) { t.shade->position = POS_SITTING; }, false},
        {"entangled", [](FadeTest& t) { t.shade->affected_by |= int64_t(AFF_HOLD); }, false},
        {"holding somebody", [](FadeTest& t) { t.shade->comm |= COMM_CRUSHAGGR; }, false},
        {"held", [](FadeTest& t) { t.shade->comm |= COMM_CRUSHVICT; }, false},
        {"riding",
         [](FadeTest& t) { link_rider(t.shade, t.w.add_mobile(t.w.horse_proto, t.w.square)); }, false},
        {"magically asleep", [](FadeTest& t) { t.shade->affected_by |= int64_t(AFF_SLEEP); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setup)
            c.setup(*this);
        // Silent and without a miss, the call shows itself just in its answer and in the delay of
        // 12, which falls on the attacker and only when the fade succeeds.
        EXPECT_EQ(fade_dodge(ninja, shade, 0, FADE_SILENT | FADE_NO_MISS), c.fades);
        EXPECT_EQ(ninja->wait, c.fades ? 12 : 0);
        // This comes first, since the lines below repair whoever shade points at, and the mobile
        // rows left it on the wolf. She is put back separately.
        shade = w.maria;
        shade->fighting = nullptr;
        unlink_rider(shade, false);
        shade->comm &= ~(COMM_CRUSHAGGR | COMM_CRUSHVICT);
        shade->affected_by &= ~int64_t(AFF_HOLD | AFF_SLEEP);
        shade->act |= ACT_NINJA;
        shade->position = POS_STANDING;
        shade->pcdata->learned[gsn_fade] = 100;
        wolf->off_flags &= ~FADE_ABILITY;
        wolf->position = POS_SLEEPING;
        ninja->wait = 0;
    }
}

TEST_F(FadeTest, ChanceIsTheSkillTimesDexterityHalvedFromAfar)
{
    ROOM_INDEX_DATA* home = ninja->in_room;
    // With the skill at 100 the chance is the dexterity itself: a value of 20 would fade at a roll
    // of 20 and not at 21, and from the market at 10 but not at 11.
    const struct {
        const char* what;
        ROOM_INDEX_DATA* from;
        int highest; // the highest roll that fades
    } cases[] = {
        {"the same room", home, dex},
        {"another room", w.market, dex / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ninja->put_in_room(c.from, false);
        random_set_override(c.highest + 1);
        EXPECT_FALSE(fade_dodge(ninja, shade, 0, FADE_SILENT | FADE_NO_MISS));
        random_set_override(c.highest);
        EXPECT_TRUE(fade_dodge(ninja, shade, 0, FADE_SILENT | FADE_NO_MISS));
    }
    ninja->put_in_room(home, false);
}

TEST_F(FadeTest, TextsMissAndConcealment)
{
    const std::string faded = "Мария внезапно превращается в мерцающую тень, уходя от атаки.\r\n";
    const std::string felt = "Почувствовав опасность, ты делаешь отчаянный рывок в сторону!\r\n";
    // The flags act independently of the room: one silences the texts, the other leaves out the
    // miss. Distance decides a different matter, whether the attacker keeps his sneaking.
    const struct {
        const char* what;
        ROOM_INDEX_DATA* from;
        int flags;
        bool texts;
        bool miss;
        bool sneak_kept;
    } cases[] = {
        {"silent, no miss", w.square, FADE_SILENT | FADE_NO_MISS, false, false, false},
        {"told, no miss", w.square, FADE_NO_MISS, true, false, false},
        {"told and missed", w.square, 0, true, true, false},
        {"from another room: still told, the sneak kept", w.market, FADE_NO_MISS, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ninja->put_in_room(c.from, false);
        // Given anew in each row, because a fade from the same room strips it.
        add_bit_affect(ninja, gsn_sneak, AFF_SNEAK, -1);
        // Cleared so that the check below proves this very call set the bit, and not the row
        // before.
        mud_state &= ~int64_t(0x2000);
        ninja->wait = 0;
        ASSERT_TRUE(fade_dodge(ninja, shade, 0, c.flags));
        const std::string seen = cap.take(ninja);
        if (!c.texts) {
            EXPECT_EQ(seen, "");
        } else if (!c.miss) {
            EXPECT_EQ(seen, faded);
        } else {
            // The miss has a text of its own after the fade's, so only the beginning and a greater
            // length are checked.
            EXPECT_TRUE(seen.rfind(faded, 0) == 0 && seen.size() > faded.size()) << "and the miss: " << seen;
        }
        const std::string felt_seen = cap.take(shade);
        if (c.texts) {
            EXPECT_EQ(felt_seen.rfind(felt, 0), 0u) << felt_seen;
        } else {
            EXPECT_EQ(felt_seen, "");
        }
        // Attacking in the same room gives the sneaking ninja away; from the market he stays
        // hidden even though the fade succeeds.
        EXPECT_EQ(has(ninja, AFF_SNEAK), c.sneak_kept);
        EXPECT_TRUE(mud_state & 0x2000);
        EXPECT_EQ(ninja->wait, 12);
        EXPECT_EQ(ninja->fighting, nullptr) << "a fade starts no fight";
    }
}

// ---------------------------------------------------------------------------
// The eagle eye

// Rooms beyond the square's four new exits: behind a locked door, behind
// a closed one, open, and dark.
class EagleEyeTest : public NinjaRollsTest {
public:
    // Every exit leads to a room with a different name, so the text alone tells where the peek
    // went. Maria is moved to the cellar to give infravision somebody to see in the dark.
    EagleEyeTest()
    {
        vault = w.add_room(w.city, 3040, "Кладовая");
        hall = w.add_room(w.city, 3041, "Прихожая");
        yard = w.add_room(w.city, 3042, "Двор");
        cellar = w.add_dark_room(w.city, 3043, "Погреб");
        locked = w.add_exit(w.square, 4, vault, EX_ISDOOR | EX_CLOSED | EX_LOCKED, "двер|ь|и|и|ь|ью|и");
        closed = w.add_exit(w.square, 5, hall, EX_ISDOOR | EX_CLOSED, "двер|ь|и|и|ь|ью|и");
        open = w.add_exit(w.square, 3, yard);
        dark = w.add_exit(w.square, 2, cellar);
        w.maria->put_in_room(cellar, false);
    }
    ROOM_INDEX_DATA* vault = nullptr;
    ROOM_INDEX_DATA* hall = nullptr;
    ROOM_INDEX_DATA* yard = nullptr;
    ROOM_INDEX_DATA* cellar = nullptr;
    EXIT_DATA* locked = nullptr;
    EXIT_DATA* closed = nullptr;
    EXIT_DATA* open = nullptr;
    EXIT_DATA* dark = nullptr;
};

TEST_F(EagleEyeTest, TextsByTheWayThrough)
{
    const struct {
        const char* what;
        // A pointer to a member: the row names one of the fixture's exits, and the loop resolves
        // it with this->*c.exit.
        EXIT_DATA* EagleEyeTest::*exit;
        uint64_t sight;
        const char* first_line;
        const char* room; // shown, or null for nothing
    } cases[] = {
        {"a locked door: the keyhole", &EagleEyeTest::locked, 0, "Осторожно заглянув в щелку, ты видишь...\r\n",
         "Кладовая"},
        {"a closed door", &EagleEyeTest::closed, 0,
         "Осторожно приоткрыв дверь, ты заглядываешь туда и видишь...\r\n", "Прихожая"},
        {"an open way", &EagleEyeTest::open, 0, "Осторожно подкравшись, ты смотришь туда и видишь...\r\n", "Двор"},
        {"an open way from cover", &EagleEyeTest::open, AFF_MASQUERADE,
         "Выглянув из укрытия, ты смотришь туда и видишь...\r\n", "Двор"},
        {"a dark room", &EagleEyeTest::dark, 0, "Осторожно подкравшись, ты смотришь туда и видишь...\r\n", nullptr},
        {"a dark room to dark vision", &EagleEyeTest::dark, AFF_DARK_VISION,
         "Осторожно подкравшись, ты смотришь туда и видишь...\r\n", "Погреб"},
        {"a dark room with somebody in it, to infravision", &EagleEyeTest::dark, AFF_INFRARED,
         "Осторожно подкравшись, ты смотришь туда и видишь...\r\n", "Мария"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The sight is set as a bare bit for a single peek and removed straight after, so the next
        // row starts without it.
        ninja->affected_by |= int64_t(c.sight);
        const bool shown = eagle_eye_peek(ninja, this->*c.exit);
        const std::string seen = cap.take(ninja);
        ninja->affected_by &= ~int64_t(c.sight);
        // The answer tells whether the room was shown, not whether he looked. In the dark he still
        // reads the first line, then only of darkness, and gets false.
        EXPECT_EQ(shown, c.room != nullptr);
        EXPECT_EQ(seen.rfind(c.first_line, 0), 0u) << seen;
        if (c.room) {
            EXPECT_NE(seen.find(c.room), std::string::npos) << seen;
        } else {
            EXPECT_EQ(seen, std::string(c.first_line) + "...темноту.\r\n");
        }
        // The description comes from the other room, so he must be back in the square when the
        // call ends.
        EXPECT_EQ(ninja->in_room, w.square) << "the peeker stays where he is";
    }
}

TEST_F(EagleEyeTest, NoPeekWithoutTheSkillOrTheRoll)
{
    // At the highest roll a skill of 99 falls one short. Raised to 100 it would pass, so the
    // second refusal can come only from the missing class.
    random_set_override(100);
    ninja->pcdata->learned[gsn_eagle_eye] = 99;
    EXPECT_FALSE(eagle_eye_peek(ninja, open));
    ninja->pcdata->learned[gsn_eagle_eye] = 100;
    ninja->act &= ~ACT_NINJA;
    EXPECT_FALSE(eagle_eye_peek(ninja, open));
    EXPECT_EQ(cap.take(ninja), "");
}

// ---------------------------------------------------------------------------
// Masquerade

TEST_F(NinjaRollsTest, MasqueradeWaitsForTwelveIdlePulses)
{
    // Five idle pulses are seven short of twelve, so the delay is 12 - 5 = 7. Nothing is spent and
    // nothing is said; the line stays for another try once the delay is over.
    ninja->second_counter = 5;
    EXPECT_EQ(masquerade(), "");
    EXPECT_EQ(ninja->wait, 7);
    EXPECT_TRUE(ninja->desc->keep_line) << "the command runs again";
    EXPECT_FALSE(has(ninja, AFF_MASQUERADE));
    EXPECT_EQ(ninja->second_counter, 5);
}

TEST_F(NinjaRollsTest, MasqueradeRollAndPlaces)
{
    const char* const found = "Ты нашел укрытие, забрался туда и затаился.\r\n";
    const char* const failed = "Ты пытаешься замаскироваться, но не находишь подходящего места.\r\n";
    const char* const here = "Ты не умеешь маскироваться в подобных местах.\r\n";
    // The roll succeeds up to and including the skill, 60 but not 61. Faerie fire halves 100 to
    // 50, so 51 fails. The refused places are tried at a roll of 1, which rules out bad luck.
    const struct {
        const char* what;
        std::function<void(NinjaRollsTest&)> setup;
        int roll;
        const char* said;
        bool covered;
    } cases[] = {
        {"at the skill", [](NinjaRollsTest& t) { t.ninja->pcdata->learned[gsn_masquerade] = 60; }, 60, found, true},
        {"above it", [](NinjaRollsTest& t) { t.ninja->pcdata->learned[gsn_masquerade] = 60; }, 61, failed, false},
        {"faerie fire halves it", [](NinjaRollsTest& t) { t.ninja->affected_by |= int64_t(AFF_FAERIE_FIRE); }, 50,
         found, true},
        {"faerie fire, above half", [](NinjaRollsTest& t) { t.ninja->affected_by |= int64_t(AFF_FAERIE_FIRE); }, 51,
         failed, false},
        {"unskilled", [](NinjaRollsTest& t) { t.ninja->pcdata->learned[gsn_masquerade] = 0; }, 1,
         "Ты не умеешь маскироваться.\r\n", false},
        {"in the air", [](NinjaRollsTest& t) { t.w.square->sector = SECT_AIR; }, 1, here, false},
        {"among the mansions", [](NinjaRollsTest& t) { mansion_area = t.w.city; }, 1, here, false},
        {"at the threshold", [](NinjaRollsTest& t) { waiting_area = t.w.city; }, 1, here, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Refilled for each row, because a successful cover takes twelve pulses away.
        ninja->second_counter = 36;
        ninja->wait = 0;
        c.setup(*this);
        random_set_override(c.roll);
        EXPECT_EQ(masquerade(), c.said);
        EXPECT_EQ(has(ninja, AFF_MASQUERADE), c.covered);
        // This compares pointers, not text. It works because the rows use the same variable; a
        // copy of the words typed into a row would slip past the check.
        if (c.said == failed) {
            EXPECT_GE(ninja->wait, 12);
        }
        if (c.covered) {
            // From 36 the cover leaves 36 - 12 = 24.
            EXPECT_EQ(ninja->second_counter, 24) << "the cover spent the twelve idle pulses";
        }

        // If the cover stayed, the next row's command would leave it instead of rolling for a new
        // one.
        ninja->affected.release();
        ninja->recalc();
        ninja->pcdata->learned[gsn_masquerade] = 100;
        w.square->sector = SECT_CITY;
        // Both areas were pointed at the city that holds the square, which would make every later
        // row a refusal.
        mansion_area = waiting_area = nullptr;
    }
}

TEST_F(NinjaRollsTest, LeavingCoverGivesBackSneakAndHide)
{
    random_set_override(1);
    masquerade();
    ASSERT_TRUE(has(ninja, AFF_MASQUERADE));
    // Cover replaces sneaking and hiding while it lasts, so neither bit may be present.
    ASSERT_FALSE(has(ninja, AFF_SNEAK | AFF_HIDE));
    EXPECT_EQ(masquerade(), "Ты покидаешь укрытие.\r\n");
    EXPECT_FALSE(has(ninja, AFF_MASQUERADE));
    for (int sn : {gsn_sneak, gsn_hide}) {
        const int at = ninja->affected.find(sn);
        // The search gives a negative index when nothing is found, so the test has to stop here
        // before the index is turned into an unsigned one.
        ASSERT_GE(at, 0) << skill_table[sn].name;
        EXPECT_LT(ninja->affected[unsigned(at)].duration, 0) << "permanent";
        EXPECT_EQ(ninja->affected[unsigned(at)].origin, AFFECT_FROM_SKILL);
    }
    // Two separate calls, because one call with both bits would be content with either.
    EXPECT_TRUE(has(ninja, AFF_SNEAK) && has(ninja, AFF_HIDE));

    // Without the skills nothing comes back.
    ninja->affected.release();
    ninja->recalc();
    ninja->pcdata->learned[gsn_sneak] = ninja->pcdata->learned[gsn_hide] = 0;
    // The first call takes cover and the second leaves it; with both skills at 0 the ninja ends
    // with none of the three bits.
    masquerade();
    masquerade();
    EXPECT_FALSE(has(ninja, AFF_SNEAK | AFF_HIDE | AFF_MASQUERADE));
}

} // namespace
