// Speech and personal messages.
#include "speech.h"

#include <algorithm>
#include <cstring>

#include "act.h"
#include "arguments.h"
#include "censor.h"
#include "comm.h"
#include "find.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "name_lists.h"
#include "penalty.h"
#include "random.h"
#include "russian.h"
#include "script_events.h"
#include "note.h"
#include "service_standins.h"
#include "socials.h"
#include "stats.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"

namespace {

constexpr int PENALTY_NOPRAY = 1;
// Capacity of a character's blacklist string: twitlist_add checks against it before adding, and
// both word_list_update calls receive it.
constexpr int TWITLIST_LIMIT = 4608;
// Size of the buffers that split_first_word fills in the commands below.
constexpr size_t WORD_SIZE = 256;

// The censor listens only where newcomers gather.
bool censored_room(CHAR_DATA* ch)
{
    // A character outside any room is not censored; the null test must come before the vnum is
    // read.
    return ch->in_room && (ch->in_room->vnum == 3054 || ch->in_room->vnum == 3001);
}

// True means the text was refused and the speaker has already been told, so callers just return.
// The room is tested first, so text typed elsewhere never reaches the censor. The kind is the
// penalty number that matches the command: PENALTY_NOSAY for say, PENALTY_NOEMOTE for emote.
bool refused_by_censor(CHAR_DATA* ch, const char* text, int kind)
{
    if (!censored_room(ch) || !get_censor().check_text(ch, text, kind))
        return false;
    write_to_char("Фразу не одобрила цензура.\r\n", ch);
    return true;
}

bool is_empty(const char* text)
{
    return !text || !*text;
}

} // namespace

// Returns false on success as well as on refusal, like the other do_ commands here, so the result
// does not tell whether anything was said.
bool do_say(CHAR_DATA* ch, char* argument)
{
    if (is_empty(argument)) {
        write_to_char("Что произнести?\r\n", ch);
        return false;
    }
    if (has_penalty(ch, PENALTY_NOTELL) || has_penalty(ch, PENALTY_NOSAY)) {
        write_to_char("Тебе запретили разговаривать.\r\n", ch);
        return false;
    }
    if (refused_by_censor(ch, argument, PENALTY_NOSAY))
        return false;
    // The act calls show this converted copy, while the script event further down gets the
    // argument as it was typed.
    const std::string text = literal_dollars(argument);
    act(ch, text.c_str(), nullptr, TO_CHAR, POS_DEAD, "# Ты {wпроизносишь '{G$t{w'");
    act(ch, text.c_str(), nullptr, TO_ROOM | TO_SAVEINBUF | TO_CHECKTWIT, POS_RESTING, "# $n {wпроизносит '{G$t{w'");
    // Checked again after the act calls, because the event needs a character that is still valid
    // and still stands in a room.
    if (ch->valid && ch->in_room)
        AllEventsInRoom(ch->in_room, ch, argument);
    return false;
}

// The listener must not be null. True means the line went out to the listener and his reply
// pointer now names the teller; the refusals above that point return false and leave the pointer
// alone.
bool tell_to_char(CHAR_DATA* teller, CHAR_DATA* listener, const char* text)
{
    if (is_empty(text)) {
        write_to_char("Что именно сказать?\r\n", teller);
        return false;
    }
    if (!can_speak_to(teller, listener, true, false))
        return false;
    if (teller == listener) {
        write_to_char("Говорить что-то самому себе? А может стоит поговорить с врачом?\r\n", teller);
        return false;
    }
    const std::string said = literal_dollars(text);
    // An unreachable listener does not stop the tell. The teller then reads the explanation from
    // can_reach_player instead of the echo of his words, while the listener's line is still sent
    // with TO_SAVEINBUF and the function still returns true.
    if (can_reach_player(teller, listener, true))
        act(teller, said.c_str(), listener, TO_VISALWAYS_ALL | TO_CHAR, POS_DEAD, "# Ты {wговоришь $C3 {w'{G$t{w'");
    act(teller, said.c_str(), listener, TO_VISALWAYS_ALL | TO_SAVEINBUF | TO_CHECKTWIT | TO_VICT, POS_DEAD,
        "# $n {wговорит тебе {w'{G$t{w'");
    listener->reply = teller;
    return true;
}

