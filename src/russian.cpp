/*
 * Gives a character with a Latin name a Russian one and judges whether names are acceptable. Each
 * Russian name maps to a small file holding its owner's Latin name, so that file is what reserves
 * it. set_rus_name drives the sequence: path from the nominative, owner check, sound test, new
 * file, removal of the old file, declension, save. Text is handled as cp1251, one byte to a
 * letter, and the rule tables rely on that. Two functions return static buffers that their next
 * call overwrites, so copy a result that must last.
 */
#include "russian.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "comm.h"
#include "command_table.h"
#include "db.h"
#include "grammar.h"
#include "login.h"
#include "lookup.h"
#include "mem.h"
#include "names.h"
#include "nanny.h"
#include "paths.h"
#include "platform/files.h"
#include "save.h"
#include "skills.h"
#include "strutil.h"
#include "util.h"

namespace {

// Longest Latin name the proposals and the sound test look at; names are 12
// letters at most, so this only bounds the work on junk.
constexpr size_t MAX_SCAN_LENGTH = 64;

// Plain ASCII ranges, so the answer does not depend on the locale and a cp1251 Cyrillic byte never
// counts as Latin.
bool is_latin_letter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool in_set(const char* set, char c)
{
    // strchr also finds the terminator, so without the first test '\0' would belong to every set.
    // Callers pass '\0' for a missing neighbour and rely on getting false.
    return c != '\0' && strchr(set, c) != nullptr;
}

std::string lowered(const char* text)
{
    // Null is treated as an empty name, so callers may pass an unset string.
    std::string result(text ? text : "");
    for (char& c : result)
        c = lower_char(c);
    return result;
}

// The nominative of a declinable name: the stem and the first ending, the
// text up to the second "|" without the first.
std::string nominative_of(const char* name)
{
    std::string result;
    int bars = 0;
    // "Анн|а|ы|е|у|ой|е" gives "Анна": the first bar is skipped and the second ends the loop.
    // "Иван||а|у|а|ом|е" gives "Иван", as the first ending is empty, and a name without bars comes
    // back whole.
    for (const char* p = name ? name : ""; *p; ++p) {
        if (*p == '|') {
            if (++bars == 2)
                break;
            continue;
        }
        result += *p;
    }
    return result;
}

// Splits on blanks; stops early when visit returns true, which is returned.
template <typename Visit>
bool any_word(const char* text, Visit visit)
{
    std::string word;
    for (const char* p = text ? text : "";; ++p) {
        if (*p && !is_blank(*p)) {
            word += *p;
            continue;
        }
        // The terminator reaches this point like a blank does, so the last word is visited before
        // the loop ends. The empty test keeps runs of blanks from producing empty words.
        if (!word.empty() && visit(word.c_str()))
            return true;
        word.clear();
        if (!*p)
            return false;
    }
}

// ---------------------------------------------------------------------------
// Transliteration

struct TranslitRule {
    // Patterns are compared with the lower-cased, framed name, so they must be in lower case
    // themselves.
    const char* latin;   // "^" stands for either end of the name
    // The letter is looked at but not consumed; the next rule starts from it.
    const char* next;    // letters one of which must follow; null: any
    const char* russian;
    // Honoured by transliterate_name, which knows the sex; the variant search tries these rules
    // for everybody.
    bool female_only;
    // Matters only to the variant search, since transliterate_name stops at the first fitting rule
    // anyway.
    bool last;           // no later rule is tried at this place
};

// F and LAST merely label the two flag columns in the table below, so that the rare true values
// stand out.
constexpr bool F = true;
constexpr bool LAST = true;

// In the order they are tried.
const TranslitRule translit_rules[] = {
    {"^e", nullptr, "^э", false, false},    {"^jug", nullptr, "^джаг", false, LAST},
    {"^j", nullptr, "^дж", false, false},   {"^", nullptr, "^", false, false},
    {"^x", nullptr, "^з", false, false},    {"ai", nullptr, "ай", false, LAST},
    {"ayg", nullptr, "ауг", false, false},  {"ay^", nullptr, "ай^", false, false},
    {"al^", nullptr, "аль^", F, false},     {"a", nullptr, "а", false, false},
    {"a", nullptr, "э", false, false},      {"a", nullptr, "эй", false, LAST},
    {"b", nullptr, "б", false, LAST},       {"ch", nullptr, "ч", false, LAST},
    {"ck", nullptr, "к", false, LAST},      {"c", "iey", "с", false, false},
    {"c", nullptr, "к", false, LAST},       {"dj", nullptr, "дж", false, false},
    {"d", nullptr, "д", false, LAST},       {"ee", nullptr, "и", false, LAST},
    {"ei", nullptr, "ей", false, false},    {"el^", nullptr, "ель^", F, false},
    {"ey^", nullptr, "ей^", false, false},  {"e", nullptr, "е", false, false},
    {"e^", nullptr, "^", false, LAST},      {"e", nullptr, "и", false, LAST},
    {"f", nullptr, "ф", false, LAST},       {"ght", nullptr, "т", false, LAST},
    {"gh", nullptr, "г", false, false},     {"g", nullptr, "г", false, false},
    {"g", nullptr, "ж", false, LAST},       {"h", nullptr, "х", false, LAST},
    {"is", "e", "айз", false, LAST},        {"ia^", nullptr, "ия^", F, false},
    {"ie^", nullptr, "и^", F, false},       {"iee", nullptr, "ае", false, false},
    {"il^", nullptr, "иль^", F, false},     {"i", nullptr, "и", false, false},
    {"i", nullptr, "ай", false, LAST},      {"ji", nullptr, "жи", false, false},
    {"jae", nullptr, "жае", false, false},  {"ja", nullptr, "я", false, false},
    {"ju", nullptr, "ю", false, false},     {"jo", nullptr, "е", false, false},
    {"je", nullptr, "е", false, false},     {"jh", nullptr, "дж", false, LAST},
    {"j", nullptr, "й", false, LAST},       {"kh", nullptr, "х", false, LAST},
    {"k", nullptr, "к", false, LAST},       {"l", nullptr, "л", false, LAST},
    {"m", nullptr, "м", false, LAST},       {"n", nullptr, "н", false, LAST},
    {"oi", nullptr, "ой", false, false},    {"oo", nullptr, "у", false, LAST},
    {"oy^", nullptr, "ой^", false, LAST},   {"o", nullptr, "о", false, false},
    {"o", nullptr, "оу", false, LAST},      {"ph", nullptr, "ф", false, LAST},
    {"p", nullptr, "п", false, LAST},       {"qu", nullptr, "кв", false, false},
    {"q", nullptr, "к", false, LAST},       {"rh", nullptr, "р", false, false},
    {"r", nullptr, "р", false, LAST},       {"sh", nullptr, "ш", false, LAST},
    {"s", nullptr, "с", false, LAST},       {"th^", nullptr, "фь^", F, false},
    {"th", nullptr, "т", false, false},     {"th", nullptr, "ц", false, false},
    {"th", nullptr, "цз", false, LAST},     {"t", nullptr, "т", false, LAST},
    {"u", nullptr, "у", false, false},      {"u", nullptr, "а", false, false},
    {"u", nullptr, "ю", false, LAST},       {"v", nullptr, "в", false, LAST},
    {"wh", nullptr, "в", false, false},     {"w", nullptr, "в", false, LAST},
    {"x", nullptr, "кс", false, false},     {"ya", nullptr, "я", false, LAST},
    {"yu", nullptr, "ю", false, LAST},      {"yo", nullptr, "е", false, LAST},
    {"ye", nullptr, "е", false, LAST},      {"y", nullptr, "и", false, false},
    {"y^", nullptr, "ай^", false, LAST},    {"zh", nullptr, "ж", false, false},
    {"z", nullptr, "з", false, LAST},
};
// Pins the row count, so a row lost or added by accident while editing the table stops the build.
static_assert(sizeof translit_rules / sizeof translit_rules[0] == 85);

// The length of the rule's pattern when it fits at the place, else 0.
size_t rule_fits(const TranslitRule& rule, const char* at)
{
    const size_t length = strlen(rule.latin);
    if (strncmp(at, rule.latin, length) != 0)
        return 0;
    // The pattern has matched in full, so at[length] is at worst the terminator, which in_set
    // refuses. With {"c", "iey"}, "ci" fits and gives "с", while "ca" falls through to the later
    // rule giving "к".
    if (rule.next && !in_set(rule.next, at[length]))
        return 0;
    return length;
}

// "^" + the lower-cased name + "^".
std::string framed(const char* name)
{
    // The marks let a table entry such as "^j" or "e^" apply only at an end of the name, with no
    // special case in the matching code.
    return "^" + lowered(name) + "^";
}

// The framing marks dropped, the first letter upper case.
std::string unframed(const std::string& text)
{
    std::string result;
    for (char c : text)
        if (c != '^')
            result += c;
    if (!result.empty())
        result[0] = upper_char(result[0]);
    return result;
}

// State shared by the whole recursion. wanted is the number of the variant to pick or, when
// listing, the most variants to show; result is filled only when found reaches wanted.
struct VariantSearch {
    CHAR_DATA* ch = nullptr;
    int wanted = 0;
    bool list = false;
    int found = 0;
    std::string result;
};

// True once the search has what it wanted.
bool find_variants(const std::string& latin, size_t place, std::string& built, VariantSearch& search)
{
    // The whole name is consumed, so built is one complete variant. Variants are numbered in the
    // order they are reached and not compared with earlier ones, so one spelling reached by two
    // routes takes two numbers.
    if (place == latin.size()) {
        const std::string name = unframed(built);
        ++search.found;
        // Listing changes only the output, not the order of the walk. That is why a number shown
        // in the list picks the same name in a later call without it.
        if (search.list)
            print_to_char(search.ch, "%d: %-12s%s\r\n", search.found, name.c_str(),
                          is_name_allowed(name.c_str()) ? "" : " {R(запрещено правилами){x");
        if (search.found >= search.wanted) {
            search.result = name;
            return true;
        }
        return false;
    }
    // Depth-first over the rules in table order. "Bob" is framed as "^bob^"; "o" first gives "о"
    // and then "оу", so variant 1 is "Боб" and variant 2 is "Боуб". Reordering the table renumbers
    // the variants.
    for (const TranslitRule& rule : translit_rules) {
        const size_t length = rule_fits(rule, latin.c_str() + place);
        if (!length)
            continue;
        const size_t mark = built.size();
        built += rule.russian;
        const bool done = find_variants(latin, place + length, built, search);
        // Undoes this rule's letters before the next one is tried; all levels of the recursion
        // build into the same string.
        built.resize(mark);
        if (done)
            return true;
        // Reached after everything under this rule has been explored, so a last rule cuts off
        // later alternatives at this place but none deeper in the name.
        if (rule.last)
            break;
    }
    // No rule left for this place. Unlike transliterate_name, which skips an unknown character,
    // the search abandons the branch, so a name with such a character yields no variants.
    return false;
}

// ---------------------------------------------------------------------------
// Sound-alike pairs

struct SoundPair {
    // Both sides are non-empty, so each step of SoundMatch moves forward in both names and the
    // recursion ends.
    const char* latin;   // "^" marks either end of the name
    const char* russian; // without "ь" and "ъ", "е" for "ё"
};

// Every transliteration rule is covered, so a proposed name always sounds
// like its English one; the rest are the spellings players use by ear or by
// the look of the letters. The order only decides what is tried first.
const SoundPair sound_pairs[] = {
    // Ends of the name.
    {"^", "^"}, {"^j", "^дж"}, {"e^", "^"}, {"h^", "^"}, {"sion^", "шн^"}, {"tion^", "шн^"},
    {"ture^", "ча^"}, {"age^", "идж^"}, {"ous^", "ус^"}, {"ous^", "ос^"}, {"ism^", "изм^"}, {"mb^", "м^"},
    {"es^", "с^"}, {"ey^", "и^"}, {"er^", "р^"},
    // Letter groups, longest first.
    {"shch", "щ"}, {"ough", "о"}, {"ough", "аф"}, {"ough", "у"}, {"sch", "щ"}, {"sch", "ш"}, {"tch", "ч"},
    {"ght", "т"}, {"ght", "йт"}, {"igh", "ай"}, {"iee", "ае"},
    {"ch", "ч"}, {"ch", "х"}, {"ch", "к"}, {"ch", "ш"}, {"ck", "к"}, {"cc", "кс"}, {"cc", "к"}, {"cc", "ч"},
    {"cz", "ч"}, {"cz", "ц"}, {"dg", "дж"}, {"gh", "г"}, {"gn", "н"}, {"gu", "г"}, {"jh", "дж"}, {"kh", "х"},
    {"kn", "н"}, {"ph", "ф"}, {"pn", "н"}, {"ps", "с"}, {"qu", "кв"}, {"qu", "к"}, {"rh", "р"}, {"sc", "с"},
    {"sc", "ш"}, {"sh", "ш"}, {"sz", "ш"}, {"th", "т"}, {"th", "ф"}, {"th", "ц"}, {"th", "цз"}, {"th", "д"},
    {"th", "с"}, {"th", "з"}, {"ts", "ц"}, {"tz", "ц"}, {"wh", "в"}, {"wh", "у"}, {"wh", "х"}, {"wr", "р"},
    {"xc", "кс"}, {"zh", "ж"}, {"ja", "я"}, {"ju", "ю"}, {"jo", "е"}, {"je", "е"}, {"ya", "я"}, {"yu", "ю"},
    {"yo", "е"}, {"ye", "е"}, {"ia", "я"}, {"iu", "ю"}, {"io", "е"},
    // Double letters read as one.
    {"bb", "б"}, {"dd", "д"}, {"ff", "ф"}, {"gg", "г"}, {"kk", "к"}, {"ll", "л"}, {"mm", "м"}, {"nn", "н"},
    {"pp", "п"}, {"rr", "р"}, {"ss", "с"}, {"tt", "т"}, {"zz", "ц"}, {"zz", "з"}, {"ee", "и"}, {"ee", "е"},
    {"oo", "у"},
    // Vowel groups.
    {"ae", "е"}, {"ae", "э"}, {"ai", "ей"}, {"ai", "э"}, {"au", "о"}, {"au", "ау"}, {"aw", "о"}, {"ay", "эй"},
    {"ay", "ей"}, {"ay", "ай"}, {"ea", "и"}, {"ea", "е"}, {"ei", "ай"}, {"ei", "и"}, {"eu", "ю"}, {"eu", "ев"},
    {"ew", "ю"}, {"ey", "ей"}, {"ey", "ай"}, {"ie", "и"}, {"ie", "ай"}, {"oa", "о"}, {"oe", "о"}, {"oe", "е"},
    {"oh", "о"}, {"ou", "у"}, {"ou", "ау"}, {"ou", "о"}, {"ow", "оу"}, {"ow", "ау"}, {"ow", "о"}, {"oy", "ой"},
    {"ue", "ю"}, {"ue", "у"}, {"uy", "ай"},
    // Single letters, and the Latin letters that look like Cyrillic ones.
    {"a", "а"}, {"a", "э"}, {"a", "эй"}, {"a", "е"}, {"a", "о"}, {"a", "я"}, {"b", "б"}, {"b", "в"},
    {"c", "к"}, {"c", "с"}, {"c", "ц"}, {"c", "ч"}, {"d", "д"}, {"e", "е"}, {"e", "э"}, {"e", "и"},
    {"f", "ф"}, {"g", "г"}, {"g", "ж"}, {"g", "дж"}, {"h", "х"}, {"h", "г"}, {"h", "н"}, {"i", "и"},
    {"i", "ай"}, {"i", "й"}, {"i", "ы"}, {"i", "е"}, {"j", "й"}, {"j", "ж"}, {"j", "дж"}, {"j", "х"},
    {"k", "к"}, {"l", "л"}, {"m", "м"}, {"m", "т"}, {"n", "н"}, {"n", "п"}, {"o", "о"}, {"o", "оу"},
    {"o", "а"}, {"p", "п"}, {"p", "р"}, {"q", "к"}, {"r", "р"}, {"r", "г"}, {"s", "с"}, {"s", "з"},
    {"s", "ш"}, {"t", "т"}, {"u", "у"}, {"u", "а"}, {"u", "ю"}, {"u", "и"}, {"v", "в"}, {"w", "в"},
    {"w", "у"}, {"w", "ш"}, {"x", "кс"}, {"x", "х"}, {"x", "з"}, {"y", "и"}, {"y", "й"},
    {"y", "ы"}, {"y", "ай"}, {"y", "у"}, {"z", "з"}, {"z", "ц"}, {"z", "ж"},
};
// The same guard as for the transliteration rules: a changed number of pairs has to be
// acknowledged here.
static_assert(sizeof sound_pairs / sizeof sound_pairs[0] == 200);

// Decides whether both framed names can be cut into the same sequence of sound pairs. It is a
// backtracking search with a table of dead ends, and a match must use up both strings completely,
// including their closing marks.
class SoundMatch {
public:
    // The strings are kept by reference and must outlive the object. The grid has one cell for
    // each pair of places, the ends included, hence the + 1 on both sizes.
    SoundMatch(const std::string& latin, const std::string& russian)
        : latin_(latin), russian_(russian), failed_((latin.size() + 1) * (russian.size() + 1), false)
    {
    }

