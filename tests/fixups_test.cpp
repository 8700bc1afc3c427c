// Completion of loaded records: keyword lists, default texts, door names,
// exit descriptions and wear flags.
#include "newolc.h"

#include "mem.h"
#include "paths.h"

#include "support/log_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Gives the tests a value to compare while normalize_keywords edits its argument in place: the
// text is copied to a writable buffer, since a string literal must not be changed, and the result
// leaves as a std::string before the buffer dies. strcpy checks no length, so a case text must fit
// 256 bytes with its terminator.
std::string normalized(const char* text)
{
    char buffer[256];
    strcpy(buffer, text);
    normalize_keywords(buffer);
    return buffer;
}

TEST(Keywords, NormalizeKeywords)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // Three kinds of character behave differently. Dots, apostrophes, blanks and colour codes
    // split words, and a run of them leaves one blank, or none at either end. Commas, exclamation
    // marks and parentheses vanish without splitting, so "x,y!z" becomes "xyz". Hyphen, plus and
    // underscore stay. A brace that ends the text has no code letter after it and is simply
    // dropped.
    const Case cases[] = {
        {"separators and colour", "  Меч.Короля'S {Rsword{x", "меч короля s sword"},
        {"language markers separate", "a{Eb{Pc", "a b c"},
        {"other characters dropped", "x,y!z (top-hat) +1 my_ring", "xyz top-hat +1 my_ring"},
        {"trailing separator", "word. \r\n", "word"},
        {"cyrillic range ends", "АЯЭЮ аяэю", "аяэю аяэю"},
        {"yo in both cases", "Ёлка ёж", "ёлка ёж"},
        {"latin capitals", "Long SWORD", "long sword"},
        {"lone brace at the end", "sword{", "sword"},
        {"nothing left", " .'{x ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalized(c.text), c.expected);
    }
}

