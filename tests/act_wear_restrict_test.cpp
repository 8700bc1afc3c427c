// Who may use an object: the restriction word against a character, the
// marks the smith leaves for player killers, and what a character can no
// longer wear when it enters the game.
#include "act_wear.h"

#include "blacksmith.h"
#include "login.h"
#include "mem.h"
#include "objects.h"
#include "save.h"
#include "skills.h"
#include "stats.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Who stands before the object. The default is a plain player: no PK, no
// earlier class, no superclass, a medium human warrior, lawful, neutral.
struct RestrictProfile {
    // Picks the branch in dress(): pet and undead count just for a mobile, while pk_status,
    // earlier_classes, superclass, char_class and ethos count just for a player. The other fields
    // reach both.
    bool mobile = false;
    bool pet = false;
    bool undead = false;
    int pk_status = 0;
    int earlier_classes = 0;
    int level = 10;
    int64_t superclass = 0; // an ACT_ mark
    // Compared by its text. A player with "human" takes the fixture's human race; another name is
    // written over the wolf's race, which the player then takes. A mobile gets the renamed wolf
    // race in either case, so one left at the default has a race named "human".
    const char* race = "human";
    int size = 2;
    int char_class = CLASS_WARRIOR; // a player's current class
    int64_t act = 0;                // added to the act word (a mobile's class)
    int ethos = 1;
    int alignment = 0;
};

// The same character and object are asked twice, silently and then with tell, and both answers
// must equal allowed. The text is compared whole, line end included, so an extra message fails the
// row too.
struct RestrictCase {
    const char* name;
    RestrictProfile who;
    int64_t word;
    bool body_part;
    bool allowed;
    const char* text; // told with tell; "" for none
};

// Ivan is the same character in all player rows, so dress() rewrites his class marks and the other
// profile fields instead of relying on what an earlier row left. A mobile row adds a new wolf.
class CheckRestrictedTest : public ::testing::Test {
protected:
    // The character of the profile: Ivan, or a wolf in the square.
    CHAR_DATA* dress(const RestrictProfile& p)
    {
        CHAR_DATA* ch = p.mobile ? w.add_mobile(w.wolf_proto, w.square) : w.ivan;
        // Ivan's output is attached once, by the ivan_connection member. A new wolf needs its own,
        // or the refusals told to mobiles could not be read back.
        if (p.mobile)
            out.attach(ch);
        if (p.mobile) {
            ch->act |= p.act | (p.pet ? ACT_PET : 0);
            ch->undead = p.undead ? &undead_ : nullptr;
            std::string race = p.race;
            set_text(w.wolf_race->name, race);
            ch->race = w.wolf_race;
        } else {
            // The act word mixes class and superclass marks with other settings. The marks are
            // cleared before the row adds its own; otherwise ACT_KNIGHT from a knight row would
            // still be set when a later plain row expects no superclass.
            const int64_t marks = ACT_KNIGHT | ACT_WIZARD | ACT_NINJA | ACT_NECROMANCER | ACT_PALADIN | ACT_DRUID |
                                  ACT_LYCANTHROPE | ACT_CLERIC | ACT_MAGE | ACT_THIEF | ACT_WARRIOR;
            ch->act = (ch->act & ~marks) | p.act | p.superclass;
            ch->pcdata->pk_status = p.pk_status;
            ch->pcdata->more_classes.clear();
            // The number of earlier classes decides between newbie, mlt and hero. That each is a
            // mage is what lets a current warrior pass RESTRICT_MAGE in the row about earlier
            // classes.
            for (int i = 0; i < p.earlier_classes; ++i)
                ch->pcdata->more_classes.push_back(CLASS_MAGE);
            ch->pcdata->char_class = p.char_class;
            ch->pcdata->ethos = p.ethos;
            if (std::string(p.race) == "human") {
                ch->race = w.human;
            } else {
                set_text(w.wolf_race->name, p.race);
                ch->race = w.wolf_race;
            }
        }
        ch->level = p.level;
        ch->size = p.size;
        ch->alignment = p.alignment;
        return ch;
    }

    // The order of these members matters: ivan_connection is initialized from out and w, so both
    // must come before it. Destruction runs the other way, so undead_ is gone before the world
    // that holds the wolves.
    TinyWorld w;
    OutputCapture out;
    DESCRIPTOR_DATA* ivan_connection = out.attach(w.ivan);
    UNDEAD_DATA undead_;
};

