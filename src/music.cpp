// Jukeboxes and the world's music.
#include "music.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "act.h"
#include "arguments.h"
#include "comm.h"
#include "db.h"
#include "grammar.h"
#include "handlers.h"
#include "mem.h"
#include "paths.h"
#include "profiler.h"
#include "strutil.h"
#include "util.h"
#include "visibility.h"

// Loads a table of songs and plays them one line per step, both to the whole world and from single
// jukeboxes. load_music fills the table from a text file; do_play looks a title up there and puts
// its index into the world queue or into the jukebox's own values. song_update then advances the
// world song and each valid jukebox by one step, and a finished or stopped song makes its queue
// move up. Both kinds of player share the same states: a line counter that starts at
// SONG_NOT_BEGUN, and -1 for a free place in the queue.
SONG_DATA song_table[MAX_SONGS];
int global_song_line = SONG_NOT_BEGUN;
// Free places need an explicit -1, because 0 is the first song of the table. If MAX_GLOBAL_SONGS
// grows, this list must grow too, or the added places start as song 0.
int global_song_queue[MAX_GLOBAL_SONGS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

// A jukebox keeps its state in its values: the line, the song playing and
// the three queued after it.
constexpr int JUKEBOX_LINE = 0;
// Values 1 to 4 form the queue and value 1 is the song being played, so a jukebox holds four songs
// at most.
constexpr int JUKEBOX_FIRST = 1;
constexpr int JUKEBOX_LAST = 4;

// Walks the music file held in memory. Both kinds of reading, "~"-ended strings and whole lines,
// move the same position, so the order of calls decides what is read.
class MusicReader {
public:
    explicit MusicReader(std::string text) : text_(std::move(text)) {}

    bool at_end()
    {
        skip_blanks();
        // Besides the end of the text, a '#' where the next song would begin closes the list.
        return pos_ >= text_.size() || text_[pos_] == '#';
    }
    // A "~"-terminated string after blanks; the rest of its line is dropped
    // when nothing but blanks follows.
    std::string tilde_string()
    {
        skip_blanks();
        const size_t end = text_.find('~', pos_);
        std::string out = text_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
        // Reading goes on right behind the '~'. Without a '~' the string takes the rest of the
        // text and the reader stands at its end.
        pos_ = end == std::string::npos ? text_.size() : end + 1;
        return out;
    }
    // Gives the next line without its line break and returns false once the text is used up. A
    // last line with no line break still counts.
    bool line(std::string& out)
    {
        if (pos_ >= text_.size())
            return false;
        const size_t end = text_.find('\n', pos_);
        out = text_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
        pos_ = end == std::string::npos ? text_.size() : end + 1;
        // The file is opened in binary mode, so the '\r' of a "\r\n" ending arrives here and has
        // to be cut.
        if (!out.empty() && out.back() == '\r')
            out.pop_back();
        return true;
    }
    void rest_of_line()
    {
        std::string ignored;
        line(ignored);
    }

private:
    void skip_blanks()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || (text_[pos_] >= '\t' && text_[pos_] <= '\r')))
            ++pos_;
    }
    std::string text_;
    size_t pos_ = 0;
};

void reset_world_music()
{
    global_song_line = SONG_NOT_BEGUN;
    for (int& song : global_song_queue)
        song = -1;
}

// Null for an index outside the table, -1 included, which lets both step functions treat an empty
// queue and a bad number alike.
const SONG_DATA* music_song_at(int song) { return song_number_valid(song) ? &song_table[song] : nullptr; }

// The song whose name begins with the text, table order; -1 when none.
int music_find_song(const char* text)
{
    // Entries are filled from the front without gaps, so the first one not present ends the
    // search. The first match wins: with "Moonlight" at 2 and "Moon" at 7, asking for "Moon" gives
    // 2.
    for (int i = 0; i < MAX_SONGS && song_table[i].present; ++i)
        if (!prefix_differs(text, song_table[i].name.c_str()))
            return i;
    return -1;
}

void shift_world_queue()
{
    for (int i = 0; i + 1 < MAX_GLOBAL_SONGS; ++i)
        global_song_queue[i] = global_song_queue[i + 1];
    // The -1 fed in at the end marks the freed place and lets the dropping loop in world_song_step
    // finish after ten shifts at most.
    global_song_queue[MAX_GLOBAL_SONGS - 1] = -1;
    global_song_line = SONG_NOT_BEGUN;
}

