// The immortals' inspection sheets: stat and its shorthands for mobiles and
// players, objects, rooms, skill lists and player homes. They only read.
#include "act_wiz.h"

#include <cstdint>
#include <string>

#include "act_obj.h"
#include "adventure.h"
#include "affects.h"
#include "arguments.h"
#include "comm.h"
#include "db.h"
#include "fight_death.h"
#include "find.h"
#include "flags.h"
#include "grammar.h"
#include "handlers.h"
#include "interp.h"
#include "login.h"
#include "magic_loot.h"
#include "manuals.h"
#include "materials.h"
#include "mem.h"
#include "mob_features.h"
#include "name_lists.h"
#include "necros.h"
#include "newolc.h"
#include "object_sequence.h"
#include "penalty.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "superclass.h"
#include "tables.h"
#include "update.h"
#include "util.h"
#include "visibility.h"

// Nested and named, so that no helper meets a namesake of a neighbouring
// file when sources are compiled together.
namespace {
namespace stat_sheets {

// Trust at or above this opens private rooms in may_inspect_room(), and there only together with
// is_pc(); the number alone is not enough.
constexpr int TRUST_IMPLEMENTOR = 110;
// A character below this many pulses of its second counter is still
// gathering himself.
constexpr int CONCENTRATION_FULL = 36;
// Handed to fought_within() to decide whether the light adrenalin line appears. The strong kind
// has no such constant: it runs until an end time kept in pcdata.
constexpr int LIGHT_ADRENALINE_AGE = 300;
// The communication word's high half holds these aggression marks.
constexpr int64_t COMM_AGGRESSION_BITS = int64_t(0xa) << 32;
// Day before month, four-digit year, 24-hour clock. when() applies it, so the dates on these
// sheets share one form.
constexpr const char* TIME_FORMAT = "%d-%m-%Y, %H:%M:%S";
// show_skills() breaks the line after this many cells. Each cell pads the skill's name to 18
// columns, so raising the number widens the listing by more than 18 columns per step.
constexpr int SKILLS_PER_LINE = 3;

// Stands between optional strings and "%s", for which a null pointer is undefined behaviour. An
// empty string passes through unchanged, so "(null)" on a sheet means the pointer was missing, not
// that the text was blank.
const char* or_null(const char* text)
{
    return text ? text : "(null)";
}

// The name of an enumeration's value; "?" for a value it does not know.
const char* enum_name(const FLAG_TABLE& table, int64_t value)
{
    // The value is widened before the cast, so a negative int such as -1 arrives as a 64-bit word
    // with all bits set. A null answer becomes "?", which keeps the result fit for "%s".
    const char* name = table.names_of(false, uint64_t(value));
    return name ? name : "?";
}

// Returns a string of its own, so several flag texts can be alive at once. A negative int is
// widened with its sign: if bit 31 is set in a 32-bit field, names_of() sees bits 32 to 63 set as
// well.
std::string flag_names(const FLAG_TABLE& table, int64_t value)
{
    return table.names_of(false, uint64_t(value));
}

// Returns by value; callers take c_str() of the temporary inside the print call itself, where it
// lives until the call ends. Do not store that pointer for a later statement.
std::string when(int64_t time)
{
    return format_time(time_t(time), TIME_FORMAT);
}

// For short descriptions that carry grammatical forms. The result is turned into a string before
// the local buffer goes out of scope. Null gives an empty string here, unlike or_null(), so a
// missing description prints as nothing.
std::string nominative(const char* text)
{
    char out[GRAM_TEXT_SIZE];
    return gram_string(out, text ? text : "", '1');
}

// Colour codes shown as typed.
std::string literal_codes(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        // The brace that opens a colour code is doubled, so "{Red" goes out as "{{Red" and is
        // shown as text instead of switching the colour. Other characters are copied as they are,
        // and null input gives an empty string.
        if (*p == '{')
            out += '{';
        out += *p;
    }
    return out;
}

// Accepts a null character as well as a character without a name, so links such as leader or
// carrier can be printed without a test at the call.
const char* char_name(const CHAR_DATA* ch)
{
    return ch && ch->name ? ch->name : "(null)";
}

bool is_skill_row(int sn)
{
    // The range is tested before the table is indexed, and the order must stay so, since callers
    // pass raw object values. Row 0 counts as no skill, and a row without a name is treated as
    // empty.
    return sn > 0 && sn < MAX_SKILL && skill_table[sn].name;
}

void section(CHAR_DATA* viewer, const char* title)
{
    // The closing {w brings back the plain colour before the lines of the section, which set and
    // reset their own highlights.
    print_to_char(viewer, "{W   [{G%s{W]{w\r\n", title);
}

// ---------------------------------------------------------------------------
// Characters

void show_main_info(CHAR_DATA* viewer, CHAR_DATA* victim)
{
    section(viewer, "Main Info");
    print_to_char(viewer, "Name: {W%s{w\r\n", char_name(victim));
    print_to_char(viewer, "Level: {W%d{w\r\n", victim->level);
    if (victim->trust)
        print_to_char(viewer, "Trust: {W%d{w\r\n", victim->trust);
    if (victim->is_npc())
        print_to_char(viewer, "Rating: {W%d{w\r\n", victim->power_rating());
    print_to_char(viewer, "Race: {W%s{w\r\n", victim->race ? or_null(victim->race->name) : "(null)");
    print_to_char(viewer, "Short_descr: {W%s{w\r\n", or_null(victim->short_descr));
    print_to_char(viewer, "Long_descr: {W%s{w\r\n", or_null(victim->long_descr));
    // Vnum 0 stands for a character without a prototype. show_character() has already turned away
    // mobiles in that state, so among mobiles a 0 here would be the prototype's own number.
    print_to_char(viewer, "Vnum: {W%d{w Id: {W%d{w\r\n", victim->prototype ? victim->prototype->vnum : 0,
                  instance_id(victim));
    if (victim->is_npc()) {
        ROOM_INDEX_DATA* home = get_room_index(victim->home_vnum);
        // The test for home comes first: without it a mobile that stands nowhere and whose home
        // room does not exist would compare null with null and be reported as being at home.
        const bool here = home && victim->in_room == home;
        print_to_char(viewer, "Home: {W%d{w %sroom: {W%s{w area: {W%s{w\r\n", victim->home_vnum,
                      here ? "(here) " : "", home ? or_null(home->name) : "(null)",
                      victim->prototype && victim->prototype->area ? or_null(victim->prototype->area->name)
                                                                    : "(null)");
    }
}

// Act, Form and Parts are printed even when empty; the other words are left out when zero, so a
// missing line means no bit is set. Config is the exception: it depends on pcdata and not on the
// value.
void show_flags(CHAR_DATA* viewer, CHAR_DATA* victim)
{
    section(viewer, "Flags");
    // The act field holds different bits for mobiles and for players, so the table must be chosen
    // by kind before the word is named. With the wrong table the same bits would come out under
    // unrelated names.
    const FLAG_TABLE& act_table = victim->is_npc() ? mob_act_flag_table : plr_act_flag_table;
    print_to_char(viewer, "Act: {W%s{w\r\n", flag_names(act_table, victim->act).c_str());
    if (victim->comm)
        print_to_char(viewer, "Comm: {W%s{w\r\n", flag_names(comm_flag_table, victim->comm).c_str());
    if (victim->is_pc() && victim->pcdata)
        print_to_char(viewer, "Config: {W%s{w\r\n",
                      flag_names(config_flag_table, int64_t(victim->pcdata->config)).c_str());
    print_to_char(viewer, "Form: {W%s{w\r\n", flag_names(form_flag_table, victim->form_flags).c_str());
    if (victim->imm_flags)
        print_to_char(viewer, "Immune: {W%s{w\r\n", flag_names(immunity_flag_table, victim->imm_flags).c_str());
    if (victim->res_flags)
        print_to_char(viewer, "Resist: {W%s{w\r\n", flag_names(resistance_flag_table, victim->res_flags).c_str());
    if (victim->vuln_flags)
        print_to_char(viewer, "Vulner: {W%s{w\r\n", flag_names(vulnerability_flag_table, victim->vuln_flags).c_str());
    if (victim->off_flags)
        print_to_char(viewer, "Offence: {W%s{w\r\n", flag_names(offensive_flag_table, victim->off_flags).c_str());
    print_to_char(viewer, "Parts: {W%s{w\r\n", flag_names(body_part_flag_table, victim->parts).c_str());
}

// A null room prints nothing at all, not even the label, so callers pass their pointers unchecked.
void show_room_pointer(CHAR_DATA* viewer, const char* label, ROOM_INDEX_DATA* room)
{
    if (room)
        print_to_char(viewer, "%s: {W%s{w (vnum {W%d{w)\r\n", label, or_null(room->name), room->vnum);
}

void show_pointers(CHAR_DATA* viewer, CHAR_DATA* victim)
{
    section(viewer, "Pointers");
    // Plain label and pointer pairs, so a new link of this kind needs just one more entry. Null
    // pointers are skipped in the loop and leave no line.
    const struct {
        const char* label;
        CHAR_DATA* who;
    } links[] = {{"Leader", victim->leader}, {"Master", victim->master}, {"Fighting", victim->fighting},
                 {"Reply", victim->reply}};
    for (const auto& link : links)
        if (link.who)
            print_to_char(viewer, "%s: {W%s{w\r\n", link.label, char_name(link.who));
    // The pet is printed apart from the two tables because its line also carries a vnum, with 0
    // when the pet has no prototype.
    if (victim->pet)
        print_to_char(viewer, "Pet: {W%s{w (vnum {W%d{w)\r\n", char_name(victim->pet),
                      victim->pet->prototype ? victim->pet->prototype->vnum : 0);
    const struct {
        const char* label;
        CHAR_DATA* who;
    } others[] = {{"Hunting", victim->hunting}, {"Guarding", victim->guarding}, {"Mount_on", victim->mount},
                  {"Mount_by", victim->rider}};
    for (const auto& link : others)
        if (link.who)
            print_to_char(viewer, "%s: {W%s{w\r\n", link.label, char_name(link.who));
    // Furniture or whatever else the character is on is an object, so its short description goes
    // through nominative(), while characters are shown by name.
    if (victim->on)
        print_to_char(viewer, "On: {W%s{w (vnum {W%d{w)\r\n", nominative(victim->on->short_descr).c_str(),
                      victim->on->prototype ? victim->on->prototype->vnum : 0);
    show_room_pointer(viewer, "In_room", victim->in_room);
    show_room_pointer(viewer, "Was_in_room", victim->kept_room);
}

void show_score(CHAR_DATA* viewer, CHAR_DATA* victim)
{
    section(viewer, "Score");
    print_to_char(viewer, "Alignment: {W%d{w\r\n", victim->alignment);
    print_to_char(viewer, "Armor: {W%d{w (pierce) {W%d{w (bash) {W%d{w (slash) {W%d{w (other)\r\n", victim->armor[0],
                  victim->armor[1], victim->armor[2], victim->armor[3]);
    // Money weighs too: whole coins of weight first, then tenths to units.
    const int tenths = victim->silver / 20 + victim->gold / 5 + victim->carry_weight;
    // With 100 silver, 25 gold and a carry_weight of 130 the sum is 5 + 5 + 130 = 140 tenths,
    // shown as 14.0. Each division drops its own remainder, so 19 silver and 4 gold add nothing.
    // Dividing by 10.0 keeps the last tenth.
    print_to_char(viewer, "Carry: weight={W%.1f{w count={W%d{w\r\n", tenths / 10.0, victim->carry_number);
    print_attack_type(viewer, victim->attack_type);
    print_to_char(viewer, "Damroll: {W%d{w Hitroll: {W%d{w\r\n", victim->damroll, victim->hitroll);
    // For each of the three the order is current value, maximum, and in brackets the permanent or
    // base value.
    print_to_char(viewer,
                  "{RHealth: {W%d{w/{W%d{w({W%d{w) {CMana: {W%d{w/{W%d{w({W%d{w) {GMove: {W%d{w/{W%d{w({W%d{w)\r\n",
                  victim->hit, victim->max_hit, victim->perm_hit, victim->mana, victim->max_mana, victim->perm_mana,
                  victim->move, victim->max_move, victim->move_base);
    print_to_char(viewer, "Saves: {W%d{w\r\n", victim->saving_throw);
    print_to_char(viewer, "Healing bonus: {W%d{w\r\n", victim->heal_bonus);
    // The shown sex is held to the range 0 to 2, so -1 is shown as 0 and 5 as 2. The true sex
    // below is not held to it and prints "?" if the table has no name for it.
    const int sex = victim->sex < 0 ? 0 : victim->sex > 2 ? 2 : victim->sex;
    // Copied into a string because the same print call asks enum_name() again with the same table.
    // The text then does not depend on what names_of() does with its earlier result.
    std::string shown_sex = enum_name(sex_table, sex);
    print_to_char(viewer, "Sex: {W%s{w TrueSex: {W%s{w\r\n", shown_sex.c_str(), enum_name(sex_table, victim->true_sex));
    print_to_char(viewer, "Size: {W%s{w\r\n", enum_name(size_table, victim->size));
    // Here the stored stat comes first and the result of current_stat() stands in brackets. That
    // is the reverse of the health line above, where the brackets hold the permanent value.
    print_to_char(viewer,
                  "Stats: str={W%d{w({W%d{w) int={W%d{w({W%d{w) wis={W%d{w({W%d{w) dex={W%d{w({W%d{w) "
                  "con={W%d{w({W%d{w)\r\n",
                  victim->perm_stat[STAT_STR], current_stat(victim, STAT_STR), victim->perm_stat[STAT_INT],
                  current_stat(victim, STAT_INT), victim->perm_stat[STAT_WIS], current_stat(victim, STAT_WIS),
                  victim->perm_stat[STAT_DEX], current_stat(victim, STAT_DEX), victim->perm_stat[STAT_CON],
                  current_stat(victim, STAT_CON));
    print_to_char(viewer, "Wimpy: {W%d{w%%\r\n", victim->wimpy);
}

// Daze, timer and wait are left out when zero, so a character at rest shows little more than money
// and position.
void show_state(CHAR_DATA* viewer, CHAR_DATA* victim)
{
    section(viewer, "State");
    if (victim->daze)
        print_to_char(viewer, "Daze: {W%d{w\r\n", victim->daze);
    // The line is a sign of something unusual: at 35 it appears, at 36 and above it is left out.
    if (victim->second_counter < CONCENTRATION_FULL)
        print_to_char(viewer, "Concentration: {W%d{w\r\n", victim->second_counter);
    // The reset figure comes from the prototype, not from what the mobile carries now. Whole
    // division applies: a wealth of 1250 shows 12, and anything from 0 to 99 shows 0. Players show
    // 0.
    print_to_char(viewer, "{YMoney:{w gold={W%d{w silver={W%d{w reset={W%d{w\r\n", victim->gold, victim->silver,
                  victim->is_npc() && victim->prototype ? victim->prototype->wealth / 100 : 0);
    // Two of the three positions are copied to strings first, since all three come from the same
    // table and meet in one print call. Only the last may be used straight from enum_name().
    std::string position = enum_name(position_table, victim->position);
    std::string start = enum_name(position_table, victim->start_pos);
    print_to_char(viewer, "Position: {W%s{w Start: {W%s{w Default: {W%s{w\r\n", position.c_str(), start.c_str(),
                  enum_name(position_table, victim->default_pos));
    // Both tests are needed before condition is read: the pointer is taken from pcdata, which a
    // character need not have.
    if (victim->is_pc() && victim->pcdata) {
        const int* c = victim->pcdata->condition;
        print_to_char(viewer, "Condition: thirst={W%d{w hunger={W%d{w full={W%d{w drunk={W%d{w\r\n", c[COND_THIRST],
                      c[COND_HUNGER], c[COND_FULL], c[COND_DRUNK]);
    }
    if (victim->timer)
        print_to_char(viewer, "Timer: {W%d{w\r\n", victim->timer);
    if (victim->wait)
        print_to_char(viewer, "Wait: {W%d{w\r\n", victim->wait);
}

void show_memory(CHAR_DATA* viewer, CHAR_DATA* victim)
{
    section(viewer, "Memory & Adrenalin");
    // Minus one means that no level is recorded, so 0 is a real value and is printed. The top
    // enemy level below follows the same rule.
    if (victim->attacker_level != -1)
        print_to_char(viewer, "Assist_level: {W%d{w\r\n", victim->attacker_level);
    if (victim->fought_within(LIGHT_ADRENALINE_AGE))
        print_to_char(viewer, "Light Adrenalin (from {W%s{w)\r\n", when(victim->last_fight_time).c_str());
    // This is a comparison with a stored end time, not with an age: at the very second of
    // strong_adrenaline_end the line is already gone. The pcdata test must stay in front, as
    // mobiles reach this function too.
    if (victim->pcdata && current_time < victim->pcdata->strong_adrenaline_end)
        print_to_char(viewer, "Strong Adrenalin (until {W%s{w)\r\n",
                      when(victim->pcdata->strong_adrenaline_end).c_str());
    if (victim->remember && *victim->remember)
        print_to_char(viewer, "Remember: {W%s{w\r\n", victim->remember);
    if (victim->pcdata && victim->pcdata->remembered_by.length())
        print_to_char(viewer, "Remember_by: {W%s{w\r\n", victim->pcdata->remembered_by.c_str());
    if (victim->top_attacker_level != -1)
        print_to_char(viewer, "Top_enemy_level: {W%d{w\r\n", victim->top_attacker_level);
    // The constant is 0xa shifted up by 32, which is bits 33 and 35. Masking again in the print
    // call names just these two; the whole word has already been listed in the Flags section.
    if (victim->comm & COMM_AGGRESSION_BITS)
        print_to_char(viewer, "Aggression: {W%s{w\r\n",
                      flag_names(comm_flag_table, victim->comm & COMM_AGGRESSION_BITS).c_str());
}

// Call it for mobiles with a prototype only: proto is used without a test. show_character()
// provides for this by returning early on a mobile that has none.
void show_reset_data(CHAR_DATA* viewer, CHAR_DATA* victim)
{
    section(viewer, "Reset Data");
    const MOB_INDEX_DATA* proto = victim->prototype;
    // These counters and base values belong to the prototype and so are shared by its mobiles;
    // they do not describe this one mobile.
    print_to_char(viewer, "Reset_count: {W%d{w Reset_limit: {W%d{w Killed: {W%d{w\r\n", proto->count,
                  proto->max_count, proto->killed);
    print_to_char(viewer, "Base damroll: {W%d{w hitroll: {W%d{w HP: {W%d{w Mana: {W%d{w\r\n", proto->damroll,
                  proto->hitroll, proto->hit, proto->mana);
    print_to_char(viewer, "Base AC: {W%d{w {W%d{w {W%d{w {W%d{w\r\n", proto->armor[0], proto->armor[1],
                  proto->armor[2], proto->armor[3]);
    // Two sets of adjustments with the same fields: one added by level, one in percent. They are
    // printed side by side, so damroll values of 2 and 10 read "+2lvl+10%". The sign is printed
    // for zero as well.
    const MOB_LEVEL_ADJUST& l = proto->level_add;
    const MOB_LEVEL_ADJUST& p = proto->percent_add;
    print_to_char(viewer,
                  "Base DR: {W%+d{wlvl{W%+d{w%%  HR: {W%+d{wlvl{W%+d{w%% HP: {W%+d{wlvl{W%+d{w%% Mana: "
                  "{W%+d{wlvl{W%+d{w%%\r\n",
                  l.damroll, p.damroll, l.hitroll, p.hitroll, l.hp, p.hp, l.mana, p.mana);
    print_to_char(viewer,
                  "Base AC: {W%+d{wlvl{W%+d{w%% {W%+d{wlvl{W%+d{w%% {W%+d{wlvl{W%+d{w%% {W%+d{wlvl{W%+d{w%%\r\n",
                  l.armor_class[0], p.armor_class[0], l.armor_class[1], p.armor_class[1], l.armor_class[2],
                  p.armor_class[2], l.armor_class[3], p.armor_class[3]);
    // Takes the mobile itself, not the prototype like the lines above.
    show_mob_magic_drop(viewer, victim);
}

// Needs a prototype, as show_reset_data() does. Without a shop it returns before the heading, so
// ordinary mobiles show no empty section.
void show_shop(CHAR_DATA* viewer, CHAR_DATA* victim)
{
    const SHOP_DATA* shop = victim->prototype->shop;
    if (!shop)
        return;
    write_to_char("{W   [{GShop{W]{w:\r\n", viewer);
    // A raised mobile still points to its prototype and so to the prototype's shop. The data are
    // shown all the same, with a note that the shop is closed to use.
    if (victim->undead)
        write_to_char("(Магазин заблокирован, так как это - некропет)\r\n", viewer);
    std::string types = "Types:{W";
    // Zero marks an unused slot in the list of bought types and is skipped wherever it stands, so
    // a gap does not end the list. The types 5, 0, 9 give two names.
    for (int type : shop->buy_type)
        if (type) {
            types += ' ';
            types += enum_name(item_type_table, type);
        }
    write_to_char(types.c_str(), viewer);
    // The leading {w and line break finish the Types line, which was sent without an ending. Keep
    // this call directly after it.
    print_to_char(viewer, "{w\r\nOpen_hour: {W%d{w\r\n", shop->open_hour);
    print_to_char(viewer, "Close_hour: {W%d{w\r\n", shop->close_hour);
    print_to_char(viewer, "Profit_buy: {W%d{w\r\n", shop->profit_buy);
    print_to_char(viewer, "Profit_sell: {W%d{w\r\n", shop->profit_sell);
}

// Shared by characters, objects and rooms. The variables are always asked to show themselves,
// while a null events pointer means there is nothing to list.
void show_scripting(CHAR_DATA* viewer, const ScriptVarList& vars, const Event* events)
{
    vars.Show(viewer);
    if (events)
        events->Show(viewer);
}

// The caller must have checked pcdata: it is used at once, and the login data are taken from it by
// reference.
void show_player_data(CHAR_DATA* viewer, CHAR_DATA* victim)
{
    PC_DATA* pc = victim->pcdata;
    const LOGIN_DATA& login = pc->login;
    section(viewer, "Player Data");
    print_to_char(viewer, "Age: {W%d{w  Played: {W%d{w  Last Level: {W%d{w\r\n", victim->age_years(),
                  victim->played_hours(), pc->last_level_hours);
    print_to_char(viewer, "Creation points: {W%d{w Exp per level: {W%d{w\r\n", pc->creation_points,
                  level_exp_cost(victim, -1));
    if (victim->form)
        print_to_char(viewer, "Form: {W%s{w (%d)\r\n", nominative(victim->form->short_descr).c_str(),
                      victim->form->vnum);
    print_to_char(viewer, "Last Enter: {W%s\r\n{w", when(login.last_time).c_str());
    print_to_char(viewer, "Last Quit:  {W%s{w\r\n", when(login.out_time).c_str());
    // The login record keeps the id, not a pointer, so the character is looked up anew each time
    // and may be offline. No id and an id that finds nobody both end as "?", while the time is
    // printed in any case.
    CHAR_DATA* dead = login.victim ? lookup_online_player_by_id(login.victim) : nullptr;
    print_to_char(viewer, "Last PK death:  {W%s{w ({W%s{w)\r\n", when(login.death_time).c_str(),
                  dead ? char_name(dead) : "?");
    print_to_char(viewer, "This Enter: {W%s{w\r\n", when(login.this_time).c_str());
    // A date is shown only if the character has a class and the stored time is above zero. Without
    // the second test a 0 would be printed as a date near the start of the epoch.
    const bool dreams = get_char_class(victim) && pc->last_dream > 0;
    print_to_char(viewer, "Last Dream: {W%s{w\r\n", dreams ? when(pc->last_dream).c_str() : "null");
    print_to_char(viewer, "Last Vote: {W%s{w\r\n", login.last_vote > 0 ? when(login.last_vote).c_str() : "never");
    print_to_char(viewer, "Marry with: {W%s{w\r\n", pc->spouse.length() ? pc->spouse.c_str() : "none");
    print_to_char(viewer, "{CPracts: {W%d{w {CQuestPnts: {W%d{w {CTrains: {W%d{w\r\n", victim->practice,
                  pc->quest_points, victim->train);
    // Null and empty lists are both shown as "empty", and the pointer is tested before its first
    // character is read.
    print_to_char(viewer, "Twitlist: {W%s{w\r\n", pc->blacklist && *pc->blacklist ? pc->blacklist : "empty");
    // Granted commands are shown only to those not below the player.
    if (pc->granted && *pc->granted && trust_level(viewer) >= trust_level(victim))
        print_to_char(viewer, "WizCommands: {W%s{w\r\n", pc->granted);
    for (const PENALTY_DATA* penalty = pc->penalties; penalty; penalty = penalty->next) {
        // The kind is checked against the table's size before it is used as an index, so an
        // unknown kind still gets a line with its dates and reason.
        const char* kind =
            penalty->kind >= 0 && penalty->kind < PENALTY_COUNT ? penalty_table[penalty->kind].name : "?";
        // Each penalty is one line sent in two calls; this half has no line break, so nothing may
        // be printed between them.
        print_to_char(viewer, "{w%s поставлен {D%s{w, %s ", kind, when(penalty->start).c_str(),
                      or_null(penalty->imposer));
        // PENALTY_NO_END is a mark and not a time, so it is tested before when() and replaced by
        // words. Formatted as a time it would give a meaningless date.
        print_to_char(viewer, "до %s (%s)\r\n",
                      penalty->end == PENALTY_NO_END ? "удаления" : when(penalty->end).c_str(),
                      or_null(penalty->reason));
    }
    // The heading is printed only when there is a quest to list, so an absent section means the
    // list is empty.
    if (!pc->quests.empty()) {
        section(viewer, "Quests");
        quest_list_stat(viewer, pc->quests);
    }
}

void show_char_affects(CHAR_DATA* viewer, CHAR_DATA* victim)
{
    section(viewer, "Affects");
    if (victim->is_npc()) {
        // A shared empty list stands in for a missing race, so that race is a valid reference
        // below and its address can be passed on.
        static const SKILL_LIST none;
        const SKILL_LIST& race = victim->race ? victim->race->spells : none;
        const SKILL_LIST& own = victim->prototype->spells;
        char text[GRAM_TEXT_SIZE];
        // The same buffer serves all three lists, so each text must be printed before the next
        // to_text() call overwrites it.
        race.to_text(false, text, sizeof text, nullptr);
        print_to_char(viewer, "On reset (race): {W%s{w\r\n", text);
        // This call and the one for the total differ in the last argument alone: the race's list
        // is handed in here, nullptr there. Both read the mobile's own list.
        own.to_text(false, text, sizeof text, &race);
        print_to_char(viewer, "On reset (mob): {W%s{w\r\n", text);
        own.to_text(false, text, sizeof text, nullptr);
        print_to_char(viewer, "On reset (total): {W%s{w\r\n", text);
    }
    print_to_char(viewer, "Affect flags: {W%s{w\r\n", flag_names(affect_flag_table, victim->affected_by).c_str());
    victim->affected.show(viewer, AFFECT_SHOW_IMMORTAL);
}

// The order of sections is fixed here, and so are the conditions the helpers rely on: a prototype
// for the reset data and shop, pcdata for the player data. Call those helpers through this
// function, or repeat the checks.
void show_character(CHAR_DATA* viewer, CHAR_DATA* victim)
{
    // Must come before any section: show_reset_data(), show_shop(), the specials and the affects
    // all follow the prototype without testing it. The event goes to the log, and the viewer gets
    // no sheet. Players have no such requirement.
    if (victim->is_npc() && !victim->prototype) {
        log_bug("do_mstat: NPC %s is extracted! We may crash here!", char_name(victim));
        return;
    }
    show_main_info(viewer, victim);
    show_flags(viewer, victim);
    show_pointers(viewer, victim);
    show_score(viewer, victim);
    show_state(viewer, victim);
    show_memory(viewer, victim);
    if (victim->is_npc()) {
        show_reset_data(viewer, victim);
        show_shop(viewer, victim);
    }
    section(viewer, "Scripting & Specials");
    if (victim->is_npc()) {
        victim->prototype->specials.show(viewer);
        // These features belong to the undead state and are listed in addition to the prototype's
        // own specials, not in place of them.
        if (victim->undead)
            victim->undead->features.show(viewer);
    }
    show_scripting(viewer, victim->vars, victim->events);
    if (victim->is_pc() && victim->pcdata)
        show_player_data(viewer, victim);
    show_char_affects(viewer, victim);
    if (victim->undead) {
        section(viewer, "Undead Data");
        undead_show_status(viewer, victim);
    }
}

// ---------------------------------------------------------------------------
// Objects

int rating_level(OBJ_DATA* obj)
{
    // An object the game made at a level of its own is rated at that level.
    if ((obj->extra_flags & ITEM_AUTO) || !obj->prototype)
        return obj->level;
    // Other objects are rated at the prototype's level, so changing the level of one copy does not
    // change its rating: a copy at 35 of a level 30 prototype is rated at 30. The null prototype
    // has been dealt with above.
    return obj->prototype->level;
}

void show_object_main(CHAR_DATA* viewer, OBJ_DATA* obj)
{
    section(viewer, "Main Info");
    print_to_char(viewer, "Name: {W%s{w\r\n", or_null(obj->name));
    print_to_char(viewer, "Level: {W%d{w\r\n", obj->level);
    // The level used here is that of rating_level(), which may differ from the Level line just
    // above.
    print_to_char(viewer, "Rating: {W%.1f{w\r\n", obj->power_estimate(rating_level(obj)));
    print_to_char(viewer, "Type: {W%s{w\r\n", object_type_text(false, obj->item_type));
    print_to_char(viewer, "Vnum: {W%d{w Id: {W%d{w Seq: {W%ld{w\r\n", obj->prototype ? obj->prototype->vnum : 0,
                  obj->uid, long(obj->sequence));
    print_to_char(viewer, "Wear: {W%s{w\r\n", wear_flag_names(false, uint32_t(obj->wear_flags)));
    print_to_char(viewer, "Sex: {W%s{w\r\n", enum_name(sex_table, obj->gender));
    // Zero leaves the line out, 1 is a mark for an unknown time, and other values are formatted as
    // a time. The raw number follows in brackets in both printed cases, so the mark can be told
    // from a date.
    if (obj->first_owned)
        print_to_char(viewer, "Добыто: {W%s{w (%d)\r\n",
                      obj->first_owned == 1 ? "неизвестно когда" : when(obj->first_owned).c_str(),
                      int(obj->first_owned));
    // Three outcomes: no owner id, an owner who is online and shown with a name, and an id that
    // finds nobody online, shown as the number with a question mark.
    if (!obj->owner_id)
        write_to_char("Добытчик: {Wне указан{x\r\n", viewer);
    else if (CHAR_DATA* owner = lookup_online_player_by_id(int(obj->owner_id)))
        print_to_char(viewer, "Добытчик: %d ({W%s{w)\r\n", int(obj->owner_id), char_name(owner));
    else
        print_to_char(viewer, "Добытчик: %d (?)\r\n", int(obj->owner_id));
    // Charges appear as what is left against the prototype's number. Containers are excluded
    // because show_object_parameters() prints the same field as their lock complexity.
    if (obj->prototype && obj->prototype->charges && obj->item_type != ITEM_CONTAINER)
        print_to_char(viewer, "Charges: {W%d/%d{w\r\n", obj->charges, obj->prototype->charges);
}

// The label is expected to open the highlight with {W, which the end of the line closes. Each
// entry is quoted, so "sign board" and "door" read 'sign board' 'door' and it is clear where one
// entry ends. A null list gives the bare label.
void show_extra_keywords(CHAR_DATA* viewer, const char* label, const EXTRA_DESCR_DATA* list)
{
    std::string line = label;
    for (const EXTRA_DESCR_DATA* ed = list; ed; ed = ed->next) {
        line += '\'';
        line += ed->keyword ? ed->keyword : "";
        line += "' ";
    }
    line += "{w\r\n";
    // Sent as ready text, not through a format, so a percent sign in a keyword stays a percent
    // sign. The other lines built up in a string are sent the same way.
    write_to_char(line.c_str(), viewer);
}

void show_object_names(CHAR_DATA* viewer, OBJ_DATA* obj)
{
    section(viewer, "Names");
    print_to_char(viewer, "Short_descr: {W%s{w\r\n", or_null(obj->short_descr));
    print_to_char(viewer, "Long_descr: {W%s{w\r\n", or_null(obj->long_descr));
    // Only this description goes through literal_codes(), so its codes can be read and checked.
    // The two lines above are sent with their braces as stored.
    print_to_char(viewer, "Look_descr: {W%s{w\r\n", literal_codes(obj->description.c_str()).c_str());
    // The object's own extra descriptions and those of its prototype are separate lists. Both are
    // shown under their own labels, so one can tell whether a text belongs to this copy alone.
    show_extra_keywords(viewer, "Extra_descr (OBJ_DATA): {W", obj->extra_descr);
    show_extra_keywords(viewer, "Extra_descr (OBJ_INDEX_DATA): {W",
                        obj->prototype ? obj->prototype->extra_descr : nullptr);
}

// Counts what lies inside at every depth, without the object itself. A bag with a ring and a pouch
// that holds two gems gives 1 + (1 + 2) = 4. An empty container gives 0.
int objects_inside(const OBJ_DATA* obj)
{
    int count = 0;
    for (const OBJ_DATA* inside = obj->contains; inside; inside = inside->next_content)
        count += 1 + objects_inside(inside);
    return count;
}

void show_object_parameters(CHAR_DATA* viewer, OBJ_DATA* obj)
{
    section(viewer, "Parameters");
    // A condition of 100 is the normal case and is left out, so the line appears only for other
    // values.
    if (obj->condition != 100)
        print_to_char(viewer, "Condition: {W%d{w%%\r\n", obj->condition);
    print_to_char(viewer, "Cost: {W%d{w\r\n", obj->cost);
    if (obj->item_type == ITEM_CONTAINER && obj->charges)
        print_to_char(viewer, "Lock Complexity: {W%d{w\r\n", obj->charges);
    // The flags are wider than 32 bits and go in as two halves, low half first. Bit 33 of the
    // word, for example, is bit 1 of the second half.
    print_to_char(viewer, "Extra: {W%s{w\r\n",
                  extra_flag_names(false, uint32_t(obj->extra_flags), uint32_t(uint64_t(obj->extra_flags) >> 32)));
    print_to_char(viewer, "Restricted: {W%s{w\r\n",
                  flag_names(char_filter_flag_table, obj->prototype ? obj->prototype->wear_restrictions : 0).c_str());
    // The number is checked at both ends before it indexes the table. Material 0 is a valid row
    // here, whereas show_room_main() treats 0 as no material to show.
    const bool known = obj->material >= 0 && obj->material < MATERIAL_COUNT;
    print_to_char(viewer, "Material: {W%s{s\r\n", known ? material_table[obj->material].name : "?");
    if (obj->timer)
        print_to_char(viewer, "Timer: {R%d{w\r\n", obj->timer);
    // Weights are kept in tenths, so 125 is shown as 12.5. A container gets three of them: its own
    // weight, load_weight() and gross_weight(), together with the count from objects_inside().
    // Other objects need just their own.
    if (obj->item_type == ITEM_CONTAINER)
        print_to_char(viewer,
                      "Weight: netto: {W%.1f{w brutto: {W%.1f{w raw sum: {W%.1f{w count: {W%d{w item(s)\r\n",
                      obj->weight / 10.0, obj->load_weight() / 10.0, obj->gross_weight() / 10.0,
                      objects_inside(obj));
    else
        print_to_char(viewer, "Weight: {W%.1f{w\r\n", obj->weight / 10.0);
}

void show_object_location(CHAR_DATA* viewer, OBJ_DATA* obj)
{
    section(viewer, "Location");
    // Walks outwards, so the nearest container is printed first and the outermost last. An object
    // that is not inside another prints nothing here.
    for (OBJ_DATA* container = obj->in_obj; container; container = container->in_obj)
        print_to_char(viewer, "In object: {W%s{w\r\n", nominative(container->short_descr).c_str());
    // The room and the carrier are read from the outermost object, so a ring in a bag in someone's
    // hands is traced to that person.
    OBJ_DATA* outer = obj->outermost();
    ROOM_INDEX_DATA* room = outer->in_room;
    if (CHAR_DATA* carrier = outer->carried_by) {
        // It is the outermost object's place that is reported: a coin in a worn bag is listed
        // under "equipment", although the coin itself is not worn.
        print_to_char(viewer, "Carried by: {W%s{w (%s)\r\n", char_name(carrier),
                      outer->wear_loc == WEAR_NONE ? "inventory" : "equipment");
        // A carried object is located by its carrier, so this replaces the room read from the
        // object. It may be null if the carrier is nowhere, which is why the test below comes
        // after this step.
        room = carrier->in_room;
    }
    if (room) {
        print_to_char(viewer, "In room: {W%s{w\r\n", or_null(room->name));
        print_to_char(viewer, "In area: {W%s{w\r\n", room->area ? or_null(room->area->name) : "(null)");
    }
}

// Prints nothing for a slot that holds no skill row, so callers may try every slot where a spell
// can stand without checking it first.
void show_spell(CHAR_DATA* viewer, OBJ_DATA* obj, int slot)
{
    // Values are stored unchecked: only a row of the table is named.
    const int sn = obj->value[slot];
    if (is_skill_row(sn))
        print_to_char(viewer, "Spell[%d]: {W%s{w\r\n", slot, skill_table[sn].name);
}

void show_object_values(CHAR_DATA* viewer, OBJ_DATA* obj)
{
    section(viewer, "Values");
    // The five raw numbers are printed for each item type before they are interpreted, so a value
    // that the switch cannot name is still visible on the sheet.
    for (int slot = 0; slot < 5; ++slot)
        print_to_char(viewer, "%s: {W%d{w\r\n", item_value_name(obj->item_type, slot), obj->value[slot]);
    const int* v = obj->value;
    switch (obj->item_type) {
    case ITEM_WEAPON:
    case ITEM_TAIL_WEAPON:
        print_to_char(viewer, "Weapon type: {W%s{w\r\n", enum_name(weapon_class_table, v[0]));
        // The fight code reads a weapon's damage in tenths from value 1.
        print_to_char(viewer, "Damage: {W%.1f{w, true average: {W%.1f{w, ave%%: {W%d{w\r\n", v[1] / 10.0,
                      weapon_average_at_level(obj, rating_level(obj)),
                      obj->prototype ? obj->prototype->weapon_percent : 0);
        // A weapon's value 3 goes through the same printer as a character's own attack type in
        // show_score().
        print_attack_type(viewer, v[3]);
        if (v[4])
            print_to_char(viewer, "Weapons flags: {W%s{w\r\n", flag_names(weapon_flag_table, v[4]).c_str());
        show_spell(viewer, obj, 2);
        break;
    // The four percentages exist on the prototype only, so an armour without one shows just its
    // raw values.
    case ITEM_ARMOR:
        if (obj->prototype) {
            const int* p = obj->prototype->armor_percent;
            print_to_char(viewer, "ac1%%: {W%d{w, ac2%%: {W%d{w, ac3%%: {W%d{w, ac4%%: {W%d{w\r\n", p[0], p[1], p[2],
                          p[3]);
        }
        break;
    case ITEM_FURNITURE:
        print_to_char(viewer, "Furniture flags: {W%s{w\r\n", flag_names(furniture_flag_table, v[2]).c_str());
        break;
    case ITEM_CONTAINER:
        print_to_char(viewer, "Container flags: {W%s{w\r\n", flag_names(container_flag_table, v[1]).c_str());
        break;
    case ITEM_DRINK_CON:
    case ITEM_FOUNTAIN:
        // The liquid number is range-checked before the table is read. An unknown number drops
        // this line, though the number itself has been printed above as value 2.
        if (v[2] >= 0 && v[2] < LIQUID_COUNT) {
            const LIQUID_TYPE& liquid = liquid_table[v[2]];
            print_to_char(viewer, "Liquid: %s-colored {W%s{w (%s{w)\r\n", liquid.colour, liquid.name,
                          nominative(liquid.rus_name).c_str());
        }
        break;
    case ITEM_PORTAL:
        // For a portal value 2 holds the portal flags and value 1 the exit flags. The latter use
        // the same table as the doors in show_room_doors().
        print_to_char(viewer, "Portal flags: {W%s{w\r\n", flag_names(portal_flag_table, v[2]).c_str());
        print_to_char(viewer, "Exit flags: {W%s{w\r\n", flag_names(exit_flag_table, v[1]).c_str());
        break;
    case ITEM_SCROLL:
    case ITEM_POTION:
    case ITEM_PILL:
        // Slots 1 to 4 may each hold a spell; slot 0 is not a spell and is left out. Unused slots
        // print nothing.
        for (int slot = 1; slot <= 4; ++slot)
            show_spell(viewer, obj, slot);
        break;
    case ITEM_WAND:
    case ITEM_STAFF:
        // Wands and staves keep their single spell in slot 3, unlike scrolls above and manuals
        // below, so the cases cannot be merged.
        show_spell(viewer, obj, 3);
        break;
    case ITEM_MANUAL:
        show_spell(viewer, obj, 1);
        break;
    default:
        break;
    }
}

void show_object_scripting(CHAR_DATA* viewer, OBJ_DATA* obj)
{
    section(viewer, "Scripting & Specials");
    show_scripting(viewer, obj->vars, obj->events);
    // Minus one means no limit. A limit of 0 is a real setting and is printed.
    if (obj->prototype && obj->prototype->limit != -1)
        print_to_char(viewer, "Limited by: {W%d{w\r\n", obj->prototype->limit);
    // This is the owner's name stored as text, a field apart from the owner_id shown in the main
    // section. Either may be set without the other.
    if (obj->owner && *obj->owner)
        print_to_char(viewer, "Owner: {W%s{w\r\n", obj->owner);
    if (obj->item_type == ITEM_CORPSE_PC || obj->item_type == ITEM_CORPSE_NPC)
        print_to_char(viewer, "Killer: {W%s{w\r\n", obj->killer.c_str());
    if (obj->extra_flags & ITEM_ARCANE)
        print_to_char(viewer, "Essention Id: {W%d{w\r\n", obj->essence_pattern);
}

// Works for objects without a prototype: the sections test it themselves before use. A section
// added here must do the same, because there is no early return as in show_character().
void show_object(CHAR_DATA* viewer, OBJ_DATA* obj)
{
    show_object_main(viewer, obj);
    show_object_names(viewer, obj);
    show_object_parameters(viewer, obj);
    show_object_location(viewer, obj);
    show_object_values(viewer, obj);
    show_object_scripting(viewer, obj);
    section(viewer, "Affects");
    obj->affected.show(viewer, AFFECT_SHOW_IMMORTAL);
}

// ---------------------------------------------------------------------------
// Rooms

// A private room is open to its owner, to one who stands in it, and to the
// implementor in his own body.
bool may_inspect_room(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    // The cheap test comes first, and any of the three is enough. A room that is not private is
    // thus open to every viewer who can reach the command.
    if (room == ch->in_room || !room_is_private(room) || owns_room(ch, room))
        return true;
    return trust_level(ch) >= TRUST_IMPLEMENTOR && ch->is_pc();
}

// For exits, whose direction is data and may lie outside the table. Such a door is still listed,
// under "?".
const char* direction_name(int direction)
{
    return direction >= 0 && direction < DIRECTION_COUNT ? direction_names[direction] : "?";
}

void show_room_main(CHAR_DATA* viewer, ROOM_INDEX_DATA* room)
{
    section(viewer, "Main Info");
    print_to_char(viewer, "Name: {W%s{w\r\n", or_null(room->name));
    print_to_char(viewer, "Area: {W%s{w\r\n", room->area ? or_null(room->area->name) : "(null)");
    print_to_char(viewer, "Vnum: {W%d{w Id: {W%d{w\r\n", room->vnum, room->uid);
    // The number is printed beside the name, so a sector the table does not know, shown as "?",
    // can still be identified.
    print_to_char(viewer, "Sector: {W%s{w ({W%d{w)\r\n", enum_name(sector_table, room->sector), room->sector);
    print_to_char(viewer, "Light: {W%d{w\r\n", room->light);
    // A rate of 100 is the normal one and is left out, here and for mana.
    if (room->heal_rate != 100)
        print_to_char(viewer, "Heal Rate: {W%d{w\r\n", room->heal_rate);
    if (room->mana_rate != 100)
        print_to_char(viewer, "Mana Rate: {W%d{w\r\n", room->mana_rate);
    if (room->material > 0 && room->material < MATERIAL_COUNT)
        print_to_char(viewer, "Material: {W%s{w\r\n", material_table[room->material].name);
    if (room->clan)
        print_to_char(viewer, "ClanOnlyRoom: {W%s{w\r\n", or_null(room->clan->name));
    if (room->owner_text.length())
        print_to_char(viewer, "Owner: {W%s{w\r\n", room->owner_text.c_str());
    if (room->master.length())
        print_to_char(viewer, "Master: {W%s{w\r\n", room->master.c_str());
    print_to_char(viewer, "Room flags: {W%s{w\r\n", flag_names(room_flag_table, room->room_flags).c_str());
}

void show_room_content(CHAR_DATA* viewer, ROOM_INDEX_DATA* room)
{
    section(viewer, "Content");
    show_extra_keywords(viewer, "Extra description keywords: {W", room->extra_descr);
    std::string line = "Characters: {W";
    // Only characters the viewer can see are listed, so the line may be shorter than the room's
    // true list. The objects below are not filtered this way.
    for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room)
        if (can_see_char(viewer, rch)) {
            line += '\'';
            line += char_name(rch);
            line += "' ";
        }
    line += "{w\r\n";
    write_to_char(line.c_str(), viewer);
    line = "Objects: {W";
    for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content) {
        line += '\'';
        line += obj->name ? obj->name : "";
        line += "' ";
    }
    line += "{w\r\n";
    write_to_char(line.c_str(), viewer);
}

