// Casting by a character's own will: the cast command, the target words,
// the procedure's costs, lag and refusals, the spoken words and charmed
// casters.
#include "magic.h"

#include "events.h"
#include "fight.h"
#include "handlers.h"
#include "mem.h"
#include "random.h"
#include "riding.h"
#include "script_value.h"
#include "skills.h"
#include "spells.h"
#include "std/scoped_value.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A spell body that records what reached it.
class CastProcWatchSpell : public CastFunctor {
public:
    bool precheck(int, int, CHAR_DATA*, CHAR_DATA* victim_, OBJ_DATA* obj_, int, ROOM_INDEX_DATA*,
                  CastContext& cast) const override
    {
        ++prechecks;
        victim = victim_;
        obj = obj_;
        text = cast.text;
        if (on_precheck)
            on_precheck();
        return allow;
    }
    void perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const override
    {
        ++performs;
    }

    bool allow = true;
    std::function<void()> on_precheck;
    mutable int prechecks = 0;
    mutable int performs = 0;
    mutable CHAR_DATA* victim = nullptr;
    mutable OBJ_DATA* obj = nullptr;
    mutable std::string text;
};

std::string castproc_plain(std::string text)
{
    for (size_t at; (at = text.find('\x1B')) != std::string::npos;)
        text.erase(at, text.find('m', at) - at + 1);
    return text;
}

// The CASTSPELL and CASTNEW handlers of the square: they claim the event
// and keep the spell word it came with.
std::vector<std::string> castproc_events;
ScriptValue castproc_claim_cast(const Vector<ScriptValue>& args)
{
    castproc_events.push_back(args.size() > 2 ? std::string(args[2].GetString()) : std::string("?"));
    return ScriptValue(1);
}

// Lena, a level-50 mage with 100 mana, in the square with Ivan and a wolf;
// armor (min mana 20, lag 12) and magic missile bound to a recording body,
// both known perfectly. Every draw forced (1 by default), the table and the
// process-wide values of a cast put back afterwards.
class CastProcScene {
public:
    CastProcScene()
        : saved_override_(random_override()), master_(ordering_master, nullptr), outcome_(action_outcome, 0),
          silent_(cast_is_silent, false)
    {
        lena = w.add_player("Lena", "Лен|а|ы|е|у|ой|е", SEX_FEMALE, 50, w.square);
        set_player_class(lena, CLASS_MAGE);
        lena->mana = lena->max_mana = 100;
        wolf = w.add_mobile(w.wolf_proto, w.square);
        for (CHAR_DATA* ch : {lena, w.ivan, wolf})
            out.attach(ch);
        prepare(gsn_armor, TAR_CHAR | TAR_DEFENSIVE);
        prepare(gsn_magic_missile, TAR_CHAR | TAR_ATTACK);
        // Far casting is the wizards'; here any mage who learnt it may.
        skill_table[gsn_far_casting].high_flags = 0;
        skill_table[gsn_far_casting].flags &= ~SKILL_SUPERCLASS;
        for (int& level : skill_table[gsn_far_casting].levels)
            level = 1;
        random_set_override(1);
    }
    ~CastProcScene()
    {
        random_set_override(saved_override_);
        for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
            ch->fighting = nullptr;
        castproc_events.clear();
        if (w.square->events) {
            delete w.square->events;
            w.square->events = nullptr;
        }
    }

    void prepare(int sn, int target, int min_mana = 20, int beats = 12)
    {
        SKILL_ENTRY& row = skill_table[sn];
        row.spell = &spell;
        row.target = target;
        row.min_mana = min_mana;
        row.beats = beats;
        row.flags = SKILL_SPELL;
        row.high_flags = 0;
        row.min_position = POS_FIGHTING;
        for (int& level : row.levels)
            level = 1;
        for (int& rating : row.ratings)
            rating = 1;
        lena->pcdata->learned[sn] = 100;
    }
    std::string cast(const char* argument)
    {
        std::string text = argument;
        do_cast(lena, text.data());
        return castproc_plain(out.take(lena));
    }
    void claim_in_square(const char* event)
    {
        if (!w.square->events)
            w.square->events = NEW_RECORD Event(EVENTS_ROOM);
        w.square->events->AddEventCallback(event, 100, "", castproc_claim_cast);
    }

