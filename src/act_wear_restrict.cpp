// Who may use an object: the groups of its prototype's restriction word.
#include "act_wear.h"

#include <strings.h>
#include <utility>

#include "character.h"
#include "classes.h"
#include "comm.h"
#include "service_standins.h"
#include "skills.h"
#include "superclass.h"
#include "tables.h"
#include "util.h"

namespace {

// A group with none or all of its bits set lets everybody through, so a word
// may restrict some groups and leave the others alone.
bool group_restricts(uint64_t word, int64_t group)
{
    const uint64_t bits = word & uint64_t(group);
    return bits != 0 && bits != uint64_t(group);
}

// Whether the group lets the holder of the bit through.
bool group_admits(uint64_t word, int64_t group, int64_t bit)
{
    return !group_restricts(word, group) || (word & uint64_t(bit)) != 0;
}

bool refuse(CHAR_DATA* ch, bool tell, const char* text)
{
    if (tell && text)
        write_to_char(text, ch);
    return false;
}

// Races are told apart by name: the race file numbers them in its own order.
constexpr std::pair<int64_t, const char*> race_bits[] = {
    {RESTRICT_HUMAN, "human"},       {RESTRICT_ELF, "elf"},           {RESTRICT_DWARF, "dwarf"},
    {RESTRICT_GIANT, "giant"},       {RESTRICT_HALFLING, "halfling"}, {RESTRICT_DROW, "drow"},
    {RESTRICT_HALF_GRIFFON, "half-griffon"}, {RESTRICT_SPRITE, "sprite"}, {RESTRICT_CENTAUR, "centaur"},
    {RESTRICT_ETHEREAL, "ethereal"}, {RESTRICT_LIZARD, "lizard"},
};

int64_t race_bit(const CHAR_DATA* ch)
{
    if (!ch->race || !ch->race->name)
        return 0;
    for (const auto& [bit, name] : race_bits)
        if (!strcasecmp(name, ch->race->name))
            return bit;
    return 0;
}

// The marks of the act word and the restriction bits come in different
// orders.
int64_t superclass_bit(const CHAR_DATA* ch)
{
    static const std::pair<int64_t, int64_t> pairs[] = {
        {ACT_NECROMANCER, RESTRICT_NECROMANCER}, {ACT_PALADIN, RESTRICT_PALADIN}, {ACT_WIZARD, RESTRICT_WIZARD},
        {ACT_KNIGHT, RESTRICT_KNIGHT},           {ACT_NINJA, RESTRICT_NINJA},     {ACT_DRUID, RESTRICT_DRUID},
        {ACT_LYCANTHROPE, RESTRICT_LYCANTHROPE},
    };
    const SUPERCLASS_TYPE* row = get_char_class(ch);
    if (!row)
        return 0;
    for (const auto& [mark, bit] : pairs)
        if (row->marker == mark)
            return bit;
    return 0;
}

// A mobile's class is in its act word; a player's act word holds its own
// settings in the same bits (colour is the warrior bit), so a player's
// classes are the ones it has taken.
int64_t class_bits(CHAR_DATA* ch)
{
    static const struct {
        int64_t act;
        int char_class;
        int64_t bit;
    } classes[] = {
        {ACT_CLERIC, CLASS_CLERIC, RESTRICT_CLERIC},
        {ACT_MAGE, CLASS_MAGE, RESTRICT_MAGE},
        {ACT_THIEF, CLASS_THIEF, RESTRICT_THIEF},
        {ACT_WARRIOR, CLASS_WARRIOR, RESTRICT_WARRIOR},
    };
    int64_t bits = 0;
    for (const auto& c : classes)
        if (ch->is_npc() ? (ch->act & c.act) != 0 : has_class(ch, c.char_class))
            bits |= c.bit;
    return bits;
}

int64_t ethos_bit(int ethos)
{
    switch (ethos) {
    case 1:
        return RESTRICT_LAWFUL;
    case 2:
        return RESTRICT_ETHOS_NEUTRAL;
    case 3:
        return RESTRICT_CHAOTIC;
    default:
        return 0;
    }
}

int64_t alignment_bit(const CHAR_DATA* ch)
{
    const int side = alignment_side(ch);
    return side > 0 ? RESTRICT_GOOD : side < 0 ? RESTRICT_EVIL : RESTRICT_NEUTRAL;
}

// The player-only groups: PK status, experience, superclass.
bool player_allowed(const uint64_t word, CHAR_DATA* ch, bool tell)
{
    const PC_DATA* pc = ch->pcdata;
    static const int64_t pk_bits[] = {RESTRICT_NOPK, 0, RESTRICT_YPK, RESTRICT_RPK};
    const int status = pc ? pc->pk_status : 0;
    if (status != 1 && !group_admits(word, RESTRICT_PK_STATUS, status >= 0 && status <= 3 ? pk_bits[status] : 0))
        return refuse(ch, tell, "Этот объект не могут использовать игроки с твоим ПК уровнем.\r\n");

    const unsigned earlier_classes = pc ? pc->more_classes.size() : 0;
    if (earlier_classes == 0) {
        if (!group_admits(word, RESTRICT_EXPERIENCE, RESTRICT_NEWBIE))
            return refuse(ch, tell, "Этот объект не могут использовать новички.\r\n");
    } else if (earlier_classes > 2 && ch->level > 100) {
        if (!group_admits(word, RESTRICT_EXPERIENCE, RESTRICT_HERO))
            return refuse(ch, tell, "Этот объект не могут использовать герои.\r\n");
    } else if (!group_admits(word, RESTRICT_EXPERIENCE, RESTRICT_MLT)) {
        return refuse(ch, tell, "Этот объект не могут использовать млт.\r\n");
    }

    // A superclass does not count inside global and dungeon games.
    const bool superclass = get_char_class(ch) && !in_global_or_dungeon_game(ch);
    if (superclass && !group_admits(word, RESTRICT_SC_PRESENCE, RESTRICT_SC))
        return refuse(ch, tell, "Этот объект не могут использовать персонажи, получившие суперкласс.\r\n");
    if (!superclass && !group_admits(word, RESTRICT_SC_PRESENCE, RESTRICT_NOSC))
        return refuse(ch, tell, "Этот объект не могут использовать персонажи без суперкласса.\r\n");
    return true;
}

} // namespace

