// The table of every command: names in both languages, handler, who may use
// it and where. The interpreter searches it in row order, so the order of
// the rows decides what a short prefix means.
#pragma once

#include <cstdint>

struct CHAR_DATA;

// A command handler: true asks the interpreter to log the command.
using DO_FUN = bool (*)(CHAR_DATA* ch, char* argument);

constexpr int COMMAND_NAMES = 5;

// Row flags.
constexpr uint32_t CMD_PLAYER = 0x1;
constexpr uint32_t CMD_PET_ORDER = 0x2;
constexpr uint32_t CMD_MOBILE = 0x4;
constexpr uint32_t CMD_CHARM_ORDER = 0x8;
constexpr uint32_t CMD_CHARMED_PLAYER = 0x10;
constexpr uint32_t CMD_NO_SCRIPT_EVENT = 0x20;
constexpr uint32_t CMD_NOT_IN_FORM = 0x40;
constexpr uint32_t CMD_FULL_NAME = 0x80;
constexpr uint32_t CMD_DISABLED = 0x100;
constexpr uint32_t CMD_KEEPS_COVER = 0x200;
constexpr uint32_t CMD_ADRENALINE = 0x400;
constexpr uint32_t CMD_CHARM_CHECK = 0x800;
constexpr uint32_t CMD_UNLISTED = 0x1000;
constexpr uint32_t CMD_FROZEN_OK = 0x2000;
constexpr uint32_t CMD_NOT_IN_PRISON = 0x4000;
constexpr uint32_t CMD_NO_SCRIPT = 0x8000;
constexpr uint32_t CMD_ATTACK = 0x10000;
constexpr uint32_t CMD_TRUE_FORM = 0x20000;
constexpr uint32_t CMD_NO_ARGUMENT = 0x40000;
constexpr uint32_t CMD_AFK_OK = 0x80000;
constexpr uint32_t CMD_NOT_MOUNTED = 0x100000;
constexpr uint32_t CMD_BREAKS_HOLD = 0x200000;
constexpr uint32_t CMD_NOT_HELD_DOWN = 0x400000;
constexpr uint32_t CMD_SECRET_ARGUMENT = 0x800000;
constexpr uint32_t CMD_ALWAYS_LOG = 0x1000000;
constexpr uint32_t CMD_SPEECH = 0x2000000;
constexpr uint32_t CMD_OUTSIDE_REALITY = 0x4000000;
constexpr uint32_t CMD_NOT_IN_SHELL = 0x10000000;
// Every bit a row may carry.
constexpr uint32_t CMD_DEFINED_FLAGS = 0x17FFFFFF;

struct COMMAND_DATA {
    char shortcut;                        // 0: none
    const char* name[COMMAND_NAMES];      // English; the first is canonical
    const char* rname[COMMAND_NAMES];     // Russian
    DO_FUN do_fun;                        // null for a row that only groups sub-commands
    int32_t level;
    uint32_t flags;                       // only CMD_DISABLED changes at run time
    int32_t position;                     // the lowest position it may be used in
    const char* help;
    COMMAND_DATA* subcommands;            // a table of the same form, or null
};

// Ends at the row whose first English name is null; so does every
// sub-command table.
extern COMMAND_DATA cmd_table[];
