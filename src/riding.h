// The link between a rider and its mount. The two pointers are always set
// and cleared together.
#pragma once

struct CHAR_DATA;

// The rider mounts: both links are set, it leaves its furniture and loses
// the hide, sneak and fly affects it has. Refused (logged) when either is
// linked to somebody else.
void link_rider(CHAR_DATA* rider, CHAR_DATA* mount);
// Breaks the link of a rider or a mount; with strip the former rider gets
// back the hide, sneak and fly its race or equipment grant.
void unlink_rider(CHAR_DATA* ch, bool strip);
// Silently breaks the link when the partner stands in another room.
void unlink_if_apart(CHAR_DATA* ch);
// After a summons or teleport: a rider whose mount is now elsewhere falls,
// with the messages and the daze of a fall.
void split_rider_if_apart(CHAR_DATA* ch);
// Whether a rider hit by a blow keeps the saddle: the chance runs from low
// to high by its riding skill; high 0 or less is a certain fall. Either
// character of the pair may be given; nothing without a pair.
void keep_in_saddle(CHAR_DATA* ch, int low, int high, bool tell);
// Whether the mount may use a combat skill on the target: never on its
// rider, and while fighting only on its opponent or the opponent's mount.
// The giver of the order or the mount is told why not.
bool mount_may_attack(CHAR_DATA* mount, CHAR_DATA* target);
