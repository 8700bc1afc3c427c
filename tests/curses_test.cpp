// The curses: blindness, headache, slow, weaken, curse, change sex, plague
// and poison on characters, and curse and poison on objects. What each
// adds, tells, refuses, and whom the weakened victim's dropped weapon is
// put down to.
#include "harm_spells.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "affects.h"
#include "effects.h"
#include "events.h"
#include "fight.h"
#include "magic.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "spell_classes.h"
#include "stats.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace curses_spells {

constexpr int ROLL_FAILS = 512;  // every percent roll 100: nobody saves
constexpr int ROLL_SAVES = -512; // every percent roll 0: everybody saves
// The default level of cast(), and the level that the table test expects on every affect a curse
// adds to Maria.
constexpr int LEVEL = 30;
// The operand is widened before the shift: shifting a plain int by 58 places would be undefined.
constexpr uint64_t AFF_HEADACHE_BIT = uint64_t(1) << 58;
constexpr const char* NOTHING_CAME_OF_IT = "У тебя ничего не получилось.\r\n";

// Affect durations are compared in pulses, while the rules are easier to read in ticks. Blindness
// is the exception in the table, being given in seconds.
int pulses_of_ticks(int ticks)
{
    return ticks * PULSES_PER_TICK;
}

// Ivan casts; Maria (female, level 12) is the victim; Oleg watches. All
// stand in the square with their output captured. Casts are silent so that
// nobody fights back, unless a test says otherwise.
class CursesTest : public ::testing::Test {
public:
    // Saves the previous roll override before the body replaces it. The fixture then starts with
    // nobody saving, so a test of saved throws has to ask for ROLL_SAVES itself.
    CursesTest() : saved_override_(random_override())
    {
        caster = w.ivan;
        maria = w.maria;
        oleg = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 20, w.square);
        // Nowhere near a perfect alignment.
        caster->alignment = 500;
        for (CHAR_DATA* ch : {caster, maria, oleg})
            out.attach(ch);
        // A flag shared by the whole program and not a member of the fixture, which is why the
        // destructor has to turn it off again.
        cast_is_silent = true;
        random_set_override(ROLL_FAILS);
    }
    // The roll goes back to the saved value, but silence is simply switched off. Both must happen
    // here, or they would carry over into the next test.
    ~CursesTest() override
    {
        random_set_override(saved_override_);
        cast_is_silent = false;
    }

    // The helpers and characters are public because the rows reach them through a CursesTest&,
    // where protected access from a derived test class is not allowed. For casts on objects the
    // victim is null and obj is given; the level can be raised for one cast without touching the
    // caster.
    void cast(const CastFunctor& spell, int skill, CHAR_DATA* victim, int source = AFFECT_FROM_SPELL,
              OBJ_DATA* obj = nullptr, int level = LEVEL)
    {
        CastContext context(skill, level, caster, victim, source);
        spell.perform(skill, level, caster, victim, obj, source, nullptr, context);
    }

    // The headache is a plain function and has no spell object, so it cannot go through cast().
    // The context is built in the same way, to give its row the same conditions as the others.
    void cast_headache(CHAR_DATA* victim, int source = AFFECT_FROM_SPELL)
    {
        CastContext context(gsn_headache, LEVEL, caster, victim, source);
        headache_curse(LEVEL, caster, victim, source, context);
    }

    // One curse may leave several AFFECT entries of the same type, one for each thing it changes.
    // They are returned as copies in list order, so later casts do not alter them, and the applies
    // of a row have to be listed in that same order.
    static std::vector<AFFECT> group_of(const CHAR_DATA* ch, int skill)
    {
        std::vector<AFFECT> group;
        for (const AFFECT& af : ch->affected)
            if (af.type == skill)
                group.push_back(af);
        return group;
    }

    void forget_output()
    {
        for (CHAR_DATA* ch : {caster, maria, oleg})
            out.take(ch);
    }

    // Creates a prototype and gives an instance of it to the caster, so the object is carried and
    // not worn. The short description holds the case endings from which the spell texts decline
    // the object's name.
    OBJ_DATA* make_object(int vnum, int type, const char* keywords, const char* short_descr)
    {
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, vnum, type, keywords, short_descr);
        return w.give_object(proto, caster);
    }

    // Comes before the capture so that it is destroyed after it, while the characters are still
    // attached.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* caster = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* oleg = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// One affect each, the texts, and a second cast

