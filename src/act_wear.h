// Wearing, wielding, holding and taking off objects.
#pragma once

#include "mem.h"

// The default message of each wear location, by its number.
extern const char *const wear_messages[MAX_WEAR];
