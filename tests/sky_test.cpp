// A lycanthrope's shell, its search of the area from the air behind flight
// and recon, its venom glands and its pack.
#include "forms_powers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "affects.h"
#include "fight_blows.h"
#include "forms.h"
#include "group.h"
#include "handlers.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "weather.h"

#include "support/form_prototypes.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace sky_test {

// Form numbers, handed to the FormPrototypes calls that look up a prototype, set its race or put
// Ivan in its body.
constexpr int EAGLE = 25;
constexpr int HORNET = 26;
constexpr int OWL = 30;
constexpr int TURTLE = 39;
constexpr int VIPER = 41;
constexpr int WOLF = 42;

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Learning and following add their own lines; the last line is the answer.
bool ends_with(const std::string& text, const std::string& tail)
{
    // The size check comes first because the sizes are unsigned: with a tail longer than the text
    // the subtraction would wrap, and compare would throw out_of_range.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Ivan, a level 50 lycanthrope who has mastered every form, stands in the
// glade of the forest with Maria; the forest has a sky of its own. Every
// roll gives what the test pins (1 unless it says).
class SkyScene {
public:
    // The override in force is saved before the body pins its own, so the destructor can put it
    // back and a scene leaves later tests their rolls.
    SkyScene() : saved_override_(random_override())
    {
        ivan->level = 50;
        ivan->act |= ACT_LYCANTHROPE;
        // form_skill is a pointer to the skill's number, so the learned slot is looked up when the
        // scene is built.
        for (const TRANSMUTTER_FORM& form : transmutter_forms)
            ivan->pcdata->learned[*form.form_skill] = 100;
        // The shell, flight and the venom bite are set by name, apart from the skills of the forms
        // themselves.
        for (int sn : {gsn_shell, gsn_flight, gsn_venom_bite})
            ivan->pcdata->learned[sn] = 100;
        // A stem followed by its case endings. The messages are built from them: "черепах" with
        // "а" gives "Черепаха" as the one who hides, with "и" the "черепахи" whose shell is hit.
        forms.proto(TURTLE)->set_short_descr("черепах|а|и|е|у|ой|е");
        forms.proto(EAGLE)->set_short_descr("ор|ёл|ла|лу|ла|лом|ле");
        char_to_room(ivan, w.glade);
        char_to_room(w.maria, w.glade);
        w.forest->climate = sky; // the area deletes it
        sky->sunlight = SUN_LIGHT;
        sky->sky = 1;
        out.attach(ivan);
        out.attach(w.maria);
        // Roll 1 is the scene's default. Tests that care about a threshold pin their own value
        // afterwards, and it stays until the next pin.
        random_set_override(1);
    }
    // Virtual because PackScene overrides it to restore one more global. The body runs before the
    // members are destroyed, so the world is still whole here.
    virtual ~SkyScene() { random_set_override(saved_override_); }
    // A copy would point at the first scene's Ivan and sky and would restore the roll override a
    // second time, so copying is ruled out.
    SkyScene(const SkyScene&) = delete;
    SkyScene& operator=(const SkyScene&) = delete;

    // The flying bit is added after the form is put on. Passing false adds nothing, but this
    // function does not clear a bit that is already set.
    void in_form(int vnum, bool flying = false)
    {
        forms.put_in_form(ivan, vnum);
        if (flying)
            ivan->affected_by |= int64_t(AFF_FLYING);
    }
    // Handlers take a writable char*, so the literal is copied into a local string first. The
    // buffer lives just as long as the call.
    bool run(bool (*handler)(CHAR_DATA*, char*), const char* argument)
    {
        std::string line = argument;
        return handler(ivan, line.data());
    }

    // Members are built in this order and destroyed in reverse. The forms and Ivan come from w, so
    // w must stay first; it is then also the last to go.
    TinyWorld w;
    FormPrototypes forms{w};
    CHAR_DATA* ivan = w.ivan;
    // Allocated here, but the constructor hands it to the forest, so the scene must not delete it.
    CLIMATE_DATA* sky = new CLIMATE_DATA;
    OutputCapture out;

private:
    int saved_override_;
};

// The scene is kept apart from the gtest fixture so that a plain TEST can also build scenes as
// local objects, a fresh one for each case of a table.
class SkyTest : public ::testing::Test, public SkyScene {};

// ---------------------------------------------------------------------------
// The shell

TEST_F(SkyTest, ShellAlwaysTogglesAndTheRollOnlyDecidesTheWait)
{
    in_form(TURTLE);
    // Checks that the turtle's body gives the full learned value, so that the 60 set next is the
    // exact threshold for the rolls below.
    ASSERT_EQ(get_skill(ivan, gsn_shell), 100);
    ivan->pcdata->learned[gsn_shell] = 60;

    // A roll equal to the skill still succeeds: 60 against 60 costs a wait of 4, while the 100
    // rolled later fails and costs 24.
    random_set_override(60);
    run(do_shell, "");
    EXPECT_TRUE(ivan->comm & COMM_SHELL);
    EXPECT_EQ(ivan->wait, 4);
    // rfind with position 0 is a prefix test: the message must come first, but lines about
    // learning may follow it. Maria learns nothing, so her text is compared whole.
    EXPECT_EQ(out.take(ivan).rfind("Ты прячешься в панцирь.\r\n", 0), 0u);
    EXPECT_EQ(out.take(w.maria), "Черепаха прячется в панцирь.\r\n");

    // Cleared so that the next value is the second command's own wait and not a sum or a leftover.
    ivan->wait = 0;
    random_set_override(100);
    run(do_shell, "");
    EXPECT_FALSE(ivan->comm & COMM_SHELL) << "a failed roll still gets out";
    EXPECT_EQ(ivan->wait, 24);
    EXPECT_EQ(out.take(ivan).rfind("Ты вылезаешь из панциря.\r\n", 0), 0u);
    EXPECT_EQ(out.take(w.maria), "Черепаха вылезает из панциря.\r\n");

    // The shell is already off here, so the check shows that the refusal does not switch it on,
    // and the zero wait that a refusal costs nothing.
    ivan->wait = 0;
    in_form(WOLF);
    run(do_shell, "");
    EXPECT_FALSE(ivan->comm & COMM_SHELL);
    EXPECT_EQ(ivan->wait, 0);
    EXPECT_EQ(out.take(ivan), "Ты так не умеешь.\r\n");
}

// Each case is tried on both sides of its threshold. With chance 60, a roll of 60 gets through and
// 59 is absorbed; with 101 even a roll of 100 is absorbed.
TEST_F(SkyTest, ShellAbsorbsByTheKindOfAttackInItsOrder)
{
    const int magic_missile = skill_number("magic missile");
    // The spell cases below mean nothing unless this skill really carries the spell flag, so the
    // test stops here if it does not.
    ASSERT_NE(skill_table[magic_missile].flags & SKILL_SPELL, 0u);
    constexpr int WEAPON_BLOW = 1000 + 3;
    struct Case {
        const char* what;
        int sn;
        bool vorpal;
        int forced;
        int chance; // the first roll the shell lets through
    };
    // The rows pin the precedence. A vorpal blow wins over the kind of skill (bow drops from 101
    // to 60), kick keeps its 101 inside a special attack, and a special attack wins over the
    // weapon blow (75, not 85). The spell and other skill rows come into play when none of these
    // apply.
    const Case cases[] = {
        {"a vorpal arrow is a vorpal blow first", gsn_bow, true, 0, 60},
        {"a vorpal spell as well", magic_missile, true, 0, 60},
        {"kick", gsn_kick, false, 0, 101},
        {"backstab", gsn_backstab, false, 0, 101},
        {"throwing", gsn_throwing, false, 0, 101},
        {"bow", gsn_bow, false, 0, 101},
        {"kick in a special attack stays kick", gsn_kick, false, 1, 101},
        {"a special attack's weapon blow", WEAPON_BLOW, false, 1, 75},
        {"a special attack's skill", gsn_bash, false, 1, 75},
        {"a missing special attack changes nothing", WEAPON_BLOW, false, -1, 85},
        {"a weapon blow", WEAPON_BLOW, false, 0, 85},
        {"a plain blow without a number", -1, false, 0, 85},
        {"a spell", magic_missile, false, 0, 30},
        {"another skill", gsn_bash, false, 0, 70},
    };
    in_form(TURTLE);
    ivan->comm |= COMM_SHELL;
    CHAR_DATA* attacker = w.maria;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer depends on these two globals as well as on sn: the same weapon blow gets
        // through from 75 with forced 1, but from 85 with 0 or -1. Both are therefore set for each
        // case.
        ScopedValue<bool> vorpal(vorpal_mode, c.vorpal);
        ScopedValue<int> forced(forced_outcome, c.forced);
        // A chance of 101 lies beyond the highest roll, so there is no roll that gets through to
        // try.
        if (c.chance <= 100) {
            random_set_override(c.chance);
            EXPECT_FALSE(shell_absorbs(attacker, ivan, c.sn));
        }
        random_set_override(c.chance - 1);
        EXPECT_TRUE(shell_absorbs(attacker, ivan, c.sn));
        // The top roll separates the two groups once more: it is absorbed just for the attacks
        // with chance 101.
        random_set_override(100);
        EXPECT_EQ(shell_absorbs(attacker, ivan, c.sn), c.chance > 100);
    }
    out.take(ivan);
    out.take(attacker);

    // A kick at roll 1 is absorbed inside the shell whatever the roll, so a false here can come
    // from nothing but the cleared flag.
    ivan->comm &= ~COMM_SHELL;
    random_set_override(1);
    EXPECT_FALSE(shell_absorbs(attacker, ivan, gsn_kick)) << "out of the shell";
}

