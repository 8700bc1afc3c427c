// Feeds arbitrary client bytes through a connection: the input path (code
// pages, walks, repeats, the stop word, long lines), the line editor, and
// the output path with the typed text as markup.
#include "codepage.h"
#include "comm.h"
#include "editor.h"
#include "mem.h"
#include "nanny.h"
#include "std/string.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t page = data[0] % CODEPAGE_COUNT;
    const uint8_t mode = data[1];
    const size_t split = 2 + data[2] % (size - 2);
    std::string input(reinterpret_cast<const char*>(data) + 2, split - 2);
    std::string walk(reinterpret_cast<const char*>(data) + split, size - split);

    PC_DATA pc; // outlives ch, which looks at it when it goes
    CHAR_DATA ch;
    ch.act = (mode & 1) ? PLR_COLOUR : 0;
    ch.pcdata = &pc;
    ch.level = (mode & 2) ? 102 : 10;
    ch.position = (mode & 4) ? POS_STANDING : POS_RESTING;
    DESCRIPTOR_DATA* d = connection_pool().take(__FILE__, __LINE__);
    d->codepage = &codepage_table[page];
    d->output_size = DESCRIPTOR_DATA::OUTPUT_START_SIZE;
    d->output = alloc_string(unsigned(d->output_size));
    d->character = &ch;
    ch.desc = d;
    if (mode & 8)
        d->nanny = new NannyObj(d);
    String edited;
    if (mode & 16)
        start_text_editor(&ch, &edited);
    if (mode & 32)
        begin_repeat_collapse();
    walk.resize(strnlen(walk.c_str(), walk.size()));
    if (!walk.empty()) {
        d->walk_text = dup_string(walk.c_str());
        d->walk_point = d->walk_text;
    }

    size_t fed = 0;
    for (int pass = 0; pass < 64; pass++) {
        // The client's bytes arrive in pieces of up to 700 bytes.
        if (fed < input.size()) {
            size_t room = sizeof d->injected_input - 1 - strlen(d->injected_input);
            size_t n = std::min({input.size() - fed, room, size_t(700)});
            strncat(d->injected_input, input.data() + fed, n);
            fed += n;
        }
        if (!Read_from_descriptor(d, false))
            break;
        check(strlen(d->input) <= size_t(DESCRIPTOR_DATA::INPUT_USED));
        read_from_buffer(d);
        check(strlen(d->command) < size_t(DESCRIPTOR_DATA::COMMAND_SIZE));
        if (d->command[0]) {
            if (d->editor_text)
                editor_input(&ch, d->command);
            else
                write_to_char(d->command, &ch);
            d->command[0] = '\0';
        }
        check(d->output_length >= 0 && d->output_length < d->output_size);
        process_output(d, true);
    }

    if (mode & 32)
        end_repeat_collapse();
    ch.desc = nullptr;
    connection_pool().discard(d);
    FF_ALLOCATOR::instance().garbage_collector();
    return 0;
}
