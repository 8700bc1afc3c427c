// Who may attack whom: the permission check every hostile act asks, the
// engagement that follows it, and the bookkeeping of each attack.
#include "fight_rules.h"

#include "act.h"
#include "character.h"
#include "comm.h"
#include "fight.h"
#include "fight_blows.h"
#include "find.h"
#include "group.h"
#include "mem.h"
#include "necros.h"
#include "mudstate.h"
#include "name_lists.h"
#include "ninja.h"
#include "periodic_standins.h"
#include "random.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "wear.h"

#include <algorithm>
#include <cstdint>

// engage_victim stores 1 to 3 here when an attack is stopped and leaves the old value alone when
// it returns 0, so a reader needs it cleared before the attempt.
int attack_outcome;

namespace {

constexpr int64_t ROOM_ARENA = ROOM_FREE_KILL;
// One of these flags is enough, and attack_forbidden tests them on both sides: such a mobile is
// barred as a target and as an attacker.
constexpr int64_t UNTOUCHABLE_MOBILE = ACT_TRAIN | ACT_PRACTICE | ACT_HEALER | ACT_GAIN | ACT_CHANGER | ACT_SAFE;
constexpr int64_t WAR_PKRANGE = 0x40;   // attacks beyond the level range allowed
constexpr int64_t WAR_UNTOUCHED = 0x80; // nobody else may attack the players
// Any one shared bit counts. The value does not fit a signed int, hence the unsigned type here and
// the cast where it is tested.
constexpr uint32_t CAST_SPEAKS = 0xfff0b403;
constexpr int DAMAGE_NO_FADE = 0x200;
// A floor for the attacker's wait, not an addition: a wait of 5 becomes 12, a wait of 20 stays 20.
constexpr int CROWD_WAIT = 12;
// Both limits are compared with a strict "greater", so the exemption takes a trust of at least 102
// and a level of at least 103.
constexpr int GOD_TRUST = 101;
constexpr int GOD_LEVEL = 102;

bool silent(int flags)
{
    return flags & 1;
}

// The two refusal forms: a plain text, and an act format about someone.
bool refuse(CHAR_DATA* ch, int flags, const char* text)
{
    if (!silent(flags))
        write_to_char(text, refusal_recipient(ch));
    // True means "forbidden", which lets a check end in one step with return refuse(...), whether
    // or not anything was told.
    return true;
}

bool refuse_about(CHAR_DATA* ch, CHAR_DATA* about, int flags, const char* format)
{
    if (!silent(flags))
        act(refusal_recipient(ch), nullptr, about, TO_CHAR, POS_DEAD, "%s", format);
    return true;
}

bool is_damned(const CHAR_DATA* ch)
{
    return ch && ch->is_pc() && ch->pcdata && ch->pcdata->is_damned();
}

bool in_arena(const ROOM_INDEX_DATA* room)
{
    return room && (room->room_flags & ROOM_ARENA);
}

bool in_safe_room(const CHAR_DATA* ch)
{
    return ch->in_room && (ch->in_room->room_flags & ROOM_SAFE);
}

// Pets and undead servants: they follow their master into a fight and do
// not crowd it.
bool is_companion(const CHAR_DATA* ch)
{
    return ch->undead || (ch->is_npc() && (ch->act & ACT_PET));
}

bool fight_each_other(const CHAR_DATA* a, const CHAR_DATA* b)
{
    // Both directions must hold; someone who is hit while fighting a third party does not count as
    // engaged with the attacker.
    return a->fighting == b && b->fighting == a;
}

bool pkrange_war(CHAR_DATA* a, CHAR_DATA* b)
{
    return same_war(a, b) && war_has_rule(a, WAR_PKRANGE, 0);
}

// What the running games say: -1 no opinion, 0 forbidden, 1 allowed.
int games_decide(CHAR_DATA* attacker, CHAR_DATA* victim, CHAR_DATA* ch, int flags)
{
    // A silent check hands the manager a null recipient, so the verdict comes without a text.
    return GameManager::instance().may_attack(attacker, victim, silent(flags) ? nullptr : refusal_recipient(ch));
}

// A charmed follower attacks only on an order, and never its master.
bool charmed_refuses(CHAR_DATA* ch, CHAR_DATA* victim, int flags)
{
    CHAR_DATA* master = ch->master;
    // Without an order the answer is always a refusal; the branches below only choose the text,
    // with the attack on the master tested before the master's presence in the room.
    if (!ordering_master) {
        if (silent(flags))
            return true;
        if (master && victim == master)
            return refuse_about(ch, master, flags, "Но ведь $N - тво$Gй|й|я|| любим$Gый|ый|ая|| хозя$Gин|ин|йка||!");
        if (master && master->in_room == ch->in_room)
            return refuse_about(ch, master, flags, "$N запрещает тебе нападать без приказа.");
        return refuse(ch, flags, "Тебе не хочется нападать без приказа.\r\n");
    }
    // An order does not lift the ban on attacking the master. Here the master is the one who is
    // told, not the follower.
    if (master && victim == master) {
        if (!silent(flags))
            act(master, nullptr, ch, TO_CHAR, POS_DEAD, "$N слишком сильно любит тебя, чтобы причинить вред.");
        return true;
    }
    return false;
}

// The player-killing rules for an attack on a player or on someone's
// follower; r is the one the attack is decided for.
bool player_killing_forbidden(CHAR_DATA* ch, CHAR_DATA* victim, CHAR_DATA* r, int flags)
{
    if (in_same_group(ch, victim))
        return refuse(ch, flags, "Нельзя напасть на того, кто с тобой в одной группе.\r\n");
    // From here on a player's follower is judged by the standing of that player: s answers for the
    // victim as r answers for the attacker.
    CHAR_DATA* s = controlling_player(victim);
    // Losing the link protects a player only when no adrenaline is left, so dropping out in the
    // middle of a fight gives no cover.
    if (s->is_pc() && !s->desc && !s->has_adrenaline())
        return refuse(ch, flags, "Игрок в лостлинке, нападение запрещено.\r\n");
    // A verdict of the games is final in both directions: an allowed attack skips the
    // player-killing, level and tournament rules below.
    const int games = games_decide(r, s, ch, flags);
    if (games >= 0)
        return games == 0;

    // True for a player who acts for somebody else. He then needs his own place in the war or his
    // own player-killing status, not just that of r.
    const bool ch_follows = ch->is_pc() && ch != r;
    const bool war = same_war(r, s) && (!ch_follows || same_war(ch, s));
    const bool arena = in_arena(victim->in_room);
    // The arena is judged by the victim's room. There, or inside a common war, nobody needs
    // player-killing status for these three tests.
    if (!arena && !war) {
        if (!r->in_pk())
            return refuse(ch, flags, "Тебе нельзя нападать на игроков.\r\n");
        if (ch_follows && !ch->in_pk()) {
            // A player ordered against the rules: the order breaks the bond.
            unfollow(ch);
            return true;
        }
        if (!s->in_pk()) {
            if (victim->is_pc())
                return refuse_about(ch, victim, flags, "$N не участвует в поединках, оставь $S в покое.");
            if (victim->act & ACT_PET)
                return refuse_about(ch, victim, flags, "Но $N выглядит очень мило и добродушно...");
            return refuse_about(ch, victim, flags, "Хозяин $C2 не участвует в поединках.");
        }
    }
    // Two players who are not both in player killing must both stand in an arena. This catches a
    // shot from outside at someone inside, and it holds in a war too.
    if (ch->is_pc() && victim->is_pc() && !(ch->in_pk() && victim->in_pk()) &&
        !(in_arena(ch->in_room) && in_arena(victim->in_room)))
        return refuse(ch, flags, "Сперва тоже выйди на арену, как и твой противник.\r\n");
    // Only attacks downwards are limited. With r at 50 and s at 40 the gap is 4, and 50 > 44
    // refuses; at 44 against 40 the attack passes. A damned or remembered enemy, or a war without
    // the range rule, lifts the limit.
    if (r->level > s->level + level_gap(r->level, s->level) && !is_damned(s) && !r->remembers(s) &&
        !pkrange_war(r, s))
        return refuse(ch, flags, "Докучай кому-нибудь своего размера.\r\n");
    if (war)
        return false;
    // The Latin look-alike letters are the game's own.
    if (war_has_rule(r, WAR_UNTOUCHED, 0))
        return refuse(ch, flags, "Hо ты участвуешь в туpниpе!\r\n");
    if (war_has_rule(s, WAR_UNTOUCHED, 0))
        return refuse(ch, flags, "Правилами турнира запрещено нападение на участников.\r\n");
    return false;
}

int crowd_chance(int weight)
{
    // The result is a percentage before division by the attackers' weight: weight 2 gives 150, 3
    // gives 100, 7 gives 20. The caller has already let weights of 0 and 1 through.
    if (weight == 2)
        return 150;
    if (weight <= 7)
        return (8 - weight) * 20;
    if (weight == 8)
        return 0;
    return 300 / weight;
}

bool is_plain_blow(int sn)
{
    // Zero, negative numbers and numbers past the skill table all count as plain blows, so a skill
    // number that passes this test may index the table.
    return sn <= 0 || sn >= MAX_SKILL;
}

// A bow shot that a script stopped still spent its arrow.
void spend_arrow(CHAR_DATA* ch)
{
    OBJ_DATA* bow = worn_object(ch, WEAR_WIELD);
    // The count is taken down only while it is above zero, so it cannot go negative.
    if (bow && bow->item_type == ITEM_WEAPON && bow->value[0] == WEAPON_CLASS_BOW && bow->value[1] > 0)
        --bow->value[1];
}

} // namespace

