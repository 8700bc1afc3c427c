// Binding and releasing servants: obedience taming a masterless servant
// stage by stage and naming it, ashes turning a servant back into its named
// corpse, bloody sacrifice readying the next morph, and steal name with and
// without the saving throws of servant and master.
#include "necro_spells.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "affects.h"
#include "db.h"
#include "fight.h"
#include "group.h"
#include "magic.h"
#include "mem.h"
#include "name_lists.h"
#include "necros.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "wear.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

namespace {

// Both the necromancer's own level and the level handed to each cast. The sacrifice rows count
// from it: a pet of level 25 is 20 below and passes, one of 26 is 19 below and is refused.
constexpr int TAME_LEVEL = 45;
// Compared as the caster's whole output, so a test must empty the capture before the cast, and a
// second line printed beside this one would fail it too.
constexpr const char* TAME_FAILURE = "У тебя ничего не получилось.\r\n";

// Morgul, a level 45 necromancer of wisdom 25, stands in the square with
// Maria; both read what happens. Servants are wolf corpses of level 10.
class NecroTameTest : public ::testing::Test {
protected:
    // The modifier is zeroed with the base value set, so a test that later writes perm_stat alone
    // decides how much wisdom the capacity rule sees.
    NecroTameTest() : saved_override_(random_override())
    {
        necro->perm_stat[STAT_WIS] = 25;
        necro->mod_stat[STAT_WIS] = 0;
        out.attach(necro);
        out.attach(w.maria);
    }
    // The body runs before the members are destroyed, so the rooms of w still exist here. The
    // links go first because they point at casters and servants; then the servants themselves are
    // removed.
    ~NecroTameTest() override
    {
        random_set_override(saved_override_);
        for (ROOM_INDEX_DATA* room : {w.square, w.market})
            sustained_spells_clear(room->sustained_spells);
        remove_undead_servants();
    }

    // A servant nobody commands and that obeys nobody, as raise leaves one.
    CHAR_DATA* stray(const char* name = "")
    {
        // The modes are overwritten, not added to: taming counts its stages in the UNDEAD_OBEYS
        // bits, so a stray has to start with those bits at zero.
        CHAR_DATA* servant = make_undead_servant(w, nullptr, 3, name, w.square);
        servant->undead->modes = UNDEAD_ASSIST;
        return servant;
    }

    // The spell as a cast of the command: pre-check and body.
    bool tame_cast(int skill, CHAR_DATA* victim, CHAR_DATA* caster = nullptr, int source = AFFECT_FROM_SPELL)
    {
        // A null caster stands for Morgul. Contrast the tests that call invoke(0) with
        // AFFECT_FROM_ROOM: they skip the pre-check and run the body as a kept-up link would.
        CastContext cast(skill, TAME_LEVEL, caster ? caster : necro, victim, source);
        return cast.invoke(INVOKE_PRECHECK);
    }
    // One combat round of the square's links: each is cast again.
    void tame_round() { sustained_spells_update(w.square->sustained_spells, 3); }

    // The null caster matches a link of any caster, so this finds a rival's link as well. Tests
    // that care whose link it is look at link->caster or pass the caster to the search themselves.
    SUSTAINED_SPELL* tame_link(int skill, CHAR_DATA* target)
    {
        return sustained_spell_find(w.square->sustained_spells, skill, nullptr, target);
    }