    SkillTableSnapshot snapshot_;
    TinyWorld w;
    OutputCapture out;
    CastProcWatchSpell spell;
    CHAR_DATA* lena = nullptr;
    CHAR_DATA* wolf = nullptr;

private:
    int saved_override_;
    ScopedValue<CHAR_DATA*> master_;
    ScopedValue<int> outcome_;
    ScopedValue<bool> silent_;
};

class CastProcTest : public ::testing::Test, public CastProcScene {};

// ---------------------------------------------------------------------------
// What a cast costs

struct CastCostCase {
    const char* what;
    int level;
    int min_mana;
    bool double_mana;
    int learned;
    int mounted_casting; // 0: on foot
    int roll;
    int paid;
    bool fails;
};

TEST_F(CastProcTest, CostAndLagFollowLevelRollAndMount)
{
    const CastCostCase cases[] = {
        {"level 50 pays 20 x 50 / 101", 50, 20, false, 100, 0, 1, 9, false},
        {"double_mana doubles it", 50, 20, true, 100, 0, 1, 18, false},
        {"minimum mana 1 at level 10 still costs 1", 10, 1, false, 100, 0, 1, 1, false},
        {"a failure loses half of 9", 50, 20, false, 50, 0, 51, 4, true},
        {"a roll equal to the chance succeeds", 50, 20, false, 50, 0, 50, 9, false},
        {"mounted casting 50 takes 40 off: 60 passes", 50, 20, false, 100, 50, 60, 9, false},
        {"mounted casting 50 takes 40 off: 61 fails", 50, 20, false, 100, 50, 61, 4, true},
    };
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    skill_table[gsn_mounted_casting].levels[CLASS_MAGE] = 1;
    for (const CastCostCase& c : cases) {
        SCOPED_TRACE(c.what);
        lena->level = c.level;
        lena->mana = 100;
        lena->wait = 0;
        skill_table[gsn_armor].min_mana = c.min_mana;
        lena->pcdata->learned[gsn_armor] = c.learned;
        lena->pcdata->learned[gsn_mounted_casting] = c.mounted_casting;
        if (c.double_mana)
            lena->vars.SetForDuration("double_mana", ScriptValue(1), "");
        if (c.mounted_casting)
            link_rider(lena, horse);
        random_set_override(c.roll);

        const std::string told = cast("armor");

        EXPECT_EQ(lena->mana, 100 - c.paid);
        EXPECT_EQ(lena->wait, 12) << "the lag comes before the roll and stays";
        EXPECT_EQ(told.find("Ты не смогла сосредоточиться.\r\n") != std::string::npos, c.fails) << told;
        lena->vars.Delete("double_mana", 0);
        if (c.mounted_casting)
            unlink_rider(lena, false);
    }
}

TEST_F(CastProcTest, FailureTextFollowsTheCastersGender)
{
    const struct {
        int sex;
        const char* text;
    } cases[] = {
        {SEX_NEUTRAL, "Ты не смогло сосредоточиться.\r\n"},
        {SEX_MALE, "Ты не смог сосредоточиться.\r\n"},
        {SEX_FEMALE, "Ты не смогла сосредоточиться.\r\n"},
    };
    random_set_override(100);
    lena->pcdata->learned[gsn_armor] = 50;
    for (const auto& c : cases) {
        lena->sex = c.sex;
        lena->mana = 100;
        EXPECT_EQ(cast("armor"), c.text) << c.sex;
    }
}