void show_room_doors(CHAR_DATA* viewer, ROOM_INDEX_DATA* room)
{
    section(viewer, "Doors");
    for (EXIT_DATA* exit : room->exit) {
        // The exits are an array with one place per direction, and a null entry means there is no
        // exit that way.
        if (!exit)
            continue;
        ROOM_INDEX_DATA* to = exit->to_room;
        // An exit that leads nowhere is still printed, with -1 as the vnum and "(null)" as the
        // name, so it stands out on the sheet.
        print_to_char(viewer,
                      "Door: {W%-5s{w  To: {W%6d{w  Key: {W%d{w Lock:{W%d{w  Exit flags: {W%s{w --> %s.\r\n",
                      direction_name(exit->direction), to ? to->vnum : -1, exit->key, exit->lock,
                      flag_names(exit_flag_table, exit->exit_info).c_str(), to ? or_null(to->name) : "(null)");
        if (exit->keyword && *exit->keyword)
            print_to_char(viewer, "Keyword: {W%s{w\r\n", exit->keyword);
        if (exit->description.length())
            print_to_char(viewer, "Description: {W%s{w\r\n", exit->description.c_str());
    }
    section(viewer, "Oneside Entrances");
    // These are exits of other rooms that lead into this one, linked through their own next
    // pointers. They do not appear among the doors above, which start from this room.
    for (EXIT_DATA* entrance = room->entrances; entrance; entrance = entrance->next) {
        // An entrance is skipped only if both its present flags and its reset flags lack the
        // one-side mark; a mark in either is enough to list it.
        if (!(entrance->exit_info & EX_ONESIDE) && !(entrance->rs_flags & EX_ONESIDE))
            continue;
        ROOM_INDEX_DATA* from = entrance->from_room;
        print_to_char(viewer, "Door: {W%-5s{w  From: {W%6d{w  Key: {W%d{w  Exit flags: {W%s{w <-- %s.\r\n",
                      direction_name(entrance->direction), from ? from->vnum : -1, entrance->key,
                      flag_names(exit_flag_table, entrance->exit_info).c_str(),
                      from ? or_null(from->name) : "(null)");
    }
}

