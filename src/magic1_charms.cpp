// Bodies of the spells that glow, frighten, lull and bind: faerie fire and
// faerie fog, fear, sleep, charm person and calm.
#include <algorithm>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "fight.h"
#include "fight_damage.h"
#include "fight_death.h"
#include "fight_rules.h"
#include "forms_powers.h"
#include "group.h"
#include "harm_spells.h"
#include "iterator_stack.h"
#include "labirint_trial.h"
#include "magic.h"
#include "magic_costs.h"
#include "mem.h"
#include "paladin.h"
#include "periodic_standins.h"
#include "position.h"
#include "random.h"
#include "resist.h"
#include "riding.h"
#include "save.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"
#include "stats.h"
#include "visibility.h"
#include "weather.h"

namespace {

// The fog reads this mask to decide whom it has given away. It is wider than the local mask in
// faerie fire, which leaves out AFF_MASQUERADE.
constexpr int64_t CONCEALMENT = int64_t(AFF_INVISIBLE | AFF_SNEAK | AFF_HIDE | AFF_MASQUERADE);
// Casts that keep a fight going or last for good: they bind nobody and
// only calm the caster.
constexpr int CAST_FIGHT_KEEPING = 0xae000;
// Wizard invisibility from which the pink smoke no longer finds a player.
constexpr int FOG_UNSEEN_INVIS_LEVEL = 102;
// A fixed duration: unlike faerie fire, whose duration is worked out from the skill table, the
// level and the victim, the fog's glow does not last longer at higher levels.
constexpr int FOG_TICKS = 2;
constexpr int SLEEP_POSITION = POS_SLEEPING;
// Only a sleeper who falls off a mount is dazed; one who carried a rider or stood on the ground is
// not.
constexpr int SLEEP_FALL_DAZE = 48;
// A caster who would gain this much experience from the mobile is too
// small a master for it.
constexpr int CHARM_EXPERIENCE_LIMIT = 71;
constexpr int CHARM_PACK_LIMIT = 10;
// The tournament rule that bans charming.
constexpr int64_t WAR_RULE_CHARM = 0x10000;

// Stays silent for a cast without a caster and for sources whose speaking text is not shown, so
// callers need not check either.
void act_to_caster(CHAR_DATA* caster, CHAR_DATA* victim, int source, const char* text)
{
    if (caster && speaking_text_shown(source))
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "%s", text);
}

// The form flag counts on mobiles alone; a player in an undead form can still be lulled and
// calmed.
bool undead_mobile(const CHAR_DATA* ch)
{
    return ch->is_npc() && (ch->form_flags & FORM_UNDEAD);
}

// Full immunity to the skill's damage kind is what counts. Any lesser answer of check_immune is
// treated as no immunity, and the saving throws decide from there.
bool immune_to(CHAR_DATA* ch, int skill)
{
    return check_immune(ch, skill_damage_kind(skill)) == IS_IMMUNE;
}

// The rain puts out a glow lit under the open sky of an area with weather.
bool rain_falls(ROOM_INDEX_DATA* room)
{
    // A missing room counts as dry, as does a room that is indoors by its flag or by its sector;
    // either mark is enough.
    if (!room || (room->room_flags & ROOM_INDOORS) || room->sector == SECT_INSIDE)
        return false;
    const CLIMATE_DATA* climate = room_climate(room);
    // Both limits are strict: a sky state of 2 is still dry, and at a temperature of 0 or below
    // nothing puts the glow out.
    return climate && climate->has_weather && climate->sky_state() > 2 && climate->temperature > 0;
}


// The group of the skill, or null.
AFFECT* affect_group(CHAR_DATA* ch, int skill)
{
    // find answers with a negative index when the skill is absent, so the sign must be tested
    // before the cast to unsigned. Calm uses the result only as a yes or no and lets ease_rage
    // look the group up again.
    const int at = ch->affected.find(skill);
    return at < 0 ? nullptr : &ch->affected[unsigned(at)];
}

