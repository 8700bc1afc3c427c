// The login dialogue of a connection that is not yet playing: one state
// machine per connection, seen by the server only through Nanny.
#pragma once

#include <cstdint>
#include <memory>

#include "login.h"
#include "password_hashing.h"

struct CHAR_DATA;
struct DESCRIPTOR_DATA;
struct LOGIN_DATA;

// Login status as the connection list reports it to others.
constexpr int LOGIN_STATUS_LOGIN = 1;     // choosing a code page or name, or the password
constexpr int LOGIN_STATUS_CREATING = 2;  // any other state
constexpr int LOGIN_STATUS_RECONNECT = 3; // deciding whether to break in

// Telnet: the server will echo (IAC WILL ECHO), so the client stops showing
// what is typed; IAC WONT ECHO hands the echo back.
inline constexpr char TELNET_ECHO_OFF[] = "\xFF\xFB\x01";
inline constexpr char TELNET_ECHO_ON[] = "\xFF\xFC\x01";

class Nanny {
public:
    virtual ~Nanny() = default;
    virtual void handle_input(char* line) = 0;
    virtual bool is_resolving() = 0;
    virtual void restart_check() = 0;
    virtual int login_status() = 0;
    // Whether a hash of a typed secret is being made: the connection's next
    // lines wait in its input meanwhile.
    virtual bool is_hashing() = 0;
};

template <class Machine>
class StateMachine {
public:
    class State {
    public:
        virtual ~State() = default;
        virtual void enter(Machine&) {}
        virtual void handle(Machine&) {}
        virtual void leave(Machine&) {}
    };

    // Leaves the current state and enters next; setting the current state
    // again repeats its prompt. Returns the state left.
    State* set_state(State* next)
    {
        State* previous = state_;
        if (previous)
            previous->leave(self());
        state_ = next;
        if (next)
            next->enter(self());
        return previous;
    }
    State* current_state() const { return state_; }

protected:
    State* state_ = nullptr;

private:
    Machine& self() { return static_cast<Machine&>(*this); }
};

class NannyObj : public Nanny, public StateMachine<NannyObj>, public HashWaiter {
public:
    explicit NannyObj(DESCRIPTOR_DATA* d);
    ~NannyObj() override;
    NannyObj(const NannyObj&) = delete;
    NannyObj& operator=(const NannyObj&) = delete;

    void handle_input(char* line) override;
    bool is_resolving() override;
    void restart_check() override;
    int login_status() override;
    bool is_hashing() override { return hashing_ != nullptr; }

    // The state hands its hashes to the worker beside the loop and goes on
    // in then() with the answer, at the start of a later pass; a request
    // that needs no hashing is answered at once.
    using AfterHash = void (*)(NannyObj&, const HashRequest&);
    void await_hash(HashRequest* request, AfterHash then);
    void hashed(const HashRequest& answer) override;

    // Created on first use; the command port expects "%x_%x".
    const char* session_token();
    // "?" or "-help|-?|-справка" at the head of the line: the help topic it
    // names (default_topic when none) is shown and the prompt repeated.
    bool show_help(const char* default_topic);
    // "showrace|чтозараса": the named race, or default_topic, is shown and
    // the prompt repeated.
    bool show_race(const char* default_topic);
    // To the connection: as it stands, or with colour codes expanded.
    void write_raw(const char* text);
    void write(const char* text);
    // After a secret's prompt: the client stops echoing what is typed, until
    // the next line arrives.
    void hide_typing();
    // Discards the connection's character (going back to a name prompt).
    void drop_character();
    // Detaches the machine from its connection; it is destroyed once no
    // operation of it is running.
    void retire();

    // Entering the game.
    void enter_checks();
    void show_motd();
    void reconnect(CHAR_DATA* other);
    void ask_change_subnet();
    // Sends an entering character whose names are unacceptable to a rename
    // state; true when it did.
    bool check_names();

