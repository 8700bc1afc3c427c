/*
 * Checks the shape-shifting forms from the static table up to what a player reads on screen. The
 * first tests read the table as it stands, while the fixture tests start with a small world and a
 * prototype for each form, and put the player ivan into a form before asking about skills, names
 * or the information card. Ivan's learned percentages do double duty: under a form's skill the
 * number is his mastery of that form, and it scales his other skills while he wears it. The rows
 * are tied to vnums, skills and prototypes by position, so reordering the table breaks several
 * tests at once.
 */
#include "forms.h"

#include "mem.h"
#include "skills.h"
#include "stats.h"

#include "support/form_prototypes.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr int WOLF_VNUM = 42;

// Turns a form's vnum into its table row by subtraction, with no range check, so it must be given
// a vnum that has a row. With 19 as the first vnum, the wolf's 42 gives row 23.
const TRANSMUTTER_FORM& table_row_of(int vnum)
{
    return transmutter_forms[vnum - FORM_FIRST_VNUM];
}

// ---------------------------------------------------------------------------
// The table

TEST(FormTable, RowsFollowTheirFormSkills)
{
    // Row n is the form skill n of the skill table, "basilisk" .. "hamster",
    // which also names the form.
    for (int n = 0; n < FORM_COUNT; ++n) {
        const TRANSMUTTER_FORM& form = transmutter_forms[n];
        // Stops the test on a null pointer, because the next two checks read the skill number
        // through it.
        ASSERT_NE(form.form_skill, nullptr) << form.name;
        // This arithmetic holds as long as the form skills are numbered without a gap and in the
        // order of the rows. A skill inserted between two of them shifts each later row.
        EXPECT_EQ(*form.form_skill, gsn_basilisk + n) << form.name;
        EXPECT_STREQ(skill_table[*form.form_skill].name, form.name);
    }
    EXPECT_STREQ(transmutter_forms[0].rus_name, "василиск");
    const TRANSMUTTER_FORM& wolf = table_row_of(WOLF_VNUM);
    EXPECT_STREQ(wolf.rus_name, "волк");
    EXPECT_STREQ(wolf.description, "Сухопутная полубоевая форма.");
    const int wolf_stats[] = {25, 21, 21, 25, 23};
    // The walk covers as many values as the expected array holds, so that array has to list each
    // stat.
    EXPECT_TRUE(std::equal(std::begin(wolf_stats), std::end(wolf_stats), wolf.stats));
    const double wolf_factors[] = {wolf.hitroll, wolf.armor, wolf.saves, wolf.hit, wolf.mana, wolf.move};
    const double expected_factors[] = {1.5, 1.7, 1.0, 1.1, 0.7, 1.2};
    // The comparison is exact, without a tolerance. It works when the table keeps its factors as
    // doubles made from the same literals; a 1.7 rounded through a float would no longer be equal.
    EXPECT_TRUE(std::equal(std::begin(wolf_factors), std::end(wolf_factors), expected_factors));
    // The row holds the address of the skill number's variable, so this compares addresses and not
    // numbers.
    EXPECT_EQ(wolf.attack, &gsn_bite_throat);
    EXPECT_EQ(wolf.attack_factor, 1.75);
    EXPECT_EQ(wolf.attack_extras, FORM_ATTACK_CRITICAL);
    EXPECT_EQ(wolf.extra_skills[0], nullptr);
    EXPECT_STREQ(transmutter_forms[FORM_COUNT - 1].description, "Оборотень мелкотравчатый иммортальчатый.");
}

