// The learning commands: practice, train, gain, skills, spells and
// showskill; buying and dropping skills and groups, the gain list and the
// creation dialogue.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "act.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "grammar.h"
#include "handlers.h"
#include "help.h"
#include "keywords.h"
#include "learning.h"
#include "learning_rows.h"
#include "lookup.h"
#include "magic_costs.h"
#include "mem.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "superclass.h"
#include "tables.h"
#include "update.h"
#include "util.h"
#include "visibility.h"

namespace {

// Carries out the commands by which a character learns, trains and looks up skills, and the skill
// dialogue of character creation. Names resolve to a signed number, positive for a skill and
// negative for a group, which then selects the row, price and state. Buying runs through
// gain_skill_or_group both for a teacher and, with a null teacher, for creation. While
// pcdata->saved_skills is set the character is in creation, and that array is the baseline against
// which choices are listed and dropped. The do_ commands return false whatever the outcome.
constexpr int MAX_INPUT_LENGTH = DESCRIPTOR_DATA::COMMAND_SIZE;

bool reads_russian(CHAR_DATA* ch)
{
    return is_russian(ch);
}

const char* row_name_for(CHAR_DATA* ch, const SkillRow& row)
{
    return reads_russian(ch) && row.rus_name && *row.rus_name ? row.rus_name : row.name;
}

// The saved copy of the skills doubles as the sign of creation: while the pointer is set, buying
// ignores the number of training sessions and drops are allowed.
bool in_creation(CHAR_DATA* ch)
{
    return ch->pcdata && ch->pcdata->saved_skills;
}

// The first mobile of the room with the act bit that ch can see.
// Teachers see only pupils who are awake and out of a fight; the refusal
// says which.
bool awake_and_not_fighting(CHAR_DATA* ch)
{
    if (ch->position <= POS_SLEEPING) {
        write_to_char("Во сне или что?\r\n", ch);
        return false;
    }
    // Either sign of a fight is enough: the position, or an opponent still set in fighting.
    if (ch->position == POS_FIGHTING || ch->fighting) {
        write_to_char("Сначала закончи бой!\r\n", ch);
        return false;
    }
    return true;
}

// Passes over mobiles that ch cannot see and goes on to the next, unlike the search in do_gain.
// Gives null when none fits or ch is in no room.
CHAR_DATA* find_teacher(CHAR_DATA* ch, int64_t act_bit)
{
    if (!ch->in_room)
        return nullptr;
    for (CHAR_DATA* mob = ch->in_room->people; mob; mob = mob->next_in_room)
        if (mob->is_npc() && (mob->act & act_bit) && can_see_char(ch, mob))
            return mob;
    return nullptr;
}

// A refusal: the teacher tells it, or it is printed plainly.
void refuse(CHAR_DATA* ch, CHAR_DATA* teacher, const char* text)
{
    if (teacher)
        act(ch, nullptr, teacher, TO_CHAR, POS_DEAD, "# $N говорит тебе '{G%s{w'{x", text);
    else
        print_to_char(ch, "%s\r\n", text);
}

// A number typed by a player: digits only, no sign, no overflow.
bool read_count(const char* text, int* out)
{
    // Zero passes, so a caller that needs a positive count tests for it, as do_gain does.
    return text && *text && is_number_text(text) && *text != '-' && *text != '+' &&
           parse_int_in_range(text, 0, INT_MAX, out);
}

} // namespace

// ---------------------------------------------------------------------------
// Names, group states and buying

int skill_or_group_by_name(CHAR_DATA* ch, const char* text)
{
    // The sign of the result carries the kind: 12 is skill 12, -12 is group 12, and 0 means
    // nothing was found. On 0 the message has already been written here, so callers just return.
    if (!text || !*text) {
        write_to_char("Укажите название умения или группы.\r\n", ch);
        return 0;
    }
    if (!strcmp(text, "все"))
        return gsn_group_all;
    // Skills are tried before groups, so a text that matches both gives the skill.
    const int sn = skill_index(ch, text, false);
    if (sn > 0)
        return sn;
    const int group = skill_group_index(ch, text);
    if (group > 0)
        return -group;
    write_to_char("Такой группы умений, умения или заклинания не существует.\r\n", ch);
    return 0;
}

namespace {

// Sums up a group in four marks: fixed (SKILL_NO_GAIN) and gainable skills, each known or unknown.
// Nested groups add their marks. The learned array may be the current one or the creation
// baseline. A group with one fixed skill known and one gainable skill unknown gives
// GROUP_FIXED_KNOWN | GROUP_GAINABLE_UNKNOWN; an empty group gives 0.
int walk_group_state(int group, const int* learned)
{
    const SkillRow row = skill_row(group);
    int marks = 0;
    for (int i = 0; i < 100 && row.members && row.members[i]; ++i) {
        const int member = *row.members[i];
        if (member < 0) {
            marks |= walk_group_state(member, learned);
        } else if (member > 0 && member < MAX_SKILL) {
            const bool fixed = skill_table[member].flags & SKILL_NO_GAIN;
            const bool known = learned[member] > 0;
            marks |= fixed ? (known ? GROUP_FIXED_KNOWN : GROUP_FIXED_UNKNOWN)
                           : (known ? GROUP_GAINABLE_KNOWN : GROUP_GAINABLE_UNKNOWN);
        }
        // One known gainable skill settles the matter for the callers, so the walk stops. The
        // other marks may then be incomplete, so test GROUP_GAINABLE_KNOWN before relying on them.
        if (marks & GROUP_GAINABLE_KNOWN)
            break;
    }
    return marks;
}

bool allowed_to_learn(CHAR_DATA* ch, const SkillRow& row)
{
    // A guild row whose markers the character lacks is judged by may_learn_other_class_skill;
    // other rows, including superclass rows without markers, by the ordinary check.
    // gain_skill_or_group makes the same split when buying, so change both together.
    const uint64_t markers = row.high_flags & SKILL_SUPERCLASS_MARKERS;
    if (is_superclass_row(row) && markers && !(superclass_markers(ch) & markers))
        return may_learn_other_class_skill(ch, 0, markers);
    return skill_allowed_for(ch, row.flags, row.high_flags);
}

} // namespace