// A group of bits restricts when some of them are set but not all. One refusal ends the check and
// speaks alone, so a row aimed at a later group leaves the earlier ones empty or satisfied:
// RESTRICT_MAGE | RESTRICT_MLT is given to a character who fits the mlt part.
TEST_F(CheckRestrictedTest, ProfilesAgainstRestrictionWords)
{
    RestrictProfile pet;
    pet.mobile = true;
    pet.pet = true;
    RestrictProfile servant;
    servant.mobile = true;
    servant.undead = true;
    RestrictProfile mob;
    mob.mobile = true;
    mob.race = "wolf";
    // Starts from a fresh default profile at each call and returns it by value, so a row can be
    // built in place and name just what differs from the plain player.
    auto profile = [](auto change) {
        RestrictProfile p;
        change(p);
        return p;
    };
    const RestrictProfile plain;
    const RestrictProfile knight = profile([](RestrictProfile& p) { p.superclass = ACT_KNIGHT; });
    const RestrictProfile wizard = profile([](RestrictProfile& p) {
        p.superclass = ACT_WIZARD;
        p.char_class = CLASS_MAGE;
    });

    // The size bit is RESTRICT_SIZE_TINY shifted left by the size: the plain player of size 2 is
    // refused with a shift of 1, and size 5 passes with a shift of 5. Alignment changes at 350 and
    // -350: 350 is good, 349 and -349 are neutral, -350 is evil.
    const RestrictCase cases[] = {
        {"nothing set restricts nothing", plain, 0, false, true, ""},
        {"a group with every bit set is as if empty", plain, RESTRICT_KIND, false, true, ""},
        {"every bit of every group", plain, RESTRICT_KIND | RESTRICT_PK_STATUS | RESTRICT_RACE | RESTRICT_ALIGNMENT,
         false, true, ""},
        {"all skips every group", plain, RESTRICT_ALL | RESTRICT_NPC | RESTRICT_ELF | RESTRICT_EVIL, false, true, ""},
        {"a player needs pc", plain, RESTRICT_NPC, false, false, "Этот объект не могут использовать игроки.\r\n"},
        {"pc lets a player by", plain, RESTRICT_PC | RESTRICT_PET, false, true, ""},
        {"a mobile needs npc, silently", mob, RESTRICT_PC, false, false, ""},
        {"npc lets a plain mobile by", mob, RESTRICT_NPC, false, true, ""},
        {"a pet needs pet beside npc", pet, RESTRICT_NPC, false, false, ""},
        {"a pet with npc and pet", pet, RESTRICT_NPC | RESTRICT_PET, false, true, ""},
        {"a servant needs undead beside npc", servant, RESTRICT_NPC | RESTRICT_PET, false, false, ""},
        {"a servant with npc and undead", servant, RESTRICT_NPC | RESTRICT_UNDEAD, false, true, ""},
        {"PK status 0 needs nopk", plain, RESTRICT_YPK, false, false,
         "Этот объект не могут использовать игроки с твоим ПК уровнем.\r\n"},
        {"PK status 1 needs nothing", profile([](RestrictProfile& p) { p.pk_status = 1; }), RESTRICT_RPK, false, true,
         ""},
        {"PK status 2 with ypk", profile([](RestrictProfile& p) { p.pk_status = 2; }), RESTRICT_YPK, false, true, ""},
        {"PK status 3 needs rpk", profile([](RestrictProfile& p) { p.pk_status = 3; }), RESTRICT_YPK, false, false,
         "Этот объект не могут использовать игроки с твоим ПК уровнем.\r\n"},
        {"mobiles have no PK status", mob, RESTRICT_YPK, false, true, ""},
        {"no earlier class is a newbie", plain, RESTRICT_MLT, false, false,
         "Этот объект не могут использовать новички.\r\n"},
        {"one earlier class needs mlt", profile([](RestrictProfile& p) { p.earlier_classes = 1; }), RESTRICT_NEWBIE,
         false, false, "Этот объект не могут использовать млт.\r\n"},
        {"three earlier classes above level 100 are heroes", profile([](RestrictProfile& p) {
             p.earlier_classes = 3;
             // The lowest level that makes a hero: with three earlier classes 101 is refused by an
             // mlt word, while the next row passes at 100.
             p.level = 101;
         }),
         RESTRICT_MLT, false, false, "Этот объект не могут использовать герои.\r\n"},
        {"three earlier classes at level 100 are still mlt", profile([](RestrictProfile& p) {
             p.earlier_classes = 3;
             p.level = 100;
         }),
         RESTRICT_MLT, false, true, ""},
        {"a superclass needs sc", knight, RESTRICT_NOSC, false, false,
         "Этот объект не могут использовать персонажи, получившие суперкласс.\r\n"},
        {"no superclass needs nosc", plain, RESTRICT_SC, false, false,
         "Этот объект не могут использовать персонажи без суперкласса.\r\n"},
        {"another race", plain, RESTRICT_ELF, false, false, "Твоя раса не может использовать этот объект.\r\n"},
        {"its race among others", plain, RESTRICT_ELF | RESTRICT_HUMAN, false, true, ""},
        {"a race matched by name", profile([](RestrictProfile& p) { p.race = "half-griffon"; }), RESTRICT_HALF_GRIFFON,
         false, true, ""},
        {"a race off the list never passes", mob, RESTRICT_RACE & ~RESTRICT_LIZARD, false, false,
         "Твоя раса не может использовать этот объект.\r\n"},
        {"another size", plain, RESTRICT_SIZE_TINY << 1, false, false, "Не твой размер.\r\n"},
        {"its size", profile([](RestrictProfile& p) { p.size = 5; }), RESTRICT_SIZE_TINY << 5, false, true, ""},
        {"a body part ignores race and size", plain, RESTRICT_ELF | (RESTRICT_SIZE_TINY << 4), true, true, ""},
        {"a body part still needs the class", plain, RESTRICT_ELF | RESTRICT_MAGE, true, false,
         "Твой класс не может использовать этот объект.\r\n"},
        {"its class", plain, RESTRICT_WARRIOR | RESTRICT_THIEF, false, true, ""},
        {"an earlier class counts", profile([](RestrictProfile& p) { p.earlier_classes = 1; }),
         RESTRICT_MAGE | RESTRICT_MLT, false, true, ""},
        {"a player's colour setting is no class", profile([](RestrictProfile& p) {
             // The word lets warriors by, yet this is a mage with a setting in its act word. The
             // refusal shows that a player's class comes from char_class and not from bits of act.
             p.char_class = CLASS_MAGE;
             p.act = PLR_COLOUR;
         }),
         RESTRICT_WARRIOR, false, false, "Твой класс не может использовать этот объект.\r\n"},
        {"a mobile's class is its act bit", profile([](RestrictProfile& p) {
             p.mobile = true;
             // A mobile's class is read from act, so this bit decides: the wolf passes a thief's
             // word here and fails a cleric's in the next row.
             p.act = ACT_THIEF;
         }),
         RESTRICT_THIEF, false, true, ""},
        {"a mobile of another class", profile([](RestrictProfile& p) {
             p.mobile = true;
             p.act = ACT_THIEF;
         }),
         RESTRICT_CLERIC, false, false, "Твой класс не может использовать этот объект.\r\n"},
        {"a superclass object for a player without one", plain, RESTRICT_KNIGHT, false, false,
         "Этот объект не могут использовать персонажи без суперкласса.\r\n"},
        {"another superclass", knight, RESTRICT_WIZARD, false, false,
         "Твой суперкласс не может использовать этот объект.\r\n"},
        {"its superclass", knight, RESTRICT_KNIGHT | RESTRICT_NINJA, false, true, ""},
        {"superclass marks and bits in different orders", wizard, RESTRICT_WIZARD, false, true, ""},
        {"all seven superclasses restrict nothing", plain, RESTRICT_SUPERCLASS, false, true, ""},
        {"mobiles have no superclass", mob, RESTRICT_KNIGHT, false, true, ""},
        {"another ethos", plain, RESTRICT_CHAOTIC, false, false,
         "Этот объект не могут использовать персонажи твоего этоса.\r\n"},
        {"no ethos never passes", profile([](RestrictProfile& p) { p.ethos = 0; }),
         RESTRICT_LAWFUL | RESTRICT_ETHOS_NEUTRAL, false, false,
         "Этот объект не могут использовать персонажи твоего этоса.\r\n"},
        {"350 is good", profile([](RestrictProfile& p) { p.alignment = 350; }), RESTRICT_GOOD, false, true, ""},
        {"349 is neutral", profile([](RestrictProfile& p) { p.alignment = 349; }), RESTRICT_GOOD, false, false,
         "Этот объект не могут использовать персонажи твоего характера.\r\n"},
        {"-350 is evil", profile([](RestrictProfile& p) { p.alignment = -350; }), RESTRICT_EVIL | RESTRICT_GOOD, false,
         true, ""},
        {"-349 is neutral", profile([](RestrictProfile& p) { p.alignment = -349; }), RESTRICT_NEUTRAL, false, true, ""},
        {"the first refusal speaks", plain, RESTRICT_NPC | RESTRICT_EVIL, false, false,
         "Этот объект не могут использовать игроки.\r\n"},
    };

    // One prototype serves the whole table. The restriction word lives in it, so a word set after
    // the object was made still reaches the object.
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3030, ITEM_ARMOR, "ring", "кольц|о|а|у|о|ом|е");
    for (const RestrictCase& c : cases) {
        CHAR_DATA* ch = dress(c.who);
        OBJ_DATA* obj = w.give_object(proto, ch);
        proto->wear_restrictions = c.word;
        obj->extra_flags = c.body_part ? ITEM_VIS_DEATH : 0;

        // Output is taken after each of the two calls, so a message from the silent one cannot
        // pass for the answer of the other. EXPECT instead of ASSERT lets a failed row reach its
        // cleanup and the rows after it.
        EXPECT_EQ(obj->check_restricted(ch, false), c.allowed) << c.name;
        EXPECT_EQ(out.take(ch), "") << c.name << ": silent without tell";
        EXPECT_EQ(obj->check_restricted(ch, true), c.allowed) << c.name;
        EXPECT_EQ(out.take(ch), c.text) << c.name;
        destroy_object(obj);
        // The fixture's undead_ is destroyed before the world, so a wolf must not be left pointing
        // at it.
        ch->undead = nullptr;
    }
}

