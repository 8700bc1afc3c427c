/*
 * Answers four commands and holds the option table of the information channel. The commands that
 * take words split them off the argument, check their conditions one by one, write a message and
 * return false whatever came of it. Comparing finds two objects and hands them to one function
 * that both judges and prints; considering turns an experience value into a text through ascending
 * bands. The channel settings live on the character: one inverted comm bit for the whole channel
 * and one act bit for each table row.
 */
#include "info_compare.h"

#include <cstring>

#include "act.h"
#include "arguments.h"
#include "channels.h"
#include "character.h"
#include "comm.h"
#include "fight_death.h"
#include "fight_rules.h"
#include "find.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "necros.h"
#include "visibility.h"

// Several descriptions hold Latin letters among the Cyrillic ones: players
// know them so.
const INFO_OPTION info_options[INFO_OPTION_COUNT] = {
    {"clan", "клан", 0x200, "Cообщения о пpиходе/уходе членов твоего клана"},
    {"pk", "пк", 0x400, "То же для клановых игроков из твоего PK range"},
    {"group", "группа", 0x1000, "То же для неклановых игроков из твоего PK range"},
    {"wanted", "розыск", 0x800, "То же для запомненных игроков"},
    {"players", "игроки", 0x2, "То же для всех остальных игpоков"},
    {"levels", "уровни", 0x4, "Cообщения о повышении уpовней"},
    {"quests", "квесты", 0x8, "Сообщения о квестах"},
    {"tours", "турниры", 0x10, "Cообщения о туpниpах"},
    {"other", "прочие", 0x20, "Пpочие сообщения"},
    {"auction", "аукцион", 0x40, "Сообщения аукциона"},
    {"notes", "ноты", 0x80, "Появление новых нот"},
    {"ideas", "идеи", 0x2000, "Появление новых идей"},
    {"poems", "стихи", 0x4000, "Появление новых стихов"},
    {"bugs", "ошибки", 0x8000, "Появление новых рапортов об ошибках"},
    {"conversation", "беседа", 0x100, "Появление новых тем для разговора"},
    {"duel", "дуэли", 0x10000, "Результаты дуэлей"},
};

