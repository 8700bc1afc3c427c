// Druid forests: the records, the service that grows, burns and wilts them,
// and the harm done to them.
#include "druid.h"

#include <algorithm>
#include <vector>

#include "act.h"
#include "comm.h"
#include "db.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "mem.h"
#include "profiler.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "util.h"

// Forest records hang on their rooms and move through a small state machine. The service adds one
// to each forest's age, burns it if it is alight, and then acts by state: growing forests gain
// health, abandoned and ruined ones wait to be removed, burnt wild ones are replanted. Harm from
// characters and from fire meets in forest_damage, which ruins or removes a forest whose health
// runs out. The room owns the record while the owner's list only points at it, so the list entry
// must go before the record is freed or loses its owner. Removal frees the record, so callers must
// not touch it afterwards.
FOREST_DATA::FOREST_DATA(ROOM_INDEX_DATA* room)
    : room(room), owner(nullptr), state(FOREST_WILD), health(100), saved_sector(room->sector)
{
    room->forest = this;
}

FOREST_DATA::FOREST_DATA(ROOM_INDEX_DATA* room, CHAR_DATA* owner)
    : room(room), owner(owner), state(FOREST_GROWING), health(0), saved_sector(room->sector)
{
    // Only the room is linked here. The planting code must add the record to the owner's forests
    // list itself, or release_forests and check_forest_limit will not find it.
    room->forest = this;
}