TEST_F(CheckRestrictedTest, NoCharacterIsLoggedAndRefused)
{
    // The object is a real one, so the missing character is the single cause of the refusal. Tell
    // is true although there is nobody to tell: the check has to stop before it uses the null
    // pointer.
    OBJ_DATA* obj = w.give_object(w.torch_proto, w.ivan);
    LogCapture log;
    EXPECT_FALSE(obj->check_restricted(nullptr, true));
    EXPECT_TRUE(has_bug(log.text(), "OBJ_DATA::check_restricted: ch == NULL!"));
}

// ---------------------------------------------------------------------------

enum class PkCarrier { NONE, PLAYER, PET, OWNERLESS_PET, MOBILE, CHARMED };

struct PkUseCase {
    const char* name;
    int64_t flags;
    PkCarrier carrier;
    // Written to Ivan even when he has no part in the row. Those rows use 0, a status that would
    // refuse a marked object, so passing shows that his status was not asked.
    int pk_status; // of the player, the pet's owner or the charmer
    bool usable;
};

// The plain mark asks for status 2 or more and the red one for 3; with both set the red one wins,
// so status 2 fails. The status is that of the carrying player or, for a mobile with ACT_PET, of
// its master. With neither, the object is usable.
TEST(PkObjectUsable, TheCarrierOrThePetsOwnerDecides)
{
    TinyWorld w;
    const PkUseCase cases[] = {
        {"unmarked", 0, PkCarrier::PLAYER, 0, true},
        {"pk, status 0", ITEM_PK, PkCarrier::PLAYER, 0, false},
        {"pk, status 1", ITEM_PK, PkCarrier::PLAYER, 1, false},
        {"pk, status 2", ITEM_PK, PkCarrier::PLAYER, 2, true},
        {"pk, status 3", ITEM_PK, PkCarrier::PLAYER, 3, true},
        {"red pk, status 2", ITEM_RED_PK, PkCarrier::PLAYER, 2, false},
        {"red pk, status 3", ITEM_RED_PK, PkCarrier::PLAYER, 3, true},
        {"both marks follow red pk", ITEM_PK | ITEM_RED_PK, PkCarrier::PLAYER, 2, false},
        {"both marks, status 3", ITEM_PK | ITEM_RED_PK, PkCarrier::PLAYER, 3, true},
        {"on the floor", ITEM_RED_PK, PkCarrier::NONE, 0, true},
        {"a pet of an owner outside PK", ITEM_PK, PkCarrier::PET, 0, false},
        {"a pet of a PK owner", ITEM_PK, PkCarrier::PET, 2, true},
        {"a pet without owner", ITEM_RED_PK, PkCarrier::OWNERLESS_PET, 0, true},
        {"a mobile", ITEM_RED_PK, PkCarrier::MOBILE, 0, true},
        {"a charmed mobile is no pet", ITEM_RED_PK, PkCarrier::CHARMED, 0, true},
    };
    for (const PkUseCase& c : cases) {
        w.ivan->pcdata->pk_status = c.pk_status;
        CHAR_DATA* mobile = nullptr;
        if (c.carrier != PkCarrier::PLAYER && c.carrier != PkCarrier::NONE) {
            mobile = w.add_mobile(w.wolf_proto, w.square);
            // CHARMED differs from PET in this mark alone: both get Ivan as master, but without
            // ACT_PET his status 0 is not held against the wolf.
            if (c.carrier == PkCarrier::PET || c.carrier == PkCarrier::OWNERLESS_PET)
                mobile->act |= ACT_PET;
            if (c.carrier != PkCarrier::OWNERLESS_PET)
                mobile->master = w.ivan;
        }
        OBJ_DATA* obj = c.carrier == PkCarrier::NONE     ? w.add_object(w.torch_proto, w.square)
                        : c.carrier == PkCarrier::PLAYER ? w.give_object(w.torch_proto, w.ivan)
                                                       : w.give_object(w.torch_proto, mobile);
        obj->extra_flags = c.flags;
        EXPECT_EQ(pk_object_usable(obj), c.usable) << c.name;
        destroy_object(obj);
        // The wolf stays in the square after its row, so its tie to Ivan is cut here.
        if (mobile)
            mobile->master = nullptr;
    }
}