    // Declaration order matters: necro is built from w, so the world has to come first, and it is
    // also destroyed last, after the capture that is attached to its characters.
    TinyWorld w;
    CHAR_DATA* necro = make_necromancer(w, "Morgul", "Моргул||а|у|а|ом|е", TAME_LEVEL, w.square);
    OutputCapture out;

private:
    int saved_override_;
};

// Whether the name splits into two to four syllables of the name table.
bool tame_is_syllables(std::string_view rest, int left)
{
    // For matching, the order is of no account, but the rows of forced draws below count on it:
    // entry 1 is "al", 2 is "bas", 3 is "beh", 25 is "mess" and 39, the last, is "wa".
    static constexpr const char* syllables[] = {
        "an", "al", "bas", "beh", "cen", "co", "dan", "dar", "er", "es", "fo", "fur", "go", "gel",
        "hi", "hos", "in", "is", "ja", "je", "ka", "kon", "len", "lur", "mar", "mess", "mon", "nat",
        "non", "or", "oy", "pat", "pin", "sod", "sun", "tal", "tax", "ur", "xod", "wa"};
    // The caller starts with left at 4, so at most 2 remaining means at least two syllables were
    // used. "alal" ends with left at 2 and passes; a lone "al" ends with 3 and fails.
    if (rest.empty())
        return left <= 2;
    // Text remains but four syllables are spent, so a fifth would be needed. This also bounds the
    // depth of the recursion.
    if (left == 0)
        return false;
    // A syllable that fits but leaves an unsplittable rest does not end the search; the loop goes
    // on to the next one. "behbehbeh" takes "beh" three times and empties with left at 1.
    for (const char* syllable : syllables)
        if (rest.starts_with(syllable) && tame_is_syllables(rest.substr(std::strlen(syllable)), left - 1))
            return true;
    return false;
}

// Wants a capital first letter and small ones after it. Just the first letter is lowered before
// the split, so a capital further in matches no syllable and the name is refused. The casts to
// unsigned char keep isupper and tolower defined for bytes above 127.
bool tame_is_true_name(const std::string& name)
{
    if (name.empty() || !std::isupper(static_cast<unsigned char>(name[0])))
        return false;
    std::string lower = name;
    lower[0] = char(std::tolower(static_cast<unsigned char>(lower[0])));
    return tame_is_syllables(lower, 4);
}

// ---------------------------------------------------------------------------
// Obedience

TEST_F(NecroTameTest, ObedienceTamesInThreeMaintainedCallsAndNamesTheServant)
{
    CHAR_DATA* servant = stray();
    // Puts the caster among the servant's enemies, so that the check after the cast proves the
    // list was cleared and not merely empty from the start.
    word_list_update(servant->remember, "Morgul", WORD_LIST_ADD, 10);
    // Any value but zero would do: the check at the end wants the taming itself to have set the
    // timer to 0.
    servant->timer = -160;
    ASSERT_TRUE(servant->remembers(necro));

    // The first cast just lays the link and calms the servant. The stages move in the rounds that
    // follow, so three rounds reach stage 3 and a fourth completes the taming.
    ASSERT_TRUE(tame_cast(gsn_obedience, servant));
    SUSTAINED_SPELL* link = tame_link(gsn_obedience, servant);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->caster, necro);
    EXPECT_EQ(link->duration, 30);
    EXPECT_EQ(servant->wait, 120);
    EXPECT_FALSE(servant->remembers(necro)) << "the cast makes it forget its enemies";
    const std::string start = out.take(w.maria);
    EXPECT_NE(start.find("вытягивает руки перед"), std::string::npos) << start;
    EXPECT_NE(start.find("выглядит удивленн"), std::string::npos) << start;

    const char* stage_texts[] = {"Яростный огонь в глазах", "чертит в воздухе перед", "Из рук Моргула вытекает"};
    for (uint32_t stage = 1; stage <= 3; ++stage) {
        tame_round();
        // The obey bits serve as a stage counter that reads 1, 2, 3. The full mask means the words
        // are spoken, not that the servant has a master; that takes one more call.
        EXPECT_EQ(servant->undead->modes & UNDEAD_OBEYS, stage);
        EXPECT_EQ(servant->master, nullptr) << "not tamed before the stage-3 call";
        EXPECT_NE(out.take(w.maria).find(stage_texts[stage - 1]), std::string::npos) << stage;
    }
    // Morgul's output has not been taken since the cast, so this searches the text of the start
    // and of the three stages together.
    EXPECT_NE(out.take(necro).find("Из твоих рук вытекает струя дыма"), std::string::npos);

    random_set_override(3); // three syllables, each the fourth of the table
    // This call finds the obey bits full and finishes: it names the servant, gives it master and
    // group, stops its timer and ends the link, which is why the lookup below finds none.
    tame_round();
    EXPECT_EQ(servant->undead->name, "Behbehbeh");
    EXPECT_EQ(servant->master, necro);
    EXPECT_TRUE(in_same_group(necro, servant));
    EXPECT_EQ(servant->undead->modes & UNDEAD_OBEYS, UNDEAD_OBEYS);
    EXPECT_EQ(servant->timer, 0) << "a tamed servant no longer crumbles";
    EXPECT_EQ(tame_link(gsn_obedience, servant), nullptr);
    const std::string end = out.take(w.maria);
    EXPECT_NE(end.find("служить тебе, Моргул"), std::string::npos) << end;
    EXPECT_NE(end.find("Меня зовут Behbehbeh"), std::string::npos) << end;
}

