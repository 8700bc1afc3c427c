// The ninjas' passive rolls: fighting blind, the dan shu, fading away from
// an attack, the eagle eye's peek through an exit, who reaches higher, and
// the helmet that softens a blow on the head.
#include "ninja.h"

#include "act.h"
#include "character.h"
#include "comm.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "handlers.h"
#include "item_wear.h"
#include "learning.h"
#include "materials.h"
#include "mem.h"
#include "mudstate.h"
#include "position.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "tables.h"
#include "visibility.h"
#include "wear.h"

#include <algorithm>

namespace {

// The mobile ability that stands for the fade, and the skill such a
// mobile fades with when the table gives it none.
constexpr int64_t OFF_FADE = 0x40;
constexpr int NPC_FADE_SKILL = 50;
// Set in the game's mode word while the command that faded runs.
constexpr int64_t MUD_FADED = 0x2000;
constexpr int FADE_ATTACKER_WAIT = 12;
// A door with a lock has a keyhole to look through.
constexpr int64_t EX_KEYHOLE = EX_LOCKED;
constexpr int HELMET_MAX_CHANCE = 50;

bool may_fade(CHAR_DATA* victim)
{
    if (victim->fighting || victim->position != POS_STANDING || victim->mount)
        return false;
    if (!is_ninja(victim) && !(victim->is_npc() && (victim->off_flags & OFF_FADE)))
        return false;
    if (uint64_t(victim->affected_by) & (AFF_HOLD | AFF_SLEEP))
        return false;
    return !(victim->comm & (COMM_CRUSHAGGR | COMM_CRUSHVICT));
}

// The attack type of the attacker's main hand: its weapon's, else its own
// (always its own in another form).
int attack_type_of(CHAR_DATA* ch)
{
    OBJ_DATA* weapon = worn_object(ch, WEAR_WIELD);
    int type = is_weapon_object(weapon) && !ch->is_morphed() ? weapon->value[3] : ch->attack_type;
    return type >= 0 && type < ATTACK_TYPE_COUNT ? type : 0;
}

// The character as tall as it stands: its mount when it rides.
CHAR_DATA* standing_for(CHAR_DATA* ch)
{
    return ch->mount ? ch->mount : ch;
}

bool flies(CHAR_DATA* ch)
{
    return (uint64_t(ch->affected_by) & AFF_FLYING) != 0;
}

} // namespace

bool blind_fighting_roll(CHAR_DATA* ch)
{
    return is_ninja(ch) && skill_roll(ch, gsn_blind_fighting, 2);
}

bool dan_shu_roll(CHAR_DATA* ch, int multiplier)
{
    if (!ch)
        return false;
    int skill;
    {
        // The dan shu is not dulled by a daze.
        ScopedValue<int> undazed(ch->daze, 0);
        skill = get_skill(ch, gsn_dan_shu);
    }
    if (skill <= 0)
        return false;
    const bool success = random_percent() < skill;
    learn_by_use(ch, gsn_dan_shu, success, multiplier);
    return success;
}

bool fade_dodge(CHAR_DATA* attacker, CHAR_DATA* victim, int, int flags)
{
    if (!attacker || !victim || attacker == victim || !may_fade(victim))
        return false;
    int skill = get_skill(victim, gsn_fade);
    if (skill <= 0 && victim->is_npc() && (victim->off_flags & OFF_FADE))
        skill = NPC_FADE_SKILL;
    if (skill <= 0)
        return false;
    const bool same_room = attacker->in_room == victim->in_room;
    int dex = current_stat(victim, STAT_DEX);
    // An attack from afar is harder to feel coming.
    if (!same_room)
        dex /= 2;
    const int chance = skill * dex / 100;
    if (chance < random_percent()) {
        learn_by_use(victim, gsn_fade, false, 4);
        return false;
    }
    if (!(flags & FADE_SILENT)) {
        // The attacker reads it also from another room.
        static const char* const faded = "$n внезапно превращается в мерцающую тень, уходя от атаки.";
        act(victim, nullptr, attacker, TO_OTHERS, POS_RESTING, "%s", faded);
        act(victim, nullptr, attacker, TO_VICT, POS_RESTING, "%s", faded);
        write_to_char("Почувствовав опасность, ты делаешь отчаянный рывок в сторону!\r\n", victim);
    }
    learn_by_use(victim, gsn_fade, true, 2);
    if (same_room)
        strip_concealment(attacker);
    if (!(flags & FADE_NO_MISS)) {
        const int type = attack_type_of(attacker);
        // Not engaged again: the fade is itself part of the engagement.
        deal_damage(attacker, victim, 0, PLAIN_BLOW + type, attack_table[type].damage_kind,
                    DAMAGE_MESSAGES | DAMAGE_NO_ENGAGE, 0);
    }
    mud_state |= MUD_FADED;
    if (attacker->valid)
        wait_at_least(attacker, FADE_ATTACKER_WAIT);
    return true;
}

