#include "support/output_capture.h"

#include "codepage.h"
#include "mem.h"

OutputCapture::~OutputCapture()
{
    for (DESCRIPTOR_DATA* d : attached_) {
        if (d->character && d->character->desc == d)
            d->character->desc = nullptr;
        connection_pool().discard(d);
    }
    connection_pool().collect();
}

DESCRIPTOR_DATA* OutputCapture::attach(CHAR_DATA* ch)
{
    DESCRIPTOR_DATA* d = connection_pool().take(__FILE__, __LINE__);
    d->codepage = &codepage_table[1];
    d->output_size = DESCRIPTOR_DATA::OUTPUT_START_SIZE;
    d->output = alloc_string(unsigned(d->output_size));
    d->had_input = true; // no "\n\r" in front of the first text
    d->character = ch;
    ch->desc = d;
    attached_.push_back(d);
    return d;
}

std::string OutputCapture::text(CHAR_DATA* ch) const
{
    if (!ch || !ch->desc)
        return std::string();
    return std::string(ch->desc->output, size_t(ch->desc->output_length));
}

std::string OutputCapture::take(CHAR_DATA* ch)
{
    std::string taken = text(ch);
    if (ch && ch->desc)
        ch->desc->output_length = 0;
    return taken;
}
