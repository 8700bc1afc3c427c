// The position commands, and hiding, sneaking and showing oneself again.
#include "position.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "act.h"
#include "affects.h"
#include "arguments.h"
#include "comm.h"
#include "find.h"
#include "handlers.h"
#include "labirint_trial.h"
#include "learning.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "socials.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"

namespace {

// These bodies neither sleep nor faint, so they have nothing to wake from.
constexpr int64_t SLEEPLESS_FORMS = FORM_UNDEAD | FORM_CONSTRUCT | FORM_MIST;

// Furniture one stands at (value 2 of a piece of furniture).
constexpr int FURN_STAND_AT = 0x1;

} // namespace

// Must run while ch->position still holds the old position, because the waking prefix is chosen
// from it. Callers therefore announce first and assign afterwards.
void position_message(CHAR_DATA* ch, OBJ_DATA* furniture, int at_bit, const char* verb_self, const char* verb_room)
{
    const char* prefix = "";
    if (!(ch->form_flags & SLEEPLESS_FORMS)) {
        if (ch->position == POS_SLEEPING)
            prefix = "просыпае$yшься|тся| и ";
        else if (ch->position == POS_STUNNED)
            prefix = "приходи$yшь|т| в себя и ";
    }
    // The character still lies at its old position when it reads this.
    if (furniture) {
        // Value 2 holds the flags of all positions, so at_bit picks the group. For resting at_bit
        // is 0x40: that bit gives "за", 0x80 gives "на", and with neither the text falls back to
        // "в". When both are set, "за" wins.
        const int flags = furniture->value[2];
        const char* preposition = (flags & at_bit) ? "за" : (flags & (at_bit << 1)) ? "на" : "в";
        act(ch, furniture, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "Ты %s%s %s $o4.", prefix, verb_self, preposition);
        act(ch, furniture, nullptr, TO_ROOM, POS_RESTING, "$n %s%s %s $o4.", prefix, verb_room, preposition);
    } else {
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "Ты %s%s.", prefix, verb_self);
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n %s%s.", prefix, verb_room);
    }
}

namespace {

// Furniture flags of value 2, one group of three bits (at, on, in) a
// position.
constexpr int FURN_STAND = 0x7;
// The masks join the bits of a position, so 0x1c0 is 0x40, 0x80 and 0x100. suits() takes the mask,
// while position_message() takes the single at bit and shifts it left for the on bit.
constexpr int FURN_REST_AT = 0x40;
constexpr int FURN_REST = 0x1c0;
constexpr int FURN_SIT_AT = 0x8;
constexpr int FURN_SIT = 0x38;
constexpr int FURN_SLEEP_AT = 0x200;
constexpr int FURN_SLEEP = 0xc00;

constexpr size_t WORD_SIZE = 256;

// The dream rooms of the superclasses, two rooms to a superclass bit.
struct DreamRoom {
    int vnum;
    int64_t superclass;
};
// Each vnum stands here once, and do_sleep stops at the first match.
constexpr DreamRoom dream_rooms[] = {
    {1484, 0x20},   {7780, 0x20},  {2071, 0x40},  {8760, 0x40},  {4178, 0x100}, {6176, 0x100},
    {5349, 0x10},   {60089, 0x10}, {7917, 0x8},   {8000, 0x8},   {8872, 0x80},  {24373, 0x80},
    {16498, 0x4},   {22055, 0x4},  {60090, 0x200}, {71112, 0x200},
};

// The word naming the furniture: a leading "на" counts only alone.
void furniture_word(char* argument, char (&word)[WORD_SIZE])
{
    char* rest = split_first_word(argument, word);
    // With "на диван" the second split overwrites "на" by "диван"; with "на" and nothing after it
    // the word stays as typed.
    if (rest && *rest && strcmp(word, "на") == 0)
        split_first_word(rest, word);
}

// Whether the character may take the piece: room on it and no script
// event against it. False when refused.
bool may_use_furniture(CHAR_DATA* ch, OBJ_DATA* obj, const char* position_word)
{
    // Value 0 is the number of places. The piece the character already occupies skips the count,
    // so a full sofa does not turn away someone who is on it and only changes position.
    if (obj != ch->on && furniture_user_count(obj) >= obj->value[0]) {
        write_to_char("Тут нет места.\r\n", ch);
        return false;
    }
    // A true result from either event means the script refuses. USE is raised only after ONOBJ has
    // let the character through, and no text is sent here for a script's refusal.
    if (ObjEvent5("ONOBJ", obj, ch, position_word))
        return false;
    return !ObjEvent("USE", obj, ch);
}

// Accepts null. The type is tested before value 2, which is read as furniture flags only for
// furniture; one matching bit of the mask is enough.
bool suits(OBJ_DATA* obj, int mask)
{
    return obj && obj->item_type == ITEM_FURNITURE && (obj->value[2] & mask);
}

// The piece of furniture the argument names, else the current seat. False
// after telling why it will not do; *seat null is the floor.
bool choose_seat(CHAR_DATA* ch, char* argument, int mask, const char* position_word, const char* unsuitable,
                 OBJ_DATA** seat)
{
    *seat = ch->on;
    // A typed word replaces the current seat as the choice. Without a room the list searched is
    // null.
    if (argument && *skip_blanks(argument)) {
        char word[WORD_SIZE];
        furniture_word(argument, word);
        *seat = find_obj_in_list(ch, word, ch->in_room ? ch->in_room->contents : nullptr, '4');
        if (!*seat) {
            write_to_char("Ты не видишь этого тут.\r\n", ch);
            return false;
        }
    }
    if (!*seat)
        return true;
    // The current seat is tested as well as a named one: a chair that allows sitting but not
    // resting refuses rest, even to someone already on it.
    if (!suits(*seat, mask)) {
        write_to_char(unsuitable, ch);
        return false;
    }
    return may_use_furniture(ch, *seat, position_word);
}

} // namespace