// Calm wears rage down: the rage's level drops by the step, or the rage
// ends when it is no stronger than the floor. Whether the character rages.
bool ease_rage(CHAR_DATA* caster, CHAR_DATA* ch, int skill, int step, int floor)
{
    const int at = ch->affected.find(skill);
    if (at < 0)
        return false;
    // The level of the group's first affect decides for the whole group. Both callers pass a floor
    // equal to the step, so a rage that survives keeps a level of at least 1: with step and floor
    // 12, level 12 ends and level 13 drops to 1.
    if (ch->affected[unsigned(at)].level <= floor) {
        ch->remove_spell(caster, skill);
        return true;
    }
    // A group is a run of neighbouring affects of one type. The run is lowered as a whole, so its
    // affects keep in step with the first one, whose level is what the next calm compares.
    for (unsigned i = unsigned(at); i < ch->affected.size() && ch->affected[i].type == skill; ++i) {
        // Two groups of the same skill may stand side by side, so a matching type alone does not
        // end the walk. The first entry is exempt because it starts its own group.
        if (i != unsigned(at) && ch->affected.starts_group(i))
            break;
        ch->affected[i].level -= step;
    }
    return true;
}

} // namespace

// constinit makes the compiler reject an initialiser that would have to run at start-up, so these
// objects are ready before any dynamic initialisation begins.
constinit const Class_spell_faerie_fire Class_spell_faerie_fire::object{};
constinit const Class_spell_faerie_fog Class_spell_faerie_fog::object{};
constinit const Class_spell_fear Class_spell_fear::object{};
constinit const Class_spell_sleep Class_spell_sleep::object{};

// ---------------------------------------------------------------------------
// Faerie fire

