// Black smoke: the move itself with its refusals and the texts on both
// sides, the necromancer going to a servant and calling one, the name the
// transport pre-checks ask for, and the dying group member pulled back.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "affects.h"
#include "db.h"
#include "events.h"
#include "group.h"
#include "magic.h"
#include "mem.h"
#include "necro_spells.h"
#include "necros.h"
#include "random.h"
#include "riding.h"
#include "script_value.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"
#include "tracks.h"
#include "transport.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

namespace {

// Many different refusals share this reply, so the text alone does not tell which check stopped a
// cast. The case tables therefore spoil one condition at a time.
constexpr const char* SMOKE_TEST_FAILED = "У тебя ничего не получилось.\r\n";

bool smoke_has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Hung on a room's EXIT event, the non-zero answer is what makes the move fail in the script
// cases.
ScriptValue smoke_refuse_exit(const Vector<ScriptValue>&)
{
    return ScriptValue(1);
}

// Seeds the generator so that the next raw draws come out as asked.
void smoke_seed_where(const std::function<bool()>& draws)
{
    // Tries the seeds in turn and keeps the first whose draws satisfy the predicate. The
    // multiplication wraps at 32 bits, which spreads neighbouring seeds far apart.
    for (uint32_t seed = 1; seed < 100000; ++seed) {
        random_seed(seed * 2654435761u, seed);
        if (draws()) {
            // The predicate has used up the draws it tested, so the same seed is set again; the
            // code under test then meets those draws from the start.
            random_seed(seed * 2654435761u, seed);
            return;
        }
    }
    // This failure is not fatal: the caller goes on with the generator as the last attempt left
    // it, so later failures in the same test may merely follow from this one.
    ADD_FAILURE() << "no seed gives the draws";
}

// The tiny world with the limbo area (the void room 1, the idle room 2, the
// player corpse). Morbius, a level 50 necromancer, stands in the square
// beside Ivan; his servant Kostey waits in the forest glade beside Maria.
class SmokeTest : public ::testing::Test {
public:
    // The two globals are saved in the initializer list, before the body overwrites them. Members
    // are initialized in the order of declaration, so w is already built when they are read.
    SmokeTest() : saved_override_(random_override()), saved_limbo_(limbo_area)
    {
        random_set_override(0);
        limbo = w.add_limbo();
        void_room = get_room_index(ROOM_VNUM_LIMBO);
        limbo_area = limbo;
        necro = make_necromancer(w, "Morbius", "Морбиус||а|у|а|ом|е", 50, w.square);
        servant = make_undead_servant(w, necro, 0, "Kostey", w.glade);
        // Maria is moved before anyone's output is attached, so the captured text starts empty of
        // this move.
        char_from_room_to(w.maria, w.glade);
        for (CHAR_DATA* ch : {necro, w.ivan, w.maria})
            out.attach(ch);
    }
    // Servants and wars are cleared away and the globals put back while w is still alive, since
    // members are destroyed only after this body.
    ~SmokeTest() override
    {
        remove_undead_servants();
        end_wars();
        limbo_area = saved_limbo_;
        random_set_override(saved_override_);
    }

    // Static, so the lambdas in the case tables, which capture nothing, can call it by its bare
    // name.
    static void char_from_room_to(CHAR_DATA* ch, ROOM_INDEX_DATA* room) { ch->put_in_room(room, true); }

    // A clone of a new template area whose lowest vnum is given, with one
    // room.
    ROOM_INDEX_DATA* smoke_clone_room(int template_vnum)
    {
        // The clone's numbers lie 100000 above the template's: template 70000 covers 70000 to
        // 70099 and its clone 170000 to 170099. The clone's own range therefore says nothing of
        // its origin, which is reached through its source pointer.
        AREA_DATA* source = w.add_area("Template", "Образец", template_vnum, template_vnum + 99);
        AREA_DATA* clone = w.add_area("Clone", "Копия", template_vnum + 100000, template_vnum + 100099);
        clone->flags |= AREA_INSTANCE;
        clone->source = source;
        return w.add_room(clone, clone->min_vnum, "Clone room");
    }

