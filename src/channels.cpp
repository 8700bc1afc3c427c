// The talk channels, announcements, the advice line and the newbie helpers.
#include "channels.h"
#include "arena.h"
#include "clans.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "act.h"
#include "arguments.h"
#include "censor.h"
#include "character.h"
#include "comm.h"
#include "fight.h"
#include "fight_rules.h"
#include "find.h"
#include "handlers.h"
#include "keywords.h"
#include "lookup.h"
#include "mem.h"
#include "mudstate.h"
#include "newolc_sidetables.h"
#include "penalty.h"
#include "adventure.h"
#include "classes.h"
#include "random.h"
#include "russian.h"
#include "service_standins.h"
#include "stats.h"
#include "tables.h"
#include "util.h"
#include "wiznet.h"

// clang-format off
const CHANNEL_ROW channel_table[CHANNEL_COUNT] = {
    {"gossip", "болтать", "Канал разговоров",
     "# Ты болтаешь '{W$t{w'", "# $c-ri {wболтает '{W$t{w'", 5, 0, 0x10, 0, 0x2000, 0},
    {"grats", "поздравить", "Канал поздравлений",
     "# Ты поздравляешь '{W$t{w'", "# $c-ri {wпоздравляет '{W$t{w'", 5, 0, 0x20000, 0, 0x2000, 0},
    {"quote", "цитировать", "Канал цитат",
     "# Ты цитируешь '$t{w'", "# $c-ri {wцитирует '$t{w'", 5, 0, 0x100, 0, 0x2000, 0},
    // The Russian name begins with a Latin "c".
    {"question", "cпросить", "Канал вопросов",
     "# Ты спрашиваешь '{Y$t{w'", "# $c-ri {wспрашивает '{Y$t{w'", 5, 0, 0x20, 0, 0x2000, 0},
    {"answer", "откликнуться", "Канал ответов",
     "# Ты отвечаешь '{Y$t{w'", "# $c-ri {wотвечает '{Y$t{w'", 5, 0, 0x20, 0, 0x2000, 0},
    {"music", "петь", "Музыкальный канал",
     "# Ты поёшь: '{y$t{w'", "# $c-di {wпоёт: '{y$t{w'", 5, 0, 0x40, 0, 0x2000, 0},
    {"clantalk", "гклан", "Клановый канал",
     "# Ты говоришь клану '{C$t{w'", "# $c-ri {wговорит клану '{C$t{w'", 0, CHANNEL_CLAN, 0x80, 0, 0x7402040, 0},
    {"immtalk", "гбогам", "Канал {DБессмертных{w",
     "# {C[{Y$n{C]: $t", "# {C[{Y$n{C]: $t", 0, CHANNEL_IMMORTAL, 0x4, 0, 0x2040, 0},
    {"talk", "разговаривать", "Канал игрового общения",
     "{C<>{w Ты говоришь всем '{W$t{w'", "{C<>{w $c-ri {wговорит всем '{W$t{w'", 0, CHANNEL_ROLEPLAY, 0x400000, 0,
     0x2040, 0},
    {"newbie", "новичок", "Канал новичков",
     "# [{Mnewbie{w] $ci{w: {Y$t", "# [{Mnewbie{w] $ci{w: {Y$t", 0, CHANNEL_NEWBIE, 0x40000, 0, 0x7402000, 11},
    {"shout", "воскликнуть", "Канал восклицаний",
     "# Ты восклицаешь '{R$t{w'", "# $c-ri {wвосклицает '{R$t{w'", 5, 0, 0x200, 0, 0x2000, 0},
    {"yell", "кричать", "Канал криков",
     "# Ты кричишь '{M$t{w'", "# $c-ri {wкричит '{M$t{w'", 5, CHANNEL_AREA, 0x100000, 0, 0x2000, 0},
    {"betatalk", "гбета", "Канал бета-тестеров",
     "# {G[BETA] $n{Y: $t", "# {G[BETA] $n{Y: $t", 0, CHANNEL_BETA, 0x800, 0, 0x7402000, 1},
    {"ooc", "внероли", "Канал 'вне роли' (Out Of Char)",
     "# {g[OOC] $c-di{g: $t", "# {g[OOC] $c-di{g: $t", 5, 0, 0x1000, 0, 0x7402000, 0},
    {"pray", "молить", "Канал общения с {DБессмертными{w",
     "# Ты говоришь {DБессмертным{w '{R$t{w'", "# $n {wговорит {DБессмертным{w '{R$t{w'", 0,
     CHANNEL_IMMORTAL | CHANNEL_LISTED, 0x4000, 0, 0x2000, 1},
    {"infonet", "инфоканал", "Информационный канал", nullptr, nullptr, 0, CHANNEL_SWITCH_ONLY, COMM_NOINFONET, 0, 0, 0},
    {"advice", "совет", "Канал дополнительной информации", nullptr, nullptr, 0, CHANNEL_SWITCH_ONLY, COMM_NOADVISE, 0,
     0, 0},
    {"questchannel", "квестканал", "Канал необычных явлений",
     "$t", "$t", 0, CHANNEL_IMMORTAL_SPEECH, 0x80000, 0, 0x2000, 0},
};
// clang-format on

