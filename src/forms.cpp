/*
 * Decides which skills a shape-shifted player may use and how well, and describes the forms to
 * players. boot_transmutter_forms has to run first: it links each row to its mobile prototype and
 * fills the allowed bytes that form_skill_percent later reads. A player's row is found from the
 * vnum of the body worn, by way of get_char_form and form_by_vnum, and the other queries build on
 * that row. The form view is one flag for the whole process, kept here and merely stored and
 * handed back.
 */
#include "forms.h"

#include "character.h"
#include "comm.h"
#include "db.h"
#include "find.h"
#include "flags.h"
#include "keywords.h"
#include "mem.h"
#include "skill_list.h"
#include "skills.h"
#include "util.h"

#include <algorithm>
#include <cstring>
#include <string>

// compute_allowed indexes skill_table up to FORM_SKILL_SLOTS while learned_of stops at MAX_SKILL.
// With the two equal, a skill number valid for one array is valid for the other.
static_assert(FORM_SKILL_SLOTS == MAX_SKILL, "one allowed byte per skill number");

namespace {
// Starts on, so forms are seen unless somebody switches the view off. It belongs to no single
// character: code that turns it off must put the old value back, which FormViewScope does on every
// exit.
bool form_view = true;

// Takes the address of a gsn variable because the numbers are only given at boot. A null pointer,
// as in a row without an attack, and a number of 0 are passed over.
void allow(TRANSMUTTER_FORM& form, const int* sn)
{
    if (sn && *sn > 0 && *sn < FORM_SKILL_SLOTS)
        form.allowed[*sn] = 1;
}

void forbid(TRANSMUTTER_FORM& form, const int* sn)
{
    if (sn && *sn > 0 && *sn < FORM_SKILL_SLOTS)
        form.allowed[*sn] = 0;
}

// What every lycanthrope may use in any body besides the form skills.
const int* const shared_lycanthrope_skills[] = {
    &gsn_skin_transformation, &gsn_claws_transformation, &gsn_awake_transformation, &gsn_fast_transformation,
    &gsn_battle_transformation, &gsn_gland_transformation, &gsn_hallucinations, &gsn_flicker, &gsn_false_wounds,
    &gsn_false_affects, &gsn_ephemerality, &gsn_double, &gsn_hologram, &gsn_absorption,
};

// The steps are layers and a later one overrides an earlier one, so their order matters. Kick, for
// example, may be set by the general loop, is then cleared by forbid, and comes back if the row
// lists it among its extra skills.
void compute_allowed(TRANSMUTTER_FORM& form, bool immortal_test_form)
{
    memset(form.allowed, 0, sizeof form.allowed);
    // The mastery skill of every form stays usable in every body, not only in the form it belongs
    // to.
    for (const TRANSMUTTER_FORM& other : transmutter_forms)
        allow(form, other.form_skill);
    for (const int* sn : shared_lycanthrope_skills)
        allow(form, sn);
    // Skills without the SKILL_SUPERCLASS flag are open to all forms. Counting starts at 1 because
    // 0 stands for no skill.
    for (int sn = 1; sn < FORM_SKILL_SLOTS; ++sn)
        if (!(skill_table[sn].flags & SKILL_SUPERCLASS))
            form.allowed[sn] = 1;
    // An animal neither kicks nor charms unless its own row says so.
    forbid(form, &gsn_kick);
    forbid(form, &gsn_charm_person);
    // The row's own attack and extra skills come after the two bans so that they win over them.
    allow(form, form.attack);
    for (int* const* sn = form.extra_skills; *sn; ++sn)
        allow(form, *sn);
    // Being the last layer, this can also bring back kick and charm, if their ratings[1] is above
    // 0.
    if (immortal_test_form)
        for (int sn = 1; sn < FORM_SKILL_SLOTS; ++sn)
            if (skill_table[sn].ratings[1] > 0)
                form.allowed[sn] = 1;
}
} // namespace

bool form_view_get()
{
    return form_view;
}

bool form_view_swap(bool on)
{
    bool previous = form_view;
    form_view = on;
    return previous;
}

void form_view_set(bool on)
{
    form_view = on;
}

// Row 0 gets vnum 19 and row 25 vnum 44. The gsn variables must already be numbered here, since
// allow skips a skill whose number is still 0 and nothing computes the bytes again.
void boot_transmutter_forms()
{
    note_boot_step("boot_transmutter_forms");
    for (int n = 0; n < FORM_COUNT; ++n) {
        TRANSMUTTER_FORM& form = transmutter_forms[n];
        form.prototype = get_mob_index(FORM_FIRST_VNUM + n);
        if (!form.prototype) {
            log("Prototype mob vnum %d for transmutter form %s not found.", FORM_FIRST_VNUM + n, form.name);
            fatal_exit("Prototype mob for transmutter form not found.");
        }
    }
    // Only the last row is computed as the immortals' test form, so a new row added at the end of
    // the table would take over that role.
    for (int n = 0; n < FORM_COUNT; ++n)
        compute_allowed(transmutter_forms[n], n == FORM_COUNT - 1);
}

