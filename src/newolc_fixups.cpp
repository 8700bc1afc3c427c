// What every loaded area, room, exit and prototype goes through before play:
// default texts, keyword lists rebuilt from all the names a player may type,
// door names and exit descriptions checked, wear flags made canonical.
#include "newolc.h"

#include <cstring>

#include "db.h"
#include "flags.h"
#include "grammar.h"
#include "mem.h"
#include "paths.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"

namespace {

// Nobody types a word this long; it would only crowd the list.
constexpr int MAX_KEYWORD_LENGTH = 30;

// A stem and six case endings split by '|': монстр, монстра, монстру, монстра, монстром, монстре.
// add_name_forms takes only the nominative as keywords.
const char* const DEFAULT_MOB_SHORT = "монстр||а|у|а|ом|е";
const char* const DEFAULT_MOB_LONG = "Тут кто-то есть.";
const char* const DEFAULT_MOB_DESCRIPTION = "Ты не видишь ничего особенного.\r\n";
// The same layout as the mobile's default; the fourth ending is empty because the accusative of an
// inanimate noun equals its nominative.
const char* const DEFAULT_OBJ_SHORT = "предмет||а|у||ом|е";
const char* const DEFAULT_ROOM_DESCRIPTION = "{x";

// Words an exit description may use besides the target's name and still say
// nothing of its own.
const char* const EXIT_FILLER_WORDS = "you see a the this to Вы видите ты видишь";

// Takes an unsigned char, as do the range tests in keyword_char: Cyrillic letters lie above 0x7F
// and would be negative in a signed char.
bool is_keyword_separator(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\'' || c == '.';
}

// The character c stands for in a keyword, or 0 when it is dropped.
unsigned char keyword_char(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    // The upper-case Cyrillic letters of Windows-1251; their lower-case forms lie 32 higher, as in
    // ASCII.
    if (c >= 0xC0 && c <= 0xDF)
        return static_cast<unsigned char>(c + 32);
    // Ё and ё lie outside the main Cyrillic range and are not 32 apart, so both are mapped to ё by
    // hand.
    if (c == 0xA8 || c == 0xB8)
        return 0xB8;
    if ((c >= 'a' && c <= 'z') || c >= 0xE0 || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '_')
        return c;
    return 0;
}

// Compares exactly n characters without looking for a terminator, so the caller must know that
// both texts are at least that long.
bool same_letters(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (lower_char(a[i]) != lower_char(b[i]))
            return false;
    return true;
}

// The next word of text (blank-separated) as start and length; false at the end.
bool next_blank_word(const char*& text, const char*& start, size_t& length)
{
    // start points into the text itself, so the word is not terminated and must be used with
    // length. The text pointer has already moved past the word on return, which lets callers skip
    // a word with a plain continue.
    while (*text && is_blank(*text))
        ++text;
    if (!*text)
        return false;
    start = text;
    while (*text && !is_blank(*text))
        ++text;
    length = size_t(text - start);
    return true;
}

const EXTRA_DESCR_DATA* extra_using_word(const EXTRA_DESCR_DATA* extra, const char* word)
{
    for (; extra; extra = extra->next)
        if (extra->keyword && exact_word_in_list(word, extra->keyword))
            return extra;
    return nullptr;
}

// A bounded, quiet copy: keyword sources longer than the buffer lose their tail.
template <size_t N>
char* copy_text(char (&out)[N], const char* text)
{
    // strnlen stops at N - 1, which leaves room for the terminator. A null text gives an empty
    // copy and never reaches memcpy.
    size_t length = text ? strnlen(text, N - 1) : 0;
    if (length)
        memcpy(out, text, length);
    out[length] = '\0';
    return out;
}

void set_trimmed(char*& field)
{
    String text(field ? field : "");
    // A null field is replaced too, which the callers count on: they read its first character
    // straight afterwards. Text that trimming did not change is left alone.
    trim_string(text);
    if (!field || strcmp(field, text.c_str()) != 0)
        replace_string(field, text.c_str());
}

// A declinable name in the nominative, as keywords.
void add_name_forms(char* list, size_t size, const char* text, int min_length)
{
    // Declines first and normalises second: the '|' marks of the name have to be there for
    // gram_string, and normalize_keywords would drop them and run the endings together.
    char form[GRAM_TEXT_SIZE];
    gram_string(form, text ? text : "", '1');
    normalize_keywords(form);
    add_keywords(list, size, form, min_length, MAX_KEYWORD_LENGTH, nullptr);
}

// The parenthesised words of a long description join the list and leave it.
void harvest_field(char* list, size_t size, char*& field, const EXTRA_DESCR_DATA* extra)
{
    // Most texts without a parenthesis leave here, before any copy is made.
    if (!field || !strchr(field, '('))
        return;
    String text(field);
    harvest_paren_keywords(list, size, text.buffer(), extra);
    // The harvest shortened the buffer behind the String's back, so its length is brought up to
    // date before the text is used again.
    text.update_length();
    if (strcmp(field, text.c_str()) != 0)
        replace_string(field, text.c_str());
}

const FLAG_ROW* item_type_row(int item_type)
{
    // The table ends at a row without a name. An unknown type gives null, and the object then gets
    // no type keywords.
    for (const FLAG_ROW* row = item_type_table.rows; row && row->name; ++row)
        if (row->value == uint64_t(item_type))
            return row;
    return nullptr;
}

// Item types by value, 0 to 40; values without a name are fixed and unwearable.
constexpr ITEM_TYPE_WEAR NO_WEAR = {true, 0, 0};
constexpr int64_t TAKE_HOLD = ITEM_TAKE | ITEM_HOLD;
// The position of a row is its item type, so rows cannot be reordered or left out. In a row that
// is not fixed, the default flags are added to the object's own, and the fallback counts only when
// no preferred position is set.
constexpr ITEM_TYPE_WEAR item_type_wear_rows[] = {
    NO_WEAR,                                  // 0
    {true, ITEM_TAKE, 0},                     // light
    {true, TAKE_HOLD, 0},                     // scroll
    {true, TAKE_HOLD, 0},                     // wand
    {true, 0, 0},                             // staff
    {true, ITEM_TAKE | ITEM_WIELD, 0},        // weapon
    NO_WEAR,                                  // 6
    NO_WEAR,                                  // 7
    {false, ITEM_TAKE, 0},                    // treasure
    {false, ITEM_TAKE, ITEM_WEAR_BODY},       // armor
    {true, TAKE_HOLD, 0},                     // potion
    {false, ITEM_TAKE, ITEM_WEAR_ABOUT},      // clothing
    {false, 0, 0},                            // furniture
    {false, 0, 0},                            // trash
    NO_WEAR,                                  // 14
    {false, 0, 0},                            // container
    NO_WEAR,                                  // 16
    {true, TAKE_HOLD, 0},                     // drink
    {false, TAKE_HOLD, 0},                    // key
    {true, TAKE_HOLD, 0},                     // food
    {true, ITEM_TAKE, 0},                     // money
    NO_WEAR,                                  // 21
    {true, ITEM_TAKE, 0},                     // boat
    {true, ITEM_TAKE, 0},                     // npc_corpse
    {true, ITEM_TAKE, 0},                     // pc_corpse
    {true, 0, 0},                             // fountain
    {true, TAKE_HOLD, 0},                     // pill
    {true, ITEM_TAKE, 0},                     // protect
    {true, TAKE_HOLD, 0},                     // map
    {false, 0, 0},                            // portal
    {true, TAKE_HOLD, 0},                     // warp_stone
    {true, TAKE_HOLD, 0},                     // room_key
    {false, ITEM_TAKE, ITEM_HOLD},            // gem
    {false, ITEM_TAKE, ITEM_WEAR_FINGER},     // jewelry
    {true, 0, 0},                             // jukebox
    {false, 0, 0},                            // tattoo
    {true, TAKE_HOLD, 0},                     // graffiti
    {true, ITEM_TAKE, 0},                     // seed
    {true, TAKE_HOLD, 0},                     // newspaper
    {true, TAKE_HOLD, 0},                     // manual
    {true, ITEM_TAKE | ITEM_WEAR_TAIL, 0},    // tail_weapon
};
// Taken from the table itself, so the range check in item_type_wear follows when rows are added.
constexpr int ITEM_TYPE_WEAR_ROWS = int(sizeof item_type_wear_rows / sizeof item_type_wear_rows[0]);

// The positions a wearable object keeps one of, in the order of preference;
// wielding is for weapons, which are fixed.
constexpr int64_t wear_preference[] = {
    ITEM_WEAR_FINGER, ITEM_WEAR_NECK,  ITEM_WEAR_BODY,  ITEM_WEAR_HEAD,  ITEM_WEAR_LEGS,
    ITEM_WEAR_FEET,   ITEM_WEAR_HANDS, ITEM_WEAR_ARMS,  ITEM_WEAR_SHIELD, ITEM_WEAR_ABOUT,
    ITEM_WEAR_WAIST,  ITEM_WEAR_WRIST, ITEM_HOLD,       ITEM_WEAR_TAIL,  ITEM_WEAR_FLOAT,
};

} // namespace

