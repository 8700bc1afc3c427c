// The last steps of logging in: the entry checks, the message of the day,
// entering the world, reconnecting to a character still in it, and quit.
#include "nanny.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "act.h"
#include "act_comm.h"
#include "auction.h"
#include "channels.h"
#include "arguments.h"
#include "ban.h"
#include "comm.h"
#include "db.h"
#include "find.h"
#include "forms.h"
#include "fread.h"
#include "handlers.h"
#include "help.h"
#include "interp.h"
#include "login.h"
#include "luavm.h"
#include "mem.h"
#include "mudstate.h"
#include "name_lists.h"
#include "newolc_sidetables.h"
#include "paths.h"
#include "penalty.h"
#include "russian.h"
#include "script_value.h"
#include "save.h"
#include "note.h"
#include "service_standins.h"
#include "vote.h"
#include "stats.h"
#include "strutil.h"
#include "tables.h"
#include "update.h"
#include "util.h"
#include "visibility.h"
#include "wiznet.h"

namespace {

// Starting room for a fresh character that is not remorting. If the lookup finds no room, or the
// room is private, NANNY_READ_MOTD::enter puts altar_room in its place.
constexpr int ROOM_VNUM_NEWBIE_START = 99200;
constexpr int SERVER_REVISION = 2900;
// A character that left less than this many seconds ago from another
// network is asked before it enters again.
constexpr int64_t SUBNET_CHANGE_WINDOW = 1200;

// Colour codes in a refusal are expanded: sent raw they would show as text.
void refuse(DESCRIPTOR_DATA* d, const char* text)
{
    // The text must be written first, while the descriptor is still open. Callers return straight
    // after refuse() and do no more work on the connection.
    write_to_desc(text, d);
    close_descriptor(d);
}

// The network half of an address: its first 16 bits.
uint32_t network_of(uint32_t address)
{
    // For example, 0x0A010203 and 0x0A01FF00 both give 0x0A01 and count as one network, while
    // 0x0A020203 gives 0x0A02 and does not.
    return address >> 16;
}

// Finds a character in the world by id, or gives null. Records that are still linked but no longer
// valid are passed over, so a character on its way out does not count as playing.
CHAR_DATA* playing_char_by_id(int id)
{
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (int(ch->id) == id && ch->valid)
            return ch;
    return nullptr;
}

// The command is copied into a local array because do_test takes a writable line. The array holds
// 32 bytes with the terminator, so keep commands shorter than that; the longest one used here is
// "train 350", 9 characters.
void run_tester_command(CHAR_DATA* ch, const char* notice, const char* command)
{
    write_to_char(notice, ch);
    char line[32];
    strzcpy(line, int(sizeof line), command);
    do_test(ch, line);
}

// What every entering character sees last: who is online, its notes and
// the room.
void finish_entry(CHAR_DATA* ch)
{
    do_count(ch, nullptr);
    do_unread(ch, nullptr);
    write_to_char("\r\n", ch);
    char look[] = "auto";
    do_look(ch, look);
}

// Compares pointers, not names or ids. NANNY_READ_MOTD::enter relies on it before linking: pushing
// a record that is already in the list would overwrite its next pointer and corrupt the chain.
bool in_char_list(const CHAR_DATA* ch)
{
    for (const CHAR_DATA* other = char_list; other; other = other->next)
        if (other == ch)
            return true;
    return false;
}

// Another connection may have taken the name while this player was still answering questions, so
// both the player file and the Russian name file are looked up again. A null Russian path counts
// as not reserved.
bool name_reserved_meanwhile(CHAR_DATA* ch)
{
    if (player_file_exists(ch->name))
        return true;
    const char* path = rus_name_path(ch->short_descr);
    return path && file_exists(path);
}

// Runs once per new life, while the level is still 0. The caller passes remorting in, because this
// function clears PLR_REMORT itself. A remorting character keeps its saved_room; only a brand new
// one is sent to the newbie room.
void set_up_new_character(CHAR_DATA* ch, bool remorting)
{
    PC_DATA* pc = ch->pcdata;
    // A class outside the table gets no bonus, since the value is used directly as an index into
    // class_table.
    if (pc->char_class >= 0 && pc->char_class < CLASS_COUNT)
        ch->perm_stat[class_table[pc->char_class].prime_stat] += 3;
    ch->level = 1;
    ch->exp = level_exp_cost(ch, pc->creation_points);
    ch->hit = ch->max_hit;
    ch->mana = ch->max_mana;
    ch->move = ch->max_move;
    ch->train = 3;
    ch->practice = 5;
    pc->login.this_time = current_time;
    // A remorting character keeps its name, and mobs remember players by name. Unless the name is
    // taken out of every mob's list, they would go on recognising the character in its new life.
    if (remorting) {
        ch->act &= ~PLR_REMORT;
        forget_all(ch);
        for (CHAR_DATA* mob = char_list; mob; mob = mob->next)
            if (mob->is_npc())
                word_list_update(mob->remember, ch->name, WORD_LIST_REMOVE, 1000);
    } else {
        ch->saved_room = get_room_index(ROOM_VNUM_NEWBIE_START);
    }
    write_to_char("\r\n", ch);
}

} // namespace

