// The listening sockets: game ports, and the service and command port pair
// for a local front end.
#include "comm.h"

#include "command.h"
#include "platform/clock.h"
#include "platform/sockets.h"
#include "util.h"

#include <cstdio>

PortRecord port_table[MAX_PORT_RECORDS];
int port_count;
int service_port_number;
int command_port_number;
std::string command_session_id;
uint64_t bind_retry_delay = 3000000;
bool bind_retry_forever = true;
bool bind_failure_reported;

namespace {

void accept_on_command_port(int listener)
{
    CommandDescriptorController::instance().accept(listener);
}

const char* const LOOPBACK = "127.0.0.1";
const char* const ONLY_ONE_LOCAL_PORT =
    "ZUR: You've defined only one of service and command ports, excpecting both, dying!";

uint32_t loopback_address()
{
    uint32_t address = resolve_address(LOOPBACK);
    if (!address)
        fatal_exit("Could not find 127.0.0.1, do you have network configured in our OS?");
    return address;
}

// One attempt on a service or command port; an opened one joins the table.
void open_local_port(const char* name, int number, int kind)
{
    uint32_t address = loopback_address();
    fprintf(stderr, "Trying to activate %s port on localhost:%d ... ", name, number);
    PortRecord record{number, -1, kind};
    if (Init_socket(record, address) != 0) {
        fprintf(stderr, "failed\n");
        return;
    }
    // Nineteen game ports leave room for one more record only.
    if (port_count >= MAX_PORT_RECORDS) {
        sockets().close(record.socket);
        fprintf(stderr, "failed\n");
        return;
    }
    port_table[port_count++] = record;
    fprintf(stderr, "ok\n");
}

} // namespace

void (*accept_command_connection)(int listener) = accept_on_command_port;
bool (*accept_game_connection)(int listener, int kind) = New_descriptor;

static_assert(MAX_ACCEPTS_PER_PASS == MAX_SOCKETS_PER_SET - MAX_PORT_RECORDS);

void set_game_ports(const std::vector<int>& ports)
{
    port_count = 0;
    for (int port : ports) {
        if (port_count >= MAX_GAME_PORTS)
            break;
        port_table[port_count++] = PortRecord{port, -1, PORT_GAME};
    }
}

int Init_socket(PortRecord& record, uint32_t address)
{
    SocketLayer& layer = sockets();
    record.socket = -1;
    int s = layer.create_stream();
    if (s < 0) {
        perror("Init_socket: socket()");
        return -1;
    }

    static const struct {
        SocketOption option;
        const char* error;
    } options[] = {
        {SocketOption::REUSE_ADDRESS, "Init_socket: SO_REUSEADDR"},
        {SocketOption::KEEP_ALIVE, "Init_socket: SO_KEEPALIVE"},
        {SocketOption::NO_LINGER, "Init_socket: SO_DONTLINGER"},
    };
    for (const auto& o : options)
        if (!layer.set_option(s, o.option)) {
            perror(o.error);
            layer.close(s);
            return -1;
        }

    if (!layer.bind(s, address, record.port)) {
        if (!bind_failure_reported)
            perror("Init socket: bind()");
        layer.close(s);
        // The pause paces the retry; with no retry it would only slow a save run.
        if (bind_retry_forever)
            sleep_microseconds(bind_retry_delay);
        bind_failure_reported = true;
        return 1;
    }

    // Clients that connect in the same instant wait in the system's queue
    // until the next pass takes them; a short queue would drop them after
    // their connect had already succeeded.
    if (!layer.listen(s, SYSTEM_LISTEN_BACKLOG)) {
        perror("Init socket: listen()");
        layer.close(s);
        return -1;
    }
    record.socket = s;
    return 0;
}

int open_ports()
{
    // The POSIX socket layer needs no start-up call.
    uint32_t address = loopback_address();

    int opened = 0;
    for (int i = 0; i < port_count; i++) {
        PortRecord& record = port_table[i];
        if (record.kind != PORT_GAME)
            continue;
        int result;
        do
            result = Init_socket(record, address);
        while (result == 1 && bind_retry_forever);
        if (result == 0)
            opened++;
    }

    if (service_port_number != 0 || command_port_number != 0) {
        if (service_port_number == 0 || command_port_number == 0)
            fatal_exit(ONLY_ONE_LOCAL_PORT);
        open_local_port("service", service_port_number, PORT_SERVICE);
        if (command_session_id.empty())
            fprintf(stderr, "Command port on localhost:%d stays closed: no CommandSessionId is configured.\n",
                    command_port_number);
        else
            open_local_port("command", command_port_number, PORT_COMMAND);
    }

    // A save-only run writes its files without players.
    if (opened == 0 && bind_retry_forever)
        fatal_exit("ZUR: No usable game ports, dying!");
    return opened;
}

void close_ports()
{
    for (int i = 0; i < port_count; i++)
        if (port_table[i].socket >= 0) {
            sockets().close(port_table[i].socket);
            port_table[i].socket = -1;
        }
}

int prep_socket(SocketSet& read_set)
{
    int highest = 0;
    for (int i = 0; i < port_count; i++) {
        int s = port_table[i].socket;
        if (s < 0)
            continue;
        if (!read_set.add(s))
            break;
        if (s > highest)
            highest = s;
    }
    return highest;
}

void proc_socket(const SocketSet& read_set)
{
    int taken = 0;
    for (int i = 0; i < port_count; i++) {
        const PortRecord& record = port_table[i];
        if (record.socket < 0 || !read_set.contains(record.socket))
            continue;
        if (record.kind == PORT_COMMAND) {
            accept_command_connection(record.socket);
            continue;
        }
        while (taken < MAX_ACCEPTS_PER_PASS && accept_game_connection(record.socket, record.kind))
            taken++;
    }
}
