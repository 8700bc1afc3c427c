// What the looker reads: object lines and lists, a character's line in the
// room, the equipment list and worn looks, the health grades, the tag
// styles, and the fight lines before the prompt.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "comm.h"
#include "handlers.h"
#include "info.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "riding.h"
#include "service_standins.h"
#include "skills.h"
#include "std/string.h"
#include "support/affect_record.h"
#include "support/fake_sockets.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "util.h"
#include "wear.h"
#include "weather.h"

namespace {

// The settings most tests start from. With CONFIG_FLAGLANG the tags come out in Russian and with
// CONFIG_RUSCMD the slot labels do; without them the same calls give "Charmed" and "light".
constexpr uint64_t PLAIN = CONFIG_RUSCMD | CONFIG_FLAGLANG;
// An affect of the character, not the bit of its tag: TagStyles passes 0x100 to render_tags to get
// the same white aura.
constexpr uint64_t AFF_SANCTUARY_BIT = 0x80;
// Without this affect a character's false_aura_mask changes nothing in its line.
constexpr uint64_t AFF_FALSE_AFFECTS_BIT = 0x400000000000;
// Puts one fixed sentence in place of the whole object line, so tags, counter and condition are
// dropped with it.
constexpr int64_t ITEM_TRAP_BIT = 0x8000000000;
constexpr int64_t ITEM_HUM_BIT = 0x2;
// Bit 62, the highest that still leaves an int64_t positive.
constexpr int64_t ITEM_SWIMMING_BIT = 0x4000000000000000;

// Ivan and Maria are players of the small world and the wolf is a mobile added to the square
// beside them. Ivan alone is attached to the output capture here, so Maria reads as link-dead in
// any line about her until a test attaches her too.
class LookDisplayTest : public ::testing::Test {
protected:
    LookDisplayTest()
    {
        // Every expected text depends on these settings, so they are fixed for both players before
        // anything is shown.
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            ch->pcdata->config = PLAIN;
            ch->pcdata->lines = 0; // the whole list in one page
        }
        // Attached before the wolf is added; the take below then throws away whatever the set-up
        // wrote, and a test starts with nothing pending.
        out.attach(w.ivan);
        wolf = w.add_mobile(w.wolf_proto, w.square);
        out.take(w.ivan);
    }
    // Wars and the forced random roll live outside the fixture and would carry over into the next
    // test. This runs after a failed assertion as well, so tests that set them need not undo them
    // on every path.
    ~LookDisplayTest() override
    {
        end_wars();
        random_set_override(0);
    }

    // A prototype of the city with a room line.
    OBJ_INDEX_DATA* proto(int vnum, int type, const char* keywords, const char* short_descr, const char* room_line,
                          int gender = SEX_MALE)
    {
        // In a short description the bars part a stem from its six case endings:
        // "клин|ок|ка|ку|ок|ком|ке" reads клинок, клинка, клинку, клинок, клинком, клинке. An
        // empty ending leaves the bare stem, as in "шлем||а|у||ом|е".
        OBJ_INDEX_DATA* p = w.add_obj_proto(w.city, vnum, type, keywords, short_descr);
        replace_string(p->long_descr, room_line);
        p->gender = gender;
        return p;
    }

    // The line the looker gets about the target and nothing else: what was pending is dropped
    // first. The looker must be attached to the capture.
    std::string line_of(CHAR_DATA* target, CHAR_DATA* looker)
    {
        out.take(looker);
        show_char_line(target, looker);
        return out.take(looker);
    }

    // Makes a new object of the prototype on each call and puts it on. A failed ASSERT leaves only
    // this helper, not the test that called it, so the test goes on with the slot as it was.
    void wear(CHAR_DATA* ch, OBJ_INDEX_DATA* p, int location)
    {
        OBJ_DATA* obj = w.give_object(p, ch);
        ASSERT_NE(obj, nullptr);
        equip_char(obj, location);
        // Makes sure the object really landed in the slot; otherwise a wrong list later would be
        // blamed on the display code.
        ASSERT_EQ(obj->wear_loc, location);
    }

    // Members are destroyed in reverse order, so the capture goes before the world whose
    // characters it is attached to.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* wolf = nullptr;
};

// ---------------------------------------------------------------------------
// Object lines

TEST_F(LookDisplayTest, ObjectLines)
{
    OBJ_INDEX_DATA* blade = proto(3100, ITEM_WEAPON, "клинок blade", "клин|ок|ка|ку|ок|ком|ке", "Клинок лежит тут.");
    struct Case {
        const char* name;
        // True asks for the short name, as in an inventory; false asks for the room line.
        bool short_form;
        // Runs on a new blade that Ivan carries; null leaves it as made.
        std::function<void(OBJ_DATA*)> setup;
        std::string expected;
    };
    // Builds a set-up step that moves the blade from Ivan to the market after giving the market
    // the wanted sector. The sector is captured by value, so the step can be kept in the table and
    // run later.
    auto on_floor = [this](int sector) {
        return [this, sector](OBJ_DATA* obj) {
            w.market->sector = sector;
            obj->into_room(w.market);
        };
    };
    // The expected strings hold raw colour codes such as {w, because format_obj_line returns the
    // line itself instead of sending it to a reader.
    const Case cases[] = {
        {"room line", false, on_floor(SECT_CITY), "{wКлинок лежит тут."},
        {"name when carried", true, nullptr, "{wклинок"},
        {"floats on water", false, on_floor(SECT_WATER_SWIM), "{wКлинок плавает тут."},
        {"flies in the air, plural", false,
         [&](OBJ_DATA* obj) {
             // The blade is still SEX_MALE here, so the plural "летают" comes from the verb of the
             // room line and not from the gender. "здесь" gives way to "тут" along with the verb.
             replace_string(obj->long_descr, "Клинки стоят здесь.");
             on_floor(SECT_AIR)(obj);
         },
         "{wКлинки летают тут."},
        {"other endings stay", false,
         [&](OBJ_DATA* obj) {
             // "висит" is not among the endings that get rewritten, so the sector leaves this line
             // alone.
             replace_string(obj->long_descr, "Клинок висит тут.");
             on_floor(SECT_UNDERWATER)(obj);
         },
         "{wКлинок висит тут."},
        {"no room line on the floor", false,
         [&](OBJ_DATA* obj) {
             // An empty room line gives an empty string, without even the opening colour code, so
             // a list can leave the object out. The next case shows that the short form does not
             // depend on it.
             replace_string(obj->long_descr, "");
             on_floor(SECT_CITY)(obj);
         },
         ""},
        {"no room line, carried", true, [](OBJ_DATA* obj) { replace_string(obj->long_descr, ""); }, "{wклинок"},
        {"no name in the short form", true, [](OBJ_DATA* obj) { replace_string(obj->short_descr, ""); }, ""},
        {"tags before the name", true, [](OBJ_DATA* obj) { obj->extra_flags |= ITEM_GLOW; },
         "{w({MПылает{w) клинок"},
        {"auras need detection", true,
         [](OBJ_DATA* obj) { obj->extra_flags |= ITEM_BURNPROOF | ITEM_BLESS; }, "{wклинок"},
        {"detect magic sees burnproofing", true,
         [this](OBJ_DATA* obj) {
             // Both flags are set, but Ivan's 0x10 reveals only the burnproofing; the blessing
             // stays unseen. The loop clears his affects before the next case.
             obj->extra_flags |= ITEM_BURNPROOF | ITEM_BLESS;
             w.ivan->affected_by = 0x10;
         },
         "{w({CГолубая Аура{w) клинок"},
        {"a sparked weapon is tied", true, [](OBJ_DATA* obj) { obj->value[4] = 0x100; },
         "{w({YИскрится{w) ({WПривязано{w) клинок"},
        {"swims on water", false,
         [&](OBJ_DATA* obj) {
             // On water the flag adds its tag while the sentence changes to "плавает" as it does
             // for any blade; the next case has the same flag in the air and gets no tag.
             obj->extra_flags |= ITEM_SWIMMING_BIT;
             on_floor(SECT_WATER_NOSWIM)(obj);
         },
         "{w({wПлавает{w) Клинок плавает тут."},
        {"no swim tag in the air", false,
         [&](OBJ_DATA* obj) {
             obj->extra_flags |= ITEM_SWIMMING_BIT;
             on_floor(SECT_AIR)(obj);
         },
         "{wКлинок летает тут."},
        {"trap, male, no tags", false,
         [](OBJ_DATA* obj) { obj->extra_flags |= ITEM_TRAP_BIT | ITEM_GLOW; }, "{wКлинок закреплён в ловушке."},
        {"trap, female", false,
         [](OBJ_DATA* obj) {
             obj->extra_flags |= ITEM_TRAP_BIT;
             // The participle follows the gender of the object, here "закреплена", while the name
             // is the first case form of the short description with a capital letter.
             obj->gender = SEX_FEMALE;
             replace_string(obj->short_descr, "сет|ь|и|и|ь|ью|и");
         },
         "{wСеть закреплена в ловушке."},
        {"trap, neuter", true,
         [](OBJ_DATA* obj) {
             obj->extra_flags |= ITEM_TRAP_BIT;
             // Only the participle changes with the gender; the name stays as it is, hence "Клинок
             // закреплено".
             obj->gender = SEX_NEUTRAL;
         },
         "{wКлинок закреплено в ловушке."},
        {"trap, plural, no counters", true,
         [](OBJ_DATA* obj) {
             obj->extra_flags |= ITEM_TRAP_BIT;
             obj->gender = SEX_PLURAL;
             // Would add "(так себе)" to an ordinary line; the trap sentence leaves it out.
             obj->condition = 50;
         },
         "{wКлинок закреплены в ловушке."},
        {"wand charges", true,
         [](OBJ_DATA* obj) {
             // The type is changed on this object only. A wand takes its total from value[1], so 3
             // charges of 5 read 3/5.
             obj->item_type = ITEM_WAND;
             obj->charges = 3;
             obj->value[1] = 5;
         },
         "{wклинок {D:3/5{x"},
        {"weapon counter of the prototype", true,
         [](OBJ_DATA* obj) {
             // Anything but a wand or a seed takes the total from the prototype, here 7/10. The
             // prototype is shared by all the cases, so the loop sets its charges back to 0.
             obj->prototype->charges = 10;
             obj->charges = 7;
         },
         "{wклинок {D:7/10{x"},
        {"humming seed", true,
         [](OBJ_DATA* obj) {
             // A seed shows its charges only while it hums, and as a single number with no total.
             // The next case has the same 4 charges without the hum and no counter.
             obj->item_type = ITEM_SEED;
             obj->extra_flags |= ITEM_HUM_BIT;
             obj->charges = 4;
         },
         "{w({wГудит{w) клинок {D:4{x"},
        {"silent seed has no counter", true,
         [](OBJ_DATA* obj) {
             obj->item_type = ITEM_SEED;
             obj->charges = 4;
         },
         "{wклинок"},
        {"worn condition", true, [](OBJ_DATA* obj) { obj->condition = 50; }, "{wклинок {D(так себе){w"},
        {"english keyword", true, [this](OBJ_DATA*) { w.ivan->pcdata->config |= CONFIG_OBJSHOWNAME; },
         "{wклинок [blade]"},
        {"vnum, unlimited", true, [this](OBJ_DATA*) { w.ivan->pcdata->config |= CONFIG_VNUMS; },
         "{wклинок [3100] "},
        {"vnum, limited", true,
         [this](OBJ_DATA* obj) {
             // The number comes after the name; a limit on the prototype adds the RL mark, while
             // the -1 the loop sets means unlimited and adds none.
             w.ivan->pcdata->config |= CONFIG_VNUMS;
             obj->prototype->limit = 5;
         },
         "{wклинок [3100] [{RL{w]"},
    };
    // What a set-up writes to its object goes away with the object. What it writes to the
    // prototype, to Ivan or to the market outlives the case and is reset by hand, so a new case
    // that touches something else shared needs a reset here too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blade->charges = 0;
        blade->limit = -1;
        w.ivan->pcdata->config = PLAIN;
        w.ivan->affected_by = 0;
        OBJ_DATA* obj = w.give_object(blade, w.ivan);
        ASSERT_NE(obj, nullptr);
        // Calling an empty std::function throws, and one case has no set-up.
        if (c.setup)
            c.setup(obj);
        EXPECT_EQ(format_obj_line(obj, w.ivan, c.short_form), c.expected);
        destroy_object(obj);
        // on_floor changes the sector of the one market that all the cases share.
        w.market->sector = SECT_CITY;
    }
}

