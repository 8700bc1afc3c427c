// The lists of people: who, iwho, whois, where and count, with the filter
// and the sort order who and iwho share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CHAR_DATA;
struct CLAN_DATA;
struct RACE_DATA;
struct SUPERCLASS_TYPE;

enum WhoCriterion {
    WHO_CLASS,
    WHO_SUPERCLASS,
    WHO_CLAN,
    WHO_ANY_CLAN,
    WHO_RACE,
    WHO_MULTICLASS,
    WHO_IMMORTALS,
    WHO_FEMALE,
    WHO_MALE,
    WHO_PK_RANGE,
    WHO_ALL_PK,
    WHO_GROUP,
    WHO_HELPERS,
    WHO_NEWBIES,
    WHO_TESTERS,
    WHO_NAME,
    WHO_WANTED,
    WHO_ANY_SUPERCLASS,
    WHO_CRITERIA
};

// The sort orders of the lists.
enum WhoSort {
    WHO_SORT_UNSORTED,
    WHO_SORT_LEVEL,
    WHO_SORT_NAME,
    WHO_SORT_CLAN,
    WHO_SORT_CLASS,
    WHO_SORT_CLASSES,
    WHO_SORT_RACE,
    WHO_SORT_RANK
};

// What one who or iwho command asks for. A criterion is active or not;
// an active one wants its answer true (only) or false (excluded).
struct WhoFilter {
    bool active[WHO_CRITERIA] = {};
    bool wanted[WHO_CRITERIA] = {};
    int char_class = -1;
    int64_t superclass_mask = 0;
    CLAN_DATA* clan = nullptr;
    RACE_DATA* race = nullptr;
    std::string name;
    bool russian = false;
    bool sees_helpers = false;
    bool header = true;
    std::string header_text;
    int sort = WHO_SORT_LEVEL;
    bool reverse = false;
};

// Reads the words of the argument into the filter; false, the viewer told
// why, when they make no list.
bool who_parse_filter(CHAR_DATA* viewer, const char* argument, WhoFilter& filter);
bool who_filter_matches(CHAR_DATA* viewer, CHAR_DATA* target, const WhoFilter& filter);
// The noble rank 0..9 of a player.
int who_rank(CHAR_DATA* ch);
// Orders the players by the filter's sort; equal keys keep no particular
// order, but for the rank that breaks ties.
void who_sort(std::vector<CHAR_DATA*>& players, const WhoFilter& filter);
// The key comparison of the sort: below zero when a comes first.
int who_compare(CHAR_DATA* a, CHAR_DATA* b, int sort, bool russian);
// Whether the viewer may see who helps newcomers.
bool who_sees_helpers(CHAR_DATA* viewer);

// The most players in the world at once during this run; a count above it
// becomes the new maximum.
int who_day_maximum();
void who_raise_day_maximum(int count);
// For tests: the maximum set to the value.
void who_set_day_maximum(int count);

// The superclass's name for a member of that alignment and sex.
const char* superclass_alignment_name(const SUPERCLASS_TYPE& row, int alignment, int sex);
// The circle title 0..6 of the superclass for the sex.
const char* superclass_circle_title(int superclass, int circle, int sex);

// The guild sums of the learned superclass skills, by superclass table row
// (a centaur's innate skills counted as its kind learns them).
std::vector<int> whois_circle_sums(CHAR_DATA* target);
