// Flora: the plants of the forest rooms, chosen by their area's climate at
// boot, and the fruit they bear in their season.
#pragma once

#include "weather.h"

struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

// One kind of plant of a climate's table.
struct PlantKind {
    const char* keywords;  // English and Russian, for matching
    const char* name;      // declinable, "stem|f1|..|f6"
    const char* room_line; // shown in the room
    int cycle;             // years
    int weight;            // for the random choice
    int first_month;       // 0..16
    int months;            // ripening months
    int base_yield;
    bool magic;            // seen and picked by druids and immortals only
    int fruit_vnum;
};

enum FloraClimate { FLORA_WARM = 0, FLORA_TEMPERATE, FLORA_COLD, FLORA_CLIMATES };

struct FloraTable {
    const PlantKind* kinds;
    int count;
    int total_weight;
};
const FloraTable& flora_table(int climate);
// The table by the lower of an area's summer and winter temperatures.
int flora_climate(int summer, int winter);

struct Plant {
    const PlantKind* kind = nullptr;
    ROOM_INDEX_DATA* room = nullptr;
    int yield = 0;       // never below 0
    int year_offset = 0; // 0..11
    Plant* next = nullptr;         // the global list
    Plant* next_in_room = nullptr; // the room's list

    // Bears a fruit to pick now.
    bool is_ripe() const;
    // One fruit for ch, the room seeing it picked; null when ch may not take
    // it (he was told why) and the yield stays.
    OBJ_DATA* pick(CHAR_DATA* ch);
};

// The kind ripens in the month (0..16).
bool in_season(const PlantKind& kind, int month);
// The plant bears in the year (0..11) of the calendar's cycle.
bool plant_active(const Plant& plant, int year);

class Flora : public TimeListener {
public:
    ~Flora() override;
    // At boot, after the areas are read: every forest room of a humid area
    // gets its plants, the same at every boot; Flora then hears every day.
    static void init();
    // Once a game day: yields grow in season and shrink outside it.
    void on_time(int unit) override;
    static Flora& instance();
    // Every plant goes, and every room forgets its own.
    static void clear();

    Plant* plants = nullptr;
};

namespace FloraRoom {
// The plants of ch's room that he may see, one line each, or why none.
void list(CHAR_DATA* ch);
// The first plant of ch's room active this year, seen by him and named so.
Plant* find_plant(CHAR_DATA* ch, const char* name);
} // namespace FloraRoom