int group_choice_state(int group, const int* learned)
{
    return walk_group_state(group, learned);
}

// A skill may be chosen while it is unknown. A group may be chosen while none of its gainable
// skills is known and something in it is still unknown. Once a single gainable skill is learned,
// the rest must be taken one by one.
bool may_choose(int number, const int* learned)
{
    if (number > 0)
        return number < MAX_SKILL && learned[number] <= 0;
    const int marks = group_choice_state(number, learned);
    return !(marks & GROUP_GAINABLE_KNOWN) && (marks & (GROUP_FIXED_UNKNOWN | GROUP_GAINABLE_UNKNOWN));
}

// Refusals are tried in order and the first matching branch supplies the text; true is returned
// only when the skill or group was learned. The price is checked here but nothing is deducted
// here: the change is left to learn_skill_or_group, which must therefore come after the last
// refusal.
bool gain_skill_or_group(CHAR_DATA* ch, const char* name, CHAR_DATA* teacher)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return false;
    const int number = skill_or_group_by_name(ch, name);
    if (number == 0)
        return false;
    const SkillRow row = skill_row(number);
    const int* learned = ch->pcdata->learned;
    const char* refusal = nullptr;
    const uint64_t markers = row.high_flags & SKILL_SUPERCLASS_MARKERS;
    // The two named ratings get their own messages, then any other negative value a general one.
    // These tests must stay ahead of the comparison with train, which a negative price would pass.
    const int price = skill_price_for(ch, number);
    if (row_known(row, learned)) {
        refusal = "Ты уже знаешь это.";
    } else if (row.flags & SKILL_NO_GAIN) {
        refusal = row.is_group() ? "Эту группу умений нельзя получить целиком."
                                 : "Это заклинание/умение даётся только вместе со всей группой.";
    } else if (row.is_group() && (group_choice_state(number, learned) & GROUP_GAINABLE_KNOWN)) {
        refusal = "Группа уже частично изучена, добавляй умения по отдельности.";
    } else if (price == RATING_NOBODY) {
        refusal = "Этому нельзя научиться.";
    } else if (price == RATING_NOT_FOR_CLASS) {
        refusal = "Твой класс не может этому научиться.";
    } else if (price < 0) {
        refusal = "Такой группы умений, умения или заклинания не существует.";
    } else if (!in_creation(ch) && ch->train < price) {
        refusal = "У тебя слишком мало тренировок.";
    } else if (!row.is_group() && skill_table[number].ability_bits && ch->race &&
               (uint64_t(ch->race->off_flags) & skill_table[number].ability_bits)) {
        // The group test in this condition comes first because number indexes skill_table. A race
        // whose off_flags share a bit with ability_bits has the ability already.
        refusal = "Эта способность уже развита в тебе от природы.";
    } else if ((ch->act & ACT_RIDING) && (row.flags & SKILL_CENTAUR)) {
        refusal = teacher ? "Лошадь хочет ездить на лошади?! Ха-Ха-Ха!" : "Твоей расе недоступно это умение.";
    } else if (is_superclass_row(row) && markers) {
        // Guild markers are compared with the upper 32 bits of the teacher's act, hence the shift.
        // A null teacher, as in creation, skips this test.
        if (teacher && !((uint64_t(teacher->act) >> 32) & markers))
            refusal = "К сожалению, я недостаточно разбираюсь в этом, чтобы научить тебя.";
        // Within the character's own guild the ordinary rules apply; for another guild
        // may_learn_other_class_skill decides. This refusal replaces the teacher's when both
        // apply.
        const bool own = superclass_markers(ch) & markers;
        if (own ? !skill_allowed_for(ch, row.flags, row.high_flags) : !may_learn_other_class_skill(ch, 0, markers))
            refusal = "Тебе недоступно это умение.";
    } else if (!skill_allowed_for(ch, row.flags, row.high_flags)) {
        refusal = "Тебе недоступно это умение.";
    }
    if (refusal) {
        refuse(ch, teacher, refusal);
        return false;
    }
    if (teacher)
        act(ch, row.declined, teacher, TO_CHAR, POS_DEAD, "$N обучает тебя искусству {C$lr{w.");
    else
        write_to_char(row.is_group() ? "Группа добавлена в список.\r\n" : "Умение добавлено в список.\r\n", ch);
    learn_skill_or_group(ch, number);
    return true;
}

