// Who follows whom.
#pragma once

struct CHAR_DATA;

// The character starts following the master; refused (and logged) when it
// already follows somebody.
void Add_follower(CHAR_DATA* ch, CHAR_DATA* master);
