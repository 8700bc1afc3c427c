/*
 * Writes nothing when asked to save alchemy, and reports no error.
 */
#include "alchemy.h"

void alchemy_save() {}
