// The clan rating and its rounds, kept in rating.xml.
#include "rating.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>

#include "arguments.h"
#include "clan_diplomacy.h"
#include "comm.h"
#include "db.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "paths.h"
#include "template.h"
#include "util.h"
#include "wiznet.h"
#include "xml.h"

namespace {

constexpr int64_t WIZ_RATING = 0x8000000;
constexpr int RATING_WIZ_LEVEL = 106;
constexpr uint64_t ROOM_ARENA_FLAG = 0x100000;
// The lead the winner's clan may hold over the loser's clan before a duel stops counting.
constexpr int DUEL_LEAD_LIMIT = 70;
// Point gap beyond which the kill base leaves its linear formula, in either direction.
constexpr int KILL_DIFF_LIMIT = 200;
constexpr const char* RATING_ROOT = "rating";
constexpr size_t RATING_WORD_SIZE = 256;

// Doubles go to the file with "%lf" whatever locale the process runs in.
String format_double(double value)
{
    char text[64];
    // The locale is switched for the calling thread only and put back before the temporary one is
    // freed, because freeing a locale still in use is undefined. If newlocale fails, the number is
    // printed in the current locale. Six decimals are written, so 0.0015 becomes "0.001500".
    locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    locale_t previous = c_locale ? uselocale(c_locale) : nullptr;
    snprintf(text, sizeof text, "%lf", value);
    if (c_locale) {
        uselocale(previous);
        freelocale(c_locale);
    }
    return String(text);
}

String format_int(int value)
{
    char text[32];
    snprintf(text, sizeof text, "%d", value);
    return String(text);
}

// Accepts null, so the callers can test a character and its clan in one step before they
// dereference pcdata.
bool clan_member(CHAR_DATA* ch)
{
    return ch && ch->pcdata && ch->pcdata->clan;
}

// The conditions the kill and duel hooks share; the missing clan is named
// in the bug line of the caller's wording.
bool rated_pair(ROUND_DATA& round, CHAR_DATA* a, CHAR_DATA* b, const char* missing_format, int& index_a,
                int& index_b)
{
    // This test comes first because the lines below dereference pcdata and clan of both characters
    // without further checks.
    if (!clan_member(a) || !clan_member(b))
        return false;
    if (a->pcdata->pk_group <= 1 || b->pcdata->pk_group <= 1)
        return false;
    CLAN_DATA* clan_a = a->pcdata->clan;
    CLAN_DATA* clan_b = b->pcdata->clan;
    if (clan_a == clan_b || clan_relation(clan_a, clan_b) == 1)
        return false;
    // Both indexes are meaningful only when the function returns true, and they hold until the
    // table is next sorted or changed.
    index_a = round.find_clan(clan_a);
    if (index_a < 0) {
        log_bug(missing_format, clan_a->name);
        return false;
    }
    index_b = round.find_clan(clan_b);
    if (index_b < 0) {
        log_bug(missing_format, clan_b->name);
        return false;
    }
    return true;
}

int worn_limited(CHAR_DATA* ch)
{
    int count = 0;
    // The walk ends at the first object that is not worn, so the count relies on worn objects
    // standing at the head of the carrying list. A prototype limit of -1 keeps an object out of
    // the count.
    for (OBJ_DATA* obj = ch->carrying; obj && obj->wear_loc != WEAR_NONE; obj = obj->next_content)
        if (obj->prototype && obj->prototype->limit != -1)
            ++count;
    return count;
}

// The result runs from 0.5 with no wins to 1.5 with no losses: 3 wins and 1 loss give 0.75 + 0.5 =
// 1.25. No contests at all also give 0.5, which avoids the division by zero.
double win_factor(int wins, int losses)
{
    if (wins + losses == 0)
        return 0.5f;
    return float(wins) / float(wins + losses) + 0.5f;
}

// Serves as the tie-break between clans with equal points. A clan without any results gets 0.5 *
// 0.5 * 0.5 = 0.125, and the highest possible product is 3.375.
float win_product(const ROUND_CLAN_DATA& entry)
{
    return float(win_factor(entry.pk_kills, entry.pk_losses)) * float(win_factor(entry.gq_wins, entry.gq_losses)) *
           float(win_factor(entry.duel_wins, entry.duel_losses));
}

TextTemplate& ranking_form()
{
    static TextTemplate form(
        "{xТоп     Клан     {xРазмер   Очки   Пост  Убийства   Задания     Дуэли    {x       Лидеры\n"
        "{x===  ==========  {x======  =====  ===== =========  =========  =========  {x=========================\n"
        "{W $A  $B________  {x $C_    $D___  $E___ $F__/$G__  $H__/$I__  $J__/$K__  {W$L_______________________{x\n"
        "{xВсего            {x $M_    $N___  $O___ $P__/$Q__  $R__/$S__  $T__/$U__\n");
    return form;
}

// The value of a factor as "round set" reads it: a decimal fraction; -1
// stands for text that is none.
double read_factor_value(const char* text)
{
    char* end = nullptr;
    const double value = strtod(text, &end);
    // strtod leaves end at the start when it finds no number. Text after a number is ignored, so
    // "0.5 x" reads as 0.5, and a typed -1 is indistinguishable from the failure value.
    return end == text ? -1 : value;
}

// Ties a command word to a member of ROUND_DATA through a member pointer, so one loop can set any
// factor. The confirmation is used as a format and must hold exactly one %lf for the new value.
struct FactorRow {
    const char* name;
    double ROUND_DATA::*field;
    const char* confirmation;
};

// In the order "round set" tries the prefixes.
const FactorRow factor_rows[] = {
    {"rot_factor", &ROUND_DATA::rot_factor, "Коэффициент гниения (rot_factor) установлен в %lf.\r\n"},
    {"pk_factor", &ROUND_DATA::pk_factor, "Коэффициент PK (pk_factor) установлен в %lf.\r\n"},
    {"pk_loot_bonus", &ROUND_DATA::pk_loot_bonus, "Бонус за Loot (pk_loot_bonus) установлен в %lf.\r\n"},
    {"pk_fair_bonus", &ROUND_DATA::pk_fair_bonus,
     "Бонус за честное убийство (pk_fair_bonus) установлен в %lf.\r\n"},
    {"gq_pk_factor", &ROUND_DATA::gq_pk_factor, "Коэффициент за gq (gq_pk_factor) установлен в %lf.\r\n"},
    {"gq_rating_factor", &ROUND_DATA::gq_rating_factor, "Бонус за gq (gq_rating_factor) установлен в %lf.\r\n"},
    {"duel_pk_factor", &ROUND_DATA::duel_pk_factor, "Коэффициент за дуэли (duel_pk_factor) установлен в %lf.\r\n"},
    {"limit_penalty", &ROUND_DATA::limit_penalty,
     "Коэффициент за ношение лимит (limit_penalty) установлен в %lf.\r\n"},
    {"level_penalty", &ROUND_DATA::level_penalty,
     "Бонус за разницу в уровнях (level_penalty) установлен в %lf.\r\n"},
    {"hp_penalty", &ROUND_DATA::hp_penalty, "Бонус за неполное hp (hp_penalty) установлен в %lf.\r\n"},
    {"remort_penalty", &ROUND_DATA::remort_penalty,
     "Коэффициент за разницу в ремортах (remort_penalty) установлен в %lf.\r\n"},
};

// The XML element of each factor, in the file's order.
struct FactorElement {
    const char* element;
    double ROUND_DATA::*field;
};
// read_round and write_round both go through this table, so a factor added here is loaded and
// saved alike. The element names differ from the words of the command table, and changing one
// would make existing files lose that value on loading.
const FactorElement factor_elements[] = {
    {"rot", &ROUND_DATA::rot_factor},         {"gq_pk", &ROUND_DATA::gq_pk_factor},
    {"gq_rating", &ROUND_DATA::gq_rating_factor}, {"pk", &ROUND_DATA::pk_factor},
    {"pk_loot", &ROUND_DATA::pk_loot_bonus},  {"pk_fair", &ROUND_DATA::pk_fair_bonus},
    {"duel_pk", &ROUND_DATA::duel_pk_factor}, {"limit", &ROUND_DATA::limit_penalty},
    {"level", &ROUND_DATA::level_penalty},    {"hp", &ROUND_DATA::hp_penalty},
    {"remort", &ROUND_DATA::remort_penalty},
};

// Returns null when no clan in the list bears the name; the caller has to test for that.
CLAN_DATA* clan_named_exactly(const char* name)
{
    for (CLAN_DATA* clan = clan_first; clan; clan = clan->next)
        if (!text_differs(clan->name, name))
            return clan;
    return nullptr;
}

void read_round_clan(ROUND_DATA& round, XmlNode* node)
{
    CLAN_DATA* clan = clan_named_exactly(node->attribute("name") ? node->attribute("name") : "");
    // An entry whose clan is no longer in the clan list is dropped, and the next save writes the
    // round without it. If no entry survives, the round counts as finished.
    if (!clan)
        return;
    // The entry starts from zeros, so an element absent from the file simply leaves its counters
    // at 0.
    ROUND_CLAN_DATA entry;
    entry.clan = clan;
    for (XmlNode* field : node->children()) {
        const char* name = field->name();
        if (!text_differs(name, "pk")) {
            // The attribute "all" carries the losses alone, not a total, while the element's text
            // carries the kills. write_round uses the same layout.
            entry.pk_losses = field->int_attribute("all");
            entry.pk_kills = field->int_text();
        } else if (!text_differs(name, "gq")) {
            entry.gq_losses = field->int_attribute("all");
            entry.gq_wins = field->int_text();
        } else if (!text_differs(name, "duel")) {
            entry.duel_losses = field->int_attribute("lose");
            entry.duel_wins = field->int_text();
        } else if (!text_differs(name, "points")) {
            // A negative number in the file is raised to 0 here, which keeps the rule that points
            // never fall below 0.
            entry.points = std::max(0, field->int_text());
        } else if (!text_differs(name, "permanent")) {
            entry.permanent = field->double_value();
        }
    }
    round.clans.push_back(entry);
}

ROUND_DATA* read_round(XmlNode* node)
{
    // Ownership passes to the caller; load() stores the pointer in rounds and destroy() deletes
    // it. Factors missing from the file keep the defaults of ROUND_DATA, and unknown elements are
    // skipped.
    ROUND_DATA* round = new ROUND_DATA;
    for (XmlNode* field : node->children()) {
        const char* name = field->name();
        if (!text_differs(name, "num"))
            round->number = field->int_text();
        else if (!text_differs(name, "name"))
            round->name = field->text();
        else if (!text_differs(name, "winner"))
            round->winner = field->text();
        else if (!text_differs(name, "winner_rating"))
            round->winner_points = field->int_text();
        else if (!text_differs(name, "description"))
            round->description = field->text();
        else if (!text_differs(name, "clan"))
            read_round_clan(*round, field);
        else if (!text_differs(name, "properties"))
            for (XmlNode* factor : field->children())
                for (const FactorElement& row : factor_elements)
                    if (!text_differs(factor->name(), row.element))
                        round->*row.field = factor->double_value();
    }
    // Sorting waits until every clan is read, so the ranking follows points and results, with the
    // file's order deciding only full ties.
    round->sort();
    return round;
}

void write_round(XmlNode* parent, const ROUND_DATA& round)
{
    XmlNode* node = parent->add_child("round");
    node->add_child("num")->set_text(format_int(round.number).c_str());
    node->add_child("name")->set_text(round.name.c_str());
    // A winner exists only once the table is empty, so these elements are written for finished
    // rounds alone. A running round is told apart on loading by its clan elements.
    if (round.clans.empty()) {
        node->add_child("winner")->set_text(round.winner.c_str());
        node->add_child("winner_rating")->set_text(format_int(round.winner_points).c_str());
        node->add_child("description")->set_text(round.description.c_str());
    }
    XmlNode* properties = node->add_child("properties");
    for (const FactorElement& row : factor_elements)
        properties->add_child(row.element)->set_text(format_double(round.*row.field).c_str());
    for (const ROUND_CLAN_DATA& entry : round.clans) {
        XmlNode* clan = node->add_child("clan");
        // The clan is stored by name, since the pointer means nothing in the next run;
        // read_round_clan looks it up again.
        clan->set_attribute("name", entry.clan->name);
        XmlNode* pk = clan->add_child("pk");
        pk->set_attribute("all", format_int(entry.pk_losses).c_str());
        pk->set_text(format_int(entry.pk_kills).c_str());
        XmlNode* gq = clan->add_child("gq");
        gq->set_attribute("all", format_int(entry.gq_losses).c_str());
        gq->set_text(format_int(entry.gq_wins).c_str());
        XmlNode* duel = clan->add_child("duel");
        duel->set_attribute("lose", format_int(entry.duel_losses).c_str());
        duel->set_text(format_int(entry.duel_wins).c_str());
        clan->add_child("points")->set_text(format_int(entry.points).c_str());
        clan->add_child("permanent")->set_text(format_double(entry.permanent).c_str());
    }
}

} // namespace

