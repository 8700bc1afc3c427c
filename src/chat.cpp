// Private conversations: the conversation command with its sub-commands,
// the delivery of lines and the end of conversations.
#include "chat.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "act.h"
#include "arguments.h"
#include "channels.h"
#include "character.h"
#include "comm.h"
#include "find.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "name_lists.h"
#include "penalty.h"
#include "stats.h"
#include "tables.h"
#include "util.h"
#include "visibility.h"

namespace {

// Runs conversations that belong to a hosting player and are stored in that player's pcdata.
// do_conversation picks a row of chat_rows, uses its flags to find the named player, the host and
// the conversation, and then calls the row's handler. Handlers change the three name lists of the
// conversation and report through chat_deliver, which builds the line and passes it to the chosen
// receivers. Membership is kept as names, not pointers, so players are looked up again whenever a
// line goes out. Each player also has a target, the host whose conversation gets his lines, and it
// must be cleared when he leaves or the conversation ends.
constexpr int PENALTY_NOCHANNEL = 0;

// Flags of the sub-command rows.
constexpr int CF_OWN = 0x1;
// The host is the player the caller's lines currently go to, provided he is online.
constexpr int CF_TARGET = 0x2;
// The host is the player given as the argument; this choice is tried before the target and the
// caller's own conversation.
constexpr int CF_NAMED = 0x4;
// No host is looked up, so the handler gets a null host and a null conversation.
constexpr int CF_NO_CHAT = 0x8;
// The argument may be left out. A row with this flag but neither text nor character refuses any
// argument.
constexpr int CF_OPTIONAL = 0x10;
// The first word of the argument must name an online player; if none is found the command ends.
constexpr int CF_CHARACTER = 0x20;
constexpr int CF_TEXT = 0x40;
// The handler relies on a conversation that is not null. Rows without this flag must cope with
// null.
constexpr int CF_EXISTS = 0x80;
// Only the host and the participants pass.
constexpr int CF_MEMBER = 0x100;

using ChatHandler = void (*)(CHAR_DATA* ch, CHAR_DATA* host, CHAR_DATA* named, CHAT_DATA* chat, int relation,
                             const char* text);

struct ChatRow {
    NAME_PAIR name;
    // May be null only in rows with CF_OPTIONAL, because the others print it.
    const char* missing; // told when the argument is missing
    int flags;
    ChatHandler handler;
};

const char* gender_ending(CHAR_DATA* ch)
{
    // Completes a past-tense Russian verb: nothing for a man, one ending for a woman and another
    // for the rest.
    return ch->sex == SEX_FEMALE ? "а" : ch->sex == SEX_MALE ? "" : "о";
}

bool is_quiet(CHAR_DATA* ch)
{
    return ch->comm & COMM_QUIET;
}

CHAR_DATA* online(const char* name)
{
    return name && *name ? lookup_online_player(name) : nullptr;
}

bool names_equal(const char* a, const char* b)
{
    // An empty first name matches nobody, so a player without a target never matches a host.
    return a && b && *a && !text_differs(a, b);
}

// Every name of the list, in its order.
std::vector<std::string> list_names(const String& list)
{
    // The names are copied out, so a caller may change the list while it walks through the result,
    // as chat_open does when it lets the waiting in.
    std::vector<std::string> names;
    const char* p = list.c_str();
    while (*p) {
        while (*p == ' ')
            ++p;
        const char* start = p;
        while (*p && *p != ' ')
            ++p;
        if (p > start)
            names.emplace_back(start, p - start);
    }
    return names;
}

bool in_list(CHAR_DATA* ch, const String& list)
{
    for (const std::string& name : list_names(list))
        if (names_equal(name.c_str(), ch->name))
            return true;
    return false;
}

void add_name(String& list, CHAR_DATA* ch)
{
    // The shared word list helper gets the limit on the number of names.
    word_list_update(list, ch->name, WORD_LIST_ADD, CHAT_MAX_NAMES);
}

void remove_name(String& list, CHAR_DATA* ch)
{
    word_list_update(list, ch->name, WORD_LIST_REMOVE, CHAT_MAX_NAMES);
}

CHAT_DATA* own_chat(CHAR_DATA* ch)
{
    // Mobiles and null characters have no conversation, so callers need not test for them first.
    return ch && ch->pcdata ? ch->pcdata->chat : nullptr;
}

void chat_say(CHAR_DATA* ch, CHAR_DATA* host, CHAR_DATA*, CHAT_DATA*, int, const char* text)
{
    // The player's words go in as an argument, never as the format, so a percent sign in them is
    // printed as it is.
    chat_deliver(host, ch, 0xf, ": %s", text);
}

void chat_quit(CHAR_DATA* ch, CHAR_DATA* host, CHAR_DATA*, CHAT_DATA* chat, int relation, const char*)
{
    switch (relation) {
    case CHAT_WAITING:
        chat_deliver(host, ch, 0x3, " {Wпередумал%s вступать в разговор.", gender_ending(ch));
        remove_name(chat->waiting, ch);
        chat_clear_target_if(ch, host->name);
        return;
    case CHAT_PARTICIPANT:
        chat_deliver(host, ch, 0xf, " {Wпокинул%s Вашу компанию.", gender_ending(ch));
        // The count includes the host and is compared before it is lowered: 2 means that the last
        // participant is leaving and the host stays alone.
        if (chat->count-- == 2)
            chat_deliver(host, nullptr, CHAT_TO_HOST, " {WВсе собеседники разошлись.");
        remove_name(chat->participants, ch);
        chat_clear_target_if(ch, host->name);
        return;
    case CHAT_HOST:
        write_to_char("Чтобы закончить разговор, используй команду {W=stop{x ({W=стоп{x).\r\n", ch);
        return;
    default:
        // An invited player who never entered ends up here too, and his invitation stays.
        print_to_char(ch, "Но ты не беседуешь с %s!\r\n", host->name);
    }
}

void chat_join(CHAR_DATA* ch, CHAR_DATA* host, CHAR_DATA*, CHAT_DATA* chat, int relation, const char*)
{
    switch (relation) {
    case CHAT_WAITING:
        write_to_char("Ты уже в списке желающих. Теперь надо подождать приглашения.\r\n", ch);
        return;
    case CHAT_INVITED:
        // An invitation is accepted simply by joining, whatever the mode, and the blacklist is not
        // asked again.
        chat_enter(host, ch, chat);
        return;
    case CHAT_PARTICIPANT:
        print_to_char(ch, "Ты уже разговариваешь с %s\r\n", host->name);
        return;
    case CHAT_HOST:
        write_to_char("Чтобы начать новый разговор или изменить его режим, используй команды {W=free{x, "
                      "{W=limit{x и {W=secret{x.\r\n",
                      ch);
        return;
    default:
        break;
    }
    if (is_blacklisted_by(ch, host, nullptr)) {
        print_to_char(ch, "%s не желает тебя слушать.\r\n", host->name);
    } else if (chat->mode == CHAT_FREE) {
        chat_enter(host, ch, chat);
    } else {
        // In practice this is the limited mode: do_conversation hides a secret conversation from
        // anyone without a relation to it, so such a player never gets this far.
        add_name(chat->waiting, ch);
        chat_deliver(host, ch, 0xf, " {Wхочет поучаствовать в разговоре.");
    }
}

void chat_to(CHAR_DATA* ch, CHAR_DATA* host, CHAR_DATA*, CHAT_DATA*, int, const char*)
{
    // Without a name the row falls back on the caller's own conversation, so a host can turn his
    // lines back to it.
    chat_set_target(ch, host->name);
    print_to_char(ch, "Готово: реплики посылаются в канал {W%s{w.\r\n", host->name);
}

void chat_invite(CHAR_DATA* ch, CHAR_DATA* host, CHAR_DATA* named, CHAT_DATA* chat, int, const char*)
{
    if (!named || !named->pcdata)
        return;
    // Serves both the invite and the accept rows; what happens depends on how the named player
    // already stands to the conversation.
    const int relation = chat_relation(named, host, chat);
    const char* ending = gender_ending(named);
    if (relation == CHAT_INVITED) {
        print_to_char(ch, "Он%s уже приглаш%sн%s.\r\n", ending, named->sex == SEX_MALE ? "ё" : "е", ending);
    } else if (relation == CHAT_HOST) {
        write_to_char("Ты тихо шизеешь.\r\n", ch);
    } else if (is_blacklisted_by(named, host, nullptr)) {
        print_to_char(ch, "Он%s у тебя в чёрном списке.\r\n", ending);
    } else if (is_blacklisted_by(host, named, nullptr)) {
        print_to_char(ch, "Он%s не желает тебя слушать.\r\n", ending);
    } else {
        // The name is listed first in either case. If the player enters at once, chat_enter takes
        // it off again.
        add_name(chat->invited, named);
        // Someone who is waiting has already asked to come in, so the invitation lets him in
        // directly, as does the autojoin setting. Others only get a notice and must join
        // themselves.
        if (relation == CHAT_WAITING || (named->pcdata->config & CONFIG_AUTOJOIN))
            chat_enter(host, named, chat);
        else
            chat_deliver(host, named, 0xf, " {Wприглаш%sн%s в компанию.", named->sex == SEX_MALE ? "ё" : "е",
                         ending);
    }
}

// Indexed by the mode value, so the order must follow the mode constants; slot 0 is unused. The
// words are declined to fit the announcement in chat_open.
const char* const mode_words[] = {"", "свободном", "ограниченном", "тайном"};

void chat_open(CHAR_DATA* ch, int mode, const char* topic)
{
    CHAT_DATA* chat = ch->pcdata->chat;
    // An existing conversation is adjusted instead of replaced, so its lists and history survive a
    // change of mode or topic.
    if (chat) {
        bool changed = false;
        if (chat->mode != mode) {
            // Set before the announcement, so chat_deliver already follows the new mode when it
            // decides whether a line may enter the history.
            chat->mode = mode;
            chat_deliver(ch, ch, 0xf, " {WРазговор теперь идёт в {G%s{W режиме.", mode_words[mode]);
            changed = true;
        }
        // An empty topic means no change, so a bare mode command keeps the old topic.
        if (*topic && text_differs(topic, chat->topic.c_str())) {
            chat->topic = topic;
            chat_deliver(ch, ch, 0xf, " {WНовая тема разговора: {G%s", topic);
            changed = true;
        }
        if (!changed)
            write_to_char("Параметры разговора остались прежними.\r\n", ch);
        // A free conversation has no queue, so the waiting players who are online are let in now.
        // Each step checks that the conversation is still the host's before it is used.
        if (mode == CHAT_FREE) {
            for (const std::string& name : list_names(chat->waiting))
                if (CHAR_DATA* waiting = online(name.c_str()); waiting && ch->pcdata->chat == chat)
                    chat_enter(ch, waiting, chat);
        }
        return;
    }
    if (!*topic) {
        write_to_char("Начать разговор на какую тему?\r\n", ch);
        return;
    }
    chat = NEW_RECORD CHAT_DATA;
    chat->mode = mode;
    chat->topic = topic;
    // Stored before the first line goes out, because chat_deliver finds the conversation through
    // its host.
    ch->pcdata->chat = chat;
    // The topic of a secret conversation is shown to its host alone, while the other modes
    // announce it to the world.
    if (mode == CHAT_SECRET)
        chat_deliver(ch, nullptr, CHAT_TO_HOST, " {MТы хочешь поговорить на тему: '%s{M'", topic);
    else
        chat_deliver(ch, ch, CHAT_TO_WORLD, " {Mхочет поговорить на тему: '%s{M'", topic);
    chat_set_target(ch, ch->name);
}

void chat_free(CHAR_DATA* ch, CHAR_DATA*, CHAR_DATA*, CHAT_DATA*, int, const char* text)
{
    chat_open(ch, CHAT_FREE, text);
}

void chat_limit(CHAR_DATA* ch, CHAR_DATA*, CHAR_DATA*, CHAT_DATA*, int, const char* text)
{
    chat_open(ch, CHAT_LIMIT, text);
}

void chat_secret(CHAR_DATA* ch, CHAR_DATA*, CHAR_DATA*, CHAT_DATA*, int, const char* text)
{
    chat_open(ch, CHAT_SECRET, text);
}

void chat_stop(CHAR_DATA*, CHAR_DATA* host, CHAR_DATA*, CHAT_DATA*, int, const char*)
{
    // The row's flags always make the caller the host here, so nobody can stop another player's
    // conversation.
    chat_end_own(host);
}

const char* relation_word(int relation)
{
    switch (relation) {
    case CHAT_HOST:
        return "ведёшь";
    case CHAT_PARTICIPANT:
        return "участвуешь";
    case CHAT_INVITED:
        return "приглашён";
    case CHAT_WAITING:
        return "ожидаешь";
    default:
        return "";
    }
}

void chat_list(CHAR_DATA* ch, CHAR_DATA*, CHAR_DATA*, CHAT_DATA*, int, const char*)
{
    static const char* const mode_names[] = {"", "free", "limit", "secret"};
    std::string text = "Текущие разговоры:\r\n";
    const bool russian = is_russian(ch);
    for (CHAR_DATA* host = char_list; host; host = host->next) {
        CHAT_DATA* chat = own_chat(host);
        if (!chat || has_penalty(host, PENALTY_NOCHANNEL))
            continue;
        const int relation = chat_relation(ch, host, chat);
        // Secret conversations and those of unseen hosts appear only to players who already belong
        // to them in some way. The comparison depends on the order of the relation values, so new
        // ones must be placed with care.
        if ((chat->mode == CHAT_SECRET || !can_see_char(ch, host)) && relation < CHAT_INVITED)
            continue;
        char line[CHAT_TEXT_MAX + 64];
        snprintf(line, sizeof line, "{W%-12s %-6s {w({W%3d{w) {W%-10s{w: %s{w", host->name,
                 mode_names[chat->mode >= 1 && chat->mode <= 3 ? chat->mode : 1], chat->count,
                 relation_word(relation), chat->topic.c_str());
        std::string cut(strlen(line) + 90, '\0');
        copy_language_variant(russian, cut.data(), line, 80);
        // The buffer is larger than the text it receives; c_str() ends at the first zero, so the
        // padding is not appended.
        text += cut.c_str();
        text += "\r\n";
    }
    if (*ch->pcdata->chat_target.c_str()) {
        char line[256];
        snprintf(line, sizeof line, "Твои реплики отправляются в разговор с {W%s{w.\r\n",
                 ch->pcdata->chat_target.c_str());
        text += line;
    } else {
        text += "Твои реплики сейчас игнорируются.\r\n";
    }
    write_text_to_char(text.c_str(), ch);
}

const char* or_empty_word(const String& list)
{
    // Keeps the sentences of chat_state complete when a list has no names.
    return list.length() ? list.c_str() : "Пустой";
}

void chat_state(CHAR_DATA* ch, CHAR_DATA*, CHAR_DATA*, CHAT_DATA* chat, int, const char*)
{
    std::string text;
    char line[CHAT_TEXT_MAX + 128];
    snprintf(line, sizeof line, "Разговор на тему: {W'%s'{w\r\n", chat->topic.c_str());
    text += line;
    // The host is in the count but not in the list, so one is taken off: a count of 3 goes with
    // two names.
    snprintf(line, sizeof line, "Список участвующих в разговоре ({W%d{w): {W%s{w.\r\n", chat->count - 1,
             or_empty_word(chat->participants));
    text += line;
    snprintf(line, sizeof line, "Список приглашённых: {W%s{w.\r\n", or_empty_word(chat->invited));
    text += line;
    snprintf(line, sizeof line, "Список ожидающих приглашения: {W%s{w.\r\n", or_empty_word(chat->waiting));
    text += line;
    write_text_to_char(text.c_str(), ch);
}

void chat_replay(CHAR_DATA* ch, CHAR_DATA*, CHAR_DATA*, CHAT_DATA* chat, int, const char* text)
{
    int n = CHAT_DATA::HISTORY;
    if (*text) {
        // Text that is not a number becomes 0 and is refused by the same range test as a number
        // out of range.
        n = is_number_text(text) ? atoi(text) : 0;
        if (n < 1 || n > CHAT_DATA::HISTORY) {
            print_to_char(ch, "Аргумент должен быть числом от 1 до %d.\r\n", CHAT_DATA::HISTORY);
            return;
        }
    }
    std::string shown;
    for (int i = n; i >= 1; --i) {
        // next_line is the slot to be written next, so going back i slots gives the i-th latest
        // line. Adding HISTORY keeps the value from going negative: with 20 slots, next_line 3 and
        // i = 5 the slot is (3 - 5 + 20) % 20 = 18. The loop runs from the oldest line to the
        // newest.
        const int slot = (chat->next_line - i + CHAT_DATA::HISTORY) % CHAT_DATA::HISTORY;
        shown += chat->history[slot].c_str();
    }
    // Slots not yet written add nothing, so an empty result means that no line has been kept.
    if (shown.empty())
        write_to_char("Повторять нечего.\r\n", ch);
    else
        write_text_to_char(shown.c_str(), ch);
}

void chat_end(CHAR_DATA* ch, CHAR_DATA*, CHAR_DATA*, CHAT_DATA*, int, const char*)
{
    // Ends the caller's own conversation and also leaves those of others, just as when the player
    // quits the game.
    chat_on_quit(ch);
}

// The first row must stay the one for speech, since the "=" shortcut takes row 0, and in a search
// the first matching row wins. The numbers are sums of the CF flags: 0xb6 for quit is EXISTS,
// CHARACTER, OPTIONAL, NAMED and TARGET, so with no name it leaves the current target. Row pairs
// with the same handler are synonyms.
const ChatRow chat_rows[] = {
    {{"text", "текст"}, "Что сказать?", 0x1c2, chat_say},
    {{"quit", "выход"}, "Закончить разговор с кем?", 0xb6, chat_quit},
    {{"join", "присоединиться"}, "Поучаствовать в разговоре с кем?", 0xa4, chat_join},
    {{"to", "к"}, "Переключиться на разговор с кем?", 0xb5, chat_to},
    {{"invite", "пригласить"}, "Пригласить в разговор кого?", 0xa1, chat_invite},
    {{"accept", "принять"}, "Принять в разговор кого?", 0xa1, chat_invite},
    {{"stop", "стоп"}, nullptr, 0x91, chat_stop},
    {{"free", "свободный"}, nullptr, 0x51, chat_free},
    {{"new", "новый"}, nullptr, 0x51, chat_free},
    {{"limit", "ограниченный"}, nullptr, 0x51, chat_limit},
    {{"secret", "секретный"}, nullptr, 0x51, chat_secret},
    {{"list", "список"}, nullptr, 0x18, chat_list},
    {{"state", "статус"}, nullptr, 0x1b5, chat_state},
    {{"rep", "повтор"}, nullptr, 0x1d2, chat_replay},
    {{"end", "конец"}, nullptr, 0x18, chat_end},
};

void show_chat_commands(CHAR_DATA* ch)
{
    std::string text = "Допустимые команды: ";
    for (size_t i = 0; i < std::size(chat_rows); ++i) {
        text += i ? "{x, {W" : "{W";
        text += bilingual_name(&chat_rows[i].name, ch);
    }
    text += "{x.\r\n";
    write_to_char(text.c_str(), ch);
}

} // namespace

