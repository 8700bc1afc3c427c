// Black smoke: the necromancer goes to a servant (appearance), calls one
// (convoke), and pulls a dying group member to his side (resurrect).
#include "act.h"
#include "act_move.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "fight_death.h"
#include "find.h"
#include "group.h"
#include "handlers.h"
#include "mem.h"
#include "necro_spells.h"
#include "necros.h"
#include "random.h"
#include "riding.h"
#include "script_events.h"
#include "service_standins.h"
#include "strutil.h"
#include "tracks.h"
#include "transport.h"

// Moves characters over any distance once a chain of tests has passed. Appearance and convoke find
// a servant by the name in the cast's text and end in smoke_transfer, which takes the caster to
// the servant or the servant to the caster. smoke_transfer judges only the room being left, so
// each of the two tests the destination first. Resurrect does without the smoke: it carries a
// badly hurt group member to the caster and kills him there, so that the body falls at the
// caster's side.
constinit const Class_spell_convoke Class_spell_convoke::object{};
constinit const Class_spell_appearance Class_spell_appearance::object{};
constinit const Class_spell_resurrect Class_spell_resurrect::object{};

namespace {

// The smoke lifts a curse that came from no spell, object or place.
constexpr uint64_t SMOKE_LIFTS_BITS = AFF_CURSE;
// The smoke's movement: the mount goes first, a rider is carried instead,
// no escape test.
constexpr int SMOKE_MOVE = MOVE_RIDER_INSTEAD | MOVE_MOUNT_FIRST | MOVE_NO_ESCAPE_TEST;
// The clones whose template is one of these areas (the duel arena and the
// battle arena) let smoke in and out.
constexpr int SMOKE_CLONE_TEMPLATES[] = {600000, 90900};

// Rooms the smoke cannot start from, whoever is being moved.
constexpr int64_t SMOKE_ROOM_REFUSED = ROOM_IMP_ONLY | ROOM_GODS_ONLY | ROOM_HEROES_ONLY | ROOM_PRISON | ROOM_LABYRINTH;
// Asked of the servant's room, as the place the caster would arrive in.
constexpr int64_t APPEARANCE_TARGET_REFUSED = ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY | ROOM_IMP_ONLY |
                                              ROOM_GODS_ONLY | ROOM_HEROES_ONLY | ROOM_NEWBIES_ONLY | ROOM_PRISON |
                                              ROOM_GRAY_WALL | ROOM_LABYRINTH | ROOM_NO_TRANSPORT;
// Asked of the caster's own room. ROOM_NO_RECALL holds him back here but does not matter where he
// arrives.
constexpr int64_t APPEARANCE_START_REFUSED = ROOM_NO_RECALL | ROOM_IMP_ONLY | ROOM_GODS_ONLY | ROOM_HEROES_ONLY |
                                             ROOM_PRISON | ROOM_GRAY_WALL | ROOM_LABYRINTH;
// Asked of the caster's room, as the place a servant is called to. ROOM_SAFE is absent, so a
// servant can be called into a safe room though appearance cannot enter one.
constexpr int64_t CONVOKE_ROOM_REFUSED = ROOM_PRIVATE | ROOM_SOLITARY | ROOM_IMP_ONLY | ROOM_GODS_ONLY |
                                         ROOM_HEROES_ONLY | ROOM_NEWBIES_ONLY | ROOM_PC_ONLY | ROOM_PRISON |
                                         ROOM_GRAY_WALL | ROOM_LABYRINTH | ROOM_NO_CONVOKE;
// Asked of the room the dying player is in. ROOM_GRAY_WALL is left out because there it only
// lowers the chance.
constexpr int64_t RESURRECT_ROOM_REFUSED = ROOM_SAFE | ROOM_PRISON;


bool in_clone(const ROOM_INDEX_DATA* room)
{
    return room && room->area && (room->area->flags & AREA_INSTANCE);
}

// An ordinary room never bars the smoke. A clone does, unless it has a separate source area whose
// min_vnum is in the list: 90900 lets the smoke through, 90901 does not.
bool clone_bars_smoke(const ROOM_INDEX_DATA* room)
{
    if (!in_clone(room))
        return false;
    const AREA_DATA* source = room->area->source;
    for (int vnum : SMOKE_CLONE_TEMPLATES)
        if (source && source != room->area && source->min_vnum == vnum)
            return false;
    return true;
}

void lift_smoke_bits(CHAR_DATA* ch)
{
    bool lifted = false;
    // Runs from the end because erasing shifts the later entries down. The test comes before the
    // decrement, so the unsigned index stops at 0 and an empty list is skipped.
    for (unsigned i = ch->affected.size(); i-- > 0;) {
        const AFFECT& af = ch->affected[i];
        // The bits must equal the curse exactly; an affect that sets the curse together with
        // another bit stays.
        if (af.apply == APPLY_AFFECT_BITS && af.origin == 0 && af.bitvector == SMOKE_LIFTS_BITS) {
            ch->affected.erase(i, 1);
            lifted = true;
        }
    }
    if (lifted)
        ch->recalc();
}

bool is_damned_player(const CHAR_DATA* ch)
{
    return ch->is_pc() && ch->pcdata && ch->pcdata->is_damned();
}

} // namespace

