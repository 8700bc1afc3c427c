// The score sheet in its English and Russian forms, and the list of what
// acts on a character.
#include "score.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "act_move.h"
#include "adventure.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "fight_blows.h"
#include "find.h"
#include "forms.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "learning.h"
#include "login.h"
#include "mem.h"
#include "nanny.h"
#include "penalty.h"
#include "spells.h"
#include "stats.h"
#include "tables.h"
#include "template.h"
#include "util.h"
#include "wear.h"

namespace {

// Copied from the sheet's drawing: every blank and underscore counts.
const TextTemplate english_form_sheet(
    "      $A/~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~/~~\\\n"
    "     $A|   $B$a__________$C$b_______________________________ $D$c_$F $d__ $A|{g____|$A\n"
    "     $A|                                                         |{g____|$A\n"
    "     $A|$E+---+---+---+---+---+---+---+---+---+---+---+---+---+---+-$A|\n"
    "     | $FLevel:$D $e__        $E| $FStr:$D $f($g)  $E| $FPrac  : $D    $h____   $A|\n"
    "     | $FRace :$D $i_______   $E| $FInt:$D $j($k)  $E| $FTrain :$D     $l____   $A|\n"
    "     | $FSex  :$D $m_____     $E| $FWis:$D $n($o)  $E| $FQP    :$D     $p____   $A|\n"
    "     | $FClass:$D $q_____     $E| $FDex:$D $r($s)  $E| $FQuests:$D $t________   $A|\n"
    "     | $FAlign:$D $u________  $E| $FCon:$D $v($w)  $E| $FWimpy :      $D $x_%   $A|\n"
    "     | $FEthos:$D $y_________ $E|              | {R$K_____{W$L_________   $A|\n"
    "     | $G$z______________________________                         $A|\n"
    "     | $a______________________________                         $A|\n"
    "     | $H$a_____________                                          $A|\n"
    "     | $FGold  :$I  $a_______$F    AC pierce:$D $b_____________ [$c___] $A|\n"
    "     | $FSilver:$J  $d_______$F    AC bash  :$D $e_____________ [$f___] $A|\n"
    "     | $FItems :$D $g__/$h_____$F  AC slash :$D $i_____________ [$j___] $A|\n"
    "     | $FWeight:$D $k____/$l____$F AC other :$D $m_____________ [$n___] $A|\n"
    "     | $FMovement:$D $o____________$F Magic :$D $p_ level, $q_ SVS      $A|\n"
    "     | $FHP  :$D $r___/$s___$F        Damage:$D $t_____________________ $A|\n"
    "     | $FMana:$D $u___/$v___$F       Hitroll:$D $w_____________________ $A|\n"
    "     | $FMove:$D $x___/$y___$F  Exp to level:$D $z____                  $A|\n"
    "  /~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~/   |\n"
    "  \\_________________________________________________________\\__/$D\n"
);
// Must keep the same line order and field letters as the English sheet, because show_score fills
// and prints both by the same letters and line numbers. The widths may differ, as they do for the
// quests in $t.
const TextTemplate russian_form_sheet(
    "      $A/~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~/~~\\\n"
    "     $A|   $B$a__________$C$b_________________________________ $D$c_$F $d__ $A|{g____|$A\n"
    "     $A|                                                            |{g____|$A\n"
    "     $A|$E+---+---+---+---+---+---+---+---+---+---+---+---+---+---+--+$A|\n"
    "     | $FУровень:$D $e__       $E|  $FСила:$D $f($g) $E| $FПрактики  : $D$h____   $A|\n"
    "     | $FРаса   :$D $i_______  $E|  $FИнтл:$D $j($k) $E| $FТренировки: $D$l____   $A|\n"
    "     | $FПол    :$D $m_____    $E|  $FМудр:$D $n($o) $E| $FКвест-очки: $D$p____   $A|\n"
    "     | $FКласс  :$D $q_____    $E|  $FЛовк:$D $r($s) $E| $FЗадания: $D $t______   $A|\n"
    "     | $FХаракт.:$D $u________ $E|  $FСлож:$D $v($w) $E| $FОсторожность: $D$x_%   $A|\n"
    "     | $FТемпер.:$D $y_________$E|               | {R$K_____{W$L_________   $A|\n"
    "     | $G$z______________________________                           $A|\n"
    "     | $a______________________________                           $A|\n"
    "     | $H$a_____________                                            $A|\n"
    "     | $FЗолото :$I  $a_______$F Защ. от укола:$D $b_____________ [$c___] $A|\n"
    "     | $FСеребро:$J  $d_______$F Защ. от удара:$D $e_____________ [$f___] $A|\n"
    "     | $FВещи :$D $g__/$h_____$F Защ. от руб. :$D $i_____________ [$j___] $A|\n"
    "     | $FВес  :$D $k___/$l____$F Защ. от проч.:$D $m_____________ [$n___] $A|\n"
    "     | $FДвижение:$D $o_______$F Защ. от магии:$D $p_ уровня, $q_ SVS     $A|\n"
    "     | $FЗдор:$D $r___/$s___$F            Урон:$D $t_____________________ $A|\n"
    "     | $FМана:$D $u___/$v___$F        Точность:$D $w_____________________ $A|\n"
    "     | $FШаги:$D $x___/$y___$F Опыта до уровня:$D $z____                  $A|\n"
    "  /~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~/   |\n"
    "  \\___________________________________________________________\\__/$D\n"
);

constexpr int SHEET_LINES = 23;

// SEX_PLURAL shares the male form, and any value that is not male, female or plural gets the
// neuter one.
const char* sex_ending(int sex, const char* male, const char* female, const char* neuter)
{
    return sex == SEX_FEMALE ? female : sex == SEX_MALE || sex == SEX_PLURAL ? male : neuter;
}

// Armour is a sum of protection, higher is better; the words are ours.
const char* armour_word(int armour)
{
    // Searched from the top for the first row whose bound is reached, so the bounds must go down.
    // An armour of 320 passes 750, 550 and 400 and stops at 300; zero and below match no row. Each
    // word holds its English and Russian form between {E and {P marks.
    static const struct {
        int from;
        const char* word;
    } words[] = {
        {750, "{Eimpenetrable{E{Pнепробиваемая{P"},
        {550, "{Emagnificent{E{Pвеликолепная{P"},
        {400, "{Esuperb{E{Pпревосходная{P"},
        {300, "{Eexcellent{E{Pотличная{P"},
        {200, "{Every good{E{Pочень хорошая{P"},
        {150, "{Egood{E{Pхорошая{P"},
        {100, "{Eaverage{E{Pсредняя{P"},
        {50, "{Emodest{E{Pскромная{P"},
        {25, "{Epoor{E{Pслабая{P"},
        {1, "{Every poor{E{Pочень слабая{P"},
    };
    for (const auto& row : words)
        if (armour >= row.from)
            return row.word;
    return "{Enone{E{Pнет{P";
}

// A weapon's (or the bare hands') estimate of one blow.
double blow_estimate(CHAR_DATA* ch, const OBJ_DATA* weapon)
{
    // The flag bonus is added after damage_modifier, so the modifier does not act on it. A null
    // weapon stands for bare hands.
    return damage_modifier(ch, weapon, weapon_average_damage(ch, weapon)) + weapon_flag_bonus(weapon, ch->level);
}

// Anything worn in the place that is not a weapon counts as nothing, so callers get a weapon or
// null.
const OBJ_DATA* worn_weapon(CHAR_DATA* ch, int wear_loc)
{
    const OBJ_DATA* obj = worn_object(ch, wear_loc);
    return is_weapon_object(obj) ? obj : nullptr;
}

// Builds the text of the damage field: one number, or two marked R1 and R2 when the second hand
// adds something. Each number is padded to seven places, so 12.34 is printed as 12.3 and three
// blanks, which keeps the R2 part in its column.
String damage_estimate(CHAR_DATA* ch)
{
    const OBJ_DATA* wielded = worn_weapon(ch, WEAR_WIELD);
    const double first = blow_estimate(ch, wielded);
    // A bow is shown alone, without a look at the second place.
    if (wielded && weapon_class_of(wielded) == WEAPON_CLASS_BOW)
        return String::format("%-7.1f                  ", first);
    const OBJ_DATA* second_weapon = worn_weapon(ch, WEAR_SECONDARY);
    // With only a second weapon the first hand reads "нет" instead of a bare-handed estimate.
    if (!wielded && second_weapon)
        return String::format("{R1: {Wнет       {R2: {W%-7.1f", blow_estimate(ch, second_weapon));
    // Without a second weapon the shield strike takes its place. When that is zero as well, the
    // single number at the end is used.
    const double second = second_weapon ? blow_estimate(ch, second_weapon) : shield_strike_damage(ch);
    if (second > 0)
        return String::format("{R1: {W%-7.1f   {R2: {W%-7.1f", first, second);
    return String::format("%-7.1f                   ", first);
}

String hitroll_text(CHAR_DATA* ch, bool russian_form)
{
    const OBJ_DATA* tail = worn_weapon(ch, WEAR_TAIL);
    // The tail blow is added only when a weapon is worn there and the character's own race has a
    // tail; otherwise the field is the plain number.
    if (!tail || !ch->race || !(ch->race->flags & RACE_TAIL))
        return String::format("%d", ch->hitroll);
    return String::format("%-5i {R%s {W%-7.1f", ch->hitroll, russian_form ? "  Урон Х:" : "Damage T:",
                          blow_estimate(ch, tail));
}

// Races no player may take have no who-names: their own names stand in.
String race_column(CHAR_DATA* ch, bool russian)
{
    // For a player in another form the race of that form is shown, if it has one. Mobiles are
    // always shown with their own.
    const RACE_DATA* race = ch->is_pc() && ch->form && ch->form->race ? ch->form->race : ch->race;
    if (!race)
        return String();
    if (race->pc_race) {
        const char* who = russian ? race->pc_race->rus_who_name : race->pc_race->who_name;
        return who ? who : "";
    }
    if (russian && race->rus_name && race->rus_name[0]) {
        char name[GRAM_TEXT_SIZE];
        return gram_string(name, race->rus_name, '1');
    }
    return race->name;
}

// The first match wins, so the order is the rule: a flying rider is "полёт", and someone with a
// boat is "на лодке" even when mounted.
const char* way_of_moving(CHAR_DATA* ch)
{
    if (ch->affected_by & AFF_FLYING)
        return "полёт";
    if (carried_boat(ch))
        return "на лодке";
    if (ch->mount)
        return "верхом";
    if (ch->in_room && (ch->in_room->sector == SECT_WATER_NOSWIM || ch->in_room->sector == SECT_UNDERWATER))
        return "вплавь";
    return "пешком";
}

// Reads the penalties of ch and prints to viewer, who may be someone else. Mobiles and players
// without penalties add nothing, not even the blank line.
void show_penalties(CHAR_DATA* viewer, CHAR_DATA* ch)
{
    if (ch->is_npc() || !ch->pcdata || !ch->pcdata->penalties)
        return;
    write_to_char("\r\n", viewer);
    for (const PENALTY_DATA* p = ch->pcdata->penalties; p; p = p->next) {
        char kind[64];
        // A kind outside the table gives an empty name instead of an index past its end.
        const char* name = p->kind >= 0 && p->kind < PENALTY_COUNT ? penalty_table[p->kind].name : "";
        copy_upper_first(kind, name);
        // The time text lives in one shared buffer: each is printed before
        // the next is made.
        const char* start = time_to_text(time_t(p->start));
        print_to_char(viewer, "{Y%s{x поставлен {D%s{w, %s ", kind, p->imposer ? p->imposer : "",
                      start ? start : "");
        // A penalty without an end reads "до удаления", and an absent or empty reason is shown as
        // "нет".
        const char* end = p->end == PENALTY_NO_END ? "удаления" : time_to_text(time_t(p->end));
        print_to_char(viewer, "до %s (%s)\r\n", end ? end : "", p->reason && p->reason[0] ? p->reason : "нет");
    }
}

// The ethos in its 11-letter field: a longer word is shortened with a dot
// rather than cut off mid-word ("Законопосл.").
std::string ethos_in_field(const char* word)
{
    constexpr size_t FIELD = 11;
    std::string text = word;
    // A word of exactly 11 passes unchanged; one of 12 or more keeps its first 10 and gets the
    // dot, so the result never exceeds the field. The length is counted in bytes.
    if (text.size() > FIELD)
        text = text.substr(0, FIELD - 1) + ".";
    return text;
}

} // namespace