// ---------------------------------------------------------------------------

namespace fs = std::filesystem;

// Ivan enters the game wearing what he may no longer wear.
class WornAtLoginTest : public ::testing::Test {
protected:
    // Nothing stands in the way of wearing yet: the ring has no restriction, and the club can be
    // held by a strong Ivan. Each test raises the obstacle itself.
    WornAtLoginTest() : players_(scratch_directory() / "player")
    {
        fs::create_directories(players_);
        replace_string(d_.host, "host.example.org");
        replace_string(d_.ip, "10.1.2.3");
        d_.character = w.ivan;
        w.ivan->pcdata->login.name = "Ivan";
        w.ivan->pcdata->char_class = CLASS_WARRIOR;
        w.ivan->saved_room = w.square;
        heavy_ = w.add_obj_proto(w.city, 3031, ITEM_WEAPON, "club", "дубин|а|ы|е|у|ой|е");
        heavy_->wear_flags = ITEM_TAKE | ITEM_WIELD;
        heavy_->weight = 200;
        ring_ = w.add_obj_proto(w.city, 3032, ITEM_ARMOR, "ring", "кольц|о|а|у|о|ом|е");
        ring_->wear_flags = ITEM_TAKE | ITEM_WEAR_FINGER;
    }
    // The connection lets go of Ivan before the members are destroyed, and the reloaded characters
    // are given to the pool. fs::remove just returns false when there is no such file, so a test
    // that did not produce it ends normally.
    ~WornAtLoginTest() override
    {
        d_.character = nullptr;
        for (CHAR_DATA* ch : fresh_)
            char_pool().discard(ch);
        fs::remove_all(players_);
        fs::remove(scratch_directory() / "ipsec" / "Ivan.ips");
    }