    // Remembers the places already known not to match, so that a name full
    // of alternatives cannot make the search explode.
    bool from(size_t i, size_t j)
    {
        // Both names must end together; if just one is used up, no pair fits any more and the
        // place is recorded as failed.
        if (i == latin_.size() && j == russian_.size())
            return true;
        if (failed_[i * (russian_.size() + 1) + j])
            return false;
        // For "^mike^" and "^майк^" the path is "^" to "^", "m" to "м", "i" to "ай", "k" to "к",
        // then "e^" to "^", which swallows the silent final letter. Other readings of "i" are
        // tried first and dropped.
        for (const SoundPair& pair : sound_pairs) {
            const size_t latin_length = strlen(pair.latin);
            const size_t russian_length = strlen(pair.russian);
            // Near the end of a string, compare looks at the shorter remainder, which then differs
            // from the pattern, so i and j cannot run past the ends.
            if (latin_.compare(i, latin_length, pair.latin) == 0 &&
                russian_.compare(j, russian_length, pair.russian) == 0 && from(i + latin_length, j + russian_length))
                return true;
        }
        // Whether the rest matches depends only on i and j, not on how they were reached, so one
        // failure holds for every later visit. Each place runs through the pairs at most once.
        failed_[i * (russian_.size() + 1) + j] = true;
        return false;
    }

private:
    const std::string& latin_;
    const std::string& russian_;
    std::vector<bool> failed_;
};

// ---------------------------------------------------------------------------
// Declension

struct DeclensionRow {
    // Rows are tried from the top and the first that fits wins, so rows with a specific letter
    // here must stay above the null row for the same last letter.
    const char* before; // letters one of which must come before the last; null: any
    const char* last;
    // Six endings, each led by a bar. The first is the nominative one and repeats the last letter
    // of the name, or is empty where the name ends in a consonant that stays in the stem.
    const char* endings;
};

// Shared by the declension tables and the Cyrillic letter rules, so a change here affects both.
constexpr const char* VOWELS_RU = "аеиоуыэюя";

// "Лука" has "к" before the last letter and takes the first row, giving "Лук|а|и|е|у|ой|е";
// "Никита" passes the first three and takes the general one, giving "Никит|а|ы|е|у|ой|е". Names
// whose last letter is in no row stay undeclined.
const DeclensionRow male_declension[] = {
    {"кгх", "а", "|а|и|е|у|ой|е"},
    {"чшщж", "а", "|а|и|е|у|ей|е"},
    {VOWELS_RU, "а", ""},
    {nullptr, "а", "|а|ы|е|у|ой|е"},
    {"и", "й", "|й|я|ю|я|ем|и"},
    {nullptr, "й", "|й|я|ю|я|ем|е"},
    {nullptr, "я", "|я|и|е|ю|ей|е"},
    {nullptr, "ь", "|ь|я|ю|я|ем|е"},
    {nullptr, "бвгджзклмнпрстфхцчшщ", "||а|у|а|ом|е"},
};

// Names of women ending in a consonant stay undeclined.
const DeclensionRow female_declension[] = {
    {"кгх", "а", "|а|и|е|у|ой|е"},
    {"чшщж", "а", "|а|и|е|у|ей|е"},
    {VOWELS_RU, "а", ""},
    {nullptr, "а", "|а|ы|е|у|ой|е"},
    {"и", "я", "|я|и|и|ю|ей|и"},
    {nullptr, "я", "|я|и|е|ю|ей|е"},
    {nullptr, "ь", "|ь|и|и|ь|ью|и"},
};

template <size_t N>
const char* declension_endings(const DeclensionRow (&rows)[N], char before, char last)
{
    // A one-letter name arrives with before as '\0', which in_set refuses, so only rows with a
    // null before can fit it.
    for (const DeclensionRow& row : rows)
        if ((!row.before || in_set(row.before, before)) && in_set(row.last, last))
            return row.endings;
    return "";
}

// ---------------------------------------------------------------------------
// The name rules

// Stems of obscene words, in both alphabets; a name containing one is
// refused whatever else it holds. Chosen so that ordinary names (Глеб,
// Аманда, Шахерезада, Sebastian) do not contain any.
const char* const forbidden_stems[] = {
    "хуй",   "хуя",   "хуе",   "хуи",   "хую",   "пизд",  "пезд",   "ебал",   "ебан",  "ебат",  "ебла",
    "ебло",  "ебну",  "ебуч",  "бля",   "мудак", "мудил", "залуп",  "гандон", "гондон", "пидор", "пидар",
    "педик", "шлюх",  "дроч",  "жоп",   "говн",  "сука",  "huy",    "huj",    "xuy",   "pizd",  "pezd",
    "ebal",  "eban",  "ebat",  "eblo",  "ebla",  "blya",  "blja",   "mudak",  "mudil", "zalup", "gandon",
    "gondon", "pidor", "pidar", "shluh", "droch", "zhop",  "govn",
};
// Keeps the number of stems deliberate, as with the other tables.
static_assert(sizeof forbidden_stems / sizeof forbidden_stems[0] == 51);

// Letter classes of one alphabet for letters_acceptable. A letter outside vowels counts as a
// consonant. no_double lists letters that may not be doubled, hard those that tolerate few
// neighbours, soft the consonants allowed beside a hard one, and liquid those that make a run of
// three consonants passable.
struct LetterClasses {
    const char* vowels;
    const char* no_double;
    const char* soft;
    const char* liquid;
    const char* hard;
};

const LetterClasses latin_letters = {"aeiouy", "hjqwxy", "bdlmnrvz", "lmnr", "gqwx"};
const LetterClasses cyrillic_letters = {VOWELS_RU, "жйхцчшщъыь", "бвгдзйлмнр", "йлмнр", "жфхцчшщ"};

// The letters of a lower-cased name that passed the alphabet check.
bool letters_acceptable(const std::string& name, bool latin)
{
    const LetterClasses& classes = latin ? latin_letters : cyrillic_letters;
    const size_t n = name.size();
    // Gives '\0' outside the name, which is neither vowel nor consonant. The index is signed so
    // that looking back from the first letters gives a negative number and not a huge one.
    auto at = [&](long i) { return i >= 0 && size_t(i) < n ? name[size_t(i)] : '\0'; };
    auto vowel = [&](char c) { return in_set(classes.vowels, c); };
    auto consonant = [&](char c) { return c != '\0' && !vowel(c); };

    int doubles = 0;
    int triples = 0;
    bool has_vowel = false;
    bool has_consonant = false;
    for (long i = 0; size_t(i) < n; ++i) {
        const char c = at(i);
        const char before = at(i - 1);
        const char after = at(i + 1);
        // Counts adjacent equal letters; a letter that may not double, or a third equal letter in
        // a row, refuses the name at once.
        if (c == before) {
            ++doubles;
            if (in_set(classes.no_double, c) || c == at(i - 2))
                return false;
        }
        if (vowel(c)) {
            has_vowel = true;
            // Three vowels in a row are refused, whichever they are.
            if (vowel(before) && vowel(at(i - 2)))
                return false;
            continue;
        }
        has_consonant = true;
        // A hard letter may follow a consonant only if that one is soft and no consonant comes
        // after; a consonant following it must be soft too. In Latin, "lxa" passes, "txa" fails
        // because "t" is not soft, and "lxn" fails because "x" has consonants on both sides.
        if (in_set(classes.hard, c)) {
            if (consonant(before) && (!in_set(classes.soft, before) || consonant(after)))
                return false;
            if (consonant(after) && !in_set(classes.soft, after))
                return false;
        }
        // Here c closes a run of three consonants. Its first or last must be liquid, all three
        // must differ, and a fourth is refused. The "ndr" of "andrew" passes and counts as one
        // triple; the "rnst" of "ernst" fails on its fourth consonant.
        if (consonant(before) && consonant(at(i - 2))) {
            const char first = at(i - 2);
            if (!in_set(classes.liquid, first) && !in_set(classes.liquid, c))
                return false;
            if (first == before || before == c || first == c)
                return false;
            if (consonant(at(i - 3)))
                return false;
            ++triples;
        }
        if (latin)
            continue;
        // From here on the rules are for Russian letters only. "й" needs a vowel before it and so
        // cannot open a name. Both signs need a suitable consonant before them; "ь" may end a
        // name, while "ъ" must be followed by "е", "ю" or "я".
        if (c == 'й' && !vowel(before))
            return false;
        if (c == 'ъ' && (i == 0 || !after || !in_set("бвгдзлмнпрст", before) || !in_set("еюя", after)))
            return false;
        if (c == 'ь' && (i == 0 || !in_set("бвгдзлмнпрстф", before) || (after && !in_set("еюяобвдкмпст", after))))
            return false;
    }
    int distinct = 0;
    // A letter is counted only where it first occurs, which gives the number of different letters.
    for (size_t i = 0; i < n; ++i)
        if (name.find(name[i]) == i)
            ++distinct;
    // Limits over the whole name: at most two doublings, at most one run of three consonants, both
    // kinds of letter, and at least three different letters. "anna" has just two different ones
    // and is refused, while "hanna" has three and passes.
    return doubles < 3 && has_vowel && has_consonant && triples < 2 && distinct > 2;
}

bool is_clan_name(const char* name)
{
    for (CLAN_DATA* clan = clan_first; clan; clan = clan->next)
        if (!text_differs(name, clan->name))
            return true;
    return false;
}

// A Latin name may not begin a word of an area's name; a Russian one may not
// be a word of its Russian name.
bool is_area_word(const char* name, bool latin)
{
    for (AREA_DATA* area = area_first; area; area = area->next) {
        if (latin) {
            if (any_word(area->name, [&](const char* word) { return !prefix_differs(name, word); }))
                return true;
            continue;
        }
        char nominative[GRAM_TEXT_SIZE];
        // The Russian name is stored in declinable form, so it is turned into plain text before it
        // is split into words.
        gram_string(nominative, area->rus_name ? area->rus_name : "", 'i');
        if (any_word(nominative, [&](const char* word) { return !text_differs(name, word); }))
            return true;
    }
    return false;
}

// Skill groups join this test when their table exists.
bool is_skill_word(const char* name, bool latin)
{
    auto same = [&](const char* word) { return !text_differs(name, word); };
    for (const SKILL_ENTRY& skill : skill_table) {
        // An entry without a name marks the end of the filled part of the table.
        if (!skill.name)
            break;
        if (latin) {
            if (any_word(skill.name, same))
                return true;
            continue;
        }
        char nominative[GRAM_TEXT_SIZE];
        gram_string(nominative, skill.rus_name ? skill.rus_name : "", 'i');
        if (any_word(nominative, same))
            return true;
    }
    return false;
}

bool is_command_name(const char* name)
{
    // The table ends at a row without a first English name. The other name slots of a row may be
    // null, hence the test before each comparison.
    for (const COMMAND_DATA* row = cmd_table; row->name[0]; ++row)
        for (int i = 0; i < COMMAND_NAMES; ++i)
            if ((row->name[i] && !text_differs(name, row->name[i])) ||
                (row->rname[i] && !text_differs(name, row->rname[i])))
                return true;
    return false;
}

// Object prototypes would be exempt when they carry a unique id (persistent
// containers and the like); prototypes have no such field yet, so every one
// is tested.
bool is_prototype_keyword(const char* name)
{
    // Mobile and object prototypes are hashed into the same number of buckets, so one loop walks
    // both tables.
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket) {
        for (MOB_INDEX_DATA* proto = mob_index_bucket(bucket); proto; proto = proto->next)
            if (exact_word_in_list(name, proto->name))
                return true;
        for (OBJ_INDEX_DATA* proto = obj_index_bucket(bucket); proto; proto = proto->next)
            if (exact_word_in_list(name, proto->name))
                return true;
    }
    return false;
}

