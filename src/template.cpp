/*
 * Fills in text forms whose lines hold fields such as "$h___", a letter and the room kept for its
 * value. The constructor compiles the form into plain lines with field positions and makes one
 * value entry per letter, shared by the whole form. Callers set values by letter, then print_line
 * swaps the fields for fitted values and either sends the line to the target at once or gathers it
 * in output. Gathered text reaches the target only through flush.
 */
#include "template.h"

#include <cstring>

#include "character.h"
#include "comm.h"
#include "util.h"

// A line counts only when it ends in '\n', so the last one needs it too. Empty lines are kept and
// take a number, and a null form has no lines.
TextTemplate::TextTemplate(const char* form)
{
    if (!form)
        return;
    for (const char* start = form;;) {
        const char* end = strchr(start, '\n');
        if (!end)
            break;
        compile_line(start, unsigned(end - start));
        start = end + 1;
    }
}

// Carriage returns go first, since print_line adds its own line ending. Positions count in the
// compiled text: "HP $h___ of" gives letter h at position 3, width 5, the "$" and the letter
// included. The mark itself stays in the text, and print_line steps over it.
void TextTemplate::compile_line(const char* source, unsigned length)
{
    String clean;
    clean.reserve(length);
    for (unsigned i = 0; i < length; i++)
        if (source[i] != '\r')
            clean += source[i];
    const char* form = clean.c_str();
    length = clean.length();

    TemplateLine line;
    String& text = line.text;
    text.reserve(length);
    unsigned i = 0;
    while (i < length) {
        char c = form[i];
        // A "$" that ends the line has no letter after it and is plain text.
        if (c != '$' || i + 1 == length) {
            text += c;
            i++;
            continue;
        }
        // "$$" shrinks to one character before later positions are taken: in "$$ $a" the field
        // stands at 2, not 3.
        if (form[i + 1] == '$') {
            text += '$';
            i += 2;
            continue;
        }

        // A field mark: "$", the letter, a run of "_".
        unsigned position = text.length();
        char letter = form[i + 1];
        unsigned width = 2;
        while (i + width < length && form[i + width] == '_')
            width++;
        text += String(form + i, width);
        i += width;
        // Positions and widths are kept in a byte each: a field that does not
        // fit stays as plain text rather than printing at a wrapped place.
        if (position > 255 || width > 255) {
            log_bug("Template line %d: field '%c' at %u, %u wide, does not fit", int(lines.size()), letter,
                    position, width);
            continue;
        }
        line.fields.push_back(TemplateField{letter, uint8_t(width), uint8_t(position)});
        // A letter met again, in this line or another, shares the entry it already has.
        if (find_variable(letter) < 0) {
            TemplateValue value;
            value.letter = letter;
            values.push_back(value);
        }
    }
    lines.push_back(line);
}

namespace {

// A fitted value: the 2-bit alignment, not raw.
uint8_t aligned(int alignment)
{
    // Masking keeps an odd alignment argument from setting the RAW bit, which only set_text may
    // give.
    return uint8_t(alignment & TemplateValue::ALIGNMENT);
}

} // namespace

int TextTemplate::find_variable(char letter) const
{
    for (unsigned i = 0; i < values.size(); i++)
        if (values[i].letter == letter)
            return int(i);
    return -1;
}

void TextTemplate::store(char letter, const String& value, uint8_t flags)
{
    int index = find_variable(letter);
    // A letter the form does not use is passed over silently, so a caller may set more values than
    // a given form shows.
    if (index < 0)
        return;
    TemplateValue& entry = values[unsigned(index)];
    entry.value = value;
    entry.flags = flags;
}

void TextTemplate::set(char letter, int value, int alignment)
{
    store(letter, String::format("%d", value), aligned(alignment));
}

void TextTemplate::set(char letter, long value, int alignment)
{
    store(letter, String::format("%ld", value), aligned(alignment));
}

void TextTemplate::set(char letter, unsigned value, int alignment)
{
    store(letter, String::format("%u", value), aligned(alignment));
}

void TextTemplate::set(char letter, unsigned long value, int alignment)
{
    store(letter, String::format("%lu", value), aligned(alignment));
}

void TextTemplate::set(char letter, const char* value, int alignment)
{
    store(letter, String(value), aligned(alignment));
}

void TextTemplate::set(char letter, const String& value, int alignment)
{
    store(letter, value, aligned(alignment));
}

void TextTemplate::set_text(char letter, const String& text, bool raw)
{
    store(letter, text, raw ? TemplateValue::RAW : 0);
}