void shift_jukebox(OBJ_DATA* box)
{
    for (int i = JUKEBOX_FIRST; i < JUKEBOX_LAST; ++i)
        box->value[i] = box->value[i + 1];
    box->value[JUKEBOX_LAST] = -1;
    // The counter belonged to the song that left; without the reset the next one would start in
    // the middle or be skipped.
    box->value[JUKEBOX_LINE] = SONG_NOT_BEGUN;
}

void music_tell_world(const char* text)
{
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        // Connections still in the login dialogue or without a character are passed over.
        if (d->nanny || !d->character)
            continue;
        // The settings checked are those of the player's own character, also while the connection
        // is in another body.
        CHAR_DATA* listener = d->original();
        if (!listener || (listener->comm & (COMM_QUIET | COMM_NOMUSIC)))
            continue;
        act(listener, text, nullptr, TO_CHAR, POS_SLEEPING, "$t");
    }
}

// One step of the world song: the title first, then one line per call, then a silent call that
// moves the queue up. A song of two lines takes four calls, and the next title comes with the
// fifth.
void world_song_step()
{
    // A value that names no place of the table is dropped unplayed.
    while (global_song_queue[0] != -1 && !song_number_valid(global_song_queue[0]))
        shift_world_queue();
    const SONG_DATA* song = music_song_at(global_song_queue[0]);
    if (!song)
        return;
    char text[ACT_TYPED_SIZE];
    if (global_song_line == SONG_NOT_BEGUN) {
        snprintf(text, sizeof text, "Зазвучала музыка: {Y%s{w, {G%s{w", song->group.c_str(), song->name.c_str());
        global_song_line = 0;
    } else if (global_song_line >= 0 && global_song_line < SONG_STOPPED &&
               global_song_line < int(song->lines.size())) {
        snprintf(text, sizeof text, "Звучит музыка: '{W%s{w'", song->lines[size_t(global_song_line)].c_str());
        ++global_song_line;
    } else {
        // Reached after the last line or after a stop, which sets the counter to SONG_STOPPED. The
        // limit of 100 lines gives indexes 0 to 99, so a real line cannot be mistaken for the stop
        // value.
        shift_world_queue();
        return;
    }
    music_tell_world(text);
}

// A jukebox may lie in a container or be carried, so the outermost object decides: its own room,
// or the room of whoever carries it. Null when there is neither.
ROOM_INDEX_DATA* music_jukebox_room(OBJ_DATA* box)
{
    OBJ_DATA* outer = box->outermost();
    if (outer->in_room)
        return outer->in_room;
    return outer->carried_by ? outer->carried_by->in_room : nullptr;
}

void jukebox_step(OBJ_DATA* box)
{
    while (box->value[JUKEBOX_FIRST] != -1 && !song_number_valid(box->value[JUKEBOX_FIRST]))
        shift_jukebox(box);
    const SONG_DATA* song = music_song_at(box->value[JUKEBOX_FIRST]);
    if (!song)
        return;
    ROOM_INDEX_DATA* room = music_jukebox_room(box);
    // With no room the counter is not touched, so the song pauses and goes on at the same line
    // later.
    if (!room)
        return;
    // A reference into the object's values: changing it is what saves the position between calls.
    int& line = box->value[JUKEBOX_LINE];
    char text[ACT_TYPED_SIZE];
    if (line == SONG_NOT_BEGUN) {
        snprintf(text, sizeof text, "{Y%s{w, {G%s{w", song->group.c_str(), song->name.c_str());
        line = 0;
        if (room->people)
            act(room->people, box, text, TO_ALL, POS_RESTING, "Из $o2 донеслись первые звуки $T.{x");
    } else if (line < 0 || line >= SONG_STOPPED || line >= int(song->lines.size())) {
        shift_jukebox(box);
    } else {
        const char* verse = song->lines[size_t(line)].c_str();
        ++line;
        // The counter has already moved, so a song plays on in an empty room and someone who
        // enters hears it from the current line.
        if (room->people)
            act(room->people, box, verse, TO_ALL, POS_RESTING, "Из $o2 доносится: '{W$T{w'{x");
    }
}

