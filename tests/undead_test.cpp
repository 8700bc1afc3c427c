// The paladins against the undead: the random exit of a room, holy water
// and silver slivers, turn undead with the flight in terror, exorcism and
// detect necromancy. Every draw is forced.
#include "paladin_spells.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "affects.h"
#include "character.h"
#include "events.h"
#include "fight_damage.h"
#include "magic.h"
#include "mem.h"
#include "mines.h"
#include "movement.h"
#include "necros.h"
#include "paladin.h"
#include "random.h"
#include "riding.h"
#include "script_value.h"
#include "skills.h"
#include "stats.h"
#include "wizard.h"

#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

namespace undead_spells {

constexpr int NOBODY_SAVES = 512;  // percent rolls of 100, every range at its top
// An override of 0 would not force a roll of 0: it lets real draws through, which the random exit
// test relies on. Hence the far negative value.
constexpr int EVERYBODY_SAVES = -512; // percent rolls of 0
constexpr int CAST_LEVEL = 40;

// ---------------------------------------------------------------------------
// The random exit

TEST(RandomExitDirection, ChoosesOnlyAndEveryDirectionOfTheAskedKind)
{
    TinyWorld w;
    const int saved = random_override();
    // Real draws are needed here, since a forced one would give the same direction 300 times. The
    // fixed seed makes them repeatable from run to run.
    random_set_override(0);
    random_seed(12345, 678);
    ROOM_INDEX_DATA* bare = w.add_room(w.city, 3060, "Пустая комната");
    ROOM_INDEX_DATA* full = w.add_room(w.city, 3061, "Перекрёсток");
    for (int door = 0; door < MAX_DIRECTIONS; ++door)
        w.add_exit(full, door, w.square);
    ROOM_INDEX_DATA* some = w.add_room(w.city, 3062, "Коридор");
    w.add_exit(some, 0, w.square);
    w.add_exit(some, 1, w.square);
    w.add_exit(some, 5, w.square);

    // For each real room the present and the missing directions complement each other: exits 0, 1
    // and 5 leave 2, 3 and 4 missing. Where nothing fits, as for a missing exit of the full room
    // or for no room at all, the answer must be -1.
    const struct {
        const char* name;
        ROOM_INDEX_DATA* room;
        bool present;
        std::set<int> expected; // empty: -1
    } cases[] = {
        {"no exits, present", bare, true, {}},
        {"no exits, missing", bare, false, {0, 1, 2, 3, 4, 5}},
        {"every exit, present", full, true, {0, 1, 2, 3, 4, 5}},
        {"every exit, missing", full, false, {}},
        {"three exits, present", some, true, {0, 1, 5}},
        {"three exits, missing", some, false, {2, 3, 4}},
        {"no room", nullptr, true, {}},
    };
    for (const auto& c : cases) {
        std::set<int> seen;
        // Were six directions equally likely, the chance that 300 draws miss one of them would be
        // about 6 * (5/6)^300, or 1e-23, so an absent direction means a wrong choice and not bad
        // luck.
        for (int draw = 0; draw < 300; ++draw)
            seen.insert(random_exit_direction(c.room, c.present));
        // Comparing whole sets fails both on a direction that never came and on one that should
        // not have come, a stray -1 among real directions included.
        EXPECT_EQ(seen, c.expected.empty() ? std::set<int>{-1} : c.expected) << c.name;
    }
    // No fixture puts the override back here. The EXPECT checks above do not leave the function,
    // so this line is reached after a failed one too.
    random_set_override(saved);
}

// ---------------------------------------------------------------------------
// The fixture

// Ivan is a paladin in the square with a ghoul (an undead mobile), a wolf
// and Maria; Morgul the necromancer stands there with his skeleton. The
// square's exits lead north to the temple and east to the market; forced
// ranges pick the last of them, east.
class UndeadSpellsTest : public ::testing::Test {
protected:
    UndeadSpellsTest() : saved_override_(random_override())
    {
        // Forced before the mobiles are made, so that draws during the set-up are fixed as well.
        // The old value is already saved by the initialiser.
        random_set_override(NOBODY_SAVES);
        paladin = w.ivan;
        paladin->act |= ACT_PALADIN;
        paladin->pcdata->facet = FACET_INQUISITOR;
        // Race and intelligence are pinned, so that the caster's figures do not hang on what
        // TinyWorld gave him.
        paladin->race = nullptr;
        paladin->perm_stat[STAT_INT] = 13;
        paladin->mod_stat[STAT_INT] = 0;
        // The last text is a stem followed by its case endings: упыр|ь|я gives "упырь" as the
        // subject and "упыря" in the genitive, the forms that the messages below are compared
        // with.
        MOB_INDEX_DATA* ghoul_proto = w.add_mob_proto(w.city, 3078, "упырь ghoul", "упыр|ь|я|ю|я|ём|е");
        // Set on the prototype before the first mobile is made from it, because later tests make
        // more undead from ghoul->prototype and do not set the flag on them.
        ghoul_proto->form_flags |= FORM_UNDEAD;
        ghoul = w.add_mobile(ghoul_proto, w.square);
        wolf = w.add_mobile(w.wolf_proto, w.square);
        necro = make_necromancer(w, "Morgul", "Моргул||а|у|а|ом|е", 30, w.square);
        skeleton = make_undead_servant(w, necro, 0, "кость", w.square);
        skeleton->form_flags |= FORM_UNDEAD;
        for (CHAR_DATA* ch : {ghoul, wolf, skeleton})
            toughen(ch);
        // Only attached characters can be asked through heard() what they read; the mobiles are
        // judged by their state instead.
        for (CHAR_DATA* ch : {paladin, w.maria, necro})
            out.attach(ch);
        // The victims would fight back; here they only suffer or flee.
        cast_is_silent = true;
    }
    ~UndeadSpellsTest() override
    {
        // The silence flag and the override live outside the fixture and would leak into the next
        // test. This body runs before the members are destroyed, so the world still exists while
        // the servants are removed from it.
        cast_is_silent = false;
        remove_undead_servants();
        random_set_override(saved_override_);
        power_of_elements_forget();
    }