struct Apply {
    int apply;
    int modifier;
    // Filled for the APPLY_AFFECT_BITS entry, whose modifier is then 0; the numeric applies have 0
    // here.
    uint64_t bits;
};

struct CurseRow {
    const char* name;
    // A callable and not a spell pointer, because the headache is cast by a function of its own.
    // It takes the fixture as an argument, so the second cast is made in exactly the same way as
    // the first.
    std::function<void(CursesTest&)> cast;
    const int* skill;
    std::vector<Apply> applies;
    // One duration for the whole group: every entry of the curse must end at the same time.
    int pulses;
    const char* to_victim;
    const char* to_caster;
    const char* to_watcher;
    const char* again_to_caster; // the second cast; null when it adds again
};

class CursesTableTest : public CursesTest {
public:
    // Casts once on a clean victim and compares the whole group and the three points of view, then
    // casts again where a refusal is expected. A failed ASSERT leaves only this function, so the
    // remaining rows still run.
    void run(const CurseRow& row)
    {
        SCOPED_TRACE(row.name);
        maria->affected.release();
        maria->recalc();
        // Drained just before the cast, so the exact comparisons below cover all that the cast
        // says, including any text too many.
        forget_output();
        row.cast(*this);
        const std::vector<AFFECT> group = group_of(maria, *row.skill);
        // Must be an ASSERT: the loop below indexes row.applies by the position in the group.
        ASSERT_EQ(group.size(), row.applies.size());
        for (size_t i = 0; i < group.size(); ++i) {
            EXPECT_EQ(group[i].apply, row.applies[i].apply) << i;
            EXPECT_EQ(group[i].modifier, row.applies[i].modifier) << i;
            EXPECT_EQ(group[i].bitvector, row.applies[i].bits) << i;
            EXPECT_EQ(group[i].level, LEVEL) << i;
            EXPECT_EQ(group[i].duration, row.pulses) << i;
        }
        EXPECT_EQ(out.take(maria), row.to_victim);
        EXPECT_EQ(out.take(caster), row.to_caster);
        EXPECT_EQ(out.take(oleg), row.to_watcher);

        if (!row.again_to_caster)
            return;
        // The rolls still let nobody save, so a refusal here can only come from the curse that is
        // already there. Only the caster is told, and the size of the group shows that nothing was
        // stacked on top.
        row.cast(*this);
        EXPECT_EQ(out.take(caster), row.again_to_caster);
        EXPECT_EQ(out.take(maria), "");
        EXPECT_EQ(group_of(maria, *row.skill).size(), row.applies.size());
    }
};

