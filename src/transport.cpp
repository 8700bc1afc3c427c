// What the spells that carry characters between rooms share: the pre-checks
// of the spells that reach someone by name.
#include "transport.h"

#include <cstring>

#include "spell_classes.h"

namespace {

// The whole argument names the one reached; learning waits until the
// transport succeeded, when the body allows it again.
bool name_precheck(CHAR_DATA* caster, int source, CastContext& cast, const char* missing)
{
    const char* text = cast.text.c_str();
    text += strspn(text, " ");
    if (!*text) {
        tell_speaking(caster, source, missing);
        return false;
    }
    cast.target_kind = CAST_TARGET_TEXT;
    cast.state |= CAST_STATE_NO_LEARNING;
    return true;
}

} // namespace

bool summon_precheck(CHAR_DATA* caster, int source, CastContext& cast)
{
    return name_precheck(caster, source, cast, "Кого ты хочешь призвать?\r\n");
}

bool gate_precheck(CHAR_DATA* caster, int source, CastContext& cast)
{
    return name_precheck(caster, source, cast, "К кому ты хочешь перенестись?\r\n");
}
