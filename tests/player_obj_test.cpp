/*
 * Checks the text records that keep objects in save files, from both directions: fwrite_obj output
 * is compared with exact strings, and hand-written records go through Fread_obj so that the
 * objects they make can be inspected. A shared fixture builds a small world whose prototypes
 * supply the values those strings depend on, with helpers that turn an object list into text and
 * text back into objects. Round trips write one player's list, read it for a second player and
 * write it again, which works only when the objects were numbered beforehand. Further tests cover
 * records of older versions, objects refused to their owner, the cost of enchantments, quest
 * points paid back and the search for copies. Log text is part of many results, so its capture
 * starts before the call under test.
 */
#include "script_value.h"
#include "save_files.h"
#include "save_obj.h"

#include "comm.h"
#include "db.h"
#include "fread.h"
#include "lookup.h"
#include "mem.h"
#include "object_sequence.h"
#include "objects.h"
#include "service_standins.h"
#include "skills.h"
#include "wiznet.h"

#include "support/affect_record.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/scratch_file.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Spells are looked up by name, with no character given, so expected strings and values do not
// depend on a spell's place in the skill table.
int obj_sn(const char* name)
{
    return skill_index(nullptr, name, false);
}

// The search resumes one character after the last match, so overlapping matches count too: "aa" is
// found twice in "aaa". Tests use it where a message must appear an exact number of times, which a
// plain find would not show.
int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Copies the pointers of a next_content chain so that a test can compare order and index into it;
// a null head gives an empty vector. It is a snapshot: objects destroyed or moved later are still
// in it.
std::vector<OBJ_DATA*> list_of(OBJ_DATA* first)
{
    std::vector<OBJ_DATA*> list;
    for (OBJ_DATA* obj = first; obj; obj = obj->next_content)
        list.push_back(obj);
    return list;
}

// The vnums and values set up here are repeated in the expected texts below, and the writer
// reports differences from the prototype, so changing one of them changes what the tests must
// expect.
class ObjectRecordTest : public ::testing::Test {
public:
    ObjectRecordTest()
    {
        // Vnum 3 matters: it is the room where the reader puts objects that their owner may not
        // have.
        lost_room = world.add_room(world.city, 3, "Лимб");
        // Without ITEM_TAKE the reader would not give the torch to its owner, as the CannotBeTaken
        // case shows.
        world.torch_proto->wear_flags = ITEM_TAKE | ITEM_HOLD;
        world.bag_proto->wear_flags = ITEM_TAKE;
        // Slot 1 already holds a spell, so a potion left unchanged can show that a spell equal to
        // the prototype's writes no Spell line.
        potion_proto = proto(3020, ITEM_POTION, "зелье potion", {20, obj_sn("armor"), 0, 0, 0});
        wand_proto = proto(3021, ITEM_WAND, "палочка wand", {10, 5, 5, 0, 0});
        armour_proto = proto(3022, ITEM_ARMOR, "шлем helmet", {1, 2, 3, 4, 0});
        // A limit makes the armour a limited object: its values are written from the prototype and
        // container files leave it out.
        armour_proto->limit = 5;
        blade_proto = proto(3023, ITEM_WEAPON, "клинок blade", {3, 0, 0, 1, 0});
        key_proto = proto(3024, ITEM_KEY, "ключ key", {0, 0, 0, 0, 0});
        portal_proto = proto(3025, ITEM_PORTAL, "портал portal", {0, 0, 0, 0, 0});
        // Vnum 950 has a prototype, yet files of version 53 must treat it as missing; the
        // renumbering test needs it to exist for that to mean anything.
        old_proto = proto(950, ITEM_TRASH, "камень stone", {0, 0, 0, 0, 0});
    }

    // The vector must hold at least five values, as the loop reads exactly five. The keywords
    // serve as the short description as well, and the prototype can be taken unless a test changes
    // that.
    OBJ_INDEX_DATA* proto(int vnum, int type, const char* keywords, std::vector<int> values)
    {
        OBJ_INDEX_DATA* p = world.add_obj_proto(world.city, vnum, type, keywords, keywords);
        p->wear_flags = ITEM_TAKE;
        for (int i = 0; i < 5; ++i)
            p->value[i] = values[size_t(i)];
        return p;
    }

    // An object made this way writes just its Vnum and End lines until something on it is changed,
    // which lets the tests expect a single extra line for a single change. It is given to nobody;
    // the caller places or destroys it.
    OBJ_DATA* make(OBJ_INDEX_DATA* p) { return create_object(p, -1, false); }

    // Numbers every object of the list and its contents, as the resets do:
    // a record read without a number gets a new one, so a file of unnumbered
    // objects would not come back the same.
    void number_all(OBJ_DATA* first)
    {
        number_list(first);
        // The reader refuses a number equal to the counter: one more is
        // taken so that the last one given reads back.
        ObjectSequencerService::next(world.torch_proto);
    }
    // Goes depth first, a container before its contents, and passes over objects that have a
    // number. A test can therefore set its own number before the call and find it again after
    // reading.
    static void number_list(OBJ_DATA* first)
    {
        for (OBJ_DATA* obj = first; obj; obj = obj->next_content) {
            if (obj->sequence == 0)
                obj->sequence = ObjectSequencerService::next(obj->prototype);
            number_list(obj->contains);
        }
    }

    // With an owner this is not a pure read: fwrite_obj destroys objects he may not keep, so
    // pointers into the list may be stale afterwards. The starting depth is 0, so the objects of
    // the list itself get no Nest line.
    std::string written(CHAR_DATA* owner, OBJ_DATA* first)
    {
        FileText file;
        fwrite_obj(owner, first, file.fp(), 0);
        return file.all();
    }

    // Every "#O" record of the text, as a file of the given version.
    void read(const std::string& text, CHAR_DATA* owner, OBJ_DATA* container = nullptr,
              int version = PLAYER_FILE_VERSION)
    {
        // The table of open containers outlives a call. Cleared first, it cannot put a "Nest 1"
        // record of this text into a container left from the text read before.
        FileText file(text);
        clear_object_nest();
        // Words other than "#O" are skipped, and Fread_obj takes the rest of its record, so the
        // loop meets the next "#O" or the null word that ends it.
        while (const char* word = fread_word(file.fp()))
            if (!strcmp(word, "#O"))
                Fread_obj(owner, container, file.fp(), version);
    }

    // One record of the object made from the prototype, read for ivan.
    OBJ_DATA* read_one(const std::string& text, int version = PLAYER_FILE_VERSION)
    {
        // The result is the head of Ivan's list, so he must carry nothing before the call; loops
        // that use this destroy the object at the end of a case. An object sent to room 3 would
        // give null here.
        read(text, world.ivan, nullptr, version);
        return world.ivan->carrying;
    }

