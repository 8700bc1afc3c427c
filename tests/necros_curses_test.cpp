// The necromancers' curses and protections (contagion, upas with its
// poisoned provisions, mana drain, the smell of the dead, the sense for
// paladins) and the hourly harm of fever, plague, poison and upas.
#include "necros.h"

#include <gtest/gtest.h>

#include <string>

#include "affects.h"
#include "character.h"
#include "magic.h"
#include "mem.h"
#include "necro_spells.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "stats.h"

#include "wizard.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

namespace {

constexpr int CURSE_ROLL_FAILS = 512;  // percent rolls of 100: nobody saves
constexpr int CURSE_ROLL_SAVES = -512; // percent rolls of 0: everybody saves
// Differs from the necromancer's own level 50, so a check against it shows that the affect took
// the level of the cast and not that of the caster.
constexpr int CURSE_LEVEL = 40;

// Morgul (level 50) is a necromancer in the square; Maria and a wolf stand
// beside him. Every output there is captured.
class NecroCursesTest : public ::testing::Test {
protected:
    // The previous override is saved in the initialiser list, before the body replaces it. The
    // tests then run with failing saves unless they set another roll themselves.
    NecroCursesTest() : saved_override_(random_override())
    {
        necro = make_necromancer(w, "Morgul", "Моргул||а|у|а|ом|е", 50, w.square);
        wolf = w.add_mobile(w.wolf_proto, w.square);
        for (CHAR_DATA* ch : {necro, w.ivan, w.maria, wolf})
            out.attach(ch);
        // The victims fight back in other tests; here they only suffer.
        cast_is_silent = true;
        random_set_override(CURSE_ROLL_FAILS);
    }
    // The override and the silence flag are global and outlive the fixture, so both are put back
    // before the next test.
    ~NecroCursesTest() override
    {
        random_set_override(saved_override_);
        cast_is_silent = false;
        power_of_elements_forget();
    }

    // What the character read, without the colour codes of its terminal.
    std::string heard(CHAR_DATA* ch)
    {
        // Taking the text also empties the capture. Later checks rely on that when they compare a
        // whole message, and some calls merely throw old text away.
        std::string text = out.take(ch);
        // Each colour code runs from the escape character to the next m. For an escape at 0 and
        // its m at 4, five characters go and the search resumes at 0, where the following text has
        // moved. A code without an m is cut to the end of the text, so the loop still ends.
        for (size_t at = text.find('\x1b'); at != std::string::npos; at = text.find('\x1b', at)) {
            const size_t end = text.find('m', at);
            text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
        }
        return text;
    }

    // Calls the spell's perform directly with a fixed level and caster, without the invoke step.
    // The source matters: with AFFECT_FROM_SECONDARY the refusals and failures tested below are
    // not told to the caster.
    template <typename Spell>
    void cast_at(const Spell& spell, int skill, CHAR_DATA* victim, int source = AFFECT_FROM_SPELL)
    {
        CastContext cast(skill, CURSE_LEVEL, necro, victim, source);
        spell.perform(skill, CURSE_LEVEL, necro, victim, nullptr, source, nullptr, cast);
    }

    // Gives nullptr when the skill is absent. Otherwise the pointer leads into the character's own
    // affect list, so read it before another cast or removal changes that list.
    const AFFECT* affect_of(CHAR_DATA* ch, int skill)
    {
        const int at = ch->affected.find(skill);
        return at < 0 ? nullptr : &ch->affected[unsigned(at)];
    }

    // Raises the maximum together with the current value, so the victim starts at full health and
    // any loss shows as hit below the number given.
    void give_stamina(CHAR_DATA* ch, int hit)
    {
        ch->max_hit = ch->hit = hit;
    }