// ---------------------------------------------------------------------------
// Entry checks

bool check_locks(CHAR_DATA* ch)
{
    // A null character has trust 0 and passes only when neither lock is set. The wizlock is tested
    // first, so with both locks on the beta tester flag does not help.
    const int trust = ch ? trust_level_raw(ch) : 0;
    if ((mud_state & MUD_WIZLOCK) && trust < LEVEL_IMMORTAL)
        return false;
    if ((mud_state & MUD_BETALOCK) && trust < LEVEL_IMMORTAL && !(ch && (ch->comm & COMM_BETA_TESTER)))
        return false;
    return true;
}

// Stops at the first check that settles the matter. The outcome is a closed connection, a
// reconnection, a question to the player or the message of the day. Each branch that picks an
// outcome must return, or a second state would be set over the first.
void NannyObj::enter_checks()
{
    DESCRIPTOR_DATA* d = connection;
    CHAR_DATA* ch = character();
    if (!ch || !ch->pcdata) {
        close_descriptor(d);
        return;
    }
    if (!check_locks(ch)) {
        refuse(d, (mud_state & MUD_WIZLOCK) && trust_level_raw(ch) < LEVEL_IMMORTAL
                      ? "Сейчас в игру могут войти только {DБессмертные{w.\r\nПожалуйста, попробуйте позже.\r\n"
                      : "Сейчас в игру могут войти только {DБессмертные{w и бета-тестеры.\r\nПожалуйста, "
                        "попробуйте позже.\r\n");
        return;
    }
    // Characters with PLR_PERMIT are exempt from this kind of ban. That flag belongs to the
    // character, so the test can only be made once one is loaded.
    if (check_ban(d, BAN_PERMIT) && !(ch->act & PLR_PERMIT)) {
        refuse(d, "Вы забанены.\r\n");
        return;
    }
    if (ch->comm & COMM_NOMULTILOGIN) {
        // Refuses if any other connection from the same host has no character yet or has one with
        // a different name. A second connection under the same name passes, which lets the player
        // take over a link that has hung.
        for (DESCRIPTOR_DATA* other = descriptor_list; other; other = other->next) {
            if (other == d || compare_exact(other->host, d->host) != 0)
                continue;
            CHAR_DATA* them = other->original();
            if (!them || compare_exact(them->name, ch->name) != 0) {
                refuse(d, "Вам запрещена игра с одного IP.\r\n");
                return;
            }
        }
    }
    // Expiry comes before the PENALTY_DENY test, so a denial whose time has run out does not keep
    // the player out.
    expire_penalties(ch);
    if (has_penalty(ch, PENALTY_DENY)) {
        log("Denying access to %s@%s.", ch->name, d->host ? d->host : "");
        refuse(d, "Вам запрещён доступ.\r\n");
        return;
    }

    LOGIN_DATA& account = ch->pcdata->login;
    // One account plays one character at a time. The player is asked first only if a different
    // character is in the world with a live link that is past logging in. The same character, or
    // one whose link is gone or still in the nanny, goes straight to reconnect().
    if (CHAR_DATA* playing = find_playing_account_char(account.id, account.name.c_str())) {
        if (playing->desc && !playing->desc->nanny && playing->id != ch->id)
            set_state(&BREAK_CONNECT);
        else
            reconnect(playing);
        return;
    }
    close_other_account_connections(d);
    if (check_names())
        return;

    char text[512];
    snprintf(text, sizeof text, "{WПредыдущее посещение: %s{x\r\n", account.last_dns.c_str());
    write_to_desc(text, d);

    const uint32_t address = parse_ip_address(d->ip);
    // Both conditions are needed. With out_time 5000 and the clock at 6000, the limit is 4800 and
    // the question is asked; at 6200 the limit is 5000, which out_time no longer exceeds, so the
    // entry goes on.
    if (network_of(address) != network_of(account.this_ip) &&
        account.out_time > current_time - SUBNET_CHANGE_WINDOW) {
        ask_change_subnet();
        return;
    }
    validate_account_links(ch);
    show_motd();
}

