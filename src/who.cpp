// who, iwho and count: the list of the players in the world, its filter,
// its sort order and the day's maximum.
#include "who.h"

#include "arguments.h"
#include "channels.h"
#include "character.h"
#include "clans.h"
#include "classes.h"
#include "comm.h"
#include "fight_rules.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "login.h"
#include "lookup.h"
#include "mem.h"
#include "nanny.h"
#include "stats.h"
#include "superclass.h"
#include "tables.h"
#include "title_ranks.h"
#include "util.h"
#include "visibility.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Trust from 102 up takes the immortals' branch of the filter and stays out of the counts of iwho
// and count. The ranks and the total of who compare with LEVEL_HERO instead.
constexpr int WHO_IMMORTAL_TRUST = 102;

// The most players seen at once since the server started.
int day_maximum = 0;

// Indexed by pk_status, which both lists clamp to 0..3 first; a further status would need a tag
// here and wider clamps there.
const char* const who_pk_tags[4] = {"{Wнет{x", "{GPK{x", "{Y(PK){x", "{R(-PK-){x"};

// Names of the superclasses by the member's alignment (good, neutral,
// evil) and sex (male, female).
const char* const superclass_alignment_names[SUPERCLASS_COUNT][3][2] = {
    {{"светлый рыцарь", "светлая валькирия"}, {"рыцарь", "валькирия"}, {"тёмный рыцарь", "тёмная валькирия"}},
    {{"белый колдун", "белая ведьма"}, {"колдун", "ведьма"}, {"чёрный колдун", "чёрная ведьма"}},
    {{"ниндзя", "ниндзя"}, {"ниндзя", "ниндзя"}, {"ниндзя", "ниндзя"}},
    {{"некромант", "некромант"}, {"некромант", "некромант"}, {"некромант", "некромант"}},
    {{"паладин", "паладин"}, {"паладин", "паладин"}, {"паладин", "паладин"}},
    {{"светлый друид", "светлая друидесса"}, {"друид", "друидесса"}, {"тёмный друид", "тёмная друидесса"}},
    {{"оборотень", "оборотень"}, {"оборотень", "оборотень"}, {"оборотень", "оборотень"}},
};

// Circle titles 0..6 by superclass, male and female.
const char* const circle_titles[SUPERCLASS_COUNT][7][2] = {
    {{"Зелёный Клинок", "Зелёный Клинок"},
     {"Серый Клинок", "Серый Клинок"},
     {"Чёрный Клинок", "Чёрный Клинок"},
     {"Кровавый Клинок", "Кровавый Клинок"},
     {"Рыцарь Клинка", "Рыцарь Клинка"},
     {"Мастер Клинка", "Мастер Клинка"},
     {"Грандмастер Клинка", "Грандмастер Клинка"}},
    {{"Ученик Чародея", "Ученица Чародея"},
     {"Младший Чародей", "Младшая Волшебница"},
     {"Чародей", "Волшебница"},
     {"Старший Чародей", "Старшая Волшебница"},
     {"Боевой Маг", "Боевая Колдунья"},
     {"Мастер Магии", "Мастер Магии"},
     {"Архимаг", "Архимаг"}},
    {{"Претендент Теней", "Претендентка Теней"},
     {"Послушник Теней", "Послушница Теней"},
     {"Воин Теней", "Воин Теней"},
     {"Скрывающийся в Тени", "Скрывающаяся в тени"},
     {"Слившийся с Тенью", "Слившаяся с Тенью"},
     {"Мастер Теней", "Мастер Теней"},
     {"Грандмастер Теней", "Грандмастер Теней"}},
    {{"Ученик", "Ученица"},
     {"Кандидат", "Кандидатка"},
     {"Чёрный Маг", "Чёрный Маг"},
     {"Практик Чёрной Магии", "Практик Чёрной Магии"},
     {"Эксперт Чёрной Магии", "Эксперт Чёрной Магии"},
     {"Мастер Чёрной Магии", "Мастер Чёрной Магии"},
     {"Сын Смерти", "Дочь Смерти"}},
    {{"Верующий", "Верующая"},
     {"Неофит", "Неофит"},
     {"Брат", "Сестра"},
     {"Посвящённый", "Посвящённая"},
     {"Воин Веры", "Воин Веры"},
     {"Адепт", "Адепт"},
     {"Святой", "Святая"}},
    {{"Ученик Леса", "Ученица Леса"},
     {"Лесник", "Лесник"},
     {"Знахарь", "Знахарка"},
     {"Друг Леса", "Подруга Леса"},
     {"Леший", "Леший"},
     {"Мастер Древа", "Мастер Древа"},
     {"Брат Леса", "Сестра Леса"}},
    {{"Ученик", "Ученица"},
     {"Коготь", "Коготь"},
     {"Клык", "Клык"},
     {"Рог", "Рог"},
     {"Зверь", "Зверь"},
     {"Вожак", "Вожак"},
     {"Безликий", "Безликая"}},
};

// Rows follow the order of superclass_table, because named_group_word uses one index for the word
// here and for the marker and name there.
const char* const superclass_words[SUPERCLASS_COUNT] = {"knight|рыцарь",   "wizard|колдун",  "ninja|ниндзя",
                                                        "necromancer|некромант", "paladin|паладин", "druid|друид",
                                                        "lycanthrope|оборотень"};