TEST_F(CastProcTest, SuccessPaysCountsAndTeaches)
{
    lena->pcdata->learned[gsn_armor] = 50;
    cast("armor");
    EXPECT_EQ(lena->mana, 91);
    EXPECT_EQ(spell.prechecks, 1);
    EXPECT_EQ(spell.victim, lena) << "a beneficial spell without a word is cast on the caster";
    EXPECT_EQ(lena->pcdata->learned[gsn_armor], 51) << "a forced lucky draw teaches";
}

// ---------------------------------------------------------------------------
// Refusals cost nothing and teach nothing

struct CastRefusalCase {
    const char* what;
    const char* argument;
    std::function<void(CastProcScene&)> setup;
    std::string told;
    int wait; // the lag a refusal after the lag step keeps
};

TEST(CastProcRefusals, CostNothingAndTeachNothing)
{
    const CastRefusalCase cases[] = {
        {"no argument", "", nullptr, "Колдовать что, на кого?\r\n", 0},
        {"no such spell", "qwerty", nullptr, "Это не заклинание.\r\n", 0},
        {"an unknown spell", "armor", [](CastProcScene& t) { t.lena->pcdata->learned[gsn_armor] = 0; },
         "Ты не знаешь такого заклинания.\r\n", 0},
        {"below the spell's position",
         "armor",
         [](CastProcScene& t) {
             skill_table[gsn_armor].min_position = POS_STANDING;
             t.lena->position = POS_FIGHTING;
         },
         "Ты не можешь расслабиться и сосредоточиться.\r\n", 0},
        {"at a distance without far casting", "armor e.wolf", nullptr,
         "Ты не умеешь применять магию на расстоянии.\r\n", 0},
        {"at a distance a spell that does not reach", "armor e.wolf",
         [](CastProcScene& t) { t.lena->pcdata->learned[gsn_far_casting] = 100; }, "Это нельзя колдовать издали.\r\n",
         0},
        {"at a distance a spell without a character target",
         "armor e.wolf",
         [](CastProcScene& t) {
             t.lena->pcdata->learned[gsn_far_casting] = 100;
             skill_table[gsn_armor].flags |= SKILL_DISTANT;
             skill_table[gsn_armor].target = TAR_TEXT;
         },
         "Это нельзя колдовать на кого-либо.\r\n", 0},
        {"at a distance with ancient knowledge of the spell",
         "armor e.wolf",
         [](CastProcScene& t) {
             t.lena->pcdata->learned[gsn_far_casting] = 100;
             skill_table[gsn_armor].flags |= SKILL_DISTANT;
             t.lena->pcdata->config |= CONFIG_BONUS;
             t.lena->pcdata->ancient_knowledge[gsn_armor] = 10;
         },
         "Тебе не удалось применить эту магию на расстоянии.\r\n", 0},
        {"hands busy in a grapple",
         "fancy",
         [](CastProcScene& t) {
             t.prepare(gsn_fancy, TAR_CHAR | TAR_DEFENSIVE);
             t.lena->comm |= COMM_CRUSHAGGR;
             t.lena->fighting = t.wolf;
         },
         "У тебя руки чем-то заняты... Ах, да! Ты же борешься с волчицей.\r\n", 0},
        {"in a magic sleep", "armor", [](CastProcScene& t) { t.lena->affected_by |= AFF_SLEEP; },
         "Тебя усыпили, в таком состоянии ты не можешь колдовать.\r\n", 0},
        {"too little mana", "armor", [](CastProcScene& t) { t.lena->mana = 8; },
         "У тебя недостаточно маны (mana).\r\n", 0},
        {"a charmed caster's own will", "'magic missile' wolf",
         [](CastProcScene& t) { t.lena->affected_by |= AFF_CHARM; },
         "Тебе не хочется воевать, пока не прикажут.\r\n", 0},
        {"the spell's own check refuses", "armor", [](CastProcScene& t) { t.spell.allow = false; }, "", 0},
        {"pinned to the ground", "armor", [](CastProcScene& t) { t.lena->comm |= COMM_CRUSHVICT; },
         "Твоё придушенное попискивание никак не тянет на заклинание.\r\n", 12},
        {"a script claims the cast", "armor", [](CastProcScene& t) { t.claim_in_square("CASTSPELL"); }, "", 12},
        {"a script claims the unknown word", "qwerty", [](CastProcScene& t) { t.claim_in_square("CASTNEW"); }, "",
         0},
    };
    for (const CastRefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        CastProcScene t;
        if (c.setup)
            c.setup(t);
        const int mana = t.lena->mana;
        const int learned = t.lena->pcdata->learned[gsn_armor];

        EXPECT_EQ(t.cast(c.argument), c.told);

        EXPECT_EQ(t.lena->mana, mana);
        EXPECT_EQ(t.lena->pcdata->learned[gsn_armor], learned);
        EXPECT_EQ(t.lena->wait, c.wait);
        EXPECT_EQ(t.spell.performs, 0);
    }
}

