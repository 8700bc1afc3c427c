/*
 * Checks that the default path table has no empty slot, that setting the defaults also clears
 * mud_state, and that an overridden path gives way to them again.
 */
#include "paths.h"

#include "mudstate.h"

#include <gtest/gtest.h>

#include <string>

TEST(PathTable, DefaultsAndOverrides)
{
    // A nonzero state beforehand shows that set_default_paths itself brings it to 0.
    mud_state = 0x20;
    set_default_paths();
    EXPECT_EQ(mud_state, 0);
    EXPECT_STREQ(mud.path[PATH_PLAYER_DIR], "../player/");
    EXPECT_EQ(std::string(mud.path[PATH_DATA_DIR]) + mud.path[PATH_CLAN_FILE], "../data/clan.txt");
    EXPECT_STREQ(mud.path[PATH_SHUTDOWN_FILE], "shutdown.txt");
    EXPECT_STREQ(mud.path[PATH_TEMP_FILE], "../data/zurtmp");
    EXPECT_STREQ(mud.path[PATH_OBJECT_SEQ_FILE], "object_seq.dat");
    // Slot 0 is passed over: path_slot_for_key answers 0 for a key without a slot.
    for (int slot = 1; slot < PATH_SLOTS; ++slot)
        EXPECT_NE(mud.path[slot], nullptr) << slot;

    EXPECT_EQ(path_slot_for_key("dirplayer"), PATH_PLAYER_DIR);
    EXPECT_EQ(path_slot_for_key("FileShutdown"), PATH_SHUTDOWN_FILE);
    EXPECT_EQ(path_slot_for_key("FileAlchemy"), 0); // no key for it
    set_path(PATH_PLAYER_DIR, "../players/");
    set_path(PATH_PLAYER_DIR, "../heroes/");
    EXPECT_STREQ(mud.path[PATH_PLAYER_DIR], "../heroes/");
    set_default_paths();
    EXPECT_STREQ(mud.path[PATH_PLAYER_DIR], "../player/");
}
