// The highest immortals' control of the server: reboots, stepping the
// game's time, switching commands and spells off, and the tester list with
// the testers' profiles on the test server.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "act.h"
#include "act_comm.h"
#include "act_wiz.h"
#include "alchemy.h"
#include "arguments.h"
#include "command_table.h"
#include "comm.h"
#include "db.h"
#include "find.h"
#include "fread.h"
#include "handlers.h"
#include "help.h"
#include "interp.h"
#include "iterator_stack.h"
#include "keywords.h"
#include "lookup.h"
#include "mem.h"
#include "mudstate.h"
#include "newolc_sidetables.h"
#include "note.h"
#include "paths.h"
#include "russian.h"
#include "save.h"
#include "services.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "update.h"
#include "util.h"
#include "weather.h"

namespace {

// Size of the buffers for one typed word.
constexpr int CONTROL_WORD = 1024;
// One tick of pulses.
constexpr int CONTROL_PULSES_PER_TICK = 240;

} // namespace

// ---------------------------------------------------------------------------
// Reboot

bool do_reboot(CHAR_DATA* ch, char* argument)
{
    char word[CONTROL_WORD];
    split_first_word(argument, word);
    // ch may be null in this function, so each message is guarded; without a character the usage
    // is not printed.
    auto usage = [ch] {
        if (!ch)
            return;
        write_to_char("Usage: reboot now\r\n", ch);
        write_to_char("Usage: reboot <ticks to reboot>\r\n", ch);
        write_to_char("Usage: reboot cancel\r\n", ch);
        write_to_char("Usage: reboot status\r\n", ch);
        write_to_char("Usage: reboot crash (carefully! only for specific tests!)\r\n", ch);
        write_to_char("Usage: reboot hangup (carefully! only for specific tests!)\r\n", ch);
    };
    if (!word[0]) {
        usage();
        return false;
    }
    // Words may be abbreviated and the order of the tests settles ties: "c" cancels, while "cr" is
    // needed to reach crash.
    if (!prefix_differs(word, "cancel")) {
        // -1 means that no reboot is pending; the status branch reads it the same way.
        reboot_countdown = -1;
        if (ch)
            write_to_char("Перезагрузка отменена.\r\n", ch);
        return true;
    }
    // No test procedure uses a crashed or stalled server yet.
    if (!prefix_differs(word, "crash") || !prefix_differs(word, "hangup"))
        return false;
    if (!prefix_differs(word, "now")) {
        {
            CHAR_DATA* cursor;
            // The guard registers the cursor with player_iterators for the time of the walk. The
            // cursor also moves on before raw_quit, so the loop does not read the link of a player
            // who has just left.
            IteratorGuard<CHAR_DATA> guard(player_iterators, cursor, player_list);
            while (cursor) {
                CHAR_DATA* player = cursor;
                cursor = player->next_player;
                if (player->valid)
                    raw_quit(player, QUIT_SILENT);
            }
        }
        // Runs after the players have quit and before the connections are closed.
        alchemy_save();
        {
            DESCRIPTOR_DATA* cursor;
            // Walked like the players: the next descriptor is taken before the current one is
            // closed, since it can't be relied on afterwards.
            IteratorGuard<DESCRIPTOR_DATA> guard(connection_iterators, cursor, descriptor_list);
            while (cursor) {
                DESCRIPTOR_DATA* d = cursor;
                cursor = d->next;
                close_descriptor(d);
            }
        }
        // Set last, when players and connections are dealt with. No answer is written, because ch
        // may have been among those who quit.
        mud_state |= MUD_SHUTDOWN;
        return true;
    }
    if (!prefix_differs(word, "status")) {
        if (!ch)
            return false;
        // A tick is shown as a minute: 59 prints as 59 minutes, and 135 prints as 2 hours 15
        // minutes.
        if (reboot_countdown == -1)
            write_to_char("Автоматическая перезагрузка не активизированна.\r\n", ch);
        else if (reboot_countdown < 60)
            print_to_char(ch, "Перезагрузка через %i минут.\r\n", reboot_countdown);
        else
            print_to_char(ch, "Перезагрузка через %i часов %i минут.\r\n", reboot_countdown / 60,
                          reboot_countdown % 60);
        return false;
    }
    int ticks = 0;
    // The range starts at 0, so a typed number can't produce the -1 that stands for no reboot.
    // Larger values than an int holds fall through to the usage text.
    if (is_number_text(word) && parse_int_in_range(word, 0, INT32_MAX, &ticks)) {
        reboot_countdown = ticks;
        if (ch)
            print_to_char(ch, "MUD будет перезагружен через %i ticks.\r\n", ticks);
        return true;
    }
    usage();
    return false;
}

