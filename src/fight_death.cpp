/*
 * Turns a victim out of hit points into a corpse, a removed mobile or a revived player. raw_kill
 * leads: it settles who gets the credit, shares the experience, lets death_cry tell the rooms and
 * drop remains, has the corpse made and then parts the two fates. The credited character, not the
 * one who struck, is passed on to the later steps and handed back as looter. The order matters,
 * because the cry, the tracks and the corpse need the victim in its room, and a mobile is gone at
 * the end.
 */
#include "fight_death.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "act.h"
#include "arena.h"
#include "clan_diplomacy.h"
#include "comm.h"
#include "db.h"
#include "druid.h"
#include "fight.h"
#include "find.h"
#include "forms.h"
#include "grammar.h"
#include "group.h"
#include "manuals.h"
#include "mem.h"
#include "movement.h"
#include "name_lists.h"
#include "periodic_standins.h"
#include "random.h"
#include "riding.h"
#include "service_standins.h"
#include "std/scoped_value.h"
#include "util.h"
#include "wiznet.h"
#include "tracks.h"

namespace {

// Form and body-part bits by the names the flag tables give them.
constexpr int64_t BODY_FORM_EDIBLE = 0x1;
constexpr int64_t BODY_FORM_POISON = 0x2;
constexpr int64_t BODY_FORM_INSTANT_DECAY = 0x8;
constexpr int64_t BODY_FORM_UNDEAD = 0x100;
constexpr int64_t BODY_FORM_CONSTRUCT = 0x200;
constexpr int64_t BODY_FORM_MIST = 0x400;
constexpr int64_t BODY_FORM_INTANGIBLE = 0x800;
constexpr int64_t BODY_FORM_BLOB = 0x40000;
constexpr int64_t BODY_FORM_PLANT = 0x20000000;
// Bodies that never lose parts and never spray blood.
constexpr int64_t BODY_FORMS_WHOLE = BODY_FORM_INSTANT_DECAY | BODY_FORM_UNDEAD | BODY_FORM_CONSTRUCT |
                                     BODY_FORM_MIST | BODY_FORM_INTANGIBLE | BODY_FORM_BLOB | BODY_FORM_PLANT;

// The last choices for remains in death_cry: the first for bodies that decay at once and have no
// row of their own, the second when a part is demanded and nothing else applies.
constexpr int REMAINS_INSTANT_DECAY = 55;
constexpr int REMAINS_DEFAULT = 60;
constexpr int RECALL_NEWBIE = 5;
constexpr int RECALL_LAST = 20;

// Joins a bit of victim->parts to the text the room sees and to the prototype that make_body_part
// builds.
struct BodyPartRow {
    int64_t part;
    const char* message;
    int vnum;
};

constexpr BodyPartRow body_part_rows[] = {
    {0x1, "Голова $c2 с треском отваливается от тела.", 12},
    {0x2, "Рука $c2 отваливается от мёртвого тела.", 14},
    {0x4, "Нога $c2 отваливается от мёртвого тела.", 15},
    {0x8, "Сердце $c2 вырвано из грудной клетки.", 13},
    {0x10, "Голова $c2 разлетается на части, так что мозги облепляют твои доспехи.", 17},
    {0x20, "Кишки $c2 вываливаются наружу.", 16},
    {0x40, "Кисть руки $c2 отваливается от мёртвого тела.", 32},
    {0x80, "Ступня $c2 оторвана от ноги.", 33},
    {0x100, "Отрезанные пальцы $c2 падают рядом.", 34},
    {0x200, "Отрезанное ухо $c2 падает рядом.", 18},
    {0x400, "Выбитый глаз $c2 падает рядом.", 19},
    {0x800, "Язык $c2 вырван из глотки.", 35},
    {0x2000, "Щупальца $c2 отваливаются от мёртвого тела.", 36},
    {0x4000, "Плавники $c2 отваливаются от мёртвого тела.", 37},
    {0x8000, "Крылья $c2 отваливаются от мёртвого тела.", 38},
    {0x10000, "Хвост $c2 отваливается от мёртвого тела.", 39},
    {0x100000, "Когти $c2 отваливаются от мёртвого тела.", 40},
    {0x200000, "Клыки $c2 отваливаются от мёртвого тела.", 41},
    {0x400000, "Рога $c2 отваливаются от разбитой головы.", 42},
    {0x800000, "Чешуя $c2 содрана с мёртвого тела.", 44},
    {0x1000000, "Бивни $c2 отваливаются с мёртвого тела.", 45},
    {0x20000000, "Стебель отваливается от $c2.", 61},
    {0x40000000, "Ветка отламывается от $c2.", 62},
    {0x80000000, "Корень $c2 отламывается и падает рядом.", 63},
};
// death_cry sizes its list of candidates by this table, so a new row needs only this count
// changed.
static_assert(sizeof body_part_rows / sizeof body_part_rows[0] == 24);

struct DeathFormRow {
    int64_t form; // 0: everyone else
    const char* message;
    int remains;  // 0: none
};

// The first row whose form the victim has speaks.
constexpr DeathFormRow death_form_rows[] = {
    {BODY_FORM_UNDEAD, "$c1 вспыхивает синим пламенем и сгорает.", 56},
    {BODY_FORM_CONSTRUCT, "$c1 падает и разваливается на куски.", 57},
    {BODY_FORM_INTANGIBLE, "$c1 медленно растворяется в воздухе.", 58},
    {BODY_FORM_MIST, "$c1 исчезает.", 59},
    {BODY_FORM_BLOB, "$c1 лопается и растекается.", 59},
    {BODY_FORM_PLANT, "$c1 падает и замирает.", 0},
    {0, "$c1 падает... и УМИРАЕТ.", 0},
};

// Row order decides for a body with several forms: one both undead and mist burns rather than
// vanishes. The closing row with form 0 matches everyone, so the loop always finds an answer.
const DeathFormRow& death_form_row(CHAR_DATA* victim)
{
    for (const DeathFormRow& row : death_form_rows)
        if (!row.form || (victim->form_flags & row.form))
            return row;
    return death_form_rows[sizeof death_form_rows / sizeof death_form_rows[0] - 1];
}

// A mobile with a master counts as that master, but a player does so only when charmed; a player
// who merely follows another keeps its own credit.
CHAR_DATA* master_of(CHAR_DATA* ch)
{
    if (ch->master && (ch->is_npc() || (ch->affected_by & AFF_CHARM)))
        return ch->master;
    return ch;
}

CLAN_DATA* clan_of(CHAR_DATA* ch)
{
    return ch && ch->is_pc() && ch->pcdata ? ch->pcdata->clan : nullptr;
}

// The highest-level player among those fighting the victim in its room,
// each counted as its master when it serves one; a player victim's own
// clansmen do not take the credit.
CHAR_DATA* strongest_attacker(CHAR_DATA* victim)
{
    CHAR_DATA* best = nullptr;
    if (!victim->in_room)
        return nullptr;
    CLAN_DATA* clan = victim->is_pc() ? clan_of(victim) : nullptr;
    for (CHAR_DATA* other = victim->in_room->people; other; other = other->next_in_room) {
        if (other->fighting != victim)
            continue;
        // The master is judged in place of the servant, so a pet's owner can be credited from
        // another room. On equal levels the first one found in the room's list stays.
        CHAR_DATA* candidate = master_of(other);
        if (!candidate->valid || candidate->is_npc() || candidate == victim)
            continue;
        if (clan && clan_of(candidate) == clan)
            continue;
        if (!best || candidate->level > best->level)
            best = candidate;
    }
    return best;
}

// Unlike strongest_attacker this doesn't ask for a fight, only for a player in the room whom the
// victim remembers.
CHAR_DATA* strongest_remembered_enemy(CHAR_DATA* victim)
{
    CHAR_DATA* best = nullptr;
    if (!victim->in_room)
        return nullptr;
    for (CHAR_DATA* other = victim->in_room->people; other; other = other->next_in_room)
        if (other->is_pc() && other != victim && victim->remembers(other) && (!best || other->level > best->level))
            best = other;
    return best;
}

const char* clan_name_for_log(CHAR_DATA* ch)
{
    if (ch->is_npc())
        return "";
    CLAN_DATA* clan = clan_of(ch);
    return clan && clan->name ? clan->name : "noclan";
}

void write_kill_log(CHAR_DATA* killer, CHAR_DATA* victim)
{
    // Peace is noted only when both are players with clans, so clan_relation never gets a null
    // clan.
    const bool peace = killer->is_pc() && victim->is_pc() && clan_of(killer) && clan_of(victim) &&
                       clan_relation(clan_of(killer), clan_of(victim)) == DIPLOMACY_PEACE;
    char line[4608];
    snprintf(line, sizeof line, "%s%s{x(%s{x) {wkilled by %s%s{x(%s{x) {win %d%s.", victim->is_pc() ? "{W" : "{w",
             victim->name ? victim->name : "", clan_name_for_log(victim), killer->is_pc() ? "{W" : "{w",
             killer->name ? killer->name : "", clan_name_for_log(killer), victim->in_room ? victim->in_room->vnum : 0,
             peace ? " (Diplomacy: PEACE)" : "");
    // Both kinds of death go to the wiznet, each on its own channel, but only those of players are
    // written to the log.
    if (victim->is_pc())
        log("%s", line);
    wiznet_text(line, victim, victim->is_pc() ? WIZ_DEATHS : WIZ_MOBDEATHS, 0, 0);
}

// The pet stays behind mourning its dead owner.
void grieve_pet(CHAR_DATA* owner)
{
    // The pet is kept in a local because its description is changed after abandon_pet has parted
    // it from the owner.
    CHAR_DATA* pet = owner->pet;
    if (!pet)
        return;
    abandon_pet(owner);
    char name[GRAM_TEXT_SIZE];
    pet->name_in_language(name, true, '1');
    char text[GRAM_TEXT_SIZE + 64];
    // The format holds the start and the last letter of the phrase, and the sex picks the middle:
    // "сво" + "ей погибшей хозяйк" + "е" for a woman owner.
    snprintf(text, sizeof text, "%s горюет тут о сво%sе...{x", name,
             owner->sex == SEX_FEMALE ? "ей погибшей хозяйк" : "ём погибшем хозяин");
    upper_first(text);
    pet->set_long_descr(text);
}

// The clan's room comes first, a newbie goes to room 5 and others to a random one from 5 to 20. If
// that room doesn't exist, the temple is used.
ROOM_INDEX_DATA* recall_room_after_death(CHAR_DATA* ch)
{
    CLAN_DATA* clan = clan_of(ch);
    if (clan && clan->recall_room)
        return clan->recall_room;
    const int vnum = ch->is_newbie() ? RECALL_NEWBIE : number_range(RECALL_NEWBIE, RECALL_LAST);
    if (ROOM_INDEX_DATA* room = get_room_index(vnum))
        return room;
    log("Cannot transfer char to non-existence! May be it is not exist? :)");
    return temple_room;
}

// What becomes of a dead player: stripped, weakened and sent back.
void revive_player(CHAR_DATA* killer, CHAR_DATA* victim)
{
    grieve_pet(victim);
    release_charmed(victim);
    release_undead_servants(victim);
    {
        // The loaded record lives only for forget_on_death; the inner scope ends it before the
        // living victim's affects are reset.
        LoadedPlayer self;
        self.load(victim->name);
        forget_on_death(killer, self);
    }
    victim->reset_affects(true);

    // A war death of the restoring kind gives full health. Any other leaves 1 of each, since with
    // 0 hit points the player would not come back on its feet.
    if (war_death_mode_is(killer, victim, WAR_DEATH_RESTORING)) {
        victim->hit = victim->max_hit;
        victim->mana = victim->max_mana;
        victim->move = victim->max_move;
    } else {
        victim->hit = victim->mana = victim->move = 1;
    }
    // It comes back on its feet, not as a body lying in the recall room.
    refresh_position(victim);
    victim->clear_adrenaline();
    victim->wait = 0;
    victim->daze = 0;
    victim->second_counter = 0;
    victim->reset_conditions();
    victim->pcdata->last_death = current_time;
    victim->pcdata->login.note_death(victim);

    ROOM_INDEX_DATA* room = nullptr;
    // A labyrinth may name its own room. When it gives none, the usual choice below still applies.
    if (victim->in_labyrinth())
        room = labyrinth_death_room(victim);
    if (!room)
        room = recall_room_after_death(victim);
    if (room) {
        // Objects bound to an area are dropped before the move, with the destination already
        // known.
        victim->drop_area_bound(room);
        char_to_room(victim, room);
    }
    // The war is told only once the player is revived and moved. The save follows for deaths at
    // another player's hands, so it stores the new state.
    war_death(killer, victim);
    if (killer->is_pc() && killer != victim) {
        victim->comm |= COMM_WILLSAVE;
        victim->save();
    }
}

} // namespace