namespace {

// Sizes the word buffers of do_channels and do_helper, which split_first_word fills.
constexpr size_t CHANNEL_WORD_SIZE = 256;
// Has to equal the penalty column of the newbie row (11): the row's value stops a punished player
// from sending, and this one stops him from receiving in newbie_tags.
constexpr int PENALTY_NONEWBIE = 11;
// The bit lies above the low 32 (it is 1 << 35), so the area flags must be tested as a 64-bit
// value.
constexpr int64_t AREA_NO_CENSOR = 0x800000000;
// Head and tail enclose the tags that differ from receiver to receiver. Joined with no tags they
// give the newbie row's own format, so a change to that row has to be made here too. With the
// helper tag for an English reader the result is "# [{Mnewbie{w] [{GHelper{x] $ci{w: {Y$t".
constexpr const char* NEWBIE_HEAD = "# [{Mnewbie{w]";
constexpr const char* NEWBIE_TAIL = " $ci{w: {Y$t";
// Replaces the ooc row's format for whoever has CONFIG_OOCCLASSIC set. Sender and receivers are
// tested separately, so the two sides may see the same line in different styles.
constexpr const char* CLASSIC_OOC = "# {R[OOC] $ci{Y: $t";

// The comparison is strict: a trust of exactly LEVEL_HERO does not count as immortal here.
bool is_immortal_trust(CHAR_DATA* ch)
{
    return trust_level(ch) > LEVEL_HERO;
}

// A granted command named as a whole word of the WizComm text.
bool granted(CHAR_DATA* ch, const char* command)
{
    return ch->pcdata && ch->pcdata->granted && exact_word_in_list(command, ch->pcdata->granted);
}

bool is_helper(CHAR_DATA* ch)
{
    return (ch->comm & COMM_HELPER) != 0;
}

// The tag follows the reader's language, unlike language_tag, which reports the sender's.
const char* helper_tag(bool russian_reader)
{
    return russian_reader ? " [{GПомощник{x]" : " [{GHelper{x]";
}

const char* language_tag(CHAR_DATA* sender)
{
    return is_russian(sender) ? " [{CRUS{x]" : " [{GENG{x]";
}

// One set bit out of the row's bits is enough. The question and answer rows share the bit 0x20, so
// muting either one mutes both, and speaking on either turns both back on.
bool row_muted(CHAR_DATA* ch, const CHANNEL_ROW& row)
{
    return (ch->comm & row.mute) || ((uint64_t(ch->comm) >> 32) & uint64_t(row.mute_high));
}

void set_muted(CHAR_DATA* ch, const CHANNEL_ROW& row, bool muted)
{
    // Joins the two halves into one comm mask. The shift is done unsigned, so a high half with its
    // top bit set does not overflow a signed value.
    const int64_t bits = row.mute | int64_t(uint64_t(row.mute_high) << 32);
    if (muted)
        ch->comm |= bits;
    else
        ch->comm &= ~bits;
}

// Both the area and the home value must agree, so two rooms of one area with different homes are
// not the same place. A character without a room is in nobody's place.
bool same_place(CHAR_DATA* a, CHAR_DATA* b)
{
    return a->in_room && b->in_room && a->in_room->area == b->in_room->area && a->in_room->home == b->in_room->home;
}

// Returns the first row in table order whose English or Russian name matches and which ch may use.
// A matching row without access is passed over and the search goes on, so a hidden channel looks
// the same as a missing one. That makes the order of the table matter for a word that matches
// several rows.
const CHANNEL_ROW* find_row(CHAR_DATA* ch, const char* name)
{
    for (const CHANNEL_ROW& row : channel_table) {
        if (!row.title)
            continue;
        const std::string names = std::string(row.name) + "|" + row.rus_name;
        if (!keyword_matches(ch, name, names.c_str()))
            continue;
        // CHANNEL_LISTED lets a player without immortal access find the pray row and speak on it.
        // Receiving still needs channel_access, so only those with immortal access hear him.
        if ((row.flags & CHANNEL_LISTED) || channel_access(ch, row.flags))
            return &row;
    }
    return nullptr;
}

void list_channels(CHAR_DATA* ch)
{
    const bool russian = is_russian(ch);
    for (const CHANNEL_ROW& row : channel_table) {
        if (!row.title || !channel_access(ch, row.flags))
            continue;
        print_to_char(ch, "{Y%-12s %-6s {w%s{w\r\n", russian ? row.rus_name : row.name,
                      row_muted(ch, row) ? "{RВЫКЛ" : "{GВКЛ", row.title);
    }
    // The colours are reversed against the channel rows: here the mode being on is what silences
    // things, so on is red.
    print_to_char(ch, "\r\n%-12s %-6s {wРежим глухоты\r\n", russian ? "глухой" : "deaf",
                  (ch->comm & COMM_DEAF) ? "{RВКЛ" : "{GВЫКЛ");
    print_to_char(ch, "%-12s %-6s {wРежим полного молчания\r\n", russian ? "тишина" : "quiet",
                  (ch->comm & COMM_QUIET) ? "{RВКЛ" : "{GВЫКЛ");
    if (is_afk(ch))
        write_to_char("Ты в режиме {MAFK{w.\r\n", ch);
    // Everything below is left out for a character without pcdata, the penalties and the helper
    // and tester notes included.
    if (!ch->pcdata)
        return;
    // The stored count is two less than the page length shown: 20 stored prints as 22. Zero means
    // paging is off.
    if (ch->pcdata->lines)
        print_to_char(ch, "Количество строк в странице при листании: %d.\r\n", ch->pcdata->lines + 2);
    else
        write_to_char("Листание отключено.\r\n", ch);
    // The codes are escaped so that the player sees the prompt as he typed it, not coloured by it.
    if (ch->pcdata->prompt.length())
        print_to_char(ch, "Текущая строка состояния (prompt):\r\n%s\r\n",
                      escape_colour_codes(ch->pcdata->prompt.c_str()));
    if (ch->pcdata->battle_prompt.length())
        print_to_char(ch, "Текущая строка состояния для боя (battleprompt):\r\n%s\r\n",
                      escape_colour_codes(ch->pcdata->battle_prompt.c_str()));
    for (int kind = 0; kind < PENALTY_COUNT; ++kind)
        if (has_penalty(ch, kind))
            print_to_char(ch, "%s.\r\n", penalty_table[kind].imposed);
    if (is_helper(ch))
        write_to_char("Ты имеешь доступ к каналу newbie как помощник новичков (Helper).\r\n", ch);
    if (ch->comm & COMM_BETA_TESTER)
        write_to_char("Ты имеешь доступ к каналу beta как бета-тестер.\r\n", ch);
}

// The newbie line's tags for one receiver; false when he gets nothing.
bool newbie_tags(CHAR_DATA* sender, CHAR_DATA* receiver, std::string& tags, int& flags)
{
    // The receivers fall into three groups, tested in order: immortals see every tag that applies
    // and the sender's language, helpers see either the helper tag or the language of a mortal
    // sender, and the rest see only who is immortal or a helper. Tags are appended, so the caller
    // passes an empty string.
    const bool sender_immortal = is_immortal_trust(sender);
    const bool russian_reader = is_russian(receiver);
    if (trust_level(receiver) >= LEVEL_IMMORTAL) {
        if (sender_immortal)
            tags += " [{DImmortal{x]";
        if (is_helper(sender))
            tags += helper_tag(russian_reader);
        if (!sender_immortal)
            tags += language_tag(sender);
        return true;
    }
    // For an immortal sender a helper falls through to the ordinary branch, and so the NONEWBIE
    // penalty can silence the line for him in that case alone.
    if (is_helper(receiver) && !sender_immortal) {
        tags += is_helper(sender) ? helper_tag(russian_reader) : language_tag(sender);
        return true;
    }
    if (has_penalty(receiver, PENALTY_NONEWBIE))
        return false;
    if (sender_immortal) {
        if (russian_reader)
            tags += sender->gender() == 2 ? " [{DБессмертная{x]" : " [{DБессмертный{x]";
        else
            tags += " [{DImmortal{x]";
    }
    if (is_helper(sender))
        tags += helper_tag(russian_reader);
    const bool visible_in_channel = sender->pcdata && (sender->pcdata->config & CONFIG_VISINCHAN);
    // An immortal hidden above the receiver's trust loses the flag that shows him regardless of
    // visibility, unless he chose to be visible in channels. The flags are this receiver's own
    // copy, so the next receiver starts afresh.
    if (sender_immortal && sender->pcdata && sender->pcdata->invis_level > trust_level(receiver) &&
        !visible_in_channel)
        flags &= ~TO_VISALWAYS_ALL;
    return true;
}

// Decides for one receiver, by the row's flags, whether the line passes him by. The sender is
// skipped because channel_deliver has already shown him his own version.
bool receiver_skipped(CHAR_DATA* ch, CHAR_DATA* receiver, const CHANNEL_ROW& row)
{
    if (receiver == ch || (receiver->comm & COMM_QUIET) || !channel_access(receiver, row.flags))
        return true;
    // Area channels also need the receiver to be awake. The other rows reach sleepers, since
    // channel_deliver passes POS_DEAD as the least position.
    if ((row.flags & CHANNEL_AREA) && (!same_place(ch, receiver) || receiver->position <= POS_SLEEPING))
        return true;
    if ((row.flags & CHANNEL_CLAN) && !in_same_clan(ch, receiver))
        return true;
    // channel_access has already let a granted or entitled receiver through; this test names the
    // newbie audience again, so a change to who hears the channel has to be made in both places.
    if ((row.flags & CHANNEL_NEWBIE) && !receiver->is_newbie() && !is_helper(receiver) &&
        !is_immortal_trust(receiver))
        return true;
    return row_muted(receiver, row);
}

// Immortal, beta and clan rows go uncensored everywhere. An area row goes uncensored only where
// the speaker stands in a flagged area or in mansion_area; without a room his words are checked.
// The remaining rows, newbie and talk among them, are checked.
bool censor_skipped(CHAR_DATA* ch, const CHANNEL_ROW& row)
{
    if (row.flags & (CHANNEL_IMMORTAL | CHANNEL_BETA | CHANNEL_CLAN))
        return true;
    if (!(row.flags & CHANNEL_AREA) || !ch->in_room)
        return false;
    AREA_DATA* area = ch->in_room->area;
    return area && ((area->flags & AREA_NO_CENSOR) || area == mansion_area);
}

} // namespace

