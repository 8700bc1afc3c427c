// Memorised casting: what `memorize` stores under the mixing rules and the
// limits, what it costs and how long it takes; what `mcast` releases, at
// whom, and when the stored spells stay or go. Also `gather` while no
// plant grows anywhere.
#include "druid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "affects.h"
#include "character.h"
#include "handlers.h"
#include "magic.h"
#include "db.h"
#include "mem.h"
#include "random.h"
#include "riding.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"

#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

namespace {

// Cuts colour sequences out of captured output so the tests can compare bare words. A sequence
// runs from the escape character to the next 'm', so the text is expected to hold complete
// sequences.
std::string memo_plain(std::string text)
{
    // Each pass searches from the start again, because the erase shifts the text. For ESC[31mab
    // the escape is at 0 and the 'm' at 4, so 4 - 0 + 1 = 5 characters go and "ab" stays.
    for (size_t at; (at = text.find('\x1B')) != std::string::npos;)
        text.erase(at, text.find('m', at) - at + 1);
    return text;
}

// The spells a character holds memorised, slot by slot (all six), or
// empty without a block.
std::vector<int> memo_slots(CHAR_DATA* ch)
{
    // The result follows the order of the affect list, and the tests compare whole vectors, so
    // they check slot order as well as content. A free slot shows as 0, which is why a block with
    // one spell still gives six entries.
    std::vector<int> slots;
    for (const AFFECT& af : ch->affected)
        if (af.type == gsn_memorization)
            slots.push_back(af.modifier);
    return slots;
}

// Compared to the byte, line ending included. When a self-only spell joins a defensive one,
// MEMO_SELF_ONLY is printed first and MEMO_STORED right after it.
const char MEMO_STORED[] = "Слова ложатся в стройный рисунок заклинания, и ты запоминаешь его.\r\n";
const char MEMO_SELF_ONLY[] = "Эту смесь заклинаний можно направить только на себя.\r\n";

// Ivan, a level-50 druid with 1000 mana and memorization 100, stands in the
// glade with a wolf. Spells watched by a recording body: the defensive
// bless, shield, sanctuary, fly, haste and giant strength, the offensive
// magic missile and fireball, and infravision whose target flags a test
// sets; armor keeps its own body. Each costs 20 x 50 / 101 = 9 mana and
// lags 24; all are known perfectly. Every draw is 1 unless a test forces
// another.
class MemorizeTest : public ::testing::Test {
public:
    // The override in force is saved in the initialiser, before the body replaces it with 1, so
    // the destructor can put back what was there before this test.
    MemorizeTest() : saved_override_(random_override())
    {
        druid = w.ivan;
        druid->level = 50;
        druid->act |= ACT_DRUID;
        set_player_class(druid, CLASS_MAGE);
        druid->mana = druid->max_mana = 1000;
        druid->pcdata->learned[gsn_memorization] = 100;
        druid->put_in_room(w.glade, false);
        wolf = w.add_mobile(w.wolf_proto, w.glade);
        out.attach(druid);
        for (int sn : {gsn_armor, gsn_bless, gsn_shield, gsn_sanctuary, gsn_fly, gsn_haste, gsn_giant_strength,
                       gsn_infravision})
            prepare(sn, TAR_CHAR | TAR_DEFENSIVE);
        for (int sn : {gsn_magic_missile, gsn_fireball})
            prepare(sn, TAR_CHAR | TAR_ATTACK);
        // Has to follow the prepare loop, which puts the recording body on armor as well. From
        // here armor really affects its target and leaves no entry in spells.bodies.
        skill_table[gsn_armor].spell = &Class_spell_armor::object;
        random_set_override(1);
    }
    // The random override, the arena area and the area flag outlive a fixture, so they are reset
    // by hand. The body runs before the members are destroyed, which is why w.forest can still be
    // used here.
    ~MemorizeTest() override
    {
        random_set_override(saved_override_);
        arena_template_area = nullptr;
        w.forest->flags &= ~AREA_INSTANCE;
        // Drops every fighting pointer first, so no character still points at an opponent while
        // the world is being taken down.
        for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
            ch->fighting = nullptr;
    }