TEST_F(SkyTest, ShellTellsSpellsApartFromBlows)
{
    in_form(TURTLE);
    ivan->comm |= COMM_SHELL;
    // A bystander is needed for the third wording: the attacker, the owner of the shell and an
    // onlooker each read a different line.
    CHAR_DATA* petr = w.add_player("Petr", "Пётр||а|у|а|ом|е", SEX_MALE, 10, w.glade);
    out.attach(petr);

    // The scene's roll of 1 is below the spell's 30, so the spell is absorbed and its message can
    // be compared.
    EXPECT_TRUE(shell_absorbs(w.maria, ivan, skill_number("magic missile")));
    EXPECT_EQ(out.take(w.maria), "Твоё заклинание попадает по панцирю черепахи.\r\n");
    EXPECT_EQ(out.take(ivan), "Заклинание Марии попадает тебе по панцирю.\r\n");
    EXPECT_EQ(out.take(petr), "Заклинание Марии попадает по панцирю черепахи.\r\n");

    EXPECT_TRUE(shell_absorbs(w.maria, ivan, gsn_kick));
    EXPECT_EQ(out.take(w.maria), "Ты попадаешь по панцирю черепахи.\r\n");
    EXPECT_EQ(out.take(ivan), "Мария попадает тебе по панцирю.\r\n");
    EXPECT_EQ(out.take(petr), "Мария попадает по панцирю черепахи.\r\n");
}