bool has_forbidden_stem(const std::string& name)
{
    // A plain substring search against lower-case stems, so the name must already be lower-cased.
    for (const char* stem : forbidden_stems)
        if (name.find(stem) != std::string::npos)
            return true;
    return false;
}

} // namespace

void to_name_case(char* name)
{
    if (!name)
        return;
    // Works in place: everything is lowered first, then the first letter raised, so any mix of
    // cases gives the same spelling.
    lower_string(name);
    name[0] = upper_char(name[0]);
}

int check_name_alphabet(const char* name)
{
    if (!name)
        return -1;
    // The first letter chooses the alphabet for the whole name, so a mix of Latin and Cyrillic
    // letters gives -1, as does an empty name.
    const bool latin = is_latin_letter(static_cast<unsigned char>(name[0]));
    if (!latin && !is_cyrillic_letter(static_cast<unsigned char>(name[0])))
        return -1;
    int length = 0;
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (latin ? !is_latin_letter(c) : !is_cyrillic_letter(c))
            return -1;
        if (++length > MAX_NAME_LENGTH)
            return -1;
    }
    // The one two-letter name let through; all others need at least three letters.
    if (length == 2 && !text_differs(name, "Ak"))
        return length;
    return length >= 3 ? length : -1;
}

bool is_name_allowed(const char* name)
{
    // Has to come first: letters_acceptable picks one set of letter classes for the whole name and
    // expects nothing but letters of that alphabet.
    if (check_name_alphabet(name) < 0)
        return false;
    // Lower-cased once for all the tests below, since the stems and letter classes are written in
    // lower case.
    const std::string lower = lowered(name);
    const char* word = lower.c_str();
    const bool latin = is_latin_letter(static_cast<unsigned char>(word[0]));
    if (is_forbidden_name(word) || is_clan_name(word) || is_area_word(word, latin) || is_skill_word(word, latin) ||
        is_command_name(word))
        return false;
    if (race_by_name(word, false) || class_index(word) >= 0)
        return false;
    if (is_prototype_keyword(word))
        return false;
    // Refuses names by their ending in either alphabet; "peter", for instance, falls to "er".
    if (!suffix_differs("er", word) || !suffix_differs("or", word) || !suffix_differs("ор", word) ||
        !suffix_differs("ер", word))
        return false;
    return letters_acceptable(lower, latin) && !has_forbidden_stem(lower);
}

