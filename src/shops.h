// Shops, haggling and the money changer.
#pragma once

struct CHAR_DATA;

// Coins given to a changer: it exchanges them, or tells the giver why not
// and the coins stay with the giver. True when the coins were exchanged.
bool money_changer(CHAR_DATA* giver, CHAR_DATA* changer, int gold, int silver);