// Null covers three cases: no character, a character in its own body, and a body whose vnum lies
// outside the form range.
const TRANSMUTTER_FORM* get_char_form(CHAR_DATA* ch)
{
    if (!ch || !ch->is_morphed())
        return nullptr;
    return form_by_vnum(ch->form->vnum);
}

// Rows are tried in table order, so a short text that fits several forms gives the earliest of
// them.
const TRANSMUTTER_FORM* form_by_name(CHAR_DATA* ch, const char* text)
{
    if (!text || !*text)
        return nullptr;
    for (const TRANSMUTTER_FORM& form : transmutter_forms) {
        const NAME_PAIR pair = {form.name, form.rus_name};
        if (pair_name_matches(&pair, ch, text))
            return &form;
    }
    return nullptr;
}

// Vnum 21 gives row 2. The range test keeps the index inside the table, which works only while the
// vnums run without a gap.
const TRANSMUTTER_FORM* form_by_vnum(int vnum)
{
    if (vnum < FORM_FIRST_VNUM || vnum > FORM_LAST_VNUM)
        return nullptr;
    return &transmutter_forms[vnum - FORM_FIRST_VNUM];
}

namespace {

// The range is tested before the byte is read, so a number outside the table simply counts as not
// allowed.
bool allows(const TRANSMUTTER_FORM& form, int sn)
{
    return sn > 0 && sn < FORM_SKILL_SLOTS && form.allowed[sn];
}

// Reads pcdata without testing it, so the caller must have made sure that ch is a player.
int learned_of(CHAR_DATA* ch, const int* sn)
{
    return sn && *sn > 0 && *sn < MAX_SKILL ? ch->pcdata->learned[*sn] : 0;
}

// The first record of the transformation affect under way: the one whose
// skill is a form skill and which carries the target row.
const AFFECT* transformation_affect(CHAR_DATA* ch)
{
    // The search relies on the number of every form skill lying between those of the first and the
    // last row.
    const int first = *transmutter_forms[0].form_skill;
    const int last = *transmutter_forms[FORM_COUNT - 1].form_skill;
    for (unsigned i = 0; i < ch->affected.size(); ++i) {
        const AFFECT& af = ch->affected[i];
        if (af.type >= first && af.type <= last && af.apply == APPLY_FORM_TARGET)
            return &af;
    }
    return nullptr;
}

} // namespace

// Scales a skill by the mastery of the form. A skill learned at 80 in a form mastered at 75 gives
// 60; while the body is changing into a form mastered at 50 it drops further to 30. Characters in
// no form, and those without pcdata, keep the learned value unchanged.
int form_skill_percent(CHAR_DATA* ch, int sn, int learned)
{
    const TRANSMUTTER_FORM* form = get_char_form(ch);
    if (!form || !ch->pcdata)
        return learned;
    int p = learned * learned_of(ch, form->form_skill) / 100;
    if (!allows(*form, sn))
        return 0;
    // During the change both bodies have a say: the skill must be allowed by the present form,
    // tested above, and by the target.
    if (ch->affected_by & AFF_MORPHING) {
        const AFFECT* af = transformation_affect(ch);
        if (!af)
            return 0;
        // Any value outside the table, -1 included, is taken as the own body, which also keeps the
        // index below within bounds.
        if (af->modifier < 0 || af->modifier >= FORM_COUNT) {
            // Back to the own body: the natural attacks go first.
            if (skill_table[sn].flags & SKILL_FORM_ONLY)
                return 0;
        } else {
            const TRANSMUTTER_FORM& target = transmutter_forms[af->modifier];
            p = p * learned_of(ch, target.form_skill) / 100;
            if (!allows(target, sn))
                return 0;
        }
    }
    // An allowed skill never falls below 2, even where the product rounds down to 0.
    return std::max(p, 2);
}

const char* form_name(CHAR_DATA* ch, bool russian)
{
    const TRANSMUTTER_FORM* form = get_char_form(ch);
    if (!form)
        return "";
    return russian ? form->rus_name : form->name;
}

