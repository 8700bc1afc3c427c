// PLACEHOLDER: the multis command and the account views; replaced by their
// build.
#include "handlers.h"
#include "login.h"

bool do_multis(CHAR_DATA*, char*) { return false; }
void LOGIN_DATA::show_access_rules(CHAR_DATA*) const {}
void LOGIN_DATA::show_history(CHAR_DATA*) const {}
void LOGIN_DATA::show_history_brief(CHAR_DATA*) const {}