bool do_tell(CHAR_DATA* ch, char* argument)
{
    char name[WORD_SIZE];
    char* text = split_first_word(argument, name);
    if (!name[0]) {
        write_to_char("Кому сказать?\r\n", ch);
        return false;
    }
    // Both parts of the command are checked before the world is searched for the listener.
    if (is_empty(text)) {
        write_to_char("Что сказать?\r\n", ch);
        return false;
    }
    if (CHAR_DATA* listener = find_char_in_world(ch, name, FIND_TELL, '3'))
        tell_to_char(ch, listener, text);
    return false;
}

bool do_reply(CHAR_DATA* ch, char* argument)
{
    CHAR_DATA* target = ch->reply;
    // The pointer can outlast the character it names, so an invalid one is cleared here and then
    // treated like having nobody to answer.
    if (target && !target->valid)
        target = ch->reply = nullptr;
    if (!target) {
        write_to_char("Твой голос некому услышать.\r\n", ch);
        return false;
    }
    // A sleeping character gets past this point only when the one he answers has trust above
    // LEVEL_HERO.
    if (trust_level(target) <= LEVEL_HERO && ch->position <= POS_SLEEPING) {
        write_to_char("Проснись для начала?\r\n", ch);
        return false;
    }
    // The argument is not tested here, since tell_to_char refuses an empty text itself.
    tell_to_char(ch, target, argument);
    target->reply = ch;
    return false;
}

bool do_emote(CHAR_DATA* ch, char* argument)
{
    // With no listener given, this asks only about the speaker; speech is false because an emote
    // is not talk.
    if (!can_speak_to(ch, nullptr, false, false))
        return false;
    if (is_empty(argument)) {
        write_to_char("Какую эмоцию ты хочешь выразить?\r\n", ch);
        return false;
    }
    if (refused_by_censor(ch, argument, PENALTY_NOEMOTE))
        return false;
    const std::string text = literal_dollars(argument);
    // The text travels in the third argument and is read as $T, unlike say and tell, which pass
    // theirs in the second and read it as $t. TO_NOTRIGGER is set for both the room's line and the
    // actor's own.
    act(ch, nullptr, text.c_str(), TO_ROOM | TO_CHECKTWIT | TO_NOTRIGGER | TO_VIS_C1, POS_RESTING, "# $n {w$T{x");
    act(ch, nullptr, text.c_str(), TO_CHAR | TO_NOTRIGGER, POS_RESTING, "# $n {w$T{x");
    return false;
}