// Case is folded in the typed word alone, so the second argument must be given in lower case. Both
// must end together: "Clan" fits "clan", while "cla" and "clans" do not.
bool word_is(const char* word, const char* whole)
{
    for (; *word && *whole; ++word, ++whole)
        if (lower_char(*word) != *whole)
            return false;
    return !*word && !*whole;
}

// A word below the minimum length is refused before the keywords are tried, so short input can
// still be taken as the beginning of a name.
bool word_matches(CHAR_DATA* viewer, const char* word, const char* alternatives, size_t min_length)
{
    return strlen(word) >= min_length && keyword_matches(viewer, word, alternatives);
}

// One sort word with the length from which it counts. The header is a complete line, ready to be
// appended to the list's heading.
struct WhoSortWord {
    const char* alternatives;
    size_t min_length;
    int mode; // -1: reverse
    const char* header;
};

// The minimum lengths keep similar words apart: "byra" could be byrace or byrang, so both need 5
// letters, and byclan and byclass first differ at the sixth. A new row needs a length chosen
// against its neighbours.
constexpr WhoSortWord who_sort_words[] = {
    {"reverse|обратная", 3, -1, "{wСортировка по убыванию.{x\r\n"},
    {"bylevel|поуровню", 3, WHO_SORT_LEVEL, "{wСортировка по уровням.{x\r\n"},
    {"byname|поимени", 3, WHO_SORT_NAME, "{wСортировка по именам.{x\r\n"},
    {"byrace|порасе", 5, WHO_SORT_RACE, "{wСортировка по расам.{x\r\n"},
    {"byrang|порангу", 5, WHO_SORT_RANK, "{wСортировка по рангам.{x\r\n"},
    {"byclan|поклану", 6, WHO_SORT_CLAN, "{wСортировка по кланам.{x\r\n"},
    {"byclass|поклассу", 6, WHO_SORT_CLASS, "{wСортировка по классам.{x\r\n"},
    {"byremort|поремортам", 4, WHO_SORT_CLASSES, "{wСортировка по числу ремортов.{x\r\n"},
    {"unsorted|ассорти", 3, WHO_SORT_UNSORTED, "{wСортировка отменена (в порядке входа в игру).{x\r\n"},
};

// The first fitting row wins; null tells the caller to go on and try the word as a criterion.
const WhoSortWord* sort_word(CHAR_DATA* viewer, const char* word)
{
    for (const WhoSortWord& row : who_sort_words)
        if (word_matches(viewer, word, row.alternatives, row.min_length))
            return &row;
    return nullptr;
}

int trust_of(CHAR_DATA* ch)
{
    return trust_level(ch);
}

bool in_pk(CHAR_DATA* ch)
{
    return ch->pcdata && ch->pcdata->pk_status != 0;
}

// The main class counts as one and each entry of more_classes adds another; a character without
// player data counts as having one class.
int class_count(CHAR_DATA* ch)
{
    return ch->pcdata ? 1 + int(ch->pcdata->more_classes.size()) : 1;
}

// The marks are bits of the act flags, and a single one of them is enough.
bool has_superclass_mark(CHAR_DATA* ch)
{
    for (const SUPERCLASS_TYPE& row : superclass_table)
        if (ch->act & row.marker)
            return true;
    return false;
}

// The result may point into one static buffer that a later call overwrites, so a caller needing
// two texts at once must copy the first. A character without a race gives an empty text.
const char* race_who_text(CHAR_DATA* ch, bool russian)
{
    static char text[GRAM_TEXT_SIZE];
    const RACE_DATA* race = ch->race;
    if (!race)
        return "";
    // The short name kept for the player list is preferred; an empty one falls through to the
    // race's general names.
    if (race->pc_race) {
        const char* who = russian ? race->pc_race->rus_who_name : race->pc_race->who_name;
        if (who && who[0])
            return who;
    }
    if (russian && race->rus_name && race->rus_name[0])
        return gram_string(text, race->rus_name, '1');
    return race->name ? race->name : "";
}

// Never null, so the comparison can use it directly. The empty text puts clanless players first in
// ascending order.
const char* clan_name_of(CHAR_DATA* ch)
{
    return ch->pcdata && ch->pcdata->clan && ch->pcdata->clan->name ? ch->pcdata->clan->name : "";
}

// An index outside the class table, or no player data, gives an empty text. The name field is used
// in both languages, so sorting by class does not depend on the viewer's language.
const char* class_name_of(CHAR_DATA* ch)
{
    const int c = ch->pcdata ? ch->pcdata->char_class : -1;
    return c >= 0 && c < CLASS_COUNT ? class_table[c].name : "";
}

// Leading blanks and control characters are skipped, the rest is compared with case. Bytes are
// taken as unsigned so that letters beyond ASCII sort after the Latin ones: "  Bob" equals "Bob",
// and "Ab" against "B" gives -1.
int compare_text(const char* a, const char* b)
{
    while (*a && static_cast<unsigned char>(*a) <= 32)
        ++a;
    while (*b && static_cast<unsigned char>(*b) <= 32)
        ++b;
    for (; *a && *a == *b; ++a, ++b) {
    }
    return int(static_cast<unsigned char>(*a)) - int(static_cast<unsigned char>(*b));
}

