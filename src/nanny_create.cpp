// PLACEHOLDER: character creation and rename states; replaced by their build.
#include "nanny.h"

void NannyObj::NANNY_GET_ENG_NAME::enter(NannyObj&) {}
void NannyObj::NANNY_GET_ENG_NAME::handle(NannyObj&) {}
void NannyObj::NANNY_ENTER_RUS_NAME::enter(NannyObj&) {}
void NannyObj::NANNY_SELECT_RUS_NAME::enter(NannyObj&) {}
void NannyObj::NANNY_GET_RUS_NAME::handle(NannyObj&) {}
void NannyObj::NANNY_GET_LANGUAGE::enter(NannyObj&) {}
void NannyObj::NANNY_GET_LANGUAGE::handle(NannyObj&) {}
void NannyObj::NANNY_GET_NEW_PASSWORD::enter(NannyObj&) {}
void NannyObj::NANNY_GET_NEW_PASSWORD::handle(NannyObj&) {}
void NannyObj::NANNY_CONFIRM_NEW_PASSWORD::enter(NannyObj&) {}
void NannyObj::NANNY_CONFIRM_NEW_PASSWORD::handle(NannyObj&) {}
void NannyObj::NANNY_GET_NEW_RACE::enter(NannyObj&) {}
void NannyObj::NANNY_GET_NEW_RACE::handle(NannyObj&) {}
void NannyObj::NANNY_GET_NEW_SEX::enter(NannyObj&) {}
void NannyObj::NANNY_GET_NEW_SEX::handle(NannyObj&) {}
void NannyObj::NANNY_GET_NEW_CLASS::enter(NannyObj&) {}
void NannyObj::NANNY_GET_NEW_CLASS::handle(NannyObj&) {}
void NannyObj::NANNY_GET_ALIGNMENT::enter(NannyObj&) {}
void NannyObj::NANNY_GET_ALIGNMENT::handle(NannyObj&) {}
void NannyObj::NANNY_GET_ETHOS::enter(NannyObj&) {}
void NannyObj::NANNY_GET_ETHOS::handle(NannyObj&) {}
void NannyObj::NANNY_DEFAULT_CHOICE::enter(NannyObj&) {}
void NannyObj::NANNY_DEFAULT_CHOICE::handle(NannyObj&) {}
void NannyObj::NANNY_GEN_GROUPS::enter(NannyObj&) {}
void NannyObj::NANNY_GEN_GROUPS::handle(NannyObj&) {}
void NannyObj::NANNY_PICK_WEAPON::enter(NannyObj&) {}
void NannyObj::NANNY_PICK_WEAPON::handle(NannyObj&) {}
void NannyObj::NANNY_ENG_RENAME::enter(NannyObj&) {}
void NannyObj::NANNY_ENG_RENAME::handle(NannyObj&) {}
void NannyObj::NANNY_RUS_RENAME::enter(NannyObj&) {}
void NannyObj::NANNY_RUS_RENAME::handle(NannyObj&) {}

bool NannyObj::show_race(const char*) { return false; }
bool NannyObj::check_names() { return false; }
bool is_forbidden_name(const char*) { return false; }
bool player_file_exists(const char*) { return false; }
bool weapon_skill_known(CHAR_DATA*, int) { return false; }
