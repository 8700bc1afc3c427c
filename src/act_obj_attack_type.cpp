// The line that names an attack type with the damage kind it deals and the
// armour that meets it (lore of a weapon, identify monster).
#include "act_obj.h"

#include "comm.h"
#include "grammar.h"
#include "mem.h"
#include "resist.h"
#include "tables.h"

namespace {

const char* armour_word(int kind)
{
    switch (kind) {
    case DAM_BASH: return "удара";
    case DAM_PIERCE: return "укола";
    case DAM_SLASH: return "рубящего";
    default: return "прочего";
    }
}

} // namespace

void print_attack_type(CHAR_DATA* ch, int type)
{
    if (!ch || type < 1 || type >= ATTACK_TYPE_COUNT)
        return;
    const ATTACK_TYPE& attack = attack_table[type];
    // "reply" deals a kind no row of the kinds names: there is nothing true
    // to say about it.
    if (attack.damage_kind < 0 || attack.damage_kind >= DAM_KINDS)
        return;
    char noun[GRAM_TEXT_SIZE];
    gram_string(noun, attack.noun, 'i');
    print_to_char(ch, "Тип удара: %s (%s), что соответствует 'уязвимости к %s' и 'AC от %s'.\r\n", noun, attack.name,
                  damage_kind_table[attack.damage_kind].name, armour_word(attack.damage_kind));
}