// Each restriction set in flags must be met, so a row with no such flag is open to all. Area,
// switch-only, listed and immortal-speech flags are not judged here: receiver_skipped,
// channel_send, find_row and channel_text deal with them.
bool channel_access(CHAR_DATA* ch, int flags)
{
    const bool immortal = is_immortal_trust(ch);
    // A mortal player gets in through a command granted by name; an NPC of mortal trust never
    // does, whatever it was granted.
    if ((flags & CHANNEL_IMMORTAL) && !immortal && (ch->is_npc() || !granted(ch, "immtalk")))
        return false;
    if ((flags & CHANNEL_ROLEPLAY) && !immortal && (ch->is_npc() || !granted(ch, "talk")))
        return false;
    if ((flags & CHANNEL_NEWBIE) && !ch->is_newbie() && !immortal && !is_helper(ch))
        return false;
    if ((flags & CHANNEL_BETA) && !immortal && !(ch->comm & COMM_BETA_TESTER))
        return false;
    // Immortals have no exception here: without a clan they neither send nor receive on the clan
    // channel.
    if ((flags & CHANNEL_CLAN) && (ch->is_npc() || !ch->pcdata || !ch->pcdata->clan))
        return false;
    return true;
}

// Dollar signs are made literal in both cases, so that speech cannot pass for act codes. The
// result is a temporary; the callers' c_str() stays valid just to the end of the act call it is
// written in.
std::string channel_text(CHAR_DATA* receiver, const char* text, const CHANNEL_ROW& row)
{
    const bool keep = (row.flags & CHANNEL_IMMORTAL_SPEECH) ||
                      (receiver->is_pc() && receiver->pcdata && (receiver->pcdata->config & CONFIG_COLORCHANNELS));
    return literal_dollars(keep ? text : strip_colour_codes(text));
}