namespace {

// A fire burns this many runs of the service; the last run puts it out.
constexpr int FIRE_RUNS = 6;
// Counted from the change of state, because abandon sets the age back to 0. At 4 pulses a run this
// is 480 pulses.
constexpr int ABANDONED_RUNS = 120;
constexpr int RUINED_RUNS = 300;
// The forest spirit's three scenes over a burnt wild forest.
constexpr int REPLANT_FIRST = 594;
constexpr int REPLANT_SECOND = 597;
// The last scene also turns the forest wild again, so this is the full time a burnt wild forest
// lies waste: 600 runs, or 2400 pulses.
constexpr int REPLANT_LAST = 600;

// Indexed by the quarter of health just reached, from 1 to 4. Entry 0 stays null because no text
// belongs to the start.
const char* const growth_texts[] = {
    nullptr,
    "Из земли появляются первые побеги, увеличивающиеся прямо на твоих глазах. Земля вокруг покрывается травой.\r\n",
    "Побеги вырастают в молодые, хрупкие деревца. Вокруг появляются кустарники.\r\n",
    "Деревца становятся высокими, мощными деревьями. Вьющиеся растения оплетают стволы.\r\n",
    "Ветви деревьев мирно покачиваются на ветру. Лес успокаивает тебя.\r\n",
};

void leave_owner_list(FOREST_DATA* forest)
{
    // Call this while the owner is still set: once the field is cleared, the list that holds the
    // pointer can no longer be found.
    CHAR_DATA* owner = forest->owner;
    if (owner && owner->pcdata)
        owner->pcdata->forests.remove_value(forest);
}

// Without touching the owner's list: the callers take it out themselves.
void abandon(FOREST_DATA* forest)
{
    // Health, fire and sector stay as they are. The age restarts so that the wilting time counts
    // from now.
    forest->state = FOREST_ABANDONED;
    forest->age = 0;
    forest->owner = nullptr;
}

void grow(FOREST_DATA* forest)
{
    CHAR_DATA* owner = forest->owner;
    // A growing forest needs its druid in the room and out of fights on every run. One run without
    // him ruins it, whatever health it has reached.
    if (!owner || !owner->valid || owner->in_room != forest->room || owner->fighting) {
        forest_ruin(forest, "Магический {gлес{x исчезает, не успев вырасти.\r\n");
        return;
    }
    // Health rises by 2.5 a run, so an undisturbed forest needs 40 runs and tells a stage at runs
    // 10, 20, 30 and 40. Harm can push health back under a quarter, and that stage is then told
    // again when it is regained.
    const int before = int(forest->health / 25);
    forest->health += 2.5f;
    const int stage = int(forest->health / 25);
    if (stage != before && stage >= 1)
        forest_tell_room(forest, growth_texts[std::min(stage, 4)]);
    if (stage >= 4) {
        forest->health = 100;
        forest->state = FOREST_GUARDED;
        forest->age = 0;
        // The sector is noted anew before it is overwritten, so that forest_remove gives back what
        // the room had just before the forest matured.
        forest->saved_sector = forest->room->sector;
        forest->room->sector = SECT_FOREST;
    }
}

void replant(FOREST_DATA* forest)
{
    // The scenes match exact ages. This works because the age grows by one each run; adding larger
    // steps would skip a scene, and skipping the last would leave the room burnt.
    switch (forest->age) {
    case REPLANT_FIRST:
        forest_tell_room(forest,
                         "Маленький лешачок сердито осматривает пепелище и, ворча на драконов-\"фулюганов\",\r\n");
        forest_tell_room(forest,
                         "ловко рассаживает саженцы из принесённой корзины, раза в два большей его самого.\r\n");
        break;
    case REPLANT_SECOND:
        forest_tell_room(forest, "Аккуратно пристроив последнее деревцо, он достаёт из корзинки небольшую фляжку\r\n");
        forest_tell_room(forest,
                         "и начинает поливать только что посаженный лесок, бурча под нос что-то неразборчивое\r\n");
        forest_tell_room(forest, "про дварфов, топоры и их общих предков.\r\n");
        break;
    case REPLANT_LAST:
        forest_tell_room(forest,
                         "Деревья вырастают прямо на глазах, вслед за ними поднимается густой кустарник,\r\n");
        forest_tell_room(forest, "за которым уже не видно ни корзины, ни её ворчливого хозяина.\r\n");
        forest->state = FOREST_WILD;
        forest->age = 0;
        forest->health = 100;
        // Gives back the sector that forest_ruin saved before it turned the room into desert.
        forest->room->sector = forest->saved_sector;
        break;
    default:
        break;
    }
}

// One run of the service over one forest; the forest may be gone after it.
void update_forest(FOREST_DATA* forest)
{
    ROOM_INDEX_DATA* room = forest->room;
    // Counted before the state is handled, so the first run after a change of state sees age 1.
    ++forest->age;
    if (forest->burning) {
        // Ignition sets fire_age to 0. Runs 1 to 6 burn on; the seventh puts the fire out, yet the
        // harm below is still done in that run.
        if (++forest->fire_age > FIRE_RUNS) {
            forest->fire_age = -1;
            forest->burning = 0;
            forest_tell_room(forest, "Пожар затихает.\r\n");
        }
        // A null attacker marks the fire burning by itself: it harms without setting fire_age
        // back, which would keep it alight forever.
        forest_damage(forest, nullptr, 2, FOREST_FIRE);
        // A growing forest that burns down is freed inside forest_damage. Only the pointer is
        // compared here, through the room kept from before, and the record is not read.
        if (room->forest != forest)
            return;
    }

    // The state is read after the fire. A forest ruined just now has age 0, so neither its removal
    // nor a replanting scene can come in the same run.
    switch (forest->state) {
    case FOREST_GROWING:
        grow(forest);
        break;
    case FOREST_GUARDED:
    case FOREST_WILD:
        // On average one event in 200 runs for each guarded or wild forest.
        if (number_range(1, 200) == 1)
            forest_random_event(forest);
        break;
    case FOREST_ABANDONED:
        if (forest->age >= ABANDONED_RUNS)
            forest_remove(forest, "Магический {gлес{x полностью увядает.\r\n");
        break;
    case FOREST_RUINED:
        if (forest->age >= RUINED_RUNS)
            forest_remove(forest, "Магический {gлес{x полностью исчезает.\r\n");
        break;
    case FOREST_BURNT_WILD:
        replant(forest);
        break;
    default:
        break;
    }
}

// The two texts of one event: the first to the victim, the second to the
// others in the room.
void tell_victim_and_room(CHAR_DATA* victim, const char* to_victim, const char* to_others)
{
    act(victim, nullptr, nullptr, TO_CHAR, POS_RESTING, "%s", to_victim);
    act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, "%s", to_others);
}