// True means the move took place. On false the character has not been moved by the smoke, and the
// caller is the one to report the failure.
bool smoke_transfer(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    if (!ch || !room || is_dead_or_invalid(ch))
        return false;
    ROOM_INDEX_DATA* from = ch->in_room;
    if (!from || (from->room_flags & SMOKE_ROOM_REFUSED) || clone_bars_smoke(from))
        return false;
    // Done before the move is tried, so the curse stays lifted even if move_char then returns
    // null.
    lift_smoke_bits(ch);

    // From here on the code speaks of the character move_char returns, which with these flags need
    // not be ch. The old room was saved above because in_room has changed by now.
    CHAR_DATA* mover = move_char(ch, room, SMOKE_MOVE, nullptr);
    if (!mover)
        return false;
    {
        // Those left behind read it by their own room's light.
        ViewFrom seen(mover, from);
        act(mover, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n исчезает в клубах чёрного дыма.");
    }
    act(mover, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n появляется из клубов чёрного дыма.");
    if (mover->is_pc())
        run_with_copy(mover, do_look, "auto auto");
    // Comes last, after the arrival has been shown, as a trap may change what becomes of the
    // mover.
    spring_room_traps(mover, false);
    return true;
}

// ---------------------------------------------------------------------------
// Appearance

bool Class_spell_appearance::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA*, CastContext& cast) const
{
    return gate_precheck(caster, source, cast);
}

void Class_spell_appearance::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                     ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !caster->in_room)
        return;
    if (war_forbids(caster, 2, 0)) {
        tell_speaking(caster, source, "Правилами турнира запрещено использовать 'appearance'.\r\n");
        return;
    }
    CHAR_DATA* servant = find_undead_by_name(cast.text.c_str());
    ROOM_INDEX_DATA* here = caster->in_room;
    ROOM_INDEX_DATA* there = servant ? servant->in_room : nullptr;
    // A missing servant and a servant without a room both leave there null, which is tested first
    // because later terms read it. EventExit runs a script, so it is asked only when all else
    // allows the trip. The servant need not belong to the caster.
    if (!there || char_or_mount_cursed(caster) || is_damned_player(caster) || in_clone(here) || in_clone(there) ||
        (there->room_flags & APPEARANCE_TARGET_REFUSED) || (here->room_flags & APPEARANCE_START_REFUSED) ||
        EventExit(caster, "appearance")) {
        tell_spell_failed(caster, source);
        return;
    }
    // Within one area the caster arrives right at the servant; only a trip between areas can be
    // given another destination.
    if (there->area != here->area)
        there = adrenaline_destination(caster, there);
    if (!smoke_transfer(caster, there)) {
        tell_spell_failed(caster, source);
        return;
    }
    // Cleared only after a successful move; the failing paths above leave the flag as it was.
    cast.state &= ~CAST_STATE_NO_LEARNING;
}

const char* Class_spell_appearance::argument_hint() const
{
    return "<истинное имя>";
}