namespace {

// Whether a group other than the one being dropped, chosen now and not at
// the baseline, lists the skill directly.
bool held_by_other_chosen_group(CHAR_DATA* ch, int sn, int dropped)
{
    const int* base = ch->pcdata->saved_skills;
    for (int g = 1; g < SKILL_GROUP_COUNT; ++g) {
        if (-g == dropped)
            continue;
        const SkillRow other = skill_row(-g);
        // If groups A and B were both chosen in this dialogue and both list skill 40, dropping A
        // leaves 40 in place because B still lists it.
        if (!other.valid() || !row_known(other, ch->pcdata->learned) || row_known(other, base))
            continue;
        for (int i = 0; i < 100 && other.members[i]; ++i)
            if (*other.members[i] == sn)
                return true;
    }
    return false;
}

// Clears skills in the current array. A skill known at the baseline stays, so a drop cannot take
// away what the character had before the dialogue, and so does one that another chosen group
// lists.
void unlearn_members(CHAR_DATA* ch, const SkillRow& row, int dropped)
{
    const int* base = ch->pcdata->saved_skills;
    for (int i = 0; i < 100 && row.members[i]; ++i) {
        const int member = *row.members[i];
        if (member < 0) {
            unlearn_members(ch, skill_row(member), dropped);
        } else if (member > 0 && member < MAX_SKILL && base[member] <= 0 &&
                   !held_by_other_chosen_group(ch, member, dropped)) {
            ch->pcdata->learned[member] = 0;
        }
    }
}

} // namespace

bool drop_skill_or_group(CHAR_DATA* ch, const char* name)
{
    // Dropping measures against saved_skills, so it works only in creation. Elsewhere it returns
    // false without a message.
    if (!ch || !ch->pcdata || !in_creation(ch))
        return false;
    const int number = skill_or_group_by_name(ch, name);
    if (number == 0)
        return false;
    const SkillRow row = skill_row(number);
    const int* base = ch->pcdata->saved_skills;
    const char* refusal = nullptr;
    // The baseline decides whether the item was there before the dialogue. For a group, one
    // gainable skill known at the baseline refuses the drop, and so does state 0, where no skill
    // was found in it. The base[number] test is for skills only, as a group's number is negative.
    const int base_state = row.is_group() ? group_choice_state(number, base) : 0;
    if (row.is_group() ? ((base_state & GROUP_GAINABLE_KNOWN) || base_state == 0) : base[number] > 0)
        refusal = "Эта группа уже частично известна.";
    else if (row_known(row, base))
        refusal = "Это умение/группа уже известны.";
    else if (row.flags & SKILL_NO_GAIN)
        refusal = "Это умение можно удалить только вместе с группой.";
    else if (!row_known(row, ch->pcdata->learned))
        refusal = "Этого умения/заклинания/группы уже нет в списке.";
    if (refusal) {
        print_to_char(ch, "%s\r\n", refusal);
        return false;
    }
    write_to_char(row.is_group() ? "Группа исключена из списка.\r\n" : "Умение исключено из списка.\r\n", ch);
    if (row.is_group())
        unlearn_members(ch, row, number);
    else
        ch->pcdata->learned[number] = 0;
    // The price goes back as a negative addition: dropping something priced 4 passes -4.
    add_creation_points(ch, -skill_price_for(ch, number));
    return true;
}

// ---------------------------------------------------------------------------
// The gain list

