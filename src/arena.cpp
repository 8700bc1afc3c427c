// Arena contests, the challenge command and the copies of the arena they
// are fought in.
#include "arena.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "act.h"
#include "act_enter.h"
#include "act_move.h"
#include "arguments.h"
#include "channels.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "fight.h"
#include "fight_rules.h"
#include "find.h"
#include "game.h"
#include "grammar.h"
#include "group.h"
#include "handlers.h"
#include "interp.h"
#include "iterator_stack.h"
#include "keywords.h"
#include "labirint.h"
#include "login.h"
#include "movement.h"
#include "mudstate.h"
#include "murder.h"
#include "necros.h"
#include "penalty.h"
#include "rating.h"
#include "riding.h"
#include "service_standins.h"
#include "stats.h"
#include "template.h"
#include "util.h"

namespace {

// Keeps the list of pending and running contests and takes each from the challenge to the restored
// fighters. do_challenge picks a handler from a table; handlers add a Duel or a Battle to the
// list, and accepting or starting one copies the arena and calls start, which moves the fighters
// in and saves their state. Deaths and departures come through arena_on_kill and arena_on_quit to
// participant_died. Once a contest is decided the order matters: fighters leave, states are
// restored, remaining followers are detached, and challenge_remove deletes the object, whose
// members must not be touched afterwards.
constexpr int ARENA_ENTRY_VNUM = 600000;
constexpr int ARENA_PET_ROOM = 4;
constexpr int ARENA_FALLBACK_ROOM = 3001;
constexpr int PRISON_PENALTY = 6;
constexpr int64_t ANNOUNCE_DUELS = 0x10000;
constexpr int STAT_ALL_DUELS = 11;
constexpr int STAT_WIN_DUELS = 12;
constexpr int MOVE_FOLLOW_OWNER = 16;
constexpr int LEVEL_IMMORTAL_ROWS = 102;
constexpr size_t ARENA_WORD_SIZE = 256;
// Affects of these origins are left out of a saved state. ArenaState::restore casts the wear
// spells of worn objects again, which brings the equipment ones back.
constexpr int64_t SKIPPED_ORIGINS[] = {AFFECT_FROM_EQUIPMENT, AFFECT_FROM_RUNE};
constexpr int64_t ARENA_ROOM_EXCLUDED = ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY | ROOM_IMP_ONLY | ROOM_GODS_ONLY |
                                        ROOM_HEROES_ONLY | ROOM_NEWBIES_ONLY | ROOM_NO_TELEPORT | ROOM_PRISON |
                                        ROOM_GRAY_WALL | ROOM_LABYRINTH | ROOM_NO_TRANSPORT;

// Returns a string of its own because the name is built in a local buffer. That also lets one
// snprintf call use several names at once.
std::string name_in(CHAR_DATA* ch, char case_letter)
{
    char out[GRAM_TEXT_SIZE];
    return ch->bilingual_name(out, case_letter, false);
}

// The ending is glued to a past-tense verb in the messages: "Победил%s" becomes "Победила" for a
// female and stays "Победил" in the default case.
const char* arena_sex_ending(CHAR_DATA* ch)
{
    switch (ch->sex) {
    case SEX_NEUTRAL:
        return "о";
    case SEX_FEMALE:
        return "а";
    default:
        return "";
    }
}

bool in_gatekeepers_area(CHAR_DATA* ch)
{
    return waiting_area && ch->in_room && ch->in_room->area == waiting_area;
}

bool on_quest(CHAR_DATA* ch)
{
    return GameManager::instance().game_of_char(ch) || ch->in_labyrinth();
}

bool in_prison(CHAR_DATA* ch)
{
    return has_penalty(ch, PRISON_PENALTY);
}

bool busy_elsewhere(CHAR_DATA* ch)
{
    return ch->fighting || ch->has_adrenaline();
}

// The common refusals, each for the player himself or for the other.
bool refuse_prison(CHAR_DATA* ch, CHAR_DATA* other)
{
    // With no other, the test is about ch; with one, only the other is tested. A caller that cares
    // about both must therefore call twice, as challenge_send does. refuse_quest works the same
    // way.
    if (!other && in_prison(ch)) {
        write_to_char("Сначала отсиди в тюрьме, потом будешь биться.\r\n", ch);
        return true;
    }
    if (other && in_prison(other)) {
        act(ch, nullptr, other, TO_CHAR, POS_DEAD, "$N сейчас в отсидке. Подожди, пока выйдет из тюрьмы.");
        return true;
    }
    return false;
}

bool refuse_quest(CHAR_DATA* ch, CHAR_DATA* other)
{
    if (!other && on_quest(ch)) {
        write_to_char("Ты сейчас участвуешь в одном из заданий.\r\n", ch);
        return true;
    }
    if (other && on_quest(other)) {
        act(ch, nullptr, other, TO_CHAR, POS_DEAD, "$N сейчас выполняет задание.");
        return true;
    }
    return false;
}

bool refuse_in_arena(CHAR_DATA* ch)
{
    if (ch->in_arena()) {
        write_to_char("Для начала тебе нужно завершить текущий поединок.\r\n", ch);
        return true;
    }
    return false;
}

bool refuse_fighting(CHAR_DATA* ch)
{
    if (ch->fighting) {
        write_to_char("Но ты ведь и так дерёшься!\r\n", ch);
        return true;
    }
    return false;
}

bool refuse_adrenaline(CHAR_DATA* ch)
{
    if (ch->has_adrenaline()) {
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD,
            "Не надо действовать сгоряча. Ты слишком взволнован$a, успокойся.");
        return true;
    }
    return false;
}

// Unlike refuse_prison and refuse_quest, this always tests ch and adds the other when one is
// given, so a single call covers both.
bool refuse_gatekeeper(CHAR_DATA* ch, CHAR_DATA* other)
{
    if (in_gatekeepers_area(ch) || (other && in_gatekeepers_area(other))) {
        write_to_char("Привратник не дремлет, - подожди немного.\r\n", ch);
        return true;
    }
    return false;
}

// The callers print nothing of their own when this returns null; they just end the command.
CHAR_DATA* find_player(CHAR_DATA* ch, const char* word)
{
    return find_char_in_world(ch, word, FIND_TELL | FIND_PLAYERS, '2');
}

void look_around(CHAR_DATA* ch)
{
    if (ch && ch->valid && ch->in_room)
        do_look(ch, const_cast<char*>("auto auto"));
}

// Everyone left in the copy stops following, so that nobody trails a
// fighter who has gone home.
void unfollow_in_area(AREA_DATA* area)
{
    if (!area)
        return;
    // The people are collected before the first unfollow, so the walk over the room lists does not
    // depend on what unfollow changes. Validity is checked again as each one's turn comes.
    std::vector<CHAR_DATA*> left;
    for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
        for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room)
            left.push_back(ch);
    for (CHAR_DATA* ch : left)
        if (ch->valid && ch->master)
            unfollow(ch);
}