void Class_spell_faerie_fire::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                      int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    // The skill must be valid because it indexes skill_table further down.
    if (!victim || !valid_skill(skill))
        return;
    // The fight starts before the rain and the saving throw are looked at, so a cast that comes to
    // nothing still provokes. The victim may not survive it, hence the second check.
    cast.start_fight(victim, 0);
    if (is_dead_or_invalid(victim))
        return;

    // The weather over the victim counts, not that over the caster, who may be in another room.
    // Rain ends the spell even when there is no caster to tell about it.
    if (rain_falls(victim->in_room)) {
        if (caster) {
            // When the two are in different rooms, the text goes to them alone and the bystanders
            // read nothing.
            const int whom = caster->in_room == victim->in_room ? TO_ALL : TO_CHAR | TO_SELF | TO_VICT;
            act(caster, nullptr, victim, whom, POS_RESTING,
                "$c-Ti пытае$yшься|тся| зажечь {Mрозовую ауру{w, но дождь быстро тушит её.");
        }
        return;
    }

    // Remembered before the dispel, because the closing text must still know that there was a
    // cloud once the attempt is over.
    const bool in_cloud = victim->is_affected(gsn_magic_cloud);
    bool cloud_gone = false;
    // The cloud is attacked only if the victim fails its saving throw. A cloud that holds does not
    // stop the glow, which is tried below in either case.
    if (in_cloud && !skill_saving_throw(level, caster, victim, skill, source)) {
        cloud_gone = victim->try_dispel(caster, gsn_magic_cloud, level,
                                        "{MРозовая аура{w иссушила волшебный туман вокруг $cr.", nullptr);
        if (is_dead_or_invalid(victim))
            return;
    }

    constexpr int64_t concealment = int64_t(AFF_INVISIBLE | AFF_SNEAK | AFF_HIDE);
    // Read before the glow is added, so that the answer describes the victim as the spell found
    // it.
    const bool concealed = (victim->affected_by & concealment) != 0;
    // The caster's intelligence sets the armour change: 20 gives -80. Without a caster it is 0 and
    // the glow leaves the armour alone.
    const int intelligence = caster ? current_stat(caster, STAT_INT) : 0;
    if (char_add_affect(victim, JOIN_STRONGER, skill, source, spell_duration(skill_table[skill].duration, level, victim),
                        level, {{APPLY_AFFECT_BITS, int64_t(AFF_FAERIE_FIRE)}, {APPLY_AC, -4 * intelligence}})) {
        write_to_awake_char("{MРозовый ореол{w окружает тебя.\r\n", victim);
        act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n обрамляется {Mрозовым ореолом{w.");
        // The spells and skills behind the concealment are removed only once the glow has taken
        // hold; a refused glow leaves the victim hidden.
        if (concealed)
            char_remove_affect_types(victim, {gsn_mass_invis, gsn_invisibility, gsn_hide, gsn_sneak});
        return;
    }
    // Reached when the glow was not added. If the cloud was dispelled the cast did achieve
    // something and that text was already given, so no failure is told.
    if (cloud_gone || !caster || !quiet_text_shown(source))
        return;
    if (in_cloud)
        write_to_char("Волшебный туман разогнать не удалось.\r\n", caster);
    else if (caster == victim)
        act(caster, nullptr, nullptr, TO_CHAR, POS_RESTING, "Ты уже как ёжик в тумане.");
    else
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N уже в {Mрозовом тумане{x.");
}

// ---------------------------------------------------------------------------
// Faerie fog

void Class_spell_faerie_fog::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                     int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    room = cast_room(caster, room);
    if (!caster || !room || !valid_skill(skill))
        return;
    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "%s",
        is_own_will(source) ? "$c-Ti колдуе$yшь|т| - и появляется облако {Mрозового дыма{x."
                            : "$c-Ti испускае$yшь|т| облако розового {Mдыма{x.");
    // In the homes a caster who may enter the home finds everyone in it.
    const bool at_home = mansion_area && room->area == mansion_area && can_enter_home(caster, room);

    CHAR_DATA* cursor;
    // The cursor is registered with room_people_iterators and moved on before the body runs, since
    // provoking or dispelling can kill the current character or take it out of the room.
    IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, room->people);
    while (cursor) {
        CHAR_DATA* rch = cursor;
        cursor = rch->next_in_room;
        if (is_dead_or_invalid(rch) || rch->in_room != room || rch == caster || in_same_group(caster, rch))
            continue;
        if (rch->is_pc() && rch->pcdata && rch->pcdata->invis_level >= FOG_UNSEEN_INVIS_LEVEL)
            continue;
        // The smoke, not the provocation, is what gives the hidden away.
        const bool concealed = (rch->affected_by & CONCEALMENT) != 0;
        // At home the hit check and the provocation are both skipped: everyone outside the
        // caster's group is uncovered without a fight.
        if (!at_home) {
            if (!area_spell_may_hit(caster, rch, victim, skill))
                continue;
            // Taken before the provocation, so that only a fight begun by this cast is called off
            // and one already going on continues.
            const bool was_fighting = rch->fighting != nullptr;
            cast.provoke(rch, true, 0);
            if (is_dead_or_invalid(rch) || rch->in_room != room)
                continue;
            // The smoke shows a player up; it does not start his fight.
            if (rch->is_pc() && !was_fighting && rch->fighting)
                cease_fighting(rch);
        }
        // Runs for everyone reached, whether or not the glow takes afterwards. The concealed flag
        // had to be read earlier, because this call clears what it tests.
        strip_concealment(rch);
        if (concealed) {
            act(rch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n обнаружен$a!");
            write_to_char("Тебя обнаружили!\r\n", rch);
        }
        // Unlike faerie fire this glow carries no armour change, and a refused one passes without
        // a word.
        if (char_add_affect(rch, JOIN_STRONGER, skill, source, FOG_TICKS, level,
                            {{APPLY_AFFECT_BITS, int64_t(AFF_FAERIE_FIRE)}}))
            act(rch, nullptr, nullptr, TO_ALL, POS_RESTING, "Липкие клубы {Mрозового дыма{x окутывают $c-tv.");
        // The smoke is weaker against the cloud than the cast itself: a cast of level 30 is saved
        // against and dispels at 28.
        if (rch->is_affected(gsn_magic_cloud) && !skill_saving_throw(level - 2, caster, rch, skill, source))
            rch->try_dispel(caster, gsn_magic_cloud, level - 2, "{MРозовый дым{x рассеял волшебный туман вокруг $cr.",
                            nullptr);
    }
}

// ---------------------------------------------------------------------------
// Fear

void Class_spell_fear::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                               ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !caster->in_room || !valid_skill(skill))
        return;
    int frightened = 0;
    // Outside a fight the spell looks for nobody unless the source carries this flag; an own-will
    // cast then goes straight to the failure text.
    if (caster->fighting || (source & CAST_QUIET_FOR_OBJECTS)) {
        // Kept apart from the caster so that the loop can notice when the caster is no longer in
        // the room where it began.
        ROOM_INDEX_DATA* room = caster->in_room;
        CHAR_DATA* cursor;
        IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, room->people);
        while (cursor) {
            CHAR_DATA* rch = cursor;
            cursor = rch->next_in_room;
            if (is_dead_or_invalid(rch) || rch == caster || rch->in_room != room)
                continue;
            // Either direction of the fight is enough: those attacking the caster and the one he
            // attacks. Bystanders and people fighting each other are left alone.
            if (rch->fighting != caster && caster->fighting != rch)
                continue;
            // A mount keeps its head as long as its rider does.
            CHAR_DATA* judge = rch->rider ? rch->rider : rch;
            if (skill_saving_throw(level, caster, judge, skill, source))
                continue;
            act(rch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$c-Tr вдруг охватывает панический ужас!");
            flee_in_terror(caster, rch, "$n сбежал$a $T!", "$c-Ti в ужасе мече$yшься|тся| вокруг $C-tr!");
            // Counts the failed saving throws, not the escapes: a victim who found no way out
            // still keeps the failure text away.
            ++frightened;
            if (is_dead_or_invalid(caster) || caster->in_room != room)
                return;
        }
    }
    if (!frightened && is_own_will(source))
        write_to_char("У тебя ничего не получилось.\r\n", caster);
}