TEST_F(NecroTameTest, ObedienceNamesOnlyANamelessServantFromTheTable)
{
    struct Row {
        int draw;
        const char* name;
    };
    // A forced draw gives the count of syllables (2..4) and every syllable.
    for (const Row& row : {Row{1, "Alal"}, Row{2, "Basbas"}, Row{25, "Messmessmessmess"}, Row{39, "Wawawawa"}}) {
        CHAR_DATA* servant = stray();
        // Full obey bits stand for three stages already passed, so the single call below goes
        // straight to the taming and the naming.
        servant->undead->modes |= UNDEAD_OBEYS;
        // The same forced number serves both draws, and the count is held within 2 to 4: draw 1
        // gives two syllables of entry 1, "Alal", while 25 gives four of entry 25,
        // "Messmessmessmess".
        random_set_override(row.draw);
        CastContext cast(gsn_obedience, TAME_LEVEL, necro, servant, AFFECT_FROM_ROOM);
        cast.invoke(0);
        EXPECT_STREQ(servant->undead->name.c_str(), row.name) << row.draw;
        remove_undead_servants(); // each tamed one takes the master's wisdom
    }
    // Lifts the forced draw, so the names come from the generator. The fixed seeds make the forty
    // names the same on every run, and a failing one can be repeated.
    random_set_override(0);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        random_seed(seed, seed * 7);
        CHAR_DATA* servant = stray();
        servant->undead->modes |= UNDEAD_OBEYS;
        CastContext cast(gsn_obedience, TAME_LEVEL, necro, servant, AFFECT_FROM_ROOM);
        cast.invoke(0);
        EXPECT_TRUE(tame_is_true_name(servant->undead->name.c_str())) << servant->undead->name.c_str();
        remove_undead_servants();
    }

    // "Kost" does not split into syllables of the table, so a servant renamed by mistake could not
    // pass for one that kept its name.
    CHAR_DATA* named = stray("Kost");
    named->undead->modes |= UNDEAD_OBEYS;
    CastContext cast(gsn_obedience, TAME_LEVEL, necro, named, AFFECT_FROM_ROOM);
    cast.invoke(0);
    EXPECT_EQ(named->undead->name, "Kost");
    EXPECT_EQ(named->master, necro);
}

TEST_F(NecroTameTest, ObediencePrecheckWantsAFreeUncalmedServant)
{
    // Each target breaks one condition of the pre-check: the servant already has a master, be it
    // the caster or another, the victim is no servant at all, or it is a stray but calm.
    enum class Target { OwnServant, OthersServant, Wolf, CalmServant };
    struct Row {
        const char* name;
        Target target;
    };
    for (const Row& row : {Row{"own servant", Target::OwnServant}, Row{"another's servant", Target::OthersServant},
                           Row{"a living wolf", Target::Wolf}, Row{"a calmed servant", Target::CalmServant}}) {
        CHAR_DATA* victim = nullptr;
        switch (row.target) {
        case Target::OwnServant: victim = make_undead_servant(w, necro, 3, "", w.square); break;
        case Target::OthersServant: victim = make_undead_servant(w, w.maria, 3, "", w.square); break;
        case Target::Wolf: victim = w.add_mobile(w.wolf_proto, w.square); break;
        case Target::CalmServant:
            victim = stray();
            // Apart from this flag the stray is one the spell accepts, so the refusal can come
            // from nothing but the calm.
            victim->affected_by |= int64_t(AFF_CALM);
            break;
        }
        out.take(necro);
        EXPECT_FALSE(tame_cast(gsn_obedience, victim)) << row.name;
        EXPECT_EQ(out.take(necro), TAME_FAILURE) << row.name;
        EXPECT_EQ(tame_link(gsn_obedience, victim), nullptr) << row.name;
    }
    // A silent source is refused without a word.
    CHAR_DATA* owned = make_undead_servant(w, necro, 3, "", w.square);
    // The victim would earn the failure text if the cast came from a spell; from a wand the same
    // refusal returns false and prints nothing.
    EXPECT_FALSE(tame_cast(gsn_obedience, owned, necro, AFFECT_FROM_WAND));
    EXPECT_EQ(out.take(necro), "");
}

