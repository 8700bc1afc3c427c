// The repeatable generator, the sight routine through forester eye, and
// the forest spirit's ritual: its refusals, its chant by day period, its end
// in a fight and its charging of the seed pouch.
#include "druid_spells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "affects.h"
#include "fight.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "weather.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// ---------------------------------------------------------------------------
// The repeatable generator

std::vector<int> seeded_draws(uint32_t start, int min, int max, int count = 40)
{
    // Resetting first makes the list depend on the arguments alone, so two calls with the same
    // arguments can be compared whole, whatever was drawn before them.
    seeded_range_reset(start);
    std::vector<int> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(seeded_number_range(min, max));
    return draws;
}

TEST(SeededGeneratorTest, TheSameStartRepeatsAndAnotherStartDiffers)
{
    // Forty draws of ten values each: two unrelated lists would match by chance once in 10^40, so
    // equality proves a repeat and inequality a different sequence.
    const std::vector<int> first = seeded_draws(13000, 0, 9);
    EXPECT_EQ(seeded_draws(13000, 0, 9), first);
    EXPECT_NE(seeded_draws(13001, 0, 9), first) << "neighbouring day periods";
    EXPECT_NE(seeded_draws(0, 0, 9), seeded_draws(1, 0, 9));
}

TEST(SeededGeneratorTest, DrawsStayInRangeAndReachEveryValue)
{
    // The ranges have eight, ten and three values, so 400 draws give the rarest about forty hits
    // on average. The first range crosses zero and the last lies far from it, which tests the
    // offset by min as well as the width.
    for (auto [min, max] : {std::pair{-3, 4}, std::pair{0, 9}, std::pair{100, 102}}) {
        const std::vector<int> draws = seeded_draws(77, min, max, 400);
        for (int value = min; value <= max; ++value)
            EXPECT_NE(std::count(draws.begin(), draws.end(), value), 0) << value << " in " << min << ".." << max;
        // The loop above counts just the values inside the range; a stray draw outside it would go
        // unnoticed without these two bounds.
        EXPECT_GE(*std::min_element(draws.begin(), draws.end()), min);
        EXPECT_LE(*std::max_element(draws.begin(), draws.end()), max);
    }
}

TEST(SeededGeneratorTest, EdgeRanges)
{
    // Ranges that leave nothing to choose. Reversed bounds are expected to give the first argument
    // back: 9 and 3 yield 9, with no swap.
    struct Case {
        const char* name;
        int min, max, expected;
    };
    const Case cases[] = {
        {"BothZero", 0, 0, 0},
        {"OneValue", 5, 5, 5},
        {"Reversed", 9, 3, 9},
        {"NegativeOneValue", -4, -4, -4},
    };
    for (const Case& c : cases) {
        // Each row starts from the same state, so a row's result does not hang on how many draws
        // the rows before it made.
        seeded_range_reset(1);
        EXPECT_EQ(seeded_number_range(c.min, c.max), c.expected) << c.name;
    }
}

TEST(SeededGeneratorTest, NeitherTheOverrideNorTheMainGeneratorTouchIt)
{
    const int saved = random_override();
    // The reference list is drawn before the override is pinned to 5. A generator that obeyed the
    // pin would then return a run of equal values and differ from it.
    const std::vector<int> plain = seeded_draws(4242, 0, 1000);
    random_set_override(5);
    EXPECT_EQ(seeded_draws(4242, 0, 1000), plain);
    // The pin has to go before the main generator is compared: with 5 still forced, both draws of
    // number_range would agree whatever the seeded draws had done.
    random_set_override(0);

    // Its draws leave the main sequence where it was.
    random_seed(11, 22);
    // The first draw after seeding with 11 and 22 is the reference. The main generator is then
    // seeded alike, forty seeded draws are put in between, and its first draw must still be the
    // same number.
    const int expected = number_range(0, 1000000);
    random_seed(11, 22);
    seeded_draws(4242, 0, 1000);
    EXPECT_EQ(number_range(0, 1000000), expected);
    // The override is global and outlives the test. The checks above are EXPECTs, which do not
    // leave the function, so this line is reached even when one of them fails.
    random_set_override(saved);
}

