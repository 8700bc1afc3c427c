// The necromancers' spells that bind a servant and let it go: obedience
// tames a masterless one, ashes turns one back into a corpse, bloody
// sacrifice eases the next morph, steal name learns a servant's true name.
#include "necro_spells.h"

#include <cctype>
#include <cstdint>
#include <iterator>
#include <string>

#include "act.h"
#include "affects.h"
#include "comm.h"
#include "fight.h"
#include "fight_death.h"
#include "group.h"
#include "magic.h"
#include "mem.h"
#include "movement.h"
#include "name_lists.h"
#include "random.h"
#include "util.h"
#include "wear.h"

// Binds masterless servants, unmakes owned ones, sacrifices animals and reveals names. Obedience
// and ashes are rites: the first cast hangs a link in the room's sustained_spells and holds the
// servant still, and later calls, known by their source, advance a stage counter in the servant's
// modes until the fourth call from zero completes the rite. A test failed on the way breaks the
// link. Obedience names the servant, ashes keeps that name on the corpse for a later raise, and
// steal name tells it. Bloody sacrifice leaves an affect that corpse morphing reads.
constinit const Class_spell_obedience Class_spell_obedience::object{};
constinit const Class_spell_ashes Class_spell_ashes::object{};
constinit const Class_spell_bloody_sacrifice Class_spell_bloody_sacrifice::object{};
constinit const Class_spell_steal_name Class_spell_steal_name::object{};