TEST_F(NecroTameTest, ObedienceRefusesAndEndsItsLinkWhenTheMasterCannotHoldIt)
{
    // The first three faults arise while the link is kept up and are met by the next round. The
    // fourth is met by a second cast, aimed at a new servant while the link on the first still
    // stands.
    enum class Fault { CasterFights, ServantFights, TooLittleWisdom, LinkOnAnother };
    struct Row {
        const char* name;
        Fault fault;
    };
    for (const Row& row : {Row{"caster fights", Fault::CasterFights}, Row{"servant fights", Fault::ServantFights},
                           Row{"too little wisdom", Fault::TooLittleWisdom},
                           Row{"own link on another servant", Fault::LinkOnAnother}}) {
        CHAR_DATA* first = stray();
        // The link is laid while everything is in order, so the refusal further down belongs to
        // the later call and not to this one.
        ASSERT_TRUE(tame_cast(gsn_obedience, first)) << row.name;
        ASSERT_NE(tame_link(gsn_obedience, first), nullptr) << row.name;
        CHAR_DATA* servant = first;
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
        switch (row.fault) {
        case Fault::CasterFights: necro->fighting = wolf; break;
        case Fault::ServantFights: first->fighting = wolf; break;
        // A servant of rank 3 costs 9 wisdom to take over, so 3 cannot hold it. The servant is not
        // his yet, but the price is asked for during the taming already.
        case Fault::TooLittleWisdom: necro->perm_stat[STAT_WIS] = 3; break;
        case Fault::LinkOnAnother: servant = stray(); break;
        }
        out.take(necro);
        if (row.fault == Fault::LinkOnAnother)
            tame_cast(gsn_obedience, servant);
        else
            tame_round();
        EXPECT_EQ(out.take(necro), TAME_FAILURE) << row.name;
        // With the fourth fault this is the older link: reaching for a second servant loses the
        // first one too, and the next check shows that the new one gains no link either.
        EXPECT_EQ(tame_link(gsn_obedience, first), nullptr) << row.name;
        EXPECT_EQ(tame_link(gsn_obedience, servant), nullptr) << row.name;
        EXPECT_EQ(first->undead->modes & UNDEAD_OBEYS, 0u) << row.name;
        // Caster and world are shared by the rows, so the fault is undone before the next one. The
        // strays left behind have no master and take none of his wisdom.
        necro->fighting = nullptr;
        first->fighting = nullptr;
        necro->perm_stat[STAT_WIS] = 25;
        sustained_spells_clear(w.square->sustained_spells);
    }
}

TEST_F(NecroTameTest, ObedienceUnderAnotherCastersWordsOnlyCalmsTheServant)
{
    CHAR_DATA* rival = make_necromancer(w, "Saruz", "Саруз||а|у|а|ом|е", TAME_LEVEL, w.square);
    rival->perm_stat[STAT_WIS] = 25;
    CHAR_DATA* servant = stray();
    ASSERT_TRUE(tame_cast(gsn_obedience, servant, rival));
    // The rival's cast made the servant wait; zeroing it here lets the check below show that
    // Morgul's cast adds no wait of its own.
    servant->wait = 0;
    word_list_update(servant->remember, "Morgul", WORD_LIST_ADD, 10);

    // The cast counts as successful although it lays no link: it makes the servant forget its
    // enemies and leaves the rival's link, and with it the taming under way, as it was.
    EXPECT_TRUE(tame_cast(gsn_obedience, servant));
    EXPECT_FALSE(servant->remembers(necro));
    EXPECT_EQ(sustained_spell_find(w.square->sustained_spells, gsn_obedience, necro, nullptr), nullptr);
    EXPECT_EQ(servant->wait, 0);
    EXPECT_NE(sustained_spell_find(w.square->sustained_spells, gsn_obedience, rival, servant), nullptr);
}

// ---------------------------------------------------------------------------
// Ashes

OBJ_DATA* tame_corpse_in(ROOM_INDEX_DATA* room)
{
    // Gives the first animal or mobile corpse in the room's list, or null if none lies there. The
    // square must hold no other corpse for the result to be the servant's.
    for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content)
        if (obj->item_type == ITEM_CORPSE_NPC)
            return obj;
    return nullptr;
}