    // Does not call recalc(): during play that call is what takes the weapon away, and the login
    // test needs the weakness to stay unnoticed until note_connect().
    void set_strength(int value)
    {
        w.ivan->perm_stat[STAT_STR] = value;
        w.ivan->mod_stat[STAT_STR] = 0;
    }

    // Ivan as the next login reads him from his file.
    CHAR_DATA* reloaded()
    {
        // A separate character, so reading the file leaves the Ivan in play alone. It goes on
        // fresh_ before the load is checked, so the destructor discards it even when loading
        // fails.
        CHAR_DATA* ch = create_player_char("Ivan", nullptr);
        fresh_.push_back(ch);
        EXPECT_EQ(load_char_obj(ch, LOAD_QUIET, "../player/", false), 3);
        return ch;
    }

    // Finds the first object of that prototype, worn or not, because worn objects are on the same
    // list; wear_loc tells them apart. Null when there is none.
    static OBJ_DATA* carried(CHAR_DATA* ch, int vnum)
    {
        for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
            if (obj->prototype && obj->prototype->vnum == vnum)
                return obj;
        return nullptr;
    }

    SavingScope saving_{true};
    TinyWorld w;
    fs::path players_;
    DESCRIPTOR_DATA d_;
    OutputCapture out;
    OBJ_INDEX_DATA* heavy_;
    OBJ_INDEX_DATA* ring_;
    std::vector<CHAR_DATA*> fresh_;
};