// ---------------------------------------------------------------------------
// Keyword lists

void normalize_keywords(char* text)
{
    if (!text)
        return;
    // The output never runs ahead of the input: a blank stands for at least
    // one separator read.
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    unsigned char* out = reinterpret_cast<unsigned char*>(text);
    unsigned char* const start = out;
    // A separator is only remembered here, and its blank is written when the next kept character
    // arrives. Runs therefore shrink to one blank, and none is left at either end: "The {RRed{x
    // Knight's" becomes "the red knight s".
    bool separated = false;
    while (*in) {
        const unsigned char c = *in++;
        if (c == '{') {
            if (!*in)
                break;
            // A colour code is '{' and one more character, both consumed here. Codes other than E
            // and P do not split a word: "sw{Rord" stays "sword".
            const unsigned char code = *in++;
            // Language sections start and end words.
            if (code == 'E' || code == 'P')
                separated = true;
            continue;
        }
        if (is_keyword_separator(c)) {
            separated = true;
            continue;
        }
        const unsigned char k = keyword_char(c);
        if (!k)
            continue;
        // The test against start suppresses a blank before the first word.
        if (separated && out != start)
            *out++ = ' ';
        separated = false;
        *out++ = k;
    }
    *out = '\0';
}

// Keeps the rule that no listed word is a prefix of another. Adding "knights" to "red knight"
// drops "knight" and appends the new word at the end: "red knights". Adding "kni" afterwards
// changes nothing.
bool add_keyword(char* list, size_t size, const char* word)
{
    if (!list || !word || size == 0)
        return false;
    const size_t word_length = strlen(word);
    if (word_length == 0 || word_length >= size_t(MAX_KEYWORD_LENGTH))
        return false;

    // A listed word the new one begins with gives way to it.
    char* covered = nullptr;
    size_t covered_length = 0;
    const char* p = list;
    const char* start;
    size_t length;
    while (next_blank_word(p, start, length)) {
        // Equal words are caught here as well, so duplicates are not added.
        if (word_length <= length && same_letters(word, start, word_length))
            return false;
        if (length < word_length && same_letters(start, word, length)) {
            covered = list + (start - list);
            covered_length = length;
            // One match is enough. Two listed words that both begin the new one would be prefixes
            // of each other, and so would this word and a later one that covers the new word; the
            // list's rule excludes both.
            break;
        }
    }

    size_t used = strlen(list);
    // The covered word leaves together with one blank, unless it is the whole list. For "red
    // knight" and "knights" that is 10 - 7 = 3 characters, and the new list needs 3 + 1 + 7 + 1 =
    // 12 bytes.
    if (covered)
        used -= covered_length + (used > covered_length ? 1 : 0);
    // Checked before anything is removed, so a word that does not fit leaves the old list whole,
    // including the word it would have replaced.
    if (used + (used ? 1 : 0) + word_length + 1 > size) {
        log_bug("add_keyword: keyword list full, '%s' left out.", word);
        return false;
    }
    if (covered) {
        char* from = covered + covered_length;
        char* to = covered;
        if (*from == ' ')
            ++from;
        else if (to > list)
            --to; // the last word takes the blank before it
        // Source and target overlap, hence memmove; the extra byte carries the terminator along.
        memmove(to, from, strlen(from) + 1);
    }
    used = strlen(list);
    if (used)
        list[used++] = ' ';
    memcpy(list + used, word, word_length + 1);
    return true;
}

