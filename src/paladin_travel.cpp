// The paladins' ways and places: purify drives the smell of blood out of
// the rooms around, hop makes a stone that remembers its room, beacon
// carries the caster to an object lying somewhere, and oasis charges a
// fountain with a spell.
#include "paladin.h"
#include "paladin_spells.h"

#include <algorithm>
#include <string>
#include <vector>

#include "act.h"
#include "act_move.h"
#include "act_obj.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "handlers.h"
#include "lookup.h"
#include "mem.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tracks.h"
#include "util.h"

// constinit makes the build fail if one of these objects would need run-time construction, so
// other static data may refer to them whatever order the source files are initialised in.
constinit const Class_spell_clear_blood Class_spell_clear_blood::object{};
constinit const Class_spell_hop Class_spell_hop::object{};
constinit const Class_spell_beacon Class_spell_beacon::object{};
constinit const Class_spell_oasis Class_spell_oasis::object{};

namespace {

// ---------------------------------------------------------------------------
// Where recall-like travel is barred

constexpr int64_t TRAVEL_ROOM_BARRED = ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY | ROOM_IMP_ONLY | ROOM_GODS_ONLY |
                                       ROOM_HEROES_ONLY | ROOM_NEWBIES_ONLY | ROOM_PRISON | ROOM_GRAY_WALL |
                                       ROOM_LABYRINTH | ROOM_NO_TRANSPORT;
// Pins the combined mask: if a room flag is renumbered, or one is added to or dropped from the
// list, the build stops here until the travel rules are looked at again.
static_assert(TRAVEL_ROOM_BARRED == 0x20a'0083ce00);
constexpr int64_t AREA_NO_GATING = 0x10000000;

bool is_area(const AREA_DATA* area, const AREA_DATA* special)
{
    // A special area pointer may be null; without the first test a null area would compare equal
    // to it and count as special.
    return special && area == special;
}

// The room may neither be left nor reached by a paladin's stone or beacon,
// nor may a damned player travel so.
bool travel_barred(CHAR_DATA* ch, const ROOM_INDEX_DATA* room)
{
    // A missing room counts as barred, so callers may pass a null room and simply get a refusal.
    if (!room || (room->room_flags & TRAVEL_ROOM_BARRED))
        return true;
    // A room without an area is refused as well, which also keeps the flag test below from reading
    // through null.
    const AREA_DATA* area = room->area;
    if (!area || (area->flags & (AREA_INSTANCE | AREA_NO_GATING)))
        return true;
    for (const AREA_DATA* special :
         {mansion_area, limbo_area, waiting_area, arena_template_area, labyrinth_area, mine_area})
        if (is_area(area, special))
            return true;
    // The last test is about the traveller, not the place: a damned player is refused in every
    // room, while a mobile skips it.
    return ch->is_pc() && ch->pcdata && ch->pcdata->is_damned();
}

// ---------------------------------------------------------------------------
// Hop

constexpr int OBJ_VNUM_HOP_STONE = 53;
// The value a portal reads its destination from.
constexpr int PORTAL_DESTINATION = 3;

// ---------------------------------------------------------------------------
// Beacon

// Objects nobody may be found by.
constexpr int64_t BEACON_OBJ_SKIPPED = ITEM_NOLOCATE | ITEM_TRAP;
// The war rule that lets its fighters teleport.
constexpr int64_t WAR_RULE_TELEPORT = 1;
constexpr int BEACON_MOVE = MOVE_RIDER_INSTEAD | MOVE_MOUNT_FIRST;

// Asked about the area an object's prototype comes from, not the one it lies in; the room it lies
// in is judged later by travel_barred. Limbo is missing from this list but present in that one, so
// an object made from a limbo prototype can still serve once it lies elsewhere.
bool beacon_skips_area(const AREA_DATA* area)
{
    for (const AREA_DATA* special : {mansion_area, labyrinth_area, mine_area, waiting_area, arena_template_area})
        if (is_area(area, special))
            return true;
    return false;
}

bool may_be_beacon(const OBJ_DATA* obj)
{
    // An object that is carried, worn or inside a container has no in_room and so cannot be a
    // beacon. The order matters, since the room flags are read through in_room.
    if (!obj->valid || !obj->in_room || (obj->in_room->room_flags & ROOM_NOWHERE))
        return false;
    if ((obj->extra_flags & BEACON_OBJ_SKIPPED) || obj->item_type == ITEM_MONEY)
        return false;
    // An object with no prototype has no home area to check and passes.
    return !(obj->prototype && beacon_skips_area(obj->prototype->area));
}

// The first object lying in a room of the world that the words name.
OBJ_DATA* find_beacon(CHAR_DATA* caster, const std::string& words)
{
    // parse takes a writable buffer, so it works on a copy and the cast's own text stays as it
    // was.
    std::string text = words;
    TargetSpec target;
    target.parse(caster, text.data(), TARGET_PHRASE, '4');
    // The first match in object_list order decides. If its room later proves barred, the spell
    // fails; the search does not go on to another object of the same name.
    for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
        if (may_be_beacon(obj) && target.matches(nullptr, obj, nullptr))
            return obj;
    return nullptr;
}

// Springing the traps can kill the arrival or move it on, so a caller must check the character and
// its room again before using either. Mobiles skip the look but still meet the traps.
void arrive_and_look(CHAR_DATA* ch)
{
    if (ch->is_pc())
        run_with_copy(ch, do_look, "auto auto");
    spring_room_traps(ch, true);
}

// The caster's pet that was beside it goes after it, unless the room
// refuses mobiles.
void pet_follows(CHAR_DATA* caster, ROOM_INDEX_DATA* from, ROOM_INDEX_DATA* to)
{
    // Runs after the caster has already moved, so the pet's place is compared with the room left
    // behind, not with the caster's present room. A pet that is asleep or worse, fighting or being
    // ridden stays there without a message.
    CHAR_DATA* pet = caster->pet;
    if (!pet || is_dead_or_invalid(pet) || pet->in_room != from || pet->position <= POS_SLEEPING || pet->fighting ||
        pet->rider)
        return;
    // Checked before any move, so the pet is still in the old room and those around it read the
    // refusal there.
    if (pet->is_npc() && (to->room_flags & ROOM_PC_ONLY)) {
        act(pet, nullptr, caster, TO_OTHERS, POS_RESTING, "$n не может пойти за хозя$Gином|ином|йкой||.");
        write_to_char("Ты не можешь пойти следом.\r\n", pet);
        return;
    }
    if (!move_char(pet, to, BEACON_MOVE, nullptr) || pet->in_room != to)
        return;
    {
        // The pet already stands in the new room; this object lends it the old room's view for as
        // long as the braces last, so the farewell reaches those left behind.
        ViewFrom seen(pet, from);
        act(pet, nullptr, caster, TO_OTHERS, POS_RESTING, "$n исчезает вслед за хозя$Gином|ином|йкой||.");
    }
    write_to_char("Тебя переносит следом.\r\n", pet);
}

// ---------------------------------------------------------------------------
// Oasis

constexpr int OASIS_ORIGIN = AFFECT_FROM_SECONDARY;
constexpr int OASIS_ROOM_BARRED = ROOM_SAFE | ROOM_PRISON;
// A spell aimed at one character, other than oneself.
constexpr int OASIS_TARGET_BITS = TAR_CHAR | TAR_SELF | TAR_AREA;

} // namespace

// The index of the fountain's spell record; -1 when it holds none.
int oasis_spell_record(const OBJ_DATA* obj, int skill)
{
    // Both records of an oasis carry the skill as their type; APPLY_SPELL tells the spell from the
    // dose count, which is stored under APPLY_INTEGER.
    for (unsigned i = 0; i < obj->affected.size(); ++i)
        if (obj->affected[i].type == skill && obj->affected[i].apply == APPLY_SPELL)
            return int(i);
    return -1;
}

// The record counting the doses follows the spell's.
AFFECT* oasis_doses(OBJ_DATA* obj, int spell_record)
{
    // For a spell record at index 2 the count must be at index 3, so at least four records are
    // needed. An index of -1 wraps to 0 here but is refused by the next test before anything is
    // read. The equal type proves that the neighbour belongs to the same skill.
    const unsigned at = unsigned(spell_record) + 1;
    if (spell_record < 0 || at >= obj->affected.size() || obj->affected[at].type != obj->affected[at - 1].type)
        return nullptr;
    // Points into the object's own list, so use it before records are added or removed.
    return &obj->affected[at];
}

namespace {

// The range test must come first, because drawn indexes skill_table and a failed name lookup can
// arrive here as a number outside it.
bool spell_fits_oasis(CHAR_DATA* caster, int drawn)
{
    if (drawn <= 0 || drawn >= MAX_SKILL || drawn == gsn_charm_person)
        return false;
    const SKILL_ENTRY& row = skill_table[drawn];
    // Masking with all three target bits and comparing with TAR_CHAR demands that bit and forbids
    // the other two: a spell with TAR_CHAR and TAR_AREA both set is refused. The caster must also
    // have some skill in the spell.
    return (row.flags & SKILL_SPELL) && (row.target & OASIS_TARGET_BITS) == TAR_CHAR && get_skill(caster, drawn) > 0;
}

// Why the fountain cannot take the spell the cast's text names; null when
// it can. The spell found is left in drawn.
const char* oasis_refusal(int skill, int level, CHAR_DATA* caster, OBJ_DATA* obj, const std::string& text,
                          int& drawn)
{
    // Callers pass an uninitialised variable, so it gets a value before the first early return.
    drawn = -1;
    if (!obj || obj->item_type != ITEM_FOUNTAIN)
        return "Неподходящий источник.\r\n";
    const std::string word = oasis_spell_word(text);
    if (word.empty())
        return "Надо указать заклинание.\r\n";
    drawn = spell_index(caster, word.c_str());
    if (!spell_fits_oasis(caster, drawn))
        return "Неподходящее заклинание.\r\n";
    // The fountain's own room counts; the caster's stands in when the fountain lies in no room.
    const ROOM_INDEX_DATA* room = obj->in_room ? obj->in_room : caster->in_room;
    if ((skill_table[drawn].target & TAR_ATTACK) && room && (room->room_flags & OASIS_ROOM_BARRED))
        return "Не в этой комнате.\r\n";
    const int held = oasis_spell_record(obj, skill);
    // A fountain holds one spell per oasis skill, so only the same spell may top it up.
    if (held >= 0 && obj->affected[unsigned(held)].modifier != drawn)
        return "У тебя ничего не получилось.\r\n";
    const AFFECT* doses = held >= 0 ? oasis_doses(obj, held) : nullptr;
    // The cap is the level of the present cast: with 30 doses held, a cast at level 30 is refused,
    // while one at level 40 may add more.
    if (doses && doses->modifier >= level)
        return "Источник уже заряжён до отказа.\r\n";
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Purify

void clear_blood_trail(ROOM_INDEX_DATA* room, int depth)
{
    if (!room)
        return;
    // Serves as both the queue and the list of rooms already seen. The walk goes ring by ring:
    // with depth 1, step 0 cleans the start room and gathers its neighbours, and step 1 cleans
    // those.
    std::vector<ROOM_INDEX_DATA*> reached{room};
    size_t ring_start = 0;
    for (int step = 0; step <= depth; ++step) {
        // Fixed before the loop, because the loop appends the next ring to the same vector.
        // Indices are used since push_back may move the storage and spoil iterators.
        const size_t ring_end = reached.size();
        for (size_t i = ring_start; i < ring_end; ++i) {
            ROOM_INDEX_DATA* here = reached[i];
            here->room_flags |= ROOM_CLEAR_BLOOD;
            if (here->track)
                for (TRACK_ENTRY& entry : here->track->entries)
                    entry.smell &= ~TRACK_SMELL_BLOOD;
            // Rooms of the outermost ring are cleaned, but their exits are not followed.
            if (step == depth)
                continue;
            for (const EXIT_DATA* exit : here->exit) {
                if (!exit || !exit->to_room || (exit->exit_info & EX_CLOSED))
                    continue;
                // Keeps loops and two-way exits from queueing a room twice.
                if (std::find(reached.begin(), reached.end(), exit->to_room) == reached.end())
                    reached.push_back(exit->to_room);
            }
        }
        ring_start = ring_end;
    }
}

void Class_spell_clear_blood::perform(int skill, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int,
                                      ROOM_INDEX_DATA* room, CastContext&) const
{
    ROOM_INDEX_DATA* here = cast_room(caster, room);
    if (!caster || !here)
        return;
    const int percent = get_skill(caster, skill);
    // Skill sets the reach: 80 cleans only this room, 81 to 95 also the rooms one open exit away,
    // and 96 or more those two exits away.
    clear_blood_trail(here, percent < 81 ? 0 : percent < 96 ? 1 : 2);
    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING,
        "Ты чувствуешь, как свежий воздух заполняет помещение, изгоняя все запахи.");
}

// ---------------------------------------------------------------------------
// Hop

void Class_spell_hop::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source, ROOM_INDEX_DATA*,
                              CastContext&) const
{
    if (!caster || !caster->in_room)
        return;
    ROOM_INDEX_DATA* here = caster->in_room;
    if (travel_barred(caster, here)) {
        tell_spell_failed(caster, source);
        return;
    }
    OBJ_INDEX_DATA* proto = get_obj_index(OBJ_VNUM_HOP_STONE);
    if (!proto) {
        log_bug("Hop: no object prototype %d.", OBJ_VNUM_HOP_STONE);
        tell_spell_failed(caster, source);
        return;
    }
    OBJ_DATA* stone = create_object(proto, 0, false);
    if (!stone)
        return;
    // The room is kept by number, not by pointer, and replaces whatever the prototype held in that
    // slot.
    stone->value[PORTAL_DESTINATION] = here->vnum;
    act(caster, nullptr, nullptr, TO_OTHERS, POS_RESTING,
        "В руках $cr появляется большой серый камень с блестящими прожилками.");
    act(caster, nullptr, nullptr, TO_CHAR, POS_RESTING,
        "В твоих руках появляется большой серый камень с блестящими прожилками.");

    // The cast makes the sum 64-bit. Coins are weighed apart from carry_weight and have to be
    // added. Only exceeding the limit drops the stone; reaching it exactly is allowed.
    if (int64_t(stone->load_weight()) + caster->carry_weight + coin_weight(caster->gold, caster->silver) >
        carry_weight_limit(caster)) {
        write_to_char("Ты не можешь удержать такую тяжесть и камень упал.\r\n", caster);
        act(caster, nullptr, nullptr, TO_OTHERS, POS_RESTING, "Но у $cr не хватает сил удержать, и камень упал.");
        // From here on every path must put the new stone somewhere, either on the floor or in the
        // caster's hands, and return so that it is not placed twice.
        stone->into_room(here);
        return;
    }
    if (!stone->fits_carry_count(caster, 1)) {
        write_to_char("Твои карманы оказались полны, и камень упал.\r\n", caster);
        act(caster, nullptr, nullptr, TO_OTHERS, POS_RESTING, "Но карманы у $cr оказались полны, и камень упал.");
        stone->into_room(here);
        return;
    }
    stone->give_to(caster);
}

// ---------------------------------------------------------------------------
// Beacon

bool Class_spell_beacon::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source, ROOM_INDEX_DATA*,
                                  CastContext& cast) const
{
    // Text that is empty or only spaces names nothing and is refused before perform starts
    // searching.
    if (cast.text.find_first_not_of(' ') != std::string::npos)
        return true;
    tell_speaking(caster, source, "К чему ты хочешь перенестись?\r\n");
    return false;
}

