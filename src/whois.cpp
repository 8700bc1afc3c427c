// whois: one player's card in a frame, with the circles of power he has
// reached in the guilds.
#include "who.h"

#include "arguments.h"
#include "character.h"
#include "clans.h"
#include "comm.h"
#include "find.h"
#include "grammar.h"
#include "handlers.h"
#include "login.h"
#include "mem.h"
#include "nanny.h"
#include "skills.h"
#include "stats.h"
#include "superclass.h"
#include "tables.h"
#include "title_ranks.h"
#include "util.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Answers the command by finding the named player, deciding what the viewer may know about him and
// gathering the text line by line in a WhoisCard, which goes out in a single write at the end. A
// few flags worked out once before the first line decide what is shown: whether the viewer is the
// target himself, has immortal trust, shares his clan or is a helper looking at a newbie. The
// circles rest on a separate sum of prices over the skill table, which who.h also offers to other
// callers. Some lines are cut and padded by the card, while others bring their own bars and
// spacing.
constexpr int WHOIS_WIDTH = 74;
// Used for both sides: a viewer at or above it sees the hidden lines, and a target at or above it
// has no clan, quest victory or bugreport line.
constexpr int WHOIS_IMMORTAL_TRUST = 102;
constexpr int CIRCLE_PRICE = 50;
// Equals six times CIRCLE_PRICE, so a guild raised to this sum lands on index 6, the highest
// circle.
constexpr int GUILD_FULL_PRICE = 300;

// Indexed by pk_status after clamping to 0..3, so the order of the entries matters.
const char* const whois_pk_tags[4] = {"{Wнет{x", "{GPK{x", "{Y(PK){x", "{R(-PK-){x"};

class WhoisCard {
public:
    explicit WhoisCard(bool russian) : russian_(russian) {}

    // A line inside the frame: the reader's language only, padded.
    void inner(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char raw[GRAM_TEXT_SIZE];
        va_list args;
        va_start(args, format);
        vsnprintf(raw, sizeof raw, format, args);
        va_end(args);
        char cut[GRAM_TEXT_SIZE * 2];
        // The bar and two spaces on either side add 3 + 3 columns to the 74 of the text, so a line
        // takes 80 on the screen. Longer raw text was already cut by vsnprintf.
        copy_language_variant(russian_, cut, raw, WHOIS_WIDTH);
        text_ += "{G|  ";
        text_ += cut;
        text_ += "  {G|\r\n";
    }
    // A line that brings its own frame.
    void framed(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        // Nothing here picks a language or pads: the format must hold both bars, the spaces
        // between them and the line end. A value wider than its printf field pushes the right bar
        // outward.
        char line[GRAM_TEXT_SIZE];
        va_list args;
        va_start(args, format);
        vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text_ += line;
    }
    const std::string& text() const { return text_; }

private:
    bool russian_;
    std::string text_;
};

// Any value other than the two named sexes gives the neuter word. The words are Russian whatever
// the reader's language.
const char* sex_word(int sex)
{
    return sex == SEX_FEMALE ? "женский" : sex == SEX_MALE ? "мужской" : "средний";
}

// The Russian name is built in a static buffer, so the next call overwrites it; use or copy the
// result first. An empty female form falls back to the common Russian name, and an empty Russian
// name to the English one.
const char* race_name_of(CHAR_DATA* ch, bool russian)
{
    static char name[GRAM_TEXT_SIZE];
    const RACE_DATA* race = ch->race;
    if (!race)
        return "";
    if (russian) {
        const char* rus = ch->sex == SEX_FEMALE && race->rus_name_female && race->rus_name_female[0]
                              ? race->rus_name_female
                              : race->rus_name;
        if (rus && rus[0])
            return gram_string(name, rus, 'i');
    }
    return race->name ? race->name : "";
}

// Null for anyone but a paladin with a known facet; show_circles then prints the line without that
// part.
const char* facet_name(CHAR_DATA* ch)
{
    if (!(ch->act & ACT_PALADIN) || !ch->pcdata)
        return nullptr;
    switch (ch->pcdata->facet) {
    case FACET_HEALER:
        return "Лекарь";
    case FACET_EXORCIST:
        return "Экзорцист";
    case FACET_INQUISITOR:
        return "Инквизитор";
    default:
        return nullptr;
    }
}