char* transliterate_name(const char* latin, char* out, size_t size, int sex)
{
    if (!out || size == 0)
        return out;
    const std::string name = framed(latin);
    std::string result;
    // Takes the first fitting rule at each place and never goes back, so table order alone decides
    // the result. "Edith" becomes "Эдифь" for a woman through the "th^" rule; for anyone else that
    // rule is passed over and "th" gives "Эдит".
    for (size_t place = 0; place < name.size();) {
        size_t length = 0;
        for (const TranslitRule& rule : translit_rules) {
            if (rule.female_only && sex != SEX_FEMALE)
                continue;
            if ((length = rule_fits(rule, name.c_str() + place))) {
                result += rule.russian;
                break;
            }
        }
        // A character no rule knows is left out.
        place += length ? length : 1;
    }
    strzcpy(out, int(size), unframed(result).c_str());
    return out;
}

// With list set it prints up to n numbered variants and a prompt and returns null. Otherwise it
// returns the nth variant in a static buffer that the next such call overwrites, or null after
// telling ch that the number is wrong.
const char* rus_name_variants(CHAR_DATA* ch, const char* latin, int n, bool list)
{
    // No rule gives more than two Russian letters for each Latin one, so the 64 letters allowed
    // below become at most 128, which fits with the terminator. A rule with a longer expansion
    // would need this checked again.
    static char variant[4 * MAX_SCAN_LENGTH];
    if (list)
        print_to_char(ch, "Поиск русских имен, созвучных имени '%s'...\r\n", latin ? latin : "");
    VariantSearch search;
    search.ch = ch;
    search.wanted = n;
    search.list = list;
    const std::string name = framed(latin);
    std::string built;
    // A longer name skips the search and leaves found at 0, so it ends in the same messages as a
    // name without variants.
    if (n > 0 && latin && strlen(latin) <= MAX_SCAN_LENGTH)
        find_variants(name, 0, built, search);
    if (list) {
        if (search.found > 0)
            print_to_char(ch, "Введите номер варианта (1..%d) или имя целиком {C>>{x ", search.found);
        else
            write_to_char("Ни одного варианта не найдено. Рекомендуется сменить английский вариант имени.\r\n", ch);
        return nullptr;
    }
    // The search stops as soon as it reaches n, so a smaller count means it ran out of variants
    // first.
    if (n <= 0 || search.found < n) {
        write_to_char("Неправильный номер.\r\n", ch);
        return nullptr;
    }
    strzcpy(variant, int(sizeof variant), search.result.c_str());
    return variant;
}