void Class_spell_beacon::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source, ROOM_INDEX_DATA*,
                                 CastContext& cast) const
{
    if (!caster || !caster->in_room)
        return;
    if (war_forbids(caster, WAR_RULE_TELEPORT, 0)) {
        tell_speaking(caster, source, "Правилами турнира запрещено использовать 'beacon'.\r\n");
        return;
    }
    if (charm_holds(caster, true, true))
        return;
    OBJ_DATA* beacon = find_beacon(caster, cast.text);
    if (!beacon) {
        tell_speaking(caster, source, "Тебе не удалось найти такой маяк.\r\n");
        return;
    }
    ROOM_INDEX_DATA* from = caster->in_room;
    ROOM_INDEX_DATA* to = beacon->in_room;
    // Only now is the destination known, so its room is tested here, together with a curse on the
    // caster.
    if (travel_barred(caster, to) || (caster->affected_by & int64_t(AFF_CURSE))) {
        tell_spell_failed(caster, source);
        return;
    }
    CHAR_DATA* arrived = move_char(caster, to, BEACON_MOVE, nullptr);
    // move_char may fail or leave the caster elsewhere; the messages below are right only if the
    // caster is alive and in the beacon's room.
    if (!arrived || is_dead_or_invalid(caster) || caster->in_room != to)
        return;
    {
        // Those left behind read it by their own room's light.
        ViewFrom seen(caster, from);
        act(caster, nullptr, nullptr, TO_OTHERS, POS_RESTING,
            "$n протягивает руку, касаясь чего-то невидимого, и исчезает.");
    }
    // The old room's view has ended with the braces above, so these two messages belong to the
    // place of arrival.
    act(caster, beacon, nullptr, TO_CHAR, POS_RESTING, "Ты мысленно касаешься $o2 и оказываешься рядом.");
    act(caster, beacon, nullptr, TO_OTHERS, POS_RESTING, "$n вдруг появляется из $o2.");
    arrive_and_look(caster);
    // The look and the traps may have killed or moved the caster, and the pet must not follow to a
    // room the caster is no longer in.
    if (is_dead_or_invalid(caster) || caster->in_room != to)
        return;
    pet_follows(caster, from, to);
}