// Other guilds are listed in table order as the loop meets them, while the target's own is only
// remembered and printed last. His own guild needs no minimum sum: with 0 it shows as the 1st
// circle.
void show_circles(WhoisCard& card, CHAR_DATA* viewer, CHAR_DATA* target)
{
    const std::vector<int> sums = whois_circle_sums(target);
    const bool female = target->sex == SEX_FEMALE;
    int own = -1;
    for (int i = 0; i < SUPERCLASS_COUNT; ++i) {
        if (target->act & superclass_table[i].marker) {
            own = i;
            continue;
        }
        if (sums[size_t(i)] < CIRCLE_PRICE)
            continue;
        // A sum of 120 gives 120 / 50 = 2, printed as circle 3; the clamp keeps sums above 300 on
        // index 6, printed as 7.
        const int circle = std::clamp(sums[size_t(i)] / CIRCLE_PRICE, 0, 6);
        card.inner("{xДостиг%s звания {W%s{w в Гильдии %s (%d-й круг Cилы)", female ? "ла" : "",
                   superclass_circle_title(i, circle, target->sex), superclass_table[i].rus_guild, circle + 1);
    }
    if (own < 0)
        return;
    const int circle = std::clamp(sums[size_t(own)] / CIRCLE_PRICE, 0, 6);
    const char* title = superclass_circle_title(own, circle, target->sex);
    const char* guild = superclass_table[own].rus_guild;
    // Stricter than the condition for showing the circles at all: a clan mate sees them, but not
    // the facet.
    const bool full = viewer == target || trust_level(viewer) >= WHOIS_IMMORTAL_TRUST;
    const char* facet = full ? facet_name(target) : nullptr;
    if (facet)
        card.inner("{xСейчас: {W%s{w в Гильдии %s (%d-й круг Cилы, %s)", title, guild, circle + 1, facet);
    else
        card.inner("{xСейчас: {W%s{w в Гильдии %s (%d-й круг Cилы)", title, guild, circle + 1);
}

} // namespace

// Each skill adds its full price to every superclass whose marker it carries, however well it is
// learned. The result has one entry per table row even without a target, so callers may index it
// directly.
std::vector<int> whois_circle_sums(CHAR_DATA* target)
{
    std::vector<int> sums(SUPERCLASS_COUNT, 0);
    std::vector<int> innate(SUPERCLASS_COUNT, 0);
    if (!target || !target->pcdata)
        return sums;
    for (int sn = 0; sn < MAX_SKILL; ++sn) {
        const SKILL_ENTRY& row = skill_table[sn];
        if (!row.name || !(row.flags & SKILL_SUPERCLASS) || row.levels[0] > LEVEL_HERO)
            continue;
        // The markers are compared as 64-bit values, so the two flag words are joined first,
        // high_flags as the upper half.
        const uint64_t flags = (row.high_flags << 32) | row.flags;
        for (int i = 0; i < SUPERCLASS_COUNT; ++i) {
            if (!(uint64_t(superclass_table[i].marker) & flags))
                continue;
            if (target->pcdata->learned[sn] > 0)
                sums[size_t(i)] += row.ratings[0];
            // Counted whether learned or not. For a target with ACT_RIDING the loop below adds
            // this to the learned sum: 260 learned and 40 innate make exactly 300, so the guild
            // counts as full, while 210 and 40 leave the sum at 210.
            if (row.flags & SKILL_CENTAUR)
                innate[size_t(i)] += row.ratings[0];
        }
    }
    // A mount's body cannot learn what its kind has by nature.
    if (target->act & ACT_RIDING)
        for (int i = 0; i < SUPERCLASS_COUNT; ++i)
            if (sums[size_t(i)] + innate[size_t(i)] == GUILD_FULL_PRICE)
                sums[size_t(i)] = GUILD_FULL_PRICE;
    return sums;
}

