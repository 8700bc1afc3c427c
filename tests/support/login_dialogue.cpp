/*
 * Plays the client's side of a login over fake sockets: it has the server accept a connection,
 * types lines to the nanny and collects the replies. type() runs type_only() and then
 * finish_hashing(), and both gather output through take(), which also strips the echo switches and
 * remembers the last one. The server may drop the connection along the way, so closed() looks for
 * the descriptor in the global list.
 */
#include "support/login_dialogue.h"

#include <cstring>

#include "codepage.h"
#include "comm.h"
#include "mem.h"
#include "password_hashing.h"

LoginDialogue::LoginDialogue(FakeSockets& sockets, const std::string& address, int port_kind) : sockets_(sockets)
{
    const int listener = sockets_.create_stream();
    sockets_.socket(listener).listening = true;
    sockets_.socket(listener).waiting_peers.push_back(address);
    DESCRIPTOR_DATA* before = descriptor_list;
    New_descriptor(listener, port_kind);
    sockets_.close(listener);
    // A changed list head shows that the connection was let in; otherwise there is no descriptor
    // to pick up.
    if (descriptor_list != before) {
        d_ = descriptor_list;
        socket_ = d_->socket;
    }
}

LoginDialogue::~LoginDialogue()
{
    if (!closed())
        close_descriptor(d_);
}

void LoginDialogue::use_plain_codepage()
{
    // Sends out and discards pending output before the code page changes.
    take();
    d_->codepage = &codepage_table[1];
}

std::string LoginDialogue::type(const std::string& line)
{
    std::string sent = type_only(line);
    return sent + finish_hashing();
}

std::string LoginDialogue::type_only(const std::string& line)
{
    // Throws away earlier output, so the result holds only the answer to this line.
    take();
    if (closed() || !d_->nanny)
        return std::string();
    d_->had_input = true; // as the game loop marks a connection that typed
    strncpy(d_->command, line.c_str(), sizeof d_->command - 1);
    // strncpy leaves no terminator when the line fills the space; a longer line is cut to the
    // buffer's size less one.
    d_->command[sizeof d_->command - 1] = '\0';
    d_->nanny->handle_input(d_->command);
    return take();
}

std::string LoginDialogue::finish_hashing()
{
    // A hash takes a fraction of a second; a minute means it never comes.
    for (int tries = 0; tries < 600 && nanny() && nanny()->is_hashing(); ++tries) {
        wait_for_hash_answer(100);
        take_hash_answers();
    }
    return take();
}

std::string LoginDialogue::take_raw()
{
    if (!closed() && d_->output_length > 0)
        process_output(d_, false);
    return sockets_.take_sent(socket_);
}

std::string LoginDialogue::take()
{
    std::string sent = take_raw();
    // The plain code page sends no 255 of its own ("я" goes out as "Я").
    for (size_t at = sent.find('\xFF'); at != std::string::npos; at = sent.find('\xFF', at)) {
        if (sent.compare(at, 3, TELNET_ECHO_OFF) == 0)
            typing_hidden_ = true;
        else if (sent.compare(at, 3, TELNET_ECHO_ON) == 0)
            typing_hidden_ = false;
        else {
            // Steps over a 255 that starts neither switch; otherwise the search would find the
            // same byte forever.
            ++at;
            continue;
        }
        // The position now holds the byte after the switch, so a second switch right behind it is
        // found too.
        sent.erase(at, 3);
    }
    return sent;
}

bool LoginDialogue::closed() const
{
    // Compares addresses only and never looks into d_, which may already be gone.
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next)
        if (d == d_)
            return false;
    return true;
}

NannyObj* LoginDialogue::nanny() const
{
    return closed() ? nullptr : d_->nanny;
}

std::string as_sent(std::string text)
{
    for (char& c : text)
        if (c == '\xFF')
            c = '\xDF';
    return text;
}

bool sent_contains(const std::string& sent, const std::string& text)
{
    // The expected text gets the same byte change as the output, so a text with 255 in it is
    // searched for with 0xDF.
    return sent.find(as_sent(text)) != std::string::npos;
}
