// A set of skill numbers kept by a race or a mobile prototype, with its
// text form in area and race files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "std/vector.h"

class SKILL_LIST {
public:
    // Parses the text form: words (quotes honoured, '_' for a blank), a
    // bare or "+" word adds, a "-" word inverts the switch; "0" alone does
    // nothing. Unknown names are warned and skipped.
    void add(bool adding, const char* text, bool unique);
    // Adds or removes one skill number (1..417; others are ignored).
    void op_sn(bool adding, int sn, bool unique);
    // Adds or removes the spell of each old affect bit set: the high word's
    // bit 0 is the 33rd bit (a low word may carry all 64).
    void op_bits(bool adding, int64_t low_bits, int64_t high_bits, bool unique);
    // Position of the first element equal to sn, or -1.
    int find(int sn) const;
    // The text form, as a difference from base when given; "0" when empty.
    // A name with a blank is quoted together with its "-". The text ends
    // before the first name that does not fit (logged).
    void to_text(bool russian, char* out, size_t size, const SKILL_LIST* base) const;

    int size() const { return skills.size(); }
    int operator[](int i) const { return skills[i]; }
    void clear() { skills.clear(); }

    Vector<int> skills;
};

// One unit of the text form written at `at` in the buffer of `size` bytes
// that begins at `start`: a blank unless at the start, the prefix (none when
// '\0') and the name, quoted together with the prefix when the name holds a
// blank, so that the reader takes "'-acid blast'" as one word. Gives the new
// write position; a number outside the listed range writes nothing. When the
// unit does not fit, nothing is written, the text stays ended at `at`, the
// log says so and the answer is null.
char* append_skill_name(bool russian, char* start, char* at, size_t size, int sn, char prefix);