    // Gives a table row the same known cost, lag and position in each test. skill_table is global,
    // so a test that changes a row inside a loop has to undo it for its next case; these fields
    // are set afresh for the next fixture.
    void prepare(int sn, int target)
    {
        spells.make_spell(sn, target);
        SKILL_ENTRY& row = skill_table[sn];
        row.min_mana = 20;
        row.beats = 24;
        row.min_position = POS_FIGHTING;
        // Level 1 for all classes, so the level requirement does not depend on which class the
        // druid was given.
        for (int& level : row.levels)
            level = 1;
        druid->pcdata->learned[sn] = 100;
    }
    // The command takes a mutable buffer, so the literal is copied into a string first. Taking the
    // output here also means that a later comparison sees just the text of its own command.
    std::string memorize(const char* argument)
    {
        std::string text = argument;
        do_memorize(druid, text.data());
        return memo_plain(out.take(druid));
    }
    // By the row's name, quoted: some are two words.
    std::string memorize_spell(int sn) { return memorize(("'" + std::string(skill_table[sn].name) + "'").c_str()); }
    std::string mcast(const char* argument)
    {
        std::string text = argument;
        do_mcast(druid, text.data());
        return memo_plain(out.take(druid));
    }
    // Stores the spells without a word, as memorising them would.
    void store(std::initializer_list<int> stored)
    {
        for (int sn : stored)
            memorize_spell(sn);
        // Six whatever the number of spells passed in, since the first one creates the whole
        // block. Fails early if memorising itself went wrong, before a release is judged on it.
        ASSERT_EQ(int(memo_slots(druid).size()), 6);
        // Memorising has cost mana and lag; both are put back so that whatever a test measures
        // next comes from the release alone.
        druid->wait = 0;
        druid->mana = 1000;
    }
    // Sets the druid's side only: the opponent gets neither a fighting pointer nor a new position.
    void fight(CHAR_DATA* opponent)
    {
        druid->fighting = opponent;
        druid->position = POS_FIGHTING;
    }

