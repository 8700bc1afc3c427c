// Skeleton: replaced by the resistance rules.
#include "resist.h"

#include "mem.h"

int check_immune(CHAR_DATA*, int) { return IS_NORMAL; }
int material_immunity(CHAR_DATA*, OBJ_DATA*) { return IS_NORMAL; }
bool check_mresist(CHAR_DATA*, CHAR_DATA*, int) { return false; }
const char* resist_list_text(bool, const int*, int, int) { return nullptr; }
int CHAR_DATA::resistance(int, bool, bool) { return 0; }