// ---------------------------------------------------------------------------
// One round

int ROUND_DATA::find_clan(const CLAN_DATA* clan) const
{
    // A linear search. The index it returns goes stale as soon as sort() reorders the table.
    for (size_t i = 0; i < clans.size(); ++i)
        if (clans[i].clan == clan)
            return int(i);
    return -1;
}

int ROUND_DATA::add_points(CHAR_DATA* ch, int index, int delta)
{
    ROUND_CLAN_DATA& entry = clans[index];
    entry.points += delta;
    // The overshoot is taken back out of delta so the announcement and the result tell the real
    // change. With 30 points and a delta of -100, points become -70, delta becomes -100 + 70 =
    // -30, and points are set to 0.
    if (entry.points < 0) {
        delta -= entry.points;
        entry.points = 0;
    }
    // Nothing is announced when nothing moved, for example when a clan already at 0 should lose
    // more.
    if (delta == 0)
        return 0;
    // The sign is carried by the choice of wording, so the number and its plural form work on the
    // absolute amount.
    const int amount = delta > 0 ? delta : -delta;
    wiznet_printf(ch, nullptr, WIZ_RATING, 0, 0,
                  delta > 0 ? "Клан %s получает %d %s славы! Игрок - %s" : "Клан %s теряет %d %s славы! Игрок - %s",
                  entry.clan->name, amount, plural_form(amount, "очко", "очка", "очков"), ch ? ch->name : "");
    return delta;
}

