// The immortals' editors: set, flag and string.
#include "set.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "act.h"
#include "act_wiz.h"
#include "arguments.h"
#include "comm.h"
#include "find.h"
#include "flags.h"
#include "forms.h"
#include "handlers.h"
#include "keywords.h"
#include "level_stats.h"
#include "lookup.h"
#include "mem.h"
#include "name_lists.h"
#include "save.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "util.h"
#include "visibility.h"

namespace {

// The trust at which set_security drops its limits and set_room lets a player into private rooms
// he does not own.
constexpr int TRUST_IMPLEMENTOR = 110;
constexpr int FIND_ANYWHERE = FIND_TELL | FIND_NO_VISIBILITY;
constexpr size_t SET_VALUE_SIZE = 1024;
constexpr size_t DESCRIPTION_LIMIT = 4588;
// The "changed" bit of an area: the mansion area is written with the home.
constexpr int64_t AREA_CHANGED = 0x1;
// Ten real days of play make one game year: 10 times 86400 seconds.
constexpr int SECONDS_PER_GAME_YEAR = 864000;
// The wait after a divorce in seconds, 30 days of 86400.
constexpr int64_t MARRY_WAIT = 2592000;
constexpr int SECONDS_PER_DAY = 86400;

void say(CHAR_DATA* ch, const char* text)
{
    write_to_char(text, ch);
}

// "{/" becomes a line break; with dollars, "{S" becomes "$", so that an
// immortal can write the message formatter's codes.
std::string expand_line_breaks(const char* text, bool dollars)
{
    // "a{/b" becomes "a", a line break and "b". Other codes, such as "{W", are copied unchanged.
    // Looking at p[1] stays within the string, because a final "{" is followed by the terminator.
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '{' && p[1] == '/') {
            out += "\r\n";
            ++p;
        } else if (dollars && p[0] == '{' && p[1] == 'S') {
            out += '$';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Setters of set_char_fields

bool range_refused(CHAR_DATA* actor, int value, int low, int high, const char* refusal)
{
    // Both bounds are allowed values. The result is true when the value was refused and the actor
    // told, so setters return false on it.
    if (value >= low && value <= high)
        return false;
    say(actor, refusal);
    return true;
}

// Setters share one contract: true means the value is stored and set_char reports it, false means
// the actor has already had his answer. The upper limit depends on the target, so refusal_format
// needs exactly one %d for it.
bool set_stat(CHAR_DATA* actor, CHAR_DATA* target, int value, int stat, const char* refusal_format)
{
    const int limit = stat_limit(target, stat);
    if (value < 3 || value > limit) {
        send_formatted(write_to_char, actor, refusal_format, limit);
        return false;
    }
    // Only the permanent value is written here; recalc() then brings the figures that depend on it
    // up to date.
    target->perm_stat[stat] = value;
    target->recalc();
    return true;
}

bool set_str(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    return set_stat(a, t, n, STAT_STR, "Strength range is 3 to %d\r\n.");
}
bool set_int(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    return set_stat(a, t, n, STAT_INT, "Intellect range is 3 to %d\r\n.");
}
bool set_wis(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    return set_stat(a, t, n, STAT_WIS, "Wisdom range is 3 to %d\r\n.");
}
bool set_dex(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    return set_stat(a, t, n, STAT_DEX, "Dexterity range is 3 to %d\r\n.");
}
bool set_con(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    return set_stat(a, t, n, STAT_CON, "Constitution range is 3 to %d\r\n.");
}

// Goes through pcdata without a test. It relies on its table row being for players only and on
// set_char turning away players without a record.
bool set_pk(CHAR_DATA*, CHAR_DATA* t, int n, const char*)
{
    t->pcdata->pk_status = n;
    return true;
}

bool set_sex(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (range_refused(a, n, 0, 2, "Sex range is 0 to 2.\r\n"))
        return false;
    t->sex = n;
    // Players keep a second, true sex that must change along with the visible one; for mobiles
    // only the first is written.
    if (t->is_pc())
        t->true_sex = n;
    return true;
}

bool set_class(CHAR_DATA* a, CHAR_DATA* t, int, const char* text)
{
    // The class is given by name, not number, so the numeric argument is ignored. An unknown name
    // is answered with the names from class_table.
    const int index = class_index(text);
    if (index < 0) {
        std::string list = "Possible classes are: ";
        for (int i = 0; i < CLASS_COUNT; ++i) {
            list += ' ';
            list += class_table[i].name;
        }
        list += ".\r\n";
        say(a, list.c_str());
        return false;
    }
    t->pcdata->char_class = index;
    return true;
}

// Only the level field changes. A mobile's hit points, mana and armour are not remade here;
// set_mob_bonus does that, using the level it finds.
bool set_level(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (n < 0 || n > MAX_LEVEL) {
        send_formatted(write_to_char, a, "Level range is 0 to %d.\r\n", MAX_LEVEL);
        return false;
    }
    t->level = n;
    return true;
}

// Turns an age into played seconds, 17 being the age at zero. Age 20 in a session of 3600 seconds
// stores 3 * 864000 - 3600 = 2588400, and adding the session gives the full three years again. Age
// 17 stores a negative number for the same reason.
bool set_age(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (n < 17) {
        say(a, "Age must be >=17.\r\n");
        return false;
    }
    // The age counts the seconds of this session too.
    t->pcdata->played = int64_t(n - 17) * SECONDS_PER_GAME_YEAR - (current_time - t->pcdata->logon);
    return true;
}

bool set_marry(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    // For 10 days the stored divorce is 2592000 - 864000 = 1728000 seconds ago: 20 days of the 30
    // have passed and 10 are left. The values 0 and -1 are stored as they are instead of being
    // turned into a time.
    if (n < -1) {
        say(a, "Marry time must be > -2 (days).\r\n");
        return false;
    }
    // The days left before the player may marry again: the wait runs from
    // the divorce.
    t->pcdata->last_divorce = n <= 0 ? n : current_time - MARRY_WAIT + int64_t(n) * SECONDS_PER_DAY;
    return true;
}

bool set_cp(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (n < 40) {
        say(a, "CP must be >40.\r\n");
        return false;
    }
    t->pcdata->creation_points = n;
    return true;
}

bool set_race(CHAR_DATA* a, CHAR_DATA* t, int, const char* text)
{
    // Two lookups tell an unknown race from one that exists but is closed to players. Mobiles may
    // be given either kind.
    RACE_DATA* race = race_by_name(text, false);
    if (!race) {
        say(a, "Некорректная раса.\r\n");
        return false;
    }
    if (t->is_pc() && !race_by_name(text, true)) {
        say(a, "Раса не для игроков.\r\n");
        return false;
    }
    // The form has to go before anything is measured, so that the sums below and the new race
    // apply to the character's own body.
    if (t->is_morphed())
        leave_form(t);
    // Both sums must be taken before t->race changes, because race_base answers for the race the
    // character has at that moment.
    int old_sum = 0;
    int old_base = 0;
    for (int stat = 0; stat < MAX_STATS; ++stat) {
        old_sum += t->perm_stat[stat];
        old_base += race_base(t, stat);
    }
    t->race = race;
    reset_char_race_traits(t, false);
    if (t->is_pc()) {
        // What was trained above the old race's base is paid back.
        for (int stat = 0; stat < MAX_STATS; ++stat)
            t->perm_stat[stat] = race_base(t, stat);
        // With old statistics adding up to 80 over a base of 65, the player gets 15 trains back
        // and starts from the new race's base values.
        t->train += old_sum - old_base;
    }
    t->reset_affects(false);
    return true;
}

bool set_gold(CHAR_DATA*, CHAR_DATA* t, int n, const char*)
{
    t->gold = n;
    return true;
}
bool set_silver(CHAR_DATA*, CHAR_DATA* t, int n, const char*)
{
    t->silver = n;
    return true;
}
bool set_exp(CHAR_DATA*, CHAR_DATA* t, int n, const char*)
{
    t->exp = n;
    return true;
}

const char* const HP_RANGE = "Допустимый диапазон очков здоровья от -10 до 300,000.\r\n";
const char* const MANA_RANGE = "Допустимый диапазон очков маны от 0 до 300,000.\r\n";

// The permanent maximum follows the new one; in a form it is the own
// body's, which the form multiplies.
void move_permanent(CHAR_DATA* t, int& permanent, int old_max, int new_max, double TRANSMUTTER_FORM::*factor)
{
    // Callers must pass the old maximum before overwriting it, since the permanent value moves by
    // the difference and is not set outright. The factor argument selects the form's multiplier
    // for hit points or for mana.
    double difference = double(new_max) - old_max;
    const TRANSMUTTER_FORM* form = get_char_form(t);
    // In a form with factor 3, raising the maximum by 500 gives 166.67, plus 0.5 is 167.17, and
    // the cast below cuts it to 167. Adding half with the sign of the difference rounds losses the
    // same way as gains. A factor of zero or less is ignored, which also avoids dividing by zero.
    if (form && form->*factor > 0)
        difference = difference / (form->*factor) + (difference >= 0 ? 0.5 : -0.5);
    // The sum is made in 64 bits and then limited, so an extreme permanent value stops at the int
    // range instead of wrapping.
    permanent = int(std::clamp<int64_t>(int64_t(permanent) + int64_t(difference), INT_MIN, INT_MAX));
}

bool set_max_hp(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (range_refused(a, n, -10, 300000, HP_RANGE))
        return false;
    // Must come before the next line, which overwrites the old maximum this call needs. Assigning
    // max_hit first would make the difference zero.
    move_permanent(t, t->perm_hit, t->max_hit, n, &TRANSMUTTER_FORM::hit);
    t->max_hit = t->hit = n;
    return true;
}
bool set_max_mana(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (range_refused(a, n, 0, 300000, MANA_RANGE))
        return false;
    move_permanent(t, t->perm_mana, t->max_mana, n, &TRANSMUTTER_FORM::mana);
    // The current mana is filled to the new maximum as well; set_mana changes the current value
    // alone.
    t->max_mana = t->mana = n;
    return true;
}
// The moves have no permanent maximum of their own: the statistics give it.
bool set_max_move(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (range_refused(a, n, 0, 300000, "Допустимый диапазон очков движения от 0 to 300,000.\r\n"))
        return false;
    // Both the maximum and the current moves are written, as with hit points and mana.
    t->max_move = t->move = n;
    return true;
}

bool set_hp(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (range_refused(a, n, -10, 300000, HP_RANGE))
        return false;
    // Only the current points change. They are checked against the fixed range, not against
    // max_hit, so they may stand above the maximum.
    t->hit = n;
    return true;
}
bool set_mana(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (range_refused(a, n, 0, 300000, MANA_RANGE))
        return false;
    t->mana = n;
    return true;
}
bool set_move(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (range_refused(a, n, 0, 300000, "Допустимый диапазон очков движения от 0 до 300,000.\r\n"))
        return false;
    t->move = n;
    return true;
}

bool set_size(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (range_refused(a, n, 0, 5,
                      "Допустимые размеры: 0(tiny), 1(small), 2(medium), 3(large), 4(huge), 5(giant).\r\n"))
        return false;
    t->size = n;
    return true;
}

// The level and percent additions, by the row's own name.
bool set_bonus(CHAR_DATA* a, CHAR_DATA* t, int n, const char* field)
{
    // The change goes to the mobile's prototype and not just to this mobile; see set_mob_bonus.
    return set_mob_bonus(a, t, field, n);
}
// Each use creates one setter and passes its own field name as text: BONUS_SETTER(lac0) makes
// set_lac0, which sends "lac0". That text has to match a name in bonus_slots exactly, or
// set_mob_bonus refuses it.
#define BONUS_SETTER(field) \
    bool set_##field(CHAR_DATA* a, CHAR_DATA* t, int n, const char*) { return set_bonus(a, t, n, #field); }
BONUS_SETTER(ldr)
BONUS_SETTER(lhr)
BONUS_SETTER(lac0)
BONUS_SETTER(lac1)
BONUS_SETTER(lac2)
BONUS_SETTER(lac3)
BONUS_SETTER(lhp)
BONUS_SETTER(lmana)
BONUS_SETTER(pdr)
BONUS_SETTER(phr)
BONUS_SETTER(pac0)
BONUS_SETTER(pac1)
BONUS_SETTER(pac2)
BONUS_SETTER(pac3)
BONUS_SETTER(php)
BONUS_SETTER(pmana)
#undef BONUS_SETTER

bool set_prac(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (range_refused(a, n, 0, 500, "Допустимое количество практик от 0 to 500.\r\n"))
        return false;
    t->practice = n;
    return true;
}

bool set_align(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (range_refused(a, n, -1000, 1000, "Допустимый диапазон характера от -1000 до 1000.\r\n"))
        return false;
    // Goes through the character's own method instead of assigning the field, so that whatever
    // belongs to a change of alignment stays in one place.
    t->change_alignment(n);
    return true;
}

bool set_ethos(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (range_refused(a, n, 0, 3, "Этос(ethos) должен быть в промежутке от 0 до 3.\r\n"))
        return false;
    t->pcdata->ethos = n;
    return true;
}

bool set_train(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    if (range_refused(a, n, 0, 110, "Допустимое количество тренировок от 0 до 110.\r\n"))
        return false;
    t->train = n;
    return true;
}

// Shared by the four condition setters; condition is the index into the player's array. The value
// -1 is a permitted state below zero, not an error mark.
bool set_condition(CHAR_DATA* a, CHAR_DATA* t, int n, int condition, const char* refusal)
{
    if (range_refused(a, n, -1, 100, refusal))
        return false;
    t->pcdata->condition[condition] = n;
    return true;
}
bool set_thirst(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    return set_condition(a, t, n, COND_THIRST, "Допустимая степень жажды от -1(мучения) до 100(доволен).\r\n");
}
bool set_hunger(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    return set_condition(a, t, n, COND_HUNGER,
                         "Допустимая степень сытости от -1(голоден) до 100(сыт до упора).\r\n");
}
bool set_drunk(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    return set_condition(a, t, n, COND_DRUNK,
                         "Допустимое алкогольное опьянение от -1(как стёклышко) до 100(в дым).\r\n");
}
bool set_full(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    return set_condition(a, t, n, COND_FULL, "Full range is -1 to 100.\r\n");
}

bool set_qp(CHAR_DATA*, CHAR_DATA* t, int n, const char*)
{
    t->pcdata->quest_points = n;
    return true;
}

bool set_security(CHAR_DATA* a, CHAR_DATA* t, int n, const char*)
{
    // The limit below comes from the actor's player record, which a mobile does not have.
    if (a->is_npc() || !a->pcdata) {
        say(a, "А низьзя!\r\n");
        return false;
    }
    // Below the implementor's trust nobody can grant more than he holds: an actor with security 5
    // may give 0 to 5. From that trust upwards the number is not limited.
    if (trust_level(a) < TRUST_IMPLEMENTOR && (n < 0 || n > a->pcdata->security)) {
        if (a->pcdata->security > 0)
            send_formatted(write_to_char, a, "Valid security is 0-%d.\r\n", a->pcdata->security);
        else
            say(a, "Valid security is 0 only.\r\n");
        return false;
    }
    t->pcdata->security = n;
    return true;
}

bool set_timer(CHAR_DATA*, CHAR_DATA* t, int n, const char*)
{
    t->timer = n;
    return true;
}

// Returns false on success as well, because it reports the outcome itself and the closing message
// of set_char would come as a second answer.
bool set_hunt(CHAR_DATA* a, CHAR_DATA* t, int, const char* text)
{
    if (!text_differs(text, "none")) {
        t->hunting = nullptr;
        say(a, "Target cleared.\r\n");
        return false;
    }
    // The search starts from the actor, not from the hunting mobile, so numbering and keywords
    // work as they do in his other commands.
    CHAR_DATA* prey = find_char_in_world(a, text, FIND_ANYWHERE, '1');
    if (!prey)
        return false;
    t->hunting = prey;
    act(a, char_display_name(t), prey, TO_CHAR | TO_SELF, POS_DEAD, "{Y$t{w now will hunt to $N...");
    return false;
}

} // namespace

// set_char looks a field up by exact name and stops at the row with the null name, so new rows go
// above it. A setter that reads its text argument, like those of class, race and hunt, needs the
// SET_TEXT bit, or it is handed a null pointer. A row open to mobiles needs a setter that does not
// rely on pcdata.
const SetCharField set_char_fields[] = {
    {"str", "Strength", set_str, 0x21, 109, 103},
    {"int", "Intellect", set_int, 0x21, 109, 103},
    {"wis", "Wisdom", set_wis, 0x21, 109, 103},
    {"dex", "Dexterity", set_dex, 0x21, 109, 103},
    {"con", "Constitution", set_con, 0x21, 109, 103},
    {"pk", "PK", set_pk, 0x21, 103, 103},
    {"sex", "Sex", set_sex, 0x03, 103, 103},
    {"class", "Class", set_class, 0x29, 109, 103},
    {"level", "Level", set_level, 0x02, 106, 103},
    {"age", "Age/Time", set_age, 0x21, 109, 103},
    {"marry", "Days to marry", set_marry, 0x21, 109, 103},
    {"cp", "Cr.Points", set_cp, 0x21, 109, 109},
    {"race", "Race", set_race, 0x2b, 109, 103},
    {"gold", "Gold", set_gold, 0x23, 109, 108},
    {"silver", "Silver", set_silver, 0x23, 109, 108},
    {"exp", "Experience", set_exp, 0x21, 109, 109},
    {"max_hp", "Hp", set_max_hp, 0x23, 109, 103},
    {"max_mana", "Mana", set_max_mana, 0x23, 109, 103},
    {"max_move", "Moves", set_max_move, 0x23, 109, 103},
    {"hp", "Hp", set_hp, 0x23, 106, 103},
    {"mana", "Mana", set_mana, 0x23, 106, 103},
    {"move", "Moves", set_move, 0x23, 106, 103},
    {"size", "Size", set_size, 0x23, 109, 103},
    {"ldr", "level_add.damroll", set_ldr, 0x02, 106, 103},
    {"lhr", "level_add.hitroll", set_lhr, 0x02, 106, 103},
    {"lac0", "level_add.armor_class[0]", set_lac0, 0x02, 106, 103},
    {"lac1", "level_add.armor_class[1]", set_lac1, 0x02, 106, 103},
    {"lac2", "level_add.armor_class[2]", set_lac2, 0x02, 106, 103},
    {"lac3", "level_add.armor_class[3]", set_lac3, 0x02, 106, 103},
    {"lhp", "level_add.hp", set_lhp, 0x02, 106, 103},
    {"lmana", "level_add.mana", set_lmana, 0x02, 106, 103},
    {"pdr", "percent_add.damroll", set_pdr, 0x02, 106, 103},
    {"phr", "percent_add.hitroll", set_phr, 0x02, 106, 103},
    {"pac0", "percent_add.armor_class[0]", set_pac0, 0x02, 106, 103},
    {"pac1", "percent_add.armor_class[1]", set_pac1, 0x02, 106, 103},
    {"pac2", "percent_add.armor_class[2]", set_pac2, 0x02, 106, 103},
    {"pac3", "percent_add.armor_class[3]", set_pac3, 0x02, 106, 103},
    {"php", "percent_add.hp", set_php, 0x02, 106, 103},
    {"pmana", "percent_add.mana", set_pmana, 0x02, 106, 103},
    {"prac", "Practices", set_prac, 0x21, 109, 103},
    {"align", "Align", set_align, 0x23, 109, 103},
    {"ethos", "Ethos", set_ethos, 0x21, 102, 102},
    {"train", "Trains", set_train, 0x21, 109, 103},
    {"thirst", "Thirst", set_thirst, 0x21, 107, 103},
    {"hunger", "Hunger", set_hunger, 0x21, 107, 103},
    {"drunk", "Drunk", set_drunk, 0x21, 107, 103},
    {"full", "Full", set_full, 0x21, 107, 103},
    {"qp", "Quest points", set_qp, 0x21, 109, 108},
    {"security", "Security", set_security, 0x01, 109, 109},
    {"timer", "Timer", set_timer, 0x23, 109, 109},
    {"hunt", "Hunt victim", set_hunt, 0x0a, 109, 109},
    {nullptr, nullptr, nullptr, 0, 0, 0},
};

// A new row for characters also needs a branch in flag_word, otherwise do_flag finds no word and
// changes nothing. The config row is the exception, handled in do_flag itself. Objects, rooms and
// areas have a single word each, so their row's name is not looked at there.
const FlagField flag_fields[] = {
    {"act", "Mob Action", FLAG_ON_MOBILES, 106, &mob_act_flag_table},
    {"off", "Mob Offence", FLAG_ON_MOBILES, 106, &offensive_flag_table},
    {"imm", "Immunity", FLAG_ON_PLAYERS | FLAG_ON_MOBILES, 106, &immunity_flag_table},
    {"res", "Resistance", FLAG_ON_PLAYERS | FLAG_ON_MOBILES, 106, &resistance_flag_table},
    {"vuln", "Vulnerability", FLAG_ON_PLAYERS | FLAG_ON_MOBILES, 106, &vulnerability_flag_table},
    {"form", "Form", FLAG_ON_PLAYERS | FLAG_ON_MOBILES, 106, &form_flag_table},
    {"parts", "Parts", FLAG_ON_PLAYERS | FLAG_ON_MOBILES, 106, &body_part_flag_table},
    {"plr", "Player", FLAG_ON_PLAYERS, 107, &plr_act_flag_table},
    {"comm", "Comm", FLAG_ON_PLAYERS, 107, &comm_flag_table},
    {"config", "Config", FLAG_ON_PLAYERS, 107, &config_flag_table},
    {"room", "Room", FLAG_ON_ROOMS, 107, &room_flag_table},
    {"extra", "Object extra", FLAG_ON_OBJECTS, 107, &extra_flag_table},
    {"area", "Area", FLAG_ON_AREAS, 106, &area_flag_table},
    {nullptr, nullptr, 0, 0, nullptr},
};

// ---------------------------------------------------------------------------
// Numbers

int set_typed_number(const char* text)
{
    // Limits the number instead of cutting off its upper bits: "5000000000" becomes 2147483647,
    // not some unrelated value.
    return int(std::clamp<int64_t>(set_typed_number64(text), INT_MIN, INT_MAX));
}

int64_t set_typed_number64(const char* text)
{
    // Anything that is not a number counts as 0. Callers for whom 0 would be a real change have to
    // test the text themselves, as set_room and set_skill do.
    if (!is_number_text(text))
        return 0;
    // Beyond 64 bits strtoll answers the limit of the number's sign.
    return int64_t(strtoll(text, nullptr, 10));
}

// ---------------------------------------------------------------------------
// The mobile's additions

namespace {

// A slot reaches its value in one of two ways: by the member pointer when armor is -1, or by the
// armour index, in which case field is null.
struct BonusSlot {
    const char* name;
    int MOB_LEVEL_ADJUST::*field;
    int armor; // -1: not an armour class
    bool percent;
};
// The "l" and "p" rows name the same members; the percent flag decides whether they are taken from
// percent_add or level_add.
constexpr BonusSlot bonus_slots[] = {
    {"ldr", &MOB_LEVEL_ADJUST::damroll, -1, false},
    {"lhr", &MOB_LEVEL_ADJUST::hitroll, -1, false},
    {"lac0", nullptr, 0, false},
    {"lac1", nullptr, 1, false},
    {"lac2", nullptr, 2, false},
    {"lac3", nullptr, 3, false},
    {"lhp", &MOB_LEVEL_ADJUST::hp, -1, false},
    {"lmana", &MOB_LEVEL_ADJUST::mana, -1, false},
    {"pdr", &MOB_LEVEL_ADJUST::damroll, -1, true},
    {"phr", &MOB_LEVEL_ADJUST::hitroll, -1, true},
    {"pac0", nullptr, 0, true},
    {"pac1", nullptr, 1, true},
    {"pac2", nullptr, 2, true},
    {"pac3", nullptr, 3, true},
    {"php", &MOB_LEVEL_ADJUST::hp, -1, true},
    {"pmana", &MOB_LEVEL_ADJUST::mana, -1, true},
};

} // namespace

// Stores the addition in the prototype and rebuilds this one mobile from it. Others already made
// from the same prototype are not touched here, although they share the changed record.
bool set_mob_bonus(CHAR_DATA* actor, CHAR_DATA* mobile, const char* field, int value)
{
    const BonusSlot* slot = nullptr;
    for (const BonusSlot& row : bonus_slots)
        if (field && !strcmp(row.name, field))
            slot = &row;
    // Players, a null mobile and mobiles without a prototype all end up with a null proto and get
    // the same refusal as an unknown field.
    MOB_INDEX_DATA* proto = mobile && mobile->is_npc() ? mobile->prototype : nullptr;
    if (!slot || !proto) {
        say(actor, "Нет такой опции.\r\n");
        return false;
    }
    // A percentage stops at -100, where the whole figure is already taken away; level additions
    // may go down to -10000. The upper bound is the same for both.
    const int low = slot->percent ? -100 : -10000;
    const int high = 10000;
    if (value < low || value > high) {
        send_formatted(write_to_char, actor, "Допустимые значения параметра от %d до %d.\r\n", low, high);
        return false;
    }
    MOB_LEVEL_ADJUST& adjust = slot->percent ? proto->percent_add : proto->level_add;
    // The armour test has to come first, because armour rows have a null member pointer that must
    // not be followed.
    if (slot->armor >= 0)
        adjust.armor_class[slot->armor] = value;
    else
        adjust.*(slot->field) = value;

    // The prototype's standard figures at the mobile's level, then the
    // mobile made from them again.
    set_proto_stats_at_level(proto, mobile->level);

    // The permanent values are overwritten with the prototype's fresh figures before the
    // percentages go on top. Starting from the mobile's present values would add the percentages
    // again with each use of the command.
    mobile->perm_hit = proto->hit;
    mobile->perm_mana = proto->mana;
    mobile->perm_damroll = proto->damroll;
    mobile->perm_hitroll = proto->hitroll;
    for (int k = 0; k < 4; ++k)
        mobile->perm_armor[k] = proto->armor[k];
    // A prototype with attack type 0 does not name one, so the mobile keeps the type it has.
    mobile->attack_type = int8_t(proto->attack_type ? proto->attack_type : mobile->attack_type);
    apply_mob_adjustments(mobile, proto->percent_add);
    mobile->recalc();
    // These come after recalc(), because the maximums are only current then. As a side effect, any
    // change of a bonus restores the mobile to full hit points and mana.
    mobile->hit = mobile->max_hit;
    mobile->mana = mobile->max_mana;
    return true;
}

// ---------------------------------------------------------------------------
// set

namespace {

// Lists only the fields the reader can use, with the targets each one accepts. The conditions
// mirror may_set and should be changed together with it.
void show_char_fields(CHAR_DATA* ch)
{
    const int trust = trust_level(ch);
    std::string list;
    for (const SetCharField* row = set_char_fields; row->name; ++row) {
        std::string column;
        if ((row->bits & SET_ON_PLAYERS) && trust >= row->level)
            column += "{GPC ";
        // "Self" appears only between the two levels. For a row with 109 and 103, trust 105 sees
        // "Self", while trust 109 sees "PC" instead, which already includes himself.
        if ((row->bits & SET_SELF) && trust < row->level && trust >= row->self_level)
            column += "{RSelf ";
        if (row->bits & SET_ON_MOBILES)
            column += "{WNPC ";
        // Leaves out player fields that are beyond the reader's trust.
        if (column.empty())
            continue;
        char line[512];
        snprintf(line, sizeof line, "{C%-8s - {wSet {C%s{w (accept %s parameter), %s\r\n", row->name,
                 row->description, (row->bits & SET_TEXT) ? "text" : "number", column.c_str());
        list += line;
    }
    list += "\r\n";
    say(ch, list.c_str());
}

// Whether the actor may set the row on the target; tells him why not.
bool may_set(CHAR_DATA* ch, CHAR_DATA* victim, const SetCharField& row)
{
    // For a mobile only the row's mobile bit decides; the two trust levels are compared for
    // players alone.
    if (victim->is_npc()) {
        if (row.bits & SET_ON_MOBILES)
            return true;
        say(ch, "Это можно изменять только у PC.\r\n");
        return false;
    }
    if (!(row.bits & SET_ON_PLAYERS)) {
        say(ch, "Это можно изменять только у NPC.\r\n");
        return false;
    }
    const int trust = trust_level(ch);
    if (trust >= row.level)
        return true;
    // Between the two levels the field is open, but only on the actor himself, so the refusal
    // differs from the one for too little trust.
    if ((row.bits & SET_SELF) && trust >= row.self_level) {
        if (victim == ch)
            return true;
        say(ch, "Ты можешь это делать только на себя.\r\n");
        return false;
    }
    say(ch, "Тебе это нельзя менять.\r\n");
    return false;
}

void set_char(CHAR_DATA* ch, char* argument)
{
    char name[SET_VALUE_SIZE];
    char field[SET_VALUE_SIZE];
    argument = split_first_word(argument, name);
    argument = split_first_word(argument, field);
    // The value is the whole rest of the line, not one word, so names with spaces reach the setter
    // complete. Text beyond the buffer is cut off.
    char value[SET_VALUE_SIZE];
    snprintf(value, sizeof value, "%s", argument ? argument : "");

    if (!name[0]) {
        show_char_fields(ch);
        return;
    }
    CHAR_DATA* victim = find_char_in_world(ch, name, FIND_ANYWHERE, '1');
    if (!victim)
        return;
    const int number = is_number_text(value) ? set_typed_number(value) : 0;

    const SetCharField* row = set_char_fields;
    // Field names must be typed in full: unlike the kinds in do_set, they are compared with
    // strcmp. The loop ends on the null row when nothing matches.
    while (row->name && strcmp(row->name, field))
        ++row;
    if (!row->name) {
        say(ch, "Нет такой опции.\r\n");
        return;
    }
    if (!may_set(ch, victim, *row))
        return;
    // Player-only setters reach into the player record.
    if (!victim->is_npc() && !victim->pcdata)
        return;
    const bool text = (row->bits & SET_TEXT) != 0;
    // The setter receives either the number or the text, never both; the other one is 0 or null.
    // On false it has already answered, so nothing more is sent.
    if (!row->setter(ch, victim, text ? 0 : number, text ? value : nullptr))
        return;
    // TO_NOLINEFEED is needed because both formats end with their own line break.
    if (text)
        act(ch, value, victim, TO_CHAR | TO_SELF | TO_NOLINEFEED, POS_DEAD, "%s $N set to {C$t{w.\r\n", row->description);
    else
        act(ch, nullptr, victim, TO_CHAR | TO_SELF | TO_NOLINEFEED, POS_DEAD, "%s $N set to {C%d{w.\r\n", row->description,
            number);
}

void obj_syntax(CHAR_DATA* ch)
{
    say(ch, "Syntax:\r\n");
    say(ch, "  set obj <object> <field> <value>\r\n");
    say(ch, "  Field being one of:\r\n");
    say(ch, "    value0 value1 value2 value3 value4 (v1-v4)\r\n");
    say(ch, "    extra wear level weight condition cost timer charges material sex\r\n");
}

// The value slot the field names exactly: "value2", "v2" or the type's name.
int value_slot(const OBJ_DATA* obj, const char* field)
{
    // For slot 2 this accepts "value2", "v2" or the name the item's type gives that slot. The
    // result is -1 when nothing fits, which sends set_obj on to the fixed fields.
    for (int slot = 0; slot < 5; ++slot) {
        const std::string longer = "value" + std::to_string(slot);
        const std::string shorter = "v" + std::to_string(slot);
        if (longer == field || shorter == field ||
            !strcmp(item_value_name(obj->item_type, slot), field))
            return slot;
    }
    return -1;
}

void set_obj(CHAR_DATA* ch, char* argument)
{
    char name[SET_VALUE_SIZE];
    char field[SET_VALUE_SIZE];
    char value[SET_VALUE_SIZE];
    argument = split_first_word(argument, name);
    argument = split_first_word(argument, field);
    split_first_word(argument, value);
    if (!name[0] || !field[0] || !value[0]) {
        obj_syntax(ch);
        return;
    }
    OBJ_DATA* obj = find_obj_in_world(ch, name, '1');
    if (!obj) {
        say(ch, "Hичего не найдено ни на небе, ни на земле.\r\n");
        return;
    }
    const int number = set_typed_number(value);
    // Value slots are tried before the fixed fields, so when an item type calls one of its values
    // by a word such as "charges", that slot is written and not the object's field.
    const int slot = value_slot(obj, field);
    if (slot == 0) {
        // The first value is capped at 110 whatever the item type; a larger number is lowered
        // without a message. The other slots take the number as typed.
        obj->value[0] = std::min(number, 110);
    } else if (slot > 0) {
        obj->value[slot] = number;
    } else if (keyword_matches(ch, field, "extra|экстра")) {
        // The extra flags fill 64 bits, so the text is parsed again; number has already been
        // limited to the int range and would lose the high flags.
        obj->extra_flags = set_typed_number64(value);
    } else if (keyword_matches(ch, field, "wear|одевание")) {
        obj->wear_flags = number;
    } else if (keyword_matches(ch, field, "level|уровень")) {
        obj->level = number;
    } else if (keyword_matches(ch, field, "weight|вес")) {
        obj->weight = number;
    } else if (keyword_matches(ch, field, "condition|состояние")) {
        obj->condition = number;
    } else if (keyword_matches(ch, field, "charges|заряды")) {
        obj->charges = number;
    } else if (keyword_matches(ch, field, "cost|цена")) {
        obj->cost = number;
    } else if (keyword_matches(ch, field, "timer|таймер")) {
        obj->timer = number;
    } else if (keyword_matches(ch, field, "material|материал")) {
        // Materials are given by name. Index 0 is refused along with the negative ones, so this
        // command cannot clear a material.
        const int material = material_index(value);
        if (material <= 0) {
            say(ch, "Нет такого материала.\r\n");
            return;
        }
        obj->material = material;
    } else if (keyword_matches(ch, field, "sex|род")) {
        // Out-of-range values are moved to the nearest end instead of being refused: 7 becomes 3,
        // and -2 becomes 0.
        obj->gender = std::clamp(number, 0, 3);
    } else {
        obj_syntax(ch);
        return;
    }
    say(ch, "Ok.\r\n");
}

void room_syntax(CHAR_DATA* ch)
{
    say(ch, "Syntax:\r\n");
    say(ch, "  set room <location/this/here/здесь> <field> <value>\r\n");
    say(ch, "  Field being one of:\r\n");
    say(ch, "    flags sector homecondition\r\n");
}

void set_room(CHAR_DATA* ch, char* argument)
{
    char where[SET_VALUE_SIZE];
    char field[SET_VALUE_SIZE];
    char value[SET_VALUE_SIZE];
    argument = split_first_word(argument, where);
    argument = split_first_word(argument, field);
    split_first_word(argument, value);
    if (!where[0] || !field[0] || !value[0]) {
        room_syntax(ch);
        return;
    }
    ROOM_INDEX_DATA* room =
        keyword_matches(ch, where, "this|here|здесь") ? ch->in_room : locate_room(ch, where);
    // Also catches an actor who is in no room himself and typed "here", since in_room is null
    // then.
    if (!room) {
        say(ch, "No such location.\r\n");
        return;
    }
    // A private room can be changed by its owner or by a player with the implementor's trust; a
    // mobile is refused even with that trust.
    if (!owns_room(ch, room) && room_is_private(room) &&
        (trust_level(ch) < TRUST_IMPLEMENTOR || ch->is_npc())) {
        say(ch, "Там не найдётся для тебя места.\r\n");
        return;
    }
    // Checked before any field is chosen, because set_typed_number would turn a mistyped word into
    // 0 and so wipe the flags or the sector.
    if (!is_number_text(value)) {
        say(ch, "Значение должно быть числом.\r\n");
        return;
    }
    if (keyword_matches(ch, field, "flags|флаги")) {
        room->room_flags = set_typed_number64(value);
    } else if (keyword_matches(ch, field, "sector|сектор")) {
        room->sector = set_typed_number(value);
    } else if (keyword_matches(ch, field, "homecondition|домсостояние")) {
        if (!room->home) {
            say(ch, "Это не дом.\r\n");
            return;
        }
        room->home->condition = set_typed_number(value);
        // Both marks are needed for the new condition to be written out: one on the home, one on
        // the area it is saved with. The area pointer stays null until homes are loaded, hence the
        // test.
        room->home->flags |= HOME_CHANGED;
        if (mansion_area)
            mansion_area->flags |= AREA_CHANGED;
    } else {
        room_syntax(ch);
        return;
    }
    say(ch, "Ok.\r\n");
}

void set_skill(CHAR_DATA* ch, char* argument)
{
    char name[SET_VALUE_SIZE];
    char skill[SET_VALUE_SIZE];
    char value[SET_VALUE_SIZE];
    argument = split_first_word(argument, name);
    argument = split_first_word(argument, skill);
    split_first_word(argument, value);
    if (!name[0] || !skill[0] || !value[0]) {
        say(ch, "Syntax:\r\n");
        say(ch, "  set skill <name> <spell or skill> <value>\r\n");
        say(ch, "  set skill <name> all <value>\r\n");
        say(ch, "   (use the name of the skill, not the number)\r\n");
        return;
    }
    // Only players are searched, as the learned percentages live in pcdata, which is tested again
    // before use.
    CHAR_DATA* victim = find_char_in_world(ch, name, FIND_ANYWHERE | FIND_PLAYERS, '1');
    if (!victim || !victim->pcdata)
        return;
    const bool all = !text_differs(skill, "all");
    // With "all" no skill is looked up and sn stays -1; it is not used as an index on that path.
    const int sn = all ? -1 : skill_index(ch, skill, false);
    if (!all && sn < 0) {
        say(ch, "Такого умения или заклинания не существует.\r\n");
        return;
    }
    if (!is_number_text(value)) {
        say(ch, "Значение должно быть числом.\r\n");
        return;
    }
    const int percent = set_typed_number(value);
    if (percent < 0 || percent > 100) {
        say(ch, "Значение должно быть в пределах от 0 до 100.\r\n");
        return;
    }
    if (all) {
        // Rows without a name are unused places in the table and keep their old value.
        for (int row = 0; row < MAX_SKILL; ++row)
            if (skill_table[row].name)
                victim->pcdata->learned[row] = percent;
    } else {
        victim->pcdata->learned[sn] = percent;
    }
    say(ch, "Ok.\r\n");
}

} // namespace

bool do_set(CHAR_DATA* ch, char* argument)
{
    char kind[SET_VALUE_SIZE];
    char* rest = split_first_word(argument, kind);
    // The handlers cut words out of a writable buffer, so they work on a copy of the rest; a null
    // rest becomes an empty string and leads to their syntax help.
    std::string copy = rest ? rest : "";
    if (keyword_matches(ch, kind, "mobile|character|моб|персонаж|игрок"))
        set_char(ch, copy.data());
    else if (keyword_matches(ch, kind, "skill|spell|умение|навык|заклинание"))
        set_skill(ch, copy.data());
    else if (keyword_matches(ch, kind, "object|предмет"))
        set_obj(ch, copy.data());
    else if (keyword_matches(ch, kind, "room|комната"))
        set_room(ch, copy.data());
    else {
        say(ch, "Syntax:\r\n");
        say(ch, "  set mob   <name> <field> <value>\r\n");
        say(ch, "  set obj   <name> <field> <value>\r\n");
        say(ch, "  set room  <room> <field> <value>\r\n");
        say(ch, "  set skill <name> <spell or skill> <value>\r\n");
    }
    return true;
}

// ---------------------------------------------------------------------------
// flag

namespace {

void flag_syntax(CHAR_DATA* ch)
{
    say(ch, "Syntax:\r\n");
    say(ch, "  flag mob  <name> <field> <flags>\r\n");
    say(ch, "  flag char <name> <field> <flags>\r\n");
    say(ch, "  flag obj  <name> <field> <flags>\r\n");
    say(ch, "  flag room <vnum> <field> <flags>\r\n");
    say(ch, "  +: add flag, -: remove flag, = set equal to\r\n");
    say(ch, "  otherwise flag toggles the flags listed.\r\n");
}

// The flag word the row edits on the target of the kind; null when the
// target has none.
int64_t* flag_word(const FlagField& row, CHAR_DATA* victim, OBJ_DATA* obj, ROOM_INDEX_DATA* room, AREA_DATA* area)
{
    // The caller sets exactly one of the four pointers, and the first that is not null decides
    // which record is edited.
    const std::string name = row.name;
    if (victim) {
        // Both names lead to the same word, read with different flag tables: "act" for mobiles,
        // "plr" for players. The kind check in do_flag keeps a mobile's flags from being set on a
        // player.
        if (name == "act" || name == "plr")
            return &victim->act;
        if (name == "off")
            return &victim->off_flags;
        if (name == "imm")
            return &victim->imm_flags;
        if (name == "res")
            return &victim->res_flags;
        if (name == "vuln")
            return &victim->vuln_flags;
        if (name == "form")
            return &victim->form_flags;
        if (name == "parts")
            return &victim->parts;
        if (name == "comm")
            return &victim->comm;
        return nullptr;
    }
    if (obj)
        return &obj->extra_flags;
    if (room)
        return &room->room_flags;
    if (area)
        return &area->flags;
    return nullptr;
}

} // namespace

bool do_flag(CHAR_DATA* ch, char* argument)
{
    char kind_word[SET_VALUE_SIZE];
    char name[SET_VALUE_SIZE];
    char field[SET_VALUE_SIZE];
    argument = split_first_word(argument, kind_word);
    argument = split_first_word(argument, name);
    argument = split_first_word(argument, field);
    // Everything after the field goes to the flag table unsplit, including a leading +, - or =.
    const char* flags = argument ? argument : "";

    if (!kind_word[0]) {
        flag_syntax(ch);
        return true;
    }
    if (!name[0]) {
        say(ch, "Флаги кого/чего ты хочешь менять?\r\n");
        say(ch, "Hабери {Cflag {wбез параметров, чтобы узнать формат команды.\r\n");
        return true;
    }

    // Each branch below fills one of these and sets kind to match. kind then filters the rows, so
    // a field can only be used on a record that has it.
    CHAR_DATA* victim = nullptr;
    OBJ_DATA* obj = nullptr;
    ROOM_INDEX_DATA* room = nullptr;
    AREA_DATA* area = nullptr;
    int kind;
    if (keyword_matches(ch, kind_word, "mob|моб")) {
        victim = find_char_in_world(ch, name, FIND_ANYWHERE | FIND_MOBILES, '1');
        if (!victim)
            return true;
        kind = FLAG_ON_MOBILES;
    } else if (keyword_matches(ch, kind_word, "char|персонаж|игрок")) {
        victim = find_char_in_world(ch, name, FIND_ANYWHERE | FIND_PLAYERS, '1');
        if (!victim || !victim->pcdata)
            return true;
        kind = FLAG_ON_PLAYERS;
    } else if (keyword_matches(ch, kind_word, "obj|предмет")) {
        // Only objects the actor carries are searched, whereas "set obj" looks through the whole
        // world.
        obj = find_obj_carried(ch, name, ch, '1');
        if (!obj) {
            say(ch, "У тебя нет такого объекта.\r\n");
            return true;
        }
        kind = FLAG_ON_OBJECTS;
    } else if (keyword_matches(ch, kind_word, "room|комната")) {
        room = !text_differs(name, "this") ? ch->in_room : locate_room(ch, name);
        if (!room) {
            say(ch, "Hет такой комнаты.\r\n");
            return true;
        }
        kind = FLAG_ON_ROOMS;
    } else if (keyword_matches(ch, kind_word, "area|зона")) {
        // "this" means the area of the actor's room. Without a room it becomes null and is
        // reported like an unknown name.
        area = !text_differs(name, "this") ? (ch->in_room ? ch->in_room->area : nullptr) : find_area_by_name(name);
        if (!area) {
            say(ch, "Hет такой арии.\r\n");
            return true;
        }
        kind = FLAG_ON_AREAS;
    } else {
        flag_syntax(ch);
        return true;
    }

    const int trust = trust_level(ch);
    // Without a field, the command lists the rows for this kind of target that the actor's trust
    // reaches.
    if (!field[0]) {
        std::string list = "Ты можешь менять такие флаги:\r\n";
        for (const FlagField* row = flag_fields; row->name; ++row) {
            if (!(row->kinds & kind) || trust < row->level)
                continue;
            char line[256];
            snprintf(line, sizeof line, "{C%-8s {w(%s flags)\r\n", row->name, row->description);
            list += line;
        }
        list += "\r\n";
        say(ch, list.c_str());
        return true;
    }

    const FlagField* row = flag_fields;
    // A row above the actor's trust or for another kind of target counts as not found, so the
    // answer does not reveal that it exists.
    while (row->name && (strcmp(row->name, field) || !(row->kinds & kind) || trust < row->level))
        ++row;
    if (!row->name) {
        say(ch, "Hет такого флага.\r\n");
        send_formatted(write_to_char, ch, "Hабери {Cflag %s %s {wчтобы увидеть список флагов.\r\n", kind_word,
                       name);
        return true;
    }

    // The config word is in the player record, out of reach of flag_word. Its row is for players
    // only, and the player branch above has already made sure that pcdata is there.
    if (!strcmp(row->name, "config")) {
        row->table->edit_value(ch, &victim->pcdata->config, flags);
        return true;
    }
    int64_t* word = flag_word(*row, victim, obj, room, area);
    if (!word)
        return true;
    // The table edits an unsigned copy, which is then stored back in the signed word. With "=" the
    // whole act word is replaced, including the NPC bit, so that bit is put right afterwards:
    // cleared for a player, set for a mobile.
    uint64_t edited = uint64_t(*word);
    row->table->edit_value(ch, &edited, flags);
    *word = int64_t(edited);
    // The act word holds the NPC bit, which no flag list may move.
    if (kind == FLAG_ON_PLAYERS)
        victim->act &= ~ACT_IS_NPC;
    else if (kind == FLAG_ON_MOBILES)
        victim->act |= ACT_IS_NPC;
    return true;
}

// ---------------------------------------------------------------------------
// string

namespace {

void string_syntax(CHAR_DATA* ch)
{
    say(ch, "Syntax:\r\n");
    say(ch, "  string char <name> <field> <string>\r\n"
            "    <field>: name short long desc add title murderchar murderroom\r\n"
            "  string obj  <name> <field> <string>\r\n"
            "    <field>: name short long owner desc add extended exdel exlist\r\n"
            "  string <obj1> <obj2>\r\n");
}

// The text of the note the immortal is writing, which then goes; false with
// a message when he writes none or it is empty.
bool take_note_text(CHAR_DATA* ch, std::string& text)
{
    // A mobile has no pcdata and so counts as someone writing no note.
    NOTE_DATA* note = ch->pcdata ? ch->pcdata->note_in_progress : nullptr;
    if (!note || !note->text.length()) {
        say(ch, "Вначале напишите ноту.\r\n");
        return false;
    }
    // The text is copied out before the note that holds it is deleted. Clearing the pointer
    // afterwards keeps the player record from referring to freed memory.
    text = note->text.c_str();
    delete note;
    ch->pcdata->note_in_progress = nullptr;
    return true;
}

// "desc" and "add" of a mobile or an object: false when nothing changed.
bool edit_description(CHAR_DATA* ch, String& description, bool add, const char* value)
{
    if (add) {
        // The addition joins the old text directly, without a space or line break; whoever wants
        // one types "{/". The limit applies to old and new text together, after "{/" has grown
        // into two bytes, and a refusal leaves the old description in place.
        const std::string added = std::string(description.c_str()) + expand_line_breaks(value, false);
        if (added.size() > DESCRIPTION_LIMIT) {
            say(ch, "Слишком длинное описание.\r\n");
            return false;
        }
        description = added.c_str();
        return true;
    }
    std::string text;
    // The single word "note" takes the text from the note being written. take_note_text consumes
    // that note, so it cannot be used for a second field.
    if (!text_differs(value, "note")) {
        if (!take_note_text(ch, text))
            return false;
    } else {
        text = expand_line_breaks(value, false);
    }
    description = text.c_str();
    return true;
}

// True tells do_string to answer "Ok."; every false has already been explained to the actor.
bool string_char(CHAR_DATA* ch, CHAR_DATA* victim, const char* field, const char* value)
{
    const bool player = victim->is_pc();
    const bool add = keyword_matches(ch, field, "add|добавить");
    if (add || keyword_matches(ch, field, "description|описание")) {
        // Players have commands of their own for their description and name, so only mobiles are
        // changed here.
        if (player) {
            say(ch, "Описание игрока изменяется комадной description.\r\n");
            return false;
        }
        return edit_description(ch, victim->description, add, value);
    }
    const bool name = keyword_matches(ch, field, "name|имя");
    if (name || keyword_matches(ch, field, "short|короткое")) {
        if (player) {
            say(ch, "Используй команду rename для этого.\r\n");
            return false;
        }
        if (name)
            victim->set_name(value);
        else
            victim->set_short_descr(value);
        return true;
    }
    if (keyword_matches(ch, field, "long|длинное")) {
        if (player) {
            say(ch, "У игроков нет длинного описания.\r\n");
            return false;
        }
        victim->set_long_descr(value);
        return true;
    }
    if (keyword_matches(ch, field, "title|титул")) {
        if (!player || !victim->pcdata) {
            say(ch, "У мобов нет титула.\r\n");
            return false;
        }
        replace_string(victim->pcdata->title, value);
        return true;
    }
    // These two names are compared exactly, without the translations and keyword matching of the
    // fields above.
    const bool to_victim = !strcmp(field, "murderchar");
    if (to_victim || !strcmp(field, "murderroom")) {
        if (!player || !victim->pcdata) {
            say(ch, "Мобы не умеют стильно убивать.\r\n");
            return false;
        }
        // Formats of the message formatter by design: the immortal writes
        // "$" codes as "{S".
        std::string text;
        if (!text_differs(value, "note")) {
            if (!take_note_text(ch, text))
                return false;
        } else {
            text = expand_line_breaks(value, true);
        }
        // Slot 0 is the message for the victim, slot 1 the one for the room.
        victim->pcdata->murder_style[to_victim ? 0 : 1] = text.c_str();
        return true;
    }
    string_syntax(ch);
    return false;
}

// Shows the object's own descriptions first, then those of its prototype. Only the first group can
// be removed with exdel, which does not touch the prototype.
void list_extra_descriptions(CHAR_DATA* ch, OBJ_DATA* obj)
{
    std::string list = "Extra descriptions:\r\n";
    auto add = [&list](const EXTRA_DESCR_DATA* ed) {
        for (; ed; ed = ed->next) {
            list += "{WExtra '";
            list += ed->keyword;
            list += "':{x\r\n";
            list += ed->description.c_str();
        }
    };
    // The helper follows a chain to its end and accepts null, so an object without descriptions
    // just shows the heading.
    add(obj->extra_descr);
    list += "Extra descriptions in pIndexData:\r\n";
    if (obj->prototype)
        add(obj->prototype->extra_descr);
    say(ch, list.c_str());
}

void delete_extra_descriptions(CHAR_DATA* ch, OBJ_DATA* obj, const char* keyword)
{
    if (!*keyword) {
        say(ch, "Syntax: string <object> exdel <keyword>\r\n");
        return;
    }
    const bool all = !text_differs(keyword, "all");
    bool deleted = false;
    // link points at the pointer that leads to the current entry, either the list head or a next
    // field, so the first entry needs no special case. When B is removed from A, B, C, A's next is
    // set to C and link stays where it is, now leading to C.
    for (EXTRA_DESCR_DATA** link = &obj->extra_descr; *link;) {
        EXTRA_DESCR_DATA* ed = *link;
        if (!all && !name_matches_keywords(keyword, ed->keyword)) {
            link = &ed->next;
            continue;
        }
        *link = ed->next;
        // The keyword belongs to the entry, so the message must be sent before the delete below.
        send_formatted(write_to_char, ch, "Extra desc '%s' deleted\r\n", ed->keyword);
        delete ed;
        deleted = true;
    }
    if (!deleted)
        send_formatted(write_to_char, ch, "This object has not extra desc '%s'\r\n", keyword);
}

void add_extra_description(CHAR_DATA* ch, OBJ_DATA* obj, char* value)
{
    char keyword[SET_VALUE_SIZE];
    char* text = split_first_word(value, keyword);
    if (!keyword[0] || !text || !*text) {
        say(ch, "Syntax: string <object> ext <keyword> <string>\r\n");
        return;
    }
    // Only the object's own list is checked. A keyword that is used in the prototype alone may be
    // added here as well.
    for (EXTRA_DESCR_DATA* ed = obj->extra_descr; ed; ed = ed->next)
        if (name_matches_keywords(keyword, ed->keyword)) {
            send_formatted(write_to_char, ch, "This object already has extra desc '%s'\r\n", keyword);
            return;
        }
    EXTRA_DESCR_DATA* ed = NEW_RECORD EXTRA_DESCR_DATA;
    replace_string(ed->keyword, keyword);
    ed->description = expand_line_breaks(text, false).c_str();
    // The new entry goes to the front of the list and belongs to the object from then on.
    ed->next = obj->extra_descr;
    obj->extra_descr = ed;
    say(ch, "Ok.\r\n");
}

bool string_obj(CHAR_DATA* ch, OBJ_DATA* obj, const char* field, char* value)
{
    if (keyword_matches(ch, field, "name|имя")) {
        obj->set_name(value);
        return true;
    }
    if (keyword_matches(ch, field, "short|короткое")) {
        obj->set_short_descr(value);
        return true;
    }
    if (keyword_matches(ch, field, "long|длинное")) {
        obj->set_long_descr(value);
        return true;
    }
    const bool add = keyword_matches(ch, field, "add|добавить");
    if (add || keyword_matches(ch, field, "desc|описание")) {
        // The edit is made on a copy and handed over through set_descr, so a refused edit leaves
        // the object as it was.
        String description = obj->description;
        if (!edit_description(ch, description, add, value))
            return false;
        obj->set_descr(description);
        return true;
    }
    if (keyword_matches(ch, field, "owner")) {
        // "none" and "null" both remove the owner, which means that neither can be given as an
        // owner's name.
        const bool clear = !text_differs(value, "none") || !text_differs(value, "null");
        replace_string(obj->owner, clear ? "" : value);
        return true;
    }
    // The three commands for extra descriptions print their own results, so they return false to
    // avoid a second "Ok.".
    if (keyword_matches(ch, field, "exlist|эсписок")) {
        list_extra_descriptions(ch, obj);
        return false;
    }
    if (keyword_matches(ch, field, "exdel|эудалить")) {
        delete_extra_descriptions(ch, obj, value);
        return false;
    }
    if (keyword_matches(ch, field, "extended|экстра")) {
        add_extra_description(ch, obj, value);
        return false;
    }
    string_syntax(ch);
    return false;
}

} // namespace

bool do_string(CHAR_DATA* ch, char* argument)
{
    char kind[SET_VALUE_SIZE];
    char name[SET_VALUE_SIZE];
    char field[SET_VALUE_SIZE];
    char value[ACT_TYPED_SIZE];
    argument = split_first_word(argument, kind);
    argument = split_first_word(argument, name);
    argument = split_first_word(argument, field);
    // The value is taken as a phrase into a larger buffer than the other words. It may be empty,
    // because fields such as exlist need none; that is why the check below leaves it out.
    split_phrase(argument, value);
    if (!kind[0] || !name[0] || !field[0]) {
        string_syntax(ch);
        return true;
    }
    if (keyword_matches(ch, kind, "character|mobile|персонаж|моб|игрок")) {
        // Searches with FIND_TELL alone, without the FIND_NO_VISIBILITY flag that set and flag
        // add.
        CHAR_DATA* victim = find_char_in_world(ch, name, FIND_TELL, '1');
        if (victim && string_char(ch, victim, field, value))
            say(ch, "Ok.\r\n");
    } else if (keyword_matches(ch, kind, "object|предмет")) {
        OBJ_DATA* obj = find_obj_in_world(ch, name, '1');
        if (!obj)
            say(ch, "Hичего не найдено ни на небе, ни на земле.\r\n");
        else if (string_obj(ch, obj, field, value))
            say(ch, "Ok.\r\n");
    } else {
        string_syntax(ch);
    }
    return true;
}
