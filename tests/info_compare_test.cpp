// compare, consider, report and the information channel; the power rating
// of mobiles and the power estimate of objects.
#include "info_compare.h"

#include "act.h"
#include "affects.h"
#include "arguments.h"
#include "channels.h"
#include "handlers.h"
#include "interp.h"
#include "mem.h"
#include "mob_features.h"
#include "newolc.h"
#include "skills.h"
#include "util.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The fixture puts Ivan, who types the commands, in a small world where Maria watches. Tests make
// objects from the four prototypes through give, act through run, and read Maria's side straight
// from the capture.
class InfoCompareTest : public ::testing::Test {
protected:
    InfoCompareTest()
    {
        cap.attach(w.ivan);
        cap.attach_playing(w.maria);
        // The short name is a stem followed by six case endings, split by bars: "клин" with "ок"
        // gives "клинок", with "ка" gives "клинка". An empty ending, as in "кинжал||а", leaves the
        // stem as it is. The expected sentences below depend on these endings.
        blade_proto = w.add_obj_proto(w.city, 3020, ITEM_WEAPON, "blade", "клин|ок|ка|ку|ок|ком|ке");
        dagger_proto = w.add_obj_proto(w.city, 3021, ITEM_WEAPON, "dagger", "кинжал||а|у||ом|е");
        mail_proto = w.add_obj_proto(w.city, 3022, ITEM_ARMOR, "mail", "кольчуг|а|и|е|у|ой|е");
        helm_proto = w.add_obj_proto(w.city, 3023, ITEM_ARMOR, "helm", "шлем||а|у||ом|е");
    }
    // Overwrites the wear flags and values 0 to 2 of the new object and leaves values 3 and 4
    // alone. It does not set wear_loc either, so a test that needs a worn object sets that field
    // itself.
    OBJ_DATA* give(OBJ_INDEX_DATA* proto, int64_t wear, int v0, int v1, int v2)
    {
        OBJ_DATA* obj = w.give_object(proto, w.ivan);
        obj->wear_flags = ITEM_TAKE | wear;
        obj->value[0] = v0;
        obj->value[1] = v1;
        obj->value[2] = v2;
        return obj;
    }
    // Empties the character's capture before the command, so the result holds that command's text
    // alone. Other characters' captures are not emptied: what Maria hears piles up until a test
    // takes it.
    std::string run(DO_FUN command, CHAR_DATA* ch, const char* argument)
    {
        cap.take(ch);
        run_with_copy(ch, command, argument);
        return cap.take(ch);
    }

    // The world is declared before the capture, so its characters exist when the constructor
    // attaches them and are destroyed after the capture.
    TinyWorld w;
    OutputCapture cap;
    OBJ_INDEX_DATA* blade_proto = nullptr;
    OBJ_INDEX_DATA* dagger_proto = nullptr;
    OBJ_INDEX_DATA* mail_proto = nullptr;
    OBJ_INDEX_DATA* helm_proto = nullptr;
};

// ---------------------------------------------------------------------------
// compare

