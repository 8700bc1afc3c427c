// Shops, haggling and the money changer; finding the shopkeeper a customer
// deals with.
#pragma once

#include <cstdint>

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

struct OBJ_DATA;

// The price the customer pays (buying) or receives (selling) for the base
// price, after the shop's profit and the customer's haggling.
int64_t haggle(CHAR_DATA* ch, CHAR_DATA* keeper, int64_t base, bool buying);

// The keeper's shop buys objects of this kind.
bool shop_buys_type(CHAR_DATA* keeper, OBJ_DATA* obj);

// A pet of the level costs this much in a pet shop of the keeper.
int64_t pet_shop_price(CHAR_DATA* keeper, CHAR_DATA* pet, bool normal_hours);