// Writes and reads the file twice, first with the club wielded and then after the login. Without
// the first reading, WEAR_NONE at the end could simply mean that wear locations are not saved.
TEST_F(WornAtLoginTest, WhatCanNoLongerBeWornGoesToTheInventoryAndIsSaved)
{
    set_strength(25);
    w.ivan->recalc();
    OBJ_DATA* club = w.give_object(heavy_, w.ivan);
    equip_char(club, WEAR_WIELD);
    OBJ_DATA* ring = w.give_object(ring_, w.ivan);
    equip_char(ring, WEAR_FINGER_L);
    ASSERT_EQ(club->wear_loc, WEAR_WIELD);
    ASSERT_EQ(ring->wear_loc, WEAR_FINGER_L);
    ASSERT_TRUE(w.ivan->save());
    ASSERT_EQ(carried(reloaded(), 3031)->wear_loc, WEAR_WIELD) << "the file has it wielded";

    // Since then Ivan grew weak and the ring became a mage's.
    set_strength(3);
    // Ivan is a warrior, so this word refuses him, and through the prototype it reaches the ring
    // he already wears.
    ring_->wear_restrictions = RESTRICT_MAGE;
    out.attach(w.ivan);
    ASSERT_TRUE(w.ivan->pcdata->login.note_connect(&d_, false));

    EXPECT_EQ(club->carried_by, w.ivan);
    EXPECT_EQ(club->wear_loc, WEAR_NONE);
    EXPECT_EQ(ring->carried_by, w.ivan);
    EXPECT_EQ(ring->wear_loc, WEAR_NONE);
    // The login has to move the club to the inventory and not drop it as play does. Without a room
    // the loop has nothing to visit.
    for (OBJ_DATA* obj = w.ivan->in_room ? w.ivan->in_room->contents : nullptr; obj; obj = obj->next_content)
        EXPECT_NE(obj->prototype, heavy_) << "nothing lies on the floor";
    const std::string told = out.take(w.ivan);
    EXPECT_NE(told.find("Тебе не хватает силы удержать дубину."), std::string::npos) << told;

    ASSERT_TRUE(w.ivan->save());
    CHAR_DATA* back = reloaded();
    for (int vnum : {3031, 3032}) {
        OBJ_DATA* obj = carried(back, vnum);
        ASSERT_NE(obj, nullptr) << vnum;
        EXPECT_EQ(obj->wear_loc, WEAR_NONE) << vnum;
    }
}

// The same check during play still drops what the hands cannot hold.
TEST_F(WornAtLoginTest, DuringPlayTheTooHeavyWeaponLeavesTheHands)
{
    set_strength(25);
    w.ivan->recalc();
    OBJ_DATA* club = w.give_object(heavy_, w.ivan);
    equip_char(club, WEAR_WIELD);
    ASSERT_EQ(club->wear_loc, WEAR_WIELD);
    set_strength(3);
    // The same weakness as in the login test, but noticed by recalc() during play: the club is
    // then not carried at all, where the login leaves it in the inventory.
    w.ivan->recalc();
    EXPECT_NE(club->carried_by, w.ivan);
}

} // namespace