// The numbers belong to level 30 and to Maria. The sex modifier of -1, for instance, is what turns
// her from female to male, and the texts follow from that. The rows may stand in any order, as
// run() takes off the affects of the previous one.
TEST_F(CursesTableTest, EachCurseAddsItsAffectAndTellsTheRoom)
{
    // A player victim: durations of spell_duration double at level 30.
    const CurseRow rows[] = {
        {"blindness", [](CursesTest& t) { t.cast(Class_spell_blindness::object, gsn_blindness, t.maria); },
         &gsn_blindness, {{APPLY_AFFECT_BITS, 0, AFF_BLIND}, {APPLY_HITROLL, -4, 0}}, 60 * PULSES_PER_SECOND,
         "Ты ослеплена!\r\n", "Мария ослеплена!\r\n", "Мария ослеплена!\r\n", "Мария уже ослеплена.\r\n"},
        {"headache", [](CursesTest& t) { t.cast_headache(t.maria); }, &gsn_headache,
         {{APPLY_AFFECT_BITS, 0, AFF_HEADACHE_BIT}, {APPLY_INT, -1, 0}}, 0, "Ты тупо смотришь на Ивана.\r\n",
         "Мария тупо смотрит на тебя.\r\n", "Мария тупо смотрит на Ивана.\r\n", "Мария уже глупее некуда.\r\n"},
        {"slow", [](CursesTest& t) { t.cast(Class_spell_slow::object, gsn_slow, t.maria); }, &gsn_slow,
         {{APPLY_AFFECT_BITS, 0, AFF_SLOW}, {APPLY_DEX, -3, 0}}, pulses_of_ticks(4),
         "Ты теперь двигаешься  м  е  д  л  е  н  н  о.\r\n", "Мария теперь двигается  м  е  д  л  е  н  н  о.\r\n",
         "Мария теперь двигается  м  е  д  л  е  н  н  о.\r\n", "Мария не может двигаться ещё медленнее!\r\n"},
        {"weaken", [](CursesTest& t) { t.cast(Class_spell_weaken::object, gsn_weaken, t.maria); }, &gsn_weaken,
         {{APPLY_AFFECT_BITS, 0, AFF_WEAKEN}, {APPLY_STR, -3, 0}}, pulses_of_ticks(6),
         "Ты чувствуешь, как силы покидают тебя.\r\n", "Мария выглядит беспомощно и слабо.\r\n",
         "Мария выглядит беспомощно и слабо.\r\n", "Мария уже ослаблена.\r\n"},
        {"curse", [](CursesTest& t) { t.cast(Class_spell_curse::object, gsn_curse, t.maria); }, &gsn_curse,
         {{APPLY_AFFECT_BITS, 0, AFF_CURSE}, {APPLY_HITROLL, -3, 0}, {APPLY_SAVES, -3, 0}}, pulses_of_ticks(8),
         "Ты чувствуешь себя в плену у нечистой силы.\r\n", "Ты проклял Марию.\r\n", "Иван проклял Марию.\r\n",
         "Мария уже проклята.\r\n"},
        {"change sex", [](CursesTest& t) { t.cast(Class_spell_change_sex::object, gsn_change_sex, t.maria); },
         &gsn_change_sex, {{APPLY_SEX, -1, 0}}, pulses_of_ticks(20), "Ты стала похожей на мужчину!\r\n",
         "Мария становится похожей на мужчину!\r\n", "Мария становится похожей на мужчину!\r\n",
         "На Марии уже наложено это заклинание.\r\n"},
        {"plague", [](CursesTest& t) { t.cast(Class_spell_plague::object, gsn_plague, t.maria); }, &gsn_plague,
         {{APPLY_AFFECT_BITS, 0, AFF_PLAGUE}, {APPLY_STR, -6, 0}}, pulses_of_ticks(4),
         "Ты корчишься в агонии от чумы.\r\n", "Мария корчится в агонии от чумы.\r\n",
         "Мария корчится в агонии от чумы.\r\n", nullptr},
        {"poison", [](CursesTest& t) { t.cast(Class_spell_poison::object, gsn_poison, t.maria); }, &gsn_poison,
         {{APPLY_AFFECT_BITS, 0, AFF_POISON}, {APPLY_STR, -2, 0}}, pulses_of_ticks(5),
         "Ты чувствуешь себя очень плохо - тебя отравили.\r\n", "Мария выглядит очень болезненно.\r\n",
         "Мария выглядит очень болезненно.\r\n", nullptr},
    };
    for (const CurseRow& row : rows)
        run(row);
}