// ---------------------------------------------------------------------------
// Sleep

bool Class_spell_sleep::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                 ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim)
        return false;
    // Only a caster's own will is refused here; another source may put the caster himself to
    // sleep.
    if (caster == victim && is_own_will(source)) {
        tell_speaking(caster, source, "Ты пытаешься усыпить себя... Попробуй лучше считать овец.\r\n");
        return false;
    }
    if (victim->fighting || victim->position <= POS_STUNNED) {
        tell_speaking(caster, source, "Твоей жертве сейчас не до сна.\r\n");
        return false;
    }
    return true;
}

// A script's sleep is simply imposed, while a cast has to pass the undead, reach and saving
// checks. Both ways then meet in the common part that deals with mounts, texts and position.
void Class_spell_sleep::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!victim || !valid_skill(skill))
        return;
    // Read before the affect is added, because the affect itself carries a position and could hide
    // whether the victim slept already.
    const bool was_asleep = victim->position == POS_SLEEPING;
    const int caster_level = caster ? caster->level : level;
    if (source & AFFECT_FROM_SCRIPT) {
        // For a script the level serves as the duration, and the affect gets the caster's level,
        // or the same level again when there is no caster.
        char_add_affect(victim, JOIN_STRONGER, skill, source, level, caster_level,
                        {{APPLY_AFFECT_BITS, int64_t(AFF_SLEEP)}, {APPLY_POSITION, SLEEP_POSITION}});
        cease_fighting(victim);
    } else {
        bool slept = false;
        if (!undead_mobile(victim)) {
            // With a caster of level 40 and a level gap of 0 the reach is 40 + 2 = 42. A cast of
            // level 45 exceeds it, so victims up to level 47 can be taken; a cast of level 42 or
            // less compares the victim's magic level with 42 instead.
            const int reach = caster_level + caster_level / 20 + level_gap(caster_level, victim->level);
            const bool in_reach =
                reach < level ? victim->level <= level + 2 : victim->magic_level() <= reach;
            // The order matters: the saving throw is rolled only for a victim in reach, and the
            // affect is added only after it fails. An affect that is not accepted counts as a
            // failed spell too. The duration is held between 5 and 20: level 10 gives 5, level 60
            // gives 12, level 150 gives 20.
            slept = in_reach && !skill_saving_throw(level - 4, caster, victim, skill, source) &&
                    char_add_affect(victim, JOIN_STRONGER, skill, source, std::clamp(level / 5, 5, 20), level,
                                    {{APPLY_AFFECT_BITS, int64_t(AFF_SLEEP)}, {APPLY_POSITION, SLEEP_POSITION}});
        }
        // Any failure, including one on the undead, starts a fight with the victim.
        if (!slept) {
            tell_spell_failed(caster, source);
            cast.start_fight(victim, 0);
            return;
        }
    }

    // Sleep wipes out the wariness that a failed charm leaves behind, so a sentient victim can be
    // charmed again later.
    victim->comm &= ~COMM_SUSPICIOUS;
    // One who slept already needs no fall, dream or registered attack; the affect only deepens the
    // sleep.
    if (was_asleep) {
        act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n погруж$gено|ён|ена|| в магический сон... хр-p...");
        strip_concealment(victim);
        return;
    }
    dream_advance(victim);
    // A successful cast starts no fight, so the attack has to be registered on its own.
    if (caster)
        register_attack(caster, victim);
    // The texts name the mount, so they come before the tie is cut; the pointer is held because
    // victim->mount is about to change.
    if (CHAR_DATA* mount = victim->mount) {
        act(victim, nullptr, mount, TO_CHAR, POS_RESTING,
            "Ты внезапно ощущаешь странное головокружение и падаешь с $C2.");
        act(victim, nullptr, mount, TO_ROOM, POS_RESTING, "$n внезапно падает с $C2.");
        unlink_rider(victim, true);
        set_daze(victim, SLEEP_FALL_DAZE);
    }
    // The sleeper may itself be a mount, and its rider then has to come off as well.
    if (victim->rider)
        unlink_rider(victim, true);
    write_to_char("Ты чувствуешь себя очень сонно... п-с-с...\r\n", victim);
    act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n засыпает... хр-р... пс-с...");
    victim->position = POS_SLEEPING;
    strip_concealment(victim);
}

