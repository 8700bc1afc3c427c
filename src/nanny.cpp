// The login state machine's shared machinery: line handling, help and the
// lifetime of a connection's machine. The states live in nanny_*.cpp.
#include "nanny.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/random.h>

#include "arguments.h"
#include "codepage.h"
#include "comm.h"
#include "help.h"
#include "keywords.h"
#include "login.h"
#include "login_guard.h"
#include "mem.h"
#include "memory/clsmanager.h"
#include "save.h"
#include "std/vector.h"
#include "util.h"

namespace {

// Machines that left their connection while a machine's operation was
// running; destroyed when the outermost operation returns.
Vector<Nanny*>& retired_nannies()
{
    static Vector<Nanny*> list;
    return list;
}

void release_retired_nannies()
{
    Vector<Nanny*>& list = retired_nannies();
    while (!list.empty()) {
        Nanny* nanny = list[list.size() - 1];
        list.resize(list.size() - 1, nullptr);
        delete nanny;
    }
}

// How many machine operations are on the stack: a machine is destroyed only
// when none is, since one operation may close the connections of others.
int running_operations = 0;

class RunningOperation {
public:
    RunningOperation() { ++running_operations; }
    ~RunningOperation()
    {
        if (--running_operations == 0)
            release_retired_nannies();
    }
    RunningOperation(const RunningOperation&) = delete;
    RunningOperation& operator=(const RunningOperation&) = delete;
};

// The new machine, or null when its first state already ended it (the
// connection closed, or the character entered the game).
NannyObj* start_machine(DESCRIPTOR_DATA* d, NannyObj::State* (*first)(NannyObj&))
{
    {
        RunningOperation running;
        auto* nanny = new (__FILE__, __LINE__) NannyObj(d);
        d->nanny = nanny;
        nanny->set_state(first(*nanny));
    }
    return d->nanny;
}

} // namespace

NannyObj::NannyObj(DESCRIPTOR_DATA* d) : connection(d) {}

NannyObj::~NannyObj()
{
    // A client that hung up while its hash ran: the answer is dropped.
    abandon_hash(hashing_);
    explicit_bzero(restore_shown, sizeof restore_shown);
}

void NannyObj::await_hash(HashRequest* request, AfterHash then)
{
    if (!request->needs_hashing()) {
        request->run();
        then(*this, *request);
        delete request;
        return;
    }
    // Input waits while a hash runs, so a second one cannot be asked for;
    // should it be, the first answer is dropped rather than misread.
    abandon_hash(hashing_);
    hashing_ = request;
    after_hash_ = then;
    // A typed secret from an address that keeps failing waits its turn.
    const uint64_t turn = request->checks_text() ? next_secret_turn(connection->ip) : 0;
    hash_beside_loop(request, this, turn);
}

void NannyObj::hashed(const HashRequest& answer)
{
    RunningOperation running;
    AfterHash then = after_hash_;
    hashing_ = nullptr;
    after_hash_ = nullptr;
    // The line that asked is gone; then() reads only the answer.
    static char no_line[1] = "";
    line = no_line;
    // The answer belongs to the line typed, whichever pass it came back in:
    // its text starts where the line's echo left off, with no line break of
    // its own.
    if (connection)
        connection->had_input = true;
    if (then)
        then(*this, answer);
}

void NannyObj::handle_input(char* text)
{
    RunningOperation running;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    line = text;
    if (typing_hidden_) {
        typing_hidden_ = false;
        send_to_socket(connection, TELNET_ECHO_ON);
    }
    write_to_buffer(connection, "\r\n", 0);
    if (state_)
        state_->handle(*this);
}

bool NannyObj::is_resolving()
{
    return state_ == &RESOLV;
}

void NannyObj::restart_check()
{
    RunningOperation running;
    set_state(&CHECK);
}