// Performs no checks on the sender: penalties, level, censor and quiet are channel_send's work.
// The row must have both formats, because the strings below are built from them and a switch-only
// row holds null there.
void channel_deliver(CHAR_DATA* ch, const CHANNEL_ROW& row, const char* text)
{
    const bool newbie = (row.flags & CHANNEL_NEWBIE) != 0;
    const bool ooc = !strcmp(row.name, "ooc");
    const bool sender_immortal = is_immortal_trust(ch);
    const bool sender_russian = is_russian(ch);

    std::string own = row.to_sender;
    // A helper or immortal sees in his own line the tags that mark him to others. An ordinary
    // newbie gets the row's format unchanged.
    if (newbie && (is_helper(ch) || sender_immortal)) {
        own = NEWBIE_HEAD;
        if (sender_immortal)
            own += " [{DImmortal{x]";
        if (is_helper(ch))
            own += helper_tag(sender_russian);
        own += NEWBIE_TAIL;
    } else if (ooc && ch->pcdata && (ch->pcdata->config & CONFIG_OOCCLASSIC)) {
        own = CLASSIC_OOC;
    }
    act(ch, channel_text(ch, text, row).c_str(), nullptr, TO_CHAR, POS_DEAD, "%s", own.c_str());

    // Starts from the row's flags; an immortal player with CONFIG_VISINCHAN also gets the
    // always-visible flag on rows that lack it. newbie_tags may take the flag away again for a
    // single receiver.
    int base_flags = row.act_flags | TO_VICT;
    if (ch->is_pc() && sender_immortal && ch->pcdata && (ch->pcdata->config & CONFIG_VISINCHAN) &&
        !(row.act_flags & TO_VISALWAYS_ALL))
        base_flags |= TO_VISALWAYS_ALL;

    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        CHAR_DATA* receiver = d->character;
        // Connections still in the login dialogue (nanny) are passed over, as are those without a
        // character.
        if (d->nanny || !receiver || receiver_skipped(ch, receiver, row))
            continue;
        int flags = base_flags;
        std::string format = row.to_receiver;
        if (ooc && receiver->pcdata && (receiver->pcdata->config & CONFIG_OOCCLASSIC)) {
            format = CLASSIC_OOC;
        } else if (newbie) {
            std::string tags;
            if (!newbie_tags(ch, receiver, tags, flags))
                continue;
            format = std::string(NEWBIE_HEAD) + tags + NEWBIE_TAIL;
        }
        act(ch, channel_text(receiver, text, row).c_str(), receiver, flags, POS_DEAD, "%s", format.c_str());
    }
}

