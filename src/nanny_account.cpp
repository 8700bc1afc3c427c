// PLACEHOLDER: account, multis and password states; replaced by their build.
#include "nanny.h"

void NannyObj::NANNY_GET_MULTIS::enter(NannyObj&) {}
void NannyObj::NANNY_GET_MULTIS::handle(NannyObj&) {}
void NannyObj::NANNY_GET_MAIN_CHAR_NAME::enter(NannyObj&) {}
void NannyObj::NANNY_GET_MAIN_CHAR_NAME::handle(NannyObj&) {}
void NannyObj::NANNY_GET_MAIN_CHAR_PASSWORD::enter(NannyObj&) {}
void NannyObj::NANNY_GET_MAIN_CHAR_PASSWORD::handle(NannyObj&) {}
void NannyObj::NANNY_GET_STAT::enter(NannyObj&) {}
void NannyObj::NANNY_GET_STAT::handle(NannyObj&) {}
void NannyObj::NANNY_GET_OLD_PASSWORD::enter(NannyObj&) {}
void NannyObj::NANNY_GET_OLD_PASSWORD::handle(NannyObj&) {}
void NannyObj::NANNY_RESTORE_PASSWORD::enter(NannyObj&) {}
void NannyObj::NANNY_RESTORE_PASSWORD::handle(NannyObj&) {}
void NannyObj::NANNY_OLD_MULTIS::enter(NannyObj&) {}
void NannyObj::NANNY_OLD_MULTIS::handle(NannyObj&) {}
void NannyObj::NANNY_OLD_MAIN_CHAR_NAME::enter(NannyObj&) {}
void NannyObj::NANNY_OLD_MAIN_CHAR_NAME::handle(NannyObj&) {}
void NannyObj::NANNY_OLD_MAIN_CHAR_PASSWORD::enter(NannyObj&) {}
void NannyObj::NANNY_OLD_MAIN_CHAR_PASSWORD::handle(NannyObj&) {}
void NannyObj::NANNY_CHANGE_SUBNET::enter(NannyObj&) {}
void NannyObj::NANNY_CHANGE_SUBNET::handle(NannyObj&) {}
void NannyObj::NANNY_BREAK_CONNECT::enter(NannyObj&) {}
void NannyObj::NANNY_BREAK_CONNECT::handle(NannyObj&) {}

bool check_new_password(DESCRIPTOR_DATA*, const char*) { return false; }
bool load_account_by_name(LOGIN_DATA&, DESCRIPTOR_DATA*, const char*) { return false; }
CHAR_DATA* find_playing_account_char(int, const char*) { return nullptr; }