    // Declared before the pointers, which refer to records made by this world; the fixture frees
    // none of them itself.
    TinyWorld world;
    ROOM_INDEX_DATA* lost_room;
    OBJ_INDEX_DATA* potion_proto;
    OBJ_INDEX_DATA* wand_proto;
    OBJ_INDEX_DATA* armour_proto;
    OBJ_INDEX_DATA* blade_proto;
    OBJ_INDEX_DATA* key_proto;
    OBJ_INDEX_DATA* portal_proto;
    OBJ_INDEX_DATA* old_proto;
};

// ---------------------------------------------------------------------------
// Writing

TEST_F(ObjectRecordTest, AnObjectLikeItsPrototypeWritesItsShortForm)
{
    // Neither depth 0 nor a missing sequence number gets a line, so the shortest record is the
    // vnum alone.
    OBJ_DATA* torch = make(world.torch_proto);
    EXPECT_EQ(written(nullptr, torch), "#O\nVnum 3013\nEnd\n\n");

    torch->sequence = 1;
    torch->affected.push(make_affect(obj_sn("bless"), AFFECT_FROM_SPELL, 40, 10, APPLY_HITROLL, 2));
    EXPECT_EQ(written(nullptr, torch), "#O\nVnum 3013\n"
                                       "Affect          2  40  10   18   2 0 'bless'\n"
                                       "End\n\n");
}

TEST_F(ObjectRecordTest, ContentsFollowTheirContainerLastFirstOneLevelDeeper)
{
    OBJ_DATA* bag = make(world.bag_proto);
    OBJ_DATA* inner = make(world.bag_proto);
    // Objects enter a container at its head, so adding torch, inner bag and potion leaves the
    // potion first. The writer starts from the end: torch, inner bag, the torch inside it at Nest
    // 2, then potion. A reader that adds them in file order ends with the same list.
    make(world.torch_proto)->into_container(inner);
    make(world.torch_proto)->into_container(bag);
    inner->into_container(bag);
    make(potion_proto)->into_container(bag);
    // The bag holds potion, inner bag (with a torch), torch.
    EXPECT_EQ(written(nullptr, bag), "#O\nVnum 3012\nEnd\n\n"
                                     "#O\nVnum 3013\nNest 1\nEnd\n\n"
                                     "#O\nVnum 3012\nNest 1\nEnd\n\n"
                                     "#O\nVnum 3013\nNest 2\nEnd\n\n"
                                     "#O\nVnum 3020\nNest 1\nEnd\n\n");
}

TEST_F(ObjectRecordTest, EachDifferenceFromThePrototypeWritesItsLine)
{
    // The change is applied to a new torch, and lines is the exact text expected between Vnum and
    // End; an empty string means the change must not be written.
    struct Case {
        const char* name;
        std::function<void(OBJ_DATA*)> change;
        const char* lines;
    };
    // Keywords are compared without regard to case, so the capital spelling writes nothing. A
    // tilde ends a string in the file, so one inside a text becomes a dash; kept as it was,
    // "факел~Tru 110" would end early and leave "Tru 110" to be read as a key. The number
    // 5000000000 is above 4294967295, the top of 32 bits, and must not be cut.
    const Case cases[] = {
        {"Keywords", [](OBJ_DATA* o) { replace_string(o->name, "факел яркий"); }, "Name факел яркий~\n"},
        {"SameKeywordsOtherCase", [](OBJ_DATA* o) { replace_string(o->name, "ФАКЕЛ TORCH"); }, ""},
        {"TildeInShortDescription", [](OBJ_DATA* o) { replace_string(o->short_descr, "факел~Tru 110"); },
         "ShD факел-Tru 110~\n"},
        {"LongDescription", [](OBJ_DATA* o) { replace_string(o->long_descr, "Факел лежит."); },
         "Desc Факел лежит.~\n"},
        {"LookText", [](OBJ_DATA* o) { o->description = "Строка\r\nвторая"; }, "Look Строка\r\nвторая~\n"},
        {"ExtraFlags", [](OBJ_DATA* o) { o->extra_flags |= ITEM_GLOW; }, "Extra A\n"},
        {"Enchanted", [](OBJ_DATA* o) { o->extra_flags |= ITEM_ENCHANTED; }, "Enchanted\nExtra a\n"},
        {"WearFlags", [](OBJ_DATA* o) { o->wear_flags = ITEM_TAKE; }, "WeaF 1\n"},
        {"Weight", [](OBJ_DATA* o) { o->weight = 7; }, "Wt 7\n"},
        {"Condition", [](OBJ_DATA* o) { o->condition = 50; }, "Condition 50\n"},
        {"Owner", [](OBJ_DATA* o) { replace_string(o->owner, "Ivan"); }, "Owner Ivan~\n"},
        {"PlayerCorpseKiller",
         [](OBJ_DATA* o) {
             // The killer is written for a player's corpse; the KillerOfAnotherType row sets the
             // same field on a plain torch and expects no line.
             o->item_type = ITEM_CORPSE_PC;
             o->killer = "Maria";
         },
         "Ityp 24\nKiller Maria~\n"},
        {"MobileCorpseCreature",
         [](OBJ_DATA* o) {
             // The creature's name belongs to the other corpse type, so the type must change too.
             // The Ityp line comes first and is itself a difference from the torch.
             o->item_type = ITEM_CORPSE_NPC;
             o->undead_name = "волк";
         },
         "Ityp 23\nUndName волк~\n"},
        {"KillerOfAnotherType", [](OBJ_DATA* o) { o->killer = "Maria"; }, ""},
        {"Worn", [](OBJ_DATA* o) { o->wear_loc = WEAR_LIGHT; }, "Wear 0\n"},
        {"Level", [](OBJ_DATA* o) { o->level = 5; }, "Lev 5\n"},
        {"LevelOfAnAuto2Object",
         [](OBJ_DATA* o) {
             // The same level 5 that gives "Lev 5" in the row above gives no line once ITEM_AUTO2
             // is set; just the flag is written.
             o->level = 5;
             o->extra_flags |= ITEM_AUTO2;
         },
         "Extra \xE8\n"},
        {"Timer", [](OBJ_DATA* o) { o->timer = 3; }, "Time 3\n"},
        {"Cost", [](OBJ_DATA* o) { o->cost = 99; }, "Cost 99\n"},
        {"Material", [](OBJ_DATA* o) { o->material = 2; }, "Mat 2\n"},
        {"Gender", [](OBJ_DATA* o) { o->gender = SEX_FEMALE; }, "Sex 2\n"},
        {"Charges", [](OBJ_DATA* o) { o->charges = 4; }, "Charges 4\n"},
        {"Uid", [](OBJ_DATA* o) { o->uid = 77; }, "UID 77\n"},
        {"SequenceBeyond32Bits", [](OBJ_DATA* o) { o->sequence = 5000000000ULL; }, "Seq 5000000000\n"},
        {"SequenceOne", [](OBJ_DATA* o) { o->sequence = 1; }, ""},
        {"ObtainedBy", [](OBJ_DATA* o) { o->owner_id = 700000001; }, "LI 700000001\n"},
        {"ObtainedAt", [](OBJ_DATA* o) { o->first_owned = 1700000000; }, "LT 1700000000\n"},
    };
    // A new torch for each case keeps the differences from adding up, since the whole record is
    // compared and not just the line of interest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_DATA* torch = make(world.torch_proto);
        c.change(torch);
        EXPECT_EQ(written(nullptr, torch), std::string("#O\nVnum 3013\n") + c.lines + "End\n\n");
        destroy_object(torch);
    }
}

