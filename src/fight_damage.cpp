// The damage pipeline: every point of damage, from the attacker's level to
// the victim's death, passes through deal_damage.
#include "fight_damage.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "act.h"
#include "affects.h"
#include "item_wear.h"
#include "forms_powers.h"
#include "character.h"
#include "comm.h"
#include "fair_battles.h"
#include "fight.h"
#include "ninja.h"
#include "fight_blows.h"
#include "fight_death.h"
#include "fight_rules.h"
#include "handlers.h"
#include "info.h"
#include "mem.h"
#include "random.h"
#include "resist.h"
#include "riding.h"
#include "script_events.h"
#include "script_value.h"
#include "service_standins.h"
#include "act_obj.h"
#include "skills.h"
#include "spells.h"
#include "tables.h"
#include "update.h"
#include "visibility.h"
#include "wear.h"
#include "wizard.h"
#include "tracks.h"
#include "position.h"
#include "fight_commands.h"

namespace {

// This cap is the last act of resisted_damage. The shields and tuned_damage come later, and the
// result of the tuning is not held to it again.
constexpr int MAX_DAMAGE = 30000;
// The text shown in death_penalty spells this number out, so the two must change together.
constexpr int QUEST_POINTS_LOST = 20;
constexpr int RIDER_FALL_PULSES = 24;
// The idle timer must be greater than this, so 480 is the first value that lets a player recall.
constexpr int AUTORECALL_IDLE = 479;

// Guards the index into skill_table: 0, the nameless -1 and the numbers of plain blows all fail,
// so callers may pass whatever sn they were given.
bool is_skill(int sn)
{
    return sn >= 1 && sn < MAX_SKILL;
}

bool skill_flag(int sn, uint64_t flag)
{
    return is_skill(sn) && (skill_table[sn].flags & flag);
}

bool is_ranged(int sn)
{
    return sn > 0 && (sn == gsn_throwing || sn == gsn_bow || sn == gsn_weapon_trap);
}

// These skills strike with a real weapon, so blow_weapon looks one up for them and gives null for
// the other skills and for spells.
bool is_ranged_or_special(int sn)
{
    return sn > 0 && (is_ranged(sn) || sn == gsn_backstab || sn == gsn_charge || sn == gsn_swoop);
}

// A thrown weapon names the throw by its class.
void set_throwing_noun(OBJ_DATA* weapon)
{
    // The row lies in the shared skill_table, so the noun stays until the next throw changes it.
    // That is why deal_damage calls this before any text of the blow is built.
    SKILL_ENTRY& row = skill_table[gsn_throwing];
    switch (weapon_class_of(weapon)) {
    case 2:
        row.noun = "кинжал||а|у||ом|е";
        row.gender = 1;
        break;
    case 3:
        row.noun = "копь|е|я|ю|е|ем|е";
        row.gender = 0;
        break;
    case WEAPON_CLASS_AXE:
        row.noun = "топор||а|у||ом|е";
        row.gender = 1;
        break;
    default:
        row.noun = "оружи|е|я|ю|е|ем|е";
        row.gender = 0;
        break;
    }
}

// The weapon of the blow: none for skills and spells, which are not
// weapon blows unless ranged or special.
OBJ_DATA* blow_weapon(CHAR_DATA* ch, int sn, int flags)
{
    if (sn < PLAIN_BLOW && !is_ranged_or_special(sn))
        return nullptr;
    // A trap strikes with its own object, whatever the hands hold. Otherwise the second-hand flag
    // picks the slot, and the main hand is the default.
    OBJ_DATA* weapon = sn == gsn_weapon_trap ? current_trap_object()
                                             : worn_object(ch, (flags & DAMAGE_SECOND_HAND) ? WEAR_SECONDARY
                                                                                            : WEAR_WIELD);
    // A held object that is no weapon counts as no weapon at all, so material immunity and armour
    // wear are skipped for it.
    return is_weapon_object(weapon) ? weapon : nullptr;
}

// The damage-word filters of step 9: what a reader must have asked for.
int message_filters(CHAR_DATA* ch, CHAR_DATA* victim, int dam, int sn, int flags, bool immune)
{
    if (current_trap_object())
        return TO_SKILLSPAM;
    int filters = 0;
    // Only blows without effect are filtered, and the first one of a fight is still shown to
    // everybody because COMM_FIRSTHIT is set. A plain blow that misses later gets TO_FIGHTSPAM and
    // TO_OTHERSPAM together, since it is no spell.
    if (dam == 0 && ch != victim && !(ch->comm & COMM_FIRSTHIT)) {
        if (sn >= PLAIN_BLOW)
            filters |= TO_FIGHTSPAM;
        else if (is_skill(sn) && !immune)
            filters |= TO_SKILLSPAM;
        if (flags & DAMAGE_SPELL)
            filters |= TO_SPELLSPAM;
        if (!skill_flag(sn, SKILL_SPELL))
            filters |= TO_OTHERSPAM;
    }
    return filters;
}

// Step 6: the attacker's level, games, drink, sanctuary and the
// protections from evil and good.
int protected_damage(CHAR_DATA* ch, CHAR_DATA* victim, int dam, int kind)
{
    // The steps multiply one after another with integer rounding. A drunk attacker of level 30
    // dealing 100 gets 150, then 135; sanctuary leaves 67, and a matching protection takes 16
    // more, leaving 51.
    dam = int(dam * damage_level_multiplier(ch->level));
    if (game_raises_damage(ch))
        dam = dam * 3 / 2;
    // The tests for more than 1 here and below keep a blow of 1 from being rounded down to 0,
    // which would turn a weak hit into a miss.
    if (dam > 1 && ch->is_drunk())
        dam = dam * 9 / 10;
    if (dam > 1 && (victim->affected_by & AFF_SANCTUARY) && kind != DAM_HARM)
        dam /= 2;
    if (dam > 1 &&
        (((victim->affected_by & AFF_PROTECT_EVIL) && victim->alignment >= 350 && ch->alignment <= -350) ||
         ((victim->affected_by & AFF_PROTECT_GOOD) && victim->alignment <= -350 && ch->alignment >= 350)))
        dam -= dam / 4;
    return dam;
}

// Step 7: resistance, the weapon's material and the level gap, capped.
int resisted_damage(CHAR_DATA* ch, CHAR_DATA* victim, int dam, int kind, OBJ_DATA* weapon, bool& immune)
{
    // At 100 or more the blow is lost and marked immune for the texts. Below that the percentage
    // is taken off but at least 1 remains: resistance 30 turns 50 into 35, and a negative
    // resistance of -20 raises it to 60.
    const int r = victim->resistance(kind, true, true);
    if (r >= 100) {
        dam = 0;
        immune = true;
    } else if (dam > 0) {
        dam = std::max(1, int((100 - r) * int64_t(dam) / 100));
    }
    if (weapon) {
        // The material is judged after the damage kind. Immunity wipes out the blow, while
        // resistance and vulnerability shift it by a third only when the random bit is 0.
        switch (material_immunity(victim, weapon)) {
        case IS_IMMUNE:
            dam = 0;
            immune = true;
            break;
        case IS_RESISTANT:
            if (random_bits(1) == 0)
                dam -= dam / 3;
            break;
        case IS_VULNERABLE:
            if (random_bits(1) == 0)
                dam += dam / 3;
            break;
        default:
            break;
        }
    }
    // A victim more than 10 levels above the attacker loses 9% of the damage per extra level: with
    // a gap of 15, 200 becomes 110. At 20 the loss reaches 90%, and beyond that it stays there, so
    // the two branches meet. A blow that was above 0 keeps at least 1.
    const int gap = victim->level - ch->level;
    if (gap > 10 && dam > 0) {
        if (gap <= 20)
            dam += int((gap - 10) * int64_t(dam) * -9 / 100);
        else
            dam /= 10;
        dam = std::max(dam, 1);
    }
    return std::min(dam, MAX_DAMAGE);
}

// Step 8: a guarding gryphon, the mirror and the mana shield.
int shielded_damage(CHAR_DATA* ch, CHAR_DATA* victim, int dam, int kind)
{
    if (victim->is_pc()) {
        // The guard is stored as a script variable of the player, so it may be dead, elsewhere or
        // the player itself; each case is ruled out before it shares the blow.
        CHAR_DATA* guard = victim->vars.Get("gryphon_guarded_by", SVT_CHAR).GetChar();
        if (guard && guard != victim && !is_dead_or_invalid(guard) && guard->in_room == victim->in_room) {
            if (dam > 1)
                dam /= 2;
            // The guard takes the halved amount through the whole pipeline, with the level
            // multiplier applied again. DAMAGE_SECONDARY keeps its double and shell out of it, and
            // no damage texts are asked for. This nested call can kill, so ch is tested again
            // before the mirror.
            deal_damage(ch, guard, dam, -1, kind, DAMAGE_SECONDARY, 0);
        }
    }
    const bool facet = victim->has_facet(0, true);
    if ((victim->affected_by & AFF_MIRROR) && victim->in_room == ch->in_room && !is_dead_or_invalid(ch)) {
        // Of 200 damage 30 is reflected, or 14 when the victim has the facet. The victim is spared
        // the reflected part even when the attacker is immune to it.
        const int reflected = dam * (facet ? 7 : 15) / 100;
        dam -= reflected;
        if (reflected > 0 && check_immune(ch, kind) != IS_IMMUNE) {
            const int loss = std::max(1, reflected * (100 - ch->resistance(kind, true, true)) / 100);
            // The loss is taken straight from hit, not through deal_damage, so a reflection cannot
            // kill and cannot be reflected back.
            ch->hit = std::max(1, ch->hit - loss);
        }
        note_attacker_level(ch, victim, false);
    }
    if (victim->affected_by & AFF_MANA_SHIELD) {
        // The shield takes an eighth off, or a sixteenth with the facet, and the mana paid comes
        // off as well. For 80 damage and 4 mana, absorbed is 10 and paid is 4, which leaves 66;
        // with 10 mana or more, 60 is left.
        const int absorbed = facet ? dam / 16 : dam / 8;
        const int paid = std::clamp(victim->mana, 0, absorbed);
        victim->mana -= paid;
        dam -= absorbed + paid;
    }
    return std::max(dam, 0);
}

// Step 9: the damage texts of the attacker, the victim and the room.
void show_messages(CHAR_DATA* ch, CHAR_DATA* victim, int dam, int sn, int flags, OBJ_DATA* weapon, bool immune)
{
    if (dam > 0 && (flags & DAMAGE_STIRRUP))
        act(ch, nullptr, nullptr, TO_ALL | TO_FIGHTSPAM | TO_VIS_C1, POS_RESTING,
            "$c-Ti привстал$a на стременах и сокрушительно ударил$a!");

    // The message is filled once and shared by the three audiences, so the texts agree on damage,
    // weapon and immunity. A bow is shown as its arrow and makes even a plain blow ranged.
    DamageMessage message;
    message.dam = dam;
    message.sn = sn;
    message.ch = ch;
    message.victim = victim;
    message.immune = immune;
    message.same_room = ch->in_room == victim->in_room;
    message.ranged = is_ranged(sn) || weapon_class_of(weapon) == WEAPON_CLASS_BOW;
    message.ranged_or_backstab = message.ranged || sn == gsn_backstab;
    message.trap_from_other_room = sn == gsn_weapon_trap && !message.same_room;
    message.weapon = weapon_class_of(weapon) == WEAPON_CLASS_BOW ? effect_arrow() : weapon;
    show_damage_messages(message, message_filters(ch, victim, dam, sn, flags, immune));

    if (message.ranged && !message.same_room)
        note_attack_direction(victim, sn);
    if ((flags & DAMAGE_VORPAL) && dam > 0)
        vorpal_wound(ch, victim, sn);
    // Cleared only after message_filters has read the flag, so the opening blow is shown and later
    // misses are filtered. A call without DAMAGE_MESSAGES leaves it set.
    ch->comm &= ~COMM_FIRSTHIT;
    victim->comm &= ~COMM_FIRSTHIT;
}

const char* damage_name(int sn)
{
    // The name goes to the damage script event, so it is never null: a nameless skill and -1 both
    // give an empty string.
    if (is_skill(sn))
        return skill_table[sn].name ? skill_table[sn].name : "";
    if (sn >= PLAIN_BLOW && sn < PLAIN_BLOW + ATTACK_TYPE_COUNT)
        return attack_table[sn - PLAIN_BLOW].name;
    return "";
}

// The special and ranged attacks are skills and count as such.
DamageSource statistics_source(int sn)
{
    // Plain blows and the nameless -1 end up here, so secondary damage is counted with the
    // weapon's.
    if (!is_skill(sn))
        return DamageSource::weapon;
    return skill_flag(sn, SKILL_SPELL) ? DamageSource::spell : DamageSource::skill;
}

// Step 19: the immortals and the protected rooms keep the dying alive.
bool death_prevented(CHAR_DATA* ch, CHAR_DATA* victim)
{
    if (victim->hit > 0)
        return false;
    const bool immortal = victim->is_pc() && victim->is_immortal();
    const bool protected_room = victim->in_room && (victim->in_room->room_flags & (ROOM_SAFE | ROOM_PRISON));
    if (!immortal && !protected_room)
        return false;
    // This runs before refresh_position, so the victim never becomes POS_DEAD and no penalty or
    // corpse follows. The stored walk paths of both are dropped along with the fight.
    victim->hit = 1;
    cease_fighting(victim);
    for (CHAR_DATA* c : {ch, victim})
        if (c && c->desc)
            drop_walk_path(c->desc);
    return true;
}

// Step 21.
void pain_texts(CHAR_DATA* victim, int dam, int hit_before)
{
    if (victim->position <= POS_INCAP)
        return;
    // With max_hit 100 the marks are 25 and 12. Falling from 30 to 20 gives the bleeding text and
    // from 20 to 10 the last warning; falling from 30 to 10 crosses both but shows just the first.
    const int q = victim->max_hit / 4;
    if (dam > q)
        write_to_char("Это было действительно БОЛЬНО!\r\n", victim);
    if (hit_before >= q && victim->hit < q)
        write_to_char("{wТы {RИСТЕКАЕШЬ КРОВЬЮ!{x\r\n", victim);
    else if (hit_before >= q / 2 && victim->hit < q / 2)
        write_to_char("{RКАРАУЛ!!! ТЫ СЕЙЧАС ПРОТЯНЕШЬ НОГИ!!!{x\r\n", victim);
}

// Step 22: a mount that falls throws its rider.
void throw_rider(CHAR_DATA* victim)
{
    CHAR_DATA* rider = victim->rider;
    // Only a position below sleeping throws the rider, so a mount that merely sleeps keeps it.
    if (!rider || victim->position >= POS_SLEEPING)
        return;
    act(rider, nullptr, victim, TO_CHAR | TO_SELF | TO_OTHERS, POS_RESTING, "$c-ti падае$yшь|т| с $C2!");
    set_daze(rider, RIDER_FALL_PULSES);
    rider->wait = std::max(rider->wait, RIDER_FALL_PULSES);
    unlink_rider(rider, true);
}

// Step 23.1: what a dead player pays for its death.
void death_penalty(CHAR_DATA* ch, CHAR_DATA* victim)
{
    if (victim->is_npc() || !victim->pcdata || ch == victim || war_death_keeps_experience(victim, ch) ||
        in_running_game(victim) || (victim->pcdata->pk_group == 1 && ch && ch->is_pc()))
        return;
    // Below level 101 two thirds of the experience gained within the level are lost: with a cost
    // of 1000 per level, level 10 and 10600 experience, progress is 600 and 400 go. The loss never
    // reaches below the level's own start. From 101 on quest points are paid instead, if there are
    // enough.
    if (victim->level < 101) {
        const int64_t progress = victim->exp - int64_t(level_exp_cost(victim, -1)) * victim->level;
        if (progress > 0)
            add_experience(victim, -int(progress * 2 / 3), nullptr);
    } else if (!victim->in_arena() && victim->pcdata->quest_points >= QUEST_POINTS_LOST) {
        victim->pcdata->quest_points -= QUEST_POINTS_LOST;
        write_to_char("Ты теряешь 20 квест-очков.\r\n", victim);
    }
}

// Step 23.3: the looter's share of the corpse.
void loot_corpse(CHAR_DATA* looter, OBJ_DATA* corpse)
{
    // The credited killer may be a mobile, a master in another room or the victim itself, so it
    // must be a living player beside a corpse it can see.
    if (!looter || !corpse || is_dead_or_invalid(looter) || looter->is_npc() || !looter->pcdata ||
        looter->in_room != corpse->in_room || !can_see_obj(looter, corpse))
        return;
    const uint64_t config = looter->pcdata->config;
    if (corpse->item_type == ITEM_MONEY) {
        autoloot_corpse(looter, corpse);
        return;
    }
    if (corpse->item_type != ITEM_CORPSE_NPC)
        return;
    autoloot_corpse(looter, corpse);
    if ((config & CONFIG_AUTOLOOK) && looter->position > POS_SLEEPING && corpse->contains)
        look_in(looter, corpse);
    // The contents are read again after the looting. A player who asked for loot or gold does not
    // sacrifice a corpse that still holds something; one who asked for neither sacrifices it full.
    if ((config & CONFIG_AUTOSAC) && !((config & (CONFIG_AUTOLOOT | CONFIG_AUTOGOLD)) && corpse->contains)) {
        char argument[] = "corpse";
        do_sacrifice(looter, argument);
    }
}

// Step 24: a link-dead player hurt by another prays its way home.
void maybe_autorecall(CHAR_DATA* ch, CHAR_DATA* victim)
{
    if (victim->is_npc() || victim->desc || ch == victim || !victim->pcdata)
        return;
    // The longer the victim's wait, the rarer the prayer: with wait 0 the roll passes each time,
    // with wait 3 once in four.
    if (number_range(0, victim->wait) != 0 || !(victim->pcdata->config & CONFIG_AUTORECALL) ||
        victim->has_adrenaline() || (victim->affected_by & (AFF_SLEEP | AFF_CHARM)) ||
        victim->timer <= AUTORECALL_IDLE)
        return;
    char argument[] = "";
    do_recall(victim, argument);
}

} // namespace

