/*
 * Renders names, money and places as message text, in the grammatical case and language the reader
 * needs. The routines build their result in a caller's buffer of GRAM_TEXT_SIZE bytes, mostly
 * through the bounded helpers below, and return it so that calls can nest inside one another.
 * Option texts are first measured by name_options_length, then split into mark, option letter and
 * case letter; case_number and case_letter_of turn that letter into a pronoun column or a
 * declension. What remains is a choice between a pronoun, a shape-shifted form, a Russian name to
 * decline and a name copied as it is. Only constant tables are shared, so calls do not depend on
 * one another.
 */
#include "names.h"

#include "character.h"
#include "mem.h"
#include "service_standins.h"
#include "stats.h"
#include "util.h"
#include "visibility.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>

// Each form is a stem followed by six endings in case order, parted by bars. An empty ending
// leaves the bare stem, as in the accusative of the third coin form.
const PluralWords gold_words = {"золот|ая|ой|ой|ую|ой|ой", "золот|ые|ых|ым|ые|ыми|ых", "золот|ых|ых|ым|ых|ыми|ых"};
const PluralWords silver_words = {"серебрян|ая|ой|ой|ую|ой|ой", "серебрян|ые|ых|ым|ые|ыми|ых",
                                  "серебрян|ых|ых|ым|ых|ыми|ых"};
const PluralWords coin_words = {"монет|а|ы|е|у|ой|е", "монет|ы||ам|ы|ами|ах", "монет|||ам||ами|ах"};
const PluralWords piece_words = {"штук|а|и|е|у|ой|е", "штук|и||ам|и|ами|ах", "штук|||ам||ами|ах"};

