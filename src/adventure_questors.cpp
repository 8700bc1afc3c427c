// Questors: the greetings that ask them for work, the quest command, the
// gifts they refuse and the one reward every finished quest pays.
#include "adventure.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "act.h"
#include "arguments.h"
#include "comm.h"
#include "find.h"
#include "grammar.h"
#include "handlers.h"
#include "interp.h"
#include "keywords.h"
#include "quest_shop.h"
#include "login.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "service_standins.h"
#include "socials.h"
#include "stats.h"
#include "update.h"
#include "util.h"
#include "visibility.h"
#include "wiznet.h"

namespace {

// The object extra flag of things a reward was paid for already.
constexpr int64_t EXTRA_NOQUEST = int64_t(1) << 54;
// The liquid a questor is glad to drink.
constexpr int GIFT_LIQUID = 3;
// Index of the finished personal quests in the player's statistics.
constexpr int STAT_WIN_QUESTS = 4;
// Trust above which a greeting may name the target by its vnum.
constexpr int FORCED_TARGET_TRUST = 101;

// Staleness beyond which a reward shrinks to a token.
constexpr int64_t STALE_LIMIT = 36000;
// Caps what is paid as well as what is shown: quest_reward adds the clipped figure to
// quest_points. The full figure survives only in the log.
constexpr int QP_SHOWN_LIMIT = 70;
// Replaces the lower cap for QUEST_ENCHANT rewards only.
constexpr int QP_ENCHANT_LIMIT = 999;
constexpr int GOLD_LIMIT = 200;
constexpr int PRACTICE_LIMIT = 15;

// questor_gift picks a row by index and takes the bound from std::size, so rows can be added here
// without touching the call. Each row goes through act as a "%s" argument and needs its own $N.
const char* const gift_refusals[] = {
    "$N произносит '{GНа кой ляд это мне?{w'",
    "$N произносит '{GМне это не нужно{w'.",
    "$N произносит '{GМне это ни к чему{w'.",
    "$N произносит '{GЗасунь это себе...{w'",
};

// The line whose gifts the questor has answered already.
unsigned long gift_answered_line = ULONG_MAX;

// The immortal's forced target lives for one greeting only.
class ForcedTargetScope {
public:
    // Clearing on entry as well as on exit means a greeting never starts with a target left over
    // from elsewhere, and every early return in questor_social drops the one it set.
    ForcedTargetScope() { quest_forced_target = nullptr; }
    ~ForcedTargetScope() { quest_forced_target = nullptr; }
    // Copying is barred because a copy's destructor would clear the forced target while the
    // greeting still needs it.
    ForcedTargetScope(const ForcedTargetScope&) = delete;
    ForcedTargetScope& operator=(const ForcedTargetScope&) = delete;
};

// The flag a new quest carries for the greeting that asked for it.
int social_flag(int social)
{
    // Only these two greetings mark the quest; SOCIAL_CURTSEY, which the tip command passes too,
    // yields 0. steal_pay and charm_pay take the quest's flags, so the mark can still matter when
    // the pay is worked out.
    if (social == SOCIAL_BOW)
        return QUEST_BY_BOW;
    if (social == SOCIAL_GREET)
        return QUEST_BY_GREET;
    return 0;
}

// Returns the first match in char_list order, so with several mobiles of one prototype the others
// are never considered. Gives null when none is in the world.
CHAR_DATA* npc_of_vnum(int vnum)
{
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        if (ch->is_npc() && ch->prototype && ch->prototype->vnum == vnum)
            return ch;
    return nullptr;
}

// The order of the tests matters: delete_quest sets QUEST_COMPLETE and QUEST_CANCELLED together,
// so testing for complete first would show a cancelled quest as done.
const char* state_word(const QUEST_DATA* quest)
{
    if (quest->flags & QUEST_CANCELLED)
        return "Отменён:  ";
    if (quest->flags & QUEST_FAILED)
        return "Испорчен: ";
    if (quest->flags & QUEST_COMPLETE)
        return "Выполнен: ";
    return "Активен:  ";
}

void show_quest_list(CHAR_DATA* ch, bool all)
{
    const QuestList& list = ch->pcdata->quests;
    String out;
    for (unsigned i = 0; i < list.size(); ++i) {
        const QUEST_DATA* quest = list[i];
        if (!all && !quest->is_active())
            continue;
        String line;
        quest->describe(line);
        // A quest whose questor or target is gone has nothing to show.
        if (!line.length())
            continue;
        if (!out.length())
            out += "Твои задания:\r\n";
        // The number is the place in the whole list, not among the lines shown, because
        // delete_quest indexes the same list. With quests 1 and 3 active and 2 finished, the short
        // list shows 1 and 3.
        out.appendf("{w%u. ", i + 1);
        if (all)
            out += state_word(quest);
        out += line;
    }
    if (!out.length())
        out = "У тебя сейчас нет никаких заданий.\r\n";
    write_paged_to_char(out.c_str(), ch);
}

void delete_quest(CHAR_DATA* ch, char* argument)
{
    char word[COMMAND_WORDS_SIZE];
    split_first_word(argument, word);
    QuestList& list = ch->pcdata->quests;
    // Numbers count from 1; zero, negative and foreign words are all out of range.
    long long n = is_number_text(word) ? strtoll(word, nullptr, 10) : 0;
    // A number too long for long long is clamped by strtoll to its limit, so it still fails here
    // instead of wrapping round to a valid index.
    if (n < 1 || n > (long long)list.size()) {
        write_to_char("Надо указать правильный номер квеста.\r\n", ch);
        return;
    }
    QUEST_DATA* quest = list[unsigned(n - 1)];
    if (quest->flags & QUEST_COMPLETE) {
        write_to_char("Квест уже закончен.\r\n", ch);
        return;
    }
    // The complete bit makes a second delete of the same number stop at the check above. Both bits
    // are set before on_end runs, so it already sees the quest as cancelled.
    quest->flags |= QUEST_COMPLETE | QUEST_CANCELLED;
    quest->on_end();
    write_to_char("Квест вычеркнут из списка.\r\n", ch);
}

// The greeting reached a questor awake enough to hear it.
void ask_for_work(CHAR_DATA* actor, CHAR_DATA* questor, int social)
{
    const int kind = questor->questor_kind();
    // Every greeting that reaches a target comes through here, players and ordinary mobiles
    // included. The range check on kind turns those away silently and keeps quest_create to kinds
    // from 0 to QUEST_KINDS - 1.
    if (questor->position <= POS_STUNNED || !can_see_char(questor, actor) || kind < 0 || kind >= QUEST_KINDS)
        return;
    if (actor->is_npc()) {
        quest_pet_greets(actor, questor);
        return;
    }
    QUEST_DATA* quest = quest_create(kind);
    if (!quest)
        return;
    quest->flags |= social_flag(social);
    // The outcome is read from quest->target: if offer leaves it null, the quest is still owned
    // here and must be freed; otherwise it belongs to the list.
    quest->offer(actor, questor, social);
    // An offer that found a target has put the quest into the list.
    if (!quest->target)
        delete quest;
}

} // namespace

