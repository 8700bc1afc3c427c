// Sustained spells: links cast again every round while caster and target
// stay together, strengthened or refused when cast anew, and ended with the
// spell's words when they part, die or run out.
#include "affects.h"

#include "db.h"
#include "magic.h"
#include "mem.h"
#include "movement.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "wizard.h"

#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct SustainedCast {
    int skill;
    int level;
    CHAR_DATA* caster;
    CHAR_DATA* victim;
    int source;
};

// What the hooks of the fixture share with the running test. An empty on_cast means that casts are
// only recorded. The default essence value of 16 is one that leaves a fire as it is, as the
// feeding test shows.
struct SustainedRecord {
    std::vector<SustainedCast> casts;
    std::function<void(const CastContext&)> on_cast;
    int essence_value = 16;
};
// The essence answer captures nothing and finds the record of the running test through this
// pointer. It is set while a fixture lives and null between tests.
SustainedRecord* sustained_record = nullptr;

// The wear-off texts of burning grounds: to the caster, then to the target
// and the room.
const char* const CASTER_TEXT = "Огонь, на котором ты поджаривал$a $C-cv, гаснет.";
// One text serves both the target and the onlookers: $C-cv becomes "тебя" for Maria herself and
// "Марию" for Petr.
const char* const ROOM_TEXT = "Огонь, на котором $n поджаривал$a $C-cv, гаснет.";

// Ivan is the usual caster, Maria the usual target and Petr the bystander who hears what the room
// hears. No real spell runs: on_body takes the place of the spell's effect, so a test sees just
// which casts the link code asks for.
class SustainedTest : public ::testing::Test {
protected:
    // The members, the snapshot among them, are built before this body runs, so the skill table is
    // captured before its row is changed here.
    SustainedTest()
    {
        sustained_record = &rec;
        fire = skill_number("burning grounds");
        skill_table[fire].wear_off = CASTER_TEXT;
        skill_table[fire].wear_off_room = ROOM_TEXT;
        skill_table[fire].target = TAR_CHAR;
        // The cast is recorded before on_cast runs, so it is counted even when that hook returns
        // early or tears the links down.
        spells.on_body = [this](const SpellCall& call, CastContext& cast) {
            rec.casts.push_back({call.skill, call.level, call.caster, call.victim, call.source});
            if (rec.on_cast)
                rec.on_cast(cast);
        };
        essence_first_value_answer = [](int) { return sustained_record->essence_value; };
        petr = w.add_player("Petr", "Пётр||а|у|а|ом|е", SEX_MALE, 10, w.square);
        for (CHAR_DATA* ch : {w.ivan, w.maria, petr})
            out.attach(ch);
    }
    // This body runs before the members are destroyed, so the links go while the rooms and
    // characters they point to still exist. The hook is taken away before the record it reads.
    ~SustainedTest() override
    {
        for (ROOM_INDEX_DATA* room : {w.square, w.market, w.temple})
            sustained_spells_clear(room->sustained_spells);
        essence_first_value_answer = nullptr;
        random_set_override(0);
        sustained_record = nullptr;
    }

    // Ivan sets the square on fire under Maria.
    SUSTAINED_SPELL* ignite(int duration = 30)
    {
        // No start text is given, and what was said is thrown away, so a test hears only what
        // follows. Call it with no such link in place: a second cast by the same pair is a
        // strengthening, which can be refused with null.
        SUSTAINED_SPELL* link = sustained_spell_add(w.square->sustained_spells, w.ivan, w.maria, fire, duration, nullptr);
        take_all();
        return link;
    }

    // Taking empties a capture, so later checks see only text that arrives after this call.
    void take_all()
    {
        for (CHAR_DATA* ch : {w.ivan, w.maria, petr})
            out.take(ch);
    }