TEST(Keywords, AddKeyword)
{
    struct Case {
        const char* name;
        const char* list;
        const char* word;
        bool changed;
        const char* expected;
    };
    // A word is covered when a listed word begins with it, ignoring case. Adding "sw" to "sword"
    // therefore changes nothing, while adding "sword" to "sw dagger" removes "sw" and appends the
    // new word at the end, giving "dagger sword". The return value says whether the list changed,
    // so a covered word and an overlong one both yield false.
    const Case cases[] = {
        {"empty list", "", "sword", true, "sword"},
        {"covered by a longer word", "sword", "sw", false, "sword"},
        {"equal without regard to case", "меч", "МЕЧ", false, "меч"},
        {"shorter first word gives way", "sw dagger", "sword", true, "dagger sword"},
        {"shorter last word gives way", "dagger sw", "sword", true, "dagger sword"},
        {"unrelated word appended", "dagger", "sword", true, "dagger sword"},
        {"thirty letters are too many", "dagger", "abcdefghijabcdefghijabcdefghij", false, "dagger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char list[KEYWORD_BUFFER_SIZE];
        strcpy(list, c.list);
        EXPECT_EQ(add_keyword(list, c.word), c.changed);
        EXPECT_STREQ(list, c.expected);
    }
}

TEST(Keywords, FullListKeepsItsWordsAndSaysSo)
{
    // The size is one byte short on purpose: "sword", a blank and "dagger" take 12 characters, and
    // the terminator needs a thirteenth. The refused word must leave the list untouched and be
    // named in the log. "swords" still fits because it replaces "sword" instead of being appended.
    char list[12] = "sword";
    LogCapture log;
    EXPECT_FALSE(add_keyword(list, sizeof list, "dagger"));
    EXPECT_STREQ(list, "sword");
    EXPECT_NE(log.text().find("add_keyword: keyword list full, 'dagger' left out."), std::string::npos);
    EXPECT_TRUE(add_keyword(list, sizeof list, "swords")) << "a replaced word makes room";
    EXPECT_STREQ(list, "swords");
}

TEST(Keywords, AddKeywordsSkipsFillersAndExtraDescriptionWords)
{
    char list[KEYWORD_BUFFER_SIZE] = "";
    // The minimum length is 1 here, so length cannot be what removes "the", "and", "of" and "x".
    // They go as fillers, while the equally short "1" stays.
    EXPECT_TRUE(add_keywords(list, "the and of x 1 меч", 1, 30, nullptr));
    EXPECT_STREQ(list, "1 меч");

    list[0] = '\0';
    // With a minimum of 3, "ab" fails on length and "the" fails as a filler although it is long
    // enough. Nothing is added, so the call returns false.
    EXPECT_FALSE(add_keywords(list, "ab the", 3, 30, nullptr)) << "too short, or a filler";
    EXPECT_STREQ(list, "");

    EXTRA_DESCR_DATA* extra = NEW_RECORD EXTRA_DESCR_DATA;
    set_text(extra->keyword, "руна знак");
    // The flag lives in the global mud object, so it has to be cleared again at the end or later
    // tests would run with the check switched on.
    mud.check_extra_keywords = true;
    {
        LogCapture log;
        // "камень" is added first, then "руна" is skipped because the extra description already
        // answers to it. A skip that follows an added word triggers the warning, which quotes both
        // the offered words and the extra description's keywords.
        EXPECT_TRUE(add_keywords(list, "камень руна", 3, 30, extra));
        EXPECT_STREQ(list, "камень");
        EXPECT_NE(log.text().find("Some of words in 'камень руна' are used in extra descriptions ('руна знак') but "
                                  "other not."),
                  std::string::npos)
            << log.text();
    }
    {
        // Only a word skipped after an added one is worth the warning.
        LogCapture log;
        list[0] = '\0';
        EXPECT_TRUE(add_keywords(list, "руна камень", 3, 30, extra));
        EXPECT_EQ(log.text().find("Some of words"), std::string::npos) << log.text();
    }
    mud.check_extra_keywords = false;
    delete extra;
}

TEST(Keywords, NormalizeKeywordListDropsCoveredWords)
{
    // Word by word: "sword" enters, "sw" is covered by it, "swords" replaces it, "the" is a
    // filler, and the dot splits the last part into "long" and "blade". The order of the surviving
    // words follows from these steps.
    char text[] = "Sword sw SWORDS the Long.Blade";
    normalize_keyword_list(text);
    EXPECT_STREQ(text, "swords long blade");
}

TEST(Keywords, HarvestParenKeywords)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected_text;
        const char* expected_list;
    };
    // A harvested group leaves the text together with one neighbouring blank, so no double blank
    // or blank before punctuation remains. A colour code is looked through to find that
    // punctuation: "Меч (Клинок){x." becomes "Меч{x.". When a letter follows directly, the blank
    // stays to keep the words apart. Groups at the start, groups with only short words and
    // unclosed groups stay in the text and add no keywords.
    const Case cases[] = {
        {"middle group and its blank", "Меч (клинок) лежит здесь.", "Меч лежит здесь.", "клинок"},
        {"punctuation after the group", "Меч лежит здесь (клинок).", "Меч лежит здесь.", "клинок"},
        {"colour code before the punctuation", "Меч (Клинок){x.", "Меч{x.", "клинок"},
        {"letter after the group keeps the blank", "Меч (клинок)лежит.", "Меч лежит.", "клинок"},
        {"leading groups stay", " (Светится) (Гудит) Меч лежит.", " (Светится) (Гудит) Меч лежит.", ""},
        {"short words stay", "Меч (ну) лежит.", "Меч (ну) лежит.", ""},
        {"unclosed group", "Меч (клинок лежит.", "Меч (клинок лежит.", ""},
        {"two groups", "Меч (клинок) и (кинжал) лежат.", "Меч и лежат.", "клинок кинжал"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char list[KEYWORD_BUFFER_SIZE] = "";
        char text[256];
        // The text is edited in place, so each case works on its own writable copy, and the list
        // starts empty because harvesting adds to what is there.
        strcpy(text, c.text);
        harvest_paren_keywords(list, text, nullptr);
        EXPECT_STREQ(text, c.expected_text);
        EXPECT_STREQ(list, c.expected_list);
    }
}

TEST(Keywords, HarvestLeavesWordsOfExtraDescriptions)
{
    EXTRA_DESCR_DATA* extra = NEW_RECORD EXTRA_DESCR_DATA;
    set_text(extra->keyword, "клинок");
    char list[KEYWORD_BUFFER_SIZE] = "";
    char text[] = "Меч (клинок) лежит.";
    // The only word in the group already names an extra description, so it is neither added to the
    // list nor cut from the text.
    harvest_paren_keywords(list, text, extra);
    EXPECT_STREQ(text, "Меч (клинок) лежит.");
    EXPECT_STREQ(list, "");
    delete extra;
}

