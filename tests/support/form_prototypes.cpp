/*
 * Sets up the mobile prototypes and races that the animal forms need, and takes them down again.
 * The constructor adds the shared race and an area, makes one prototype for each entry of
 * transmutter_forms, copies the race's body into it and, if asked, links the table through boot().
 * The destructor works from the users inwards: characters first, then the table's links, then the
 * prototypes' race pointers, and the races last.
 */
#include "support/form_prototypes.h"

#include "character.h"
#include "db.h"
#include "forms.h"
#include "mem.h"
#include "movement.h"
#include "support/tiny_world.h"

namespace {

constexpr int64_t beast_parts = PART_HEAD | PART_LEGS | PART_HEART | PART_BRAINS | PART_GUTS | PART_FEET | PART_EAR |
                                PART_EYE | PART_TAIL | 0x100000 /* claws */ | 0x200000 /* fangs */ |
                                0x4000000 /* fur */;
constexpr int64_t beast_form = FORM_ANIMAL;

} // namespace

FormPrototypes::FormPrototypes(TinyWorld& world, bool boot_now)
{
    // Comes before the loop, where set_race() reads the body of this race.
    beast = add_race("beast", 2, beast_parts, beast_form);
    AREA_DATA* area = world.add_area("Forms", "Форм|ы|||||", FORM_FIRST_VNUM, FORM_LAST_VNUM);
    // The table's order fixes the vnums: entry 0 gets 19 and entry 25 gets 44.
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
    // The players leave their forms and the animals the world before the
    // races go.
    for (CHAR_DATA* ch = char_list; ch;) {
        // Read beforehand, because ch may leave the list in this round.
        CHAR_DATA* next = ch->next;
        // A player counts by the form it has taken, any other character by the prototype it was
        // made from.
        const MOB_INDEX_DATA* body = ch->is_pc() ? ch->form : ch->prototype;
        if (body && body->vnum >= FORM_FIRST_VNUM && body->vnum <= FORM_LAST_VNUM) {
            if (ch->is_pc())
                ch->form = nullptr;
            else
                remove_char_from_world(ch);
        }
        ch = next;
    }
    // Without this the table would go on pointing at prototypes whose world is about to go.
    for (TRANSMUTTER_FORM& form : transmutter_forms)
        form.prototype = nullptr;
    for (RACE_DATA* race : races_) {
        // Goes by the race each prototype has now, since set_race() may have changed it, so none
        // keeps a pointer to a deleted race.
        for (int vnum = FORM_FIRST_VNUM; vnum <= FORM_LAST_VNUM; ++vnum)
            if (MOB_INDEX_DATA* mob = get_mob_index(vnum); mob && mob->race == race)
                mob->race = nullptr;
        delete race;
    }
}

MOB_INDEX_DATA* FormPrototypes::proto(int vnum) const
{
    return get_mob_index(vnum);
}

void FormPrototypes::set_body(int vnum, int size, int64_t parts, int64_t form_bits)
{
    // The vnum must have a prototype.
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
    // This second list marks the races that the destructor has to delete.
    races_.push_back(race);
    return race;
}

void FormPrototypes::boot()
{
    boot_transmutter_forms();
}

void FormPrototypes::put_in_form(CHAR_DATA* ch, int vnum)
{
    MOB_INDEX_DATA* body = proto(vnum);
    ch->form = body;
    ch->parts = body->parts;
    ch->form_flags = body->form_flags;
    // Comes last, so that it works with the new form and its bits.
    ch->recalc();
}

FormPrototypes::HitFactorForms FormPrototypes::by_hit_factor() const
{
    HitFactorForms found;
    for (const TRANSMUTTER_FORM& form : transmutter_forms) {
        // Forms not linked to a prototype have no vnum to report, so they are passed over.
        if (!form.prototype)
            continue;
        // A result of 0 means not found yet, which keeps the first match. Factors from 1.0 to 1.2
        // fit neither case: 1.1 is skipped, 1.3 is stronger and 0.9 is weaker.
        if (form.hit > 1.2 && !found.stronger) {
            found.stronger = form.prototype->vnum;
            found.stronger_factor = form.hit;
        }
        if (form.hit < 1.0 && !found.weaker)
            found.weaker = form.prototype->vnum;
    }
    return found;
}
