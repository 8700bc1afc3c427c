// What a kill is worth: the formulas, one member's share with the drift of
// its alignment, and the sharing of a mobile's death among the killer's
// group.
#include "experience.h"

#include "comm.h"
#include "db.h"
#include "fight_death.h"
#include "fight_rules.h"
#include "group.h"
#include "mem.h"
#include "mobile_specials.h"
#include "paths.h"
#include "adventure.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "update.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A victim whose experience field holds this gives nobody anything.
constexpr int64_t NO_EXPERIENCE_MARK = -999999999;

// x rounded half up. The callers build x from whole numbers with a single
// division last, so an exact half stays exact.
int round_half_up(double x)
{
    return int(std::floor(x + 0.5));
}

// The curve both estimates share between 8 levels below and the same level:
// 0.4 x (d + 9)^2, kept as the fraction 2 (d + 9)^2 / 5.
int64_t low_curve_fifths(int d)
{
    return 2 * int64_t(d + 9) * (d + 9);
}

} // namespace

int kill_experience_points(int level_difference, int power, bool mobile_victim)
{
    const int d = level_difference;
    if (d < -8)
        return 0;
    const double scale = mobile_victim ? double(power) + 1000 : 1000;
    if (d <= 0)
        return round_half_up(double(low_curve_fifths(d)) * scale / 5000);
    const double x = 5 * std::sqrt(80.0 * d);
    if (!mobile_victim || d < 10)
        return round_half_up(x * scale / 1000);
    // Far stronger mobiles pay less than the curve promises.
    return round_half_up(x * scale * 50 / (double(d + 41) * 1000));
}

int base_experience_points(int level_difference, int power, bool mobile_victim)
{
    const int d = level_difference;
    if (d < -8)
        return 0;
    const double scale = mobile_victim ? double(power) + 1000 : 1000;
    if (d <= 0)
        return round_half_up(double(low_curve_fifths(d)) * scale / 5000);
    return round_half_up(double(15 * int64_t(d) + 40) * scale / 1000);
}

int kill_experience(CHAR_DATA* ch, CHAR_DATA* victim)
{
    if (!ch || !victim)
        return 0;
    const bool mobile = victim->is_npc();
    return kill_experience_points(victim->level - ch->level, mobile ? victim->power_rating() : 0, mobile);
}

int base_experience(CHAR_DATA* ch, CHAR_DATA* victim)
{
    if (!ch || !victim)
        return 0;
    const bool mobile = victim->is_npc();
    return base_experience_points(victim->level - ch->level, mobile ? victim->power_rating() : 0, mobile);
}

namespace {

// Per mille: the chance that an alignment moves by step (+1 or -1) after a
// kill, for the player's ethos.
int alignment_step_chance(int alignment, int step, int ethos)
{
    const int e = alignment + step;
    if (std::abs(e) <= 750)
        return 1000;
    if (std::abs(e) < 1000) {
        // Towards the middle the step always comes (before the ethos):
        // only the way outwards gets harder near the ends.
        const int chance = 1250 - alignment * step;
        if (ethos == 3)
            return chance / 4;
        return ethos == 1 ? chance : chance / 2;
    }
    if (std::abs(e) == 1000)
        return ethos == 1 ? 20 : ethos == 3 ? 5 : 10;
    return 0;
}

bool alignment_drifts(CHAR_DATA* member, CHAR_DATA* victim)
{
    if (victim->is_npc() && (victim->act & ACT_NOALIGN))
        return false;
    if (in_running_game(member) && in_running_game(victim))
        return false;
    return !(second_special_area && victim->in_room && victim->in_room->area == second_special_area);
}

// The member's alignment moves one step away from the victim's, on a roll.
void drift_alignment(CHAR_DATA* member, CHAR_DATA* victim)
{
    const int c = member->alignment;
    if (c == victim->alignment)
        return;
    const int step = c > victim->alignment ? 1 : -1;
    const int ethos = member->pcdata ? member->pcdata->ethos : 0;
    if (number_range(0, 999) < alignment_step_chance(c, step, ethos))
        member->change_alignment(c + step);
}

} // namespace

int experience_share(CHAR_DATA* member, CHAR_DATA* victim, int group_level)
{
    if (!member || !victim)
        return 0;
    if ((!member->is_npc() && !victim->is_npc()) || victim->exp == NO_EXPERIENCE_MARK)
        return 0;
    const int b = kill_experience(member, victim);
    if (b <= 0)
        return 0;
    if (alignment_drifts(member, victim))
        drift_alignment(member, victim);

    int64_t share = int64_t(number_range(3 * b / 4, 5 * b / 4)) * member->level / std::max(group_level, 1);
    if (member->pcdata) {
        if (member->pcdata->incarnations == 1)
            share *= 2;
        else if (member->pcdata->incarnations == 2)
            share = share * 3 / 2;
        if (member->pcdata->pk_group != 0)
            share = share * 125 / 100;
    }
    return int(std::clamp<int64_t>(share, 0, INT32_MAX));
}