// ---------------------------------------------------------------------------
// Records

TEST(Completion, AreaNames)
{
    struct Case {
        const char* name;
        const char* english;
        const char* expected_english;
        const char* expected_russian;
    };
    // Only the first case replaces the Russian name: the text before the parentheses moves there
    // and the group becomes the English name. In the other two the existing Russian name must
    // survive, and the empty "()" disappears with the blank before it.
    const Case cases[] = {
        {"russian with english in parentheses", "Мидгаард (Midgaard)", "Midgaard", "Мидгаард"},
        {"plain english", "Midgaard", "Midgaard", "Мидгард||а|у||ом|е"},
        {"empty group goes", "Limbo ()", "Limbo", "Мидгард||а|у||ом|е"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AREA_DATA* area = NEW_RECORD AREA_DATA;
        set_text(area->name, c.english);
        // This starting value carries case endings, which the name taken from the first case
        // lacks, so a replaced name can be told from an untouched one.
        set_text(area->rus_name, "Мидгард||а|у||ом|е");
        AREA_DATA::complete_names(area);
        EXPECT_STREQ(area->name, c.expected_english);
        EXPECT_STREQ(area->rus_name, c.expected_russian);
        delete area;
    }
}

// Fixture for exits. Each test gets its own TinyWorld, and the helper builds a source room, sets
// the texts, runs the completion and returns the finished exit, which the calling test deletes.
class ExitCompletion : public ::testing::Test {
protected:
    TinyWorld world;

    // An exit north from a new room of the area to the target.
    EXIT_DATA* complete(AREA_DATA* area, int vnum, ROOM_INDEX_DATA* target, const char* keyword,
                        const char* description)
    {
        ROOM_INDEX_DATA* from = world.add_room(area, vnum, "Коридор");
        // The second argument is the direction: 0 is north, the word the door name warning is
        // expected to contain.
        EXIT_DATA* exit = NEW_RECORD EXIT_DATA(from, 0, target, 0);
        set_text(exit->keyword, keyword);
        exit->description = description;
        EXIT_DATA::complete_texts(exit);
        return exit;
    }
};

TEST_F(ExitCompletion, DoorNames)
{
    struct Case {
        const char* name;
        const char* keyword;
        bool multifile;
        const char* expected;
        bool warned;
    };
    // Plain "door" and "дверь", alone or paired in either order, say nothing special and become an
    // empty keyword. Another name is kept after trimming, and one without case endings is
    // reported, unless the area is multifile. An empty keyword is no reason for a warning.
    const Case cases[] = {
        {"plain door", " door ", false, "", false},
        {"door and дверь", "Door Дверь", false, "", false},
        {"дверь and door", "дверь DOOR", false, "", false},
        {"case forms", " двер|ь|и|и|ь|ью|и ", false, "двер|ь|и|и|ь|ью|и", false},
        {"no case forms", "ворота", false, "ворота", true},
        {"no case forms in a multifile area", "ворота", true, "ворота", false},
        {"no door", "", false, "", false},
    };
    int vnum = 3080;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before the exit is completed, since the area's flags decide whether a name
        // without case endings is reported. The bit 0x1000 marks the multifile area.
        world.city->flags = c.multifile ? 0x1000 : 0;
        LogCapture log;
        EXIT_DATA* exit = complete(world.city, vnum, world.temple, c.keyword, "");
        EXPECT_STREQ(exit->keyword, c.expected);
        // The room number is part of the message, so it is built from the same vnum that was given
        // to the source room. The quoted name can be fixed, as "ворота" is the only keyword for
        // which a warning is expected.
        const std::string warning = "Russian door name with cases not found (ворота) for room '" +
                                    std::to_string(vnum) + "', north.";
        EXPECT_EQ(log.text().find(warning) != std::string::npos, c.warned) << log.text();
        delete exit;
        ++vnum;
    }
    world.city->flags = 0;
}

