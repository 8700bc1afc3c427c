// The song table from music.txt, the play command's queues and stops, and
// who hears the jukeboxes and the world music.
#include "music.h"

#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "mudstate.h"
#include "paths.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool music_holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string song_text(const std::string& group, const std::string& name, int lines)
{
    std::string out = group + "~\n" + name + "~\n";
    for (int i = 1; i <= lines; ++i)
        out += "line " + std::to_string(i) + "\n";
    return out + "~\n";
}

// Binary mode keeps the line ends as written. The temporary stream closes at the end of the
// statement, so load_music() can read the file straight after.
void write_music(const std::string& text) { std::ofstream(mud.path[PATH_MUSIC_FILE], std::ios::binary) << text; }

// Counts the entries in use from the front and stops at the first gap. The bound is tested first,
// so a full table is not read past its end.
int song_count()
{
    int n = 0;
    while (n < MAX_SONGS && song_table[n].present)
        ++n;
    return n;
}

class MusicTest : public testing::Test {
public:
    // The old mud_state is saved before the body clears a bit in it. Both players stand with comm
    // at 0, so a test that wants one of them not to hear must change that itself.
    MusicTest() : saved_state_(mud_state)
    {
        mud_state &= ~MUD_OUTPUTLOCK;
        // Road becomes song 0 with two lines and Rain song 1 with three. The tests put these
        // numbers straight into the queues.
        write_music(song_text("Bards", "Road", 2) + song_text("Elves", "Rain", 3) + "#\n");
        load_music();
        ivan = w.ivan;
        maria = w.maria;
        for (CHAR_DATA* ch : {ivan, maria}) {
            ch->position = POS_STANDING;
            ch->comm = 0; // the music channel on
            cap.attach_playing(ch);
        }
        box_proto = w.add_obj_proto(w.city, 3060, ITEM_JUKEBOX, "jukebox автомат", "автомат||а|у||ом|е");
        box = w.add_object(box_proto, w.square);
        // A -1 marks a free place. Songs wait in value[1] to value[4], with the current one in
        // value[1]; value[0] is not a song number, and at -1 the song at the head has yet to be
        // announced.
        for (int i = 0; i < 5; ++i)
            box->value[i] = -1;
    }
    // The song table is global. Loading again once the file is gone empties it, so the songs of
    // one test do not reach the next.
    ~MusicTest() override
    {
        remove(mud.path[PATH_MUSIC_FILE]);
        load_music();
        mud_state = saved_state_;
    }

    // Runs the command as Ivan and returns only what it told him, since older output is thrown
    // away first. do_play takes a writable buffer, hence the copy of the argument.
    std::string play(const std::string& argument)
    {
        cap.take(ivan);
        std::string text = argument;
        do_play(ivan, text.data());
        return cap.take(ivan);
    }

    TinyWorld w;
    // Declared after w, so it is destroyed first, while the characters attached to it still exist.
    OutputCapture cap;
    CHAR_DATA* ivan;
    CHAR_DATA* maria;
    OBJ_INDEX_DATA* box_proto;
    OBJ_DATA* box;

private:
    int saved_state_;
};