// ---------------------------------------------------------------------------
// The greetings

void questor_social(CHAR_DATA* actor, char* argument, const char* with_target, const char* alone, int social)
{
    // Must be declared before any return below, since its destructor is what ends the forced
    // target's life.
    ForcedTargetScope forced;
    char empty[] = "";
    if (!argument)
        argument = empty;
    char word[COMMAND_WORDS_SIZE];

    // Privileged form: a vnum first, then the questor's name. "bow 3001 guard" forces mobile 3001
    // as the target and leaves "guard" to be greeted. If the first word is no number, argument
    // stays as it was and is split again below.
    if (trust_level(actor) > FORCED_TARGET_TRUST) {
        char* rest = split_first_word(argument, word);
        if (is_number_text(word)) {
            CHAR_DATA* mobile = npc_of_vnum(atoi(word));
            if (!mobile) {
                write_to_char("Не найден моб с заданным vnum.\r\n", actor);
                return;
            }
            if (!quest_target_suitable(actor, mobile)) {
                write_to_char("Моб найден, но не годится для квеста.\r\n", actor);
                return;
            }
            quest_forced_target = mobile;
            argument = rest;
        }
    }

    split_first_word(argument, word);
    if (!word[0]) {
        act(actor, nullptr, nullptr, TO_CHAR | TO_OTHERS, POS_RESTING, "%s", alone);
        return;
    }

    // Someone in the room wins over a player of the same name elsewhere; the wider search runs
    // only when the room has no match.
    CHAR_DATA* target = find_char_in_room(actor, word, 0, '4');
    if (!target)
        target = find_char_in_world(actor, word, FIND_TELL | FIND_PLAYERS, '1');
    if (!target)
        return;
    if (target == actor) {
        write_to_char("# Да, да, ты очень уважаешь себя...\r\n", actor);
        return;
    }
    if (!can_speak_to(actor, target, false, false))
        return;
    // The refusal covers only greetings from another room; face to face the setting has no effect.
    if (target->is_pc() && target->pcdata && target->in_room != actor->in_room &&
        (target->pcdata->config & CONFIG_NEAREMOTES)) {
        write_to_char("Адресат не хочет принимать эмоции на расстоянии.\r\n", actor);
        return;
    }
    // The greeting is shown before the questor is asked, so any answer from the offer reads as a
    // reply to it.
    act(actor, nullptr, target, TO_ALL, POS_RESTING, "%s", with_target);
    ask_for_work(actor, target, social);
}