bool attack_forbidden(CHAR_DATA* ch, CHAR_DATA* victim, int flags)
{
    // A missing character or one outside any room counts as forbidden, so the code below may use
    // both rooms freely.
    if (!ch || !victim || !ch->in_room || !victim->in_room)
        return true;
    // A fight already running both ways needs no new permission, not even in a safe room. Under an
    // order the full check runs, because the one who orders must be entitled as well.
    if (!ordering_master && fight_each_other(ch, victim))
        return false;
    if (trust_level(ch) > GOD_TRUST && ch->level > GOD_LEVEL)
        return false;
    ROOM_INDEX_DATA* tested = (flags & 2) ? ch->in_room : victim->in_room;
    if (tested->room_flags & ROOM_SAFE)
        return refuse(ch, flags, "Не в этой комнате.\r\n");
    // Placed after the room test: acting on oneself is allowed, but not in a safe room.
    if (ch == victim)
        return false;
    // Refused without a word even when not silent, since a text would give away the hidden player.
    if (victim->is_pc() && victim->pcdata && victim->pcdata->invis_level > trust_level(ch))
        return true;
    if ((victim->is_npc() && (victim->act & UNTOUCHABLE_MOBILE)) ||
        (ch->is_npc() && (ch->act & UNTOUCHABLE_MOBILE)))
        return refuse(ch, flags, "Боги этого не одобрят.\r\n");
    // A free mobile needs no permission of its own; only a verdict of 0 stops it, while -1 and 1
    // both let it attack.
    if (ch->is_npc() && !ch->master && !ordering_master)
        return games_decide(ch, victim, ch, flags) == 0;
    if (ch->affected_by & int64_t(AFF_CHARM)) {
        // A charmed follower that passes is not yet allowed; it still goes through the rules
        // below, decided for its responsible character.
        if (charmed_refuses(ch, victim, flags))
            return true;
    }
    CHAR_DATA* r = responsible_char(ch);
    if (victim->is_npc() && !victim->master)
        return games_decide(r, victim, ch, flags) == 0;
    return player_killing_forbidden(ch, victim, r, flags);
}

