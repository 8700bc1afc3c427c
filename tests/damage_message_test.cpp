// The damage texts the room, the attacker and the victim read, the scope
// that names damage no skill names, and the per-fight figures of players
// with the math option.
#include "damage_message.h"

#include <cstring>
#include <ostream>
#include <string>

#include "act.h"
#include "comm.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "std/scoped_value.h"
#include "tables.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

namespace {

// Resolves to a blow's own noun, so tests that pass it without a scope noun read "удар кулаком".
// It is also the fallback that an unknown source is turned into, so
// UnknownSourceIsLoggedAndShownAsPunch depends on this exact offset.
constexpr int PUNCH_SN = PLAIN_BLOW + 17; // "удар||а|у||ом|е кулаком", masculine
// Each word is a stem followed by six endings split by bars: nominative, genitive, dative,
// accusative, instrumental, prepositional. An empty ending leaves the bare stem. Both words
// decline together, so the dative picks "им" and "ам" and gives "горящим рукам", as the immune
// text needs.
constexpr const char* NOUN_HANDS_TEXT = "горящ|ие|их|им|ие|ими|их рук|и||ам|и|ами|ах";
// The stem is only "кам" because the vowel drops in the other cases: nominative "камень" leads a
// sentence, while dative "камню" follows "нечувствительна к".
constexpr const char* NOUN_STONE_TEXT = "кам|ень|ня|ню|ень|нем|не";

// Ivan (level 10) strikes Maria (level 12) in the square while Petr looks
// on; each reads his own connection.
class DamageMessageTest : public ::testing::Test {
protected:
    // Petr has to exist before the loops below, which attach and configure all three readers. A
    // character that a test adds later is not covered and needs its own attach call, as Olga does.
    DamageMessageTest()
    {
        petr = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 10, w.square);
        for (CHAR_DATA* ch : {w.ivan, w.maria, petr})
            capture.attach(ch);
        // The relative scale divides by this maximum, so 30 damage reads as 30 * 10000 / 300 =
        // 1000, and 31 reads as 1033, already one row further. Tests that show relative texts
        // count on 300 unless they set another maximum.
        w.maria->max_hit = 300;
        w.maria->hit = 300;
        // Everybody reads the absolute scale unless a test says otherwise.
        for (CHAR_DATA* ch : {w.ivan, w.maria, petr})
            set_absolute(ch, true);
    }

    // Touches the one bit and leaves the reader's other options as they were, so it can be mixed
    // with the CONFIG_FIGHTSPAM and CONFIG_MATH changes the tests make.
    void set_absolute(CHAR_DATA* ch, bool on)
    {
        if (on)
            ch->pcdata->config |= CONFIG_ABSDAMAGE;
        else
            ch->pcdata->config &= ~CONFIG_ABSDAMAGE;
    }

    // Fills in only the four fields that every case needs; the flags for immune, ranged and trap
    // keep the struct's defaults until a test sets them. Ivan is always the attacker, so passing
    // w.ivan as victim makes the damage self-inflicted.
    DamageMessage message(int dam, int sn, CHAR_DATA* victim = nullptr)
    {
        DamageMessage m;
        m.dam = dam;
        m.sn = sn;
        m.ch = w.ivan;
        m.victim = victim ? victim : w.maria;
        return m;
    }

    // Declared ahead of the capture, so it is destroyed after it: the characters still exist while
    // the capture goes away. Keep this order.
    TinyWorld w;
    CHAR_DATA* petr = nullptr;
    OutputCapture capture;
};

// ---------------------------------------------------------------------------
// The word tables