// ---------------------------------------------------------------------------
// Convoke

bool Class_spell_convoke::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source, ROOM_INDEX_DATA*,
                                   CastContext& cast) const
{
    return summon_precheck(caster, source, cast);
}

void Class_spell_convoke::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source, ROOM_INDEX_DATA*,
                                  CastContext& cast) const
{
    if (!caster || !caster->in_room)
        return;
    ROOM_INDEX_DATA* here = caster->in_room;
    CHAR_DATA* servant = nullptr;
    // A forbidden room leaves servant null, so it ends in the same failure message as an unknown
    // name.
    if (!(here->room_flags & CONVOKE_ROOM_REFUSED) && !clone_bars_smoke(here))
        servant = find_undead_by_name(cast.text.c_str());
    // Unlike appearance, this works only on the caster's own servant. The last term is the move
    // itself, so the order matters: each test must come before it.
    const bool comes = servant && servant->master == caster && servant->in_room && servant->in_room != here &&
                       servant->in_room->vnum != ROOM_VNUM_LIMBO && !EventExit(servant, "appearance") &&
                       smoke_transfer(servant, here);
    if (!comes) {
        tell_spell_failed(caster, source);
        return;
    }
    clear_track_marks(here);
    cast.state &= ~CAST_STATE_NO_LEARNING;
}

const char* Class_spell_convoke::argument_hint() const
{
    return "<истинное имя>";
}

// ---------------------------------------------------------------------------
// Resurrect

void Class_spell_resurrect::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                    ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !caster->in_room)
        return;
    char line[DESCRIPTOR_DATA::COMMAND_SIZE];
    char name[DESCRIPTOR_DATA::COMMAND_SIZE];
    // The cast's text is copied so that its first word can be split off; the rest of the line is
    // ignored.
    strzcpy(line, sizeof line, cast.text.c_str());
    split_first_word(line, name);

    CHAR_DATA* player = lookup_online_player(name);
    // Once granted is false, the later lines skip their tests, so they can use player without
    // asking again whether it is null.
    bool granted = player && player != caster && !is_dead_or_invalid(player) && !in_clone(player->in_room) &&
                   in_same_group(caster, player);
    // Every condition draws its own chance, so each is asked in turn.
    granted = granted && random_bits(1) == 1;
    // With 500 max_hit the player must be down to 100 or less.
    granted = granted && player->hit <= player->max_hit / 5;
    granted = granted && !(player->in_room->room_flags & RESURRECT_ROOM_REFUSED);
    // A gray wall asks for a second coin toss, which brings the chance from one in two down to one
    // in four.
    granted = granted && (!(player->in_room->room_flags & ROOM_GRAY_WALL) || random_bits(1) == 1);
    granted = granted && caster->in_pk();
    if (!granted) {
        tell_spell_failed(caster, source);
        return;
    }

    ROOM_INDEX_DATA* room = caster->in_room;
    // The price is all the caster's mana and movement, taken only once the spell is granted.
    caster->mana = 0;
    caster->move = 0;
    act(player, nullptr, nullptr, TO_ROOM, POS_RESTING,
        "Высокая фигура с косой появляется за спиной $cr. Она распахивает свой чёрный плащ, словно огромные крылья "
        "и окутывает ими $cv. И бесследно исчезает.");
    write_to_char("Тьма накрывает тебя с головой.\r\n", player);
    // The player leaves his mount before the transfer, so he is carried as a single character.
    if (player->mount)
        unlink_rider(player, true);
    transfer_char(player, room, true);
    player->clear_adrenaline();
    act(player, nullptr, nullptr, TO_ROOM, POS_RESTING,
        "Перед тобой появляется клубок тьмы. Из него с предсмертным стоном падает $n.");
    // The player dies in the caster's room, with no killer named.
    raw_kill(nullptr, player, nullptr);
    // Death sends a player to its recall room; the body stays here, and so
    // does its owner.
    if (!is_dead_or_invalid(player))
        transfer_char(player, room, true);
}

const char* Class_spell_resurrect::argument_hint() const
{
    return "<игрок твоей группы>";
}