// Returns false on every path, even after the card has been shown.
bool do_whois(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    char name[256];
    split_first_word(argument, name);
    if (!name[0]) {
        write_to_char("Нужно указать имя.\r\n", ch);
        return false;
    }
    CHAR_DATA* target = find_char_in_world(ch, name, FIND_PLAYERS | FIND_TELL, 'i');
    if (!target || target->is_npc() || !target->pcdata)
        return false;
    const bool russian = is_russian(ch);
    const PC_DATA* pc = target->pcdata;
    const int viewer_trust = trust_level(ch);
    const bool immortal_viewer = viewer_trust >= WHOIS_IMMORTAL_TRUST;
    // Kept apart from the viewer's trust: it hides lines about an immortal target even from
    // another immortal.
    const bool mortal_target = trust_level(target) < WHOIS_IMMORTAL_TRUST;
    const bool itself = ch == target;
    const bool clan_mate = in_same_clan(ch, target);
    const bool helper_on_newbie = (ch->comm & COMM_HELPER) && target->is_newbie();

    WhoisCard card(russian);
    card.framed("{G/------------------------------------------------------------------------------\\\r\n");
    char rank[GRAM_TEXT_SIZE];
    copy_sentence_case(rank, title_rank_text(who_rank(target), target->sex, 'i'));
    char own_name[GRAM_TEXT_SIZE];
    char other_name[GRAM_TEXT_SIZE];
    target->name_in_language(own_name, russian, 'i');
    target->name_in_language(other_name, !russian, 'i');
    const char* title = pc->title ? pc->title : "";
    card.inner("{c%s {W%s (%s)%s {x%s", rank, own_name, other_name, title[0] ? "," : "", title);
    if (itself || immortal_viewer || clan_mate || helper_on_newbie) {
        char column[8];
        who_class_column(target, column);
        const int c = pc->char_class;
        // A class number outside the table gives an empty name instead of reading past its end.
        const char* class_name = c >= 0 && c < CLASS_COUNT ? (russian ? class_table[c].rus_name : class_table[c].name) : "";
        card.framed("{G|  {xКласс: {C%-7s{x ({C%s{x)   Уровень: {C%-3d{x                                      {G|\r\n",
                    class_name, column, target->level);
    }
    if (mortal_target && pc->clan)
        card.inner("{xКлан: {C%-8s{x     Должность в клане: {C%s", pc->clan->name ? pc->clan->name : "",
                   clan_rank_name(pc->clan_status, pc->clan, target->sex));
    const int alignment = target->alignment;
    // The alignment words carry both languages between their markers, so this line has to go
    // through inner, which keeps the reader's. Alignment 350 is already good and -350 already
    // evil; 349 is neutral.
    card.inner("{xРаса: {C%-8s{x  Характер: {C%7s{x-{C%-7s{x  PK: %s", race_name_of(target, russian),
               ethos_word(pc->ethos, russian),
               alignment >= 350    ? "{EGood{E{PДобрый{P"
               : alignment <= -350 ? "{EEvil{E{PЗлой{P"
                                   : "{ENeutral{E{PНейтральный{P",
               whois_pk_tags[std::clamp(pc->pk_status, 0, 3)]);
    const bool married = pc->spouse.length() > 0;
    const bool female = target->sex == SEX_FEMALE;
    card.inner("{xПол: {C%-6s{x  Реальный пол: {C%-6s{x  Семья: %s {W%s", sex_word(target->sex),
               sex_word(target->true_sex),
               married ? (female ? "{YЗамужем за" : "{YЖенат на") : (female ? "{Cне замужем" : "{Cхолост"),
               married ? pc->spouse.c_str() : "");
    if (itself || immortal_viewer)
        card.framed("{G|{x  Обычных квестов: {W%-5d{x   Глобальных квестов:  {W%-5d{x                         {G|\r\n",
                    pc->stats[4], pc->stats[5]);
    // The feminine ending takes one column, so the masculine form gets a trailing blank instead
    // and the right bar stays in place.
    if (mortal_target)
        card.framed("{G|{x  Выиграл%s глобальных квестов: {W%-5d{x%s                                          {G|\r\n",
                    female ? "а" : "", pc->stats[6], female ? "" : " ");
    if (itself || immortal_viewer || clan_mate)
        show_circles(card, ch, target);
    if (immortal_viewer && mortal_target) {
        const int sent = pc->bug_counters[0];
        const int useful = pc->bug_counters[1];
        const int useless = pc->bug_counters[2];
        // Only judged reports count: 3 useful and 1 useless give 300 / 4 = 75, whatever was sent.
        // With none judged it is 0, which also avoids a division by zero.
        const int efficiency = useful + useless > 0 ? useful * 100 / (useful + useless) : 0;
        card.framed("{G|{x  bugreports: {W%-3d{x useful: {W%-3d{x useless: {W%-3d{x (eff. {W%3d%%{w);  penaltyPoints: "
                    "{W%-3d   {G|\r\n",
                    sent, useful, useless, efficiency, pc->penalty_points);
    }
    if (immortal_viewer || helper_on_newbie)
        card.framed("{G|  {xЯзык ввода команд: {C%-10s{x                                               {G|\r\n",
                    is_russian(target) ? "русский" : "английский");
    card.framed("{G\\------------------------------------------------------------------------------/{w\r\n");
    write_to_char(card.text().c_str(), ch);
    return false;
}