// The order matters: refusals come first, then scripts, then the bookkeeping, and the fight itself
// starts last. An attack refused early therefore leaves no adrenaline, no enemy memory and no
// fighting pair behind.
int engage_victim(CHAR_DATA* ch, CHAR_DATA* victim, int sn, int flags, int damage_flags)
{
    static const char* const kept_out = "Тебе помешали атаковать $C-tv.";
    static const char* const kept_out_room = "$cd помешали атаковать $C-tv.";
    if (ch == victim)
        return 0;
    // Skills meet the crowd before the test for a running fight, so they can be kept out even
    // between two who already fight each other. A blow with sn 0 is tested only further down.
    if (sn != 0 && !(flags & 1) && crowd_blocks_attack(ch, victim, sn, kept_out, kept_out_room)) {
        ch->wait = std::max(ch->wait, CROWD_WAIT);
        attack_outcome = 1;
        return 3;
    }
    if (fight_each_other(ch, victim))
        return 0;
    // The flag bits differ between the two functions: 2 here means silent, which is 1 there. The
    // victim's room is the one tested for safety.
    if (attack_forbidden(ch, victim, (flags & 2) ? 1 : 0)) {
        attack_outcome = 2;
        return 1;
    }
    if (is_kill_steal(ch, victim)) {
        write_to_char("Вороватое убийство не разрешено.\r\n", ch);
        attack_outcome = 2;
        return 3;
    }
    // Dropped only once the attack is permitted, so a refused attempt does not cost the attacker
    // the affect.
    if (ch->affected_by & int64_t(AFF_MASQUERADE))
        ch->remove_affect_type(gsn_masquerade);
    if (EventAttack(ch, victim)) {
        // The test for a positive number keeps a plain blow from passing as a bow shot should
        // gsn_bow be zero.
        if (sn == gsn_bow && sn > 0)
            spend_arrow(ch);
        attack_outcome = 3;
        return 3;
    }
    // A handler may have ended either of them.
    if (is_dead_or_invalid(ch) || is_dead_or_invalid(victim)) {
        attack_outcome = 3;
        return 3;
    }
    // Recorded before the crowd and fade tests below, so an attack that is blocked or dodged there
    // still counts as one.
    register_attack(ch, victim);

    int result = 0;
    // No early return here: the blow is lost and the caller gets 3, but the code below still
    // starts the fight.
    if (!(flags & 1) && crowd_blocks_attack(ch, victim, sn, kept_out, kept_out_room)) {
        attack_outcome = 1;
        result = 3;
    }
    // The range test guards the table index. Area skills skip the fade test altogether.
    const bool area_skill = sn > 0 && sn < MAX_SKILL && (skill_table[sn].target & TAR_AREA);
    // A faded attack returns before begin_fighting, so this attempt does not start a fight.
    if (!area_skill && !(damage_flags & DAMAGE_NO_FADE) && fade_dodge(ch, victim, sn, damage_flags)) {
        attack_outcome = 1;
        return 2;
    }
    if (ch->in_room == victim->in_room) {
        // Whoever already has an opponent keeps him; an attack on a second target does not switch
        // the fight.
        if (!ch->fighting) {
            begin_fighting(ch, victim);
            undead_report_attacked(ch, victim, sn);
        }
        if (!victim->fighting)
            begin_fighting(victim, ch);
    } else {
        // Shot from afar: the victim wakes.
        if (victim->affected_by & int64_t(AFF_SLEEP))
            victim->remove_affect_type(gsn_sleep);
        // Only sleeping and resting victims are raised; other positions stay as they are. No fight
        // is begun across rooms.
        if (victim->position == POS_SLEEPING || victim->position == POS_RESTING)
            victim->position = POS_STANDING;
    }
    return result;
}

