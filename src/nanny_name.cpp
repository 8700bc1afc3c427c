// PLACEHOLDER: greeting, code page and name states; replaced by their build.
#include "nanny.h"

void NannyObj::NANNY_SERVICE::enter(NannyObj&) {}
void NannyObj::NANNY_SERVICE::handle(NannyObj&) {}
void NannyObj::NANNY_GREETING::enter(NannyObj&) {}
void NannyObj::NANNY_SHOW_CODEPAGES::enter(NannyObj&) {}
void NannyObj::NANNY_HELP_CODEPAGES::enter(NannyObj&) {}
void NannyObj::NANNY_GET_CODEPAGE::enter(NannyObj&) {}
void NannyObj::NANNY_GET_CODEPAGE::handle(NannyObj&) {}
void NannyObj::NANNY_GET_NAME::enter(NannyObj&) {}
void NannyObj::NANNY_GET_NAME::handle(NannyObj&) {}
void NannyObj::NANNY_RESOLV::enter(NannyObj&) {}
void NannyObj::NANNY_CHECK::enter(NannyObj&) {}
