// The additional sheet, the resistances by damage kind and the worth line.
#include "handlers.h"

#include "character.h"
#include "comm.h"
#include "find.h"
#include "grammar.h"
#include "knight.h"
#include "learning.h"
#include "mem.h"
#include "names.h"
#include "resist.h"
#include "skills.h"
#include "spells.h"
#include "stats.h"
#include "strutil.h"
#include "template.h"
#include "util.h"

namespace {

// Rows are printed by index, so adding or removing one here shifts the numbers used in do_oscore.
// Rows 0 to 2 are the top of the frame, 3 to 7 hold $a to $e, 8 to 11 hold $f to $i, 12 to 19 hold
// $l to $t, and 20 and 21 close the frame.
const TextTemplate oscore_form(
    "      {G/~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~/~~\\\n"
    "     {G|   {WДополнительные сведения{G                                       |{g____|\n"
    "     {G|{C+---+---+---+---+---+---+---+---+---+---+---+---+---+---+---+---+{G|\n"
    "     {G| {RВремя игры, часов: {W$a___                                        {G|\n"
    "     {G| {RПредыдущий вход  : {W$b______________________________________     {G|\n"
    "     {G| {RНынешний вход    : {W$c______________________________________     {G|\n"
    "     {G| {RПредыдущий адрес : {W$d______________________________________     {G|\n"
    "     {G| {RНынешний адрес   : {W$e______________________________________     {G|\n"
    "     {G| {RРеальный уровень : {W$f_                                          {G|\n"
    "     {G| {RОчков опыта (exp): {W$g____                                       {G|\n"
    "     {G| {RДата рождения    : {W$h______________________________________     {G|\n"
    "     {G| {RРепутация (align): {W$i___                                        {G|\n"
    "     {G| {RЧтение заклинаний: {W$l______________________________________     {G|\n"
    "     {G| {RТип атаки        : {W$m______________________________________     {G|\n"
    "     {G| {RОтражение        : {W$n______________________________________     {G|\n"
    "     {G| {RХвост            : {W$o______________________________________     {G|\n"
    "     {G| {RСвященный Огонь  : {W$q_                                          {G|\n"
    "     {G| {RWizinvis level   : {W$r_                                          {G|\n"
    "     {G| {RIncognito level  : {W$s_                                          {G|\n"
    "     {G| {RБонус лечения    : {W$t____                                       {G|\n"
    "  {G/~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~/   |\n"
    "  {G\\________________________________________________________________\\__/{w\n");

// Row 0 is the heading and is printed once; row 1 is printed again for each damage kind with its
// fields refilled.
const TextTemplate resistance_form(
    "    Тип урона     Сопротивление (%)   Урон заклинаниями\n"
    "{E$A______________{E{P$B______________{P      $C$D__{x                  $E__\n");

// The kinds in the order the sheet lists them; magic comes apart.
constexpr int resistance_order[] = {1, 2, 3, 10, 9, 4, 5, 14, 7, 21, 20, 6, 8, 13, 17, 12, 18, 11, 15, 19};

// Must stay equal to the 44 in the %-44s of wrapped_block, or the right border of the frame moves.
constexpr unsigned OSCORE_WRAP = 44;

// A list of names under a label, as many lines as it needs: each line is cut
// at the last blank that keeps it within the column, the label shown once.
void wrapped_block(TextTemplate& sheet, const char* label, const char* names)
{
    // A null or empty list leaves rest empty, so the loop does not run and even the label is left
    // out.
    String rest(names ? names : "");
    trim_string(rest);
    bool first = true;
    // Each pass takes at least one character off rest, either the piece itself or the blank that
    // ended it, so the loop ends for any text.
    while (rest.length()) {
        unsigned cut = rest.length();
        unsigned skip = 0;
        if (cut > OSCORE_WRAP) {
            cut = OSCORE_WRAP;
            // The search starts at index 44, one past the column, so that a blank right after 44
            // characters still gives a full line. With blanks at 30 and 44 the cut is 44; with
            // blanks at 30 and 50 it is 30. When no blank is found the word is split at 44 and
            // skip stays 0, so no letter is lost.
            for (unsigned i = OSCORE_WRAP + 1; i-- > 0;) {
                if (rest[i] == ' ') {
                    cut = i;
                    skip = 1;
                    break;
                }
            }
        }
        String piece(rest.c_str(), cut);
        trim_string_end(piece);
        // The rows are appended as ready text, outside the numbered rows of the template, because
        // their number depends on the list. Later rows pad an empty label to keep the column.
        sheet.append(String::format("     {G| {R%-17s: {W%-44s {G|\r\n", first ? label : "", piece.c_str()));
        first = false;
        // The tail is copied into a string of its own first, since the pointer leads into the
        // buffer of rest, which the assignment below replaces.
        String left(rest.c_str() + cut + skip);
        trim_string(left);
        rest = left;
    }
}

const char* time_or_blank(int64_t when)
{
    // A time of zero or less counts as not recorded and gives an empty field, as does a null text.
    const char* text = when > 0 ? time_to_text(time_t(when)) : nullptr;
    return text ? text : "";
}

const char* resistance_colour(int percent)
{
    // The tests run from the top down and each relies on the ones before it having failed, so
    // their order matters. 60 gives {G, anything from -24 to 24 gives {w, -25 gives {D, -50 gives
    // {r, and -75 or lower gives {R.
    if (percent >= 75)
        return "{C";
    if (percent >= 50)
        return "{G";
    if (percent >= 25)
        return "{W";
    if (percent >= -24)
        return "{w";
    if (percent >= -49)
        return "{D";
    if (percent >= -74)
        return "{r";
    return "{R";
}

} // namespace