    static void toughen(CHAR_DATA* ch)
    {
        // With 5000 hit points a victim outlives a strike, and with the arrays zeroed two victims
        // of one level take the same damage, so one expected amount serves for both.
        ch->hit = ch->max_hit = 5000;
        std::fill(std::begin(ch->resist), std::end(ch->resist), 0);
        std::fill(std::begin(ch->spell_damage), std::end(ch->spell_damage), 0);
        std::fill(std::begin(ch->armor), std::end(ch->armor), 0);
    }

    // The spell's pre-check and body, cast by Ivan of his own will.
    bool cast(int skill, CHAR_DATA* victim, int level = CAST_LEVEL)
    {
        // A null victim is passed for the spells that work on the whole room. The result matters
        // where the pre-check refuses the cast; the other tests ignore it and look at the effects.
        CastContext context(skill, level, paladin, victim, AFFECT_FROM_SPELL);
        return context.invoke(INVOKE_PRECHECK);
    }

    // What the character read, without colour codes.
    std::string heard(CHAR_DATA* ch)
    {
        // Taking the text also empties the capture, so a second call returns just what was written
        // since. A test that checks one text twice must keep it in a variable.
        std::string text = out.take(ch);
        // Each colour code runs from the escape character to the next 'm': in "\x1b[0mab" the code
        // starts at 0 and ends at 3, so 4 characters go. The search resumes at the same place,
        // which catches a code right behind the erased one. A code without its 'm' takes the rest
        // of the text with it, and the loop ends.
        for (size_t at = text.find('\x1b'); at != std::string::npos; at = text.find('\x1b', at)) {
            const size_t end = text.find('m', at);
            text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
        }
        return text;
    }

    // An undead servant without a master, in the square.
    CHAR_DATA* free_servant(int level)
    {
        CHAR_DATA* servant = make_undead_servant(w, nullptr, 0, "прах", w.square);
        servant->form_flags |= FORM_UNDEAD;
        servant->level = level;
        toughen(servant);
        return servant;
    }