// ---------------------------------------------------------------------------
// Object lists

TEST_F(LookDisplayTest, ObjectLists)
{
    // Three kinds of object are needed below: plain ones, which combine by their line, heaps,
    // which show a weight, and counted heaps, which show a number of pieces.
    OBJ_INDEX_DATA* blade = proto(3100, ITEM_WEAPON, "клинок blade", "клин|ок|ка|ку|ок|ком|ке", "Клинок лежит тут.");
    OBJ_INDEX_DATA* sand = proto(3101, ITEM_TRASH, "песок sand", "пес|ок|ка|ку|ок|ком|ке", "Песок насыпан тут.");
    // A heap shows its weight in tens with one decimal: 25 reads (2.5) and 30 reads (3.0). Two
    // heaps are listed apart even when their lines are the same.
    sand->extra_flags |= ITEM_HEAP;
    // A heap of another kind that reads the same: heaps of one kind would
    // merge on the floor.
    OBJ_INDEX_DATA* more_sand =
        proto(3104, ITEM_TRASH, "песок sand", "пес|ок|ка|ку|ок|ком|ке", "Песок насыпан тут.");
    more_sand->extra_flags |= ITEM_HEAP;
    OBJ_INDEX_DATA* arrows = proto(3102, ITEM_TRASH, "стрелы arrows", "стрел|ы||ам|ы|ами|ах", "Стрелы лежат тут.",
                                   SEX_PLURAL);
    arrows->extra_flags |= ITEM_HEAP | ITEM_COUNTHEAP;
    // The weight of one arrow. The number shown is the weight of the heap divided by it: 24 / 2
    // gives (12), and 2 / 2 is a single piece, which shows no number.
    arrows->weight = 2;
    OBJ_INDEX_DATA* torch = proto(3103, ITEM_LIGHT, "факел torch", "факел||а|у||ом|е", "Факел валяется тут.");

    // Adds one object to the market; weight 0 keeps the weight it was made with. A later object
    // stands earlier in the list, which is why the sand of 30 is printed before the sand of 25.
    auto floor = [this](OBJ_INDEX_DATA* p, int weight = 0) {
        OBJ_DATA* obj = w.add_object(p, w.market);
        if (weight)
            obj->weight = weight;
        return obj;
    };
    struct Case {
        const char* name;
        std::function<OBJ_DATA*()> make; // the list's first object
        bool short_form;
        // Whether an empty result is told as "Ничего." or passes in silence. It counts what the
        // looker can see, so a list of unseen or worn objects is empty too.
        bool show_nothing;
        std::string expected;
    };
    // The count stands in a column six characters wide, filled with spaces when there is nothing
    // to count, so the names line up.
    const Case cases[] = {
        {"three identical blades", [&] { floor(blade), floor(blade), floor(blade); return w.market->contents; },
         false, false, "(3)   Клинок лежит тут.\r\n"},
        {"identical lines combine wherever they are",
         [&] {
             floor(blade), floor(torch), floor(blade);
             return w.market->contents;
         },
         false, false, "(2)   Клинок лежит тут.\r\n      Факел валяется тут.\r\n"},
        {"sand heaps stay apart, by weight",
         [&] {
             floor(sand, 25), floor(more_sand, 30);
             return w.market->contents;
         },
         false, false, "(3.0) Песок насыпан тут.\r\n(2.5) Песок насыпан тут.\r\n"},
        {"a counted heap", [&] { return floor(arrows, 24); }, false, false, "(12)  Стрелы лежат тут.\r\n"},
        {"a counted heap of one", [&] { return floor(arrows, 2); }, false, false, "      Стрелы лежат тут.\r\n"},
        {"another's heap has no weight",
         [&] {
             // On the floor a weight of 40 would read (4.0); carried by somebody else, the heap
             // gives away no weight.
             OBJ_DATA* obj = w.give_object(sand, w.maria);
             obj->weight = 40;
             return w.maria->carrying;
         },
         true, true, "      песок\r\n"},
        {"unseen objects are left out",
         [&] {
             // Ivan has nothing that detects the invisible, so the only object drops out and the
             // list counts as empty.
             floor(blade)->extra_flags |= ITEM_INVIS;
             return w.market->contents;
         },
         false, true, "     Ничего.\r\n"},
        {"worn objects are left out",
         [&] {
             // What is worn still hangs in the carrying list, so the display has to pass over it.
             OBJ_DATA* worn = w.give_object(torch, w.maria);
             equip_char(worn, WEAR_LIGHT);
             return w.maria->carrying;
         },
         true, true, "     Ничего.\r\n"},
        {"nothing", [] { return nullptr; }, false, true, "     Ничего.\r\n"},
        {"nothing, quietly", [] { return nullptr; }, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_DATA* list = c.make();
        show_list_to_char(list, w.ivan, c.short_form, c.show_nothing);
        EXPECT_EQ(out.take(w.ivan), c.expected);
        // Destroying the first object changes the head of the list, so the head is read again on
        // each turn. Both lists are emptied, because a case may have filled either.
        while (w.market->contents)
            destroy_object(w.market->contents);
        while (w.maria->carrying)
            destroy_object(w.maria->carrying);
    }
}

// The bound lies between 7999 objects, which are shown, and 8000, which are not. All the pebbles
// read the same, so the accepted list is a single line.
TEST_F(LookDisplayTest, HugeListsAreRefused)
{
    OBJ_INDEX_DATA* pebble = proto(3105, ITEM_TRASH, "камешек pebble", "камеш|ек|ка|ку|ек|ком|ке", "Камешек тут.");
    for (int i = 0; i < 7999; ++i)
        w.add_object(pebble, w.market);
    show_list_to_char(w.market->contents, w.ivan, false, true);
    // The length counts one byte for each Cyrillic letter: 7 for "(7999) ", 7 for the name, 1 for
    // the space, 4 for "тут." and 2 for the line end make 21.
    EXPECT_EQ(out.take(w.ivan).substr(0, 21), "(7999) Камешек тут.\r\n");

    // The 8000th pebble. The refused list sends nothing, not even "Ничего.", though show_nothing
    // is true; only the log tells of it.
    w.add_object(pebble, w.market);
    LogCapture log;
    show_list_to_char(w.market->contents, w.ivan, false, true);
    EXPECT_EQ(out.take(w.ivan), "");
    EXPECT_NE(log.text().find("show_list_to_char: size too large"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Tags

TEST_F(LookDisplayTest, TagTables)
{
    // The first and last rows pin down both ends of each table. A row added or taken away without
    // changing the row count would move the last one.
    EXPECT_STREQ(char_tags[0].long_ru, "Очаровано");
    EXPECT_STREQ(char_tags[CHAR_TAG_ROWS - 1].long_ru, "Чёрная Аура");
    EXPECT_STREQ(obj_tags[0].short_en, "In");
    EXPECT_STREQ(obj_tags[OBJ_TAG_ROWS - 1].long_en, "Swimmed");
    for (const TAG_ROW* table : {char_tags, obj_tags}) {
        // The arrays have become plain pointers here and no longer know their length, so the row
        // count is chosen by comparing addresses.
        const int rows = table == char_tags ? CHAR_TAG_ROWS : OBJ_TAG_ROWS;
        for (int i = 0; i < rows; ++i) {
            SCOPED_TRACE(table[i].long_en);
            // The colour is the one letter that follows the brace in a code such as {w; a longer
            // string would spill into the text of the tag.
            EXPECT_EQ(strlen(table[i].colour), 1u);
            // A tag may be asked for in either language and either length, so no cell may be
            // empty.
            EXPECT_TRUE(*table[i].short_en && *table[i].short_ru && *table[i].long_en && *table[i].long_ru);
        }
    }
}

// The same bits drawn in each style. The settings choose between letters and names, between short
// and long, and between Russian and English.
TEST_F(LookDisplayTest, TagStyles)
{
    // Bit n stands for row n of char_tags: 0x1 is row 0 and 0x100 is row 8. The fixed strip shows
    // it, with seven dots between the two letters.
    const unsigned charm_and_sanctuary = 0x1 | 0x100;
    struct Case {
        const char* name;
        uint64_t config; // null: a mobile viewer
        // The wolf reads instead of Ivan. It has no settings of its own and gets short English
        // names, whatever is set for Ivan beside it.
        bool mobile;
        // With no bit set the result is empty even in the fixed strip style, so a character
        // without tags does not get a row of dots.
        unsigned bits;
        std::string expected;
    } const cases[] = {
        {"letters, short", CONFIG_TAGLETTERS | CONFIG_SHORTFLAGS | CONFIG_FLAGLANG, false, charm_and_sanctuary,
         "[{wО{WБ{w] "},
        {"letters, fixed strip", CONFIG_TAGLETTERS | CONFIG_FLAGLANG, false, charm_and_sanctuary,
         "[{wО{w.{w.{w.{w.{w.{w.{w.{WБ{w.{w.{w.{w.{w.{w.{w] "},
        {"short names", CONFIG_SHORTFLAGS | CONFIG_FLAGLANG, false, charm_and_sanctuary, "({wОчар{w) ({WБелая{w) "},
        {"long names", CONFIG_FLAGLANG, false, charm_and_sanctuary, "({wОчаровано{w) ({WБелая Аура{w) "},
        {"long names, English", 0, false, charm_and_sanctuary, "({wCharmed{w) ({WSanctuary{w) "},
        {"a mobile reads short English", 0, true, charm_and_sanctuary, "({wCharm{w) ({WSanc{w) "},
        {"no tags", CONFIG_TAGLETTERS | CONFIG_FLAGLANG, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.ivan->pcdata->config = c.config;
        CHAR_DATA* viewer = c.mobile ? wolf : w.ivan;
        EXPECT_EQ(std::string(render_tags(viewer, c.bits, char_tags, CHAR_TAG_ROWS).c_str()), c.expected);
    }
}

// How affects, form and alignment turn into tags, and how a false aura changes them on the way.
TEST_F(LookDisplayTest, CharacterTagsAndFalseAura)
{
    struct Case {
        const char* name;
        uint64_t affects;
        // Tag bits to flip in what others see. On a flying wolf 0x200 takes "Летает" away and 0x1
        // adds "Очаровано", while 0x2, 0x8 and 0x800 in the same mask change nothing.
        int mask;
        int64_t form;
        int alignment;
        std::string expected_tags;
    } const cases[] = {
        {"flying", AFF_FLYING, 0, 0, 0, "(Летает) "},
        {"undead form", 0, 0, 0x100, 0, "(Мёртвое) "},
        {"sanctuary", AFF_SANCTUARY_BIT, 0, 0, -500, "(Белая Аура) "},
        {"false aura flips within its limit", AFF_FLYING | AFF_FALSE_AFFECTS_BIT, 0x1 | 0x2 | 0x8 | 0x200 | 0x800, 0,
         0, "(Очаровано) "},
        {"a false aura cannot hide undeath", AFF_FALSE_AFFECTS_BIT, 0x2, 0x100, 0, "(Мёртвое) "},
        {"the mask needs the false affects", AFF_FLYING, 0x200, 0, 0, "(Летает) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes all four fields, so nothing is left over from the one before.
        wolf->affected_by = int64_t(c.affects);
        wolf->false_aura_mask = c.mask;
        wolf->form_flags = c.form;
        wolf->alignment = c.alignment;
        EXPECT_EQ(line_of(wolf, w.ivan), c.expected_tags + "Волчица стоит здесь.\r\n");
    }
}

TEST_F(LookDisplayTest, BlackSanctuaryOfAnEvilImmortal)
{
    w.maria->desc = nullptr;
    // Without an attached output her line would begin with "(Lostlink)".
    out.attach(w.maria);
    w.maria->affected_by = int64_t(AFF_SANCTUARY_BIT);
    w.maria->alignment = -500;
    // Evil alone does not turn the aura black: the wolf above has the same affect and the same
    // alignment of -500, and its aura stays white.
    w.maria->level = 105;
    EXPECT_EQ(line_of(w.maria, w.ivan), "(Проклятая) (Чёрная Аура) Мария тут.\r\n");
}

// ---------------------------------------------------------------------------
// One character's line

TEST_F(LookDisplayTest, SentencesByPositionAndFurniture)
{
    // The chair and the gates stand in the square with the wolf. The case endings of their names
    // supply "за стулом" and "на стуле".
    OBJ_DATA* chair = w.add_object(w.chair_proto, w.square);
    OBJ_INDEX_DATA* gate = proto(3105, ITEM_FURNITURE, "врата gate", "врат|а||ам|а|ами|ах", "Врата стоят тут.",
                                 SEX_PLURAL);
    OBJ_DATA* gates = w.add_object(gate, w.square);
    struct Case {
        const char* name;
        int position;
        OBJ_DATA* furniture;
        // Written to value[2] of the furniture. Each position reads only its own bits for "at" and
        // "on": 0x01 and 0x02 standing, 0x08 and 0x10 sitting, 0x40 and 0x80 resting, 0x200 and
        // 0x400 sleeping. With neither of its own set the wolf is "in" it, so sleeping with 0x10 |
        // 0x80 reads "в стуле".
        int flags;
        std::string expected;
    } const cases[] = {
        {"standing, in its default position", POS_STANDING, nullptr, 0, "Волчица стоит здесь."},
        {"dying", POS_DEAD, nullptr, 0, "Волчица УМИРАЕТ!!"},
        {"mortally wounded", POS_MORTAL, nullptr, 0, "Волчицу Смертельно Ранили."},
        {"incapacitated", POS_INCAP, nullptr, 0, "Волчицу вывели из строя."},
        {"stunned, the furniture ignored", POS_STUNNED, chair, 0x10, "Волчицу оглушили."},
        {"sleeping", POS_SLEEPING, nullptr, 0, "Волчица спит тут."},
        {"sleeping at", POS_SLEEPING, chair, 0x200, "Волчица спит за стулом."},
        {"sleeping on", POS_SLEEPING, chair, 0x400, "Волчица спит на стуле."},
        {"sleeping in", POS_SLEEPING, chair, 0x10 | 0x80, "Волчица спит в стуле."},
        {"resting", POS_RESTING, nullptr, 0, "Волчица отдыхает тут."},
        {"resting at", POS_RESTING, chair, 0x40, "Волчица отдыхает за стулом."},
        {"resting on", POS_RESTING, chair, 0x80, "Волчица отдыхает на стуле."},
        {"resting in", POS_RESTING, chair, 0x400, "Волчица отдыхает в стуле."},
        {"sitting", POS_SITTING, nullptr, 0, "Волчица сидит тут."},
        {"sitting at", POS_SITTING, chair, 0x08, "Волчица сидит за стулом."},
        {"sitting on", POS_SITTING, chair, 0x10, "Волчица сидит на стуле."},
        {"sitting in, the preposition follows", POS_SITTING, gates, 0, "Волчица сидит во вратах."},
        {"standing at", POS_STANDING, chair, 0x01, "Волчица стоит за стулом."},
        {"standing on", POS_STANDING, chair, 0x02, "Волчица стоит на стуле."},
        {"standing in", POS_STANDING, chair, 0x200, "Волчица стоит в стуле."},
    };
    // The positions and the furniture are set directly, so a case can pair any position with any
    // flags, such as a stunned wolf on a chair, whose line leaves the chair out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wolf->position = c.position;
        wolf->on = c.furniture;
        if (c.furniture)
            c.furniture->value[2] = c.flags;
        EXPECT_EQ(line_of(wolf, w.ivan), c.expected + "\r\n");
    }
    // The last case leaves the wolf pointing at the chair; the link is cut before the world is
    // taken down.
    wolf->on = nullptr;
}

// The line depends on who the foe is and on the comm flags: the looker is named as "you" in
// capitals, anyone else by name in the case the verb asks for.
TEST_F(LookDisplayTest, FightLines)
{
    struct Case {
        const char* name;
        CHAR_DATA* foe;
        int64_t comm;
        std::string expected;
    };
    const Case cases[] = {
        {"fighting another", w.maria, 0, "Волчица тут, сражается с Марией."},
        {"fighting the looker", w.ivan, 0, "Волчица тут, сражается с ТОБОЙ!"},
        {"strangling another", w.maria, COMM_CRUSHAGGR, "Волчица тут, душит Марию."},
        {"strangling the looker", w.ivan, COMM_CRUSHAGGR, "Волчица тут, душит ТЕБЯ!"},
        {"grappled", w.maria, COMM_CRUSHVICT, "Волчица тут, борется с Марией."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wolf->position = POS_FIGHTING;
        wolf->fighting = c.foe;
        wolf->comm = c.comm;
        EXPECT_EQ(line_of(wolf, w.ivan), c.expected + "\r\n");
        // Showing the line must not end a fight whose foe is still in the room.
        EXPECT_EQ(wolf->fighting, c.foe);
    }

    // The opponent left: the fight is over.
    wolf->comm = 0;
    // Maria is made the foe while still in the square and then moved away, leaving the wolf with a
    // foe who is elsewhere.
    wolf->fighting = w.maria;
    w.maria->put_in_room(w.temple, false);
    EXPECT_EQ(line_of(wolf, w.ivan), "Волчица тут.\r\n");
    // Drawing the line has a side effect: it clears the fight when the foe is no longer in the
    // room, so a mere look can change the fighter.
    EXPECT_EQ(wolf->fighting, nullptr);
}

// One pair of rider and mount as a bystander, the rider and the mount itself see it.
TEST_F(LookDisplayTest, RidersAndMounts)
{
    out.attach(w.maria);
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    // With the wolf gone only Ivan, Maria and the horse are in the square, so whole outputs can be
    // compared.
    wolf->put_in_room(w.temple, false);
    link_rider(w.ivan, horse);
    out.take(w.ivan);
    out.take(w.maria);

    // The last argument asks for the looker's own mount to be listed as well. The looker never
    // appears in his own list.
    auto room_as_seen_by = [this](CHAR_DATA* looker, bool own_mount) {
        out.take(looker);
        show_room_people(w.square->people, looker, own_mount);
        return out.take(looker);
    };
    // Others without the detailed look miss the mount; the rider names it.
    EXPECT_EQ(room_as_seen_by(w.maria, false), "Иван верхом на лошади тут.\r\n");
    // The detailed look gives the mount a line of its own beside the rider's. The two are searched
    // for separately, so their order is left open.
    w.maria->pcdata->config |= CONFIG_SCANSPAM;
    const std::string detailed = room_as_seen_by(w.maria, false);
    EXPECT_NE(detailed.find("Лошадь, на которой сидит Иван, тут.\r\n"), std::string::npos) << detailed;
    EXPECT_NE(detailed.find("Иван верхом на лошади тут.\r\n"), std::string::npos) << detailed;
    // The rider sees its mount only when asked, and then as its own.
    EXPECT_EQ(room_as_seen_by(w.ivan, false), "(Проклятая) Мария тут.\r\n");
    // Found at position 0: the rider's own mount comes before the other people.
    EXPECT_EQ(room_as_seen_by(w.ivan, true).find("Лошадь, на которой ты сидишь, тут.\r\n"), 0u);
    // The mount reads the rider on itself.
    out.attach(horse);
    // The text for a mobile keeps its colour codes, so only the part that matters is searched for.
    const std::string to_mount = line_of(w.ivan, horse); // a mobile reads colours
    EXPECT_NE(to_mount.find(" верхом на тебе тут."), std::string::npos) << to_mount;
}

// What stands around the sentence: the clause about a guard inside it, and the keyword, number or
// given name in brackets after it.
TEST_F(LookDisplayTest, GuardsAndTails)
{
    CHAR_DATA* petr = w.add_player("Petr", "Пет|р|ра|ру|ра|ром|ре", SEX_MALE, 10, w.square);
    petr->pcdata->config = PLAIN;
    out.attach(petr);
    out.attach(w.maria);
    CHAR_DATA* guard = w.ivan;
    // The guard is kept as a script variable on the guarded one. Petr and Maria both name Ivan, so
    // the clause is seen in both genders, and by the guard himself as well as by a third person.
    w.maria->vars.SetWithExpiry("gryphon_guarded_by", -1, ScriptValue(guard));
    petr->vars.SetWithExpiry("gryphon_guarded_by", -1, ScriptValue(guard));
    EXPECT_EQ(line_of(w.maria, w.ivan), "(Проклятая) Мария, которую ты охраняешь, тут.\r\n");
    EXPECT_EQ(line_of(w.maria, petr), "(Проклятая) Мария, которую охраняет Иван, тут.\r\n");
    EXPECT_EQ(line_of(petr, w.ivan), "Петр, которого ты охраняешь, тут.\r\n");
    // The variables still name Ivan; it is his absence from the room that removes the clause.
    guard->put_in_room(w.temple, false); // a guard elsewhere guards nothing here
    EXPECT_EQ(line_of(w.maria, petr), "(Проклятая) Мария тут.\r\n");
    // Removes the references to Ivan from both before the lines below are compared.
    w.maria->vars.Clear();
    petr->vars.Clear();

    struct Case {
        const char* name;
        uint64_t config;
        std::string expected;
    } const cases[] = {
        {"english keyword", CONFIG_MOBSHOWNAME, "Волчица стоит здесь. [wolf]"},
        {"vnum", CONFIG_VNUMS, "Волчица стоит здесь. [5000]"},
        {"both", CONFIG_MOBSHOWNAME | CONFIG_VNUMS, "Волчица стоит здесь. [wolf] [5000]"},
    };
    // The settings that matter are those of the looker, so they are changed on Petr and not on the
    // wolf.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        petr->pcdata->config = PLAIN | c.config;
        EXPECT_EQ(line_of(wolf, petr), c.expected + "\r\n");
    }

    // A servant shows its master the name he gave it.
    petr->pcdata->config = PLAIN | CONFIG_MOBSHOWNAME;
    // Only the master gets the given name in place of the keyword. Maria's settings do not ask for
    // keywords, so she sees no brackets at all.
    wolf->master = petr;
    wolf->undead = NEW_RECORD UNDEAD_DATA;
    wolf->undead->name = "Fang";
    EXPECT_EQ(line_of(wolf, petr), "Волчица стоит здесь. [Fang]\r\n");
    EXPECT_EQ(line_of(wolf, w.maria), "Волчица стоит здесь.\r\n");
    // The record was made by this test and is freed by it; the pointer is cleared at once so that
    // nothing later reaches the freed record.
    delete wolf->undead;
    wolf->undead = nullptr;
    wolf->master = nullptr;
}

// Marks before and after a player's name. They depend on the state of the one seen and on the
// settings and level of the looker, so a set-up may change either.
TEST_F(LookDisplayTest, PlayerMarks)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::string expected;
    };
    const Case cases[] = {
        {"link-dead", [] {}, "(Lostlink) (Проклятая) Мария тут."},
        {"link-dead, to short tags", [this] { w.ivan->pcdata->config |= CONFIG_SHORTFLAGS; },
         "(Lost) (Проклятая) Мария тут."},
        {"link-dead, to tag letters", [this] { w.ivan->pcdata->config |= CONFIG_TAGLETTERS; },
         "(Lost) (Проклятая) Мария тут."},
        {"away", [this] { out.attach(w.maria), w.maria->comm |= COMM_AFK; }, "[AFK] (Проклятая) Мария тут."},
        {"wizard-invisible", [this] {
             out.attach(w.maria);
             // She hides at 105, so Ivan's 110 is needed to see her at all; only then can the mark
             // be read.
             w.maria->pcdata->invis_level = 105;
             w.ivan->level = 110;
         },
         "(Проклятая) (Wizi) Мария тут."},
        {"an enemy at war", [this] {
             out.attach(w.maria);
             // Both must be enlisted: the mark tells how the two stand to each other, not
             // something about Maria alone.
             enlist_in_war({w.ivan, w.maria}, 0);
         },
         "[ВРАГ] (Проклятая) Мария тут."},
        {"title in the detailed look", [this] {
             out.attach(w.maria);
             w.ivan->pcdata->config |= CONFIG_SCANSPAM;
             replace_string(w.maria->pcdata->title, "из Мидгаарда");
         },
         "(Проклятая) Мария, из Мидгаарда тут."},
        {"damned man", [this] {
             out.attach(w.maria);
             // The mark follows the sex of the character, while the name keeps its own form.
             w.maria->sex = SEX_MALE;
         },
         "(Проклятый) Мария тут."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes whatever the case before may have changed, on either player, and ends its war.
        w.ivan->pcdata->config = PLAIN;
        w.ivan->level = 10;
        w.maria->comm = 0;
        w.maria->sex = SEX_FEMALE;
        w.maria->pcdata->invis_level = 0;
        replace_string(w.maria->pcdata->title, "");
        end_wars();
        c.setup();
        EXPECT_EQ(line_of(w.maria, w.ivan), c.expected + "\r\n");
        // Makes her link-dead again, which the first three cases rely on and the later ones undo
        // by attaching her.
        w.maria->desc = nullptr;
    }
}

TEST_F(LookDisplayTest, ShapeShiftedPlayer)
{
    out.attach(w.maria);
    // In another form the player reads exactly like a mobile of that prototype, with nothing that
    // betrays him to an ordinary looker.
    w.ivan->form = w.wolf_proto;
    EXPECT_EQ(line_of(w.ivan, w.maria), "Волчица стоит здесь.\r\n");
    // At this level the real name is added in angle brackets.
    w.maria->level = 102;
    EXPECT_EQ(line_of(w.ivan, w.maria), "Волчица стоит здесь. <Ivan>\r\n");
    w.ivan->form = nullptr;
}

// Those present but unseen in the dark still count as people in the room.
TEST_F(LookDisplayTest, RoomPeopleInTheDark)
{
    out.attach(w.maria);
    w.square->room_flags |= ROOM_DARK;
    out.take(w.ivan);
    // True although nobody could be made out: the wolf and Maria leave one line of eyes each.
    EXPECT_TRUE(show_room_people(w.square->people, w.ivan, false));
    EXPECT_EQ(out.take(w.ivan), "Ты видишь пылающие красные глаза, смотрящие на ТЕБЯ!\r\n"
                                "Ты видишь пылающие красные глаза, смотрящие на ТЕБЯ!\r\n");
    // Infrared sight brings the ordinary line back while the room is still dark.
    w.ivan->affected_by |= int64_t(AFF_INFRARED);
    EXPECT_TRUE(show_room_people(w.square->people, w.ivan, false));
    const std::string seen = out.take(w.ivan);
    EXPECT_NE(seen.find("Волчица стоит здесь.\r\n"), std::string::npos) << seen;
    w.square->room_flags &= ~ROOM_DARK;

    // Alone in the room: nobody passed.
    w.maria->put_in_room(w.temple, false);
    wolf->put_in_room(w.temple, false);
    // Ivan himself is still in the list, but he does not count as somebody met.
    EXPECT_FALSE(show_room_people(w.square->people, w.ivan, false));
}

// The people list asks about the looker's trust once for all it lists:
// the answer must still be the looker's, for every level.
TEST_F(LookDisplayTest, RoomPeopleHideWizardsFromLowerTrust)
{
    out.attach(w.maria);
    wolf->put_in_room(w.temple, false);
    struct Case {
        const char* name;
        // The level she hides at. A looker of that level or above sees her: 105 does and 104 does
        // not.
        int invis_level;
        int looker_level;
        std::string seen;
    };
    const Case cases[] = {
        {"visible to all", 0, 10, "(Проклятая) Мария тут.\r\n"},
        {"hidden from a mortal", 105, 10, ""},
        {"hidden from a lower immortal", 105, 104, ""},
        {"seen by an equal", 105, 105, "(Проклятая) (Wizi) Мария тут.\r\n"},
        {"seen by a higher one", 105, 110, "(Проклятая) (Wizi) Мария тут.\r\n"},
    };
    for (const Case& c : cases) {
        w.maria->pcdata->invis_level = c.invis_level;
        w.ivan->level = c.looker_level;
        out.take(w.ivan);
        // The return value has to agree with the output: with the only other person hidden it is
        // false, as in an empty room, so the answer does not give her away.
        EXPECT_EQ(show_room_people(w.square->people, w.ivan, false), !c.seen.empty()) << c.name;
        EXPECT_EQ(out.take(w.ivan), c.seen) << c.name;
    }
    w.maria->pcdata->invis_level = 0;
}

TEST_F(LookDisplayTest, FlickeringIsSeenHalfTheTime)
{
    // Leaves the wolf as the only one Ivan could see, so any output at all means that it was seen.
    w.maria->put_in_room(w.temple, false);
    wolf->affected_by = int64_t(0x100000000000); // flicker
    // A fixed seed makes the same rolls on every run, so the count cannot fail by chance.
    random_seed(12345, 67890);
    auto times_seen = [this] {
        int seen = 0;
        for (int i = 0; i < 64; ++i) {
            show_room_people(w.square->people, w.ivan, false);
            // Adds one for a turn with any output; take also empties the capture, so each turn is
            // judged by itself.
            seen += !out.take(w.ivan).empty();
        }
        return seen;
    };
    const int by_mortal = times_seen();
    // With even odds 64 looks give 32 on average with a deviation of 4, so the bounds stand four
    // deviations to each side.
    EXPECT_GT(by_mortal, 16);
    EXPECT_LT(by_mortal, 48);
    w.ivan->level = 102;
    // At level 102 the flicker hides nothing: the wolf is seen every time.
    EXPECT_EQ(times_seen(), 64);
}

// ---------------------------------------------------------------------------
// Health

TEST_F(LookDisplayTest, HealthGrades)
{
    // The grades change at 100, 90, 75, 50, 30, 15 and 0 percent. Each bound is tried at its own
    // value and one below it, so moving a bound by one breaks a case.
    struct Case {
        int hit;
        const char* expected;
    } const cases[] = {
        {100, "Волчица в прекрасном состоянии."},
        {99, "Волчица имеет несколько царапин."},
        {90, "Волчица имеет несколько царапин."},
        {89, "Волчица имеет несколько маленьких ран и синяков."},
        {75, "Волчица имеет несколько маленьких ран и синяков."},
        {74, "Волчица имеет довольно много ран."},
        {50, "Волчица имеет довольно много ран."},
        {49, "Волчица имеет несколько больших, опасных ран и царапин."},
        {30, "Волчица имеет несколько больших, опасных ран и царапин."},
        {29, "Волчица выглядит сильно повреждённой."},
        {15, "Волчица выглядит сильно повреждённой."},
        {14, "Волчица в ужасном состоянии."},
        {0, "Волчица в ужасном состоянии."},
        {-1, "Волчица умирает от потери крови."},
    };
    // With a maximum of 100 the hit points are the percentage.
    wolf->max_hit = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit);
        wolf->hit = c.hit;
        // The looker comes first here, the other way round from show_char_line.
        show_health_line(w.ivan, wolf);
        EXPECT_EQ(out.take(w.ivan), std::string(c.expected) + "\r\n");
    }
    // The participle follows the sex, "повреждённым" for "повреждённой", and 20 falls in the grade
    // from 15 to 29.
    wolf->sex = SEX_MALE;
    wolf->hit = 20;
    show_health_line(w.ivan, wolf);
    EXPECT_EQ(out.take(w.ivan), "Волчица выглядит сильно повреждённым.\r\n");
}

// ---------------------------------------------------------------------------
// Equipment

TEST_F(LookDisplayTest, EquipmentListOfANakedPlayer)
{
    // A player sees all the ordinary empty slots on himself, the paired ones twice. The second
    // weapon and the tail are missing because they have conditions of their own.
    show_equipment_list(w.ivan, w.ivan);
    EXPECT_EQ(out.take(w.ivan), "Ты используешь:\r\n"
                                " < кружится  > (== Ничего ==)\r\n"
                                " < освещение > (== Ничего ==)\r\n"
                                " __ одежда ___\r\n"
                                " < голова    > (== Ничего ==)\r\n"
                                " < шея       > (== Ничего ==)\r\n"
                                " < шея       > (== Ничего ==)\r\n"
                                " < накидка   > (== Ничего ==)\r\n"
                                " < плечи     > (== Ничего ==)\r\n"
                                " < тело      > (== Ничего ==)\r\n"
                                " < руки      > (== Ничего ==)\r\n"
                                " < запястье  > (== Ничего ==)\r\n"
                                " < запястье  > (== Ничего ==)\r\n"
                                " < палец     > (== Ничего ==)\r\n"
                                " < палец     > (== Ничего ==)\r\n"
                                " < пояс      > (== Ничего ==)\r\n"
                                " < бёдра     > (== Ничего ==)\r\n"
                                " < обувь     > (== Ничего ==)\r\n"
                                " __ в руках __\r\n"
                                " < держит    > (== Ничего ==)\r\n"
                                " < щит       > (== Ничего ==)\r\n"
                                " < оружие    > (== Ничего ==)\r\n");

    // Only the labels turn English, and their column becomes narrower; the word for an empty slot
    // stays Russian.
    w.ivan->pcdata->config &= ~CONFIG_RUSCMD;
    show_equipment_list(w.ivan, w.ivan);
    const std::string english = out.take(w.ivan);
    EXPECT_NE(english.find(" < light  > (== Ничего ==)\r\n __ wear __\r\n"), std::string::npos) << english;
    EXPECT_NE(english.find(" __ wield _\r\n < hold   > "), std::string::npos) << english;
}

// Which empty slots are offered depends on skills, on what is already worn, on size and on the
// body. A slot that could not be filled now is left out, but a worn object is listed in any case.
TEST_F(LookDisplayTest, EmptySlotsShownByTheRules)
{
    // Taken before the levels change: skill_table is shared by the whole program, not made for
    // each test.
    SkillTableSnapshot snapshot;
    for (const char* name : {"second weapon", "hard hand"})
        for (int& level : skill_table[skill_number(name)].levels)
            level = 1;
    OBJ_INDEX_DATA* blade = proto(3100, ITEM_WEAPON, "клинок blade", "клин|ок|ка|ку|ок|ком|ке", "Клинок лежит тут.");
    OBJ_INDEX_DATA* pike = proto(3101, ITEM_WEAPON, "пика pike", "пик|а|и|е|у|ой|е", "Пика лежит тут.", SEX_FEMALE);
    pike->value[4] = WEAPON_TWO_HANDS;
    OBJ_INDEX_DATA* bow = proto(3102, ITEM_WEAPON, "лук bow", "лук||а|у||ом|е", "Лук лежит тут.");
    bow->value[0] = 9;
    OBJ_INDEX_DATA* shield = proto(3103, ITEM_ARMOR, "щит shield", "щит||а|у||ом|е", "Щит лежит тут.");
    OBJ_INDEX_DATA* orb = proto(3104, ITEM_TREASURE, "шар orb", "шар||а|у||ом|е", "Шар лежит тут.");

    // Indexes into the shown array below, in the order of its four numbers.
    enum { HOLD, SHIELD, WEAPONS, TAIL };
    struct Case {
        const char* name;
        std::function<void()> setup;
        int shown[4]; // rows of hold, shield, weapon and tail
    };
    auto learn = [this](const char* name) { w.ivan->pcdata->learned[skill_number(name)] = 75; };
    // Hard hand is the knights' own skill.
    w.ivan->act |= ACT_KNIGHT;
    const Case cases[] = {
        {"without the second weapon skill", [] {}, {1, 1, 1, 0}},
        {"with it", [&] { learn("second weapon"); }, {1, 1, 2, 0}},
        {"a shield hides the second weapon", [&] { learn("second weapon"), wear(w.ivan, shield, WEAR_SHIELD); },
         {1, 1, 1, 0}},
        {"so does something held", [&] { learn("second weapon"), wear(w.ivan, orb, WEAR_HOLD); }, {1, 1, 1, 0}},
        {"a weapon of class 9 needs both hands", [&] { learn("second weapon"), wear(w.ivan, bow, WEAR_WIELD); },
         {0, 1, 1, 0}},
        {"two hands without hard hand", [&] { learn("second weapon"), wear(w.ivan, pike, WEAR_WIELD); },
         {1, 0, 1, 0}},
        {"two hands with hard hand", [&] {
             learn("second weapon"), learn("hard hand");
             wear(w.ivan, pike, WEAR_WIELD);
             // Size decides about the second weapon here: 3 leaves room for it beside a two-handed
             // one and 2 in the next case does not, though hard hand gives the shield back in
             // both.
             w.ivan->size = 3; // after the recalculation of wearing
         },
         {1, 1, 2, 0}},
        {"two hands, hard hand, but small", [&] {
             learn("second weapon"), learn("hard hand");
             wear(w.ivan, pike, WEAR_WIELD);
             w.ivan->size = 2;
         },
         {1, 1, 1, 0}},
        {"a second weapon hides hold and shield", [&] {
             // With both weapons in place hold and shield go, yet both weapon rows stay because
             // they are filled. In the next case the shield is worn as well, so its row returns.
             learn("second weapon");
             wear(w.ivan, blade, WEAR_WIELD);
             wear(w.ivan, blade, WEAR_SECONDARY);
         },
         {0, 0, 2, 0}},
        {"a worn shield is always listed",
         [&] { wear(w.ivan, blade, WEAR_SECONDARY), wear(w.ivan, shield, WEAR_SHIELD); }, {0, 1, 2, 0}},
        {"a tailed race with its tail", [&] {
             // The flag of the race and the part of the body are both needed; the last case sets
             // the flag alone and gets no row.
             w.human->flags |= RACE_TAIL;
             w.ivan->parts |= PART_TAIL;
         },
         {1, 1, 1, 1}},
        {"a tailed race without one", [&] { w.human->flags |= RACE_TAIL; }, {1, 1, 1, 0}},
    };
    auto count = [](const std::string& text, const std::string& label) {
        int n = 0;
        // Goes on one character after each find until there are no more.
        for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1))
            ++n;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        show_equipment_list(w.ivan, w.ivan);
        const std::string text = out.take(w.ivan);
        EXPECT_EQ(count(text, "< держит    >"), c.shown[HOLD]) << text;
        EXPECT_EQ(count(text, "< щит       >"), c.shown[SHIELD]) << text;
        EXPECT_EQ(count(text, "< оружие    >"), c.shown[WEAPONS]) << text;
        EXPECT_EQ(count(text, "< хвост     >"), c.shown[TAIL]) << text;
        // Takes everything off again, along with the skills, size, parts and race flag the set-ups
        // change. The race belongs to the whole world and not to Ivan, so its flag has to be
        // cleared as well.
        while (w.ivan->carrying)
            destroy_object(w.ivan->carrying);
        for (int& learned : w.ivan->pcdata->learned)
            learned = 0;
        w.ivan->size = 2;
        w.ivan->parts = PARTS_HUMANOID;
        w.human->flags &= ~RACE_TAIL;
    }
}