int NannyObj::login_status()
{
    if (state_ == &BREAK_CONNECT)
        return LOGIN_STATUS_RECONNECT;
    if (state_ == &GET_CODEPAGE || state_ == &GET_NAME || state_ == &GET_OLD_PASSWORD)
        return LOGIN_STATUS_LOGIN;
    return LOGIN_STATUS_CREATING;
}

const char* NannyObj::session_token()
{
    if (!connection->session_token) {
        // Whoever holds the token may speak for the connection on the
        // command port, so it must not be guessable.
        uint32_t secret = 0;
        if (getrandom(&secret, sizeof secret, 0) != sizeof secret)
            secret = uint32_t(rand());
        char token[32];
        snprintf(token, sizeof token, "%x_%x", unsigned(current_time), secret);
        connection->session_token = dup_string(token);
    }
    return connection->session_token;
}

bool NannyObj::show_help(const char* default_topic)
{
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    char* rest = split_first_word(line, word);
    if (strcmp(word, "?") != 0 && !keyword_matches(nullptr, word, "-help|-?|-справка"))
        return false;
    char topic[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_phrase(rest, topic);
    if (topic[0])
        help_to_descriptor(connection, topic, true);
    else
        help_to_descriptor(connection, default_topic, false);
    set_state(state_);
    return true;
}

void NannyObj::write_raw(const char* text)
{
    write_to_buffer(connection, text, 0);
}

void NannyObj::write(const char* text)
{
    write_to_desc(text, connection);
}

void NannyObj::hide_typing()
{
    typing_hidden_ = true;
    send_to_socket(connection, TELNET_ECHO_OFF);
}

void NannyObj::drop_character()
{
    CHAR_DATA* ch = connection->character;
    if (!ch)
        return;
    discard_unplaced_player(ch);
    connection->character = connection->own_character = nullptr;
}

void NannyObj::retire()
{
    if (connection && connection->nanny == this)
        connection->nanny = nullptr;
    delete_nanny(this);
}

CHAR_DATA* NannyObj::character() const
{
    return connection->original();
}

LOGIN_DATA* NannyObj::account() const
{
    CHAR_DATA* ch = character();
    return ch && ch->pcdata ? &ch->pcdata->login : nullptr;
}

bool NannyObj::transliterating() const
{
    const CodePage* page = connection_codepage(connection);
    return page && (page->flags & CP_TRANSLIT);
}

bool NannyObj::russian() const
{
    CHAR_DATA* ch = character();
    return ch && ch->pcdata && (ch->pcdata->config & CONFIG_RUSCMD);
}

// ---------------------------------------------------------------------------

NannyObj* create_login_nanny(DESCRIPTOR_DATA* d)
{
    if (d->port_kind != PORT_GAME && d->port_kind != PORT_SERVICE) {
        static const char text[] = "invalid state, create_login_nanny should not be called for command handler socket";
        log_bug("%s", text);
        throw std::logic_error(text);
    }
    if (d->port_kind == PORT_SERVICE)
        return start_machine(d, [](NannyObj& n) -> NannyObj::State* { return &n.SERVICE; });
    return start_machine(d, [](NannyObj& n) -> NannyObj::State* { return &n.GREETING; });
}

NannyObj* create_remort_nanny(DESCRIPTOR_DATA* d)
{
    return start_machine(d, [](NannyObj& n) -> NannyObj::State* { return &n.GET_NEW_CLASS; });
}

NannyObj* create_quit_reenter_nanny(DESCRIPTOR_DATA* d)
{
    return start_machine(d, [](NannyObj& n) -> NannyObj::State* { return &n.QUIT_REENTER; });
}

void delete_nanny(Nanny* nanny)
{
    if (!nanny)
        return;
    if (running_operations == 0) {
        delete nanny;
        return;
    }
    for (Nanny* retired : retired_nannies())
        if (retired == nanny)
            return;
    retired_nannies().push_back(nanny);
}

void show_press_enter(DESCRIPTOR_DATA* d)
{
    write_to_buffer(d, "\r\n[Нажмите Enter для продолжения]\r\n", 0);
}
