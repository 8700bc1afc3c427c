// The corpse of a dead character: its money and belongings, the looting
// rules between players, and the finger a player killer takes as a trophy.
#include "fight_death.h"

#include "act.h"
#include "affects.h"
#include "arena.h"
#include "comm.h"
#include "db.h"
#include "fair_battles.h"
#include "find.h"
#include "grammar.h"
#include "iterator_stack.h"
#include "magic_loot.h"
#include "mem.h"
#include "names.h"
#include "objects.h"
#include "murder.h"
#include "periodic_standins.h"
#include "adventure.h"
#include "random.h"
#include "rating.h"
#include "runes.h"
#include "service_standins.h"
#include "util.h"
#include "dungeon.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Compared for equality by looting_allowed, and both the killer and the dead player must be in
// this group. A higher group number on either side does not open looting.
constexpr int PK_GROUP_LOOTING = 3;
// Idle seconds after which a victim counts as lagging, and below which it
// counts as having fought to the end.
constexpr int LAG_SECONDS = 100;
// Idle time of 9 seconds still reads as fighting to the last. From 10 seconds on, the description
// names the number of seconds, and the lag remark of the short name needs at least 101.
constexpr int FOUGHT_TO_THE_END_SECONDS = 10;
// The entry of a prototype that lists none: no wear slot, so such a mobile
// never leaves loot.
constexpr int DEFAULT_LOOT_WEAR = 0;
// Between war opponents this mode and the next one both refuse looting, even when the two players
// are in the looting group.
constexpr int WAR_RESTORING = 0;
constexpr int WAR_STANDARD = 1;
// Between war opponents this mode allows looting whatever the players' groups are.
constexpr int WAR_LOOTING = 2;

// Forms that leave no body behind.
constexpr int64_t NO_CORPSE_FORMS = FORM_PLANT | FORM_BLOB | FORM_INTANGIBLE | FORM_MIST | FORM_CONSTRUCT |
                                    FORM_UNDEAD | FORM_INSTANT_DECAY;

// The codes for gender and number are resolved when the text is shown. fall_to_floor hands it over
// as the argument of a "%s", so it is never itself the printf format.
constexpr const char* FALLS_TEXT = "$o1 пада$fет|ет|ет|ют| перед тобой.";

// The name in the case, of the character itself even in another form; a
// player's in both languages, so that each reader sees his own and what is
// made of the body still names its owner.
std::string name_in_case(CHAR_DATA* ch, char case_letter)
{
    // The buffer dies with this call, so the result is returned as a std::string and not as a
    // pointer into it.
    char name[GRAM_TEXT_SIZE];
    return ch ? ch->bilingual_plain_name(name, case_letter) : "";
}

// An empty list gives an empty string. Two names "A" and "B" give "A, B", with no separator before
// the first or after the last.
std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty())
            out += ", ";
        out += name;
    }
    return out;
}

// Whether the killer may take the dead player's belongings.
bool looting_allowed(CHAR_DATA* killer, CHAR_DATA* victim)
{
    // The victim is read without a null check, so the caller must have one. A missing killer, a
    // mobile on either side or a player without pcdata ends the question before the later lines
    // read pcdata.
    if (!killer || killer->is_npc() || victim->is_npc() || !killer->pcdata || !victim->pcdata)
        return false;
    // A player who caused his own death can lose his belongings only while under adrenaline. Even
    // then the group test below must pass.
    if (killer == victim && !victim->has_adrenaline())
        return false;
    // War comes first because its looting mode overrides the groups. Without a war, or in a war
    // mode not named here, the groups alone decide.
    const bool opponents = war_enemies(killer, victim);
    if (opponents && war_death_mode_is(killer, victim, WAR_LOOTING))
        return true;
    if (killer->pcdata->pk_group != PK_GROUP_LOOTING || victim->pcdata->pk_group != PK_GROUP_LOOTING)
        return false;
    // Reached only when both are in the looting group. War opponents in the restoring or standard
    // mode still keep their belongings.
    return !(opponents && (war_death_mode_is(killer, victim, WAR_RESTORING) ||
                           war_death_mode_is(killer, victim, WAR_STANDARD)));
}

