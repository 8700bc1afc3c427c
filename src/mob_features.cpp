// Mobile behaviours: names and the per-prototype list.
#include "mob_features.h"

#include <cstring>

#include "skills.h"
#include "util.h"

const FEATURE_ROW feature_table[] = {
    {"spec_breath_any", "Способности к магии: применяет драконианы.", 9, FEATURE_breath_any},
    {"spec_breath_acid", "Способности к магии: применяет едкое дыхание.", 9, FEATURE_breath_acid},
    {"spec_breath_fire", "Способности к магии: применяет огненное дыхание.", 9, FEATURE_breath_fire},
    {"spec_breath_frost", "Способности к магии: применяет леденящее дыхание.", 9, FEATURE_breath_frost},
    {"spec_breath_gas", "Способности к магии: применяет ядовитое дыхание.", 9, FEATURE_breath_gas},
    {"spec_breath_lightning", "Способности к магии: применяет шаровую молнию.", 9, FEATURE_breath_lightning},
    {"spec_cast_adept", "Профессия: лечит новичков.", 9, FEATURE_cast_adept},
    {"spec_cast_cleric", "Способности к магии: применяет заклинания клериков.", 9, FEATURE_cast_cleric},
    {"spec_cast_judge", "Способности к магии: применяет порох.", 9, FEATURE_cast_judge},
    {"spec_cast_mage", "Способности к магии: применяет заклинания магов.", 9, FEATURE_cast_mage},
    {"spec_cast_undead", "Способности к магии: применяет вампирические заклинания.", 9, FEATURE_cast_undead},
    {"spec_fido", "Другие способности: ест падаль.", 9, 0},
    {"spec_executioner", "Профессия: палач.", 9, FEATURE_executioner},
    {"spec_guard", "Профессия: стражник.", 9, 0},
    {"spec_janitor", "Профессия: дворник.", 9, 0},
    {"spec_poison", "Другие способности: ужасно ядовито.", 9, 0},
    {"spec_plague", "Другие способности: распространяет болезни.", 9, 0},
    {"spec_vampire", "Другие способности: энергетический вампир.", 9, 0},
    {"spec_fear", "Другие способности: вызывает панический страх.", 9, 0},
    {"spec_necromagic", "Другие способности: применяет некромагию.", 9, 0},
    {"spec_chill", "Другие способности: ледЯное прикосновение.", 9, 0},
    {"spec_weaken", "Другие способности: отбирает силы.", 9, 0},
    {"spec_thief", "Профессия: жулик.", 9, FEATURE_thief},
    {"spec_nasty", "Профессия: грабитель.", 9, 0},
    {"spec_questmaster", "Профессия: квестор.", 9, FEATURE_questmaster},
    {"spec_bankholder", "Профессия: банкир.", 9, 0},
    {"spec_blacksmith", "Профессия: изменяет свойства предметов (blacksmith).", 9, 0},
    {"spec_identify", "Профессия: определяет свойства предметов (identify).", 9, 0},
    {"spec_repairman", "Профессия: кузнец (repair).", 9, 0},
    {"spec_tailor", "Профессия: портной (repair).", 9, 0},
    {"spec_jeweller", "Профессия: ювелир (repair).", 9, 0},
    {"spec_magerepair", "Профессия: маг (repair). Не реализовано.", 9, 0},
    {"spec_carpenter", "Профессия: плотник (repair).", 9, 0},
    {"spec_kill_questor", "Квестор: убийство.", 0, 0},
    {"spec_steal_questor", "Квестор: воровство.", 1, 0},
    {"spec_charm_questor", "Квестор: очарование.", 2, 0},
    {"spec_heal_questor", "Квестор: лечение.", 3, 0},
    {"spec_enchant_questor", "Квестор: энчант.", 4, 0},
    {"spec_alchemy_questor", "Квестор: поиск зелий и снадобий.", 5, 0},
    {"spec_necromancy_questor", "Квестор: добыча части тела.", 6, 0},
    {"spec_search_questor", "Квестор: поиск моба.", 7, 0},
    {"spec_mine_questor", "Квестор: поиск зарытого предмета.", 8, 0},
    {"spec_magic_plant", "Не реализовано ", 9, 0},
    {nullptr, nullptr, 9, 0},
};

bool FEATURES::add(const char* name)
{
    int found = -1;
    for (int i = 0; feature_table[i].name; ++i)
        if (name[0] && !prefix_differs(name, feature_table[i].name)) {
            found = i;
            break;
        }
    if (found < 0) {
        log_bug("FEATURES::add: Feature '%s' is unknown", name);
        return false;
    }
    for (int i = 0; i < size(); ++i) {
        if (rows[i] == found) {
            log_bug("FEATURES::add: Feature '%s' already present", name);
            return false;
        }
        if (feature_table[found].questor_kind != 9 && feature_table[rows[i]].questor_kind != 9) {
            log_bug("FEATURES::add: Duplicate questor features");
            return false;
        }
    }
    rows.push_back(found);
    if (size() > 10)
        log_bug("Too many features");
    return true;
}

void FEATURES::to_text(char* out, size_t size) const
{
    if (!size)
        return;
    out[0] = '\0';
    size_t used = 0;
    for (int i = 0; i < int(rows.size()); ++i) {
        const char* name = feature_table[rows[i]].name;
        const size_t need = strlen(name) + (used ? 1 : 0);
        if (used + need >= size)
            continue;
        if (used)
            out[used++] = ' ';
        strcpy(out + used, name);
        used += strlen(name);
    }
}