// What a looker sees on a mobile depends on the worn object and on his tie to the mobile.
TEST_F(LookDisplayTest, EquipmentOfMobiles)
{
    OBJ_INDEX_DATA* collar = proto(3100, ITEM_ARMOR, "ошейник collar", "ошейник||а|у||ом|е", "Ошейник лежит тут.");
    OBJ_DATA* worn = w.give_object(collar, wolf);
    equip_char(worn, WEAR_NECK_1);
    worn->extra_flags |= ITEM_VIS_DEATH; // melded: unseen and not hinted at

    // A stranger's mobile shows what it wears, never its empty slots.
    show_equipment_list(w.ivan, wolf);
    // Nothing at all, not even the opening line: with no row to show the whole list is dropped.
    EXPECT_EQ(out.take(w.ivan), "");
    worn->extra_flags &= ~ITEM_VIS_DEATH;
    // An invisible object, unlike a melded one, keeps its row and reads "Что-то". Only a group
    // with a row under it gets its heading.
    worn->extra_flags |= ITEM_INVIS;
    show_equipment_list(w.ivan, wolf);
    EXPECT_EQ(out.take(w.ivan), "Волчица использует:\r\n __ одежда ___\r\n < шея       > (== Что-то ==)\r\n");
    worn->extra_flags &= ~ITEM_INVIS;

    // A master that is not its owner sees no more.
    wolf->master = w.ivan;
    show_equipment_list(w.ivan, wolf);
    EXPECT_EQ(out.take(w.ivan), "Волчица использует:\r\n __ одежда ___\r\n < шея       > ошейник\r\n");

    // The pet's owner sees the empty slots its body has.
    w.ivan->pet = wolf;
    // With only these two parts the shoulders, arms, fingers, legs, feet and all that is held
    // disappear. The light, the cloak, the body and the belt do not hang on the missing parts and
    // stay.
    wolf->parts = PART_HEAD | PART_NECK;
    show_equipment_list(w.ivan, wolf);
    EXPECT_EQ(out.take(w.ivan), "Волчица использует:\r\n"
                                " < кружится  > (== Ничего ==)\r\n"
                                " < освещение > (== Ничего ==)\r\n"
                                " __ одежда ___\r\n"
                                " < голова    > (== Ничего ==)\r\n"
                                " < шея       > ошейник\r\n"
                                " < шея       > (== Ничего ==)\r\n"
                                " < накидка   > (== Ничего ==)\r\n"
                                " < тело      > (== Ничего ==)\r\n"
                                " < пояс      > (== Ничего ==)\r\n");
    // Both links were set directly, so both are cut by hand before the world is taken down.
    w.ivan->pet = nullptr;
    wolf->master = nullptr;
}