// Cuts or pads the value to the width its field has in this line. A raw value is returned whole
// before the width is looked up. The other failures are logged and give an empty string, so the
// field vanishes from the printed line.
String TextTemplate::field_text(int line, char letter) const
{
    int index = find_variable(letter);
    if (index < 0) {
        log_bug("Unknown variable '%c'", letter);
        return String();
    }
    if (line < 0 || unsigned(line) >= lines.size()) {
        log_bug("Bad line num %d", line);
        return String();
    }
    const TemplateValue& entry = values[unsigned(index)];
    if (entry.raw())
        return entry.value;

    int width = -1;
    for (const TemplateField& field : lines[unsigned(line)].fields) {
        if (field.letter == letter) {
            width = field.width;
            break;
        }
    }
    if (width < 0) {
        log_bug("Variable '%c' not found in preload info for the line %d", letter, line);
        return String();
    }

    // Count what the reader will see: colour codes show nothing, "{{", "{S"
    // and "{-" one character, and only the reader's language section counts.
    enum Section { NONE, ENGLISH, RUSSIAN };
    // Without a target the text is measured as for an English reader.
    const Section reader = target && is_russian(target) ? RUSSIAN : ENGLISH;
    Section section = NONE;
    bool code = false;
    int visible = 0;
    const char* text = entry.value.c_str();
    unsigned length = entry.value.length();
    unsigned copied = 0;
    // copied counts bytes taken and visible counts characters shown, so codes use up no width.
    // With width 5, "{Ecat{E{Pкот{P" is copied whole, yet an English reader sees 3 characters and
    // 2 blanks are added. The loop stops as soon as the width is full, leaving out codes that
    // follow.
    while (copied < length && visible < width) {
        char c = text[copied++];
        if (code) {
            code = false;
            // The same code opens and closes a section, so closing is tested first; otherwise the
            // second "{E" would open the section again.
            char closing = section == ENGLISH ? 'E' : section == RUSSIAN ? 'P' : '0';
            if (c == closing)
                section = NONE;
            else if (section != NONE && section != reader)
                continue;
            else if (c == 'E')
                section = ENGLISH;
            else if (c == 'P')
                section = RUSSIAN;
            else if (c == '0')
                section = NONE;
            else if (c == '{' || c == 'S' || c == '-')
                visible++;
        } else if (c == '{') {
            code = true;
        } else if (section == NONE || section == reader) {
            visible++;
        }
    }

    // Markup left open by the cut is closed, or it would spill into the line.
    const char* closer = section == ENGLISH ? "{E" : section == RUSSIAN ? "{P" : "";
    unsigned closer_length = unsigned(strlen(closer));
    int padding = width - visible;
    // An exact fit with nothing cut off and no section open needs no rebuilding.
    if (padding <= 0 && copied == length && closer_length == 0)
        return entry.value;

    unsigned before = 0, after = 0;
    if (padding > 0) {
        switch (entry.alignment()) {
        case TEMPLATE_RIGHT:
            before = unsigned(padding);
            break;
        case TEMPLATE_LEFT:
            after = unsigned(padding);
            break;
        case TEMPLATE_CENTER:
            // An odd blank goes in front: a padding of 5 gives 3 before and 2 after.
            before = unsigned(padding + 1) / 2;
            after = unsigned(padding) / 2;
            break;
        default:
            log_bug("Unknown alignment for variable '%c'", letter);
            return String();
        }
    }

    // Counted in bytes, codes and closer included, so it may exceed the field's width.
    unsigned total = before + copied + closer_length + after;
    String fitted;
    if (total == 0)
        return fitted;
    char* out = fitted.get_buffer(int(total));
    memset(out, ' ', before);
    memcpy(out + before, text, copied);
    memcpy(out + before + copied, closer, closer_length);
    memset(out + before + copied + closer_length, ' ', after);
    // The terminator lies one past total and must be in place before update_length takes the new
    // length.
    out[total] = '\0';
    fitted.update_length();
    return fitted;
}

void TextTemplate::send(const String& text)
{
    if (target)
        write_to_char(text.c_str(), target);
}

// Line -1 stands for a blank line, and no_newline has no effect on it.
void TextTemplate::print_line(int line, bool to_output, bool no_newline)
{
    if (line == -1) {
        if (to_output)
            output += "\r\n";
        else
            send("\r\n");
        return;
    }
    if (line < 0 || unsigned(line) >= lines.size()) {
        log_bug("Bad line num %d", line);
        return;
    }

    const TemplateLine& source = lines[unsigned(line)];
    const char* text = source.text.c_str();
    unsigned length = source.text.length();
    String built;
    built.reserve(length + 2);
    unsigned at = 0;
    // Fields were stored from left to right, so one pass is enough. Positions refer to the source
    // text, not to built, so a raw value of another length shifts nothing: in "HP $h___ of"
    // copying resumes at 3 + 5 = 8 whatever was put in.
    for (const TemplateField& field : source.fields) {
        if (field.position > at)
            built += String(text + at, field.position - at);
        built += field_text(line, field.letter);
        at = field.position + field.width;
    }
    if (at < length)
        built += text + at;
    if (!no_newline)
        built += "\r\n";

    if (to_output)
        output += built;
    else
        send(built);
}

void TextTemplate::flush()
{
    if (target && output.length())
        write_paged_to_char(output.c_str(), target);
    // Cleared even when there was no target, so old lines do not turn up in the next flush.
    output.clear();
}