// A saved throw adds nothing; each spell tells it its own way.
TEST_F(CursesTest, ASavedThrowAddsNothing)
{
    // Unlike the rows of the table, these expect no affect at all; what differs from spell to
    // spell is who reads about the failure.
    struct Case {
        const char* name;
        std::function<void(CursesTest&)> cast;
        const int* skill;
        const char* to_caster;
        const char* to_victim;
        const char* to_watcher;
    };
    // Most spells tell the caster alone. Poison is the loud one: the victim feels it and the room
    // sees it. The plague on oneself goes through AFFECT_FROM_SECONDARY and has a text of its own.
    const Case cases[] = {
        {"blindness", [](CursesTest& t) { t.cast(Class_spell_blindness::object, gsn_blindness, t.maria); },
         &gsn_blindness, NOTHING_CAME_OF_IT, "", ""},
        {"headache", [](CursesTest& t) { t.cast_headache(t.maria); }, &gsn_headache, NOTHING_CAME_OF_IT, "", ""},
        {"slow", [](CursesTest& t) { t.cast(Class_spell_slow::object, gsn_slow, t.maria); }, &gsn_slow,
         NOTHING_CAME_OF_IT, "", ""},
        {"weaken", [](CursesTest& t) { t.cast(Class_spell_weaken::object, gsn_weaken, t.maria); }, &gsn_weaken,
         NOTHING_CAME_OF_IT, "", ""},
        {"curse", [](CursesTest& t) { t.cast(Class_spell_curse::object, gsn_curse, t.maria); }, &gsn_curse,
         NOTHING_CAME_OF_IT, "", ""},
        {"change sex", [](CursesTest& t) { t.cast(Class_spell_change_sex::object, gsn_change_sex, t.maria); },
         &gsn_change_sex, NOTHING_CAME_OF_IT, "", ""},
        {"plague", [](CursesTest& t) { t.cast(Class_spell_plague::object, gsn_plague, t.maria); }, &gsn_plague,
         "Мария не заболевает.\r\n", "", ""},
        {"plague on oneself, from another spell",
         [](CursesTest& t) { t.cast(Class_spell_plague::object, gsn_plague, t.caster, AFFECT_FROM_SECONDARY); },
         &gsn_plague, "Ты чувствуешь боль, но она быстро проходит.\r\n", "", ""},
        {"poison", [](CursesTest& t) { t.cast(Class_spell_poison::object, gsn_poison, t.maria); }, &gsn_poison,
         "Кожа Марии становится зеленоватой, но это быстро проходит.\r\n", "Ты чувствуешь боль, но она проходит.\r\n",
         "Кожа Марии становится зеленоватой, но это быстро проходит.\r\n"},
    };
    random_set_override(ROLL_SAVES);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget_output();
        c.cast(*this);
        // Both characters are checked, because one of the cases is aimed at the caster himself.
        EXPECT_FALSE(maria->is_affected(*c.skill));
        EXPECT_FALSE(caster->is_affected(*c.skill));
        EXPECT_EQ(out.take(caster), c.to_caster);
        EXPECT_EQ(out.take(maria), c.to_victim);
        EXPECT_EQ(out.take(oleg), c.to_watcher);
    }
}

// Casts of objects and features stay silent where the command's cast speaks.
TEST_F(CursesTest, AnObjectsCastKeepsTheRefusalsToItself)
{
    // There are two kinds of refusal to keep quiet. The first is a saved throw, which would give
    // the "nothing came of it" line for an ordinary cast.
    random_set_override(ROLL_SAVES);
    cast(Class_spell_blindness::object, gsn_blindness, maria, AFFECT_FROM_WAND);
    EXPECT_EQ(out.take(caster), "");
    // The second is a victim already cursed. The first curse has to land, hence the failing rolls,
    // and its own text is dropped so that only the answer to the repeated cast is compared.
    random_set_override(ROLL_FAILS);
    cast(Class_spell_curse::object, gsn_curse, maria, AFFECT_FROM_WAND);
    forget_output();
    cast(Class_spell_curse::object, gsn_curse, maria, AFFECT_FROM_WAND);
    EXPECT_EQ(out.take(caster), "");
}

