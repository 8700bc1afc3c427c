/*
 * Turns typed command text into words, numbers and targets, and finds characters by them in this
 * room or up to two rooms away. A TargetSpec is filled once by parse() and then offered candidates
 * one at a time through matches(), which keeps running counters in it until it is finished.
 * take_quantity() acts on the split size left by the latest matches() call, so it has to run
 * before the next candidate is offered. The ranged search reads a direction prefix first, parses
 * the remainder as a TargetSpec and shares that one spec among all the rooms it looks into.
 */
#include "arguments.h"

#include <climits>
#include <cstring>

#include "act.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "flags.h"
#include "grammar.h"
#include "keywords.h"
#include "mem.h"
#include "necros.h"
#include "mudstate.h"
#include "newolc.h"
#include "objects.h"
#include "service_standins.h"
#include "strutil.h"
#include "util.h"
#include "visibility.h"

// Direction index of the last ranged find. It is -1 when nothing was found or the target stood in
// the searcher's own room, and find_char_in_direction() resets it on entry, so read it before
// another ranged search.
int last_ranged_direction = -1;

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A number ends a count or ordinal only before the end of the word.
bool ends_word(char c)
{
    return c == '\0' || is_blank(c);
}

// ---------------------------------------------------------------------------
// Selector words

struct SelectorRow {
    int kind;
    const char* english;        // blank-separated, typed in full
    // Two sets of synonyms; forms a row leaves out are null pointers, which selector_row_matches()
    // checks for before comparing.
    const char* russian[2][6];  // nominative .. prepositional; null: the nominative only
};

// parse() takes the first row that fits, so a word listed in two rows would belong to the earlier
// one.
const SelectorRow selector_rows[] = {
    {SELECT_PLAYER,
     "p player",
     {{"персонаж", "персонажа", "персонажу", "персонажа", "персонажом", "персонаже"},
      {"игрок", "игрока", "игроку", "игрока", "игроком", "игроке"}}},
    {SELECT_MOBILE,
     "m mob npc",
     {{"монстр", "монстра", "монстру", "монстра", "монстром", "монстре"},
      {"моб", "моба", "мобу", "моба", "мобом", "мобе"}}},
    {SELECT_OBJECT,
     "o item obj object",
     {{"предмет", "предмета", "предмету", "предмет", "предметом", "предмете"},
      {"вещь", "вещи", "вещи", "вещь", "вещью", "вещи"}}},
    {SELECT_INVENTORY, "i", {{"и"}}},
    {SELECT_EQUIPMENT, "eq", {{"эк"}}},
    {SELECT_CONTAINER, "r", {{"к"}}},
    {SELECT_SELF, "self", {{"себя", "себя", "себе", "себя", "собой", "себе"}}},
    {SELECT_TANK, "tank", {{"танк", "танка", "танку", "танка", "танком", "танке"}}},
    {SELECT_VICTIM, "victim", {{"жертва", "жертвы", "жертве", "жертву", "жертвой", "жертве"}}},
    {SELECT_BOSS, "boss", {{"босс", "босса", "боссу", "босса", "боссом", "боссе"}}},
    {SELECT_CARRIER, "carrier car", {{"возчик", "возчика", "возчику", "возчика", "возчиком", "возчике"}}},
    {SELECT_PET, "pet", {{"пет", "пета", "пету", "пета", "петом", "пете"}}},
};

// Taken only after a count with a star.
const SelectorRow money_rows[] = {
    {SELECT_SILVER,
     "coin coins silver",
     {{"серебро", "серебра", "серебру", "серебро", "серебром", "серебре"}}},
    {SELECT_GOLD, "gold", {{"золото", "золота", "золоту", "золото", "золотом", "золоте"}}},
};

