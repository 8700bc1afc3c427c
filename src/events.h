// Event handler lists: the signature table and the lines of area files.
#pragma once

#include "std/string.h"

constexpr int EVENTS_MOBILE = 0;
constexpr int EVENTS_OBJECT = 1;
constexpr int EVENTS_ROOM = 2;
constexpr int EVENTS_AREA = 3;

// What a handler's PARAM filters on.
constexpr int PARAM_NONE = 0;
constexpr int PARAM_TEXT = 1;
constexpr int PARAM_OBJECT = 2;
constexpr int PARAM_SPELL = 3;
constexpr int PARAM_WAY = 4;
constexpr int PARAM_HIT_PERCENT = 5;
constexpr int PARAM_MIN_INT = 6;

struct EVENT_SIGNATURE {
    const char* name;
    int entity_kind;
    int param_kind;
    int filtered_arg;
    int return_type;
    int arg_count;
    int arg_types[8];
};
// Ends with a row whose name is null.
extern const EVENT_SIGNATURE event_signature_table[];
constexpr int EVENT_SIGNATURE_COUNT = 65;

// The row of the event for the entity kind; -1 when it has none.
int event_row(const char* name, int entity_kind);
// Cuts the next token (quoted with ' or ", else up to a blank) off the line.
String next_token(String& line);
