// Immunities, resistances and vulnerabilities to damage kinds and weapon
// materials, and magic resistance against spells.
#include "resist.h"

#include <algorithm>
#include <cstring>

#include "act.h"
#include "comm.h"
#include "forms.h"
#include "materials.h"
#include "mem.h"
#include "necros.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "util.h"

namespace {

// Answers how strongly a character withstands a kind of damage, a weapon's material or a spell.
// check_immune reduces the flag words to one Immunity value; CHAR_DATA::resistance builds a
// percentage from stored values, armour, level and that answer; check_mresist rolls against the
// magic percentage and tells the room. A shape-shifted player's form row replaces the usual
// calculation, and undead servants have rules of their own. Kind numbers index damage_kind_table
// and the resist arrays, so their order matters throughout.
constexpr int LAST_TABLE_KIND = 21;

// The first match wins, so a character both resistant and vulnerable to a material counts as
// resistant. check_immune instead lets opposite marks cancel in some cases.
int flag_answer(CHAR_DATA* ch, int64_t bit)
{
    if (ch->imm_flags & bit)
        return IS_IMMUNE;
    if (ch->res_flags & bit)
        return IS_RESISTANT;
    if (ch->vuln_flags & bit)
        return IS_VULNERABLE;
    return IS_NORMAL;
}

// An undead servant's kind scales its resistances, in tenths.
int undead_factor(CHAR_DATA* ch)
{
    // 10 tenths leaves values unchanged and serves when there is no row.
    const UNDEAD_KIND* kind = undead_kind_row(ch);
    return kind ? kind->resist_scale : 10;
}

// The form's resistances stand for a shape-shifted player's own.
const TRANSMUTTER_FORM* shape_row(CHAR_DATA* ch)
{
    return ch->is_pc() ? get_char_form(ch) : nullptr;
}

} // namespace

// Rows are found by kind number, so their order must follow DamageKind; a new kind needs its row
// at the matching place.
static_assert(DAM_KINDS == 23, "resist.h declares the table with 23 rows");
// Kinds 0..22; kinds 4 and above up to 21 are magical.
const DamageKindRow damage_kind_table[DAM_KINDS] = {
    {"none", "нет", 0},
    {"bash", "удар", IMM_BASH},
    {"pierce", "укол", IMM_PIERCE},
    {"slash", "рубящий", IMM_SLASH},
    {"fire", "огонь", IMM_FIRE},
    {"cold", "холод", IMM_COLD},
    {"lightning", "электричество", IMM_LIGHTNING},
    {"acid", "кислота", IMM_ACID},
    {"poison", "яд", IMM_POISON},
    {"negative", "чёрная", IMM_NEGATIVE},
    {"holy", "белая", IMM_HOLY},
    {"energy", "энергия", IMM_ENERGY},
    {"mental", "разум", IMM_MENTAL},
    {"disease", "болезнь", IMM_DISEASE},
    {"water", "вода", IMM_WATER},
    {"light", "свет", IMM_LIGHT},
    {"other", "разное", 0},
    {"harm", "боль", IMM_HARM},
    {"charm", "чары", IMM_CHARM},
    {"sound", "звук", IMM_SOUND},
    {"air", "воздух", IMM_AIR},
    {"earth", "земля", IMM_EARTH},
    {"magic", "магия", 0},
};

int check_immune(CHAR_DATA* ch, int kind)
{
    if (!ch || kind < 0 || kind >= DAM_KINDS)
        return IS_NORMAL;
    // For kind 0 only weapon immunity counts; general resistance and vulnerability are ignored.
    if (kind == DAM_NONE)
        return (ch->imm_flags & IMM_WEAPON) ? IS_IMMUNE : IS_NORMAL;

    int d = IS_NORMAL;
    if (kind <= LAST_TABLE_KIND) {
        // Kinds 1 to 3 answer to the weapon bits, 4 to 21 to the magic bits. General immunity ends
        // the matter even when the character is vulnerable to the particular kind.
        const int64_t general = kind <= DAM_SLASH ? IMM_WEAPON : IMM_MAGIC;
        if (ch->imm_flags & general)
            return IS_IMMUNE;
        d = (ch->vuln_flags & general) ? IS_VULNERABLE : (ch->res_flags & general) ? IS_RESISTANT : IS_NORMAL;
    }

    // DAM_OTHER has no bit and keeps the general answer. DAM_MAGIC skipped the general step too,
    // so it comes out as normal whatever the flags.
    const int64_t bit = damage_kind_table[kind].bit;
    if (kind > LAST_TABLE_KIND || !bit)
        return d;
    if (ch->imm_flags & bit)
        return IS_IMMUNE;
    // The kind's own bit refines the general answer: opposites cancel, equal ones don't add up.
    // Resistance to magic with vulnerability to fire gives normal for fire, while resistance to
    // both is still just resistance.
    switch (d) {
    case IS_RESISTANT:
        return (ch->vuln_flags & bit) ? IS_NORMAL : IS_RESISTANT;
    case IS_VULNERABLE:
        return (ch->res_flags & bit) ? IS_NORMAL : IS_VULNERABLE;
    default:
        // With no general mark, vulnerability to the kind outweighs resistance to it.
        if (ch->vuln_flags & bit)
            return IS_VULNERABLE;
        return (ch->res_flags & bit) ? IS_RESISTANT : IS_NORMAL;
    }
}