TEST_F(InfoCompareTest, CompareTellsByKindAndValues)
{
    // For weapons value 1 decides: 7 for the blade against 5 for the dagger. For armour the sum
    // does: 1 + 2 + 3 for the mail and 2 + 2 + 2 for the helm are both 6, hence the answer that
    // they look alike.
    OBJ_DATA* blade = give(blade_proto, ITEM_WIELD, 0, 7, 0);
    OBJ_DATA* dagger = give(dagger_proto, ITEM_WIELD, 0, 5, 0);
    give(mail_proto, ITEM_WEAR_BODY, 1, 2, 3);
    give(helm_proto, ITEM_WEAR_HEAD, 2, 2, 2);
    (void)blade;
    (void)dagger;
    // Both words of "torch torch" find this one torch, so that row gets the same-object sentence,
    // just as "blade blade" does.
    w.give_object(w.torch_proto, w.ivan);

    struct Case {
        const char* name;
        const char* argument;
        const char* expected;
    };
    // Objects are carried but none is worn here, which is why the last row, with its single name,
    // finds nothing to compare with.
    const Case cases[] = {
        {"nothing named", "", "Сравнить что с чем?\r\n"},
        {"not carried", "щит", "У тебя нет этого.\r\n"},
        {"second not carried", "blade щит", "У тебя нет этого.\r\n"},
        {"the same object", "blade blade", "Ты сравниваешь клинок и клинок. Ба! Да они похожи!\r\n"},
        {"different kinds", "blade mail", "Ты не можешь сравнить клинок и кольчугу - это разный тип вещей.\r\n"},
        {"weapons by value 1, better", "blade dagger", "Клинок вроде бы лучше кинжала.\r\n"},
        {"weapons by value 1, worse", "dagger blade", "Кинжал вроде бы хуже клинка.\r\n"},
        {"armour by the sum of values 0..2", "mail helm",
         "Кольчуга и шлем выглядят похожими по своим характеристикам.\r\n"},
        {"other kinds", "torch torch", "Ты сравниваешь факел и факел. Ба! Да они похожи!\r\n"},
        {"nothing worn to compare with", "blade", "На тебе нет ничего, с чем можно было бы сравнить.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(do_compare, w.ivan, c.argument), c.expected) << c.name;
}

TEST_F(InfoCompareTest, CompareWithoutSecondNameTakesAWornObjectOfTheSamePlace)
{
    OBJ_DATA* blade = give(blade_proto, ITEM_WIELD, 0, 7, 0);
    OBJ_DATA* mail = give(mail_proto, ITEM_WEAR_BODY, 1, 2, 3);
    // The helm shares ITEM_TAKE with the mail, since give sets it on both. The refusal below
    // therefore also shows that this bit does not count as a common place.
    OBJ_DATA* helm = give(helm_proto, ITEM_WEAR_HEAD, 5, 5, 5);
    // The location is written directly, without a wear command, so nothing but the field changes.
    helm->wear_loc = WEAR_HEAD;
    EXPECT_EQ(run(do_compare, w.ivan, "mail"), "На тебе нет ничего, с чем можно было бы сравнить.\r\n")
        << "a worn object of another place does not count";

    OBJ_DATA* old_mail = w.give_object(mail_proto, w.ivan);
    old_mail->wear_flags = ITEM_TAKE | ITEM_WEAR_BODY;
    // Nine in value 0 outweighs the carried mail's 1 + 2 + 3 = 6. Both objects have the same name,
    // so the word "хуже" is what shows that the carried one comes first in the sentence and the
    // worn one second.
    old_mail->value[0] = 9;
    old_mail->wear_loc = WEAR_BODY;
    (void)mail;
    EXPECT_EQ(run(do_compare, w.ivan, "mail"), "Кольчуга вроде бы хуже кольчуги.\r\n");

    OBJ_DATA* worn_blade = w.give_object(dagger_proto, w.ivan);
    // The worn weapon can also be held, while the carried blade can only be wielded. One common
    // place is enough for a match; the two sets of flags need not be equal.
    worn_blade->wear_flags = ITEM_TAKE | ITEM_WIELD | ITEM_HOLD;
    // Equal to the blade's value 1, so the answer is neither better nor worse. The worn helm and
    // mail are passed over because they go elsewhere on the body.
    worn_blade->value[1] = 7;
    worn_blade->wear_loc = WEAR_WIELD;
    (void)blade;
    EXPECT_EQ(run(do_compare, w.ivan, "blade"), "Клинок и кинжал выглядят похожими по своим характеристикам.\r\n");
}

// ---------------------------------------------------------------------------
// consider

TEST(ConsiderBands, EdgesOfTheElevenBands)
{
    struct Case {
        int experience;
        const char* text;
    };
    // The rows stand on both sides of each border, and the upper bound belongs to the lower band:
    // 25 still means no chance, 26 is already the next text. Zero and negative numbers share the
    // first band. The function returns the raw template, so the $N and $G codes are compared
    // unexpanded.
    const Case cases[] = {
        {-5, "$N обреч$Gено|ён|ена|ены|."},
        {0, "$N обреч$Gено|ён|ена|ены|."},
        {1, "У $Cr нет шансов."},
        {25, "У $Cr нет шансов."},
        {26, "Вряд ли $N выжив$Gет|ет|ет|ут| в схватке с тобой."},
        {70, "Вряд ли $N выжив$Gет|ет|ет|ут| в схватке с тобой."},
        {71, "$N будет яростно сражаться за свою жизнь."},
        {100, "$N будет яростно сражаться за свою жизнь."},
        {101, "$N - достойн$Gый|ый|ая|ые| противни$Gк|к|ца|ки|."},
        {180, "$N - достойн$Gый|ый|ая|ые| противни$Gк|к|ца|ки|."},
        {181, "$N - опасн$Gый|ый|ая|ые| противни$Gк|к|ца|ки|."},
        {250, "$N - опасн$Gый|ый|ая|ые| противни$Gк|к|ца|ки|."},
        {251, "$N - грозн$Gый|ый|ая|ые| противни$Gк|к|ца|ки|."},
        {320, "$N - грозн$Gый|ый|ая|ые| противни$Gк|к|ца|ки|."},
        {321, "Скорее всего, ты умрёшь."},
        {500, "Скорее всего, ты умрёшь."},
        {501, "$N каж$Gется|ется|ется|утся| тебе непобедим$Gым|ым|ой|ыми|."},
        {750, "$N каж$Gется|ется|ется|утся| тебе непобедим$Gым|ым|ой|ыми|."},
        {751, "Тебе жить надоело?!"},
        {1000, "Тебе жить надоело?!"},
        {1001, "Ты обреч$Gено|ён|ена||."},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(consider_text(c.experience), c.text) << c.experience;
}

TEST_F(InfoCompareTest, ConsiderRefusesOneselfPlayersAndForbiddenTargetsAndTellsTheRoom)
{
    EXPECT_EQ(run(do_consider, w.ivan, ""), "Обдумать убийство кого?\r\n");
    EXPECT_EQ(run(do_consider, w.ivan, "self"), "Может, не надо?\r\n");
    EXPECT_EQ(run(do_consider, w.ivan, "maria"), "Тебе нельзя нападать на игроков.\r\n")
        << "the permission to attack speaks first";
    // With the status set on both sides the attack permission no longer objects, and the refusal
    // meant for players becomes visible. With the permission still refusing, the line before would
    // simply repeat.
    w.ivan->pcdata->pk_status = 1;
    w.maria->pcdata->pk_status = 1;
    EXPECT_EQ(run(do_consider, w.ivan, "maria"), "Непонятно...\r\n");

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // The exact sentence depends on the wolf's strength against Ivan, so the test asks just for
    // some text that is not the refusal given for a player.
    const std::string said = run(do_consider, w.ivan, "wolf");
    EXPECT_FALSE(said.empty());
    EXPECT_EQ(said.find("Непонятно"), std::string::npos) << said;
    // Taking Maria's text also empties her capture. The check at the end of the test needs that,
    // to show that a refused consider tells the room nothing.
    EXPECT_NE(cap.take(w.maria).find("Иван оценивающе рассматривает "), std::string::npos);

    // A safe room refuses with the permission's own message.
    w.square->room_flags |= ROOM_SAFE;
    const std::string refused = run(do_consider, w.ivan, "wolf");
    EXPECT_FALSE(refused.empty());
    // The wolf and Ivan are unchanged since the first attempt, so a different answer can come only
    // from the room flag.
    EXPECT_NE(refused, said);
    EXPECT_TRUE(cap.take(w.maria).empty());
    (void)wolf;
}

// ---------------------------------------------------------------------------
// report

TEST_F(InfoCompareTest, ReportSpeaksToTheRoom)
{
    // Each number is distinct, so a swapped pair of fields would show in the sentence. Experience
    // has no maximum and is printed alone.
    CHAR_DATA* ivan = w.ivan;
    ivan->hit = 15;
    ivan->max_hit = 20;
    ivan->mana = 7;
    ivan->max_mana = 100;
    ivan->move = 80;
    ivan->max_move = 90;
    ivan->exp = 1234;
    EXPECT_EQ(run(do_report, ivan, ""),
              "Ты произносишь 'У меня 15/20 здоровья (hp) 7/100 маны (mana) 80/90 движения (mv) 1234 опыта (xp).'\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван произносит 'У меня 15/20 здоровья (hp) 7/100 маны (mana) 80/90 движения (mv) "
                                 "1234 опыта (xp).'\r\n");
}

// ---------------------------------------------------------------------------
// information

TEST(InfoOptions, TableEndsAndBits)
{
    EXPECT_STREQ(info_options[0].english, "clan");
    EXPECT_EQ(info_options[0].bits, 0x200);
    EXPECT_STREQ(info_options[INFO_OPTION_COUNT - 1].english, "duel");
    EXPECT_EQ(info_options[INFO_OPTION_COUNT - 1].bits, 0x10000);
    // Collects the bits met so far; a row whose bit is already in the set gives a non-zero result
    // and is named in the failure. Two options sharing a bit would switch each other on and off.
    int64_t seen = 0;
    for (const INFO_OPTION& option : info_options) {
        EXPECT_EQ(seen & option.bits, 0) << option.english << " shares a bit";
        seen |= option.bits;
    }
    // The comparison is byte for byte, and the text has Latin letters among the Cyrillic ones,
    // such as the "p" in "пpиходе". Retyping it in pure Cyrillic makes the test fail although it
    // looks the same.
    EXPECT_STREQ(info_options[0].description, "Cообщения о пpиходе/уходе членов твоего клана");
}

TEST_F(InfoCompareTest, InformationListsSwitchesAndToggles)
{
    CHAR_DATA* ivan = w.ivan;
    // Starts with the clan option off: the listing must show it as such, and the first row of the
    // table below must turn it on.
    ivan->act &= ~int64_t(0x200);
    std::string list = run(do_information, ivan, "");
    // A reverse search from position 0 can match at the very start alone, so this checks a prefix.
    EXPECT_EQ(list.rfind("Инфоpмационный канал сейчас включён.\r\n", 0), 0u) << list;
    EXPECT_NE(list.find(strip_colour_codes(
                  "{Cклан         {Rвыключено{w  (Cообщения о пpиходе/уходе членов твоего клана){w\r\n")),
              std::string::npos)
        << list;
    int lines = 0;
    // Counts line ends in the whole reply, the status line included. Stepping by 2 moves past the
    // pair just found.
    for (size_t at = list.find("\r\n"); at != std::string::npos; at = list.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 17);

    struct Case {
        const char* name;
        const char* argument;
        const char* expected;
        bool clan_on;
    };
    // The rows build on each other. The bit goes off to on, on to off, then on, stays on, off, and
    // stays off after the wrong word. Moving a row changes what the bare toggles should answer.
    const Case cases[] = {
        {"the option alone toggles on", "clan", "Опция 'клан' включена.\r\n", true},
        {"and back", "клан", "Опция 'клан' выключена.\r\n", false},
        {"with on", "клан включить", "Опция 'клан' включена.\r\n", true},
        {"with on again", "клан on", "Опция 'клан' включена.\r\n", true},
        {"with off", "клан off", "Опция 'клан' выключена.\r\n", false},
        {"a wrong second word changes nothing", "клан может",
         "Введите: 'инфо клан вкл', 'инфо клан выкл' или просто 'инфо клан'.\r\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(do_information, ivan, c.argument), c.expected) << c.name;
        // The bit itself is checked next to the sentence, so a reply that claims a change without
        // making it is caught.
        EXPECT_EQ((ivan->act & 0x200) != 0, c.clan_on) << c.name;
    }

    const std::string unknown = run(do_information, ivan, "погода");
    EXPECT_EQ(unknown.rfind("Доступные опции: вкл выкл клан пк группа розыск игроки ", 0), 0u) << unknown;
    // Eight is the length in bytes of "дуэли \r\n" with one byte to a Cyrillic letter: 5 letters,
    // a space and 2 line end characters. In an encoding with longer letters the number would have
    // to grow.
    EXPECT_EQ(unknown.substr(unknown.size() - 8), "дуэли \r\n") << unknown;

    // Without an option name the word switches the whole channel. The flag works in reverse:
    // COMM_NOINFONET set means that the channel is off.
    EXPECT_EQ(run(do_information, ivan, "off"), "Инфоpмационный канал выключен.\r\n");
    EXPECT_TRUE(ivan->comm & COMM_NOINFONET);
    // The comparison is for the full text: with the channel off the reply is this single line,
    // without the list of options.
    EXPECT_EQ(run(do_information, ivan, ""), "Инфоpмационный канал сейчас выключен.\r\n");
    EXPECT_EQ(run(do_information, ivan, "on"), "Инфоpмационный канал включён.\r\n");
    EXPECT_FALSE(ivan->comm & COMM_NOINFONET);
}

TEST_F(InfoCompareTest, InformationSpeaksEnglishToEnglishReaders)
{
    CHAR_DATA* ivan = w.ivan;
    // Clearing this bit turns the command and option words English. The sentences around them stay
    // Russian.
    ivan->pcdata->config &= ~CONFIG_RUSCMD;
    EXPECT_EQ(run(do_information, ivan, "clan maybe"),
              "Введите: 'info clan on', 'info clan off' или просто 'info clan'.\r\n");
    const std::string unknown = run(do_information, ivan, "weather");
    EXPECT_EQ(unknown.rfind("Доступные опции: on off clan pk group ", 0), 0u) << unknown;
}

TEST_F(InfoCompareTest, AnAnnouncementOnAnOptionReachesOnlyWhileOptionAndChannelAreOn)
{
    CHAR_DATA* maria = w.maria;
    struct Case {
        const char* name;
        bool option;
        bool channel;
        bool heard;
    };
    const Case cases[] = {
        {"both on", true, true, true},
        {"option off", false, true, false},
        {"channel off", true, false, false},
    };
    for (const Case& c : cases) {
        // Both flags are written in every row, so no row depends on the one before. The option bit
        // means on when set, the channel bit means off when set, hence the opposite forms of the
        // two lines.
        maria->act = c.option ? (maria->act | 0x4) : (maria->act & ~int64_t(0x4));
        maria->comm = c.channel ? (maria->comm & ~COMM_NOINFONET) : (maria->comm | COMM_NOINFONET);
        cap.take(maria);
        announce("Новость уровней.", 0x4, 0);
        // Compares whether the text was found with whether it should be, so one line serves the
        // heard and the unheard rows.
        EXPECT_EQ(cap.take(maria).find("Новость уровней.") != std::string::npos, c.heard) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Power

struct RatingCase {
    const char* name;
    int level;
    int max_hit;
    int armor[4];
    // The rolls hold the bases, as the recalculation leaves them.
    int damroll, perm_damroll, hitroll, perm_hitroll;
    uint64_t affected_by;
    int64_t off_flags;
    // A null pointer means that no feature is added. The feature and the percent go to the
    // prototype, while the other numbers are written on the mobile.
    const char* feature;
    int rating_percent;
    int expected;
};

TEST_F(InfoCompareTest, PowerRatingGoldenValuesComputedOnce)
{
    // The first two rows differ just in their affect and offence flags, which lift the rating from
    // 534 to 1161. In the last row a hitroll of -20 at level 8 makes -20 / 8 = -2.5 per level.
    const RatingCase cases[] = {
        {"plain", 20, 900, {100, 140, 90, 50}, 23, 18, 56, 46, 0, 0, nullptr, 0, 534},
        {"sanctuary, dodge and haste", 20, 900, {100, 140, 90, 50}, 23, 18, 56, 46,
         AFF_SANCTUARY | AFF_HASTE, OFF_DODGE, nullptr, 0, 1161},
        {"a feature and a rating percent", 8, 200, {40, 40, 40, 20}, 9, 7, 21, 18, 0, 0, "spec_cast_mage", 50, 1789},
        {"hitting of -2.5 per level changes nothing", 8, 200, {40, 40, 40, 20}, 9, 7, -20, 0, 0, 0, nullptr, 0,
         522},
    };
    int vnum = 3040;
    for (const RatingCase& c : cases) {
        // A new prototype for each row keeps the feature and percent of one row from reaching the
        // next.
        MOB_INDEX_DATA* proto = w.add_mob_proto(w.city, vnum++, "brute", "громил|а|ы|е|у|ой|е");
        if (c.feature)
            ASSERT_TRUE(proto->specials.add(c.feature));
        proto->rating_percent = c.rating_percent;
        CHAR_DATA* mob = w.add_mobile(proto, w.square);
        // Resets the kept rating before the numbers are filled in, so that the first call works
        // from the values assigned below and not from something computed when the mobile was made.
        mob->cached_power_rating = -999999999;
        mob->level = c.level;
        mob->max_hit = c.max_hit;
        for (int k = 0; k < 4; ++k)
            mob->armor[k] = c.armor[k];
        mob->damroll = c.damroll;
        mob->perm_damroll = c.perm_damroll;
        mob->hitroll = c.hitroll;
        mob->perm_hitroll = c.perm_hitroll;
        mob->affected_by = int64_t(c.affected_by);
        mob->off_flags = c.off_flags;
        mob->imm_flags = 0;
        EXPECT_EQ(mob->power_rating(), c.expected) << c.name;
        // These changes would raise a fresh rating, yet the first answer must come back. Code that
        // alters a mobile after the first call has to reset the cached field to see the effect.
        mob->max_hit *= 3;
        mob->off_flags |= OFF_PARRY;
        EXPECT_EQ(mob->power_rating(), c.expected) << c.name << ": kept once computed";
    }
}

TEST_F(InfoCompareTest, PowerEstimateOfAppliesByLevel)
{
    OBJ_INDEX_DATA* ring_proto = w.add_obj_proto(w.city, 3024, ITEM_JEWELRY, "ring", "кольц|о|а|у|о|ом|е");
    const int runes = gsn_runes, bonus = gsn_bonus, other = gsn_haste;
    // Five points of strength are worth 6.0 up to level 20 and 0.6 from level 40 on; level 30 lies
    // halfway, (6.0 + 0.6) / 2 = 3.3. Mana and hit points are divided as integers: 45 / 20 = 2 and
    // 25 / 10 = 2, and armour drops its fraction toward zero, -12 / 5 = -2. The applies that carry
    // bits have a fixed worth, even with modifier 0.
    const struct {
        const char* name;
        // An affect counts with skill 0, with the runes or with the bonus skill. Haste stands here
        // for an unrelated skill, whose affect is worth nothing.
        int skill;
        int apply;
        int modifier;
        int level;
        double expected;
    } cases[] = {
        {"strength below 20", 0, APPLY_STR, 5, 19, 6.0},
        {"strength at 20", 0, APPLY_STR, 5, 20, 6.0},
        {"strength at 30", 0, APPLY_STR, 5, 30, 3.3},
        {"strength at 40", 0, APPLY_STR, 5, 40, 0.6},
        {"strength above 40", 0, APPLY_STR, 5, 41, 0.6},
        {"dexterity", 0, APPLY_DEX, 5, 10, 6.0},
        {"intelligence", 0, APPLY_INT, 5, 10, 6.0},
        {"wisdom", 0, APPLY_WIS, 5, 10, 6.0},
        {"constitution", 0, APPLY_CON, 5, 10, 6.0},
        {"spell damage", 0, APPLY_SPELL_DAMAGE, 5, 30, 3.3},
        {"level", 0, APPLY_LEVEL, 2, 10, 20.0},
        {"mana, whole twentieths", 0, APPLY_MANA, 45, 10, 2.0},
        {"move, whole twentieths", 0, APPLY_MOVE, 45, 10, 2.0},
        {"hit points, whole tenths", 0, APPLY_HIT, 25, 10, 2.0},
        {"armour, whole fifths toward zero", 0, APPLY_AC, -12, 10, -2.0},
        {"hitroll", 0, APPLY_HITROLL, 3, 10, 3.0},
        {"damroll", 0, APPLY_DAMROLL, 4, 10, 4.0},
        {"saves", 0, APPLY_SAVES, -4, 10, -4.0},
        {"heal bonus", 0, APPLY_HEAL_BONUS, 7, 10, 7.0},
        {"a damage kind", 0, 160, 10, 30, 6.05},
        {"affect bits", 0, APPLY_AFFECT_BITS, 0, 10, 5.0},
        {"resistance bits", 0, APPLY_RESIST_BITS, 0, 10, 5.0},
        {"immunity", 0, APPLY_IMMUNE_BITS, 0, 10, 1000.0},
        {"vulnerability", 0, APPLY_VULN_BITS, 0, 10, -10.0},
        {"an apply not counted", 0, APPLY_SEX, 1, 10, 0.0},
        {"a rune counts", runes, APPLY_STR, 5, 10, 6.0},
        {"a bonus counts", bonus, APPLY_STR, 5, 10, 6.0},
        {"another skill's affect does not", other, APPLY_STR, 5, 10, 0.0},
    };
    for (const auto& c : cases) {
        OBJ_DATA* ring = w.give_object(ring_proto, w.ivan);
        // Leaves the pushed affect as the sole contribution to the estimate.
        ring->affected.clear();
        AFFECT af;
        af.type = c.skill;
        af.apply = c.apply;
        af.modifier = c.modifier;
        af.duration = -1;
        ring->affected.push(af);
        EXPECT_NEAR(ring->power_estimate(c.level), c.expected, 1e-9) << c.name;
    }
}

TEST_F(InfoCompareTest, PowerEstimateOfWeaponsAndArmour)
{
    OBJ_DATA* blade = give(blade_proto, ITEM_WIELD, 0, 3, 6);
    blade->affected.clear();
    // A base of zero would let the rows below pass on the bonus alone.
    EXPECT_GT(weapon_average_at_level(blade, 20), 0);
    // The bonuses add up: the last row is 30 + 20 + 10 + 10 + 10 + 10 = 90. Sharpness adds nothing
    // on top of the average.
    const struct {
        int flags;
        double bonus;
    } cases[] = {
        {0, 0}, {WEAPON_FLAMING, 30}, {WEAPON_SHOCKING, 20}, {WEAPON_FROST, 10}, {WEAPON_POISON, 10},
        {WEAPON_CORROSIVE, 10}, {WEAPON_VAMPIRIC, 10}, {WEAPON_SHARP, 0},
        {WEAPON_FLAMING | WEAPON_SHOCKING | WEAPON_FROST | WEAPON_POISON | WEAPON_CORROSIVE | WEAPON_VAMPIRIC, 90},
    };
    for (const auto& c : cases) {
        blade->value[4] = c.flags;
        // The average is read again after the flags are set, so the difference being tested is the
        // bonus and nothing else.
        EXPECT_NEAR(blade->power_estimate(20), weapon_average_at_level(blade, 20) + c.bonus, 1e-9) << c.flags;
    }

    OBJ_DATA* mail = give(mail_proto, ITEM_WEAR_BODY, 10, 20, 30);
    mail->value[3] = 45;
    mail->affected.clear();
    AFFECT af;
    af.apply = APPLY_HITROLL;
    af.modifier = 2;
    af.duration = -1;
    mail->affected.push(af);
    // The four armour values make 10 + 20 + 30 + 45 = 105. The division is an integer one, 105 /
    // 20 = 5, and the hitroll affect adds 2, for a total of 7.
    EXPECT_NEAR(mail->power_estimate(10), 105 / 20 + 2, 1e-9);
}

} // namespace