OBJ_DATA* make_from_prototype(int vnum, int level)
{
    // A missing prototype is logged and gives null, so each caller must test the result before
    // filling in the object.
    OBJ_INDEX_DATA* proto = get_obj_index(vnum, false);
    if (!proto) {
        log_bug("make_corpse: no object prototype %d.", vnum);
        return nullptr;
    }
    return create_object(proto, level, false);
}

// The coins of a dead mobile, at the given place: into the corpse, or on
// the floor of the room.
void leave_money(CHAR_DATA* victim, OBJ_DATA* corpse, ROOM_INDEX_DATA* room)
{
    // One kind of coin is enough to make a pile. The other may be negative and is then raised to
    // 0: 5 gold and -3 silver make a pile of 5 gold and 0 silver.
    if (victim->gold > 0 || victim->silver > 0) {
        if (OBJ_DATA* money = create_money(std::max(victim->gold, 0), std::max(victim->silver, 0))) {
            // The corpse is preferred, then the floor. With neither, the pile is destroyed, as
            // nothing would hold it.
            if (corpse)
                money->into_container(corpse);
            else if (room)
                money->into_room(room);
            else
                destroy_object(money);
        }
    }
    // Cleared whether or not a pile was made, so the same coins cannot exist both on the dead
    // mobile and in the pile.
    victim->gold = 0;
    victim->silver = 0;
}

void fall_to_floor(CHAR_DATA* victim, OBJ_DATA* obj, ROOM_INDEX_DATA* room, const char* text)
{
    // Without a room there is nowhere to put the object and nobody to tell, so it is destroyed.
    // The caller must not use the object afterwards.
    if (!room) {
        destroy_object(obj);
        return;
    }
    obj->into_room(room);
    // Entering the room may end the object or send it elsewhere. The message is shown only if it
    // still lies where it was dropped.
    if (obj->valid && obj->in_room == room)
        act(victim, obj, nullptr, TO_ALL, POS_RESTING, "%s", text);
}

// Filled in by make_trophy and then only read by the functions that write the finger's short name
// and description, so both tell the same story.
struct TrophyFacts {
    bool looted = false;
    // Positive when the killer's side is larger. Three against two give 50, two against one give
    // 100 and one against two give -100. The texts change only above 50 or below -50, so three
    // against two still counts as even.
    int fairness_margin = 0; // (a - b) x 100 / min(a, b)
    std::vector<std::string> killer_side;
    std::vector<std::string> victim_side;
    // When this is empty, the description leaves out the heading for other participants as well as
    // the list.
    std::vector<std::string> others;
};

// Looks at the room the victim is in now, so it must be asked before the body's owner is moved
// away.
bool died_in_arena(CHAR_DATA* victim)
{
    return victim->in_room && is_arena_clone(victim->in_room->area);
}

// Builds a pattern and not a finished name: the endings between bars are the case forms of "dried
// finger" and stay in the text for whoever declines the object's name. Only the names and the
// circumstances are filled in here.
std::string trophy_short_descr(CHAR_DATA* killer, CHAR_DATA* victim, const TrophyFacts& facts)
{
    // The three endings are given in the order neuter, masculine, feminine. The result serves both
    // verbs about the killer, the killing and the looting.
    const char* killer_ending = sex_choice(killer, "о", "", "а");
    const ROOM_INDEX_DATA* room = victim->in_room;
    // The timer is in pulses, and the division drops a started second. A victim is called lagging
    // from 101 full seconds.
    const int idle_seconds = victim->timer / PULSES_PER_SECOND;
    std::string out;
    // Each circumstance that does not apply becomes an empty string. The later ones begin with
    // their own space and the heroic one ends with a space, so leaving some out never doubles a
    // blank. The arguments must keep the order of the placeholders.
    append_printf(out,
            "{wзасушенн|ый|ого|ому|ый|ым|ом пал|ец|ьца|ьцу|ец|ьцем|ьце {W%s{w, котор%s %sубил%s%s%s%s%s%s%s%s "
            "{W%s{w",
            name_in_case(victim, '2').c_str(), sex_choice(victim, "ое", "ого", "ую"),
            facts.fairness_margin < -50 ? "героически " : "", killer_ending, facts.looted ? " и раздел" : "",
            facts.looted ? killer_ending : "", same_war(killer, victim) ? " на турнире" : "",
            died_in_arena(victim) ? " на арене" : "",
            room && (room->room_flags & ROOM_GRAY_WALL) ? " в серых стенах" : "",
            idle_seconds > LAG_SECONDS ? " в лаге" : "", facts.fairness_margin > 50 ? " с численным преимуществом" : "",
            name_in_case(killer, '1').c_str());
    return out;
}