int chat_relation(CHAR_DATA* ch, CHAR_DATA* host, CHAT_DATA* chat)
{
    // Host comes first and needs no conversation, so a player about to start one is already its
    // host. After that the closest relation wins if a name stands in several lists.
    if (ch && host && names_equal(ch->name, host->name))
        return CHAT_HOST;
    if (!chat || !ch)
        return CHAT_NONE;
    if (in_list(ch, chat->participants))
        return CHAT_PARTICIPANT;
    if (in_list(ch, chat->invited))
        return CHAT_INVITED;
    if (in_list(ch, chat->waiting))
        return CHAT_WAITING;
    return CHAT_NONE;
}

void chat_send_to(const char* text, CHAR_DATA* receiver, CHAR_DATA* speaker)
{
    if (!receiver || is_quiet(receiver))
        return;
    // A receiver's blacklist silences the speaker for him, unless his settings ignore it. One's
    // own lines are not tested.
    if (receiver != speaker && receiver->pcdata && !(receiver->pcdata->config & CONFIG_IGNORETWIT) &&
        is_blacklisted_by(speaker, receiver, nullptr))
        return;
    write_text_to_char(text, receiver);
}

void chat_deliver(CHAR_DATA* host, CHAR_DATA* speaker, int flags, const char* format, ...)
{
    CHAT_DATA* chat = own_chat(host);
    char said[CHAT_TEXT_MAX + 1];
    va_list args;
    va_start(args, format);
    // Text longer than CHAT_TEXT_MAX is cut here, so the history and all receivers see the same
    // shortened line.
    vsnprintf(said, sizeof said, format, args);
    va_end(args);
    std::string line = "# {g({G";
    line += host->name;
    line += "{g)";
    if (speaker) {
        line += trust_level(speaker) < LEVEL_IMMORTAL ? "{W " : "{D ";
        line += speaker->name;
    }
    line += "{G";
    line += said;
    line += "{x\r\n";

    if (flags & CHAT_TO_WORLD) {
        if (speaker && has_penalty(speaker, PENALTY_NOCHANNEL)) {
            // A speaker under this penalty is told so, and his announcement shrinks to the
            // conversation itself instead of reaching the world.
            print_to_char(speaker, "%s.\r\n", penalty_table[PENALTY_NOCHANNEL].imposed);
            write_to_char("Поэтому твоё объявление слышишь только ты.\r\n", speaker);
            flags = CHAT_TO_HOST | CHAT_TO_SPEAKER | CHAT_TO_PARTICIPANTS;
        } else {
            for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
                if (d->nanny || !d->character)
                    continue;
                // A player who has switched into a mobile is still reached, and it is his own
                // settings that count.
                CHAR_DATA* receiver = d->original();
                if (!receiver || !(receiver->act & 0x100) || (receiver->comm & COMM_NOINFONET))
                    continue;
                write_text_to_char(line.c_str(), receiver);
            }
            // A line that went to the world is finished: the other flags are not looked at and
            // nothing is kept in the history.
            return;
        }
    }
    if (chat && (flags & CHAT_TO_PARTICIPANTS)) {
        // Names of players who are offline find nobody and are skipped. The speaker is passed over
        // here because his own flag below sends him his copy.
        for (const std::string& name : list_names(chat->participants))
            if (CHAR_DATA* receiver = online(name.c_str()); receiver && receiver != speaker)
                chat_send_to(line.c_str(), receiver, speaker);
    }
    if (chat && (flags & CHAT_TO_WAITING)) {
        for (const std::string& name : list_names(chat->waiting))
            if (CHAR_DATA* receiver = online(name.c_str()); receiver && receiver != speaker)
                chat_send_to(line.c_str(), receiver, speaker);
    }
    if (flags & CHAT_TO_HOST)
        chat_send_to(line.c_str(), host, speaker);
    // A host who speaks was already served by the step above, so he does not read his line twice.
    if ((flags & CHAT_TO_SPEAKER) && speaker && speaker != host)
        chat_send_to(line.c_str(), speaker, speaker);
    // Lines of a secret conversation are never kept. Otherwise the newest line overwrites the
    // oldest once the ring is full.
    if (chat && (flags & CHAT_KEEP) && chat->mode != CHAT_SECRET) {
        chat->history[chat->next_line] = line.c_str();
        chat->next_line = (chat->next_line + 1) % CHAT_DATA::HISTORY;
    }
}