// Fills just the first hole and copies the rest as plain text, so other percent signs in a
// prototype are never read as formats. "paw of %s" with "wolf" gives "paw of wolf"; a null name
// leaves the hole empty, and a null text gives an empty string.
std::string fill_name(const char* text, const char* name)
{
    std::string out;
    if (!text)
        return out;
    const char* hole = std::strstr(text, "%s");
    if (!hole)
        return text;
    out.append(text, hole);
    out += name ? name : "";
    out += hole + 2;
    return out;
}

// Decides in two passes. First a servant's kill goes to its master, and the death of a charmed
// victim at its own or a masterless mobile's hands goes to the victim's master. Only then are the
// others in the room considered.
CHAR_DATA* credited_killer(CHAR_DATA* killer, CHAR_DATA* victim)
{
    if (!killer)
        killer = victim;
    CHAR_DATA* credited;
    bool masterless = false;
    if (killer->is_npc()) {
        if (killer->master) {
            credited = killer->master;
        } else if ((victim->affected_by & AFF_CHARM) && victim->master) {
            credited = victim->master;
        } else {
            credited = killer;
            masterless = true;
        }
    } else if (killer != victim) {
        credited = killer;
    } else {
        credited = (victim->affected_by & AFF_CHARM) && victim->master ? victim->master : victim;
    }
    // Reached when the victim would be its own killer or a masterless mobile struck last. If
    // players of level 40 and 50 were fighting the victim, the one of 50 is credited. Only a
    // mobile that still counts as its own killer falls back on a remembered enemy; otherwise the
    // first choice stands.
    if (credited == victim || masterless) {
        if (CHAR_DATA* attacker = strongest_attacker(victim))
            credited = attacker;
        else if (credited == victim && victim->is_npc())
            if (CHAR_DATA* enemy = strongest_remembered_enemy(victim))
                credited = enemy;
    }
    return credited;
}

