// The immortals' administration of players: levels, trust, granted
// commands, passwords, connections, loading players from their files,
// logging, rewards and fines; and their own cloaks, poof texts, command
// prefix and visible list.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <string.h>

#include "act.h"
#include "act_comm.h"
#include "act_obj.h"
#include "act_wiz.h"
#include "affects.h"
#include "arguments.h"
#include "command_table.h"
#include "comm.h"
#include "find.h"
#include "grammar.h"
#include "handlers.h"
#include "help.h"
#include "keywords.h"
#include "login.h"
#include "manuals.h"
#include "mem.h"
#include "mudstate.h"
#include "names.h"
#include "objects.h"
#include "russian.h"
#include "save.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "superclass.h"
#include "update.h"
#include "util.h"
#include "visibility.h"

namespace {

// Highest level or trust that advance and trust accept. The immortal's own trust can lower this
// ceiling further, as both commands test it after this one.
constexpr int ADMIN_MAX_LEVEL = 110;
// Three rules share this threshold: do_advance stores a trust from here upward, do_grant refuses
// commands below it, and a cloak switched on without a number takes it as its level.
constexpr int ADMIN_LEVEL_IMMORTAL = 102;
// Compared with a strict less-than, so a character with superclass marks keeps them when set to
// exactly 40 and loses the class at 39.
constexpr int ADMIN_SUPERCLASS_LEVEL = 40;
// The superclass marks of the act word (the high half's 0x1fc).
constexpr int64_t ADMIN_SUPERCLASS_ACT_BITS = int64_t(0x1fc) << 32;
// Limit for the granted and visible lists: both adders refuse a result of this many bytes or more.
// The walking buffers are one byte larger, so a list kept under the limit is copied whole.
constexpr size_t ADMIN_LIST_SIZE = 4608;
constexpr int ADMIN_WORD = 1024;
// With these flags the callers still test is_npc() themselves, and they leave without a message of
// their own when nobody is found.
constexpr int ADMIN_FIND_PLAYER = FIND_TELL | FIND_PLAYERS;

// Signed digits only, within int.
bool admin_read_number(const char* word, int* value)
{
    // Refuses the word before strtoll sees it, because strtoll would accept a number followed by
    // other text.
    if (!is_signed_number(word))
        return false;
    char* end = nullptr;
    // strtoll reports overflow through errno and does not clear it on success, so a value left by
    // an earlier call would look like a failure.
    errno = 0;
    const long long number = strtoll(word, &end, 10);
    // The range test is made on the wide value, before narrowing. For example, 3000000000 fits a
    // long long but exceeds 2147483647, so it is refused and *value keeps what it had.
    if (errno || number < INT32_MIN || number > INT32_MAX)
        return false;
    *value = int(number);
    return true;
}

// Worn objects above the level come off, whatever holds them on.
void admin_take_off_above(CHAR_DATA* victim, int level)
{
    OBJ_DATA* next = nullptr;
    for (OBJ_DATA* obj = victim->carrying; obj; obj = next) {
        // Read before take_off, so the walk does not depend on the object's links once it has been
        // taken off.
        next = obj->next_content;
        // The comparison is strict: with level 30, a worn object of level 30 stays on and one of
        // level 31 comes off. Things merely carried are left alone at any level.
        if (obj->wear_loc != WEAR_NONE && obj->level > level)
            obj->take_off(DROP_FORCED);
    }
}

// Keeps level and experience in step: experience becomes the cost of one level times the level, so
// a cost of 1000 at level 30 gives 30000. The cast comes before the multiplication to do it in 64
// bits.
void admin_set_level(CHAR_DATA* victim, int level)
{
    victim->level = level;
    victim->exp = int64_t(level_exp_cost(victim, -1)) * level;
}

// The words of a blank-separated list without the word, or with it at the
// end; false when the list would not fit.
bool admin_toggle_word(char*& list, const char* word, bool* added)
{
    // The new list is built aside and replaces the old one at the end, so a refused addition
    // leaves the list as it was. Toggling "at" in "goto at" gives "goto"; toggling "load" gives
    // "goto at load".
    std::string kept;
    bool found = false;
    char copy[ADMIN_LIST_SIZE + 1];
    strzcpy(copy, sizeof copy, list ? list : "");
    char* rest = copy;
    char item[ADMIN_LIST_SIZE + 1];
    while (rest && *rest) {
        rest = split_first_word(rest, item);
        if (!item[0])
            continue;
        // Whole words are compared exactly, and the walk goes on after a match, so repeated copies
        // of the word are dropped together.
        if (strcmp(item, word) == 0) {
            found = true;
            continue;
        }
        if (!kept.empty())
            kept += ' ';
        kept += item;
    }
    // The size matters just when the word is added; a removal can't make the list longer. On
    // refusal *added is not written.
    if (!found) {
        if (!kept.empty())
            kept += ' ';
        kept += word;
        if (kept.size() >= ADMIN_LIST_SIZE)
            return false;
    }
    replace_string(list, kept.c_str());
    *added = !found;
    return true;
}

// A name a file may be named after; the loaders read nothing for others.
bool admin_file_name_ok(const char* name)
{
    // Null and empty names are turned away before the alphabet check, whose negative result means
    // refusal; zero is an accepted answer.
    return name && name[0] && check_name_alphabet(name) >= 0;
}

void admin_show_help(CHAR_DATA* ch, const char* keyword)
{
    show_help_entry(ch, keyword);
}

} // namespace

