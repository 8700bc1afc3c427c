#include "support/form_prototypes.h"

#include "character.h"
#include "db.h"
#include "forms.h"
#include "mem.h"
#include "support/tiny_world.h"

namespace {

constexpr int64_t beast_parts = PART_HEAD | PART_LEGS | PART_HEART | PART_BRAINS | PART_GUTS | PART_FEET | PART_EAR |
                                PART_EYE | PART_TAIL | 0x100000 /* claws */ | 0x200000 /* fangs */ |
                                0x4000000 /* fur */;
constexpr int64_t beast_form = FORM_ANIMAL;

} // namespace

FormPrototypes::FormPrototypes(TinyWorld& world, bool boot_now)
{
    beast = add_race("beast", 2, beast_parts, beast_form);
    AREA_DATA* area = world.add_area("Forms", "Форм|ы|||||", FORM_FIRST_VNUM, FORM_LAST_VNUM);
    for (int n = 0; n < FORM_COUNT; ++n) {
        const TRANSMUTTER_FORM& form = transmutter_forms[n];
        MOB_INDEX_DATA* mob = world.add_mob_proto(area, FORM_FIRST_VNUM + n,
                                                  std::string(form.name) + " " + form.rus_name, form.rus_name);
        set_race(mob->vnum, beast);
    }
    if (boot_now)
        boot();
}

FormPrototypes::~FormPrototypes()
{
    // The players leave their forms before the bodies go.
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        if (ch->form && ch->form->vnum >= FORM_FIRST_VNUM && ch->form->vnum <= FORM_LAST_VNUM && ch->is_pc())
            ch->form = nullptr;
    for (TRANSMUTTER_FORM& form : transmutter_forms)
        form.prototype = nullptr;
    for (int i = 0; i < race_count_; ++i) {
        for (int vnum = FORM_FIRST_VNUM; vnum <= FORM_LAST_VNUM; ++vnum)
            if (MOB_INDEX_DATA* mob = get_mob_index(vnum); mob && mob->race == races_[i])
                mob->race = nullptr;
        delete races_[i];
    }
}

MOB_INDEX_DATA* FormPrototypes::proto(int vnum) const
{
    return get_mob_index(vnum);
}

void FormPrototypes::set_body(int vnum, int size, int64_t parts, int64_t form_bits)
{
    MOB_INDEX_DATA* mob = proto(vnum);
    mob->size = size;
    mob->parts = parts;
    mob->form_flags = form_bits;
}

void FormPrototypes::set_race(int vnum, RACE_DATA* race)
{
    MOB_INDEX_DATA* mob = proto(vnum);
    mob->race = race;
    set_body(vnum, race->size, race->parts, race->form);
}

RACE_DATA* FormPrototypes::add_race(const char* name, int size, int64_t parts, int64_t form_bits)
{
    RACE_DATA* race = NEW_RECORD RACE_DATA;
    set_text(race->name, name);
    set_text(race->rus_name, name);
    race->size = size;
    race->parts = parts;
    race->form = form_bits;
    race_list.push_back(race);
    races_[race_count_++] = race;
    return race;
}

void FormPrototypes::boot()
{
    boot_transmutter_forms();
}

void FormPrototypes::put_in_form(CHAR_DATA* ch, int vnum)
{
    ch->form = proto(vnum);
    ch->recalc();
}
