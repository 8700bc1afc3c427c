// The command interpreter: one typed line becomes the run of one command.
#pragma once

#include <cstddef>
#include <cstdint>

struct CHAR_DATA;
struct COMMAND_DATA;
struct DESCRIPTOR_DATA;

constexpr size_t COMMAND_WORDS_SIZE = 1024;
constexpr size_t CRASH_COMMAND_LINE_SIZE = 9216;

// True when the line was consumed: an empty line, a command that ran, a
// social, a line a script claimed, an order a mobile did not understand.
// Player input passes raw false (words are corrected for the keyboard
// layout); fixed internal commands pass raw true.
bool interpret(CHAR_DATA* ch, char* line, bool raw);

// Finds the row a text names, walking into sub-command tables. Without a
// character nothing is refused.
class CommandLookup {
public:
    CommandLookup(char* text, CHAR_DATA* ch, bool raw, char* typed_words_or_null);

    COMMAND_DATA* found = nullptr;
    char* rest = nullptr;        // the text after the last matched word
    bool disabled = false;       // a matched row or a parent is disabled
    bool complete = true;        // every full-name row was typed in full
    // The first English name of each matched row, blank-separated: what
    // scripts, the granted list and the sub-command listing see.
    char english_words[COMMAND_WORDS_SIZE] = {};

private:
    bool search(COMMAND_DATA* table, char* text, bool parent_disabled, bool parent_complete);

    CHAR_DATA* ch_;
    bool raw_;
    char* typed_words_; // the names as matched, in the language typed
};

// Whether the character may use the row (level, trust, granted commands,
// mobile rows).
bool command_allowed(CHAR_DATA* ch, const COMMAND_DATA* row, const char* english_words);

// The command word of src into word (COMMAND_WORDS_SIZE bytes); returns the
// rest. A character that is no letter is a word of its own.
char* read_command_word(char* src, CHAR_DATA* ch, char* word, bool raw);

// One line of the character's command log; a null argument is written as
// hidden.
void log_player_command(CHAR_DATA* ch, const char* words, const char* argument_or_null);

// Why the character's position does not allow it.
void explain_position(CHAR_DATA* ch);
// The same for spells, which also need the character out of a fight.
void explain_position_concentrate(CHAR_DATA* ch);

// "LastCommand: <name> -> <line>" of the command being run, for crash
// diagnosis; empty between commands.
extern char crash_command_line[CRASH_COMMAND_LINE_SIZE];
// Counts the lines that named a command whose argument is never shown (a
// password); the words of the last such command, as typed. Reports of a
// whole input line check the count, since aliases and the prefix may hide
// the command in what was typed.
extern unsigned long secret_commands_seen;
extern char last_secret_command_words[COMMAND_WORDS_SIZE];

// Expands the connection's prefix and aliases, then interprets the line.
bool substitute_alias(DESCRIPTOR_DATA* d, char* line);
// Lines handed to the interpreter by connections.
extern unsigned long dispatched_lines;
