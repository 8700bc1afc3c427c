// The druids' memorised casting and the forest spirit with the real program
// on the shipped world, over TCP. A druid by the altar, his seeds charged
// and his arts at their best, memorises bark, is refused the same spell
// twice and an offensive one beside it, lists what he holds and releases it
// at himself, which costs one charge of the bark seed; gathering where no
// plant grows still holds him up. North of the town the meadow has no
// forest spirit, while in the birch grove beside it, where a roe deer
// grazes, the ritual begins and the druid whispers its chant; and the deer
// is tamed into the druid's group.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/world_over_tcp.h"

namespace {

const NewCharacter DSP_DRUID{"Miron", "Мирон", "Secr3t", "", "mage"};

// The act flag letter of the druids in the player file.
constexpr char DSP_DRUID_LETTER = 'n';
const char* const DSP_MEADOW = "3058";
const char* const DSP_GROVE = "3059";
const char* const DSP_GROVE_NAME = "Берёзовая роща";

// The druid's spells, every one known at its best.
const char* const DSP_SPELLS[] = {
    "agrimony",        "anesthesia",     "bark",          "beastspite",      "caustic juice",
    "energy trance",   "entangles",      "forester eye",  "hard thorns",     "midges",
    "mnemonic trance", "nettle",         "pollen",        "sharp thorns",    "spirit of forest",
    "splinter thorns", "strong thorns",  "tiredness",     "toxic thorns",    "wild fusion",
};

// The seeds of the greenhouse area, one for each spell but the forest
// spirit's and one for taming, as the pouch lists them.
struct DspSeed {
    int vnum;
    const char* name;
};
const DspSeed DSP_SEEDS[] = {
    {550001, "семя ядовитого плюща"},      {550021, "золотой жёлудь"},
    {550023, "комочек тополиного пуха"},   {550029, "семена крапивы"},
    {550030, "цветок папоротника"},        {550037, "кофейное зёрнышко"},
    {550040, "колючка кактуса"},           {550043, "стручок акации"},
    {550050, "можжевеловая ягода"},        {550051, "семечко железного дерева"},
    {550052, "семечко лотоса"},            {550053, "семечко конопли"},
    {550054, "листок мяты"},               {550055, "семечко дурмана"},
    {550056, "росток мангра"},             {550057, "волчья ягода"},
    {550058, "колючий репейник"},          {550059, "волосатый шарик сон-травы"},
    {550060, "цветок шафрана"},            {550061, "плод анчара"},
};
const char* const DSP_BARK_SEED = "золотой жёлудь";
const char* const DSP_TAMING_SEED = "семечко дурмана";
constexpr int DSP_CHARGES = 5;
// What the forest spirit's whirlwind leaves on a seed it charged: glow,
// hum, magic and no taking it out.
const char* const DSP_CHARGED_EXTRA = "4503599627370563";

// The first lines of the chant's first ten couplets, with which a ritual
// starts.
const char* const DSP_CHANT_OPENINGS[] = {
    "Моя кровь - словно сок твоих трав.",
    "Моя песнь - словно крон шум.",
    "Шелест листьев укажет путь.",
    "Пусть увижу я в людях зверей.",
    "Встал темнеющий древний бор.",
    "Птичий щебет, медведя рык.",
    "Здесь затихнет мой сонный вздох.",
    "Я не вспомню своих друзей.",
    "Я не чувствую своих рук.",
    "Я не помню своих потерь.",
};

// The ritual's first maintained call comes with the next combat round (3 s);
// the cast's own wait is 12 s.
constexpr int DSP_CHANT_MS = 15000;

class DruidSpellsOverTcp : public WorldOverTcp {
protected:
    // The druid test character: a druid of level 40 in the room, with the
    // memorization, every druid spell, taming, mounted casting and
    // gathering at 100, mana for the forest spirit, and a seed pouch with
    // each seed charged several times.
    void make_druid(const std::string& room)
    {
        ASSERT_NO_FATAL_FAILURE(make(DSP_DRUID));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(DSP_DRUID.name, "Act ", DSP_DRUID_LETTER, true));
        ASSERT_NO_FATAL_FAILURE(set_line(DSP_DRUID.name, "Levl", "40"));
        ASSERT_NO_FATAL_FAILURE(set_line(DSP_DRUID.name, "Attr", "13 18 18 13 13"));
        ASSERT_NO_FATAL_FAILURE(set_line(DSP_DRUID.name, "Scro", "0"));
        ASSERT_NO_FATAL_FAILURE(set_line(DSP_DRUID.name, "HMV ", " 400 400 500 500 100 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(DSP_DRUID.name, "HMVP", "400 500 100"));
        if (!room.empty()) {
            ASSERT_NO_FATAL_FAILURE(set_line(DSP_DRUID.name, "Room", room));
        }
        for (const char* skill : {"memorization", "tame", "mounted casting", "gather"})
            ASSERT_NO_FATAL_FAILURE(add_line_before(DSP_DRUID.name, "Sk", std::string("Sk 100 '") + skill + "'"));
        for (const char* spell : DSP_SPELLS)
            ASSERT_NO_FATAL_FAILURE(add_line_before(DSP_DRUID.name, "Sk", std::string("Sk 100 '") + spell + "'"));
        std::string pouch = "#O\nVnum 6\nEnd\n\n";
        for (const DspSeed& seed : DSP_SEEDS)
            pouch += "#O\nVnum " + std::to_string(seed.vnum) + "\nNest 1\nExtra " + DSP_CHARGED_EXTRA + "\nCharges " +
                     std::to_string(DSP_CHARGES) + "\nEnd\n\n";
        ASSERT_NO_FATAL_FAILURE(add_block(DSP_DRUID.name, pouch));
    }

    // What "look in pouch" lists, without colours (UTF-8).
    static std::string pouch_list(TcpDialogue& d) { return plain(command(d, "look in pouch")); }

    // The listed seed (cp1251) shows its charges after its name.
    static void expect_charges(const std::string& list, const std::string& seed, int charges)
    {
        const std::string shown = utf8(seed + " :" + std::to_string(charges));
        EXPECT_NE(list.find(shown), std::string::npos) << shown << " not in\n" << list;
    }

    // Waits out what is left of the druid's lag: an empty line is answered
    // by a prompt only then.
    static void wait_out_lag(TcpDialogue& d)
    {
        d.drain(200);
        d.say("");
        d.expect(GAME_PROMPT);
    }
};

TEST_F(DruidSpellsOverTcp, BarkIsMemorisedAloneReleasedAtTheDruidAndSpendsASeedGatheringStillTakesTime)
{
    ASSERT_NO_FATAL_FAILURE(make_druid(""));
    auto druid = come_back(DSP_DRUID);

    // Every seed of the pouch exists in the shipped world.
    const std::string pouch = pouch_list(*druid);
    for (const DspSeed& seed : DSP_SEEDS)
        expect_charges(pouch, seed.name, DSP_CHARGES);

    expect_said(command(*druid, "memorize bark"), "Слова ложатся в стройный рисунок заклинания, и ты запоминаешь его.");
    expect_said(command(*druid, "memorize bark"), "Твой разум отказывается воспринимать два одинаковых заклинания.");
    expect_said(command(*druid, "memorize pollen"), "Нельзя смешивать атакующие и защитные заклинания.");
    const std::string held = command(*druid, "memorize");
    expect_said(held, "Запомнено:\r\n:> кора\r\n");
    EXPECT_EQ(plain(held).find(utf8("пыльца")), std::string::npos) << visible(held);

    wait_out_lag(*druid);
    const std::string released = command(*druid, "mcast self");
    expect_said(released, "Ты освобождаешь слова заклинания 'кора'.");
    EXPECT_NE(released.find(utf8(ansi("Ты покрываешься твёрдой {yкорой{w."))), std::string::npos)
        << visible(released);
    expect_charges(pouch_list(*druid), DSP_BARK_SEED, DSP_CHARGES - 1);
    // Released, the spells are no longer held.
    expect_said(command(*druid, "memorize"), "Какое заклинание ты хочешь запомнить?");

    // The altar has no plants; gathering holds the druid 12 pulses (3 s)
    // all the same: his next command is answered no sooner.
    wait_out_lag(*druid);
    druid->say("gather");
    druid->expect(GAME_PROMPT);
    const auto gathered = std::chrono::steady_clock::now();
    druid->say("time");
    druid->expect(GAME_PROMPT);
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gathered).count();
    EXPECT_GE(waited, 2500) << "ms";
}

TEST_F(DruidSpellsOverTcp, TheMeadowHasNoForestSpiritTheBirchGroveHearsTheChant)
{
    ASSERT_NO_FATAL_FAILURE(make_druid(DSP_MEADOW));
    auto druid = come_back(DSP_DRUID);

    expect_said(command(*druid, "cast 'spirit of forest'"), "Ты не в лесу.");

    const std::string grove = command(*druid, "east");
    expect_said(grove, DSP_GROVE_NAME);
    expect_said(grove, "Молодая косуля щиплет траву между берёзами.");

    druid->say("cast 'spirit of forest'");
    const std::string cast = druid->expect("Леса!");
    expect_said(cast, "Ты восклицаешь: 'Дух Леса!");
    EXPECT_NE((cast + druid->expect("'")).find(utf8(ansi("Ты восклицаешь: '{GДух Леса!{w'"))), std::string::npos)
        << visible(cast);

    // The first whisper is the first line of one of the chant's first ten
    // couplets, as the generator of the day period shuffled them.
    druid->expect("Ты шепчешь: '", DSP_CHANT_MS);
    const std::string whispered = druid->expect("\r\n");
    EXPECT_EQ(whispered.rfind(utf8(ansi("{G")), 0), 0u) << visible(whispered);
    EXPECT_NE(whispered.find(utf8(ansi("{w'"))), std::string::npos) << visible(whispered);
    const std::string line = plain(whispered);
    bool opening = false;
    for (const char* verse : DSP_CHANT_OPENINGS)
        opening = opening || line == utf8(std::string(verse) + "'\r\n");
    EXPECT_TRUE(opening) << visible(line);
}

// The roe deer of the grove is a wild animal within a newcomer druid's
// reach: the druid adds it to his group, which tames it at the cost of a
// charge of the taming seed. Taming fails one time in ten: the druid tries
// again.
TEST_F(DruidSpellsOverTcp, TheRoeDeerOfTheGroveIsTamedIntoTheDruidsGroup)
{
    ASSERT_NO_FATAL_FAILURE(make_druid(DSP_GROVE));
    auto druid = come_back(DSP_DRUID);

    std::string tamed;
    for (int tries = 0; tries < 8; ++tries) {
        wait_out_lag(*druid);
        // A noise of the forest may take the answer's place; the next read
        // then holds it.
        tamed = command(*druid, "group deer");
        if (plain(tamed).find(utf8("Ты укротил")) != std::string::npos)
            break;
    }
    expect_said(tamed, "Ты укротил молодую косулю.");
    expect_charges(pouch_list(*druid), DSP_TAMING_SEED, DSP_CHARGES - 1);
    // The group's list shows the deer after its leader.
    druid->drain(200);
    druid->say("group");
    EXPECT_NO_THROW(druid->expect("Группа "));
    EXPECT_NO_THROW(druid->expect("молодая косуля"));
}

} // namespace