// Attackers are weighed against the victim's size. With a victim of size 2 and three players of
// size 2 on him, unit is 3 and weight and player_weight are 3. The chance is 100 / 6 = 16, doubled
// to 32 for a player, so a roll of 33 or more keeps him out.
bool crowd_blocks_attack(CHAR_DATA* ch, CHAR_DATA* victim, int sn, const char* to_attacker, const char* to_room)
{
    if (!ch || !victim || ch == victim || victim->is_npc() || !victim->fighting || !victim->in_room)
        return false;
    int count = 0;
    int player_size = 0;
    int mobile_size = 0;
    for (CHAR_DATA* rch = victim->in_room->people; rch; rch = rch->next_in_room) {
        if (rch == victim || rch->fighting != victim || is_companion(rch))
            continue;
        // One is added to the size so that a creature of size 0 still takes up room.
        ++count;
        (rch->is_npc() ? mobile_size : player_size) += rch->size + 1;
    }
    const int unit = std::max(1, victim->size + 1);
    const int weight = (player_size + mobile_size) / unit;
    const int player_weight = player_size / unit;
    const int mobile_weight = mobile_size / unit;
    // A single attacker, however large, does not make a crowd.
    if (count <= 1 || weight <= 1)
        return false;

    int chance = crowd_chance(weight) / std::max(1, mobile_weight + 2 * player_weight);
    if (ch->is_pc() || is_companion(ch))
        chance *= 2;
    if (random_percent() <= chance)
        return false;

    // Only a plain opening blow is always told.
    const int spam = is_plain_blow(sn) ? clear_fight_start(ch, victim) : TO_FIGHTSPAM;
    act(ch, nullptr, victim, TO_CHAR | TO_SELF | spam, POS_RESTING, "%s", to_attacker);
    if (to_room)
        act(ch, nullptr, victim, TO_VICT | TO_OTHERS | TO_OTHERSPAM | TO_VIS_C1 | spam, POS_RESTING, "%s", to_room);
    return true;
}