    // The head is passed by value, so the walk does not move the caller's list.
    int links(SUSTAINED_SPELL* list)
    {
        int n = 0;
        for (; list; list = list->next)
            ++n;
        return n;
    }

public:
    // Public because the setup functions of the round's cases reach the world through a
    // SustainedTest&, which a derived test class may not do with protected members. It is declared
    // first and so destroyed last, after the hooks and the world.
    SustainedRecord rec;
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* petr = nullptr;
    int fire = 0;
    SkillTableSnapshot snapshot; // the rows of the spell get its texts and targets
    SpellWatch spells;           // stands for every spell
};

// The two wear-off texts as each of the three listeners gets them. For Ivan the $a ending is
// empty, which leaves "поджаривал".
const std::string CASTER_HEARS = "Огонь, на котором ты поджаривал Марию, гаснет.\r\n";
const std::string TARGET_HEARS = "Огонь, на котором Иван поджаривал тебя, гаснет.\r\n";
const std::string OTHERS_HEAR = "Огонь, на котором Иван поджаривал Марию, гаснет.\r\n";

// ---------------------------------------------------------------------------
// Adding

TEST_F(SustainedTest, FirstCastLinksAtTheHeadWithTheCastersMagicLevel)
{
    // The bonus counts towards the strength of the link: level 10 and a bonus of 3 give the 13
    // expected below.
    w.ivan->level_bonus = 3;
    // An older link of the same skill with the roles swapped. It must stay a link of its own and
    // end up behind the new one.
    SUSTAINED_SPELL* other = sustained_spell_add(w.square->sustained_spells, w.maria, w.ivan, fire, 9, nullptr);
    take_all();

    SUSTAINED_SPELL* link = sustained_spell_add(w.square->sustained_spells, w.ivan, w.maria, fire, 30,
                                                "Под $C-tt вспыхивает волшебный костёр.");

    ASSERT_NE(link, nullptr);
    EXPECT_EQ(w.square->sustained_spells, link);
    EXPECT_EQ(link->next, other);
    EXPECT_EQ(link->caster, w.ivan);
    EXPECT_EQ(link->target, w.maria);
    EXPECT_EQ(link->skill, fire);
    EXPECT_EQ(link->duration, 30);
    EXPECT_EQ(link->level, 13);
    for (CHAR_DATA* ch : {w.ivan, w.maria, petr})
        EXPECT_NE(out.take(ch), "") << ch->name << " is told of the fire";
}