bool names_sound_alike(const char* latin, const char* russian)
{
    if (!latin || !russian)
        return false;
    std::string cyrillic;
    // Brings the Russian name to the spelling used by sound_pairs, which has neither "ь" nor "ъ"
    // and writes "е" for "ё". A declinable name is compared by its nominative alone.
    for (char c : lowered(nominative_of(russian).c_str())) {
        if (c == 'ь' || c == 'ъ')
            continue;
        cyrillic += c == 'ё' ? 'е' : c;
    }
    // Bounds the grid and the recursion of SoundMatch: with the two marks added, 64 letters on
    // each side make 67 x 67 cells.
    if (strlen(latin) > MAX_SCAN_LENGTH || cyrillic.size() > MAX_SCAN_LENGTH)
        return false;
    const std::string english = framed(latin);
    cyrillic = "^" + cyrillic + "^";
    return SoundMatch(english, cyrillic).from(0, 0);
}

char* make_name_declension(const char* name, char* out, size_t size, int sex)
{
    if (!out || size == 0)
        return out;
    strzcpy(out, int(size), name ? name : "");
    to_name_case(out);
    const size_t length = strlen(out);
    if (length == 0)
        return out;
    const char last = lower_char(out[length - 1]);
    const char before = length > 1 ? lower_char(out[length - 2]) : '\0';
    // Any sex other than male uses the female table, in which a name ending in a consonant has no
    // row.
    const char* endings = sex == SEX_MALE ? declension_endings(male_declension, before, last)
                                          : declension_endings(female_declension, before, last);
    // When nothing applies, out keeps the plain name without bars, a form that nominative_of and
    // set_rus_name accept as well.
    if (!*endings)
        return out;
    // The first ending repeats the last letter, which then leaves the stem.
    std::string declined(out);
    // "Анна" loses its final "а" and becomes "Анн|а|ы|е|у|ой|е". For a man's "Иван" endings[1] is
    // a bar, so nothing is removed and the result is "Иван||а|у|а|ом|е". Both hold six bars, the
    // number set_rus_name expects; out needs room for the endings too.
    if (endings[1] == last)
        declined.pop_back();
    declined += endings;
    strzcpy(out, int(size), declined.c_str());
    return out;
}