TEST_F(CastProcTest, ClaimedEventsSeeTheSpellWord)
{
    claim_in_square("CASTSPELL");
    claim_in_square("CASTNEW");
    cast("armor");
    cast("qwerty");
    EXPECT_EQ(castproc_events, (std::vector<std::string>{"armor", "qwerty"}));
}

TEST_F(CastProcTest, LackOfManaIsTheCastsAnswerWhileItsSpellsOwnChangesGoBack)
{
    lena->mana = 8;
    cast("armor");
    EXPECT_EQ(action_outcome, 2);

    action_outcome = 7;
    lena->mana = 100;
    spell.on_precheck = [] {
        action_outcome = 5;
        cast_is_silent = true;
    };
    cast("armor");
    EXPECT_EQ(action_outcome, 7);
    EXPECT_FALSE(cast_is_silent);
}

TEST_F(CastProcTest, CrowdAroundTheTargetStopsTheCastForFree)
{
    CHAR_DATA* ivan = w.ivan;
    std::vector<CHAR_DATA*> wolves;
    for (int i = 0; i < 4; ++i) {
        CHAR_DATA* attacker = w.add_mobile(w.wolf_proto, w.square);
        attacker->fighting = ivan;
        wolves.push_back(attacker);
    }
    ivan->fighting = wolves.front();
    random_set_override(100);

    const std::string told = cast("armor ivan");

    EXPECT_NE(told.find("слишком много противников, они помешали тебе."), std::string::npos) << told;
    EXPECT_EQ(lena->mana, 100);
    EXPECT_EQ(lena->pcdata->learned[gsn_armor], 100);
    EXPECT_EQ(spell.prechecks, 1) << "the crowd is met after the spell's own check";
    for (CHAR_DATA* attacker : wolves)
        attacker->fighting = nullptr;
    ivan->fighting = nullptr;
}

// ---------------------------------------------------------------------------
// The spoken words