bool eagle_eye_peek(CHAR_DATA* ch, EXIT_DATA* exit)
{
    if (!ch || !exit || !is_ninja(ch) || !ch->desc)
        return false;
    ROOM_INDEX_DATA* to = exit->to_room;
    if (!to || !can_see_room(ch, to))
        return false;
    if (!skill_roll(ch, gsn_eagle_eye, 4))
        return false;

    if (exit->exit_info & EX_CLOSED)
        write_to_char((exit->exit_info & EX_KEYHOLE) ? "Осторожно заглянув в щелку, ты видишь...\r\n"
                                                     : "Осторожно приоткрыв дверь, ты заглядываешь туда и видишь...\r\n",
                      ch);
    else
        write_to_char((uint64_t(ch->affected_by) & AFF_MASQUERADE)
                          ? "Выглянув из укрытия, ты смотришь туда и видишь...\r\n"
                          : "Осторожно подкравшись, ты смотришь туда и видишь...\r\n",
                      ch);

    const uint64_t sight = uint64_t(ch->affected_by);
    const bool dark = room_is_dark(to);
    const bool dark_vision = (sight & AFF_DARK_VISION) != 0;
    if (dark && !dark_vision && !((sight & AFF_INFRARED) && to->people)) {
        write_to_char("...темноту.\r\n", ch);
        return false;
    }
    // The room is seen as from its inside, without the peeker entering it.
    ScopedValue<ROOM_INDEX_DATA*> inside(ch->in_room, to);
    char look[] = "";
    do_look(ch, look);
    // A player who shows exits with every look has just read them.
    const bool exits_shown = ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_AUTOEXIT);
    if ((!dark || dark_vision) && !exits_shown) {
        char automatic[] = "auto";
        do_exits(ch, automatic);
    }
    return true;
}

int reach_compare(CHAR_DATA* attacker, CHAR_DATA* victim)
{
    if (!attacker || !victim)
        return 0;
    if (victim->position <= POS_RESTING)
        return 1;
    CHAR_DATA* a = standing_for(attacker);
    CHAR_DATA* v = standing_for(victim);
    if (flies(a) != flies(v))
        return flies(a) ? 1 : -1;
    return a->size - v->size;
}

int helmet_protection(CHAR_DATA* victim)
{
    OBJ_DATA* helmet = worn_object(victim, WEAR_HEAD);
    if (!helmet || helmet->item_type != ITEM_ARMOR)
        return -1;
    return helmet->value[1];
}

bool helmet_softens(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon)
{
    if (!attacker || !victim)
        return false;
    OBJ_DATA* helmet = worn_object(victim, WEAR_HEAD);
    if (!helmet || helmet->item_type != ITEM_ARMOR)
        return false;
    int p = helmet_protection(victim);
    const int material = material_flags(helmet);
    if (material & MATERIAL_VULN_BASH)
        p = std::min(p, 5);
    else if (material & MATERIAL_UNBREAKABLE)
        p = std::max(p, 40);
    else if ((material & MATERIAL_METAL) && p <= 30)
        p = 30;
    if (std::min(p, HELMET_MAX_CHANCE) < random_percent())
        return false;
    act(attacker, helmet, nullptr, TO_ALL, POS_RESTING, "$o1 смягчает удар.");
    weapon_damages_armour(attacker, victim, weapon, WEAR_HEAD, 20, 1);
    single_hit(attacker, victim, -1, WEAR_WIELD, 0);
    learn_by_use(attacker, gsn_blackjack, false, 2);
    return true;
}