std::string trophy_keywords(CHAR_DATA* killer, CHAR_DATA* victim, bool looted)
{
    // A character without pcdata or without a clan is listed as "noclan", so the keyword list
    // always has a word in the clan's place.
    auto clan_of = [](CHAR_DATA* ch) { return ch->pcdata && ch->pcdata->clan ? ch->pcdata->clan->name : "noclan"; };
    std::string out;
    // The plus marks the killer's side and the minus the victim's, so a search can tell who killed
    // whom. For Aaa killing Bbb, both without a clan and without looting, the end of the list is
    // "Aaa +Aaa +noclan noloot Bbb -Bbb -noclan".
    append_printf(out, "finger trophy pkstat палец %s +%s +%s %s %s -%s -%s", killer->name, killer->name, clan_of(killer),
            looted ? "loot" : "noloot", victim->name, victim->name, clan_of(victim));
    return out;
}

std::string trophy_description(CHAR_DATA* killer, CHAR_DATA* victim, const TrophyFacts& facts)
{
    ROOM_INDEX_DATA* room = victim->in_room;
    // Starts empty so that a victim without a room or area prints an empty place instead of stray
    // memory.
    char area_name[GRAM_TEXT_SIZE] = "";
    if (room && room->area)
        room->area->format_name(area_name, '1', 1);
    char vnum[16];
    snprintf(vnum, sizeof vnum, "%d", room ? room->vnum : 0);
    char killer_hp[16];
    char victim_hp[16];
    snprintf(killer_hp, sizeof killer_hp, "%d", killer->perm_hit);
    snprintf(victim_hp, sizeof victim_hp, "%d", victim->perm_hit);
    // The killer's base hit points for each hundred of the victim's, rounded down: 1500 against
    // 1000 gives 150. A victim with no base hit points gives 0, which avoids a division by zero.
    const int hp_ratio = victim->perm_hit > 0 ? killer->perm_hit * 100 / victim->perm_hit : 0;
    // May be null, which the long print below turns into an empty string.
    const char* death_time = time_to_text(time_t(current_time));

    std::string resistance;
    // The same whole seconds as in the short name, but with a different limit: anything under ten
    // counts as resisting to the end.
    const int idle_seconds = victim->timer / PULSES_PER_SECOND;
    if (idle_seconds < FOUGHT_TO_THE_END_SECONDS)
        resistance = "Жертва боролась до последней секунды.\r\n";
    else
        append_printf(resistance, "Жертва прекратила сопротивление за {W%d{w %s до смерти.\r\n", idle_seconds,
                plural_form(idle_seconds, "секунду", "секунды", "секунд"));

    std::string killer_status;
    // The line is appended with its own line break, so the format below puts the heading of the
    // allies directly after it.
    fighter_status_line(killer, killer_status);
    std::string victim_status;
    fighter_status_line(victim, victim_status);

    // Governs the heading, the list and the closing full stop together, so that none of the three
    // is printed without the others.
    const bool with_others = !facts.others.empty();
    std::string out;
    // The strings made inside the argument list live until the whole call is finished, so their
    // c_str pointers are good for this statement only and must not be stored.
    append_printf(out,
            "{wПалец {W%s{w, %sубит%s {W%s{w%s%s%s.\r\nВремя смерти: {W%s{w.\r\nМесто смерти: {W%s{w [{W%s{w].\r\n"
            "Соотношение HP (без одежды): {W%s{w / {W%s{w = {W%d{w к {W100{w.\r\n%s\r\n%sСоюзники {W%s{w:\r\n%s.\r\n"
            "\r\n%sСоюзники {W%s{w:\r\n%s.\r\n\r\n%s%s%s",
            name_in_case(victim, '2').c_str(), facts.fairness_margin < -50 ? "героически " : "",
            sex_choice(victim, "ого", "ого", "ой"), name_in_case(killer, '5').c_str(),
            same_war(killer, victim) ? " на турнире" : "", died_in_arena(victim) ? " на арене" : "",
            room && (room->room_flags & ROOM_GRAY_WALL) ? " в серых стенах" : "", death_time ? death_time : "",
            area_name, vnum, killer_hp, victim_hp, hp_ratio, resistance.c_str(), killer_status.c_str(),
            name_in_case(killer, '2').c_str(), joined(facts.killer_side).c_str(), victim_status.c_str(),
            name_in_case(victim, '2').c_str(), joined(facts.victim_side).c_str(),
            with_others ? "Другие участники боя: " : "", with_others ? joined(facts.others).c_str() : "",
            with_others ? ".\r\n" : "");
    return out;
}