TEST_F(CursesTest, HeadacheIsRefusedUnderAnesthesia)
{
    // The rolls are those at which nobody saves, so the refusal comes from the anesthesia. The
    // caster cannot tell the two apart, since the text is the same as for a saved throw.
    char_add_affect(maria, JOIN_STRONGER, gsn_anesthesia, AFFECT_FROM_SPELL, 5, LEVEL,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_ANESTHESIA)}});
    forget_output();
    cast_headache(maria);
    EXPECT_FALSE(maria->is_affected(gsn_headache));
    EXPECT_EQ(out.take(caster), NOTHING_CAME_OF_IT);
}

// ---------------------------------------------------------------------------
// Slow and haste, weaken and giant strength

TEST_F(CursesTest, SlowTakesHasteAwayFirst)
{
    // Sets the haste bit as well as the dexterity, as a real haste would need both to be taken
    // away. It is used three times, since each cast of slow removes the haste again.
    const auto hasten = [](CHAR_DATA* ch) {
        char_add_affect(ch, JOIN_STRONGER, gsn_haste, AFFECT_FROM_SPELL, 10, LEVEL,
                        {{APPLY_AFFECT_BITS, int64_t(AFF_HASTE)}, {APPLY_DEX, 3}});
    };
    // On another: the haste goes and the slow comes.
    hasten(maria);
    forget_output();
    cast(Class_spell_slow::object, gsn_slow, maria);
    EXPECT_FALSE(maria->is_affected(gsn_haste));
    EXPECT_TRUE(maria->is_affected(gsn_slow));
    // The comparison is exact, so it also shows that the room is not told about the end of the
    // haste when the slow follows at once.
    EXPECT_EQ(out.take(oleg), "Мария теперь двигается  м  е  д  л  е  н  н  о.\r\n");

    // Already slow (as a gift of her gear would keep her) and hasted again:
    // only the haste's end is told.
    hasten(maria);
    forget_output();
    // Maria still has the slow from the cast above. The haste goes, no second slow is announced,
    // and this time both she and the room read that her speed is gone.
    cast(Class_spell_slow::object, gsn_slow, maria);
    EXPECT_FALSE(maria->is_affected(gsn_haste));
    EXPECT_EQ(out.take(maria), "Ты больше не двигаешься так быстро.\r\n");
    EXPECT_EQ(out.take(oleg), "Мария больше не двигается так быстро.\r\n");

    // On oneself while hasted: only the haste goes.
    hasten(caster);
    forget_output();
    cast(Class_spell_slow::object, gsn_slow, caster);
    EXPECT_FALSE(caster->is_affected(gsn_haste));
    // A hasted caster can thus use slow on himself to get rid of haste without becoming slow; it
    // would take another cast for that.
    EXPECT_FALSE(caster->is_affected(gsn_slow));
    EXPECT_EQ(out.take(caster), "Ты больше не двигаешься так быстро.\r\n");
}

TEST_F(CursesTest, WeakenTakesGiantStrengthAwayFirst)
{
    // This affect has a strength bonus but no bit, so the spell has to find it by its skill
    // number.
    char_add_affect(maria, JOIN_STRONGER, gsn_giant_strength, AFFECT_FROM_SPELL, 10, LEVEL, {{APPLY_STR, 3}});
    forget_output();
    cast(Class_spell_weaken::object, gsn_weaken, maria);
    EXPECT_FALSE(maria->is_affected(gsn_giant_strength));
    EXPECT_TRUE(maria->is_affected(gsn_weaken));
}

// The weapon the weakened victim can no longer hold is put down to the
// caster, and only while the spell works.
std::vector<CHAR_DATA*> takers_seen;
// At namespace scope because note_taker() is a plain function that receives only script values; it
// has no other way to reach the test's character.
CHAR_DATA* dropping = nullptr;

// Runs while the weapon is being dropped and notes who is on record at that moment. Asking after
// the cast would be too late, as the record is gone by then.
ScriptValue note_taker(const Vector<ScriptValue>&)
{
    takers_seen.push_back(taker_on_record(dropping));
    return ScriptValue(0);
}