bool do_bow(CHAR_DATA* ch, char* argument)
{
    questor_social(ch, argument, "# $c-Ti кланяе$yшься|тся| $C-cd.", "# $c-Ti кланяе$yшься|тся| присутствующим.",
                   SOCIAL_BOW);
    return false;
}

bool do_curtsey(CHAR_DATA* ch, char* argument)
{
    questor_social(ch, argument, "# $c-Ti приседае$yшь|т| перед $C-ct в изящном реверансе.",
                   "# $c-Ti делае$yшь|т| изящный реверанс.", SOCIAL_CURTSEY);
    return false;
}

bool do_greet(CHAR_DATA* ch, char* argument)
{
    questor_social(ch, argument, "# $c-Ti здоровае$yшься|тся| с $C-ct.", "# $c-Ti здоровае$yшься|тся| со всеми.",
                   SOCIAL_GREET);
    return false;
}

bool do_tip(CHAR_DATA* ch, char* argument)
{
    // Passes the curtsey's social, so a questor treats both alike and the quest gets no greeting
    // flag.
    questor_social(ch, argument, "# $c-Ti вежливо приподнимае$yшь|т| шляпу перед $C-ct.",
                   "# $c-Ti вежливо приподнимае$yшь|т| свою шляпу.", SOCIAL_CURTSEY);
    return false;
}

// ---------------------------------------------------------------------------
// The quest command

bool do_quest(CHAR_DATA* ch, char* argument)
{
    if (ch->is_npc() || !ch->pcdata)
        return false;
    char empty[] = "";
    if (!argument)
        argument = empty;
    char word[COMMAND_WORDS_SIZE];
    char* rest = split_first_word(argument, word);

    if (keyword_matches(ch, word, "points|очки|очков")) {
        const int points = ch->pcdata->quest_points;
        print_to_char(ch, "У тебя %d %s.\r\n", points, plural_form(points, "квест-очко", "квест-очка", "квест-очков"));
    } else if (keyword_matches(ch, word, "request|просить")) {
        write_to_char("Квестовая система изменена. См. help quest\r\n", ch);
    } else if (keyword_matches(ch, word, "buy|купить")) {
        quest_buy(ch, rest);
    } else if (keyword_matches(ch, word, "list|список")) {
        quest_shop_list(ch);
    } else if (keyword_matches(ch, word, "delete|удалить")) {
        delete_quest(ch, rest);
    } else {
        // Any other word, or none, lands here and lists the active quests; the dashed word adds
        // the finished, spoiled and cancelled ones.
        show_quest_list(ch, keyword_matches(ch, word_after_dash(word), "-all|-все"));
    }
    return false;
}

// ---------------------------------------------------------------------------
// Handing things to questors

int QUEST_DATA::check_questor(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver)
{
    // Three results: 0 means this receiver is not the quest's questor, -1 means he is but the
    // object was already paid for and the giver has been told, 1 means the object may be
    // considered.
    if (receiver->questor_kind() == QUESTOR_NONE || !receiver->prototype || receiver->prototype->vnum != questor)
        return 0;
    if (obj->extra_flags & EXTRA_NOQUEST) {
        act(giver, nullptr, receiver, TO_CHAR, POS_RESTING,
            "$N говорит тебе '{GВещь неплоха, но награда за неё уже получена.{w'");
        return -1;
    }
    return 1;
}

// Either way the object leaves the giver: the accepted drink is destroyed and gives true, anything
// else is dropped in the questor's room and gives false. After true the caller must not touch obj,
// and after false it may be gone too if the questor is in no room.
bool questor_gift(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* questor)
{
    // A giver who hands over a whole heap with one command hears one answer.
    const bool speaks = gift_answered_line != dispatched_lines;
    // Recorded only after the comparison above; set earlier, it would silence every answer.
    gift_answered_line = dispatched_lines;

    if (obj->item_type == ITEM_DRINK_CON && obj->value[2] == GIFT_LIQUID) {
        if (speaks)
            act(giver, nullptr, questor, TO_CHAR, POS_RESTING, "$N восклицает: '{GО! Спасибо, $n{G, твоё здоровье!{w'");
        destroy_object(obj);
        return true;
    }
    if (speaks)
        act(giver, nullptr, questor, TO_ALL, POS_RESTING, "%s",
            gift_refusals[number_range(0, int(std::size(gift_refusals)) - 1)]);
    // The refused thing stays at the questor's feet; the give must not hand
    // it back.
    detach_obj(obj);
    if (questor->in_room)
        obj->into_room(questor->in_room);
    else
        destroy_object(obj);
    return false;
}