// The killer's words as it cuts (or, in another form, bites) off the
// finger, by its alignment.
const char* trophy_taking_text(CHAR_DATA* killer)
{
    // Another form has no knife in these texts: it bites the finger off, and each of the three
    // moods has a wording for it.
    const bool bites = killer->is_morphed();
    // Alignment -350 and below is bloodthirsty, -349 to 349 is indifferent, and 350 and above is
    // disgusted.
    if (killer->alignment <= -350)
        return bites ? "Кровожадно оскалясь, $c-ti отгрызае$yшь|т| палец $C2 в качестве трофея."
                     : "Кровожадно ухмыляясь, $c-ti отрезае$yшь|т| палец $C2 в качестве трофея.";
    if (killer->alignment < 350)
        return bites ? "Не моргнув глазом, $c-ti отгрызае$yшь|т| палец $C2 в качестве трофея."
                     : "Не моргнув глазом, $c-ti отрезае$yшь|т| палец $C2 в качестве трофея.";
    return bites ? "Брезгливо поморщившись, $c-ti отгрызае$yшь|т| палец $C2 в качестве трофея."
                 : "Брезгливо поморщившись, $c-ti отрезае$yшь|т| палец $C2 в качестве трофея.";
}

// A player killed by another player: the sides of the battle are weighed,
// the murder is recorded and the killer gets the dead one's finger.
void make_trophy(CHAR_DATA* killer, CHAR_DATA* victim, OBJ_DATA* corpse, bool looted)
{
    TrophyFacts facts;
    facts.looted = looted;
    // The relation is raised by 101 only while the sides are read and lowered by the same amount
    // afterwards. The two calls must stay paired around the lookups, or the battle's own record
    // would keep the extra weight.
    FAIR_BATTLES::add_relation(killer, victim, 101);
    FAIR_BATTLES::get_groups(killer, victim, facts.killer_side, facts.victim_side);
    FAIR_BATTLES::other_participants(victim, facts.others, facts.victim_side, facts.killer_side);
    FAIR_BATTLES::add_relation(killer, victim, -101);
    // Each side counts as at least one fighter, since the lists may come back empty. This also
    // keeps the divisor below from being zero.
    const int a = std::max<int>(1, int(facts.killer_side.size()));
    const int b = std::max<int>(1, int(facts.victim_side.size()));
    facts.fairness_margin = (a - b) * 100 / std::min(a, b);
    // The result is 1 when the killer's side was clearly outnumbered, -1 when it clearly
    // outnumbered the other, and 0 in between. It uses the same limits of 50 as the words on the
    // finger.
    Rating::pk_result(killer, victim, facts.fairness_margin < -50 ? 1 : facts.fairness_margin > 50 ? -1 : 0);
    // Recorded before the finger is made, so the murder and the rating stand even if the finger's
    // prototype is missing.
    const int murder = Murder::instance().add(killer, victim, 0);
    if (corpse)
        corpse->murder = murder;

    OBJ_DATA* finger = make_from_prototype(OBJ_VNUM_TROPHY, 0);
    if (!finger)
        return;
    finger->set_short_descr(trophy_short_descr(killer, victim, facts).c_str());
    finger->set_long_descr("Чей-то засушенный палец лежит тут.");
    finger->set_descr(String(trophy_description(killer, victim, facts).c_str()));
    // Set last and as it stands: the "+" and "-" marks belong to the list,
    // which keyword completion would rewrite.
    replace_string(finger->name, trophy_keywords(killer, victim, looted).c_str());
    // Ties the finger to this particular victim, by the same kind of id that a mobile's corpse
    // keeps in this slot.
    finger->value[2] = instance_id(victim);
    finger->value[4] = 20;
    // The killer may have struck from another room or have left. Only when both are in one room is
    // the cutting shown and the finger handed over; otherwise it stays with the corpse, or on the
    // floor if there is none.
    if (killer->in_room && killer->in_room == victim->in_room) {
        act(killer, nullptr, victim, TO_ALL, POS_RESTING, "%s", trophy_taking_text(killer));
        finger->give_to(killer);
    } else if (corpse) {
        finger->into_container(corpse);
    } else if (victim->in_room) {
        finger->into_room(victim->in_room);
    }
    // Handing over or dropping may have ended the object, so it is checked before it is bound.
    if (finger->valid)
        finger->bind_to_player(killer);
}