void NannyObj::ask_change_subnet()
{
    write_to_buffer(connection,
                    russian() ? "Этим персонажем играли совсем недавно c другого места или через другого\r\n"
                                "провайдера.\r\nОтвет 'да' означает, что Вы будете ждать 5 минут в Преддверии (Если "
                                "Вы в группе ПК).\r\nЕсли Вы не хотите ждать, ответьте 'нет' и попробуйте войти с "
                                "прежнего адреса.\r\n\r\n"
                              : "Этим персонажем играли совсем недавно c другого места или через другого\r\n"
                                "провайдера.\r\nОтвет 'Yes' означает, что Вы будете ждать 5 минут в Преддверии (Если "
                                "Вы в группе ПК).\r\nЕсли Вы не хотите ждать, ответьте 'No' и попробуйте войти с "
                                "прежнего адреса.\r\n\r\n",
                    0);
    set_state(&CHANGE_SUBNET);
}

// Checks the link between account and character in both directions: the account must list this
// character, and the file of each other listed character must name this account. Each repair is
// logged and told to the immortals.
void validate_account_links(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata)
        return;
    LOGIN_DATA& account = ch->pcdata->login;
    if (!account.find_multi(int(ch->id))) {
        log("WARN: login to char link problems detected: link from login to char has lost. Fixing account for %s.",
            ch->name);
        wiznet_broadcast("Обнаружено нарушение целостности профиля персонажа $N. Утеряна ссылка с login на char. "
                         "Исправлено автоматически.",
                         ch, nullptr, WIZ_LOGINS, 0, 0);
        account.add_multi_and_save(ch);
    }
    // Removing may rename the account and reorder its list: walk a copy.
    const Vector<LoginMulti> multis = account.multis;
    for (const LoginMulti& multi : multis) {
        if (multi.id == int(ch->id))
            continue;
        // A character in the world is only reported. Its link stays, whatever its file says.
        if (playing_char_by_id(multi.id)) {
            log_bug("ops, how does it come? another one multis (%s) of %s already playing.", multi.eng.c_str(),
                    ch->name);
            continue;
        }
        char path[1024];
        const bool named = player_file_path(path, sizeof path, mud.path[PATH_PLAYER_DIR], multi.eng.c_str());
        // A zero result means the file names this account. If no path can be built or the result
        // is anything else, the link is removed from the account.
        if (named && player_file_login_differs(path, account.name.c_str()) == 0)
            continue;
        log("WARN: login to char link problems detected: link from login to char has lost. Fixing account for %s.",
            multi.eng.c_str());
        wiznet_broadcast("Обнаружено нарушение целостности профиля персонажа $N. Login ссылается на Char которого "
                         "нет или он ссылается на совсем другой Login. Исправлено автоматически.",
                         ch, nullptr, WIZ_LOGINS, 0, 0);
        account.remove_multi(multi.id, multi.eng.c_str());
    }
}

// ---------------------------------------------------------------------------
// The message of the day and entering the world

void NannyObj::show_motd()
{
    CHAR_DATA* ch = character();
    // Level 0 marks a character that has not yet entered in this life, either new or remorting.
    // Those above LEVEL_HERO get the immortals' message and the revision before the ordinary
    // message.
    if (ch->level > 0) {
        if (trust_level(ch) > LEVEL_HERO) {
            help_to_descriptor(connection, "imotd", false);
            char revision[64];
            snprintf(revision, sizeof revision, "\r\n{DРевизия сервера: {W%d\r\n\r\n{x", SERVER_REVISION);
            write_to_desc(revision, connection);
        }
        help_to_descriptor(connection, russian() ? "rus_motd" : "eng_motd", false);
    } else {
        help_to_descriptor(connection, (ch->act & PLR_REMORT) ? "remort_info" : "newbie_info", false);
    }
    show_press_enter(connection);
    set_state(&READ_MOTD);
}