// Returns the corpse, or null for an invalid victim and for a player's death in the arena. A
// mobile victim may be gone on return, so callers must go on with the corpse and the looter alone.
OBJ_DATA* raw_kill(CHAR_DATA* killer, CHAR_DATA* victim, CHAR_DATA** looter_out)
{
    if (!victim || !victim->valid)
        return nullptr;
    if (!killer || !killer->valid)
        killer = victim;
    CHAR_DATA* credited = credited_killer(killer, victim);
    // Set before the arena exit, so the looter can be known although no corpse comes back.
    if (looter_out)
        *looter_out = credited;

    // Every kill reaches the quests; only a mobile killed for a player pays.
    bool force_part = false;
    // Must run before the cry and the corpse: it can set force_part, which makes death_cry leave
    // remains, and its level goes into make_corpse.
    const int loot_level = share_kill_experience(killer, credited, victim, &force_part);

    unlink_rider(victim, false);
    leave_track(victim, -1);
    release_forests(victim);

    // The arena settles the death itself. The player gets no corpse, no kill log and no revival
    // here.
    if (victim->is_pc() && victim->in_arena()) {
        leave_fight(victim);
        arena_on_kill(credited, victim);
        return nullptr;
    }

    // The corpse is of the own body.
    lycanthrope_death(victim);
    if (killer != victim)
        act(victim, nullptr, nullptr, TO_CHAR, POS_DEAD, "{wТы {Rубит$a{w!!{x");
    else
        act(victim, nullptr, nullptr, TO_CHAR, POS_DEAD, "{wТы {Rумер$gло||ла||{w.{x");
    // The cry picks a severed part by the victim's form and parts, so it comes after
    // lycanthrope_death has dealt with the changed body.
    death_cry(credited, victim, force_part);
    victim->position = POS_DEAD;
    OBJ_DATA* corpse = make_corpse(credited, victim, loot_level);

    // A running game that claims the kill takes over the rest: the victim is neither taken out of
    // the fight nor logged, removed or revived here.
    if (GameManager::instance().on_kill(credited, victim))
        return corpse;

    leave_fight(victim);
    write_kill_log(credited, victim);

    if (victim->is_npc()) {
        if (victim->prototype)
            ++victim->prototype->killed;
        // The killer is known only here: leaving the world moves manuals on.
        check_manual_holder(credited, victim);
        // Nothing may read the victim after this line; the counter, the log and the manuals are
        // all dealt with before it.
        remove_char_from_world(victim);
        return corpse;
    }
    if (victim->pcdata)
        revive_player(credited, victim);
    return corpse;
}