// ---------------------------------------------------------------------------
// Flight and recon

// The forest beyond the glade: the thicket, then a grey cliff, a den and a
// safe hollow, all outdoors.
class AirScene : public SkyScene {
public:
    AirScene()
    {
        // The order of these rooms matters to the search tests, where the cliff counts as an
        // earlier place than the den.
        cliff = w.add_room(w.forest, 5002, "Серый утёс");
        den = w.add_room(w.forest, 5003, "Логово");
        hollow = w.add_room(w.forest, 5004, "Тихая лощина");
        for (ROOM_INDEX_DATA* room : {cliff, den, hollow})
            room->sector = SECT_FOREST;
        hollow->room_flags |= ROOM_SAFE;
        // The stone, the wolf and the cliff's name all answer to "серый", so one description fits
        // a thing, a creature and a place, and the search's own preference decides which is found.
        stone_proto = w.add_obj_proto(w.forest, 5010, 13, "серый камень stone", "сер|ый|ого|ому|ый|ым|ом камень");
        grey_proto = w.add_mob_proto(w.forest, 5011, "серый волк grey", "сер|ый|ого|ому|ого|ым|ом волк||а|у|а|ом|е");
        grey_proto->level = 5;
    }

    ROOM_INDEX_DATA* cliff = nullptr;
    ROOM_INDEX_DATA* den = nullptr;
    ROOM_INDEX_DATA* hollow = nullptr;
    OBJ_INDEX_DATA* stone_proto = nullptr;
    MOB_INDEX_DATA* grey_proto = nullptr;
};