    // The spell's pre-check and body as a cast of the command; the state
    // of the cast after it.
    uint32_t smoke_cast(int skill, const char* text, bool* ran = nullptr)
    {
        // The state is read from the context after the invocation, so it holds what both the
        // pre-check and the body did to the flags. The optional out parameter tells whether the
        // body was reached, which separates a refusal by the pre-check from one inside the spell.
        CastContext cast(skill, 50, necro, text, AFFECT_FROM_SPELL);
        const bool body = cast.invoke(INVOKE_PRECHECK);
        if (ran)
            *ran = body;
        return cast.state;
    }

    TinyWorld w;
    OutputCapture out;
    AREA_DATA* limbo = nullptr;
    ROOM_INDEX_DATA* void_room = nullptr;
    CHAR_DATA* necro = nullptr;
    CHAR_DATA* servant = nullptr;

private:
    int saved_override_;
    AREA_DATA* saved_limbo_;
};

// ---------------------------------------------------------------------------
// The smoke itself

TEST_F(SmokeTest, SmokeCarriesTheCharacterWithTextsOnBothSidesAndAPlayerLooks)
{
    ASSERT_TRUE(smoke_transfer(w.maria, w.square));
    EXPECT_EQ(w.maria->in_room, w.square);
    // Taking the output also empties it, which is why the later comparison in this test can ask
    // for the departure text alone.
    EXPECT_EQ(out.take(w.ivan), "Мария появляется из клубов чёрного дыма.\r\n");
    EXPECT_TRUE(smoke_has(out.take(w.maria), w.square->name)) << "the automatic look";

    ASSERT_TRUE(smoke_transfer(w.maria, w.glade));
    EXPECT_EQ(out.take(w.ivan), "Мария исчезает в клубах чёрного дыма.\r\n");
}

TEST_F(SmokeTest, SmokeLiftsOnlyTheCurseThatCameFromNowhere)
{
    // Two curses that set the same affect bit: one of type 0, the other typed as the curse spell.
    // Only the first may be lifted, so the type and not the bit has to decide.
    w.maria->affected.add_group(JOIN_SUM, 0, 0, -1, 10, {{APPLY_AFFECT_BITS, int64_t(AFF_CURSE)}});
    w.maria->affected.add_group(JOIN_SUM, gsn_curse, AFFECT_FROM_SPELL, 100, 10,
                                {{APPLY_AFFECT_BITS, int64_t(AFF_CURSE)}});
    w.maria->recalc();
    ASSERT_TRUE(smoke_transfer(w.maria, w.square));
    // Fatal, because the next line indexes the list. The bit itself stays set below, as the
    // remaining curse still provides it.
    ASSERT_EQ(w.maria->affected.size(), 1u);
    EXPECT_EQ(w.maria->affected[0].type, gsn_curse);
    EXPECT_TRUE(w.maria->affected_by & AFF_CURSE);

    w.maria->remove_affect_type(gsn_curse);
    w.maria->affected.add_group(JOIN_SUM, 0, 0, -1, 10, {{APPLY_AFFECT_BITS, int64_t(AFF_CURSE)}});
    w.maria->recalc();
    // Now the untyped curse is the only one. The test makes no recalculation after the move, so
    // the transfer itself must also bring the affect bits up to date.
    ASSERT_TRUE(smoke_transfer(w.maria, w.glade));
    EXPECT_TRUE(w.maria->affected.is_empty());
    EXPECT_FALSE(w.maria->affected_by & AFF_CURSE);
}

TEST_F(SmokeTest, SmokeLeavesNoBarredRoomAndNoForeignClone)
{
    // A row either puts flags on the glade or names the template vnum of a clone to start from.
    // The clone rows show that the origin of the clone decides: 70000 holds Maria back, while
    // 600000 and 90900 let her go.
    struct Case {
        const char* what;
        int64_t flags;
        int clone_of; // 0: the glade itself
        bool moves;
    };
    const Case cases[] = {
        {"imp only", ROOM_IMP_ONLY, 0, false},
        {"gods only", ROOM_GODS_ONLY, 0, false},
        {"heroes only", ROOM_HEROES_ONLY, 0, false},
        {"prison", ROOM_PRISON, 0, false},
        {"labyrinth", ROOM_LABYRINTH, 0, false},
        {"a clone of another area", 0, 70000, false},
        {"a clone of the duel arena", 0, 600000, true},
        {"a clone of the battle arena", 0, 90900, true},
        {"safe rooms let smoke out", ROOM_SAFE, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ROOM_INDEX_DATA* from = c.clone_of ? smoke_clone_room(c.clone_of) : w.glade;
        from->room_flags |= c.flags;
        char_from_room_to(w.maria, from);
        // Drops what Ivan saw while Maria was being put back for this row, so that the check below
        // sees the smoke text alone.
        out.take(w.ivan);
        EXPECT_EQ(smoke_transfer(w.maria, w.square), c.moves);
        EXPECT_EQ(w.maria->in_room, c.moves ? w.square : from);
        EXPECT_EQ(out.take(w.ivan).empty(), !c.moves);
        // The glade is used by many rows, so a flag left on it would bar the smoke in the rows
        // after it.
        from->room_flags &= ~c.flags;
    }
}

// ---------------------------------------------------------------------------
// The name the transport pre-checks ask for

TEST_F(SmokeTest, TheTransportPreChecksWantANameAndHoldLearningBack)
{
    struct Case {
        const char* what;
        // Summon and gate checks have the same signature, so one table drives both. They differ
        // here only in the question they ask when the name is empty or blank.
        bool (*precheck)(CHAR_DATA*, int, CastContext&);
        const char* text;
        bool passes;
        const char* told;
    };
    const Case cases[] = {
        {"summon without a name", summon_precheck, "", false, "Кого ты хочешь призвать?\r\n"},
        {"summon with blanks only", summon_precheck, "  ", false, "Кого ты хочешь призвать?\r\n"},
        {"gate without a name", gate_precheck, "", false, "К кому ты хочешь перенестись?\r\n"},
        {"summon with a name", summon_precheck, "Kostey", true, ""},
        {"gate with a name", gate_precheck, "Kostey", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CastContext cast(gsn_convoke, 50, necro, c.text, AFFECT_FROM_SPELL);
        EXPECT_EQ(c.precheck(necro, AFFECT_FROM_SPELL, cast), c.passes);
        // A check that passes sets the flag and a refused one leaves it clear. Complete casts that
        // succeed, as in the appearance and convoke tests, end with it clear again, so learning is
        // held back only until the spell has worked.
        EXPECT_EQ((cast.state & CAST_STATE_NO_LEARNING) != 0, c.passes);
        EXPECT_EQ(out.take(necro), c.told);
    }
    // A silent cast is not told.
    CastContext cast(gsn_convoke, 50, necro, "", AFFECT_FROM_SECONDARY);
    // The same missing name is refused as before, but with the secondary source the question to
    // the caster is left out.
    EXPECT_FALSE(summon_precheck(necro, AFFECT_FROM_SECONDARY, cast));
    EXPECT_EQ(out.take(necro), "");
}

TEST_F(SmokeTest, TheSmokeSpellsNameTheirArguments)
{
    EXPECT_STREQ(Class_spell_appearance::object.argument_hint(), "<истинное имя>");
    EXPECT_STREQ(Class_spell_convoke::object.argument_hint(), "<истинное имя>");
    EXPECT_STREQ(Class_spell_resurrect::object.argument_hint(), "<игрок твоей группы>");
}

// ---------------------------------------------------------------------------
// Appearance

TEST_F(SmokeTest, AppearanceTakesTheNecromancerToAnyServantAndLetsHimLearn)
{
    // Another necromancer's servant will do.
    CHAR_DATA* other = make_undead_servant(w, w.ivan, 1, "Mrak", w.thicket);
    bool ran = false;
    const uint32_t state = smoke_cast(gsn_appearance, "Mrak", &ran);
    EXPECT_TRUE(ran);
    EXPECT_EQ(necro->in_room, w.thicket);
    EXPECT_EQ(state & CAST_STATE_NO_LEARNING, 0u);
    // Ivan stayed in the square, so he sees only the departure; the arrival is checked with the
    // second jump, which ends beside Maria.
    EXPECT_EQ(out.take(w.ivan), "Морбиус исчезает в клубах чёрного дыма.\r\n");
    EXPECT_EQ(other->in_room, w.thicket);

    smoke_cast(gsn_appearance, "Kostey");
    EXPECT_EQ(necro->in_room, w.glade);
    EXPECT_EQ(out.take(w.maria), "Морбиус появляется из клубов чёрного дыма.\r\n");
}

TEST_F(SmokeTest, AppearanceRefusesInItsOrder)
{
    struct Case {
        const char* what;
        // The setup gets the fixture as an argument and spoils one condition of a cast that would
        // otherwise succeed. The loop undoes the damage afterwards, which is why the rows can
        // share one world.
        std::function<void(SmokeTest&)> setup;
        const char* told;
    };
    // The script case comes last: its handler stays with the square.
    const Case cases[] = {
        {"a war forbids it",
         [](SmokeTest& t) { enlist_in_war({t.necro}, ~int64_t(0x2)); },
         "Правилами турнира запрещено использовать 'appearance'.\r\n"},
        {"no servant of the name", [](SmokeTest& t) { t.servant->undead->name = "Other"; }, SMOKE_TEST_FAILED},
        {"a cursed caster", [](SmokeTest& t) { t.necro->affected_by |= AFF_CURSE; }, SMOKE_TEST_FAILED},
        {"a cursed mount",
         [](SmokeTest& t) {
             // Only the horse is cursed. The caster himself stays free of the curse, so the
             // refusal has to come from a look at the mount.
             CHAR_DATA* horse = t.w.add_mobile(t.w.horse_proto, t.w.square);
             horse->affected_by |= AFF_CURSE;
             link_rider(t.necro, horse);
         },
         SMOKE_TEST_FAILED},
        {"a damned caster", [](SmokeTest& t) { t.necro->pcdata->damn(); }, SMOKE_TEST_FAILED},
        {"the servant in an arena clone",
         [](SmokeTest& t) { char_from_room_to(t.servant, t.smoke_clone_room(600000)); }, SMOKE_TEST_FAILED},
        {"the caster in an arena clone",
         [](SmokeTest& t) { char_from_room_to(t.necro, t.smoke_clone_room(90900)); }, SMOKE_TEST_FAILED},
        {"the servant's room safe", [](SmokeTest& t) { t.w.glade->room_flags |= ROOM_SAFE; }, SMOKE_TEST_FAILED},
        {"the servant's room closed to transport",
         [](SmokeTest& t) { t.w.glade->room_flags |= ROOM_NO_TRANSPORT; }, SMOKE_TEST_FAILED},
        {"the servant's room private", [](SmokeTest& t) { t.w.glade->room_flags |= ROOM_PRIVATE; },
         SMOKE_TEST_FAILED},
        {"the caster's room without recall", [](SmokeTest& t) { t.w.square->room_flags |= ROOM_NO_RECALL; },
         SMOKE_TEST_FAILED},
        {"the caster's room behind gray walls", [](SmokeTest& t) { t.w.square->room_flags |= ROOM_GRAY_WALL; },
         SMOKE_TEST_FAILED},
        {"a script keeps the caster",
         [](SmokeTest& t) { add_native_event(t.w.square->events, EVENTS_ROOM, "EXIT", smoke_refuse_exit); },
         SMOKE_TEST_FAILED},
    };
    const int64_t square_flags = w.square->room_flags;
    const int64_t glade_flags = w.glade->room_flags;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup(*this);
        // Read after the setup, since one row moves the caster into a clone; the cast must leave
        // him wherever the row had put him.
        ROOM_INDEX_DATA* start = necro->in_room;
        const uint32_t state = smoke_cast(gsn_appearance, "Kostey");
        EXPECT_EQ(necro->in_room, start);
        // A failed cast has to keep the flag, so that the necromancer learns nothing from it.
        EXPECT_NE(state & CAST_STATE_NO_LEARNING, 0u);
        EXPECT_EQ(out.take(necro), c.told);

        // Everything a row may have touched is reset, whichever row it was, so a new row needs a
        // matching reset here if it changes anything else. The script handler is the one thing
        // left in place.
        end_wars();
        servant->undead->name = "Kostey";
        necro->affected_by &= ~AFF_CURSE;
        if (necro->mount)
            unlink_rider(necro, false);
        necro->pcdata->undamn();
        char_from_room_to(necro, w.square);
        char_from_room_to(servant, w.glade);
        w.square->room_flags = square_flags;
        w.glade->room_flags = glade_flags;
    }
}

// ---------------------------------------------------------------------------
// Convoke

TEST_F(SmokeTest, ConvokeCallsTheOwnServantAndClearsTheMarksHere)
{
    leave_track(w.ivan, -1);
    // Fatal, because the track is dereferenced right after. The hunted mark is set by hand so that
    // its absence after the cast is the work of convoke.
    ASSERT_TRUE(w.square->track);
    w.square->track->entries[0].smell |= TRACK_HUNTED;

    bool ran = false;
    const uint32_t state = smoke_cast(gsn_convoke, "Kostey", &ran);
    EXPECT_TRUE(ran);
    EXPECT_EQ(servant->in_room, w.square);
    EXPECT_EQ(necro->in_room, w.square);
    EXPECT_EQ(state & CAST_STATE_NO_LEARNING, 0u);
    EXPECT_FALSE(w.square->track->entries[0].smell & TRACK_HUNTED);
    // Onlookers read the servant's visible description, the wolf's corpse, while the spell found
    // it by the name "Kostey". Each text is compared whole, so nobody may be told anything more.
    EXPECT_EQ(out.take(w.maria), "Труп волка исчезает в клубах чёрного дыма.\r\n");
    EXPECT_EQ(out.take(w.ivan), "Труп волка появляется из клубов чёрного дыма.\r\n");
    EXPECT_EQ(out.take(necro), "Труп волка появляется из клубов чёрного дыма.\r\n");
}

TEST_F(SmokeTest, ConvokeRefusesInItsOrder)
{
    struct Case {
        const char* what;
        std::function<void(SmokeTest&)> setup;
        // The argument is part of the row here, since the first two rows fail by the name itself:
        // an empty one stops at the pre-check, an unknown one inside the spell.
        const char* text;
        const char* told;
    };
    // The script case comes last: its handler stays with the glade.
    const Case cases[] = {
        {"no name", [](SmokeTest&) {}, "", "Кого ты хочешь призвать?\r\n"},
        {"no servant of the name", [](SmokeTest&) {}, "Other", SMOKE_TEST_FAILED},
        {"another's servant",
         [](SmokeTest& t) {
             // The servant leaves the group before its master is changed, so that it is not still
             // counted with the necromancer's followers.
             group_forget(t.servant);
             t.servant->master = t.w.ivan;
         },
         "Kostey", SMOKE_TEST_FAILED},
        {"a servant already here", [](SmokeTest& t) { char_from_room_to(t.servant, t.w.square); }, "Kostey",
         SMOKE_TEST_FAILED},
        {"a servant in the void", [](SmokeTest& t) { char_from_room_to(t.servant, t.void_room); }, "Kostey",
         SMOKE_TEST_FAILED},
        {"the caster's room closed to convoking",
         [](SmokeTest& t) { t.w.square->room_flags |= ROOM_NO_CONVOKE; }, "Kostey", SMOKE_TEST_FAILED},
        {"the caster's room for players only", [](SmokeTest& t) { t.w.square->room_flags |= ROOM_PC_ONLY; },
         "Kostey", SMOKE_TEST_FAILED},
        {"the caster in a clone of another area",
         [](SmokeTest& t) { char_from_room_to(t.necro, t.smoke_clone_room(70000)); }, "Kostey",
         SMOKE_TEST_FAILED},
        {"the servant's room lets no smoke out", [](SmokeTest& t) { t.w.glade->room_flags |= ROOM_PRISON; },
         "Kostey", SMOKE_TEST_FAILED},
        {"a script keeps the servant",
         [](SmokeTest& t) { add_native_event(t.w.glade->events, EVENTS_ROOM, "EXIT", smoke_refuse_exit); },
         "Kostey", SMOKE_TEST_FAILED},
    };
    const int64_t square_flags = w.square->room_flags;
    const int64_t glade_flags = w.glade->room_flags;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup(*this);
        ROOM_INDEX_DATA* where = servant->in_room;
        bool ran = false;
        const uint32_t state = smoke_cast(gsn_convoke, c.text, &ran);
        // For the servant already in the square this holds even if the smoke carried it in place,
        // so in that row it is the failure text that shows the refusal.
        EXPECT_EQ(servant->in_room, where);
        // The row without a name never reaches the body, and a refusing pre-check does not set the
        // flag, so there is nothing to ask of it there.
        if (ran) {
            EXPECT_NE(state & CAST_STATE_NO_LEARNING, 0u);
        }
        EXPECT_EQ(out.take(necro), c.told);

        // Only the row with the foreign master needs this. The condition keeps the servant from
        // being added to the group a second time in the others.
        if (servant->master != necro) {
            servant->master = necro;
            group_add_member(necro, servant);
        }
        char_from_room_to(necro, w.square);
        char_from_room_to(servant, w.glade);
        w.square->room_flags = square_flags;
        w.glade->room_flags = glade_flags;
    }
}

// ---------------------------------------------------------------------------
// Resurrect

// Maria, badly hurt in the glade, is in Morbius's group; Morbius takes part
// in player killing.
class ResurrectTest : public SmokeTest {
public:
    ResurrectTest()
    {
        group_add_member(necro, w.maria);
        necro->pcdata->pk_status = 1;
        // Mana and movement start well above zero, so that the zeros after a success and the
        // untouched 900 after a refusal both mean something.
        necro->mana = 900;
        necro->move = 300;
        w.maria->max_hit = 100;
        // Exactly a fifth of the maximum, the highest value that still counts as dying: 20 of 100
        // is taken, and the refusal table shows that 21 is not.
        w.maria->hit = 20;
    }

