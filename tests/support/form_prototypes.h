// The 26 mobile prototypes (vnums 19..44) that lend the animal forms their
// bodies: the boot ends the process without them.
#pragma once

#include <cstdint>
#include <vector>

struct CHAR_DATA;
struct MOB_INDEX_DATA;
struct RACE_DATA;
class TinyWorld;

// The prototypes in a tiny world, in an area of their own (19..44), each
// with the body of one animal race that no player has: medium, four legs
// with claws and fangs, a tail and fur. Made after the tiny world and gone
// before it; players still in a form get their own bodies back first.
class FormPrototypes {
public:
    // boot: link the form table to them (boot_transmutter_forms).
    explicit FormPrototypes(TinyWorld& world, bool boot = true);
    ~FormPrototypes();
    FormPrototypes(const FormPrototypes&) = delete;
    FormPrototypes& operator=(const FormPrototypes&) = delete;

    // The shared race. Its body was copied into every prototype: change a
    // form's body with set_body or set_race.
    RACE_DATA* beast = nullptr;

    MOB_INDEX_DATA* proto(int vnum) const;
    // The body of one form: its prototype's size, part bits and form bits.
    void set_body(int vnum, int size, int64_t parts, int64_t form_bits);
    // The prototype's race, and the race's body as the prototype's.
    void set_race(int vnum, RACE_DATA* race);
    // Another animal race (no player race), gone with the fixture.
    RACE_DATA* add_race(const char* name, int size, int64_t parts, int64_t form_bits);

    // Links the form table to the prototypes again.
    void boot();
    // The player takes the form's body at once, as a finished change leaves
    // it: the link, the prototype's part and form bits, a recalculation.
    void put_in_form(CHAR_DATA* ch, int vnum);

    // The first form whose hit factor is above 1.2, with that factor, and
    // the first whose factor is below 1 (vnums; 0 when there is none).
    struct HitFactorForms {
        int stronger = 0;
        double stronger_factor = 0;
        int weaker = 0;
    };
    HitFactorForms by_hit_factor() const;

private:
    std::vector<RACE_DATA*> races_;
};
