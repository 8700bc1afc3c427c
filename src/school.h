// The school: every pupil gets a private copy of the school's rooms and a
// teacher of his own; the copy goes once he has left the game.
#pragma once

#include <cstdint>
#include <stdexcept>

struct AREA_DATA;
struct CHAR_DATA;
struct ROOM_INDEX_DATA;

constexpr int SCHOOL_FIRST_VNUM = 200000;
constexpr int SCHOOL_LAST_VNUM = 200099;
constexpr int SCHOOL_CLONE_VNUM = 200100;
constexpr int SCHOOL_TEACHER_VNUM = 200010;
constexpr int SCHOOL_TEACHERS = 19;

// A pupil who cannot be placed in the school; entering the game catches it
// and puts him in the default entry room.
class SchoolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The school's template area, found at boot by its first vnum.
extern AREA_DATA* school_area;
void find_school_area();

struct SCHOOL {
    SCHOOL* next = nullptr;
    int64_t created = 0;
    CHAR_DATA* player = nullptr;
    AREA_DATA* clone = nullptr;
    int teacher_slot = 0; // 0 none, else the teacher's prototype vnum
    ROOM_INDEX_DATA* entrance = nullptr;

    // Makes the pupil's copy; throws SchoolError.
    void assign(CHAR_DATA* ch);
    // The pupil's copy of the school, made when he has none; null when the
    // room does not exist. Throws SchoolError when a room cannot be copied.
    AREA_DATA* create_clone(CHAR_DATA* ch, int vnum);
    // The pupil's teacher, into the room or the classroom the room belongs
    // to; no teacher when every slot is taken or the prototype is missing.
    void place_teacher(ROOM_INDEX_DATA* room);
    // Destroys the released copies and their records.
    static void garbage_collector();
};

// The records, the oldest first, and their number.
SCHOOL* school_list();
int school_count();
// Whether a teacher slot (0..18) is taken.
bool school_teacher_slot_used(int index);

bool is_school_room(int vnum);
// A new record at the end of the list with its copy; throws SchoolError
// (the record is then gone again).
SCHOOL* new_school(CHAR_DATA* ch);
// The pupil's copy loses its owner and waits for the collector.
void school_release(CHAR_DATA* ch);
// Called when a player leaves the game.
void school_quit(CHAR_DATA* ch);