    // The world is declared before the capture, so it is built first and destroyed last, and the
    // attached characters outlive the capture.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* necro = nullptr;
    CHAR_DATA* wolf = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// Necro contagion

TEST_F(NecroCursesTest, ContagionTellsTheLivingAndTheUndeadApart)
{
    struct Case {
        const char* what;
        bool undead;
        bool eyes;
        const char* to_victim;
        const char* to_caster;
    };
    const Case cases[] = {
        {"a living body with eyes", false, true, "Ты чувствуешь тошноту и головокружение.\r\n",
         "Волчица вдруг выпучила глаза и пошатнулась.\r\n"},
        {"a living body without eyes", false, false, "Ты чувствуешь тошноту и головокружение.\r\n",
         "Волчица вдруг пошатнулась.\r\n"},
        {"an undead body feels nothing", true, true, "", "Волчица зачем-то почесалась.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new wolf for each row, because a victim that already has the contagion is refused, as
        // the second cast below shows.
        CHAR_DATA* victim = w.add_mobile(w.wolf_proto, w.square);
        out.attach(victim);
        if (c.undead)
            victim->form_flags |= FORM_UNDEAD;
        if (!c.eyes)
            victim->parts &= ~PART_EYE;
        // Well below the cast's level 40, so the 17 expected on the affect cannot have come from
        // the cast.
        victim->level = 17;
        cast_at(Class_spell_necro_contagion::object, gsn_necro_contagion, victim);

        const AFFECT* af = affect_of(victim, gsn_necro_contagion);
        ASSERT_NE(af, nullptr);
        EXPECT_EQ(af->level, 17);
        EXPECT_EQ(af->duration, 9 * PULSES_PER_TICK);
        EXPECT_TRUE(uint64_t(victim->affected_by) & AFF_PLAGUE);
        EXPECT_EQ(heard(victim), c.to_victim);
        EXPECT_EQ(heard(necro), c.to_caster);

        // The same victim again: the refusal is spoken for a plain spell and withheld for a
        // secondary one. Both texts were drained above, so the comparison covers this cast alone.
        cast_at(Class_spell_necro_contagion::object, gsn_necro_contagion, victim);
        EXPECT_EQ(heard(necro), "Волчица уже заражена.\r\n");
        cast_at(Class_spell_necro_contagion::object, gsn_necro_contagion, victim, AFFECT_FROM_SECONDARY);
        EXPECT_EQ(heard(necro), "") << "a silent cast keeps its refusals to itself";
    }
}

TEST_F(NecroCursesTest, ASavingVictimIsSparedAndOnlyALoudCasterHearsOfIt)
{
    random_set_override(CURSE_ROLL_SAVES);
    for (int source : {AFFECT_FROM_SPELL, AFFECT_FROM_SECONDARY}) {
        cast_at(Class_spell_necro_contagion::object, gsn_necro_contagion, wolf, source);
        cast_at(Class_spell_upas::object, gsn_upas, wolf, source);
        // Two spells fail per pass, so a loud caster reads the same line twice. The wolf is
        // checked after the loop, once all four casts have had their chance to leave an affect.
        EXPECT_EQ(heard(necro), source == AFFECT_FROM_SPELL
                                       ? "У тебя ничего не получилось.\r\nУ тебя ничего не получилось.\r\n"
                                       : "");
    }
    EXPECT_FALSE(wolf->is_affected(gsn_necro_contagion));
    EXPECT_FALSE(wolf->is_affected(gsn_upas));
}

// ---------------------------------------------------------------------------
// Upas and the poisoned provisions

TEST_F(NecroCursesTest, UpasPoisonsWhatTheVictimCarriesButTheAlchemistsBrews)
{
    struct Item {
        const char* what;
        int vnum;
        int type;
        int values[5];
        bool in_bag;
        int expected[5];
    };
    const int upas = gsn_upas;
    // A poisoned potion or pill takes the strength 33 as its first value and upas as its second,
    // and loses the rest. Potions 20001 to 20021, 99195 and 99198 are spared, but a pill numbered
    // 20002 is not. In a drink, liquids 1 and 2 become 0 while 5 stays; value 3 is set to 1 and
    // value 4 cleared. Food changes in value 3 alone.
    const Item items[] = {
        {"a healing potion", 3101, ITEM_POTION, {20, 5, 6, 7, 8}, false, {33, upas, 0, 0, 0}},
        {"the first alchemist's potion", 20001, ITEM_POTION, {20, 5, 6, 7, 8}, false, {20, 5, 6, 7, 8}},
        {"the last alchemist's potion", 20021, ITEM_POTION, {20, 5, 6, 7, 8}, false, {20, 5, 6, 7, 8}},
        {"a potion past their range", 20022, ITEM_POTION, {20, 5, 6, 7, 8}, false, {33, upas, 0, 0, 0}},
        {"a brew of 99195", 99195, ITEM_POTION, {20, 5, 6, 7, 8}, false, {20, 5, 6, 7, 8}},
        {"a brew of 99198", 99198, ITEM_POTION, {20, 5, 6, 7, 8}, false, {20, 5, 6, 7, 8}},
        {"a pill, whatever its number", 20002, ITEM_PILL, {20, 5, 6, 7, 8}, false, {33, upas, 0, 0, 0}},
        {"water stays water", 3103, ITEM_DRINK_CON, {10, 10, 0, 0, 3}, false, {10, 10, 0, 1, 0}},
        {"an elixir turns to water", 3104, ITEM_DRINK_CON, {10, 10, 1, 0, 3}, false, {10, 10, 0, 1, 0}},
        {"an essence turns to water", 3105, ITEM_DRINK_CON, {10, 10, 2, 0, 3}, false, {10, 10, 0, 1, 0}},
        {"beer stays beer", 3106, ITEM_DRINK_CON, {10, 10, 5, 0, 3}, false, {10, 10, 5, 1, 0}},
        {"food", 3107, ITEM_FOOD, {5, 5, 0, 0, 0}, false, {5, 5, 0, 1, 0}},
        {"a potion in the bag", 3108, ITEM_POTION, {20, 5, 6, 7, 8}, true, {33, upas, 0, 0, 0}},
        {"food in the bag", 3109, ITEM_FOOD, {5, 5, 0, 0, 0}, true, {5, 5, 0, 1, 0}},
        {"a torch is no provision", 3110, ITEM_LIGHT, {0, 0, 6, 0, 0}, false, {0, 0, 6, 0, 0}},
    };
    OBJ_DATA* bag = w.give_object(w.bag_proto, wolf);
    std::vector<OBJ_DATA*> made;
    for (const Item& item : items) {
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, item.vnum, item.type, "вещь thing", "вещ|ь|и|и|ь|ью|и");
        OBJ_DATA* obj = w.give_object(proto, wolf);
        // The item is first given to the wolf and then moved into the bag, so it can be reached
        // solely through the container. The poisoning has to look inside.
        if (item.in_bag)
            obj->into_container(bag);
        // The values are written on the object itself, so the row decides them whatever the
        // prototype supplied.
        for (int i = 0; i < 5; ++i)
            obj->value[i] = item.values[i];
        made.push_back(obj);
    }

    // One call covers the whole carried list. It is made without the spell, so the wolf is neither
    // hurt nor affected, and the strength can be a number that appears nowhere else in the table.
    poison_carried_objects(wolf->carrying, 33);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(items[i].what);
        for (int v = 0; v < 5; ++v)
            EXPECT_EQ(made[i]->value[v], items[i].expected[v]) << "value " << v;
    }
}

TEST_F(NecroCursesTest, UpasHurtsDazesAndPoisonsOnce)
{
    // Enough health to outlive the spell, so the loss can be measured and the second cast still
    // finds a living victim.
    give_stamina(wolf, 10000);
    wolf->level = 21;
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3107, ITEM_FOOD, "хлеб bread", "хлеб||а|у||ом|е");
    OBJ_DATA* bread = w.give_object(proto, wolf);