const char* rus_name_path(const char* russian)
{
    // а..я in cp1251 order.
    static const char* const letters[32] = {"a",  "b",  "v",  "g",  "d",  "e",  "_g", "z",  "i",  "j", "k",
                                            "l",  "m",  "n",  "o",  "p",  "r",  "s",  "t",  "u",  "f", "h",
                                            "c",  "_c", "w",  "_w", "_q", "_y", "_b", "_e", "_u", "_a"};
    // Overwritten by the next call, so a caller that needs two paths must copy the first.
    static char path[1024];
    // The path depends only on the lower-cased nominative, so the plain and the declined form of a
    // name lead to the same file.
    const std::string nominative = lowered(nominative_of(russian).c_str());
    if (nominative.size() < 3 || nominative.size() > size_t(MAX_NAME_LENGTH))
        return nullptr;
    std::string file;
    for (char c : nominative) {
        const unsigned char letter = static_cast<unsigned char>(c);
        // Bytes below 0xE0 have no entry in letters. This refuses Latin letters, separators and
        // also "ё", which cp1251 keeps outside the run from "а" to "я".
        if (letter < 0xE0)
            return nullptr;
        // "Женя" becomes "_gen_a". An underscore occurs only as the first half of a two-character
        // code, so two different names cannot share a file name.
        file += letters[letter - 0xE0];
    }
    make_path(path, mud.path[PATH_RUSSIAN_DIR], file.c_str(), "", false);
    return *path ? path : nullptr;
}