// The worn looks, the equipment command and the inventory command on one player, including a word
// that turns on English names for one listing.
TEST_F(LookDisplayTest, WornLooksAndTheCommands)
{
    OBJ_INDEX_DATA* helmet = proto(3100, ITEM_ARMOR, "шлем helmet", "шлем||а|у||ом|е", "Шлем лежит тут.");
    OBJ_INDEX_DATA* ring = proto(3101, 33, "кольцо ring", "кольц|о|а|у|о|ом|е", "Кольцо лежит тут.", SEX_NEUTRAL);
    OBJ_INDEX_DATA* cloak = proto(3102, ITEM_ARMOR, "плащ cloak", "плащ||а|у||ом|е", "Плащ лежит тут.");
    OBJ_INDEX_DATA* boots = proto(3103, ITEM_ARMOR, "сапоги boots", "сапог|и||ам|и|ами|ах", "Сапоги стоят тут.",
                                  SEX_PLURAL);

    // Command handlers take a char*, so the literals need a cast; an argument passed this way must
    // not be written to.
    do_dequipment(w.ivan, const_cast<char*>(""));
    EXPECT_EQ(out.take(w.ivan), "Ты осматриваешь своё снаряжение:\r\n... ничего нет.\r\n");

    // Put on in another order than they are listed: the output goes by slot, so the helmet comes
    // first and the ring after the cloak.
    wear(w.ivan, ring, WEAR_FINGER_R);
    wear(w.ivan, helmet, WEAR_HEAD);
    wear(w.ivan, cloak, WEAR_ABOUT);
    wear(w.ivan, boots, WEAR_FEET);
    worn_object(w.ivan, WEAR_ABOUT)->condition = 50;
    worn_object(w.ivan, WEAR_HEAD)->extra_flags |= ITEM_GLOW;
    // Drops anything the wearing sent to Ivan, which would otherwise stand before the list.
    out.take(w.ivan);
    do_dequipment(w.ivan, const_cast<char*>(""));
    // A line begins with a capital only when no tag or condition stands before the name.
    EXPECT_EQ(out.take(w.ivan), "Ты осматриваешь своё снаряжение:\r\n"
                                "(Пылает) шлем защищает голову.\r\n"
                                "(так себе) плащ накинут вокруг тела.\r\n"
                                "Кольцо украшает палец правой руки.\r\n"
                                "Сапоги надеты на ноги.\r\n");

    do_equipment(w.ivan, const_cast<char*>("name"));
    const std::string listed = out.take(w.ivan);
    // The argument "name" adds the English keyword that CONFIG_OBJSHOWNAME would add.
    EXPECT_NE(listed.find(" < голова    > (Пылает) шлем [helmet]\r\n"), std::string::npos) << listed;
    EXPECT_EQ(w.ivan->pcdata->config, PLAIN); // the English names were for this listing only

    OBJ_DATA* carried = w.give_object(w.torch_proto, w.ivan);
    replace_string(carried->short_descr, "факел||а|у||ом|е");
    // The Russian word does the same as "name"; the plain call after it shows that nothing of it
    // remains.
    do_inventory(w.ivan, const_cast<char*>("англ"));
    EXPECT_EQ(out.take(w.ivan), "Ты несёшь:\r\n      факел [torch]\r\n");
    do_inventory(w.ivan, const_cast<char*>(""));
    EXPECT_EQ(out.take(w.ivan), "Ты несёшь:\r\n      факел\r\n");
    w.ivan->pcdata->config |= CONFIG_OBJSHOWNAME;
    do_inventory(w.ivan, const_cast<char*>("name"));
    out.take(w.ivan);
    EXPECT_EQ(w.ivan->pcdata->config, PLAIN | CONFIG_OBJSHOWNAME); // a setting that was on stays on
}