// A new object of the prototype on the room's floor; null when the world
// lacks the prototype.
OBJ_DATA* drop_forest_object(ROOM_INDEX_DATA* room, int vnum)
{
    OBJ_INDEX_DATA* proto = get_obj_index(vnum);
    if (!proto) {
        log_bug("forest_random_event: no object prototype %d", vnum);
        return nullptr;
    }
    OBJ_DATA* obj = create_object(proto, 0, false);
    // May hand back null on either failure, so callers test the object before they set its timer.
    if (obj)
        obj->into_room(room);
    return obj;
}

void hurt_by_forest(CHAR_DATA* victim, int amount, int kind, const char* noun, int noun_sex)
{
    // The scope lives until the method returns, so it covers the whole damage call. The victim
    // stands as its own attacker, since the forest is not a character.
    DamageMessageScope scope(false, noun, noun_sex);
    deal_damage(victim, victim, amount, -1, kind, DAMAGE_MESSAGES, 0);
}

void squirrel(CHAR_DATA* victim, bool friend_of_forest)
{
    OBJ_DATA* cone = drop_forest_object(victim->in_room, number_range(0, 1) ? OBJ_VNUM_CONE_TWO : OBJ_VNUM_CONE_ONE);
    if (friend_of_forest) {
        tell_victim_and_room(victim, "Вдруг по ветвям проскочила белка и кинула тебе шишку.",
                             "Вдруг по ветвям проскочила белка и кинула шишку $cd.");
        return;
    }
    tell_victim_and_room(victim, "Вдруг по ветвям проскочила белка и кинула в тебя шишкой.",
                         "Вдруг по ветвям проскочила белка и кинула шишкой в $cv.");
    // A cone thrown in anger gets a short timer; one given to a friend keeps the timer it was
    // created with.
    if (cone)
        cone->timer = 5;
    // The harm comes last because it may kill the victim. A maximum of 1200 hit points loses 10;
    // below 120 the division gives 0 and is raised to 1.
    hurt_by_forest(victim, std::max(1, victim->max_hit / 120), 1, "удар||а|у||ом|е шишкой", SEX_MALE);
}

void bushes(CHAR_DATA* victim, bool friend_of_forest)
{
    // The worn objects are gathered first so that each has the same chance to be picked.
    std::vector<OBJ_DATA*> worn;
    for (OBJ_DATA* obj = victim->carrying; obj; obj = obj->next_content)
        if (obj->wear_loc != WEAR_NONE)
            worn.push_back(obj);
    // Without this return the random index below would be drawn from an empty list.
    if (worn.empty())
        return;
    OBJ_DATA* obj = worn[size_t(number_range(0, int(worn.size()) - 1))];
    // An object with this flag is treated as part of the body: the bushes then heal or hurt the
    // wearer himself and leave its condition alone.
    const bool body_part = (obj->extra_flags & ITEM_VIS_DEATH) != 0;
    if (friend_of_forest) {
        if (body_part) {
            // Heals a hundredth of the maximum, but not beyond it: with 995 of 1000 the character
            // gets 5, not 10.
            victim->hit = std::min(victim->max_hit, victim->hit + victim->max_hit / 100);
            tell_victim_and_room(
                victim, "Вдруг сильный порыв ветра качнул ветки.. и эти чудесные кусты сплелись вокруг твоей шкуры!",
                "Вдруг сильный порыв ветра качнул ветки.. и эти чудесные кусты сплелись вокруг шкуры $cr!");
        } else {
            // Worn-down clothing is made whole, and clothing at 90 or more goes up to 110.
            obj->condition = obj->condition < 90 ? 100 : 110;
            tell_victim_and_room(
                victim, "Вдруг сильный порыв ветра качнул ветки.. и эти чудесные кусты сплелись вокруг твоей одежды!",
                "Вдруг сильный порыв ветра качнул ветки.. и эти чудесные кусты сплелись вокруг одежды $cr!");
        }
        return;
    }
    if (body_part) {
        tell_victim_and_room(victim,
                             "Вдруг сильный порыв ветра качнул ветки.. и эти чёртовы кусты зацепились за твою шкуру!",
                             "Вдруг сильный порыв ветра качнул ветки.. и эти чёртовы кусты зацепились за шкуру $cr!");
        hurt_by_forest(victim, std::max(1, victim->max_hit / 100), 2,
                       "колюч|ие|их|им|ие|ими|их куст|ы|ов|ам|ы|ами|ах", SEX_PLURAL);
    } else {
        obj->condition -= 10;
        tell_victim_and_room(victim,
                             "Вдруг сильный порыв ветра качнул ветки.. и эти чёртовы кусты зацепились за твою одежду!",
                             "Вдруг сильный порыв ветра качнул ветки.. и эти чёртовы кусты зацепились за одежду $cr!");
    }
}