// False covers a missing file as well as unusable content, and out is then left untouched.
// set_rus_name treats both cases as a name that nobody holds.
bool read_name_file(const char* path, char (&out)[MAX_NAME_LENGTH + 1])
{
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    // One byte more than the longest name is read, so that an overlong file shows itself by its
    // length; the other extra byte is for the terminator.
    char buffer[MAX_NAME_LENGTH + 2];
    const size_t length = fread(buffer, 1, sizeof buffer - 1, file);
    fclose(file);
    if (length < 1 || length > size_t(MAX_NAME_LENGTH))
        return false;
    buffer[length] = '\0';
    // The content names a player file: anything but a plain name (a path, a
    // line end, a zero byte) is refused here, before anyone builds a path.
    if (check_name_alphabet(buffer) != int(length))
        return false;
    memcpy(out, buffer, length + 1);
    return true;
}

bool write_name_file(const char* path, const char* english)
{
    // The same test as in read_name_file, so a name that could not be read back is not written.
    if (!path || check_name_alphabet(english) < 0)
        return false;
    char name[MAX_NAME_LENGTH + 1];
    strzcpy(name, int(sizeof name), english);
    to_name_case(name);
    ReplacementFile file(path);
    FILE* stream = file.stream();
    if (!stream)
        return false;
    // Just the letters are written, without a line end or terminator, because read_name_file
    // refuses content with anything else in it.
    fwrite(name, 1, strlen(name), stream);
    return file.commit();
}