// ---------------------------------------------------------------------------
// Details

TEST_F(LookDisplayTest, DetailsBlocks)
{
    // Maria is the bystander who reads what the others in the room are told.
    out.attach(w.maria);
    wolf->description = "Серая волчица.\r\n";
    wolf->hit = wolf->max_hit = 100;
    out.take(w.ivan);
    show_char_details(wolf, w.ivan, LOOK_OPTIONS_LOOK);
    // The blocks are parted by one empty line, and the wolf wears nothing, so no block stands
    // between its description and its health.
    EXPECT_EQ(out.take(w.ivan), "Серая волчица.\r\n\r\nВолчица в прекрасном состоянии.\r\n");
    EXPECT_EQ(out.take(w.maria), "Иван смотрит на волчицу.\r\n");

    wolf->description = "";
    // Asked for alone, an empty description still gets an answer, so the looker never faces
    // silence.
    show_char_details(wolf, w.ivan, LOOK_DESCRIPTION);
    out.take(w.maria);
    EXPECT_EQ(out.take(w.ivan), "Выглядит вполне обычно.\r\n");

    show_char_details(wolf, w.ivan, LOOK_EQUIPMENT);
    // The general answer when none of the blocks asked for had anything to show.
    EXPECT_EQ(out.take(w.ivan), "Ничего особенного.\r\n");
    out.take(w.maria);

    // Looking at oneself.
    show_char_details(w.ivan, w.ivan, LOOK_CONDITION);
    EXPECT_EQ(out.take(w.maria), "Иван смотрит на себя.\r\n");
}