void magpie(CHAR_DATA* victim, bool friend_of_forest)
{
    if (friend_of_forest) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "Стрекочущая сорока приносит $c-td блестящую монетку.");
        ++victim->gold;
    } else if (victim->gold > 0) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "Стрекочущая сорока выхватывает у $c-tr блестящую монетку.");
        --victim->gold;
    }
}

bool sheltered(ROOM_INDEX_DATA* room)
{
    if (room->room_flags & (ROOM_SAFE | ROOM_GODS_ONLY | ROOM_PRISON))
        return true;
    // The null test matters: while mansion_area is unset, a room without an area would otherwise
    // compare equal to it.
    return mansion_area && room->area == mansion_area;
}

} // namespace

void forest_update()
{
    ProfileScope scope("forest_update");
    // Updating may free a forest but not its room, so going on through room->next stays valid.
    for (int bucket = 0; bucket < ROOM_HASH_SIZE; ++bucket)
        for (ROOM_INDEX_DATA* room = room_index_bucket(bucket); room; room = room->next)
            if (room->forest)
                update_forest(room->forest);
}

void forest_tell_room(FOREST_DATA* forest, const char* text)
{
    // A null text is allowed and tells nothing, which lets forest_ruin and forest_remove work
    // silently.
    if (!forest || !text)
        return;
    for (CHAR_DATA* ch = forest->room->people; ch; ch = ch->next_in_room)
        if (ch->position > POS_SLEEPING && ch->can_see_things(false))
            write_to_char(text, ch);
}

