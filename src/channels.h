// The world-wide talk channels, their switches and the channels overview;
// the announcements other components broadcast (infonet news); the advice
// line; the newbie helpers.
#pragma once

#include <cstdint>
#include <string>

struct CHAR_DATA;

// Channel flags.
constexpr int CHANNEL_IMMORTAL = 0x1;
constexpr int CHANNEL_NEWBIE = 0x2;
constexpr int CHANNEL_BETA = 0x4;
constexpr int CHANNEL_CLAN = 0x8;
constexpr int CHANNEL_AREA = 0x10;      // only the sender's area
constexpr int CHANNEL_ROLEPLAY = 0x20;
constexpr int CHANNEL_SWITCH_ONLY = 0x80; // no speech, a switch
constexpr int CHANNEL_LISTED = 0x100;     // listed and switchable without access
constexpr int CHANNEL_IMMORTAL_SPEECH = 0x200; // speech for immortals only, colour kept

struct CHANNEL_ROW {
    const char* name;
    const char* rus_name;
    const char* title;
    const char* to_sender;   // null: no speech
    const char* to_receiver;
    int min_level;
    int flags;
    int64_t mute;            // comm bits that mute it
    int64_t mute_high;       // the same in the high half of the comm word
    int act_flags;           // added for the receivers
    int penalty;             // the kind that forbids sending
};
constexpr int CHANNEL_COUNT = 18;
extern const CHANNEL_ROW channel_table[CHANNEL_COUNT];

// comm bits of the rows that other code reads.
constexpr int64_t COMM_NOINFONET = 0x400;
constexpr int64_t COMM_NOADVISE = 0x2000;

bool channel_access(CHAR_DATA* ch, int flags);
// The common sender of every channel command (an empty name lists the
// channels, empty text switches the channel).
void channel_send(CHAR_DATA* ch, const char* name, const char* text);
void channel_deliver(CHAR_DATA* ch, const CHANNEL_ROW& row, const char* text);
// The text as the receiver reads it on the row: colour codes kept only
// where the row or the receiver wants them.
std::string channel_text(CHAR_DATA* receiver, const char* text, const CHANNEL_ROW& row);

// Filter bits of announcements: the receiver's player flags.
constexpr int64_t SHOW_PLAYERS = 0x2;
constexpr int64_t SHOW_CLAN = 0x200;
constexpr int64_t SHOW_PK = 0x400;
constexpr int64_t SHOW_WANTED = 0x800;
constexpr int64_t SHOW_GROUP = 0x1000;
constexpr int64_t SHOW_RELATIONS = 0x1E02;
constexpr int64_t SHOW_HELPERS_ONLY = 0x20000; // helpers and immortals
constexpr int ANNOUNCE_FILTER = 0x1E02;     // who sees arrivals and departures

void announce(const char* text, int64_t filter_low, int64_t filter_high);
// text is an act format: $C is the actor.
void announcef(CHAR_DATA* actor, const void* argument, int min_position, int min_level, int max_level,
               int64_t filter_low, int64_t filter_high, const char* format, ...)
    __attribute__((format(printf, 8, 9)));
void announce_to_players(CHAR_DATA* actor, const void* argument, int min_position, const char* text, int min_level,
                         int max_level, int64_t mute, int64_t mute_high, int64_t filter_low, int64_t filter_high);

// The periodic advice line.
void advice_update();
// The last advice line drawn (-1: none yet), so that none comes twice in a row.
extern int advice_last_line;

// Brings a player entering the game into line with the helper list.
void update_newbie_helper(CHAR_DATA* ch);