class AirTest : public ::testing::Test, public AirScene {};

// Each row breaks one condition and expects that condition's own message from both commands. The
// first seven stop Ivan on the ground, with no wait; the last three come after the take-off, which
// costs a wait even though nothing is found.
TEST_F(AirTest, RefusalsComeInOrderAndBeforeAnyRoll)
{
    struct Case {
        const char* what;
        std::function<void(AirScene&)> setup;
        const char* argument;
        const char* text; // the last line Ivan reads
        bool flew;        // the take-off was seen (and its wait spent)
    };
    const Case cases[] = {
        {"a form without flight", [](AirScene& t) { t.in_form(WOLF, true); }, "серый", "Ты так не умеешь.\r\n", false},
        {"under masquerade cover", [](AirScene& t) { t.ivan->affected_by |= int64_t(AFF_MASQUERADE); }, "серый",
         "Для этого тебе придётся покинуть укрытие.\r\n", false},
        {"not flying", [](AirScene& t) { t.ivan->affected_by &= ~int64_t(AFF_FLYING); }, "серый",
         "Ты не летаешь.\r\n", false},
        {"indoors", [](AirScene& t) { t.w.glade->room_flags |= ROOM_INDOORS; }, "серый", "Тут негде взлететь.\r\n",
         false},
        {"blind", [](AirScene& t) { t.ivan->affected_by |= int64_t(AFF_BLIND); }, "серый",
         "Со зрением непорядок...\r\n", false},
        {"no description", [](AirScene&) {}, "", "А куда лететь?\r\n", false},
        {"only the word before it", [](AirScene&) {}, "к", "А куда лететь?\r\n", false},
        {"an eagle by night", [](AirScene& t) { t.sky->sunlight = SUN_DARK; }, "серый",
         "Слишком темно... ничего не видно.\r\n", true},
        {"an owl by day", [](AirScene& t) { t.in_form(OWL, true); }, "серый", "Слишком светло... ничего не видно.\r\n",
         true},
        {"the roll fails", [](AirScene&) {}, "серый", "Ты не можешь найти ничего подобного.\r\n", true},
    };
    // Both commands go through the same ten rows, so flight and recon must refuse alike.
    for (bool (*command)(CHAR_DATA*, char*) : {do_flight, do_recon}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            in_form(EAGLE, true);
            // All rows share one scene, so whatever an earlier setup changed is undone here before
            // the next setup runs. The flying bit that one row removes comes back through in_form
            // above.
            ivan->affected_by &= ~int64_t(AFF_MASQUERADE | AFF_BLIND);
            w.glade->room_flags &= ~ROOM_INDOORS;
            sky->sunlight = SUN_LIGHT;
            ivan->wait = 0;
            c.setup(*this);
            // Something that fits the description must be out there, or the last row would get its
            // message from an empty search instead of the failed roll. A new stone is added on
            // each pass and the earlier ones stay.
            w.add_object(stone_proto, cliff);
            random_set_override(100); // the roll fails, if one is made
            run(command, c.argument);
            const std::string text = out.take(ivan);
            EXPECT_TRUE(ends_with(text, c.text)) << text;
            // The word from the take-off line shows whether Ivan left the ground before he was
            // refused.
            EXPECT_EQ(has(text, "ввысь!"), c.flew) << text;
            EXPECT_EQ(ivan->wait > 0, c.flew);
            // Holds for flight too: a refused or failed flight leaves him where he started.
            EXPECT_EQ(ivan->in_room, w.glade);
            out.take(w.maria);
        }
    }
}

