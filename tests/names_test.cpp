/*
 * Runs the name and grammar helpers over small tables of input and expected Russian or English
 * text. A case letter, i r d v t or p, picks nominative, genitive, dative, accusative,
 * instrumental or prepositional, and a pattern such as меч||а|у||ом|е holds a stem followed by its
 * endings in that order. The text helpers fill a buffer the caller supplies and return a string to
 * compare, while act_name and fix_preposition return a character count instead. Tests with
 * characters build a TinyWorld and change the flags, levels and forms on which the shown name
 * depends.
 */
#include "names.h"

#include "mem.h"
#include "service_standins.h"

#include "support/log_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The helpers get a bare pointer and no size, so what they are given must hold GRAM_TEXT_SIZE
// characters, the closing null included. The text starts out uninitialised; a test that needs
// earlier contents writes them itself.
struct Buffer {
    char text[GRAM_TEXT_SIZE];
};

} // namespace

TEST(PluralWords, FormsByCountDeclinedOrRaw)
{
    Buffer b;
    EXPECT_STREQ(plural_word(b.text, piece_words, 'i', 5), "штук");
    EXPECT_STREQ(plural_word(b.text, piece_words, 't', 22), "штуками");
    // 21 ends in 1 and is not 11, so the noun stays singular, here in the accusative. 5 above
    // takes the genitive plural, and 22 in the instrumental takes the plural of that case.
    EXPECT_STREQ(plural_word(b.text, coin_words, 'v', 21), "монету");
    // Case letter 0 leaves the pattern undeclined, so the caller gets the stem with its six plural
    // endings and can decline it later.
    EXPECT_STREQ(plural_word(b.text, piece_words, 0, 2), "штук|и||ам|и|ами|ах");
}

TEST(MoneyText, AmountsCasesAndBorrowing)
{
    // One gold is worth 100 silver, and a negative silver amount borrows from the gold. With 1 and
    // -150 two gold are borrowed, which leaves -1 gold and 50 silver, and the negative gold is
    // dropped from the text. With 3 and -100 there remain 2 gold and no silver. When both parts
    // are shown the noun comes once, at the end, and agrees with the silver count.
    struct Case {
        int gold;
        int silver;
        char case_letter;
        const char* expected;
    } cases[] = {
        {0, -30, 'i', "70 серебряных монет"}, // borrows one gold; -1 gold is not shown
        {5, 3, 'i', "5 золотых и 3 серебряные монеты"},
        {1, 0, 'i', "1 золотая монета"},
        {0, 0, 'i', "0 монет"},
        {-4, 0, 'i', "0 монет"},
        {21, 1, 't', "21 золотой и 1 серебряной монетой"},
        {2, 0, 'v', "2 золотые монеты"},
        {0, 1, 'd', "1 серебряной монете"},
        {1, -150, 'i', "50 серебряных монет"},
        {3, -100, 'r', "2 золотых монет"},
        {12, 11, 'p', "12 золотых и 11 серебряных монетах"},
    };
    Buffer b;
    for (const Case& c : cases)
        EXPECT_STREQ(money_text(b.text, c.case_letter, c.gold, c.silver), c.expected)
            << c.gold << " " << c.silver << " " << c.case_letter;
}

