// Fights and the rules of who acts on whose behalf.
#pragma once

struct CHAR_DATA;

// The originator of the current indirect action, else ch itself.
CHAR_DATA* responsible_char(CHAR_DATA* ch);