    // Declared before the world, so it is constructed first and destroyed last.
    SpellWatch spells;
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* druid = nullptr;
    CHAR_DATA* wolf = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// Memorising

TEST_F(MemorizeTest, TheFirstSpellMakesTheBlockOfSixSlots)
{
    EXPECT_EQ(memorize("bless"), MEMO_STORED);
    EXPECT_EQ(memo_slots(druid), (std::vector<int>{gsn_bless, 0, 0, 0, 0, 0}));
    // The cost is integer division: 20 x 50 = 1000, and 1000 / 101 is 9.9, cut down to 9.
    EXPECT_EQ(druid->mana, 1000 - 9);
    EXPECT_EQ(druid->wait, 24);
    // Looks up the first affect of the block, which is the slot that holds bless. The spell number
    // sits in its modifier, under APPLY_SPELL.
    const AFFECT& first = druid->affected[unsigned(druid->affected.find(gsn_memorization))];
    EXPECT_EQ(first.origin, AFFECT_FROM_SKILL);
    EXPECT_LT(first.duration, 0) << "permanent";
    EXPECT_EQ(first.level, druid->magic_level());
    EXPECT_EQ(first.apply, APPLY_SPELL);
}

// One attempt to add infravision to a block that is empty or holds a single spell.
struct MemoMixCase {
    const char* what;
    int stored;        // 0: nothing stored yet
    int stored_target; // the stored spell's flags when set
    int target;        // infravision's flags
    std::string told;
    // Whether infravision is in memory afterwards. The repeated spell has true here although the
    // second attempt stores nothing, so the test treats that row apart.
    bool kept;
};

// What memorising infravision says and does after the stored spell: the
// refusals store nothing and cost neither mana nor time.
TEST_F(MemorizeTest, MixingRulesDecideWhatMayJoinTheStoredSpells)
{
    const int defensive = TAR_CHAR | TAR_DEFENSIVE;
    const int offensive = TAR_CHAR | TAR_ATTACK;
    const int self_only = TAR_CHAR | TAR_DEFENSIVE | TAR_SELF;
    const MemoMixCase cases[] = {
        {"double action", 0, 0, defensive | TAR_DUAL, "Заклинания двойного действия нельзя смешивать.\r\n", false},
        {"the rest of the words for the spell", 0, 0, offensive | TAR_TEXT2,
         "Заклинания, требующие особых параметров, нельзя смешивать.\r\n", false},
        {"no target but the words", 0, 0, TAR_TEXT,
         "Заклинания, требующие особых параметров, нельзя смешивать.\r\n", false},
        {"objects only", 0, 0, TAR_OBJ | TAR_DEFENSIVE,
         "Можно смешивать только заклинания, действующие на кого-то.\r\n", false},
        {"neither offensive nor defensive", 0, 0, TAR_CHAR,
         "Можно смешивать только атакующие или защитные заклинания, а это может применяться по-разному.\r\n",
         false},
        {"offensive after defensive", gsn_bless, defensive, offensive,
         "Нельзя смешивать атакующие и защитные заклинания.\r\n", false},
        {"defensive after offensive", gsn_magic_missile, offensive, defensive,
         "Нельзя смешивать атакующие и защитные заклинания.\r\n", false},
        {"the same spell twice", gsn_infravision, defensive, defensive,
         "Твой разум отказывается воспринимать два одинаковых заклинания.\r\n", true},
        {"self-only after defensive: warned, still stored", gsn_bless, defensive, self_only,
         std::string(MEMO_SELF_ONLY) + MEMO_STORED, true},
        {"defensive after self-only: warned, still stored", gsn_bless, self_only, defensive,
         std::string(MEMO_SELF_ONLY) + MEMO_STORED, true},
        {"self-only as the first spell: nothing to warn of", 0, 0, self_only, MEMO_STORED, true},
        {"two defensive spells", gsn_bless, defensive, defensive, MEMO_STORED, true},
        {"two offensive spells", gsn_magic_missile, offensive, offensive, MEMO_STORED, true},
    };
    // The cases share one block, one mana pool and the global table, so each pass rebuilds the
    // first three and puts the table back at its end.
    for (const MemoMixCase& c : cases) {
        SCOPED_TRACE(c.what);
        druid->remove_affect_type(gsn_memorization);
        if (c.stored) {
            // The flags go in before the spell is memorised, because the mixing rules read them
            // from the table row. Bless, for example, is turned self-only here for the case where
            // a plain defensive spell follows it.
            skill_table[c.stored].target = c.stored_target;
            memorize_spell(c.stored);
        }
        skill_table[gsn_infravision].target = c.target;
        // The stored spell has already cost 9 mana and 24 lag. Without this reset the checks below
        // would measure both spells instead of the second one.
        druid->wait = 0;
        druid->mana = 1000;
        const std::vector<int> before = memo_slots(druid);

        EXPECT_EQ(memorize("infravision"), c.told);

        // Compares the slots before and after instead of looking for infravision, since in the
        // repeated case it is there already and finding it would prove nothing.
        const bool stored_now = memo_slots(druid) != before;
        const bool repeated = c.stored == gsn_infravision;
        EXPECT_EQ(stored_now, c.kept && !repeated);
        // Mana and lag must agree with what happened to the slots: 991 and 24 after a store, 1000
        // and 0 after a refusal.
        EXPECT_EQ(druid->mana, stored_now ? 1000 - 9 : 1000);
        EXPECT_EQ(druid->wait, stored_now ? 24 : 0);
        skill_table[gsn_bless].target = skill_table[gsn_infravision].target = defensive;
        skill_table[gsn_magic_missile].target = offensive;
    }
}

// Offers six different spells one after another and looks at which ones stay. The sixth slot is 0
// in both cases, so the limit is five even though the block has six entries.
TEST_F(MemorizeTest, TwoSlotsInAFightFiveOutOfIt)
{
    const struct {
        const char* what;
        bool fighting;
        std::vector<int> held;
    } cases[] = {
        {"out of a fight", false, {gsn_armor, gsn_bless, gsn_shield, gsn_sanctuary, gsn_fly, 0}},
        {"in a fight", true, {gsn_armor, gsn_bless, 0, 0, 0, 0}},
    };
    const char* const names[] = {"armor", "bless", "shield", "sanctuary", "fly", "haste"};
    // The fight is not ended inside the loop, so the case without one has to come first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        druid->remove_affect_type(gsn_memorization);
        if (c.fighting)
            fight(wolf);
        std::string told;
        for (const char* name : names) {
            // Clearing the lag before each attempt makes the final value that of haste alone, the
            // last name, which is refused in both cases. The last message is likewise the one kept
            // in told.
            druid->wait = 0;
            told = memorize(name);
        }
        EXPECT_EQ(told, "Твой разум отказывается воспринимать такое количество заклинаний.\r\n");
        EXPECT_EQ(memo_slots(druid), c.held);
        EXPECT_EQ(druid->wait, 24) << "too many still lags";
    }
}

// One memorising of haste, described by the state before it and the lag expected after it.
struct MemoLagCase {
    const char* what;
    bool mnemonic;
    bool fighting;
    int already; // spells stored before
    int trance;  // the mnemonic trance skill
    int beats;   // the new spell's lag
    int wait;
};

TEST_F(MemorizeTest, TheMnemonicTranceShortensTheLag)
{
    // At the third slot the trance takes off 2 for the spells stored and 24 x 75 / 150 = 12 more,
    // leaving 10. At the fifth with trance 100 it is 24 - 4 - 16 = 4, and with a lag of 12 it is
    // 12 - 4 - 8 = 0. With nothing stored, or with five stored already, 24 drops by just 1.
    const MemoLagCase cases[] = {
        {"no trance: the lag of memorization", false, false, 2, 75, 24, 24},
        {"no trance: the spell's shorter lag", false, false, 2, 75, 12, 12},
        {"trance, first slot", true, false, 0, 75, 24, 23},
        {"trance, third slot: 24 - 2 - 24 x 75 / 150", true, false, 2, 75, 24, 10},
        {"trance, fifth slot at trance 100", true, false, 4, 100, 24, 4},
        {"trance, below 1: no lag at all", true, false, 4, 100, 12, 0},
        {"trance in a fight, first slot", true, true, 0, 75, 24, 23},
        {"trance in a fight, second slot: a third", true, true, 1, 75, 24, 8},
        {"trance, no slot left", true, false, 5, 75, 24, 23},
    };
    // Five distinct spells without haste among them, so haste is not refused as a repeat and the
    // longest case can fill all five usable slots.
    const int earlier[] = {gsn_armor, gsn_bless, gsn_shield, gsn_sanctuary, gsn_fly};
    for (const MemoLagCase& c : cases) {
        SCOPED_TRACE(c.what);
        druid->remove_affect_type(gsn_memorization);
        // The earlier spells must be stored out of a fight, where five fit. The fight starts after
        // the loop below, so that it bears on haste alone.
        druid->fighting = nullptr;
        druid->position = POS_STANDING;
        for (int i = 0; i < c.already; ++i)
            memorize_spell(earlier[i]);
        if (c.fighting)
            fight(wolf);
        // Removed in each case, so that a trance given by an earlier case cannot reach one that
        // expects none.
        druid->remove_affect_type(gsn_mnemonic_trance);
        if (c.mnemonic)
            char_add_affect(druid, 0, gsn_mnemonic_trance, AFFECT_FROM_SPELL, 10, 50,
                            {{APPLY_AFFECT_BITS, int64_t(AFF_MNEMONIC)}});
        druid->pcdata->learned[gsn_mnemonic_trance] = c.trance;
        skill_table[gsn_haste].beats = c.beats;
        // Wipes the lag left by the earlier spells; from here the wait belongs to haste.
        druid->wait = 0;

        memorize("haste");

        EXPECT_EQ(druid->wait, c.wait);
    }
}

TEST_F(MemorizeTest, AFailedRollCostsHalfTheManaAndTheLag)
{
    const struct {
        const char* what;
        int memorization;
        int spell;
    } cases[] = {
        {"memorization fails", 99, 100},
        {"the spell's own skill fails", 100, 99},
    };
    // With every draw at 100, a skill of 100 succeeds and one of 99 fails. Each case lowers one of
    // the two skills to 99, so it is clear which roll failed.
    random_set_override(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        druid->remove_affect_type(gsn_memorization);
        druid->pcdata->learned[gsn_memorization] = c.memorization;
        druid->pcdata->learned[gsn_bless] = c.spell;
        druid->mana = 1000;
        druid->wait = 0;

        const std::string told = memorize("bless");

        EXPECT_NE(told.find("Ты пытаешься запомнить заклинание 'благословение', но память подводит тебя.\r\n"),
                  std::string::npos)
            << told;
        // Half of 9 in whole numbers is 4. The lag is not halved: the full 24 applies, as for a
        // success.
        EXPECT_EQ(druid->mana, 1000 - 4);
        EXPECT_EQ(druid->wait, 24);
        EXPECT_TRUE(memo_slots(druid).empty());
    }
}

// Each case breaks one requirement through its setup and expects the matching message with mana,
// lag and slots untouched.
TEST_F(MemorizeTest, RefusalsBeforeTheRollCostNothing)
{
    const struct {
        const char* what;
        const char* argument;
        // May be null, when the argument alone causes the refusal.
        std::function<void(MemorizeTest&)> setup;
        const char* told;
    } cases[] = {
        {"no memorization", "bless",
         [](MemorizeTest& t) { t.druid->pcdata->learned[gsn_memorization] = 0; },
         "Ты не умеешь запоминать заклинания.\r\n"},
        {"no such spell", "qwerty", nullptr, "Ты не знаешь такого заклинания.\r\n"},
        {"a spell not learnt", "bless", [](MemorizeTest& t) { t.druid->pcdata->learned[gsn_bless] = 0; },
         "Ты не знаешь такого заклинания.\r\n"},
        {"not enough mana", "bless", [](MemorizeTest& t) { t.druid->mana = 8; },
         "У тебя недостаточно маны (mana).\r\n"},
        {"below the spell's position", "bless",
         [](MemorizeTest& t) {
             // Both halves are needed: the row normally asks for the fighting position, so it is
             // raised to standing while the druid is put to rest.
             skill_table[gsn_bless].min_position = POS_STANDING;
             t.druid->position = POS_RESTING;
         },
         "Для этого тебе придётся встать.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes whatever the previous setup changed, the table row included, so that the cases do
        // not depend on their order.
        druid->mana = 1000;
        druid->position = POS_STANDING;
        druid->pcdata->learned[gsn_memorization] = druid->pcdata->learned[gsn_bless] = 100;
        skill_table[gsn_bless].min_position = POS_FIGHTING;
        if (c.setup)
            c.setup(*this);
        // Read after the setup, because one case lowers the mana to 8, one short of the cost of 9.
        const int mana = druid->mana;

        EXPECT_EQ(memorize(c.argument), c.told);

        EXPECT_EQ(druid->mana, mana);
        EXPECT_EQ(druid->wait, 0);
        EXPECT_TRUE(memo_slots(druid).empty());
    }
}

TEST_F(MemorizeTest, MemorizeAloneListsTheStoredSpells)
{
    EXPECT_EQ(memorize(""), "Какое заклинание ты хочешь запомнить?\r\n");
    memorize("armor");
    memorize("bless");
    // The list follows the order of memorising and gives the Russian names while CONFIG_RUSCMD is
    // set; with the bit cleared below, the same slots are listed under their English names.
    EXPECT_EQ(memorize(""), "Запомнено:\r\n:> броня\r\n:> благословение\r\n");
    druid->pcdata->config &= ~CONFIG_RUSCMD;
    EXPECT_EQ(memorize(""), "Запомнено:\r\n:> armor\r\n:> bless\r\n");
}

// ---------------------------------------------------------------------------
// Releasing

TEST_F(MemorizeTest, McastReleasesTheStoredSpellsFreeOfMana)
{
    store({gsn_armor, gsn_bless});

    // Armor's own body adds the line about protection, while the recording body of bless prints
    // nothing, so bless shows just its release line.
    EXPECT_EQ(mcast(""), "Ты освобождаешь слова заклинания 'броня'.\r\n"
                         "Ты чувствуешь, как что-то защищает тебя.\r\n"
                         "Ты освобождаешь слова заклинания 'благословение'.\r\n");

    EXPECT_TRUE(druid->is_affected(gsn_armor)) << "armor's own body ran";
    // One entry for two released spells, because armor does not have the recording body.
    ASSERT_EQ(spells.bodies.size(), 1u);
    EXPECT_EQ(spells.bodies[0].skill, gsn_bless);
    EXPECT_EQ(spells.bodies[0].victim, druid);
    EXPECT_EQ(spells.bodies[0].source, AFFECT_FROM_SECONDARY);
    EXPECT_EQ(spells.bodies[0].level, druid->cast_level());
    EXPECT_TRUE(spells.bodies[0].prechecked);
    EXPECT_EQ(druid->mana, 1000);
    EXPECT_TRUE(memo_slots(druid).empty());
    // Counts releases, not spells: two spells went out and the counter reads 1.
    EXPECT_EQ(druid->pcdata->memorized_casts, 1);
}

// The target is chosen once for the whole mix. One self-only spell is enough to send bless to the
// caster too, even when the wolf is named.
TEST_F(MemorizeTest, McastAimsAtTheNamedOpponentOrSelf)
{
    const int defensive = TAR_CHAR | TAR_DEFENSIVE;
    const struct {
        const char* what;
        std::vector<int> stored;
        int shield_target;
        const char* argument;
        bool fighting;
        bool at_wolf;
    } cases[] = {
        {"defensive, no word: the caster", {gsn_bless, gsn_shield}, defensive, "", false, false},
        {"defensive at the wolf", {gsn_bless, gsn_shield}, defensive, "wolf", false, true},
        {"offensive at the wolf", {gsn_magic_missile, gsn_fireball}, defensive, "wolf", false, true},
        {"offensive, no word: the opponent", {gsn_magic_missile, gsn_fireball}, defensive, "", true, true},
        {"a self-only spell turns the mix on the caster", {gsn_bless, gsn_shield}, defensive | TAR_SELF, "wolf",
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        druid->remove_affect_type(gsn_memorization);
        druid->fighting = wolf->fighting = nullptr;
        druid->position = wolf->position = POS_STANDING;
        // Set before storing, so the self-only flag is already on shield when it joins bless. The
        // offensive cases do not use this row.
        skill_table[gsn_shield].target = c.shield_target;
        for (int sn : c.stored)
            memorize_spell(sn);
        if (c.fighting)
            fight(wolf);
        spells.clear();

        mcast(c.argument);

        // Checks the order of the release as well, and stops the test if nothing ran, since the
        // loop below would then pass without checking a thing.
        ASSERT_EQ(spells.performed(), c.stored);
        for (const SpellCall& call : spells.bodies)
            EXPECT_EQ(call.victim, c.at_wolf ? wolf : druid);
    }
}

// All of these refusals come before the first spell runs, so the block survives and the caster can
// try again.
TEST_F(MemorizeTest, McastRefusalsKeepTheStoredSpells)
{
    const struct {
        const char* what;
        std::vector<int> stored;
        const char* argument;
        std::function<void(MemorizeTest&)> setup;
        const char* told;
    } cases[] = {
        {"nobody of that name", {gsn_bless}, "nobody", nullptr, "Указанный персонаж не найден.\r\n"},
        {"offensive with no word and no fight", {gsn_magic_missile}, "", nullptr, "Не указан персонаж.\r\n"},
        {"an area spell first, then one to aim, no fight",
         {gsn_magic_missile, gsn_fireball},
         "",
         [](MemorizeTest&) { skill_table[gsn_magic_missile].target |= TAR_AREA; },
         "На кого направить заклинание?\r\n"},
        {"below a later spell's position",
         {gsn_bless, gsn_shield},
         "",
         [](MemorizeTest& t) {
             // Bless is lowered to resting so that the first spell would pass. Shield still needs
             // the fighting position, so the refusal shows that later spells are checked before
             // anything is released.
             skill_table[gsn_bless].min_position = POS_RESTING;
             t.druid->position = POS_RESTING;
         },
         "Для этого тебе придётся встать.\r\n"},
        {"an object of that name",
         {gsn_bless},
         "bag",
         [](MemorizeTest& t) {
             // Gives bless object flags and puts a matching bag in the room; the release must
             // still look for a character alone.
             skill_table[gsn_bless].target |= TAR_OBJ | TAR_OBJ_ROOM;
             t.w.add_object(t.w.bag_proto, t.w.glade);
         },
         "Указанный персонаж не найден.\r\n"},
        {"the first spell not permitted",
         {gsn_bless, gsn_shield},
         "",
         [](MemorizeTest&) { skill_table[gsn_bless].flags |= SKILL_FORBIDDEN; },
         "Прости, друг, но это заклинание временно запрещено Бессмертными.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        druid->remove_affect_type(gsn_memorization);
        druid->position = POS_STANDING;
        for (int sn : c.stored)
            memorize_spell(sn);
        const std::vector<int> held = memo_slots(druid);
        // Runs after memorising, so the changed flags and positions meet the release and not the
        // storing.
        if (c.setup)
            c.setup(*this);
        spells.clear();

        EXPECT_EQ(mcast(c.argument), c.told);

        EXPECT_TRUE(spells.bodies.empty());
        EXPECT_EQ(memo_slots(druid), held);
        skill_table[gsn_magic_missile].target = TAR_CHAR | TAR_ATTACK;
        // Checks that the command itself left the row as it found it: the object bit is still
        // there in the bag case, where the setup added it, and absent elsewhere. The cleanup has
        // to wait until after this.
        EXPECT_EQ(skill_table[gsn_bless].target & TAR_OBJ, std::string(c.argument) == "bag" ? TAR_OBJ : 0)
            << "the row's own flags are back";
        skill_table[gsn_bless].target = TAR_CHAR | TAR_DEFENSIVE;
        skill_table[gsn_bless].min_position = POS_FIGHTING;
        skill_table[gsn_bless].flags &= ~SKILL_FORBIDDEN;
    }
}

TEST_F(MemorizeTest, AFightingCasterMayReleaseACombatSpecialAboveHisPosition)
{
    // Magic missile is memorised while standing, and the fight then puts the druid below the
    // position it needs.
    skill_table[gsn_magic_missile].min_position = POS_STANDING;
    memorize("'magic missile'");
    fight(wolf);
    EXPECT_EQ(mcast(""), "Ты не можешь расслабиться и сосредоточиться.\r\n");
    // The refusal above kept the spell in memory, so the same block can be tried again. With this
    // flag on the row the position no longer stops him.
    skill_table[gsn_magic_missile].flags |= SKILL_COMBAT_SPECIAL;
    mcast("");
    EXPECT_EQ(spells.performed(), std::vector<int>{gsn_magic_missile});
}

// A stop during the release still uses up the block; ending the command
// keeps it.
TEST_F(MemorizeTest, AStoppedReleaseLosesTheRestOfTheSpells)
{
    // Forbidding shield lets bless through and then stops, whereas a refused pre-check on bless
    // stops at once. Sanctuary, third in the block, has nothing wrong with it and is lost all the
    // same.
    const struct {
        const char* what;
        std::function<void(MemorizeTest&)> setup;
        std::vector<int> ran;
        const char* told; // among what the caster reads
    } cases[] = {
        {"a later spell not permitted",
         [](MemorizeTest&) { skill_table[gsn_shield].flags |= SKILL_FORBIDDEN; },
         {gsn_bless},
         "Заклинание 'щит' сорвалось.\r\n"},
        {"the first spell's pre-check refuses", [](MemorizeTest& t) { t.spells.refused = {gsn_bless}; }, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        druid->remove_affect_type(gsn_memorization);
        memorize("bless");
        memorize("shield");
        memorize("sanctuary");
        // Has to come after the three spells are stored, so that the trouble is met during the
        // release.
        c.setup(*this);
        spells.clear();

        const std::string told = mcast("");

        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_EQ(spells.performed(), c.ran);
        EXPECT_TRUE(memo_slots(druid).empty());
        skill_table[gsn_shield].flags &= ~SKILL_FORBIDDEN;
        spells.refused.clear();
    }
}

// A roll equal to the skill still succeeds: 50 passes at skill 50 and 51 fails. In the saddle 100
// - 40 = 60, so 60 passes and 61 fails. The block is used up either way.
TEST_F(MemorizeTest, AFailedConcentrationLosesTheStoredSpells)
{
    const struct {
        const char* what;
        int sex;
        int memorization;
        int mounted_casting; // 0: on foot
        int roll;
        // Null where the release is expected to go through.
        const char* told;
    } cases[] = {
        {"roll above the skill", SEX_MALE, 50, 0, 51, "Ты не смог сосредоточиться.\r\n"},
        {"the same, female", SEX_FEMALE, 50, 0, 51, "Ты не смогла сосредоточиться.\r\n"},
        {"mounted casting 50 takes 40 off", SEX_MALE, 100, 50, 61, "Ты не смог сосредоточиться.\r\n"},
        {"roll at the skill", SEX_MALE, 50, 0, 50, nullptr},
        {"mounted, roll at the skill less 40", SEX_MALE, 100, 50, 60, nullptr},
    };
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.glade);
    // Opens mounted casting to the druid's class, so that the learned value set in the loop can
    // count.
    skill_table[gsn_mounted_casting].levels[CLASS_MAGE] = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        druid->remove_affect_type(gsn_memorization);
        // Memorising needs a low draw and full skill, both of which the previous case has changed.
        // The values under test go in after bless is stored.
        random_set_override(1);
        druid->pcdata->learned[gsn_memorization] = 100;
        memorize("bless");
        druid->sex = c.sex;
        druid->pcdata->learned[gsn_memorization] = c.memorization;
        druid->pcdata->learned[gsn_mounted_casting] = c.mounted_casting;
        if (c.mounted_casting)
            link_rider(druid, horse);
        spells.clear();
        random_set_override(c.roll);

        const std::string told = mcast("");

        if (c.told) {
            EXPECT_EQ(told, c.told);
        }
        EXPECT_EQ(spells.performed().empty(), c.told != nullptr);
        EXPECT_TRUE(memo_slots(druid).empty());
        // Dismounts before the next case, which may expect the caster on foot.
        if (c.mounted_casting)
            unlink_rider(druid, false);
    }
}

TEST_F(MemorizeTest, OffOrNothingStored)
{
    EXPECT_EQ(mcast("wolf"), "Для начала неплохо было бы их запомнить.\r\n");
    memorize("bless");
    EXPECT_EQ(mcast("-off"), "Ты рассеиваешь накопленную магию.\r\n");
    EXPECT_TRUE(memo_slots(druid).empty());
    memorize("bless");
    EXPECT_EQ(mcast("нет"), "Ты рассеиваешь накопленную магию.\r\n");
    EXPECT_TRUE(spells.bodies.empty());
    // Nothing is stored at this point either, yet the answer is about the skill, so the skill is
    // checked before the block.
    druid->pcdata->learned[gsn_memorization] = 0;
    EXPECT_EQ(mcast(""), "Ты не умеешь запоминать заклинания.\r\n");
}

// A mobile in the arena (the glade's area stands for it) whose duel ends
// while it releases: the rest stays memorised.
TEST_F(MemorizeTest, AReleaseStopsWhenTheCastersArenaFightEnds)
{
    const struct {
        const char* what;
        bool arena;
        bool duel_ends;
        std::vector<int> ran;
        bool kept;
    } cases[] = {
        {"outside the arena", false, false, {gsn_bless, gsn_shield}, false},
        {"the duel goes on", true, false, {gsn_bless, gsn_shield}, false},
        {"the duel ends with the first spell", true, true, {gsn_bless}, true},
    };
    // The mobile gets the skill by matching bits: the row names OFF_KICK as its ability bit and
    // the mage carries it in off_flags.
    skill_table[gsn_memorization].ability_bits = uint64_t(OFF_KICK);
    CHAR_DATA* mage = w.add_mobile(w.wolf_proto, w.glade);
    mage->off_flags |= OFF_KICK;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mage->remove_affect_type(gsn_memorization);
        // Built by hand in the shape memorising gives it: a permanent affect from a skill with six
        // APPLY_SPELL entries, the free ones 0.
        char_add_affect(mage, 0, gsn_memorization, AFFECT_FROM_SKILL, -1, mage->level,
                        {{APPLY_SPELL, gsn_bless},
                         {APPLY_SPELL, gsn_shield},
                         {APPLY_SPELL, 0},
                         {APPLY_SPELL, 0},
                         {APPLY_SPELL, 0},
                         {APPLY_SPELL, 0}});
        // The instance flag is set in every case, so the template pointer alone decides whether
        // the mage counts as being in the arena. The assertion below confirms it before the
        // release.
        arena_template_area = c.arena ? w.forest : nullptr;
        w.forest->flags |= AREA_INSTANCE;
        ASSERT_EQ(mage->in_arena(), c.arena);
        spells.clear();
        // Runs from inside a spell's body. Clearing the pointer during bless takes the mage out of
        // the arena before shield, so shield is not released and the block is kept.
        spells.on_body = [&c](const SpellCall&, CastContext&) {
            if (c.duel_ends)
                arena_template_area = nullptr;
        };
        std::string nothing;

        do_mcast(mage, nothing.data());

        EXPECT_EQ(spells.performed(), c.ran);
        EXPECT_EQ(!memo_slots(mage).empty(), c.kept);
    }
    // The hook refers to the local table of cases, which dies with this test body, while spells
    // lives on until the fixture is destroyed.
    spells.on_body = nullptr;
}

// ---------------------------------------------------------------------------
// Gathering

TEST_F(MemorizeTest, GatherFindsNothingWhileNoPlantGrows)
{
    // Looking round costs a lag of 12 even when nothing is found. Asking for a plant by name,
    // being blind and lacking the skill cost no time.
    const struct {
        const char* what;
        const char* argument;
        std::function<void(MemorizeTest&)> setup;
        const char* told;
        int wait;
    } cases[] = {
        {"a look round still takes the time", "", nullptr, "Тут ничего не растёт.\r\n", 12},
        {"a plant by name", "клюква", nullptr, "Ты не находишь этого.\r\n", 0},
        {"blind", "", [](MemorizeTest& t) { t.druid->affected_by |= AFF_BLIND; }, "Ты не можешь видеть вещи!\r\n",
         0},
        {"unskilled", "", [](MemorizeTest& t) { t.druid->pcdata->learned[gsn_gather] = 0; },
         "Ты пытаешься что-то найти среди растений, но у тебя ничего не получается.\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores skill, sight and lag first, so that a setup from an earlier case does not carry
        // over.
        druid->pcdata->learned[gsn_gather] = 100;
        druid->affected_by &= ~AFF_BLIND;
        druid->wait = 0;
        if (c.setup)
            c.setup(*this);
        std::string argument = c.argument;

        do_gather(druid, argument.data());

        EXPECT_EQ(memo_plain(out.take(druid)), c.told);
        EXPECT_EQ(druid->wait, c.wait);
    }
}

// A plant is named here, yet the answer is about the horse, so riding is checked before the plant
// is looked for.
TEST_F(MemorizeTest, GatherOnHorsebackAsksToDismount)
{
    druid->pcdata->learned[gsn_gather] = 100;
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.glade);
    link_rider(druid, horse);
    std::string argument = "клюква";
    do_gather(druid, argument.data());
    EXPECT_EQ(out.take(druid), "Для начала нужно спешиться.\r\n");
    unlink_rider(druid, false);
}

} // namespace
