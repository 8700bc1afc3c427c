// Services of later components that object places and destruction call,
// with their neutral answers.
#include "service_standins.h"

#include "mem.h"

void RuneWritings::forget_object(OBJ_DATA*) {}
