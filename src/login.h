// Accounts of players.
#pragma once

#include <cstdint>

#include "ip_history.h"
#include "std/string.h"
#include "std/vector.h"

struct CHAR_DATA;
struct DESCRIPTOR_DATA;
struct RACE_DATA;

// One character of an account.
struct LoginMulti {
    String eng;  // current English name
    String rus;  // current Russian name, nominative
    String eng0; // names when it joined
    String rus0;
    int id = 0;
};

// The account every character of one player belongs to. Secrets (password,
// restore answer and code) are kept only as salted one-way hashes; the
// clear text passes through and is forgotten.
struct LOGIN_DATA {
    static constexpr int ACCESS_RULES = 4;

    LOGIN_DATA();

    // Empties the strings and the multis; rules, numbers and history stay.
    void clear();
    // Reads the account file; a file that cannot be opened gives missing_ok.
    bool load(const char* account_name, const char* path, bool missing_ok);
    // Writes the account file atomically; false (logged) when that fails
    // or the account has no name.
    bool save();
    // The account of a character: 0 no such character, 1 damaged files,
    // 2 unacceptable name, 3 found.
    int load_by_char(const char* character_name);
    // Fills empty host names from the addresses (after a player file).
    bool repair_addresses(CHAR_DATA* ch);
    // Old host texts "host (1.2.3.4) " give up their address part.
    void split_host_ip();

    // Stores the hash of text as the password; refused for a nameless account.
    bool set_password(const char* text);
    // The account takes the character's name and id, the password, and the
    // character as a multi.
    bool set_password(CHAR_DATA* ch, const char* text);
    // The same with a hash made beside the game loop; an empty hash (none
    // could be made) leaves no password and gives false.
    bool set_password_hash(CHAR_DATA* ch, const char* hash);
    bool set_email(const char* text);
    // An empty question empties the answer too; the restore code goes.
    bool set_restore_info(const char* question, const char* answer);
    // The same with the answer's hash made beside the game loop (of the
    // lower-cased answer); an empty hash leaves the settings as they were
    // and gives false.
    bool set_restore_hash(const char* question, const char* answer_hash);
    // Whether text is the password.
    bool check_password(const char* text) const;
    // Whether text is the restore answer, letter case aside.
    bool check_restore_answer(const char* text) const;
    // Whether text is the restore code.
    bool check_restore_code(const char* text) const;
    // A fresh restore code; its clear text for display, only the hash kept.
    String new_restore_code();

    bool create_for(CHAR_DATA* ch);
    void add_multi(CHAR_DATA* ch);
    bool add_multi_and_save(CHAR_DATA* ch);
    LoginMulti* find_multi(int multi_id);
    LoginMulti* multi_of(CHAR_DATA* ch);
    int count_multis() const { return int(multis.size()); }
    bool any_multi_playing() const;
    // The Russian name for an English one and back; "" for none.
    String paired_name(const char* text) const;
    // Removes the character; an account named after it is renamed to the
    // next multi, or its file deleted with the last one.
    bool remove_multi(CHAR_DATA* ch);
    // The same for a character known only by its id and English name.
    bool remove_multi(int multi_id, const char* multi_name);
    // Saved under the new name, the old file deleted, player files relinked.
    bool rename(const char* new_name, int new_id);
    // After the character was renamed.
    bool rename_multi(CHAR_DATA* ch);
    // The multi's player file names this account in its "Login" line.
    bool relink_player_file(const LoginMulti& multi);
    bool relink_all();
    bool update_multi_rus_name(CHAR_DATA* ch);
    void id_from_first_multi();
    // Moves this freshly loaded account into the character's player data.
    void hand_over(CHAR_DATA* ch);
    // This account takes in ch and every character of ch's account.
    bool absorb_account(CHAR_DATA* ch);

    bool ip_allowed(uint32_t address) const;
    void reset_access_rules();
    void allow_address(uint32_t address);
    void allow_subnet(uint32_t address);
    // To the logins channel and the log: a login the rules refused.
    void report_refusal(DESCRIPTOR_DATA* d, const char* text) const;

    // A character of the account connected (or reconnected).
    bool note_connect(DESCRIPTOR_DATA* d, bool reconnect);
    // Whether a PK player entering the game goes to the waiting room first.
    bool must_wait(const CHAR_DATA* ch) const;
    bool note_exit(CHAR_DATA* ch);
    void note_death(CHAR_DATA* ch);

    // The account file's path; false for a name that cannot be a file.
    bool file_path(char* out, unsigned size) const;

    // The list of the account's characters (the multis command).
    void show_multis(CHAR_DATA* viewer) const;
    // Views of the rules and the history for the ipsec command.
    void show_access_rules(CHAR_DATA* viewer) const;
    void show_history(CHAR_DATA* viewer) const;
    void show_history_brief(CHAR_DATA* viewer) const;

    // Rule i allows min_ip[i]..max_ip[i]; both 0 allows nothing.
    uint32_t min_ip[ACCESS_RULES] = {0, 0, 0, 0};
    uint32_t max_ip[ACCESS_RULES] = {0xFFFFFFFF, 0, 0, 0};
    IpHistory history;
    String name;
    String password; // hash
    String email;
    String restore_question;
    String restore_answer; // hash of the lower-cased answer
    String restore_code;   // hash, empty when none
    int id = 0;
    uint32_t last_ip = 0;
    uint32_t this_ip = 0;
    String last_dns;
    String this_dns;
    int64_t this_time = 0;
    int64_t last_time = 0;
    int64_t out_time = 0;   // a character of the account left
    int64_t quit_time = 0;  // left from a room that was not safe
    int64_t death_time = 0; // last death in a PK group
    int victim = 0;         // whose death death_time is
    int64_t played = 0;     // seconds
    Vector<LoginMulti> multis; // newest first
    int64_t last_vote = 0;
    bool loaded = false; // read from its file or made for the character

private:
    bool take_character(CHAR_DATA* ch);
};

// A restore code's length with its NUL.
constexpr unsigned RESTORE_CODE_SIZE = 11;
// A fresh random restore code in clear text; false (logged) when the system
// gives no random bytes.
bool make_restore_code(char (&code)[RESTORE_CODE_SIZE]);

// Whether the player's account has a character with the id.
bool account_has_multi(CHAR_DATA* player, unsigned id);
// Records in the character's account that it left the game.
bool note_exit(CHAR_DATA* ch);
// After a Russian rename: the account's list of characters takes the new
// nominative, and the account is saved.
bool update_multi_rus_name(CHAR_DATA* ch);

// What the list of an account's characters shows of one of them.
struct PlayerSummary {
    String eng;
    String rus; // declinable
    RACE_DATA* race = nullptr;
    int sex = 0;
    int level = 0;
    int classes = 0; // how many the character has had
    int64_t act = 0;
    char class_column[8] = {}; // as the who list shows it
};
// The letter of the first specialisation (knight, wizard, ninja,
// necromancer, paladin, druid, lycanthrope) whose bit the player flags
// hold; '\0' for none.
char specialisation_letter(int64_t act);
// From the player in the game, else from the player file; false when the
// file is not a whole player section.
bool read_player_summary(const char* name, PlayerSummary& out);
// The who list's class column of a character: "NPC   " for mobiles, "Imm.  "
// for immortals, else its classes and specialisation.
void who_class_column(CHAR_DATA* ch, char (&out)[8]);