// True only while raw_kill_keep_inventory runs; the scoped value puts the old one back on return.
bool death_keeps_inventory = false;

void raw_kill_keep_inventory(CHAR_DATA* ch)
{
    // Even what would fall from a corpse (floating, limited) stays.
    ScopedValue<bool> keep(death_keeps_inventory, true);
    // The character is named as its own killer, so credit may still pass to an attacker in the
    // room. With no looter asked for, the caller learns nothing of who that was.
    raw_kill(ch, ch, nullptr);
}

// The room sees the murder texts, blood, a torn part and the fall, in that order; then remains are
// laid down and the neighbouring rooms hear the cry. The victim must still be in its room, or
// nothing happens.
void death_cry(CHAR_DATA* killer, CHAR_DATA* victim, bool force_part)
{
    if (!victim || !victim->in_room)
        return;
    if (!killer)
        killer = victim;
    ROOM_INDEX_DATA* room = victim->in_room;
    // Parts and blood need a killer other than the victim and at least one mobile among the two,
    // so one player killing another never tears off a part.
    const bool parts_may_fly = killer != victim && (killer->is_npc() || victim->is_npc()) &&
                               !(victim->form_flags & BODY_FORMS_WHOLE);

    if (killer->is_pc() && victim->is_pc() && killer != victim && killer->in_room == room)
        murder_style(killer, victim);

    const BodyPartRow* part = nullptr;
    if (parts_may_fly && (force_part || random_bits(1) == 0)) {
        const BodyPartRow* present[sizeof body_part_rows / sizeof body_part_rows[0]];
        int count = 0;
        for (const BodyPartRow& row : body_part_rows)
            if (victim->parts & row.part)
                present[count++] = &row;
        // By chance a part flies only from a body with two or more listed parts; when a part is
        // demanded, one is enough. The test also keeps an empty list from being indexed.
        if (count >= (force_part ? 1 : 2))
            part = present[number_range(0, count - 1)];
    }

    if (random_percent() > 40 && parts_may_fly)
        act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "Брызги {Rкрови{w $c2 попадают на тебя.");
    if (part)
        act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "%s", part->message);
    const DeathFormRow& form = death_form_row(victim);
    act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "%s", form.message);

    // The remains of the bodies that burn, crumble or melt are always left;
    // a severed part only when it flew or a quest asked for it.
    int vnum = part ? part->vnum : form.remains;
    // The choice runs from a torn part to the form's remains, then instant decay, then the
    // demanded default. An undead body under demand leaves 56, because it never loses parts; a
    // plant has no remains of its own and leaves 60.
    if (!vnum && (victim->form_flags & BODY_FORM_INSTANT_DECAY))
        vnum = REMAINS_INSTANT_DECAY;
    if (!vnum && force_part)
        vnum = REMAINS_DEFAULT;
    if (vnum) {
        // No object comes back when the prototype doesn't exist, and the death simply goes on
        // without remains.
        if (OBJ_DATA* obj = make_body_part(victim, vnum)) {
            obj->bind_to_player(killer);
            obj->into_room(room);
        }
    }

    // A player lives on in the same character, so its parts are set back to those of its race.
    if (victim->is_pc())
        if (RACE_DATA* race = victim->race)
            victim->parts = race->parts;

    // The neighbours hear the cry where they stand; the dead body stays put.
    ROOM_INDEX_DATA* heard[MAX_DIRECTIONS];
    int rooms = 0;
    for (EXIT_DATA* exit : room->exit) {
        ROOM_INDEX_DATA* next = exit ? exit->to_room : nullptr;
        if (!next || next == room)
            continue;
        // Several exits may lead to one room; its people must hear the cry once, so each room
        // reached is remembered. Exits leading back into the same room were skipped above.
        bool seen = false;
        for (int i = 0; i < rooms && !seen; ++i)
            seen = heard[i] == next;
        if (seen)
            continue;
        heard[rooms++] = next;
        for (CHAR_DATA* listener = next->people; listener; listener = listener->next_in_room)
            act(listener, nullptr, nullptr, TO_CHAR, POS_RESTING, "Ты слышишь чей-то предсмертный вопль.");
    }
}

