// Private conversations: a host opens one on a topic, others join or are
// invited, and lines reach everyone in it wherever they are.
#pragma once

struct CHAR_DATA;
struct CHAT_DATA;

// A player's relation to a conversation, tested in this order.
constexpr int CHAT_HOST = 16;
constexpr int CHAT_PARTICIPANT = 8;
constexpr int CHAT_INVITED = 4;
constexpr int CHAT_WAITING = 2;
constexpr int CHAT_NONE = 1;

// Delivery bits of chat_deliver.
constexpr int CHAT_TO_HOST = 0x1;
constexpr int CHAT_TO_SPEAKER = 0x2;
constexpr int CHAT_TO_PARTICIPANTS = 0x4;
constexpr int CHAT_KEEP = 0x8;
constexpr int CHAT_TO_WORLD = 0x10;
constexpr int CHAT_TO_WAITING = 0x20;

// The most names a list of a conversation holds.
constexpr int CHAT_MAX_NAMES = 1000;
// The most characters of a line's formatted text.
constexpr int CHAT_TEXT_MAX = 4604;

int chat_relation(CHAR_DATA* ch, CHAR_DATA* host, CHAT_DATA* chat);
// "# (host) speaker text" to the receivers the bits name.
void chat_deliver(CHAR_DATA* host, CHAR_DATA* speaker, int flags, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// A finished line to one receiver, unless he is quiet or ignores the speaker.
void chat_send_to(const char* text, CHAR_DATA* receiver, CHAR_DATA* speaker);
void chat_enter(CHAR_DATA* host, CHAR_DATA* ch, CHAT_DATA* chat);
void chat_end_own(CHAR_DATA* host);
// The player's own conversation ends and he leaves every other one.
void chat_on_quit(CHAR_DATA* ch);
void chat_set_target(CHAR_DATA* ch, const char* name);
void chat_clear_target_if(CHAR_DATA* ch, const char* name);
