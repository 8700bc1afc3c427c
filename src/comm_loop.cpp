// The game loop: one pass per pulse of a quarter second.
#include <cstdio>

#include "act_comm.h"
#include "command.h"
#include "comm.h"
#include "editor.h"
#include "interp.h"
#include "iterator_stack.h"
#include "mem.h"
#include "mudstate.h"
#include "nanny.h"
#include "password_hashing.h"
#include "periodic_standins.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/sockets.h"
#include "profiler.h"
#include "save.h"
#include "school.h"
#include "services.h"
#include "strutil.h"
#include "update.h"
#include "util.h"
#include "watchdog.h"
#include "wizard.h"
#include "wiznet.h"

int pulse_counter;
uint32_t pass_counter;
volatile sig_atomic_t shutdown_requested;

namespace {

constexpr uint64_t PULSE_MICROSECONDS = 250000;
constexpr uint64_t LONG_COMMAND_MICROSECONDS = 166666;

uint64_t pass_start;

struct PassSets {
    SocketSet read, write, except;
};

// Runs visit on every connection; visit may close it or any other one.
template <class Visit>
void walk_connections(Visit visit)
{
    DESCRIPTOR_DATA* cursor;
    IteratorGuard<DESCRIPTOR_DATA> walk(connection_iterators, cursor, descriptor_list);
    while (cursor) {
        DESCRIPTOR_DATA* d = cursor;
        cursor = d->next;
        visit(d);
    }
}

// The first connection of the next pass's sets, while they cannot hold
// every connection; null: the head of the list.
DESCRIPTOR_DATA* poll_turn;

static_assert(MAX_PORT_RECORDS < MAX_SOCKETS_PER_SET, "the listeners leave room for connections");

// When more connections are open than the sets hold, the sets take them in
// turns: each pass starts after the last one that got into every set in the
// pass before, so none waits for good to be read, written or seen hanging up.
// The sets and the phases keep the list order.
void build_sets(PassSets& sets)
{
    sets.read.clear();
    sets.write.clear();
    sets.except.clear();
    prep_socket(sets.read);

    int total = 0, start = 0;
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next, total++)
        if (d == poll_turn)
            start = total;
    const int room = MAX_SOCKETS_PER_SET - sets.read.count; // the smallest room of the three
    if (total <= room)
        start = 0;

    DESCRIPTOR_DATA* next_turn = nullptr;
    int index = 0;
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next, index++) {
        const int place = (index - start + total) % total; // counted from this pass's first
        if (place < room)
            sets.read.add(d->socket);
        if (place < MAX_SOCKETS_PER_SET) {
            sets.write.add(d->socket);
            sets.except.add(d->socket);
        }
        if (place == room)
            next_turn = d;
    }
    poll_turn = next_turn;
    CommandDescriptorController::instance().prep_sockets(sets.read, sets.write, sets.except);
}

// A connection that failed is closed; a playing character is saved first.
void drop_connection(DESCRIPTOR_DATA* d)
{
    if (d->character && !d->nanny)
        save_character(d->character);
    d->output_length = 0;
    close_descriptor(d);
}

void drop_broken_connections(PassSets& sets)
{
    walk_connections([&](DESCRIPTOR_DATA* d) {
        if (!sets.except.contains(d->socket))
            return;
        sets.read.remove(d->socket);
        sets.write.remove(d->socket);
        drop_connection(d);
    });
    CommandDescriptorController::instance().kick_freaky(sets.except);
}

void dispatch_line(DESCRIPTOR_DATA* d)
{
    if (d->pager_text) {
        if (is_service_enabled("online_editor"))
            show_page(d, d->command);
    } else if (d->editor_text) {
        if (is_service_enabled("online_editor"))
            editor_input(d->character, d->command);
    } else if (d->nanny) {
        if (is_service_enabled("nanny"))
            d->nanny->handle_input(d->command);
    } else {
        if (d->character && (is_service_enabled("mortal_commands") || d->character->level >= LEVEL_IMMORTAL))
            substitute_alias(d, d->command);
        mud_state &= ~MUD_COMMAND_BITS;
    }
}

void report_long_command(DESCRIPTOR_DATA* d, const char* line)
{
    char text[DESCRIPTOR_DATA::COMMAND_SIZE + 200];
    snprintf(text, sizeof text, "Long input command from %s: %s",
             d->character ? d->character->name : "[extracted]", line);
    wiznet_text(text, d->character, WIZ_DEBUG, 0, 106);
}

// A line typed at login may be a password: only its kind is told.
void tell_watchdog_the_line(const DESCRIPTOR_DATA* d)
{
    if (d->nanny || !d->character) {
        watchdog_where("login input");
        return;
    }
    char word[32];
    size_t length = 0;
    for (const char* p = d->command; *p && *p != ' ' && length + 1 < sizeof word; ++p)
        word[length++] = *p;
    word[length] = '\0';
    char detail[96];
    snprintf(detail, sizeof detail, "%s\" of \"%s", word, d->character->name);
    watchdog_where("command", detail);
}