    cast_at(Class_spell_upas::object, gsn_upas, wolf);
    const AFFECT* af = affect_of(wolf, gsn_upas);
    ASSERT_NE(af, nullptr);
    EXPECT_EQ(af->level, 21);
    EXPECT_EQ(af->duration, 10 * PULSES_PER_TICK);
    EXPECT_TRUE(uint64_t(wolf->affected_by) & AFF_POISON);
    EXPECT_EQ(bread->value[3], 1);
    EXPECT_GE(wolf->daze, 20);
    EXPECT_LT(wolf->hit, 10000);
    // Finding the text at position 0 means that the message starts with it. What follows, such as
    // the report of the damage, is left open.
    EXPECT_EQ(heard(wolf).rfind("Ты чувствуешь ужасную боль в животе.\r\n", 0), 0u);
    EXPECT_EQ(heard(necro).rfind("Волчица вдруг закричала от боли и схватилась за живот.\r\n", 0), 0u);

    // The health after the first cast is the mark to compare with: a refused second cast must take
    // nothing more.
    const int hit = wolf->hit;
    cast_at(Class_spell_upas::object, gsn_upas, wolf);
    EXPECT_EQ(wolf->hit, hit);
    EXPECT_EQ(heard(necro), "Волчица уже отравлена.\r\n");
}