TEST_F(NecroTameTest, AshesTurnsTheServantIntoItsNamedCorpseInFourStages)
{
    // Without this area the death leaves no corpse, which is the very case the next test sets up
    // by leaving the call out.
    w.add_limbo();
    CHAR_DATA* servant = make_undead_servant(w, necro, 3, "Kost", w.square);
    servant->form_flags |= FORM_UNDEAD | FORM_INSTANT_DECAY;
    // Starts with both stage bits set, as if an earlier attempt had broken off at the last stage.
    // The first cast has to clear them, or the servant would skip the three stages.
    servant->undead->modes |= 0x60000;

    ASSERT_TRUE(tame_cast(gsn_ashes, servant));
    ASSERT_NE(tame_link(gsn_ashes, servant), nullptr);
    EXPECT_EQ(servant->wait, 120);
    EXPECT_EQ(servant->undead->modes & 0x60000, 0u) << "the stages start over";
    const std::string start = out.take(w.maria);
    EXPECT_NE(start.find("нежно обнимает"), std::string::npos) << start;
    EXPECT_NE(start.find("с надеждой на освобождение"), std::string::npos) << start;

    const char* stage_texts[] = {"открывает рот", "вспыхивают холодным бирюзовым огнём", "Поток энергии"};
    for (uint32_t stage = 1; stage <= 3; ++stage) {
        tame_round();
        ASSERT_TRUE(servant->valid);
        // The two bits form a counter apart from the obey bits: 0x20000, 0x40000 and 0x60000 after
        // the first, second and third round. The fourth round finds it full and ends the servant.
        EXPECT_EQ(servant->undead->modes & 0x60000, stage * 0x20000);
        EXPECT_NE(out.take(w.maria).find(stage_texts[stage - 1]), std::string::npos) << stage;
    }
    EXPECT_NE(out.take(necro).find("Твои глаза вспыхивают"), std::string::npos);

    tame_round();
    // The servant has left the world, yet its record is still read here, and its address serves
    // once more below to show that no link points at it.
    EXPECT_FALSE(servant->valid);
    EXPECT_EQ(find_undead_by_name("Kost"), nullptr);
    OBJ_DATA* corpse = tame_corpse_in(w.square);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->undead_name, "Kost");
    // The corpse keeps what a later raising needs to know: the name in undead_name and, in
    // value[1], the number of the prototype the servant was made from.
    EXPECT_EQ(corpse->value[1], undead_servant_proto(w)->vnum);
    EXPECT_EQ(tame_link(gsn_ashes, servant), nullptr);
    EXPECT_NE(out.take(necro).find("падает к твоим ногам"), std::string::npos);
}

TEST_F(NecroTameTest, AshesWithoutACorpseIsLoggedAndTheServantStillGoes)
{
    LogCapture log;
    CHAR_DATA* servant = make_undead_servant(w, necro, 3, "Kost", w.square);
    ASSERT_TRUE(tame_cast(gsn_ashes, servant));
    // Three rounds for the stages and one for the end, in which the missing corpse is noticed and
    // logged; the servant goes all the same.
    for (int round = 0; round < 4; ++round)
        tame_round();
    EXPECT_FALSE(servant->valid);
    EXPECT_TRUE(has_bug(log.text(), "Corpse disappeared in spell 'ashes'")) << log.text();
}

TEST_F(NecroTameTest, AshesRefusesAndEndsItsLinkUnlessTheServantStandsIdleForItsMaster)
{
    // The first three faults change the servant itself. The last leaves it untouched and lies in
    // the circumstances: the cast happens while an order of Maria's is being carried out.
    enum class Fault { NotHis, Fights, Sits, Ordered };
    struct Row {
        const char* name;
        Fault fault;
    };
    for (const Row& row : {Row{"another's servant", Fault::NotHis}, Row{"fighting", Fault::Fights},
                           Row{"sitting", Fault::Sits}, Row{"on someone's order", Fault::Ordered}}) {
        CHAR_DATA* servant = make_undead_servant(w, necro, 3, "Kost", w.square);
        ASSERT_TRUE(tame_cast(gsn_ashes, servant)) << row.name;
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
        switch (row.fault) {
        case Fault::NotHis: servant->master = w.maria; break;
        case Fault::Fights: servant->fighting = wolf; break;
        case Fault::Sits: servant->position = POS_SITTING; break;
        case Fault::Ordered: break;
        }
        out.take(necro);
        {
            // The optional builds the scope for one row alone, and the surrounding braces end it
            // right after the round, so the order does not reach the checks or the next row.
            std::optional<OrderScope> order;
            if (row.fault == Fault::Ordered)
                order.emplace(w.maria);
            tame_round();
        }
        EXPECT_EQ(out.take(necro), TAME_FAILURE) << row.name;
        EXPECT_TRUE(servant->valid) << row.name;
        EXPECT_EQ(servant->undead->modes & 0x60000, 0u) << row.name;
        EXPECT_EQ(tame_link(gsn_ashes, servant), nullptr) << row.name;
        // A direct cast in that state starts nothing either.
        {
            std::optional<OrderScope> order;
            if (row.fault == Fault::Ordered)
                order.emplace(w.maria);
            // The return value is left aside; what counts is that no link appears, whether the
            // fault meets a running spell or a fresh cast.
            tame_cast(gsn_ashes, servant);
        }
        EXPECT_EQ(tame_link(gsn_ashes, servant), nullptr) << row.name;
        servant->fighting = nullptr;
        servant->master = necro;
        servant->position = POS_STANDING;
        sustained_spells_clear(w.square->sustained_spells);
    }
}