// The steps run in a fixed order: engagement, reductions, texts, tuning, the script event, loss of
// hit points, then waking or death. A false return may also mean that the blow was swallowed or
// that death was prevented, so callers can't read it as an untouched victim.
bool deal_damage(CHAR_DATA* ch, CHAR_DATA* victim, int dam, int sn, int kind, int flags, int bash_stage)
{
    if (!victim || !ch)
        return false;

    // Steps 2 and 3: the weapon, and concealment ends.
    OBJ_DATA* weapon = blow_weapon(ch, sn, flags);
    if (sn > 0 && sn == gsn_throwing)
        set_throwing_noun(weapon);
    // An archer in another room and a trap's owner stay hidden; the victim is revealed in either
    // case.
    if (ch->in_room == victim->in_room && sn != gsn_weapon_trap)
        strip_concealment(ch);
    strip_concealment(victim);

    // Step 4.
    if (victim->position <= POS_MORTAL)
        return false;
    if (!(flags & DAMAGE_NO_ENGAGE) && engage_victim(ch, victim, sn, 1, flags) != 0)
        return false;

    // Step 5: the double and the shell.
    if ((dam > 0 || sn == gsn_bash) && !(flags & DAMAGE_SECONDARY)) {
        // Area skills pass the double by but still meet the shell. Bash comes here even with no
        // damage, since its effects alone are worth stopping.
        if (!(is_skill(sn) && (skill_table[sn].target & TAR_AREA)) && double_takes_blow(ch, victim, flags))
            return false;
        if ((victim->comm & COMM_SHELL) && shell_absorbs(ch, victim, sn))
            return sn == gsn_bash;
    }

    bool immune = false;
    // Raw damage skips this step and the shields, yet still meets resistance, the level gap and
    // the cap.
    if (!(flags & DAMAGE_RAW))
        dam = protected_damage(ch, victim, dam, kind);
    dam = resisted_damage(ch, victim, dam, kind, weapon, immune);
    if (!(flags & DAMAGE_RAW) && ch != victim)
        dam = shielded_damage(ch, victim, dam, kind);
    if (is_dead_or_invalid(victim))
        return false;

    if (flags & DAMAGE_MESSAGES)
        show_messages(ch, victim, dam, sn, flags, weapon, immune);
    // Placed before the exit for zero damage, so a bash that hurts nobody still has its texts and
    // effects.
    if (sn > 0 && sn == gsn_bash && bash_stage > 0)
        bash_stage_effects(ch, victim, bash_stage);
    if (dam == 0)
        return false;

    if (weapon && ch != victim)
        random_armour_hit(ch, victim, weapon);

    // Step 13: the skill's tuning, after the cap.
    if (is_skill(sn))
        dam = tuned_damage(sn, dam, ch->level, forced_outcome != 0 || vorpal_mode || power_of_elements_computed);

    // The script may cancel the damage or end the victim. Up to here no hit points of the victim
    // were taken by this call, so leaving needs no undoing of them.
    if (CharEvent3Damage(ch, victim, dam, damage_name(sn)))
        return false;
    if (is_dead_or_invalid(victim))
        return false;

    if (ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_MATH))
        show_damage_line(ch, victim, dam, sn, "{g>>Damage>>{w");
    if (victim->is_pc() && victim->pcdata && (victim->pcdata->config & CONFIG_MATH))
        show_damage_line(victim, ch, dam, sn, "{m<<Damage<<{w");

    // A mobile's blows count for its master. The relation grows by thousandths of the victim's
    // full health: 50 damage to a victim with 200 gives 250.
    CHAR_DATA* responsible = ch->is_npc() && ch->master ? ch->master : ch;
    if (responsible != victim && responsible->is_pc() && victim->is_pc() && dam > 0)
        FAIR_BATTLES::add_relation(responsible, victim,
                                   int(int64_t(dam) * 1000 / std::max(victim->max_hit, 1)));

    const int hit_before = victim->hit;
    victim->hit -= dam;
    note_attacker_level(ch, victim, true);

    if (!mount_hit_mode)
        fight_stats_add_damage(ch, victim, dam, statistics_source(sn));

    if (death_prevented(ch, victim))
        return false;

    // Step 20: waking.
    if (victim->position == POS_SLEEPING && (victim->affected_by & AFF_SLEEP))
        victim->remove_affect_type(gsn_sleep);
    refresh_position(victim);
    if (victim->position == POS_SLEEPING && (ch == victim || (is_skill(sn) && !skill_flag(sn, SKILL_NO_WAKE)))) {
        char argument[] = "";
        do_stand(victim, argument);
    }

    pain_texts(victim, dam, hit_before);
    throw_rider(victim);

    // The penalty and the room's sustained spells are settled first, while the victim still stands
    // where it died; raw_kill removes a mobile or sends a player elsewhere. A DEATH script can
    // stop raw_kill, and the call still returns true.
    if (victim->position == POS_DEAD) {
        death_penalty(ch, victim);
        if (victim->in_room)
            sustained_spells_drop_for(victim->in_room->sustained_spells, victim);
        const bool stopped = victim->events && CharEvent("DEATH", victim, ch);
        if (!stopped && victim->valid) {
            CHAR_DATA* looter = nullptr;
            OBJ_DATA* corpse = raw_kill(ch, victim, &looter);
            loot_corpse(looter, corpse);
        }
        return true;
    }

    if (ch->is_npc() && ch->prototype)
        ch->feature_damage(victim, dam, flags);
    // Comes last because the recall may take the victim out of the room.
    maybe_autorecall(ch, victim);
    return true;
}

int set_daze(CHAR_DATA* ch, int pulses)
{
    // The return value is the pulses asked for, not the daze reached: with a daze of 30 and 24
    // pulses, the daze stays 30 and 24 is returned.
    if (!ch)
        return pulses;
    ch->comm &= ~COMM_SUSPICIOUS;
    ch->daze = std::max(ch->daze, pulses);
    return pulses;
}

double damage_level_multiplier(int level)
{
    struct Point {
        int level;
        double factor;
    };
    // The factor runs in straight lines between these points and falls between 30 and 46. Level 38
    // lies halfway there: 1.5 - 0.4 * 8 / 16 = 1.3. Levels outside the table take the nearest end.
    // Keep the levels rising, since the search stops at the first point not below the level.
    static constexpr Point points[] = {{1, 1.0}, {30, 1.5}, {46, 1.1}, {70, 1.2}, {101, 1.5}};
    if (level <= points[0].level)
        return points[0].factor;
    for (size_t i = 1; i < std::size(points); ++i)
        if (level <= points[i].level) {
            const Point& a = points[i - 1];
            const Point& b = points[i];
            return a.factor + (b.factor - a.factor) * (level - a.level) / (b.level - a.level);
        }
    return points[std::size(points) - 1].factor;
}
