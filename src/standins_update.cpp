// What the per-tick character update asks of the magic, class, game and
// administration components, until those exist.
#include "service_standins.h"

#include <algorithm>

#include "mem.h"
#include "tables.h"

void plague_tick(CHAR_DATA*) {}
void poison_tick(CHAR_DATA*) {}
void leave_track(CHAR_DATA*, int) {}
void limbo_room_update(ROOM_INDEX_DATA*) {}
void censor_tick() {}

namespace {

// The highest percent over the player's classes; the column picks the field.
int best_class_percent(CHAR_DATA* ch, int CLASS_TYPE::*column)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return 100;
    int best = -1;
    auto consider = [&](int char_class) {
        if (char_class >= 0 && char_class < CLASS_COUNT)
            best = std::max(best, class_table[char_class].*column);
    };
    consider(ch->pcdata->char_class);
    for (int held : ch->pcdata->more_classes)
        consider(held);
    return best < 0 ? 100 : best;
}

} // namespace

int class_hp_percent(CHAR_DATA* ch) { return best_class_percent(ch, &CLASS_TYPE::hp_percent); }
int class_mana_percent(CHAR_DATA* ch) { return best_class_percent(ch, &CLASS_TYPE::mana_percent); }

// No ceiling until the trainable-limit table exists: the mobiles' values.
int CHAR_DATA::hit_limit() { return 1000000; }
int CHAR_DATA::mana_limit() { return 1000500; }
