// Stand-ins for what the poisoning of objects calls before its owner is
// built: no container holds an alchemical charge yet.
#include "alchemy.h"

void alchemy_discharge(OBJ_DATA*) {}