// What becomes of one carried object of the dead.
void dispose_of_object(OBJ_DATA* obj, CHAR_DATA* killer, CHAR_DATA* victim, OBJ_DATA* corpse, int loot_level,
                       bool looted)
{
    ROOM_INDEX_DATA* room = victim->in_room;
    // The loot level touches only objects that belong to nobody. At -1 they are destroyed, from 0
    // up they are bound to the killer, and a lower value leaves them unbound. Objects with an
    // owner skip this and go through the steps below.
    if (obj->owner_id == 0) {
        if (loot_level == -1) {
            destroy_object(obj);
            return;
        }
        if (loot_level >= 0)
            obj->bind_to_player(killer);
    }
    // A shop's endless supply never reaches the floor, corpse or not.
    if (obj->extra_flags & ITEM_INVENTORY) {
        destroy_object(obj);
        return;
    }
    // A limit of -1 marks a prototype without a limit. Any other value sends the object to the
    // floor instead of into the corpse.
    const bool limited = obj->prototype && obj->prototype->limit != -1;
    // This comes before the looting question, so flying and limited objects leave even a player
    // whose belongings are protected. So does everything when no corpse could be made.
    if ((obj->extra_flags & ITEM_FLY) || limited || !corpse) {
        fall_to_floor(victim, obj, room, FALLS_TEXT);
        return;
    }
    // Death starts the decay: the object gets a short timer, and the flag is cleared so that a
    // later death does not start it again. Objects that fell to the floor above keep the flag.
    if (obj->extra_flags & ITEM_ROT_DEATH) {
        obj->timer = number_range(3, 4);
        obj->extra_flags &= ~ITEM_ROT_DEATH;
    }
    obj->extra_flags &= ~ITEM_VIS_DEATH;
    // Lootable objects with a rune word fall to the floor even if the killer may not loot. Those
    // marked against looting go on to the rule below.
    if (rune_writing_word(obj) != 0 && !(obj->extra_flags & ITEM_NOLOOT)) {
        fall_to_floor(victim, obj, room, "$o1 пада$fет|ет|ет|ют|, поблёскивая рунами.");
        return;
    }
    // A mobile gives up whatever has come this far. A player gives it up only when looting is
    // allowed and the object permits it; otherwise it simply stays with him.
    if (victim->is_npc() || (looted && !(obj->extra_flags & ITEM_NOLOOT)))
        obj->into_container(corpse);
}

void dispose_of_belongings(CHAR_DATA* killer, CHAR_DATA* victim, OBJ_DATA* corpse, int loot_level, bool looted)
{
    if (death_keeps_inventory)
        return;
    // A player who dies in a dungeon copy or a labyrinth keeps everything, and what he wears stays
    // on him, as the unequipping below is skipped too.
    if (victim->is_pc() && (in_dungeon_copy(victim) || victim->in_labyrinth()))
        return;
    {
        OBJ_DATA* cursor;
        IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, victim->carrying);
        while (cursor) {
            OBJ_DATA* obj = cursor;
            // The cursor moves on before the object is handled, because the object may be
            // destroyed or put into another list, and its link would then lead astray.
            cursor = obj->next_content;
            dispose_of_object(obj, killer, victim, corpse, loot_level, looted);
        }
    }
    // A second walk over what the first one left. Objects the player keeps are taken off but
    // remain carried, so it must run after the first has moved the rest away.
    OBJ_DATA* cursor;
    IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, victim->carrying);
    while (cursor) {
        OBJ_DATA* obj = cursor;
        cursor = obj->next_content;
        if (obj->wear_loc != WEAR_NONE)
            unequip_char(obj);
    }
}