void channel_send(CHAR_DATA* ch, const char* name, const char* text)
{
    if (!ch || !name || !text)
        return;
    // Outside a script, an undead character or one acting under a master's order gets silence: no
    // speech, no switching and not even the list. A running script lifts both limits.
    if (!(mud_state & MUD_IN_SCRIPT) && (ch->undead || ordering_master))
        return;
    if (!*name) {
        list_channels(ch);
        return;
    }
    const CHANNEL_ROW* found = find_row(ch, name);
    if (!found) {
        write_to_char("Нет такого канала.\r\n", ch);
        return;
    }
    const CHANNEL_ROW& row = *found;
    if (!*text) {
        // A mortal helper may not mute the newbie channel, but the test lets him turn it back on
        // if it is already muted.
        if ((row.flags & CHANNEL_NEWBIE) && is_helper(ch) && !is_immortal_trust(ch) && !row_muted(ch, row)) {
            write_to_char("Ты не можешь выключить этот канал.\r\n", ch);
            return;
        }
        // Empty text flips the switch: with music (0x40) audible the bit is set and the channel
        // goes off, and the next empty call clears it. Penalties, level and quiet are not looked
        // at, so a punished player can still switch channels.
        const bool muted = !row_muted(ch, row);
        set_muted(ch, row, muted);
        print_to_char(ch, "%s сейчас %s.\r\n", row.title, muted ? "выключен" : "включён");
        return;
    }
    if (ch->comm & COMM_QUIET) {
        write_to_char("Для начала выключи состояние quiet, чтобы всё слышать.\r\n", ch);
        return;
    }
    // Immortal and clan rows ignore penalties, which keeps immtalk, pray and clantalk open to a
    // punished player. The value in their penalty column therefore has no effect here.
    if (!(row.flags & (CHANNEL_IMMORTAL | CHANNEL_CLAN)) && has_penalty(ch, row.penalty)) {
        print_to_char(ch, "%s.\r\n", penalty_table[row.penalty].imposed);
        return;
    }
    // Switch-only rows have no formats, so text must be stopped here, before channel_deliver
    // builds strings from them. The immortal-speech row takes text only from LEVEL_IMMORTAL up.
    if ((row.flags & CHANNEL_SWITCH_ONLY) || ((row.flags & CHANNEL_IMMORTAL_SPEECH) && trust_level(ch) < LEVEL_IMMORTAL)) {
        write_to_char("Это не разговорный канал.\r\n", ch);
        return;
    }
    // Gossip needs level 5, for example: a trust level of 4 is refused unless the character is
    // multiclass.
    if (trust_level(ch) < row.min_level && !is_multiclass(ch)) {
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ты ещё слишком мал$a для этого.");
        return;
    }
    // The censor comes last because check_text punishes as well as refuses: kind 0 is a real
    // penalty, not CENSOR_NO_PENALTY. Earlier in the order it would punish words that a level or
    // penalty check was going to stop anyway. Kind 0 is also the penalty of most rows, so the
    // punishment then closes those channels to sending.
    if (!censor_skipped(ch, row) && get_censor().check_text(ch, text, 0)) {
        write_to_char("Фразу не одобрила цензура.\r\n", ch);
        return;
    }
    // Speaking on a muted channel turns it on again, so that the speaker hears the answers.
    set_muted(ch, row, false);
    channel_deliver(ch, row, text);
}

// ---------------------------------------------------------------------------
// The channel commands

namespace {

// Turns a null argument into empty text, which channel_send takes as a request to flip the switch.
bool send_on(CHAR_DATA* ch, const char* name, const char* argument)
{
    channel_send(ch, name, argument ? argument : "");
    return false;
}

} // namespace