// Only the beginning of the line is supplied here; the text passed in must bring its own colour
// reset and line end.
void add_header(WhoFilter& filter, bool only, const char* text)
{
    filter.header_text += only ? "{wВ списке только " : "{wИз списка исключены ";
    filter.header_text += text;
}

// The format must hold exactly two %s: first the "only" or "excluded" opening, then the name.
void add_named_header(WhoFilter& filter, bool only, const char* format, const char* name)
{
    char line[GRAM_TEXT_SIZE];
    snprintf(line, sizeof line, format, only ? "{wВ списке только " : "{wИз списка исключены ", name);
    filter.header_text += line;
}

// The first array says whether the criterion is asked at all, the second which answer passes.
// Naming the same criterion again replaces the earlier wish.
void set_criterion(WhoFilter& filter, int criterion, bool only)
{
    filter.active[criterion] = true;
    filter.wanted[criterion] = only;
}

// A criterion word at or above its minimum length; false when the word is
// none of them.
bool criterion_word(CHAR_DATA* viewer, const char* word, bool only, WhoFilter& filter, bool& refused)
{
    // The tests run in order and the first fit wins. A true result with refused set means the word
    // was known but not allowed to this viewer: the message has been sent and the caller must
    // stop.
    const int trust = trust_of(viewer);
    const int64_t comm = viewer->comm;
    if (word_matches(viewer, word, "superclass|суперкласс", 3)) {
        set_criterion(filter, WHO_ANY_SUPERCLASS, only);
        add_header(filter, only, "игроки, имеющие суперкласс.{x\r\n");
    } else if (word_matches(viewer, word, "helpers|помощники", 4)) {
        // This relies on who_parse_filter having filled in the permission before it reads the
        // first word.
        if (!filter.sees_helpers) {
            write_to_char("Ты не можешь видеть помощников новичков.\r\n", viewer);
            refused = true;
            return true;
        }
        set_criterion(filter, WHO_HELPERS, only);
        add_header(filter, only, "Helper-ы.{x\r\n");
    } else if (word_matches(viewer, word, "newbies|новички", 4)) {
        if (trust < WHO_IMMORTAL_TRUST && !(comm & COMM_HELPER)) {
            write_to_char("Ты не можешь видеть новичков.\r\n", viewer);
            refused = true;
            return true;
        }
        set_criterion(filter, WHO_NEWBIES, only);
        add_header(filter, only, "Новички.{x\r\n");
    } else if (word_matches(viewer, word, "testers|тестеры", 4)) {
        if (trust < WHO_IMMORTAL_TRUST && !(comm & COMM_BETA_TESTER)) {
            write_to_char("Ты не можешь видеть тестеров.\r\n", viewer);
            refused = true;
            return true;
        }
        set_criterion(filter, WHO_TESTERS, only);
        add_header(filter, only, "Тестеры.{x\r\n");
    } else if (word_matches(viewer, word, "immortals|бессмертные", 3)) {
        set_criterion(filter, WHO_IMMORTALS, only);
        add_header(filter, only, "{DБессмертные.{x\r\n");
    } else if (word_matches(viewer, word, "female|женщины", 3)) {
        set_criterion(filter, WHO_FEMALE, only);
        add_header(filter, only, "персонажи женского пола.{x\r\n");
    } else if (word_matches(viewer, word, "male|мужчины", 3)) {
        set_criterion(filter, WHO_MALE, only);
        add_header(filter, only, "персонажи мужского пола{x\r\n");
    } else if (word_is(word, "clan")) {
        // The whole word is required here, so a longer word with the same beginning can still
        // reach the clan names or become a player's name.
        set_criterion(filter, WHO_ANY_CLAN, only);
        add_header(filter, only, "клановые игроки.{x\r\n");
    } else if (word_is(word, "pk")) {
        // The range is measured from the viewer himself, so he must take part in PK and stand no
        // higher than LEVEL_HERO for the question to have an answer.
        if (!in_pk(viewer) || trust > LEVEL_HERO) {
            write_to_char("Ты не участвуешь в поединках между игроками.\r\n", viewer);
            refused = true;
            return true;
        }
        set_criterion(filter, WHO_PK_RANGE, only);
        add_header(filter, only, "те, кто у тебя в PK range.{x\r\n");
    } else if (word_matches(viewer, word, "pkall|allpk|всепк|пквсе", 3)) {
        set_criterion(filter, WHO_ALL_PK, only);
        add_header(filter, only, "те, кто участвует в PK.{x\r\n");
    } else if (word_matches(viewer, word, "group|группа", 3)) {
        set_criterion(filter, WHO_GROUP, only);
        add_header(filter, only, "те, с кем ты можешь объединиться в группу.{x\r\n");
    } else if (word_matches(viewer, word, "wanted|розыск", 4)) {
        // High trust is enough here even without taking part in PK, unlike the range criterion
        // above.
        if (!in_pk(viewer) && trust < WHO_IMMORTAL_TRUST) {
            write_to_char("Ты не участвуешь в поединках между игроками.\r\n", viewer);
            refused = true;
            return true;
        }
        set_criterion(filter, WHO_WANTED, only);
        add_header(filter, only, "воры, убийцы и мелкие наглецы.{x\r\n");
    } else if (word_is(word, "mlt")) {
        set_criterion(filter, WHO_MULTICLASS, only);
        add_header(filter, only, "игроки, прошедшие реморт.{x\r\n");
    } else {
        return false;
    }
    return true;
}

