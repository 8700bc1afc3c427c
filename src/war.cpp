// Tournaments: templates, their rules and price, joining, the fight's end
// and payout, the timer, and the queries the fight code asks.
#include "war.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "act.h"
#include "arguments.h"
#include "channels.h"
#include "character.h"
#include "classes.h"
#include "clans.h"
#include "comm.h"
#include "db.h"
#include "fight_rules.h"
#include "find.h"
#include "grammar.h"
#include "handlers.h"
#include "interp.h"
#include "login.h"
#include "lookup.h"
#include "mem.h"
#include "mudstate.h"
#include "names.h"
#include "stats.h"
#include "strutil.h"
#include "tables.h"
#include "template.h"
#include "util.h"

// Runs player tournaments as a linked list of records that move from setup (phase 0) through
// recruiting (1) to the fight (2). do_tournament finds a sub-command by prefix, checks its
// conditions and calls the handler, while war_update moves the same phases on by time. A
// participant is recorded twice, as a WAR_PLAYER on the tournament's list and as the war and
// war_player pointers in his pcdata; both must change together, and count follows the accepted
// ones. Deaths and departures lead to war_check_end, which pays the winners, then to war_end,
// which unlinks and frees the tournament.
WAR_DATA* war_list = nullptr;
// Starts at 1 because war_find takes 0 for an argument that holds no number.
unsigned char war_next_number = 1;

// The four numbers closing a row are its price in quest points, its rule bit, its value and its
// kind. For a win or death row the value is what win_condition or death_mode must equal; for a
// rule row it says whether the price is charged while the bit is set (1) or clear (0). Rows of one
// kind must stay together, since the listing draws a break where the kind changes, and their order
// settles ambiguous prefixes: "cla" picks class before clan. The first texts of number rows are
// printf formats, %d or %s to suit the option.
const WarOption war_options[WAR_OPTIONS] = {
    {"duration", "длительность", "Длительность турнира теперь %d тиков.\r\n", "",
     "Длительность турнира (каждые 2 tick стоят 1qp)", 0, 0, 0, 1},
    {"minlevel", "минуровень", "Минимальный уровень для участников теперь %d.\r\n", "",
     "Минимальный уровень для участников", 0, 0, 0, 1},
    {"maxlevel", "максуровень", "Максимальный уровень для участников теперь %d.\r\n", "",
     "Максимальный уровень для участников", 0, 0, 0, 1},
    {"area", "ария", "", "", "Ария, где будет проводиться турнир (world - по всему миру)", 0, 0, 0, 1},
    {"costgold", "стоимость", "Участие в этом турнире для всех будет стоить %s.\r\n", "",
     "Стоимость участия в турнире для участников", 0, 0, 0, 1},
    {"genocide", "геноцид", "Победитель в турнире - один участник.", "", "Турнир 'каждый за себя'", 20, 0, 0, 4},
    {"race", "раса", "Турнир окончится, когда в живых останутся игроки только одной расы.", "",
     "Турнир между расами", 25, 0, 1, 4},
    {"class", "класс", "Турнир окончится, когда в живых останутся игроки только одного класса.", "",
     "Турнир классов", 20, 0, 3, 4},
    {"clan", "клан", "Турнир окончится, когда в живых останутся игроки одного клана.", "", "Турнир между кланами",
     35, 0, 2, 4},
    {"align", "мировоззрение", "Турнир окончится, когда в живых останутся игроки одного мировоззрения.", "",
     "Турнир между добром, злом и нейтралитетом", 20, 0, 4, 4},
    {"sex", "пол", "Турнир окончится, когда в живых останутся игроки одного пола.", "",
     "Турнир между мужчинами и женщинами", 30, 0, 5, 4},
    {"restoring", "восстановление",
     "После смерти игрок появлятся полностью восстановленный в Остранде или в своём клане.\r\n", "",
     "Смерть с восстановлением", 50, 0, 0, 8},
    {"standart", "стандарт", "После смерти игрок появлятся у лекаря или в клане с 1 hp.\r\n", "",
     "Стандартная смерть", 25, 0, 1, 8},
    {"looting", "лут", "После смерти игрок появлятся у лекаря, его труп с вещами остаётся на месте смерти.\r\n", "",
     "Труп с вещами остаётся на месте смерти и лутится", 75, 0, 2, 8},
    {"teleport", "телепорт", "Можно использовать заклинание teleport", "Заклинание teleport использовать нельзя",
     "Разрешено ли использовать заклинание teleport", 5, 0x1, 1, 2},
    {"summon", "призыв", "Можно использовать gate/summon на игроков", "gate/summon использовать на игроков нельзя",
     "Разрешено ли использовать gate/summon на игроков", 10, 0x2, 1, 2},
    {"hide", "скрывание", "Можно использовать hide", "Использовать hide нельзя", "Разрешено ли использовать hide", 20,
     0x4, 1, 2},
    {"safe", "сохранность", "Можно входить в safe rooms", "Входить в safe rooms нельзя",
     "Разрешено ли входить в safe rooms", 10, 0x8, 1, 2},
    {"potions", "зелья", "potions и pills работают", "potions и pills не работают",
     "Разрешено ли пить потионы и кушать пиллы", 5, 0x10, 0, 2},
    {"steal", "воровство", "Можно воровать у игроков", "Воровать у игроков нельзя", "Разрешено ли воровать", 10, 0x20,
     1, 2},
    {"charm", "очаровывание", "Можно использовать 'charm person'", "Использовать 'charm person' нельзя",
     "Разрешено ли использовать 'charm person'", 10, 0x10000, 1, 2},
    {"pkrange", "пкдиапазон", "Можно нападать вне PK range", "Hападать вне PK range нельзя",
     "Проверяется ли PK range", 10, 0x40, 0, 2},
    {"untouched", "независимый", "Другие игроки не могут атаковать участвующего в турнире",
     "Другие игроки могут атаковать участвующего в турнире",
     "Возможно ли нападение других игроков на участвующих в войне", 20, 0x80, 1, 2},
    {"accept", "одобрение", "Требуется одобрение (accept) инициатором турнира участия каждого игрока", "",
     "Требуется ли подтверждение на участие игрока", 20, 0x100, 1, 2},
    {"nonmlt", "безмлт", "В турнире не могут участвовать MLT игроки", "", "Запрет на участие в турнире для MLT игроков",
     5, 0x400, 1, 2},
    {"mltonly", "толькомлт", "В турнире не могут участвовать не-MLT игроки", "",
     "Запрет на участие в турнире для не-MLT игроков", 5, 0x200, 1, 2},
    {"noclan", "безкланов", "В турнире не могут участвовать клановые игроки", "",
     "Запрет на участие в турнире для клановых игроков", 5, 0x1000, 1, 2},
    {"clanonly", "толькокланы", "В турнире не могут участвовать неклановые игроки", "",
     "Запрет на участие в турнире для неклановых игроков", 5, 0x800, 1, 2},
    {"maleonly", "мужчины", "В турнире могут участвовать только мужчины", "",
     "Запрет на участие в турнире для игроков немужского пола", 5, 0x2000, 1, 2},
    {"femonly", "женщины", "В турнире могут участвовать только женщины", "",
     "Запрет на участие в турнире для игроков неженского пола", 5, 0x4000, 1, 2},
};

