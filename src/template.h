// Text forms with named fields: "$A_____" stands for the value of A, fitted to
// the mark's width by visible characters, so that colour codes and language
// markup in values keep the columns straight. A form is compiled once; its
// values are set and its lines printed as often as needed.
#pragma once

#include <cstdint>

#include "std/string.h"
#include "std/vector.h"

struct CHAR_DATA;

// Alignment of a value in its field.
constexpr int TEMPLATE_RIGHT = 0;
constexpr int TEMPLATE_LEFT = 1;
constexpr int TEMPLATE_CENTER = 2;

struct TemplateValue {
    static constexpr uint8_t ALIGNMENT = 0x3;
    static constexpr uint8_t RAW = 0x4; // inserted as it is, never fitted

    uint8_t flags = 0;
    char letter = 0;
    String value;

    int alignment() const { return flags & ALIGNMENT; }
    bool raw() const { return (flags & RAW) != 0; }
};

struct TemplateField {
    char letter = 0;
    uint8_t width = 0;    // the whole mark, "$" and letter included
    uint8_t position = 0; // of the "$" in the line text
};

struct TemplateLine {
    String text; // "$$" already reduced; the field marks stay in it
    Vector<TemplateField> fields; // by position
};

class TextTemplate {
public:
    // An empty form gives no lines; text after the last "\n" is dropped.
    explicit TextTemplate(const char* form);

    int find_variable(char letter) const;

    void set(char letter, int value, int alignment = TEMPLATE_RIGHT);
    void set(char letter, long value, int alignment = TEMPLATE_RIGHT);
    void set(char letter, unsigned value, int alignment = TEMPLATE_RIGHT);
    void set(char letter, unsigned long value, int alignment = TEMPLATE_RIGHT);
    void set(char letter, const char* value, int alignment = TEMPLATE_RIGHT);
    void set(char letter, const String& value, int alignment = TEMPLATE_RIGHT);
    void set_int(char letter, int value, int alignment = TEMPLATE_RIGHT) { set(letter, value, alignment); }
    void set_long(char letter, long value, int alignment = TEMPLATE_RIGHT) { set(letter, value, alignment); }
    void set_string(char letter, const char* value, int alignment = TEMPLATE_RIGHT) { set(letter, value, alignment); }
    void set_aligned_text(char letter, const String& value, int alignment) { set(letter, value, alignment); }
    // A raw text is printed as it is, whatever the field's width.
    void set_text(char letter, const String& text, bool raw = false);

    void set_target(CHAR_DATA* ch) { target = ch; }

    // Line -1 is an empty line. The line goes to output when to_output, else
    // straight to the target.
    void print_line(int line, bool to_output = false, bool no_newline = false);
    void append(const String& text) { output += text; }
    // Pages output to the target, if any; output is emptied either way.
    void flush();

    // The letter's value fitted to its first field in that line.
    String field_text(int line, char letter) const;

    CHAR_DATA* target = nullptr;
    String output;
    Vector<TemplateValue> values;
    Vector<TemplateLine> lines;

private:
    void compile_line(const char* text, unsigned length);
    void store(char letter, const String& value, uint8_t flags);
    void send(const String& text);
};