bool add_keywords(char* list, size_t size, const char* text, int min_length, int max_length,
                  const EXTRA_DESCR_DATA* extra_descriptions)
{
    if (!list || !text)
        return false;
    bool added = false;
    const char* p = text;
    const char* start;
    size_t length;
    while (next_blank_word(p, start, length)) {
        const int n = int(length);
        // The fixed limit applies even when the caller passes a larger max_length, because word
        // below holds 29 characters and a terminator.
        if (n < min_length || n >= max_length || n >= MAX_KEYWORD_LENGTH)
            continue;
        char word[MAX_KEYWORD_LENGTH];
        memcpy(word, start, length);
        word[length] = '\0';
        if (!text_differs(word, "the") || !text_differs(word, "and") || !text_differs(word, "of"))
            continue;
        if (n == 1 && !(word[0] >= '0' && word[0] <= '9'))
            continue;
        // Such a word stays with its extra description instead of also naming the record. The
        // warning appears only if an earlier word of the same text was already offered, which
        // means the text is split between the two.
        if (const EXTRA_DESCR_DATA* extra = extra_using_word(extra_descriptions, word)) {
            if (added && mud.check_extra_keywords)
                log_warning("Some of words in '%s' are used in extra descriptions ('%s') but other not.", text,
                            extra->keyword);
            continue;
        }
        add_keyword(list, size, word);
        // Set even if add_keyword found the word already covered. harvest_paren_keywords depends
        // on this: a group whose words are all listed is still taken out of the description.
        added = true;
    }
    return added;
}

