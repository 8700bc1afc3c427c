// A raised servant made ready: the bits it keeps, what it takes from its
// prototype, the feature of its rank, the worthless servant of an unfit
// body; and the kinds' skill lists and races filled at boot.
#include "necros.h"

#include "events.h"
#include "lookup.h"
#include "mem.h"
#include "mob_features.h"
#include "skills.h"

#include "support/log_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One necromancer in the square owns the servants these tests raise. The destructor body runs
// before the member w is destroyed, so the servants are removed while their world still exists.
class ServantSetupTest : public ::testing::Test {
protected:
    TinyWorld w;
    CHAR_DATA* necro = make_necromancer(w, "Morgul", "Моргул||а|у|а|ом|е", 45, w.square);

    ~ServantSetupTest() override { remove_undead_servants(); }

    // A null master stands for the fixture's necromancer, so this helper cannot yield a servant
    // without a master; a test that wants one clears the field afterwards.
    CHAR_DATA* servant(int rank, CHAR_DATA* master = nullptr)
    {
        return make_undead_servant(w, master ? master : necro, rank, "Kost", w.square);
    }
};

// Does nothing on purpose: the script test only needs a handler to hang on an event list and looks
// at the list pointers, not at a call.
ScriptValue setup_test_greet(const Vector<ScriptValue>&)
{
    return ScriptValue();
}

TEST_F(ServantSetupTest, ActBitsOfTheLivingCreatureAreDropped)
{
    CHAR_DATA* ch = servant(3);
    constexpr int64_t kept = ACT_IS_NPC | ACT_SENTINEL | ACT_VARS_SAVE | ACT_CLERIC | ACT_MAGE | ACT_THIEF |
                             ACT_WARRIOR | ACT_RIDING | ACT_NO_HOLE;
    // The act comparison below is for equality, so a single one of these bits surviving fails the
    // test. The raw numbers are bits that must go as well.
    constexpr int64_t dropped = ACT_AGGRESSIVE | ACT_WIMPY | ACT_PET | ACT_TRAIN | ACT_PRACTICE | ACT_NOALIGN |
                                ACT_HEALER | ACT_GAIN | ACT_CHANGER | ACT_TRUE_NAME | ACT_NECROMANCER |
                                ACT_PALADIN | ACT_KNIGHT | ACT_WIZARD | ACT_NINJA | ACT_DRUID | ACT_LYCANTHROPE |
                                ACT_SAFE | 0x4 | 0x10 | 0x200000 | 0x40000000;
    // A plain assignment, so whatever bits the helper gave the servant play no part in the result.
    ch->act = kept | dropped;
    ch->undead->modes = UNDEAD_ASSIST;
    setup_raised_undead(ch);
    // On failure the message shows the exclusive or in hexadecimal, which is just the set of bits
    // that differ: lost ones from the kept mask or survivors from the dropped one.
    EXPECT_EQ(ch->act, kept) << std::hex << (ch->act ^ kept);
    // The mode set beforehand must survive while obedience is added to it, so setup may not
    // overwrite the whole field.
    EXPECT_EQ(ch->undead->modes, UNDEAD_ASSIST | UNDEAD_OBEYS);

    CHAR_DATA* masterless = servant(3);
    masterless->master = nullptr;
    masterless->undead->modes = 0;
    setup_raised_undead(masterless);
    EXPECT_EQ(masterless->undead->modes, 0u) << "obeys nobody without a master";
}

TEST_F(ServantSetupTest, TakesDamageBonusAndManaFromItsPrototype)
{
    MOB_INDEX_DATA* proto = undead_servant_proto(w);
    CHAR_DATA* ch = servant(3);
    // The prototype is changed after the servant was made, so the new values can reach the servant
    // only through the setup call, not through its creation.
    proto->damroll = 7;
    proto->mana = 300;
    ch->perm_damroll = 0;
    ch->perm_mana = 20;
    setup_raised_undead(ch);
    EXPECT_EQ(ch->perm_damroll, 7);
    EXPECT_EQ(ch->damroll, 7);
    EXPECT_EQ(ch->perm_mana, 300);
    EXPECT_EQ(ch->max_mana, 300);
}