TEST_F(LookDisplayTest, DetailsBlocksOfWhatIsWorn)
{
    OBJ_INDEX_DATA* collar = proto(3100, ITEM_ARMOR, "ошейник collar", "ошейник||а|у||ом|е", "Ошейник лежит тут.");
    equip_char(w.give_object(collar, wolf), WEAR_NECK_1);
    wolf->description = "Серая волчица.\r\n";
    wolf->hit = wolf->max_hit = 100;
    out.take(w.ivan);
    show_char_details(wolf, w.ivan, LOOK_OPTIONS_LOOK);
    // The ordinary look describes worn things in sentences between description and health. The
    // list with slots appears only when LOOK_EQUIPMENT is asked for, as below.
    EXPECT_EQ(out.take(w.ivan),
              "Серая волчица.\r\n\r\nОшейник защищает шею.\r\n\r\nВолчица в прекрасном состоянии.\r\n");
    show_char_details(wolf, w.ivan, LOOK_EQUIPMENT | LOOK_CONDITION);
    EXPECT_EQ(out.take(w.ivan), "Волчица использует:\r\n __ одежда ___\r\n < шея       > ошейник\r\n"
                                "\r\nВолчица в прекрасном состоянии.\r\n");
    // Worn looks take the place of the list.
    show_char_details(wolf, w.ivan, LOOK_EQUIPMENT | LOOK_WORN);
    EXPECT_EQ(out.take(w.ivan), "Ошейник защищает шею.\r\n");
}