    // Resurrect cast at Maria; the first random bits drawn are as given.
    void resurrect_with_bits(unsigned first, unsigned second = 1)
    {
        // The seeding comes directly before the cast, because the chosen bits must be the first
        // ones the spell draws. A new random draw placed earlier in the cast would shift them and
        // change the outcome of these tests.
        smoke_seed_where([=] { return random_bits(1) == first && random_bits(1) == second; });
        smoke_cast(gsn_resurrect, "Maria");
    }
};

TEST_F(ResurrectTest, TheDyingMemberDiesAtTheNecromancersSide)
{
    resurrect_with_bits(1);
    EXPECT_EQ(w.maria->in_room, w.square);
    // The price of a success is all the mana and movement the caster has, not a fixed sum: 900 and
    // 300 both go to 0.
    EXPECT_EQ(necro->mana, 0);
    EXPECT_EQ(necro->move, 0);
    EXPECT_FALSE(w.maria->has_adrenaline());

    // Taken once into a string and then searched, since a second take would find the output
    // already emptied. Parts are looked for because the death adds text of its own.
    const std::string maria = out.take(w.maria);
    EXPECT_TRUE(smoke_has(maria, "Тьма накрывает тебя с головой.\r\n")) << maria;
    EXPECT_TRUE(smoke_has(maria, "Ты умерла.")) << maria;
    const std::string here = out.take(w.ivan);
    EXPECT_TRUE(smoke_has(here, "Перед тобой появляется клубок тьмы. Из него с предсмертным стоном падает Мария.\r\n"))
        << here;

    bool corpse_here = false;
    // Walks the objects lying in the square for a player's corpse. The prototype is tested first
    // because an object may have none.
    for (OBJ_DATA* obj = w.square->contents; obj; obj = obj->next_content)
        corpse_here = corpse_here || (obj->prototype && obj->prototype->vnum == OBJ_VNUM_CORPSE_PC);
    EXPECT_TRUE(corpse_here);
}

TEST_F(ResurrectTest, TheFigureWithTheScytheIsSeenWhereTheMemberLay)
{
    // Somebody has to stay in the glade to see the scene there. The whole text is compared, so the
    // ordinary smoke message must not appear beside it.
    CHAR_DATA* witness = w.add_player("Witness", "Свидетель||я|ю|я|ем|е", SEX_MALE, 10, w.glade);
    out.attach(witness);
    resurrect_with_bits(1);
    EXPECT_EQ(out.take(witness),
              "Высокая фигура с косой появляется за спиной Марии. Она распахивает свой чёрный плащ, словно огромные "
              "крылья и окутывает ими Марию. И бесследно исчезает.\r\n");
}

TEST_F(ResurrectTest, NobodyIsTakenUnlessEveryConditionHolds)
{
    struct Case {
        const char* what;
        std::function<void(ResurrectTest&)> setup;
        const char* text;
        // The bits are fixed per row so that a refusal cannot be put down to bad luck: apart from
        // the rows about chance, both bits are favourable and the spoiled condition alone must
        // stop the spell.
        unsigned first_bit;
        unsigned second_bit;
    };
    const Case cases[] = {
        {"a player not in the group", [](ResurrectTest& t) { group_forget(t.w.maria); }, "Maria", 1, 1},
        {"the caster himself", [](ResurrectTest&) {}, "Morbius", 1, 1},
        {"nobody of the name online", [](ResurrectTest&) {}, "Nobody", 1, 1},
        {"hit points above a fifth", [](ResurrectTest& t) { t.w.maria->hit = 21; }, "Maria", 1, 1},
        {"a safe room", [](ResurrectTest& t) { t.w.glade->room_flags |= ROOM_SAFE; }, "Maria", 1, 1},
        {"a prison", [](ResurrectTest& t) { t.w.glade->room_flags |= ROOM_PRISON; }, "Maria", 1, 1},
        {"gray walls and the second bit failing", [](ResurrectTest& t) { t.w.glade->room_flags |= ROOM_GRAY_WALL; },
         "Maria", 1, 0},
        {"a caster outside player killing", [](ResurrectTest& t) { t.necro->pcdata->pk_status = 0; }, "Maria", 1,
         1},
        {"the random bit failing", [](ResurrectTest&) {}, "Maria", 0, 1},
        {"a member in a clone", [](ResurrectTest& t) { char_from_room_to(t.w.maria, t.smoke_clone_room(600000)); },
         "Maria", 1, 1},
    };
    const int64_t glade_flags = w.glade->room_flags;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup(*this);
        // Room and hit points are noted after the setup, as some rows change them; the cast itself
        // must change neither.
        ROOM_INDEX_DATA* where = w.maria->in_room;
        const int hit = w.maria->hit;
        smoke_seed_where([&] { return random_bits(1) == c.first_bit && random_bits(1) == c.second_bit; });
        smoke_cast(gsn_resurrect, c.text);
        EXPECT_EQ(w.maria->in_room, where);
        EXPECT_EQ(w.maria->hit, hit);
        // A refusal costs none of the mana that a success would drain, and Maria is not told that
        // anything was tried.
        EXPECT_EQ(necro->mana, 900);
        EXPECT_EQ(out.take(necro), SMOKE_TEST_FAILED);
        EXPECT_EQ(out.take(w.maria), "");

        // One row takes Maria out of the group. She is added back only if she is missing, so the
        // other rows do not enter her twice.
        if (!in_same_group(necro, w.maria))
            group_add_member(necro, w.maria);
        necro->pcdata->pk_status = 1;
        w.maria->hit = 20;
        char_from_room_to(w.maria, w.glade);
        w.glade->room_flags = glade_flags;
    }
}

TEST_F(ResurrectTest, GrayWallsLetTheMemberGoWhenTheSecondBitHolds)
{
    w.glade->room_flags |= ROOM_GRAY_WALL;
    // The same gray walls as in the refusal table, where the bits were 1 and 0. With 1 and 1 Maria
    // is carried off, so the second bit is what decides behind such walls.
    resurrect_with_bits(1, 1);
    EXPECT_EQ(w.maria->in_room, w.square);
}

} // namespace