TEST_F(ServantSetupTest, MoveStaysWithinTenTimesTheLevel)
{
    // The expected limit is the smaller of 300 and ten times the level. Level 5 gives 50, level 30
    // meets both bounds at 300, and level 40 would allow 400 but the stats give only 300.
    struct Row {
        int level;
        int max_move;
    };
    // Constitution 20 and dexterity 20 give 300.
    for (const Row& row : {Row{5, 50}, Row{30, 300}, Row{40, 300}}) {
        SCOPED_TRACE(row.level);
        CHAR_DATA* ch = servant(3);
        ch->level = row.level;
        ch->perm_stat[STAT_CON] = 20;
        ch->perm_stat[STAT_DEX] = 20;
        // More than any limit in the table, so the current value has to be cut down along with the
        // maximum.
        ch->move = 1000;
        setup_raised_undead(ch);
        EXPECT_EQ(ch->max_move, row.max_move);
        EXPECT_LE(ch->move, ch->max_move);
        // A limit applied by setup alone would be lost here: the level 5 servant would go back
        // from 50 to the 300 of its stats.
        ch->recalc();
        EXPECT_EQ(ch->max_move, row.max_move) << "kept at the next recalculation";
    }
}

TEST_F(ServantSetupTest, FeatureOfItsRank)
{
    // Indexed by rank. A null entry means that the rank gets no feature at all, which holds for
    // ranks 0 to 2.
    const char* const expected[UNDEAD_RANKS] = {
        nullptr, nullptr, nullptr, "spec_poison", "spec_chill", "spec_plague", "spec_fear", "spec_weaken",
        "spec_vampire", "spec_necromagic",
    };
    for (int rank = 0; rank < UNDEAD_RANKS; ++rank) {
        SCOPED_TRACE(rank);
        CHAR_DATA* ch = servant(rank);
        setup_raised_undead(ch);
        // The second call is the point of the test: a setup that appended blindly would leave two
        // features.
        setup_raised_undead(ch);
        const FEATURES& features = ch->undead->features;
        if (!expected[rank]) {
            EXPECT_EQ(features.size(), 0);
            continue;
        }
        // This has to be a fatal check, since the next line reads the first element.
        ASSERT_EQ(features.size(), 1) << "once, however often it is set up";
        EXPECT_STREQ(feature_name(features[0]), expected[rank]);
    }
}

TEST_F(ServantSetupTest, ScriptsOfTheFormerMobileAreDropped)
{
    MOB_INDEX_DATA* proto = undead_servant_proto(w);
    add_native_event(proto->events, EVENTS_MOBILE, "GREET", setup_test_greet);
    CHAR_DATA* shared = servant(1);
    // Two kinds of ownership are tried: this servant points at the very list of its prototype, the
    // other gets a list of its own. Both pointers must end up null, but the shared list must stay
    // with the prototype.
    shared->events = proto->events;
    CHAR_DATA* own = servant(1);
    own->events = nullptr;
    add_native_event(own->events, EVENTS_MOBILE, "GREET", setup_test_greet);

    setup_raised_undead(shared);
    setup_raised_undead(own);
    EXPECT_EQ(shared->events, nullptr);
    EXPECT_EQ(own->events, nullptr);
    EXPECT_NE(proto->events, nullptr) << "the prototype keeps its handlers";
}