// The copy loses its owner; the reaper frees it once nobody stands in it.
void release_clone(AREA_DATA* area)
{
    // The area is looked up in the list by address and not used directly, so a copy that is no
    // longer listed is never dereferenced.
    for (AREA_DATA* a = area_first; a; a = a->next)
        if (a == area)
            a->clone_owner = nullptr;
}

// Any rider link is cut before the move, and a fighter below standing position is woken after it.
void put_in_arena(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    unlink_rider(ch, true);
    ch->enter_game_room(room);
    if (ch->position < POS_STANDING)
        do_wake(ch, const_cast<char*>(""));
}

TextTemplate& challenge_list_form()
{
    // Rows are addressed by their index from 0: title 0, border 1, duel fighter 2, living battle
    // member 3, dead battle member 4, total 5. Adding or moving a row means changing the
    // print_line calls in both list_lines methods and in challenge_list. The one static form is
    // shared by all viewers.
    static TextTemplate form("Список сражений.\n"
                             ".--------------------------------------.\n"
                             "| {W$a__________{x ($b_ $c____, {R$d_{x%hp)    |\n"
                             "|$N. {W$a__________{x ($b_ $c____, {R$d_{x%hp) |\n"
                             "|$N. {W$a__________{x                      |\n"
                             "Всего $e.\n");
    return form;
}

void remove_servant_state(std::vector<ArenaState>& states, CHAR_DATA* servant)
{
    for (auto it = states.begin(); it != states.end(); ++it)
        if (it->ch == servant) {
            // The erase invalidates the iterator, so the search must end here; at most one state
            // is removed per call.
            states.erase(it);
            return;
        }
}

} // namespace

// ---------------------------------------------------------------------------
// Saved states

void ArenaState::save(CHAR_DATA* who)
{
    ch = who;
    affects.release();
    // Only affects that restore cannot rebuild from worn objects or that have no skipped origin
    // are copied; the character keeps its own list untouched.
    for (const AFFECT& af : who->affected)
        if (std::find(std::begin(SKIPPED_ORIGINS), std::end(SKIPPED_ORIGINS), af.origin) == std::end(SKIPPED_ORIGINS))
            affects.push(af);
    // Points are stored as percentages, so they still make sense if the maximum differs at restore
    // time: 150 of 200 is kept as 75, which on a maximum of 240 gives back 180. A zero maximum
    // gives 0 instead of a division by zero.
    hit = who->max_hit ? who->hit * 100.0 / who->max_hit : 0;
    mana = who->max_mana ? who->mana * 100.0 / who->max_mana : 0;
    move = who->max_move ? who->move * 100.0 / who->max_move : 0;
    // Stays null for players, so the part of restore that deals with a master concerns servants
    // only. relink is set later, by arena_pet_died, when a replacement takes the servant's place.
    master = who->is_npc() ? who->master : nullptr;
    relink = false;
}

void ArenaState::restore()
{
    // A character that has gone since the save is skipped.
    if (!ch || !ch->valid)
        return;
    {
        // Output is muted for this block only, so that resetting the affects and casting the wear
        // spells again prints nothing to the player.
        OutputMute mute;
        ch->position = POS_MORTAL;
        // Replaces whatever was gained or lost in the arena with the saved list. The flags are
        // cleared first and recalc follows, so no flag survives from an affect that is gone.
        ch->affected = affects;
        ch->affected_by = 0;
        ch->recalc();
        OBJ_DATA* cursor;
        IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, ch->carrying);
        // The loop ends at the first object that is not worn, so it relies on worn objects
        // standing ahead of the rest in the carried list. The cursor moves on before the spells
        // are cast, and validity is checked each round because a spell acts on the character.
        while (cursor && cursor->wear_loc != WEAR_NONE && ch->valid) {
            OBJ_DATA* obj = cursor;
            cursor = obj->next_content;
            obj->cast_wear_spells(ch);
        }
        ch->position = POS_STANDING;
    }
    // The saved affects are given up here, so a state can be restored only once; a second call
    // would leave the character with an empty affect list.
    affects.release();
    ch->recalc();
    // Must come after recalc, since the percentages are taken of the current maximum. Fractions
    // are dropped: 50 of 300 is 16.67 percent and comes back as 48.
    ch->hit = int(hit) * ch->max_hit / 100;
    ch->mana = int(mana) * ch->max_mana / 100;
    ch->move = int(move) * ch->max_move / 100;
    ch->entangle_moment = 0;
    if (master && master->valid) {
        // The servant is brought to wherever the master stands now. This is why arena_leave must
        // run on the fighters before their states are restored: otherwise the servant would be put
        // back into the arena copy.
        if (master->in_room && ch->in_room != master->in_room)
            char_to_room(ch, master->in_room);
        // Only a replacement made by arena_clone_pet needs this, as it starts without a master.
        // The original servant still has its links.
        if (relink) {
            if (ch->master != master) {
                if (ch->master)
                    unfollow(ch);
                Add_follower(ch, master);
            }
            group_add_member(master, ch);
            if (ch->act & ACT_PET) {
                master->pet = ch;
                ch->leader = master;
            }
        }
    }
}

// In a battle, fighters who fell earlier have already been restored and taken off both lists, so
// this handles only those who remain.
void Challenge::restore_all()
{
    for (ArenaState& state : participants)
        state.restore();
    for (ArenaState& state : servants)
        state.restore();
}

void Challenge::save_servants(const std::vector<CHAR_DATA*>& fighters)
{
    // Pets are taken first, then the undead whose master is one of the fighters. A pet may also be
    // on the undead list, so the second loop skips servants already saved; two states for one
    // servant would restore it twice, the second time with no affects.
    for (CHAR_DATA* fighter : fighters)
        if (fighter->pet) {
            servants.emplace_back();
            servants.back().save(fighter->pet);
        }
    for (UNDEAD_DATA* undead = undead_list; undead; undead = undead->next) {
        CHAR_DATA* servant = undead->servant;
        if (!servant || !servant->master)
            continue;
        if (std::find(fighters.begin(), fighters.end(), servant->master) == fighters.end())
            continue;
        bool saved = false;
        for (const ArenaState& state : servants)
            saved = saved || state.ch == servant;
        if (!saved) {
            servants.emplace_back();
            servants.back().save(servant);
        }
    }
}