TEST_F(ObjectRecordTest, ValuesAndSpellsAreChosenByItemType)
{
    // The lines are a std::string here because they contain spell numbers that are known only at
    // run time.
    struct Case {
        const char* name;
        OBJ_INDEX_DATA* proto;
        std::vector<int> values;
        int64_t extra;
        std::string lines;
    };
    const int armor = obj_sn("armor");
    const int bless = obj_sn("bless");
    const std::string armor_name = "'armor'";
    // Which slots count as spells depends on the type: a potion names slots 1 and 2, while a wand
    // with armor in slots 1 to 3 names slot 3 alone. The limited armour holds 9 9 9 9 0 but writes
    // its prototype's 1 2 3 4 0. The Auto2 blade keeps its own 4, 6 and 8 in slots 0, 3 and 4,
    // while its 11 in slot 1 gives way to the prototype's 0. A potion equal to its prototype
    // writes neither Val nor Spell, although slot 1 holds a spell.
    const Case cases[] = {
        {"PotionNamesItsSpells", potion_proto, {20, armor, bless, 0, 0}, 0,
         "Val 20 " + std::to_string(armor) + " " + std::to_string(bless) + " 0 0\nSpell 1 'armor'\nSpell 2 'bless'\n"},
        {"WandNamesSlotsThreeAndFour", wand_proto, {10, armor, armor, armor, 0}, 0,
         "Val 10 " + std::to_string(armor) + " " + std::to_string(armor) + " " + std::to_string(armor) +
             " 0\nSpell 3 'armor'\n"},
        {"LimitedArmourWritesThePrototypes", armour_proto, {9, 9, 9, 9, 0}, 0, "Val 1 2 3 4 0\n"},
        {"Auto2WeaponMixesItsOwnAndThePrototypes", blade_proto, {4, 11, 0, 6, 8}, ITEM_AUTO2,
         "Extra \xE8\nVal 4 0 0 6 8\n"},
        {"UnchangedValuesWriteNoSpell", potion_proto, {20, armor, 0, 0, 0}, 0, ""},
    };
    // An owner who may hold limited objects (container files leave them out).
    world.ivan->pcdata->pk_group = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_DATA* obj = make(c.proto);
        for (int i = 0; i < 5; ++i)
            obj->value[i] = c.values[size_t(i)];
        obj->extra_flags |= c.extra;
        EXPECT_EQ(written(world.ivan, obj), "#O\nVnum " + std::to_string(c.proto->vnum) + "\n" + c.lines + "End\n\n");
        destroy_object(obj);
    }
}

TEST_F(ObjectRecordTest, AnOwnerLosesWhatHeMayNotKeep)
{
    OutputCapture output;
    // Attached before the save, since the messages about lost objects are sent to Ivan while the
    // list is being written.
    output.attach(world.ivan);
    // Ivan's pk_group is left alone here, unlike in the test above, so the limited sword is taken
    // from him.
    OBJ_DATA* sword = world.give_object(world.sword_proto, world.ivan);
    OBJ_DATA* foreign = world.give_object(world.torch_proto, world.ivan);
    replace_string(foreign->owner, "Maria");
    OBJ_DATA* own = world.give_object(world.torch_proto, world.ivan);
    // The lower-case "ivan" still counts as Ivan: owner names are compared without regard to case.
    replace_string(own->owner, "ivan");
    OBJ_DATA* corpse = world.give_object(world.bag_proto, world.ivan);
    // A player's corpse is exempt from the owner check, so Ivan keeps it although it is Maria's.
    corpse->item_type = ITEM_CORPSE_PC;
    replace_string(corpse->owner, "Maria");
    LogCapture log;

    const std::string text = written(world.ivan, world.ivan->carrying);

    EXPECT_FALSE(sword->valid);
    EXPECT_FALSE(foreign->valid);
    // Later gifts go to the head of the list, so the corpse comes before the torch. Both survive
    // in their old order while their neighbours are removed during the walk.
    EXPECT_EQ(list_of(world.ivan->carrying), (std::vector<OBJ_DATA*>{corpse, own}));
    EXPECT_EQ(count(text, "#O\n"), 2);
    EXPECT_NE(log.text().find("fwrite_obj: Limited item меч||а|у||ом|е extracted from Ivan!"), std::string::npos);
    EXPECT_NE(log.text().find("fwrite_obj: Ivan's 'факел||а|у||ом|е', owned by Maria, auto-extracted!"),
              std::string::npos);
    // One message for each object lost, the sword and Maria's torch.
    EXPECT_EQ(count(output.text(world.ivan), "исчез!"), 2);
}

TEST_F(ObjectRecordTest, AnImmortalKeepsWhatOthersOwn)
{
    // At this level the owner check does not apply. The record has both lines: LI with the id of
    // Ivan, who holds the torch, and Owner, which still names Maria.
    world.ivan->trust = MAX_LEVEL;
    world.ivan->level = MAX_LEVEL;
    OBJ_DATA* foreign = world.give_object(world.torch_proto, world.ivan);
    replace_string(foreign->owner, "Maria");
    EXPECT_EQ(written(world.ivan, world.ivan->carrying),
              "#O\nVnum 3013\nLI " + std::to_string(world.ivan->id) + "\nOwner Maria~\nEnd\n\n");
    EXPECT_TRUE(foreign->valid);
}

// Five objects go into the bag and one record comes out. The owner is null, which is how the
// writer is called for a container file.
TEST_F(ObjectRecordTest, ContainerFilesLeaveOutWhatMayNotWait)
{
    OBJ_DATA* bag = make(world.bag_proto);
    make(key_proto)->into_container(bag); // a key of value 0
    OBJ_DATA* key = make(key_proto);
    // The value decides: a key of 0 is left out and a key of 1 stays. Since 1 differs from the
    // prototype's 0, the surviving record also has a Val line.
    key->value[0] = 1;
    key->into_container(bag);
    OBJ_DATA* unsaved = make(world.torch_proto);
    unsaved->extra_flags |= ITEM_NOTSAVE;
    unsaved->into_container(bag);
    AREA_DATA* testing = world.add_area("Test", "Тест", 9000, 9099);
    // The junk has no flag of its own; it is left out because its prototype belongs to an area
    // under testing.
    testing->flags |= AREA_TESTING;
    make(world.add_obj_proto(testing, 9000, ITEM_TRASH, "хлам junk", "хлам"))->into_container(bag);
    make(armour_proto)->into_container(bag); // limited
    // The contents are passed rather than the bag, so the records start at depth 0 and the key has
    // no Nest line.
    EXPECT_EQ(written(nullptr, bag->contains), "#O\nVnum 3024\nVal 1 0 0 0 0\nEnd\n\n");
}