// A superclass, class, race or clan named by a word of 3 or more letters.
bool named_group_word(CHAR_DATA* viewer, const char* word, bool only, WhoFilter& filter)
{
    // One or two letters are left to the caller, which takes them as the beginning of a name.
    if (strlen(word) < 3)
        return false;
    const bool russian = filter.russian;
    // Superclasses are tried before classes, then races, then clans, and the first hit ends the
    // search. Each kind has one slot in the filter, so a second class word, for example, replaces
    // the first.
    for (int i = 0; i < SUPERCLASS_COUNT; ++i)
        if (keyword_matches(viewer, word, superclass_words[i])) {
            set_criterion(filter, WHO_SUPERCLASS, only);
            filter.superclass_mask = superclass_table[i].marker;
            add_named_header(filter, only, "%sигроки суперкласса %s.{x\r\n",
                             russian ? superclass_table[i].rus_name[0] : superclass_table[i].name);
            return true;
        }
    for (int i = 0; i < CLASS_COUNT; ++i) {
        char alternatives[128];
        // The two names are joined with a bar, the form in which keyword_matches takes its
        // alternatives elsewhere in this file.
        snprintf(alternatives, sizeof alternatives, "%s|%s", class_table[i].name, class_table[i].rus_name);
        if (keyword_matches(viewer, word, alternatives)) {
            set_criterion(filter, WHO_CLASS, only);
            filter.char_class = i;
            add_named_header(filter, only, "%sигроки класса %s.{x\r\n",
                             russian ? class_table[i].rus_name : class_table[i].name);
            return true;
        }
    }
    // A race without player data is passed over rather than refused, so the word can still name a
    // clan or a player.
    if (RACE_DATA* race = race_by_name(word, true); race && race->pc_race) {
        set_criterion(filter, WHO_RACE, only);
        filter.race = race;
        char name[GRAM_TEXT_SIZE];
        add_named_header(filter, only, "%sигроки расы %s.{x\r\n",
                         russian && race->rus_name && race->rus_name[0] ? gram_string(name, race->rus_name, '1')
                                                                        : race->name);
        return true;
    }
    if (CLAN_DATA* clan = clan_by_name(word)) {
        set_criterion(filter, WHO_CLAN, only);
        filter.clan = clan;
        add_named_header(filter, only, "%sигроки клана %s.{x\r\n", clan->name);
        return true;
    }
    return false;
}

// The typed text must begin either the character's own name or its Russian form, whatever the
// viewer's language; case is ignored.
bool name_fits(CHAR_DATA* target, const std::string& name)
{
    char russian[GRAM_TEXT_SIZE];
    target->name_in_language(russian, true, 'i');
    const auto prefix_of = [&](const char* text) {
        // The length is tested first, which keeps the loop below within the candidate name.
        if (!text || name.size() > strlen(text))
            return false;
        for (size_t i = 0; i < name.size(); ++i)
            if (lower_char(name[i]) != lower_char(text[i]))
                return false;
        return true;
    };
    return prefix_of(target->name) || prefix_of(russian);
}

// A criterion not asked for lets everyone through. For "not clan" the wanted answer is false, so a
// clanless player, whose value is false, passes and a clan member does not.
bool answer(const WhoFilter& filter, int criterion, bool value)
{
    return !filter.active[criterion] || filter.wanted[criterion] == value;
}

} // namespace

// Besides immortals and the helpers themselves, newbies may see who the helpers are. A null viewer
// may not.
bool who_sees_helpers(CHAR_DATA* viewer)
{
    return viewer && (trust_of(viewer) >= WHO_IMMORTAL_TRUST || (viewer->comm & COMM_HELPER) || viewer->is_newbie());
}