TEST_F(MusicTest, FileLimits)
{
    struct Case {
        const char* name;
        std::string text;
        int songs;
        int lines_of_first;
        // A null pointer means that the row makes no claim about the log.
        const char* log;
    } cases[] = {
        {"two songs", song_text("A", "One", 3) + song_text("B", "Two", 1), 2, 3, nullptr},
        {"101 lines are cut at 100", song_text("A", "Long", 101) + song_text("B", "Next", 1), 2, 100,
         "Too many lines in a song -- limit is  100."},
        {"# ends the file", song_text("A", "One", 1) + "#\n" + song_text("B", "Two", 1), 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_music(c.text);
        LogCapture log;
        load_music();
        EXPECT_EQ(c.songs, song_count());
        EXPECT_EQ(size_t(c.lines_of_first), song_table[0].lines.size());
        if (c.log) {
            EXPECT_TRUE(has_bug(log.text(), c.log)) << log.text();
            // The rest of the long song is skipped, the next one read whole.
            EXPECT_EQ("Next", song_table[1].name);
            ASSERT_EQ(1u, song_table[1].lines.size());
            EXPECT_EQ("line 1", song_table[1].lines[0]);
        }
    }

    std::string many;
    // Forty-one songs of one line each, one more than the table takes. The last is dropped and the
    // count stays at 40.
    for (int i = 0; i < 41; ++i)
        many += song_text("G", "S" + std::to_string(i), 1);
    write_music(many);
    load_music();
    EXPECT_EQ(40, song_count());

    // A missing file must still empty the table: the 40 songs loaded just before are gone
    // afterwards.
    remove(mud.path[PATH_MUSIC_FILE]);
    LogCapture log;
    load_music();
    EXPECT_EQ(0, song_count());
    EXPECT_TRUE(has_bug(log.text(), "Couldn't open music file, no songs available.")) << log.text();
}

TEST_F(MusicTest, JukeboxQueueHoldsFourAndPlaysLineByLine)
{
    EXPECT_EQ("Что послушать?\r\n", play(""));
    EXPECT_EQ("Эта композиция не доступна.\r\n", play("Storm"));
    EXPECT_EQ("Мелодия не играет.\r\n", play("stop"));
    // Queues songs 0, 1, 0, 1 and fills all four places. "rain" in small letters shows that case
    // does not matter when a song is looked up.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ("Зазвучала мелодия.\r\n", play(i % 2 ? "rain" : "Road"));
    EXPECT_EQ("Музыкальный автомат уже воспроизводит композицию.\r\n", play("road"));
    // Not begun yet: nothing to stop.
    EXPECT_EQ("Мелодия не играет.\r\n", play("stop"));

    // Drops what Maria has heard so far, so the checks below see only what each update sends.
    cap.take(maria);
    // The first update only announces the song. Its first line comes with the second update.
    song_update();
    EXPECT_TRUE(music_holds(cap.take(maria), "донеслись первые звуки Bards, Road."));
    song_update();
    EXPECT_TRUE(music_holds(cap.take(maria), "доносится: 'line 1'"));
    EXPECT_EQ("Мелодия затихает.\r\n", play("stop"));
    song_update(); // the stopped song leaves the queue
    // The queue 0, 1, 0, 1 has moved up to 1, 0, 1 with a free last place. The update that removes
    // the stopped song doesn't announce the next; that takes one more.
    EXPECT_EQ(1, box->value[1]);
    EXPECT_EQ(-1, box->value[4]);
    song_update();
    EXPECT_TRUE(music_holds(cap.take(maria), "первые звуки Elves, Rain."));
}

TEST_F(MusicTest, WorldQueueHoldsTen)
{
    // "loud" sends the song to the global queue rather than the jukebox, which is why it takes
    // more than the four the box can hold.
    for (int i = 0; i < MAX_GLOBAL_SONGS; ++i)
        EXPECT_EQ("Зазвучала мелодия.\r\n", play("loud road"));
    EXPECT_EQ("Музыкальный автомат уже воспроизводит композицию.\r\n", play("loud road"));
    // As with the jukebox, a song that is queued but not yet announced can't be stopped. One
    // update makes the difference.
    EXPECT_EQ("Музыка не играет.\r\n", play("stop loud"));
    song_update();
    EXPECT_EQ("Музыка смолкает.\r\n", play("stop loud"));
}

TEST_F(MusicTest, SongNumbersOutsideTheTableAreDropped)
{
    // Song numbers run from 0 to 39, so -5, 40 and 1000 are all outside, with 40 the first one too
    // high. One update must drop the three, bring song 1 to the head and announce it.
    box->value[0] = -1;
    box->value[1] = -5;
    box->value[2] = 40;
    box->value[3] = 1000;
    box->value[4] = 1;
    // The world queue has its head at index 0, while the jukebox's is at value[1]. Here 1000 is
    // dropped and song 0 moves up.
    global_song_queue[0] = 1000;
    global_song_queue[1] = 0;
    cap.take(maria);
    song_update();
    const std::string heard = cap.take(maria);
    EXPECT_TRUE(music_holds(heard, "первые звуки Elves, Rain.")) << heard;
    EXPECT_TRUE(music_holds(heard, "Зазвучала музыка: Bards, Road")) << heard;
    EXPECT_EQ(1, box->value[1]);
    EXPECT_EQ(0, global_song_queue[0]);
}

TEST_F(MusicTest, SleepersHearTheWorldButNotTheJukebox)
{
    maria->position = POS_SLEEPING;
    play("road");
    play("loud rain");
    CHAR_DATA* deaf = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 10, w.market);
    // The bit must keep the world music from him. The jukebox would not reach him anyway, as he is
    // in another room.
    deaf->comm |= COMM_NOMUSIC;
    cap.attach_playing(deaf);
    cap.take(maria);
    // One update announces both songs: Road from the box and Rain to the world. Maria, asleep
    // beside the box, gets only the second.
    song_update();
    const std::string heard = cap.take(maria);
    EXPECT_TRUE(music_holds(heard, "Зазвучала музыка: Elves, Rain")) << heard;
    EXPECT_FALSE(music_holds(heard, "первые звуки")) << heard;
    EXPECT_EQ("", cap.take(deaf));
    EXPECT_TRUE(music_holds(cap.take(ivan), "первые звуки Bards, Road."));
}

TEST_F(MusicTest, CarriedJukeboxPlaysToItsCarriersRoom)
{
    // The box goes into a bag that Maria carries, so the update has to climb from box to bag to
    // carrier to find the room.
    OBJ_DATA* bag = w.give_object(w.bag_proto, maria);
    // The box lies in the square, so it must leave the room before it can go into a container.
    box->detach_from_room();
    box->into_container(bag);
    // Song 0 is put into the queue by hand, without the play command.
    box->value[1] = 0;
    CHAR_DATA* far = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 10, w.market);
    // His music channel is on, so his silence can only come from being in another room.
    far->comm = 0;
    cap.attach_playing(far);
    cap.take(ivan);
    song_update();
    EXPECT_TRUE(music_holds(cap.take(ivan), "первые звуки Bards, Road."));
    EXPECT_EQ("", cap.take(far));
}

TEST_F(MusicTest, NoJukeboxAndListing)
{
    // The market has no jukebox. The command is called directly because play() acts for Ivan, who
    // stands beside one.
    CHAR_DATA* buyer = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 10, w.market);
    cap.attach(buyer);
    std::string text = "road";
    do_play(buyer, text.data());
    EXPECT_EQ("Ты не видишь тут ничего, что могло бы воспроизвести звук.\r\n", cap.take(buyer));

    const std::string list = play("list");
    EXPECT_TRUE(music_holds(list, "Автомат может воспроизвести следующие композиции:\r\n")) << list;
    EXPECT_TRUE(music_holds(list, "Road                                Rain                                \r\n")) << list;
    // The filter is a beginning of the group's name in any case: "el" finds Elves and leaves out
    // Bards.
    const std::string artists = play("list artist el");
    EXPECT_TRUE(music_holds(artists, "Elves                - Rain")) << artists;
    EXPECT_FALSE(music_holds(artists, "Bards")) << artists;
}

} // namespace
