#include "support/output_capture.h"

#include "codepage.h"
#include "comm.h"
#include "mem.h"

namespace {

// Leaves text unchanged but doubles byte 255 (the telnet rule), so that
// text() can give back the exact cp1251 text by undoubling it.
const CodePage capture_codepage = {"capture", convert_unchanged, convert_unchanged, CP_DOUBLE_255};

} // namespace

OutputCapture::~OutputCapture()
{
    for (DESCRIPTOR_DATA* d : listed_) {
        for (DESCRIPTOR_DATA** link = &descriptor_list; *link; link = &(*link)->next) {
            if (*link == d) {
                *link = d->next;
                break;
            }
        }
        d->next = nullptr;
    }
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
    d->codepage = &capture_codepage;
    d->output_size = DESCRIPTOR_DATA::OUTPUT_START_SIZE;
    d->output = alloc_string(unsigned(d->output_size));
    d->had_input = true; // no "\n\r" in front of the first text
    d->character = ch;
    ch->desc = d;
    attached_.push_back(d);
    return d;
}

DESCRIPTOR_DATA* OutputCapture::attach_playing(CHAR_DATA* ch)
{
    DESCRIPTOR_DATA* d = attach(ch);
    d->next = descriptor_list;
    descriptor_list = d;
    listed_.push_back(d);
    return d;
}

std::string OutputCapture::text(CHAR_DATA* ch) const
{
    if (!ch || !ch->desc)
        return std::string();
    std::string text;
    const char* output = ch->desc->output;
    for (int i = 0; i < ch->desc->output_length; i++) {
        text += output[i];
        if (output[i] == '\xff' && i + 1 < ch->desc->output_length && output[i + 1] == '\xff')
            i++;
    }
    return text;
}

std::string OutputCapture::take(CHAR_DATA* ch)
{
    std::string taken = text(ch);
    if (ch && ch->desc)
        ch->desc->output_length = 0;
    return taken;
}