// ---------------------------------------------------------------------------
// Tick

bool do_tick(CHAR_DATA* ch, char* argument)
{
    char word[CONTROL_WORD];
    split_first_word(argument, word);
    // The empty word is tested here and in the branches below, because an empty abbreviation would
    // match the first keyword. "a" means all, as it is tested before area.
    if (word[0] && !prefix_differs(word, "all")) {
        // Runs the services as many times as a whole tick would, one pulse after another within
        // this single command.
        for (int i = 0; i < CONTROL_PULSES_PER_TICK; ++i)
            tick_services();
        // The updates may have taken him out of the world.
        if (ch->valid && ch->in_room)
            write_to_char("All updates.\r\n", ch);
        return true;
    }
    if (word[0] && !prefix_differs(word, "area")) {
        if (AREA_DATA* area = ch->in_room ? ch->in_room->area : nullptr) {
            // Expired variables are purged before the reset, and the area's own update follows.
            area->vars.PurgeExpired();
            reset_area(area);
            area_update(area);
        }
        write_to_char("Area updated.\r\n", ch);
        return true;
    }
    if (word[0] && (!prefix_differs(word, "char") || !prefix_differs(word, "player"))) {
        char_update();
        // The update may have ended the character who gave the command, so he is checked before he
        // is answered.
        if (ch->valid)
            write_to_char("Players updated.\r\n", ch);
        return true;
    }
    // Steps of the game clock in hours. The larger ones build on each other: 840 is 35 days of 24
    // hours, and 14280 is 17 such months.
    static const struct {
        const char* word;
        int hours;
        const char* answer;
    } clock_steps[] = {
        {"time", 1, "Time updated.\r\n"},
        {"day", 24, "New day updated.\r\n"},
        {"month", 840, "New month updated.\r\n"},
        {"year", 14280, "New year updated.\r\n"},
    };
    for (const auto& step : clock_steps)
        if (word[0] && !prefix_differs(word, step.word)) {
            weather_info.update(step.hours);
            write_to_char(step.answer, ch);
            return true;
        }
    write_to_char("tick all : update all\r\n", ch);
    write_to_char("tick area : area update\r\n", ch);
    write_to_char("tick char : char update\r\n", ch);
    write_to_char("tick time : time update (1 hour)\r\n", ch);
    write_to_char("tick day  : time update (1 day)\r\n", ch);
    write_to_char("tick month: time update (1 month)\r\n", ch);
    write_to_char("tick year : time update (1 year)\r\n", ch);
    return false;
}

// ---------------------------------------------------------------------------
// Disable

void list_disabled_commands(CHAR_DATA* ch, const COMMAND_DATA* table, int indent)
{
    // The table ends at a row without a first name. Rows are printed in table order, each followed
    // by its disabled subcommands.
    for (const COMMAND_DATA* row = table; row->name[0]; ++row) {
        // Counted in advance because it decides both whether an enabled row is shown at all and
        // whether a colon and a nested list follow its name.
        int disabled_below = 0;
        if (row->subcommands)
            for (const COMMAND_DATA* sub = row->subcommands; sub->name[0]; ++sub)
                disabled_below += (sub->flags & CMD_DISABLED) != 0;
        const bool disabled = (row->flags & CMD_DISABLED) != 0;
        if (!disabled && !disabled_below)
            continue;
        // Prints an empty string padded to the indent, which is that many blanks; at the top level
        // it is none.
        print_to_char(ch, "%*s", indent, "");
        // Red marks a command that is disabled itself. The other colour marks one listed merely as
        // the parent of disabled subcommands.
        print_to_char(ch, disabled ? "{R%s{w" : "{C%s{w", row->name[0]);
        if (disabled_below) {
            write_to_char(":\r\n", ch);
            // Goes one level down with two more blanks. The recursion ends at rows that have no
            // disabled subcommands directly below them.
            list_disabled_commands(ch, row->subcommands, indent + 2);
        } else {
            write_to_char("\r\n", ch);
        }
    }
}

