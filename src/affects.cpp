// Stand-in until affects exist: nothing wears off yet.
#include "affects.h"

void affects_update() {}
