// Connection records: accepting and closing connections.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "act.h"
#include "codepage.h"
#include "comm.h"
#include "iterator_stack.h"
#include "login.h"
#include "mem.h"
#include "mudstate.h"
#include "nanny.h"
#include "paths.h"
#include "platform/sockets.h"
#include "save.h"
#include "util.h"
#include "wiznet.h"

// Turns accepted sockets into linked connection records and takes those records apart again.
// New_descriptor gets a socket from accept_client, fills a pooled record, puts it at the head of
// descriptor_list and gives it a login nanny. close_descriptor flushes output, parts the record
// from its character, unlinks it, closes the socket and hands the record back to the pool. Walks
// that may close records register their cursor in connection_iterators, so that unlinking can move
// them on.
DESCRIPTOR_DATA* descriptor_list;

namespace {

// How another connection from the same address is described to a newcomer.
const char* connection_state_text(DESCRIPTOR_DATA* d)
{
    // While a nanny is present the login status alone decides; the character's room counts only
    // without one.
    if (d->nanny) {
        switch (d->nanny->login_status()) {
        case LOGIN_STATUS_RECONNECT:
            return " [waiting reconnect]\r\n";
        case LOGIN_STATUS_LOGIN:
            return " [login]\r\n";
        default:
            return " [new character generation]\r\n";
        }
    }
    CHAR_DATA* ch = d->character;
    if (ch && ch->in_room && mud.limbo && ch->in_room->area == mud.limbo->area)
        return " [limbo]\r\n";
    return " [playing]\r\n";
}

// Names the first other connection with the same ip and its state; a second match adds only "..."
// and ends the walk. With three others the newcomer reads one name and one line of dots.
void warn_about_same_address(DESCRIPTOR_DATA* d)
{
    bool warned = false;
    for (DESCRIPTOR_DATA* other = descriptor_list; other; other = other->next) {
        if (other == d || !other->ip || strcmp(other->ip, d->ip) != 0)
            continue;
        if (warned) {
            write_to_desc("...\r\n", d);
            return;
        }
        warned = true;
        write_to_desc("Warning: found connections from the same IP:\r\n", d);
        // A connection still at its code page or name has no name to show.
        write_to_desc(other->character ? other->character->name : "(no name)", d);
        write_to_desc(connection_state_text(other), d);
    }
}

void unlink_connection(DESCRIPTOR_DATA* d)
{
    // Needs d->next intact, so it must run before the link is cleared below: a walk standing on d
    // goes on from there.
    iterator_stack_advance(connection_iterators, d, d->next);
    leave_poll_turns(d);
    if (descriptor_list == d) {
        descriptor_list = d->next;
    } else {
        DESCRIPTOR_DATA* previous = descriptor_list;
        // The list has no back links, so the predecessor is searched for; a record that is not in
        // the list ends the search at null and changes nothing.
        while (previous && previous->next != d)
            previous = previous->next;
        if (previous)
            previous->next = d->next;
    }
    d->next = nullptr;
}

} // namespace

int accept_client(int listener, std::string* peer)
{
    const int socket = sockets().accept(listener, peer);
    if (socket < 0) {
        // The client may have given up between the poll and the accept.
        if (!would_block(errno))
            perror("New_descriptor: accept");
        return -1;
    }
    // Read_from_descriptor receives until the call would block, so a socket left blocking would
    // hold up every player on one silent client.
    if (!sockets().set_nonblocking(socket)) {
        perror("New_descriptor: ioctlsocket FIONBIO");
        sockets().close(socket);
        return -1;
    }
    return socket;
}

bool New_descriptor(int listener, int kind)
{
    std::string peer;
    const int socket = accept_client(listener, &peer);
    if (socket < 0)
        return false;

    DESCRIPTOR_DATA* d = connection_pool().take(__FILE__, __LINE__);
    d->socket = socket;
    d->output_size = DESCRIPTOR_DATA::OUTPUT_START_SIZE;
    d->output = alloc_string(unsigned(d->output_size));
    d->ip = dup_string(peer.c_str());
    d->host = dup_string((mud_state & MUD_LOCALHOST) ? "127.0.0.1" : peer.c_str());
    d->codepage = &codepage_table[0];
    d->port_kind = kind;
    d->next = descriptor_list;
    descriptor_list = d;

    write_to_desc("{x", d);
    if (kind == PORT_GAME)
        warn_about_same_address(d);
    if (kind == PORT_COMMAND)
        throw std::logic_error("SOCKET_SP_COMMAND should not be here!");
    d->nanny = create_login_nanny(d);
    return true;
}

void close_descriptor(DESCRIPTOR_DATA* d)
{
    if (d->output_length > 0)
        process_output(d, false);

    if (CHAR_DATA* ch = d->character) {
        note_exit(d->original());
        const bool announce = !(mud_state & MUD_SHUTDOWN);
        if (announce)
            log("Closing link to %s.", ch->name);
        if (d->nanny) {
            // A character still being logged in has no place in the world.
            discard_unplaced_player(d->original());
        } else {
            if (announce) {
                act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "У $cr прервалось соединение с сервером.");
                wiznet_broadcast("Net death has claimed $N.", ch, nullptr, WIZ_LINKS, 0, 0);
            }
            // Link-dead: the character stays in the world without a connection.
            ch->desc = nullptr;
            // While the player acts through another body, own_character is the player's own;
            // neither may keep a pointer to a record that goes back to the pool.
            if (d->own_character)
                d->own_character->desc = nullptr;
        }
        d->character = d->own_character = nullptr;
    }

    drop_walk_path(d);
    unlink_connection(d);
    sockets().close(d->socket);
    connection_pool().discard(d);
}

// Closes the other connections whose player has both the login id and the login name of d's
// player. An id of 0 matches nobody.
void close_other_account_connections(DESCRIPTOR_DATA* d)
{
    CHAR_DATA* ch = d->original();
    if (!ch || !ch->pcdata || ch->pcdata->login.id == 0)
        return;
    DESCRIPTOR_DATA* cursor;
    IteratorGuard<DESCRIPTOR_DATA> walk(connection_iterators, cursor, descriptor_list);
    while (cursor) {
        DESCRIPTOR_DATA* other = cursor;
        // Stepping on first keeps the cursor off the record that may be discarded below.
        cursor = other->next;
        CHAR_DATA* them = other->original();
        if (other == d || !them || !them->pcdata)
            continue;
        if (them->pcdata->login.id == ch->pcdata->login.id && them->pcdata->login.name == ch->pcdata->login.name)
            close_descriptor(other);
    }
}