namespace {

// Each text begins with a space, so the information page can join them with a bare comma.
struct AttackExtra {
    int bit;
    const char* text;
};

// In the order the card lists them.
const AttackExtra attack_extras[] = {
    {FORM_ATTACK_VAMPIRIC, " с эффектом вампиризма"},
    {FORM_ATTACK_EYE_BURN, " с шансом ожога глаз"},
    {FORM_ATTACK_SHOCK, " с шансом шока"},
    {FORM_ATTACK_MANA, " с затратой маны"},
    {FORM_ATTACK_POISON, " с шансом отравления"},
    {FORM_ATTACK_CRITICAL, " с шансом критического удара"},
    {FORM_ATTACK_BLIND, " с шансом ослепления"},
    {FORM_ATTACK_FROST, " с шансом обморожения"},
    {FORM_ATTACK_VENOM_BLIND, " с шансом ослепления ядом"},
    {FORM_ATTACK_PAIN_POINT, " с шансом попасть в болевую точку"},
};

// A number out of range or an unnamed skill gives "?", and an empty Russian name falls back to the
// English one.
const char* skill_name_for(int sn, bool russian)
{
    if (sn <= 0 || sn >= MAX_SKILL || !skill_table[sn].name)
        return "?";
    return russian && *skill_table[sn].rus_name ? skill_table[sn].rus_name : skill_table[sn].name;
}

void send(CHAR_DATA* ch, const std::string& text)
{
    write_to_char(text.c_str(), ch);
}

} // namespace

// Gathers the whole page in one string and sends it at once. A name that fits no form ends in a
// message and does not fall back to the character's own form.
void show_form_information(CHAR_DATA* ch, const char* name)
{
    if (!ch)
        return;
    const TRANSMUTTER_FORM* form;
    if (name && *name) {
        form = form_by_name(ch, name);
        if (!form) {
            write_to_char("Неизвестная форма.\r\n", ch);
            return;
        }
    } else {
        form = get_char_form(ch);
        if (!form) {
            write_to_char("Ты в обычной форме.\r\n", ch);
            return;
        }
    }
    const bool russian = is_russian(ch);
    const MOB_INDEX_DATA* proto = form->prototype;
    char line[1024];

    snprintf(line, sizeof line, "{wПараметры формы {W%s{w/{W%s{w:\r\n", form->name, form->rus_name);
    std::string page = line;
    snprintf(line, sizeof line, "Описание: %s\r\n", form->description);
    page += line;
    if (proto) {
        const char* size = size_table.names_of(russian, uint64_t(proto->size));
        snprintf(line, sizeof line, "Размер: %s.\r\n", size ? size : "?");
        page += line;
        snprintf(line, sizeof line, "Природные способности: %s.\r\n",
                 offensive_flag_table.names_of(russian, uint64_t(proto->off_flags)));
        page += line;
    }
    page += "Поправки к параметрам:\r\n";
    snprintf(line, sizeof line,
             "Str(Сил): {W%2d{w  Int(Инт): {W%2d{w  Wis(Муд): {W%2d{w  Dex(Лов): {W%2d{w  Con(Сло): {W%2d{w\r\n",
             form->stats[0], form->stats[1], form->stats[2], form->stats[3], form->stats[4]);
    page += line;
    snprintf(line, sizeof line, "HR(Точн): {W%.1f{w    AC(Брон): {W%.1f{w    Svs(Маг): {W%.1f{w\r\n",
             form->hitroll, form->armor, form->saves);
    page += line;
    snprintf(line, sizeof line, "HP(Здор): {W%.1f{w    MP(Мана): {W%.1f{w    Mov(Двж): {W%.1f{w\r\n", form->hit,
             form->mana, form->move);
    page += line;

    if (form->attack) {
        snprintf(line, sizeof line, "Альтернативная атака: {W%s{w ({Wуровень * %.2f{w)\r\n",
                 skill_name_for(*form->attack, russian), form->attack_factor);
        page += line;
        if (form->attack_extras) {
            std::string extras;
            for (const AttackExtra& extra : attack_extras) {
                if (!(form->attack_extras & extra.bit))
                    continue;
                if (!extras.empty())
                    extras += ",";
                extras += extra.text;
            }
            page += extras + ".\r\n";
        }
        if (form->eye_chance) {
            snprintf(line, sizeof line, "  Шанс повреждения глаз: {W%d{w%%\r\n", form->eye_chance);
            page += line;
        }
    } else {
        page += "Альтернативная атака: {Wотсутствует{w.\r\n";
    }

    // Permanent spells: the race's, then what the prototype changes of them.
    char spells[4608];
    const RACE_DATA* race = proto ? proto->race : nullptr;
    if (race && race->spells.size() > 0) {
        race->spells.to_text(russian, spells, sizeof spells, nullptr);
        page += std::string("Постоянные воздействия расы: {W") + spells + "{w\r\n";
    }
    if (proto) {
        proto->spells.to_text(russian, spells, sizeof spells, race ? &race->spells : nullptr);
        // An empty text or "0" means the prototype changes nothing against its race, and the line
        // is left out.
        if (*spells && strcmp(spells, "0") != 0)
            page += std::string("Постоянные воздействия формы: {W") + spells + "{w\r\n";
    }

    page += "Дополнительные умения:";
    for (int* const* sn = form->extra_skills; *sn; ++sn)
        page += std::string(" '") + skill_name_for(**sn, russian) + "'";
    page += "\r\n";
    send(ch, page);
}
