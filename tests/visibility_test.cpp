// What characters see: other characters, objects and rooms; darkness,
// privacy and the fog of the magic cloud.
#include <gtest/gtest.h>

#include <string>

#include "mem.h"
#include "mudstate.h"
#include "service_standins.h"
#include "skills.h"
#include "support/log_capture.h"
#include "support/tiny_world.h"
#include "visibility.h"
#include "weather.h"

namespace {

// Puts two players, Ivan as the viewer and Maria as the target, into a small built world and asks
// the visibility functions yes-or-no questions about them. The forest and the city each borrow a
// climate owned by the fixture, so a test sets day or night by writing to the sky of one area.
// Tests change flags, levels and affects directly on the records, ask again, and put back what the
// next check must not inherit. Every test gets a fresh fixture and world; the global state the
// tests touch is reset in the destructor.
class VisibilityTest : public ::testing::Test {
protected:
    VisibilityTest()
    {
        w.forest->climate = &forest_sky;
        w.city->climate = &city_sky;
        viewer = w.ivan;
        target = w.maria;
    }
    ~VisibilityTest() override
    {
        // Members die in reverse order of declaration, so both skies are gone before the world is
        // torn down. The areas must let go of them here or they would point at dead climates.
        w.forest->climate = nullptr;
        w.city->climate = nullptr;
        // These two are globals that outlive the fixture; left set, they would change the answers
        // in whichever test runs next.
        mud_state &= ~MUD_RACE_HIDING;
        mansion_area = nullptr;
    }

    CHAR_DATA* wolf(ROOM_INDEX_DATA* room) { return w.add_mobile(w.wolf_proto, room); }