bool do_disable(CHAR_DATA* ch, char* argument)
{
    char word[CONTROL_WORD];
    argument = split_first_word(argument, word);
    if (!word[0]) {
        show_help_entry(ch, "DISABLE COMMAND");
        return false;
    }
    // Has to be typed in full, unlike the abbreviated words of the reboot and tick commands.
    if (!strcmp(word, "-list")) {
        write_to_char("Запрещённые для исполнения команды:\r\n", ch);
        list_disabled_commands(ch, cmd_table, 0);
        write_to_char("Запрещённые для исполнения заклинания:\r\n", ch);
        for (int sn = 1; sn < MAX_SKILL; ++sn)
            if (skill_table[sn].name && (skill_table[sn].flags & SKILL_FORBIDDEN))
                print_to_char(ch, "%s\r\n", skill_table[sn].name);
        return false;
    }
    bool changed = false;
    // Each word is a toggle of its own. Unknown words are reported and skipped; changes made
    // before a break remain.
    for (; word[0]; argument = split_first_word(argument, word)) {
        char looked_up[CONTROL_WORD];
        // The lookup gets a copy, so whatever it does with its buffer, word stays whole for the
        // spell search and the message below.
        strzcpy(looked_up, sizeof looked_up, word);
        CommandLookup lookup(looked_up, ch, false, nullptr);
        if (COMMAND_DATA* row = lookup.found) {
            // Refused because disable is also the command that switches things on again; the
            // remaining words are dropped.
            if (row->do_fun == do_disable) {
                write_to_char("Команду '{Cdisable{w' запретить нельзя.\r\n", ch);
                break;
            }
            // The flag is flipped in the command table itself, so it holds for everybody and is
            // what the -list branch reads.
            row->flags ^= CMD_DISABLED;
            print_to_char(ch,
                          row->flags & CMD_DISABLED ? "{C%s{w: команда запрещена.\r\n"
                                                    : "{C%s{w: команда разрешена.\r\n",
                          row->name[0]);
            changed = true;
            continue;
        }
        // Spells are tried after commands, so a word that finds both a command and a spell toggles
        // the command.
        const int sn = spell_index(ch, word);
        // Guards the table index below: an unknown spell must not be used to address skill_table.
        if (!valid_skill(sn)) {
            print_to_char(ch, "%s: нет такой команды или заклинания.\r\n", word);
            continue;
        }
        skill_table[sn].flags ^= SKILL_FORBIDDEN;
        print_to_char(ch,
                      skill_table[sn].flags & SKILL_FORBIDDEN ? "%s: заклинание запрещено.\r\n"
                                                              : "%s: заклинание разрешено.\r\n",
                      skill_table[sn].name);
        changed = true;
    }
    return changed;
}

// ---------------------------------------------------------------------------
// Test-server profiles

namespace {

// Matched by position with the folders below: slot i is redirected to folder i, so an entry added
// to one list needs its partner in the other.
constexpr PathSlot TEST_SERVER_SLOTS[] = {PATH_PLAYER_DIR, PATH_GODS_DIR, PATH_RUSSIAN_DIR, PATH_ACCOUNT_DIR};
constexpr const char* TEST_SERVER_FOLDERS[] = {"../../test/player/", "../../test/gods/", "../../test/russian/",
                                               "../../test/ipsec/"};

// The file of the validated name in the folder of the slot; false for a
// name that cannot be a file name.
bool control_path(char (&out)[1024], PathSlot slot, const char* name, const char* extension = "")
{
    // An unset folder is passed as empty text. The result has to be tested before out is used, as
    // the callers here do.
    return player_file_path(out, sizeof out, mud.path[slot] ? mud.path[slot] : "", name, extension);
}

bool control_player_file_exists(const char* name)
{
    // Looks in whatever folder mud.path names at the moment, so the same call asks the main server
    // or, while a TestServerPaths is engaged, the test server.
    char path[1024];
    return control_path(path, PATH_PLAYER_DIR, name) && file_exists(path);
}

} // namespace

// Redirects the shared player paths for the lifetime of the object. Everything that builds a file
// name from mud.path meanwhile works in the test folders, so its scope should hold just the work
// meant for them.
TestServerPaths::TestServerPaths(bool engage)
{
    if (engage)
        this->engage();
}