// ---------------------------------------------------------------------------
// Charm person

bool Class_spell_charm_person::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    // These refusals are silent, while those below tell the caster the reason.
    if (!caster || !victim || (source & CAST_FIGHT_KEEPING))
        return false;
    if (caster == victim) {
        tell_speaking(caster, source, "Ты нравишься себе всё больше и больше!\r\n");
        return false;
    }
    if (war_forbids(caster, WAR_RULE_CHARM, 0)) {
        tell_speaking(caster, source, "Правилами турнира запрещено использовать 'charm person'.\r\n");
        return false;
    }
    if (victim->fighting || victim->position < POS_RESTING) {
        tell_speaking(caster, source, "Твоя жертва не смотрит тебе в глаза.\r\n");
        return false;
    }
    // The victim has to see the caster, not the other way round: the charm works through its eyes.
    if (!can_see_char(victim, caster)) {
        tell_speaking(caster, source, "Твоя жертва тебя не видит.\r\n");
        return false;
    }
    return true;
}

void Class_spell_charm_person::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    // Repeats part of the precheck, so that the ties made below can never lead from a character to
    // itself.
    if (!caster || !victim || caster == victim || !valid_skill(skill))
        return;
    if (is_own_will(source))
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N смотрит на тебя как-то очень странно...");
    // A sentient victim warned by an earlier failure turns away without any roll. One that is not
    // sentient can be tried again, wary or not.
    if ((victim->comm & COMM_SUSPICIOUS) && (victim->form_flags & FORM_SENTIENT)) {
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N был$A готов$A к такой атаке и успел$A отвернуться.");
        cast.start_fight(victim, 0);
        return;
    }

    const uint64_t bits = uint64_t(victim->affected_by);
    // The tests run from left to right and stop at the first failure, so the saving throw is
    // rolled only for a victim that is otherwise eligible. A mobile worth 70 experience may be
    // taken, one worth 71 may not; players are held to a level limit instead. A caster who is
    // charmed himself can charm nobody, and a full pack fails like a resisted spell.
    const bool takes = !(bits & (AFF_CHARM | AFF_MASQUERADE)) && !(uint64_t(caster->affected_by) & AFF_CHARM) &&
                       (victim->is_npc() || victim->level <= caster->level + level_gap(caster->level, victim->level)) &&
                       (victim->is_pc() || base_experience(caster, victim) < CHARM_EXPERIENCE_LIMIT) &&
                       !immune_to(victim, skill) && !skill_saving_throw(level, caster, victim, skill, source) &&
                       pack_has_room(caster, CHARM_PACK_LIMIT);
    if (!takes) {
        tell_spell_failed(caster, source);
        // Marks the victim for the check above, so that the next attempt on a sentient one is
        // turned away at once.
        victim->comm |= COMM_SUSPICIOUS;
        cast.start_fight(victim, 0);
        return;
    }

    act(caster, nullptr, victim, TO_VICT, POS_RESTING, "$n так прекрас$gно|ен|на||, не правда ли?");
    act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N смотрит на тебя влюблёнными глазами.");
    note_attacker_level(caster, victim, false);
    // Old ties are dropped before the new one is made, and the charm comes last, when the victim
    // already follows the caster and is in his group.
    stop_all_followers(victim);
    Add_follower(victim, caster);
    group_add_member(caster, victim);
    // A quarter of the level goes through random_fuzz: a charm of level 40 starts from 10.
    charm_char(victim, source, random_fuzz(level / 4), level);
    // What the charmed mobile does is judged by its charmer's level.
    victim->attacker_level = int8_t(std::clamp(caster->level, 0, 127));
}

// ---------------------------------------------------------------------------
// Calm

bool Class_spell_calm::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                ROOM_INDEX_DATA* room, CastContext&) const
{
    room = cast_room(caster, room);
    // Without a room this check passes, and perform gives up quietly later.
    if (room && (room->room_flags & ROOM_SAFE)) {
        tell_speaking(caster, source, "Тут и без твоей магии всегда мирно.\r\n");
        return false;
    }
    return true;
}