TEST(CastProcWords, NamesBecomeSyllables)
{
    const struct {
        const char* name;
        const char* words;
    } cases[] = {
        {"armor", "abrazak"},
        {"fireball", "yucandusbarr"},
        {"ARMOR", "abrazak"},
        {"cure light", "judicandus dies"},
        {"vorpal(weaken)", "zafsarxzatunso"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spell_words(c.name), c.words) << c.name;
}

TEST_F(CastProcTest, OthersHearTheWordsUnlessTheSpellIsSilent)
{
    cast("armor");
    EXPECT_EQ(castproc_plain(out.take(w.ivan)), "Лена бормочет 'abrazak'.\r\n");

    skill_table[gsn_armor].high_flags |= SKILL_SILENT;
    cast("armor");
    EXPECT_EQ(out.take(w.ivan), "");
}

// ---------------------------------------------------------------------------
// Target words

struct CastTargetCase {
    const char* what;
    int skill;   // -1: a negative number; 0 the "any target" row
    int target;  // the row's target flags
    const char* text;
    bool quiet;
    bool cast;
    std::string told;
    int kind;
    const char* victim; // "lena", "wolf", "ivan" or null
    bool obj;
};

TEST_F(CastProcTest, TargetResolutionTellsEveryRefusal)
{
    const CastTargetCase cases[] = {
        {"a negative skill", -1, 0, "", false, false, "Ты не знаешь такого заклинания.\r\n", 0, nullptr, false},
        {"an object not found", 1, TAR_OBJ | TAR_OBJ_INVENTORY, "sword", false, false,
         "Указанный предмет не найден.\r\n", 3, nullptr, false},
        {"a character not found", 1, TAR_CHAR, "bear", false, false, "Указанный персонаж не найден.\r\n", 3, nullptr,
         false},
        {"neither found", 1, TAR_CHAR | TAR_OBJ | TAR_OBJ_INVENTORY, "bear", false, false,
         "Указанный предмет или персонаж не найден.\r\n", 3, nullptr, false},
        {"only on oneself", 1, TAR_CHAR | TAR_SELF, "wolf", false, false, "Ты можешь колдовать это только на себя.\r\n",
         0, "wolf", false},
        {"no object named", 1, TAR_OBJ | TAR_OBJ_INVENTORY, "", false, false, "Не указан предмет.\r\n", 3, nullptr,
         false},
        {"no character named", 1, TAR_CHAR, "", false, false, "Не указан персонаж.\r\n", 3, nullptr, false},
        {"no character or object named", 1, TAR_CHAR | TAR_OBJ, "", false, false,
         "Не указан персонаж или предмет.\r\n", 3, nullptr, false},
        {"offensive without an opponent", 1, TAR_CHAR | TAR_ATTACK, "", false, false, "Не указан персонаж.\r\n", 3,
         nullptr, false},
        {"quiet refuses silently", 1, TAR_CHAR, "bear", true, false, "", 3, nullptr, false},
        {"a character in the room", 1, TAR_CHAR | TAR_OBJ | TAR_OBJ_INVENTORY, "wolf", false, true, "", 0, "wolf",
         false},
        {"an object carried", 1, TAR_CHAR | TAR_OBJ | TAR_OBJ_INVENTORY, "torch", false, true, "", 1, nullptr, true},
        {"beneficial without a word: the caster", 1, TAR_CHAR | TAR_DEFENSIVE, "", false, true, "", 0, "lena", false},
        {"an area spell needs no victim", 1, TAR_CHAR | TAR_AREA, "", false, true, "", 0, nullptr, false},
        {"an empty argument accepted", 1, TAR_CHAR | 0x800, "", false, true, "", 3, nullptr, false},
        {"a text spell", 1, TAR_CHAR | TAR_TEXT, "anything at all", false, true, "", 3, nullptr, false},
        {"the any-target row accepts nothing found", 0, 0, "bear", false, true, "", 3, nullptr, false},
        {"the first word only", 1, TAR_CHAR | TAR_TEXT2, "wolf howls at the moon", false, true, "", 0, "wolf",
         false},
        {"the whole phrase otherwise", 1, TAR_CHAR, "wolf howls at the moon", false, false,
         "Указанный персонаж не найден.\r\n", 3, nullptr, false},
    };
    w.give_object(w.torch_proto, lena);
    for (const CastTargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int sn = c.skill < 0 ? -1 : c.skill == 0 ? 0 : gsn_acid_blast;
        if (sn > 0)
            skill_table[sn].target = c.target;
        CastContext ctx(5, 1, lena, static_cast<CHAR_DATA*>(nullptr), 0);

        EXPECT_EQ(ctx.resolve_target(sn, 50, lena, c.text, AFFECT_FROM_SPELL, c.quiet), c.cast);

        EXPECT_EQ(castproc_plain(out.take(lena)), c.told);
        EXPECT_EQ(ctx.target_kind, c.kind);
        CHAR_DATA* victim = !c.victim ? nullptr : std::string(c.victim) == "lena" ? lena : wolf;
        EXPECT_EQ(ctx.victim, victim);
        EXPECT_EQ(ctx.obj != nullptr, c.obj);
        EXPECT_EQ(ctx.text, c.text);
        EXPECT_EQ(ctx.room, w.square);
    }
}

TEST_F(CastProcTest, OffensiveSpellWithoutWordTakesTheOpponentAndTrustLiftsTheSelfRule)
{
    CastContext at_opponent(0, 0, lena, static_cast<CHAR_DATA*>(nullptr), 0);
    lena->fighting = wolf;
    EXPECT_TRUE(at_opponent.resolve_target(gsn_magic_missile, 50, lena, "", AFFECT_FROM_SPELL, false));
    EXPECT_EQ(at_opponent.victim, wolf);
    lena->fighting = nullptr;

    skill_table[gsn_armor].target = TAR_CHAR | TAR_SELF;
    lena->trust = 102;
    CastContext trusted(0, 0, lena, static_cast<CHAR_DATA*>(nullptr), 0);
    EXPECT_TRUE(trusted.resolve_target(gsn_armor, 50, lena, "wolf", AFFECT_FROM_SPELL, false));
    EXPECT_EQ(trusted.victim, wolf);
}

TEST_F(CastProcTest, DistantCastTakesTheFirstWordWhenTheSpellSaysSo)
{
    const struct {
        const char* what;
        int target;
    } cases[] = {
        {"ventriloquate: the first word names the target", TAR_CHAR | TAR_TEXT2},
        {"other spells: the whole phrase", TAR_CHAR},
    };
    CHAR_DATA* far_wolf = w.add_mobile(w.wolf_proto, w.market);
    prepare(gsn_ventriloquate, 0);
    skill_table[gsn_ventriloquate].flags |= SKILL_DISTANT;
    lena->pcdata->learned[gsn_far_casting] = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        skill_table[gsn_ventriloquate].target = c.target;
        spell.prechecks = 0;
        spell.victim = nullptr;
        lena->mana = 100;

        const std::string told = cast("ventriloquate e.wolf hello there");

        const bool found = (c.target & TAR_TEXT2) != 0;
        EXPECT_EQ(spell.prechecks, found ? 1 : 0) << told;
        EXPECT_EQ(spell.victim, found ? far_wolf : nullptr);
        if (found) {
            EXPECT_EQ(spell.text, "e.wolf hello there") << "the words stay for the spell";
            EXPECT_EQ(lena->mana, 91) << "a distant cast is paid like any other";
        } else {
            EXPECT_NE(told, "") << "the finder says why";
            EXPECT_EQ(lena->mana, 100);
        }
    }
}

