// Clans and their members: the rank model, joining and leaving, the member
// records, and the clanwork command that leads to the clan's affairs.
#include "clans.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "act_move.h"
#include "arguments.h"
#include "clan_commands.h"
#include "clan_diplomacy.h"
#include "comm.h"
#include "db.h"
#include "find.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "login.h"
#include "lookup.h"
#include "mem.h"
#include "name_lists.h"
#include "newolc.h"
#include "newolc_sidetables.h"
#include "note.h"
#include "service_standins.h"
#include "stats.h"
#include "util.h"

namespace {

constexpr int CLAN_NAME_COLUMNS = 12;
constexpr size_t WORD_SIZE = 1024;
// The most names a guest or leaders list keeps.
constexpr int NAME_LIST_LIMIT = 1000;

// Indexed by rank from 0. Names repeat, so a search by text finds the lowest rank that bears one:
// "deputy" gives 5, though ranks 5 to 8 share it.
const char* const DEFAULT_RANK_NAMES[CLAN_RANK_COUNT] = {
    "junior", "senior", "senior", "senior", "senior", "deputy", "deputy", "deputy", "deputy", "second", "leader",
};

// The rank-name forms of a clan: male, female, neutral.
int rank_form(int sex)
{
    return sex == SEX_MALE ? 0 : sex == SEX_FEMALE ? 1 : 2;
}

// An empty text is not a number, which the loop alone would report as true.
bool all_digits(const char* text)
{
    if (!*text)
        return false;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// The player's record is unlinked from the clan's member list and freed.
void drop_member_record(CLAN_DATA* clan, const char* name)
{
    // Walking the addresses of the links rather than the records lets the head and a middle record
    // be unlinked by the same assignment. The record is deleted after it has left the list.
    // Callers report the change through clan_members_changed themselves.
    CLANPLR_DATA* record = clan_member_by_name(name, clan);
    if (!record)
        return;
    for (CLANPLR_DATA** link = &clan->members; *link; link = &(*link)->next)
        if (*link == record) {
            *link = record->next;
            break;
        }
    delete record;
    if (clan->member_count > 0)
        clan->member_count--;
}

// The member's live character when he is in the game.
CHAR_DATA* member_online(CLANPLR_DATA* member)
{
    // A character carrying PLR_LOADED is in memory without being in the game, so he counts as
    // absent and the stored record is used for him.
    CHAR_DATA* ch = find_player_by_name(member->name.c_str());
    return ch && ch->pcdata && !(ch->act & PLR_LOADED) ? ch : nullptr;
}

// Compares instead of subtracting, as the difference of two 64-bit times might not fit in an int.
int compare_numbers(int64_t a, int64_t b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// ---------------------------------------------------------------------------
// clanwork

struct ClanworkRow {
    NAME_PAIR name;
    const char* help;
    // Ranks count from 0, so 10 is the last of the default names, "leader". A row needing a higher
    // rank than the caller's is neither shown nor run.
    int min_rank;
    bool (*handler)(CHAR_DATA* ch, char* argument);
};

const ClanworkRow clanwork_rows[] = {
    {{"list", "список"}, "Посмотреть полный список игроков в клане", 5, clanwork_list},
    {{"remove", "исключить"}, "Исключить игрока из клана", 8, clanwork_remove},
    {{"desc", "описание"}, "Поменять описание клана, выводимое по команде clans", 10, clanwork_desc},
    {{"raise", "звание"}, "Повысить или понизить в звании игроков клана", 8, clanwork_raise},
    {{"status", "таблица"}, "Изменить или просмотреть таблицу званий клана", 10, clanwork_status},
    {{"petition", "прошения"}, "Изменить или просмотреть список подавших прошение на вступление в клан", 5,
     clanwork_petition},
    {{"diplomacy", "дипломатия"}, "Дипломатия клана", 0, clanwork_diplomacy},
    {{"social", "социал"}, "Клановые социалы", 0, clanwork_social},
};

void clanwork_usage(CHAR_DATA* ch, int rank)
{
    write_to_char("Допустимые команды:\r\n", ch);
    for (const ClanworkRow& row : clanwork_rows)
        if (rank >= row.min_rank)
            print_to_char(ch, "{C%12s  {w%s\r\n", bilingual_name(&row.name, ch), row.help);
}

// An immortal works on the clan he named, with the rank of a member who may
// look but not decide; his own clan and rank come back however the command
// ends.
class ClanOnBehalf {
public:
    // The initialisers save the old clan and rank before the body overwrites them. The PC_DATA
    // must outlive this object.
    ClanOnBehalf(PC_DATA* pc, CLAN_DATA* clan) : pc_(pc), clan_(pc->clan), rank_(pc->clan_status)
    {
        pc->clan = clan;
        pc->clan_status = CLAN_RANK_IMMORTAL;
    }
    // Runs on leaving the scope and overwrites whatever a handler wrote into these two fields
    // meanwhile.
    ~ClanOnBehalf()
    {
        pc_->clan = clan_;
        pc_->clan_status = rank_;
    }
    // A copy would restore the saved values a second time, perhaps after they had rightly changed.
    ClanOnBehalf(const ClanOnBehalf&) = delete;
    ClanOnBehalf& operator=(const ClanOnBehalf&) = delete;

private:
    PC_DATA* pc_;
    CLAN_DATA* clan_;
    int rank_;
};

void run_clanwork(CHAR_DATA* ch, char* argument)
{
    char word[WORD_SIZE];
    char* rest = split_first_word(argument, word);
    const int rank = clan_rank_of(ch);
    if (word[0])
        for (const ClanworkRow& row : clanwork_rows)
            if (rank >= row.min_rank && pair_name_matches(&row.name, ch, word)) {
                row.handler(ch, rest);
                return;
            }
    clanwork_usage(ch, rank);
}

} // namespace

bool in_same_clan(CHAR_DATA* a, CHAR_DATA* b)
{
    if (!a || !b || a->is_npc() || b->is_npc() || !a->pcdata || !b->pcdata)
        return false;
    // The null test keeps two players without a clan from counting as clan mates.
    return a->pcdata->clan && a->pcdata->clan == b->pcdata->clan;
}

// A clan's names count as a complete set or not at all: a single empty name in any of the forms
// makes the whole clan use the defaults. Callers can then read any entry without a null test.
bool clan_has_rank_names(CLAN_DATA* clan)
{
    if (!clan)
        return false;
    for (const auto& form : clan->rank_names)
        for (const char* name : form)
            if (!name || !name[0])
                return false;
    return true;
}

// An out-of-range rank gives "bug" instead of reading past the tables. The default names have no
// separate forms, so sex matters only for clans with their own.
const char* clan_rank_name(int rank, CLAN_DATA* clan, int sex)
{
    if (rank < 0 || rank >= CLAN_RANK_COUNT)
        return "bug";
    if (!clan_has_rank_names(clan))
        return DEFAULT_RANK_NAMES[rank];
    return clan->rank_names[rank_form(sex)][rank];
}

// Turns a number or the beginning of a rank name into a rank, or -1. Numbers count from 1 as in
// the displayed table: "1" is rank 0 and "11" is rank 10. A number outside the range is tried as a
// name. Names are compared in the male form, lowest rank first, so with the defaults "se" means
// "senior" (1), not "second" (9).
int clan_rank_by_text(const char* text, CLAN_DATA* clan)
{
    if (!text || !*text)
        return -1;
    if (all_digits(text) && strlen(text) <= 2) {
        const int number = atoi(text);
        if (number >= 1 && number <= CLAN_RANK_COUNT)
            return number - 1;
    }
    const bool own = clan_has_rank_names(clan);
    for (int rank = 0; rank < CLAN_RANK_COUNT; ++rank)
        if (!prefix_differs(text, own ? clan->rank_names[0][rank] : DEFAULT_RANK_NAMES[rank]))
            return rank;
    return -1;
}

void clan_rank_table_show(CHAR_DATA* viewer, CLAN_DATA* clan)
{
    if (!viewer)
        return;
    write_to_char("Список должностей:\r\n", viewer);
    write_to_char("    {YМуж.                      Жен.                      Средн.{w\r\n", viewer);
    // Default names fill the first column and leave the other two blank.
    const bool own = clan_has_rank_names(clan);
    for (int rank = 0; rank < CLAN_RANK_COUNT; ++rank)
        print_to_char(viewer, "{Y%2d.{w %-25s %-25s %-25s{x\r\n", rank + 1,
                      own ? clan->rank_names[0][rank] : DEFAULT_RANK_NAMES[rank], own ? clan->rank_names[1][rank] : "",
                      own ? clan->rank_names[2][rank] : "");
}

// While the member records are being loaded the mark is withheld, so that filling the list does
// not itself count as a change.
void clan_members_changed()
{
    if (!(side_table_state & SIDE_CLAN_MEMBERS_LOADING))
        side_table_state |= SIDE_CLAN_MEMBERS_CHANGED;
}

// Copies the player's present state into his record. A null record is accepted, so callers may
// pass the result of a lookup directly.
void clan_member_fill(CHAR_DATA* player, CLANPLR_DATA* rec)
{
    if (!rec || !player || player->is_npc() || !player->pcdata)
        return;
    rec->name = player->name;
    char nominative[GRAM_TEXT_SIZE];
    rec->short_descr = gram_string(nominative, player->short_descr ? player->short_descr : "", 'I');
    rec->race_name = player->race ? player->race->name : "";
    rec->rank = player->pcdata->clan_status;
    rec->true_sex = player->true_sex;
    who_class_column(player, rec->class_tag);
    rec->pk_group = player->pcdata->pk_group;
    rec->level = player->level;
    // The listing marks members by alignment; the record keeps it current.
    rec->alignment = player->alignment;
    // Loading a player's file does not count as seeing him, so last_seen keeps its old value then.
    if (!(player->act & PLR_LOADED))
        rec->last_seen = current_time;
    clan_members_changed();
}

void clan_add_member(CHAR_DATA* player, CLAN_DATA* clan)
{
    if (!player || !clan || player->is_npc() || !player->pcdata)
        return;
    PC_DATA* pc = player->pcdata;
    // Clan and rank are set before the record is filled, because clan_member_fill copies the rank
    // from the player; the newcomer's record thus starts at 0.
    pc->clan = clan;
    pc->clan_status = 0;
    // A record left over under the same name is reused, never doubled.
    CLANPLR_DATA* rec = clan_member_by_name(player->name, clan);
    if (!rec) {
        rec = NEW_RECORD CLANPLR_DATA;
        rec->next = clan->members;
        clan->members = rec;
        clan->member_count++;
    }
    clan_member_fill(player, rec);
    // The note lists and the character's figures are rebuilt after the clan is set, so that they
    // reflect the new membership.
    rebuild_note_lists(player);
    player->recalc();
    clan_members_changed();
}

void clan_remove_member(CHAR_DATA* player)
{
    if (!player || player->is_npc() || !player->pcdata || !player->pcdata->clan)
        return;
    PC_DATA* pc = player->pcdata;
    CLAN_DATA* clan = pc->clan;

    // Out of the hall before he is out of the clan.
    const ROOM_INDEX_DATA* entrance = clan->hall_home ? clan->hall_home->room : nullptr;
    const ROOM_INDEX_DATA* room = player->in_room;
    // He is moved only when he stands in a clan home whose entrance is that of his own clan's
    // hall. The damned go to the temple, others to the altar.
    if (room && room->home && (room->home->flags & HOME_CLAN) && entrance && room->home->room == entrance)
        transfer_char(player, get_room_index(pc->is_damned() ? ROOM_VNUM_TEMPLE : ROOM_VNUM_ALTAR), false);

    drop_member_record(clan, player->name);

    // The guest list is that of the home around the clan's altar room. The area files are written
    // only when his name was actually on it.
    HOME_DATA* hall = clan->altar_room ? clan->altar_room->home : nullptr;
    if (hall && exact_word_in_list(player->name, hall->guests.c_str())) {
        word_list_update(hall->guests, player->name, WORD_LIST_REMOVE, NAME_LIST_LIMIT);
        hall->flags |= HOME_CHANGED;
        if (AREA_DATA* area = mansion_area ? mansion_area : clan->altar_room->area)
            write_area_files(area, false);
    }

    word_list_update(clan->leaders, player->name, WORD_LIST_REMOVE, NAME_LIST_LIMIT);
    // Cleared after the lists have been updated; the note lists and figures that follow must see
    // him without a clan.
    pc->clan = nullptr;
    pc->clan_status = 0;
    rebuild_note_lists(player);
    player->recalc();
    clan_members_changed();
}

void clan_member_refresh_on_quit(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc() || !ch->pcdata || !ch->pcdata->clan)
        return;
    clan_member_fill(ch, clan_member_by_name(ch->name, ch->pcdata->clan));
}

// Orders two members in ascending sense, with 0 for equal, missing or unknown input. For members
// in the game the live values replace the recorded ones: a record of level 20 counts as 21 if its
// player has just reached it.
int clan_member_compare(CLANPLR_DATA* a, CLANPLR_DATA* b, int order)
{
    if (!a || !b)
        return 0;
    // Names need no live character, so this order is settled before the lookups.
    if (order == CLAN_ORDER_NAME)
        return a->name.compare(b->name);
    if (order < CLAN_ORDER_RANK || order > CLAN_ORDER_LEVEL)
        return 0;
    CHAR_DATA* live_a = member_online(a);
    CHAR_DATA* live_b = member_online(b);
    switch (order) {
    case CLAN_ORDER_RANK:
        return compare_numbers(live_a ? live_a->pcdata->clan_status : a->rank,
                               live_b ? live_b->pcdata->clan_status : b->rank);
    case CLAN_ORDER_SEEN:
        // Everyone in the game counts as seen now, so two present members compare equal.
        return compare_numbers(live_a ? current_time : a->last_seen, live_b ? current_time : b->last_seen);
    default:
        return compare_numbers(live_a ? live_a->level : a->level, live_b ? live_b->level : b->level);
    }
}

void clan_forget_member(CHAR_DATA* ch, const char* clan_name)
{
    (void)clan_name; // gone: no clan of the list carries it
    if (!ch || !ch->name || !ch->name[0])
        return;
    // The walk does not stop at the first find, so leftover records in several clans go in one
    // call. Dropping a record leaves the clan itself in place, and the walk can continue from it.
    for (CLAN_DATA* clan = clan_first; clan; clan = clan->next)
        if (clan_member_by_name(ch->name, clan)) {
            drop_member_record(clan, ch->name);
            clan_members_changed();
        }
}

// Drops each brace together with the character after it, so "{WAb{x" becomes "Ab". A lone brace at
// the end is dropped too. Writing over the source works because the output never gets ahead of the
// reading position. Null comes back as null.
char* strip_colour_codes_in_place(char* text)
{
    if (!text)
        return text;
    char* out = text;
    for (const char* p = text; *p;) {
        if (*p == '{') {
            if (!p[1])
                break;
            p += 2;
            continue;
        }
        *out++ = *p++;
    }
    *out = '\0';
    return text;
}

const char* compact_capitalised(const char* text)
{
    // Shared by successive calls: the result holds until the next call, which overwrites it. "dark
    // ARMY" becomes "Darkarmy", and text too long for the buffer is cut.
    static char buffer[GRAM_TEXT_SIZE];
    size_t length = 0;
    for (const char* p = text ? text : ""; *p && length + 1 < sizeof buffer; ++p)
        if (!is_blank(*p))
            buffer[length++] = lower_char(*p);
    buffer[length] = '\0';
    if (length)
        buffer[0] = upper_char(buffer[0]);
    return buffer;
}

const char* clan_plain_name(CLAN_DATA* clan)
{
    // Room for the codes of the who-name besides its twelve columns.
    char english[GRAM_TEXT_SIZE];
    const char* who = clan && clan->who_name ? clan->who_name : "";
    // A who-name that might not fit with its padding is treated as empty, which gives an empty
    // plain name.
    if (strlen(who) + CLAN_NAME_COLUMNS + 3 > sizeof english)
        who = "";
    copy_language_variant(false, english, who, CLAN_NAME_COLUMNS);
    return compact_capitalised(strip_colour_codes_in_place(english));
}

const char* clan_who_name(bool russian, CLAN_DATA* clan)
{
    // The result lives in this buffer until the next call, so two clans' names cannot be used at
    // once without copying.
    static char centred[GRAM_TEXT_SIZE];
    const char* who = clan && clan->who_name ? clan->who_name : "";
    if (!clan || strlen(who) + CLAN_NAME_COLUMNS + 3 > sizeof centred / 2) {
        snprintf(centred, sizeof centred, "%*s", CLAN_NAME_COLUMNS, "");
        return centred;
    }
    // At most 12, so the count of blanks below cannot become negative.
    const int width = std::min(CLAN_NAME_COLUMNS, visible_length(russian, who));
    char variant[GRAM_TEXT_SIZE / 2];
    copy_language_variant(russian, variant, who, width);
    // The language chosen, its section marks go: a reader of the other
    // language would otherwise see nothing of it.
    char* out = variant;
    for (const char* p = variant; *p;) {
        if (p[0] == '{' && (p[1] == 'E' || p[1] == 'P')) {
            p += 2;
            continue;
        }
        // Other colour codes are copied as a pair, so that the second character is not taken for
        // the start of a section mark.
        if (p[0] == '{' && p[1])
            *out++ = *p++;
        *out++ = *p++;
    }
    *out = '\0';
    // An odd blank goes to the right: a name 7 columns wide leaves 5, two before it and three
    // after.
    const int blanks = CLAN_NAME_COLUMNS - width;
    snprintf(centred, sizeof centred, "%*s%s%*s", blanks / 2, "", variant, blanks - blanks / 2, "");
    return centred;
}

// Without player data the answer is 0, the same as the lowest rank, so it does not prove
// membership.
int clan_rank_of(CHAR_DATA* ch)
{
    return ch && ch->pcdata ? ch->pcdata->clan_status : 0;
}

bool do_clanwork(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->pcdata)
        return false;
    const bool immortal = trust_level(ch) >= LEVEL_IMMORTAL;
    if (!ch->pcdata->clan && !immortal) {
        write_to_char("{wЭта возможность доступна клановым игрокам.\r\n", ch);
        return false;
    }
    if (!immortal) {
        run_clanwork(ch, argument);
        return false;
    }
    // An immortal must name the clan first, even his own; the subcommand is read from what
    // follows.
    char clan_name[WORD_SIZE];
    char* rest = split_first_word(argument, clan_name);
    if (!clan_name[0]) {
        write_to_char("Бeссмертным необходимо указывать название клана.\r\n", ch);
        return false;
    }
    CLAN_DATA* clan = clan_by_name(clan_name);
    if (!clan) {
        write_to_char("Неизвестный клан.\r\n", ch);
        return false;
    }
    // Must stay alive until run_clanwork has returned; the immortal's own clan and rank come back
    // when the function ends.
    ClanOnBehalf stand_in(ch->pcdata, clan);
    run_clanwork(ch, rest);
    return false;
}