bool who_parse_filter(CHAR_DATA* viewer, const char* argument, WhoFilter& filter)
{
    // The filter is reset before anything else, so a caller's old criteria never mix with the new
    // ones, and the viewer's permissions are then set before the words are read.
    filter = WhoFilter();
    filter.russian = is_russian(viewer);
    filter.sees_helpers = who_sees_helpers(viewer);
    filter.header = !(viewer->comm & COMM_NOADVISE);
    // The splitter walks a writable string, so the argument is copied; the copy must live as long
    // as the pointer into it.
    std::string rest_text = argument ? argument : "";
    char* rest = rest_text.data();
    // Both flags are raised by "not" and dropped by the next word: one turns that word into an
    // exclusion, the other catches a doubled "not" and one standing before a sort word.
    bool excluded = false;
    bool after_not = false;
    for (;;) {
        char word[256];
        rest = split_first_word(rest, word);
        if (!word[0])
            break;
        if (word_is(word, "not")) {
            if (after_not) {
                write_to_char("Два раза подряд \"{Wnot{x\".\r\n", viewer);
                return false;
            }
            char next[256];
            // The next word is only looked at: the returned position is ignored, so the following
            // turn reads the same word again.
            split_first_word(rest, next);
            if (!next[0]) {
                write_to_char("\"{Wnot{x\" не может быть последним аргументом.\r\n", viewer);
                return false;
            }
            after_not = true;
            excluded = true;
            continue;
        }
        // The flags are saved and then cleared at once, so "not" covers a single word: "not clan
        // male" excludes clan members and asks for men.
        const bool only = !excluded;
        const bool was_not = after_not;
        after_not = false;
        excluded = false;
        // The dash forces the rest to be read as a name, so "-clan" looks for players whose names
        // begin with "clan". A lone dash goes on as an ordinary word.
        if (word[0] == '-' && word[1]) {
            if (!filter.name.empty()) {
                print_to_char(viewer, "Одно имя: %s уже задано. Попытка задать второе: %s.\r\n", filter.name.c_str(),
                              word + 1);
                return false;
            }
            filter.name = word + 1;
            set_criterion(filter, WHO_NAME, only);
            add_named_header(filter, only, "%sигроки с именами, начинающимися с %s.{x\r\n", filter.name.c_str());
            continue;
        }
        // Sort words come before the criteria. They have no opposite, hence the refusal after
        // "not".
        if (const WhoSortWord* sort = sort_word(viewer, word)) {
            if (was_not) {
                print_to_char(viewer, "\"{Wnot{x\" перед аргументом \"%s\" ставить нельзя.\r\n", word);
                return false;
            }
            // Reverse only flips the direction and leaves the sort key alone, so "reverse byname"
            // and "byname reverse" ask for the same order.
            if (sort->mode < 0)
                filter.reverse = true;
            else
                filter.sort = sort->mode;
            filter.header_text += sort->header;
            continue;
        }
        bool refused = false;
        // A refused word ends the parse without a further message, because criterion_word has
        // already told the player why.
        if (criterion_word(viewer, word, only, filter, refused)) {
            if (refused)
                return false;
            continue;
        }
        if (named_group_word(viewer, word, only, filter))
            continue;
        if (!filter.name.empty()) {
            print_to_char(viewer, "Одно имя: %s уже задано. Попытка задать второе: %s.\r\n", filter.name.c_str(), word);
            return false;
        }
        // Whatever fitted nothing above is taken as the beginning of a player's name. Unknown
        // words therefore raise no error until a second one appears.
        filter.name = word;
        set_criterion(filter, WHO_NAME, only);
        add_named_header(filter, only, "%sигроки с именами, начинающимися с %s.{x\r\n", word);
    }
    return true;
}

bool who_filter_matches(CHAR_DATA* viewer, CHAR_DATA* target, const WhoFilter& filter)
{
    // Characters without a connection are left out, as are those whose wizard invisibility hides
    // them from the viewer. No criterion can bring them back.
    if (!target || !target->desc || !can_see_wizinvis(viewer, target))
        return false;
    const int sex = target->sex;
    const bool name_ok = !filter.active[WHO_NAME] || name_fits(target, filter.name) == filter.wanted[WHO_NAME];
    const bool sex_ok = answer(filter, WHO_MALE, sex == SEX_MALE) && answer(filter, WHO_FEMALE, sex == SEX_FEMALE);
    const int trust = trust_of(target);
    // Immortals are judged by name, sex and the immortals criterion alone. Any other active
    // criterion drops them even when negated, so "not clan" lists no immortals.
    if (trust >= WHO_IMMORTAL_TRUST) {
        if (filter.active[WHO_IMMORTALS] && !filter.wanted[WHO_IMMORTALS])
            return false;
        if (!sex_ok || !name_ok)
            return false;
        for (int c : {WHO_HELPERS, WHO_NEWBIES, WHO_TESTERS, WHO_ANY_SUPERCLASS, WHO_CLASS, WHO_SUPERCLASS, WHO_RACE,
                      WHO_ANY_CLAN})
            if (filter.active[c])
                return false;
        for (int c : {WHO_CLAN, WHO_MULTICLASS, WHO_PK_RANGE, WHO_ALL_PK, WHO_GROUP, WHO_WANTED})
            if (filter.active[c])
                return false;
        return true;
    }
    // Asking for immortals leaves every mortal out; "not immortals" passes this point and goes on
    // to the other criteria.
    if (filter.active[WHO_IMMORTALS] && filter.wanted[WHO_IMMORTALS])
        return false;
    const PC_DATA* pc = target->pcdata;
    CLAN_DATA* clan = pc ? pc->clan : nullptr;
    const bool mortal = trust < WHO_IMMORTAL_TRUST;
    // All criteria must agree: "male clan" lists men who are in a clan. The two range tests are
    // measured from the viewer and differ in the last argument, true for PK and false for
    // grouping.
    return answer(filter, WHO_HELPERS, (target->comm & COMM_HELPER) != 0) &&
           answer(filter, WHO_NEWBIES, target->is_newbie()) &&
           answer(filter, WHO_TESTERS, (target->comm & COMM_BETA_TESTER) != 0) &&
           answer(filter, WHO_ANY_SUPERCLASS, has_superclass_mark(target)) &&
           answer(filter, WHO_SUPERCLASS, (target->act & filter.superclass_mask) != 0) &&
           answer(filter, WHO_CLASS, has_class(target, filter.char_class)) &&
           answer(filter, WHO_RACE, target->race == filter.race) &&
           answer(filter, WHO_ANY_CLAN, clan != nullptr && mortal) &&
           answer(filter, WHO_CLAN, clan != nullptr && clan == filter.clan && mortal) &&
           answer(filter, WHO_MULTICLASS, is_multiclass(target)) && sex_ok &&
           answer(filter, WHO_PK_RANGE, in_pk(target) && in_level_range(viewer, target, true)) &&
           answer(filter, WHO_ALL_PK, in_pk(target)) &&
           answer(filter, WHO_GROUP, in_level_range(viewer, target, false)) && name_ok &&
           answer(filter, WHO_WANTED, pc && pc->is_damned() && mortal);
}

