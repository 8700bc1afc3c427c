// Newcomer benchmark: boots a copy of the shipped world in this process and
// makes new characters as the creation dialogue leaves them (the race's
// starting statistics, the class's prime statistic raised, the basic and
// default skills, the first weapon at 40% and in hand: the starting weapon
// of its class), level 1 with full hit points.
// A warrior of each player race, sword in hand, fights the town's vagrant,
// stray dog and blind mole to the end, N times each (--fights N), with the
// real combat round; a new mage of each race strikes with a dagger and casts
// magic missile N times each at a mole that cannot die. Prints how often the
// warrior won, died or the fight broke off, and how often the mage's hit
// roll won and his blows and missiles took hit points.
//
//   newcomer_bench [--fights N] [--sword VNUM] [--dagger VNUM]
//   (100 fights; the starting sword and dagger; the town's are 3015 and 3028)

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "character.h"
#include "db.h"
#include "fight.h"
#include "fight_blows.h"
#include "in_process_bench.h"
#include "interp.h"
#include "learning.h"
#include "mem.h"
#include "objects.h"
#include "resist.h"
#include "save.h"
#include "services.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"

namespace {

constexpr int ARENA_VNUM = 3890;
int sword = weapon_class_info[WEAPON_CLASS_SWORD].default_vnum;
int dagger = weapon_class_info[WEAPON_CLASS_DAGGER].default_vnum;
struct Foe {
    int vnum;
    const char* keyword;
};
constexpr Foe FOES[] = {{3005, "vagrant"}, {3006, "dog"}, {3014, "mole"}};
// Far more rounds than a fight of newcomers lasts.
constexpr int ROUND_LIMIT = 300;

Service* fight_service()
{
    for (Service* s : get_service_list())
        if (s->description && !strcmp(s->description, "Бои"))
            return s;
    return nullptr;
}

// A new character as the creation dialogue and the first entry leave it.
CHAR_DATA* newcomer(RACE_DATA* race, int char_class, int weapon_vnum, ROOM_INDEX_DATA* room)
{
    CHAR_DATA* ch = create_player_char("Novice", nullptr);
    if (!ch)
        return nullptr;
    ch->race = race;
    reset_char_race_traits(ch, false);
    for (int stat = 0; stat < MAX_STATS; ++stat)
        ch->perm_stat[stat] = race->pc_race->min_stats[stat];
    ch->reset_affects(true);
    ch->pcdata->creation_points = race->pc_race->points;
    ch->sex = ch->true_sex = SEX_MALE;
    set_player_class(ch, char_class);
    ch->pcdata->ethos = 2;
    learn_skill_or_group(ch, gsn_group_zur_basics);
    learn_skill_or_group(ch, *class_table[char_class].basics_group);
    learn_skill_or_group(ch, *class_table[char_class].default_group);
    if (gsn_recall > 0)
        ch->pcdata->learned[gsn_recall] = 50;
    OBJ_INDEX_DATA* proto = get_obj_index(weapon_vnum);
    OBJ_DATA* weapon = proto ? create_object(proto, 0, false) : nullptr;
    if (weapon)
        ch->pcdata->learned[weapon_skill_number(ch, weapon)] = 40;
    ch->perm_stat[class_table[char_class].prime_stat] += 3;
    ch->level = 1;
    ch->recalc();
    ch->hit = ch->max_hit;
    ch->mana = ch->max_mana;
    ch->move = ch->max_move;
    ch->next = char_list;
    char_list = ch;
    ch->next_player = player_list;
    player_list = ch;
    ch->put_in_room(room, false);
    if (weapon) {
        weapon->give_to(ch);
        equip_char(weapon, WEAR_WIELD);
    }
    return ch;
}

CHAR_DATA* foe_in(int vnum, ROOM_INDEX_DATA* room)
{
    MOB_INDEX_DATA* proto = get_mob_index(vnum);
    if (!proto)
        return nullptr;
    CHAR_DATA* mob = create_mobile(proto);
    mob->put_in_room(room, true);
    return mob;
}

void leave(CHAR_DATA* ch)
{
    if (!ch || !ch->valid)
        return;
    cease_fighting(ch);
    if (ch->in_room)
        ch->remove_from_room(true);
}

struct Outcome {
    int won = 0;
    int died = 0;
    int broke_off = 0;
    int64_t taken = 0; // hit points the warriors took from their foes
    int rounds = 0;
};

Outcome fight_out(Service& service, RACE_DATA* race, const Foe& foe, ROOM_INDEX_DATA* arena, int fights)
{
    Outcome outcome;
    for (int i = 0; i < fights; ++i) {
        CHAR_DATA* warrior = newcomer(race, CLASS_WARRIOR, sword, arena);
        CHAR_DATA* mob = foe_in(foe.vnum, arena);
        if (!warrior || !mob)
            return outcome;
        begin_fighting(warrior, mob);
        int round = 0;
        for (; round < ROUND_LIMIT; ++round) {
            if (!mob->valid || mob->in_room != arena || !warrior->valid || warrior->in_room != arena ||
                warrior->position <= POS_STUNNED || !warrior->fighting)
                break;
            warrior->wait = 0;
            service.run();
        }
        outcome.rounds += round;
        outcome.taken += mob->valid ? mob->max_hit - mob->hit : mob->max_hit;
        if (!mob->valid || mob->in_room != arena)
            ++outcome.won;
        else if (!warrior->valid || warrior->in_room != arena || warrior->position <= POS_STUNNED)
            ++outcome.died;
        else
            ++outcome.broke_off;
        leave(mob);
        leave(warrior);
    }
    return outcome;
}

struct MageHits {
    int rolls_hit = 0; // the hit roll alone, before parry, dodge and damage
    int blows_hit = 0; // blows that took hit points
    int missiles_hit = 0;
};

MageHits mage_tries(RACE_DATA* race, ROOM_INDEX_DATA* arena, int tries)
{
    MageHits hits;
    CHAR_DATA* mage = newcomer(race, CLASS_MAGE, dagger, arena);
    CHAR_DATA* mole = foe_in(3014, arena);
    if (!mage || !mole)
        return hits;
    mole->perm_hit = 1000000;
    mole->recalc();
    for (int i = 0; i < tries; ++i)
        hits.rolls_hit += !mage->attack_misses(mole, gsn_dagger, DAM_PIERCE);
    for (int i = 0; i < tries; ++i) {
        mole->hit = mole->max_hit;
        single_hit(mage, mole, -1, WEAR_WIELD, 0);
        hits.blows_hit += mole->hit < mole->max_hit;
    }
    for (int i = 0; i < tries; ++i) {
        mole->hit = mole->max_hit;
        mage->mana = mage->max_mana;
        mage->wait = 0;
        char line[] = "cast 'magic missile' mole";
        interpret(mage, line, false);
        hits.missiles_hit += mole->hit < mole->max_hit;
    }
    leave(mole);
    leave(mage);
    return hits;
}

} // namespace

