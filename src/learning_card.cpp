// The card of a skill or group: names, description, prices and levels per
// class, the groups it belongs to and what its spell does.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "character.h"
#include "comm.h"
#include "learning.h"
#include "learning_rows.h"
#include "magic_costs.h"
#include "mem.h"
#include "skills.h"
#include "superclass.h"
#include "tables.h"
#include "util.h"

namespace {

// Builds the text card of one skill, spell or group and sends it to the player as one paged block.
// showskill resolves the name to a number, reads its row and feeds a Card, which gathers finished
// lines until send(). The number's sign tells the kind: positive is a skill, negative a group,
// zero nothing found. Groups get member counts and a price row per member; skills and spells get
// the groups that list them, then their effects. The header and the price rows share one column
// list, so they must be built from the same vector.
const char* const FRAME = "{G.~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~.{w";
const char* const SEPARATOR = "{G|{w-----+---+---+---+---+---+---+---+---+---+---+---+---+---+---+---+---+---+---+--{G|{w";

// frame() takes lines that already have both edges. line() pads and adds the right edge itself, so
// its text must start with the left bar and must not end with one.
class Card {
public:
    explicit Card(CHAR_DATA* ch) : ch_(ch), russian_(is_russian(ch)) {}

    void frame(const char* line)
    {
        out_ += line;
        out_ += "\r\n";
    }
    // One text line, padded to the frame and closed by its right edge.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[1024];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        out_ += text;
        // The width comes from FRAME, less one column for the closing bar, so a change to FRAME
        // moves the right edge of the padded lines. Text that is already wider gets no padding and
        // pushes the bar outwards.
        const int width = visible_length(russian_, FRAME) - 1;
        for (int n = visible_length(russian_, text); n < width; ++n)
            out_ += ' ';
        out_ += "{G|{w\r\n";
    }
    bool russian() const { return russian_; }
    const char* text(const char* english, const char* russian) const { return russian_ ? russian : english; }
    void send() { write_paged_to_char(out_.c_str(), ch_); }

private:
    CHAR_DATA* ch_;
    bool russian_;
    std::string out_;
};

const char* row_name(const Card& card, const SkillRow& row)
{
    return card.russian() && row.rus_name && *row.rus_name ? row.rus_name : row.name;
}

// Counts each skill of a group once, however many nested groups hold it.
void count_members(const SkillRow& group, std::vector<bool>& seen, int* skills, int* spells)
{
    // Members are pointers to numbers, ended by a null pointer or the hundredth entry. A negative
    // number is a nested group, walked with the same seen vector and counters. Only skills are
    // marked as seen, so groups must not contain each other in a circle.
    for (int i = 0; i < 100 && group.members[i]; ++i) {
        const int member = *group.members[i];
        if (member < 0) {
            count_members(skill_row(member), seen, skills, spells);
        } else if (member > 0 && member < MAX_SKILL && !seen[member]) {
            seen[member] = true;
            ++(skill_table[member].flags & SKILL_SPELL ? *spells : *skills);
        }
    }
}

// Looks at direct members only; a skill inside a nested group is not found. A row without a member
// list holds nothing, so showskill can pass rows it has not checked with valid().
bool group_holds(const SkillRow& group, int number)
{
    for (int i = 0; i < 100 && group.members && group.members[i]; ++i)
        if (*group.members[i] == number)
            return true;
    return false;
}