// The rank picks a player's group in who, his title and the order of ties. It runs from 0, no
// rank, to 9 for trust above LEVEL_HERO; the ranks between need three classes and a superclass
// mark.
int who_rank(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata || ch->is_npc())
        return 0;
    if (trust_of(ch) > LEVEL_HERO)
        return 9;
    const int classes = class_count(ch);
    if (classes < 3 || !has_superclass_mark(ch))
        return 0;
    const int status = ch->pcdata->pk_status;
    // This special case must come first: such a player is also below level 101, and the general
    // rule would give him 5 instead of 4.
    if (ch->level == 49 && status && ch->pcdata->clan_status == 10 && classes > 3)
        return 4;
    const bool three = classes == 3;
    // Up to level 100 PK decides between the pairs: without it, three classes give 1 and more give
    // 2; with it, 3 and 5.
    if (ch->level <= 100) {
        if (status == 0)
            return three ? 1 : 2;
        return three ? 3 : 5;
    }
    if (status == 0)
        return three ? 1 : 6;
    // With status 3 the number of classes no longer matters. At level 101 a clan status of 9 gives
    // 8 and one of 7 gives 7, while status 1 with four classes gives 6.
    if (status == 3)
        return ch->pcdata->clan_status < 8 ? 7 : 8;
    return three ? 3 : 6;
}

// Negative means that the first player goes before the second in ascending order; the caller
// handles reversal. Missing names count as empty.
int who_compare(CHAR_DATA* a, CHAR_DATA* b, int sort, bool russian)
{
    int order = 0;
    switch (sort) {
    case WHO_SORT_LEVEL:
        order = a->level - b->level;
        break;
    case WHO_SORT_NAME:
        order = compare_text(a->name ? a->name : "", b->name ? b->name : "");
        break;
    case WHO_SORT_CLAN:
        order = compare_text(clan_name_of(a), clan_name_of(b));
        break;
    case WHO_SORT_CLASS:
        order = compare_text(class_name_of(a), class_name_of(b));
        break;
    case WHO_SORT_CLASSES:
        order = class_count(a) - class_count(b);
        break;
    case WHO_SORT_RACE: {
        // The first text is copied because both calls may answer with the same static buffer;
        // without the copy the two races could compare as equal.
        const std::string race_a = race_who_text(a, russian);
        order = compare_text(race_a.c_str(), race_who_text(b, russian));
        break;
    }
    case WHO_SORT_RANK:
        return who_rank(a) - who_rank(b);
    default:
        return 0;
    }
    // Ties are settled by rank, the lower one first; players equal in both count as equal.
    return order ? order : who_rank(a) - who_rank(b);
}

void who_sort(std::vector<CHAR_DATA*>& players, const WhoFilter& filter)
{
    // Unsorted keeps the order in which the players were collected from the character list.
    if (filter.sort == WHO_SORT_UNSORTED)
        return;
    // Reversal turns the sign test instead of negating the result: equal players must give false
    // both ways, as std::sort requires. Their order among themselves is not fixed.
    std::sort(players.begin(), players.end(), [&](CHAR_DATA* a, CHAR_DATA* b) {
        const int order = who_compare(a, b, filter.sort, filter.russian);
        return filter.reverse ? order > 0 : order < 0;
    });
}

int who_day_maximum()
{
    return day_maximum;
}

// A smaller count changes nothing, so callers can report any count without testing it first.
void who_raise_day_maximum(int count)
{
    day_maximum = std::max(day_maximum, count);
}

// Unlike raising, this also lowers the maximum, as starting a new count needs.
void who_set_day_maximum(int count)
{
    day_maximum = count;
}

// The row's number comes from its address, so the argument must be an element of superclass_table
// itself, not a copy of one.
const char* superclass_alignment_name(const SUPERCLASS_TYPE& row, int alignment, int sex)
{
    const int index = int(&row - superclass_table);
    if (index < 0 || index >= SUPERCLASS_COUNT)
        return "";
    // Good begins at 350 and evil at -350, the same limits that iwho uses for its letters; 349 and
    // -349 are still neutral.
    const int side = alignment >= 350 ? 0 : alignment < -349 ? 2 : 1;
    return superclass_alignment_names[index][side][sex == SEX_FEMALE ? 1 : 0];
}

