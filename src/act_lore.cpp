// What a character knows: the special knowledge of skills (knowledge) and
// the recollection of an object kind (lore).
#include "act_obj.h"

#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "find.h"
#include "flags.h"
#include "grammar.h"
#include "handlers.h"
#include "learning.h"
#include "lookup.h"
#include "materials.h"
#include "mem.h"
#include "random.h"
#include "runes.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "template.h"
#include "util.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int KNOWLEDGE_TRUST = 101;
constexpr int LORE_MAX_LEVEL = 101;
constexpr size_t LORE_MIN_NAME = 3;
constexpr int64_t LORE_HIDDEN_AREAS = AREA_TESTING | AREA_GODSONLY | AREA_HIDDEN;
// Bits of the two extra flag words the lore keeps to itself: the marks the
// game sets on its own (smells, timers, resets, shop goods, deletion).
constexpr uint32_t LORE_LOW_MASK = 0xf75dbff7;
constexpr uint32_t LORE_HIGH_MASK = 0xc63577ee;
constexpr const char* LORE_MARKER = "{L";

const TextTemplate& knowledge_form()
{
    static const TextTemplate form("    /~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~/~~\\\n"
                                   "   |   Особые знания заклинаний и умений   |___|\n"
                                   "   |-+--+---+---+---+---+---+---+---+---+--|\n"
                                   "   | $A$B_________________________{x |  $C__%  |\n"
                                   "   |-+--+---+---+---+---+---+---+---+---+--|\n"
                                   "   |     Всего: $D заклинан$E и умен$E.    |\n"
                                   "   +-------------------------+-------------+\n");
    return form;
}

// Compares the whole word with both names of a type, without accepting part of one. A row may lack
// a Russian name, hence the null test; the table ends at a row without a name.
bool names_item_type(const char* name)
{
    for (const FLAG_ROW* row = item_type_table.rows; row->name; ++row)
        if (!text_differs(name, row->name) || (row->russian_name && !text_differs(name, row->russian_name)))
            return true;
    return false;
}

// The description has to be non-empty, and a prototype without an area passes the area test. The
// keywords are compared last, after the cheaper field tests.
bool lore_candidate(OBJ_INDEX_DATA* proto, const char* name)
{
    return proto->description.length() > 0 && proto->uid == 0 &&
           !(proto->area && (proto->area->flags & LORE_HIDDEN_AREAS)) && proto->level <= LORE_MAX_LEVEL &&
           proto->item_type != ITEM_MONEY && proto->item_type != ITEM_CORPSE_NPC &&
           proto->item_type != ITEM_CORPSE_PC && name_matches_keywords(name, proto->name);
}

void tell_lore(CHAR_DATA* ch, OBJ_INDEX_DATA* proto, OBJ_DATA* obj)
{
    char name[GRAM_TEXT_SIZE];
    gram_string(name, proto->short_descr, '1');
    const bool russian = is_russian(ch);
    const char* type = item_type_table.names_of(true, uint64_t(proto->item_type));
    const uint64_t flags = uint64_t(proto->extra_flags);
    // The 64 flag bits are split into the two words the masks are written for; bits cleared by the
    // masks are not named to the player.
    const std::string flag_names =
        extra_flag_names(russian, uint32_t(flags) & LORE_LOW_MASK, uint32_t(flags >> 32) & LORE_HIGH_MASK);
    print_to_char(ch, "'%s' тип %s, доп. флаги %s.\r\nУровень %d.\r\n", name, type ? type : "?", flag_names.c_str(),
                  proto->level);
    const int material = material_index(proto->material);
    print_to_char(ch, "Материал: %s.\r\n", material_table[material].rus_name);
    // With a real object its own affects and runes are shown, which may differ from its kind;
    // recalled by name alone, there is just the prototype to show.
    if (obj) {
        obj->affected.show(ch, AFFECT_SHOW_ONLY_KINDS);
        show_rune_affects(ch, obj);
    } else {
        proto->affected.show(ch, AFFECT_SHOW_ONLY_KINDS);
    }
    if (proto->item_type == ITEM_WEAPON || proto->item_type == ITEM_TAIL_WEAPON)
        print_attack_type(ch, proto->value[3]);
    // Prints what follows the first marker, up to the end of the description. Without a marker
    // nothing is added.
    if (const char* marker = strstr(proto->description.c_str(), LORE_MARKER))
        write_to_char(marker + strlen(LORE_MARKER), ch);
}

} // namespace