int rating_kill_base(const ROUND_DATA& round, int diff, bool both_loot, int fairness)
{
    int d;
    // With pk_factor 0.1, a difference of 50 gives 105 and one of 200 gives 120, which is also the
    // cap above the limit. Downwards, -200 still gives 80, but -201 gives 0, so killing for a clan
    // far ahead earns nothing.
    if (diff > KILL_DIFF_LIMIT)
        d = int((round.pk_factor * 2 + 1) * 100);
    else if (diff < -KILL_DIFF_LIMIT)
        d = 0;
    else
        d = int(diff * round.pk_factor + 100);
    if (both_loot)
        d = int(d * round.pk_loot_bonus);
    // Values other than 1 and -1 leave the base alone. With a bonus of 1.3, a base of 100 becomes
    // 130 for 1 and 76 for -1, since each step truncates to a whole number.
    if (fairness == 1)
        d = int(d * round.pk_fair_bonus);
    else if (fairness == -1)
        d = int(d / round.pk_fair_bonus);
    return d;
}

double rating_strength_difference(const ROUND_DATA& round, CHAR_DATA* killer, CHAR_DATA* victim)
{
    // Hit points are compared as shares of each character's own limit, and the divisor is kept at
    // 1 or more to rule out a division by zero.
    const double hp_k = double(killer->max_hit) / std::max(1, killer->hit_limit());
    const double hp_v = double(victim->max_hit) / std::max(1, victim->hit_limit());
    const int remorts_k = killer->pcdata ? killer->pcdata->incarnations : 0;
    const int remorts_v = victim->pcdata ? victim->pcdata->incarnations : 0;
    // Each term is killer minus victim, so a stronger killer gets a positive sum and a smaller
    // reward. With the default factors, two more limited items and five more levels give 2 * 0.06
    // + 5 * 0.008 = 0.16.
    const double f = (worn_limited(killer) - worn_limited(victim)) * round.limit_penalty +
                     (killer->level - victim->level) * round.level_penalty + (hp_k - hp_v) * round.hp_penalty +
                     (remorts_k - remorts_v) * round.remort_penalty;
    // The clamp keeps the multiplier 1 - f in pk_result between 0.5 and 1.5.
    return std::clamp(f, -0.5, 0.5);
}