    // The character being logged in (the connection's own character).
    CHAR_DATA* character() const;
    // Its account; null before a character exists.
    LOGIN_DATA* account() const;
    // Whether the connection's code page cannot show Cyrillic.
    bool transliterating() const;
    // Whether the character reads Russian (its ruscmd setting).
    bool russian() const;

#define NANNY_STATE(NAME) struct NANNY_##NAME : State
#define ENTER_ONLY                          \
    {                                       \
        void enter(NannyObj& n) override;   \
    }
#define HANDLE_ONLY                         \
    {                                       \
        void handle(NannyObj& n) override;  \
    }
#define ENTER_AND_HANDLE                    \
    {                                       \
        void enter(NannyObj& n) override;   \
        void handle(NannyObj& n) override;  \
    }
    // Greeting, code page and name (nanny_name.cpp).
    NANNY_STATE(SERVICE) ENTER_AND_HANDLE;
    NANNY_STATE(GREETING) ENTER_ONLY;
    NANNY_STATE(SHOW_CODEPAGES) ENTER_ONLY;
    NANNY_STATE(HELP_CODEPAGES) ENTER_ONLY;
    NANNY_STATE(GET_CODEPAGE) ENTER_AND_HANDLE;
    NANNY_STATE(GET_NAME) ENTER_AND_HANDLE;
    NANNY_STATE(RESOLV) ENTER_ONLY;
    NANNY_STATE(CHECK) ENTER_ONLY;
    // Accounts, multis and passwords (nanny_account.cpp).
    NANNY_STATE(GET_MULTIS) ENTER_AND_HANDLE;
    NANNY_STATE(GET_MAIN_CHAR_NAME) ENTER_AND_HANDLE;
    NANNY_STATE(GET_MAIN_CHAR_PASSWORD) ENTER_AND_HANDLE;
    NANNY_STATE(GET_STAT) ENTER_AND_HANDLE;
    NANNY_STATE(GET_OLD_PASSWORD) ENTER_AND_HANDLE;
    NANNY_STATE(RESTORE_PASSWORD) ENTER_AND_HANDLE;
    NANNY_STATE(OLD_MULTIS) ENTER_AND_HANDLE;
    NANNY_STATE(OLD_MAIN_CHAR_NAME) ENTER_AND_HANDLE;
    NANNY_STATE(OLD_MAIN_CHAR_PASSWORD) ENTER_AND_HANDLE;
    NANNY_STATE(CHANGE_SUBNET) ENTER_AND_HANDLE;
    NANNY_STATE(BREAK_CONNECT) ENTER_AND_HANDLE;
    // Entering the game (nanny_enter.cpp).
    NANNY_STATE(READ_MOTD) ENTER_ONLY;
    // Character creation (nanny_create.cpp).
    NANNY_STATE(GET_ENG_NAME) ENTER_AND_HANDLE;
    NANNY_STATE(ENTER_RUS_NAME) ENTER_ONLY;
    NANNY_STATE(SELECT_RUS_NAME) ENTER_ONLY;
    NANNY_STATE(GET_RUS_NAME) HANDLE_ONLY;
    NANNY_STATE(GET_LANGUAGE) ENTER_AND_HANDLE;
    NANNY_STATE(GET_NEW_PASSWORD) ENTER_AND_HANDLE;
    NANNY_STATE(CONFIRM_NEW_PASSWORD) ENTER_AND_HANDLE;
    NANNY_STATE(GET_NEW_RACE) ENTER_AND_HANDLE;
    NANNY_STATE(GET_NEW_SEX) ENTER_AND_HANDLE;
    NANNY_STATE(GET_NEW_CLASS) ENTER_AND_HANDLE;
    NANNY_STATE(GET_ALIGNMENT) ENTER_AND_HANDLE;
    NANNY_STATE(GET_ETHOS) ENTER_AND_HANDLE;
    NANNY_STATE(DEFAULT_CHOICE) ENTER_AND_HANDLE;
    NANNY_STATE(GEN_GROUPS) ENTER_AND_HANDLE;
    NANNY_STATE(PICK_WEAPON) ENTER_AND_HANDLE;
    // Switching characters with quit (nanny_enter.cpp).
    NANNY_STATE(QUIT_REENTER) ENTER_ONLY;
    // Renames at entry (nanny_create.cpp).
    NANNY_STATE(ENG_RENAME) ENTER_AND_HANDLE;
    NANNY_STATE(RUS_RENAME) ENTER_AND_HANDLE;
#undef NANNY_STATE
#undef ENTER_ONLY
#undef HANDLE_ONLY
#undef ENTER_AND_HANDLE

    // The line being handled, leading blanks skipped; handlers may rewrite
    // it in place.
    char* line = nullptr;
    DESCRIPTOR_DATA* connection;

