// Stand-in until connections carry characters: nobody plays yet.
#include "update.h"

void send_to_all_playing(const char*) {}