const char* Class_spell_beacon::argument_hint() const { return "<предмет где-то на земле>"; }

// ---------------------------------------------------------------------------
// Oasis

bool Class_spell_oasis::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int source,
                                 ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster)
        return false;
    int drawn;
    if (const char* refusal = oasis_refusal(skill, level, caster, obj, cast.text, drawn)) {
        tell_speaking(caster, source, refusal);
        return false;
    }
    return true;
}

void Class_spell_oasis::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int,
                                ROOM_INDEX_DATA*, CastContext& cast) const
{
    int drawn;
    // The checks of precheck run again, this time silently: they supply drawn, and they hold the
    // cap and the same-spell rule that the arithmetic below relies on.
    if (!caster || oasis_refusal(skill, level, caster, obj, cast.text, drawn))
        return;
    // Whole-number division: a cast at level 47 adds 4 doses.
    const int charge = level / 10;
    const int held = oasis_spell_record(obj, skill);
    if (AFFECT* doses = held >= 0 ? oasis_doses(obj, held) : nullptr) {
        // At level 50, 48 doses plus 5 stop at 50. The refusal above has ensured fewer doses than
        // level, so min cannot lower the count.
        doses->modifier = std::min(doses->modifier + charge, level);
    } else {
        // A spell record without its count is no charge anyone can drink.
        obj->affected.remove_type(skill);
        // The order of the pair matters: oasis_doses expects the count right after the spell.
        obj_add_affect(obj, JOIN_STRONGER, skill, OASIS_ORIGIN, -1, level,
                       {{APPLY_SPELL, drawn}, {APPLY_INTEGER, charge}});
    }
    // A weaker caster topping up the fountain does not lower its level.
    obj->level = std::max(obj->level, level);
    act(caster, obj, nullptr, TO_OTHERS, POS_RESTING,
        "Струя искрящейся жидкости вытекает из рук $cr и вливается в $ov.");
    act(caster, obj, nullptr, TO_CHAR, POS_RESTING,
        "Струя искрящейся жидкости вытекает из твоих рук и вливается в $ov.");
}

const char* Class_spell_oasis::argument_hint() const { return "<заклинание>"; }