// Copies the text up to the first occurrence of the name, then walks on one character at a time,
// with matched counting how many letters of the name have just been seen and held back from the
// output. For the name "Ann", "smiles at Ann's cat" becomes "smiles at your cat". Matching is case
// sensitive and pays no heed to word boundaries. A null text gives an empty string.
std::string pmote_personalised(const char* text, const char* name)
{
    if (!text)
        return "";
    const size_t name_length = name ? strlen(name) : 0;
    // An empty name must not be searched for: strstr would find it at the very start. Without a
    // name the text is returned unchanged except for the length limit.
    const char* found = name_length ? strstr(text, name) : nullptr;
    if (!found)
        return std::string(text).substr(0, PMOTE_TEXT_SIZE - 1);

    std::string out(text, size_t(found - text));
    size_t matched = 0;
    bool just_named = false; // "you" was appended by the last character
    for (const char* p = found; *p; ++p) {
        if (matched < name_length && *p == name[matched]) {
            just_named = false;
            if (++matched == name_length) {
                out += "you";
                matched = 0;
                just_named = true;
                if (out.size() >= PMOTE_TEXT_SIZE - 1)
                    break;
            }
            // Nothing is written while a match is still growing, because the letters may yet turn
            // into "you".
            continue;
        }
        // A partial match that broke off is written back as typed.
        out.append(p - matched, matched);
        // The character that broke the match may itself begin the name, so it is stepped back over
        // and tried again with matched at zero. For "Ann", the later part of "Ann AAnn" first
        // writes back one "A", then matches the rest, giving "you Ayou".
        const bool restart = matched > 0;
        matched = 0;
        if (restart && *p == name[0]) {
            --p;
            continue;
        }
        // An apostrophe right after "you" is replaced by "r", and a following "s" is swallowed by
        // the extra step, so "Ann's" ends as "your".
        if (just_named && *p == '\'') {
            out += "r";
            if (p[1] == 's') {
                ++p;
                just_named = false;
                continue;
            }
        } else {
            out += *p;
        }
        just_named = false;
        if (out.size() >= PMOTE_TEXT_SIZE - 1)
            break;
    }
    // The text can end in the middle of a match, and those held letters are still owed: for "Ann",
    // "Ann hugs An" ends with matched at 2, and the last two characters are added here. After a
    // break matched is 0 and nothing is added.
    out.append(text + strlen(text) - matched, matched);
    // The loop tests the size only after appending, and the part before the first name is copied
    // whole, so the result can overshoot and is cut to 4607 characters.
    if (out.size() > PMOTE_TEXT_SIZE - 1)
        out.resize(PMOTE_TEXT_SIZE - 1);
    return out;
}

bool do_pmote(CHAR_DATA* ch, char* argument)
{
    if (has_penalty(ch, PENALTY_NOEMOTE)) {
        write_to_char("Тебе запретили выражать свои эмоции.\r\n", ch);
        return false;
    }
    if (is_empty(argument)) {
        write_to_char("Какую эмоцию ты хочешь выразить?\r\n", ch);
        return false;
    }
    // The temporary string lives until the end of the whole statement, so the pointer stays good
    // during the call.
    act(ch, literal_dollars(argument).c_str(), nullptr, TO_CHAR | TO_NOTRIGGER, POS_RESTING, "# $n $t");
    if (!ch->in_room)
        return false;
    for (CHAR_DATA* listener = ch->in_room->people; listener; listener = listener->next_in_room) {
        if (listener == ch || !listener->desc)
            continue;
        // The name is looked for in the text as typed, and the dollars are treated afterwards, on
        // the finished line. The text is built anew for every listener, since each one's own name
        // is the one replaced.
        const std::string text = literal_dollars(pmote_personalised(argument, listener->name).c_str());
        act(ch, text.c_str(), listener, TO_VICT | TO_NOTRIGGER | TO_CHECKTWIT, POS_RESTING, "# $n $t");
    }
    return false;
}

bool do_pose(CHAR_DATA* ch, char*)
{
    if (ch->is_npc() || !ch->pcdata)
        return false;
    // The level widens the choice of rows up to the last one: level 5 picks from rows 0 to 5,
    // level 40 from 0 to 16.
    const int row = number_range(0, std::min(ch->level, POSE_ROWS - 1));
    // Keeps a class number outside the table from indexing past its columns.
    const int column = std::clamp(ch->pcdata->char_class, 0, POSE_COLUMNS - 1);
    const POSE_CELL& cell = pose_table[row][column];
    // The table text goes in as a "%s" argument, so a percent sign in it is not read as a format.
    act(ch, nullptr, nullptr, TO_CHAR | TO_NOTRIGGER, POS_RESTING, "%s", cell.to_char);
    act(ch, nullptr, nullptr, TO_ROOM | TO_NOTRIGGER, POS_RESTING, "%s", cell.to_room);
    return false;
}

