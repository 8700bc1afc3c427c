// Stand-ins until the world they update exists: nothing to update yet.
#include "update.h"

void char_update() {}
void full_update() {}
void AggrUpdate() {}
void MobileUpdate() {}
void return_update() {}
void wait_update() {}
void sneak_update() {}
void check_reboot() {}
void dreams_update() {}
void room_scripts_update_mark() {}
void room_scripts_update_execute() {}
void PulseScripting() {}
void regeneration_update() {}
void ObjUpdate() {}
void fall_update() {}

void send_to_all_playing(const char*) {}
void return_from_limbo(CHAR_DATA*) {}
