// Bodies of the armour spells: armor, shield, stone skin and the magic
// cloud, each an armour by the weaker of victim and caster.
#include <algorithm>
#include <array>
#include <initializer_list>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "manuals.h"
#include "mem.h"
#include "protect_spells.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "spell_classes.h"
#include "weather.h"

namespace {

// The armour by min(victim level, cast level), 0..70.
using ArmourTable = std::array<int, 71>;

// The first values as given, then the last of them repeated, or rising by
// one a level when rise is set.
constexpr ArmourTable armour_table(std::initializer_list<int> start, int rest, bool rise)
{
    ArmourTable table{};
    size_t i = 0;
    for (int value : start)
        table[i++] = value;
    for (int value = rest; i < table.size(); ++i, value += rise ? 1 : 0)
        table[i] = value;
    return table;
}

// armor: a quick climb to 50, reached at level 20.
constexpr ArmourTable ARMOR_TABLE =
    armour_table({1, 10, 12, 15, 17, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48}, 50, false);

// shield: next to nothing below level 6, then 2 a level up to 60 at 35.
constexpr ArmourTable SHIELD_TABLE = [] {
    ArmourTable table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = i < 6 ? 1 : std::min(2 * (int(i) - 5), 60);
    return table;
}();

// stone skin: slow to start, steep in the twenties, 70 from level 50.
constexpr ArmourTable STONE_SKIN_TABLE =
    armour_table({1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  3,  4,  5,  6,  8,  10, 12,
                  14, 16, 18, 20, 23, 26, 29, 32, 35, 38, 41, 44, 47, 50, 52, 54, 56,
                  58, 60, 61, 62, 63, 64, 65, 65, 66, 66, 67, 67, 68, 68, 69, 69},
                 70, false);

// magic cloud: weak below 30, then the strongest of the four, 80 at 70.
constexpr ArmourTable MAGIC_CLOUD_TABLE =
    armour_table({1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9,
                  9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 25, 30, 34, 38, 42, 46, 50},
                 51, true);

static_assert(ARMOR_TABLE[9] == 28 && ARMOR_TABLE[20] == 50 && ARMOR_TABLE[70] == 50);
static_assert(SHIELD_TABLE[5] == 1 && SHIELD_TABLE[6] == 2 && SHIELD_TABLE[35] == 60 && SHIELD_TABLE[70] == 60);
static_assert(STONE_SKIN_TABLE[49] == 69 && STONE_SKIN_TABLE[50] == 70 && STONE_SKIN_TABLE[70] == 70);
static_assert(MAGIC_CLOUD_TABLE[40] == 50 && MAGIC_CLOUD_TABLE[41] == 51 && MAGIC_CLOUD_TABLE[70] == 80);

// The fog of these sources never lifts: worn objects, race grants and
// powers, resets.
constexpr int MAGIC_CLOUD_PERMANENT = 0xae000;
// A player's own race power (or a reset) puts out his faerie glow without a
// dispel roll.
constexpr int MAGIC_CLOUD_STRIPS = 0xa000;
// Outdoors a wind stronger than this scatters the fog sooner.
constexpr int MAGIC_CLOUD_CALM_WIND = 10;

constexpr int APPLY_RESIST_BASH = APPLY_RESIST_FIRST - 1 + DAM_BASH;
constexpr int APPLY_RESIST_PIERCE = APPLY_RESIST_FIRST - 1 + DAM_PIERCE;
constexpr int APPLY_RESIST_SLASH = APPLY_RESIST_FIRST - 1 + DAM_SLASH;

// Adds the affect of an armour spell: the table's armour and, when the
// caster's ancient knowledge backs a cast of the command, a resistance to
// blows. Whether it was added.
bool add_armour(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source, int ticks,
                const ArmourTable& table, int resist)
{
    const int ac = table[size_t(std::clamp(std::min(victim->level, level), 0, 70))];
    const bool knowing = (source & AFFECT_FROM_SPELL) && caster && use_ancient_knowledge(caster, skill, true);
    if (!knowing)
        return char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, ticks, level, {{APPLY_AC, ac}});
    return char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, ticks, level,
                           {{APPLY_AC, ac},
                            {APPLY_RESIST_BASH, resist},
                            {APPLY_RESIST_PIERCE, resist},
                            {APPLY_RESIST_SLASH, resist}});
}