bool do_pray(CHAR_DATA* ch, char* argument)
{
    if (has_penalty(ch, PENALTY_NOPRAY)) {
        write_to_char("Тебе запрещено молиться.\r\n", ch);
        return false;
    }
    char none[] = "";
    // do_quiet and do_deaf are toggles, so they are called only when the mode is on; an
    // unconditional call would switch it on instead.
    if (ch->comm & COMM_QUIET)
        do_quiet(ch, none);
    if (ch->comm & COMM_DEAF)
        do_deaf(ch, none);

    // The rank decides how the argument is read: an immortal's first word names the player he
    // answers, while anyone else's whole argument is the prayer. From here on a null addressed
    // marks a prayer.
    const bool immortal = trust_level(ch) >= LEVEL_IMMORTAL;
    CHAR_DATA* addressed = nullptr;
    char* text = argument;
    if (immortal) {
        char name[WORD_SIZE];
        text = split_first_word(argument, name);
        if (!name[0]) {
            write_to_char("Кому сказать?\r\n", ch);
            return false;
        }
        if (is_empty(text)) {
            write_to_char("Что сказать?\r\n", ch);
            return false;
        }
        addressed = find_char_in_world(ch, name, FIND_PLAYERS, '1');
        if (!addressed || addressed->is_npc()) {
            write_to_char("В Мире сейчас нет таких.\r\n", ch);
            return false;
        }
    } else if (is_empty(text)) {
        write_to_char("Что сказать?\r\n", ch);
        return false;
    }

    const std::string said = literal_dollars(text);
    if (addressed) {
        act(ch, said.c_str(), addressed, TO_CHAR, POS_DEAD, "# Ты говоришь $C3 '{R$t{w'");
        // The player reads that the immortals speak to him; the sender's name appears only in the
        // copies for the other immortals.
        act(ch, said.c_str(), addressed, TO_VICT | TO_SAVEINBUF | TO_CHECKTWIT, POS_DEAD,
            "# {DБессмертные{w говорят тебе '{R$t{w'");
    } else {
        act(ch, said.c_str(), nullptr, TO_CHAR, POS_DEAD, "# Ты говоришь {DБессмертным{w '{R$t{w'");
    }

    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        if (d->nanny || !d->character)
            continue;
        // Trust and quiet mode are read from original(), not from d->character, and the line is
        // sent to that same character.
        CHAR_DATA* immortal_reader = d->original();
        if (!immortal_reader || immortal_reader == ch || trust_level(immortal_reader) <= LEVEL_HERO ||
            (immortal_reader->comm & COMM_QUIET))
            continue;
        if (!addressed) {
            act(ch, said.c_str(), immortal_reader, TO_VICT | TO_CHECKTWIT, POS_DEAD,
                "# $n {wговорит {DБессмертным{w '{R$t{w'");
            continue;
        }
        char seen[GRAM_TEXT_SIZE];
        // The name is made separately for each reader. It enters through "%s" and becomes part of
        // the format, so it needs literal_dollars just as the text does.
        addressed->name_for(seen, immortal_reader, '3');
        act(ch, said.c_str(), immortal_reader, TO_VICT, POS_DEAD, "# $n {wговорит {W%s '{R$t{w'",
            literal_dollars(seen).c_str());
    }
    return false;
}

