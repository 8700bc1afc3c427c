// The login dialogue spoken over a real TCP connection to the server, in
// the Windows code page so that the texts compare byte for byte.
#pragma once

#include <stdexcept>
#include <string>

#include "support/server_process.h"

// Thrown when an awaited text does not come; the message shows what came.
struct DialogueBroken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A new character and the answers that make it.
struct NewCharacter {
    std::string name;     // English
    std::string rus_name; // cp1251
    std::string password;
    // Another character of the account to join, with the account's password
    // in `password`; empty for a new account.
    std::string joins;
};

class TcpDialogue {
public:
    explicit TcpDialogue(int port);

    bool connected() const { return client_.connected(); }
    // The text up to and including `what`; what comes after it is kept for
    // the next call. Throws DialogueBroken when it does not come in time.
    std::string expect(const std::string& what, int timeout_ms = 10000);
    void say(const std::string& line);
    // say() then expect().
    std::string answer(const std::string& line, const std::string& what, int timeout_ms = 10000);
    // Waits for the server to close the connection; the text that came
    // meanwhile is returned. Throws when it stays open.
    std::string expect_closed(int timeout_ms = 10000);
    // Whatever arrives within timeout_ms, with what was kept.
    std::string drain(int timeout_ms);
    void hang_up() { client_.close(); }

    // Greeting, code page menu and the choice of the Windows code page,
    // up to the name prompt.
    void choose_windows_codepage();
    // From the name prompt through every creation state into the world.
    void create(const NewCharacter& c);
    // From the name prompt to the world with the password; returns the text
    // seen after the password was typed.
    std::string log_in(const std::string& name, const std::string& password);

private:
    Client client_;
    std::string pending_;
};

// The first weapon offered by the prompt of the weapon choice.
std::string first_offered_weapon(const std::string& prompt);

// Bytes as printable text for failure messages.
std::string visible(const std::string& cp1251);

// Texts of the dialogue (cp1251).
extern const char* const CODEPAGE_PROMPT;
extern const char* const NAME_PROMPT;
extern const char* const OLD_PASSWORD_PROMPT;
extern const char* const PRESS_ENTER;
extern const char* const START_ROOM; // the name of room 3054 on the shipped world