bool rus_delete(const char* russian)
{
    const char* path = rus_name_path(russian);
    // Having nothing to delete counts as success, whether the name has no path or its file is
    // already gone.
    if (!path || remove(path) == 0 || errno == ENOENT)
        return true;
    log_bug("rus_delete: ошибка при удалении файла русского имени '%s' для '%s'", path, russian);
    return false;
}

// Gives ch the Russian name, plain or already declined. Messages go to actor if there is one, else
// to ch. Up to the write of the new file a refusal changes nothing; ch itself is altered only
// after both name files are settled.
bool set_rus_name(CHAR_DATA* actor, CHAR_DATA* ch, const char* russian, bool must_sound_alike)
{
    if (!ch)
        return false;
    CHAR_DATA* to = actor ? actor : ch;
    int bars = 0;
    for (const char* p = russian ? russian : ""; *p; ++p)
        bars += *p == '|';
    // Either a plain name, which is declined below, or a complete set of six endings; any other
    // number of bars is refused.
    const char* found = (bars == 0 || bars == 6) ? rus_name_path(russian) : nullptr;
    if (!found) {
        write_to_char("Некорректное русское имя.\r\n", to);
        return false;
    }
    // Copied because rus_name_path is called again for the old name and reuses its buffer.
    const std::string path = found;

    char owner[MAX_NAME_LENGTH + 1];
    // A file already naming ch is no obstacle, so a character can set the same name again, for
    // example with other endings.
    if (read_name_file(path.c_str(), owner) && text_differs(owner, ch->name)) {
        print_to_char(to, "Это русское имя уже занято персонажем '%s'.\r\n", owner);
        return false;
    }
    if (must_sound_alike && !names_sound_alike(ch->name, russian)) {
        write_to_char("Английское и русское имена должны быть похожи.\r\n", to);
        return false;
    }
    if (!write_name_file(path.c_str(), ch->name)) {
        print_to_char(to, "Не удалось создать файл русского имени '%s'.\r\n", path.c_str());
        return false;
    }

    // The old name's file goes, unless it is the same file or reserves the
    // name for somebody else.
    if (const char* old_found = rus_name_path(ch->short_descr)) {
        const std::string old_path = old_found;
        // Compared as paths, so a change of endings alone does not delete the file just written.
        // An old file that is already missing is not an error.
        if (old_path != path && !(read_name_file(old_path.c_str(), owner) && text_differs(owner, ch->name)) &&
            remove(old_path.c_str()) != 0 && errno != ENOENT) {
            print_to_char(to, "Не удалось удалить файл русского имени '%s'.\r\n", old_path.c_str());
            // The new reservation is withdrawn, since ch keeps the old name and would otherwise
            // hold two.
            remove(path.c_str());
            return false;
        }
    }

    char declined[GRAM_TEXT_SIZE];
    // Endings given by the caller are kept as they are; make_name_declension derives them only for
    // a plain name.
    if (bars == 6)
        strzcpy(declined, int(sizeof declined), russian);
    else
        make_name_declension(russian, declined, ch->sex);
    // The name has to be replaced before save_character runs, so that the saved character carries
    // the new one.
    replace_string(ch->short_descr, declined);
    ch->position = POS_STANDING;
    save_character(ch);
    update_multi_rus_name(ch);
    write_to_char("Готово.\r\n", to);
    return true;
}
