// What a character may wear, and what it gives up when that changes.
#pragma once

#include <cstdint>
#include <vector>

struct CHAR_DATA;
struct OBJ_DATA;

// Mud-state bit set while a weakening spell works; the strength and size
// checks wait until it is done.
constexpr int64_t MUD_WEAKENING = 0x40000;

// Selection bits of CHAR_DATA::check_worn_objects.
constexpr int WORN_CHECK_ALIGNMENT = 0x1;
constexpr int WORN_CHECK_LIMITED = 0x2;
constexpr int WORN_CHECK_STRENGTH = 0x4;
constexpr int WORN_CHECK_SIZE = 0x8;
constexpr int WORN_CHECK_PK = 0x10;

// Attack kind (a weapon's value 3) that an exorcist may not use.
constexpr int ATTACK_KIND_UNHOLY = 33;

bool is_weapon(const OBJ_DATA* obj);
bool is_two_handed(const OBJ_DATA* obj);
// Anti-good objects and vampiric, poisoned or unholy weapons.
bool exorcist_refuses(const OBJ_DATA* obj);

// The object worn at the location, or null.
OBJ_DATA* worn_object(CHAR_DATA* ch, int wear_loc);
// Drops what the character is no longer strong enough to hold, the strength
// check running again each time the strength modifier falls below the
// threshold; then, while its size differs from old_size, takes off what it
// is too small for. Not inside itself, nor for a character in no room, nor
// while a weakening spell works.
void check_worn_limits(CHAR_DATA* ch, int strength_threshold, int old_size);
// Tells the character and the room, then drops the object (or only takes it
// off where it may not leave the hands, or while a KeepRefusedObjectsScope
// lives, which tells later).
void drop_with_message(const char* format, CHAR_DATA* ch, OBJ_DATA* obj);
void take_off_too_small(CHAR_DATA* ch, OBJ_DATA* obj);

// While one lives (a character entering the game), what the checks would drop
// from the hands is only taken off: dropped during the login it would lie in
// a room the player never saw and be missing from the next save. The login
// mutes output while it recalculates, so the messages wait for tell().
class KeepRefusedObjectsScope {
public:
    KeepRefusedObjectsScope();
    ~KeepRefusedObjectsScope();
    KeepRefusedObjectsScope(const KeepRefusedObjectsScope&) = delete;
    KeepRefusedObjectsScope& operator=(const KeepRefusedObjectsScope&) = delete;

    // Keeps the message of an object taken off for tell().
    void defer(CHAR_DATA* ch, OBJ_DATA* obj, const char* format) { kept_.push_back({ch, obj, format}); }
    // Shows the message of each object taken off that its wearer still
    // carries, once.
    void tell();

private:
    struct Kept {
        CHAR_DATA* ch;
        OBJ_DATA* obj;
        const char* format;
    };
    KeepRefusedObjectsScope* outer_;
    std::vector<Kept> kept_;
};