// Fills fields a to d only; the caller chooses the row and prints it, and for a battle row sets N
// beforehand.
void Challenge::print_member(TextTemplate& form, CHAR_DATA* viewer, CHAR_DATA* ch)
{
    char name[GRAM_TEXT_SIZE];
    form.set('a', ch->name_in_language(name, is_russian(viewer), 'i'), TEMPLATE_LEFT);
    form.set('b', ch->level);
    char column[8];
    who_class_column(ch, column);
    form.set('c', column, TEMPLATE_LEFT);
    form.set('d', ch->max_hit ? ch->hit * 100 / ch->max_hit : 0);
}

// ---------------------------------------------------------------------------
// The contest list

std::vector<Challenge*>& get_challenge_list()
{
    // Created on first use. The list owns its contests: challenge_send and challenge_create add
    // them, and challenge_remove takes them out and deletes them.
    static std::vector<Challenge*> list;
    return list;
}

Challenge* challenge_find(CHAR_DATA* ch, bool by_initiator)
{
    // The first match in list order wins. A player can be the target of several pending challenges
    // at once, so this may be just one of them.
    for (Challenge* challenge : get_challenge_list())
        if (by_initiator ? challenge->initiator() == ch : challenge->involves(ch))
            return challenge;
    return nullptr;
}

// A null argument matches anyone in a duel. Battles refuse every pair, so the result is a duel or
// null.
Challenge* challenge_find_pair(CHAR_DATA* initiator, CHAR_DATA* opponent)
{
    for (Challenge* challenge : get_challenge_list())
        if (challenge->matches(initiator, opponent))
            return challenge;
    return nullptr;
}

// Deletes the contest. Methods of Challenge classes call it on themselves, so they must do nothing
// with their members afterwards. The copy of the arena is released only for a started contest, as
// clone is set in start.
void challenge_remove(Challenge* challenge)
{
    std::vector<Challenge*>& list = get_challenge_list();
    list.erase(std::remove(list.begin(), list.end(), challenge), list.end());
    if (challenge->started)
        release_clone(challenge->clone);
    delete challenge;
}

bool is_afk(CHAR_DATA* ch)
{
    return ch && (ch->comm & COMM_AFK);
}

void arena_announce(const char* text)
{
    announcef(nullptr, text, POS_DEAD, 0, 0, ANNOUNCE_DUELS, 0, "{G[ДУЭЛИ]{Y: {w$t{x");
}

void arena_on_kill(CHAR_DATA* killer, CHAR_DATA* victim)
{
    // Works on a copy of the list because participant_died may remove and delete contests. Each
    // pointer is looked up in the live list before use, so one deleted earlier in the loop is
    // skipped without being read.
    const std::vector<Challenge*> list = get_challenge_list();
    for (Challenge* challenge : list) {
        const std::vector<Challenge*>& now = get_challenge_list();
        if (std::find(now.begin(), now.end(), challenge) != now.end())
            challenge->participant_died(killer, victim, false);
    }
}

void arena_on_quit(CHAR_DATA* ch)
{
    const std::vector<Challenge*> list = get_challenge_list();
    for (Challenge* challenge : list) {
        const std::vector<Challenge*>& now = get_challenge_list();
        if (std::find(now.begin(), now.end(), challenge) == now.end() || !challenge->involves(ch))
            continue;
        // Leaving a running contest counts as a defeat with no killer, and a battle then omits its
        // message about the kill. Leaving before the start withdraws, declines or quits, depending
        // on the player's role.
        if (challenge->started)
            challenge->participant_died(nullptr, ch, true);
        else
            challenge->cancel(ch);
    }
}

// Also true for a player who has merely been challenged and has not answered yet. Such a player
// cannot send a challenge or create a battle until the pending one is settled.
bool arena_involved(CHAR_DATA* ch)
{
    return challenge_find(ch, false) != nullptr;
}

bool arena_fighting(CHAR_DATA* ch)
{
    for (Challenge* challenge : get_challenge_list())
        if (challenge->started && challenge->involves(ch))
            return true;
    return false;
}