// Each cell shows as 11 characters plus a bar, the same as a header cell: price 5 at level 12
// gives '    5/12   |'. Change the widths here and in the header together.
void price_line(Card& card, CHAR_DATA* ch, const SkillRow& row, const std::vector<int>& columns, bool superclass,
                const char* mark)
{
    std::string cells;
    char cell[64];
    for (int column : columns) {
        // A superclass row is read at index 0 for each guild column, because the columns then hold
        // superclass numbers, which are no index into ratings and levels.
        const int c = superclass ? 0 : column;
        // A negative rating is a code and prints as dashes, except PRICE_SUM, which goes on to the
        // number branch. There a row flagged SKILL_PRICE_SUMMED takes its price from
        // skill_price_for. SKILL_NO_GAIN is tested before both and keeps the level visible.
        const int rating = row.ratings[c];
        const int level = row.levels[c];
        if (row.flags & SKILL_NO_GAIN)
            snprintf(cell, sizeof cell, "{w    {W-{x/{W%-3d{x  {w|", level);
        else if (rating < 0 && rating != PRICE_SUM)
            snprintf(cell, sizeof cell, "{w    {W-{x/{W-{x    {w|");
        else
            snprintf(cell, sizeof cell, "{w  {W%3d{x/{W%-3d{x  {w|",
                     row.flags & SKILL_PRICE_SUMMED ? skill_price_for(ch, row.number) : rating, level);
        cells += cell;
    }
    // The last class cell's bar already opens the player's own cell.
    char own[32] = "  -   ";
    // Group numbers are negative and would index before the learned array, so the group test must
    // come first. A character without pcdata keeps the dash.
    if (!row.is_group() && ch->pcdata && ch->pcdata->learned[row.number] > 0)
        snprintf(own, sizeof own, " %s ", colour_percent(ch->pcdata->learned[row.number]));
    char name[64];
    snprintf(name, sizeof name, "%s%s", row_name(card, row), mark);
    card.line("{G| {W%-24s{w|%s%s", name, cells.c_str(), own);
}

void spell_lines(Card& card, CHAR_DATA* ch, int sn)
{
    const SKILL_ENTRY& row = skill_table[sn];
    // Tested first, so a self-only spell lists no argument kinds even when other target bits are
    // set.
    if (row.target & TAR_SELF) {
        card.line("{G| {wДействует только на себя");
    } else if (row.target & (TAR_CHAR | TAR_OBJ_PLACES)) {
        std::string kinds;
        auto add = [&kinds](const char* kind) {
            if (!kinds.empty())
                kinds += "|";
            kinds += kind;
        };
        if (row.target & TAR_CHAR)
            add("<персонаж>");
        if (row.target & (TAR_OBJ_INVENTORY | TAR_OBJ_INVENTORY2))
            add("<вещь в рюкзаке>");
        if (row.target & TAR_OBJ_WORN)
            add("<надетая вещь>");
        if (row.target & TAR_OBJ_ROOM)
            add("<вещь в комнате>");
        card.line("{G| {wПараметры: %s", kinds.c_str());
    }
    if (row.target & TAR_AREA)
        card.line("{G| {wАрийное заклинание (действует сразу на несколько целей)");
    // The first matching bit wins: attack, then dual, then defensive. A spell with none of them is
    // called neutral.
    card.line("{G| {wКласс заклинаний: %s", row.target & TAR_ATTACK ? "атакующее"
                                         : row.target & TAR_DUAL  ? "двойного назначения"
                                         : row.target & TAR_DEFENSIVE ? "защитное"
                                                                      : "нейтральное");
    // The player's own cost is printed only for a known spell the character may use, and only
    // below 1000. Otherwise the table minimum stands alone.
    const int own_cost = spell_mana_cost(ch, sn, ch->cast_level());
    if (ch->pcdata && ch->pcdata->learned[sn] > 0 && skill_allowed_for(ch, row.flags, row.high_flags) &&
        own_cost < 1000)
        card.line("{G| {wНоминальный расход маны: {W%d{w, для тебя: {W%d", row.min_mana, own_cost);
    else
        card.line("{G| {wНоминальный расход маны: {W%d", row.min_mana);
    // Table lags count in quarters: 12 beats print as 3.0. Multiplying by 0.25 is exact in binary
    // floating point, so the inequality below shows a real difference and not rounding.
    const double beats = row.beats * 0.25;
    const double own_beats = spell_lag(ch, sn) * 0.25;
    if (beats != own_beats)
        card.line("{G| {wВремя произнесения: {W%.1f{w, для тебя: {W%.1f", beats, own_beats);
    else
        card.line("{G| {wВремя произнесения: {W%.1f", beats);
    if (row.alchemy_energy > 0)
        card.line("{G| {wРасход алхимической энергии: {W%d", row.alchemy_energy);
    if (row.illusion_resistance > 0)
        card.line("{G| {wУстойчивость к наваждениям ({W%s{w): {W%d", skill_table[gsn_fancy].name,
                  row.illusion_resistance);
    if (row.min_position <= POS_FIGHTING)
        card.line("{G| {wМожно колдовать в бою");
    else if (row.flags & SKILL_COMBAT_SPECIAL)
        card.line("{G| {wВозможно в бою при наличии специальных умений");
    if (row.flags & SKILL_DISTANT) {
        card.line("{G| {wЗаклинание может применяться издали ({W%s{w)", skill_table[gsn_far_casting].name);
        // Its second half on a line of its own: together they are wider
        // than the card.
        if (row.flags & SKILL_DISTANT_DIRECTION)
            card.line("{G| {w при этом жертва может увидеть направление атаки");
    }
    if (row.high_flags & SKILL_SILENT)
        card.line("{G| {wВсегда колдуется скрытно (без 'бормотания')");
}