bool ROUND_DATA::pk_result(CHAR_DATA* killer, CHAR_DATA* victim, int fairness)
{
    int k = -1;
    int v = -1;
    if (!rated_pair(*this, killer, victim, "No clan %s found in active round", k, v))
        return false;
    // A killer standing in an arena room earns nothing, and the table stays as it was.
    if (killer->in_room && (killer->in_room->room_flags & ROOM_ARENA_FLAG))
        return false;
    // Taken before any points move, because both add_points calls below change the values it
    // reads.
    const int diff = clans[v].points - clans[k].points;
    const bool both_loot = killer->pcdata->pk_group == 3 && victim->pcdata->pk_group == 3;
    const int d = rating_kill_base(*this, diff, both_loot, fairness);
    // A base of 105 and a strength difference of 0.16 give 0.84 * 105 = 88.2, truncated to 88.
    const int gain = int((1 - rating_strength_difference(*this, killer, victim)) * d);
    // The two amounts can differ: a victim's clan with 30 points loses only 30 of 88, while the
    // killer's clan still gains the full 88.
    add_points(victim, v, -gain);
    add_points(killer, k, gain);
    // The counters must change before sort(), because k and v are positions in the unsorted table.
    // They also feed the tie-break that sort() uses.
    ++clans[v].pk_losses;
    ++clans[k].pk_kills;
    sort();
    return true;
}