// A battle member counts from joining, before the battle starts, and stops counting after falling,
// when the member's ch is cleared.
bool arena_is_battle_member(CHAR_DATA* ch)
{
    for (Challenge* challenge : get_challenge_list())
        if (challenge->is_member(ch))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// The copies of the arena

bool is_arena_clone(const AREA_DATA* area)
{
    // Needs both the link to the template and the instance flag; the template itself does not
    // qualify.
    return area && arena_template_area && area->source == arena_template_area && (area->flags & AREA_INSTANCE);
}

// Returns null when the template or its entry room is missing or a room cannot be copied. Callers
// then tell the player, and the contest stays pending.
AREA_DATA* create_area_clone(CHAR_DATA* creator)
{
    if (!get_room_index(ARENA_ENTRY_VNUM) || !arena_template_area) {
        log_bug("Cannot create arena for duels, room 600000 not found!");
        return nullptr;
    }
    AREA_DATA* base = arena_template_area;
    int lowest = ARENA_CLONE_VNUM;
    // The new range begins after the highest number used by an existing copy, so running contests
    // do not share rooms. If the template began at 100 and the first free number were 500, offset
    // would be 400 and room 105 would become 505.
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (is_arena_clone(area))
            lowest = std::max(lowest, area->max_vnum + 1);
    const int offset = lowest - base->min_vnum;

    AREA_DATA* area =
        create_clone_area(base, creator, lowest, lowest + (base->max_vnum - base->min_vnum) - 1, offset);
    // The arena keeps its template's levels, whoever made the copy.
    area->min_level = base->min_level;
    area->max_level = base->max_level;

    std::vector<ROOM_INDEX_DATA*> copies;
    for (int vnum = area->min_vnum; vnum <= area->max_vnum; ++vnum) {
        ROOM_INDEX_DATA* original = get_room_index(vnum - offset);
        // The numbering may have gaps; a number with no template room gets no copy.
        if (!original)
            continue;
        ROOM_INDEX_DATA* copy = create_room_clone(area, original, vnum, false);
        if (!copy) {
            log_bug("create_area_clone: cannot create new room");
            delete area;
            return nullptr;
        }
        copies.push_back(copy);
    }
    // Exits are linked only after all rooms exist, because a room may lead to one with a higher
    // number that was not yet made in the first loop. Shifting the number by offset turns an exit
    // to the template room into one to its copy.
    for (ROOM_INDEX_DATA* room : copies)
        for (int direction = 0; direction < MAX_DIRECTIONS; ++direction)
            if (EXIT_DATA* exit = room->exit[direction]) {
                exit->vnum += offset;
                exit->link_to_room(get_room_index(exit->vnum));
            }
    for (ROOM_INDEX_DATA* room : copies)
        reset_room(room);
    return area;
}

static ROOM_INDEX_DATA* arena_room(AREA_DATA* clone)
{
    // The room flags are 64 bits wide, while pick_random_room takes the excluded ones as two
    // 32-bit halves, low half first.
    const uint64_t mask = uint64_t(ARENA_ROOM_EXCLUDED);
    return pick_random_room(nullptr, clone, 0, 0, uint32_t(mask & 0xFFFFFFFF), uint32_t(mask >> 32));
}

void arena_leave(CHAR_DATA* ch)
{
    ch->clear_adrenaline();
    // Comes before the pet is handled, because the pet is then moved to the room its owner has
    // returned to.
    ch->return_from_game_room();
    cease_fighting(ch);
    unlink_rider(ch, true);
    CHAR_DATA* pet = ch->pet;
    // Only a pet that is still in an arena copy is fetched; one that is elsewhere stays there. If
    // it cannot follow its owner, it goes to the fallback room and so does not remain in the copy.
    if (pet && pet->valid && pet->in_room && is_arena_clone(pet->in_room->area)) {
        cease_fighting(pet);
        if (!move_char(pet, ch->in_room, MOVE_FOLLOW_OWNER, nullptr))
            char_to_room(pet, get_room_index(ARENA_FALLBACK_ROOM));
    }
}

// Builds a replacement for a servant killed in the arena. It has no master and waits in a separate
// room at full points until restore brings it to its master, links it and sets its points from the
// percentages saved for the original.
CHAR_DATA* arena_clone_pet(CHAR_DATA* pet)
{
    CHAR_DATA* copy = create_mobile(pet->prototype);
    if (!copy)
        return nullptr;
    duplicate_mobile(pet, copy);
    OBJ_DATA* cursor;
    IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, pet->carrying);
    while (cursor) {
        OBJ_DATA* obj = cursor;
        // Advances before the object leaves the list. The objects are moved, not duplicated; those
        // flagged for creatures only stay with the dead one.
        cursor = obj->next_content;
        if (obj->extra_flags & ITEM_NPC_ONLY)
            continue;
        obj->remove_from_carrier();
        obj->into_inventory(copy);
    }
    if (pet->undead) {
        // The copy needs its own entry on the undead list, since an entry points to a single
        // servant. Rank, name and modes carry over.
        UNDEAD_DATA* record = NEW_RECORD UNDEAD_DATA;
        record->rank = pet->undead->rank;
        record->name = pet->undead->name;
        record->modes = pet->undead->modes;
        record->servant = copy;
        record->next = undead_list;
        undead_list = record;
        copy->undead = record;
    }
    copy->master = nullptr;
    // Whatever the duplicate brought along is dropped, and the lasting spells are applied afresh
    // from the prototype and, for undead, from their rank. recalc must follow before the points
    // are filled to the new maximums.
    copy->affected.release();
    copy->affected_by = 0;
    copy->apply_spell_list(&pet->prototype->spells, true);
    // The rank is used as an index, so it is checked against the table's bounds first.
    if (copy->undead && copy->undead->rank >= 0 && copy->undead->rank < UNDEAD_RANKS)
        copy->apply_spell_list(&undead_kinds[copy->undead->rank].skills, true);
    copy->recalc();
    copy->hit = copy->max_hit;
    copy->mana = copy->max_mana;
    copy->move = copy->max_move;
    copy->position = POS_STANDING;
    char_to_room(copy, get_room_index(ARENA_PET_ROOM));
    if (copy->events)
        copy->events->RunChar("INIT", copy);
    return copy;
}

void arena_pet_died(CHAR_DATA* killer, CHAR_DATA* servant)
{
    for (Challenge* challenge : get_challenge_list()) {
        for (auto it = challenge->servants.begin(); it != challenge->servants.end(); ++it) {
            if (it->ch != servant)
                continue;
            // No replacement is made if the killer is the servant's own master or serves the same
            // master: the state is dropped and the loss is final. Otherwise the state keeps its
            // saved affects, percentages and master, and merely points to the replacement.
            if (killer && (it->master == killer || (killer->master && it->master == killer->master))) {
                challenge->servants.erase(it);
            } else {
                it->ch = arena_clone_pet(servant);
                it->relink = it->ch != nullptr;
                if (!it->ch)
                    challenge->servants.erase(it);
            }
            // Needed after an erase, which invalidates the iterator; the search goes on with the
            // next contest.
            break;
        }
    }
}

// Drops the servant's saved state from the contests, so that ending one no longer restores or
// moves it.
void arena_forget_pet(CHAR_DATA* servant)
{
    for (Challenge* challenge : get_challenge_list())
        remove_servant_state(challenge->servants, servant);
}

// ---------------------------------------------------------------------------
// Duels

void Duel::start(AREA_DATA* area)
{
    started = true;
    clone = area;
    // The two rooms are drawn independently, so nothing here prevents both fighters from landing
    // in the same one.
    ROOM_INDEX_DATA* first = arena_room(area);
    ROOM_INDEX_DATA* second = arena_room(area);
    put_in_arena(initiator_, first);
    put_in_arena(opponent, second);
    // Saving follows the move, so the percentages and affects are those the fighters have on
    // entering the arena, after put_in_arena has woken them.
    participants.emplace_back();
    participants.back().save(initiator_);
    participants.emplace_back();
    participants.back().save(opponent);
    save_servants({initiator_, opponent});
}

