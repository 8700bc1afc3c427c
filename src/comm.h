// The server process: ports, connections, the input and output paths and
// the game loop.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CHAR_DATA;
struct DESCRIPTOR_DATA;
class String;
struct SocketSet;

// ---------------------------------------------------------------------------
// Program entry and the command line

constexpr int PORT_GAME = 0;
constexpr int PORT_SERVICE = 1;
constexpr int PORT_COMMAND = 2;

struct PortRecord {
    int port;
    int socket; // -1 while closed
    int kind;   // PORT_GAME, PORT_SERVICE or PORT_COMMAND
};

constexpr int MAX_PORT_RECORDS = 20;
constexpr int MAX_GAME_PORTS = 19; // the command line's share of the table
constexpr int MAX_COMPENSATE_VNUMS = 1000;
constexpr int DEFAULT_GAME_PORT = 4000;

// What the command line asks for.
struct ServerOptions {
    std::vector<int> ports; // game ports in order; never empty after parsing
    bool test_server = false;
    bool check_containers = false;
    bool free_lots = false;
    bool keep_versions = true; // cleared by -cvsignore
    std::vector<int> compensate_vnums; // objects the player-file reader pays back (BlackItemUnknown)
    bool save_areas = false;
    bool save_helps = false;
    bool save_races = false;
    bool save_clans = false;
    std::string save_area;           // -save / -savearea / -save_for_translate
    bool save_for_translate = false;
    bool show_usage = false; // --help: the usage is printed and nothing starts

    bool save_only() const;
};

// Parses argv; the complaints that go to standard error are appended to
// *errors (one entry per message, each ending in "\n").
ServerOptions parse_command_line(int argc, const char* const* argv, std::vector<std::string>* errors);
// What --help prints: the arguments the command line takes.
std::string command_line_usage(const char* program);

// The whole program; main() calls it.
int server_main(int argc, char** argv);

// Process-wide values set by the entry.
extern int64_t current_time; // seconds, refreshed every pulse
extern std::string boot_time_text;
extern std::string build_time_text;
extern ServerOptions server_options;
// The current time the way the entry computes it: low 32 bits, sign-extended.
int64_t compute_current_time();

// ---------------------------------------------------------------------------
// Listening sockets

extern PortRecord port_table[MAX_PORT_RECORDS];
extern int port_count;
// The service and command port numbers: settings, 0 (closed) by default.
extern int service_port_number;
extern int command_port_number;
// The secret that lets a command-port request run a command: a setting with
// no built-in value; while it is empty the command port stays closed.
extern std::string command_session_id;
// A longer id would leave a full request no room for its '$' and command.
constexpr size_t MAX_COMMAND_SESSION_ID = 1010;
// Delay after a failed bind, in microseconds (tests shorten it).
extern uint64_t bind_retry_delay;
// In a save-only run a busy game port is tried once and skipped.
extern bool bind_retry_forever;
// Set after the first failed bind, so that its error is printed once.
extern bool bind_failure_reported;
// Where proc_socket sends a readable listener: the command port's accept, and
// New_descriptor for the other kinds. Tests watch the hand-over through them.
// The game accept answers whether it took a connection.
extern void (*accept_command_connection)(int listener);
extern bool (*accept_game_connection)(int listener, int kind);
// Connections taken from the game listeners in one pass: the room the read
// set keeps for connections beside the fullest port table, so that a burst
// is polled whole in the next pass.
constexpr int MAX_ACCEPTS_PER_PASS = 64 - MAX_PORT_RECORDS;

// Fills the table with game ports from the command line (at most 19), all closed.
void set_game_ports(const std::vector<int>& ports);

// 0 opened, 1 bind failed (try again), -1 failed for good.
int Init_socket(PortRecord& record, uint32_t address);
// Opens every port; returns the number of game ports opened. With none open
// (in a normal run) the process ends.
int open_ports();
void close_ports();
// Adds every open listener to the set; returns the highest listener socket.
int prep_socket(SocketSet& read_set);
// Accepts on every listener that is in the set: every waiting client of a
// game listener, up to MAX_ACCEPTS_PER_PASS in all.
void proc_socket(const SocketSet& read_set);

// ---------------------------------------------------------------------------
// Connections

extern DESCRIPTOR_DATA* descriptor_list; // newest first

// Takes one waiting client; false when none was taken.
bool New_descriptor(int listener, int kind);
// A waiting client's socket, made non-blocking; -1 (reported) when none.
int accept_client(int listener, std::string* peer);
void close_descriptor(DESCRIPTOR_DATA* d);
void close_other_account_connections(DESCRIPTOR_DATA* d);