OBJ_DATA* jukebox_in_room(CHAR_DATA* ch)
{
    if (!ch->in_room)
        return nullptr;
    for (OBJ_DATA* obj = ch->in_room->contents; obj; obj = obj->next_content)
        if (obj->item_type == ITEM_JUKEBOX && can_see_obj(ch, obj))
            return obj;
    return nullptr;
}

bool music_word(const char* word, const char* english, const char* russian)
{
    // Accepts abbreviations in either language. The test for an empty word keeps a missing
    // argument from passing as a command word.
    return word[0] && (!prefix_differs(word, english) || !prefix_differs(word, russian));
}

void music_list_songs(CHAR_DATA* ch, OBJ_DATA* box, char* argument)
{
    char word[256];
    char* rest = split_first_word(argument, word);
    const bool by_artist = music_word(word, "artist", "исполнителей");
    const char* filter = by_artist ? skip_blanks(rest) : skip_blanks(argument);
    if (by_artist) {
        // After the artist word a second word is looked for; when there is none the filter is
        // empty and the songs of all artists are listed.
        char second[256];
        split_first_word(rest, second);
        filter = second[0] ? rest : "";
    }
    std::string wanted = filter;
    while (!wanted.empty() && wanted.back() == ' ')
        wanted.pop_back();

    char name[GRAM_TEXT_SIZE];
    gram_string(name, box->short_descr ? box->short_descr : "", '1');
    upper_first(name);
    std::string out = std::string(name) + " может воспроизвести следующие композиции:\r\n";
    int column = 0;
    char line[ACT_TYPED_SIZE];
    for (int i = 0; i < MAX_SONGS && song_table[i].present; ++i) {
        const SONG_DATA& song = song_table[i];
        if (by_artist) {
            if (!wanted.empty() && prefix_differs(wanted.c_str(), song.group.c_str()))
                continue;
            snprintf(line, sizeof line, "{Y%-20s - {G%-39s{x\r\n", song.group.c_str(), song.name.c_str());
            out += line;
            continue;
        }
        if (!wanted.empty() && prefix_differs(wanted.c_str(), song.name.c_str()))
            continue;
        snprintf(line, sizeof line, "{G%-35s {w", song.name.c_str());
        out += line;
        // Titles are set two to a row. Five matches give rows of 2, 2 and 1, and the odd last row
        // gets its line break after the loop.
        if (++column % 2 == 0)
            out += "\r\n";
    }
    if (!by_artist && column % 2 != 0)
        out += "\r\n";
    write_paged_to_char(out.c_str(), ch);
}

} // namespace

// Tests the range and nothing else: a number from 0 to 39 passes even if that place of the table
// holds no song.
bool song_number_valid(int song) { return song >= 0 && song < MAX_SONGS; }

void load_music()
{
    note_boot_step("load_music");
    // The queue holds table indexes, which may mean other songs after a reload, so it is emptied
    // before the table is.
    reset_world_music();
    for (SONG_DATA& song : song_table)
        song = SONG_DATA();
    const char* path = mud.path[PATH_MUSIC_FILE] ? mud.path[PATH_MUSIC_FILE] : "music.txt";
    FILE* fp = fopen(path, "rb");
    // Leaves the table empty, so later requests find no title.
    if (!fp) {
        log_bug("Couldn't open music file, no songs available.");
        return;
    }
    std::string text;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, fp)) > 0;)
        text.append(buffer, got);
    fclose(fp);

    MusicReader reader(std::move(text));
    // Each song is an artist and a title, both ended by '~', then its lines up to one that begins
    // with '~'. Reading stops after 40 songs without a message.
    for (int count = 0; count < MAX_SONGS; ++count) {
        if (reader.at_end())
            break;
        SONG_DATA& song = song_table[count];
        song.group = reader.tilde_string();
        song.name = reader.tilde_string();
        song.present = true;
        // Drops what follows the title's '~', so the first verse does not turn out to be an empty
        // line.
        reader.rest_of_line();
        std::string line;
        bool cut = false;
        while (reader.line(line)) {
            if (!line.empty() && line[0] == '~')
                break;
            if (song.lines.size() >= size_t(MAX_SONG_LINES)) {
                if (!cut)
                    log_bug("Too many lines in a song -- limit is  %d.", MAX_SONG_LINES);
                cut = true;
                // Surplus lines are still read up to the closing '~', because otherwise they would
                // be taken for the next song's artist. The log gets one message per song.
                continue;
            }
            song.lines.push_back(line);
        }
    }
}