void Duel::participant_died(CHAR_DATA*, CHAR_DATA* victim, bool)
{
    // The killer is ignored: whichever fighter falls or leaves, the other wins, even if a third
    // party struck the blow.
    if (!started || (victim != initiator_ && victim != opponent))
        return;
    CHAR_DATA* winner = victim == initiator_ ? opponent : initiator_;
    act(victim, nullptr, nullptr, TO_CHAR, POS_DEAD, "{wТы {Rпроиграл$a{w.{x");
    // Sent before arena_leave, while the victim still stands in the arena, so that the people
    // there see it.
    act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n исчезает в клубах дыма.{x");
    act(winner, nullptr, nullptr, TO_CHAR, POS_DEAD, "{wПоединок завершён, ты {Yвыиграл$a{w!{x");
    char text[GRAM_TEXT_SIZE];
    snprintf(text, sizeof text, "Дуэль между %s и %s завершена. Победил%s %s.", name_in(winner, '5').c_str(),
             name_in(victim, '5').c_str(), arena_sex_ending(winner), name_in(winner, '1').c_str());
    arena_announce(text);
    // Remembered now because arena_leave changes the room, and unfollow_in_area needs the copy
    // afterwards.
    AREA_DATA* area = initiator_->in_room ? initiator_->in_room->area : nullptr;
    arena_leave(initiator_);
    arena_leave(opponent);
    restore_all();
    unfollow_in_area(area);
    // The duel counter goes up for both, the win counter only for the winner. For example, a
    // player with 4 wins in 9 duels has 5 in 10 after a win and 4 in 10 after a loss.
    for (CHAR_DATA* fighter : {winner, victim})
        if (fighter->pcdata)
            ++fighter->pcdata->stats[STAT_ALL_DUELS];
    if (winner->pcdata)
        ++winner->pcdata->stats[STAT_WIN_DUELS];
    Rating::duel_result(winner, victim);
    Murder::instance().add(winner, victim, 1);
    challenge_remove(this);
}

void Duel::cancel(CHAR_DATA* ch)
{
    // The initiator withdraws the challenge and the opponent declines it; for anyone else nothing
    // happens and the duel stays listed.
    if (ch == initiator_) {
        write_to_char("Ты отменяешь дуэль.\r\n", ch);
        act(ch, nullptr, opponent, TO_VICT, POS_DEAD, "$n отменяет дуэль.");
    } else if (ch == opponent) {
        // The initiator is passed as the actor and the opponent as the one told, so that $c names
        // the challenger in a message the opponent reads.
        act(initiator_, nullptr, opponent, TO_VICT, POS_DEAD, "Ты отклоняешь вызов $c2!");
        act(opponent, nullptr, initiator_, TO_VICT, POS_DEAD, "$n отклонил$a твой вызов!");
    } else {
        return;
    }
    challenge_remove(this);
}

void Duel::list_lines(CHAR_DATA* viewer, TextTemplate& form)
{
    print_member(form, viewer, initiator_);
    form.print_line(2);
    print_member(form, viewer, opponent);
    form.print_line(2);
}

void Duel::status(CHAR_DATA* viewer)
{
    // Expects the viewer to be one of the two fighters, which challenge_info ensures through
    // involves; anyone else would be treated as the opponent.
    CHAR_DATA* other = viewer == initiator_ ? opponent : initiator_;
    if (started)
        act(viewer, nullptr, other, TO_CHAR, POS_DEAD, "Ты сейчас в дуэли с $C5.");
    else if (viewer == initiator_)
        act(viewer, nullptr, other, TO_CHAR, POS_DEAD, "Ты бросил$a вызов $C3.");
    else
        act(other, nullptr, viewer, TO_VICT, POS_DEAD, "$c1 бросил$a тебе вызов.");
}

bool Duel::involves(CHAR_DATA* ch)
{
    return ch && (ch == initiator_ || ch == opponent);
}

bool Duel::matches(CHAR_DATA* initiator, CHAR_DATA* other)
{
    // A null on either side stands for any player.
    return (!initiator || initiator == initiator_) && (!other || other == opponent);
}

// ---------------------------------------------------------------------------
// Battles

Battle::Battle(CHAR_DATA* organizer) : Challenge(organizer)
{
    char name[GRAM_TEXT_SIZE];
    // The organizer is always the first member, in team 1. cancel relies on this when it reads
    // members[0]. The name is stored beside the pointer because lists and results need it after
    // the pointer is cleared at the member's defeat.
    members.push_back({organizer, organizer->bilingual_name(name, '1', false), 1});
}

void Battle::tell_all(const char* text)
{
    for (const BattleMember& member : members)
        if (member.ch)
            write_to_char(text, member.ch);
}

bool Battle::involves(CHAR_DATA* ch)
{
    return is_member(ch);
}

// Keeps battles out of challenge_find_pair, so accept and decline never act on one.
bool Battle::matches(CHAR_DATA*, CHAR_DATA*)
{
    return false;
}

bool Battle::is_member(CHAR_DATA* ch)
{
    // Fallen members have a null ch, so without this test a null argument would match one of them.
    if (!ch)
        return false;
    for (const BattleMember& member : members)
        if (member.ch == ch)
            return true;
    return false;
}

void Battle::status(CHAR_DATA* viewer)
{
    if (viewer == initiator_)
        print_to_char(viewer, "Ты организовал%s битву.\r\n", arena_sex_ending(viewer));
    else
        act(viewer, nullptr, initiator_, TO_CHAR, POS_DEAD, "Ты участвуешь в битве, организованной $Ct.");
}

void Battle::list_lines(CHAR_DATA* viewer, TextTemplate& form)
{
    // One pass per team groups the rows by team, whatever the order of joining. A fallen member is
    // shown by the stored name only.
    for (int team = 1; team <= 2; ++team)
        for (const BattleMember& member : members) {
            if (member.team != team)
                continue;
            form.set('N', team);
            if (member.ch) {
                print_member(form, viewer, member.ch);
                form.print_line(3);
            } else {
                form.set('a', member.name, TEMPLATE_LEFT);
                form.print_line(4);
            }
        }
}

void Battle::cancel(CHAR_DATA* ch)
{
    char text[GRAM_TEXT_SIZE];
    if (ch == initiator_) {
        write_to_char("Ты отменяешь битву.\r\n", ch);
        snprintf(text, sizeof text, "{G[ДУЭЛИ]{Y: {w%s отменяет битву.\r\n", members[0].name.c_str());
        tell_all(text);
        // This deletes the battle, so the method must return at once.
        challenge_remove(this);
        return;
    }
    for (auto it = members.begin(); it != members.end(); ++it)
        if (it->ch == ch) {
            write_to_char("Ты покидаешь битву.\r\n", ch);
            // The text is made before the erase destroys the stored name. The message then goes to
            // the remaining members only.
            snprintf(text, sizeof text, "{G[ДУЭЛИ]{Y: {w%s покидает битву.\r\n", it->name.c_str());
            members.erase(it);
            tell_all(text);
            return;
        }
}

void Battle::start(AREA_DATA* area)
{
    started = true;
    clone = area;
    // Each team shares one room: index 0 for team 1, index 1 for team 2. begin has already checked
    // that there are four members.
    ROOM_INDEX_DATA* rooms[2] = {arena_room(area), arena_room(area)};
    std::vector<CHAR_DATA*> fighters;
    for (const BattleMember& member : members) {
        put_in_arena(member.ch, rooms[member.team == 1 ? 0 : 1]);
        fighters.push_back(member.ch);
    }
    // Everyone is moved in before the first state is saved.
    for (CHAR_DATA* fighter : fighters) {
        participants.emplace_back();
        participants.back().save(fighter);
    }
    save_servants(fighters);
}

void Battle::participant_died(CHAR_DATA*, CHAR_DATA* victim, bool quiet)
{
    if (!started)
        return;
    auto dead =
        std::find_if(members.begin(), members.end(), [victim](const BattleMember& m) { return m.ch == victim; });
    if (dead == members.end())
        return;
    // Counted while the victim is still among the living, so the victim's own team shows at least
    // 1. Slot 0 is unused, as teams are numbered 1 and 2.
    int alive[3] = {};
    for (const BattleMember& member : members)
        if (member.ch)
            ++alive[member.team];
    const int team = dead->team;
    act(victim, nullptr, nullptr, TO_CHAR, POS_DEAD, "{wТы {Rпроиграл$a{w.");
    act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n исчезает в клубах дыма.{x");
    AREA_DATA* area = victim->in_room ? victim->in_room->area : nullptr;
    arena_leave(victim);
    // The fallen fighter goes home and is restored at once, while the battle may go on. Removing
    // the state keeps restore_all from applying it again, with an empty affect list, at the end.
    for (auto it = participants.begin(); it != participants.end(); ++it)
        if (it->ch == victim) {
            it->restore();
            participants.erase(it);
            break;
        }
    // The index advances only when nothing is erased, because an erase moves the next state into
    // the current place.
    for (size_t i = 0; i < servants.size();)
        if (servants[i].master == victim) {
            servants[i].restore();
            servants.erase(servants.begin() + long(i));
        } else {
            ++i;
        }
    // Keeps the slot and name for the list and the final announcement, while the player no longer
    // counts as a member and gets no further battle messages.
    dead->ch = nullptr;
    char text[GRAM_TEXT_SIZE];
    if (!quiet) {
        snprintf(text, sizeof text, "{G[ДУЭЛИ]{Y: {w%s убит%s.\r\n", dead->name.c_str(), arena_sex_ending(victim));
        tell_all(text);
    }
    // The count includes the victim: 2 means a teammate is still fighting and the battle
    // continues, 1 means the team has just lost its last member.
    if (alive[team] > 1)
        return;
    // Winners are taken by team, so a fallen member of the winning side is named too. The pointers
    // refer to entries of members, which does not change before the text is built.
    std::vector<const BattleMember*> winners;
    for (const BattleMember& member : members)
        if (member.team != team)
            winners.push_back(&member);
    snprintf(text, sizeof text, "Битву выиграли %s и %s.", winners.size() > 0 ? winners[0]->name.c_str() : "",
             winners.size() > 1 ? winners[1]->name.c_str() : "");
    arena_announce(text);
    for (BattleMember& member : members)
        if (member.ch)
            arena_leave(member.ch);
    restore_all();
    unfollow_in_area(area);
    challenge_remove(this);
}

void Battle::join(CHAR_DATA* ch, int team)
{
    if (team != 1 && team != 2) {
        write_to_char("К какой команде ты хочешь присоединиться?\r\n", ch);
        return;
    }
    if (started) {
        write_to_char("Битва в самом разгаре.\r\n", ch);
        return;
    }
    // Each team holds two. With team numbers limited to 1 and 2, the four members that begin
    // requires can only be two against two.
    int count = 0;
    for (const BattleMember& member : members)
        if (member.team == team)
            ++count;
    if (count >= 2) {
        write_to_char("Команда уже набрана.\r\n", ch);
        return;
    }
    if (is_member(ch)) {
        write_to_char("Но ты уже участвуешь!\r\n", ch);
        return;
    }
    if (refuse_in_arena(ch))
        return;
    if (!in_level_range(ch, initiator_, true)) {
        write_to_char("Дуэль с игроками вне твоего PK range запрещена.\r\n", ch);
        return;
    }
    if (refuse_fighting(ch) || refuse_adrenaline(ch) || refuse_gatekeeper(ch, nullptr) || refuse_quest(ch, nullptr))
        return;
    char name[GRAM_TEXT_SIZE];
    BattleMember member{ch, ch->bilingual_name(name, '1', false), team};
    write_to_char(team == 1 ? "Ты присоединяешься к первой команде.\r\n" : "Ты присоединяешься ко второй команде.\r\n",
                  ch);
    char text[GRAM_TEXT_SIZE];
    snprintf(text, sizeof text,
             team == 1 ? "{G[ДУЭЛИ]{Y: {w%s присоединяется к первой команде.\r\n"
                       : "{G[ДУЭЛИ]{Y: {w%s присоединяется ко второй команде.\r\n",
             member.name.c_str());
    // Sent before the newcomer is added, so the newcomer sees only the personal message above.
    tell_all(text);
    members.push_back(member);
}

void Battle::begin(CHAR_DATA* organizer)
{
    if (started) {
        write_to_char("Но битва уже начата!\r\n", organizer);
        return;
    }
    if (members.size() != 4) {
        write_to_char("Недостаточно участников.\r\n", organizer);
        return;
    }
    for (const BattleMember& member : members) {
        CHAR_DATA* m = member.ch;
        // The tests run in order and the first that applies sets the message. The first member
        // refused stops the start, and the battle stays open for another try.
        const char* refusal = nullptr;
        if (!in_level_range(organizer, m, true))
            refusal = "Битва с $Ct запрещена - вне твоего PK уровня.";
        else if (m->in_arena())
            refusal = "Подожди пока $N завершит текущий поединок.";
        else if (is_afk(m))
            refusal = "$n сейчас в AFK режиме, попробуй немного позже.";
        else if (!m->desc)
            refusal = "У $n потеряна связь, попробуй немного позже.";
        else if (!m->in_reality())
            refusal = "$N сейчас вне реальности, дождись его воплощения.";
        else if (busy_elsewhere(m))
            refusal = "$N сейчас немного занят, попробуй позднее.";
        else if (in_gatekeepers_area(m))
            refusal = "$N сейчас находится под пристальным взглядом Привратника.";
        else if (on_quest(m))
            refusal = "$N сейчас выполняет задание.";
        if (refusal) {
            // $n names the member too: the member is the actor, the organizer the one told.
            // The organizer is the first member: he may be refused about himself.
            if (strstr(refusal, "$n"))
                act(m, nullptr, organizer, TO_VICT | TO_SELF, POS_DEAD, "%s", refusal);
            else
                act(organizer, nullptr, m, TO_CHAR | TO_SELF, POS_DEAD, "%s", refusal);
            return;
        }
    }
    // The copy is made only after all members have passed, so a refusal leaves no area behind.
    AREA_DATA* area = create_area_clone(organizer);
    if (!area) {
        write_to_char("Возникли небольшие проблемы, в данный момент битва невозможна.\r\n", organizer);
        return;
    }
    write_to_char("Ты начинаешь битву.\r\n", organizer);
    char text[GRAM_TEXT_SIZE];
    snprintf(text, sizeof text, "Начинается битва, организованная %s.", name_in(organizer, '5').c_str());
    arena_announce(text);
    start(area);
    // The fighters look around only after start has placed all of them, so each view can include
    // the others.
    std::vector<CHAR_DATA*> fighters;
    for (const BattleMember& member : members)
        fighters.push_back(member.ch);
    for (CHAR_DATA* fighter : fighters)
        look_around(fighter);
}

// ---------------------------------------------------------------------------
// The challenge command

namespace {

bool challenge_info(CHAR_DATA* ch, char*)
{
    bool any = false;
    for (Challenge* challenge : get_challenge_list())
        if (challenge->involves(ch)) {
            challenge->status(ch);
            any = true;
        }
    if (!any)
        write_to_char("Никаких сражений сейчас нет.\r\n", ch);
    return false;
}

bool challenge_send(CHAR_DATA* ch, char* argument)
{
    char word[ARENA_WORD_SIZE];
    split_first_word(argument, word);
    if (!*word) {
        write_to_char("Нужно указать имя того, кому ты хочешь бросить вызов.\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_player(ch, word);
    if (!victim)
        return false;
    if (victim == ch) {
        write_to_char("Ну и как ты это себе представляешь?\r\n", ch);
        return false;
    }
    // These refusals depend on the victim's settings. Whether others have already challenged the
    // victim is not tested, so one player can have several challenges waiting.
    if (victim->comm & COMM_QUIET) {
        act(ch, nullptr, victim, TO_CHAR, POS_DEAD, "$N сейчас слишком занят$A и ничего не слышит (quiet).");
        return false;
    }
    if (victim->comm & COMM_DEAF) {
        act(ch, nullptr, victim, TO_CHAR, POS_DEAD, "$N сейчас не хочет ни с кем разговаривать (deaf).");
        return false;
    }
    if (!in_level_range(ch, victim, true)) {
        write_to_char("Вызов игроков вне твоего PK range невозможен.\r\n", ch);
        return false;
    }
    if (refuse_prison(ch, nullptr) || refuse_prison(ch, victim) || refuse_quest(ch, nullptr) ||
        refuse_quest(ch, victim))
        return false;
    if (arena_involved(ch)) {
        write_to_char("Ты уже участвуешь в одной из дуэлей.\r\n", ch);
        return false;
    }
    get_challenge_list().push_back(NEW_RECORD Duel(ch, victim));
    act(victim, nullptr, ch, TO_VICT, POS_DEAD, "Ты вызываешь $c4 на поединок!");
    act(ch, nullptr, victim, TO_VICT, POS_DEAD, "$n вызывает тебя на поединок!");
    return false;
}

bool challenge_accept(CHAR_DATA* ch, char* argument)
{
    char word[ARENA_WORD_SIZE];
    split_first_word(argument, word);
    if (!*word) {
        write_to_char("Чей вызов принять?\r\n", ch);
        return false;
    }
    CHAR_DATA* challenger = find_player(ch, word);
    if (!challenger)
        return false;
    // Finds the duel only if ch is the one challenged; the challenger cannot accept on the
    // opponent's behalf.
    Challenge* duel = challenge_find_pair(challenger, ch);
    if (!duel) {
        // A player may type their own name, and then challenger and ch are the same; TO_SELF is
        // given for that case.
        act(challenger, nullptr, ch, TO_VICT | TO_SELF, POS_DEAD, "Но $n не вызывал$a тебя на поединок!");
        return false;
    }
    if (refuse_in_arena(ch))
        return false;
    if (!in_level_range(ch, challenger, true)) {
        write_to_char("Дуэль с игроками вне твоего PK range запрещена.\r\n", ch);
        return false;
    }
    // The challenger's condition is tested again here, as it may have changed since the challenge
    // was sent.
    if (challenger->in_arena()) {
        write_to_char("Подожди пока твой противник завершит текущий поединок.\r\n", ch);
        return false;
    }
    if (is_afk(challenger)) {
        act(challenger, nullptr, ch, TO_VICT, POS_DEAD, "$n сейчас в AFK режиме, попробуй немного позже.");
        return false;
    }
    if (!challenger->desc) {
        act(challenger, nullptr, ch, TO_VICT, POS_DEAD, "У $n потеряна связь, попробуй немного позже.");
        return false;
    }
    if (!challenger->in_reality()) {
        write_to_char("Твой противник сейчас вне реальности, дождись его воплощения.\r\n", ch);
        return false;
    }
    if (refuse_fighting(ch) || refuse_adrenaline(ch))
        return false;
    if (busy_elsewhere(challenger)) {
        write_to_char("Твой противник сейчас немного занят, попробуй позднее.\r\n", ch);
        return false;
    }
    if (refuse_gatekeeper(ch, challenger) || refuse_quest(ch, nullptr) || refuse_quest(ch, challenger))
        return false;
    AREA_DATA* area = create_area_clone(ch);
    if (!area) {
        write_to_char("Возникли небольшие проблемы, в данный момент дуэль невозможна.\r\n", ch);
        return false;
    }
    act(challenger, nullptr, ch, TO_VICT, POS_DEAD, "Ты принимаешь вызов $c2.");
    act(ch, nullptr, challenger, TO_VICT, POS_DEAD, "$c1 принимает твой вызов.");
    char text[GRAM_TEXT_SIZE];
    snprintf(text, sizeof text, "Начинается дуэль между %s и %s.", name_in(ch, '5').c_str(),
             name_in(challenger, '5').c_str());
    arena_announce(text);
    // Called only when the copy exists. On a failure above, the duel stays pending and can be
    // accepted later.
    duel->start(area);
    look_around(ch);
    look_around(challenger);
    return false;
}

bool challenge_decline(CHAR_DATA* ch, char* argument)
{
    char word[ARENA_WORD_SIZE];
    split_first_word(argument, word);
    if (!*word) {
        write_to_char("Чей вызов ты хочешь отклонить?\r\n", ch);
        return false;
    }
    CHAR_DATA* challenger = find_player(ch, word);
    if (!challenger)
        return false;
    if (challenger == ch) {
        write_to_char("Это как?\r\n", ch);
        return false;
    }
    Challenge* duel = challenge_find_pair(challenger, ch);
    if (!duel) {
        act(challenger, nullptr, ch, TO_VICT | TO_SELF, POS_DEAD, "Но $n не вызывал$a тебя на поединок!");
        return false;
    }
    // A running duel cannot be ended by declining, because cancel neither brings the fighters home
    // nor restores them.
    if (duel->started) {
        write_to_char("Уже поздно это делать, сражайся!\r\n", ch);
        return false;
    }
    duel->cancel(ch);
    return false;
}

bool challenge_create(CHAR_DATA* ch, char*)
{
    if (refuse_prison(ch, nullptr) || refuse_quest(ch, nullptr))
        return false;
    if (arena_involved(ch)) {
        write_to_char("Ты уже участвуешь в одной из дуэлей.\r\n", ch);
        return false;
    }
    // The constructor puts the organizer in team 1, so three more players are needed before the
    // battle can start.
    get_challenge_list().push_back(NEW_RECORD Battle(ch));
    write_to_char("Ты объявляешь о начале битвы.\r\n", ch);
    char text[GRAM_TEXT_SIZE];
    snprintf(text, sizeof text, "%s объявляет о начале битвы.\r\n", name_in(ch, '1').c_str());
    arena_announce(text);
    return false;
}

Battle* battle_of(CHAR_DATA* organizer)
{
    for (Challenge* challenge : get_challenge_list())
        if (challenge->initiator() == organizer)
            if (Battle* battle = dynamic_cast<Battle*>(challenge))
                return battle;
    return nullptr;
}

bool challenge_join(CHAR_DATA* ch, char* argument)
{
    char word[ARENA_WORD_SIZE];
    char* rest = split_first_word(argument, word);
    if (!*word) {
        write_to_char("К чьей битве присоединиться?\r\n", ch);
        return false;
    }
    CHAR_DATA* organizer = find_player(ch, word);
    if (!organizer)
        return false;
    Battle* battle = battle_of(organizer);
    if (!battle) {
        act(organizer, nullptr, ch, TO_VICT | TO_SELF, POS_DEAD, "Но $n не объявлял$a битву!");
        return false;
    }
    if (refuse_in_arena(ch))
        return false;
    if (!in_level_range(ch, organizer, true)) {
        write_to_char("Дуэль с игроками вне твоего PK range запрещена.\r\n", ch);
        return false;
    }
    if (refuse_fighting(ch) || refuse_adrenaline(ch) || refuse_gatekeeper(ch, nullptr) || refuse_quest(ch, nullptr))
        return false;
    char team[ARENA_WORD_SIZE];
    split_first_word(rest ? rest : const_cast<char*>(""), team);
    // Only the exact words "1" and "2" pass, so the digit arithmetic below gives 1 or 2: '2' - '0'
    // is 2.
    if (strcmp(team, "1") && strcmp(team, "2")) {
        write_to_char("К какой команде ты хочешь присоединиться?", ch);
        return false;
    }
    battle->join(ch, team[0] - '0');
    return false;
}

bool challenge_cancel(CHAR_DATA* ch, char*)
{
    // Takes the first contest in the list that involves the player, whether sent, received or
    // joined. For a received challenge this has the same effect as declining it.
    Challenge* challenge = challenge_find(ch, false);
    if (!challenge) {
        write_to_char("Но тебя никто не вызывал на поединок!\r\n", ch);
        return false;
    }
    if (challenge->started) {
        write_to_char("Слишком поздно, - вызов принят, сражайся!\r\n", ch);
        return false;
    }
    challenge->cancel(ch);
    return false;
}

bool challenge_list(CHAR_DATA* ch, char*)
{
    TextTemplate& form = challenge_list_form();
    form.set_target(ch);
    form.print_line(0);
    int shown = 0;
    for (Challenge* challenge : get_challenge_list()) {
        // Duels not yet accepted are hidden and not counted, while battles are shown even when
        // still gathering members.
        if (!challenge->started && dynamic_cast<Duel*>(challenge))
            continue;
        form.print_line(1);
        challenge->list_lines(ch, form);
        form.print_line(1);
        ++shown;
    }
    form.print_line(-1);
    // The count is as long as it is: "Всего 0." has no padding.
    form.set_text('e', String::format("%d", shown), true);
    form.print_line(5);
    // The form is shared and static, so it must not keep a pointer to this viewer after the
    // command ends.
    form.set_target(nullptr);
    return false;
}

bool challenge_start(CHAR_DATA* ch, char*)
{
    Battle* battle = battle_of(ch);
    if (!battle) {
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Но ты не объявлял$a битву!");
        return false;
    }
    battle->begin(ch);
    return false;
}

// position is the lowest position in which the handler may run. Rows marked immortal are neither
// matched nor listed below the trust level do_challenge checks.
struct ChallengeRow {
    const char* english;
    const char* russian;
    bool immortal;
    int position;
    bool (*handler)(CHAR_DATA*, char*);
};

const ChallengeRow challenge_rows[] = {
    {"info", "информация", false, 0, challenge_info},
    {"send", "послать", false, 8, challenge_send},
    {"accept", "принять", false, 8, challenge_accept},
    {"decline", "отклонить", false, 0, challenge_decline},
    {"create", "создать", false, 8, challenge_create},
    {"join", "принять", false, 8, challenge_join},
    {"cancel", "отозвать", false, 0, challenge_cancel},
    {"list", "список", false, 0, challenge_list},
    {"start", "начать", false, 8, challenge_start},
};

} // namespace

bool do_challenge(CHAR_DATA* ch, char* argument)
{
    if (ch->is_npc())
        return false;
    // While a master is giving orders, a follower cannot be made to use this command; the master
    // is told instead. The charm test below covers commands the follower types.
    if ((mud_state & MUD_ORDERED) && ordering_master && ordering_master != ch) {
        act(ch, nullptr, ordering_master, TO_VICT, POS_DEAD, "$n {wне хочет расставаться с тобой даже ради дуэли!");
        return false;
    }
    if (ch->affected_by & AFF_CHARM) {
        if (ch->master)
            act(ch, nullptr, ch->master, TO_CHAR, POS_DEAD,
                "Ты не хочешь расставаться с хозя$Gином|ином|йкой|| даже ради дуэли!");
        else
            log_bug("AFF_CHARM with no master.");
        return false;
    }
    char word[ARENA_WORD_SIZE];
    char* rest = split_first_word(argument, word);
    if (*word)
        for (const ChallengeRow& row : challenge_rows) {
            if (row.immortal && trust_level(ch) < LEVEL_IMMORTAL_ROWS)
                continue;
            // Both names go into one list separated by a bar, such as "info|информация". Rows are
            // tried in table order and the first match is taken.
            const std::string names = std::string(row.english) + "|" + row.russian;
            if (!keyword_matches(ch, word, names.c_str()))
                continue;
            // Tested after the match, so a player in too low a position gets the reason and not
            // the list of commands.
            if (ch->position < row.position) {
                explain_position(ch);
                return false;
            }
            return row.handler(ch, rest ? rest : const_cast<char*>(""));
        }
    // Reached both for an unknown word and for no word at all.
    std::string text = "Hет такой команды.\r\nДопустимые команды: ";
    const bool immortal = trust_level(ch) >= LEVEL_IMMORTAL_ROWS;
    for (const ChallengeRow& row : challenge_rows) {
        if (row.immortal && !immortal)
            continue;
        char part[128];
        snprintf(part, sizeof part, "%s%s{x ", row.immortal ? "{C" : "{W", row.english);
        text += part;
    }
    text += "\r\n";
    write_to_char(text.c_str(), ch);
    return false;
}
