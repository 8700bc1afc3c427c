// What the OBJ block reader and writer share: the reader's derived values,
// which the writer leaves out, and the keys both use.
#pragma once

#include <cstdint>

#include "mem.h"

// Extra flags the game keeps for itself: nopurge, hadtimer, reboot_done,
// no_resets, the writer's home-file mark (bit 47), [affects_checking],
// noquest, for_sell and bit 59. A prototype is read and written without them.
constexpr int64_t OBJ_EXTRA_RUNTIME_BITS = 0x4000LL | 0x200000LL | 0x100000000LL | 0x1000000000LL | 0x800000000000LL |
                                           0x2000000000000LL | 0x40000000000000LL | 0x80000000000000LL |
                                           0x800000000000000LL;

// The keys of the object's own messages, by OBJ_MSG_*.
extern const char* const obj_message_keys[OBJ_MESSAGE_COUNT];

// A container's flags as the reader completes them: locked is closed, and
// closed is closeable.
int completed_container_flags(int flags);
// A portal's door flags as the reader completes them: a closed, locked,
// pickproof or nopass portal has a door, and a locked one is closed.
int completed_portal_door(int flags);

// The average damage percentage a weapon gets when its block gives none:
// its average against the standard at its level.
int derived_weapon_percent(const OBJ_INDEX_DATA* obj);
// The same for armour class i (0..3).
int derived_armor_percent(const OBJ_INDEX_DATA* obj, int i);
// Whether the reader makes the object a counted heap by itself.
bool heap_is_derived(const OBJ_INDEX_DATA* obj);