// ---------------------------------------------------------------------------
// Druids with a pouch in the glade (a forest room), Maria watching

constexpr int DRUID_LEVEL = 50;
// The seed that forester eye spends; the next constant is a seed it does not accept, used wherever
// the pouch must merely hold something.
constexpr int FORESTER_EYE_SEED = 550030;
constexpr int OTHER_SEED = 550001;

// Holds the scene and puts back the globals it changes. Members are built in the order declared,
// so the world exists before the capture attaches to its characters, and the capture is destroyed
// before the world. The destructor body runs ahead of both, while the rooms can still be reached.
class SpiritTest : public ::testing::Test {
public:
    SpiritTest() : saved_override_(random_override()), saved_hours_(weather_info.hours), saved_mansions_(mansion_area)
    {
        druid = w.ivan;
        druid->level = DRUID_LEVEL;
        druid->act |= ACT_DRUID;
        druid->put_in_room(w.glade, false);
        w.maria->put_in_room(w.glade, false);
        pouch = w.give_seed_pouch(druid);
        out.attach(druid);
        out.attach(w.maria);
        // Seven into period 500, counting 1440 to a period. The chant test moves within this
        // period and then over its end, so the start must lie well inside it.
        weather_info.hours = 1440 * 500 + 7;
        random_set_override(1);
    }
    ~SpiritTest() override
    {
        random_set_override(saved_override_);
        weather_info.hours = saved_hours_;
        // One refusal row points this global at an area of the test's own world, so the old value
        // must return before that world goes.
        mansion_area = saved_mansions_;
        // Set by the row in which Maria gives the order; left in place, it would make later casts
        // count as ordered.
        ordering_master = nullptr;
        // A link names its caster and victim, so the rooms drop theirs while those characters
        // still exist. Tests may end in the middle of a ritual and rely on this.
        for (ROOM_INDEX_DATA* room : {w.glade, w.thicket, w.square})
            sustained_spells_clear(room->sustained_spells);
    }

    // Casts at DRUID_LEVEL whoever the caster is. The pre-check is asked for as well, so a false
    // result covers a refusal made before the spell's body runs.
    bool cast(int skill, CHAR_DATA* caster, CHAR_DATA* victim, int source = AFFECT_FROM_SPELL)
    {
        CastContext context(skill, DRUID_LEVEL, caster, victim, source);
        return context.invoke(INVOKE_PRECHECK);
    }
    // The ritual is cast on oneself, and ritual() searches for that same pair of caster and
    // victim; the two must stay in step.
    bool start_ritual(CHAR_DATA* caster) { return cast(gsn_spirit_of_forest, caster, caster); }
    // Looks in the room where the caster stands now. A null result means either that he is in no
    // room or that the room holds no such link of his.
    SUSTAINED_SPELL* ritual(CHAR_DATA* caster)
    {
        return caster->in_room
                   ? sustained_spell_find(caster->in_room->sustained_spells, gsn_spirit_of_forest, caster, caster)
                   : nullptr;
    }
    // One combat round of the glade's links.
    void round() { sustained_spells_update(w.glade->sustained_spells, 3); }