TEST_F(CursesTest, AWeaponDroppedForWeaknessIsTheCastersDoing)
{
    // These variables live as long as the program, so a repeated run of the test would otherwise
    // start with the entry of the previous one.
    takers_seen.clear();
    dropping = maria;
    // The base strength is set first and recalc() brings the current value up to date; the weight
    // of the club below is worked out from that current value.
    maria->perm_stat[STAT_STR] = 15;
    maria->recalc();
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3070, ITEM_WEAPON, "club дубина", "дубин|а|ы|е|у|ой|е");
    OBJ_DATA* club = w.give_object(proto, maria);
    // The weight is put right at ten times the wield entry for Maria's present strength. She can
    // still hold the club, but the 3 points of strength that weaken takes at this level push her
    // below what it needs.
    club->weight = 10 * strength_table[current_stat(maria, STAT_STR)].wield;
    equip_char(club, WEAR_WIELD);
    // Without this check a club that was never wielded would make the rest of the test
    // meaningless.
    ASSERT_EQ(club->wear_loc, WEAR_WIELD);
    // Hooked on after the club is in her hand, so nothing but the drop caused by the spell should
    // reach the handler.
    add_native_event(club->events, EVENTS_OBJECT, "DROP", note_taker);

    cast(Class_spell_weaken::object, gsn_weaken, maria);
    EXPECT_EQ(club->in_room, w.square);
    // Exactly one drop is expected; the ASSERT also protects the index on the next line.
    ASSERT_EQ(takers_seen.size(), 1u);
    EXPECT_EQ(takers_seen[0], caster);
    EXPECT_EQ(taker_on_record(maria), nullptr);
}

// ---------------------------------------------------------------------------
// Curse: on characters and on objects

TEST_F(CursesTest, APerfectlyAlignedCasterNeedsNoFailedThrow)
{
    // A curse past a saved throw needs three things together: a caster at the exact alignment, a
    // victim on an opposing side, and a cast that does not come from an object. The last three
    // cases each break one of them.
    struct Case {
        const char* name;
        int caster_alignment;
        int victim_alignment;
        int source;
        bool cursed;
    };
    const Case cases[] = {
        {"saintly against evil", 1000, -1000, AFFECT_FROM_SPELL, true},
        {"fiendish against good", -1000, 500, AFFECT_FROM_SPELL, true},
        {"truly neutral against evil", 1, -800, AFFECT_FROM_SPELL, true},
        {"nearly saintly", 999, -1000, AFFECT_FROM_SPELL, false},
        {"saintly against good", 1000, 800, AFFECT_FROM_SPELL, false},
        {"saintly, from a wand", 1000, -1000, AFFECT_FROM_WAND, false},
    };
    // Everybody saves here, so a curse that lands proves that the throw was passed over. With the
    // fixture's default rolls each case would succeed and prove nothing.
    random_set_override(ROLL_SAVES);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A curse left from the previous case would be taken for the result of this one.
        maria->affected.release();
        maria->recalc();
        caster->alignment = c.caster_alignment;
        maria->alignment = c.victim_alignment;
        cast(Class_spell_curse::object, gsn_curse, maria, c.source);
        EXPECT_EQ(maria->is_affected(gsn_curse), c.cursed);
    }
}

// The caster reads the victim's text and not that he cursed somebody, while the room gets a
// reflexive wording.
TEST_F(CursesTest, CurseOnOneselfTellsTheRoom)
{
    cast(Class_spell_curse::object, gsn_curse, caster);
    EXPECT_EQ(out.take(caster), "Ты чувствуешь себя в плену у нечистой силы.\r\n");
    EXPECT_EQ(out.take(oleg), "Иван проклял себя.\r\n");
}