TEST_F(AirTest, TheSkyLowersTheChance)
{
    in_form(EAGLE, true);
    w.add_object(stone_proto, cliff);
    struct Case {
        int sky;
        int last_roll; // the highest roll that still finds
    };
    // Each pair brackets the threshold. Full skill gives 80 under sky 1, nine tenths of that under
    // sky 2 (72 finds, 73 does not) and half of it under skies 3 and 4 (40 finds, 41 does not).
    for (const Case& c : {Case{1, 80}, Case{2, 72}, Case{3, 40}, Case{4, 40}}) {
        SCOPED_TRACE(c.sky);
        sky->sky = c.sky;
        random_set_override(c.last_roll);
        // Recon is used because it leaves Ivan in the glade, so each search starts from the same
        // room.
        run(do_recon, "камень");
        EXPECT_TRUE(has(out.take(ivan), "Ты обнаруживаешь серый камень!"));
        random_set_override(c.last_roll + 1);
        run(do_recon, "камень");
        EXPECT_TRUE(has(out.take(ivan), "Ты не можешь найти ничего подобного."));
    }
}

// The function behind the commands is called directly, with the scene's roll of 1, so the outcome
// depends on what lies in the forest and not on luck.
TEST(SkyAir, TheSearchFindsACreatureThenAThingThenAPlace)
{
    struct Case {
        const char* what;
        std::function<void(AirScene&)> setup;
        const char* found; // what Ivan is told
        // A pointer to member, because the rooms do not exist until each case builds its own
        // scene. Null means that no room is expected.
        ROOM_INDEX_DATA* AirScene::*room;
    };
    const Case cases[] = {
        {"a creature before an earlier thing and place",
         [](AirScene& t) {
             // The thing lies in the thicket and the name matches at the cliff, both ahead of the
             // den, so the den can win just because creatures are preferred to whatever comes
             // earlier.
             t.w.add_object(t.stone_proto, t.w.thicket);
             t.w.add_mobile(t.grey_proto, t.den);
         },
         "Ты обнаруживаешь серого волка!\r\n", &AirScene::den},
        {"a thing before an earlier place", [](AirScene& t) { t.w.add_object(t.stone_proto, t.den); },
         "Ты обнаруживаешь серый камень!\r\n", &AirScene::den},
        {"the place's name", [](AirScene&) {}, "Ты обнаруживаешь такое место!\r\n", &AirScene::cliff},
        {"a hidden creature is not seen",
         [](AirScene& t) { t.w.add_mobile(t.grey_proto, t.den)->comm |= COMM_HIDDEN; },
         "Ты обнаруживаешь такое место!\r\n", &AirScene::cliff},
        {"a thing that cannot be seen from the air",
         [](AirScene& t) { t.w.add_object(t.stone_proto, t.den)->extra_flags |= int64_t(1) << 58; },
         "Ты обнаруживаешь такое место!\r\n", &AirScene::cliff},
        {"a hornet makes out no things",
         [](AirScene& t) {
             // Setup runs after the loop has put Ivan in the eagle's body, so this replaces the
             // eagle.
             t.in_form(HORNET, true);
             t.w.add_object(t.stone_proto, t.den);
         },
         "Ты обнаруживаешь такое место!\r\n", &AirScene::cliff},
        {"nothing in a safe room",
         [](AirScene& t) {
             // The cliff has to be made safe as well, since its name fits "серый" and would
             // otherwise be found in place of the wolf.
             t.cliff->room_flags |= ROOM_SAFE;
             t.w.add_mobile(t.grey_proto, t.hollow);
         },
         "Ты не можешь найти ничего подобного.\r\n", nullptr},
        {"nothing in the own room",
         [](AirScene& t) {
             // Again the cliff is taken out of the search, leaving the wolf beside Ivan as the one
             // possible match.
             t.cliff->room_flags |= ROOM_SAFE;
             t.w.add_mobile(t.grey_proto, t.w.glade);
         },
         "Ты не можешь найти ничего подобного.\r\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so that wolves, stones and room flags from one setup cannot
        // be found in the next.
        AirScene t;
        t.in_form(EAGLE, true);
        c.setup(t);
        CHAR_DATA* found = nullptr;
        ROOM_INDEX_DATA* room = find_from_the_air(t.ivan, "серый", &found);
        EXPECT_EQ(room, c.room ? t.*c.room : nullptr);
        EXPECT_EQ(t.out.take(t.ivan), c.found);
        // The victim pointer is filled in for a creature alone; a thing or a place leaves it null
        // while the room is still returned.
        EXPECT_EQ(found != nullptr, has(c.found, "волка"));
    }

    // A swoop names its victim after "на"; the word alone fits nobody.
    AirScene t;
    t.in_form(EAGLE, true);
    t.w.add_mobile(t.grey_proto, t.den);
    // A caller that wants just the room may pass null for the victim.
    EXPECT_EQ(find_from_the_air(t.ivan, "на серого волка", nullptr), t.den);
    EXPECT_EQ(find_from_the_air(t.ivan, "на", nullptr), nullptr);
    // The text of both calls has piled up here, so the end of it belongs to the second.
    EXPECT_TRUE(ends_with(t.out.take(t.ivan), "Ты не можешь найти ничего подобного.\r\n"));
}

// Recon and flight share the search but differ in the result: recon shows the den, leaves Ivan in
// the glade and costs 12, while flight moves him there and costs 24.
TEST_F(AirTest, ReconShowsThePlaceAndFlightLandsThere)
{
    in_form(EAGLE, true);
    w.add_mobile(grey_proto, den);

    run(do_recon, "к серому волку");
    std::string text = out.take(ivan);
    EXPECT_TRUE(has(text, "Ты обнаруживаешь серого волка!")) << text;
    EXPECT_TRUE(has(text, "Логово")) << "the den as seen from inside";
    EXPECT_EQ(ivan->in_room, w.glade);
    EXPECT_EQ(ivan->wait, 12);
    EXPECT_EQ(out.take(w.maria), "Орёл взлетает ввысь!\r\n");

    // Without this the 24 below could not be told apart from what recon left behind.
    ivan->wait = 0;
    run(do_flight, "к серому волку");
    EXPECT_EQ(ivan->in_room, den);
    EXPECT_EQ(ivan->wait, 24);
}

// ---------------------------------------------------------------------------
// Venom glands

TEST_F(SkyTest, VenomGlandsPoisonTheNaturalWeaponsForGood)
{
    in_form(WOLF);
    venom_glands(ivan);
    EXPECT_EQ(out.take(ivan), "Ты так не умеешь.\r\n");

    in_form(VIPER);
    venom_glands(ivan);
    EXPECT_EQ(out.take(ivan), "Тебе нечем кусаться.\r\n");
    // Neither refusal has cost any wait, so the 12 checked further down comes from the failed
    // attempt.
    EXPECT_EQ(ivan->wait, 0);

    OBJ_INDEX_DATA* fang_proto = w.add_obj_proto(w.forest, 5020, ITEM_WEAPON, "клык fang", "клык||а|у||ом|е");
    OBJ_DATA* fang = w.give_object(fang_proto, ivan);
    ASSERT_NE(fang, nullptr);
    equip_char(fang, WEAR_WIELD);
    OBJ_DATA* second = w.give_object(fang_proto, ivan);
    ASSERT_NE(second, nullptr);
    equip_char(second, WEAR_SECONDARY);
    ivan->pcdata->learned[gsn_venom_bite] = 50;
    // One above the learned 50, the lowest roll that fails. The 50 pinned later is the highest
    // that succeeds.
    random_set_override(51);
    venom_glands(ivan);
    EXPECT_EQ(out.take(ivan), "Твои ядовитые железы пусты.\r\n");
    // find returns a negative index when the affect is absent, so this says the weapon is still
    // unpoisoned.
    EXPECT_LT(fang->affected.find(gsn_poison), 0);
    EXPECT_EQ(ivan->wait, 12);

    random_set_override(50);
    venom_glands(ivan);
    EXPECT_EQ(out.take(ivan).rfind("Ты выделяешь яд.\r\n", 0), 0u);
    // One use poisons both the wielded and the secondary weapon.
    for (OBJ_DATA* weapon : {fang, second}) {
        const int poison = weapon->affected.find(gsn_poison);
        // Must stop the test on failure: the index is cast to unsigned next, and a negative one
        // would point far outside the list.
        ASSERT_GE(poison, 0);
        const AFFECT& af = weapon->affected[unsigned(poison)];
        EXPECT_LT(af.duration, 0) << "permanent";
        EXPECT_EQ(af.origin, AFFECT_FROM_SKILL);
        EXPECT_EQ(af.level, 70);
    }

    // The weapons are still poisoned from the call above, so this attempt is turned away even
    // though its roll would succeed.
    venom_glands(ivan);
    EXPECT_EQ(out.take(ivan).rfind("Уже достаточно яда.\r\n", 0), 0u);
}

// ---------------------------------------------------------------------------
// The pack

// Ivan in the wolf's body, whose race is the wolves'; a she-wolf of level 5
// stands by.
class PackScene : public SkyScene {
public:
    PackScene() : saved_unique_(unique_race)
    {
        // pack_add accepts the wolf while Ivan's form shares its race, so the wolf form is given
        // that race here.
        forms.set_race(WOLF, w.wolf_race);
        in_form(WOLF);
        wolf->level = 5;
        out.attach(wolf);
    }
    // One of the refusal cases overwrites this global, so it is put back when the scene ends; the
    // base destructor then restores the roll.
    ~PackScene() override { unique_race = saved_unique_; }

    // Makes a follower by hand, first following and then joining the group. It goes around
    // pack_add, so the pack can be filled to any size without passing its checks.
    CHAR_DATA* add_follower()
    {
        CHAR_DATA* follower = w.add_mobile(w.wolf_proto, w.glade);
        Add_follower(follower, ivan);
        group_add_member(ivan, follower);
        return follower;
    }

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);

private:
    RACE_DATA* saved_unique_;
};

