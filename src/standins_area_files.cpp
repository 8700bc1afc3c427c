// Stand-ins that the classic area reader calls: the old-trigger conversion of
// the scripting component. Each moves to its owner, with its real
// behaviour, when that is built.
#include "mem.h"

void ConvertOldSource(String&, int, char, const char*) {}
bool Event::AddOldTrigger(const char*) { return true; }