// The tests use >= on the good side and > on the evil side, which makes the bands mirror each
// other: 100 is kind and -100 is mean, 350 is good and -350 is evil, 900 is angelic and -900 is
// satanic. Neutral runs from -99 to 99.
const char* score_alignment_word(int alignment)
{
    if (alignment >= 900)
        return "{Eangelic{E{Pангел  {P";
    if (alignment >= 700)
        return "{Esaintly{E{Pсвятой {P";
    if (alignment >= 350)
        return "{Egood   {E{Pхороший{P";
    if (alignment >= 100)
        return "{Ekind  {E{Pдобрый{P";
    if (alignment > -100)
        return "{Eneutral{E{Pнейтрал{P";
    if (alignment > -350)
        return "{Emean  {E{Pподлый{P";
    if (alignment > -700)
        return "{Eevil{E{Pзлой{P";
    if (alignment > -900)
        return "{Edemonic{E{Pдемон  {P";
    return "{Esatanic{E{Pсатана {P";
}

// The participles take their ending from the character's sex. A mount changes only the fighting
// and the default sentence; the default also covers any position not named here.
String score_position_sentence(CHAR_DATA* ch)
{
    switch (ch->position) {
    case POS_DEAD:
        return String::format("Ты УМЕР%s!!", sex_ending(ch->sex, "", "ЛА", "ЛО"));
    case POS_MORTAL:
        return String::format("Ты смертельно ранен%s.", sex_ending(ch->sex, "", "а", "о"));
    case POS_INCAP:
        return "Ты умираешь.";
    case POS_STUNNED:
        return String::format("Ты оглуш%s.", sex_ending(ch->sex, "ён", "ена", "ено"));
    case POS_SLEEPING:
        return "Ты спишь.";
    case POS_RESTING:
        return "Ты отдыхаешь.";
    case POS_SITTING:
        return "Ты сидишь.";
    case POS_FIGHTING:
        return ch->mount ? "Ты сражаешься верхом." : "Ты сражаешься.";
    default:
        return ch->mount ? "Ты едешь верхом." : "Ты стоишь.";
    }
}