const char* superclass_circle_title(int superclass, int circle, int sex)
{
    if (superclass < 0 || superclass >= SUPERCLASS_COUNT)
        return "";
    // The circle is forced into 0..6, so a higher one shows the last title and a negative one the
    // first. Any sex but female takes the male column.
    return circle_titles[superclass][std::clamp(circle, 0, 6)][sex == SEX_FEMALE ? 1 : 0];
}

namespace {

const char* rank_title(CHAR_DATA* ch, int rank)
{
    // A morphed character shows no rank title; the column stays but is empty.
    if (ch->is_morphed())
        return "";
    return title_rank_text(rank, ch->sex, 'i');
}

// The race text is used at once, within the same formatting call, so its shared buffer does no
// harm here.
std::string who_line(CHAR_DATA* viewer, CHAR_DATA* ch, int rank, bool russian)
{
    char name[GRAM_TEXT_SIZE];
    ch->name_in_language(name, russian, 'i');
    const PC_DATA* pc = ch->pcdata;
    const char* title = pc && pc->title ? pc->title : "";
    const bool afk = (ch->comm & COMM_AFK) != 0;
    char line[GRAM_TEXT_SIZE * 2];
    // Rank 9 has its own layout without PK tag, clan or race. The two invisibility marks appear
    // here only when their level is above LEVEL_HERO.
    if (rank == 9) {
        snprintf(line, sizeof line, "      {c%s             {D%s{w%s%s%s%s%s{x\r\n", rank_title(ch, rank), name,
                 title[0] ? ", " : "", title, pc && pc->incog_level > LEVEL_HERO ? " {w({DIncog{w)" : "",
                 pc && pc->invis_level > LEVEL_HERO ? " {w({DWizi{w)" : "", afk ? " {w[{MAFK{w]" : "");
        return line;
    }
    (void)viewer;
    const SUPERCLASS_TYPE* superclass = get_char_class(ch);
    // The clamp keeps the index inside the four tags, whatever status the character carries.
    const int status = pc ? std::clamp(pc->pk_status, 0, 3) : 0;
    const bool damned = pc && pc->is_damned();
    snprintf(line, sizeof line, "%s {W[%s{W] {c%9s {W%s{w, %s%s%s%s%s%s%s{x\r\n", who_pk_tags[status],
             clan_who_name(russian, pc ? pc->clan : nullptr), rank_title(ch, rank), name, race_who_text(ch, russian),
             superclass ? " " : "", superclass ? superclass_alignment_name(*superclass, ch->alignment, ch->sex) : "",
             title[0] ? ", " : "", title, afk ? " {w[{MAFK{w]" : "",
             !damned                  ? ""
             : ch->sex == SEX_FEMALE ? " {R(Проклятая){w"
                                     : " {R(Проклятый){w");
    return line;
}

// Only players with player data are collected, which lets do_iwho use that data without testing it
// again. The result keeps the order of the character list.
std::vector<CHAR_DATA*> matching_players(CHAR_DATA* viewer, const WhoFilter& filter)
{
    std::vector<CHAR_DATA*> found;
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        if (ch->is_pc() && ch->pcdata && who_filter_matches(viewer, ch, filter))
            found.push_back(ch);
    return found;
}

// When the viewer has turned advice off the whole heading disappears, including the lines
// describing his filter.
std::string filter_header(const WhoFilter& filter)
{
    return filter.header ? " {WСписок игроков:{x\r\n" + filter.header_text : std::string();
}

} // namespace

bool do_who(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    WhoFilter filter;
    if (!who_parse_filter(ch, argument, filter))
        return false;
    const bool russian = filter.russian;
    std::vector<CHAR_DATA*> players = matching_players(ch, filter);
    struct Group {
        int low, high;
        const char* heading;
    };
    // The rank ranges cover 0 to 9 without overlap, so each player falls into exactly one group.
    // Sorting by level sets ranks 6 to 8 apart under their own heading; otherwise they stay among
    // the rest.
    std::vector<Group> groups;
    if (filter.sort == WHO_SORT_LEVEL) {
        groups.push_back({0, 5, "{w\r\n"});
        groups.push_back({6, 8, "{wГерои, находящиеся в мире:\r\n\r\n"});
    } else {
        groups.push_back({0, 8, "{w\r\n"});
    }
    groups.push_back({9, 9, "{DБессмертные{w, находящиеся в мире:\r\n\r\n"});
    std::string text = filter_header(filter);
    int counted = 0;
    for (const Group& group : groups) {
        std::vector<CHAR_DATA*> members;
        for (CHAR_DATA* p : players) {
            const int rank = who_rank(p);
            if (rank >= group.low && rank <= group.high)
                members.push_back(p);
        }
        if (members.empty())
            continue;
        // Each group is sorted by itself, so the immortals stay last even in reverse order.
        who_sort(members, filter);
        text += group.heading;
        for (CHAR_DATA* p : members) {
            text += who_line(ch, p, who_rank(p), russian);
            // Those above LEVEL_HERO are shown but not counted; they are the same players who have
            // rank 9.
            if (trust_of(p) <= LEVEL_HERO)
                ++counted;
        }
        text += "\r\n";
    }
    char line[256];
    snprintf(line, sizeof line, "Всего {W%d{w игрок%s.\r\n", counted, plural_form(counted, "", "а", "ов"));
    text += line;
    // The maximum is raised before it is printed, so it is never below the total just shown. A
    // filtered list brings a smaller count and leaves it alone.
    who_raise_day_maximum(counted);
    snprintf(line, sizeof line, "Максимум игроков на сегодня был {W%d{w.\r\n", who_day_maximum());
    text += line;
    write_paged_to_char(text.c_str(), ch);
    return false;
}