// ---------------------------------------------------------------------------
// Reading

TEST_F(ObjectRecordTest, CarriedObjectsComeBackInTheirPlacesAndSaveTheSame)
{
    CHAR_DATA* ivan = world.ivan;
    // A plain apply of the prototype: no file carries it, every torch has it.
    world.torch_proto->affected.push(make_affect(0, AFFECT_FROM_NATURE, -1, 10, APPLY_HITROLL, 1));
    OBJ_DATA* torch = world.give_object(world.torch_proto, ivan);
    // Worn objects take a different path through the reader, which must put them back in their
    // places and ahead of the rest of the list.
    equip_char(torch, WEAR_HOLD);
    OBJ_DATA* blade = world.give_object(blade_proto, ivan);
    equip_char(blade, WEAR_WIELD);
    OBJ_DATA* bag = world.give_object(world.bag_proto, ivan);
    OBJ_DATA* inner = make(world.bag_proto);
    make(potion_proto)->into_container(inner);
    inner->into_container(bag);
    OBJ_DATA* wand = make(wand_proto);
    // Slot 3 is one the writer names in a Spell line, so the wand tests values and spell names
    // together, one level deep.
    wand->value[3] = obj_sn("armor");
    wand->into_container(bag);
    OBJ_DATA* renamed = world.give_object(world.torch_proto, ivan);
    replace_string(renamed->short_descr, "особый факел");
    EXTRA_DESCR_DATA* first_ed = NEW_RECORD EXTRA_DESCR_DATA;
    replace_string(first_ed->keyword, "надпись");
    first_ed->description = "Первая.\r\n";
    EXTRA_DESCR_DATA* second_ed = NEW_RECORD EXTRA_DESCR_DATA;
    replace_string(second_ed->keyword, "знак");
    second_ed->description = "Вторая.\r\n";
    // Two linked descriptions, so that a reader keeping one would be noticed. The checks below
    // look at the first; the comparison of whole texts at the end covers the second.
    first_ed->next = second_ed;
    renamed->extra_descr = first_ed;
    renamed->affected.push(make_affect(obj_sn("bless"), AFFECT_FROM_SPELL, 40, 10, APPLY_HITROLL, 2));
    renamed->recalc();
    // Taken from the counter rather than made up, because the reader refuses a number not yet
    // given. The number_all call below leaves it as it is.
    const uint64_t number = ObjectSequencerService::next(world.torch_proto);
    renamed->sequence = number;
    renamed->first_owned = 1700000000;
    renamed->owner_id = ivan->id;
    number_all(ivan->carrying);

    const std::string text = written(ivan, ivan->carrying);
    // Reading for another player separates what the record carries from what the reader fills in:
    // the id checked further down must still be Ivan's, not Petr's.
    CHAR_DATA* petr = world.add_player("Petr", "Пётр||а|у|а|ом|е", SEX_MALE, 10, world.square);
    read(text, petr);

    // Worn objects first, in the order and places they had.
    const std::vector<OBJ_DATA*> before = list_of(ivan->carrying);
    const std::vector<OBJ_DATA*> carried = list_of(petr->carrying);
    ASSERT_EQ(carried.size(), before.size());
    for (size_t i = 0; i < carried.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(carried[i]->prototype, before[i]->prototype);
        EXPECT_EQ(carried[i]->wear_loc, before[i]->wear_loc);
        EXPECT_STREQ(carried[i]->short_descr, before[i]->short_descr);
    }
    // The hitroll apply of the prototype is not in the text, so finding it on the torches shows
    // that the reader takes it from the prototype. The find call gives -1 when there is no such
    // affect.
    for (OBJ_DATA* obj : carried) {
        if (obj->prototype == world.torch_proto) {
            EXPECT_NE(obj->affected.find(0), -1);
        }
    }
    // Torch, blade, bag and renamed torch were given in that order. The two worn ones lead, and
    // the others follow with the newest first, so the renamed torch is at index 2 and the bag at
    // 3.
    ASSERT_EQ(carried[2]->prototype, world.torch_proto);
    EXPECT_EQ(carried[2]->sequence, number);
    EXPECT_EQ(carried[2]->first_owned, 1700000000);
    EXPECT_EQ(carried[2]->owner_id, ivan->id);
    ASSERT_NE(carried[2]->extra_descr, nullptr);
    EXPECT_STREQ(carried[2]->extra_descr->keyword, "надпись");
    ASSERT_EQ(carried[3]->prototype, world.bag_proto);
    std::vector<OBJ_DATA*> in_bag = list_of(carried[3]->contains);
    ASSERT_EQ(in_bag.size(), 2u);
    EXPECT_EQ(in_bag[0]->prototype, wand_proto);
    EXPECT_EQ(in_bag[0]->value[3], obj_sn("armor"));
    EXPECT_EQ(in_bag[1]->prototype, world.bag_proto);
    ASSERT_NE(in_bag[1]->contains, nullptr);
    EXPECT_EQ(in_bag[1]->contains->prototype, potion_proto);

    // Writing Petr's list must give the same bytes, which also covers fields without a check of
    // their own.
    EXPECT_EQ(written(petr, petr->carrying), text);
}

