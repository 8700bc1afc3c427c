// A freshly raised or loaded undead servant made ready, and the kinds'
// skill lists and animal races filled at boot.
#include "necros.h"

#include <algorithm>
#include <cstring>

#include "lookup.h"
#include "lua_qev_lib.h"
#include "mem.h"
#include "mob_features.h"
#include "skills.h"
#include "util.h"

namespace {

// Act bits of the low word a servant keeps from its mobile; the others
// (aggressive, wimpy, pet, the teachers, the healers, the changers ...)
// made sense only for the living creature.
constexpr int64_t SERVANT_KEPT_LOW_ACT = 0x828fe84b;
constexpr int64_t LOW_WORD = 0xffffffff;
constexpr int64_t CLASS_ACT = ACT_NECROMANCER | ACT_PALADIN | ACT_KNIGHT | ACT_WIZARD | ACT_NINJA | ACT_DRUID |
                              ACT_LYCANTHROPE;

// A creature of these trades or classes cannot be bent by necromancy.
constexpr int64_t UNFIT_ACT = ACT_PET | ACT_HEALER | CLASS_ACT;

// The feature each rank brings, by name; null for none.
constexpr const char* rank_features[UNDEAD_RANKS] = {
    nullptr, nullptr, nullptr, "spec_poison", "spec_chill", "spec_plague", "spec_fear", "spec_weaken",
    "spec_vampire", "spec_necromagic",
};

// The skills each kind is given on rising.
constexpr const char* spirit_skills[] = {"fly", "pass door", "invisibility", "detect invis", nullptr};
constexpr const char* flesh_skills[] = {"infravision", nullptr};
constexpr const char* ghast_skills[] = {"detect invis", "detect hidden", "detect magic", "infravision",
                                        "dark vision", nullptr};
constexpr const char* master_skills[] = {"fly", "detect invis", "detect hidden", "detect magic", "infravision",
                                         "dark vision", nullptr};
constexpr const char* const* kind_skills[UNDEAD_RANKS] = {
    flesh_skills, flesh_skills, spirit_skills, flesh_skills, spirit_skills,
    ghast_skills, spirit_skills, ghast_skills, master_skills, master_skills,
};

// The animal race each kind may raise its corpses as; none for the skeleton.
constexpr const char* kind_races[UNDEAD_RANKS] = {
    nullptr, "rat", "bat", "cat", "song bird", "dog", "sprite", "wolf", "wyvern", "dragon",
};

const FEATURE* feature_by_exact_name(const char* name)
{
    for (int i = 0; feature_table[i].name; ++i)
        if (!strcmp(feature_table[i].name, name))
            return feature_table[i].feature;
    return nullptr;
}

void make_worthless(CHAR_DATA* servant)
{
    servant->perm_hit = servant->max_hit = servant->hit = 1;
    servant->perm_mana = servant->max_mana = servant->mana = 1;
    servant->move_base = servant->max_move = servant->move = 1;
    servant->level = 0;
    servant->imm_flags = 0;
    servant->set_long_descr("{RХозяин, позволь мне упокоиться!{w");
    servant->description = "Этот мертвяк больше не подвластен некромагии.\r\n"
                           "Тебе остаётся только забрать у него вещи и уничтожить.\r\n";
}

} // namespace

bool undead_prototype_unfit(const MOB_INDEX_DATA* proto)
{
    return !proto || !necro_body_fit(proto->form_flags) || (proto->imm_flags & IMM_WEAPON) ||
           (proto->act & UNFIT_ACT) || proto->specials.has_service_feature();
}

void setup_raised_undead(CHAR_DATA* servant)
{
    if (!servant || !servant->undead)
        return;
    UNDEAD_DATA* const undead = servant->undead;
    MOB_INDEX_DATA* const proto = servant->prototype;

    // No script of the former mobile goes on acting on the servant.
    if (servant->events && !(proto && proto->events == servant->events))
        Event::Release(servant->events);
    servant->events = nullptr;
    invalidate_lua_chars(servant);

    servant->act &= ~(LOW_WORD & ~SERVANT_KEPT_LOW_ACT);
    servant->act &= ~(CLASS_ACT | ACT_SAFE);
    if (servant->master)
        undead->modes |= UNDEAD_OBEYS;

    if (proto) {
        servant->perm_damroll = proto->damroll;
        servant->perm_mana = proto->mana;
    }
    // The move stays within ten times the level at every recalculation.
    servant->recalc();
    servant->mana = std::min(servant->mana, servant->max_mana);
    servant->move = std::min(servant->move, servant->max_move);
    if (const char* name = rank_features[std::clamp(undead->rank, 0, UNDEAD_RANKS - 1)]) {
        if (const FEATURE* feature = feature_by_exact_name(name)) {
            if (!undead->features.holds(feature))
                undead->features.push(feature);
        } else {
            log_bug("setup_raised_undead: no feature %s.", name);
        }
    }

    if (undead_prototype_unfit(proto))
        make_worthless(servant);
}

void boot_undead_tables()
{
    for (int rank = 0; rank < UNDEAD_RANKS; ++rank) {
        UNDEAD_KIND& kind = undead_kinds[rank];
        kind.skills.clear();
        for (const char* const* name = kind_skills[rank]; *name; ++name) {
            const int sn = skill_number(*name);
            if (sn > 0)
                kind.skills.op_sn(true, sn, true);
            else
                log_bug("boot_undead_tables: no skill %s for the %s.", *name, kind.name);
        }
        kind.race = nullptr;
        if (const char* race_name = kind_races[rank]) {
            kind.race = race_by_name(race_name, false);
            if (!kind.race)
                log("boot_undead_tables: no race %s for the %s.", race_name, kind.name);
        }
    }
}