bool ROUND_DATA::duel_result(CHAR_DATA* winner, CHAR_DATA* loser)
{
    int w = -1;
    int l = -1;
    if (!rated_pair(*this, winner, loser, "No %s clan found in active round", w, l))
        return false;
    // The duel counts up to and including a lead of 70: 80 points against 10 still scores, 81
    // against 10 does not.
    if (clans[w].points > clans[l].points + DUEL_LEAD_LIMIT)
        return false;
    // With the default factor of 0.1 the winner's clan gains 10 points and the loser's clan loses
    // up to 10, since add_points stops at 0.
    add_points(winner, w, int(duel_pk_factor * 100));
    add_points(loser, l, int(duel_pk_factor * -100));
    ++clans[w].duel_wins;
    ++clans[l].duel_losses;
    sort();
    return true;
}

bool ROUND_DATA::gq_result(CHAR_DATA* winner, const std::vector<CLAN_DATA*>& list)
{
    if (!clan_member(winner))
        return false;
    const int w = find_clan(winner->pcdata->clan);
    if (w < 0)
        return false;
    // Counts the entries that are not null, including the winner's clan if it is listed. Entries
    // are not compared with each other, so a clan listed twice counts twice and pays twice.
    int present = 0;
    for (CLAN_DATA* clan : list)
        if (clan)
            ++present;
    // A quest with fewer than two clan entries changes nothing, not even the win counter.
    if (present < 2)
        return false;
    int sum = 0;
    for (CLAN_DATA* clan : list) {
        if (!clan)
            continue;
        const int index = find_clan(clan);
        if (index < 0) {
            log_bug("Clan %s not found in active round", clan->name);
            continue;
        }
        if (index == w)
            continue;
        ROUND_CLAN_DATA& entry = clans[index];
        ++entry.gq_losses;
        // With the default factor of 0.01, a clan with 250 points pays int(2.5) = 2, and one with
        // fewer than 100 pays nothing but still records the loss.
        const int loss = int(entry.points * gq_rating_factor);
        // The points are changed directly rather than through add_points, so the losers' shares
        // are not announced; only the winner's gain is.
        entry.points = std::max(0, entry.points - loss);
        sum += loss;
    }
    // The winner gets the larger of a floor and the collected shares. With gq_pk_factor 0.1 the
    // floor is 10, so shares of 9 pay 10 and shares of 25 pay 25.
    const int minimum = int(gq_pk_factor * 100);
    add_points(winner, w, minimum > sum ? minimum : sum);
    ++clans[w].gq_wins;
    sort();
    return true;
}

bool round_clan_better(const ROUND_CLAN_DATA& a, const ROUND_CLAN_DATA& b)
{
    // Win ratios matter only between equal points. Two fully equal entries are better in neither
    // direction, as the strict ordering of the sort requires.
    if (a.points != b.points)
        return a.points > b.points;
    return win_product(a) > win_product(b);
}

void ROUND_DATA::sort()
{
    // Entries that tie on points and win product keep their previous relative order.
    std::stable_sort(clans.begin(), clans.end(), round_clan_better);
}

void ROUND_DATA::finish()
{
    // A second call therefore leaves the recorded winner and score untouched.
    if (clans.empty())
        return;
    // The table is scanned for the highest points instead of trusting its first entry; on a tie
    // the earlier entry wins.
    size_t best = 0;
    for (size_t i = 1; i < clans.size(); ++i)
        if (clans[i].points > clans[best].points)
            best = i;
    // The name and points have to be recorded before clear(), which destroys the entries and marks
    // the round as finished.
    winner = clans[best].clan->who_name;
    winner_points = clans[best].points;
    clans.clear();
}

void ROUND_DATA::fill_clans()
{
    // Old entries are discarded first, so no clan can appear twice. No sort is needed, as all
    // entries start equal.
    clans.clear();
    for (CLAN_DATA* clan = clan_first; clan; clan = clan->next) {
        ROUND_CLAN_DATA entry;
        entry.clan = clan;
        clans.push_back(entry);
    }
}

