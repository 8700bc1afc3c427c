// The commands that run a clan's affairs: listing, expelling and raising
// members, the description and the rank names, petitions, clan socials,
// the clan bank, applying and leaving, and the immortals' clan commands.
#include "clan_commands.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "act.h"
#include "arguments.h"
#include "character.h"
#include "classes.h"
#include "clans.h"
#include "comm.h"
#include "find.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "login.h"
#include "lookup.h"
#include "mem.h"
#include "name_lists.h"
#include "names.h"
#include "newolc.h"
#include "newolc_sidetables.h"
#include "note.h"
#include "periodic_standins.h"
#include "russian.h"
#include "service_standins.h"
#include "stats.h"
#include "std/vector.h"
#include "template.h"
#include "util.h"

namespace {

// Buffer size for one word cut off by split_first_word. Commands that take several words give each
// its own buffer of this size.
constexpr size_t WORD_SIZE = 1024;
constexpr int NAME_LIST_LIMIT = 1000;
// Both limits belong to their side: 350 is already good and -350 already evil, so neutral runs
// from -349 to 349.
constexpr int ALIGN_GOOD = 350;
constexpr int ALIGN_EVIL = -350;
// bank_add and bank_get compare against these three minimums, but their refusal texts spell the
// numbers 50, 100 and 5 out by hand. Changing a constant means changing its message too.
constexpr int64_t BANK_MIN_QP = 50;
constexpr int64_t BANK_MIN_GOLD = 100;
constexpr int64_t BANK_MIN_TAKE = 5;
// Trust needed to withdraw. Immortals below 106 may look at the accounts but are turned away by
// bank_get.
constexpr int TRUST_BANK_KEEPER = 106;

// Null for a missing character, for one without pcdata and for a player outside a clan. Callers
// that dereference the result depend on an earlier check that a clan exists.
CLAN_DATA* clan_of(CHAR_DATA* ch)
{
    return ch && ch->pcdata ? ch->pcdata->clan : nullptr;
}

// A name typed for a member: the player-name alphabet before any file is
// looked for.
bool typed_member_name(CHAR_DATA* ch, const char* name, CLAN_DATA* clan)
{
    // The alphabet test stands first, so a string that could not be a player name is refused
    // before the roster lookup and before typed_member passes it to the file loader.
    if (check_name_alphabet(name) < 0 || !clan_member_by_name(name, clan)) {
        print_to_char(ch, "%s не состоит в твоём клане!\r\n", name);
        return false;
    }
    return true;
}

// The member of the typed name, loaded from his file when he is away; nullptr,
// with the caller told, where the name or the file is no member of the clan.
CHAR_DATA* typed_member(CHAR_DATA* ch, const char* name, CLAN_DATA* clan, LoadedPlayer& handle)
{
    // There are two membership tests. This one asks the clan's roster by name and spares a file
    // load for strangers; the one after loading asks the character itself, because roster and
    // player file can disagree.
    if (!typed_member_name(ch, name, clan))
        return nullptr;
    // The handle belongs to the caller, so the character is still usable after this function
    // returns. A caller that changes the victim calls handle.save() itself once all changes are
    // made; the refusal paths leave without saving.
    handle.load(name);
    CHAR_DATA* victim = handle.get(ch);
    if (!victim)
        return nullptr;
    // A member record left behind by a player of another clan names nobody.
    if (!victim->pcdata || victim->pcdata->clan != clan) {
        print_to_char(ch, "%s не состоит в твоём клане!\r\n", name);
        return nullptr;
    }
    return victim;
}

// The online player of the name, not one loaded for a command.
CHAR_DATA* player_in_game(const char* name)
{
    // A character loaded only so that a command can edit him carries PLR_LOADED and is treated as
    // away. Otherwise the member list would show him as present and a petition could be accepted
    // for a player who is not playing.
    CHAR_DATA* victim = find_player_by_name(name);
    return victim && victim->pcdata && !victim->is_npc() && !(victim->act & PLR_LOADED) ? victim : nullptr;
}

// ---------------------------------------------------------------------------
// The member list

const char* const MEMBER_FORM =
    "  {EPK{E{PПК{P   [{ELvl{E{PУр.{P A {ERace{E{PРаса{P     {EClass{E{PКласс{P ] {EName{E{P Имя{P         {w| "
    "{ERank     {E{PДолжность{P             | {ELast Seen{E{PПоследнее посещение{P\n"
    "$A$B____{x [$C_ $J$D______ $E____] $F$G___________{w| $H____________________{x| присутствует\n"
    "$A$B____{x [$C_ $J$D______ $E____] $F$G___________{w| $H____________________{x| $I________\n";

// Indexed by PK group 0 to 3, in step with PK_LABELS. fill_pk limits the index to these four
// entries, so a new group needs an entry in both tables and a wider check there.
const char* const PK_COLOURS[4] = {"{D", "{G", "{Y", "{R"};
const char* const PK_LABELS[4] = {"нет", "PK", "(PK)", "(-PK-)"};

// Each mark holds an English and a Russian letter between language codes, so one string serves
// both kinds of viewer. For example 350 gives the good mark, 349 and -349 the neutral one and -350
// the evil one.
const char* alignment_mark(int alignment)
{
    if (alignment >= ALIGN_GOOD)
        return "{EG{E{PД{P";
    if (alignment <= ALIGN_EVIL)
        return "{EE{E{PЗ{P";
    return "{EN{E{PН{P";
}

// Returns the unknown text for a null race, the plain name for a viewer who does not read Russian,
// and otherwise the Russian name inflected by gram_string, falling back to the plain name when
// there is no Russian one.
const char* race_text(CHAR_DATA* viewer, RACE_DATA* race, const char* unknown)
{
    // A single static buffer serves all calls, so a Russian result is overwritten by the next one.
    // Use or copy it before asking for another race.
    static char text[GRAM_TEXT_SIZE];
    if (!race)
        return unknown;
    if (!is_russian(viewer))
        return race->name;
    return gram_string(text, race->rus_name ? race->rus_name : race->name, 'I');
}

// Ties the bar-separated spellings of a sort keyword to the order value that clan_member_compare
// receives.
struct SortWord {
    const char* words;
    int order;
};

// The order values must not be 0, since sort_order_of returns 0 to say that a word is no sort
// keyword.
const SortWord sort_words[] = {
    {"byname|поимени", CLAN_ORDER_NAME},
    {"byrank|порангу", CLAN_ORDER_RANK},
    {"bydate|подате", CLAN_ORDER_SEEN},
    {"bylevel|поуровню", CLAN_ORDER_LEVEL},
};

// The 0 for an unknown word is what ends the run of sort keywords in clanwork_list and turns that
// word into the name filter.
int sort_order_of(CHAR_DATA* ch, const char* word)
{
    for (const SortWord& s : sort_words)
        if (keyword_matches(ch, word, s.words))
            return s.order;
    return 0;
}

// An empty filter lets everyone through. Otherwise the filter has to be a prefix of either the
// member's name or his short description, so a player can be found by both.
bool filter_passes(const char* filter, CLANPLR_DATA* member)
{
    return !filter[0] || !prefix_differs(filter, member->name.c_str()) ||
           !prefix_differs(filter, member->short_descr.c_str());
}

// Any group outside 0 to 3 is shown as group 0. A stored value of 7, for instance, takes the first
// colour and the first label instead of reading past the tables.
void fill_pk(TextTemplate& form, int pk_group)
{
    const int group = pk_group >= 0 && pk_group < 4 ? pk_group : 0;
    form.set('A', PK_COLOURS[group], TEMPLATE_LEFT);
    form.set('B', PK_LABELS[group], TEMPLATE_LEFT);
}

void fill_online(TextTemplate& form, CHAR_DATA* viewer, CHAR_DATA* member, CLAN_DATA* clan)
{
    fill_pk(form, member->pcdata->pk_group);
    form.set('C', member->level);
    form.set('J', alignment_mark(member->alignment), TEMPLATE_LEFT);
    form.set('D', race_text(viewer, member->race, "Unknown!"), TEMPLATE_LEFT);
    // The buffer and the name below are locals, yet clanwork_list prints the row only after this
    // function has returned. The code therefore relies on form.set keeping its own copy of the
    // text.
    char classes[8];
    who_class_column(member, classes);
    form.set('E', classes, TEMPLATE_LEFT);
    form.set('F', member->level >= LEVEL_IMMORTAL ? "{D" : "{W", TEMPLATE_LEFT);
    char name[GRAM_TEXT_SIZE];
    form.set('G', member->name_for(name, viewer, 'I'), TEMPLATE_LEFT);
    form.set('H', clan_rank_name(member->pcdata->clan_status, clan, member->true_sex), TEMPLATE_LEFT);
}

// Fills the same letters as fill_online, but from the clan's member record, so an absent player's
// file need not be opened for a listing. It adds $I, the date of the last visit, which only the
// row for absent members uses.
void fill_absent(TextTemplate& form, CHAR_DATA* viewer, CLANPLR_DATA* member, CLAN_DATA* clan)
{
    fill_pk(form, member->pk_group);
    form.set('C', member->level);
    form.set('J', alignment_mark(member->alignment), TEMPLATE_LEFT);
    // The record keeps the race as a name, so it has to be looked up first. A name that matches no
    // race gives null, which race_text turns into the unknown text.
    form.set('D', race_text(viewer, race_by_name(member->race_name.c_str(), false), "Unknown!"), TEMPLATE_LEFT);
    form.set('E', member->class_tag, TEMPLATE_LEFT);
    form.set('F', member->level >= LEVEL_IMMORTAL ? "{D" : "{W", TEMPLATE_LEFT);
    // The short description is used only for a viewer who reads Russian and only when the record
    // has one; in all other cases the plain name is shown, so the column is not left blank.
    const bool russian = is_russian(viewer) && member->short_descr.length();
    form.set('G', russian ? member->short_descr.c_str() : member->name.c_str(), TEMPLATE_LEFT);
    form.set('H', clan_rank_name(member->rank, clan, member->true_sex), TEMPLATE_LEFT);
    form.set('I', format_time(time_t(member->last_seen), "%d-%m-%Y"), TEMPLATE_LEFT);
}

// ---------------------------------------------------------------------------
// Socials

constexpr int SOCIAL_SLOTS = CLAN_DATA::SOCIALS;

// A slot counts as taken only when both its name and its text are non-empty. social_remove frees a
// slot by storing empty strings, and the null tests cover slots that were never filled.
bool slot_used(CLAN_DATA* clan, int slot)
{
    return clan->social_names[slot] && clan->social_names[slot][0] && clan->socials[slot] && clan->socials[slot][0];
}

// The slot whose name alternatives the word matches; -1 when none.
int social_slot(CHAR_DATA* ch, CLAN_DATA* clan, const char* word)
{
    // The lowest matching slot wins. Here ch is only handed on to keyword_matches, and social_add
    // passes nullptr for it.
    for (int slot = 0; slot < SOCIAL_SLOTS; ++slot)
        if (slot_used(clan, slot) && keyword_matches(ch, word, clan->social_names[slot]))
            return slot;
    return -1;
}

// A typed social name: lower case, without colour codes.
void social_name_of(char* name)
{
    // Adding, removing and performing a social all pass the typed name through here, so a stored
    // name is compared with input brought to the same form. Leaving it out in one of them would
    // make names typed with capitals or colours miss.
    strip_colour_codes_in_place(name);
    lower_string(name);
}

void social_list(CHAR_DATA* ch, CLAN_DATA* clan)
{
    // The syntax for adding and removing is shown only to ranks that social_leader_only would let
    // through; other members get just the list.
    if (clan_rank_of(ch) >= CLAN_RANK_LEADER) {
        write_to_char("Синтаксис: {C{Eclanwork social add{E{Pкланком социал добавить{P <имя социала> <текст "
                      "социала>{w\r\n",
                      ch);
        write_to_char("           {C{Eclanwork social remove{E{Pкланком социал удалить{P <имя социала>{w\r\n", ch);
        write_to_char("           {C{Eclanwork social{E{Pкланком социал{P <имя социала>{w\r\n", ch);
        write_to_char("\r\n", ch);
        write_to_char("Подробности смотри в {C{Ehelp{E{Pпомощь{P '{Eclanwork social{E{Pкланком социал{P'{x\r\n", ch);
        write_to_char("\r\n", ch);
    }
    write_to_char("Список клановых социалов:\r\n", ch);
    bool any = false;
    for (int slot = 0; slot < SOCIAL_SLOTS; ++slot) {
        if (!slot_used(clan, slot))
            continue;
        any = true;
        print_to_char(ch, "{C{Eclanwork social{E{Pкланком социал{P %s{w\r\n", clan->social_names[slot]);
        // The stored text is a format with $ codes, so it is run through show with the viewer as
        // the actor instead of being printed raw. The viewer sees the line much as it will read
        // when used.
        show(clan->socials[slot], ch, nullptr, nullptr, nullptr, nullptr, nullptr, TO_CHAR, POS_DEAD, nullptr,
             nullptr);
    }
    if (!any)
        write_to_char("Клановых социалов не определено.\r\n", ch);
}

// Tells the caller the lowest rank allowed when it refuses, so clanwork_social can simply return
// after a false result.
bool social_leader_only(CHAR_DATA* ch)
{
    if (clan_rank_of(ch) >= CLAN_RANK_LEADER)
        return true;
    print_to_char(ch, "{wЭта возможность доступна только в клановом звании не ниже %s.\r\n",
                  clan_rank_name(CLAN_RANK_LEADER, clan_of(ch), ch->true_sex));
    return false;
}

// All refusals come before the first change: a missing name or text, no free slot, a name already
// taken, too few quest points. A failed attempt therefore costs the clan nothing and leaves its
// slots as they were.
void social_add(CHAR_DATA* ch, CLAN_DATA* clan, char* argument)
{
    char name[WORD_SIZE];
    char* text = split_first_word(argument, name);
    if (!name[0]) {
        write_to_char("Введите имя социала.\r\n", ch);
        return;
    }
    if (!text[0]) {
        write_to_char("Введите текст социала.\r\n", ch);
        return;
    }
    social_name_of(name);
    int free_slot = -1;
    // Running from the last slot down to the first leaves the lowest free index in free_slot. With
    // slots 0 and 2 taken it ends as 1, so gaps left by removals are filled first.
    for (int slot = SOCIAL_SLOTS - 1; slot >= 0; --slot)
        if (!slot_used(clan, slot))
            free_slot = slot;
    if (free_slot < 0) {
        write_to_char("Достигнуто максимальное число клановых социалов\r\n", ch);
        return;
    }
    // Every alternative of the new name is checked, so that no typed word
    // could reach two socials.
    char alternatives[WORD_SIZE];
    // strtok writes terminators into the string it splits, so it works on a copy. The full name
    // with its bars is still needed for storing: \"bow|поклон\" is checked as two words but saved
    // as one name.
    snprintf(alternatives, sizeof alternatives, "%s", name);
    for (char* alternative = strtok(alternatives, "|"); alternative; alternative = strtok(nullptr, "|"))
        if (social_slot(nullptr, clan, alternative) >= 0) {
            write_to_char("Такой клановый социал уже есть\r\n", ch);
            return;
        }
    if (clan->bank_qp < CLAN_SOCIAL_PRICE) {
        write_to_char("На счету клана недостаточно квестовых очков\r\n", ch);
        return;
    }
    char converted[ACT_TYPED_SIZE];
    char limited[ACT_TYPED_SIZE];
    // The text is first cut to the size of the output buffer. Since clan_social_text_convert never
    // writes more characters than it reads, the converted text then fits as well.
    snprintf(limited, sizeof limited, "%s", text);
    clan_social_text_convert(converted, limited);
    replace_string(clan->social_names[free_slot], name);
    replace_string(clan->socials[free_slot], converted);
    // The price is taken only once the social is in its slot, and one save then writes the new
    // social and the lowered balance together.
    clan->bank_qp -= CLAN_SOCIAL_PRICE;
    save_clan_file();
    write_to_char("Социал добавлен\r\n", ch);
    write_to_char("Со счёта клана снято {C50{w квестовых очков\r\n", ch);
}

void social_remove(CHAR_DATA* ch, CLAN_DATA* clan, char* argument)
{
    char name[WORD_SIZE];
    // Only the first word counts; anything typed after the name is ignored.
    split_first_word(argument, name);
    if (!name[0]) {
        write_to_char("Введите имя социала\r\n", ch);
        return;
    }
    social_name_of(name);
    // The typed word may be any one of the social's alternatives, and the whole social goes with
    // it, its other names included.
    const int slot = social_slot(ch, clan, name);
    if (slot < 0) {
        print_to_char(ch, "Клановый социал {C%s{w не найден\r\n", name);
        return;
    }
    // The other slots are not moved up. The emptied slot fails slot_used from now on and can be
    // taken again by social_add. The quest points paid for the social are not returned.
    replace_string(clan->social_names[slot], "");
    replace_string(clan->socials[slot], "");
    save_clan_file();
    write_to_char("Готово.\r\n", ch);
}

// ---------------------------------------------------------------------------
// The bank

void clanbank_usage(CHAR_DATA* ch)
{
    write_to_char("Примеры использования команды {Cclanbank{w:\r\n", ch);
    const int trust = trust_level(ch);
    // The help follows the rights of the reader: clan members below the keeper's trust see how to
    // add, those of rank 1 and up also how to look, and keepers see the forms that name a clan.
    if (trust < TRUST_BANK_KEEPER && clan_of(ch)) {
        write_to_char("clanbank add <число> gold\r\nclanbank add <число> qp\r\n", ch);
        if (clan_rank_of(ch) >= 1)
            write_to_char("clanbank show\r\n", ch);
    }
    if (trust >= TRUST_BANK_KEEPER)
        write_to_char("clanbank get <клан> <число> gold\r\nclanbank get <клан> <число> qp\r\nclanbank show <клан>\r\n",
                      ch);
}

// A typed amount: digits only, and within 64 bits.
bool parse_amount(const char* text, int64_t* out)
{
    // Accepts plain decimal digits and nothing else, so an empty string, \"-5\", \"+5\" and
    // \"12a\" all fail and an amount can never be negative. \"007\" passes as 7. The output is
    // written only on success.
    if (!text[0])
        return false;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    // strtoll reports overflow through errno but does not clear it on success, so an old ERANGE
    // would otherwise reject a good number. Twenty nines exceed 64 bits and are refused here
    // rather than cut to the largest value.
    errno = 0;
    char* end = nullptr;
    const long long value = strtoll(text, &end, 10);
    if (errno == ERANGE || *end)
        return false;
    *out = value;
    return true;
}

// The tail is appended after the closing full stop; the immortals' form uses it to reset the
// colour.
void bank_show_one(CHAR_DATA* ch, CLAN_DATA* clan, const char* tail)
{
    print_to_char(ch, "{wВ данный момент на счету клана {W%s{w {G%" PRId64 "{w quest points и {Y%" PRId64 "{w gold.%s\r\n",
                  clan->name, clan->bank_qp, clan->bank_gold, tail);
}

void bank_show(CHAR_DATA* ch, const char* clan_word)
{
    // Mortals see only their own clan's account, whatever clan they type, and need at least rank
    // 1. clan_of is non-null here because do_clanbank has already turned away mortals without a
    // clan.
    if (trust_level(ch) < LEVEL_IMMORTAL) {
        if (clan_rank_of(ch) < 1) {
            write_to_char("Ты пока не можешь смотреть состояние счёта клана.\r\n", ch);
            return;
        }
        bank_show_one(ch, clan_of(ch), "");
        return;
    }
    // An immortal who names no clan gets one row for each clan; with a name, only that clan's
    // account.
    if (!clan_word[0]) {
        write_to_char("{wВ данный момент на счету кланов:\r\n", ch);
        for (CLAN_DATA* clan = clan_first; clan; clan = clan->next)
            print_to_char(ch, "{W%-20s {Y%10" PRId64 "{w золота {C%7" PRId64 "{w qp{x\r\n", clan->name, clan->bank_gold,
                          clan->bank_qp);
        return;
    }
    CLAN_DATA* clan = clan_by_name(clan_word);
    if (!clan) {
        write_to_char("Нет такого клана.\r\n", ch);
        return;
    }
    bank_show_one(ch, clan, "{x");
}

// Moves quest points or gold from the player to the clan. The unit must be exactly \"qp\" or
// \"gold\" in lower case, while bank_get is content with a first letter. The amount must reach the
// minimum and may not exceed what the player holds.
void bank_add(CHAR_DATA* ch, const char* number, const char* unit)
{
    if (ch->trust >= LEVEL_IMMORTAL) {
        write_to_char("{DБессмертные{x не могут добавлять чего-либо на счёт кланового банка.\r\n", ch);
        return;
    }
    int64_t amount = 0;
    CLAN_DATA* clan = clan_of(ch);
    if (!clan || !parse_amount(number, &amount) || (strcmp(unit, "qp") && strcmp(unit, "gold"))) {
        clanbank_usage(ch);
        return;
    }
    if (!strcmp(unit, "qp")) {
        if (amount < BANK_MIN_QP) {
            write_to_char("{wВ клановый банк может быть добавлено не меньше {C50{w квестовых очков.{x\r\n", ch);
            return;
        }
        // This comparison also makes the later cast to int harmless: an amount that passed it is
        // no larger than the player's own int counter. The gold branch depends on its check in the
        // same way.
        if (amount > ch->pcdata->quest_points) {
            print_to_char(ch, "{wУ тебя есть всего {Y%d{w quest points!\r\n", ch->pcdata->quest_points);
            return;
        }
        ch->pcdata->quest_points -= int(amount);
        clan->bank_qp += amount;
        save_clan_file();
        print_to_char(ch, "{wТы добавляешь {G%d{w quest points в клановый банк, у тебя остаётся {Y%d{x.\r\n",
                      int(amount), ch->pcdata->quest_points);
    } else {
        if (amount < BANK_MIN_GOLD) {
            write_to_char("{wВ клановый банк может быть добавлено не меньше {Y100{w золотых монет.{x\r\n", ch);
            return;
        }
        char money[GRAM_TEXT_SIZE];
        if (amount > ch->gold) {
            print_to_char(ch, "{wУ тебя есть всего %s!\r\n", money_text(money, 'I', ch->gold, 0));
            return;
        }
        ch->gold -= int(amount);
        clan->bank_gold += amount;
        save_clan_file();
        print_to_char(ch, "{wТы добавляешь %s в клановый банк, у тебя остаётся {Y%d{x.\r\n",
                      money_text(money, 'V', int(amount), 0), ch->gold);
    }
    // The clan file was saved in the branch above; saving the player as well puts the lowered
    // purse on disk beside the raised balance. do_save takes a writable char pointer, hence the
    // small array instead of a literal.
    char nothing[] = "";
    do_save(ch, nothing);
}

// Takes an amount out of the named clan's account. It only lowers the balance; nothing is credited
// to the character who gives the command.
void bank_get(CHAR_DATA* ch, const char* clan_word, const char* number, const char* unit)
{
    const int trust = trust_level(ch);
    // Refusals come in two steps so that each has its own message: mortals learn that only
    // immortals may withdraw, and immortals below trust 106 that their level is too low.
    if (trust < LEVEL_IMMORTAL) {
        write_to_char("{wТолько {DБессмертные{w могут снимать с кланового счёта.{x\r\n", ch);
        return;
    }
    if (trust < TRUST_BANK_KEEPER || ch->is_npc()) {
        write_to_char("{wУ тебя слишком малый уровень для данной операции.{x\r\n", ch);
        return;
    }
    CLAN_DATA* clan = clan_by_name(clan_word);
    if (!clan) {
        write_to_char("Нет такого клана.\r\n", ch);
        return;
    }
    int64_t amount = 0;
    // Only the first letter of the unit matters, in either case: g means gold, p or q quest
    // points. \"Gold\", \"g\" and \"qp\" all work, and a missing unit yields the terminator and
    // ends in the usage text.
    const char first = lower_char(unit[0]);
    if (!parse_amount(number, &amount) || (first != 'g' && first != 'p' && first != 'q')) {
        clanbank_usage(ch);
        return;
    }
    if (first == 'g') {
        if (amount < BANK_MIN_TAKE) {
            write_to_char("{wСо счёта клана можно снимать не менее {Y5{w gold.{x\r\n", ch);
            return;
        }
        // Taking exactly the whole balance is allowed and leaves 0. Since amounts are never
        // negative, this check keeps the account from falling below zero.
        if (amount > clan->bank_gold) {
            print_to_char(ch, "{wНа счету клана {W%s{w нет такой суммы.{x\r\n", clan->name);
            return;
        }
        clan->bank_gold -= amount;
        save_clan_file();
        char money[GRAM_TEXT_SIZE];
        print_to_char(ch, "{wВы сняли %s со счёта клана {W%s{w.{x\r\n", money_text(money, 'V', int(amount), 0),
                      clan->name);
        return;
    }
    if (amount < BANK_MIN_TAKE) {
        write_to_char("{wСо счёта клана можно снимать не менее {C5{w квестовых очков.{x\r\n", ch);
        return;
    }
    if (amount > clan->bank_qp) {
        print_to_char(ch, "{wНа счету клана {W%s{w нет столько квестовых очков.{x\r\n", clan->name);
        return;
    }
    clan->bank_qp -= amount;
    save_clan_file();
    print_to_char(ch, "{wСо счёта клана {W%s снято {G%" PRId64 "{w quest points.{x\r\n", clan->name, amount);
}

// ---------------------------------------------------------------------------
// Petitions

void drop_from_every_petition_list(const char* name)
{
    // Walks all clans, not just the one that accepted, because a player may have petitions open
    // with several at once and they lapse when he joins one.
    for (CLAN_DATA* clan = clan_first; clan; clan = clan->next)
        word_list_update(clan->petition, name, WORD_LIST_REMOVE, NAME_LIST_LIMIT);
}

// Admits an applicant who is in the game right now. The checks run from presence through the
// petition itself to states that only call for waiting, and nothing is changed until the last of
// them has passed.
void petition_accept(CHAR_DATA* ch, CLAN_DATA* clan, const char* name)
{
    CHAR_DATA* victim = player_in_game(name);
    if (!victim || trust_level(victim) > LEVEL_HERO) {
        print_to_char(ch, "%s сейчас не в игре.\r\n", name);
        return;
    }
    // From here on victim->name is used instead of the typed word, so the test and the later
    // removals work with the player's real name.
    if (!exact_word_in_list(victim->name, clan->petition.c_str())) {
        print_to_char(ch, "%s не подавал(а) заявки на вступление в Ваш клан.\r\n", name);
        return;
    }
    if (victim->has_adrenaline()) {
        write_to_char("Попробуй немного позднее. Он слишком взволнован.\r\n", ch);
        return;
    }
    if (GameManager::instance().game_of_char(victim)) {
        write_to_char("Дождись пока он завершит задание!\r\n", ch);
        return;
    }
    PC_DATA* pc = victim->pcdata;
    // The old membership is tested before clan_remove_member and clan_add_member touch it. Only a
    // player who had no clan gets the time stamp here; one who comes over from another clan does
    // not.
    if (!pc->clan)
        pc->last_status_change = current_time;
    // Called for a player without a clan as well. It has to precede clan_add_member so that the
    // old roster lets go of him before the new one takes him in.
    clan_remove_member(victim);
    clan_add_member(victim, clan);
    pc->clan_petition = "";
    // A newcomer starts at rank 0, set after clan_add_member so that this value is the one that
    // stays.
    pc->clan_status = 0;
    act(ch, nullptr, victim, TO_CHAR, POS_DEAD, "Ты принимаешь $S в свой клан.");
    act(victim, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ты принят$a в клан %s!", clan_who_name(is_russian(victim), clan));
    // The lists are cleaned in memory first and then written once by save_petitions, however many
    // clans he had applied to.
    drop_from_every_petition_list(victim->name);
    save_petitions();
    clan_members_changed();
}

} // namespace

// Turns the bracket codes a player types into the $ codes of act: \"[a]\" becomes \"$a\" and
// \"[c4]\" becomes \"$c4\". Each step writes no more characters than it reads, so out needs room
// for the length of text plus the terminator. Returns out.
char* clan_social_text_convert(char* out, const char* text)
{
    char* o = out;
    for (const char* p = text; *p;) {
        // A typed dollar sign becomes the letter S, so players cannot write act codes directly;
        // the only ones that reach the stored text are those built from the brackets below.
        if (*p == '$') {
            *o++ = 'S';
            ++p;
            continue;
        }
        if (*p != '[') {
            *o++ = *p++;
            continue;
        }
        const char* close = strchr(p, ']');
        // Without a closing bracket the opening one is ordinary text and is copied as it stands.
        if (!close) {
            *o++ = *p++;
            continue;
        }
        // Counts the characters strictly between the brackets: 1 for \"[a]\", 2 for \"[c4]\", 0
        // for \"[]\". The tests below look at p[1] and p[2] only when that length says they are
        // inside.
        const size_t length = size_t(close - p - 1);
        if (length == 1 && (p[1] == 'a' || p[1] == 'e' || p[1] == 'g')) {
            *o++ = '$';
            *o++ = p[1];
        } else if (length == 2 && p[1] == 'c' && p[2] >= '1' && p[2] <= '6') {
            *o++ = '$';
            *o++ = 'c';
            *o++ = p[2];
        }
        // Reached for unknown codes too, which therefore vanish along with their brackets:
        // \"a[zz]b\" becomes \"ab\".
        p = close + 1;
    }
    *o = '\0';
    return out;
}

// Reads up to four sort keywords, then takes the next word as a name filter, and prints one row
// for each member who passes. Like the other clanwork commands it uses the clan without testing
// it, so the character must belong to one.
bool clanwork_list(CHAR_DATA* ch, char* argument)
{
    CLAN_DATA* clan = clan_of(ch);
    int orders[4];
    int order_count = 0;
    char word[WORD_SIZE];
    char* rest = split_first_word(argument, word);
    // The loop stops at the first word that is no sort keyword and leaves it in word. \"byrank
    // byname iv\" gives two orders and the filter \"iv\"; with keywords alone word ends empty and
    // nobody is filtered out. After four keywords the fifth word is the filter, whatever it says.
    while (word[0] && order_count < 4) {
        const int order = sort_order_of(ch, word);
        if (!order)
            break;
        orders[order_count++] = order;
        rest = split_first_word(rest, word);
    }
    const char* filter = word;

    // Every member is listed, however many the clan has.
    Vector<CLANPLR_DATA*> members;
    // Only pointers are collected, so the sorting below rearranges this vector and leaves the
    // clan's own linked list in its order.
    for (CLANPLR_DATA* member = clan->members; member; member = member->next)
        members.push_back(member);
    // A bubble sort with several keys: a later key is consulted only while the earlier ones find
    // two members equal. With \"byrank byname\", equal ranks are ordered by name. The bounds are
    // written with + 1 on the left because size() - 1 would wrap around for an empty vector.
    if (order_count)
        for (size_t pass = 0; pass + 1 < members.size(); ++pass)
            for (size_t i = 0; i + 1 < members.size() - pass; ++i)
                for (int k = 0; k < order_count; ++k) {
                    const int difference = clan_member_compare(members[i], members[i + 1], orders[k]);
                    if (difference > 0) {
                        CLANPLR_DATA* kept = members[i];
                        members[i] = members[i + 1];
                        members[i + 1] = kept;
                    }
                    // Leaving after the first key that differs is essential. The pair may just
                    // have been swapped, and a weaker key compared next could swap it back.
                    if (difference)
                        break;
                }

    // The template is parsed once and shared by all later calls, so its output and its target must
    // be reset before each listing or text meant for another reader could leak into this one.
    static TextTemplate form(MEMBER_FORM);
    form.output = "";
    form.set_target(ch);
    int shown = 0;
    for (CLANPLR_DATA* member : members) {
        if (!filter_passes(filter, member))
            continue;
        // The heading waits for the first member who passes the filter, so a search without
        // results prints only the message below.
        if (!shown++) {
            form.print_line(0, true);
            form.print_line(-1, true);
        }
        if (CHAR_DATA* online = player_in_game(member->name.c_str())) {
            fill_online(form, ch, online, clan);
            form.print_line(1, true);
        } else {
            fill_absent(form, ch, member, clan);
            form.print_line(2, true);
        }
    }
    if (!shown) {
        form.output = "";
        write_to_char("В твоём клане нет ни одного игрока с таким именем.\r\n", ch);
        return false;
    }
    char total[128];
    snprintf(total, sizeof total, "Всего %d %s.\r\n", shown, plural_form(shown, "игрок", "игрока", "игроков"));
    form.append(total);
    form.flush();
    return false;
}

// Expels a member who may be offline. The victim comes from typed_member and is written back by
// handle.save() at the end, once the membership has been removed.
bool clanwork_remove(CHAR_DATA* ch, char* argument)
{
    CLAN_DATA* clan = clan_of(ch);
    char name[WORD_SIZE];
    split_first_word(argument, name);
    if (!name[0]) {
        write_to_char("Синтаксис: {C{Eclanwork remove{E{Pкланком исключить{P <игpок>{w\r\n", ch);
        return false;
    }
    LoadedPlayer handle;
    CHAR_DATA* victim = typed_member(ch, name, clan, handle);
    if (!victim)
        return false;
    // The delay is imposed before the rank is compared, so an attempt on a superior costs the same
    // wait as a successful one.
    wait_at_least(ch, CLAN_REMOVE_WAIT);
    // Only a strictly lower rank can be expelled: rank 5 may remove rank 4 but not another 5.
    if (victim->pcdata->clan_status >= clan_rank_of(ch)) {
        write_to_char("Hу и нахальство!\r\n", ch);
        return false;
    }
    const char* who = clan_who_name(is_russian(victim), clan);
    char who_copy[GRAM_TEXT_SIZE];
    // The name is copied before the removal because it is printed only after clan_remove_member
    // and act have run, and the copy does not depend on what they do with the returned text.
    snprintf(who_copy, sizeof who_copy, "%s", who);
    clan_remove_member(victim);
    act(ch, nullptr, victim, TO_CHAR, POS_DEAD, "Ты исключаешь $C4 из клана.");
    print_to_char(victim, "Тебя исключили из клана %s!\r\n", who_copy);
    handle.save();
    return false;
}

bool clanwork_desc(CHAR_DATA* ch, char* argument)
{
    if (!argument || !argument[0]) {
        write_to_char("Hужно указать description Вашего клана.\r\n", ch);
        return false;
    }
    // The whole argument is taken, not just its first word, and replaces the old description.
    clan_of(ch)->description = argument;
    write_to_char("Ok.\r\n", ch);
    save_clan_file();
    return false;
}

// Sets a member's rank, upwards or downwards. The rank word is resolved before the player is
// looked for, so a mistyped rank shows the rank table without loading any file.
bool clanwork_raise(CHAR_DATA* ch, char* argument)
{
    CLAN_DATA* clan = clan_of(ch);
    char name[WORD_SIZE];
    char rank_text[WORD_SIZE];
    char* rest = split_first_word(argument, name);
    split_first_word(rest, rank_text);
    if (!name[0] || !rank_text[0]) {
        write_to_char("Синтаксис: {C{Eclanwork raise{E{Pкланком звание{P <игpок> <статус>{w\r\n", ch);
        return false;
    }
    const int rank = clan_rank_by_text(rank_text, clan);
    if (rank < 0) {
        print_to_char(ch, "%s: нет такой должности в твоём клане.\r\n", rank_text);
        clan_rank_table_show(ch, clan);
        return false;
    }
    LoadedPlayer handle;
    CHAR_DATA* victim = typed_member(ch, name, clan, handle);
    if (!victim)
        return false;
    const int own = clan_rank_of(ch);
    // The member must stand strictly below the caller, while the new rank may equal the caller's
    // own. With rank 6 one can move a member of rank 5 or less to any rank up to 6, but can no
    // longer change him once he has reached 6.
    if (victim->pcdata->clan_status >= own || rank > own) {
        write_to_char("У тебя ничего не вышло.\r\n", ch);
        return false;
    }
    // The rank is kept twice: the roster record feeds the list for absent members and the
    // character's own field is read while he plays. Both must change together or the list would
    // differ depending on whether he is online.
    if (CLANPLR_DATA* record = clan_member_by_name(victim->name, clan))
        record->rank = rank;
    victim->pcdata->clan_status = rank;
    const char* rank_name = clan_rank_name(rank, clan, victim->true_sex);
    act(ch, nullptr, victim, TO_CHAR, POS_DEAD, "$N теперь %s {wтвоего клана!", rank_name);
    print_to_char(victim, "Ты теперь %s {wклана %s!\r\n", rank_name, clan_who_name(is_russian(victim), clan));
    if (rank == CLAN_RANK_LEADER)
        word_list_update(clan->leaders, victim->name, WORD_LIST_ADD, NAME_LIST_LIMIT);
    clan_members_changed();
    rebuild_note_lists(victim);
    // Saving comes last so that the new rank is part of what is written, which matters most for a
    // member loaded from his file.
    handle.save();
    return false;
}

// Without a number it shows the rank table and the syntax; otherwise it renames one rank in its
// masculine, feminine and neuter forms.
bool clanwork_status(CHAR_DATA* ch, char* argument)
{
    CLAN_DATA* clan = clan_of(ch);
    char number_text[WORD_SIZE];
    char* rest = split_first_word(argument, number_text);
    if (!number_text[0]) {
        clan_rank_table_show(ch, clan);
        write_to_char("Hабери {C{Eclanwork status{E{Pкланком статус{P <число> <название_муж> [<название_жен>] "
                      "[<название_нейтр>]{w чтобы заменить название должности.\r\nЧем больше число - тем "
                      "значительнее должность.\r\n",
                      ch);
        return false;
    }
    int number = 0;
    // Players count ranks from 1 while the name arrays count from 0, so number 1 goes to index 0.
    // The range check here is what keeps number - 1 inside the arrays.
    if (!parse_int_in_range(number_text, 1, CLAN_RANK_COUNT, &number)) {
        write_to_char("Hомер звания должен быть от 1 до 11!\r\n", ch);
        return false;
    }
    char names[3][WORD_SIZE];
    for (auto& name : names)
        rest = split_first_word(rest, name);
    if (!names[0][0]) {
        write_to_char("Hужно указать строку - название должности.\r\n", ch);
        return false;
    }
    // A form left out takes the masculine name. With one name typed all three forms become equal;
    // with two, only the neuter repeats the first.
    for (int form = 0; form < 3; ++form)
        replace_string(clan->rank_names[form][number - 1], names[form][0] ? names[form] : names[0]);
    write_to_char("Название должности установлено в:\r\n", ch);
    print_to_char(ch, "%s {w(для мужчин).\r\n", clan->rank_names[0][number - 1]);
    print_to_char(ch, "%s {w(для женщин).\r\n", clan->rank_names[1][number - 1]);
    print_to_char(ch, "%s {w(для неопределившихся).\r\n", clan->rank_names[2][number - 1]);
    save_clan_file();
    return false;
}

// Lists, accepts or rejects applications to the caller's own clan. Any other first word is passed
// over without a message.
bool clanwork_petition(CHAR_DATA* ch, char* argument)
{
    CLAN_DATA* clan = clan_of(ch);
    char word[WORD_SIZE];
    char name[WORD_SIZE];
    char* rest = split_first_word(argument, word);
    split_first_word(rest, name);
    if (!word[0]) {
        write_to_char("Синтаксис: {C{Eclanwork petition list{E{Pкланком прошения список{P{w\r\n", ch);
        write_to_char("           {C{Eclanwork petition accept{E{Pкланком прошения принять{P <игрок>{w\r\n", ch);
        write_to_char("           {C{Eclanwork petition reject{E{Pкланком прошения отклонить{P <игрок>{w\r\n", ch);
        return false;
    }
    if (keyword_matches(ch, word, "list|список")) {
        if (clan->petition.length()) {
            write_to_char("В Ваш клан на данный момент хотят вступить:\r\n", ch);
            write_to_char(clan->petition.c_str(), ch);
            write_to_char("\r\n ", ch);
        } else {
            write_to_char("На данный момент нет подавших прошение на вступление в Ваш клан.\r\n", ch);
        }
        return false;
    }
    if (keyword_matches(ch, word, "accept|принять")) {
        petition_accept(ch, clan, name);
        return false;
    }
    if (keyword_matches(ch, word, "reject|отклонить")) {
        // A rejection needs only the name on the list, so unlike an acceptance it also works while
        // the applicant is offline. It touches this clan's list alone; petitions to other clans
        // stay open.
        if (!name[0] || !exact_word_in_list(name, clan->petition.c_str())) {
            print_to_char(ch, "%s не подавал(а) заявки на вступление в Ваш клан.\r\n", name);
            return false;
        }
        word_list_update(clan->petition, name, WORD_LIST_REMOVE, NAME_LIST_LIMIT);
        print_to_char(ch, "Ты отклоняешь заявку %s на вступление в свой клан.\r\n", name);
        save_petitions();
    }
    return false;
}

// Lists the socials, edits them or performs one, depending on the first word. Performing is open
// to every rank, while adding and removing pass through social_leader_only.
bool clanwork_social(CHAR_DATA* ch, char* argument)
{
    CLAN_DATA* clan = clan_of(ch);
    char word[WORD_SIZE];
    char* rest = split_first_word(argument, word);
    if (!word[0]) {
        social_list(ch, clan);
        return false;
    }
    // The two keywords are tested before the socials, so a word that matches one of them always
    // means editing and never reaches a social of the same name.
    if (keyword_matches(ch, word, "add|добавить")) {
        if (social_leader_only(ch))
            social_add(ch, clan, rest);
        return false;
    }
    if (keyword_matches(ch, word, "remove|удалить")) {
        if (social_leader_only(ch))
            social_remove(ch, clan, rest);
        return false;
    }
    social_name_of(word);
    const int slot = social_slot(ch, clan, word);
    if (slot < 0) {
        print_to_char(ch, "Клановый социал {C%s{w не найден\r\n", word);
        return false;
    }
    // The room and the performer are served by separate calls with the same text, so that each
    // side can be shown the codes from its own point of view.
    act_prefixed(ch, nullptr, nullptr, TO_ROOM, clan->socials[slot]);
    act_prefixed(ch, nullptr, nullptr, TO_CHAR, clan->socials[slot]);
    return false;
}

// The single entrance to the bank. It settles what the bank functions rely on: a player with
// pcdata, not charmed, who has a clan unless he is an immortal.
bool do_clanbank(CHAR_DATA* ch, char* argument)
{
    // A null character falls into the same branch as mobs and charmed players, so the inner test
    // is needed before anything is printed.
    if (!ch || ch->is_npc() || !ch->pcdata || (ch->affected_by & int64_t(AFF_CHARM))) {
        if (ch)
            write_to_char("Мобы и очарованные не имеют доступа к клановому банку.\r\n", ch);
        return false;
    }
    if (!clan_of(ch) && trust_level(ch) < LEVEL_IMMORTAL) {
        write_to_char("Банк доступен только клановым игрокам.\r\n", ch);
        return false;
    }
    // Four words cover the longest form, \"get <clan> <number> <unit>\". Missing words come out
    // empty, and the functions called below treat them as not given.
    char words[4][WORD_SIZE];
    char* rest = argument;
    for (auto& word : words)
        rest = split_first_word(rest, word);
    if (!words[0][0]) {
        clanbank_usage(ch);
        return false;
    }
    // The subcommands must be typed in full and in lower case, as strcmp compares them exactly;
    // anything else brings up the usage text.
    if (!strcmp(words[0], "show"))
        bank_show(ch, words[1]);
    else if (!strcmp(words[0], "add"))
        bank_add(ch, words[1], words[2]);
    else if (!strcmp(words[0], "get"))
        bank_get(ch, words[1], words[2], words[3]);
    else
        clanbank_usage(ch);
    return false;
}

// The player's side of the petitions: no argument lists his open ones, two keywords leave the clan
// or withdraw a petition, and any other word is taken as the clan to apply to. Because the
// keywords are tested first, they win over a clan name that matches them.
bool do_petition(CHAR_DATA* ch, char* argument)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return false;
    PC_DATA* pc = ch->pcdata;
    char word[WORD_SIZE];
    char* rest = split_first_word(argument, word);
    if (!word[0]) {
        bool any = false;
        for (CLAN_DATA* clan = clan_first; clan; clan = clan->next)
            if (exact_word_in_list(ch->name, clan->petition.c_str())) {
                if (!any)
                    write_to_char("Список кланов, в которые тобой были поданы заявки:\r\n", ch);
                any = true;
                print_to_char(ch, "%s\r\n", clan_who_name(false, clan));
            }
        if (!any)
            write_to_char("На текущий момент у тебя нет заявок на вступление в какой-либо клан!\r\n", ch);
        return false;
    }
    if (keyword_matches(ch, word, "quit|выйти")) {
        if (!pc->clan) {
            write_to_char("Ты и так уже не в клане.\r\n", ch);
            return false;
        }
        // Officers and higher ranks cannot leave by themselves, and the same limit further down
        // stops them from applying elsewhere, which would be another way out of the clan.
        if (pc->clan_status >= CLAN_RANK_OFFICER) {
            print_to_char(ch, "%s {wклана не может так просто выйти из него.\r\n",
                          clan_rank_name(pc->clan_status, pc->clan, ch->true_sex));
            return false;
        }
        char who[GRAM_TEXT_SIZE];
        // The clan's name is fetched and copied while pc->clan is still set, because the farewell
        // is printed after clan_remove_member has ended the membership.
        snprintf(who, sizeof who, "%s", clan_who_name(is_russian(ch), pc->clan));
        clan_remove_member(ch);
        print_to_char(ch, "Ты покидаешь ряды клана %s.\r\n", who);
        clan_members_changed();
        return false;
    }
    if (keyword_matches(ch, word, "remove|отменить")) {
        char clan_word[WORD_SIZE];
        split_first_word(rest, clan_word);
        if (!clan_word[0]) {
            write_to_char("Не указан клан.\r\n", ch);
            return false;
        }
        CLAN_DATA* clan = clan_by_name(clan_word);
        if (!clan) {
            print_to_char(ch, "%s: нет такого клана.\r\n", clan_word);
            return false;
        }
        if (!exact_word_in_list(ch->name, clan->petition.c_str())) {
            act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD,
                "Тебя нет в списке подавших прошение на вступление в данный клан!");
            return false;
        }
        word_list_update(clan->petition, ch->name, WORD_LIST_REMOVE, NAME_LIST_LIMIT);
        write_to_char("Ты отклоняешь заявку на вступление в клан.\r\n", ch);
        save_petitions();
        return false;
    }
    if (pc->clan && pc->clan_status >= CLAN_RANK_OFFICER) {
        print_to_char(ch, "%s {wклана не может подавать прошение на вступление в клан.\r\n",
                      clan_rank_name(pc->clan_status, pc->clan, ch->true_sex));
        return false;
    }
    // Levels up to 4 are too low, so 5 is the first that may apply, but a multiclass character is
    // let in at any level. do_guild applies the same condition to its target.
    if (ch->level <= 4 && !is_multiclass(ch)) {
        write_to_char("Твой уровень слишком мал для вступления в клан.\r\n", ch);
        return false;
    }
    CLAN_DATA* clan = clan_by_name(word);
    if (!clan) {
        print_to_char(ch, "'%s': нет такого клана.\r\n", word);
        return false;
    }
    // Members below officer may apply to another clan while still in their own; only a petition to
    // the current one is refused.
    if (clan == pc->clan) {
        write_to_char("Ты и так уже в этом клане.\r\n", ch);
        return false;
    }
    if (exact_word_in_list(ch->name, clan->petition.c_str())) {
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD,
            "Ты уже есть в списке подавших прошение на вступление в данный клан!");
        return false;
    }
    // Works out the list's length after the addition, counting one separator unless the list is
    // empty: 20 characters and a name of 5 make 26, while an empty list makes just 5. A result
    // equal to the limit still fits.
    const size_t grown = clan->petition.length() + (clan->petition.length() ? 1 : 0) + strlen(ch->name);
    if (grown > CLAN_PETITION_LIMIT) {
        write_to_char("Слишком много игроков стремятся попасть в этот клан.\r\n", ch);
        return false;
    }
    word_list_update(clan->petition, ch->name, WORD_LIST_ADD, NAME_LIST_LIMIT);
    write_to_char("Ты подаёшь прошение клану на членство в нём.\r\n", ch);
    save_petitions();
    return false;
}

