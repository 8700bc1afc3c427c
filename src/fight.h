// Fights and the rules of who acts on whose behalf.
#pragma once

struct CHAR_DATA;

// The giver of the order the current command carries out (also the one on
// whose behalf a script or a delayed effect acts); null when everyone acts
// for himself.
extern CHAR_DATA* ordering_master;

// The originator of the current indirect action, else ch itself.
CHAR_DATA* responsible_char(CHAR_DATA* ch);

// Ends ch's grip on its opponent, telling the room when asked and giving ch
// a wait when asked; whether a grip was released.
bool release_hold(CHAR_DATA* ch, bool tell, bool wait);

// Makes victim ch's opponent instead of the current one.
void switch_opponent(CHAR_DATA* ch, CHAR_DATA* victim);
// The first character in ch's room that fights ch, or null.
CHAR_DATA* find_attacker(CHAR_DATA* ch);