TEST_F(SustainedTest, CastingAgainStrengthensExtendsOrIsRefused)
{
    // The first pair of numbers is put on the existing link by hand, the second belongs to the new
    // cast, and the last pair is what the link must hold afterwards.
    struct Case {
        const char* what;
        int link_level, link_duration; // of the link already there
        int caster_level, duration;    // of the new cast
        bool gained;
        const char* told;
        int level_after, duration_after;
    };
    // Level and duration each keep the greater value, and equal values gain nothing. In "stronger,
    // shorter" a link of 8 and 40 meets a cast of 10 and 30 and becomes 10 and 40. When the level
    // rises, the text speaks of strengthening even if the time grew too.
    const Case cases[] = {
        {"weaker and shorter", 15, 40, 10, 30, false, "Тебе не удалось усилить свою магию.\r\n", 15, 40},
        {"as strong and as long", 10, 30, 10, 30, false, "Тебе не удалось усилить свою магию.\r\n", 10, 30},
        {"as strong, longer", 10, 30, 10, 60, true, "Ты продлил свои чары.\r\n", 10, 60},
        {"stronger, shorter", 8, 40, 10, 30, true, "Ты усилил свои чары.\r\n", 10, 40},
        {"stronger and longer", 8, 20, 10, 30, true, "Ты усилил свои чары.\r\n", 10, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SUSTAINED_SPELL* link = ignite();
        // The link was cast at the level the previous case left on Ivan, so both its values are
        // overwritten here before the new cast is prepared.
        link->level = c.link_level;
        link->duration = c.link_duration;
        w.ivan->level = c.caster_level;

        // A start text is passed on purpose: it would reach Maria if the cast were taken for a new
        // fire.
        SUSTAINED_SPELL* result =
            sustained_spell_add(w.square->sustained_spells, w.ivan, w.maria, fire, c.duration, "Костёр!");

        // A gain returns the same link, changed in place, and a refusal returns null while the old
        // link stays.
        EXPECT_EQ(result, c.gained ? link : nullptr);
        EXPECT_EQ(out.take(w.ivan), c.told);
        EXPECT_EQ(out.take(w.maria), "") << "no new start is told";
        EXPECT_EQ(links(w.square->sustained_spells), 1);
        EXPECT_EQ(link->level, c.level_after);
        EXPECT_EQ(link->duration, c.duration_after);
        // Without this the next ignite would meet the old link and be judged as a repeated cast.
        sustained_spells_clear(w.square->sustained_spells);
    }
}

// ---------------------------------------------------------------------------
// Ending

TEST_F(SustainedTest, PartingEndsTheLinkWithBothWearOffTexts)
{
    struct Case {
        const char* what;
        bool target_moves;
    };
    const Case cases[] = {{"target walks away", true}, {"caster walks away", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ignite();
        // The move alone must end the link; the test calls no removal itself. The one who left
        // still hears the text from the other room.
        char_to_room(c.target_moves ? w.maria : w.ivan, w.market);

        EXPECT_EQ(w.square->sustained_spells, nullptr);
        EXPECT_EQ(out.take(w.ivan), CASTER_HEARS);
        EXPECT_EQ(out.take(w.maria), TARGET_HEARS);
        EXPECT_EQ(out.take(petr), OTHERS_HEAR);
        // Both are put back whichever of them moved, and the words of these moves are emptied so
        // that they do not reach the next case.
        char_to_room(w.ivan, w.square);
        char_to_room(w.maria, w.square);
        take_all();
    }
}

TEST_F(SustainedTest, EndingWithoutBothPartiesAliveIsSilent)
{
    ignite();
    // Death is only marked by the position here. The link must still leave the list, but nobody is
    // told, the living caster included.
    w.maria->position = POS_DEAD;
    sustained_spells_drop_for(w.square->sustained_spells, w.maria);

    EXPECT_EQ(w.square->sustained_spells, nullptr);
    EXPECT_EQ(out.take(w.ivan), "");
    EXPECT_EQ(out.take(petr), "");
}

TEST_F(SustainedTest, RemovalFindsByEveryGivenPart)
{
    const int other_skill = gsn_blizzard;
    // A reference to the room's own head pointer, so the checks below follow the head as links are
    // added and removed.
    SUSTAINED_SPELL*& list = w.square->sustained_spells;
    SUSTAINED_SPELL* ivan_fire = sustained_spell_add(list, w.ivan, w.maria, fire, 30, nullptr);
    SUSTAINED_SPELL* ivan_snow = sustained_spell_add(list, w.ivan, w.maria, other_skill, 30, nullptr);
    SUSTAINED_SPELL* petr_fire = sustained_spell_add(list, petr, w.maria, fire, 30, nullptr);

    // Skill 0 and null characters match anything. New links go to the head, so the order is
    // petr_fire, ivan_snow, ivan_fire.
    EXPECT_EQ(sustained_spell_find(list, 0, nullptr, nullptr), petr_fire) << "the newest first";
    EXPECT_EQ(sustained_spell_find(list, fire, w.ivan, nullptr), ivan_fire);
    // Both of Ivan's links fit this pair, and the snow is found because it was added later.
    EXPECT_EQ(sustained_spell_find(list, 0, w.ivan, w.maria), ivan_snow);
    EXPECT_EQ(sustained_spell_find(list, fire, nullptr, w.ivan), nullptr);

    // This takes out each match and not just the first: petr_fire at the head and ivan_fire at the
    // tail both go, and ivan_snow between them stays.
    sustained_spell_remove_matching(list, fire, nullptr, nullptr);
    EXPECT_EQ(list, ivan_snow);
    EXPECT_EQ(links(list), 1);

    sustained_spell_remove(list, ivan_snow);
    EXPECT_EQ(list, nullptr);
}

TEST_F(SustainedTest, KeepInRoomEndsTheLinksOfPartiesElsewhere)
{
    SUSTAINED_SPELL*& list = w.square->sustained_spells;
    // She is moved before the links are made, since a move ends the links of those it parts.
    // Adding does not ask whether the two are together, so links across rooms can be set up here.
    char_to_room(w.maria, w.market);
    sustained_spell_add(list, w.ivan, w.maria, fire, 30, nullptr);
    SUSTAINED_SPELL* kept = sustained_spell_add(list, w.ivan, petr, fire, 30, nullptr);
    // The three links cover a target elsewhere, both parties present, and a caster elsewhere; only
    // the middle one may stay.
    sustained_spell_add(list, w.maria, petr, fire, 30, nullptr);

    sustained_spells_keep_in_room(list, w.square);

    EXPECT_EQ(list, kept);
    EXPECT_EQ(links(list), 1);
}

TEST_F(SustainedTest, CopyKeepsTheOrderAndClearFreesSilently)
{
    SUSTAINED_SPELL*& list = w.square->sustained_spells;
    sustained_spell_add(list, w.ivan, w.maria, fire, 30, nullptr);
    sustained_spell_add(list, petr, w.maria, fire, 40, nullptr);
    take_all();

    sustained_spells_copy(w.market->sustained_spells, list);
    std::vector<std::pair<CHAR_DATA*, int>> copied;
    for (SUSTAINED_SPELL* s = w.market->sustained_spells; s; s = s->next)
        copied.push_back({s->caster, s->duration});
    // Petr's link was added last and so stands first in both lists. A copy made by adding the
    // links one after another at the head would come out reversed.
    EXPECT_EQ(copied, (std::vector<std::pair<CHAR_DATA*, int>>{{petr, 40}, {w.ivan, 30}}));
    EXPECT_NE(w.market->sustained_spells, list) << "links of its own";

    // The copy is cleared before the original, and each list must still be whole when its turn
    // comes, so they can share no links.
    sustained_spells_clear(w.market->sustained_spells);
    sustained_spells_clear(list);
    EXPECT_EQ(w.market->sustained_spells, nullptr);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(out.take(w.ivan), "");
    EXPECT_EQ(out.take(w.maria), "");
}

TEST_F(SustainedTest, DestroyingARoomFreesItsLinksSilently)
{
    ROOM_INDEX_DATA* hut = w.add_room(w.city, 3090, "Хижина");
    char_to_room(w.ivan, hut);
    char_to_room(w.maria, hut);
    sustained_spell_add(hut->sustained_spells, w.ivan, w.maria, fire, 30, nullptr);
    take_all();

    // The room goes while both parties are still inside and the link is burning, so its end must
    // free the list without using the wear-off texts.
    delete hut;

    // Only the word of the wear-off text is looked for, because the end of the room may tell its
    // occupants other things.
    EXPECT_EQ(out.take(w.ivan).find("гаснет"), std::string::npos);
    EXPECT_EQ(out.take(w.maria).find("гаснет"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The round

TEST_F(SustainedTest, EachRoundCastsAgainOrEnds)
{
    struct Case {
        const char* what;
        int duration;
        // Runs after the reset and before the link is made, so the link is laid in the changed
        // world. Null means that nothing is changed.
        std::function<void(SustainedTest&)> setup; // before the cast
        bool cast;
        bool told; // the wear-off texts
    };
    // The round takes 3 from the duration first: 10 leaves 7 and the spell is cast, while 3 leaves
    // nothing and the link ends uncast. The other cases have time to spare, so only place, player
    // killing or death decides.
    const Case cases[] = {
        {"time left", 10, nullptr, true, false},
        {"time runs out", 3, nullptr, false, true},
        {"cast across a border", 30, [](SustainedTest& t) { char_to_room(t.w.maria, t.w.market); }, false, true},
        // Ivan takes no part in player killing: he may not attack Maria.
        {"offensive and now forbidden", 30,
         [](SustainedTest&) { skill_table[gsn_burning_grounds].target = TAR_ATTACK | TAR_CHAR; }, false, true},
        {"offensive between player killers", 30,
         [](SustainedTest& t) {
             // With both of them marked the attack is allowed, so the same offensive target flags
             // that ended the link in the case before now let it cast.
             t.w.ivan->pcdata->pk_status = t.w.maria->pcdata->pk_status = 1;
             skill_table[gsn_burning_grounds].target = TAR_ATTACK | TAR_CHAR;
         },
         true, false},
        {"forbidden but harmless", 30, nullptr, true, false},
        {"target dead", 30, [](SustainedTest& t) { t.w.maria->position = POS_DEAD; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one world, so everything an earlier setup may have changed is put back
        // first: the record, both marks, the target flags, and Maria's position and room.
        rec = SustainedRecord{};
        w.ivan->pcdata->pk_status = w.maria->pcdata->pk_status = 0;
        skill_table[fire].target = TAR_CHAR;
        w.maria->position = POS_STANDING;
        char_to_room(w.maria, w.square);
        if (c.setup)
            c.setup(*this);
        SUSTAINED_SPELL* link = ignite(c.duration);
        // Differs from Ivan's own level, so the check on the recorded cast proves that the level
        // is taken from the link.
        link->level = 17;

        sustained_spells_update(w.square->sustained_spells, 3);

        if (c.cast) {
            ASSERT_EQ(rec.casts.size(), 1u);
            EXPECT_EQ(rec.casts[0].skill, fire);
            EXPECT_EQ(rec.casts[0].level, 17);
            EXPECT_EQ(rec.casts[0].caster, w.ivan);
            EXPECT_EQ(rec.casts[0].victim, w.maria);
            EXPECT_EQ(rec.casts[0].source, AFFECT_FROM_ROOM);
            // Stops the test if the link has ended, since its duration could not be read after it
            // was freed.
            ASSERT_EQ(w.square->sustained_spells, link);
            EXPECT_EQ(link->duration, c.duration - 3);
        } else {
            EXPECT_TRUE(rec.casts.empty());
            EXPECT_EQ(w.square->sustained_spells, nullptr);
        }
        EXPECT_EQ(out.take(w.ivan), c.told ? CASTER_HEARS : "");
        // Frees a link that lived through the round, so the next ignite starts a new one.
        sustained_spells_clear(w.square->sustained_spells);
    }
    // The last case leaves Maria marked dead; she stands again before the world is taken down.
    w.maria->position = POS_STANDING;
}

// Each re-cast rolls the power of elements for itself, and the round leaves
// no roll behind for the next command.
TEST_F(SustainedTest, EachReCastRollsThePowerOfElementsAnew)
{
    std::vector<bool> rolled_before;
    // The flag is read before it is set, so each entry shows what that cast found and not what it
    // did itself.
    rec.on_cast = [&](const CastContext&) {
        rolled_before.push_back(power_of_elements_computed);
        power_of_elements_computed = true; // as the damage step marks it
    };
    ignite();
    sustained_spell_add(w.square->sustained_spells, petr, w.maria, fire, 30, nullptr);
    take_all();
    power_of_elements_computed = true;

    sustained_spells_update(w.square->sustained_spells, 3);

    EXPECT_EQ(rec.casts.size(), 2u);
    EXPECT_EQ(rolled_before, (std::vector<bool>{true, false}));
    EXPECT_FALSE(power_of_elements_computed);
}

TEST_F(SustainedTest, LinksEndedDuringTheRoundAreFreedAfterTheWalk)
{
    SUSTAINED_SPELL*& list = w.square->sustained_spells;
    // The second link is added first: the later one goes to the head, where the walk begins.
    SUSTAINED_SPELL* second = sustained_spell_add(list, petr, w.maria, fire, 30, nullptr);
    SUSTAINED_SPELL* first = sustained_spell_add(list, w.ivan, w.maria, fire, 30, nullptr);
    SUSTAINED_SPELL* elsewhere = sustained_spell_add(w.market->sustained_spells, petr, w.ivan, fire, 30, nullptr);
    take_all();
    bool checked = false;
    rec.on_cast = [&](const CastContext& cast) {
        // Only Ivan's cast does the tearing down. Petr's link must not be cast at all, which the
        // count of casts checks afterwards.
        if (cast.caster != w.ivan)
            return;
        // The first cast tears down both links of this room and one of
        // another room.
        sustained_spell_remove(list, second);
        // This removes the very link whose cast is running. The walk still needs its next pointer,
        // so a list being walked only marks the link as ended, with no caster and no duration, and
        // frees it when the walk is over.
        sustained_spell_remove(list, first);
        sustained_spell_remove(w.market->sustained_spells, elsewhere);
        EXPECT_EQ(list, first) << "still linked while the walk goes on";
        EXPECT_EQ(first->next, second);
        EXPECT_EQ(first->caster, nullptr);
        EXPECT_EQ(second->duration, 0);
        EXPECT_EQ(w.market->sustained_spells, nullptr) << "a list nobody walks lets go at once";
        checked = true;
    };

    sustained_spells_update(list, 3);

    // The checks inside the hook prove nothing if the hook was not reached.
    EXPECT_TRUE(checked);
    ASSERT_EQ(rec.casts.size(), 1u) << "the ended second link is not cast";
    EXPECT_EQ(list, nullptr);
    const std::string told = out.take(w.ivan);
    // The first and last places found are equal when the text occurs once, but also when it is
    // absent, so the next line rules out absence.
    EXPECT_EQ(told.find(CASTER_HEARS), told.rfind(CASTER_HEARS)) << "told once, when it ended: " << told;
    EXPECT_NE(told.find(CASTER_HEARS), std::string::npos);
}

// ---------------------------------------------------------------------------
// Feeding the fire

TEST_F(SustainedTest, AnEssenceFeedsOrQuenchesTheFire)
{
    struct Case {
        const char* what;
        // The value stands for the essence's first value, answered by the hook through the record,
        // and the amount is passed to the call itself.
        int value, amount;
        bool on_maria; // the fire burns under Maria, else under nobody fed
        // What the call returns: whether a fire was changed. A fire that burns under Maria but is
        // left alone by a middling essence also gives false.
        bool found;
        int level_after; // 0: the fire went out
        const char* heard;
    };
    // From level 20, a value of 16 changes nothing, 12 takes the fire down to 15 and 21 lifts it
    // to 30. The gain of one feeding is capped at 100, so the largest offering ends at 120.
    const Case cases[] = {
        {"middling essence", 16, 100, true, false, 20, ""},
        {"no amount", 40, 0, true, false, 20, ""},
        {"weak essence dampens", 12, 55, true, true, 15, "Огонь под Марией слабеет.\r\n"},
        {"weak essence quenches", 5, 200, true, true, 0, OTHERS_HEAR.c_str()},
        {"strong essence feeds", 21, 100, true, true, 30, "Огонь под Марией вспыхивает ещё ярче!\r\n"},
        {"feeding stops at 100", 60, 1000, true, true, 120, "Огонь под Марией вспыхивает ещё ярче!\r\n"},
        {"no fire under her", 40, 100, false, false, 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.essence_value = c.value;
        // In the last case the fire burns under Petr, so there is a link in the room but none
        // whose target is Maria, and its level must not move.
        SUSTAINED_SPELL* link = c.on_maria
                                    ? ignite()
                                    : sustained_spell_add(w.square->sustained_spells, w.ivan, petr, fire, 30, nullptr);
        link->level = 20;
        take_all();

        EXPECT_EQ(burning_grounds_feed(w.square->sustained_spells, w.maria, c.amount, 7), c.found);

        if (c.level_after) {
            ASSERT_EQ(w.square->sustained_spells, link);
            EXPECT_EQ(link->level, c.level_after);
        } else {
            EXPECT_EQ(w.square->sustained_spells, nullptr);
        }
        // Petr is the onlooker: a changed fire is described to the room, and a quenched one ends
        // with the usual wear-off text.
        EXPECT_EQ(out.take(petr), c.heard);
        sustained_spells_clear(w.square->sustained_spells);
    }
}

} // namespace