// Sweeps the whole table for the rules a new row has to keep, with the form's name in the trace so
// that a failure tells which row broke.
TEST(FormTable, EveryRowKeepsTheRules)
{
    for (const TRANSMUTTER_FORM& form : transmutter_forms) {
        SCOPED_TRACE(form.name);
        const size_t length = strlen(form.description);
        // An empty description must stop the test here: the length is unsigned, so length - 1
        // would wrap round to a huge index on the next line.
        ASSERT_GT(length, 0u);
        EXPECT_EQ(form.description[length - 1], '.');
        for (int stat : form.stats) {
            EXPECT_GE(stat, 10);
            EXPECT_LE(stat, 25);
        }
        for (double factor : {form.hitroll, form.armor, form.saves, form.hit, form.mana, form.move})
            EXPECT_GT(factor, 0.0);
        int extra = 0;
        // The list of added skills ends at a null pointer, so even a full list needs one after its
        // last entry. The size limit is checked after the walk.
        for (; form.extra_skills[extra]; ++extra)
            EXPECT_GT(*form.extra_skills[extra], 0);
        EXPECT_LE(extra, FORM_MAX_EXTRA_SKILLS);
        // The natural attacks are the form-only rows; no attack, no factor.
        if (form.attack) {
            // A natural attack has to carry the form-only flag in the skill table, and the factor
            // then has to be positive. A row without an attack must leave the factor, the extras
            // and the eye chance at zero.
            EXPECT_NE(skill_table[*form.attack].flags & SKILL_FORM_ONLY, 0u);
            EXPECT_GT(form.attack_factor, 0.0);
        } else {
            EXPECT_EQ(form.attack_factor, 0.0);
            EXPECT_EQ(form.attack_extras, 0);
            EXPECT_EQ(form.eye_chance, 0);
        }
        // Resistances are percentages from -100 to 100, and a negative one is allowed, such as the
        // dragon's -30 for kind 2.
        for (int r : form.resist) {
            EXPECT_GE(r, -100);
            EXPECT_LE(r, 100);
        }
    }
}

// The rows whose resistances the table gives as ranges and "every other
// kind", spelled out; kind k at index k - 1.
TEST(FormTable, ResistanceRangesAreSpelledOut)
{
    struct Case {
        int vnum;
        int resist[FORM_RESISTS];
    };
    // Each row needs all its values, since C++ fills a short list with zeros, and zero is a
    // legitimate resistance here. In the mastodon's row, kinds 1 and 5 are 100, kinds 16 and 18
    // are 0, kinds 2 and 3 are 20 and the others are 5.
    const Case cases[] = {
        {29, {100, 20, 20, 5, 100, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 0, 5, 0, 5, 5, 5, 5}},        // mastodon
        {33, {0, 0, 0, 100, -10, 100, 10, 10, 10, 10, 10, 10, 10, 10, 10, 0, 10, 0, 10, 100, 10, 0}}, // phoenix
        {39, {70, 70, 70, 50, 50, 50, 50, 50, 50, 50, 50, 0, 0, 50, 50, 0, 0, 0, 0, 50, 50, 0}}, // turtle
        {44, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
              100}}, // hamster
        {24, {30, -30, 30, 20, -30, 20, 20, 0, 20, 20, 0, 0, 0, 20, 0, 0, 0, 20, 0, 0, 0, 15}}, // dragon
    };
    for (const Case& c : cases) {
        const TRANSMUTTER_FORM& form = table_row_of(c.vnum);
        for (int k = 0; k < FORM_RESISTS; ++k)
            EXPECT_EQ(form.resist[k], c.resist[k]) << form.name << " kind " << k + 1;
    }
}

// ---------------------------------------------------------------------------
// Boot and lookups

class FormsTest : public testing::Test {
protected:
    // Gives ivan mastery 100 of every form, so a test needs to lower just the masteries it is
    // about. The world and the prototypes are members and already exist when this body runs.
    FormsTest()
    {
        ivan = world.ivan;
        for (int n = 0; n < FORM_COUNT; ++n)
            ivan->pcdata->learned[*transmutter_forms[n].form_skill] = 100;
    }

    // Has to stay declared before the prototypes, which are built from it; members are constructed
    // in this order and destroyed in reverse.
    TinyWorld world;
    FormPrototypes forms{world};
    CHAR_DATA* ivan = nullptr;
};

// The link must be the very prototype object of vnum 19 + n, not an equal copy. The fixture has
// already set it up, so the body only compares pointers.
TEST_F(FormsTest, BootLinksEveryRowToItsPrototype)
{
    for (int n = 0; n < FORM_COUNT; ++n)
        EXPECT_EQ(transmutter_forms[n].prototype, forms.proto(FORM_FIRST_VNUM + n)) << transmutter_forms[n].name;
}