// ---------------------------------------------------------------------------
// Bloody sacrifice

class BloodySacrificeTest : public NecroTameTest {
protected:
    // Lends the mummy's entry the wolf's race, so that the test world's wolf counts as an animal
    // of that kind, and arms the caster, since bare hands are refused. The old race is saved
    // before it is overwritten.
    BloodySacrificeTest() : saved_race_(undead_kinds[MUMMY].race)
    {
        undead_kinds[MUMMY].race = w.wolf_race;
        OBJ_DATA* sword = w.give_object(w.sword_proto, necro);
        equip_char(sword, WEAR_WIELD);
    }
    // The kinds table is global and outlives the test; left changed, it would show the wolf's race
    // to tests that run later.
    ~BloodySacrificeTest() override { undead_kinds[MUMMY].race = saved_race_; }

    // A charmed wolf of level 25 following the necromancer.
    CHAR_DATA* tame_pet()
    {
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
        wolf->level = 25;
        wolf->master = necro;
        wolf->affected_by |= int64_t(AFF_CHARM);
        return wolf;
    }

    // Index into undead_kinds, and also the number that the sacrifice is expected to leave as the
    // modifier of the affect on the caster.
    static constexpr int MUMMY = 7;

private:
    RACE_DATA* saved_race_;
};

TEST_F(BloodySacrificeTest, PrecheckWantsAnArmedMasterAndHisCharmedAnimal)
{
    struct Row {
        const char* name;
        // The victim comes as a reference to the pointer, so a row can swap it for the caster or
        // Maria as well as change it. The lambdas capture nothing, which lets them convert to this
        // plain function type.
        void (*spoil)(CHAR_DATA* caster, CHAR_DATA*& victim, TinyWorld& w);
        const char* text;
    };
    const Row rows[] = {
        {"fit", [](CHAR_DATA*, CHAR_DATA*&, TinyWorld&) {}, ""},
        {"the caster himself", [](CHAR_DATA* caster, CHAR_DATA*& victim, TinyWorld&) { victim = caster; },
         TAME_FAILURE},
        {"a player", [](CHAR_DATA*, CHAR_DATA*& victim, TinyWorld& w) { victim = w.maria; }, TAME_FAILURE},
        {"no master", [](CHAR_DATA*, CHAR_DATA*& victim, TinyWorld&) { victim->master = nullptr; }, TAME_FAILURE},
        {"another's pet", [](CHAR_DATA*, CHAR_DATA*& victim, TinyWorld& w) { victim->master = w.maria; },
         TAME_FAILURE},
        {"not charmed",
         [](CHAR_DATA*, CHAR_DATA*& victim, TinyWorld&) { victim->affected_by &= ~int64_t(AFF_CHARM); },
         TAME_FAILURE},
        {"19 levels below", [](CHAR_DATA*, CHAR_DATA*& victim, TinyWorld&) { victim->level = 26; }, TAME_FAILURE},
        {"20 levels below", [](CHAR_DATA*, CHAR_DATA*& victim, TinyWorld&) { victim->level = 25; }, ""},
        {"fighting", [](CHAR_DATA*, CHAR_DATA*& victim, TinyWorld& w) { victim->fighting = w.maria; },
         TAME_FAILURE},
        {"unarmed",
         [](CHAR_DATA* caster, CHAR_DATA*&, TinyWorld&) { unequip_char(worn_object(caster, WEAR_WIELD)); },
         "А мочить чем будем?\r\n"},
        {"not a kind's animal", [](CHAR_DATA*, CHAR_DATA*& victim, TinyWorld& w) { victim->race = w.human; },
         TAME_FAILURE},
    };
    for (const Row& row : rows) {
        CHAR_DATA* victim = tame_pet();
        row.spoil(necro, victim, w);
        out.take(necro);
        CastContext cast(gsn_bloody_sacrifice, TAME_LEVEL, necro, victim, AFFECT_FROM_SPELL);
        // The pre-check is called by itself: a full cast would kill the pet in the rows that pass,
        // and the check alone is under test.
        const bool passed = Class_spell_bloody_sacrifice::object.precheck(
            gsn_bloody_sacrifice, TAME_LEVEL, necro, victim, nullptr, AFFECT_FROM_SPELL, nullptr, cast);
        // An empty text doubles as the sign of a row that must pass, so success is expected to be
        // silent.
        EXPECT_EQ(passed, *row.text == '\0') << row.name;
        EXPECT_EQ(out.take(necro), row.text) << row.name;
        if (victim != necro && victim != w.maria)
            victim->fighting = nullptr;
        // The row without a weapon has put the sword back among his things, where it is the sole
        // item. Without wielding it again the next row would hear about the weapon, not about the
        // animal.
        if (!worn_object(necro, WEAR_WIELD))
            equip_char(necro->carrying, WEAR_WIELD);
    }
}