// do_stat() and do_rstat() both end here, so the check for private rooms at the top covers both
// ways in. Keep it ahead of the first section, or part of the sheet would already be sent.
void show_room(CHAR_DATA* viewer, ROOM_INDEX_DATA* room)
{
    if (!may_inspect_room(viewer, room)) {
        write_to_char("Там не найдётся для тебя места.\r\n", viewer);
        return;
    }
    show_room_main(viewer, room);
    show_room_content(viewer, room);
    show_room_doors(viewer, room);
    section(viewer, "Scripting");
    show_scripting(viewer, room->vars, room->events);
    section(viewer, "Resets");
    // Resets are printed in list order with their raw arguments; the meaning of the numbers
    // depends on the command letter.
    for (const RESET_DATA* reset = room->resets; reset; reset = reset->next)
        print_to_char(viewer, "Type: {W%c{w   Arg1: {W%-6d{w   Arg2: {W%-6d{w   Arg3: {W%-6d{w   Arg4: {W%-6d{w\r\n",
                      reset->command, reset->arg1, reset->arg2, reset->arg3, reset->arg4);
}

// ---------------------------------------------------------------------------
// Skills

void show_skills(CHAR_DATA* viewer, CHAR_DATA* victim)
{
    print_to_char(viewer, "%sName: %s%s\r\n", "{w", "{W", char_name(victim));
    std::string text;
    int in_line = 0;
    int perfect = 0;
    // Starts at 1, in line with is_skill_row(), which also refuses row 0.
    for (int sn = 1; sn < MAX_SKILL; ++sn) {
        if (!skill_table[sn].name)
            continue;
        int learned;
        // Players are read straight from their table, so the figure is what they have learned. The
        // level test then hides skills they cannot use yet: at level 20 a skill of level 25 is
        // skipped even if learned to 80. Characters without pcdata have no such table and are
        // asked through get_skill().
        if (victim->pcdata) {
            learned = victim->pcdata->learned[sn];
            if (victim->level < skill_level_for(victim, sn))
                continue;
        } else {
            learned = get_skill(victim, sn);
        }
        if (learned <= 0)
            continue;
        // Counted after the filters above, so the total at the end covers only skills that are
        // listed.
        if (learned >= 100)
            ++perfect;
        char cell[128];
        // Bounded by the buffer's size: a long name or percentage is cut short instead of running
        // past the cell. Names over 18 characters are not cut but push the columns after them to
        // the right.
        snprintf(cell, sizeof cell, "%s%-18s %s  ", "{w", skill_table[sn].name, colour_percent(learned));
        text += cell;
        if (++in_line == SKILLS_PER_LINE) {
            text += "\r\n";
            in_line = 0;
        }
    }
    // Closes a line that was not filled. Seven skills make two full lines and a third with one
    // cell, which ends here; with six the last line is already closed and no blank one is added.
    if (in_line)
        text += "\r\n";
    write_to_char(text.c_str(), viewer);
    print_to_char(viewer, "В совершенстве изучено %d умений.\r\n", perfect);
}