bool do_stand(CHAR_DATA* ch, char* argument)
{
    // The script of the piece being left is asked before anything else, so it can hold the
    // character there whatever the argument says.
    if (ch->on && ObjEvent("FROMOBJ", ch->on, ch))
        return false;
    // A stunned rider passes this test and can still come round with this command.
    if (ch->mount && ch->position != POS_STUNNED) {
        write_to_char("Чтобы слезть с животного используй команду 'dismount'.\r\n", ch);
        return false;
    }
    // Lying mortally wounded or worse nobody gets up.
    if (ch->position < POS_STUNNED)
        return false;

    // Stays null without an argument, which means standing on the floor and leaving any furniture.
    OBJ_DATA* seat = nullptr;
    if (argument && *skip_blanks(argument)) {
        if (ch->position == POS_FIGHTING) {
            write_to_char("Может сначала закончить битву?\r\n", ch);
            return false;
        }
        char word[WORD_SIZE];
        furniture_word(argument, word);
        seat = find_obj_in_list(ch, word, ch->in_room ? ch->in_room->contents : nullptr, '4');
        if (!seat) {
            write_to_char("Тут нет ничего такого.\r\n", ch);
            return false;
        }
        if (!suits(seat, FURN_STAND)) {
            write_to_char("Тут негде встать.\r\n", ch);
            return false;
        }
        if (!may_use_furniture(ch, seat, "stand"))
            return false;
    }
    // Remembered now because the position is overwritten before the look at the end needs it.
    // AFF_SLEEP blocks coming round from a stun just as it blocks waking.
    const bool waking = ch->position == POS_STUNNED || ch->position == POS_SLEEPING;
    if (waking && (ch->affected_by & AFF_SLEEP)) {
        write_to_char("Ты не можешь проснуться!\r\n", ch);
        return false;
    }
    if (ch->position == POS_FIGHTING) {
        write_to_char("Ты уже сражаешься!\r\n", ch);
        return false;
    }
    // Both the position and the place must match to be refused. Someone standing on a table who
    // types the command without an argument has seat null and ch->on set, so the command goes on
    // and puts them on the floor.
    if (ch->position == POS_STANDING && ch->on == seat) {
        write_to_char("Ты уже стоишь.\r\n", ch);
        return false;
    }
    // Announced before the assignments below, since the text reads the old position.
    position_message(ch, seat, FURN_STAND_AT, "встаёшь", "встаёт");
    ch->on = seat;
    ch->position = POS_STANDING;
    if (waking)
        run_with_copy(ch, do_look, "auto auto");
    return false;
}