bool do_advance(CHAR_DATA* ch, char* argument)
{
    char name[ADMIN_WORD];
    char number[ADMIN_WORD];
    argument = split_first_word(argument, name);
    split_first_word(argument, number);
    int level = 0;
    if (!name[0] || !number[0] || !admin_read_number(number, &level)) {
        write_to_char("Синтаксис: advance <char> <level>.\r\n", ch);
        return false;
    }
    // The target is looked for before the range is tested, so a wrong name is dealt with first
    // even when the level is wrong too.
    CHAR_DATA* victim = find_char_in_world(ch, name, ADMIN_FIND_PLAYER, '1');
    if (!victim || victim->is_npc())
        return false;
    if (level < 1 || level > ADMIN_MAX_LEVEL) {
        print_to_char(ch, "Уровень должен быть от 1 до %d.\r\n", ADMIN_MAX_LEVEL);
        return false;
    }
    if (level > trust_level(ch)) {
        write_to_char("Ограничено твоим trust уровнем.\r\n", ch);
        return false;
    }
    // From here on nothing is refused. The equipment is checked against the new level, then the
    // level is set, then trust and class are adjusted to it, and the save comes last so that the
    // file holds all of it.
    admin_take_off_above(victim, level);
    admin_set_level(victim, level);
    print_to_char(victim, "Ты теперь %d уровень.\r\n", level);
    print_to_char(ch, "Изменяем уровень на %d.\r\n", level);
    // Trust follows the level: advancing to 105 stores trust 105, while advancing to 50 stores 0
    // and wipes a trust given earlier by do_trust.
    victim->trust = level >= ADMIN_LEVEL_IMMORTAL ? level : 0;
    // Both conditions are needed: a character without superclass marks keeps his class however low
    // he is set.
    if ((victim->act & ADMIN_SUPERCLASS_ACT_BITS) && level < ADMIN_SUPERCLASS_LEVEL)
        set_char_class(victim, 0, 0);
    restore_char(ch, victim);
    save_character(victim);
    return true;
}

bool do_advself(CHAR_DATA* ch, char* argument)
{
    char number[ADMIN_WORD];
    split_first_word(argument, number);
    int level = 0;
    if (!number[0] || !admin_read_number(number, &level)) {
        write_to_char("Syntax: advself <level>.\r\n", ch);
        return false;
    }
    // Taken before ch->trust may be filled in below. It is the upper bound here, so an immortal
    // whose trust exceeds his level can climb up to that trust.
    const int trust = trust_level(ch);
    if (level < 1 || level > trust) {
        print_to_char(ch, "Level must be 1 to %d.\r\n", trust);
        return false;
    }
    // Lowering himself keeps his powers.
    if (ch->trust == 0)
        ch->trust = ch->level;
    // Compares with the old level, so it has to run before admin_set_level. Asking for the present
    // level gives the lowering text.
    if (level > ch->level)
        print_to_char(ch, "Ты поднимаешь себя на {C%d{w уровень!\r\n", level);
    else
        print_to_char(ch, "Ты опускаешь себя на {C%d{w уровень!\r\n", level);
    admin_take_off_above(ch, level);
    admin_set_level(ch, level);
    restore_char(ch, ch);
    return true;
}

