// Services of later subsystems that the prompt reads. Each moves to its
// owner, with its real behaviour, when that is built.
#include "service_standins.h"

#include "mem.h"

const char* language_text(CHAR_DATA* ch, const char* english, const char* russian)
{
    const bool russian_exits = ch && ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_RUSEXITLANG);
    return russian_exits ? russian : english;
}

// Wars with range rules of their own come later.
bool in_level_range(CHAR_DATA* a, CHAR_DATA* b, bool both_ways)
{
    return a && b && levels_in_range(a->level, b->level, both_ways);
}

CHAR_DATA* (*script_char_variable_answer)(const ScriptVarList&, const char*) = nullptr;
CHAR_DATA* script_char_variable(const ScriptVarList& vars, const char* name)
{
    return script_char_variable_answer ? script_char_variable_answer(vars, name) : nullptr;
}

int script_int_variable(const ScriptVarList&, const char*) { return 0; }

int (*skill_prompt_bits_answer)(int) = nullptr;
int skill_prompt_bits(int sn)
{
    return skill_prompt_bits_answer ? skill_prompt_bits_answer(sn) : 0;
}

const char* (*form_name_answer)(CHAR_DATA*, bool) = nullptr;
const char* form_name(CHAR_DATA* ch, bool russian)
{
    return form_name_answer ? form_name_answer(ch, russian) : "";
}