// Fills a field, then prints the row that shows it, going down the form; a value set after its row
// is printed would not appear in it. Rows that do not apply to the character are simply not
// printed, while the frame rows at both ends always are.
bool do_oscore(CHAR_DATA* ch, char*)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return false;
    PC_DATA* pc = ch->pcdata;
    TextTemplate sheet(oscore_form);
    sheet.set_target(ch);

    sheet.set_int('a', ch->played_hours(), TEMPLATE_LEFT);
    sheet.set_string('b', time_or_blank(pc->login.last_time), TEMPLATE_LEFT);
    sheet.set_string('c', time_or_blank(pc->login.this_time), TEMPLATE_LEFT);
    sheet.set_aligned_text('d', pc->login.last_dns, TEMPLATE_LEFT);
    sheet.set_aligned_text('e', pc->login.this_dns, TEMPLATE_LEFT);
    for (int line = 0; line <= 7; line++)
        sheet.print_line(line, true);
    // Row 8 is for trust above 101 only; for others the sheet goes from row 7 straight to row 9.
    if (trust_level(ch) > 101) {
        sheet.set_int('f', ch->level, TEMPLATE_LEFT);
        sheet.print_line(8, true);
    }
    sheet.set_long('g', long(ch->exp), TEMPLATE_LEFT);
    // Player ids are handed out from the clock when the character is made.
    sheet.set_string('h', time_or_blank(int64_t(ch->id)), TEMPLATE_LEFT);
    sheet.set_int('i', ch->alignment, TEMPLATE_LEFT);
    for (int line = 9; line <= 11; line++)
        sheet.print_line(line, true);

    // These two blocks stand between rows 11 and 12 and take no space when their lists are empty.
    wrapped_block(sheet, "Ты помнишь", ch->remember);
    wrapped_block(sheet, "Тебя помнят", pc->remembered_by.c_str());

    if (ch->act & ACT_WIZARD) {
        sheet.set_string('l', (ch->comm & COMM_WHISPER) ? "мысленно" : "голосом", TEMPLATE_LEFT);
        sheet.print_line(12, true);
    }
    if (is_knight(ch) || (ch->off_flags & OFF_AREA_ATTACK)) {
        sheet.set_string('m', (ch->comm & COMM_MULTIATTACK) ? "мультиатака" : "направленная", TEMPLATE_LEFT);
        sheet.print_line(13, true);
    }
    if (is_knight(ch)) {
        const char* mirror = "нет";
        // Three outcomes: without the flag the word is "нет", with it and a spell number from 1 to
        // MAX_SKILL - 1 the spell's name, and with it but no such spell "общее".
        if (ch->comm & COMM_MIRROR) {
            const int spell = watched_spell(ch);
            mirror = spell > 0 && spell < MAX_SKILL ? skill_display_name(ch, spell) : "общее";
        }
        sheet.set_string('n', mirror, TEMPLATE_LEFT);
        sheet.print_line(14, true);
    }
    // The race decides whether the row is shown at all, the character's own parts which word it
    // gets.
    if (ch->race && (ch->race->flags & RACE_TAIL)) {
        sheet.set_string('o', (ch->parts & PART_TAIL) ? "есть" : "нет", TEMPLATE_LEFT);
        sheet.print_line(15, true);
    }
    if (is_ninja(ch)) {
        // Field m and row 13 serve a second time here, so a ninja who also met the earlier
        // condition gets two rows with different words.
        sheet.set_string('m', (ch->comm & COMM_VORPAL) ? "критическая" : "обычная", TEMPLATE_LEFT);
        sheet.print_line(13, true);
    }
    // No player keeps a text of special commands yet; the block shows once one does.
    wrapped_block(sheet, "Особые команды", "");

    if (ch->is_immortal()) {
        sheet.set_string('q', (pc->config & CONFIG_HOLYLIGHT) ? "on" : "off", TEMPLATE_LEFT);
        sheet.print_line(16, true);
        // A level of zero means the state is off, and its row is left out.
        if (pc->invis_level) {
            sheet.set_int('r', pc->invis_level, TEMPLATE_LEFT);
            sheet.print_line(17, true);
        }
        if (pc->incog_level) {
            sheet.set_int('s', pc->incog_level, TEMPLATE_LEFT);
            sheet.print_line(18, true);
        }
    }
    if (ch->heal_bonus) {
        sheet.set_int('t', ch->heal_bonus, TEMPLATE_LEFT);
        sheet.print_line(19, true);
    }
    sheet.print_line(20, true);
    sheet.print_line(21, true);
    sheet.flush();
    return false;
}