void Class_spell_calm::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                               ROOM_INDEX_DATA* room, CastContext&) const
{
    if (!caster || !valid_skill(skill))
        return;
    // Such a source skips the room, the permission check and the power roll altogether; the caster
    // alone is calmed.
    if (source & CAST_FIGHT_KEEPING) {
        calm_char(caster, caster, level, source);
        return;
    }
    room = cast_room(caster, room);
    if (!room)
        return;

    // Calming one fighter ends its opponent's fight too: the fighters are
    // counted before anyone is calmed.
    int fighters = 0;
    Vector<CHAR_DATA*> others;
    for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room) {
        if (rch->position != POS_FIGHTING)
            continue;
        // The caster counts as a fighter but is not put on the list, since his own fight is
        // settled at the end.
        ++fighters;
        if (rch != caster)
            others.push_back(rch);
        // A player's fight is his own business unless he lets others cancel his magic.
        if (rch != caster && rch->is_pc() && !in_same_group(caster, rch) &&
            !(rch->pcdata && (rch->pcdata->config & CONFIG_CANCEL)) && attack_forbidden(caster, rch, 1)) {
            // One player who may not be disturbed cancels the cast for everybody. This happens
            // while still counting, so nobody has been calmed yet.
            act_to_caster(caster, rch, source, "Ты не имеешь права мешать $Cd.");
            return;
        }
    }
    if (!fighters) {
        write_to_char("Ты пытаешься остановить бой, а драки-то и нет.\r\n", caster);
        return;
    }

    const bool mortal = trust_level(caster) < LEVEL_IMMORTAL;
    // One roll is shared by all the fighters: level 30 gives 0 to 120 points. Immortals pay
    // nothing, so their 0 is never compared.
    int power = mortal ? number_range(0, 4 * level) : 0;
    int calmed = 0;
    bool eased = false;
    for (CHAR_DATA* rch : others) {
        // Calming an earlier fighter may have changed the room, so each one on the list is checked
        // again before being touched.
        if (is_dead_or_invalid(rch) || rch->in_room != room)
            continue;
        if (!GameManager::instance().allows_skill(caster, rch, skill))
            continue;
        if (undead_mobile(rch) || immune_to(rch, skill)) {
            act_to_caster(caster, rch, source, "$N неуязвим$A к такой магии!");
            continue;
        }
        if (check_mresist(caster, rch, skill))
            continue;
        // The price is the fighter's level. At level 40 it is 40 points, 120 with a crystal mind,
        // 20 if already calm and 60 with both.
        int cost = rch->level;
        if (rch->is_affected(gsn_crystal_mind))
            cost *= 3;
        if (uint64_t(rch->affected_by) & AFF_CALM)
            cost /= 2;
        // A fighter who is too dear is passed over without spending anything, so a cheaper one
        // later on the list may still be calmed.
        if (mortal && cost > power) {
            act_to_caster(caster, rch, source, "У тебя не хватило сил успокоить $Cv!");
            continue;
        }
        if (mortal)
            power -= cost;
        // A raging fighter has his rage worn down instead of being calmed, at the same price, and
        // berserk goes before frenzy. At level 30 the step and the floor are both 12. The call
        // stands left of the "or" so that it runs even when an earlier rage was eased.
        if (affect_group(rch, gsn_berserk)) {
            eased = ease_rage(caster, rch, gsn_berserk, 2 + level / 3, level / 3 + 2) || eased;
        } else if (affect_group(rch, gsn_frenzy)) {
            // Frenzy gives way faster than berserk: at level 30 its step and floor are 17.
            eased = ease_rage(caster, rch, gsn_frenzy, 2 + level / 2, level / 2 + 2) || eased;
        } else {
            calm_char(caster, rch, level, source);
            ++calmed;
        }
        if (is_dead_or_invalid(caster) || caster->in_room != room)
            return;
    }

    // The caster's own fight ends only when nobody attacks him any more; one opponent left
    // uncalmed keeps it going, along with his sustained spells in the room.
    if (!find_attacker(caster)) {
        cease_fighting(caster);
        if (caster->mount)
            cease_fighting(caster->mount);
        sustained_spell_remove_matching(room->sustained_spells, 0, caster, nullptr);
    }
    // The full text needs every listed fighter calmed; one skipped or merely eased withholds it. A
    // partial success gets no closing text, and failure is told only when nobody was calmed or
    // eased.
    if (calmed > 0 && calmed == int(others.size()))
        write_to_char("Абсолютное спокойствие окружает тебя.\r\n", caster);
    else if (!calmed && !eased)
        tell_spell_failed(caster, source);
}