// ---------------------------------------------------------------------------
// Homes

const char* text_or_none(const String& text)
{
    return text.length() ? text.c_str() : "none";
}

// The house is chosen by where the viewer stands, which is why no name or number is taken.
void show_home(CHAR_DATA* viewer)
{
    ROOM_INDEX_DATA* here = viewer->in_room;
    // The test for mansion_area keeps a room without an area from matching an area that is not
    // loaded, as null would equal null. The later conditions rely on here being set, so their
    // order matters.
    if (!here || !mansion_area || here->area != mansion_area || !here->home) {
        write_to_char("Переместитесь в пределы нужного дома, прежде, чем использовать эту команду.\r\n", viewer);
        return;
    }
    HOME_DATA* home = here->home;
    ROOM_INDEX_DATA* entry = home->room;
    // A house without an entry room is reported, but the sheet goes on; each later use of entry
    // therefore tests it again.
    if (!entry)
        write_to_char("Баг! Дом без входа!\r\n", viewer);
    // way_out() fills both through pointers. The starting values stand for "not found": they are
    // printed as "(null)", vnum 0 and "n/a" if it leaves them as they are.
    ROOM_INDEX_DATA* outside = nullptr;
    int direction = -1;
    home->way_out(&outside, &direction);
    print_to_char(viewer, "Вход из: %s [%d] (%s) на %s в %s{x [%d]\r\n", outside ? or_null(outside->name) : "(null)",
                  outside ? outside->vnum : 0, outside && outside->area ? or_null(outside->area->name) : "null",
                  direction >= 0 && direction < DIRECTION_COUNT ? direction_names[direction] : "n/a",
                  entry ? or_null(entry->name) : "(null)", entry ? entry->vnum : 0);
    // The number of rooms is taken from the house's reference counter, not by counting rooms here.
    print_to_char(viewer, "Мастер на входе: %s. Всего комнат: %d. Флаги дома: %s\r\n",
                  entry && entry->master.length() ? entry->master.c_str() : "none", home->references,
                  flag_names(home_flag_table, home->flags).c_str());
    print_to_char(viewer, "Название: %s{x\r\nОписание: %s{x\r\nReset-сообщение: %s\r\n", text_or_none(home->name),
                  text_or_none(home->description), text_or_none(home->reset_message));
}