// Moves the owner's connection into another body for the length of one
// action, as a switch does, and gives it back on every way out. A body that
// dies or leaves the world meanwhile hands it back itself (the guard then
// touches neither); a connection closed meanwhile is left alone. Nothing is
// lent when the owner has no connection of its own or the body has one.
class LentConnection {
public:
    LentConnection(CHAR_DATA* owner, CHAR_DATA* body);
    ~LentConnection();
    LentConnection(const LentConnection&) = delete;
    LentConnection& operator=(const LentConnection&) = delete;

    bool lent() const { return connection_ != nullptr; }

private:
    DESCRIPTOR_DATA* connection_ = nullptr;
    CHAR_DATA* owner_;
    CHAR_DATA* body_;
};
// Whether the connection is lent to a body right now: that body keeps its
// own trust, and its leaving the world hands the connection back silently.
bool connection_lent(const DESCRIPTOR_DATA* d);

// ---------------------------------------------------------------------------
// Input path

// False when the connection is to be closed.
bool Read_from_descriptor(DESCRIPTOR_DATA* d, bool readable);
// Cuts at most one line out of the input into d->command.
void read_from_buffer(DESCRIPTOR_DATA* d);

// ---------------------------------------------------------------------------
// Output path

// The connection's code page, else the entry named "translit"; null when
// neither exists.
const struct CodePage* connection_codepage(const DESCRIPTOR_DATA* d);

// Expands colour and language markup into out (at most room bytes, NUL
// included); returns the length produced.
int colour_convert(char* out, int room, const char* text, bool beep_allowed, bool colour_on, bool russian,
                   CHAR_DATA* ch);
int colour_convert_for(char* out, int room, const char* text, CHAR_DATA* ch);

// The output path reads "$" and the letter after it as a code (and "$$"
// as one "$"): these take text that may hold such codes.
void write_to_char(const char* text, CHAR_DATA* ch);
void write_to_desc(const char* text, DESCRIPTOR_DATA* d);
// Text that is no message format (a player's words, a title, a file's text)
// as the output path must get it to show it as it stands: every '$'
// doubled. Applied once, where such text enters the output path.
std::string literal_dollars(const char* text);
void write_text_to_char(const char* text, CHAR_DATA* ch);
void write_text_to_desc(const char* text, DESCRIPTOR_DATA* d);
// The format is the program's own; what it produces is shown as it stands.
void print_to_char(CHAR_DATA* ch, const char* format, ...) __attribute__((format(printf, 2, 3)));
void write_to_awake_char(const char* text, CHAR_DATA* ch);
void write_paged_to_char(const char* text, CHAR_DATA* ch);
// Appends text (length <= 0: its whole length) converted to the code page.
void write_to_buffer(DESCRIPTOR_DATA* d, const char* text, int length);

void begin_repeat_collapse();
void end_repeat_collapse();
// Collapses repeated lines while it lives; inside another stretch it leaves
// the ending to the outer one.
class RepeatCollapseScope {
public:
    RepeatCollapseScope();
    ~RepeatCollapseScope();
    RepeatCollapseScope(const RepeatCollapseScope&) = delete;
    RepeatCollapseScope& operator=(const RepeatCollapseScope&) = delete;

private:
    bool outermost_;
};
void set_collapse_formats_numbered();
void set_collapse_formats_default();
void set_collapse_formats_pieces();
void collapse_repeated_lines(String& text);

// False when the connection must be closed.
bool process_output(DESCRIPTOR_DATA* d, bool with_prompt);
// Sends until everything is sent or the socket takes no more for now;
// *sent (when given) gets the bytes sent. False on a send error.
bool Write_to_descriptor(DESCRIPTOR_DATA* d, const char* bytes, int length, int* sent = nullptr);
// Text for the client that bypasses conversion and the output buffer. While
// output is still pending it queues behind it, so nothing overtakes.
void send_to_socket(DESCRIPTOR_DATA* d, const char* text);
void show_page(DESCRIPTOR_DATA* d, const char* input);
void build_prompt(CHAR_DATA* ch);
bool check_colour_codes(CHAR_DATA* ch, const char* text, const char* allowed);

// ---------------------------------------------------------------------------
// Game loop

extern int pulse_counter; // 0..239
extern uint32_t pass_counter;
// Set by SIGINT and SIGTERM: the loop then ends as on shutdown, saving players.
extern volatile sig_atomic_t shutdown_requested;
void Game_loop();
// The connection leaves the list: a turn it held in the polled sets passes
// to the one after it.
void leave_poll_turns(const DESCRIPTOR_DATA* leaving);
// One pass of the loop; Game_loop repeats it until shutdown.
void game_loop_pass();