    TinyWorld w;
    CHAR_DATA* druid = nullptr;
    OBJ_DATA* pouch = nullptr;
    OutputCapture out;

private:
    int saved_override_;
    int saved_hours_;
    AREA_DATA* saved_mansions_;
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// ---------------------------------------------------------------------------
// Forester eye through the sight routine

struct SightCase {
    // Becomes part of the gtest name, so it may hold letters, digits and underscores but no
    // spaces.
    const char* name;
    bool on_maria;     // else the druid casts on himself
    bool already;      // the sight is there before the cast
    int source;
    const char* to_druid;  // "" nothing
    const char* to_maria;  // "" nothing
};

// Takes the druid's scene from the fixture and one row as parameter, so each row runs in a fresh
// world.
class SightTest : public SpiritTest, public ::testing::WithParamInterface<SightCase> {};

TEST_P(SightTest, TellsWhoSeesWhat)
{
    const SightCase& c = GetParam();
    // Ten charges cover the preparing cast of the "already" rows as well as the cast under test,
    // since a cast spends one.
    w.add_seed(pouch, FORESTER_EYE_SEED, 10);
    CHAR_DATA* target = c.on_maria ? w.maria : druid;
    if (c.already) {
        ASSERT_TRUE(cast(gsn_forester_eye, druid, target));
        // The preparing cast tells both characters its own texts. They are thrown away here so
        // that the comparisons below see the second cast alone.
        out.take(druid);
        out.take(w.maria);
    }
    // True is expected for the "already" rows too: finding the sight in place counts as a cast
    // done, not as a refusal.
    EXPECT_TRUE(cast(gsn_forester_eye, druid, target, c.source));

    EXPECT_TRUE(target->affected_by & AFF_FORESTER_EYE);
    // find gives an index, negative when there is no such affect; hence the assertion before it is
    // used as an unsigned subscript.
    const int at = target->affected.find(gsn_forester_eye);
    ASSERT_GE(at, 0);
    // The table counts in ticks and the affect in pulses. No time passes in this test, so the full
    // length must still be there.
    EXPECT_EQ(target->affected[unsigned(at)].duration, skill_table[gsn_forester_eye].duration * PULSES_PER_TICK);
    EXPECT_EQ(out.take(druid), std::string(c.to_druid));
    EXPECT_EQ(out.take(w.maria), std::string(c.to_maria));
}

// A wand as source silences just the answer that the sight is already there; a sight newly given
// is told to both, wand or not. The two wand rows differ in nothing but the "already" flag.
const SightCase sight_cases[] = {
    {"OnSelf", false, false, AFFECT_FROM_SPELL, "Ты начинаешь видеть скрытых существ.\r\n", ""},
    {"OnAnother", true, false, AFFECT_FROM_SPELL, "Мария начинает видеть скрытых существ.\r\n",
     "Ты начинаешь видеть скрытых существ.\r\n"},
    {"AlreadyOnSelf", false, true, AFFECT_FROM_SPELL, "Ты уже видишь скрытых существ.\r\n", ""},
    {"AlreadyOnAnother", true, true, AFFECT_FROM_SPELL, "Мария уже видит скрытых существ.\r\n", ""},
    {"AlreadyFromAWandIsQuiet", true, true, AFFECT_FROM_WAND, "", ""},
    {"FromAWandStillTold", true, false, AFFECT_FROM_WAND, "Мария начинает видеть скрытых существ.\r\n",
     "Ты начинаешь видеть скрытых существ.\r\n"},
};

INSTANTIATE_TEST_SUITE_P(ForesterEye, SightTest, ::testing::ValuesIn(sight_cases),
                         [](const ::testing::TestParamInfo<SightCase>& info) { return std::string(info.param.name); });

TEST_F(SpiritTest, ForesterEyeSpendsItsSeedAndWantsOne)
{
    // Charged on purpose: the refusal must come from the kind of seed, not from a lack of charges.
    OBJ_DATA* other = w.add_seed(pouch, OTHER_SEED, 3);
    EXPECT_FALSE(cast(gsn_forester_eye, druid, druid)) << "a seed of another spell does not serve";
    EXPECT_FALSE(druid->affected_by & AFF_FORESTER_EYE);

    OBJ_DATA* seed = w.add_seed(pouch, FORESTER_EYE_SEED, 2);
    EXPECT_TRUE(cast(gsn_forester_eye, druid, druid));
    // One of two charges is spent, and the other seed, though it was put into the pouch first,
    // keeps its three.
    EXPECT_EQ(seed->charges, 1);
    EXPECT_EQ(other->charges, 3);
    EXPECT_TRUE(druid->affected_by & AFF_FORESTER_EYE);
}

// ---------------------------------------------------------------------------
// Spirit of forest: the refusals, in their order

struct RefusalCase {
    const char* name;
    // Changes the scene after the pouch has been filled, and may itself start a ritual. It reaches
    // the fixture's members by reference.
    std::function<void(SpiritTest&)> setup;
    const char* text;
};

class SpiritRefusalTest : public SpiritTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SpiritRefusalTest, RefusesAndStartsNothing)
{
    const RefusalCase& c = GetParam();
    // The seed has no charges but keeps the pouch from being empty. It is the pouch's one item, so
    // the row that moves the first item out leaves the pouch truly empty.
    w.add_seed(pouch, OTHER_SEED, 0);
    c.setup(*this);
    // The setup of the last row already makes the druid exclaim; that text must not mix with the
    // refusal.
    out.take(druid);
    EXPECT_FALSE(start_ritual(druid));
    EXPECT_EQ(out.take(druid), c.text);
    // Only the running ritual of the last row keeps its link.
    if (!ritual(druid)) {
        EXPECT_EQ(druid->in_room->sustained_spells, nullptr);
    }
}