// Gives show_bonus_locations() the form of a command, so that it fits the table in do_stat(). The
// argument is ignored.
bool show_scroll_list(CHAR_DATA* ch, char*)
{
    show_bonus_locations(ch);
    return false;
}

} // namespace stat_sheets
} // namespace

// ---------------------------------------------------------------------------
// The commands

bool do_stat(CHAR_DATA* ch, char* argument)
{
    char word[COMMAND_WORDS_SIZE];
    // The word and the rest serve the sub-commands only. The searches further down take the whole
    // argument, so a name of several words is not cut.
    char* rest = split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Syntax:\r\n"
                      "  stat <name>\r\n"
                      "  stat area <name>\r\n"
                      "  stat obj <name>\r\n"
                      "  stat mob <name>\r\n"
                      "  stat skill <name>\r\n"
                      "  stat room <number>\r\n"
                      "  stat exits\r\n"
                      "  stat areaexits\r\n"
                      "  stat material\r\n"
                      "  stat damage\r\n"
                      "  stat home\r\n"
                      "  stat bonus\r\n",
                      ch);
        return false;
    }
    // The sub-commands come first and must be typed whole, so that "stat
    // room" never stats something named "room...".
    static const struct {
        const char* word;
        DO_FUN display;
    } displays[] = {
        {"damage", stat_damage},   {"material", stat_material}, {"area", stat_area},
        {"areaexits", stat_area_exits}, {"room", do_rstat},    {"exits", stat_exits},
        {"obj", do_ostat},         {"char", do_mstat},          {"mob", do_mstat},
        {"home", do_hstat},        {"skill", do_sstat},         {"bonus", stat_sheets::show_scroll_list},
    };
    for (const auto& display : displays)
        if (!text_differs(word, display.word)) {
            // "stat room <number>" means the room of that number, not the
            // room of a mobile or object that has the number as its vnum.
            const std::string text =
                std::string(display.display == do_rstat && rest && *rest ? "room " : "") + (rest ? rest : "");
            // The handler wants a writable char*, while the text is a local constant string, hence
            // the run on a copy. "stat room 3001" passes on "room 3001"; a bare "stat room" passes
            // an empty text, and do_rstat() then takes the viewer's own room.
            run_with_copy(ch, display.display, text.c_str());
            return false;
        }

    // From here on the first match wins: objects at hand, characters in the room, objects
    // anywhere, characters anywhere, and rooms last. If a sword nearby and a mobile share a name,
    // the sword is shown; "stat mob" reaches the mobile.
    constexpr int NEAR = FIND_INVENTORY | FIND_WORN | FIND_ROOM;
    if (OBJ_DATA* obj = find_obj_here(ch, argument, NEAR, '1')) {
        stat_sheets::show_object(ch, obj);
    } else if (CHAR_DATA* victim = find_char_in_room(ch, argument, 0, '1')) {
        stat_sheets::show_character(ch, victim);
    } else if (OBJ_DATA* far_obj = find_obj_in_world(ch, argument, '1')) {
        stat_sheets::show_object(ch, far_obj);
    } else if (CHAR_DATA* far_char = find_char_in_world(ch, argument, FIND_NO_VISIBILITY, '1')) {
        // Searched without FIND_TELL, unlike in do_mstat(), because a miss here is not the end: a
        // room may still match, and the final branch has its own message.
        stat_sheets::show_character(ch, far_char);
    } else if (ROOM_INDEX_DATA* room = locate_room(ch, argument)) {
        stat_sheets::show_room(ch, room);
    } else {
        write_to_char("Nothing by that name found anywhere.\r\n", ch);
    }
    return false;
}