// Puts the character into the world. The refusals come before it is linked into the lists, so a
// refused one never appears there. The setup, announcements and hooks follow, and the files of a
// fresh character are written near the end, once its starting values are set.
void NannyObj::NANNY_READ_MOTD::enter(NannyObj& n)
{
    DESCRIPTOR_DATA* d = n.connection;
    CHAR_DATA* ch = n.character();
    if (!ch || !ch->pcdata) {
        close_descriptor(d);
        return;
    }
    LOGIN_DATA& account = ch->pcdata->login;
    // Both flags are read now because set_up_new_character raises the level to 1 and clears
    // PLR_REMORT, while later steps still depend on the old state.
    const bool fresh = ch->level == 0;
    const bool remorting = (ch->act & PLR_REMORT) != 0;

    if (account.password.length() == 0)
        write_to_buffer(d,
                        "Предупреждение! Пустой пароль!!! Не забудьте задать пароль командой\r\n'password null <new "
                        "password>' или 'пароль null <new password>'\r\n",
                        0);
    // Remorting characters skip this test: they already own their name, so their own files would
    // make it fail.
    if (fresh && !remorting && name_reserved_meanwhile(ch)) {
        refuse(d, "Извините, но кто-то только что создал персонажа с таким же именем.\r\n");
        return;
    }

    // A remorting character may never have left the lists.
    if (!in_char_list(ch)) {
        ch->next = char_list;
        char_list = ch;
        ch->next_player = player_list;
        player_list = ch;
    }
    // The machine goes now; only ch and d are used from here on.
    n.retire();

    if (fresh)
        set_up_new_character(ch, remorting);
    // Comes after the setup so that it also covers the newbie room chosen there. From here on
    // saved_room is not the null or private room it may have been.
    if (!ch->saved_room || room_is_private(ch->saved_room))
        ch->saved_room = altar_room;
    // The time played counts from here on top of what the file kept: without
    // it every player's age ran from the epoch and nobody was a newcomer.
    ch->pcdata->played = ch->pcdata->login.played;
    ch->pcdata->logon = current_time;
    // Only mortals are announced to the world. The wiznet notice further down goes out for
    // everyone, with the character's own trust passed as its level.
    if (ch->level < LEVEL_IMMORTAL)
        announcef(ch, nullptr, POS_DEAD, 0, MAX_LEVEL, ANNOUNCE_FILTER, 0, "{w$C-ri появил$Gось|ся|ась|| в нашем Мире.");
    account.note_connect(d, false);
    {
        // The old setting is kept and put back after the broadcast, so the change holds for this
        // one message only.
        const bool previous = form_view_swap(false);
        wiznet_broadcast("$N оставил$A реальную жизнь позади.", ch, nullptr, WIZ_LOGINS, WIZ_SITES, trust_level(ch));
        form_view_swap(previous);
    }
    vote_login_check(ch);
    {
        Vector<ScriptValue> args;
        args.push_back(ScriptValue(ch));
        LuaVM::CallFunctionArguments("system_player_entergame_init", args);
    }
    if (ch->pet && ch->pet->events)
        ch->pet->events->RunChar("INIT", ch->pet);
    update_newbie_helper(ch);
    if (!mud.test_server)
        update_tester_status(ch);
    rebuild_note_lists(ch);
    if (mud.test_server)
        test_mode_boost(ch);
    if (ch->pcdata->clan)
        clan_member_record(ch);
    games_on_enter_world(ch);

    // An existing character is finished here. What follows writes the files that make a fresh one
    // known.
    if (!fresh) {
        finish_entry(ch);
        return;
    }
    // This file leads from the Russian name to the English one. english_name_of reads it when the
    // player later logs in by the Russian name.
    if (const char* path = rus_name_path(ch->short_descr))
        write_name_file(path, ch->name);
    // The two saves run as separate statements so that the character is still saved when the
    // account save fails. Both must succeed before the player sees the room; otherwise the
    // connection is closed.
    const bool account_saved = account.add_multi_and_save(ch);
    const bool character_saved = save_character(ch);
    if (account_saved && character_saved)
        finish_entry(ch);
    else
        close_descriptor(d);
}