namespace {

// Wraps the row's two names in the pair that bilingual_name expects. find_option builds the same
// pair, so the names shown and the names understood come from one row.
const char* option_name(const INFO_OPTION& option, CHAR_DATA* ch)
{
    const NAME_PAIR pair{option.english, option.russian};
    return bilingual_name(&pair, ch);
}

// Rows are tried in table order and the first match wins, so the order settles a word that fits
// two rows. The result points into the static table; null means that no row fits.
const INFO_OPTION* find_option(CHAR_DATA* ch, const char* word)
{
    for (const INFO_OPTION& option : info_options) {
        const NAME_PAIR pair{option.english, option.russian};
        if (pair_name_matches(&pair, ch, word))
            return &option;
    }
    return nullptr;
}

// Prints the verdict itself and returns false on every path, so the result tells the caller
// nothing about who won. Identity is tested first and type second, which lets the switch on the
// first object's type stand for both.
bool compare_values(CHAR_DATA* ch, OBJ_DATA* first, OBJ_DATA* second)
{
    if (first == second) {
        act(ch, first, second, TO_CHAR, POS_DEAD, "Ты сравниваешь $o4 и $o4. Ба! Да они похожи!");
        return false;
    }
    if (first->item_type != second->item_type) {
        act(ch, first, second, TO_CHAR, POS_DEAD, "Ты не можешь сравнить $o4 и $O4 - это разный тип вещей.");
        return false;
    }
    long a = 0, b = 0;
    switch (first->item_type) {
    case ITEM_WEAPON:
    case ITEM_TAIL_WEAPON:
        // Only value[1] counts for weapons; every other difference between the two is ignored.
        a = first->value[1];
        b = second->value[1];
        break;
    case ITEM_ARMOR:
        // Armour is judged by the sum of three values: 5, 6 and 7 give 18 and beat 8, 4 and 5 with
        // 17. The cast on the first term makes the whole sum a long.
        a = long(first->value[0]) + first->value[1] + first->value[2];
        b = long(second->value[0]) + second->value[1] + second->value[2];
        break;
    default:
        act(ch, first, second, TO_CHAR, POS_DEAD, "Ты не можешь сравнить $o4 и $O4.");
        return false;
    }
    const char* text = a == b  ? "$o1 и $O1 выглядят похожими по своим характеристикам."
                       : a > b ? "$o1 вроде бы лучше $O2."
                               : "$o1 вроде бы хуже $O2.";
    act(ch, first, second, TO_CHAR, POS_DEAD, "%s", text);
    return false;
}

// A worn object of the same kind that goes where the first one goes.
OBJ_DATA* worn_counterpart(CHAR_DATA* ch, OBJ_DATA* obj)
{
    // The take bit is no wear place. Left in, it would let two takeable things of one type match
    // although they are worn on different parts of the body.
    const int64_t places = obj->wear_flags & ~ITEM_TAKE;
    for (OBJ_DATA* worn = ch->carrying; worn; worn = worn->next_content) {
        if (worn->wear_loc == WEAR_NONE || !can_see_obj(ch, worn) || worn->item_type != obj->item_type)
            continue;
        // One shared place is enough, and the first fit in carrying order is returned.
        if (worn->wear_flags & places)
            return worn;
    }
    return nullptr;
}

// A band covers the values above the previous row's up_to and up to its own, inclusive. The rows
// must therefore stay in ascending order.
struct ConsiderBand {
    int up_to;
    const char* text;
};
const ConsiderBand consider_bands[] = {
    {0, "$N обреч$Gено|ён|ена|ены|."},
    {25, "У $Cr нет шансов."},
    {70, "Вряд ли $N выжив$Gет|ет|ет|ут| в схватке с тобой."},
    {100, "$N будет яростно сражаться за свою жизнь."},
    {180, "$N - достойн$Gый|ый|ая|ые| противни$Gк|к|ца|ки|."},
    {250, "$N - опасн$Gый|ый|ая|ые| противни$Gк|к|ца|ки|."},
    {320, "$N - грозн$Gый|ый|ая|ые| противни$Gк|к|ца|ки|."},
    {500, "Скорее всего, ты умрёшь."},
    {750, "$N каж$Gется|ется|ется|утся| тебе непобедим$Gым|ым|ой|ыми|."},
    {1000, "Тебе жить надоело?!"},
};

} // namespace

const char* consider_text(int experience)
{
    // The first band that holds the value wins: 25 still gives the second row, 26 the third. Zero
    // and negative values fall into the first row, and 1001 passes them all and gets the text
    // after the loop.
    for (const ConsiderBand& band : consider_bands)
        if (experience <= band.up_to)
            return band.text;
    return "Ты обреч$Gено|ён|ена||.";
}

// With two words both objects are looked up among what ch carries. With one word the second object
// is something worn that worn_counterpart picks, so the two failures have different messages.
bool do_compare(CHAR_DATA* ch, char* argument)
{
    char first_word[256];
    char second_word[256];
    char* rest = split_first_word(argument, first_word);
    split_first_word(rest, second_word);
    if (!first_word[0]) {
        write_to_char("Сравнить что с чем?\r\n", ch);
        return false;
    }
    OBJ_DATA* first = find_obj_carried(ch, first_word, ch, '4');
    if (!first) {
        write_to_char("У тебя нет этого.\r\n", ch);
        return false;
    }
    OBJ_DATA* second = nullptr;
    if (second_word[0]) {
        second = find_obj_carried(ch, second_word, ch, '4');
        if (!second) {
            write_to_char("У тебя нет этого.\r\n", ch);
            return false;
        }
    } else {
        second = worn_counterpart(ch, first);
        if (!second) {
            write_to_char("На тебе нет ничего, с чем можно было бы сравнить.\r\n", ch);
            return false;
        }
    }
    return compare_values(ch, first, second);
}

