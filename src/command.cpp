// The local command port. A request is a line "<id>$", two marker
// characters and a payload. With the command-session id the payload runs as
// a command of a temporary character and its output is the answer; with a
// playing connection's session token the payload is typed into that
// connection. Everything else gets a numeric reply.
#include "command.h"

#include "codepage.h"
#include "comm.h"
#include "db.h"
#include "interp.h"
#include "mem.h"
#include "movement.h"
#include "mudstate.h"
#include "platform/sockets.h"
#include "save.h"
#include "util.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int REQUEST_SIZE = 1024;
constexpr int REQUEST_USED = 1014;
constexpr int64_t IDLE_SECONDS = 100;
constexpr int DUMMY_OUTPUT_SIZE = 5000;
constexpr int SEND_CHUNK = 4096;

// What became of a request.
constexpr int RESULT_READING = 0;
constexpr int RESULT_DONE = 1;
constexpr int RESULT_UNKNOWN = -1; // unknown id or malformed
constexpr int RESULT_OVERFLOW = -2;
constexpr int RESULT_CLOSED = 2;

struct Request {
    int socket = -1;
    int64_t last_activity = 0;
    char text[REQUEST_SIZE] = {};
    int length = 0;
    bool peer_closed = false;
    int result = RESULT_READING;
};

std::vector<Request> requests;

// Secrets are compared in a time that tells nothing about how much of them
// was guessed right: it depends on the guess's length only.
bool same_secret(const char* guess, size_t guess_length, const char* secret, size_t secret_length)
{
    if (secret_length == 0)
        return false;
    unsigned char difference = guess_length != secret_length;
    for (size_t i = 0; i < guess_length; ++i)
        difference |= static_cast<unsigned char>(guess[i] ^ secret[i % secret_length]);
    return difference == 0;
}

void close_request(Request& r)
{
    sockets().close(r.socket);
    r.result = RESULT_CLOSED;
}

void remove_closed()
{
    std::erase_if(requests, [](const Request& r) { return r.result == RESULT_CLOSED; });
}

// Receives what the socket has; false when the request ended in an error.
bool receive(Request& r)
{
    r.last_activity = current_time;
    while (r.length < REQUEST_USED) {
        char* at = r.text + r.length;
        const long received = sockets().receive(r.socket, at, size_t(REQUEST_USED - r.length));
        if (received == 0) {
            r.peer_closed = true;
            break;
        }
        if (received < 0) {
            if (would_block(errno))
                break;
            perror("Read_from_descriptor");
            r.result = RESULT_UNKNOWN;
            return false;
        }
        // The request is a NUL-terminated text: a NUL byte would hide what
        // follows it.
        char* out = at;
        for (long i = 0; i < received; ++i)
            if (at[i])
                *out++ = at[i];
        r.length += int(out - at);
    }
    r.text[r.length] = '\0';
    return true;
}

// The command a payload names: its first line, cleaned like typed input.
void payload_command(const char* payload, int length, char* out, size_t size)
{
    size_t k = 0;
    for (int i = 0; i < length && payload[i] != '\n' && payload[i] != '\r' && k + 1 < size; ++i) {
        char c = payload[i];
        if (static_cast<unsigned char>(c) < 32)
            continue;
        // The temporary character is a mortal: '~' and '$' are changed as
        // they are for every mortal's typed line.
        if (c == '~')
            c = '-';
        else if (c == '$')
            c = 'S';
        out[k++] = c;
    }
    out[k] = '\0';
}

const CodePage* unchanged_codepage()
{
    for (const CodePage& page : codepage_table)
        if (strcmp(page.name, "Windows(JMC)") == 0)
            return &page;
    return &codepage_table[0];
}

// Sends the output in pieces; what the socket does not take is lost, as the
// socket is closed right after.
void send_output(int socket, const char* bytes, int length)
{
    for (int done = 0; done < length;) {
        const int chunk = std::min(SEND_CHUNK, length - done);
        const long sent = sockets().send(socket, bytes + done, size_t(chunk));
        if (sent <= 0) {
            perror("Write_to_descriptor");
            return;
        }
        done += int(sent);
    }
}

// The payload runs as a command of "Dummy", a fresh player in the temple on
// a connection of its own that is never in the connection list; the output
// it collected is the answer.
void run_command(Request& r, const char* payload, int length)
{
    char line[DESCRIPTOR_DATA::COMMAND_SIZE];
    payload_command(payload, length, line, sizeof line);

    DESCRIPTOR_DATA* d = connection_pool().take(__FILE__, __LINE__);
    d->socket = -1; // the command may close its connection, never ours
    d->output_size = DUMMY_OUTPUT_SIZE;
    d->output = alloc_string(unsigned(d->output_size));
    d->codepage = unchanged_codepage();
    d->port_kind = PORT_COMMAND;
    CHAR_DATA* ch = create_player_char("Dummy", d);
    if (ch) {
        ch->pcdata->lines = 0;
        char_to_room(ch, get_room_index(ROOM_VNUM_TEMPLE));
        core_info("Command", nullptr, nullptr, ch, nullptr, nullptr, nullptr, nullptr, nullptr);
        interpret(ch, line, false);
        mud_state &= ~MUD_COMMAND_BITS;
        clear_core_info(true);
        if (ch->valid && ch->in_room)
            ch->remove_from_room(true);
    }

    if (d->open) {
        send_output(r.socket, d->output, d->output_length);
        d->character = nullptr;
        connection_pool().discard(d);
    }
    if (ch && ch->valid) {
        ch->desc = nullptr;
        remove_char_from_world(ch);
    }
    close_request(r);
}