void song_update()
{
    ProfileScope scope("song_update");
    world_song_step();
    for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
        if (obj->item_type == ITEM_JUKEBOX && obj->valid)
            jukebox_step(obj);
}

bool do_play(CHAR_DATA* ch, char* argument)
{
    OBJ_DATA* box = jukebox_in_room(ch);
    argument = skip_blanks(argument);
    if (!argument[0]) {
        write_to_char("Что послушать?\r\n", ch);
        return false;
    }
    // A visible jukebox is required for the world's music too, not just for its own queue.
    if (!box) {
        write_to_char("Ты не видишь тут ничего, что могло бы воспроизвести звук.\r\n", ch);
        return false;
    }
    if (!box->use_allowed(ch))
        return false;

    char word[256];
    char* rest = split_first_word(argument, word);
    // Command words are tested in the order stop, list, loud, and abbreviations count: "l" means
    // list, while "lo" means loud. A title whose first word abbreviates one of them is taken as
    // that command.
    if (music_word(word, "stop", "стоп")) {
        char second[256];
        split_first_word(rest, second);
        if (!music_word(second, "loud", "громко")) {
            const int line = box->value[JUKEBOX_LINE];
            if (song_number_valid(box->value[JUKEBOX_FIRST]) && line >= 0 && line < SONG_STOPPED) {
                // Stopping just marks the counter; the next song_update moves the queue up, and
                // the song behind starts one step later. Before its title has been announced the
                // counter is -1 and there is nothing to stop.
                box->value[JUKEBOX_LINE] = SONG_STOPPED;
                write_to_char("Мелодия затихает.\r\n", ch);
            } else {
                write_to_char("Мелодия не играет.\r\n", ch);
            }
        } else if (song_number_valid(global_song_queue[0]) && global_song_line >= 0 &&
                   global_song_line < SONG_STOPPED) {
            global_song_line = SONG_STOPPED;
            write_to_char("Музыка смолкает.\r\n", ch);
        } else {
            write_to_char("Музыка не играет.\r\n", ch);
        }
        return false;
    }
    if (music_word(word, "list", "список")) {
        music_list_songs(ch, box, rest);
        return false;
    }
    bool loud = false;
    if (music_word(word, "loud", "громко")) {
        loud = true;
        argument = skip_blanks(rest);
    }
    std::string wanted = argument;
    while (!wanted.empty() && wanted.back() == ' ')
        wanted.pop_back();
    if (wanted.empty()) {
        write_to_char("Что послушать?\r\n", ch);
        return false;
    }
    // Songs are added from the front and the queue moves up from the back, so a filled last place
    // means a full queue.
    if ((loud && global_song_queue[MAX_GLOBAL_SONGS - 1] != -1) || (!loud && box->value[JUKEBOX_LAST] != -1)) {
        write_to_char("Музыкальный автомат уже воспроизводит композицию.\r\n", ch);
        return false;
    }
    const int song = music_find_song(wanted.c_str());
    if (song < 0) {
        write_to_char("Эта композиция не доступна.\r\n", ch);
        return false;
    }
    write_to_char("Зазвучала мелодия.\r\n", ch);
    int* queue = loud ? global_song_queue : &box->value[JUKEBOX_FIRST];
    // For a jukebox this is 4 - 1 + 1 = 4 places, starting at its first song value.
    const int places = loud ? MAX_GLOBAL_SONGS : JUKEBOX_LAST - JUKEBOX_FIRST + 1;
    for (int i = 0; i < places; ++i) {
        // The song takes the first place that is free or holds a number outside the table, so a
        // bad value is overwritten.
        if (queue[i] != -1 && song_number_valid(queue[i]))
            continue;
        queue[i] = song;
        // At the front the song is next to play, so the counter must say "not begun" or its title
        // would not be announced. Further back the counter belongs to the song now playing.
        if (i == 0) {
            if (loud)
                global_song_line = SONG_NOT_BEGUN;
            else
                box->value[JUKEBOX_LINE] = SONG_NOT_BEGUN;
        }
        break;
    }
    return false;
}