TEST_F(FormsTest, AllowedSkillsOfEachForm)
{
    // crusader strike is a paladin's: only the immortals' hamster has it.
    ASSERT_NE(skill_table[gsn_crusader_strike].flags & SKILL_SUPERCLASS, 0u);
    // These two premises are asserted because the crusader strike rows below rest on them: the
    // skill must belong to a superclass and have a rating for the hamster's row to mean anything.
    ASSERT_GT(skill_table[gsn_crusader_strike].ratings[1], 0);
    struct Case {
        const char* what;
        int vnum;
        int* sn;
        bool allowed;
    };
    // Several skills appear in pairs, once refused and once allowed, so that neither a table of
    // all zeros nor one of all ones could pass. Swoop is refused to the wolf and allowed to form
    // 25; kick is refused to the wolf and allowed to forms 29, 32 and 40.
    const Case cases[] = {
        {"an ordinary skill", WOLF_VNUM, &gsn_dodge, true},
        {"another form's skill", WOLF_VNUM, &gsn_bear, true},
        {"a shared lycanthrope skill", WOLF_VNUM, &gsn_hologram, true},
        {"absorption, shared though a necromancer's", WOLF_VNUM, &gsn_absorption, true},
        {"another superclass's skill", WOLF_VNUM, &gsn_crusader_strike, false},
        {"the own natural attack", WOLF_VNUM, &gsn_bite_throat, true},
        {"another form's natural attack", WOLF_VNUM, &gsn_tear, false},
        {"another form's added skill", WOLF_VNUM, &gsn_swoop, false},
        {"the own added skill", 25, &gsn_swoop, true},
        {"kick without the row", WOLF_VNUM, &gsn_kick, false},
        {"kick of the mastodon", 29, &gsn_kick, true},
        {"kick of the pegasus", 32, &gsn_kick, true},
        {"kick of the unicorn", 40, &gsn_kick, true},
        {"charm person", WOLF_VNUM, &gsn_charm_person, false},
        {"the hamster's rated superclass skill", 44, &gsn_crusader_strike, true},
        {"the hamster's attack", 44, &gsn_shocking_embrace, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table_row_of(c.vnum).allowed[*c.sn] != 0, c.allowed) << c.what;
}

TEST_F(FormsTest, FormByNameAndVnum)
{
    struct Case {
        const char* text;
        int vnum; // 0: none
    };
    // A name matches by its beginning, in English or Russian, in either case, and the first
    // fitting row wins: "b" fits both basilisk (19) and bear (21) and gives 19, while "be" gives
    // 21. Text longer than the name, as in "hamsters", does not match. Empty text finds nothing,
    // although it begins every name.
    const Case cases[] = {
        {"wolf", 42}, {"вол", 42}, {"ВОЛК", 42}, {"b", 19}, {"be", 21}, {"летучая", 20}, {"мышь", 0},
        {"hamsters", 0}, {"", 0}, {"x", 0},
    };
    for (const Case& c : cases) {
        const TRANSMUTTER_FORM* form = form_by_name(ivan, c.text);
        EXPECT_EQ(form, c.vnum ? &table_row_of(c.vnum) : nullptr) << c.text;
    }
    EXPECT_EQ(form_by_name(ivan, nullptr), nullptr);
    // The vnums on both sides of the range, 18 and 45, must give null, while 19 and 44 give the
    // first and last of the 26 rows.
    EXPECT_EQ(form_by_vnum(18), nullptr);
    EXPECT_EQ(form_by_vnum(19), &transmutter_forms[0]);
    EXPECT_EQ(form_by_vnum(44), &transmutter_forms[FORM_COUNT - 1]);
    EXPECT_EQ(form_by_vnum(45), nullptr);
}

// Walks through the conditions for having a form one at a time: ivan in his own body, in the
// wolf's, with the form view off, and in a body of his own race, then a mobile and a null pointer.
TEST_F(FormsTest, OnlyAPlayerInAnotherBodyHasAForm)
{
    EXPECT_EQ(get_char_form(ivan), nullptr) << "own body";
    EXPECT_STREQ(form_name(ivan, true), "");

    forms.put_in_form(ivan, WOLF_VNUM);
    EXPECT_EQ(get_char_form(ivan), &table_row_of(WOLF_VNUM));
    EXPECT_STREQ(form_name(ivan, true), "волк");
    EXPECT_STREQ(form_name(ivan, false), "wolf");

    // The swap returns the former setting, which is put back two lines below. The setting is not
    // part of ivan, so leaving it off would hide forms from the code that runs afterwards.
    const bool view = form_view_swap(false);
    EXPECT_EQ(get_char_form(ivan), nullptr) << "the form view off shows the own self";
    form_view_set(view);

    // A body of the player's own race is no other form.
    forms.set_race(WOLF_VNUM, ivan->race);
    EXPECT_EQ(get_char_form(ivan), nullptr);

    // The mobile is made from a prototype that is also a form's, so the prototype alone cannot be
    // what decides.
    CHAR_DATA* mobile = world.add_mobile(forms.proto(30), world.square);
    EXPECT_EQ(get_char_form(mobile), nullptr) << "the owl's own mobile is no lycanthrope";
    EXPECT_EQ(get_char_form(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Skills in a form

// The transformation under way, toward a row (-1: the own body).
void start_form_change(CHAR_DATA* ch, int target_row)
{
    AFFECT af;
    // On a return the affect is named after the form being left, so the character must still be in
    // one, or this dereferences null. On the way into a form it is named after the target.
    af.type = target_row < 0 ? *get_char_form(ch)->form_skill : *transmutter_forms[target_row].form_skill;
    af.duration = 8;
    af.apply = APPLY_FORM_TARGET;
    // Holds a table row and not a vnum: the bear is 21 - 19 = 2, and -1 stands for the own body.
    af.modifier = target_row;
    ch->affected.push(af);
    af.apply = APPLY_FORM_SIZE;
    af.modifier = 0;
    ch->affected.push(af);
    ch->affected_by |= AFF_MORPHING;
}

TEST_F(FormsTest, SkillPercentInAForm)
{
    constexpr int BEAR_ROW = 21 - FORM_FIRST_VNUM;
    constexpr int OWN_BODY = -1;
    // This value and the next are private to the test and must not reach start_form_change, which
    // takes any negative row as a return to the own body.
    constexpr int NO_CHANGE = -2;
    constexpr int LOST_AFFECT = -3;
    struct Case {
        const char* what;
        int* sn;
        int learned;
        int mastery;   // of the wolf
        int change;    // target row, OWN_BODY, NO_CHANGE or LOST_AFFECT
        int target;    // mastery of the target form
        int expected;
    };
    // The learned value is multiplied by the mastery over 100, and when entering another form by
    // the target's mastery as well: 100 at 50 gives 50, then at 40 gives 20. An allowed skill does
    // not fall below 2, so 100 at mastery 1 gives 2 instead of 1. A forbidden one is 0 whatever
    // the numbers.
    const Case cases[] = {
        {"full mastery keeps the learned percentage", &gsn_dodge, 80, 100, NO_CHANGE, 0, 80},
        {"mastery scales it", &gsn_dodge, 50, 50, NO_CHANGE, 0, 25},
        {"an allowed skill gives at least 2", &gsn_dodge, 100, 1, NO_CHANGE, 0, 2},
        {"a forbidden skill gives 0 even at 100", &gsn_kick, 100, 100, NO_CHANGE, 0, 0},
        {"another superclass's skill gives 0", &gsn_crusader_strike, 100, 100, NO_CHANGE, 0, 0},
        {"returning: the natural attack goes", &gsn_bite_throat, 100, 100, OWN_BODY, 0, 0},
        {"returning: other skills stay", &gsn_dodge, 60, 50, OWN_BODY, 0, 30},
        {"entering: times the target's mastery", &gsn_dodge, 100, 50, BEAR_ROW, 40, 20},
        {"entering: the target must allow it", &gsn_bite_throat, 100, 100, BEAR_ROW, 100, 0},
        {"entering: still at least 2", &gsn_dodge, 100, 100, BEAR_ROW, 0, 2},
        {"the change without its affect", &gsn_dodge, 100, 100, LOST_AFFECT, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a settled wolf: the affects and the morphing bit of the row before
        // are dropped, otherwise its change would still count.
        forms.put_in_form(ivan, WOLF_VNUM);
        ivan->affected.clear();
        ivan->affected_by &= ~AFF_MORPHING;
        ivan->pcdata->learned[gsn_wolf] = c.mastery;
        ivan->pcdata->learned[gsn_bear] = c.target;
        // Sets the bit without any affect to say where the change leads, a state in which even an
        // allowed skill gives 0.
        if (c.change == LOST_AFFECT)
            ivan->affected_by |= AFF_MORPHING;
        else if (c.change != NO_CHANGE)
            start_form_change(ivan, c.change);
        EXPECT_EQ(form_skill_percent(ivan, *c.sn, c.learned), c.expected);
    }
    ivan->affected.clear();
}

// The rule reaches every skill question of a shape-shifted player.
TEST_F(FormsTest, GetSkillAsksTheForm)
{
    ivan->level = 50;
    ivan->pcdata->learned[gsn_dodge] = 90;
    ivan->pcdata->learned[gsn_kick] = 90;
    // Asked before the change of body, this shows that 90 is reachable at this level, so the 0 for
    // kick at the end can be put down to the form. Dodge becomes 90 * 50 / 100 = 45.
    EXPECT_EQ(get_skill(ivan, gsn_kick), 90) << "own body";
    forms.put_in_form(ivan, WOLF_VNUM);
    ivan->pcdata->learned[gsn_wolf] = 50;
    EXPECT_EQ(get_skill(ivan, gsn_dodge), 45);
    EXPECT_EQ(get_skill(ivan, gsn_kick), 0);
}

// ---------------------------------------------------------------------------
// The card of a form

// A card text as a reader with colour gets it.
std::string card_in_colour(std::string text)
{
    const struct {
        const char* code;
        const char* escape;
    } colours[] = {{"{W", "\x1b[1;37m"}, {"{w", "\x1b[0;37m"}};
    // The search resumes at the place just replaced. That cannot loop, because the escapes contain
    // no brace and so never form a colour code again.
    for (const auto& colour : colours)
        for (size_t at = text.find(colour.code); at != std::string::npos; at = text.find(colour.code, at))
            text.replace(at, 2, colour.escape);
    return text;
}

TEST_F(FormsTest, InformationCard)
{
    OutputCapture capture;
    ivan->act |= PLR_COLOUR;
    capture.attach(ivan);
    struct Case {
        const char* what;
        const char* name;
        bool russian;
        std::string expected;
    };
    // The headings stay Russian in both languages; the size, the abilities and the skill names
    // follow the player's setting. Lines without content differ: the eye chance line is left out,
    // a missing attack becomes a single line, and the heading of the added skills is printed even
    // when none follow.
    const Case cases[] = {
        {"an attack with extras and an eye chance", "manticore", true,
         "{wПараметры формы {Wmanticore{w/{Wмантикора{w:\r\n"
         "Описание: Сухопутная магическая боевая форма (атакующая).\r\n"
         "Размер: средний.\r\n"
         "Природные способности: нет.\r\n"
         "Поправки к параметрам:\r\n"
         "Str(Сил): {W25{w  Int(Инт): {W25{w  Wis(Муд): {W25{w  Dex(Лов): {W25{w  Con(Сло): {W23{w\r\n"
         "HR(Точн): {W1.5{w    AC(Брон): {W1.6{w    Svs(Маг): {W1.3{w\r\n"
         "HP(Здор): {W1.2{w    MP(Мана): {W1.0{w    Mov(Двж): {W1.2{w\r\n"
         "Альтернативная атака: {Wжало скорпиона{w ({Wуровень * 2.12{w)\r\n"
         " с шансом отравления.\r\n"
         "  Шанс повреждения глаз: {W18{w%\r\n"
         "Дополнительные умения: 'ядовитый укус'\r\n"},
        {"two extras in their order, in English", "wyv", false,
         "{wПараметры формы {Wwyvern{w/{Wвиверна{w:\r\n"
         "Описание: Промежуточная форма между драконами и птицами.\r\n"
         "Размер: medium.\r\n"
         "Природные способности: none.\r\n"
         "Поправки к параметрам:\r\n"
         "Str(Сил): {W25{w  Int(Инт): {W25{w  Wis(Муд): {W25{w  Dex(Лов): {W23{w  Con(Сло): {W24{w\r\n"
         "HR(Точн): {W0.8{w    AC(Брон): {W1.1{w    Svs(Маг): {W1.0{w\r\n"
         "HP(Здор): {W1.4{w    MP(Мана): {W1.0{w    Mov(Двж): {W1.0{w\r\n"
         "Альтернативная атака: {Wbite throat{w ({Wуровень * 1.75{w)\r\n"
         " с шансом отравления, с шансом критического удара.\r\n"
         "Дополнительные умения:\r\n"},
        {"no attack", "шер", true,
         "{wПараметры формы {Whornet{w/{Wшершень{w:\r\n"
         "Описание: Дневная небоевая форма. Разведка, поиск, шпионаж.\r\n"
         "Размер: средний.\r\n"
         "Природные способности: нет.\r\n"
         "Поправки к параметрам:\r\n"
         "Str(Сил): {W10{w  Int(Инт): {W18{w  Wis(Муд): {W18{w  Dex(Лов): {W25{w  Con(Сло): {W10{w\r\n"
         "HR(Точн): {W2.5{w    AC(Брон): {W1.5{w    Svs(Маг): {W1.0{w\r\n"
         "HP(Здор): {W0.7{w    MP(Мана): {W1.0{w    Mov(Двж): {W2.0{w\r\n"
         "Альтернативная атака: {Wотсутствует{w.\r\n"
         "Дополнительные умения: 'перелёт' 'ядовитый укус'\r\n"},
        {"an unknown name", "xyz", true, "Неизвестная форма.\r\n"},
        {"no name in the own body", "", true, "Ты в обычной форме.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setting stays on ivan between rows, so each row has to set or clear it explicitly.
        if (c.russian)
            ivan->pcdata->config |= CONFIG_RUSCMD;
        else
            ivan->pcdata->config &= ~CONFIG_RUSCMD;
        show_form_information(ivan, c.name);
        EXPECT_EQ(capture.take(ivan), card_in_colour(c.expected));
    }
}

TEST_F(FormsTest, InformationCardOfTheOwnFormWithItsSpells)
{
    OutputCapture capture;
    ivan->act |= PLR_COLOUR;
    capture.attach(ivan);
    ivan->pcdata->config |= CONFIG_RUSCMD;
    // Infravision is given to both the race and the wolf's prototype, haste to the prototype
    // alone. The card must show infravision once, under the race, and keep just haste for the
    // form.
    forms.beast->spells.op_sn(true, gsn_infravision, true);
    MOB_INDEX_DATA* wolf = forms.proto(WOLF_VNUM);
    wolf->spells.op_sn(true, gsn_infravision, true);
    wolf->spells.op_sn(true, gsn_haste, true);
    wolf->off_flags = 0;
    forms.put_in_form(ivan, WOLF_VNUM);

    show_form_information(ivan, "");
    const std::string card = capture.take(ivan);
    EXPECT_EQ(card.rfind(card_in_colour("{wПараметры формы {Wwolf{w/{Wволк{w:\r\n"), 0), 0u) << card;
    // Both searches include the line end straight after the spell, so a second spell on either
    // line would make them fail.
    EXPECT_NE(card.find(card_in_colour("Постоянные воздействия расы: {Wинфразрение{w\r\n")), std::string::npos) << card;
    EXPECT_NE(card.find(card_in_colour("Постоянные воздействия формы: {Wускорение{w\r\n")), std::string::npos) << card;
}

} // namespace
