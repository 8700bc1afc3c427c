// The position commands.
#include "position.h"

#include "act.h"
#include "arguments.h"
#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "strutil.h"

namespace {

// These bodies neither sleep nor faint, so they have nothing to wake from.
constexpr int64_t SLEEPLESS_FORMS = FORM_UNDEAD | FORM_CONSTRUCT | FORM_MIST;

// Furniture one stands at (value 2 of a piece of furniture).
constexpr int FURN_STAND_AT = 0x1;

} // namespace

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
        const int flags = furniture->value[2];
        const char* preposition = (flags & at_bit) ? "за" : (flags & (at_bit << 1)) ? "на" : "в";
        act(ch, furniture, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "Ты %s%s %s $o4.", prefix, verb_self, preposition);
        act(ch, furniture, nullptr, TO_ROOM, POS_RESTING, "$n %s%s %s $o4.", prefix, verb_room, preposition);
    } else {
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "Ты %s%s.", prefix, verb_self);
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n %s%s.", prefix, verb_room);
    }
}

// Standing on furniture comes with the other position commands; until then
// stand takes no argument.
bool do_stand(CHAR_DATA* ch, char* argument)
{
    if (argument && *skip_blanks(argument)) {
        write_to_char("Эта команда пока недоступна.\r\n", ch);
        return false;
    }
    if (ch->on && ObjEvent("FROMOBJ", ch->on, ch))
        return false;
    if (ch->mount && ch->position != POS_STUNNED) {
        write_to_char("Чтобы слезть с животного используй команду 'dismount'.\r\n", ch);
        return false;
    }
    // Lying mortally wounded or worse nobody gets up.
    if (ch->position < POS_STUNNED)
        return false;

    OBJ_DATA* const seat = nullptr;
    const bool waking = ch->position == POS_STUNNED || ch->position == POS_SLEEPING;
    if (waking && (ch->affected_by & AFF_SLEEP)) {
        write_to_char("Ты не можешь проснуться!\r\n", ch);
        return false;
    }
    if (ch->position == POS_FIGHTING) {
        write_to_char("Ты уже сражаешься!\r\n", ch);
        return false;
    }
    if (ch->position == POS_STANDING && ch->on == seat) {
        write_to_char("Ты уже стоишь.\r\n", ch);
        return false;
    }
    position_message(ch, seat, FURN_STAND_AT, "встаёшь", "встаёт");
    ch->on = seat;
    ch->position = POS_STANDING;
    if (waking)
        run_with_copy(ch, do_look, "auto auto");
    return false;
}

bool strip_concealment(CHAR_DATA* ch)
{
    constexpr int64_t concealment = int64_t(AFF_INVISIBLE | AFF_SNEAK | AFF_HIDE | AFF_MASQUERADE);
    if (!ch || !(ch->affected_by & concealment))
        return false;
    for (int sn : {gsn_hide, gsn_sneak, gsn_invisibility, gsn_mass_invis, gsn_masquerade})
        ch->remove_affect_type(sn);
    return true;
}