bool do_sptalk(CHAR_DATA* ch, char* argument)
{
    // Worked out before the checks because the refusal texts also depend on it.
    const bool female = ch->gender() == 2;
    if (ch->is_npc() || !ch->pcdata || !ch->pcdata->spouse.length()) {
        print_to_char(ch, "Hо ты не %s!\r\n", female ? "замужем" : "женат");
        return false;
    }
    if (is_empty(argument)) {
        print_to_char(ch, "Что ты хочешь сказать %s?\r\n", female ? "своему мужу" : "своей жене");
        return false;
    }
    CHAR_DATA* spouse = lookup_online_player(ch->pcdata->spouse.c_str());
    if (!spouse) {
        print_to_char(ch, "%s сейчас нет в Мире.\r\n", female ? "Твоего мужа" : "Твоей жены");
        return false;
    }
    const std::string said = literal_dollars(argument);
    // As in tell_to_char, an unreachable spouse costs the speaker only his echo; the line below is
    // sent regardless. The reply pointers are not touched.
    if (can_reach_player(ch, spouse, true))
        act(ch, said.c_str(), spouse, TO_VISALWAYS_ALL | TO_CHAR, POS_DEAD, "# Ты говоришь $Gмужу|мужу|жене|| '{G$t{w'");
    // The roles are swapped: the spouse comes first and receives the line through TO_CHAR, and the
    // speaker takes the third place, so that $G chooses between husband and wife by the speaker.
    act(spouse, said.c_str(), ch, TO_VISALWAYS_ALL | TO_SAVEINBUF | TO_CHAR, POS_DEAD,
        "# $GТвой|Твой|Твоя|| $Gмуж|муж|жена|| говорит тебе '{G$t{w'");
    return false;
}

bool do_afk(CHAR_DATA* ch, char* argument)
{
    // When the mode is already on, the command only ends it, and any message typed with it is
    // ignored.
    if (ch->comm & COMM_AFK) {
        ch->comm &= ~COMM_AFK;
        write_to_char("Состояние AFK снято.\r\n", ch);
        if (ch->is_npc() || !ch->pcdata)
            return false;
        if (ch->pcdata->config & CONFIG_AUTOREPLAY) {
            // The null argument keeps do_replay silent when nothing was missed.
            do_replay(ch, nullptr);
        } else if (ch->pcdata->replay.length()) {
            write_to_char("Наберите 'replay', чтобы увидеть пропущенные сообщения.\r\n", ch);
        }
        return false;
    }
    if (ch->pcdata) {
        const char* text = argument ? argument : "";
        // A text of exactly AFK_MESSAGE_MAX bytes is accepted. A longer one is dropped, not cut,
        // and the mode is still switched on, without a message.
        if (strlen(text) > size_t(AFK_MESSAGE_MAX)) {
            write_to_char("Слишком длинное сообщение.\r\n", ch);
            text = "";
        }
        // Set even when the text is empty, so a message from an earlier absence is not shown
        // again.
        ch->pcdata->set_afk_message(text);
    }
    if (ch->pcdata && ch->pcdata->afk_message && *ch->pcdata->afk_message)
        print_to_char(ch, "Состояние AFK включено.\r\nСообщение: %s{x\r\n", ch->pcdata->afk_message);
    else
        write_to_char("Состояние AFK включено.\r\n", ch);
    ch->comm |= COMM_AFK;
    return false;
}

bool do_deaf(CHAR_DATA* ch, char*)
{
    // Flips the bit first, so the text chosen below describes the new state.
    ch->comm ^= COMM_DEAF;
    write_to_char((ch->comm & COMM_DEAF) ? "Теперь ты не слышишь, когда к тебе обращаются.\r\n"
                                         : "Теперь ты слышишь, когда к тебе обращаются.\r\n",
                  ch);
    return false;
}

bool do_quiet(CHAR_DATA* ch, char*)
{
    ch->comm ^= COMM_QUIET;
    write_to_char((ch->comm & COMM_QUIET) ? "Теперь ты никого не слушаешь.\r\n" : "Режим полной тишины отключён.\r\n",
                  ch);
    return false;
}

bool do_replay(CHAR_DATA* ch, char* argument)
{
    if (ch->is_npc() || !ch->pcdata)
        return false;
    String& replay = ch->pcdata->replay;
    if (!replay.length()) {
        // A null argument marks the call from do_afk, which wants no message about an empty
        // buffer.
        if (argument)
            write_to_char("Повторять нечего.\r\n", ch);
        return false;
    }
    // The buffer holds what the formatter already wrote out.
    write_paged_to_char(replay.c_str(), ch);
    // Cleared only after the text has been handed over, so the missed messages are shown once.
    replay.clear();
    return false;
}