// A mobile's chance of leaving random magic loot, in percent.
int random_loot_chance(CHAR_DATA* killer, CHAR_DATA* victim)
{
    if (!killer || killer->is_npc() || !victim->prototype)
        return 0;
    // A drop chance of 3 gives 20. With a mobile of level 30, a killer of level 20 and a group
    // above 1, it becomes 20 + 10 + 10 = 40.
    int chance = victim->prototype->drop.chance * 5 + 5;
    // A lead of up to four levels adds nothing. From five levels on, the whole difference is added
    // and not just the part above four.
    if (victim->level > killer->level + 4)
        chance += victim->level - killer->level;
    if (killer->pcdata && killer->pcdata->pk_group > 1)
        chance += 10;
    return chance;
}

void drop_random_loot(CHAR_DATA* killer, CHAR_DATA* victim)
{
    // The roll includes both ends, so a chance of 40 passes on rolls from 0 to 40.
    if (victim->undead || random_loot_chance(killer, victim) < number_range(0, 100))
        return;
    // The prototype is read without a check; make_corpse calls this only for mobiles that have
    // one.
    const Vector<MOB_DROP_ENTRY>& entries = victim->prototype->drop.entries;
    MOB_DROP_ENTRY entry{0, DEFAULT_LOOT_WEAR};
    // One entry is picked with equal odds for each. The size test also keeps the range from
    // becoming 0 to -1 on an empty list.
    if (entries.size() > 0)
        entry = entries[unsigned(number_range(0, int(entries.size()) - 1))];
    // The pool is shared, so these steps have an order: start a new drop, collect what fits the
    // entry and the mobile's level, then make one object. The result may be null, and otherwise it
    // falls to the floor and not into the corpse.
    magic_loot_pool.begin_drop();
    magic_loot_collect(entry.level, int(entry.wear), victim->level);
    if (OBJ_DATA* loot = magic_loot_make())
        fall_to_floor(victim, loot, victim->in_room, FALLS_TEXT);
}

void count_death(CHAR_DATA* killer, CHAR_DATA* victim)
{
    // Deaths are counted for the area where the victim still stands. Without an area or a killer
    // nothing is counted, not even the players' own totals.
    AREA_DATA* area = victim->in_room ? victim->in_room->area : nullptr;
    if (!killer || !area)
        return;
    // Mobiles killing mobiles and players killing themselves match none of the branches and are
    // not counted.
    if (killer->is_npc() && victim->is_pc()) {
        ++area->players_killed_by_mobiles;
    } else if (killer->is_pc() && victim->is_npc()) {
        ++area->mobiles_killed_by_players;
    } else if (killer->is_pc() && victim->is_pc() && killer != victim) {
        ++area->players_killed_by_players;
        ++killer->pcdata->stats[0]; // StatPCkilled
        ++victim->pcdata->stats[1]; // StatPCdeath
    }
}

} // namespace