void ROUND_DATA::show(CHAR_DATA* viewer, bool detailed, bool store)
{
    if (!detailed) {
        if (viewer)
            print_to_char(viewer, "%2d. {Y%s{x. Победитель: клан %s со счётом {W%d{x.\r\n", number, name.c_str(),
                          winner.c_str(), winner_points);
        return;
    }
    // A finished round has no table left to render, so its heading is followed by the description
    // stored while it was still running.
    if (clans.empty()) {
        if (viewer) {
            print_to_char(viewer, "Раунд номер %d: {Y%s{x\r\n\r\n", number, name.c_str());
            write_to_char(description.c_str(), viewer);
        }
        return;
    }
    if (viewer)
        print_to_char(viewer, "Идёт раунд номер %d: {Y%s{x\r\n\r\n", number, name.c_str());
    TextTemplate& form = ranking_form();
    // The form is shared between calls, so text left from an earlier table must go before the new
    // one is rendered.
    form.output = String();
    // Rendering goes on even with a null viewer; start_round relies on this to store the table
    // without showing it to anyone.
    form.set_target(viewer);
    form.print_line(0, true);
    form.print_line(1, true);
    int members = 0, points = 0, permanent = 0, pk = 0, pk_lost = 0, gq = 0, gq_lost = 0, duels = 0, duels_lost = 0;
    for (size_t i = 0; i < clans.size(); ++i) {
        const ROUND_CLAN_DATA& entry = clans[i];
        form.set('A', int(i + 1));
        form.set('B', entry.clan->who_name, TEMPLATE_CENTER);
        form.set('C', entry.clan->member_count);
        form.set('D', entry.points);
        // The column shows a tenth of the banked value, cut to a whole number.
        form.set('E', int(entry.permanent / 10));
        form.set('F', entry.pk_kills);
        form.set('G', entry.pk_losses, TEMPLATE_LEFT);
        form.set('H', entry.gq_wins);
        form.set('I', entry.gq_losses, TEMPLATE_LEFT);
        form.set('J', entry.duel_wins);
        form.set('K', entry.duel_losses, TEMPLATE_LEFT);
        form.set('L', entry.clan->leaders, TEMPLATE_LEFT);
        form.print_line(2, true);
        members += entry.clan->member_count;
        points += entry.points;
        // The total adds the truncated figures so it agrees with the column: two clans with 19
        // each show 1 and 1, and the total is 2 rather than 3.
        permanent += int(entry.permanent / 10);
        pk += entry.pk_kills;
        pk_lost += entry.pk_losses;
        gq += entry.gq_wins;
        gq_lost += entry.gq_losses;
        duels += entry.duel_wins;
        duels_lost += entry.duel_losses;
    }
    form.print_line(-1, true);
    form.set('M', members);
    form.set('N', points);
    form.set('O', permanent);
    form.set('P', pk);
    form.set('Q', pk_lost, TEMPLATE_LEFT);
    form.set('R', gq);
    form.set('S', gq_lost, TEMPLATE_LEFT);
    form.set('T', duels);
    form.set('U', duels_lost, TEMPLATE_LEFT);
    form.print_line(3, true);
    // The rendered text is taken before flush() handles the output.
    if (store)
        description = form.output;
    form.flush();
    // The form outlives this call, so it must not keep a pointer to a character who may be gone by
    // the next one.
    form.set_target(nullptr);
}

// ---------------------------------------------------------------------------
// The rating

Rating::Rating()
{
    register_time_listener(this, TIME_DAY);
}

Rating::~Rating()
{
    // Unregistering comes first, so no tick can reach an object whose rounds are already freed.
    unregister_time_listener(this);
    destroy();
}

// The object is created on the first call and lasts until the program exits; the static hooks and
// the command functions all reach it here.
Rating& Rating::instance()
{
    static Rating rating;
    return rating;
}

void Rating::destroy()
{
    for (ROUND_DATA* round : rounds)
        delete round;
    // The pointers are cleared as well as deleted because load() calls this on a living object,
    // which must be usable again at once.
    rounds.clear();
    delete pending;
    pending = nullptr;
    active = -1;
}

ROUND_DATA* Rating::active_round()
{
    // The result may be a finished round, as finish() empties the table without resetting active.
    // Callers that need a running round also test whether clans is empty.
    return active >= 0 && active < int(rounds.size()) ? rounds[active] : nullptr;
}

void Rating::on_time(int unit)
{
    if (unit != TIME_DAY)
        return;
    ROUND_DATA* round = active_round();
    if (!round)
        return;
    for (ROUND_CLAN_DATA& entry : round->clans) {
        // The share is banked before the decay, so it is based on the day's full points. With 1000
        // points and the default rot factor, 10 are banked and int(998.5) = 998 remain. Truncation
        // makes any positive factor below 1 cost at least one point a day while points are left.
        entry.permanent += entry.points / 100.0;
        entry.points = int((1 - round->rot_factor) * entry.points);
    }
    save();
}

void Rating::select_active()
{
    active = -1;
    // Finished rounds are skipped, and among equal numbers the later position wins. The test for
    // active < 0 must stand before the comparison, which would otherwise index rounds with -1.
    for (size_t i = 0; i < rounds.size(); ++i)
        if (!rounds[i]->clans.empty() && (active < 0 || rounds[i]->number >= rounds[active]->number))
            active = int(i);
}