// The advice row is switch-only: without an argument the command flips it, and with text it is
// refused.
bool do_advice(CHAR_DATA* ch, char* argument) { return send_on(ch, "advice", argument); }
bool do_answer(CHAR_DATA* ch, char* argument) { return send_on(ch, "answer", argument); }
bool do_betatalk(CHAR_DATA* ch, char* argument) { return send_on(ch, "betatalk", argument); }
bool do_clantalk(CHAR_DATA* ch, char* argument) { return send_on(ch, "clan", argument); }
bool do_gossip(CHAR_DATA* ch, char* argument) { return send_on(ch, "gossip", argument); }
bool do_grats(CHAR_DATA* ch, char* argument) { return send_on(ch, "grats", argument); }
bool do_immtalk(CHAR_DATA* ch, char* argument) { return send_on(ch, "immtalk", argument); }
bool do_music(CHAR_DATA* ch, char* argument) { return send_on(ch, "music", argument); }
bool do_newbie(CHAR_DATA* ch, char* argument) { return send_on(ch, "newbie", argument); }
bool do_ooctalk(CHAR_DATA* ch, char* argument) { return send_on(ch, "ooc", argument); }
bool do_questchannel(CHAR_DATA* ch, char* argument) { return send_on(ch, "questchannel", argument); }
bool do_question(CHAR_DATA* ch, char* argument) { return send_on(ch, "question", argument); }
bool do_quote(CHAR_DATA* ch, char* argument) { return send_on(ch, "quote", argument); }
bool do_shout(CHAR_DATA* ch, char* argument) { return send_on(ch, "shout", argument); }
bool do_talk(CHAR_DATA* ch, char* argument) { return send_on(ch, "talk", argument); }

bool do_yell(CHAR_DATA* ch, char* argument)
{
    send_on(ch, "yell", argument);
    // The quest hook gets the words whether or not the channel accepted them, since send_on does
    // not report a refusal. Validity is read after sending, so the hook is not run for a character
    // that is no longer valid.
    if (ch->valid && argument && *argument)
        quest_on_yell(ch, argument);
    return false;
}

bool do_channels(CHAR_DATA* ch, char* argument)
{
    char word[CHANNEL_WORD_SIZE] = "";
    if (argument)
        split_first_word(argument, word);
    // An empty word lists the channels and a name flips that channel's switch. Words after the
    // first are ignored, so this command never speaks.
    channel_send(ch, word, "");
    return false;
}

// ---------------------------------------------------------------------------
// Announcements

namespace {

// The direction matters: the names are kept on the actor, and the receiver's name is looked for
// among them.
bool wanted_by(CHAR_DATA* actor, CHAR_DATA* receiver)
{
    return actor->pcdata && receiver->name && actor->pcdata->remembered_by.length() &&
           exact_word_in_list(receiver->name, actor->pcdata->remembered_by.c_str());
}

bool takes_part_in_pk(CHAR_DATA* ch)
{
    return ch->pcdata && ch->pcdata->pk_group > 0;
}

// The receiver's own show flag for how he stands to the actor.
bool shows_relation(CHAR_DATA* actor, CHAR_DATA* receiver)
{
    const int64_t flags = receiver->act;
    bool related = false;
    // Each relation is tried with its own show flag, and one match is enough. SHOW_PLAYERS covers
    // strangers only: a clanmate with SHOW_PLAYERS but without SHOW_CLAN sees nothing, unless
    // another relation shows the actor to him.
    if (actor->pcdata && receiver->pcdata && actor->pcdata->clan && actor->pcdata->clan == receiver->pcdata->clan) {
        related = true;
        if (flags & SHOW_CLAN)
            return true;
    }
    if (wanted_by(actor, receiver)) {
        related = true;
        if (flags & SHOW_WANTED)
            return true;
    }
    if (takes_part_in_pk(actor) && takes_part_in_pk(receiver) && in_level_range(actor, receiver, true)) {
        related = true;
        if (flags & (SHOW_GROUP | SHOW_PK))
            return true;
    }
    return !related && (flags & SHOW_PLAYERS);
}

// One buffer serves every announcef call, so its text lasts only until the next call. Longer
// messages are cut to 4607 bytes.
char announce_buffer[4608];

} // namespace

