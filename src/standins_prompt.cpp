// Services of later subsystems that the prompt reads. Each moves to its
// owner, with its real behaviour, when that is built.
#include "service_standins.h"

#include "mem.h"

const char* language_text(CHAR_DATA* ch, const char* english, const char* russian)
{
    const bool russian_exits = ch && ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_RUSEXITLANG);
    return russian_exits ? russian : english;
}