TestServerPaths::~TestServerPaths() { restore(); }

void TestServerPaths::engage()
{
    // A second call must do nothing: it would save the test folders as if they were the originals,
    // and restore could not bring those back.
    if (engaged_)
        return;
    for (int i = 0; i < SLOTS; ++i) {
        // The original is saved before it is overwritten, slot by slot.
        saved_[i] = mud.path[TEST_SERVER_SLOTS[i]];
        mud.path[TEST_SERVER_SLOTS[i]] = TEST_SERVER_FOLDERS[i];
    }
    engaged_ = true;
}

void TestServerPaths::restore()
{
    // Makes the destructor harmless after an explicit restore, and for an object that was created
    // without being engaged.
    if (!engaged_)
        return;
    for (int i = 0; i < SLOTS; ++i)
        mud.path[TEST_SERVER_SLOTS[i]] = saved_[i];
    engaged_ = false;
}

// Writes wherever mud.path points, so the caller engages TestServerPaths first; otherwise the main
// profile would be written with the extra right.
void copy_profile_to_test_server(CHAR_DATA* player)
{
    if (!player || !player->pcdata)
        return;
    char*& granted = player->pcdata->granted;
    // An own copy, since replace_string replaces the text that granted points to and the old value
    // is needed again below.
    const std::string kept = granted ? granted : "";
    if (!exact_word_in_list("test", kept.c_str())) {
        // With "goto" granted, the saved file gets "goto test" and the player in memory is back at
        // "goto" afterwards. An empty list becomes just "test", without a leading blank.
        const std::string with_test = kept.empty() ? std::string("test") : kept + " test";
        replace_string(granted, with_test.c_str());
    }
    save_character(player);
    // Put back straight after the save, so the added word reaches the file but does not stay with
    // the running character.
    replace_string(granted, kept.c_str());
    // Written when the short description yields a path; a player without one is copied without
    // this file.
    if (const char* path = player->short_descr ? rus_name_path(player->short_descr) : nullptr)
        write_name_file(path, player->name);
    // The account goes into its own file, under the same redirected paths.
    player->pcdata->login.save();
}

bool delete_profile_files(CHAR_DATA* player, bool on_test_server)
{
    // The name is checked before any path is made from it, since the paths are used for deleting.
    if (!player || !player->name || check_name_alphabet(player->name) < 0)
        return false;
    // Covers the whole function, and the folders return to their previous values at each exit.
    TestServerPaths paths(on_test_server);
    char path[1024];
    // The player file decides: when it is missing the answer is false and the other files are left
    // as they are. Once it is removed, the rest are optional and their absence is no failure.
    if (!control_path(path, PATH_PLAYER_DIR, player->name) || !file_exists(path))
        return false;
    remove(path);
    if (control_path(path, PATH_GODS_DIR, player->name) && file_exists(path))
        remove(path);
    if (player->short_descr && rus_name_path(player->short_descr))
        rus_delete(player->short_descr);
    if (control_path(path, PATH_ACCOUNT_DIR, player->name, ".ips") && file_exists(path))
        remove(path);
    return true;
}

char** list_profile_files(bool test_server)
{
    // The redirection is needed just while the folder is read; it ends on return. The caller
    // releases the list with free_dir_list.
    TestServerPaths paths(test_server);
    return loaddir(mud.path[PATH_PLAYER_DIR] ? mud.path[PATH_PLAYER_DIR] : "");
}

// ---------------------------------------------------------------------------
// The tester list