class PackTest : public ::testing::Test, public PackScene {};

// Goes through the player's command instead of calling pack_add, and checks every trace of
// joining: master, leader, group and the charm affect.
TEST_F(PackTest, AWolfOfTheFormsRaceJoinsThroughTheGroupCommand)
{
    run(do_group, "волчица");
    EXPECT_EQ(wolf->master, ivan);
    EXPECT_EQ(wolf->leader, ivan);
    EXPECT_TRUE(in_same_group(ivan, wolf));
    EXPECT_STREQ(group_invariant_fault(), "");
    // The bond is a charm affect without an end. Its level is 5, the wolf's own, and not Ivan's
    // 50.
    const int charm = wolf->affected.find(gsn_charm_person);
    ASSERT_GE(charm, 0);
    EXPECT_EQ(wolf->affected[unsigned(charm)].origin, AFFECT_FROM_RACESKILL);
    EXPECT_LT(wolf->affected[unsigned(charm)].duration, 0);
    EXPECT_EQ(wolf->affected[unsigned(charm)].level, 5);
    EXPECT_TRUE(has(out.take(ivan), "Волчица присоединилась к твоей стае.\r\n"));
    const std::string told = out.take(wolf);
    EXPECT_TRUE(has(told, "включил тебя в свою стаю.")) << told;
}

