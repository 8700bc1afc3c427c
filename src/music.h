// Jukeboxes and the world's music: the song table read at boot, the play
// command and the service that plays one line of every song at a time.
#pragma once

#include <string>
#include <vector>

struct CHAR_DATA;

constexpr int MAX_SONGS = 40;
constexpr int MAX_SONG_LINES = 100;
constexpr int MAX_GLOBAL_SONGS = 10;
// A play line of -1: the song has not begun; 100: a stop was asked for.
constexpr int SONG_NOT_BEGUN = -1;
constexpr int SONG_STOPPED = 100;

struct SONG_DATA {
    std::string group;
    std::string name;
    std::vector<std::string> lines;
    bool present = false; // a missing name ends the table
};

extern SONG_DATA song_table[MAX_SONGS];
// The world song: its next line and the queue, the first one playing.
extern int global_song_line;
extern int global_song_queue[MAX_GLOBAL_SONGS];

// Whether a song number read from an object or the queue names a place of
// the table; any other value is dropped by its reader.
bool song_number_valid(int song);
void load_music();
void song_update();