TEST(Preposition, AddsOWhereSpeechNeedsIt)
{
    // The preposition must stand alone as a word in front of the name, and the sounds that open
    // the name decide whether it grows. Colour codes on either side are stepped over when the
    // letters are looked at, but they stay in the text.
    struct Case {
        const char* before; // the text up to the inserted name
        const char* name;
        const char* expected;
    } cases[] = {
        {"Он ударил тебя с ", "щитом", "Он ударил тебя со щитом"},
        {"с ", "мечом", "с мечом"},
        {"в ", "что-то", "во что-то"},
        {"в ", "все", "во все"},
        {"к ", "всем", "ко всем"},
        {"с ", "стеной", "со стеной"},
        {"с ", "зайцем", "с зайцем"},
        {"в ", "фрукт", "во фрукт"},
        {"к ", "вору", "к вору"},
        {"к ", "что-то", "к что-то"},     // "что" asks for "во" only
        {"Лев ", "все", "Лев все"},       // a longer word ending in "в"
        {"нас ", "щитом", "нас щитом"},
        {"(с ", "щитом", "(со щитом"},    // not a letter before it
        {"С ", "{YЩитом{x", "Со {YЩитом{x"}, // codes of the name skipped
        {"в {R", "{Yвсех", "во {R{Yвсех"}, // codes before the name skipped
        {"с", "щитом", "сщитом"},          // no blank before the name
        {"с ", "щи", "с щи"},             // fewer than three letters
        {"с ", "{Yщ{x", "с {Yщ{x"},
    };
    for (const Case& c : cases) {
        Buffer b;
        const std::string before = c.before;
        strcpy(b.text, before.c_str());
        strcat(b.text, c.name);
        // The second argument points into the same buffer, at the first character of the inserted
        // name. The rest of the text is shifted in place when a letter goes in before it.
        const int added = fix_preposition(b.text, b.text + before.size());
        EXPECT_STREQ(b.text, c.expected) << c.before << c.name;
        // The result is the growth in characters, 1 for an added letter and 0 otherwise, by which
        // a caller can move its own write position.
        EXPECT_EQ(added, int(strlen(c.expected) - before.size() - strlen(c.name))) << c.before << c.name;
    }

    // A full buffer is left as it is.
    Buffer full;
    // Fills the text up to its last usable character, so that one more letter would push the
    // closing null out of the buffer.
    memset(full.text, 'x', GRAM_TEXT_SIZE - 1);
    full.text[GRAM_TEXT_SIZE - 1] = '\0';
    // Eight bytes, one for each character and no closing null, so the text does not end here. The
    // name begins three characters in, at 103, after the blank, the preposition and the second
    // blank.
    memcpy(full.text + 100, " с щитом", 8);
    EXPECT_EQ(fix_preposition(full.text, full.text + 103), 0);
    EXPECT_EQ(strlen(full.text), size_t(GRAM_TEXT_SIZE - 1));
}

TEST(Preposition, CyrillicLetters)
{
    // The argument is a Windows-1251 code. The letters from А to я fill 0xC0 to 0xFF without a
    // gap, while Ё and ё lie outside that run and are not counted.
    EXPECT_TRUE(is_cyrillic_letter(0xC0));
    EXPECT_TRUE(is_cyrillic_letter(0xFF));
    EXPECT_FALSE(is_cyrillic_letter(0xA8)); // Ё
    EXPECT_FALSE(is_cyrillic_letter(0xB8)); // ё
    EXPECT_FALSE(is_cyrillic_letter('z'));
}

TEST(Pronouns, TablesByCase)
{
    // Case numbers run from 1 for nominative to 6 for prepositional, in the order of the pattern
    // endings.
    EXPECT_STREQ(pronoun(PRONOUN_SOMEONE, 5), "кем-то");
    EXPECT_STREQ(pronoun(PRONOUN_IMMORTAL, 3), "{DБессмертному{x");
    EXPECT_STREQ(pronoun(PRONOUN_SOMETHING, 4), "что-то");
    EXPECT_STREQ(pronoun(PRONOUN_YOU, 5), "тобой");
    // The reflexive pronoun has no nominative in Russian, so that slot holds the plain "ты" and
    // the other cases hold forms of "себя".
    EXPECT_STREQ(pronoun(PRONOUN_SELF, 1), "ты");
    EXPECT_STREQ(pronoun(PRONOUN_SELF, 2), "себя");
    EXPECT_STREQ(pronoun(PRONOUN_YOU_CAP, 4), "Тебя");
    EXPECT_STREQ(pronoun(PRONOUN_SELF_CAP, 6), "Себе");
    // A table number and a case number out of range give "кто-то" instead of reading past the
    // tables.
    EXPECT_STREQ(pronoun(9, 9), "кто-то");
}