TEST_F(ObjectRecordTest, BadIndexesAndKeysAreRefusedAndLogged)
{
    // A null logged leaves the log unchecked, and a null check means that the object merely has to
    // exist.
    struct Case {
        const char* name;
        std::string record;
        const char* logged;
        std::function<void(OBJ_DATA* bag, OBJ_DATA* read)> check;
    };
    // Bad input costs its own line and not the record: after the unknown key Foo the rest of its
    // line is skipped and "Time 4" still counts. Row order matters for "Seq 7", which is accepted
    // once the counter is past 7; the ten rows before it read two objects each and move it there.
    const Case cases[] = {
        {"NegativeNest", "Vnum 3013\nNest -1\nEnd\n", "Fread_obj: bad nest -1.",
         [](OBJ_DATA*, OBJ_DATA* obj) { EXPECT_EQ(obj->in_obj, nullptr); }},
        {"NestBeyondTheTable", "Vnum 3013\nNest 100\nEnd\n", "Fread_obj: bad nest 100.",
         [](OBJ_DATA*, OBJ_DATA* obj) { EXPECT_EQ(obj->in_obj, nullptr); }},
        {"DepthZeroAfterAContainer", "Vnum 3013\nNest 0\nEnd\n", nullptr,
         [](OBJ_DATA* bag, OBJ_DATA* obj) {
             // A second record at depth 0 is a neighbour of the bag and not its content, even
             // though the bag is still open at that depth.
             EXPECT_EQ(obj->in_obj, nullptr);
             EXPECT_EQ(bag->contains, nullptr);
         }},
        {"SpellSlotZero", "Vnum 3020\nVal 20 0 0 0 0\nSpell 0 'bless'\nEnd\n", "Fread_obj: bad iValue 0.",
         [](OBJ_DATA*, OBJ_DATA* obj) { EXPECT_EQ(obj->value[0], 20); }},
        {"SpellSlotFive", "Vnum 3020\nSpell 5 'bless'\nEnd\n", "Fread_obj: bad iValue 5.", nullptr},
        {"UnknownSpell", "Vnum 3020\nVal 20 0 0 0 0\nSpell 1 'no such spell'\nEnd\n", "Fread_obj: unknown skill.",
         [](OBJ_DATA*, OBJ_DATA* obj) { EXPECT_EQ(obj->value[1], 0); }},
        {"UnknownKey", "Vnum 3013\nFoo 1 2 3\nTime 4\nEnd\n", "Fread_obj: [Foo] no match.",
         [](OBJ_DATA*, OBJ_DATA* obj) { EXPECT_EQ(obj->timer, 4); }},
        {"ConditionAboveItsTop", "Vnum 3013\nCondition 500\nEnd\n", nullptr,
         [](OBJ_DATA*, OBJ_DATA* obj) { EXPECT_EQ(obj->condition, 110); }},
        {"WearLocationOutsideTheBody", "Vnum 3013\nWear 99\nEnd\n", nullptr,
         [](OBJ_DATA*, OBJ_DATA* obj) {
             // A place outside the body means not worn; the object itself is kept and still
             // carried.
             EXPECT_EQ(obj->wear_loc, WEAR_NONE);
             EXPECT_NE(obj->carried_by, nullptr);
         }},
        // A number the counter has not reached yet is a copy's or a forgery's.
        {"SequenceNotGivenYet", "Vnum 3013\nSeq 18446744073709551000\nEnd\n", "has invalid seq",
         [](OBJ_DATA*, OBJ_DATA* obj) {
             // The refused number is replaced with a new one. This object was the last to be
             // numbered, so its number equals the counter's current value.
             EXPECT_EQ(obj->sequence, ObjectSequencerService::instance().current());
         }},
        {"SequenceGivenBefore", "Vnum 3013\nSeq 7\nEnd\n", nullptr,
         [](OBJ_DATA*, OBJ_DATA* obj) { EXPECT_EQ(obj->sequence, 7u); }},
        {"NoSequence", "Vnum 3013\nEnd\n", nullptr,
         [](OBJ_DATA*, OBJ_DATA* obj) {
             EXPECT_EQ(obj->sequence, ObjectSequencerService::instance().current());
         }},
        {"CommentsAndCaseOfKeys", "vnum 3013\n* a note\nTIME 9\nend\n", nullptr,
         [](OBJ_DATA*, OBJ_DATA* obj) { EXPECT_EQ(obj->timer, 9); }},
        {"EndOfFileEndsTheRecord", "Vnum 3013\nTime 2", nullptr,
         [](OBJ_DATA*, OBJ_DATA* obj) { EXPECT_EQ(obj->timer, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each case, because the objects of earlier cases stay with their readers
        // and would confuse the search below.
        CHAR_DATA* reader = world.add_player("Reader", "Читатель||я|ю|я|ем|е", SEX_MALE, 10, world.square);
        LogCapture log;
        // The bag in front leaves a container open at depth 0, so a record whose nesting is
        // misjudged would land inside it and be seen.
        read("#O\nVnum 3012\nEnd\n\n#O\n" + c.record, reader);
        if (c.logged) {
            EXPECT_EQ(count(log.text(), c.logged), 1) << log.text();
        }
        OBJ_DATA* bag = nullptr;
        OBJ_DATA* obj = nullptr;
        // The conditional chooses which of the two pointers is assigned: bag for the bag's
        // prototype, obj for anything else.
        for (OBJ_DATA* o = reader->carrying; o; o = o->next_content)
            (o->prototype == world.bag_proto ? bag : obj) = o;
        ASSERT_NE(bag, nullptr);
        // Falls back to the bag's contents when nothing else is carried, so the cases work
        // wherever the reader put the object.
        if (!obj && bag->contains)
            obj = bag->contains;
        ASSERT_NE(obj, nullptr);
        if (c.check)
            c.check(bag, obj);
    }
}

TEST_F(ObjectRecordTest, ARunOfMissingPrototypesIsReportedOnce)
{
    // Counted before reading, so that records thrown away half read can be shown to leave no
    // object behind.
    const int live = int(object_pool().live_count());
    LogCapture log;
    // The first record has a name, an affect and an extra description, which must be read past
    // although there is no object to hold them. The vnums run 9999, 9999, 9998, 9998: a message is
    // due when the number changes, hence two and not four.
    read("#O\nVnum 9999\nName x~\nAffect 2 40 10 18 2 0 'bless'\nExDe a~ b~\nNest 0\nEnd\n\n"
         "#O\nVnum 9999\nEnd\n\n#O\nVnum 9998\nEnd\n\n#O\nVnum 9998\nNest 1\nEnd\n\n#O\nVnum 3013\nNest 1\nEnd\n\n",
         world.ivan);
    EXPECT_EQ(count(log.text(), "Fread_obj: bad vnum 9999."), 1);
    EXPECT_EQ(count(log.text(), "Fread_obj: bad vnum 9998."), 1);
    // The torch's container was never made: it goes to its owner.
    EXPECT_EQ(list_of(world.ivan->carrying).size(), 1u);
    // Five records were read and one object is left, the torch.
    EXPECT_EQ(int(object_pool().live_count()), live + 1);
}

TEST_F(ObjectRecordTest, OldFilesCountRenumberedVnumsAsMissing)
{
    LogCapture log;
    // The record is the same in both reads, and so is the prototype; just the version differs, 53
    // against 54.
    read("#O\nVnum 950\nEnd\n\n", world.ivan, nullptr, 53);
    EXPECT_EQ(world.ivan->carrying, nullptr);
    EXPECT_EQ(count(log.text(), "Fread_obj: bad vnum 950."), 1);
    read("#O\nVnum 950\nEnd\n\n", world.ivan, nullptr, 54);
    ASSERT_NE(world.ivan->carrying, nullptr);
    EXPECT_EQ(world.ivan->carrying->prototype, old_proto);
}

TEST_F(ObjectRecordTest, ObjectsTheOwnerMayNotHaveWaitInRoomThree)
{
    // Here kept tells whether the torch stays with Ivan or goes to room 3, and owner_text is what
    // its owner field must hold afterwards.
    struct Case {
        const char* name;
        std::function<void(ObjectRecordTest&)> setup;
        const char* owner_text;
        bool kept;
    };
    // The two rows for a prototype marked as not saved or deleted expect the torch to be labelled
    // "char:Ivan", so that the room shows whose it was; the other rows leave the owner empty. The
    // last row repeats ForMobilesOnly with an immortal and the torch stays.
    const Case cases[] = {
        {"PrototypeNotSaved", [](ObjectRecordTest& t) { t.world.torch_proto->extra_flags |= ITEM_NOTSAVE; },
         "char:Ivan", false},
        {"PrototypeDeleted", [](ObjectRecordTest& t) { t.world.torch_proto->extra_flags |= ITEM_DELETED; },
         "char:Ivan", false},
        {"BoundToAnotherArea",
         [](ObjectRecordTest& t) {
             // The flag alone is not enough, as the next row shows with the torch's area
             // unchanged; moving the prototype to the forest is what makes the binding fail.
             t.world.torch_proto->extra_flags |= ITEM_STAY_AREA;
             t.world.torch_proto->area = t.world.forest;
         },
         "", false},
        {"BoundToTheLoginArea", [](ObjectRecordTest& t) { t.world.torch_proto->extra_flags |= ITEM_STAY_AREA; }, "",
         true},
        {"CannotBeTaken", [](ObjectRecordTest& t) { t.world.torch_proto->wear_flags = ITEM_HOLD; }, "", false},
        {"ForMobilesOnly", [](ObjectRecordTest& t) { t.world.torch_proto->extra_flags |= ITEM_NPC_ONLY; }, "", false},
        {"ForMobilesHeldByAnImmortal",
         [](ObjectRecordTest& t) {
             t.world.torch_proto->extra_flags |= ITEM_NPC_ONLY;
             t.world.ivan->level = t.world.ivan->trust = MAX_LEVEL;
         },
         "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setups change the shared prototype, so its flags are put back after each case;
        // otherwise one row's refusal would hide the next one's.
        const int64_t flags = world.torch_proto->extra_flags;
        const int64_t wear = world.torch_proto->wear_flags;
        c.setup(*this);
        read("#O\nVnum 3013\nEnd\n\n", world.ivan);
        OBJ_DATA* torch = c.kept ? world.ivan->carrying : lost_room->contents;
        ASSERT_NE(torch, nullptr);
        // The other place must be empty, so the torch is neither kept twice nor left in both
        // lists.
        EXPECT_EQ(c.kept ? lost_room->contents : world.ivan->carrying, nullptr);
        EXPECT_STREQ(torch->owner, c.owner_text);
        destroy_object(torch);
        world.torch_proto->extra_flags = flags;
        world.torch_proto->wear_flags = wear;
        world.torch_proto->area = world.city;
        world.ivan->level = 10;
        world.ivan->trust = 0;
    }
}

TEST_F(ObjectRecordTest, WithoutRoomThreeSuchObjectsAreDestroyed)
{
    // With the room deleted, the reader's search for vnum 3 finds nothing. The pointer must not be
    // used after this.
    delete lost_room;
    world.torch_proto->extra_flags |= ITEM_NOTSAVE;
    const size_t before = list_of(object_list).size();
    LogCapture log;
    read("#O\nVnum 3013\nEnd\n\n", world.ivan);
    EXPECT_EQ(world.ivan->carrying, nullptr);
    // The global list has its old length again, so the object was destroyed and not left lying
    // without a place.
    EXPECT_EQ(list_of(object_list).size(), before);
    EXPECT_EQ(count(log.text(), "Fread_obj: no room 3 for object 3013; destroyed."), 1);
}

TEST_F(ObjectRecordTest, ContainerFilesFillTheirContainer)
{
    OBJ_DATA* chest = world.add_object(world.bag_proto, world.square);
    // The chest is passed as the container and is not in the text. Records without a Nest line go
    // straight into it, while the torch at Nest 1 goes into the bag read just before.
    read("#O\nVnum 3012\nEnd\n\n#O\nVnum 3013\nNest 1\nEnd\n\n#O\nVnum 3020\nEnd\n\n", nullptr, chest);
    std::vector<OBJ_DATA*> inside = list_of(chest->contains);
    ASSERT_EQ(inside.size(), 2u);
    // Objects read later go to the head, so the potion, last in the text, comes first.
    EXPECT_EQ(inside[0]->prototype, potion_proto);
    EXPECT_EQ(inside[1]->prototype, world.bag_proto);
    ASSERT_NE(inside[1]->contains, nullptr);
    EXPECT_EQ(inside[1]->contains->prototype, world.torch_proto);

    // Neither owner nor container: the object does not stay.
    const size_t before = list_of(object_list).size();
    read("#O\nVnum 3013\nEnd\n\n", nullptr);
    EXPECT_EQ(list_of(object_list).size(), before);
}

TEST_F(ObjectRecordTest, ReadObjectsFollowTheirPrototype)
{
    // These three settings are changed on the prototype before reading, so whatever shows up on
    // the blade without being in the record must come from there.
    blade_proto->value[4] = WEAPON_FLAMING;
    blade_proto->extra_flags = ITEM_NOLOCATE;
    blade_proto->weapon_percent = 20;
    // Glow (A) and nodrop (H) are the blade's own; a timer mark (V) goes;
    // nosac (e) and nolocate are the prototype's to give.
    OBJ_DATA* blade = read_one("#O\nVnum 3023\nLev 10\nExtra AHVe\nWeaF 8191\nWt 0\nVal 7 1 2 3 12\nEnd\n\n");
    ASSERT_NE(blade, nullptr);
    // The mask limits the comparison to the five flags in question. Letters A to Z stand for bits
    // 0 to 25 and a for bit 26, so e is bit 30, which is 0x40000000.
    EXPECT_EQ(blade->extra_flags & (ITEM_GLOW | ITEM_NODROP | ITEM_HADTIMER | ITEM_NOLOCATE | 0x40000000),
              ITEM_GLOW | ITEM_NODROP | ITEM_NOLOCATE);
    EXPECT_EQ(blade->wear_flags, ITEM_TAKE);
    // The record's "Wt 0" is ignored, like its WeaF line above; both come from the prototype.
    EXPECT_EQ(blade->weight, blade_proto->weight);
    EXPECT_EQ(blade->value[0], 3);
    // The recorded 1 is dropped and the value worked out again from level 10, with the prototype's
    // 20 percent on top. The product comes before the division, so that integer rounding happens
    // once.
    EXPECT_EQ(blade->value[1], object_power_by_level(10, false) * 120 / 100);
    // The record's 12 has two bits set. Just the sharp one survives, and flaming is added from the
    // prototype.
    EXPECT_EQ(blade->value[4], WEAPON_SHARP | WEAPON_FLAMING);
}

TEST_F(ObjectRecordTest, ScriptVariablesAndInitEventsTravelWithTheObject)
{
    OBJ_DATA* torch = world.give_object(world.torch_proto, world.ivan);
    torch->vars.SetWithExpiry("counter", 1700000000, ScriptValue(5));
    // The tilde would end the string in the file and the line break would split the entry, so the
    // expected text has a dash and a space instead.
    torch->vars.SetWithExpiry("note", 0, ScriptValue("две~строки\r\nвторая"));
    // An expiry of -1 keeps a variable out of the file: the text has two entries, and two
    // variables come back on Petr's torch.
    torch->vars.SetWithExpiry("forever", -1, ScriptValue(1LL));
    number_all(world.ivan->carrying);
    const std::string text = written(world.ivan, world.ivan->carrying);
    EXPECT_NE(text.find("#VARS\ncounter 1700000000 INT 5\nnote 0 STRING две-строки вторая~\n#ENDVARS\nEnd\n"),
              std::string::npos)
        << text;

    // Attached after writing, so that the count below comes from reading the torch.
    world.torch_proto->events = NEW_RECORD Event(1);
    // Static, so that the callback can reach it without capturing anything, and set to zero here
    // because it keeps its value if the test is run again.
    static int inits;
    inits = 0;
    world.torch_proto->events->AddEventCallback("INIT", 100, "", [](const Vector<ScriptValue>&) {
        ++inits;
        return ScriptValue(0);
    });
    CHAR_DATA* petr = world.add_player("Petr", "Пётр||а|у|а|ом|е", SEX_MALE, 10, world.square);
    read(text, petr);
    EXPECT_EQ(inits, 1);
    ASSERT_NE(petr->carrying, nullptr);
    EXPECT_EQ(petr->carrying->vars.vars.size(), 2u);
    EXPECT_EQ(written(petr, petr->carrying), text);
}

// ---------------------------------------------------------------------------
// Older files

TEST_F(ObjectRecordTest, OlderFilesAreBroughtUpToDate)
{
    struct Case {
        const char* name;
        int version;
        std::string record;
        std::function<void(OBJ_DATA*)> check;
    };
    const int enchant_weapon = obj_sn("enchant weapon");
    // If the spell were not found, the affect lines below would name an unknown skill and the
    // enchantment cases would test nothing.
    ASSERT_GT(enchant_weapon, 0);
    // An old enchantment is four affects: a marker without an apply, hitroll (18) at 5, damage
    // (19) at 3 and one carrying a flag. The checks below index them in this order.
    const std::string enchant =
        "Affect          2  -1  10    0   0 0 'enchant weapon'\n"
        "Affect          2  -1  10   18   5 0 'enchant weapon'\n"
        "Affect          2  -1  10   19   3 0 'enchant weapon'\n"
        "Affect          2  -1  10 2004   0 a 'enchant weapon'\n";
    // Cases on either side of a version limit come in pairs: 27 and 28 for charges, 47 and 48 for
    // the times obtained.
    const Case cases[] = {
        {"WandChargesLeaveTheValues", 27, "Vnum 3021\nVal 10 5 3 0 0\n",
         [](OBJ_DATA* o) {
             // The third value of "10 5 3 0 0" becomes the charge count and its slot is cleared;
             // for a portal it is the first value.
             EXPECT_EQ(o->charges, 3);
             EXPECT_EQ(o->value[2], 0);
         }},
        {"PortalChargesLeaveTheValues", 27, "Vnum 3025\nVal 2 0 0 0 0\n",
         [](OBJ_DATA* o) {
             EXPECT_EQ(o->charges, 2);
             EXPECT_EQ(o->value[0], 0);
         }},
        {"CurrentWandKeepsItsValues", 28, "Vnum 3021\nVal 10 5 3 0 0\n",
         [](OBJ_DATA* o) { EXPECT_EQ(o->value[2], 3); }},
        {"EnchantedWeaponDamageFollowsItsHitroll", 37, "Vnum 3023\nEnchanted\nExtra a\n" + enchant,
         [](OBJ_DATA* o) {
             ASSERT_EQ(o->affected.size(), 4u);
             EXPECT_EQ(o->affected[1].modifier, 5);
             // The recorded 3 is not kept: damage is two fifths of the hitroll, and 5 * 2 / 5 is
             // 2.
             EXPECT_EQ(o->affected[2].modifier, 2);
         }},
        {"EnchantmentRescaledToTheLevel", 34, "Vnum 3023\nLev 20\nEnchanted\nExtra a\n" + enchant,
         [](OBJ_DATA* o) {
             // The largest plus of a level-20 weapon (5) on both, then the
             // damage part of it at two fifths.
             ASSERT_EQ(o->affected.size(), 4u);
             EXPECT_EQ(o->affected[1].modifier, 5);
             EXPECT_EQ(o->affected[2].modifier, 2);
             // The prototype costs 0 in this test, so the result is the enchantment's part alone:
             // 5 * 500.
             EXPECT_EQ(o->cost, 2500);
         }},
        {"VorpalEdgeOfAnOwnerWithoutThePower", 34,
         "Vnum 3023\nVal 3 0 0 1 16\nAffect          2  -1  10 2005   0 E 'make vorpal'\n",
         [](OBJ_DATA* o) {
             // The flag and the affect must go together; either one left behind would be half a
             // vorpal edge.
             EXPECT_EQ(o->value[4] & WEAPON_VORPAL, 0);
             EXPECT_EQ(o->affected.find(obj_sn("make vorpal")), -1);
         }},
        {"VorpalEdgeOfACurrentFile", 54,
         "Vnum 3023\nVal 3 0 0 1 16\nAffect          2  -1  10 2005   0 E 'make vorpal'\n",
         [](OBJ_DATA* o) { EXPECT_NE(o->value[4] & WEAPON_VORPAL, 0); }},
        {"ObtainedTimesForgotten", 47, "Vnum 3013\nLI 5\nLT 1700000000\n",
         [](OBJ_DATA* o) {
             EXPECT_EQ(o->owner_id, 0u);
             // Forgotten means 1 here and not 0, while the id does go back to 0.
             EXPECT_EQ(o->first_owned, 1);
         }},
        {"ObtainedTimesKept", 48, "Vnum 3013\nLI 5\nLT 1700000000\n",
         [](OBJ_DATA* o) {
             EXPECT_EQ(o->owner_id, 5u);
             EXPECT_EQ(o->first_owned, 1700000000);
         }},
    };
    blade_proto->cost = 0;
    // An old enchanted object counts from its prototype's level.
    blade_proto->level = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_DATA* obj = read_one("#O\n" + c.record + "End\n\n", c.version);
        ASSERT_NE(obj, nullptr);
        c.check(obj);
        destroy_object(obj);
    }
}

// ---------------------------------------------------------------------------
// Costs, compensation and copies

TEST_F(ObjectRecordTest, EnchantedCostFollowsTheEnchantment)
{
    // An enchantment counts on the type its spell is for, so both numbers are needed to mix them
    // in the cases.
    const int enchant_weapon = obj_sn("enchant weapon");
    const int enchant_armor = obj_sn("enchant armor");
    struct Case {
        const char* name;
        OBJ_INDEX_DATA* proto;
        bool enchanted;
        int skill;
        int modifier;
        int cost;
    };
    blade_proto->cost = 1000;
    armour_proto->cost = 700;
    // The cost is the prototype's plus 500 for each plus: 1000 + 3 * 500 is 2500 and 700 + 2 * 500
    // is 1700. A negative enchantment gives 0, not 500. Armour under the weapon spell gets its
    // prototype's 700, and an object that is not enchanted keeps the 42 it had.
    const Case cases[] = {
        {"Weapon", blade_proto, true, enchant_weapon, 3, 2500},
        {"WeaponWithANegativeEnchantment", blade_proto, true, enchant_weapon, -1, 0},
        {"Armour", armour_proto, true, enchant_armor, 2, 1700},
        {"ArmourWithTheWeaponSpell", armour_proto, true, enchant_weapon, 2, 700},
        {"NotEnchanted", blade_proto, false, enchant_weapon, 3, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_DATA* obj = make(c.proto);
        // A cost that no formula gives, so an untouched object can be told from one set back to
        // its prototype's cost.
        obj->cost = 42;
        if (c.enchanted)
            obj->extra_flags |= ITEM_ENCHANTED;
        // The marker with no apply comes first, as in the files, so the cost has to be found from
        // the hitroll affect behind it.
        obj->affected.push(make_affect(c.skill, AFFECT_FROM_SPELL, -1, 10, APPLY_NONE, 0));
        obj->affected.push(make_affect(c.skill, AFFECT_FROM_SPELL, -1, 10, APPLY_HITROLL, c.modifier));
        update_enchanted_cost(obj);
        EXPECT_EQ(obj->cost, c.cost);
        destroy_object(obj);
    }
}

// The list of vnums is a global server option, so it must be emptied afterwards or tests that
// follow would pay for torches and blades too.
class CompensationTest : public ObjectRecordTest {
protected:
    CompensationTest() { server_options.compensate_vnums = {3013, 3023}; }
    ~CompensationTest() override { server_options.compensate_vnums.clear(); }
};

TEST_F(CompensationTest, PaidChangesArePaidBackInQuestPoints)
{
    struct Case {
        const char* name;
        OBJ_INDEX_DATA* proto;
        int64_t extra;
        int weapon_flags;
        const char* text;
        int cost;
    };
    blade_proto->level = 20;
    // Prices add up before the discount: red_pk pays a fifth, 1500 / 5 = 300, and pk pays half,
    // 250 / 2 = 125. Glow is not a paid change, so it costs nothing and expects no log text.
    const Case cases[] = {
        {"Nouncurse", world.torch_proto, ITEM_NOUNCURSE, 0, " nouncurse", 1500},
        {"NoremoveAndNodrop", world.torch_proto, ITEM_NOREMOVE | ITEM_NODROP, 0, " noremove nodrop", 200},
        {"Burnproof", world.torch_proto, ITEM_BURNPROOF, 0, " burnproof", 250},
        {"AntiAlignmentAdded", world.torch_proto, ITEM_ANTIEVIL, 0, " togganti", 500},
        {"SharpenedWeapon", blade_proto, 0, WEAPON_SHARP, " sharp", 100},
        {"RedPkPaysAFifth", world.torch_proto, ITEM_NOUNCURSE | ITEM_RED_PK, 0, " nouncurse red_pk", 300},
        {"PkPaysHalf", world.torch_proto, ITEM_BURNPROOF | ITEM_PK, 0, " burnproof pk", 125},
        {"NothingPaid", world.torch_proto, ITEM_GLOW, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_DATA* obj = world.give_object(c.proto, world.ivan);
        obj->extra_flags |= c.extra;
        obj->value[4] |= c.weapon_flags;
        // Starting from 10 rather than 0 shows that the payment is added to what the player has.
        world.ivan->pcdata->quest_points = 10;
        LogCapture log;
        BlackItemUnknown(obj);
        EXPECT_EQ(world.ivan->pcdata->quest_points, 10 + c.cost);
        if (c.text) {
            // The text of a case begins with a space of its own, so two spaces follow the colon in
            // the line searched for.
            EXPECT_NE(log.text().find("BlackItemCompensate: " + std::to_string(c.proto->vnum) + " [Ivan]: " + c.text +
                                      " Cost: " + std::to_string(c.cost) + " QP"),
                      std::string::npos)
                << log.text();
        }
        destroy_object(obj);
    }
}

TEST_F(CompensationTest, OnlyListedObjectsCarriedByPlayersArePaid)
{
    // The potion's vnum is not in the list, so the same flag that is worth 1500 on a torch earns
    // nothing.
    OBJ_DATA* unlisted = world.give_object(potion_proto, world.ivan);
    unlisted->extra_flags |= ITEM_NOUNCURSE;
    OBJ_DATA* on_floor = world.add_object(world.torch_proto, world.square);
    on_floor->extra_flags |= ITEM_NOUNCURSE;
    LogCapture log;
    BlackItemUnknown(unlisted);
    BlackItemUnknown(on_floor);
    EXPECT_EQ(world.ivan->pcdata->quest_points, 0);
    // With no carrier there is nobody to pay, but the listed torch on the floor is still logged
    // with its price.
    EXPECT_NE(log.text().find("BlackItemUnknown: 3013:  nouncurse Cost: 1500 QP"), std::string::npos) << log.text();

    // A listed object read from the file is paid for as it arrives.
    read("#O\nVnum 3012\nEnd\n\n#O\nVnum 3013\nNest 1\nExtra Z\nEnd\n\n", world.ivan);
    // The torch arrives inside a bag and is still paid for, so being nested does not matter.
    EXPECT_EQ(world.ivan->pcdata->quest_points, 1500);
}

// Every immortal of trust 106 or more hears of a copy, except those who
// keep the secure channel.
TEST_F(ObjectRecordTest, CopiesOfCarriedObjectsAreReported)
{
    // Trusts 106 and 105 lie on either side of the limit. The third listener has trust enough, so
    // its silence can come only from the secure channel.
    WiznetListener high(0, 106, world.square);
    WiznetListener low(0, 105, world.square);
    WiznetListener secure(WIZ_SECURE, 110, world.square);
    OBJ_DATA* held = world.give_object(world.torch_proto, world.ivan);
    held->sequence = 500;
    OBJ_DATA* plain = world.give_object(world.torch_proto, world.ivan);
    // Number 1 counts as no number, as in the files, where it is not written; the second torch
    // with a 1 on the floor is therefore no copy.
    plain->sequence = 1;
    OBJ_DATA* copy = world.add_object(world.torch_proto, world.square);
    copy->sequence = 500;
    world.add_object(world.torch_proto, world.square)->sequence = 1;
    // A neighbouring number with no partner, to show that the numbers must be equal.
    world.add_object(world.torch_proto, world.square)->sequence = 501;

    check_object_copies(world.ivan->carrying, world.ivan);

    // The exact text shows that one copy was reported, the pair with number 500, and nothing for
    // the other torches.
    EXPECT_EQ(high.take(), "У Иван обнаружился ксерокс факел!\r\n");
    EXPECT_EQ(low.take(), "");
    EXPECT_EQ(secure.take(), "");
    (void)copy;
}

} // namespace