void normalize_keyword_list(char* text)
{
    if (!text)
        return;
    normalize_keywords(text);
    // Built in a second buffer, since text is still being read. "guard GUARDS guard" ends as
    // "guards": the longer word replaces the first, and the last is covered. Words that
    // add_keywords leaves out, such as "the" or a single letter, vanish too.
    char list[KEYWORD_BUFFER_SIZE] = "";
    add_keywords(list, text, 1, MAX_KEYWORD_LENGTH, nullptr);
    // The list holds some of the text's words, so it is never longer.
    memcpy(text, list, strlen(list) + 1);
}

void harvest_paren_keywords(char* list, size_t size, char* text, const EXTRA_DESCR_DATA* extra_descriptions)
{
    if (!list || !text)
        return;
    // Leading groups are the room line's own markers ("(Светится)"), not names.
    char* p = text;
    // Steps over any number of leading groups and the blanks between them. An unclosed group ends
    // the skipping, and the loop below then finds no closing parenthesis either and leaves the
    // text as it is.
    for (;;) {
        while (is_blank(*p))
            ++p;
        if (*p != '(')
            break;
        char* close = strchr(p + 1, ')');
        if (!close)
            break;
        p = close + 1;
    }
    while ((p = strchr(p, '(')) != nullptr) {
        char* close = strchr(p + 1, ')');
        if (!close)
            break;
        char inner[KEYWORD_BUFFER_SIZE];
        // A group longer than the buffer gives keywords only from its first part, though the whole
        // group is removed from the text.
        const size_t inner_length = size_t(close - p - 1) < sizeof inner ? size_t(close - p - 1) : sizeof inner - 1;
        memcpy(inner, p + 1, inner_length);
        inner[inner_length] = '\0';
        normalize_keywords(inner);
        // No word was offered, because all were shorter than 3 characters, filler or taken by
        // extra descriptions. The group stays in the text and the search goes on just after its
        // '('.
        if (!add_keywords(list, size, inner, 3, MAX_KEYWORD_LENGTH, extra_descriptions)) {
            ++p;
            continue;
        }
        // Looks past colour codes to the next visible character, only to decide about the blank.
        // The text is closed up from right behind the parenthesis, so the codes themselves
        // survive.
        const char* after = close + 1;
        while (after[0] == '{' && after[1])
            after += 2;
        char* from = p;
        // The blank before the group goes too when a blank, most punctuation or the end follows:
        // "a sword (blade) lies here" becomes "a sword lies here". Before a letter it stays, or
        // two words would be joined.
        if (p > text && is_blank(p[-1]) && static_cast<unsigned char>(*after) < 'A')
            --from;
        memmove(from, close + 1, strlen(close + 1) + 1);
        p = from;
    }
}