// Fills a copy of the chosen sheet from ch and prints it to viewer line by line. Field letters are
// reused, $a alone for the name, the conditions and the gold, so each value must be set before its
// line is printed and after the last line that used the letter for something else.
void show_score(CHAR_DATA* viewer, CHAR_DATA* ch)
{
    // Two separate choices: the option picks the sheet with its labels, while the viewer's
    // language picks the name and the form's name. One can be Russian while the other is English.
    // A mobile as viewer gets the Russian sheet.
    const bool russian_form =
        viewer->is_npc() || (viewer->pcdata && (viewer->pcdata->config & CONFIG_SCORELANG));
    const bool russian = is_russian(viewer);
    TextTemplate sheet(russian_form ? russian_form_sheet : english_form_sheet);
    sheet.set_target(viewer);
    static const char* const colours[][2] = {{"A", "{G"}, {"B", "{W"}, {"C", "{w"}, {"D", "{W"}, {"E", "{C"},
                                             {"F", "{R"}, {"G", "{Y"}, {"H", "{Y"}, {"I", "{Y"}, {"J", "{D"}};
    // The colour letters are filled before the first line, which already uses $A. K and L are
    // capitals too, but they are text fields and are set further down.
    for (const auto& colour : colours)
        sheet.set_text(colour[0][0], colour[1], true);

    sheet.print_line(0);
    if (ch->is_pc()) {
        char name[GRAM_TEXT_SIZE];
        ch->name_in_language(name, russian, '1');
        sheet.set('a', name, TEMPLATE_LEFT);
        sheet.set('b', ch->pcdata && ch->pcdata->title ? ch->pcdata->title : "", TEMPLATE_LEFT);
        const int age = ch->age_years();
        sheet.set('c', age);
        // The three forms are padded to the same four characters.
        sheet.set('d', plural_form(age, "год ", "года", "лет "), TEMPLATE_LEFT);
        sheet.print_line(1);
    } else {
        // A mobile has no name line; the blank line keeps the frame whole.
        sheet.print_line(2);
    }

    sheet.set('e', ch->level);
    sheet.set('f', ch->perm_stat[STAT_STR]);
    // The attributes come in pairs: the permanent value first, then the current one in brackets.
    sheet.set('g', current_stat(ch, STAT_STR));
    sheet.set('h', ch->practice);
    sheet.set('i', race_column(ch, russian_form), TEMPLATE_LEFT);
    sheet.set('j', ch->perm_stat[STAT_INT]);
    sheet.set('k', current_stat(ch, STAT_INT));
    sheet.set('l', ch->train);
    sheet.set('m', ch->sex == SEX_MALE ? "мужcкой" : ch->sex == SEX_FEMALE ? "женский" : "средний", TEMPLATE_LEFT);
    sheet.set('n', ch->perm_stat[STAT_WIS]);
    sheet.set('o', current_stat(ch, STAT_WIS));
    sheet.set('p', ch->pcdata ? ch->pcdata->quest_points : 0);
    char class_column[8];
    who_class_column(ch, class_column);
    sheet.set('q', class_column, TEMPLATE_LEFT);
    sheet.set('r', ch->perm_stat[STAT_DEX]);
    sheet.set('s', current_stat(ch, STAT_DEX));
    const bool has_quests = ch->is_pc() && ch->pcdata;
    // Three completed quests and one active give "+3 -1". Mobiles show "+0 -0".
    sheet.set('t', String::format("+%d -%d", has_quests ? quest_count_completed(ch->pcdata->quests) : 0,
                                  has_quests ? quest_count_active(ch->pcdata->quests) : 0));
    sheet.set('u', score_alignment_word(ch->alignment), TEMPLATE_LEFT);
    sheet.set('v', ch->perm_stat[STAT_CON]);
    sheet.set('w', current_stat(ch, STAT_CON));
    sheet.set('x', ch->wimpy);
    // The shortened ethos is a temporary that lives until the end of this call, so its c_str must
    // not be moved out into a variable of its own.
    sheet.set('y',
              ch->is_npc() || !ch->pcdata ? "absent" : ethos_in_field(ethos_word(ch->pcdata->ethos, russian_form)).c_str(),
              TEMPLATE_LEFT);
    const bool shifted = ch->is_pc() && ch->form;
    sheet.set('K', shifted ? (russian_form ? "Форма: " : "Form  :") : "", TEMPLATE_LEFT);
    sheet.set('L', shifted ? form_name(ch, russian) : "", TEMPLATE_LEFT);
    for (int line = 3; line <= 9; ++line)
        sheet.print_line(line);
    sheet.print_line(3);

    sheet.set('z', score_position_sentence(ch), TEMPLATE_LEFT);
    sheet.print_line(10);
    const char* ending = sex_ending(ch->sex, "", "а", "о");
    // The strong state wins when both hold and is written in red, the light one in yellow. Neither
    // prints no line at all.
    if (ch->has_adrenaline() || ch->has_light_adrenaline()) {
        const bool strong = ch->has_adrenaline();
        sheet.set('a',
                  String::format(strong ? "{RТы взволнован%s битвой!" : "{YТы взволнован%s битвой!", ending),
                  TEMPLATE_LEFT);
        sheet.print_line(11);
    }
    if (ch->is_drunk()) {
        sheet.set('a', String::format("Ты пьян%s.", ending), TEMPLATE_LEFT);
        sheet.print_line(12);
    }
    if (ch->is_thirsty()) {
        sheet.set('a', "Ты хочешь пить.", TEMPLATE_LEFT);
        sheet.print_line(12);
    }
    if (ch->is_hungry()) {
        sheet.set('a', String::format("Ты %s.", sex_ending(ch->sex, "голоден", "голодна", "голодно")),
                  TEMPLATE_LEFT);
        sheet.print_line(12);
    }
    sheet.print_line(3);

    // From here the letters get their second meaning for the lower half. The lines above are
    // already printed, so overwriting $e to $z does not touch them.
    sheet.set('a', ch->gold);
    sheet.set('b', armour_word(ch->armor[0]), TEMPLATE_LEFT);
    sheet.set('c', ch->armor[0]);
    sheet.set('d', ch->silver);
    sheet.set('e', armour_word(ch->armor[1]), TEMPLATE_LEFT);
    sheet.set('f', ch->armor[1]);
    sheet.set('g', ch->carry_number);
    sheet.set('h', carry_count_limit(ch), TEMPLATE_LEFT);
    sheet.set('i', armour_word(ch->armor[2]), TEMPLATE_LEFT);
    sheet.set('j', ch->armor[2]);
    // Coins weigh as the load rule counts them: a gold piece a fifth, a
    // silver one a twentieth.
    const int load = ch->gold / 5 + ch->carry_weight + ch->silver / 20;
    // Weights are kept in tenths, so a load of 272 is shown as 27.2; the limit is treated the same
    // way.
    sheet.set('k', String::format("%.1f", load / 10.0));
    sheet.set('l', String::format("%.1f", carry_weight_limit(ch) / 10.0), TEMPLATE_LEFT);
    sheet.set('m', armour_word(ch->armor[3]), TEMPLATE_LEFT);
    sheet.set('n', ch->armor[3]);
    sheet.set('o', way_of_moving(ch), TEMPLATE_LEFT);
    // Turns the defence into levels: 60 counts as level 0 and every 4 points above it as one more,
    // so 100 is shown as 10.
    sheet.set('p', (magic_defence(ch) - 60) / 4);
    sheet.set('q', ch->saving_throw);
    sheet.set('r', ch->hit);
    sheet.set('s', ch->max_hit, TEMPLATE_LEFT);
    sheet.set('t', damage_estimate(ch), TEMPLATE_LEFT);
    sheet.set('u', ch->mana);
    sheet.set('v', ch->max_mana, TEMPLATE_LEFT);
    sheet.set('w', hitroll_text(ch, russian_form), TEMPLATE_LEFT);
    sheet.set('x', ch->move);
    sheet.set('y', ch->max_move, TEMPLATE_LEFT);
    sheet.set('z', long(exp_to_next_level(ch)), TEMPLATE_LEFT);
    for (int line = 13; line < SHEET_LINES; ++line)
        sheet.print_line(line);

    // Only for one's own sheet; looking at someone else does not add a list of affects.
    if (viewer == ch && ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_AUTOAFFECT)) {
        // A writable array, since do_affects takes a char* that a string literal cannot be passed
        // as. Being empty, it selects the plain list.
        char no_argument[] = "";
        do_affects(ch, no_argument);
    }
    show_penalties(viewer, ch);
    // Ends the colour that the sheet's last $D leaves switched on.
    write_to_char("{x", viewer);
}