TEST(GenderChoice, ByRecordSex)
{
    MOB_INDEX_DATA* mob = NEW_RECORD MOB_INDEX_DATA;
    OBJ_INDEX_DATA* obj = NEW_RECORD OBJ_INDEX_DATA;
    // Values 0, 1 and 2 pick neuter, male and female for both records. Value 3 means plural for an
    // object but falls back to neuter for a mobile, and 4 falls back to neuter for both.
    const char* expected_mob[] = {"n", "m", "f", "n", "n"};
    const char* expected_obj[] = {"n", "m", "f", "p", "n"};
    for (int sex = 0; sex < 5; ++sex) {
        mob->sex = sex;
        obj->gender = sex;
        EXPECT_STREQ(mob_index_sex_choice(mob, "n", "m", "f"), expected_mob[sex]) << sex;
        EXPECT_STREQ(obj_gender_choice(obj, "n", "m", "f", "p"), expected_obj[sex]) << sex;
    }
    delete mob;
    delete obj;
}

TEST(DoorName, FirstKeywordDeclinedOrDoor)
{
    EXIT_DATA* exit = NEW_RECORD EXIT_DATA;
    Buffer b;
    EXPECT_STREQ(door_name_in_case(b.text, exit, 't'), "дверью");
    // A null exit is accepted and named like an exit without a keyword, by the declined word for a
    // door.
    EXPECT_STREQ(door_name_in_case(b.text, nullptr, 'r'), "двери");
    // Leading blanks are skipped and the first word alone is used, as a pattern. For 'd' the stem
    // "ворот" takes its third ending, "ам", and the later keywords play no part.
    set_text(exit->keyword, "  ворот|а||ам|а|ами|ах gate ворота");
    EXPECT_STREQ(door_name_in_case(b.text, exit, 'd'), "воротам");
    EXPECT_STREQ(door_name_in_case(b.text, exit, 'i'), "ворота");
    delete exit;
}

