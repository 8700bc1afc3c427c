// The process-wide mud-state flag word.
#pragma once

#include <cstdint>

constexpr int64_t MUD_NEWBIELOCK = 0x1;   // no new characters may be created
constexpr int64_t MUD_WIZLOCK = 0x2;      // only immortals may enter
constexpr int64_t MUD_BETALOCK = 0x4;     // only immortals and beta testers may enter
constexpr int64_t MUD_LOG_ALL = 0x8;      // every command is logged
constexpr int64_t MUD_LOCALHOST = 0x10;   // connections are logged as 127.0.0.1
constexpr int64_t MUD_SHUTDOWN = 0x20;    // the game loop ends after this pass
constexpr int64_t MUD_LOG866 = 0x80;      // set by the configuration; nothing reads it
constexpr int64_t MUD_LOGKOI8 = 0x100;    // set by the configuration; nothing reads it
constexpr int64_t MUD_NO_GQUESTS = 0x40;  // no game is spawned by the schedule
constexpr int64_t MUD_OUTPUTLOCK = 0x800; // nothing is sent to players
// Set by the interpreter for the command being run, cleared after it.
constexpr int64_t MUD_COMMAND_BITS = 0x1000 | 0x2000;
// A scouting race's attack or speech: hidden characters in other rooms are
// not reached.
constexpr int64_t MUD_RACE_HIDING = 0x1000;
// While a step of a trap search runs.
constexpr int64_t MUD_TRAP_SEARCH = 0x4000;
// While a script makes a character act.
constexpr int64_t MUD_IN_SCRIPT = 0x8000;
// While a character is extracted: taking off objects skips re-checks.
constexpr int64_t MUD_EXTRACTING = 0x10000;
// While a command given with order runs: refusals go to the one who gave it.
constexpr int64_t MUD_ORDERED = 0x20000;

extern int64_t mud_state;

// Sets the extracting bit for the length of a scope and puts back its old
// value on every way out, a script error unwinding included.
class ExtractingScope {
public:
    ExtractingScope() : saved_(mud_state & MUD_EXTRACTING) { mud_state |= MUD_EXTRACTING; }
    ~ExtractingScope() { mud_state = (mud_state & ~MUD_EXTRACTING) | saved_; }
    ExtractingScope(const ExtractingScope&) = delete;
    ExtractingScope& operator=(const ExtractingScope&) = delete;

private:
    int64_t saved_;
};

// Sets the racial-sight bit for the length of a scope and puts back its old
// value on every way out.
class RaceHidingScope {
public:
    RaceHidingScope() : saved_(mud_state & MUD_RACE_HIDING) { mud_state |= MUD_RACE_HIDING; }
    ~RaceHidingScope() { mud_state = (mud_state & ~MUD_RACE_HIDING) | saved_; }
    RaceHidingScope(const RaceHidingScope&) = delete;
    RaceHidingScope& operator=(const RaceHidingScope&) = delete;

private:
    int64_t saved_;
};

// Sets the in-script bit for the length of a scope and puts back its old
// value on every way out.
class InScriptScope {
public:
    InScriptScope() : saved_(mud_state & MUD_IN_SCRIPT) { mud_state |= MUD_IN_SCRIPT; }
    ~InScriptScope() { mud_state = (mud_state & ~MUD_IN_SCRIPT) | saved_; }
    InScriptScope(const InScriptScope&) = delete;
    InScriptScope& operator=(const InScriptScope&) = delete;

private:
    int64_t saved_;
};