    NANNY_SERVICE SERVICE;
    NANNY_GREETING GREETING;
    NANNY_SHOW_CODEPAGES SHOW_CODEPAGES;
    NANNY_HELP_CODEPAGES HELP_CODEPAGES;
    NANNY_GET_CODEPAGE GET_CODEPAGE;
    NANNY_GET_NAME GET_NAME;
    NANNY_RESOLV RESOLV;
    NANNY_CHECK CHECK;
    NANNY_GET_MULTIS GET_MULTIS;
    NANNY_GET_MAIN_CHAR_NAME GET_MAIN_CHAR_NAME;
    NANNY_GET_MAIN_CHAR_PASSWORD GET_MAIN_CHAR_PASSWORD;
    NANNY_GET_STAT GET_STAT;
    NANNY_GET_OLD_PASSWORD GET_OLD_PASSWORD;
    NANNY_RESTORE_PASSWORD RESTORE_PASSWORD;
    NANNY_OLD_MULTIS OLD_MULTIS;
    NANNY_OLD_MAIN_CHAR_NAME OLD_MAIN_CHAR_NAME;
    NANNY_OLD_MAIN_CHAR_PASSWORD OLD_MAIN_CHAR_PASSWORD;
    NANNY_CHANGE_SUBNET CHANGE_SUBNET;
    NANNY_BREAK_CONNECT BREAK_CONNECT;
    NANNY_READ_MOTD READ_MOTD;
    NANNY_GET_ENG_NAME GET_ENG_NAME;
    NANNY_ENTER_RUS_NAME ENTER_RUS_NAME;
    NANNY_SELECT_RUS_NAME SELECT_RUS_NAME;
    NANNY_GET_RUS_NAME GET_RUS_NAME;
    NANNY_GET_LANGUAGE GET_LANGUAGE;
    NANNY_GET_NEW_PASSWORD GET_NEW_PASSWORD;
    NANNY_CONFIRM_NEW_PASSWORD CONFIRM_NEW_PASSWORD;
    NANNY_GET_NEW_RACE GET_NEW_RACE;
    NANNY_GET_NEW_SEX GET_NEW_SEX;
    NANNY_GET_NEW_CLASS GET_NEW_CLASS;
    NANNY_GET_ALIGNMENT GET_ALIGNMENT;
    NANNY_GET_ETHOS GET_ETHOS;
    NANNY_DEFAULT_CHOICE DEFAULT_CHOICE;
    NANNY_GEN_GROUPS GEN_GROUPS;
    NANNY_PICK_WEAPON PICK_WEAPON;
    NANNY_QUIT_REENTER QUIT_REENTER;
    NANNY_ENG_RENAME ENG_RENAME;
    NANNY_RUS_RENAME RUS_RENAME;

    // Set by RUS_RENAME so that its next prompt lists name variants.
    bool show_variants = false;
    // OLD_MAIN_CHAR_PASSWORD: the account joined, while its password is
    // checked.
    std::unique_ptr<LOGIN_DATA> joining;
    // RESTORE_PASSWORD: the new code in clear text, while its hash is made.
    char restore_shown[RESTORE_CODE_SIZE] = {};

private:
    bool retired_ = false;
    bool typing_hidden_ = false;
    HashRequest* hashing_ = nullptr;
    AfterHash after_hash_ = nullptr;
};

// Builds the dialogue for a new game-port or service-port connection and
// sends its first prompt; any other port kind throws. Each of these returns
// null when the first state already ended the dialogue.
NannyObj* create_login_nanny(DESCRIPTOR_DATA* d);
// The remort dialogue: a prepared character chooses its next class.
NannyObj* create_remort_nanny(DESCRIPTOR_DATA* d);
// The dialogue of a connection switching to another character of its
// account with quit: it starts at the entry checks.
NannyObj* create_quit_reenter_nanny(DESCRIPTOR_DATA* d);
// Destroys the machine, or, while a machine's operation runs, as soon as
// the outermost one returns.
void delete_nanny(Nanny* nanny);

// The pager's prompt.
void show_press_enter(DESCRIPTOR_DATA* d);

// Password rules for a new password; with a connection the first failed
// rule's message is written to it.
bool check_new_password(DESCRIPTOR_DATA* d_or_null, const char* text);
// load_by_char with its failure written to the connection; true when found.
bool load_account_by_name(LOGIN_DATA& account, DESCRIPTOR_DATA* d, const char* name);
// The first player in the game of that account (id and name), or null.
CHAR_DATA* find_playing_account_char(int account_id, const char* account_name);

// The ethos as creation and the score sheet name it; clamped to 0..3.
const char* ethos_word(int ethos, bool russian);

// Names at creation and renaming.
bool is_forbidden_name(const char* name);
bool player_file_exists(const char* name);
bool weapon_skill_known(CHAR_DATA* ch, int weapon_class);

// Entering the game.
bool check_locks(CHAR_DATA* ch_or_null);
void validate_account_links(CHAR_DATA* ch);
void test_mode_boost(CHAR_DATA* ch);
