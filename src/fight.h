// Fights and the rules of who acts on whose behalf.
#pragma once

struct CHAR_DATA;

// The character on whose behalf the current one acts (an order, a script, a
// delayed effect); null when everyone acts for himself.
extern CHAR_DATA* responsible_character;

// The originator of the current indirect action, else ch itself.
CHAR_DATA* responsible_char(CHAR_DATA* ch);

// Ends ch's grip on its opponent, telling the room when asked and giving ch
// a wait when asked; whether a grip was released.
bool release_hold(CHAR_DATA* ch, bool tell, bool wait);