// ---------------------------------------------------------------------------
// Charmed casters

struct CharmedCase {
    const char* what;
    bool ordered;         // Lena ordered the wolf
    const char* at;       // "wolf" itself, "lena" its master, "ivan"
    int source;
    bool detect_magic;
    bool refused;
    std::string to_lena;
    std::string to_wolf;
};

TEST_F(CastProcTest, CharmedCasterRefusesWithTheRightWords)
{
    const CharmedCase cases[] = {
        {"ordered at itself", true, "wolf", AFFECT_FROM_SPELL, false, true,
         "Волчица очень любит тебя... но себя она любит гораздо больше!\r\n",
         "Ты хочешь выполнить команду хозяйки, но на себя, любимую, рука не поднимается.\r\n"},
        {"ordered at its master", true, "lena", AFFECT_FROM_SPELL, false, true,
         "Волчица выглядит несчастной: она готова послушаться тебя, но не смеет сделать тебе больно...\r\n",
         "Ты в растерянности: хозяйка, будет в гневе, если ты не выполнишь приказ, но если ты сделаешь ей больно, "
         "она будет страдать!\r\n"},
        {"ordered at another", true, "ivan", AFFECT_FROM_SPELL, false, false, "", ""},
        {"of its own will at itself", false, "wolf", AFFECT_FROM_SPELL, false, true, "",
         "Ты ведь не хочешь делать это, правда?\r\n"},
        {"of its own will at another", false, "ivan", AFFECT_FROM_SKILL, false, true, "",
         "Тебе не хочется воевать, пока не прикажут.\r\n"},
        {"a wand sensed through detect magic", false, "ivan", AFFECT_FROM_WAND, true, true, "",
         "Ты чувствуешь опасность и ... останавливаешься.\r\n"},
        {"a wand unsensed", false, "ivan", AFFECT_FROM_WAND, false, false, "", ""},
    };
    wolf->affected_by |= AFF_CHARM;
    wolf->master = wolf->leader = lena;
    for (const CharmedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ordering_master = c.ordered ? lena : nullptr;
        if (c.detect_magic)
            wolf->affected_by |= AFF_DETECT_MAGIC;
        else
            wolf->affected_by &= ~int64_t(AFF_DETECT_MAGIC);
        const std::string at = c.at;
        CHAR_DATA* victim = at == "wolf" ? wolf : at == "lena" ? lena : w.ivan;
        CastContext ctx(gsn_magic_missile, 5, wolf, victim, c.source);

        EXPECT_EQ(ctx.check_charmed_caster(), c.refused);

        EXPECT_EQ(castproc_plain(out.take(lena)), c.to_lena);
        EXPECT_EQ(castproc_plain(out.take(wolf)), c.to_wolf);
    }
}