// The armour was there already: the caster hears so unless an object cast.
void tell_already_armoured(CHAR_DATA* caster, CHAR_DATA* victim, int source, const char* self, const char* other)
{
    if (!caster || !quiet_text_shown(source))
        return;
    if (caster == victim)
        write_to_char(self, caster);
    else
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "%s", other);
}

} // namespace

// ---------------------------------------------------------------------------
// Armor

constinit const Class_spell_armor Class_spell_armor::object{};

void Class_spell_armor::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    if (!add_armour(skill, level, caster, victim, source, skill_table[skill].duration, ARMOR_TABLE, 1)) {
        tell_already_armoured(caster, victim, source, "Hа тебе уже есть магическая защита.\r\n",
                              "$N уже имеет магическую защиту.");
        return;
    }
    write_to_awake_char("Ты чувствуешь, как что-то защищает тебя.\r\n", victim);
    if (caster && caster != victim)
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N защищ$Gено|ён|ена|| твоей магией.");
}

// ---------------------------------------------------------------------------
// Shield

constinit const Class_spell_shield Class_spell_shield::object{};

void Class_spell_shield::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                 ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    if (!add_armour(skill, level, caster, victim, source, skill_table[skill].duration, SHIELD_TABLE, 2)) {
        tell_already_armoured(caster, victim, source, "Тебя уже защищает магический щит.\r\n",
                              "$N уже имеет магический щит.");
        return;
    }
    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti окружае$yшься|тся| волшебным силовым щитом.");
}

// ---------------------------------------------------------------------------
// Stone skin

constinit const Class_spell_stone_skin Class_spell_stone_skin::object{};

void Class_spell_stone_skin::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                     int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    if (!add_armour(skill, level, caster, victim, source, skill_table[skill].duration, STONE_SKIN_TABLE, 3)) {
        tell_already_armoured(caster, victim, source, "Твоя кожа уже тверда, как камень.\r\n",
                              "Кожа $C2 уже тверда, как камень.");
        return;
    }
    act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "Кожа $c2 превращается в камень.");
    write_to_awake_char("Твоя кожа превращается в камень.\r\n", victim);
}

// ---------------------------------------------------------------------------
// Magic cloud

constinit const Class_spell_magic_cloud Class_spell_magic_cloud::object{};

void Class_spell_magic_cloud::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                      int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    // The fog puts out a faerie glow: a pink aura hides nobody.
    bool dispelled = false;
    if (uint64_t(victim->affected_by) & AFF_FAERIE_FIRE) {
        if (caster == victim && victim->is_pc() && (source & MAGIC_CLOUD_STRIPS)) {
            dispelled = victim->remove_spell(caster, gsn_faerie_fire);
            dispelled = victim->remove_spell(caster, gsn_faerie_fog) || dispelled;
        } else if (victim->is_affected(gsn_faerie_fire)) {
            dispelled = victim->try_dispel(caster, gsn_faerie_fire, level - 2,
                                           "Волшебный туман потушил {Mрозовую ауру{w вокруг $cr.", nullptr);
        } else {
            dispelled = victim->try_dispel(caster, gsn_faerie_fog, level - 5,
                                           "Волшебный туман рассеял {Mрозовый дым{w вокруг $cr.", nullptr);
        }
        if (is_dead_or_invalid(victim))
            return;
    }

    int ticks = -1;
    if (!(source & MAGIC_CLOUD_PERMANENT)) {
        ticks = std::max(5, level / 4);
        ROOM_INDEX_DATA* room = victim->in_room;
        if (room && !(room->room_flags & ROOM_INDOORS)) {
            int direction = 0;
            int force = 0;
            area_wind(room->area, &direction, &force);
            if (force > MAGIC_CLOUD_CALM_WIND)
                ticks /= number_range(5, 10);
        }
    }

    if (add_armour(skill, level, caster, victim, source, ticks, MAGIC_CLOUD_TABLE, 3)) {
        write_to_awake_char("Вокруг тебя собирается туман, скрывающий от любопытных глаз.\r\n", victim);
        act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n скрывается в клубах тумана.");
        return;
    }
    if (dispelled || !caster || !speaking_text_shown(source))
        return;
    if (uint64_t(caster->affected_by) & AFF_FAERIE_FIRE)
        write_to_char("Тебе не удалось потушить {Mрозовую ауру{w.\r\n", caster);
    else if (caster == victim)
        write_to_char("Тебя уже скрывает волшебный туман.\r\n", caster);
    else
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N уже скрыт$A волшебным туманом.");
}
