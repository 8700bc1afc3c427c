#include "keywords.h"

#include <cstring>

#include "character.h"
#include "fight.h"
#include "mem.h"
#include "util.h"

namespace {

// The keys whose characters differ between the Russian (ЙЦУКЕН) and the US
// English (QWERTY) layouts, key by key in the same order: the tilde key and
// the three letter rows, unshifted then shifted, then the shifted 2, 3, 4, 6
// and 7 and the shifted backslash. Each character occurs once in each string.
const char russian_keys[] =
    "ё" "йцукенгшщзхъ" "фывапролджэ" "ячсмитьбю."
    "Ё" "ЙЦУКЕНГШЩЗХЪ" "ФЫВАПРОЛДЖЭ" "ЯЧСМИТЬБЮ,"
    "\"№;:?" "/";
const char english_keys[] =
    "`" "qwertyuiop[]" "asdfghjkl;'" "zxcvbnm,./"
    "~" "QWERTYUIOP{}" "ASDFGHJKL:\"" "ZXCVBNM<>?"
    "@#$^&" "|";
static_assert(sizeof(russian_keys) == sizeof(english_keys), "the key strings must run in parallel");

enum Layout { ENGLISH_INPUT, RUSSIAN_INPUT, ENGLISH_ONLY, RUSSIAN_ONLY, LAYOUT_COUNT };

bool is_latin_letter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_cyrillic_letter(unsigned char c)
{
    return c >= 0xC0 || c == 0xA8 || c == 0xB8; // А..я, Ё, ё
}

struct CorrectionTables {
    unsigned char map[LAYOUT_COUNT][256];

    CorrectionTables()
    {
        for (auto& table : map)
            for (int c = 0; c < 256; ++c)
                table[c] = static_cast<unsigned char>(c);
        // In the one-language tables a letter of the other language becomes
        // "#", which no keyword contains.
        for (int c = 0; c < 256; ++c) {
            if (is_cyrillic_letter(c))
                map[ENGLISH_ONLY][c] = '#';
            if (is_latin_letter(c))
                map[RUSSIAN_ONLY][c] = '#';
        }
        for (size_t i = 0; i + 1 < sizeof(russian_keys); ++i) {
            const auto russian = static_cast<unsigned char>(russian_keys[i]);
            const auto english = static_cast<unsigned char>(english_keys[i]);
            map[ENGLISH_INPUT][russian] = english;
            // Upper-case Latin letters stay, so a Russian-input player can
            // still type an English word by starting it with a capital.
            if (!(english >= 'A' && english <= 'Z'))
                map[RUSSIAN_INPUT][english] = russian;
            // The punctuation of the Russian layout is read as English in
            // every mode but Russian input.
            if (russian < 0x80) {
                map[ENGLISH_ONLY][russian] = english;
                map[RUSSIAN_ONLY][russian] = english;
            }
        }
    }
};

const unsigned char* correction_table(uint64_t settings)
{
    static const CorrectionTables tables;
    const bool russian = settings & CONFIG_RUSCMD;
    if (settings & CONFIG_ONELANG)
        return tables.map[russian ? RUSSIAN_ONLY : ENGLISH_ONLY];
    return tables.map[russian ? RUSSIAN_INPUT : ENGLISH_INPUT];
}

CHAR_DATA* controlling_player(CHAR_DATA* ch)
{
    if (!ch)
        return nullptr;
    if (CHAR_DATA* responsible = responsible_char(ch))
        ch = responsible;
    if (ch->is_npc())
        ch = ch->master;
    if (!ch || ch->is_npc() || !ch->pcdata)
        return nullptr;
    return ch;
}

constexpr size_t WORD_SIZE = 1024;

// The typed word as it is compared: cut to the buffer, corrected for the
// layout, lower case.
void prepare_word(CHAR_DATA* ch, const char* input, char (&word)[WORD_SIZE])
{
    size_t length = strnlen(input, WORD_SIZE - 1);
    memcpy(word, input, length);
    word[length] = '\0';
    correct_layout(ch, word);
    lower_string(word);
}

} // namespace

uint64_t layout_settings(CHAR_DATA* ch)
{
    CHAR_DATA* player = controlling_player(ch);
    return player ? player->pcdata->config : 0;
}

void correct_layout(CHAR_DATA* ch_or_null, char* text)
{
    if (!text || !*text)
        return;
    const uint64_t settings = layout_settings(ch_or_null);
    if (!(settings & (CONFIG_TRANSLITCMD | CONFIG_ONELANG)))
        return;
    const unsigned char* table = correction_table(settings);
    // Decided by the first character, so that a word typed in the right
    // layout but holding a stray key stays as typed.
    if (table[static_cast<unsigned char>(*text)] == static_cast<unsigned char>(*text))
        return;
    for (char* p = text; *p; ++p)
        *p = static_cast<char>(table[static_cast<unsigned char>(*p)]);
}

bool keyword_matches(CHAR_DATA* ch_or_null, const char* input, const char* alternatives)
{
    if (!input || !*input || !alternatives)
        return false;
    char word[WORD_SIZE];
    prepare_word(ch_or_null, input, word);
    for (const char* p = alternatives;;) {
        const bool whole_only = *p == '-';
        if (whole_only)
            ++p;
        size_t i = 0;
        while (word[i] && p[i] && p[i] != '|' && word[i] == p[i])
            ++i;
        const bool alternative_ended = !p[i] || p[i] == '|';
        if (!word[i] && (alternative_ended || !whole_only))
            return true;
        const char* bar = strchr(p + i, '|');
        if (!bar)
            return false;
        p = bar + 1;
    }
}

const char* word_after_dash(const char* word)
{
    return word[0] == '-' ? word + 1 : word;
}

bool pair_name_matches(const NAME_PAIR* pair, CHAR_DATA* ch_or_null, const char* word)
{
    last_match_exact = false;
    if (!pair)
        return false;
    char typed[WORD_SIZE];
    prepare_word(ch_or_null, word ? word : "", typed);
    const size_t length = strlen(typed);
    auto starts = [&](const char* name) {
        if (!name || strncmp(typed, name, length) != 0)
            return false;
        last_match_exact = name[length] == '\0';
        return true;
    };
    return starts(pair->english ? pair->english : "") || starts(pair->russian);
}

const char* bilingual_name(const NAME_PAIR* pair, CHAR_DATA* ch)
{
    if (!pair)
        return "";
    if (ch && pair->russian && *pair->russian && is_russian(ch))
        return pair->russian;
    return pair->english ? pair->english : "";
}