// Runs at each entry on the test server, but every value is raised only while it is below its
// target, so a character already at or above all three sees no notices. Immortals, and characters
// whose granted field is exactly "test", are skipped.
void test_mode_boost(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata || trust_level(ch) >= LEVEL_IMMORTAL)
        return;
    if (compare_exact(ch->pcdata->granted, "test") == 0)
        return;
    if (ch->level < 50)
        run_tester_command(ch, "{GТестовый режим: {YУстанавливаем уровень в 50{x\r\n", "level 50");
    if (ch->pcdata->quest_points < 10000)
        run_tester_command(ch, "{GТестовый режим: {YУстанавливаем qp в 10000{x\r\n", "qp 10000");
    if (ch->train < 350)
        run_tester_command(ch, "{GТестовый режим: {YУстанавливаем train в 350{x\r\n", "train 350");
}

// ---------------------------------------------------------------------------
// Reconnecting

void NannyObj::reconnect(CHAR_DATA* other)
{
    DESCRIPTOR_DATA* d = connection;
    CHAR_DATA* ch = character();
    // The old connection is cut off from the character in both directions before it is closed, so
    // closing it finds no character attached to it.
    if (DESCRIPTOR_DATA* old = other->desc; old && old != d) {
        old->character = old->own_character = nullptr;
        other->desc = nullptr;
        close_descriptor(old);
    }
    // The null desc also matters to the quit below: do_quit reads options such as -silent only
    // when there is no descriptor, and would otherwise take the word for a character's name.
    other->desc = nullptr;

    // The account is switching to a different character, so the one in the world has to quit
    // first.
    if (ch && ch->id != other->id) {
        // The record goes with the quit; its name and sex stay here.
        const std::string other_name = other->name;
        const bool female = other->sex == SEX_FEMALE;
        char line[] = "quit -silent";
        interpret(other, line, true);
        char text[512];
        // do_quit returns false on every path, so success is read from the record instead. If the
        // quit went through, this connection goes on with its own character; if not, the player is
        // told so and takes over the one still in the world.
        if (!other->valid) {
            snprintf(text, sizeof text, "%s выш%s из игры. Вход в игру персонажем %s.\r\n", other_name.c_str(),
                     female ? "ла" : "ел", ch->name);
            write_to_buffer(d, text, 0);
            log("%s entered instead %s to game.", ch->name, other_name.c_str());
            set_state(&READ_MOTD);
            return;
        }
        snprintf(text, sizeof text, "%s сейчас не может выйти из игры. Вход в игру персонажем %s.\r\n",
                 other_name.c_str(), other_name.c_str());
        write_to_buffer(d, text, 0);
    }

    // The record loaded for this login is given up before other takes its place; after the
    // assignment the connection would no longer lead to it.
    drop_character();
    d->character = other;
    other->desc = d;
    close_other_account_connections(d);
    other->timer = 0;
    if (other->act & PLR_LOADED) {
        other->act &= ~PLR_LOADED;
        write_to_char("\r\nПовторное соединение (персонаж был загружен {DБессмертными{w).\r\n", other);
    } else {
        write_to_char("\r\nПовторное соединение...\r\n", other);
    }
    // Messages that came while the link was down are shown at once or only mentioned, depending on
    // CONFIG_AUTOREPLAY.
    if (other->pcdata && other->pcdata->replay.length() > 0) {
        if (other->pcdata->config & CONFIG_AUTOREPLAY) {
            char none[] = "";
            do_replay(other, none);
        } else {
            write_to_char("Наберите replay для просмотра пропущенных сообщений.\r\n", other);
        }
    }
    act(other, nullptr, nullptr, TO_ROOM, POS_RESTING, "У $cr восстановилось соединение с сервером.");
    if (other->pcdata)
        other->pcdata->login.note_connect(d, true);
    // The machine goes now; only other and d are used from here on.
    retire();
    return_from_limbo(other);
}

// ---------------------------------------------------------------------------
// Switching characters with quit

void NannyObj::NANNY_QUIT_REENTER::enter(NannyObj& n)
{
    // The character switched to goes through the same locks, bans and penalties as one that logged
    // in by name.
    n.enter_checks();
}