TEST_F(ExitCompletion, DescriptionsThatOnlyNameTheTarget)
{
    // The vnum lies below the range starting at 3080 that the source rooms use, so the target
    // keeps a number of its own.
    ROOM_INDEX_DATA* target = world.add_room(world.city, 3070, "Храм Мидгаарда");
    struct Case {
        const char* name;
        const char* description;
        const char* expected;
    };
    // A description is cleared when it holds no word of its own beyond the target's name, fillers
    // and phrases such as "you see". "тут" has three letters and does not count, whereas "старый"
    // does and saves the whole text, which then only loses its line end. "123" ends the search, so
    // "странный" behind it is not considered and the text is cleared.
    const Case cases[] = {
        {"you see and the name", "Вы видите Храм Мидгаарда.\r\n", ""},
        {"english filler, any case", "You see THE храм\n", ""},
        {"three letters of its own", "Вы видите храм тут.", ""},
        {"a word of its own", "Вы видите старый храм.\r\n", "Вы видите старый храм."},
        {"the walk stops at a word without letters", "Вы видите 123 странный храм", ""},
    };
    int vnum = 3080;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXIT_DATA* exit = complete(world.city, vnum++, target, "", c.description);
        EXPECT_STREQ(exit->description.c_str(), c.expected);
        delete exit;
    }
}

class MobileCompletion : public ::testing::Test {
protected:
    TinyWorld world;

    // Builds a bare prototype with only the fields that the completion draws on. The race may be
    // null, and the test that calls this deletes the result.
    MOB_INDEX_DATA* mobile(const char* keywords, const char* short_descr, const char* long_descr, RACE_DATA* race)
    {
        MOB_INDEX_DATA* proto = NEW_RECORD MOB_INDEX_DATA;
        set_text(proto->name, keywords);
        set_text(proto->short_descr, short_descr);
        set_text(proto->long_descr, long_descr);
        proto->race = race;
        return proto;
    }
};