namespace {

// The killer's group as the kill finds it.
struct KillGroup {
    std::vector<CHAR_DATA*> players; // the ones who may earn
    int count = 0;                   // n: every player of the group
    int level_sum = 0;               // P
    int top_level = 0;               // M
    int bottom_level = 0;
    int mobiles = 0;
    int mobile_level_sum = 0;        // N

    void add(CHAR_DATA* ch, bool may_earn)
    {
        if (ch->is_npc()) {
            // A mount under its rider and a servant are carried along, not
            // members who fought.
            if (ch->rider || ch->undead)
                return;
            ++mobiles;
            mobile_level_sum += ch->level;
            return;
        }
        bottom_level = count == 0 ? ch->level : std::min(bottom_level, ch->level);
        top_level = std::max(top_level, ch->level);
        ++count;
        level_sum += ch->level;
        if (may_earn)
            players.push_back(ch);
    }

    int lowest_earning_level() const { return std::max(bottom_level, top_level - level_gap(top_level, top_level)); }

    int group_level() const
    {
        if (count == 1)
            return level_sum + mobile_level_sum / 2;
        if (count == 2)
            return 2 * level_sum / 3 + mobile_level_sum / 2;
        return (level_sum + mobile_level_sum) / 2;
    }

    // The percent chance of the divine reward, for a group without mobiles.
    int reward_chance() const
    {
        if (count > 1 || level_sum < 20)
            return 50;
        if (level_sum < 35)
            return 25;
        return level_sum < 44 ? 10 : 5;
    }
};

KillGroup gather_group(CHAR_DATA* killer, CHAR_DATA* credited, CHAR_DATA* victim)
{
    KillGroup group;
    bool credited_seen = false;
    if (victim->in_room)
        for (CHAR_DATA* ch = victim->in_room->people; ch; ch = ch->next_in_room) {
            if (ch == victim || !in_same_group(credited, ch))
                continue;
            credited_seen = credited_seen || ch == credited;
            group.add(ch, true);
        }
    // Away from the body the credited killer counts in the group, and earns
    // only for a blow of its own.
    if (!credited_seen)
        group.add(credited, credited == killer);
    return group;
}

// The amount of the divine reward for a share above 10.
int divine_reward(int share, int players)
{
    if (share < 30)
        return number_range(5, share / 2);
    if (players <= 3)
        return number_range(share / 2, share);
    return number_range(10, share / 3);
}

void reward_member(CHAR_DATA* member, CHAR_DATA* victim, const KillGroup& group, int group_level)
{
    if (member->level < group.lowest_earning_level()) {
        static const char* const ending[] = {"о", "", "а"};
        print_to_char(member, "Ты слишком слаб%s для этой гpуппы.\r\n", ending[member->gender()]);
        return;
    }
    if (in_war(member, nullptr)) {
        write_to_char("Во время турнира опыт не даётся.\r\n", member);
        return;
    }
    const int share = experience_share(member, victim, group_level);
    add_experience(member, share, nullptr);
    if (bonus_exp_countdown > 0) {
        const int bonus = share < 30 ? 2 * share : number_range(20, share);
        add_experience(member, bonus, "Бонус от SUPERHERO %d %s.\r\n");
    }
    if (group.mobiles == 0 && share > 10 && random_percent() <= group.reward_chance())
        add_experience(member, divine_reward(share, group.count), "Награда от Богов %d %s.\r\n");
}

// Kills that earn nobody anything, whoever made them.
bool worthless_victim(CHAR_DATA* victim)
{
    if (!victim->master && prototype_forbids_experience(victim->prototype))
        return true;
    if (victim->is_questor() || (victim->act & ACT_PET) || victim->undead)
        return true;
    return victim->in_room && victim->in_room->area && (victim->in_room->area->flags & AREA_NO_RESET);
}

} // namespace

int share_kill_experience(CHAR_DATA* killer, CHAR_DATA* credited, CHAR_DATA* victim, bool* force_part)
{
    const bool quest_kill = victim && quest_on_kill(killer, victim);
    if (force_part)
        *force_part = quest_kill;
    if (!credited || !victim || !victim->is_npc() || credited->is_npc())
        return -2;

    const KillGroup group = gather_group(killer, credited, victim);
    const int loot_level = std::max(group.lowest_earning_level() - 5, 0);
    if (group.count == 0 || worthless_victim(victim))
        return loot_level;
    // Whoever softened it up for a weaker group takes the reward and the
    // body with him.
    if (victim->top_attacker_level > group.top_level)
        return -1;
    if (victim->is_affected(gsn_necro_contagion))
        return loot_level;

    const int group_level = group.group_level();
    for (CHAR_DATA* member : group.players)
        if (member->valid)
            reward_member(member, victim, group, group_level);
    return loot_level;
}
