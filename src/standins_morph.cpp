// Neutral bodies of the change of body until it is written: a form is only
// a link to its prototype.
#include "forms.h"

#include "mem.h"
#include "spell_classes.h"

void enter_form(CHAR_DATA* ch, const TRANSMUTTER_FORM* form)
{
    if (form && form->prototype)
        ch->form = form->prototype;
}

void leave_form(CHAR_DATA* ch) { ch->form = nullptr; }
void lycanthrope_death(CHAR_DATA*) {}

bool Class_spell_morphing::remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const
{
    return CastFunctor::remove_affect(skill, actor, victim, obj);
}
