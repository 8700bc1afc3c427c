// The automatic censor: forbidden words that mortals' speech is checked
// against, and the record of the punishments it gave. Both live in
// censor.xml in the data folder.
#pragma once

#include <cstdint>

#include "std/string.h"
#include "std/vector.h"

struct CHAR_DATA;

// A kind that refuses the text without punishing the speaker.
constexpr int CENSOR_NO_PENALTY = -1;

// One punishment the censor gave.
struct CensorRule {
    String name;   // the punished, in the accusative
    String phrase; // the refused text
    String type;   // the penalty kind's name
    int64_t time_set = 0;
    int duration = 0; // whole days
};

class Censor {
public:
    // Reads censor.xml; a missing or unreadable file changes nothing.
    void load();
    // Writes censor.xml: the bytes written, or -1.
    int save();

    // True when the text holds a forbidden word and is refused; the
    // speaker is punished with the penalty kind unless the kind is
    // CENSOR_NO_PENALTY. Immortals are never refused.
    bool check_text(CHAR_DATA* ch, const char* text, int kind);
    bool impose(CHAR_DATA* ch, const char* text, int kind);
    // Forgets the punishments whose time has passed.
    void expire_rules();

    // Words are kept lower case, in byte order.
    int find_word(const char* word) const;
    int insert_word(const char* word);
    void add_word(CHAR_DATA* ch, const char* word);
    void remove_word(CHAR_DATA* ch, const char* word);
    void list_words(CHAR_DATA* ch) const;
    void list_rules(CHAR_DATA* ch) const;

    const Vector<String>& words() const { return words_; }
    const Vector<CensorRule>& rules() const { return rules_; }
    // Empties both lists, as before the first load.
    void clear();

private:
    Vector<String> words_;
    Vector<CensorRule> rules_;
};

Censor& get_censor();