void chat_set_target(CHAR_DATA* ch, const char* name)
{
    if (ch && ch->pcdata)
        ch->pcdata->chat_target = name;
}

void chat_clear_target_if(CHAR_DATA* ch, const char* name)
{
    // Only a target that points at this host is cleared; a player who talks elsewhere by now keeps
    // his choice.
    if (ch && ch->pcdata && names_equal(ch->pcdata->chat_target.c_str(), name))
        ch->pcdata->chat_target = "";
}

void chat_enter(CHAR_DATA* host, CHAR_DATA* ch, CHAT_DATA* chat)
{
    // The player leaves both other lists before he becomes a participant, so his name stands in
    // one list only. His pcdata must exist, which the callers check.
    remove_name(chat->invited, ch);
    // One who waited is no longer waiting: he would read every line twice.
    remove_name(chat->waiting, ch);
    add_name(chat->participants, ch);
    ++chat->count;
    // A player who is already talking somewhere keeps that target and must switch with the "to"
    // command.
    if (!*ch->pcdata->chat_target.c_str())
        chat_set_target(ch, host->name);
    const char* ending = ch->sex == SEX_FEMALE ? "ась" : ch->sex == SEX_MALE ? "ся" : "ось";
    chat_deliver(host, ch, 0xf, " {Wприсоединил%s к разговору.", ending);
}