// ---------------------------------------------------------------------------
// Records

bool split_combined_name(const char* name, String& english, String& russian)
{
    // The group inside the parentheses becomes the English name and the rest the Russian one:
    // "Мидгаард (Midgaard)" gives "Midgaard" and "Мидгаард". Without a group, russian is not
    // touched and english is not trimmed.
    english = name ? name : "";
    String group = extract_parenthesised(english);
    if (group.length() == 0)
        return false;
    trim_string(english);
    trim_string(group);
    // Must come before the next line, which overwrites the text outside the parentheses.
    russian = english;
    english = group;
    return true;
}

void AREA_DATA::complete_names(AREA_DATA* area)
{
    if (!area || !area->name)
        return;
    String english;
    String russian;
    if (split_combined_name(area->name, english, russian))
        replace_string(area->rus_name, russian.c_str());
    // Tested apart from the split, because cutting out an empty group also changes the name while
    // the function returns false.
    if (strcmp(area->name, english.c_str()) != 0)
        replace_string(area->name, english.c_str());
}

void EXIT_DATA::complete_texts(EXIT_DATA* exit)
{
    if (!exit)
        return;
    set_trimmed(exit->keyword);
    // A '|' marks a name that already has its case endings; such a name, like an empty one, needs
    // no check.
    if (exit->keyword[0] && !strchr(exit->keyword, '|')) {
        // These bare words say no more than that there is a door, so the keyword is emptied rather
        // than reported for its missing cases.
        if (!text_differs(exit->keyword, "door") || !text_differs(exit->keyword, "door дверь") ||
            !text_differs(exit->keyword, "дверь door")) {
            replace_string(exit->keyword, "");
        } else {
            const ROOM_INDEX_DATA* room = exit->from_room;
            // Rooms of multi-file areas are spared the warning. An exit without a room is still
            // reported, as room 0.
            if (!(room && room->area && (room->area->flags & AREA_MULTIFILE))) {
                const char* direction = exit->direction >= 0 && exit->direction < DIRECTION_COUNT
                                            ? direction_names[exit->direction]
                                            : "";
                log_warning("Russian door name with cases not found (%s) for room '%d', %s.", exit->keyword,
                            room ? room->vnum : 0, direction);
            }
        }
    }

    // A description that only repeats "you see" and the target's name says
    // nothing the room's exits do not.
    const ROOM_INDEX_DATA* target = exit->to_room ? exit->to_room : get_room_index(exit->vnum);
    const char* target_name = target && target->name ? target->name : "";
    // Counts the letters in words that are neither filler nor part of the target's name. For a
    // target named "temple", "you see a dark temple" counts 4 for "dark" and is kept, while "you
    // see an old temple" would count "an" and "old" as 5 and is kept as well.
    int letters = 0;
    const char* p = exit->description.c_str();
    const char* start;
    size_t length;
    while (next_blank_word(p, start, length)) {
        char word[256];
        int count = 0;
        int kept = 0;
        for (size_t i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(start[i]);
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80) {
                ++count;
                // Only the stored copy is cut at 255 characters; count still takes in the full
                // word. Punctuation is left out of both, so "temple." matches "temple".
                if (kept < int(sizeof word) - 1)
                    word[kept++] = char(c);
            }
        }
        if (count == 0)
            break;
        word[kept] = '\0';
        if (!exact_word_in_list(word, target_name) && !exact_word_in_list(word, EXIT_FILLER_WORDS))
            letters += count;
    }
    // Up to three letters of its own are treated as noise, and the description is emptied.
    if (letters <= 3)
        exit->description = "";
    trim_string_end(exit->description);
}