int main(int argc, char** argv)
{
    int fights = 100;
    if (!read_count_options(argc, argv, "newcomer_bench",
                            {{"--fights", &fights, 1}, {"--sword", &sword, 1}, {"--dagger", &dagger, 1}}))
        return 2;

    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;
    if (!get_obj_index(sword) || !get_obj_index(dagger)) {
        fprintf(stderr, "no weapon %d or %d in the world\n", sword, dagger);
        return 1;
    }
    Service* service = fight_service();
    if (!service) {
        fprintf(stderr, "no fight service\n");
        return 1;
    }
    AREA_DATA* area = bench_area("newcomer arena", "арена новичков", ARENA_VNUM, 1);
    ROOM_INDEX_DATA* arena = create_room(area, ARENA_VNUM);

    fprintf(figures, "The warriors wield weapon %d, the mages %d.\n", sword, dagger);
    bool sound = true;
    for (unsigned r = 0; r < race_list.size(); ++r) {
        RACE_DATA* race = race_list[r];
        if (!race->pc_race)
            continue;
        const int* start = race->pc_race->min_stats;
        fprintf(figures, "%s (starting str %d int %d wis %d dex %d con %d, the prime one 3 more):\n", race->name,
                start[STAT_STR], start[STAT_INT], start[STAT_WIS], start[STAT_DEX], start[STAT_CON]);
        for (const Foe& foe : FOES) {
            const Outcome o = fight_out(*service, race, foe, arena, fights);
            fprintf(figures,
                    "  new warrior against the %s: won %d, died %d, broke off %d of %d; %.1f rounds and %.1f hit "
                    "points taken from the foe a fight\n",
                    foe.keyword, o.won, o.died, o.broke_off, fights, double(o.rounds) / fights,
                    double(o.taken) / fights);
            sound = sound && o.won + o.died + o.broke_off == fights;
        }
        const MageHits m = mage_tries(race, arena, fights);
        fprintf(figures,
                "  new mage: hit rolls of the dagger won %d of %d, dagger blows that took hit points %d of %d, magic "
                "missiles that took hit points %d of %d\n",
                m.rolls_hit, fights, m.blows_hit, fights, m.missiles_hit, fights);
    }
    fclose(figures);
    return sound ? 0 : 1;
}