TEST_F(CursesTest, CurseOnObjects)
{
    // One torch goes through all the steps, so each of them depends on what the one before left on
    // it.
    OBJ_DATA* torch = w.give_object(w.torch_proto, caster);

    // A weak blessing gives way, and that is all the cast does.
    obj_effect_bless(torch, AFFECT_FROM_SPELL, 10, 1);
    forget_output();
    cast(Class_spell_curse::object, gsn_curse, nullptr, AFFECT_FROM_SPELL, torch);
    // find() gives an index, or a negative number when there is no such affect; that is why
    // presence is tested below with >= 0.
    EXPECT_LT(torch->affected.find(gsn_bless), 0);
    EXPECT_LT(torch->affected.find(gsn_curse), 0);
    EXPECT_NE(out.take(oleg).find("красной аурой"), std::string::npos);

    // A blessing far above the cast holds.
    obj_effect_bless(torch, AFFECT_FROM_SPELL, 10, 200);
    random_set_override(ROLL_SAVES);
    forget_output();
    cast(Class_spell_curse::object, gsn_curse, nullptr, AFFECT_FROM_SPELL, torch);
    EXPECT_GE(torch->affected.find(gsn_bless), 0);
    EXPECT_NE(out.take(caster).find("сильнее тебя, ты не можешь её перебороть."), std::string::npos);
    torch->remove_affect_type(gsn_bless);
    random_set_override(ROLL_FAILS);

    // A mana spring is lost instead of a curse.
    obj_effect_mana_spring(torch, AFFECT_FROM_SPELL, 10, LEVEL);
    cast(Class_spell_curse::object, gsn_curse, nullptr, AFFECT_FROM_SPELL, torch);
    EXPECT_LT(torch->affected.find(gsn_mana_spring), 0);
    EXPECT_LT(torch->affected.find(gsn_curse), 0);

    // A plain object is cursed for twice the level in ticks; once.
    cast(Class_spell_curse::object, gsn_curse, nullptr, AFFECT_FROM_SPELL, torch);
    const int at = torch->affected.find(gsn_curse);
    // Must be an ASSERT, since a negative index turned into unsigned on the next line would reach
    // far outside the list.
    ASSERT_GE(at, 0);
    // At level 30 that makes 60 ticks, turned into pulses for the comparison.
    EXPECT_EQ(torch->affected[unsigned(at)].duration, pulses_of_ticks(2 * LEVEL));
    EXPECT_TRUE(torch->extra_flags & ITEM_CURSE);
    forget_output();
    // The curse is already there, so this cast is refused and the caster is told why.
    cast(Class_spell_curse::object, gsn_curse, nullptr, AFFECT_FROM_SPELL, torch);
    EXPECT_NE(out.take(caster).find("уже наполнен ЗЛОМ."), std::string::npos);
}

// ---------------------------------------------------------------------------
// Change sex: the looks of the other sex, and a look already changed

TEST_F(CursesTest, ChangeSexOnAManAndOnOneAlreadyChanged)
{
    cast(Class_spell_change_sex::object, gsn_change_sex, oleg);
    EXPECT_EQ(oleg->sex, SEX_FEMALE);
    EXPECT_EQ(out.take(caster), "Олег становится похожим на женщину!\r\n");

    // Changed by other means: nothing to add.
    maria->sex = SEX_MALE;
    forget_output();
    cast(Class_spell_change_sex::object, gsn_change_sex, maria);
    EXPECT_FALSE(maria->is_affected(gsn_change_sex));
    EXPECT_EQ(out.take(caster), "Марии уже и так выглядит как чучело.\r\n");
    // The same check on the caster himself, who gets a wording of his own.
    caster->sex = SEX_FEMALE;
    cast(Class_spell_change_sex::object, gsn_change_sex, caster);
    EXPECT_EQ(out.take(caster), "Ты уже и так выглядишь глупее некуда.\r\n");
    caster->sex = SEX_MALE;
}

// ---------------------------------------------------------------------------
// Plague from another spell