TEST(DamageWords, TablesHaveTheirSizesEndsAndRisingThresholds)
{
    // Row 0 is the miss row. Its words end in "мимо", which governs the genitive, so the victim's
    // name takes another case here than in the wounding rows.
    EXPECT_STREQ(relative_damage_words[0].singular, "промахивается мимо");
    EXPECT_STREQ(relative_damage_words[0].plural, "промахиваются мимо");
    // Thresholds on this scale are shares of the victim's maximum in ten-thousandths, so 10000 is
    // damage equal to the whole maximum. Anything above it, such as 900 of 300, still reads as
    // this last row.
    EXPECT_EQ(relative_damage_words[RELATIVE_DAMAGE_WORDS - 1].threshold, 10000);
    EXPECT_STREQ(relative_damage_words[RELATIVE_DAMAGE_WORDS - 1].singular,
                 "=<*) (*>= ! РАЗРЫВАЕТ В КЛОЧЬЯ ! =<*) (*>=");
    // The absolute scale compares the damage itself. Its last row starts at 1501, and 40000 stays
    // in that row although it is above the threshold.
    EXPECT_EQ(absolute_damage_words[ABSOLUTE_DAMAGE_WORDS - 1].threshold, 30000);
    EXPECT_STREQ(absolute_damage_words[ABSOLUTE_DAMAGE_WORDS - 1].plural,
                 "=<*] () [*>= !! РАЗРЫВАЮТ В КЛОЧЬЯ !! =<*] () [*>=");
    // The index runs to the length of the table under test while the words are compared with the
    // absolute table, so the absolute table must be at least as long as the relative one. It goes
    // on past the shared rows with a stronger ending.
    for (const auto& [rows, count] : {std::pair{relative_damage_words, RELATIVE_DAMAGE_WORDS},
                                      std::pair{absolute_damage_words, ABSOLUTE_DAMAGE_WORDS}}) {
        EXPECT_EQ(rows[0].threshold, 0);
        for (int i = 1; i < count; ++i) {
            // A threshold is the highest value its row still takes: 36 reads as row 9 and 37 as
            // row 10. Two equal thresholds would leave the second row with no value that reaches
            // it, hence the strict comparison.
            EXPECT_GT(rows[i].threshold, rows[i - 1].threshold) << "row " << i;
            // Both scales share the words row by row.
            EXPECT_STREQ(rows[i].singular, absolute_damage_words[i].singular) << "row " << i;
            EXPECT_STREQ(rows[i].plural, absolute_damage_words[i].plural) << "row " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Dam_message through the dispatcher, as the three sides read it

enum DamageNoun { NOUN_PUNCH, NOUN_PLURAL, NOUN_BACKSTAB, NOUN_NONE };

// One call of show_damage_messages with the three texts expected from it. The rows are filled by
// position, so a new field in the middle shifts every row; the four neighbouring bools would take
// a shifted value without a compile error.
struct DamageTextCase {
    // Doubles as the suffix of the generated test name, so it must be unique in the table and hold
    // no spaces or punctuation.
    const char* name;
    int dam;
    // Goes into the relative scale only. Zero is a legal value and selects the last row instead of
    // dividing, and 1 of 100000, less than one ten-thousandth, still reads as row 1 because the
    // damage is not zero.
    int victim_max_hit;
    bool absolute;     // every reader has absdamage
    // Selects the scope's noun and the skill number together, since the two have to fit each
    // other; the test body does the mapping.
    DamageNoun noun;
    bool by_char;      // false: a scope says no character did it
    bool self;         // Ivan hurts himself
    // Replaces the damage wording altogether, whatever scale the reader uses. The victim then
    // stands in the nominative and the noun in the dative for the room.
    bool immune;
    bool ranged;
    const char* room;  // what Petr reads
    // What Ivan reads when he strikes somebody else. Rows with self set leave it empty, and the
    // test does not compare it for them.
    const char* attacker;
    // What the one who is hurt reads: Maria as a rule, Ivan in the self-inflicted rows.
    const char* victim;
};

// GoogleTest prints the parameter through this when a case fails; without it the report would show
// the struct as raw bytes.
std::ostream& operator<<(std::ostream& out, const DamageTextCase& c)
{
    return out << c.name;
}

// Maria is level 12: a blow below 12 ends with ".".
const DamageTextCase damage_text_cases[] = {
    // Misses read the victim in the genitive.
    {"Miss", 0, 300, false, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана промахивается мимо Марии.\r\n", "Твой удар кулаком промахивается мимо Марии.\r\n",
     "Удар кулаком Ивана промахивается мимо тебя.\r\n"},
    {"MissAbsolute", 0, 300, true, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана промахивается мимо Марии.\r\n", "Твой удар кулаком промахивается мимо Марии.\r\n",
     "Удар кулаком Ивана промахивается мимо тебя.\r\n"},
    // With a maximum of 10000 the relative scale measures the damage itself.
    {"RelativeRow1Top", 2, 10000, false, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана чуть царапает Марию.\r\n", "Твой удар кулаком чуть царапает Марию.\r\n",
     "Удар кулаком Ивана чуть царапает тебя.\r\n"},
    {"RelativeRow2Bottom", 3, 10000, false, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана слегка царапает Марию.\r\n", "Твой удар кулаком слегка царапает Марию.\r\n",
     "Удар кулаком Ивана слегка царапает тебя.\r\n"},
    {"BelowLevelEndsWithPeriod", 11, 10000, false, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана задевает Марию.\r\n", "Твой удар кулаком задевает Марию.\r\n",
     "Удар кулаком Ивана задевает тебя.\r\n"},
    {"AtLevelEndsWithMark", 12, 10000, false, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана задевает Марию!\r\n", "Твой удар кулаком задевает Марию!\r\n",
     "Удар кулаком Ивана задевает тебя!\r\n"},
    {"RelativeRow6Top", 30, 10000, false, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана сильно задевает Марию!\r\n", "Твой удар кулаком сильно задевает Марию!\r\n",
     "Удар кулаком Ивана сильно задевает тебя!\r\n"},
    {"RelativeRow7Bottom", 31, 10000, false, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана чуть ранит Марию!\r\n", "Твой удар кулаком чуть ранит Марию!\r\n",
     "Удар кулаком Ивана чуть ранит тебя!\r\n"},
    // 30 of 300 is 1000 per 10000: row 16, whatever "сильно ранит" one might expect.
    {"ThirtyOfThreeHundredRelative", 30, 300, false, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана === ОБЕЗОБРАЖИВАЕТ === Марию!\r\n", "Твой удар кулаком === ОБЕЗОБРАЖИВАЕТ === Марию!\r\n",
     "Удар кулаком Ивана === ОБЕЗОБРАЖИВАЕТ === тебя!\r\n"},
    {"ThirtyOfThreeHundredAbsolute", 30, 300, true, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана немного ранит Марию!\r\n", "Твой удар кулаком немного ранит Марию!\r\n",
     "Удар кулаком Ивана немного ранит тебя!\r\n"},
    {"RelativeJustOverRow16", 31, 300, false, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана ==== ПЕРЕМАЛЫВАЕТ ==== Марию!\r\n", "Твой удар кулаком ==== ПЕРЕМАЛЫВАЕТ ==== Марию!\r\n",
     "Удар кулаком Ивана ==== ПЕРЕМАЛЫВАЕТ ==== тебя!\r\n"},
    // A scratch on a giant is still a wound, not a miss.
    {"TinyShareIsNoMiss", 1, 100000, false, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана чуть царапает Марию.\r\n", "Твой удар кулаком чуть царапает Марию.\r\n",
     "Удар кулаком Ивана чуть царапает тебя.\r\n"},
    {"NoMaximumIsTheWorst", 5, 0, false, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана =<*) (*>= ! РАЗРЫВАЕТ В КЛОЧЬЯ ! =<*) (*>= Марию.\r\n",
     "Твой удар кулаком =<*) (*>= ! РАЗРЫВАЕТ В КЛОЧЬЯ ! =<*) (*>= Марию.\r\n",
     "Удар кулаком Ивана =<*) (*>= ! РАЗРЫВАЕТ В КЛОЧЬЯ ! =<*) (*>= тебя.\r\n"},
    {"MoreThanTheMaximum", 900, 300, false, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана =<*) (*>= ! РАЗРЫВАЕТ В КЛОЧЬЯ ! =<*) (*>= Марию!\r\n",
     "Твой удар кулаком =<*) (*>= ! РАЗРЫВАЕТ В КЛОЧЬЯ ! =<*) (*>= Марию!\r\n",
     "Удар кулаком Ивана =<*) (*>= ! РАЗРЫВАЕТ В КЛОЧЬЯ ! =<*) (*>= тебя!\r\n"},
    {"AbsoluteRow9Top", 36, 300, true, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана ранит Марию!\r\n", "Твой удар кулаком ранит Марию!\r\n", "Удар кулаком Ивана ранит тебя!\r\n"},
    {"AbsoluteRow10Bottom", 37, 300, true, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана сильно ранит Марию!\r\n", "Твой удар кулаком сильно ранит Марию!\r\n",
     "Удар кулаком Ивана сильно ранит тебя!\r\n"},
    {"AbsoluteRow25Top", 1500, 300, true, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана =<*) (*>= ! РАЗРЫВАЕТ В КЛОЧЬЯ ! =<*) (*>= Марию!\r\n",
     "Твой удар кулаком =<*) (*>= ! РАЗРЫВАЕТ В КЛОЧЬЯ ! =<*) (*>= Марию!\r\n",
     "Удар кулаком Ивана =<*) (*>= ! РАЗРЫВАЕТ В КЛОЧЬЯ ! =<*) (*>= тебя!\r\n"},
    {"AbsoluteRow26", 1501, 300, true, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана =<*] () [*>= !! РАЗРЫВАЕТ В КЛОЧЬЯ !! =<*] () [*>= Марию!\r\n",
     "Твой удар кулаком =<*] () [*>= !! РАЗРЫВАЕТ В КЛОЧЬЯ !! =<*] () [*>= Марию!\r\n",
     "Удар кулаком Ивана =<*] () [*>= !! РАЗРЫВАЕТ В КЛОЧЬЯ !! =<*] () [*>= тебя!\r\n"},
    {"AbsoluteBeyondTheCap", 40000, 300, true, NOUN_PUNCH, true, false, false, false,
     "Удар кулаком Ивана =<*] () [*>= !! РАЗРЫВАЕТ В КЛОЧЬЯ !! =<*] () [*>= Марию!\r\n",
     "Твой удар кулаком =<*] () [*>= !! РАЗРЫВАЕТ В КЛОЧЬЯ !! =<*] () [*>= Марию!\r\n",
     "Удар кулаком Ивана =<*] () [*>= !! РАЗРЫВАЕТ В КЛОЧЬЯ !! =<*] () [*>= тебя!\r\n"},
    // A plural noun takes the plural verb and the plural possessives.
    {"PluralNoun", 36, 300, true, NOUN_PLURAL, true, false, false, false,
     "Горящие руки Ивана ранят Марию!\r\n", "Твои горящие руки ранят Марию!\r\n",
     "Горящие руки Ивана ранят тебя!\r\n"},
    {"PluralNounMiss", 0, 300, false, NOUN_PLURAL, true, false, false, false,
     "Горящие руки Ивана промахиваются мимо Марии.\r\n", "Твои горящие руки промахиваются мимо Марии.\r\n",
     "Горящие руки Ивана промахиваются мимо тебя.\r\n"},
    {"Immune", 0, 300, false, NOUN_PUNCH, true, false, true, false,
     "Мария неуязвима к удару кулаком Ивана!\r\n", "Мария неуязвима к твоему удару кулаком!\r\n",
     "Удар кулаком Ивана не может повредить тебе.\r\n"},
    {"ImmuneAbsoluteReaders", 0, 300, true, NOUN_PLURAL, true, false, true, false,
     "Мария неуязвима к горящим рукам Ивана!\r\n", "Мария неуязвима к твоим горящим рукам!\r\n",
     "Горящие руки Ивана не может повредить тебе.\r\n"},
    // Thrown or shot: the room is not told who.
    {"Ranged", 36, 300, true, NOUN_PUNCH, true, false, false, true, "Удар кулаком ранит Марию!\r\n",
     "Твой удар кулаком ранит Марию!\r\n", "Удар кулаком ранит тебя!\r\n"},
    {"RangedImmune", 0, 300, false, NOUN_PUNCH, true, false, true, true, "Мария неуязвима к удару кулаком!\r\n",
     "Мария неуязвима к твоему удару кулаком!\r\n", "Удар кулаком не может повредить тебе.\r\n"},
    {"Backstab", 36, 300, true, NOUN_BACKSTAB, true, false, false, false, "Удар сзади Ивана в спину ранит Марию!\r\n",
     "Твой удар сзади в спину ранит Марию!\r\n", "Удар сзади в спину ранит тебя!\r\n"},
    // Nobody did it: the noun leads with a capital and names nobody.
    {"NotByCharacter", 36, 300, true, NOUN_NONE, false, false, false, false, "Камень ранит Марию!\r\n",
     "Камень ранит её!\r\n", "Камень ранит тебя!\r\n"},
    {"NotByCharacterMiss", 0, 300, false, NOUN_NONE, false, false, false, false,
     "Камень промахивается мимо Марии.\r\n", "Камень промахивается мимо неё.\r\n",
     "Камень промахивается мимо тебя.\r\n"},
    {"NotByCharacterImmune", 0, 300, false, NOUN_NONE, false, false, true, false,
     "Мария нечувствительна к камню.\r\n", "Мария нечувствительна к камню.\r\n",
     "Камень не может повредить тебе.\r\n"},
    // Ivan hurts himself: the room and Ivan read; attacker column unused.
    {"SelfInflicted", 36, 300, true, NOUN_PUNCH, true, true, false, false, "Удар кулаком Ивана ранит его!\r\n", "",
     "Твой удар кулаком ранит тебя!\r\n"},
    {"SelfInflictedImmune", 0, 300, false, NOUN_PUNCH, true, true, true, false,
     "Иван нечувствителен к своему удару кулаком.\r\n", "", "К счастью, тебе это не вредит.\r\n"},
    {"SelfInflictedByNobody", 36, 300, true, NOUN_NONE, false, true, false, false, "Камень ранит Ивана!\r\n", "",
     "Камень ранит тебя!\r\n"},
};

// Joins the fixture's world and readers to the table, so each row runs in a freshly built world
// and no text or option leaks from one row to the next.
class DamageTextTest : public DamageMessageTest, public ::testing::WithParamInterface<DamageTextCase> {};

// Turns a row into a scope plus a message, sends it once and compares what each of the three
// connections received. Sending once matters, because all the texts must come from the same call.
TEST_P(DamageTextTest, EachSideReadsItsText)
{
    const DamageTextCase& c = GetParam();
    CHAR_DATA* victim = c.self ? w.ivan : w.maria;
    victim->max_hit = c.victim_max_hit;
    // Ivan starts at level 10, so he is raised when he is the victim. The border between "." and
    // "!" then lies at 12 for the whole table: 11 ends with a period and 12 with a mark.
    victim->level = 12;
    for (CHAR_DATA* ch : {w.ivan, w.maria, petr})
        set_absolute(ch, c.absolute);

    // These values stand as they are for NOUN_PUNCH: a null scope noun means that the noun is
    // taken from the skill number.
    int sn = PUNCH_SN;
    const char* scope_noun = nullptr;
    int scope_sex = SEX_MALE;
    // The skill number stays PUNCH_SN on purpose: the text must still say "горящие руки", which
    // shows that a scope noun wins over the skill's own. SEX_PLURAL is what brings the plural verb
    // and "твои".
    if (c.noun == NOUN_PLURAL) {
        scope_noun = NOUN_HANDS_TEXT;
        scope_sex = SEX_PLURAL;
    } else if (c.noun == NOUN_BACKSTAB) {
        // Takes its noun from the skill, not from the scope, so this row also covers the lookup of
        // a real skill's name.
        sn = gsn_backstab;
    } else if (c.noun == NOUN_NONE) {
        scope_noun = NOUN_STONE_TEXT;
        // A negative number names no skill, which leaves the scope as the only source of the noun.
        sn = -1;
    }
    // Must stay alive until show_damage_messages has run, because the message itself carries
    // neither the noun nor by_char; both are read from the current scope.
    DamageMessageScope scope(c.by_char, scope_noun, scope_sex);
    DamageMessage m = message(c.dam, sn, victim);
    m.immune = c.immune;
    m.ranged = c.ranged;
    // Set apart from ranged because the two differ for the room. A backstab hides Ivan's name from
    // the victim only, while a ranged blow hides it from the room as well.
    m.ranged_or_backstab = c.ranged || c.noun == NOUN_BACKSTAB;
    // Zero adds no filter of its own, so these texts go out whether or not a reader has asked for
    // fight spam.
    show_damage_messages(m, 0);

    EXPECT_EQ(capture.take(petr), c.room);
    // When Ivan hurts himself he reads the victim's text, and Maria becomes one more onlooker who
    // must read the same as Petr.
    if (c.self) {
        EXPECT_EQ(capture.take(w.ivan), c.victim);
        EXPECT_EQ(capture.take(w.maria), c.room);
    } else {
        EXPECT_EQ(capture.take(w.ivan), c.attacker);
        EXPECT_EQ(capture.take(w.maria), c.victim);
    }
}

// The last argument names each test after its row instead of its index, so a failing row can be
// found and run by name.
INSTANTIATE_TEST_SUITE_P(Texts, DamageTextTest, ::testing::ValuesIn(damage_text_cases),
                         [](const ::testing::TestParamInfo<DamageTextCase>& info) { return std::string(info.param.name); });

// A single message has to reach two onlookers in different words, so the scale must be picked per
// reader and not once per message.
TEST_F(DamageMessageTest, EachKindOfReaderGetsItsOwnScale)
{
    CHAR_DATA* olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 10, w.square);
    capture.attach(olga);
    set_absolute(olga, true);
    set_absolute(petr, false);
    // On Petr's relative scale 30 of 300 is 1000 ten-thousandths, a row in capitals; on Olga's
    // scale the plain 30 is still a light wound.
    DamageMessage m = message(30, PUNCH_SN);
    show_damage_messages(m, 0);
    EXPECT_EQ(capture.take(petr), "Удар кулаком Ивана === ОБЕЗОБРАЖИВАЕТ === Марию!\r\n");
    EXPECT_EQ(capture.take(olga), "Удар кулаком Ивана немного ранит Марию!\r\n");
}

// "сверху" is expected when the attacker is mounted and the noun comes from the blow itself.
TEST_F(DamageMessageTest, RiderStrikesFromAbove)
{
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    // The link runs both ways, from rider to mount and back, so both ends are set here and both
    // are cleared at the end of the test.
    w.ivan->mount = horse;
    horse->rider = w.ivan;
    DamageMessage m = message(36, PUNCH_SN);
    show_damage_messages(m, 0);
    EXPECT_EQ(capture.take(petr), "Удар кулаком Ивана сверху ранит Марию!\r\n");
    // A named damage is no blow from the saddle.
    {
        // Ivan is still mounted and the skill number is still PUNCH_SN, so the scope noun alone
        // makes "сверху" disappear. His name stays because by_char is true.
        DamageMessageScope scope(true, NOUN_STONE_TEXT, SEX_MALE);
        DamageMessage named = message(36, PUNCH_SN);
        show_damage_messages(named, 0);
        EXPECT_EQ(capture.take(petr), "Камень Ивана ранит Марию!\r\n");
    }
    // Unhooks the pair before the fixture tears the world down, so neither character is left
    // pointing at the other.
    w.ivan->mount = nullptr;
    horse->rider = nullptr;
}

// Ivan never leaves the square here, so it is the flag and not his position that silences his
// text. Maria still reads whose blow it was.
TEST_F(DamageMessageTest, TrapInAnotherRoomTellsNoAttacker)
{
    DamageMessage m = message(36, PUNCH_SN);
    m.trap_from_other_room = true;
    show_damage_messages(m, 0);
    EXPECT_EQ(capture.take(w.ivan), "");
    EXPECT_EQ(capture.take(w.maria), "Удар кулаком Ивана ранит тебя!\r\n");
}

// Both options are set by hand so the result does not hang on a new player's defaults. With
// TO_FIGHTSPAM passed in, Petr loses the line and Maria keeps it.
TEST_F(DamageMessageTest, FiltersReachOnlyThoseWhoAskedForThem)
{
    petr->pcdata->config &= ~CONFIG_FIGHTSPAM;
    w.maria->pcdata->config |= CONFIG_FIGHTSPAM;
    DamageMessage m = message(0, PUNCH_SN);
    show_damage_messages(m, TO_FIGHTSPAM);
    EXPECT_EQ(capture.take(petr), "");
    EXPECT_EQ(capture.take(w.maria), "Удар кулаком Ивана промахивается мимо тебя.\r\n");
}

// The call passes no filter, yet Ivan's own line still obeys CONFIG_FIGHTSPAM, because he has the
// math option and is his own victim. The second half repeats the call with the option on, to show
// that the line was filtered and not lost.
TEST_F(DamageMessageTest, MathPlayerHurtingHimselfReadsItAsFightText)
{
    w.ivan->pcdata->config |= CONFIG_MATH;
    w.ivan->pcdata->config &= ~CONFIG_FIGHTSPAM;
    DamageMessage m = message(36, PUNCH_SN, w.ivan);
    show_damage_messages(m, 0);
    EXPECT_EQ(capture.take(w.ivan), "");
    w.ivan->pcdata->config |= CONFIG_FIGHTSPAM;
    DamageMessage again = message(36, PUNCH_SN, w.ivan);
    show_damage_messages(again, 0);
    EXPECT_NE(capture.take(w.ivan), "");
}

// The message is changed in place: after the call m.sn holds the punch, so whatever the caller
// does next with the struct sees a valid source. The log capture must exist before the call to
// catch the report.
TEST_F(DamageMessageTest, UnknownSourceIsLoggedAndShownAsPunch)
{
    LogCapture log;
    DamageMessage m = message(36, 5000);
    show_damage_messages(m, 0);
    EXPECT_EQ(capture.take(petr), "Удар кулаком Ивана ранит Марию!\r\n");
    EXPECT_EQ(m.sn, PUNCH_SN);
    EXPECT_TRUE(has_bug(log.text(), "Dam_message: bad dt 5000, char 'Ivan', victim 'Maria', weapon1 0, weapon2 0."))
        << log.text();
}

// ---------------------------------------------------------------------------
// The scope

TEST_F(DamageMessageTest, NestedScopesGiveBackTheOuterValues)
{
    // With no scope open the damage counts as done by a character and has no noun of its own. The
    // checks at the end expect exactly this state back.
    EXPECT_TRUE(DamageMessageScope::by_char());
    EXPECT_EQ(DamageMessageScope::noun(), "");
    {
        DamageMessageScope outer(false, NOUN_STONE_TEXT, SEX_MALE);
        {
            DamageMessageScope inner(true, NOUN_HANDS_TEXT, SEX_PLURAL);
            // Alters the sex after the inner scope was built. The outer scope must still read
            // SEX_MALE afterwards, so closing a scope has to put back the saved values whatever
            // happened inside.
            DamageMessageScope::set_noun_sex(SEX_FEMALE);
            EXPECT_EQ(DamageMessageScope::noun(), NOUN_HANDS_TEXT);
        }
        EXPECT_FALSE(DamageMessageScope::by_char());
        EXPECT_EQ(DamageMessageScope::noun(), NOUN_STONE_TEXT);
        EXPECT_EQ(DamageMessageScope::noun_sex(), SEX_MALE);
        // Shows that the restored values are really used: with no skill number, "Камень" and the
        // missing attacker's name can only come from the outer scope.
        DamageMessage m = message(36, -1);
        show_damage_messages(m, 0);
        EXPECT_EQ(capture.take(petr), "Камень ранит Марию!\r\n");
    }
    EXPECT_TRUE(DamageMessageScope::by_char());
    EXPECT_EQ(DamageMessageScope::noun(), "");
    EXPECT_EQ(DamageMessageScope::noun_sex(), SEX_MALE);
}

// $n and $C are codes that act() would replace with names, and the lone $ at the end is an
// unfinished code. All of them must reach the reader untouched, so the noun may not be pasted into
// a format string.
TEST_F(DamageMessageTest, ScriptNounIsTextNotCodes)
{
    DamageMessageScope scope(true, "зуб||а|у||ом|е $n$C $", SEX_MALE);
    DamageMessage m = message(36, -1);
    show_damage_messages(m, 0);
    EXPECT_EQ(capture.take(petr), "Зуб $n$C $ Ивана ранит Марию!\r\n");
    // The capital belongs to the start of the sentence, not to the noun: the room reads "Зуб",
    // while Ivan reads "зуб" after "Твой".
    EXPECT_EQ(capture.take(w.ivan), "Твой зуб $n$C $ ранит Марию!\r\n");
}

// ---------------------------------------------------------------------------
// The figures of math players

class FightStatsTest : public DamageMessageTest {
protected:
    // Holds the clock at 100000 so that start and the per-second figures come out exact, and gives
    // the math option to Ivan alone; Maria serves as the uncounted player.
    FightStatsTest() : time_(current_time, 100000) { w.ivan->pcdata->config |= CONFIG_MATH; }
    // Returns a view of the live figures and not a copy, so a reference kept across a reset shows
    // the zeroed values. Only players may be passed, as the figures sit in pcdata.
    const FIGHT_STATS& of(CHAR_DATA* ch) { return ch->pcdata->fight_stats; }
    // Puts the old clock back when the fixture goes, even if a test has moved current_time on in
    // the meantime.
    ScopedValue<int64_t> time_;
};

// Every call is made for both players. A blow is booked on each side separately: Ivan's 7 taken is
// counted although Maria, who dealt it, has no figures.
TEST_F(FightStatsTest, OnlyMathPlayersAreCounted)
{
    reset_fight_stats(w.ivan);
    reset_fight_stats(w.maria);
    fight_stats_add_damage(w.ivan, w.maria, 10, DamageSource::weapon);
    fight_stats_add_damage(w.ivan, w.maria, 20, DamageSource::spell);
    fight_stats_add_damage(w.ivan, w.maria, 40, DamageSource::skill);
    fight_stats_add_damage(w.maria, w.ivan, 7, DamageSource::weapon);
    // With both flags false the attempt is a weapon hit; the first flag makes it an action and the
    // second a miss. The four calls therefore give 1 hit, 2 actions and 1 miss.
    fight_stats_add_attempt(w.ivan, false, false);
    fight_stats_add_attempt(w.ivan, true, false);
    fight_stats_add_attempt(w.ivan, true, false);
    fight_stats_add_attempt(w.ivan, false, true);
    fight_stats_add_casts(w.ivan, 2);
    // A negative count takes casts back, so 2 and then -1 leave 1.
    fight_stats_add_casts(w.ivan, -1);
    fight_stats_add_attempt(w.maria, false, false);
    fight_stats_add_casts(w.maria, 1);

    const FIGHT_STATS& s = of(w.ivan);
    // The total is the sum over the three sources: 10 + 20 + 40.
    EXPECT_EQ(s.damage_dealt, 70);
    EXPECT_EQ(s.weapon_damage, 10);
    EXPECT_EQ(s.spell_damage, 20);
    EXPECT_EQ(s.skill_damage, 40);
    EXPECT_EQ(s.damage_taken, 7);
    EXPECT_EQ(s.hits, 1);
    EXPECT_EQ(s.actions, 2);
    EXPECT_EQ(s.misses, 1);
    EXPECT_EQ(s.casts, 1);
    // Stamped by the reset at the top of the test, from the pinned clock.
    EXPECT_EQ(s.start, 100000);

    const FIGHT_STATS& none = of(w.maria);
    EXPECT_EQ(none.damage_dealt, 0);
    EXPECT_EQ(none.damage_taken, 0);
    EXPECT_EQ(none.hits, 0);
    EXPECT_EQ(none.casts, 0);

    reset_fight_stats(w.ivan);
    EXPECT_EQ(of(w.ivan).damage_dealt, 0);
    EXPECT_EQ(of(w.ivan).misses, 0);
}

TEST_F(FightStatsTest, StatisticsLines)
{
    reset_fight_stats(w.ivan);
    // Writes the figures directly, past the counting functions, so each printed number can be
    // checked by hand. The reference stays good after the second reset, which clears the struct in
    // place.
    FIGHT_STATS& s = w.ivan->pcdata->fight_stats;
    s.hits = 4;
    s.weapon_damage = 50;
    s.actions = 2;
    s.skill_damage = 30;
    s.casts = 0;
    s.spell_damage = 0;
    s.misses = 1;
    s.damage_dealt = 80;
    s.damage_taken = 32;
    // Makes the fight 4 seconds long: weapon damage 50 gives 12.5 a second and 12.5 for each of 4
    // hits. The miss share is 1 of 5, hits plus misses with the actions left out, and the
    // advantage is 80 / 32 = 2.50.
    current_time += 4;
    show_damage_stats(w.ivan);
    EXPECT_EQ(capture.take(w.ivan),
              "Hits:    4    ,      Weapon Damage: 50   , Damage/Hit:  12.5  , Damage/Sec: 12.5\r\n"
              "Actions: 2    ,      Skill  Damage: 30   , Damage/Act:  15.0  , Damage/Sec: 7.5\r\n"
              "Casts:   0    ,      Spell  Damage: 0    , Damage/Cast: 0.0   , Damage/Sec: 0.0\r\n"
              "Misses: 1     ( 20%) Total  Damage: 80   , Time: 4            , Damage/Sec: 20.0\r\n"
              "Accepted dam.: Adv: 2.50  , Damage: 32   , Time: 4            , Damage/Sec: 8.0\r\n");

    // A fight of no time counts as one second; nothing taken gives no advantage.
    reset_fight_stats(w.ivan);
    // Only the total is set, and it is printed as 9 although its three parts are 0, so the line
    // reads the stored total and does not add it up. The reset moved start to the current time,
    // which leaves no time elapsed.
    s.damage_dealt = 9;
    show_damage_stats(w.ivan);
    EXPECT_EQ(capture.take(w.ivan),
              "Hits:    0    ,      Weapon Damage: 0    , Damage/Hit:  0.0   , Damage/Sec: 0.0\r\n"
              "Actions: 0    ,      Skill  Damage: 0    , Damage/Act:  0.0   , Damage/Sec: 0.0\r\n"
              "Casts:   0    ,      Spell  Damage: 0    , Damage/Cast: 0.0   , Damage/Sec: 0.0\r\n"
              "Misses: 0     (  0%) Total  Damage: 9    , Time: 1            , Damage/Sec: 9.0\r\n"
              "Accepted dam.: Adv: 0.00  , Damage: 0    , Time: 1            , Damage/Sec: 0.0\r\n");

    show_damage_stats(w.maria);
    EXPECT_EQ(capture.take(w.maria), "");
}

// One damage line as Ivan reads it, for a given source and language.
struct DamageLineCase {
    const char* name;
    int dam;
    int sn; // PLAIN_BLOW + 17, a skill number, or negative; 0 takes gsn_kick
    // False clears CONFIG_RUSCMD; true leaves Ivan as the test world made him, so those rows rely
    // on the option being on there.
    bool russian;
    const char* expected;
};

// Lets a failure report show the row's name in place of its bytes.
std::ostream& operator<<(std::ostream& out, const DamageLineCase& c)
{
    return out << c.name;
}

// Ivan reads without colour.
const DamageLineCase damage_line_cases[] = {
    {"NoSkill", 25, -1, true, ">>Damage>> 25 [#-1] Мария\r\n"},
    {"SkillInRussian", 25, 0, true, ">>Damage>> 25 [пинок] Мария\r\n"},
    {"SkillInEnglish", 25, 0, false, ">>Damage>> 25 [kick] Maria\r\n"},
    {"PlainBlow", 3, PUNCH_SN, true, ">>Damage>> 3 [punch] Мария\r\n"},
    {"NoDamageNoLine", 0, PUNCH_SN, true, ""},
};

class DamageLineTest : public DamageMessageTest, public ::testing::WithParamInterface<DamageLineCase> {};

// The language option switches the skill's name and the victim's name together: "пинок" with
// "Мария", "kick" with "Maria". A plain blow is the exception and reads "punch" for a Russian
// reader too.
TEST_P(DamageLineTest, OneLinePerBlow)
{
    const DamageLineCase& c = GetParam();
    if (!c.russian)
        w.ivan->pcdata->config &= ~CONFIG_RUSCMD;
    // The prefix carries colour codes that must vanish for a reader without colour, so the
    // expected text starts directly with ">>".
    show_damage_line(w.ivan, w.maria, c.dam, c.sn ? c.sn : gsn_kick, "{g>>Damage>>{w");
    EXPECT_EQ(capture.take(w.ivan), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, DamageLineTest, ::testing::ValuesIn(damage_line_cases),
                         [](const ::testing::TestParamInfo<DamageLineCase>& info) { return std::string(info.param.name); });

// A blow counts where it lands: weapon hits, skill actions (a skill, or a
// forced or vorpal blow) and misses.
struct BlowAttemptCase {
    const char* name;
    // Goes into forced_outcome: -1 makes the blow miss, 1 makes it land, and 0 leaves the decision
    // to the attack roll.
    int forced;
    bool vorpal;
    // Exactly one of the three counters is 1 in each row, since one blow may be booked only once.
    int hits;
    int actions;
    int misses;
};

std::ostream& operator<<(std::ostream& out, const BlowAttemptCase& c)
{
    return out << c.name;
}

// A forced miss counts as a miss, not as an action: forcing turns a blow into an action only when
// it lands.
const BlowAttemptCase blow_attempt_cases[] = {
    {"PlainHit", 0, false, 1, 0, 0},
    {"ForcedMiss", -1, false, 0, 0, 1},
    {"ForcedHit", 1, false, 0, 1, 0},
    {"VorpalBlow", 1, true, 0, 1, 0},
};

// Builds on FightStatsTest because nothing is counted unless Ivan has the math option.
class BlowAttemptTest : public FightStatsTest, public ::testing::WithParamInterface<BlowAttemptCase> {};

TEST_P(BlowAttemptTest, SingleHitCountsTheAttempt)
{
    const BlowAttemptCase& c = GetParam();
    // The override is global to the random source, so the old value is kept and handed back for
    // the tests that follow.
    const int saved_random = random_override();
    // Fixes the rolls; together with the hitroll below this makes the unforced PlainHit row land
    // on every run.
    random_set_override(15);
    w.maria->fighting = w.ivan;
    w.ivan->hitroll = 10;
    // Comes after the preparations, so the figures hold nothing but the single blow below.
    reset_fight_stats(w.ivan);
    {
        // Both globals are changed for the one call only. The block ends before the checks, so the
        // old values are back even when a check fails.
        ScopedValue<int> forced(forced_outcome, c.forced);
        ScopedValue<bool> vorpal(vorpal_mode, c.vorpal);
        single_hit(w.ivan, w.maria, -1, WEAR_WIELD, 0);
    }
    // Undone by hand, as no guard covers this pointer or the random override; both come before the
    // checks.
    w.maria->fighting = nullptr;
    random_set_override(saved_random);
    EXPECT_EQ(of(w.ivan).hits, c.hits);
    EXPECT_EQ(of(w.ivan).actions, c.actions);
    EXPECT_EQ(of(w.ivan).misses, c.misses);
}

INSTANTIATE_TEST_SUITE_P(Attempts, BlowAttemptTest, ::testing::ValuesIn(blow_attempt_cases),
                         [](const ::testing::TestParamInfo<BlowAttemptCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
