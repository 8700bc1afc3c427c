// Stand-ins until the pulse updates are built.
#include "update.h"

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
bool exit_usable_by_mobile(CHAR_DATA*, int) { return false; }
void send_to_all_playing(const char*) {}