TEST_F(CursesTest, ASecondaryPlagueOnThePlaguedSaysNothing)
{
    // Under the fixture's rolls the plague takes hold, so the two casts that follow both meet a
    // victim who is already ill.
    cast(Class_spell_plague::object, gsn_plague, maria);
    forget_output();
    // The source makes the difference: as a side effect of another spell the plague stays silent
    // on the ill, while the ordinary cast below tells the room again.
    cast(Class_spell_plague::object, gsn_plague, maria, AFFECT_FROM_SECONDARY);
    EXPECT_EQ(out.take(oleg), "");
    cast(Class_spell_plague::object, gsn_plague, maria);
    EXPECT_EQ(out.take(oleg), "Мария корчится в агонии от чумы.\r\n");
}

// ---------------------------------------------------------------------------
// Poison on objects

TEST_F(CursesTest, PoisonOnObjects)
{
    // Three kinds of object for three outcomes: food is marked as poisoned in value[3], a weapon
    // receives an affect, and a torch, being neither, is refused.
    OBJ_DATA* bread = make_object(3071, ITEM_FOOD, "bread хлеб", "хлеб||а|у||ом|е");
    OBJ_DATA* dagger = make_object(3072, ITEM_WEAPON, "dagger кинжал", "кинжал||а|у||ом|е");
    OBJ_DATA* torch = w.give_object(w.torch_proto, caster);
    forget_output();

    cast(Class_spell_poison::object, gsn_poison, nullptr, AFFECT_FROM_SPELL, bread);
    EXPECT_EQ(bread->value[3], 1);
    EXPECT_EQ(out.take(oleg), "Хлеб отравлен ядовитым веществом.\r\n");
    forget_output();
    // The mark in value[3] is already set, so the second cast changes nothing and says so.
    cast(Class_spell_poison::object, gsn_poison, nullptr, AFFECT_FROM_SPELL, bread);
    EXPECT_EQ(out.take(caster), "Хлеб уже отравлен.\r\n");

    cast(Class_spell_poison::object, gsn_poison, nullptr, AFFECT_FROM_SPELL, torch);
    EXPECT_NE(out.take(caster).find("Ты не можешь отравить"), std::string::npos);

    // Level 80: 10 ticks at level 40.
    cast(Class_spell_poison::object, gsn_poison, nullptr, AFFECT_FROM_SPELL, dagger, 80);
    const int at = dagger->affected.find(gsn_poison);
    ASSERT_GE(at, 0);
    EXPECT_EQ(dagger->affected[unsigned(at)].duration, pulses_of_ticks(10));
    EXPECT_EQ(dagger->affected[unsigned(at)].level, 40);
    // Oleg's buffer was last emptied before the second cast on the bread. The exact match
    // therefore also shows that the room heard nothing of the two refusals in between.
    EXPECT_EQ(out.take(oleg), "На кинжале выступают капли яда.\r\n");
}

TEST_F(CursesTest, AnExorcistKeepsPoisonOffTheWeaponHeWears)
{
    // The exorcist is a paladin with this facet, so the test sets both the flag and the facet.
    caster->act |= ACT_PALADIN;
    caster->pcdata->facet = FACET_EXORCIST;
    OBJ_DATA* dagger = make_object(3073, ITEM_WEAPON, "dagger кинжал", "кинжал||а|у||ом|е");
    // The refusal depends on the dagger being worn; the same dagger, once taken off, is poisoned
    // at the end of the test.
    equip_char(dagger, WEAR_WIELD);
    forget_output();
    cast(Class_spell_poison::object, gsn_poison, nullptr, AFFECT_FROM_SPELL, dagger);
    // The rolls are the same as in the successful cast below, so the outcome turns only on where
    // the dagger is.
    EXPECT_LT(dagger->affected.find(gsn_poison), 0);
    EXPECT_EQ(out.take(caster), "Эти вещи экзорцисту не к лицу.\r\n");

    // Carried, not worn, it may be poisoned.
    unequip_char(dagger);
    cast(Class_spell_poison::object, gsn_poison, nullptr, AFFECT_FROM_SPELL, dagger);
    EXPECT_GE(dagger->affected.find(gsn_poison), 0);
}

} // namespace curses_spells