namespace {

// rest and sit differ only in their texts and the position they take.
struct SitDown {
    int position;
    const char* fighting;
    // The mask decides whether a piece may be used at all; at_bit only selects the preposition in
    // the message.
    int mask;
    int at_bit;
    const char* position_word;
    const char* unsuitable;
    const char* verb_self;
    const char* verb_room;
};

// Shared path of do_rest and do_sit: refuse in a fight, ask the script of the seat being left,
// choose the new seat, then announce and take the position.
bool sit_down(CHAR_DATA* ch, char* argument, const SitDown& how)
{
    if (ch->position == POS_FIGHTING) {
        write_to_char(how.fighting, ch);
        return false;
    }
    if (ch->on && ObjEvent("FROMOBJ", ch->on, ch))
        return false;
    OBJ_DATA* seat = nullptr;
    if (!choose_seat(ch, argument, how.mask, how.position_word, how.unsuitable, &seat))
        return false;
    ch->on = seat;
    // Both tests serve both commands, so a resting character cannot pass straight to sitting, nor
    // a sitting one to resting; standing up comes between.
    if (ch->position == POS_RESTING) {
        write_to_char("Ты уже отдыхаешь.\r\n", ch);
        return false;
    }
    if (ch->position == POS_SITTING) {
        write_to_char("Ты уже сидишь.\r\n", ch);
        return false;
    }
    if ((ch->position == POS_STUNNED || ch->position == POS_SLEEPING) && (ch->affected_by & AFF_SLEEP)) {
        write_to_char("Ты не можешь проснуться!\r\n", ch);
        return false;
    }
    position_message(ch, seat, how.at_bit, how.verb_self, how.verb_room);
    ch->position = how.position;
    return false;
}

} // namespace

bool do_rest(CHAR_DATA* ch, char* argument)
{
    // The values are matched to the fields of SitDown by order alone, so a field added or moved
    // there must change in do_sit's table too.
    static const SitDown rest = {POS_RESTING,         "Ты сражаешься!\r\n", FURN_REST,
                                 FURN_REST_AT,        "rest",               "Ты не можешь отдохнуть тут.\r\n",
                                 "садишься отдыхать", "садится отдыхать"};
    return sit_down(ch, argument, rest);
}

bool do_sit(CHAR_DATA* ch, char* argument)
{
    static const SitDown sit = {POS_SITTING, "Может ты закончишь битву для начала?\r\n",
                                FURN_SIT,    FURN_SIT_AT,
                                "sit",       "Ты не можешь тут сидеть.\r\n",
                                "садишься",  "садится"};
    return sit_down(ch, argument, sit);
}

bool do_sleep(CHAR_DATA* ch, char* argument)
{
    if (ch->daze > 0) {
        write_to_char("Что-то не спится...\r\n", ch);
        return false;
    }
    // Runs ahead of the refusals below, so an attempt made while awake counts here even if a fight
    // or a script then stops it.
    if (ch->position != POS_SLEEPING)
        dream_advance(ch);
    if (ch->on && ObjEvent("FROMOBJ", ch->on, ch))
        return false;
    if (ch->position == POS_SLEEPING) {
        write_to_char("Ты спишь.\r\n", ch);
        return false;
    }
    if (ch->position == POS_FIGHTING) {
        write_to_char("Ты сейчас воюешь!\r\n", ch);
        return false;
    }
    // Changes the wording only: a sleepless form still ends up in POS_SLEEPING.
    const bool sleepless = ch->form_flags & SLEEPLESS_FORMS;
    // Lying down on the floor has its own texts and skips the furniture checks. The other branch
    // has either a word or a current seat, so a successful choose_seat there leaves seat non-null.
    if (!(argument && *skip_blanks(argument)) && !ch->on) {
        if (sleepless) {
            write_to_char("Ты ложишься.\r\n", ch);
            act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n ложится и замирает.");
        } else {
            write_to_char("Ты засыпаешь.\r\n", ch);
            act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n засыпает.");
        }
    } else {
        OBJ_DATA* seat = nullptr;
        if (!choose_seat(ch, argument, FURN_SLEEP, "sleep", "Ты не можешь спать тут!\r\n", &seat))
            return false;
        ch->on = seat;
        if (sleepless)
            position_message(ch, seat, FURN_SLEEP_AT, "ложишься", "ложится");
        else
            position_message(ch, seat, FURN_SLEEP_AT, "ложишься спать", "ложится спать");
    }
    ch->position = POS_SLEEPING;
    if (ch->in_room)
        for (const DreamRoom& room : dream_rooms)
            if (room.vnum == ch->in_room->vnum) {
                // The superclass bit of the room is passed on; whether the character belongs to it
                // is not tested here.
                start_class_dream(ch, 0, room.superclass);
                break;
            }
    return false;
}