namespace {

// A prototype's or a live character's texts: both keep them alike.
const char* complete_char_texts(CHAR_COMMON* mobile, const RACE_DATA* race)
{
    if (!mobile)
        return nullptr;
    // Players keep their name exactly as it is; the rest applies to mobiles only.
    if (!(mobile->act & ACT_IS_NPC))
        return mobile->name;
    set_trimmed(mobile->short_descr);
    set_trimmed(mobile->long_descr);
    if (!mobile->short_descr[0])
        replace_string(mobile->short_descr, DEFAULT_MOB_SHORT);
    if (!mobile->long_descr[0])
        replace_string(mobile->long_descr, DEFAULT_MOB_LONG);
    if (mobile->description.length() == 0)
        mobile->description = DEFAULT_MOB_DESCRIPTION;

    // The list is built from nothing on each call: the mobile's own names, its short description,
    // the parenthesised words of the long one, then the race. Later sources may replace a word by
    // a longer one that begins with it.
    char list[KEYWORD_BUFFER_SIZE] = "";
    char text[KEYWORD_BUFFER_SIZE];
    copy_text(text, mobile->name);
    normalize_keywords(text);
    add_keywords(list, text, 1, MAX_KEYWORD_LENGTH, nullptr);
    // The minimum of 3 keeps short words such as prepositions out of the list, while the mobile's
    // own names and the race names count from length 1.
    add_name_forms(list, sizeof list, mobile->short_descr, 3);
    harvest_field(list, sizeof list, mobile->long_descr, nullptr);
    if (race) {
        // Race names are declinable like the short description; only their
        // nominative is a keyword.
        add_name_forms(list, sizeof list, race->name, 1);
        add_name_forms(list, sizeof list, race->rus_name, 1);
    }
    replace_string(mobile->name, list);
    return mobile->name;
}

} // namespace

const char* MOB_INDEX_DATA::complete_texts(MOB_INDEX_DATA* mobile)
{
    // The race is read only from a record that exists; a null one passes through and gives null.
    return complete_char_texts(mobile, mobile ? mobile->race : nullptr);
}

const char* MOB_INDEX_DATA::complete_texts(CHAR_DATA* ch)
{
    return complete_char_texts(ch, ch ? ch->race : nullptr);
}