// Builds the object but places it nowhere: the caller owns it and must put it into a room.
OBJ_DATA* make_body_part(CHAR_DATA* victim, int vnum)
{
    OBJ_INDEX_DATA* proto = get_obj_index(vnum);
    if (!victim || !proto)
        return nullptr;
    OBJ_DATA* obj = create_object(proto, victim->level, true);
    if (!obj)
        return nullptr;
    obj->timer = number_range(4, 7);
    char name[GRAM_TEXT_SIZE];
    victim->bilingual_plain_name(name, '2');
    obj->set_short_descr(fill_name(proto->short_descr, name).c_str());
    obj->set_long_descr(fill_name(proto->long_descr, name).c_str());
    // Food from a poisonous body is marked in value[3], even if the body is edible too. Food from
    // a body that is neither becomes trash with all values cleared; an edible one stays plain
    // food.
    if (obj->item_type == ITEM_FOOD) {
        if (victim->form_flags & BODY_FORM_POISON) {
            obj->value[3] = 1;
        } else if (!(victim->form_flags & BODY_FORM_EDIBLE)) {
            obj->item_type = ITEM_TRASH;
            for (int& value : obj->value)
                value = 0;
        }
    }
    // Written after the clearing above, which would otherwise wipe it. The part thus remembers
    // whose body it came from, and value[4] marks a player's.
    obj->value[2] = instance_id(victim);
    if (victim->is_pc())
        obj->value[4] = 2;
    obj->level = victim->level;
    return obj;
}

// The four texts lie in pairs, to the killer and then to the room: 0 and 1 for the own body, 2 and
// 3 for a beast form. An empty text is skipped, so a player may set just one of a pair.
void murder_style(CHAR_DATA* killer, CHAR_DATA* victim)
{
    if (!killer || !victim || killer->is_npc() || !killer->pcdata)
        return;
    // A shape-shifted killer uses the texts of its beast form.
    const int base = killer->form ? 2 : 0;
    const String& to_killer = killer->pcdata->murder_style[base];
    const String& to_room = killer->pcdata->murder_style[base + 1];
    // The player's texts may name the two with act codes; they are never
    // formats of their own.
    if (to_room.length())
        act(killer, nullptr, victim, TO_ROOM | TO_VISALWAYS_ALL, POS_DEAD, "%s", to_room.c_str());
    if (to_killer.length())
        act(killer, nullptr, victim, TO_CHAR, POS_DEAD, "%s", to_killer.c_str());
}

// Mobiles and players are numbered separately, so equal numbers alone don't prove the same
// character. A player's id is narrowed to int to fit an object value.
int instance_id(CHAR_DATA* ch)
{
    return ch->is_npc() ? ch->mobile_number : int(ch->id);
}