// Settles the money first, then makes the trophy, names the corpse, deals out the belongings,
// rolls for random loot and only then puts the corpse into the room. The corpse is thus filled
// before it is placed. Returns it only if it came to lie in the victim's room; null also covers
// deaths without a body.
OBJ_DATA* make_corpse(CHAR_DATA* killer, CHAR_DATA* victim, int loot_level)
{
    if (!victim)
        return nullptr;
    ROOM_INDEX_DATA* room = victim->in_room;
    OBJ_DATA* corpse = nullptr;
    bool looted = false;

    if (victim->is_npc()) {
        // A mobile whose prototype has no wealth leaves no coins, so money it picked up is lost
        // with it. One that follows a master is exempt.
        const bool money_forbidden = victim->prototype && victim->prototype->wealth == 0 && !victim->master;
        if (money_forbidden || victim->is_questor()) {
            victim->gold = 0;
            victim->silver = 0;
        }
        // No corpse and no coins at this level. As the corpse stays null, belongings with an owner
        // later fall to the floor or, if they are endless shop goods, are destroyed.
        if (loot_level == -1) {
            victim->gold = 0;
            victim->silver = 0;
        } else if (victim->form_flags & NO_CORPSE_FORMS) {
            leave_money(victim, nullptr, room);
        } else {
            corpse = make_from_prototype(OBJ_VNUM_CORPSE_NPC, victim->level);
            if (corpse) {
                corpse->timer = number_range(3, 6);
                corpse->value[0] = -1;
                corpse->value[1] = victim->prototype ? victim->prototype->vnum : 0;
                corpse->value[2] = instance_id(victim);
                corpse->value[3] = (victim->form_flags & FORM_MAGICAL) ? 1 : 0;
                corpse->value[4] = killer ? int(killer->id) : 0;
            }
            // Also right when the corpse could not be made: the coins then go to the room.
            leave_money(victim, corpse, room);
        }
    } else {
        // Players get a body whatever their form or the loot level, and their coins are not
        // touched in this function.
        corpse = make_from_prototype(OBJ_VNUM_CORPSE_PC, victim->level);
        if (corpse) {
            corpse->timer = number_range(100, 120);
            corpse->value[4] = 999;
            if (killer) {
                replace_string(corpse->owner, killer->name);
                corpse->killer = killer->name;
            }
        }
        // Set only for players. For mobiles it stays false, and dispose_of_object lets their
        // things into the corpse by a test of its own.
        looted = looting_allowed(killer, victim);
    }

    // Must come before the corpse is placed and possibly lost, since the trophy writes the murder
    // into it and may put the finger inside.
    if (killer && killer != victim && killer->is_pc() && victim->is_pc())
        make_trophy(killer, victim, corpse, looted);

    if (corpse) {
        const std::string name = name_in_case(victim, '2');
        // The texts are filled from the prototype's patterns and not from the object's current
        // ones, so the name is inserted into a pattern that still has its gap.
        OBJ_INDEX_DATA* proto = corpse->prototype;
        corpse->set_short_descr(fill_name(proto->short_descr, name.c_str()).c_str());
        corpse->set_long_descr(fill_name(proto->long_descr, name.c_str()).c_str());
        corpse->level = victim->level;
    }

    if (victim->is_npc() && ((victim->act & ACT_PET) || victim->undead)) {
        if (victim->in_arena())
            arena_pet_died(killer, victim);
        else
            arena_forget_pet(victim);
    }

    // Runs while the corpse is still outside the room, and after the trophy, whose texts and
    // murder record are finished before any belongings move.
    dispose_of_belongings(killer, victim, corpse, loot_level, looted);

    if (victim->is_npc() && victim->prototype)
        drop_random_loot(killer, victim);

    if (corpse) {
        corpse->bind_to_player(killer);
        if (room)
            corpse->into_room(room);
        else
            destroy_object(corpse);
        // Placing the corpse may have destroyed or moved it. The pointer is then dropped, so that
        // the caller never receives a body that is not in this room.
        if (!corpse->valid || corpse->in_room != room)
            corpse = nullptr;
    }
    count_death(killer, victim);
    return corpse;
}

void fighter_status_line(CHAR_DATA* ch, std::string& buffer)
{
    if (!ch)
        return;
    // A charmed fighter is described only by his master's name. His level and condition are left
    // out.
    if ((ch->affected_by & int64_t(AFF_CHARM)) && ch->master) {
        const char* ending = sex_choice(ch, "о", "", "а");
        append_printf(buffer, "{W%s{w {Rбыл%s очарован%s {W%s{w.\r\n", name_in_case(ch, '1').c_str(), ending, ending,
                name_in_case(ch->master, '5').c_str());
        return;
    }
    // Rounded down, so 50 of 120 is 41. A maximum of zero or less gives 0 instead of a division by
    // zero.
    auto percent = [](int value, int maximum) { return maximum > 0 ? value * 100 / maximum : 0; };
    char level[32];
    snprintf(level, sizeof level, "уровень %d", ch->level);
    char moves[32];
    snprintf(moves, sizeof moves, "%d%% moves", percent(ch->move, ch->max_move));
    // The last two remarks appear only when they apply: adrenaline, and a player without a
    // connection. Mobiles have no connection of their own and so are not marked for it.
    append_printf(buffer, "{W%s{w, %s, %d%%hp, %d%% mana, %s%s%s.\r\n", name_in_case(ch, '1').c_str(), level,
            percent(ch->hit, ch->max_hit), percent(ch->mana, ch->max_mana), moves,
            ch->has_adrenaline() ? ", под адреналином" : "", ch->is_pc() && !ch->desc ? ", без связи" : "");
}