bool is_kill_steal(CHAR_DATA* ch, CHAR_DATA* victim)
{
    if (!ch || !victim || !victim->fighting || !victim->in_room || victim->master)
        return false;
    // A player is protected from kill stealing only with pk_group 1, and a victim with a master
    // not at all.
    if (victim->is_pc() && !(victim->pcdata && victim->pcdata->pk_group == 1))
        return false;
    CHAR_DATA* leader = ch->group_leader();
    for (CHAR_DATA* rch = victim->in_room->people; rch; rch = rch->next_in_room) {
        // Fighters under the same group leader share the victim, so they do not count as its
        // owners.
        if (rch->fighting != victim || rch->group_leader() == leader)
            continue;
        if (rch->is_pc() || (rch->master && rch->master->is_pc()))
            return true;
    }
    return false;
}

bool interference_forbidden(CHAR_DATA* ch, CHAR_DATA* victim, bool tell)
{
    if (!ch || !victim || ch == victim || (victim->is_npc() && !victim->master))
        return false;
    CHAR_DATA* r = responsible_char(ch);
    if (victim->fighting && victim->in_room) {
        for (CHAR_DATA* rch = victim->in_room->people; rch; rch = rch->next_in_room) {
            if (rch->fighting != victim && victim->fighting != rch)
                continue;
            // Helping someone amounts to attacking his opponents, so r must be allowed to attack
            // each opposing player or follower. Free mobiles are passed over.
            if ((rch->is_pc() || rch->master) && attack_forbidden(r, rch, tell ? 0 : 1))
                return true;
        }
    }
    if (victim->is_npc() || r->is_npc() || !r->pcdata)
        return false;
    if (victim->has_adrenaline()) {
        // In a live fight the helper needs player-killing status or the arena, and in either case
        // a level within range both ways.
        const bool may = (r->pcdata->pk_group != 0 || in_arena(victim->in_room)) && in_level_range(r, victim, true);
        if (may)
            return false;
        if (tell)
            write_to_char("Ты не имеешь права помогать в этом бою.\r\n", r);
        return true;
    }
    // The adrenaline is gone but the fight is recent: a helper out of range has to wait, one
    // within range may act at once.
    if (!victim->fought_within(300) || in_level_range(r, victim, true))
        return false;
    if (tell) {
        if (r != ch)
            write_to_char("Твоё приказание не может быть выполнено сейчас.\r\n", r);
        else if (victim->fighting)
            write_to_char("Ты не имеешь права вмешиваться в бой.\r\n", r);
        else
            write_to_char("Ты сможешь это сделать, но чуть позже.\r\n", r);
    }
    return true;
}

int level_gap(int a, int b)
{
    // Levels 35 and 70 give 3, raised to 4; 65 and 70 give 6; 95 and 100 give 9, cut to 8.
    return std::clamp(std::min(a, b) / 10, 4, 8);
}

bool levels_in_range(int a, int b, bool both_ways)
{
    const int gap = level_gap(a, b);
    // Levels 54 and 50 have a gap of 5, so 54 <= 55 holds. One way, a low level may face any
    // higher one.
    return a <= b + gap && (!both_ways || b <= a + gap);
}

bool in_level_range(CHAR_DATA* a, CHAR_DATA* b, bool both_ways)
{
    if (!a || !b)
        return false;
    return pkrange_war(a, b) || levels_in_range(a->level, b->level, both_ways);
}