bool do_colour(CHAR_DATA* ch, char* argument)
{
    if (!is_empty(argument)) {
        write_to_char("Извините, но настройка цветов не поддерживается.\r\n", ch);
        return false;
    }
    // An argument is refused above without touching the setting; only the bare command flips it.
    ch->act ^= PLR_COLOUR;
    if (ch->act & PLR_COLOUR)
        write_to_char("{BЦ{Rв{Yе{Cт{Mа {Gвклю{Wче{Dны{x, ура!{x!\r\n", ch);
    else
        write_to_char("Цвета отключены, увы...\r\n", ch);
    return false;
}

// ---------------------------------------------------------------------------
// The twit list

namespace {

const char* twitlist_usage =
    "{wФормат: {E{Wtwit{w, {Wtwit clean{w, {Wtwit remove <имя>{w, {Wtwit add <имя>{w{E{P{Wфильтр{w, {Wфильтр "
    "очистить{w, {Wфильтр удалить <имя>{w, {Wфильтр добавить <имя>{w{P.{x\r\n";

bool list_is_empty(const char* list)
{
    // The word "none" is what the clean command stores, so it counts as empty just like a null or
    // zero-length list.
    return !list || !*list || !strcmp(list, "none");
}

// The player of a typed name, online or loaded into the holder; null (the
// name refused before any file is looked for) when nobody has the name.
CHAR_DATA* player_named(LoadedPlayer& holder, const char* name)
{
    // Names with unsuitable letters stop here; after that an online player is preferred, and only
    // then is one loaded. A loaded player belongs to the holder, so callers must keep the holder
    // alive while they use the result.
    if (check_name_alphabet(name) < 0)
        return nullptr;
    if (CHAR_DATA* online = find_player_by_name(name))
        return online;
    holder.load(name);
    return holder.get(nullptr);
}

void twitlist_add(CHAR_DATA* ch, char* name)
{
    if (!name[0]) {
        write_to_char("Кого добавить в чёрный список?\r\n", ch);
        return;
    }
    // The name is brought to its standard case before the search, the comparison and the storing,
    // so they all use one spelling.
    to_name_case(name);
    LoadedPlayer holder;
    CHAR_DATA* victim = player_named(holder, name);
    if (!victim) {
        write_to_char("Игрока с таким именем не найдено.\r\n", ch);
        return;
    }
    // Matching ids catch a second copy of the same player, such as one loaded from file; an id of
    // zero proves nothing and is not compared.
    if (victim == ch || (victim->id && victim->id == ch->id)) {
        write_to_char("Не надо на себя так обижаться. Все мы не без недостатков :)\r\n", ch);
        return;
    }
    // A reference to the pointer itself, because the string it points to is released and replaced
    // below.
    char*& list = ch->pcdata->blacklist;
    char russian[GRAM_TEXT_SIZE] = "";
    if (victim->short_descr)
        gram_string(russian, victim->short_descr, 'i');
    // Either of the player's names in the list hides him already.
    if (!list_is_empty(list) && (exact_word_in_list(name, list) || exact_word_in_list(victim->name, list) ||
                                 (*russian && exact_word_in_list(russian, list)))) {
        print_to_char(ch, "{W%s{x уже есть в твоём чёрном списке!\r\n", name);
        return;
    }
    const size_t length = list_is_empty(list) ? 0 : strlen(list);
    // The 1 stands for the separator. With 4600 characters in the list a name of 6 still fits, as
    // 4607 is under the limit, and one of 7 is refused.
    if (length + 1 + strlen(name) >= size_t(TWITLIST_LIMIT)) {
        write_to_char("А не слишком ли много игроков в твоём чёрном списке?\r\n", ch);
        return;
    }
    // Replaces a "none" marker with a truly empty string, which would otherwise stay in the list
    // as if it were a name.
    if (list_is_empty(list)) {
        release_string(list);
        list = dup_string("");
    }
    word_list_update(list, name, WORD_LIST_ADD, TWITLIST_LIMIT);
    print_to_char(ch, "Игрок {W%s{x добавлен в чёрный список.\r\n", name);
}

void twitlist_remove(CHAR_DATA* ch, char* argument)
{
    if (!argument[0]) {
        write_to_char("Кого исключить из чёрного списка?\r\n", ch);
        return;
    }
    char name[WORD_SIZE];
    split_first_word(argument, name);
    if (!name[0]) {
        write_to_char("Простить кого?\r\n", ch);
        return;
    }
    to_name_case(name);
    char*& list = ch->pcdata->blacklist;
    const char* listed = nullptr;
    char form[GRAM_TEXT_SIZE] = "";
    // The word is tried as typed first, so an entry can be removed without finding or loading the
    // player. Only when that fails is the player looked up and his other names tried, since the
    // list may hold a different one.
    if (!list_is_empty(list) && exact_word_in_list(name, list)) {
        listed = name;
    } else {
        LoadedPlayer holder;
        CHAR_DATA* victim = player_named(holder, name);
        if (!victim) {
            print_to_char(ch, "{W%s{x отсутствует в твоём чёрном списке!\r\n", name);
            return;
        }
        if (victim->short_descr)
            gram_string(form, victim->short_descr, 'i');
        if (*form && !list_is_empty(list) && exact_word_in_list(form, list)) {
            listed = form;
        } else if (victim->name && !list_is_empty(list) && exact_word_in_list(victim->name, list)) {
            // Copied into form, which outlives this block; the victim may belong to the holder,
            // which is destroyed at its end, while listed is still used below.
            strzcpy(form, sizeof form, victim->name);
            listed = form;
        }
        if (!listed) {
            write_to_char("Нет такого игрока в твоём чёрном списке!\r\n", ch);
            return;
        }
    }
    word_list_update(list, listed, WORD_LIST_REMOVE, TWITLIST_LIMIT);
    print_to_char(ch, "Игрок {W%s{x удалён из твоего чёрного списка.\r\n", listed);
}

} // namespace