int CHAR_DATA::resistance(int kind, bool use_flags, bool add_bonuses)
{
    if (kind < DAM_BASH || kind > DAM_MAGIC || kind == DAM_OTHER)
        return 0;
    // A form's row has no entry for kind 0, so bash is at index 0. Its value is returned as it
    // stands, without armour, flags or the cap of 100.
    if (const TRANSMUTTER_FORM* row = shape_row(this))
        return row->resist[kind - 1];

    const bool plain_mobile = is_npc() && !undead;
    int e = resist[kind];
    // For undead the holy and magic values replace the stored ones; the rest are scaled, so a
    // stored 25 with a scale of 15 becomes 37.
    if (undead) {
        if (kind == DAM_HOLY)
            e = -20;
        else if (kind == DAM_MAGIC)
            e = 0;
        else
            e = undead_factor(this) * e / 10;
    }

    if (add_bonuses && kind != DAM_MAGIC) {
        // Each weapon kind has its own armour entry, and all the others share the fourth. Division
        // drops the remainder: 280 against bash adds 2, and 450 against fire adds 3.
        switch (kind) {
        case DAM_BASH: e += armor[1] / 140; break;
        case DAM_PIERCE: e += armor[0] / 140; break;
        case DAM_SLASH: e += armor[2] / 140; break;
        default: e += armor[3] / 150; break;
        }
        // Level 57 with a bonus of 5 adds 6; a negative sum adds nothing.
        if (plain_mobile)
            e += std::max(0, (level + level_bonus) / 10);
    }

    // This holds even when use_flags is false, because the flag step below leaves out DAM_MAGIC.
    if (plain_mobile && kind == DAM_MAGIC && (imm_flags & IMM_MAGIC))
        return 100;

    if (use_flags && kind != DAM_MAGIC) {
        switch (check_immune(this, kind)) {
        case IS_IMMUNE: return 100;
        // Resistance follows the undead scale, 49 at a scale of 15, but the vulnerability penalty
        // stays 33 for everyone.
        case IS_RESISTANT: e += undead ? undead_factor(this) * 33 / 10 : 33; break;
        case IS_VULNERABLE: e -= 33; break;
        default: break;
        }
    }
    // Only the top is capped; negative results pass through.
    return std::min(e, 100);
}

int material_immunity(CHAR_DATA* victim, OBJ_DATA* weapon)
{
    if (!victim || !weapon)
        return IS_NORMAL;
    const int material = material_flags(weapon);
    int64_t bit = 0;
    // Only the first matching material is judged, so a weapon of both silver and iron is tested as
    // silver alone.
    if (material & MATERIAL_SILVER)
        bit = IMM_SILVER;
    else if (material & MATERIAL_IRON)
        bit = IMM_IRON;
    else if (material & MATERIAL_WOOD)
        bit = IMM_WOOD;
    return bit ? flag_answer(victim, bit) : IS_NORMAL;
}

// A true answer means the spell was resisted and the messages have been sent.
bool check_mresist(CHAR_DATA* caster, CHAR_DATA* victim, int skill)
{
    if (!caster) {
        log_bug("check_mresist: ch is NULL");
        return false;
    }
    if (!victim) {
        if (skill == -1)
            log_bug("check_mresist: victim is NULL, sn = -1");
        else
            log_bug("check_mresist: victim is NULL, spell %s",
                    skill >= 0 && skill < MAX_SKILL && skill_table[skill].name ? skill_table[skill].name : "?");
        return false;
    }
    // A sleeping victim, or one in any lower position, never resists.
    if (victim->position <= POS_SLEEPING)
        return false;

    int r;
    if (const TRANSMUTTER_FORM* row = shape_row(victim))
        r = row->resist[DAM_MAGIC - 1];
    else if (victim->undead)
        r = 0;
    else if (victim->is_npc() && (victim->imm_flags & IMM_MAGIC))
        r = 100;
    else
        r = std::min(victim->resistance(DAM_MAGIC, false, false), 100);

    // A value of 30 resists on rolls 1 to 30; 0 or less never resists, and 100 always does.
    if (r < number_range(1, 100))
        return false;

    if (caster == victim)
        write_to_char("Ты сопротивляешься своему заклинанию.\r\n", victim);
    else if (caster->in_room && caster->in_room == victim->in_room) {
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$Ci сопротивляется твоему заклинанию.");
        act(caster, nullptr, victim, TO_ROOM, POS_RESTING, "$C-Ti сопротивляе$Yшься|тся| заклинанию $cr.");
    } else if (victim->in_room) {
        // Caster and victim are not in the same room here, so the victim's room hears of the spell
        // without the caster being named.
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti сопротивляе$yшься|тся| чьему-то заклинанию.");
    }
    return true;
}

const char* resist_list_text(bool russian, const int* values, int mode, int threshold)
{
    // The next call overwrites the text, so use or copy one result before asking for another.
    static char buffer[4608];
    if (!values)
        return nullptr;
    buffer[0] = '\0';
    size_t used = 0;
    // The array is indexed by kind, so it must hold 23 entries, though entry 0 is not read.
    for (int kind = 1; kind <= DAM_MAGIC; ++kind) {
        const int v = values[kind];
        bool listed;
        switch (mode) {
        case 1: listed = v == 100; break;
        case 2: listed = v != 100 && v >= threshold; break;
        case 3: listed = v != 100 && v <= -threshold; break;
        default: listed = v != 100; break;
        }
        if (!listed)
            continue;
        const char* name = russian ? damage_kind_table[kind].rus_name : damage_kind_table[kind].name;
        const size_t need = (used ? 2 : 0) + strlen(name);
        // The strict limit keeps a byte for the terminator; a name that would not fit ends the
        // list whole rather than cut.
        if (used + need >= sizeof buffer)
            break;
        if (used) {
            memcpy(buffer + used, ", ", 2);
            used += 2;
        }
        memcpy(buffer + used, name, strlen(name) + 1);
        used += strlen(name);
    }
    return used ? buffer : nullptr;
}
