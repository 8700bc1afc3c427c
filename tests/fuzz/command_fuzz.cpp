// Feeds arbitrary typed lines to the command path: the prefix, alias
// expansion and the alias commands, the interpreter's lookup, checks and
// logging, for a mortal and an immortal with and without shortcuts. Runs
// in its own scratch directory, as the interpreter writes files beside it;
// the artifact prefix must therefore be an absolute path.
#include "comm.h"
#include "fuzz_support.h"
#include "interp.h"
#include "mem.h"
#include "mudstate.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    enter_scratch_directory(argc, argv, "zur-command-fuzz", {"/log", "/log/player", "/data"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    input.resize(strnlen(input.c_str(), input.size()));

    PC_DATA pc; // outlives ch, which looks at it when it goes
    CHAR_DATA ch;
    ch.act = 0;
    ch.pcdata = &pc;
    ch.name = dup_string("Fuzzer");
    ch.level = (mode & 1) ? 110 : 10;
    ch.position = (mode & 2) ? POS_STANDING : POS_RESTING;
    pc.config = (mode & 4) ? CONFIG_SHORTCUT : 0;
    if (mode & 8)
        ch.prefix = dup_string("say");
    if (mode & 16) {
        pc.alias[0] = dup_string("k");
        pc.alias_sub[0] = dup_string("kill 'big orc'");
    }
    mud_state = (mode & 32) ? (mud_state | MUD_LOG_ALL) : (mud_state & ~MUD_LOG_ALL);

    DESCRIPTOR_DATA* d = connection_pool().take(__FILE__, __LINE__);
    d->output_size = DESCRIPTOR_DATA::OUTPUT_START_SIZE;
    d->output = alloc_string(unsigned(d->output_size));
    d->character = &ch;
    ch.desc = d;

    size_t start = 0;
    for (int lines = 0; start <= input.size() && lines < 16; ++lines) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        std::string line = input.substr(start, std::min(end - start, size_t(DESCRIPTOR_DATA::COMMAND_SIZE - 1)));
        char buffer[DESCRIPTOR_DATA::COMMAND_SIZE];
        memcpy(buffer, line.c_str(), line.size() + 1);
        substitute_alias(d, buffer);
        check(crash_command_line[0] == '\0' || strncmp(crash_command_line, "LastCommand: ", 13) == 0);
        for (int i = 0; i < MAX_ALIAS; ++i)
            check(strlen(pc.alias_sub[i]) < DESCRIPTOR_DATA::COMMAND_SIZE);
        // quit closes the connection: it is back in the pool, emptied.
        if (!d->output) {
            d = nullptr;
            break;
        }
        d->output_length = 0;
        d->output[0] = '\0';
        start = end + 1;
    }

    ch.desc = nullptr;
    if (d)
        connection_pool().discard(d);
    FF_ALLOCATOR::instance().garbage_collector();
    return 0;
}