void show_gain_list(CHAR_DATA* ch, int mode, CHAR_DATA* teacher)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return;
    const bool creation = in_creation(ch);
    const int* learned = ch->pcdata->learned;
    // In creation the learned list shows the baseline and the selected list what was added to it.
    // Outside creation both pointers name the same array, so the learned list is what the
    // character knows now.
    const int* base = creation ? ch->pcdata->saved_skills : learned;
    const int main_class = player_class(ch);
    bool red_note = false;
    bool yellow_note = false;

    // Decides whether a row is printed. Rows the character may not learn, those marked
    // SKILL_NO_GAIN and those with a negative price are left out in each mode. The selected mode
    // is empty outside creation, where no baseline separates new choices from old.
    auto listed = [&](const SkillRow& row) {
        if (!row.valid() || !allowed_to_learn(ch, row) || (row.flags & SKILL_NO_GAIN))
            return false;
        if (mode == GAIN_LIST_LEARNED && !row_known(row, base))
            return false;
        if (mode == GAIN_LIST_SELECTED && (!creation || !row_known(row, learned) || row_known(row, base)))
            return false;
        // Tested against the current array and not the baseline, so something just chosen leaves
        // the available list.
        if (mode == GAIN_LIST_AVAILABLE && !may_choose(row.number, learned))
            return false;
        if (skill_price_for(ch, row.number) < 0)
            return false;
        return !((ch->act & ACT_RIDING) && (row.flags & SKILL_CENTAUR));
    };
    // Picks the colour letter and, as a side effect, records which legend is needed at the end.
    // Call it only for rows that are printed, or a legend appears without its colour. Red is
    // tested before yellow, so a row that meets both conditions is red.
    auto colour = [&](const SkillRow& row) {
        const uint64_t markers = row.high_flags & SKILL_SUPERCLASS_MARKERS;
        // At creation nobody teaches: the choice is free.
        if ((!teacher && !creation) ||
            (teacher && is_superclass_row(row) && markers && !((uint64_t(teacher->act) >> 32) & markers)) ||
            !skill_allowed_for(ch, row.flags, row.high_flags)) {
            red_note = true;
            return 'R';
        }
        // Yellow marks a row whose rating for the main class says it is not for that class, though
        // listed() found a valid price. CLASS_NONE is ruled out before main_class is used as an
        // index.
        if (!creation && !is_superclass_row(row) && main_class != CLASS_NONE &&
            row.ratings[main_class] == RATING_NOT_FOR_CLASS && ch->level < 101) {
            yellow_note = true;
            return 'Y';
        }
        return 'w';
    };

    static const char* const group_titles[3] = {"ОСВОЕННЫЕ ГРУППЫ", "ВЫБРАННЫЕ ГРУППЫ", "ДОСТУПНЫЕ ГРУППЫ"};
    static const char* const skill_titles[3] = {"ОСВОЕННЫЕ УМЕНИЯ", "ВЫБРАННЫЕ УМЕНИЯ", "ДОСТУПНЫЕ УМЕНИЯ"};
    // The mode also picks the titles, so the GAIN_LIST_ values must follow the order learned,
    // selected, available. The clamp keeps any other mode inside the arrays.
    const int m = std::clamp(mode, 0, 2);
    const char* frame = "{W ____________________________________________________________________________ {x\r\n";
    std::string out = frame;
    char line[256];
    snprintf(line, sizeof line, "{W|                                {G%s{W                            |{x\r\n",
             group_titles[m]);
    out += line;
    out += "{W|_[группа]_________[цена]__[группа]_________[цена]__[группа]_________[цена]__|{x\r\n";
    int column = 0;
    for (int g = 1; g < SKILL_GROUP_COUNT; ++g) {
        const SkillRow row = skill_row(-g);
        if (!listed(row))
            continue;
        if (column == 0)
            out += "  ";
        snprintf(line, sizeof line, "{%c%-18s {W%-5d ", colour(row), row_name_for(ch, row),
                 skill_price_for(ch, row.number));
        out += line;
        // Three groups fill a line: seven groups give lines of 3, 3 and 1, and the test after the
        // loop ends the short last one. The skill loop below does the same with two to a line.
        if (++column == 3) {
            out += "\r\n";
            column = 0;
        }
    }
    if (column)
        out += "\r\n";
    out += frame;
    snprintf(line, sizeof line, "{W|                                {G%s{W                            |{x\r\n",
             skill_titles[m]);
    out += line;
    out += "{W|_____[умение]_______________[цена]________[умение]_______________[цена]_____|{x\r\n";
    column = 0;
    for (int sn = 1; sn < MAX_SKILL; ++sn) {
        const SkillRow row = skill_row(sn);
        if (!listed(row))
            continue;
        snprintf(line, sizeof line, "      {%c%-24s {W%-5d ", colour(row), row_name_for(ch, row),
                 skill_price_for(ch, sn));
        out += line;
        if (++column == 2) {
            out += "\r\n";
            column = 0;
        }
    }
    if (column)
        out += "\r\n";
    snprintf(line, sizeof line, "\r\nПотрачено очков генерации: %d. Очков опыта за уровень: %d.{x\r\n",
             ch->pcdata->creation_points, level_exp_cost(ch, -1));
    out += line;
    if (red_note)
        out += "Красным цветом выделены умения и группы, которым ты можешь обучиться, но не\r\nздесь или не "
               "сейчас.\r\n";
    if (yellow_note)
        out += "Жёлтым цветом выделены умения и группы, взятие которых приведёт к тому, что\r\nувеличится "
               "количество опыта за уровень (на 50 за каждую тренировку).\r\n";
    write_paged_to_char(out.c_str(), ch);
}

// ---------------------------------------------------------------------------
// practice