TEST_F(MobileCompletion, KeywordsFromAllNames)
{
    struct Case {
        const char* name;
        const char* keywords;
        const char* short_descr;
        const char* long_descr;
        bool wolf;
        const char* expected_keywords;
        const char* expected_long;
    };
    // Keywords are gathered in order: the given ones, the short description in its first case
    // form, words in parentheses from the long description, then both race names. The prefix rule
    // of add_keyword applies throughout: "страж" gives way to "стражник", while "волк" is not a
    // beginning of "волчица" and is appended. Ordinary words of the long description, such as
    // "Вол", are not used.
    const Case cases[] = {
        {"short description, parentheses and race", "Guard", "стражник||а|у|а|ом|е",
         "Стражник (часовой) стоит здесь. ", false, "guard стражник часовой human человек",
         "Стражник стоит здесь."},
        {"a keyword covered by the short description", "страж", "стражник||а|у|а|ом|е", "Стражник тут.", false,
         "стражник human человек", "Стражник тут."},
        {"short words of the short description stay out", "ox", "ox||а|у|а|ом|е", "Вол тут.", true,
         "ox wolf волк", "Вол тут."},
        {"race words covered", "волчица wolf", "волчиц|а|ы|е|у|ей|е", " Волчица рычит.", true,
         "волчица wolf волк", "Волчица рычит."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MOB_INDEX_DATA* proto =
            mobile(c.keywords, c.short_descr, c.long_descr, c.wolf ? world.wolf_race : world.human);
        EXPECT_STREQ(MOB_INDEX_DATA::complete_texts(proto), c.expected_keywords);
        EXPECT_STREQ(proto->name, c.expected_keywords);
        EXPECT_STREQ(proto->long_descr, c.expected_long);
        delete proto;
    }
}

TEST_F(MobileCompletion, DefaultTextsAndPlayersLeftAlone)
{
    // A short description of blanks counts as empty. The default texts are filled in before the
    // keywords are gathered, which is why the default name supplies "монстр". A null race adds no
    // words.
    MOB_INDEX_DATA* proto = mobile("", "  ", "", nullptr);
    MOB_INDEX_DATA::complete_texts(proto);
    EXPECT_STREQ(proto->short_descr, "монстр||а|у|а|ом|е");
    EXPECT_STREQ(proto->long_descr, "Тут кто-то есть.");
    EXPECT_STREQ(proto->description.c_str(), "Ты не видишь ничего особенного.\r\n");
    EXPECT_STREQ(proto->name, "монстр");
    delete proto;

    MOB_INDEX_DATA* player = mobile("Ivan", "", "", world.human);
    // Without act bits the record is treated as a player and returned unchanged: the keyword keeps
    // its capital letter and the empty short description gets no default.
    player->act = 0;
    EXPECT_STREQ(MOB_INDEX_DATA::complete_texts(player), "Ivan");
    EXPECT_STREQ(player->short_descr, "");
    delete player;
}

class ObjectCompletion : public ::testing::Test {
protected:
    TinyWorld world;

    // Builds a weapon with two chained extra descriptions. The second one matches the object, as
    // "Long.SWORD" normalizes to "long sword" and shares a word with the name, while "Note" does
    // not. Placing the match second means folding has to unlink it from behind another record.
    OBJ_INDEX_DATA* sword()
    {
        OBJ_INDEX_DATA* proto = NEW_RECORD OBJ_INDEX_DATA;
        proto->item_type = ITEM_WEAPON;
        set_text(proto->name, "Sword");
        set_text(proto->short_descr, " меч||а|у||ом|е ");
        set_text(proto->long_descr, "(Светится) Длинный меч (клинок) лежит здесь. ");
        EXTRA_DESCR_DATA* note = NEW_RECORD EXTRA_DESCR_DATA;
        set_text(note->keyword, "Note");
        note->description = "Записка.";
        EXTRA_DESCR_DATA* look = NEW_RECORD EXTRA_DESCR_DATA;
        set_text(look->keyword, "Long.SWORD");
        look->description = "Острый меч.\r\n";
        note->next = look;
        proto->extra_descr = note;
        return proto;
    }
};

TEST_F(ObjectCompletion, FoldTakesTheMatchingExtraDescription)
{
    OBJ_INDEX_DATA* proto = sword();
    // With folding on, the matching text becomes the object's description, loses its line end, and
    // its record leaves the chain, so "note" is now the last entry. The keywords come from the
    // name, the short description, the harvested group and the item type. The leading "(Светится)"
    // is not harvested.
    OBJ_INDEX_DATA::complete_texts(proto, true);
    EXPECT_STREQ(proto->description.c_str(), "Острый меч.");
    ASSERT_NE(proto->extra_descr, nullptr);
    EXPECT_STREQ(proto->extra_descr->keyword, "note");
    EXPECT_EQ(proto->extra_descr->next, nullptr);
    EXPECT_STREQ(proto->short_descr, "меч||а|у||ом|е");
    EXPECT_STREQ(proto->long_descr, "(Светится) Длинный меч лежит здесь.");
    EXPECT_STREQ(proto->name, "sword меч клинок weapon оружие");
    delete proto;
}

TEST_F(ObjectCompletion, WithoutFoldExtraDescriptionsStay)
{
    OBJ_INDEX_DATA* proto = sword();
    set_text(proto->short_descr, "");
    // Renaming the first extra description to the word in parentheses blocks the harvest, so
    // "клинок" must be missing from the object's keywords as well.
    set_text(proto->extra_descr->keyword, "Клинок");
    // Without folding the description stays empty and both extra descriptions remain, though their
    // keywords are still normalized. The emptied short description gets the default text, and its
    // first form "предмет" becomes a keyword in place of "меч".
    OBJ_INDEX_DATA::complete_texts(proto, false);
    EXPECT_STREQ(proto->description.c_str(), "");
    EXPECT_STREQ(proto->short_descr, "предмет||а|у||ом|е");
    ASSERT_NE(proto->extra_descr, nullptr);
    EXPECT_STREQ(proto->extra_descr->next->keyword, "long sword");
    // The parenthesised word names an extra description: it stays in the text.
    EXPECT_STREQ(proto->long_descr, "(Светится) Длинный меч (клинок) лежит здесь.");
    EXPECT_STREQ(proto->name, "sword предмет weapon оружие");
    delete proto;
}

TEST(Completion, RoomTexts)
{
    TinyWorld world;
    ROOM_INDEX_DATA* room = world.add_room(world.city, 3090, "  Часовня \r\n");
    EXTRA_DESCR_DATA* extra = NEW_RECORD EXTRA_DESCR_DATA;
    // Extra description keywords go through the same reduction as other lists: case is folded and
    // "alt" is dropped because "altar" begins with it.
    set_text(extra->keyword, "Алтарь ALTAR alt");
    room->extra_descr = extra;
    ROOM_INDEX_DATA::complete_texts(room);
    EXPECT_STREQ(room->name, "Часовня");
    EXPECT_STREQ(room->description.c_str(), "{x");
    EXPECT_STREQ(extra->keyword, "алтарь altar");

    // The "{x" default is only for an empty description. The second run also shows that completing
    // an already completed room keeps a text that is present.
    room->description = "Тихо.";
    ROOM_INDEX_DATA::complete_texts(room);
    EXPECT_STREQ(room->description.c_str(), "Тихо.");
}

// ---------------------------------------------------------------------------
// Wear flags

TEST(Completion, WearFlags)
{
    struct Case {
        const char* name;
        int item_type;
        int64_t wear;
        int64_t expected;
    };
    // These values index the wear table by item type. UNNAMED is one of the types that the table
    // test below expects to wear nothing.
    const int CLOTHING = 11, FURNITURE = 12, GEM = 32, JEWELRY = 33, UNNAMED = 6;
    // At most one position survives, chosen by a fixed rank and not by the order of the flags
    // written here: waist wins over wrist, hold over tail, tail over float. With no position, the
    // type's fallback is used: about for clothing, body for armor, hold for a gem. Wield does not
    // count as a position, so armor with take and wield keeps both and still gains body. Weapons
    // ignore their loaded flags entirely.
    const Case cases[] = {
        {"clothing keeps its first position", CLOTHING, ITEM_TAKE | ITEM_WEAR_NECK | ITEM_WEAR_ABOUT,
         ITEM_TAKE | ITEM_WEAR_NECK},
        {"clothing without a position is worn about", CLOTHING, ITEM_TAKE, ITEM_TAKE | ITEM_WEAR_ABOUT},
        {"clothing gets take", CLOTHING, ITEM_WEAR_WRIST | ITEM_WEAR_WAIST, ITEM_TAKE | ITEM_WEAR_WAIST},
        {"a weapon is exactly taken and wielded", ITEM_WEAPON, ITEM_WEAR_NECK | ITEM_HOLD, ITEM_TAKE | ITEM_WIELD},
        {"a weapon without flags", ITEM_WEAPON, 0, ITEM_TAKE | ITEM_WIELD},
        {"wield is never the chosen position", ITEM_ARMOR, ITEM_TAKE | ITEM_WIELD,
         ITEM_TAKE | ITEM_WIELD | ITEM_WEAR_BODY},
        {"tail before float", JEWELRY, ITEM_TAKE | ITEM_WEAR_FLOAT | ITEM_WEAR_TAIL, ITEM_TAKE | ITEM_WEAR_TAIL},
        {"hold before tail", GEM, ITEM_TAKE | ITEM_WEAR_TAIL | ITEM_HOLD, ITEM_TAKE | ITEM_HOLD},
        {"gem falls back to hold", GEM, 0, ITEM_TAKE | ITEM_HOLD},
        {"nothing without take", FURNITURE, ITEM_WEAR_NECK, 0},
        {"an unnamed type wears nothing", UNNAMED, ITEM_TAKE | ITEM_WEAR_NECK, 0},
        {"a type past the table wears nothing", 77, ITEM_TAKE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_INDEX_DATA* proto = NEW_RECORD OBJ_INDEX_DATA;
        proto->item_type = c.item_type;
        proto->wear_flags = c.wear;
        // The completion reads the item type and the loaded flags and writes the result back to
        // the same flags, so both fields have to be set first.
        OBJ_INDEX_DATA::complete_wear(proto);
        EXPECT_EQ(proto->wear_flags, c.expected);
        delete proto;
    }
}

// Every item type the game names has its wear row; the others wear nothing.
TEST(Completion, ItemTypeWearTableFollowsTheItemTypes)
{
    // A fixed row replaces the loaded flags with its default. With a default of 0 even take is
    // removed, which is the result WearFlags expects for type 6.
    const int unnamed[] = {0, 6, 7, 14, 16, 21};
    for (int type : unnamed) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(item_type_wear(type).fixed);
        EXPECT_EQ(item_type_wear(type).default_wear, 0);
    }
    EXPECT_EQ(item_type_wear(ITEM_TAIL_WEAPON).default_wear, ITEM_TAKE | ITEM_WEAR_TAIL);
    // The fallback is the position given to an item whose flags name none, so it matters only for
    // rows that are not fixed.
    EXPECT_EQ(item_type_wear(9).fallback_wear, ITEM_WEAR_BODY);
    EXPECT_FALSE(item_type_wear(18).fixed) << "key";
    EXPECT_TRUE(item_type_wear(41).fixed);
}

} // namespace