void forest_damage(FOREST_DATA* forest, CHAR_DATA* attacker, float amount, int kind)
{
    // Written as a negated range so that an amount that is not a number is refused too, along with
    // zero, negative and over 100.
    if (!forest || (kind != FOREST_CUT && kind != FOREST_FIRE) || !(amount > 0 && amount <= 100))
        return;
    switch (forest->state) {
    case FOREST_RUINED:
    case FOREST_BURNT_WILD:
        return;
    case FOREST_GROWING:
    // The state softens the blow: an amount of 12 takes 6 from a growing or wild forest, 4 from a
    // guarded one, and the full 12 from an abandoned one.
    case FOREST_WILD:
        amount /= 2;
        break;
    case FOREST_GUARDED:
        amount /= 3;
        break;
    default:
        break;
    }

    // A druid who kills players is fair game only for those who may kill him.
    CHAR_DATA* owner = forest->owner;
    // Needs both an owner and an attacker, so a fire already burning goes on harming the forest
    // whatever the owner's standing.
    if (owner && attacker && owner->in_pk() &&
        (!attacker->in_pk() || !in_level_range(attacker, owner, true)))
        return;

    if (kind == FOREST_CUT) {
        forest_tell_room(forest, "Ветки летят во все стороны.\r\n");
        forest->cut_count += 1;
    } else {
        // Only an attacker lights the fire or starts its run count again. Setting fire to a
        // burning forest prolongs it without a new text.
        if (attacker) {
            if (!forest->burning)
                forest_tell_room(forest, "Одно из деревьев загорается.\r\n");
            forest->burning = 1;
            forest->fire_age = 0;
        }
        // Counts harm done, not ignitions: each run of the burning fire adds one, so a single fire
        // can outweigh several cuts.
        forest->fire_count += 1;
    }
    forest->health -= amount;

    if (forest->health > 0) {
        if (forest->state == FOREST_GUARDED && owner)
            write_to_char("{gТвой лес разрушается!{x\r\n", owner);
        return;
    }
    // Decides only the text. A tie counts as fire.
    const bool cut_more = forest->cut_count > forest->fire_count;
    switch (forest->state) {
    case FOREST_GROWING:
        // A growing forest leaves no remains: the record is freed here and must not be read below.
        forest_remove(forest, "Не успевая вырасти полностью, {gлес{x разрушается.\r\n");
        break;
    case FOREST_GUARDED:
        if (owner)
            write_to_char("{gТвой лес разрушен!{x\r\n", owner);
        // The owner's word is the only difference between guarded and abandoned; both end as a
        // ruin.
        [[fallthrough]];
    case FOREST_ABANDONED:
        forest_ruin(forest, cut_more ? "От магического {gлеса{x остаются только голые пни.\r\n"
                                     : "От магического {gлеса{x остаётся лишь пепелище.\r\n");
        break;
    case FOREST_WILD:
        forest_ruin(forest, cut_more ? "От пышного {gлеса{x остаются только голые пни.\r\n"
                                     : "От пышного {gлеса{x остаётся лишь пепелище.\r\n");
        break;
    default:
        break;
    }
}

void forest_ruin(FOREST_DATA* forest, const char* text)
{
    if (!forest)
        return;
    // Must come before the owner is cleared at the end, since the list is reached through him.
    leave_owner_list(forest);
    forest_tell_room(forest, text);
    if (forest->state == FOREST_WILD) {
        forest->state = FOREST_BURNT_WILD;
        // The saved sector is what replant will restore, so it has to be taken before the desert
        // is set. A ruined magic forest keeps the room's present sector until forest_remove.
        forest->saved_sector = forest->room->sector;
        forest->room->sector = SECT_DESERT;
    } else {
        forest->state = FOREST_RUINED;
    }
    forest->age = 0;
    forest->owner = nullptr;
}

void forest_remove(FOREST_DATA* forest, const char* text)
{
    if (!forest)
        return;
    // The order matters: the list entry and the text both need the living record, and the room is
    // kept aside so it can be restored before the delete.
    leave_owner_list(forest);
    forest_tell_room(forest, text);
    ROOM_INDEX_DATA* room = forest->room;
    room->sector = forest->saved_sector;
    if (room->forest == forest)
        room->forest = nullptr;
    delete forest;
}

void forest_room_line(FOREST_DATA* forest, CHAR_DATA* viewer)
{
    if (!forest || !viewer)
        return;
    const char* line = nullptr;
    switch (forest->state) {
    case FOREST_GROWING:
        line = "Небольшой магический {gлес{x растёт тут.\r\n";
        break;
    case FOREST_GUARDED:
        line = "Ухоженный магический {gлес{x растёт тут.\r\n";
        break;
    case FOREST_ABANDONED:
        line = "Заброшенный магический {gлес{x медленно увядает.\r\n";
        break;
    case FOREST_RUINED:
    case FOREST_BURNT_WILD:
        // One kind of harm must outweigh the other by more than half. Four cuts against two fires
        // show broken branches; three against two show the mixed line, as does no harm at all.
        if (forest->cut_count > 1.5f * forest->fire_count)
            line = "Поломанные ветви и щепки лежат повсюду.\r\n";
        else if (forest->fire_count > 1.5f * forest->cut_count)
            line = "Пепелище, оставшееся от леса, медленно догорает.\r\n";
        else
            line = "Кое-где лежат обгоревшие ветки и щепки.\r\n";
        break;
    case FOREST_WILD:
        // A wild forest has a line only while it burns; otherwise nothing is written.
        if (forest->burning)
            line = "Лесной пожар полыхает тут.\r\n";
        break;
    default:
        break;
    }
    if (line)
        write_to_char(line, viewer);
}