bool do_trust(CHAR_DATA* ch, char* argument)
{
    char name[ADMIN_WORD];
    char number[ADMIN_WORD];
    argument = split_first_word(argument, name);
    split_first_word(argument, number);
    int level = 0;
    if (!name[0] || !number[0] || !admin_read_number(number, &level)) {
        write_to_char("Syntax: trust <char> <level>.\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_world(ch, name, ADMIN_FIND_PLAYER, '1');
    if (!victim || victim->is_npc())
        return false;
    // Zero is accepted here, unlike in do_advance, because it is the stored value for no separate
    // trust.
    if (level < 0 || level > ADMIN_MAX_LEVEL) {
        print_to_char(ch, "Level must be 0 (reset) or 1 to %d.\r\n", ADMIN_MAX_LEVEL);
        return false;
    }
    if (level > trust_level(ch)) {
        write_to_char("Limited to your trust.\r\n", ch);
        return false;
    }
    // Level, experience and equipment stay untouched; this is the difference from do_advance,
    // which sets trust as a consequence of the level.
    victim->trust = level;
    return true;
}

bool do_grant(CHAR_DATA* ch, char* argument)
{
    char name[ADMIN_WORD];
    argument = split_first_word(argument, name);
    if (!name[0]) {
        admin_show_help(ch, "grant");
        return false;
    }
    // Searches the room and not the world, so the player has to be standing beside the immortal.
    CHAR_DATA* victim = find_char_in_room(ch, name, ADMIN_FIND_PLAYER, '1');
    if (!victim || victim->is_npc() || !victim->pcdata)
        return false;
    char word[ADMIN_WORD];
    argument = split_first_word(argument, word);
    // A name without commands is a query: it prints the present list and returns false since
    // nothing was changed.
    if (!word[0]) {
        const char* list = victim->pcdata->granted;
        print_to_char(ch, "Персонаж %s может исполнять следующие команды: [%s]\r\n", victim->name,
                      list && list[0] ? list : "none");
        return false;
    }
    bool changed = false;
    // Each further word is one toggle. An unknown word is skipped and the loop goes on, while a
    // forbidden command or a full list ends it; toggles already made stay in force.
    for (; word[0]; argument = split_first_word(argument, word)) {
        const COMMAND_DATA* found = nullptr;
        // The first row in table order with a name that begins with the typed word wins, so for an
        // ambiguous abbreviation the order of cmd_table decides.
        for (const COMMAND_DATA* row = cmd_table; row->name[0] && !found; ++row)
            for (int i = 0; i < COMMAND_NAMES && row->name[i] && row->name[i][0]; ++i)
                if (!prefix_differs(word, row->name[i])) {
                    found = row;
                    // Leaves just the loop over names; the test of found in the outer condition
                    // then stops the walk over rows.
                    break;
                }
        if (!found) {
            print_to_char(ch, "%s: command not found.\r\n", word);
            continue;
        }
        // Commands below the immortal level are not put on the list.
        if (found->level < ADMIN_LEVEL_IMMORTAL) {
            print_to_char(ch, "%s: not an immortal command.\r\n", word);
            break;
        }
        // Keeps the right to grant from being handed on through the list itself.
        if (found->do_fun == do_grant) {
            write_to_char("This command can't be granted!\r\n", ch);
            break;
        }
        bool added = false;
        // The row's first name is stored whatever abbreviation or other name was typed, so a later
        // toggle through another spelling finds the same word and removes it.
        if (!admin_toggle_word(victim->pcdata->granted, found->name[0], &added)) {
            write_to_char("Список переполнен.\r\n", ch);
            break;
        }
        changed = true;
        print_to_char(ch,
                      added ? "Команда {C%s{w добавлена в список допустимых.\r\n"
                            : "Команда {C%s{w удалена из списка допустимых.\r\n",
                      found->name[0]);
    }
    // True as soon as one toggle succeeded, even if a later word broke off the loop.
    return changed;
}

bool do_setpass(CHAR_DATA* ch, char* argument)
{
    char name[ADMIN_WORD];
    char* password = split_first_word(argument, name);
    if (!name[0]) {
        write_to_char("Формат: setpass <char> <newpass>\r\n", ch);
        return false;
    }
    // The password is the rest of the line, up to its first blank.
    char secret[ADMIN_WORD];
    split_first_word(password, secret);
    // Its destructor clears the buffer on each return below, so no exit needs its own cleanup.
    // explicit_bzero is used because a plain memset of a dying buffer may be optimised away.
    struct Wipe {
        char* text;
        size_t size;
        ~Wipe() { explicit_bzero(text, size); }
    } wipe{secret, sizeof secret};

    // Checked before load, which takes the name to a player's file.
    if (!admin_file_name_ok(name)) {
        write_to_char("Такой персонаж не найден.\r\n", ch);
        return false;
    }
    // Lives until the function returns, and victim is used just within that time. It serves
    // players found online as well as those read from a file.
    LoadedPlayer loaded;
    loaded.load(name);
    CHAR_DATA* victim = loaded.get(ch);
    if (!victim || !victim->pcdata)
        return false;
    // One may change one's own password, but otherwise the immortal must stand strictly higher:
    // trust 105 against 105 is refused.
    if (victim != ch && trust_level(ch) <= trust_level(victim)) {
        write_to_char("Хренушки.\r\n", ch);
        return false;
    }
    if (!text_differs(secret, ch->name)) {
        write_to_char("Новый пароль неприемлем.\r\n", ch);
        return false;
    }
    LOGIN_DATA& account = victim->pcdata->login;
    // save runs after set_password has accepted the text; a failure of either gives the same
    // answer.
    if (!account.set_password(secret) || !account.save()) {
        write_to_char("Пароль установить не удалось.\r\n", ch);
        return false;
    }
    if (!secret[0]) {
        print_to_char(ch, "Empty password for %s set.\r\n", victim->name);
        write_to_char("Empty password set.\r\n", victim);
    } else {
        print_to_char(ch, "Password for %s set.\r\n", victim->name);
        write_to_char("Password set.\r\n", victim);
    }
    return true;
}

bool do_disconnect(CHAR_DATA* ch, char* argument)
{
    char word[ADMIN_WORD];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Disconnect whom?\r\n", ch);
        return false;
    }
    // A bare number means a socket. A word with a sign is not taken as one and goes on to the
    // search by player name.
    if (is_number_text(word) && word[0] != '-' && word[0] != '+') {
        int number = 0;
        if (admin_read_number(word, &number))
            for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next)
                if (d->socket == number) {
                    // The function returns straight after closing, so d->next is not read from a
                    // descriptor that may be gone.
                    close_descriptor(d);
                    write_to_char("Ok.\r\n", ch);
                    return true;
                }
        write_to_char("Descriptor not found!\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_world(ch, word, FIND_TELL | FIND_PLAYERS, '1');
    if (!victim)
        return false;
    // A character may be in the game without a connection, for instance one brought in by
    // do_playerload.
    if (!victim->desc) {
        act(ch, nullptr, victim, TO_CHAR, POS_DEAD, "$N doesn't have a descriptor.");
        return false;
    }
    // The pointer is looked up in the live list before it is closed. If the character's descriptor
    // is not there, this is logged as a bug and nothing is closed.
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next)
        if (d == victim->desc) {
            close_descriptor(d);
            write_to_char("Ok.\r\n", ch);
            return true;
        }
    log_bug("Do_disconnect: desc not found.");
    write_to_char("Descriptor not found!\r\n", ch);
    return false;
}

bool do_playerload(CHAR_DATA* ch, char* argument)
{
    char name[ADMIN_WORD];
    split_first_word(argument, name);
    if (!name[0]) {
        write_to_char("Load whom?\r\n", ch);
        return false;
    }
    // The name is put into the case of player names before the lookup among those online and
    // before the loader gets it.
    to_name_case(name);
    if (lookup_online_player(name)) {
        write_to_char("Этот игрок уже здесь, используй goto.\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = nullptr;
    if (admin_file_name_ok(name)) {
        // The mute ends with this block, so that the answers to the immortal below are not caught
        // by it.
        OutputMute mute;
        victim = get_or_load_player(name);
    }
    if (!victim) {
        write_to_char("Такое имя в базе игроков не найдено.\r\n", ch);
        return false;
    }
    if (!(victim->act & PLR_LOADED)) {
        // Known by its Russian name and playing under the English one.
        write_to_char("Этот игрок уже здесь, используй goto.\r\n", ch);
        return false;
    }
    // Trust is known once the character has been read, so the test comes after loading. It is
    // strict: an equal is sent back as well, by the quit at the end.
    if (trust_level(victim) < trust_level(ch)) {
        print_to_char(ch, "Игрок загружен в комнату %d.\r\n", victim->in_room ? victim->in_room->vnum : 0);
        return true;
    }
    write_to_char("Фигушки.\r\n", ch);
    // Begins after the refusal has been written, and covers the quit that undoes the loading.
    OutputMute mute;
    raw_quit(victim, QUIT_SILENT | QUIT_SAVE);
    return false;
}

bool do_playerquit(CHAR_DATA* ch, char* argument)
{
    char name[ADMIN_WORD];
    split_first_word(argument, name);
    // The counterpart of do_playerload: it takes the player out again and saves him.
    CHAR_DATA* victim = find_char_in_world(ch, name, ADMIN_FIND_PLAYER, '1');
    if (!victim || victim->is_npc())
        return false;
    if (trust_level(victim) >= trust_level(ch)) {
        write_to_char("Хренушки.\r\n", ch);
        return false;
    }
    // Only characters brought in by loading carry this mark; someone who logged in himself is left
    // to the force command.
    if (!(victim->act & PLR_LOADED)) {
        write_to_char("Был загружен обычным способом, используйте force quit.\r\n", ch);
        return false;
    }
    // Charm, sleep and adrenaline are cleared ahead of raw_quit, which saves the character, so the
    // order decides what state he is saved in.
    victim->remove_affect_type(gsn_charm_person);
    victim->remove_affect_type(gsn_sleep);
    victim->clear_adrenaline();
    raw_quit(victim, QUIT_SILENT | QUIT_SAVE);
    write_to_char("Ok.\r\n", ch);
    return true;
}

bool do_log(CHAR_DATA* ch, char* argument)
{
    char name[ADMIN_WORD];
    split_first_word(argument, name);
    if (!name[0]) {
        write_to_char("Log whom?\r\n", ch);
        return false;
    }
    // Tested before the player search, so this word switches logging for the whole game and is not
    // looked up as a name.
    if (!text_differs(name, "all")) {
        mud_state ^= MUD_LOG_ALL;
        write_to_char(mud_state & MUD_LOG_ALL ? "Log ALL on.\r\n" : "Log ALL off.\r\n", ch);
        return true;
    }
    CHAR_DATA* victim = find_char_in_world(ch, name, ADMIN_FIND_PLAYER, '1');
    if (!victim || victim->is_npc())
        return false;
    // One command both sets and removes the mark; the message is chosen from the state after the
    // flip.
    victim->act ^= PLR_LOG;
    write_to_char(victim->act & PLR_LOG ? "LOG set.\r\n" : "LOG removed.\r\n", ch);
    return true;
}

bool do_noaffect(CHAR_DATA* ch, char* argument)
{
    // The whole argument goes to the search, and there is no is_npc() test here, so mobiles can
    // have their affects reset too.
    CHAR_DATA* victim = find_char_in_world(ch, argument, FIND_TELL, '1');
    if (victim)
        victim->reset_affects(true);
    return victim != nullptr;
}

// ---------------------------------------------------------------------------
// Rewards and fines

namespace {

enum PrizeKind { PRIZE_GOLD = 1, PRIZE_PRACTICE, PRIZE_QUEST_POINTS, PRIZE_REWARD_OBJECT };

// One kind of reward. A negative minimum means the reward can also be taken away; range is the end
// of the refusal sentence that do_prize begins, so it carries its own line break.
struct PrizeRow {
    const char* keywords;
    const char* range;
    int minimum;
    int maximum;
    PrizeKind kind;
};

// The first three ranges are symmetrical around zero, so zero lies inside them and do_prize
// refuses it separately. The objects start at 1 and can't be used as a fine.
const PrizeRow prize_rows[] = {
    {"gold|деньги", "или забрать от 1 до 50000 золота.\r\n", -50000, 50000, PRIZE_GOLD},
    {"practice|практики", "или забрать от 1 до 100 практик.\r\n", -100, 100, PRIZE_PRACTICE},
    {"-qp|questpoints|квесточки", "или забрать от 1 до 5000 quest points.\r\n", -5000, 5000, PRIZE_QUEST_POINTS},
    {"plushka|плюшка", "от 1 до 3 плюшек.\r\n", 1, 3, PRIZE_REWARD_OBJECT},
};

const char* const PRIZE_GIVEN = "$c-Ti даё$yшь|т| $C-td в награду %s!";
const char* const PRIZE_FINED = "$c-Ti штрафуе$yшь|т| $C-tr на %s!";

void prize_reward_objects(CHAR_DATA* ch, CHAR_DATA* victim, int count)
{
    // Validity is tested again before each object, since the previous round gave him something and
    // ran act on him. A manual that could not be made still uses up its turn, so fewer than count
    // may arrive.
    for (int i = 0; i < count && victim->valid; ++i) {
        OBJ_DATA* obj = create_random_manual(victim);
        if (!obj)
            continue;
        obj->give_to(victim);
        char text[GRAM_TEXT_SIZE];
        gram_string(text, obj->short_descr ? obj->short_descr : "", 'v');
        // Each object is announced by itself, which is why do_prize sends no common message for
        // this kind.
        act(ch, nullptr, victim, TO_CHAR | TO_SELF | TO_VICT, POS_DEAD, PRIZE_GIVEN, text);
    }
}

} // namespace

bool do_prize(CHAR_DATA* ch, char* argument)
{
    char name[ADMIN_WORD];
    char kind_word[ADMIN_WORD];
    char amount_word[ADMIN_WORD];
    argument = split_first_word(argument, name);
    argument = split_first_word(argument, kind_word);
    split_first_word(argument, amount_word);
    // All three words are required before anything is loaded.
    if (!name[0] || !kind_word[0] || !amount_word[0]) {
        admin_show_help(ch, "prize");
        return false;
    }
    if (!admin_file_name_ok(name)) {
        write_to_char("Такой персонаж не найден.\r\n", ch);
        return false;
    }
    LoadedPlayer loaded;
    loaded.load(name);
    CHAR_DATA* victim = loaded.get(ch);
    if (!victim || !victim->pcdata)
        return false;
    const PrizeRow* row = nullptr;
    for (const PrizeRow& candidate : prize_rows)
        if (keyword_matches(ch, word_after_dash(kind_word), candidate.keywords)) {
            row = &candidate;
            break;
        }
    if (!row) {
        admin_show_help(ch, "prize");
        return false;
    }
    int amount = 0;
    // Checked before the balance is touched. For gold, -50000 passes and -50001 does not; 0 is
    // refused for each kind.
    if (!admin_read_number(amount_word, &amount) || amount == 0 || amount < row->minimum ||
        amount > row->maximum) {
        print_to_char(ch, "Игроку можно дать %s", row->range);
        return false;
    }
    char text[256];
    switch (row->kind) {
    case PRIZE_GOLD: {
        // A negative amount is added as it is and so lowers the balance; the three numeric kinds
        // work alike.
        victim->gold += amount;
        char money[200];
        // The texts show the size without the sign. Negating can't overflow, as the row's minimum
        // has already bounded the amount.
        money_text(money, 'v', amount < 0 ? -amount : amount, 0);
        snprintf(text, sizeof text, "{Y%s{w", money);
        break;
    }
    case PRIZE_PRACTICE:
        victim->practice += amount;
        snprintf(text, sizeof text, "{W%d{w практик (practice)", amount < 0 ? -amount : amount);
        break;
    case PRIZE_QUEST_POINTS:
        victim->pcdata->quest_points += amount;
        snprintf(text, sizeof text, "{Y%d{w {Equest points{E{Pквест-очков{P", amount < 0 ? -amount : amount);
        break;
    case PRIZE_REWARD_OBJECT:
        prize_reward_objects(ch, victim, amount);
        // Saves and returns here, since the announcements were made object by object.
        loaded.save();
        return true;
    }
    // The sign picks the sentence: -50 practices lowers the count by 50, puts 50 into the text and
    // uses the fine wording.
    act(ch, nullptr, victim, TO_CHAR | TO_SELF | TO_VICT, POS_DEAD, amount > 0 ? PRIZE_GIVEN : PRIZE_FINED, text);
    loaded.save();
    return true;
}

// ---------------------------------------------------------------------------
// The immortal's own settings

namespace {

// The texts in which the two cloaks differ; cloak_command does the rest the same way for both. The
// room texts name the immortal by $n, the self texts speak to him.
struct CloakTexts {
    const char* range;
    const char* room_gone;
    const char* self_gone;
    const char* room_back;
    const char* self_back;
};

const CloakTexts incognito_texts = {
    "Incog level must be between 2 and your level.\r\n",
    "$n cloaks $s presence.",
    "You cloak your presence.\r\n",
    "$n is no longer cloaked.",
    "You are no longer cloaked.\r\n",
};

const CloakTexts invisibility_texts = {
    "Invis level must be between 2 and your level.\r\n",
    "$n медленно тает в воздухе.",
    "Ты медленно таешь в воздухе.\r\n",
    "$n плавно появляется из воздуха.",
    "Ты плавно появляешься из воздуха.\r\n",
};

// To those in the room who see the immortal now.
void cloak_tell_room(CHAR_DATA* ch, const char* text)
{
    if (!ch->in_room)
        return;
    // Sight is judged at the moment of the call, so callers choose their audience by calling
    // before or after they change the cloak level.
    for (CHAR_DATA* viewer = ch->in_room->people; viewer; viewer = viewer->next_in_room)
        if (viewer != ch && can_see_char(viewer, ch))
            act(ch, nullptr, viewer, TO_VICT, POS_RESTING, "%s", text);
}

void cloak_command(CHAR_DATA* ch, char* argument, int PC_DATA::*field, const CloakTexts& texts)
{
    if (!ch->pcdata)
        return;
    // A reference to whichever level the caller chose, so assignments below change the player's
    // data directly.
    int& level = ch->pcdata->*field;
    char word[ADMIN_WORD];
    split_first_word(argument, word);
    if (!word[0]) {
        if (level) {
            // The level drops before the room is told, so those who could not see him through the
            // cloak see him appear.
            level = 0;
            cloak_tell_room(ch, texts.room_back);
            write_to_char(texts.self_back, ch);
            return;
        }
        // The reverse order: the room is told while he is still visible, and then the level goes
        // up. Raised first, the cloak could hide the message from its audience.
        cloak_tell_room(ch, texts.room_gone);
        level = ADMIN_LEVEL_IMMORTAL;
        ch->reply = nullptr;
        write_to_char(texts.self_gone, ch);
        return;
    }
    int wanted = 0;
    // The bound is trust, which may differ from the level the text mentions. 0 and 1 are refused,
    // so a cloak is taken off by giving no word.
    if (!admin_read_number(word, &wanted) || wanted < 2 || wanted > trust_level(ch)) {
        write_to_char(texts.range, ch);
        return;
    }
    cloak_tell_room(ch, texts.room_gone);
    level = wanted;
    ch->reply = nullptr;
    write_to_char(texts.self_gone, ch);
}

void poof_command(CHAR_DATA* ch, char* argument, char* PC_DATA::*field, const char* shown, const char* changed)
{
    if (ch->is_npc() || !ch->pcdata)
        return;
    // A reference to the member, so replace_string updates the player's own pointer.
    char*& text = ch->pcdata->*field;
    const char* typed = skip_blanks(argument);
    if (!*typed) {
        print_to_char(ch, shown, text ? text : "");
        return;
    }
    // The name has to appear in the spelling stored for the character, as strstr distinguishes
    // case. It may stand anywhere in the text.
    if (!strstr(typed, ch->name)) {
        write_to_char("You must include your name.\r\n", ch);
        return;
    }
    replace_string(text, typed);
    print_to_char(ch, changed, text);
}

} // namespace

bool do_incognito(CHAR_DATA* ch, char* argument)
{
    cloak_command(ch, argument, &PC_DATA::incog_level, incognito_texts);
    return false;
}

bool do_invis(CHAR_DATA* ch, char* argument)
{
    cloak_command(ch, argument, &PC_DATA::invis_level, invisibility_texts);
    return false;
}

bool do_poofin(CHAR_DATA* ch, char* argument)
{
    poof_command(ch, argument, &PC_DATA::bamfin, "Your poofin is %s\r\n", "Your poofin is now %s\r\n");
    return false;
}

bool do_poofout(CHAR_DATA* ch, char* argument)
{
    poof_command(ch, argument, &PC_DATA::bamfout, "Your poofout is %s\r\n", "Your poofout is now %s\r\n");
    return false;
}

bool do_prefix(CHAR_DATA* ch, char* argument)
{
    const char* typed = skip_blanks(argument);
    // Remembered before any change: it tells a first prefix from a changed one, and an empty
    // prefix counts as none.
    const bool had = ch->prefix && ch->prefix[0];
    if (!*typed) {
        if (!had) {
            write_to_char("You have no prefix to clear.\r\n", ch);
            return false;
        }
        replace_string(ch->prefix, "");
        write_to_char("Prefix removed.\r\n", ch);
        return false;
    }
    print_to_char(ch, had ? "Prefix changed to %s.\r\n" : "Prefix set to %s.\r\n", typed);
    replace_string(ch->prefix, typed);
    return false;
}

bool do_vislist(CHAR_DATA* ch, char* argument)
{
    if (!ch->pcdata)
        return false;
    char*& list = ch->pcdata->visible_list;
    char word[ADMIN_WORD];
    char name[ADMIN_WORD];
    argument = split_first_word(argument, word);
    split_first_word(argument, name);
    // No word at all is a request to show the list.
    if (!word[0] || keyword_matches(ch, word, "show|показать")) {
        if (list && list[0])
            print_to_char(ch, "Твой Visible List: {G%s{x\r\n", list);
        else
            write_to_char("Твой Visible List пустой.\r\n", ch);
        return false;
    }
    if (keyword_matches(ch, word, "clean|очистить")) {
        replace_string(list, "");
        write_to_char("Visible List теперь пустой.\r\n", ch);
        return false;
    }
    if (keyword_matches(ch, word, "add|добавить")) {
        CHAR_DATA* victim = find_char_in_world(ch, name, ADMIN_FIND_PLAYER, '1');
        if (!victim || victim->is_npc())
            return false;
        // Checked before appending, so a name is not entered twice.
        if (exact_word_in_list(victim->name, list)) {
            act(ch, nullptr, victim, TO_CHAR, POS_DEAD, "$E уже есть в твоём visiblelist!");
            return false;
        }
        // The 1 is the separating blank. With 4600 bytes in the list, a name of 7 makes 4608 and
        // is refused, while one of 6 makes 4607 and fits.
        if (strlen(list ? list : "") + strlen(victim->name) + 1 >= ADMIN_LIST_SIZE) {
            write_to_char("А не слишком ли много игроков в твоём Visible List?\r\n", ch);
            return false;
        }
        // Joined in a separate string, because the old list is still being read while the new one
        // is built.
        std::string grown = list && list[0] ? std::string(list) + " " + victim->name : std::string(victim->name);
        replace_string(list, grown.c_str());
        print_to_char(ch, "Игрок %s добавлен в Visible List.\r\n", victim->name);
        return false;
    }
    // Without a name this does not match and the help below is shown.
    if (keyword_matches(ch, word, "remove|удалить") && name[0]) {
        if (!exact_word_in_list(name, list)) {
            act(ch, name, nullptr, TO_CHAR, POS_DEAD, "$t отсутствует в твоём Visible List!");
            return false;
        }
        std::string kept;
        char copy[ADMIN_LIST_SIZE + 1];
        // The list can be copied without a null test, as the name was just found in it. The copy
        // is needed because the walk is made on a writable buffer.
        strzcpy(copy, sizeof copy, list);
        char* rest = copy;
        char item[ADMIN_WORD];
        char shown[ADMIN_WORD] = "";
        while (rest && *rest) {
            rest = split_first_word(rest, item);
            if (!item[0])
                continue;
            if (!text_differs(item, name)) {
                // Keeps the spelling from the list for the message, in place of what the immortal
                // typed.
                strzcpy(shown, sizeof shown, item);
                continue;
            }
            if (!kept.empty())
                kept += ' ';
            kept += item;
        }
        replace_string(list, kept.c_str());
        print_to_char(ch, "Игрок %s удалён из твоего Visible List.\r\n", shown);
        return false;
    }
    admin_show_help(ch, "VISLIST COMMAND");
    return false;
}