const char* skill_name_in(const Card& card, int sn)
{
    // A number of zero or less gives an empty string instead of reading a wrong row. Unlike in
    // row_name, the Russian name is read without a null test, so table rows need at least an empty
    // string there.
    if (sn <= 0)
        return "";
    return card.russian() && *skill_table[sn].rus_name ? skill_table[sn].rus_name : skill_table[sn].name;
}

void effect_lines(Card& card, CHAR_DATA* ch, int sn)
{
    const SKILL_ENTRY& row = skill_table[sn];
    if (row.duration > 0)
        card.line("{G| {wВремя действия: {W%d{w (у тебя {W%d{w) усл. ед.", row.duration,
                  spell_duration(row.duration, ch->level, ch));
    if (row.flags & SKILL_CANCELLABLE)
        card.line("{G| {wВоздействие может быть отменено ({W%s{w)", skill_name_in(card, gsn_cancellation));
    if (row.flags & SKILL_PARALYSED)
        card.line("{G| {wОслабляется парализующими воздействиями ({W%s{w, {W%s{w,...)",
                  skill_name_in(card, gsn_petrifaction), skill_name_in(card, gsn_freezing));
    // Two spells are excepted by number, so the harmful flag alone does not decide.
    if ((row.flags & SKILL_HARMFUL) && sn != gsn_charm_person && sn != gsn_sleep)
        card.line("{G| {wВредное воздействие может быть принято ({W%s{w)", skill_name_in(card, gsn_accept_pain));
    if (row.flags & SKILL_NOT_IN_TRANSFUSION)
        card.line("{G| {wБлокируется при превращениях ({W%s{w,...)", skill_name_in(card, gsn_mana_transfusion));
    if (row.flags & SKILL_SHIELD_REFLECTS)
        card.line("{G| {wМожет быть отражено щитом ({W%s{w)", skill_name_in(card, gsn_mirror));
    if (row.flags & SKILL_WEAPON_REFLECTS)
        card.line("{G| {wМожет быть отражено оружием ({W%s{w)", skill_name_in(card, gsn_crossed_blades));
    if (row.flags & SKILL_CENTAUR)
        card.line("{G| {wКентавры уже владеют этим навыком от природы");
}

} // namespace