void Rating::load()
{
    note_boot_step("Rating::load");
    // Dropping the old rounds first keeps a repeated load from doubling them. A created but
    // unstarted round is discarded too.
    destroy();
    XmlFile document(mud.path[PATH_RATING_FILE], mud.path[PATH_DATA_DIR]);
    // When the root element does not check out, the rating stays empty with no active round.
    if (!document.check_root(RATING_ROOT))
        return;
    for (XmlNode* node : document.root()->children())
        if (!text_differs(node->name(), "round"))
            rounds.push_back(read_round(node));
    // The history command picks rounds by position, so the order by number has to be restored
    // whatever the file's order was.
    std::stable_sort(rounds.begin(), rounds.end(),
                     [](const ROUND_DATA* a, const ROUND_DATA* b) { return a->number < b->number; });
    // Must follow the sort, since active is a position in rounds.
    select_active();
}

void Rating::save()
{
    XmlFile document;
    XmlNode* root = document.set_root(RATING_ROOT);
    // The whole document is rebuilt on each save. The pending round is not part of rounds, so it
    // does not survive a restart until it is started.
    for (const ROUND_DATA* round : rounds)
        write_round(root, *round);
    // A failed write is only logged; the rating in memory stays as it is and the next save writes
    // it in full.
    if (document.save(mud.path[PATH_RATING_FILE], mud.path[PATH_DATA_DIR]) < 0)
        log_bug("Rating::save: %s%s was not saved.", mud.path[PATH_DATA_DIR], mud.path[PATH_RATING_FILE]);
}

void Rating::start_round()
{
    if (ROUND_DATA* round = active_round()) {
        // The table must be rendered into the description before finish() clears it. A round
        // already finished is skipped so its stored description is not disturbed.
        if (!round->clans.empty())
            round->show(nullptr, true, true);
        round->finish();
    }
    // Requires a pending round, which do_round_start checks. Ownership moves to rounds, and
    // pending is then cleared so destroy() does not delete the same object twice.
    rounds.push_back(pending);
    pending = nullptr;
    // Filling comes before save() because a round with an empty table would be written, and later
    // read, as finished.
    rounds.back()->fill_clans();
    active = int(rounds.size()) - 1;
    save();
}

void Rating::pk_result(CHAR_DATA* killer, CHAR_DATA* victim, int fairness)
{
    // Kills by or of NPCs and self-inflicted deaths are dropped here, before the round is
    // consulted. The file is rewritten only if the round reports a change.
    if (!killer || !victim || killer == victim || killer->is_npc() || victim->is_npc())
        return;
    Rating& rating = instance();
    ROUND_DATA* round = rating.active_round();
    if (round && round->pk_result(killer, victim, fairness))
        rating.save();
}

void Rating::duel_result(CHAR_DATA* winner, CHAR_DATA* loser)
{
    Rating& rating = instance();
    ROUND_DATA* round = rating.active_round();
    if (round && winner && loser && round->duel_result(winner, loser))
        rating.save();
}

void Rating::gq_result(CHAR_DATA* winner, const std::vector<CLAN_DATA*>& clans)
{
    Rating& rating = instance();
    ROUND_DATA* round = rating.active_round();
    if (round && round->gq_result(winner, clans))
        rating.save();
}

void Rating::add_clan(CLAN_DATA* clan)
{
    ROUND_DATA* round = instance().active_round();
    // An empty table means a finished round, and adding an entry would set it running again. A
    // clan already listed is left alone, so its score is not reset.
    if (!clan || !round || round->clans.empty() || round->find_clan(clan) >= 0)
        return;
    ROUND_CLAN_DATA entry;
    entry.clan = clan;
    round->clans.push_back(entry);
    round->sort();
}