bool do_practice(CHAR_DATA* ch, char* argument)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return false;
    char word[MAX_INPUT_LENGTH];
    split_phrase(argument, word);
    // Without a name the command only lists what is known. This works asleep, in a fight and with
    // no teacher present, because those checks come later.
    if (!*word) {
        struct Entry {
            const char* name;
            int learned;
        };
        std::vector<Entry> entries;
        int perfect = 0;
        for (int sn = 1; sn < MAX_SKILL; ++sn) {
            const SKILL_ENTRY& row = skill_table[sn];
            const int learned = ch->pcdata->learned[sn];
            // Skills above the character's level are left out of both the list and the count of
            // perfect ones, even if already learned.
            if (!row.name || learned <= 0 || ch->level < skill_level_for(ch, sn))
                continue;
            entries.push_back({reads_russian(ch) && *row.rus_name ? row.rus_name : row.name, learned});
            if (learned >= 100)
                ++perfect;
        }
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return strcmp(a.name, b.name) < 0; });
        // Two columns read downwards, and rounding up keeps an odd entry: five entries make three
        // rows, with entries 0 and 3 on the first, 1 and 4 on the second and 2 alone on the third.
        const size_t rows = (entries.size() + 1) / 2;
        std::string out;
        char cell[128];
        for (size_t r = 0; r < rows; ++r) {
            for (size_t i = r; i < entries.size(); i += rows) {
                snprintf(cell, sizeof cell, "%-24s %s    ", entries[i].name, colour_percent(entries[i].learned));
                out += cell;
            }
            out += "\r\n";
        }
        snprintf(cell, sizeof cell, "У тебя %d %s практики.\r\n", ch->practice,
                 plural_form(ch->practice, "сессия", "сессии", "сессий"));
        out += cell;
        snprintf(cell, sizeof cell, "Ты знаешь в совершенстве %d умени%s.\r\n", perfect,
                 plural_form(perfect, "е", "я", "й"));
        out += cell;
        out += "{x";
        write_paged_to_char(out.c_str(), ch);
        return false;
    }
    if (!awake_and_not_fighting(ch))
        return false;
    CHAR_DATA* teacher = find_teacher(ch, ACT_PRACTICE);
    if (!teacher) {
        write_to_char("Тебе не с кем практиковаться здесь.\r\n", ch);
        return false;
    }
    if (ch->practice <= 0) {
        write_to_char("У тебя не осталось сессий практики.\r\n", ch);
        return false;
    }
    const int sn = skill_index(ch, word, false);
    if (sn <= 0) {
        write_to_char("Нет такого умения или заклинания.\r\n", ch);
        return false;
    }
    const SKILL_ENTRY& row = skill_table[sn];
    int& learned = ch->pcdata->learned[sn];
    // Practice stops at 75 percent, and a skill already there costs no session.
    if (learned >= 75) {
        act(ch, row.declined, nullptr, TO_CHAR, POS_DEAD, "Ты уже в совершенстве владеешь $lt.");
        return false;
    }
    // A guild skill needs a teacher with one of the same markers. Only the teacher that
    // find_teacher returned is asked; others in the room are not tried.
    const uint64_t markers = row.high_flags & SKILL_SUPERCLASS_MARKERS;
    if ((row.flags & SKILL_SUPERCLASS) && markers && !((uint64_t(teacher->act) >> 32) & markers)) {
        refuse(ch, teacher, "К сожалению, я плохо разбираюсь в этом.");
        return false;
    }
    // Must be positive before it serves as the divisor below. The two messages separate a known
    // skill of sufficient level from one the character is not ready for.
    const int rating = skill_learn_rating(ch, sn);
    if (rating <= 0) {
        if (ch->level >= skill_level_for(ch, sn) && learned > 0)
            write_to_char("Ты не можешь практиковать это тут.\r\n", ch);
        else
            write_to_char("У тебя слишком мало опыта, чтобы практиковать это.\r\n", ch);
        return false;
    }
    // Taken only after the last refusal, so a failed attempt costs no session.
    --ch->practice;
    // Intelligence is clamped to 0..25, so the table needs 26 entries. The division is whole: a
    // table value of 30 with rating 4 adds 7, and a higher rating means slower progress. The sum
    // is cut at 75, so 70 plus 7 ends at 75.
    learned += learn_by_intelligence[std::clamp(current_stat(ch, STAT_INT), 0, 25)] / rating;
    if (learned >= 75) {
        learned = 75;
        act(ch, row.declined, nullptr, TO_CHAR, POS_DEAD, "Ты теперь знаешь $lv на %d%%.", learned);
        act(ch, nullptr, row.declined, TO_ROOM, POS_RESTING, "$n теперь знает $Lv.");
    } else {
        act(ch, nullptr, row.declined, TO_CHAR, POS_DEAD, "Ты практикуешься в $Lp.");
        act(ch, nullptr, row.declined, TO_ROOM, POS_RESTING, "$n практикуется в $Lp.");
        act(ch, row.declined, nullptr, TO_CHAR, POS_DEAD, "Сейчас ты знаешь $lv на %d%%.", learned);
    }
    return false;
}

// ---------------------------------------------------------------------------
// train

namespace {

struct TrainStat {
    const char* words;
    int stat;
    // Used as an snprintf format with the limit as its one argument, so it must hold exactly one
    // %d.
    const char* listed; // in the list of what may be trained
    const char* rus_name;
};

// The English keyword of strength is misspelt, and players type it so.
const TrainStat train_stats[MAX_STATS] = {
    {"strenght|сила|силу", STAT_STR, "\r\nСилу (strength) до %d", "сила"},
    {"intellect|интеллект", STAT_INT, "\r\nИнтеллект (intellect) до %d", "интеллект"},
    {"wisdom|мудрость", STAT_WIS, "\r\nМудрость (wisdom) до %d", "мудрость"},
    {"dexterity|ловкость|проворность", STAT_DEX, "\r\nЛовкость (dexterity) до %d", "проворность"},
    {"constitution|сложение", STAT_CON, "\r\nСложение (constitution) до %d", "сложение"},
};

// Lists what is still below its limit, by the same comparisons on permanent values that do_train
// makes before raising them. If nothing is left, the collected text is dropped and a joke chosen
// by sex is sent instead.
void show_trainable(CHAR_DATA* ch)
{
    std::string out = "Ты можешь тренировать:";
    char line[128];
    bool any = false;
    for (const TrainStat& s : train_stats) {
        const int limit = stat_limit(ch, s.stat);
        if (ch->perm_stat[s.stat] < limit) {
            snprintf(line, sizeof line, s.listed, limit);
            out += line;
            any = true;
        }
    }
    if (ch->perm_hit < ch->hit_limit()) {
        snprintf(line, sizeof line, "\r\nЗдоровье (hp) до %d", ch->hit_limit());
        out += line;
        any = true;
    }
    if (ch->perm_mana < ch->mana_limit()) {
        snprintf(line, sizeof line, "\r\nМану (mana) до %d", ch->mana_limit());
        out += line;
        any = true;
    }
    if (!any) {
        static const char* const words[3] = {"НЕЧТО", "КАЧОК", "СЕКС-БОМБА"};
        act(ch, nullptr, words[std::clamp(ch->sex, 0, 2)], TO_CHAR, POS_DEAD,
            "Тебе больше нечего тренировать, ты $T!");
        return;
    }
    out += ".\r\n";
    write_to_char(out.c_str(), ch);
}

// True tells the caller to stop, with the message already written. do_train asks only after the
// limit check, so a full stat is reported as full even when no sessions are left.
bool no_train_left(CHAR_DATA* ch)
{
    if (ch->train > 0)
        return false;
    write_to_char("У тебя больше нет сессий тренировки.\r\n", ch);
    return true;
}

} // namespace