namespace {

// Rows follow PronounTable and columns are the case number minus one, so a new row needs its enum
// value and a wider range check in pronoun().
const char* const pronoun_tables[7][6] = {
    {"кто-то", "кого-то", "кому-то", "кого-то", "кем-то", "ком-то"},
    {"{DБессмертный{x", "{DБессмертного{x", "{DБессмертному{x", "{DБессмертного{x", "{DБессмертным{x",
     "{DБессмертном{x"},
    {"что-то", "чего-то", "чему-то", "что-то", "чем-то", "чем-то"},
    {"ты", "тебя", "тебе", "тебя", "тобой", "тебе"},
    {"ты", "себя", "себе", "себя", "собой", "себе"},
    {"Ты", "Тебя", "Тебе", "Тебя", "Тобой", "Тебе"},
    {"Ты", "Себя", "Себе", "Себя", "Собой", "Себе"},
};

const char* const door_words[6] = {"дверь", "двери", "двери", "дверь", "дверью", "двери"};

// The attribute makes the compiler check arguments against the format; it sits on a separate
// declaration because GCC does not accept it in this position on a definition.
char* format_into(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Longer text is cut to fit. No argument may point into out, since vsnprintf is undefined for
// overlapping buffers; callers therefore decline into a buffer of their own first.
char* format_into(char* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(out, GRAM_TEXT_SIZE, format, args);
    va_end(args);
    return out;
}

// Null copies as an empty text, and memmove allows text to lie inside out itself.
char* copy_into(char* out, const char* text)
{
    const size_t n = strnlen(text ? text : "", GRAM_TEXT_SIZE - 1);
    memmove(out, text ? text : "", n);
    out[n] = '\0';
    return out;
}

// Appends within the GRAM_TEXT_SIZE bound; returns the new end.
char* append(char* out, char* end, const char* text)
{
    // The last byte is kept for the terminator. Once end reaches it, further appends add nothing,
    // so callers can chain calls without checking for a full buffer.
    char* const last = out + GRAM_TEXT_SIZE - 1;
    while (*text && end < last)
        *end++ = *text++;
    *end = '\0';
    return end;
}

// A null viewer is the world at large, which reads Russian.
bool reads_russian(CHAR_DATA* viewer)
{
    return !viewer || is_russian(viewer);
}

bool in_other_form(const CHAR_DATA* ch)
{
    return ch->is_pc() && ch->form;
}

// The threshold differs in form from the one in seen_name_for, which compares with LEVEL_IMMORTAL;
// a change here does not reach that method.
bool unseen_immortal(const CHAR_DATA* ch)
{
    return ch->pcdata && ch->pcdata->invis_level > LEVEL_HERO;
}

const char* player_colour(CHAR_DATA* ch)
{
    return trust_level(ch) >= LEVEL_IMMORTAL ? "{D" : "{W";
}

bool is_option_mark(char c)
{
    return c == '-' || c == '<' || c == '>';
}

bool is_consonant(char lower)
{
    // The first test is needed because strchr also finds the terminator, which would make a zero
    // byte a consonant. The search goes byte by byte and so relies on one byte per letter.
    return lower && strchr("бвгджзйклмнпрстфхцчшщ", lower);
}

// Bright colour codes become their dim forms: "{R" to "{r" and so on.
void dim_colours(char* text)
{
    for (char* p = text; *p; ++p) {
        // A brace that ends the text has no code letter after it and is left alone.
        if (*p != '{' || !p[1])
            continue;
        // Stepping onto the code letter consumes the pair, so in "{{R" the second brace does not
        // start a new code and the R stays upper case.
        ++p;
        if (strchr("RGBMYCW", *p))
            *p = lower_char(*p);
    }
}

} // namespace

const char* pronoun(int table, int case_number)
{
    // An unknown table reads as "someone", so the lookup below stays inside the array.
    if (table < 0 || table > 6)
        table = PRONOUN_SOMEONE;
    if (case_number < 1 || case_number > 6)
        case_number = 1;
    return pronoun_tables[table][case_number - 1];
}

char* plural_word(char* out, const PluralWords& table, char case_letter, int n)
{
    const char* form = plural_form(n, table.one, table.few, table.many);
    // Without a case letter the stored form is copied with its bars and endings, not as a readable
    // word.
    return case_letter ? gram_string(out, form, case_letter) : copy_into(out, form);
}

// The adjectives follow their own numbers, while the noun comes once at the end: 2 gold and 5
// silver give "2 золотые и 5 серебряных монет".
char* money_text(char* out, char case_letter, int gold, int silver)
{
    const char c = case_letter_of(case_number(case_letter));
    // Rounds up to whole gold coins: silver -150 gives (150 + 99) / 100 = 2, so 5 gold become 3
    // and silver becomes 50. The wider type keeps the negation from overflowing at the smallest
    // int.
    if (silver < 0) {
        // Borrow whole gold coins, a hundred silver each.
        const int hundreds = int((-(long long)silver + 99) / 100);
        gold -= hundreds;
        silver += hundreds * 100;
    }
    char word[GRAM_TEXT_SIZE];
    char number[32];
    char* end = out;
    *out = '\0';
    if (gold > 0) {
        snprintf(number, sizeof number, "%d ", gold);
        end = append(out, end, number);
        end = append(out, end, plural_word(word, gold_words, c, gold));
        if (silver > 0) {
            snprintf(number, sizeof number, " и %d ", silver);
            end = append(out, end, number);
            end = append(out, end, plural_word(word, silver_words, c, silver));
        }
    } else if (silver > 0) {
        snprintf(number, sizeof number, "%d ", silver);
        end = append(out, end, number);
        end = append(out, end, plural_word(word, silver_words, c, silver));
    } else {
        end = append(out, end, "0");
    }
    end = append(out, end, " ");
    // The noun agrees with the number printed last, which is silver whenever some is shown: 1 gold
    // and 5 silver end in "монет", not "монета".
    append(out, end, plural_word(word, coin_words, c, silver > 0 ? silver : gold));
    return out;
}

bool is_cyrillic_letter(unsigned char c)
{
    // The parameter is unsigned because, where plain char is signed, these bytes would be negative
    // and fail the comparison.
    return c >= 0xC0;
}

// Looks back from the name for a one-letter preposition and a space, then at the first three
// letters of the name, and inserts the vowel in place. Every case that does not fit returns 0 with
// the text untouched.
int fix_preposition(char* text_start, char* insert_pos)
{
    if (!text_start || !insert_pos || insert_pos <= text_start)
        return 0;
    const char* blank = skip_codes_back(text_start, insert_pos);
    if (blank - text_start < 2 || blank[-1] != ' ')
        return 0;
    // Rebuilds a writable pointer from the const one; it addresses the byte just before the space,
    // which the check above proved to exist.
    char* preposition = text_start + (blank - 2 - text_start);
    const char letter = lower_char(*preposition);
    if (!letter || !strchr("вкс", letter))
        return 0;
    // A Cyrillic letter in front means this is the end of a longer word, such as the last letter
    // of "рис", and not a preposition.
    if (preposition > text_start && is_cyrillic_letter((unsigned char)preposition[-1]))
        return 0;

    // Names with fewer than three characters besides codes are left unchanged.
    char first[3];
    const char* p = insert_pos;
    for (char& c : first) {
        p = skip_codes_forward(p);
        if (!*p)
            return 0;
        c = lower_char(*p++);
    }
    // The vowel is added when the name opens with one of these letters and a second consonant: "с
    // зверем" becomes "со зверем", while "с рукой" stays because "у" is a vowel.
    const char* own_letters = letter == 'с' ? "жшщзср" : "вфр";
    bool add = strchr(own_letters, first[0]) && is_consonant(first[1]);
    // "щ" is a double sound on its own: "со щитом", "со щукой".
    add = add || (letter == 'с' && first[0] == 'щ');
    add = add || (letter == 'в' && !strncmp(first, "что", 3));
    // For "в" and "к" the consonant rule already covers this opening; it is "с" that needs the
    // line, as in "со всеми".
    add = add || !strncmp(first, "все", 3);
    if (!add)
        return 0;

    const size_t length = strlen(text_start);
    // A full buffer keeps the shorter preposition, so no text is cut off at the end.
    if (length + 1 > size_t(GRAM_TEXT_SIZE - 1))
        return 0;
    char* const tail = preposition + 1;
    // The extra one moves the terminator along with the tail.
    memmove(tail + 1, tail, length - size_t(tail - text_start) + 1);
    *tail = "о"[0];
    // The insertion lies before insert_pos, so a caller's pointers past the preposition must move
    // on by one.
    return 1;
}

const char* sex_choice(CHAR_DATA* ch, const char* neuter, const char* male, const char* female)
{
    // A null character reads as neuter.
    const int sex = ch ? ch->sex : SEX_NEUTRAL;
    return sex == SEX_MALE ? male : sex == SEX_FEMALE ? female : neuter;
}

const char* mob_index_sex_choice(MOB_INDEX_DATA* proto, const char* neuter, const char* male, const char* female)
{
    const int sex = proto ? proto->sex : SEX_NEUTRAL;
    return sex == SEX_MALE ? male : sex == SEX_FEMALE ? female : neuter;
}

const char* obj_gender_choice(OBJ_INDEX_DATA* proto, const char* neuter, const char* male, const char* female,
                              const char* plural)
{
    switch (proto ? proto->gender : SEX_NEUTRAL) {
    case SEX_MALE:
        return male;
    case SEX_FEMALE:
        return female;
    case SEX_PLURAL:
        return plural;
    default:
        return neuter;
    }
}

int name_options_length(const char* options)
{
    if (!options || !*options)
        return 0;
    if (!is_option_mark(options[0]))
        return 1;
    // A mark cut off by the end of the text counts only what is there, so "-" gives 1 and "-t"
    // gives 2, and callers never step past the terminator.
    return !options[1] ? 1 : !options[2] ? 2 : 3;
}

// Splits the options, lets the mark suppress the text for some viewers, then tries a pronoun and
// only after that writes the name.
int act_name(char* out, CHAR_DATA* viewer, CHAR_DATA* ch, const char* options, bool seen, bool actor_is_victim,
             bool true_name)
{
    *out = '\0';
    // Taken before any exit, so the caller skips the options even when nothing is written or ch is
    // null.
    const int used = name_options_length(options);
    char mark = 0;
    char option = 0;
    char case_letter = 0;
    // For "-rp" the mark is "-", the option "r" and the case letter "p"; without a mark the single
    // character is the case letter.
    if (used && is_option_mark(options[0])) {
        mark = options[0];
        option = used > 1 ? options[1] : 0;
        case_letter = used > 2 ? options[2] : 0;
    } else if (used) {
        case_letter = options[0];
    }
    if (!ch) {
        log_bug("act_parse_mob: ch is NULL");
        copy_into(out, "???");
        return used;
    }
    const bool to_self = viewer == ch;
    // "<" writes only for the character itself and ">" only for other viewers; the rest get the
    // empty text set at the start.
    if ((mark == '<' && !to_self) || (mark == '>' && to_self))
        return used;
    const int number = case_number(case_letter);
    const char letter = case_letter_of(number);

    // Stays negative as long as no pronoun has been chosen.
    int table = -1;
    switch (option) {
    case 0:
    case 'd':
    case 'r':
        break;
    case 't':
    case 'T':
        if (to_self)
            table = option == 't' ? PRONOUN_YOU : PRONOUN_YOU_CAP;
        break;
    case 's':
    case 'S':
        if (to_self)
            table = option == 's' ? PRONOUN_SELF : PRONOUN_SELF_CAP;
        break;
    case 'c':
    case 'C':
        // Tested before the viewer, so onlookers also read the reflexive form when the actor acts
        // on itself.
        if (actor_is_victim)
            table = option == 'c' ? PRONOUN_SELF : PRONOUN_SELF_CAP;
        else if (to_self)
            table = option == 'c' ? PRONOUN_YOU : PRONOUN_YOU_CAP;
        break;
    default:
        log_bug("act_output: unknown $C-ox option: %c (%d).", option, option);
        table = PRONOUN_YOU;
        break;
    }
    // Comes after the options, so a character addressed as "ты" keeps that pronoun even when seen
    // is false.
    if (table < 0 && !seen)
        table = unseen_immortal(ch) ? PRONOUN_IMMORTAL : PRONOUN_SOMEONE;
    if (table >= 0) {
        copy_into(out, pronoun(table, number));
        return used;
    }

    char* end = out;
    if (option == 'r') {
        const char* race = race_noun(ch, letter);
        if (race && *race) {
            end = append(out, end, "{c");
            end = append(out, end, race);
            end = append(out, end, " ");
        }
    }
    // The name has a buffer of its own so that dimming cannot touch what is already in out.
    char name[GRAM_TEXT_SIZE];
    ch->colored_name_for(name, viewer, letter, true_name);
    if (option == 'd')
        dim_colours(name);
    append(out, end, name);
    return used;
}

char* door_name_in_case(char* out, EXIT_DATA* exit, char case_letter)
{
    // The number indexes door_words without a check, so this relies on case_number staying within
    // 1 to 6.
    const int number = case_number(case_letter);
    const char* keywords = exit && exit->keyword ? exit->keyword : "";
    while (is_blank(*keywords))
        ++keywords;
    if (!*keywords)
        return copy_into(out, door_words[number - 1]);
    char word[GRAM_TEXT_SIZE];
    size_t length = 0;
    // Only the first keyword is used; the limit leaves room for the terminator.
    while (keywords[length] && !is_blank(keywords[length]) && length < sizeof word - 1)
        ++length;
    memcpy(word, keywords, length);
    word[length] = '\0';
    return gram_string(out, word, case_letter_of(number));
}

// Unlike in act_name, the three marks mean the same here: none of them hides the text from a
// viewer.
char* object_name_for(char* out, OBJ_DATA* obj, const char* options, bool seen)
{
    const int used = name_options_length(options);
    char option = 0;
    char case_letter = 0;
    if (used && is_option_mark(options[0])) {
        option = used > 1 ? options[1] : 0;
        case_letter = used > 2 ? options[2] : 0;
    } else if (used) {
        case_letter = options[0];
    }
    const int number = case_number(case_letter);
    // An unknown option is only logged; the name is still written, without a heap suffix.
    if (option && option != 'h')
        log_bug("act_output: unknown $O-ox option: %c (%d).", option, option);
    if (!obj) {
        log_bug("act_parse_mob: ch is NULL"); // the one text for any missing name
        return copy_into(out, "???");
    }
    if (!seen)
        return copy_into(out, pronoun(PRONOUN_SOMETHING, number));
    gram_string(out, obj->short_descr, case_letter_of(number));
    if (option != 'h' || !(obj->extra_flags & ITEM_HEAP))
        return out;

    char suffix[GRAM_TEXT_SIZE];
    if (obj->extra_flags & ITEM_COUNTHEAP) {
        // A missing prototype or a weight that is not positive counts as 1, which keeps the
        // division below from dividing by zero.
        const int unit = obj->prototype && obj->prototype->weight > 0 ? obj->prototype->weight : 1;
        // A heap of weight 35 with a prototype weight of 5 holds 7 units and gets "(7 штук)" in
        // the nominative; a single unit gets no suffix.
        const int units = obj->weight / unit;
        if (units <= 1)
            return out;
        char word[GRAM_TEXT_SIZE];
        format_into(suffix, " {D(%d %s){x", units, plural_word(word, piece_words, case_letter_of(number), units));
    } else {
        // Weight is kept in tenths here: 35 shows as 3.5.
        format_into(suffix, " {D(весом %.1f){x", obj->weight / 10.0);
    }
    append(out, out + strlen(out), suffix);
    return out;
}

char* bilingual_text(char* out, CHAR_DATA* viewer, const char* text, char case_letter)
{
    if (!text)
        return gram_string(out, text, case_letter);
    // The first bar parts the languages. Later bars belong to the Russian part and reach
    // gram_string as its case endings.
    const char* bar = strchr(text, '|');
    // Text in one language is copied without declension, whatever case was asked for.
    if (!bar)
        return copy_into(out, text);
    if (!reads_russian(viewer)) {
        const size_t n = std::min(size_t(bar - text), size_t(GRAM_TEXT_SIZE - 1));
        memcpy(out, text, n);
        out[n] = '\0';
        return out;
    }
    gram_string(out, bar + 1, case_letter);
    append(out, out + strlen(out), "{w");
    return out;
}

// ---------------------------------------------------------------------------
// Characters

char* CHAR_DATA::colored_name_for(char* out, CHAR_DATA* viewer, char case_letter, bool true_name)
{
    char declined[GRAM_TEXT_SIZE];
    // Creatures and shape-shifted players have one description for all viewers; the viewer's
    // language matters only for a player's own name. form is read only when in_other_form has
    // shown it to be set.
    if (is_npc() || (in_other_form(this) && !true_name))
        return format_into(out, "{Y%s{x", gram_string(declined, is_npc() ? short_descr : form->short_descr,
                                                       case_letter));
    if (reads_russian(viewer))
        return format_into(out, "%s%s{x", player_colour(this), gram_string(declined, short_descr, case_letter));
    return format_into(out, "%s%s{x", player_colour(this), name);
}

char* CHAR_DATA::bilingual_name(char* out, char case_letter, bool true_name)
{
    char declined[GRAM_TEXT_SIZE];
    if (is_npc() || (in_other_form(this) && !true_name))
        return format_into(out, "{Y%s{x", gram_string(declined, is_npc() ? short_descr : form->short_descr,
                                                       case_letter));
    // Needs no viewer because both names go in: the plain one between "{E" codes, the declined
    // Russian one between "{P" codes.
    return format_into(out, "%s{E%s{E{P%s{P{x", player_colour(this), name,
                       gram_string(declined, short_descr, case_letter));
}

char* CHAR_DATA::bilingual_name_raw(char* out, bool true_name)
{
    // The descriptions go in as stored, with any case endings still in them, so the result has to
    // be declined later if a case is wanted.
    if (is_npc() || (in_other_form(this) && !true_name))
        return format_into(out, "{Y%s{x", is_npc() ? short_descr : form->short_descr);
    return format_into(out, "%s{E%s{E{P%s{P{x", player_colour(this), name, short_descr);
}

// Ignores a changed form, so a shape-shifted player appears here under both of his own names.
char* CHAR_DATA::bilingual_plain_name(char* out, char case_letter)
{
    if (is_npc())
        return gram_string(out, short_descr, case_letter);
    char declined[GRAM_TEXT_SIZE];
    return format_into(out, "{E%s{E{P%s{P", name, gram_string(declined, short_descr, case_letter));
}

char* CHAR_DATA::name_for(char* out, CHAR_DATA* viewer, char case_letter)
{
    // Comes before the language test, so a changed form hides the player's name from every viewer.
    if (in_other_form(this))
        return gram_string(out, form->short_descr, case_letter);
    if (is_npc() || reads_russian(viewer))
        return gram_string(out, short_descr, case_letter);
    return copy_into(out, name);
}

char* CHAR_DATA::name_in_language(char* out, bool russian, char case_letter)
{
    if (is_npc() || russian)
        return gram_string(out, short_descr, case_letter);
    return copy_into(out, name);
}

char* CHAR_DATA::seen_name_for(char* out, CHAR_DATA* viewer, char case_letter)
{
    // Without a viewer the character counts as seen, and can_see_char is not called with null.
    if (!viewer || can_see_char(viewer, this))
        return colored_name_for(out, viewer, case_letter, false);
    const int table = is_pc() && pcdata && pcdata->invis_level >= LEVEL_IMMORTAL ? PRONOUN_IMMORTAL
                                                                                  : PRONOUN_SOMEONE;
    return copy_into(out, pronoun(table, case_number(case_letter)));
}

char* CHAR_DATA::room_description(char* out)
{
    return room_line_in(out, long_descr, in_room);
}

// Copies the line, then swaps a known ending for the one that suits the sector: "Меч лежит здесь."
// becomes "Меч плавает тут." on water and "Меч летает тут." in the air.
char* room_line_in(char* out, const char* line, const ROOM_INDEX_DATA* room)
{
    copy_into(out, line);
    if (!room)
        return out;
    const int sector = room->sector;
    const bool water = sector == SECT_WATER_SWIM || sector == SECT_WATER_NOSWIM || sector == SECT_UNDERWATER;
    if (!water && sector != SECT_AIR)
        return out;

    static const char* const one[] = {" лежит тут.", " лежит здесь.", " стоит тут.", " стоит здесь."};
    static const char* const many[] = {" лежат тут.", " лежат здесь.", " стоят тут.", " стоят здесь."};
    const size_t length = strlen(out);
    for (int plural = 0; plural < 2; ++plural) {
        for (const char* ending : plural ? many : one) {
            const size_t n = strlen(ending);
            // The length test keeps the pointer from falling before the start of a short line. The
            // match must reach the very end, so a colour code or line break after the full stop
            // leaves the line unchanged.
            if (length < n || strcmp(out + length - n, ending) != 0)
                continue;
            const char* replacement = water ? (plural ? " плавают тут." : " плавает тут.")
                                            : (plural ? " летают тут." : " летает тут.");
            char* end = out + length - n;
            *end = '\0';
            append(out, end, replacement);
            return out;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Areas and rooms

char* AREA_DATA::format_name(char* out, char case_letter, int mode)
{
    // Without a Russian name, or with a mode other than 1 or 2, the plain name is given
    // undeclined.
    if (!rus_name || !*rus_name || (mode != 1 && mode != 2))
        return copy_into(out, name);
    char declined[GRAM_TEXT_SIZE];
    gram_string(declined, rus_name, case_letter);
    if (mode == 1)
        return copy_into(out, declined);
    return format_into(out, "%s (%s)", declined, name);
}

// The first source that applies wins: a named home, then the area's own location text, then a
// sentence built from the area's names. A room with neither a named home nor an area gives an
// empty text.
char* ROOM_INDEX_DATA::where_text(char* out)
{
    if (home && home->name.length() > 0) {
        // A clan hall is a home whose rooms are the clan's.
        if (clan)
            return format_into(out, "{wТы находишься в клане {W%s{w.", home->name.c_str());
        return format_into(out, "{wМесто, где ты находишься, называется '{W%s{w'.", home->name.c_str());
    }
    if (!area)
        return copy_into(out, "");
    if (area->location_text && *area->location_text)
        return copy_into(out, area->location_text);
    // The Russian name is declined to follow "в", and the area's plain name is added in brackets.
    char declined[GRAM_TEXT_SIZE];
    area->format_name(declined, 'p', 1);
    return format_into(out, "Ты находишься в %s (%s{w).", declined, area->name);
}