void showskill(CHAR_DATA* ch, const char* name)
{
    if (!ch)
        return;
    if (!name || !*name) {
        write_to_char("Надо указать умение, заклинание, группу умений или группу заклинаний.\r\n", ch);
        return;
    }
    // Zero means the lookup has already told the player why, so nothing more is printed.
    const int number = skill_or_group_by_name(ch, name);
    if (number == 0)
        return;
    const SkillRow row = skill_row(number);
    if (!row.valid()) {
        write_to_char("Это - не умение/заклинание/группа заклинаний.\r\n", ch);
        return;
    }
    Card card(ch);
    const bool group = row.is_group();
    const bool spell = !group && (row.flags & SKILL_SPELL);
    const char* kind = group ? card.text("Group", "Группа") : spell ? card.text("Spell", "Заклинание")
                                                                   : card.text("Skill", "Умение");
    const char* first = card.russian() ? row.rus_name : row.name;
    const char* second = card.russian() ? row.name : row.rus_name;
    card.frame(FRAME);
    // A group's negative number must not index learned. With known left at 0 its heading shows no
    // level, and a known skill shows one only up to level 101.
    const int known = !group && ch->pcdata ? ch->pcdata->learned[number] : 0;
    const int level = group ? 0 : skill_level_for(ch, number);
    if (known > 0 && level <= 101)
        card.line("{G|  {R%s{w: {W%s{x ({W%s{x) %s {W%d", kind, first, second, card.text("level", "уровень"), level);
    else
        card.line("{G|  {R%s{w: {W%s{x ({W%s{x)", kind, first, second);
    if (group) {
        std::vector<bool> seen(MAX_SKILL, false);
        int skills = 0, spells = 0;
        count_members(row, seen, &skills, &spells);
        if (card.russian())
            card.line("{G| {wУмений: {W%d{w, заклинаний: {W%d{w, итого {W%d{w", skills, spells, skills + spells);
        else
            card.line("{G| {wSkills: {W%d{w, spells: {W%d{w, итого {W%d{w", skills, spells, skills + spells);
    }
    card.line("{G| {w%s.", row.description);

    // The price table: the four classes, or the guilds whose marker the row
    // carries.
    const bool superclass = is_superclass_row(row) && (row.high_flags & SKILL_SUPERCLASS_MARKERS);
    std::vector<int> columns;
    std::string header = group ? "{G|  {RГруппа    " : spell ? "{G|  {RЗаклинание" : "{G|  {RУмение    ";
    header += "             {w|"; // under the bar of the name cells
    char cell[64];
    if (superclass) {
        // The table marker is 64 bits wide and high_flags matches its upper half, hence the shift:
        // bit 33 of a marker meets bit 1 of high_flags.
        for (int s = 0; s < SUPERCLASS_COUNT; ++s)
            if ((uint64_t(superclass_table[s].marker) >> 32) & row.high_flags) {
                columns.push_back(s);
                snprintf(cell, sizeof cell, "{R%-11s{w|", superclass_table[s].name);
                header += cell;
            }
    } else {
        for (int c = 0; c < CLASS_COUNT; ++c) {
            columns.push_back(c);
            snprintf(cell, sizeof cell, "{R%-11s{w|", card.russian() ? class_table[c].rus_name : class_table[c].name);
            header += cell;
        }
    }
    card.frame(SEPARATOR);
    card.line("{G| {wЦена, тренировок/Минимальный уровень");
    card.line("%s", header.c_str());
    price_line(card, ch, row, columns, superclass, "");
    if (!group) {
        card.line("{G| {wВходит в группы");
        // Groups count from 1 and are addressed as -g. Those that cannot be gained are left out,
        // and a group appears only if it lists the skill directly.
        for (int g = 1; g < SKILL_GROUP_COUNT; ++g) {
            const SkillRow holder = skill_row(-g);
            if (holder.valid() && !(holder.flags & SKILL_NO_GAIN) && group_holds(holder, number))
                price_line(card, ch, holder, columns, superclass, "");
        }
    } else {
        card.line("{G| {wЭлементы группы");
        for (int i = 0; i < 100 && row.members[i]; ++i) {
            const int member = *row.members[i];
            bool shared = false;
            // Stops at the first other group that lists the member directly. Unlike in the list
            // for a single skill, groups that cannot be gained count too. The resulting star is
            // explained by the two lines under the table.
            for (int g = 1; g < SKILL_GROUP_COUNT && !shared; ++g)
                shared = -g != number && group_holds(skill_row(-g), member);
            price_line(card, ch, skill_row(member), columns, superclass, shared ? "*" : "");
        }
        // These go through frame() because they already carry their own padding and right edge.
        card.frame("{G| {W*Параметры заклинания для конкретного набора классов могут определяться        {G|{w");
        card.frame("{G| {Wдругими группами, в которых оно присутствует.                                  {G|{w");
    }
    if (!group) {
        if (row.flags & 0xe02b00)
            card.frame(SEPARATOR);
        if (spell)
            spell_lines(card, ch, number);
        effect_lines(card, ch, number);
    }
    card.frame(FRAME);
    card.send();
}