bool do_clanlist(CHAR_DATA* ch, char* argument)
{
    (void)argument;
    if (!ch)
        return false;
    write_to_char("   Name       Who-name    Altar   Recall  Entrance   Gold         QP   Members Leader(s)\r\n", ch);
    const bool russian = is_russian(ch);
    for (CLAN_DATA* clan = clan_first; clan; clan = clan->next) {
        // Each room in the row may be missing and then prints as 0. The entrance needs two steps,
        // since both the hall's home and its room can be null.
        const ROOM_INDEX_DATA* entrance = clan->hall_home ? clan->hall_home->room : nullptr;
        print_to_char(ch, " %-10s [%s{w] %7d %7d %7d %10" PRId64 " %10" PRId64 " %7d %s\r\n", clan->name,
                      clan_who_name(russian, clan), clan->altar_room ? clan->altar_room->vnum : 0,
                      clan->recall_room ? clan->recall_room->vnum : 0, entrance ? entrance->vnum : 0,
                      clan->bank_gold, clan->bank_qp, clan->member_count, clan->leaders.c_str());
    }
    return false;
}

// Puts a player into a clan, optionally at a given rank, or takes him out with \"none\", all
// without a petition. The rank stays 0 when no third word is given.
bool do_guild(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    char name[WORD_SIZE];
    char clan_word[WORD_SIZE];
    char rank_text[WORD_SIZE];
    char* rest = split_first_word(argument, name);
    rest = split_first_word(rest, clan_word);
    split_first_word(rest, rank_text);
    if (!name[0] || !clan_word[0]) {
        write_to_char("Синтаксис: guild <персонаж> <клан> [порядковый номер должности|none]\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_world(ch, name, 0, 'I');
    if (!victim || victim->is_npc() || !victim->pcdata) {
        write_to_char("Такой персонаж не найден.\r\n", ch);
        return false;
    }
    if (victim->level <= 4 && !is_multiclass(victim)) {
        act(ch, nullptr, victim, TO_CHAR, POS_DEAD, "$^$E слишком мал$A.");
        return false;
    }
    // The exclusion is handled before the clan lookup, so \"none\" is never searched for as a clan
    // name.
    if (keyword_matches(ch, clan_word, "none|нет")) {
        act(ch, nullptr, victim, TO_CHAR, POS_DEAD, "Ты исключаешь $C4 из клана.");
        write_to_char("Тебя исключили из клана!\r\n", victim);
        clan_remove_member(victim);
        clan_members_changed();
        return false;
    }
    CLAN_DATA* clan = clan_by_name(clan_word);
    if (!clan) {
        print_to_char(ch, "%s: нет такого клана.\r\n", clan_word);
        return false;
    }
    int rank = 0;
    if (rank_text[0]) {
        rank = clan_rank_by_text(rank_text, clan_of(ch));
        if (rank < 0) {
            print_to_char(ch, "%s: нет такой должности в твоём клане.\r\n", rank_text);
            clan_rank_table_show(ch, clan_of(ch));
            return false;
        }
    }
    // The old membership ends before the new one begins, and the rank is written after both, so
    // that the value chosen here is the one that remains. The roster record is looked up only now
    // because it is the new clan's record that must carry the rank.
    clan_remove_member(victim);
    clan_add_member(victim, clan);
    victim->pcdata->clan_status = rank;
    if (CLANPLR_DATA* record = clan_member_by_name(victim->name, clan))
        record->rank = rank;
    victim->pcdata->clan_petition = "";
    // Only the petition to this clan is withdrawn here, while petition_accept clears the player's
    // name from the lists of all clans.
    word_list_update(clan->petition, victim->name, WORD_LIST_REMOVE, NAME_LIST_LIMIT);
    clan_members_changed();
    print_to_char(ch, "{W%s {wтеперь %s {wклана %s.\r\n", victim->name, clan_rank_name(rank, clan, victim->true_sex),
                  clan_who_name(is_russian(ch), clan));
    print_to_char(victim, "Ты теперь %s {wклана %s.\r\n", clan_rank_name(rank, clan, victim->true_sex),
                  clan_who_name(is_russian(victim), clan));
    if (rank == CLAN_RANK_LEADER)
        word_list_update(clan->leaders, victim->name, WORD_LIST_ADD, NAME_LIST_LIMIT);
    // Runs at the end, once clan and rank are settled, so the note lists are rebuilt from the
    // player's new standing.
    rebuild_note_lists(victim);
    return false;
}