TEST_F(LookDisplayTest, FogHidesTheDetails)
{
    // The affect alone brings the fog; the rest of the test changes only the light around it.
    wolf->affected.push(make_affect(gsn_magic_cloud, 0, 100, 10, 0, 0));
    wolf->description = "Серая волчица.\r\n";
    w.square->room_flags |= ROOM_INDOORS; // no sky: nothing shows through
    show_char_details(wolf, w.ivan, LOOK_OPTIONS_LOOK);
    // The description and the health are left out as well, although both were asked for.
    EXPECT_EQ(out.take(w.ivan),
              "Волчица окутана клубами тумана. Ты видишь только р=а=з=м=ы=т=ы=й с=и=л=у=э=т.\r\n");

    // Under a clear sky only the equipment shows.
    w.square->room_flags &= ~ROOM_INDOORS;
    // A local that the city points to for a while. The city lives longer than this function, so
    // the pointer has to be cleared at the end.
    CLIMATE_DATA sky;
    sky.sunlight = SUN_LIGHT;
    sky.sky = 0;
    w.city->climate = &sky;
    show_char_details(wolf, w.ivan, LOOK_OPTIONS_LOOK);
    // The wolf wears nothing, so nothing follows the sentence.
    EXPECT_EQ(out.take(w.ivan), "Волчица окутана клубами тумана. Можно рассмотреть только экипировку.\r\n");
    w.city->climate = nullptr;
}

