// PLACEHOLDER: entry checks, entering, reconnecting and quit; replaced by
// their build.
#include "nanny.h"

#include "handlers.h"

void NannyObj::NANNY_READ_MOTD::enter(NannyObj&) {}
void NannyObj::NANNY_QUIT_REENTER::enter(NannyObj&) {}
void NannyObj::enter_checks() {}
void NannyObj::show_motd() {}
void NannyObj::reconnect(CHAR_DATA*) {}
void NannyObj::ask_change_subnet() {}
bool check_locks(CHAR_DATA*) { return true; }
void validate_account_links(CHAR_DATA*) {}
void test_mode_boost(CHAR_DATA*) {}
bool do_quit(CHAR_DATA*, char*) { return false; }