bool OBJ_DATA::check_restricted(CHAR_DATA* ch, bool tell)
{
    if (!ch) {
        log_bug("OBJ_DATA::check_restricted: ch == NULL!");
        return false;
    }
    const uint64_t word = prototype ? uint64_t(prototype->wear_restrictions) : 0;
    if (word & uint64_t(RESTRICT_ALL))
        return true;

    if (ch->is_pc()) {
        if (!group_admits(word, RESTRICT_KIND, RESTRICT_PC))
            return refuse(ch, tell, "Этот объект не могут использовать игроки.\r\n");
        if (!player_allowed(word, ch, tell))
            return false;
    } else if (group_restricts(word, RESTRICT_KIND)) {
        int64_t needed = RESTRICT_NPC;
        if (ch->undead)
            needed |= RESTRICT_UNDEAD;
        if (ch->act & ACT_PET)
            needed |= RESTRICT_PET;
        if ((word & uint64_t(needed)) != uint64_t(needed))
            return false;
    }

    // A body part fits whoever it grew on.
    if (!(extra_flags & ITEM_VIS_DEATH)) {
        if (!group_admits(word, RESTRICT_RACE, race_bit(ch)))
            return refuse(ch, tell, "Твоя раса не может использовать этот объект.\r\n");
        const int64_t size_bit = ch->size >= 0 && ch->size <= 5 ? RESTRICT_SIZE_TINY << ch->size : 0;
        if (!group_admits(word, RESTRICT_SIZE, size_bit))
            return refuse(ch, tell, "Не твой размер.\r\n");
    }

    if (group_restricts(word, RESTRICT_CLASS) && !(word & uint64_t(class_bits(ch))))
        return refuse(ch, tell, "Твой класс не может использовать этот объект.\r\n");

    if (ch->is_pc()) {
        if (group_restricts(word, RESTRICT_SUPERCLASS)) {
            if (in_global_or_dungeon_game(ch) || !get_char_class(ch))
                return refuse(ch, tell, "Этот объект не могут использовать персонажи без суперкласса.\r\n");
            if (!(word & uint64_t(superclass_bit(ch))))
                return refuse(ch, tell, "Твой суперкласс не может использовать этот объект.\r\n");
        }
        if (!group_admits(word, RESTRICT_ETHOS, ethos_bit(ch->pcdata ? ch->pcdata->ethos : 0)))
            return refuse(ch, tell, "Этот объект не могут использовать персонажи твоего этоса.\r\n");
    }

    if (!group_admits(word, RESTRICT_ALIGNMENT, alignment_bit(ch)))
        return refuse(ch, tell, "Этот объект не могут использовать персонажи твоего характера.\r\n");
    return true;
}
