/*
 * Gives the flag word declared in the header its one definition; it starts at zero.
 */
#include "mudstate.h"

int64_t mud_state;