// ---------------------------------------------------------------------------
// Mana drain

TEST_F(NecroCursesTest, ASavingVictimKeepsItsManaButStillTakesTheDamage)
{
    // The save protects the mana and keeps the affect off, but not the health, so the three checks
    // below do not all point the same way.
    random_set_override(CURSE_ROLL_SAVES);
    give_stamina(wolf, 10000);
    wolf->max_mana = wolf->mana = 300;
    cast_at(Class_spell_mana_drain::object, gsn_mana_drain, wolf);
    EXPECT_EQ(wolf->mana, 300);
    EXPECT_FALSE(wolf->is_affected(gsn_mana_drain));
    EXPECT_LT(wolf->hit, 10000);
}

TEST_F(NecroCursesTest, AFailingVictimLosesHalfItsManaAndAPaladinTheMostOfItsPool)
{
    struct Case {
        const char* what;
        bool npc;
        bool paladin;
        int mana;
        int mana_after;
        int modifier;
        int ticks;
    };
    // Read from the skill table, so the expected durations follow any retuning of the skill.
    const int base = skill_table[gsn_mana_drain].duration;
    // From 301 mana half is taken, rounded down: 150 go and 151 remain. The affect then lowers the
    // maximum by half of that loss, 75, or by all 150 for a paladin. A mobile with 300 keeps 150
    // and bears the affect for twice the base time. With -40 there is nothing to take, so the mana
    // stays and the modifier is 0.
    const Case cases[] = {
        {"a player", false, false, 301, 151, -75, base},
        {"a paladin", false, true, 301, 151, -150, base},
        {"a mobile keeps it twice as long", true, false, 300, 150, -75, 2 * base},
        {"a victim in debt of mana", false, false, -40, -40, 0, base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* victim = c.npc ? w.add_mobile(w.wolf_proto, w.square) : w.maria;
        // Maria serves three of the rows, so the affect left by the one before is removed first.
        victim->remove_affect_type(gsn_mana_drain);
        // The bit is cleared as well as set, otherwise the last row would still treat Maria as the
        // paladin of the second.
        victim->act = c.paladin ? (victim->act | ACT_PALADIN) : (victim->act & ~ACT_PALADIN);
        give_stamina(victim, 10000);
        victim->mana = c.mana;
        cast_at(Class_spell_mana_drain::object, gsn_mana_drain, victim);
        EXPECT_EQ(victim->mana, c.mana_after);
        const AFFECT* af = affect_of(victim, gsn_mana_drain);
        ASSERT_NE(af, nullptr);
        EXPECT_EQ(af->apply, APPLY_MANA);
        EXPECT_EQ(af->modifier, c.modifier);
        EXPECT_EQ(af->duration, c.ticks * PULSES_PER_TICK);
        EXPECT_EQ(af->level, CURSE_LEVEL);
    }
    // Maria's text has piled up over her three casts, so this looks at the beginning of the first
    // one.
    EXPECT_EQ(heard(w.maria).rfind("Ты чувствуешь, как твоя магия уходит, словно вода в песок!\r\n", 0), 0u);
}

// ---------------------------------------------------------------------------
// Smell of the dead

TEST_F(NecroCursesTest, TheSmellLastsLongerTheWiserItsWearer)
{
    const int base = skill_table[gsn_smell_of_dead].duration;
    // The duration is the base for wisdom 18 and gains one more base for every two points above
    // it. Wisdom 23 gives 5 / 2 = 2 extra and so 3 times, and 24 gives 4 times. The odd values
    // show that a single point adds nothing.
    struct Case {
        int wisdom;
        int times;
    };
    // A mobile's wisdom reaches 25; a player's stops at its race's limit.
    for (const Case c : {Case{18, 1}, Case{19, 1}, Case{20, 2}, Case{21, 2}, Case{22, 3}, Case{23, 3}, Case{24, 4}}) {
        SCOPED_TRACE(c.wisdom);
        // The wolf must be bare before each cast, since a lasting smell from the row before would
        // spoil the measurement.
        wolf->remove_affect_type(gsn_smell_of_dead);
        wolf->perm_stat[STAT_WIS] = c.wisdom;
        wolf->recalc();
        // Makes sure that the wisdom really took effect after the recalculation; if a limit had
        // cut it, the durations below would be compared with the wrong row.
        ASSERT_EQ(current_stat(wolf, STAT_WIS), c.wisdom);
        cast_at(Class_spell_smell_of_dead::object, gsn_smell_of_dead, wolf);
        const AFFECT* af = affect_of(wolf, gsn_smell_of_dead);
        ASSERT_NE(af, nullptr);
        EXPECT_EQ(af->duration, c.times * base * PULSES_PER_TICK);
        EXPECT_EQ(af->apply, APPLY_IMMUNE_BITS);
        EXPECT_EQ(af->bitvector, uint64_t(IMM_DISEASE));
    }
    EXPECT_EQ(heard(w.ivan).rfind("Ты чувствуешь запашок... как от дохлой кошки.\r\n", 0), 0u);
    // Throws away what the necromancer read while casting on the wolf, so the next comparison sees
    // just the cast on himself.
    heard(necro);
    necro->perm_stat[STAT_WIS] = 18;
    necro->recalc();
    cast_at(Class_spell_smell_of_dead::object, gsn_smell_of_dead, necro);
    EXPECT_EQ(heard(necro), "Ты чувствуешь запашок... как от дохлой кошки.\r\n");
    EXPECT_EQ(affect_of(necro, gsn_smell_of_dead)->duration, base * PULSES_PER_TICK);
    cast_at(Class_spell_smell_of_dead::object, gsn_smell_of_dead, necro);
    EXPECT_EQ(heard(necro), "Ты уже защищён от болезней.\r\n");
}

// ---------------------------------------------------------------------------
// Detect exorcist

TEST_F(NecroCursesTest, DetectExorcistNamesTheRoomsOfVisiblePaladinsOnly)
{
    struct Case {
        const char* what;
        bool paladin;
        bool hidden;
        bool may_fight;
        ROOM_INDEX_DATA* room;
        // Null stands for the full answer, the finding followed by the room's name, which is put
        // together from the market's actual name below.
        const char* heard;
    };
    const std::string market = std::string(" ") + w.market->name + "\r\n";
    const std::string found = "Ты чуешь проклятого паладина поблизости.\r\n";
    // A hidden paladin still gives himself away, but his room is not named. One with a zero
    // pk_status or in the glade, which lies in another area, is not sensed at all.
    const Case cases[] = {
        {"nobody", false, false, true, w.market, "Тут и не пахнет паладинами.\r\n"},
        {"a paladin out of the fights", true, false, false, w.market, "Тут и не пахнет паладинами.\r\n"},
        {"a paladin in another area", true, false, true, w.glade, "Тут и не пахнет паладинами.\r\n"},
        {"a hidden paladin", true, true, true, w.market, "Ты чуешь проклятого паладина поблизости.\r\n"},
        {"a visible paladin", true, false, true, w.market, nullptr},
    };
    // The necromancer gets a pk_status and the knight's level 12 once, before the loop, so the
    // rows differ by the knight alone.
    necro->pcdata->pk_status = 1;
    necro->level = 12;
    CHAR_DATA* knight = w.add_player("Lancelot", "Ланселот||а|у|а|ом|е", SEX_MALE, 12, w.market);
    out.attach(knight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same knight plays all the rows, so the room, both flags and the status are set anew
        // each time and nothing carries over.
        knight->put_in_room(c.room, false);
        knight->act = c.paladin ? (knight->act | ACT_PALADIN) : (knight->act & ~ACT_PALADIN);
        knight->affected_by =
            c.hidden ? (knight->affected_by | int64_t(AFF_HIDE)) : (knight->affected_by & ~int64_t(AFF_HIDE));
        knight->pcdata->pk_status = c.may_fight ? 1 : 0;
        cast_at(Class_spell_detect_exorcist::object, gsn_detect_exorcist, necro);
        EXPECT_EQ(heard(necro), c.heard ? std::string(c.heard) : found + market);
    }
}

// ---------------------------------------------------------------------------
// The hourly harm

class DiseaseTickTest : public NecroCursesTest {
protected:
    // Runs after the base constructor, so the world and the capture are ready. The maxima of 7000
    // and 700 divide evenly: a seventh is 1000 health or 100 mana, and a quarter of the mana is
    // 175.
    DiseaseTickTest()
    {
        sickroom = w.add_room(w.city, 3060, "Лазарет");
        sufferer = w.add_player("Sick", "Больн|ой|ого|ому|ого|ым|ом", SEX_MALE, 20, sickroom);
        out.attach(sufferer);
        sufferer->perm_hit = 7000;
        sufferer->perm_mana = 700;
        sufferer->recalc();
        refill(sufferer);
    }

    // Whole again, with 700 moves whatever its statistics give.
    static void refill(CHAR_DATA* ch)
    {
        ch->hit = ch->max_hit;
        ch->mana = ch->max_mana;
        // The moves are forced by hand and not derived, so call this after add_fever or add_upas,
        // which end with a recalculation.
        ch->max_move = ch->move = 700;
        ch->daze = 0;
    }

    // The next two random bits will be the quarter given.
    static void draw_next(unsigned quarter)
    {
        // Tries seeds from 1 upwards until the first two bits match, then seeds again, because the
        // trial draw has used those bits up. The quarter must be 0 to 3; nothing else can match
        // and the loop would not end. The code under test must draw next, with no other draw
        // between.
        for (uint32_t seed = 1;; ++seed) {
            random_seed(seed, 7);
            if (random_bits(2) == quarter) {
                random_seed(seed, 7);
                return;
            }
        }
    }

    // Puts the fever on directly, without a cast, so a test can choose the remaining pulses and
    // the origin. The affect starts at level 10, which lets a test notice when the tick rewrites
    // it.
    void add_fever(CHAR_DATA* ch, int pulses, int origin = AFFECT_FROM_SPELL)
    {
        ch->affected.add_group(JOIN_STRONGER, gsn_necro_contagion, origin, pulses, 10,
                               {{APPLY_AFFECT_BITS, int64_t(AFF_PLAGUE)}});
        ch->recalc();
    }
    // Like the fever, but with the poison bit, which goes with poison_tick instead of
    // contagion_tick.
    void add_upas(CHAR_DATA* ch, int pulses, int origin = AFFECT_FROM_SPELL)
    {
        ch->affected.add_group(JOIN_STRONGER, gsn_upas, origin, pulses, 10, {{APPLY_AFFECT_BITS, int64_t(AFF_POISON)}});
        ch->recalc();
    }

    ROOM_INDEX_DATA* sickroom = nullptr;
    CHAR_DATA* sufferer = nullptr;
};

TEST_F(DiseaseTickTest, TheFeverAndTheUpasWorsenAsTheirTimeRunsOut)
{
    // The later stages kill from full health: a seventh (a quarter) of the
    // maximum for each stage.
    struct Case {
        // The stages match 10 minus the whole ticks left, and never less than 0. Nine ticks give 1
        // and eight give 2; one pulse under eight leaves seven whole ticks and gives 3, as does
        // one pulse over seven. With 20 ticks left the stage is 0 and the illness takes nothing.
        int pulses_left;
        int stage;
    };
    for (const Case c : {Case{9 * PULSES_PER_TICK, 1}, Case{8 * PULSES_PER_TICK, 2}, Case{8 * PULSES_PER_TICK - 1, 3},
                         Case{7 * PULSES_PER_TICK + 1, 3}, Case{20 * PULSES_PER_TICK, 0}}) {
        SCOPED_TRACE(c.pulses_left);
        // The weakness and the plague are removed too, so that nothing left by an earlier hour
        // adds to the losses of the next one.
        char_remove_affect_types(sufferer, {gsn_necro_contagion, gsn_upas, gsn_weaken, gsn_plague});
        add_fever(sufferer, c.pulses_left);
        refill(sufferer);
        draw_next(2); // the weakness, which takes nothing of these
        contagion_tick(sufferer);
        const AFFECT* fever = affect_of(sufferer, gsn_necro_contagion);
        ASSERT_NE(fever, nullptr);
        // The tick replaces the starting level 10 with the sufferer's level 20 plus the stage.
        EXPECT_EQ(fever->level, 20 + c.stage);
        // At stage 3 the fever takes three sevenths: 300 of the 700 mana and moves, and 3000 of
        // the 7000 health.
        EXPECT_EQ(sufferer->mana, 700 - 100 * c.stage);
        EXPECT_EQ(sufferer->move, 700 - 100 * c.stage);
        EXPECT_EQ(sufferer->hit, 7000 - 1000 * c.stage);
        // Kept in a string because reading empties the capture, and two checks need the same text.
        const std::string told = heard(sufferer);
        EXPECT_EQ(told.rfind("Тебя охватывает жуткий приступ кашля. Изо рта и ушей льётся кровь.\r\n", 0), 0u);
        EXPECT_NE(told.find("Ты чувствуешь противную слабость.\r\n"), std::string::npos);

        add_upas(sufferer, c.pulses_left);
        // Makes up for what the fever just took, so the losses below belong to the upas alone. The
        // fever is still on the sufferer, but poison_tick does not act on it.
        refill(sufferer);
        poison_tick(sufferer);
        const AFFECT* upas = affect_of(sufferer, gsn_upas);
        ASSERT_NE(upas, nullptr);
        EXPECT_EQ(upas->level, 20 + c.stage);
        // Here the share is a quarter for each stage: stage 3 takes 525 of 700 and leaves 175.
        EXPECT_EQ(sufferer->mana, 700 - 175 * c.stage);
        EXPECT_EQ(sufferer->move, 700 - 175 * c.stage);
        EXPECT_EQ(sufferer->daze, 20 * c.stage);
        // Not a raw blow: the skill's tuning shapes it.
        EXPECT_EQ(sufferer->hit < 7000, c.stage > 0);
        EXPECT_EQ(heard(sufferer).rfind("Ты чувствуешь ужасную боль в животе. Тебя рвёт зелёной слизью.\r\n", 0), 0u);
    }
}

TEST_F(DiseaseTickTest, TheOriginDecidesWhetherTheIllnessIsHeededAndWhetherItHurts)
{
    struct Case {
        const char* what;
        int origin;
        bool coughs;
        bool hurts;
    };
    // An affect from a quest shows its signs and drains mana but leaves the health alone. The
    // three origins combined silence the illness altogether, whereas AFFECT_FROM_SKILL by itself
    // counts as an ordinary one.
    const Case cases[] = {
        {"a spell's", AFFECT_FROM_SPELL, true, true},
        {"a quest's marks without hurting", AFFECT_FROM_QUEST, true, false},
        {"a trait of the body is no illness", AFFECT_FROM_SKILL | AFFECT_FROM_RACESKILL | AFFECT_FROM_BIO, false,
         false},
        {"a skill's alone is an illness", AFFECT_FROM_SKILL, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char_remove_affect_types(sufferer, {gsn_necro_contagion, gsn_upas, gsn_weaken});
        add_fever(sufferer, 9 * PULSES_PER_TICK, c.origin);
        add_upas(sufferer, 9 * PULSES_PER_TICK, c.origin);
        refill(sufferer);
        draw_next(2);
        // Both illnesses tick without a refill between them, so in a row that must not hurt, a
        // loss from either one fails the check on health.
        contagion_tick(sufferer);
        poison_tick(sufferer);
        const std::string told = heard(sufferer);
        EXPECT_EQ(told.find("приступ кашля") != std::string::npos, c.coughs);
        EXPECT_EQ(told.find("Тебя рвёт зелёной слизью") != std::string::npos, c.coughs);
        EXPECT_EQ(sufferer->mana < sufferer->max_mana, c.coughs);
        EXPECT_EQ(sufferer->hit < sufferer->max_hit, c.hurts);
    }
}

TEST_F(DiseaseTickTest, TheUndeadDoNotSufferTheFeverButStillCarryIt)
{
    // Someone has to share the room for the fever to pass on. Rolls are still set to fail, so the
    // wolf cannot save against it.
    CHAR_DATA* neighbour = w.add_mobile(w.wolf_proto, sickroom);
    add_fever(sufferer, 9 * PULSES_PER_TICK);
    sufferer->form_flags |= FORM_UNDEAD;
    contagion_tick(sufferer);
    EXPECT_EQ(sufferer->hit, sufferer->max_hit);
    EXPECT_EQ(sufferer->mana, sufferer->max_mana);
    EXPECT_EQ(heard(sufferer).find("кашля"), std::string::npos);
    EXPECT_TRUE(neighbour->is_affected(gsn_necro_contagion));
}

TEST_F(DiseaseTickTest, FullResistanceToDiseaseNeitherSuffersNorSpreads)
{
    CHAR_DATA* neighbour = w.add_mobile(w.wolf_proto, sickroom);
    out.attach(neighbour);
    add_fever(sufferer, 9 * PULSES_PER_TICK);
    // The smell of the dead is what such a carrier usually wears.
    CastContext cast(gsn_smell_of_dead, CURSE_LEVEL, sufferer, sufferer, AFFECT_FROM_SPELL);
    // Performed directly because cast_at fixes the necromancer as the caster, while here the
    // sufferer casts on himself.
    Class_spell_smell_of_dead::object.perform(gsn_smell_of_dead, CURSE_LEVEL, sufferer, sufferer, nullptr,
                                              AFFECT_FROM_SPELL, nullptr, cast);
    // The rest of the test depends on full resistance, so it stops here if the smell gives less
    // than 100.
    ASSERT_EQ(sufferer->resistance(DAM_DISEASE, true, true), 100);
    // Drains the messages of the cast from both listeners; the silence expected after the tick
    // would otherwise be broken by them.
    heard(sufferer);
    heard(neighbour);

    contagion_tick(sufferer);
    EXPECT_EQ(sufferer->hit, sufferer->max_hit);
    EXPECT_EQ(sufferer->mana, sufferer->max_mana);
    EXPECT_EQ(heard(sufferer), "");
    EXPECT_EQ(heard(neighbour), "");
    EXPECT_FALSE(neighbour->is_affected(gsn_necro_contagion));

    // The counterpart: with the smell gone, the same fever hurts and spreads. That shows it was
    // the resistance that held it back, and not a fever that could do nothing.
    sufferer->remove_affect_type(gsn_smell_of_dead);
    contagion_tick(sufferer);
    EXPECT_LT(sufferer->hit, sufferer->max_hit);
    EXPECT_TRUE(neighbour->is_affected(gsn_necro_contagion));
}

TEST_F(DiseaseTickTest, FullResistanceToPoisonEndsThePoisonsHour)
{
    add_upas(sufferer, 9 * PULSES_PER_TICK);
    // The immunity comes after the upas is already in place, so it is the tick that must respect
    // it and not the adding of the affect.
    sufferer->imm_flags |= IMM_POISON;
    poison_tick(sufferer);
    EXPECT_EQ(sufferer->hit, sufferer->max_hit);
    EXPECT_EQ(heard(sufferer), "");
}

TEST_F(DiseaseTickTest, ADeathStopsTheRestOfTheHour)
{
    // The watcher stands in the sickroom to read what the room is shown, since a second illness
    // that still acted would give itself away there.
    CHAR_DATA* watcher = w.add_mobile(w.wolf_proto, sickroom);
    out.attach(watcher);
    w.add_limbo();

    struct Case {
        const char* what;
        bool fever;
    };
    for (const Case c : {Case{"the fever kills before the plague", true}, Case{"poison kills before upas", false}}) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* victim = w.add_mobile(w.wolf_proto, sickroom);
        // Five points of health, so the first illness of the hour is enough to kill.
        give_stamina(victim, 5);
        if (c.fever) {
            // With one pulse left no whole tick remains, so the stage is 10, far past the seven
            // sevenths that kill from full health. The plague beside it has three ticks to go and
            // would show its sores if the hour went on.
            add_fever(victim, 1);
            victim->affected.add_group(JOIN_STRONGER, gsn_plague, AFFECT_FROM_SPELL, 3 * PULSES_PER_TICK, 10,
                                       {{APPLY_AFFECT_BITS, int64_t(AFF_PLAGUE)}});
            draw_next(2);
            contagion_tick(victim);
        } else {
            // Here the plain poison has to kill, with the upas waiting behind it at its last
            // pulse.
            victim->affected.add_group(JOIN_STRONGER, gsn_poison, AFFECT_FROM_SPELL, 3 * PULSES_PER_TICK, 50,
                                       {{APPLY_AFFECT_BITS, int64_t(AFF_POISON)}});
            add_upas(victim, 1);
            poison_tick(victim);
        }
        EXPECT_FALSE(victim->valid);
        // Reading also empties the watcher's capture, so the second row is judged by its own
        // messages.
        const std::string seen = heard(watcher);
        EXPECT_EQ(seen.find("чумными язвочками"), std::string::npos) << seen;
        EXPECT_EQ(seen.find("схватившись за живот"), std::string::npos) << seen;
    }
}

} // namespace
