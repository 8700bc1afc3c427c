// The login dialogue spoken over a real TCP connection to the server. The
// client picks UTF-8, the one code page that passes every cp1251 byte
// unchanged in meaning; texts given here are cp1251 and converted.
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
    // The class answered at creation (English), with the standard skill set.
    std::string profession = "warrior";
};

// Players the scenarios make, each an account of his own.
inline const NewCharacter ALEX{"Alex", "Алекс", "Secr3t", ""};
inline const NewCharacter BORIS{"Boris", "Борис", "Secr3t", ""};
inline const NewCharacter VERA{"Vera", "Вера", "Secr3t", ""};
inline const NewCharacter GLEB{"Gleb", "Глеб", "Secr3t", ""};

// The square by the temple of the shipped world, where they walk and wait.
inline constexpr const char* SQUARE = "3056";
inline constexpr const char* SQUARE_NAME = "Храмовая площадь";

class TcpDialogue {
public:
    // From a loopback address of its own when one is given ("127.0.0.2").
    explicit TcpDialogue(int port, const char* from = nullptr);

    bool connected() const { return client_.connected(); }
    // How long the calls below wait when no time is given (30 s at first: a
    // sanitized server on a loaded machine can answer late).
    void set_patience(int timeout_ms) { patience_ms_ = timeout_ms; }
    // The text (UTF-8) up to and including `what` (cp1251); what comes after
    // it is kept for the next call. Throws DialogueBroken when it does not
    // come in time.
    std::string expect(const std::string& what, int timeout_ms = -1);
    // The same with `what` in the bytes the server sends.
    std::string expect_bytes(const std::string& what, int timeout_ms = -1);
    void say(const std::string& line);
    // say() then expect().
    std::string answer(const std::string& line, const std::string& what, int timeout_ms = -1);
    // Waits for the server to close the connection; the text that came
    // meanwhile is returned. Throws when it stays open.
    std::string expect_closed(int timeout_ms = -1);
    // Whatever arrives within timeout_ms, with what was kept.
    std::string drain(int timeout_ms);
    // What was kept, or else the first bytes that arrive within timeout_ms
    // with whatever came along with them; empty when nothing came.
    std::string next_bytes(int timeout_ms);
    void hang_up() { client_.close(); }

    // Greeting, code page menu and the choice of UTF-8, up to the name
    // prompt.
    void choose_utf8_codepage();
    // From the name prompt through every creation state into the world.
    void create(const NewCharacter& c);
    // From the name prompt to the world with the password; returns the text
    // seen after the password was typed.
    std::string log_in(const std::string& name, const std::string& password);

private:
    Client client_;
    std::string pending_;
    int patience_ms_ = 30000;
};

// The first weapon (cp1251) offered by the prompt of the weapon choice.
std::string first_offered_weapon(const std::string& prompt);

std::string utf8(const std::string& cp1251);
// Received text without the terminal's colour sequences.
std::string plain(const std::string& text);
// The movement points the last prompt of the text shows ("97/100mv"), -1
// when none.
int moves_in_prompt(const std::string& text);
// The hit points the last prompt of the text shows ("1/20hp"), -1 when none.
int hit_points_in_prompt(const std::string& text);
// The mana the last prompt of the text shows ("99/100mana"), -1 when none.
int mana_in_prompt(const std::string& text);
// Received bytes as printable text for failure messages.
std::string visible(const std::string& text);

// Texts of the dialogue (cp1251).
extern const char* const CODEPAGE_PROMPT;
extern const char* const NAME_PROMPT;
extern const char* const OLD_PASSWORD_PROMPT;
extern const char* const PRESS_ENTER;
// The end of the first game prompt (the hit points), in the game at last.
extern const char* const GAME_PROMPT;