// Peeking and observing compare a roll with the skill and may teach it. The roll is forced, so
// each branch is reached on purpose.
TEST_F(LookDisplayTest, PeekAndObserve)
{
    SkillTableSnapshot snapshot;
    const int peek = skill_number("peek");
    const int observation = skill_number("observation");
    // Rating 1 for both; the intelligence below sets each use's chance to
    // learn just above the roll of 49 for its own slowing factor (4 for a
    // peek, 2 for an observation) and below it for the next one.
    for (int sn : {peek, observation}) {
        // The loops cover every column of the table, so the outcome does not depend on Ivan's
        // class.
        for (int& level : skill_table[sn].levels)
            level = 1;
        for (int& rating : skill_table[sn].ratings)
            rating = 1;
    }
    out.attach(w.maria);
    OBJ_DATA* carried = w.give_object(w.torch_proto, w.maria);
    replace_string(carried->short_descr, "факел||а|у||ом|е");
    // Both skills stand at 50, so a roll of 49 succeeds and a roll of 50 fails.
    w.ivan->pcdata->learned[peek] = 50;
    w.ivan->pcdata->learned[observation] = 50;

    w.ivan->perm_stat[STAT_INT] = 12;
    random_set_override(49); // below the skill
    show_char_details(w.maria, w.ivan, LOOK_PEEK);
    EXPECT_EQ(out.take(w.ivan), "Ты всматриваешься в снаряжение Марии:\r\n      факел\r\n"
                                "Ты улучшаешь своё умение подглядывания.\r\n");
    EXPECT_EQ(w.ivan->pcdata->learned[peek], 51);
    // The success raised it to 51, against which the coming roll of 50 would succeed instead of
    // failing.
    w.ivan->pcdata->learned[peek] = 50;
    random_set_override(50); // not below it, and no lesson from a failure at this roll
    show_char_details(w.maria, w.ivan, LOOK_PEEK);
    EXPECT_EQ(out.take(w.ivan), "Ты не смог заглянуть в снаряжение Марии.\r\n");
    EXPECT_EQ(w.ivan->pcdata->learned[peek], 50);
    // Immortals are never peeked at.
    w.maria->level = 102;
    show_char_details(w.maria, w.ivan, LOOK_PEEK);
    // The roll is still 50, which would give the message of a failed peek; this answer shows that
    // the level is looked at before the roll.
    EXPECT_EQ(out.take(w.ivan), "Ничего особенного.\r\n");
    w.maria->level = 12;

    w.ivan->perm_stat[STAT_INT] = 6;
    random_set_override(49);
    show_char_details(w.maria, w.ivan, LOOK_AFFECTS);
    EXPECT_EQ(out.take(w.ivan), "Ты наблюдаешь за Марией:\r\nТы улучшаешь своё умение наблюдательности.\r\n"
                                "Магических воздействий не обнаружено.\r\n");
    EXPECT_EQ(w.ivan->pcdata->learned[observation], 51);
    // Put back so that the second observation starts from the same skill and has the same chance
    // to learn.
    w.ivan->pcdata->learned[observation] = 50;
    // Each affect noticed adds a sentence, and these take the place of "не обнаружено". The lesson
    // follows them, whereas above it came before that answer.
    w.maria->affected_by = int64_t(AFF_BLIND | AFF_WEAKEN);
    show_char_details(w.maria, w.ivan, LOOK_AFFECTS);
    EXPECT_EQ(out.take(w.ivan), "Ты наблюдаешь за Марией:\r\nМария, судя по всему, ничего не видит.\r\n"
                                "Мария выглядит беспомощно.\r\nТы улучшаешь своё умение наблюдательности.\r\n");
    w.ivan->pcdata->learned[observation] = 50;
    // In a full look, nothing noticed says nothing.
    random_set_override(50);
    show_char_details(w.maria, w.ivan, LOOK_AFFECTS | LOOK_FULL);
    // A failed observation adds no message of its own; the line is the general answer for a look
    // that showed nothing.
    EXPECT_EQ(out.take(w.ivan), "Ничего особенного.\r\n");
    EXPECT_EQ(w.ivan->pcdata->learned[observation], 50);
}

// ---------------------------------------------------------------------------
// Before the prompt

TEST_F(LookDisplayTest, FightLinesBeforeThePrompt)
{
    FakeSockets sockets;
    DESCRIPTOR_DATA* d = w.ivan->desc;
    d->socket = sockets.add_connection();
    // The figures follow from these: 120 of 150 is 30 short and 80%, and 50 of 100 is 50 short and
    // 50%.
    w.ivan->hit = 120;
    w.ivan->max_hit = 150;
    wolf->hit = 50;
    wolf->max_hit = 100;
    w.ivan->fighting = wolf;

    struct Case {
        const char* name;
        uint64_t config;
        std::function<void()> setup;
        std::string sent;
    };
    // An unseen opponent loses the condition line, but its figures stay under "кто-то". Without
    // CONFIG_COMPACT an empty line is put before the prompt, as the last case shows.
    const Case cases[] = {
        {"the opponent's condition", CONFIG_COMPACT, [] {}, "Волчица имеет довольно много ран.\r\n"},
        {"and the figures", CONFIG_COMPACT | CONFIG_MATH, [] {},
         "Волчица имеет довольно много ран.\r\n120/150(-30):50/100(-50) [80%:50%] волчица\r\n"},
        {"an unseen opponent", CONFIG_COMPACT | CONFIG_MATH, [this] { wolf->affected_by |= int64_t(AFF_INVISIBLE); },
         "120/150(-30):50/100(-50) [80%:50%] кто-то\r\n"},
        {"an opponent elsewhere", CONFIG_COMPACT, [this] { wolf->put_in_room(w.temple, false); }, ""},
        {"with the prompt", CONFIG_PROMPT, [this] { w.ivan->pcdata->prompt = "P> "; },
         "Волчица имеет довольно много ран.\r\n\r\nP> "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.ivan->pcdata->config = PLAIN | c.config;
        wolf->affected_by = 0;
        // One case sends the wolf to the temple, so it is brought back and the fight is set again
        // before each set-up.
        wolf->put_in_room(w.square, false);
        w.ivan->fighting = wolf;
        c.setup();
        ASSERT_TRUE(process_output(d, true));
        EXPECT_EQ(sockets.take_sent(d->socket), c.sent);
    }
    w.ivan->fighting = nullptr;
    // The fake sockets are destroyed at the end of this function, before the fixture and its
    // descriptor, so the descriptor gives up its socket first.
    d->socket = -1;
}

} // namespace