void chat_end_own(CHAR_DATA* host)
{
    CHAT_DATA* chat = own_chat(host);
    if (!chat)
        return;
    // The farewell goes out first, while the lists still exist to tell who should hear it.
    chat_deliver(host, nullptr, 0x27, " {WРазговор окончен.");
    // Targets must be cleared, or the players' next lines would still go to a conversation that is
    // gone. An offline name gives null, which the clearing function accepts.
    for (const String* list : {&chat->waiting, &chat->participants})
        for (const std::string& name : list_names(*list))
            chat_clear_target_if(online(name.c_str()), host->name);
    // Unlinked before the delete, so own_chat can no longer find the record. The host's own target
    // goes last.
    host->pcdata->chat = nullptr;
    delete chat;
    chat_clear_target_if(host, host->name);
}

void chat_on_quit(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata)
        return;
    // The player's own conversation ends first, so the loop deals only with those of other hosts.
    chat_end_own(ch);
    for (CHAR_DATA* host = char_list; host; host = host->next) {
        CHAT_DATA* chat = own_chat(host);
        if (!chat || host == ch)
            continue;
        const int relation = chat_relation(ch, host, chat);
        // The ordinary quit handler does the leaving, so the host gets the usual message and the
        // count stays right. Invitations are left as they are.
        if (relation == CHAT_WAITING || relation == CHAT_PARTICIPANT)
            chat_quit(ch, host, nullptr, chat, relation, "");
    }
}

