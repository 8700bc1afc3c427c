// Speech and personal messages: say, tell, reply, emotes and poses,
// prayers, the spouse's line, and a player's own switches (AFK, deaf,
// quiet, colour, the replay of missed messages and the twit list).
#pragma once

#include <string>

struct CHAR_DATA;

constexpr int POSE_ROWS = 17;
constexpr int POSE_COLUMNS = 4; // one per class
struct POSE_CELL {
    const char* to_char;
    const char* to_room;
};
extern const POSE_CELL pose_table[POSE_ROWS][POSE_COLUMNS];

// The longest AFK message a player may leave.
constexpr int AFK_MESSAGE_MAX = 40;
// pmote's personalised text, the terminator included.
constexpr int PMOTE_TEXT_SIZE = 4608;

// Sends the tell; whether it was delivered (false when refused).
bool tell_to_char(CHAR_DATA* teller, CHAR_DATA* listener, const char* text);

// pmote's text as the listener named name reads it: the name becomes
// "you", the name with "'s" behind it "your".
std::string pmote_personalised(const char* text, const char* name);