namespace {

// Both maintained spells last this long and take a servant's whole
// attention meanwhile.
constexpr int LINK_SECONDS = 30;
constexpr int SPELLBOUND_WAIT = 120;

// Ashes counts its stages in these bits of the servant's modes.
constexpr uint32_t ASHES_STAGE = 0x60000;
// The lowest bit of the stage field. Two bits hold the values 0, 0x20000, 0x40000 and 0x60000, so
// adding a step to one of the first three never spills into other modes.
constexpr uint32_t ASHES_STEP = 0x20000;

// The syllables of the names obedience gives, in their order.
constexpr const char* NAME_SYLLABLES[] = {
    "an",  "al",  "bas", "beh", "cen", "co", "dan", "dar", "er",  "es",   "fo",  "fur", "go", "gel",
    "hi",  "hos", "in",  "is",  "ja",  "je", "ka",  "kon", "len", "lur",  "mar", "mess", "mon", "nat",
    "non", "or",  "oy",  "pat", "pin", "sod", "sun", "tal", "tax", "ur",  "xod", "wa",
};
constexpr int NAME_SYLLABLE_COUNT = int(std::size(NAME_SYLLABLES));
// Catches a syllable lost or added by accident when the table is edited.
static_assert(NAME_SYLLABLE_COUNT == 40);

// A maintained call of a link arrives with the room's source.
bool is_maintained(int source)
{
    return source == AFFECT_FROM_ROOM;
}

// Links belong to the room, so a servant without one has no list. The result is the address of the
// list's head, which lets the callees replace the first link.
SUSTAINED_SPELL** link_list(CHAR_DATA* servant)
{
    return servant && servant->in_room ? &servant->in_room->sustained_spells : nullptr;
}

// Needs the servant still in its room; without a room it does nothing. Only the link of this
// caster, skill and servant goes.
void end_link(CHAR_DATA* caster, CHAR_DATA* servant, int skill)
{
    if (SUSTAINED_SPELL** list = link_list(servant))
        sustained_spell_remove_matching(*list, skill, caster, servant);
}

// A name of two to four syllables, the first letter upper case.
std::string servant_true_name()
{
    std::string name;
    const int count = number_range(2, 4);
    // With at least two syllables the name is never empty, so its first letter can be raised
    // below: "bas" and "or" give "Basor".
    for (int i = 0; i < count; ++i)
        name += NAME_SYLLABLES[number_range(0, NAME_SYLLABLE_COUNT - 1)];
    // The cast to unsigned char is needed because std::toupper is undefined for negative values.
    name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

// The last maintained call of obedience: the servant is the caster's.
void obedience_done(int skill, CHAR_DATA* caster, CHAR_DATA* servant)
{
    UNDEAD_DATA* undead = servant->undead;
    act(caster, nullptr, servant, TO_ALL, POS_RESTING, "$N произносит: '{GЯ готов$A служить тебе, $n.{w'");
    act(caster, nullptr, servant, TO_ALL, POS_RESTING, "$N кланяется $c-td.");
    // A servant that already has a name keeps it, so those who know the name can go on using it.
    if (undead->name.length() == 0)
        undead->name = servant_true_name().c_str();
    act(caster, nullptr, servant, TO_ALL, POS_RESTING, "$N говорит: '{GМеня зовут %s{w'.", undead->name.c_str());
    end_link(caster, servant, skill);
    if (!servant->master)
        Add_follower(servant, caster);
    // The follower is added before the master is set, since the test above asks whether there is a
    // master yet.
    servant->master = caster;
    group_add_member(caster, servant);
    servant->recalc();
    // Ends the countdown the raise put on a masterless servant; without this the tamed servant
    // would still be on its way to crumbling.
    servant->timer = 0;
    undead->modes |= UNDEAD_OBEYS;
}

// Ashes' end: the servant lies down as the corpse it came from, keeping
// its name so that it can be raised again as the same servant.
void ashes_done(int skill, CHAR_DATA* caster, CHAR_DATA* servant)
{
    // Takes off the two form flags make_undead_servant put on, before the corpse is made from the
    // body.
    servant->form_flags &= ~(FORM_UNDEAD | FORM_INSTANT_DECAY);
    // Rank, name and prototype are saved before make_corpse, since they are needed for the corpse
    // afterwards.
    const int rank = servant->undead->rank;
    const String name = servant->undead->name;
    MOB_INDEX_DATA* prototype = servant->prototype;
    OBJ_DATA* corpse = make_corpse(caster, servant, -2);
    if (corpse) {
        // Puts the rank back into the corpse's value[0], so the raise accepts it without a new
        // chain of morphs. With a name on it as well, the corpse also skips the raise's roll.
        set_corpse_kind_texts(corpse, prototype, rank);
        corpse->undead_name = name;
    } else {
        log_bug("Corpse disappeared in spell 'ashes'");
    }
    act(caster, nullptr, servant, TO_ROOM, POS_RESTING, "$N падает к ногам $cr.");
    act(caster, nullptr, servant, TO_CHAR, POS_RESTING, "$N падает к твоим ногам.");
    end_link(caster, servant, skill);
    // Must be last: the messages name the servant, and end_link finds the list through its room.
    // The servant goes even if no corpse was made.
    remove_char_from_world(servant);
}

// The kind whose animal the creature is; -1 for none.
int sacrifice_kind(const CHAR_DATA* victim)
{
    // The skeleton's row has a null race, so without this test a creature without a race would
    // match kind 0.
    if (!victim->race)
        return -1;
    // The races are those boot_undead_tables looked up: a cat gives 3, a wolf 7. A race that was
    // not found at boot is null and matches nobody.
    for (int rank = 0; rank < UNDEAD_RANKS; ++rank)
        if (undead_kinds[rank].race == victim->race)
            return rank;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------
// Obedience

bool Class_spell_obedience::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                     ROOM_INDEX_DATA*, CastContext&) const
{
    // Only a masterless undead can be tamed, and not while it is calmed.
    if (!victim || !victim->undead || victim->master || (victim->affected_by & int64_t(AFF_CALM))) {
        tell_spell_failed(caster, source);
        return false;
    }
    return true;
}

// Runs both for the cast that starts the rite and for each maintained call, so the conditions are
// tested anew every time.
void Class_spell_obedience::perform(int skill, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                    ROOM_INDEX_DATA*, CastContext&) const
{
    SUSTAINED_SPELL** list = link_list(victim);
    if (!caster || !list || !victim->undead)
        return;
    CHAR_DATA* servant = victim;

    // Another necromancer's words already hold it: the new ones only calm it.
    for (SUSTAINED_SPELL* link = *list; link; link = link->next) {
        // Applies only to a link of the same skill on the same servant. The later caster gets no
        // link of his own, and the first one's rite goes on.
        if (link->caster && link->caster != caster && link->skill == skill && link->target == servant) {
            forget_all(servant);
            return;
        }
    }

    // Looked up without a target, so it can find the caster's link to another servant in this
    // room.
    SUSTAINED_SPELL* own = sustained_spell_find(*list, skill, caster, nullptr);
    // Taming two servants at once in one room is refused, and the attempt also breaks the rite
    // already begun. A fight on either side does the same.
    if ((own && own->target != servant) || !may_control_undead(caster, servant) || caster->fighting ||
        servant->fighting) {
        tell_spell_failed(caster, source);
        if (own)
            sustained_spell_remove(*list, own);
        return;
    }

    // The starting cast takes no stage; it only sets up the link and returns.
    if (!is_maintained(source)) {
        act(caster, nullptr, servant, TO_ALL, POS_RESTING,
            "$c-Ti вытягивае$yшь|т| руки перед $Ct и издае$yшь|т| жуткий вой!");
        if (!sustained_spell_add(*list, caster, servant, skill, LINK_SECONDS, "$C1 выглядит удивленн$Gым|ым|ой||."))
            return;
        // A servant risen free remembers the player who raised it as an enemy. That grudge goes
        // before the taming begins.
        forget_all(servant);
        servant->wait = SPELLBOUND_WAIT;
        return;
    }

    UNDEAD_DATA* undead = servant->undead;
    const uint32_t stage = undead->modes & UNDEAD_OBEYS;
    // From zero the maintained calls see 0, 1 and 2 and raise the count; the fourth sees 3 and
    // lands in the default branch.
    switch (stage) {
    case 0:
        act(caster, nullptr, servant, TO_CHAR, POS_RESTING, "Ты мысленно произносишь тайные Слова Укрощения.");
        act(caster, nullptr, servant, TO_ALL, POS_RESTING, "Яростный огонь в глазах $Cr гаснет.{w");
        break;
    case 1:
        act(caster, nullptr, servant, TO_ALL, POS_RESTING, "$c-Ti черти$yшь|т| в воздухе перед $Ct пентаграмму.");
        break;
    case 2:
        act(caster, nullptr, servant, TO_ROOM, POS_RESTING,
            "Из рук $cr вытекает струя дыма, который переливается в $Cv.");
        act(caster, nullptr, servant, TO_CHAR, POS_RESTING,
            "Из твоих рук вытекает струя дыма, который переливается в $Cv.");
        break;
    default:
        obedience_done(skill, caster, servant);
        return;
    }
    // Only the counter's bits are replaced. The last stage returns above, so the sum stays within
    // them.
    undead->modes = (undead->modes & ~UNDEAD_OBEYS) | (stage + 1);
}

// ---------------------------------------------------------------------------
// Ashes

void Class_spell_ashes::perform(int skill, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                ROOM_INDEX_DATA*, CastContext&) const
{
    SUSTAINED_SPELL** list = link_list(victim);
    if (!caster || !list)
        return;
    CHAR_DATA* servant = victim;
    // Nobody may order a servant's end on its master's behalf.
    if (!servant->undead || servant->master != caster || servant->fighting || servant->position != POS_STANDING ||
        ordering_master) {
        tell_spell_failed(caster, source);
        // Harmless when no link exists yet, so the same branch serves a refused first cast and a
        // broken rite.
        end_link(caster, servant, skill);
        return;
    }

    UNDEAD_DATA* undead = servant->undead;
    if (!is_maintained(source)) {
        act(caster, nullptr, servant, TO_ALL, POS_RESTING,
            "$c-Ti подходи$yшь|т| к $Cd и нежно обнимае$yшь|т| $S.");
        if (!sustained_spell_add(*list, caster, servant, skill, LINK_SECONDS,
                                 "$C1 смотрит на $c-tv с надеждой на освобождение."))
            return;
        servant->wait = SPELLBOUND_WAIT;
        // Starts the count afresh, so stages from a rite broken off earlier do not count.
        undead->modes &= ~ASHES_STAGE;
        return;
    }

    const uint32_t stage = undead->modes & ASHES_STAGE;
    // The maintained calls see 0, 0x20000 and 0x40000 in turn; the fourth sees 0x60000 and
    // finishes the servant.
    switch (stage) {
    case 0:
        act(caster, nullptr, servant, TO_ALL, POS_RESTING, "$c-Ti открывае$yшь|т| рот.");
        act(caster, nullptr, servant, TO_ALL, POS_RESTING, "$C-Ti открывае$Yшь|т|... то место, где у н$S был рот.");
        break;
    case ASHES_STEP:
        // Run once for each of the two, so that both get the line about their own eyes and the
        // others read it of both.
        for (CHAR_DATA* ch : {caster, servant}) {
            act(ch, nullptr, nullptr, TO_CHAR, POS_RESTING, "Твои глаза вспыхивают холодным бирюзовым огнём.");
            act(ch, nullptr, nullptr, TO_OTHERS, POS_RESTING, "Глаза $cr вспыхивают холодным бирюзовым огнём.");
        }
        break;
    case 2 * ASHES_STEP:
        act(caster, nullptr, servant, TO_ALL, POS_RESTING,
            "Поток энергии, словно жидкий огонь, вырывается изо рта $Cr и вливается в $c-tv, $C-Ti на глазах "
            "слабеет, покрывается инеем и начинает оседать...");
        break;
    default:
        ashes_done(skill, caster, servant);
        return;
    }
    undead->modes = (undead->modes & ~ASHES_STAGE) | (stage + ASHES_STEP);
}

// ---------------------------------------------------------------------------
// Bloody sacrifice

bool Class_spell_bloody_sacrifice::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                            ROOM_INDEX_DATA*, CastContext&) const
{
    // The victim must be the caster's own charmed mobile, of living flesh, not fighting and at
    // least 20 levels below him: a caster of level 50 can offer one of level 30, not 31.
    if (!caster || !victim || victim == caster || !victim->is_npc() || victim->master != caster ||
        !(victim->affected_by & int64_t(AFF_CHARM)) || !necro_body_fit(victim->form_flags) ||
        caster->level < victim->level + 20 || victim->fighting) {
        tell_spell_failed(caster, source);
        return false;
    }
    // A weapon in either hand will do.
    if (!worn_object(caster, WEAR_WIELD) && !worn_object(caster, WEAR_SECONDARY)) {
        tell_speaking(caster, source, "А мочить чем будем?\r\n");
        return false;
    }
    // Refused before the cast, because perform would end without a word for an animal that belongs
    // to no kind.
    if (sacrifice_kind(victim) < 0) {
        tell_spell_failed(caster, source);
        return false;
    }
    return true;
}

void Class_spell_bloody_sacrifice::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                           int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim)
        return;
    const int rank = sacrifice_kind(victim);
    if (rank < 0)
        return;
    // An earlier sacrifice is dropped first, so the caster is eased for one kind at a time, the
    // latest.
    char_remove_affect_types(caster, {skill});
    // The rank travels as the affect's modifier, where bloody_sacrifice_eases compares it with the
    // kind being made.
    char_add_affect(caster, JOIN_STRONGER, skill, source, 5, level, {{APPLY_INTEGER, rank}});
    act(caster, nullptr, victim, TO_ALL, POS_RESTING,
        "$c-Ti приноси$yшь|т| $C-tv в жертву и орошае$yшь|т| руки $S кровью.");
    // The victim leaves the world without a call to make_corpse or raw_kill, so this spell gives
    // no corpse to work on.
    remove_char_from_world(victim);
}

// ---------------------------------------------------------------------------
// Steal name

void Class_spell_steal_name::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                     int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim)
        return;
    if (!victim->undead) {
        tell_speaking(caster, source, "Это не Неупокоенный.\r\n");
        return;
    }
    // A servant with a master gives its name away freely; the master's own
    // mind guards it instead.
    const UNDEAD_DATA* undead = victim->undead;
    CHAR_DATA* master = victim->master;
    // A nameless servant has nothing to tell. A masterless one must fail its own saving throw, one
    // with another master depends on that master's throw, and the caster's own servant answers
    // without a throw.
    const bool told = undead->name.length() > 0 &&
                      (master || !skill_saving_throw(level, caster, victim, skill, source)) &&
                      (!master || master == caster || !skill_saving_throw(level, caster, master, skill, source));
    if (!told) {
        tell_spell_failed(caster, source);
        return;
    }
    print_to_char(caster, "Истинное Имя этого Неупокоенного - '%s'.\r\n", undead->name.c_str());
}