    TinyWorld w;
    CLIMATE_DATA forest_sky;
    CLIMATE_DATA city_sky;
    CHAR_DATA* viewer;
    CHAR_DATA* target;
};

TEST_F(VisibilityTest, RoomDarkness)
{
    struct Case {
        const char* what;
        ROOM_INDEX_DATA* room;
        int64_t flags;
        int light;
        int sun;
        bool dark;
    };
    // The rows fix the order of precedence. A light in the room or ROOM_LIGHT outweighs ROOM_DARK,
    // ROOM_DARK outweighs daylight, and the sun is asked last. Night alone darkens the glade but
    // neither the square nor the temple, and sunrise and sunset still count as light.
    const Case cases[] = {
        {"forest by day", w.glade, 0, 0, SUN_LIGHT, false},
        {"forest at sunrise", w.glade, 0, 0, SUN_RISE, false},
        {"forest at sunset", w.glade, 0, 0, SUN_SET, false},
        {"forest at night", w.glade, 0, 0, SUN_DARK, true},
        {"forest at night, one light", w.glade, 0, 1, SUN_DARK, false},
        {"dark room, one light", w.glade, ROOM_DARK, 1, SUN_LIGHT, false},
        {"dark room lit for good", w.glade, ROOM_DARK | ROOM_LIGHT, 0, SUN_DARK, false},
        {"dark room by day", w.glade, ROOM_DARK, 0, SUN_LIGHT, true},
        {"dark city street", w.square, ROOM_DARK, 0, SUN_LIGHT, true},
        {"city at night", w.square, 0, 0, SUN_DARK, false},
        {"temple at night", w.temple, 0, 0, SUN_DARK, false},
    };
    for (const Case& c : cases) {
        c.room->room_flags = c.flags;
        c.room->light = c.light;
        // Both skies get the same sun, so a row holds whichever area its room belongs to.
        forest_sky.sunlight = city_sky.sunlight = c.sun;
        EXPECT_EQ(room_is_dark(c.room), c.dark) << c.what;
        c.room->room_flags = 0;
        c.room->light = 0;
    }

    // Capturing starts after the table, so the text can only come from the null room, which is
    // reported and answered as dark.
    LogCapture log;
    EXPECT_TRUE(room_is_dark(nullptr));
    EXPECT_NE(log.text().find("room_is_dark: pRoomIndex"), std::string::npos);
}

TEST_F(VisibilityTest, OutdoorsByNight)
{
    viewer->put_in_room(w.glade, false);
    CHAR_DATA* beast = wolf(w.glade);
    forest_sky.sunlight = SUN_SET;
    EXPECT_TRUE(can_see_char(viewer, beast));
    forest_sky.sunlight = SUN_DARK;
    EXPECT_FALSE(can_see_char(viewer, beast));
    // Plain assignment replaces the whole set of affects, so dark vision and infrared are each
    // proved to work alone.
    viewer->affected_by = AFF_DARK_VISION;
    EXPECT_TRUE(can_see_char(viewer, beast));
    viewer->affected_by = AFF_INFRARED;
    EXPECT_TRUE(can_see_char(viewer, beast));
    viewer->affected_by = 0;
    // A light carried into the glade (the room counts it) is enough.
    w.glade->light = 1;
    EXPECT_TRUE(can_see_char(viewer, beast));
    // No carried object stands behind this count, so it is taken back by hand.
    w.glade->light = 0;
}

TEST_F(VisibilityTest, SeeingCharactersRuleByRule)
{
    struct Case {
        const char* what;
        uint64_t viewer_affects;
        uint64_t target_affects;
        bool holylight;
        int target_wizinvis;
        const char* visible_list;
        bool seen;
    };
    // Read together, the rows rank the rules. The visible list wins even for a blind viewer facing
    // invisibility 105; wizard invisibility comes next and beats holylight; holylight beats
    // blindness and masquerade. Masquerade is not pierced by detecting invisible or hidden things,
    // while plain invisibility and hiding each yield to their own detection.
    const Case cases[] = {
        {"plain", 0, 0, false, 0, "", true},
        {"blind", AFF_BLIND, 0, false, 0, "", false},
        {"holylight beats blindness", AFF_BLIND, 0, true, 0, "", true},
        {"wizard invisible", 0, 0, true, 102, "", false},
        {"visible list beats wizard invisibility", AFF_BLIND, 0, false, 105, "Petr Ivan", true},
        {"visible list wants the whole name", 0, 0, false, 105, "Iva", false},
        {"invisible", 0, AFF_INVISIBLE, false, 0, "", false},
        {"invisible, detected", AFF_DETECT_INVIS, AFF_INVISIBLE, false, 0, "", true},
        {"masquerade", AFF_DETECT_INVIS | AFF_DETECT_HIDDEN, AFF_MASQUERADE, false, 0, "", false},
        {"masquerade, holylight", 0, AFF_MASQUERADE, true, 0, "", true},
        {"hiding", 0, AFF_HIDE, false, 0, "", false},
        {"hiding, detected", AFF_DETECT_HIDDEN, AFF_HIDE, false, 0, "", true},
    };
    for (const Case& c : cases) {
        viewer->affected_by = c.viewer_affects;
        target->affected_by = c.target_affects;
        // Only the holylight bit changes; the rest of the player's settings stay as they were.
        viewer->pcdata->config = c.holylight ? (viewer->pcdata->config | CONFIG_HOLYLIGHT)
                                             : (viewer->pcdata->config & ~CONFIG_HOLYLIGHT);
        target->pcdata->invis_level = c.target_wizinvis;
        // The old string is released before its pointer is overwritten, and each row gives the
        // field a copy of its own.
        release_string(target->pcdata->visible_list);
        target->pcdata->visible_list = dup_string(c.visible_list);
        EXPECT_EQ(can_see_char(viewer, target), c.seen) << c.what;
    }
}

TEST_F(VisibilityTest, WizardInvisibilityAndIncognito)
{
    target->pcdata->invis_level = 105;
    EXPECT_FALSE(can_see_wizinvis(viewer, target));
    // Equality is enough: level 105 sees through invisibility 105, where level 10 did not.
    viewer->level = 105;
    EXPECT_TRUE(can_see_wizinvis(viewer, target));
    EXPECT_TRUE(can_see_char(viewer, target));
    viewer->level = 10;

    // Incognito hides only from outside the room.
    target->pcdata->invis_level = 0;
    target->pcdata->incog_level = 105;
    EXPECT_TRUE(can_see_char(viewer, target));
    viewer->put_in_room(w.market, false);
    EXPECT_FALSE(can_see_char(viewer, target));
    EXPECT_FALSE(can_see_wizinvis(viewer, target));
    // Trust stands in for level when it is set: the viewer is still level 10, yet trust 105 meets
    // the incognito level of 105 from another room.
    viewer->trust = 105;
    EXPECT_TRUE(can_see_char(viewer, target));

    // Mobiles are never wizard invisible.
    EXPECT_TRUE(can_see_wizinvis(viewer, wolf(w.thicket)));

    // A mobile sees through mortal levels of it, and is not kept out by
    // incognito; the allowed names see through any level.
    CHAR_DATA* watcher = wolf(w.market);
    target->pcdata->incog_level = 0;
    struct Case {
        int wizinvis;
        // For a mobile the limit lies between 101, still seen, and 102, not seen.
        bool mobile_sees;
    } const levels[] = {{50, true}, {101, true}, {102, false}};
    for (const Case& c : levels) {
        target->pcdata->invis_level = c.wizinvis;
        EXPECT_EQ(can_see_wizinvis(watcher, target), c.mobile_sees) << c.wizinvis;
    }
    // The wolf stands in the market, away from the target, so the same incognito level that
    // stopped the viewer there would show if it applied to mobiles.
    target->pcdata->incog_level = 105;
    target->pcdata->invis_level = 0;
    EXPECT_TRUE(can_see_wizinvis(watcher, target));
    // Trust and incognito are cleared so that only the name in the list can let a level 10 viewer
    // past level 105.
    viewer->trust = 0;
    target->pcdata->incog_level = 0;
    target->pcdata->invis_level = 105;
    release_string(target->pcdata->visible_list);
    target->pcdata->visible_list = dup_string("Petr Ivan");
    EXPECT_TRUE(can_see_wizinvis(viewer, target));
}

TEST_F(VisibilityTest, SelfAndNowhere)
{
    viewer->affected_by = AFF_BLIND;
    // Looking at oneself is settled before blindness is considered.
    EXPECT_TRUE(can_see_char(viewer, viewer));
    EXPECT_FALSE(can_see_char(viewer, nullptr));
    EXPECT_FALSE(can_see_char(nullptr, target));
    viewer->affected_by = 0;
    // A character in no room can neither be seen nor see, though nothing else about the two has
    // changed.
    target->remove_from_room(false);
    EXPECT_FALSE(can_see_char(viewer, target));
    EXPECT_FALSE(can_see_char(target, viewer));
}

TEST_F(VisibilityTest, ForesterEyeAndRacesThatHideWell)
{
    CHAR_DATA* beast = wolf(w.glade);
    viewer->put_in_room(w.glade, false);
    // All three kinds of concealment are set at once, and the viewer has no detection, so the
    // forester's eye alone must see through them.
    beast->affected_by = AFF_INVISIBLE | AFF_HIDE | AFF_MASQUERADE;
    viewer->affected_by = AFF_FORESTER_EYE;
    EXPECT_TRUE(can_see_char(viewer, beast));
    // Not while a race that hides well runs its command.
    mud_state |= MUD_RACE_HIDING;
    EXPECT_FALSE(can_see_char(viewer, beast));
    mud_state &= ~MUD_RACE_HIDING;
    // Not in the city.
    beast->put_in_room(w.square, false);
    viewer->put_in_room(w.square, false);
    EXPECT_FALSE(can_see_char(viewer, beast));
    // Not in the dark.
    beast->put_in_room(w.glade, false);
    viewer->put_in_room(w.glade, false);
    // The eye does not replace dark vision: in the same glade, night is enough to defeat it.
    forest_sky.sunlight = SUN_DARK;
    EXPECT_FALSE(can_see_char(viewer, beast));
    forest_sky.sunlight = SUN_LIGHT;

    // A hiding wolf of a race that hides well escapes detection by others.
    beast->affected_by = AFF_HIDE;
    viewer->affected_by = AFF_DETECT_HIDDEN;
    // The flag sits on the race, which all wolves share, so it affects the second wolf too and has
    // to be cleared at the end.
    w.wolf_race->flags |= RACE_SCOUT_BONUS;
    EXPECT_FALSE(can_see_char(viewer, beast));
    CHAR_DATA* other_wolf = wolf(w.glade);
    other_wolf->affected_by = AFF_DETECT_HIDDEN;
    EXPECT_TRUE(can_see_char(other_wolf, beast));
    // The same state bit works the other way here. Above it switched off the forester's eye; now
    // it switches off the race's protection, so ordinary detection finds the wolf again.
    mud_state |= MUD_RACE_HIDING;
    EXPECT_TRUE(can_see_char(viewer, beast));
    mud_state &= ~MUD_RACE_HIDING;
    w.wolf_race->flags &= ~RACE_SCOUT_BONUS;
    EXPECT_TRUE(can_see_char(viewer, beast));
}

TEST_F(VisibilityTest, SeeingObjects)
{
    OBJ_DATA* potion = w.give_object(w.bag_proto, viewer);
    // The type is changed on this object alone; the bag made next from the same prototype remains
    // an ordinary one.
    potion->item_type = ITEM_POTION;
    OBJ_DATA* bag = w.give_object(w.bag_proto, viewer);
    OBJ_DATA* torch = w.add_object(w.torch_proto, w.square); // lit: value[2] 24
    OBJ_DATA* far_bag = w.add_object(w.bag_proto, w.market);
    EXPECT_TRUE(can_see_obj(viewer, bag));
    EXPECT_TRUE(can_see_obj(viewer, far_bag)); // another room is not this room's darkness

    viewer->affected_by = AFF_BLIND;
    EXPECT_TRUE(can_see_obj(viewer, potion));
    potion->item_type = ITEM_PILL;
    EXPECT_TRUE(can_see_obj(viewer, potion));
    EXPECT_FALSE(can_see_obj(viewer, bag));
    // Being lit does not help against blindness; only potions and pills are still found by a blind
    // character.
    EXPECT_FALSE(can_see_obj(viewer, torch));
    viewer->pcdata->config |= CONFIG_HOLYLIGHT;
    EXPECT_TRUE(can_see_obj(viewer, bag));
    viewer->pcdata->config &= ~CONFIG_HOLYLIGHT;
    viewer->affected_by = 0;

    // In a dark room: lights, glowing objects and dark vision. The torch on
    // the floor would light the room; only the objects' own light counts here.
    w.square->room_flags |= ROOM_DARK;
    // The count is saved and restored because it has to agree again with the torch that still lies
    // on the floor.
    const int floor_light = w.square->light;
    w.square->light = 0;
    EXPECT_TRUE(can_see_obj(viewer, torch));
    EXPECT_FALSE(can_see_obj(viewer, bag));
    EXPECT_TRUE(can_see_obj(viewer, far_bag));
    bag->extra_flags |= ITEM_GLOW;
    EXPECT_TRUE(can_see_obj(viewer, bag));
    bag->extra_flags = 0;
    viewer->affected_by = AFF_DARK_VISION;
    EXPECT_TRUE(can_see_obj(viewer, bag));
    viewer->affected_by = 0;
    w.square->room_flags = 0;
    w.square->light = floor_light;

    // Invisible objects; a glow does not give them away, a light does.
    bag->extra_flags = ITEM_INVIS | ITEM_GLOW;
    EXPECT_FALSE(can_see_obj(viewer, bag));
    viewer->affected_by = AFF_DETECT_INVIS;
    EXPECT_TRUE(can_see_obj(viewer, bag));
    viewer->affected_by = 0;
    torch->extra_flags = ITEM_INVIS;
    EXPECT_TRUE(can_see_obj(viewer, torch));
    // With value[2] at 0 the torch no longer burns, and its invisibility takes effect.
    torch->value[2] = 0;
    EXPECT_FALSE(can_see_obj(viewer, torch));
    bag->extra_flags = 0;

    // Parts of a body only for their bearer; hidden things only for their owner.
    bag->extra_flags = ITEM_VIS_DEATH;
    EXPECT_TRUE(can_see_obj(viewer, bag));
    EXPECT_FALSE(can_see_obj(target, bag));
    // Carrying a hidden thing is not enough: the bag is in the viewer's hands, yet he sees it only
    // once its owner field names him.
    bag->extra_flags = ITEM_HIDDEN;
    EXPECT_FALSE(can_see_obj(viewer, bag));
    release_string(bag->owner);
    bag->owner = dup_string("ivan");
    EXPECT_TRUE(can_see_obj(viewer, bag));
    EXPECT_FALSE(can_see_obj(target, bag));
}

TEST_F(VisibilityTest, RoomsThatRefuse)
{
    // With no character given nobody can be refused, so the answer is yes, whereas a missing room
    // is always refused.
    EXPECT_TRUE(can_see_room(nullptr, w.altar));
    EXPECT_TRUE(can_see_room(viewer, w.altar));
    EXPECT_FALSE(can_see_room(viewer, nullptr));

    CHAR_DATA* beast = wolf(w.glade);
    struct Case {
        const char* what;
        int64_t flags;
        CHAR_DATA* who;
        int level;
        int trust;
        int incarnations;
        bool seen;
    };
    // Trust 0 means the level decides; otherwise trust does, so level 102 with trust 110 enters an
    // imp_only room. The limits are 110 for imp_only, 102 for gods_only and at most 5 for
    // newbies_only. A heroes_only room wants level 101 together with four incarnations, but an
    // immortal needs none.
    const Case cases[] = {
        {"imp_only, trust 109", ROOM_IMP_ONLY, viewer, 109, 0, 0, false},
        {"imp_only, trust 110", ROOM_IMP_ONLY, viewer, 102, 110, 0, true},
        {"gods_only, mortal", ROOM_GODS_ONLY, viewer, 101, 0, 4, false},
        {"gods_only, immortal", ROOM_GODS_ONLY, viewer, 102, 0, 0, true},
        {"heroes_only, three incarnations", ROOM_HEROES_ONLY, viewer, 101, 0, 3, false},
        {"heroes_only, four incarnations", ROOM_HEROES_ONLY, viewer, 101, 0, 4, true},
        {"heroes_only, not yet a hero", ROOM_HEROES_ONLY, viewer, 100, 0, 4, false},
        {"heroes_only, mobile", ROOM_HEROES_ONLY, beast, 101, 0, 0, false},
        {"heroes_only, immortal", ROOM_HEROES_ONLY, viewer, 105, 0, 0, true},
        {"newbies_only, level 5", ROOM_NEWBIES_ONLY, viewer, 5, 0, 0, true},
        {"newbies_only, level 6", ROOM_NEWBIES_ONLY, viewer, 6, 0, 0, false},
        {"pc_only, player", ROOM_PC_ONLY, viewer, 10, 0, 0, true},
        {"pc_only, mobile", ROOM_PC_ONLY, beast, 10, 0, 0, false},
    };
    for (const Case& c : cases) {
        w.temple->room_flags = c.flags;
        c.who->level = c.level;
        c.who->trust = c.trust;
        if (c.who->pcdata)
            c.who->pcdata->incarnations = c.incarnations;
        EXPECT_EQ(can_see_room(c.who, w.temple), c.seen) << c.what;
    }
    w.temple->room_flags = 0;
    viewer->level = 10;
    viewer->trust = 0;

    // The temple carries no flags of its own now, so this refusal of a level 10 viewer comes from
    // the area.
    w.city->flags |= AREA_GODSONLY;
    EXPECT_FALSE(can_see_room(viewer, w.temple));
    w.city->flags = 0;

    // Helpers may stay among newbies while calm.
    w.temple->room_flags = ROOM_NEWBIES_ONLY;
    // At level 10 the viewer is over the newbie limit of 5 and gets in only as a helper.
    viewer->comm |= COMM_HELPER;
    EXPECT_TRUE(can_see_room(viewer, w.temple));
    viewer->affected_by = AFF_CHARM; // counts as adrenaline
    EXPECT_FALSE(can_see_room(viewer, w.temple));
    viewer->affected_by = 0;
    w.temple->room_flags = 0;
}

TEST_F(VisibilityTest, ClanRoomsAndMansions)
{
    CLAN_DATA* clan = NEW_RECORD CLAN_DATA;
    w.temple->clan = clan;
    viewer->pcdata->clan = clan;
    EXPECT_TRUE(can_see_room(viewer, w.temple));
    EXPECT_FALSE(can_see_room(target, w.temple));
    EXPECT_TRUE(can_see_room(wolf(w.glade), w.temple));
    // Room and player both drop the pointer before the clan is deleted, so neither is left holding
    // a dead record when the world goes.
    w.temple->clan = nullptr;
    viewer->pcdata->clan = nullptr;
    delete clan;

    // Only mobiles of the homes' own area, pets and servants walk into homes.
    mansion_area = w.forest;
    CHAR_DATA* keeper = w.add_mobile(w.shopkeeper_proto, w.market);
    EXPECT_FALSE(can_see_room(keeper, w.glade));
    EXPECT_TRUE(can_see_room(keeper, w.square));
    EXPECT_TRUE(can_see_room(wolf(w.glade), w.thicket));
    EXPECT_TRUE(can_see_room(viewer, w.glade));
    keeper->act |= ACT_PET;
    EXPECT_TRUE(can_see_room(keeper, w.glade));
}

TEST_F(VisibilityTest, PrivateRooms)
{
    w.temple->room_flags = ROOM_SOLITARY;
    EXPECT_FALSE(room_is_private(w.temple));

    // A wizard-invisible immortal takes no room; a pet does.
    viewer->put_in_room(w.temple, false);
    viewer->level = 105;
    viewer->pcdata->invis_level = 102;
    // A solitary room is full with one counted occupant. Invisibility 102 leaves the immortal
    // uncounted, so the pet that follows is the one that fills it.
    EXPECT_FALSE(room_is_private(w.temple));
    CHAR_DATA* pet = wolf(w.temple);
    pet->act |= ACT_PET;
    EXPECT_TRUE(room_is_private(w.temple));
    // At 101 the viewer counts again. With the pet that makes two, which fills a private room;
    // once the pet leaves, one is not enough.
    viewer->pcdata->invis_level = 101;
    w.temple->room_flags = ROOM_PRIVATE;
    EXPECT_TRUE(room_is_private(w.temple));
    pet->remove_from_room(false);
    EXPECT_FALSE(room_is_private(w.temple));

    // Mobiles of prototype 8 take no room either.
    CHAR_DATA* uncounted = wolf(w.temple);
    // The number belongs to the shared prototype, so it is changed only for this check. As number
    // 8 the wolf leaves a count of one; back at 5000 it brings the count to two.
    w.wolf_proto->vnum = 8;
    EXPECT_FALSE(room_is_private(w.temple));
    w.wolf_proto->vnum = 5000;
    EXPECT_TRUE(room_is_private(w.temple));
    uncounted->remove_from_room(false);

    w.temple->room_flags = ROOM_IMP_ONLY;
    viewer->remove_from_room(false);
    // An imp_only room is private even when empty, unlike a solitary one.
    EXPECT_TRUE(room_is_private(w.temple));
    w.temple->room_flags = 0;

    LogCapture log;
    EXPECT_TRUE(room_is_private(nullptr));
    // A room numbered 0 is treated like a missing one and answered as private, which keeps callers
    // out.
    w.altar->vnum = 0;
    EXPECT_TRUE(room_is_private(w.altar));
    w.altar->vnum = 3054;
    EXPECT_NE(log.text().find("room_is_private: bad Room"), std::string::npos);
}

TEST_F(VisibilityTest, LookingThroughTheMagicCloud)
{
    AFFECT cloud;
    cloud.type = gsn_magic_cloud;
    cloud.duration = 10;
    CHAR_DATA* looker = viewer;
    looker->put_in_room(w.glade, false);
    target->put_in_room(w.glade, false);
    // 127 has all seven low bits set, the full detail seen without a cloud. The 33 expected below
    // is 32 + 1, so just two of those bits survive.
    EXPECT_EQ(look_detail_mask(looker, target), 127);
    target->affected.push_back(cloud);

    forest_sky.sunlight = SUN_LIGHT;
    forest_sky.sky = 1;
    EXPECT_EQ(look_detail_mask(looker, target), 33);
    EXPECT_EQ(look_detail_mask(target, target), 127);
    // Sky and sun must both be right for 33: a sky of 2 in full light gives 0, and so does a sky
    // of 1 at sunset.
    forest_sky.sky = 2;
    EXPECT_EQ(look_detail_mask(looker, target), 0);
    forest_sky.sky = 1;
    forest_sky.sunlight = SUN_SET;
    EXPECT_EQ(look_detail_mask(looker, target), 0);
    forest_sky.sunlight = SUN_LIGHT;

    // Faerie fire on the target, a sleeping target and a looker of level 102 each cancel the cloud
    // alone, so each is undone before the next is tried.
    target->affected_by = AFF_FAERIE_FIRE;
    EXPECT_EQ(look_detail_mask(looker, target), 127);
    target->affected_by = 0;
    target->position = POS_SLEEPING;
    EXPECT_EQ(look_detail_mask(looker, target), 127);
    target->position = POS_STANDING;
    looker->level = 102;
    EXPECT_EQ(look_detail_mask(looker, target), 127);
    looker->level = 10;

    // Indoors the cloud hides everything, whatever the sky.
    w.glade->room_flags = ROOM_INDOORS;
    EXPECT_EQ(look_detail_mask(looker, target), 0);
    w.glade->room_flags = 0;

    // The looker's own sky counts.
    looker->put_in_room(w.square, false);
    // The forest is still in full light with a sky of 1, so the 0 can come only from the city,
    // where the looker stands.
    city_sky.sunlight = SUN_DARK;
    EXPECT_EQ(look_detail_mask(looker, target), 0);
    // A looker in no room has no sky to ask, and gets the same 33 as under a good one.
    looker->remove_from_room(false);
    EXPECT_EQ(look_detail_mask(looker, target), 33);
}

} // namespace
