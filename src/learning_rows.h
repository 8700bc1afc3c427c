// Rows of the skill and group tables seen alike, for the learning code.
#pragma once

#include <cstdint>

struct CHAR_DATA;

// A skill (number > 0) or a group (number < 0); empty (number 0) when the
// number names no row.
struct SkillRow {
    int number = 0;
    const char* name = nullptr;
    const char* rus_name = "";
    const char* declined = "";
    const char* description = "";
    const int* levels = nullptr;
    const int* ratings = nullptr;
    uint64_t flags = 0;
    uint64_t high_flags = 0;
    const int* const* members = nullptr; // groups: ended by a null slot

    bool valid() const { return number != 0; }
    bool is_group() const { return number < 0; }
};

SkillRow skill_row(int number);
bool is_superclass_row(const SkillRow& row);
// The superclass markers (SKILL_* of the high flag word) a character's act
// bits carry.
uint64_t superclass_markers(CHAR_DATA* ch);
bool is_race_skill(CHAR_DATA* ch, int sn);
// A skill with a positive value, or a group all of whose members are known.
bool row_known(const SkillRow& row, const int* learned);
