// Looking at the world: the look engine and the formatters of rooms,
// object lists and characters that other commands share.
#pragma once

#include <cstdint>

class String;
struct CHAR_DATA;
struct EXTRA_DESCR_DATA;
struct OBJ_DATA;
struct TargetSpec;

// Option bits of a look: what may be seen of a looked-at character, and
// whether objects, directions and the room may be looked at at all.
constexpr int LOOK_EQUIPMENT = 0x01;
constexpr int LOOK_CONDITION = 0x02;
constexpr int LOOK_PEEK = 0x04;
constexpr int LOOK_DESCRIPTION = 0x08;
constexpr int LOOK_AFFECTS = 0x10;
constexpr int LOOK_WORN = 0x20;
constexpr int LOOK_FULL = 0x40;

constexpr int LOOK_OPTIONS_LOOK = 0x6A;
constexpr int LOOK_OPTIONS_EXAMINE = 0x57;

// Settings, skills and the connection of a look belong to the player behind
// a switched body; visibility stays the body's.
CHAR_DATA* viewer_of(CHAR_DATA* ch);
// The viewer's setting bits; none for a mobile.
uint64_t settings_of(CHAR_DATA* viewer);

// The engine behind look, examine, hp, observe and peek.
void look_core(CHAR_DATA* ch, const char* argument, int options);

// The object last looked at by look_core (examine looks into it).
extern OBJ_DATA* last_looked_object;

// Looking through an exit, and into an object; look_in tells whether it
// knew the object's kind.
void look_direction(CHAR_DATA* ch, int direction);
bool look_in(CHAR_DATA* ch, OBJ_DATA* obj);

// Writes the first extra description of the list that the target names;
// whether one was written. Numbered targets count the candidates.
bool find_extra_descr(CHAR_DATA* ch, TargetSpec& target, EXTRA_DESCR_DATA* list);

// Object lists: identical lines combined with a count; short_form uses the
// objects' names instead of their room lines.
void show_list_to_char(OBJ_DATA* list, CHAR_DATA* ch, bool short_form, bool show_nothing);
// One object's line as the viewer sees it; a shared buffer, valid until the
// next call; empty when the object is not listed.
const char* format_obj_line(OBJ_DATA* obj, CHAR_DATA* viewer, bool short_form);

// The people of a room as the looker sees them; whether anyone was listed.
bool show_room_people(CHAR_DATA* first, CHAR_DATA* looker, bool show_own_mount);
void show_char_line(CHAR_DATA* target, CHAR_DATA* looker);
void show_char_details(CHAR_DATA* target, CHAR_DATA* looker, int options);
void show_equipment_list(CHAR_DATA* looker, CHAR_DATA* target);
// Whether any line was written.
bool show_worn_looks(CHAR_DATA* looker, CHAR_DATA* target);
// "$N <condition>" about the target's health, to the looker.
void show_health_line(CHAR_DATA* looker, CHAR_DATA* target);

// Tag tables: a tag bit selects its row.
struct TAG_ROW {
    const char* colour; // the colour code letter
    const char* short_en;
    const char* short_ru;
    const char* long_en;
    const char* long_ru;
};
constexpr int CHAR_TAG_ROWS = 15;
constexpr int OBJ_TAG_ROWS = 14;
extern const TAG_ROW char_tags[CHAR_TAG_ROWS];
extern const TAG_ROW obj_tags[OBJ_TAG_ROWS];
// The present tags in the viewer's tag style (letters or names, short or
// long, Russian or English); empty without any.
String render_tags(CHAR_DATA* viewer, unsigned bits, const TAG_ROW* table, int rows);