    static bool undead_contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    // Members are destroyed in reverse order, so the output capture goes before the world whose
    // characters it is attached to.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* paladin = nullptr;
    CHAR_DATA* ghoul = nullptr;
    CHAR_DATA* wolf = nullptr;
    CHAR_DATA* necro = nullptr;
    CHAR_DATA* skeleton = nullptr;

private:
    int saved_override_;
};

TEST_F(UndeadSpellsTest, EachRowCastsItsOwnSpell)
{
    const struct {
        int* skill;
        const CastFunctor* object;
    } rows[] = {
        {&gsn_holy_water, &Class_spell_holy_water::object},
        {&gsn_silver_slivers, &Class_spell_silver_slivers::object},
        {&gsn_turn_undead, &Class_spell_turn_undead::object},
        {&gsn_exorcism, &Class_spell_exorcism::object},
        {&gsn_detect_necromancy, &Class_spell_detect_necromancy::object},
    };
    // Addresses are compared, so a skill wired to another spell's object fails even if the two
    // spells would act alike.
    for (const auto& r : rows)
        EXPECT_EQ(&spell_object(*r.skill), r.object) << skill_table[*r.skill].name;
}

// ---------------------------------------------------------------------------
// Holy water and silver slivers

// Only the undead are struck, each with the facet's level and factor. Silver slivers dispel what they hit at their
// level plus up to 31. Ivan is of level 1, so that the damage core takes the
// strikes as they come.
TEST_F(UndeadSpellsTest, HolyWaterAndSilverSliversStrikeOnlyTheUndeadByFacet)
{
    SpellWatch dispel({gsn_dispel_magic});
    paladin->level = 1;
    // Low levels: the damage core adds no resistance of their own.
    CHAR_DATA* wight = w.add_mobile(ghoul->prototype, w.square);
    toughen(wight);
    for (CHAR_DATA* undead : {ghoul, wight})
        undead->level = 5;
    // The cast level is 40. A healer works one level lower with either spell; an exorcist has a
    // factor higher by one, and with the slivers a level higher by one as well.
    const struct {
        const char* name;
        int* skill;
        int facet;
        int level;
        double factor;
        const char* text;
    } cases[] = {
        {"holy water, inquisitor", &gsn_holy_water, FACET_INQUISITOR, 40, 7.49, "брызгаешь святой водой вокруг"},
        {"holy water, exorcist", &gsn_holy_water, FACET_EXORCIST, 40, 8.49, "брызгаешь святой водой вокруг"},
        {"holy water, healer", &gsn_holy_water, FACET_HEALER, 39, 7.49, "брызгаешь святой водой вокруг"},
        {"silver slivers, inquisitor", &gsn_silver_slivers, FACET_INQUISITOR, 40, 5.49, "серебряных осколков"},
        {"silver slivers, exorcist", &gsn_silver_slivers, FACET_EXORCIST, 41, 6.49, "серебряных осколков"},
        {"silver slivers, healer", &gsn_silver_slivers, FACET_HEALER, 39, 5.49, "серебряных осколков"},
    };
    for (const auto& c : cases) {
        paladin->pcdata->facet = c.facet;
        // Full health again and an empty dispel record for each case, because the victims and that
        // watch outlive the loop body. The damage watch is made anew each time.
        for (CHAR_DATA* ch : {ghoul, wight, wolf})
            ch->hit = ch->max_hit;
        dispel.clear();
        DamageWatch watch;
        for (CHAR_DATA* ch : {ghoul, wight, wolf, w.maria, necro, paladin})
            watch.watch(ch);
        cast(*c.skill, nullptr);
        EXPECT_TRUE(undead_contains(heard(paladin), c.text)) << c.name;
        // The draws are forced, so random_spread returns here what it returned inside the spell
        // and the test can repeat the calculation. The ghoul stands for both victims, as the wight
        // has the same level and the same zeroed arrays.
        const int expected = spell_damage(paladin, ghoul, *c.skill, c.level, AFFECT_FROM_SPELL,
                                          random_spread(c.level, c.factor), c.factor);
        for (CHAR_DATA* undead : {ghoul, wight}) {
            // ASSERT and not EXPECT, since the next line reads element 0 and an empty list has
            // none.
            ASSERT_EQ(watch.blows_to(undead).size(), 1u) << c.name;
            EXPECT_EQ(watch.blows_to(undead)[0].amount, expected) << c.name;
        }
        for (CHAR_DATA* mortal : {wolf, w.maria, necro, paladin})
            EXPECT_TRUE(watch.blows_to(mortal).empty()) << c.name;

        if (*c.skill == gsn_silver_slivers) {
            // Two dispels are expected although a third undead, Morgul's skeleton, stands in the
            // same square.
            ASSERT_EQ(dispel.bodies.size(), 2u) << c.name;
            for (const SpellCall& call : dispel.bodies) {
                // The forced draw takes the bonus to its top: an exorcist's slivers of level 41
                // must dispel at 41 + 31 = 72.
                EXPECT_EQ(call.level, c.level + 31) << c.name;
                EXPECT_EQ(call.source, AFFECT_FROM_SECONDARY) << c.name;
            }
        } else {
            EXPECT_TRUE(dispel.bodies.empty()) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Turn undead

// A free undead flees on a roll at most the facet's chance; a servant on a
// roll at least ten times the levels it stands above the caster.
TEST_F(UndeadSpellsTest, TurnUndeadTurnsByFacetAndServantsByLevel)
{
    paladin->level = 30;
    // Level 35 against the caster's 30 is five levels, so this servant turns on rolls from 50 up,
    // whatever the facet.
    CHAR_DATA* dust = free_servant(35);
    // Each facet is tried at its chance and one above it: 75 for the exorcist, 50 for the
    // inquisitor, 40 for the healer. The two rules run in opposite directions, so a low roll can
    // turn the ghoul and leave the servant, as at 40, and a high one can do the reverse, as at 76.
    const struct {
        const char* name;
        int facet;
        int roll;
        bool ghoul_turned;
        bool servant_turned;
    } cases[] = {
        {"exorcist at 75", FACET_EXORCIST, 75, true, true},
        {"exorcist at 76", FACET_EXORCIST, 76, false, true},
        {"healer at 40", FACET_HEALER, 40, true, false},
        {"healer at 41", FACET_HEALER, 41, false, false},
        {"inquisitor at 50", FACET_INQUISITOR, 50, true, true},
        {"inquisitor at 51", FACET_INQUISITOR, 51, false, true},
        {"healer at 50", FACET_HEALER, 50, false, true},
    };
    for (const auto& c : cases) {
        paladin->pcdata->facet = c.facet;
        // A turned victim ends in the market with the affect and a delay. Without this reset the
        // next case would find them there and pass or fail on old state.
        for (CHAR_DATA* ch : {ghoul, dust}) {
            char_to_room(ch, w.square);
            char_remove_affect_types(ch, {gsn_turn_undead});
            ch->wait = 0;
        }
        // The same override also picks the exit. Even a roll of 40 lies beyond the range of exits,
        // so the flight still takes the last one, east to the market.
        random_set_override(c.roll);
        cast(gsn_turn_undead, nullptr);
        // Each check compares with the flag instead of asserting true, so a victim that should
        // stay is also shown to have no affect, delay or fear.
        for (auto [ch, turned] : {std::pair{ghoul, c.ghoul_turned}, std::pair{dust, c.servant_turned}}) {
            EXPECT_EQ(ch->in_room == w.market, turned) << c.name << ": " << ch->name;
            EXPECT_EQ(ch->is_affected(gsn_turn_undead), turned) << c.name << ": " << ch->name;
            EXPECT_EQ(ch->wait >= 36, turned) << c.name << ": " << ch->name;
            EXPECT_EQ((uint64_t(ch->affected_by) & AFF_UNDEAD_FEAR) != 0, turned) << c.name << ": " << ch->name;
        }
    }
}

TEST_F(UndeadSpellsTest, TurnUndeadLeavesMortalsAndPlayersAndTellsTheRoom)
{
    // Maria gets the undead form and is still left alone, which shows that the form is not enough
    // when its bearer is a player.
    w.maria->form_flags |= FORM_UNDEAD;
    // A roll of 1 is within the inquisitor's chance of 50, so whoever stays was not eligible and
    // did not merely have a lucky roll.
    random_set_override(1);
    cast(gsn_turn_undead, nullptr);

    for (CHAR_DATA* ch : {wolf, w.maria, necro}) {
        EXPECT_EQ(ch->in_room, w.square) << ch->name;
        EXPECT_FALSE(ch->is_affected(gsn_turn_undead)) << ch->name;
    }
    EXPECT_EQ(ghoul->in_room, w.market);
    // The exact text also proves that nobody but the ghoul was reported as fleeing.
    EXPECT_EQ(heard(paladin), "Ты призываешь на помощь духов святых.\r\nУпырь сбежал на восток!\r\n");
    const std::string maria = heard(w.maria);
    EXPECT_TRUE(undead_contains(maria, "Вокруг головы Ивана появляется светящийся ореол.\r\n")) << maria;
    EXPECT_TRUE(undead_contains(maria, "Упырь сбежал на восток!\r\n")) << maria;
}

// ---------------------------------------------------------------------------
// Flight in terror

TEST_F(UndeadSpellsTest, TerrorThrowsARiderOutOfTheSaddle)
{
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    link_rider(ghoul, horse);
    // Daze is cleared so that the 48 checked below must come from the fall, and the ghoul rests so
    // that standing afterwards must come from the flight.
    ghoul->daze = 0;
    ghoul->position = POS_RESTING;
    // Called directly, so no chance of the spell is involved. The first text is shown on a flight,
    // with $T as the direction; the second is the fallback when there is no way out.
    flee_in_terror(paladin, ghoul, "$n сбежал$a $T!", "$c-Ti в ужасе отскакивае$yшь|т| от $C-tr!");

    EXPECT_EQ(ghoul->mount, nullptr);
    EXPECT_EQ(horse->rider, nullptr);
    EXPECT_EQ(horse->in_room, w.square);
    EXPECT_GE(ghoul->daze, 48);
    EXPECT_EQ(ghoul->in_room, w.market);
    EXPECT_EQ(ghoul->position, POS_STANDING);
    const std::string maria = heard(w.maria);
    EXPECT_TRUE(undead_contains(maria, "Упырь в ужасе вывалился из седла!\r\n")) << maria;
    EXPECT_TRUE(undead_contains(maria, "Упырь сбежал на восток!\r\n")) << maria;
}

// A room whose exits a fleeing mobile may not take keeps it, and everyone
// reads the fallback.
TEST_F(UndeadSpellsTest, TerrorWithoutAUsableExitShowsTheFallback)
{
    const struct {
        const char* name;
        int64_t door;
        bool exit;
    } cases[] = {
        {"no exit", 0, false},
        {"a closed door", EX_ISDOOR | EX_CLOSED | EX_NOPASS, true},
    };
    for (const auto& c : cases) {
        // The two cases use different numbers, so the second room is a new one and not the first
        // with a door added.
        ROOM_INDEX_DATA* cell = w.add_room(w.city, c.exit ? 3063 : 3064, "Склеп");
        if (c.exit)
            w.add_exit(cell, 2, w.square, c.door);
        // The paladin goes in too, because he has to be in the room to read the fallback.
        for (CHAR_DATA* ch : {paladin, ghoul})
            char_to_room(ch, cell);
        // Throws away what he has read so far, as the text after the flight is compared whole.
        heard(paladin);
        flee_in_terror(paladin, ghoul, "$n сбежал$a $T!", "$c-Ti в ужасе отскакивае$yшь|т| от $C-tr!");
        EXPECT_EQ(ghoul->in_room, cell) << c.name;
        EXPECT_EQ(heard(paladin), "Упырь в ужасе отскакивает от тебя!\r\n") << c.name;
    }
}

// ---------------------------------------------------------------------------
// Exorcism

TEST_F(UndeadSpellsTest, ExorcismRefusesTheCasterHimself)
{
    // The refusal comes from the pre-check, so cast() itself returns false.
    EXPECT_FALSE(cast(gsn_exorcism, paladin));
    EXPECT_EQ(heard(paladin), "Это невозможно.\r\n");
}

// Handler for the DEATH event: its result of 1 stops the death, and its arguments are ignored.
ScriptValue undead_death_prevented(const Vector<ScriptValue>&) { return ScriptValue(1); }

TEST_F(UndeadSpellsTest, ExorcismSavedAgainstShowsTheGlowAndDoesNothing)
{
    // The target is the free ghoul that the same spell destroys in a later test, where nobody
    // saves. The forced save is the one difference.
    random_set_override(EVERYBODY_SAVES);
    cast(gsn_exorcism, ghoul);
    EXPECT_FALSE(is_dead_or_invalid(ghoul));
    EXPECT_EQ(heard(w.maria), "Красноватое свечение возникает вокруг упыря... и гаснет.\r\n");
}

TEST_F(UndeadSpellsTest, ExorcismFreesAServantFromItsMaster)
{
    // Unlike a free undead, a servant survives a failed save and loses just the bond to its
    // master.
    cast(gsn_exorcism, skeleton);
    EXPECT_FALSE(is_dead_or_invalid(skeleton));
    EXPECT_EQ(skeleton->master, nullptr);
    EXPECT_TRUE(undead_contains(heard(w.maria), "Яркое пламя охватывает"));
    EXPECT_TRUE(undead_contains(heard(necro), "Ты больше не чувствуешь разум"));
}

TEST_F(UndeadSpellsTest, ExorcismDestroysAFreeUndeadUnlessItsDeathIsPrevented)
{
    CHAR_DATA* kept = w.add_mobile(ghoul->prototype, w.square);
    toughen(kept);
    // The handler is put on this one mobile and not on the prototype, so the ghoul made from the
    // same prototype has no such protection.
    add_native_event(kept->events, EVENTS_MOBILE, "DEATH", undead_death_prevented);
    cast(gsn_exorcism, ghoul);
    EXPECT_TRUE(is_dead_or_invalid(ghoul));
    cast(gsn_exorcism, kept);
    EXPECT_FALSE(is_dead_or_invalid(kept));
    EXPECT_EQ(kept->in_room, w.square);
}

// A necromancer loses the servants that fail to save, wherever they are;
// when all of them save, the caster is told it failed.
TEST_F(UndeadSpellsTest, ExorcismOfANecromancerFreesHisFailingServants)
{
    // The lich stands in the temple while the spell is cast in the square, which shows that the
    // servants are found by their master and not by the room.
    CHAR_DATA* lich = make_undead_servant(w, necro, 9, "лич", w.temple);
    lich->form_flags |= FORM_UNDEAD;
    toughen(lich);
    // The saving case must come first: once freed, the servants could not show that a save keeps
    // them.
    random_set_override(EVERYBODY_SAVES);
    cast(gsn_exorcism, necro);
    EXPECT_EQ(skeleton->master, necro);
    EXPECT_EQ(lich->master, necro);
    EXPECT_EQ(heard(paladin), "У тебя ничего не получилось.\r\n");

    random_set_override(NOBODY_SAVES);
    cast(gsn_exorcism, necro);
    EXPECT_EQ(skeleton->master, nullptr);
    EXPECT_EQ(lich->master, nullptr);
    EXPECT_EQ(heard(paladin), "Моргул хватается за голову и морщится от боли.\r\n");
}

TEST_F(UndeadSpellsTest, ExorcismOfAMortalDoesNotWork)
{
    // Nobody saves in this fixture by default, so the refusal comes from what the target is and
    // not from a lucky roll.
    for (CHAR_DATA* mortal : {wolf, w.maria}) {
        cast(gsn_exorcism, mortal);
        EXPECT_FALSE(is_dead_or_invalid(mortal));
        EXPECT_EQ(heard(paladin), "Похоже, это не подействует.\r\n") << mortal->name;
    }
}

// ---------------------------------------------------------------------------
// Detect necromancy

TEST_F(UndeadSpellsTest, DetectNecromancyNamesTheRoomsOfNecromancersAndUndead)
{
    // Nothing of the kind in the area.
    for (CHAR_DATA* ch : {ghoul, skeleton, necro})
        char_to_room(ch, w.glade);
    cast(gsn_detect_necromancy, paladin);
    EXPECT_EQ(heard(paladin), "Ты не чувствуешь ни одного признака некромантии поблизости.\r\n");

    // Morgul in the market, a hidden necromancer at the altar, the ghoul in
    // the temple and Morgul's skeleton beside him; the three players may
    // fight one another.
    CHAR_DATA* hidden = make_necromancer(w, "Sauron", "Саурон||а|у|а|ом|е", paladin->level, w.altar);
    // He may be fought and has the caster's level like Morgul, so hiding is what keeps the altar
    // out of the answer.
    hidden->affected_by |= AFF_HIDE;
    out.attach(hidden);
    for (CHAR_DATA* player : {paladin, necro, hidden})
        player->pcdata->pk_status = 1;
    necro->level = paladin->level;
    char_to_room(necro, w.market);
    char_to_room(skeleton, w.market);
    char_to_room(ghoul, w.temple);
    cast(gsn_detect_necromancy, paladin);
    const std::string both = heard(paladin);
    const std::string market = std::string(" ") + w.market->name + "\r\n";
    const std::string temple = std::string(" ") + w.temple->name + "\r\n";
    // The market is named twice, first for Morgul among the necromancers and then for his skeleton
    // among the undead. The altar must not appear, and the order of the rooms counts too.
    EXPECT_EQ(both, "Ты чувствуешь силу некромантии поблизости.\r\n" + market +
                        "Ты чувствуешь неупокоенные души поблизости.\r\n" + temple + market)
        << both;
}

} // namespace undead_spells