bool do_wake(CHAR_DATA* ch, char* argument)
{
    char word[WORD_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        // do_stand takes a writable char*, which a string literal cannot be passed as, hence the
        // local array.
        char empty[] = "";
        return do_stand(ch, empty);
    }
    // Comes after the empty-word case, so a sleeper can still wake itself by typing the command
    // alone.
    if (ch->position == POS_SLEEPING) {
        write_to_char("Ты спишь! Как ты можешь разбудить кого-то?\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_room(ch, word, FIND_TELL, '2');
    if (!victim)
        return false;
    // Reach is asked about only for player victims; for mobiles the speaking test decides alone.
    if (!can_speak_to(ch, victim, true, true) || (victim->is_pc() && !can_reach_player(ch, victim, false)))
        return false;
    if (victim->affected_by & AFF_SLEEP) {
        act(ch, nullptr, victim, TO_CHAR | TO_SELF, POS_DEAD, "Ты не можешь разбудить $C4!");
        return false;
    }
    // A nudge: the sleeper decides whether to get up.
    act(ch, nullptr, victim, TO_VICT, POS_SLEEPING, "$n будит тебя.");
    act(ch, nullptr, victim, TO_CHAR | TO_SELF, POS_DEAD, "Ты будишь $C-sv.");
    return false;
}

// Accepts null and then returns false. True means that one of the bits was set on entry.
bool strip_concealment(CHAR_DATA* ch)
{
    constexpr int64_t concealment = int64_t(AFF_INVISIBLE | AFF_SNEAK | AFF_HIDE | AFF_MASQUERADE);
    if (!ch || !(ch->affected_by & concealment))
        return false;
    // The bits do not tell which affect gave them, so all five types are removed whichever bit was
    // found.
    for (int sn : {gsn_hide, gsn_sneak, gsn_invisibility, gsn_mass_invis, gsn_masquerade})
        ch->remove_affect_type(sn);
    return true;
}

// ---------------------------------------------------------------------------
// hide, sneak, visible

bool do_hide(CHAR_DATA* ch, char*)
{
    // Both bits are read before the attempt, as a successful cast changes AFF_HIDE and the
    // learning below must know the earlier state.
    const bool was_hidden = ch->affected_by & AFF_HIDE;
    const bool agrimony = ch->affected_by & AFF_AGRIMONY;
    // With a skill of 60 a roll of 59 succeeds and 60 fails. Agrimony fails the attempt whatever
    // the roll.
    if (random_percent() < get_skill(ch, gsn_hide) && !agrimony)
        CastContext(gsn_hide, ch->level, ch, ch, AFFECT_FROM_SKILL).invoke(INVOKE_PRECHECK);
    else
        write_to_char("Ты пытаешься спрятаться, но у тебя не получается.\r\n", ch);
    // Hiding again while hidden teaches nothing, nor does an attempt spoilt by agrimony. Success
    // is read from the bit after the cast, not from the roll, and ch->valid is checked before ch
    // is used for learning.
    if (!was_hidden && !agrimony && ch->valid)
        learn_by_use(ch, gsn_hide, (ch->affected_by & AFF_HIDE) != 0, 3);
    return false;
}

bool do_sneak(CHAR_DATA* ch, char* argument)
{
    if (get_skill(ch, gsn_sneak) <= 0) {
        write_to_char("Ты не умеешь двигаться бесшумно.\r\n", ch);
        return false;
    }
    char word[WORD_SIZE];
    split_first_word(argument, word);
    // text_differs is false on a match, so the negations mean "equals". Stopping is handled before
    // the agrimony test and so works under that affect too.
    if (!text_differs(word, "-stop") || !text_differs(word, "-стоп")) {
        if (ch->affected_by & AFF_SNEAK) {
            ch->remove_affect_type(gsn_sneak);
            write_to_char("Ты больше не крадёшься.\r\n", ch);
        } else {
            write_to_char("Ты и так громко топаешь.\r\n", ch);
        }
        return false;
    }
    if (ch->affected_by & AFF_AGRIMONY) {
        write_to_char("Репейники мешают тебе двигаться бесшумно.\r\n", ch);
        return false;
    }
    // Unlike do_hide, no percentage is rolled here; any skill above zero reaches the cast.
    CastContext(gsn_sneak, ch->level, ch, ch, AFFECT_FROM_SKILL).invoke(INVOKE_PRECHECK);
    return false;
}

bool do_visible(CHAR_DATA* ch, char*)
{
    // The bits before anything is removed decide the text.
    const uint64_t bits = uint64_t(ch->affected_by);
    // Sneaking is left in place, unlike in strip_concealment.
    for (int sn : {gsn_hide, gsn_invisibility, gsn_mass_invis})
        ch->remove_affect_type(sn);
    if (bits & AFF_INVISIBLE) {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-T1 появляе$yшься|тся| в поле зрения.");
    } else if (bits & AFF_HIDE) {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-T1 выходи$yшь|т| из теней.");
    } else if (ch->is_affected(gsn_magic_cloud)) {
        // Reached only when neither bit was set, so an invisible character inside a cloud needs
        // the command twice: first for the invisibility, then for the cloud.
        ch->remove_affect_type(gsn_magic_cloud);
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "{DТуман{w, окружающий $c-t4, рассеивается.");
    } else {
        write_to_char("Тебя и так видно.\r\n", ch);
    }
    return false;
}