bool do_train(CHAR_DATA* ch, char* argument)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return false;
    if (!awake_and_not_fighting(ch))
        return false;
    if (!find_teacher(ch, ACT_TRAIN)) {
        write_to_char("Тут ты не можешь этого сделать.\r\n", ch);
        return false;
    }
    char word[MAX_INPUT_LENGTH];
    split_first_word(argument, word);
    if (!*word) {
        print_to_char(ch, "У тебя %d %s тренировки.\r\n", ch->train,
                      plural_form(ch->train, "сессия", "сессии", "сессий"));
        show_trainable(ch);
        return false;
    }
    for (const TrainStat& s : train_stats) {
        if (!keyword_matches(ch, word, s.words))
            continue;
        if (ch->perm_stat[s.stat] >= stat_limit(ch, s.stat)) {
            act(ch, nullptr, s.rus_name, TO_CHAR, POS_DEAD, "Параметр $T уже на максимуме.");
            return false;
        }
        if (no_train_left(ch))
            return false;
        // One session buys one point. recalc runs after the raise so that it works from the new
        // permanent value.
        --ch->train;
        ++ch->perm_stat[s.stat];
        ch->recalc();
        act(ch, nullptr, s.rus_name, TO_CHAR, POS_DEAD, "У тебя увеличивается $T!");
        act(ch, nullptr, s.rus_name, TO_ROOM, POS_RESTING, "$T $cr увеличивается!");
        return false;
    }
    const bool hp = keyword_matches(ch, word, "hp|здоровье|выносливость");
    if (hp || keyword_matches(ch, word, "mana|ману|мана")) {
        const int limit = hp ? ch->hit_limit() : ch->mana_limit();
        int& perm = hp ? ch->perm_hit : ch->perm_mana;
        if (perm >= limit) {
            write_to_char(hp ? "Ты не можешь стать ещё выносливее.\r\n" : "Ты не можешь накапливать ещё больше маны.\r\n",
                          ch);
            return false;
        }
        if (no_train_left(ch))
            return false;
        --ch->train;
        // A session gives 10, or less near the limit: at 195 of 200 it gives 5 and still costs a
        // whole session. The permanent, maximum and current values rise by the same amount, so the
        // gap between current and maximum stays as it was.
        const int add = std::min(10, limit - perm);
        perm += add;
        (hp ? ch->max_hit : ch->max_mana) += add;
        (hp ? ch->hit : ch->mana) += add;
        write_to_char(hp ? "Твоя жизненная стойкость увеличивается!\r\n" : "Твоя энергия увеличивается!\r\n", ch);
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING,
            hp ? "Жизненная стойкость $cr увеличивается!" : "Энергия $cr увеличивается!");
        return false;
    }
    // An unrecognised word costs nothing and gets the list of what can be trained.
    show_trainable(ch);
    return false;
}

// ---------------------------------------------------------------------------
// gain

