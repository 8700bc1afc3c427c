// Giving and sending, until the give command exists: nothing moves.
#include "act_obj.h"

bool give_or_send(CHAR_DATA *, char *, bool) { return false; }
bool give_obj(CHAR_DATA *, OBJ_DATA *, CHAR_DATA *, bool) { return false; }
bool give_money(CHAR_DATA *, CHAR_DATA *, int, int, bool) { return false; }
