// Clan diplomacy: the declarations, the relation they make, the text form
// of the clan file, and the commands that show and change them.
#include "clan_diplomacy.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <ctime>

#include "arguments.h"
#include "clans.h"
#include "comm.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "lookup.h"
#include "mem.h"
#include "newolc.h"
#include "template.h"
#include "util.h"

namespace {

bool is_space(char c)
{
    // The range '\t' to '\r' takes in tab, newline, vertical tab, form feed and carriage return.
    // Bytes of Cyrillic text fall outside it whether char is signed or not.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The next blank-separated word of text into out; false at the end.
bool next_word(const char*& text, String& out)
{
    while (*text && is_space(*text))
        ++text;
    // The caller's pointer itself moves, so repeated calls walk the text; at the end it rests on
    // the terminator.
    const char* start = text;
    while (*text && !is_space(*text))
        ++text;
    if (text == start)
        return false;
    out.assign(start, unsigned(text - start));
    return true;
}

// Takes the word only if all of it is a decimal number within min..max: "12x" fails because rest
// stops at the "x". On failure *out is left untouched.
bool parse_number(const String& word, int64_t min, int64_t max, int64_t* out)
{
    char* rest = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    const long long value = strtoll(word.c_str(), &rest, 10);
    if (rest == word.c_str() || *rest || errno == ERANGE || value < min || value > max)
        return false;
    *out = value;
    return true;
}

} // namespace

// Reads triples of time, state and clan name, the order write() gives them. Entries are added to
// those already held, and the ones read before a malformed triple stay when it answers false.
bool ClanDiplomacy::read(const char* text)
{
    String word;
    while (next_word(text, word)) {
        DiplomacyEntry entry;
        int64_t state = 0;
        if (!parse_number(word, INT64_MIN, INT64_MAX, &entry.changed_at))
            return false;
        if (entry.changed_at == 0) // "0 0 0" ends the list
            return true;
        // The INT32 bounds keep the later narrowing to int from changing the value.
        if (!next_word(text, word) || !parse_number(word, INT32_MIN, INT32_MAX, &state))
            return false;
        if (!next_word(text, entry.clan))
            return false;
        entry.state = int(state);
        entries.push_back(entry);
    }
    // Text that runs out between triples is accepted even without the closing zeros.
    return true;
}

void ClanDiplomacy::write(String& out) const
{
    out += "Diplomacy ";
    for (unsigned i = 0; i < entries.size(); ++i) {
        const DiplomacyEntry& entry = entries[i];
        out.appendf("%" PRId64 " %d %s ", entry.changed_at, entry.state, entry.clan.c_str());
    }
    out += "0 0 0\r\n";
}

namespace {

// The rule and the heading in do_diplomacy spell out the same twelve columns by hand, so all three
// must change together.
constexpr int CLAN_NAME_COLUMNS = 12;
constexpr size_t MAX_CLAN_PHRASE = 1024;

// The clan of the name exactly, as the lists name them.
bool names_clan(const DiplomacyEntry& entry, const CLAN_DATA* clan)
{
    // The match is case-sensitive, and a null or nameless clan matches no entry.
    return clan && clan->name && strcmp(entry.clan.c_str(), clan->name) == 0;
}

const char* state_text(int state)
{
    return state < DIPLOMACY_NEUTRAL ? "{RВОЙНА" : state == DIPLOMACY_NEUTRAL ? "{WНЕЙТРАЛИТЕТ" : "{GМИР";
}

const char* state_letter(int state)
{
    return state < DIPLOMACY_NEUTRAL ? "{RW" : state == DIPLOMACY_NEUTRAL ? "{WN" : "{GP";
}

// "dd.mm.yyyy" of a stamped change, "Notset" for none.
const char* diplomacy_date_text(int64_t when)
{
    // The buffer is shared by all calls, so a result must be used before the next one.
    static char text[32];
    const time_t time = time_t(when);
    struct tm parts;
    // changed_at() answers -1 for a clan without an entry, which ends up here as "Notset".
    if (when < 0 || !localtime_r(&time, &parts))
        return "Notset";
    snprintf(text, sizeof text, "%02d.%02d.%d", parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900);
    return text;
}

// The English part of a who-name in twelve columns, for readers of either
// language: the language marks go, the colours stay.
const char* english_column(const char* who_name)
{
    static char column[GRAM_TEXT_SIZE];
    // A null name, or one too long to leave room for the twelve columns and a few bytes more, is
    // shown as empty.
    const char* who = who_name && strlen(who_name) + CLAN_NAME_COLUMNS + 3 < sizeof column ? who_name : "";
    copy_language_variant(false, column, who, CLAN_NAME_COLUMNS);
    // The marks are squeezed out in place; out never gets ahead of p, so no unread byte is
    // overwritten.
    char* out = column;
    for (const char* p = column; *p;) {
        if (p[0] == '{' && p[1] == 'E') {
            p += 2;
            continue;
        }
        // Any other brace pair is copied whole. In "{{E" the second brace thus belongs to the
        // first, and the E after it is not taken for a language mark.
        if (p[0] == '{' && p[1])
            *out++ = *p++;
        *out++ = *p++;
    }
    *out = '\0';
    return column;
}

const TextTemplate& diplomacy_form()
{
    // Built once, on the first call. print_line picks these lines by index from 0: 2 is the plain
    // row and 3 the row with an offer, so their order matters.
    static const TextTemplate form("Клановая дипломатия\n"
                                   "Дата        Клан         Состояние\n"
                                   "$A________  $B_________  $C_________{x\n"
                                   "$A________  $B_________  $C_________ {x$D___________ $E_________{x\n");
    return form;
}

// One row of the viewer's clan toward the other: the relation, and an offer
// where the two declarations differ from it.
void clan_diplomacy_show_row(TextTemplate& sheet, CLAN_DATA* own, CLAN_DATA* other)
{
    const int relation = clan_relation(own, other);
    const int mine = own->diplomacy.state_toward(other);
    const int theirs = other->diplomacy.state_toward(own);
    sheet.set_string('A', diplomacy_date_text(own->diplomacy.changed_at(other)), TEMPLATE_LEFT);
    sheet.set_string('B', other->who_name, TEMPLATE_LEFT);
    sheet.set_string('C', state_text(relation), TEMPLATE_LEFT);
    if (mine == relation && theirs == relation) {
        sheet.print_line(2, true);
        return;
    }
    // The relation is the lower of the two declarations, so once they differ exactly one is above
    // it. With mine at peace and theirs at neutral, the relation is neutral and the offer of peace
    // is mine.
    const bool offered = mine > relation;
    sheet.set_string('D', offered ? "Вы предложили" : "Вам предложен", TEMPLATE_LEFT);
    sheet.set_string('E', state_text(offered ? mine : theirs), TEMPLATE_LEFT);
    sheet.print_line(3, true);
}

void show_diplomacy(CHAR_DATA* ch, CLAN_DATA* only)
{
    // The caller must have made sure that pcdata and the clan are not null; clanwork_diplomacy
    // does so.
    CLAN_DATA* own = ch->pcdata->clan;
    TextTemplate sheet(diplomacy_form());
    sheet.set_target(ch);
    sheet.print_line(0, true);
    sheet.print_line(-1, true);
    sheet.print_line(1, true);
    sheet.print_line(-1, true);
    for (CLAN_DATA* other = clan_first; other; other = other->next)
        if (other != own && (!only || other == only))
            clan_diplomacy_show_row(sheet, own, other);
    sheet.flush();
}

// The other clan named by the phrase; null (told) when it is none or the
// caller's own.
CLAN_DATA* other_clan(CHAR_DATA* ch, const char* name)
{
    CLAN_DATA* other = clan_by_name(name);
    if (!other) {
        print_to_char(ch, "%s: нет такого клана.\r\n", name);
        return nullptr;
    }
    if (other == ch->pcdata->clan) {
        write_to_char("Как ты себе это представляешь?\r\n", ch);
        return nullptr;
    }
    return other;
}

// Lowering the relation needs one side and starts the week for both;
// raising it is an offer until the other side declares as much.
void declare(CHAR_DATA* ch, int state, char* argument)
{
    CLAN_DATA* own = ch->pcdata->clan;
    if (clan_rank_of(ch) < CLAN_RANK_OFFICER) {
        print_to_char(ch, "{wЭта возможность доступна только в клановом звании не ниже %s.\r\n",
                      clan_rank_name(CLAN_RANK_OFFICER, own, ch->gender()));
        return;
    }
    char name[MAX_CLAN_PHRASE];
    split_phrase(argument, name);
    CLAN_DATA* other = other_clan(ch, name);
    if (!other)
        return;
    // With no entry changed_at() is -1, so a first declaration passes. The pause holds for
    // lowering and raising alike.
    if (current_time - own->diplomacy.changed_at(other) < DIPLOMACY_PAUSE_SECONDS) {
        write_to_char("Дипломатия по отношению к этому клану была изменена меньше чем неделю назад.\r\n", ch);
        return;
    }
    if (state == own->diplomacy.state_toward(other)) {
        write_to_char("Вы не изменили дипломатический статус.\r\n", ch);
        return;
    }
    // Must be taken before set_state, or the change could not be seen.
    const int before = clan_relation(own, other);
    const int after = std::min(state, other->diplomacy.state_toward(own));
    // An offer alone is not stamped and so starts no pause. From mutual war, declaring peace gives
    // min(peace, war) = war: only this side's state changes. When the other clan then declares
    // peace, the relation moves and both sides are stamped.
    own->diplomacy.set_state(other, state, after != before);
    // The other side is brought to the new relation too. If it had offered peace and this clan
    // declares war, that offer is replaced by war.
    if (after != before)
        other->diplomacy.set_state(own, after, true);
    write_to_char("Ok.\r\n", ch);
    save_clan_file();
}

} // namespace

// The pointer leads into entries, so it should be looked up again after the list grows.
const DiplomacyEntry* ClanDiplomacy::find(const CLAN_DATA* other) const
{
    for (unsigned i = 0; i < entries.size(); ++i)
        if (names_clan(entries[i], other))
            return &entries[i];
    return nullptr;
}

int ClanDiplomacy::state_toward(const CLAN_DATA* other) const
{
    if (!other)
        return DIPLOMACY_WAR;
    if (const DiplomacyEntry* entry = find(other))
        return entry->state;
    // Without an entry a clan is at peace with itself and at war with every other.
    return other == owner ? DIPLOMACY_PEACE : DIPLOMACY_WAR;
}

int64_t ClanDiplomacy::changed_at(const CLAN_DATA* other) const
{
    const DiplomacyEntry* entry = find(other);
    return entry ? entry->changed_at : -1;
}

void ClanDiplomacy::set_state(const CLAN_DATA* other, int state, bool stamp)
{
    if (!other || !other->name)
        return;
    DiplomacyEntry* entry = const_cast<DiplomacyEntry*>(find(other));
    if (!entry) {
        DiplomacyEntry added;
        added.clan = other->name;
        entries.push_back(added);
        // Taken from the list after the push, since added is only a local copy.
        entry = &entries[entries.size() - 1];
    }
    if (stamp)
        entry->changed_at = current_time;
    entry->state = state;
}

int clan_relation(CLAN_DATA* a, CLAN_DATA* b)
{
    if (!a || !b)
        return DIPLOMACY_WAR;
    // The harsher declaration wins, so the result is the same whichever clan comes first.
    return std::min(a->diplomacy.state_toward(b), b->diplomacy.state_toward(a));
}

bool clanwork_diplomacy(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->pcdata || !ch->pcdata->clan)
        return false;
    char word[MAX_CLAN_PHRASE];
    char* rest = split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Синтаксис: {C{Eclanwork diplomacy show{E{Pкланком дипломатия показать{P{w\r\n", ch);
        write_to_char("           {C{Eclanwork diplomacy [war|neutral|peace]{E{Pкланком дипломатия "
                      "[война|нейтралитет|мир]{P <клан>{w\r\n",
                      ch);
        return false;
    }
    if (keyword_matches(ch, word, "show|показать")) {
        show_diplomacy(ch, nullptr);
        return false;
    }
    static const struct {
        const char* keywords;
        int state;
    } declarations[] = {
        {"war|война", DIPLOMACY_WAR},
        {"peace|мир", DIPLOMACY_PEACE},
        {"neutral|нейтралитет", DIPLOMACY_NEUTRAL},
    };
    for (const auto& declaration : declarations)
        if (keyword_matches(ch, word, declaration.keywords)) {
            declare(ch, declaration.state, rest);
            return false;
        }
    // The word was no keyword, so the clan's name is taken from the whole argument, not from rest.
    // A keyword therefore wins over a clan of the same name.
    char name[MAX_CLAN_PHRASE];
    split_phrase(argument, name);
    if (CLAN_DATA* other = other_clan(ch, name))
        show_diplomacy(ch, other);
    return false;
}

bool do_diplomacy(CHAR_DATA* ch, char*)
{
    String text("Клановая дипломатия\r\n\r\n");
    // Each clan adds five characters, matching the five visible ones of a " 01 |" heading and of a
    // cell. Two clans give "*------------*----*----*".
    String rule("*------------*");
    int count = 0;
    for (CLAN_DATA* clan = clan_first; clan; clan = clan->next)
        rule += "----*";
    text += rule;
    text += "\r\n|            |";
    for (CLAN_DATA* clan = clan_first; clan; clan = clan->next)
        text.appendf(" %02d |", ++count);
    text += "\r\n";
    text += rule;
    // Rows and columns follow the same clan list, so the column numbered 02 belongs to the clan in
    // the second row.
    for (CLAN_DATA* row = clan_first; row; row = row->next) {
        text.appendf("\r\n|%s|", english_column(row->who_name));
        for (CLAN_DATA* column = clan_first; column; column = column->next)
            text.appendf(" %s{x  |", state_letter(clan_relation(row, column)));
        text += "\r\n";
        text += rule;
    }
    text += "\r\n";
    write_to_char(text.c_str(), ch);
    return false;
}