// The checks run from the plainest refusal to the costliest: no word, no such person, oneself, a
// forbidden attack, a player. Only a mobile reaches base_experience.
bool do_consider(CHAR_DATA* ch, char* argument)
{
    char word[256];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Обдумать убийство кого?\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_room(ch, word, FIND_TELL, '2');
    if (!victim)
        return false;
    if (victim == ch) {
        write_to_char("Может, не надо?\r\n", ch);
        return false;
    }
    // Returns without writing anything here, unlike the refusals around it.
    if (attack_forbidden(ch, victim, 0))
        return false;
    if (victim->is_pc()) {
        write_to_char("Непонятно...\r\n", ch);
        return false;
    }
    act(ch, nullptr, victim, TO_CHAR, POS_DEAD, "%s", consider_text(base_experience(ch, victim)));
    // The roles are swapped: the victim is the actor of this message, so TO_CHAR reaches the
    // victim and $N names the one who considers. The next call keeps the same roles, with $c4
    // naming the victim to the others.
    act(victim, nullptr, ch, TO_CHAR, POS_RESTING, "$N оценивающе рассматривает тебя.");
    act(victim, nullptr, ch, TO_OTHERS | TO_VIS_C2, POS_RESTING, "$N оценивающе рассматривает $c4.");
    return false;
}

bool do_report(CHAR_DATA* ch, char*)
{
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING,
        "$c-Ti произноси$yшь|т| 'У меня %d/%d здоровья (hp) %d/%d маны (mana) %d/%d движения (mv) %d опыта (xp).'",
        ch->hit, ch->max_hit, ch->mana, ch->max_mana, ch->move, ch->max_move, ch->is_npc() ? 0 : int(ch->exp));
    // A servant's report also shows its status to its master; without a master this step is
    // skipped.
    if (ch->undead && ch->master)
        undead_show_status(ch->master, ch);
    return false;
}

bool do_information(CHAR_DATA* ch, char* argument)
{
    // The options are a player's flags; a mobile's act bits mean other things.
    if (ch->is_npc())
        return false;
    char word[256];
    char second[256];
    char* rest = split_first_word(argument, word);
    split_first_word(rest, second);

    if (!word[0]) {
        // The bit means that the channel is off, so a set bit ends the listing early and the word
        // "on" below clears it rather than setting it.
        if (ch->comm & COMM_NOINFONET) {
            write_to_char("Инфоpмационный канал сейчас выключен.\r\n", ch);
            return false;
        }
        String text = "Инфоpмационный канал сейчас включён.\r\n";
        for (const INFO_OPTION& option : info_options)
            text.appendf("{C%-12s %s  (%s){w\r\n", option_name(option, ch),
                         (ch->act & option.bits) ? "{Gвключено {w" : "{Rвыключено{w", option.description);
        write_to_char(text.c_str(), ch);
        return false;
    }
    // The words for the whole channel are tried before the option names, so they win over an
    // option that would match the same word.
    if (keyword_matches(ch, word, "on|включить")) {
        ch->comm &= ~COMM_NOINFONET;
        write_to_char("Инфоpмационный канал включён.\r\n", ch);
        return false;
    }
    if (keyword_matches(ch, word, "off|выключить")) {
        ch->comm |= COMM_NOINFONET;
        write_to_char("Инфоpмационный канал выключен.\r\n", ch);
        return false;
    }

    const INFO_OPTION* option = find_option(ch, word);
    if (!option) {
        String text;
        text.appendf("Доступные опции: {W%s ", is_russian(ch) ? "вкл выкл" : "on off");
        for (const INFO_OPTION& row : info_options)
            text.appendf("%s ", option_name(row, ch));
        text += "{w\r\n";
        write_to_char(text.c_str(), ch);
        return false;
    }
    const char* name = option_name(*option, ch);
    if (!second[0]) {
        // Without a second word the option flips: "auction" sets 0x40 when it was clear and clears
        // it when it was set. This needs a single bit in each row, since several bits could flip
        // in different directions.
        ch->act ^= option->bits;
    } else if (keyword_matches(ch, second, "off|выключить")) {
        ch->act &= ~option->bits;
    } else if (keyword_matches(ch, second, "on|включить")) {
        ch->act |= option->bits;
    } else {
        if (is_russian(ch))
            print_to_char(ch, "Введите: 'инфо %s вкл', 'инфо %s выкл' или просто 'инфо %s'.\r\n", name, name, name);
        else
            print_to_char(ch, "Введите: 'info %s on', 'info %s off' или просто 'info %s'.\r\n", name, name, name);
        return false;
    }
    // The state is read back from the flags after the change, so the message is right for the flip
    // as well as for on and off.
    print_to_char(ch, "Опция '%s' %s.\r\n", name, (ch->act & option->bits) ? "включена" : "выключена");
    return false;
}