// Counts matches from 1 in the order of the hash buckets, which is not the order of vnums: number
// 2 skips the first match and returns the second. Null when there are fewer matches than asked
// for.
OBJ_INDEX_DATA* lore_prototype(const char* name, int number)
{
    int found = 0;
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket)
        for (OBJ_INDEX_DATA* proto = obj_index_bucket(bucket); proto; proto = proto->next)
            if (lore_candidate(proto, name) && ++found == number)
                return proto;
    return nullptr;
}

bool do_knowledge(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    CHAR_DATA* whom = ch;
    char word[256];
    split_first_word(argument, word);
    // Without enough trust the argument is ignored silently and the character sees its own sheet.
    if (word[0] && trust_level(ch) > KNOWLEDGE_TRUST) {
        whom = find_char_in_world(ch, word, FIND_TELL | FIND_PLAYERS, '1');
        if (!whom)
            return false;
    }
    TextTemplate sheet(knowledge_form());
    sheet.set_target(ch);
    sheet.print_line(0, true);
    sheet.print_line(1, true);
    sheet.print_line(2, true);
    int shown = 0;
    const bool russian = is_russian(ch);
    // A character without player data gets the empty form with a total of 0, as the loop ends
    // before its first turn.
    for (int sn = 0; whom->pcdata && sn < MAX_SKILL; ++sn) {
        const SKILL_ENTRY& skill = skill_table[sn];
        if (!skill.name)
            continue;
        int percent = whom->pcdata->ancient_knowledge[sn];
        const char* colour = "{Y";
        // Without ancient knowledge a skill is still listed if use spends it and it is learned.
        // Ancient 0 and learned 40 gives a green 40 with that flag, and no row without it.
        if (percent <= 0) {
            if (!(skill.high_flags & SKILL_SPENT_BY_USE) || whom->pcdata->learned[sn] <= 0)
                continue;
            percent = whom->pcdata->learned[sn];
            colour = "{G";
        }
        sheet.set_text('A', colour, true);
        sheet.set('B', russian ? skill.rus_name : skill.name, TEMPLATE_LEFT);
        sheet.set('C', percent, TEMPLATE_LEFT);
        sheet.print_line(3, true);
        ++shown;
    }
    sheet.print_line(4, true);
    sheet.set('D', shown, TEMPLATE_RIGHT);
    // The endings follow Russian counting: one for 1, another for 2 to 4, the third for 5 and
    // more, with the usual exceptions such as 11.
    sheet.set('E', plural_form(shown, "ие", "ия", "ий"), TEMPLATE_RIGHT);
    sheet.print_line(5, true);
    sheet.print_line(6, true);
    sheet.flush();
    return false;
}

// An object at hand is preferred; failing that, the word is taken as a name, with an optional
// count, and sought among the prototypes. The roll comes after the search, so an unknown name
// costs no practice.
bool do_lore(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    const int skill = get_skill(ch, gsn_lore);
    if (skill <= 0) {
        write_to_char("Ты ничего не знаешь об этом умении.\r\n", ch);
        return false;
    }
    char word[TargetSpec::NAME_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("О чём ты хочешь вспомнить?\r\n", ch);
        return false;
    }
    OBJ_DATA* obj = ch->in_room ? find_obj_here(ch, word, FIND_INVENTORY | FIND_WORN | FIND_ROOM, '4') : nullptr;
    OBJ_INDEX_DATA* proto = obj ? obj->prototype : nullptr;
    if (!proto) {
        // An object without a prototype counts as not found, and the pointer is cleared so that
        // tell_lore does not mix it with a prototype found by name.
        obj = nullptr;
        char name[TargetSpec::NAME_SIZE];
        const int number = parse_counted_name(word, name);
        // Short words and bare type names would match too many kinds. The length is in bytes, and
        // objects at hand are not held to this rule.
        if (strlen(name) < LORE_MIN_NAME || names_item_type(name)) {
            write_to_char("Недостаточно конкретное указание предмета.\r\n", ch);
            return false;
        }
        proto = number > 0 ? lore_prototype(name, number) : nullptr;
        if (!proto) {
            write_to_char("Ты ничего не знаешь о предмете с таким названием.\r\n", ch);
            return false;
        }
    }
    // A roll equal to the skill already fails. Both outcomes go to learn_by_use, which is told
    // whether the attempt succeeded.
    if (random_percent() < skill) {
        tell_lore(ch, proto, obj);
        learn_by_use(ch, gsn_lore, true, 2);
    } else {
        write_to_char("Ты не в силах вспомнить о такой вещи.\r\n", ch);
        learn_by_use(ch, gsn_lore, false, 2);
    }
    return false;
}