namespace {

// The kinds look like bits but are compared for equality, so an option has exactly one.
constexpr int KIND_NUMBER = 1;
constexpr int KIND_RULE = 2;
constexpr int KIND_WIN = 4;
constexpr int KIND_DEATH = 8;
// While this bit is set in mud_state, tour_create refuses new tournaments; those already in the
// list go on.
constexpr int64_t MUD_NO_TOURS = 0x200;
constexpr size_t WAR_WORD_SIZE = 256;

// The gate before pcdata is touched: it accepts a null pointer, and rejects NPCs and characters
// without pcdata.
bool is_player(CHAR_DATA* ch)
{
    return ch && !ch->is_npc() && ch->pcdata;
}

// With a null war any tournament will do; otherwise it must be that very one. A player whose
// application still waits has both links set but not the accepted flag, so he fails here although
// same_war counts him in.
bool accepted_in(CHAR_DATA* ch, WAR_DATA* war)
{
    return is_player(ch) && ch->pcdata->war && (!war || ch->pcdata->war == war) && ch->pcdata->war_player &&
           (ch->pcdata->war_player->flags & WAR_PLAYER_ACCEPTED);
}

// Meant for win and death rows, where a value occurs once per kind. Rule rows share the values 0
// and 1, so a search among them would just give the first.
const WarOption* option_of(int kind, int value)
{
    for (const WarOption& o : war_options)
        if (o.kind == kind && o.value == value)
            return &o;
    return nullptr;
}

// The fallback keeps callers from passing a null text to the printing functions when a tournament
// holds a value with no row.
const char* on_text_of(int kind, int value)
{
    const WarOption* o = option_of(kind, value);
    return o ? o->on_text : "unknown!";
}

// Templates still in setup count too, so they use up places under WAR_MAX.
int war_count()
{
    int n = 0;
    for (WAR_DATA* w = war_list; w; w = w->next)
        ++n;
    return n;
}

// Searches the tournaments' own records by name instead of the links in pcdata, and finds waiting
// applicants as well as accepted players. compare_names gives 0 for a match. war_out is written on
// success alone.
WAR_PLAYER* war_player_by_name(const char* name, WAR_DATA** war_out = nullptr)
{
    for (WAR_DATA* w = war_list; w; w = w->next)
        for (WAR_PLAYER* p = w->players; p; p = p->next)
            if (!compare_names(p->name, name)) {
                if (war_out)
                    *war_out = w;
                return p;
            }
    return nullptr;
}

// Drops the player's side of the membership and nothing else: the record on the tournament's list
// and the count are the caller's to settle.
void clear_links(CHAR_DATA* ch)
{
    if (is_player(ch)) {
        ch->pcdata->war = nullptr;
        ch->pcdata->war_player = nullptr;
    }
}

// Takes the record off the list and frees it, so the player's war_player pointer dangles until
// clear_links runs. The count stays as it was, because whether to lower it depends on the accepted
// flag, which the caller has to read before this call.
void unlink_player(WAR_DATA* war, WAR_PLAYER* player)
{
    // Walking the address of the pointer, not the record, lets the head and the middle of the list
    // be removed by the same assignment.
    for (WAR_PLAYER** link = &war->players; *link; link = &(*link)->next)
        if (*link == player) {
            *link = player->next;
            break;
        }
    delete player;
}

// The result lives in one static buffer that the next call overwrites, so use it once per message
// and copy it if it must last.
const char* nominative(CHAR_DATA* ch)
{
    static char out[GRAM_TEXT_SIZE];
    gram_string(out, ch->short_descr ? ch->short_descr : "", '1');
    return out;
}

// Turns recruiting into the fight, both for tour_start and for the timer. Applicants nobody
// accepted are dropped first, so that the fight code, which goes by the links alone in
// war_opponents, does not see them as enemies. The count needs no change because they were never
// added to it.
void start_steps(WAR_DATA* war)
{
    for (WAR_PLAYER* p = war->players; p;) {
        // Taken before unlink_player can free p.
        WAR_PLAYER* next = p->next;
        if (!(p->flags & WAR_PLAYER_ACCEPTED)) {
            // The player may be away, in which case there is just the record to remove. The check
            // on war keeps a link to some other tournament intact.
            if (CHAR_DATA* ch = find_player_by_name(p->name))
                if (ch->pcdata && ch->pcdata->war == war)
                    clear_links(ch);
            unlink_player(war, p);
        }
        p = next;
    }
    war->phase = 2;
    // The countdown used for setup and recruiting is replaced here by the fight's own length.
    war->time_left = war->duration;
}

// A tournament of the argument's number, the player's own, or none after
// the list.
WAR_DATA* war_find(CHAR_DATA* ch, const char* argument)
{
    // "list" asks for the list even from a participant, whose empty argument would otherwise give
    // his own tournament.
    if (argument && *argument && strcmp(argument, "list")) {
        const int number = atoi(argument);
        // atoi gives 0 for text without leading digits, so "abc" and "0" get the same answer.
        if (number == 0) {
            write_to_char("Hужно указать порядковый номер турнира в списке.\r\n", ch);
            return nullptr;
        }
        // A template in setup cannot be picked by number, even by its organiser, which is what
        // keeps anyone from joining before recruiting opens.
        for (WAR_DATA* w = war_list; w; w = w->next)
            if (w->number == number && w->phase != 0)
                return w;
        write_to_char("Hеверный номер турнира.\r\n", ch);
        return nullptr;
    }
    if ((!argument || !*argument) && ch->pcdata && ch->pcdata->war)
        return ch->pcdata->war;
    // The organiser sees his own unfinished template in the list; for others it stays hidden.
    WAR_DATA* own = war_organized_by(ch);
    bool any = false;
    for (WAR_DATA* w = war_list; w; w = w->next) {
        if (w->phase == 0 && w != own)
            continue;
        if (!any)
            write_to_char("Список турниров:\r\n", ch);
        any = true;
        print_to_char(ch, "{Y%2d{w  Турнир организован {W{E%s{E{P%s{P{w, участников {G%d{w, ({C%s{w)\r\n", w->number,
                      w->organizer, w->organizer_case, w->count, on_text_of(KIND_WIN, w->win_condition));
    }
    if (!any)
        write_to_char("Турниров нет, наступил всеобщий мир. Урааа!!!\r\n", ch);
    else
        write_to_char("\r\n", ch);
    // The player has been shown the list or told there is none, so callers return on null without
    // a message of their own.
    return nullptr;
}

void show_participants(CHAR_DATA* ch, WAR_DATA* war)
{
    TextTemplate form("Участвуют в туpниpе:\n{x$A   $B_ $C______ $D____ [$E__________{x] $F__ {W$G________\n"
                      "{xДоступ участников:\n");
    form.set_target(ch);
    form.print_line(0, true);
    form.print_line(-1, true);
    const bool russian = is_russian(ch);
    // Fills the columns of one row. Applicants leave the first column empty because kills mean
    // nothing for them yet. The caller must make sure that who has pcdata.
    auto row = [&](WAR_PLAYER* p, CHAR_DATA* who, bool with_kills) {
        static const char* const pk_marks[4] = {"{Dнет ", "{G PK ", "{Y(PK)", "{R-PK-"};
        if (with_kills)
            form.set('A', p->kills, TEMPLATE_LEFT);
        else
            form.set('A', "", TEMPLATE_LEFT);
        form.set('B', who->level, TEMPLATE_LEFT);
        const char* race = "";
        if (who->race && who->race->pc_race)
            race = russian ? who->race->pc_race->rus_who_name : who->race->pc_race->who_name;
        form.set('C', race ? race : "", TEMPLATE_LEFT);
        char column[8];
        who_class_column(who, column);
        form.set('D', column, TEMPLATE_LEFT);
        form.set('E', clan_who_name(russian, who->pcdata->clan), TEMPLATE_LEFT);
        const int status = who->pcdata->pk_status;
        // A status outside 0 to 3 falls back to the first mark instead of reading past the table.
        form.set('F', pk_marks[status >= 0 && status < 4 ? status : 0], TEMPLATE_RIGHT);
        form.set('G', russian ? nominative(who) : who->name, TEMPLATE_LEFT);
        form.print_line(1, true);
    };
    for (WAR_PLAYER* p = war->players; p; p = p->next)
        if (p->flags & WAR_PLAYER_ACCEPTED)
            if (CHAR_DATA* who = find_player_by_name(p->name); who && who->pcdata)
                row(p, who, true);
    // After the start there are no applicants left, as start_steps has dropped them, so the second
    // table is left out.
    if ((war->rules & WAR_RULE_ACCEPT) && war->phase != 2) {
        form.print_line(-1, true);
        form.print_line(2, true);
        form.print_line(-1, true);
        for (WAR_PLAYER* p = war->players; p; p = p->next)
            if (!(p->flags & WAR_PLAYER_ACCEPTED))
                if (CHAR_DATA* who = find_player_by_name(p->name); who && who->pcdata)
                    row(p, who, false);
    }
    form.flush();
}

// Builds both sides of the membership: a record at the tail, which keeps the list in order of
// joining, and the two links in pcdata. The fee, the bank and the count are left to tour_join. The
// list owns the record; pcdata just points at it.
void add_player(WAR_DATA* war, CHAR_DATA* ch, int flags)
{
    WAR_PLAYER* record = NEW_RECORD WAR_PLAYER;
    // The name set by the record's constructor is released before the new string takes its place.
    release_string(record->name);
    record->name = dup_string(ch->name);
    record->flags = flags;
    WAR_PLAYER** link = &war->players;
    while (*link)
        link = &(*link)->next;
    *link = record;
    ch->pcdata->war = war;
    ch->pcdata->war_player = record;
}

// ---------------------------------------------------------------------------
// Sub-commands

bool tour_info(CHAR_DATA* ch, char* argument)
{
    // The organiser's own tournament comes first when no argument is given. This is also his way
    // to see a template in setup, which war_find would not return.
    WAR_DATA* war = !*argument ? war_organized_by(ch) : nullptr;
    if (!war)
        war = war_find(ch, argument);
    if (!war)
        return false;
    print_to_char(ch, "Турнир организован {W{E%s{E{P%s{P{w, %s\r\nУчастников {Y%d{w\r\n", war->organizer,
                  war->organizer_case, on_text_of(KIND_WIN, war->win_condition), war->count);
    static const char* const phases[3] = {"Идёт установка параметров", "Идёт сбор участников", "Турнир идёт"};
    print_to_char(ch, "%s, общее время турнира: {Y%d{w, осталось {Y%d{w\r\n",
                  war->phase >= 0 && war->phase < 3 ? phases[war->phase] : "ERR", war->duration, war->time_left);
    // The price in quest points is shown to the organiser alone; the fee and the prize fund below
    // are for everybody.
    if (war_organized_by(ch) == war)
        print_to_char(ch, "Стоимость в qp: {Y%d{w quest points, ", war->cost_qp);
    print_to_char(ch, "Участвуют уровни: {Y%d{w-{Y%d{w\r\n", war->min_level, war->max_level);
    if (war->cost_gold) {
        char fee[GRAM_TEXT_SIZE], bank[GRAM_TEXT_SIZE];
        money_text(fee, '1', war->cost_gold, 0);
        money_text(bank, '1', war->bank, 0);
        print_to_char(ch, "Взнос с участника: %s.\r\nПpизовой фонд: %s.\r\n", fee, bank);
    }
    write_to_char(on_text_of(KIND_DEATH, war->death_mode), ch);
    if (war->area) {
        char name[GRAM_TEXT_SIZE];
        print_to_char(ch, "Турнир ограничен арией %s\r\n", war->area->format_name(name, '1', 0));
    } else {
        write_to_char("Турнир не ограничен одной арией.\r\n", ch);
    }
    for (const WarOption& o : war_options) {
        if (o.kind != KIND_RULE)
            continue;
        // Some rules have no text for their off state, such as accept; an empty text prints no
        // line.
        const char* text = (war->rules & o.bits) ? o.on_text : o.off_text;
        if (*text)
            print_to_char(ch, "%s.\r\n", text);
    }
    show_participants(ch, war);
    // Handlers return true when they changed something and false for a refusal or a mere display;
    // do_tournament passes the result on.
    return false;
}

bool tour_show(CHAR_DATA* ch, char* argument)
{
    WAR_DATA* war = war_find(ch, argument);
    if (!war)
        return false;
    print_to_char(ch, "Турнир, объявленный {W{E%s{E{P%s{P{w ({G%d{w участников):\r\n", war->organizer,
                  war->organizer_case, war->count);
    show_participants(ch, war);
    return false;
}

// Appends a template in phase 0 with default settings. Nothing is paid yet: the 50 quest points
// are an entry condition, and the real price is taken by tour_start once the settings are final.
bool tour_create(CHAR_DATA* ch, char*)
{
    if (check_adrenaline(ch, "У тебя в крови бушует адреналин! Тебе сначала надо успокоиться."))
        return false;
    // A negative countdown does not block creation. So -1 and 20 let the player go on, while 0 to
    // 19 refuse him.
    if ((mud_state & MUD_NO_TOURS) || (reboot_countdown >= 0 && reboot_countdown < 20)) {
        write_to_char("Туpниpы сейчас запpещены.\r\n", ch);
        return false;
    }
    // One tournament per organiser is a rule other code leans on: war_organized_by returns the
    // first match by name.
    if (war_organized_by(ch)) {
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Hо ты уже организовал$a один турнир!");
        return false;
    }
    if (war_player_by_name(ch->name)) {
        write_to_char("Но ты уже в турнире!\r\n", ch);
        return false;
    }
    if (war_count() >= WAR_MAX) {
        write_to_char("Слишком много турниров, подожди немного.\r\n", ch);
        return false;
    }
    if (ch->pcdata->quest_points < 50) {
        write_to_char("Тебе необходимо иметь не менее 50 квестовых очков.\r\n", ch);
        return false;
    }
    WAR_DATA* war = NEW_RECORD WAR_DATA;
    war->number = war_next_number++;
    release_string(war->organizer);
    // The organiser is remembered by name, not by pointer, so the tournament outlives his
    // character's presence in the game.
    war->organizer = dup_string(ch->name);
    char instrumental[GRAM_TEXT_SIZE];
    gram_string(instrumental, ch->short_descr ? ch->short_descr : "", 'T');
    release_string(war->organizer_case);
    // The declined form is stored now so that later messages about who organised the tournament
    // need no character to derive it from.
    war->organizer_case = dup_string(instrumental);
    war->cost_qp = war_cost(war);
    // Added at the tail, so that lists show the tournaments in order of creation.
    WAR_DATA** link = &war_list;
    while (*link)
        link = &(*link)->next;
    *link = war;
    print_to_char(ch, "Шаблон турнира создан, его номер {Y%d{w.\r\n", war->number);
    return true;
}

// Without an argument it prints the options and prices; with one it changes a single option and
// reports how the price moved. It counts on do_tournament having checked that the player organises
// a tournament, as war is used without a null test.
bool tour_settings(CHAR_DATA* ch, char* argument)
{
    WAR_DATA* war = war_organized_by(ch);
    // Once recruiting opens, the price has been paid and players join under the rules they were
    // shown, so the settings are closed.
    if (war->phase != 0) {
        write_to_char("Уже поздно менять установки.\r\n", ch);
        return false;
    }
    const bool russian = is_russian(ch);
    char word[WAR_WORD_SIZE];
    char* rest = split_first_word(argument, word);
    if (!word[0]) {
        TextTemplate form("Опция           Цена Действие\n{C$A______________{Y$B___{x"
                          "$C__________________________________________________________________\n");
        form.set_target(ch);
        form.print_line(0, true);
        int kind = 0;
        for (const WarOption& o : war_options) {
            if (o.kind != kind)
                form.print_line(-1, true);
            kind = o.kind;
            form.set('A', russian ? o.russian : o.english, TEMPLATE_LEFT);
            if (o.cost < 1)
                form.set('B', "---", TEMPLATE_LEFT);
            else
                form.set('B', o.cost, TEMPLATE_LEFT);
            form.set('C', o.description, TEMPLATE_LEFT);
            form.print_line(1, true);
        }
        form.flush();
        return false;
    }
    const WarOption* option = nullptr;
    // Names in both languages are accepted whatever the player's own language is, and the first
    // row that fits wins.
    for (const WarOption& o : war_options)
        if (!prefix_differs(word, o.english) || !prefix_differs(word, o.russian)) {
            option = &o;
            break;
        }
    if (!option) {
        print_to_char(ch, "%s: нет такой опции.\r\n", word);
        return false;
    }
    // Kept to tell the organiser below by how much his choice raised or lowered the price.
    const int before = war->cost_qp;
    const char* name = russian ? option->russian : option->english;
    char value[WAR_WORD_SIZE];
    split_first_word(rest, value);
    if (option->kind == KIND_NUMBER && !strcmp(option->english, "area")) {
        if (!compare_names(value, "world") || !compare_names(value, "мир")) {
            // A null area stands for the whole world; tour_join then skips its check of where the
            // player is.
            war->area = nullptr;
            write_to_char("Турнир будет в Мире.\r\n", ch);
        } else {
            AREA_DATA* area = find_area_by_name(value);
            if (!area) {
                print_to_char(ch, "%s: нет такой арии.\r\n", value);
                return false;
            }
            war->area = area;
            char shown[GRAM_TEXT_SIZE];
            print_to_char(ch, "Турнир будет в арии %s.\r\n", area->format_name(shown, '1', 0));
        }
    } else if (option->kind == KIND_NUMBER) {
        // A missing or wordy value becomes 0. Duration and the levels refuse it as out of range,
        // while costgold takes it as a free tournament.
        const int number = atoi(value);
        if (!strcmp(option->english, "duration")) {
            // At half a quest point per tick these limits put the duration's share of the price
            // between 5 and 100.
            if (number < 10 || number > 200) {
                print_to_char(ch, "Значение %s должно быть от 10 до 200.\r\n", name);
                return false;
            }
            war->duration = number;
            print_to_char(ch, option->on_text, number);
        } else if (!strcmp(option->english, "costgold")) {
            if (number < 0 || number > 25000) {
                write_to_char("Стоимость должна быть должно быть от 0 до 25000 gold.\r\n", ch);
                return false;
            }
            war->cost_gold = number;
            char money[GRAM_TEXT_SIZE];
            money_text(money, '4', number, 0);
            print_to_char(ch, option->on_text, money);
        } else {
            if (number < 1 || number > 101) {
                print_to_char(ch, "Значение %s должно быть от 1 до %d.\r\n", name, 101);
                return false;
            }
            (!strcmp(option->english, "minlevel") ? war->min_level : war->max_level) = number;
            print_to_char(ch, option->on_text, number);
        }
    } else if (option->kind == KIND_WIN || option->kind == KIND_DEATH) {
        (option->kind == KIND_WIN ? war->win_condition : war->death_mode) = option->value;
        print_to_char(ch, "%s", option->on_text);
    } else {
        // Choosing a rule flips it, so naming it twice restores the old state, whereas win and
        // death options replace the previous choice. With 0x10 set, "potions" clears the bit and
        // the text for forbidden potions is shown.
        war->rules ^= option->bits;
        const bool set = (war->rules & option->bits) != 0;
        const char* text = set ? option->on_text : option->off_text;
        if (*text)
            print_to_char(ch, "%s.\r\n", text);
        else
            write_to_char("Флаг переключён.\r\n", ch);
    }
    // Recomputed in full instead of adding the option's price, because a choice may also take away
    // the price of the one it replaces. Going from genocide (20) to race (25) makes the tournament
    // 5 dearer, not 25.
    war->cost_qp = war_cost(war);
    if (war->cost_qp > before)
        print_to_char(ch, "Турнир теперь стоит на %d qp дороже, общая стоимость %d.\r\n", war->cost_qp - before,
                      war->cost_qp);
    else if (war->cost_qp < before)
        print_to_char(ch, "Турнир теперь стоит на %d qp дешевле, общая стоимость %d.\r\n", before - war->cost_qp,
                      war->cost_qp);
    return true;
}

// The organiser uses it twice: the first call pays and opens recruiting, the second begins the
// fight without waiting for the timer.
bool tour_start(CHAR_DATA* ch, char*)
{
    if (check_adrenaline(ch, "У тебя в крови бушует адреналин! Тебе сначала надо успокоиться."))
        return false;
    WAR_DATA* war = war_organized_by(ch);
    if (war->phase == 2) {
        write_to_char("Hо турнир уже идёт!\r\n", ch);
        return false;
    }
    if (war->phase == 0) {
        // The 50 points asked for at creation may not cover the chosen settings, or may have been
        // spent since, so the balance is checked against the final price.
        if (ch->pcdata->quest_points < war->cost_qp) {
            print_to_char(ch, "У тебя есть только %d квестовых очков, а надо %d.\r\n", ch->pcdata->quest_points,
                          war->cost_qp);
            return false;
        }
        // time_left is not renewed here, so setup and recruiting share one countdown.
        war->phase = 1;
        if (war->cost_qp > 0)
            ch->pcdata->quest_points -= war->cost_qp;
        announcef(nullptr, nullptr, POS_DEAD, 0, 0, SHOW_TOURS, 0,
                  "{W{E%s{E{P%s{P{x приглашает всех участвовать в турнире.\r\nС его правилами можно познакомиться, "
                  "набрав {C{Etour{E{Pтурнир{P {Einfo{E{Pинфо{P %d{w и почитав {W{Ehelp 1.tour{E{Pсправка "
                  "1.турнир{P{w.",
                  ch->name, nominative(ch), war->number);
        // The organiser hears it too: the announcement skips nobody here.
        return true;
    }
    // Just accepted players are in the count; waiting applicants do not help to reach two.
    if (war->count < 2) {
        write_to_char("Ещё слишком мало участников.\r\n", ch);
        return false;
    }
    // Must come before the announcements so that they speak of a tournament already in its
    // fighting phase, with its applicants dropped.
    start_steps(war);
    announcef(nullptr, nullptr, POS_DEAD, 0, 0, SHOW_TOURS, 0, "{G%d{w турнир, организованный {E%s{E{P%s{P, начинается.",
              war->number, war->organizer, war->organizer_case);
    write_to_char("Ты объявляешь о досрочном начале турнира!\r\n", ch);
    war_message(war, "%s", "Ваш турнир начинается!");
    return true;
}

// All checks come before add_player, so a refusal leaves the gold, the bank and the lists
// untouched. Without an argument war_find prints the list, as a player who has not joined has no
// tournament to fall back on.
bool tour_join(CHAR_DATA* ch, char* argument)
{
    WAR_DATA* war = war_find(ch, argument);
    if (!war)
        return false;
    WAR_DATA* own = war_organized_by(ch);
    // An organiser may fight in his own tournament but not in somebody else's.
    if (own && own != war) {
        write_to_char("Но ты уже создаёшь свой турнир!\r\n", ch);
        return false;
    }
    if (war->phase == 2) {
        write_to_char("Hо турнир уже идёт!\r\n", ch);
        return false;
    }
    if (ch->level < war->min_level || ch->level > war->max_level) {
        print_to_char(ch, "Этот турнир для игроков {Y%d{w-{Y%d{w уровней!\r\n", war->min_level, war->max_level);
        return false;
    }
    if (ch->gold < war->cost_gold) {
        print_to_char(ch, "Участие в этом турнире стоит {Y%d {wgold, у тебя только {R%d{w.\r\n", war->cost_gold,
                      ch->gold);
        return false;
    }
    // For a tournament tied to one area the player must already stand in it; being in no room at
    // all is refused too.
    if (war->area && (!ch->in_room || ch->in_room->area != war->area)) {
        char name[GRAM_TEXT_SIZE];
        print_to_char(ch, "Турнир проводится в {W%s{w, тебе надо быть там.\r\n", war->area->format_name(name, '6', 0));
        return false;
    }
    const bool mlt = is_multiclass(ch);
    const bool clan = ch->pcdata->clan != nullptr;
    // Pairs a rule bit with the condition under which this player breaks it, so one loop can check
    // them and show the matching text.
    struct Rule {
        int64_t bit;
        bool refused;
        const char* text;
    };
    // The bits are those of the table's rows. A player who is neither male nor female is refused
    // by both sex rules, since each tests for anything but its own sex.
    const Rule rules[] = {
        {0x200, !mlt, "Этот турнир только для перерождённых (MLT) игроков.\r\n"},
        {0x400, mlt, "Этот турнир только для неперерожденных (Non-MLT) игроков.\r\n"},
        {0x800, !clan, "Этот турнир только для клановых игроков.\r\n"},
        {0x1000, clan, "Этот турнир только для неклановых игроков.\r\n"},
        {0x2000, ch->sex != SEX_MALE, "Этот турнир только для мужчин. Шли бы Вы в safe room, девушка - война ведь.\r\n"},
        {0x4000, ch->sex != SEX_FEMALE, "Этот турнир только для женщин. У-уйди, пра-ативный!\r\n"},
    };
    for (const Rule& r : rules)
        if ((war->rules & r.bit) && r.refused) {
            write_to_char(r.text, ch);
            return false;
        }
    // The organiser needs no approval from himself and is accepted at once.
    const bool needs_accept = (war->rules & WAR_RULE_ACCEPT) && own != war;
    add_player(war, ch, needs_accept ? WAR_PLAYER_APPLIED : WAR_PLAYER_ACCEPTED);
    // The fee is taken even from an applicant who still waits. accept_or_reject gives it back on a
    // rejection, so it must be taken here in every case.
    ch->gold -= war->cost_gold;
    war->bank += war->cost_gold;
    if (!needs_accept) {
        // The count rises here or in accept_or_reject, never in both: the first for direct entry,
        // the second for an approved application.
        ++war->count;
        // As the record is already on the list and accepted, the newcomer hears this too. An
        // applicant does not, which is why he gets a line of his own below.
        war_message(war, "Теперь {W{E%s{E{P%s{P{w принимает участие в турнире!", ch->name, nominative(ch));
    } else {
        war_message(war, "{W{E%s{E{P%s{P{w подаёт заявку на участие в турнире.\r\n", ch->name, nominative(ch));
        write_to_char("Ты подаёшь заявку на участие в турнире.\r\n", ch);
    }
    return true;
}

// The adrenaline check belongs to the command alone; code that calls war_leave directly is not
// held back by it.
bool tour_leave(CHAR_DATA* ch, char*)
{
    if (check_adrenaline(ch, "Вначале нужно успокоиться."))
        return false;
    return war_leave(ch);
}

bool tour_talk(CHAR_DATA* ch, char* argument)
{
    // The words go in as an argument and not as the format, so a percent sign typed by the player
    // is printed as it stands. An applicant can speak, but without the accepted flag he does not
    // hear the reply.
    war_message(ch->pcdata->war, " {M[{W{E%s{E{P%s{P{M]: {Y%s", ch->name, nominative(ch), argument);
    return false;
}

// The shared body of both commands, which work on an applicant of the caller's own tournament.
// do_tournament has already checked that there is one.
bool accept_or_reject(CHAR_DATA* ch, char* argument, bool accept)
{
    WAR_DATA* war = war_organized_by(ch);
    char name[WAR_WORD_SIZE];
    split_first_word(argument, name);
    if (!name[0]) {
        write_to_char(accept ? "Синтаксис: {Eaccept{E{Pпринять{P <name>.\r\n"
                             : "Синтаксис: {Ereject{E{Pотклонить{P <name>.\r\n",
                      ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_world(ch, name, FIND_TELL, '1');
    if (!victim) {
        if (!accept)
            write_to_char("Игрок не найден.\r\n", ch);
        return false;
    }
    // The target may be an NPC, or a player with no tournament or another one. This test also
    // makes the record below certain to exist.
    if (!is_player(victim) || victim->pcdata->war != war || !victim->pcdata->war_player) {
        act(ch, victim, nullptr, TO_CHAR, POS_DEAD, "$N не хочет участвовать в твоём туpниpе.");
        return false;
    }
    WAR_PLAYER* record = victim->pcdata->war_player;
    // Players who were accepted, at once or earlier, no longer carry the applied flag, so they can
    // be neither counted twice nor thrown out with reject.
    if (!(record->flags & WAR_PLAYER_APPLIED)) {
        write_to_char("Твоё согласие не требуется.\r\n", ch);
        return false;
    }
    if (accept) {
        // Sent before the flag is set, so the new participant does not hear it and gets his own
        // message instead.
        war_message(war, "К войне присоединяется {W{E%s{E{P%s{P{w!", victim->name, nominative(victim));
        ++war->count;
        record->flags = (record->flags | WAR_PLAYER_ACCEPTED) & ~WAR_PLAYER_APPLIED;
        write_to_char("Твоя просьба о вступлении в войну удовлетворена.\r\n", victim);
    } else {
        // Undoes the payment made in tour_join. The count is left alone because an applicant was
        // never in it.
        war->bank -= war->cost_gold;
        victim->gold += war->cost_gold;
        unlink_player(war, record);
        // Has to follow unlink_player directly, as the record the victim's link points at has just
        // been freed.
        clear_links(victim);
        write_to_char("Твоя просьба об участии в турнире отклонена.\r\n", victim);
        write_to_char("Ты отклоняешь просьбу об участии.\r\n", ch);
    }
    return true;
}

bool tour_accept(CHAR_DATA* ch, char* argument) { return accept_or_reject(ch, argument, true); }
bool tour_reject(CHAR_DATA* ch, char* argument) { return accept_or_reject(ch, argument, false); }

bool tour_destroy(CHAR_DATA* ch, char* argument)
{
    WAR_DATA* war = war_find(ch, argument);
    if (!war)
        return false;
    // The participants are told first because war_end frees their tournament.
    war_message(war, "%s", "Ваш турнир остановлен {DБессмертными{w!");
    war_end(war);
    return true;
}

// One row of the command table. The conditions are bits that may be combined, and position is the
// lowest one in which the command works.
struct TourCommand {
    const char* english;
    const char* russian;
    int conditions; // 1 registered, 2 organiser, 4 immortal, 8 not registered
    int position;
    bool (*handler)(CHAR_DATA*, char*);
};

// Prefixes are tried from the top, so the order matters: "s" is show, "st" is start and "se" is
// settings.
const TourCommand tour_commands[] = {
    {"info", "информация", 0, 0, tour_info},
    {"show", "показать", 0, 0, tour_show},
    {"create", "создать", 8, 0, tour_create},
    {"join", "присоединиться", 8, 8, tour_join},
    {"leave", "покинуть", 1, 8, tour_leave},
    {"talk", "говорить", 1, 0, tour_talk},
    {"start", "старт", 2, 8, tour_start},
    {"settings", "настройки", 2, 0, tour_settings},
    {"accept", "принять", 2, 0, tour_accept},
    {"reject", "отклонить", 2, 0, tour_reject},
    {"cancel", "отменить", 2, 0, do_tournament_cancel},
    {"destroy", "разрушить", 4, 0, tour_destroy},
};

// Answers silently what do_tournament checks with messages, so a new condition bit has to be added
// in both places or the help will offer commands that are then refused. The caller must pass a
// player, as pcdata is read without a test.
bool usable_now(CHAR_DATA* ch, const TourCommand& row)
{
    if ((row.conditions & 4) && trust_level(ch) < LEVEL_IMMORTAL)
        return false;
    if ((row.conditions & 1) && !ch->pcdata->war)
        return false;
    if ((row.conditions & 2) && !war_organized_by(ch))
        return false;
    if ((row.conditions & 8) && war_player_by_name(ch->name))
        return false;
    return ch->position >= row.position;
}

void show_commands(CHAR_DATA* ch)
{
    write_to_char("Допустимые команды: ", ch);
    const bool russian = is_russian(ch);
    for (const TourCommand& row : tour_commands)
        if (usable_now(ch, row))
            print_to_char(ch, "%s%s ", (row.conditions & 4) ? "{C" : "{W", russian ? row.russian : row.english);
    write_to_char("{w\r\n", ch);
}

} // namespace

// ---------------------------------------------------------------------------

void wars_init()
{
    // Empties the list and restarts the numbering. Players' links are not cleared here, so it
    // relies on nobody being in a tournament when it runs.
    note_boot_step("wars_init");
    while (WAR_DATA* war = war_list) {
        // The head moves on before the record is freed, as next could not be read afterwards.
        war_list = war->next;
        delete war;
    }
    war_next_number = 1;
}

// Adds half the duration, rounded down, to the price of the win condition, the death mode and the
// rules that cost something in their present state. A duration of 40 gives 20, genocide 20 and
// standart 25; with no rule bits set, potions (5) and pkrange (10) are charged for being off,
// making 80.
int war_cost(const WAR_DATA* war)
{
    int cost = war->duration / 2;
    for (const WarOption& o : war_options) {
        if (o.kind == KIND_WIN && o.value == war->win_condition)
            cost += o.cost;
        else if (o.kind == KIND_DEATH && o.value == war->death_mode)
            cost += o.cost;
        else if (o.kind == KIND_RULE && ((o.value == 1 && (war->rules & o.bits)) || (o.value == 0 && !(war->rules & o.bits))))
            cost += o.cost;
    }
    return cost;
}

// Goes by the links alone, so applicants are included and the phase does not matter. Two players
// without a tournament are not in the same one.
bool same_war(CHAR_DATA* a, CHAR_DATA* b)
{
    return is_player(a) && is_player(b) && a->pcdata->war && a->pcdata->war == b->pcdata->war;
}

bool in_war(CHAR_DATA* ch, WAR_DATA* war)
{
    return accepted_in(ch, war);
}

// Decides by the win condition whether two members of one tournament are on different sides.
// war_check_end uses it to see whether anyone is left to fight, so a new condition needs a case
// here as well as in its result text.
bool war_opponents(CHAR_DATA* a, CHAR_DATA* b)
{
    if (a == b || !same_war(a, b))
        return false;
    switch (a->pcdata->war->win_condition) {
    case 0:
        return true;
    case 1:
        return a->race != b->race;
    case 2:
        // Players without a clan compare equal, so together they form one side.
        return a->pcdata->clan != b->pcdata->clan;
    case 3:
        return a->pcdata->char_class != b->pcdata->char_class;
    case 4:
        return !a->same_alignment(b);
    case 5:
        return a->sex != b->sex;
    // An unknown condition makes nobody an opponent, so war_check_end would end such a tournament
    // at once.
    default:
        log_bug("Unknown war type!");
        return false;
    }
}

bool war_enemies(CHAR_DATA* a, CHAR_DATA* b)
{
    return war_opponents(a, b);
}

// Both must be accepted in the same tournament. The first test guarantees that a has a tournament
// before it is read for the second.
bool war_death_mode_is(CHAR_DATA* a, CHAR_DATA* b, int mode)
{
    return accepted_in(a, nullptr) && accepted_in(b, a->pcdata->war) && a->pcdata->war->death_mode == mode;
}

// True for an accepted participant when none of the given bits is set, since the bits name what is
// allowed. Outside a tournament it is false: there is nothing to forbid.
bool war_forbids(CHAR_DATA* ch, int64_t rules_low, int64_t rules_high)
{
    // Joins two 32-bit halves. The mask stops a negative low half from filling the upper one with
    // ones: -1 and 0 give 0xFFFFFFFF. The shift is done unsigned so that the high half may have
    // its top bit set.
    const int64_t bits = (rules_low & 0xFFFFFFFF) | int64_t(uint64_t(rules_high) << 32);
    return accepted_in(ch, nullptr) && !(ch->pcdata->war->rules & bits);
}

// Not the opposite of war_forbids: both are false for somebody who is not an accepted participant.
// One of the bits is enough.
bool war_has_rule(CHAR_DATA* ch, int64_t rules_low, int64_t rules_high)
{
    const int64_t bits = (rules_low & 0xFFFFFFFF) | int64_t(uint64_t(rules_high) << 32);
    return accepted_in(ch, nullptr) && (ch->pcdata->war->rules & bits);
}

// Null has two meanings, no tournament or one that covers the whole world, so it cannot serve as a
// test of membership.
AREA_DATA* tournament_battlefield(CHAR_DATA* ch)
{
    return is_player(ch) && ch->pcdata->war ? ch->pcdata->war->area : nullptr;
}

// Ask before war_death, which clears the victim's links and would make the answer false. Mode 2 is
// looting, the one death mode in which experience is not kept. The first test guarantees the
// tournament read by the others.
bool war_death_keeps_experience(CHAR_DATA* victim, CHAR_DATA* killer)
{
    return war_opponents(victim, killer) && victim->pcdata->war->phase == 2 && victim->pcdata->war->death_mode != 2;
}

// Matches the stored name, so it gives the same answer whether or not the organiser takes part
// himself.
WAR_DATA* war_organized_by(CHAR_DATA* ch)
{
    if (!is_player(ch))
        return nullptr;
    for (WAR_DATA* w = war_list; w; w = w->next)
        if (!compare_names(w->organizer, ch->name))
            return w;
    return nullptr;
}

// Formats once and sends the line to the accepted participants who are online, and to the
// organiser even when he does not take part. A text longer than the buffer is cut.
void war_message(WAR_DATA* war, const char* format, ...)
{
    if (!war)
        return;
    char text[GRAM_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    bool organiser_heard = false;
    for (WAR_PLAYER* p = war->players; p; p = p->next) {
        if (!(p->flags & WAR_PLAYER_ACCEPTED))
            continue;
        CHAR_DATA* ch = find_player_by_name(p->name);
        if (!ch)
            continue;
        // Set after the character was found, so an organiser who also fights hears the message
        // once and not again below.
        if (!compare_names(p->name, war->organizer))
            organiser_heard = true;
        print_to_char(ch, "# {R[TOUR]: {w%s\r\n", text);
    }
    if (!organiser_heard)
        if (CHAR_DATA* organiser = find_player_by_name(war->organizer))
            print_to_char(organiser, "# {R[TOUR]: {w%s\r\n", text);
}

// Removes a participant or an applicant at any phase. The fee is not returned and stays in the
// prize fund.
bool war_leave(CHAR_DATA* ch)
{
    if (!is_player(ch) || !ch->pcdata->war || !ch->pcdata->war_player)
        return false;
    WAR_DATA* war = ch->pcdata->war;
    // Sent while the record is still on the list, so an accepted player hears of his own
    // departure.
    war_message(war, "{W{E%s{E{P%s{P{w добровольно покидает турнир.", ch->name, nominative(ch));
    // The flag is read before unlink_player frees the record. An applicant who withdraws was not
    // in the count and must not lower it.
    if (ch->pcdata->war_player->flags & WAR_PLAYER_ACCEPTED)
        --war->count;
    unlink_player(war, ch->pcdata->war_player);
    clear_links(ch);
    write_to_char("Ты выходишь из турнира.\r\n", ch);
    // May end and free the tournament: nothing of it is touched after this.
    war_check_end(war, false);
    return true;
}

// Takes the victim out of a running tournament and credits the killer. Deaths before the fight, or
// at the hands of someone outside the tournament, change nothing here.
void war_death(CHAR_DATA* killer, CHAR_DATA* victim)
{
    if (!is_player(killer) || !is_player(victim) || !same_war(killer, victim))
        return;
    WAR_DATA* war = victim->pcdata->war;
    if (war->phase != 2 || !victim->pcdata->war_player)
        return;
    if (victim->pcdata->war_player->flags & WAR_PLAYER_ACCEPTED)
        --war->count;
    // The victim's links must be gone before war_check_end, which finds those still fighting by
    // these links and would otherwise count him among them.
    unlink_player(war, victim->pcdata->war_player);
    clear_links(victim);
    // Killing oneself earns nothing. The credit comes before the end check because that may free
    // the killer's record.
    if (killer != victim && killer->pcdata->war_player)
        ++killer->pcdata->war_player->kills;
    war_check_end(war, false);
}

// Tells whether just one side is left in a running tournament and, unless check_only is set, pays
// the winners, announces them and frees the tournament. After a true result without check_only the
// pointer must not be used again.
bool war_check_end(WAR_DATA* war, bool check_only)
{
    if (!war || war->phase != 2)
        return false;
    CHAR_DATA* candidate = nullptr;
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player) {
        if (!ch->valid || !ch->pcdata || ch->pcdata->war != war)
            continue;
        // Measuring the others against the first one found is enough for race, clan, class and
        // sex, where being on one side means having equal values. In genocide any second player is
        // an opponent, so the fight goes on until one is left.
        if (!candidate)
            candidate = ch;
        else if (war_opponents(candidate, ch))
            return false;
    }
    if (check_only)
        return true;
    // Nobody linked to the tournament is left in player_list, so there is no one to pay or name.
    if (!candidate) {
        announcef(nullptr, nullptr, POS_DEAD, 0, 0, SHOW_TOURS, 0,
                  "В {G%d{w турнире, объявленном {W{E%s{E{P%s{P{w, не победил никто!", war->number, war->organizer,
                  war->organizer_case);
        war_end(war);
        return true;
    }
    // Whole gold only: a fund of 1000 among 3 survivors gives 333 each, and the last coin is not
    // paid out. The test for zero avoids the division when the count is empty.
    const int share = war->count ? war->bank / war->count : 0;
    // Must run before war_end, which clears the links that mark the winners.
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (ch->valid && ch->pcdata && ch->pcdata->war == war && war->count)
            ch->gold += share;
    const char* head = "В {G%d{w турнире, объявленном {W{E%s{E{P%s{P{w, ";
    std::string format = head;
    char what[GRAM_TEXT_SIZE] = "";
    // Adds one to the given statistic for those still linked to the tournament who satisfy same.
    // Like the payout, it depends on the links being in place.
    auto each_remaining = [&](auto same, int stat) {
        for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
            if (ch->valid && ch->pcdata && ch->pcdata->war == war && same(ch))
                ++ch->pcdata->stats[stat];
    };
    switch (war->win_condition) {
    case 0: {
        // The verb takes its gender from the winner: feminine, masculine, or neuter for any other
        // sex.
        const char* ending = candidate->sex == SEX_FEMALE ? "а" : candidate->sex == SEX_MALE ? "" : "о";
        snprintf(what, sizeof what, "победил%s {W%s{w!", ending, candidate->name);
        ++candidate->pcdata->stats[8];
        break;
    }
    case 1: {
        // Falls back to the plain name when the Russian one is missing or empty, and to an empty
        // text when there is no race.
        const char* race = candidate->race ? (candidate->race->rus_name && *candidate->race->rus_name
                                                   ? candidate->race->rus_name
                                                   : candidate->race->name)
                                           : "";
        char declined[GRAM_TEXT_SIZE];
        gram_string(declined, race ? race : "", '1');
        snprintf(what, sizeof what, "победила раса %.200s!", declined);
        RACE_DATA* winner = candidate->race;
        each_remaining([winner](CHAR_DATA* ch) { return ch->race == winner; }, 10);
        break;
    }
    case 2: {
        CLAN_DATA* clan = candidate->pcdata->clan;
        if (clan)
            snprintf(what, sizeof what, "победил клан %.200s!", clan->name);
        else
            snprintf(what, sizeof what, "победили неклановые игроки!");
        each_remaining([clan](CHAR_DATA* ch) { return ch->pcdata->clan == clan; }, 9);
        break;
    }
    case 3: {
        const int cls = candidate->pcdata->char_class;
        snprintf(what, sizeof what, "победил класс %s!",
                 cls >= 0 && cls < CLASS_COUNT ? class_table[cls].rus_name : "");
        break;
    }
    case 4:
        snprintf(what, sizeof what, "победил%s!",
                 candidate->alignment >= 350    ? "о Добро"
                 : candidate->alignment > -350 ? "а Hейтральность"
                                               : "о Зло");
        break;
    default:
        snprintf(what, sizeof what, "победили %s!",
                 candidate->sex == SEX_MALE ? "Мужчины" : candidate->sex == SEX_FEMALE ? "Женщины" : "Бесполые");
        break;
    }
    announcef(nullptr, nullptr, POS_DEAD, 0, 0, SHOW_TOURS, 0, "В {G%d{w турнире, объявленном {W{E%s{E{P%s{P{w, %s",
              war->number, war->organizer, war->organizer_case, what);
    war_end(war);
    return true;
}

// Removes the tournament from the list, then from the players, then frees it, so that nothing in
// the list or in player_list still points at it. It pays nobody; winnings are handed out by
// war_check_end beforehand.
void war_end(WAR_DATA* war)
{
    if (!war)
        return;
    // Templates and tournaments still recruiting never began, so their end is not announced to the
    // whole game.
    if (war->phase == 2)
        announcef(nullptr, nullptr, POS_DEAD, 0, 0, SHOW_TOURS, 0,
                  "Турнир номер {G%d{w, объявленный {W{E%s{E{P%s{P{w, окончен.", war->number, war->organizer,
                  war->organizer_case);
    for (WAR_DATA** link = &war_list; *link; link = &(*link)->next)
        if (*link == war) {
            *link = war->next;
            break;
        }
    // Goes through the online players and not the tournament's records, so applicants lose their
    // links as well as accepted participants.
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player) {
        if (!ch->pcdata || ch->pcdata->war != war)
            continue;
        // Players with SHOW_TOURS set do not get this extra line.
        if (!(ch->act & SHOW_TOURS))
            write_to_char("Война окончена!\r\n", ch);
        clear_links(ch);
    }
    delete war;
}

// One tick for the whole list. The countdown runs in all phases, and its end cancels a template,
// starts or cancels a recruiting tournament, or stops a fight.
void war_update()
{
    for (WAR_DATA* war = war_list; war;) {
        // Saved first because war_end may free the current tournament.
        WAR_DATA* next = war->next;
        --war->time_left;
        // With a duration of 10 the ticks leaving 9 to 6 pass in silence, 5 to 1 are announced,
        // and at 0 the fight ends.
        if (war->phase == 2 && war->time_left >= 1 && war->time_left <= 5)
            war_message(war, "До окончания войны осталось {R%d{w тиков!", war->time_left);
        if (war->time_left <= 0) {
            switch (war->phase) {
            case 0:
                // Nobody can have joined during setup, so this reaches the organiser alone.
                war_message(war, "%s", "Слишком долгая подготовка - война отменяется.");
                war_end(war);
                break;
            case 1:
                // The same minimum of two accepted players that tour_start asks for.
                if (war->count <= 1) {
                    war_message(war, "%s", "Hа момент начала турнира было слишком мало участников.");
                    war_end(war);
                } else {
                    start_steps(war);
                    announcef(nullptr, nullptr, POS_DEAD, 0, 0, SHOW_TOURS, 0,
                              "Турнир {G%d{w, объявленный {W{E%s{E{P%s{P{w, начинается.", war->number, war->organizer,
                              war->organizer_case);
                }
                break;
            // Time running out leaves no winner: war_end is called directly, without the payout
            // and statistics of war_check_end.
            case 2:
                war_message(war, "%s", "Время войны вышло - война окончена!");
                war_end(war);
                break;
            default:
                log_bug("war_update: unknown phase %d!", war->phase);
                war_end(war);
                break;
            }
        }
        war = next;
    }
}

bool do_tournament_cancel(CHAR_DATA* ch, char*)
{
    WAR_DATA* war = war_organized_by(ch);
    if (!war)
        return false;
    // Cancelling is possible during setup alone, when the price has not been taken and no fees
    // have been paid, so there is nothing to return.
    if (war->phase != 0) {
        write_to_char("Hо турнир уже начался!\r\n", ch);
        return false;
    }
    war_end(war);
    write_to_char("Турнир отменён.\r\n", ch);
    return true;
}

bool do_tournament(CHAR_DATA* ch, char* argument)
{
    // The handlers read pcdata without testing it and depend on this check.
    if (!is_player(ch))
        return false;
    char word[WAR_WORD_SIZE];
    char* rest = split_first_word(argument ? argument : const_cast<char*>(""), word);
    if (!word[0]) {
        show_commands(ch);
        return false;
    }
    // The first row that fits the word decides: if its conditions fail, the player is told why and
    // later rows are not tried.
    for (const TourCommand& row : tour_commands) {
        // Skipped without a message, so for other players the word is treated as if the command
        // did not exist.
        if ((row.conditions & 4) && trust_level(ch) < LEVEL_IMMORTAL)
            continue;
        if (prefix_differs(word, row.english) && prefix_differs(word, row.russian))
            continue;
        if (ch->position < row.position) {
            explain_position(ch);
            return false;
        }
        if ((row.conditions & 1) && !ch->pcdata->war) {
            write_to_char("Hо ты не участвуешь в турнире!\r\n", ch);
            return false;
        }
        if ((row.conditions & 2) && !war_organized_by(ch)) {
            act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Hо ты не организовал$a турнир!");
            return false;
        }
        // Asked by name through the tournaments' records, so it holds for waiting applicants too.
        if ((row.conditions & 8) && war_player_by_name(ch->name)) {
            write_to_char("Hо ты уже участвуешь в турнире!\r\n", ch);
            return false;
        }
        // Handlers look at the first character of their argument at once, so they must get an
        // empty string and never null.
        return row.handler(ch, rest ? rest : const_cast<char*>(""));
    }
    write_to_char("Hет такой команды.\r\n", ch);
    show_commands(ch);
    return false;
}