// Rows follow the order in which the conditions are asked. The field row proves one step of it:
// the druid is charmed there as well, yet hears about the forest and not about being ignored.
const RefusalCase refusal_cases[] = {
    {"NoPouch", [](SpiritTest& t) { t.pouch->into_room(t.w.square); },
     "У тебя нет магического контейнера с семенами.\r\n"},
    {"EmptyPouch", [](SpiritTest& t) { t.pouch->contains->into_room(t.w.square); },
     "Твой контейнер с семенами пуст.\r\n"},
    {"InTheField",
     [](SpiritTest& t) {
         t.druid->in_room->sector = SECT_FIELD;
         // The spirit's other conditions would also refuse: the forest is asked first.
         t.druid->affected_by |= AFF_CHARM;
     },
     "Ты не в лесу.\r\n"},
    {"InADeadForest", [](SpiritTest& t) { t.druid->in_room->room_flags |= 0x8000000000; },
     "В этом лесу нет своего Духа.\r\n"},
    {"InABioForest", [](SpiritTest& t) { t.druid->in_room->room_flags |= 0x10000000000; },
     "В этом лесу нет своего Духа.\r\n"},
    {"InTheHomesArea", [](SpiritTest& t) { mansion_area = t.w.forest; }, "В этом лесу нет своего Духа.\r\n"},
    {"Charmed", [](SpiritTest& t) { t.druid->affected_by |= AFF_CHARM; }, "Дух Леса игнорирует тебя.\r\n"},
    {"ByOrder", [](SpiritTest& t) { ordering_master = t.w.maria; }, "Дух Леса игнорирует тебя.\r\n"},
    {"AlreadyGoing", [](SpiritTest& t) { ASSERT_TRUE(t.start_ritual(t.druid)); }, "Обряд уже идёт.\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Spirit, SpiritRefusalTest, ::testing::ValuesIn(refusal_cases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Spirit of forest: the ritual

constexpr const char* CHANT[20][2] = {
    {"Моя кровь - словно сок твоих трав.", "Пусть мой дух укротит дикий нрав."},
    {"Моя песнь - словно крон шум.", "Пусть застынет мой робкий ум."},
    {"Шелест листьев укажет путь.", "Волчий вой расскажет суть."},
    {"Пусть увижу я в людях зверей.", "Пусть узнаю я в травах людей."},
    {"Встал темнеющий древний бор.", "Вечен твой зелёный узор."},
    {"Птичий щебет, медведя рык.", "Слышу смертный оленя крик."},
    {"Здесь затихнет мой сонный вздох.", "Тело примет усталый мох."},
    {"Я не вспомню своих друзей.", "Мою память унёс ручей."},
    {"Я не чувствую своих рук.", "Здесь мой разум совсем потух."},
    {"Я не помню своих потерь.", "Я живу просто здесь и теперь."},
    {"Таш сешь лест хаст су аст.", "Ис тур хат тарс фес таст."},
    {"Харр ур джар горр зо дарр.", "Марж азар до одар."},
    {"Зинь дель нин сень ти ин.", "Шень рень тай зей тай вай."},
    {"Ша абарр до одар.", "Ма абор зэбо дорр."},
    {"Жэ зодо до ондо эда.", "Зо водо ло года."},
    {"Э она бо хоаво.", "Ан оа то то бао."},
    {"Са чуа ха ла нао.", "Та суа от он хао."},
    {"Тао тао зэ шэ хонар.", "Тао дао ма соар."},
    {"Лао ла хон то он то хо.", "Тао дао тион до хо."},
    {"Харроза мазао хорр.", "Мадахэро дава дорр."},
};

// The couplet the line belongs to and whether it is its second line; -1
// for a line of no couplet.
std::pair<int, int> chant_place(const std::string& line)
{
    // Gives the couplet's index and 0 or 1 for the half. "Волчий вой расскажет суть." gives {2,
    // 1}: the second line of the third couplet. Indices 0 to 9 are the couplets in words, 10 to 19
    // those in the spirit's tongue.
    for (int couplet = 0; couplet < 20; ++couplet)
        for (int half = 0; half < 2; ++half)
            if (line == CHANT[couplet][half])
                return {couplet, half};
    // A half of -1 equals neither 0 nor 1, so an unknown line makes the callers' comparisons fail.
    return {-1, -1};
}

// The lines the character whispered himself, as the text tells him.
std::vector<std::string> own_whispers(const std::string& text)
{
    std::vector<std::string> lines;
    // The second-person form marks the character's own whispers. Those of others reach him as "Имя
    // шепчет" and are not collected, which matters when two casters stand in one room.
    const std::string mark = "Ты шепчешь: '";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        const size_t from = at + mark.size();
        // The line ends at the next quote mark. This works because no line of the chant contains
        // one; a new line with an apostrophe would be cut short.
        lines.push_back(text.substr(from, text.find('\'', from) - from));
    }
    return lines;
}

TEST_F(SpiritTest, TheCallStartsALinkOfFourteenRounds)
{
    w.add_seed(pouch, OTHER_SEED, 0);
    ASSERT_TRUE(start_ritual(druid));
    EXPECT_EQ(out.take(druid), "Ты восклицаешь: 'Дух Леса!'\r\n");
    EXPECT_EQ(out.take(w.maria), "Иван восклицает: 'Дух Леса!'\r\n");
    SUSTAINED_SPELL* link = ritual(druid);
    ASSERT_NE(link, nullptr);
    // round() passes 3 to each update, so fourteen rounds make 42. The ritual uses thirteen of
    // them, twelve whispers and the charging, and so ends before its link could run out.
    EXPECT_EQ(link->duration, 42);
}

TEST_F(SpiritTest, TheRitualWhispersTwelveLinesThenChargesThePouch)
{
    // Starts without charges, so whatever it holds at the end came from the ritual.
    OBJ_DATA* seed = w.add_seed(pouch, OTHER_SEED, 0);
    druid->mana = 1000;
    ASSERT_TRUE(start_ritual(druid));
    out.take(druid);

    std::vector<std::string> lines;
    for (int i = 0; i < 12; ++i) {
        round();
        const std::vector<std::string> whispered = own_whispers(out.take(druid));
        // Must be an assertion: the next line takes element 0, which an empty list does not have.
        ASSERT_EQ(whispered.size(), 1u) << "round " << i + 1;
        lines.push_back(whispered[0]);
        // Checked after every whisper, so that a charge given too early is caught in its own
        // round.
        EXPECT_EQ(seed->charges, 0) << "round " << i + 1;
    }
    ASSERT_NE(ritual(druid), nullptr);
    EXPECT_TRUE(contains(out.take(w.maria), "Иван шепчет: '"));

    // Six lines of the couplets in words, then six in the spirit's tongue,
    // each couplet whispered whole and in its order.
    for (int i = 0; i < 12; i += 2) {
        // Even positions must open a couplet. Positions 0, 2 and 4 need an index below 10, and 6,
        // 8 and 10 one of 10 or more; the line after each must be the second half of the same
        // couplet.
        const auto [couplet, half] = chant_place(lines[size_t(i)]);
        EXPECT_EQ(half, 0) << lines[size_t(i)];
        EXPECT_EQ(i < 6, couplet < 10) << i;
        EXPECT_EQ(chant_place(lines[size_t(i) + 1]), std::make_pair(couplet, 1)) << lines[size_t(i) + 1];
    }

    // The thirteenth round brings the charging, the humming flag, the whirlwind and the end of the
    // link together.
    round();
    EXPECT_GT(seed->charges, 0);
    EXPECT_TRUE(seed->extra_flags & ITEM_HUM);
    EXPECT_EQ(ritual(druid), nullptr);
    EXPECT_TRUE(contains(out.take(druid), "Внезапно поднялся сильный вихрь"));
}

TEST_F(SpiritTest, AFightEndsTheRitualWithoutCharging)
{
    OBJ_DATA* seed = w.add_seed(pouch, OTHER_SEED, 0);
    druid->mana = 1000;
    ASSERT_TRUE(start_ritual(druid));
    // One quiet round first, so the fight breaks a ritual already under way. Its whisper is then
    // discarded, since the last check wants no whisper from the fight onwards.
    round();
    out.take(druid);

    // The fight lasts for a single round. The pointer is cleared right after it, so the later
    // rounds also show that the ritual does not resume in peace.
    druid->fighting = w.maria;
    round();
    druid->fighting = nullptr;
    EXPECT_EQ(ritual(druid), nullptr);
    // Thirteen rounds are enough for a whole ritual, so a link that had survived would have
    // whispered and charged the seed by now.
    for (int i = 0; i < 13; ++i)
        round();
    EXPECT_EQ(seed->charges, 0);
    // Equal to the amount set above: a broken ritual takes no mana.
    EXPECT_EQ(druid->mana, 1000);
    const std::string text = out.take(druid);
    EXPECT_FALSE(contains(text, "вихрь")) << text;
    EXPECT_TRUE(own_whispers(text).empty()) << text;
}

TEST_F(SpiritTest, TheChantIsEveryonesDuringADayPeriodAndChangesWithTheNext)
{
    w.add_seed(pouch, OTHER_SEED, 0);
    CHAR_DATA* second = w.maria;
    // Maria gets a pouch and seed of her own, because the ritual asks each caster for them.
    w.add_seed(w.give_seed_pouch(second), OTHER_SEED, 0);

    // Starts all the casters before the first round, so their links advance side by side, and
    // gathers each one's whispers apart. It returns a value, so gtest's ASSERT macros, which leave
    // by a plain return, cannot be used in it.
    auto whole_ritual = [&](std::vector<CHAR_DATA*> casters) {
        std::vector<std::vector<std::string>> lines(casters.size());
        for (CHAR_DATA* caster : casters)
            EXPECT_TRUE(start_ritual(caster));
        // Twelve whispers and the closing round. Stopping at twelve would leave the link in the
        // room, and the next call would be refused as already going.
        for (int i = 0; i < 13; ++i) {
            round();
            for (size_t c = 0; c < casters.size(); ++c)
                for (const std::string& line : own_whispers(out.take(casters[c])))
                    lines[c].push_back(line);
        }
        return lines;
    };

    const auto together = whole_ritual({druid, second});
    ASSERT_EQ(together[0].size(), 12u);
    EXPECT_EQ(together[1], together[0]) << "two casters at once";

    // 721439 divided by 1440 is still 500, so the chant must be the same as at the start of the
    // period.
    weather_info.hours = 1440 * 500 + 1439;
    EXPECT_EQ(whole_ritual({druid})[0], together[0]) << "the last hour of the period";

    // 721440, one more than before, gives 501. That single step must change the chant.
    weather_info.hours = 1440 * 501;
    const auto next = whole_ritual({druid})[0];
    ASSERT_EQ(next.size(), 12u);
    EXPECT_NE(next, together[0]) << "the next period";
}

} // namespace
