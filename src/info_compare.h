// Small information commands: compare, consider, report and the settings of
// the information channel.
#pragma once

#include <cstdint>

// One option of the information channel: the announcements that carry
// one of its bits (the player's act flags) reach him only while it is on.
struct INFO_OPTION {
    const char* english;
    const char* russian;
    int64_t bits;
    const char* description;
};
constexpr int INFO_OPTION_COUNT = 16;
extern const INFO_OPTION info_options[INFO_OPTION_COUNT];

// What consider tells of a mobile worth the experience (an act format, $N
// the mobile).
const char* consider_text(int experience);