bool do_mstat(CHAR_DATA* ch, char* argument)
{
    if (!argument || !*argument) {
        write_to_char("Stat whom?\r\n", ch);
        return false;
    }
    // When nobody is found, nothing is printed here; the search is called with FIND_TELL, and
    // there is no branch for a miss. do_sstat() works the same way.
    if (CHAR_DATA* victim = find_char_in_world(ch, argument, FIND_TELL | FIND_NO_VISIBILITY, '1'))
        stat_sheets::show_character(ch, victim);
    return false;
}

bool do_ostat(CHAR_DATA* ch, char* argument)
{
    if (!argument || !*argument) {
        write_to_char("Stat what?\r\n", ch);
        return false;
    }
    // The word is reserved for the sequence service and is tested before the search, so an object
    // cannot be looked up by exactly this name through this command.
    if (!text_differs(argument, "seq")) {
        ObjectSequencerService::show(ch);
        return false;
    }
    if (OBJ_DATA* obj = find_obj_in_world(ch, argument, '1'))
        stat_sheets::show_object(ch, obj);
    else
        write_to_char("Nothing like that in hell, earth, or heaven.\r\n", ch);
    return false;
}

bool do_rstat(CHAR_DATA* ch, char* argument)
{
    // Without an argument the viewer's own room is shown. If the viewer is in no room, the null
    // falls through to the same message as a failed lookup.
    ROOM_INDEX_DATA* room = argument && *argument ? locate_room(ch, argument) : ch->in_room;
    if (!room)
        write_to_char("No such location.\r\n", ch);
    else
        stat_sheets::show_room(ch, room);
    return false;
}

bool do_sstat(CHAR_DATA* ch, char* argument)
{
    if (!argument || !*argument) {
        write_to_char("Stat whom?\r\n", ch);
        return false;
    }
    // Works for mobiles as well as players; show_skills() decides by pcdata where the figures come
    // from.
    if (CHAR_DATA* victim = find_char_in_world(ch, argument, FIND_TELL | FIND_NO_VISIBILITY, '1'))
        stat_sheets::show_skills(ch, victim);
    return false;
}

// Has the form of a command so that the table in do_stat() can call it too. Text after it is
// ignored, since show_home() goes by the viewer's position.
bool do_hstat(CHAR_DATA* ch, char*)
{
    stat_sheets::show_home(ch);
    return false;
}