// Sends text, an act format, to each player who passes the level, mute and filter tests in turn. A
// null actor makes it news about nobody, which skips the relation tests. Nothing is announced
// about an immortal actor.
void announce_to_players(CHAR_DATA* actor, const void* argument, int min_position, const char* text, int min_level,
                         int max_level, int64_t mute, int64_t mute_high, int64_t filter_low, int64_t filter_high)
{
    if (!text || (actor && trust_level(actor) > LEVEL_HERO))
        return;
    // The low half is cut to 32 bits first, so a sign-extended negative value cannot spill into
    // the high half. Low 0x1E02 with high 1 gives 0x100001E02.
    const int64_t filter = (filter_low & 0xFFFFFFFF) | int64_t(uint64_t(filter_high) << 32);
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        if (d->nanny || !d->character)
            continue;
        // The tests run on what original() returns, not on the character in d->character, which
        // channel_deliver uses.
        CHAR_DATA* receiver = d->original();
        if (!receiver || receiver == actor)
            continue;
        // Zero means no limit on that side. The limits compare level, while the exemption for
        // immortals goes by trust.
        if (trust_level(receiver) < LEVEL_IMMORTAL &&
            ((min_level && receiver->level < min_level) || (max_level && receiver->level > max_level)))
            continue;
        if ((receiver->comm & mute & 0xFFFFFFFF) || ((uint64_t(receiver->comm) >> 32) & uint64_t(mute_high)))
            continue;
        // The helpers-only bit replaces the test of the receiver's own flags. Otherwise that test
        // applies only to infonet news, where a zero filter reaches nobody because act & 0 is 0.
        // The advice line passes zero too, but with its own mute bit, so the test is not made.
        if (filter & SHOW_HELPERS_ONLY) {
            if (!is_helper(receiver) && trust_level(receiver) < LEVEL_IMMORTAL)
                continue;
        } else if (mute == COMM_NOINFONET && !mute_high && !(receiver->act & filter)) {
            continue;
        }
        // One relation bit in the filter is enough to bring in shows_relation. Those in the
        // actor's room are left out of such news.
        if (actor && (filter & SHOW_RELATIONS)) {
            if (receiver->in_room && receiver->in_room == actor->in_room)
                continue;
            if (!shows_relation(actor, receiver))
                continue;
        }
        // The receiver takes the place of the acting character and the actor that of the victim,
        // so the codes for the other party in text name the actor. Passing text through "%s" keeps
        // percent signs in it from being formatted a second time.
        act(receiver, argument, actor, TO_VISALWAYS_ALL | TO_CHAR, min_position, "%s", text);
    }
}

void announce(const char* text, int64_t filter_low, int64_t filter_high)
{
    announce_to_players(nullptr, nullptr, POS_DEAD, text, 0, 0, COMM_NOINFONET, 0, filter_low, filter_high);
}

void announcef(CHAR_DATA* actor, const void* argument, int min_position, int min_level, int max_level,
               int64_t filter_low, int64_t filter_high, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(announce_buffer, sizeof announce_buffer, format, args);
    va_end(args);
    announce_to_players(actor, argument, min_position, announce_buffer, min_level, max_level, COMM_NOINFONET, 0,
                        filter_low, filter_high);
}

// ---------------------------------------------------------------------------
// The advice line

int advice_last_line = -1;

namespace {

// Limits in bytes: shorter lines, blank ones among them, are not sent, and longer ones are cut.
constexpr int ADVICE_MIN = 3;
constexpr int ADVICE_MAX = 4558;

// Spares the help lookup and the draw when nobody would hear, and leaves advice_last_line as it
// was.
bool someone_wants_advice()
{
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        if (d->nanny || !d->character)
            continue;
        CHAR_DATA* ch = d->original();
        if (ch && !(ch->comm & COMM_NOADVISE))
            return true;
    }
    return false;
}

} // namespace

