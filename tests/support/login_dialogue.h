// A login dialogue over a scripted socket: the connection is accepted as
// the server accepts one, lines go to its login state machine, and what the
// server sent comes back as cp1251 text.
#pragma once

#include <string>

#include "nanny.h"
#include "support/fake_sockets.h"

struct DESCRIPTOR_DATA;

class LoginDialogue {
public:
    // Accepts a connection from the address on a port of the kind; the
    // greeting (or the service token) is sent at once.
    explicit LoginDialogue(FakeSockets& sockets, const std::string& address = "10.0.0.1", int port_kind = 0);
    // Closes the connection when it is still open.
    ~LoginDialogue();
    LoginDialogue(const LoginDialogue&) = delete;
    LoginDialogue& operator=(const LoginDialogue&) = delete;

    // Text stays cp1251 both ways from here on (the code page that changes
    // nothing), so tests compare the system's texts byte for byte.
    void use_plain_codepage();
    // Jumps to a state as if the dialogue had got there: go_to(&NannyObj::GET_NAME).
    template <class S>
    void go_to(S NannyObj::*state)
    {
        if (NannyObj* machine = nanny())
            machine->set_state(&(machine->*state));
    }

    // Types one line; returns what the server sent in answer, a password's
    // answer included: the hashes run beside and are taken as the next pass
    // takes them.
    std::string type(const std::string& line);
    // The same without waiting for the hashes: the dialogue may be left
    // waiting for an answer.
    std::string type_only(const std::string& line);
    // Waits for the dialogue's hashes and hands their answers over, as the
    // passes of the loop do; what the server sent meanwhile.
    std::string finish_hashing();
    // What was sent since the last call (or since the connection opened),
    // without the telnet commands that turn the client's echo off and on;
    // typing_hidden() tells where the last of them left the echo.
    std::string take();
    // The same with those commands where they came.
    std::string take_raw();
    bool typing_hidden() const { return typing_hidden_; }

    DESCRIPTOR_DATA* connection() const { return d_; }
    // Null once the dialogue ended (entered the game, reconnected, closed).
    NannyObj* nanny() const;
    bool closed() const;
    template <class S>
    bool at(S NannyObj::*state) const
    {
        NannyObj* machine = nanny();
        return machine && machine->current_state() == &(machine->*state);
    }

private:
    FakeSockets& sockets_;
    DESCRIPTOR_DATA* d_ = nullptr;
    int socket_ = -1;
    bool typing_hidden_ = false;
};

// What the plain code page sends for cp1251 text: byte 255 ("я") is
// telnet's command byte and goes out as "Я".
std::string as_sent(std::string text);
// Whether what was sent holds the text as the client got it.
bool sent_contains(const std::string& sent, const std::string& text);