namespace {

// Finds the first name not below the given one, by halving. It relies on the list being sorted by
// compare_names. In a, b, d, looking for c: b is below, so the search moves to d; d is not, so it
// ends there.
const String* tester_lower_bound(const char* name)
{
    Vector<String>& names = tester_names();
    const String* first = names.begin();
    unsigned count = names.size();
    while (count > 0) {
        const unsigned half = count / 2;
        if (compare_names(first[half].c_str(), name) < 0) {
            // The middle name is below the wanted one, so it is skipped together with all before
            // it; the counter loses the same number, from 3 to 1 in that example.
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

// Finds the first name above the given one, so it steps past equal names. In a, b, d, looking for
// b gives the place of d, where the lower search would give b.
const String* tester_upper_bound(const char* name)
{
    Vector<String>& names = tester_names();
    const String* first = names.begin();
    unsigned count = names.size();
    while (count > 0) {
        const unsigned half = count / 2;
        if (compare_names(name, first[half].c_str()) >= 0) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

bool tester_list_contains(const char* name)
{
    const String* at = tester_lower_bound(name);
    // The end has to be excluded first: the search returns it when each name is below the wanted
    // one, and there is nothing to read there.
    return at != tester_names().end() && compare_names(at->c_str(), name) == 0;
}

void tester_list_insert(const char* name)
{
    Vector<String>& names = tester_names();
    // Inserting at this place keeps the order that both searches need. The pointer is turned into
    // an index before insert runs, because inserting may move the storage. Duplicates are not
    // tested here; do_tester_add does that.
    names.insert(unsigned(tester_upper_bound(name) - names.begin()), String(name));
}

bool tester_list_remove(const char* name)
{
    Vector<String>& names = tester_names();
    const String* at = tester_lower_bound(name);
    // The search gives a neighbour when the name is missing, so equality is checked before
    // anything is removed.
    if (at == names.end() || compare_names(at->c_str(), name) != 0)
        return false;
    names.remove(unsigned(at - names.begin()), 1);
    return true;
}

// The player of the validated name, found online or loaded, whose trust
// does not exceed the immortal's; null otherwise.
CHAR_DATA* tester_player(LoadedPlayer& loaded, CHAR_DATA* ch, const char* name)
{
    if (!name[0] || check_name_alphabet(name) < 0)
        return nullptr;
    // The loader belongs to the caller, so the player it returns remains usable after this
    // function ends.
    loaded.load(name);
    // No character is passed, and the callers print their own text when null comes back.
    CHAR_DATA* player = loaded.get(nullptr);
    // An equal trust is accepted here; only a higher one hides the player.
    if (!player || !player->pcdata || trust_level(player) > trust_level(ch))
        return nullptr;
    return player;
}

} // namespace

bool sync_tester_profile(CHAR_DATA* ch, const char* name)
{
    LoadedPlayer loaded;
    CHAR_DATA* player = tester_player(loaded, ch, name);
    if (!player) {
        print_to_char(ch, "Игрок с именем %s не найден.\r\n", name);
        return false;
    }
    // Engaged after loading, so the player comes from the present server and the check below looks
    // on the test server. Being declared later than loaded, it is destroyed first, and the usual
    // folders are back when loaded goes.
    TestServerPaths paths(true);
    // A profile already there is left alone, so whatever the tester has done with it is not
    // overwritten; the function still returns true.
    if (!control_player_file_exists(player->name)) {
        copy_profile_to_test_server(player);
        print_to_char(ch, "Профиль игрока {W%s{w скопирован на тестовый сервер.\r\n", player->name);
    }
    return true;
}

bool do_tester_list(CHAR_DATA* ch, char* argument)
{
    if (mud.test_server) {
        write_to_char("Профили игроков на текущем сервере:\r\n", ch);
        // On the test server the current folders are already the right ones, so nothing is
        // redirected.
        char** names = list_profile_files(false);
        int column = 0;
        for (char** name = names; name && *name; ++name) {
            print_to_char(ch, "%13s ", *name);
            // Breaks the line after each fifth name.
            if (++column % 5 == 0)
                write_to_char("\r\n", ch);
        }
        write_to_char("\r\n", ch);
        free_dir_list(names);
        return false;
    }
    char word[CONTROL_WORD];
    split_first_word(argument, word);
    if (word[0] && keyword_matches(ch, word, "test|тест")) {
        write_to_char("Список профилей на тестовом сервере ({Rкрасным{w выделены отсутствующие в списке "
                      "тестеров):\r\n",
                      ch);
        char** names = list_profile_files(true);
        // Goes through the files and marks those whose name is not in the tester list; the listing
        // further down compares the other way round.
        for (char** name = names; name && *name; ++name)
            print_to_char(ch, tester_list_contains(*name) ? "%s\r\n" : "{R%s{w\r\n", *name);
        free_dir_list(names);
        return false;
    }
    write_to_char("Список тестеров ({Rкрасным{w выделены отсутствующие на тестовом):\r\n", ch);
    TestServerPaths paths(true);
    for (const String& name : tester_names()) {
        // The name is checked first, so an entry that can't be a file name counts as absent.
        const bool present = check_name_alphabet(name.c_str()) >= 0 && control_player_file_exists(name.c_str());
        print_to_char(ch, present ? "%s\r\n" : "{R%s{w\r\n", name.c_str());
    }
    return false;
}

bool do_tester_add(CHAR_DATA* ch, char* argument)
{
    if (mud.test_server) {
        write_to_char("Операции по добавлению тестеров необходимо производить на основном сервере.\r\n", ch);
        return false;
    }
    char name[CONTROL_WORD];
    split_first_word(argument, name);
    LoadedPlayer loaded;
    // A missing word, a bad name, an unknown player and one of higher trust all end in the same
    // format text.
    CHAR_DATA* player = tester_player(loaded, ch, name);
    if (!player) {
        write_to_char("Формат: {Ctester add <полное_английское_имя_игрока>{w\r\n", ch);
        return false;
    }
    if (tester_list_contains(player->name)) {
        print_to_char(ch,
                      "{W%s{w уже является тестером. Для восстановления профиля используй {Ctester sync %s{w.\r\n",
                      player->name, player->name);
        return false;
    }
    // The mark is set before the profile is copied, so the copy on the test server carries it too.
    player->comm |= COMM_BETA_TESTER;
    tester_list_insert(player->name);
    save_testers();
    rebuild_note_lists(player);
    {
        // The block limits the redirection to the copy. The save after it must find the main
        // folders again, or the mark would not reach the main profile.
        TestServerPaths paths(true);
        copy_profile_to_test_server(player);
    }
    loaded.save();
    write_to_char("Ты стал тестером!\r\n", player);
    act(ch, nullptr, player, TO_CHAR | TO_SELF, POS_DEAD, "$N стал тестером!");
    return true;
}

bool do_tester_del(CHAR_DATA* ch, char* argument)
{
    char name[CONTROL_WORD];
    split_first_word(argument, name);
    LoadedPlayer loaded;
    CHAR_DATA* player = tester_player(loaded, ch, name);
    if (!player) {
        write_to_char("Формат: {Ctester del <полное_английское_имя_игрока>{w\r\n", ch);
        return false;
    }
    // On the main server the player first leaves the list and loses the mark, and this is saved
    // before any file is deleted. On the test server the list is not consulted.
    if (!mud.test_server) {
        if (!tester_list_contains(player->name)) {
            print_to_char(ch,
                          "{W%s{w отсутствует в списке тестеров. Чтобы удалить профиль на тестовом сервере "
                          "используй эту команду на нём.\r\n",
                          player->name);
            return false;
        }
        player->comm &= ~COMM_BETA_TESTER;
        tester_list_remove(player->name);
        save_testers();
        rebuild_note_lists(player);
        loaded.save();
    }
    // On the main server this reaches over to the test folders; on the test server it deletes from
    // its own. A missing profile is reported, but the command goes on.
    if (!delete_profile_files(player, !mud.test_server))
        write_to_char("Профиль тестера не обнаружен.\r\n", ch);
    if (mud.test_server) {
        write_to_char("Профиль персонажа удалён с сервера.\r\n", ch);
    } else {
        write_to_char("Ты перестал быть тестером!\r\n", player);
        act(ch, nullptr, player, TO_CHAR | TO_SELF, POS_DEAD, "$N перестал быть тестером!");
    }
    return true;
}

bool do_tester_sync(CHAR_DATA* ch, char* argument)
{
    char name[CONTROL_WORD];
    split_first_word(argument, name);
    if (!name[0]) {
        write_to_char("Укажите имя или {C{Eall{E{Pвсех{P{w для синхронизации всех тестеров.\r\n", ch);
        return false;
    }
    if (keyword_matches(ch, word_after_dash(name), "-all|-всех")) {
        // A copy: a sync may save the list meanwhile.
        std::vector<std::string> names;
        for (const String& tester : tester_names())
            names.emplace_back(tester.c_str());
        // Results are not collected: a tester who can't be found is reported by the call itself,
        // and the rest are still processed.
        for (const std::string& tester : names)
            sync_tester_profile(ch, tester.c_str());
    } else {
        sync_tester_profile(ch, name);
    }
    write_to_char("Готово.\r\n", ch);
    return true;
}
