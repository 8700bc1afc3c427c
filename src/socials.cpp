// Stand-in until socials are loaded: no word is a social.
#include "socials.h"

bool check_social(CHAR_DATA*, const char*, char*)
{
    return false;
}