// At most one line per connection; none while its character must wait.
void take_input(DESCRIPTOR_DATA* d, PassSets& sets)
{
    d->had_input = false;

    const bool readable = sets.read.contains(d->socket);
    if (readable || d->injected_input[0]) {
        if (d->character)
            d->character->timer = 0;
        if (!Read_from_descriptor(d, readable)) {
            sets.write.remove(d->socket);
            drop_connection(d);
            return;
        }
    }
    if (d->character && d->character->wait > 0)
        return;
    // Lines typed while a password is hashed wait for the answer.
    if ((d->nanny && d->nanny->is_hashing()) || delete_check_pending(d->character))
        return;

    core_info("Main", nullptr, nullptr, d->character, nullptr, nullptr, nullptr, nullptr, nullptr);
    read_from_buffer(d);
    if (d->command[0]) {
        tell_watchdog_the_line(d);
        const uint64_t started = microseconds();
        d->had_input = true;
        // A new command rolls the power of elements anew.
        power_of_elements_forget();
        if (d->keep_line)
            d->keep_line = false;
        else if (d->character)
            return_from_limbo(d->character);

        // A line typed during login may be a password: it is never shown.
        const bool logging_in = d->nanny != nullptr;
        char line[DESCRIPTOR_DATA::COMMAND_SIZE];
        strzcpy(line, sizeof line, d->command);
        const unsigned long secrets_before = secret_commands_seen;
        dispatch_line(d);
        if (microseconds() - started > LONG_COMMAND_MICROSECONDS) {
            char hidden[COMMAND_WORDS_SIZE + 16];
            snprintf(hidden, sizeof hidden, "%s <ARG hide>", last_secret_command_words);
            report_long_command(d, logging_in                              ? "<login input hidden>"
                                   : secret_commands_seen != secrets_before ? hidden
                                                                            : line);
        }
        explicit_bzero(line, sizeof line);
        // The whole line goes: it may have been a password.
        if (d->open && !d->keep_line)
            explicit_bzero(d->command, sizeof d->command);
    }
    clear_core_info(true);
}

void output_phase(PassSets& sets)
{
    walk_connections([&](DESCRIPTOR_DATA* d) {
        if ((d->had_input || d->output_length > 0) && sets.write.contains(d->socket))
            if (!process_output(d, true))
                drop_connection(d);
    });
    CommandDescriptorController::instance().write(sets.write);
}

void sync_to_pulse()
{
    const uint64_t elapsed = microseconds() - pass_start;
    if (elapsed > PULSE_MICROSECONDS) {
        const float seconds = float(elapsed) / 1000000.0f;
        const char* report = profiler()->report();
        log("Lag: %f sec %s", double(seconds), report);
        char text[4608 + 64];
        snprintf(text, sizeof text, "[ Lag ] : %f sec %s", double(seconds), report);
        wiznet_text(text, nullptr, WIZ_DEBUG, 0, 0);
    }
    watchdog_pass_ends();
    if (elapsed <= PULSE_MICROSECONDS && PULSE_MICROSECONDS - elapsed >= 1000) {
        // Whole milliseconds, as the pulse has always slept.
        sleep_microseconds((PULSE_MICROSECONDS - elapsed) / 1000 * 1000);
    }
}

} // namespace

void leave_poll_turns(const DESCRIPTOR_DATA* leaving)
{
    if (poll_turn == leaving)
        poll_turn = leaving->next;
}

void game_loop_pass()
{
    if (pass_start == 0) // a pass run on its own starts the pulse clock
        pass_start = microseconds();
    pass_counter++;
    profiler()->reset();
    watchdog_pass_begins();

    // Hashes finished beside the loop: their logins go on in this pass.
    take_hash_answers();

    watchdog_where("polls");
    PassSets sets;
    build_sets(sets);
    if (sockets().poll(&sets.read, &sets.write, &sets.except, 0) < 0) {
        perror("Game_loop: select: poll");
        fatal_exit("Game_loop: select: poll");
    }
    profiler()->add("d-polls");

    proc_socket(sets.read);
    drop_broken_connections(sets);
    profiler()->add("freaks");
    CommandDescriptorController::instance().read(sets.read);

    walk_connections([&](DESCRIPTOR_DATA* d) { take_input(d, sets); });
    profiler()->add("input");

    if (is_service_enabled("update_handler"))
        tick_services();
    profiler()->add("update");

    watchdog_where("output");
    output_phase(sets);
    profiler()->add("output");

    if (is_service_enabled("sync"))
        sync_to_pulse();

    pass_start = microseconds();
    current_time = compute_current_time();
    pulse_counter = (pulse_counter + 1) % PULSES_PER_TICK;

    if (is_service_enabled("garbage_collector")) {
        FF_ALLOCATOR::instance().garbage_collector();
        SCHOOL::garbage_collector();
    }
}

void Game_loop()
{
    start_all_services();
    start_loop_watchdog(long_pass_seconds);
    start_replacement_settler();
    pass_start = microseconds();
    while (!(mud_state & MUD_SHUTDOWN)) {
        game_loop_pass();
        if (shutdown_requested) {
            // A signal asks for the same orderly end as the shutdown command.
            log("Shutdown requested by signal %d.", int(shutdown_requested));
            save_all_chars();
            mud_state |= MUD_SHUTDOWN;
        }
    }
    stop_loop_watchdog();
    stop_replacement_settler();
    stop_hashing_workers();
    profiler_destroy();
    stop_all_services();
    delete_all_services();
}
