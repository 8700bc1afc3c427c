// The player commands of plain fighting.
#include "handlers.h"

#include <algorithm>

#include "act.h"
#include "arguments.h"
#include "comm.h"
#include "fight.h"
#include "fight_rules.h"
#include "find.h"
#include "group.h"
#include "keywords.h"
#include "learning.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "std/vector.h"
#include "util.h"

namespace {

constexpr int KILL_LAG = 12;

void lag(CHAR_DATA* ch, int beats)
{
    ch->wait = std::max(ch->wait, beats);
}

// Those ch may pick without naming anyone: who fights ch, ch's opponent
// and the opponent's group.
Vector<CHAR_DATA*> kill_candidates(CHAR_DATA* ch)
{
    Vector<CHAR_DATA*> found;
    if (!ch->in_room)
        return found;
    for (CHAR_DATA* rch = ch->in_room->people; rch; rch = rch->next_in_room) {
        if (rch == ch)
            continue;
        if (rch->fighting == ch || rch == ch->fighting || (ch->fighting && in_same_group(rch, ch->fighting)))
            found.push_back(rch);
    }
    return found;
}

bool is_candidate(const Vector<CHAR_DATA*>& candidates, CHAR_DATA* ch)
{
    for (CHAR_DATA* c : candidates)
        if (c == ch)
            return true;
    return false;
}

void retreat(CHAR_DATA* ch)
{
    if (!ch->fighting) {
        write_to_char("Ты и так не воюешь!\r\n", ch);
        return;
    }
    // A follower stays by its fighting master; only the master who gave the
    // order hears why.
    CHAR_DATA* master = ch->master;
    if (ch->is_npc() && !ch->undead && master && master->fighting) {
        if (ordering_master == master)
            write_to_char(master->sex == SEX_FEMALE ? "Сначала сама прекрати бой!\r\n" : "Сначала сам прекрати бой!\r\n",
                          master);
        return;
    }
    for (CHAR_DATA* rch = ch->in_room ? ch->in_room->people : nullptr; rch; rch = rch->next_in_room)
        if (rch != ch && rch->fighting == ch && rch->position == POS_FIGHTING) {
            write_to_char("Нельзя, тебя атакуют!\r\n", ch);
            return;
        }
    cease_fighting(ch);
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti отступае$yшь|т|.");
    // Who leaves a fight of his own will no longer joins his group's fights.
    if (ch->is_pc() && ch->pcdata)
        ch->pcdata->config &= ~CONFIG_AUTOASSIST;
}

} // namespace

bool do_kill(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    attack_outcome = 3;
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);

    CHAR_DATA* target = nullptr;
    if (!word[0]) {
        if (!ch->fighting) {
            write_to_char("Кого убить?\r\n", ch);
            return false;
        }
        const Vector<CHAR_DATA*> candidates = kill_candidates(ch);
        if (candidates.empty())
            return false;
        target = candidates[size_t(number_range(0, int(candidates.size()) - 1))];
    } else {
        if (keyword_matches(ch, word_after_dash(word), "-stop|-стоп")) {
            retreat(ch);
            return false;
        }
        if (ch->fighting && (uint64_t(ch->affected_by) & AFF_BLIND)) {
            const int skill = get_skill(ch, gsn_target);
            if (skill < 1 || random_percent() > skill / 2) {
                write_to_char("Непонятно, кто... где...\r\n", ch);
                learn_by_use(ch, gsn_target, false, 2);
                lag(ch, KILL_LAG);
                return false;
            }
            {
                // The aim finds the fighters around, blind as ch is.
                ScopedValue<int64_t> sighted(ch->affected_by, int64_t(uint64_t(ch->affected_by) & ~AFF_BLIND));
                target = find_char_in_room(ch, word, 0, '4');
            }
            learn_by_use(ch, gsn_target, true, 2);
            if (!target || !is_candidate(kill_candidates(ch), target)) {
                write_to_char("Таких тут не найдено.\r\n", ch);
                return false;
            }
        } else {
            target = find_char_in_room(ch, word, FIND_TELL, '4');
            if (!target)
                return false;
        }
        if (target == ch->fighting) {
            act(ch, nullptr, target, TO_CHAR | TO_SELF, POS_RESTING, "Ты уже дерёшься с н$Gим|им|ей|ими|!");
            return false;
        }
    }

    if (target == ch) {
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ты бьёшь сам$a себя. БОЛЬНО!");
        return false;
    }
    attack_outcome = 0;
    // Engaging may start the fight already: what ch reads follows whether
    // it fought before the attack.
    CHAR_DATA* opponent = ch->fighting;
    if (engage_victim(ch, target, 0, 0, 0) != 0)
        return false;
    lag(ch, KILL_LAG);
    if (!opponent) {
        begin_fighting(ch, target);
        act(ch, nullptr, target, TO_ALL, POS_RESTING, "$c-ti атакуе$yшь|т| $C-tv!");
        return false;
    }
    act(ch, nullptr, target, TO_CHAR | TO_SELF, POS_RESTING, "Ты атакуешь $Cv!");
    if (target != ch->fighting) {
        release_hold(ch, true, false);
        switch_opponent(ch, target);
    }
    act(ch, nullptr, target, TO_ROOM, POS_RESTING, "$c-ti атакуе$yшь|т| $C-tv!");
    return false;
}