// The nominative is accepted whatever the case asked for; other forms fit only their own case.
// With case_no 4 both "жертва" and "жертву" (index 3) select the victim, but "жертвой" does not.
bool selector_row_matches(const SelectorRow& row, const char* name, int case_no)
{
    if (exact_word_in_list(name, row.english))
        return true;
    for (const auto& forms : row.russian) {
        if (!forms[0])
            continue;
        if (!text_differs(name, forms[0]))
            return true;
        if (case_no >= 2 && case_no <= 6 && forms[case_no - 1] && !text_differs(name, forms[case_no - 1]))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Names

// A declined text in one case, normalised as keywords are.
char* declined_words(char* out, const char* text, char case_letter)
{
    // A null text is declined as an empty one. The result lives in the caller's buffer, so a
    // second call with the same buffer overwrites the first form.
    gram_string(out, text ? text : "", case_letter);
    normalize_keywords(out);
    return out;
}

// False for the nominative, which lets callers skip building a form that they compare separately
// or do not want at all.
bool is_declined_case(char case_letter)
{
    return case_number(case_letter) >= 2;
}

bool is_item_type_name(const char* name)
{
    for (const FLAG_ROW* row = item_type_table.rows; row && row->name; ++row)
        if (!text_differs(name, row->name) || (row->russian_name && !text_differs(name, row->russian_name)))
            return true;
    return false;
}

// An object lying in a room without a long description. matches() demands a stricter name for
// these, so that loose words do not reveal them.
bool unlisted_in_room(OBJ_DATA* obj)
{
    return obj->in_room && (!obj->long_descr || !*obj->long_descr);
}

// The whole name equals the character's name form: a player addressed in
// Latin letters by his name; anyone by the nominative short description
// (a shape-shifted player by his form's), then by the form of the case.
bool char_named_exactly(const char* name, CHAR_DATA* ch, char case_letter)
{
    const unsigned char first = static_cast<unsigned char>(*name);
    const bool latin = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    if (ch->is_pc() && latin && !ch->is_morphed())
        return !text_differs(name, ch->name);
    // A shape-shifted player falls through to here even for a Latin name, so the real name does
    // not give him away.
    const char* short_descr = ch->is_morphed() ? ch->form->short_descr : ch->short_descr;
    char form[GRAM_TEXT_SIZE];
    if (!text_differs(name, declined_words(form, short_descr, '1')))
        return true;
    return is_declined_case(case_letter) && !text_differs(name, declined_words(form, short_descr, case_letter));
}

// The boss of the viewer's fight: the master of a mobile or charmed
// opponent, else the opponent itself.
CHAR_DATA* boss_of(CHAR_DATA* viewer)
{
    CHAR_DATA* opponent = viewer->fighting;
    // The master is checked last, so an uncharmed player opponent, or a mobile without a master,
    // is returned as is. Without a fight the result is null.
    if (opponent && (opponent->is_npc() || (opponent->affected_by & AFF_CHARM)) && opponent->master)
        return opponent->master;
    return opponent;
}

int unit_weight(OBJ_DATA* obj)
{
    // The floor of 1 matters because matches() divides a heap's weight by this value.
    return obj->prototype && obj->prototype->weight > 0 ? obj->prototype->weight : 1;
}

// Caps the upper end only. Digit loops clamp after every digit, so the 64-bit intermediate stays
// near ten times INT_MAX and cannot overflow however long the number is.
int64_t clamp_to_int(int64_t value)
{
    return value > INT_MAX ? INT_MAX : value;
}

// ---------------------------------------------------------------------------
// Object splitting

void link_after(OBJ_DATA*& head, OBJ_DATA* after, OBJ_DATA* obj)
{
    // A null after means the front of the list; head is a reference so that the owner's own list
    // pointer is changed.
    if (after) {
        obj->next_content = after->next_content;
        after->next_content = obj;
    } else {
        obj->next_content = head;
        head = obj;
    }
}

// Into the place of source, right after it (after the worn part when source
// is worn), so that it is neither merged back into source nor taken for a
// worn object.
void place_beside(OBJ_DATA* part, OBJ_DATA* source)
{
    if (source->carried_by) {
        CHAR_DATA* carrier = source->carried_by;
        OBJ_DATA* after = source;
        if (source->wear_loc != WEAR_NONE) {
            after = nullptr;
            // Walks the unbroken run of worn objects at the head. If the list does not begin with
            // one, after stays null and the part becomes the new head.
            for (OBJ_DATA* o = carrier->carrying; o && o->wear_loc != WEAR_NONE; o = o->next_content)
                after = o;
        }
        link_after(carrier->carrying, after, part);
        part->carried_by = carrier;
        part->wear_loc = WEAR_NONE;
    } else if (source->in_obj) {
        // A part is linked into just one list, chosen in the order carrier, container, room. A
        // source that is in none of them leaves the part unlinked.
        link_after(source->in_obj->contains, source, part);
        part->in_obj = source->in_obj;
    } else if (source->in_room) {
        link_after(source->in_room->contents, source, part);
        part->in_room = source->in_room;
    }
}

// ---------------------------------------------------------------------------
// Ranged search

const char* const here_text = "прямо тут";
// Indexed by direction number, so the order must agree with far_texts and with the letters in
// direction_of().
const char* const near_texts[MAX_DIRECTIONS] = {"на севере", "на востоке", "на юге",
                                                "на западе", "вверху",     "внизу"};
const char* const far_texts[MAX_DIRECTIONS] = {"в 2 шагах на север", "в 2 шагах на восток", "в 2 шагах на юг",
                                               "в 2 шагах на запад", "в 2 шагах вверх",     "в 2 шагах вниз"};

int direction_of(char c)
{
    // strchr also finds the terminating zero, so without this test an empty prefix would come back
    // as direction 6, past the tables.
    if (!c)
        return -1;
    // The position of a letter is the direction number. The offset counts bytes, so each Russian
    // letter has to take a single byte.
    static const char english[] = "neswud";
    static const char russian[] = "свюзнх";
    if (const char* found = strchr(english, c))
        return int(found - english);
    if (const char* found = strchr(russian, c))
        return int(found - russian);
    return -1;
}

// The parsed prefix of a ranged target word.
struct RangedPrefix {
    bool everywhere = false; // "*" or "+"
    bool with_here = false;  // "*"
    int direction = -1;
    int distance = 0;        // 0: one and two rooms
    char* rest = nullptr;    // after the separator
};

// Accepts "*" or "+" followed by a dot or blank, or a direction letter with an optional 1 or 2
// before it and a dot after it. "2n.orc" gives distance 2, direction 0 and rest "orc"; "n.orc"
// leaves the distance 0. On false, out may be partly filled and should not be used.
bool parse_ranged_prefix(char* text, RangedPrefix& out)
{
    if (!text)
        return false;
    char* p = skip_blanks(text);
    if (*p == '*' || *p == '+') {
        out.everywhere = true;
        out.with_here = *p == '*';
        ++p;
        if (*p != '.' && !is_blank(*p))
            return false;
        out.rest = p + 1;
        return true;
    }
    if (*p == '1' || *p == '2')
        out.distance = *p++ - '0';
    out.direction = direction_of(*p);
    // A valid direction means that *p is not the terminator, so reading p[1] stays within the
    // string.
    if (out.direction < 0 || p[1] != '.')
        return false;
    out.rest = p + 2;
    return true;
}

// Why the searcher cannot look through the exit of room in the direction,
// or null with *next set to the room behind it.
const char* step_blocked(CHAR_DATA* ch, ROOM_INDEX_DATA* room, int direction, int flags, ROOM_INDEX_DATA** next)
{
    EXIT_DATA* exit = room->exit[direction];
    ROOM_INDEX_DATA* to = exit ? exit->to_room : nullptr;
    // Tested before the door, so that a room the searcher may not see gives the same answer as no
    // exit at all.
    if (!to || !can_see_room(ch, to))
        return "Там нет ничего.\r\n";
    if (exit->exit_info & EX_CLOSED)
        return "Там закрыто.\r\n";
    if (to->room_flags & ROOM_SAFE)
        return "То место защищено.\r\n";
    // Compared with the area the searcher stands in, not that of the room being looked through, so
    // a second step is held to the same area as the first.
    if (to->area != ch->in_room->area)
        return "Слишком далеко.\r\n";
    // Indoors a rider passes only at size 1 or less and with at most 4 together with the mount:
    // sizes 1 and 3 fit, 1 and 4 do not.
    if ((flags & TARGET_MOUNTED) && ch->mount && to->sector == SECT_INSIDE &&
        (ch->size > 1 || ch->size + ch->mount->size > 4))
        return "Там слишком тесно, чтобы въехать верхом.\r\n";
    *next = to;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Words and numbers

namespace {

// A quoted part runs to its closing quote (dropped); an unquoted one to the
// next space for a word (a tab stays in it) or to the end for a phrase.
// Returns the rest after the part and the blanks that follow it.
char* take_part(char* text, char* out, size_t size, bool phrase)
{
    // Characters beyond size - 1 are dropped while reading goes on, so an overlong word is cut in
    // the buffer but the returned rest still starts after the whole word.
    size_t length = 0;
    auto put = [&](char c) {
        if (length + 1 < size)
            out[length++] = c;
    };
    if (!text) {
        if (size)
            out[0] = '\0';
        return nullptr;
    }
    text = skip_blanks(text);
    if (*text == '\'' || *text == '"') {
        const char quote = *text++;
        // A missing closing quote is tolerated: the part then runs to the end of the text.
        while (*text && *text != quote)
            put(*text++);
        if (*text == quote)
            ++text;
    } else {
        while (*text && (phrase || *text != ' '))
            put(*text++);
    }
    if (size)
        out[length] = '\0';
    return skip_blanks(text);
}

} // namespace

char* split_first_word(char* text, char* word, size_t size)
{
    return take_part(text, word, size, false);
}

char* split_phrase(char* text, char* phrase, size_t size)
{
    return take_part(text, phrase, size, true);
}

// A sign without digits passes here; is_signed_number() is the one that rejects it.
bool is_number_text(const char* text)
{
    if (!text || !*text)
        return false;
    if (*text == '+' || *text == '-')
        ++text;
    for (; *text; ++text)
        if (!is_digit(*text))
            return false;
    return true;
}

bool is_signed_number(const char* text)
{
    if (!text)
        return false;
    if (*text == '+' || *text == '-')
        ++text;
    return *text && is_number_text(text);
}

// Returns the first character that is not a digit, so text without leading digits gives 0 and
// comes back unmoved. Larger numbers stick at INT_MAX. Both value and next_char may be null, and a
// null text returns null with 0 and '\0' stored.
char* read_leading_number(char* text, int* value, char* next_char)
{
    int64_t number = 0;
    if (text) {
        for (; is_digit(*text); ++text)
            number = clamp_to_int(number * 10 + (*text - '0'));
    }
    if (value)
        *value = int(number);
    if (next_char)
        *next_char = text ? *text : '\0';
    return text;
}

// Splits at the first dot: "2.sword" returns 2 and "sword", plain "sword" returns 1. Working on a
// local copy allows name to be the same buffer as text; input over 1023 bytes is cut.
int parse_counted_name(const char* text, char* name, size_t size)
{
    char copy[1024];
    size_t length = text ? strnlen(text, sizeof copy - 1) : 0;
    if (length)
        memcpy(copy, text, length);
    copy[length] = '\0';

    const char* dot = strchr(copy, '.');
    const char* source = dot ? dot + 1 : copy;
    int number = 1;
    if (dot) {
        number = 0;
        int64_t value = 0;
        const char* p = copy;
        for (; p < dot && is_digit(*p); ++p)
            value = clamp_to_int(value * 10 + (*p - '0'));
        // The number counts only if digits reach right up to the dot; "2x.sword" returns 0, though
        // the name is still "sword".
        if (p == dot)
            number = int(value);
    }
    if (size) {
        size_t n = strnlen(source, size - 1);
        memcpy(name, source, n);
        name[n] = '\0';
    }
    return number;
}

// Checks the shape of the prefix only; nothing after the separator is looked at, so "n." with no
// name passes too.
bool is_direction_target(const char* text)
{
    RangedPrefix prefix;
    return parse_ranged_prefix(const_cast<char*>(text), prefix);
}

// ---------------------------------------------------------------------------
// Target words

TargetSpec::TargetSpec()
{
    // The defaults describe a bare name: one match, no ordinal, no amount. single turns false as
    // soon as parse() meets a mark or number that changes this.
    name[0] = '\0';
    all = false;
    usable = true;
    count = 1;
    amount = 0;
    ordinal = 0;
    gold = silver = 0;
    finished = false;
    matched = counted = 0;
    single = true;
    exact = minus = false;
    selector = SELECT_NONE;
    one = true;
    case_letter = '1';
    split_amount = 0;
    viewer = nullptr;
    money_count = false;
}

// Fills the spec afresh, so one object can be parsed repeatedly, and returns the text after the
// target for the next argument. A null text returns null and leaves the spec unusable, which makes
// matches() refuse everything.
char* TargetSpec::parse(CHAR_DATA* viewer_or_null, char* text, int flags, char case_of_words, const char* skip_words)
{
    *this = TargetSpec();
    viewer = viewer_or_null;
    case_letter = case_of_words;
    if (!text) {
        usable = false;
        return nullptr;
    }
    char* p = skip_blanks(text);

    // At most one leading word is dropped, and only if it matches the list; otherwise p stays
    // where it was and the word is read as the target.
    if (skip_words) {
        char word[NAME_SIZE];
        char* after = split_first_word(p, word);
        if (keyword_matches(viewer, word, skip_words))
            p = after;
    }

    // The dot is looked for before the minus, so ".-name" sets both marks, while in "-.name" the
    // dot becomes part of the name.
    if (*p == '.') {
        exact = true;
        single = false;
        ++p;
    }
    if (*p == '-') {
        minus = true;
        single = false;
        ++p;
    }

    bool counts_allowed = (flags & TARGET_COUNTS) != 0;
    if (counts_allowed && (!prefix_differs("all", p) || !prefix_differs("все", p) || !prefix_differs("всё", p))) {
        // Each of the three words is three characters long.
        const char next = p[3];
        if (ends_word(next)) {
            all = true;
            count = ALL;
            one = single = false;
            return skip_blanks(p + 3);
        }
        // "all.sword" takes every match by name. "all*gold" does too, but the star also lets the
        // word be read as money. Any other character after the three letters leaves them as the
        // start of a name.
        if (next == '.' || next == '*') {
            count = ALL;
            one = single = false;
            counts_allowed = false;
            money_count = next == '*';
            p += 4;
        }
    }

    // Digits after a star, followed by the end, a blank or ".", are an
    // ordinal: 3*2 is the second of three.
    auto read_trailing_ordinal = [this](char*& at) {
        // Moves the position only on success; otherwise the digits stay in the text and become the
        // start of the name.
        if (!is_digit(*at))
            return false;
        int number;
        char next;
        char* tail = read_leading_number(at, &number, &next);
        if (!ends_word(next) && next != '.')
            return false;
        ordinal = number;
        at = next == '.' ? tail + 1 : tail;
        return true;
    };
    // The character after the digits decides their meaning: a blank or the end, or a dot before a
    // name, makes an ordinal ("2 sword", "2.sword"); a star makes a count ("3*sword"); a dot, one
    // digit and a star make an amount ("1.5*water").
    if (count != ALL && is_digit(*p)) {
        single = false;
        int number;
        char next;
        char* after = read_leading_number(p, &number, &next);
        if (ends_word(next) && number > 0) {
            ordinal = number;
            p = after;
        } else if (next == '*' && counts_allowed && number > 0) {
            // A count of nothing would take whole objects.
            count = number;
            one = false;
            // Money is considered only when no ordinal follows the star, so "50*gold" is a sum of
            // 50 while "50*2.gold" is looked up as a name.
            p = after + 1;
            if (!read_trailing_ordinal(p))
                money_count = true;
        } else if (next == '.' && !is_digit(after[1]) && !ends_word(after[1])) {
            ordinal = number;
            p = after + 1;
        } else if (next == '.' && is_digit(after[1]) && after[2] == '*' && counts_allowed &&
                   (number != 0 || after[1] != '0')) {
            // The amount is kept in tenths, the scale in which matches() compares it with an
            // object's weight: "2.5*" gives 2 * 10 + 5 = 25. Exactly one digit is allowed after
            // the dot; "1.25*" stays in the name.
            amount = int(clamp_to_int(int64_t(number) * 10 + (after[1] - '0')));
            one = false;
            p = after + 3;
            read_trailing_ordinal(p);
        }
        // Any other shape keeps the digits in the name.
    }

    p = skip_blanks(p);
    char* rest = (flags & TARGET_PHRASE) ? split_phrase(p, name) : split_first_word(p, name);

    // Nothing was named. With TARGET_NAME_ALL and no marks typed this means everything; otherwise
    // an ordinal alone suffices, so "3" is the third thing of any name, while "3*" is unusable.
    if (!name[0]) {
        if ((flags & TARGET_NAME_ALL) && single) {
            all = true;
            count = ALL;
            one = false;
        } else if (ordinal <= 0) {
            usable = false;
        }
        return rest;
    }
    // With this flag a name stands for all its matches. It also replaces a typed count, and since
    // matches() skips the ordinal test while count is ALL, a typed ordinal has no effect either.
    if ((flags & TARGET_NAME_ALL) && !minus) {
        count = ALL;
        one = false;
    }

    const int case_no = case_number(case_letter);
    // The name is kept even when a selector is recognised, because matches() still compares it for
    // exact targets and for characters to whom the selector does not apply.
    for (const SelectorRow& row : selector_rows) {
        if (selector_row_matches(row, name, case_no)) {
            selector = row.kind;
            return rest;
        }
    }
    if (money_count) {
        for (const SelectorRow& row : money_rows) {
            if (selector_row_matches(row, name, case_no)) {
                selector = row.kind;
                (row.kind == SELECT_SILVER ? silver : gold) = count;
                return rest;
            }
        }
    }
    return rest;
}

// Offer each candidate once, in list order: every fitting one advances the counters, so a repeated
// call would shift the ordinal. The object is judged if given, else the character, else the plain
// name. True means act on this candidate; finished may already be set by then, and later calls
// return false.
bool TargetSpec::matches(const char* plain_name, OBJ_DATA* obj, CHAR_DATA* ch)
{
    // Cleared on every call, so a split size never carries over from an earlier candidate to the
    // present one.
    split_amount = 0;
    // Setting finished for an unusable spec as well lets a caller's loop stop on that one flag.
    if (finished || !usable) {
        finished = true;
        return false;
    }
    if (!plain_name && !obj && !ch)
        return false;

    // An unlisted object is not swept up by "all"; it goes on to the name tests below.
    if (all && !(obj && unlisted_in_room(obj))) {
        if (obj && viewer && !can_see_obj(viewer, obj))
            return false;
        if (ch && viewer && !can_see_char(viewer, ch))
            return false;
    } else if (exact) {
        if (obj) {
            if (!exact_word_in_list(name, obj->name) || (viewer && !can_see_obj(viewer, obj)))
                return false;
        } else if (ch) {
            if (!char_named_exactly(name, ch, case_letter) || (viewer && !can_see_char(viewer, ch)))
                return false;
        } else if (!exact_word_in_list(name, plain_name)) {
            return false;
        }
    } else if (obj) {
        if (viewer && !can_see_obj(viewer, obj))
            return false;
        // Such an object answers only to one of its full keywords, and not to the name of an item
        // type even if that is among them.
        if (unlisted_in_room(obj) && (!exact_word_in_list(name, obj->name) || is_item_type_name(name)))
            return false;
        // An empty name, left by a bare ordinal, fits any object that passed the visibility test.
        if (name[0]) {
            switch (selector) {
            case SELECT_NONE:
                if (!obj_matches_in_case(name, obj, case_letter))
                    return false;
                break;
            case SELECT_OBJECT:
                break;
            case SELECT_INVENTORY:
                if (!obj->carried_by || obj->wear_loc != WEAR_NONE)
                    return false;
                break;
            case SELECT_EQUIPMENT:
                if (!obj->carried_by || obj->wear_loc == WEAR_NONE)
                    return false;
                break;
            case SELECT_CONTAINER:
                if (!obj->in_obj)
                    return false;
                break;
            // Selectors meant for characters or money fit no object.
            default:
                return false;
            }
        }
    } else if (ch) {
        if (viewer && !can_see_char(viewer, ch))
            return false;
        // The minus addresses undead servants by their servant name alone; keywords and selectors
        // are not consulted.
        if (minus) {
            if (!ch->undead || text_differs(name, undead_servant_name(ch)))
                return false;
        } else if (name[0]) {
            bool fits;
            switch (selector) {
            case SELECT_NONE:
                fits = char_matches_in_case(name, ch, case_letter);
                break;
            case SELECT_MOBILE:
                fits = ch->is_npc();
                break;
            case SELECT_PLAYER:
                fits = ch->is_pc();
                break;
            case SELECT_SELF:
                fits = viewer && ch == viewer;
                break;
            case SELECT_VICTIM:
                fits = viewer && viewer->fighting && ch == viewer->fighting;
                break;
            case SELECT_TANK:
                // The one the viewer's opponent is hitting, unless that is the viewer himself.
                fits = viewer && viewer->fighting && ch == viewer->fighting->fighting && ch != viewer;
                break;
            case SELECT_CARRIER:
                fits = viewer && viewer->mount && ch == viewer->mount;
                break;
            case SELECT_PET:
                fits = viewer && viewer->pet && ch == viewer->pet;
                break;
            case SELECT_BOSS:
                fits = viewer && viewer->fighting && ch == boss_of(viewer);
                break;
            // Selectors for objects or money mean nothing for a character, so the typed word is
            // tried as an ordinary name.
            default:
                fits = char_matches_in_case(name, ch, case_letter);
                break;
            }
            if (!fits)
                return false;
        }
    } else if (name[0] && !name_matches_keywords(name, plain_name)) {
        return false;
    }

    // counted includes the fitting candidates passed over by the ordinal, matched only those
    // accepted. For "2.orc" the first orc raises counted to 1 and is refused; the second makes it
    // 2, uses up the count and finishes the spec.
    ++counted;
    if (count != ALL) {
        if (ordinal > 0 && counted != ordinal)
            return false;
        const bool endless = obj && (obj->extra_flags & ITEM_INVENTORY);
        if (!obj) {
            --count;
        } else if (obj->extra_flags & ITEM_DIVISIBLE) {
            // A heap is counted in units, not objects. With weight 10 and unit weight 2 it holds
            // 5: a count of 3 sets split_amount to 6 and is used up, a count of 7 takes the whole
            // heap and leaves 2 for the next one. A bare name has count 1 and so takes one unit.
            if (obj->extra_flags & ITEM_HEAP) {
                const int unit = unit_weight(obj);
                const int units = obj->weight / unit;
                if (endless || count < units) {
                    split_amount = int(clamp_to_int(int64_t(count) * unit));
                    count = 0;
                } else {
                    count -= units;
                }
            } else if (amount > 0 && (endless || amount < obj->weight)) {
                split_amount = amount;
                amount = 0;
                count = 0;
            } else {
                // The object is taken whole and the remainder sought further: asking 50 of weight
                // 40 leaves 10 and the count untouched, so the search goes on. Without an amount
                // one whole object is enough.
                if (amount > 0)
                    amount -= obj->weight;
                if (amount <= 0)
                    count = 0;
            }
        } else if (endless) {
            // One accepted endless object satisfies the count, however large it is.
            count = 0;
        } else {
            --count;
        }
        if (count < 1)
            finished = true;
    }
    ++matched;
    return true;
}

// Tests a prototype by keywords and the nominative description without touching the counters.
// Ordinals, selectors and the case letter play no part, and an empty name fits everything.
bool TargetSpec::matches_prototype(const char* keywords, const char* short_descr) const
{
    if (!usable || finished)
        return false;
    if (all || !name[0])
        return true;
    char form[GRAM_TEXT_SIZE];
    declined_words(form, short_descr, '1');
    if (exact)
        return exact_word_in_list(name, keywords) || !text_differs(name, form);
    return name_matches_keywords(name, keywords) || name_matches_keywords(name, form);
}

bool TargetSpec::matches_mob_index(MOB_INDEX_DATA* proto)
{
    return proto && matches_prototype(proto->name, proto->short_descr);
}

bool TargetSpec::matches_obj_index(OBJ_INDEX_DATA* proto)
{
    return proto && matches_prototype(proto->name, proto->short_descr);
}

// Call right after the matches() that accepted obj, since it relies on split_amount. It returns
// either a new object placed beside obj or obj itself when there is nothing to split or creation
// fails, so callers must compare the two before treating the result as new.
OBJ_DATA* TargetSpec::take_quantity(OBJ_DATA* obj)
{
    if (!obj || !obj->valid || !obj->prototype)
        return obj;
    const bool endless = (obj->extra_flags & ITEM_INVENTORY) != 0;
    // Only a part smaller than the object splits it; an endless supply
    // gives a copy of whatever is asked.
    const bool partial = split_amount > 0 && (endless || split_amount < obj->weight);
    // An endless object is copied even when no split size was set; the copy then has its full
    // weight.
    if (!partial && !endless)
        return obj;

    OBJ_DATA* part = create_object(obj->prototype, obj->level, false);
    if (!part)
        return obj;
    part->level = obj->level;
    part->extra_flags = obj->extra_flags;
    part->wear_flags = obj->wear_flags;
    part->affected = obj->affected;
    replace_string(part->owner, obj->owner);
    part->weight = partial ? split_amount : obj->weight;
    // The cost follows the weight, so that splitting makes no money.
    part->cost = obj->weight > 0 ? int(int64_t(obj->cost) * part->weight / obj->weight) : obj->cost;
    if (!endless) {
        obj->weight -= part->weight;
        obj->cost -= part->cost;
    }
    place_beside(part, obj);
    return part;
}

// Reverses take_quantity(): gives weight and cost back and destroys the part, so split must not be
// used afterwards. An endless source lost nothing, so nothing is added to it.
void TargetSpec::undo_split(OBJ_DATA* source, OBJ_DATA* split)
{
    // take_quantity hands back the object itself when nothing was split.
    if (!source || !split || split == source || !split->valid)
        return;
    if (!(source->extra_flags & ITEM_INVENTORY)) {
        source->weight += split->weight;
        source->cost += split->cost;
    }
    destroy_object(split);
}

// ---------------------------------------------------------------------------
// Names in cases

bool char_matches_in_case(const char* name, CHAR_DATA* ch, char case_letter)
{
    if (!name || !*name || !ch)
        return false;
    char form[GRAM_TEXT_SIZE];
    // While a character is shape-shifted only the names of the form are tried; his own name does
    // not match.
    if (ch->is_morphed()) {
        if (name_matches_keywords(name, ch->form->name))
            return true;
        return is_declined_case(case_letter) &&
               name_matches_keywords(name, declined_words(form, ch->form->short_descr, case_letter));
    }
    if (name_matches_keywords(name, ch->name))
        return true;
    if (is_declined_case(case_letter) &&
        name_matches_keywords(name, declined_words(form, ch->short_descr, case_letter)))
        return true;
    // The nominative description is an extra chance for players only; a mobile answers to its
    // keywords and to the form of the requested case.
    return ch->is_pc() && name_matches_keywords(name, declined_words(form, ch->short_descr, '1'));
}

bool obj_matches_in_case(const char* name, OBJ_DATA* obj, char case_letter)
{
    if (!name || !*name || !obj)
        return false;
    if (name_matches_keywords(name, obj->name))
        return true;
    char form[GRAM_TEXT_SIZE];
    return is_declined_case(case_letter) &&
           name_matches_keywords(name, declined_words(form, obj->short_descr, case_letter));
}

// ---------------------------------------------------------------------------
// Searching other rooms

CHAR_DATA* find_char_in_other_room(bool by_target, CHAR_DATA* ch, ROOM_INDEX_DATA* room, TargetSpec* target, int id)
{
    // Returns the first fit in the room. By target it goes through matches() and advances its
    // counters; otherwise it compares the id, where 0 means none, or the name in case '5', and
    // leaves the spec unchanged.
    if (!ch || !room || !target)
        return nullptr;
    const bool other_room = room != ch->in_room;
    for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room) {
        if (rch == ch)
            continue;
        // Hiding is checked here only for other rooms; in the searcher's own room can_see_char()
        // alone decides. From outside, a hidden character is found through the scout bonus of
        // race, unless he has it too, or by a forester's eye in sectors from SECT_FIELD to
        // SECT_HILLS. MUD_RACE_HIDING switches both ways off.
        if (other_room && (rch->affected_by & AFF_HIDE)) {
            if (mud_state & MUD_RACE_HIDING)
                continue;
            RACE_DATA* own_race = char_race(ch);
            RACE_DATA* hidden_race = char_race(rch);
            const bool scout = own_race && (own_race->flags & RACE_SCOUT_BONUS) &&
                               !(hidden_race && (hidden_race->flags & RACE_SCOUT_BONUS));
            const bool forester = (ch->affected_by & AFF_FORESTER_EYE) && rch->in_room &&
                                  rch->in_room->sector >= SECT_FIELD && rch->in_room->sector <= SECT_HILLS;
            if (!scout && !forester)
                continue;
        }
        if (!can_see_char(ch, rch))
            continue;
        if (by_target) {
            if (target->matches(nullptr, nullptr, rch))
                return rch;
        } else if ((id != 0 && rch->id == unsigned(id)) || char_matches_in_case(target->name, rch, '5')) {
            return rch;
        }
    }
    return nullptr;
}

const char* ranged_place_text(int direction, int steps)
{
    if (direction < 0 || direction >= MAX_DIRECTIONS)
        return here_text;
    return steps > 1 ? far_texts[direction] : near_texts[direction];
}

// False means the text has no ranged prefix, or ch or out is null, and the caller may try another
// reading. True means the request was dealt with: *out holds the character found, or stays null
// after the searcher has been told why.
bool find_char_in_direction(CHAR_DATA* ch, CHAR_DATA** out, char* text, int flags)
{
    last_ranged_direction = -1;
    if (out)
        *out = nullptr;
    RangedPrefix prefix;
    if (!ch || !out || !parse_ranged_prefix(text, prefix))
        return false;

    const bool farsight = (ch->affected_by & AFF_FARSIGHT) != 0;
    if (prefix.distance == 2 && !farsight) {
        write_to_char("Ты не видишь так далеко.\r\n", ch);
        return true;
    }
    TargetSpec target;
    target.parse(ch, prefix.rest, flags, '1');
    if (!target.name[0]) {
        write_to_char("Не указано имя.\r\n", ch);
        return true;
    }
    if (target.selector == SELECT_SELF) {
        write_to_char("Оглянуться вокруг, чтобы найти себя? Лучше оглянуться в поисках доктора!\r\n", ch);
        return true;
    }
    if (!ch->in_room) {
        write_to_char("Нет тут таких.\r\n", ch);
        return true;
    }
    if (ch->in_room->room_flags & ROOM_SAFE) {
        write_to_char("Сначала высунь рыльце из безопасного места.\r\n", ch);
        return true;
    }

    // A bare name is first tried in case '5' in each room, then as an ordinary target. The first
    // try does not touch the counters, so the second starts clean. Ordinals, counts and marks need
    // matches() and get the second try alone.
    const bool two_passes = target.single && target.selector == SELECT_NONE;
    auto search = [&](ROOM_INDEX_DATA* room) {
        CHAR_DATA* found = two_passes ? find_char_in_other_room(false, ch, room, &target, 0) : nullptr;
        return found ? found : find_char_in_other_room(true, ch, room, &target, 0);
    };

    CHAR_DATA* found = nullptr;
    const char* place = here_text;
    const char* pending = nullptr;
    // The spec is shared by all rooms, so an ordinal counts across them: for "*.2.orc" with one
    // orc here and one to the north, the northern one is found.
    if (prefix.with_here)
        found = search(ch->in_room);
    for (int direction = 0; direction < MAX_DIRECTIONS && !found && !pending; ++direction) {
        if (!prefix.everywhere && direction != prefix.direction)
            continue;
        ROOM_INDEX_DATA* room = ch->in_room;
        for (int step = 1; step <= 2; ++step) {
            // Two rooms away only with farsight, whatever was asked.
            if ((step == 2 && !farsight) || (prefix.distance != 0 && step > prefix.distance))
                break;
            ROOM_INDEX_DATA* next = nullptr;
            // For "2n.orc" a door closed at the second step is reported, but one at the first step
            // just ends the search with the general answer. Without a distance digit the reason is
            // not told, since 0 equals no step.
            if (const char* blocked = step_blocked(ch, room, direction, flags, &next)) {
                // Blocked where the searcher aimed: tell why; before it or
                // on a wide search: that direction ends.
                if (prefix.distance == step)
                    pending = blocked;
                break;
            }
            room = next;
            // With distance 2 the nearer room is only passed through; its people are not searched.
            if (prefix.distance > step)
                continue;
            if ((found = search(room))) {
                last_ranged_direction = direction;
                place = ranged_place_text(direction, step);
                break;
            }
        }
    }

    if (pending) {
        write_to_char(pending, ch);
        last_ranged_direction = -1;
        return true;
    }
    if (!found) {
        write_to_char("Нет тут таких.\r\n", ch);
        return true;
    }
    // Only a wide search names the place; with a typed direction the searcher already knows where
    // he looked.
    if (prefix.everywhere)
        act(ch, nullptr, found, TO_CHAR, POS_DEAD, "Ты оглядываешься и обнаруживаешь $Cv %s!", place);
    *out = found;
    return true;
}

// ---------------------------------------------------------------------------

bool run_with_copy(CHAR_DATA* ch, DO_FUN function, const char* text)
{
    // The function gets a writable copy, so it may cut the text up without harming the caller's
    // string. The copy dies on return, so pointers into it must not be kept. A null text arrives
    // as an empty one.
    if (!function)
        return false;
    String copy(text ? text : "");
    return function(ch, copy.buffer());
}
