// A servant's body lent to its necromancer: seeing with its eyes (dead eye)
// and acting through it (installation).
#include <cstdint>
#include <string>

#include "act.h"
#include "arguments.h"
#include "comm.h"
#include "fight.h"
#include "handlers.h"
#include "interp.h"
#include "mem.h"
#include "necro_spells.h"
#include "necros.h"
#include "strutil.h"

constinit const Class_spell_dead_eye Class_spell_dead_eye::object{};
constinit const Class_spell_installation Class_spell_installation::object{};

namespace {

// Teachers and service mobiles keep their bodies to themselves.
constexpr int64_t POSSESS_BARRED_ACTS = ACT_TRAIN | ACT_PRACTICE | ACT_HEALER | ACT_GAIN | ACT_CHANGER | ACT_SAFE;

// A connection of its own, not one lent or switched elsewhere.
bool has_own_connection(const CHAR_DATA* ch)
{
    return ch->desc && ch->desc->character == ch && !ch->desc->own_character;
}

// The words after the servant's name: the command its body is to carry out.
std::string installation_command(CHAR_DATA* caster, const std::string& text)
{
    std::string words = text;
    TargetSpec target;
    const char* rest = target.parse(caster, words.data(), 0, '4');
    return rest ? skip_blanks(rest) : "";
}

} // namespace

void Class_spell_dead_eye::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source, ROOM_INDEX_DATA*,
                                   CastContext& cast) const
{
    CHAR_DATA* servant = find_undead_by_name(cast.text.c_str());
    if (!caster || !servant || !has_own_connection(caster) || servant->desc) {
        tell_spell_failed(caster, source);
        return;
    }
    LentConnection lent(caster, servant);
    char around[] = "";
    do_look(servant, around);
}

const char* Class_spell_dead_eye::argument_hint() const
{
    return "<истинное имя>";
}

bool Class_spell_installation::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim) {
        tell_spell_failed(caster, source);
        return false;
    }
    if (!caster->is_pc() || (caster->affected_by & AFF_CHARM) || !has_own_connection(caster) || !victim->is_npc() ||
        !victim->undead || victim->master != caster || victim->desc || (victim->act & POSSESS_BARRED_ACTS)) {
        if (speaking_text_shown(source))
            act(caster, nullptr, victim, TO_CHAR, POS_DEAD, "Ты не можешь вселиться в $Cv.");
        return false;
    }
    if (installation_command(caster, cast.text).empty() || victim->wait > 0) {
        tell_spell_failed(caster, source);
        return false;
    }
    return true;
}

void Class_spell_installation::perform(int, int, CHAR_DATA* caster, CHAR_DATA* servant, OBJ_DATA*, int source,
                                       ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !servant || !has_own_connection(caster) || servant->desc) {
        tell_spell_failed(caster, source);
        return;
    }
    char line[DESCRIPTOR_DATA::COMMAND_SIZE];
    strzcpy(line, sizeof line, installation_command(caster, cast.text).c_str());
    if (!line[0]) {
        tell_spell_failed(caster, source);
        return;
    }

    DESCRIPTOR_DATA* d = caster->desc;
    const int written = d->output_length;
    {
        LentConnection lent(caster, servant);
        OrderScope ordered(caster);
        interpret(servant, line, false);
    }
    // Whatever the body met, the connection is the caster's again, unless
    // it was closed on the way; a connection that names him shows he is
    // still there to be told.
    if (connection_pool().is_live(d) && d->character == caster && d->output_length == written)
        write_to_char("Ничего не произошло.\r\n", caster);
    if (char_pool().is_live(servant) && !servant->fighting)
        servant->act &= ~ACT_AGGRESSIVE;
}

const char* Class_spell_installation::argument_hint() const
{
    return "<команда>";
}