// The sheet goes to ch, but its figures are those of who. Only an immortal can name somebody else;
// an argument from anyone else is ignored and he sees his own figures.
bool do_resistance(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    CHAR_DATA* who = ch;
    const char* name = argument ? skip_blanks(argument) : "";
    if (*name && ch->is_immortal()) {
        who = find_char_in_world(ch, name, 0, '1');
        if (!who)
            return false;
    }

    TextTemplate sheet(resistance_form);
    sheet.set_target(ch);
    // Refills all five fields and prints row 1. Every field has to be set on each call, with an
    // empty string for a zero, or the figure of the previous kind would stay in the row.
    auto kind_line = [&](int kind) {
        const DamageKindRow& row = damage_kind_table[kind];
        const int percent = who->resistance(kind, true, true);
        const int bonus = who->spell_damage[kind];
        sheet.set_aligned_text('A', row.name, TEMPLATE_LEFT);
        sheet.set_aligned_text('B', row.rus_name, TEMPLATE_LEFT);
        sheet.set_text('C', resistance_colour(percent), true);
        sheet.set_aligned_text('D', percent ? String::format("%d", percent) : String(), TEMPLATE_RIGHT);
        sheet.set_aligned_text('E', bonus ? String::format("%d", bonus) : String(), TEMPLATE_RIGHT);
        sheet.print_line(1, true);
    };
    sheet.print_line(0, true);
    for (int kind : resistance_order)
        kind_line(kind);
    sheet.append("\n\r");
    kind_line(DAM_MAGIC);
    sheet.flush();
    return false;
}

bool do_worth(CHAR_DATA* ch, char*)
{
    if (!ch)
        return false;
    char money[GRAM_TEXT_SIZE];
    money_text(money, '1', ch->gold, ch->silver);
    // A mobile is shown zero experience; the casts match the %lld in the format.
    const long long exp = ch->is_npc() ? 0 : (long long)ch->exp;
    print_to_char(ch, "У тебя %s, %lld опыта (exp) (%lld опыта до уровня).\r\n", money, exp,
                  (long long)exp_to_next_level(ch));
    return false;
}
