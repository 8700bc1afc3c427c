/*
 * Gives characters a connection that has an output buffer but no socket, so text written to them
 * piles up until a test reads it. The plain attachment builds the connection and remembers it; the
 * playing one also links it into the global descriptor_list. Reading goes through ch->desc, so it
 * sees whichever connection the character holds at that moment. The destructor unlinks first and
 * then gives the connections back to the pool, and the wiznet listener builds a character on top
 * of all this.
 */
#include "support/output_capture.h"

#include "codepage.h"
#include "comm.h"
#include "mem.h"
#include "util.h"
#include "wiznet.h"

namespace {

// Leaves text unchanged but doubles byte 255 (the telnet rule), so that
// text() can give back the exact cp1251 text by undoubling it.
const CodePage capture_codepage = {"capture", convert_unchanged, convert_unchanged, CP_DOUBLE_255};

} // namespace

OutputCapture::~OutputCapture()
{
    for (DESCRIPTOR_DATA* d : listed_) {
        // The walk keeps the address of the link itself, so the head of the list and an inner node
        // are removed by the same assignment.
        for (DESCRIPTOR_DATA** link = &descriptor_list; *link; link = &(*link)->next) {
            if (*link == d) {
                *link = d->next;
                break;
            }
        }
        d->next = nullptr;
    }
    for (DESCRIPTOR_DATA* d : attached_) {
        // Reads d->character, so an attached character must outlive the capture unless that
        // pointer was cleared. A desc that points to another connection by now is left alone.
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
        // Undoes the doubling of capture_codepage: the bytes 41 FF FF 42 come back as 41 FF 42.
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

WiznetListener::WiznetListener(int64_t channels, int trust, ROOM_INDEX_DATA* room)
    : pc_(NEW_RECORD PC_DATA), ch_(NEW_RECORD CHAR_DATA), ch(ch_.get())
{
    if (!room) {
        own_room_.reset(NEW_RECORD ROOM_INDEX_DATA);
        room = own_room_.get();
    }
    ch->act = 0;
    ch->pcdata = pc_.get();
    pc_->config = CONFIG_RUSCMD; // reads Russian
    ch->level = ch->trust = trust;
    replace_string(ch->name, "Listener");
    replace_string(ch->short_descr, "Слушател|ь|я|ю|я|ем|е");
    ch->in_room = room;
    pc_->wiznet = uint64_t(channels | WIZ_ON);
    capture_.attach_playing(ch);
}

WiznetListener::~WiznetListener() = default;