TEST_F(CastProcTest, CharmedCasterSparesBeneficialSpellsAndObjects)
{
    wolf->affected_by |= AFF_CHARM;
    CastContext beneficial(gsn_armor, 5, wolf, lena, AFFECT_FROM_SPELL);
    EXPECT_FALSE(beneficial.check_charmed_caster());
    OBJ_DATA* torch = w.add_object(w.torch_proto, w.square);
    CastContext at_object(gsn_magic_missile, 5, wolf, torch, AFFECT_FROM_SPELL);
    EXPECT_FALSE(at_object.check_charmed_caster());
    EXPECT_EQ(out.take(wolf), "");
}

TEST_F(CastProcTest, OrderedMobileWillNotCastAtItsMaster)
{
    wolf->affected_by |= AFF_CHARM;
    wolf->master = wolf->leader = lena;
    wolf->mana = 50;
    ordering_master = lena;
    CastContext ctx(gsn_magic_missile, 5, wolf, lena, AFFECT_FROM_SPELL);
    ctx.cast();
    EXPECT_NE(castproc_plain(out.take(lena)).find("не смеет сделать тебе больно"), std::string::npos);
    EXPECT_NE(castproc_plain(out.take(wolf)).find("Ты в растерянности"), std::string::npos);
    EXPECT_EQ(wolf->mana, 50);
    EXPECT_EQ(wolf->wait, 0);
    EXPECT_EQ(spell.prechecks, 0);
}

TEST_F(CastProcTest, ItemSpellsAreTestedUntilTheListEnds)
{
    const struct {
        const char* what;
        int values[5];
        bool allowed;
    } cases[] = {
        {"a harmful spell among them", {gsn_armor, gsn_magic_missile, 0, 0, 0}, false},
        {"a harmful spell after the end", {gsn_armor, 0, gsn_magic_missile, 0, 0}, true},
        {"only helpful spells", {gsn_armor, gsn_armor, gsn_armor, gsn_armor, gsn_armor}, true},
    };
    wolf->affected_by |= AFF_CHARM;
    OBJ_DATA* item = w.add_object(w.torch_proto, w.square);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 5; ++i)
            item->value[i] = c.values[i];
        CastContext ctx(0, 5, wolf, w.ivan, AFFECT_FROM_SPELL);
        EXPECT_EQ(ctx.check_item_spells(item, 0, 4), c.allowed);
        out.take(wolf);
    }
}

} // namespace