void advice_update()
{
    if (!someone_wants_advice())
        return;
    HELP_DATA* help = help_by_keywords("ADVICES LIST");
    if (!help)
        return;
    const char* text = help->text.c_str();
    int lines = 0;
    for (const char* p = text; *p; ++p)
        if (*p == '\n')
            ++lines;
    // A last line without a newline counts as well: "a\nb" holds one newline but two lines, while
    // "a\nb\n" holds two of each.
    if (*text && text[strlen(text) - 1] != '\n')
        ++lines;
    if (lines <= 0)
        return;
    // A repeated draw sends nothing this time instead of drawing again.
    const int line = number_range(0, lines - 1);
    if (line == advice_last_line)
        return;
    advice_last_line = line;
    const char* start = text;
    for (int i = 0; i < line; ++i)
        start = strchr(start, '\n') + 1;
    // Stopping at "\r" as well keeps the carriage return of a "\r\n" ending out of the advice. A
    // line found too short has already been recorded as the last one drawn.
    size_t length = strcspn(start, "\r\n");
    if (length < size_t(ADVICE_MIN))
        return;
    length = std::min(length, size_t(ADVICE_MAX));
    const std::string advice = "{YСОВЕТ: {w" + std::string(start, length);
    announce_to_players(nullptr, nullptr, POS_RESTING, advice.c_str(), 0, 0, COMM_NOADVISE, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Newbie helpers

namespace {

// Compares a stored String with a plain name in either order, so a search needs no temporary
// String. The helper list must stay sorted by this same order, or the binary searches miss names.
struct HelperOrder {
    bool operator()(const String& a, const char* b) const { return compare_names(a.c_str(), b) < 0; }
    bool operator()(const char* a, const String& b) const { return compare_names(a, b.c_str()) < 0; }
};

// Returns the position in the sorted list, or -1. lower_bound gives only the first entry not below
// the name, so equality has to be checked separately.
int helper_index(const char* name)
{
    Vector<String>& names = helper_names();
    const String* at = std::lower_bound(names.begin(), names.end(), name, HelperOrder{});
    if (at != names.end() && compare_names(at->c_str(), name) == 0)
        return int(at - names.begin());
    return -1;
}

void helper_usage(CHAR_DATA* ch)
{
    write_to_char("Синтаксис:\r\n", ch);
    write_to_char("  helper add <имя>\r\n", ch);
    write_to_char("  helper remove <имя>\r\n", ch);
    write_to_char("  helper list\r\n", ch);
}

void list_helpers(CHAR_DATA* ch)
{
    std::string text = "Список помощников (newbie helper):\r\n";
    const Vector<String>& names = helper_names();
    for (const String& name : names)
        text += std::string(name.c_str()) + "\r\n";
    if (names.empty())
        text += "(пуст)\r\n";
    write_paged_to_char(literal_dollars(text.c_str()).c_str(), ch);
}

} // namespace

// The list decides and the COMM_HELPER bit follows it. The player is told only when the bit
// changes, so calling this again is harmless.
void update_newbie_helper(CHAR_DATA* ch)
{
    if (!ch || !ch->name)
        return;
    const bool listed = helper_index(ch->name) >= 0;
    if (listed && !is_helper(ch)) {
        ch->comm |= COMM_HELPER;
        write_to_char("Ты стал помощником новичков (newbie helper).\r\n", ch);
    } else if (!listed && is_helper(ch)) {
        ch->comm &= ~COMM_HELPER;
        write_to_char("Ты перестал быть помощником новичков (newbie helper).\r\n", ch);
    }
}

bool do_helper(CHAR_DATA* ch, char* argument)
{
    char word[CHANNEL_WORD_SIZE] = "";
    char name[CHANNEL_WORD_SIZE] = "";
    char* rest = argument ? split_first_word(argument, word) : nullptr;
    if (rest)
        split_first_word(rest, name);
    const bool add = word[0] && keyword_matches(ch, word, "add|добавить");
    // Tried only when the word was not taken as "add", so a word that matches both means "add".
    const bool remove = !add && word[0] && keyword_matches(ch, word, "remove|удалить");
    if (!add && !remove) {
        if (word[0] && keyword_matches(ch, word, "list|список"))
            list_helpers(ch);
        else
            helper_usage(ch);
        return false;
    }
    if (!name[0]) {
        helper_usage(ch);
        return false;
    }
    // The name becomes a file name.
    if (check_name_alphabet(name) < 0) {
        write_to_char("Такой персонаж не найден.\r\n", ch);
        return false;
    }
    // Declared outside the branch so that a player loaded from file stays alive until the command
    // ends; victim may point into it.
    LoadedPlayer holder;
    CHAR_DATA* victim = find_player_by_name(name);
    if (!victim) {
        holder.load(name);
        victim = holder.get(ch);
    }
    if (!victim)
        return false;

    // The search uses the character's own name, not the spelling typed in the command.
    const int index = helper_index(victim->name);
    if (add) {
        if (index >= 0) {
            act(ch, nullptr, victim, TO_CHAR | TO_VISALWAYS_ALL, POS_DEAD,
                "$N уже является помощником новичков (newbie helper).");
            return false;
        }
        victim->comm |= COMM_HELPER;
        act(victim, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ты стал помощником новичков (newbie helper).");
        act(ch, nullptr, victim, TO_CHAR | TO_VISALWAYS_ALL, POS_DEAD, "$N стал помощником новичков (newbie helper).");
        wiznet_printf(ch, nullptr, WIZ_NEWBIES, 0, 0, "$N get access to newbie channel for %s", victim->name);
        Vector<String>& names = helper_names();
        // Inserting at the lower bound keeps the list sorted: a name that belongs between the
        // first two entries goes in at index 1. The check above has ruled out a duplicate.
        const String* at = std::lower_bound(names.begin(), names.end(), victim->name, HelperOrder{});
        names.insert(unsigned(at - names.begin()), String(victim->name));
    } else {
        if (index < 0) {
            act(ch, nullptr, victim, TO_CHAR | TO_VISALWAYS_ALL, POS_DEAD,
                "$N не является помощником новичков (newbie helper).");
            return false;
        }
        victim->comm &= ~COMM_HELPER;
        act(victim, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ты перестал быть помощником новичков (newbie helper).");
        act(ch, nullptr, victim, TO_CHAR | TO_VISALWAYS_ALL, POS_DEAD,
            "$N перестал быть помощником новичков (newbie helper).");
        wiznet_printf(ch, nullptr, WIZ_NEWBIES, 0, 0, "$N closes access to newbie channel for %s", victim->name);
        // The index was found before the messages were sent, so nothing between may alter the
        // list.
        helper_names().remove(unsigned(index), 1);
    }
    // A player loaded for the command is saved as the holder lets him go;
    // the list itself decides the mark at every entry into the game.
    save_helpers();
    return false;
}
