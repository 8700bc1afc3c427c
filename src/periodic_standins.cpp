// Stand-ins: none of this work exists yet, so each run does nothing.
#include "periodic_standins.h"

void helpedit_release_connection(DESCRIPTOR_DATA*) {}