bool do_twitlist(CHAR_DATA* ch, char* argument)
{
    if (ch->is_npc() || !ch->pcdata) {
        write_to_char("Тебе чего?\r\n", ch);
        return false;
    }
    char word[WORD_SIZE];
    char* rest = split_first_word(argument ? argument : const_cast<char*>(""), word);
    // Showing the list, like the usage text below, returns before the note lists are rebuilt.
    if (!word[0] || keyword_matches(ch, word, "show|показать")) {
        const char* list = ch->pcdata->blacklist;
        if (list_is_empty(list))
            write_to_char("Твой чёрный список пуст.\r\n", ch);
        else
            print_to_char(ch, "Твой чёрный список: {G%s{x\r\n", list);
        return false;
    }
    if (keyword_matches(ch, word, "clean|очистить")) {
        release_string(ch->pcdata->blacklist);
        ch->pcdata->blacklist = dup_string("none");
        write_to_char("Чёрный список теперь пуст.\r\n", ch);
    } else if (keyword_matches(ch, word, "add|плюс|добавить")) {
        char name[WORD_SIZE];
        split_first_word(rest, name);
        twitlist_add(ch, name);
    } else if (keyword_matches(ch, word, "remove|минус|удалить")) {
        twitlist_remove(ch, rest);
    } else {
        write_to_char(twitlist_usage, ch);
        return false;
    }
    // Reached after clean, add and remove, even when the add or remove was refused. Players with
    // CONFIG_IGNORETWIT set skip the rebuild.
    if (ch->valid && !(ch->pcdata->config & CONFIG_IGNORETWIT))
        rebuild_note_lists(ch);
    return false;
}
