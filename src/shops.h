// Shops, haggling and the money changer; finding the shopkeeper a customer
// deals with.
#pragma once

struct CHAR_DATA;

// Coins given to a changer: it exchanges them, or tells the giver why not
// and the coins stay with the giver. True when the coins were exchanged.
bool money_changer(CHAR_DATA* giver, CHAR_DATA* changer, int gold, int silver);

// What the customer wants of the keeper; a repair refuses silently.
enum KeeperKind { KEEPER_BUY = 1, KEEPER_SELL = 2, KEEPER_LIST = 3, KEEPER_REPAIR = 4 };

// The shopkeeper the customer deals with: the one named by the argument's
// first word (which is then consumed), else the first in the room. Outside
// its hours normal_hours is cleared (buying, listing and repairs cost
// double) or, for selling, nobody is returned. Null when refused.
CHAR_DATA* find_keeper(CHAR_DATA* ch, char*& argument, bool& normal_hours, int kind);
