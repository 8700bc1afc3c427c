// The identify spell: a full report on an object for the caster.
#include <ctime>
#include <string>

#include "affects.h"
#include "character.h"
#include "comm.h"
#include "fight_blows.h"
#include "find.h"
#include "flags.h"
#include "grammar.h"
#include "info_spells.h"
#include "manuals.h"
#include "materials.h"
#include "mem.h"
#include "mudstate.h"
#include "service_standins.h"
#include "skills.h"
#include "spells.h"
#include "stats.h"
#include "tables.h"
#include "util.h"

namespace {

// Flags every player may learn of; the rest are the game's own marks.
constexpr uint32_t SHOWN_EXTRA_LOW = 0xf75dbff7;
// Applied to the upper 32 bits of the object's extra flags, as the mask above is to the lower 32.
constexpr uint32_t SHOWN_EXTRA_HIGH = 0xc63577ee;
// A bit of the upper word that show_header adds for a weapon whose own flags hold WEAPON_VOICE,
// even if the object's extra flags lack it.
constexpr uint32_t VOICE_EXTRA_HIGH = 0x4000;
// Widened to 64 bits before the shift, since a 32-bit value cannot be shifted by 32.
constexpr int64_t DECAY_STOPPED = int64_t(0x2000) << 32;
// Trust must be above this value, so 101 does not see the extra section and 102 does.
constexpr int IMMORTAL_TRUST = 101;
// Width of one step of lock difficulty: 1 to 49 takes the first lock text, 50 to 99 the second,
// and 250 to 299 the last.
constexpr int LOCK_BAND = 50;

// Indexed by a weapon's value[0], so the order is fixed. Number 11 has no text and its null holds
// the place, keeping the sabre at 12.
const char* const WEAPON_CLASS_TEXTS[] = {
    "экзотический (exotic).\r\n", "меч (sword).\r\n",       "кинжал (dagger).\r\n",    "копьё (spear).\r\n",
    "палица (mace/club).\r\n",    "топор (axe).\r\n",       "цеп (flail).\r\n",        "хлыст (whip).\r\n",
    "алебарда (polearm).\r\n",    "лук (bow).\r\n",         "посох (staff).\r\n",      nullptr,
    "кривой меч (sabre).\r\n",
};

const char* const LOCK_TEXTS[] = {
    "Установлен очень лёгкий замок.\r\n", "Установлен лёгкий замок.\r\n",   "Установлен простой замок.\r\n",
    "Установлен обычный замок.\r\n",      "Установлен сложный замок.\r\n",  "Установлен очень сложный замок.\r\n",
};

bool is_weapon_type(int item_type)
{
    return item_type == ITEM_WEAPON || item_type == ITEM_TAIL_WEAPON;
}

// Negative numbers, numbers past the table and the gap at 11 all give the text for an unknown
// class.
const char* weapon_class_text(int weapon_class)
{
    if (weapon_class < 0 || weapon_class >= int(std::size(WEAPON_CLASS_TEXTS)) || !WEAPON_CLASS_TEXTS[weapon_class])
        return "неизвестный.\r\n";
    return WEAPON_CLASS_TEXTS[weapon_class];
}

// A number outside the table is read as material 0, so the lookup stays within bounds.
std::string material_text(bool russian, int material)
{
    if (material < 0 || material >= MATERIAL_COUNT)
        material = 0;
    return russian ? material_table[material].rus_name : material_table[material].name;
}

// An out-of-range number falls back to liquid 0. The English name is taken as it is, while the
// Russian one is first put through gram_string; the returned string owns its text, so the local
// buffer may go.
std::string liquid_text(bool russian, int liquid)
{
    if (liquid < 0 || liquid >= LIQUID_COUNT)
        liquid = 0;
    if (!russian)
        return liquid_table[liquid].name;
    char name[GRAM_TEXT_SIZE];
    gram_string(name, liquid_table[liquid].rus_name, '1');
    return name;
}

// The spell text follows the word for level directly, so a non-empty one must bring its own
// separator. Weapons pass an empty string.
void charges_line(CHAR_DATA* caster, int charges, int level, const std::string& spells)
{
    print_to_char(caster, "Имеет %d %s %d уровня%s.\r\n", charges, plural_form(charges, "заряд", "заряда", "зарядов"),
                  level, spells.c_str());
}

// Prints what every object has. Both halves of the extra flags are masked before naming, so marks
// outside the two masks never reach the caster.
void show_header(CHAR_DATA* caster, OBJ_DATA* obj, bool russian)
{
    uint32_t high = uint32_t(uint64_t(obj->extra_flags) >> 32) & SHOWN_EXTRA_HIGH;
    if (is_weapon_type(obj->item_type) && (obj->value[4] & WEAPON_VOICE))
        high |= VOICE_EXTRA_HIGH;
    const std::string flags = extra_flag_names(russian, uint32_t(obj->extra_flags) & SHOWN_EXTRA_LOW, high);
    const std::string type = object_type_text(russian, obj->item_type);
    print_to_char(caster, "Объект '%s'\r\nТип: %s, материал: %s, доп. флаги: %s.\r\n", obj->name, type.c_str(),
                  material_text(russian, obj->material).c_str(), flags.c_str());
    // Weight is counted in tenths: 35 prints as 3.5.
    print_to_char(caster, "Вес: %.1f, стоит: %d, уровень: %d, использование: %s.\r\n", obj->gross_weight() / 10.0,
                  obj->cost, obj->level, wear_flag_names(russian, uint32_t(obj->wear_flags)));
}

// Gives two averages, one for the weapon by itself and one for the caster's own hands, the second
// only while the object is worn.
void show_weapon(CHAR_DATA* caster, OBJ_DATA* obj, bool russian)
{
    write_to_char("Класс оружия: ", caster);
    write_to_char(weapon_class_text(obj->value[0]), caster);
    // An object marked ITEM_AUTO, or one without a prototype, counts by its own level; others
    // count by the prototype's. This level serves only the flag bonus.
    const int level = (obj->extra_flags & ITEM_AUTO) || !obj->prototype ? obj->level : obj->prototype->level;
    // Added to both averages after everything else, so damage_modifier does not scale it.
    const double bonus = weapon_flag_bonus(obj, level);
    print_to_char(caster, "Среднее повреждение от этого оружия: %.1f.\r\n", weapon_base_damage(obj, false) + bonus);
    if (obj->wear_loc == WEAR_NONE)
        write_to_char("В твоих руках: надень и узнаешь.\r\n", caster);
    else
        print_to_char(caster, "В твоих руках: %.1f.\r\n",
                      damage_modifier(caster, obj, weapon_average_damage(caster, obj)) + bonus);
    if (obj->value[4])
        print_to_char(caster, "Флаги оружия: %s\r\n", weapon_flag_table.names_of(russian, uint32_t(obj->value[4])));
    // The prototype decides whether charges are mentioned at all, but the number is the object's
    // own, so a weapon that has used them up still reports zero.
    if (obj->prototype && obj->prototype->charges > 0)
        charges_line(caster, obj->charges, obj->level, "");
}

// Capacity and weight limit are both kept in tenths, but only the capacity keeps its fraction: 255
// prints as 25.5 for the first and 25 for the second.
void show_container(CHAR_DATA* caster, OBJ_DATA* obj, bool russian)
{
    print_to_char(caster, "Ёмкость: %.1f  Макс. вес: %d  флаги: %s\r\n", obj->value[0] / 10.0, obj->value[3] / 10,
                  container_flag_table.names_of(russian, uint32_t(obj->value[1])));
    const int multiplier = obj->weight_multiplier();
    // At 100 percent the contents weigh what they weigh, so there is nothing to report.
    if (multiplier != 100)
        print_to_char(caster, "Множитель веса: %d%%\r\n", multiplier);
    // For a container the charges field holds the difficulty of its lock; zero or less prints no
    // lock line.
    const int difficulty = obj->charges;
    if (difficulty > 0) {
        // A difficulty of 120 gives band 2, the simple lock. From 300 on the band lies past the
        // table and the caster reads that the lock could not be identified.
        const int band = difficulty / LOCK_BAND;
        write_to_char(band < int(std::size(LOCK_TEXTS)) ? LOCK_TEXTS[band] : "Замок идентифицировать не удалось.\r\n",
                      caster);
    }
}

// Joins the names of the exit flags in value[1] and the portal flags in value[2] into one line.
void show_portal(CHAR_DATA* caster, OBJ_DATA* obj, bool russian)
{
    const std::string exits = obj->value[1] ? exit_flag_table.names_of(russian, uint32_t(obj->value[1])) : "";
    std::string gates = obj->value[2] ? portal_flag_table.names_of(russian, uint32_t(obj->value[2])) : "";
    // With no flags of either kind the portal table is asked for its name for zero, so that the
    // line has something to show.
    if (exits.empty() && gates.empty())
        gates = portal_flag_table.names_of(russian, 0);
    // The separating space is printed only when both lists have text.
    print_to_char(caster, "Свойства портала: %s%s%s.\r\n", exits.c_str(),
                  !exits.empty() && !gates.empty() ? " " : "", gates.c_str());
    // A portal of unlimited uses counts none.
    if (obj->charges > 0)
        print_to_char(caster, "Энергии портала хватит только на %d %s.\r\n", obj->charges,
                      plural_form(obj->charges, "перемещение", "перемещения", "перемещений"));
}

// The same value slots mean different things for each type, so they must be read only under the
// matching case. Types not listed add nothing to the report.
void show_by_type(CHAR_DATA* caster, OBJ_DATA* obj, bool russian)
{
    switch (obj->item_type) {
    case ITEM_SCROLL:
    case ITEM_POTION:
    case ITEM_PILL:
        // The four slots hold spells and value[0] their level. Only when all four are empty is the
        // spell called undefined.
        if (!obj->value[1] && !obj->value[2] && !obj->value[3] && !obj->value[4])
            write_to_char("Неопределённое заклинание неизвестного уровня.\r\n", caster);
        else
            print_to_char(caster, "Заклинание %d уровня%s.\r\n", obj->value[0],
                          spell_names_text(caster, obj->value[1], obj->value[2], obj->value[3], obj->value[4]).c_str());
        break;
    case ITEM_WAND:
        // A wand keeps its level in value[0] but its spells in value[3] and value[4]; the charges
        // come from the object's own field.
        charges_line(caster, obj->charges, obj->value[0], spell_names_text(caster, obj->value[3], obj->value[4], 0, 0));
        break;
    case ITEM_WEAPON:
    case ITEM_TAIL_WEAPON:
        show_weapon(caster, obj, russian);
        break;
    case ITEM_ARMOR:
        print_to_char(caster, "Класс брони против укола: %d, удара: %d, рубящего удара: %d, прочих: %d.\r\n",
                      obj->value[0], obj->value[1], obj->value[2], obj->value[3]);
        break;
    case ITEM_CONTAINER:
        show_container(caster, obj, russian);
        break;
    case ITEM_DRINK_CON:
        // value[0] is the capacity and value[1] what is left, both in tenths; an empty vessel
        // names no liquid.
        if (obj->value[1] <= 0)
            print_to_char(caster, "Тут пусто (ёмкость - %.1f).\r\n", obj->value[0] / 10.0);
        else
            print_to_char(caster, "Содержит %s{w (%.1f из %.1f).\r\n", liquid_text(russian, obj->value[2]).c_str(),
                          obj->value[1] / 10.0, obj->value[0] / 10.0);
        break;
    case ITEM_FOUNTAIN:
        print_to_char(caster, "Содержит %s{w.\r\n", liquid_text(russian, obj->value[2]).c_str());
        break;
    case ITEM_PORTAL:
        show_portal(caster, obj, russian);
        break;
    case ITEM_MANUAL: {
        const int skill = obj->value[1];
        // The number is checked before it indexes the skill table; an invalid one is reported as a
        // skill, not a spell.
        const bool spell = valid_skill(skill) && (skill_table[skill].flags & SKILL_SPELL);
        // Written without a line end, so whatever show_manual_details prints first continues this
        // line.
        write_to_char(spell ? "Заклинание" : "Умение", caster);
        show_manual_details(caster, obj);
        break;
    }
    default:
        break;
    }
}

// Speaks only of perishable material with time left on its timer, and only to a caster who has
// some of the fresh blood skill.
void show_decay(CHAR_DATA* caster, OBJ_DATA* obj)
{
    if (!(material_flags(obj) & MATERIAL_PERISHABLE) || obj->timer <= 0 || get_skill(caster, gsn_fresh_blood) <= 0)
        return;
    const char* ticks = plural_form(obj->timer, "тик", "тика", "тиков");
    if (obj->extra_flags & DECAY_STOPPED)
        print_to_char(caster, "Процесс гниения был приостановлен за %d %s до полного разложения.\r\n", obj->timer,
                      ticks);
    else
        print_to_char(caster, "Предмет разлагается. Процесс закончится примерно через %d %s.\r\n", obj->timer, ticks);
}

// Whether the affect display showed a number the condition changes.
bool shows_numbers(const OBJ_DATA* obj)
{
    // Flags and spell-like applies at or above APPLY_SPELL do not count, nor does a zero modifier;
    // one numeric affect is enough.
    for (const AFFECT& af : obj->affected)
        if (af.apply != APPLY_NONE && af.apply < APPLY_SPELL && af.modifier != 0)
            return true;
    return false;
}

// Condition 100 is neutral and prints no remark: 80 reports numbers weakened by 20 percent, 130
// reports them strengthened by 30.
void show_affects(CHAR_DATA* caster, OBJ_DATA* obj)
{
    obj->affected.show(caster, 0);
    // Without numeric affects the condition has nothing to change, so it is not mentioned.
    if (!shows_numbers(obj))
        return;
    if (obj->condition < 100)
        print_to_char(caster, "Предмет повреждён, поэтому все эффекты, выраженные в числах, ослаблены на %d%%.\r\n",
                      100 - obj->condition);
    else if (obj->condition > 100)
        print_to_char(caster,
                      "Предмет в отличном состоянии, поэтому все эффекты, выраженные в числах, усилены на %d%%.\r\n",
                      obj->condition - 100);
}

void show_loot(CHAR_DATA* caster, OBJ_DATA* obj)
{
    // Either an owner or a time is enough for a line; with neither, nothing is known.
    if (obj->owner_id == 0 && obj->first_owned == 0)
        return;
    char ago[64];
    // An owner without a recorded time passes 1 in place of zero. The immortal section likewise
    // treats 1 as no known time.
    time_ago(ago, time_t(obj->first_owned ? obj->first_owned : 1), false, current_time);
    // The test for zero keeps an unowned object from matching a caster whose id is also zero.
    const bool own = obj->owner_id != 0 && obj->owner_id == caster->id;
    print_to_char(caster, "Добыто%s %s.\r\n", own ? " тобой" : "", ago);
}

// Adds the exact time and the finder's id to what show_loot tells everyone, and prints its lines
// even when both are unknown.
void show_immortal_info(CHAR_DATA* caster, OBJ_DATA* obj)
{
    if (caster->trust <= IMMORTAL_TRUST)
        return;
    write_to_char("=== Immortal only info ===\r\n", caster);
    const char* when = obj->first_owned > 1 ? time_to_text(time_t(obj->first_owned)) : nullptr;
    print_to_char(caster, "Добыто: %s.\r\n", when ? when : "неизвестно когда");
    if (obj->owner_id == 0) {
        write_to_char("Добытчик: {Wне указан{x.\r\n", caster);
        return;
    }
    // The name can be given only for a finder who is online; otherwise the id stands with a
    // question mark.
    if (CHAR_DATA* looter = lookup_online_player_by_id(int(obj->owner_id)))
        print_to_char(caster, "Добытчик Id: %d ({W%s{w).\r\n", int(obj->owner_id), looter->name);
    else
        print_to_char(caster, "Добытчик Id: %d (?).\r\n", int(obj->owner_id));
}

} // namespace

constinit const Class_spell_identify Class_spell_identify::object{};

// Chooses the language once and hands it to the sections that name flags, materials and liquids.
// Without a caster or an object nothing is printed.
void Class_spell_identify::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int, ROOM_INDEX_DATA*,
                                   CastContext&) const
{
    if (!caster || !obj)
        return;
    const bool russian = is_russian(caster);
    show_header(caster, obj, russian);
    show_by_type(caster, obj, russian);
    show_decay(caster, obj);
    show_affects(caster, obj);
    show_loot(caster, obj);
    show_immortal_info(caster, obj);
}