CHAR_DATA* controlling_player(CHAR_DATA* ch)
{
    // One step only: a master who is himself a mobile is not followed further.
    if (ch && ch->is_npc() && ch->master && ch->master->is_pc())
        return ch->master;
    return ch;
}

CHAR_DATA* refusal_recipient(CHAR_DATA* ch)
{
    // A master without a connection could not read the text, so it falls back to ch.
    if ((mud_state & MUD_ORDERED) && ordering_master && ordering_master->desc)
        return ordering_master;
    return ch;
}

void register_attack(CHAR_DATA* attacker, CHAR_DATA* victim)
{
    if (!attacker || !victim || attacker == victim)
        return;
    CHAR_DATA* v = controlling_player(victim);
    CHAR_DATA* r = responsible_char(attacker);
    // If either responsible side is in a safe room or in none, nothing at all is recorded.
    if (!v->in_room || !r->in_room || in_safe_room(v) || in_safe_room(r))
        return;
    attacker->start_adrenaline(victim);
    victim->start_adrenaline(attacker);
    // When a follower took part, the characters behind the two sides get adrenaline as well.
    if (r != attacker || v != victim) {
        r->start_adrenaline(v);
        v->start_adrenaline(r);
    }
    if (r == v)
        return;

    if (r->is_pc() && v->is_pc() && r->pcdata && v->pcdata) {
        // One side with pk_group 1 is enough to damn the attacker, unless the victim is damned
        // already or stands in an arena.
        const bool pk_group_one = r->pcdata->pk_group == 1 || v->pcdata->pk_group == 1;
        if (pk_group_one && !v->pcdata->is_damned() && !in_arena(v->in_room))
            r->pcdata->damn();
        // Attacked from far below, he may pay the visit back.
        if (r->level + level_gap(r->level, v->level) < v->level)
            remember_enemy(v, r);
        return;
    }
    // A mobile holds a grudge against the player it fought.
    CHAR_DATA* mobile = v->is_npc() ? v : r;
    // Between two mobiles the other side is no player, and no grudge is stored.
    CHAR_DATA* other = mobile == v ? r : v;
    // Both are in memory: a grudge never reads a player file.
    if (other->is_pc())
        remember_enemy(mobile, other);
}

void note_attacker_level(CHAR_DATA* attacker, CHAR_DATA* victim, bool only_if_hurt)
{
    if (!victim || !victim->is_npc())
        return;
    CHAR_DATA* who = responsible_char(attacker);
    if (!who)
        return;
    // A free mobile passes on the attacker level stored in it instead of its own level.
    const int level = who->is_npc() ? who->attacker_level : who->level;
    if (victim->top_attacker_level >= level)
        return;
    // With only_if_hurt the victim must be down to two thirds: 200 of 300 counts, 201 does not.
    // The products are 64-bit so that large hit points do not overflow, and the level is capped at
    // 127 to fit the int8_t field.
    if (!only_if_hurt || int64_t(victim->hit) * 3 <= int64_t(victim->max_hit) * 2)
        victim->top_attacker_level = int8_t(std::min(level, 127));
}

namespace {

// The one whose excitement counts: a mount's rider.
CHAR_DATA* excited_player(CHAR_DATA* ch)
{
    if (!ch)
        return nullptr;
    // With a rider present the mount's own state is ignored, even when the rider is calm.
    CHAR_DATA* t = ch->rider ? ch->rider : ch;
    return t->is_pc() && t->has_adrenaline() ? t : nullptr;
}

} // namespace

bool check_adrenaline(CHAR_DATA* ch, const char* text)
{
    CHAR_DATA* t = excited_player(ch);
    if (!t)
        return false;
    if (text)
        act(t, text, nullptr, TO_CHAR, POS_DEAD, "$t");
    return true;
}

bool check_adrenaline_recall(CHAR_DATA* ch, int cast_flags)
{
    CHAR_DATA* t = excited_player(ch);
    if (!t)
        return false;
    if (uint32_t(cast_flags) & CAST_SPEAKS)
        act(t, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ты слишком возбужд$gено|ён|ена|ены|, чтобы молиться.");
    return true;
}

bool in_running_game(CHAR_DATA* ch)
{
    return ch && GameManager::instance().game_of_char(ch) != nullptr;
}