TEST_F(ServantSetupTest, AnUnfitBodyMakesAWorthlessServant)
{
    // Each row damages the prototype through a plain function pointer, which works because the
    // lambdas capture nothing. The untouched "fit" row is the control that keeps setup from
    // passing by spoiling everybody.
    struct Row {
        const char* name;
        void (*spoil)(MOB_INDEX_DATA* proto);
        bool worthless;
    };
    const Row rows[] = {
        {"fit", [](MOB_INDEX_DATA*) {}, false},
        {"decays at once", [](MOB_INDEX_DATA* p) { p->form_flags |= FORM_INSTANT_DECAY; }, true},
        {"undead already", [](MOB_INDEX_DATA* p) { p->form_flags |= FORM_UNDEAD; }, true},
        {"a plant", [](MOB_INDEX_DATA* p) { p->form_flags |= FORM_PLANT; }, true},
        {"immune to weapons", [](MOB_INDEX_DATA* p) { p->imm_flags |= IMM_WEAPON; }, true},
        {"a pet", [](MOB_INDEX_DATA* p) { p->act |= ACT_PET; }, true},
        {"a healer", [](MOB_INDEX_DATA* p) { p->act |= ACT_HEALER; }, true},
        {"a lycanthrope", [](MOB_INDEX_DATA* p) { p->act |= ACT_LYCANTHROPE; }, true},
        {"a banker", [](MOB_INDEX_DATA* p) { p->specials.add("spec_bankholder"); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MOB_INDEX_DATA* proto = undead_servant_proto(w);
        const int64_t form = proto->form_flags, imm = proto->imm_flags, act = proto->act;
        // Spoiled before the servant is made, so the body is unfit both when the servant is
        // created and when it is set up.
        row.spoil(proto);
        CHAR_DATA* ch = servant(5);
        // Level and immunity start above zero so that the zeros expected of a worthless servant
        // must come from setup, and so that the fit one can show it kept them.
        ch->level = 20;
        ch->imm_flags |= IMM_CHARM;
        setup_raised_undead(ch);
        if (row.worthless) {
            EXPECT_STREQ(ch->long_descr, "{RХозяин, позволь мне упокоиться!{w");
            EXPECT_EQ(ch->description, "Этот мертвяк больше не подвластен некромагии.\r\n"
                                       "Тебе остаётся только забрать у него вещи и уничтожить.\r\n");
            EXPECT_EQ(ch->hit, 1);
            EXPECT_EQ(ch->max_hit, 1);
            EXPECT_EQ(ch->mana, 1);
            EXPECT_EQ(ch->max_mana, 1);
            EXPECT_EQ(ch->perm_mana, 1);
            EXPECT_EQ(ch->move, 1);
            EXPECT_EQ(ch->level, 0);
            EXPECT_EQ(ch->imm_flags, 0);
        } else {
            EXPECT_EQ(std::string(ch->long_descr).find("упокоиться"), std::string::npos);
            EXPECT_EQ(ch->level, 20);
            EXPECT_NE(ch->imm_flags, 0);
        }
        // The rows share one prototype. Without this a flag from one row would still make the next
        // servant worthless, and the later rows would prove nothing.
        proto->form_flags = form;
        proto->imm_flags = imm;
        proto->act = act;
        proto->specials.list.clear();
        remove_undead_servants();
    }
}

// The tables are global: each test puts them back as it found them.
class UndeadTablesTest : public ::testing::Test {
protected:
    TinyWorld w;

    ~UndeadTablesTest() override
    {
        // After a boot a kind can point at the wolf race of this test's world. Clearing the
        // pointers here, before w is destroyed, leaves no such reference in the global table.
        for (UNDEAD_KIND& kind : undead_kinds) {
            kind.race = nullptr;
            kind.skills.clear();
        }
    }
};

TEST_F(UndeadTablesTest, SkillListsAndRaces)
{
    // Must stand before the boot, or the complaints about missing races would be written before
    // anyone listens.
    LogCapture log;
    boot_undead_tables();

    // Joins the names in list order, so the comparisons below check the order of the skills as
    // well as their presence.
    auto skills = [](int rank) {
        std::string names;
        const SKILL_LIST& list = undead_kinds[rank].skills;
        for (int i = 0; i < list.size(); ++i)
            names += std::string(i ? "," : "") + skill_table[list[i]].name;
        return names;
    };
    EXPECT_EQ(skills(0), "infravision");
    EXPECT_EQ(skills(1), "infravision");
    EXPECT_EQ(skills(2), "fly,pass door,invisibility,detect invis");
    EXPECT_EQ(skills(3), "infravision");
    EXPECT_EQ(skills(5), "detect invis,detect hidden,detect magic,infravision,dark vision");
    // Ranks 6 and 4 are only compared with each other; the list of rank 4 is not spelled out in
    // this test.
    EXPECT_EQ(skills(6), skills(4));
    EXPECT_EQ(skills(7), skills(5));
    EXPECT_EQ(skills(9), "fly,detect invis,detect hidden,detect magic,infravision,dark vision");
    EXPECT_EQ(skills(8), skills(9));

    // The tiny world knows wolves only.
    EXPECT_EQ(undead_kinds[0].race, nullptr) << "the skeleton takes no animal form";
    EXPECT_EQ(undead_kinds[7].race, w.wolf_race);
    EXPECT_EQ(undead_kinds[1].race, nullptr);
    const std::string text = log.text();
    EXPECT_NE(text.find("boot_undead_tables: no race rat for the zombie."), std::string::npos) << text;
    EXPECT_NE(text.find("boot_undead_tables: no race dragon for the lich."), std::string::npos) << text;
    EXPECT_EQ(text.find("no race wolf"), std::string::npos);

    // Booting twice does not double the lists.
    boot_undead_tables();
    // A second boot that appended without clearing would give "infravision,infravision".
    EXPECT_EQ(skills(0), "infravision");
}

} // namespace