bool do_conversation(CHAR_DATA* ch, char* argument)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return false;
    if (has_penalty(ch, PENALTY_NOTELL)) {
        print_to_char(ch, "%s.\r\n", penalty_table[PENALTY_NOTELL].imposed);
        return false;
    }
    // Characters start at 17, so the command opens after the first 864000 seconds, or 240 hours,
    // of play.
    if (ch->age_years() <= 17) {
        write_to_char("Этой командой могут пользоваться только совершеннолетние.\r\n", ch);
        return false;
    }
    while (*argument == ' ')
        ++argument;
    const ChatRow* row = nullptr;
    char* rest = argument;
    // A leading "=" stands for the text sub-command, so a line can be spoken without its name.
    if (*argument == '=') {
        row = &chat_rows[0];
        rest = argument + 1;
        while (*rest == ' ')
            ++rest;
    } else if (*argument) {
        char word[256];
        rest = split_first_word(argument, word);
        for (const ChatRow& r : chat_rows) {
            if (pair_name_matches(&r.name, ch, word)) {
                row = &r;
                break;
            }
        }
    }
    if (!row) {
        show_chat_commands(ch);
        return false;
    }
    if (!rest)
        rest = const_cast<char*>("");
    if (!*rest && !(row->flags & CF_OPTIONAL)) {
        print_to_char(ch, "Пропущен параметр: %s\r\n", row->missing);
        return false;
    }
    CHAR_DATA* named = nullptr;
    if (*rest && (row->flags & CF_CHARACTER)) {
        char word[256];
        split_first_word(rest, word);
        named = find_char_in_world(ch, word, FIND_PLAYERS, '1');
        if (!named || !named->pcdata)
            return false;
    } else if (*rest && (row->flags & CF_OPTIONAL) && !(row->flags & CF_TEXT)) {
        // Reached by rows that take neither text nor a name, such as stop and list.
        write_to_char("Дополнительные аргументы не требуются.\r\n", ch);
        return false;
    }
    CHAR_DATA* host = nullptr;
    if (!(row->flags & CF_NO_CHAT)) {
        // The order of the choices matters: a named player first, then the current target if he is
        // online, then the caller. Quit without a name thus means the target, and state without a
        // name the caller's own conversation.
        if ((row->flags & CF_NAMED) && named)
            host = named;
        else if ((row->flags & CF_TARGET) && online(ch->pcdata->chat_target.c_str()))
            host = online(ch->pcdata->chat_target.c_str());
        else if (row->flags & CF_OWN)
            host = ch;
        if (!host) {
            write_to_char("Непонятно, какой из разговоров вы имеете в виду.\r\n", ch);
            return false;
        }
    }
    CHAT_DATA* chat = own_chat(host);
    int relation = chat_relation(ch, host, chat);
    // An outsider gets the same answer for a secret conversation as for none at all, so its
    // existence is not given away.
    if (chat && chat->mode == CHAT_SECRET && relation == CHAT_NONE)
        chat = nullptr;
    if ((row->flags & CF_EXISTS) && !chat) {
        write_to_char("Такого разговора нет.\r\n", ch);
        return false;
    }
    if (row->flags & CF_MEMBER) {
        if (relation == CHAT_WAITING) {
            write_to_char("Нужно подождать приглашения.\r\n", ch);
            return false;
        }
        // An invitation alone does not allow speaking or reading the history; the player has to
        // join first.
        if (relation == CHAT_NONE || relation == CHAT_INVITED) {
            write_to_char("Но ты не участвуешь в этом разговоре!\r\n", ch);
            return false;
        }
    }
    // Rows without CF_EXISTS can get a null conversation here, and those with CF_NO_CHAT a null
    // host as well.
    row->handler(ch, host, named, chat, relation, rest);
    return false;
}
