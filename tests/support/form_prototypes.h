// The 26 mobile prototypes (vnums 19..44) that lend the animal forms their
// bodies: the boot ends the process without them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct CHAR_DATA;
struct MOB_INDEX_DATA;
struct RACE_DATA;
class TinyWorld;

// The 26 prototypes as blocks of a tagged area file, all of the race named.
std::string form_prototype_blocks(const char* race = "wolf");
// Gives a world copied into the area folder the prototypes: adds them to
// its limbo.are (which holds vnums 1..89), unless an area file of the
// folder already holds vnum 19.
void add_form_prototypes_to_limbo(const std::filesystem::path& area_folder);

// The prototypes in a tiny world, in an area of their own, all of one
// animal race that no player has (medium, four legs with claws and fangs,
// fur). Made before the tiny world's players leave and gone with them.
class FormPrototypes {
public:
    // boot: link the form table to them (boot_transmutter_forms).
    explicit FormPrototypes(TinyWorld& world, bool boot = true);
    ~FormPrototypes();
    FormPrototypes(const FormPrototypes&) = delete;
    FormPrototypes& operator=(const FormPrototypes&) = delete;

    // The shared race; tests may change its size, parts and form bits.
    RACE_DATA* beast = nullptr;

    MOB_INDEX_DATA* proto(int vnum) const;
    // The body of one form, as its prototype has it.
    void set_body(int vnum, int size, int64_t parts, int64_t form_bits);
    void set_race(int vnum, RACE_DATA* race);
    // Another animal race, gone with the fixture.
    RACE_DATA* add_race(const char* name, int size, int64_t parts, int64_t form_bits);

    // Links the form table to the prototypes again.
    void boot();
    // The player takes the form's body at once (the link and a
    // recalculation), as a finished change leaves it.
    void put_in_form(CHAR_DATA* ch, int vnum);

private:
    RACE_DATA* races_[4] = {};
    int race_count_ = 0;
};