bool do_gain(CHAR_DATA* ch, char* argument)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return false;
    char whole[MAX_INPUT_LENGTH];
    strzcpy(whole, int(sizeof whole), argument ? argument : "");
    // Keeps the whole argument so that names of several words reach gain_skill_or_group. The split
    // words serve only the subcommands.
    const char* wanted = strip_blanks(whole);
    char first[MAX_INPUT_LENGTH], second[MAX_INPUT_LENGTH], third[MAX_INPUT_LENGTH];
    char* rest = split_first_word(argument, first);
    rest = split_first_word(rest, second);
    split_first_word(rest, third);
    CHAR_DATA* teacher = nullptr;
    if (ch->in_room)
        for (CHAR_DATA* mob = ch->in_room->people; mob; mob = mob->next_in_room)
            if (mob->is_npc() && (mob->act & ACT_GAIN)) {
                // The first mobile with ACT_GAIN decides: if ch cannot see it, the teacher stays
                // null and no other is tried.
                teacher = can_see_char(ch, mob) ? mob : nullptr;
                break;
            }
    if (!*first) {
        write_to_char("Изучить что?\r\n", ch);
        return false;
    }
    // The two lists are handled before the teacher check, so they work anywhere. Outside creation,
    // a null teacher makes show_gain_list mark its rows red.
    if (keyword_matches(ch, first, "list|список")) {
        show_gain_list(ch, GAIN_LIST_AVAILABLE, teacher);
        return false;
    }
    if (keyword_matches(ch, first, "learned|известно")) {
        show_gain_list(ch, GAIN_LIST_LEARNED, teacher);
        return false;
    }
    if (!teacher) {
        write_to_char("Здесь некому тебя учить.\r\n", ch);
        return false;
    }
    if (keyword_matches(ch, first, "convert|преобразовать")) {
        if (!*second) {
            // Without further words the direction depends on what is at hand. Ten or more
            // practices are turned into training sessions: 37 give 3 and leave 7. With fewer than
            // ten, the training sessions are all turned into practices.
            if (ch->practice >= 10) {
                ch->train += ch->practice / 10;
                ch->practice %= 10;
                act(ch, nullptr, teacher, TO_CHAR, POS_DEAD, "$N переводит практики в тренировки.");
            } else if (ch->train <= 0) {
                refuse(ch, teacher, "У тебя не хватает практик и тренировок для преобразования!");
            } else {
                ch->practice += ch->train * 10;
                ch->train = 0;
                act(ch, nullptr, teacher, TO_CHAR, POS_DEAD, "$N переводит все имеющие тренировки в практики.");
            }
            return false;
        }
        int n = 0;
        // The count is the third word, after the kind to convert. Zero is refused here, since
        // read_count lets it through.
        if (!read_count(third, &n) || n <= 0) {
            write_to_char("Непонятно cколько и чего именно надо преобразовать!\r\n", ch);
            return false;
        }
        if (keyword_matches(ch, second, "prac|практики")) {
            if (n < 10 || n > ch->practice) {
                write_to_char("Недостаточно практик для конвертации в тренировки!\r\n", ch);
                return false;
            }
            // Only full tens are exchanged: a count of 25 adds 2 training sessions and takes 20
            // practices, leaving the other 5 untouched.
            ch->train += n / 10;
            ch->practice -= n / 10 * 10;
            act(ch, nullptr, teacher, TO_CHAR, POS_DEAD, "$N переводит десятки практик в тренировки.");
        } else if (keyword_matches(ch, second, "train|тренировки")) {
            // Ten practices a session: more than that many sessions would overflow.
            if (n > ch->train || n > (INT_MAX - ch->practice) / 10) {
                write_to_char("Недостаточно тренировок для конвертации в практики!\r\n", ch);
                return false;
            }
            ch->practice += n * 10;
            ch->train -= n;
            act(ch, nullptr, teacher, TO_CHAR, POS_DEAD, "$N переводит тренировки в практики.");
        }
        return false;
    }
    if (keyword_matches(ch, first, "points|очки|поинты")) {
        // Two training sessions lower the creation points by one. The points must be above 40, so
        // 41 can still become 40 but 40 goes no lower.
        if (ch->train <= 1) {
            write_to_char("У тебя недостаточно тренировок\r\n", ch);
        } else if (ch->pcdata->creation_points > 40) {
            ch->train -= 2;
            add_creation_points(ch, -1);
            act(ch, nullptr, teacher, TO_CHAR, POS_DEAD,
                "$N делится с Вами своей мудростью, рассказывает о разных полезных приёмах.");
            write_to_char("Вы чувствуете, что Ваши способности к обучению улучшаются.\r\n", ch);
        } else {
            write_to_char("Твои Creation Points уже на минимуме\r\n", ch);
        }
        return false;
    }
    // Whatever is no subcommand is taken as a name. The result is ignored because both success and
    // refusal are told inside.
    gain_skill_or_group(ch, wanted, teacher);
    return false;
}

// ---------------------------------------------------------------------------
// skills and spells

namespace {

// Reads the level range of the arguments; false, told, when they are wrong.
bool level_range(CHAR_DATA* ch, char* argument, int* low, int* high)
{
    char first[MAX_INPUT_LENGTH], second[MAX_INPUT_LENGTH];
    char* rest = split_first_word(argument, first);
    split_first_word(rest, second);
    *low = 1;
    *high = std::min(ch->level, 101);
    // With no argument the range runs from 1 to the character's own level, capped at 101.
    if (!*first)
        return true;
    if (keyword_matches(ch, first, "all|все")) {
        *high = 101;
        return true;
    }
    // Any number that is not plain digits, or too long for an int, is no
    // level at all.
    auto number = [](const char* text, int* out) {
        return is_number_text(text) && *text != '-' && *text != '+' && parse_int_in_range(text, 0, INT_MAX, out);
    };
    if (!number(first, low) || (*second && !number(second, high))) {
        write_to_char("Аргументы должны быть представлены числами или иметь значение all.\r\n", ch);
        return false;
    }
    // One number means that level alone: 20 gives the range 20 to 20.
    if (!*second)
        *high = *low;
    // Checked after the copy above, so a single number is held to the same bounds, and
    // list_by_level can count on levels of at least 1.
    if (*low < 1 || *low > 101 || *high < 1 || *high > 101) {
        write_to_char("Уровни должны быть от 1 до 101.\r\n", ch);
        return false;
    }
    if (*high < *low) {
        write_to_char("Экспериментируем?\r\n", ch);
        return false;
    }
    return true;
}

void list_by_level(CHAR_DATA* ch, char* argument, bool spells)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return;
    int low, high;
    if (!level_range(ch, argument, &low, &high))
        return;
    struct Entry {
        int level;
        const char* name;
        int sn;
    };
    std::vector<Entry> entries;
    for (int sn = 1; sn < MAX_SKILL; ++sn) {
        const SKILL_ENTRY& row = skill_table[sn];
        // The cast to bool matters: the masked flag is a bit value that need not be 1, so
        // comparing it directly with spells could fail.
        if (!row.name || ch->pcdata->learned[sn] <= 0 || bool(row.flags & SKILL_SPELL) != spells)
            continue;
        const int level = skill_level_for(ch, sn);
        if (level < low || level > high)
            continue;
        entries.push_back({level, reads_russian(ch) && *row.rus_name ? row.rus_name : row.name, sn});
    }
    if (entries.empty()) {
        write_to_char(spells ? "Ни одного заклинания не найдено.\r\n" : "Ни одного умения не найдено.\r\n", ch);
        return;
    }
    // Ordering by level first keeps the entries of a level together, which the headings below
    // depend on. Within a level, names are ordered by their bytes.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.level != b.level ? a.level < b.level : strcmp(a.name, b.name) < 0;
    });
    std::string out;
    char cell[256];
    // Listed levels are at least 1, so -1 makes the first entry print a heading.
    int level = -1;
    int on_line = 0;
    bool red = false;
    for (const Entry& e : entries) {
        const SKILL_ENTRY& row = skill_table[e.sn];
        if (e.level != level) {
            level = e.level;
            snprintf(cell, sizeof cell, "\r\nLevel %2d: ", level);
            out += cell;
            on_line = 0;
        }
        const bool allowed = skill_allowed_for(ch, row.flags, row.high_flags);
        red |= !allowed;
        const char colour = allowed ? 'w' : 'R';
        const bool long_name = strlen(e.name) >= 19;
        // A name of 19 bytes or more does not fit the 18-wide cell and starts a line of its own;
        // on_line is then set to 2, which pushes the next entry down. Short names go two to a
        // line. The ten spaces match the width of 'Level 12: '.
        if (long_name || on_line == 2) {
            out += "\r\n          ";
            on_line = 0;
        } else if (on_line == 1) {
            out += "   ";
        }
        if (long_name)
            snprintf(cell, sizeof cell, "{%c%54s ", colour, e.name);
        else
            snprintf(cell, sizeof cell, "{%c%-18s ", colour, e.name);
        out += cell;
        // A skill above the character's level shows as unavailable instead of its percent. The
        // default range stops at that level, so such entries turn up with the word for all or with
        // explicit numbers.
        if (ch->level >= e.level) {
            if (spells)
                snprintf(cell, sizeof cell, "%s, %3d mana", colour_percent(ch->pcdata->learned[e.sn]),
                         spell_mana_cost(ch, e.sn, ch->cast_level()));
            else
                snprintf(cell, sizeof cell, "%s          ", colour_percent(ch->pcdata->learned[e.sn]));
            out += cell;
        } else {
            out += "{w недоступно   ";
        }
        on_line = long_name ? 2 : on_line + 1;
    }
    out += "\r\n";
    if (red)
        out += "{w\r\nКрасным цветом выделены умения, недоступные в данный момент.\r\n";
    write_paged_to_char(out.c_str(), ch);
}

} // namespace