// The playing connection that holds the token, or null.
DESCRIPTOR_DATA* connection_with_token(std::string_view token)
{
    DESCRIPTOR_DATA* found = nullptr;
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        if (d->nanny || !d->character || !d->session_token)
            continue;
        // Every token is looked at, so the time taken tells nothing.
        if (same_secret(token.data(), token.size(), d->session_token, strlen(d->session_token)))
            found = d;
    }
    return found;
}

void inject(Request& r, DESCRIPTOR_DATA* d, const char* payload, int length)
{
    const size_t held = strlen(d->injected_input);
    if (held + size_t(length) + 2 > sizeof d->injected_input) {
        r.result = RESULT_OVERFLOW;
        return;
    }
    memcpy(d->injected_input + held, payload, size_t(length));
    d->injected_input[held + size_t(length)] = '\0';
    r.result = RESULT_DONE;
}

// A complete line: "<id>$", two characters of which the first is 'I' or the
// second is '$', then the payload up to the end of what came.
void handle_line(Request& r)
{
    const char* dollar = static_cast<const char*>(memchr(r.text, '$', size_t(r.length)));
    const int after = dollar ? int(r.text + r.length - dollar - 1) : 0;
    if (!dollar || after < 3 || (dollar[1] != 'I' && dollar[2] != '$')) {
        r.result = RESULT_UNKNOWN;
        return;
    }
    const std::string_view session_id(r.text, size_t(dollar - r.text));
    const char* payload = dollar + 3;
    const int payload_length = after - 2;

    if (same_secret(session_id.data(), session_id.size(), command_session_id.data(), command_session_id.size())) {
        run_command(r, payload, payload_length);
        return;
    }
    if (DESCRIPTOR_DATA* d = connection_with_token(session_id)) {
        inject(r, d, payload, payload_length);
        return;
    }
    r.result = RESULT_UNKNOWN;
}

} // namespace

CommandDescriptorController& CommandDescriptorController::instance()
{
    static CommandDescriptorController controller;
    return controller;
}

void CommandDescriptorController::accept(int listener)
{
    std::string peer;
    const int socket = accept_client(listener, &peer);
    if (socket < 0)
        return;
    Request& r = requests.emplace_back();
    r.socket = socket;
    r.last_activity = current_time;
}

int CommandDescriptorController::prep_sockets(SocketSet& read_set, SocketSet& write_set, SocketSet& except_set)
{
    int highest = 0;
    for (const Request& r : requests) {
        if (r.result == RESULT_CLOSED)
            continue;
        read_set.add(r.socket);
        write_set.add(r.socket);
        except_set.add(r.socket);
        highest = std::max(highest, r.socket);
    }
    return highest;
}

void CommandDescriptorController::kick_freaky(const SocketSet& except_set)
{
    for (Request& r : requests)
        if (r.result != RESULT_CLOSED && except_set.contains(r.socket))
            close_request(r);
    remove_closed();
}

void CommandDescriptorController::read(const SocketSet& read_set)
{
    // Running a command never adds a request, so the list stays in place.
    for (Request& r : requests) {
        if (r.result != RESULT_READING || !read_set.contains(r.socket))
            continue;
        if (!receive(r))
            continue;
        if (!strpbrk(r.text, "\r\n")) {
            if (r.length >= REQUEST_USED) {
                // The id before the '$' may be a secret: it is not shown.
                log_bug("Input overflow from command handler. session_id=%s", "(not shown)");
                r.result = RESULT_OVERFLOW;
            } else if (r.peer_closed) {
                r.result = RESULT_UNKNOWN; // no line will ever come
            }
            continue;
        }
        handle_line(r);
    }
}

void CommandDescriptorController::write(const SocketSet& write_set)
{
    for (Request& r : requests) {
        if (r.result == RESULT_CLOSED || !write_set.contains(r.socket))
            continue;
        if (r.result == RESULT_READING) {
            if (current_time - r.last_activity > IDLE_SECONDS)
                close_request(r);
            continue;
        }
        char reply[16];
        const int n = snprintf(reply, sizeof reply, "%d\r\n", r.result);
        sockets().send(r.socket, reply, size_t(n));
        close_request(r);
    }
    remove_closed();
}