// Three answers are tried in a fixed order: race, then fighting, then willingness. Rows with two
// faults prove it: an eagle facing a fighting wolf hears ALIEN, and a fighting wolf of level 51
// gives BUSY.
TEST(SkyPack, RefusalsInTheirOrder)
{
    constexpr const char* ALIEN = "Волчица не понимает тебя.\r\n";
    constexpr const char* BUSY = "Волчица сейчас немного занята.\r\n";
    constexpr const char* UNWILLING = "Волчица не хочет признавать тебя главой стаи.\r\n";
    struct Case {
        const char* what;
        std::function<void(PackScene&)> setup;
        const char* text; // null: accepted
    };
    // The limits are tested on both sides: level 50 equals Ivan's and is accepted while 51 is not,
    // and a fifth follower is accepted while a sixth is not.
    const Case cases[] = {
        {"a form of another race", [](PackScene& t) { t.in_form(EAGLE); }, ALIEN},
        {"the own body", [](PackScene& t) { t.ivan->form = nullptr; }, ALIEN},
        {"the unique race", [](PackScene& t) { unique_race = t.w.wolf_race; }, ALIEN},
        {"another race before a fight",
         [](PackScene& t) {
             t.in_form(EAGLE);
             t.wolf->fighting = t.w.maria;
         },
         ALIEN},
        {"fighting before a higher level",
         [](PackScene& t) {
             t.wolf->fighting = t.w.maria;
             t.wolf->level = 51;
         },
         BUSY},
        {"a higher level", [](PackScene& t) { t.wolf->level = 51; }, UNWILLING},
        {"the same level", [](PackScene& t) { t.wolf->level = 50; }, nullptr},
        {"a master", [](PackScene& t) { t.wolf->master = t.w.maria; }, UNWILLING},
        {"a leader", [](PackScene& t) { t.wolf->leader = t.w.maria; }, UNWILLING},
        {"a pet", [](PackScene& t) { t.wolf->act |= ACT_PET; }, UNWILLING},
        {"four followers leave room",
         [](PackScene& t) {
             for (int i = 0; i < 4; ++i)
                 t.add_follower();
         },
         nullptr},
        {"five fill the pack",
         [](PackScene& t) {
             for (int i = 0; i < 5; ++i)
                 t.add_follower();
         },
         UNWILLING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackScene t;
        c.setup(t);
        // Some setups give the wolf a master of their own, so a refusal is checked against the
        // earlier value and not against null.
        CHAR_DATA* master_before = t.wolf->master;
        pack_add(t.ivan, t.wolf);
        // The setups write these pointers directly, without starting a real fight, so they are
        // cleared again before the scene is destroyed.
        t.wolf->fighting = nullptr;
        const std::string text = t.out.take(t.ivan);
        if (c.text) {
            EXPECT_TRUE(ends_with(text, c.text)) << text;
            EXPECT_EQ(t.wolf->master, master_before);
            EXPECT_FALSE(uint64_t(t.wolf->affected_by) & AFF_CHARM);
        } else {
            EXPECT_EQ(t.wolf->master, t.ivan) << text;
        }
        // For the same reason the hand-set master and leader are cleared before the world is taken
        // down.
        t.wolf->master = nullptr;
        t.wolf->leader = nullptr;
    }
}

TEST_F(PackTest, TheLimitCountsOnlyTheLeadersOwnMobiles)
{
    for (int i = 0; i < 4; ++i)
        add_follower();
    // The number is the highest count that still leaves room: four followers pass with 4 and fail
    // with 3. The she-wolf standing by has not joined and is not counted.
    EXPECT_TRUE(pack_has_room(ivan, 4));
    EXPECT_FALSE(pack_has_room(ivan, 3));
    // Maria and her own beast in Ivan's group do not count.
    CHAR_DATA* hers = w.add_mobile(w.wolf_proto, w.glade);
    // The beast follows Maria, not Ivan, and enters his group through her.
    Add_follower(hers, w.maria);
    group_add_member(ivan, w.maria);
    group_add_member(w.maria, hers);
    add_follower();
    EXPECT_FALSE(pack_has_room(ivan, 4));
    // Ivan now has five followers of his own. Had Maria or her beast been counted there would be
    // six or seven, and a limit of 5 would fail.
    EXPECT_TRUE(pack_has_room(ivan, 5));
}

} // namespace sky_test