bool do_skills(CHAR_DATA* ch, char* argument)
{
    list_by_level(ch, argument, false);
    return false;
}

bool do_spells(CHAR_DATA* ch, char* argument)
{
    list_by_level(ch, argument, true);
    return false;
}

// ---------------------------------------------------------------------------
// showskill

bool do_showskill(CHAR_DATA* ch, char* argument)
{
    char name[MAX_INPUT_LENGTH];
    // A null argument becomes an empty name, for which showskill prints its prompt.
    strzcpy(name, int(sizeof name), argument ? argument : "");
    showskill(ch, strip_blanks(name));
    return false;
}

// ---------------------------------------------------------------------------
// The creation dialogue

bool customize_skills(CHAR_DATA* ch, const char* line)
{
    // True means the line was dealt with here, even if the request was refused. False means an
    // unknown word, or a character without pcdata, and leaves the line to the caller.
    if (!ch || !ch->pcdata)
        return false;
    char copy[MAX_INPUT_LENGTH];
    // Splitting is done on a writable copy because line is const. A null line becomes an empty one
    // and shows the available list.
    strzcpy(copy, int(sizeof copy), line ? line : "");
    char word[MAX_INPUT_LENGTH];
    // The rest of the line stays in one piece, so names of several words pass whole to the add,
    // drop and info branches.
    char* rest = strip_blanks(split_first_word(copy, word));
    if (!*word) {
        show_gain_list(ch, GAIN_LIST_AVAILABLE, nullptr);
        return true;
    }
    if (keyword_matches(ch, word, "help|справка")) {
        if (ch->desc)
            help_to_descriptor(ch->desc, *rest ? rest : "__get_group_help", false);
        return true;
    }
    if (keyword_matches(ch, word, "add|добавить")) {
        // The selected list follows only a successful change, here and for drop; after a failure
        // the refusal stands alone.
        if (gain_skill_or_group(ch, rest, nullptr))
            show_gain_list(ch, GAIN_LIST_SELECTED, nullptr);
        return true;
    }
    if (keyword_matches(ch, word, "drop|убрать")) {
        if (drop_skill_or_group(ch, rest))
            show_gain_list(ch, GAIN_LIST_SELECTED, nullptr);
        return true;
    }
    if (keyword_matches(ch, word, "premise|цены")) {
        if (ch->desc)
            help_to_descriptor(ch->desc, "premise", false);
        return true;
    }
    if (keyword_matches(ch, word, "list|список")) {
        show_gain_list(ch, GAIN_LIST_AVAILABLE, nullptr);
        return true;
    }
    if (keyword_matches(ch, word, "learned|известно")) {
        show_gain_list(ch, GAIN_LIST_LEARNED, nullptr);
        return true;
    }
    if (keyword_matches(ch, word, "selected|выбрано")) {
        show_gain_list(ch, GAIN_LIST_SELECTED, nullptr);
        return true;
    }
    if (keyword_matches(ch, word, "info|инфо|showskill|чтозанавык")) {
        showskill(ch, rest);
        return true;
    }
    return false;
}