bool do_score(CHAR_DATA* ch, char* argument)
{
    CHAR_DATA* target = ch;
    char word[256];
    split_first_word(argument, word);
    // A name counts only above LEVEL_HERO. Everyone else gets his own sheet whatever he types,
    // without a message.
    if (word[0] && trust_level(ch) > LEVEL_HERO) {
        target = find_char_in_world(ch, word, 0, '1');
        if (!target)
            return false;
    }
    show_score(ch, target);
    return false;
}

// Called as a command and also by show_score with an empty argument. The word for a table selects
// that view; any other word prints the usage and lists nothing.
bool do_affects(CHAR_DATA* ch, char* argument)
{
    char word[256];
    split_first_word(argument, word);
    if (word[0]) {
        if (keyword_matches(ch, word, "table|таблицей|таблица"))
            ch->affected.show(ch, AFFECT_SHOW_TABLE);
        else
            print_to_char(ch, "\r\nФормат: %s\r\n",
                          is_russian(ch) ? "воздействия, воздействия таблицей" : "affects, affects table");
        return false;
    }
    // A first call only asks for the text, to learn whether there is any. The heading can then be
    // printed before the real list, and never above an empty one.
    if (!ch->affected.show(ch, AFFECT_SHOW_RETURN).length()) {
        write_to_char("Ты не находишься под влиянием каких-либо временных воздействий и заклинаний.\r\n", ch);
        return false;
    }
    write_to_char("Ты под влиянием следующих воздействий:\r\n", ch);
    ch->affected.show(ch, 0);
    return false;
}