TEST_F(BloodySacrificeTest, SacrificeLeavesTheKindOnTheCastersHandsAndTheVictimGone)
{
    // Blood of an earlier sacrifice with kind 3. If the new affect were joined to it, the list
    // below would hold two entries or a modifier other than 7.
    char_add_affect(necro, JOIN_STRONGER, gsn_bloody_sacrifice, AFFECT_FROM_SPELL, 5, TAME_LEVEL,
                    {{APPLY_INTEGER, 3}});
    CHAR_DATA* wolf = tame_pet();
    ASSERT_TRUE(tame_cast(gsn_bloody_sacrifice, wolf));

    const AFFECT_LIST mine = necro->affected.select_type(gsn_bloody_sacrifice);
    ASSERT_EQ(mine.size(), 1u) << "the old blood is washed off first";
    EXPECT_EQ(mine[0].apply, APPLY_INTEGER);
    EXPECT_EQ(mine[0].modifier, MUMMY);
    EXPECT_EQ(mine[0].duration, 5 * PULSES_PER_TICK);
    EXPECT_FALSE(wolf->valid);
    EXPECT_NE(out.take(w.maria).find("в жертву и орошает руки"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Steal name

TEST_F(NecroTameTest, StealNameTellsTheNameUnlessServantOrMasterResists)
{
    enum class Master { None, Caster, Other };
    struct Row {
        const char* name;
        const char* servant_name;
        Master master;
        int draw; // 1: every saving throw succeeds, 100: every one fails
        bool told;
    };
    const Row rows[] = {
        {"free, fails its throw", "Kost", Master::None, 100, true},
        {"free, saves", "Kost", Master::None, 1, false},
        {"own servant, throws not rolled", "Kost", Master::Caster, 1, true},
        {"another's, master fails", "Kost", Master::Other, 100, true},
        {"another's, master saves", "Kost", Master::Other, 1, false},
        {"nameless", "", Master::None, 100, false},
    };
    for (const Row& row : rows) {
        CHAR_DATA* master = row.master == Master::Caster ? necro : row.master == Master::Other ? w.maria : nullptr;
        CHAR_DATA* servant = make_undead_servant(w, master, 3, row.servant_name, w.square);
        // One forced number decides both throws, so servant and master save or fail together. With
        // draw 1 the own servant would save if asked; that its name is told proves the throws are
        // skipped.
        random_set_override(row.draw);
        out.take(necro);
        tame_cast(gsn_steal_name, servant);
        EXPECT_EQ(out.take(necro), row.told ? "Истинное Имя этого Неупокоенного - 'Kost'.\r\n" : TAME_FAILURE)
            << row.name;
        // Prying for the name must not start a fight, even when the throw is saved and nothing is
        // learnt.
        EXPECT_EQ(servant->fighting, nullptr) << row.name;
        remove_undead_servants();
    }

    // A living creature gets its own answer in place of the general failure text.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    tame_cast(gsn_steal_name, wolf);
    EXPECT_EQ(out.take(necro), "Это не Неупокоенный.\r\n");
}

} // namespace