TEST(NameOptions, Length)
{
    // Counts the characters that belong to the options: a sign takes itself and up to two letters
    // after it, and without a sign there is a single case letter. "-tv." gives 3 and leaves the
    // dot to the text, while "<s" gives 2 because the string ends there.
    struct Case {
        const char* options;
        int length;
    } cases[] = {{nullptr, 0}, {"", 0}, {"v улыбается", 1}, {"-tv.", 3}, {"<s", 2}, {">", 1}, {"-hi ", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(name_options_length(c.options), c.length) << (c.options ? c.options : "null");
}

TEST(ActName, NullCharacterIsLogged)
{
    LogCapture log;
    Buffer b;
    // Even without a character the three option characters are reported as used, so the caller
    // goes on after them, and the buffer receives a visible placeholder.
    EXPECT_EQ(act_name(b.text, nullptr, nullptr, "-tv", true, false, false), 3);
    EXPECT_STREQ(b.text, "???");
    EXPECT_NE(log.text().find("act_parse_mob: ch is NULL"), std::string::npos);
}

// ---------------------------------------------------------------------------
// With characters

TEST(CharacterNames, ByReaderLanguageFormAndTrust)
{
    TinyWorld w;
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* maria = w.maria;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    set_text(wolf->short_descr, "волчиц|а|ы|е|у|ей|е");
    CHAR_DATA* english = w.add_player("John", "Джон||а|у|а|ом|е", SEX_MALE, 10, w.square);
    // Without this flag the reader counts as an English one and gets the Latin name of a player.
    english->pcdata->config &= ~CONFIG_RUSCMD;
    CHAR_DATA* god = w.add_player("Zeus", "Зевс||а|у|а|ом|е", SEX_MALE, 105, w.square);
    Buffer b;

    EXPECT_STREQ(ivan->colored_name_for(b.text, maria, 'd', false), "{WИвану{x");
    // A Latin name has no cases, so the dative asked for leaves no trace. The wolf below has no
    // Latin name and is declined for the English reader too.
    EXPECT_STREQ(ivan->colored_name_for(b.text, english, 'd', false), "{WIvan{x");
    EXPECT_STREQ(god->colored_name_for(b.text, maria, 'r', false), "{DЗевса{x");
    EXPECT_STREQ(wolf->colored_name_for(b.text, english, 'v', false), "{Yволчицу{x");
    // Both languages go into one text, the Latin part between {E marks and the Russian part
    // between {P marks. A mobile has one name and gets no such marks.
    EXPECT_STREQ(ivan->bilingual_name(b.text, 't', false), "{W{EIvan{E{PИваном{P{x");
    EXPECT_STREQ(ivan->bilingual_name_raw(b.text, false), "{W{EIvan{E{PИван||а|у|а|ом|е{P{x");
    EXPECT_STREQ(wolf->bilingual_name_raw(b.text, false), "{Yволчиц|а|ы|е|у|ей|е{x");
    EXPECT_STREQ(ivan->bilingual_plain_name(b.text, 'p'), "{EIvan{E{PИване{P");
    EXPECT_STREQ(wolf->bilingual_plain_name(b.text, 'p'), "волчице");
    EXPECT_STREQ(ivan->name_for(b.text, maria, 'r'), "Ивана");
    EXPECT_STREQ(ivan->name_for(b.text, english, 'r'), "Ivan");
    EXPECT_STREQ(wolf->name_for(b.text, english, 'r'), "волчицы");
    EXPECT_STREQ(ivan->name_in_language(b.text, true, 'd'), "Ивану");
    EXPECT_STREQ(ivan->name_in_language(b.text, false, 'd'), "Ivan");
    EXPECT_STREQ(wolf->name_in_language(b.text, false, 'd'), "волчице");

    // In a form the form's name shows, unless the true name is asked for.
    MOB_INDEX_DATA bear_form;
    set_text(bear_form.short_descr, "медвед|ь|я|ю|я|ем|е");
    // The form replaces name, colour and language choice alike: the bear is shown in the colour of
    // mobiles, and in Russian even to the English reader.
    ivan->form = &bear_form;
    EXPECT_STREQ(ivan->colored_name_for(b.text, maria, 'd', false), "{Yмедведю{x");
    EXPECT_STREQ(ivan->colored_name_for(b.text, maria, 'd', true), "{WИвану{x");
    EXPECT_STREQ(ivan->bilingual_name(b.text, 'v', false), "{Yмедведя{x");
    EXPECT_STREQ(ivan->bilingual_name_raw(b.text, true), "{W{EIvan{E{PИван||а|у|а|ом|е{P{x");
    EXPECT_STREQ(ivan->name_for(b.text, english, 't'), "медведем");
    // bear_form is declared after the world and so is destroyed before it. Clearing the pointer
    // keeps Ivan from referring to a dead record while the world is taken down.
    ivan->form = nullptr;
}

TEST(CharacterNames, UnseenAreSomeoneOrImmortal)
{
    TinyWorld w;
    CHAR_DATA* god = w.add_player("Zeus", "Зевс||а|у|а|ом|е", SEX_MALE, 105, w.square);
    Buffer b;
    EXPECT_STREQ(w.maria->seen_name_for(b.text, w.ivan, 'v'), "{WМарию{x");

    w.ivan->affected_by |= AFF_BLIND;
    EXPECT_STREQ(w.maria->seen_name_for(b.text, w.ivan, 'v'), "кого-то");
    // At invisibility level 102 the unseen one is called an Immortal instead of someone, even when
    // the viewer is blind as well.
    god->pcdata->invis_level = 102;
    EXPECT_STREQ(god->seen_name_for(b.text, w.ivan, 't'), "{DБессмертным{x");
    w.ivan->affected_by &= ~AFF_BLIND;

    // Wizard invisibility hides him from a mortal who is not blind as well.
    EXPECT_STREQ(god->seen_name_for(b.text, w.ivan, 'd'), "{DБессмертному{x");
}

TEST(ActName, OptionsConditionsAndSight)
{
    TinyWorld w;
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* maria = w.maria;
    // The actor is Ivan in each row. With -t he reads "ты" and others read his name; -s gives him
    // the reflexive, and -c gives it to another viewer when actor and victim are one. A capital
    // option letter capitalises the pronoun. -d changes the colour, -r puts the declined race in
    // front, "<" writes only for Ivan himself and ">" only for the others.
    struct Case {
        const char* options;
        CHAR_DATA* viewer;
        bool seen;
        bool actor_is_victim;
        const char* expected;
        // The number of option characters taken, also when nothing is written: "<tv" shown to
        // Maria gives an empty text and still 3. "-t" without a case letter means nominative and
        // takes 2.
        int used;
    } cases[] = {
        {"", maria, true, false, "{WИван{x", 0},
        {"d улыбается", maria, true, false, "{WИвану{x", 1},
        {"-tv", ivan, true, false, "тебя", 3},
        {"-tv", maria, true, false, "{WИвана{x", 3},
        {"-Ti", ivan, true, false, "Ты", 3},
        {"-si", ivan, true, false, "ты", 3},
        {"-sv", ivan, true, false, "себя", 3},
        {"-Sd", ivan, true, false, "Себе", 3},
        {"-sd", maria, true, false, "{WИвану{x", 3},
        {"-cv", maria, true, true, "себя", 3},
        {"-cv", maria, false, true, "себя", 3},
        {"-ct", ivan, true, false, "тобой", 3},
        {"-ct", maria, true, false, "{WИваном{x", 3},
        {"-Cr", maria, true, true, "Себя", 3},
        {"-Cr", ivan, true, false, "Тебя", 3},
        {"-dv", maria, true, false, "{wИвана{x", 3},
        {"-rv", maria, true, false, "{cчеловека {WИвана{x", 3},
        {"<tv", ivan, true, false, "тебя", 3},
        {"<tv", maria, true, false, "", 3},
        {">tv", ivan, true, false, "", 3},
        {">tv", maria, true, false, "{WИвана{x", 3},
        {"d", maria, false, false, "кому-то", 1},
        {"-tv", maria, false, false, "кого-то", 3},
        {"-tv", ivan, false, false, "тебя", 3},
        {"-t", ivan, true, false, "ты", 2},
    };
    for (const Case& c : cases) {
        Buffer b;
        EXPECT_EQ(act_name(b.text, c.viewer, ivan, c.options, c.seen, c.actor_is_victim, false), c.used)
            << c.options;
        EXPECT_STREQ(b.text, c.expected) << c.options << (c.viewer == ivan ? " to himself" : " to Maria");
    }
}

TEST(ActName, UnknownOptionsAndCasesAreLogged)
{
    TinyWorld w;
    LogCapture log;
    Buffer b;
    EXPECT_EQ(act_name(b.text, w.maria, w.ivan, "-xd", true, false, false), 3);
    // An unknown option still uses up its three characters and falls back to the second person
    // pronoun in the case asked for, though Maria is not the actor.
    EXPECT_STREQ(b.text, "тебе");
    EXPECT_EQ(act_name(b.text, w.maria, w.ivan, "q", true, false, false), 1);
    // An unknown case letter uses up one character and gives the nominative.
    EXPECT_STREQ(b.text, "{WИван{x");
    const std::string text = log.text();
    EXPECT_NE(text.find("act_output: unknown $C-ox option: x (120)."), std::string::npos);
    EXPECT_NE(text.find("act_output: unknown case code: q (113)."), std::string::npos);
}

TEST(ActName, UnseenImmortalAndTrueName)
{
    TinyWorld w;
    CHAR_DATA* god = w.add_player("Zeus", "Зевс||а|у|а|ом|е", SEX_MALE, 105, w.square);
    Buffer b;
    // The pair of levels pins the border: at 101 an unseen god is "someone", at 102 an Immortal.
    god->pcdata->invis_level = 101;
    act_name(b.text, w.ivan, god, "r", false, false, false);
    EXPECT_STREQ(b.text, "кого-то");
    god->pcdata->invis_level = 102;
    act_name(b.text, w.ivan, god, "r", false, false, false);
    EXPECT_STREQ(b.text, "{DБессмертного{x");

    MOB_INDEX_DATA bear_form;
    set_text(bear_form.short_descr, "медвед|ь|я|ю|я|ем|е");
    w.ivan->form = &bear_form;
    act_name(b.text, w.maria, w.ivan, "v", true, false, false);
    EXPECT_STREQ(b.text, "{Yмедведя{x");
    // The last argument asks for the true name, which looks past the form.
    act_name(b.text, w.maria, w.ivan, "v", true, false, true);
    EXPECT_STREQ(b.text, "{WИвана{x");
    w.ivan->form = nullptr;
}

TEST(ObjectNames, CasesUnseenAndHeaps)
{
    TinyWorld w;
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    set_text(torch->short_descr, "факел||а|у||ом|е");
    Buffer b;
    EXPECT_STREQ(object_name_for(b.text, torch, "t", true), "факелом");
    EXPECT_STREQ(object_name_for(b.text, torch, "", true), "факел");
    EXPECT_STREQ(object_name_for(b.text, torch, "-hr", false), "чего-то");
    EXPECT_STREQ(object_name_for(b.text, torch, "-hr", true), "факела"); // not a heap

    OBJ_DATA* arrows = w.give_object(w.arrows_proto, w.ivan);
    set_text(arrows->short_descr, "стрел|ы||ам|ы|ами|ах");
    // With both flags set the number of units is the object's weight divided by the weight of its
    // prototype, here 10 / 2 = 5. The count word is declined in the case of the name.
    arrows->extra_flags |= ITEM_HEAP | 0x8000000000000; // counted units
    w.arrows_proto->weight = 2;
    arrows->weight = 10;
    EXPECT_STREQ(object_name_for(b.text, arrows, "-hv", true), "стрелы {D(5 штук){x");
    EXPECT_STREQ(object_name_for(b.text, arrows, "-ht", true), "стрелами {D(5 штуками){x");
    EXPECT_STREQ(object_name_for(b.text, arrows, "v", true), "стрелы");
    // One unit, 2 / 2 = 1, gets no count after the name.
    arrows->weight = 2;
    EXPECT_STREQ(object_name_for(b.text, arrows, "-hi", true), "стрелы");

    // Divided by weight: ore, sand.
    arrows->extra_flags &= ~0x8000000000000;
    // Without the counting flag the weight itself is shown in tenths, so 15 reads as 1.5.
    arrows->weight = 15;
    EXPECT_STREQ(object_name_for(b.text, arrows, "-hi", true), "стрелы {D(весом 1.5){x");
}

TEST(BilingualText, PartForTheReader)
{
    TinyWorld w;
    CHAR_DATA* english = w.add_player("John", "Джон||а|у|а|ом|е", SEX_MALE, 10, w.square);
    english->pcdata->config &= ~CONFIG_RUSCMD;
    Buffer b;
    // The text up to the first bar is the English part, and what follows is a pattern for the
    // Russian reader, closed with {w. Text without a bar goes to both readers unchanged.
    EXPECT_STREQ(bilingual_text(b.text, w.ivan, "sword|меч||а|у||ом|е", 't'), "мечом{w");
    EXPECT_STREQ(bilingual_text(b.text, english, "sword|меч||а|у||ом|е", 't'), "sword");
    EXPECT_STREQ(bilingual_text(b.text, w.ivan, "plain текст", 't'), "plain текст");
    EXPECT_STREQ(bilingual_text(b.text, english, "plain текст", 't'), "plain текст");
}

TEST(RoomDescription, WaterAndAirRewriteTheEnding)
{
    TinyWorld w;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    // The verb is exchanged only when the line ends exactly in the standing or lying phrase: more
    // words or a line break after it leave the line alone. Singular and plural verbs are kept
    // apart, and "здесь" becomes "тут" with the new ending.
    struct Case {
        int sector;
        const char* line;
        const char* expected;
    } cases[] = {
        {SECT_FOREST, "Волчица стоит тут.", "Волчица стоит тут."},
        {SECT_WATER_SWIM, "Волчица стоит тут.", "Волчица плавает тут."},
        {SECT_WATER_NOSWIM, "Волчица лежит здесь.", "Волчица плавает тут."},
        {SECT_UNDERWATER, "Волки стоят здесь.", "Волки плавают тут."},
        {SECT_AIR, "Волчица лежит тут.", "Волчица летает тут."},
        {SECT_AIR, "Волки лежат тут.", "Волки летают тут."},
        {SECT_AIR, "Волчица стоит тут и воет.", "Волчица стоит тут и воет."},
        {SECT_WATER_SWIM, "Волчица стоит тут.\r\n", "Волчица стоит тут.\r\n"},
    };
    const int sector = w.glade->sector;
    Buffer b;
    for (const Case& c : cases) {
        w.glade->sector = c.sector;
        set_text(wolf->long_descr, c.line);
        EXPECT_STREQ(wolf->room_description(b.text), c.expected) << c.sector << " " << c.line;
    }
    // Puts the glade back before the long line, so that its length is tested in the room's own
    // sector.
    w.glade->sector = sector;

    // A very long line is cut to the buffer.
    std::string huge(GRAM_TEXT_SIZE + 100, 'x');
    set_text(wolf->long_descr, huge.c_str());
    EXPECT_EQ(strlen(wolf->room_description(b.text)), size_t(GRAM_TEXT_SIZE - 1));
}

TEST(AreaNames, ModesAndWhereText)
{
    TinyWorld w;
    Buffer b;
    set_text(w.city->name, "Midgaard");
    set_text(w.city->rus_name, "Мидгаард||а|у||ом|е");
    // Mode 0 gives the English name, 1 the declined Russian one, and 2 the Russian one with the
    // English in brackets. An area whose Russian name is empty shows the English name alone in
    // mode 2, as the forest does below.
    EXPECT_STREQ(w.city->format_name(b.text, 'p', 0), "Midgaard");
    EXPECT_STREQ(w.city->format_name(b.text, 'p', 1), "Мидгаарде");
    EXPECT_STREQ(w.city->format_name(b.text, 'r', 2), "Мидгаарда (Midgaard)");
    EXPECT_STREQ(w.square->where_text(b.text), "Ты находишься в Мидгаарде (Midgaard{w).");

    set_text(w.city->location_text, "Ты стоишь в сердце города.");
    EXPECT_STREQ(w.square->where_text(b.text), "Ты стоишь в сердце города.");

    set_text(w.forest->name, "Forest");
    set_text(w.forest->rus_name, "");
    EXPECT_STREQ(w.forest->format_name(b.text, 'p', 2), "Forest");

    // The constructor ties the home to the room, which holds it from then on, so the test does not
    // delete it.
    HOME_DATA* home = new HOME_DATA(w.market);
    EXPECT_STREQ(w.market->where_text(b.text), "Ты стоишь в сердце города."); // unnamed home
    home->name = "Усадьба Ивана";
    EXPECT_STREQ(w.market->where_text(b.text), "{wМесто, где ты находишься, называется '{WУсадьба Ивана{w'.");
    CLAN_DATA* clan = NEW_RECORD CLAN_DATA;
    // With a clan on the room the home's name is worded as that of the clan.
    w.market->clan = clan;
    home->name = "Стражи";
    EXPECT_STREQ(w.market->where_text(b.text), "{wТы находишься в клане {WСтражи{w.");
    // The room must let go of the clan before the record is deleted.
    w.market->clan = nullptr;
    w.market->set_home(nullptr); // the last reference: the home goes
    delete clan;
}