// Ends the game for ch and, if a player names another character of the account, loads that one on
// the same connection. All refusals come before raw_quit, so a refused quit leaves the character
// in the world.
bool do_quit(CHAR_DATA* ch, char* argument)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return false;
    if (ch->position == POS_FIGHTING) {
        write_to_char("Некуда бежать! Ты сражаешься.\r\n", ch);
        return false;
    }
    if (ch->position < POS_STUNNED) {
        write_to_char("Тебе очень больно, но жизнь ещё не покинула тебя.\r\n", ch);
        return false;
    }
    if (ch->affected_by & AFF_SLEEP) {
        write_to_char("Ты не можешь выйти - ты крепко спишь...\r\n", ch);
        return false;
    }
    if (ch->affected_by & AFF_CHARM) {
        write_to_char("Ты не можешь выйти - тобой управляют.\r\n", ch);
        return false;
    }
    if (ch->in_room && ch->in_room->area && (ch->in_room->area->flags & AREA_NO_QUIT)) {
        write_to_char("Тебе нужно выйти из этой зоны...\r\n", ch);
        return false;
    }
    PC_DATA* pc = ch->pcdata;
    // An unfinished note or an auction matter stops the first attempt and sets CONFIRM_QUIT; the
    // next attempt skips both questions. This applies to quits run by the server too, so the one
    // in reconnect() can be held back here. auction_quit_warning returns false when the quit
    // should wait.
    if (!(pc->confirm & CONFIRM_QUIT)) {
        bool warned = false;
        if (pc->note_in_progress) {
            write_to_char("У тебя осталось недописанное сообщение.\r\n", ch);
            write_to_char("Если ты всё же хочешь окончить игру, набери quit ещё раз.\r\n", ch);
            warned = true;
        } else if (!auction_quit_warning(ch)) {
            warned = true;
        }
        if (warned) {
            pc->confirm |= CONFIRM_QUIT;
            return false;
        }
    }

    int flags = 0;
    std::string next_name;
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    char nothing[] = "";
    char* rest = argument ? argument : nothing;
    DESCRIPTOR_DATA* d = ch->desc;
    if (d) {
        // A player's first word is taken only as a character name; options are not recognised
        // here.
        split_first_word(rest, word);
    } else {
        // Run by the server: options only.
        for (;;) {
            // For "-silent" the first pass sets QUIT_SILENT and the next finds no further option
            // and leaves the loop. The word is then emptied so that the name lookup below is
            // skipped.
            rest = split_first_word(rest, word);
            if (!strcmp(word, "-silent"))
                flags |= QUIT_SILENT;
            else if (!strcmp(word, "-keeptime"))
                flags |= QUIT_SAVE;
            else
                break;
        }
        word[0] = '\0';
    }
    if (word[0]) {
        const LoginMulti* found = nullptr;
        for (const LoginMulti& multi : pc->login.multis)
            if (!text_differs(multi.eng.c_str(), word) || !text_differs(multi.rus.c_str(), word)) {
                found = &multi;
                break;
            }
        if (!found) {
            write_to_char("У тебя нет такого персонажа.\r\n", ch);
            return false;
        }
        if (found->id == int(ch->id) || !text_differs(found->eng.c_str(), ch->name)) {
            write_to_char("Ты уже играешь этим персонажем.\r\n", ch);
            return false;
        }
        flags |= QUIT_HIDDEN;
        // The name is copied because found points into ch's own account data, and nothing after
        // raw_quit may rely on that record. The descriptor was fetched early for the same reason.
        next_name = found->eng.c_str();
    }

    if (ch->comm & COMM_AFK) {
        char none[] = "";
        do_afk(ch, none);
    }
    // A plain quit, a failed one and one without a connection all end here. Only a completed
    // switch goes on.
    if (!raw_quit(ch, flags) || next_name.empty() || !d)
        return false;

    CHAR_DATA* next = create_player_char(next_name.c_str(), d);
    // Only a result of 3 counts as loaded; any other takes the cleanup path below.
    if (next && load_char_obj(next, LOAD_NORMAL, mud.path[PATH_PLAYER_DIR], false) == 3) {
        create_quit_reenter_nanny(d);
        return false;
    }
    if (next) {
        // The connection lets go of the record before it is discarded, so that closing the
        // descriptor does not reach a character that is gone.
        d->character = d->own_character = nullptr;
        discard_unplaced_player(next);
    }
    refuse(d, "Не удалось загрузить другого персонажа.\r\n");
    return false;
}