// The same filter as who, but in one flat list with a fixed heading instead of rank groups. It
// does not touch the day's maximum.
bool do_iwho(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    WhoFilter filter;
    if (!who_parse_filter(ch, argument, filter))
        return false;
    const bool russian = filter.russian;
    std::vector<CHAR_DATA*> players = matching_players(ch, filter);
    who_sort(players, filter);
    std::string text = filter_header(filter);
    if (filter.header)
        text += "{W_Ур.__Раса____Класс______Клан_____Имя_и_титул_______\r\n";
    int listed = 0;
    for (CHAR_DATA* p : players) {
        const PC_DATA* pc = p->pcdata;
        char column[8];
        who_class_column(p, column);
        char ethos[16];
        const char* ethos_name = ethos_word(pc->ethos, false);
        // A missing ethos name shows as a question mark. The letter after it is G from 350 up, E
        // from -350 down and N between, so -349 gives N.
        snprintf(ethos, sizeof ethos, "{w[%c-%c] ", ethos_name && ethos_name[0] ? ethos_name[0] : '?',
                 p->alignment >= 350 ? 'G' : p->alignment <= -350 ? 'E' : 'N');
        const int status = std::clamp(pc->pk_status, 0, 3);
        // Status 0 leaves the tag empty here, while who prints a tag for it too.
        char pk_tag[32] = "";
        if (status)
            snprintf(pk_tag, sizeof pk_tag, "%s ", who_pk_tags[status]);
        char name[GRAM_TEXT_SIZE];
        p->name_in_language(name, russian, 'i');
        char line[GRAM_TEXT_SIZE * 2];
        // The helper mark depends on the viewer's permission, so one who may not filter by helpers
        // cannot pick them out of the list either. Names from LEVEL_IMMORTAL up take the darker
        // colour.
        snprintf(line, sizeof line, " %s%3d %s%8s %s%s %s[%s%s] %s%s%s%s%s%s%s%s%s%s (%s{w) %s{x\r\n", "{w", p->level,
                 "{w", race_who_text(p, russian), "{w", column, "{W", clan_who_name(russian, pc->clan), "{W", ethos,
                 pc->incog_level > LEVEL_HERO ? "{w({DIncog{w) " : "",
                 pc->invis_level > LEVEL_HERO ? "{w({DWizi{w) " : "",
                 filter.sees_helpers && (p->comm & COMM_HELPER) ? "{W[{GHelper{W]{w " : "",
                 (p->comm & COMM_AFK) ? "{w[{MAFK{w] " : "",
                 !pc->is_damned()         ? ""
                 : p->sex == SEX_FEMALE ? "{R(Проклятая){w "
                                        : "{R(Проклятый){w ",
                 pk_tag, p->level < LEVEL_IMMORTAL ? "{W" : "{D", name, "{w",
                 pc->clan ? clan_rank_name(pc->clan_status, pc->clan, p->sex) : "", pc->title ? pc->title : "");
        text += line;
        // Immortals are listed but not counted, to match the total below, which leaves them out as
        // well.
        if (trust_of(p) < WHO_IMMORTAL_TRUST)
            ++listed;
    }
    // The total takes in mortals without a connection and those hidden from the viewer, so the
    // first number can be smaller than the second even with no filter.
    int mortals = 0;
    for (CHAR_DATA* p = char_list; p; p = p->next)
        if (p->is_pc() && trust_of(p) < WHO_IMMORTAL_TRUST)
            ++mortals;
    char line[256];
    snprintf(line, sizeof line, "\r\nВсего %d %s из %d.\r\n", listed, plural_form(listed, "игрок", "игрока", "игроков"),
             mortals);
    text += line;
    write_paged_to_char(text.c_str(), ch);
    return false;
}

// The count asks for a connection and trust below 102 but not for visibility, so it can exceed the
// number who shows to the same player. The argument is ignored.
bool do_count(CHAR_DATA* ch, char*)
{
    if (!ch)
        return false;
    int count = 0;
    for (CHAR_DATA* p = char_list; p; p = p->next)
        if (p->is_pc() && p->desc && trust_of(p) < WHO_IMMORTAL_TRUST)
            ++count;
    const char* players = plural_form(count, "игрок", "игрока", "игроков");
    // Reaching the old maximum is enough: with a maximum of 12, a count of 12 is announced as
    // today's maximum, while 11 is shown beside the 12.
    if (count >= who_day_maximum()) {
        who_raise_day_maximum(count);
        print_to_char(ch, "{wВсего {W%d{w %s, это максимум на сегодня.{x\r\n", count, players);
    } else {
        print_to_char(ch, "{wВсего {W%d{w %s, максимум на сегодня было {W%d{w.{x\r\n", count, players,
                      who_day_maximum());
    }
    return false;
}