void OBJ_INDEX_DATA::complete_texts(OBJ_COMMON* object, bool fold)
{
    if (!object)
        return;
    set_trimmed(object->short_descr);
    if (!object->short_descr[0])
        replace_string(object->short_descr, DEFAULT_OBJ_SHORT);
    set_trimmed(object->long_descr);

    char text[KEYWORD_BUFFER_SIZE];
    copy_text(text, object->name);
    // Name and extra keywords are normalised before the folding below compares them, so that case,
    // colour codes and punctuation do not hide a match.
    normalize_keyword_list(text);
    replace_string(object->name, text);
    for (EXTRA_DESCR_DATA* extra = object->extra_descr; extra; extra = extra->next) {
        copy_text(text, extra->keyword);
        normalize_keyword_list(text);
        replace_string(extra->keyword, text);
    }

    // An old file put the look text in an extra description named like the
    // object.
    while (fold && object->description.length() == 0) {
        EXTRA_DESCR_DATA** link = &object->extra_descr;
        // link holds the address of the pointer that leads to the current entry, so a match can be
        // unhooked in the same way at the head and in the middle. At the end of the chain *link is
        // null, and the folding stops.
        while (*link) {
            EXTRA_DESCR_DATA* extra = *link;
            bool matched = false;
            // Entries without text are passed over: folding one would leave the object's
            // description empty and the outer loop would go on to consume more.
            if (extra->description.length() > 0) {
                const char* p = extra->keyword;
                const char* start;
                size_t length;
                while (!matched && next_blank_word(p, start, length)) {
                    if (length >= size_t(MAX_KEYWORD_LENGTH))
                        continue;
                    char word[MAX_KEYWORD_LENGTH];
                    memcpy(word, start, length);
                    word[length] = '\0';
                    matched = name_matches_keywords(word, object->name);
                }
            }
            if (matched)
                break;
            link = &extra->next;
        }
        EXTRA_DESCR_DATA* extra = *link;
        if (!extra)
            break;
        object->description = extra->description;
        *link = extra->next;
        // Cut off from the chain first, so that deleting the entry cannot reach those behind it.
        extra->next = nullptr;
        delete extra;
    }

    char list[KEYWORD_BUFFER_SIZE];
    copy_text(list, object->name);
    add_name_forms(list, sizeof list, object->short_descr, 3);
    // Runs after the folding, so the keywords of an entry folded away no longer hold back words in
    // parentheses. Those of the remaining extra descriptions still do.
    harvest_field(list, sizeof list, object->long_descr, object->extra_descr);
    if (const FLAG_ROW* row = item_type_row(object->item_type)) {
        // Both names of the item type become keywords, so an object can also be addressed by its
        // kind.
        add_name_forms(list, sizeof list, row->name, 1);
        add_name_forms(list, sizeof list, row->russian_name, 1);
    }
    replace_string(object->name, list);
    trim_string_end(object->description);
}

void ROOM_INDEX_DATA::complete_texts(ROOM_INDEX_DATA* room)
{
    if (!room)
        return;
    // Unlike the description, an empty room name gets no default.
    set_trimmed(room->name);
    if (room->description.length() == 0)
        room->description = DEFAULT_ROOM_DESCRIPTION;
    char text[KEYWORD_BUFFER_SIZE];
    for (EXTRA_DESCR_DATA* extra = room->extra_descr; extra; extra = extra->next) {
        copy_text(text, extra->keyword);
        normalize_keyword_list(text);
        replace_string(extra->keyword, text);
    }
}

// ---------------------------------------------------------------------------
// Wear flags

const ITEM_TYPE_WEAR& item_type_wear(int item_type)
{
    // Static because a reference to it is returned. Types outside the table are treated as fixed
    // and unwearable.
    static constexpr ITEM_TYPE_WEAR none = NO_WEAR;
    if (item_type < 0 || item_type >= ITEM_TYPE_WEAR_ROWS)
        return none;
    return item_type_wear_rows[item_type];
}

int64_t completed_wear(int item_type, int64_t wear_flags)
{
    const ITEM_TYPE_WEAR& type = item_type_wear(item_type);
    // The object's own flags are ignored: a potion ends with exactly take and hold, whatever its
    // file says.
    if (type.fixed)
        return type.default_wear;
    const int64_t wear = wear_flags | type.default_wear;
    // Without the take flag no position counts. Types whose default lacks it, such as furniture or
    // containers, end with 0 unless the object itself has it.
    if (!(wear & ITEM_TAKE))
        return 0;
    // The first position in order of preference wins and the others are dropped: armor marked for
    // body and head keeps take and body. Armor with only take falls through to its fallback, which
    // is body as well.
    for (int64_t position : wear_preference)
        if (wear & position)
            return ITEM_TAKE | position;
    return wear | type.fallback_wear;
}

void OBJ_INDEX_DATA::complete_wear(OBJ_COMMON* object)
{
    if (object)
        object->wear_flags = completed_wear(object->item_type, object->wear_flags);
}
