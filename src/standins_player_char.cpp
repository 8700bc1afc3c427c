// The services that the player file's keys call into, until their
// components exist.
#include "service_standins.h"

#include "db.h"
#include "mem.h"

void apply_old_note_marks(CHAR_DATA*, const char*) {}