void forest_random_event(FOREST_DATA* forest)
{
    if (!forest)
        return;
    ROOM_INDEX_DATA* room = forest->room;
    std::vector<CHAR_DATA*> candidates;
    bool player_there = false;
    for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room) {
        // Characters below resting position and immortals can't be picked and don't count as the
        // player whose presence an event needs.
        if (ch->position < POS_RESTING || trust_level(ch) >= LEVEL_IMMORTAL)
            continue;
        candidates.push_back(ch);
        player_there = player_there || ch->is_pc();
    }
    // Also guarantees that the list is not empty for the random pick below. The victim itself may
    // still be a mobile.
    if (!player_there)
        return;
    CHAR_DATA* victim = candidates[size_t(number_range(0, int(candidates.size()) - 1))];
    const bool open = !sheltered(room);
    const bool friend_of_forest = (victim->affected_by & AFF_WILD_FUSION) != 0;

    const int c = number_range(0, 89);
    // In a sheltered room a roll for the squirrel, bushes or magpie falls on to the next branch. A
    // roll of 3 then gives the crashing in the woods, 20 the birds and 65 the wind, so only
    // harmless sounds remain.
    if (c <= 5 && open) {
        squirrel(victim, friend_of_forest);
    } else if (c <= 15) {
        forest_tell_room(forest, "Громкий треск раздаётся из глубины леса. Кто-то очень большой и сердитый "
                                 "пробирается в стороне от тебя.\r\n");
    } else if (c <= 23 && open) {
        bushes(victim, friend_of_forest);
    } else if (c < 34) {
        forest_tell_room(forest, "Резкий птичий гомон внезапно заглушает все остальные звуки леса и тут же "
                                 "растворяется в тихом шелесте листьев.\r\n");
    } else if (c <= 43) {
        forest_tell_room(forest, "Дубы-архимаги важно покачивают массивными ветвями.\r\n");
    } else if (c <= 53) {
        forest_tell_room(forest, "Тоскливое многоголосье серых лесных музыкантов вгоняет в трепет всю округу.\r\n");
    } else if (c <= 60) {
        act(victim, nullptr, nullptr, TO_CHAR, POS_RESTING,
            "Весёлая сыроежка задорно выглянула из-под упавшего листа.");
        OBJ_DATA* mushroom = drop_forest_object(room, OBJ_VNUM_FOREST_MUSHROOM);
        if (mushroom && !friend_of_forest)
            mushroom->timer = 5;
    } else if (c <= 68 && open) {
        magpie(victim, friend_of_forest);
    } else if (c <= 78) {
        forest_tell_room(forest, "Вековые деревья скрипят под порывами шквального ветра.\r\n");
    } else {
        forest_tell_room(forest, "Лёгкий ветерок кружит опавшие листья в медленном танце.\r\n");
    }
}

void release_forests(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return;
    // Abandon leaves the list alone, so walking it here is sound; the whole list is emptied
    // afterwards.
    for (FOREST_DATA* forest : ch->pcdata->forests)
        if (forest && forest->owner == ch)
            abandon(forest);
    ch->pcdata->forests.clear();
}

void check_forest_limit(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return;
    // Without the skill no forest can be held, whatever the intelligence.
    if (get_skill(ch, gsn_forester) <= 0) {
        release_forests(ch);
        return;
    }
    Vector<FOREST_DATA*>& forests = ch->pcdata->forests;
    int excess = 2 * int(forests.size()) - ch->perm_stat[STAT_INT] - ch->mod_stat[STAT_INT];
    while (excess > 0 && !forests.empty()) {
        FOREST_DATA* oldest = forests[0];
        // Taken out of the list here because abandon doesn't do it. The ownership test then spares
        // a forest that no longer belongs to this druid.
        forests.remove(0, 1);
        if (oldest && oldest->owner == ch)
            abandon(oldest);
        --excess;
    }
}