// ---------------------------------------------------------------------------
// Rewards

void quest_reward(int kind, CHAR_DATA* player, int qp, int gold, int practices, int experience, int64_t staleness)
{
    if (!player || player->is_npc() || !player->pcdata)
        return;
    PC_DATA* pc = player->pcdata;

    // Something made before the quest began was not fetched for it.
    if (staleness > 0) {
        // Practices go for any positive staleness, even one under an hour, where the divisor is 1
        // and the rest is paid in full. At 7200 the divisor is 3, so 20 points become 6; at the
        // limit of 36000 it is 11.
        practices = 0;
        if (staleness <= STALE_LIMIT) {
            const int divisor = int(staleness / 3600) + 1;
            qp /= divisor;
            gold /= divisor;
            experience /= divisor;
        } else {
            qp = std::min(qp, 1);
            gold = std::min(gold, 1);
            experience = std::min(experience, 1);
        }
    }

    char class_column[8];
    who_class_column(player, class_column);
    String log_text = String::format("[SIMPLE QUEST]: %s, %s, %d level, type: %s", player->name, class_column,
                                     player->level, quest_kind_name(kind));
    write_to_char("\r\nЗа успешно выполненное задание ты получаешь награду:\r\n", player);

    // Veterans earn a smaller share and practices ever more rarely.
    const int n = pc->stats[STAT_WIN_QUESTS];
    // Raised to 1 before the bonus, so division by staleness cannot leave a quest without points.
    qp = std::max(qp, 1);
    // The bonus is a whole percentage, rounded down. Up to 2000 wins it is 35, so 10 points become
    // 13; at 4000 wins it is 30 - 5 = 25, so 20 points become 25.
    qp += qp * (n <= 2000 ? 35 : 30 - n / 800) / 100;
    practices = std::max(practices, 0);
    experience = std::max(experience, 0);
    // A new player's threshold is 70, and 3000 wins bring it to 40; a roll above it loses the
    // practices.
    if (random_percent() > std::max(std::abs(70 - n / 100), 1))
        practices = 0;

    String line;
    int shown_qp = qp;
    if (qp > QP_SHOWN_LIMIT)
        shown_qp = kind == QUEST_ENCHANT ? std::min(qp, QP_ENCHANT_LIMIT) : QP_SHOWN_LIMIT;
    line.appendf(", {Y%d{w %s", shown_qp,
                 plural_form(shown_qp, "квестовое очко", "квестовых очка", "квестовых очков"));
    log_text.appendf(", qp: %d(%d)", shown_qp, qp);
    pc->quest_points += shown_qp;
    if (gold > 0) {
        const int paid = std::min(gold, GOLD_LIMIT);
        line.appendf(", {Y%d{w %s", paid, plural_form(paid, "золотой", "золотых", "золотых"));
        log_text.appendf(", gold: %d", paid);
        player->gold += paid;
    }
    if (practices > 0) {
        const int paid = std::min(practices, PRACTICE_LIMIT);
        line.appendf(", {Y%d{w %s", paid, plural_form(paid, "практику", "практики", "практик"));
        log_text.appendf(", prac: %d(%d)", paid, practices);
        player->practice += paid;
    }
    line += ".\r\n";
    // Each part starts with ", ", so skipping two bytes drops the leading one. The points part is
    // added unconditionally, so the text is always long enough.
    write_to_char(line.c_str() + 2, player);

    if (experience > 0) {
        // Level trims the experience by half a percent each. At level 50 with 100 experience, m is
        // 100 - 25 + 10 = 85; three quarters is 63, and two incarnations halve it to 31.
        int m = experience - player->level * experience / 200 + 10;
        if (m <= 0)
            m = number_range(10, 50);
        const int gained = (m * 3 / 4) / std::max(pc->incarnations, 1);
        log_text.appendf(", exp: %d(%d)", gained, experience);
        add_experience(player, gained, "{Y%d{w %s опыта.\r\n");
    }

    wiznet_text(log_text.c_str(), player, WIZ_QUESTS, 0, 0);
    log("%s", log_text.c_str());
    // Counted last, so the finished quest does not affect its own bonus or practice roll.
    ++pc->stats[STAT_WIN_QUESTS];
}