int Rating::push_ranking(lua_State* L)
{
    ROUND_DATA* round = instance().active_round();
    if (!round || round->clans.empty())
        return 0;
    lua_newtable(L);
    for (size_t i = 0; i < round->clans.size(); ++i) {
        // Lua places start at 1. lua_settable pops the key and the value, leaving the table on top
        // for the next turn and as the result.
        lua_pushinteger(L, lua_Integer(i + 1));
        lua_pushstring(L, round->clans[i].clan->name);
        lua_settable(L, -3);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The round command

bool do_round_history(CHAR_DATA* ch, char* argument)
{
    char word[RATING_WORD_SIZE];
    split_first_word(argument, word);
    // A missing word gives -1 and text without a number gives 0; both fall outside the range test
    // and lead to the list.
    const int n = *word ? atoi(word) : -1;
    Rating& rating = Rating::instance();
    if (n >= 1 && n <= int(rating.rounds.size())) {
        // The number typed is the position in rounds counted from 1, and it may also select the
        // running round.
        rating.rounds[n - 1]->show(ch, true);
        return false;
    }
    write_to_char("Список прошлых раундов:\r\n", ch);
    bool any = false;
    for (ROUND_DATA* round : rating.rounds)
        if (round->clans.empty()) {
            round->show(ch, false);
            any = true;
        }
    if (!any)
        write_to_char("Нет.\r\n", ch);
    return false;
}

bool do_round_create(CHAR_DATA* ch, char*)
{
    Rating& rating = Rating::instance();
    // Only one round can wait at a time, so the pointer below is never overwritten while it owns a
    // round.
    if (rating.pending) {
        write_to_char("Раунд уже создан.\r\n", ch);
        return false;
    }
    rating.pending = new ROUND_DATA;
    // Three existing rounds give the new one number 4.
    rating.pending->number = int(rating.rounds.size()) + 1;
    print_to_char(ch, "Создан раунд с номером %d.\r\n", rating.pending->number);
    return false;
}

bool do_round_start(CHAR_DATA* ch, char*)
{
    Rating& rating = Rating::instance();
    // This guard matters because start_round uses the pending round without testing it.
    if (!rating.pending) {
        write_to_char("Раунд не был создан.\r\n", ch);
        return false;
    }
    rating.start_round();
    return false;
}

bool do_round_finish(CHAR_DATA* ch, char*)
{
    ROUND_DATA* round = Rating::instance().active_round();
    // Both tests are needed, as a finished round can still be the one active_round() returns.
    if (!round || round->clans.empty()) {
        write_to_char("Нет активного раунда.\r\n", ch);
        return false;
    }
    round->finish();
    write_to_char("Ok.\r\n", ch);
    return false;
}

bool do_round_set(CHAR_DATA* ch, char* argument)
{
    char which[RATING_WORD_SIZE];
    char factor[RATING_WORD_SIZE];
    char* rest = split_first_word(argument, which);
    // A null rest is replaced by an empty text, so the splitting and the reading of the value
    // below get a valid pointer.
    rest = split_first_word(rest ? rest : const_cast<char*>(""), factor);
    if (!rest)
        rest = const_cast<char*>("");
    Rating& rating = Rating::instance();
    ROUND_DATA* round;
    if (!text_differs(which, "created"))
        round = rating.pending;
    else if (!text_differs(which, "active"))
        round = rating.active_round();
    else {
        write_to_char("Выберите created для редактируемого и active для активного раундов.\r\n", ch);
        return false;
    }
    if (!round) {
        write_to_char("Нет раунда.\r\n", ch);
        return false;
    }
    // The name is handled before the value is parsed, because its argument is free text and not a
    // number.
    if (keyword_matches(ch, factor, "name|имя")) {
        round->name = rest;
        print_to_char(ch, "Название раунда установлено в %s.\r\n", rest);
        return false;
    }
    // The value is read before the factor is looked up, so a bad number brings the format message
    // even if the factor does not exist either.
    const double value = read_factor_value(rest);
    if (value == -1) {
        write_to_char("Неверный формат.\r\nИспользуйте {Cround set created|active <factor> <value>{x.", ch);
        return false;
    }
    // The empty word is kept out of the prefix search. Otherwise the first matching row wins: "pk"
    // sets pk_factor, and "pk_l" is needed to reach pk_loot_bonus.
    if (*factor)
        for (const FactorRow& row : factor_rows)
            if (!prefix_differs(factor, row.name)) {
                round->*row.field = value;
                print_to_char(ch, row.confirmation, value);
                return false;
            }
    // Reached when no row matched; nothing has been changed, and current values are listed with
    // the names to type.
    write_to_char("Нет такого свойства.\r\n", ch);
    print_to_char(ch, "{xКоэффициент гниения     ({Drot_factor{x)       : {W%f\r\n", round->rot_factor);
    print_to_char(ch, "{xКоэффициент за gq       ({Dgq_pk_factor{x)     : {W%f\r\n", round->gq_pk_factor);
    print_to_char(ch, "{xБонус от рейтинга за gq ({Dgq_rating_factor{x) : {W%f\r\n", round->gq_rating_factor);
    print_to_char(ch, "{xКоэффициент за PK       ({Dpk_factor{x)        : {W%f\r\n", round->pk_factor);
    print_to_char(ch, "{xБонус за Loot           ({Dpk_loot_bonus{x)    : {W%f\r\n", round->pk_loot_bonus);
    print_to_char(ch, "{xБонус за честный бой    ({Dpk_fair_bonus{x)    : {W%f\r\n", round->pk_fair_bonus);
    print_to_char(ch, "{xКоэффициент за дуэли    ({Dduel_pk_factor{x)   : {W%f\r\n", round->duel_pk_factor);
    return false;
}
